// Upkeep of the statistics file over a real own-format logbook.
#include "stats/statupkeep.h"

#include "core/progress.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/globrout.h"
#include "engine/isamformat.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <tuple>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace {

// A statistics record as the tests compare it: key-1 text, counts, stored DXCC prefix.
struct TStatRow {
    // Mode class 'z' with band 'z' marks an entity's total over all modes and bands; the other
    // rows count one mode class on one band.
    std::string Category, Entity, DxccPrefix;
    char ModeClass, Band;
    // Counts of QSOs, not of entities: all of them, the confirmed ones, and the same two again for
    // QSOs with the continent "EU".
    int32_t Worked, Confirmed, WorkedEu, ConfirmedEu;
    // Compares all the fields, so a row written out in a test also fixes the European counts and
    // the stored prefix.
    bool operator==(const TStatRow&) const = default;
};

// Lets a failed comparison print the rows. It has to stand in the namespace of TStatRow for the
// test library to find it.
std::ostream& operator<<(std::ostream& out, const TStatRow& r) {
    return out << r.Category << " '" << r.Entity << "' " << r.DxccPrefix << " " << r.ModeClass << r.Band
               << " " << r.Worked << "/" << r.Confirmed << "/" << r.WorkedEu << "/" << r.ConfirmedEu;
}

// Sets up an open logbook with area 1 named "DOK" and the own prefix "DL". Tests store QSOs with
// Store or AddCounted and read the resulting statistics back with Rows.
class TStatUpkeepTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        // These names are globals that outlive a test, so TearDown puts the saved values back.
        SavedArea1 = Area1Name;
        SavedOwnDxcc = OwnDxccPrefix;
        Area1Name = "DOK";
        OwnDxccPrefix = "DL";
        ASSERT_TRUE(OpenLogbookQsoFile());
    }
    void TearDown() override {
        // A test that breaks off at an ASSERT leaves its files open. Closing until the pointer is
        // null undoes more than one open as well.
        while (StatisticsFile != nullptr)
            CloseStatisticsFile();
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        Area1Name = SavedArea1;
        OwnDxccPrefix = SavedOwnDxcc;
        // A flag left set would otherwise be carried into the next test.
        ImportCancelFlag = false;
        TLogbookTest::TearDown();
    }

    struct TQso {
        // Without changes this is a German SSB QSO on 20 m, not confirmed and with no locator or
        // DOK. Tests change only the fields they are about.
        std::string Call = "DL1ABC", Date = "01.02.2024", Time = "12:00:00", Prefix = "DL", Continent = "EU",
                    Cq = "14", Locator, Dok, Qsl, Mode = "SSB", Frequency = "14.200", Iota, Wae, Itu, Ldk,
                    UserLog1;
    };

    // The QSO in the logbook file's buffer and stored.
    static void Store(const TQso& q) {
        NewQso(q.Call, q.Date, q.Time);
        // The numbers are the logbook's field numbers. Field 12 holds the QSL mark, 16 the mode
        // and 18 the frequency.
        const std::pair<uint8_t, std::string> fields[] = {
            {3, q.Prefix}, {4, q.Cq},   {5, q.Continent}, {6, q.Locator}, {7, q.Dok},
            {10, q.Iota},  {11, q.Wae}, {12, q.Qsl},      {16, q.Mode},   {18, q.Frequency},
            {21, q.Itu},   {69, q.Ldk}, {60, q.UserLog1}};
        for (const auto& [field, text] : fields)
            if (!text.empty()) SetQsoField(1, field, 1, text);
        AddQso(1, 1);
        // An ASSERT here ends only Store; the calling test goes on.
        ASSERT_EQ(DbShellStatus, 0);
    }

    // StatisticsAddQso takes the QSO that Store has left in the logbook's buffer, so nothing may
    // move the logbook between the two calls. The counters start at zero and tell what this one
    // QSO brought.
    static TNewEntityCounters AddCounted(const TQso& q) {
        Store(q);
        TNewEntityCounters counters{};
        StatisticsAddQso(0, counters);
        return counters;
    }

    // Reads the records in the order of key 1, limited to one category unless the argument is
    // '\0'. It opens and closes the statistics file itself and leaves DbShellStatus as the end of
    // the walk set it.
    static std::vector<TStatRow> Rows(char category = '\0') {
        std::vector<TStatRow> rows;
        EXPECT_TRUE(OpenStatisticsFile());
        for (StatisticsFile->ReadFirst(1); DbShellStatus == 0; StatisticsFile->ReadNext(1)) {
            const TStatRecord& r = *StatisticsBuffer;
            if (category != '\0' && r.Category != category) continue;
            rows.push_back({std::string(1, r.Category), GetShortStr(r.Entity, 8),
                            GetShortStr(r.DxccPrefix, 6), r.ModeClass, r.Band, r.Worked, r.Confirmed,
                            r.WorkedEu, r.ConfirmedEu});
        }
        CloseStatisticsFile();
        return rows;
    }

    // Rows that share category, entity, mode class and band and differ only in the DXCC prefix
    // come from key 1 in the order they were added. Sorting by the prefix as well makes two files
    // comparable whatever that order was.
    static std::vector<TStatRow> SortedRows() {
        std::vector<TStatRow> rows = Rows();
        std::sort(rows.begin(), rows.end(), [](const TStatRow& a, const TStatRow& b) {
            return std::tie(a.Category, a.Entity, a.ModeClass, a.Band, a.DxccPrefix) <
                   std::tie(b.Category, b.Entity, b.ModeClass, b.Band, b.DxccPrefix);
        });
        return rows;
    }

    // A rebuild writes the file the upkeep wrote, its data bytes and every index walk, and shows the
    // upkeep's counters at its end.
    void ExpectRebuildRewrites(const std::string& data, const std::vector<std::string>& walks, int32_t qsos,
                               const TNewEntityCounters& upkept, const std::string& what) const;

    // Returns the whole file from the test's directory, or an empty string when there is no such
    // file.
    std::string FileBytes(const std::string& name) const {
        std::ifstream in(Dir.Path() + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string SavedArea1, SavedOwnDxcc;
};

TEST_F(TStatUpkeepTest, FirstQsoOfAnEntityCreatesItsTotalAndModeBandRecords) {
    // The logbook number goes into the name of the statistics file: 12 gives "QVST0012.DAT".
    CurrentLogbookNumber = 12;
    TQso q;
    q.Qsl = "J";
    const TNewEntityCounters counters = AddCounted(q);
    EXPECT_TRUE(OsFileExists(Dir.Path() + "QVST0012.DAT"));
    EXPECT_FALSE(OsFileExists(Dir.Path() + "QVST0001.DAT")) << "another logbook's file stays untouched";

    const std::vector<TStatRow> dxcc = Rows('X');
    ASSERT_EQ(dxcc.size(), 2u);
    EXPECT_EQ(dxcc[0], (TStatRow{"X", "DL", "", 'b', 'e', 1, 1, 1, 1})) << "SSB on 20 m";
    EXPECT_EQ(dxcc[1], (TStatRow{"X", "DL", "", 'z', 'z', 1, 1, 1, 1}));
    // Continent and CQ zone get two records each as well, one for SSB on 20 m and one total.
    EXPECT_EQ(Rows('C').size(), 2u);
    EXPECT_EQ(Rows('W').size(), 2u);
    EXPECT_EQ(counters[NewContinentCount], 1);
    EXPECT_EQ(counters[NewCqZoneCount], 1);
    EXPECT_EQ(counters[NewDxccCount], 0) << "DL is not in this empty prefix table";

    TQso again = q;
    again.Time = "12:05:00";
    // The second QSO is not confirmed, so the total goes to 2 worked while the confirmed count
    // stays at 1.
    again.Qsl = "N";
    const TNewEntityCounters second = AddCounted(again);
    EXPECT_EQ(second, TNewEntityCounters{}) << "nothing new the second time";
    EXPECT_EQ(Rows('X')[1], (TStatRow{"X", "DL", "", 'z', 'z', 2, 1, 2, 1}));
}

TEST_F(TStatUpkeepTest, LocatorCountsInItsThreeCategories) {
    TQso q;
    q.Locator = "JN48QR";
    AddCounted(q);
    // Category 'M' holds the first four characters, 'K' all six and 'G' the first two. Index 0 is
    // enough here because only one locator has been counted.
    EXPECT_EQ(Rows('M')[0].Entity, "JN48");
    EXPECT_EQ(Rows('K')[0].Entity, "JN48QR");
    EXPECT_EQ(Rows('G')[0].Entity, "JN");

    q.Call = "DL2XYZ";
    q.Locator = "JO4";
    AddCounted(q);
    EXPECT_EQ(Rows('M').size(), 2u) << "a locator of three characters counts only as a field";
    EXPECT_EQ(Rows('K').size(), 2u);
    // Two fields, JN and JO, with a mode and band record and a total each make four rows; the
    // other two categories still hold only JN48 and JN48QR.
    EXPECT_EQ(Rows('G').size(), 4u);
}

TEST_F(TStatUpkeepTest, ConfirmedAndEuropeanMarks) {
    // "J" and "Y" confirm in either case, and so does the byte 0xFB; "N", nothing and a blank do
    // not. The confirmed European count needs both the mark and the continent "EU".
    const struct {
        const char* Qsl;
        const char* Continent;
        int32_t Confirmed, WorkedEu, ConfirmedEu;
    } cases[] = {
        {"j", "EU", 1, 1, 1}, {"Y", "EU", 1, 1, 1}, {"\xFB", "AS", 1, 0, 0},
        {"N", "EU", 0, 1, 0}, {"", "EU", 0, 1, 0},  {" ", "NA", 0, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        TQso q;
        // A prefix of its own for each case, P0 to P5, gives a total that holds just this one QSO.
        q.Prefix = "P" + std::to_string(n++);
        q.Qsl = c.Qsl;
        q.Continent = c.Continent;
        AddCounted(q);
        const std::vector<TStatRow> rows = Rows('X');
        // Looks for the total row, whose band is 'z', because the prefix also has a row for its
        // mode and band.
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const TStatRow& r) { return r.Entity == q.Prefix && r.Band == 'z'; });
        ASSERT_NE(it, rows.end()) << q.Prefix;
        EXPECT_EQ(it->Confirmed, c.Confirmed) << "QSL '" << c.Qsl << "'";
        EXPECT_EQ(it->WorkedEu, c.WorkedEu) << c.Continent;
        EXPECT_EQ(it->ConfirmedEu, c.ConfirmedEu) << c.Qsl << " " << c.Continent;
    }
}

