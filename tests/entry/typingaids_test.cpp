// The typing rules of the entry fields, the QSL mark toggle, the lower list's quick-search keys and
// the per-field switch table, as plain functions.
#include "entry/typingaids.h"

#include "engine/opdate.h"
#include "entry/fieldchecks.h"
#include "entry/fieldoptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TKeyCase {
    TKeyFilterKind Kind;
    bool FilterOn;
    bool Slashed;
    bool Option;
    size_t Length;
    char Typed;
    char Expected; // 0: dropped
    bool Beep;
};

} // namespace

TEST(TypingAidsTest, KeyFilterConvertsDropsAndBeeps) {
    const char slashed = SlashedZeroByte;
    const TKeyCase cases[] = {
        // start and end time: "o" is a zero, "." the separator, a letter is dropped with a beep
        {KeyFilterTime, true, false, false, 0, 'o', '0', false},
        {KeyFilterTime, true, false, false, 0, 'O', '0', false},
        {KeyFilterTime, true, false, false, 2, '.', ':', false},
        {KeyFilterTime, true, false, false, 1, 'a', 0, true},
        {KeyFilterTime, true, false, false, 1, '7', '7', false},
        {KeyFilterTime, true, false, false, 1, '\b', '\b', false},
        // without the filter the time takes what is typed
        {KeyFilterTime, false, false, false, 1, 'a', 'a', false},
        // date: "O" becomes a zero with a beep, other letters are dropped
        {KeyFilterDate, true, false, false, 0, 'O', '0', true},
        {KeyFilterDate, true, false, false, 2, '.', '.', false},
        {KeyFilterDate, true, false, false, 2, 'x', 0, true},
        // call: a slashed zero passes the filter, so do "/", "-" and blanks; "#" does not
        {KeyFilterCall, true, true, true, 3, '0', slashed, false},
        {KeyFilterCall, true, false, false, 3, '0', '0', false},
        {KeyFilterCall, true, false, false, 3, '/', '/', false},
        {KeyFilterCall, true, false, false, 3, '-', '-', false},
        {KeyFilterCall, true, false, false, 3, '#', 0, true},
        {KeyFilterCall, false, true, true, 3, '0', slashed, false},
        // the SWL report: "O" is a zero while the text is a report, a letter of the call after that
        {KeyFilterSwlReport, true, false, false, 2, 'O', '0', true},
        {KeyFilterSwlReport, true, true, true, 2, 'o', slashed, true},
        {KeyFilterSwlReport, true, false, false, 3, 'O', 'O', false},
        {KeyFilterSwlReport, true, false, false, 3, '*', 0, true},
        // locator, IOTA, DOK: digits and letters only
        {KeyFilterReference, true, false, false, 2, 'j', 'j', false},
        {KeyFilterReference, true, false, false, 2, '-', 0, true},
        // frequencies: either decimal separator
        {KeyFilterFrequency, true, false, false, 2, ',', ',', false},
        {KeyFilterFrequency, true, false, false, 2, 'k', 0, true},
        // a field without a filter row takes everything, but slashes its zeros when it shows them so
        {KeyFilterNone, true, true, true, 0, '0', slashed, false},
        {KeyFilterNone, true, false, false, 0, '%', '%', false},
    };
    for (const TKeyCase& c : cases) {
        TKeyFilterInput input;
        input.Kind = c.Kind;
        input.FilterOn = c.FilterOn;
        input.FieldSlashedZero = c.Slashed;
        input.SlashedZeroOption = c.Option;
        input.TextLength = c.Length;
        bool beep = false;
        EXPECT_EQ(FilterEntryKey(input, c.Typed, beep), c.Expected)
            << "kind " << int(c.Kind) << " key '" << c.Typed << "'";
        EXPECT_EQ(beep, c.Beep) << "kind " << int(c.Kind) << " key '" << c.Typed << "'";
    }
}

TEST(TypingAidsTest, QslMarkToggleAndMoveOn) {
    EXPECT_EQ(ToggledQslMark("J"), "N");
    EXPECT_EQ(ToggledQslMark("N"), "J");
    EXPECT_EQ(ToggledQslMark(""), "J");
    EXPECT_EQ(ToggledQslMark("S"), "S");
    EXPECT_EQ(ToggledQslMark("Y"), "Y");
    for (char c : std::string("JNSY"))
        EXPECT_TRUE(QslMarkMovesOn(c)) << c;
    for (char c : std::string("jxQ "))
        EXPECT_FALSE(QslMarkMovesOn(c)) << c;
}

TEST(TypingAidsTest, QuickSearchDatesAreCompletedByTheirLength) {
    const struct {
        const char* Typed;
        const char* Date;
    } cases[] = {
        {"34", "03.04.2026"},         {"034", "03.04.2026"},      {"0304", "03.04.2026"},
        {"03.04", "03.04.2026"},      {"03.04.", "03.04.2026"},   {"03450", "03.04.1950"},
        {"030450", "03.04.1950"},     {"030449", "03.04.2049"},   {"03042001", "03.04.2001"},
        {"03.04.49", "03.04.2049"},   {"03.04.77", "03.04.1977"}, {"1", "1"},
        {"03.04.2026", "03.04.2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LowerListSearchDate(c.Typed, 2026), c.Date) << c.Typed;
}

TEST(TypingAidsTest, QuickSearchKeysByTheListsSort) {
    const std::string april3 = DayNumberKey(ParseDayNumber("dd.mm.yyyy", "03.04.2026"));
    EXPECT_EQ(LowerListSearchKey(6, "034", 2026), april3);
    EXPECT_EQ(LowerListSearchKey(6, "03.04.", 2026), april3);
    EXPECT_EQ(LowerListSearchKey(5, "dl1abc/p", 2026), "DL1ABC");
    EXPECT_EQ(LowerListSearchKey(5, "jo3\xD8mw", 2026), "JO30MW");
    EXPECT_EQ(LowerListSearchKey(1, "abc", 2026), "ABC");
}

TEST(TypingAidsTest, SlashedZerosNeverReachACall) {
    EXPECT_EQ(WithoutSlashedZeros("JO3\xD8MW"), "JO30MW");
    EXPECT_EQ(NormaliseEntryCall("JO3\xD8MW"), "JO30MW");
    EXPECT_EQ(NormaliseEntryCall("DL1ABC P"), "DL1ABC/P");
}

TEST(TypingAidsTest, FieldSwitchBytesByEntryFieldNumber) {
    const struct {
        int Tag;
        size_t Off, Keep;
    } cases[] = {{7, 4232, 3640}, {5, 3579, 3599}, {2, 3570, 3617}, {3, 3571, 0},
                 {46, 3608, 0},   {28, 0, 0},      {1, 0, 0},       {25, 3614, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FieldOffSwitch(c.Tag), c.Off) << c.Tag;
        EXPECT_EQ(FieldKeepSwitch(c.Tag), c.Keep) << c.Tag;
    }
}

TEST(TypingAidsTest, UnknownBandKeepsTheFrequencyAndImpossibleDatesAreNoDates) {
    EXPECT_EQ(FrequencyForBandText("14.2000000", "99 m"), "14.2000000");
    EXPECT_EQ(FrequencyForBandText("14.2000000", ""), "14.2000000");
    EXPECT_FALSE(BandTextKnown("99 m"));
    EXPECT_TRUE(BandTextKnown("20 m"));
    EXPECT_FALSE(EntryDateValid("31.02.2024"));
    EXPECT_TRUE(EntryDateValid("29.02.2024"));
    EXPECT_TRUE(EntryDateValid(""));
    EXPECT_TRUE(EntryDateValid("  .  .    "));
}
