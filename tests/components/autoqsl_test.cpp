// The automatic QSL-sent mark over a real own-format logbook.
#include "components/autoqsl.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <array>

namespace {

class TAutoQslTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        Saved = {AutoQslNewCallOption,    AutoQslFirstWorked,       AutoQslBandNotWorked,
                 AutoQslBandNotConfirmed, AutoQslBandModeNotWorked, AutoQslBandModeNotConfirmed};
        SavedCategories = AutoQslCategorySwitches;
        SavedBands = AutoQslBandSwitches;
        SavedMark = AutoQslMark;
        AutoQslMark = 'A';
        SetRules(false, false, false, false, false, false);
        AutoQslCategorySwitches.fill(false);
        AutoQslBandSwitches.fill(true);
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
        NewQso(call, date, "12:00:00");
        SetQsoField(1, 18, 1, frequency);
        SetQsoField(1, 16, 1, "SSB");
        AddQso(1, 1);
        EXPECT_EQ(DbShellStatus, 0);
        const TQsoRecord before = *LogbookQso;
        const int32_t ref = LogbookFile->CurrentRef();
        const char mark = AutoQslSendMark();
        EXPECT_EQ(std::memcmp(&before, LogbookQso, sizeof before), 0) << "buffer unchanged";
        EXPECT_EQ(LogbookFile->CurrentRef(), ref) << "position unchanged";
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
    AutoQslCategorySwitches[10] = true;
    EXPECT_EQ(AddAndMark("DL1ABC", "01.02.2024", "7.100"), 'A');
    EXPECT_EQ(AddAndMark("DL1ABC", "02.02.2024", "7.150"), '\0') << "40 m worked before";
    EXPECT_EQ(AddAndMark("DL1ABC", "03.02.2024", "14.200"), 'A') << "20 m is new";
    AutoQslBandSwitches['e' - 'a'] = false;
    EXPECT_EQ(AddAndMark("DL1ABC", "04.02.2024", "14.250"), '\0') << "20 m is switched off";
    EXPECT_EQ(AddAndMark("DL1ABC", "05.02.2024", "99.000"), '\0') << "no band, no mark";
}

} // namespace
