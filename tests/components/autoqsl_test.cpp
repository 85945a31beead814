// The automatic QSL-sent mark over a real own-format logbook.
#include "components/autoqsl.h"
#include "datafiles/catalogreference.h"
#include "engine/opstring.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <array>

namespace {

// The rules, switches and mark are globals, so they are saved before each test and put back after
// it. Each test starts with no rule and no category on but all bands allowed, and turns on just
// what it examines.
class TAutoQslTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        // Saved follows the parameter order of SetRules, because TearDown passes the values back
        // by index; changing one order without the other would restore the wrong rules.
        Saved = {AutoQslNewCallOption,    AutoQslFirstWorked,       AutoQslBandNotWorked,
                 AutoQslBandNotConfirmed, AutoQslBandModeNotWorked, AutoQslBandModeNotConfirmed};
        SavedCategories = AutoQslCategorySwitches;
        SavedBands = AutoQslBandSwitches;
        SavedMark = AutoQslMark;
        AutoQslMark = 'A';
        SetRules(false, false, false, false, false, false);
        AutoQslCategorySwitches.fill(false);
        AutoQslBandSwitches.fill(true);
        // Opening comes last: if it fails, SetUp returns here and TearDown still runs, by then
        // with every value saved.
        ASSERT_TRUE(OpenLogbookQsoFile());
    }
    void TearDown() override {
        SetRules(Saved[0], Saved[1], Saved[2], Saved[3], Saved[4], Saved[5]);
        AutoQslCategorySwitches = SavedCategories;
        AutoQslBandSwitches = SavedBands;
        AutoQslMark = SavedMark;
        TLogbookTest::TearDown();
    }
    static void SetRules(bool newCall, bool first, bool band, bool bandConfirmed, bool bandMode,
                         bool bandModeConfirmed) {
        AutoQslNewCallOption = newCall;
        AutoQslFirstWorked = first;
        AutoQslBandNotWorked = band;
        AutoQslBandNotConfirmed = bandConfirmed;
        AutoQslBandModeNotWorked = bandMode;
        AutoQslBandModeNotConfirmed = bandModeConfirmed;
    }
    // Adds a QSO and gives the mark decided for it, checking that the logbook is left as it was.
    char AddAndMark(const std::string& call, const std::string& date, const std::string& frequency) {
        // Stores an SSB QSO with the frequency in field 18 and asks for the mark afterwards, so
        // the decision must not count the new QSO itself as an earlier contact. The QSOs stay in
        // the logbook, which makes the order of calls within a test matter.
        NewQso(call, date, "12:00:00");
        SetQsoField(1, 18, 1, frequency);
        SetQsoField(1, 16, 1, "SSB");
        AddQso(1, 1);
        EXPECT_EQ(DbShellStatus, 0);
        // The copy and the position are taken after the QSO is added and before the decision.
        // Searching for earlier QSOs must leave both the buffer and the current record as they
        // were, or the update below would write to the wrong QSO.
        const TQsoRecord before = *LogbookQso;
        const int32_t ref = LogbookFile->CurrentRef();
        const char mark = AutoQslSendMark();
        EXPECT_EQ(std::memcmp(&before, LogbookQso, sizeof before), 0) << "buffer unchanged";
        EXPECT_EQ(LogbookFile->CurrentRef(), ref) << "position unchanged";
        // '\0' means no mark. Any other result is written to field 13, so later decisions find the
        // logbook with the earlier marks in it.
        if (mark != '\0') {
            SetQsoField(1, 13, 1, std::string(1, mark));
            UpdateQso(1, 1);
        }
        return mark;
    }

    std::array<bool, 6> Saved{};
    std::array<bool, 19> SavedCategories{};
    std::array<bool, 17> SavedBands{};
    char SavedMark = 'A';
};

TEST_F(TAutoQslTest, FirstQsoOfACallIsMarked) {
    SetRules(true, false, false, false, false, false);
    EXPECT_EQ(AddAndMark("DL1ABC", "01.02.2024", "14.200"), 'A');
    EXPECT_EQ(AddAndMark("DL1ABC", "02.02.2024", "14.200"), '\0');
    EXPECT_EQ(AddAndMark("AA1A", "03.02.2024", "14.200"), 'A');
    EXPECT_EQ(AddAndMark("DL1ABCD", "03.02.2024", "14.200"), 'A') << "a longer call is another call";
    ClearQsoRecord(1, 1);
    EXPECT_EQ(AutoQslSendMark(), '\0') << "no call: nothing to decide";
}

