// The world atlas window offscreen: layer boxes that exclude each other, "nur DL", the map area with
// the degree grid, Esc per mode, the pointer readout, the zoom box, the map popup's click position and
// the QSO view of mode 1.
#include "maps/kartegross.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/numkeys.h"
#include "maps/mapviews.h"
#include "platform/vcl/keys.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Shared setup for tests on one global slot, MapViews[AtlasSlot], and a few global settings. SetUp
// saves the settings it changes and starts from a fixed station, no layers and a rectangular view;
// TearDown puts the saved values back, so a test may change those settings freely.
class TKarteGrossTest : public ::testing::Test {
protected:
    void SetUp() override {
        SavedCall = OwnCall;
        SavedLocator = OwnLocator;
        SavedLayers = BigMapLayers;
        SavedFennick = UseFennickData;
        OwnCall = "DL1ABC";
        OwnLocator = "JO62MM";
        UseFennickData = false;
        BigMapLayers = TBigMapLayers{};
        MapViews[AtlasSlot].Projection = mpRectangular;
        MapViews[AtlasSlot].EntityRecord = TPrefixRecord{};
    }
    void TearDown() override {
        // The window goes first, while its map slot and the test's settings are still in place;
        // then the slot is freed and the settings return.
        Form.reset();
        FreeMapView(AtlasSlot);
        OwnCall = SavedCall;
        OwnLocator = SavedLocator;
        BigMapLayers = SavedLayers;
        UseFennickData = SavedFennick;
        KarteGrossForm = nullptr;
    }
    // Builds the window in the given mode and returns a reference that holds until Form is reset
    // or Open runs again. Bounds and Mode are set a second time after InitMapWindow and the change
    // to wsNormal, so the closing FormResize lays out exactly 1300 x 900 in the requested mode,
    // whatever the steps before did to them.
    TKarteGrossForm& Open(uint8_t mode) {
        Form = std::make_unique<TKarteGrossForm>(mode);
        KarteGrossForm = Form.get();
        Form->SetBounds(0, 0, 1300, 900);
        Form->InitMapWindow();
        Form->SetWindowState(wsNormal);
        Form->SetBounds(0, 0, 1300, 900);
        Form->Mode = mode;
        Form->FormResize(nullptr);
        return *Form;
    }
    std::unique_ptr<TKarteGrossForm> Form;
    TScriptedResponder Responder;
    std::string SavedCall, SavedLocator;
    TBigMapLayers SavedLayers;
    bool SavedFennick = false;
};

TEST_F(TKarteGrossTest, CaptionsAndHiddenControls) {
    TKarteGrossForm& f = Open(2);
    EXPECT_EQ(f.Caption(), "Quorvante - Weltatlas");
    EXPECT_EQ(f.MenueBeenden.Caption(), "    zum Hauptmen\xFC");
    EXPECT_EQ(f.lCall.Caption(), "DL1ABC");
    EXPECT_FALSE(f.combowie.Visible());
    EXPECT_FALSE(f.btnLocStat.Visible());
    EXPECT_FALSE(f.MenueDXCC.Visible());
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break the "f" of "fix" would become part of \xE4. The "c" after \xFC below needs the same
    // break.
    EXPECT_EQ(f.btnPrefix.Caption(), "Pr\xE4"
                                     "fix (nach Zoom)");
    // This second window is only constructed, not opened, so its caption must come from the
    // constructor's mode argument alone. KarteGrossForm still points to the first one.
    TKarteGrossForm other(1);
    EXPECT_EQ(other.MenueBeenden.Caption(), "    zur\xFC"
                                            "ck");
}

