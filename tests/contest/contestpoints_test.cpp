// The point rules of the general contests and the small call and exchange tests.
#include "contest/contestlogger.h"
#include "contest/contestpoints.h"
#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-made records to the point rules, the validity tests for calls and DOKs, and the
// exchange text functions. Qso and Header build zeroed records in memory, and the header's contest
// code selects the rule that ContestQsoPoints applies. No log is opened, so rules that search
// earlier QSOs find none. The list of special stations is shared state outside the records, which
// the test using it has to empty again.
TContestQsoRec Qso(const std::string& call, char band = 'b', const std::string& dok = "",
                   int32_t distance = 0) {
    TContestQsoRec q{};
    SetFieldStr(q.Call, call);
    q.Band = band;
    SetFieldStr(q.Dok, dok.substr(0, std::min<size_t>(6, dok.size())));
    if (dok.size() > 6) SetFieldStr(q.DokTail, dok.substr(6));
    q.Distance = distance;
    SetFieldStr(q.Mode, "SSB");
    return q;
}

TContestHeaderRec Header(ContestCode code, uint8_t category = 1, const std::string& ownDok = "") {
    TContestHeaderRec h{};
    // The category and own DOK matter only to some rules, so both have defaults.
    h.ContestCode = code;
    h.Category = category;
    SetFieldStr(h.OwnDok, ownDok);
    return h;
}

TEST(ContestPointsTest, DokTableAcceptsItsTwoCharacterCodesAndLongerTexts) {
    const char* codes[] = {"BN", "BS", "BY", "CW", "DC", "DN", "DW", "DX", "FA", "FM", "IM", "IW",
                           "JK", "JL", "JR", "KA", "MF", "MH", "ND", "RP", "SD", "SH", "SQ", "WN",
                           "XX", "YL", "1N", "2N", "3N", "4N", "5N", "6N", "7N", "8N", "9N"};
    for (const char* c : codes)
        EXPECT_TRUE(IsValidDok(c)) << c;
    // Two-character texts must be in the table exactly as written: "1N" is accepted but "0N" is
    // not, and the lower case "wn" fails although "WN" passes.
    for (const char* c : {"", "A", "AB", "ZZ", "0N", "wn"})
        EXPECT_FALSE(IsValidDok(c)) << c;
    for (const char* c : {"A01", "WN3", "VFDB", "MD1200"})
        EXPECT_TRUE(IsValidDok(c)) << c;
}

TEST(ContestPointsTest, HolylandAreaIsLetterTwoDigitsAndDistrict) {
    EXPECT_TRUE(IsValidHolylandArea("A12TA"));
    EXPECT_TRUE(IsValidHolylandArea("Z99YN"));
    // These texts break the pattern in turn: too short, too long, unknown district, digit for the
    // letter, letter for a digit, and lower case.
    for (const char* a : {"A12T", "A12TAX", "A12XX", "112TA", "AA2TA", "a12TA"})
        EXPECT_FALSE(IsValidHolylandArea(a)) << a;
    EXPECT_TRUE(IsValidDokOrArea("A12TA", 'H'));
    // The double negation expects true: under 'G' the text is checked as a DOK, and "A12TA" is
    // accepted there. Under 'H' only an area counts, so the DOK "WN" fails.
    EXPECT_FALSE(IsValidDokOrArea("A12TA", 'G') == false);
    EXPECT_FALSE(IsValidDokOrArea("WN", 'H'));
}

TEST(ContestPointsTest, UsStateOrEmpty) {
    EXPECT_EQ(UsStateOrEmpty("PA"), "PA");
    EXPECT_EQ(UsStateOrEmpty("DC"), "DC");
    EXPECT_EQ(UsStateOrEmpty("PX"), "");
    EXPECT_EQ(UsStateOrEmpty("pa"), "");
}

TEST(ContestPointsTest, GermanCalls) {
    EXPECT_TRUE(IsGermanCall("DL1ABC"));
    EXPECT_TRUE(IsGermanCall("DR5X"));
    EXPECT_FALSE(IsGermanCall("DI1ABC"));
    EXPECT_FALSE(IsGermanCall("DP"));
    EXPECT_FALSE(IsGermanCall("D"));
    EXPECT_TRUE(IsGermanClubCall("DL0ABC"));
    EXPECT_TRUE(IsGermanClubCall("DF0XY"));
    // A zero after the prefix is not enough: DJ0 is no club call, while DL0 and DF0 are.
    EXPECT_FALSE(IsGermanClubCall("DJ0ABC"));
    EXPECT_FALSE(IsGermanClubCall("DL1ABC"));
}

