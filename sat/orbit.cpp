/*
 * Computes where a satellite stands at a given moment and how it is seen from a place on the
 * ground. MakeOrbitModel turns a record's elements into a model, Propagate goes from the mean
 * anomaly through the orbit plane to sub-point and look angles, and ComputeSatellitePosition
 * writes the results back into the record. OrbitElevation and the faster OrbitElevationEstimate
 * give the elevation alone. Moments are day numbers counted from 31 December 1899, and the
 * geometry works in Earth radii. Each slot in the global SatSlots keeps its own calculation time,
 * which must be set before it is advanced or used.
 */
#include "sat/orbit.h"

#include "components/locator.h"
#include "core/settings.h"
#include "engine/opdate.h"

#include <cmath>

// One element more than SatSlotCount, so that a slot number equal to SatSlotCount is a valid
// index. SlotOf does not check the number.
TSatSlot SatSlots[SatSlotCount + 1];

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double Rad = Pi / 180.0L;
// A mean motion of one revolution a day gives this semi-major axis.
constexpr long double AxisFactorKm = 42223.0L;
// In degrees a day, before the division by k in Propagate.
constexpr long double NodeDriftFactor = -9.9999999999L;
constexpr long double DecayWeight = 0.6L;
// Guards eccentricities close to 1; ordinary orbits converge in a handful of steps.
constexpr int KeplerMaxSteps = 100;

// Keeps the sign: Frac(-1.25) is -0.25. Callers that need a positive part have to correct it.
long double Frac(long double x) {
    return x - std::trunc(x);
}

long double SinD(long double deg) {
    return std::sin(deg * Rad);
}
long double CosD(long double deg) {
    return std::cos(deg * Rad);
}

TSatSlot& SlotOf(int slot) {
    return SatSlots[slot];
}

// Days from 31 December 1899 to the date (1 January 1900 = 1).
long double DaysSince1899(int day, int month, int year) {
    return static_cast<long double>(EncodeDayNumber(day, month, year) - EncodeDayNumber(31, 12, 1899));
}

// Keeps the split date and the day number in step; weekday and time of day are left to the caller.
void SetFromDate(TSatSlot& s, TDayNumber dayNumber) {
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(dayNumber, day, month, year);
    s.CalcDay = static_cast<uint16_t>(day);
    s.CalcMonth = static_cast<uint16_t>(month);
    s.CalcYear = static_cast<uint16_t>(year);
    s.CalcDayNumber = dayNumber;
}

} // namespace

// NaN and values outside the range give 0, because casting them would be undefined. Under the
// default rounding mode halves go to the even number, 2.5 to 2.
int32_t RoundToInt32(long double x) {
    if (!(x > -2147483648.0L && x < 2147483647.0L)) return 0;
    return static_cast<int32_t>(std::rint(x));
}

// Result in radians. The argument is clamped because rounding can push it just past 1, where the
// square root would give NaN; at exactly 1 or -1 the division by s is avoided.
long double SatArcSin(long double x) {
    if (x > 1) x = 1;
    if (x < -1) x = -1;
    const long double s = std::sqrt(1 - x * x);
    if (s == 0) return x > 0 ? Pi / 2 : -Pi / 2;
    return std::atan(x / s);
}

// Result in radians, 0..Pi, clamped in the same way as in SatArcSin.
long double SatArcCos(long double x) {
    if (x > 1) x = 1;
    if (x < -1) x = -1;
    const long double s = std::sqrt(1 - x * x);
    if (s == 0) return x > 0 ? 0 : Pi;
    return Pi / 2 - std::atan(x / s);
}

// The angle is in degrees from -180 to 180, unlike the radians of SatArcSin and SatArcCos. For
// (-1, 1) the arc tangent gives -45, and adding 180 makes it 135.
void RectToPolar(long double x, long double y, long double& radius, long double& angle) {
    radius = std::sqrt(x * x + y * y);
    if (x == 0) {
        // The zero vector gets 90; Propagate relies on this for a satellite straight overhead.
        angle = y >= 0 ? 90 : -90;
        return;
    }
    angle = std::atan(y / x) / Rad;
    if (x < 0) angle += y > 0 ? 180 : -180;
}

