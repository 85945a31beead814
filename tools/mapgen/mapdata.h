// The three outline files of the maps, built from Natural Earth topologies and written through the
// data-file catalogue: the political set (QVP, each polygon with its DXCC entity), the physical set
// (QVPP, land and the lakes within it) and the DL set (QVPD, Germany on the DL picture).
//
// Record layout (variable records): +4 the point count, +8 the polygon number (key 1; also the
// drawing order, largest first), +12 the type byte, +13 the entity (political set only), +17 XMax,
// +21 YMax, +25 XMin, +29 YMin as singles, +49 the points as pairs of singles, all in map fractions.
#pragma once

#include "tools/mapgen/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

struct TMapPolygon {
    std::vector<TPoint> Points; // fractions 0..1
    uint8_t Type = 0;
    int32_t Entity = 0;
};

enum class TMapSet { Political, Physical, Dl };

// Outline types drawn by the maps.
constexpr uint8_t MapTypePlains = 2;    // land of the physical map
constexpr uint8_t MapTypeLake = 9;      // water inside land
constexpr uint8_t MapTypeGlacier = 13;  // the Antarctic ice
constexpr uint8_t MapTypeDlLand = 20;   // land of the DL map
constexpr uint8_t MapTypeCountry = 202; // political outlines (their colour comes from the entity)

// The largest record holds this many points.
constexpr size_t MapMaxPoints = (64049 - 49) / 8;
// What the program's load reserves for each set, in bytes of its data and index entries.
size_t MapSetDataCapacity(TMapSet set);
size_t MapSetIndexCapacity(TMapSet set);
// The bytes a set takes in the load's data and index entries.
size_t MapSetDataBytes(TMapSet set, const std::vector<TMapPolygon>& polygons);

// Polygons of each set from the topologies' features: "countries" for the political and the DL set,
// "land" for the physical one. Sorted into drawing order. With usStates (the "states" of us-atlas),
// the contiguous states lie over the outline of the United States, so that their edges show the
// state borders.
std::vector<TMapPolygon> BuildPoliticalSet(const std::vector<TTopoFeature>& countries,
                                           const std::vector<TTopoFeature>& usStates = {});
std::vector<TMapPolygon> BuildPhysicalSet(const std::vector<TTopoFeature>& land);
std::vector<TMapPolygon> BuildDlSet(const std::vector<TTopoFeature>& countries);

// Replaces the set's data file in DataDirectory (the database engine must be running). False and a
// message on failure.
bool WriteMapSet(TMapSet set, const std::vector<TMapPolygon>& polygons, std::string& error);

// The record image of one polygon (numbered), as WriteMapSet stores it.
std::vector<uint8_t> MapRecordImage(TMapSet set, const TMapPolygon& polygon, int32_t number);