TEST(ContestPointsTest, CallsignFaultCases) {
    // Fault 0 means accepted. Length alone does not decide between 1 and 2: "DL1A" and "12AB" both
    // have four characters, but the first is too short for a German call and the second begins
    // with two digits.
    const struct {
        const char* Call;
        int Fault;
    } cases[] = {
        {"DL1ABC", 0},   // German, six characters, one digit
        {"DL12BC", 2},   // the same length with two digits
        {"DL10ABCD", 0}, // eight characters with several digits
        {"DL1", 1},      // German, three characters
        {"DL1A", 1},     // German, four characters
        {"ABC1", 2},     // three letters first
        {"12AB", 2},     // two digits first
        {"F5ABCD", 0},   // another country, one digit
        {"", 1},         {"  ", 1}, {"G4", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CallsignFault(c.Call), c.Fault) << c.Call;
}

TEST(ContestPointsTest, UnknownCodeGivesTwo) {
    const TContestDefinition d;
    EXPECT_EQ(ContestQsoPoints(d, Header('@'), Qso("DL1ABC")), 2);
    // Even a call as short as "DL" gets 2 here, where the rules in the next test give 0 or 1.
    EXPECT_EQ(ContestQsoPoints(d, Header('D'), Qso("DL")), 2);
}

TEST(ContestPointsTest, ShortCallsByRule) {
    const TContestDefinition d;
    // The own DOK is "X01" and the QSO has none, so a 0 cannot come from two equal DOKs.
    for (const char code : {'F', 'G', 'I', 'J', 'L', 'N', 'R', 'S', 'T', 'U', 'Z'})
        EXPECT_EQ(ContestQsoPoints(d, Header(code, 1, "X01"), Qso("DL")), 0) << code;
    for (const char code : {'O', 'Q', '2', '3'})
        EXPECT_EQ(ContestQsoPoints(d, Header(code, 1, "X01"), Qso("DL")), 1) << code;
}

TEST(ContestPointsTest, NordicDistanceByBandWithoutLogGivesBonus) {
    // Without an open log the new-square search finds nothing: the square counts as new.
    const TContestDefinition d;
    TContestQsoRec q = Qso("OZ1ABC", 'k', "", 2500);
    SetFieldStr(q.Locator, "JO65AB");
    q.QsoNumber = 7;
    // The distance stays 2500 while the band changes. Without the bonus of 500 the points are 2000
    // on 'k', 2500 on 'm' and 5000 on 'n'.
    EXPECT_EQ(ContestQsoPoints(d, Header('N'), q), 2000 + 500);
    q.Band = 'm';
    EXPECT_EQ(ContestQsoPoints(d, Header('N'), q), 3000);
    q.Band = 'n';
    EXPECT_EQ(ContestQsoPoints(d, Header('N'), q), 5500);
    q.Band = 'b';
    // A band without distance points gets no bonus either, although the square is still new.
    EXPECT_EQ(ContestQsoPoints(d, Header('N'), q), 0);
    q.Band = 'k';
    q.QsoNumber = 0; // not stored yet: no bonus
    EXPECT_EQ(ContestQsoPoints(d, Header('N'), q), 2000);
}

TEST(ContestPointsTest, OwnDokRules) {
    const TContestDefinition d;
    // F: both DOKs empty gives 0; B needs a non-empty own DOK.
    EXPECT_EQ(ContestQsoPoints(d, Header('F', 1, ""), Qso("DL1ABC")), 0);
    EXPECT_EQ(ContestQsoPoints(d, Header('B', 1, ""), Qso("DL1ABC")), 1);
    EXPECT_EQ(ContestQsoPoints(d, Header('B', 1, "P01"), Qso("DL1ABC", 'b', "P01")), 0);
    // Category 4 takes the own DOK that category 1 scores with 0 in the line above. Category 2
    // below scores by distance instead, so 123 comes back unchanged.
    EXPECT_EQ(ContestQsoPoints(d, Header('B', 4, "P01"), Qso("DL1ABC", 'b', "P01")), 1);
    EXPECT_EQ(ContestQsoPoints(d, Header('B', 2, "P01"), Qso("DL1ABC", 'b', "P02", 123)), 123);
    EXPECT_EQ(ContestQsoPoints(d, Header('G', 7, "F01"), Qso("DL1ABC", 'b', "F01")), 0);
    EXPECT_EQ(ContestQsoPoints(d, Header('G', 3, "F01"), Qso("DL1ABC", 'b', "F02", 77)), 77);
    // The distance of 50 shows that the 0 comes from the equal DOKs; with "M02" the same QSO
    // scores 50.
    EXPECT_EQ(ContestQsoPoints(d, Header('O', 1, "M01"), Qso("DL1ABC", 'k', "M01", 50)), 0);
    EXPECT_EQ(ContestQsoPoints(d, Header('O', 1, "M01"), Qso("DL1ABC", 'k', "M02", 50)), 50);
}

TEST(ContestPointsTest, ClubStationRules) {
    TContestDefinition d;
    d.HomeDistrictLetters = "Z";
    // The function returns a reference to the shared list, so this assignment lasts beyond the
    // test unless it is cleared below.
    ContestSpecialStations('Y') = {"DL0VFD"};
    EXPECT_EQ(ContestQsoPoints(d, Header('Y'), Qso("DL0VFD", 'b', "Z12")), 5); // home district beats the club
    EXPECT_EQ(ContestQsoPoints(d, Header('Y'), Qso("DL0VFD", 'b', "A01")), 10);
    EXPECT_EQ(ContestQsoPoints(d, Header('Y'), Qso("DL1ABC", 'b', "VFDB")), 10);
    EXPECT_EQ(ContestQsoPoints(d, Header('Y'), Qso("DL1ABC", 'b', "KMU05")), 5);
    EXPECT_EQ(ContestQsoPoints(d, Header('Y'), Qso("DL1ABC", 'b', "A01")), 1);
    ContestSpecialStations('Y').clear();
    EXPECT_EQ(ContestQsoPoints(d, Header('L'), Qso("DL0ABC")), 5);
    EXPECT_EQ(ContestQsoPoints(d, Header('2'), Qso("DL1ABC", 'b', "WN")), 3);
    EXPECT_EQ(ContestQsoPoints(d, Header('2'), Qso("DL0ABC", 'b', "A01")), 2);
    d.MemberMarker = "IPA";
    TContestQsoRec q = Qso("DL1ABC");
    // The marker is looked for in the received exchange: with "/IPA" the QSO scores 5, without it
    // 1.
    PutRcvdExchange(q, "59 12/IPA");
    EXPECT_EQ(ContestQsoPoints(d, Header('Z'), q), 5);
    PutRcvdExchange(q, "59 12");
    EXPECT_EQ(ContestQsoPoints(d, Header('Z'), q), 1);
    EXPECT_EQ(ContestQsoPoints(d, Header('P'), Qso("DN1AB")), 5);
    EXPECT_EQ(ContestQsoPoints(d, Header('P'), Qso("DL1AB")), 3);
}

TEST(ContestExchangeTest, RstFollowsTheMode) {
    // CW and RTTY keep a third digit and SSB and FM lose it. Each result is three characters wide,
    // padded with blanks, so the next exchange part starts at a fixed place.
    const struct {
        const char* Rst;
        const char* Mode;
        const char* Result;
    } cases[] = {{"59", "CW", "599"}, {"599", "SSB", "59 "}, {"599", "RTTY", "599"}, {"599", "FM", "59 "},
                 {"57", "PR", "57 "}, {"5", "CW", "5  "},    {"5999", "CW", "599"}};
    for (const auto& c : cases)
        EXPECT_EQ(AdjustRstForMode(c.Rst, c.Mode), c.Result) << c.Rst << " " << c.Mode;
}

TEST(ContestExchangeTest, ComposeAndSplit) {
    // The RST and the second part are joined without a separator. An empty third part keeps its
    // slash when a fourth follows, or "ABC" would be read as the third; empty parts at the end
    // leave no slash.
    EXPECT_EQ(ComposeExchange("599", "12", "", "ABC"), "59912//ABC");
    EXPECT_EQ(ComposeExchange("599", "12", "", ""), "59912");
    EXPECT_EQ(ComposeExchange("59 ", "001", "JO31", ""), "59 001/JO31");
    // The first three characters are the RST, and the remainder is divided at the slashes.
    const auto parts = SplitExchangeParts("59912//ABC");
    EXPECT_EQ(parts[0], "599");
    EXPECT_EQ(parts[1], "12");
    EXPECT_EQ(parts[2], "");
    EXPECT_EQ(parts[3], "ABC");
}

TEST(ContestExchangeTest, OwnPrefixNumbersAndLabels) {
    EXPECT_EQ(OwnCallPrefix("DL1ABC"), "DL1");
    // The prefix runs through the whole first group of digits, not just its first digit.
    EXPECT_EQ(OwnCallPrefix("K123AB"), "K123");
    EXPECT_EQ(OwnCallPrefix("OE2XYZ/P"), "OE2");
    EXPECT_EQ(ExchangeNumber(1), "001");
    EXPECT_EQ(ExchangeNumber(999), "999");
    // Numbers beyond three digits give asterisks, so the width stays three.
    EXPECT_EQ(ExchangeNumber(1000), "***");
    for (const char c : {'\0', ' ', 'N', 'n'})
        EXPECT_EQ(QslSentLabel(c), "&QSL senden: nein");
    EXPECT_EQ(QslSentLabel('J'), "&QSL senden: ja");
}

} // namespace
