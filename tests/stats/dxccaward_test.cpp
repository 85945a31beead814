// The DXCC award file: its keys, the rebuild's passes with a scripted choice list, the choice list's
// scope, the running numbers, the summary file and the summary table's counters.
#include "datafiles/catalogreference.h"
#include "datafiles/bands.h"
#include "engine/opdate.h"
#include "stats/dxccaward.h"
#include "tests/stats/stat_logbook_fixture.h"
#include "tests/support/prefix_records.h"

#include <filesystem>

namespace {

// Provides a logbook, four entities and an open award file. Tests choose categories with SetFlags,
// log contacts with Qso, run Rebuild with scripted answers and compare Entries. AddEntry bypasses
// the rebuild and writes award records directly.
class TDxccAwardTest : public TStatLogbookTest {
protected:
    void SetUp() override {
        TStatLogbookTest::SetUp();
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO31");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN18");
        AddPrefixRecord("I", "I", "Italy", "15", "28", "EU", "JN45");
        // The only entity with a deletion day, 142000. The rebuild copies that day into the award
        // record, where it marks the entry as deleted.
        AddPrefixRecord("Y2", "Y2", "German Dem. Rep.", "14", "28", "EU", "JO62", 0, 142000);
        ClosePrefixFile();
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_TRUE(OpenDxccAwardFile());
    }
    void TearDown() override {
        // Loops until the pointer is null, which covers a file that is not open as well as one
        // needing several closes. Both files are closed before the base fixture shuts down.
        while (DxccAwardFile != nullptr)
            CloseDxccAwardFile();
        while (DxccAwardTempFile != nullptr)
            CloseDxccAwardTempFile();
        TStatLogbookTest::TearDown();
    }

    // Starts from a fresh flag object, so each call replaces the whole setup. A test that adds an
    // option later must repeat the earlier bits.
    static void SetFlags(std::initializer_list<std::pair<int, int>> bits) {
        TDxccAwardSetupFlags f;
        for (auto [offset, bit] : bits)
            f.SetBit(offset, bit, true);
        WriteDxccAwardSetup(f);
    }

    static void Qso(const std::string& call, const std::string& dxcc, const std::string& qsl,
                    const std::string& mode, const std::string& mhz, const std::string& date = "01.02.2024") {
        // The field numbers used here are 3 for the DXCC prefix, 12 for the confirmation, 16 for
        // the mode and 18 for the frequency in MHz; the call sign is field 2.
        NewQso(call, date, "12:00:00");
        SetQsoField(1, 3, 1, dxcc);
        SetQsoField(1, 12, 1, qsl);
        SetQsoField(1, 16, 1, mode);
        SetQsoField(1, 18, 1, mhz);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }

    // What the rebuild showed at the moment of a question: the kind of choice list, the call sign
    // of the current QSO and the text of the status label.
    struct TAsked {
        int Kind;
        std::string Call, Status;
    };
    // Runs the rebuild; the choice list answers from `answers` (default: take the QSO under test).
    std::vector<TAsked> Rebuild(std::vector<int> answers = {}) {
        std::vector<TAsked> asked;
        std::string status;
        TDxccAwardRebuildIo io;
        io.ShowStatus = [&status](const std::string& s) { status = s; };
        io.HideStatus = [&status] { status.clear(); };
        // Records the question before answering it. The n-th question gets the n-th answer, and
        // later ones get 0. An answer of 0 takes the QSO, 1 declines it and goes on, 2 ends the
        // rebuild.
        io.Choose = [&](int kind) {
            asked.push_back({kind, Field(2), status});
            const size_t i = asked.size() - 1;
            return i < answers.size() ? answers[i] : 0;
        };
        TDxccAwardRebuild rebuild(io);
        rebuild.Run();
        EXPECT_TRUE(status.empty()) << "the status label is hidden after the last pass";
        return asked;
    }

