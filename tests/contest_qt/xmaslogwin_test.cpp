// The Christmas contest logging window offscreen: the entry line and its defaults, typing QSOs through
// it (duplicates, band and mode changes, counters and the multiplier grid), the list's change and
// delete with the renumbering, the correction list buttons and closing the window.
#include "contest/contestbrow.h"
#include "contest/contestframe.h"
#include "contest/xmaslogwin.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"
#include "tests/contest/contest_fixture.h"
#include "tests/contest_qt/controlorder.h"
#include "tests/contest_qt/layoutcheck.h"
#include "tests/contest_qt/typekeys.h"
#include "tests/support/prefix_records.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TXmasLogWinTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("DK", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
        AddPrefixRecord("ON", "ON", "Belgium", "14", "27", "EU", "JO20");
        ASSERT_TRUE(OpenCallListFile());
        OwnCall = "DL9ZZZ";
        InstallXmasContestLogHooks();
    }
    void TearDown() override {
        Window.reset();
        TContestBrow::RunXmasContestLogHook = nullptr;
        TXmasLogger::ProgressHook = nullptr;
        TContestLogXMAS::CorrectionListHook = nullptr;
        TContestLogXMAS::EditQsoDialogHook = EditXmasQso;
        OwnCall.clear();
        CloseCallListFile();
        ClosePrefixFile();
        TContestFilesTest::TearDown();
    }

    // A log with the date and time typed, fixed reports and the own DOK "B01", unless adjusted.
    TContestLogXMAS& Open(void (*adjust)(TContestHeaderRec&) = nullptr) {
        Number = AddLog('X', "Weihnachten", EncodeDayNumber(26, 12, 2026));
        ContestHeaderFile->ReadFind(3, LongToKey5(Number));
        TContestHeaderRec& h = ContestHeaderRec();
        SetFieldStr(h.OwnCallInLog, "DL9ZZZ");
        SetFieldStr(h.OwnDok, "B01");
        h.QslSentDefault = 'N';
        if (adjust != nullptr) adjust(h);
        ContestHeaderFile->UpdateRecord();
        Window = std::make_unique<TContestLogXMAS>(nullptr, Number);
        EXPECT_TRUE(Window->Opened);
        Window->PrepareNewQso();
        return *Window;
    }

    void Enter(TkdEdit& edit) {
        uint16_t key = VK_RETURN;
        Window->eCallKeyDown(&edit, key, 0);
        EXPECT_EQ(key, 0);
    }
    void Key(uint16_t key, TShiftState shift = 0) { Window->FormKeyDown(Window.get(), key, shift); }

    // Types one QSO as the operator does: date and time first, then call, Enter, DOK, Enter.
    void TypeQso(const std::string& call, const std::string& dok, const std::string& time) {
        TContestLogXMAS& w = *Window;
        w.eDatum.SetText("26.12.2026");
        w.ezeit.SetText(time);
        w.eCall.SetText(call);
        Enter(w.eCall);
        w.eRSTr2.SetText(dok);
        Enter(w.eRSTr2);
    }

    std::vector<TContestQsoRec> Records() {
        std::vector<TContestQsoRec> all;
        const TContestQsoRec keep = ContestQsoRec();
        ContestLogFile->ReadFirst(4);
        while (DbShellStatus == 0) {
            all.push_back(ContestQsoRec());
            ContestLogFile->ReadNext(4);
        }
        ContestQsoRec() = keep;
        return all;
    }
    std::vector<TContestQsoRec> Qsos() {
        std::vector<TContestQsoRec> qsos;
        for (const TContestQsoRec& r : Records())
            if (r.QsyBand == 0) qsos.push_back(r);
        return qsos;
    }
    // Puts the list on the QSO of the call.
    void SelectInList(const std::string& call) {
        TContestLogXMAS& w = *Window;
        w.btnListeClick(&w);
        const TContestQsoRec keep = ContestQsoRec();
        ContestLogFile->ReadFirst(4);
        while (DbShellStatus == 0 && FieldStr(ContestQsoRec().Call) != call)
            ContestLogFile->ReadNext(4);
        ASSERT_EQ(DbShellStatus, 0) << call;
        std::string key;
        ContestLogFile->BuildKey(4, key);
        w.Brow.GotoKey(key, ContestLogFile->CurrentRef());
        ContestQsoRec() = keep;
    }

    std::unique_ptr<TContestLogXMAS> Window;
    int32_t Number = 0;
};

