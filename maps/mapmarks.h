// Pointing a map view at something (a DXCC entity, an IOTA region, a locator, the marked position)
// and the overlays that show it: the entity ellipse or region frame, the position marks, the
// LogCheck markers, the position animation and the shading of the night side.
#pragma once

#include "maps/maprender.h"

#include <cstdint>

class TCheckBox;
class TLabel;

bool MapEntityBounds(int slot);
void MapZoomToEntity(int slot, bool physis, bool dl, TLabel* zoomLabel);
// From an IOTA map position record (longitudes and latitudes as doubles at 11, 19, 27 and 35);
// nullptr reads the current record of the atlas's IOTA position file.
bool MapRegionBounds(int slot, const uint8_t* record = nullptr);
void MapZoomToRegion(int slot, bool physis, bool dl, TLabel* zoomLabel);
void MapCenterOnLocator(int slot, TCheckBox* locatorBox, TLabel* zoomLabel, bool dl);
void MapCenterOnMark(int slot, bool dl, TLabel* zoomLabel);
// The slot's marked position from a locator (west and south negative); false when invalid.
bool MapLocatorPosition(const std::string& locator, double& lon, double& lat);

// Region frame: (left, right) widened to 20 pixels when narrower, G on the left, the rest right.
void MapWidenFrame(int& low, int& high);
bool MapDrawEntityMark(int slot, TMapPictures& pictures);
// Kind 0 the marked position, 1 the own station, 2 the view centre.
void MapDrawMark(int slot, TMapPictures& pictures, int kind, bool dl);
void MapDrawLogCheckMarkers(int slot, TMapPictures& pictures, bool dl);
void MapClearTempLabels(int slot);

struct TMapSunTimes {
    int32_t Rise = 0; // seconds of the UTC day
    int32_t Set = 0;
    double F = 0; // above 0 with no sunrise: polar night
};
// Latitude north positive, longitude west positive, in degrees.
TMapSunTimes MapSunTimes(int dayOfYear, double latitude, double westLongitude);
bool MapIsNight(const TMapSunTimes& sun, int32_t utcSeconds);
// Shades the night side of the slot's finished picture; stops when a drawing starts meanwhile.
void MapShadeNight(int slot, bool dl, bool processMessages);
void MapShadeNightAt(int slot, bool dl, bool processMessages, int dayOfYear, int32_t utcSeconds);
// Called between the columns of a shading (the window messages run there); tests set it.
inline void (*MapShadeColumnHook)(int slot, int column) = nullptr;

void MapPulseTick(int slot);