    // The part of an award record that the tests compare. Band is a letter, such as 'a' for 160 m,
    // 'c' for 40 m, 'e' for 20 m and 'l' for 70 cm. Group is '1' for Phone and '2' for CW, and '0'
    // in either counts as not set.
    struct TEntry {
        std::string Dxcc, Call;
        char Band, Group;
        bool operator==(const TEntry&) const = default;
    };
    // Lets a failed comparison print entries as DL/DL1AA/c2. As a friend of the class that
    // encloses TEntry it is found by argument-dependent lookup.
    friend std::ostream& operator<<(std::ostream& o, const TEntry& e) {
        return o << e.Dxcc << "/" << e.Call << "/" << e.Band << e.Group;
    }
    // Reads the file in the order of key 1, so expected lists are sorted by prefix and not by the
    // time of adding. The walk overwrites DxccAwardBuffer and ends with a nonzero DbShellStatus.
    static std::vector<TEntry> Entries() {
        std::vector<TEntry> out;
        DxccAwardFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            const TDxccAwardRecord& r = *DxccAwardBuffer;
            out.push_back({GetShortStr(r.DxccPrefix, 6), GetShortStr(r.Callsign, 14), r.Band, r.ModeGroup});
            DxccAwardFile->ReadNext(1);
        }
        return out;
    }
    // The new record stays in DxccAwardBuffer, and some tests go on to read it there. A date of 0
    // means not submitted, not endorsed or not deleted.
    static void AddEntry(const std::string& dxcc, char band, char group, int32_t applied = 0,
                         int32_t endorsed = 0, int32_t deleted = 0, const std::string& call = "X1X") {
        DxccAwardFile->ClearRecord();
        TDxccAwardRecord& r = *DxccAwardBuffer;
        PutShortStr(r.DxccPrefix, 6, dxcc);
        PutShortStr(r.CountryName, 30, dxcc + " land");
        PutShortStr(r.Callsign, 14, call);
        r.Band = band;
        r.ModeGroup = group;
        r.ApplicationDate = applied;
        r.EndorsementDate = endorsed;
        r.DeletionDate = deleted;
        r.QsoDate = ParseDayNumber("dd.mm.yyyy", "01.02.2024");
        DxccAwardFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
};

TEST_F(TDxccAwardTest, FileIsNamedAfterTheLogbookAndKeyTwoTellsSubmittedEntries) {
    // SetUp opened the file under the previous logbook number. The number goes into the file name,
    // so the file must be closed and opened again to follow the change.
    CloseDxccAwardFile();
    CurrentLogbookNumber = 7;
    ASSERT_TRUE(OpenDxccAwardFile());
    AddEntry("DL", 'e', '2', 150000);
    std::string key;
    DxccAwardFile->BuildKey(2, key);
    // Key 2 is J or N, the prefix padded to 6, the band and the mode group. J needs a real
    // application date: 150000 gives J, while 0 and -1 both give N.
    EXPECT_EQ(key, "JDL    e2");
    AddEntry("F", 'c', '1', 0);
    DxccAwardFile->BuildKey(2, key);
    EXPECT_EQ(key, "NF     c1");
    AddEntry("I", 'c', '1', -1);
    DxccAwardFile->BuildKey(2, key);
    EXPECT_EQ(key, "NI     c1");
    bool found = false;
    // Logbook number 7 appears as four digits, DXCC0007. Only the start of the name is compared,
    // so any extension will do.
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path()))
        found = found || e.path().filename().string().rfind("DXCC0007", 0) == 0;
    EXPECT_TRUE(found);
}

TEST_F(TDxccAwardTest, PassesRunInTheirOrderAndTheSplitPassIsForcedByBandAndModeCategories) {
    struct {
        std::vector<std::pair<int, int>> Bits;
        std::vector<TDxccAwardCategory> Passes;
    } cases[] = {
        {{{4832, 0}}, {11}},
        {{{4832, 5}, {4832, 2}}, {0, 1, 8}}, // 160 m and CW: the split pass runs without split bits
        {{{4832, 5}, {4832, 6}}, {1, 2}},
        {{{4829, 4}}, {0}},
        {{{4833, 4}, {4833, 0}, {4832, 1}, {4832, 0}}, {0, 4, 12, 7, 11}},
        {{{4833, 5}}, {0}}, // 5BDXCC CW counts as band type and mode type
    };
    // Category 0, the split pass, comes first. Band categories alone, as in {1, 2}, do not bring
    // it in; a band together with a mode does. The order is not that of the numbers, since 12 runs
    // before 7, and Mixed, 11, comes last.
    for (const auto& c : cases) {
        TDxccAwardSetupFlags f;
        for (auto [o, b] : c.Bits)
            f.SetBit(o, b, true);
        EXPECT_EQ(DxccAwardPasses(f), c.Passes);
    }
}

