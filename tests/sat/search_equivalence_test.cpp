// The propagation and the horizon searches give, to the last bit, what the plain way gives: one full
// long double computation per examined moment. The plain way is kept here as the reference; the
// program's searches settle most comparisons with a double-precision estimate instead.
#include "sat/orbitevents.h"
#include "tests/sat/sat_fixture.h"

#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double Rad = Pi / 180.0L;

// Truncates toward zero, so the sign survives: Frac(-1.25) is -0.25. Callers that need a positive
// fraction add a whole turn or day themselves.
long double Frac(long double x) {
    return x - std::trunc(x);
}
// Multiplies by the prepared factor. Writing it as deg * Pi / 180 could round differently, and the
// comparisons below go down to the last bit.
long double SinD(long double deg) {
    return std::sin(deg * Rad);
}
long double CosD(long double deg) {
    return std::cos(deg * Rad);
}

// The straightforward propagation: every constant read from the record at every moment.
void PlainPosition(TSatelliteRec& rec, long double t, double latitude, double longitude) {
    // The order of the operations in this function is part of the reference: a rearrangement that
    // is equal in algebra can change the last bits and fail the comparison.
    const long double inc = Ext(rec.Inclination);
    const long double node0 = Ext(rec.RaNode);
    const long double e = Ext(rec.Eccentricity);
    const long double peri0 = Ext(rec.ArgPerigee);
    const long double n0 = Ext(rec.MeanMotion);
    // Time of perigee: the epoch less the part of a revolution already flown. A mean anomaly of
    // 180 degrees at 15 revolutions a day puts it 1/30 day, or 48 minutes, earlier.
    const long double tp = KeplerEpochToOrbitDay(Ext(rec.Epoch)) - Ext(rec.MeanAnomaly) / (360 * n0);
    const long double dt = t - tp;
    const long double n = n0 + 0.6L * Ext(rec.DecayRate) * dt;
    // The exponential of the logarithm is n to the power -2/3, so n must be positive. The result
    // is in Earth radii, as are the lengths that follow.
    const long double a = 42223.0L * std::exp(-2.0L / 3.0L * std::log(n)) / EarthRadiusKm;
    const long double k = (1 - e * e) * (1 - e * e) * std::exp(3.5L * std::log(a));
    const long double cosI = CosD(inc);
    // The node drifts westward for inclinations below 90 degrees, where the cosine is positive.
    // The perigee drift on the next line changes its sign where 5 cos^2 i = 1, near 63.4 degrees.
    const long double node = node0 + dt * (-9.9999999999L * cosI / k);
    const long double peri = peri0 + dt * ((25 * cosI * cosI - 5) / k);
    // Not reduced to one turn, because the phase and the orbit number are later taken from the
    // whole count of revolutions.
    const long double m = 2 * Pi * n * dt;
    long double ea = m;
    // Newton's method for Kepler's equation, started at the mean anomaly. The condition is written
    // as a negation so that a NaN ends the loop as well.
    for (int step = 0; step < 100; ++step) {
        const long double de = (m - ea + e * std::sin(ea)) / (1 - e * std::cos(ea));
        ea += de;
        if (!(std::fabs(de) >= 1e-10L)) break;
    }
    long double rPlane = 0, nu = 0;
    RectToPolar(std::cos(ea) - e, std::sqrt(1 - e * e) * std::sin(ea), rPlane, nu);
    const long double r = a * rPlane;
    const long double u = nu + peri;
    // Turns the position in the orbital plane into equatorial coordinates with the x axis toward
    // the ascending node; beta is then the angle from the node along the equator.
    const long double xq = r * CosD(u), yq = r * SinD(u) * cosI, z = r * SinD(u) * SinD(inc);
    long double rho = 0, beta = 0;
    RectToPolar(xq, yq, rho, beta);
    const long double theta = GreenwichSiderealAngle(t);
    // The satellite's angle east of the observer's meridian. Adding the longitude back on the next
    // line, instead of leaving it out from the start, keeps the same rounding as the program.
    const long double h = beta + node - theta - longitude;
    long double lambda = h + longitude;
    // Brings the longitude into -180 to 180: -550 first becomes -190 and then 170.
    lambda = Frac(lambda / 360) * 360;
    if (lambda < -180) lambda += 360;
    if (lambda > 180) lambda -= 360;
    long double r2 = 0, phiS = 0;
    RectToPolar(rho, z, r2, phiS);
    const long double phi = latitude;
    const long double ec = rho * SinD(h);
    // Vector from the observer, one Earth radius from the centre, to the satellite, within the
    // plane of the observer's meridian. Turning it by 90 - phi below splits it into an upward and
    // a southward part.
    const long double xm = rho * CosD(h) - CosD(phi);
    const long double zm = z - SinD(phi);
    long double d = 0, gamma = 0;
    RectToPolar(xm, zm, d, gamma);
    const long double gamma2 = gamma - phi + 90;
    const long double up = d * SinD(gamma2), south = d * CosD(gamma2);
    long double hor = 0, aPrime = 0;
    RectToPolar(south, ec, hor, aPrime);
    // Almost overhead the horizontal part is rounding noise, so it is replaced by zero and the
    // azimuth becomes a fixed 90.
    if (hor < 1e-10L) RectToPolar(0, 0, hor, aPrime);
    // aPrime is counted from south toward east, so south (0) becomes 180 and east (90) stays 90.
    const long double azimuth = 180 - aPrime;
    long double rangeUnits = 0, elevation = 0;
    RectToPolar(hor, up, rangeUnits, elevation);
    const long double revolutions = m / (2 * Pi);
    SetExt(rec.Phase, Frac(std::fabs(revolutions)) * 256);
    rec.OrbitNumber = RoundToInt32(std::trunc(revolutions) + rec.EpochRev);
    rec.Height = RoundToInt32((r2 - 1) * EarthRadiusKm);
    const long double cosEl = CosD(elevation), sinEl = SinD(elevation);
    // Law of cosines in the triangle of Earth's centre, observer and satellite. At 90 degrees
    // elevation it reduces to r2 - 1, the height. The absolute value keeps rounding from sending a
    // negative number into the root.
    rec.SlantRange = RoundToInt32((std::sqrt(std::fabs(r2 * r2 - cosEl * cosEl)) - sinEl) * EarthRadiusKm);
    SetExt(rec.SubLongitude, lambda);
    SetExt(rec.SubLatitude, phiS);
    SetExt(rec.Distance, r2);
    long double wholeAzimuth = std::nearbyint(azimuth);
    // Whole azimuths run from 1 to 360: 0.4 rounds to 0 and is stored as 360.
    if (wholeAzimuth <= 0) wholeAzimuth += 360;
    SetExt(rec.Azimuth, wholeAzimuth);
    SetExt(rec.Elevation, elevation);
    const long double aa = Ext(rec.AttitudeRa), da = Ext(rec.AttitudeDec);
    long double squint;
    // Both angles zero means that no axis is given. The squint is then measured from the direction
    // to the Earth's centre, where its sine is cos(elevation) / r2.
    if (aa == 0 && da == 0) {
        squint = SatArcSin(cosEl / r2) / Rad;
    } else {
        const long double delta = SatArcSin(sinEl * SinD(phi) + cosEl * CosD(phi) * CosD(azimuth));
        const long double cosDelta = std::cos(delta);
        long double hh = 0;
        // At a pole, or for a view toward a celestial pole, the hour angle is undefined and the
        // divisor may be zero, so it stays 0.
        if (cosDelta * CosD(phi) != 0)
            hh = SatArcCos((sinEl - std::sin(delta) * SinD(phi)) / (cosDelta * CosD(phi))) / Rad;
        if (azimuth < 180) hh = 360 - hh;
        const long double alpha = theta + longitude - hh;
        squint = SatArcCos(SinD(da) * std::sin(delta) + CosD(da) * cosDelta * CosD(aa - alpha)) / Rad;
    }
    rec.Squint = static_cast<int16_t>(RoundToInt32(squint));
}

