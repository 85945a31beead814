/*
 * Turns archive records into list rows and column titles, and runs the searches and deletes behind
 * those lists. A search clears the marks of the previous one, collects record references in the
 * order of a key, then tests record after record and stores 'J' in the hit flag of those that
 * match. That flag has its own key, so a list can show the hits as a page and a delete can walk
 * them. This work goes through the files' shared record buffers and DbShellStatus, which is set
 * back to 0 afterwards. The last part maps check boxes to bytes of the project record.
 */
#include "cluster/clusterarchiv.h"

#include "cluster/clusterlink.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/prefixdate.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::string Str(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

// Works on its own copy of the text, so the record it came from keeps its BEL characters.
// std::remove moves the kept characters forward in their order and erase cuts off the rest.
std::string WithoutBel(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\x07'), text.end());
    return text;
}

// The title takes its width from the same picture that formats the values in DxArchiveRow, so a
// changed picture changes both.
std::string DateTitle() {
    return PadStr("Datum", static_cast<int>(std::strlen(DatePictureShort)));
}

std::string TimeTitle() {
    return PadStr("UTC", static_cast<int>(std::strlen(TimePictureHM)));
}

// A text shorter than the head does not match: with head "DL1", "DL" fails because compare sees
// only two characters. An empty head matches any text, but the callers skip that case.
bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Both bounds are inclusive and a bound of 0 or below is open. With 36000 and 37800 the value
// 37800 passes and 37801 does not; with -1 and 37800 only the upper test applies.
bool InBounds(int32_t value, int32_t from, int32_t to) {
    if (from > 0 && value < from) return false;
    if (to > 0 && value > to) return false;
    return true;
}

// Restores ClusterPollLock whatever path a search or delete leaves by.
struct TPollLockGuard {
    // Initialised before the constructor body sets the lock, so it holds the state found. A guard
    // created while the lock is already on therefore leaves it on.
    bool Previous = ClusterPollLock;
    TPollLockGuard() { ClusterPollLock = true; }
    ~TPollLockGuard() { ClusterPollLock = Previous; }
    TPollLockGuard(const TPollLockGuard&) = delete;
    TPollLockGuard& operator=(const TPollLockGuard&) = delete;
};

// Clears the search flag of every marked record (flag key, "J").
void ClearSearchHits(TDbFile* file, uint16_t flagKey, int flagOffset) {
    // Each pass looks up "J" afresh instead of stepping on, because clearing the flag moves the
    // record out of the "J" group of this key. The next lookup then yields the next marked record.
    auto* buffer = static_cast<uint8_t*>(file->RecordBuffer());
    for (;;) {
        file->ReadFind(flagKey, "J");
        // The flag is tested as well as the status, so a lookup that ends on an unmarked record
        // finishes the loop too.
        if (DbShellStatus != 0 || buffer[flagOffset] != 'J') break;
        buffer[flagOffset] = 0;
        file->UpdateRecord();
        // Without this exit a failed update would leave the mark in the file, and the same record
        // would be found again without end.
        if (DbShellStatus != 0) break;
    }
    DbShellStatus = 0;
}

// References of the records in a key's order; taken before any mark changes so that a search on the
// flag key itself still examines each record once.
std::vector<int32_t> CollectRefs(TDbFile* file, uint16_t keyNr, const std::string& startAt,
                                 int pageFlagOffset) {
    std::vector<int32_t> refs;
    auto* buffer = static_cast<uint8_t*>(file->RecordBuffer());
    file->ReadFirst(keyNr);
    // Skipped when ReadFirst has failed, as on an empty file; the loop below then does not run and
    // the list stays empty.
    if (!startAt.empty() && DbShellStatus == 0) file->ReadSearch(keyNr, startAt);
    while (DbShellStatus == 0) {
        // With a flag offset the walk covers just the marked group: it starts at "J" and ends at
        // the first record whose flag differs. An offset of -1 means that the whole key order is
        // collected.
        if (pageFlagOffset >= 0 && buffer[pageFlagOffset] != 'J') break;
        refs.push_back(file->CurrentRef());
        file->ReadNext(keyNr);
    }
    DbShellStatus = 0;
    return refs;
}

