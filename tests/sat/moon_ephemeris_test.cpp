// The Moon of the satellite displays against an accurate ephemeris, seen from Berlin (52.52 N,
// 13.40 E). Reference values: the full lunar theory of J. Meeus, Astronomical Algorithms, 2nd ed.,
// chapter 47 (ELP-2000/82 truncated to 60 terms in longitude and distance, 60 in latitude; computed
// with the astronomia 4.2.0 library), with nutation (chapter 22), apparent sidereal time (chapter 12),
// Delta T, and the topocentric place on the WGS84 ellipsoid without refraction; cross-checked against
// Astronomy Engine 2.1.19 (within 0.003 degrees and 20 km). The display's series is the short one of
// Meeus's Astronomical Formulae for Calculators: a few hundredths of a degree here, some 300 km in
// distance.
#include "sat/orbitevents.h"
#include "tests/sat/sat_fixture.h"

#include <cmath>

namespace {

struct TMoonReference {
    int Year, Month, Day, Hour, Minute;    // UT
    double Azimuth, Elevation;             // topocentric, degrees
    double DistanceKm;                     // geocentric, centre to centre
    double Declination, SubLongitude;      // geocentric: the sub-lunar point
};

const TMoonReference MoonTable[] = {
    {1992, 4, 12, 0, 0, 269.984, 16.514, 368409.0, 13.7650, -65.749},
    {2000, 1, 1, 12, 0, 248.666, 1.414, 402446.9, -10.9002, -58.005},
    {2010, 7, 15, 3, 0, 15.129, -32.994, 363170.1, 4.3001, -179.403},
    {2024, 1, 15, 0, 0, 310.541, -38.154, 363991.6, -9.6323, -128.820},
    {2024, 6, 21, 6, 0, 270.303, -36.894, 383322.4, -27.7343, -100.751},
    {2025, 3, 14, 6, 58, 292.270, -13.834, 401506.1, 2.6849, -102.062},
    // Rising with a right ascension just below 180 degrees, which the parallax carries above it.
    {2024, 1, 2, 22, 20, 89.275, 1.355, 403893.9, 2.2305, 102.599},
    {2024, 1, 2, 23, 0, 97.133, 7.149, 403848.9, 2.0752, 92.862},
    {2030, 9, 5, 18, 30, 191.225, 13.615, 370166.5, -22.2093, 1.659},
};

double AngleDifference(double a, double b) {
    return std::fabs(std::remainder(a - b, 360.0));
}

} // namespace

class TMoonEphemerisTest : public TSatTest {};

TEST_F(TMoonEphemerisTest, ShortSeriesStaysWithinItsPrecision) {
    TSatelliteRec moon{};
    SetSatName(moon, "Moon");
    LoadOne(1, moon);
    OwnLatitude = 52.52;
    OwnLongitude = 13.40;
    for (const TMoonReference& ref : MoonTable) {
        SatSetCalcTimeTo(1, ref.Year, ref.Month, ref.Day, ref.Hour, ref.Minute, 0, 0);
        MoonPosition(1);
        const TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
        const std::string when = std::to_string(ref.Year) + "-" + std::to_string(ref.Month) + "-" +
                                 std::to_string(ref.Day) + " " + std::to_string(ref.Hour) + ":" +
                                 std::to_string(ref.Minute);
        // The azimuth is stored in whole degrees.
        EXPECT_LT(AngleDifference(static_cast<double>(Ext(rec.Azimuth)), ref.Azimuth), 0.6) << when;
        EXPECT_NEAR(static_cast<double>(Ext(rec.Elevation)), ref.Elevation, 0.1) << when;
        EXPECT_NEAR(static_cast<double>(Ext(rec.Distance) * EarthRadiusKm), ref.DistanceKm, 400) << when;
        EXPECT_NEAR(static_cast<double>(Ext(rec.SubLatitude)), ref.Declination, 0.1) << when;
        EXPECT_LT(AngleDifference(static_cast<double>(Ext(rec.SubLongitude)), ref.SubLongitude), 0.1) << when;
    }
}