// With split 20 m and split CW set, category 0 accepts only their combination: 'e' with '2' passes
// and 'c' with '2' fails. 5BDXCC Phone opens the same category to its own bands in Phone.
TEST_F(TDxccAwardTest, QualificationAndChoiceListKinds) {
    TDxccAwardSetupFlags f;
    f.SetBit(4829, 4, true); // split 20 m
    f.SetBit(4831, 1, true); // split CW
    f.SetBit(4833, 6, true); // 5BDXCC Phone
    EXPECT_TRUE(QsoQualifiesForAwardCategory(f, 0, 'e', '2'));
    EXPECT_FALSE(QsoQualifiesForAwardCategory(f, 0, 'c', '2'));
    EXPECT_TRUE(QsoQualifiesForAwardCategory(f, 0, 'c', '1'));  // 5BDXCC Phone on 40 m
    EXPECT_FALSE(QsoQualifiesForAwardCategory(f, 0, 'd', '1')); // 30 m is no 5BDXCC band
    // Band categories look at the band alone, so group '9', which is neither Phone nor CW, still
    // passes.
    EXPECT_TRUE(QsoQualifiesForAwardCategory(f, 3, 'c', '9'));
    EXPECT_TRUE(QsoQualifiesForAwardCategory(f, 6, 'k', '9'));
    EXPECT_TRUE(QsoQualifiesForAwardCategory(f, 10, 'a', '4'));
    EXPECT_FALSE(QsoQualifiesForAwardCategory(f, 12, 'e', '1')); // 5BDXCC Mixed is off
    EXPECT_TRUE(QsoQualifiesForAwardCategory(f, 11, 'l', '9'));
    // Pairs of category and list kind. Kind 8 fixes both band and mode, 9 the band, 11 the mode
    // and 10 neither, which suits Mixed.
    const std::pair<int, int> kinds[] = {{0, 8}, {1, 9}, {6, 9}, {12, 9}, {7, 11}, {10, 11}, {11, 10}};
    for (auto [category, kind] : kinds)
        EXPECT_EQ(AwardChoiceListKind(category), kind) << category;
}

TEST_F(TDxccAwardTest, StatusTextsInBothLanguages) {
    // The literal is cut into pieces because a hex escape takes in all hex digits that follow: the
    // b after \xDC and the f after \xFC would otherwise become part of the number.
    EXPECT_EQ(DxccAwardStatusText(1), "\xDC"
                                      "berpr\xFC"
                                      "fe Daten (160 m DXCC)...");
    EXPECT_EQ(DxccAwardStatusText(0), "\xDC"
                                      "berpr\xFC"
                                      "fe Daten (Aufsplittung)...");
    // ProgLanguage is global. It is set back to 1 at the end because other tests compare German
    // texts.
    ProgLanguage = 2;
    EXPECT_EQ(DxccAwardStatusText(1), "Check data (160 m DXCC)...");
    EXPECT_EQ(DxccAwardStatusText(12), "Check data (5BDXCC Mixed)...");
    EXPECT_EQ(DxccAwardStatusText(0), "Check data (split data)...");
    ProgLanguage = 1;
}

// Lower-case j and y do not count as confirmed, nor does N, so the first rebuild has nothing to
// ask. The Y added afterwards is enough for a question.
TEST_F(TDxccAwardTest, OnlyUpperCaseConfirmationsCount) {
    SetFlags({{4832, 0}});
    Qso("DL1AA", "DL", "j", "CW", "14.020");
    Qso("F1AA", "F", "y", "CW", "14.020");
    Qso("I1AA", "I", "N", "CW", "14.020");
    EXPECT_TRUE(Rebuild().empty());
    Qso("F2AA", "F", "Y", "CW", "14.020");
    const auto asked = Rebuild();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Call, "F2AA");
    EXPECT_EQ(asked[0].Kind, 10);
    // While a question is open, the label carries the call sign and band of the QSO after the text
    // of the pass.
    EXPECT_EQ(asked[0].Status, "\xDC"
                               "berpr\xFC"
                               "fe Daten (Mixed DXCC)...:  F2AA  20 m");
}