long double GreenwichSiderealAngle(long double orbitDay) {
    // OrbitDayNumber 0 is JD 2415019.5; J2000.0 is JD 2451545.0.
    const long double d = orbitDay - 36525.5L;
    const long double t = d / 36525.0L;
    long double theta = 280.46061837L + 360.98564736629L * d + 0.000387933L * t * t - t * t * t / 38710000.0L;
    // fmod keeps the sign, so moments well before 2000 give a negative remainder; the result is
    // brought into 0..360.
    theta = std::fmod(theta, 360.0L);
    if (theta < 0) theta += 360;
    return theta;
}

long double OrbitDayOfYearStart(int year) {
    return DaysSince1899(1, 1, year);
}

// 98123.5 gives 1998 and 5001.0 gives 2005. An epoch out of range, or NaN, gives 2000.
int KeplerEpochYear(long double epoch) {
    if (!(epoch >= 0 && epoch < 100000)) return 2000;
    const int yy = static_cast<int>(std::trunc(epoch / 1000));
    return yy < 57 ? 2000 + yy : 1900 + yy;
}

// Day 1.0 of an epoch is midnight at the start of 1 January, hence the - 1: 24060.5 lies 59.5 days
// after the start of 2024.
long double KeplerEpochToOrbitDay(long double epoch) {
    const long double d = Frac(epoch / 1000) * 1000;
    return OrbitDayOfYearStart(KeplerEpochYear(epoch)) - 1 + d;
}

void SatSetCalcTime(int slot) {
    int year = 0, month = 0, day = 0, weekday = 0;
    TodayDMYW(year, month, day, weekday);
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    CurrentHMS(hour, minute, second, millisecond);
    SatSetCalcTimeTo(slot, year, month, day, hour, minute, second, millisecond / 10);
}

void SatSetCalcTimeTo(int slot, int year, int month, int day, int hour, int minute, int second,
                      int hundredths) {
    TSatSlot& s = SlotOf(slot);
    SetFromDate(s, EncodeDayNumber(day, month, year));
    // The modulo keeps the weekday in 0..6, the range SatAdvanceCalcTime continues with.
    s.CalcWeekday = static_cast<uint16_t>(WeekdayOfDMY(day, month, year) % 7);
    s.CalcHour = static_cast<uint16_t>(hour);
    s.CalcMinute = static_cast<uint16_t>(minute);
    s.CalcSeconds = HMSToSeconds(hour, minute, second);
    // The hundredths go into the day fraction only; CalcSeconds holds whole seconds.
    s.CalcDayFraction = hour / 24.0L + minute / 1440.0L + second / 86400.0L + hundredths / 8640000.0L;
}

// Moves the slot's time forwards or backwards. From fraction 0.25 with days -0.5, f is -0.25, the
// floor -1 and the new fraction 0.75: 18:00 on the day before.
void SatAdvanceCalcTime(int slot, long double days) {
    // Returning here keeps the seconds in CalcSeconds, which any real step cuts to the full
    // minute.
    if (days == 0) return;
    TSatSlot& s = SlotOf(slot);
    const long double f = s.CalcDayFraction + days;
    const long double w = std::floor(f);
    long double fraction = f - w;
    if (fraction >= 1) fraction = 0; // rounding of tiny negative fractions
    const int whole = static_cast<int>(w);
    SetFromDate(s, s.CalcDayNumber + whole);
    // The remainder of a negative number is negative in C++; adding 7 brings it back: weekday 0
    // less one day gives 6.
    s.CalcWeekday = static_cast<uint16_t>(((s.CalcWeekday + whole) % 7 + 7) % 7);
    s.CalcDayFraction = fraction;
    s.CalcHour = static_cast<uint16_t>(std::trunc(fraction * 24));
    s.CalcMinute = static_cast<uint16_t>(std::trunc(Frac(fraction * 24) * 60));
    s.CalcSeconds = HMSToSeconds(s.CalcHour, s.CalcMinute, 0);
}