TEST_F(TStatUpkeepTest, EntitiesThatAreNotCounted) {
    TQso q;
    q.Prefix = "-";
    q.Cq = "--";
    q.Continent = "--";
    q.Iota = "LA-001";
    AddCounted(q);
    EXPECT_TRUE(Rows('X').empty()) << "a prefix beginning below the digit zero";
    EXPECT_TRUE(Rows('W').empty());
    EXPECT_TRUE(Rows('C').empty());
    EXPECT_TRUE(Rows('I').empty());

    q.Call = "DL1ABC/MM";
    q.Prefix = "DL";
    q.Iota = "EU-042";
    // Store is used without counting so that the statistics file can be seen closed both before
    // and after StatisticsAddQso.
    Store(q);
    ASSERT_EQ(StatisticsFile, nullptr);
    TNewEntityCounters counters{};
    StatisticsAddQso(0, counters);
    EXPECT_EQ(StatisticsFile, nullptr) << "a suffix with flag 0 opens no file";
    EXPECT_TRUE(Rows().empty());
}

TEST_F(TStatUpkeepTest, OwnFormatDokCarriesTheDxccPrefixAndFollowsTheDokRule) {
    TQso q;
    // The blank inside the DOK is dropped: "A 01" is counted as "A01".
    q.Dok = "A 01";
    q.Ldk = "HH";
    const TNewEntityCounters counters = AddCounted(q);
    const std::vector<TStatRow> dok = Rows('O');
    ASSERT_EQ(dok.size(), 2u);
    EXPECT_EQ(dok[1], (TStatRow{"O", "A01", "DL", 'z', 'z', 1, 0, 1, 0}));
    EXPECT_EQ(counters[NewDokCount], 1);
    EXPECT_EQ(counters[NewLdkCount], 1);
    ASSERT_TRUE(OpenStatisticsFile());
    // Key 4 is the category, the DXCC prefix filled to six characters, the entity filled to eight,
    // then mode class and band.
    StatisticsFile->ReadFind(4, "ODL    A01     zz");
    EXPECT_EQ(DbShellStatus, 0) << "found by key 4";
    CloseStatisticsFile();

    reinterpret_cast<uint8_t*>(CurrentProject)[ProjectDokCheckModeOffset] = 2;
    q.Call = "F1ABC";
    q.Prefix = "F";
    q.Dok = "B02";
    AddCounted(q);
    // Still the two rows of A01: B02 would have added two more.
    EXPECT_EQ(Rows('O').size(), 2u) << "rule 2: a French QSO counts no DOK";
    q.Call = "DL2ABC";
    // This QSO passes rule 2, so B02 comes in now with its two rows.
    q.Prefix = "DLDM";
    AddCounted(q);
    EXPECT_EQ(Rows('O')[2].DxccPrefix, "DL") << "DLDM is kept as DL";
}

