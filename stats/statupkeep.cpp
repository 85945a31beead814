#include "stats/statupkeep.h"

#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

bool ImportCancelFlag = false;
TStatisticsRebuildDisplay* (*StatisticsRebuildDisplayHook)() = nullptr;

namespace {

constexpr int NoCounter = -1;

enum class TEntityRule {
    Ordinary, // not empty and not below "0       "
    NotEmpty,
};

// One category of the upkeep, in the order the upkeep walks them.
struct TUpkeepCategory {
    char Letter;
    uint8_t FlagBit; // 0: counted whatever the call's flag byte
    int Counter;     // new-entity counter of its total record
    TEntityRule Rule;
};

constexpr TUpkeepCategory UpkeepCategories[] = {
    {'X', 0x80, NewDxccCount, TEntityRule::Ordinary},
    {'E', 0x04, NewWaeCount, TEntityRule::Ordinary},
    {'O', 0x40, NewDokCount, TEntityRule::Ordinary},
    {'I', 0, NewIotaCount, TEntityRule::Ordinary},
    {'W', 0x20, NewCqZoneCount, TEntityRule::Ordinary},
    {'C', 0x10, NewContinentCount, TEntityRule::Ordinary},
    {'M', 0x08, NewLocatorCount, TEntityRule::Ordinary},
    {'K', 0x08, NoCounter, TEntityRule::NotEmpty},
    {'G', 0x08, NoCounter, TEntityRule::NotEmpty},
    {'S', 0x02, NewUsStateCount, TEntityRule::Ordinary},
    {'Y', 0x01, NewUsCountyCount, TEntityRule::Ordinary},
    {'Z', 0, NoCounter, TEntityRule::NotEmpty},
    {'U', 0, NoCounter, TEntityRule::NotEmpty},
    {'L', 0, NewLdkCount, TEntityRule::NotEmpty},
    {'A', 0, NoCounter, TEntityRule::NotEmpty},
    {'B', 0, NoCounter, TEntityRule::NotEmpty},
    {'D', 0, NoCounter, TEntityRule::NotEmpty},
    {'F', 0, NoCounter, TEntityRule::NotEmpty},
    {'H', 0, NoCounter, TEntityRule::NotEmpty},
    {'J', 0, NoCounter, TEntityRule::NotEmpty},
};
constexpr size_t UpkeepCategoryCount = std::size(UpkeepCategories);

// What one QSO contributes: its entity per category (empty: not counted) and its marks.
struct TQsoContribution {
    uint8_t Flag = 255;
    std::array<std::string, UpkeepCategoryCount> Entities;
    std::string DxccPrefix; // of the QSO, trimmed
    bool OwnFormat = false;
    bool Confirmed = false;
    bool European = false;
    char ModeClass = ' ';
    char Band = ' ';
};

std::string Field(TQsoFieldNo field, uint16_t selector) {
    std::string text;
    GetQsoField(1, field, selector, text);
    TrimWhiteInPlace(text);
    return text;
}

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

bool IsConfirmed(const std::string& qslReceived) {
    if (qslReceived.empty()) return false;
    const auto c = static_cast<uint8_t>(qslReceived[0]);
    return c == 'J' || c == 'Y' || c == 'j' || c == 'y' || c == 0xFB;
}

// The logbook's DOK rule while the first area field is the DOK: 1 German home calls only, 2 DL only.
bool DokCounts(const std::string& call, const std::string& dxccPrefix) {
    if (Area1Name != "DOK" || CurrentProject == nullptr) return true;
    const uint8_t rule = reinterpret_cast<const uint8_t*>(CurrentProject)[ProjectDokCheckModeOffset];
    if (rule == 1) {
        std::string home;
        GetCallsignPart(call, CallPartHome, home);
        return !home.empty() && (home[0] == 'D' || home[0] == 'Y');
    }
    if (rule == 2) return dxccPrefix == "DL" || dxccPrefix == "DLDM";
    return true;
}

std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

std::string ZoneOrContinent(const std::string& text) {
    const std::string two = Cut(text, 2);
    return two == "--" ? std::string() : two;
}

bool MeetsRule(const std::string& entity, TEntityRule rule) {
    if (entity.empty()) return false;
    // Entities that begin below the digit zero (a hyphen, a slash, a point) are placeholders.
    return rule == TEntityRule::NotEmpty || PadStr(entity, 8) >= std::string("0       ");
}

bool OwnFormatLogbook() {
    return GetShortStr(LogbookDefinition(1).FormatName, 10) == OwnFormatName;
}

// Reads the QSO's fields from the record buffer of the kind's file. A lean read (the rebuild) leaves
// out the fields of the categories the call's flag does not count, and everything after a flag of 0;
// the upkeep reads every field.
TQsoContribution ReadContribution(uint8_t kind, bool ownFormat, bool lean) {
    const uint16_t selector = kind == 1 ? 2 : 1;
    TQsoContribution q;
    const std::string call = Field(2, selector);
    q.Flag = GetCallsignSuffixFlag(call);
    if (lean && q.Flag == 0) return q;
    const auto wanted = [&](uint8_t flagBit) { return !lean || (q.Flag & flagBit) != 0; };
    q.DxccPrefix = Field(3, selector);
    std::string dok;
    if (wanted(0x40)) {
        dok = WithoutBlanks(Field(7, selector));
        if (!DokCounts(call, q.DxccPrefix)) dok.clear();
    }
    const std::string locator = wanted(0x08) ? Field(6, selector) : std::string();
    q.Confirmed = IsConfirmed(Field(12, selector));
    const std::string continent = Field(5, selector);
    q.European = continent == "EU";
    const std::string mode = Field(14, selector), band = Field(15, selector);
    q.ModeClass = mode.empty() ? ' ' : mode[0];
    q.Band = band.empty() ? ' ' : band[0];
    q.OwnFormat = ownFormat;

    const std::string iota = Cut(Field(10, selector), 8);
    std::array<std::string, UpkeepCategoryCount> e;
    e[0] = Cut(q.DxccPrefix, 8);
    if (wanted(0x04)) e[1] = Cut(Field(11, selector), 8);
    e[2] = Cut(dok, 8);
    e[3] = !iota.empty() && iota[0] == 'L' ? std::string() : iota;
    if (wanted(0x20)) e[4] = ZoneOrContinent(Field(4, selector));
    e[5] = ZoneOrContinent(continent);
    e[6] = locator.size() >= 4 ? locator.substr(0, 4) : std::string();
    e[7] = locator.size() >= 6 ? locator.substr(0, 6) : std::string();
    e[8] = Cut(locator, 2);
    if (wanted(0x02)) e[9] = Cut(Field(8, selector), 2);
    if (wanted(0x01)) e[10] = Cut(Field(50, selector), 8);
    e[11] = Cut(Field(38, selector), 8);
    e[12] = Cut(Field(21, selector), 8);
    e[13] = Cut(Field(69, selector), 8);
    for (size_t i = 0; i < 6; ++i)
        e[14 + i] = Cut(Field(static_cast<TQsoFieldNo>(60 + i), selector), 8);
    for (size_t i = 0; i < UpkeepCategoryCount; ++i) {
        const TUpkeepCategory& c = UpkeepCategories[i];
        const bool flagged = c.FlagBit == 0 || (q.Flag & c.FlagBit) != 0;
        if (flagged && MeetsRule(e[i], c.Rule)) q.Entities[i] = std::move(e[i]);
    }
    return q;
}

TQsoContribution ReadContribution(uint8_t kind) {
    return ReadContribution(kind, OwnFormatLogbook(), false);
}

// Own-format DOK and LDK records carry the QSO's DXCC prefix (a DOK's "DLDM" as "DL").
bool CarriesDxcc(const TQsoContribution& q, char letter) {
    return q.OwnFormat && (letter == 'O' || letter == 'L');
}

std::string RecordDxcc(const TQsoContribution& q, char letter) {
    if (letter == 'O' && q.DxccPrefix == "DLDM") return "DL";
    return Cut(q.DxccPrefix, 6);
}

// A record's key (key 4 where the record carries the DXCC prefix, key 1 otherwise) without its mode
// class and band: the category letter, the padded prefix where carried and the padded entity, with
// the length in the last byte. Key 1 and key 4 texts differ in length, and a category's records
// carry the prefix either all or none, so one table serves both keys.
struct TEntityKey {
    std::array<char, 16> Bytes{};
    bool operator==(const TEntityKey&) const = default;
};

struct TEntityKeyHash {
    size_t operator()(const TEntityKey& k) const noexcept {
        uint64_t w[2];
        std::memcpy(w, k.Bytes.data(), sizeof w);
        uint64_t h = w[0] * 0x9E3779B97F4A7C15ull ^ w[1] * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        return static_cast<size_t>(h * 0xD6E8FEB86659FD93ull);
    }
};

static_assert(1 + 6 + 8 < sizeof(TEntityKey::Bytes), "a key and its length fit");

// The key text up to the mode class, without building strings.
TEntityKey EntityKey(const TQsoContribution& q, char letter, const std::string& entity) {
    TEntityKey k;
    char* b = k.Bytes.data();
    size_t n = 0;
    const auto padded = [&](const std::string& text, size_t width) {
        const size_t m = std::min(text.size(), width);
        std::memcpy(b + n, text.data(), m);
        std::memset(b + n + m, ' ', width - m);
        n += width;
    };
    b[n++] = letter;
    if (CarriesDxcc(q, letter)) padded(RecordDxcc(q, letter), 6);
    padded(entity, 8);
    k.Bytes.back() = static_cast<char>(n);
    return k;
}

// The key the record of the category and entity is looked for by, total (true) or of the QSO's mode
// class and band; key 4 where the record carries the DXCC prefix, key 1 otherwise.
std::string StatRecordKey(const TQsoContribution& q, char letter, const std::string& entity, bool total) {
    const TEntityKey k = EntityKey(q, letter, entity);
    std::string key(k.Bytes.data(), static_cast<size_t>(k.Bytes.back()));
    if (total)
        key += "zz";
    else
        key += {q.ModeClass, q.Band};
    return key;
}

// Reads the record of the category and entity. 0 found, 1 absent, anything else a failed read.
int FindStatRecord(const TQsoContribution& q, char letter, const std::string& entity, bool total) {
    StatisticsFile->ReadFind(CarriesDxcc(q, letter) ? 4 : 1, StatRecordKey(q, letter, entity, total));
    return DbShellStatus;
}

// A new record as AddToRecord makes it, counts not yet set.
void FillNewRecord(TStatRecord& r, const TQsoContribution& q, const TUpkeepCategory& c, const std::string& entity,
                   bool total) {
    PutShortStr(r.Entity, 8, entity);
    r.Category = c.Letter;
    if (CarriesDxcc(q, c.Letter)) PutShortStr(r.DxccPrefix, 6, RecordDxcc(q, c.Letter));
    r.ModeClass = total ? 'z' : q.ModeClass;
    r.Band = total ? 'z' : q.Band;
}

bool DxccCurrentToday(const std::string& dxccPrefix) {
    TPrefixRecord entry{};
    if (FindPrefixEntry(dxccPrefix, &entry) != 0) return false;
    const TDayNumber today = UtcTodayDayNumber();
    return (entry.ValidFrom <= 0 || entry.ValidFrom <= today) &&
           (entry.ValidUntil <= 0 || today <= entry.ValidUntil);
}

// Whether a new total record of the category, made for the QSO, raises its new-entity counter.
bool RaisesNewEntityCounter(const TQsoContribution& q, const TUpkeepCategory& c) {
    if (c.Counter == NoCounter) return false;
    if (c.Letter == 'X') return DxccCurrentToday(q.DxccPrefix);
    if (c.Letter == 'O') return !q.OwnFormat || RecordDxcc(q, 'O') == OwnDxccPrefix;
    if (c.Letter == 'L') return q.OwnFormat && RecordDxcc(q, 'L') == OwnDxccPrefix;
    return true;
}

// Counts the QSO into one record; false after a failed read or write.
bool AddToRecord(const TQsoContribution& q, const TUpkeepCategory& c, const std::string& entity, bool total,
                 TNewEntityCounters& counters) {
    const int found = FindStatRecord(q, c.Letter, entity, total);
    TStatRecord& r = *StatisticsBuffer;
    if (found == 0) {
        ++r.Worked;
        if (q.Confirmed) ++r.Confirmed;
        if (q.European) {
            ++r.WorkedEu;
            if (q.Confirmed) ++r.ConfirmedEu;
        }
        StatisticsFile->UpdateRecord();
        return DbShellStatus == 0;
    }
    if (found != 1) return false;
    if (total && RaisesNewEntityCounter(q, c)) ++counters[static_cast<size_t>(c.Counter)];
    StatisticsFile->ClearRecord();
    FillNewRecord(r, q, c, entity, total);
    r.Worked = 1;
    r.Confirmed = q.Confirmed ? 1 : 0;
    r.WorkedEu = q.European ? 1 : 0;
    r.ConfirmedEu = q.European && q.Confirmed ? 1 : 0;
    StatisticsFile->AddRecord();
    return DbShellStatus == 0;
}

// Takes the QSO out of one record; false after a failed read or write.
bool RemoveFromRecord(const TQsoContribution& q, const TUpkeepCategory& c, const std::string& entity,
                      bool total) {
    const int found = FindStatRecord(q, c.Letter, entity, total);
    if (found == 1) return true;
    if (found != 0) return false;
    TStatRecord& r = *StatisticsBuffer;
    if (r.Worked > 0) --r.Worked;
    if (q.Confirmed && r.Confirmed > 0) --r.Confirmed;
    if (q.European) {
        if (r.WorkedEu > 0) --r.WorkedEu;
        if (q.Confirmed && r.ConfirmedEu > 0) --r.ConfirmedEu;
    }
    StatisticsFile->UpdateRecord();
    if (DbShellStatus != 0) return false;
    // A record nobody is counted in any more goes (the engine deletes only what it last wrote).
    if (r.Worked == 0) StatisticsFile->DeleteRecord(DmStay);
    return DbShellStatus == 0;
}

bool OpenUpkeepFiles() {
    if (!OpenStatisticsFile()) return false;
    if (!OpenPrefixFile()) {
        CloseStatisticsFile();
        return false;
    }
    return true;
}

void CloseUpkeepFiles() {
    ClosePrefixFile();
    CloseStatisticsFile();
}

void ReportUpkeepFailure() {
    ShowInfo(LangStr("Statistik konnte nicht aktualisiert werden!", "Cannot update statistics!"));
}

// Runs step on both records of every counted category until one fails.
template <typename F> bool ForEachRecord(const TQsoContribution& q, F step) {
    for (size_t i = 0; i < UpkeepCategoryCount; ++i) {
        if (q.Entities[i].empty()) continue;
        if (!step(UpkeepCategories[i], q.Entities[i], true)) return false;
        if (!step(UpkeepCategories[i], q.Entities[i], false)) return false;
    }
    return true;
}

enum class TAddResult { Counted, NotOpened, WriteFailed };

// Counts the current QSO of the kind's file without reporting anything.
TAddResult AddQsoToStatistics(uint8_t kind, TNewEntityCounters& counters) {
    const TQsoContribution q = ReadContribution(kind);
    if (q.Flag == 0) return TAddResult::Counted;
    if (!OpenUpkeepFiles()) return TAddResult::NotOpened;
    const bool ok = ForEachRecord(q, [&](const TUpkeepCategory& c, const std::string& entity, bool total) {
        return AddToRecord(q, c, entity, total, counters);
    });
    CloseUpkeepFiles();
    return ok ? TAddResult::Counted : TAddResult::WriteFailed;
}

// The rebuild's counts, kept in memory while the walk goes on and written once at its end. The walk
// reads the QSOs in the order they stand in the logbook file, but each QSO carries its place in date
// order: a record takes its texts from the earliest QSO by date that counts in it, and the records are
// written in the order of those QSOs. So the file is the one that counting record by record in date
// order gives, without a read and a write per record and QSO.
class TRebuildTally {
public:
    // As AddToRecord on the emptied file for the total and the mode-band record of the entity, for
    // the QSO at the place in date order; step numbers the records of one QSO in the order the upkeep
    // meets them. The counters are those of the QSOs counted so far.
    void Add(const TQsoContribution& q, const TUpkeepCategory& c, const std::string& entity, int32_t place,
             int32_t& step, TNewEntityCounters& counters) {
        const auto [it, made] = Groups.try_emplace(EntityKey(q, c.Letter, entity));
        std::vector<TTail>& tails = it->second;
        for (const bool total : {true, false}) {
            const char mode = total ? 'z' : q.ModeClass, band = total ? 'z' : q.Band;
            size_t slot = Entries.size();
            // The total stands first; a QSO's mode and band are mostly among the first met.
            for (const TTail& t : tails)
                if (t.Mode == mode && t.Band == band) {
                    slot = t.Slot;
                    break;
                }
            if (slot == Entries.size()) {
                tails.push_back({mode, band, slot});
                Entries.emplace_back();
            }
            TEntry& e = Entries[slot];
            if (place < e.Place) {
                // Met earlier by date than its maker so far: it takes this QSO's texts and counter.
                if (e.Raises) --counters[static_cast<size_t>(c.Counter)];
                e.Place = place;
                e.Step = step;
                e.Raises = total && Raises(q, c);
                if (e.Raises) ++counters[static_cast<size_t>(c.Counter)];
                TStatRecord r;
                std::memset(&r, 0, sizeof r);
                FillNewRecord(r, q, c, entity, total);
                r.Worked = e.Record.Worked;
                r.Confirmed = e.Record.Confirmed;
                r.WorkedEu = e.Record.WorkedEu;
                r.ConfirmedEu = e.Record.ConfirmedEu;
                e.Record = r;
            }
            Count(e.Record, q);
            ++step;
        }
    }

