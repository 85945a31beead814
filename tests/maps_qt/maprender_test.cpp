/*
 * Draws maps from small artificial streams and checks single pixels of the result. Palettes and
 * slots are set to known values first; a test then installs its polygons, gives a slot a view
 * rectangle and zoom, and draws either into an image of its own with MapRender or through a host
 * form with DrawMapView, which keeps an unshaded CleanMap beside the visible ViewPicture. The
 * night tests shade that picture and compare it with a copy of the clean one. The last two tests
 * cover the entry window's rules for locator, zoom and projection and draw nothing.
 */
#include "components/locator.h"
#include "core/settings.h"
#include "entry/mappanel.h"
#include "maps/mapdraw.h"
#include "maps/mapglobe.h"
#include "maps/mapmarks.h"
#include "maps/mapstyle.h"
#include "maps/mapviews.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"
#include "tests/maps/map_streams.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr TColor Sea = RGB(10, 20, 200);
constexpr TColor Land = RGB(30, 160, 40);

// Palettes, options and slots are global, so SetUp gives every slot the same plain rectangular
// view. TearDown frees the slots, drops the sources and also clears the shading hook and the
// Drawing flag, which the night test leaves set.
class TMapRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Entries not set further down stay a neutral grey, so a wrong palette index shows up as a
        // wrong colour instead of matching by chance.
        for (auto* palettes : {&PoliticalPalettes})
            for (auto& p : *palettes)
                p.fill(RGB(200, 200, 200));
        for (auto& p : PhysicalPalettes)
            p.fill(RGB(90, 90, 90));
        for (auto& p : DlPalettes)
            p.fill(RGB(120, 120, 120));
        // Palette numbers count from 1 and the arrays from 0, so number 1 selects the index 0
        // filled below.
        PoliticalPaletteNo = PhysicalPaletteNo = DlPaletteNo = 1;
        PoliticalPalettes[0][9] = Sea;
        PoliticalPalettes[0][1] = RGB(250, 100, 0); // type 202
        PoliticalPalettes[0][8] = RGB(0, 0, 0);     // country outlines
        PhysicalPalettes[0][4] = Sea;
        PhysicalPalettes[0][10] = Land; // type 2
        PhysicalPalettes[0][17] = RGB(255, 255, 255);
        DesktopColour = RGB(127, 159, 207);
        // With shading off a drawing stays unshaded, and darkening comes from the tests that call
        // MapShadeNightAt themselves.
        MapShadingOption = false;
        OwnLongitude = 13.4;
        OwnLatitude = 52.5;
        // Slots are numbered from 1 to MapSlotCount inclusive.
        for (int i = 1; i <= MapSlotCount; ++i) {
            TMapViewSlot& s = MapViews[i];
            s.Zoom = 0.05;
            s.ScrollX = s.ScrollY = 0;
            s.Projection = mpRectangular;
            s.CentreX = s.CentreY = 0.5;
            s.MarkOn = false;
            s.MarkLat = s.MarkLon = 0;
            s.ViewMode = 0;
            s.BrightnessFactor = 0;
            s.LogCheckMarkers = false;
        }
    }
    void TearDown() override {
        for (int i = 1; i <= MapSlotCount; ++i)
            FreeMapView(i);
        MapSetSources({});
        MapShadeColumnHook = nullptr;
        MapViews.Drawing = false;
    }
    // Turns Qt's pixel value into a TColor so that it can be compared with the palette colours.
    // The point must lie inside the image, because QImage::pixel gives no defined result outside
    // it.
    static TColor At(const QImage& image, int x, int y) {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
};

TEST_F(TMapRenderTest, PoliticalMapColoursCountriesAndSkipsSpecks) {
    TTestStream political;
    // Corners are fractions of the whole map. At 400 x 200 pixels this box covers about x 80 to
    // 240 and y 40 to 120.
    political.Add(TestBox(0.2f, 0.2f, 0.6f, 0.6f, 202, 5), true);
    // Narrower than 0.9 pixels at this zoom: not drawn.
    TTestPolygon speck = TestBox(0.8f, 0.5f, 0.80001f, 0.7f, 202, 6);
    // It is 0.00001 of the map wide, which is 0.004 pixels here. The sea expected later at 320,
    // 120 is the place where it would show.
    political.Add(speck, true);
    political.Pad(0);
    InstallTestStreams(nullptr, &political, nullptr);
    TMapViewSlot& s = MapViews[1];
    s.ViewRect = {0, 0, 400, 200};
    // The zoom at which the whole width of the world fills the 400 pixels.
    s.Zoom = 400 / MapWorldWidth;
    TMapLayers layers;
    QImage map;
    MapRender(1, layers, map);
    ASSERT_EQ(map.width(), 400);
    EXPECT_EQ(At(map, 5, 5), Sea);
    // No record in map data file A: type 202, political entry 1.
    EXPECT_EQ(At(map, 160, 80), RGB(250, 100, 0));
    EXPECT_EQ(At(map, 320, 120), Sea);
    // A redraw at another scroll position uses the kept projection and moves the picture.
    s.ScrollX = 40;
    MapRender(1, layers, map);
    EXPECT_EQ(At(map, 100, 80), RGB(250, 100, 0));
    EXPECT_EQ(At(map, 60, 80), RGB(250, 100, 0));
    EXPECT_EQ(At(map, 30, 80), Sea);
}

