/*
 * Reads country outlines from a TopoJSON tree and cuts them into closed rings for flat maps.
 * ReadTopoJson decodes the shared arcs first and then joins them into polygons. SortPolygonRings
 * separates outlines from holes and lets longitudes run on over the date line, and
 * WorldFractionRings and DlFractionRings turn a ring into fractions of a picture, 0 to 1 from the
 * top left. ClipRing does the cutting for the box clip and for SplitLargeRing, and TidyRing
 * discards pieces that collapse. No state is kept between calls.
 */
#include "tools/mapgen/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

double Coord(const TPoint& p, int axis) {
    return axis == 0 ? p.X : p.Y;
}

// A negative side keeps the smaller coordinates, any other the larger ones. A point on the line is
// inside for both, so neither half loses it.
bool Inside(const TPoint& p, int axis, double value, int side) {
    return side < 0 ? Coord(p, axis) <= value : Coord(p, axis) >= value;
}

// Where the edge from a to b meets the line. One end must be inside and the other not; their
// coordinates then differ and the division is never by zero. From (10, 0) to (20, 10) cut at X =
// 15, t is 0.5 and the result (15, 5).
TPoint Cross(const TPoint& a, const TPoint& b, int axis, double value) {
    const double da = Coord(a, axis), db = Coord(b, axis);
    const double t = (value - da) / (db - da);
    TPoint r{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
    // Exactly on the line, so that both halves share the cut.
    if (axis == 0)
        r.X = value;
    else
        r.Y = value;
    return r;
}

// Decodes the arcs that the rings refer to by index. With a transform, positions are running sums
// that are scaled and then shifted: scale 0.01, translate -180 and deltas 100 and 50 give -179 and
// -178.5. Without one they are taken as they stand.
bool ReadArcs(const TJsonValue& topology, std::vector<TRing>& arcs, std::string& error) {
    const TJsonValue* list = topology.Find("arcs");
    if (list == nullptr || !list->IsArray()) {
        error = "the topology has no arcs";
        return false;
    }
    double sx = 1, sy = 1, tx = 0, ty = 0;
    bool quantized = false;
    if (const TJsonValue* t = topology.Find("transform"); t != nullptr) {
        const TJsonValue* scale = t->Find("scale");
        const TJsonValue* translate = t->Find("translate");
        if (scale == nullptr || translate == nullptr || !scale->IsArray() || !translate->IsArray() ||
            scale->Items.size() != 2 || translate->Items.size() != 2) {
            error = "the topology's transform is incomplete";
            return false;
        }
        sx = scale->Items[0].Number;
        sy = scale->Items[1].Number;
        tx = translate->Items[0].Number;
        ty = translate->Items[1].Number;
        quantized = true;
    }
    arcs.reserve(list->Items.size());
    for (const TJsonValue& arc : list->Items) {
        if (!arc.IsArray()) {
            error = "an arc is not a list of positions";
            return false;
        }
        TRing points;
        points.reserve(arc.Items.size());
        double qx = 0, qy = 0; // quantized positions are deltas of the previous one
        for (const TJsonValue& pos : arc.Items) {
            if (!pos.IsArray() || pos.Items.size() < 2 || !pos.Items[0].IsNumber() ||
                !pos.Items[1].IsNumber()) {
                error = "an arc position is not a pair of numbers";
                return false;
            }
            if (quantized) {
                qx += pos.Items[0].Number;
                qy += pos.Items[1].Number;
                points.push_back({qx * sx + tx, qy * sy + ty});
            } else {
                points.push_back({pos.Items[0].Number, pos.Items[1].Number});
            }
        }
        arcs.push_back(std::move(points));
    }
    return true;
}

bool RingFromArcs(const TJsonValue& indexes, const std::vector<TRing>& arcs, TRing& ring,
                  std::string& error) {
    if (!indexes.IsArray()) {
        error = "a ring is not a list of arc indexes";
        return false;
    }
    for (const TJsonValue& v : indexes.Items) {
        if (!v.IsNumber()) {
            error = "an arc index is not a number";
            return false;
        }
        const long i = std::lround(v.Number);
        // ~i turns -1 into 0 and -3 into 2; a plain minus could not mark arc 0 as reversed.
        const long k = i >= 0 ? i : ~i; // negative indexes run the arc backwards
        if (k < 0 || static_cast<size_t>(k) >= arcs.size()) {
            error = "an arc index is out of range";
            return false;
        }
        // A copy, since other rings may use the same arc and must find it unreversed.
        TRing part = arcs[static_cast<size_t>(k)];
        if (i < 0) std::reverse(part.begin(), part.end());
        // Consecutive arcs share their end and start point.
        const size_t from = ring.empty() ? 0 : 1;
        for (size_t j = from; j < part.size(); ++j)
            ring.push_back(part[j]);
    }
    return true;
}

bool PolygonFromArcs(const TJsonValue& rings, const std::vector<TRing>& arcs, TPolygonRings& polygon,
                     std::string& error) {
    if (!rings.IsArray()) {
        error = "a polygon is not a list of rings";
        return false;
    }
    for (const TJsonValue& r : rings.Items) {
        TRing ring;
        if (!RingFromArcs(r, arcs, ring, error)) return false;
        polygon.push_back(std::move(ring));
    }
    return true;
}

} // namespace

