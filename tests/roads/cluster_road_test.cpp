// The DX cluster as the operator meets it in the entry window and in the WAG logger: the cluster list
// is chosen below the entry (or the log), "Verbinden" connects to a node (a small node on loopback
// here), the node's spots come in and the list follows them, shows the channel they come on, and the
// button tells the truth about the connection when the node goes away.
#include "contest/waglogwin.h"
#include "tests/roads/contest_road_fixture.h"
#include "tests/roads/entry_road_fixture.h"

#include "cluster/clusteralarm.h"
#include "cluster/clusterlink.h"
#include "cluster/clustermakro.h"
#include "cluster/clustersetup.h"
#include "cluster/clustersetupdlg.h"
#include "cluster/clusterwin.h"
#include "datafiles/catalogsettings.h"
#include "entry/clusterpanel.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "components/locator.h"
#include "maps/mapviews.h"
#include "tests/maps/prefix_fixture.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>

namespace {

// A node on loopback for Telnet 1: accepts a connection, sends what the test gives it.
struct TFakeNode {
    std::unique_ptr<QTcpServer> Server;
    QTcpSocket* Peer = nullptr;

    void Listen() {
        Server = std::make_unique<QTcpServer>();
        ASSERT_TRUE(Server->listen(QHostAddress::LocalHost, 0));
        QObject::connect(Server.get(), &QTcpServer::newConnection,
                         [this] { Peer = Server->nextPendingConnection(); });
    }

    // The cluster setup as stored before the program starts: the node on Telnet 1, no TNC, every
    // band and mode shown, no automatic connection.
    void WriteSetup() const {
        ASSERT_TRUE(OpenClusterSetupFile());
        auto& rec = *reinterpret_cast<TClusterSetupRec*>(ClusterSetupBuffer);
        InitClusterSetupDefaults(rec, "DL1XYZ");
        rec.Telnet1On = 255;
        rec.TncOff = 255;
        SetClusterSetupText(rec.Telnet1Host, 100, "Node;127.0.0.1:" + std::to_string(Server->serverPort()));
        rec.ShowCw = rec.ShowSsb = rec.ShowRtty = 255;
        for (auto& band : rec.ShowBand)
            band = 255;
        rec.AllContinents = 255;
        rec.StartAutomatically = 0;
        ClusterSetupFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseClusterSetupFile();
    }

    void Stop() {
        Peer = nullptr;
        Server.reset();
    }

    void Sends(const std::string& text) {
        ASSERT_NE(Peer, nullptr);
        Peer->write(text.data(), static_cast<qint64>(text.size()));
        Peer->flush();
    }

    static std::string Spot(int n) {
        return "DX de DL1ABC:     14025.0  OH" + std::to_string(n) +
               "XX        cq test                        1234Z\r\n";
    }
};

// Runs the event loop until done() or about five seconds have passed.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the 100 ms timers of the main window run a few times.
void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Whether the list shows the call on its current row.
bool CurrentRowShows(TkdBrow& browser, const std::string& call) {
    TStringGrid& grid = browser.Grid;
    for (int col = 0; col < grid.ColCount(); ++col)
        if (grid.Cells(col, grid.Row()).find(call) != std::string::npos) return true;
    return false;
}

// The grid row that shows the call in one of its cells (0 when none does).
int RowShowing(TStringGrid& grid, const std::string& call) {
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            if (grid.Cells(col, row).find(call) != std::string::npos) return row;
    return 0;
}

// The operator's right click on the control; the entries of the menu it opens, each with whether it
// can be chosen. The menu stays open.
std::map<std::string, bool> RightClickMenu(TControl& control) {
    // What the platform makes of the right mouse button over the control.
    const QPoint at(control.Width() / 2, control.Height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control.Handle()->mapToGlobal(at));
    QApplication::sendEvent(control.Handle(), &event);
    QApplication::processEvents();
    std::map<std::string, bool> entries;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) entries[action->text().toStdString()] = action->isEnabled();
    return entries;
}