// What a search leaves behind.
struct TSearchResult {
    std::string Text;
    int32_t Seconds = 0;
    long double Next = 0, EventDay = 0, FixedTime = 0;
    TSatelliteRec Rec{};
};

// Compares the ten bytes that hold the value. Unlike ==, this tells 0 from -0 and accepts equal
// NaNs.
bool SameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0;
}

// The plain search: one full computation per examined moment.
TSearchResult PlainSearch(TSatelliteRec rec, long double t0, bool rising) {
    long double fixed = 0;
    const auto elevationAt = [&](long double t) {
        fixed = t;
        PlainPosition(rec, t, OwnLatitude, OwnLongitude);
        return Ext(rec.Elevation);
    };
    TSearchResult out;
    const long double tp = KeplerEpochToOrbitDay(Ext(rec.Epoch)) - Ext(rec.MeanAnomaly) / (360 * Ext(rec.MeanMotion));
    // The decay rate enters in full here but with the factor 0.6 in the propagation; both must
    // stay as they are to match the program.
    const long double nn = Ext(rec.MeanMotion) + Ext(rec.DecayRate) * (t0 - tp);
    const long double period = nn > 0 ? 1 / nn : 0;
    // The starting moment just supplies the first elevation for comparison. The event test begins
    // one step later, so a satellite already up at t0 can still count as risen at the next moment.
    long double t = t0, e = elevationAt(t), step = period / 512, tPrev = t, ePrev = e;
    bool found = false;
    for (int n = 0; n < SatSearchMaxSteps;) {
        tPrev = t;
        ePrev = e;
        t = tPrev + step;
        e = elevationAt(t);
        // Coarse steps far from the horizon, fine ones on the approach and medium ones while
        // moving away from the event. At 15 revolutions a day (96 minutes) these are 3 minutes,
        // 11.25 seconds and 45 seconds.
        if (rising)
            step = e < -10 ? period / 32 : (ePrev <= e ? period / 512 : period / 128);
        else
            step = e > 10 ? period / 32 : (e <= ePrev ? period / 512 : period / 128);
        ++n;
        if (rising ? e >= 0 : e < 0) {
            found = true;
            break;
        }
    }
    out.Text = "--:--";
    if (found) {
        // Halves the interval until it is at most 0.0001 day, or 8.64 seconds. A coarse step at 15
        // revolutions a day, about 0.0021 day, needs five halvings.
        for (int i = 0; i < 64 && t - tPrev > 0.0001L; ++i) {
            const long double m = tPrev + (t - tPrev) / 2;
            // True while the event still lies ahead of m: below the horizon when looking for a
            // rise, at or above it when looking for a set.
            if ((elevationAt(m) < 0) == rising)
                tPrev = m;
            else
                t = m;
        }
        out.EventDay = tPrev + (t - tPrev) / 2;
        // The offset leads from clock time to UTC, so it is subtracted to get back to the clock.
        long double hours = Frac(out.EventDay - UtcOffsetHours / 24.0L) * 24;
        if (hours < 0) hours += 24;
        // Minutes are cut off, not rounded, and Seconds is built from them, so it is a whole
        // number of minutes.
        const int hh = static_cast<int>(std::trunc(hours)), mm = static_cast<int>(std::trunc(Frac(hours) * 60));
        out.Seconds = hh * 3600 + mm * 60;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", hh, mm);
        out.Text = text;
    }
    // t is now the upper end of the narrowed interval, so the next search starts one step after
    // the event.
    out.Next = t + step;
    // The last moment computed, which after a halving is a midpoint and not the reported event
    // day.
    out.FixedTime = fixed;
    out.Rec = rec;
    return out;
}