// Collects the named object's polygons, each with its name and id where the source gives them as
// text. Other geometry types and entries without arcs are passed over silently, whereas a
// malformed arc or ring ends the read with false, and features may then hold the entries read so
// far.
bool ReadTopoJson(const TJsonValue& topology, const std::string& objectName,
                  std::vector<TTopoFeature>& features, std::string& error) {
    features.clear();
    std::vector<TRing> arcs;
    if (!ReadArcs(topology, arcs, error)) return false;
    const TJsonValue* objects = topology.Find("objects");
    const TJsonValue* object = objects != nullptr ? objects->Find(objectName) : nullptr;
    if (object == nullptr) {
        error = "the topology has no object \"" + objectName + "\"";
        return false;
    }
    const TJsonValue* geometries = object->Find("geometries");
    std::vector<const TJsonValue*> list;
    if (geometries != nullptr && geometries->IsArray()) {
        for (const TJsonValue& g : geometries->Items)
            list.push_back(&g);
    } else {
        list.push_back(object);
    }
    for (const TJsonValue* g : list) {
        const TJsonValue* type = g->Find("type");
        const TJsonValue* garcs = g->Find("arcs");
        if (type == nullptr || !type->IsString() || garcs == nullptr) continue;
        TTopoFeature feature;
        if (const TJsonValue* props = g->Find("properties"); props != nullptr)
            if (const TJsonValue* name = props->Find("name"); name != nullptr && name->IsString())
                feature.Name = name->Text;
        if (const TJsonValue* id = g->Find("id"); id != nullptr && id->IsString()) feature.Id = id->Text;
        if (type->Text == "Polygon") {
            TPolygonRings polygon;
            if (!PolygonFromArcs(*garcs, arcs, polygon, error)) return false;
            feature.Polygons.push_back(std::move(polygon));
        } else if (type->Text == "MultiPolygon") {
            if (!garcs->IsArray()) {
                error = "a multipolygon is not a list of polygons";
                return false;
            }
            for (const TJsonValue& p : garcs->Items) {
                TPolygonRings polygon;
                if (!PolygonFromArcs(p, arcs, polygon, error)) return false;
                feature.Polygons.push_back(std::move(polygon));
            }
        } else {
            continue;
        }
        features.push_back(std::move(feature));
    }
    return true;
}

