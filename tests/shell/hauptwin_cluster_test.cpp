/*
 * Drives the main window's cluster code without a network. The tests call the window's timer and
 * telnet handlers by hand and read the outcome from the per-channel globals, the timers' enabled
 * state and a hook that records lamp states. Those globals outlive a window, so the fixture resets
 * them after each test.
 */
#include "cluster/clusterlink.h"
#include "shell/hauptwin.h"
#include "tests/shell/shell_fixture.h"

#include <vector>

namespace {

class THauptWinClusterTest : public TShellTest {
protected:
    void TearDown() override {
        ClusterLampHook = nullptr;
        ClusterChannelStarted.fill(false);
        ClusterPortOpen.fill(false);
        ClusterPending.fill(std::string());
        ClusterPromptLine.fill(std::string());
        ClusterReceived.fill(std::string());
        TShellTest::TearDown();
    }
    // Static, so that the captureless lambda stored in ClusterLampHook can reach it. It outlives a
    // test, hence the clear before use.
    static inline std::vector<TClusterLamp> Lamps;
};

// The inner scope destroys the window before the last two checks, which expect the poll hook and
// the telnet handler to be gone with it.
TEST_F(THauptWinClusterTest, TimersAndTheirHooks) {
    {
        TqvHauptWin window;
        ASSERT_TRUE(window.DatabasesOpen);
        EXPECT_FALSE(window.ClusterTimer.Enabled());
        EXPECT_EQ(window.ClusterTimer.Interval(), 100);
        EXPECT_TRUE(window.TimerClusterUeberwachung.Enabled());
        EXPECT_EQ(window.TimerClusterUeberwachung.Interval(), 100);
        EXPECT_FALSE(window.timerclusteranzeige.Enabled());
        EXPECT_EQ(window.timerclusteranzeige.Interval(), 1000);
        // The link starts the poll timer on connect and the display timer on received data.
        ASSERT_NE(ClusterPollTimerHook, nullptr);
        ClusterPollTimerHook(true);
        EXPECT_TRUE(window.ClusterTimer.Enabled());
        ClusterReceived[1] = "x";
        ClusterReceiveText(1);
        EXPECT_TRUE(window.timerclusteranzeige.Enabled());
        Lamps.clear();
        ClusterLampHook = [](TClusterLamp lamp) {
            Lamps.push_back(lamp);
            return true;
        };
        // One call is enough to switch the display timer off again; it runs once per start, not
        // periodically.
        window.timerclusteranzeigeTimer(&window);
        EXPECT_FALSE(window.timerclusteranzeige.Enabled());
        // No channel open and a lamp window shown: red, the flags cleared and the poll stopped.
        ClusterChannelStarted[0] = true;
        window.TimerClusterUeberwachungTimer(&window);
        // Compares the whole list, so exactly these two states may have been reported since the
        // clear, in this order.
        EXPECT_EQ(Lamps, (std::vector<TClusterLamp>{TClusterLamp::BackToGreen, TClusterLamp::Disconnected}));
        EXPECT_FALSE(ClusterChannelStarted[0]);
        EXPECT_FALSE(window.ClusterTimer.Enabled());
        // One open port, here channel 2, is enough for the connected state.
        ClusterPortOpen[2] = true;
        window.TimerClusterUeberwachungTimer(&window);
        EXPECT_EQ(Lamps.back(), TClusterLamp::Connected);
        ClusterPortOpen[2] = false;
    }
    EXPECT_EQ(ClusterPollTimerHook, nullptr);
    EXPECT_FALSE(ClusterEventHandlers.TelnetDataAvailable);
}

// The second argument of TelnetSessionConnected is the error code: 7 leaves the channel unmarked,
// 0 marks it as started. A repeated success keeps the mark, and only the close clears it.
TEST_F(THauptWinClusterTest, LoginLinesOncePerConnection) {
    TqvHauptWin window;
    // A failed connection sends nothing and marks nothing.
    window.TelnetSessionConnected(1, 7);
    EXPECT_FALSE(ClusterChannelStarted[1]);
    window.TelnetSessionConnected(1, 0);
    EXPECT_TRUE(ClusterChannelStarted[1]);
    window.TelnetSessionConnected(1, 0);
    EXPECT_TRUE(ClusterChannelStarted[1]);
    window.TelnetSessionClosed(1);
    EXPECT_FALSE(ClusterChannelStarted[1]);
    // Data of a connection that is not open is not parsed.
    window.TelnetDataAvailable(2, "DX de DL1ABC:  14025.0  OH2XX   cq  1234Z\r\n");
    EXPECT_TRUE(ClusterReceived[2].empty());
    EXPECT_FALSE(ClusterNewData);
}

} // namespace
