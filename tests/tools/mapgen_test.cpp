/*
 * Follows map generation from its text inputs to the stored files and the place lists. Small
 * topologies go through ParseJson and ReadTopoJson into features, the Build functions turn these
 * into polygon sets in drawing order, and WriteMapSet stores them under the global DataDirectory.
 * ReadSet then takes the records back through the catalogue, whose buffers and DbShellStatus are
 * globals that the next read overwrites. The place tests encode their own cities, decode them,
 * pick the largest and print the list. The last fixture applies the same checks to a copy of the
 * build's generated files and is skipped when these are absent.
 */
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/datadir_fixture.h"
#include "tools/mapgen/entities.h"
#include "tools/mapgen/geometry.h"
#include "tools/mapgen/json.h"
#include "tools/mapgen/mapdata.h"
#include "tools/mapgen/mapgen.h"
#include "tools/mapgen/places.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// ---------- JSON ----------

TEST(MapJson, ReadsValuesEscapesAndSurrogatePairs) {
    TJsonValue v;
    std::string error;
    // The raw string hands the backslashes to the parser unchanged. The pair d83d de00 must be
    // joined to the one code point U+1F600 and come out as four UTF-8 bytes, not as two separate
    // three-byte halves.
    ASSERT_TRUE(ParseJson(R"( {"a":[1,-2.5e3,true,null,"x\u00e9\ud83d\ude00\n"],"b":{},"c":[]} )", v, error))
        << error;
    const TJsonValue* a = v.Find("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Items.size(), 5u);
    EXPECT_EQ(a->Items[0].Number, 1);
    EXPECT_EQ(a->Items[1].Number, -2500);
    EXPECT_TRUE(a->Items[2].Bool);
    EXPECT_EQ(a->Items[3].Kind, TJsonValue::TKind::Null);
    EXPECT_EQ(a->Items[4].Text, "x\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_TRUE(v.Find("b")->IsObject());
    EXPECT_TRUE(v.Find("c")->IsArray());
    EXPECT_EQ(v.Find("d"), nullptr);
}

TEST(MapJson, RefusesMalformedText) {
    // Each text breaks one rule: a trailing or missing comma, an unclosed string or array, a lone
    // high surrogate, text after the value, a key that is no string, a number without its digits,
    // a cut literal, a raw control character.
    const char* bad[] = {"",      "{\"a\":1,}", "[1 2]", "\"abc", "\"\\ud800\"", "[1] x",
                         "{1:2}", "[-]",        "[1.]",  "tru",   "\"a\x01\"",   "[1,2"};
    for (const char* text : bad) {
        TJsonValue v;
        std::string error;
        EXPECT_FALSE(ParseJson(text, v, error)) << text;
        // A refusal has to come with a message, since the tests and callers print error to say
        // what went wrong.
        EXPECT_FALSE(error.empty()) << text;
    }
    // Hostile nesting ends in an error, not in a stack overflow.
    TJsonValue v;
    std::string error;
    EXPECT_FALSE(ParseJson(std::string(100000, '['), v, error));
}

// ---------- TopoJSON and the polygon sets ----------

// Quantized, 0.5 degrees per unit from (-180, -90). Arc 0: a box over Germany (6..15 E, 47..55 N);
// arcs 1 and 2 (the second run backwards): a box over the Bering Strait (172..160 W, 60..66 N)
// across the map's west edge; arc 3: a hole in the first box; arc 4: a triangle in the Atlantic.
const char* FixtureTopology = R"({
  "type": "Topology",
  "transform": {"scale": [0.5, 0.5], "translate": [-180, -90]},
  "objects": {
    "countries": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0], [3]], "id": "276", "properties": {"name": "Germany"}},
      {"type": "MultiPolygon", "arcs": [[[1, -3]]], "properties": {"name": "United States of America"}},
      {"type": "Polygon", "arcs": [[4]], "properties": {"name": "Atlantis"}},
      {"type": null}
    ]},
    "land": {"type": "GeometryCollection", "geometries": [
      {"type": "MultiPolygon", "arcs": [[[0], [3]], [[4]]]}
    ]}
  },
  "arcs": [
    [[372, 274], [18, 0], [0, 16], [-18, 0], [0, -16]],
    [[16, 300], [24, 0], [0, 12]],
    [[16, 300], [0, 12], [24, 0]],
    [[380, 280], [2, 0], [0, 2], [-2, 0], [0, -2]],
    [[300, 180], [20, 0], [-10, 20], [-10, -20]]
  ]
})";

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns one. After a failure it goes on and may return an empty list, so callers that index
// the result check its size first.
std::vector<TTopoFeature> FixtureFeatures(const std::string& object) {
    TJsonValue topology;
    std::string error;
    EXPECT_TRUE(ParseJson(FixtureTopology, topology, error)) << error;
    std::vector<TTopoFeature> features;
    EXPECT_TRUE(ReadTopoJson(topology, object, features, error)) << error;
    return features;
}

// Decoded coordinates are sums and products of doubles, so they are compared with a small
// tolerance instead of for equality.
bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

