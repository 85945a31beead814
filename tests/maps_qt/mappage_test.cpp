/*
 * Checks the map page that is shown inside a panel for a prefix record or a call list entry. The
 * pure rules (which entities are only centred, when the DL map is used, which locator an entry
 * gets) are tested without a window. The other tests call ShowMapPage on a host form and panel,
 * then read the result from the global slot MapViews[MapPageSlot] and from the page's boxes and
 * labels. An artificial political map with one entity must be installed before the page is shown,
 * because the outline zoom takes its extent from it.
 */
#include "core/settings.h"
#include "maps/mapmarks.h"
#include "maps/mappage.h"
#include "maps/mapviews.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "tests/maps/map_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Writes a length-prefixed string: "JO62" becomes the byte 4 and then the four letters, with no
// closing zero. The field's size is not checked, so the caller has to pass a text that fits with
// its length byte and is no longer than 255 characters.
void PutStr(uint8_t* field, const std::string& text) {
    field[0] = static_cast<uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

// Makes a record that is zero except for the fields named here. One text serves as both Prefix and
// DxccPrefix, so the two cannot differ in these tests.
TPrefixRecord Entry(const std::string& dxcc, const std::string& locator, int16_t entity) {
    TPrefixRecord r{};
    PutStr(r.Prefix, dxcc);
    PutStr(r.DxccPrefix, dxcc);
    PutStr(r.Locator, locator);
    r.EntityNumber = entity;
    return r;
}

// Gives each test a 500 x 340 panel, the own locator JO62MM and a political map holding just
// entity 5. TearDown frees the page before it removes the map sources, so no page is left on
// streams that are about to disappear.
class TMapPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        OwnLocator = "JO62MM";
        // Entity 5: a tenth of the map wide and high around central Europe.
        Political.Add(TestBox(0.45f, 0.10f, 0.55f, 0.20f, 202, 5), true);
        Political.Pad(0);
        // The stream is passed by address after it has been filled; it is a member so that it
        // lives until TearDown has cleared the sources.
        InstallTestStreams(nullptr, &Political, nullptr);
        Panel.SetBounds(0, 0, 500, 340);
        TMapViewSlot& s = MapViews[MapPageSlot];
        s.Zoom = 0.05;
        s.ScrollX = s.ScrollY = 0;
        s.Projection = mpRectangular;
        s.MarkOn = false;
        s.ViewMode = 0;
    }
    void TearDown() override {
        FreeMapPage(Host);
        MapSetSources({});
    }
    // The zoom after showing the page on the entry.
    double ZoomFor(const TMapPageEntry& entry) {
        // Showing the page also moves the view, so after the call the slot describes this entry.
        ShowMapPage(Host, Panel, entry);
        return MapViews[MapPageSlot].Zoom;
    }
    TTestStream Political;
    TForm Host;
    // Declared after Host because it is built on it, and so destroyed before it.
    TPanel Panel{&Host};
};

