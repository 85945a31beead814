// Rig control from the entry window: the CAT switch with the settings of "QVSETUP2", the poll
// timer and what reaches the fields, tuning for a spot, and switching off. The CAT layer is a
// recording stand-in here; the real one is tested against simulated rigs with the cluster.
#include "entry/rigcontrol.h"
#include "tests/entry_qt/entry_window_fixture.h"
#include "tests/support/scripted_responder.h"

#include <vector>

namespace {

// The stand-in CAT layer: records the calls, answers with what the test sets.
struct TFakeCat {
    // The state is static so that the hook lambdas below need no captures; tests clear the list
    // before a step and then compare the calls of that step alone.
    static inline std::vector<std::string> Calls;
    static inline bool Open = false;
    // Written from two sides: the entry code sets it through SetCatBusy around a poll, and a test
    // sets it directly to play a layer still at work.
    static inline bool Busy = false;
    static inline bool TimedOut = false;
    static inline std::string OpenError;
    static inline std::string Freq = "14.250000";
    static inline std::string Mode = "USB";
    // Starts true, so the tuning test's EXPECT_FALSE can pass only if the tuning hook ran and
    // found the button hidden at that moment.
    static inline bool StopButtonShownDuringTuning = true;

    // Has to run before the window is created, because with the auto start option the creation
    // itself already opens the port through these hooks.
    static void Install() {
        Calls.clear();
        Open = Busy = TimedOut = false;
        OpenError.clear();
        Freq = "14.250000";
        Mode = "USB";
        // The Civ text goes in as it is, so an empty address leaves two blanks in a row: family 2,
        // model 1 without raise reads "SetRig 2 1  -".
        TRigControl::SetRig = [](int family, int model, const std::string& civ, bool raise) {
            Calls.push_back("SetRig " + std::to_string(family) + " " + std::to_string(model) + " " + civ +
                            " " + (raise ? "raise" : "-"));
        };
        TRigControl::OpenRs232 = [](int family, int port, int baud, bool handshake) {
            Calls.push_back("OpenRs232 " + std::to_string(family) + " " + std::to_string(port) + " " +
                            std::to_string(baud) + " " + (handshake ? "h" : "-"));
            // The port counts as open only when the test has set no error text; the same text is
            // the return value, and empty means success.
            Open = OpenError.empty();
            return OpenError;
        };
        TRigControl::CloseRs232 = [] {
            Calls.push_back("CloseRs232");
            Open = false;
        };
        TRigControl::CatStart = [] { Calls.push_back("CatStart"); };
        TRigControl::CatStop = [] { Calls.push_back("CatStop"); };
        // Notes whether the busy flag was up at the moment of the poll, so "CatPoll busy" proves
        // that the caller raised it first.
        TRigControl::CatPoll = [] { Calls.push_back(Busy ? "CatPoll busy" : "CatPoll"); };
        TRigControl::CatSetFrequency = [](const std::string& mode, double mhz) {
            // std::to_string writes a double with six decimals, so 14.25 is recorded as
            // "14.250000".
            Calls.push_back("CatSetFrequency " + mode + " " + std::to_string(mhz));
            // Looked up inside the call, since the button is hidden only while the rig is being
            // tuned and is back once SetRigFrequency has returned.
            StopButtonShownDuringTuning = LogEingabeZX->btnCATaus.Visible();
        };
        TRigControl::CatPortOpen = [] { return Open; };
        TRigControl::CatBusy = [] { return Busy; };
        TRigControl::SetCatBusy = [](bool busy) { Busy = busy; };
        TRigControl::CatTimedOut = [] { return TimedOut; };
        TRigControl::CatFreqText = [] { return Freq; };
        TRigControl::CatModeText = [] { return Mode; };
    }
};

// Fixture for the entry window over the recording CAT layer. A test stores the rig with StoreRig,
// calls Create and then presses the CAT button; texts or flags of the fake layer are changed after
// SetUp, because Install resets them.
class TRigControlTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the hooks would be installed on a half-built fixture.
        if (HasFatalFailure()) return;
        TFakeCat::Install();
        TLogEingabeZX::CatStopHook = StopEntryRigControl;
    }
    void TearDown() override {
        TLogEingabeZX::CatStopHook = nullptr;
        // The hooks are static and outlive the test, so the ones set by Install go back to null.
        // These four share one type and fit in one list; the others differ and follow singly.
        for (auto* hook :
             {&TRigControl::CloseRs232, &TRigControl::CatStart, &TRigControl::CatStop, &TRigControl::CatPoll})
            *hook = nullptr;
        TRigControl::SetRig = nullptr;
        TRigControl::OpenRs232 = nullptr;
        TRigControl::CatSetFrequency = nullptr;
        TRigControl::CatPortOpen = nullptr;
        TRigControl::CatBusy = nullptr;
        TRigControl::SetCatBusy = nullptr;
        TRigControl::CatTimedOut = nullptr;
        TRigControl::CatFreqText = nullptr;
        TRigControl::CatModeText = nullptr;
        // The auto start test turns this on; left on, it would switch CAT on in the Create of
        // later tests.
        CatAutoStartOption = false;
        TEntryWindowTest::TearDown();
    }

    // The rig settings as the settings page stores them.
    static void StoreRig(int family, int model, int portIndex, const std::string& baud,
                         const std::string& civ, bool polling, int interval, bool powerFromPort) {
        // The ASSERTs end this helper but not the calling test, which carries on after recording
        // the failure.
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ReadFirst(1);
        const bool found = DbShellStatus == 0;
        // A new record starts from a cleared buffer. An existing one keeps its other settings,
        // since only the CAT fields below are overwritten before the update.
        if (!found) Setup2File->ClearRecord();
        TSetup2Record& r = *Setup2Buffer;
        r.CatRigMaker = static_cast<uint8_t>(family);
        r.CatRigModel = static_cast<uint8_t>(model);
        // The index counts from 0 and the port from 1: index 2 opens port 3, index 19 opens port
        // 20.
        r.CatComPortIndex = static_cast<uint8_t>(portIndex);
        PutSetupStr(r.CatBaudRate, baud);
        PutSetupStr(r.CatCivAddress, civ);
        r.CatQueryMode = polling ? 255 : 0;
        r.CatQueryInterval = static_cast<uint16_t>(interval);
        // Stored the other way round from CatQueryMode: 0 means power from the port, which reaches
        // OpenRs232 as handshake "h", and 255 means none.
        r.CatPowerFromPort = powerFromPort ? 0 : 255;
        if (found)
            Setup2File->UpdateRecord();
        else
            Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSetup2File();
    }

    double Frequency() {
        double value = 0;
        Window->efreq1.GetValue(value);
        return value;
    }

    // Answers the message boxes and keeps their texts, so a test can check both what was shown and
    // that nothing was.
    TScriptedResponder Responder;
};

