// The statistics window's map: map view slot 8 on the window's map panel, drawn at 70 % brightness so
// that the markers stand out, and one marker per counted entity of the kind on screen (DXCC on the
// whole world, WAE and the locator's Europe choice on Europe). Header-only, for the program's main and
// tests that link both the statistics and the maps: the window lives below the maps.
#pragma once

#include "maps/mapdraw.h"
#include "maps/mapviews.h"
#include "maps/qsomarker.h"
#include "stats/statauswertung.h"
#include "stats/statistiken.h"

#include <algorithm>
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
    if (europe && StatMapEuropeZoom(s.ViewRect.Width, s.ViewRect.Height, e)) {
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
// and DXCC choice. Kinds without a world map (US states) show nothing.
inline void ShowStatisticsMap(TStatistiken& w, TStatCategory mask) {
    const TStatCategory kind = mask & ~StatMapEuropeBit;
    // A drawing needs the window on screen; it shows the remembered map when it comes up.
    if (!w.Visible() || !w.panelKarte.Visible()) return;
    if (kind != StatDxcc && kind != StatWae && kind != StatLocator) return;
    TStatMapState* state = StatMapPrepareSlot(w);
    if (state == nullptr) return;
    state->Markers.clear();
    StatMapPrepareView(w, mask);
    TPaintBox* view = MapViewImage(StatMapSlot);
    if (view == nullptr) return;
    state->Picture = TQsoMapPicture{view, view->Width(), view->Height(), false};
    const TStatSelection selection = w.Selection();
    EvaluateStatistics(mask, w.SelectedDxccPrefix(), &w.lGearbeitet, &state->Picture, &w.panelKarte, false,
                       StatSelectionModeFlags(selection), StatSelectionBandFlags(selection), &w.lBestaetigt,
                       &state->Markers);
    // Entities beyond the part of the map shown (Europe) would sit on the frame.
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
