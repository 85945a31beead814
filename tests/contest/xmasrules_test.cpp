// The Christmas contest rules: duplicates, prefixes and DOKs, office codes, the marks of new
// multipliers, the summary in the header and the score.
#include "contest/xmasrules.h"
#include "tests/contest/xmas_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads two bytes at a fixed position of the header, so the tests pin the layout of the record and
// not just its field names. Copying with memcpy allows odd offsets such as 261, where a direct
// uint16_t access would be misaligned.
uint16_t WordAt(const TContestHeaderRec& h, size_t offset) {
    uint16_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&h) + offset, 2);
    return value;
}

// The four-byte counterpart of WordAt, for the points totals. Their offsets 226 and 230 are not
// multiples of four, hence memcpy again.
int32_t LongAt(const TContestHeaderRec& h, size_t offset) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&h) + offset, 4);
    return value;
}

} // namespace

// The band index starts at 1, which leaves 0 for a letter that is no contest band. For German
// calls the first two characters decide: DH alone is enough, whereas DI, DP and D4 are refused
// although they begin with D.
TEST(XmasPlainRules, BandsCallsAndLetters) {
    EXPECT_EQ(XmasBandIndex('b'), 1);
    EXPECT_EQ(XmasBandIndex('c'), 2);
    EXPECT_EQ(XmasBandIndex('e'), 0);
    EXPECT_EQ(XmasBandIndex(0), 0);
    EXPECT_EQ(XmasQsoPoints(), 1);
    struct {
        const char* Call;
        bool German;
    } calls[] = {{"DL1ABC", true},  {"DA0XM", true}, {"DO7XY", true}, {"DH", true}, {"DI1A", false},
                 {"DP0GVN", false}, {"D4C", false},  {"F5XY", false}, {"D", false}, {"", false}};
    for (const auto& c : calls)
        EXPECT_EQ(IsXmasGermanCall(c.Call), c.German) << c.Call;
    EXPECT_EQ(FirstCapitalLetter("599b01B02"), 'B');
    // 0 stands for no letter found.
    EXPECT_EQ(FirstCapitalLetter("599"), 0);
}

// A code counts as an office if it is a named one, DV with a district letter, or J with two
// digits. DVJ, DVZ and J1A just miss these forms, and the blanks around SV must not matter.
TEST(XmasPlainRules, OfficeCodesAndTitles) {
    struct {
        const char* Code;
        bool Office;
        const char* Title;
    } cases[] = {
        {"VO", true, "DARC-Vorsitzender"},
        {" SV ", true, "Stellvertreter des DARC-Vorsitzenden"},
        {"RDL", true, "Redaktion CQ DL"},
        {"DVK", true, "DARC-Distriktvorsitzender"},
        {"DVY", true, "DARC-Distriktvorsitzender"},
        {"DVJ", false, ""},
        {"DVZ", false, ""},
        {"J12", true, "DARC-Clubmeister 12"},
        {"J1A", false, ""},
        {"B01", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        // The title starts as "x" so that a refused code is seen to empty it and not merely to
        // leave it alone.
        std::string title = "x";
        EXPECT_EQ(XmasOfficialTitle(c.Code, title), c.Office) << c.Code;
        EXPECT_EQ(title, c.Title) << c.Code;
    }
    // A configured holder's name follows the title of a named office only.
    XmasOfficeHolders() = {{"VO", "Erika Muster"}, {"SV", "Max Muster"}};
    std::string title;
    EXPECT_TRUE(XmasOfficialTitle("VO", title));
    EXPECT_EQ(title, "DARC-Vorsitzender Erika Muster");
    EXPECT_TRUE(XmasOfficialTitle("SV", title));
    // SV has an entry in the holder table as well, yet its title comes back without a name.
    EXPECT_EQ(title, "Stellvertreter des DARC-Vorsitzenden");
    // The last argument limits the length: the first ten characters of the title remain and the
    // name is cut off with the rest.
    EXPECT_TRUE(XmasOfficialTitle("VO", title, 10));
    EXPECT_EQ(title, "DARC-Vorsi");
    // The table is shared by the whole program, so it is emptied for the tests that follow. The
    // checks above are all EXPECT, so a failing one does not skip this.
    XmasOfficeHolders().clear();
}

// D44AB matches the D4 record, whose prefix already ends in a digit, and stays D4. F has none and
// takes the 5 of F5XYZ, while DL and ON have no digit to take and get 0.
TEST_F(TXmasTest, PrefixGetsAnAreaDigitOnlyWhenItHasNone) {
    // The lookup gives the prefix with the call's area digit; a bare two-letter prefix gets "0".
    struct {
        const char* Call;
        const char* Prefix;
    } cases[] = {{"DL1ABC", "DL1"}, {"DL", "DL0"}, {"D44AB", "D4"}, {"F5XYZ", "F5"}, {"ON", "ON0"}};
    for (const auto& c : cases) {
        Enter(c.Call, 'b', "", 0);
        EXPECT_EQ(FieldStr(ContestQsoRec().Prefix), c.Prefix) << c.Call;
        EXPECT_EQ(+ContestQsoRec().Points, 1) << c.Call;
    }
    // The record still holds the last case of the loop, the call ON.
    EXPECT_EQ(FieldStr(ContestQsoRec().DxccPrefix), "ON");
}

// QQ is not in the prefix table. The long call fails and the two-letter one passes, and
// NoPrefixLookup lets even the long one through.
TEST_F(TXmasTest, UnknownCallIsUsableOnlyWhenShort) {
    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, "QQ1ABC");
    // A leftover value, so that the check after the failed lookup shows it being cleared.
    SetFieldStr(ContestQsoRec().DxccPrefix, "XX");
    EXPECT_FALSE(Logger.ResolvePrefix());
    EXPECT_EQ(FieldStr(ContestQsoRec().DxccPrefix), "");
    SetFieldStr(ContestQsoRec().Call, "QQ");
    EXPECT_TRUE(Logger.ResolvePrefix());
    ContestQsoRec().NoPrefixLookup = 1;
    SetFieldStr(ContestQsoRec().Call, "QQ1ABC");
    EXPECT_TRUE(Logger.ResolvePrefix());
}