TEST(MapTopology, DecodesDeltasAndJoinsArcsRunBackwards) {
    const std::vector<TTopoFeature> f = FixtureFeatures("countries");
    // The collection has four geometries; the one whose type is null gives no feature.
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].Name, "Germany");
    ASSERT_EQ(f[0].Polygons.size(), 1u);
    ASSERT_EQ(f[0].Polygons[0].size(), 2u); // outer ring and hole
    const TRing& de = f[0].Polygons[0][0];
    ASSERT_EQ(de.size(), 5u);
    // The first position is absolute: 372 * 0.5 - 180 = 6 and 274 * 0.5 - 90 = 47. The following
    // pairs are added up, so point 2 is at (390, 290) units, which is 15 E, 55 N.
    EXPECT_TRUE(Near(de[0].X, 6) && Near(de[0].Y, 47));
    EXPECT_TRUE(Near(de[2].X, 15) && Near(de[2].Y, 55));

    // Arc 1 forwards, then arc 2 backwards without repeating the shared point.
    const TRing& us = f[1].Polygons[0][0];
    // A negative index is the ones' complement of the arc to be reversed, so -3 means arc 2. Arc 1
    // ends at (40, 312) units, where the reversed arc 2 begins; that point is kept once, and 3 + 3
    // points give 5.
    const std::vector<std::pair<double, double>> expected = {
        {-172, 60}, {-160, 60}, {-160, 66}, {-172, 66}, {-172, 60}};
    ASSERT_EQ(us.size(), expected.size());
    for (size_t i = 0; i < us.size(); ++i)
        EXPECT_TRUE(Near(us[i].X, expected[i].first) && Near(us[i].Y, expected[i].second)) << i;

    TJsonValue topology;
    std::string error;
    // This topology has no transform and a single arc, so index 5 points past the end of the arc
    // list. Both that and an unknown object name must be refused.
    ASSERT_TRUE(
        ParseJson(R"({"arcs":[[[0,0]]],"objects":{"x":{"type":"Polygon","arcs":[[5]]}}})", topology, error));
    std::vector<TTopoFeature> none;
    EXPECT_FALSE(ReadTopoJson(topology, "x", none, error));
    EXPECT_FALSE(ReadTopoJson(topology, "missing", none, error));
}

TEST(MapGeometry, FractionsOfTheWorldAndTheDlMap) {
    // The world picture begins at 168.75 W, not at the date line: X is (lon + 168.75) / 360,
    // wrapped into 0..1, and Y is (90 - lat) / 180. For 11.25 E that is 180 / 360 = 0.5, while 170
    // W lies left of the edge and wraps to 358.75 / 360.
    const TPoint w = WorldFraction(-168.75, 90);
    EXPECT_TRUE(Near(w.X, 0) && Near(w.Y, 0));
    EXPECT_TRUE(Near(WorldFraction(11.25, 0).X, 0.5));
    EXPECT_TRUE(Near(WorldFraction(-170, -90).X, 358.75 / 360) && Near(WorldFraction(0, -90).Y, 1));
    // The DL picture: 6 E is pixel 300 of 7446, 55 N pixel -10 of 10200.
    const TPoint d = DlFraction(6, 55);
    // The fraction is not limited to 0..1, so a point above the picture gets a negative Y. Cutting
    // to the picture is left to BuildDlSet.
    EXPECT_TRUE(Near(d.X, 300.0 / 7446) && Near(d.Y, -10.0 / 10200));
}

TEST(MapGeometry, RingAcrossTheWestEdgeComesBackAtBothEdges) {
    const TRing ring = {{-172, 60}, {-160, 60}, {-160, 66}, {-172, 66}};
    const std::vector<TRing> parts = WorldFractionRings(ring);
    // The edge at 168.75 W splits the 12 degrees into 3.25, which go to the right border, and
    // 8.75, which stay at the left one.
    ASSERT_EQ(parts.size(), 2u);
    double area = 0;
    for (const TRing& r : parts) {
        double x0, y0, x1, y1;
        RingBounds(r, x0, y0, x1, y1);
        EXPECT_GE(x0, 0);
        EXPECT_LE(x1, 1);
        area += RingArea(r);
    }
    // Nothing lost: 12 by 6 degrees.
    EXPECT_NEAR(area, (12.0 / 360) * (6.0 / 180), 1e-12);
    double x0, y0, x1, y1;
    // The first part is the one at the right border. Its west side is 172 W carried round by 360
    // degrees: 356.75 / 360, about 0.991, up to exactly the edge at 1.
    RingBounds(parts[0], x0, y0, x1, y1);
    EXPECT_NEAR(x0, (-172 + 360 + 168.75) / 360, 1e-12);
    EXPECT_NEAR(x1, 1, 1e-12);
}

TEST(MapGeometry, ConcaveRingsFallApartWhereTheyAreCut) {
    // A U standing on its base, cut through both arms.
    const TRing u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // The arguments after the ring are the axis (0 for X, 1 for Y), the cutting value and the side
    // to keep, 1 for the larger and -1 for the smaller values. Here the part above Y = 2 is kept,
    // which is two squares of 1 by 1.
    const std::vector<TRing> arms = ClipRing(u, 1, 2.0, 1);
    ASSERT_EQ(arms.size(), 2u);
    for (const TRing& arm : arms) {
        EXPECT_DOUBLE_EQ(RingArea(arm), 1.0);
        double x0, y0, x1, y1;
        RingBounds(arm, x0, y0, x1, y1);
        EXPECT_EQ(x1 - x0, 1.0); // no bridge over the gap
    }
    const std::vector<TRing> base = ClipRing(u, 1, 2.0, -1);
    ASSERT_EQ(base.size(), 1u);
    // Below the cut remain the base of 3 by 1 and two arm stumps of 1 by 1, together 5.
    EXPECT_DOUBLE_EQ(RingArea(base[0]), 5.0);
    // A cut that misses the ring gives either no ring at all or the whole ring, depending on the
    // side kept.
    EXPECT_EQ(ClipRing(u, 0, 5.0, 1).size(), 0u);
    ASSERT_EQ(ClipRing(u, 0, 5.0, -1).size(), 1u);
    // The box reaches from 0.5 to 2.5 across and from 2.5 to 4 up, so it meets both arms but not
    // the base, and each arm comes back as a ring of its own.
    EXPECT_EQ(ClipRingToBox(u, 0.5, 2.5, 2.5, 4).size(), 2u);
}

