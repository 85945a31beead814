#include "stats/statupkeep.h"

#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldpos.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/diskroom.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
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

// Reads fields of the QSO in the record buffer of the kind's file. The rebuild hands the buffer over
// with every read, so that the reads of one QSO find its entries through one index instead of a walk
// each; the upkeep reads as every other writer of QSOs does.
class TQsoFieldReader {
public:
    TQsoFieldReader(uint8_t kind, bool lean) : Selector(kind == 1 ? 2 : 1) {
        if (!lean) return;
        Record = kind == 1 ? SelectedQso : LogbookQso;
        const TLogbookDefinition& d = LogbookDefinition(1);
        Own = Record != nullptr && d.LayoutType == LayoutOwnFormat && LogbookFormatNameIs(d, OwnFormatName);
    }
    // The field's text, trimmed, into out.
    void Read(TQsoFieldNo field, std::string& out) const {
        QsoFieldByNumber(1, field, Selector, out, Record);
        TrimWhiteInPlace(out);
    }
    // The same, cut to n characters, for a field that an own-format record holds in an entry of its
    // number, with nothing derived when it is empty: where the record has no such entry the field
    // reads empty without the generic read. Most QSOs leave most of these fields empty.
    void ReadStored(TQsoFieldNo field, std::string& out, size_t n = std::string::npos) const {
        if (Own && !QsoEntryTextIndexed(*Record, field, out)) {
            out.clear();
            return;
        }
        Read(field, out);
        if (out.size() > n) out.resize(n);
    }

private:
    uint16_t Selector;
    const TQsoRecord* Record = nullptr;
    bool Own = false;
};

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

bool MeetsRule(const std::string& entity, TEntityRule rule) {
    if (entity.empty()) return false;
    // Entities that begin below the digit zero (a hyphen, a slash, a point) are placeholders.
    if (rule == TEntityRule::NotEmpty) return true;
    // The entity padded with blanks to eight characters, compared with "0       ".
    for (size_t i = 0; i < 8; ++i) {
        const auto c = static_cast<unsigned char>(i < entity.size() ? entity[i] : ' ');
        const auto z = static_cast<unsigned char>(i == 0 ? '0' : ' ');
        if (c != z) return c > z;
    }
    return true;
}

bool OwnFormatLogbook() {
    return GetShortStr(LogbookDefinition(1).FormatName, 10) == OwnFormatName;
}

