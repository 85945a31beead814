/*
 * Checks what becomes of a stored WAG log when it is renumbered and its totals are built anew. The
 * tests write records, often out of time order, and let RenumberLog put serials, band-change
 * entries and multiplier marks into the file, which is then read back. RebuildTotals turns the
 * records into the table and totals of the board, and StoreTotalsInHeader carries the band totals
 * into a header record. The band tables depend on Board.CurrentBand, so it is set before a rebuild
 * whose table is checked. The last test compares the whole chain with an independent count.
 */
#include "tests/contest/wag_fixture.h"

#include "engine/globrout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace {

// RenumberLog stores band changes as records of their own among the QSOs. Only a non-zero QsyBand
// tells them apart here.
bool IsQsy(const TContestQsoRec& r) {
    return r.QsyBand != 0;
}

// Keeps the order of the input, which the index and serial checks in the tests rely on.
std::vector<TContestQsoRec> QsosOnly(const std::vector<TContestQsoRec>& all) {
    std::vector<TContestQsoRec> qsos;
    for (const TContestQsoRec& r : all)
        if (!IsQsy(r)) qsos.push_back(r);
    return qsos;
}

TEST_F(TWagTest, RenumberOrdersByTimeAndMarksBandChanges) {
    OpenLog(WagGermanEntrant);
    // Entered out of time order: 40 m at 15:10, 80 m at 15:00 and 15:05, 40 m at 15:20, 80 m at 15:30.
    Add({"F5AAA", 'c', "CW", "F", 0, 0, 10});
    Add({"DL1AAA", 'b', "CW", "DL", 0, 0, 0});
    Add({"G3AAA", 'c', "SSB", "G", 0, 0, 20});
    Add({"DL2AAA", 'b', "SSB", "DL", 0, 0, 5});
    Add({"OZ1AAA", 'b', "CW", "OZ", 0, 0, 30});
    ASSERT_TRUE(Board.RenumberLog());
    const std::vector<TContestQsoRec> all = Records();
    // Serial runs through all QSOs and BandSerial through the QSOs of one band. BandSerial2 also
    // counts the band-change entries, which are booked on the band being left: OZ1AAA is the third
    // QSO on 'b' but has BandSerial2 4, because the change to 'c' took 3.
    const struct {
        const char* Call;
        char Band;
        char QsyBand;
        int32_t Serial;
        int32_t BandSerial;
        int32_t BandSerial2;
        const char* Mult1;
    } expected[] = {
        {"DL1AAA", 'b', 0, 1, 1, 1, "DL  "}, {"DL2AAA", 'b', 0, 2, 2, 2, ""},    {"", 'b', 'c', 0, 0, 3, ""},
        {"F5AAA", 'c', 0, 3, 1, 1, "F   "},  {"G3AAA", 'c', 0, 4, 2, 2, "G   "}, {"", 'c', 'b', 0, 0, 3, ""},
        {"OZ1AAA", 'b', 0, 5, 3, 4, "OZ  "},
    };
    // Records in number order: the QSY entries fall between the QSOs where the band changes.
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& e = expected[i];
        const TContestQsoRec& r = all[i];
        EXPECT_EQ(FieldStr(r.Call), e.Call) << i;
        // The unary plus makes a plain value of the field, since EXPECT_EQ takes its arguments by
        // reference.
        EXPECT_EQ(+r.Band, e.Band) << i;
        EXPECT_EQ(+r.QsyBand, e.QsyBand) << i;
        EXPECT_EQ(+r.Serial, e.Serial) << i;
        EXPECT_EQ(+r.BandSerial, e.BandSerial) << i;
        EXPECT_EQ(+r.BandSerial2, e.BandSerial2) << i;
        EXPECT_EQ(FieldStr(r.Mult1), e.Mult1) << i;
    }
    // Renumbering again changes nothing.
    ASSERT_TRUE(Board.RenumberLog());
    const std::vector<TContestQsoRec> again = Records();
    // An equal count shows that the band-change entries of the first run were not added a second
    // time.
    ASSERT_EQ(again.size(), all.size());
    for (size_t j = 0; j < all.size(); ++j) {
        EXPECT_EQ(+again[j].Serial, +all[j].Serial);
        EXPECT_EQ(+again[j].QsyBand, +all[j].QsyBand);
        EXPECT_EQ(FieldStr(again[j].Call), FieldStr(all[j].Call));
    }
}