TEST_F(TStatUpkeepTest, AddThenRemoveRestoresTheFile) {
    TQso base;
    base.Locator = "JN48QR";
    base.Dok = "A01";
    base.Qsl = "J";
    base.Iota = "EU-001";
    base.UserLog1 = "X1";
    AddCounted(base);
    const std::vector<TStatRow> before = Rows();
    ASSERT_TRUE(OpenStatisticsFile());
    CloseStatisticsFile();
    const std::string bytes = FileBytes("QVST0001.DAT");

    // The same entities once more: only counts change, and change back.
    TQso same = base;
    same.Time = "13:00:00";
    AddCounted(same);
    EXPECT_NE(Rows(), before);
    // The buffer still holds the QSO that AddCounted stored, and this is the one taken out of the
    // counts. The QSO itself stays in the logbook.
    StatisticsRemoveQso(0);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(FileBytes("QVST0001.DAT"), bytes) << "byte for byte";

    // New entities everywhere: their records go again.
    TQso other;
    other.Call = "JA1XYZ";
    other.Prefix = "JA";
    other.Continent = "AS";
    other.Cq = "25";
    other.Locator = "PM95";
    other.Mode = "CW";
    other.Frequency = "7.010";
    other.Qsl = "Y";
    // JA shares no entity with the first QSO, so taking it out has to delete records and not just
    // lower counts.
    AddCounted(other);
    StatisticsRemoveQso(0);
    EXPECT_EQ(Rows(), before);

    // A record that is missing is passed over.
    StatisticsRemoveQso(0);
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(Responder.Texts().empty());
}

TEST_F(TStatUpkeepTest, FilesThatCannotBeOpenedAreReported) {
    Store(TQso{});
    // With this number the statistics file cannot be opened. The QSO is stored before the change,
    // so the logbook itself is not affected.
    CurrentLogbookNumber = -1;
    // Adding, removing and rebuilding show one message each, so three answers are queued.
    for (int i = 0; i < 3; ++i)
        Responder.AnswerButton("OK");
    TNewEntityCounters counters{};
    StatisticsAddQso(0, counters);
    StatisticsRemoveQso(0);
    EXPECT_EQ(counters, TNewEntityCounters{});
    // A rebuild that cannot start must not pass for one that ran.
    RebuildStatistics();
    ASSERT_EQ(Responder.Texts().size(), 3u);
    for (const std::string& text : Responder.Texts())
        EXPECT_EQ(text, "Statistik konnte nicht aktualisiert werden!");
}

// Records what a rebuild reports to its window: the number of QSOs at the start, the steps
// between, and the count and counters at the end.
struct TRecordingDisplay : TStatisticsRebuildDisplay {
    bool StopsOnCancel() const override { return true; }
    void Start(int32_t qsoCount) override { Started = qsoCount; }
    void Progress(int32_t count, const TNewEntityCounters&) override {
        ++Steps;
        // Progress is reported at full tens only, which is why the number of steps can be checked
        // as the count divided by ten.
        EXPECT_EQ(count % 10, 0);
    }
    void Finish(int32_t count, const TNewEntityCounters& counters) override {
        Finished = count;
        Counters = counters;
    }
    // The value -1 tells a call that never came from one with a count of 0.
    int32_t Started = -1, Finished = -1, Steps = 0;
    TNewEntityCounters Counters{};
};
// The lambdas set as hooks capture nothing and reach the test's display through this pointer. The
// display is a local object, so the hook has to be cleared before the test ends.
TRecordingDisplay* Display = nullptr;

// A few hundred generated QSOs, some changed and some deleted along the way, counted QSO by QSO,
// give the same file as a rebuild.
TEST_F(TStatUpkeepTest, RebuildEqualsUpkeepQsoByQso) {
    std::mt19937 random(4711);
    // Picks one text at random. A text listed more than once comes up more often: with three empty
    // suffixes out of six, about half of the calls have none.
    auto pick = [&](std::initializer_list<const char*> list) {
        return std::string(*(list.begin() + random() % list.size()));
    };
    auto make = [&](int i) {
        TQso q;
        q.Call = pick({"DL", "F", "G", "JA", "W", "OE"}) + std::to_string(random() % 9) + "AB" +
                 std::string(1, static_cast<char>('A' + random() % 26)) +
                 pick({"", "", "", "/P", "/MM", "/AM"});
        // The lists mix usual values with odd ones, such as an empty prefix, "DLDM", a continent
        // of "--" or a locator of three characters, so that uncounted entities take part too.
        q.Prefix = pick({"DL", "F", "G", "JA", "K", "OE", "DLDM", ""});
        q.Continent = pick({"EU", "EU", "AS", "NA", "--", ""});
        q.Cq = pick({"14", "25", "05", "--", ""});
        q.Locator = pick({"JN48QR", "JO62MM", "JN48", "IO91", "JN4", "", "PM95VQ"});
        q.Dok = pick({"A01", "B 02", "", "", "Z99"});
        q.Qsl = pick({"J", "N", "", "y", "\xFB"});
        q.Mode = pick({"SSB", "CW", "RTTY", "FM", "PSK31"});
        q.Frequency = pick({"14.200", "7.010", "3.600", "145.500", "28.400", "99.000"});
        q.Iota = pick({"", "", "EU-001", "AS-007", "LX-000"});
        q.Ldk = pick({"", "HH", "B"});
        q.UserLog1 = pick({"", "", "X1", "X2"});
        q.Date =
            FormatDatePicture("dd.mm.yyyy", EncodeDayNumber(1, 1, 2020) + static_cast<int>(random() % 900));
        // QSO i gets minute i of the day: i = 61 gives 01:01:00.
        q.Time = FormatLongPicture("@@", i / 60 % 24) + ":" + FormatLongPicture("@@", i % 60) + ":00";
        return q;
    };
    TNewEntityCounters counters{};
    for (int i = 0; i < 300; ++i) {
        Store(make(i));
        StatisticsAddQso(0, counters);
        if (i % 7 == 3) {
            // A change: old state out, write, new state in.
            StatisticsRemoveQso(0);
            // Field 12 is the QSL mark and field 6 the locator, so a change can alter confirmed
            // counts and move the QSO to other locator records.
            SetQsoField(1, 12, 1, pick({"J", "N"}));
            SetQsoField(1, 6, 1, pick({"JO40", "KP20LE", ""}));
            UpdateQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
            StatisticsAddQso(0, counters);
        } else if (i % 11 == 5) {
            // The QSO leaves the statistics while the buffer still holds it, and the logbook only
            // after that.
            StatisticsRemoveQso(0);
            DeleteQso(1, 1, false);
            ASSERT_EQ(DbShellStatus, 0);
        }
    }
    // Records of one key-1 text (DOK and LDK of several DXCC prefixes) stand in the order they came.
    const std::vector<TStatRow> upkept = SortedRows();
    ASSERT_GT(upkept.size(), 100u);
    EXPECT_GT(counters[NewDokCount], 0);

    TRecordingDisplay display;
    Display = &display;
    StatisticsRebuildDisplayHook = [] { return static_cast<TStatisticsRebuildDisplay*>(Display); };
    RebuildStatistics();
    StatisticsRebuildDisplayHook = nullptr;
    EXPECT_EQ(display.Started, QsoCount(1, 1));
    EXPECT_EQ(display.Finished, QsoCount(1, 1));
    // Whole tens only, so a remainder of up to nine QSOs brings no further step.
    EXPECT_EQ(display.Steps, display.Finished / 10);
    EXPECT_EQ(SortedRows(), upkept);
    EXPECT_EQ(LogbookFile != nullptr, true) << "the logbook file stays open for its owner";
    EXPECT_TRUE(Responder.Texts().empty());
}

