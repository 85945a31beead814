// Wires the world atlas and the QSO markers into the program: the main menu's "Karten" (mode 2), the
// entry window's map button (mode 1), LogCheck's "Einträge auf der Karte" (mode 0), the colour
// palette, the marker hook of the statistics output and the first-QSO search of a marker click.
// Header-only, for the program's hooks alone: it pulls in the windows of the other subsystems.
#pragma once

#include "cluster/clusterlink.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "exchange/logcheckform.h"
#include "maps/atlasstats.h"
#include "maps/mapviews.h"
#include "shell/formcolor.h"
#include "shell/hauptwin.h"

// The entry window's QSO as the atlas of mode 1 takes it.
inline TAtlasEntryQso AtlasEntryQsoOf(TLogEingabeZX& w) {
    auto value = [](TkdEdit& edit) {
        std::string text;
        edit.GetValue(text);
        return TrimBlanks(text);
    };
    TAtlasEntryQso e;
    e.Call = value(w.ecall);
    e.Locator = value(w.eloc);
    e.Iota = value(w.eiotanr);
    e.Dxcc = value(w.eDXCC);
    e.OwnLocator = value(w.eEigLoc).substr(0, 6);
    e.Entity = w.CurrentEntity;
    e.OlderFormat = w.State.ListKind == 4;
    return e;
}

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