// Keeps the part of a ring on one side of a line and returns it as separate closed pieces, since
// cutting a concave shape may leave several. A ring wholly inside comes back unchanged; one wholly
// outside or with fewer than three points gives nothing.
std::vector<TRing> ClipRing(const TRing& ring, int axis, double value, int side) {
    std::vector<TRing> out;
    const size_t n = ring.size();
    if (n < 3) return out;
    std::vector<bool> in(n);
    size_t inside = 0, start = n;
    for (size_t i = 0; i < n; ++i) {
        in[i] = Inside(ring[i], axis, value, side);
        if (in[i])
            ++inside;
        else if (start == n)
            start = i;
    }
    if (inside == n) {
        out.push_back(ring);
        return out;
    }
    if (inside == 0) return out;

    // The runs of the ring on the kept side, each from where it enters to where it leaves; the walk
    // starts outside, so every run is whole.
    struct TRun {
        TRing Points;
        double Entry = 0, Exit = 0; // positions along the line
    };
    std::vector<TRun> runs;
    const int along = 1 - axis;
    for (size_t k = 0; k < n; ++k) {
        // The first step begins at an outside point, so a run has been opened before any step that
        // appends to runs.back().
        const size_t i = (start + k) % n, j = (i + 1) % n;
        if (!in[i] && in[j]) {
            runs.emplace_back();
            const TPoint c = Cross(ring[i], ring[j], axis, value);
            runs.back().Points.push_back(c);
            runs.back().Entry = Coord(c, along);
            runs.back().Points.push_back(ring[j]);
        } else if (in[i] && in[j]) {
            runs.back().Points.push_back(ring[j]);
        } else if (in[i] && !in[j]) {
            const TPoint c = Cross(ring[i], ring[j], axis, value);
            runs.back().Points.push_back(c);
            runs.back().Exit = Coord(c, along);
        }
    }

    // Along the line the kept side lies between the first and second crossing, the third and
    // fourth, and so on: each exit continues at the entry it pairs with.
    struct TCrossing {
        double Pos;
        size_t Run;
        bool Entry;
    };
    std::vector<TCrossing> crossings;
    for (size_t r = 0; r < runs.size(); ++r) {
        crossings.push_back({runs[r].Entry, r, true});
        crossings.push_back({runs[r].Exit, r, false});
    }
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const TCrossing& a, const TCrossing& b) { return a.Pos < b.Pos; });
    std::vector<size_t> nextRun(runs.size(), runs.size());
    for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
        const TCrossing& a = crossings[c];
        const TCrossing& b = crossings[c + 1];
        // Crossings at 1 to 4 show the two cases. Runs 1-2 and 3-4 each pair with themselves and
        // give two pieces. A run entering at 1 and leaving at 4 and another entering at 3 and
        // leaving at 2 are linked to each other and give one U-shaped piece.
        if (!a.Entry && b.Entry)
            nextRun[a.Run] = b.Run;
        else if (a.Entry && !b.Entry)
            nextRun[b.Run] = a.Run;
    }
    std::vector<bool> used(runs.size(), false);
    for (size_t r = 0; r < runs.size(); ++r) {
        if (used[r]) continue;
        TRing piece;
        for (size_t cur = r; cur < runs.size() && !used[cur]; cur = nextRun[cur]) {
            used[cur] = true;
            piece.insert(piece.end(), runs[cur].Points.begin(), runs[cur].Points.end());
        }
        piece = TidyRing(piece);
        if (!piece.empty()) out.push_back(std::move(piece));
    }
    return out;
}

// Cuts by the four sides in turn; each cut works on all pieces of the one before, so the list may
// grow or run empty on the way.
std::vector<TRing> ClipRingToBox(const TRing& ring, double xMin, double yMin, double xMax, double yMax) {
    std::vector<TRing> pieces{ring};
    const struct {
        int Axis;
        double Value;
        int Side;
    } edges[] = {{0, xMin, 1}, {0, xMax, -1}, {1, yMin, 1}, {1, yMax, -1}};
    for (const auto& e : edges) {
        std::vector<TRing> next;
        for (const TRing& p : pieces)
            for (TRing& q : ClipRing(p, e.Axis, e.Value, e.Side))
                next.push_back(std::move(q));
        pieces = std::move(next);
    }
    return pieces;
}

// Shoelace formula. The sign would tell the ring's direction and is dropped; a repeated closing
// point adds nothing.
double RingArea(const TRing& ring) {
    double a = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const TPoint& p = ring[i];
        const TPoint& q = ring[(i + 1) % n];
        a += p.X * q.Y - q.X * p.Y;
    }
    return std::fabs(a) / 2;
}

// The plain average of the points, not the centre of the area: a finely drawn stretch of coast
// pulls it over.
TPoint RingCentroid(const TRing& ring) {
    TPoint c;
    if (ring.empty()) return c;
    for (const TPoint& p : ring) {
        c.X += p.X;
        c.Y += p.Y;
    }
    c.X /= static_cast<double>(ring.size());
    c.Y /= static_cast<double>(ring.size());
    return c;
}

