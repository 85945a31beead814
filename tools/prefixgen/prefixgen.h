// The prefix table "QVPREFIX" and the list of special entries "QVPREFES" built from the country files
// (tools/prefixgen/ctyfile.h).
//
// QVPREFIX: one record per listed prefix, with the entity's DXCC prefix as this system names it (by
// its entity number), the zones and continent of the prefix (its own where the file overrides
// them), the entity's name and the locator of its position. Each DXCC entity has a main entry whose
// prefix equals its DXCC prefix and which carries the class mark 'H'; where no listed prefix is that
// text, the main entry is an extra record. Prefixes of entities that count only for WAE belong to
// their DXCC entity and carry the WAE prefix; every prefix of a European entity carries its WAE
// prefix as well.
// QVPREFES: the whole calls the file lists, where the call fits the six-character prefix field and
// resolves differently from its prefix (another entity, zone or continent); marked as whole calls.
#pragma once

#include "datafiles/records.h"
#include "tools/prefixgen/ctyfile.h"

#include <string>
#include <vector>

struct TPrefixTables {
    std::vector<TPrefixRecord> Table;    // QVPREFIX, in prefix order
    std::vector<TPrefixRecord> Specials; // QVPREFES, in call order
    // What could not be carried over, for the build log.
    std::vector<std::string> Notes;
    int LongCallsDropped = 0;      // whole calls longer than six characters
    int RedundantCallsDropped = 0; // whole calls that their prefix already resolves alike
};

// The DXCC prefix this system uses for an entity: the entity number table's text for its number, else
// the file's prefix in upper case (the table builder adds the number where that text is taken).
std::string DxccPrefixOfEntity(const TCtyEntity& entity);
bool DxccPrefixFromTable(const TCtyEntity& entity);
// The WAE prefix of an entity: its own for WAE-only entities, its DXCC prefix for European DXCC
// entities, empty otherwise.
std::string WaePrefixOfEntity(const TCtyEntity& entity);
// The 6-character locator of a position in degrees (east and north positive).
std::string LocatorOfPosition(double latitude, double longitude);

void BuildPrefixTables(const TCtyTable& cty, TPrefixTables& tables);

// Writes both files into the directory (trailing '/' optional) through the catalogue, replacing
// earlier ones. The database engine must be running. False with a message on a failure.
bool WritePrefixTables(const TPrefixTables& tables, const std::string& directory, std::string& error);

// The whole run: read the country files, build, write.
bool GeneratePrefixTables(const std::string& datPath, const std::string& csvPath,
                          const std::string& directory, std::string& error,
                          std::vector<std::string>* notes = nullptr);
