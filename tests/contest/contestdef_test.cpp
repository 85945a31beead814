// The contest definitions by code and category.
#include "contest/contestdef.h"
#include "contest/contestedition.h"
#include "contest/contestmodule.h"
#include "core/settings.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

namespace {

// Loads contest definitions by code and category and compares them with expected values. Load
// writes both into the shared Header, which LoadContestDefinition reads and also changes: it can
// set ScoreInConfig or put Category back to 0. The global ProgLanguage is changed too, by code
// 'H', so tests and TearDown restore it. Messages go to the scripted responder, whose answers must
// be queued before the load, and TearDown checks that none was left over.
class TContestDefTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgLanguage = 1;
        Header = TContestHeaderRec{};
        // The year goes into names and dates. The own DOK, postcode and LDK return as fixed sent
        // texts, for example "V11" and "18055" for code 'V' and "HRO" for 'A'.
        Header.DateFrom = EncodeDayNumber(19, 3, 2005);
        SetFieldStr(Header.OwnDok, "V11");
        SetFieldStr(Header.OwnPostcode, "18055");
        SetFieldStr(Header.OwnLdk, "HRO");
    }
    void TearDown() override {
        EXPECT_TRUE(Responder.AllAnswered());
        // The language is global, so English left by code 'H' would reach the tests that run
        // afterwards.
        ProgLanguage = 1;
    }
    // The definition is new on each call, but Header keeps what earlier loads and the test wrote
    // into it.
    TContestDefinition Load(ContestCode code, uint8_t category) {
        Header.ContestCode = code;
        Header.Category = category;
        TContestDefinition d;
        // The last argument is the own locator; category 5 of 'V' sends it as a fixed text.
        LoadContestDefinition(d, code, Header, "JO64AC");
        return d;
    }
    TContestHeaderRec Header{};
    TScriptedResponder Responder;
};

// Joins the names with commas in their order, so "SSB,CW" and "CW,SSB" differ.
std::string Modes(const TContestDefinition& d) {
    std::string all;
    for (const std::string& m : d.ModeNames)
        all += (all.empty() ? "" : ",") + m;
    return all;
}

// Lists the numbers of the set bits, so bits 2 and 4 give "2,4" and an empty set gives "". A
// failed comparison then prints readable numbers.
std::string Flags(const std::bitset<256>& set) {
    std::string all;
    for (size_t i = 0; i < set.size(); ++i)
        if (set.test(i)) all += (all.empty() ? "" : ",") + std::to_string(i);
    return all;
}

// The windows, the outputs and the category list are not compared, so true does not mean that two
// definitions are equal throughout.
bool SameSetup(const TContestDefinition& a, const TContestDefinition& b) {
    return a.ModeNames == b.ModeNames && a.Bands == b.Bands && a.MultFlags == b.MultFlags &&
           a.RcvdKinds == b.RcvdKinds && a.SentKinds == b.SentKinds && a.SentTexts == b.SentTexts &&
           a.TwoCallMode == b.TwoCallMode && a.Mult1Name == b.Mult1Name && a.LocalTimeOffset == b.LocalTimeOffset &&
           a.ContestName == b.ContestName;
}

} // namespace

