/*
 * Checks the map views: conversion between pixels and coordinates in each projection, zoom, scroll
 * and centring, colours and pen styles, reading of polygon streams, sun times, degree grid and
 * printing. Most tests set up a slot of the global MapViews, call one function and read the result
 * back from the slot. Polygon data is built with TTestStream and installed by pointer, so it has
 * to live as long as it is used. Sunrise and sunset are compared with a second algorithm written
 * out here.
 */
#include "components/locator.h"
#include "core/settings.h"
#include "maps/mapbase.h"
#include "maps/mapdraw.h"
#include "maps/mapmarks.h"
#include "maps/mapstyle.h"
#include "maps/mapviews.h"
#include "tests/maps/map_streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Puts the slots into one known state before and after each test, since MapViews is global and a
// leftover zoom or projection would change later results. Slots count from 1. Reset covers the
// slots alone; palettes and the own position keep what a test assigns.
class TMapViewsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        // Installed sources are raw pointers into vectors local to the test body, which are gone
        // by now, so the pointers are dropped.
        MapSetSources({});
    }
    static void Reset() {
        for (int i = 1; i <= MapSlotCount; ++i) {
            TMapViewSlot& s = MapViews[i];
            s.Zoom = 1;
            s.ScrollX = s.ScrollY = 0;
            s.Projection = mpRectangular;
            s.CentreX = s.CentreY = 0.5;
            s.ViewRect = {};
            s.MarkOn = false;
            s.MarkLat = s.MarkLon = 0;
            s.Locator.clear();
            s.EntityRecord = {};
            s.ViewMode = 0;
        }
    }
    TMapViewSlot& S(int slot = 1) { return MapViews[slot]; }
};

