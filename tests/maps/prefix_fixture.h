// Small prefix tables and political maps for the prefix label tests: main entries of QVPREFIX and
// outlines of QVP written through the catalogue into the test's data directory.
#pragma once

#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

inline void AddPrefixEntry(const std::string& prefix, const std::string& dxcc, int16_t entity,
                           const std::string& locator, char mark = 'H', const std::string& variant = "") {
    ASSERT_TRUE(OpenPrefixFile());
    PrefixFile->ClearRecord();
    PutShortStr(PrefixBuffer->Prefix, 6, prefix);
    PutShortStr(PrefixBuffer->DxccPrefix, 6, dxcc);
    PutShortStr(PrefixBuffer->MenuVariant, 3, variant);
    PutShortStr(PrefixBuffer->CountryName, 30, "Land " + dxcc);
    PutShortStr(PrefixBuffer->Locator, 6, locator);
    PrefixBuffer->EntityNumber = entity;
    PrefixBuffer->ClassMark = static_cast<uint8_t>(mark);
    PrefixFile->AddRecord();
    EXPECT_EQ(DbShellStatus, 0) << prefix;
    ClosePrefixFile();
}

// A polygon of the political map, its points in degrees (east and north positive).
inline void AddOutline(int32_t entity, const std::vector<std::pair<double, double>>& lonLat) {
    ASSERT_TRUE(OpenMapPFile());
    static int32_t number = 0;
    std::vector<uint8_t> r(49 + 8 * lonLat.size(), 0);
    const int32_t count = static_cast<int32_t>(lonLat.size());
    ++number;
    std::memcpy(&r[4], &count, 4);
    std::memcpy(&r[8], &number, 4);
    r[12] = 202;
    std::memcpy(&r[13], &entity, 4);
    float x1 = 2, x2 = -1, y1 = 2, y2 = -1;
    for (size_t k = 0; k < lonLat.size(); ++k) {
        const float xy[2] = {static_cast<float>((lonLat[k].first + 168.75) / 360),
                             static_cast<float>((90 - lonLat[k].second) / 180)};
        x1 = std::min(x1, xy[0]);
        x2 = std::max(x2, xy[0]);
        y1 = std::min(y1, xy[1]);
        y2 = std::max(y2, xy[1]);
        std::memcpy(&r[49 + 8 * k], xy, 8);
    }
    for (auto [at, v] : {std::pair{17, x2}, {21, y2}, {25, x1}, {29, y1}})
        std::memcpy(&r[at], &v, 4);
    MapPFile->ClearRecord();
    std::memcpy(MapPBuffer, r.data(), r.size());
    MapPFile->SetVarRecLength(static_cast<uint16_t>(r.size()));
    MapPFile->AddRecord();
    EXPECT_EQ(DbShellStatus, 0);
    CloseMapPFile();
}

inline std::vector<std::pair<double, double>> LonLatBox(double lon1, double lat1, double lon2, double lat2) {
    return {{lon1, lat1}, {lon2, lat1}, {lon2, lat2}, {lon1, lat2}};
}

// Germany, Italy with the Vatican and the Order of Malta in Rome, Asiatic Russia, an island too small
// for the map and the two entities behind the prefix VP8, told apart by their addition.
inline void AddSmallWorld() {
    AddPrefixEntry("DL", "DL", 230, "JO50VI");
    AddPrefixEntry("DA", "DL", 230, "JO50VI", ' ');
    AddPrefixEntry("I", "I", 248, "JN61FV");
    AddPrefixEntry("HV", "HV", 295, "JN61FW");
    AddPrefixEntry("1A", "1A0", 246, "JN61FV");
    AddPrefixEntry("UA9", "UA9", 15, "NO15");
    AddPrefixEntry("VP8", "VP8", 141, "GD18", 'H', "F");
    AddPrefixEntry("VP8", "VP8/G", 235, "HD25", 'H', "G");
    AddPrefixEntry("ZZ", "", 0, "JJ00"); // no DXCC prefix: no label
    AddOutline(230, LonLatBox(6, 47.5, 15, 55));
    AddOutline(248, LonLatBox(8, 38, 18, 46));
    AddOutline(15, LonLatBox(60, 50, 178, 75));
    AddOutline(15, LonLatBox(140, 45, 150, 50)); // a smaller part of the same entity
    AddOutline(141, LonLatBox(-61.5, -52.5, -57.5, -51));
}
