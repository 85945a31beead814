// The markers' view of the statistics: one statistics marker, and the first QSO of a clicked marker's
// entity. Header-only: only the program and tests that link the statistics include it.
#pragma once

#include "maps/kartegross.h"
#include "maps/qsomarker.h"
#include "stats/statauswertung.h"
#include "stats/stattempbrow.h"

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

