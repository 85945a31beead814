/*
 * Checks the functions behind the atlas: the text readout for a map position, rotation and
 * scrolling steps, the zoom box, search keys and locators, and zooming at a point or to a box. The
 * zoom tests at the end work on slot 1 of the global MapViews. Their fixture prepares the view but
 * sets no zoom, so each of them sets Zoom before its first call.
 */
#include "core/settings.h"
#include "engine/opdate.h"
#include "maps/atlasinfo.h"
#include "maps/mapviews.h"
#include "maps/qsomarker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AtlasReadout, DegreesMinutesAndHemispheres) {
    struct TCase {
        double Lon, Lat; // as the map gives them: north negative, west from 180 on
        const char* Laenge;
        const char* Breite;
    } cases[] = {
        {13.0417, -52.520833, "13:02 O", "52:31 N"},
        {10, 0, "10:00 O", "0:00 S"},
        {190, 33.5, "170:00 W", "33:30 S"},
        {-74.25, -40.75, "74:15 W", "40:45 N"},
        {0, -10, "0:00 O", "10:00 N"},
    };
    // Minutes are cut, not rounded: 13.0417 has 2.502 minutes and shows 02. West arrives in two
    // forms, as 190 (360 - 190 = 170 W) and as -74.25 (74:15 W). Only a negative latitude reads N,
    // so the equator reads S.
    for (const TCase& c : cases) {
        const TAtlasReadout r = AtlasReadoutOf(c.Lon, c.Lat, false, "JO62MM", 100);
        EXPECT_EQ(r.Longitude, c.Laenge) << c.Lon;
        EXPECT_EQ(r.Latitude, c.Breite) << c.Lat;
    }
}

TEST(AtlasReadout, LocatorDistanceAndBeamFromTheOwnLocator) {
    const TAtlasReadout here = AtlasReadoutOf(13.0417, -52.520833, false, "JO62MM", 100);
    EXPECT_EQ(here.Locator, "JO62MM");
    EXPECT_EQ(here.Distance, "0 km");
    // New York from Berlin: about 6400 km to the west-north-west.
    const TAtlasReadout far = AtlasReadoutOf(-74.0, -40.7, false, "JO62MM", 100);
    // -74 lies 106 degrees east of 180 W: five whole fields of 20 degrees give F, three whole
    // squares of 2 degrees give 3.
    EXPECT_EQ(far.Locator.substr(0, 4), "FN30");
    const int km = std::stoi(far.Distance);
    EXPECT_GT(km, 6000);
    EXPECT_LT(km, 6700);
    EXPECT_EQ(far.Distance.substr(far.Distance.size() - 3), " km");
    const double beam = std::stod(far.Beam);
    EXPECT_GT(beam, 280);
    EXPECT_LT(beam, 310);
    // The unit is the single byte B0, the degree sign in Latin-1, so the compared tail is two
    // bytes long.
    EXPECT_EQ(far.Beam.substr(far.Beam.size() - 2), " \xB0");
}

TEST(AtlasReadout, SunLineAndPolarDays) {
    // Berlin at midsummer: sunrise and sunset as "HH:mm - HH:mm".
    const TAtlasReadout berlin = AtlasReadoutOf(13.4, -52.5, false, "JO62MM", 172);
    // Asserted before substr, which throws when the text ends before its start position.
    ASSERT_EQ(berlin.Sun.size(), 13u) << berlin.Sun;
    EXPECT_EQ(berlin.Sun.substr(5, 3), " - ");
    // 80 degrees north: the sun never sets in June and never rises in December.
    EXPECT_EQ(AtlasReadoutOf(15, -80, false, "JO62MM", 172).Sun, "ganzt\xE4gig hell");
    EXPECT_EQ(AtlasReadoutOf(15, -80, false, "JO62MM", 355).Sun, "ganzt\xE4gig dunkel");
    EXPECT_EQ(AtlasDayOfYear(EncodeDayNumber(1, 1, 2024)), 1);
}

