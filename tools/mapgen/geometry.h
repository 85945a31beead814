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
    std::vector<TPolygonRings> Polygons;
};

// The features of one geometry collection of a TopoJSON topology (quantized or not); Polygon and
// MultiPolygon geometries only, in the order of the file.
bool ReadTopoJson(const TJsonValue& topology, const std::string& objectName,
                  std::vector<TTopoFeature>& features, std::string& error);

// The part of a ring on one side of the line X = value (axis 0) or Y = value (axis 1), side < 0
// keeping the smaller coordinates. Concave rings stay one ring, joined along the line.
TRing ClipRing(const TRing& ring, int axis, double value, int side);
// Clipped to the box; empty when nothing is left.
TRing ClipRingToBox(const TRing& ring, double xMin, double yMin, double xMax, double yMax);
// Pieces of at most maxPoints points, cut in halves across the longer side of the box.
std::vector<TRing> SplitLargeRing(const TRing& ring, size_t maxPoints);
// Consecutive duplicates and a repeated closing point removed; empty when fewer than 3 points or no
// area remain.
TRing TidyRing(const TRing& ring);
double RingArea(const TRing& ring);
TPoint RingCentroid(const TRing& ring); // the mean of the points
void RingBounds(const TRing& ring, double& xMin, double& yMin, double& xMax, double& yMax);

// World map fractions: x from 168.75 degrees west eastwards, y from the north pole. A ring that
// crosses the map's west edge comes back as two rings, one at each edge.
std::vector<TRing> WorldFractionRings(const TRing& lonLat);
TPoint WorldFraction(double lon, double lat);
// DL map fractions (the DL picture), cut to the picture.
TRing DlFractionRing(const TRing& lonLat);
TPoint DlFraction(double lon, double lat);
