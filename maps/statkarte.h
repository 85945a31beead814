// The statistics window's map: map view slot 8 on the window's map panel, drawn at 70 % brightness so
// that the markers stand out, and one marker per counted entity of the kind on screen (DXCC on the
// whole world, WAE and the locator's Europe choice on Europe, the US states around the United States).
// Header-only, for the program's main and
// tests that link both the statistics and the maps: the window lives below the maps.
#pragma once

#include "components/locator.h"
#include "datafiles/catalogreference.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "maps/mapdraw.h"
#include "maps/mapviews.h"
#include "maps/qsomarker.h"
#include "stats/statauswertung.h"
#include "stats/statistiken.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

constexpr int StatMapSlot = 8;
// The mask bit that asks for the Europe placement of the locator markers.
constexpr TStatCategory StatMapEuropeBit = 0x800000;

// The Europe window of the world map: 16.67 % of its width and 27.78 % of its height, starting at
// 41.25 % and 5.55 %. Zoom and scroll offsets for a drawing area of w x h pixels; false when the
// area is too small for the Europe window to span a pixel (the caller then fits the whole world).
struct TStatMapEurope {
    double Zoom = 0;
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
};
inline bool StatMapEuropeZoom(int w, int h, TStatMapEurope& e) {
    e.Zoom = std::min({w / (MapWorldWidth * 0.1667), h / (MapWorldHeight * 0.2778), 0.5});
    if (0.1667 * e.Zoom * MapWorldWidth < 1 || 0.2778 * e.Zoom * MapWorldHeight < 1) return false;
    e.ScrollX = static_cast<int32_t>(std::lround((0.1667 / 2 + 0.4125) * e.Zoom * MapWorldWidth - w / 2.0));
    e.ScrollY = static_cast<int32_t>(std::lround((0.2778 / 2 + 0.0555) * e.Zoom * MapWorldHeight - h / 2.0));
    return true;
}

// Any region of the world map, given by its west and east longitude and its north and south latitude
// (degrees, east and north positive): zoom (at most 0.5) and scroll offsets that centre it in a
// drawing area of w x h pixels; false when the area is empty.
inline bool StatMapRegionZoom(int w, int h, double lonWest, double lonEast, double latNorth, double latSouth,
                              TStatMapEurope& e) {
    if (w <= 0 || h <= 0) return false;
    // World-map pixels at zoom 1: 72 a degree, the left edge at 168.75 degrees west.
    const double x0 = 72 * lonWest + 12150, x1 = 72 * lonEast + 12150;
    const double y0 = 6515 - 72 * latNorth, y1 = 6515 - 72 * latSouth;
    e.Zoom = std::min({w / (x1 - x0), h / (y1 - y0), 0.5});
    e.ScrollX = std::max<int32_t>(0, static_cast<int32_t>(std::lround((x0 + x1) / 2 * e.Zoom - w / 2.0)));
    e.ScrollY = std::max<int32_t>(0, static_cast<int32_t>(std::lround((y0 + y1) / 2 * e.Zoom - h / 2.0)));
    return true;
}

// The map data holds no state borders, so the US states are shown on the world map around the United
// States, Alaska and Hawaii included, each marker at the state's geographic centre.
struct TUsStateCentre {
    char Code[3];
    double Lat, Lon;
};
inline constexpr std::array<TUsStateCentre, 50> UsStateCentres = {{
    {"AK", 64.2, -152.5}, {"AL", 32.8, -86.8},  {"AR", 34.9, -92.4},  {"AZ", 34.3, -111.7},
    {"CA", 37.2, -119.5}, {"CO", 39.0, -105.5}, {"CT", 41.6, -72.7},  {"DE", 39.0, -75.5},
    {"FL", 28.6, -82.4},  {"GA", 32.7, -83.4},  {"HI", 20.8, -156.3}, {"IA", 42.1, -93.5},
    {"ID", 44.4, -114.6}, {"IL", 40.0, -89.2},  {"IN", 39.9, -86.3},  {"KS", 38.5, -98.4},
    {"KY", 37.5, -85.3},  {"LA", 31.1, -92.0},  {"MA", 42.3, -71.8},  {"MD", 39.0, -76.8},
    {"ME", 45.4, -69.2},  {"MI", 44.3, -85.4},  {"MN", 46.3, -94.3},  {"MO", 38.4, -92.5},
    {"MS", 32.7, -89.7},  {"MT", 47.0, -109.6}, {"NC", 35.6, -79.4},  {"ND", 47.5, -100.5},
    {"NE", 41.5, -99.8},  {"NH", 43.7, -71.6},  {"NJ", 40.2, -74.7},  {"NM", 34.4, -106.1},
    {"NV", 39.3, -116.6}, {"NY", 42.9, -75.5},  {"OH", 40.3, -82.8},  {"OK", 35.6, -97.5},
    {"OR", 43.9, -120.6}, {"PA", 40.9, -77.8},  {"RI", 41.7, -71.5},  {"SC", 33.9, -80.9},
    {"SD", 44.4, -100.2}, {"TN", 35.9, -86.4},  {"TX", 31.5, -99.3},  {"UT", 39.3, -111.7},
    {"VA", 37.5, -78.9},  {"VT", 44.1, -72.7},  {"WA", 47.4, -120.5}, {"WI", 44.6, -89.9},
    {"WV", 38.6, -80.6},  {"WY", 43.0, -107.6},
}};
// The region drawn for the US states: Hawaii to Maine, the Gulf to northern Alaska.
constexpr double StatMapUsWest = -165, StatMapUsEast = -64, StatMapUsNorth = 71, StatMapUsSouth = 17;

