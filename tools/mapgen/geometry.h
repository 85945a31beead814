// Plane geometry of the map generator: rings of points, clipping against axis-parallel lines, the
// conversion of longitude/latitude into fractions of the world map and of the DL map, and the
// TopoJSON decoding of the Natural Earth sources.
#pragma once

#include "tools/mapgen/json.h"

#include <string>
#include <vector>

struct TPoint {
    double X = 0;
    double Y = 0;
};
// A closed ring without the repeated closing point. In degrees X is the longitude, Y the latitude.
using TRing = std::vector<TPoint>;

// One polygon of a feature: the outer ring first, then its holes.
using TPolygonRings = std::vector<TRing>;

struct TTopoFeature {
    std::string Name; // properties.name, UTF-8
    std::string Id;   // the geometry's id when it is a text (us-atlas: the FIPS code)
    std::vector<TPolygonRings> Polygons;
};

// The features of one geometry collection of a TopoJSON topology (quantized or not); Polygon and
// MultiPolygon geometries only, in the order of the file.
bool ReadTopoJson(const TJsonValue& topology, const std::string& objectName,
                  std::vector<TTopoFeature>& features, std::string& error);

// The parts of a ring on one side of the line X = value (axis 0) or Y = value (axis 1), side < 0
// keeping the smaller coordinates: a concave ring may fall into several rings, each closed along
// the line (no zero-width bridges between them, which an outline would show).
std::vector<TRing> ClipRing(const TRing& ring, int axis, double value, int side);
// The parts inside the box.
std::vector<TRing> ClipRingToBox(const TRing& ring, double xMin, double yMin, double xMax, double yMax);
// Pieces of at most maxPoints points, cut in halves across the longer side of the box; neighbouring
// pieces overlap by twice overlap, so that no gap shows between them when filled.
std::vector<TRing> SplitLargeRing(const TRing& ring, size_t maxPoints, double overlap = 0);
// Consecutive duplicates and a repeated closing point removed; empty when fewer than 3 points or no
// area remain.
TRing TidyRing(const TRing& ring);
double RingArea(const TRing& ring);
TPoint RingCentroid(const TRing& ring); // the mean of the points
void RingBounds(const TRing& ring, double& xMin, double& yMin, double& xMax, double& yMax);

// Longitudes made continuous along the ring (no jumps over the date line), shifted by whole turns
// so that their mean lies in -180..180.
TRing UnwrapRing(const TRing& lonLat);
// The ring runs once round a pole.
bool RingRoundsPole(const TRing& lonLat);
// A ring along a pole itself, without area on the map.
bool RingIsPoleLine(const TRing& lonLat);
// The rings of a polygon as outlines and holes, unwrapped: the first ring and any ring round a pole
// are outlines (a polygon holding a pole keeps its coast as a hole of a ring along the pole),
// rings along a pole are left out.
void SortPolygonRings(const TPolygonRings& polygon, std::vector<TRing>& outer, std::vector<TRing>& holes);

// World map fractions: x from 168.75 degrees west eastwards, y from the north pole. A ring that
// crosses the map's west edge comes back as two rings, one at each edge; a ring stitched across the
// date line stays whole, and one that runs round a pole is closed over it.
std::vector<TRing> WorldFractionRings(const TRing& lonLat);
TPoint WorldFraction(double lon, double lat);
// DL map fractions (the DL picture), cut to the picture.
std::vector<TRing> DlFractionRings(const TRing& lonLat);
TPoint DlFraction(double lon, double lat);
