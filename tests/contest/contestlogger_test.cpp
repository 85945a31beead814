// The general contest logger's engine: entry check, duplicates, saving, multipliers and renumbering,
// on a real contest log in a temporary data directory.
#include "contest/contestpoints.h"
#include "tests/contest/contestlogger_fixture.h"

#include "datafiles/bands.h"
#include "engine/numkeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

using TEntryCheckTest = TContestLoggerTest;

TContestDefinition DokDefinition() {
    TContestDefinition d = TContestLoggerTest::PlainDefinition();
    d.RcvdKinds = {ExchDok, ExchLocator6, 0};
    d.SentKinds = {ExchDok, 0, 0};
    d.MultFlags.reset();
    d.MultFlags.set(MfDok);
    d.Mult1Name = "DOK";
    return d;
}

TEST_F(TEntryCheckTest, DokIsTakenOnlyFromGermanCallsAndJDoksAreRefused) {
    Start(DokDefinition());
    TContestEntryLine& e = Logger->Entry;
    e.Call = "DL1ABC";
    e.RcvdRow[1] = "P01";
    Logger->TakeEntry();
    EXPECT_EQ(FieldStr(ContestQsoRec().Dok), "P01");
    // "J12" is refused: Dok keeps what it had, and the message only comes with the focus in the field.
    e.RcvdRow[1] = "J12";
    Logger->TakeEntry();
    EXPECT_EQ(FieldStr(ContestQsoRec().Dok), "P01");
    Responder.AnswerButton("OK");
    e.Focus = TContestField::Rstr2;
    Logger->TakeEntry();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Fehler bei DOK-Angabe"});
    EXPECT_EQ(FieldStr(ContestQsoRec().Dok), "P01");
    // A non-German call leaves Dok alone.
    e.Focus = TContestField::None;
    e.Call = "F5ABC";
    e.RcvdRow[1] = "X99";
    Logger->TakeEntry();
    EXPECT_EQ(FieldStr(ContestQsoRec().Dok), "P01");
    // An invalid DOK of a German call clears it.
    e.Call = "DL1ABC";
    e.RcvdRow[1] = "ZZ";
    Logger->TakeEntry();
    EXPECT_EQ(FieldStr(ContestQsoRec().Dok), "");
}

TEST_F(TEntryCheckTest, LocatorIsStoredWithDistanceAndErrorsNeedTheFocus) {
    Start(DokDefinition());
    TContestEntryLine& e = Logger->Entry;
    e.Call = "DL1ABC";
    e.RcvdRow[2] = "JO31";
    Logger->TakeEntry();
    EXPECT_EQ(FieldStr(ContestQsoRec().Locator), "JO31");
    EXPECT_EQ(+ContestQsoRec().Distance, ContestDistanceKm("JO31"));
    EXPECT_GT(+ContestQsoRec().Distance, 200);
    e.RcvdRow[2] = "JZ31";
    Logger->TakeEntry(); // no focus: nothing changes, nothing shown
    EXPECT_EQ(FieldStr(ContestQsoRec().Locator), "JO31");
    Responder.AnswerButton("OK");
    e.Focus = TContestField::Rstr3;
    Logger->TakeEntry();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Fehler bei Locator-Angabe"});
    EXPECT_EQ(+ContestQsoRec().Distance, 0);
    // Two characters are valid but not stored.
    e.RcvdRow[2] = "JO";
    Logger->TakeEntry();
    EXPECT_EQ(FieldStr(ContestQsoRec().Locator), "JO31");
}

TEST_F(TEntryCheckTest, EntryIsReadIntoTheBuffer) {
    Start(PlainDefinition());
    TContestEntryLine& e = Logger->Entry;
    e.Call = "dl1abc ";
    e.Call = "DL1ABC-P";
    e.Date = "14.12.2026";
    e.Time = "12:34";
    e.SentRow = {"59", "001", "", ""};
    e.RcvdRow = {"57", "12", "", "ABC"};
    Logger->TakeEntry();
    const TContestQsoRec& q = ContestQsoRec();
    EXPECT_EQ(FieldStr(q.Call), "DL1ABC/P");
    EXPECT_EQ(+q.QsoTime, 12 * 3600 + 34 * 60);
    EXPECT_EQ(GetSentExchange(q), "599001"); // CW: "59" becomes "599"
    EXPECT_EQ(GetRcvdExchange(q), "57912//ABC");
    e.Date = "32.12.2026";
    Logger->TakeEntry();
    EXPECT_EQ(+ContestQsoRec().QsoDate, -1);
}