// Brings the program's results into the same form as PlainSearch; Next goes in as the start and
// comes out as the following start.
TSearchResult ProgramSearch(int slot, long double t0, bool rising) {
    TSearchResult out;
    out.Next = t0;
    out.Text = rising ? SatNextRise(slot, out.Next, out.Seconds, &out.EventDay)
                      : SatNextSet(slot, out.Next, out.Seconds, &out.EventDay);
    out.FixedTime = SatSlots[slot].FixedTime;
    out.Rec = SatViewCurrent(SatViews, slot);
    return out;
}

void ExpectSame(const TSearchResult& plain, const TSearchResult& program, const std::string& what) {
    EXPECT_EQ(program.Text, plain.Text) << what;
    EXPECT_EQ(program.Seconds, plain.Seconds) << what;
    EXPECT_TRUE(SameBits(program.Next, plain.Next)) << what;
    EXPECT_TRUE(SameBits(program.EventDay, plain.EventDay)) << what;
    EXPECT_TRUE(SameBits(program.FixedTime, plain.FixedTime)) << what;
    // Compares the whole record, so a field the program leaves at an earlier moment's value is
    // noticed even if the event agrees.
    EXPECT_EQ(std::memcmp(&program.Rec, &plain.Rec, sizeof(TSatelliteRec)), 0) << what;
}