void RingBounds(const TRing& ring, double& xMin, double& yMin, double& xMax, double& yMax) {
    xMin = yMin = 0;
    xMax = yMax = 0;
    if (ring.empty()) return;
    xMin = xMax = ring[0].X;
    yMin = yMax = ring[0].Y;
    for (const TPoint& p : ring) {
        xMin = std::min(xMin, p.X);
        xMax = std::max(xMax, p.X);
        yMin = std::min(yMin, p.Y);
        yMax = std::max(yMax, p.Y);
    }
}

// Drops repeated neighbours and the repeated closing point, as rings close implicitly here. What
// is left with under three points or no area comes back empty, and the callers here skip it.
TRing TidyRing(const TRing& ring) {
    TRing out;
    out.reserve(ring.size());
    for (const TPoint& p : ring)
        if (out.empty() || p.X != out.back().X || p.Y != out.back().Y) out.push_back(p);
    while (out.size() > 1 && out.front().X == out.back().X && out.front().Y == out.back().Y)
        out.pop_back();
    if (out.size() < 3 || RingArea(out) <= 0) out.clear();
    return out;
}

// Halves a ring across its longer side until the pieces have at most maxPoints points. Each half
// reaches overlap beyond the middle: with X from 0 to 100 and an overlap of 1, the low half ends
// at 51 and the high one starts at 49, so they share a strip.
std::vector<TRing> SplitLargeRing(const TRing& ring, size_t maxPoints, double overlap) {
    std::vector<TRing> out;
    std::vector<std::pair<TRing, int>> work{{ring, 0}};
    while (!work.empty()) {
        auto [r, depth] = std::move(work.back());
        work.pop_back();
        if (r.size() <= maxPoints || depth >= 24) {
            // Deeper than any real outline needs: keep the first points rather than loop.
            if (r.size() > maxPoints) r.resize(maxPoints);
            if (!r.empty()) out.push_back(std::move(r));
            continue;
        }
        double x0, y0, x1, y1;
        RingBounds(r, x0, y0, x1, y1);
        const int axis = (x1 - x0) >= (y1 - y0) ? 0 : 1;
        const double mid = axis == 0 ? (x0 + x1) / 2 : (y0 + y1) / 2;
        std::vector<TRing> high = ClipRing(r, axis, mid - overlap, 1);
        std::vector<TRing> low = ClipRing(r, axis, mid + overlap, -1);
        // Pushed in reverse so that the pieces come out low half first, in their order.
        for (auto it = high.rbegin(); it != high.rend(); ++it)
            work.push_back({std::move(*it), depth + 1});
        for (auto it = low.rbegin(); it != low.rend(); ++it)
            work.push_back({std::move(*it), depth + 1});
    }
    return out;
}

// The map's left edge is 168.75 degrees west: that gives X 0, 11.25 east gives 0.5, and 180 west
// falls at -0.03125 and is wrapped to 0.96875. Y runs from 0 at the north pole to 1 at the south
// pole.
TPoint WorldFraction(double lon, double lat) {
    double x = (lon + 168.75) / 360.0;
    if (x < 0) x += 1;
    return {x, (90.0 - lat) / 180.0};
}