TEST_F(TKarteGrossTest, LayerBoxesExcludeEachOther) {
    TKarteGrossForm& f = Open(0);
    f.btnPolitisch.SetChecked(true);
    // SetChecked alone has to trigger the exclusion, with no click simulated. Both pairs are tried
    // in both directions, since either box may be the one that gives way.
    f.btnPhysis.SetChecked(true);
    EXPECT_FALSE(f.btnPolitisch.Checked());
    f.btnPolitisch.SetChecked(true);
    EXPECT_FALSE(f.btnPhysis.Checked());
    f.btnCQ.SetChecked(true);
    f.btnITU.SetChecked(true);
    EXPECT_FALSE(f.btnCQ.Checked());
    f.btnCQ.SetChecked(true);
    EXPECT_FALSE(f.btnITU.Checked());
    // Under RedrawLock the boxes do nothing to each other.
    MapViews[AtlasSlot].RedrawLock = true;
    // CQ is on and ITU off from the step before, so without the lock this call would clear CQ.
    f.btnITU.SetChecked(true);
    EXPECT_TRUE(f.btnCQ.Checked());
    MapViews[AtlasSlot].RedrawLock = false;
}

TEST_F(TKarteGrossTest, NurDlGreysOutTheWorldLayers) {
    TKarteGrossForm& f = Open(2);
    // The window starts in mode 2, so the 0 expected next shows that the box itself changes the
    // mode.
    f.btnDL.SetChecked(true);
    EXPECT_EQ(f.Mode, 0);
    for (TCheckBox* b : {&f.btnCQ, &f.btnITU, &f.btnPrefix, &f.btnLighthouse, &f.btnPolitisch})
        EXPECT_FALSE(b->Enabled()) << b->Caption();
    f.btnDL.SetChecked(false);
    for (TCheckBox* b : {&f.btnCQ, &f.btnITU, &f.btnPrefix, &f.btnLighthouse, &f.btnPolitisch})
        EXPECT_TRUE(b->Enabled()) << b->Caption();
}

TEST_F(TKarteGrossTest, DegreeGridMovesTheMapAreaDownAndRight) {
    TKarteGrossForm& f = Open(0);
    // Taken as a copy, because switching the grid on lays the map area out anew in the same slot.
    const TMapRect without = MapViews[AtlasSlot].ViewRect;
    f.btnGradnetz.SetChecked(true);
    const TMapRect with = MapViews[AtlasSlot].ViewRect;
    EXPECT_EQ(with.Top - without.Top, 10);
    EXPECT_EQ(with.Left - without.Left, 20);
    // Of these 25 pixels the grid accounts for 20, which leaves a 5 pixel gap without it. In the
    // line below, 10 of the 25 belong to the grid and 15 remain.
    EXPECT_EQ(with.Left, f.Image2.Width() + 25);
    EXPECT_EQ(with.Top, f.lCall.Top() + f.lCall.Height() + 10 + 15);
}

TEST_F(TKarteGrossTest, EscapeClosesModeOneAtOnceAndAsksOtherwise) {
    for (uint8_t mode : {0, 2}) {
        // A new responder for each pass, so Texts() holds just this mode's question and the count
        // of 1 is exact.
        TScriptedResponder answers;
        TKarteGrossForm& f = Open(mode);
        f.Show();
        // The answer has to be queued before the key is sent, because the question is asked and
        // answered inside FormKeyDown.
        answers.AnswerButton("&Nein");
        uint16_t key = VK_ESCAPE;
        f.FormKeyDown(nullptr, key, 0);
        ASSERT_EQ(answers.Texts().size(), 1u);
        EXPECT_EQ(answers.Texts()[0], "Karte schliessen?");
        EXPECT_TRUE(f.Visible()) << int(mode);
        answers.AnswerButton("&Ja");
        // Set again so that the second call does not depend on what the handler left in the
        // variable.
        key = VK_ESCAPE;
        f.FormKeyDown(nullptr, key, 0);
        EXPECT_FALSE(f.Visible()) << int(mode);
        // The next pass opens a window on the same slot, so this one is taken down in the order
        // TearDown uses.
        Form.reset();
        FreeMapView(AtlasSlot);
    }
    TKarteGrossForm& f = Open(1);
    f.Show();
    uint16_t key = VK_ESCAPE;
    f.FormKeyDown(nullptr, key, 0);
    // Mode 1 must close without a question; no answer was queued for one.
    EXPECT_TRUE(Responder.Texts().empty());
    EXPECT_FALSE(f.Visible());
}

