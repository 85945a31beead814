/*
 * Finds rise, set, perigee and apogee times of a slot's current satellite and computes where Sun
 * and Moon stand. The horizon search walks forward in steps that depend on elevation, brackets the
 * crossing and halves the bracket, then leaves slot and record at the last moment it examined. The
 * Sun's place goes into three globals that the illumination and shadow code reads back, so
 * SunPosition has to run for the moment in question before a shadow test. The Moon's place is
 * written into the slot's satellite record like that of a satellite. Angles are in degrees
 * throughout.
 */
#include "sat/orbitevents.h"

#include "components/locator.h"
#include "core/settings.h"
#include "engine/opdate.h"

#include <cmath>
#include <cstdio>

// Shared by all slots and overwritten by SunPosition, so they describe the moment of its last
// call, whichever slot that was for.
long double SunRightAscension = 0;
long double SunDeclination = 0;
long double SunSiderealAngle = 0;

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double Rad = Pi / 180.0L;
constexpr long double MoonRadiusKm = 1738.2L;
constexpr long double ParallaxRadiusKm = 6378.14L;
// In days, 8.64 seconds. The search reports the middle of the final bracket, so an event is off by
// about half of that at most.
constexpr long double BisectionLimit = 0.0001L;
// Halving a bracket of a few hours down to 0.0001 day takes about 15 steps; the bound only guards
// against a bracket that is not a number.
constexpr int BisectionMaxSteps = 64;

// Keeps the sign of x: Frac(-0.25) is -0.25, not 0.75. Callers that need a range from 0 upward add
// the full circle or day themselves.
long double Frac(long double x) {
    return x - std::trunc(x);
}
long double SinD(long double deg) {
    return std::sin(deg * Rad);
}
long double CosD(long double deg) {
    return std::cos(deg * Rad);
}
long double ArcSinD(long double x) {
    return SatArcSin(x) / Rad;
}
long double ArcCosD(long double x) {
    return SatArcCos(x) / Rad;
}

// The elevation at one moment of a search. The searches only compare elevations with each other and
// with thresholds; the double-precision estimate settles every comparison that lies clear of its
// tolerance, and the exact value is computed only for the close ones, so the steps taken, the times
// examined and the event found are those of exact evaluations throughout.
struct TProbe {
    // Estimate counts only while HasEstimate is set and Exact only once HasExact is;
    // TElevationSearch::Exact fills the latter on demand.
    long double T = 0;
    double Estimate = 0;
    bool HasEstimate = false;
    bool HasExact = false;
    long double Exact = 0;
};

class TElevationSearch {
public:
    // The model is taken from the satellite and station current now. Finish writes to whatever
    // record is current then, so the slot's satellite must stay the same during a search.
    explicit TElevationSearch(int slot)
        : Slot(slot), Model(MakeOrbitModel(SatViewCurrent(SatViews, slot), OwnLatitude, OwnLongitude)) {}

    // Remembers the time even if no comparison follows, because Finish leaves the slot at the last
    // time asked for. Adding or reordering calls therefore changes what the record shows after a
    // search.
    TProbe At(long double t) {
        Last = t;
        TProbe p;
        p.T = t;
        p.HasEstimate = OrbitElevationEstimate(Model, t, p.Estimate);
        return p;
    }

    // Computed at most once per probe, which is why the comparisons take probes by non-const
    // reference.
    long double Exact(TProbe& p) {
        if (!p.HasExact) {
            p.Exact = OrbitElevation(Model, p.T);
            p.HasExact = true;
        }
        return p.Exact;
    }

    // p's elevation < c, >= c, > c.
    bool Below(TProbe& p, long double c) {
        // With c = 0, an estimate of -0.00002 settles the answer, while -0.000005 lies inside the
        // tolerance of 0.00001 and needs the exact elevation.
        if (p.HasEstimate && p.Estimate < c - OrbitElevationTolerance) return true;
        if (p.HasEstimate && p.Estimate > c + OrbitElevationTolerance) return false;
        return Exact(p) < c;
    }
    bool AtLeast(TProbe& p, long double c) {
        if (p.HasEstimate && p.Estimate > c + OrbitElevationTolerance) return true;
        if (p.HasEstimate && p.Estimate < c - OrbitElevationTolerance) return false;
        return Exact(p) >= c;
    }
    bool Above(TProbe& p, long double c) {
        if (p.HasEstimate && p.Estimate > c + OrbitElevationTolerance) return true;
        if (p.HasEstimate && p.Estimate < c - OrbitElevationTolerance) return false;
        return Exact(p) > c;
    }
    // a's elevation <= b's.
    bool NotAbove(TProbe& a, TProbe& b) {
        // Both estimates may be off by the tolerance in opposite directions, so they must differ
        // by more than twice that to decide.
        if (a.HasEstimate && b.HasEstimate) {
            if (a.Estimate < b.Estimate - 2 * OrbitElevationTolerance) return true;
            if (a.Estimate > b.Estimate + 2 * OrbitElevationTolerance) return false;
        }
        return Exact(a) <= Exact(b);
    }