TEST_F(TEntryCheckTest, CanSaveQsoRefusesMissingTimeAndChecksDokLists) {
    TContestDefinition d = DokDefinition();
    d.DokList = {"Z99"};
    d.DokLetters = "P";
    Start(d);
    TContestEntryLine& e = Logger->Entry;
    e.Call = "DL1ABC";
    e.Date = "14.12.2026";
    e.Time = "00:00:00";
    e.RcvdRow[1] = "P01";
    Logger->TakeEntry();
    EXPECT_FALSE(Logger->CanSaveQso()) << "00:00:00 counts as missing";
    e.Time = "00:00:01";
    Logger->TakeEntry();
    EXPECT_TRUE(Logger->CanSaveQso()) << "an accepted district";
    e.RcvdRow[1] = "Z99";
    Logger->TakeEntry();
    EXPECT_TRUE(Logger->CanSaveQso()) << "on the list";
    e.RcvdRow[1] = "A01";
    Logger->TakeEntry();
    EXPECT_FALSE(Logger->CanSaveQso());
    e.RcvdRow[1] = "P01";
    e.Call = "DL12BC";
    Logger->TakeEntry();
    EXPECT_FALSE(Logger->CanSaveQso()) << "implausible call";
}

TEST_F(TEntryCheckTest, PrefixMultiplierTakesTheCallsOwnPrefix) {
    TContestDefinition d = PlainDefinition();
    d.MultFlags.set(MfPrefix);
    d.Mult1Name = "Prefix";
    Start(d);
    const struct {
        const char* Call;
        const char* Prefix;
    } cases[] = {{"DL1ABC", "DL1"}, {"K123AB", "K123"}, {"ZZ9ZZZ", "ZZ9"}};
    for (const auto& c : cases) {
        ContestLogFile->ClearRecord();
        SetFieldStr(ContestQsoRec().Call, c.Call);
        EXPECT_TRUE(Logger->ResolveQsoPrefix()) << c.Call;
        EXPECT_EQ(FieldStr(ContestQsoRec().DxccPrefix), c.Prefix);
    }
}

TEST_F(TEntryCheckTest, UnknownPrefixIsReportedOnCallExit) {
    Start(PlainDefinition());
    Logger->Entry.Call = "ZZ9ZZZ";
    Logger->Entry.Date = "14.12.2026";
    Logger->TakeEntry();
    Responder.AnswerButton("OK");
    Logger->CheckCallOnExit();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Pr\xE4"
                                                          "fix unbekannt"});
    // A two-character call being typed raises nothing.
    Logger->Entry.Call = "ZZ";
    Logger->TakeEntry();
    EXPECT_TRUE(Logger->ResolveQsoPrefix());
    Logger->Entry.Call = "F5ABC";
    Logger->TakeEntry();
    EXPECT_TRUE(Logger->ResolveQsoPrefix());
    EXPECT_EQ(FieldStr(ContestQsoRec().DxccPrefix), "F");
    EXPECT_EQ(FieldStr(ContestQsoRec().Continent), "EU");
}

// ---- duplicates ----

using TDupeTest = TContestLoggerTest;

TEST_F(TDupeTest, RuleOneComparesBandCallAndModeText) {
    Start(PlainDefinition());
    ASSERT_TRUE(Log("F5ABC"));
    Logger->CurrentMode = "SSB";
    Logger->PrepareNewQso();
    ASSERT_TRUE(Log("F5ABC")) << "another mode";
    Logger->CurrentMode = "USB";
    Logger->PrepareNewQso();
    ASSERT_TRUE(Log("F5ABC")) << "USB is not SSB for rule 1";
    Logger->CurrentMode = "CW";
    Logger->PrepareNewQso();
    Responder.AnswerButton("OK");
    Logger->Entry.Call = "F5ABC/P";
    Logger->TakeEntry();
    Logger->CheckCallOnExit();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Call bereits auf Band/Mode vorhanden"});
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "") << "the entry is cleared";
    Logger->SwitchBand('c');
    Logger->PrepareNewQso();
    ASSERT_TRUE(Log("F5ABC")) << "another band";
    EXPECT_EQ(Records().size(), 4u);
}