    // Adds the records to the file in the order they were first met by date; false after a failed write.
    bool Write() {
        std::vector<const TEntry*> order;
        order.reserve(Entries.size());
        for (const TEntry& e : Entries)
            order.push_back(&e);
        std::sort(order.begin(), order.end(), [](const TEntry* a, const TEntry* b) {
            return a->Place != b->Place ? a->Place < b->Place : a->Step < b->Step;
        });
        // Into the emptied file the records go without their keys, and the indexes are built in one
        // sorted pass at the end: key by key, many distinct entities (locators above all) made each
        // add slower than the one before. The file is the same either way.
        if (order.empty()) return true;
        const bool keyless = StatisticsFile->BeginKeylessAdds();
        DbShellStatus = 0;
        bool ok = true;
        for (const TEntry* e : order) {
            StatisticsFile->ClearRecord();
            std::memcpy(StatisticsBuffer, &e->Record, sizeof e->Record);
            StatisticsFile->AddRecord();
            if (DbShellStatus != 0) {
                ok = false;
                break;
            }
        }
        if (keyless) {
            const int32_t status = DbShellStatus;
            StatisticsFile->EndKeylessAdds();
            if (DbShellStatus != 0) ok = false;
            if (status != 0) DbShellStatus = status;
        }
        return ok;
    }

private:
    // RaisesNewEntityCounter with the prefix table asked once per DXCC prefix: a record's maker can
    // change many times during the walk.
    bool Raises(const TQsoContribution& q, const TUpkeepCategory& c) {
        if (c.Letter != 'X' || c.Counter == NoCounter) return RaisesNewEntityCounter(q, c);
        const auto [it, made] = CurrentDxcc.try_emplace(q.DxccPrefix, false);
        if (made) it->second = RaisesNewEntityCounter(q, c);
        return it->second;
    }

