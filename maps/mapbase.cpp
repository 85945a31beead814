/*
 * Draws the polygon layers of a map view: countries, physical areas and the separate DL map. Each
 * drawing function works out the visible window, fetches the slot's cache for its polygon set,
 * skips what is too small or out of view, projects the rest on first use and paints it through
 * MapDrawPolygon. Projected points are kept as if the scroll were (0, 0) and the painter is
 * shifted instead, so scrolling reuses them while a change of zoom or projection discards them.
 * MapViews holds the slots, the raw polygon streams and the generation number that tells when the
 * indexes must be read again.
 */
#include "maps/mapbase.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "maps/maprender.h"
#include "maps/mapstyle.h"
#include "platform/vcl/stdctrls2.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Copied bytewise because the values may lie at odd addresses: a polygon record ends with a single
// type byte, so the next one need not be aligned.
float ReadSingle(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t ReadInt(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The visible window of a drawing in map fractions, and the smallest polygon drawn.
struct TFrame {
    // Size of the whole map in pixels at the current zoom, not of the visible part.
    double MW = 0, MH = 0;
    double FXMin = 0, FXMax = 0, FYMin = 0, FYMax = 0;
    double MinW = 0, MinH = 0;
};

// Example: with a map 2000 pixels wide, ScrollX 500 and a picture 800 wide, the window runs from
// 0.25 to 0.65.
TFrame FrameOf(int slot, const TMapPictures& p, bool dl) {
    const TMapViewSlot& s = MapViews[slot];
    TFrame f;
    if (dl) {
        f.MW = s.Zoom * MapDlHeight * 0.73;
        f.MH = s.Zoom * MapDlHeight;
    } else {
        MapWorldSize(slot, f.MW, f.MH);
    }
    // Leaves before the divisions; the callers take a width of 0 or less as "nothing to draw".
    if (f.MW <= 0 || f.MH <= 0) return f;
    f.FXMin = s.ScrollX / f.MW;
    f.FXMax = (s.ScrollX + p.W) / f.MW;
    f.FYMin = s.ScrollY / f.MH;
    f.FYMax = (s.ScrollY + p.H) / f.MH;
    // Nine tenths of a pixel as a map fraction; at a width of 2000 that is 0.00045.
    f.MinW = 0.9 / f.MW;
    f.MinH = 0.9 / f.MH;
    return f;
}

// The DL map is rectangular whatever projection the slot has set.
uint8_t ProjectionOf(int slot, bool dl) {
    return dl ? static_cast<uint8_t>(mpRectangular) : MapViews[slot].Projection;
}

// Three outcomes: nothing relevant changed and the projected points are reused; the view changed
// and only the projections are discarded; the sources changed and the index is read anew. Whatever
// else comes to influence the projected points must join the comparison, or stale shapes are
// drawn.
TMapBaseCache& CacheFor(int slot, int set, const TFrame& f, bool dl) {
    TMapViewSlot& s = MapViews[slot];
    auto& ptr = s.BaseCache[static_cast<size_t>(set)];
    if (!ptr) ptr = std::make_shared<TMapBaseCache>();
    TMapBaseCache& c = *ptr;
    const uint8_t projection = ProjectionOf(slot, dl);
    // The rectangular projection does not use the centre, so moving it there must not cost a new
    // projection.
    const bool centred = projection != mpRectangular;
    if (c.Generation == MapViews.SourceGeneration && c.Zoom == s.Zoom && c.Projection == projection &&
        c.MW == f.MW && c.MH == f.MH && (!centred || (c.CentreX == s.CentreX && c.CentreY == s.CentreY)))
        return c;
    c.Zoom = s.Zoom;
    c.Projection = projection;
    c.CentreX = s.CentreX;
    c.CentreY = s.CentreY;
    c.MW = f.MW;
    c.MH = f.MH;
    // An empty list is read again even when the generation matches, for instance when the source
    // was not there at the first call.
    if (c.Generation != MapViews.SourceGeneration || c.Items.empty()) {
        c.Generation = MapViews.SourceGeneration;
        c.Items.clear();
        const TMapSources& src = MapViews.Sources;
        const uint8_t* index = src.Index[static_cast<size_t>(set)];
        const size_t size = src.IndexSize[static_cast<size_t>(set)];
        if (index != nullptr && src.Data[static_cast<size_t>(set)] != nullptr) {
            // The walk stops 100 bytes before the end of the stream.
            for (size_t pos = 0; pos + 20 <= size && pos + 20 + 100 <= size; pos += 20) {
                // An entry has 20 bytes: four floats for the box and the offset of the polygon in
                // the data stream. With an index of 1020 bytes the last entry read starts at 900,
                // which makes 46 entries.
                TMapCachedPolygon item;
                item.XMin = ReadSingle(index + pos);
                item.XMax = ReadSingle(index + pos + 4);
                item.YMin = ReadSingle(index + pos + 8);
                item.YMax = ReadSingle(index + pos + 12);
                item.Offset = static_cast<uint32_t>(ReadInt(index + pos + 16));
                // Padding behind the last polygon.
                if (item.XMin == 0 && item.XMax == 0 && item.YMin == 0 && item.YMax == 0) continue;
                c.Items.push_back(item);
            }
        }
    } else {
        // The index entries stay valid for any view. State 0 means "not projected yet", so each
        // polygon is projected again when it is next needed.
        for (TMapCachedPolygon& item : c.Items) {
            item.State = 0;
            item.BandState = 0;
            item.Points.clear();
            item.Band.clear();
        }
    }
    return c;
}

// Both directions must reach the minimum, so a long but very flat polygon is skipped as well.
bool SizeKept(const TMapCachedPolygon& it, const TFrame& f) {
    return it.YMax - it.YMin >= f.MinH && it.XMax - it.XMin >= f.MinW;
}

bool GlobeKept(double xMin, double xMax, double c) {
    if (c >= 0.25 && c <= 0.75) return xMin < c + 0.25 && xMax > c - 0.25;
    if (c < 0.25) return xMin > c + 0.75 || xMax < c + 0.25;
    return xMin > c - 0.25 || xMax < c - 0.75;
}

// The globe is tested by longitude only. The azimuthal projection has no simple window in map
// fractions, so everything large enough passes here. The rectangular map tests for overlap in both
// directions.
bool Kept(int slot, const TMapCachedPolygon& it, const TFrame& f, bool dl) {
    const uint8_t projection = ProjectionOf(slot, dl);
    if (!SizeKept(it, f)) return false;
    if (projection == mpGlobe) return GlobeKept(it.XMin, it.XMax, MapViews[slot].CentreX);
    if (projection == mpAzimuthal) return true;
    return it.XMin < f.FXMax && it.XMax > f.FXMin && it.YMin < f.FYMax && it.YMax > f.FYMin;
}

// A point of a polygon that runs round the back of the globe moves onto the rim of the visible half.
double GlobeFold(double x, double xMin, double xMax, double c) {
    // Example for c = 0.5: the rim lies at 0.25 and 0.75, and in a polygon from 0.6 to 0.9 a point
    // at 0.9 moves to 0.75 while one at 0.7 stays.
    if (x < 0) x = 0;
    if (c >= 0.25 && c <= 0.75) {
        if (xMin <= c + 0.25) {
            if (x > c + 0.25) x = c + 0.25;
        } else if (xMax >= c - 0.25) {
            if (x < c - 0.25) x = c - 0.25;
        }
    } else if (c < 0.25) {
        if (xMax > c + 0.25 && xMax >= c + 0.75 && x > c + 0.25 && x < c + 0.75) x = c + 0.75;
    } else {
        if ((xMax < c - 0.75 || xMax > c - 0.25) && x > c - 0.75 && x < c - 0.25) x = c - 0.75;
    }
    return x;
}

// The map pixel of a fraction at scroll (0, 0).
QPoint ProjectFraction(int slot, uint8_t projection, const TFrame& f, double fx, double fy) {
    // A plain scaling of the fractions; scroll and centre play no part.
    if (projection == mpRectangular)
        return QPoint(static_cast<int>(std::lround(fx * f.MW)), static_cast<int>(std::lround(fy * f.MH)));
    const TMapViewSlot& s = MapViews[slot];
    int px = 0, py = 0;
    MapLatLonToPixel(slot, MapFractionToLon(fx), MapFractionToLat(fy), px, py);
    // MapLatLonToPixel answers for the current scroll. Adding it back makes the point independent
    // of the scroll, as the cache requires.
    return QPoint(px + s.ScrollX, py + s.ScrollY);
}

// Neighbouring points that fall on the same pixel are merged, so the result can have far fewer
// points than the record, even just one.
void AddPoint(QPolygon& poly, const QPoint& p) {
    if (poly.isEmpty() || poly.back() != p) poly.append(p);
}

// Projects the polygon's points (or its shading band when shift > 0) at scroll (0, 0).
bool ProjectPoints(int slot, bool dl, const TFrame& f, const TMapCachedPolygon& it,
                   const TMapPolygonRecord& rec, double shiftA, double shiftB, QPolygon& out) {
    const uint8_t projection = ProjectionOf(slot, dl);
    const double c = MapViews[slot].CentreX;
    bool fold = false;
    if (projection == mpGlobe) {
        const QPoint west = ProjectFraction(slot, projection, f, it.XMin, 0.1);
        const QPoint east = ProjectFraction(slot, projection, f, it.XMax, 0.1);
        // If the east edge lands left of the west edge, the polygon runs round the back and its
        // points must be folded onto the rim. Both edges use the same latitude, so only the
        // longitude decides.
        fold = east.x() < west.x();
    }
    out.clear();
    out.reserve(rec.Count * (shiftA > 0 || shiftB > 0 ? 2 : 1));
    auto point = [&](int k, bool shifted) {
        double x = ReadSingle(rec.Points + 8 * k);
        double y = ReadSingle(rec.Points + 8 * k + 4);
        if (shifted) {
            // A fixed part plus one that grows with the coordinate: with shiftA 0.0005 and shiftB
            // 0.0001, x = 0.5 becomes 0.50055.
            x = x + shiftA + x * shiftB;
            y = y + shiftA + y * shiftB;
        }
        if (fold) x = GlobeFold(x, it.XMin, it.XMax, c);
        AddPoint(out, ProjectFraction(slot, projection, f, x, y));
    };
    for (int k = 0; k < rec.Count; ++k)
        point(k, false);
    // The shifted copy is appended backwards, so outline and copy join into one band instead of
    // crossing from the end of one to the start of the other.
    if (shiftA > 0 || shiftB > 0)
        for (int k = rec.Count - 1; k >= 0; --k)
            point(k, true);
    return true;
}

bool EnsureProjected(int slot, int set, bool dl, const TFrame& f, TMapCachedPolygon& it) {
    // 1 is ready, -1 is unusable. A failure is remembered too, so a bad record is not read again
    // at each drawing.
    if (it.State != 0) return it.State > 0;
    TMapPolygonRecord rec;
    if (!MapReadPolygon(MapViews.Sources, set, it.Offset, rec)) {
        it.State = -1;
        return false;
    }
    // Type, Entity and Region come from the data stream, not from the index, and are therefore
    // only valid after this function has succeeded.
    it.Type = rec.Type;
    it.Entity = rec.Entity;
    it.Region = rec.Region;
    ProjectPoints(slot, dl, f, it, rec, 0, 0, it.Points);
    const uint8_t projection = ProjectionOf(slot, dl);
    it.Box = it.Points.boundingRect();
    // In this projection a polygon can collapse to a line or a dot, which is not worth drawing.
    if (projection == mpAzimuthal &&
        (it.Points.size() < 3 || (it.Box.width() <= 1 && it.Box.height() <= 1))) {
        it.State = -1;
        return false;
    }
    // The corner of the box with the largest coordinates; CornerColour later samples the picture
    // there.
    it.Corner = ProjectFraction(slot, projection, f, it.XMax, it.YMax);
    it.State = 1;
    return true;
}

bool EnsureBand(int slot, int set, bool dl, const TFrame& f, TMapCachedPolygon& it, double shiftA,
                double shiftB) {
    // The shifts are not part of the cache comparison. They may depend only on values that are,
    // such as the zoom; otherwise an old band would be drawn.
    if (it.BandState != 0) return it.BandState > 0;
    TMapPolygonRecord rec;
    if (!MapReadPolygon(MapViews.Sources, set, it.Offset, rec)) {
        it.BandState = -1;
        return false;
    }
    ProjectPoints(slot, dl, f, it, rec, shiftA, shiftB, it.Band);
    it.BandState = it.Band.size() >= 3 ? 1 : -1;
    return it.BandState > 0;
}

// The azimuthal physical set drops polygons whose box lies wholly outside the view.
bool BoxOutside(const QRect& box, const TMapViewSlot& s, const TMapPictures& p) {
    // The box is stored for scroll (0, 0) and must be moved into the picture before it is compared
    // with its size.
    const QRect b = box.translated(-s.ScrollX, -s.ScrollY);
    return b.right() < 0 || b.bottom() < 0 || b.left() >= p.W || b.top() >= p.H;
}

// The progress bar takes the stream's size as its maximum.
struct TProgress {
    TProgressBar* Bar;
    int Step;
    size_t Count = 0;
    TProgress(TProgressBar* bar, size_t max, int step) : Bar(bar), Step(step) {
        if (Bar) {
            // The bar is optional; without one the whole object does nothing.
            Bar->SetMax(static_cast<int>(max));
            Bar->SetPosition(0);
        }
    }
    void Tick(size_t position) {
        // Updates the bar only at each Step-th call, to keep drawing fast. The callers tick before
        // they skip a polygon, so skipped ones count too.
        if (Bar && ++Count % static_cast<size_t>(Step) == 0) Bar->SetPosition(static_cast<int>(position));
    }
    // Fills the bar at the end of the scope, since the last offset and the step rarely hit the
    // maximum.
    ~TProgress() {
        if (Bar) Bar->SetPosition(Bar->Max());
    }
};

TColor CornerColour(const TMapPictures& p, const TMapViewSlot& s, const QPoint& corner) {
    // Takes the scroll off the cached corner. A corner outside the picture gives 0.
    return MapPixelColour(*p.Map, corner.x() - s.ScrollX, corner.y() - s.ScrollY);
}

std::array<int16_t, 1000> EntityTypes{};
uint32_t EntityTypesGeneration = 0;

} // namespace

// The types of all entity numbers from 0 to 999 are read in one pass, so drawing thousands of
// polygons needs no database access. The table is filled again only when the source generation
// changes. 202 stands for numbers without a record, and for all of them if the database cannot be
// opened.
int MapEntityColourType(int32_t entity) {
    if (EntityTypesGeneration != MapViews.SourceGeneration) {
        EntityTypesGeneration = MapViews.SourceGeneration;
        EntityTypes.fill(202);
        if (DbEngineRunning() && OpenMapAFile()) {
            for (int32_t e = 0; e < static_cast<int32_t>(EntityTypes.size()); ++e) {
                MapAFile->ReadFind(1, LongToKey5(e));
                if (DbShellStatus == 0) EntityTypes[static_cast<size_t>(e)] = MapABuffer[8];
            }
            CloseMapAFile();
        }
    }
    if (entity < 0 || entity >= static_cast<int32_t>(EntityTypes.size())) return 202;
    return EntityTypes[static_cast<size_t>(entity)];
}

// Layout: region, the entity (political set only), four floats for the box, the point count, 8
// bytes per point and one type byte. The head is thus 28 or 24 bytes; a political polygon of 3
// points takes 28 + 24 + 1 = 53. Points is not copied but refers to the source data, which must
// stay loaded while the record is used.
bool MapReadPolygon(const TMapSources& sources, int set, size_t offset, TMapPolygonRecord& r) {
    if (set < 0 || set > 2) return false;
    const uint8_t* data = sources.Data[static_cast<size_t>(set)];
    const size_t size = sources.DataSize[static_cast<size_t>(set)];
    const size_t head = set == MapSetPolitical ? 28 : 24;
    // The offset is compared first, because size - offset would wrap round if it were larger.
    if (data == nullptr || offset > size || size - offset < head + 1) return false;
    const uint8_t* p = data + offset;
    r.Region = ReadInt(p);
    size_t at = 4;
    if (set == MapSetPolitical) {
        r.Entity = ReadInt(p + at);
        at += 4;
    } else {
        r.Entity = 0;
    }
    r.XMin = ReadSingle(p + at);
    r.XMax = ReadSingle(p + at + 4);
    r.YMin = ReadSingle(p + at + 8);
    r.YMax = ReadSingle(p + at + 12);
    r.Count = ReadInt(p + at + 16);
    // Negative counts go first, and the product is formed in 64 bits, so a huge count cannot
    // overflow and pass the test.
    if (r.Count < 0 || static_cast<uint64_t>(r.Count) * 8 + head + 1 > size - offset) return false;
    r.Points = p + head;
    r.Type = p[head + static_cast<size_t>(r.Count) * 8];
    return true;
}

TColor MapPixelColour(const QImage& image, int x, int y) {
    if (!image.valid(x, y)) return 0;
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Colours, line and shape are decided by MapPolygonStyle; this function only carries them over to
// the painter. The points are for scroll (0, 0), so the caller must have shifted the painter.
void MapDrawPolygon(int slot, QPainter& painter, const QPolygon& points, int type, int mode, bool shadow,
                    bool outlineOnly, double widthFraction, TColor& neighbour, const TMapLayers& layers) {
    const TMapViewSlot& s = MapViews[slot];
    TMapPolygonContext ctx;
    ctx.Slot = slot;
    ctx.Zoom = s.Zoom;
    ctx.Projection = s.Projection;
    ctx.Politisch = layers.Politisch;
    ctx.DL = layers.DL;
    ctx.Physis = layers.Physis;
    ctx.BrightnessFactor = s.BrightnessFactor;
    const TMapPolygonStyle st = MapPolygonStyle(ctx, type, mode, shadow, outlineOnly, widthFraction,
                                                neighbour, static_cast<int>(points.size()));
    if (st.Shape == mpsNone) return;
    QPen pen(MapQColor(st.PenColour));
    pen.setWidth(st.PenWidth);
    pen.setStyle(st.PenStyle == psClear ? Qt::NoPen : st.PenStyle == psDot ? Qt::DotLine : Qt::SolidLine);
    painter.setPen(pen);
    if (st.Shape == mpsFilled) {
        painter.setBrush(MapQColor(st.BrushColour));
        painter.drawPolygon(points, Qt::OddEvenFill);
    } else {
        painter.setBrush(Qt::NoBrush);
        // An open line: the last point is not joined to the first.
        painter.drawPolyline(points);
    }
    if (st.LineFromCorner && !points.isEmpty()) {
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        // The inverse transform cancels the shift of the painter, so the line starts at the top
        // left corner of the picture and not of the map.
        painter.drawLine(painter.transform().inverted().map(QPoint(0, 0)), points.front());
    }
}

// Paints in up to three passes, each over the one before: shading bands, countries, then the
// highlighted entity or region. The order matters, as the countries must cover the inner part of
// the bands.
void MapDrawPoliticalBase(int slot, TMapPictures& p, const TMapLayers& layers) {
    if (layers.DL) return;
    TMapViewSlot& s = MapViews[slot];
    const TFrame f = FrameOf(slot, p, false);
    if (f.MW <= 0 || MapViews.Sources.Data[MapSetPolitical] == nullptr) return;
    TMapBaseCache& c = CacheFor(slot, MapSetPolitical, f, false);
    QPainter& painter = *p.Painter;
    painter.save();
    painter.translate(-s.ScrollX, -s.ScrollY);
    const size_t streamSize = MapViews.Sources.DataSize[MapSetPolitical];
    // 1: the coast shading bands.
    if (MapShadingOption && slot != 3 && s.Projection != mpAzimuthal &&
        (s.ViewMode == 0 || s.ViewMode == 1 || s.ViewMode == 4)) {
        // The bar runs once for each pass; the braces end this one before the next starts again at
        // 0.
        TProgress progress(p.ProgressBar, streamSize, 1500);
        const double shiftB = 0.0001 / s.Zoom;
        for (TMapCachedPolygon& it : c.Items) {
            progress.Tick(it.Offset);
            if (!Kept(slot, it, f, false) || !EnsureProjected(slot, MapSetPolitical, false, f, it)) continue;
            // On the globe very wide polygons, from 0.4 of the map width, get no band, except for
            // these two entities.
            if (s.Projection == mpGlobe && it.XMax - it.XMin >= 0.4 && it.Entity != 13 && it.Entity != 15)
                continue;
            if (!EnsureBand(slot, MapSetPolitical, false, f, it, 0.0005, shiftB)) continue;
            // No colour is sampled for political polygons; the variable only serves the reference
            // parameter.
            TColor neighbour = 0;
            MapDrawPolygon(slot, painter, it.Band, 209, 0, true, false, it.XMax - it.XMin, neighbour, layers);
        }
    }
    // 2: the countries, coloured by their entity's type.
    if (s.ViewMode != 2) {
        TProgress progress(p.ProgressBar, streamSize, 200);
        for (TMapCachedPolygon& it : c.Items) {
            progress.Tick(it.Offset);
            if (!Kept(slot, it, f, false) || !EnsureProjected(slot, MapSetPolitical, false, f, it)) continue;
            TColor neighbour = 0;
            MapDrawPolygon(slot, painter, it.Points, MapEntityColourType(it.Entity), 0, false, false,
                           it.XMax - it.XMin, neighbour, layers);
        }
    }
    // 3: the slot's entity, or the selected region.
    if (s.ViewMode == 1 || s.ViewMode == 2 || s.ViewMode == 3) {
        // View mode 2 skips the pass before, so there this one draws the slot's entity alone.
        for (TMapCachedPolygon& it : c.Items) {
            if (!Kept(slot, it, f, false) || !EnsureProjected(slot, MapSetPolitical, false, f, it)) continue;
            TColor neighbour = 0;
            // Entity 0 is excluded, or a slot without an entity would highlight each polygon that
            // carries none.
            if (s.ViewMode != 3 && it.Entity == s.EntityRecord.EntityNumber && it.Entity != 0)
                MapDrawPolygon(slot, painter, it.Points, MapEntityColourType(it.Entity), 1, false, false,
                               it.XMax - it.XMin, neighbour, layers);
            else if (s.ViewMode == 3 && it.Region == layers.SelectedRegion)
                MapDrawPolygon(slot, painter, it.Points, MapEntityColourType(it.Entity), 2, false, false,
                               it.XMax - it.XMin, neighbour, layers);
        }
    }
    painter.restore();
}

void MapDrawPhysicalBase(int slot, TMapPictures& p, const TMapLayers& layers) {
    if (layers.DL) return;
    TMapViewSlot& s = MapViews[slot];
    const TFrame f = FrameOf(slot, p, false);
    if (f.MW <= 0 || MapViews.Sources.Data[MapSetPhysical] == nullptr) return;
    TMapBaseCache& c = CacheFor(slot, MapSetPhysical, f, false);
    QPainter& painter = *p.Painter;
    painter.save();
    painter.translate(-s.ScrollX, -s.ScrollY);
    TProgress progress(p.ProgressBar, MapViews.Sources.DataSize[MapSetPhysical], 1500);
    for (TMapCachedPolygon& it : c.Items) {
        progress.Tick(it.Offset);
        if (!Kept(slot, it, f, false) || !EnsureProjected(slot, MapSetPhysical, false, f, it)) continue;
        // Makes up for Kept, which does not test the window in this projection. It needs the box
        // and so must follow EnsureProjected.
        if (s.Projection == mpAzimuthal && BoxOutside(it.Box, s, p)) continue;
        // Sampled just before the polygon is drawn, so it shows the picture as it stands at that
        // moment.
        TColor neighbour = CornerColour(p, s, it.Corner);
        MapDrawPolygon(slot, painter, it.Points, it.Type, 0, false, false, it.XMax - it.XMin, neighbour,
                       layers);
    }
    painter.restore();
}

void MapDrawDLBase(int slot, TMapPictures& p, const TMapLayers& layers) {
    if (!layers.DL) return;
    TMapViewSlot& s = MapViews[slot];
    const TFrame f = FrameOf(slot, p, true);
    if (f.MW <= 0 || MapViews.Sources.Data[MapSetDl] == nullptr) return;
    TMapBaseCache& c = CacheFor(slot, MapSetDl, f, true);
    QPainter& painter = *p.Painter;
    painter.save();
    painter.translate(-s.ScrollX, -s.ScrollY);
    if (MapShadingOption) {
        // The map grows with the zoom, so dividing by it keeps the band equally wide on screen: at
        // half the height it is shifted down by 0.0005 * MapDlHeight pixels at any zoom.
        const double shiftB = 0.001 / s.Zoom;
        for (TMapCachedPolygon& it : c.Items) {
            // The type is tested last because EnsureProjected fills it in.
            if (!Kept(slot, it, f, true) || !EnsureProjected(slot, MapSetDl, true, f, it) || it.Type != 20)
                continue;
            if (!EnsureBand(slot, MapSetDl, true, f, it, 0, shiftB)) continue;
            TColor neighbour = 0;
            MapDrawPolygon(slot, painter, it.Band, layers.Physis ? 36 : 209, 0, true, false,
                           it.XMax - it.XMin, neighbour, layers);
        }
    }
    TProgress progress(p.ProgressBar, MapViews.Sources.DataSize[MapSetDl], 1500);
    // A second walk, so that all bands lie beneath all areas. The points projected for the bands
    // are reused here.
    for (TMapCachedPolygon& it : c.Items) {
        progress.Tick(it.Offset);
        if (!Kept(slot, it, f, true) || !EnsureProjected(slot, MapSetDl, true, f, it)) continue;
        TColor neighbour = CornerColour(p, s, it.Corner);
        MapDrawPolygon(slot, painter, it.Points, it.Type, 0, false, false, it.XMax - it.XMin, neighbour,
                       layers);
    }
    painter.restore();
}
