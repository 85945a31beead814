// The keys of the logbook files come from the record the engine hands to the key builder and from
// nothing else: an index built anew equals the one kept up by adds, updates and deletes, and no
// stored byte sequence makes a key builder or a field reader read past the record buffer.
#include "tests/datafiles/logbuch_fixture.h"

#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>

namespace {

// One entry of an index: its key and the QSO number of the record it refers to (-1 when no record
// can be read there). A rebuild may lay the records out anew, so the references are not compared.
struct TIndexEntry {
    std::string Key;
    int32_t Number;
    bool operator==(const TIndexEntry&) const = default;
};

// Every entry of one index in its order, read from the index alone.
std::vector<TIndexEntry> IndexWalk(TDbFile* file, uint16_t keyNr) {
    std::vector<std::pair<std::string, int32_t>> found;
    int32_t ref = 0;
    std::string key;
    file->SearchKeyOnly(keyNr, ref, key);
    while (DbShellStatus == 0) {
        found.emplace_back(key, ref);
        file->NextKeyOnly(keyNr, ref, key);
    }
    std::vector<TIndexEntry> entries;
    for (const auto& [k, r] : found) {
        file->ReadByRef(r);
        entries.push_back(
            {k, DbShellStatus == 0 ? static_cast<TQsoRecord*>(file->RecordBuffer())->QsoNumber : -1});
    }
    return entries;
}

std::vector<std::vector<TIndexEntry>> AllIndexes(TDbFile* file) {
    std::vector<std::vector<TIndexEntry>> all;
    for (uint16_t k = 1; k <= file->KeyCountDefined(); ++k)
        all.push_back(IndexWalk(file, k));
    return all;
}

// The QSO numbers in the order of a walk by the key, as the access layer walks.
std::vector<int32_t> NumbersByKey(uint8_t keyNr, uint16_t kind) {
    std::vector<int32_t> numbers;
    const TQsoRecord* buffer = kind == 1 ? LogbookQso : SelectedQso;
    for (bool ok = FirstQsoByKey(1, keyNr, kind); ok; ok = NextQsoByKey(1, keyNr, kind))
        numbers.push_back(buffer->QsoNumber);
    return numbers;
}

// Each index holds every QSO once, and a walk by it reads them all.
void ExpectIndexesHold(TDbFile* file, uint16_t kind, const std::set<int32_t>& numbers) {
    for (uint16_t k = 1; k <= file->KeyCountDefined(); ++k) {
        std::multiset<int32_t> indexed;
        for (const TIndexEntry& e : IndexWalk(file, k))
            indexed.insert(e.Number);
        EXPECT_EQ(indexed, std::multiset<int32_t>(numbers.begin(), numbers.end())) << "index " << k;
        std::vector<int32_t> walked = NumbersByKey(static_cast<uint8_t>(k), kind);
        EXPECT_EQ(std::multiset<int32_t>(walked.begin(), walked.end()),
                  std::multiset<int32_t>(numbers.begin(), numbers.end()))
            << "walk by key " << k;
    }
}

class TLogbookKeyTest : public TLogbookTest {
protected:
    // QSOs with many equal values, so that the keys of different QSOs often tie up to their last part
    // and dates run against the numbers.
    void AddVariedQsos(int count) {
        std::mt19937 random(1871);
        const char* calls[] = {"DL1ABC", "EA8/DL2XYZ", "K1ABC", "OE3XYZ/P", "G4ABC", "JA1XYZ", "VK2ABC"};
        const char* modes[] = {"CW", "SSB", "FT8", "RTTY", ""};
        const char* frequencies[] = {"14.020", "7.030", "3.550", "21,074", "144.300", ""};
        const char* words[] = {"", "A", "B", "EU-001", "DOK1", "X Y", "\xC4rger"};
        auto pick = [&](const auto& pool) { return std::string(pool[random() % std::size(pool)]); };
        for (int i = 0; i < count; ++i) {
            NewQso(pick(calls),
                   FormatDatePicture("dd.mm.yyyy", EncodeDayNumber(1 + random() % 3, 1 + random() % 2, 2024)),
                   FormatTimePicture("hh:mm:ss", static_cast<int32_t>(random() % 4) * 900));
            SetQsoField(1, 16, 1, pick(modes));
            SetQsoField(1, 18, 1, pick(frequencies));
            SetQsoField(1, 12, 1, random() % 2 == 0 ? "J" : "");
            for (uint8_t f : {3, 4, 5, 6, 7, 8, 10, 11, 21, 35, 36, 38, 42, 60, 61, 62, 63, 64, 65, 69})
                SetQsoField(1, f, 1, pick(words));
            AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0) << i;
        }
    }
};