// Each row holds what category 1 of one code must load. The loop then loads category 0, which must
// give the same setup, and finally runs through the categories that the code lists.
TEST_F(TContestDefTest, EveryGeneralCodeHasItsContest) {
    struct TCase {
        ContestCode Code;
        const char* Name;
        int Dupe;
        // Hours from local time to UTC: -1 for winter time, -2 for summer time.
        int Offset;
        // True for the codes that must set ScoreInConfig to 255, which moves the totals into the
        // configuration record.
        bool InConfig;
        size_t Categories;
        const char* FirstCategory;
        const char* Modes;
        // One letter per band, compared in order: 'O' expects "cb", not "bc".
        const char* Bands;
        const char* Outputs;
    };
    const TCase cases[] = {
        {'V', "MVP-Contest 2005", 1, -1, false, 5, "A: MVP - QRO-Stationen (KW)", "SSB,CW", "ab", "1,2,4,5,6,7"},
        {'B', "BWA-Contest 2005", 1, -1, false, 4, "1. 3.5 und 7.0 MHz", "SSB,CW", "bc", "1,2,4,5,6,7"},
        {'D', "DTC-Contest 2005", 2, -2, false, 4, "1. mehr als 25 W Output", "CW", "bc", "1,2,3,4,5,6,7"},
        {'H', "Holyland-Contest 2005", 1, -2, false, 6, "1. Single Operator - MIX (all bands)", "SSB,CW",
         "abcegi", "1,2,3,4,5,6,7,10"},
        {'F', "Aktivit\xE4tswettbewerb Franken", 2, -2, true, 6, "A KW 80/40m CW", "CW", "bc", "1,2,3,4,5,6"},
        {'J', "Hamburg Contest", 2, -2, true, 4, "A 40 m", "SSB,CW", "c", "1,2,3,4,5,6"},
        {'R', "Rheinland-Pfalz - Aktivit\xE4tsabende", 2, -2, true, 6, "1: Mittwoch, 04.05.2005  2 m  CW", "CW",
         "k", "1,2,3,4,5,6"},
        {'P', "Funkertag-QSO-Party 2005", 2, -2, false, 3, "A Sendeamateure Allband (3,5 MHz bis 430 MHz)",
         "SSB,CW,FM", "bcegikl", "1,2,4,5,6"},
        {'G', "Hessencontest 2005", 1, -2, true, 8, "1:  3,5/7 MHz CW", "CW", "bc", "1,2,4,5,6"},
        {'N', "Nordic Activity Contest", 2, -2, true, 5, "1: erster Dienstag 2 m", "SSB,CW,FM", "k", "1,2,3,4,5,6"},
        {'S', "Aktivit\xE4tswettbewerbe H, S, W", 2, -2, true, 6, "A: 3,5/7 MHz CW", "CW", "bc", "1,2,3,4,5,6"},
        {'T', "Th\xFCringen-Contest", 2, -2, true, 13, "A: 3,5 MHz CW", "CW", "b", "1,2,3,4,5,6"},
        {'L', "Kurzcontest Ruhrgebiet", 2, -2, true, 10, "A: Kurzwelle 80 Meter", "SSB,CW", "b", "1,2,3,4,5,6"},
        {'U', "Bayern-Ost-Contest", 1, -2, true, 8, "A: KW (CW)", "CW", "bc", "1,2,3,4,5,6"},
        {'I', "Kurzwellenaktivit\xE4tstag des Distriktes Nordsee", 1, -2, true, 2, "A ", "SSB,CW", "bc",
         "1,2,3,4,5,6"},
        {'Z', "IPARC-Contest", 1, -1, true, 4, "A: Multi Op / Multi TX ", "SSB,CW", "bcegi", "1,2,3,4,5,6"},
        {'C', "Brandenburg-Berlin-Contest 2005", 1, -1, true, 7, "1: KW-Stationen", "SSB,CW", "bc",
         "1,2,4,5,6,7,8,10"},
        {'K', "Herbst-Contest K\xF6ln-Aachen 2005", 1, -1, true, 9, "A: 80m  SSB", "SSB", "b", "1,2,4,5,6"},
        {'A', "Deutscher Telegraphie-Contest 2005", 2, -2, false, 3, "1. max. 5 W Output (QRP)", "CW", "bc",
         "1,2,4,5,6,7"},
        {'Y', "VFDB-Contest", 1, -1, true, 6, "1: 13.02. 12.00-14.00 40 m SSB", "SSB", "c", "1,2,3,4,5,6"},
        {'O', "Aktivit\xE4tswochenende SH", 1, -1, true, 10, "A: 13.11. KW (SSB)", "SSB", "cb", "1,2,3,4,5,6"},
        {'Q', "Schwaben-Contest 2005", 1, -1, true, 10, "1: Single OP 3,5 MHz CW", "CW", "b", "1,2,4,5,6,7,8,10"},
        {'1', "DARC 10-m-Contest 2005", 2, -1, true, 6, "A - Einmannstationen, Mixed, DL, > 100 W Output",
         "SSB,CW", "i", "1,2,4,5,6,7,8,10"},
        {'2', "WNQAC", 2, -2, true, 1, "alle", "SSB,CW,FM", "k", "1,2,3,4,5,6"},
        {'3', "WNC", 2, -2, true, 2, "SSB/CW", "SSB,CW", "bci", "1,2,3,4,5,6"},
    };
    // The equal count, together with the search for each row's code below, shows that the table
    // has every general code, as no code occurs twice in it.
    EXPECT_EQ(GeneralContestCodes().size(), std::size(cases));
    for (const TCase& c : cases) {
        // Cleared before the load so that a 255 from the previous row cannot pass as this row's
        // result.
        Header.ScoreInConfig = 0;
        const TContestDefinition d = Load(c.Code, 1);
        SCOPED_TRACE(std::string(1, c.Code));
        EXPECT_NE(GeneralContestCodes().find(c.Code), std::string::npos);
        EXPECT_EQ(d.ContestName, c.Name);
        EXPECT_EQ(d.DupeRule, c.Dupe);
        EXPECT_EQ(d.LocalTimeOffset, c.Offset);
        EXPECT_EQ(Header.ScoreInConfig, c.InConfig ? 255 : 0);
        // Stops the test on a wrong count, because the first entry is read next and an empty list
        // has none.
        ASSERT_EQ(d.Categories.size(), c.Categories);
        EXPECT_EQ(d.Categories[0].CategoryText, c.FirstCategory);
        EXPECT_EQ(Modes(d), c.Modes);
        EXPECT_EQ(d.Bands, c.Bands);
        EXPECT_EQ(Flags(d.Outputs), c.Outputs);
        EXPECT_FALSE(d.EditionTitle.empty());
        // Category 0 (none chosen yet) is read as category 1.
        Header.ScoreInConfig = 0;
        EXPECT_TRUE(SameSetup(Load(c.Code, 0), d));
        // Loading 'H' has switched the language to English; German is put back before the category
        // loads, and once more before the next row.
        ProgLanguage = 1;
        // Every category the code lists sets modes and bands, except the refused listener ones of 'O'.
        for (size_t category = 1; category <= d.Categories.size(); ++category) {
            // These two loads show a message for which no answer is queued here; a test of their
            // own covers them.
            if (c.Code == 'O' && (category == 5 || category == 10)) continue;
            // The longest list in the table has 13 entries, so the number fits into the byte.
            const TContestDefinition dc = Load(c.Code, static_cast<uint8_t>(category));
            EXPECT_FALSE(dc.ModeNames.empty()) << category;
            EXPECT_FALSE(dc.Bands.empty()) << category;
        }
        ProgLanguage = 1;
    }
}