    // Leaves the slot as a search by single computations would: FixedTime at the last examined
    // time and the record computed there.
    void Finish() {
        SatSlots[Slot].FixedTime = Last;
        ComputeSatellitePosition(SatViewCurrent(SatViews, Slot), Model, Last);
    }

private:
    int Slot;
    TOrbitModel Model;
    long double Last = 0;
};

std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

// The shared search: rising looks for e >= 0 after e < 0, setting for e < 0.
std::string SearchHorizon(int slot, long double& t0, int32_t& seconds, bool rising, long double* eventDay) {
    seconds = 0;
    if (eventDay != nullptr) *eventDay = 0;
    TElevationSearch search(slot);
    long double t = t0;
    // Taken once at the start time; all step sizes of this search derive from it.
    const long double period = SatPeriodAt(slot, t);
    TProbe e = search.At(t);
    long double step = period / 512;
    long double tPrev = t;
    TProbe ePrev = e;
    int n = 0;
    bool found = false;
    while (n < SatSearchMaxSteps) {
        tPrev = t;
        ePrev = e;
        t = tPrev + step;
        e = search.At(t);
        // Far on the wrong side of the horizon the steps are long, while approaching it they are
        // finest, otherwise medium. For a period of 100 minutes these are about 188, 12 and 47
        // seconds. The step chosen here serves the next round, and after the loop it also moves t0
        // past the event.
        if (rising)
            step = search.Below(e, -10) ? period / 32 : (search.NotAbove(ePrev, e) ? period / 512 : period / 128);
        else
            step = search.Above(e, 10) ? period / 32 : (search.NotAbove(e, ePrev) ? period / 512 : period / 128);
        ++n;
        // Tests the new sample alone: a rise search begun with the satellite already up stops at
        // its first step and reports a time close to t0. Callers looking for the next rise start
        // below the horizon, for the next set above it.
        if (rising ? search.AtLeast(e, 0) : search.Below(e, 0)) {
            found = true;
            break;
        }
    }
    std::string result = "--:--";
    if (found) {
        // The crossing stays between tPrev and t. With a 100-minute period the finest bracket is
        // 0.000136 day, and one halving brings it under the limit.
        for (int i = 0; i < BisectionMaxSteps && t - tPrev > BisectionLimit; ++i) {
            const long double m = tPrev + (t - tPrev) / 2;
            TProbe pm = search.At(m);
            const bool below = search.Below(pm, 0);
            // The midpoint is still before the event when it is below the horizon in a rise
            // search, or not below it in a set search; then the lower end moves up.
            if (below == rising)
                tPrev = m;
            else
                t = m;
        }
        const long double event = tPrev + (t - tPrev) / 2;
        if (eventDay != nullptr) *eventDay = event;
        // From UTC to local clock time: UtcOffsetHours is what local time needs to become UTC, so
        // it is subtracted. An event at 36891.76 with an offset of -1 gives 19.24 hours, shown as
        // 19:14; seconds are cut off, not rounded.
        long double hours = Frac(event - UtcOffsetHours / 24.0L) * 24;
        if (hours < 0) hours += 24;
        const int hh = static_cast<int>(std::trunc(hours));
        const int mm = static_cast<int>(std::trunc(Frac(hours) * 60));
        seconds = HMSToSeconds(hh, mm, 0);
        result = TwoDigits(hh) + ":" + TwoDigits(mm);
    }
    // FixedTime stays set afterwards, so later SatComputePosition calls for this slot keep using
    // it until it is changed.
    search.Finish();
    // After a rise this lies just past the crossing, ready for a set search, and the reverse. If
    // nothing was found, the next call goes on where this one stopped.
    t0 = t + step;
    return result;
}

