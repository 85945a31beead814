/*
 * Checks the conversion of Maidenhead locators to coordinates and back, and the distances and
 * bearings computed from them. A locator stands for the centre of its smallest square, and short
 * ones are completed first, so each text leads to one point. The distance functions are held
 * against a separate great-circle calculation and against each other. The last test works on the
 * global own locator and its coordinates, which are renewed only when InitOwnCoords is called, and
 * puts the locator back afterwards.
 */
#include "components/locator.h"

#include "core/settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// The first pair of letters runs from A to R, the last from A to X, and only capitals pass. An
// empty text counts as valid, so a caller that needs a position must test for it separately.
TEST(Locator, Validity) {
    EXPECT_TRUE(IsValidLocator("IO91WM"));
    EXPECT_TRUE(IsValidLocator(""));
    EXPECT_TRUE(IsValidLocator("RR99XX"));
    EXPECT_FALSE(IsValidLocator("IO91wm"));
    EXPECT_FALSE(IsValidLocator("SA00AA"));
    EXPECT_FALSE(IsValidLocator("IOA1"));
    EXPECT_FALSE(IsValidLocator("IO91WY"));
    EXPECT_TRUE(IsValidLocator("IO91WM??")); // beyond the sixth nothing is examined
}

// Worked through for IO91WM: I, 9 and W give 160 + 18 + 110/60 degrees from the date line, and
// half a square adds 2.5 minutes. That is 179.875, or 0.125 degrees west of Greenwich. In latitude
// 140 + 1 + 30/60 degrees and 1.25 minutes less 90 make 51.520833.
TEST(Locator, LocatorToCoordinates) {
    TLocatorCoords c;
    ASSERT_TRUE(LocatorToCoords("IO91WM", c, false));
    EXPECT_EQ(c.LonDegrees, 0);
    EXPECT_EQ(c.LonMinutes, 7);
    EXPECT_EQ(c.LonSeconds, 30);
    EXPECT_EQ(c.EastWest, 'W');
    EXPECT_EQ(c.LatDegrees, 51);
    EXPECT_EQ(c.LatMinutes, 31);
    EXPECT_EQ(c.LatSeconds, 15);
    EXPECT_EQ(c.NorthSouth, 'N');
    EXPECT_DOUBLE_EQ(c.Longitude, 0.125);
    EXPECT_NEAR(c.Latitude, 51.520833, 1e-6);
    EXPECT_DOUBLE_EQ(c.LonMinutesDecimal, 7.5);

    // Small letters are accepted here although IsValidLocator refuses them. The last argument asks
    // for a longitude counted eastward through 360, hence 360 - 0.125.
    ASSERT_TRUE(LocatorToCoords("io91wm", c, true));
    EXPECT_DOUBLE_EQ(c.Longitude, 359.875);

    // Latitude just south of the equator: degrees 0 with the letter S.
    ASSERT_TRUE(LocatorToCoords("II99SM", c, false));
    EXPECT_EQ(c.NorthSouth, 'S');
    // Zero degrees cannot carry a sign, so only the letter and the negative Latitude tell that the
    // point is south.
    EXPECT_EQ(c.LatDegrees, 0);
    EXPECT_EQ(c.LatMinutes, 28);
    EXPECT_EQ(c.LatSeconds, 45);
    EXPECT_LT(c.Latitude, 0);

    ASSERT_TRUE(LocatorToCoords("JO62MM", c, false));
    EXPECT_EQ(c.EastWest, 'E');
    EXPECT_EQ(c.LonDegrees, 13);
    EXPECT_EQ(c.LatDegrees, 52);
}

