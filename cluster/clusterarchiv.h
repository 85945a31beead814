// The spot archive "QVDXCI" and the announcement archive "QVWWVCI" as the operator sees them: the
// rows of their list windows, the three search dialogs that mark lines (archives and the line store
// "QVCI") and the small dialog that chooses what the cluster window's statistics table shows.
//
// GUI thread only. The searches and deletes use the shared record buffers of the three files and
// hold ClusterPollLock while they run, so received text waits meanwhile.
#pragma once

#include "cluster/clusterrecs.h"
#include "datafiles/records.h"

#include <array>
#include <cstdint>
#include <string>

class TForm;
class TkdBrow;
class TDbFile;

// ---- rows ----
// The mark in front of a row that draws it red and bold.
constexpr char ClusterAlarmMark = '\x02';
// A frequency in MHz as kHz with one decimal, right-aligned in 11 places ("    14025.5").
std::string ArchiveFreqText(double freqMHz);
// The row of a spot for the page (key 1..5): cells joined with ";", the mark in front (code 2 when
// the spot raised an alarm and the list is not printing, else a blank), the source cell last.
std::string DxArchiveRow(const TDxSpotRec& rec, uint16_t keyNr, bool printing);
std::string WwvArchiveRow(const TWwvSpotRec& rec, bool printing);
// Column titles of the page (";"-separated) and the key a click on each title selects.
std::string DxArchiveHeader(uint16_t keyNr, std::array<uint8_t, 50>& columnKeys);
std::string WwvArchiveHeader();
// The source cell of a channel: ";TNC ", ";Tel1", ";Tel2", nothing for others.
std::string ArchiveSourceCell(uint8_t channel);

// ---- searches ----
// Criteria as read from the search edits; empty texts and bounds of 0 or below are no condition.
struct TClusterSearchCriteria {
    std::string Remark;  // contained, case ignored
    std::string Call;    // the call begins with it
    std::string Spotter; // equals (archive) or "DX DE " + it contained in the line (line store)
    std::string Dxcc;    // equals, after ResolveSearchDxcc
    std::string Iota;    // equals
    int32_t DateFrom = -1, DateTo = -1;
    int32_t TimeFrom = -1, TimeTo = -1; // every day
};
// Reads the criteria from edit texts: dates "dd.mm.yyyy", times "hh:mm" (unreadable: -1).
TClusterSearchCriteria ClusterSearchCriteriaOf(const std::string& remark, const std::string& call,
                                               const std::string& spotter, const std::string& dxcc,
                                               const std::string& iota, const std::string& dateFrom,
                                               const std::string& dateTo, const std::string& timeFrom,
                                               const std::string& timeTo);
// A DXCC text that is no known prefix but a call is replaced by its entity's DXCC prefix (today,
// without a question); anything else stays as entered. Needs the prefix tables open.
std::string ResolveSearchDxcc(const std::string& text);
bool DxSpotMatches(const TDxSpotRec& rec, const TClusterSearchCriteria& c);
bool WwvSpotMatches(const TWwvSpotRec& rec, const TClusterSearchCriteria& c);
bool ClusterLineMatches(const TClusterLineRec& rec, const TClusterSearchCriteria& c);
// Progress of a running search: visited so far, of total.
using TClusterSearchProgress = void (*)(int32_t visited, int32_t total, void* context);
// Clear every old mark, then mark the matches: the archives visit all records in the order of
// visitKey; the line store the lines of the cluster window's page browserKey. The number marked.
int32_t RunDxArchiveSearch(const TClusterSearchCriteria& c, uint16_t visitKey,
                           TClusterSearchProgress progress = nullptr, void* context = nullptr);
int32_t RunWwvArchiveSearch(const TClusterSearchCriteria& c, uint16_t visitKey,
                            TClusterSearchProgress progress = nullptr, void* context = nullptr);
int32_t RunClusterLineSearch(const TClusterSearchCriteria& c, uint16_t browserKey,
                             TClusterSearchProgress progress = nullptr, void* context = nullptr);
// Deletes every record marked by the last search (flag key "J"); stops at the first engine error.
int32_t DeleteArchiveSearchHits(TDbFile* file, uint16_t flagKey, int searchHitOffset);

// ---- statistics table settings (bytes of the current project record) ----
struct TStatTabClusterBox {
    const char* Name;
    const char* Caption;
    uint16_t Offset;
    uint8_t Group; // 0 bands, 1 modes, 2 statistic kinds
};
constexpr int StatTabClusterBoxCount = 36;
extern const std::array<TStatTabClusterBox, StatTabClusterBoxCount> StatTabClusterBoxes;
constexpr uint16_t StatTabClusterOffset12cm = 4880;
// Ticked: byte 0, except 1.2 cm, which is ticked for a non-zero byte.
bool StatTabClusterTicked(const TProjectRecord& project, int box);
void SetStatTabClusterTicked(TProjectRecord& project, int box, bool ticked);

// ---- windows ----
// "Spot - Archiv" and "WWV - Archiv", modal.
void ShowDxClusterArchive(TForm* owner);
void ShowWwvClusterArchive(TForm* owner);
// "Suche" over the cluster window's list (its browser on QVCI); true after a search (the caller
// then shows its search-result page).
bool ShowClusterSearch(TForm* owner, TkdBrow& brow);
// "Einstellungen Statistik-Tabelle im Cluster-Modul"; kindsEnabled enables the statistic kinds.
// True when the settings were stored.
bool ShowSetupStatTabCluster(TForm* owner, bool kindsEnabled);