// The moment k periods from t. The clock text counts from the slot's CalcHour and CalcMinute, so t
// must be the moment those fields describe. FixedTime and the record are left at the event, unless
// the first check refuses the period.
std::string OrbitEventText(int slot, long double t, long double k) {
    const long double period = SatPeriodAt(slot, t);
    const long double d = k * period;
    // A satellite stored before its elements were checked: no clock time for a period of ages.
    if (!std::isfinite(d) || std::fabs(d) > 1000) return "--:--";
    SatSlots[slot].FixedTime = t + d;
    SatComputePosition(slot);
    // The clock time in whole minutes from the slot's hour and minute; the tiny allowance keeps a
    // whole number of minutes from losing one to rounding (50 minutes after 9:30 is 10:20).
    const long double minutes = d * 1440 + SatSlots[slot].CalcHour * 60.0L + SatSlots[slot].CalcMinute;
    if (!std::isfinite(minutes)) return "--:--";
    long long total = static_cast<long long>(std::floor(minutes + 1e-6L));
    // The double remainder brings times before midnight into the day: -20 minutes become 1420,
    // shown as 23:40.
    total = ((total % 1440) + 1440) % 1440;
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%02d", static_cast<int>(total / 60), static_cast<int>(total % 60));
    return text;
}

} // namespace

// t is both start and result: it comes back advanced, so repeated calls step from event to event.
std::string SatNextRise(int slot, long double& t, int32_t& seconds, long double* eventDay) {
    return SearchHorizon(slot, t, seconds, true, eventDay);
}

std::string SatNextSet(int slot, long double& t, int32_t& seconds, long double* eventDay) {
    return SearchHorizon(slot, t, seconds, false, eventDay);
}

// Nothing here searches for the perigee; the caller's k has to be the number of periods from t to
// it. The same holds for SatApogeeText.
std::string SatPerigeeText(int slot, long double t, long double k) {
    return OrbitEventText(slot, t, k);
}

std::string SatApogeeText(int slot, long double t, long double k) {
    return OrbitEventText(slot, t, k);
}

// The slot supplies only the time, to which dt adds days; FixedTime plays no part.
void SunPosition(int slot, long double dt) {
    const long double d = SatDayNumber(slot) + dt;
    const long double obliquity = 23.4235804L + 0.0000004L * d;
    const long double meanLongitude = Frac((0.985647348L * d + 279.1552268L) / 360) * 360;
    const long double meanAnomaly = Frac((0.985610091L * d + 357.624794L) / 360) * 360;
    // 1.915 is the standard equation-of-centre coefficient.
    const long double lambda =
        Frac((meanLongitude + 1.915L * SinD(meanAnomaly) + 0.02L * SinD(2 * meanAnomaly)) / 360) * 360;
    const long double cosL = CosD(lambda);
    long double ra =
        cosL == 0 ? (SinD(lambda) > 0 ? 90 : 270) : std::atan(SinD(lambda) * CosD(obliquity) / cosL) / Rad;
    // The arc tangent covers just -90 to 90 degrees, so the sign of the cosine restores the half
    // circle. A lambda of 135 gives about -42.5, then 137.5; 315 gives -42.5 again, then 317.5.
    if (cosL < 0) ra += 180;
    if (ra < 0) ra += 360;
    SunRightAscension = ra;
    SunDeclination = ArcSinD(SinD(lambda) * SinD(obliquity));
    // Whole days add only their excess over a full turn, while the day's fraction turns at the
    // full daily rate.
    SunSiderealAngle = Frac((99.19753L + 0.985647348L * std::trunc(d) + 360.98564736L * Frac(d)) / 360) * 360;
}

void SatSunAngle(int slot, long double dt) {
    SunPosition(slot, dt);
    TSatelliteRec& rec = SatViewCurrent(SatViews, slot);
    const long double da = Ext(rec.AttitudeDec), aa = Ext(rec.AttitudeRa);
    // The cosine of the angle between the Sun and the attitude axis. The value stored below is the
    // sine of that angle: 1 with the Sun square to the axis, 0 along it, and 0.8 for x = 0.6.
    const long double x =
        SinD(SunDeclination) * SinD(da) + CosD(SunDeclination) * CosD(da) * CosD(SunRightAscension - aa);
    SetExt(rec.Illumination, std::cos(SatArcSin(x)));
}