// The data file's bytes without the flush generation, which counts flushes rather than contents.
std::string Unstamped(std::string bytes) {
    // The stamp takes two bytes. The second condition keeps the loop inside the text when the file
    // is shorter than that or empty.
    for (size_t i = DataStampOffset; i < DataStampOffset + sizeof(uint16_t) && i < bytes.size(); ++i)
        bytes[i] = '\0';
    return bytes;
}

// Every index walked in its order: the keys with the records they lead to. (The index pages' layout
// depends on when the pages were flushed, so the walk is compared rather than the bytes.)
std::vector<std::string> KeyWalks() {
    std::vector<std::string> walks;
    EXPECT_TRUE(OpenStatisticsFile());
    // Walks the keys 1 to 6; the walk of key k is stored at index k - 1.
    for (uint16_t k = 1; k <= 6; ++k) {
        std::string walk;
        for (StatisticsFile->ReadFirst(k); DbShellStatus == 0; StatisticsFile->ReadNext(k)) {
            std::string key;
            StatisticsFile->BuildKey(k, key);
            // The whole record follows its key, so a key that leads to a record with other
            // contents shows up as a difference too.
            walk +=
                key + "|" + std::string(reinterpret_cast<const char*>(StatisticsBuffer), sizeof(TStatRecord));
        }
        walks.push_back(walk);
    }
    // Each walk ends with a status other than zero, which a later check would take for a failure.
    DbShellStatus = 0;
    CloseStatisticsFile();
    return walks;
}

// Runs one rebuild with a recording display and compares count, new-entity counters, data and
// walks with what the upkeep left. It is defined down here because it needs the display and the
// two helpers above, which come after the class.
void TStatUpkeepTest::ExpectRebuildRewrites(const std::string& data, const std::vector<std::string>& walks,
                                            int32_t qsos, const TNewEntityCounters& upkept,
                                            const std::string& what) const {
    TRecordingDisplay display;
    Display = &display;
    StatisticsRebuildDisplayHook = [] { return static_cast<TStatisticsRebuildDisplay*>(Display); };
    RebuildStatistics();
    StatisticsRebuildDisplayHook = nullptr;
    EXPECT_EQ(display.Finished, qsos) << what;
    EXPECT_EQ(display.Counters, upkept) << what;
    // The comparison stands inside EXPECT_TRUE so that a difference does not print the whole
    // binary contents.
    EXPECT_TRUE(Unstamped(FileBytes("QVST0001.DAT")) == data) << "data file, " << what;
    EXPECT_TRUE(KeyWalks() == walks) << "index, " << what;
}

// QSOs stored in date order and counted one by one leave the file (data and index) that a rebuild
// writes (its data byte for byte but the flush generation, its indexes walked), and the same
// new-entity counts; a second rebuild over the full file too.
TEST_F(TStatUpkeepTest, RebuildWritesTheFileOfTheUpkeepByteForByte) {
    std::mt19937 random(22);
    auto pick = [&](std::initializer_list<const char*> list) {
        return std::string(*(list.begin() + random() % list.size()));
    };
    TNewEntityCounters upkept{};
    for (int i = 0; i < 400; ++i) {
        TQso q;
        q.Call = pick({"DL", "F", "G", "JA", "W", "DA"}) + std::to_string(random() % 9) + "X" +
                 std::string(1, static_cast<char>('A' + random() % 26)) + pick({"", "", "/P", "/MM"});
        q.Prefix = pick({"DL", "F", "G", "JA", "K", "DLDM", "", "-"});
        q.Continent = pick({"EU", "AS", "NA", "--", ""});
        q.Cq = pick({"14", "25", "05", "--"});
        q.Locator = pick({"JN48QR", "jo62mm", "JN48", "IO91", "", "PM95VQ"});
        q.Dok = pick({"A01", "B 02", "", "Z99", "/"});
        q.Qsl = pick({"J", "N", "", "y"});
        q.Mode = pick({"SSB", "CW", "FT8"});
        q.Frequency = pick({"14.200", "7.010", "145.500", "28.400"});
        q.Iota = pick({"", "EU-001", "LX-000"});
        q.Wae = pick({"", "IT9", "GM"});
        q.Ldk = pick({"", "HH", "B"});
        q.UserLog1 = pick({"", "X1", "X2"});
        // Three QSOs a day, at 8, 9 and 10 o'clock, put the QSOs in date order as they are stored:
        // i = 4 falls on 2 January 2020 at 09:00. A rebuild counts in date order, and the same
        // bytes come out only if the upkeep met the QSOs in that order too.
        q.Date = FormatDatePicture("dd.mm.yyyy", EncodeDayNumber(1, 1, 2020) + i / 3);
        q.Time = FormatLongPicture("@@", 8 + i % 3) + ":00:00";
        Store(q);
        StatisticsAddQso(0, upkept);
    }
    // Up to here nothing may have been reported, or the reference taken below would come from an
    // incomplete count.
    ASSERT_TRUE(Responder.Texts().empty());
    ASSERT_GT(Rows().size(), 200u);
    const std::string data = Unstamped(FileBytes("QVST0001.DAT"));
    const std::vector<std::string> walks = KeyWalks();
    // Makes sure that the walks to be compared are not empty.
    ASSERT_GT(walks[0].size(), 200 * sizeof(TStatRecord));

    for (int round = 0; round < 2; ++round)
        ExpectRebuildRewrites(data, walks, 400, upkept, "round " + std::to_string(round));
    EXPECT_TRUE(Responder.Texts().empty());
}

