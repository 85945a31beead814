// The satellite map window over map view slot 5: marked satellites with their markers, legend and
// combo box, following one satellite, the ground track and its speed, the fast-forward preview, the
// messages, and a minute of simulated time with 15 satellites.
#include "maps/satkarteqv.h"

#include "maps/mapviews.h"
#include "maps/satoverlay.h"
#include "platform/os/osclock.h"
#include "platform/vcl/keys.h"
#include "tests/sat/sat_fixture.h"

#include <QImage>

#include <cstring>
#include <functional>

namespace {

// Runs the satellite map window inside its modal call and checks it from there. The fixture fixes
// clock and observer position, StoreSatellites writes records to the satellite file through the
// global SatelliteBuffer, and Run opens the window and hands it to the test's lambda. The tests
// store their records before Run, call the click handlers directly and read the outcome from the
// shared overlay slot, the view's satellite table and the window's controls.
const char* const NoSatellite = " Kein Satellit ausgew\xE4hlt.";

class TSatMapTest : public TSatTest {
protected:
    // The overlay slot exists apart from the window, so State and FollowedBlock are reset here;
    // otherwise a satellite followed in one test could carry over into the next. The clock stands
    // at 12:00:10, which makes positions and the caption repeatable.
    void SetUp() override {
        TSatTest::SetUp();
        OsSetClockOverride([] {
            TOsLocalTime t;
            t.Year = 2026;
            t.Month = 12;
            t.Day = 13;
            t.Hour = 12;
            t.Minute = 0;
            t.Second = 10;
            return t;
        });
        OwnLatitude = 52.5;
        OwnLongitude = 13.4;
        SatOverlay(SatMapSlot).State = 0;
        SatOverlay(SatMapSlot).FollowedBlock = 0;
    }
    // The overlay and the clock override were set up on top of the base fixture, so they go before
    // the base is torn down.
    void TearDown() override {
        SatViewFreeOverlay(SatViews, SatMapSlot);
        OsSetClockOverride({});
        TSatTest::TearDown();
    }

    // count low-earth satellites "SAT01".. spread over the sky; the first `marked` are marked.
    static void StoreSatellites(int count, int marked, bool moon = false) {
        ASSERT_TRUE(OpenSatelliteFile());
        for (int i = 1; i <= count; ++i) {
            // The padding keeps names at five characters up to 99: 9 gives SAT09, 10 gives SAT10.
            const std::string name = (i < 10 ? "SAT0" : "SAT") + std::to_string(i);
            // The varying values grow with i, so no two records share an orbit: i = 3 gives 59,
            // 60, 72 and 14.35.
            TSatelliteRec rec = MakeSatellite(name, 26345.5L, 50 + 3 * i, 20.0L * i, 0.001L, 90, 24.0L * i,
                                              14.2L + 0.05L * i);
            rec.MarkFlag = i <= marked ? 1 : 0;
            std::memcpy(SatelliteBuffer, &rec, sizeof rec);
            // AddRecord takes no argument. The record travels through SatelliteBuffer, which has
            // to be filled before each call.
            SatelliteFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        if (moon) {
            // The Moon is known by its name, which its test puts into ActiveSatelliteName to have
            // the window open on it.
            TSatelliteRec rec = MakeSatellite("Moon", 26345.5L, 5, 0, 0.05L, 0, 0, 0.0366L);
            std::memcpy(SatelliteBuffer, &rec, sizeof rec);
            SatelliteFile->AddRecord();
        }
        CloseSatelliteFile();
    }

    // Opens the map and runs check inside it.
    void Run(const std::function<void(Tsatmapqv&)>& check) {
        bool ran = false;
        // The checks have to run as the modal answer, because satmapqv is null again once
        // ShowSatelliteMap returns. A fatal assertion inside check leaves only check, so ran still
        // turns true; it stays false if the modal call never came or the window was missing.
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(satmapqv, nullptr);
            // On screen (offscreen here): hidden slots do not tick.
            satmapqv->Show();
            Application.ProcessMessages();
            check(*satmapqv);
            ran = true;
        });
        ShowSatelliteMap(nullptr);
        EXPECT_TRUE(ran);
        EXPECT_EQ(satmapqv, nullptr);
        EXPECT_FALSE(SatViewExists(SatMapSlot));
    }

    // Returns a reference, so tests can also set values such as TimeStep between ticks.
    static TSatOverlaySlot& O() { return SatOverlay(SatMapSlot); }
};

} // namespace