TEST_F(TLogbookKeyTest, NumberKeyIsTheNumberOfTheRecordBeingKeyed) {
    ASSERT_EQ(KeyNumberOfColumnField(59), 19);
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenSelectedQsoFile());
    LogbookQso->QsoNumber = 42;
    SelectedQso->QsoNumber = 43;
    auto other = std::make_unique<TQsoRecord>();
    other->QsoNumber = 7;
    PutQsoEntry(*other, 1, "24.12.2023");
    PutQsoEntry(*other, 44, "18:30:15");
    const std::string tail =
        DayNumberKey(EncodeDayNumber(24, 12, 2023)) + SecondsKey(HMSToSeconds(18, 30, 15));
    std::string key;
    LogbookQsoKeyBuilder(other.get(), 19, key);
    EXPECT_EQ(key, "     7  " + tail);
    SelectedQsoKeyBuilder(other.get(), 19, key);
    EXPECT_EQ(key, "     7  " + tail) << "the work logbook's key";
    // Without a record the field is the number of the chosen file's buffer.
    EXPECT_EQ(Field(59, 1), "    42");
    EXPECT_EQ(Field(59, 2), "    43");
}

// A rebuilt index is the index the changes kept up; the number key walks in number order.
TEST_F(TLogbookKeyTest, RebuildKeepsEveryKeyOrder) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    const int n = 300;
    ASSERT_NO_FATAL_FAILURE(AddVariedQsos(n));
    const uint8_t numberKey = KeyNumberOfColumnField(59);
    ASSERT_EQ(LogbookFile->KeyCountDefined(), 30);

    std::set<int32_t> numbers;
    for (int32_t i = 1; i <= n; ++i)
        numbers.insert(i);
    const std::vector<int32_t> ascending(numbers.begin(), numbers.end());
    EXPECT_EQ(NumbersByKey(numberKey, 1), ascending);
    EXPECT_NE(NumbersByKey(6, 1), ascending) << "the dates do not run with the numbers";
    ExpectIndexesHold(LogbookFile, 1, numbers);

    const std::vector<std::vector<TIndexEntry>> kept = AllIndexes(LogbookFile);
    // The buffer holds a QSO from the middle: the rebuild must take nothing from it.
    ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(n / 2)));
    LogbookFile->Rebuild();
    ASSERT_EQ(DbShellStatus, 0);
    const std::vector<std::vector<TIndexEntry>> rebuilt = AllIndexes(LogbookFile);
    for (size_t k = 0; k < kept.size(); ++k)
        EXPECT_TRUE(rebuilt[k] == kept[k]) << "index " << k + 1 << " differs after the rebuild";
    EXPECT_EQ(NumbersByKey(numberKey, 1), ascending);

    // Deleted and changed QSOs leave no entry behind in the rebuilt indexes.
    for (int32_t number : {1, n / 2, n}) {
        ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(number)));
        DeleteQso(1, 1, false);
        ASSERT_EQ(DbShellStatus, 0);
        numbers.erase(number);
    }
    ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(17)));
    SetQsoField(1, 1, 1, "31.12.2030");
    SetQsoField(1, 7, 1, "NEU");
    UpdateQso(1, 1);
    ASSERT_EQ(DbShellStatus, 0);
    ExpectIndexesHold(LogbookFile, 1, numbers);
    const std::vector<std::vector<TIndexEntry>> changed = AllIndexes(LogbookFile);
    LogbookFile->Rebuild();
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_TRUE(AllIndexes(LogbookFile) == changed);
    EXPECT_EQ(NumbersByKey(numberKey, 1), std::vector<int32_t>(numbers.begin(), numbers.end()));
}

