// Orbit propagation, calendar stepping of the slots and look angles.
#include "sat/orbit.h"
#include "tests/sat/sat_fixture.h"

#include <cmath>

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// Takes degrees and works in long double, so the expected values built from it carry about the
// same precision as the 10-byte fields they are compared with.
long double SinD(long double d) {
    return std::sin(d * Pi / 180);
}
long double CosD(long double d) {
    return std::cos(d * Pi / 180);
}

} // namespace

class TOrbitTest : public TSatTest {};

// Day 1 is 1 January 1900, which makes 1 January 2001 day 36891. The UTC offset is added to the
// slot's clock time: with -1, midnight becomes 36891 - 1/24 = 36890.958333.
TEST_F(TOrbitTest, DayNumberOfTheCalculationTime) {
    UtcOffsetHours = -1;
    SatSetCalcTimeTo(1, 2001, 1, 1, 0, 0, 0, 0);
    EXPECT_NEAR(static_cast<double>(SatDayNumber(1)), 36890.958333333333, 1e-9);
    UtcOffsetHours = 0;
    // Noon on both dates gives the same fraction of a day, so the difference is exactly 1 and
    // shows that 29 February 2000 is followed directly by 1 March.
    SatSetCalcTimeTo(1, 2000, 2, 29, 12, 0, 0, 0);
    SatSetCalcTimeTo(2, 2000, 3, 1, 12, 0, 0, 0);
    EXPECT_EQ(SatDayNumber(2) - SatDayNumber(1), 1);
    SatSetCalcTimeTo(1, 1900, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(SatDayNumber(1), 1);
    // The last argument counts hundredths of a second: 50 adds 0.5 s to the day fraction, while
    // CalcSeconds drops it and stays at 25689.
    SatSetCalcTimeTo(1, 2024, 5, 6, 7, 8, 9, 50);
    EXPECT_NEAR(static_cast<double>(SatSlots[1].CalcDayFraction), (7 * 3600 + 8 * 60 + 9.5) / 86400.0, 1e-12);
    EXPECT_EQ(SatSlots[1].CalcSeconds, 7 * 3600 + 8 * 60 + 9);
}

TEST_F(TOrbitTest, AdvancingTheCalculationTimeFollowsTheCalendar) {
    struct TCase {
        int Year, Month, Day, Hour;
        long double Days;
        int NewYear, NewMonth, NewDay, NewHour, WeekdayShift;
    };
    // The steps are multiples of a quarter day, which binary floating point holds exactly, so the
    // minute can be expected to be 0 without a tolerance. The first two rows differ by the leap
    // day alone: 36 hours after 28 February 18:00 is 1 March 06:00 in 2024 but 2 March 06:00 in
    // 2023.
    const TCase cases[] = {
        {2024, 2, 28, 18, 1.5L, 2024, 3, 1, 6, 2},     {2023, 2, 28, 18, 1.5L, 2023, 3, 2, 6, 2},
        {2024, 1, 1, 3, -0.25L, 2023, 12, 31, 21, -1}, {2023, 12, 31, 12, 0.75L, 2024, 1, 1, 6, 1},
        {2024, 3, 1, 6, -1.5L, 2024, 2, 28, 18, -2},   {2024, 6, 15, 12, 0, 2024, 6, 15, 12, 0},
    };
    for (const TCase& c : cases) {
        SatSetCalcTimeTo(3, c.Year, c.Month, c.Day, c.Hour, 0, 0, 0);
        // Read before the step, because SatAdvanceCalcTime changes the slot in place.
        const int weekday = SatSlots[3].CalcWeekday;
        SatAdvanceCalcTime(3, c.Days);
        const TSatSlot& s = SatSlots[3];
        EXPECT_EQ(s.CalcYear, c.NewYear) << c.Year << "-" << c.Month << "-" << c.Day;
        EXPECT_EQ(s.CalcMonth, c.NewMonth);
        EXPECT_EQ(s.CalcDay, c.NewDay);
        EXPECT_EQ(s.CalcHour, c.NewHour);
        EXPECT_EQ(s.CalcMinute, 0);
        // The % operator keeps the sign of its left side, so 7 is added before the second one:
        // weekday 0 shifted by -1 gives -1, then 6.
        EXPECT_EQ(s.CalcWeekday, ((weekday + c.WeekdayShift) % 7 + 7) % 7);
        // The stepped day number and weekday must equal those worked out afresh from the new date,
        // so the slot's fields cannot drift apart from one another.
        EXPECT_EQ(s.CalcDayNumber, EncodeDayNumber(c.NewDay, c.NewMonth, c.NewYear));
        EXPECT_EQ(s.CalcWeekday, WeekdayOfDMY(c.NewDay, c.NewMonth, c.NewYear));
    }
}

// The epoch is written as a two-digit year followed by the day of the year, so 1001.0 is the start
// of 1 January 2001. Years up to 56 belong to the 2000s and years from 57 to the 1900s, as the
// last two cases show.
TEST_F(TOrbitTest, PerigeeDayOfTheEpochWithOnePivot) {
    LoadOne(1, MakeSatellite("A", 1001.0L, 50, 0, 0, 0, 0, 14));
    EXPECT_EQ(SatPerigeeDayNumber(1), 36891.0L);
    // The perigee lies before the epoch by the mean anomaly's share of a revolution: 90/360 of
    // half a day is 0.125 day.
    LoadOne(1, MakeSatellite("A", 1001.0L, 50, 0, 0, 0, 90, 2)); // a quarter orbit of half a day
    EXPECT_NEAR(static_cast<double>(SatPerigeeDayNumber(1)), 36891.0 - 0.125, 1e-12);
    LoadOne(1, MakeSatellite("A", 56001.0L, 50, 0, 0, 0, 0, 14));
    EXPECT_EQ(SatPerigeeDayNumber(1), OrbitDayOfYearStart(2056));
    LoadOne(1, MakeSatellite("A", 57001.0L, 50, 0, 0, 0, 0, 14));
    EXPECT_EQ(SatPerigeeDayNumber(1), OrbitDayOfYearStart(1957));
}

// Two rows differ from what atan2 gives for positive zeros: the negative x axis yields -180
// instead of 180, and the origin yields 90 instead of 0. The look angles rely on the origin row,
// as it fixes the azimuth of a satellite straight overhead.
TEST_F(TOrbitTest, RectToPolarQuadrants) {
    const long double cases[][4] = {
        {1, 0, 1, 0},
        {0, 1, 1, 90},
        {0, -1, 1, -90},
        {0, 0, 0, 90},
        {-1, 0, 1, -180},
        {-1, 1, std::sqrt(2.0L), 135},
        {-1, -1, std::sqrt(2.0L), -135},
        {3, 4, 5, 53.130102354155979L},
    };
    for (const auto& c : cases) {
        long double r = 0, a = 0;
        RectToPolar(c[0], c[1], r, a);
        EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c[2]), 1e-15);
        EXPECT_NEAR(static_cast<double>(a), static_cast<double>(c[3]), 1e-12) << c[0] << "," << c[1];
    }
}