TEST_F(TSatMapTest, FifteenMarkersLegendAndComboOfMarkedSatellites) {
    // Sixteen marked satellites are one more than the fifteen marker places, and the seventeenth
    // is not marked. SAT16 and SAT17 must therefore both be missing from the combo box.
    StoreSatellites(17, 16);
    Run([](Tsatmapqv& w) {
        EXPECT_EQ(O().BlockCount, 16);
        EXPECT_EQ(O().State, 2);
        ASSERT_EQ(w.satcombo.Items().size(), 15u);
        EXPECT_EQ(w.satcombo.Items().front(), "SAT01");
        EXPECT_EQ(w.satcombo.Items().back(), "SAT15");
        EXPECT_EQ(w.satcombo.ItemIndex(), -1);
        EXPECT_GT(O().AreaWidth, 100);
        // Markers, psat and lsat count from 1, while the view's Table counts from 0, so marker 1
        // belongs to Table[0].
        for (int k = 1; k <= 15; ++k) {
            const TShape* marker = O().Markers[static_cast<size_t>(k)].get();
            ASSERT_NE(marker, nullptr);
            EXPECT_TRUE(marker->Visible()) << k;
            EXPECT_EQ(marker->Brush().Color, MarkerColour(k)) << k;
            EXPECT_TRUE(w.psat[static_cast<size_t>(k)]->Visible()) << k;
            EXPECT_EQ(w.psat[static_cast<size_t>(k)]->Color(), MarkerColour(k)) << k;
            EXPECT_EQ(w.lsat[static_cast<size_t>(k)]->Caption(), (k < 10 ? "SAT0" : "SAT") + std::to_string(k));
        }
        // The marker sits on its satellite's pixel of the drawing area.
        const TSatelliteRec& first = SatViews.Slots[SatMapSlot - 1].Table[0];
        EXPECT_EQ(first.MarkerNo, 1);
        EXPECT_EQ(first.PixelX, SatPixelX(Ext(first.SubLongitude), O().AreaWidth));
        // The marker's left edge lies three pixels left of the satellite's pixel, counted from the
        // image's own edge: image at 10 and PixelX 200 give 207.
        EXPECT_EQ(O().Markers[1]->Left(), MapViewImage(SatMapSlot)->Left() + first.PixelX - 3);
        EXPECT_FALSE(w.pentfernung.Visible());
        // The caption carries the moment computed.
        EXPECT_EQ(w.Caption(), "SAT-Karte         13.12.2026    12:00");
    });
}

TEST_F(TSatMapTest, FollowingOneSatelliteAndBack) {
    StoreSatellites(5, 5);
    Run([this](Tsatmapqv& w) {
        // State 2 shows the marked satellites together, state 5 follows one of them, and btnMinus
        // leads from 5 back to 2.
        ASSERT_EQ(O().State, 2);
        // The ground track needs one satellite.
        Responder.AnswerIndex(0);
        w.btnBahnkurveClick(&w.btnBahnkurve);
        EXPECT_EQ(Responder.Texts().back(), NoSatellite);
        EXPECT_EQ(O().TrackRunning, 0);
        // Legend panel 3, marker 4 and the combo box each follow their satellite.
        w.psat1Click(w.psat[3].get());
        EXPECT_EQ(O().State, 5);
        EXPECT_EQ(O().FollowedBlock, 3);
        EXPECT_EQ(ActiveSatelliteName, "SAT03");
        EXPECT_TRUE(w.pentfernung.Visible());
        EXPECT_EQ(w.satcombo.Text(), "SAT03");
        EXPECT_FALSE(w.lsatsspr.Caption().empty());
        w.btnMinusClick(&w.btnMinus);
        EXPECT_EQ(O().State, 2);
        EXPECT_EQ(O().FollowedBlock, 0);
        // Click goes through the event assigned to the marker, so this also checks that the marker
        // is wired to its satellite.
        O().Markers[4]->Click();
        EXPECT_EQ(O().State, 5);
        EXPECT_EQ(O().FollowedBlock, 4);
        w.btnMinusClick(&w.btnMinus);
        // The combo box counts from 0 and the blocks from 1: index 1 is block 2, SAT02.
        w.satcombo.SetItemIndex(1);
        w.satcombo.OnChange(&w.satcombo);
        EXPECT_EQ(O().State, 5);
        EXPECT_EQ(O().FollowedBlock, 2);
        EXPECT_EQ(ActiveSatelliteName, "SAT02");
        // Only the followed footprint is painted: rows of the other blocks stay in their cells.
        EXPECT_EQ(SatName(SatViewCurrent(SatViews, SatMapSlot)), "SAT01");
    });
    EXPECT_EQ(Responder.Texts().size(), 1u);
}