TEST_F(TDupeTest, RuleTwoComparesBandAndCall) {
    TContestDefinition d = PlainDefinition();
    d.DupeRule = 2;
    Start(d);
    ASSERT_TRUE(Log("G4XYZ"));
    Logger->CurrentMode = "SSB";
    Logger->PrepareNewQso();
    Responder.AnswerButton("OK");
    Logger->Entry.Call = "G4XYZ/P";
    Logger->Entry.Date = "14.12.2026";
    Logger->TakeEntry();
    Logger->CheckCallOnExit();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Call bereits auf Band vorhanden"});
}

TEST_F(TDupeTest, RuleThreeComparesCwAgainstEverythingElse) {
    TContestDefinition d = PlainDefinition();
    d.DupeRule = 3;
    Start(d);
    Logger->CurrentMode = "SSB";
    Logger->PrepareNewQso();
    ASSERT_TRUE(Log("ON4AB"));
    Logger->CurrentMode = "CW";
    Logger->PrepareNewQso();
    ASSERT_TRUE(Log("ON4AB")) << "CW after SSB is no duplicate";
    Logger->CurrentMode = "RTTY";
    Logger->PrepareNewQso();
    Responder.AnswerButton("OK");
    Logger->Entry.Call = "ON4AB/P";
    Logger->Entry.Date = "14.12.2026";
    Logger->TakeEntry();
    Logger->CheckCallOnExit();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Call bereits in Betriebsart vorhanden"});
}

TEST_F(TDupeTest, DuplicateFoundOnlyAtSaveIsReportedAndSaved) {
    Start(PlainDefinition());
    ASSERT_TRUE(Log("F5ABC"));
    TContestEntryLine& e = Logger->Entry;
    e.Call = "F5ABC";
    e.Date = "14.12.2026";
    e.Time = "13:00:00";
    Responder.AnswerButton("OK");
    EXPECT_TRUE(Logger->btnSpeichernClick());
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Call bereits auf Band/Mode vorhanden"});
    EXPECT_EQ(Records().size(), 2u);
}

// ---- saving ----

using TSaveTest = TContestLoggerTest;

TEST_F(TSaveTest, NumbersAndProposalsOfTheNextQso) {
    Start(PlainDefinition());
    EXPECT_EQ(GetSentExchange(), "599001");
    EXPECT_EQ(GetRcvdExchange(), "599");
    EXPECT_EQ(Logger->Entry.QslLabel, "&QSL senden: nein");
    ASSERT_TRUE(Log("F5ABC", "7"));
    ASSERT_TRUE(Log("G4XYZ", "1234"));
    const auto all = Records();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(GetRcvdExchange(all[0]), "599007");
    EXPECT_EQ(GetRcvdExchange(all[1]), "5991234");
    EXPECT_EQ(GetSentExchange(all[1]), "599002");
    EXPECT_EQ(+all[1].Serial, 2);
    EXPECT_EQ(+all[1].BandSerial, 2);
    EXPECT_EQ(+all[0].Points, 2);
    EXPECT_EQ(GetSentExchange(), "599003");
    Logger->CurrentMode = "SSB";
    Logger->PrepareNewQso();
    EXPECT_EQ(GetSentExchange(), "59 003");
    EXPECT_EQ(GetRcvdExchange(), "59 ");
    EXPECT_EQ(Logger->NextQsoCount, 3);
    EXPECT_EQ(Logger->CurrentBandQsos, 2);
    EXPECT_EQ(Logger->CurrentBandPoints, 4);
}

TEST_F(TSaveTest, TheThousandthQsoProposesStars) {
    Start(PlainDefinition());
    Logger->NextSerial = 1000;
    // The proposal is made from the log: give it a QSO numbered 999.
    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, "F5ABC");
    ContestQsoRec().Serial = 999;
    ContestQsoRec().Band = 'b';
    ContestLogFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    Logger->PrepareNewQso();
    EXPECT_EQ(Logger->NextSerial, 1000);
    EXPECT_EQ(GetSentExchange(), "599***");
}

TEST_F(TSaveTest, SavedQsosSurviveCloseAndReopen) {
    Start(PlainDefinition());
    for (const char* call : {"F5ABC", "G4XYZ", "ON4AB", "K1ABC", "DL1ABC"})
        ASSERT_TRUE(Log(call));
    Reopen();
    const auto all = Records();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(FieldStr(all[3].Call), "K1ABC");
    EXPECT_EQ(+all[4].Serial, 5);
    EXPECT_EQ(Logger->NextQsoCount, 6);
    EXPECT_EQ(GetSentExchange(), "599006");
    // The stored score: 5 QSOs, 4 countries (DL never counts without its flag).
    ContestHeaderFile->ReadFind(3, LongToKey5(Logger->Header.LogNumber));
    EXPECT_EQ(+ContestHeaderRec().BandQsos[0], 5);
    EXPECT_EQ(+ContestHeaderRec().BandMults[0], 4);
    EXPECT_EQ(+ContestHeaderRec().BandPoints[0], 10);
}

