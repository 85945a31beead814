// The general logging window's own commands without the window: band and mode changes with their
// numbers, the pick-list choices, the QSL-sent flag, note file names, deleting a logged QSO and the
// rig link's settings and answers, on a real contest log in a temporary data directory.
#include "contest/contestlogops.h"
#include "tests/contest/contestlogger_fixture.h"

#include "datafiles/bands.h"
#include "engine/numkeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class TContestLogOpsTest : public TContestLoggerTest {
protected:
    // The logged QSO of the number deleted as from the list, the next QSO prepared.
    void DeleteQso(int32_t number) {
        ContestLogFile->ReadFind(4, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        Responder.AnswerButton("OK");
        Responder.AnswerButton("&Ja");
        EXPECT_TRUE(DeleteBufferedContestQso(*Logger));
        Logger->PrepareNewQso();
    }

    std::vector<std::string> SentExchanges() {
        std::vector<std::string> all;
        for (const TContestQsoRec& r : Records())
            all.push_back(GetSentExchange(r));
        return all;
    }
};

// 80, 40 and 20 m, CW and SSB, a serial number exchanged.
TContestDefinition ThreeBandDefinition() {
    TContestDefinition d = TContestLoggerTest::PlainDefinition();
    d.Bands = "bce";
    d.ModeNames = {"CW", "SSB"};
    return d;
}

TEST(TContestLogOpsPlain, QslSentFlagToggles) {
    const struct {
        char Flag;
        char Toggled;
    } cases[] = {{'j', 'N'}, {'J', 'N'}, {'s', 'N'}, {'Y', 'N'}, {'y', 'N'}, {'N', 'Y'}, {0, 'Y'}, {' ', 'Y'}};
    for (const auto& c : cases)
        EXPECT_EQ(ToggledQslSent(c.Flag), c.Toggled) << static_cast<int>(c.Flag);
    EXPECT_EQ(QslSentLabel(ToggledQslSent('j')), "&QSL senden: nein");
    EXPECT_EQ(QslSentLabel(ToggledQslSent('N')), "&QSL senden: ja");
}

TEST(TContestLogOpsPlain, RigSettingsFromTheSecondSettingsRecord) {
    TSetup2Record record{};
    auto setText = [](auto& field, const std::string& text) {
        field[0] = static_cast<uint8_t>(text.size());
        std::memcpy(field + 1, text.data(), text.size());
    };
    record.CatRigMaker = 1;
    record.CatRigModel = 3;
    record.CatComPortIndex = 2;
    setText(record.CatBaudRate, "4800");
    setText(record.CatCivAddress, "5e");
    record.CatQueryMode = 1;
    record.CatQueryInterval = 50;
    record.CatPowerFromPort = 0;
    TContestRigSettings s = ReadContestRigSettings(record);
    EXPECT_EQ(s.Maker, 1);
    EXPECT_EQ(s.Model, 3);
    EXPECT_EQ(s.Port, 3);
    EXPECT_EQ(s.Baud, 4800);
    EXPECT_EQ(s.CivAddress, "5E");
    EXPECT_TRUE(s.Polling);
    EXPECT_EQ(s.IntervalMs, 100); // raised to the least interval
    EXPECT_TRUE(s.SupplyFromPort);

    record.CatRigMaker = 2;
    record.CatQueryMode = 0;
    record.CatQueryInterval = 500;
    record.CatPowerFromPort = 1;
    setText(record.CatBaudRate, "");
    s = ReadContestRigSettings(record);
    EXPECT_EQ(s.CivAddress, ""); // only Icom rigs have an address
    EXPECT_FALSE(s.Polling);     // "nach Calleingabe"
    EXPECT_EQ(s.Baud, 0);
    EXPECT_FALSE(s.SupplyFromPort);
}