TEST_F(TXmasLogWinTest, EntryLineDefaultsFollowTheHeader) {
    struct TCase {
        uint8_t StartSsb;
        uint8_t Category;
        const char* OwnDok;
        const char* Mode;
        const char* Report;
        const char* SentDok;
        bool ModeButton;
    };
    const TCase cases[] = {
        {0, 1, "B01", "CW", "599", "B01", true},
        {255, 2, "B01", "SSB", "59 ", "B01", true},
        // The telegraphy categories have no mode button.
        {0, 3, "B01", "CW", "599", "B01", false},
        {0, 6, "B01", "CW", "599", "B01", false},
        // Without an own DOK the serial is sent.
        {0, 1, "", "CW", "599", nullptr, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Mode) + " category " + std::to_string(c.Category));
        static TCase current;
        current = c;
        TContestLogXMAS& w = Open([](TContestHeaderRec& h) {
            h.StartSsb = current.StartSsb;
            h.Category = current.Category;
            SetFieldStr(h.OwnDok, current.OwnDok);
        });
        EXPECT_EQ(w.Caption(), "DL9ZZZ  Logbuch (Contest : Weihnachten )");
        EXPECT_EQ(w.lMode.Caption(), c.Mode);
        EXPECT_EQ(w.lRSTs1.Caption(), c.Report);
        EXPECT_EQ(w.lRSTr1.Caption(), c.Report);
        const std::string sentDok = c.SentDok != nullptr ? c.SentDok : FormatLongPicture("#@@@", 1);
        EXPECT_EQ(sentDok.substr(sentDok.size() - 3), c.SentDok != nullptr ? c.SentDok : "001");
        EXPECT_EQ(w.lRSTs2.Caption(), sentDok);
        EXPECT_EQ(w.btnMode.Visible(), c.ModeButton);
        // Fixed reports are shown as text, the sent DOK always; the received DOK is typed.
        EXPECT_FALSE(w.eRSTs1.Visible());
        EXPECT_FALSE(w.eRSTr1.Visible());
        EXPECT_FALSE(w.eRSTs2.Visible());
        EXPECT_TRUE(w.eRSTr2.Visible());
        EXPECT_EQ(w.lband.Caption(), "80 m");
        EXPECT_EQ(w.leqso.Caption(), "QSO 80 m");
        EXPECT_EQ(w.lNummer.Caption(), "1");
        EXPECT_EQ(w.lQSLs.Caption(), "&QSL senden: nein");
        EXPECT_EQ(GetSentExchange(ContestQsoRec()), std::string(c.Report) + sentDok);
        EXPECT_EQ(ContestQsoRec().Band, 'b');
        EXPECT_EQ(LogFrequencyToBandCode(ContestQsoRec().Frequency), 'b');
        Window.reset();
    }
}

