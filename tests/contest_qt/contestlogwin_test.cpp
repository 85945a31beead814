// The general contest logging window offscreen: typing QSOs through the entry line, the keys, the
// pick lists, the QSL-sent label, the layout by screen size, deleting from the list, and the rig link
// against a scripted rig on a pseudo-terminal.
#include "contest/contestbrow.h"
#include "contest/contestedition.h"
#include "contest/contestframe.h"
#include "contest/contestlogwin.h"
#include "contest/contestscore.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "engine/numkeys.h"
#include "entry/rigcontrol.h"
#include "platform/os/osfile.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"
#include "rig/cat.h"
#include "rig/rs232.h"
#include "tests/rig_qt/rigsim.h"
#include "tests/contest/contestlogger_fixture.h"
#include "tests/contest_qt/controlorder.h"
#include "tests/contest_qt/layoutcheck.h"
#include "tests/contest_qt/typekeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

constexpr int RigPort = 11;

void InstallCat() {
    TRigControl::SetRig = [](int family, int model, const std::string& civ, bool raise) {
        CatRigFamily = static_cast<TRigFamily>(family);
        CatRigModel = static_cast<uint8_t>(model);
        CivAddressText = civ;
        RaiseControlLines = raise;
    };
    TRigControl::OpenRs232 = [](int family, int port, int baud, bool raise) {
        std::string error;
        OpenRs232(static_cast<TRigFamily>(family), static_cast<uint8_t>(port), static_cast<uint32_t>(baud),
                  raise, error);
        return error;
    };
    TRigControl::CloseRs232 = ::CloseRs232;
    TRigControl::CatStart = ::CatStart;
    TRigControl::CatStop = ::CatStop;
    TRigControl::CatPoll = ::CatPoll;
    TRigControl::CatPortOpen = [] { return CatPortOpen.load(); };
    TRigControl::CatBusy = [] { return CatBusy; };
    TRigControl::SetCatBusy = [](bool busy) { CatBusy = busy; };
    TRigControl::CatTimedOut = [] { return CatTimedOut; };
    TRigControl::CatFreqText = [] { return CatFreqText; };
    TRigControl::CatModeText = [] { return CatModeText; };
}

void RemoveCat() {
    TRigControl::SetRig = nullptr;
    TRigControl::OpenRs232 = nullptr;
    TRigControl::CloseRs232 = nullptr;
    TRigControl::CatStart = nullptr;
    TRigControl::CatStop = nullptr;
    TRigControl::CatPoll = nullptr;
    TRigControl::CatPortOpen = nullptr;
    TRigControl::CatBusy = nullptr;
    TRigControl::SetCatBusy = nullptr;
    TRigControl::CatTimedOut = nullptr;
    TRigControl::CatFreqText = nullptr;
    TRigControl::CatModeText = nullptr;
}

class TContestLogWinTest : public TContestLoggerTest {
protected:
    void SetUp() override {
        TContestLoggerTest::SetUp();
        InstallStdContestLogHooks();
    }
    void TearDown() override {
        Window.reset();
        TContestBrow::RunStdContestLogHook = nullptr;
        TContestLogger::BeepHook = nullptr;
        TContestLogger::RigPollHook = nullptr;
        TContestLogger::RenumberProgressHook = nullptr;
        ContestRecalcProgressHook = nullptr;
        ::CloseRs232();
        RemoveCat();
        SetScreenSize(0, 0);
        OwnCall.clear();
        TContestLogStd::EditLoggedQsoHook = nullptr;
        TContestLogStd::CorrectionListHook = nullptr;
        TContestLoggerTest::TearDown();
    }

    // 80, 40 and 20 m, CW and SSB, a serial number exchanged, DXCC multipliers; date and time typed.
    static TContestDefinition Definition() {
        TContestDefinition d = PlainDefinition();
        d.Bands = "bce";
        d.ModeNames = {"CW", "SSB"};
        return d;
    }

    TContestLogStd& Open(const TContestDefinition& definition, void (*adjust)(TContestHeaderRec&) = nullptr) {
        OwnCall = "DL9ZZZ";
        Number = AddLog('D', "Test");
        ContestHeaderFile->ReadFind(3, LongToKey5(Number));
        if (adjust != nullptr) {
            adjust(ContestHeaderRec());
            ContestHeaderFile->UpdateRecord();
        }
        Window = std::make_unique<TContestLogStd>(nullptr, Number, definition);
        EXPECT_TRUE(Window->Opened);
        return *Window;
    }

    void Enter(TkdEdit& edit) {
        uint16_t key = VK_RETURN;
        Window->eCallKeyDown(&edit, key, 0);
        EXPECT_EQ(key, 0);
    }

    void Key(uint16_t key, TShiftState shift = 0) { Window->FormKeyDown(Window.get(), key, shift); }