TEST(AtlasSteps, RotationWrapsWithinOneTurn) {
    // A whole turn is 1: 0.02 - 0.05 = -0.03 comes back as 0.97, and 1.03 as 0.03.
    EXPECT_NEAR(AtlasRotate(0.02, -0.05), 0.97, 1e-12);
    EXPECT_NEAR(AtlasRotate(0.98, 0.05), 0.03, 1e-12);
    EXPECT_NEAR(AtlasRotate(0.5, 0.1), 0.6, 1e-12);
}

TEST(AtlasSteps, ScrollingStopsAtTheMapEdges) {
    const int32_t world = static_cast<int32_t>(std::trunc(0.1 * MapWorldWidth));
    // The step is a tenth of the view (80 of 800), or nine tenths with true. Targets are held
    // between 0 and map size minus view size, so -80 ends at 0.
    EXPECT_EQ(AtlasScrollTo(0, -AtlasScrollStep(800, false), world, 800), 0);
    EXPECT_EQ(AtlasScrollTo(world - 800, AtlasScrollStep(800, true), world, 800), world - 800);
    EXPECT_EQ(AtlasScrollTo(100, AtlasScrollStep(800, false), world, 800), 180);
    EXPECT_EQ(AtlasScrollStep(800, true), 720);
    const int32_t dl = static_cast<int32_t>(std::trunc(0.2 * MapDlWidth));
    EXPECT_EQ(AtlasScrollTo(dl - 900, 500, dl, 900), dl - 900);
}

TEST(AtlasSteps, DegreeGridMovesTheMapArea) {
    const TMapRect without = AtlasMapArea(160, 40, 1000, 600, false);
    const TMapRect with = AtlasMapArea(160, 40, 1000, 600, true);
    EXPECT_EQ(with.Top - without.Top, 10);
    EXPECT_EQ(with.Left - without.Left, 20);
    EXPECT_EQ(with.Left, 160 + 25);
    EXPECT_EQ(with.Top, 40 + 15);
    EXPECT_EQ(without.Left, 165);
    EXPECT_EQ(without.Width, 990);
    // Without the grid 5 pixels stay free left and right, 1000 - 10 = 990. With it 25 are taken on
    // the left and 5 on the right, which leaves 970.
    EXPECT_EQ(with.Width, 970);
    EXPECT_EQ(with.Height, 580);
}

TEST(AtlasSteps, ZoomBoxStretchesBothWaysAndSmallBoxesAreDiscarded) {
    TAtlasBox box{100, 100, 1, 1};
    // A pointer left of the start moves Left, and the width becomes 100 - 60 = 40. Downwards Top
    // stays and only the height grows.
    AtlasStretchBox(box, 60, 130);
    EXPECT_EQ(box.Left, 60);
    EXPECT_EQ(box.Width, 40);
    EXPECT_EQ(box.Top, 100);
    EXPECT_EQ(box.Height, 30);
    EXPECT_TRUE(AtlasBoxZooms(box));
    TAtlasBox thin{100, 100, 1, 1};
    AtlasStretchBox(thin, 101, 105);
    EXPECT_EQ(thin.Width, 1);
    EXPECT_EQ(thin.Height, 5);
    EXPECT_FALSE(AtlasBoxZooms(thin));
}

TEST(AtlasKeys, EntityListSearchAndIotaNumbers) {
    // The input is upper-cased; key length 14 also puts an H in front, length 7 does not.
    EXPECT_EQ(AtlasPrefixSearchKey("ea8", 14), "HEA8");
    EXPECT_EQ(AtlasPrefixSearchKey("ea8", 7), "EA8");
    EXPECT_EQ(AtlasPrefixLowKey(14), "H1");
    EXPECT_EQ(AtlasPrefixLowKey(7), "A");
    EXPECT_EQ(AtlasIotaNumber("EU-005"), "EU005");
    EXPECT_EQ(AtlasIotaNumber("EU005"), "EU005");
    EXPECT_EQ(AtlasIotaNumber("EU-05"), "");
    EXPECT_EQ(AtlasIotaNumber("EU-0005"), "");
    EXPECT_EQ(AtlasIotaNumber(""), "");
}

