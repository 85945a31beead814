// The general contest logger as the stand-alone contest program runs it: the previous version's call
// list and call data, the DOK fields that follow the call, no QTH remembered, and its edition named in
// the exports. Every test sets the switch and resets it.
#include "contest/contestedition.h"
#include "contest/contestexport.h"
#include "contest/morvikcalls.h"
#include "datafiles/catalogreference.h"
#include "tests/contest/contestlogger_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TStandAloneLoggerTest : public TContestLoggerTest {
protected:
    void SetUp() override {
        SetStandAloneContestProgram(true);
        TContestLoggerTest::SetUp();
    }
    void TearDown() override {
        TContestLoggerTest::TearDown();
        SetStandAloneContestProgram(false);
        NameCaseMode = 0;
    }

    // The Westfalen Nord exchange: the DOK as part 2, DOK multipliers.
    static TContestDefinition DokDefinition() {
        TContestDefinition d = PlainDefinition();
        d.RcvdKinds = {ExchDok, 0, 0};
        d.SentKinds = {ExchDok, 0, 0};
        d.MultFlags.reset();
        d.MultFlags.set(MfDok);
        d.Mult1Name = "DOK";
        d.EditionTitle = "Morvik";
        return d;
    }

    // A record of the previous version's call data "QVCALL": the name (DOS code page) and the DOK.
    static void AddCallData(const std::string& call, const std::string& name, const std::string& dok) {
        ASSERT_NE(OldCallDataFile, nullptr);
        OldCallDataFile->ClearRecord();
        auto put = [](size_t offset, const std::string& text) {
            OldCallDataBuffer[offset] = static_cast<uint8_t>(text.size());
            std::memcpy(OldCallDataBuffer + offset + 1, text.data(), text.size());
        };
        put(4, call);
        put(38, name);
        put(65, dok);
        OldCallDataFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
};

TEST_F(TStandAloneLoggerTest, DokFieldsShowForGermanCallsOnly) {
    Start(DokDefinition(), '3');
    Logger->Entry.SentShown = {false, true, false, false};
    const struct {
        const char* Call;
        bool Shown;
    } cases[] = {{"DL1ABC", true}, {"F5ABC", false}, {"DK2XY", true}, {"G3ABC", false}, {"DJ5AA", true}};
    for (const auto& c : cases) {
        // Each a new QSO: the call is typed into an empty entry line.
        Logger->PrepareNewQso();
        Logger->Entry.Call = c.Call;
        Logger->eCallChange();
        EXPECT_EQ(Logger->Entry.RcvdVisible[1], c.Shown) << c.Call;
        EXPECT_EQ(Logger->Entry.SentVisible[1], c.Shown) << c.Call;
    }
    // One character: the field comes back as in the main program.
    Logger->Entry.Call = "F";
    Logger->eCallChange();
    EXPECT_TRUE(Logger->Entry.RcvdVisible[1]);
}

TEST_F(TStandAloneLoggerTest, DiAndDpAreNoGermanCallsForTheDokField) {
    AddPrefixRecord("DI", "DI", "Test I", "14", "28", "EU", "JO50");
    AddPrefixRecord("DP", "DP", "Test P", "14", "28", "EU", "JO50");
    Start(DokDefinition(), '3');
    for (const char* call : {"DL1ABC", "DI1ABC", "DL1ABC", "DP0ABC"}) {
        Logger->PrepareNewQso();
        Logger->Entry.Call = call;
        Logger->eCallChange();
        EXPECT_EQ(Logger->Entry.RcvdVisible[1], std::string(call).substr(0, 2) == "DL") << call;
    }
}