    // Types one QSO the way an operator does: call, Enter, number, Enter, date, time, Enter.
    void TypeQso(const std::string& call, const std::string& number) {
        TContestLogStd& w = *Window;
        w.eCall.SetText(call);
        Enter(w.eCall);
        w.eRSTr2.SetText(number);
        Enter(w.eRSTr2);
        w.eDatum.SetText("10.12.2026");
        w.ezeit.SetText(NextTime().substr(0, 5));
        Enter(w.ezeit);
    }

    std::string LogFilePath() const {
        char name[16];
        snprintf(name, sizeof name, "QVLK%04d.DAT", Number);
        return DataDirectory + name;
    }

    std::unique_ptr<TContestLogStd> Window;
    int32_t Number = 0;
};

TEST_F(TContestLogWinTest, QsosTypedThroughTheWindowAreInTheLogOnDisk) {
    TContestLogStd& w = Open(Definition());
    EXPECT_EQ(w.Caption(), "DL9ZZZ  Logbuch (Contest : Test )");
    EXPECT_FALSE(w.eRSTr1.Visible()); // the received RST is not typed
    EXPECT_TRUE(w.eRSTr2.Visible());
    EXPECT_FALSE(w.eRSTr3.Visible());
    EXPECT_EQ(w.lRST2Name.Caption(), "&1 : lfd.Nr.");

    TypeQso("DL1AAA", "1");
    std::vector<TContestQsoRec> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(FieldStr(records[0].Call), "DL1AAA");
    EXPECT_EQ(GetRcvdExchange(records[0]), "599001");
    // Saved through to the file: the bytes are on disk while the log is still open.
    std::ifstream file(LogFilePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("DL1AAA"), std::string::npos);
    // The entry line is ready for the next QSO.
    EXPECT_EQ(w.eCall.Text(), "");
    EXPECT_EQ(w.lNummer.Caption(), "2");
}

// Typed with real keys into the shown window: the received report the window proposes and the time
// it keeps from the last QSO are replaced by what the operator types after Enter, not added to.
TEST_F(TContestLogWinTest, TypedReportAndTimeReplaceTheOnesFilledIn) {
    TContestLogStd& w = Open(Definition(), [](TContestHeaderRec& h) { h.RstRcvdEditable = 255; });
    w.Show();
    w.Handle()->activateWindow();
    w.eDatum.SetText("10.12.2026");
    w.ezeit.SetText("08:30");
    w.eCall.SetFocus();
    QApplication::processEvents();
    if (!w.eCall.Focused()) GTEST_SKIP() << "no keyboard focus on this platform";

    TypeKeys("DL1AAA\r");
    ASSERT_TRUE(w.eRSTr1.Focused());
    EXPECT_EQ(w.eRSTr1.Text(), "599") << "the first QSO is proposed a report as every later one";
    TypeKeys("579\r1\r");
    ASSERT_TRUE(w.ezeit.Focused());
    TypeKeys("\r");
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(GetRcvdExchange(Records()[0]), "579001");

    ASSERT_TRUE(w.eCall.Focused());
    TypeKeys("F5ABC\r");
    ASSERT_TRUE(w.eRSTr1.Focused());
    EXPECT_EQ(w.eRSTr1.Text(), "599");
    TypeKeys("559\r2\r");
    ASSERT_TRUE(w.ezeit.Focused());
    EXPECT_EQ(w.ezeit.Text(), "08:30:00") << "the time of the last QSO";
    TypeKeys("0841\r");
    const std::vector<TContestQsoRec> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(GetRcvdExchange(records[1]), "559002");
    EXPECT_EQ(+records[1].QsoTime, HMSToSeconds(8, 41, 0));
}

TEST_F(TContestLogWinTest, HundredQsosGiveTheListAndTheScore) {
    TContestLogStd& w = Open(Definition());
    const char* prefixes[] = {"DL", "F", "G", "ON", "K", "OZ", "4X"};
    for (int i = 0; i < 100; ++i) {
        const std::string call = std::string(prefixes[i % 7]) + std::to_string(i % 9 + 1) + "A" +
                                 static_cast<char>('A' + i / 26 % 26) + static_cast<char>('A' + i % 26);
        TypeQso(call, std::to_string(i + 1));
    }
    // One dupe on the same band and mode: refused with the message, nothing added.
    Responder.AnswerButton("OK");
    w.eCall.SetText("DL1AAA");
    Enter(w.eCall);
    EXPECT_EQ(Responder.Texts().back(), "Call bereits auf Band/Mode vorhanden");
    EXPECT_EQ(w.eCall.Text(), "");

    const std::vector<TContestQsoRec> records = Records();
    ASSERT_EQ(records.size(), 100u);
    EXPECT_EQ(+records.back().Serial, 100);
    EXPECT_EQ(w.Logger->Score().Qsos, 100);
    // The running score agrees with a full recount of the log.
    const TContestScore recount = ComputeContestScore(w.Logger->Definition, w.Logger->Header);
    EXPECT_EQ(w.Logger->Score().Mults, recount.Mults);
    EXPECT_EQ(w.Logger->Score().Points, recount.Points);
    // Seven countries, but DL is no DXCC multiplier without its own flag: six.
    EXPECT_EQ(recount.Mults, 6);
    EXPECT_EQ(w.Label28.Caption(), "100 QSO");
    EXPECT_EQ(w.lNummer.Caption(), "101");
    // The list shows the last QSO, and its buffer reads left the QSO under entry alone.
    ASSERT_TRUE(w.Brow.Engine);
    EXPECT_NE(w.Brow.Engine->Row(w.Brow.Engine->CurrentRow).Strings[0].find(FieldStr(records.back().Call)),
              std::string::npos);
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "");
    EXPECT_EQ(+ContestQsoRec().Serial, 101);
}