// The roads that open the cluster window from the main menu.
class TClusterWindowRoad : public TEntryRoadFixture {
protected:
    // The main menu's "DX-Cluster" opens the cluster window; the work runs in it, shown.
    void WalkClusterWindow(const std::function<void(TClusterBrow&)>& work) {
        bool reached = false;
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(ClusterBrow, nullptr);
            ClusterBrow->Show();
            QApplication::processEvents();
            reached = true;
            work(*ClusterBrow);
        });
        Click(Main->MenueDXCluster);
        EXPECT_TRUE(reached) << "the cluster window did not open";
    }
};

class TClusterRoadTest : public TClusterWindowRoad {
protected:
    void SetUp() override {
        TClusterWindowRoad::SetUp();
        if (HasFatalFailure()) return;
        Node.Listen();
        Prepare([&] { Node.WriteSetup(); });
        Seed({{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}});
    }

    void TearDown() override {
        TClusterWindowRoad::TearDown();
        Node.Stop();
    }

    // The operator picks "Log & DXCluster" below the entry with the keyboard.
    static void ChooseClusterBelow(TLogEingabeZX& window) {
        window.comboUnten.SetFocus();
        for (int step = 0; step < 8 && window.comboUnten.ItemIndex() != 2; ++step)
            Key(window.comboUnten, window.comboUnten.ItemIndex() < 2 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(window.comboUnten.ItemIndex(), 2);
    }

    TFakeNode Node;
};

TEST_F(TClusterRoadTest, EntryClusterPanelFollowsTheNodeAndShowsTheConnection) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& window) {
        ChooseClusterBelow(window);
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->Opened);
        Settle();
        // Nothing is connected yet: the button offers to connect.
        EXPECT_EQ(panel->btnTrennen.Caption(), "Verbinden");
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        Settle();
        EXPECT_EQ(panel->btnTrennen.Caption(), "Trennen");

        // Forty spots in pieces: the list follows to the newest, the channel shows as chosen.
        std::string burst;
        for (int n = 1; n <= 40; ++n)
            burst += TFakeNode::Spot(n);
        Node.Sends(burst.substr(0, 1000));
        Node.Sends(burst.substr(1000));
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "OH40XX"); }))
            << "the list stayed on row " << panel->BrowCluster.Grid.Row();
        EXPECT_TRUE(panel->rTel1.Enabled());
        EXPECT_TRUE(panel->rTel1.Checked());

        // On the DX page a new spot comes into view as it arrives.
        Click(panel->btnDXSpot);
        Node.Sends(TFakeNode::Spot(41));
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "OH41XX"); }));
        // The TX page is the page the link tags the connected channel's lines for.
        Click(panel->btnTX);
        EXPECT_EQ(ClusterCurrentPage(), 8);

        // The node goes away: the button offers to connect again, the channel is no longer there.
        Node.Peer->disconnectFromHost();
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
        Settle();
        EXPECT_EQ(panel->btnTrennen.Caption(), "Verbinden");
        Click(panel->btnMonitor);
        EXPECT_FALSE(panel->rTel1.Enabled());
    });
    EXPECT_EQ(ReadBackLogbook(), (std::vector<TRoadQso>{{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}}));
}