TEST_F(TOrbitTest, SiderealAngleIsTheStandardMeanSiderealTime) {
    // J2000.0 and the worked example 1987 April 10 0:00 UT (13h 10m 46.3668s).
    EXPECT_NEAR(static_cast<double>(GreenwichSiderealAngle(36525.5L)), 280.46061837, 1e-7);
    // 10 April is day 100 of a common year (31 + 28 + 31 + 10), and OrbitDayOfYearStart already
    // stands for day 1, so 99 is added.
    const long double april1987 = OrbitDayOfYearStart(1987) + 99;
    EXPECT_NEAR(static_cast<double>(GreenwichSiderealAngle(april1987)), 197.693195, 1e-5);
    // The older linear formula ran about 1.09 degrees ahead of it.
    const long double older = std::fmod(100.2907L + 360.985647332099L * april1987, 360.0L);
    // Both angles lie near 198 degrees, far from the wrap at 360, so a plain subtraction is
    // enough.
    EXPECT_NEAR(static_cast<double>(older - GreenwichSiderealAngle(april1987)), 1.09, 0.01);
}

TEST_F(TOrbitTest, AtTheEpochPerigeeThePhaseIsZeroAndTheOrbitIsTheEpochRevolution) {
    // A mean anomaly of 0 puts the perigee at the epoch itself, so the time since perigee is
    // exactly 0 there and the phase can be compared without a tolerance.
    LoadOne(1, MakeSatellite("A", 24045.25L, 63.4L, 100, 0.7L, 270, 0, 2.006L, 4321));
    SatSlots[1].FixedTime = KeplerEpochToOrbitDay(24045.25L);
    // Starts at a value the test would reject, so a true anomaly that is not written shows up as a
    // failure.
    long double nu = -1;
    TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
    ComputeSatellitePosition(rec, SatSlots[1].FixedTime, 0, 0, &nu);
    EXPECT_EQ(Ext(rec.Phase), 0);
    // The unary plus passes the macro a copy of the field's value instead of a reference into the
    // record.
    EXPECT_EQ(+rec.OrbitNumber, 4321);
    EXPECT_NEAR(static_cast<double>(nu), 0, 1e-9);
    // One and a half periods later: half an orbit on, one orbit more.
    ComputeSatellitePosition(rec, SatSlots[1].FixedTime + 1.5L / 2.006L, 0, 0, &nu);
    // The phase runs over 256 units a revolution, so 1.5 periods leave 0.5 * 256 = 128, and the
    // whole revolution raises the orbit number from 4321 to 4322.
    EXPECT_NEAR(static_cast<double>(Ext(rec.Phase)), 128, 1e-6);
    EXPECT_EQ(+rec.OrbitNumber, 4322);
    // At apogee rounding decides whether the angle comes out as 180 or -180, hence the absolute
    // value.
    EXPECT_NEAR(std::fabs(static_cast<double>(nu)), 180, 1e-6);
    // Perigee height of a Molniya-like orbit: a (1 - e) - 1 earth radii.
    ComputeSatellitePosition(rec, SatSlots[1].FixedTime, 0, 0);
    // The semi-major axis follows from the mean motion alone: 42223 km * 2.006^(-2/3) is about
    // 26546 km, and 0.3 of that puts the perigee about 7964 km from the Earth's centre.
    const long double a = 42223.0L * std::pow(2.006L, -2.0L / 3.0L) / EarthRadiusKm;
    EXPECT_NEAR(+rec.Height, static_cast<double>((a * 0.3L - 1) * EarthRadiusKm), 1);
}

