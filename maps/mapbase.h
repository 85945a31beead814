// The polygon sets of the base maps as the engine reads them, and the projected polygons a slot
// keeps between drawings: a redraw at the same zoom and projection only culls and paints.
#pragma once

#include "maps/mapviews.h"

#include <QPolygon>
#include <QRect>

#include <cstdint>
#include <vector>

// One polygon record of a set's data stream. Points are pairs of singles (map fractions).
struct TMapPolygonRecord {
    int32_t Region = 0;
    int32_t Entity = 0; // political set only
    float XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    int32_t Count = 0;
    const uint8_t* Points = nullptr;
    uint8_t Type = 0;
};

// False when the record at offset does not lie wholly inside the stream (a damaged count or offset).
bool MapReadPolygon(const TMapSources& sources, int set, size_t offset, TMapPolygonRecord& record);

struct TMapCachedPolygon {
    float XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    uint32_t Offset = 0;
    int8_t State = 0; // 0 not yet projected, 1 projected, -1 dropped
    uint8_t Type = 0;
    int32_t Entity = 0;
    int32_t Region = 0;
    QPolygon Points; // map pixels at scroll (0, 0)
    QRect Box;
    QPoint Corner; // the (XMax, YMax) corner
    int8_t BandState = 0;
    QPolygon Band;
};

struct TMapBaseCache {
    uint32_t Generation = 0;
    double Zoom = -1;
    uint8_t Projection = 255;
    double CentreX = -1;
    double CentreY = -1;
    double MW = 0;
    double MH = 0;
    bool Shadow = false;
    std::vector<TMapCachedPolygon> Items;
};
