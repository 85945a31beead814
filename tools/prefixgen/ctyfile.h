// The country files of the contest loggers ("cty.dat" with its companion "cty.csv"): entities with
// their zones, continent and position, and the prefixes and whole calls that belong to them, each
// optionally with its own zones, continent or position. Also the files' own resolution rule (a whole
// call first, then the longest prefix), which the generated prefix table is measured against.
//
// cty.dat, one entity:
//   Name:  CQ:  ITU:  Cont:  Lat:  Lon:  UTC:  [*]Prefix:
//       PFX1,PFX2(cq)[itu],=CALL{cont}<lat/lon>~utc~,...;
// Longitudes count positive to the west. A '*' before the entity's prefix marks an entity that
// counts only for WAE and CQ WW, not for DXCC. cty.csv carries the ADIF entity numbers, one entity a
// line, keyed by the same prefix as cty.dat.
#pragma once

#include <map>
#include <string>
#include <vector>

struct TCtyPrefix {
    std::string Text; // upper case, without '=' and overrides
    bool WholeCall = false;
    int CqZone = 0; // the entity's unless overridden
    int ItuZone = 0;
    std::string Continent;
    double Latitude = 0;  // north positive
    double Longitude = 0; // east positive
};

struct TCtyEntity {
    std::string Name;
    std::string MainPrefix; // as in the file, without '*' ("3D2/c")
    bool WaeOnly = false;   // '*': counts for WAE/CQ WW only, its DXCC entity is AdifNumber's
    int AdifNumber = 0;
    int CqZone = 0;
    int ItuZone = 0;
    std::string Continent;
    double Latitude = 0;
    double Longitude = 0; // east positive
    double UtcOffset = 0; // local time minus UTC in hours (the file counts them westwards)
    std::vector<TCtyPrefix> Prefixes;
};

// What the country file says about one call.
struct TCtyAnswer {
    int Entity = -1; // index into TCtyTable::Entities, -1 when nothing matched
    const TCtyPrefix* Match = nullptr;
};

class TCtyTable {
public:
    // Reads cty.dat and takes the numbers from cty.csv. False with a message on a malformed file or
    // an entity without a number.
    bool Load(const std::string& datPath, const std::string& csvPath, std::string& error);
    bool LoadText(const std::string& datText, const std::string& csvText, std::string& error);

    std::vector<TCtyEntity> Entities;

    // The file's rule for a call as logged: the whole call when it is listed, otherwise the part that
    // decides the country (the shorter side of a "/", an area digit applied, portable markers
    // dropped), and of that the longest listed prefix.
    TCtyAnswer Resolve(const std::string& call) const;
    // Only the longest listed prefix of the text, whole calls ignored.
    TCtyAnswer ResolvePrefix(const std::string& text) const;

private:
    void Index();
    std::map<std::string, std::pair<int, int>> PrefixIndex; // text -> (entity, prefix)
    std::map<std::string, std::pair<int, int>> CallIndex;
    size_t LongestPrefix = 0;
};