TEST_F(TMapRenderTest, PhysicalGlobeOfTheStartPage) {
    TTestStream physical;
    // Around the middle of the map, so the centre of the globe shows land and its top near the
    // pole shows sea.
    physical.Add(TestBox(0.3f, 0.3f, 0.7f, 0.7f, 2), false);
    physical.Pad(0);
    InstallTestStreams(&physical, nullptr, nullptr);
    TForm host;
    host.SetBounds(0, 0, 400, 300);
    TPanel panel(&host);
    panel.SetBounds(10, 10, 230, 130);
    host.Show();
    OwnLocator = "JO62QM";
    MapDrawStartGlobe(host, panel, false);
    // MapDrawStartGlobe draws into slot 11, and the picture takes the panel's size.
    TMapViewSlot& s = MapViews[11];
    ASSERT_TRUE(s.ViewPicture);
    const QImage& map = *s.ViewPicture;
    EXPECT_EQ(map.width(), 230);
    EXPECT_EQ(map.height(), 130);
    EXPECT_EQ(s.Projection, mpGlobe);
    // The corners outside the rim take the main window's colour; the disc is land and sea.
    EXPECT_EQ(At(map, 1, 1), DesktopColour);
    EXPECT_EQ(At(map, 228, 128), DesktopColour);
    EXPECT_EQ(At(map, 115, 65), Land);
    EXPECT_EQ(At(map, 115, 6), Sea);
    // Slot 11 is the physical globe whatever its boxes say.
    TCheckBox political(&host), physicalBox(&host), locator(&host);
    // The boxes are deliberately set against the slot's fixed look: political and locator on,
    // physical off. The drawing has to correct the boxes as well as ignore them.
    political.SetChecked(true);
    locator.SetChecked(true);
    TMapDrawControls c;
    c.Politisch = &political;
    c.Physis = &physicalBox;
    c.Locator = &locator;
    DrawMapView(11, c);
    EXPECT_FALSE(political.Checked());
    EXPECT_TRUE(physicalBox.Checked());
    EXPECT_FALSE(locator.Checked());
    EXPECT_EQ(At(*s.ViewPicture, 115, 65), Land);
}

TEST_F(TMapRenderTest, DrawMapViewPlacesTheViewAndForcesPlacesAtLargeZoom) {
    TTestStream political;
    political.Add(TestBox(0.1f, 0.1f, 0.9f, 0.9f, 202, 5), true);
    political.Pad(0);
    InstallTestStreams(nullptr, &political, nullptr);
    TForm host;
    host.SetBounds(0, 0, 700, 500);
    TPanel area(&host);
    area.SetBounds(0, 0, 700, 500);
    host.Show();
    CreateMapView(2, &host, &area, false, nullptr);
    TMapViewSlot& s = MapViews[2];
    s.ViewRect = {0, 0, 690, 490};
    // Needs the view rectangle set just before, since the fit is worked out from it.
    MapZoomToFit(2, false, nullptr);
    TCheckBox places(&host), political2(&host);
    political2.SetChecked(true);
    TMapDrawControls c;
    c.Orte = &places;
    c.Politisch = &political2;
    // Held while the window sets up.
    DrawMapView(2, c);
    EXPECT_FALSE(s.ViewPicture);
    s.RedrawLock = false;
    DrawMapView(2, c);
    ASSERT_TRUE(s.ViewPicture);
    EXPECT_EQ(s.ViewImage->Left(), 5);
    // The clean copy must be there and marked valid after a drawing.
    EXPECT_TRUE(s.CleanMap && s.CleanMapValid);
    EXPECT_TRUE(places.Enabled());
    // A view under 801 pixels wide has no scroll bars.
    EXPECT_FALSE(s.HScrollBar->Visible());
    // Far above the fitted zoom. From here the places layer is compulsory: the box is ticked and
    // greyed, whereas at the fitted zoom it was left to the user.
    s.Zoom = 0.3;
    DrawMapView(2, c);
    EXPECT_TRUE(places.Checked());
    EXPECT_FALSE(places.Enabled());
}