TEST(MapGeometry, RingsOverTheDateLineAndRoundThePole) {
    // Stitched across 180 degrees: one shape east of the date line's west side.
    const std::vector<TRing> fiji = WorldFractionRings({{170, -16}, {-170, -16}, {-170, -17}, {170, -17}});
    ASSERT_EQ(fiji.size(), 1u);
    double x0, y0, x1, y1;
    RingBounds(fiji[0], x0, y0, x1, y1);
    EXPECT_NEAR(x0, (170 + 168.75) / 360, 1e-12);
    // The step from 170 to -170 is taken the short way, so the longitude runs on to 190 and the
    // shape is 20 degrees wide, not 340.
    EXPECT_NEAR(x1, (190 + 168.75) / 360, 1e-12);

    // Round the south pole: everything south of 70 degrees, over the whole width.
    const std::vector<TRing> south =
        WorldFractionRings({{-180, -70}, {-90, -70}, {0, -70}, {90, -70}, {180, -70}, {-180, -70}});
    double area = 0;
    for (const TRing& r : south) {
        RingBounds(r, x0, y0, x1, y1);
        EXPECT_TRUE(x0 >= 0 && x1 <= 1 && y0 >= 0 && y1 <= 1);
        area += RingArea(r);
    }
    // The points all lie on 70 S, so by themselves they enclose nothing. The area of 20 / 180
    // comes about only if the ring is led down to the pole along the map's border.
    EXPECT_NEAR(area, 20.0 / 180, 1e-12);
}

TEST(MapGeometry, LargeRingsAreCutIntoPiecesThatFitARecord) {
    TRing circle;
    // Enough points that one cut is not sufficient, as the check for more than two pieces shows;
    // the halves have to be cut again until each fits.
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        circle.push_back({0.5 + 0.3 * std::cos(a), 0.5 + 0.2 * std::sin(a)});
    }
    const std::vector<TRing> pieces = SplitLargeRing(circle, MapMaxPoints);
    ASSERT_GT(pieces.size(), 2u);
    double area = 0;
    for (const TRing& p : pieces) {
        EXPECT_LE(p.size(), MapMaxPoints);
        area += RingArea(p);
    }
    // Without an overlap the pieces must tile the shape: a gap would make the sum smaller, a
    // doubled strip would make it larger.
    EXPECT_NEAR(area, RingArea(circle), 1e-9);
    // With an overlap the pieces cover a little more, never less.
    double overlapping = 0;
    for (const TRing& p : SplitLargeRing(circle, MapMaxPoints, 0.001))
        overlapping += RingArea(p);
    EXPECT_GT(overlapping, area);
    // The upper bound keeps the overlap a narrow seam; 0.001 on each cut may add less than 5
    // percent to the area.
    EXPECT_LT(overlapping, area * 1.05);
    // A ring that already fits comes back as one piece.
    EXPECT_EQ(SplitLargeRing(TRing{{0, 0}, {1, 0}, {0, 1}}, MapMaxPoints).size(), 1u);
}

TEST(MapEntities, CountriesAndTheirSeparateParts) {
    // A country name alone does not settle the entity, the position does too. The United States
    // give 291 in the interior, but 6 at 150 W and also at 175 E, beyond the date line, and 110 at
    // 157 W, 21 N. A name that is not known gives 0.
    struct {
        const char* Country;
        double Lon, Lat;
        int32_t Entity;
    } cases[] = {
        {"Germany", 10, 51, 230},
        {"United States of America", -100, 40, 291},
        {"United States of America", -150, 63, 6},
        {"United States of America", 175, 52, 6},
        {"United States of America", -157, 21, 110},
        {"Russia", 40, 55, 54},
        {"Russia", 100, 60, 15},
        {"Russia", 20.5, 54.7, 126},
        {"Spain", 2.9, 39.6, 21},
        {"Spain", -3.7, 40.4, 281},
        {"United Kingdom", -4, 57, 279},
        {"United Kingdom", -1.5, 52.5, 223},
        {"United Kingdom", -6.5, 54.6, 265},
        {"Atlantis", 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntityOfCountry(c.Country, c.Lon, c.Lat), c.Entity) << c.Country << " " << c.Lon;
}

TEST(MapSets, PoliticalSetCarriesEntitiesInDrawingOrder) {
    const std::vector<TMapPolygon> set = BuildPoliticalSet(FixtureFeatures("countries"));
    // Germany (its hole is not drawn), Atlantis, and the Bering box in two pieces.
    ASSERT_EQ(set.size(), 4u);
    int germany = 0, alaska = 0, none = 0;
    // Starts above any possible box area in map fractions, so the first polygon passes the order
    // check.
    double lastArea = 1e9;
    for (const TMapPolygon& p : set) {
        EXPECT_EQ(p.Type, MapTypeCountry);
        germany += p.Entity == 230;
        alaska += p.Entity == 6;
        none += p.Entity == 0;
        double x0, y0, x1, y1;
        RingBounds(p.Points, x0, y0, x1, y1);
        // The order goes by the bounding box, not by the true area. Later polygons are painted
        // over earlier ones, so a small country inside a large one would vanish if it came first.
        const double area = (x1 - x0) * (y1 - y0);
        EXPECT_LE(area, lastArea); // larger boxes first
        lastArea = area;
    }
    EXPECT_EQ(germany, 1);
    // Cutting at the map's edge must not lose the entity: both pieces of the Bering box carry 6.
    EXPECT_EQ(alaska, 2);
    EXPECT_EQ(none, 1);
}

// Plain degrees: Kansas and Nebraska meet at 40 N; Alaska; Puerto Rico, a country of its own on the map.
const char* StatesTopology = R"({
  "type": "Topology",
  "objects": {"states": {"type": "GeometryCollection", "geometries": [
    {"type": "MultiPolygon", "arcs": [[[0]]], "id": "20", "properties": {"name": "Kansas"}},
    {"type": "MultiPolygon", "arcs": [[[1]]], "id": "31", "properties": {"name": "Nebraska"}},
    {"type": "MultiPolygon", "arcs": [[[2]]], "id": "02", "properties": {"name": "Alaska"}},
    {"type": "MultiPolygon", "arcs": [[[3]]], "id": "72", "properties": {"name": "Puerto Rico"}}
  ]}},
  "arcs": [
    [[-102, 37], [-94.6, 37], [-94.6, 40], [-102, 40], [-102, 37]],
    [[-104, 40], [-95.3, 40], [-95.3, 43], [-104, 43], [-104, 40]],
    [[-160, 60], [-150, 60], [-150, 66], [-160, 66], [-160, 60]],
    [[-67, 18], [-65.6, 18], [-65.6, 18.5], [-67, 18.5], [-67, 18]]
  ]
})";

