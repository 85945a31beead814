/*
 * Checks the WAG scoring rules, first as functions on plain values and records, then together with
 * an open log. In the second part OpenLog fixes the kind of entrant, on which points, prefixes and
 * districts depend. Log passes a QSO through the board, which decides on the multiplier, marks it
 * in the record and updates table and counts. A multiplier just entered stays pending, so that it
 * can be taken back when the entry changes. The current QSO is the shared record behind
 * ContestQsoRec(), which several tests fill and read directly.
 */
#include "tests/contest/wag_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(WagRulesPlain, BandSlots) {
    EXPECT_EQ(WagBandIndex('b'), 1);
    EXPECT_EQ(WagBandIndex('c'), 2);
    EXPECT_EQ(WagBandIndex('e'), 3);
    EXPECT_EQ(WagBandIndex('g'), 4);
    EXPECT_EQ(WagBandIndex('i'), 5);
    // Index 0 means that the band does not score. That covers 'a' and 'd' as well as an unset
    // band.
    EXPECT_EQ(WagBandIndex('a'), 0);
    EXPECT_EQ(WagBandIndex('d'), 0);
    EXPECT_EQ(WagBandIndex(0), 0);
    // For a band outside the five, WagBandSlot gives slot 1 where WagBandIndex gives 0. The two
    // cannot be exchanged where such bands must stay out of the totals.
    EXPECT_EQ(WagBandSlot('a'), 1);
    EXPECT_EQ(WagBandSlot('i'), 5);
}

TEST(WagRulesPlain, MultiplierKeys) {
    // Keys are exactly four characters, padded with blanks or cut. Some prefixes are reshaped
    // first: FO0/A drops its digit to become FO/A, where plain cutting would give FO0/ and lose
    // the letter. GM alone takes the same key as GM/SC.
    const struct {
        const char* Prefix;
        const char* Key;
    } cases[] = {{"GM", "GMsc"},    {"GM/SC", "GMsc"}, {"GM/SH", "GMsh"}, {"RA-AS", "RAa "},
                 {"RA-EU", "RAe "}, {"FO0/A", "FO/A"}, {"4UVIC", "4UVI"}, {"DL", "DL  "},
                 {"IT9", "IT9 "},   {"VP2E", "VP2E"},  {"KH8/S", "KH8/"}};
    for (const auto& c : cases)
        EXPECT_EQ(WagMultKey(c.Prefix), c.Key) << c.Prefix;
}

