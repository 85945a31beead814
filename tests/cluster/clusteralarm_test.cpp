/*
 * Feeds cluster lines through the parser and checks what comes out on the alarm side: the sound
 * file chosen, the ring of map markers, the ticker lines and the pause after an alarm. Sounds are
 * recorded by the fixture's sink, while map, ticker and browsers are replaced by hooks that write
 * into static variables. Because the fixture resets all cluster state, each test switches on the
 * settings it needs before it parses a line.
 */
#include "tests/cluster/cluster_fixture.h"

namespace {

class ClusterAlarmTest : public TClusterTest {};

// For a DX spot the band letter picks the file, 'a' giving dx160.wav and 'i' dx10.wav, while 'j'
// gives the plain dx.wav. An IOTA spot gets its own sound whatever the band, and with no flag set
// the name is ok.wav.
TEST_F(ClusterAlarmTest, AlarmFileNames) {
    const struct {
        bool ok, iota, ann, wwv, spy, talk, isDx;
        char band;
        bool voice;
        const char* name;
    } cases[] = {
        {false, false, false, false, false, false, true, 'a', false, "dx160.wav"},
        {false, false, false, false, false, false, true, 'a', true, "dx160_voice.wav"},
        {false, false, false, false, false, false, true, 'j', false, "dx.wav"},
        {false, false, false, false, false, false, true, 'i', false, "dx10.wav"},
        {false, true, false, false, false, false, true, 'e', false, "IOTA.wav"},
        {true, false, true, false, false, false, false, 0, false, "ann.wav"},
        {true, false, false, true, false, false, false, 0, false, "wwv.wav"},
        {false, false, false, false, true, false, false, 0, false, "rr.wav"},
        {false, false, false, false, false, true, false, 0, false, "talk.wav"},
        {false, false, false, false, false, false, false, 0, false, "ok.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClusterAlarmFileName(c.ok, c.iota, c.ann, c.wwv, c.spy, c.talk, c.isDx, c.band, c.voice),
                  c.name);
}

TEST_F(ClusterAlarmTest, SpotAlarmsPlayThroughTheSinkOnlyWithSoundsOn) {
    // One file for each sound expected below, so that a missing entry in the record points to the
    // alarm logic.
    for (const char* name : {"dx160.wav", "dx160_voice.wav", "dx.wav", "IOTA.wav", "wwv.wav", "rr.wav"})
        MakeSound(name);
    ShowEverything();
    ClusterSettings.AlarmEveryDx = true;
    ClusterSettings.AlarmBand.fill(true);
    ClusterSettings.AlarmCw = ClusterSettings.AlarmSsb = true;
    ClusterSettings.AlarmIota = ClusterSettings.AlarmWwv = ClusterSettings.AlarmSpyWord = true;
    // Twenty words in slots of 61 bytes: a length byte and up to 60 characters. Only the first
    // slot is filled here.
    ClusterSpyWords = std::make_unique<std::array<std::array<uint8_t, 61>, 20>>();
    PutShortStr((*ClusterSpyWords)[0].data(), 60, "QRT");
    // Sounds off: alarms are marked, nothing plays.
    EXPECT_EQ(Parse("DX de DL1ABC:     1822.0  OH1XX        cq       1234Z").Alarm, 'J');
    EXPECT_TRUE(Sound.Played.empty());
    // Switched on only after the first spot, which shows that the 'J' mark does not depend on the
    // sound setting.
    ClusterSettings.AlarmSoundOn = true;
    Parse("DX de DL1ABC:     1823.0  OH2XX        cq       1234Z");
    ClusterSettings.AlarmVoice = true;
    Parse("DX de DL1ABC:     1824.0  OH3XX        cq       1234Z");
    ClusterSettings.AlarmVoice = false;
    Parse("DX de DL1ABC:     50110.0  OH4XX        cq       1234Z");
    // The EU-005 in the remark wins over the DX alarm, which is on for every spot, so IOTA.wav
    // plays and no band sound.
    Parse("DX de DL1ABC:     14260.0  OH5XX        EU-005   1234Z");
    Parse("WWV de W1AW <18>:   SFI=70, A=5, K=1");
    Parse("OH6XX going QRT now");
    EXPECT_EQ(Sound.Names(), (std::vector<std::string>{"dx160.wav", "dx160_voice.wav", "dx.wav", "IOTA.wav",
                                                       "wwv.wav", "rr.wav"}));
    const auto spots = Spots();
    // Five of the seven lines are DX spots; the WWV line and the free text add nothing to this
    // store.
    ASSERT_EQ(spots.size(), 5u);
    EXPECT_EQ(spots[1].Alarm, 'J');
    EXPECT_EQ(spots[4].Alarm, 0); // an IOTA alarm marks the line, not the archive
}

TEST_F(ClusterAlarmTest, SpotRing) {
    // One more than the ring holds: number 1 drops out, leaving 2 at the front and 101 at the end.
    for (int i = 1; i <= 101; ++i)
        ClusterRingAdd(static_cast<uint16_t>(i), 5, 1000 + i, false, i, 15);
    EXPECT_EQ(ClusterRingCount(), 100);
    EXPECT_EQ(ClusterSpotRing[0].SeqNo, 2);
    EXPECT_EQ(ClusterSpotRing[99].SeqNo, 101);
    // Lifetime 0 counts as 15 minutes: 14 minutes old stays, 16 minutes old goes.
    ClusterSpotRing.fill(ClusterSpotRingEntry{});
    ClusterRingAdd(10, 10, 0, true, 1, 0);
    ClusterRingAdd(20, 10, 60000, false, 2, 0);
    // Times run at 6000 per minute. At this third entry the first is 144000 old, or 24 minutes,
    // and is removed; the second is 84000 old, or 14 minutes, and stays.
    ClusterRingAdd(30, 10, 60000 + 14 * 6000, false, 3, 0);
    EXPECT_EQ(ClusterRingCount(), 2);
    EXPECT_EQ(ClusterSpotRing[0].SeqNo, 2);
    EXPECT_EQ(ClusterSpotRing[1].SeqNo, 3);
}

TEST_F(ClusterAlarmTest, PlottedSpotGoesThroughTheMapHook) {
    static int draws = 0;
    // Statics keep their value between runs in one process, so the counter is set back at the
    // start.
    draws = 0;
    // The map hands back the point's pixel; the ring keeps it as given.
    static double lonSeen = 0, latSeen = 0;
    ClusterMapPointHook = [](double lon, double lat, int& x, int& y) {
        lonSeen = lon, latSeen = lat;
        x = 400, y = 120;
        return true;
    };
    ClusterDrawSpotMarkersHook = [] { ++draws; };
    // Without this record OH2XX has no entity and so no position. The square KP20 covers longitude
    // 24 to 26 and latitude 60 to 61, hence the expected 25 and 60 within one degree.
    AddPrefixRecord("OH", "OH", "Finland", "15", "18", "EU", "KP20");
    ShowEverything();
    Parse(ExampleSpot);
    ASSERT_EQ(ClusterRingCount(), 1);
    EXPECT_EQ(draws, 1);
    // The unary plus passes a temporary value, so EXPECT_EQ does not bind a reference to the
    // record member itself.
    EXPECT_EQ(ClusterSpotRing[0].SeqNo, +ClusterLineBuffer().SeqNo);
    EXPECT_NEAR(lonSeen, 25, 1);
    EXPECT_NEAR(latSeen, 60, 1);
    EXPECT_EQ(ClusterSpotRing[0].X, 400);
    EXPECT_EQ(ClusterSpotRing[0].Y, 120);
    // An unresolved entity gives no marker.
    Parse("DX de DL1ABC:     14026.0  ZZ9ZZ        cq       1234Z");
    // The count stays at the one marker from the first spot.
    EXPECT_EQ(ClusterRingCount(), 1);
}

TEST_F(ClusterAlarmTest, TickerLines) {
    // The time 45240 is in seconds of the day: 12 * 3600 + 34 * 60, or 12:34. The last argument
    // selects the final column: 2 the island reference, 1 the time, 0 the entity prefix.
    EXPECT_EQ(ClusterTickerLineOf('J', ExampleSpot, "OH2XX", 45240, "EU005", "OH", 2),
              "OH2XX       14025.0 EU005 ");
    EXPECT_EQ(ClusterTickerLineOf('J', ExampleSpot, "OH2XX", 45240, "", "OH", 1),
              "OH2XX       14025.0 12:34");
    EXPECT_EQ(ClusterTickerLineOf('J', ExampleSpot, "OH2XX", 45240, "", "OH", 0), "OH2XX       14025.0 OH ");
    // With no call there are no columns to build, and the text passes through unchanged.
    EXPECT_EQ(ClusterTickerLineOf(0, "TO ALL DE X: y", "", 0, "", "", 0), "TO ALL DE X: y");
    static std::array<std::string, 6> shown;
    static uint32_t panel = 1;
    ClusterShowTickerHook = [](const std::array<std::string, 6>& lines, const std::array<uint32_t, 6>&,
                               uint32_t p) {
        shown = lines;
        panel = p;
    };
    ShowEverything();
    ClusterSettings.TickerDx = true;
    Parse(ExampleSpot);
    ClusterShowAlarmLine();
    // The newest line stands at index 5, the last of six.
    EXPECT_EQ(shown[5].substr(0, 5), "OH2XX");
    EXPECT_EQ(ClusterTickerColours[5], 0x00FF0000u);
    Parse("plain line");
    ClusterShowAlarmLine(); // does not qualify
    // Had the plain line been accepted, the spot would have moved up from index 5 to index 4.
    EXPECT_EQ(ClusterTickerLines[4], "");
    // With a channel started, clearing the ticker shows the two waiting messages. They go only to
    // the hook; the stored lines are empty afterwards.
    ClusterChannelStarted[1] = true;
    ClusterClearTicker();
    EXPECT_EQ(shown[0], "Cluster auf Empfang...");
    EXPECT_EQ(shown[1], "warte auf DX-Spots...");
    EXPECT_EQ(panel, 0x02E2E9FCu);
    EXPECT_EQ(ClusterTickerLines[5], "");
}

TEST_F(ClusterAlarmTest, RefreshPausesAfterAnAlarmOnlyWhenSet) {
    static int refreshes = 0;
    refreshes = 0;
    ClusterRefreshBrowsersHook = [] { ++refreshes; };
    ClusterRefreshViews(true);
    EXPECT_FALSE(ClusterPaused);
    // From here an alarm may pause the display, but a refresh without one still must not.
    ClusterSettings.PauseOnAlarm = true;
    ClusterRefreshViews(false);
    EXPECT_FALSE(ClusterPaused);
    ClusterRefreshViews(true);
    EXPECT_TRUE(ClusterPaused);
    ClusterRefreshViews(false);
    // Four calls give three refreshes: the call that sets the pause still refreshes, the one after
    // it no longer does.
    EXPECT_EQ(refreshes, 3);
    // The fixture leaves the page hook null, and page 1 is then the answer.
    EXPECT_EQ(ClusterCurrentPage(), 1);
}

} // namespace