TEST(MapSets, StatesOfOneEntityLieOverTheirCountry) {
    TJsonValue topology;
    std::string error;
    ASSERT_TRUE(ParseJson(StatesTopology, topology, error)) << error;
    std::vector<TTopoFeature> states;
    ASSERT_TRUE(ReadTopoJson(topology, "states", states, error)) << error;
    ASSERT_EQ(states.size(), 4u);
    // Ids are kept as text, not as numbers.
    EXPECT_EQ(states[0].Id, "20");
    EXPECT_EQ(FixtureFeatures("countries")[0].Id, "276");

    // The country keeps its own outlines (the Bering box in two pieces); the two states of one
    // entity come on top of them. Alaska alone has no border inside; Puerto Rico is its own country.
    const std::vector<TMapPolygon> set = BuildPoliticalSet(FixtureFeatures("countries"), states);
    std::map<int32_t, int> byEntity;
    for (const TMapPolygon& p : set)
        ++byEntity[p.Entity];
    // Entity 0 is Atlantis, 230 Germany, and 291 Kansas and Nebraska. Entity 6 stays at the two
    // pieces of the Bering box; if the lone state of Alaska were added it would be 3. Puerto Rico
    // adds nothing, as its entity has just one state as well.
    const std::map<int32_t, int> expected = {{0, 1}, {6, 2}, {230, 1}, {291, 2}};
    EXPECT_EQ(byEntity, expected);
}

TEST(MapSets, PhysicalSetHasLandBeforeItsLakesAndDlSetStaysInThePicture) {
    const std::vector<TMapPolygon> physical = BuildPhysicalSet(FixtureFeatures("land"));
    // The land object holds two polygons, and the hole in the first becomes a polygon of its own.
    // It has to come after the land, or the land would be painted over the lake.
    ASSERT_EQ(physical.size(), 3u);
    EXPECT_EQ(physical[0].Type, MapTypePlains);
    EXPECT_EQ(physical[2].Type, MapTypeLake);

    const std::vector<TMapPolygon> dl = BuildDlSet(FixtureFeatures("countries"));
    // The Bering box and Atlantis lie outside the picture and are dropped, so Germany alone is
    // left.
    ASSERT_EQ(dl.size(), 1u);
    EXPECT_EQ(dl[0].Type, MapTypeDlLand);
    double x0, y0, x1, y1;
    RingBounds(dl[0].Points, x0, y0, x1, y1);
    // 47..55 N overreaches the picture at both ends and is cut to it.
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 1);
    EXPECT_NEAR(x0, 300.0 / 7446, 1e-12);
}

// ---------- writing and reading through the catalogue ----------

struct TReadPolygon {
    int32_t Number = 0;
    int32_t Count = 0;
    uint8_t Type = 0;
    int32_t Entity = 0;
    // Singles, as in the record, so that the bounds can be compared with the points without a
    // change of precision.
    float XMax = 0, YMax = 0, XMin = 0, YMin = 0;
    std::vector<std::pair<float, float>> Points;
};