TEST_F(TSatMapTest, GroundTrackSpeedAndPreviewSteps) {
    StoreSatellites(3, 0);
    Run([](Tsatmapqv& w) {
        // Without marks the window opens in state 0 on a single satellite, so the ground track
        // further down is allowed.
        ASSERT_EQ(O().State, 0);
        // Preview: each "+" adds 1/14000 day per tick, "-" takes it back down to 0.
        w.btnPlusClick(&w.btnPlus);
        EXPECT_EQ(w.btnPlus.Caption(), "+");
        EXPECT_TRUE(w.btnminus2.Visible());
        EXPECT_FALSE(w.btnBahnkurve.Visible());
        EXPECT_EQ(O().Timer->Interval(), 1);
        // 1/14000 day is about 6.2 seconds of simulated time per tick.
        EXPECT_DOUBLE_EQ(static_cast<double>(O().TimeStep), 1.0 / 14000);
        w.btnPlusClick(&w.btnPlus);
        EXPECT_DOUBLE_EQ(static_cast<double>(O().TimeStep), 2.0 / 14000);
        // From 2/14000 three clicks give 1/14000, 0 and 0 again, so the preview never runs
        // backwards. The tolerance absorbs what repeated subtraction leaves over.
        for (double expected : {1.0 / 14000, 0.0, 0.0}) {
            w.btnMinusClick(&w.btnminus2);
            EXPECT_NEAR(static_cast<double>(O().TimeStep), expected, 1e-12);
        }
        // A step of 0 does not end the preview. The timer stays fast until btnExit, which also
        // drops the simulated offset.
        EXPECT_EQ(O().Timer->Interval(), 1);
        w.btnExitClick(&w.btnExit);
        EXPECT_EQ(w.btnPlus.Caption(), ">>");
        EXPECT_EQ(O().Timer->Interval(), 10000);
        EXPECT_EQ(SatSlots[SatMapSlot].TimeOffset, 0);

        // Ground track: 2 steps a tick, "+" 1 -> 2 then by half up to 1000, "-" by half down to 1.
        w.btnBahnkurveClick(&w.btnBahnkurve);
        ASSERT_EQ(O().TrackRunning, 1);
        EXPECT_EQ(O().TrackSpeed, 2);
        EXPECT_EQ(O().Timer->Interval(), 1);
        EXPECT_FALSE(O().Markers[1]->Visible());
        EXPECT_GT(O().TrackElapsed, 0);
        // Half the speed is added and the fraction cut off: 3 gives 4, 9 gives 13, and 711 would
        // give 1066 but stops at 1000.
        const int ups[] = {3, 4, 6, 9, 13, 19, 28, 42, 63, 94, 141, 211, 316, 474, 711, 1000, 1000};
        for (int expected : ups) {
            w.btnPlusClick(&w.btnPlus);
            EXPECT_EQ(O().TrackSpeed, expected);
        }
        // Halving rounds up: 125 gives 63 and 63 gives 32. So 1 stays 1 and the speed cannot reach
        // 0.
        const int downs[] = {500, 250, 125, 63, 32, 16, 8, 4, 2, 1, 1};
        for (int expected : downs) {
            w.btnMinusClick(&w.btnminus2);
            EXPECT_EQ(O().TrackSpeed, expected);
        }
        O().TrackSpeed = 1;
        O().TrackSpeed = 2;
        w.btnMinusClick(&w.btnminus2);
        EXPECT_EQ(O().TrackSpeed, 1);
        // Half of 1, cut off, would add nothing; the step from 1 to 2 is what lets the speed rise
        // again.
        w.btnPlusClick(&w.btnPlus);
        EXPECT_EQ(O().TrackSpeed, 2);
        // The track draws yellow pixels into the map.
        for (int i = 0; i < 50; ++i)
            SatViewTick(SatViews, SatMapSlot);
        // This pointer is used again after the track has ended, so the same picture object has to
        // stay in place while its pixels are restored.
        const QImage* picture = MapViews[SatMapSlot].ViewPicture.get();
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->valid(O().TrackLastX, O().TrackLastY));
        EXPECT_EQ(picture->pixelColor(O().TrackLastX, O().TrackLastY), QColor(255, 255, 0));
        // Pause and resume, then end: the map is restored.
        w.btnstopClick(&w.btnstop);
        EXPECT_EQ(w.btnstop.Caption(), "Go");
        EXPECT_TRUE(w.btnExit.Visible());
        w.btnExitClick(&w.btnExit);
        EXPECT_EQ(O().TrackRunning, 0);
        EXPECT_TRUE(w.btnBahnkurve.Visible());
        EXPECT_EQ(w.btnstop.Caption(), "Stop");
        // TrackLastX and TrackLastY keep their values after the end, so this reads the very pixel
        // that was yellow before.
        EXPECT_NE(picture->pixelColor(O().TrackLastX, O().TrackLastY), QColor(255, 255, 0));
    });
}