// Needs the record and the Sun globals computed for the same moment beforehand. psi is the angle
// at the earth's centre between satellite and Sun.
bool SatInEarthShadow(int slot) {
    const TSatelliteRec& rec = SatViewCurrent(SatViews, slot);
    const long double lat = Ext(rec.SubLatitude), lon = Ext(rec.SubLongitude), r = Ext(rec.Distance);
    const long double psi =
        ArcCosD(SinD(SunDeclination) * SinD(lat) +
                CosD(SunDeclination) * CosD(lat) * CosD(SunSiderealAngle + 360 - SunRightAscension + lon));
    if (r < 1) return false;
    // The shadow is a cylinder of the earth's radius, without penumbra; r is in earth radii. At r
    // = 2 the arc cosine is 60, so the shadow begins beyond 150 degrees.
    return psi > 90 + ArcCosD(1 / r);
}

// Call it after SatSunAngle: shadow overwrites Illumination with 0, but sunlight leaves the value
// as it is, so an old 0 would remain.
void SatUpdateEclipse(int slot) {
    TSatelliteRec& rec = SatViewCurrent(SatViews, slot);
    if (SatInEarthShadow(slot)) {
        SetExt(rec.Illumination, 0);
        rec.EclipseFlag = 0xFF;
    } else {
        rec.EclipseFlag = 0;
    }
}

