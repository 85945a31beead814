// Rise and set searches, perigee and apogee times, the Sun, the earth's shadow and the Moon.
#include "sat/orbitevents.h"
#include "tests/sat/sat_fixture.h"

#include <cmath>

namespace {

// A geostationary satellite and the longitude below it at its epoch.
double LoadGeostationary(int slot) {
    TSatelliteRec& rec = LoadOne(slot, MakeSatellite("GEO", 24045.25L, 0, 0, 0, 0, 0, 1.00273790935L));
    ComputeSatellitePosition(rec, KeplerEpochToOrbitDay(24045.25L), 0, 0);
    return static_cast<double>(Ext(rec.SubLongitude));
}

} // namespace

class TOrbitEventsTest : public TSatTest {};

TEST_F(TOrbitEventsTest, GeostationarySatelliteNeverRisingOrAlwaysUp) {
    const double below = LoadGeostationary(1);
    const long double start = KeplerEpochToOrbitDay(24045.25L) + 0.5L; // 18:00 UTC
    OwnLatitude = 0;
    OwnLongitude = below + 180;
    long double t = start;
    int32_t seconds = 99;
    EXPECT_EQ(SatNextRise(1, t, seconds), "--:--");
    EXPECT_EQ(seconds, 0);
    EXPECT_GT(t, start); // the search went on and stopped
    t = start;
    EXPECT_EQ(SatNextSet(1, t, seconds), "18:00"); // already below the horizon: the start itself

    OwnLongitude = below;
    t = start;
    EXPECT_EQ(SatNextRise(1, t, seconds), "18:00");
    EXPECT_EQ(seconds, 18 * 3600);
    t = start;
    EXPECT_EQ(SatNextSet(1, t, seconds), "--:--");
    EXPECT_EQ(seconds, 0);
    // Local clock time: UTC plus one hour when UtcOffsetHours is -1.
    UtcOffsetHours = -1;
    t = start;
    EXPECT_EQ(SatNextRise(1, t, seconds), "19:00");
}

TEST_F(TOrbitEventsTest, RiseThenSetOfALowOrbitBracketAPass) {
    LoadOne(1, MakeSatellite("LEO", 24045.25L, 51.6L, 100, 0.0005L, 90, 10, 15.5L));
    OwnLatitude = 52.5;
    OwnLongitude = 13.4;
    long double t = KeplerEpochToOrbitDay(24045.25L);
    int32_t seconds = 0;
    long double rise = 0, set = 0;
    ASSERT_NE(SatNextRise(1, t, seconds, &rise), "--:--");
    ASSERT_NE(SatNextSet(1, t, seconds, &set), "--:--");
    EXPECT_GT(set, rise);
    EXPECT_LT(set - rise, 20.0L / 1440); // a low pass lasts minutes
    // Between them it is up, just outside it is down.
    TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
    ComputeSatellitePosition(rec, (rise + set) / 2, OwnLatitude, OwnLongitude);
    EXPECT_GT(Ext(rec.Elevation), 0);
    ComputeSatellitePosition(rec, rise - 0.001L, OwnLatitude, OwnLongitude);
    EXPECT_LT(Ext(rec.Elevation), 0);
    ComputeSatellitePosition(rec, set + 0.001L, OwnLatitude, OwnLongitude);
    EXPECT_LT(Ext(rec.Elevation), 0);
    // The text is the event's clock time, truncated to the minute.
    const long double minuteOfDay = std::floor((set - std::floor(set)) * 1440 + 1e-9L);
    EXPECT_EQ(seconds, static_cast<int32_t>(minuteOfDay) * 60);
}