// Nearly every QSO with a locator of its own: the three locator categories hold what a plain recount
// of the logbook gives, each index walks every record in its key order, and the rebuild leaves the file
// usable for the upkeep that follows.
TEST_F(TStatUpkeepTest, RebuildOfManyDistinctLocatorsCountsAsARecount) {
    std::mt19937 random(67);
    const char* const modes[] = {"SSB", "CW", "FT8"};
    const char* const frequencies[] = {"14.200", "7.010", "145.500"};
    for (int i = 0; i < 900; ++i) {
        TQso q;
        q.Call = "DL" + std::to_string(i % 10) + "X" + std::string(1, static_cast<char>('A' + i % 26));
        std::string l(6, ' ');
        // The letters and digits stay in the locator's ranges: A to R for the field, 0 to 9 for
        // the square and A to X for the last pair.
        l[0] = static_cast<char>('A' + random() % 18);
        l[1] = static_cast<char>('A' + random() % 18);
        l[2] = static_cast<char>('0' + random() % 10);
        l[3] = static_cast<char>('0' + random() % 10);
        l[4] = static_cast<char>('A' + random() % 24);
        l[5] = static_cast<char>('A' + random() % 24);
        // One QSO in seven has only four characters and adds nothing to category 'K'.
        q.Locator = i % 7 == 0 ? l.substr(0, 4) : l;
        q.Qsl = i % 3 == 0 ? "J" : "";
        q.Mode = modes[random() % 3];
        q.Frequency = frequencies[random() % 3];
        q.Date = FormatDatePicture("dd.mm.yyyy",
                                   EncodeDayNumber(1, 1, 2015) + static_cast<int32_t>(random() % 3000));
        Store(q);
    }
    // The recount: every QSO into its field, square and (six characters) locator, as a total and by
    // its mode class and band.
    std::map<std::tuple<std::string, std::string, char, char>, std::pair<int32_t, int32_t>> expected;
    // Fields 14 and 15 hold the mode class and band letter. The test did not set them; they follow
    // from the stored mode and frequency.
    for (LogbookFile->ReadFirst(1); DbShellStatus == 0; LogbookFile->ReadNext(1)) {
        std::string locator, qsl, mode, band;
        GetQsoField(1, 6, 1, locator);
        GetQsoField(1, 12, 1, qsl);
        GetQsoField(1, 14, 1, mode);
        GetQsoField(1, 15, 1, band);
        // Only "J" and an empty mark were stored here, so this plain comparison covers all the
        // confirmed QSOs.
        const bool confirmed = qsl == "J";
        for (const auto& [category, length] : {std::pair<std::string, size_t>{"G", 2}, {"M", 4}, {"K", 6}}) {
            if (locator.size() < length) continue;
            // Each locator part is counted twice, once in the total 'z', 'z' and once under the
            // QSO's own class and band.
            for (const auto& [m, b] : {std::pair<char, char>{'z', 'z'}, {mode.at(0), band.at(0)}}) {
                auto& counts = expected[{category, locator.substr(0, length), m, b}];
                ++counts.first;
                if (confirmed) ++counts.second;
            }
        }
    }
    DbShellStatus = 0;
    ASSERT_GT(expected.size(), 2000u);

    RebuildStatistics();
    std::map<std::tuple<std::string, std::string, char, char>, std::pair<int32_t, int32_t>> counted;
    size_t locatorRows = 0;
    for (const TStatRow& r : Rows())
        if (r.Category == "G" || r.Category == "M" || r.Category == "K") {
            counted[{r.Category, r.Entity, r.ModeClass, r.Band}] = {r.Worked, r.Confirmed};
            // The map would merge two records with the same key, so the rows are counted
            // separately; a doubled record shows as a difference between the two numbers.
            ++locatorRows;
        }
    EXPECT_EQ(locatorRows, expected.size()) << "one record per entity, mode class and band";
    EXPECT_EQ(counted, expected);
    // Every index walks every record, in its own order.
    ASSERT_TRUE(OpenStatisticsFile());
    const int32_t records = StatisticsFile->RecordCount();
    for (uint16_t k = 1; k <= 6; ++k) {
        int32_t walked = 0;
        std::string previous;
        for (StatisticsFile->ReadFirst(k); DbShellStatus == 0; StatisticsFile->ReadNext(k), ++walked) {
            std::string key;
            StatisticsFile->BuildKey(k, key);
            // Equal neighbours are allowed because several records can share a key. The empty
            // start value is not greater than any key.
            EXPECT_LE(previous, key) << "key " << k;
            previous = key;
        }
        DbShellStatus = 0;
        // A record missing from one index would make that walk shorter than the record count.
        EXPECT_EQ(walked, records) << "key " << k;
    }
    CloseStatisticsFile();
    // The upkeep goes on from the rebuilt file.
    TQso next;
    next.Locator = "JN48QR";
    next.Date = "01.01.2030";
    AddCounted(next);
    std::vector<TStatRow> square = Rows('M');
    // Looks for the total of JN48 among the squares; its other rows belong to single mode classes
    // and bands.
    const auto it = std::find_if(square.begin(), square.end(),
                                 [](const TStatRow& r) { return r.Entity == "JN48" && r.ModeClass == 'z'; });
    ASSERT_NE(it, square.end());
    const auto before = counted.find({"M", "JN48", 'z', 'z'});
    // The random locators may have hit JN48 before, so the expected count is the earlier total
    // plus one, or 1 if there was none.
    EXPECT_EQ(it->Worked, before == counted.end() ? 1 : before->second.first + 1);
    EXPECT_TRUE(Responder.Texts().empty());
}