TEST(TMapPageRules, LargeEntitiesDlOnlyAndEntries) {
    // Here the outline must not set the zoom. The match is on the whole prefix: "VE" is in the
    // list, "VE7" is not.
    for (const char* e : {"RA-EU", "VE", "VK", "K", "RA-AS", "PY"})
        EXPECT_TRUE(MapPageCentresOnly(e)) << e;
    for (const char* e : {"DL", "", "KH6", "VE7", "G"})
        EXPECT_FALSE(MapPageCentresOnly(e)) << e;

    struct TCase {
        const char* Dxcc;
        const char* Locator;
        bool Dl;
    };
    // Five or six characters are enough for the DL map, four are not. JO51CN and the own locator
    // are refused despite their six, and OK shows that the entity has to be DL.
    const TCase cases[] = {
        {"DL", "JO31AB", true},  {"DL", "JO31A", true},   {"DL", "JO31", false},
        {"DL", "JO51CN", false}, {"DL", "JO62MM", false}, // the own locator
        {"OK", "JO60AB", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MapPageDlOnly(c.Dxcc, c.Locator, "JO62MM"), c.Dl) << c.Dxcc << " " << c.Locator;

    // An empty call list locator falls back on the record's FN20; a longer one is cut to six
    // characters, FN25AB12 to FN25AB.
    const TPrefixRecord ve = Entry("VE", "FN20", 1);
    TMapPageEntry e = MapPageCallListEntry("", &ve);
    EXPECT_EQ(e.Locator, "FN20");
    EXPECT_EQ(e.Dxcc, "VE");
    EXPECT_TRUE(e.CallList);
    EXPECT_EQ(MapPageCallListEntry("FN25AB12", &ve).Locator, "FN25AB");
    // Without a record the locator still counts, but there is no entity to name.
    e = MapPageCallListEntry("JO62", nullptr);
    EXPECT_EQ(e.Locator, "JO62");
    EXPECT_TRUE(e.Dxcc.empty());
    e = MapPageEntryOf(ve);
    EXPECT_FALSE(e.CallList);
    EXPECT_EQ(e.Entity.EntityNumber, 1);
}

TEST_F(TMapPageTest, LocatorCentresTheMarkAndLabelShowsTheZoom) {
    ShowMapPage(Host, Panel, MapPageEntryOf(Entry("", "JO62MM", 0)));
    ASSERT_TRUE(MapViewExists(MapPageSlot));
    // With false as the last argument the call just looks the page up; it gives nullptr when there
    // is none, as after closing the host.
    TMapPage* page = MapPageOf(Host, Panel, false);
    ASSERT_NE(page, nullptr);
    const TMapViewSlot& s = MapViews[MapPageSlot];
    EXPECT_TRUE(s.MarkOn);
    EXPECT_EQ(s.Locator, "JO62MM");
    EXPECT_EQ(s.ViewMode, 0);
    EXPECT_TRUE(MapMarkVisible(MapPageSlot, false));
    EXPECT_EQ(page->lzoomecht.Caption(), MapZoomText(s.Zoom));
    // The layer boxes of the page; "Loc" keeps its state through the centring.
    EXPECT_TRUE(page->btnPrefix.Checked());
    EXPECT_TRUE(page->btnOrte.Checked());
    EXPECT_TRUE(page->btnGradnetz.Checked());
    EXPECT_TRUE(page->btnPolitisch.Checked());
    EXPECT_FALSE(page->btnLocator.Checked());
    EXPECT_FALSE(page->btnDL.Checked());
    EXPECT_FALSE(page->btnPhysis.Checked());
}

TEST_F(TMapPageTest, OutlineZoomsToTheEntityButLargeOnesAreOnlyCentred) {
    // The zoom for the locator alone, which is the value the large entities and the one without an
    // outline must come back to.
    const double centred = ZoomFor(MapPageEntryOf(Entry("", "JO62MM", 0)));
    const double entity = ZoomFor(MapPageEntryOf(Entry("DL", "JO62MM", 5)));
    const TMapViewSlot& s = MapViews[MapPageSlot];
    EXPECT_EQ(s.ViewMode, 1);
    // The outline spans a tenth of the map each way, so the view's size divided by that tenth
    // gives the zoom at which it fills the view. The smaller of the two keeps the entity wholly
    // visible, and MaxMapZoom caps both.
    const double expected = std::min(
        {s.ViewRect.Width / (0.1 * MapWorldWidth), s.ViewRect.Height / (0.1 * MapWorldHeight), MaxMapZoom});
    EXPECT_NEAR(entity, expected, 1e-6);
    EXPECT_NE(entity, centred);
    for (const char* big : {"VE", "K", "VK"}) {
        // Same entity number and thus the same outline as for DL above, so it can only be the
        // prefix that prevents the zoom.
        TPrefixRecord r = Entry(big, "JO62MM", 5);
        EXPECT_NEAR(ZoomFor(MapPageEntryOf(r)), centred, 1e-9) << big;
        EXPECT_TRUE(MapMarkVisible(MapPageSlot, false)) << big;
    }
    // An entity without an outline leaves the view on the locator.
    EXPECT_NEAR(ZoomFor(MapPageEntryOf(Entry("OK", "JO62MM", 77))), centred, 1e-9);
}

TEST_F(TMapPageTest, CallListDlEntryUsesTheDlMapAndPhysicalFollows) {
    TMapPageEntry e = MapPageCallListEntry("JO31AB", nullptr);
    // Without a record the entry has no entity, so DL is filled in by hand.
    e.Dxcc = "DL";
    ShowMapPage(Host, Panel, e);
    TMapPage* page = MapPageOf(Host, Panel, false);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->btnDL.Checked());
    EXPECT_TRUE(page->btnPhysis.Checked());
    EXPECT_TRUE(MapViews[MapPageSlot].MarkOn);
    // The own locator turns "nur DL" off again.
    e.Locator = "JO62MM";
    // The page pointer from before is used again below: a second call on the same host and panel
    // has to update the existing page.
    ShowMapPage(Host, Panel, e);
    EXPECT_FALSE(page->btnDL.Checked());
    EXPECT_FALSE(page->btnPhysis.Checked());
}