TEST_F(TXmasLogWinTest, ClockFieldsAndEditableReports) {
    TContestLogXMAS& w = Open([](TContestHeaderRec& h) {
        h.AutoDate = 255;
        h.AutoTime = 255;
        h.RstSentEditable = 255;
        h.RstRcvdEditable = 255;
    });
    // The date and time follow the clock in labels; the reports are typed.
    EXPECT_FALSE(w.eDatum.Visible());
    EXPECT_TRUE(w.lDatum.Visible());
    EXPECT_FALSE(w.ezeit.Visible());
    EXPECT_EQ(w.lDatum.Caption(), FormatDatePicture(DatePictureLong, UtcTodayDayNumber()));
    EXPECT_EQ(ContestQsoRec().QsoDate, UtcTodayDayNumber());
    EXPECT_GE(ContestQsoRec().QsoTime, 0);
    EXPECT_TRUE(w.eRSTs1.Visible());
    EXPECT_TRUE(w.eRSTr1.Visible());

    // A two-digit report gets its "9" in CW; in SSB the third character is a blank.
    w.eCall.SetText("DL1AAA");
    w.eRSTr1.SetText("57");
    w.FieldExit(&w.eRSTr1);
    EXPECT_EQ(w.eRSTr1.Text(), "579");
    w.btnModeClick(&w);
    EXPECT_EQ(w.lMode.Caption(), "SSB");
    EXPECT_EQ(w.eRSTs1.Text(), "59 ");
    w.eRSTr1.SetText("579");
    w.FieldExit(&w.eRSTr1);
    EXPECT_EQ(w.eRSTr1.Text(), "57 ");
    w.btnModeClick(&w);
    EXPECT_EQ(FieldStr(ContestQsoRec().Mode), "CW");
    EXPECT_EQ(w.eRSTr1.Text(), "599");

    // With the clock the DOK field's Enter saves at once.
    w.eRSTr2.SetText("B02");
    Enter(w.eRSTr2);
    ASSERT_EQ(Qsos().size(), 1u);
    EXPECT_EQ(GetRcvdExchange(Qsos()[0]), "599B02");
    EXPECT_EQ(Qsos()[0].QsoDate, UtcTodayDayNumber());
}

// The window fills in the report and, for a station worked before, its DOK; what the operator types
// after Enter replaces them instead of being added behind them.
TEST_F(TXmasLogWinTest, TypedReportAndDokReplaceTheOnesFilledIn) {
    TContestLogXMAS& w = Open([](TContestHeaderRec& h) { h.RstRcvdEditable = 255; });
    TypeQso("DL1ABC", "P01", "08:30");
    ASSERT_EQ(Qsos().size(), 1u);
    Key(VK_F1 + 7); // 40 m, where the station counts again
    w.Show();
    w.Handle()->activateWindow();
    w.eDatum.SetText("26.12.2026");
    w.ezeit.SetText("08:40");
    w.eCall.SetFocus();
    QApplication::processEvents();
    if (!w.eCall.Focused()) GTEST_SKIP() << "no keyboard focus on this platform";

    TypeKeys("DL1ABC\r");
    ASSERT_TRUE(w.eRSTr1.Focused());
    EXPECT_EQ(w.eRSTr1.Text(), "599");
    TypeKeys("579\r");
    ASSERT_TRUE(w.eRSTr2.Focused());
    EXPECT_EQ(w.eRSTr2.Text(), "P01") << "the DOK of the first QSO";
    TypeKeys("P02");
    EXPECT_EQ(w.eRSTr2.Text(), "P02");
    TypeKeys("\r");
    const std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(GetRcvdExchange(qsos[1]), "579P02");
    EXPECT_EQ(qsos[1].Band, 'c');
}

// Shown maximised on screens of several widths: the tool buttons and the own call whole inside the
// window and clear of each other (about 1030 pixels are needed for one row; at 1200 the own call goes
// below the buttons), the list below them.
TEST_F(TXmasLogWinTest, ButtonsAndOwnCallInsideTheWindowAtEachScreenWidth) {
    const struct {
        int Width, Height, Rows;
    } screens[] = {{800, 600, 2}, {1024, 768, 2}, {1200, 800, 1}, {1280, 1024, 1}, {1600, 1200, 1}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.Width);
        SetScreenSize(screen.Width, screen.Height);
        TContestLogXMAS& w = Open();
        w.SetClientSize(screen.Width, screen.Height - 30);
        w.FormShow(&w);
        const int inside =
            std::min(w.panelButtons.Width(),
                     std::min(w.ClientWidth(), screen.Width) - w.panelContLog.Left() - w.panelButtons.Left());
        EXPECT_EQ(ControlsApart(w, w.panelButtons, inside, {&w.lglobcall2, &w.lglobcall3}), screen.Rows);
        EXPECT_TRUE(w.lglobcall1.Visible());
        EXPECT_GE(w.panelLog.Top(), w.panelButtons.Top() + w.panelButtons.Height());
        Window.reset();
    }
    SetScreenSize(0, 0);
}

