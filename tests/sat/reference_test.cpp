// How close the program's orbit model and Sun come to the standard: SGP4 positions and passes and the
// Sun of an ephemeris, computed once into tests/sat/fixtures/sgp4_reference.txt (see the script
// beside it for the command).
#include "sat/kepler.h"
#include "sat/orbitevents.h"
#include "tests/sat/sat_fixture.h"

#include <cmath>
#include <array>
#include <sstream>

namespace {

// One satellite of the reference with the values to compare it against. Times are day numbers as
// the propagation takes them, angles are in degrees.
struct TReferenceSet {
    std::string Name, Line1, Line2;
    std::vector<std::array<double, 3>> SubPoints; // time, latitude, longitude
    std::vector<std::array<double, 3>> Passes;    // search start, rise, set
};

struct TReference {
    double Latitude = 0, Longitude = 0;
    std::vector<TReferenceSet> Sets;
    std::vector<std::array<double, 3>> Sun; // time, right ascension, declination
};

// The first word of a line selects its meaning, and lines with other words are skipped. SUB and
// PASS lines are added to the set read last, so they must follow a TLE line. If the file cannot be
// opened the result is simply empty.
TReference ReadReference() {
    TReference ref;
    std::ifstream in(std::string(SAT_FIXTURE_DIR) + "sgp4_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "OBSERVER") {
            words >> ref.Latitude >> ref.Longitude;
        } else if (kind == "TLE") {
            TReferenceSet set;
            // Drops the four characters of the keyword and the blank after it; the two element
            // lines that follow are taken over unparsed.
            set.Name = line.substr(4);
            std::getline(in, set.Line1);
            std::getline(in, set.Line2);
            ref.Sets.push_back(set);
        } else if (kind == "SUB" || kind == "PASS" || kind == "SUN") {
            std::array<double, 3> v{};
            words >> v[0] >> v[1] >> v[2];
            if (kind == "SUB") ref.Sets.back().SubPoints.push_back(v);
            if (kind == "PASS") ref.Sets.back().Passes.push_back(v);
            if (kind == "SUN") ref.Sun.push_back(v);
        }
    }
    return ref;
}

// The remainder lies between -180 and 180, so angles on either side of the wrap compare as close:
// 359.9 and 0.1 differ by 0.2, not 359.8.
double AngleDifference(double a, double b) {
    return std::fabs(std::remainder(a - b, 360.0));
}

} // namespace

class TReferenceTest : public TSatTest {};

// The other tests loop over the reference data and would pass without checking anything if it were
// missing, so the counts are pinned here.
TEST_F(TReferenceTest, FixtureIsThere) {
    const TReference ref = ReadReference();
    ASSERT_EQ(ref.Sets.size(), 2u);
    EXPECT_EQ(ref.Sets[0].SubPoints.size(), 19u);
    EXPECT_EQ(ref.Sets[1].Passes.size(), 3u);
    EXPECT_EQ(ref.Sun.size(), 6u);
}

TEST_F(TReferenceTest, SubSatellitePointsAndPassesAgreeWithSgp4NearTheEpoch) {
    const TReference ref = ReadReference();
    for (const TReferenceSet& set : ref.Sets) {
        SCOPED_TRACE(set.Name);
        const std::string file = WriteFile("ref.tle", set.Name + "\n" + set.Line1 + "\n" + set.Line2 + "\n");
        // The answer has to be queued before the import asks for it; TearDown fails if it is left
        // unused.
        Responder.AnswerButton("OK");
        ASSERT_EQ(ImportKeplerFile(file, true).Added, 1);
        ASSERT_TRUE(SatViewLoadFromFile(SatViews, 1));
        SatViewSelectFirst(SatViews, 1);
        TSatelliteRec& rec = SatViewCurrent(SatViews, 1);
        for (const auto& [t, lat, lon] : set.SubPoints) {
            ComputeSatellitePosition(rec, t, ref.Latitude, ref.Longitude);
            EXPECT_NEAR(static_cast<double>(Ext(rec.SubLatitude)), lat, 0.5) << t;
            EXPECT_LT(AngleDifference(static_cast<double>(Ext(rec.SubLongitude)), lon), 1.0) << t;
        }
        // The searches take the observer from these globals, whereas ComputeSatellitePosition
        // above gets it as arguments.
        OwnLatitude = ref.Latitude;
        OwnLongitude = ref.Longitude;
        for (const auto& [start, rise, set2] : set.Passes) {
            long double t = start;
            int32_t seconds = 0;
            long double foundRise = 0, foundSet = 0;
            // The search moves t past the rise it found, so the following search for the set
            // starts inside the same pass.
            SatNextRise(1, t, seconds, &foundRise);
            SatNextSet(1, t, seconds, &foundSet);
            // Two minutes, expressed in days.
            EXPECT_NEAR(static_cast<double>(foundRise), rise, 2.0 / 1440) << start;
            EXPECT_NEAR(static_cast<double>(foundSet), set2, 2.0 / 1440) << start;
        }
        // The view and the stored files are removed so that the next set again meets an empty
        // database and its import counts exactly one added satellite.
        SatViewFree(SatViews, 1);
        for (const char* name : {"QVSAT.DAT", "QVSAT.IX"})
            std::remove(Dir.File(name).c_str());
    }
}

TEST_F(TReferenceTest, SunAgreesWithTheEphemeris) {
    const TReference ref = ReadReference();
    for (const auto& [t, ra, dec] : ref.Sun) {
        // The slot's calendar date and time of that moment (UTC).
        const long double whole = std::floor(t);
        int day = 0, month = 0, year = 0;
        // Day 1 is 1 January 1900, so whole days are counted from 31 December 1899. For t =
        // 45335.25 this gives 14 February 2024, and the 0.25 becomes 360 minutes, or 06:00.
        DecodeDayNumber(EncodeDayNumber(31, 12, 1899) + static_cast<int>(whole), day, month, year);
        const int minutes = static_cast<int>(std::lround((t - whole) * 1440));
        SatSetCalcTimeTo(1, year, month, day, minutes / 60, minutes % 60, 0, 0);
        // The result is left in SunRightAscension and SunDeclination, which the next round
        // overwrites.
        SunPosition(1, 0);
        EXPECT_LT(AngleDifference(static_cast<double>(SunRightAscension), ra), 0.2) << t;
        EXPECT_NEAR(static_cast<double>(SunDeclination), dec, 0.2) << t;
    }
}
