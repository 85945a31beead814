/*
 * These tests run the cluster connection from end to end: host entries, login, received bytes,
 * line cutting, storing and disconnecting. A loopback server plays the telnet node and a
 * pseudo-terminal plays the TNC, so real sockets and serial ports are used. Received bytes collect
 * in ClusterReceived, ClusterReceiveText cuts them at line feeds, an unfinished rest waits in
 * ClusterPending, and finished lines go through the parser into the line store. Setup, port
 * devices and expected message answers must be in place before ClusterConnect is called, because
 * it reads them at once.
 */
#include "tests/cluster/cluster_fixture.h"

#include "cluster/clustermakro.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

namespace {

// Holds the node's side of the connection and records how the poll timer is switched. No timer
// runs here: the serial tests call the poll themselves.
class ClusterLinkTest : public TClusterTest {
protected:
    // The counters are static and outlive a test, so they are reset each time. Every call of the
    // hook is counted, which lets a test prove that the timer was never touched.
    void SetUp() override {
        TClusterTest::SetUp();
        if (HasFatalFailure()) return;
        ShowEverything();
        PollTimer = 0;
        PollTimerSwitches = 0;
        ClusterPollTimerHook = [](bool enabled) {
            PollTimer = enabled ? 1 : 0;
            ++PollTimerSwitches;
        };
    }

    // A loopback node: accepts one connection and collects what it receives.
    void StartNode() {
        Node = std::make_unique<QTcpServer>();
        // Port 0 lets the system choose a free port, so parallel runs don't collide. Tests read it
        // with serverPort() and write it into the setup.
        ASSERT_TRUE(Node->listen(QHostAddress::LocalHost, 0));
        QObject::connect(Node.get(), &QTcpServer::newConnection, [this] {
            // The server owns the socket. A second connection replaces Peer, while FromClient
            // keeps collecting across both.
            Peer = Node->nextPendingConnection();
            QObject::connect(Peer, &QTcpSocket::readyRead, [this] {
                const QByteArray bytes = Peer->readAll();
                // Appended with its length, because the bytes may contain zeros.
                FromClient.append(bytes.constData(), static_cast<size_t>(bytes.size()));
            });
        });
    }

    void Send(const std::string& bytes) {
        ASSERT_NE(Peer, nullptr);
        Peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Hands the bytes to the system right away, so that two calls tend to arrive as separate
        // pieces.
        Peer->flush();
    }

    size_t LineCount() { return Lines().size(); }