TEST_F(TContestDefTest, UnknownCodesAndCategoriesLeaveTheBlockCleared) {
    // The zero byte is among the codes, so a header without a contest code is covered as well.
    for (const ContestCode code : {'M', 'W', 'X', '\0', 'E'}) {
        const TContestDefinition d = Load(code, 1);
        EXPECT_TRUE(d.ModeNames.empty());
        EXPECT_TRUE(d.Categories.empty());
        // The outputs are the exception to the cleared block: 1 to 7 are set even for an unknown
        // code.
        EXPECT_EQ(Flags(d.Outputs), "1,2,3,4,5,6,7");
        EXPECT_EQ(Header.ScoreInConfig, 0);
    }
    // 'B' has four categories. For a ninth the list is still filled, but modes, bands and exchange
    // stay empty.
    const TContestDefinition d = Load('B', 9);
    EXPECT_EQ(d.Categories.size(), 4u);
    EXPECT_TRUE(d.ModeNames.empty());
    EXPECT_TRUE(d.Bands.empty());
    EXPECT_EQ(d.SentKinds[0], 0);
}

TEST_F(TContestDefTest, ListenerCategoriesOfSchleswigHolsteinAreRefused) {
    for (const uint8_t category : {5, 10}) {
        // The message appears inside the load, so its answer must be waiting already.
        Responder.AnswerButton("OK");
        const TContestDefinition d = Load('O', category);
        // Load had set 5 or 10; the refusal puts the category back to "none chosen".
        EXPECT_EQ(Header.Category, 0);
        EXPECT_TRUE(d.ModeNames.empty());
        EXPECT_TRUE(d.Bands.empty());
    }
    // One message for each of the two refused loads.
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[0], "SWL wird nicht unterst\xFCtzt");
    // The next load gives category 1's setup.
    Header.Category = 0;
    TContestDefinition d;
    // Called directly with the category that a refusal leaves behind: 0 is read as category 1,
    // hence SSB on "cb".
    LoadContestDefinition(d, 'O', Header, "JO64AC");
    EXPECT_EQ(Modes(d), "SSB");
    EXPECT_EQ(d.Bands, "cb");
    EXPECT_EQ(d.TwoCallMode, 0);
}