TEST_F(TAutoQslTest, NewBandForTheCall) {
    SetRules(false, false, true, false, false, false);
    // With this one category on, the band rule asks whether the call was worked on the band
    // before: 7.100 is new, 7.150 is again 40 m and gets no mark, 14.200 is new once more.
    AutoQslCategorySwitches[10] = true;
    EXPECT_EQ(AddAndMark("DL1ABC", "01.02.2024", "7.100"), 'A');
    EXPECT_EQ(AddAndMark("DL1ABC", "02.02.2024", "7.150"), '\0') << "40 m worked before";
    EXPECT_EQ(AddAndMark("DL1ABC", "03.02.2024", "14.200"), 'A') << "20 m is new";
    // Band switches are indexed by the band's letter counted from 'a'; 20 m is 'e', so this is
    // index 4.
    AutoQslBandSwitches['e' - 'a'] = false;
    EXPECT_EQ(AddAndMark("DL1ABC", "04.02.2024", "14.250"), '\0') << "20 m is switched off";
    EXPECT_EQ(AddAndMark("DL1ABC", "05.02.2024", "99.000"), '\0') << "no band, no mark";
}

// Step C looks at the statistics file: the categories' letters as the statistics give them.
char TestCategoryLetter(uint32_t bit) {
    // Each category is a single bit, and the hook turns it into the letter stored in the
    // statistics record. Bits not listed give '?', a letter that no record in these tests carries,
    // so they cannot match by accident.
    switch (bit) {
    case 1:
        return 'X';
    case 2:
        return 'O';
    case 16:
        return 'I';
    case 4096:
        return 'L';
    case 16384:
        return 'A';
    default:
        return '?';
    }
}

class TAutoQslStatisticsTest : public TAutoQslTest {
protected:
    void SetUp() override {
        TAutoQslTest::SetUp();
        SavedHook = StatCategoryLetterHook;
        StatCategoryLetterHook = TestCategoryLetter;
        SavedModes = AutoQslModeSwitches;
        AutoQslModeSwitches.fill(true);
    }
    void TearDown() override {
        StatCategoryLetterHook = SavedHook;
        AutoQslModeSwitches = SavedModes;
        // Closes until the pointer is null, so a file opened more than once is fully released
        // before the base class takes down the logbook.
        while (StatisticsFile != nullptr)
            CloseStatisticsFile();
        TAutoQslTest::TearDown();
    }
    // A record as the upkeep writes it: the value cut to the 8 characters of the record.
    static void Stat(char letter, const std::string& value, char mode, char band, int32_t confirmed) {
        // Writes one record and closes the file again, so the code under test has to open it by
        // itself. The value is cut as in the real file: "HAMBURGNORD" is stored as "HAMBURGN".
        // Worked is 1 throughout; the confirmed count is up to the caller.
        ASSERT_TRUE(OpenStatisticsFile());
        StatisticsFile->ClearRecord();
        PutShortStr(StatisticsBuffer->Entity, 8, value.substr(0, 8));
        StatisticsBuffer->Category = letter;
        StatisticsBuffer->ModeClass = mode;
        StatisticsBuffer->Band = band;
        StatisticsBuffer->Worked = 1;
        StatisticsBuffer->Confirmed = confirmed;
        StatisticsFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0);
        CloseStatisticsFile();
    }
    // Stores an SSB QSO with the field's value and gives the mark decided for it.
    char MarkFor(uint8_t field, const std::string& value, const std::string& frequency) {
        // Each QSO gets a new call, DL1ABC, DL2ABC and so on, so the call itself was not worked in
        // an earlier case.
        NewQso("DL" + std::to_string(++Calls) + "ABC", "01.02.2024", "12:00:00");
        SetQsoField(1, 18, 1, frequency);
        SetQsoField(1, 16, 1, "SSB");
        SetQsoField(1, field, 1, value);
        AddQso(1, 1);
        EXPECT_EQ(DbShellStatus, 0);
        std::string stored;
        GetQsoField(1, field, 1, stored);
        // The QSO must still hold the full value, for instance all 11 characters of "HAMBURGNORD".
        // Otherwise a match could come from the field being cut and not from the comparison with
        // the statistics.
        EXPECT_EQ(TrimWhite(stored), value) << "the QSO holds the whole value";
        const TQsoRecord before = *LogbookQso;
        const char mark = AutoQslSendMark();
        EXPECT_EQ(std::memcmp(&before, LogbookQso, sizeof before), 0) << "buffer unchanged";
        return mark;
    }

    char (*SavedHook)(uint32_t) = nullptr;
    std::array<bool, 6> SavedModes{};
    int Calls = 0;
};

