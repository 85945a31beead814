// The organisers' lists that the program does not carry (club calls, some DOK-multiplier lists) count
// nothing: an empty list never makes every call or every DOK a multiplier.
#include "contest/contestdef.h"
#include "contest/contestmult.h"
#include "tests/contest/contestlogger_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TContestDefinition Loaded(ContestCode code, uint8_t category) {
    TContestHeaderRec header{};
    header.ContestCode = code;
    header.Category = category;
    SetFieldStr(header.OwnDok, "N01");
    TContestDefinition d;
    LoadContestDefinition(d, code, header, "JO31AA");
    return d;
}

TEST(TOrganiserListsTest, EmptyListsCountNothingWhereTheContestNamesAList) {
    const struct {
        ContestCode Code;
        uint8_t Category;
        std::string Call, Dok;
        bool CallMult, DokMult;
    } cases[] = {
        // Rheinland-Pfalz: the club calls are the organisers' list; DOKs of district K count.
        {'R', 1, "DK1AA", "K01", false, true},
        {'R', 1, "DL0RP", "F05", false, false},
        // Westfalen Nord QRP: its DOK list is not carried, so no DOK counts.
        {'2', 1, "DK1AA", "N01", false, false},
        // Westfalen Nord: district N by its letter.
        {'3', 1, "DK1AA", "N12", false, true},
        {'3', 1, "DK1AA", "O05", false, false},
        // The DTC names no list: every DOK counts.
        {'D', 1, "DK1AA", "O05", false, true},
    };
    for (const auto& c : cases) {
        const TContestDefinition d = Loaded(c.Code, c.Category);
        EXPECT_EQ(IsCallMultiplier(d, c.Call), c.CallMult) << c.Code << " " << c.Call;
        EXPECT_EQ(IsDokMultiplier(d, c.Dok), c.DokMult) << c.Code << " " << c.Dok;
    }
}

using TOrganiserListsLogTest = TContestLoggerTest;

// Three QSOs of the Rheinland-Pfalz evening on 2 m: two DOKs of district K are the multipliers, the
// calls none.
TEST_F(TOrganiserListsLogTest, RheinlandPfalzCountsTheDistrictsDoksAndNoCalls) {
    Start(Loaded('R', 1), 'R', [](TContestHeaderRec& h) { h.Category = 1; });
    Logger->SwitchBand('k');
    ASSERT_TRUE(Log("DK1AA", "K01", "JO30AA"));
    ASSERT_TRUE(Log("DL2BB", "K02", "JO30BB"));
    ASSERT_TRUE(Log("DJ3CC", "F05", "JO40CC"));
    ASSERT_TRUE(Logger->RenumberLog());
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Score().Mults, 2);
    EXPECT_EQ(ComputeContestScore(Logger->Definition, Logger->Header).Mults, 2);
}

} // namespace