TEST_F(TOrbitTest, PeriodWithoutDecayIsTheInverseMeanMotion) {
    LoadOne(1, MakeSatellite("A", 24045.25L, 51.6L, 0, 0.001L, 0, 0, 15.5L));
    // Moments before, at and after the epoch (day 45335.25) must give one identical value, since
    // without decay the time has no influence.
    for (long double t : {40000.0L, 45335.25L, 50000.0L})
        EXPECT_EQ(SatPeriodAt(1, t), 1 / 15.5L);
    // The record in the view is changed directly and SatPeriodAt reads it from there. Ten days at
    // 0.001 raise the mean motion from 15.5 to 15.51.
    SetExt(SatViewCurrent(SatViews, 1).DecayRate, 0.001L);
    EXPECT_NEAR(static_cast<double>(SatPeriodAt(1, SatPerigeeDayNumber(1) + 10)), 1 / 15.51, 1e-12);
}

TEST_F(TOrbitTest, ObserverUnderTheSatelliteSeesItAtTheZenithWithoutSquint) {
    LoadOne(1, MakeSatellite("A", 24045.25L, 51.6L, 30, 0, 0, 0, 14.2L));
    TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
    // One revolution takes about 1.69 hours, so the moments cover the start, a point within the
    // first orbit, one full orbit and nearly three.
    for (long double hours : {0.0L, 0.3L, 1.7L, 5.0L}) {
        const long double t = KeplerEpochToOrbitDay(24045.25L) + hours / 24;
        // The first pass just finds the point below the satellite, which does not depend on the
        // observer; the second pass then puts the observer there.
        ComputeSatellitePosition(rec, t, 0, 0);
        const double lat = static_cast<double>(Ext(rec.SubLatitude));
        const double lon = static_cast<double>(Ext(rec.SubLongitude));
        ComputeSatellitePosition(rec, t, lat, lon);
        EXPECT_NEAR(static_cast<double>(Ext(rec.Elevation)), 90, 1e-6);
        // Straight overhead there is no horizontal direction, and the azimuth settles at 180 - 90
        // = 90, from the angle RectToPolar gives for the origin.
        EXPECT_EQ(Ext(rec.Azimuth), 90);
        EXPECT_EQ(+rec.Squint, 0);
        EXPECT_EQ(+rec.SlantRange, +rec.Height);
        EXPECT_LE(Ext(rec.SubLongitude), 180);
        EXPECT_GE(Ext(rec.SubLongitude), -180);
    }
}

