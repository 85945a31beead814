/*
 * Keeps one map view slot for the start globe. The first call, or one with another panel, frees
 * and recreates the slot; each call then refits, recentres and redraws it without window controls.
 */
#include "maps/mapglobe.h"

#include "core/settings.h"
#include "maps/mapdraw.h"
#include "maps/mapmarks.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

namespace {
constexpr int GlobeSlot = 11;
}

void MapDrawStartGlobe(TForm& host, TWinControl& panel, bool shadeNight) {
    TMapViewSlot& s = MapViews[GlobeSlot];
    if (!MapViewExists(GlobeSlot) || s.ParentCtl != &panel) {
        FreeMapView(GlobeSlot);
        CreateMapView(GlobeSlot, &host, &panel, false, nullptr);
        s.Projection = mpGlobe;
        s.CentreX = 0.2;
        s.RedrawLock = false;
    }
    s.ViewRect = {0, 0, panel.Width(), panel.Height()};
    s.Locator = OwnLocator.substr(0, 6);
    MapCenterOnLocator(GlobeSlot, nullptr, nullptr, false);
    MapZoomToFit(GlobeSlot, false, nullptr);
    // The mark's longitude as a map fraction: 9 degrees gives 9 / 360 + 0.5 = 0.525.
    if (s.MarkOn) s.CentreX = s.MarkLon / 360 + 0.5;
    TMapDrawControls controls;
    DrawMapView(GlobeSlot, controls);
    if (shadeNight) MapShadeNight(GlobeSlot, false, false);
}

void MapFreeStartGlobe() {
    FreeMapView(GlobeSlot);
}