// An add, an update and a rebuild build the thirty keys of one record in a row and take each field of
// it, and its date and time parts, only once: the keys must be those built one at a time, each from a
// record the builder has just seen another record in between.
TEST_F(TLogbookKeyTest, KeysBuiltInARowEqualKeysBuiltOneAtATime) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_NO_FATAL_FAILURE(AddVariedQsos(40));
    std::vector<std::unique_ptr<TQsoRecord>> records;
    for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1))
        records.push_back(std::make_unique<TQsoRecord>(*LogbookQso));
    ASSERT_EQ(records.size(), 40u);
    const size_t n = records.size();
    for (auto builder : {LogbookQsoKeyBuilder, SelectedQsoKeyBuilder}) {
        // One at a time: three records in turn, so no key finds the fields of its record kept.
        std::vector<std::vector<std::string>> single(n, std::vector<std::string>(31));
        for (uint16_t k = 1; k <= 30; ++k)
            for (size_t i = 0; i < n; ++i)
                for (size_t j : {i, (i + 1) % n, (i + 2) % n})
                    builder(records[j].get(), k, single[j][k]);
        for (size_t i = 0; i < n; ++i) {
            // Keys 2 to 4 end with the date, the column keys with date and time of their own QSO.
            *LogbookQso = *records[i];
            std::string date, time;
            GetQsoField(1, 1, 1, date);
            GetQsoField(1, 44, 1, time);
            const std::string day = DayNumberKey(ParseDayNumber("dd.mm.yyyy", date));
            const std::string tail = day + SecondsKey(ParseTimeSeconds("hh:mm:ss", time));
            for (uint16_t k = 1; k <= 30; ++k) {
                std::string key;
                builder(records[i].get(), k, key);
                EXPECT_EQ(key, single[i][k]) << "QSO " << records[i]->QsoNumber << ", key " << k;
                const std::string& end = k < 5 ? day : tail;
                if (k >= 2) {
                    const bool ends = key.size() >= end.size() &&
                                      key.compare(key.size() - end.size(), end.size(), end) == 0;
                    EXPECT_TRUE(ends) << "QSO " << records[i]->QsoNumber << ", key " << k;
                }
            }
        }
        // The same buffer changed between two rows of keys gives the new record's keys.
        TQsoRecord& buffer = *LogbookQso;
        buffer = *records[0];
        std::string before, after;
        builder(&buffer, 6, before);
        buffer = *records[1];
        builder(&buffer, 7, after);
        EXPECT_EQ(after, single[1][7]);
    }
}