TEST_F(TXmasLogWinTest, SavedQsosCountAndFillTheMultiplierGrid) {
    TContestLogXMAS& w = Open();
    TypeQso("DL1AAA", "B01", "08:30");
    TypeQso("DK2BB", "B01", "08:31");
    TypeQso("F5XYZ", "", "08:32");
    const std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 3u);
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "DL1");
    EXPECT_EQ(FieldStr(qsos[0].Mult3), "B01");
    EXPECT_EQ(FieldStr(qsos[1].Mult1), "DK2");
    EXPECT_EQ(FieldStr(qsos[1].Mult3), "");
    EXPECT_EQ(FieldStr(qsos[2].Mult1), "F5");
    EXPECT_EQ(FieldStr(qsos[2].Dok), "");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(+qsos[i].Serial, i + 1);
        EXPECT_EQ(+qsos[i].BandSerial, i + 1);
        EXPECT_EQ(+qsos[i].Points, 1);
        EXPECT_EQ(qsos[i].QslSent, 'N');
    }
    EXPECT_EQ(FieldStr(qsos[0].SentRstNr), "599B01");
    EXPECT_EQ(qsos[1].QsoTime, HMSToSeconds(8, 31, 0));
    // The partner's DOK is remembered in the call list.
    CallListFile->ReadFind(1, PadStr("DK2BB", 10));
    EXPECT_EQ(DbShellStatus, 0);

    EXPECT_EQ(w.lqso.Caption(), "3");
    EXPECT_EQ(w.lmulti.Caption(), "4");
    EXPECT_EQ(w.lPunkte.Caption(), "3");
    EXPECT_EQ(w.lNummer.Caption(), "4");
    EXPECT_EQ(w.lTotalQso.Caption(), "3 QSO");
    EXPECT_EQ(w.lTotalMulti.Caption(), "4 Multi x");
    EXPECT_EQ(w.lTotalPunkte.Caption(), "3 Punkte =");
    EXPECT_EQ(w.lTotalScore.Caption(), "12 Pkt.");
    EXPECT_EQ(w.BandCaptions[0]->Font().Color(), clYellow);
    EXPECT_EQ(w.BandCaptions[3]->Font().Color(), clSilver);
    const char* grid[] = {"B01", "DK2", "DL1", "F5", "."};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.MultLabels[i]->Caption(), grid[i]);
    EXPECT_EQ(w.MultLabels[0]->Font().Color(), clGray);
    // The entry is ready for the next QSO with the remembered date.
    EXPECT_EQ(w.eCall.Text(), "");
    EXPECT_EQ(w.eDatum.Text(), "26.12.2026");
    EXPECT_EQ(+ContestQsoRec().Serial, 4);

    // The grid follows the DOK as it is typed: a worked one green, a new one red.
    w.eCall.SetText("DL1CC");
    Enter(w.eCall);
    w.eRSTr2.SetText("B01");
    EXPECT_EQ(w.MultLabels[0]->Font().Color(), clGreen);
    w.eRSTr2.SetText("C17");
    EXPECT_EQ(w.MultLabels[1]->Caption(), "C17");
    EXPECT_EQ(w.MultLabels[1]->Font().Color(), clRed);
    EXPECT_EQ(w.lmulti.Caption(), "5");
    // Clear takes the tentative multiplier back.
    Key(VK_ESCAPE);
    EXPECT_EQ(w.MultLabels[1]->Caption(), "DK2");
    EXPECT_EQ(w.lmulti.Caption(), "4");
}