// Reads the collected references one by one, hands the match function a copy of the record and
// sets the flag in the shared buffer, from which UpdateRecord stores it. The result counts stored
// marks only. A failed read or update ends the run, and the marks stored up to then remain.
template <typename Rec, typename Match>
int32_t MarkMatches(TDbFile* file, const std::vector<int32_t>& refs, int flagOffset, Match match,
                    TClusterSearchProgress progress, void* context) {
    auto* buffer = static_cast<uint8_t*>(file->RecordBuffer());
    const int32_t total = static_cast<int32_t>(refs.size());
    int32_t marked = 0;
    int32_t visited = 0;
    for (const int32_t ref : refs) {
        file->ReadByRef(ref);
        if (DbShellStatus != 0) break;
        ++visited;
        // Called before the match test, so records that do not match also advance the count, which
        // runs from 1 to total.
        if (progress != nullptr) progress(visited, total, context);
        Rec rec;
        std::memcpy(&rec, buffer, sizeof rec);
        if (!match(rec)) continue;
        buffer[flagOffset] = 'J';
        file->UpdateRecord();
        if (DbShellStatus != 0) break;
        ++marked;
    }
    DbShellStatus = 0;
    return marked;
}

} // namespace

// ---- rows ----

std::string ArchiveFreqText(double freqMHz) {
    return FormatRealPicture("#########.#", static_cast<long double>(freqMHz) * 1000.0L);
}

// The cell brings its own leading ";", so callers append it without a separator. For other
// channels the row simply ends one cell earlier.
std::string ArchiveSourceCell(uint8_t channel) {
    switch (channel) {
    case 0:
        return ";TNC ";
    case 1:
        return ";Tel1";
    case 2:
        return ";Tel2";
    default:
        return {};
    }
}

// The cell order for each key must agree with the titles in DxArchiveHeader, since cells and
// titles are paired by position alone. The IOTA reference appears only on page 4.
std::string DxArchiveRow(const TDxSpotRec& rec, uint16_t keyNr, bool printing) {
    const std::string date = FormatDatePicture(DatePictureShort, rec.Date);
    const std::string time = FormatTimePicture(TimePictureHM, rec.SpotTime);
    const std::string call = Str(rec.Call, 14);
    const std::string freq = ArchiveFreqText(rec.FreqMHz);
    const std::string dxcc = Str(rec.DxccPrefix, 6);
    const std::string iota = Str(rec.IotaRef, 6);
    const std::string remark = WithoutBel(Str(rec.Text, 30));
    const std::string spotter = Str(rec.Spotter, 11);
    std::vector<std::string> cells;
    switch (keyNr) {
    case 1:
        cells = {date, time, call, freq, dxcc, remark, spotter};
        break;
    case 3:
        cells = {dxcc, call, freq, remark, time, date, spotter};
        break;
    case 4:
        cells = {iota, call, freq, dxcc, remark, time, date, spotter};
        break;
    default: // 2 call and 5 search result
        cells = {call, freq, dxcc, remark, time, date, spotter};
        break;
    }
    // The first character is a mark or a blank, never part of the data. BrowDrawCell reads the
    // alarm from it and cuts it off before drawing, so it has to be there in either case.
    std::string row(1, rec.Alarm == 'J' && !printing ? ClusterAlarmMark : ' ');
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) row += ';';
        row += cells[i];
    }
    return row + ArchiveSourceCell(rec.Channel);
}

// The whole announcement line is one cell; date and time get no columns of their own.
std::string WwvArchiveRow(const TWwvSpotRec& rec, bool printing) {
    std::string row(1, rec.Alarm == 'J' && !printing ? ClusterAlarmMark : ' ');
    return row + WithoutBel(Str(rec.Line, 80)) + ArchiveSourceCell(rec.Channel);
}

// The index into columnKeys is the column's position from 0, and columns left at 0 have no sort
// key. On page 1 the call stands third, so columnKeys[2] is 2, while on page 3 it stands second
// and columnKeys[1] is 2. Moving a title means moving its key entry and the cell in DxArchiveRow.
std::string DxArchiveHeader(uint16_t keyNr, std::array<uint8_t, 50>& columnKeys) {
    columnKeys.fill(0);
    const std::string call = PadStr("Call", 11), freq = PadStr("Freq.", 9), dxcc = PadStr("DXCC", 5),
                      remark = PadStr("Bemerkung", 30), spotter = PadStr("DX de", 11);
    std::vector<std::string> titles;
    switch (keyNr) {
    case 1:
        titles = {DateTitle(), TimeTitle(), call, freq, dxcc, remark, spotter};
        columnKeys[0] = 1;
        columnKeys[2] = 2;
        columnKeys[4] = 3;
        break;
    case 3:
        titles = {dxcc, call, freq, remark, TimeTitle(), DateTitle(), spotter};
        columnKeys[0] = 3;
        columnKeys[1] = 2;
        columnKeys[5] = 1;
        break;
    case 4:
        titles = {PadStr("IOTA", 6), call, freq, dxcc, remark, TimeTitle(), DateTitle(), spotter};
        columnKeys[0] = 4;
        columnKeys[1] = 2;
        columnKeys[3] = 3;
        columnKeys[6] = 1;
        break;
    default:
        titles = {call, freq, dxcc, remark, TimeTitle(), DateTitle(), spotter};
        columnKeys[0] = 2;
        columnKeys[2] = 3;
        columnKeys[5] = 1;
        break;
    }
    std::string header;
    for (const std::string& t : titles)
        header += t + ";";
    return header + "TNC/Telnet";
}

