// List rows and filters over the current QSO of an own-format logbook.
#include "datafiles/inputhelpers.h"

#include "engine/globrout.h"
#include "engine/opstring.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/datafiles/settings_snapshot.h"

namespace {

// Each test starts with one current QSO, so the rows and filters can be checked against known
// values.
class QsoListRows : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        ASSERT_TRUE(OpenQsoFile(1, 1));
        NewQso("DL0ABC", "01.02.2024", "12:30:00");
        SetQsoField(1, 18, 1, "14.025");
        SetQsoField(1, 46, 1, "X");
        SetQsoField(1, 51, 1, "M1");
        SetQsoField(1, 7, 1, "599");
        // The column order is filled from index 1, and a 0 behind the last column ends it: field 2
        // goes to index 1, field 7 to index 6 and the 0 to index 7.
        const uint8_t columns[] = {2, 1, 18, 46, 51, 7};
        for (size_t i = 0; i < sizeof columns; ++i)
            CurrentProject->Logbook.LogColumnOrder[i + 1] = columns[i];
        CurrentProject->Logbook.LogColumnOrder[sizeof columns + 1] = 0;
    }
    void TearDown() override {
        CloseQsoFile(1, 1);
        TLogbookTest::TearDown();
    }
    TSettingsSnapshot Settings;
};

TEST_F(QsoListRows, ColumnsSeparatorsAndHiddenFields) {
    FrequencyDecimals = 4;
    SlashedZeroOption = false;
    MemberFieldUsed[0] = false;
    // The expected frequency comes from the formatter with four decimals, matching
    // FrequencyDecimals above.
    const std::string freq = FormatRealPicture("#####,####", 14.025);
    std::string rst = Field(7);
    // With the member switch off, fields 46 and 51 drop out together with their separators, so no
    // empty columns appear.
    EXPECT_EQ(QsoListRowText(1, 0x0001, true, ""), "DL0ABC;01.02.2024;" + freq + ";" + rst + ";");
    EXPECT_EQ(QsoListRowText(1, 0x0001, false, ""), "DL0ABC 01.02.2024 " + freq + " " + rst + " ");

    MemberFieldUsed[0] = true;
    EXPECT_EQ(QsoListRowText(1, 0x0001, true, "LogCheck"),
              "DL0ABC;01.02.2024;" + freq + ";X;M1;" + rst + ";");

    SlashedZeroOption = true;
    MemberFieldUsed[0] = false;
    // The zero of the call is shown as the single byte 0xD8. The literal is split because A, B and
    // C are hex digits and would otherwise be read as part of the escape.
    EXPECT_EQ(QsoListRowText(1, 0x0001, true, "").substr(0, 7), "DL\xD8"
                                                                "ABC;");
}

TEST_F(QsoListRows, TimeColumnShowsMidnightAndOnlyAMissingTimeEmpty) {
    // The closing 0 is part of the array here, so the loop writes it too and ends the shorter
    // column order.
    const uint8_t columns[] = {2, 44, 0};
    for (size_t i = 0; i < sizeof columns; ++i)
        CurrentProject->Logbook.LogColumnOrder[i + 1] = columns[i];
    const struct {
        const char* Stored;
        const char* Shown;
    } cases[] = {
        {"00:00:00", "00:00"}, {"00:00:59", "00:00"}, {"09:05:00", "09:05"}, {"23:59:59", "23:59"}, {"", ""}};
    // Seconds are cut off, not rounded: 23:59:59 shows as 23:59. A missing time gives the row
    // "DL0ABC;;", while midnight must stay visible.
    for (const auto& c : cases) {
        SetQsoField(1, 44, 1, c.Stored);
        EXPECT_EQ(QsoListRowText(1, 0x0001, true, ""), std::string("DL0ABC;") + c.Shown + ";") << c.Stored;
        EXPECT_EQ(QsoListStartTime(1, 0x0001), c.Shown) << c.Stored;
    }
    // Field 28 reads a stored midnight the same way.
    SetQsoField(1, 44, 1, "00:00:00");
    EXPECT_EQ(Field(28), "00:00");
}

TEST_F(QsoListRows, FilterOverTheCurrentQso) {
    // An empty list of conditions matches nothing. In the conditions below the last argument is
    // one less than the field number: 1 means the call in field 2, 0 the date in field 1. The call
    // matches without regard to case.
    EXPECT_FALSE(QsoMatchesFilter(1, {}, 1, false));
    EXPECT_TRUE(QsoMatchesFilter(1, {MakeQsoFilterCondition(0, "dl0abc", 1)}, 1, false));
    EXPECT_TRUE(QsoMatchesFilter(1, {MakeQsoFilterCondition(6, "0ab", 1)}, 1, false));
    EXPECT_FALSE(QsoMatchesFilter(1, {MakeQsoFilterCondition(1, "DL0ABC", 1)}, 1, false));
    // Field 1 is the date: compared as a day number.
    EXPECT_TRUE(QsoMatchesFilter(1, {MakeQsoFilterCondition(3, "31.01.2024", 0)}, 1, false));
    // As text "01.02.2024" sorts before "31.01.2024", so comparing strings would turn both date
    // results around.
    EXPECT_FALSE(QsoMatchesFilter(1, {MakeQsoFilterCondition(2, "31.01.2024", 0)}, 1, false));
    EXPECT_TRUE(
        QsoMatchesFilter(1, {MakeQsoFilterCondition(5, "", 0), MakeQsoFilterCondition(4, "", 99)}, 1, false));
}

} // namespace