TEST_F(TDxccAwardTest, FourMetresAndSeventyCentimetresCountOnlyForMixed) {
    // CW would suit all three contacts by mode, but its pass leaves out 70.200 and 432.100 MHz.
    // They remain for Mixed, which runs afterwards and skips Italy because the CW pass has already
    // entered it.
    SetFlags({{4832, 2}, {4832, 0}}); // CW and Mixed
    Qso("DL1AA", "DL", "J", "CW", "70.200");
    Qso("F1AA", "F", "J", "CW", "432.100");
    Qso("I1AA", "I", "J", "CW", "7.020");
    const auto asked = Rebuild();
    ASSERT_EQ(asked.size(), 3u);
    // The CW pass sees only the 40 m QSO; Mixed takes the other two.
    EXPECT_EQ(asked[0].Call, "I1AA");
    EXPECT_EQ(asked[0].Kind, 11);
    EXPECT_EQ(asked[1].Kind, 10);
    EXPECT_EQ(asked[2].Kind, 10);
    EXPECT_EQ(Entries(), (std::vector<TEntry>{{"DL", "DL1AA", LogFrequencyToBandCode(70.2), '2'},
                                              {"F", "F1AA", 'l', '2'},
                                              {"I", "I1AA", 'c', '2'}}));
}

TEST_F(TDxccAwardTest, MixedAsksOncePerEntityAndASecondRebuildAsksNothing) {
    SetFlags({{4832, 0}});
    Qso("DL1AA", "DL", "J", "SSB", "14.200", "01.01.2020");
    Qso("DL2BB", "DL", "J", "CW", "7.020", "01.01.2021");
    Qso("F1AA", "F", "J", "CW", "7.020");
    auto asked = Rebuild();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Call, "DL1AA") << "the earliest confirmed QSO of the entity comes first";
    EXPECT_EQ(asked[1].Call, "F1AA");
    // Entries from the first run are still in the file and cover their entities, so a rebuild adds
    // to the file and does not start it afresh.
    EXPECT_TRUE(Rebuild().empty());
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(TDxccAwardTest, EveryPassAsksWithItsQsoUnderTestWhereverTheListLeftTheLogbook) {
    SetFlags({{4832, 2}, {4832, 0}}); // CW, Mixed
    Qso("DL1AA", "DL", "J", "CW", "7.020", "01.01.2020");
    Qso("F1AA", "F", "J", "SSB", "14.200", "01.01.2021");
    Qso("F2BB", "F", "Y", "SSB", "14.200", "01.01.2022");
    Qso("F3CC", "F", "N", "CW", "7.020", "01.01.2023");
    std::vector<std::pair<int, std::string>> asked;
    // Only Choose is set here, so the rebuild also has to run without ShowStatus and HideStatus.
    TDxccAwardRebuildIo io;
    io.Choose = [&asked](int kind) {
        asked.emplace_back(kind, Field(2));
        // The operator leafs through the list before declining.
        FirstQsoBySort(1, 1, 1);
        return 1;
    };
    TDxccAwardRebuild rebuild(io);
    rebuild.Run();
    // Declining covers nothing, so DL1AA is offered in the CW pass and again in Mixed, and France
    // goes on from F1AA to F2BB. F3CC is not confirmed and does not appear.
    EXPECT_EQ(asked, (std::vector<std::pair<int, std::string>>{
                         {11, "DL1AA"}, {10, "DL1AA"}, {10, "F1AA"}, {10, "F2BB"}}));
    EXPECT_TRUE(Entries().empty());

    // A QSO taken in the first pass covers the entity in the later one.
    asked.clear();
    io.Choose = [&asked](int kind) {
        asked.emplace_back(kind, Field(2));
        return 0;
    };
    TDxccAwardRebuild taking(io);
    taking.Run();
    // DL1AA, taken for CW, already covers Germany in Mixed. Taking F1AA likewise spares the
    // question for F2BB.
    EXPECT_EQ(asked, (std::vector<std::pair<int, std::string>>{{11, "DL1AA"}, {10, "F1AA"}}));
    EXPECT_EQ(Entries(), (std::vector<TEntry>{{"DL", "DL1AA", 'c', '2'}, {"F", "F1AA", 'e', '1'}}));
}