std::string WwvArchiveHeader() {
    return PadStr("  ANN,WWV,Talk", 200) + ";TNC/Telnet";
}

// ---- searches ----

TClusterSearchCriteria ClusterSearchCriteriaOf(const std::string& remark, const std::string& call,
                                               const std::string& spotter, const std::string& dxcc,
                                               const std::string& iota, const std::string& dateFrom,
                                               const std::string& dateTo, const std::string& timeFrom,
                                               const std::string& timeTo) {
    // Call, spotter, DXCC and IOTA are put in capitals here because the match functions capitalise
    // only the record's side of these. The remark keeps its spelling and is capitalised during the
    // comparison.
    TClusterSearchCriteria c;
    c.Remark = TrimWhite(remark);
    c.Call = UpperCaseDe(TrimWhite(call));
    c.Spotter = UpperCaseDe(TrimWhite(spotter));
    c.Dxcc = UpperCaseDe(TrimWhite(dxcc));
    c.Iota = UpperCaseDe(TrimWhite(iota));
    // An empty or unreadable date becomes -1, which InBounds takes as an open bound. Both returns
    // are int32_t because the lambda's result type is deduced and must be the same in each.
    const auto date = [](const std::string& text) {
        if (TrimWhite(text).empty()) return int32_t{-1};
        const TDayNumber d = ParseDayNumber(DatePictureLong, text);
        return d == BadDayNumber ? int32_t{-1} : static_cast<int32_t>(d);
    };
    // Times are compared as seconds of the day, so "10:30" becomes 37800. "00:00" becomes 0 and
    // thus sets no bound.
    const auto time = [](const std::string& text) {
        if (TrimWhite(text).empty()) return int32_t{-1};
        return static_cast<int32_t>(ParseTimeSeconds(TimePictureHM, text));
    };
    c.DateFrom = date(dateFrom);
    c.DateTo = date(dateTo);
    c.TimeFrom = time(timeFrom);
    c.TimeTo = time(timeTo);
    return c;
}

// FindPrefixEntry returns 0 for a known prefix, which is kept as entered. Otherwise the text is
// treated as a call: its prefix part is resolved first, and its home part only if that fails. The
// answer is read from the shared PrefixBuffer, so nothing may move that buffer between the
// successful resolve and the reading.
std::string ResolveSearchDxcc(const std::string& text) {
    const std::string entered = TrimWhite(text);
    if (entered.empty() || FindPrefixEntry(entered) == 0) return entered;
    if (PrefixFile == nullptr || PrefixBuffer == nullptr) return entered;
    // The global question switch is turned off while resolving and then put back to the value
    // found, so that other lookups keep their setting.
    const bool ask = AskForAmbiguousDxcc;
    AskForAmbiguousDxcc = false;
    std::string part;
    int answered = 0;
    GetCallsignPart(entered, CallPartPrefix, part);
    int found = ResolveCallPrefix(part, TodayDayNumber(), -1, answered);
    if (found != 0) {
        GetCallsignPart(entered, CallPartHome, part);
        found = ResolveCallPrefix(part, TodayDayNumber(), -1, answered);
    }
    AskForAmbiguousDxcc = ask;
    DbShellStatus = 0;
    if (found != 0) return entered;
    const std::string prefix = Str(PrefixBuffer->DxccPrefix, 6);
    return prefix.empty() ? entered : prefix;
}

// The filled criteria must all hold, and an empty one is skipped; with no criteria at all, every
// record matches.
bool DxSpotMatches(const TDxSpotRec& rec, const TClusterSearchCriteria& c) {
    if (!c.Call.empty() && !StartsWith(UpperCaseDe(Str(rec.Call, 14)), c.Call)) return false;
    if (!c.Dxcc.empty() && UpperCaseDe(Str(rec.DxccPrefix, 6)) != c.Dxcc) return false;
    if (!c.Iota.empty() && UpperCaseDe(Str(rec.IotaRef, 6)) != c.Iota) return false;
    if (!InBounds(rec.Date, c.DateFrom, c.DateTo)) return false;
    if (!InBounds(rec.SpotTime, c.TimeFrom, c.TimeTo)) return false;
    if (!c.Remark.empty() && UpperCaseDe(Str(rec.Text, 30)).find(UpperCaseDe(c.Remark)) == std::string::npos)
        return false;
    if (!c.Spotter.empty() && UpperCaseDe(Str(rec.Spotter, 11)) != c.Spotter) return false;
    return true;
}

