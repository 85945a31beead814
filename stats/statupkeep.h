// Upkeep of the current logbook's statistics file: every writer of QSOs takes a QSO's contribution
// out before it changes or deletes the QSO (the record buffer still holding the QSO as it was
// counted) and counts the QSO in again after the write. Each call opens and closes the files it
// needs through the catalogue, so it works whether or not a window holds the file open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Counters of entities met for the first time (a total record created), raised by StatisticsAddQso
// and owned and zeroed by the caller: 0 DXCC, 1 DOK, 2 IOTA, 3 locator squares, 4 WAE, 5 US states,
// 6 US counties, 7 continents, 8 CQ zones, 9 LDK; 10..17 are never raised.
using TNewEntityCounters = std::array<int32_t, 18>;
enum TNewEntityCounter : int {
    NewDxccCount = 0,
    NewDokCount = 1,
    NewIotaCount = 2,
    NewLocatorCount = 3,
    NewWaeCount = 4,
    NewUsStateCount = 5,
    NewUsCountyCount = 6,
    NewContinentCount = 7,
    NewCqZoneCount = 8,
    NewLdkCount = 9,
};

// Counts the current QSO of the logbook file (kind other than 1) or of the selected-QSO file (kind
// 1). A file that cannot be opened or a failed write is reported to the operator.
void StatisticsAddQso(uint8_t kind, TNewEntityCounters& counters);
// Takes the current QSO's contribution out again; records that are missing are passed over.
void StatisticsRemoveQso(uint8_t kind);
// Empties the current logbook's statistics file and counts every QSO of the logbook in date order.
// A cancel flag left over from before is cleared first. A file that cannot be opened ends it without
// a message (the file stays as it was); a walk ended early (Stop, a failed read or write) leaves the
// file partly counted and says so with "Statistik nicht vollständig" (and, when the disk had no
// room, with the folder). True when every QSO was counted and written.
bool RebuildStatistics();

// The Stop buttons of the import and data-refresh windows; the rebuild's walk tests it before each
// QSO (unless the statistics window shows the progress).
extern bool ImportCancelFlag;

// The window that shows a rebuild's progress (import, data-refresh or statistics window): the first
// one that is open installs itself through the hook, which answers nullptr while none is open.
class TStatisticsRebuildDisplay {
public:
    virtual ~TStatisticsRebuildDisplay() = default;
    // Whether the walk stops on ImportCancelFlag while this window shows it.
    virtual bool StopsOnCancel() const = 0;
    virtual void Start(int32_t qsoCount) = 0;
    // Every 10th QSO; the window also lets pending messages through.
    virtual void Progress(int32_t count, const TNewEntityCounters& counters) = 0;
    virtual void Finish(int32_t count, const TNewEntityCounters& counters) = 0;
};
extern TStatisticsRebuildDisplay* (*StatisticsRebuildDisplayHook)();