TSetup2Record RigRecord(int family, const std::string& baud, const std::string& civ, int interval) {
    // Value initialisation zeroes the fields not set here. Model 4 and port index 2 are fixed, and
    // the table test expects them back as model 4 and port 3.
    TSetup2Record r{};
    r.CatRigMaker = static_cast<uint8_t>(family);
    r.CatRigModel = 4;
    r.CatComPortIndex = 2;
    PutSetupStr(r.CatBaudRate, baud);
    PutSetupStr(r.CatCivAddress, civ);
    r.CatQueryMode = 255;
    r.CatQueryInterval = static_cast<uint16_t>(interval);
    r.CatPowerFromPort = 255;
    return r;
}

} // namespace

TEST(EntryRigSettings, ReadFromTheSecondSettingsRecord) {
    // The rows cover the limits: intervals 0, 50 and 99 become 100; an empty baud rate gives 0;
    // for family 1 "058" is cut to "58" and the unreadable "zz" becomes "00"; families 2 and 3 get
    // no address, even with "58" stored.
    struct TCase {
        int Family;
        const char* Baud;
        const char* Civ;
        int Interval;
        int WantBaud;
        const char* WantCiv;
        int WantInterval;
    } cases[] = {{1, "9600", "5E", 50, 9600, "5E", 100},  {1, "19200", "94", 1000, 19200, "94", 1000},
                 {1, "", "058", 100, 0, "58", 100},       {1, "4800", "zz", 0, 4800, "00", 100},
                 {2, "4800", "58", 2000, 4800, "", 2000}, {3, "57600", "", 99, 57600, "", 100}};
    for (const TCase& c : cases) {
        const TEntryRigSettings s = ReadEntryRigSettings(RigRecord(c.Family, c.Baud, c.Civ, c.Interval));
        EXPECT_EQ(s.Family, c.Family);
        EXPECT_EQ(s.Model, 4);
        EXPECT_EQ(s.Port, 3) << "index 2 is COM3";
        EXPECT_EQ(s.Baud, c.WantBaud) << c.Baud;
        EXPECT_EQ(s.CivAddress, c.WantCiv) << c.Civ;
        EXPECT_TRUE(s.Polling);
        EXPECT_EQ(s.IntervalMs, c.WantInterval);
        EXPECT_FALSE(s.Handshake) << "byte 4528 set: no handshake";
    }
    // The opposite case for both flag bytes: 0 switches polling off but the handshake on.
    TSetup2Record r = RigRecord(1, "9600", "58", 500);
    r.CatQueryMode = 0;
    r.CatPowerFromPort = 0;
    const TEntryRigSettings s = ReadEntryRigSettings(r);
    EXPECT_FALSE(s.Polling);
    EXPECT_TRUE(s.Handshake);
}