// A rewrite builds only the keys whose fields it changed. Whatever it changes (stored texts, the
// entries derived fields fall back on, entries of fields without a column, blanks that make a derived
// field look elsewhere), the indexes must stay those a rebuild makes, with every kind of field keyed.
TEST_F(TLogbookKeyTest, RewritesKeepTheIndexesARebuildMakes) {
    // Fields 1 to 45 and the other derived, number and call-list fields, keyed in two halves. The
    // county fields are left out: their reads look in a reference file these tests do not have.
    std::vector<uint8_t> columns;
    for (uint8_t f = 1; f <= 45; ++f)
        if (f != 9) columns.push_back(f);
    for (uint8_t f : {59, 68, 69, 57, 60, 61})
        columns.push_back(f);
    ASSERT_EQ(columns.size(), 50u);
    const char* values[] = {"",       " ",     "0",        "14.020", "7,030",      "20m",
                            "CW",     "FT8",   "00:00:00", "12:34",  "23:59:59",   "01.02.2024",
                            "31.12.1999", "DL1ABC", "EA8/DL2XYZ/P", "AL", "123", "\xC4rger"};
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half == 0 ? "first half keyed" : "second half keyed");
        for (int i = 0; i < 50; ++i) {
            TFieldCatalogueEntry& column = CurrentProject->FieldCatalogue[i];
            column.FieldNo = columns[static_cast<size_t>(i)];
            const bool keyed = half == 0 ? i < 26 : i >= 24;
            column.KeyLength = keyed ? static_cast<uint8_t>(1 + i % 12) : 0;
        }
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_EQ(LogbookFile->KeyCountDefined(), 30);
        ASSERT_NO_FATAL_FAILURE(AddVariedQsos(60));
        std::mt19937 random(half == 0 ? 4242 : 2424);
        for (int round = 0; round < 400; ++round) {
            ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(static_cast<int32_t>(1 + random() % 60))));
            // One to three entries, now and then of a field no column shows.
            for (uint32_t n = 1 + random() % 3; n > 0; --n) {
                const auto field = static_cast<uint8_t>(random() % 8 == 0 ? 70 + random() % 30 : 1 + random() % 70);
                if (field == 50) continue;
                ASSERT_TRUE(PutQsoEntry(*LogbookQso, field, values[random() % std::size(values)]));
            }
            UpdateQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0) << "round " << round;
        }
        const std::vector<std::vector<TIndexEntry>> kept = AllIndexes(LogbookFile);
        LogbookFile->Rebuild();
        ASSERT_EQ(DbShellStatus, 0);
        const std::vector<std::vector<TIndexEntry>> rebuilt = AllIndexes(LogbookFile);
        for (size_t k = 0; k < kept.size(); ++k)
            EXPECT_TRUE(rebuilt[k] == kept[k]) << "index " << k + 1 << " differs from the rebuilt one";
        EraseQsoFile(1, 1);
        CloseLogbookQsoFile();
    }
}

// The work logbook keys its copies by the numbers of the logbook QSOs they copy.
TEST_F(TLogbookKeyTest, WorkLogbookRebuildKeepsTheNumberOrder) {
    ASSERT_TRUE(OpenLogbookQsoFile());
    ASSERT_TRUE(OpenSelectedQsoFile());
    ASSERT_NO_FATAL_FAILURE(AddVariedQsos(60));
    std::set<int32_t> copied;
    for (int32_t number : {31, 5, 60, 12, 44, 1, 23, 50, 8, 37}) {
        ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(number)));
        ASSERT_TRUE(CopyQsoToWorkLogbook(1, true));
        copied.insert(number);
    }
    const uint8_t numberKey = KeyNumberOfColumnField(59);
    const std::vector<int32_t> ascending(copied.begin(), copied.end());
    EXPECT_EQ(NumbersByKey(numberKey, 2), ascending);
    const std::vector<std::vector<TIndexEntry>> kept = AllIndexes(SelectedQsoFile);
    ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(2)));
    SelectedQsoFile->Rebuild();
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_TRUE(AllIndexes(SelectedQsoFile) == kept);
    EXPECT_EQ(NumbersByKey(numberKey, 2), ascending);
    ASSERT_TRUE(FindQsoByRefKey(1, 2, LongToKey5(23)));
    DeleteQso(1, 2, false);
    ASSERT_EQ(DbShellStatus, 0);
    copied.erase(23);
    ExpectIndexesHold(SelectedQsoFile, 2, copied);
}

// ---- damaged records ----

// A record buffer exactly as large as the engine's: reading past it is caught by the sanitizer.
struct TRecordBytes {
    std::unique_ptr<uint8_t[]> Bytes = std::make_unique<uint8_t[]>(QsoBufferSize);
    uint8_t* Tagged() { return Bytes.get() + QsoFixedLength; }
    void SetUsed(int32_t used) { std::memcpy(Bytes.get() + 8, &used, 4); }
    const TQsoRecord* Record() const { return reinterpret_cast<const TQsoRecord*>(Bytes.get()); }
};

struct THostileRecord {
    const char* Name;
    int32_t Used;
    std::function<void(uint8_t* tagged)> Fill; // on a zeroed tagged part
};