// The 6-character locator of a state's centre; empty for a code that is no state.
inline std::string UsStateCentreLocator(const std::string& code) {
    for (const TUsStateCentre& c : UsStateCentres) {
        if (code != c.Code) continue;
        auto dms = [](double v, int32_t& d, int32_t& m, int32_t& s) {
            const auto seconds = static_cast<int32_t>(std::lround(std::fabs(v) * 3600));
            d = seconds / 3600;
            m = seconds / 60 % 60;
            s = seconds % 60;
        };
        int32_t lonD = 0, lonM = 0, lonS = 0, latD = 0, latM = 0, latS = 0;
        dms(c.Lon, lonD, lonM, lonS);
        dms(c.Lat, latD, latM, latS);
        return CoordsToLocator(lonD, lonM, lonS, latD, latM, latS, c.Lon < 0 ? 'W' : 'E',
                               c.Lat < 0 ? 'S' : 'N');
    }
    return {};
}

// The marker of one US state on the world map of slot 8 (in place of the fixed positions of a US
// picture): key and name as the state list gives them.
inline void StatMapUsStateMarker(TStatCategory, const std::string& entity, TControl* map, void* markers,
                                 char band, char modeClass, bool confirmed, void* mapPicture) {
    if (map == nullptr || markers == nullptr || mapPicture == nullptr) return;
    auto* host = dynamic_cast<TWinControl*>(map);
    if (host == nullptr) host = map->Parent();
    const std::string key = UpperCaseDe(TrimWhite(entity));
    const std::string locator = UsStateCentreLocator(key);
    if (locator.empty()) return;
    std::string name;
    if (DbEngineRunning() && OpenUsStateFile()) {
        if (FindUsState(key)) name = OemToAnsiUmlauts(TrimWhite(GetShortStr(UsStateBuffer + 7, 25)));
        CloseUsStateFile();
    }
    AddLocatorPointMarker(locator, name, host, *static_cast<const TQsoMapPicture*>(mapPicture), StatUsState,
                          key, confirmed, band, modeClass, *static_cast<TQsoMarkerList*>(markers));
}

// Kept with the window: the slot, the markers and the picture they refer to. Going, it frees the
// markers and the slot (when the slot is still on this window's panel).
struct TStatMapState {
    explicit TStatMapState(TWinControl& panel) : Panel(panel) {}
    ~TStatMapState() {
        Markers.clear();
        if (MapViewExists(StatMapSlot) && MapViews[StatMapSlot].ParentCtl == &Panel) FreeMapView(StatMapSlot);
    }
    TStatMapState(const TStatMapState&) = delete;
    TStatMapState& operator=(const TStatMapState&) = delete;
    TWinControl& Panel;
    TQsoMarkerList Markers;
    TQsoMapPicture Picture;
};

inline TStatMapState* StatMapStateOf(TStatistiken& w) {
    return static_cast<TStatMapState*>(w.MapState.get());
}

// Creates slot 8 on the map panel the first time; false when another window holds the slot.
inline TStatMapState* StatMapPrepareSlot(TStatistiken& w) {
    if (TStatMapState* state = StatMapStateOf(w)) return state;
    if (MapViewExists(StatMapSlot)) return nullptr;
    CreateMapView(StatMapSlot, &w, &w.panelKarte, false, &w.lzoomecht);
    TMapViewSlot& s = MapViews[StatMapSlot];
    s.Projection = mpRectangular;
    if (s.VScrollBar) s.VScrollBar->SetVisible(false);
    if (s.HScrollBar) s.HScrollBar->SetVisible(false);
    s.RedrawLock = false;
    auto state = std::make_shared<TStatMapState>(w.panelKarte);
    w.MapState = state;
    return state.get();
}