// Writes a length-prefixed string: the length in the first byte, the characters after it, no
// ending zero. The field must have room for one byte more than the text.
void SetPrefix(uint8_t* field, const std::string& text) {
    field[0] = static_cast<uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

TEST_F(TMapViewsTest, WorldMapPixelsAndCoordinatesAtZoomOne) {
    double lon = 0, lat = 0;
    // At zoom 1 a degree is 72 pixels, x = 0 is 168.75 west and 90 north lies at y = 35. So 630 /
    // 72 = 8.75 gives -160.
    ASSERT_TRUE(MapPixelToLatLon(1, 630, 35, false, lon, lat));
    EXPECT_NEAR(lon, -160, 1e-9);
    EXPECT_NEAR(lat, -90, 1e-9); // north negative
    int px = 0, py = 0;
    // The two directions differ in sign: this one takes north as positive, while MapPixelToLatLon
    // returns it as negative. Round trips therefore have to negate the latitude.
    MapLatLonToPixel(1, -160, 90, px, py);
    EXPECT_EQ(px, 630);
    EXPECT_EQ(py, 35);
    // Between 168.75 and 160 degrees west the map wraps round to its left edge.
    MapLatLonToPixel(1, -165, 0, px, py);
    // -165 counts as 195 east: (195 + 168.75) * 72 = 26190, less the map width of 25924 = 266.
    // Counting directly from the left edge would give 270.
    EXPECT_EQ(px, 266);
    // The bottom rows never give more than 85 degrees south.
    ASSERT_TRUE(MapPixelToLatLon(1, 100, 12999, false, lon, lat));
    EXPECT_EQ(lat, 85);
    // DL map: the inverse of the DL formula.
    S().Zoom = 0.1;
    // The DL map has its own forward function, while the way back is chosen by the flag of
    // MapPixelToLatLon. The tolerance allows for whole pixels.
    MapDlLatLonToPixel(1, 10, 51, px, py);
    ASSERT_TRUE(MapPixelToLatLon(1, px, py, true, lon, lat));
    EXPECT_NEAR(lon, 10, 0.02);
    EXPECT_NEAR(-lat, 51, 0.02);
}

TEST_F(TMapViewsTest, GlobeFitsTheViewHeightAndKeepsToItsDisc) {
    S().Projection = mpGlobe;
    S().ViewRect = {0, 0, 1000, 600};
    MapZoomToFit(1, false, nullptr);
    // The height decides: 600 / 13000 = 0.04615.
    EXPECT_NEAR(S().Zoom, 0.0462, 0.0001);
    // The text is not the zoom times a hundred, which would be 4.6 here; the percentage shown is
    // about twice that.
    EXPECT_EQ(MapZoomText(S().Zoom), "9 %");
    // Arbitrary start values, to show that a pixel off the disc leaves both outputs untouched.
    double lon = 11, lat = 22;
    EXPECT_FALSE(MapPixelToLatLon(1, 500, -5, false, lon, lat));
    EXPECT_FALSE(MapPixelToLatLon(1, 500, 700, false, lon, lat));
    EXPECT_EQ(lon, 11); // left unchanged
    EXPECT_EQ(lat, 22);
    ASSERT_TRUE(MapPixelToLatLon(1, 500, 300, false, lon, lat));
    EXPECT_NEAR(lon, MapFractionToLon(0.5), 0.5);
    // A point 120 degrees east of the central meridian lands on the eastern rim.
    double mw = 0, mh = 0;
    MapWorldSize(1, mw, mh);
    int px = 0, py = 0;
    MapLatLonToPixel(1, MapFractionToLon(0.5) + 120, 0, px, py);
    EXPECT_EQ(px, static_cast<int>(std::lround(mw / 2 + mh / 2)));
}

TEST_F(TMapViewsTest, AzimuthalCentreAndRoundTrip) {
    OwnLatitude = 52.5;
    OwnLongitude = 13.4;
    S().Projection = mpAzimuthal;
    S().ViewRect = {0, 0, 800, 800};
    MapZoomToFit(1, false, nullptr);
    // The centre is stored as fractions of the map: longitude counted from 168.75 west over 360
    // degrees, latitude from the north pole downwards over 180. 52.5 north gives 37.5 / 180 =
    // 0.208.
    S().CentreX = (13.4 + 168.75) / 360;
    S().CentreY = (90 - 52.5) / 180;
    int px = 0, py = 0;
    MapLatLonToPixel(1, 13.4, 52.5, px, py);
    EXPECT_EQ(px, 400);
    double mh = 0, mw = 0;
    MapWorldSize(1, mw, mh);
    EXPECT_EQ(py, static_cast<int>(std::lround(mh / 2)));
    MapLatLonToPixel(1, -74, 40.7, px, py); // New York
    double lon = 0, lat = 0;
    ASSERT_TRUE(MapPixelToLatLon(1, px, py, false, lon, lat));
    EXPECT_NEAR(lon, -74, 1.0);
    EXPECT_NEAR(-lat, 40.7, 1.0);
    // The centre row has no defined bearing: still a finite answer.
    ASSERT_TRUE(MapPixelToLatLon(1, px, static_cast<int>(mh / 2), false, lon, lat));
    EXPECT_TRUE(std::isfinite(lon) && std::isfinite(lat));
}

TEST_F(TMapViewsTest, PointInViewIsStrictOnAllSides) {
    // On a 100 x 50 view a pixel is inside for 0 < x < 100 and 0 < y < 50, so the edge pixels
    // themselves are outside.
    const struct {
        int X, Y;
        bool In;
    } cases[] = {{0, 5, false}, {5, 0, false}, {1, 1, true}, {99, 49, true}, {100, 5, false}, {5, 50, false}};
    for (const auto& c : cases)
        EXPECT_EQ(MapPointInView(c.X, c.Y, 100, 50), c.In) << c.X << "," << c.Y;
}

TEST_F(TMapViewsTest, ScrollStaysInsideTheZoomedMap) {
    S().Zoom = 0.1;
    S().ViewRect = {0, 0, 800, 600};
    S().ScrollX = 5000;
    S().ScrollY = 5000;
    MapClampScroll(1, false);
    // The largest offset is zoomed map size less view size: 2592 - 800 = 1792 across and 1300 -
    // 600 = 700 down.
    EXPECT_EQ(S().ScrollX, static_cast<int>(0.1 * 25924) - 800);
    EXPECT_EQ(S().ScrollY, static_cast<int>(0.1 * 13000 - 600));
    S().ScrollX = -4;
    MapClampScroll(1, false);
    EXPECT_EQ(S().ScrollX, 0);
    // The mark counts as visible while the view is not scrolled, wherever it lies.
    S().ScrollX = S().ScrollY = 0;
    S().MarkOn = true;
    S().MarkLon = 170;
    S().MarkLat = -40;
    EXPECT_TRUE(MapMarkVisible(1, false));
    S().ScrollX = 10;
    // Once the view is scrolled the real position counts: 170 east is near pixel 2439 of the
    // zoomed map, far beyond the 800 pixel view.
    EXPECT_FALSE(MapMarkVisible(1, false));
}

TEST_F(TMapViewsTest, ColoursScaleAndBlendWithThePaletteFlag) {
    // These two base colours do not follow the factor: half of 237 would be about 118, but the red
    // part expected here is B4, or 180.
    EXPECT_EQ(MapScaleColour(RGB(237, 216, 153), 0.5), static_cast<TColor>(0x02208CB4));
    EXPECT_EQ(MapScaleColour(RGB(183, 204, 230), 0.5), PaletteRGB(61, 114, 173));
    // Otherwise each part is scaled, rounded, limited to 255, and the top byte stays.
    EXPECT_EQ(MapScaleColour(RGB(100, 200, 10), 0.5), RGB(50, 100, 5));
    EXPECT_EQ(MapScaleColour(PaletteRGB(100, 200, 250), 1.2), PaletteRGB(120, 240, 255));
    // Each part is the mean with the half cut off: (20 + 41) / 2 = 30.5 gives 30, 31 / 2 = 15.5
    // gives 15. The result carries the palette flag although neither input does.
    EXPECT_EQ(MapBlendColour(RGB(10, 20, 31), RGB(20, 41, 0)), PaletteRGB(15, 30, 15));
}

TEST_F(TMapViewsTest, PolygonTypesTakeTheirColourAndStyleByZoom) {
    PoliticalPalettes[0] = {};
    // Red holds the entry number and the other two parts name the palette (1 political, 2
    // physical, 3 DL), so each expected colour tells both which palette and which entry was used.
    for (int k = 0; k < 20; ++k) {
        PoliticalPalettes[0][static_cast<size_t>(k)] = RGB(k, 1, 1);
        PhysicalPalettes[0][static_cast<size_t>(k)] = RGB(k, 2, 2);
        DlPalettes[0][static_cast<size_t>(k)] = RGB(k, 3, 3);
    }
    // Palette numbers count from 1, so 1 selects element 0 filled above.
    PoliticalPaletteNo = PhysicalPaletteNo = DlPaletteNo = 1;
    // The entry cannot be had by subtracting a base from the type: 202 uses entry 1, but 209 uses
    // entry 9.
    EXPECT_EQ(MapTypeColour(202, false), RGB(1, 1, 1));
    EXPECT_EQ(MapTypeColour(209, false), RGB(9, 1, 1));
    EXPECT_EQ(MapTypeColour(8, true), RGB(7, 2, 2));
    // -1 is the answer for a type without a colour on this map. An unknown type such as 77 gets
    // black instead.
    EXPECT_EQ(MapTypeColour(21, false), -1); // DL terrain only on the physical DL map
    EXPECT_EQ(MapTypeColour(21, true), RGB(1, 3, 3));
    EXPECT_EQ(MapTypeColour(200, false), clBlue);
    EXPECT_EQ(MapTypeColour(77, false), clBlack);
    // No record in map data file A: the political colour of type 202.
    EXPECT_EQ(MapEntityColourType(123), 202);

    TMapPolygonContext c;
    c.Physis = true;
    c.Politisch = false;
    TColor n = 0;
    // Type 8 goes through three stages as the zoom grows: not drawn, dotted, solid. The pen is
    // compared only where something is drawn.
    const struct {
        double Zoom;
        TMapPolygonShape Shape;
        TPenStyle Pen;
    } rivers[] = {{0.14, mpsNone, psSolid}, {0.2, mpsPolyline, psDot}, {0.35, mpsPolyline, psSolid}};
    for (const auto& r : rivers) {
        c.Zoom = r.Zoom;
        const TMapPolygonStyle st = MapPolygonStyle(c, 8, 0, false, false, 0.01, n, 5);
        EXPECT_EQ(st.Shape, r.Shape) << r.Zoom;
        if (st.Shape != mpsNone) {
            EXPECT_EQ(st.PenStyle, r.Pen) << r.Zoom;
        }
    }
    // Below zoom 0.3 most types lose their outline; a country keeps it.
    c.Zoom = 0.1;
    EXPECT_EQ(MapPolygonStyle(c, 2, 0, false, false, 0.01, n, 5).PenStyle, psClear);
    EXPECT_EQ(MapPolygonStyle(c, 203, 0, false, false, 0.01, n, 5).PenStyle, psSolid);
    EXPECT_EQ(MapPolygonStyle(c, 203, 0, false, false, 0.01, n, 5).PenColour, RGB(8, 1, 1));
    // The entity highlight is a red polyline.
    const TMapPolygonStyle mark = MapPolygonStyle(c, 203, 1, false, false, 0.01, n, 5);
    EXPECT_EQ(mark.Shape, mpsPolyline);
    EXPECT_EQ(mark.PenColour, clRed);
}

TEST_F(TMapViewsTest, DamagedRecordsAreRefusedWhateverTheirBytes) {
    TTestStream political;
    political.Add(TestBox(0.1f, 0.1f, 0.2f, 0.2f, 202, 7), true);
    political.Add(TestBox(0.3f, 0.3f, 0.4f, 0.4f, 202, 8), true);
    political.Pad(0);
    TMapSources src;
    src.Data[1] = political.Data.data();
    src.DataSize[1] = political.Data.size();
    TMapPolygonRecord r;
    ASSERT_TRUE(MapReadPolygon(src, 1, 0, r));
    EXPECT_EQ(r.Entity, 7);
    EXPECT_EQ(r.Count, 4);
    // A count that reaches past the stream is refused.
    std::vector<uint8_t> bad = political.Data;
    const int32_t huge = 1 << 28;
    // The point count of a political record is at byte 24, after region, entity and four floats.
    // 2^28 points of 8 bytes make 2^31, which no longer fits a signed 32-bit size, so the check
    // must not be calculated in one.
    std::memcpy(bad.data() + 24, &huge, 4);
    src.Data[1] = bad.data();
    EXPECT_FALSE(MapReadPolygon(src, 1, 0, r));
    // First a start with too few bytes left for a header, then one beyond the end, where an
    // unsigned "size minus position" would wrap to a huge value.
    EXPECT_FALSE(MapReadPolygon(src, 1, bad.size() - 3, r));
    EXPECT_FALSE(MapReadPolygon(src, 1, bad.size() + 10, r));
    // Seeded mutations of the data and index: every read and bounds walk ends.
    std::mt19937 rng(36);
    TMapViewSlot& s = S();
    s.EntityRecord.EntityNumber = 8;
    for (int round = 0; round < 2000; ++round) {
        // Each round damages a fresh copy. The further 100 zero bytes make the index padding
        // longer, so changes also land behind the real entries.
        TTestStream m = political;
        m.Index.resize(m.Index.size() + 100);
        for (int k = 0; k < 4; ++k) {
            std::vector<uint8_t>& v = rng() % 2 ? m.Data : m.Index;
            v[rng() % v.size()] = static_cast<uint8_t>(rng());
        }
        // Has to be repeated in each round, since the pointers lead into m, which is destroyed at
        // the end of the round.
        InstallTestStreams(nullptr, &m, nullptr);
        MapEntityBounds(1);
        size_t pos = 0;
        // The step is one whole record: 28 header bytes, 8 per point and the type byte, 61 for a
        // box of four. This relies on the reader refusing counts that are negative or too large,
        // as the cast would turn a negative one into a huge step.
        while (MapReadPolygon(MapViews.Sources, 1, pos, r) && pos < m.Data.size())
            pos += 28 + static_cast<size_t>(r.Count) * 8 + 1;
    }
}

TEST_F(TMapViewsTest, EntityBoundsReachTheLastRecordsAndFallBackToTheWholeMap) {
    TTestStream political;
    // An entity whose outline lies in the last 100 KB of a large stream is still framed.
    for (int i = 0; i < 40; ++i) {
        // The four corners and 400 further points make 28 + 404 * 8 + 1 = 3261 bytes, so the 40
        // fillers take about 130 KB ahead of the entity looked for.
        TTestPolygon p = TestBox(0.01f, 0.01f, 0.02f, 0.02f, 202, 1);
        for (int k = 0; k < 400; ++k)
            p.Points.push_back({0.015f, 0.015f});
        political.Add(p, true);
    }
    political.Add(TestBox(0.5f, 0.3f, 0.55f, 0.35f, 202, 230), true);
    political.Pad(0);
    // Guards the setup: with a smaller stream the test would no longer show that distant records
    // are reached.
    ASSERT_GT(political.Data.size(), 100000u);
    InstallTestStreams(nullptr, &political, nullptr);
    TMapViewSlot& s = S();
    s.EntityRecord.EntityNumber = 230;
    ASSERT_TRUE(MapEntityBounds(1));
    EXPECT_NEAR(s.EntityBox.XMin, 0.5, 1e-6);
    EXPECT_NEAR(s.EntityBox.YMax, 0.35, 1e-6);
    // No polygons: false and the whole map.
    s.EntityRecord.EntityNumber = 99;
    EXPECT_FALSE(MapEntityBounds(1));
    EXPECT_EQ(s.EntityBox.XMin, 0);
    EXPECT_EQ(s.EntityBox.XMax, 1);
    EXPECT_EQ(s.EntityBox.YMin, 0);
    EXPECT_EQ(s.EntityBox.YMax, 1);
    // Entities spread over the oceans are never framed.
    SetPrefix(s.EntityRecord.DxccPrefix, "KH6");
    EXPECT_FALSE(MapEntityBounds(1));
    EXPECT_EQ(s.EntityBox.XMin, 2);
    EXPECT_EQ(s.EntityBox.XMax, -1);
}

TEST_F(TMapViewsTest, LocatorsCentreTheViewAndMarkThePosition) {
    TMapViewSlot& s = S(2);
    s.ViewRect = {0, 0, 600, 400};
    s.Locator = "JO51";
    MapCenterOnLocator(2, nullptr, nullptr, true);
    // The square is completed with MM, the subsquare that begins at its middle. JO51 spans 10 to
    // 12 east and 51 to 52 north, which gives 11.0 and 51.5; here the latitude is positive to the
    // north.
    EXPECT_EQ(s.Locator, "JO51MM");
    EXPECT_TRUE(s.MarkOn);
    EXPECT_NEAR(s.MarkLat, 51.5, 0.05);
    EXPECT_NEAR(s.MarkLon, 11.0, 0.05);
    // World map: one locator field fills the view; the mark lies in its middle.
    s.Locator = "FN31PR";
    MapCenterOnLocator(2, nullptr, nullptr, false);
    EXPECT_TRUE(s.MarkOn);
    EXPECT_LT(s.MarkLon, -70);
    int px = 0, py = 0;
    // Converted with the zoom and scroll the centring has just set, so this checks the view and
    // the mark together.
    MapLatLonToPixel(2, s.MarkLon, s.MarkLat, px, py);
    EXPECT_GT(px, 0);
    EXPECT_LT(px, 600);
    EXPECT_GT(py, 0);
    EXPECT_LT(py, 400);
    // A field alone marks nothing.
    s.Locator = "JO";
    MapCenterOnLocator(2, nullptr, nullptr, false);
    EXPECT_FALSE(s.MarkOn);
}

TEST_F(TMapViewsTest, ZoomToEntityAndTheRegionFrame) {
    TMapViewSlot& s = S(2);
    s.ViewRect = {0, 0, 600, 400};
    // At zoom 1 this box is about 518 x 130 pixels, so filling 600 x 400 would take a zoom of
    // about 1.16; the result is held at MaxMapZoom.
    s.EntityBox = {0.5, 0.52, 0.3, 0.31};
    MapZoomToEntity(2, false, false, nullptr);
    EXPECT_EQ(s.Zoom, MaxMapZoom);
    // A tiny entity on an azimuthal view spans at least 1500 km.
    s.Projection = mpAzimuthal;
    s.Zoom = 0.05;
    s.ScrollX = s.ScrollY = 0;
    s.CentreX = 0.5;
    s.CentreY = 0.3;
    s.EntityBox = {0.5, 0.5001, 0.3, 0.3001};
    MapZoomToEntity(2, false, false, nullptr);
    // The smaller of the two fits, so that 1500 km have room in both directions. Here the width
    // decides, as 600 / 25924 is less than 400 / 13000.
    EXPECT_NEAR(
        s.Zoom,
        std::min(600 / (1500 / EarthCircumferenceKm * 25924), 400 / (1500 / EarthCircumferenceKm * 13000)),
        1e-9);
    // A region narrower than 20 pixels is framed 15 wide: 10 to the left, 5 to the right.
    int low = 100, high = 100;
    MapWidenFrame(low, high);
    EXPECT_EQ(low, 90);
    EXPECT_EQ(high, 105);
    low = 10;
    high = 40;
    MapWidenFrame(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 40);
}

TEST_F(TMapViewsTest, PolarNightIsNightAtAnyHour) {
    for (int t = 0; t < 86400; t += 3600) {
        EXPECT_TRUE(MapIsNight(MapSunTimes(355, 85, 0), t)) << t;
        EXPECT_FALSE(MapIsNight(MapSunTimes(172, 85, 0), t)) << t;
    }
    // Near the equator: night at midnight UTC on Greenwich, day at noon.
    const TMapSunTimes sun = MapSunTimes(80, 0, 0);
    EXPECT_TRUE(MapIsNight(sun, 0));
    EXPECT_FALSE(MapIsNight(sun, 12 * 3600));
}

TEST_F(TMapViewsTest, DegreeGridAppearsFromZoomOneHundredth) {
    EXPECT_FALSE(MapDegreeGridFont(0.0099).Drawn);
    const TMapGridFont small = MapDegreeGridFont(0.01);
    EXPECT_TRUE(small.Drawn);
    EXPECT_STREQ(small.Name, "Small Fonts");
    EXPECT_EQ(small.Size, 6);
    EXPECT_STREQ(MapDegreeGridFont(0.02).Name, "MS Sans Serif");
    S().Zoom = 0.05;
    for (int lon : MapGridMeridians(1, 1296))
        EXPECT_EQ(lon % 20, 0) << lon;
    // An empty list would pass the loop above without a single check.
    EXPECT_FALSE(MapGridMeridians(1, 1296).empty());
}

TEST_F(TMapViewsTest, PrintingScalesByTheSmallerFactorAndCentres) {
    // The factors are 4000 / 1000 = 4 and 6000 / 500 = 12. With 4 the picture is 4000 x 2000, and
    // the 4000 left over in height are split evenly, so Top is 2000.
    const TRect r = MapPrintRect(1000, 500, 4000, 6000);
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 2000);
    EXPECT_EQ(r.Width(), 4000);
    EXPECT_EQ(r.Height(), 2000);
    EXPECT_FALSE(MapAreaTakesScrollBars(800));
    EXPECT_TRUE(MapAreaTakesScrollBars(801));
}

} // namespace