TEST_F(TRigControlTest, TheSwitchOpensWithTheStoredRigAndPolls) {
    StoreRig(1, 9, 2, "9600", "58", true, 50, true);
    Create(1);
    Window->btnCATan.Click();
    EXPECT_EQ(TFakeCat::Calls,
              (std::vector<std::string>{"SetRig 1 9 58 raise", "OpenRs232 1 3 9600 h", "CatStart"}));
    EXPECT_TRUE(Window->TimerCAT.Enabled());
    EXPECT_EQ(Window->TimerCAT.Interval(), 100) << "50 ms is raised to 100";
    EXPECT_TRUE(Window->State.CatPolling);

    TFakeCat::Calls.clear();
    // The handler is called directly, so the test does not depend on the real timer firing.
    Window->TimerCATTimer(nullptr);
    EXPECT_EQ(TFakeCat::Calls, std::vector<std::string>{"CatPoll busy"});
    EXPECT_DOUBLE_EQ(Frequency(), 14.25);
    EXPECT_EQ(Window->eMode.Text(), "USB");
    // The poll ran with the flag up, so finding it down here shows that the handler released it;
    // left up, it would block the next poll.
    EXPECT_FALSE(TFakeCat::Busy);
    EXPECT_TRUE(Window->btnCATaus.Visible());

    // The other button of the pair switches off.
    TFakeCat::Calls.clear();
    Window->btnCATaus.Click();
    // The order matters: polling is stopped while the port is still open, and the port is closed
    // after that.
    EXPECT_EQ(TFakeCat::Calls, (std::vector<std::string>{"CatStop", "CloseRs232"}));
    EXPECT_FALSE(Window->TimerCAT.Enabled());
}

TEST_F(TRigControlTest, WithoutPollingTheRigIsAskedAfterTheCall) {
    StoreRig(2, 1, 0, "4800", "", false, 500, false);
    Create(1);
    Window->btnCATan.Click();
    EXPECT_FALSE(Window->TimerCAT.Enabled());
    EXPECT_FALSE(Window->State.CatPolling);
    EXPECT_EQ(TFakeCat::Calls[0], "SetRig 2 1  -");
    TFakeCat::Calls.clear();
    // With polling off no timer asks the rig, so this single query has to fill the frequency by
    // itself, with the same busy flag around the poll.
    Window->QueryRigOnce();
    EXPECT_EQ(TFakeCat::Calls, std::vector<std::string>{"CatPoll busy"});
    EXPECT_DOUBLE_EQ(Frequency(), 14.25);
}

TEST_F(TRigControlTest, AnOpeningErrorIsShownAndCatStaysOff) {
    StoreRig(1, 9, 19, "9600", "58", true, 1000, true);
    // Set after SetUp, as Install clears it. The literal is split because a hex escape takes in
    // all hex digits that follow, and the "f" after \xD6 is one.
    TFakeCat::OpenError = "OpenRs232: \xD6"
                          "ffnen der Schnittstelle nicht m\xF6glich !";
    Create(1);
    // Queued before the click, because the message comes up while the click is still being
    // handled.
    Responder.AnswerIndex(0);
    Window->btnCATan.Click();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{TFakeCat::OpenError});
    EXPECT_FALSE(Window->TimerCAT.Enabled());
    EXPECT_FALSE(Window->State.CatPolling);
    // The failed opening is the last call: neither CatStart nor CloseRs232 follows it.
    EXPECT_EQ(TFakeCat::Calls.back(), "OpenRs232 1 20 9600 h");

    // The switch can be pressed again; family 0 or a missing record leave CAT off silently.
    StoreRig(0, 0, 0, "9600", "", true, 1000, true);
    TFakeCat::Calls.clear();
    Window->btnCATan.Click();
    // Not even SetRig is called for family 0, so the opening error still set above is never
    // reached.
    EXPECT_TRUE(TFakeCat::Calls.empty());
}

