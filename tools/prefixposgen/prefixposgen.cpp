/*
 * Gives each DXCC entity a text label on the world map and stores the labels in a database file.
 * The main entries of the prefix table say which labels are wanted; the largest polygon of an
 * entity on the political map supplies its point and font size, and an entity without one falls
 * back to its locator and the smallest font. Labels are then laid out from the largest to the
 * smallest, moving those that would overlap. The geometry is done in pixels at the base zoom, and
 * only the finished points are turned back into degrees. Reading and writing share the catalogue's
 * global files, buffers and DbShellStatus, so each file is closed before the next step.
 */
#include "tools/prefixposgen/prefixposgen.h"

#include "components/locator.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "maps/prefixpos.h"
#include "tools/datafolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace {

// The world map in pixels at zoom 1, as the map views draw it.
constexpr double WorldWidth = 25924;
// About 13000 pixels. The outlines come as fractions of the map's width and height and are scaled
// by these two values.
constexpr double WorldHeight = 25924 / 1.99415;
constexpr double Z = PrefixLabelBaseZoom;

// Also the size for entities without an outline, and the lower limit where the outline is too
// small for its text.
constexpr int SmallestFont = 8;
constexpr int LargestFont = 56;
// Font points per pixel of the square root of the outline's area.
constexpr double FontPerAreaRoot = 1.0 / 7;

// Reads a text stored behind its length byte. The length is limited to max, the field's text
// capacity, so that a wrong length byte cannot lead the read into the next fields.
std::string Field(const uint8_t* field, size_t max) {
    return std::string(reinterpret_cast<const char*>(field + 1), std::min<size_t>(field[0], max));
}

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t b = 0;
    while (b < s.size() && s[b] == ' ')
        ++b;
    return s.substr(b);
}

// The counterpart of Field: length byte first, text cut to N - 1 characters, the remaining bytes
// untouched.
template <size_t N> void PutText(uint8_t (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text.data(), n);
}

// Shoelace formula: the cross products of neighbouring corners add up to twice the signed area,
// and weighted with the corner sums they give the centroid. The square (0,0) (2,0) (2,2) (0,2)
// sums to 8, so the area is 4, and sx is 24, so cx is 24 / (6 * 4) = 1. The sign cancels in the
// centroid, so either winding works.
double RingArea(const std::vector<std::pair<double, double>>& ring, double& cx, double& cy) {
    double a = 0, sx = 0, sy = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const auto [x1, y1] = ring[i];
        const auto [x2, y2] = ring[(i + 1) % n];
        const double c = x1 * y2 - x2 * y1;
        a += c;
        sx += (x1 + x2) * c;
        sy += (y1 + y2) * c;
    }
    a /= 2;
    // A ring without area has no centroid to divide out; cx and cy then keep the values the caller
    // put in.
    if (std::fabs(a) > 1e-12) {
        cx = sx / (6 * a);
        cy = sy / (6 * a);
    }
    return std::fabs(a);
}

// The longest stretch of the horizontal line y inside the ring (even-odd rule).
double InsideStretch(const std::vector<std::pair<double, double>>& ring, double y, double& middle) {
    std::vector<double> xs;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const auto [x1, y1] = ring[i];
        const auto [x2, y2] = ring[(i + 1) % n];
        // An edge counts when one end is at or below the line and the other above it. That skips
        // horizontal edges, so the division below is never by zero, and counts a corner on the
        // line consistently, so the crossings of a closed ring come in pairs.
        if ((y1 <= y) == (y2 <= y)) continue;
        xs.push_back(x1 + (y - y1) * (x2 - x1) / (y2 - y1));
    }
    std::sort(xs.begin(), xs.end());
    double best = 0;
    // After sorting, the inside lies between crossings 0 and 1, 2 and 3, and so on: 2, 5, 9, 20
    // gives stretches of 3 and 11, the longer with its middle at 14.5. Without a crossing, middle
    // is left alone.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
        if (xs[i + 1] - xs[i] > best) {
            best = xs[i + 1] - xs[i];
            middle = (xs[i] + xs[i + 1]) / 2;
        }
    return best;
}