// FNV-1a of the bytes: a stored expectation of a file too large to spell out.
uint64_t Digest(const std::string& bytes) {
    // Start value and multiplier are the 64-bit constants of the hash, and the product wraps at 64
    // bits. The bytes are read as unsigned because a negative char would be sign-extended and
    // change the upper bits.
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 0x100000001B3ull;
    return h;
}

// QSOs stored out of date order, some deleted so that later ones take their places in the file: the
// rebuild writes the file that the upkeep leaves when it counts them one by one in date order (data
// byte for byte but the flush generation, indexes walked, new-entity counts). Where texts of several
// QSOs give one key ("ABCDEFG H" and "ABCDEFG" cut to eight characters) the record keeps the earliest
// QSO's text by date. The logbook is left on its last QSO by date.
TEST_F(TStatUpkeepTest, RebuildCountsInDateOrderWhateverOrderTheFileHolds) {
    ASSERT_TRUE(OpenPrefixFile());
    const struct {
        const char* Prefix;
        int32_t Until;
    } entries[] = {{"DL", 0}, {"F", 0}, {"JA", 0}, {"OE", EncodeDayNumber(1, 1, 1995)}};
    // The validity of OE ended in 1995, which leaves three entities in the table that are current.
    for (const auto& e : entries) {
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, e.Prefix);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, e.Prefix);
        PrefixBuffer->ValidUntil = e.Until;
        PrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    ClosePrefixFile();
    // The county codes come from the county table by state and county name.
    ASSERT_TRUE(OpenUsCountyFile());
    for (const auto& [state, name, code] :
         {std::tuple{"CA", "ORANGE", "CAORA"}, std::tuple{"NY", "KINGS", "NYKIN"}}) {
        UsCountyFile->ClearRecord();
        // Each text takes a length byte and its full width: the state at 4 with width 2 puts the
        // county at 7, and its width of 25 puts the code at 33.
        PutShortStr(UsCountyBuffer + 4, 2, state);
        PutShortStr(UsCountyBuffer + 7, 25, name);
        PutShortStr(UsCountyBuffer + 33, 6, code);
        UsCountyFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseUsCountyFile();
    // German home calls only count a DOK.
    reinterpret_cast<uint8_t*>(CurrentProject)[ProjectDokCheckModeOffset] = 1;

    // The stored digest further down belongs to exactly this sequence of random numbers. Adding,
    // removing or reordering a pick changes the logbook and with it the digest.
    std::mt19937 random(9);
    auto pick = [&](std::initializer_list<const char*> list) {
        return std::string(*(list.begin() + random() % list.size()));
    };
    for (int i = 0; i < 360; ++i) {
        const std::string call = pick({"DL", "DA", "F", "K", "JA", "OE"}) + std::to_string(random() % 9) +
                                 "Q" + std::string(1, static_cast<char>('A' + random() % 26)) +
                                 pick({"", "", "", "/P", "/MM", "/QRP"});
        // The dates are scattered over 2000 days, so the order in the file is not the order by
        // date.
        const std::string date =
            FormatDatePicture("dd.mm.yyyy", EncodeDayNumber(1, 1, 2018) + static_cast<int>(random() % 2000));
        NewQso(call, date,
               FormatLongPicture("@@", static_cast<int32_t>(random() % 24)) + ":" +
                   FormatLongPicture("@@", static_cast<int32_t>(random() % 60)) + ":00");
        // The list is evaluated from top to bottom, so the order of its rows is part of the
        // generated data as well. "ABCDEFG H" and "ABCDEFG" stand side by side to give two texts
        // for one key.
        const std::pair<uint8_t, std::string> fields[] = {
            {3, pick({"DL", "F", "K", "JA", "OE", "DLDM", ""})},
            {4, pick({"14", "25", "05", "--"})},
            {5, pick({"EU", "EU", "AS", "NA", "--", ""})},
            {6, pick({"JN48QR", "jo62mm", "JN48", "IO91", "JN4", "", "PM95VQ"})},
            {7, pick({"A01", "B 02", "", "Z99", "/"})},
            {8, pick({"", "CA", "NY"})},
            {9, pick({"", "ORANGE", "KINGS"})},
            {10, pick({"", "", "EU-001", "AS-007", "LX-000"})},
            {11, pick({"", "IT9", "GM"})},
            {12, pick({"J", "N", "", "y", "\xFB"})},
            {16, pick({"SSB", "CW", "FT8", "RTTY"})},
            {18, pick({"14.200", "7.010", "145.500", "28.400", ""})},
            {21, pick({"", "28", "7"})},
            {38, pick({"", "SES1", "ABCDEFG H", "ABCDEFG"})},
            {69, pick({"", "HH", "B"})},
            {60, pick({"", "X1", "ABCDEFG H", "ABCDEFG"})},
            {61, pick({"", "Y1"})},
            {65, pick({"", "ABCDEFG H", "ABCDEFG"})}};
        for (const auto& [field, text] : fields)
            if (!text.empty()) SetQsoField(1, field, 1, text);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        // Every sixth turn deletes a QSO: 360 stored less 60 deleted leaves the 300 that the walk
        // below has to meet.
        if (i % 6 == 5) {
            // A QSO somewhere in the logbook goes; its place in the file is taken again.
            FirstQsoBySort(1, 2, 1);
            // The number of steps is at most the QSO count less one, so the walk ends on a QSO
            // that exists.
            for (uint32_t skip = random() % static_cast<uint32_t>(QsoCount(1, 1));
                 skip > 0 && DbShellStatus == 0; --skip)
                NextQsoBySort(1, 2, 1);
            ASSERT_EQ(DbShellStatus, 0);
            DeleteQso(1, 1, false);
            ASSERT_EQ(DbShellStatus, 0);
        }
    }

    // The file of the upkeep: emptied, then every QSO counted in date order.
    ASSERT_TRUE(OpenStatisticsFile());
    StatisticsFile->Erase();
    CloseStatisticsFile();
    TNewEntityCounters upkept{};
    std::string lastCall;
    int32_t walked = 0;
    // Sort 2 walks the logbook by date. The counting in between has to leave the logbook's place
    // in this walk alone.
    for (FirstQsoBySort(1, 2, 1); DbShellStatus == 0; NextQsoBySort(1, 2, 1)) {
        // After the loop this is the call of the last QSO by date, on which the rebuild has to
        // leave the logbook.
        lastCall = Field(2);
        StatisticsAddQso(0, upkept);
        ++walked;
    }
    ASSERT_EQ(walked, 300);
    ASSERT_TRUE(Responder.Texts().empty());
    const std::string data = Unstamped(FileBytes("QVST0001.DAT"));
    const std::vector<std::string> walks = KeyWalks();
    ASSERT_GT(Rows().size(), 200u);
    // Pins the contents of the data file and not just the agreement of two ways to write it. Other
    // generated QSOs, other table entries above or another record layout give another number.
    EXPECT_EQ(Digest(data), 0x7ac374e9e1ac8a97ull) << "the file as the upkeep has always written it";
    EXPECT_EQ(upkept, (TNewEntityCounters{3, 3, 2, 4, 2, 2, 2, 3, 3, 2}))
        << "as the upkeep has always counted";

    TRecordingDisplay display;
    Display = &display;
    StatisticsRebuildDisplayHook = [] { return static_cast<TStatisticsRebuildDisplay*>(Display); };
    // Clears the QSO that the walk left in the buffer, so that the call found there afterwards
    // comes from the rebuild.
    ClearQsoRecord(1, 1);
    RebuildStatistics();
    StatisticsRebuildDisplayHook = nullptr;
    EXPECT_EQ(display.Finished, 300);
    EXPECT_EQ(display.Counters, upkept);
    EXPECT_TRUE(Unstamped(FileBytes("QVST0001.DAT")) == data) << "data file";
    EXPECT_TRUE(KeyWalks() == walks) << "index";
    EXPECT_EQ(Field(2), lastCall);
    EXPECT_TRUE(Responder.Texts().empty());
}