    // Static because the hook is a lambda without captures and can't reach members of the object.
    static inline int PollTimer = 0;
    static inline int PollTimerSwitches = 0;
    std::unique_ptr<QTcpServer> Node;
    QTcpSocket* Peer = nullptr;
    std::string FromClient;
};

TEST_F(ClusterLinkTest, SendBytesWithEscapes) {
    // A leading "esc" in any case becomes 0x1b, and the blanks around the rest are dropped. A
    // caret turns the next letter into its control code, the low five bits: C (0x43) gives 0x03, x
    // (0x78) gives 0x18. A caret before a digit disappears, a last one stays. A carriage return
    // ends each text, but an empty text sends nothing at all.
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {{"esc M N", "\x1b"
                             "M N\r"},
                 {"^C", "\x03\r"},
                 {"a^", "a^\r"},
                 {"^1", "1\r"},
                 {"ESC   I DL9XYZ  ", "\x1b"
                                      "I DL9XYZ\r"},
                 {"^^x", std::string("\x18\r")},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ClusterSendBytes(c.text), c.bytes) << c.text;
}

TEST_F(ClusterLinkTest, HostEntries) {
    // An entry is name, address and note split by semicolons, or a bare address. Without a port it
    // is 23, the telnet port. 99999 is beyond the 65535 of a 16-bit port, "7a" is not a number and
    // an empty address can't be called, so these three are refused.
    const struct {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {{"DB0XYZ;dx.example.org:7300;note", true, "dx.example.org", 7300},
                 {"DB0XYZ;dx.example.org;note", true, "dx.example.org", 23},
                 {"dx.example.org:8000", true, "dx.example.org", 8000},
                 {"DB0XYZ;dx.example.org:99999", false, "", 0},
                 {"DB0XYZ;dx.example.org:7a", false, "", 0},
                 {"DB0XYZ;;x", false, "", 0}};
    for (const auto& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(ClusterHostAndPort(c.text, host, port), c.ok) << c.text;
        // Host and port are compared just for accepted entries; what a refused one leaves in them
        // is not part of the check.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    const TClusterHostEntry e = SplitClusterHostLine("DB0XYZ;dx.example.org:7300;note");
    EXPECT_EQ(e.Name, "DB0XYZ");
    EXPECT_EQ(e.Address, "dx.example.org:7300");
    EXPECT_EQ(e.Note, "note");
    EXPECT_TRUE(SaveClusterHostLines({"DB0XYZ;dx.example.org:7300;note", "DB0ABC;10.0.0.1;"}));
    EXPECT_EQ(LoadClusterHostLines().size(), 2u);
}

TEST_F(ClusterLinkTest, ReceivedTextIsCutAtLineFeeds) {
    // The text ends without a line feed, so the begun spot waits in ClusterPending. The finished
    // line "abc" leaves no record.
    ClusterReceived[1] = "abc\r\nDX de DL1ABC:     14025.0  OH2XX        cq";
    ClusterReceiveText(1);
    EXPECT_EQ(LineCount(), 0u);
    EXPECT_EQ(ClusterPending[1], "DX de DL1ABC:     14025.0  OH2XX        cq");
    // Completes the waiting spot. The empty line after it is dropped, the bare line feed ends the
    // announcement without a CR, and "rest" waits in turn. That makes two records from this piece.
    ClusterReceived[1] = " test                        1234Z\r\n\r\nTO ALL DE DL1ABC: bare lf\nrest";
    ClusterReceiveText(1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Str(lines[0].Line, 80), ExampleSpot);
    EXPECT_EQ(lines[0].IsDx, 'J');
    EXPECT_EQ(Str(lines[1].Line, 80), "TO ALL DE DL1ABC: bare lf");
    EXPECT_EQ(ClusterPending[1], "rest");
    EXPECT_TRUE(ClusterNewData);
    EXPECT_TRUE(ClusterNewDx);
    EXPECT_TRUE(ClusterNewAnn);
    // A leading CR LF gives no empty line, and an endless line without LF stays bounded.
    ClusterReceived[2] = "\r\n" + std::string(3 * ClusterPendingLimit, 'x');
    ClusterReceiveText(2);
    EXPECT_LE(ClusterPending[2].size(), ClusterPendingLimit);
    for (const auto& rec : Lines())
        EXPECT_LE(rec.Line[0], 80);
}

TEST_F(ClusterLinkTest, BadHostIsReported) {
    WriteSetup([](TClusterSetupRec& r) {
        r.Telnet1On = 255;
        r.TncOff = 255;
        SetClusterSetupText(r.Telnet1Host, 100, "DB0XYZ;no host..invalid:7300;note");
    });
    // The answer has to be queued before ClusterConnect, which shows the message while it runs.
    Responder.AnswerButton("OK");
    ClusterConnect();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{HostNotFoundText});
    // The two arrays count differently. In ClusterPortOpen 0 is the serial port, 1 the fast port
    // and 2 Telnet 1; in ClusterChannelStarted 0 is the TNC, 1 Telnet 1 and 2 Telnet 2.
    EXPECT_FALSE(ClusterPortOpen[2]);
    EXPECT_EQ(PollTimerSwitches, 0);
}

TEST_F(ClusterLinkTest, TelnetNodeGetsTheLoginLinesAndItsLinesAreStored) {
    StartNode();
    const uint16_t port = Node->serverPort();
    WriteSetup([port](TClusterSetupRec& r) {
        r.Telnet1On = 255;
        r.TncOff = 255;
        SetClusterSetupText(r.Telnet1Host, 100, "DB0XYZ;127.0.0.1:" + std::to_string(port) + ";note");
        // Ten login lines, L1 to L10, except that the second is a password and the sixth is
        // emptied afterwards.
        for (int i = 0; i < 10; ++i)
            SetClusterSetupText(r.Telnet1InitLines[i], 20,
                                i == 1 ? "secret-pass" : "L" + std::to_string(i + 1));
        SetClusterSetupText(r.Telnet1InitLines[5], 20, "");
    });
    ClusterConnect();
    EXPECT_TRUE(ClusterPortOpen[2]);
    EXPECT_EQ(PollTimerSwitches, 0); // no TNC: no init lines, no poll timer
    std::string expected;
    // Every line goes out with LF CR CR behind it, and the empty sixth is skipped altogether: L5
    // is followed directly by L7.
    for (int i = 1; i <= 10; ++i)
        if (i != 6) expected += (i == 2 ? std::string("secret-pass") : "L" + std::to_string(i)) + "\n\r\r";
    // Waiting for the length first lets all the bytes arrive; the comparison after it then shows
    // any difference in content or order.
    ASSERT_TRUE(WaitFor([&] { return FromClient.size() >= expected.size(); }));
    EXPECT_EQ(FromClient, expected);
    EXPECT_TRUE(ClusterChannelStarted[1]);
    // Lines split across segments, telnet negotiation inside, bare LF and CR LF.
    Send("\xff\xfd\x01Welcome\r\nDX de DL1ABC:     14025.0  OH2");
    ASSERT_TRUE(WaitFor([&] { return !ClusterPending[1].empty(); }));
    // The CR ends this piece and its LF starts the next. The pair must still count as one line end
    // and not produce an additional line.
    Send("XX        cq test                        1234Z\r");
    // The three bytes are a telnet offer, WILL for option 3, in the middle of a line. They have to
    // vanish from the stored text.
    Send("\nTO ALL DE DL1ABC: \xff\xfb\x03hello\n");
    ASSERT_TRUE(WaitFor([&] { return LineCount() >= 3; }));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Str(lines[0].Line, 80), "Welcome");
    EXPECT_EQ(Str(lines[1].Line, 80), ExampleSpot);
    EXPECT_EQ(lines[1].Channel, 1);
    EXPECT_EQ(Str(lines[2].Line, 80), "TO ALL DE DL1ABC: hello");
    // The password was sent as a login line but must not turn up among the stored lines.
    for (const auto& rec : lines)
        EXPECT_EQ(Str(rec.Line, 80).find("secret"), std::string::npos);
    // The refusals of the negotiation reached the node.
    ASSERT_TRUE(WaitFor([&] { return FromClient.find("\xff\xfe\x03") != std::string::npos; }));
    // DO for option 1 is answered with WONT (0xfc), and WILL for option 3 with DONT (0xfe).
    EXPECT_NE(FromClient.find("\xff\xfc\x01"), std::string::npos);
    // Text arriving while the store is locked waits, then is parsed.
    ClusterPollLock = true;
    Send("TO LOCAL DE DL2ABC: while locked\r\n");
    // Under the lock the bytes remain in ClusterReceived, one stage before ClusterPending, and the
    // number of lines doesn't change.
    ASSERT_TRUE(WaitFor([&] { return !ClusterReceived[1].empty(); }));
    EXPECT_EQ(LineCount(), 3u);
    ClusterPollLock = false;
    // Releasing the lock parses nothing by itself in this test; the drain call picks up what was
    // queued.
    ClusterDrainQueued();
    EXPECT_EQ(LineCount(), 4u);
    // A second connect while started does nothing; a disconnect closes.
    ClusterConnect();
    EXPECT_TRUE(ClusterPortOpen[2]);
    ClusterDisconnect(false);
    EXPECT_FALSE(ClusterPortOpen[2]);
    EXPECT_FALSE(ClusterChannelStarted[1]);
}

TEST_F(ClusterLinkTest, NodeClosingClearsTheFlagsAndTheLamp) {
    StartNode();
    const uint16_t port = Node->serverPort();
    WriteSetup([port](TClusterSetupRec& r) {
        r.Telnet2On = 255;
        r.TncOff = 255;
        // Uses a host name instead of an address, and an entry without a note.
        SetClusterSetupText(r.Telnet2Host, 100, "X;localhost:" + std::to_string(port));
    });
    // Static because the hook captures nothing, and cleared because it would keep its content if
    // the test were repeated.
    static std::vector<TClusterLamp> lamps;
    lamps.clear();
    ClusterLampHook = [](TClusterLamp lamp) {
        lamps.push_back(lamp);
        return true;
    };
    ClusterConnect();
    // The connection is made by the event loop, not inside ClusterConnect, so the flag has to be
    // waited for.
    ASSERT_TRUE(WaitFor([&] { return ClusterChannelStarted[2]; }));
    EXPECT_TRUE(ClusterSupervise());
    Peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !ClusterChannelStarted[2]; }));
    EXPECT_FALSE(ClusterSupervise());
    // Each change is reported once, although ClusterSupervise also ran while the channel was up
    // and after it had closed.
    EXPECT_EQ(lamps, (std::vector<TClusterLamp>{TClusterLamp::Connected, TClusterLamp::Disconnected}));
}