bool WwvSpotMatches(const TWwvSpotRec& rec, const TClusterSearchCriteria& c) {
    if (!c.Remark.empty() && UpperCaseDe(Str(rec.Line, 80)).find(UpperCaseDe(c.Remark)) == std::string::npos)
        return false;
    return InBounds(rec.Date, c.DateFrom, c.DateTo) && InBounds(rec.SpotTime, c.TimeFrom, c.TimeTo);
}

// Dates in the criteria are not looked at here. The line is capitalised once because both the
// remark and the spotter are looked for in it.
bool ClusterLineMatches(const TClusterLineRec& rec, const TClusterSearchCriteria& c) {
    const std::string line = UpperCaseDe(Str(rec.Line, 80));
    if (!c.Call.empty() && !StartsWith(UpperCaseDe(Str(rec.Call, 11)), c.Call)) return false;
    if (!c.Dxcc.empty() && UpperCaseDe(Str(rec.DxccPrefix, 6)) != c.Dxcc) return false;
    if (!c.Iota.empty() && UpperCaseDe(Str(rec.IotaRef, 6)) != c.Iota) return false;
    if (!InBounds(rec.SpotTime, c.TimeFrom, c.TimeTo)) return false;
    if (!c.Remark.empty() && line.find(UpperCaseDe(c.Remark)) == std::string::npos) return false;
    // The text looked for is cut to 20 characters, that is "DX DE " and at most 14 characters of
    // the spotter.
    if (!c.Spotter.empty() && line.find(("DX DE " + c.Spotter).substr(0, 20)) == std::string::npos)
        return false;
    return true;
}

int32_t RunDxArchiveSearch(const TClusterSearchCriteria& c, uint16_t visitKey,
                           TClusterSearchProgress progress, void* context) {
    if (DxSpotFile == nullptr) return 0;
    // Taken before the first file access and held until the return, as clearing, collecting and
    // marking all depend on the shared buffer.
    TPollLockGuard lock;
    const int flag = offsetof(TDxSpotRec, SearchHit);
    // Old marks go first, since marks left standing would mix with the new hits on the result
    // page.
    ClearSearchHits(DxSpotFile, 5, flag);
    const std::vector<int32_t> refs =
        CollectRefs(DxSpotFile, visitKey < 1 || visitKey > 5 ? 1 : visitKey, "", -1);
    return MarkMatches<TDxSpotRec>(
        DxSpotFile, refs, flag, [&c](const TDxSpotRec& r) { return DxSpotMatches(r, c); }, progress, context);
}

int32_t RunWwvArchiveSearch(const TClusterSearchCriteria& c, uint16_t visitKey,
                            TClusterSearchProgress progress, void* context) {
    if (WwvSpotFile == nullptr) return 0;
    TPollLockGuard lock;
    const int flag = offsetof(TWwvSpotRec, SearchHit);
    ClearSearchHits(WwvSpotFile, 2, flag);
    // Key 2 is the hit flag's own key; any other value falls back to key 1.
    const std::vector<int32_t> refs = CollectRefs(WwvSpotFile, visitKey == 2 ? 2 : 1, "", -1);
    return MarkMatches<TWwvSpotRec>(
        WwvSpotFile, refs, flag, [&c](const TWwvSpotRec& r) { return WwvSpotMatches(r, c); }, progress,
        context);
}

int32_t RunClusterLineSearch(const TClusterSearchCriteria& c, uint16_t browserKey,
                             TClusterSearchProgress progress, void* context) {
    if (ClusterSpotFile == nullptr) return 0;
    TPollLockGuard lock;
    const int flag = offsetof(TClusterLineRec, SearchHit);
    ClearSearchHits(ClusterSpotFile, 7, flag);
    // Page 7 lists the hits of the last search, whose marks have just been cleared, so a search
    // started there visits all lines by key 1. Values outside 1 to 9 do the same.
    uint16_t key = browserKey == 7 || browserKey < 1 || browserKey > 9 ? 1 : browserKey;
    int pageFlag = -1;
    // Pages 2, 3, 4 and 6 show only lines carrying a flag, and the search is limited to those
    // lines. The other pages have no flag and are walked in full.
    switch (key) {
    case 2:
        pageFlag = offsetof(TClusterLineRec, IsAnn);
        break;
    case 3:
        pageFlag = offsetof(TClusterLineRec, IsDx);
        break;
    case 4:
        pageFlag = offsetof(TClusterLineRec, Alarm);
        break;
    case 6:
        pageFlag = offsetof(TClusterLineRec, SpyHit);
        break;
    default:
        break;
    }
    const std::vector<int32_t> refs = CollectRefs(ClusterSpotFile, key, pageFlag >= 0 ? "J" : "", pageFlag);
    return MarkMatches<TClusterLineRec>(
        ClusterSpotFile, refs, flag, [&c](const TClusterLineRec& r) { return ClusterLineMatches(r, c); },
        progress, context);
}