TEST_F(TDxccAwardTest, NoChoiceAsksAgainForTheNextQsoOfTheEntity) {
    SetFlags({{4832, 0}});
    Qso("DL1AA", "DL", "J", "SSB", "14.200", "01.01.2020");
    Qso("DL2BB", "DL", "J", "CW", "7.020", "01.01.2021");
    // Declines DL1AA and takes DL2BB, so the entry holds the later contact.
    const auto asked = Rebuild({1, 0});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(Entries(), (std::vector<TEntry>{{"DL", "DL2BB", 'c', '2'}}));
}

TEST_F(TDxccAwardTest, AbortInTheFirstPassKeepsTheEntriesAndEndsTheRebuild) {
    SetFlags({{4832, 5}, {4832, 6}, {4832, 0}}); // 160 m, 80 m, Mixed
    Qso("DL1AA", "DL", "J", "CW", "1.830");
    Qso("F1AA", "F", "J", "CW", "1.830");
    Qso("I1AA", "I", "J", "CW", "3.530");
    // Takes DL1AA and aborts at F1AA, both on 160 m. I1AA on 80 m is not reached and Mixed does
    // not start, but the entry already written stays.
    const auto asked = Rebuild({0, 2});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(Entries(), (std::vector<TEntry>{{"DL", "DL1AA", 'a', '2'}}));
}

// The clean-up goes by single entry, not by entity: of the two for I, the one without a group goes
// and the complete one stays. It takes place even when the logbook is empty.
TEST_F(TDxccAwardTest, EntriesWithoutBandOrGroupAreRemovedFirst) {
    AddEntry("DL", '0', '2');
    AddEntry("F", 'c', '0');
    AddEntry("I", 'c', '1');
    AddEntry("I", 'e', '0');
    SetFlags({{4832, 0}});
    EXPECT_TRUE(Rebuild().empty()) << "an empty logbook asks nothing";
    EXPECT_EQ(Entries(), (std::vector<TEntry>{{"I", "X1X", 'c', '1'}}));
}

TEST_F(TDxccAwardTest, MixedSkipsQsosWithoutAKnownEntity) {
    SetFlags({{4832, 0}});
    Qso("XX1AA", "XX", "J", "CW", "14.020");
    // Built without Qso, which always fills the DXCC field. This contact has no entity at all,
    // while XX1AA names one that the prefix file does not hold.
    NewQso("ZZ1AA", "01.02.2024", "12:00:00");
    SetQsoField(1, 12, 1, "J");
    SetQsoField(1, 18, 1, "14.020");
    AddQso(1, 1);
    EXPECT_TRUE(Rebuild().empty());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(TDxccAwardTest, DeletedEntitiesTakePartOnlyWithTheOption) {
    SetFlags({{4832, 0}});
    Qso("Y21AA", "Y2", "J", "CW", "14.020", "01.01.1985");
    EXPECT_TRUE(Rebuild().empty());
    SetFlags({{4832, 0}, {4834, 1}});
    ASSERT_EQ(Rebuild().size(), 1u);
    DxccAwardFile->ReadFirst(1);
    // EXPECT_EQ takes its arguments by reference; unary plus hands it a plain value instead of the
    // record's own field.
    EXPECT_EQ(+DxccAwardBuffer->DeletionDate, 142000);
    EXPECT_EQ(GetShortStr(DxccAwardBuffer->CountryName, 30), "German Dem. Rep.");
    EXPECT_EQ(+DxccAwardBuffer->QsoDate, ParseDayNumber("dd.mm.yyyy", "01.01.1985"));
    EXPECT_EQ(DxccAwardBuffer->ModeClass, 'a');
}

TEST_F(TDxccAwardTest, SplitPassEntryCoversLaterPasses) {
    // One contact on 20 m in CW fits all three passes. The split pass takes it first, and that
    // single entry satisfies CW and Mixed too, so only one question, of kind 8, comes up.
    SetFlags({{4829, 4}, {4831, 1}, {4832, 2}, {4832, 0}}); // split 20 m x CW, CW DXCC, Mixed
    Qso("DL1AA", "DL", "J", "CW", "14.020");
    const auto asked = Rebuild();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, 8);
}