TEST_F(TRigControlTest, WhatThePollPutsIntoTheEntry) {
    StoreRig(2, 1, 0, "9600", "", true, 200, false);
    Create(1);
    Window->btnCATan.Click();
    Window->eMode.SetValue(std::string("CW"));

    // The logbook keeps the previous mode: the frequency is taken, the mode is not.
    Proj()[3599] = 255;
    Window->TimerCATTimer(nullptr);
    EXPECT_DOUBLE_EQ(Frequency(), 14.25);
    EXPECT_EQ(Window->eMode.Text(), "CW");
    Proj()[3599] = 0;
    PutShortStr(Proj() + 3308, 6, "SSB");
    // A new frequency before the poll, so that 7.05 in the field can only come from this poll and
    // not from the one before.
    TFakeCat::Freq = "7.050000";
    Window->TimerCATTimer(nullptr);
    EXPECT_DOUBLE_EQ(Frequency(), 7.05);
    EXPECT_EQ(Window->eMode.Text(), "CW") << "a preset mode keeps its text";
    PutShortStr(Proj() + 3308, 6, "");

    // A spot taken from the cluster stays until the next new entry.
    Window->State.SpotTaken = true;
    TFakeCat::Freq = "3.700000";
    TFakeCat::Calls.clear();
    Window->TimerCATTimer(nullptr);
    EXPECT_TRUE(TFakeCat::Calls.empty()) << "no poll while a spot is in the entry";
    EXPECT_DOUBLE_EQ(Frequency(), 7.05);
    // Loading a new entry ends the hold of the spot, so the next poll takes 3.7. The mode follows
    // now too, since neither the kept nor the preset mode is set any more.
    Window->LoadEntry(false, false);
    Window->TimerCATTimer(nullptr);
    EXPECT_DOUBLE_EQ(Frequency(), 3.7);
    EXPECT_EQ(Window->eMode.Text(), "USB");

    // An unreadable frequency keeps what the field has; a busy layer is left alone.
    TFakeCat::Freq = ".      ";
    Window->TimerCATTimer(nullptr);
    EXPECT_DOUBLE_EQ(Frequency(), 3.7);
    // Stands for a poll still running: the handler must return before CatPoll, or a second query
    // would start inside the first.
    TFakeCat::Busy = true;
    TFakeCat::Calls.clear();
    Window->TimerCATTimer(nullptr);
    EXPECT_TRUE(TFakeCat::Calls.empty());
}

TEST_F(TRigControlTest, AChangedQsoIsNeverTouched) {
    StoreRig(2, 1, 0, "9600", "", true, 200, false);
    Create(1);
    Window->btnCATan.Click();
    // While a stored QSO is being changed the timer stays on, but its handler does not even ask
    // the rig.
    Window->State.UpdateMode = true;
    TFakeCat::Calls.clear();
    Window->TimerCATTimer(nullptr);
    EXPECT_TRUE(TFakeCat::Calls.empty());
}

TEST_F(TRigControlTest, AFailedPollSwitchesCatOffWithoutAWordOfItsOwn) {
    StoreRig(3, 1, 0, "57600", "", true, 200, true);
    Create(1);
    Window->btnCATan.Click();
    ASSERT_TRUE(Window->TimerCAT.Enabled());
    // Set only after the switch-on, so that the opening succeeds and the first poll is what fails.
    TFakeCat::TimedOut = true;
    TFakeCat::Calls.clear();
    // Differs from the 14.25 the fake layer still offers, so a frequency taken over in spite of
    // the timeout would show.
    Window->efreq1.SetValue(21.0);
    Window->TimerCATTimer(nullptr);
    EXPECT_EQ(TFakeCat::Calls, (std::vector<std::string>{"CatPoll busy", "CatStop", "CloseRs232"}));
    EXPECT_FALSE(Window->TimerCAT.Enabled());
    EXPECT_DOUBLE_EQ(Frequency(), 21.0) << "the entry keeps what it had";
    EXPECT_TRUE(Responder.Texts().empty());
}

TEST_F(TRigControlTest, TuningForASpotAndClosing) {
    StoreRig(1, 9, 0, "9600", "58", true, 200, true);
    Create(1);
    Window->btnCATan.Click();
    TFakeCat::Calls.clear();
    Window->SetRigFrequency("SSB", 14.25);
    EXPECT_EQ(TFakeCat::Calls, std::vector<std::string>{"CatSetFrequency SSB 14.250000"});
    EXPECT_FALSE(TFakeCat::StopButtonShownDuringTuning) << "the icon shows the rig traffic";
    EXPECT_TRUE(Window->btnCATaus.Visible());

    TFakeCat::Calls.clear();
    TCloseAction action = caNone;
    // Called directly instead of closing the window, so its timer can still be checked afterwards;
    // closing takes the same two steps as the stop button.
    Window->FormClose(nullptr, action);
    EXPECT_EQ(TFakeCat::Calls, (std::vector<std::string>{"CatStop", "CloseRs232"}));
    EXPECT_FALSE(Window->TimerCAT.Enabled());
}

TEST_F(TRigControlTest, AutoStartSwitchesCatOnAtCreation) {
    StoreRig(2, 1, 0, "9600", "", true, 300, false);
    // The option and the stored rig must both be in place before Create, which reads them and
    // switches CAT on without a click.
    CatAutoStartOption = true;
    Create(1);
    EXPECT_TRUE(TFakeCat::Open);
    EXPECT_TRUE(Window->TimerCAT.Enabled());
    EXPECT_EQ(Window->TimerCAT.Interval(), 300);
}