// Sizes the slot to the panel, zooms (Europe for WAE and the locator's Europe choice, else the whole
// world), draws it darkened and fits the panel to the drawing.
inline void StatMapPrepareView(TStatistiken& w, TStatCategory mask) {
    TMapViewSlot& s = MapViews[StatMapSlot];
    const int cw = w.panelKarte.Width(), ch = w.panelKarte.Height();
    // The frame 2 pixels in, the map 5 pixels inside the frame.
    s.ViewRect = {7, 6, std::max(cw - 14, 1), std::max(ch - 12, 1)};
    const TStatCategory kind = mask & ~StatMapEuropeBit;
    const bool europe = kind == StatWae || (kind == StatLocator && (mask & StatMapEuropeBit) != 0);
    TStatMapEurope e;
    const bool zoomed = kind == StatUsState
                            ? StatMapRegionZoom(s.ViewRect.Width, s.ViewRect.Height, StatMapUsWest,
                                                StatMapUsEast, StatMapUsNorth, StatMapUsSouth, e)
                            : europe && StatMapEuropeZoom(s.ViewRect.Width, s.ViewRect.Height, e);
    if (zoomed) {
        s.Zoom = e.Zoom;
        s.ScrollX = e.ScrollX;
        s.ScrollY = e.ScrollY;
        w.lzoomecht.SetCaption(MapZoomText(s.Zoom));
    } else {
        MapZoomToFit(StatMapSlot, false, &w.lzoomecht);
    }
    s.RedrawLock = true;
    w.btnOrte.SetChecked(false);
    w.btnLocator.SetChecked(kind == StatLocator);
    s.RedrawLock = false;
    s.BrightnessFactor = 0.7;
    TMapDrawControls c;
    SetMapLayerBoxes(c, w);
    c.MapLeft = 2;
    DrawMapView(StatMapSlot, c);
    int vw = 0, vh = 0;
    MapVisibleSize(StatMapSlot, false, vw, vh);
    if (TPaintBox* back = MapViewBackImage(StatMapSlot)) back->SetBounds(2, 1, vw + 10, vh + 10);
    if (TPaintBox* view = MapViewImage(StatMapSlot)) view->SetBounds(7, 6, vw, vh);
    w.panelKarte.SetBounds(w.panelKarte.Left(), w.panelKarte.Top(), vw + 14, vh + 12);
}

// The hook of the window: the map and one marker per entity counted with the window's bands, modes
// and DXCC choice; the US states on the world map around the United States.
inline void ShowStatisticsMap(TStatistiken& w, TStatCategory mask) {
    const TStatCategory kind = mask & ~StatMapEuropeBit;
    // A drawing needs the window on screen; it shows the remembered map when it comes up.
    if (!w.Visible() || !w.panelKarte.Visible()) return;
    if (kind != StatDxcc && kind != StatWae && kind != StatLocator && kind != StatUsState) return;
    TStatMapState* state = StatMapPrepareSlot(w);
    if (state == nullptr) return;
    state->Markers.clear();
    StatMapPrepareView(w, mask);
    TPaintBox* view = MapViewImage(StatMapSlot);
    if (view == nullptr) return;
    state->Picture = TQsoMapPicture{view, view->Width(), view->Height(), false};
    const TStatSelection selection = w.Selection();
    // The US states are placed by their coordinates, not by the positions on a US picture.
    struct TMarkerHook {
        decltype(AddQsoMapMarkerHook) Saved = AddQsoMapMarkerHook;
        ~TMarkerHook() { AddQsoMapMarkerHook = Saved; }
    } restore;
    if (kind == StatUsState) AddQsoMapMarkerHook = StatMapUsStateMarker;
    EvaluateStatistics(mask, w.SelectedDxccPrefix(), &w.lGearbeitet, &state->Picture, &w.panelKarte, false,
                       StatSelectionModeFlags(selection), StatSelectionBandFlags(selection), &w.lBestaetigt,
                       &state->Markers);
    // Entities beyond the part of the map shown (Europe, the US) would sit on the frame.
    for (const auto& m : state->Markers) {
        const int cx = m->Left() + m->Width() / 2, cy = m->Top() + m->Height() / 2;
        if (cx < view->Left() || cx >= view->Left() + view->Width() || cy < view->Top() ||
            cy >= view->Top() + view->Height())
            m->SetVisible(false);
    }
}

inline void InstallStatisticsMap() {
    StatisticsMapHook = ShowStatisticsMap;
}