TEST_F(TMapRenderTest, DistanceRingsByZoom) {
    MapViews[1].Projection = mpAzimuthal;
    MapViews[1].ViewRect = {0, 0, 600, 600};
    MapZoomToFit(1, false, nullptr);
    // The rings are drawn without MapRender, so the picture set is put together by hand. The
    // painter is declared after the image and so ends before it, as Qt requires.
    QImage map(600, 600, QImage::Format_RGB32);
    map.fill(Qt::white);
    QPainter painter(&map);
    TMapPictures pic;
    pic.Map = &map;
    pic.Painter = &painter;
    pic.W = pic.H = 600;
    // Rings stand 3000 km apart at level 1: 6 x 3000 = 18000. A seventh at 21000 km would lie
    // beyond the farthest point on Earth, about 20000 km away.
    TMapRingCount small = MapDrawDistanceRings(1, pic, 1);
    EXPECT_EQ(small.Spokes, 12);
    EXPECT_EQ(small.Rings, 6);
    EXPECT_EQ(small.RingKm.front(), 3000);
    EXPECT_EQ(small.RingKm.back(), 18000);
    // Level 2 halves the spacing and doubles the counts: 12 x 1500 = 18000 again.
    TMapRingCount large = MapDrawDistanceRings(1, pic, 2);
    EXPECT_EQ(large.Spokes, 24);
    EXPECT_EQ(large.Rings, 12);
    EXPECT_EQ(large.RingKm.front(), 1500);
    EXPECT_EQ(large.RingKm.back(), 18000);
}

TEST_F(TMapRenderTest, NightShadingDarkensPolarNightAndStopsForANewDrawing) {
    TForm host;
    host.SetBounds(0, 0, 500, 300);
    host.Show();
    CreateMapView(1, &host, nullptr, false, nullptr);
    TMapViewSlot& s = MapViews[1];
    s.ViewRect = {0, 0, 400, 200};
    s.Zoom = 400 / MapWorldWidth;
    s.RedrawLock = false;
    TMapDrawControls c;
    DrawMapView(1, c);
    ASSERT_TRUE(s.CleanMap);
    // A copy of its own, since it is both the reference for the colours and the source for
    // resetting the picture between the shadings.
    const QImage clean = *s.CleanMap;
    // Near the north pole in December: shaded at noon as at midnight.
    for (int t : {0, 12 * 3600}) {
        // Day 355 is about 21 December and t is in seconds, so the two passes are midnight and
        // noon. Row 3 is close enough to the pole for night at both.
        MapShadeNightAt(1, false, false, 355, t);
        EXPECT_EQ(At(*s.ViewPicture, 200, 3), MapScaleColour(At(clean, 200, 3), 0.85)) << t;
        *s.ViewPicture = clean;
    }
    EXPECT_FALSE(MapViews.ShadingBusy);
    // A drawing that starts meanwhile stops the shading; the picture stays as it was.
    MapShadeColumnHook = [](int, int column) {
        if (column == 50) MapViews.Drawing = true;
    };
    MapShadeNightAt(1, false, false, 355, 0);
    // Giving up must leave the picture as it was and also reset ShadingBusy, or the flag would
    // claim a shading that no longer runs.
    EXPECT_EQ(At(*s.ViewPicture, 200, 3), At(clean, 200, 3));
    EXPECT_FALSE(MapViews.ShadingBusy);
}

TEST_F(TMapRenderTest, NightShadingLeavesTheSpaceAroundTheEntryWindowsGlobe) {
    const bool ownBackground = GlobeOwnBackgroundOption;
    // Without its own background the globe is surrounded by the colour of the area it sits on,
    // which is what this test relies on. The option is put back at the end, because the fixture
    // does not do so.
    GlobeOwnBackgroundOption = false;
    TForm host;
    host.SetBounds(0, 0, 500, 300);
    TPanel area(&host);
    area.SetBounds(0, 0, 450, 250);
    const TColor areaColour = RGB(200, 180, 160);
    area.SetColor(areaColour);
    host.Show();
    CreateMapView(2, &host, &area, false, nullptr);
    TMapViewSlot& s = MapViews[2];
    s.Projection = mpGlobe;
    s.CentreX = 0.5;
    s.ViewRect = {0, 0, 400, 200};
    // Called after projection and view rectangle are set, so that the fit is made for the globe.
    MapZoomToFit(2, false, nullptr);
    s.RedrawLock = false;
    TMapDrawControls c;
    DrawMapView(2, c);
    ASSERT_TRUE(s.CleanMap);
    const QImage clean = *s.CleanMap;
    // The view is 400 x 200, so the disc reaches at most from x 100 to 300 and pixel 5, 10 lies
    // beside it. If this did not hold, the check after shading would prove nothing.
    ASSERT_EQ(At(clean, 5, 10), areaColour);
    // Polar night in December: the top of the disc is shaded, the window's colour beside it is not.
    MapShadeNightAt(2, false, false, 355, 0);
    // The entry window's slot 2 darkens to 0.75, where slot 1 in the test before uses 0.85.
    EXPECT_EQ(At(*s.ViewPicture, 200, 8), MapScaleColour(At(clean, 200, 8), 0.75));
    EXPECT_EQ(At(*s.ViewPicture, 5, 10), areaColour);
    GlobeOwnBackgroundOption = ownBackground;
}