// Where the map views draw a point at zoom 0.35, and back.
void PixelOfLonLat(double lon, double lat, double& x, double& y) {
    // The map's left edge is at 168.75 degrees west, with 72 pixels a degree at zoom 1. Longitude
    // -170 gives -1.25, which wraps to 358.75 and lands near the right edge.
    double t = lon + 168.75;
    if (t < 0) t += 360;
    x = t * 72 * Z;
    y = ((90 - lat) * 72 + 35) * Z;
}
void LonLatOfPixel(double x, double y, double& lon, double& lat) {
    // Undoes PixelOfLonLat including the wrap: 358.75 degrees from the left edge give 190, which
    // becomes -170.
    lon = x / Z / 72 - 168.75;
    if (lon > 180) lon -= 360;
    lat = 90 - (y / Z - 35) / 72;
}

// Pixel rectangle with X1 < X2 and Y1 < Y2. Boxes that merely touch do not overlap.
struct TBox {
    double X1, Y1, X2, Y2;
    bool Overlaps(const TBox& o) const { return X1 < o.X2 && o.X1 < X2 && Y1 < o.Y2 && o.Y1 < Y2; }
};

// Calls each() once a record, with the record in the shared buffer. A null error makes a missing
// or unopenable file a silent false, for tables that are optional.
template <typename TOpen, typename TClose>
bool ReadAll(TOpen open, TClose close, TDbFile*& file, const char* name, const std::function<void()>& each,
             std::string* error) {
    // Has to come before open(), as OpenPrefixFile also serves to create the table when it is
    // absent.
    if (!std::filesystem::exists(DataDirectory + name + ".DAT")) {
        if (error) *error = std::string("no ") + name + " in " + DataDirectory;
        return false;
    }
    if (!open()) {
        if (error) *error = std::string("cannot open ") + name;
        return false;
    }
    file->ReadFirst(1);
    while (DbShellStatus == 0) {
        each();
        file->ReadNext(1);
    }
    close();
    return true;
}

} // namespace

// An estimate from the characters alone, without a font at hand. Points become pixels at 96 dots
// an inch: "W1" at 12 points is (0.85 + 0.33) * 12 * 96 / 72, about 18.9 pixels. The result is
// proportional to the size, so a call with size 1 gives the width per point.
double LabelTextWidth(const std::string& text, int fontSize) {
    // Arial's advances in ems: narrow signs, digits and most capitals, the wide capitals.
    double ems = 0;
    for (char c : text) {
        if (c == '/' || c == 'I' || c == '1' || c == ' ' || c == '.' || c == '-')
            ems += 0.33;
        else if (c == 'M' || c == 'W')
            ems += 0.85;
        else
            ems += 0.68;
    }
    return ems * fontSize * 96.0 / 72.0;
}

double LabelTextHeight(int fontSize) {
    return 1.15 * fontSize * 96.0 / 72.0;
}

// Finds a label point inside the ring, where the plain centroid of a crescent could fall outside.
// Seven horizontal lines around the centroid, an eighth of the height apart, are tried, and the
// middle of the best inside stretch wins. Returns false with x and y unchanged when no line has a
// stretch.
bool InnerPoint(const std::vector<std::pair<double, double>>& ring, double& x, double& y) {
    if (ring.size() < 3) return false;
    double y1 = ring[0].second, y2 = y1;
    for (const auto& p : ring) {
        y1 = std::min(y1, p.second);
        y2 = std::max(y2, p.second);
    }
    // The starting cy serves for a ring without area, where RingArea sets nothing.
    double cx = 0, cy = (y1 + y2) / 2;
    RingArea(ring, cx, cy);
    if (cy <= y1 || cy >= y2) cy = (y1 + y2) / 2;
    const double h = y2 - y1;
    double best = 0;
    // The centre line is preferred; lines further off must be clearly longer to win.
    for (int k : {0, -1, 1, -2, 2, -3, 3}) {
        const double line = cy + k * h / 8;
        if (line <= y1 || line >= y2) continue;
        double middle = 0;
        // Each step away from the centre costs a tenth: a line two steps off counts 0.8 and must
        // be more than 1.25 times as long as the centre line to win. On a tie the line tried
        // earlier stays.
        const double stretch = InsideStretch(ring, line, middle) * (k == 0 ? 1.0 : 1.0 - 0.1 * std::abs(k));
        if (stretch > best) {
            best = stretch;
            x = middle;
            y = line;
        }
    }
    return best > 0;
}