// Reads the QSO's fields from the record buffer of the kind's file. A lean read (the rebuild) leaves
// out the fields of the categories the call's flag does not count, and everything after a flag of 0;
// the upkeep reads every field.
TQsoContribution ReadContribution(uint8_t kind, bool ownFormat, bool lean) {
    const TQsoFieldReader field(kind, lean);
    TQsoContribution q;
    std::string call;
    field.Read(2, call);
    q.Flag = GetCallsignSuffixFlag(call);
    if (lean && q.Flag == 0) return q;
    const auto wanted = [&](uint8_t flagBit) { return !lean || (q.Flag & flagBit) != 0; };
    field.ReadStored(3, q.DxccPrefix);
    std::string text, locator, continent;
    std::array<std::string, UpkeepCategoryCount>& e = q.Entities;
    if (wanted(0x40)) {
        field.ReadStored(7, text);
        if (DokCounts(call, q.DxccPrefix)) {
            for (char c : text)
                if (c != ' ') e[2] += c;
            if (e[2].size() > 8) e[2].resize(8);
        }
    }
    if (wanted(0x08)) field.ReadStored(6, locator);
    field.ReadStored(12, text);
    q.Confirmed = IsConfirmed(text);
    field.ReadStored(5, continent);
    q.European = continent == "EU";
    field.Read(14, text);
    q.ModeClass = text.empty() ? ' ' : text[0];
    field.Read(15, text);
    q.Band = text.empty() ? ' ' : text[0];
    q.OwnFormat = ownFormat;

    e[0] = Cut(q.DxccPrefix, 8);
    field.ReadStored(10, e[3], 8);
    if (!e[3].empty() && e[3][0] == 'L') e[3].clear();
    if (wanted(0x04)) field.ReadStored(11, e[1], 8);
    if (wanted(0x20)) {
        field.ReadStored(4, e[4], 2);
        if (e[4] == "--") e[4].clear();
    }
    e[5] = Cut(continent, 2);
    if (e[5] == "--") e[5].clear();
    if (locator.size() >= 4) e[6].assign(locator, 0, 4);
    if (locator.size() >= 6) e[7].assign(locator, 0, 6);
    e[8] = Cut(locator, 2);
    if (wanted(0x02)) field.ReadStored(8, e[9], 2);
    if (wanted(0x01)) {
        field.Read(50, e[10]);
        if (e[10].size() > 8) e[10].resize(8);
    }
    field.ReadStored(38, e[11], 8);
    field.ReadStored(21, e[12], 8);
    field.ReadStored(69, e[13], 8);
    for (size_t i = 0; i < 6; ++i)
        field.ReadStored(static_cast<TQsoFieldNo>(60 + i), e[14 + i], 8);
    for (size_t i = 0; i < UpkeepCategoryCount; ++i) {
        const TUpkeepCategory& c = UpkeepCategories[i];
        const bool flagged = c.FlagBit == 0 || (q.Flag & c.FlagBit) != 0;
        if (!flagged || !MeetsRule(e[i], c.Rule)) e[i].clear();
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
void FillNewRecord(TStatRecord& r, const TQsoContribution& q, const TUpkeepCategory& c,
                   const std::string& entity, bool total) {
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

// False when the disk had no room for what the statistics file still held at its close.
bool CloseUpkeepFiles() {
    ClosePrefixFile();
    CloseStatisticsFile();
    return !DbNoRoomOnDisk();
}

void ReportUpkeepFailure() {
    ReportNotWritten(LangStr("Statistik konnte nicht aktualisiert werden!", "Cannot update statistics!"));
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
    return CloseUpkeepFiles() && ok ? TAddResult::Counted : TAddResult::WriteFailed;
}

// The rebuild's counts, kept in memory while the walk goes on and written once at its end. The walk
// reads the QSOs in the order they stand in the logbook file, but each QSO carries its place in date
// order: a record takes its texts from the earliest QSO by date that counts in it, and the records are
// written in the order of those QSOs. So the file is the one that counting record by record in date
// order gives, without a read and a write per record and QSO.
class TRebuildTally {
public:
    // As AddToRecord on the emptied file for the total and the mode-band record of each entity of the
    // QSO at the place in date order, in the order the upkeep meets them. The counters are those of
    // the QSOs counted so far.
    void Add(const TQsoContribution& q, int32_t place, TNewEntityCounters& counters) {
        // The QSO's records are looked up together: their places in the table and then their entries
        // are asked of memory ahead, so that the misses of a QSO overlap instead of following each other.
        std::array<TLookup, 2 * UpkeepCategoryCount> lookups;
        size_t n = 0;
        for (size_t i = 0; i < UpkeepCategoryCount; ++i) {
            if (q.Entities[i].empty()) continue;
            const TEntityKey key = EntityKey(q, UpkeepCategories[i].Letter, q.Entities[i]);
            for (const bool total : {true, false})
                lookups[n++] = {key, total ? 'z' : q.ModeClass, total ? 'z' : q.Band, i, total, 0};
        }
        while ((Count + n) * 8 > Slots.size() * 5)
            Grow();
        const size_t mask = Slots.size() - 1;
        for (size_t k = 0; k < n; ++k) {
            TLookup& l = lookups[k];
            l.Hash = Hash(l.Key, l.Mode, l.Band);
            __builtin_prefetch(&Slots[l.Hash & mask]);
        }
        for (size_t k = 0; k < n; ++k) {
            const TSlot& s = Slots[lookups[k].Hash & mask];
            if (s.Entry != Free && s.Hash == lookups[k].Hash) __builtin_prefetch(&Entry(s.Entry));
        }
        for (size_t k = 0; k < n; ++k) {
            const TLookup& l = lookups[k];
            const TUpkeepCategory& c = UpkeepCategories[l.Category];
            TEntry& e = Find(l);
            if (place < e.Place) {
                // Met earlier by date than its maker so far: it takes this QSO's texts and counter.
                if (e.Raises) --counters[static_cast<size_t>(c.Counter)];
                e.Place = place;
                e.Step = static_cast<uint8_t>(k);
                e.Raises = l.Total && Raises(q, c);
                if (e.Raises) ++counters[static_cast<size_t>(c.Counter)];
                TStatRecord r;
                std::memset(&r, 0, sizeof r);
                FillNewRecord(r, q, c, q.Entities[l.Category], l.Total);
                r.Worked = e.Record.Worked;
                r.Confirmed = e.Record.Confirmed;
                r.WorkedEu = e.Record.WorkedEu;
                r.ConfirmedEu = e.Record.ConfirmedEu;
                e.Record = r;
            }
            TStatRecord& r = e.Record;
            ++r.Worked;
            if (q.Confirmed) ++r.Confirmed;
            if (q.European) {
                ++r.WorkedEu;
                if (q.Confirmed) ++r.ConfirmedEu;
            }
        }
    }

    // Adds the records to the file in the order they were first met by date; false after a failed write.
    bool Write() {
        if (Count == 0) return true;
        // Sorted by the place and step of the maker, with the entry's number beside them.
        std::vector<std::pair<uint64_t, uint32_t>> order;
        order.reserve(Count);
        for (uint32_t i = 0; i < Count; ++i) {
            const TEntry& e = Entry(i);
            order.emplace_back(static_cast<uint64_t>(e.Place) << 8 | e.Step, i);
        }
        std::sort(order.begin(), order.end());
        // Into the emptied file the records go without their keys, and the indexes are built in one
        // sorted pass at the end: key by key, many distinct entities (locators above all) made each
        // add slower than the one before. The file is the same either way.
        const bool keyless = StatisticsFile->BeginKeylessAdds();
        DbShellStatus = 0;
        bool ok = true;
        constexpr size_t Ahead = 8;
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + Ahead < order.size()) __builtin_prefetch(&Entry(order[k + Ahead].second));
            StatisticsFile->ClearRecord();
            std::memcpy(StatisticsBuffer, &Entry(order[k].second).Record, sizeof(TStatRecord));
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
    static_assert(2 * UpkeepCategoryCount <= UINT8_MAX, "a QSO's steps fit a byte");

    // A record by its key, mode class and band ('z' 'z' the total), and the QSO it takes its texts from.
    struct TEntry {
        TEntityKey Key;
        TStatRecord Record{};
        int32_t Place = INT32_MAX;
        char Mode = 0, Band = 0;
        uint8_t Step = 0;
        bool Raises = false;
    };
    // A place of the table: the entry and its hash, which spares reading the entries of other keys.
    struct TSlot {
        uint32_t Entry = Free;
        uint32_t Hash = 0;
    };
    static constexpr uint32_t Free = UINT32_MAX;
    // One record of a QSO to count: its key, mode class and band, the category and the hash.
    struct TLookup {
        TEntityKey Key;
        char Mode, Band;
        size_t Category;
        bool Total;
        uint32_t Hash;
    };
    // The entries stand in blocks that never move: fresh memory costs a page fault per page, and a
    // growing vector would take new pages for all its entries at every doubling.
    static constexpr uint32_t BlockBits = 10;

    static uint32_t Hash(const TEntityKey& key, char mode, char band) {
        uint64_t w[2];
        std::memcpy(w, key.Bytes.data(), sizeof w);
        const uint64_t tail = static_cast<uint64_t>(static_cast<uint8_t>(mode)) << 48 |
                              static_cast<uint64_t>(static_cast<uint8_t>(band)) << 56;
        uint64_t h = w[0] * 0x9E3779B97F4A7C15ull ^ (w[1] ^ tail) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xD6E8FEB86659FD93ull;
        return static_cast<uint32_t>(h >> 32);
    }

    TEntry& Entry(uint32_t n) { return Blocks[n >> BlockBits][n & ((1u << BlockBits) - 1)]; }

    // The entry of the record, made when it is new. Open addressing in one flat table of small slots:
    // most of a big logbook's records are met only once or twice (locators), and each lookup is then
    // about one miss in memory instead of several through nodes and lists. The table has room.
    TEntry& Find(const TLookup& l) {
        const size_t mask = Slots.size() - 1;
        for (size_t i = l.Hash & mask;; i = (i + 1) & mask) {
            TSlot& s = Slots[i];
            if (s.Entry == Free) {
                s.Entry = Count;
                s.Hash = l.Hash;
                if ((Count >> BlockBits) == Blocks.size())
                    Blocks.push_back(std::make_unique<TEntry[]>(size_t{1} << BlockBits));
                TEntry& e = Entry(Count++);
                e.Key = l.Key;
                e.Mode = l.Mode;
                e.Band = l.Band;
                return e;
            }
            if (s.Hash != l.Hash) continue;
            TEntry& e = Entry(s.Entry);
            if (e.Mode == l.Mode && e.Band == l.Band && e.Key == l.Key) return e;
        }
    }

    void Grow() {
        std::vector<TSlot> old(Slots.empty() ? 1024 : Slots.size() * 2);
        old.swap(Slots);
        const size_t mask = Slots.size() - 1;
        for (const TSlot& s : old) {
            if (s.Entry == Free) continue;
            size_t i = s.Hash & mask;
            while (Slots[i].Entry != Free)
                i = (i + 1) & mask;
            Slots[i] = s;
        }
    }

    // RaisesNewEntityCounter with the prefix table asked once per DXCC prefix: a record's maker can
    // change many times during the walk.
    bool Raises(const TQsoContribution& q, const TUpkeepCategory& c) {
        if (c.Letter != 'X' || c.Counter == NoCounter) return RaisesNewEntityCounter(q, c);
        const auto [it, made] = CurrentDxcc.try_emplace(q.DxccPrefix, false);
        if (made) it->second = RaisesNewEntityCounter(q, c);
        return it->second;
    }

    std::vector<TSlot> Slots;
    std::vector<std::unique_ptr<TEntry[]>> Blocks;
    uint32_t Count = 0;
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
    ReportNotWritten(LangStr("Statistik nicht vollst\xE4ndig", "Statistics incomplete"));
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
    if (!CloseUpkeepFiles() || !ok) ReportUpkeepFailure();
}

bool RebuildStatistics() {
    // A Stop pressed during an earlier import or rebuild must not end this one before its first QSO.
    ImportCancelFlag = false;
    // The old counts would stand as if rebuilt: the operator learns that they were not.
    if (!OpenUpkeepFiles()) {
        ReportUpkeepFailure();
        return false;
    }
    if (!OpenQsoFileChecked(1, 1)) {
        CloseUpkeepFiles();
        ReportUpkeepFailure();
        return false;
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
        if (q.Flag != 0) tally.Add(q, place, counters);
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
    // A close the disk had no room for has not settled the counts on disk either.
    if (DbNoRoomNoted()) complete = false;
    if (!complete) ReportIncompleteRebuild();
    return complete;
}