// UtcOffsetHours is added, so it counts from the slot's clock to the time of the orbit: 12:00 with
// an offset of -1 is computed as 11:00.
long double SatDayNumber(int slot) {
    const TSatSlot& s = SlotOf(slot);
    return DaysSince1899(s.CalcDay, s.CalcMonth, s.CalcYear) + s.CalcDayFraction + UtcOffsetHours / 24.0L;
}

namespace {

// Goes back from the epoch to the perigee before it, where the mean anomaly is 0. With a mean
// anomaly of 180 and 2 revolutions a day that is a quarter of a day. Without a mean motion the
// epoch itself is returned, which avoids dividing by 0.
long double PerigeeDayOf(const TSatelliteRec& rec) {
    const long double n0 = Ext(rec.MeanMotion);
    const long double m0 = Ext(rec.MeanAnomaly);
    const long double epoch = KeplerEpochToOrbitDay(Ext(rec.Epoch));
    return n0 > 0 ? epoch - m0 / (360 * n0) : epoch;
}

} // namespace

long double SatPerigeeDayNumber(int slot) {
    return PerigeeDayOf(SatViewCurrent(SatViews, slot));
}

// Period in days at moment t; 0 means that the mean motion is not positive and there is no period.
long double SatPeriodAt(int slot, long double t) {
    const TSatelliteRec& rec = SatViewCurrent(SatViews, slot);
    const long double n = Ext(rec.MeanMotion) + Ext(rec.DecayRate) * (t - PerigeeDayOf(rec));
    return n > 0 ? 1 / n : 0;
}

// Takes the sines and cosines of inclination and latitude once for many moments. The model copies
// the elements and the place, so it has to be made again when either changes.
TOrbitModel MakeOrbitModel(const TSatelliteRec& rec, double latitude, double longitude) {
    TOrbitModel model;
    model.Inclination = Ext(rec.Inclination);
    model.Node0 = Ext(rec.RaNode);
    model.Eccentricity = Ext(rec.Eccentricity);
    model.Perigee0 = Ext(rec.ArgPerigee);
    model.PerigeeDay = PerigeeDayOf(rec);
    model.MeanMotion = Ext(rec.MeanMotion);
    model.DecayRate = Ext(rec.DecayRate);
    model.AttitudeRa = Ext(rec.AttitudeRa);
    model.AttitudeDec = Ext(rec.AttitudeDec);
    model.EpochRev = rec.EpochRev;
    model.CosI = CosD(model.Inclination);
    model.SinI = SinD(model.Inclination);
    model.Latitude = latitude;
    model.Longitude = longitude;
    model.CosPhi = CosD(model.Latitude);
    model.SinPhi = SinD(model.Latitude);
    return model;
}