// Keeps one outline per entity, so an entity of many islands is labelled on its largest polygon
// only. Polygons of entity 0 or with fewer than three points are passed over. The result is
// ordered by entity number.
std::vector<TEntityOutline> LargestOutlines(const std::vector<TOutlinePolygon>& polygons) {
    std::map<int32_t, TEntityOutline> largest;
    for (const TOutlinePolygon& p : polygons) {
        if (p.Entity == 0 || p.Points.size() < 3) continue;
        std::vector<std::pair<double, double>> ring;
        ring.reserve(p.Points.size());
        for (auto [fx, fy] : p.Points)
            ring.emplace_back(fx * WorldWidth * Z, fy * WorldHeight * Z);
        double cx = 0, cy = 0;
        const double area = RingArea(ring, cx, cy);
        auto it = largest.find(p.Entity);
        if (it != largest.end() && it->second.Area >= area) continue;
        TEntityOutline o;
        o.Entity = p.Entity;
        o.Area = area;
        o.XMin = o.XMax = ring[0].first;
        o.YMin = o.YMax = ring[0].second;
        for (auto [x, y] : ring) {
            o.XMin = std::min(o.XMin, x);
            o.XMax = std::max(o.XMax, x);
            o.YMin = std::min(o.YMin, y);
            o.YMax = std::max(o.YMax, y);
        }
        // For a ring with no inside stretch, such as one squeezed to a line, the middle of its
        // bounding box has to do.
        if (!InnerPoint(ring, o.LabelX, o.LabelY)) {
            o.LabelX = (o.XMin + o.XMax) / 2;
            o.LabelY = (o.YMin + o.YMax) / 2;
        }
        largest[p.Entity] = o;
    }
    std::vector<TEntityOutline> out;
    for (auto& [entity, o] : largest)
        out.push_back(o);
    return out;
}