// Works from the slot's calendar fields and day fraction, not from FixedTime, and replaces the
// position in the current satellite's record.
void MoonPosition(int slot) {
    const TSatSlot& s = SatSlots[slot];
    TSatelliteRec& rec = SatViewCurrent(SatViews, slot);
    // May fall below 0 or reach 24 or more; the date stays unchanged, since ut / 24 carries the
    // excess into dj.
    const long double ut = Frac(s.CalcDayFraction) * 24 + UtcOffsetHours;
    const long double y = s.CalcYear - 1900.0L;
    const long double mo = s.CalcMonth;
    const long double dd = s.CalcDay;
    // Days since noon of 31 December 1899. The month term gives the days before the month in a
    // common year, such as 59 for March. 1 January 2001 0:00 UTC yields 36865 + 25 + 0 + 1 - 0.5 =
    // 36890.5. The leap day rule by four holds from 1901 to 2099.
    long double dj = 365 * y + std::trunc((y - 1) / 4) +
                     std::trunc(30.6L * mo - 32.3L + 0.53L / ((mo - 1.55L) * (mo - 1.55L))) + dd + ut / 24 -
                     0.5L;
    if (Frac(y / 4) < 0.1L && mo > 2) dj += 1;
    const long double t = dj / 36525;

    long double lst = 6.645854L + 2400.0513L * t + 2.581e-5L * t * t + ut + OwnLongitude / 15.0L;
    lst = std::fmod(lst, 24.0L);
    if (lst < 0) lst += 24;
    const long double eps = 23.452294L - 0.0130125L * t;
    const long double ecc = 1 - 0.002495L * t - 7.52e-6L * t * t;

    // The Moon's mean longitude, the mean anomalies of Sun (m) and Moon (mp), the elongation d and
    // the argument of latitude f. They grow without reduction, as only sines and cosines use them,
    // apart from lp, which is reduced within lambda.
    const long double lp = 270.4342L + 481267.88L * t - 0.001L * t * t;
    const long double m = 358.4758L + 35999.05L * t - 0.00015L * t * t;
    const long double mp = 296.1046L + 477198.85L * t + 0.0092L * t * t;
    const long double d = 350.7375L + 445267.11L * t - 0.0014L * t * t;
    const long double f = 11.2509L + 483202.02L * t - 0.00321L * t * t;

    // Terms containing the Sun's anomaly m carry the factor ecc; a term added here has to follow
    // that.
    long double lambda = lp + 6.28875L * SinD(mp) + 1.274018L * SinD(2 * d - mp) + 0.65831L * SinD(2 * d) +
                         0.213616L * SinD(2 * mp) - 0.185596L * ecc * SinD(m) - 0.114336L * SinD(2 * f) +
                         0.058793L * SinD(2 * d - 2 * mp) + 0.057212L * ecc * SinD(2 * d - m - mp) +
                         0.05332L * SinD(2 * d + mp) + 0.04587L * ecc * SinD(2 * d - m) +
                         0.04102L * ecc * SinD(mp - m) - 0.034718L * SinD(d) -
                         0.030465L * ecc * SinD(m + mp) + 0.015326L * SinD(2 * d - 2 * f);
    lambda = Frac(lambda / 360) * 360;
    const long double beta = 5.128189L * SinD(f) + 0.280606L * SinD(mp + f) + 0.277693L * SinD(mp - f) +
                             0.173238L * SinD(2 * d - f) + 0.055413L * SinD(2 * d + f - mp) +
                             0.046272L * SinD(2 * d - f - mp) + 0.032573L * SinD(2 * d + f) +
                             0.017198L * SinD(2 * mp + f);
    const long double parallax = 0.950724L + 0.051818L * CosD(mp) + 0.00953L * CosD(2 * d - mp) +
                                 0.007843L * CosD(2 * d) + 0.002824L * CosD(2 * mp);

    const long double cosL = CosD(lambda);
    const long double numerator = SinD(lambda) * CosD(eps) - std::tan(beta * Rad) * SinD(eps);
    long double alpha = cosL == 0 ? (numerator > 0 ? 90 : 270) : std::atan(numerator / cosL) / Rad;
    if (cosL < 0) alpha += 180;
    while (alpha < 0)
        alpha += 360;
    const long double delta = ArcSinD(SinD(beta) * CosD(eps) + CosD(beta) * SinD(eps) * SinD(lambda));

    const long double phi = OwnLatitude;
    const long double h = ArcSinD(SinD(phi) * SinD(delta) + CosD(phi) * CosD(delta) * CosD(15 * lst - alpha));
    const long double re = EarthRadiusKm;
    // The horizontal parallax refers to the equatorial radius; the spherical earth's radius would
    // put the Moon some 400 km too close.
    const long double big = ParallaxRadiusKm / SinD(parallax);
    // Law of cosines in the triangle of earth's centre, station and Moon; with the Moon overhead
    // it reduces to big - re.
    const long double rho = std::sqrt(big * big + re * re - 2 * re * big * SinD(h));
    const long double deltaT = ArcSinD((big * SinD(delta) - re * SinD(phi)) / rho);
    long double alphaT =
        ArcCosD((big * CosD(delta) * CosD(alpha) - re * CosD(phi) * CosD(15 * lst)) / (rho * CosD(deltaT)));
    // The half circle from the east component of the topocentric vector: near 0 and 180 degrees the
    // parallax can carry the Moon across the line that the geocentric right ascension lies beside.
    if (big * CosD(delta) * SinD(alpha) - re * CosD(phi) * SinD(15 * lst) < 0) alphaT = 360 - alphaT;
    // The hour angle plus 180, so 180 means due on the upper meridian and more means west of it.
    // The added 1 keeps the argument of Frac positive.
    const long double ht = Frac((15 * lst - alphaT + 180) / 360 + 1) * 360;
    const long double elevation =
        ArcSinD(SinD(phi) * SinD(deltaT) + CosD(phi) * CosD(deltaT) * CosD(180 - ht));
    long double azimuth =
        ArcCosD((SinD(deltaT) - SinD(phi) * SinD(elevation)) / (CosD(phi) * CosD(elevation)));
    if (ht > 180) azimuth = 360 - azimuth;

    // Whole degrees, unlike the elevation; 359.7 becomes 360, not 0.
    SetExt(rec.Azimuth, std::rint(azimuth));
    SetExt(rec.Elevation, elevation);
    // Measured from the station to the Moon's surface, whereas Height below runs from surface to
    // surface and Distance from centre to centre in earth radii. With the Moon's centre 384,400 km
    // away, Distance is about 60.3.
    rec.SlantRange = RoundToInt32((rho - MoonRadiusKm));
    SetExt(rec.Phase, 0);
    rec.OrbitNumber = 0;
    // The sub-lunar point is where the Moon stands in the zenith: the geocentric declination.
    SetExt(rec.SubLatitude, delta);
    // Right ascension minus Greenwich sidereal time, since adding OwnLongitude cancels the
    // station's share in lst. The result is wrapped to above -180 and up to 180, so -200 becomes
    // 160.
    long double lon = Frac((alpha - 15 * lst + OwnLongitude) / 360) * 360;
    if (lon <= -180) lon += 360;
    if (lon > 180) lon -= 360;
    SetExt(rec.SubLongitude, lon);
    rec.Height = RoundToInt32((big - MoonRadiusKm - re));
    SetExt(rec.Distance, big / re);
}