// With the slashed-zero option a typed zero shows as character 216; the log has the plain zero.
TEST_F(TXmasLogWinTest, SlashedZeroInTheCallIsLoggedAsZero) {
    const bool keep = SlashedZeroOption;
    SlashedZeroOption = true;
    TContestLogXMAS& w = Open();
    SlashedZeroOption = keep;
    char key = '0';
    w.eCall.OnKeyPress(&w.eCall, key);
    EXPECT_EQ(key, ContestSlashedZero);
    // Typed a character at a time, as the operator does.
    w.eDatum.SetText("26.12.2026");
    w.ezeit.SetText("08:30");
    w.eCall.SetText("DK\xD8XX");
    Enter(w.eCall);
    for (const char* typed : {"P", "P0", "P01"})
        w.eRSTr2.SetText(typed);
    Enter(w.eRSTr2);
    const std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 1u);
    EXPECT_EQ(FieldStr(qsos[0].Call), "DK0XX");
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "DK0");
    // The stored exchange holds the DOK once.
    EXPECT_EQ(FieldStr(qsos[0].RcvdRstNr), "599P01");
    EXPECT_EQ(FieldStr(qsos[0].RcvdExch2), "");
    EXPECT_EQ(FieldStr(qsos[0].Dok), "P01");
    EXPECT_EQ(w.MultLabels[0]->Caption(), "DK0");
    EXPECT_EQ(w.MultLabels[1]->Caption(), "P01");
    EXPECT_EQ(w.MultLabels[2]->Caption(), ".");
}

TEST_F(TXmasLogWinTest, DuplicatesPerBandInAnyModeAndTheSecondBand) {
    TContestLogXMAS& w = Open();
    TypeQso("DL1AAA", "B01", "08:30");
    // The same call in SSB on the same band: refused, the entry starts over.
    w.btnModeClick(&w);
    Responder.AnswerButton("OK");
    w.eCall.SetText("DL1AAA");
    Enter(w.eCall);
    EXPECT_EQ(Responder.Texts().back(), "Call bereits auf Band vorhanden");
    EXPECT_EQ(w.eCall.Text(), "");
    EXPECT_EQ(Qsos().size(), 1u);

    // F8 goes to 40 m with a QSY marker; there the call counts again, with its multipliers.
    Key(VK_F1 + 7);
    EXPECT_EQ(w.Logger.CurrentBand, 'c');
    EXPECT_EQ(w.lband.Caption(), "40 m");
    EXPECT_EQ(w.leqso.Caption(), "QSO 40 m");
    EXPECT_EQ(LogFrequencyToBandCode(ContestQsoRec().Frequency), 'c');
    TypeQso("DL1AAA", "B01", "08:40");
    const std::vector<TContestQsoRec> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].Band, 'b');
    EXPECT_EQ(records[1].QsyBand, 'c');
    EXPECT_EQ(records[2].Band, 'c');
    EXPECT_EQ(FieldStr(records[2].Mode), "SSB");
    EXPECT_EQ(FieldStr(records[2].Mult1), "DL1");
    EXPECT_EQ(FieldStr(records[2].Mult3), "B01");
    EXPECT_EQ(+records[2].Serial, 2);
    EXPECT_EQ(+records[2].BandSerial, 1);
    EXPECT_EQ(w.Logger.SlotQsos[2], 1);
    EXPECT_EQ(w.Logger.SlotMults[2], 2);
    EXPECT_EQ(w.lTotalScore.Caption(), "8 Pkt.");
    EXPECT_EQ(w.BandCaptions[3]->Font().Color(), clYellow);

    // Closing writes the summary of both bands into the header and renumbers the log.
    Window.reset();
    ContestHeaderFile->ReadFind(3, LongToKey5(Number));
    ASSERT_EQ(DbShellStatus, 0);
    const TContestHeaderRec& h = ContestHeaderRec();
    EXPECT_EQ(+h.BandQsos[0], 1);
    EXPECT_EQ(+h.BandQsos[1], 1);
    EXPECT_EQ(+h.BandMults[0], 2);
    EXPECT_EQ(+h.BandMults[1], 2);
    EXPECT_EQ(+h.BandPoints[0], 1);
    EXPECT_EQ(XmasScore(h), 8);
}