std::vector<TPrefixLabel> BuildPrefixLabels(const std::vector<TPrefixRecord>& mainEntries,
                                            const std::vector<TEntityOutline>& outlines) {
    // Points into the caller's outlines, which stay unchanged during the call.
    std::map<int32_t, const TEntityOutline*> byEntity;
    for (const TEntityOutline& o : outlines)
        byEntity[o.Entity] = &o;

    // A label with its working data; just the Label part is returned.
    struct TPlaced {
        TPrefixLabel Label;
        double X = 0, Y = 0; // the point in pixels at zoom 0.35
        double Area = 0;
    };
    std::vector<TPlaced> work;
    std::map<int32_t, bool> seen;
    for (const TPrefixRecord& e : mainEntries) {
        const std::string dxcc = Trim(Field(e.DxccPrefix, 6));
        if (e.ClassMark != 'H' || dxcc.empty()) continue;
        // One label per entity; an entity without a number is told apart by its text.
        if (e.EntityNumber > 0 && seen[e.EntityNumber]) continue;
        // Set for number 0 as well, which has no effect, since the test above asks only for
        // numbers greater than 0.
        seen[e.EntityNumber] = true;
        TPlaced p;
        p.Label.Entity = e.EntityNumber;
        p.Label.Text = dxcc;
        p.Label.Prefix = Trim(Field(e.Prefix, 6));
        p.Label.MenuVariant = Trim(Field(e.MenuVariant, 3));
        const auto it = e.EntityNumber > 0 ? byEntity.find(e.EntityNumber) : byEntity.end();
        if (it != byEntity.end()) {
            const TEntityOutline& o = *it->second;
            p.X = o.LabelX;
            p.Y = o.LabelY;
            p.Area = o.Area;
            const double n = LabelTextWidth(dxcc, 1), h = LabelTextHeight(1);
            // The smallest of four limits: the root of the area over 7, the text filling 80
            // percent of the outline's width or of its height, and the largest font. An outline of
            // 100 by 100 pixels with a text such as "DL" allows 14.2, 44 and 52 points, so it gets
            // 14.
            const double size = std::min({std::sqrt(o.Area) * FontPerAreaRoot, 0.8 * (o.XMax - o.XMin) / n,
                                          0.8 * (o.YMax - o.YMin) / h, double(LargestFont)});
            p.Label.FontSize = std::max(SmallestFont, static_cast<int>(std::floor(size)));
        } else {
            const std::string locator = Field(e.Locator, 6);
            // With neither an outline nor a valid locator there is no place to draw at, and the
            // entity gets no label.
            if (!IsValidLocator(locator)) continue;
            double lon = 0, lat = 0;
            LocatorToLonLat(locator, lon, lat);
            if (lon > 180) lon -= 360;
            PixelOfLonLat(lon, lat, p.X, p.Y);
            p.Label.FontSize = SmallestFont;
        }
        LonLatOfPixel(p.X, p.Y, p.Label.Longitude, p.Label.Latitude);
        work.push_back(p);
    }

    // The larger labels take their places first; a smaller one that would overlap one of them moves
    // beside its point. At smaller zooms the whole picture shrinks alike, and at larger ones the
    // points spread faster than the fonts grow, so what is clear here stays clear.
    std::vector<size_t> order(work.size());
    // Indices are sorted instead of the labels, and the sort is stable, so that entities equal in
    // font and area keep the order of the main entries and a rerun gives the same layout.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (work[a].Label.FontSize != work[b].Label.FontSize)
            return work[a].Label.FontSize > work[b].Label.FontSize;
        return work[a].Area > work[b].Area;
    });
    std::vector<TBox> taken;
    constexpr double Gap = 2;
    for (size_t i : order) {
        TPlaced& p = work[i];
        const double w = LabelTextWidth(p.Label.Text, p.Label.FontSize),
                     h = LabelTextHeight(p.Label.FontSize);
        // Centred first, then beside the point in eight directions, further out each round; where
        // nothing is free, the place with the least overlap.
        std::vector<std::pair<double, double>> places = {{-w / 2, -h / 2}};
        // The places are the text's upper left corner relative to its point. For a text of 40 by
        // 20 pixels and d = 4, the place to the left is (-44, -10), so its right edge ends 4
        // pixels before the point. Vertical distances are half the horizontal ones.
        for (double d : {4.0, 14.0, 28.0})
            for (auto [dx, dy] :
                 {std::pair{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
                places.emplace_back(dx > 0   ? d
                                    : dx < 0 ? -w - d
                                             : -w / 2,
                                    dy > 0   ? d / 2
                                    : dy < 0 ? -h - d / 2
                                             : -h / 2);
        size_t chosen = 0;
        // A negative value means that nothing has been tried yet, so the first place is always
        // accepted.
        double least = -1;
        for (size_t k = 0; k < places.size(); ++k) {
            // The gap widens only the box under test, not the ones already taken, so it counts
            // once between two labels.
            const TBox box{p.X + places[k].first - Gap, p.Y + places[k].second - Gap,
                           p.X + places[k].first + w + Gap, p.Y + places[k].second + h + Gap};
            double overlap = 0;
            for (const TBox& t : taken)
                if (t.Overlaps(box))
                    overlap += (std::min(t.X2, box.X2) - std::max(t.X1, box.X1)) *
                               (std::min(t.Y2, box.Y2) - std::max(t.Y1, box.Y1));
            // Strictly less, so among equally bad places the earlier one, nearer to the point,
            // stays chosen.
            if (least < 0 || overlap < least) {
                least = overlap;
                chosen = k;
            }
            if (overlap == 0) break;
        }
        p.Label.OffsetX = static_cast<int32_t>(std::lround(places[chosen].first));
        p.Label.OffsetY = static_cast<int32_t>(std::lround(places[chosen].second));
        // Uses the rounded offsets, so later labels keep clear of the position that is really
        // stored.
        taken.push_back({p.X + p.Label.OffsetX, p.Y + p.Label.OffsetY, p.X + p.Label.OffsetX + w,
                         p.Y + p.Label.OffsetY + h});
    }

    std::vector<TPrefixLabel> labels;
    for (const TPlaced& p : work)
        labels.push_back(p.Label);
    // Puts the labels back from layout order into text order; WritePrefixPositions numbers them in
    // this order.
    std::sort(labels.begin(), labels.end(),
              [](const TPrefixLabel& a, const TPrefixLabel& b) { return a.Text < b.Text; });
    return labels;
}

bool ReadMainEntries(std::vector<TPrefixRecord>& entries, std::string& error) {
    entries.clear();
    return ReadAll(
        OpenPrefixFile, ClosePrefixFile, PrefixFile, "QVPREFIX",
        [&] {
            // A copy is needed, as the next read reuses the buffer.
            if (PrefixBuffer->ClassMark == 'H') entries.push_back(*PrefixBuffer);
        },
        &error);
}

// The political map is optional: without it the list stays empty and the labels are placed by
// locator.
void ReadPoliticalOutlines(std::vector<TOutlinePolygon>& polygons) {
    polygons.clear();
    ReadAll(
        OpenMapPFile, CloseMapPFile, MapPFile, "QVP",
        [&] {
            const uint8_t* r = MapPBuffer;
            int32_t count = 0, entity = 0;
            // The record is read as raw bytes: the point count at 4, the entity at 13, the float
            // pairs from 49 on. Copying avoids reading an integer from the odd address.
            std::memcpy(&count, r + 4, 4);
            std::memcpy(&entity, r + 13, 4);
            // Allows 3 to 8000 points; with 8000 the last pair ends at byte 49 + 8 * 8000 = 64049.
            // Other counts drop the polygon before any point is read.
            if (count < 3 || count > (64049 - 49) / 8) return;
            TOutlinePolygon p;
            p.Entity = entity;
            for (int32_t k = 0; k < count; ++k) {
                float xy[2];
                std::memcpy(xy, r + 49 + 8 * k, 8);
                p.Points.emplace_back(xy[0], xy[1]);
            }
            polygons.push_back(std::move(p));
        },
        nullptr);
}

bool WritePrefixPositions(const std::vector<TPrefixLabel>& labels, std::string& error) {
    if (PrefixPositionFile != nullptr) {
        error = "QVPRP is open already";
        return false;
    }
    // An earlier label file is removed with its index, so that the numbers can start at 1 again
    // without meeting old records.
    for (const char* ext : {".DAT", ".IX"})
        std::remove((DataDirectory + "QVPRP" + ext).c_str());
    if (!OpenPrefixPositionFile()) {
        error = "cannot create QVPRP";
        return false;
    }
    int32_t number = 0;
    for (const TPrefixLabel& l : labels) {
        TPrefixPositionRecord r;
        // PutText leaves the bytes behind each text alone, so they are cleared here.
        std::memset(&r, 0, sizeof r);
        r.Number = ++number;
        PutText(r.Text, l.Text);
        r.OffsetX = l.OffsetX;
        r.OffsetY = l.OffsetY;
        r.FontSize = l.FontSize;
        r.Longitude = static_cast<float>(l.Longitude);
        r.Latitude = static_cast<float>(l.Latitude);
        PutText(r.Prefix, l.Prefix);
        PutText(r.MenuVariant, l.MenuVariant);
        PrefixPositionFile->ClearRecord();
        std::memcpy(PrefixPositionBuffer, &r, sizeof r);
        PrefixPositionFile->AddRecord();
        // The first record that cannot be added ends the writing; the file is closed, but the
        // labels stored so far stay in it.
        if (DbShellStatus != 0) {
            error = "cannot add " + l.Text + " to QVPRP (status " + std::to_string(DbShellStatus) + ")";
            ClosePrefixPositionFile();
            return false;
        }
    }
    ClosePrefixPositionFile();
    return true;
}

bool GeneratePrefixPositions(const std::string& folder, std::string& error, std::vector<std::string>* notes) {
    // The steps find their files through DataDirectory, so they all run inside InDataFolder. A
    // missing prefix table ends the run before an earlier label file is deleted.
    return InDataFolder(folder, error, [&] {
        std::vector<TPrefixRecord> entries;
        std::vector<TOutlinePolygon> polygons;
        bool ok = ReadMainEntries(entries, error);
        if (ok) {
            ReadPoliticalOutlines(polygons);
            const std::vector<TEntityOutline> outlines = LargestOutlines(polygons);
            const std::vector<TPrefixLabel> labels = BuildPrefixLabels(entries, outlines);
            ok = WritePrefixPositions(labels, error);
            // Also reached when the writing failed, so the counts describe the labels built and
            // not necessarily those stored.
            if (notes) {
                size_t placed = 0;
                for (const TPrefixLabel& l : labels)
                    placed += std::any_of(outlines.begin(), outlines.end(),
                                          [&](const TEntityOutline& o) { return o.Entity == l.Entity; });
                notes->push_back(std::to_string(labels.size()) + " entity labels, " + std::to_string(placed) +
                                 " of them on the political map's outlines" +
                                 (polygons.empty() ? " (no political map in the folder)" : ""));
            }
        }
        return ok;
    });
}