// Entries [L][field][text] from offset `at` of the tagged part, as many as fit below `end`.
void FillEntries(uint8_t* tagged, int at, int end, uint8_t length, uint8_t firstField) {
    uint8_t field = firstField;
    for (; at + length <= end; at += length) {
        tagged[at] = length;
        tagged[at + 1] = field++;
        std::memset(tagged + at + 2, 'A' + field % 26, length - 2u);
    }
}

// Valid entries up to offset `at`, where an entry of length `length` starts.
void FillEndingWith(uint8_t* tagged, int at, uint8_t length) {
    FillEntries(tagged, 0, at - 3, 3, 1);
    const int filled = (at - 3) / 3 * 3;
    tagged[filled] = static_cast<uint8_t>(at - filled);
    tagged[filled + 1] = 99;
    tagged[at] = length;
    if (at + 1 < QsoTaggedMax) tagged[at + 1] = 2;
}

const std::vector<THostileRecord>& HostileRecords() {
    static const std::vector<THostileRecord> records = {
        {"used -1 with entries", -1, [](uint8_t* t) { FillEntries(t, 0, 200, 10, 1); }},
        {"used 8000, short data", 8000, [](uint8_t* t) { FillEntries(t, 0, 60, 12, 1); }},
        {"used 70000, full of long entries", 70000, [](uint8_t* t) { FillEntries(t, 0, 8000, 255, 1); }},
        {"used 8000, texts of every length", 8000,
         [](uint8_t* t) {
             int at = 0;
             for (int i = 0; at < 8000; ++i) {
                 t[at] = static_cast<uint8_t>(i % 256);
                 at += 1 + t[at];
             }
         }},
        {"entry length 0 before the end", 8000, [](uint8_t* t) { FillEndingWith(t, 7990, 0); }},
        {"entry length 0 in the last byte", 8000, [](uint8_t* t) { FillEndingWith(t, 7999, 0); }},
        {"entry length 1 in the last byte", 8000, [](uint8_t* t) { FillEndingWith(t, 7999, 1); }},
        {"entry length 2 in the last byte", 8000, [](uint8_t* t) { FillEndingWith(t, 7999, 2); }},
        {"entry length 255 in the last byte", 8000, [](uint8_t* t) { FillEndingWith(t, 7999, 255); }},
        {"entry length 255 in the last two bytes", 8000, [](uint8_t* t) { FillEndingWith(t, 7998, 255); }},
        {"entry length 255 beyond the used length", 300, [](uint8_t* t) { FillEndingWith(t, 100, 255); }},
        {"every byte 0xFF", 8000, [](uint8_t* t) { std::memset(t, 0xFF, QsoTaggedMax); }},
        {"every byte 0x02", 8000, [](uint8_t* t) { std::memset(t, 0x02, QsoTaggedMax); }},
    };
    return records;
}

struct TLayoutCase {
    const char* Name;
    uint8_t Layout;
    const char* Format;
};

const TLayoutCase LayoutCases[] = {
    {"own", 9, OwnFormatName},
    {"fixed columns", 1, "CSV"},
    {"separated", 2, "ADIF"},
    {"columns in text", 3, "TXT"},
    {"QW", 4, "QW"},
    {"SWISSLOG", 4, "SWISSLOG (DOS)"},
    {"WINLOG", 4, "WINLOG 2"},
    {"DXLOG", 4, "DXLOG 6.8"},
    {"texts 6", 6, "TEXTE"},
    {"separated variable", 7, "ADIF"},
    {"texts 8", 8, "WIN-ZALIX32"},
};

// Columns 255 characters wide reach far beyond the record; every key takes a column of its own.
void UseLayout(const TLayoutCase& c) {
    TLogbookDefinition& d = CurrentProject->Logbook;
    PutShortStr(d.FormatName, 10, c.Format);
    d.LayoutType = c.Layout;
    d.Separator = ';';
    for (int i = 0; i < 52; ++i) {
        d.FieldTable[i].FieldLength = 255;
        d.LogKeyFields[i] = static_cast<uint8_t>(i + 1);
        d.WorkKeyFields[i] = static_cast<uint8_t>(52 - i);
    }
}