TEST_F(TSatMapTest, NoGroundTrackForTheMoonAndEscapeAsks) {
    StoreSatellites(2, 0, true);
    ActiveSatelliteName = "Moon";
    Run([this](Tsatmapqv& w) {
        ASSERT_EQ(SatName(SatViewCurrent(SatViews, SatMapSlot)), "Moon");
        w.btnBahnkurveClick(&w.btnBahnkurve);
        EXPECT_EQ(O().TrackRunning, 0);
        // The interval would be 1 if the track had started.
        EXPECT_EQ(O().Timer->Interval(), 10000);
        // "alle markierten" without marked satellites.
        Responder.AnswerIndex(0);
        w.btnMinusClick(&w.btnMinus);
        EXPECT_EQ(Responder.Texts().back(), " Keine Satelliten markiert oder nur 1 Satellit vorhanden.");
        // Answering No keeps the window open, so its labels can still be read below.
        Responder.AnswerButton("&Nein");
        uint16_t key = VK_ESCAPE;
        w.FormKeyDown(&w, key, {});
        EXPECT_EQ(Responder.Texts().back(), "Sat-Karte schliessen?");
        // The Moon's data is shown, without illumination.
        EXPECT_FALSE(w.lsatentfernung.Caption().empty());
        EXPECT_EQ(w.lsatillum.Caption(), "");
    });
}

TEST_F(TSatMapTest, AMinuteOfSimulatedTimeWithFifteenSatellites) {
    StoreSatellites(15, 15);
    Run([](Tsatmapqv& w) {
        ASSERT_EQ(O().BlockCount, 16);
        // A copy, because the ticks rewrite the table row; now, further down, is a reference to
        // the same row.
        const TSatelliteRec first = SatViews.Slots[SatMapSlot - 1].Table[0];
        // Preview at 1/1440 day (one minute) a tick, ten ticks; the window handles its events between.
        w.btnPlusClick(&w.btnPlus);
        // Replaces the step set by the click with 1/14400 day, six seconds, so ten steps make up
        // the minute.
        O().TimeStep = 1.0L / 1440 / 10;
        int ticks = 0;
        // The limit of 30 ends the loop if the offset does not advance.
        while (SatSlots[SatMapSlot].TimeOffset < 1.0L / 1440 && ticks < 30) {
            SatViewTick(SatViews, SatMapSlot);
            Application.ProcessMessages();
            ++ticks;
        }
        // Ten steps are enough by the numbers; the slack allows for a rounded sum that falls just
        // short of the minute.
        EXPECT_LE(ticks, 12);
        EXPECT_EQ(w.Caption(), "SAT-Karte         13.12.2026    12:01");
        const TSatelliteRec& now = SatViews.Slots[SatMapSlot - 1].Table[0];
        // Folds both coordinates into one number, so a move in either one counts: 200,100 gives
        // 2000100 and 201,100 gives 2010100.
        EXPECT_NE(now.PixelX * 10000 + now.PixelY, first.PixelX * 10000 + first.PixelY);
        // Footprints are painted from the bright picture.
        const QImage* view = MapViews[SatMapSlot].ViewPicture.get();
        ASSERT_NE(view, nullptr);
        const QImage& bright = *O().BrightImage;
        int brightPixels = 0;
        for (int y = 0; y < O().AreaHeight; ++y) {
            const TSpanCell c = SatViewCell(SatMapSlot, 1, y);
            // Takes rows with at least one pixel strictly between the ends and samples the middle,
            // away from both: X1 = 10 and X2 = 20 give x = 15.
            if (c.Kind == 1 && c.X1 + 1 < c.X2 && c.X2 < O().AreaWidth) {
                const int x = (c.X1 + 1 + c.X2) / 2;
                if (view->pixel(x, y) == bright.pixel(x, y)) ++brightPixels;
            }
        }
        EXPECT_GT(brightPixels, 0);
        w.btnExitClick(&w.btnExit);
        EXPECT_EQ(SatSlots[SatMapSlot].TimeOffset, 0);
    });
}