// Values longer than the statistics record holds are compared by the 8 characters stored, so a
// long LDK or user-log value worked before is not new again.
TEST_F(TAutoQslStatisticsTest, StatisticsCategoriesCompareTheStoredEightCharacters) {
    // The rules that vary between cases; the new-call rule and the confirmed band-and-mode rule
    // stay off for all of them.
    struct TRule {
        bool First, Band, BandConfirmed, BandMode;
    };
    // "BERGDIPXOM1" differs from the stored "BERGDIPL" in the eighth character and is new, while
    // "A 01" must lose its blank to match "A01". On 20 m HAMBURGNORD is confirmed and gets no
    // mark, but BERGDIPLOM1 is worked without confirmation and is marked.
    const struct {
        const char* Name;
        size_t Switch; // position in the list of fields, from 0
        uint8_t Field;
        const char* Value;
        TRule Rule;
        const char* Frequency;
        char Mark;
    } cases[] = {
        {"long LDK worked before", 2, 69, "HAMBURGNORD", {true, false, false, false}, "14.200", '\0'},
        {"long LDK never worked", 2, 69, "BREMENOST1", {true, false, false, false}, "14.200", 'A'},
        {"long user log entry worked before",
         4,
         60,
         "BERGDIPLOM1",
         {true, false, false, false},
         "14.200",
         '\0'},
        {"long user log entry, another 8", 4, 60, "BERGDIPXOM1", {true, false, false, false}, "14.200", 'A'},
        {"DOK with a blank, stored without", 1, 7, "A 01", {true, false, false, false}, "14.200", '\0'},
        {"long LDK worked on 20 m", 2, 69, "HAMBURGNORD", {false, true, false, false}, "14.250", '\0'},
        {"long LDK not yet on 40 m", 2, 69, "HAMBURGNORD", {false, true, false, false}, "7.100", 'A'},
        {"long LDK confirmed on 20 m", 2, 69, "HAMBURGNORD", {false, false, true, false}, "14.250", '\0'},
        {"long user log entry unconfirmed on 20 m",
         4,
         60,
         "BERGDIPLOM1",
         {false, false, true, false},
         "14.250",
         'A'},
        {"long LDK in SSB on 20 m", 2, 69, "HAMBURGNORD", {false, false, false, true}, "14.250", '\0'},
        {"long LDK not in SSB on 40 m", 2, 69, "HAMBURGNORD", {false, false, false, true}, "7.100", 'A'},
    };
    // Mode 'z' with band 'z' is the record over all modes and bands, which the first-worked rule
    // needs; 'b' with 'e' is SSB on 20 m. There is none for 40 m, so the cases on 7.100 are
    // marked.
    Stat('L', "HAMBURGNORD", 'z', 'z', 1);
    Stat('L', "HAMBURGNORD", 'b', 'e', 1);
    Stat('A', "BERGDIPLOM1", 'z', 'z', 0);
    Stat('A', "BERGDIPLOM1", 'b', 'e', 0);
    Stat('O', "A01", 'z', 'z', 0);
    for (const auto& c : cases) {
        // One category is on at a time, so a mark can come only from the field that the case
        // fills.
        AutoQslCategorySwitches.fill(false);
        AutoQslCategorySwitches[c.Switch] = true;
        SetRules(false, c.Rule.First, c.Rule.Band, c.Rule.BandConfirmed, c.Rule.BandMode, false);
        EXPECT_EQ(MarkFor(c.Field, c.Value, c.Frequency), c.Mark) << c.Name;
    }
}

} // namespace