// Thousands of records, most of them met by one QSO (six-character locators, user log texts) and a
// few by hundreds over every mode class and band, from QSOs stored in no order of date: the rebuild
// writes the file the upkeep leaves when it counts them in date order (data byte for byte but the
// flush generation, indexes walked, new-entity counts).
TEST_F(TStatUpkeepTest, RebuildOfThousandsOfRecordsWritesTheFileOfTheUpkeep) {
    std::mt19937 random(303);
    const char* const modes[] = {"SSB", "CW", "FT8", "RTTY", "FM"};
    const char* const frequencies[] = {"1.830", "3.600", "7.010", "14.200", "21.300", "28.400", "145.500"};
    // Letters are drawn from the first n of the alphabet.
    const auto letter = [&](uint32_t n) { return static_cast<char>('A' + random() % n); };
    const auto digit = [&] { return static_cast<char>('0' + random() % 10); };
    for (int i = 0; i < 700; ++i) {
        TQso q;
        q.Call = std::string(i % 3 == 0 ? "JA" : "DL") + digit() + "X" + letter(26);
        // Prefix, continent and zone take only two values each, so their records collect hundreds
        // of QSOs, while the random locators mostly bring new records.
        q.Prefix = i % 3 == 0 ? "JA" : "DL";
        q.Continent = i % 3 == 0 ? "AS" : "EU";
        q.Cq = i % 3 == 0 ? "25" : "14";
        q.Locator = {letter(18), letter(18), digit(), digit(), letter(24), letter(24)};
        q.Qsl = i % 4 == 0 ? "J" : "";
        q.Mode = modes[random() % std::size(modes)];
        q.Frequency = frequencies[random() % std::size(frequencies)];
        q.UserLog1 = i % 2 == 0 ? std::string{'U', letter(26), letter(26)} : std::string();
        q.Date = FormatDatePicture("dd.mm.yyyy",
                                   EncodeDayNumber(1, 1, 2010) + static_cast<int32_t>(random() % 5000));
        q.Time = FormatLongPicture("@@", static_cast<int32_t>(random() % 24)) + ":" +
                 FormatLongPicture("@@", static_cast<int32_t>(random() % 60)) + ":00";
        Store(q);
    }
    ASSERT_TRUE(OpenStatisticsFile());
    // Nothing was counted while the QSOs were stored; emptying the file lets the upkeep begin from
    // nothing.
    StatisticsFile->Erase();
    CloseStatisticsFile();
    TNewEntityCounters upkept{};
    for (FirstQsoBySort(1, 2, 1); DbShellStatus == 0; NextQsoBySort(1, 2, 1))
        StatisticsAddQso(0, upkept);
    DbShellStatus = 0;
    ASSERT_TRUE(Responder.Texts().empty());
    // The six-character locators alone bring up to 1400 records, two for each of the 700 QSOs, and
    // the squares nearly as many again.
    ASSERT_GT(Rows().size(), 3000u);
    const std::string data = Unstamped(FileBytes("QVST0001.DAT"));
    const std::vector<std::string> walks = KeyWalks();
    ExpectRebuildRewrites(data, walks, 700, upkept, "one rebuild");
    EXPECT_TRUE(Responder.Texts().empty());
}

TEST_F(TStatUpkeepTest, RebuildOfAnEmptyLogbookLeavesAnEmptyFile) {
    AddCounted(TQso{});
    // The QSO is deleted without being taken out of the statistics, so its records remain and the
    // rebuild has something to clear away.
    DeleteQso(1, 1, false);
    ASSERT_FALSE(Rows().empty());
    RebuildStatistics();
    EXPECT_TRUE(Rows().empty());
}

TEST_F(TStatUpkeepTest, NewDxccCountsOnlyEntitiesCurrentToday) {
    ASSERT_TRUE(OpenPrefixFile());
    const struct {
        const char* Prefix;
        // A zero leaves that end of the validity open. Z8 becomes valid only five days from today.
        int32_t From, Until;
    } entries[] = {{"DL", 0, 0}, {"Y2", 0, EncodeDayNumber(2, 10, 1990)}, {"Z8", UtcTodayDayNumber() + 5, 0}};
    for (const auto& e : entries) {
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, e.Prefix);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, e.Prefix);
        PrefixBuffer->ValidFrom = e.From;
        PrefixBuffer->ValidUntil = e.Until;
        PrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    ClosePrefixFile();

    TNewEntityCounters counters{};
    TQso q;
    // DL comes twice to show that the second QSO brings no new entity.
    for (const char* prefix : {"DL", "Y2", "Z8", "DL"}) {
        q.Prefix = prefix;
        Store(q);
        // Changes the call for the next QSO; the one being counted is already stored.
        q.Call += "X";
        StatisticsAddQso(0, counters);
    }
    EXPECT_EQ(counters[NewDxccCount], 1) << "DL once; Y2 is deleted, Z8 not yet valid";
    // Three prefixes with a mode and band record and a total each.
    EXPECT_EQ(Rows('X').size(), 6u) << "all of them are counted";
}