TEST_F(TXmasLogWinTest, FrequencyFieldChangesTheBand) {
    TContestLogXMAS& w = Open();
    Key(VK_F1 + 8); // name/QTH line with the frequency
    ASSERT_TRUE(w.eFreq.Visible());
    EXPECT_FALSE(w.lcallname.Visible());
    w.eFreq.SetText("7,030");
    w.FieldExit(&w.eFreq);
    EXPECT_EQ(w.Logger.CurrentBand, 'c');
    EXPECT_EQ(w.lband.Caption(), "40 m");
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].QsyBand, 'c');
    // A frequency in no band gives the band's own frequency.
    w.eFreq.SetText("0,5");
    w.FieldExit(&w.eFreq);
    EXPECT_EQ(w.Logger.CurrentBand, 'c');
    EXPECT_EQ(LogFrequencyToBandCode(ContestQsoRec().Frequency), 'c');
    EXPECT_EQ(Records().size(), 1u);
    Key(VK_F1 + 8);
    EXPECT_FALSE(w.eFreq.Visible());
    EXPECT_TRUE(w.lcallname.Visible());
}

TEST_F(TXmasLogWinTest, QslFlagToggles) {
    TContestLogXMAS& w = Open();
    w.QslFlag = 'J';
    Key('Q', ssAlt);
    EXPECT_EQ(w.QslFlag, 'N');
    EXPECT_EQ(w.lQSLs.Caption(), "&QSL senden: nein");
    Key('Q', ssAlt);
    EXPECT_EQ(w.QslFlag, 'Y');
    EXPECT_EQ(w.lQSLs.Caption(), "&QSL senden: ja");
    TypeQso("ON4AB", "", "09:00");
    EXPECT_EQ(Qsos().back().QslSent, 'Y');
}

TEST_F(TXmasLogWinTest, DeleteFromTheListRenumbersAndMovesTheMarks) {
    TContestLogXMAS& w = Open();
    TypeQso("DL1AAA", "B01", "08:30");
    TypeQso("DL1BBB", "B01", "08:31");
    TypeQso("DL3CCC", "C02", "08:32");
    w.eCall.SetText("DL7QRP"); // half typed when the list is used
    SelectInList("DL1AAA");
    ASSERT_FALSE(w.EntryMode);
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Ja");
    w.btnLoeschenClick(&w);
    EXPECT_EQ(Responder.Texts().back(), "Eintrag DL1AAA l\xF6schen?");
    const std::vector<TContestQsoRec> qsos = Qsos();
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(FieldStr(qsos[0].Call), "DL1BBB");
    EXPECT_EQ(+qsos[0].Serial, 1);
    EXPECT_EQ(+qsos[1].Serial, 2);
    // The first QSO left with the prefix and the DOK carries the marks now.
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "DL1");
    EXPECT_EQ(FieldStr(qsos[0].Mult3), "B01");
    EXPECT_EQ(FieldStr(qsos[1].Mult1), "DL3");
    EXPECT_EQ(w.lqso.Caption(), "2");
    EXPECT_EQ(w.lNummer.Caption(), "3");
    EXPECT_EQ(w.lTotalScore.Caption(), "8 Pkt.");

    // No deletes the nothing.
    SelectInList("DL3CCC");
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Nein");
    w.btnLoeschenClick(&w);
    EXPECT_EQ(Qsos().size(), 2u);

    // Back in the entry line: the QSO under entry, with the next number.
    w.panelEingabeClick(&w);
    EXPECT_TRUE(w.EntryMode);
    EXPECT_EQ(+ContestQsoRec().Serial, 3);
}

