// Wires the world atlas and the QSO markers into the program: the main menu's "Karten" (mode 2), the
// entry window's map button (mode 1), LogCheck's "Einträge auf der Karte" (mode 0), the colour
// palette, the marker hook of the statistics output and the first-QSO search of a marker click.
// Header-only, for the program's main alone: it pulls in the windows of the other subsystems.
#pragma once

#include "cluster/clusterlink.h"
#include "exchange/logcheckform.h"
#include "maps/atlasstats.h"
#include "maps/mapviews.h"
#include "shell/formcolor.h"
#include "shell/hauptwin.h"

inline void InstallWorldAtlas() {
    TqvHauptWin::WorldAtlasHook = [](TqvHauptWin& owner) { ShowWorldAtlas(2, &owner); };
    TLogEingabeZX::MapHook = [](TLogEingabeZX& window) {
        const TAtlasEntryQso entry = AtlasEntryQsoOf(window);
        ShowWorldAtlas(1, &window, &entry);
    };
    // LogCheck's result is drawn instead of an entity while the atlas is open.
    TLogCheckForm::WorldAtlasHook = [](TForm& owner) {
        MapViews[AtlasSlot].EntityRecord = TPrefixRecord{};
        MapViews[AtlasSlot].LogCheckMarkers = true;
        ShowWorldAtlas(0, &owner);
        MapViews[AtlasSlot].LogCheckMarkers = false;
    };
    TFormcolor::RedrawLargeMapHook = [] {
        if (KarteGrossForm != nullptr) KarteGrossForm->RedrawMap();
    };
    TKarteGrossForm::ColourPaletteHook = [] { ShowColourPaletteDialog(false, false); };
    TKarteGrossForm::ClusterPollLock = &ClusterPollLock;
    AddQsoMapMarkerHook = AtlasAddStatisticsMarker;
    QsoMarkerFirstQsoHook = AtlasFirstEntityQso;
}