namespace {

// Everything one moment gives; the look-angle parts are filled only for a full computation, the
// elevation always (and always by the same operations, so that it does not depend on `full`).
struct TOrbitState {
    // M is in radians and can span many revolutions; the other angles are in degrees. R2 is the
    // distance from the Earth's centre in Earth radii.
    long double M = 0, TrueAnomaly = 0, R2 = 0, SubLatitude = 0, SubLongitude = 0, Theta = 0;
    long double Azimuth = 0, Elevation = 0;
};

// Solves the orbit for moment t and turns the position into the observer's frame. It updates the
// cached values even though the model is const, so one model must not be used by two threads at
// once. The mean motion has to be above 0, since its logarithm is taken.
void Propagate(const TOrbitModel& model, long double t, TOrbitState& out, bool full) {
    const long double e = model.Eccentricity;
    const long double cosI = model.CosI;
    const long double dt = t - model.PerigeeDay;

    const long double n = model.MeanMotion + DecayWeight * model.DecayRate * dt;
    // a and k depend on n alone; without decay n is the same at every moment.
    if (!(n == model.CachedN)) {
        model.CachedN = n;
        // Kepler's third law, a proportional to n to the power -2/3: 8 revolutions a day give a
        // quarter of AxisFactorKm, about 10556 km, which is then expressed in Earth radii.
        model.CachedA = AxisFactorKm * std::exp(-2.0L / 3.0L * std::log(n)) / EarthRadiusKm;
        model.CachedK = (1 - e * e) * (1 - e * e) * std::exp(3.5L * std::log(model.CachedA));
    }
    const long double a = model.CachedA;
    const long double k = model.CachedK;
    // The drift of the node turns with the sign of cos i: westward below 90 degrees inclination,
    // none at 90, eastward above.
    const long double node = model.Node0 + dt * (NodeDriftFactor * cosI / k);
    // The bracket is 0 where cos i squared is 0.2, at about 63.4 degrees; there the perigee stays
    // in place.
    const long double peri = model.Perigee0 + dt * ((25 * cosI * cosI - 5) / k);
    const long double m = 2 * Pi * n * dt;

    // Newton's method for Kepler's equation, starting from the mean anomaly. The full turns in m
    // do no harm, as only sine and cosine of the result are used.
    long double ea = m;
    for (int step = 0; step < KeplerMaxSteps; ++step) {
        const long double de = (m - ea + e * std::sin(ea)) / (1 - e * std::cos(ea));
        ea += de;
        // The negated comparison also ends the loop when the step is NaN.
        if (!(std::fabs(de) >= 1e-10L)) break;
    }

    long double rPlane = 0, nu = 0;
    // Position in the orbit plane seen from the Earth's centre, in units of the semi-major axis;
    // its angle is the true anomaly.
    RectToPolar(std::cos(ea) - e, std::sqrt(1 - e * e) * std::sin(ea), rPlane, nu);
    const long double r = a * rPlane;
    const long double u = nu + peri;
    const long double xq = r * CosD(u);
    const long double yq = r * SinD(u) * cosI;
    const long double z = r * SinD(u) * model.SinI;
    long double rho = 0, beta = 0;
    RectToPolar(xq, yq, rho, beta);

    const long double theta = GreenwichSiderealAngle(t);
    const long double longitude = model.Longitude;
    // Longitude of the satellite relative to the observer, counted eastwards; the sidereal angle
    // takes out the Earth's rotation.
    const long double h = beta + node - theta - longitude;

    // Look angles in the frame of the observer's meridian.
    const long double ec = rho * SinD(h);
    // The observer stands on the unit sphere at (cos phi, 0, sin phi); subtracting that gives the
    // vector from observer to satellite.
    const long double xm = rho * CosD(h) - model.CosPhi;
    const long double zm = z - model.SinPhi;
    long double d = 0, gamma = 0;
    RectToPolar(xm, zm, d, gamma);
    // Turns the meridian plane so that the zenith lies at 90: for a satellite overhead gamma
    // equals the latitude, and the whole distance goes into up.
    const long double gamma2 = gamma - static_cast<long double>(model.Latitude) + 90;
    const long double up = d * SinD(gamma2);
    const long double south = d * CosD(gamma2);
    long double hor = 0, aPrime = 0;
    RectToPolar(south, ec, hor, aPrime);
    // Straight overhead the horizontal part is rounding noise (below a millimetre): the azimuth of
    // the zero vector, 90.
    if (hor < 1e-10L) RectToPolar(0, 0, hor, aPrime);
    long double rangeUnits = 0, elevation = 0;
    RectToPolar(hor, up, rangeUnits, elevation);
    out.Elevation = elevation;
    if (!full) return;

    out.M = m;
    out.TrueAnomaly = nu;
    out.Theta = theta;
    // aPrime counts from south towards east: south 0 gives 180, east 90 gives 90.
    out.Azimuth = 180 - aPrime;
    long double lambda = h + longitude;
    // Frac leaves -360..360, which the next two lines fold into -180..180: 190 becomes -170.
    lambda = Frac(lambda / 360) * 360;
    if (lambda < -180) lambda += 360;
    if (lambda > 180) lambda -= 360;
    out.SubLongitude = lambda;
    RectToPolar(rho, z, out.R2, out.SubLatitude);
}

} // namespace

long double OrbitElevation(const TOrbitModel& model, long double t) {
    TOrbitState state;
    Propagate(model, t, state, false);
    return state.Elevation;
}