TEST_F(TContestLogOpsTest, BandChangeNumbersWithinTheBand) {
    Start(ThreeBandDefinition());
    ASSERT_EQ(Logger->CurrentBand, 'b');
    ASSERT_TRUE(Log("DL1AAA"));
    ASSERT_TRUE(Log("DL1BBB"));

    Logger->Entry.Call = "";
    EXPECT_TRUE(ContestChooseBand(*Logger, 'c'));
    EXPECT_EQ(Logger->CurrentBand, 'c');
    EXPECT_EQ(ContestQsoRec().Band, 'c');
    EXPECT_EQ(+ContestQsoRec().BandSerial, 1);
    ASSERT_TRUE(Log("DL1CCC"));
    EXPECT_EQ(Records().back().Band, 'c');
    EXPECT_EQ(+Records().back().BandSerial, 1);

    EXPECT_TRUE(ContestChooseBand(*Logger, 'b'));
    EXPECT_EQ(+ContestQsoRec().BandSerial, 3);
    EXPECT_EQ(Logger->NextBandNumber, 3);
    // Choosing the band in force again switches nothing, and the entry line is still shown.
    Logger->NextBandNumber = 77;
    Logger->Entry.Call = "DL2XYZ";
    EXPECT_FALSE(ContestChooseBand(*Logger, 'b'));
    EXPECT_EQ(Logger->NextBandNumber, 77);
    EXPECT_EQ(Logger->Entry.Call, "DL2XYZ");
    EXPECT_EQ(Logger->Entry.BandLabel, "80 m");
}

TEST_F(TContestLogOpsTest, ModeChoiceResetsReportsTheOperatorDoesNotType) {
    Start(ThreeBandDefinition(), 'D', [](TContestHeaderRec& h) {
        h.StartSsb = 255;
        h.RstSentEditable = 0;
        h.RstRcvdEditable = 255;
    });
    ASSERT_EQ(Logger->CurrentMode, "SSB");
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "59 001");
    Logger->Entry.RcvdRow[0] = "57";
    EXPECT_TRUE(ContestChooseMode(*Logger, "CW"));
    EXPECT_EQ(Logger->CurrentMode, "CW");
    EXPECT_EQ(FieldStr(ContestQsoRec().Mode), "CW");
    // The sent report follows the mode and keeps the number; the typed received one stays.
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "599001");
    EXPECT_EQ(GetRcvdExchange(ContestQsoRec()).substr(0, 3), "57 ");
    EXPECT_FALSE(ContestChooseMode(*Logger, "CW"));
}

TEST_F(TContestLogOpsTest, NumberWithinTheModeIsProposedAfterAModeChange) {
    TContestDefinition d = ThreeBandDefinition();
    d.SentKinds = {ExchSerialPerMode, 0, 0};
    d.RcvdKinds = {ExchSerialPerMode, 0, 0};
    Start(d);
    ASSERT_EQ(Logger->CurrentMode, "CW");
    ASSERT_TRUE(Log("DL1AAA"));
    ASSERT_TRUE(Log("DL1BBB"));
    ContestSwitchMode(*Logger, "SSB");
    EXPECT_EQ(Logger->NextModeNumber, 1);
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "59 001");
    EXPECT_EQ(GetRcvdExchange(ContestQsoRec()), "59 ");
    ContestSwitchMode(*Logger, "CW");
    EXPECT_EQ(Logger->NextModeNumber, 3);
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "599003");
}

