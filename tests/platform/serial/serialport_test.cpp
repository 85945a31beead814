// The serial layer against pseudo-terminals: the test holds the master side, the layer opens the
// slave as its port.
#include "platform/serial/serialport.h"
#include "platform/serial/simplecom.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// A pseudo-terminal whose slave is mapped to a COM number.
class TPty {
public:
    // A comPort of 0 leaves the pseudo-terminal unmapped, and the test then opens it by its path
    // in Slave. Any positive number is entered in the device table here and taken out again by the
    // destructor.
    explicit TPty(int comPort = 0) : ComPort(comPort) {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process, so a hang-up on it sends the tests no signal.
        Master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(Master, 0);
        ::grantpt(Master);
        ::unlockpt(Master);
        // ptsname may reuse its buffer at the next call, so the name is copied into a string at
        // once; one test holds two of these objects together.
        Slave = ::ptsname(Master);
        // Keep a slave descriptor until the layer opened its own, so the master sees no hang-up.
        if (ComPort > 0) SetComPortDevice(ComPort, Slave);
    }
    ~TPty() {
        // The device table outlives this object, so the entry is emptied; otherwise a later test
        // would find the number pointing at a terminal that is gone.
        if (ComPort > 0) SetComPortDevice(ComPort, "");
        CloseMaster();
    }
    // Setting Master to -1 lets a test hang up early and still run the destructor: a second close
    // of the same number could hit a descriptor opened since.
    void CloseMaster() {
        if (Master >= 0) ::close(Master);
        Master = -1;
    }
    void Send(const std::string& bytes) {
        // ASSERT_EQ returns from Send only. The test itself runs on and fails again where it
        // misses the bytes.
        ASSERT_EQ(::write(Master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // What the port wrote, waiting at most about a second for the first byte.
    std::string Receive(size_t atLeast = 1) {
        std::string got;
        // At most 100 polls of 10 ms, about a second. A read can bring part of the bytes, so the
        // loop goes on until atLeast of them are there; if they never come, the shorter string is
        // returned and the caller's comparison fails.
        for (int round = 0; round < 100 && got.size() < atLeast; ++round) {
            pollfd p{Master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(Master, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    int Master = -1;
    std::string Slave;
    int ComPort;
};

// Waits (bounded) until the port has count bytes waiting.
bool WaitForInput(const TSerialPort& port, int count) {
    // Bytes may arrive one at a time, and a wait can end at the first of them, so the count is
    // asked again after each wait.
    for (int i = 0; i < 200 && port.InQueue() < count; ++i)
        port.WaitReadable(10);
    return port.InQueue() >= count;
}

} // namespace

TEST(SerialPort, ComNumbersMapToDevices) {
    SetComPortDevice(7, "/tmp/somewhere");
    EXPECT_EQ(ComPortDevice(7), "/tmp/somewhere");
    SetComPortDevice(7, "");
    // Unmapped: the USB adapter, else the built-in port; the USB name when neither is there.
    const std::string unmapped = ComPortDevice(19);
    // COM numbers count from 1 and the device names from 0, so COM19 becomes ttyUSB18 or ttyS18.
    // Which of the two comes back depends on the machine, hence both are accepted.
    EXPECT_TRUE(unmapped == "/dev/ttyUSB18" || unmapped == "/dev/ttyS18") << unmapped;
    // The slave device exists, so COM5 must be found. The other entries depend on the machine,
    // which is why the list is searched and not compared.
    TPty pty(5);
    const std::vector<int> present = PresentComPorts(20);
    EXPECT_NE(std::find(present.begin(), present.end(), 5), present.end());
}

TEST(SerialPort, OpenFailsForMissingBusyAndNonTerminals) {
    TSerialPort port;
    // Open returns 0 or the errno value of the failure. The same object is tried three times, so a
    // failed Open must leave it closed and usable.
    EXPECT_EQ(port.Open("/dev/ttyUSB-none-here"), ENOENT);
    EXPECT_FALSE(port.Opened());
    // /dev/null can be opened but has no terminal attributes, so the device is refused at the
    // second step and not at the open itself.
    EXPECT_EQ(port.Open("/dev/null"), ENOTTY);

    TPty pty;
    ASSERT_EQ(port.Open(pty.Slave), 0);
    TSerialPort second;
    EXPECT_EQ(second.Open(pty.Slave), EBUSY) << "a port is not shared, not even inside one program";
    port.Close();
    port.Close(); // harmless
    // The refused object gets the port once the first has let go of it: the EBUSY before was about
    // the port, not about this object.
    EXPECT_EQ(second.Open(pty.Slave), 0);
}

TEST(SerialPort, ConfigureSetsTheLineAndRefusesUnknownRates) {
    TPty pty;
    TSerialPort port;
    ASSERT_EQ(port.Open(pty.Slave), 0);
    struct TCase {
        int Baud, StopBits;
        bool Cts;
    } cases[] = {{4800, 2, true}, {9600, 1, true}, {19200, 2, false}, {57600, 1, false}};
    // The port stays open through all cases, so each Configure has to replace the settings before
    // it: the two stop bits and the CTS flow of one case must be gone where the next does not ask
    // for them.
    for (const TCase& c : cases) {
        TSerialLineSettings line;
        line.Baud = c.Baud;
        line.StopBits = c.StopBits;
        line.CtsFlow = c.Cts;
        line.SetLines = true; // a pseudo-terminal has no modem lines: best effort, no failure
        ASSERT_TRUE(port.Configure(line)) << c.Baud;
        EXPECT_EQ(port.CurrentBaud(), c.Baud);
        EXPECT_EQ(port.CurrentStopBits(), c.StopBits);
        EXPECT_EQ(port.CurrentCtsFlow(), c.Cts);
    }
    TSerialLineSettings odd;
    odd.Baud = 12345;
    // A rate the system has no setting for is refused, not replaced by a neighbouring one.
    EXPECT_FALSE(port.Configure(odd));
    odd.Baud = 0;
    EXPECT_FALSE(port.Configure(odd)) << "rate 0 would hang the line up";
}

TEST(SerialPort, BytesPassUnchangedBothWays) {
    TPty pty;
    TSerialPort port;
    ASSERT_EQ(port.Open(pty.Slave), 0);
    ASSERT_TRUE(port.Configure(TSerialLineSettings{}));
    // The length 11 is given because the string holds a zero byte, where a plain literal would
    // end. The carriage return, line feed, 0x03, 0x11 and 0x13 are bytes that a terminal in its
    // usual line mode translates or takes as control keys, so they show whether the line is raw.
    const std::string raw = std::string("\xFE\xFE\x58\xE0\x03\xFD\r\n\x00\x11\x13", 11);
    EXPECT_EQ(port.Write(raw, 1000), raw.size());
    EXPECT_EQ(pty.Receive(raw.size()), raw);

    // A wait of 0 only looks. Nothing has been sent towards the port yet, so it must report
    // Timeout.
    EXPECT_EQ(port.WaitReadable(0), TSerialWait::Timeout);
    pty.Send(raw);
    ASSERT_TRUE(WaitForInput(port, static_cast<int>(raw.size())));
    char buffer[64];
    // Read takes what is there and does not wait to fill the 64 bytes, so the test first waits
    // until all 11 have arrived.
    EXPECT_EQ(port.Read(buffer, sizeof buffer), long(raw.size()));
    EXPECT_EQ(std::string(buffer, raw.size()), raw);
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0) << "nothing waiting: no wait, no error";

    pty.Send("ab");
    // Both bytes must be in the queue before the purge; one that came later would be counted by
    // the check after it.
    ASSERT_TRUE(WaitForInput(port, 2));
    port.Purge(true, false);
    EXPECT_EQ(port.InQueue(), 0);
}

TEST(SerialPort, AVanishedPortIsReportedNotWaitedFor) {
    TPty pty;
    TSerialPort port;
    ASSERT_EQ(port.Open(pty.Slave), 0);
    ASSERT_TRUE(port.Configure(TSerialLineSettings{}));
    // Closing the master hangs up the slave, much as pulling out a USB adapter does.
    pty.CloseMaster();
    // Lost has to differ from Timeout, or a caller that repeats its wait after a time-out would go
    // on for ever on a dead port.
    EXPECT_EQ(port.WaitReadable(1000), TSerialWait::Lost);
    char buffer[8];
    // -1 means the port failed, while 0 means that nothing is waiting.
    EXPECT_EQ(port.Read(buffer, sizeof buffer), -1);
    EXPECT_LT(port.Write("abc", 200), 3u);
}

TEST(SerialPort, AWaitEndsWhenWoken) {
    TPty pty;
    TSerialPort port;
    ASSERT_EQ(port.Open(pty.Slave), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The byte is in the pipe before the wait begins, so the wait has to end at once. If the
    // descriptor were not watched, the test would sit through the 60 seconds and get Timeout.
    ASSERT_EQ(::write(pipeFds[1], "x", 1), 1);
    EXPECT_EQ(port.WaitReadable(60000, pipeFds[0]), TSerialWait::Woken);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

// ---- the simple component of the TNC channel ----

TEST(SimpleComPort, AFailingPortAsksAbortOrRetry) {
    // The responder answers the message boxes from a list filled beforehand and keeps their texts,
    // so no box waits for an operator.
    TScriptedResponder responder;
    TSimpleComPort com;
    EXPECT_EQ(com.Port(), 1);
    EXPECT_EQ(com.Baud(), 9600);
    EXPECT_EQ(com.ResponseTime(), 1000);
    EXPECT_FALSE(com.TimedOut());
    EXPECT_FALSE(com.InUse());
    SetComPortDevice(3, "/dev/ttyUSB-none-here");
    // Retry leads to a second attempt, which fails like the first, and Abort ends it: two boxes
    // for one call.
    responder.AnswerButton("Retry");
    responder.AnswerButton("Abort");
    EXPECT_FALSE(com.OpenWith(3, 9600, 'h', 1, 'k', 8));
    ASSERT_EQ(responder.Texts().size(), 2u);
    EXPECT_EQ(responder.Texts()[0], "Error opening COM3: ");
    EXPECT_EQ(responder.Shown()[0].Buttons, (std::vector<std::string>{"Abort", "Retry"}));
    EXPECT_FALSE(com.Opened());

    com.ShowErrors = false;
    EXPECT_FALSE(com.OpenWith(3, 9600, 'h', 1, 'k', 8)); // no box
    // The old content makes a difference visible: ReadString must empty the string, not leave it
    // alone.
    std::string text = "old";
    com.ReadString(text);
    EXPECT_EQ(text, "") << "a port that is not open reads nothing";
    // No TPty owns this number, so the test itself has to take the mapping back.
    SetComPortDevice(3, "");
}

TEST(SimpleComPort, PortNumberReopensBaudReopensOnlyAnOpenPort) {
    TScriptedResponder responder;
    // Declared before com, the terminals are destroyed after it, so com closes its port while the
    // master sides still exist.
    TPty first(11), second(12);
    TSimpleComPort com;
    com.SetBaud(4800); // closed: stays closed
    EXPECT_FALSE(com.Opened());
    // 1 is the number a new component starts with.
    com.SetPort(1);
    EXPECT_FALSE(com.Opened()) << "the same number does nothing";
    com.SetPort(11);
    EXPECT_TRUE(com.Opened()) << "a new number opens even a closed port";
    com.SetPort(12);
    EXPECT_TRUE(com.Opened());
    TSerialPort other;
    // Open would return EBUSY if com still held the first terminal.
    EXPECT_EQ(other.Open(first.Slave), 0) << "the first port was released";
    com.SetBaud(19200);
    EXPECT_TRUE(com.Opened());
}

TEST(SimpleComPort, ReadsWhatIsWaitingCutAtByteZero) {
    TScriptedResponder responder;
    TPty pty(13);
    TSimpleComPort com;
    ASSERT_TRUE(com.OpenWith(13, 9600, 'n', 1, 'k', 8));
    std::string text = "x";
    // No EndOfResponse is set, so the read does not wait for an answer.
    com.ReadString(text);
    EXPECT_EQ(text, "") << "nothing waiting: back at once";

    // The length counts 11 characters, the zero byte and 7 more. Without it the string would end
    // at the zero and the cut would not be tested.
    pty.Send(std::string("DX de OK1AB\0garbage", 19));
    // All 19 bytes must be waiting, for the read takes only what is there and could otherwise stop
    // short of the zero byte.
    for (int i = 0; i < 200 && com.InCount() < 19; ++i)
        ::usleep(5000);
    com.ReadString(text);
    EXPECT_EQ(text, "DX de OK1AB");
    EXPECT_TRUE(com.WriteString("SH/DX\r"));
    EXPECT_EQ(pty.Receive(6), "SH/DX\r");
}

// The hook's lambda captures nothing, so what it needs is kept in static storage: this pointer,
// and inner and sender in the test.
TSimpleComPort* ReenteredPort = nullptr;

TEST(SimpleComPort, AWaitingReadEndsAtItsTextOrItsTime) {
    TScriptedResponder responder;
    TPty pty(14);
    TSimpleComPort com;
    ASSERT_TRUE(com.OpenWith(14, 9600, 's', 2, 'g', 8));
    // The end text turns ReadString into a waiting read, which ends when the text has come or the
    // response time has passed.
    com.EndOfResponse = "cmd:";
    com.SetResponseTime(2000);
    pty.Send("login ok\r\ncmd:");
    std::string text;
    com.ReadString(text);
    EXPECT_EQ(text, "login ok\r\ncmd:");
    EXPECT_FALSE(com.TimedOut());

    // The end text never comes: without boxes the time-out ends the read and keeps what came.
    com.ShowErrors = false;
    int timeouts = 0;
    com.OnTimeout = [&timeouts](TSimpleComPort&) { ++timeouts; };
    com.SetResponseTime(50);
    pty.Send("partial");
    com.ReadString(text);
    EXPECT_EQ(text, "partial");
    EXPECT_TRUE(com.TimedOut());
    EXPECT_EQ(timeouts, 1);
    EXPECT_FALSE(com.InUse());

    // With boxes: Retry waits once more, Abort ends.
    com.ShowErrors = true;
    responder.AnswerButton("Retry");
    responder.AnswerButton("Abort");
    com.ReadString(text);
    // OnTimeout runs each time the response time passes: once in the read without boxes, then
    // before Retry and before Abort.
    EXPECT_EQ(timeouts, 3);
    EXPECT_EQ(responder.Texts(),
              (std::vector<std::string>{"Timeout waiting for response.", "Timeout waiting for response."}));
}

TEST(SimpleComPort, ASecondReadWhileOneWaitsIsRefused) {
    TScriptedResponder responder;
    TPty pty(15);
    TSimpleComPort com;
    ASSERT_TRUE(com.OpenWith(15, 9600, 'n', 1, 'k', 8));
    com.EndOfResponse = ">";
    com.SetResponseTime(5000);
    ReenteredPort = &com;
    static std::string inner;
    static TPty* sender = nullptr;
    sender = &pty;
    // The events the waiting read dispatches start another read, then the answer arrives.
    TSimpleComPort::ProcessMessagesHook = [] {
        TSimpleComPort* port = ReenteredPort;
        if (port == nullptr || !port->InUse()) return;
        // Cleared before the inner read, so that the hook acts once, even if it is called again
        // during that read or later in the outer one.
        ReenteredPort = nullptr;
        port->ReadString(inner);
        // The inner read has already come back refused. This answer ends in the end text and lets
        // the outer read finish well inside its 5 seconds.
        sender->Send("ready>");
    };
    responder.AnswerIndex(0);
    std::string text;
    com.ReadString(text);
    // The hook is static and would outlive com and pty, so it is removed before they go.
    TSimpleComPort::ProcessMessagesHook = nullptr;
    EXPECT_EQ(text, "ready>");
    EXPECT_EQ(inner, "");
    EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Port is in use -- operation aborted"});
}