namespace {

// Sunrise and sunset in minutes of the UTC day after NOAA's solar calculator (a different
// algorithm: Julian centuries, equation of time, the hour angle of a 90.833 degree zenith).
std::pair<double, double> NoaaSunMinutes(int year, int dayOfYear, double latitude, double eastLongitude) {
    const double rad = M_PI / 180;
    // The usual Julian day formula with the month fixed to January: 10 / 12 and 275 / 9 are its
    // month terms for month 1. The day of the year then serves as the day of the month, which
    // holds for the whole year. 12 / 24 sets noon.
    const double jd = 367.0 * year - std::floor(7 * (year + std::floor(10.0 / 12)) / 4) +
                      std::floor(275.0 / 9) + 1721013.5 + 12.0 / 24 + dayOfYear;
    // Centuries since the epoch J2000, the variable of the polynomials that follow.
    const double t = (jd - 2451545.0) / 36525;
    const double l0 = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360);
    const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double c = std::sin(m * rad) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                     std::sin(2 * m * rad) * (0.019993 - 0.000101 * t) + std::sin(3 * m * rad) * 0.000289;
    const double omega = 125.04 - 1934.136 * t;
    const double lambda = l0 + c - 0.00569 - 0.00478 * std::sin(omega * rad);
    const double eps0 = 23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60) / 60;
    const double eps = eps0 + 0.00256 * std::cos(omega * rad);
    const double decl = std::asin(std::sin(eps * rad) * std::sin(lambda * rad));
    const double y = std::pow(std::tan(eps * rad / 2), 2);
    // The sum is in radians; 4 / rad turns it into minutes, as the earth takes four minutes for a
    // degree.
    const double eot = 4 / rad *
                       (y * std::sin(2 * l0 * rad) - 2 * e * std::sin(m * rad) +
                        4 * e * y * std::sin(m * rad) * std::cos(2 * l0 * rad) -
                        0.5 * y * y * std::sin(4 * l0 * rad) - 1.25 * e * e * std::sin(2 * m * rad));
    // Where the sun does not rise or set on that day the argument leaves -1..1 and acos returns
    // NaN. The function is therefore only usable for places and days that have both.
    const double ha = std::acos(std::cos(90.833 * rad) / (std::cos(latitude * rad) * std::cos(decl)) -
                                std::tan(latitude * rad) * std::tan(decl)) /
                      rad;
    // Each degree east brings noon four minutes forward. For 151.2 east it falls near minute 115
    // UTC, so the sunrise returned can be negative, that is, on the day before.
    const double noon = 720 - 4 * eastLongitude - eot;
    return {noon - 4 * ha, noon + 4 * ha};
}