TEST_F(TStandAloneLoggerTest, SavingStoresOnlyTheDokInTheCallList) {
    Start(DokDefinition(), '3');
    ASSERT_NE(OldCallListFile, nullptr) << "the logger opens the call list itself";
    ASSERT_NE(OldCallDataFile, nullptr);
    Logger->Entry.Name = "Hans";
    Logger->Entry.Qth = "Bonn";
    ASSERT_TRUE(Log("DL1ABC", "N01"));
    // The QSO keeps what was typed; no QTH is remembered for the next one.
    EXPECT_EQ(FieldStr(Records()[0].NameQth), "Hans;Bonn");
    EXPECT_EQ(Logger->LastQth, "");
    OldCallListFile->ReadFind(1, PadStr("DL1ABC", 10));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(MorvikCallListField(6), "N01");
    EXPECT_EQ(MorvikCallListField(4), "") << "the name is never written";
    EXPECT_EQ(MorvikCallListField(15), "") << "the QTH is never written";

    // The next QSO with the station: its DOK from the call list, no name since none was stored.
    Logger->Entry.Name.clear();
    Logger->Entry.Qth.clear();
    Logger->CurrentMode = "SSB";
    Logger->PrepareNewQso();
    Logger->Entry.Call = "DL1ABC";
    Logger->Entry.Date = "14.12.2026";
    Logger->TakeEntry();
    Logger->CheckCallOnExit();
    Logger->FillDokFromCallData();
    EXPECT_EQ(GetRcvdExchange(ContestQsoRec()), "59 N01");
    EXPECT_EQ(Logger->LastName, "");
}

TEST_F(TStandAloneLoggerTest, NameComesFromTheCallDataAndTheQthStaysEmpty) {
    Start(DokDefinition(), '3');
    // "M\x81ller" in the DOS code page is "Müller".
    AddCallData("DL2XYZ", "Hans M\x81ller", "N12");
    Logger->Entry.Call = "DL2XYZ";
    Logger->Entry.Date = "14.12.2026";
    Logger->TakeEntry();
    Logger->CheckCallOnExit();
    EXPECT_EQ(Logger->LastName, "Hans M\xFCller");
    Logger->FillDokFromCallData();
    EXPECT_EQ(GetRcvdExchange(ContestQsoRec()), "599N12");
    Logger->ShowQsoInEntry();
    EXPECT_EQ(Logger->Entry.Name, "Hans M\xFCller");
    EXPECT_EQ(Logger->Entry.Qth, "");
    EXPECT_EQ(Logger->Entry.CallNameLabel, "Hans M\xFCller");
}

TEST_F(TStandAloneLoggerTest, NameAndQthTakeTheProgramsCapitalisation) {
    Start(DokDefinition(), '3');
    NameCaseMode = 4;
    Logger->Entry.Call = "DL1ABC";
    Logger->Entry.Name = "hans peter-m\xFCller";
    Logger->Entry.Qth = "bad s\xFClze";
    Logger->TakeEntry();
    // No capital after a blank; only a to z become capitals.
    EXPECT_EQ(FieldStr(ContestQsoRec().NameQth), "Hans peter-M\xFCller;Bad s\xFClze");
}

TEST_F(TStandAloneLoggerTest, ClosingTheLogReleasesTheCallFiles) {
    Start(DokDefinition(), '3');
    ASSERT_NE(OldCallListFile, nullptr);
    Logger->Close();
    EXPECT_EQ(OldCallListFile, nullptr);
    EXPECT_EQ(OldCallDataFile, nullptr);
    // The prefix file stays open for its other user (the test's fixture).
    EXPECT_NE(PrefixFile, nullptr);
}

TEST_F(TStandAloneLoggerTest, OutputsNameTheEdition) {
    const TContestDefinition d = DokDefinition();
    EXPECT_EQ(ContestCreatedBy(d), "Morvik");
    EXPECT_EQ(ContestGeneratorLine(d), "Belvon Morvik " + std::string(ContestMakerWebAddress));
    EXPECT_EQ(ContestMadeWithLine(d),
              "Dieses ContestLog wurde mit Morvik erstellt. (" + std::string(ContestMakerWebAddress) + ")");
    SetStandAloneContestProgram(false);
    EXPECT_EQ(ContestCreatedBy(d), "Belvon Quorvante");
    EXPECT_EQ(ContestGeneratorLine(d), "Belvon Quorvante " + std::string(ContestWebAddress));
    EXPECT_EQ(ContestMadeWithLine(d),
              "Dieses ContestLog wurde mit Quorvante erstellt. (" + std::string(ContestWebAddress) + ")");
}

} // namespace
