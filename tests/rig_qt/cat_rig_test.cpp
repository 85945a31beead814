// The CAT port, its reader thread and the three protocols against scripted rigs on
// pseudo-terminals. Waits are bounded: a tick of the answer wait is shortened, never removed.
#include "rig/cat.h"
#include "rig/rs232.h"
#include "tests/rig_qt/rigsim.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each simulator registers its pseudo-terminal under this port number, and Open uses the same
// number, which is how the two find each other.
constexpr int RigPort = 9;

// Turns pairs of hex digits with one separator between them into bytes, hence the step of three:
// "FE 58" is read at 0 and 3. The last pair needs no separator after it.
std::string Hex(const std::string& spaced) {
    std::string bytes;
    for (size_t i = 0; i < spaced.size(); i += 3)
        bytes += static_cast<char>(std::strtol(spaced.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

// Runs the GUI's events until done() or about rounds x 10 ms have passed.
bool PumpUntil(const std::function<bool()>& done, int rounds = 200) {
    // The condition is tested before each round, so one that already holds costs no waiting. It is
    // asked again after the last round, and 200 rounds come to about two seconds.
    for (int i = 0; i < rounds && !done(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Puts the global CAT state back to a known start before each test, since the settings, texts and
// flags outlive a single test. The port log is collected in Log, from which Received() rebuilds
// what came in.
class CatRig : public ::testing::Test {
protected:
    void SetUp() override {
        CatRigFamily = RigFamilyNone;
        CatRigModel = 0;
        CivAddressText.clear();
        CatFreqText.clear();
        CatModeText.clear();
        CatTimedOut = false;
        CatBusy = false;
        CatRxText.clear();
        RaiseControlLines = true;
        // Length of one tick of the answer wait in ms: ten ticks of 50 give a rig about half a
        // second. TearDown sets it back to 100.
        CatTickMs = 50;
        // The hook holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is gone.
        CatLogHook = [this](const std::string& line) { Log.push_back(line); };
    }
    void TearDown() override {
        // Closing comes first: the reader thread has ended when the call returns, and the hook is
        // taken away after that.
        CloseRs232();
        CatLogHook = nullptr;
        CatTickMs = 100;
    }
    // Sets the rig like the windows do, then opens the port; the error text.
    std::string Open(TRigFamily family, uint8_t model, uint32_t baud, const std::string& civ = "") {
        CatRigFamily = family;
        CatRigModel = model;
        CivAddressText = civ;
        std::string error;
        // Success or failure is judged by the error text alone: it stays empty when the port was
        // opened.
        OpenRs232(family, RigPort, baud, RaiseControlLines, error);
        return error;
    }
    std::string Received() const {
        std::string all;
        // A log line starting with "RX: " carries received text after those four characters.
        // Joining them makes the result independent of how many reads the bytes came in.
        for (const std::string& line : Log)
            if (line.rfind("RX: ", 0) == 0) all += line.substr(4);
        return all;
    }

    TScriptedResponder Responder;
    std::vector<std::string> Log;
};

} // namespace

TEST_F(CatRig, OpeningFailuresAndClosing) {
    SetComPortDevice(RigPort, "/dev/ttyUSB-not-plugged-in");
    // The literal is split after \xD6 because a hex escape takes every hex digit that follows; the
    // two letters f would otherwise become part of the character.
    EXPECT_EQ(Open(RigFamilyKenwood, 1, 9600), "OpenRs232: \xD6"
                                               "ffnen der Schnittstelle nicht m\xF6glich !");
    EXPECT_FALSE(CatPortOpen);

    // From here on the port number leads to the simulator's pseudo-terminal instead of the missing
    // device.
    TRigSimulator rig(TRigSimulator::TKind::Kenwood, RigPort);
    // Without a family the stop bits cannot be chosen, so the opening fails even though the device
    // exists.
    EXPECT_EQ(Open(RigFamilyNone, 0, 9600), "OpenRs232: TRX (Stopbits) nicht eindeutig!");
    EXPECT_FALSE(CatPortOpen);
    // Here the device can be opened but the rate is not accepted; the port must be released again,
    // or the opening further down would fail.
    EXPECT_EQ(Open(RigFamilyKenwood, 1, 12345), "OpenRs232: DCB setzen nicht m\xF6glich");
    EXPECT_FALSE(CatPortOpen);

    CloseRs232(); // closed: nothing
    ASSERT_EQ(Open(RigFamilyKenwood, 1, 9600), "") << "a failed opening released the port";
    EXPECT_TRUE(CatPortOpen);
    EXPECT_TRUE(CatReaderRunning());
    CloseRs232();
    EXPECT_FALSE(CatPortOpen);
    EXPECT_FALSE(CatReaderRunning()) << "the reader has ended when the close returns";
    CloseRs232();
    ASSERT_EQ(Open(RigFamilyKenwood, 1, 9600), "");
    EXPECT_TRUE(CatReaderRunning()) << "a new opening starts a new reader";
}

// Kenwood takes two stop bits at 4800 and one at 9600, uses CTS flow control and keeps DTR and RTS
// the same whatever Raise says. Icom and Yaesu have two stop bits, no flow control, and both lines
// follow Raise.
TEST_F(CatRig, LineSettingsByFamily) {
    struct TCase {
        TRigFamily Family;
        uint32_t Baud;
        bool Raise;
        int StopBits;
        bool Cts, Dtr, Rts;
    } cases[] = {{RigFamilyKenwood, 4800, false, 2, true, false, true},
                 {RigFamilyKenwood, 9600, true, 1, true, false, true},
                 {RigFamilyIcom, 9600, true, 2, false, true, true},
                 {RigFamilyIcom, 19200, false, 2, false, false, false},
                 {RigFamilyYaesu, 4800, true, 2, false, true, true},
                 {RigFamilyYaesu, 4800, false, 2, false, false, false}};
    for (const TCase& c : cases) {
        TSerialLineSettings line;
        ASSERT_TRUE(Rs232LineSettings(c.Family, c.Baud, c.Raise, line));
        EXPECT_EQ(line.StopBits, c.StopBits) << int(c.Family) << " " << c.Baud;
        EXPECT_EQ(line.CtsFlow, c.Cts);
        EXPECT_TRUE(line.SetLines);
        EXPECT_EQ(line.Dtr, c.Dtr);
        EXPECT_EQ(line.Rts, c.Rts);
        EXPECT_EQ(line.DataBits, 8);
        EXPECT_EQ(line.Parity, 'N');
    }
    TSerialLineSettings line;
    EXPECT_FALSE(Rs232LineSettings(RigFamilyNone, 9600, true, line));

    // And the port really gets them.
    TRigSimulator rig(TRigSimulator::TKind::Kenwood, RigPort);
    ASSERT_EQ(Open(RigFamilyKenwood, 1, 4800), "");
    // The simulator reads the settings back from its own end of the same terminal, so this checks
    // what the opening really set there.
    EXPECT_EQ(rig.StopBits(), 2);
    EXPECT_TRUE(rig.CtsFlow());
    CloseRs232();
    ASSERT_EQ(Open(RigFamilyKenwood, 1, 9600), "");
    EXPECT_EQ(rig.StopBits(), 1);
}

TEST_F(CatRig, ReceivedBytesArriveAsHexTextOrUnchanged) {
    {
        TRigSimulator rig(TRigSimulator::TKind::Icom, RigPort);
        ASSERT_EQ(Open(RigFamilyIcom, 9, 9600, "58"), "");
        // A frame without its FD: the bytes must show up as hex text and wait in the buffer.
        rig.Inject(Hex("FE FE E0 58 FB"));
        ASSERT_TRUE(PumpUntil([] { return CatRxText == "FEFEE058FB"; })) << CatRxText;
        rig.Inject(Hex("FD"));
        // Asked of the log, because the parser empties CatRxText as soon as the frame is complete.
        ASSERT_TRUE(PumpUntil([this] { return Received() == "FEFEE058FBFD"; })) << Received();
        EXPECT_EQ(CatRxText, "") << "the complete frame was consumed by the parser";
        // Closed before the simulator leaves its scope, so its pseudo-terminal does not disappear
        // under an open port.
        CloseRs232();
    }
    TRigSimulator rig(TRigSimulator::TKind::Kenwood, RigPort);
    ASSERT_EQ(Open(RigFamilyKenwood, 1, 9600), "");
    // Kenwood answers are text already and are not turned into hex. With no semicolon yet, the
    // parser leaves them in the buffer.
    rig.Inject("FA000142");
    ASSERT_TRUE(PumpUntil([] { return CatRxText == "FA000142"; })) << CatRxText;
}

// Works without a port: the text is put straight into CatRxText and parsed on the test's own
// thread.
TEST_F(CatRig, IcomParser) {
    CatRigFamily = RigFamilyIcom;
    CatRigModel = 9;
    CivAddressText = "58";
    struct TCase {
        const char* Text;
        const char* Frequency;
        const char* Mode;
        // Whether the parser raises the answer event, which ends a running wait. An echo, a
        // broadcast or half a frame must not do so; an unreadable frame does.
        bool Signals;
        const char* Left;
    } cases[] = {
        {"FEFEE05803000025140"
         "0FD",
         "14.250000", "", true, ""},
        {"FEFEE0580401"
         "01FD",
         "", "USB", true, ""},
        {"FEFEE05804FFFD", "", "-?-", true, ""},
        {"FEFEE0580409FD", "", "-?-", true, ""},
        {"FEFEE05803FFFD", ".      ", "", true, ""},
        {"FEFE58E003FD", "", "", false, ""},                     // our own command's echo
        {"FEFE0058000000251400FD", "", "", false, ""},           // a broadcast to all
        {"FEFEE058FBFD", "", "", true, ""},                      // acknowledgement
        {"1234FD", "", "", true, ""},                            // unreadable
        {"FEFEE05803000025", "", "", false, "FEFEE05803000025"}, // not complete yet
        {"FEFE58E003FDFEFEE0580403FD", "", "CW", true, ""},
    };
    for (const TCase& c : cases) {
        CatFreqText.clear();
        CatModeText.clear();
        // An event left from the case before would make this one look answered.
        ResetCatAnswerEvent();
        CatRxText = c.Text;
        CatParseAnswer();
        EXPECT_EQ(CatFreqText, c.Frequency) << c.Text;
        EXPECT_EQ(CatModeText, c.Mode) << c.Text;
        // With a wait of 0 the event must have been raised by the parser already.
        EXPECT_EQ(WaitCatAnswerEvent(0), c.Signals) << c.Text;
        EXPECT_EQ(CatRxText, c.Left) << c.Text;
    }

    // FA is the rig's refusal: it puts up a message box, which the scripted responder answers, and
    // it still counts as an answer.
    Responder.AnswerIndex(0);
    CatRxText = "FEFEE058FAFD";
    CatParseAnswer();
    EXPECT_EQ(Responder.Texts(),
              std::vector<std::string>{"Komando wird nicht unterst\xFCtzt oder ist falsch!"});
    EXPECT_TRUE(WaitCatAnswerEvent(0));

    // The IC-735 sends four frequency bytes instead of five: 00 00 05 07 read backwards is
    // 07050000 Hz.
    CatRigModel = IcomModel735;
    CivAddressText = "04";
    CatRxText = "FEFEE0040300000507FD";
    CatParseAnswer();
    EXPECT_EQ(CatFreqText, "7.050000");
}

TEST_F(CatRig, IcomTunesAndPolls) {
    TRigSimulator rig(TRigSimulator::TKind::Icom, RigPort, 0, 0x58);
    // Every command now comes back before its answer. The parser has to pass over the echo and go
    // on waiting for the rig's own frame.
    rig.SetEcho(true); // a CI-V line hears itself
    rig.SetFrequencyHz(7025000);
    rig.SetModeCode(3);
    ASSERT_EQ(Open(RigFamilyIcom, 9, 9600, "58"), "");
    CatStart();
    EXPECT_FALSE(CatTimedOut);
    EXPECT_EQ(CatFreqText, "7.025000");
    EXPECT_EQ(CatModeText, "CW");

    rig.ClearReceived();
    // The call returns after its poll has been answered, so commands and texts can be compared
    // without pumping events.
    CatSetFrequency("SSB", 14.25);
    // 14250000 Hz as ten digits is 00 14 25 00 00, sent in reverse byte order. SSB at this
    // frequency goes out as mode 01, USB; then frequency and mode are read back with 03 and 04.
    EXPECT_EQ(rig.Commands(),
              (std::vector<std::string>{Hex("FE FE 58 E0 05 00 00 25 14 00 FD"), Hex("FE FE 58 E0 06 01 FD"),
                                        Hex("FE FE 58 E0 03 FD"), Hex("FE FE 58 E0 04 FD")}));
    EXPECT_EQ(rig.FrequencyHz(), 14250000);
    EXPECT_EQ(CatFreqText, "14.250000");
    EXPECT_EQ(CatModeText, "USB");
    EXPECT_FALSE(CatTimedOut);
    EXPECT_FALSE(CatBusy);
}

TEST_F(CatRig, KenwoodStartsTunesAndPolls) {
    TRigSimulator rig(TRigSimulator::TKind::Kenwood, RigPort);
    rig.SetModeCode(2);
    ASSERT_EQ(Open(RigFamilyKenwood, 1, 9600), "");
    CatStart();
    // The single semicolon ends whatever half command the rig may still hold; the identity and the
    // first information answer are asked for after it.
    EXPECT_EQ(rig.Commands(), (std::vector<std::string>{";", "ID;", "IF;"}));
    EXPECT_EQ(CatFreqText, "14.250000");
    EXPECT_EQ(CatModeText, "USB");

    rig.ClearReceived();
    // The rig does not answer set commands: the poll reads back what it took.
    CatSetFrequency("RTTY", 7.05);
    EXPECT_EQ(rig.Commands(), (std::vector<std::string>{"FA00007050000;", "MD6;", "IF;"}));
    EXPECT_EQ(CatFreqText, "7.050000");
    EXPECT_EQ(CatModeText, "FSK");
    EXPECT_FALSE(CatTimedOut) << "the poll after tuning was answered";

    rig.ClearReceived();
    // A frequency of 0 leaves out the FA command, and a mode without a code leaves MD without its
    // digit, which the simulator takes as a question and not as a setting.
    CatSetFrequency("PSK", 0);
    EXPECT_EQ(rig.Commands(), (std::vector<std::string>{"MD;", "IF;"})) << "no frequency, mode unknown";
}

TEST_F(CatRig, KenwoodParser) {
    CatRigFamily = RigFamilyKenwood;
    CatRigModel = 3;
    // Builds the 38 characters of an information answer: 2 letters, 11 digits of Hz and 16 fillers
    // put the mode at index 29 and the memory indicator at index 30.
    auto info = [](const char* hz, char mode, char memory) {
        return std::string("IF") + hz + "00000+0000000000" + mode + memory + "000000;";
    };
    CatRxText = info("00014250000", '2', '0');
    CatParseAnswer();
    EXPECT_EQ(CatFreqText, "14.250000");
    EXPECT_EQ(CatModeText, "USB");
    // The steps build on each other: each answer is parsed over the texts the last one left, which
    // shows what is kept and what is replaced.
    CatRxText = info("00007050000", '1', '1');
    CatParseAnswer();
    EXPECT_EQ(CatFreqText, "14.250000") << "VFO B: the frequency is not taken";
    EXPECT_EQ(CatModeText, "LSB");
    // Mode 8 has no name here, so the mode text is emptied while the frequency is still taken.
    CatRxText = info("00007050000", '8', '2');
    CatParseAnswer();
    EXPECT_EQ(CatFreqText, "7.050000");
    EXPECT_EQ(CatModeText, "");
    CatRxText = info("00003700000", '3', '3');
    CatParseAnswer();
    EXPECT_EQ(CatFreqText, "7.050000") << "memory 3 counts only on the TS-2000";
    CatRigModel = KenwoodModelTs2000;
    CatRxText = info("00003700000", '3', '3');
    CatParseAnswer();
    EXPECT_EQ(CatFreqText, "3.700000");
    EXPECT_EQ(CatModeText, "CW");

    ResetCatAnswerEvent();
    // Four finished answers and the start of a fifth. The finished ones are consumed and raise the
    // event even though none is decoded; the started one waits for its end.
    CatRxText = "ID;IF0001;PC100;?;IF00014";
    CatParseAnswer();
    EXPECT_EQ(CatFreqText, "3.700000") << "short or foreign answers change nothing";
    EXPECT_EQ(CatModeText, "CW");
    EXPECT_TRUE(WaitCatAnswerEvent(0));
    EXPECT_EQ(CatRxText, "IF00014");
}

TEST_F(CatRig, YaesuFt847SwitchesCatTunesAndPolls) {
    TRigSimulator rig(TRigSimulator::TKind::Yaesu, RigPort, YaesuModelFt847);
    rig.SetFrequencyHz(3700000);
    rig.SetModeCode(0);
    ASSERT_EQ(Open(RigFamilyYaesu, YaesuModelFt847, 57600), "");
    CatStart();
    // The FT-847 needs its CAT switched on with 00 before the first read with 03.
    EXPECT_EQ(rig.Commands(), (std::vector<std::string>{Hex("00 00 00 00 00"), Hex("00 00 00 00 03")}));
    EXPECT_EQ(CatFreqText, "3.700000");
    EXPECT_EQ(CatModeText, "LSB");

    rig.ClearReceived();
    CatSetFrequency("SSB", 14.25);
    // The mode goes first, then the frequency in units of 10 Hz: 1425000 as eight digits is 01 42
    // 50 00, in the order it is written. The read comes last and shows what the rig took.
    EXPECT_EQ(rig.Commands(), (std::vector<std::string>{Hex("01 00 00 00 07"), Hex("01 42 50 00 01"),
                                                        Hex("00 00 00 00 03")}));
    EXPECT_EQ(CatFreqText, "14.250000");
    EXPECT_EQ(CatModeText, "USB");

    rig.ClearReceived();
    CatStop();
    // CatStop does not wait for an answer, so the command may still be under way when it returns.
    ASSERT_TRUE(PumpUntil([&rig] { return rig.Commands().size() == 1; }));
    EXPECT_EQ(rig.Commands()[0], Hex("00 00 00 00 80"));
}

// The FT-817 and the FT-857/897 speak the FT-847's five-byte CAT without its switch: read with 03,
// mode with 07, frequency with 01, most significant byte first.
TEST_F(CatRig, YaesuFt817857897ReadTuneAndPoll) {
    for (uint8_t model : {YaesuModelFt817, YaesuModelFt857, YaesuModelFt897}) {
        SCOPED_TRACE(YaesuModelNames[model]);
        TRigSimulator rig(TRigSimulator::TKind::Yaesu, RigPort, model);
        rig.SetFrequencyHz(7074000);
        rig.SetModeCode(1);
        ASSERT_EQ(Open(RigFamilyYaesu, model, 9600), "");
        CatStart();
        EXPECT_EQ(rig.Commands(), std::vector<std::string>{Hex("00 00 00 00 03")});
        EXPECT_FALSE(CatTimedOut) << "the rig answers the read";
        // Compared as a number, so the count of decimals in the text does not matter.
        EXPECT_DOUBLE_EQ(std::strtod(CatFreqText.c_str(), nullptr), 7.074) << CatFreqText;
        EXPECT_EQ(CatModeText, "USB");

        rig.ClearReceived();
        CatSetFrequency("CW", 14.2501);
        // 14.2501 MHz is 1425010 units of 10 Hz, so the bytes are 01 42 50 10; the smallest step
        // of 10 Hz lies in the last digit.
        EXPECT_EQ(rig.Commands(), (std::vector<std::string>{Hex("02 00 00 00 07"), Hex("01 42 50 10 01"),
                                                            Hex("00 00 00 00 03")}));
        EXPECT_EQ(rig.FrequencyHz(), 14250100);
        EXPECT_EQ(rig.ModeCode(), 2);
        EXPECT_DOUBLE_EQ(std::strtod(CatFreqText.c_str(), nullptr), 14.2501) << CatFreqText;
        EXPECT_EQ(CatModeText, "CW");
        EXPECT_FALSE(CatTimedOut);
        // Each model gets a new simulator under the same port number, so the port is closed before
        // this one goes.
        CloseRs232();
    }
}

TEST_F(CatRig, YaesuFt990bIsNotPolledAfterTuning) {
    TRigSimulator rig(TRigSimulator::TKind::Yaesu, RigPort, YaesuModelFt990b);
    ASSERT_EQ(Open(RigFamilyYaesu, YaesuModelFt990b, 4800), "");
    CatPoll();
    EXPECT_EQ(CatFreqText, "14.2500000");
    rig.ClearReceived();
    CatSetFrequency("CW", 7.01);
    // With no poll after tuning, nothing has waited for the rig. Once both commands are listed
    // their effect is in place too, as the simulator does both under one lock.
    ASSERT_TRUE(PumpUntil([&rig] { return rig.Commands().size() == 2; }));
    // This model takes the bytes in reverse: 701000 units of 10 Hz are 00 70 10 00 and go out as
    // 00 10 70 00. The mode stands in the fourth byte.
    EXPECT_EQ(rig.Commands(), (std::vector<std::string>{Hex("00 00 00 02 0C"), Hex("00 10 70 00 0A")}));
    EXPECT_EQ(rig.FrequencyHz(), 7010000);
}

TEST_F(CatRig, ASilentRigTimesOutAfterItsTicks) {
    struct TCase {
        TRigSimulator::TKind Kind;
        TRigFamily Family;
        uint8_t Model;
        // Ticks the wait may last for this rig: ten in general, a hundred for the FT-990 of the
        // last case.
        int Ticks;
    } cases[] = {{TRigSimulator::TKind::Icom, RigFamilyIcom, 9, 10},
                 {TRigSimulator::TKind::Kenwood, RigFamilyKenwood, 1, 10},
                 {TRigSimulator::TKind::Yaesu, RigFamilyYaesu, 11, 10},
                 {TRigSimulator::TKind::Yaesu, RigFamilyYaesu, YaesuModelFt990b, 100}};
    // Two ms a tick keep the full waits short: 10 ticks take about 20 ms, 100 about 200 ms.
    CatTickMs = 2;
    for (const TCase& c : cases) {
        TRigSimulator rig(c.Kind, RigPort, c.Model);
        rig.SetAnswering(false);
        ASSERT_EQ(Open(c.Family, c.Model, 4800, "58"), "");
        // Values the simulator does not report, so that both keeping them and replacing them can
        // be seen.
        CatFreqText = "21.000000";
        CatModeText = "CW";
        CatPoll();
        EXPECT_TRUE(CatTimedOut) << int(c.Family);
        EXPECT_EQ(CatAnswerWaitTicks, c.Ticks);
        EXPECT_EQ(CatLastWaitTicks, c.Ticks);
        EXPECT_EQ(CatFreqText, "21.000000") << "a missing answer keeps the last values";
        EXPECT_EQ(CatModeText, "CW");
        EXPECT_EQ(CatRxText, "");
        // The rig comes back: the next poll is answered.
        rig.SetAnswering(true);
        // Longer ticks again, because now a real answer has to travel through the terminal and the
        // reader thread in time.
        CatTickMs = 50;
        CatPoll();
        EXPECT_FALSE(CatTimedOut) << int(c.Family);
        EXPECT_NE(CatFreqText, "21.000000");
        CatTickMs = 2;
        CloseRs232();
    }
}

TEST_F(CatRig, GarbageOnTheLineGivesAClearStatus) {
    {
        // Icom: unreadable bytes end the wait and decode nothing.
        TRigSimulator rig(TRigSimulator::TKind::Icom, RigPort);
        // The bytes are put before each answer, so the text up to FD no longer starts with FE FE
        // and is taken as one unreadable frame.
        rig.SetGarbage(Hex("12 34"));
        ASSERT_EQ(Open(RigFamilyIcom, 9, 9600, "58"), "");
        CatPoll();
        EXPECT_FALSE(CatTimedOut);
        EXPECT_EQ(CatFreqText, "");
        EXPECT_EQ(CatModeText, "");
        CloseRs232();
    }
    {
        // Kenwood: a garbled answer is a foreign answer.
        TRigSimulator rig(TRigSimulator::TKind::Kenwood, RigPort);
        rig.SetGarbage("\x13x");
        ASSERT_EQ(Open(RigFamilyKenwood, 1, 9600), "");
        CatPoll();
        EXPECT_FALSE(CatTimedOut);
        EXPECT_EQ(CatFreqText, "");
        CloseRs232();
    }
    // Yaesu: the length rule fails, the wait runs out.
    TRigSimulator rig(TRigSimulator::TKind::Yaesu, RigPort, YaesuModelFt847);
    // One byte too many makes six of the five-byte status. There is no end marker that could show
    // where the answer stops.
    rig.SetGarbage(Hex("55"));
    ASSERT_EQ(Open(RigFamilyYaesu, YaesuModelFt847, 9600), "");
    CatTickMs = 5;
    CatPoll();
    EXPECT_TRUE(CatTimedOut);
    EXPECT_EQ(CatFreqText, "");
}

TEST_F(CatRig, APulledCableEndsCatOnceWithAMessage) {
    TRigSimulator rig(TRigSimulator::TKind::Kenwood, RigPort);
    ASSERT_EQ(Open(RigFamilyKenwood, 1, 9600), "");
    Responder.AnswerIndex(0);
    int polls = 0, switchedOff = 0;
    // The windows' poll timer, ticked by hand: poll, and on a failed poll switch CAT off.
    for (int tick = 0; tick < 40 && CatPortOpen; ++tick) {
        // Three polls, at ticks 0 to 2, are answered before the cable is pulled, which shows that
        // the failure comes from the pulling.
        if (tick == 3) {
            ASSERT_FALSE(CatTimedOut);
            rig.Unplug();
        }
        CatBusy = true;
        CatPoll();
        CatBusy = false;
        ++polls;
        // Switching off closes the port, and that ends the loop; a port already closed by the loss
        // ends it as well.
        if (CatTimedOut) {
            CatStop();
            CloseRs232();
            ++switchedOff;
        }
    }
    // The condition is never true, so this runs events for the full 20 rounds, about 200 ms. A
    // second message still queued would show up in the check below.
    PumpUntil([] { return false; }, 20); // whatever is still queued arrives
    EXPECT_FALSE(CatPortOpen);
    EXPECT_TRUE(CatPortLost);
    EXPECT_FALSE(CatReaderRunning());
    // Three good polls and at most three more until the loss is noticed.
    EXPECT_LE(polls, 6);
    EXPECT_EQ(switchedOff, 1);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{CatPortLostText(RigPort)}) << "shown once";
    EXPECT_EQ(CatFreqText, "14.250000") << "what was read stays";
}

namespace {

// Hamlib's rigctl on the simulator's line: what it prints, "failed" when it did not end well.
std::string RunRigctl(int hamlibModel, const TRigSimulator& rig, const std::string& commands) {
    // A short pause after each command: rigctl then does not wait for an acknowledgement byte, which
    // the Yaesu rigs simulated here never send.
    const std::string line = "timeout 60 rigctl -C post_write_delay=1 -m " + std::to_string(hamlibModel) +
                             " -r " + rig.SlaveName() + " -s 9600 " + commands + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        // A bad exit status replaces what was printed so far, so half an output cannot pass for a
        // result. A run stopped by timeout ends this way as well.
        if (::pclose(pipe) != 0) out = "failed";
    }
    return out;
}

} // namespace

// The simulators are the rigs as Hamlib knows them: rigctl reads and sets each one, and the CAT
// then reads what rigctl set.
TEST_F(CatRig, HamlibAndTheCatAgreeOnEachSimulatedRig) {
    if (std::system("command -v rigctl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Hamlib's rigctl is not installed";
    struct TCase {
        const char* Name;
        int HamlibModel;
        TRigSimulator::TKind Kind;
        TRigFamily Family;
        uint8_t Model;
        int Usb, Cw; // the rig's mode codes
    } cases[] = {
        {"FT-817", 1020, TRigSimulator::TKind::Yaesu, RigFamilyYaesu, YaesuModelFt817, 1, 2},
        {"FT-857", 1022, TRigSimulator::TKind::Yaesu, RigFamilyYaesu, YaesuModelFt857, 1, 2},
        {"FT-897", 1023, TRigSimulator::TKind::Yaesu, RigFamilyYaesu, YaesuModelFt897, 1, 2},
        {"TS-2000", 2014, TRigSimulator::TKind::Kenwood, RigFamilyKenwood, KenwoodModelTs2000, 2, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRigSimulator rig(c.Kind, RigPort, c.Model);
        rig.SetFrequencyHz(14250100);
        rig.SetModeCode(c.Usb);
        // The first 13 characters are the frequency and the mode with their line ends; the
        // passband that rigctl prints after them is left out.
        EXPECT_EQ(RunRigctl(c.HamlibModel, rig, "f m").substr(0, 13), "14250100\nUSB\n");
        // Setting prints nothing when it succeeds, so an empty text means that both commands went
        // through.
        EXPECT_EQ(RunRigctl(c.HamlibModel, rig, "F 7050000 M CW 0"), "");
        EXPECT_EQ(rig.FrequencyHz(), 7050000);
        EXPECT_EQ(rig.ModeCode(), c.Cw);

        ASSERT_EQ(Open(c.Family, c.Model, 9600), "");
        CatPoll();
        EXPECT_FALSE(CatTimedOut);
        EXPECT_DOUBLE_EQ(std::strtod(CatFreqText.c_str(), nullptr), 7.05) << CatFreqText;
        EXPECT_EQ(CatModeText, "CW");
        // Ends with a poll. Its answer shows that the rig has worked off the set commands before
        // it, so the port can be closed right after.
        CatSetFrequency("SSB", 14.2501);
        CloseRs232(); // one program on the line at a time
        EXPECT_EQ(RunRigctl(c.HamlibModel, rig, "f m").substr(0, 13), "14250100\nUSB\n")
            << "what the CAT tuned is what Hamlib reads";
    }
}