// Copies the bytes because the record is packed: the entity begins at offset 13, and reading
// through a cast pointer at such an address would be undefined.
int32_t Int32At(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// Works like Int32At, for the stored coordinates at their odd offsets.
float SingleAt(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Every record of a set in key-1 order, as the map load reads them.
std::vector<TReadPolygon> ReadSet(TMapSet set) {
    // The three sets differ only in which globals they use, so the functions and the addresses of
    // those globals are chosen once. The addresses are taken, not the values, because the file and
    // buffer pointers are read after open() has run.
    bool (*open)() = set == TMapSet::Political  ? OpenMapPFile
                     : set == TMapSet::Physical ? OpenMapPpFile
                                                : OpenMapPdFile;
    void (*close)() = set == TMapSet::Political  ? CloseMapPFile
                      : set == TMapSet::Physical ? CloseMapPpFile
                                                 : CloseMapPdFile;
    TDbFile** file = set == TMapSet::Political  ? &MapPFile
                     : set == TMapSet::Physical ? &MapPpFile
                                                : &MapPdFile;
    uint8_t** buffer = set == TMapSet::Political  ? &MapPBuffer
                       : set == TMapSet::Physical ? &MapPpBuffer
                                                  : &MapPdBuffer;
    std::vector<TReadPolygon> out;
    EXPECT_TRUE(open());
    // A failed EXPECT does not stop the function, so the missing file is caught here before it is
    // used.
    if (*file == nullptr) return out;
    // The loop ends when a read leaves a status other than 0, which is how the end of the key
    // shows.
    for ((*file)->ReadFirst(1); DbShellStatus == 0; (*file)->ReadNext(1)) {
        // Successive reads deliver into the set's one buffer, so the fields are copied out before
        // ReadNext.
        const uint8_t* r = *buffer;
        TReadPolygon p;
        p.Count = Int32At(r + 4);
        p.Number = Int32At(r + 8);
        p.Type = r[12];
        p.Entity = Int32At(r + 13);
        p.XMax = SingleAt(r + 17);
        p.YMax = SingleAt(r + 21);
        p.XMin = SingleAt(r + 25);
        p.YMin = SingleAt(r + 29);
        // Checked before the points are read, since a wrong count would run past the record.
        // Leaving by break still reaches close().
        if (p.Count < 0 || static_cast<size_t>(p.Count) > MapMaxPoints) {
            ADD_FAILURE() << "point count " << p.Count;
            break;
        }
        for (int32_t i = 0; i < p.Count; ++i)
            p.Points.emplace_back(SingleAt(r + 49 + 8 * i), SingleAt(r + 53 + 8 * i));
        out.push_back(std::move(p));
    }
    close();
    return out;
}

// Bounds, numbering and the 0..1 range that the map engine relies on.
void ExpectSaneSet(const std::vector<TReadPolygon>& set) {
    int32_t number = 0;
    for (const TReadPolygon& p : set) {
        // Numbers run from 1 without gaps in key order, so a missing, doubled or misplaced record
        // shows up at once.
        ASSERT_EQ(p.Number, ++number);
        ASSERT_GE(p.Count, 3);
        // The start values lie outside 0..1, so the first point replaces all four.
        float x0 = 2, y0 = 2, x1 = -1, y1 = -1;
        for (const auto& [x, y] : p.Points) {
            ASSERT_TRUE(x >= 0 && x <= 1 && y >= 0 && y <= 1)
                << "polygon " << p.Number << ": " << x << "," << y;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        // Compared exactly: bounds rounded differently from the points could shut out a point on
        // the edge in a test that looks at the box first, as Contains does.
        ASSERT_EQ(p.XMin, x0) << p.Number;
        ASSERT_EQ(p.XMax, x1) << p.Number;
        ASSERT_EQ(p.YMin, y0) << p.Number;
        ASSERT_EQ(p.YMax, y1) << p.Number;
    }
}

class MapFiles : public TGeneratorFiles {
protected:
    // An unreadable file fails the test but still returns a text, which may be empty, so a
    // comparison of two results also needs a check that there is content.
    static std::string FileBytes(const std::string& path) {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(path, text)) << path;
        return text;
    }
};

TEST_F(MapFiles, SetsReadBackThroughTheCatalogue) {
    const std::vector<TMapPolygon> political = BuildPoliticalSet(FixtureFeatures("countries"));
    std::string error;
    ASSERT_TRUE(WriteMapSet(TMapSet::Political, political, error)) << error;
    ASSERT_TRUE(WriteMapSet(TMapSet::Physical, BuildPhysicalSet(FixtureFeatures("land")), error)) << error;
    ASSERT_TRUE(WriteMapSet(TMapSet::Dl, BuildDlSet(FixtureFeatures("countries")), error)) << error;

    const std::vector<TReadPolygon> p = ReadSet(TMapSet::Political);
    ASSERT_EQ(p.size(), political.size());
    ExpectSaneSet(p);
    // Writing must keep the drawing order and drop no points, so records and source polygons are
    // compared index by index.
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].Entity, political[i].Entity);
        EXPECT_EQ(static_cast<size_t>(p[i].Count), political[i].Points.size());
    }
    // Key 2 finds Germany's outlines by entity.
    ASSERT_TRUE(OpenMapPFile());
    // Key 2 takes the entity in the five-byte form that LongToKey5 makes. The record found is then
    // in MapPBuffer, with its entity at offset 13.
    MapPFile->ReadSearch(2, LongToKey5(230));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Int32At(MapPBuffer + 13), 230);
    CloseMapPFile();

    const std::vector<TReadPolygon> phys = ReadSet(TMapSet::Physical);
    ASSERT_EQ(phys.size(), 3u);
    ExpectSaneSet(phys);
    EXPECT_EQ(phys[2].Type, MapTypeLake);
    EXPECT_EQ(phys[0].Entity, 0);
    const std::vector<TReadPolygon> dl = ReadSet(TMapSet::Dl);
    ASSERT_EQ(dl.size(), 1u);
    ExpectSaneSet(dl);
    EXPECT_EQ(dl[0].Type, MapTypeDlLand);

    // Writing again replaces the files instead of failing on the keys already there.
    ASSERT_TRUE(WriteMapSet(TMapSet::Dl, BuildDlSet(FixtureFeatures("countries")), error)) << error;
    EXPECT_EQ(ReadSet(TMapSet::Dl).size(), 1u);
}

