/*
 * Drives the cluster window through its buttons and checks the pages shown, the stored lines and
 * the exact bytes sent. A pseudo-terminal plays the TNC's serial port and a TCP server on loopback
 * plays a telnet node; the other tests feed lines straight to the parser. For the TNC tests
 * StartTnc must run before Open, and what the pseudo-terminal received is drained between steps so
 * that each comparison sees the bytes of its own step. Window, hooks and pseudo-terminal are
 * shared through the fixture, which takes them down in that order.
 */
#include "cluster/clusterbrowser.h"
#include "cluster/clusterwin.h"
#include "tests/cluster/cluster_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

class ClusterWindowTest : public TClusterTest {
protected:
    void SetUp() override {
        TClusterTest::SetUp();
        // A failed ASSERT in the base class only leaves the base's SetUp, so it has to be checked
        // here before going on.
        if (HasFatalFailure()) return;
        ShowEverything();
        InstallClusterWindowHooks();
    }
    void TearDown() override {
        // The window goes first, while the hooks and the pseudo-terminal it may use still exist.
        // The hooks are globals and would otherwise reach into the next test.
        Window.reset();
        ClusterAskTextHook = nullptr;
        TClusterBrow::SpotToEntryHook = nullptr;
        if (Master >= 0) close(Master);
        TClusterTest::TearDown();
    }

    // A TNC on a pseudo-terminal, started.
    void StartTnc() {
        // O_NONBLOCK lets FromTnc poll without hanging when nothing was sent. The slave side can
        // be opened only after grantpt and unlockpt, and the setup must name port 4 before
        // ClusterConnect reads it.
        Master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(Master, 0);
        ASSERT_EQ(grantpt(Master), 0);
        ASSERT_EQ(unlockpt(Master), 0);
        SetComPortDevice(4, ptsname(Master));
        WriteSetup([](TClusterSetupRec& r) { r.TncPort = 4; });
        ClusterConnect();
        ASSERT_TRUE(ClusterChannelStarted[0]);
    }