// The entry window shows the connection as the cluster window does: its lamp and label beside
// "Verbinden"/"Trennen" (red "getrennt", green "verbunden", lime while data comes in and green again
// after it), and the ticker area's menu offers "Verbinden" exactly while nothing is connected and
// "Trennen" exactly while something is; both do what they say.
TEST_F(TClusterRoadTest, EntryWindowLampLabelAndMenuFollowTheLink) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& window) {
        ChooseClusterBelow(window);
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
        ASSERT_NE(panel, nullptr);
        Settle();
        EXPECT_TRUE(panel->shapeTrennen.Visible());
        EXPECT_TRUE(panel->labeltrennen.Visible());
        EXPECT_EQ(panel->shapeTrennen.Brush().Color, clRed);
        EXPECT_EQ(panel->labeltrennen.Caption(), "getrennt");

        Click(window.btnKleinCluster);
        ASSERT_TRUE(window.panelKleinCluster.Visible());
        EXPECT_EQ(RightClickMenu(window.panelKleinCluster),
                  (std::map<std::string, bool>{{"Clustersetup", true}, {"Verbinden", true}, {"Trennen", false}}));
        ChooseMenuEntry("Verbinden");
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        Settle();
        EXPECT_EQ(panel->shapeTrennen.Brush().Color, clGreen);
        EXPECT_EQ(panel->labeltrennen.Caption(), "verbunden");
        EXPECT_EQ(panel->btnTrennen.Caption(), "Trennen");

        Node.Sends(TFakeNode::Spot(1));
        EXPECT_TRUE(WaitFor([&] { return panel->shapeTrennen.Brush().Color == clLime; }))
            << "no sign of the data received";
        EXPECT_TRUE(WaitFor([&] { return panel->shapeTrennen.Brush().Color == clGreen; }))
            << "the lamp stayed lime";

        EXPECT_EQ(RightClickMenu(window.panelKleinCluster),
                  (std::map<std::string, bool>{{"Clustersetup", true}, {"Verbinden", false}, {"Trennen", true}}));
        ChooseMenuEntry("Trennen");
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
        Settle();
        EXPECT_EQ(panel->shapeTrennen.Brush().Color, clRed);
        EXPECT_EQ(panel->labeltrennen.Caption(), "getrennt");
        EXPECT_EQ(panel->btnTrennen.Caption(), "Verbinden");
    });
    EXPECT_EQ(ReadBackLogbook(), (std::vector<TRoadQso>{{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}}));
}

// The entry window closed and opened again while the link stays up: the monitor shows the channel
// that is connected (its radio chosen, its header, its lines), not an empty TNC monitor.
TEST_F(TClusterRoadTest, EntryWindowReopenedOnALiveLinkShowsThatLinksMonitor) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& window) {
        ChooseClusterBelow(window);
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
        ASSERT_NE(panel, nullptr);
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        Node.Sends(TFakeNode::Spot(3));
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "OH3XX"); }));
    });
    ASSERT_TRUE(ClusterPortOpen[2]) << "closing the entry window ended the link";
    WalkEntry([&](TLogEingabeZX& window) {
        ChooseClusterBelow(window);
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->Opened);
        Settle();
        EXPECT_EQ(panel->labeltrennen.Caption(), "verbunden");
        EXPECT_TRUE(panel->rTel1.Checked());
        EXPECT_FALSE(panel->rTNC.Checked());
        EXPECT_NE(panel->BrowCluster.Header.find("Telnet 1 - Monitor"), std::string::npos)
            << panel->BrowCluster.Header;
        EXPECT_NE(RowShowing(panel->BrowCluster.Grid, "OH3XX"), 0) << "the channel's lines are not shown";
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
    });
}

// A node's prompt without a line end ("login: ") stands as a line of its own once nothing follows it,
// and the spot the node sends after it is a spot: it comes onto the DX page.
TEST_F(TClusterRoadTest, PromptWithoutLineEndLeavesTheNextSpotWhole) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& window) {
        ChooseClusterBelow(window);
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
        ASSERT_NE(panel, nullptr);
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        Node.Sends("Please enter your call: ");
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "Please enter your call:"); }))
            << "the prompt was not shown";
        Node.Sends(TFakeNode::Spot(7));
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "OH7XX"); }));
        Click(panel->btnDXSpot);
        EXPECT_TRUE(CurrentRowShows(panel->BrowCluster, "OH7XX")) << "the spot is not on the DX page";
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
    });
}