// Distance on the clock face, across midnight if that is shorter: 1435 and 5 are 10 minutes apart,
// not 1430. It also makes up for times outside 0..1440.
double MinutesApart(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 1440);
    return std::min(d, 1440 - d);
}

} // namespace

TEST_F(TMapViewsTest, SunriseAndSunsetAgreeWithNoaaWithinMinutes) {
    // 51 deg 43' N in mid-December was shown a quarter of an hour short at each end.
    struct TPlace {
        double Lat, EastLon;
    };
    const TPlace places[] = {{51.7167, 8.75}, {0, 0},     {30, -90},  {-33.9, 151.2},
                             {60.2, 24.9},    {-45, -70}, {40.7, -74}};
    // Two winter days, one near the equinox, midsummer and the first of September; the southern
    // places see the seasons reversed.
    const int days[] = {349, 80, 172, 244, 15};
    for (const TPlace& p : places)
        for (int day : days) {
            const auto [rise, set] = NoaaSunMinutes(2026, day, p.Lat, p.EastLon);
            // MapSunTimes counts longitude positive to the west, the NOAA function positive to the
            // east, hence the minus. Its times are seconds, so they are divided by 60 below.
            const TMapSunTimes sun = MapSunTimes(day, p.Lat, -p.EastLon);
            EXPECT_LE(MinutesApart(sun.Rise / 60.0, rise), 3) << p.Lat << "/" << p.EastLon << " day " << day;
            EXPECT_LE(MinutesApart(sun.Set / 60.0, set), 3) << p.Lat << "/" << p.EastLon << " day " << day;
        }
}