// On false the elevation must not be used and the caller needs OrbitElevation. Reads the model's
// cached values but does not change them.
bool OrbitElevationEstimate(const TOrbitModel& model, long double t, double& elevation) {
    // The same geometry in double precision, without the polar angles in between. The long double
    // parts that cost no library call are taken as they are.
    const long double e = model.Eccentricity;
    if (!(e >= 0 && e <= 0.9L)) return false;
    const long double dt = t - model.PerigeeDay;
    const long double n = model.MeanMotion + DecayWeight * model.DecayRate * dt;
    long double a = model.CachedA, k = model.CachedK;
    if (!(n == model.CachedN)) {
        const double nd = static_cast<double>(n), ed2 = static_cast<double>(1 - e * e);
        const double ad = static_cast<double>(AxisFactorKm / EarthRadiusKm) * std::pow(nd, -2.0 / 3.0);
        a = ad;
        k = ed2 * ed2 * std::pow(ad, 3.5);
    }
    const long double cosI = model.CosI;
    const long double node = model.Node0 + dt * (NodeDriftFactor * cosI / k);
    const long double peri = model.Perigee0 + dt * ((25 * cosI * cosI - 5) / k);
    const long double m = 2 * Pi * n * dt;
    // The full turns are removed in long double before the conversion; after thousands of
    // revolutions a double would have fewer digits left for the angle within the orbit.
    const long double turns = std::floor(m / (2 * Pi));
    const double md = static_cast<double>(m - turns * (2 * Pi));
    const double ed = static_cast<double>(e);

    double ea = md;
    bool converged = false;
    for (int step = 0; step < 50; ++step) {
        const double de = (md - ea + ed * std::sin(ea)) / (1 - ed * std::cos(ea));
        ea += de;
        if (std::fabs(de) < 1e-13) {
            converged = true;
            break;
        }
    }
    if (!converged) return false;

    constexpr double RadD = static_cast<double>(Rad);
    const double ad = static_cast<double>(a);
    const double x = std::cos(ea) - ed, y = std::sqrt(1 - ed * ed) * std::sin(ea);
    const double rPlane = std::hypot(x, y);
    if (!(rPlane > 0)) return false;
    const double periRad = static_cast<double>(std::fmod(peri, 360.0L)) * RadD;
    const double cosW = std::cos(periRad), sinW = std::sin(periRad);
    // Radius times cos and sin of the argument of latitude.
    const double rCosU = ad * (x * cosW - y * sinW);
    const double rSinU = ad * (y * cosW + x * sinW);
    const double xq = rCosU, yq = rSinU * static_cast<double>(cosI), z = rSinU * static_cast<double>(model.SinI);

    // Angle from the observer's meridian to the node, reduced before the conversion for the same
    // reason. The position is rotated by it directly, without first finding its polar angle.
    const long double psiDeg = std::fmod(node - GreenwichSiderealAngle(t) - model.Longitude, 360.0L);
    const double psi = static_cast<double>(psiDeg) * RadD;
    const double cosPsi = std::cos(psi), sinPsi = std::sin(psi);
    const double ec = xq * sinPsi + yq * cosPsi;
    const double xm = xq * cosPsi - yq * sinPsi - static_cast<double>(model.CosPhi);
    const double zm = z - static_cast<double>(model.SinPhi);
    if (std::hypot(xm, zm) < 1e-3) return false; // at the observer the direction means nothing
    const double cosPhi = static_cast<double>(model.CosPhi), sinPhi = static_cast<double>(model.SinPhi);
    // Projections on the observer's vertical and south directions, in place of the angle gamma2 in
    // Propagate.
    const double up = xm * cosPhi + zm * sinPhi;
    const double south = xm * sinPhi - zm * cosPhi;
    const double hor = std::hypot(south, ec);
    if (hor < 1e-6) return false; // the exact path turns near-zenith into exactly 90
    elevation = std::atan2(up, hor) / RadD;
    return std::isfinite(elevation);
}

void ComputeSatellitePosition(TSatelliteRec& rec, long double t, double latitude, double longitude,
                              long double* trueAnomaly) {
    const TOrbitModel model = MakeOrbitModel(rec, latitude, longitude);
    ComputeSatellitePosition(rec, model, t, trueAnomaly);
}