// A node that answers at once: its prompt "login: " comes without a line end, and a spot follows in
// a block of its own after a short gap (or none). Each spot reaches the DX page, and the prompt stands
// as a line of its own in the monitor.
TEST_F(TClusterRoadTest, SpotRightAfterAPromptReachesTheDxPage) {
    const struct {
        int gapMs;
        const char* call;
    } gaps[] = {{0, "3Y0AA"}, {50, "3Y0BB"}, {150, "3Y0CC"}, {1000, "3Y0DD"}};
    StartProgram();
    WalkEntry([&](TLogEingabeZX& window) {
        ChooseClusterBelow(window);
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
        ASSERT_NE(panel, nullptr);
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        TStringGrid& grid = panel->BrowCluster.Grid;
        for (const auto& g : gaps) {
            Node.Sends("login: ");
            // The prompt's block has reached the program before the gap starts.
            ASSERT_TRUE(WaitFor(
                [&] { return !ClusterPending[1].empty() || CurrentRowShows(panel->BrowCluster, "login:"); }));
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(g.gapMs);
            while (std::chrono::steady_clock::now() < end)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            Node.Sends(std::string("DX de DL1ABC:     14011.0  ") + g.call +
                       "        CW                           1520Z\r\n");
            ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, g.call); }))
                << g.gapMs << " ms";
            const int row = grid.Row();
            EXPECT_EQ(RowShowing(grid, "DX de DL1ABC:     14011.0  " + std::string(g.call)), row)
                << g.gapMs << " ms: the spot is not a line of its own";
            EXPECT_EQ(TrimWhite(grid.Cells(grid.ColCount() - 1, row - 1)), "login:")
                << g.gapMs << " ms: the prompt is not a line of its own";
        }
        Click(panel->btnDXSpot);
        for (const auto& g : gaps)
            EXPECT_NE(RowShowing(grid, g.call), 0)
                << g.gapMs << " ms: " << g.call << " is not on the DX page";
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
    });
}

// The node greets with "login: " and then sends spots. The entry window's DX page and its ticker
// follow them; with the display stopped the ticker still follows while the page stays where it is,
// and after "Start" the page follows again.
TEST_F(TClusterRoadTest, DxPageAndTickerFollowTheSpotsRunningAndStopped) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& window) {
        ChooseClusterBelow(window);
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
        ASSERT_NE(panel, nullptr);
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        Click(window.btnKleinCluster);
        ASSERT_TRUE(window.panelKleinCluster.Visible());
        EXPECT_EQ(panel->lcluster[0]->Caption(), "Cluster auf Empfang...");
        EXPECT_EQ(panel->lcluster[1]->Caption(), "warte auf DX-Spots...");
        Click(panel->btnDXSpot);
        auto spot = [](const char* call) {
            return std::string("DX de DL1ABC:     14011.0  ") + call + "        CW                           1520Z\r\n";
        };
        auto ticker = [&] { return panel->lcluster[5]->Caption(); };

        Node.Sends("login: ");
        Settle();
        Node.Sends(spot("3Y0AA"));
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "3Y0AA"); }))
            << "the first spot is not on the DX page";
        EXPECT_EQ(ticker().substr(0, 5), "3Y0AA");

        Click(panel->btnStop);
        ASSERT_TRUE(panel->btnStart.Visible());
        Node.Sends(spot("3Y0BB"));
        ASSERT_TRUE(WaitFor([&] { return ticker().substr(0, 5) == "3Y0BB"; })) << "ticker: " << ticker();
        Settle();
        EXPECT_TRUE(CurrentRowShows(panel->BrowCluster, "3Y0AA")) << "the stopped page moved";

        Click(panel->btnStart);
        ASSERT_TRUE(panel->btnStop.Visible());
        Node.Sends(spot("3Y0CC"));
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "3Y0CC"); }))
            << "the page does not follow after Start";
        EXPECT_EQ(ticker().substr(0, 5), "3Y0CC");
        EXPECT_NE(RowShowing(panel->BrowCluster.Grid, "3Y0BB"), 0);
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
    });
}