TEST_F(TSaveTest, CallDataGetsDokNameAndQth) {
    Start(DokDefinition());
    Logger->Entry.Name = "Hans";
    Logger->Entry.Qth = "Bonn";
    ASSERT_TRUE(Log("DL1ABC", "P01"));
    CallListFile->ReadFind(1, PadStr("DL1ABC", 10));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ListExtraField(6), "P01");
    EXPECT_EQ(ListExtraField(4), "Hans");
    EXPECT_EQ(ListExtraField(15), "Bonn");
    // The next QSO with the call finds its DOK there.
    Logger->CurrentMode = "SSB";
    Logger->PrepareNewQso();
    Logger->Entry.Call = "DL1ABC";
    Logger->Entry.Date = "14.12.2026";
    Logger->TakeEntry();
    Logger->FillDokFromCallData();
    EXPECT_EQ(GetRcvdExchange(), "59 P01");
}

// ---- multipliers ----

using TMultTest = TContestLoggerTest;

TEST_F(TMultTest, DlCountsOnlyWithItsFlag) {
    Start(PlainDefinition());
    ASSERT_TRUE(Log("DL1ABC"));
    ASSERT_TRUE(Log("F5ABC"));
    EXPECT_EQ(Logger->Mults.MultCount, 1);
    EXPECT_EQ(FieldStr(Records()[0].Mult1), "");
    EXPECT_EQ(TrimWhite(FieldStr(Records()[1].Mult1)), "F");
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Mults.MultCount, 1);
    EXPECT_EQ(Logger->Score().Mults, 1);
    Logger->Definition.MultFlags.set(MfDxccDl);
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Mults.MultCount, 2);
}

TEST_F(TMultTest, ARebuildDropsThePendingValueOfTheEntry) {
    Start(PlainDefinition());
    ASSERT_TRUE(Log("G3ABC"));
    // F is new with the QSO under entry: pending, counted.
    Logger->Entry.Call = "F5ABC";
    Logger->TakeEntry();
    Logger->CheckCallOnExit();
    Logger->RedetermineMultipliers();
    ASSERT_EQ(Logger->Mults.MultCount, 2);
    // The tables come from the log again; taking the entry back afterwards must not take G off too.
    Logger->RebuildTotals(false);
    EXPECT_EQ(Logger->Mults.MultCount, 1);
    Logger->UndoPendingMultipliers();
    EXPECT_EQ(Logger->Mults.MultCount, 1);
    EXPECT_EQ(Logger->Totals.MultsByBand['b'], 1);
    ASSERT_EQ(Logger->Mults.PanelItems().size(), 1u);
    EXPECT_EQ(TrimWhite(Logger->Mults.PanelItems()[0].Value), "G");
}

TEST_F(TMultTest, PerContestAndPerBandDxcc) {
    Start(PlainDefinition());
    ASSERT_TRUE(Log("F5ABC"));
    Logger->SwitchBand('c');
    Logger->PrepareNewQso();
    ASSERT_TRUE(Log("F6XYZ"));
    EXPECT_EQ(TrimWhite(FieldStr(Records()[1].Mult1)), "F") << "per band: new on 40 m";
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Score().Mults, 2);
    Logger->Close();

    TContestDefinition d = PlainDefinition();
    d.MultsPerContest = 1;
    Logger.reset();
    Start(d);
    ASSERT_TRUE(Log("F5ABC"));
    Logger->SwitchBand('c');
    Logger->PrepareNewQso();
    ASSERT_TRUE(Log("F6XYZ"));
    EXPECT_EQ(FieldStr(Records()[1].Mult1), "") << "per contest: worked on 80 m already";
    EXPECT_EQ(Logger->Mults.MultCount, 1);
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Totals.MultsByBand[1], 1);
    EXPECT_EQ(Logger->Score().Mults, 1);
}