TEST_F(MapFiles, TwoWritesGiveIdenticalFiles) {
    const std::vector<TMapPolygon> set = BuildPoliticalSet(FixtureFeatures("countries"));
    std::string error;
    ASSERT_TRUE(WriteMapSet(TMapSet::Political, set, error)) << error;
    // The files are closed before their bytes are read, so the comparison does not depend on what
    // the engine still holds open.
    CloseAllDbFileBlocks();
    const std::string dat = FileBytes(Dir.File("QVP.DAT")), ix = FileBytes(Dir.File("QVP.IX"));
    TTempDir other;
    // The second write goes to an empty directory, so equal bytes cannot come from files that were
    // simply left in place.
    DataDirectory = other.Path();
    ASSERT_TRUE(WriteMapSet(TMapSet::Political, set, error)) << error;
    CloseAllDbFileBlocks();
    // Two empty texts would also be equal, so the first one must have content.
    EXPECT_FALSE(dat.empty());
    EXPECT_EQ(FileBytes(other.File("QVP.DAT")), dat);
    EXPECT_EQ(FileBytes(other.File("QVP.IX")), ix);
    DataDirectory = Dir.Path();
}

// ---------- places ----------

void PutVarint(std::string& s, uint64_t v) {
    // Seven bits go into each byte, lowest first, and the high bit says that more follow. 300
    // becomes AC 02: 300 & 7F is 2C, marked as AC, and 300 >> 7 is 2.
    while (v >= 0x80) {
        s += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    s += static_cast<char>(v);
}
void PutSVarint(std::string& s, int tag, int64_t v) {
    PutVarint(s, static_cast<uint64_t>(tag) << 3);
    // Zigzag form, which keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3. The
    // shift by 63 gives all ones for a negative value and so flips the bits.
    PutVarint(s, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
void PutText(std::string& s, int tag, const std::string& text) {
    // The low three bits of the key hold the wire type, 2 for a length with bytes; field 2 thus
    // has the key byte 12 hex.
    PutVarint(s, (static_cast<uint64_t>(tag) << 3) | 2);
    PutVarint(s, text.size());
    s += text;
}

struct TTestCity {
    int64_t Id;
    std::string Name, Country, Feature;
    uint64_t Population;
    // In hundred-thousandths of a degree: 1341053 stands for 13.41053 E.
    int32_t Lon, Lat;
};

// The package's encoding: length-prefixed messages, coordinates as running differences.
std::string EncodeCities(const std::vector<TTestCity>& cities) {
    std::string out;
    // The running position lives outside the loop, because a city's coordinates are stored as the
    // difference from the city before it. Berlin is written as 1341053, and Hamburg-Nord after it
    // as 1000000 - 1341053 = -341053.
    int64_t lon = 0, lat = 0;
    for (const TTestCity& c : cities) {
        std::string m;
        PutSVarint(m, 1, c.Id);
        PutText(m, 2, c.Name);
        PutText(m, 3, c.Country);
        PutText(m, 7, c.Feature);
        PutText(m, 8, "05");
        // The population is a plain varint, without the zigzag step used for the id and the
        // coordinates.
        PutVarint(m, 9 << 3);
        PutVarint(m, c.Population);
        PutSVarint(m, 10, c.Lon - lon);
        PutSVarint(m, 11, c.Lat - lat);
        lon = c.Lon;
        lat = c.Lat;
        PutVarint(out, m.size());
        out += m;
    }
    return out;
}

// The entries are chosen for LargestPlaces. Ids 5 and 6 would lead the world list by population if
// their names were usable, id 2 is a town section larger than Munich, and id 8 stands before id 7
// with the same population to test the tie.
const std::vector<TTestCity> TestCities = {
    {1, "Berlin", "DE", "PPLC", 3426354, 1341053, 5252437},
    {2, "Hamburg-Nord", "DE", "PPLX", 3000000, 1000000, 5359000},
    {3, "Munich", "DE", "PPLA", 1260391, 1157549, 4813743},
    {4, "T\xC5\x8Dky\xC5\x8D", "JP", "PPLC", 8336599, 13969171, 3568950},
    {5, "\xE6\x9D\xB1\xE4\xBA\xAC", "JP", "PPL", 9000000, 13969171, 3568950},
    {6, "A;B", "FR", "PPL", 9000000, 0, 0},
    {8, "Zeitz", "DE", "PPL", 85700, 1213822, 5104860},
    {7, "R\xC3\xADo Gallegos", "AR", "PPLA", 85700, -6921813, -5162261},
};

TEST(MapPlaces, DecodesTheRunningCoordinates) {
    std::vector<TCityRecord> cities;
    std::string error;
    ASSERT_TRUE(DecodeCities(EncodeCities(TestCities), cities, error)) << error;
    ASSERT_EQ(cities.size(), TestCities.size());
    for (size_t i = 0; i < cities.size(); ++i) {
        EXPECT_EQ(cities[i].Id, TestCities[i].Id);
        EXPECT_EQ(cities[i].Name, TestCities[i].Name);
        EXPECT_EQ(cities[i].Country, TestCities[i].Country);
        EXPECT_EQ(cities[i].FeatureCode, TestCities[i].Feature);
        EXPECT_EQ(cities[i].Population, static_cast<int64_t>(TestCities[i].Population));
        EXPECT_EQ(cities[i].Lon, TestCities[i].Lon);
        EXPECT_EQ(cities[i].Lat, TestCities[i].Lat);
    }
    // Cut anywhere inside the last record: an error, never a read past the end.
    const std::string data = EncodeCities(TestCities);
    // The last message is longer than 20 bytes, so at each cut its length prefix promises more
    // than is left.
    for (size_t cut = data.size() - 20; cut < data.size(); ++cut)
        EXPECT_FALSE(DecodeCities(std::string_view(data).substr(0, cut), cities, error)) << cut;
}

TEST(MapPlaces, NamesBecomeWindows1252OrAreLeftOut) {
    // Characters that Windows-1252 has are kept, and other accented letters fall back to their
    // base letter. A name is left out when a character has no such form, when it is empty or
    // broken UTF-8, or when it holds ';' or begins with '#', which separate fields and mark
    // comments in the place file.
    const struct {
        const char* Utf8;
        const char* Expected; // nullptr: left out
    } cases[] = {
        {"K\xC3\xB6ln", "K\xF6ln"},
        {"T\xC5\x8Dky\xC5\x8D", "Tokyo"},
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "L\xF3"
         "dz"},
        {"H\xC3\xA0 N\xE1\xBB\x99i", "H\xE0 Noi"},
        {"Xi\xE2\x80\x99"
         "an",
         "Xi\x92"
         "an"},
        {"\xE6\x9D\xB1\xE4\xBA\xAC", nullptr},
        {"A;B", nullptr},
        {"#1", nullptr},
        {"", nullptr},
        {"\xC3", nullptr},
    };
    for (const auto& c : cases) {
        std::string name;
        const bool ok = PlaceNameCp1252(c.Utf8, name);
        EXPECT_EQ(ok, c.Expected != nullptr) << c.Utf8;
        if (ok && c.Expected != nullptr) {
            EXPECT_EQ(name, c.Expected);
        }
    }
    std::string name;
    // 50 characters is the longest name accepted; the place lists of the build are held to the
    // same limit.
    EXPECT_TRUE(PlaceNameCp1252(std::string(50, 'a'), name));
    EXPECT_FALSE(PlaceNameCp1252(std::string(51, 'a'), name));
}

TEST(MapPlaces, LargestPlacesWithTheirLines) {
    std::vector<TCityRecord> cities;
    std::string error;
    ASSERT_TRUE(DecodeCities(EncodeCities(TestCities), cities, error)) << error;

    // An empty country code takes places from the whole world.
    const std::vector<TCityRecord> world = LargestPlaces(cities, "", 4);
    ASSERT_EQ(world.size(), 4u);
    EXPECT_EQ(world[0].Name, "Tokyo");
    EXPECT_EQ(world[1].Name, "Berlin");
    // The source calls the city Munich; the selection puts the German name in its place.
    EXPECT_EQ(world[2].Name, "M\xFCnchen");
    EXPECT_EQ(world[3].Name, "R\xEDo Gallegos"); // equal population: the smaller id first

    const std::vector<TCityRecord> dl = LargestPlaces(cities, "DE", 100);
    ASSERT_EQ(dl.size(), 3u); // the town section is left out
    EXPECT_EQ(dl[2].Name, "Zeitz");

    const std::string text = PlaceFileText(world);
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0][0], '#');
    EXPECT_EQ(lines[1][0], '#');
    // Coordinates are printed in degrees with five decimals and the population in millions with
    // four: 8336599 becomes 8.3366.
    EXPECT_EQ(lines[2], "Tokyo;139.69171;35.68950;8.3366;4;-6");
    EXPECT_EQ(lines[5], "R\xEDo Gallegos;-69.21813;-51.62261;0.0857;4;-6");
}