TEST(WagRulesPlain, CallsignFault) {
    // Fault 1 is a call that is still too short, fault 2 one of the wrong shape. Shape goes first:
    // ABC1 is as short as DL1A but gets 2. Four letters after the digit pass and five do not,
    // while blanks around the call and a suffix such as /P do no harm.
    const struct {
        const char* Call;
        int Fault;
    } cases[] = {
        {"", 1},        {"DL1A", 1},     {"F5", 1},        {"DL1ABC", 0}, {"F5ABC", 0},
        {"12ABC", 2},   {"ABC1", 2},     {"DL1ABCDE", 2},  {"DL12AB", 2}, {"DL1ABCD", 0},
        {"OZ1ABCD", 0}, {"DL1ABC/P", 0}, {" DL1ABC\t", 0}, {"DO1AB2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WagCallsignFault(c.Call), c.Fault) << c.Call;
}

TEST(WagRulesPlain, GermanCalls) {
    EXPECT_TRUE(IsWagGermanCall("DL1ABC"));
    EXPECT_TRUE(IsWagGermanCall("DA0A"));
    EXPECT_FALSE(IsWagGermanCall("DI1ABC"));
    EXPECT_FALSE(IsWagGermanCall("DO1ABC"));
    EXPECT_FALSE(IsWagGermanCall("D"));
    // The partner test of foreign entrants and listeners.
    EXPECT_TRUE(WagPartnerCallValid("DK5XY"));
    // A lone D passes here but fails in IsWagGermanCall, so the two tests differ for a call of one
    // letter.
    EXPECT_TRUE(WagPartnerCallValid("D"));
    EXPECT_FALSE(WagPartnerCallValid("DO5XY"));
    EXPECT_FALSE(WagPartnerCallValid("F5ABC"));
    EXPECT_FALSE(WagPartnerCallValid(""));
}

TEST(WagRulesPlain, ExchangeTexts) {
    // The text is four wide: at least three digits, with a blank in front until the number itself
    // needs four.
    EXPECT_EQ(WagSerialText(5), " 005");
    EXPECT_EQ(WagSerialText(123), " 123");
    EXPECT_EQ(WagSerialText(1234), "1234");
    EXPECT_EQ(WagSentPart(WagGermanEntrant, "B01", 5), "B01");
    // A German entrant sends the given part and falls back to the serial number when it is empty.
    // A foreign entrant sends the serial number whatever the part says.
    EXPECT_EQ(WagSentPart(WagGermanEntrant, "", 5), " 005");
    EXPECT_EQ(WagSentPart(WagForeignEntrant, "B01", 12), " 012");
    EXPECT_EQ(WagStoredReceivedPart("7"), "007");
    EXPECT_EQ(WagStoredReceivedPart("17"), "017");
    EXPECT_EQ(WagStoredReceivedPart("117"), "117");
    EXPECT_EQ(WagExchangeText("59", "B01"), "59 B01");
    // The report is padded to three characters, so the part starts at the fourth, and the whole is
    // cut to nine: ten characters lose the final 7.
    EXPECT_EQ(WagExchangeText("599", "1234567"), "599123456");

    TContestQsoRec q{};
    WagStoreExchanges(q, WagGermanEntrant, "599", "B01", "599", "7");
    EXPECT_EQ(FieldStr(q.SentRstNr), "599B01");
    EXPECT_EQ(FieldStr(q.RcvdRstNr), "599007");
    WagStoreExchanges(q, WagForeignEntrant, "599", " 001", "599", "A01");
    EXPECT_EQ(FieldStr(q.RcvdRstNr), "599A01");
    // The same record is used again on purpose: a listener's entry must clear the received
    // exchange that the call before left there.
    WagStoreExchanges(q, WagListener, "59", "C12", "599", "A01");
    EXPECT_EQ(FieldStr(q.SentRstNr), "59 C12");
    EXPECT_EQ(FieldStr(q.RcvdRstNr), "");
}

TEST(WagRulesPlain, Reports) {
    EXPECT_EQ(WagDefaultReport("CW"), "599");
    EXPECT_EQ(WagDefaultReport("SSB"), "59 ");
    // CW needs a third digit, so 57 gains a 9, but a single digit is left as it is. In SSB the
    // third place is always a blank.
    EXPECT_EQ(WagCompleteReport("57", "CW"), "579");
    EXPECT_EQ(WagCompleteReport("579", "CW"), "579");
    EXPECT_EQ(WagCompleteReport("5", "CW"), "5");
    EXPECT_EQ(WagCompleteReport("599", "SSB"), "59 ");
    EXPECT_EQ(WagCompleteReport("5", "SSB"), "5  ");
    EXPECT_EQ(FirstUpperLetter("599A01"), 'A');
    // The search covers the whole text, so a letter within the report is found before any letter
    // of the part.
    EXPECT_EQ(FirstUpperLetter("5NN001"), 'N');
    EXPECT_EQ(FirstUpperLetter("599001"), 0);
}

TEST(WagRulesPlain, PointsOfForeignEntrantsAndListeners) {
    // Points require a letter in one of the two district fields, and both zero and a blank count
    // as none. A foreign entrant then gets 3 in either mode, a listener 3 in CW and 1 in SSB.
    const struct {
        char Kind;
        const char* Mode;
        char District;
        char District2;
        int Points;
    } cases[] = {
        {WagForeignEntrant, "CW", 'A', 0, 3},   {WagForeignEntrant, "SSB", 'A', 0, 3},
        {WagForeignEntrant, "CW", 0, 0, 0},     {WagForeignEntrant, "CW", 0, ' ', 0},
        {WagListener, "CW", 'B', 0, 3},         {WagListener, "SSB", 'B', 0, 1},
        {WagListener, "SSB", 0, 0, 0},          {WagListener, "SSB", 0, 'Z', 1},
        {WagForeignEntrant, "CW", ' ', 'Q', 3},
    };
    for (const auto& c : cases) {
        TContestQsoRec q{};
        SetFieldStr(q.Mode, c.Mode);
        q.District = c.District;
        q.District2 = c.District2;
        EXPECT_EQ(WagQsoPoints(q, c.Kind), c.Points) << c.Kind << " " << c.Mode << " " << int(c.District);
    }
}

TEST(WagRulesPlain, ClaimedScoreSumsTheFiveSlotsOnly) {
    // Element 0 belongs to no band and is filled with 100 to show up if it were added. The score
    // is (10 + 20 + 5) * (2 + 3 + 1) = 210.
    std::array<int32_t, 6> points{100, 10, 20, 0, 0, 5};
    std::array<int32_t, 6> mults{100, 2, 3, 0, 0, 1};
    EXPECT_EQ(WagClaimedScore(points, mults), 35 * 6);
}

// ---- with a log ----

TEST_F(TWagTest, GermanEntrantPointsByPartner) {
    OpenLog(WagGermanEntrant);
    // Stands is the result of WagResolvePrefix. A complete call with an unknown prefix is refused,
    // but the unfinished XX is let through with no prefix and no points.
    const struct {
        const char* Call;
        const char* Dxcc;
        int Points;
        bool Stands;
    } cases[] = {
        {"DL1ABC", "DL", 1, true}, {"DJ5XY/P", "DL", 1, true}, {"IT9ABC", "IT9", 3, true},
        {"F5ABC", "F", 5, true},   {"XX9ABC", "", 0, false},   {"XX", "", 0, true},
    };
    for (const auto& c : cases) {
        TContestQsoRec q{};
        SetFieldStr(q.Call, c.Call);
        EXPECT_EQ(WagResolvePrefix(q, WagGermanEntrant, true), c.Stands) << c.Call;
        EXPECT_EQ(FieldStr(q.DxccPrefix), c.Dxcc) << c.Call;
        EXPECT_EQ(+q.Points, c.Points) << c.Call;
        EXPECT_EQ(+q.WagFlag, std::string(c.Dxcc) == "IT9" ? 255 : 0) << c.Call;
    }
    // Without force a typed prefix stays and an unknown call may stand.
    TContestQsoRec q{};
    SetFieldStr(q.Call, "F5ABC");
    SetFieldStr(q.DxccPrefix, "TK");
    EXPECT_TRUE(WagResolvePrefix(q, WagGermanEntrant, false));
    EXPECT_EQ(FieldStr(q.DxccPrefix), "TK");
    // The resolved prefix carries the call area.
    EXPECT_EQ(FieldStr(q.Prefix), "F5");
    // The unknown call that was refused above with force is accepted here, and the prefix of the
    // entry before stays.
    SetFieldStr(q.Call, "XX9ABC");
    EXPECT_TRUE(WagResolvePrefix(q, WagGermanEntrant, false));
    EXPECT_EQ(FieldStr(q.DxccPrefix), "TK");
    // No prefix lookup: nothing changes.
    q.NoPrefixLookup = 1;
    SetFieldStr(q.DxccPrefix, "");
    // A value that no rule yields shows that the points are not even worked out again, although
    // force is set.
    q.Points = 7;
    EXPECT_TRUE(WagResolvePrefix(q, WagGermanEntrant, true));
    EXPECT_EQ(+q.Points, 7);
    // Other kinds only get their points.
    TContestQsoRec a{};
    SetFieldStr(a.Call, "DL1ABC");
    // The district alone brings the 3 points. No DXCC prefix is looked up, although the call has
    // one.
    a.District = 'B';
    EXPECT_TRUE(WagResolvePrefix(a, WagForeignEntrant, true));
    EXPECT_EQ(FieldStr(a.DxccPrefix), "");
    EXPECT_EQ(+a.Points, 3);
}

TEST_F(TWagTest, DuplicatesByBandHomeCallAndMode) {
    OpenLog(WagGermanEntrant);
    Add({"DL1ABC", 'b', "CW", "DL"});
    const TContestQsoRec entry = Make({"ON4XX"});
    // The search has to read records of the log, and the entry under way sits in the same shared
    // record, so it must be put back afterwards.
    ContestQsoRec() = entry;
    EXPECT_TRUE(WagIsDuplicate('b', "DL1ABC", "CW"));
    // The suffix is ignored, as calls are compared by their home call.
    EXPECT_TRUE(WagIsDuplicate('b', "DL1ABC/P", "CW"));
    EXPECT_FALSE(WagIsDuplicate('b', "DL1ABC", "SSB"));
    EXPECT_FALSE(WagIsDuplicate('c', "DL1ABC", "CW"));
    EXPECT_FALSE(WagIsDuplicate('b', "DL1ABD", "CW"));
    // The entry under way is kept.
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "ON4XX");
    EXPECT_EQ(WagDuplicateText(), "Call bereits auf Band/Mode vorhanden");
    EXPECT_EQ(WagInvalidCallText(), "ung\xFCltiges Rufzeichen");
    // The literal is split because the f after \xE4 would otherwise be read as a further hex
    // digit.
    EXPECT_EQ(WagPrefixUnknownText(), "Pr\xE4"
                                      "fix unbekannt");
    ProgLanguage = 0;
    EXPECT_EQ(WagDuplicateText(), "Call already exists on band/mode");
    EXPECT_EQ(WagInvalidCallText(), "invalid call");
    // ProgLanguage is global, so the value for German texts is restored for the tests that follow.
    ProgLanguage = 1;
}

TEST_F(TWagTest, DxccMultipliersByStoredPrefix) {
    OpenLog(WagGermanEntrant);
    TContestQsoRec r = Log({"GM3ABC", 'e', "CW", "GM"});
    EXPECT_EQ(FieldStr(r.Mult1), "GMsc");
    r = Log({"GM3XYZ", 'e', "CW", "GM/SC"});
    EXPECT_EQ(FieldStr(r.Mult1), "GMsc");
    // Both QSOs have the key GMsc, but whether a multiplier is new is decided by the stored
    // prefix, so GM and GM/SC count as two.
    EXPECT_EQ(Board.BandMults, 2);
    EXPECT_EQ(Board.SlotMults[3], 2);
    // The change of mode brings no new multiplier, as the band alone matters.
    r = Log({"GM3DEF", 'e', "SSB", "GM"});
    EXPECT_EQ(FieldStr(r.Mult1), "");
    EXPECT_EQ(Board.BandMults, 2);
    // The worked multiplier is shown in every cell of its key.
    EXPECT_EQ(Board.DxccCells[0], "GMsc");
    EXPECT_EQ(Board.DxccCells[1], "GMsc");
    EXPECT_EQ(Board.DxccLook[0], TWagCellLook::Worked);
    EXPECT_EQ(Board.DxccLook[1], TWagCellLook::Worked);
    // The table stays sorted; a new key is inserted at its place and shown red.
    r = Log({"F5ABC", 'e', "CW", "F"});
    EXPECT_EQ(Board.DxccCells[0], "F   ");
    EXPECT_EQ(Board.DxccLook[0], TWagCellLook::New);
    EXPECT_EQ(Board.DxccCells[2], "GMsc");
    EXPECT_EQ(Board.DxccCells[3], " .");
    // No prefix, no multiplier.
    r = Log({"XX9ABC", 'e', "CW", ""});
    EXPECT_EQ(FieldStr(r.Mult1), "");
    EXPECT_EQ(Board.BandMults, 3);
}

TEST_F(TWagTest, HundredthDxccCountedButNotShown) {
    OpenLog(WagGermanEntrant);
    for (int i = 0; i < 100; ++i) {
        // The leading zero keeps the prefixes in sorted order, so A99 comes last and is the one
        // that finds no cell.
        const std::string prefix = std::string("A") + (i < 10 ? "0" : "") + std::to_string(i);
        Log({std::string("X") + prefix + "AB", 'b', "CW", prefix, 0, 0, i});
    }
    EXPECT_EQ(Board.BandMults, 100);
    EXPECT_EQ(Board.SlotMults[1], 100);
    EXPECT_EQ(Board.DxccCells[0], "A00 ");
    EXPECT_EQ(Board.DxccCells[98], "A98 ");
    for (const std::string& cell : Board.DxccCells)
        EXPECT_NE(cell, "A99 ");
    // Taking back the hidden multiplier still lowers the count.
    EXPECT_EQ(Board.PendingMult, "A99 ");
    Board.UndoPendingMultiplier();
    EXPECT_EQ(Board.BandMults, 99);
    EXPECT_EQ(Board.DxccCells[98], "A98 ");
}

TEST_F(TWagTest, UndoTakesThePendingMultiplierBack) {
    OpenLog(WagGermanEntrant);
    Log({"F5ABC", 'b', "CW", "F"});
    Log({"OZ1ABC", 'b', "CW", "OZ"});
    TContestQsoRec r = Make({"G3ABC", 'b', "CW", "G"});
    // Log leaves its last multiplier pending. Clearing it makes sure that the undo below concerns
    // only G3ABC.
    Board.PendingMult.clear();
    Board.RegisterMultiplier(r, true);
    EXPECT_EQ(Board.DxccCells[1], "G   ");
    EXPECT_EQ(Board.DxccCells[2], "OZ  ");
    EXPECT_EQ(Board.BandMults, 3);
    Board.UndoPendingMultiplier();
    // Taking back G closes its gap: OZ moves from cell 2 to cell 1, and cell 2 becomes empty
    // again.
    EXPECT_EQ(Board.DxccCells[1], "OZ  ");
    EXPECT_EQ(Board.DxccCells[2], " .");
    EXPECT_EQ(Board.BandMults, 2);
    EXPECT_EQ(Board.PendingMult, "");
    for (const TWagCellLook look : Board.DxccLook)
        EXPECT_EQ(look, TWagCellLook::Grey);
    // Nothing pending: nothing changes.
    Board.UndoPendingMultiplier();
    EXPECT_EQ(Board.BandMults, 2);
}

TEST_F(TWagTest, ForeignEntrantExchangeGivesDistrictAndMultiplier) {
    OpenLog(WagForeignEntrant);
    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, "DL1ABC");
    SetFieldStr(ContestQsoRec().Mode, "CW");
    ContestQsoRec().Band = 'b';
    Board.CurrentBand = 'b';
    Board.DistrictFromExchange("599", " 001", "599", "A01");
    // This refers to the shared record, so the later calls of DistrictFromExchange show through q
    // without reading it again.
    TContestQsoRec& q = ContestQsoRec();
    EXPECT_EQ(FieldStr(q.RcvdRstNr), "599A01");
    EXPECT_EQ(+q.District, 'A');
    EXPECT_EQ(FieldStr(q.Dok), "A01");
    EXPECT_EQ(+q.District2, ' ');
    EXPECT_EQ(FieldStr(q.Mult1), "A");
    EXPECT_EQ(WagQsoPoints(WagForeignEntrant), 3);
    EXPECT_EQ(Board.DistrictCells[0], 'A');
    EXPECT_EQ(Board.BandMults, 1);
    // Changing the part moves the pending multiplier.
    Board.DistrictFromExchange("599", " 001", "599", "B36");
    EXPECT_EQ(+q.District, 'B');
    EXPECT_EQ(Board.DistrictCells[0], 'B');
    EXPECT_EQ(Board.DistrictCells[1], '.');
    EXPECT_EQ(Board.BandMults, 1);
    // The report alone gives no district and no points.
    Board.DistrictFromExchange("599", " 001", "599", "");
    EXPECT_EQ(+q.District, 0);
    EXPECT_EQ(FieldStr(q.Mult1), "");
    // Points follow the district, so they drop to 0 together with the multiplier.
    EXPECT_EQ(WagQsoPoints(WagForeignEntrant), 0);
    EXPECT_EQ(Board.BandMults, 0);
    EXPECT_EQ(Board.DistrictCells[0], '.');
}