TEST_F(TOrbitEventsTest, EverySearchEndsOnBrokenElements) {
    // Mean motion 0 and an eccentricity next to 1 would loop for ever without the bounds; a mean motion
    // of 1e-4002, stored before the import checked it, made a period no clock time can hold.
    for (const TSatelliteRec& rec : {MakeSatellite("ZERO", 24045.25L, 51.6L, 0, 0, 0, 0, 0),
                                     MakeSatellite("FLAT", 24045.25L, 51.6L, 0, 0.9999999999L, 0, 180, 2),
                                     MakeSatellite("TINY", 24045.25L, 51.6L, 0, 0.1L, 0, 180, 1e-4002L)}) {
        LoadOne(1, rec);
        long double t = KeplerEpochToOrbitDay(24045.25L);
        int32_t seconds = 1;
        const std::string rise = SatNextRise(1, t, seconds);
        const std::string set = SatNextSet(1, t, seconds);
        EXPECT_EQ(rise.size(), 5u);
        EXPECT_EQ(set.size(), 5u);
        SatSlots[1].CalcHour = 10;
        EXPECT_EQ(SatPerigeeText(1, t, 0.5L).size(), 5u);
    }
}

TEST_F(TOrbitEventsTest, PerigeeAndApogeeClockTimes) {
    LoadOne(1, MakeSatellite("ONE", 24045.25L, 63.4L, 0, 0.7L, 270, 0, 1)); // a period of one day
    const struct {
        int Hour, Minute, After;
        const char* Text;
    } cases[] = {{13, 10, 45, "13:55"}, {9, 30, 50, "10:20"}, {9, 0, 5, " 9:05"},
                 {23, 30, 45, " 0:15"}, {14, 30, 0, "14:30"}, {0, 0, 1439, "23:59"}};
    const long double t = KeplerEpochToOrbitDay(24045.25L);
    for (const auto& c : cases) {
        SatSlots[1].CalcHour = static_cast<uint16_t>(c.Hour);
        SatSlots[1].CalcMinute = static_cast<uint16_t>(c.Minute);
        EXPECT_EQ(SatPerigeeText(1, t, c.After / 1440.0L), c.Text)
            << c.Hour << ":" << c.Minute << "+" << c.After;
        EXPECT_EQ(SatApogeeText(1, t, c.After / 1440.0L), c.Text);
    }
    // The record holds the position at the event: half an orbit from the perigee is the apogee.
    SatApogeeText(1, t, 0.5L);
    const int32_t apogee = SatViewCurrent(SatViews, 1).Height;
    SatPerigeeText(1, t, 1.0L);
    const int32_t perigee = SatViewCurrent(SatViews, 1).Height;
    EXPECT_GT(apogee, 10 * perigee);
    EXPECT_EQ(SatSlots[1].FixedTime, t + 1);
}

TEST_F(TOrbitEventsTest, SunAtTheStartOf2001) {
    SatSetCalcTimeTo(1, 2001, 1, 1, 0, 0, 0, 0);
    SunPosition(1, 0);
    EXPECT_NEAR(static_cast<double>(SunDeclination), -23.0, 0.1);
    EXPECT_NEAR(static_cast<double>(SunRightAscension), 281.6, 0.1);
    // The sidereal angle of the Sun's own formula agrees with the standard one.
    EXPECT_NEAR(static_cast<double>(SunSiderealAngle), static_cast<double>(GreenwichSiderealAngle(36891.0L)),
                0.01);
    // dt moves the moment: half a year later the Sun stands north.
    SunPosition(1, 181);
    EXPECT_GT(SunDeclination, 22);
}

