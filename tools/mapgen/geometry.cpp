#include "tools/mapgen/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

double Coord(const TPoint& p, int axis) {
    return axis == 0 ? p.X : p.Y;
}

bool Inside(const TPoint& p, int axis, double value, int side) {
    return side < 0 ? Coord(p, axis) <= value : Coord(p, axis) >= value;
}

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
        const long k = i >= 0 ? i : ~i; // negative indexes run the arc backwards
        if (k < 0 || static_cast<size_t>(k) >= arcs.size()) {
            error = "an arc index is out of range";
            return false;
        }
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

TRing ClipRing(const TRing& ring, int axis, double value, int side) {
    TRing out;
    const size_t n = ring.size();
    if (n == 0) return out;
    out.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        const TPoint& cur = ring[i];
        const TPoint& prev = ring[(i + n - 1) % n];
        const bool curIn = Inside(cur, axis, value, side);
        const bool prevIn = Inside(prev, axis, value, side);
        if (curIn) {
            if (!prevIn) out.push_back(Cross(prev, cur, axis, value));
            out.push_back(cur);
        } else if (prevIn) {
            out.push_back(Cross(prev, cur, axis, value));
        }
    }
    return out;
}

TRing ClipRingToBox(const TRing& ring, double xMin, double yMin, double xMax, double yMax) {
    TRing r = ClipRing(ring, 0, xMin, 1);
    r = ClipRing(r, 0, xMax, -1);
    r = ClipRing(r, 1, yMin, 1);
    r = ClipRing(r, 1, yMax, -1);
    return TidyRing(r);
}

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

std::vector<TRing> SplitLargeRing(const TRing& ring, size_t maxPoints) {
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
        TRing high = TidyRing(ClipRing(r, axis, mid, 1));
        TRing low = TidyRing(ClipRing(r, axis, mid, -1));
        // Pushed high first so that the low half comes out first.
        if (!high.empty()) work.push_back({std::move(high), depth + 1});
        if (!low.empty()) work.push_back({std::move(low), depth + 1});
    }
    return out;
}

TPoint WorldFraction(double lon, double lat) {
    double x = (lon + 168.75) / 360.0;
    if (x < 0) x += 1;
    return {x, (90.0 - lat) / 180.0};
}

std::vector<TRing> WorldFractionRings(const TRing& lonLat) {
    TRing raw;
    raw.reserve(lonLat.size());
    bool west = false, east = false;
    for (const TPoint& p : lonLat) {
        const TPoint f{(p.X + 168.75) / 360.0, (90.0 - p.Y) / 180.0};
        if (f.X < 0) west = true;
        if (f.X > 0) east = true;
        raw.push_back(f);
    }
    std::vector<TRing> parts;
    if (west) {
        // The part west of the map edge belongs at its east end.
        TRing w = east ? ClipRing(raw, 0, 0.0, -1) : raw;
        for (TPoint& p : w)
            p.X += 1.0;
        parts.push_back(std::move(w));
    }
    if (east) parts.push_back(west ? ClipRing(raw, 0, 0.0, 1) : raw);
    std::vector<TRing> out;
    for (TRing& r : parts) {
        for (TPoint& p : r) {
            p.X = std::clamp(p.X, 0.0, 1.0);
            p.Y = std::clamp(p.Y, 0.0, 1.0);
        }
        TRing t = TidyRing(r);
        if (!t.empty()) out.push_back(std::move(t));
    }
    return out;
}

// The DL picture: 7446 x 10200 pixels at zoom 1, 783 pixels per degree of longitude from 6 degrees
// east at pixel 300, 1306 pixels per degree of latitude from 55 degrees north at pixel -10.
TPoint DlFraction(double lon, double lat) {
    return {((lon - 6.0) * 783.0 + 300.0) / (10200.0 * 0.73), ((55.0 - lat) * 1306.0 - 10.0) / 10200.0};
}

TRing DlFractionRing(const TRing& lonLat) {
    TRing r;
    r.reserve(lonLat.size());
    for (const TPoint& p : lonLat)
        r.push_back(DlFraction(p.X, p.Y));
    return ClipRingToBox(r, 0.0, 0.0, 1.0, 1.0);
}