TEST_F(TXmasLogWinTest, ChangingTheDokRenumbersAndAChangedNameDoesNot) {
    TContestLogXMAS& w = Open();
    TypeQso("DL2BBB", "C02", "08:30");
    TypeQso("DL3CCC", "B01", "08:31:17");
    w.eCall.SetText("DL7QRP");

    // The name alone: rewritten, the marks stay.
    SelectInList("DL3CCC");
    TContestLogXMAS::EditQsoDialogHook = [](TXmasQsoEdit& edit, const TXmasEditOpenFields& open) {
        EXPECT_EQ(edit.Call, "DL3CCC");
        EXPECT_EQ(edit.RcvdDok, "B01");
        EXPECT_EQ(edit.Number, "Nummer:   2");
        // Only the received DOK is typed in this log.
        EXPECT_EQ(open, (TXmasEditOpenFields{false, false, false, true}));
        edit.Name = "Hans";
    };
    w.btnAendernClick(&w);
    std::vector<TContestQsoRec> qsos = Qsos();
    EXPECT_EQ(FieldStr(qsos[1].NameQth), "Hans");
    // The dialog shows hours and minutes; the seconds stay.
    EXPECT_EQ(qsos[1].QsoTime, HMSToSeconds(8, 31, 17));
    EXPECT_EQ(FieldStr(qsos[1].Mult3), "B01");

    // The earlier QSO gets the same DOK: the mark moves to it.
    SelectInList("DL2BBB");
    TContestLogXMAS::EditQsoDialogHook = [](TXmasQsoEdit& edit, const TXmasEditOpenFields&) {
        edit.RcvdDok = "B01";
    };
    w.BrowBrowDoppelKlick();
    qsos = Qsos();
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(FieldStr(qsos[0].Call), "DL2BBB");
    EXPECT_EQ(FieldStr(qsos[0].Mult3), "B01");
    EXPECT_EQ(FieldStr(qsos[1].Mult3), "");
    // DL2, DL3 and B01.
    EXPECT_EQ(w.Logger.SlotMults[1], 3);
    EXPECT_EQ(w.lmulti.Caption(), "3");

    // A QSY marker is no QSO to change.
    Key(VK_F1 + 7);
    bool asked = false;
    static bool* askedFlag = nullptr;
    askedFlag = &asked;
    TContestLogXMAS::EditQsoDialogHook = [](TXmasQsoEdit&, const TXmasEditOpenFields&) { *askedFlag = true; };
    w.btnListeClick(&w);
    w.Brow.LastPage();
    w.btnAendernClick(&w);
    EXPECT_FALSE(asked);

    // The QSO under entry comes back with the entry line.
    w.eCallEnter(&w.eCall);
    EXPECT_EQ(w.Logger.CurrentBand, 'c');
}

TEST_F(TXmasLogWinTest, CorrectionListButtonsOpenTheListAndStartANewQso) {
    TContestLogXMAS& w = Open();
    struct TCall {
        int Mode;
        char Band;
    };
    static std::vector<TCall> calls;
    calls.clear();
    TContestLogXMAS::CorrectionListHook = [](TContestLogXMAS&, int mode, char band) {
        calls.push_back({mode, band});
    };
    w.eCall.SetText("DL1AAA");
    Key(VK_F1 + 11);
    EXPECT_EQ(w.eCall.Text(), "");
    Key(VK_F1 + 3);
    Key(VK_F1 + 2);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Mode, 0);
    EXPECT_EQ(calls[0].Band, 0);
    EXPECT_EQ(calls[1].Mode, 1);
    EXPECT_EQ(calls[2].Mode, 2);
    EXPECT_EQ(calls[2].Band, 'b');
    // F5 goes to the list, Esc back to the entry.
    Key(VK_F1 + 4);
    EXPECT_FALSE(w.EntryMode);
    EXPECT_EQ(w.lContestCaption.Caption(), "Contest-Logbuch (ESC: zur\xFC"
                                           "ck zur Eingabe)");
    EXPECT_FALSE(w.btnClear.Enabled());
    EXPECT_TRUE(w.btnLoeschen.Enabled());
    Key(VK_ESCAPE);
    EXPECT_TRUE(w.EntryMode);
    EXPECT_EQ(w.lContestCaption.Caption(), "Contest-Logbuch");
    EXPECT_TRUE(w.btnClear.Enabled());
    EXPECT_FALSE(w.btnLoeschen.Enabled());
    // The module window runs this window through its hook.
    EXPECT_NE(TContestBrow::RunXmasContestLogHook, nullptr);
    EXPECT_NE(TXmasLogger::ProgressHook, nullptr);
}

} // namespace