TEST_F(TWagTest, DeletingTheFirstMultiplierQsoMovesTheMark) {
    OpenLog(WagGermanEntrant);
    Add({"F5AAA", 'e', "CW", "F", 0, 0, 0});
    Add({"F5BBB", 'e', "CW", "F", 0, 0, 1});
    Add({"F5CCC", 'c', "CW", "F", 0, 0, 2});
    ASSERT_TRUE(Board.RenumberLog());
    std::vector<TContestQsoRec> qsos = QsosOnly(Records());
    ASSERT_EQ(qsos.size(), 3u);
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "F   ");
    EXPECT_EQ(FieldStr(qsos[1].Mult1), "");
    // The same prefix on another band is a multiplier there too.
    EXPECT_EQ(FieldStr(qsos[2].Mult1), "F   ");
    // Serial 1 is F5AAA, the QSO that carries the mark for F on band 'e'. RenumberLog must have
    // run before, as it assigns the number searched for here.
    ContestLogFile->ReadFind(13, LongToKey5(1));
    ASSERT_EQ(DbShellStatus, 0);
    ContestLogFile->DeleteRecord(0);
    ASSERT_EQ(DbShellStatus, 0);
    ASSERT_TRUE(Board.RenumberLog());
    qsos = QsosOnly(Records());
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(FieldStr(qsos[0].Call), "F5BBB");
    EXPECT_EQ(+qsos[0].Serial, 1);
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "F   ");
    Board.RebuildTotals(true);
    TContestHeaderRec header = ContestHeaderRec();
    Board.StoreTotalsInHeader(header);
    // The header arrays start at 0 in the order of WagBands, so 'e' is index 2 here but slot 3 on
    // the board. One QSO with F is left on it, worth 5 points.
    EXPECT_EQ(+header.BandMults[2], 1);
    EXPECT_EQ(+header.BandMults[1], 1);
    EXPECT_EQ(+header.BandQsos[2], 1);
    EXPECT_EQ(+header.BandPoints[2], 5);
}

TEST_F(TWagTest, EmptyLogStoresZerosInTheHeader) {
    OpenLog(WagGermanEntrant);
    ASSERT_TRUE(Board.RenumberLog());
    EXPECT_EQ(ContestLogFile->RecordCount(), 0);
    Board.RebuildTotals(true);
    EXPECT_EQ(Board.NextQsoNumber, 1);
    EXPECT_EQ(Board.BandMults, 0);
    TContestHeaderRec header = ContestHeaderRec();
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&header);
    // Filling the totals with a non-zero pattern exposes a byte that StoreTotalsInHeader fails to
    // write. The 50 bytes from 196 on end at 245, the last one checked below.
    std::memset(bytes + 196, 0xA5, 50);
    Board.StoreTotalsInHeader(header);
    for (int b = 196; b <= 245; ++b)
        EXPECT_EQ(bytes[b], 0) << b;
    // The bytes around are left alone.
    EXPECT_EQ(+header.EntrantKind, WagGermanEntrant);
}

TEST_F(TWagTest, RebuildTotalsFillsTheTableOfTheCurrentBand) {
    OpenLog(WagGermanEntrant);
    Add({"OZ1AAA", 'e', "CW", "OZ", 0, 0, 0});
    Add({"F5AAA", 'e', "CW", "F", 0, 0, 1});
    Add({"F5BBB", 'e', "SSB", "F", 0, 0, 2});
    Add({"GM3AAA", 'e', "SSB", "GM", 0, 0, 3});
    Add({"GM3BBB", 'e', "SSB", "GM/SC", 0, 0, 4});
    Add({"DL1AAA", 'b', "CW", "DL", 0, 0, 5});
    // The last QSO is on 'b', so the table has to follow CurrentBand and not the band logged last.
    Board.CurrentBand = 'e';
    Board.RebuildTotals(true);
    EXPECT_EQ(Board.DxccCells[0], "F   ");
    // GM and GM/SC share the key GMsc but are different stored prefixes. Each gets its own cell
    // and counts as a multiplier, which makes 4 with F and OZ.
    EXPECT_EQ(Board.DxccCells[1], "GMsc");
    EXPECT_EQ(Board.DxccCells[2], "GMsc");
    EXPECT_EQ(Board.DxccCells[3], "OZ  ");
    EXPECT_EQ(Board.DxccCells[4], " .");
    EXPECT_EQ(Board.BandMults, 4);
    EXPECT_EQ(Board.BandQsos, 5);
    EXPECT_EQ(Board.BandPoints, 25);
    EXPECT_EQ(Board.SlotPoints[1], 1);
    EXPECT_EQ(Board.SlotMults[1], 1);
    EXPECT_EQ(Board.NextQsoNumber, 7);
    EXPECT_EQ(Board.LastLogBand, 'b');
    // Five multipliers, 4 on 'e' and 1 on 'b', times 25 + 1 points.
    EXPECT_EQ(Board.ClaimedScore(), 5 * 26);
    // Without recount only the table and the band's multipliers are rebuilt.
    Board.CurrentBand = 'b';
    Board.RebuildTotals(false);
    EXPECT_EQ(Board.DxccCells[0], "DL  ");
    EXPECT_EQ(Board.DxccCells[1], " .");
    EXPECT_EQ(Board.BandMults, 1);
    // The band's points follow the new band as well: 'b' has one DL QSO, worth 1 point instead of
    // the 25 of 'e'.
    EXPECT_EQ(Board.BandPoints, 1);
}

