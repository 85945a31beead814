// QSO markers on maps: one small round marker per worked entity of a statistic category, laid over a
// map picture and coloured by whether the entity is confirmed. DXCC markers sit at the entity's
// prefix locator on a whole-world picture, WAE and locator markers on the world map of view 8 at its
// zoom and scroll, US-state markers at fixed positions of the US map picture. A click on a marker
// tells the first QSO with that entity.
#pragma once

#include "platform/vcl/extctrls.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Category bits the markers know (the statistic category masks).
constexpr int32_t QsoMarkerDxcc = 0x1;
constexpr int32_t QsoMarkerUsState = 0x8;
constexpr int32_t QsoMarkerLocator = 0x40;
constexpr int32_t QsoMarkerWae = 0x200;
// The slot whose zoom and scroll place WAE and locator markers.
constexpr int QsoMarkerMapSlot = 8;

struct TUsStateMapPosition {
    char Code[3];
    int16_t X;
    int16_t Y;
};
// Positions on the US map picture at its natural size.
extern const std::array<TUsStateMapPosition, 50> UsStateMapPositions;

// The map picture the positions refer to: its control on the host (left and top are added), its
// natural size and whether it is stretched over the host's client area.
struct TQsoMapPicture {
    TControl* Control = nullptr;
    int NaturalWidth = 0;
    int NaturalHeight = 0;
    bool Stretched = false;
};

class TKarteShape : public TShape {
public:
    explicit TKarteShape(TWinControl* host);
    int32_t MapX = 0;
    int32_t MapY = 0;
    TWinControl* Host = nullptr;
    TQsoMapPicture Picture;
    int32_t Categories = 0;
    std::string Key; // at most 8 characters
    char Band = ' ';
    char ModeClass = ' ';
    int32_t Size = 6;
    bool Confirmed = false;
    std::string Hint;
    void Place();
    // What a click shows: the key and name, then the first QSO with the entity.
    void MouseDown();
};
using TQsoMarkerList = std::vector<std::unique_ptr<TKarteShape>>;

// Marker centres in picture pixels (without the picture's offset).
// DXCC: the picture's left edge lies at 169 degrees west; longitudes west of it wrap to the right.
void QsoMarkerDxccPoint(double lonEast, double latNorth, int width, int height, double& x, double& y);
// WAE and locator: the world map of 72 pixels a degree at the zoom and scroll given.
void QsoMarkerWorldPoint(double lonEast, double latNorth, double zoom, int32_t scrollX, int32_t scrollY,
                         int32_t& x, int32_t& y);
// Where TKarteShape::Place puts a marker: left, top and the side (2..5 pixels).
struct TQsoMarkerBounds {
    int Left = 0;
    int Top = 0;
    int Side = 0;
};
TQsoMarkerBounds QsoMarkerPlacement(int32_t mapX, int32_t mapY, int32_t size, int currentWidth,
                                    int currentHeight, bool stretched, int hostWidth, int hostHeight,
                                    int pictureWidth, int pictureHeight);

// The first QSO with an entity, as the click reports it.
struct TQsoMarkerQso {
    int32_t Date = 0; // day number, 0 none
    std::string Call, Name, Qth, Frequency, Mode, QslReceived;
};
// The text of a click: the hint, then (when a call came back) the QSO's items, one a line.
std::string QsoMarkerClickText(const std::string& hint, const TQsoMarkerQso* qso);
// Finds the first QSO of the entity in the current logbook (confirmed only: with QSL received);
// installed by the program. While it is missing a click shows only the key and name.
inline bool (*QsoMarkerFirstQsoHook)(int32_t categories, char band, char modeClass, const std::string& key,
                                     bool confirmedOnly, TQsoMarkerQso& qso) = nullptr;

// Creates the markers of one entity key on host for each category bit set (DXCC, WAE, US state,
// locator, in that order); each goes into markers, and last receives the last one made (unchanged
// when none is).
void AddQsoMapMarker(int32_t categories, const std::string& key, TWinControl* host,
                     const TQsoMapPicture* picture, bool confirmed, char band, char modeClass,
                     TQsoMarkerList& markers, TKarteShape*& last);
// The single creators (name may be empty).
TKarteShape* AddDxccMarker(const std::string& locator, const std::string& name, TWinControl* host,
                           const TQsoMapPicture& picture, int32_t categories, const std::string& key,
                           bool confirmed, char band, char modeClass, TQsoMarkerList& markers);
TKarteShape* AddLocatorPointMarker(const std::string& locator, const std::string& name, TWinControl* host,
                                   const TQsoMapPicture& picture, int32_t categories, const std::string& key,
                                   bool confirmed, char band, char modeClass, TQsoMarkerList& markers);
TKarteShape* AddUsStateMarker(const std::string& name, TWinControl* host, const TQsoMapPicture& picture,
                              int32_t categories, const std::string& key, bool confirmed, char band,
                              char modeClass, TQsoMarkerList& markers);