// The duplicate check compares the call without its /P and the band, and ignores the mode.
TEST_F(TXmasTest, SameBaseCallOnSameBandIsDuplicateInAnyMode) {
    ASSERT_TRUE(Log("DL1ABC", 'b', "B01", 0, "CW"));
    Enter("DL1ABC/P", 'b', "B01", 1, "SSB");
    EXPECT_TRUE(Logger.IsDuplicate());
    // Enter has already put the prefix and DOK on the lists as tentative. A QSO that is not stored
    // must take them back, as Log does for a duplicate.
    Logger.UndoTentativeMultipliers();
    EXPECT_FALSE(Log("DL1ABC", 'b', "B01", 2, "SSB"));

    // On 40 m the call is new, and its prefix and DOK count again there.
    Enter("DL1ABC", 'c', "B01", 3);
    EXPECT_FALSE(Logger.IsDuplicate());
    EXPECT_EQ(FieldStr(ContestQsoRec().Mult1), "DL1");
    EXPECT_EQ(FieldStr(ContestQsoRec().Mult3), "B01");
    ASSERT_TRUE(Logger.StoreQso());
    // One QSO per band: the two refused entries left no record behind.
    EXPECT_EQ(Records().size(), 2u);
}

// For a German call the received DOK fills the exchange, the DOK field and the district letter.
// For any other call ApplyReceivedDok must leave the record as it is, which the preset KEEP and Q
// make visible.
TEST_F(TXmasTest, ReceivedDokOnlyForGermanCalls) {
    Enter("DL1ABC", 'b', "B01", 0);
    const TContestQsoRec& q = ContestQsoRec();
    EXPECT_EQ(FieldStr(q.RcvdRstNr), "599B01");
    EXPECT_EQ(FieldStr(q.Dok), "B01");
    EXPECT_EQ(q.District, 'B');
    EXPECT_EQ(q.District2, ' ');

    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, "F5XYZ");
    SetFieldStr(ContestQsoRec().Dok, "KEEP");
    ContestQsoRec().District = 'Q';
    Logger.ApplyReceivedDok("599", "B01");
    EXPECT_EQ(FieldStr(ContestQsoRec().Dok), "KEEP");
    EXPECT_EQ(ContestQsoRec().District, 'Q');
    EXPECT_EQ(FieldStr(ContestQsoRec().RcvdRstNr), "");
}