// What a node's blocks become: each block ends its line, except a spot that a block broke off, which
// the next block completes unless that one starts a spot of its own.
TEST_F(ClusterLinkTest, EachTelnetBlockEndsItsLineUnlessItBrokeOffASpot) {
    StartNode();
    const uint16_t port = Node->serverPort();
    WriteSetup([port](TClusterSetupRec& r) {
        r.Telnet1On = 255;
        r.TncOff = 255;
        SetClusterSetupText(r.Telnet1Host, 100, "X;127.0.0.1:" + std::to_string(port));
    });
    ClusterConnect();
    ASSERT_TRUE(WaitFor([&] { return ClusterChannelStarted[1] && Peer != nullptr; }));
    const std::string spot = "DX de DL1ABC:     14011.0  3Y0NEW       CW                             1520Z";
    // Each case lists blocks and the lines expected from them. "Hello, th" is no spot, so its rest
    // becomes a line of its own. A spot cut after "OH2", or even after "DX", is joined with the
    // next block. "DX de DL4A" is not, because the following block starts with "DX de" itself.
    const struct {
        std::vector<std::string> blocks;
        std::vector<std::string> lines; // "*" in front: stored as a DX spot; "?": either
    } cases[] = {
        {{"login: ", spot + "\r\n"}, {"login: ", "*" + spot}},
        {{"Please enter your call: ", "Hello DL9XYZ, this is DB0XYZ\r\n"},
         {"Please enter your call: ", "Hello DL9XYZ, this is DB0XYZ"}},
        {{"Hello, th", "is is DB0XYZ\r\n"}, {"Hello, th", "is is DB0XYZ"}},
        {{"DX de DL1ABC:     14025.0  OH2", "XX        cq test                        1234Z\r\n"},
         {std::string("*") + ExampleSpot}},
        {{"DX", " de DL2ABC:     7012.0  OH3XX        cq                           1235Z\r\n"},
         {"*DX de DL2ABC:     7012.0  OH3XX        cq                           1235Z"}},
        {{"DX de DL3ABC:     3525.0  OH4XX        cq                           1236Z",
          "DL9XYZ de DB0XYZ 14-Dec-2026 1240Z dxspider >"},
         {"*DX de DL3ABC:     3525.0  OH4XX        cq                           1236Z",
          "DL9XYZ de DB0XYZ 14-Dec-2026 1240Z dxspider >"}},
        {{"DX de DL4A", "DX de DL5ABC:     28025.0  OH6XX   cq     1237Z\r\n"},
         {"?DX de DL4A", "*DX de DL5ABC:     28025.0  OH6XX   cq     1237Z"}},
    };
    for (const auto& c : cases) {
        // All cases share one session and one store, so each compares just the records added since
        // this count.
        const size_t before = LineCount();
        // Calls the handler directly, since a real connection may merge or split blocks and the
        // boundaries are what matters here.
        for (const std::string& block : c.blocks)
            ClusterTelnetDataAvailable(1, block);
        // Without a further block nothing else would end a text that came without a line feed;
        // after this call ClusterPending must be empty.
        ClusterSupervise();
        const auto lines = Lines();
        std::vector<std::string> got;
        for (size_t i = before; i < lines.size(); ++i) {
            const size_t at = i - before;
            // The size check comes first because more lines may be stored than were expected;
            // these then show up as a difference instead of reading past the list.
            const bool either = at < c.lines.size() && c.lines[at][0] == '?';
            got.push_back((either ? "?" : lines[i].IsDx == 'J' ? "*" : "") + Str(lines[i].Line, 80));
        }
        EXPECT_EQ(got, c.lines) << c.blocks[0];
        EXPECT_TRUE(ClusterPending[1].empty()) << c.blocks[0];
    }
    // A password prompt is known as such until the node sends more, however long that takes.
    ClusterTelnetDataAvailable(1, "Password: ");
    // Two minutes go by without data, and the waiting state must survive them; the node's next
    // text ends it.
    AdvanceMinutes(2);
    ClusterSupervise();
    EXPECT_TRUE(ClusterAwaitsPassword());
    ClusterTelnetDataAvailable(1, "Hello DL9XYZ\r\n");
    EXPECT_FALSE(ClusterAwaitsPassword());
    ClusterDisconnect(false);
}