TEST_F(TContestLogOpsTest, RigAnswerSwitchesBandBeforeTheModeIsCompared) {
    Start(ThreeBandDefinition(), 'D', [](TContestHeaderRec& h) {
        h.StartSsb = 255;
        h.RstSentEditable = 0;
        h.RstRcvdEditable = 0;
    });
    ASSERT_TRUE(Log("DL1AAA"));
    ASSERT_EQ(Logger->CurrentBand, 'b');
    ASSERT_EQ(Logger->CurrentMode, "SSB");

    // Same mode class: neither the mode nor the reports change.
    TRigAnswerResult r = ApplyContestRigAnswer(*Logger, "3.75", "LSB");
    EXPECT_FALSE(r.BandSwitched);
    EXPECT_FALSE(r.ModeSwitched);
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "59 002");

    r = ApplyContestRigAnswer(*Logger, "14.025", "CW");
    EXPECT_TRUE(r.BandSwitched);
    EXPECT_TRUE(r.ModeSwitched);
    EXPECT_EQ(Logger->CurrentBand, 'e');
    EXPECT_EQ(ContestQsoRec().Band, 'e');
    EXPECT_EQ(+ContestQsoRec().BandSerial, 1);
    EXPECT_FLOAT_EQ(+ContestQsoRec().Frequency, 14.025f);
    EXPECT_EQ(Logger->CurrentMode, "CW");
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "599002");
    EXPECT_EQ(GetRcvdExchange(ContestQsoRec()).substr(0, 3), "599");
    EXPECT_EQ(Logger->Entry.BandLabel, "20 m");
    EXPECT_EQ(Logger->Entry.ModeLabel, "CW");

    // Outside every band: the frequency stays, the band too; an unknown mode changes nothing.
    r = ApplyContestRigAnswer(*Logger, "5.5", "");
    EXPECT_FALSE(r.BandSwitched);
    EXPECT_FALSE(r.ModeSwitched);
    EXPECT_EQ(Logger->CurrentBand, 'e');
    EXPECT_EQ(Logger->CurrentMode, "CW");
}

TEST_F(TContestLogOpsTest, DeletingWarnsAsksAndRenumbersTheLaterQsos) {
    Start(ThreeBandDefinition());
    for (const char* call : {"DL1AAA", "DL1BBB", "DL1CCC", "DL1DDD"})
        ASSERT_TRUE(Log(call));
    ContestLogFile->ReadFind(4, LongToKey5(2));
    ASSERT_EQ(DbShellStatus, 0);
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(DeleteBufferedContestQso(*Logger));
    EXPECT_EQ(Records().size(), 4u);

    ContestLogFile->ReadFind(4, LongToKey5(2));
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Ja");
    EXPECT_TRUE(DeleteBufferedContestQso(*Logger));
    const std::vector<std::string> expected = {
        "Achtung: Durch das L\xF6schen eines Eintrages werden die Nummern aller nachfolgenden Eintr\xE4ge um 1 "
        "verringert.",
        "Eintrag DL1BBB l\xF6schen?"};
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{expected[0], expected[1], expected[0], expected[1]}));
    const std::vector<TContestQsoRec> after = Records();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(FieldStr(after[1].Call), "DL1CCC");
    EXPECT_EQ(+after[1].Serial, 2);
    EXPECT_EQ(+after[2].Serial, 3);
    EXPECT_EQ(Logger->Totals.QsoCountByBand['b'], 3);
    EXPECT_EQ(Logger->Score().Qsos, 3);

    // A band-change marker row is not deleted, without a word.
    ContestLogFile->ClearRecord();
    ContestQsoRec().QsyBand = 'c';
    EXPECT_FALSE(DeleteBufferedContestQso(*Logger));
    EXPECT_EQ(Responder.Texts().size(), 4u);
}

// A sent number was given on the air: deleting its QSO, even the last one, never frees it, also not for
// the next session; the QSOs kept keep the numbers they were sent with.
TEST_F(TContestLogOpsTest, ADeletedQsosNumberIsNeverSentAgain) {
    Start(ThreeBandDefinition());
    for (const char* call : {"DL1AAA", "DL1BBB", "DL1CCC", "DL1DDD"})
        ASSERT_TRUE(Log(call));
    DeleteQso(2);
    EXPECT_EQ(SentExchanges(), (std::vector<std::string>{"599001", "599003", "599004"}));
    EXPECT_EQ(Logger->NextSerial, 5);
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "599005");
    DeleteQso(3); // the last QSO, "004"
    EXPECT_EQ(Logger->NextSerial, 5);
    Reopen();
    EXPECT_EQ(Logger->NextSerial, 5);
    ASSERT_TRUE(Log("DL1EEE"));
    EXPECT_EQ(SentExchanges(), (std::vector<std::string>{"599001", "599003", "599005"}));
    EXPECT_EQ(Logger->NextSerial, 6);
}