// The loop does no reading of its own: it relies on DeleteRecord(DmNext) to put the following
// record into the buffer, where its flag is tested. The result is the difference of the record
// counts, so it is right even when an error ends the loop early.
int32_t DeleteArchiveSearchHits(TDbFile* file, uint16_t flagKey, int searchHitOffset) {
    if (file == nullptr) return 0;
    TPollLockGuard lock;
    auto* buffer = static_cast<uint8_t*>(file->RecordBuffer());
    const int32_t before = file->RecordCount();
    file->ReadFirst(flagKey);
    if (DbShellStatus == 0) file->ReadSearch(flagKey, "J");
    while (DbShellStatus == 0 && buffer[searchHitOffset] == 'J')
        file->DeleteRecord(DmNext);
    DbShellStatus = 0;
    return before - file->RecordCount();
}

// ---- statistics table settings ----

const std::array<TStatTabClusterBox, StatTabClusterBoxCount> StatTabClusterBoxes{{
    {"e3c", "3 cm", 4839, 0},     {"e6c", "6 cm", 4840, 0},       {"e9c", "9 cm", 4841, 0},
    {"e13c", "13 cm", 4842, 0},   {"e23c", "23 cm", 4843, 0},     {"e70c", "70 cm", 4844, 0},
    {"e2m", "2 m", 4845, 0},      {"e6m", "6m", 4846, 0},         {"e10m", "10 m", 4847, 0},
    {"e12m", "12m", 4848, 0},     {"e15m", "15 m", 4849, 0},      {"e17m", "17 m", 4850, 0},
    {"e20m", "20 m", 4851, 0},    {"e30m", "30 m", 4852, 0},      {"e40m", "40 m", 4853, 0},
    {"e80m", "80 m", 4854, 0},    {"e160m", "160 m", 4855, 0},    {"e2189m", "2189 m", 4856, 0},
    {"e1p2c", "1.2 cm", 4880, 0}, {"ecw", "CW", 4857, 1},         {"essb", "SSB", 4858, 1},
    {"eam", "AM", 4859, 1},       {"efm", "FM", 4860, 1},         {"ertty", "RTTY", 4861, 1},
    {"eamtor", "AMTOR", 4862, 1}, {"epactor", "PACTOR", 4863, 1}, {"efax", "FAX", 4864, 1},
    {"eatv", "ATV", 4865, 1},     {"esstv", "SSTV", 4866, 1},     {"esat", "SAT", 4867, 1},
    {"epsk", "PSK31", 4868, 1},   {"epacket", "PACKET", 4869, 1}, {"eDXCC", "DXCC", 4870, 2},
    {"eWAE", "WAE", 4871, 2},     {"eIOTA", "IOTA", 4873, 2},     {"eCQ", "WAZ (CQ)", 4874, 2},
}};

// The box number indexes StatTabClusterBoxes unchecked and must lie between 0 and 35. The table's
// offset is then used as a byte position in the record, so the table must follow the record's
// layout.
bool StatTabClusterTicked(const TProjectRecord& project, int box) {
    const TStatTabClusterBox& b = StatTabClusterBoxes[static_cast<size_t>(box)];
    const uint8_t value = reinterpret_cast<const uint8_t*>(&project)[b.Offset];
    return b.Offset == StatTabClusterOffset12cm ? value != 0 : value == 0;
}

// The inverse of StatTabClusterTicked. For 20 m, ticked equals shownByZero and gives 0, and
// unticked gives 255. For 1.2 cm shownByZero is false, so ticked gives 255 and unticked gives 0.
void SetStatTabClusterTicked(TProjectRecord& project, int box, bool ticked) {
    const TStatTabClusterBox& b = StatTabClusterBoxes[static_cast<size_t>(box)];
    const bool shownByZero = b.Offset != StatTabClusterOffset12cm;
    reinterpret_cast<uint8_t*>(&project)[b.Offset] = (ticked == shownByZero) ? 0 : 255;
}
