// The map data that every map window draws from, brought into memory at start: the outlines of the
// three outline files as data and index streams (kept in cache files and converted again only when a
// source file's size changed), the world and DL place tables, the lighthouses and the further
// outlines of QVPC and QVPI.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct TPlaceEntry {
    uint8_t Name[51];
    int32_t Number;
    int32_t Kind;
    float Coord1;
    float Coord2;
    int32_t Value1;
    int32_t Value2;
    float Size;
    uint8_t Flag;
};
struct TLighthouseEntry {
    uint8_t Label[81];
    int32_t Number;
    int32_t Value1;
    int32_t Value2;
};
#pragma pack(pop)
static_assert(sizeof(TPlaceEntry) == 80);
static_assert(sizeof(TLighthouseEntry) == 93);

constexpr int WorldPlaceCount = 20001;
constexpr int DlPlaceCount = 10001;
constexpr int LighthouseCount = 1501;
constexpr int OutlineSlotCount = 46;
constexpr int OutlineSlotSize = 64049;
constexpr int SmallOutlineCount = 88;
constexpr int SmallOutlineValues = 505;
// An entry of 505 values holds the count, the box and 250 points.
constexpr int SmallOutlineMaxPoints = 250;

// The pairs of streams, in their order: QVPP, QVP, QVPD.
struct TMapStreamPair {
    std::vector<uint8_t> Data;
    std::vector<uint8_t> Index;
};

struct TMapData {
    std::array<TMapStreamPair, 3> Streams;
    std::vector<TPlaceEntry> WorldPlaces; // WorldPlaceCount entries
    std::vector<TPlaceEntry> DlPlaces;    // DlPlaceCount entries
    std::vector<TLighthouseEntry> Lighthouses;
    std::vector<uint8_t> Outlines;      // OutlineSlotCount slots of OutlineSlotSize bytes
    std::vector<int32_t> SmallOutlines; // SmallOutlineCount entries of SmallOutlineValues values
};

// What the load did: which pairs were converted and whether the loading window was shown.
struct TMapLoadReport {
    std::array<bool, 3> Converted{};
    bool LoadingWindowShown = false;
    bool Aborted = false; // a damaged outline file: the streams stay empty
};

// Set while the map data of the sibling atlas product is used.
extern bool AtlasDataInUse;

// Loads everything into data (the data files of the catalogue are used as they open).
TMapLoadReport LoadMapData(TMapData& data);

// Reads a place text file ("ORTE.TXT", "DLORTE.TXT") into the table from number first on, up to
// number last; kind is stored in every entry. Returns the last number used (first - 1 for none).
int32_t ReadPlaceTextFile(const std::string& path, std::vector<TPlaceEntry>& table, int32_t first, int32_t last,
                          int32_t kind);

// The supplied lists give a place's size as its population in millions. A DL place's rank from it
// (1 for half a million and more; 8 without a size) and the zoom label value a world place is shown
// from (10 for five million; 129 without a size).
int32_t DlPlaceRankOfSize(float size);
int32_t WorldPlaceMinPercentOfSize(float size);
