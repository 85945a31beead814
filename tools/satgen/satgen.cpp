/*
 * Turns two text files of satellite data into a table of bare satellite names. The satellite file
 * is first read whole into a map from number to name; the category file then selects from that map
 * and sets the order. Both are read before the data folder is entered, so a failed read or an
 * empty selection leaves an existing table as it was. Writing removes the old table, opens a new
 * one and adds one record per name, with the global DbShellStatus telling after each add whether
 * it worked.
 */
#include "tools/satgen/satgen.h"

#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "sat/kepler.h"
#include "sat/satrec.h"
#include "tools/datafolder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace {

// The files are opened in binary mode, so a line ending in CR LF still carries its CR here.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    return text.substr(start);
}

// Nine digits at most keep std::stoi from throwing: 999999999 still fits a 32-bit int.
bool AllDigits(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The NAME of every "[number]" section of satellites.dat.
std::map<int, std::string> SectionNames(std::ifstream& in) {
    std::map<int, std::string> names;
    int section = 0;
    std::string line;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            const std::string number = line.substr(1, line.size() - 2);
            // A section without a usable number sets 0, so that its NAME line is not credited to
            // the section before it.
            section = AllDigits(number) ? std::stoi(number) : 0;
        } else if (section != 0 && line.compare(0, 5, "NAME=") == 0) {
            names[section] = line.substr(5);
        }
    }
    return names;
}

} // namespace

bool ReadAmateurSatellites(const std::string& satdataFolder, std::vector<TSupplySatellite>& satellites,
                           std::string& error) {
    satellites.clear();
    const std::string folder =
        satdataFolder.empty() || satdataFolder.back() == '/' ? satdataFolder : satdataFolder + "/";
    std::ifstream data(folder + "satellites.dat", std::ios::binary);
    std::ifstream category(folder + "amateur.cat", std::ios::binary);
    if (!data || !category) {
        error = "cannot read satellites.dat and amateur.cat in " + folder;
        return false;
    }
    const std::map<int, std::string> names = SectionNames(data);
    std::set<std::string> keys;
    std::string line;
    std::getline(category, line); // the category's title
    while (std::getline(category, line)) {
        line = Trimmed(line);
        // The lookup goes by value, not by text, so "00123" finds the section "[123]".
        if (!AllDigits(line)) continue;
        const auto found = names.find(std::stoi(line));
        if (found == names.end()) continue;
        const std::string name = TleTitleName(Utf8ToCp1252(found->second));
        // The set compares what SatNameKey makes of the names, and the first satellite with a key
        // keeps it.
        if (name.empty() || !keys.insert(SatNameKey(name)).second) continue;
        satellites.push_back({found->first, name});
    }
    if (satellites.empty()) {
        error = "no satellite of amateur.cat is named in satellites.dat";
        return false;
    }
    return true;
}

bool WriteSatelliteTable(const std::vector<TSupplySatellite>& satellites, std::string& error) {
    if (SatelliteFile != nullptr) {
        error = "QVSAT is open already";
        return false;
    }
    for (const char* ext : {".DAT", ".IX"})
        std::remove((DataDirectory + "QVSAT" + ext).c_str());
    if (!OpenSatelliteFile()) {
        error = "cannot create QVSAT";
        return false;
    }
    bool ok = true;
    for (const TSupplySatellite& s : satellites) {
        // Name only: no elements, no epoch date, as a record the Kepler import has still to fill.
        TSatelliteRec rec;
        // The whole struct is copied into the record buffer, so it is zeroed before the name is
        // set.
        std::memset(&rec, 0, sizeof rec);
        SetSatName(rec, s.Name);
        SatelliteFile->ClearRecord();
        std::memcpy(SatelliteBuffer, &rec, sizeof rec);
        SatelliteFile->AddRecord();
        if (DbShellStatus != 0) {
            error = "cannot add \"" + s.Name + "\" to QVSAT (status " + std::to_string(DbShellStatus) + ")";
            ok = false;
            // Leaving the loop rather than returning lets CloseSatelliteFile run; the records
            // added so far stay in the table.
            break;
        }
    }
    CloseSatelliteFile();
    return ok;
}

bool GenerateSatellites(const std::string& satdataFolder, const std::string& folder, std::string& error) {
    std::vector<TSupplySatellite> satellites;
    if (!ReadAmateurSatellites(satdataFolder, satellites, error)) return false;
    return InDataFolder(folder, error, [&] { return WriteSatelliteTable(satellites, error); });
}