TEST_F(TMultTest, CodeTwoWnCountsSixAndACallChangeTakesItBack) {
    TContestDefinition d = DokDefinition();
    Start(d, '2');
    TContestEntryLine& e = Logger->Entry;
    e.Call = "DL1ABC";
    e.Date = "14.12.2026";
    e.RcvdRow[1] = "WN";
    Logger->TakeEntry();
    Logger->RedetermineMultipliers();
    EXPECT_EQ(Logger->Mults.MultCount, 6);
    EXPECT_EQ(Logger->Mults.Pending[MkDok], PadStr("WN", 8));
    // Another DOK while WN is pending: the count rises only once.
    e.RcvdRow[1] = "A01";
    Logger->TakeEntry();
    Logger->RedetermineMultipliers();
    EXPECT_EQ(Logger->Mults.MultCount, 1);
    e.RcvdRow[1] = "WN";
    Logger->TakeEntry();
    Logger->RedetermineMultipliers();
    EXPECT_EQ(Logger->Mults.MultCount, 6);
    e.Call = "D";
    Logger->eCallChange();
    EXPECT_EQ(Logger->Mults.MultCount, 0);
    EXPECT_TRUE(Logger->Mults.Pending[MkDok].empty());
}

TEST_F(TMultTest, CodeUWithSpecialAnswer) {
    Start(DokDefinition(), 'U', [](TContestHeaderRec& h) { h.SpecialAnswer = 1; });
    ASSERT_TRUE(Log("DL1ABC", "U01"));
    EXPECT_EQ(Logger->Mults.MultCount, 1);
    ASSERT_TRUE(Log("DL2ABC", "A01"));
    EXPECT_EQ(Logger->Mults.MultCount, 3);
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Mults.MultCount, 3);
    EXPECT_EQ(Logger->Score().Mults, 3);
}

TEST_F(TMultTest, CodeLCountsEveryQsoWithTheDok) {
    Start(DokDefinition(), 'L');
    ASSERT_TRUE(Log("DL1ABC", "L01"));
    ASSERT_TRUE(Log("DL2ABC", "L01"));
    const auto all = Records();
    EXPECT_EQ(FieldStr(all[0].Mult1), "L01");
    EXPECT_EQ(FieldStr(all[1].Mult1), "L01");
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Mults.MultCount, 2);
    EXPECT_EQ(Logger->Score().Mults, 2);
}

TEST_F(TMultTest, ExchangeFilterDecidesWhatCounts) {
    TContestDefinition d = PlainDefinition();
    d.RcvdKinds = {ExchSerial, ExchFreeText, 0};
    d.ExchangeFilter = "IPA";
    Start(d, 'Z');
    ASSERT_TRUE(Log("F5ABC", "1", ""));
    ASSERT_TRUE(Log("F6ABC", "2", "IPA"));
    ASSERT_TRUE(Log("G4ABC", "3", ""));
    const auto all = Records();
    EXPECT_EQ(FieldStr(all[0].Mult1), "") << "no marker, no multiplier";
    EXPECT_EQ(TrimWhite(FieldStr(all[1].Mult1)), "F")
        << "the earlier F without marker does not count as worked";
    EXPECT_EQ(FieldStr(all[2].Mult1), "");
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Score().Mults, 1);
}

// ---- changes of logged QSOs and the two-call mode ----

using TChangeTest = TContestLoggerTest;

TEST_F(TChangeTest, OnlyRelevantChangesRenumber) {
    Start(PlainDefinition());
    ASSERT_TRUE(Log("F5ABC"));
    ASSERT_TRUE(Log("G4XYZ"));
    // A later time for the first QSO: no renumbering, so its serial stays.
    ContestLogFile->ReadFind(4, LongToKey5(1));
    ASSERT_EQ(DbShellStatus, 0);
    TContestQsoEdit e = Logger->EditOfBufferedQso();
    EXPECT_EQ(e.Call, "F5ABC");
    EXPECT_EQ(e.MultField, "F");
    e.Time = "23:00";
    ASSERT_TRUE(Logger->ApplyLoggedQsoChange(e));
    auto all = Records();
    EXPECT_EQ(FieldStr(all[0].Call), "F5ABC");
    EXPECT_EQ(+all[0].Serial, 1);
    EXPECT_EQ(+all[0].QsoTime, 23 * 3600);
    // A new band is relevant: the log is renumbered in date and time order.
    ContestLogFile->ReadFind(4, LongToKey5(1));
    ASSERT_EQ(DbShellStatus, 0);
    e = Logger->EditOfBufferedQso();
    e.Band = 'c';
    ASSERT_TRUE(Logger->ApplyLoggedQsoChange(e));
    all = Records();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(FieldStr(all[0].Call), "G4XYZ");
    EXPECT_EQ(+all[0].Serial, 1);
    EXPECT_EQ(FieldStr(all[1].Call), "F5ABC");
    EXPECT_EQ(+all[1].Serial, 2);
    EXPECT_EQ(all[1].Band, 'c');
    EXPECT_EQ(+all[1].BandSerial, 1);
    EXPECT_EQ(TrimWhite(FieldStr(all[1].Mult1)), "F");
}