// Six characters fit in the DOK field and the other two go to the tail: ABCDEFGH becomes ABCDEF
// and GH. The received exchange is split in the same way, but the multiplier is kept and compared
// whole. Comparing six characters would take ABCDEFGI for a repeat.
TEST_F(TXmasTest, LongDokKeepsItsTailAndCountsWhole) {
    ASSERT_TRUE(Log("DL1AAA", 'b', "ABCDEFGH", 0));
    const TContestQsoRec first = Records().back();
    EXPECT_EQ(FieldStr(first.Dok), "ABCDEF");
    EXPECT_EQ(FieldStr(first.DokTail), "GH");
    EXPECT_EQ(FieldStr(first.RcvdRstNr), "599ABCDEF");
    EXPECT_EQ(FieldStr(first.RcvdExch2), "GH");
    EXPECT_EQ(FieldStr(first.Mult3), "ABCDEFGH");
    // A DOK that differs only in its eighth character is another multiplier.
    ASSERT_TRUE(Log("DL1BBB", 'b', "ABCDEFGI", 1));
    EXPECT_EQ(FieldStr(Records().back().Mult3), "ABCDEFGI");
    ASSERT_TRUE(Log("DL1CCC", 'b', "ABCDEFGH", 2));
    EXPECT_EQ(FieldStr(Records().back().Mult3), "");
}

// Enter is given no DOK here. FillOfficialCode writes DVK behind the report, and Enter takes it
// from the fourth character of "599DVK" and applies it like a typed one.
TEST_F(TXmasTest, OfficialStationGivesItsCodeAndTitle) {
    XmasOfficialStations() = {{"DL0XYZ", "DVK"}};
    Enter("DL0XYZ", 'b', "", 0);
    EXPECT_EQ(FieldStr(ContestQsoRec().RcvdRstNr), "599DVK");
    EXPECT_EQ(FieldStr(ContestQsoRec().Dok), "DVK");
    EXPECT_EQ(Logger.CallNameLabel, "DARC-Distriktvorsitzender");
    // A DOK already received is kept.
    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, "DL0XYZ");
    SetFieldStr(ContestQsoRec().RcvdRstNr, "599B01");
    Logger.FillOfficialCode();
    EXPECT_EQ(FieldStr(ContestQsoRec().RcvdRstNr), "599B01");
    XmasOfficialStations().clear();
}

// The count of 2 is the prefix DL1 and the DOK B01. State 1 is what a tentative entry carries, and
// the texts are padded to eight characters.
TEST_F(TXmasTest, TentativeMultipliersAreTakenBack) {
    Logger.LoadMultipliers(true);
    Enter("DL1ABC", 'b', "B01", 0);
    EXPECT_EQ(Logger.BandMultCount, 2);
    ASSERT_EQ(Logger.PrefixList.Size(), 1u);
    EXPECT_EQ(Logger.PrefixList.Items()[0].Text, "DL1     ");
    EXPECT_EQ(Logger.PrefixList.Items()[0].State, 1);
    // Typing another DOK replaces the tentative DOK.
    Logger.ApplyReceivedDok("599", "C02");
    // B01 left the list when C02 came in; if it had stayed, the count would be 3.
    EXPECT_EQ(Logger.BandMultCount, 2);
    ASSERT_EQ(Logger.DokList.Size(), 1u);
    EXPECT_EQ(Logger.DokList.Items()[0].Text, "C02     ");
    Logger.UndoTentativeMultipliers();
    EXPECT_EQ(Logger.BandMultCount, 0);
    EXPECT_EQ(Logger.PrefixList.Size(), 0u);
    EXPECT_EQ(Logger.DokList.Size(), 0u);
}