    struct TEntry {
        TStatRecord Record{};
        int32_t Place = INT32_MAX;
        int32_t Step = 0;
        bool Raises = false;
    };
    // A record of the entity by its mode class and band ('z' 'z' the total).
    struct TTail {
        char Mode, Band;
        size_t Slot;
    };

    static void Count(TStatRecord& r, const TQsoContribution& q) {
        ++r.Worked;
        if (q.Confirmed) ++r.Confirmed;
        if (q.European) {
            ++r.WorkedEu;
            if (q.Confirmed) ++r.ConfirmedEu;
        }
    }

    std::vector<TEntry> Entries;
    std::unordered_map<TEntityKey, std::vector<TTail>, TEntityKeyHash> Groups;
    std::unordered_map<std::string, bool> CurrentDxcc;
};

// The references of the logbook's QSOs in date order, read from the date index alone; false after a
// failed read.
bool QsoRefsByDate(std::vector<int32_t>& refs) {
    FirstQsoBySort(1, 2, 1);
    // 1 is an empty logbook (or one without a date order).
    if (DbShellStatus != 0) return DbShellStatus == 1;
    TDbFile* file = QsoFileHandle(1, 1);
    const uint16_t key = KeyNumberForSort(1, 2, 1);
    refs.push_back(file->CurrentRef());
    std::string text;
    for (;;) {
        int32_t ref = 0;
        file->NextKeyOnly(key, ref, text);
        if (DbShellStatus != 0) return DbShellStatus == 1;
        refs.push_back(ref);
    }
}

void ReportIncompleteRebuild() {
    ShowInfo(LangStr("Statistik nicht vollst\xE4ndig", "Statistics incomplete"));
}

} // namespace

