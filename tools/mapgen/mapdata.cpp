/*
 * Turns decoded map features into the polygons of three map sets (political, physical and DL) and
 * writes each set into its own database file. The build functions sort rings into outlines and
 * holes, choose types and entities that depend on the place while the points are still degrees,
 * then convert to map fractions, split to the record limit and sort for drawing. WriteMapSet keeps
 * that order, turning each polygon into a byte image and adding it through the global file, buffer
 * and DbShellStatus.
 */
#include "tools/mapgen/mapdata.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "platform/os/osfile.h"
#include "tools/mapgen/entities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {

// File and Buffer point at the global pointers themselves, so that WriteMapSet sees what they hold
// after Open. FixedPart is the least record length in bytes.
struct TSetFile {
    const char* Name;
    uint16_t FixedPart;
    bool (*Open)();
    void (*Close)();
    TDbFile** File;
    uint8_t** Buffer;
};

TSetFile FileOf(TMapSet set) {
    switch (set) {
    case TMapSet::Political:
        return {"QVP", 256, OpenMapPFile, CloseMapPFile, &MapPFile, &MapPBuffer};
    case TMapSet::Physical:
        return {"QVPP", 192, OpenMapPpFile, CloseMapPpFile, &MapPpFile, &MapPpBuffer};
    case TMapSet::Dl:
    default:
        return {"QVPD", 192, OpenMapPdFile, CloseMapPdFile, &MapPdFile, &MapPdBuffer};
    }
}

void PutInt32(uint8_t* p, int32_t v) {
    std::memcpy(p, &v, 4);
}
void PutSingle(uint8_t* p, double v) {
    const float f = static_cast<float>(v);
    std::memcpy(p, &f, 4);
}