// The node asks for a password and the operator answers it a while later with "Cmd": what is typed
// goes to the node but not into the input history, while an ordinary command afterwards is kept.
TEST_F(TClusterRoadTest, PasswordTypedForTheNodeIsNotKept) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& window) {
        ChooseClusterBelow(window);
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
        ASSERT_NE(panel, nullptr);
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        Node.Sends("Password: ");
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "Password:"); }));
        Settle();
        Settle();
        ASSERT_TRUE(panel->rTel1.Checked());
        auto typeCommand = [&](const char* text) {
            bool asked = false;
            Responder.AnswerModal(mrOk, [&] {
                QWidget* modal = nullptr;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->windowTitle() == "Kommando") modal = w;
                ASSERT_NE(modal, nullptr);
                auto* line = modal->findChild<QComboBox*>();
                ASSERT_NE(line, nullptr);
                line->setFocus();
                QTest::keyClicks(line, text);
                asked = true;
            });
            Click(panel->btnCmd);
            EXPECT_TRUE(asked) << "no input line for " << text;
        };
        typeCommand("geheim123");
        Node.Sends("Hello DL1XYZ, this is Node\r\n");
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(panel->BrowCluster, "Hello DL1XYZ"); }));
        typeCommand("SH/DX");
        Click(panel->btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
    });
    std::ifstream in(Dir.File(ClusterTextFileName), std::ios::binary);
    const std::string history((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(history.find("SH/DX"), std::string::npos) << history;
    EXPECT_EQ(history.find("geheim123"), std::string::npos) << "the password was kept: " << history;
}

// The WAG logger's cluster page: chosen below the log it connects, and its list follows the spots.
class TWagClusterRoadTest : public TContestRoadTest {
protected:
    void SetUp() override {
        TContestRoadTest::SetUp();
        if (HasFatalFailure()) return;
        Node.Listen();
        Prepare([&] { Node.WriteSetup(); });
        SeedContestLog('W', "WAG 2026", [](TContestHeaderRec& h) {
            h.EntrantKind = 'D';
            h.Category = 3;
            SetFieldStr(h.OwnDok, "I05");
            h.DateFrom = EncodeDayNumber(17, 10, 2026);
        });
    }

    void TearDown() override {
        TContestRoadTest::TearDown();
        Node.Stop();
    }

    TFakeNode Node;
};

TEST_F(TWagClusterRoadTest, ClusterPageFollowsTheNode) {
    InLoggingWindow("WAG-ContestLog", ContestLogWAGWindow, [&](TContestLogWAG& w) {
        QRadioButton* cluster = ChildWithText<QRadioButton>(w.radiounten.Handle(), "DX-Cluster");
        ASSERT_NE(cluster, nullptr);
        QTest::mouseClick(cluster, Qt::LeftButton, Qt::NoModifier, QPoint(6, cluster->height() / 2));
        QApplication::processEvents();
        ASSERT_TRUE(w.ClusterShown());
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        std::string burst;
        for (int n = 1; n <= 40; ++n)
            burst += TFakeNode::Spot(n);
        Node.Sends(burst);
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(w.BrowCluster, "OH40XX"); }))
            << "the list stayed on row " << w.BrowCluster.Grid.Row();
        // Without the cluster window and the entry window its page is the one the link asks for.
        EXPECT_EQ(ClusterCurrentPage(), w.BrowCluster.GetKeyNr());
    });
}

