// The satellite table "QVSAT" supplied with the system: the amateur-radio satellites of Debian's
// gpredict data (its category "amateur.cat" and the names in "satellites.dat"), by name only. Kepler
// elements age within days, so none are shipped: the Kepler import fills them in, and the name each
// record gets is the one a two-line set's title line gives that import.
#pragma once

#include <string>
#include <vector>

struct TSupplySatellite {
    int CatalogueNumber = 0;
    std::string Name; // Windows-1252, as the Kepler import stores it
    bool operator==(const TSupplySatellite&) const = default;
};

// The satellites of the category file that the satellite file names, in the category's order;
// numbers without an entry are left out, and so is a name that an earlier one already has (the table
// keys on the name). False with error when a file cannot be read or holds no satellite.
bool ReadAmateurSatellites(const std::string& satdataFolder, std::vector<TSupplySatellite>& satellites,
                           std::string& error);

// Replaces "QVSAT" in DataDirectory by records of these names (the database engine must be running
// and the file must not be open).
bool WriteSatelliteTable(const std::vector<TSupplySatellite>& satellites, std::string& error);

// The whole run; starts the database engine around it unless it runs already.
bool GenerateSatellites(const std::string& satdataFolder, const std::string& folder, std::string& error);