TEST(AtlasKeys, MarkedLocatorOfTheEntry) {
    EXPECT_EQ(AtlasEntryLocator("", "", "", "JO62", "JO62MM"), "JO62MM");
    // A locator of four or more characters wins, then the IOTA number, then the fourth argument.
    // "IL" is too short and falls through to IL18.
    EXPECT_EQ(AtlasEntryLocator("EA8X", "IL18AB", "", "IL18", "JO62MM"), "IL18AB");
    EXPECT_EQ(AtlasEntryLocator("EA8X", "", "AF004", "IL18", "JO62MM"), "AF004");
    EXPECT_EQ(AtlasEntryLocator("EA8X", "IL", "", "IL18", "JO62MM"), "IL18");
    EXPECT_EQ(AtlasEntryLocator("EA8X", "IL18", "", "IL28", "JO62MM"), "IL18");
    EXPECT_TRUE(AtlasDefaultLocator("JO51"));
    EXPECT_TRUE(AtlasDefaultLocator("JO51CN"));
    EXPECT_FALSE(AtlasDefaultLocator("JO51CM"));
    EXPECT_TRUE(AtlasLargeEntity("RA-AS"));
    EXPECT_FALSE(AtlasLargeEntity("DL"));
}

// Rectangular view of 1000 x 500 in slot 1. The slot outlives the test, so TearDown puts the zoom
// back to 0.05.
class TAtlasZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        TMapViewSlot& s = MapViews[1];
        s.ViewRect = {0, 0, 1000, 500};
        s.Projection = mpRectangular;
        s.ScrollX = s.ScrollY = 0;
    }
    void TearDown() override { MapViews[1].Zoom = 0.05; }
};

TEST_F(TAtlasZoomTest, LimitsLeaveTheZoomAlone) {
    TMapViewSlot& s = MapViews[1];
    s.Zoom = MaxMapZoom;
    EXPECT_FALSE(AtlasZoomAt(1, true, 500, 250, false));
    EXPECT_DOUBLE_EQ(s.Zoom, MaxMapZoom);
    s.Zoom = 1000 / MapWorldWidth;
    EXPECT_FALSE(AtlasZoomAt(1, false, 0, 0, false));
    EXPECT_DOUBLE_EQ(s.Zoom, 1000 / MapWorldWidth);
    // With the last argument true the DL map's size sets the lower limit, here by its height.
    s.Zoom = 500 / MapDlHeight;
    EXPECT_FALSE(AtlasZoomAt(1, false, 0, 0, true));
}

TEST_F(TAtlasZoomTest, ZoomInKeepsThePointUnderThePointerInTheCentre) {
    TMapViewSlot& s = MapViews[1];
    s.Zoom = 0.1;
    double lon = 0, lat = 0;
    // Taken before zooming, because the call changes the zoom and scroll this conversion depends
    // on.
    MapPixelToLatLon(1, 700, 200, false, lon, lat);
    ASSERT_TRUE(AtlasZoomAt(1, true, 700, 200, false));
    EXPECT_DOUBLE_EQ(s.Zoom, 0.2);
    double clon = 0, clat = 0;
    MapPixelToLatLon(1, 500, 250, false, clon, clat);
    EXPECT_NEAR(clon, lon, 0.05);
    EXPECT_NEAR(clat, lat, 0.05);
    // A box zooms to its centre: a 100 x 50 box on a 1000 x 500 view zooms ten times (up to the limit).
    s.Zoom = 0.05;
    s.ScrollX = s.ScrollY = 0;
    EXPECT_FALSE(AtlasZoomToBox(1, {10, 10, 1, 5}, false));
    EXPECT_DOUBLE_EQ(s.Zoom, 0.05);
    ASSERT_TRUE(AtlasZoomToBox(1, {400, 200, 100, 50}, false));
    EXPECT_DOUBLE_EQ(s.Zoom, 0.5);
}

} // namespace