// The cluster window from the main menu: spots of stations far south are marked on its world map
// where the map shows their entity's locator (the map's own projection and bounds).
TEST_F(TClusterRoadTest, SpotMarkersStandOnTheEntitiesOfTheMap) {
    struct TSpotted {
        const char* Call;
        const char* Prefix;
        const char* Locator;
    };
    const TSpotted spotted[] = {{"ZS6ABC", "ZS", "KG33"}, {"LU1XX", "LU", "GF05"}, {"VK2XX", "VK", "QF56"},
                                {"OH2XX", "OH", "KP20"}};
    Prepare([&] {
        for (int16_t i = 0; i < 4; ++i)
            AddPrefixEntry(spotted[i].Prefix, spotted[i].Prefix, static_cast<int16_t>(400 + i), spotted[i].Locator);
    });
    StartProgram();
    Main->SetBounds(0, 0, 1200, 800);
    QApplication::processEvents();
    ClusterSpotRing.fill(ClusterSpotRingEntry{});

    WalkClusterWindow([&](TClusterBrow& window) {
        ASSERT_TRUE(window.panelKarteMitte.Visible());
        Click(window.btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        std::string lines;
        for (const TSpotted& s : spotted)
            lines += std::string("DX de DL1ABC:     14025.0  ") + s.Call + "        cq test                 1234Z\r\n";
        Node.Sends(lines);
        ASSERT_TRUE(WaitFor([&] { return ClusterRingCount() == 4; })) << ClusterRingCount() << " spots plotted";
        TPaintBox* image = MapViewImage(8);
        ASSERT_NE(image, nullptr);
        for (int i = 0; i < 4; ++i) {
            TLocatorCoords c;
            ASSERT_TRUE(LocatorToCoords(spotted[i].Locator, c, false));
            const double lon = c.EastWest == 'W' ? -std::fabs(c.Longitude) : std::fabs(c.Longitude);
            const double lat = c.NorthSouth == 'S' ? -std::fabs(c.Latitude) : std::fabs(c.Latitude);
            int x = 0, y = 0;
            MapLatLonToPixel(8, lon, lat, x, y);
            const ClusterSpotRingEntry& e = ClusterSpotRing[static_cast<size_t>(i)];
            EXPECT_NEAR(e.X, image->Left() + x, 1) << spotted[i].Call;
            EXPECT_NEAR(e.Y, image->Top() + y, 1) << spotted[i].Call;
            // The marker on the panel is centred there.
            ASSERT_GT(window.SpotMarkers.size(), static_cast<size_t>(i));
            const TClusterPanel& marker = *window.SpotMarkers[static_cast<size_t>(i)];
            EXPECT_NEAR(marker.Top() + marker.Height() / 2, image->Top() + y, 1) << spotted[i].Call;
            EXPECT_NEAR(marker.Left() + marker.Width() / 2, image->Left() + x, 1) << spotted[i].Call;
        }
        Click(window.btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
    });
}

// The cluster window from the main menu on its monitor: "Verbinden", and the node's first lines switch
// the window to that connection's monitor, with its text line for sending.
TEST_F(TClusterRoadTest, FirstLinesOfAConnectionShowItsMonitor) {
    StartProgram();
    std::string header, label;
    uint16_t key = 0;
    bool telnet1 = false, textLine = false;
    WalkClusterWindow([&](TClusterBrow& window) {
        ASSERT_EQ(window.Brow.GetKeyNr(), 1);
        Click(window.btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        Node.Sends("Hello DL1XYZ, this is Node\r\n");
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(window.Brow, "Hello DL1XYZ"); }));
        key = window.Brow.GetKeyNr();
        header = window.Brow.Header;
        telnet1 = window.rMOnitorTelnet1.Checked();
        textLine = window.panelclustertext.Visible();
        label = window.Label1.Caption();
        Click(window.btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
    });
    EXPECT_TRUE(telnet1);
    EXPECT_EQ(key, 9);
    EXPECT_NE(header.find("Telnet 1 - Monitor"), std::string::npos) << header;
    EXPECT_TRUE(textLine);
    EXPECT_EQ(label, "Telnet1 - Eingabe Text :");
}

// The statistics table of the cluster window shows the entity of the spot under the cursor, wherever
// the operator puts it: a click on a row, the arrow keys.
TEST_F(TClusterRoadTest, StatisticsFollowTheCursorThroughTheSpots) {
    const std::pair<const char*, const char*> spotted[] = {{"ZS6ABC", "ZS"}, {"LU1XX", "LU"}, {"OH2XX", "OH"}};
    Prepare([&] {
        AddPrefixEntry("ZS", "ZS", 462, "KG33");
        AddPrefixEntry("LU", "LU", 100, "GF05");
        AddPrefixEntry("OH", "OH", 224, "KP20");
    });
    StartProgram();
    Main->SetBounds(0, 0, 1200, 800);
    QApplication::processEvents();
    WalkClusterWindow([&](TClusterBrow& window) {
        ASSERT_TRUE(window.panelStat.Visible());
        Click(window.btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return Node.Peer != nullptr && ClusterChannelStarted[1]; }));
        std::string lines;
        for (const auto& [call, prefix] : spotted)
            lines += std::string("DX de DL1ABC:     14025.0  ") + call + "        cq test                 1234Z\r\n";
        Node.Sends(lines);
        ASSERT_TRUE(WaitFor([&] { return CurrentRowShows(window.Brow, "OH2XX"); }));
        Click(window.btnDXSpot);
        TStringGrid& grid = window.Brow.Grid;
        auto entityShown = [&] { return window.lStatDXCC.Caption().substr(0, 2); };

        const int zs = RowShowing(grid, "ZS6ABC");
        ASSERT_GT(zs, 0);
        ClickCell(grid, grid.ColCount() - 1, zs);
        EXPECT_EQ(entityShown(), "ZS") << "after the click";
        Key(grid, Qt::Key_Down);
        EXPECT_EQ(entityShown(), "LU") << "after the arrow down";
        Key(grid, Qt::Key_Down);
        EXPECT_EQ(entityShown(), "OH") << "after the second arrow down";
        Key(grid, Qt::Key_Up);
        EXPECT_EQ(entityShown(), "LU") << "after the arrow up";
        Node.Sends("DL1ABC de DB0XYZ  1234Z dxcluster >\r\n");
        ASSERT_TRUE(WaitFor([&] { return window.Brow.Grid.RowCount() > 0; }));
        Settle();
        Click(window.btnTrennen);
        ASSERT_TRUE(WaitFor([&] { return !ClusterPortOpen[2]; }));
    });
    // Back on the DX page after the monitor: the table shows the entity of the spot the page puts its
    // cursor on, not the one looked at before.
    WalkClusterWindow([&](TClusterBrow& window) {
        Click(window.btnDXSpot);
        std::string expected;
        for (const auto& [call, prefix] : spotted)
            if (CurrentRowShows(window.Brow, call)) expected = prefix;
        ASSERT_FALSE(expected.empty()) << "the cursor is on no spot";
        EXPECT_EQ(window.lStatDXCC.Caption().substr(0, 2), expected) << "on the page's first cursor row";
    });
}