TEST_F(TOrbitEventsTest, EarthShadowAndIllumination) {
    SatSetCalcTimeTo(1, 2024, 3, 20, 12, 0, 0, 0);
    TSatelliteRec& rec = LoadOne(1, MakeSatellite("A", 24045.25L, 51.6L, 0, 0, 0, 0, 14));
    SatSunAngle(1, 0);
    const long double x = std::cos(SunDeclination * 3.14159265358979323846L / 180) *
                          std::cos(SunRightAscension * 3.14159265358979323846L / 180);
    EXPECT_NEAR(static_cast<double>(Ext(rec.Illumination)), static_cast<double>(std::sqrt(1 - x * x)), 1e-12);

    const long double subSolarLon = SunRightAscension - SunSiderealAngle;
    const struct {
        long double Lat, Lon, Radius;
        bool Shadow;
    } cases[] = {
        {SunDeclination, subSolarLon, 1.1L, false},       // over the sub-solar point
        {-SunDeclination, subSolarLon + 180, 1.1L, true}, // over the anti-solar point
        {0, subSolarLon + 100, 1.1L, false},              // high enough to see the Sun past the limb
        {0, subSolarLon + 100, 1.01L, true},              // low: behind the earth
    };
    for (const auto& c : cases) {
        SetExt(rec.SubLatitude, c.Lat);
        SetExt(rec.SubLongitude, c.Lon);
        SetExt(rec.Distance, c.Radius);
        SetExt(rec.Illumination, 0.5L);
        EXPECT_EQ(SatInEarthShadow(1), c.Shadow) << static_cast<double>(c.Lon - subSolarLon);
        SatUpdateEclipse(1);
        EXPECT_EQ(+rec.EclipseFlag, c.Shadow ? 0xFF : 0);
        EXPECT_EQ(Ext(rec.Illumination), c.Shadow ? 0 : 0.5L);
    }
}

TEST_F(TOrbitEventsTest, MoonIsAPseudoSatellite) {
    TSatelliteRec moon{};
    SetSatName(moon, "Moon");
    moon.OrbitNumber = 7;
    SetExt(moon.Phase, 3);
    LoadOne(1, moon);
    OwnLatitude = 52.5;
    OwnLongitude = 13.4;
    SatSetCalcTimeTo(1, 2024, 6, 21, 6, 0, 0, 0);
    MoonPosition(1);
    const TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
    EXPECT_EQ(Ext(rec.Phase), 0);
    EXPECT_EQ(+rec.OrbitNumber, 0);
    EXPECT_GT(Ext(rec.Distance), 55);
    EXPECT_LT(Ext(rec.Distance), 64);
    EXPECT_LE(std::fabs(static_cast<double>(Ext(rec.SubLatitude))), 30);
    EXPECT_GE(Ext(rec.Azimuth), 0);
    EXPECT_LE(Ext(rec.Azimuth), 360);
    EXPECT_GT(+rec.SlantRange, 340000);
    EXPECT_LT(+rec.SlantRange, 410000);
}

// Against a published ephemeris: 1992-04-12 0h, geocentric right ascension 134.688470 deg, declination
// 13.768368 deg, distance 368,409.7 km. An observer with the Moon in the zenith sees it straight up and
// below it the sub-lunar point; the short series is good to a few tenths of a degree.
TEST_F(TOrbitEventsTest, MoonAgreesWithAnEphemeris) {
    const double jd = 2448724.5;
    const double gmst = std::fmod(280.46061837 + 360.98564736629 * (jd - 2451545.0), 360.0);
    double subLon = std::fmod(134.688470 - gmst + 720.0, 360.0);
    if (subLon > 180) subLon -= 360;
    TSatelliteRec moon{};
    SetSatName(moon, "Moon");
    LoadOne(1, moon);
    OwnLatitude = 13.768368;
    OwnLongitude = subLon;
    SatSetCalcTimeTo(1, 1992, 4, 12, 0, 0, 0, 0);
    MoonPosition(1);
    const TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
    EXPECT_NEAR(static_cast<double>(Ext(rec.SubLatitude)), 13.768368, 0.4);
    EXPECT_NEAR(static_cast<double>(Ext(rec.SubLongitude)), subLon, 0.4);
    EXPECT_GT(static_cast<double>(Ext(rec.Elevation)), 89.4);
    EXPECT_NEAR(static_cast<double>(Ext(rec.Distance)) * static_cast<double>(EarthRadiusKm), 368409.7, 2000);
}