// Numbers within the band or the mode: the last QSO of the band (mode) deleted, its number stays taken
// when logging goes on there, after a visit to another band (mode) and in the next session; the other
// band (mode) keeps its own numbers.
TEST_F(TContestLogOpsTest, ADeletedQsosNumberWithinItsBandOrModeIsNeverSentAgain) {
    const struct {
        int32_t Kind;
        std::function<void(TContestLogger&)> Away, Back;
        int32_t TContestLogger::*Next;
    } cases[] = {
        {ExchSerialPerBand, [](TContestLogger& l) { ContestSwitchBand(l, 'c'); },
         [](TContestLogger& l) { ContestSwitchBand(l, 'b'); }, &TContestLogger::NextBandNumber},
        {ExchSerialPerMode, [](TContestLogger& l) { ContestSwitchMode(l, "SSB"); },
         [](TContestLogger& l) { ContestSwitchMode(l, "CW"); }, &TContestLogger::NextModeNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        TContestDefinition d = ThreeBandDefinition();
        d.SentKinds = {c.Kind, 0, 0};
        d.RcvdKinds = {c.Kind, 0, 0};
        Start(d); // a log of its own
        ASSERT_EQ(Logger->CurrentBand, 'b');
        ASSERT_EQ(Logger->CurrentMode, "CW");
        for (const char* call : {"DL1AAA", "DL1BBB", "DL1CCC"})
            ASSERT_TRUE(Log(call, "001"));
        DeleteQso(3);
        EXPECT_EQ(SentExchanges(), (std::vector<std::string>{"599001", "599002"}));
        EXPECT_EQ((*Logger).*c.Next, 4);
        EXPECT_EQ(GetSentExchange(ContestQsoRec()), "599004");
        c.Away(*Logger);
        EXPECT_EQ((*Logger).*c.Next, 1);
        c.Back(*Logger);
        EXPECT_EQ((*Logger).*c.Next, 4);
        Reopen();
        EXPECT_EQ((*Logger).*c.Next, 4);
        ASSERT_TRUE(Log("DL1EEE", "001"));
        EXPECT_EQ(SentExchanges(), (std::vector<std::string>{"599001", "599002", "599004"}));
    }
}

} // namespace

namespace {

TEST_F(TContestLogOpsTest, EvaluationCountsQsosAndNewMultipliersPerHour) {
    Start(TContestLoggerTest::PlainDefinition());
    EXPECT_EQ(ContestRateLines(ContestRateRows(Logger->Definition)),
              std::vector<std::string>{"Noch keine QSO im Log."});
    ASSERT_TRUE(Log("F5ABC"));  // 00:01, new
    ASSERT_TRUE(Log("F6ABC"));  // 00:02, worked
    Minute = 60;
    ASSERT_TRUE(Log("G3ABC"));  // 01:01, new
    ASSERT_TRUE(Log("DL1ABC")); // 01:02, no multiplier
    ASSERT_TRUE(Log("ON4ABC")); // 01:03, new
    const std::vector<TContestRateRow> rows = ContestRateRows(Logger->Definition);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Hour, 0);
    EXPECT_EQ(rows[0].Qsos, 2);
    EXPECT_EQ(rows[0].NewMults, 1);
    EXPECT_EQ(rows[1].Hour, 1);
    EXPECT_EQ(rows[1].Qsos, 3);
    EXPECT_EQ(rows[1].NewMults, 2);
    const std::vector<std::string> lines = ContestRateLines(rows);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "10.12.2026 00:00        2      1");
    EXPECT_EQ(lines[3], "10.12.2026 01:00        3      2");
    EXPECT_EQ(lines[5], "Gesamt                  5      3");
    EXPECT_EQ(lines[6], "Beste Stunde: 10.12.2026 01:00 UTC mit 3 QSO");
    // The QSO under entry is left alone.
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "");
}

} // namespace