// Takes the elements from the model, not from rec, which only receives results. This form lets one
// model serve many moments; trueAnomaly may be null.
void ComputeSatellitePosition(TSatelliteRec& rec, const TOrbitModel& model, long double t,
                              long double* trueAnomaly) {
    TOrbitState state;
    Propagate(model, t, state, true);
    if (trueAnomaly != nullptr) *trueAnomaly = state.TrueAnomaly;
    const long double r2 = state.R2;
    const long double elevation = state.Elevation;
    const long double azimuth = state.Azimuth;
    const long double phi = model.Latitude;

    const long double revolutions = state.M / (2 * Pi);
    // One revolution from perigee to perigee is divided into 256 parts: 10.25 revolutions give
    // phase 64.
    SetExt(rec.Phase, Frac(std::fabs(revolutions)) * 256);
    rec.OrbitNumber = RoundToInt32(std::trunc(revolutions) + model.EpochRev);
    rec.Height = RoundToInt32(((r2 - 1) * EarthRadiusKm));
    const long double cosEl = CosD(elevation), sinEl = SinD(elevation);
    // Law of cosines in the triangle of Earth's centre, observer and satellite. Straight overhead
    // at r2 = 1.1 it gives 1.1 - 1 = 0.1 Earth radii. fabs keeps the root defined if rounding
    // makes the difference negative.
    const long double slant = std::sqrt(std::fabs(r2 * r2 - cosEl * cosEl)) - sinEl;
    rec.SlantRange = RoundToInt32((slant * EarthRadiusKm));
    SetExt(rec.SubLongitude, state.SubLongitude);
    SetExt(rec.SubLatitude, state.SubLatitude);
    SetExt(rec.Distance, r2);
    // Whole degrees 1..360: a direction just east of north that rounds to 0 is north, 360.
    long double wholeAzimuth = std::rint(azimuth);
    if (wholeAzimuth <= 0) wholeAzimuth += 360;
    SetExt(rec.Azimuth, wholeAzimuth);
    SetExt(rec.Elevation, elevation);

    const long double aa = model.AttitudeRa, da = model.AttitudeDec;
    long double squint;
    // Both angles 0 stand for no attitude; StoreKeplerSet stores them like that. The squint is
    // then the angle at the satellite between the Earth's centre and the observer, 0 when it is
    // overhead.
    if (aa == 0 && da == 0) {
        squint = SatArcSin(cosEl / r2) / Rad;
    } else {
        // Turns the look direction into declination delta and hour angle hh. Local sidereal angle
        // minus hour angle gives the right ascension alpha, which can be compared with aa and da.
        const long double delta = SatArcSin(sinEl * SinD(phi) + cosEl * CosD(phi) * CosD(azimuth));
        const long double cosDelta = std::cos(delta);
        long double hh = 0;
        // At a pole, or looking at the celestial pole, the hour angle is undefined and the divisor
        // can be 0; hh then stays 0.
        if (cosDelta * CosD(phi) != 0)
            hh = SatArcCos((sinEl - std::sin(delta) * SinD(phi)) / (cosDelta * CosD(phi))) / Rad;
        // Hour angles count westwards, so a satellite in the eastern half lies between 180 and
        // 360.
        if (azimuth < 180) hh = 360 - hh;
        const long double alpha = state.Theta + model.Longitude - hh;
        squint = SatArcCos(SinD(da) * std::sin(delta) + CosD(da) * cosDelta * CosD(aa - alpha)) / Rad;
    }
    rec.Squint = static_cast<int16_t>(RoundToInt32(squint));
}

void SatComputePosition(int slot) {
    const TSatSlot& s = SlotOf(slot);
    // A fixed time is used as it stands, without UtcOffsetHours, so it must already be a day
    // number as SatDayNumber returns it. 0 means that the slot's calculation time applies.
    const long double t = s.FixedTime != 0 ? s.FixedTime : SatDayNumber(slot);
    ComputeSatellitePosition(SatViewCurrent(SatViews, slot), t, OwnLatitude, OwnLongitude);
}
