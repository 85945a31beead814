// The atlas's and the markers' view of the entry window and of the statistics: the entry's QSO for
// mode 1, one statistics marker, and the first QSO of a clicked marker's entity. Header-only: only the
// program and tests that link the entry window and the statistics include it.
#pragma once

#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "maps/kartegross.h"
#include "maps/qsomarker.h"
#include "stats/statauswertung.h"
#include "stats/stattempbrow.h"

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

// One marker of the statistics output: markers is a TQsoMarkerList, mapPicture a TQsoMapPicture.
inline void AtlasAddStatisticsMarker(TStatCategory mask, const std::string& entity, TControl* map,
                                     void* markers, char band, char modeClass, bool confirmed, void* mapPicture) {
    if (map == nullptr || markers == nullptr || mapPicture == nullptr) return;
    auto* host = dynamic_cast<TWinControl*>(map);
    if (host == nullptr) host = map->Parent();
    TKarteShape* last = nullptr;
    AddQsoMapMarker(static_cast<int32_t>(mask), entity, host, static_cast<const TQsoMapPicture*>(mapPicture),
                    confirmed, band, modeClass, *static_cast<TQsoMarkerList*>(markers), last);
}

inline bool AtlasFirstEntityQso(int32_t categories, char band, char modeClass, const std::string& key,
                                bool confirmedOnly, TQsoMarkerQso& qso) {
    TDayNumber date = 0;
    std::string qslSent;
    if (!FindFirstEntityQso(static_cast<TStatCategory>(categories), modeClass, band, key, confirmedOnly, date,
                            qso.Call, qso.Name, qso.Qth, qso.Frequency, qso.Mode, qslSent, qso.QslReceived, ""))
        return false;
    qso.Date = date;
    return true;
}