namespace {

// The longitude step from a to b the short way round.
double LonStep(double a, double b) {
    // From 170 to -170 the plain difference is -340, corrected to 20. One correction is enough for
    // longitudes between -180 and 180.
    double d = b - a;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Adds up the steps all the way round, back to the first point. A ring that encloses no pole comes
// to about 0, one that does to about 360 or -360.
double LonTurn(const TRing& lonLat) {
    double turn = 0;
    for (size_t i = 0; i < lonLat.size(); ++i)
        turn += LonStep(lonLat[i].X, lonLat[(i + 1) % lonLat.size()].X);
    return turn;
}

} // namespace

// Lets longitudes run past 180 so that a ring over the date line stays in one piece: 170, -170
// becomes 170, 190.
TRing UnwrapRing(const TRing& lonLat) {
    TRing out;
    if (lonLat.empty()) return out;
    out.reserve(lonLat.size());
    double lon = lonLat[0].X;
    double sum = 0;
    for (size_t i = 0; i < lonLat.size(); ++i) {
        if (i > 0) lon += LonStep(lonLat[i - 1].X, lonLat[i].X);
        out.push_back({lon, lonLat[i].Y});
        sum += lon;
    }
    // Move the whole ring by full turns until its mean longitude lies from -180 up to 180. A mean
    // of 190 gives floor(370 / 360) = 1 and a shift of 360, so it ends at -170.
    const double shift = 360.0 * std::floor((sum / static_cast<double>(out.size()) + 180.0) / 360.0);
    for (TPoint& p : out)
        p.X -= shift;
    return out;
}

bool RingRoundsPole(const TRing& lonLat) {
    return std::fabs(LonTurn(lonLat)) > 180;
}

bool RingIsPoleLine(const TRing& lonLat) {
    double x0, y0, x1, y1;
    RingBounds(lonLat, x0, y0, x1, y1);
    return y1 - y0 < 0.01 && (y0 > 89.9 || y1 < -89.9);
}

// The first ring of a polygon is its outline and the later ones its holes. Pole lines are dropped
// before that is judged, so a polygon of a pole line and a coast round the pole yields one outer
// ring and no hole.
void SortPolygonRings(const TPolygonRings& polygon, std::vector<TRing>& outer, std::vector<TRing>& holes) {
    outer.clear();
    holes.clear();
    for (size_t k = 0; k < polygon.size(); ++k) {
        if (polygon[k].size() < 3 || RingIsPoleLine(polygon[k])) continue;
        // On the sphere a coast round a pole may stand as the hole of a ring along the pole.
        if (k == 0 || RingRoundsPole(polygon[k]))
            outer.push_back(UnwrapRing(polygon[k]));
        else
            holes.push_back(UnwrapRing(polygon[k]));
    }
}

std::vector<TRing> WorldFractionRings(const TRing& lonLat) {
    std::vector<TRing> out;
    if (lonLat.empty()) return out;
    // Followed on over the date line, so that the ring stays one shape, and cut into the map's
    // width afterwards.
    const TRing ring = UnwrapRing(lonLat);
    // The formula of WorldFraction without its wrap, since wrapping single points would tear the
    // ring apart at the map's edge.
    TRing raw;
    raw.reserve(ring.size() + 2);
    for (const TPoint& p : ring)
        raw.push_back({(p.X + 168.75) / 360.0, (90.0 - p.Y) / 180.0});
    // A ring round a pole (Antarctica) ends a whole turn away from its start: close it over the pole.
    if (RingRoundsPole(lonLat)) {
        const double poleY = RingCentroid(lonLat).Y < 0 ? 1.0 : 0.0;
        // The last point's longitude must come first: the outline goes straight to the pole edge
        // there, along it, and back to its start.
        raw.push_back({raw.back().X, poleY});
        raw.push_back({raw.front().X, poleY});
    }
    double x0, y0, x1, y1;
    RingBounds(raw, x0, y0, x1, y1);
    // One pass for each map width the ring touches. A ring from 0.9 to 1.1 gives 0.9 to 1 in pass
    // 0 and 0 to 0.1 in pass 1, one piece at each edge of the map.
    for (double k = std::floor(x0); k < x1; k += 1) {
        for (TRing& r : ClipRingToBox(raw, k, -1.0, k + 1, 2.0)) {
            for (TPoint& p : r) {
                p.X = std::clamp(p.X - k, 0.0, 1.0);
                p.Y = std::clamp(p.Y, 0.0, 1.0);
            }
            TRing t = TidyRing(r);
            if (!t.empty()) out.push_back(std::move(t));
        }
    }
    return out;
}

// The DL picture: 7446 x 10200 pixels at zoom 1, 783 pixels per degree of longitude from 6 degrees
// east at pixel 300, 1306 pixels per degree of latitude from 55 degrees north at pixel -10.
TPoint DlFraction(double lon, double lat) {
    // At 6 east, 50 north this gives X = 300 / 7446, about 0.04, and Y = (5 * 1306 - 10) / 10200,
    // about 0.64. Points outside the picture give values below 0 or above 1.
    return {((lon - 6.0) * 783.0 + 300.0) / (10200.0 * 0.73), ((55.0 - lat) * 1306.0 - 10.0) / 10200.0};
}

// Longitudes are used as they come, without unwrapping; a ring wholly outside the picture gives no
// pieces.
std::vector<TRing> DlFractionRings(const TRing& lonLat) {
    TRing r;
    r.reserve(lonLat.size());
    for (const TPoint& p : lonLat)
        r.push_back(DlFraction(p.X, p.Y));
    return ClipRingToBox(r, 0.0, 0.0, 1.0, 1.0);
}
