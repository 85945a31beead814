// The arithmetic of the world atlas window, kept apart from the window so that it can be checked
// without one: the pointer readout (degrees, locator, distance, beam, sun), the scroll, rotation and
// zoom steps, the layout of the map area, the zoom box, and the keys of the QSO view and the entity
// list.
#pragma once

#include "datafiles/records.h"
#include "maps/mapviews.h"

#include <cstdint>
#include <string>

// One value of the readout as "13:02 O": whole degrees, two-digit minutes and the hemisphere letter.
struct TAtlasAngle {
    int32_t Degrees = 0;
    int32_t Minutes = 0;
    int32_t Seconds = 0;
    char Letter = ' ';
};
// Splits a magnitude into degrees, minutes and seconds (each truncated).
TAtlasAngle AtlasSplitAngle(double magnitude, char letter);
std::string AtlasAngleText(const TAtlasAngle& angle);

// What the readout panel shows for a point. Lat comes as the map views give it (north negative);
// a longitude above 180 counts from the west.
struct TAtlasReadout {
    std::string Longitude; // "Länge:"
    std::string Latitude;  // "Breite:"
    std::string Locator;
    std::string Distance; // "1234 km"
    std::string Beam;     // "123.45 °"
    std::string Sun;      // "05:12 - 18:40", "ganztägig dunkel" or "ganztägig hell"
};
TAtlasReadout AtlasReadoutOf(double lon, double lat, bool dl, const std::string& ownLocator, int dayOfYear);
// Day of the year of a day number (1 January is 1).
int AtlasDayOfYear(int32_t dayNumber);

// Rotation of a globe or azimuthal view: the value stays within one turn (0..1).
double AtlasRotate(double value, double delta);
// A scroll step: the new offset, not below 0 and not past the end of the map (mapPixels = trunc of
// zoom x map size) for the view size.
int32_t AtlasScrollTo(int32_t offset, int32_t delta, int32_t mapPixels, int32_t viewSize);
// The step of "etwas" (a tenth) or "Seite" (nine tenths) of the view size.
int32_t AtlasScrollStep(int32_t viewSize, bool page);

// The map area of the window for left L, top T, width W and height H: the degree grid keeps a margin
// for its labels.
TMapRect AtlasMapArea(int left, int top, int width, int height, bool grid);

// A zoom box in form coordinates, stretched to the pointer at (x, y).
struct TAtlasBox {
    int Left = 0;
    int Top = 0;
    int Width = 1;
    int Height = 1;
};
void AtlasStretchBox(TAtlasBox& box, int x, int y);
// A box less than 2 pixels wide or high zooms nothing.
bool AtlasBoxZooms(const TAtlasBox& box);

// The entity list's search key: the text in capitals, behind "H" on key 14 (the main entries).
std::string AtlasPrefixSearchKey(const std::string& text, uint16_t keyNr);
// The low key where the entity list starts: "A" on key 7, "H1" otherwise.
std::string AtlasPrefixLowKey(uint16_t keyNr);
// An IOTA reference as the atlas looks it up: without its first "-", and only with 5 characters.
std::string AtlasIotaNumber(const std::string& text);
// The locator the view is marked on for the QSO being entered.
std::string AtlasEntryLocator(const std::string& call, const std::string& locator, const std::string& iota,
                              const std::string& entityLocator, const std::string& ownLocator);
bool AtlasDefaultLocator(const std::string& locator);
// The entities that are centred on rather than zoomed to as a whole.
bool AtlasLargeEntity(const std::string& dxcc);
// The central meridian (map fraction) of a globe or azimuthal view around a longitude (east-based or
// signed) and the centre latitude fraction of an azimuthal view.
double AtlasCentreXOf(double longitude);
double AtlasCentreYOf(double latitude);

// The zoom step of the atlas around the view pixel (x, y) of slot 1's area; false when the zoom did
// not change (at the largest zoom, or zooming out where the map just fills the area).
bool AtlasZoomAt(int slot, bool zoomIn, int x, int y, bool dl);
// Zooms the slot to a box given in view coordinates; false when the box is too small.
bool AtlasZoomToBox(int slot, const TAtlasBox& viewBox, bool dl);