// Everything the key builders and the field reader make of one record.
std::vector<std::string> EverythingRead(const TQsoRecord* record, bool withFields) {
    std::vector<std::string> out;
    for (uint16_t k = 1; k <= 53; ++k) {
        std::string key = "-";
        LogbookQsoKeyBuilder(record, k, key);
        out.push_back(key);
        key = "-";
        SelectedQsoKeyBuilder(record, k, key);
        out.push_back(key);
    }
    if (!withFields) return out;
    for (int f = 0; f <= 70; ++f) {
        for (uint16_t selector : {1, 2}) {
            std::string v;
            QsoFieldByNumber(1, static_cast<TQsoFieldNo>(f), selector, v, record);
            out.push_back(v);
        }
    }
    return out;
}

TEST_F(TLogbookKeyTest, DamagedRecordsAreReadWithinTheirBuffer) {
    // The catalogue gets a column on every field, so the key builders walk for each of them.
    for (int i = 0; i < 50; ++i) {
        CurrentProject->FieldCatalogue[i].FieldNo = static_cast<uint8_t>(i < 45 ? i + 1 : i + 15);
        CurrentProject->FieldCatalogue[i].KeyLength = static_cast<uint8_t>(1 + i % 12);
    }
    for (const TLayoutCase& layout : LayoutCases) {
        UseLayout(layout);
        for (const THostileRecord& h : HostileRecords()) {
            SCOPED_TRACE(std::string(layout.Name) + ", " + h.Name);
            TRecordBytes r;
            r.SetUsed(h.Used);
            r.Bytes[23] = 0xFF; // a row text of the full 255 characters for layouts 1 to 3
            h.Fill(r.Tagged());
            int32_t number = 4711;
            std::memcpy(r.Bytes.get() + 4, &number, 4);
            const std::vector<std::string> read = EverythingRead(r.Record(), true);
            EXPECT_EQ(read[0], LongToKey5(4711));
        }
    }
}

// The keys depend on the bytes within the used length only: what the buffer holds beyond it (left
// from a longer record read before, or zeros when an index is built anew) changes no key.
TEST_F(TLogbookKeyTest, BytesBeyondTheUsedLengthChangeNoKey) {
    for (const TLayoutCase& layout : LayoutCases) {
        if (layout.Layout < 6) continue; // the layouts whose rows the used length bounds
        UseLayout(layout);
        for (int32_t used : {0, 1, 5, 40, 7999}) {
            SCOPED_TRACE(std::string(layout.Name) + ", used length " + std::to_string(used));
            // The row: a few texts cut off at the used length (a used length of 1 cuts the first).
            TRecordBytes clean;
            clean.SetUsed(used);
            uint8_t* t = clean.Tagged();
            const uint8_t row[] = {4,   'D', 'L', '1', 'X', 0,   6,   'A', ';',
                                   'B', ';', 'C', 'D', 9,   'L', 'O', 'N', 'G'};
            std::memcpy(t, row, std::min<size_t>(sizeof row, static_cast<size_t>(used)));
            TRecordBytes stale;
            std::memcpy(stale.Bytes.get(), clean.Bytes.get(), QsoBufferSize);
            // What a longer record left: entries and texts that would read as values.
            for (int at = used; at + 6 <= QsoTaggedMax; at += 6) {
                const uint8_t left[] = {6, static_cast<uint8_t>(1 + at / 6 % 70), ';', 'S', 'T', 'A'};
                std::memcpy(stale.Tagged() + at, left, 6);
            }
            // The field reader of layouts 6 and 8 still reads a text that starts within the used
            // length to its end, so only their keys are compared.
            const bool fields = layout.Layout != 6 && layout.Layout != 8;
            EXPECT_EQ(EverythingRead(stale.Record(), fields), EverythingRead(clean.Record(), fields));
        }
    }
}

} // namespace
