// One drawing of a map view: the layer choice, the map picture and the frame picture being drawn,
// and the routines that draw the base maps (political, physical, DL) and the layers over them
// (grids, distance rings, zones, places, lighthouses, prefix labels).
#pragma once

#include "maps/mapviews.h"

#include <cstdint>
#include <vector>

class QImage;
class QPainter;
class QPolygon;
class TProgressBar;

struct TMapLayers {
    bool Physis = false;     // "phys."
    bool DL = false;         // "nur DL"
    bool Gradnetz = false;   // "Grd"
    bool Orte = false;       // places
    bool Prefix = false;     // prefix labels
    bool Locator = false;    // "Loc" (distance rings on an azimuthal view)
    bool CQ = false;         // WAZ zones
    bool ITU = false;        // ITU zones
    bool Lighthouse = false; // "LGT"
    bool Politisch = true;   // "polit."
    bool FlaggenD = false;   // "kl.Flaggen"
    bool LocStat = false;    // the atlas's "LocStat"
    uint8_t PrefixMode = 0;
    int32_t SelectedRegion = -1;
};

// The pictures of one drawing: the map bitmap (W x H) and the frame bitmap behind it.
struct TMapPictures {
    QImage* Map = nullptr;
    QPainter* Painter = nullptr;
    QImage* Frame = nullptr;
    QPainter* FramePainter = nullptr;
    int W = 0;
    int H = 0;
    TProgressBar* ProgressBar = nullptr;
};

// Base maps (each does nothing unless its map is the one chosen).
void MapDrawPoliticalBase(int slot, TMapPictures& pictures, const TMapLayers& layers);
void MapDrawPhysicalBase(int slot, TMapPictures& pictures, const TMapLayers& layers);
void MapDrawDLBase(int slot, TMapPictures& pictures, const TMapLayers& layers);
// Draws one projected polygon (view pixels) in the style of its type.
void MapDrawPolygon(int slot, QPainter& painter, const QPolygon& points, int type, int mode, bool shadow,
                    bool outlineOnly, double widthFraction, TColor& neighbour, const TMapLayers& layers);
// The political colour type of an entity from map data file A (202 when it has no record there);
// read once, then kept until the map data changes.
int MapEntityColourType(int32_t entity);
// The colour of the map picture at (x, y), 0 outside.
TColor MapPixelColour(const QImage& image, int x, int y);

// Layers.
void MapDrawDegreeGrid(int slot, TMapPictures& pictures, const TMapLayers& layers);
void MapDrawLocatorGrid(int slot, TMapPictures& pictures, const TMapLayers& layers);
// The atlas's "LocStat": every locator of the current logbook's statistics file with a total record
// (6 characters on the DL map, 4 on the world map) marks its cell in the worked or, with a confirmed
// QSO, the confirmed colour: filled, or framed when the cell is higher than 4 pixels and frames are
// chosen. Returns the number of locators marked.
int MapLocatorStatistics(int slot, TMapPictures& pictures, bool dl);
inline TColor LocStatConfirmedColour = 255; // red
inline TColor LocStatWorkedColour = 65280;  // green
inline bool LocStatFramesSetting = false;
// The spokes and rings of an azimuthal view (E 1 or 2): for tests, how many were drawn.
struct TMapRingCount {
    int Spokes = 0;
    int Rings = 0;
    std::vector<int> RingKm;
};
TMapRingCount MapDrawDistanceRings(int slot, TMapPictures& pictures, int e);
void MapDrawCqZones(int slot, TMapPictures& pictures, const TMapLayers& layers);
void MapDrawItuZones(int slot, TMapPictures& pictures, const TMapLayers& layers);
void MapDrawWorldPlaces(int slot, TMapPictures& pictures, const TMapLayers& layers);
void MapDrawDLPlaces(int slot, TMapPictures& pictures, const TMapLayers& layers);
void MapDrawLighthouses(int slot, TMapPictures& pictures, const TMapLayers& layers);
void MapDrawPrefixLabels(int slot, TMapPictures& pictures, const TMapLayers& layers);
bool MapPointOnGlobe(int slot, int x, int y);
// Whether the degree grid draws at this zoom, and the font its labels take ("Small Fonts" 6 below
// Z 0.015, else "MS Sans Serif" 8).
struct TMapGridFont {
    bool Drawn = false;
    const char* Name = "";
    int Size = 0;
};
TMapGridFont MapDegreeGridFont(double zoom);
// The degrees of the meridians and parallels that a rectangular world grid of Step 1 draws.
std::vector<int> MapGridMeridians(int slot, int w);
// The DL place test: shown at this rank (rank 0 counts as 8).
bool MapDLPlaceShown(int slot, int32_t rank, double zoom, double ratio, int viewHeight);