// Seven QSOs on two bands cover each kind of multiplier: prefixes, ordinary DOKs and office codes.
// Calls outside Germany add only a prefix, and B01 counts once on each band although it is
// received twice on 80 m.
TEST_F(TXmasTest, SummaryOffsetsAndScore) {
    ASSERT_TRUE(Log("DL1ABC", 'b', "B01", 0));
    ASSERT_TRUE(Log("DK2XY", 'b', "B01", 1));
    ASSERT_TRUE(Log("DL3ZZ", 'b', "DVK", 2));
    ASSERT_TRUE(Log("DL4QQ", 'b', "J12", 3));
    ASSERT_TRUE(Log("F5XYZ", 'b', "", 4));
    ASSERT_TRUE(Log("DL1ABC", 'c', "B01", 5));
    ASSERT_TRUE(Log("ON4AA", 'c', "", 6));
    Logger.LoadMultipliers(true);
    // Fills the three words after the 40 m counter with rubbish, so that the check for 0 shows
    // they are really cleared.
    std::memset(reinterpret_cast<uint8_t*>(&ContestHeaderRec()) + 200, 0x55, 6);
    Logger.RecomputeSummary();
    const TContestHeaderRec& h = ContestHeaderRec();
    EXPECT_EQ(WordAt(h, 196), 5); // QSOs 80 m
    EXPECT_EQ(WordAt(h, 198), 2); // QSOs 40 m
    EXPECT_EQ(WordAt(h, 200), 0); // cleared
    // 80 m: prefixes DL1 DK2 DL3 DL4 F5, DOK B01, codes DVK J12; 40 m: DL1 ON4, B01.
    EXPECT_EQ(WordAt(h, 206), 8);
    EXPECT_EQ(WordAt(h, 208), 3);
    EXPECT_EQ(LongAt(h, 226), 5);
    EXPECT_EQ(LongAt(h, 230), 2);
    // The parts for 80 m are 1 DOK, 2 office codes and 5 prefixes, together the 8 at offset 206.
    // For 40 m they are 1 + 0 + 2 = 3.
    EXPECT_EQ(WordAt(h, 261), 1);
    EXPECT_EQ(WordAt(h, 263), 1);
    EXPECT_EQ(WordAt(h, 271), 2);
    EXPECT_EQ(WordAt(h, 273), 0);
    EXPECT_EQ(WordAt(h, 281), 5);
    EXPECT_EQ(WordAt(h, 283), 2);
    // Both sums run over the bands first: 11 multipliers x 7 points = 77.
    EXPECT_EQ(XmasScore(h), (8 + 3) * (5 + 2));
    EXPECT_EQ(Logger.Score(), (8 + 3) * (5 + 2));
    EXPECT_EQ(Logger.NextQsoNumber, 8);
    // The summary covers both bands but must leave the band of the last QSO selected.
    EXPECT_EQ(Logger.CurrentBand, 'c');
}

TEST_F(TXmasTest, EmptyLogHasZeroSummary) {
    // A stale count, without which the zero at offset 196 would prove nothing.
    ContestHeaderRec().BandQsos[0] = 9;
    Logger.LoadMultipliers(true);
    Logger.RecomputeSummary();
    const TContestHeaderRec& h = ContestHeaderRec();
    for (size_t offset : {196, 198, 206, 208, 261, 263, 271, 273, 281, 283})
        EXPECT_EQ(WordAt(h, offset), 0) << offset;
    EXPECT_EQ(LongAt(h, 226), 0);
    EXPECT_EQ(XmasScore(h), 0);
}

TEST_F(TXmasTest, LoadMultipliersListsTheCurrentBand) {
    ASSERT_TRUE(Log("DL1ABC", 'b', "B01", 0));
    ASSERT_TRUE(Log("DK2XY", 'b', "B01", 1));
    ASSERT_TRUE(Log("F5XYZ", 'c', "", 2));
    // Logging F5XYZ left 40 m selected, so the band is set back to 80 m before loading.
    Logger.CurrentBand = 'b';
    Logger.LoadMultipliers(false);
    ASSERT_EQ(Logger.PrefixList.Size(), 2u);
    // DK2 was logged after DL1 but comes first, because the list is sorted by text.
    EXPECT_EQ(Logger.PrefixList.Items()[0].Text, "DK2     ");
    EXPECT_EQ(Logger.PrefixList.Items()[1].Text, "DL1     ");
    ASSERT_EQ(Logger.DokList.Size(), 1u);
    // DK2, DL1 and B01; the F5 from 40 m is not counted.
    EXPECT_EQ(Logger.BandMultCount, 3);
}

// Entries stay sorted by text, and removing one a second time reports false.
TEST(XmasMultList, SortedInsertAndCapacity) {
    TXmasMultList list;
    list.Insert("DL0     ", 1);
    list.Insert("DK0     ", 1);
    list.Insert("F       ", 1);
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.Items()[0].Text, "DK0     ");
    EXPECT_EQ(list.Items()[2].Text, "F       ");
    EXPECT_TRUE(list.Remove("DL0     "));
    EXPECT_FALSE(list.Remove("DL0     "));
    list.Clear();
    // One entry more than fits. The texts arrive in rising order, so 1000 would go behind the full
    // list and is dropped, leaving 0999 as the last.
    for (int i = 0; i < 1001; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%04d", i);
        list.Insert(std::string(text) + "    ", 0);
    }
    EXPECT_EQ(list.Size(), TXmasMultList::Capacity);
    EXPECT_EQ(list.Items().back().Text, "0999    ");
    // A blank sorts before A, so this goes between 0000 and 0001. The size stays at the limit
    // because 0999 is pushed out.
    list.Insert("0000A   ", 0); // before the last: the last falls off
    EXPECT_EQ(list.Items().back().Text, "0998    ");
}