TEST_F(TOrbitTest, AzimuthOfTheFourDirections) {
    // An equatorial circular orbit seen from the equator: straight overhead at a chosen moment, then
    // from observers north, south, east and west of the sub-satellite point.
    LoadOne(1, MakeSatellite("A", 24045.25L, 0, 0, 0, 0, 0, 12));
    TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
    const long double t = KeplerEpochToOrbitDay(24045.25L) + 0.1L;
    ComputeSatellitePosition(rec, t, 0, 0);
    const double lon = static_cast<double>(Ext(rec.SubLongitude));
    const struct {
        // An observer to the south sees the satellite due north, which is reported as 360 and not
        // as 0. One 10 degrees to the west sees it due east, at 90.
        double Lat, Lon, Azimuth;
    } views[] = {{-10, lon, 360}, {10, lon, 180}, {0, lon - 10, 90}, {0, lon + 10, 270}};
    for (const auto& v : views) {
        ComputeSatellitePosition(rec, t, v.Lat, v.Lon);
        // Stored azimuths are whole degrees, so an exact comparison holds despite the rounding
        // inside the propagation.
        EXPECT_EQ(Ext(rec.Azimuth), v.Azimuth) << v.Lat << " " << v.Lon;
        EXPECT_GT(Ext(rec.Elevation), 0);
    }
}

TEST_F(TOrbitTest, SquintAgainstAnAttitudeAxis) {
    // An axis pointing at the observer's view direction gives squint 0; the opposite axis 180.
    LoadOne(1, MakeSatellite("A", 24045.25L, 51.6L, 30, 0, 0, 0, 14.2L));
    TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
    const long double t = KeplerEpochToOrbitDay(24045.25L) + 0.02L;
    ComputeSatellitePosition(rec, t, 0, 0);
    // Moving the observer 5 degrees north and 3 degrees east of the point below gives a slanting
    // view with a definite azimuth, while the satellite stays above the horizon.
    const double lat = static_cast<double>(Ext(rec.SubLatitude)) + 5;
    const double lon = static_cast<double>(Ext(rec.SubLongitude)) + 3;
    ComputeSatellitePosition(rec, t, lat, lon);
    const long double el = Ext(rec.Elevation);
    ASSERT_GT(el, 0);
    // The view direction's declination and right ascension, from the look angles as the propagation
    // computes them (azimuth unrounded is not stored, so take it from a second rounding-free pass).
    const long double theta = GreenwichSiderealAngle(t);
    const long double az = Ext(rec.Azimuth);
    const long double dec = std::asin(SinD(el) * SinD(lat) + CosD(el) * CosD(lat) * CosD(az)) * 180 / Pi;
    long double hh = std::acos((SinD(el) - SinD(dec) * SinD(lat)) / (CosD(dec) * CosD(lat))) * 180 / Pi;
    // The arc cosine returns 0 to 180 and cannot tell east from west. A satellite in the eastern
    // half (azimuth below 180) has not yet crossed the meridian, so its hour angle is 360 minus
    // that value.
    if (az < 180) hh = 360 - hh;
    // Right ascension is local sidereal time (theta + lon) minus the hour angle. The 720 keeps the
    // argument of fmod positive, because fmod would pass on a negative sign.
    const long double ra = std::fmod(theta + lon - hh + 720, 360.0L);
    SetExt(rec.AttitudeRa, ra);
    SetExt(rec.AttitudeDec, dec);
    ComputeSatellitePosition(rec, t, lat, lon);
    EXPECT_LE(+rec.Squint, 1); // the stored azimuth is rounded
    // The opposite point of the sky has its right ascension turned by 180 degrees and its
    // declination negated.
    SetExt(rec.AttitudeRa, std::fmod(ra + 180, 360.0L));
    SetExt(rec.AttitudeDec, -dec);
    ComputeSatellitePosition(rec, t, lat, lon);
    EXPECT_GE(+rec.Squint, 179);
}