TEST_F(TMapPageTest, ZoomButtonsStopAtTheLimitsAndResetFits) {
    ShowMapPage(Host, Panel, MapPageEntryOf(Entry("", "", 0)));
    TMapPage* page = MapPageOf(Host, Panel, false);
    ASSERT_NE(page, nullptr);
    TMapViewSlot& s = MapViews[MapPageSlot];
    // The fit goes by the width; this is also the lower limit for zooming out.
    const double fitted = s.ViewRect.Width / MapWorldWidth;
    // Without a locator the page only shows the fitted map.
    EXPECT_NEAR(s.Zoom, fitted, 1e-12);
    EXPECT_FALSE(s.MarkOn);
    for (int i = 0; i < 10; ++i)
        page->ZoomIn();
    // Ten steps are more than the range needs, so the last ones run into the limit and must change
    // nothing.
    EXPECT_DOUBLE_EQ(s.Zoom, MaxMapZoom);
    EXPECT_EQ(page->lzoomecht.Caption(), "130 %");
    // False reports that the zoom did not change.
    EXPECT_FALSE(MapPageZoom(MapPageSlot, true, 10, 10, false));
    // The view stays inside the map.
    EXPECT_GE(s.ScrollX, 0);
    // The 1 allows for the product being cut to a whole pixel.
    EXPECT_LE(s.ScrollX + s.ViewRect.Width, static_cast<int>(s.Zoom * MapWorldWidth) + 1);
    page->ZoomOut();
    EXPECT_DOUBLE_EQ(s.Zoom, MaxMapZoom / 2);
    EXPECT_FALSE(page->btnPrefix.Checked());
    for (int i = 0; i < 10; ++i)
        page->ZoomOut();
    EXPECT_NEAR(s.Zoom, fitted, 1e-12);
    page->ZoomIn();
    page->ZoomReset();
    EXPECT_NEAR(s.Zoom, fitted, 1e-12);
    EXPECT_EQ(s.ScrollX, 0);
    EXPECT_EQ(page->lzoomecht.Caption(), MapZoomText(fitted));
}

TEST_F(TMapPageTest, DlZoomKeepsTheCentreAndClosingFreesTheSlot) {
    TMapViewSlot& s = MapViews[MapPageSlot];
    ShowMapPage(Host, Panel, MapPageEntryOf(Entry("", "", 0)));
    s.Zoom = 0.2;
    s.ScrollX = 300;
    s.ScrollY = 500;
    // The middle of the view in map units, free of the zoom, so it can be compared before and
    // after.
    const double cx = (s.ScrollX + s.ViewRect.Width / 2.0) / s.Zoom;
    const double cy = (s.ScrollY + s.ViewRect.Height / 2.0) / s.Zoom;
    ASSERT_TRUE(MapPageZoom(MapPageSlot, false, s.ViewRect.Width / 2, s.ViewRect.Height / 2, true));
    EXPECT_DOUBLE_EQ(s.Zoom, 0.1);
    // At zoom 0.1 one pixel is 10 map units, so 20 allows two pixels of rounding.
    EXPECT_NEAR((s.ScrollX + s.ViewRect.Width / 2.0) / s.Zoom, cx, 20);
    EXPECT_NEAR((s.ScrollY + s.ViewRect.Height / 2.0) / s.Zoom, cy, 20);
    // Resizing the panel refits the view.
    Panel.SetBounds(0, 0, 700, 440);
    // The view is 10 pixels narrower than the panel. No new call to ShowMapPage is needed; the
    // change of bounds has to refit the map by itself.
    EXPECT_EQ(s.ViewRect.Width, 690);
    EXPECT_NEAR(s.Zoom, 690 / MapWorldWidth, 1e-12);
    // Closing the host already frees the page, so the FreeMapPage in TearDown then runs with no
    // page left.
    Host.Close();
    EXPECT_FALSE(MapViewExists(MapPageSlot));
    EXPECT_EQ(MapPageOf(Host, Panel, false), nullptr);
}

} // namespace