// A node that drops the connection in the middle of a line: that line is gone, the next session's
// first line is not glued to it (no false spot in the archive).
TEST_F(ClusterLinkTest, LineCutByADroppedConnectionIsNotGluedToTheNextSession) {
    StartNode();
    const uint16_t port = Node->serverPort();
    WriteSetup([port](TClusterSetupRec& r) {
        r.Telnet1On = 255;
        r.TncOff = 255;
        SetClusterSetupText(r.Telnet1Host, 100, "X;127.0.0.1:" + std::to_string(port));
    });
    ClusterConnect();
    ASSERT_TRUE(WaitFor([&] { return ClusterChannelStarted[1] && Peer != nullptr; }));
    Send("DX de DL1ABC:     14025.0  ");
    // Makes sure the half spot has really been received before the connection drops, or the test
    // would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return !ClusterPending[1].empty(); }));
    Peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !ClusterChannelStarted[1]; }));
    // Cleared by hand so that the wait below ends with the new connection and not with the old
    // socket.
    Peer = nullptr;
    ClusterConnect();
    ASSERT_TRUE(WaitFor([&] { return ClusterChannelStarted[1] && Peer != nullptr; }));
    // Chosen to do harm if glued: behind "DX de DL1ABC:     14025.0  " it would read as a spot of
    // OH2XX.
    Send("OH2XX de DB0XYZ 15-Dec-2026 1240Z dxspider >\r\n");
    ASSERT_TRUE(WaitFor([&] { return LineCount() >= 1; }));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Str(lines[0].Line, 80), "OH2XX de DB0XYZ 15-Dec-2026 1240Z dxspider >");
    EXPECT_NE(lines[0].IsDx, 'J');
    // The line must not reach the spot archive either, which is kept apart from the line store.
    EXPECT_TRUE(Spots().empty());
    ClusterDisconnect(false);
}