TEST_F(TContestDefTest, VfdbUsesWinterTimeInItsFebruaryCategories) {
    // One value per category, 1 to 6, so category 3 is read at index 2 and expects -2.
    const int expected[] = {-1, -1, -2, -2, -2, -2};
    for (uint8_t category = 1; category <= 6; ++category)
        EXPECT_EQ(Load('Y', category).LocalTimeOffset, expected[category - 1]) << int(category);
    // Category 0 stands for category 1 and shares its winter time.
    EXPECT_EQ(Load('Y', 0).LocalTimeOffset, -1);
    // For this code the header's OdxKm works as a switch: 2 turns the two-call mode on, 1 leaves
    // it off.
    Header.OdxKm = 2;
    EXPECT_EQ(Load('Y', 3).TwoCallMode, 1);
    Header.OdxKm = 1;
    EXPECT_EQ(Load('Y', 3).TwoCallMode, 0);
}

TEST_F(TContestDefTest, AnEmptyOwnDokChangesTheSentExchange) {
    TContestDefinition d = Load('C', 1);
    EXPECT_EQ(d.SentKinds[0], ExchDok);
    EXPECT_EQ(d.SentTexts[0], "V11");
    EXPECT_EQ(d.RcvdKinds[1], ExchSerial);
    EXPECT_EQ(d.SentKinds[1], ExchNone);
    // In category 6 a serial number is sent in the second place, where category 1 sends nothing.
    EXPECT_EQ(Load('C', 6).SentKinds[1], ExchSerial);
    d = Load('1', 1);
    EXPECT_EQ(d.SentKinds[1], ExchDok);
    EXPECT_EQ(d.SentTexts[1], "V11");

    // The header is read afresh by each load, so the emptied DOK takes effect from the next one
    // on.
    SetFieldStr(Header.OwnDok, "");
    for (const ContestCode code : {'C', 'Q'}) {
        d = Load(code, 1);
        // Without an own DOK a serial number is sent in its place. What is received does not
        // depend on the own DOK and stays ExchDok.
        EXPECT_EQ(d.SentKinds[0], ExchSerial) << code;
        EXPECT_EQ(d.RcvdKinds[0], ExchDok) << code;
        EXPECT_EQ(d.SentTexts[0], "") << code;
    }
    d = Load('1', 1);
    // Code '1' sends its DOK in the second place and puts nothing there when it is empty.
    EXPECT_EQ(d.SentKinds[1], ExchNone);
    EXPECT_EQ(d.SentTexts[1], "");
    EXPECT_EQ(d.RcvdKinds[1], ExchDok);
}