// Keeps the last caption and visibility, so the test can see both what was shown and that the
// label is hidden at the end.
struct TRecordingLabel : TProgressLabelControl {
    void SetCaption(const std::string& caption) override { Caption = caption; }
    void SetVisible(bool visible) override { Visible = visible; }
    void Repaint() override {}
    std::string Caption;
    bool Visible = false;
};
struct TRecordingBar : TProgressBarControl {
    void SetMin(int32_t) override {}
    void SetMax(int32_t value) override { Max = value; }
    void SetPosition(int32_t) override {}
    void SetVisible(bool visible) override { Visible = visible; }
    // Stays at -1 until a maximum is set.
    int32_t Max = -1;
    bool Visible = false;
};
TRecordingLabel Label;
TRecordingBar Bar;

// The window whose Stop button the operator presses while the walk shows its first progress.
struct TStoppingDisplay : TRecordingDisplay {
    void Progress(int32_t count, const TNewEntityCounters& counters) override {
        // The base class records the step first, then the flag is raised. The rebuild looks at it
        // before the next QSO, so a first step at 10 QSOs ends the count at 10.
        TRecordingDisplay::Progress(count, counters);
        ImportCancelFlag = true;
    }
};

TEST_F(TStatUpkeepTest, RebuildShowsItsProgressAndStopsOnCancel) {
    TQso q;
    // Thirteen QSOs are enough for one progress step at ten and leave three that a stopped rebuild
    // does not reach.
    for (int i = 0; i < 13; ++i) {
        q.Call = "DL" + std::to_string(i) + "AA";
        q.Time = FormatLongPicture("@@", 10 + i) + ":00:00";
        AddCounted(q);
    }
    const std::vector<TStatRow> counted = Rows();
    GetProgressLabel = [] { return static_cast<TProgressLabelControl*>(&Label); };
    GetProgressBar = [] { return static_cast<TProgressBarControl*>(&Bar); };
    TStoppingDisplay stopping;
    Display = &stopping;
    StatisticsRebuildDisplayHook = [] { return static_cast<TStatisticsRebuildDisplay*>(Display); };
    // Answers the message that the statistics are incomplete, which only the stopped rebuild
    // shows.
    Responder.AnswerButton("OK");
    RebuildStatistics();
    EXPECT_EQ(stopping.Finished, 10) << "the walk stops before the eleventh QSO";
    // Row 1 is the total of DL, the only prefix here, and it holds the ten QSOs counted before the
    // stop.
    EXPECT_EQ(Rows('X')[1].Worked, 10);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Statistik nicht vollst\xE4ndig"})
        << "a stopped rebuild says that the file is partial";
    EXPECT_EQ(Label.Caption, "Aktualisiere Statistik");
    EXPECT_EQ(Bar.Max, 13);
    EXPECT_FALSE(Label.Visible);
    EXPECT_FALSE(Bar.Visible);

    // The statistics window's progress does not look at the flag.
    struct TStatisticsWindowDisplay : TStoppingDisplay {
        // The flag is raised at the tenth QSO here too, but with this answer the rebuild goes on
        // to the thirteenth.
        bool StopsOnCancel() const override { return false; }
    } display;
    Display = &display;
    RebuildStatistics();
    StatisticsRebuildDisplayHook = nullptr;
    GetProgressLabel = nullptr;
    GetProgressBar = nullptr;
    EXPECT_EQ(display.Finished, 13);
    EXPECT_EQ(Rows(), counted);
    // The one text is still that of the stopped rebuild.
    EXPECT_EQ(Responder.Texts().size(), 1u) << "a whole rebuild says nothing";
}

// A Stop pressed during an earlier import leaves the flag set; the next rebuild still counts everything.
TEST_F(TStatUpkeepTest, RebuildClearsAStaleCancelFlag) {
    TQso q;
    for (int i = 0; i < 3; ++i) {
        q.Call = "DL" + std::to_string(i) + "AA";
        AddCounted(q);
    }
    const std::vector<TStatRow> counted = Rows();
    // No display hook is set here, so the rebuild itself has to lower the flag before it counts.
    ImportCancelFlag = true;
    RebuildStatistics();
    EXPECT_EQ(Rows(), counted) << "not an empty file";
    EXPECT_FALSE(ImportCancelFlag);
    EXPECT_TRUE(Responder.Texts().empty());
}

// The statistics file cannot be reopened after it was emptied; the operator declines the retry.
TEST_F(TStatUpkeepTest, ARebuildThatFailsOnTheWaySaysSo) {
    TQso q;
    for (int i = 0; i < 3; ++i) {
        q.Call = "DL" + std::to_string(i) + "AA";
        AddCounted(q);
    }
    struct TFailingDisplay : TRecordingDisplay {
        void Start(int32_t qsoCount) override {
            TRecordingDisplay::Start(qsoCount);
            // The fault begins with Start, when the file has been emptied and no QSO has been
            // counted yet. From then on opening or creating a file with "QVST" in its path fails;
            // a result of 0 lets all other calls through.
            OsSetFaultHook([](TOsCall call, int32_t, const std::string& path) -> uint32_t {
                const bool statistics = path.find("QVST") != std::string::npos;
                return statistics && (call == TOsCall::Open || call == TOsCall::Create) ? OsErrPathNotFound
                                                                                        : 0u;
            });
        }
    } display;
    Display = &display;
    StatisticsRebuildDisplayHook = [] { return static_cast<TStatisticsRebuildDisplay*>(Display); };
    // "&Nein" declines the retry, and "OK" closes the message that the statistics are incomplete.
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("OK");
    RebuildStatistics();
    // The fault has to be gone before Rows opens the statistics file again below.
    OsSetFaultHook(nullptr);
    StatisticsRebuildDisplayHook = nullptr;
    // The rebuild gave up before its first QSO, so the file stays as empty as it was made at the
    // beginning.
    EXPECT_EQ(display.Finished, 0);
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[1], "Statistik nicht vollst\xE4ndig") << "once, not once per QSO";
    EXPECT_TRUE(Rows().empty());
}

} // namespace