TEST_F(TContestLogWinTest, EscapeHidesTheBandListOnlyAndClearsOtherwise) {
    TContestLogStd& w = Open(Definition());
    w.btnBandClick(&w);
    ASSERT_TRUE(w.listband.Visible());
    EXPECT_EQ(w.listband.ItemIndex(), 0);
    EXPECT_EQ(w.listband.Items(), (std::vector<std::string>{"80 m", "40 m", "20 m"}));
    w.eCall.SetText("DL1XYZ");
    Key(VK_ESCAPE);
    EXPECT_FALSE(w.listband.Visible());
    EXPECT_EQ(w.eCall.Text(), "DL1XYZ");

    // Two modes: the mode button switches at once.
    w.btnModeClick(&w);
    EXPECT_EQ(w.Logger->CurrentMode, "SSB");
    EXPECT_EQ(w.lMode.Caption(), "SSB");
    Key(VK_ESCAPE);
    EXPECT_EQ(w.eCall.Text(), "");

    // The band list: choosing 20 m switches the band, choosing it again changes nothing.
    w.btnBandClick(&w);
    w.listband.SetItemIndex(2);
    w.listbandDblClick(&w.listband);
    EXPECT_FALSE(w.listband.Visible());
    EXPECT_EQ(w.Logger->CurrentBand, 'e');
    EXPECT_EQ(w.lband.Caption(), "20 m");
    EXPECT_EQ(w.leqso.Caption(), "QSO 20 m");
    w.Logger->NextBandNumber = 42;
    w.btnBandClick(&w);
    w.listband.SetItemIndex(2);
    w.listbandDblClick(&w.listband);
    EXPECT_EQ(w.Logger->NextBandNumber, 42);
    // A choice without a selected row only hides the list.
    w.btnBandClick(&w);
    w.listband.SetItemIndex(-1);
    w.listbandDblClick(&w.listband);
    EXPECT_FALSE(w.listband.Visible());
    EXPECT_EQ(w.Logger->CurrentBand, 'e');
}

TEST_F(TContestLogWinTest, QslLabelAndFunctionKeys) {
    TContestLogStd& w = Open(Definition());
    w.Logger->DefaultQslSent = 'j';
    w.lQSLsClick(&w);
    EXPECT_EQ(w.Logger->DefaultQslSent, 'N');
    EXPECT_EQ(w.lQSLs.Caption(), "&QSL senden: nein");
    Key('Q', ssAlt);
    EXPECT_EQ(w.Logger->DefaultQslSent, 'Y');
    EXPECT_EQ(w.lQSLs.Caption(), "&QSL senden: ja");
    // The next QSO carries the flag.
    TypeQso("DL1AAA", "1");
    EXPECT_EQ(Records().back().QslSent, 'Y');

    // F9 shows frequency, name and QTH together; F8 opens the band list; Shift+F8 does nothing.
    EXPECT_FALSE(w.eName.Visible());
    Key(VK_F1 + 8);
    EXPECT_TRUE(w.eName.Visible());
    EXPECT_TRUE(w.eFreq.Visible());
    EXPECT_TRUE(w.eQTH.Visible());
    Key(VK_F1 + 7, ssShift);
    EXPECT_FALSE(w.listband.Visible());
    Key(VK_F1 + 7);
    EXPECT_TRUE(w.listband.Visible());
}

// The tool buttons and the own call each whole inside the button panel and clear of each other, and the
// list below the buttons; the number of button rows.
int ButtonRowsApart(TContestLogStd& w) {
    // Inside the panel and inside the window.
    const int width = std::min(w.panelButtons.Width(), w.ClientWidth() - w.panelContLog.Left());
    const int rows = ControlsApart(w, w.panelButtons, width, {&w.lglobcall2, &w.lglobcall3});
    EXPECT_GE(w.panelLog.Top(), w.panelButtons.Top() + w.panelButtons.Height());
    return rows;
}