// Low, medium, eccentric, geostationary and decaying orbits, some with an attitude axis, and a few
// eccentricities beyond the estimate's range.
std::vector<TSatelliteRec> Fleet(int count) {
    // The fixed seed repeats the same fleet on every call, so a shorter fleet is the beginning of
    // a longer one.
    std::mt19937 random(20240215);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<TSatelliteRec> fleet;
    for (int i = 0; i < count; ++i) {
        // Kind 2 is eccentric (0.5 to 0.95), 3 geostationary, 4 decaying, and 2 and 5 carry an
        // attitude axis. Kinds 0 and 1 are near-circular orbits of 11 to 16 revolutions a day.
        const int kind = i % 6;
        const double ecc = kind == 2 ? 0.5 + 0.45 * unit(random) : 0.02 * unit(random);
        const double motion = kind == 2 ? 2 + unit(random) : kind == 3 ? 1.0027 : 11 + 5 * unit(random);
        TSatelliteRec rec = MakeSatellite("SAT-" + std::to_string(i), 24030.25L + 20 * unit(random),
                                          kind == 3 ? 0.05 : 20 + 80 * unit(random), 360 * unit(random), ecc,
                                          360 * unit(random), 360 * unit(random), motion, 1000 + i);
        if (kind == 4) SetExt(rec.DecayRate, 0.0002L * unit(random));
        if (kind == 5 || kind == 2) {
            SetExt(rec.AttitudeRa, 360 * unit(random));
            SetExt(rec.AttitudeDec, 180 * unit(random) - 90);
        }
        fleet.push_back(rec);
    }
    return fleet;
}

} // namespace

class TSearchEquivalenceTest : public TSatTest {};

TEST_F(TSearchEquivalenceTest, PositionsAreTheSameToTheLastBit) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const TSatelliteRec& sat : Fleet(30)) {
        for (int i = 0; i < 20; ++i) {
            const double lat = 180 * unit(random) - 90, lon = 360 * unit(random) - 180;
            // The epochs fall between days 45320.25 and 45340.25, so the 60 days include moments
            // before an epoch as well as several weeks after it.
            const long double t = 45320.0L + 60 * unit(random);
            // Both copies start from the same record, so fields that neither computation writes
            // are equal and the memcmp below can cover everything.
            TSatelliteRec plain = sat, program = sat;
            PlainPosition(plain, t, lat, lon);
            ComputeSatellitePosition(program, t, lat, lon);
            ASSERT_EQ(std::memcmp(&plain, &program, sizeof plain), 0) << SatName(sat) << " at " << static_cast<double>(t);
        }
    }
}

TEST_F(TSearchEquivalenceTest, EstimateStaysWithinItsTolerance) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    int estimated = 0;
    double worst = 0;
    for (const TSatelliteRec& sat : Fleet(30)) {
        // Built once for a satellite and observer, then used for all 200 moments by the estimate
        // and by the exact elevation.
        const TOrbitModel model = MakeOrbitModel(sat, 52.52, 13.4);
        for (int i = 0; i < 200; ++i) {
            const long double t = 45320.0L + 60 * unit(random);
            double estimate = 0;
            // The estimate may decline an orbit, and such moments are left out.
            if (!OrbitElevationEstimate(model, t, estimate)) continue;
            ++estimated;
            worst = std::max(worst, std::fabs(estimate - static_cast<double>(OrbitElevation(model, t))));
        }
    }
    // Of the 30 * 200 = 6000 moments 1000 belong to the eccentric orbits. The count keeps the test
    // from passing because the estimate declined nearly everything.
    EXPECT_GT(estimated, 4000); // all but the orbits beyond its range
    // Demands a hundredfold margin, because a search may settle a comparison by the estimate only
    // where the error cannot change the outcome.
    EXPECT_LT(worst, OrbitElevationTolerance / 100);
}

// Passes over two observers, the module page's sequence of searches (set of the current pass, rise,
// set) included.
TEST_F(TSearchEquivalenceTest, SearchesFindTheSameEventsAndLeaveTheSameState) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    const std::vector<TSatelliteRec> fleet = Fleet(36);
    for (const auto& [lat, lon] : {std::pair{52.52, 13.40}, std::pair{-33.9, 151.2}}) {
        OwnLatitude = lat;
        OwnLongitude = lon;
        for (const TSatelliteRec& sat : fleet) {
            LoadOne(3, sat);
            long double plainT = 45335.5L + 2 * unit(random), programT = plainT;
            for (int step = 0; step < 6; ++step) {
                // From step 1 on the searches alternate, odd for a set and even for a rise. Step 0
                // is drawn at random, so a sequence begins with set, set, rise or with rise, set,
                // rise.
                const bool rising = step % 2 == (step == 0 && unit(random) < 0.5 ? 1 : 0);
                // The plain search must run first: it copies the slot's current record, which the
                // program's search then overwrites.
                const TSearchResult plain = PlainSearch(SatViewCurrent(SatViews, 3), plainT, rising);
                const TSearchResult program = ProgramSearch(3, programT, rising);
                ExpectSame(plain, program, SatName(sat) + " step " + std::to_string(step));
                // Each search starts where the previous one ended, so after one mismatch the later
                // results would say nothing new.
                if (::testing::Test::HasFailure()) return;
                plainT = plain.Next;
                programT = program.Next;
            }
        }
    }
}