// Two letters are completed with 44XX, which touches the middle of the field from the south-west,
// and four characters with MM, next to the middle of the square.
TEST(Locator, ShortLocatorsAreCompleted) {
    double lon1, lat1, lon2, lat2;
    LocatorToLonLat("IO", lon1, lat1);
    LocatorToLonLat("IO44XX", lon2, lat2);
    EXPECT_DOUBLE_EQ(lon1, lon2);
    EXPECT_DOUBLE_EQ(lat1, lat2);
    LocatorToLonLat("IO91", lon1, lat1);
    LocatorToLonLat("IO91MM", lon2, lat2);
    EXPECT_DOUBLE_EQ(lon1, lon2);
    EXPECT_DOUBLE_EQ(lat1, lat2);

    TLocatorCoords c;
    EXPECT_FALSE(LocatorToCoords("I", c, false));
    EXPECT_FALSE(LocatorToCoords("IO91WMA", c, false));
    EXPECT_FALSE(LocatorToCoords("IO9?", c, false));
    // A refused locator leaves a blank as the direction letter.
    EXPECT_EQ(c.EastWest, ' ');
    // Z lies beyond R, and the coordinates left from the calls above must be replaced by 0.
    LocatorToLonLat("ZZ", lon1, lat1);
    EXPECT_EQ(lon1, 0);
    EXPECT_EQ(lat1, 0);
}

TEST(Locator, CoordinatesToLocator) {
    EXPECT_EQ(CoordsToLocator(0, 7, 30, 51, 31, 15, 'W', 'N'), "IO91WM");
    EXPECT_EQ(CoordsToLocator(0, 30, 0, 0, 30, 0, 'W', 'S'), "II99SM");
    // Exactly 10 degrees west is a border and belongs to the square east of it; 30 seconds further
    // west the neighbour 40X begins.
    EXPECT_EQ(CoordsToLocator(10, 0, 0, 50, 0, 0, 'W', 'N'), "IO50AA");
    EXPECT_EQ(CoordsToLocator(10, 0, 30, 50, 0, 0, 'W', 'N'), "IO40XA");
    EXPECT_EQ(CoordsToLocator(359, 52, 30, 51, 31, 15, 'W', 'N'), "IO91WM"); // east-based wins
    // The letter O counts as east just like E, and an unknown latitude letter counts as north.
    EXPECT_EQ(CoordsToLocator(13, 30, 0, 52, 30, 0, 'E', 'N'),
              CoordsToLocator(13, 30, 0, 52, 30, 0, 'O', '?'));
    // The edges of the grid stay inside it.
    EXPECT_EQ(CoordsToLocator(179, 59, 59, 89, 59, 59, 'O', 'N'), "RR99XX");
    // 90 degrees north would give a letter after R, so it is held in the topmost square, while 180
    // west is the grid's regular beginning.
    EXPECT_EQ(CoordsToLocator(180, 0, 0, 90, 0, 0, 'W', 'N'), "AR09AX");
    EXPECT_EQ(CoordsToLocator(0, 0, 0, 90, 0, 0, 'O', 'S'), "JA00AA");
}

// Covers all 18 * 18 fields. The centre of a small square lies at 2.5 and 1.25 minutes, which are
// whole seconds, so nothing is lost by rounding on the way back.
TEST(Locator, RoundTripOfEveryFieldCentre) {
    for (char f1 = 'A'; f1 <= 'R'; ++f1)
        for (char f2 = 'A'; f2 <= 'R'; ++f2) {
            const std::string loc{f1, f2, '3', '7', 'K', 'U'};
            TLocatorCoords c;
            ASSERT_TRUE(LocatorToCoords(loc, c, false));
            EXPECT_EQ(CoordsToLocator(c.LonDegrees, c.LonMinutes, c.LonSeconds, c.LatDegrees, c.LatMinutes,
                                      c.LatSeconds, c.EastWest, c.NorthSouth),
                      loc);
        }
}