// Polygons in drawing order: larger boxes first, so that enclaves and islands in lakes come on top.
void SortForDrawing(std::vector<TMapPolygon>& polygons) {
    auto boxArea = [](const TMapPolygon& p) {
        double x0, y0, x1, y1;
        RingBounds(p.Points, x0, y0, x1, y1);
        return (x1 - x0) * (y1 - y0);
    };
    // The areas are taken once, before any polygon is moved from, and only the index pairs are
    // sorted. Equal areas keep their input order.
    std::vector<std::pair<double, size_t>> order;
    order.reserve(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i)
        order.emplace_back(boxArea(polygons[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<TMapPolygon> sorted;
    sorted.reserve(polygons.size());
    for (const auto& o : order)
        sorted.push_back(std::move(polygons[o.second]));
    polygons = std::move(sorted);
}

const std::string UnitedStatesName = "United States of America";
// Four pixels of the world map at zoom 1, where a pixel is 0.014 degrees.
constexpr double StateStep = 0.05;

// About a pixel of the world map at zoom 1.
constexpr double PieceOverlap = 0.00005;

// Each piece becomes a polygon of its own with the same type and entity. The ring must already be
// in map fractions, the unit of PieceOverlap.
void AddPieces(std::vector<TMapPolygon>& out, const TRing& fractionRing, uint8_t type, int32_t entity) {
    for (TRing& piece : SplitLargeRing(fractionRing, MapMaxPoints, PieceOverlap)) {
        TMapPolygon p;
        p.Points = std::move(piece);
        p.Type = type;
        p.Entity = entity;
        out.push_back(std::move(p));
    }
}

// The outlines of a country's polygons, each part with the entity it lies in.
void AddCountryOutlines(std::vector<TMapPolygon>& out, const std::string& name,
                        const std::vector<TPolygonRings>& polygons) {
    int axis = 0;
    double cut = 0;
    const bool hasCut = EntityCutLine(name, axis, cut);
    std::vector<TRing> outer, holes;
    for (const TPolygonRings& polygon : polygons) {
        // Holes are other countries (drawn later, being smaller) or water the map does not show.
        SortPolygonRings(polygon, outer, holes);
        for (const TRing& ring : outer) {
            std::vector<TRing> parts;
            if (hasCut) {
                // The cut comes before the entity is chosen, since a part gets a single entity
                // from the mean of its points. Both sides are kept, so a ring across the line
                // yields parts on each.
                parts = ClipRing(ring, axis, cut, -1);
                for (TRing& r : ClipRing(ring, axis, cut, 1))
                    parts.push_back(std::move(r));
            } else {
                parts.push_back(ring);
            }
            for (const TRing& part : parts) {
                if (part.size() < 3) continue;
                const TPoint c = RingCentroid(part);
                const int32_t entity = EntityOfCountry(name, c.X, c.Y);
                for (const TRing& r : WorldFractionRings(part))
                    AddPieces(out, r, MapTypeCountry, entity);
            }
        }
    }
}

// The ring without the points that lie closer than step (degrees) to the last one kept: the states
// repeat the country's coasts, and their full detail would not fit what the map load reserves.
TRing ThinRing(const TRing& ring, double step) {
    // Distances run from the last kept point, not the previous one, so short steps add up: with
    // step 0.05, x = 0, 0.03, 0.06, 0.08, 0.12 keeps 0, 0.06 and 0.12. A tiny island may shrink to
    // fewer than 3 points; AddCountryOutlines skips such parts.
    TRing out;
    for (const TPoint& p : ring)
        if (out.empty() || std::hypot(p.X - out.back().X, p.Y - out.back().Y) >= step) out.push_back(p);
    return out;
}

void DeleteSetFiles(const std::string& name) {
    for (const char* ext : {".DAT", ".IX", ".DIA"}) {
        const std::string path = OsResolveFileName(DataDirectory + name + ext);
        if (OsFileExists(path)) OsDeleteFile(path);
    }
}

} // namespace

size_t MapSetDataCapacity(TMapSet set) {
    return set == TMapSet::Political ? 900000 : set == TMapSet::Physical ? 8500000 : 1300000;
}

size_t MapSetIndexCapacity(TMapSet set) {
    return set == TMapSet::Political ? 70000 : set == TMapSet::Physical ? 750000 : 130000;
}

// Each point counts 8 bytes, the two singles that MapRecordImage stores. A political polygon of
// 100 points counts 29 + 800 = 829 bytes, which is not its record length there, 49 + 800 = 849.
size_t MapSetDataBytes(TMapSet set, const std::vector<TMapPolygon>& polygons) {
    const size_t fixed = set == TMapSet::Political ? 29 : 25;
    size_t total = 0;
    for (const TMapPolygon& p : polygons)
        total += fixed + 8 * p.Points.size();
    return total;
}

std::vector<TMapPolygon> BuildPoliticalSet(const std::vector<TTopoFeature>& countries,
                                           const std::vector<TTopoFeature>& usStates) {
    std::vector<TMapPolygon> out;
    for (const TTopoFeature& f : countries)
        AddCountryOutlines(out, f.Name, f.Polygons);
    // The states lie over their country's outline, which keeps its size (the prefix label grows
    // with it): drawn on top, their edges are the state borders. Only an entity of several states
    // has borders inside; the territories (FIPS 60 and above) are countries of their own.
    std::vector<std::vector<TMapPolygon>> states;
    // The number of states in each entity. The states are held back in the list above until all
    // are counted, because the first state of an entity cannot tell whether another follows.
    std::map<int32_t, int> statesOfEntity;
    for (const TTopoFeature& s : usStates) {
        // A text comparison, right for two-digit codes with their leading zero: "06" passes, "72"
        // does not. An empty Id would sort below "60", hence its own test.
        if (s.Id.empty() || s.Id >= "60") continue;
        std::vector<TPolygonRings> thinned = s.Polygons;
        for (TPolygonRings& polygon : thinned)
            for (TRing& ring : polygon)
                ring = ThinRing(ring, StateStep);
        states.emplace_back();
        AddCountryOutlines(states.back(), UnitedStatesName, thinned);
        // A set, so that a state of many pieces counts once per entity; a state cut into two
        // entities counts for both.
        std::set<int32_t> entities;
        for (const TMapPolygon& p : states.back())
            entities.insert(p.Entity);
        for (int32_t e : entities)
            ++statesOfEntity[e];
    }
    for (std::vector<TMapPolygon>& state : states)
        for (TMapPolygon& p : state)
            if (statesOfEntity[p.Entity] > 1) out.push_back(std::move(p));
    SortForDrawing(out);
    return out;
}

std::vector<TMapPolygon> BuildPhysicalSet(const std::vector<TTopoFeature>& land) {
    std::vector<TMapPolygon> out;
    std::vector<TRing> outer, holes;
    for (const TTopoFeature& f : land) {
        for (const TPolygonRings& polygon : f.Polygons) {
            SortPolygonRings(polygon, outer, holes);
            for (const TRing& ring : outer) {
                // Judged by the mean latitude in degrees, so it must precede the conversion: -75
                // gives glacier, -50 plains.
                const uint8_t type = RingCentroid(ring).Y < -60 ? MapTypeGlacier : MapTypePlains;
                for (const TRing& r : WorldFractionRings(ring))
                    AddPieces(out, r, type, 0);
            }
            // A lake shows only when drawn after the land around it, which SortForDrawing decides
            // by box size.
            for (const TRing& ring : holes)
                for (const TRing& r : WorldFractionRings(ring))
                    AddPieces(out, r, MapTypeLake, 0);
        }
    }
    SortForDrawing(out);
    return out;
}

std::vector<TMapPolygon> BuildDlSet(const std::vector<TTopoFeature>& countries) {
    std::vector<TMapPolygon> out;
    for (const TTopoFeature& f : countries) {
        if (f.Name != "Germany") continue;
        std::vector<TRing> outer, holes;
        for (const TPolygonRings& polygon : f.Polygons) {
            SortPolygonRings(polygon, outer, holes);
            for (const TRing& ring : outer) {
                for (const TRing& r : DlFractionRings(ring))
                    AddPieces(out, r, MapTypeDlLand, 0);
            }
        }
    }
    SortForDrawing(out);
    return out;
}

std::vector<uint8_t> MapRecordImage(TMapSet set, const TMapPolygon& polygon, int32_t number) {
    const TSetFile file = FileOf(set);
    const size_t n = std::min(polygon.Points.size(), MapMaxPoints);
    // Unused bytes stay zero up to FixedPart: a political polygon of 10 points needs 49 + 80 = 129
    // bytes and gets 256, one of 30 points gets 289.
    std::vector<uint8_t> rec(std::max<size_t>(file.FixedPart, 49 + 8 * n), 0);
    double x0, y0, x1, y1;
    RingBounds(polygon.Points, x0, y0, x1, y1);
    PutInt32(&rec[4], static_cast<int32_t>(n));
    PutInt32(&rec[8], number);
    rec[12] = polygon.Type;
    if (set == TMapSet::Political) PutInt32(&rec[13], polygon.Entity);
    PutSingle(&rec[17], x1);
    PutSingle(&rec[21], y1);
    PutSingle(&rec[25], x0);
    PutSingle(&rec[29], y0);
    for (size_t i = 0; i < n; ++i) {
        // X before Y in each pair: point 2 has X at 65 and Y at 69.
        PutSingle(&rec[49 + 8 * i], polygon.Points[i].X);
        PutSingle(&rec[53 + 8 * i], polygon.Points[i].Y);
    }
    return rec;
}

bool WriteMapSet(TMapSet set, const std::vector<TMapPolygon>& polygons, std::string& error) {
    const TSetFile file = FileOf(set);
    DeleteSetFiles(file.Name);
    if (!file.Open()) {
        error = std::string("cannot open ") + file.Name;
        return false;
    }
    TDbFile* f = *file.File;
    int32_t number = 0;
    for (const TMapPolygon& p : polygons) {
        const std::vector<uint8_t> rec = MapRecordImage(set, p, ++number);
        f->ClearRecord();
        std::memcpy(*file.Buffer, rec.data(), rec.size());
        // The length has to fit 16 bits, which limits a polygon to 8185 points (49 + 65480 =
        // 65529); a MapMaxPoints above that would wrap it.
        f->SetVarRecLength(static_cast<uint16_t>(rec.size()));
        // AddRecord is skipped when the status already shows an error, so that the check below
        // reports that one.
        if (DbShellStatus == 0) f->AddRecord();
        if (DbShellStatus != 0) {
            error = std::string("cannot add polygon ") + std::to_string(number) + " to " + file.Name +
                    " (status " + std::to_string(DbShellStatus) + ")";
            file.Close();
            return false;
        }
    }
    file.Close();
    return true;
}