TEST(MapLayerData, ZoneOutlinesNeedTwoPointsAndLighthousesAPosition) {
    // As the main window hands them over when the files are missing: zeroed tables.
    std::vector<uint8_t> cq(3 * MapCqZoneEntrySize, 0);
    std::vector<int32_t> itu(2 * MapItuZoneEntryValues, 0);
    std::vector<uint8_t> lighthouses(4 * MapLighthouseEntrySize, 0);
    TMapSources src;
    for (TOptionalMapLayer layer :
         {TOptionalMapLayer::CqZones, TOptionalMapLayer::ItuZones, TOptionalMapLayer::Lighthouses})
        EXPECT_FALSE(MapLayerHasData(src, layer)) << "no tables";
    src.CqZones = cq.data();
    src.CqZoneCount = 3;
    src.ItuZones = itu.data();
    src.ItuZoneCount = 2;
    src.Lighthouses = lighthouses.data();
    src.LighthouseCount = 4;
    // Copies as many bytes as the value's type has, so the literals must have the stored type.
    // memcpy also allows for odd offsets such as 85.
    const auto put = [](uint8_t* at, auto value) { std::memcpy(at, &value, sizeof value); };
    // One point is not enough for an outline. In all three tables the last entry is the one
    // filled, so the search has to pass the empty ones before it.
    put(cq.data() + MapCqZoneEntrySize * 2 + 4, int32_t{1});
    itu[MapItuZoneEntryValues] = 1;
    put(lighthouses.data() + MapLighthouseEntrySize * 3 + 85, 10.5f); // a longitude without latitude
    for (TOptionalMapLayer layer :
         {TOptionalMapLayer::CqZones, TOptionalMapLayer::ItuZones, TOptionalMapLayer::Lighthouses})
        EXPECT_FALSE(MapLayerHasData(src, layer)) << "nothing the drawing would draw";
    put(cq.data() + MapCqZoneEntrySize * 2 + 4, int32_t{2});
    itu[MapItuZoneEntryValues] = 2;
    // Adds the latitude to the longitude stored above; only the two together make a position.
    put(lighthouses.data() + MapLighthouseEntrySize * 3 + 89, 53.5f);
    for (TOptionalMapLayer layer :
         {TOptionalMapLayer::CqZones, TOptionalMapLayer::ItuZones, TOptionalMapLayer::Lighthouses})
        EXPECT_TRUE(MapLayerHasData(src, layer));
}