TEST_F(TWagTest, BandOutsideTheFiveCountsInNoSlot) {
    OpenLog(WagGermanEntrant);
    // Band 'a' has no slot of its own. Its QSO must not slip into slot 1, nor into the totals
    // shown while 'a' is the current band.
    Add({"F5AAA", 'a', "CW", "F", 0, 0, 0});
    Add({"F5BBB", 'e', "CW", "F", 0, 0, 1});
    Board.CurrentBand = 'a';
    Board.RebuildTotals(true);
    EXPECT_EQ(Board.BandQsos, 0);
    EXPECT_EQ(Board.BandPoints, 0);
    for (size_t s = 1; s <= 5; ++s)
        EXPECT_EQ(Board.SlotQsos[s], s == 3 ? 1 : 0) << s;
    // Only F5BBB scores: 5 points times 1 multiplier.
    EXPECT_EQ(Board.ClaimedScore(), 5);
    // Registering on that band touches no WAG slot.
    TContestQsoRec r = Make({"OZ1AAA", 'a', "CW", "OZ"});
    Board.RegisterMultiplier(r, true);
    EXPECT_EQ(Board.SlotMults[3], 1);
    EXPECT_EQ(Board.ClaimedScore(), 5);
}

TEST_F(TWagTest, DistrictCountsOfForeignEntrant) {
    OpenLog(WagForeignEntrant);
    // All 26 district letters on 80 m, one QSO without district, a second-district QSO.
    for (int i = 0; i < 26; ++i)
        Add({"DL" + std::to_string(i) + "AA", 'b', "CW", "", static_cast<char>('A' + i), ' ', i});
    // Without any district letter a QSO scores 0 points, so it raises the slot's QSO count to 28
    // but leaves its points at 27 * 3.
    Add({"DL9ZZZ", 'b', "CW", "", 0, ' ', 40});
    Add({"DK9ZZZ", 'b', "CW", "", 0, 'Q', 41});
    Board.CurrentBand = 'b';
    Board.RebuildTotals(true);
    EXPECT_EQ(Board.DistrictCells[0], 'A');
    EXPECT_EQ(Board.DistrictCells[25], 'Z');
    // The 26 letters fill every cell up to Z, so the second-district letter is read through
    // CurrentDistrict2() and not from the table.
    EXPECT_EQ(Board.CurrentDistrict2(), 'Q');
    EXPECT_EQ(Board.BandMults, 27);
    // The QSO without district counts in the window's totals ...
    EXPECT_EQ(Board.SlotQsos[1], 28);
    EXPECT_EQ(Board.SlotPoints[1], 27 * 3);
    TContestHeaderRec header = ContestHeaderRec();
    Board.StoreTotalsInHeader(header);
    // ... but not in the header's, which count the QSOs found through a district letter; all 26
    // districts are stored.
    EXPECT_EQ(+header.BandQsos[0], 27);
    EXPECT_EQ(+header.BandMults[0], 27);
    EXPECT_EQ(+header.BandPoints[0], 27 * 3);
}

TEST_F(TWagTest, RenumberMarksDistrictsOncePerBand) {
    OpenLog(WagListener);
    // For a listener the mark depends on district and band. B is marked on 'b' and again on 'c',
    // but not on its second QSO on 'b'.
    Add({"DL1AAA", 'b', "SSB", "", 'B', ' ', 0});
    Add({"DL2AAA", 'b', "SSB", "", 'B', ' ', 1});
    Add({"DL3AAA", 'c', "SSB", "", 'B', ' ', 2});
    Add({"DL4AAA", 'b', "CW", "", 0, 'X', 3});
    Add({"DL5AAA", 'c', "CW", "", 0, 'X', 4});
    ASSERT_TRUE(Board.RenumberLog());
    const std::vector<TContestQsoRec> qsos = QsosOnly(Records());
    ASSERT_EQ(qsos.size(), 5u);
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "B");
    EXPECT_EQ(FieldStr(qsos[1].Mult1), "");
    EXPECT_EQ(FieldStr(qsos[2].Mult1), "B");
    // The second-district mark is given once per band.
    EXPECT_EQ(FieldStr(qsos[3].Mult1), "X");
    EXPECT_EQ(FieldStr(qsos[4].Mult1), "X");
    // The board is given back as it was.
    EXPECT_EQ(Board.BandMults, 0);
    // A dot stands for an empty cell.
    EXPECT_EQ(Board.DistrictCells[0], '.');
}