// Great circle on the sphere of 111.12 km per degree, by the haversine formula and the forward azimuth.
void Reference(const std::string& a, const std::string& b, double& km, double& bearing) {
    double lon1, lat1, lon2, lat2;
    LocatorToLonLat(a, lon1, lat1);
    LocatorToLonLat(b, lon2, lat2);
    const double r = Pi / 180;
    const double p1 = lat1 * r, p2 = lat2 * r, dl = (lon2 - lon1) * r;
    // The haversine form keeps its precision for neighbouring squares, where an arc cosine of a
    // value close to 1 would lose digits.
    const double h =
        std::pow(std::sin((p2 - p1) / 2), 2) + std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
    km = 2 * std::asin(std::sqrt(h)) / r * 111.12;
    // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder turns -90 into 270.
    bearing = std::fmod(std::atan2(std::sin(dl) * std::cos(p2),
                                   std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
                                r +
                            360,
                        360);
}

// Three ways to the same result must agree: two locators, a locator and a point, and two points.
// For equal or opposite points no direction is defined, and the functions return 0.
TEST(Locator, DistanceAndBearingFollowTheGreatCircle) {
    struct TPair {
        const char* A;
        const char* B;
        bool HasBearing;
    };
    const TPair pairs[] = {
        {"JO62MM", "JO62MN", true},                              // next subsquare
        {"JO62MM", "JO31NF", true},                              // Berlin - Düsseldorf
        {"IO91WM", "JO62MM", true},                              // London - Berlin
        {"JO62MM", "FN31PR", true},                              // transatlantic
        {"FN31PR", "JO62MM", true},  {"JO62MM", "QF56OD", true}, // Berlin - Sydney
        {"PM95UQ", "RE78IR", true},                              // across the date line
        {"JJ00AA", "AI09AX", false},                             // antipodes: no bearing
        {"JJ00AA", "AA00AA", true},                              // near the south pole
        {"JO62MM", "JO62MM", false},
    };
    for (const TPair& p : pairs) {
        SCOPED_TRACE(std::string(p.A) + " " + p.B);
        double km, bearing, lon2;
        ASSERT_TRUE(LocatorDistance(p.A, p.B, km, bearing, lon2));
        double refKm, refBearing;
        Reference(p.A, p.B, refKm, refBearing);
        EXPECT_NEAR(km, refKm, 0.1);
        if (p.HasBearing) {
            EXPECT_NEAR(bearing, refBearing, 0.1);
        } else {
            EXPECT_EQ(bearing, 0);
        }
        double lonB, latB;
        LocatorToLonLat(p.B, lonB, latB);
        // The longitude of the second place comes back in radians, unlike the degrees of
        // LocatorToLonLat.
        EXPECT_DOUBLE_EQ(lon2, lonB * Pi / 180);

        double pointKm, pointBearing, pointLon;
        ASSERT_TRUE(LocatorToPointDistance(p.A, pointKm, pointBearing, lonB, latB, pointLon));
        EXPECT_DOUBLE_EQ(pointKm, km);
        EXPECT_DOUBLE_EQ(pointBearing, bearing);

        double lonA, latA, pKm, pBearing;
        LocatorToLonLat(p.A, lonA, latA);
        PointDistance(pKm, pBearing, lonA, latA, lonB, latB);
        EXPECT_NEAR(pKm, km, 1e-9);
        EXPECT_NEAR(pBearing, bearing, 1e-9);
    }
    // The values start at 1 to show that a refused locator resets distance and bearing to 0.
    double km = 1, bearing = 1, lon2 = 1;
    EXPECT_FALSE(LocatorDistance("JO62MM", "JO62M?", km, bearing, lon2));
    EXPECT_EQ(km, 0);
    EXPECT_EQ(bearing, 0);
}

TEST(Locator, KnownDistances) {
    double km, bearing, lon2;
    ASSERT_TRUE(LocatorDistance("JO62MM", "JO62MM", km, bearing, lon2));
    EXPECT_EQ(km, 0);
    EXPECT_EQ(bearing, 0);
    // Due east along the equator: 2 degrees of longitude are 222.24 km at bearing 90.
    ASSERT_TRUE(LocatorDistance("JJ00AA", "JJ10AA", km, bearing, lon2));
    EXPECT_NEAR(km, 222.24, 0.01);
    EXPECT_NEAR(bearing, 90, 0.01);
    ASSERT_TRUE(LocatorDistance("JJ00AA", "AI09AX", km, bearing, lon2));
    // The two centres are exact opposites, so the distance is half the circumference, 20001.6 km.
    EXPECT_NEAR(km, 111.12 * 180, 0.01);
}

TEST(Locator, OwnCoordinatesFollowTheOwnLocator) {
    const std::string saved = OwnLocator;
    OwnLocator = "IO91WM";
    InitOwnCoords();
    EXPECT_DOUBLE_EQ(OwnLongitude, 359.875);
    EXPECT_NEAR(OwnLatitude, 51.520833, 1e-6);
    // X is no field letter, so the call keeps the coordinates of the previous locator instead of
    // clearing them.
    OwnLocator = "XX";
    InitOwnCoords();
    EXPECT_DOUBLE_EQ(OwnLongitude, 359.875);
    OwnLocator = saved;
    InitOwnCoords();
}

} // namespace