namespace {

TEST(TXmasEditTest, DialogKeepsBandFrequencyAndReportsInStep) {
    Teingabexmas2 d;
    TXmasQsoEdit edit;
    edit.Number = "Nummer:   7";
    edit.Call = "DL1AAA";
    edit.SentRst = "59 ";
    edit.SentDok = "B01";
    edit.RcvdRst = "59 ";
    edit.RcvdDok = "C17";
    edit.Mode = "SSB";
    edit.Date = "26.12.2026";
    edit.Time = "08:31";
    edit.Frequency = 3.6;
    edit.BandIndex = 0;
    FillXmasQsoEdit(d, edit, {false, false, true, true});
    EXPECT_EQ(d.lnummer.Caption(), "Nummer:   7");
    EXPECT_FALSE(d.eRSTs1.Enabled());
    EXPECT_EQ(d.eRSTs1.Color(), clBtnFace);
    EXPECT_TRUE(d.eRSTr2.Enabled());
    // Filling the band kept the stored frequency.
    float mhz = 0;
    d.eFreq.GetValue(mhz);
    EXPECT_NEAR(mhz, 3.6, 1e-4);

    // "c" in the mode field: CW, and the reports get their "9".
    char key = 'c';
    d.eModeKeyPress(&d.eMode, key);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(d.eMode.Text(), "CW");
    EXPECT_EQ(d.eRSTs1.Text(), "599");
    EXPECT_EQ(d.eRSTr1.Text(), "599");
    key = 'x';
    d.eModeKeyPress(&d.eMode, key);
    EXPECT_EQ(key, 'x');

    // A typed "4" chooses 40 m, whose frequency replaces the one of 80 m; other texts choose nothing.
    d.comboband.SetText("4");
    d.eFreq.GetValue(mhz);
    EXPECT_EQ(LogFrequencyToBandCode(mhz), 'c');
    d.comboband.SetText("2");
    d.eFreq.GetValue(mhz);
    EXPECT_EQ(LogFrequencyToBandCode(mhz), 'c');
    // A frequency of another band selects its row when the field is left.
    d.eFreq.SetValue(3.55f);
    d.eFreqExit(&d.eFreq);
    EXPECT_EQ(d.comboband.ItemIndex(), 0);

    // Esc closes with OK; the fields come back.
    uint16_t esc = VK_ESCAPE;
    d.FormKeyDown(&d, esc, 0);
    EXPECT_EQ(d.ModalResult(), mrOk);
    const TXmasQsoEdit back = ReadXmasQsoEdit(d);
    EXPECT_EQ(back.Mode, "CW");
    EXPECT_EQ(back.BandIndex, 0);
    EXPECT_EQ(back.RcvdDok, "C17");
    EXPECT_EQ(back.Time, "08:31");
}

// Tab walks the window's own order, and where controls overlap the window's own one is on top.
TEST_F(TXmasLogWinTest, TabChainAndStackingStayTheWindowsOwn) {
    auto& w = Open();
    w.Show();
    const std::vector<std::string> tab = TabChain(w);
    const std::vector<std::string> stacking = OverlapStacking(w);
    EXPECT_EQ(tab,
              (std::vector<std::string>{
                  "btnweitere",   "eCall",        "eRSTs1",       "eRSTs2",     "eRSTr1",       "eRSTr2",
                  "eFreq",        "eName",        "eQTH",         "eDatum",     "ezeit",        "btnClear",
                  "btnSpeichern", "btnMode",      "btnBand",      "btnListe",   "btnKorrektur", "btnNotiz",
                  "btnNameqth",   "btnCallsuche", "btnHilfe",     "btnbeenden", "btndefault",   "Brow",
                  "Brow",         "Brow",         "btnBandliste", "btnAendern", "btnLoeschen"}));
    EXPECT_EQ(stacking,
              (std::vector<std::string>{
                  "MenueBeenden over Image2", "btnBand over btnSpeichern", "btnMode over btnSpeichern",
                  "btndefault over btnClear", "btnweitere over Image2", "lCopyright over Image2",
                  "lDatum over eDatum", "lRSTr1 over eRSTr1", "lRSTs1 over eRSTs1", "lRSTs2 over eRSTs2",
                  "lZeit over ezeit", "lglobcall1 over lglobcall2", "lglobcall1 over lglobcall3",
                  "lglobcall3 over lglobcall2", "panelauswertung over Image2"}));
}

} // namespace