TEST(TEntryMapPanelTest, MarkedLocatorFollowsTheEntry) {
    // The rows run from an empty entry to one where the IOTA number decides. In the last, the two
    // letters "IO" are too short to mark a place, and EU005 is preferred to the entity's IO91.
    const struct {
        const char *Call, *Loc, *Iota, *EntityLoc, *Want;
    } cases[] = {
        {"", "", "", "FN00", "JO62QM"},             // empty entry: the own locator
        {"VE3ABC", "FN03AB", "", "FN00", "FN03AB"}, // a full locator of its own
        {"VE3ABC", "FN03", "", "FN00", "FN03"},
        {"VE3ABC", "", "", "FN00", "FN00"}, // nothing more: the entity's
        {"G3ABC", "IO", "EU005", "IO91", "EU005"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryMapLocator(c.Call, c.Loc, c.Iota, c.EntityLoc, "JO62QM"), c.Want) << c.Call << c.Loc;
    // The hyphen is dropped and three digits are required; an incomplete number gives an empty
    // text.
    EXPECT_EQ(EntryMapIotaNumber("EU-005"), "EU005");
    EXPECT_EQ(EntryMapIotaNumber("EU-05"), "");
    EXPECT_TRUE(EntryMapDefaultLocator("JO51CN"));
    EXPECT_TRUE(EntryMapDefaultLocator("JO51"));
    EXPECT_FALSE(EntryMapDefaultLocator("JO62QM"));
    // A bare "DL" is enough without a locator. A full call needs six characters that are not the
    // default JO51CN, so four characters keep the world map.
    EXPECT_TRUE(EntryMapDlOnly("DL", "", ""));
    EXPECT_TRUE(EntryMapDlOnly("DL1ABC", "DL", "JO62QM"));
    EXPECT_FALSE(EntryMapDlOnly("DL1ABC", "DL", "JO51CN"));
    EXPECT_FALSE(EntryMapDlOnly("DL1ABC", "DL", "JO62"));
    EXPECT_TRUE(EntryMapCentresLargeEntity("VE"));
    EXPECT_FALSE(EntryMapCentresLargeEntity("DL"));
}

TEST(TEntryMapPanelTest, ZoomStopsAtTheLargestZoomAndProjectionItemsToggle) {
    // There is no fixture here, so the test sets the slot fields it depends on itself.
    TMapViewSlot& s = MapViews[2];
    s.Projection = mpRectangular;
    s.ViewRect = {0, 0, 600, 300};
    s.Zoom = 0.5;
    s.ScrollX = s.ScrollY = 1000;
    // Zooming in from 0.5 is cut off at the largest zoom, 0.65. That is still a change, so the
    // call returns true; the next one has no room left and returns false.
    ASSERT_TRUE(EntryMapZoom(2, true, 300, 150, false));
    EXPECT_EQ(s.Zoom, 0.65);
    EXPECT_EQ(MapZoomText(s.Zoom), "130 %");
    EXPECT_FALSE(EntryMapZoom(2, true, 300, 150, false));
    // A page right never passes the right edge of the zoomed map.
    for (int i = 0; i < 100; ++i)
        EntryMapPan(2, 1, 0, true, false);
    // 0.65 x 25924 = 16850.6, cut to 16850; less the 600 pixel view that leaves 16250 as the last
    // scroll position.
    EXPECT_EQ(s.ScrollX, static_cast<int>(0.65 * 25924) - 600);
    TEntryMapSettings settings;
    EXPECT_EQ(EntryMapChooseProjection(settings, 1), 1);
    // Choosing the active item a second time switches it off and returns to the rectangular map,
    // number 0.
    EXPECT_EQ(EntryMapChooseProjection(settings, 1), 0);
    EXPECT_TRUE(settings.Rectangular);
    EXPECT_FALSE(settings.Globe);
    EXPECT_EQ(EntryMapChooseProjection(settings, 2), 2);
}

} // namespace
