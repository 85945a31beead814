// The LogCheck classic query: the criteria record, the index it walks and where the walk stops, the
// single tests and the LogCheck column.
#include "exchange/logcheckclassic.h"

#include "core/settings.h"
#include "engine/opdate.h"
#include "tests/exchange/logcheck_fixture.h"

#include <cstddef>

namespace {

// Pins the byte positions of the criteria record: inserting or resizing a member ahead of one of
// these moves it and stops the build.
static_assert(offsetof(TLogCheckClassicQuery, Call) == 35);
static_assert(offsetof(TLogCheckClassicQuery, FreqFrom) == 107);
static_assert(offsetof(TLogCheckClassicQuery, IotaBox) == 191);
static_assert(offsetof(TLogCheckClassicQuery, ClassicQueryIndex) == 199);
static_assert(offsetof(TLogCheckClassicQuery, QslSent) == 234);
static_assert(offsetof(TLogCheckClassicQuery, DokBox) == 264);
static_assert(offsetof(TLogCheckClassicQuery, Duplicates) == 286);
static_assert(offsetof(TLogCheckClassicQuery, Band) == 303);
static_assert(offsetof(TLogCheckClassicQuery, LdkBox) == 329);

// Runs the criteria in Q and reads the hits back from the list. State and Count keep what the last
// run left, and Q.ClassicQueryIndex tells which index it walked.
class TClassicQueryTest : public TLogCheckTest {
protected:
    void SetUp() override {
        TLogCheckTest::SetUp();
        // The zeroed Q is not yet an empty query, since the defaults include DateFrom -1 and
        // Duplicates 1.
        ResetClassicQuery(Q);
    }
    std::vector<std::string> Run() {
        TLogCheckProgress progress;
        Examined = 0;
        // The classic run calls this once per QSO it examines, so the count shows where the walk
        // began and ended. It starts at 0 for each run.
        progress.ProcessMessages = [this] { ++Examined; };
        RunClassicLogCheck(Count, 255, Q, State, progress);
        return ListedCalls();
    }
    TLogCheckClassicQuery Q{};
    TLogCheckClassicState State;
    std::string Count;
    int Examined = 0;
};

TEST_F(TClassicQueryTest, CallCriterionWalksTheCallIndexFromItsHomeCall) {
    // By home call the order is DA0AA, DK1ZZ, DL1ABC, DL1ABC/P, EA8/DL1XY, DL2AA, F5AB. Starting
    // at DL1ABC leaves five to examine. EA8/DL1XY is found there because it is filed under DL1XY.
    for (const char* call : {"DA0AA", "DL1ABC", "DL1ABC/P", "EA8/DL1XY", "DL2AA", "F5AB", "DK1ZZ"})
        Add({call});
    SetClassicText(Q.Call, 14, "DL1");
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1ABC", "DL1ABC/P", "EA8/DL1XY"}));
    EXPECT_EQ(Q.ClassicQueryIndex, 3);
    EXPECT_EQ(Examined, 5) << "from DL1ABC to the end of the call index";
    EXPECT_EQ(Count, "3");

    // "?" matches any character and, like ",", keeps the walk off the call index.
    SetClassicText(Q.Call, 14, "D?1");
    // The list is read in QSO-number order, so DK1ZZ comes last here although it precedes the DL
    // calls in the call index.
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1ABC", "DL1ABC/P", "EA8/DL1XY", "DK1ZZ"}));
    EXPECT_EQ(Q.ClassicQueryIndex, 0);
    EXPECT_EQ(Examined, 7);
    SetClassicText(Q.Call, 14, "F5,DA");
    EXPECT_EQ(Run(), (std::vector<std::string>{"DA0AA", "F5AB"}));
    EXPECT_EQ(Examined, 7);
    // A trailing comma adds no alternative that every call meets.
    SetClassicText(Q.Call, 14, "F5,");
    EXPECT_EQ(Run(), std::vector<std::string>{"F5AB"});
}

// With a start date the walk begins at DL1B and examines B, C and D; DL1E on 01.01.2001 ends it
// without being counted. With DateFrom -1 there is no lower limit, so the walk uses another index
// and also takes in DL1A, which makes four.
TEST_F(TClassicQueryTest, DateRangeStopsAtTheFirstQsoAfterIt) {
    Add({"DL1A", "31.12.1999"});
    Add({"DL1B", "01.01.2000"});
    Add({"DL1C", "15.06.2000"});
    Add({"DL1D", "31.12.2000"});
    Add({"DL1E", "01.01.2001"});
    Add({"DL1F", "01.01.2002"});
    Q.DateFrom = EncodeDayNumber(1, 1, 2000);
    Q.DateTo = EncodeDayNumber(31, 12, 2000);
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1B", "DL1C", "DL1D"}));
    EXPECT_EQ(Q.ClassicQueryIndex, 1);
    EXPECT_EQ(Examined, 3);
    Q.DateFrom = -1;
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1A", "DL1B", "DL1C", "DL1D"}));
    EXPECT_EQ(Q.ClassicQueryIndex, 2);
    EXPECT_EQ(Examined, 4);
}

// 14.000 and 14.350 lie exactly on the limits and are hits, while 13.999 and 14.351 miss them by
// one last digit. The entry with a decimal comma is read as a number like the others.
TEST_F(TClassicQueryTest, FrequencyRangeIsInclusive) {
    const std::pair<const char*, const char*> qsos[] = {{"DL1A", "13.999"}, {"DL1B", "14.000"},
                                                        {"DL1C", "14,2"},   {"DL1D", "14.350"},
                                                        {"DL1E", "14.351"}, {"DL1F", "21.0"}};
    for (const auto& [call, f] : qsos)
        Add({call, "01.02.2024", "10:00:00", {{18, f}}});
    SetClassicFrequency(Q.FreqFrom, 14);
    SetClassicFrequency(Q.FreqTo, 14.35);
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1B", "DL1C", "DL1D"}));
    SetClassicFrequency(Q.FreqTo, 0); // no upper limit
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1B", "DL1C", "DL1D", "DL1E", "DL1F"}));
}

TEST_F(TClassicQueryTest, TextDxccAndQslCriteria) {
    Add({"DL1A", "01.02.2024", "10:00:00", {{19, "Hansi"}, {3, "DL"}, {12, "J"}, {7, "A01"}}});
    Add({"DL1B", "01.02.2024", "10:00:00", {{19, "hanna"}, {3, "DL"}, {12, "N"}, {7, "B22"}}});
    Add({"F5C", "01.02.2024", "10:00:00", {{19, "Jean"}, {3, "F"}, {7, "ZZ9X"}}});
    struct TCase {
        std::function<void(TLogCheckClassicQuery&)> Set;
        std::vector<std::string> Calls;
        int Index;
    };
    // A single DXCC or DOK value walks its own index, 5 or 4, but a comma list has no single
    // starting point and uses index 0. The name and QSL criteria use 0 as well, and the two DOK
    // boxes walk index 12.
    const std::vector<TCase> cases = {
        {[](auto& q) { SetClassicText(q.Name, 20, "HAN"); }, {"DL1A", "DL1B"}, 0},
        {[](auto& q) { SetClassicText(q.Name, 20, "je,hansi"); }, {"DL1A", "F5C"}, 0},
        {[](auto& q) { q.QslReceived = 'J'; }, {"DL1A"}, 0},
        {[](auto& q) { SetClassicText(q.Dxcc, 6, "F"); }, {"F5C"}, 5},
        {[](auto& q) { SetClassicText(q.Dxcc, 6, "F,DL"); }, {"DL1A", "DL1B", "F5C"}, 0},
        {[](auto& q) { SetClassicText(q.Dok, 8, "A0,B"); }, {"DL1A", "DL1B"}, 0},
        {[](auto& q) { SetClassicText(q.Dok, 8, "B2"); }, {"DL1B"}, 4},
        {[](auto& q) { q.DokBox = 1; }, {"DL1A", "DL1B"}, 12},
        {[](auto& q) { q.SDokBox = 1; }, {"F5C"}, 12},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // Starts each case from the defaults, so no criterion of the case before stays in force.
        ResetClassicQuery(Q);
        cases[i].Set(Q);
        EXPECT_EQ(Run(), cases[i].Calls);
        EXPECT_EQ(Q.ClassicQueryIndex, cases[i].Index);
    }
}

TEST_F(TClassicQueryTest, SingleTests) {
    // The suffix after the slash is compared whole, so "PM" does not meet "P", and a call must
    // stand before the slash. An empty criterion accepts every call.
    EXPECT_TRUE(CallSuffixMatches("DL1ABC/P", "P"));
    EXPECT_FALSE(CallSuffixMatches("DL1ABC/PM", "P"));
    EXPECT_FALSE(CallSuffixMatches("/P", "P"));
    EXPECT_TRUE(CallSuffixMatches("DL1ABC", ""));
    EXPECT_TRUE(DokFlagMatches("A01", true, false));
    EXPECT_FALSE(DokFlagMatches("J01", true, false)) << "no J DOKs";
    EXPECT_TRUE(DokFlagMatches("J01", false, true));
    // With a box set an empty DOK never matches; with neither set it does, because nothing is
    // asked.
    EXPECT_FALSE(DokFlagMatches("", true, true));
    EXPECT_TRUE(DokFlagMatches("", false, false));
    EXPECT_TRUE(MatchTextList("Hans", "", false));
    EXPECT_FALSE(MatchTextList("Hans", "X,", false));
    EXPECT_TRUE(DxccListMatches(" dl ", "F, DL"));
    EXPECT_TRUE(MatchCallList("DL1ABC/P", "DL1ABC/P", false));
    EXPECT_FALSE(MatchCallList("DL1ABC", "DL1ABC/P", false)) << "shorter than the criterion";
}

TEST_F(TClassicQueryTest, DigBoxFillsAndTitlesTheLogCheckColumn) {
    Add({"DL1A", "01.02.2024", "10:00:00", {{7, "A01"}}});
    Add({"DL1B", "01.02.2024", "10:00:00", {{7, "B22"}}});
    Add({"DL1C", "01.02.2024", "10:00:00"});
    // The entries use the call padded to ten characters and kind 1. DL1B has none, so the DIG box
    // leaves it out, and the entries' values appear in the column of the two hits.
    CallList[{PadStr("DL1A", 10), 1}] = "1234";
    CallList[{PadStr("DL1C", 10), 1}] = "77";
    Q.DigBox = 1;
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1A", "DL1C"}));
    EXPECT_EQ(Column(46), (std::vector<std::string>{"1234", "77"}));
    EXPECT_EQ(State.ExtraColumnTitle, "DIG");
    EXPECT_EQ(State.SortHint, 3);
    EXPECT_EQ(State.ColumnSource[LcColDig], 1);

    // The DOK box with a call: the DOKs as values, but no title.
    ResetClassicQuery(Q);
    Q.DokBox = 1;
    SetClassicText(Q.Call, 14, "DL1");
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1A", "DL1B"}));
    EXPECT_EQ(Column(46), (std::vector<std::string>{"A01", "B22"}));
    // State is kept from the DIG run, so the empty title shows that each run sets it anew. The DOK
    // values are still filled in, though the call criterion takes the title away.
    EXPECT_EQ(State.ExtraColumnTitle, "");
    EXPECT_EQ(State.SortHint, 0);
    // The DOK box alone is titled with the area name.
    SetClassicText(Q.Call, 14, "");
    Run();
    EXPECT_EQ(State.ExtraColumnTitle, Area1Name);
}

TEST_F(TClassicQueryTest, TheColumnValueGoesIntoTheHitOnlyNeverIntoTheLogbook) {
    Add({"DL1A", "01.02.2024", "10:00:00", {{7, "A01"}, {46, "ALT"}, {19, "Hans"}}});
    Add({"DL1B", "02.02.2024", "10:00:00", {{46, "OLD"}}});
    Add({"DL1C", "03.02.2024", "10:00:00", {{7, "C33"}}});
    Q.DokBox = 1;
    Q.SDokBox = 1;
    // With both boxes set a QSO needs some DOK, so DL1B drops out. The hits show their DOKs in
    // field 46, replacing the "ALT" that DL1A brought along.
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1A", "DL1C"}));
    EXPECT_EQ(Column(46), (std::vector<std::string>{"A01", "C33"}));
    EXPECT_EQ(Column(19), (std::vector<std::string>{"Hans", ""}));
    // Kind 1 reads the logbook, where all three QSOs must still have the values they were entered
    // with.
    EXPECT_EQ(Column(46, 1), (std::vector<std::string>{"ALT", "OLD", ""}));
    EXPECT_EQ(Count, "2");

    // Without a column the hit's own value is emptied; the logbook keeps it.
    ResetClassicQuery(Q);
    SetClassicText(Q.Call, 14, "DL1A");
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1A"}));
    EXPECT_EQ(Column(46), (std::vector<std::string>{""}));
    EXPECT_EQ(Column(46, 1), (std::vector<std::string>{"ALT", "OLD", ""}));
}

TEST_F(TClassicQueryTest, DuplicatesOffAndRecordDefaults) {
    // EXPECT_EQ takes its arguments by reference; the braces hand it a copy instead of a reference
    // into the record.
    EXPECT_EQ(int32_t{Q.DateFrom}, -1);
    EXPECT_EQ(Q.Duplicates, 1);
    Add({"DL1A/P"});
    Add({"DL1A"});
    Add({"F5X"});
    // DL1A/P and DL1A have the same home call, so only the first of them is kept.
    Q.Duplicates = 0;
    EXPECT_EQ(Run(), (std::vector<std::string>{"DL1A/P", "F5X"}));
    EXPECT_EQ(Count, "2");
}

} // namespace