// A fresh installation: no cluster setup stored, so the TNC channel is on, as the setup's defaults
// have it. The first "Verbinden" in the cluster window, with no TNC at the port, says in German which
// port did not open and where it is set, and the window shows no connection. The port it names is
// the one the set-up page then shows.
class TFreshClusterRoadTest : public TClusterWindowRoad {
protected:
    void TearDown() override {
        for (int port = 1; port <= 2; ++port)
            SetComPortDevice(port, "");
        TClusterWindowRoad::TearDown();
    }
};

TEST_F(TFreshClusterRoadTest, FirstConnectNamesTheTncPortAndWhereItIsSet) {
    // No serial device answers at the ports of this machine's TNC.
    for (int port = 1; port <= 2; ++port)
        SetComPortDevice(port, Dir.File("kein-tnc"));
    StartProgram();
    std::string caption, label, setupPort;
    WalkClusterWindow([&](TClusterBrow& window) {
        Responder.AnswerButton("OK");
        Click(window.btnTrennen);
        Settle();
        caption = window.btnTrennen.Caption();
        label = window.labeltrennen.Caption();
        EXPECT_EQ(window.shapeTrennen.Brush().Color, clRed);
        EXPECT_FALSE(ClusterPortOpen[0]);
        EXPECT_FALSE(ClusterChannelStarted[0]);
        // The operator looks up the port on the set-up page.
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(TClustersetup::Active, nullptr);
            setupPort = TClustersetup::Active->comboPort.Text();
        });
        Click(window.btnSetup);
    });
    EXPECT_EQ(caption, "Verbinden");
    EXPECT_EQ(label, "getrennt");
    EXPECT_EQ(setupPort, "COM 2");
    ASSERT_EQ(Responder.Texts().size(), 1u);
    const std::string said = Responder.Texts()[0];
    EXPECT_EQ(said, TncPortErrorText(2));
    for (const char* part :
         {"COM2", "Setup", "DX-Cluster-Setup", "serieller Port", "TNC - Schnittstelle aktivieren"})
        EXPECT_NE(said.find(part), std::string::npos) << part;
    EXPECT_EQ(said.find("Error"), std::string::npos);
}

} // namespace