TEST_F(TContestDefTest, SpecialAnswerAddsTheThirdFixedText) {
    // With 0 the additional text stays empty; with 1 it becomes "HM" in the third place for 'V'
    // and "IPA" in the second for 'Z'.
    Header.SpecialAnswer = 0;
    EXPECT_EQ(Load('V', 1).SentTexts[2], "");
    EXPECT_EQ(Load('Z', 1).SentTexts[1], "");
    Header.SpecialAnswer = 1;
    TContestDefinition v = Load('V', 1);
    EXPECT_EQ(v.SentTexts[0], "V11");
    EXPECT_EQ(v.SentTexts[1], "18055");
    EXPECT_EQ(v.SentTexts[2], "HM");
    EXPECT_EQ(Load('Z', 1).SentTexts[1], "IPA");
    v = Load('V', 5);
    // Category 5 sends the locator where category 1 sends the postcode.
    EXPECT_EQ(v.SentTexts[1], "JO64AC");
    EXPECT_EQ(v.SentTexts[2], "HM");
    EXPECT_EQ(v.Bands, "kl");
    // The listener category sends no fixed texts.
    v = Load('V', 4);
    EXPECT_EQ(v.TwoCallMode, 1);
    // All three texts are empty although SpecialAnswer is still 1.
    EXPECT_EQ(v.SentTexts, (std::array<std::string, 3>{}));
}

TEST_F(TContestDefTest, NameCarriesTheYearOfTheFirstDay) {
    // A first day in December 2004 must give 2004, although the other tests of 'C' expect 2005.
    Header.DateFrom = EncodeDayNumber(5, 12, 2004);
    EXPECT_EQ(Load('C', 1).ContestName, "Brandenburg-Berlin-Contest 2004");
    Header.DateFrom = EncodeDayNumber(19, 3, 2005);
    EXPECT_EQ(Load('V', 1).ContestName, "MVP-Contest 2005");
    EXPECT_EQ(Load('A', 1).SentTexts[0], "HRO");
}

// The dates are the log's year's: the same weekday in the same week of the month, a contest weekend
// kept together; a new log (no first day yet) gets this year's.
TEST_F(TContestDefTest, DatesFollowTheYearOfTheLog) {
    // Only the year of this day counts: the dates expected below lie in other months.
    Header.DateFrom = EncodeDayNumber(1, 1, 2026);
    TContestDefinition d = Load('D', 1); // the fourth Monday of March 2005
    // The Mondays of March 2026 are the 2nd, 9th, 16th, 23rd and 30th, so the fourth is the 23rd.
    EXPECT_EQ(d.PeriodDateFrom, "23.03.2026");
    EXPECT_EQ(d.ContestName, "DTC-Contest 2026");
    d = Load('U', 1); // Friday 15.10.2004 to Sunday 17.10.2004
    // The third Friday again: October 2026 has Fridays on the 2nd, 9th and 16th. Saturday and
    // Sunday follow as the 17th and 18th.
    EXPECT_EQ(d.PeriodDateFrom, "16.10.2026");
    EXPECT_EQ(d.PeriodDateTo, "18.10.2026");
    ASSERT_EQ(d.Windows.size(), 6u);
    EXPECT_EQ(d.Windows[2].Date, "17.10.2026");
    EXPECT_EQ(d.Windows[5].Date, "18.10.2026");
    d = Load('Y', 3); // windows in February, June and October
    // The windows lie in three different months, and each pair is moved within its own. The count
    // is checked first because entries are then read by index.
    ASSERT_EQ(d.Windows.size(), 6u);
    EXPECT_EQ(d.Windows[0].Date, "08.02.2026"); // the second Sunday of February
    EXPECT_EQ(d.Windows[2].Date, "13.06.2026"); // the second Saturday of June
    EXPECT_EQ(d.Windows[4].Date, "10.10.2026");
    d = Load('Q', 1); // the second Saturday of January
    // January 2026 has its Saturdays on the 3rd and the 10th.
    EXPECT_EQ(d.PeriodDateFrom, "10.01.2026");
    // A log of the table's own year keeps the table's dates.
    Header.DateFrom = EncodeDayNumber(19, 3, 2005);
    EXPECT_EQ(Load('V', 1).Windows[0].Date, "19.03.2005");
    // Zero means that no first day has been entered, so the current year is used.
    Header.DateFrom = 0;
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(TodayDayNumber(), day, month, year);
    // The date is written dd.mm.yyyy, so the year starts at position 6.
    EXPECT_EQ(Load('I', 1).PeriodDateFrom.substr(6), std::to_string(year));
}