TEST_F(TContestLogWinTest, LayoutFollowsTheScreenWidth) {
    TContestLogStd& w = Open(Definition());
    // The buttons do not fit in one row of a narrow panel: they wrap instead of covering each other,
    // and go back into one row where there is room.
    const struct { int Screen, Rows; } screens[] = {{800, 2}, {1024, 2}, {1600, 1}, {800, 2}, {1400, 1}};
    for (const auto& c : screens) {
        SetScreenSize(c.Screen, 600);
        w.SetClientSize(c.Screen, 570); // maximised
        w.FormResize(&w);
        EXPECT_EQ(ButtonRowsApart(w), c.Rows) << c.Screen;
    }
    SetScreenSize(800, 600);
    w.FormResize(&w);
    // 630 wide from 220 on would run past the window: the panels end inside it.
    EXPECT_EQ(w.panelEingabe.Width(), 575);
    EXPECT_EQ(w.panelContLog.Width(), 575);
    EXPECT_EQ(w.panelButtons.Width(), 575);
    SetScreenSize(1024, 768);
    w.FormResize(&w);
    EXPECT_EQ(w.panelContLog.Left(), 220);
    EXPECT_EQ(w.panelContLog.Width(), 754);
    EXPECT_EQ(w.panelEingabe.Width(), 754);
    // The entry fields scale with the entry panel; captions keep their width.
    const int callWidth = w.eCall.Width();
    const double factor = 754.0 / (w.panelmulties.Left() + w.panelmulties.Width() + 20);
    w.ScaleEntryPanel(w.panelEingabe, factor);
    EXPECT_EQ(w.eCall.Width(), static_cast<int>(std::lround(callWidth * factor)));
}

// Shown maximised on screens of several widths: every shown control of the entry line lies inside the
// window, the entry fields clear of each other, and the buttons clear of each other and of the own call.
TEST_F(TContestLogWinTest, EntryLineAndButtonsInsideTheWindowAtEachScreenWidth) {
    const struct { int Width, Height; } screens[] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.Width);
        SetScreenSize(screen.Width, screen.Height);
        if (Number == 0)
            Open(Definition());
        else
            Window = std::make_unique<TContestLogStd>(nullptr, Number, Definition());
        TContestLogStd& w = *Window;
        w.SetClientSize(screen.Width, screen.Height - 30);
        w.FormShow(&w);
        const int inside = std::min(w.ClientWidth(), screen.Width) - w.panelContLog.Left();
        EXPECT_LE(w.panelContLog.Width(), inside);
        std::vector<TControl*> edits;
        for (TControl* c : static_cast<TForm&>(w).Components()) {
            if (c->Parent() != &w.panelEingabe || !c->Visible()) continue;
            EXPECT_LE(c->Left() + c->Width(), inside) << c->Name();
            if (dynamic_cast<TkdEdit*>(c) != nullptr) edits.push_back(c);
        }
        for (size_t i = 0; i < edits.size(); ++i)
            for (size_t j = i + 1; j < edits.size(); ++j)
                EXPECT_TRUE(edits[i]->Left() + edits[i]->Width() <= edits[j]->Left() ||
                            edits[j]->Left() + edits[j]->Width() <= edits[i]->Left() ||
                            edits[i]->Top() != edits[j]->Top())
                    << edits[i]->Name() << " covers " << edits[j]->Name();
        // The call field still takes a whole call; the rig button is whole.
        EXPECT_GE(w.eCall.Width(), 75);
        EXPECT_GE(w.panelCAT.Width(), w.btnCATan.Width());
        EXPECT_LE(w.panelCAT.Left() + w.panelCAT.Width(), inside);
        EXPECT_GE(ButtonRowsApart(w), 1);
        Window.reset();
    }
}

TEST_F(TContestLogWinTest, DeletingFromTheListRenumbersAndSkipsNothingElse) {
    TContestLogStd& w = Open(Definition());
    for (const char* call : {"DL1AAA", "DL1BBB", "DL1CCC"})
        TypeQso(call, "1");
    w.eCall.SetText("DL7QRP"); // half typed when the list is used
    w.btnListeClick(&w);
    ASSERT_FALSE(w.EntryMode);
    // The list stands on the last QSO.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Ja");
    w.btnLoeschenClick(&w);
    EXPECT_EQ(Responder.Texts().back(), "Eintrag DL1CCC l\xF6schen?");
    const std::vector<TContestQsoRec> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(+records[1].Serial, 2);
    EXPECT_EQ(w.Logger->Score().Qsos, 2);
    // Number 3 was sent with the QSO deleted: the next QSO gets the number after it.
    EXPECT_EQ(w.lNummer.Caption(), "4");
    w.panelEingabeClick(&w);
    EXPECT_TRUE(w.EntryMode);
    EXPECT_EQ(+ContestQsoRec().Serial, 4);
}