TEST_F(TDxccAwardTest, ChoiceListScopeListsOnlyJConfirmedQsos) {
    Qso("DL1AA", "DL", "J", "CW", "14.020");
    Qso("DL2BB", "DL", "Y", "CW", "14.020");
    Qso("DL3CC", "DL", "J", "SSB", "7.100");
    Qso("F1AA", "F", "J", "CW", "14.020");
    // AwardChoiceScope builds caption and key from the current QSO, so one has to be selected
    // first.
    FirstQsoByKey(1, 1, 1);
    auto scope = AwardChoiceScope(10);
    EXPECT_EQ(scope.Caption, "DL     MIXED  all bands");
    // Six places for the prefix, then J. DL2BB with Y is therefore not listed, although the
    // rebuild accepts Y as a confirmation.
    EXPECT_EQ(scope.KeyPrefix, "DL    J");
    EXPECT_EQ(AwardChoiceListQsos(scope).size(), 2u) << "DL1AA and DL3CC";
    EXPECT_EQ(Field(2), "DL1AA") << "the list leaves the current QSO where it was";
    scope = AwardChoiceScope(11);
    EXPECT_EQ(scope.Caption, "DL     CW  all bands");
    // Of the two J contacts DL3CC is in SSB, so the CW list keeps DL1AA alone.
    EXPECT_EQ(AwardChoiceListQsos(scope).size(), 1u);
    scope = AwardChoiceScope(8);
    EXPECT_EQ(scope.Caption, "DL     CW  20 m");
    EXPECT_EQ(AwardChoiceListQsos(scope).size(), 1u);
    scope = AwardChoiceScope(9);
    EXPECT_EQ(scope.Caption, "DL     MIXED  20 m");
}

TEST_F(TDxccAwardTest, RunningNumbersFollowKeyOne) {
    AddEntry("I", 'c', '1');
    AddEntry("DL", 'e', '2');
    AddEntry("DL", 'c', '2');
    RenumberDxccAward();
    std::vector<int32_t> numbers;
    DxccAwardFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        numbers.push_back(+DxccAwardBuffer->RunningNumber);
        DxccAwardFile->ReadNext(1);
    }
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(TDxccAwardTest, SummaryKeepsTheBestStateAndSortsDeletedEntitiesLast) {
    const TDayNumber today = TodayDayNumber();
    // Dates are counted back from today, the day handed to the summary, so the result does not
    // depend on when the test runs.
    AddEntry("DL", 'e', '2', today - 20, today - 10); // endorsed 20 m
    AddEntry("DL", 'c', '2');                         // 40 m, not submitted
    AddEntry("DL", 'l', '1');                         // 70 cm: Phone, but no band mark
    AddEntry("Y2", 'e', '1', 0, 0, 142000);
    AddEntry("F", 'g', '9', today - 1);
    // The summary goes into this second file, which must be open before it is built. TearDown
    // closes it.
    ASSERT_TRUE(OpenDxccAwardTempFile());
    BuildDxccAwardSummary(today);
    std::vector<std::string> rows;
    DxccAwardTempFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        rows.push_back(DxccAwardSummaryRow(*DxccAwardTempBuffer));
        DxccAwardTempFile->ReadNext(1);
    }
    // Five entries fold into one row for each entity. In the rows below + stands for an endorsed
    // entry, x for one applied for but not endorsed and c for one with neither date; a leading -
    // marks a deleted entity.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              " ; DL    ;DL land               ;+ ;c ;  ;  ;c    ;   ;  ;+ ;  ;c ;  ;  ;  ;  ;  ;  ");
    EXPECT_EQ(rows[1],
              " ; F     ;F land                ;  ;  ;  ;  ;x    ;   ;  ;  ;  ;  ;  ;x ;  ;  ;  ;  ");
    EXPECT_EQ(rows[2].substr(0, 10), "-; Y2    ;");
    EXPECT_EQ(DxccAwardSummaryHeader().substr(0, 10), " ;  DXCC ;");
}