// The TNC on a pseudo-terminal: init lines with escapes go out, its lines come in by the poll.
TEST_F(ClusterLinkTest, TncOnAPseudoTerminal) {
    // The test holds the master side and acts as the TNC. The program opens the other side, whose
    // path ptsname gives, as COM 4. It can't be opened before grantpt and unlockpt have been
    // called, and O_NOCTTY keeps it from becoming the controlling terminal of the test.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    SetComPortDevice(4, ptsname(master));
    WriteSetup([](TClusterSetupRec& r) {
        r.TncPort = 4;
        SetClusterSetupText(r.TncInitLines[0], 60, "esc M N");
        SetClusterSetupText(r.TncInitLines[1], 60, "^C");
        SetClusterSetupText(r.TncExitLines[0], 60, "ESC B");
    });
    ClusterConnect();
    EXPECT_TRUE(ClusterPortOpen[0]);
    EXPECT_TRUE(ClusterChannelStarted[0]);
    EXPECT_EQ(PollTimer, 1);
    std::string got;
    char buffer[256];
    // Seven bytes are expected: ESC, "M N" and CR make five, 0x03 and CR the other two. They may
    // come in several pieces, so the loop collects them, with 200 rounds at most.
    for (int i = 0; i < 200 && got.size() < 7; ++i) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<size_t>(n));
        if (n <= 0) usleep(10000);
    }
    EXPECT_EQ(got, "\x1b"
                   "M N\r\x03\r");
    const std::string spot = std::string(ExampleSpot) + "\r\n";
    ASSERT_EQ(write(master, spot.data(), spot.size()), static_cast<ssize_t>(spot.size()));
    ASSERT_TRUE(WaitFor([&] {
        // Stands in for the poll timer, which the hook of the fixture merely records.
        ClusterPollSerial();
        return LineCount() > 0;
    }));
    EXPECT_EQ(Lines()[0].Channel, 0);
    ClusterDisconnect(true);
    EXPECT_FALSE(ClusterPortOpen[0]);
    close(master);
}