TEST_F(TKarteGrossTest, PointerReadoutAndOutsideTheMap) {
    TKarteGrossForm& f = Open(0);
    TMapViewSlot& s = MapViews[AtlasSlot];
    // Berlin about 300 pixels right and 200 down of the view's corner.
    s.Zoom = 0.5;
    // With the pointer at 300, 200 this addresses map pixel 6544, 1366 at zoom 0.5.
    s.ScrollX = 6244;
    s.ScrollY = 1166;
    // A fixed day keeps the sun times independent of the date of the run; the same 172 goes into
    // the expected readout below.
    f.SunDay = 172;
    double lon = 0, lat = 0;
    ASSERT_TRUE(MapPixelToLatLon(AtlasSlot, 300, 200, false, lon, lat));
    f.UpdateReadout(300, 200);
    const TAtlasReadout r = AtlasReadoutOf(lon, lat, false, "JO62MM", 172);
    // The label names are crossed against their contents: lLatitude shows the longitude (13
    // degrees for Berlin) and lLongitude the latitude (52 degrees).
    EXPECT_EQ(f.lLatitude.Caption(), r.Longitude);
    EXPECT_EQ(f.lLongitude.Caption(), r.Latitude);
    EXPECT_EQ(f.lLatitude.Caption().substr(0, 3), "13:");
    EXPECT_EQ(f.lLongitude.Caption().substr(0, 3), "52:");
    EXPECT_EQ(f.lLocator.Caption().substr(0, 4), "JO62");
    // std::stoi reads the leading number and ignores text after it, but throws if the caption does
    // not start with a number.
    EXPECT_LT(std::stoi(f.lEntf.Caption()), 20);
    EXPECT_EQ(f.lSonne.Caption(), r.Sun);
    EXPECT_EQ(f.lSonne.Caption().substr(5, 3), " - ");
    // Beyond the visible map the labels stay as they are.
    int vw = 0, vh = 0;
    MapVisibleSize(AtlasSlot, false, vw, vh);
    f.UpdateReadout(vw + 5, 10);
    EXPECT_EQ(f.lLongitude.Caption(), r.Latitude);
}

TEST_F(TKarteGrossTest, SmallZoomBoxIsDiscardedAndRightClickRemembersThePoint) {
    TKarteGrossForm& f = Open(0);
    // Drawn once before the zoom is noted, so whatever the drawing does to the slot is already
    // part of the value compared later.
    f.RedrawMap();
    TMapViewSlot& s = MapViews[AtlasSlot];
    const double zoom = s.Zoom;
    f.btnZoomRect.SetDown(true);
    // The handler is called by hand after the button is put down; it must leave the window in box
    // mode, not lens mode.
    f.btnZoomRectClick(nullptr);
    EXPECT_FALSE(f.ZoomLensMode);
    f.MapMouseDown(true, 100, 100);
    EXPECT_TRUE(f.ZoomBox.Visible());
    // This box is 1 x 5 pixels, too small to count as a zoom box. The one further down is 100 x 50
    // and does zoom.
    f.MapMouseMove(true, 101, 105);
    f.MapMouseUp(101, 105);
    EXPECT_FALSE(f.ZoomBox.Visible());
    EXPECT_DOUBLE_EQ(s.Zoom, zoom);
    // A real box zooms.
    f.MapMouseDown(true, 100, 100);
    f.MapMouseMove(true, 200, 150);
    f.MapMouseUp(200, 150);
    EXPECT_GT(s.Zoom, zoom);
    // The first argument false stands for the right button, which stores the point for the popup
    // menu instead of starting a box.
    f.MapMouseDown(false, 33, 44);
    EXPECT_EQ(f.RightClickX, 33);
    EXPECT_EQ(f.RightClickY, 44);
}