TEST_F(TContestLogWinTest, ChangeGoesThroughTheEditDialogHook) {
    TContestLogStd& w = Open(Definition());
    TypeQso("DL1AAA", "1");
    TypeQso("DL1BBB", "2");
    w.eCall.SetText("DL7QRP");
    w.btnListeClick(&w);
    TContestLogStd::EditLoggedQsoHook = [](TContestLogStd&, TContestQsoEdit& edit) {
        EXPECT_EQ(edit.Call, "DL1BBB");
        edit.Call = "DL1BBC";
    };
    w.btnAendernClick(&w);
    EXPECT_EQ(FieldStr(Records().back().Call), "DL1BBC");
    // The QSO under entry comes back with the entry line.
    w.eCallEnter(&w.eCall);
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "DL7QRP");
}

class TContestRigLinkTest : public TContestLogWinTest {
protected:
    void SetUp() override {
        TContestLogWinTest::SetUp();
        if (HasFatalFailure()) return;
        InstallCat();
        CatTickMs = 20;
        CatTimedOut = false;
        CatBusy = false;
    }
    void TearDown() override {
        CatTickMs = 100;
        TContestLogWinTest::TearDown();
    }
    // A Kenwood rig on the test port, polled at the interval (query mode "Intervall") or after the call.
    static void StoreRig(bool interval, uint16_t milliseconds) {
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ClearRecord();
        Setup2Buffer->CatRigMaker = 2;
        Setup2Buffer->CatRigModel = 1;
        Setup2Buffer->CatComPortIndex = RigPort - 1;
        Setup2Buffer->CatBaudRate[0] = 4;
        std::memcpy(Setup2Buffer->CatBaudRate + 1, "9600", 4);
        Setup2Buffer->CatQueryMode = interval ? 1 : 0;
        Setup2Buffer->CatQueryInterval = milliseconds;
        Setup2Buffer->CatPowerFromPort = 1;
        Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSetup2File();
    }
};

TEST_F(TContestRigLinkTest, IntervalPollingFollowsTheRigAndATimeoutClosesTheLink) {
    TRigSimulator rig(TRigSimulator::TKind::Kenwood, RigPort);
    rig.SetFrequencyHz(3550000);
    rig.SetModeCode(2); // USB
    StoreRig(true, 50);
    TContestLogStd& w = Open(Definition(), [](TContestHeaderRec& h) {
        h.StartSsb = 255;
        h.RstSentEditable = 0;
    });
    ASSERT_EQ(w.Logger->CurrentBand, 'b');
    w.btnCATanClick(&w);
    ASSERT_TRUE(CatPortOpen.load());
    EXPECT_TRUE(w.TimerCAT.Enabled());
    EXPECT_EQ(w.TimerCAT.Interval(), 100);
    EXPECT_FALSE(w.Logger->CatOn);

    w.TimerCATTimer(&w.TimerCAT);
    EXPECT_EQ(w.Logger->CurrentBand, 'b');
    EXPECT_EQ(w.Logger->CurrentMode, "SSB");
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "59 001");

    // 14.025 MHz in CW: the band goes to 20 m first, then the mode and the sent report follow.
    rig.SetFrequencyHz(14025000);
    rig.SetModeCode(3);
    w.TimerCATTimer(&w.TimerCAT);
    EXPECT_EQ(w.Logger->CurrentBand, 'e');
    EXPECT_EQ(w.lband.Caption(), "20 m");
    EXPECT_EQ(w.Logger->CurrentMode, "CW");
    EXPECT_EQ(w.lMode.Caption(), "CW");
    EXPECT_EQ(GetSentExchange(ContestQsoRec()), "599001");
    EXPECT_TRUE(w.btnCATaus.Visible());

    // The rig falls silent: the timer stops and the port is closed, without a message.
    rig.SetAnswering(false);
    w.TimerCATTimer(&w.TimerCAT);
    EXPECT_FALSE(w.TimerCAT.Enabled());
    EXPECT_FALSE(CatPortOpen.load());
    EXPECT_TRUE(Responder.Texts().empty());

    // The rig button opens it again with freshly read settings.
    rig.SetAnswering(true);
    w.btnCATanClick(&w);
    EXPECT_TRUE(CatPortOpen.load());
    EXPECT_TRUE(w.TimerCAT.Enabled());
    w.btnCATanClick(&w);
    EXPECT_FALSE(CatPortOpen.load());
    EXPECT_FALSE(w.TimerCAT.Enabled());
}

TEST_F(TContestRigLinkTest, AfterCallModePollsOnceWhenTheCallFieldIsLeft) {
    TRigSimulator rig(TRigSimulator::TKind::Kenwood, RigPort);
    rig.SetFrequencyHz(7025000);
    rig.SetModeCode(3);
    StoreRig(false, 500);
    TContestLogStd& w = Open(Definition());
    w.btnCATanClick(&w);
    ASSERT_TRUE(CatPortOpen.load());
    EXPECT_FALSE(w.TimerCAT.Enabled());
    EXPECT_TRUE(w.Logger->CatOn);
    rig.ClearReceived();
    w.eCall.SetText("DL1AAA");
    w.eCallExit(&w.eCall);
    size_t polls = 0;
    for (const std::string& command : rig.Commands())
        if (command == "IF;") ++polls;
    EXPECT_EQ(polls, 1u);
    EXPECT_EQ(w.Logger->CurrentBand, 'c');
    EXPECT_FLOAT_EQ(+ContestQsoRec().Frequency, 7.025f);
}