TEST_F(TContestDefTest, HolylandSwitchesTheProgramToEnglish) {
    // Set to German first, so that the 0 found after the load can only come from the load itself.
    ProgLanguage = 1;
    const TContestDefinition d = Load('H', 6);
    EXPECT_EQ(ProgLanguage, 0);
    EXPECT_EQ(d.TwoCallMode, 1);
    EXPECT_EQ(d.RcvdKinds[0], ExchArea);
    EXPECT_EQ(d.SentKinds[0], ExchArea);
    // Asked after the load, these texts follow the switched language.
    EXPECT_EQ(ContestListHeader(0), PadStr(" Name", 26) + ";Date (from); Date (to) ;No     ");
    EXPECT_EQ(ContestModuleCaption('H'), "Holyland-Contest-List");
}

TEST_F(TContestDefTest, WindowsListsAndSwitches) {
    TContestDefinition d = Load('V', 3);
    ASSERT_EQ(d.Windows.size(), 4u);
    // The second window is the one for 160 m, band letter 'a'.
    EXPECT_EQ(d.Windows[1].Date, "19.03.2005");
    EXPECT_EQ(d.Windows[1].Start, "16:00:00");
    EXPECT_EQ(d.Windows[1].End, "17:30:00");
    EXPECT_EQ(d.Windows[1].WindowBands, "a");
    EXPECT_EQ(d.DokLetters, "V");
    EXPECT_EQ(d.DokMultLetters, "V");
    EXPECT_EQ(Flags(d.MultFlags), "2,4");
    d = Load('P', 2);
    // 'P' scores by points alone and counts its multipliers once for the whole contest instead of
    // once per band.
    EXPECT_EQ(d.ScoreIsPoints, 1);
    EXPECT_EQ(d.MultsPerContest, 1);
    EXPECT_EQ(d.Bands, "kl");
    d = Load('Z', 2);
    EXPECT_EQ(d.ScoreSumOfBands, 1);
    EXPECT_EQ(d.ExchangeFilter, "IPA");
    EXPECT_EQ(d.RcvdKinds[2], ExchUsState);
    // The third exchange goes one way only: a US state is received, nothing is sent.
    EXPECT_EQ(d.SentKinds[2], ExchNone);
    // The offer depends on the category, so a neighbouring category without it is checked for both
    // codes.
    EXPECT_EQ(Load('G', 8).AutoBandOffered, 1);
    EXPECT_EQ(Load('G', 7).AutoBandOffered, 0);
    EXPECT_EQ(Load('U', 2).AutoBandOffered, 1);
    EXPECT_EQ(Load('U', 3).AutoBandOffered, 0);
    // The own DOK, taken from the header, is the one that does not count as a multiplier.
    EXPECT_EQ(Load('B', 1).NonMultDok, "V11");
    EXPECT_EQ(Load('T', 9).TwoCallMode, 1);
    EXPECT_EQ(Load('T', 9).ModeNames, (std::vector<std::string>{"SSB"}));
}

TEST_F(TContestDefTest, EditionTitleNamesTheProgramThatRuns) {
    // A result of 0 from rfind with start 0 means that the title begins with this text.
    EXPECT_EQ(Load('3', 1).EditionTitle.rfind("Quorvante ", 0), 0u);
    SetStandAloneContestProgram(true);
    // The title is taken while the global switch is on; the switch is turned off again before the
    // check, so later tests run as the full program.
    const std::string standAlone = Load('3', 1).EditionTitle;
    SetStandAloneContestProgram(false);
    EXPECT_EQ(standAlone, "Morvik");
}