TEST_F(TDxccAwardTest, SummaryTableCountsCurrentDeletedSubmittedAndEndorsed) {
    const TDayNumber today = TodayDayNumber();
    TDxccAwardCounts counts;
    // An empty award file is reported as false, so a caller can tell it from a table of zeros.
    EXPECT_FALSE(CountDxccAward(today, counts));
    AddEntry("DL", 'e', '2', today - 20, today - 10);
    AddEntry("DL", 'e', '1', today - 20);
    AddEntry("F", 'e', '2');
    AddEntry("Y2", 'e', '2', 0, 0, 142000);
    AddEntry("I", 'l', '1');
    ASSERT_TRUE(CountDxccAward(today, counts));
    // Band rows start at index 9 with 'a', so 20 m, 'e', is 9 + 4 = 13 and 70 cm, 'l', is 9 + 11 =
    // 20.
    const auto& band20 = counts[9 + 4];
    // DL has a CW and a Phone entry on 20 m but counts once; with F that makes 2. Y2 is deleted
    // and counts in the next column.
    EXPECT_EQ(band20[0], 2);
    EXPECT_EQ(band20[1], 1);
    EXPECT_EQ(band20[28], 1);
    EXPECT_EQ(band20[30], 1);
    EXPECT_EQ(band20[4], 3) << "CW entities on 20 m, the deleted one included";
    EXPECT_EQ(band20[2], 1);
    EXPECT_EQ(counts[20][0], 1) << "70 cm";
    EXPECT_EQ(counts[1][0], 2) << "CW current";
    EXPECT_EQ(counts[1][1], 1) << "CW deleted";
    // DL, F and I, each counted once over all bands and modes.
    EXPECT_EQ(counts[4][0], 3) << "Mixed current";
    EXPECT_EQ(counts[4][1], 1);
    const auto cells = DxccAwardBoxCells(counts);
    // Cells come as a loose list with positions. A missing one returns a text no cell holds, so
    // the failure shows plainly.
    auto at = [&cells](int column, int row) {
        for (const auto& c : cells)
            if (c.Column == column && c.Row == row) return c.Text;
        return std::string("<none>");
    };
    EXPECT_EQ(at(2, 4), " 20 m");
    EXPECT_EQ(at(8, 4), "  2");
    EXPECT_EQ(at(13, 4), " 1");
    EXPECT_EQ(at(36, 3), "Phone");
    EXPECT_EQ(at(42, 3), "CW");
    EXPECT_EQ(at(42, 4), "  3");
    // Row 5 follows directly on 20 m, since bands without entries get no row. The total below adds
    // 2 and 1 to 3.
    EXPECT_EQ(at(2, 5), " 70cm");
    EXPECT_EQ(at(7, 6), "   3") << "the total of current entities over the bands";
}

TEST_F(TDxccAwardTest, BrowserRowsDatesAndDeleteQuestion) {
    AddEntry("Y2", 'e', '2', 0, 0, 142000, "Y21AA");
    // Works on a copy of the record that AddEntry left in the buffer, so the changed dates and
    // number do not reach the file.
    TDxccAwardRecord r = *DxccAwardBuffer;
    r.RunningNumber = 4;
    const TDayNumber today = TodayDayNumber();
    // An empty text, a blank date mask and unreadable input such as xx all become -1, which the
    // browser row shows as blanks and key 2 treats as not submitted.
    SetDxccAwardDates(r, "", "  .  .    ");
    EXPECT_EQ(+r.ApplicationDate, -1);
    EXPECT_EQ(+r.EndorsementDate, -1);
    EXPECT_EQ(DxccAwardBrowserRow(r, 1, today),
              "-    4;Y21AA       ;" + FormatDatePicture("dd/mm/yy", r.QsoDate) +
                  ";20 m  ;CW    ;Y2    ;Y2 land             ;        ;        ;;");
    SetDxccAwardDates(r, "01.03.2024", "xx");
    EXPECT_EQ(+r.ApplicationDate, ParseDayNumber("dd.mm.yyyy", "01.03.2024"));
    EXPECT_EQ(+r.EndorsementDate, -1);
    EXPECT_EQ(DxccAwardDeleteQuestion(r), "Call Y21AA aus dieser Liste l\xF6schen? \r\n"
                                          "(Datensatz bleibt im Logbuch erhalten.)");
    EXPECT_EQ(DxccAwardBrowserHeader(4).substr(0, 20), " Band  ;DXCC  ;Count");
}

} // namespace