TEST_F(TKarteGrossTest, ZoomInAtTheLargestZoomChangesNothing) {
    TKarteGrossForm& f = Open(0);
    TMapViewSlot& s = MapViews[AtlasSlot];
    s.Zoom = MaxMapZoom;
    const int32_t x = s.ScrollX;
    // At the limit the call must leave the scroll position alone too, or the map would drift under
    // repeated zooming.
    f.ZoomAt(true, 200, 200);
    EXPECT_DOUBLE_EQ(s.Zoom, MaxMapZoom);
    EXPECT_EQ(s.ScrollX, x);
    // Zooming out halves the zoom, and the label has to follow.
    f.ZoomAt(false, 0, 0);
    EXPECT_DOUBLE_EQ(s.Zoom, MaxMapZoom / 2);
    EXPECT_EQ(f.lZoomecht.Caption(), MapZoomText(MaxMapZoom / 2));
}

TEST_F(TKarteGrossTest, RotationButtonsTurnGlobeAndAzimuthalViews) {
    TKarteGrossForm& f = Open(0);
    TMapViewSlot& s = MapViews[AtlasSlot];
    // The list item is chosen under the lock and the projection set by hand, so both are known
    // before the buttons are tried.
    s.RedrawLock = true;
    f.combowie.SetItemIndex(1);
    s.RedrawLock = false;
    s.Projection = mpGlobe;
    s.Zoom = 0.2;
    s.CentreX = 0.01;
    s.CentreY = 0.5;
    f.btnDrehLeft.Click();
    // One step left is 0.02: 0.01 - 0.02 = -0.01, which wraps round to 0.99.
    EXPECT_NEAR(s.CentreX, 0.99, 1e-9);
    f.btnDrehTop.Click();
    EXPECT_NEAR(s.CentreY, 0.5, 1e-9); // only azimuthal views turn up and down
    s.RedrawLock = true;
    f.combowie.SetItemIndex(2);
    s.RedrawLock = false;
    s.Projection = mpAzimuthal;
    f.btnDrehBottomMore.Click();
    // The "more" button moves by 0.1, from the 0.5 that the globe left untouched.
    EXPECT_NEAR(s.CentreY, 0.6, 1e-9);
}

TEST_F(TKarteGrossTest, ModeOneFollowsTheEntry) {
    TKarteGrossForm& f = Open(1);
    TMapViewSlot& s = MapViews[AtlasSlot];
    f.EntryQso.Call = "DL";
    f.EntryQso.Locator = "JO62KL";
    // One digit short of the EU-005 form; the entry's own locator is used all the same.
    f.EntryQso.Iota = "EU-05";
    AnimatePositionOption = true;
    f.CenterOnEntryQso();
    EXPECT_TRUE(f.btnDL.Checked());
    EXPECT_EQ(s.Locator, "JO62KL"); // a 6-character locator of its own is marked
    EXPECT_TRUE(s.PulseOn);
    f.btnDL.SetChecked(false);
    // Switching btnDL sets Mode to 0, and CenterOnEntryQso acts only in mode 1, so the mode has to
    // be restored here.
    f.Mode = 1;
    f.EntryQso = {};
    f.EntryQso.Call = "DA0XX";
    f.EntryQso.Locator = "JO51";
    f.CenterOnEntryQso();
    EXPECT_EQ(s.Locator, "JO51");
    // The animation option is still on; it is the four-character locator that gets no pulse.
    EXPECT_FALSE(s.PulseOn);
    EXPECT_FALSE(f.btnDL.Checked());
    const double fitted = s.Zoom;
    // Fitting again must give the same zoom, which shows that the short locator left the whole map
    // in view.
    MapZoomToFit(AtlasSlot, false, nullptr);
    EXPECT_DOUBLE_EQ(s.Zoom, fitted);
    // Other modes leave the view alone.
    f.Mode = 0;
    // A marker value: if the call touched the slot in mode 0, the "X" would be replaced.
    s.Locator = "X";
    f.CenterOnEntryQso();
    EXPECT_EQ(s.Locator, "X");
}

} // namespace