    // What reached the TNC since the last call.
    std::string FromTnc(size_t atLeast) {
        // Waits until atLeast bytes have come, giving up after 300 rounds, about 1.5 seconds of 5
        // ms pauses if nothing arrives. On a timeout it returns what it has, and the caller's
        // comparison fails. With atLeast 0 it takes what is there without waiting.
        std::string got;
        char buffer[256];
        for (int i = 0; i < 300 && got.size() < atLeast; ++i) {
            const ssize_t n = read(Master, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
            if (n <= 0) usleep(5000);
        }
        // Takes what is already waiting beyond atLeast, so that it does not turn up in the next
        // call's result.
        for (ssize_t n = read(Master, buffer, sizeof buffer); n > 0; n = read(Master, buffer, sizeof buffer))
            got.append(buffer, static_cast<size_t>(n));
        return got;
    }

    void Open() {
        Window = std::make_unique<TClusterBrow>(nullptr);
        ASSERT_EQ(ClusterBrow, Window.get());
    }

    // Skips the header rows and blank cells, so the size is the number of lines visible in the
    // grid, which can be fewer than the page holds.
    std::vector<std::string> FirstColumn() {
        std::vector<std::string> cells;
        const TStringGrid& grid = Window->Brow.Grid;
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
            if (!grid.Cells(0, r).empty()) cells.push_back(grid.Cells(0, r));
        return cells;
    }

    std::unique_ptr<TClusterBrow> Window;
    int Master = -1;
};

TEST_F(ClusterWindowTest, TncChannelCommandsOfThePages) {
    StartTnc();
    FromTnc(1); // the init lines
    Open();
    EXPECT_TRUE(Window->rMonitorTNC.Checked());
    // The TNC's monitor choice shows its channel: not the TX page.
    EXPECT_EQ(FromTnc(1), ClusterSendBytes("ESC M UISC"));
    Window->btnTX.Click();
    EXPECT_TRUE(Window->btnTX.Down());
    EXPECT_EQ(Window->Brow.GetKeyNr(), 8);
    EXPECT_TRUE(TncTxPageMode);
    EXPECT_EQ(TncTxChannel, '1');
    // Entering the TX page sends two commands in this order. The second ends in the byte 1, not
    // the digit, although TncTxChannel holds the character '1'. Leaving the page sends the monitor
    // command alone.
    const std::string tx = ClusterSendBytes("ESC M N") + ClusterSendBytes(std::string("ESC s ") + '\x01');
    EXPECT_EQ(FromTnc(tx.size()), tx);
    EXPECT_EQ(Window->btnSimulation.Caption(), "DXSpot senden");
    EXPECT_FALSE(Window->btnLoeschen.Visible());
    Window->btnDXSpot.Click();
    EXPECT_EQ(Window->Brow.GetKeyNr(), 3);
    EXPECT_FALSE(TncTxPageMode);
    EXPECT_EQ(TncTxChannel, '0');
    const std::string other = ClusterSendBytes("ESC M UISC");
    EXPECT_EQ(FromTnc(other.size()), other);
    EXPECT_EQ(Window->btnSimulation.Caption(), "Simulation");
    EXPECT_TRUE(Window->btnDX.Visible());
    EXPECT_FALSE(Window->btnWWV.Visible());
    EXPECT_EQ(ClusterCurrentPage(), 3);
}

TEST_F(ClusterWindowTest, SendDialogOnTheTnc) {
    StartTnc();
    FromTnc(1);
    Open();
    FromTnc(1); // the channel monitor's command
    // The hook is a plain function pointer, so its lambda cannot capture; statics carry the typed
    // text in and the dialog's caption and hint out.
    static TClusterTextAsk asked;
    static std::string typed;
    ClusterAskTextHook = [](TClusterTextAsk& ask) {
        asked = ask;
        ask.Text = typed;
        return ClusterAskOk;
    };
    // A TNC command off the TX page is refused.
    Responder.AnswerButton("OK");
    std::string last;
    ClusterAskSendText(Window->Brow, true, last, 0, 80);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Bitte in TX-Kanal wechseln!");
    EXPECT_EQ(FromTnc(0), "");
    // On the TX page a command gets "ESC" in front, an empty text goes out as one blank.
    Window->btnTX.Click();
    FromTnc(1);
    typed = "C DB0XYZ";
    ClusterAskSendText(Window->Brow, true, last, 0, 80);
    EXPECT_EQ(asked.Caption, "TNC Kommando");
    EXPECT_EQ(asked.Hint, "z.B. : C DB0xyz");
    // "ESC" is put directly before the text with no blank, so "C DB0XYZ" becomes "ESCC DB0XYZ".
    // The second argument chooses between a command (true) and plain text (false), which is sent
    // without the prefix.
    EXPECT_EQ(FromTnc(9), ClusterSendBytes("ESCC DB0XYZ"));
    typed.clear();
    ClusterAskSendText(Window->Brow, false, last, 0, 80);
    EXPECT_EQ(asked.Caption, "Senden Text");
    EXPECT_EQ(FromTnc(2), " \r");
}

TEST_F(ClusterWindowTest, DeletingTheDxPageKeepsTheMonitorLines) {
    Parse(ExampleSpot);
    Parse("hello from the node");
    Parse("DX de DL2XYZ:     7012.0  SM5ABC       cw                             1235Z");
    Open();
    Window->btnMonitor.Click();
    EXPECT_EQ(FirstColumn().size(), 3u);
    Window->btnDXSpot.Click();
    ASSERT_EQ(FirstColumn().size(), 2u);
    // The cell is a leading 4 followed by the call, padded with blanks to 11 characters.
    EXPECT_EQ(FirstColumn()[0], "4OH2XX      ");
    Responder.AnswerButton("&Ja");
    Window->btnLoeschen.Click();
    EXPECT_EQ(Responder.Texts().back(), " DX-Fenster l\xF6schen ?");
    // Deleting takes the two spots off the DX page but does not remove their records: the monitor
    // page and the file still have all three lines.
    EXPECT_TRUE(FirstColumn().empty());
    Window->btnMonitor.Click();
    EXPECT_EQ(FirstColumn().size(), 3u);
    EXPECT_EQ(Lines().size(), 3u);
    // Nothing to ask on an empty page.
    Window->btnDXSpot.Click();
    Window->btnLoeschen.Click();
}

TEST_F(ClusterWindowTest, PauseShowsInTheFooterAndStopsTheRefresh) {
    Parse(ExampleSpot);
    Open();
    Window->btnDXSpot.Click();
    Window->btnStop.Click();
    EXPECT_TRUE(ClusterPaused);
    EXPECT_FALSE(Window->btnStop.Visible());
    EXPECT_TRUE(Window->btnStart.Visible());
    EXPECT_EQ(Window->Brow.Footer, "  DX   (angehalten)");
    Window->btnStart.Click();
    EXPECT_FALSE(ClusterPaused);
    EXPECT_EQ(Window->Brow.Footer, "  DX ");
}

TEST_F(ClusterWindowTest, SpotGoesToTheEntryWindowOnlyFromThere) {
    Parse(ExampleSpot);
    static std::vector<TClusterSpotTransfer> sent;
    sent.clear();
    TClusterBrow::SpotToEntryHook = [](TForm&, const TClusterSpotTransfer& spot) { sent.push_back(spot); };
    Open();
    Window->btnDXSpot.Click();
    Window->BrowBrowEnter();
    EXPECT_TRUE(sent.empty()) << "a window of the main menu keeps the spot";
    // A caller of the entry window's class.
    class TLogEingabeZX : public TForm {};
    // The class adds nothing to TForm, so its type is all by which the window can tell this caller
    // from another.
    TLogEingabeZX entry;
    // The old window is destroyed before the new one is built. Assigning directly would build the
    // second while the first still exists, and both would claim the global ClusterBrow.
    Window.reset();
    Window = std::make_unique<TClusterBrow>(&entry);
    Window->btnDXSpot.Click();
    Window->BrowBrowEnter();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(sent[0].FreqMHz, 14.025);
    EXPECT_EQ(sent[0].Call, "OH2XX");
    Window->btnMonitor.Click();
    Window->BrowBrowEnter();
    EXPECT_EQ(sent.size(), 1u) << "only DX and Alarm rows are taken over";
    Window.reset(); // before its caller goes
}

// End to end: the window connects to a node on loopback and shows its 1000 spots.
TEST_F(ClusterWindowTest, ThousandSpotsFromALoopbackNode) {
    QTcpServer node;
    // Port 0 lets the system pick a free port, which is then written into the host line after the
    // address.
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QObject::connect(&node, &QTcpServer::newConnection, [&] { peer = node.nextPendingConnection(); });
    const uint16_t port = node.serverPort();
    WriteSetup([port](TClusterSetupRec& r) {
        r.Telnet1On = 255;
        r.TncOff = 255;
        SetClusterSetupText(r.Telnet1Host, 100, "DB0TST;127.0.0.1:" + std::to_string(port) + ";loop");
        SetClusterSetupText(r.Telnet1InitLines[0], 20, "DL9XYZ");
        // Every mode, band and continent is let through, so that no spot is filtered out and the
        // count of 1000 can be exact.
        r.ShowCw = r.ShowSsb = r.ShowRtty = 255;
        std::memset(r.ShowBand, 255, sizeof r.ShowBand);
        r.AllContinents = 255;
    });
    Open();
    EXPECT_EQ(Window->labeltrennen.Caption(), "getrennt");
    Window->btnTrennen.Click();
    ASSERT_TRUE(WaitFor([&] { return peer != nullptr && ClusterChannelStarted[1]; }));
    ClusterSupervise(); // the main window's supervision timer sets the lamps
    EXPECT_EQ(Window->btnTrennen.Caption(), "Trennen");
    EXPECT_EQ(Window->labeltrennen.Caption(), "verbunden");
    // The node's first line puts the window on that connection's monitor.
    const std::string greeting = "DL9XYZ de DB0TST 15-Dec-2026 1240Z dxspider >\r\n";
    peer->write(greeting.data(), static_cast<qint64>(greeting.size()));
    peer->flush();
    ASSERT_TRUE(WaitFor([&] { return Window->Brow.GetKeyNr() == 9; }));
    EXPECT_TRUE(Window->rMOnitorTelnet1.Checked());
    // The page is changed after the greeting has moved the window to key 9. The spots that follow
    // must leave it on the DX page.
    Window->btnDXSpot.Click();
    std::string replay;
    for (int i = 0; i < 1000; ++i) {
        char line[128];
        // Each spot has its own call, K0 to K999. For i = 999 the line is from DL9ABC on 14099.9
        // with call K999 and time 1639Z, because 999 minutes are 16 hours 39.
        std::snprintf(line, sizeof line, "DX de DL%dABC:     %d.%d  K%-11dcq test %-20d%02d%02dZ\r\n", i % 10,
                      14000 + i % 300, i % 10, i, i, (i / 60) % 24, i % 60);
        replay += line;
    }
    peer->write(replay.data(), static_cast<qint64>(replay.size()));
    peer->flush();
    // 1000 spots and the greeting make 1001 lines; counting the lines with IsDx 'J' then shows
    // that the greeting was not taken for a spot.
    ASSERT_TRUE(WaitFor([&] { return Lines().size() >= 1001; }));
    size_t dx = 0;
    for (const TClusterLineRec& r : Lines())
        dx += r.IsDx == 'J';
    EXPECT_EQ(dx, 1000u);
    // The DX page followed the spots to the newest one.
    const std::vector<std::string> rows = FirstColumn();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(Window->Brow.GetKeyNr(), 3);
    ClusterSpotFile->ReadLast(3);
    EXPECT_EQ(Window->Brow.GetCurrentRef(), ClusterSpotFile->CurrentRef());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "4K999       "), rows.end());
    Window->btnTrennen.Click();
    EXPECT_FALSE(ClusterChannelStarted[1]);
    ClusterSupervise();
    EXPECT_EQ(Window->labeltrennen.Caption(), "getrennt");
}

} // namespace