TEST_F(TContestRigLinkTest, PortErrorIsShownAndNoRigStaysSilent) {
    StoreRig(true, 200);
    TContestLogStd& w = Open(Definition());
    // No rig on the port: the port layer's text in a message box.
    Responder.AnswerButton("OK");
    w.btnCATanClick(&w);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0].rfind("OpenRs232", 0), 0u);
    EXPECT_FALSE(CatPortOpen.load());
    EXPECT_FALSE(w.TimerCAT.Enabled());

    // Rig maker 0: nothing happens at all.
    ASSERT_TRUE(OpenSetup2File());
    Setup2File->ReadFirst(1);
    Setup2Buffer->CatRigMaker = 0;
    Setup2File->UpdateRecord();
    CloseSetup2File();
    w.btnCATanClick(&w);
    EXPECT_EQ(Responder.Texts().size(), 1u);
    EXPECT_FALSE(CatPortOpen.load());
}

} // namespace

namespace {

// The stand-alone contest program's switch, reset however a test ends.
struct TStandAloneSwitch {
    TStandAloneSwitch() { SetStandAloneContestProgram(true); }
    ~TStandAloneSwitch() { SetStandAloneContestProgram(false); }
};

TEST_F(TContestLogWinTest, StandAloneProgramHasNoRigSlashesZerosAndShowsDokFieldsForGermanCalls) {
    const TStandAloneSwitch standAlone;
    const bool keepSlashed = SlashedZeroOption;
    SlashedZeroOption = false;
    TContestDefinition d = Definition();
    d.RcvdKinds = {ExchDok, 0, 0};
    d.SentKinds = {ExchDok, 0, 0};
    d.MultFlags.reset();
    d.MultFlags.set(MfDok);
    d.Mult1Name = "DOK";
    TContestLogStd& w = Open(d);
    EXPECT_FALSE(w.panelCAT.Visible());
    w.btnCATanClick(&w.btnCATan);
    EXPECT_FALSE(ContestRigPortOpen());
    // A typed zero is always the slashed one.
    char key = '0';
    w.eCall.OnKeyPress(&w.eCall, key);
    EXPECT_EQ(key, static_cast<char>(216));
    SlashedZeroOption = keepSlashed;

    // A foreign station sends no DOK: its field goes; a German one brings it back.
    w.eCall.SetText("F5ABC");
    EXPECT_FALSE(w.eRSTr2.Visible());
    EXPECT_FALSE(w.lRST2Name.Visible());
    // The next QSO: a German station sends its DOK.
    w.btnClearClick(&w.btnClear);
    w.eCall.SetText("DL1ABC");
    EXPECT_TRUE(w.eRSTr2.Visible());
    EXPECT_TRUE(w.lRST2Name.Visible());
    // The help opens at the contents.
    static int contents = 0;
    TContestLogStd::ShowHelpContentsHook = [] { ++contents; };
    w.btnHilfeClick(&w.btnHilfe);
    TContestLogStd::ShowHelpContentsHook = nullptr;
    EXPECT_EQ(contents, 1);
}

// A zero typed into a call field shows as the slashed zero (character 216), but the log has the
// plain zero: in the stand-alone program always, in the main program with the option.
TEST_F(TContestLogWinTest, SlashedZeroInTheCallIsLoggedAsZero) {
    const bool keepSlashed = SlashedZeroOption;
    for (const bool standAlone : {true, false}) {
        SetStandAloneContestProgram(standAlone);
        SlashedZeroOption = !standAlone;
        TContestLogStd& w = Open(Definition());
        char key = '0';
        w.eCall.OnKeyPress(&w.eCall, key);
        EXPECT_EQ(key, ContestSlashedZero);
        TypeQso("DK\xD8XX", "1");
        const std::vector<TContestQsoRec> records = Records();
        ASSERT_EQ(records.size(), 1u) << standAlone;
        EXPECT_EQ(FieldStr(records[0].Call), "DK0XX");
        // A call written back into the field shows its zeros slashed again.
        Window->btnClearClick(&Window->btnClear);
        ContestQsoRec() = records[0];
        Window->Logger->ShowQsoInEntry();
        Window->ShowEntry();
        EXPECT_EQ(w.eCall.Text(), "DK\xD8XX");
        EXPECT_EQ(w.lCopyright.Caption(), standAlone ? "\xA9 2005 Belvon - Morvik" : "\xA9 Quorvante");
        Window.reset();
    }
    SetStandAloneContestProgram(false);
    SlashedZeroOption = keepSlashed;
}

TEST_F(TContestLogWinTest, ColumnWidthsAreStoredWhenTheListAsksForASortKey) {
    TContestLogStd& w = Open(Definition());
    ASSERT_TRUE(w.Brow.Engine);
    ASSERT_GT(w.Brow.Grid.ColCount(), 2);
    w.Brow.Grid.SetColWidths(1, 77);
    std::string low, high;
    EXPECT_EQ(w.Brow.OnSortList2Key(0, low, high), 0);
    // On disk while the window is still open.
    ContestHeaderFile->ReadFind(3, LongToKey5(Number));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(+ContestHeaderRec().ListColumnWidths[1], 77);
    EXPECT_EQ(w.BrowBrowColWidths(2), 77);
}

TEST_F(TContestLogWinTest, ListOnlyBandSwitchShowsOneBandAndClearsTheBuffer) {
    TContestLogStd& w = Open(Definition());
    TypeQso("DL1AAA", "1");
    TypeQso("F5AAA", "2");
    w.SwitchBand('c', false);
    TypeQso("G3AAA", "3");
    ASSERT_EQ(Records().size(), 3u);
    // The list by band (index 8): only 80 m, its totals; nothing under entry afterwards.
    ASSERT_TRUE(w.Brow.OpenOnFile(ContestLogFile, 8, 0, 0, "b", "c"));
    w.SwitchBand('b', true);
    EXPECT_EQ(w.Logger->CurrentBand, 'b');
    EXPECT_EQ(w.Logger->CurrentBandQsos, 2);
    EXPECT_EQ(w.leqso.Caption(), "QSO " + BandCodeToText('b', false));
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "");
    EXPECT_EQ(ContestQsoRec().QsoDate, -1);
    EXPECT_EQ(ContestQsoRec().QsoTime, -1);
    // On the list by number the list-only switch changes nothing.
    ASSERT_TRUE(w.Brow.OpenOnFile(ContestLogFile, 4, 0, 0, LongToKey5(1), LongToKey5(999999999)));
    w.SwitchBand('c', true);
    EXPECT_EQ(w.Logger->CurrentBand, 'b');
}