void StatisticsAddQso(uint8_t kind, TNewEntityCounters& counters) {
    if (AddQsoToStatistics(kind, counters) != TAddResult::Counted) ReportUpkeepFailure();
}

void StatisticsRemoveQso(uint8_t kind) {
    const TQsoContribution q = ReadContribution(kind);
    if (q.Flag == 0) return;
    if (!OpenUpkeepFiles()) {
        ReportUpkeepFailure();
        return;
    }
    const bool ok = ForEachRecord(q, [&](const TUpkeepCategory& c, const std::string& entity, bool total) {
        return RemoveFromRecord(q, c, entity, total);
    });
    CloseUpkeepFiles();
    if (!ok) ReportUpkeepFailure();
}

void RebuildStatistics() {
    // A Stop pressed during an earlier import or rebuild must not end this one before its first QSO.
    ImportCancelFlag = false;
    // The old counts would stand as if rebuilt: the operator learns that they were not.
    if (!OpenUpkeepFiles()) {
        ReportUpkeepFailure();
        return;
    }
    if (!OpenQsoFileChecked(1, 1)) {
        CloseUpkeepFiles();
        ReportUpkeepFailure();
        return;
    }
    // The county fields of every QSO read the county table: held for the walk, it is opened once
    // instead of once per QSO. A missing table is simply not held.
    const bool countiesHeld = OpenUsCountyFile();
    // So are the exception lists every prefix-table lookup of a new DXCC record reads.
    const bool ownPrefixesHeld = OpenOwnPrefixFile();
    const bool specialPrefixesHeld = OpenSpecialPrefixFile();
    DbShellStatus = 0;
    StatisticsFile->Erase();
    // Status 1 is a file never written yet (a new logbook): there was nothing to erase.
    // Whatever ends the walk before the logbook's end leaves a partial file, which the operator learns of.
    bool complete = DbShellStatus <= 1;
    if (complete) DbShellStatus = 0;

    const int32_t qsoCount = QsoCount(1, 1);
    TProgressLabelControl* label = GetProgressLabel != nullptr ? GetProgressLabel() : nullptr;
    TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
    if (label != nullptr) {
        label->SetCaption("Aktualisiere Statistik");
        label->SetVisible(true);
        label->Repaint();
    }
    if (bar != nullptr) {
        bar->SetMin(0);
        bar->SetMax(qsoCount);
        bar->SetPosition(0);
        bar->SetVisible(true);
    }
    TStatisticsRebuildDisplay* display =
        StatisticsRebuildDisplayHook != nullptr ? StatisticsRebuildDisplayHook() : nullptr;
    const bool stopsOnCancel = display == nullptr || display->StopsOnCancel();
    if (display != nullptr) display->Start(qsoCount);

    // The file is tried once before the walk, so that a file that cannot be used ends the rebuild
    // before its first QSO rather than after the last.
    if (complete) {
        StatisticsFile->ReadFirst(1);
        complete = DbShellStatus <= 1;
        DbShellStatus = 0;
    }

    TNewEntityCounters counters{};
    TRebuildTally tally;
    int32_t count = 0;
    // The QSOs are read in the order they stand in the file, which spares the seeks of a walk by date.
    std::vector<int32_t> refs;
    if (complete) complete = QsoRefsByDate(refs);
    std::vector<int32_t> byPosition(refs.size());
    std::iota(byPosition.begin(), byPosition.end(), 0);
    std::sort(byPosition.begin(), byPosition.end(), [&](int32_t a, int32_t b) {
        return refs[static_cast<size_t>(a)] < refs[static_cast<size_t>(b)];
    });
    TDbFile* logbook = QsoFileHandle(1, 1);
    const bool ownFormat = OwnFormatLogbook();
    for (const int32_t place : byPosition) {
        if (!complete) break;
        if (stopsOnCancel && ImportCancelFlag) {
            complete = false;
            break;
        }
        logbook->ReadByRef(refs[static_cast<size_t>(place)]);
        if (DbShellStatus != 0) {
            complete = false;
            break;
        }
        const TQsoContribution q = ReadContribution(0, ownFormat, true);
        int32_t step = 0;
        if (q.Flag != 0)
            for (size_t i = 0; i < UpkeepCategoryCount; ++i)
                if (!q.Entities[i].empty())
                    tally.Add(q, UpkeepCategories[i], q.Entities[i], place, step, counters);
        ++count;
        if (display != nullptr && count % 10 == 0) display->Progress(count, counters);
    }
    // The logbook's buffer and date position are left on its last QSO by date, as a walk by date leaves them.
    if (complete && !refs.empty()) LastQsoBySort(1, 2, 1);
    // What was counted is written also when the walk ended early; one report for the whole walk.
    DbShellStatus = 0;
    if (!tally.Write()) complete = false;
    DbShellStatus = 0;
    if (display != nullptr) display->Finish(count, counters);
    if (bar != nullptr) bar->SetVisible(false);
    if (label != nullptr) label->SetVisible(false);

    if (specialPrefixesHeld) CloseSpecialPrefixFile();
    if (ownPrefixesHeld) CloseOwnPrefixFile();
    if (countiesHeld) CloseUsCountyFile();
    CloseQsoFileChecked(1, 1);
    CloseUpkeepFiles();
    if (!complete) ReportIncompleteRebuild();
}