TEST_F(TWagTest, DistrictsAlreadyWorkedOnTheBand) {
    OpenLog(WagListener);
    Log({"DL1ABC", 'c', "SSB", "", 'P'});
    Log({"DL2ABC", 'c', "SSB", "", 'C'});
    TContestQsoRec r = Log({"DL3ABC", 'c', "CW", "", 'P'});
    EXPECT_EQ(FieldStr(r.Mult1), "");
    // Letters are kept in alphabetical order, so C stands before P although it was logged later.
    EXPECT_EQ(Board.DistrictCells[0], 'C');
    EXPECT_EQ(Board.DistrictCells[1], 'P');
    EXPECT_EQ(Board.DistrictLook[1], TWagCellLook::Worked);
    EXPECT_EQ(Board.BandMults, 2);
    // Another band starts afresh.
    Board.BandMults = 0;
    r = Log({"DL4ABC", 'e', "CW", "", 'P'});
    EXPECT_EQ(FieldStr(r.Mult1), "P");
    // A second-district letter counts once per band.
    r = Log({"DL5ABC", 'e', "CW", "", 0, 'X'});
    EXPECT_EQ(FieldStr(r.Mult1), "X");
    EXPECT_EQ(Board.DistrictCells[25], 'X');
    // After X no other second-district letter counts on this band, so the total stays at 2, for P
    // and X.
    r = Log({"DL6ABC", 'e', "CW", "", 0, 'Y'});
    EXPECT_EQ(FieldStr(r.Mult1), "");
    EXPECT_EQ(Board.BandMults, 2);
}

TEST_F(TWagTest, GermanEntrantDokFromGermanPartner) {
    OpenLog(WagGermanEntrant);
    ContestLogFile->ClearRecord();
    TContestQsoRec& q = ContestQsoRec();
    SetFieldStr(q.Call, "DL1ABC");
    SetFieldStr(q.RcvdRstNr, "599B36");
    Board.DistrictFromExchange("599", "", "599", "B36");
    EXPECT_EQ(FieldStr(q.Dok), "B36");
    // A German entrant's multipliers are DXCC prefixes, so the part goes into Dok but yields
    // neither a district nor a multiplier.
    EXPECT_EQ(+q.District, 0);
    EXPECT_EQ(Board.BandMults, 0);
    SetFieldStr(q.Call, "F5ABC");
    // Dok is emptied first, so that the check below shows whether the serial number of a foreign
    // partner gets stored there.
    SetFieldStr(q.Dok, "");
    Board.DistrictFromExchange("599", "", "599", "007");
    EXPECT_EQ(FieldStr(q.Dok), "");
}

} // namespace