// ---------- the generated files of the build ----------

#ifdef QV_GENERATED_DATA
const std::string GeneratedData = QV_GENERATED_DATA "/";
#else
// Without the build's definition the path stays empty, and GeneratedFilesExist then answers false.
const std::string GeneratedData;
#endif

bool GeneratedFilesExist() {
    for (const char* f : {"QVP.DAT", "QVPP.DAT", "QVPD.DAT", "ORTE.TXT", "DLORTE.TXT"})
        if (GeneratedData.empty() || !std::filesystem::exists(GeneratedData + f)) return false;
    return true;
}

bool Contains(const TReadPolygon& p, float x, float y) {
    // The box test settles most polygons cheaply before their points are walked.
    if (x < p.XMin || x > p.XMax || y < p.YMin || y > p.YMax) return false;
    bool in = false;
    const size_t n = p.Points.size();
    // j trails i by one and starts at the last point, so the edge that closes the ring is counted
    // as well.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const auto [xi, yi] = p.Points[i];
        const auto [xj, yj] = p.Points[j];
        // Counts the edges crossed by a ray to the right; an odd number means inside. Comparing
        // both ends with > counts a corner at height y once for edges passing through it, and it
        // skips level edges, so yj - yi is not zero when the division is reached.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

class GeneratedMapFiles : public MapFiles {
protected:
    void SetUp() override {
        // The skip returns from SetUp before anything is copied, and the test body does not run.
        if (!GeneratedFilesExist()) GTEST_SKIP() << "no generated map data in the build";
        // A copy, so that opening leaves the build's files alone.
        for (const char* f : {"QVP.DAT", "QVP.IX", "QVPP.DAT", "QVPP.IX", "QVPD.DAT", "QVPD.IX"})
            std::filesystem::copy_file(GeneratedData + f, Dir.File(f));
        // The base set-up comes after the copying, so the files are already in the directory when
        // it runs.
        MapFiles::SetUp();
    }
};

TEST_F(GeneratedMapFiles, EverySetIsSaneAndFitsWhatTheLoadReserves) {
    for (TMapSet set : {TMapSet::Political, TMapSet::Physical, TMapSet::Dl}) {
        const std::vector<TReadPolygon> polygons = ReadSet(set);
        ASSERT_GT(polygons.size(), 0u);
        ExpectSaneSet(polygons);
        size_t data = 0;
        for (const TReadPolygon& p : polygons)
            data += (set == TMapSet::Political ? 29 : 25) + 8 * p.Points.size();
        EXPECT_LE(data, MapSetDataCapacity(set));
        EXPECT_LE(20 * polygons.size() + 100, MapSetIndexCapacity(set));
    }
}

TEST_F(GeneratedMapFiles, PlacesLieOnTheirEntities) {
    const std::vector<TReadPolygon> political = ReadSet(TMapSet::Political);
    ASSERT_FALSE(political.empty());
    // The polygon drawn last at a place is the one seen there.
    auto entityAt = [&](double lon, double lat) {
        const TPoint f = WorldFraction(lon, lat);
        // -1 means that no polygon covers the place, which differs from 0, a polygon without an
        // entity.
        int32_t entity = -1;
        for (const TReadPolygon& p : political)
            if (Contains(p, static_cast<float>(f.X), static_cast<float>(f.Y))) entity = p.Entity;
        return entity;
    };
    // Several places test more than the country's outline. Maseru lies in a state enclosed by
    // another, and since holes are not drawn it is found only if the small state comes after the
    // large one. Edinburgh, Palma, Anchorage and Honolulu need the split of a country into
    // entities.
    const struct {
        const char* Place;
        double Lon, Lat;
        int32_t Entity;
    } cases[] = {
        {"Berlin", 13.40, 52.52, 230},       {"Munich", 11.58, 48.14, 230},
        {"Hamburg", 10.0, 53.55, 230},       {"Paris", 2.35, 48.86, 227},
        {"Washington", -77.04, 38.9, 291},   {"Anchorage", -149.9, 61.2, 6},
        {"Honolulu", -157.86, 21.31, 110},   {"Moscow", 37.62, 55.75, 54},
        {"Novosibirsk", 82.92, 55.03, 15},   {"Edinburgh", -3.19, 55.95, 279},
        {"London", -0.13, 51.51, 223},       {"Palma", 2.65, 39.57, 21},
        {"Maseru", 27.48, -29.31, 432},      {"Sydney", 151.0, -33.8, 150},
        {"Greenland ice", -42.0, 72.0, 237}, {"Tokyo", 139.69, 35.69, 339},
        {"Buenos Aires", -58.5, -34.6, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entityAt(c.Lon, c.Lat), c.Entity) << c.Place;

    int germany = 0;
    for (const TReadPolygon& p : political)
        germany += p.Entity == 230;
    EXPECT_GT(germany, 1); // the mainland and the islands
}

TEST_F(GeneratedMapFiles, PlaceListsKeepTheirFormatAndLimits) {
    const struct {
        const char* File;
        size_t Limit;
        bool Germany;
    } lists[] = {{"ORTE.TXT", 20001, false}, {"DLORTE.TXT", 10001, true}};
    for (const auto& l : lists) {
        std::ifstream in(GeneratedData + l.File, std::ios::binary);
        size_t places = 0;
        for (std::string line; std::getline(in, line);) {
            ASSERT_FALSE(line.empty()) << l.File << ": an empty line ends the file";
            // Comment lines do not count as places and are not held to the field format.
            if (line[0] == '#') continue;
            ++places;
            std::vector<std::string> fields;
            std::istringstream s(line);
            // Splitting this way yields no field after a final semicolon, so the check for six
            // also refuses a line whose last field is empty.
            for (std::string f; std::getline(s, f, ';');)
                fields.push_back(f);
            ASSERT_EQ(fields.size(), 6u) << line;
            ASSERT_FALSE(fields[0].empty());
            ASSERT_LE(fields[0].size(), 50u);
            char* end = nullptr;
            const double lon = std::strtod(fields[1].c_str(), &end);
            // strtod stops at the first character that does not fit, so end must stand at the
            // terminator; "13.4x" would fail here.
            ASSERT_EQ(*end, 0) << line;
            const double lat = std::strtod(fields[2].c_str(), &end);
            ASSERT_EQ(*end, 0) << line;
            std::strtod(fields[3].c_str(), &end);
            ASSERT_EQ(*end, 0) << line;
            ASSERT_TRUE(lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90) << line;
            if (l.Germany) {
                ASSERT_TRUE(lon > 5.5 && lon < 15.5 && lat > 47 && lat < 55.2) << line;
            }
            // stol throws when the field does not begin with a number, and the test framework
            // reports the exception as a failure.
            std::stol(fields[4]);
            std::stol(fields[5]);
        }
        // The lower bound catches a list that keeps the format but lost most of its places.
        EXPECT_GT(places, 1000u) << l.File;
        EXPECT_LE(places, l.Limit) << l.File;
    }
}

} // namespace