// The fast serial component: the same lines, its received data through the poll and the main
// window's received-characters handler.
TEST_F(ClusterLinkTest, FastPortOnAPseudoTerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    SetComPortDevice(4, ptsname(master));
    WriteSetup([](TClusterSetupRec& r) {
        r.TncPort = 4;
        // Selects the fast component: the same COM 4 then sets ClusterPortOpen[1] instead of [0].
        r.FastPortAccess = 255;
        SetClusterSetupText(r.TncInitLines[0], 60, "^C");
    });
    static int handled = 0;
    handled = 0;
    // Counts the calls and passes them on to the real handler; without that the data would never
    // become a line.
    ClusterEventHandlers.SerialRxChar = [] {
        ++handled;
        ClusterSerialRxChar();
    };
    ClusterConnect();
    EXPECT_TRUE(ClusterPortOpen[1]);
    EXPECT_FALSE(ClusterPortOpen[0]);
    EXPECT_EQ(PollTimer, 1);
    char buffer[16];
    ASSERT_EQ(read(master, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "\x03\r");
    // The zero byte is added as a character because a literal would end at it. It has to disappear
    // inside "hello", not cut the line off.
    const std::string text = std::string("TO ALL DE DL1ABC: h") + '\0' + "ello\r\n";
    ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_TRUE(WaitFor([&] {
        ClusterPollSerial();
        return LineCount() > 0;
    }));
    EXPECT_GE(handled, 1);
    EXPECT_EQ(Str(Lines()[0].Line, 80), "TO ALL DE DL1ABC: hello");
    ClusterDisconnect(true);
    EXPECT_FALSE(ClusterPortOpen[1]);
    close(master);
    // A port that cannot be opened falls back to COM 1 with the message; when that fails too, the
    // operator is told which port and where it is set.
    SetComPortDevice(1, DataDirectory + "no-such-tty");
    SetComPortDevice(9, DataDirectory + "no-such-tty-either");
    WriteSetup([](TClusterSetupRec& r) { r.TncPort = 9; });
    // One answer for each of the two messages, queued in advance.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("OK");
    ClusterConnect();
    // The second message names port 1, the one tried last, and not port 9 from the setup.
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{PortInitErrorText, TncPortErrorText(1)}));
    EXPECT_FALSE(ClusterPortOpen[1]);
}

TEST_F(ClusterLinkTest, FailingSerialPortIsNotShownConnected) {
    SetComPortDevice(3, DataDirectory + "no-such-tty");
    WriteSetup([](TClusterSetupRec& r) { r.TncPort = 3; });
    Responder.AnswerButton("OK");
    ClusterConnect();
    // Without fast access there is no second attempt on COM 1: a single message names the port
    // from the setup.
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{TncPortErrorText(3)});
    EXPECT_FALSE(ClusterPortOpen[0]);
    EXPECT_FALSE(ClusterChannelStarted[0]);
    EXPECT_EQ(PollTimerSwitches, 0);
    static int red = 0;
    red = 0;
    ClusterLampHook = [](TClusterLamp lamp) {
        if (lamp == TClusterLamp::Disconnected) ++red;
        return true;
    };
    // With no channel running, the supervisor returns false and sets the lamp to Disconnected,
    // once in this call.
    EXPECT_FALSE(ClusterSupervise());
    EXPECT_EQ(red, 1);
}

TEST_F(ClusterLinkTest, StoredSentLineAndMacros) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    SetComPortDevice(4, ptsname(master));
    WriteSetup([](TClusterSetupRec& r) { r.TncPort = 4; });
    ClusterConnect();
    ASSERT_TRUE(ClusterPortOpen[0]);
    // The sent text is stored as typed, with 'F' in AnnMark as the sign of a sent line and '0' in
    // TncTag for the channel.
    ClusterSendText("C DB0XYZ", true, true, 0);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Str(lines[0].Line, 80), "C DB0XYZ");
    EXPECT_EQ(lines[0].AnnMark, 'F');
    EXPECT_EQ(lines[0].TncTag, '0');
    // Telnet texts never count as sent for storing.
    ClusterSendText("SH/DX", false, true, 1);
    EXPECT_EQ(Lines().size(), 1u);
    ClusterDisconnect(false);
    close(master);
    // NAME starts a macro and WO limits where it is offered, while lines with # are skipped even
    // between commands. The later "wo: x" neither becomes a command of Login nor changes its
    // telnet setting.
    const auto macros = ParseClusterMacros(
        {"# comment", "NAME:Login", "WO: telnet", "SH/DX", "# skip", "wo: x", "NAME:Both", "A#13#10B#13"});
    ASSERT_EQ(macros.size(), 2u);
    EXPECT_EQ(macros[0].Name, "Login");
    EXPECT_FALSE(macros[0].OnTnc);
    EXPECT_TRUE(macros[0].OnTelnet);
    EXPECT_EQ(macros[0].Commands, std::vector<std::string>{"SH/DX"});
    // A macro without a WO line is offered on both.
    EXPECT_TRUE(macros[1].OnTnc && macros[1].OnTelnet);
    // #13 and #10 stand for CR and LF, so "A#13#10B#13" sends two lines.
    EXPECT_EQ(ClusterMacroTelnetText(macros[1].Commands[0]), "A\r\nB\r");
}

} // namespace