TEST_F(TChangeTest, AChangeKeepsTheSecondsAndEveryFieldItDoesNotTouch) {
    Start(PlainDefinition());
    // Three QSOs within one minute, their times with seconds as the clock gives them.
    for (const auto& [call, time] :
         {std::pair{"F5ABC", "12:00:10"}, {"G4XYZ", "12:00:30"}, {"ON4AA", "12:00:50"}}) {
        TContestEntryLine& e = Logger->Entry;
        e.Call = call;
        e.Date = "10.12.2026";
        e.Time = time;
        Logger->TakeEntry();
        Logger->CheckCallOnExit();
        Logger->RedetermineMultipliers();
        ASSERT_TRUE(Logger->btnSpeichernClick()) << call;
    }
    const auto before = Records();
    ASSERT_EQ(before.size(), 3u);

    ContestLogFile->ReadFind(4, LongToKey5(3));
    ASSERT_EQ(DbShellStatus, 0);
    TContestQsoEdit e = Logger->EditOfBufferedQso();
    EXPECT_EQ(e.Time, "12:00:50");
    e.Name = "Luc";
    ASSERT_TRUE(Logger->ApplyLoggedQsoChange(e));
    // A renumbering (as when the log closes) keeps the order: the time still has its seconds.
    ASSERT_TRUE(Logger->RenumberLog());
    auto after = Records();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(FieldStr(after[2].NameQth), "Luc;");
    SetFieldStr(after[2].NameQth, FieldStr(before[2].NameQth));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof(TContestQsoRec)), 0) << "QSO " << i + 1;
}

TEST_F(TChangeTest, TwoCallModeSwapsTheRowsAndNeedsTheSecondCall) {
    TContestDefinition d = PlainDefinition();
    d.TwoCallMode = 1;
    d.SentKinds = {ExchSerial, 0, 0};
    Start(d);
    EXPECT_EQ(GetSentExchange(), "599") << "the RST alone in two-call mode";
    TContestEntryLine& e = Logger->Entry;
    e.Call = "F5ABC";
    e.Date = "14.12.2026";
    e.Time = "12:00:00";
    e.RcvdRow = {"599", "5", "", ""}; // the sent exchange of the first station
    e.SentRow = {"579", "17", "", ""};
    Logger->TakeEntry();
    EXPECT_EQ(GetSentExchange(), "5995");
    EXPECT_EQ(GetRcvdExchange(), "57917");
    EXPECT_FALSE(Logger->CanSaveQso()) << "no second call";
    e.Call2 = "G4XYZ";
    Logger->TakeEntry();
    EXPECT_EQ(FieldStr(ContestQsoRec().Mult3), "G4XYZ");
    EXPECT_TRUE(Logger->CanSaveQso());
    Logger->CheckCallOnExit();
    Logger->RedetermineMultipliers();
    ASSERT_TRUE(Logger->btnSpeichernClick());
    const auto all = Records();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(FieldStr(all[0].Mult3), "G4XYZ") << "slot 3 holds the second call";
    EXPECT_EQ(GetSentExchange(all[0]), "599005");
}

TEST_F(TChangeTest, ShowQsoInEntryFillsTheEntryLine) {
    Start(DokDefinition());
    TContestEntryLine& e = Logger->Entry;
    EXPECT_EQ(e.SentRow[0], "599");
    EXPECT_EQ(e.RcvdRow[0], "599");
    EXPECT_EQ(e.Date, "");
    EXPECT_EQ(e.Time, "");
    EXPECT_EQ(e.BandLabel, BandCodeToText('b', false));
    EXPECT_EQ(e.ModeLabel, "CW");
    EXPECT_GT(e.Frequency, 1.8);
    EXPECT_LT(e.Frequency, 4.0);
    e.Call = "DL1ABC";
    e.RcvdRow = {"579", "P01", "JO31", "X"};
    e.Date = "14.12.2026";
    e.Time = "12:00";
    Logger->TakeEntry();
    Logger->ShowQsoInEntry();
    EXPECT_EQ(e.RcvdText, "579P01/JO31/X");
    EXPECT_EQ(e.Time, "12:00:00");
    EXPECT_EQ(e.CallLabel, "DL1ABC");
}

} // namespace