// A generated log scored by the board and by a plain count of the rules in the test.
TEST_F(TWagTest, GeneratedLogScoresAsAPlainRecount) {
    OpenLog(WagGermanEntrant);
    // The seed is fixed and the values are taken as remainders, not through a standard
    // distribution, whose results may differ between libraries. The same log therefore arises on
    // every run.
    std::mt19937 random(20261010);
    const char* const prefixes[] = {"DL", "F", "G", "OZ", "IT9", "GM", "GM/SC", "ON", "SP", "OK", "HA", "YU"};
    const char* const modes[] = {"CW", "SSB"};
    struct TExpected {
        int32_t Qsos = 0, Points = 0;
        std::set<std::string> Prefixes;
    };
    std::map<char, TExpected> expected;
    for (int i = 0; i < 1500; ++i) {
        TQso q;
        q.Band = WagBands[random() % 5];
        q.Mode = modes[random() % 2];
        q.Dxcc = prefixes[random() % 12];
        q.Call = "X" + std::to_string(i);
        // 1500 QSOs share 2 * 1400 minutes, so equal times occur. The checks below go by the new
        // serial and do not depend on how such ties are ordered.
        q.Minute = static_cast<int>(random() % 1400);
        q.Day = 10 + static_cast<int>(random() % 2);
        TContestQsoRec r = Make(q);
        // WAE entries carry the flag.
        r.WagFlag = q.Dxcc == std::string("IT9") ? 255 : 0;
        // The flag has to be in the record before the points are worked out from it. The expected
        // points below go by the prefix instead and so stay independent of it.
        r.Points = WagQsoPoints(r, WagGermanEntrant);
        ContestQsoRec() = r;
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        TExpected& e = expected[q.Band];
        ++e.Qsos;
        e.Points += q.Dxcc == std::string("DL") ? 1 : q.Dxcc == std::string("IT9") ? 3 : 5;
        // The set holds prefixes, not keys: GM and GM/SC would fall together under GMsc, yet the
        // board counts them apart.
        e.Prefixes.insert(q.Dxcc);
    }
    ASSERT_TRUE(Board.RenumberLog());
    Board.CurrentBand = 'b';
    Board.RebuildTotals(true);
    TContestHeaderRec header = ContestHeaderRec();
    Board.StoreTotalsInHeader(header);
    int64_t points = 0, mults = 0;
    for (size_t k = 0; k < 5; ++k) {
        const TExpected& e = expected[WagBands[k]];
        EXPECT_EQ(+header.BandQsos[k], e.Qsos) << k;
        EXPECT_EQ(+header.BandPoints[k], e.Points) << k;
        EXPECT_EQ(+header.BandMults[k], static_cast<int32_t>(e.Prefixes.size())) << k;
        EXPECT_EQ(Board.SlotMults[k + 1], static_cast<int32_t>(e.Prefixes.size())) << k;
        points += e.Points;
        mults += static_cast<int64_t>(e.Prefixes.size());
    }
    // The score is the sum of all points times the sum of all multipliers, not a sum of products
    // per band.
    EXPECT_EQ(Board.ClaimedScore(), points * mults);
    // Every multiplier is marked exactly once per band, on its first QSO in time.
    std::map<std::string, int32_t> firstSerial;
    int32_t marks = 0;
    int32_t serial = 0;
    for (const TContestQsoRec& r : QsosOnly(Records())) {
        // Serials must run from 1 without gaps even though band-change entries lie between the
        // QSOs.
        EXPECT_EQ(+r.Serial, ++serial);
        const std::string key = std::string(1, r.Band) + FieldStr(r.DxccPrefix);
        // emplace reports true only when the key is new, which is the first QSO with this band and
        // prefix in serial order. Exactly that one must carry the mark.
        const bool first = firstSerial.emplace(key, +r.Serial).second;
        EXPECT_EQ(!FieldStr(r.Mult1).empty(), first) << +r.Serial;
        if (first) ++marks;
    }
    // Ties the marks in the file to the multipliers counted from the generated data.
    EXPECT_EQ(marks, mults);
}

} // namespace