TEST_F(TContestLogWinTest, EvaluationButtonListsTheHoursAndKeepsTheEntry) {
    TContestLogStd& w = Open(Definition());
    TypeQso("F5AAA", "1");
    w.eCall.SetText("G3ABC");
    const TContestQsoRec entry = ContestQsoRec();
    Responder.AnswerModal(mrOk);
    w.btnAuswertungClick(&w.btnAuswertung);
    EXPECT_EQ(std::memcmp(&entry, &ContestQsoRec(), sizeof entry), 0);
    EXPECT_EQ(w.eCall.Text(), "G3ABC");
    EXPECT_TRUE(w.btnAuswertung.Enabled());
    w.SetEntryMode(false);
    EXPECT_FALSE(w.btnAuswertung.Enabled());
    w.SetEntryMode(true);
    // Beside the call search, left of it.
    w.panelButtonsResize(&w.panelButtons);
    EXPECT_EQ(w.btnAuswertung.Left() + w.btnAuswertung.Width(), w.btnCallsuche.Left());
}

TEST_F(TContestLogWinTest, ScoreTableAndMultiplierPanelColours) {
    TContestLogStd& w = Open(Definition());
    TypeQso("F5AAA", "1");
    w.eCall.SetText("G3ABC");
    Enter(w.eCall);
    // Entry: G new (red), F worked before (grey); 80 m's column yellow, the others silver.
    bool red = false, grey = false;
    for (size_t i = 0; i < 112; ++i) {
        const TLabel& label = w.MultLabel(i);
        if (TrimWhite(label.Caption()) == "G") red = label.Font().Color() == clRed;
        if (TrimWhite(label.Caption()) == "F") grey = label.Font().Color() == clGray;
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(grey);
    for (size_t column = 0; column < 4; ++column) {
        EXPECT_EQ(w.BandTableLabel(0, column).Font().Color(), clYellow) << column;
        EXPECT_EQ(w.BandTableLabel(1, column).Font().Color(), clSilver) << column;
    }
    EXPECT_EQ(w.lAuswQso.Font().Color(), clSilver);
}

// Tab walks the window's own order, and where controls overlap the window's own one is on top.
TEST_F(TContestLogWinTest, TabChainAndStackingStayTheWindowsOwn) {
    auto& w = Open(Definition());
    w.Show();
    const std::vector<std::string> tab = TabChain(w);
    const std::vector<std::string> stacking = OverlapStacking(w);
    EXPECT_EQ(tab,
              (std::vector<std::string>{
                  "btnweitere", "eCall",        "eRSTs1",        "eRSTs2",       "eRSTs3",   "eRSTs4",
                  "eRSTr1",     "eRSTr2",       "eRSTr3",        "eRSTr4",       "eCall2",   "eFreq",
                  "eName",      "eQTH",         "eDatum",        "ezeit",        "listband", "listmode",
                  "btnClear",   "btnSpeichern", "btnMode",       "btnBand",      "btnListe", "btnKorrektur",
                  "btnNotiz",   "btnNameqth",   "btnAuswertung", "btnCallsuche", "btnHilfe", "btnbeenden",
                  "btndefault", "Brow",         "Brow",          "Brow",         "Brow",     "btnBandliste",
                  "btnAendern", "btnLoeschen"}));
    EXPECT_EQ(stacking, (std::vector<std::string>{"MenueBeenden over Image2",
                                                  "TLabel(Datum) over TLabel(Freq.)",
                                                  "TLabel(Datum) over TLabel(Name)",
                                                  "TLabel(Multi) over TLabel(QSO)",
                                                  "TLabel(Name) over TLabel(Freq.)",
                                                  "TLabel(Punkte) over TLabel(Multi)",
                                                  "TLabel(QTH) over TLabel(Name)",
                                                  "TLabel(RST3) over TLabel(1 : lfd.Nr.)",
                                                  "TLabel(RST3) over TLabel(RSTr)",
                                                  "TLabel(RST4) over TLabel(1 : lfd.Nr.)",
                                                  "TLabel(RST4) over TLabel(RST3)",
                                                  "TLabel(UTC) over TLabel(Name)",
                                                  "TLabel(UTC) over TLabel(QTH)",
                                                  "btnBand over btnSpeichern",
                                                  "btnCATaus over btnCATan",
                                                  "btnMode over btnSpeichern",
                                                  "btndefault over btnClear",
                                                  "btnweitere over Image2",
                                                  "btnweitere over MenueBeenden",
                                                  "eDatum over eFreq",
                                                  "eDatum over eName",
                                                  "eRSTr3 over eRSTr1",
                                                  "eRSTr3 over eRSTr2",
                                                  "eRSTr3 over lRSTr1",
                                                  "eRSTr4 over eRSTr2",
                                                  "eRSTs2 over TLabel(Call)",
                                                  "eRSTs2 over lqsopartner",
                                                  "eRSTs3 over TLabel(Call)",
                                                  "eRSTs3 over eRSTs2",
                                                  "eRSTs3 over lqsopartner",
                                                  "eRSTs4 over TLabel(Call)",
                                                  "eRSTs4 over eRSTs2",
                                                  "eRSTs4 over eRSTs3",
                                                  "eRSTs4 over lqsopartner",
                                                  "ezeit over eName",
                                                  "ezeit over eQTH",
                                                  "lCall over eRSTs2",
                                                  "lCall over eRSTs3",
                                                  "lCall over eRSTs4",
                                                  "lCall over lqsopartner",
                                                  "lCopyright over Image2",
                                                  "lDatum over eDatum",
                                                  "lDatum over eFreq",
                                                  "lDatum over eName",
                                                  "lMode over eQTH",
                                                  "lRSTr1 over eRSTr1",
                                                  "lRSTs1 over eRSTs1",
                                                  "lZeit over eName",
                                                  "lZeit over eQTH",
                                                  "lZeit over ezeit",
                                                  "lband over eQTH",
                                                  "lcallname over lqsopartner",
                                                  "leMode over TLabel(Name)",
                                                  "leMode over TLabel(QTH)",
                                                  "leNummer over TLabel(QTH)",
                                                  "leband over TLabel(Name)",
                                                  "leband over TLabel(QTH)",
                                                  "lemulti over TLabel(Call 2)",
                                                  "leqso over TLabel(Call 2)",
                                                  "lglobcall1 over lglobcall2",
                                                  "lglobcall1 over lglobcall3",
                                                  "lglobcall3 over lglobcall2",
                                                  "listband over TLabel(1 : lfd.Nr.)",
                                                  "listband over TLabel(QTH)",
                                                  "listband over TLabel(RST3)",
                                                  "listband over TLabel(RST4)",
                                                  "listband over eRSTr2",
                                                  "listband over eRSTr3",
                                                  "listband over eRSTr4",
                                                  "listband over lNummer",
                                                  "listband over lband",
                                                  "listband over leNummer",
                                                  "listband over leband",
                                                  "listmode over TLabel(1 : lfd.Nr.)",
                                                  "listmode over TLabel(Name)",
                                                  "listmode over TLabel(QTH)",
                                                  "listmode over TLabel(RST3)",
                                                  "listmode over TLabel(RSTr)",
                                                  "listmode over eQTH",
                                                  "listmode over eRSTr1",
                                                  "listmode over eRSTr2",
                                                  "listmode over eRSTr3",
                                                  "listmode over lMode",
                                                  "listmode over lNummer",
                                                  "listmode over lPunkte",
                                                  "listmode over lRSTr1",
                                                  "listmode over lRSTs2",
                                                  "listmode over lband",
                                                  "listmode over leMode",
                                                  "listmode over leNummer",
                                                  "listmode over lePunkte",
                                                  "listmode over leband",
                                                  "listmode over listband",
                                                  "lqso over eCall2",
                                                  "panelauswertung over Image2",
                                                  "panelmulties over TLabel(RST4)"}));
}

} // namespace
