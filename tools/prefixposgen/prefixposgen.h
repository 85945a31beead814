// The prefix position file "QVPRP" (maps/prefixpos.h) built from the prefix table and the political
// map of the same data folder.
//
// One label per DXCC entity, from the entity's main entry (class mark 'H') of QVPREFIX: its DXCC
// prefix as the text, its prefix and addition for the click. The label stands in the middle of the
// entity's largest outline of the political map (QVP), or on the entry's locator where the map has
// none. Its font size grows with the outline, so that the layer, which shows a label only once it
// would be at least 8 points large, brings in the large entities first and the small ones as the
// map is zoomed in. Labels that would overlap move beside their point where there is room.
#pragma once

#include "datafiles/records.h"

#include <cstdint>
#include <string>
#include <vector>

// The largest outline of one entity, in pixels of the world map at zoom 0.35 (x from the map's left
// edge, y from its top).
struct TEntityOutline {
    int32_t Entity = 0;
    double Area = 0;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    double LabelX = 0, LabelY = 0; // a point well inside the outline
};

struct TPrefixLabel {
    int32_t Entity = 0;
    std::string Text;        // the DXCC prefix
    std::string Prefix;      // of the main entry
    std::string MenuVariant; // of the main entry
    double Longitude = 0, Latitude = 0;
    int32_t OffsetX = 0, OffsetY = 0;
    int32_t FontSize = 8;
};

// The largest outline of each entity in a political map's polygons (fractions of the world map, as
// the map file stores them); outlines of entity 0 are skipped.
struct TOutlinePolygon {
    int32_t Entity = 0;
    std::vector<std::pair<double, double>> Points;
};
std::vector<TEntityOutline> LargestOutlines(const std::vector<TOutlinePolygon>& polygons);

// A point inside a closed ring (pixels): the middle of the longest inside stretch of the horizontal
// line through the ring's centroid, or of the lines near it.
bool InnerPoint(const std::vector<std::pair<double, double>>& ring, double& x, double& y);

// The text's size in pixels at a font size, as the map's "Arial" writes it (estimated).
double LabelTextWidth(const std::string& text, int fontSize);
double LabelTextHeight(int fontSize);

// One label per main entry, placed and sized by the outlines; entries without a DXCC prefix or class
// mark 'H' are passed over.
std::vector<TPrefixLabel> BuildPrefixLabels(const std::vector<TPrefixRecord>& mainEntries,
                                            const std::vector<TEntityOutline>& outlines);

// Reads the main entries of QVPREFIX and the outlines of QVP in DataDirectory (the database engine
// must be running); a missing map leaves the outlines empty.
bool ReadMainEntries(std::vector<TPrefixRecord>& entries, std::string& error);
void ReadPoliticalOutlines(std::vector<TOutlinePolygon>& polygons);

// Replaces QVPRP in DataDirectory, numbering the records from 1 in the labels' order.
bool WritePrefixPositions(const std::vector<TPrefixLabel>& labels, std::string& error);

// The whole run in a data folder; starts the database engine around it unless it runs already.
bool GeneratePrefixPositions(const std::string& folder, std::string& error,
                             std::vector<std::string>* notes = nullptr);
