/*
 * Paints the grid, zone, place, lighthouse and prefix layers on top of a base map that is already
 * in the picture. The drawing methods take zoom, scroll and projection from the slot and turn
 * positions into pixels either with MapLatLonToPixel or with the flat formula (units + origin) *
 * zoom - scroll. That formula uses 72 units per degree on the world map and 783 by 1306 on the DL
 * map. Zone labels and prefix positions are read from their database files once per
 * SourceGeneration and then kept in memory.
 */
#include "maps/mapmarks.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "maps/maprender.h"
#include "maps/mapstyle.h"
#include "maps/prefixpos.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/qtext.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

constexpr double Rad = std::numbers::pi / 180.0;

// Copies the bytes because the records are packed and a field may start at an odd address.
float Single(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
int32_t Int(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// The first byte is the length and the text follows it. The cap at max keeps a damaged length byte
// from reading past the field.
std::string Str(const uint8_t* p, size_t max) {
    return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], max));
}

int R(double v) {
    return static_cast<int>(std::lround(v));
}

void SetPen(QPainter& p, TColor colour, int width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(MapQColor(colour));
    pen.setWidth(width);
    pen.setStyle(style);
    p.setPen(pen);
}

void SetFont(QPainter& p, const char* name, int size, TFontStyles style = 0) {
    TFont font;
    font.SetName(name);
    font.SetSize(size);
    font.SetStyle(style);
    p.setFont(font.ToQFont());
}

// Text with its top-left at (x, y), as a clear-brush TextOut.
void Text(QPainter& p, int x, int y, const std::string& text) {
    const QFontMetrics m(p.font());
    // drawText puts the baseline at y, so the ascent is added to make y the top edge.
    p.drawText(x, y + m.ascent(), ToQt(text));
}
int TextWidth(QPainter& p, const std::string& text) {
    return QFontMetrics(p.font()).horizontalAdvance(ToQt(text));
}
int TextHeight(QPainter& p) {
    return QFontMetrics(p.font()).height();
}

std::string Degrees(double v) {
    return std::to_string(static_cast<int>(std::lround(v)));
}

// The DL map writes fractional degrees as degrees and tens of minutes: 54.5 gives "54,3".
std::string DlDegrees(double v) {
    const double whole = std::trunc(v);
    const double frac = std::fabs(v - whole);
    // The tolerance catches whole degrees that a division left slightly off. Otherwise 54.8 gives
    // 0.8 * 6 = 4.8, rounded to 5, and so "54,5".
    if (frac < 1e-9) return Degrees(v);
    return std::to_string(static_cast<int>(whole)) + "," +
           std::to_string(static_cast<int>(std::lround(frac * 6)));
}

void GridStep(int slot, TMapPictures& pic, const TMapLayers& layers, int step, bool labels) {
    TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    QPainter& p = *pic.Painter;
    const bool dl = layers.DL;
    const double spacingY = dl ? 1306 : 720, spacingX = dl ? 783 : 720;
    const double originX = dl ? 300 : 630, originY = dl ? -10 : 35;
    const bool sparse = step == 1 && z < 0.1;
    QPainter* fp = labels ? pic.FramePainter : nullptr;
    const int eightHalf = fp != nullptr ? TextHeight(*fp) / 2 : 0;
    for (int i = 1; i <= 18 * step; ++i) {
        // At low zoom every second line goes. On the world map, dropping the odd parallels leaves
        // 80, 60 and so on through the equator; dropping the even meridians below leaves -160,
        // -140 and so on through 0.
        if (sparse && i % 2 != 0) continue;
        const int y = R(((i - 1) * spacingY / step + originY) * z - s.ScrollY);
        if (y <= 0 || y >= pic.H) continue;
        p.drawLine(0, y, pic.W, y);
        if (fp == nullptr) continue;
        const double value = dl ? 55 - static_cast<double>(i - 1) / step : 90 - (i - 1) * 10.0 / step;
        const std::string text = dl && step > 1 ? DlDegrees(value) : Degrees(value);
        // DrawMapView places the map 25 pixels right of and 15 below the frame's corner, so labels
        // and ticks are shifted by the same figures to meet their lines.
        const int fy = y + 15;
        if (fy + eightHalf < pic.Frame->height())
            Text(*fp, std::fabs(value - std::trunc(value)) > 1e-9 ? 1 : 5, fy - eightHalf, text);
        fp->drawLine(23, fy, 25, fy);
    }
    for (int i = 1; i <= 36 * step; ++i) {
        if (sparse && i % 2 == 0) continue;
        const int x = R(((i - 1) * spacingX / step + originX) * z - s.ScrollX);
        if (x <= 0 || x >= pic.W) continue;
        p.drawLine(x, 0, x, pic.H);
        if (fp == nullptr) continue;
        double value = dl ? 6 + static_cast<double>(i - 1) / step : -160 + (i - 1) * 10.0 / step;
        // The world map runs past the date line: meridian 36 is -160 + 350 = 190 and is labelled
        // -170.
        if (value > 180) value -= 360;
        const int fx = x + 25;
        if (i % 2 == 1 || z > 0.05) {
            const std::string text = dl && step > 1 ? DlDegrees(value) : Degrees(value);
            Text(*fp, fx - TextWidth(*fp, text) / 2, 0, text);
        }
        fp->drawLine(fx, 13, fx, 15);
    }
}

// step divides 10 degrees as in GridStep. The globe is seen from above the equator, so its
// parallels are straight: latitude 60 lies sin 60 times the radius above the centre and is half as
// long as the equator. Globe meridians and all lines of the azimuthal map can be curved and are
// drawn as polylines with a point per degree.
void GlobeGridStep(int slot, TMapPictures& pic, int step) {
    TMapViewSlot& s = MapViews[slot];
    QPainter& p = *pic.Painter;
    double mw = 0, mh = 0;
    MapWorldSize(slot, mw, mh);
    const double r = mh / 2;
    const double spacing = 10.0 / step;
    if (s.Projection == mpGlobe) {
        for (double lat = -90 + spacing; lat < 90; lat += spacing) {
            const int y = R(std::sin(-lat * Rad) * r + r - s.ScrollY);
            const double half = std::cos(lat * Rad) * r;
            p.drawLine(R(mw / 2 - half - s.ScrollX), y, R(mw / 2 + half - s.ScrollX), y);
        }
        const double centre = MapFractionToLon(s.CentreX);
        for (double lon = -180; lon < 180; lon += spacing) {
            double e = lon - centre;
            // Brings the distance from the centre into -180 to 180, so a globe centred at 170
            // finds the meridian -170 only 20 degrees away. More than 90 lies on the far side and
            // is skipped.
            while (e > 180)
                e -= 360;
            while (e < -180)
                e += 360;
            if (std::fabs(e) > 90) continue;
            QPolygon line;
            for (int lat = -90; lat <= 90; ++lat) {
                int x = 0, y = 0;
                MapLatLonToPixel(slot, lon, lat, x, y);
                line.append(QPoint(x, y));
            }
            p.drawPolyline(line);
        }
        return;
    }
    auto drawIfVisible = [&](const QPolygon& line) {
        // Only the vertical extent is tested; lines off to the sides are left to the painter's
        // clipping.
        const QRect b = line.boundingRect();
        if (b.bottom() >= 0 && b.top() <= pic.H) p.drawPolyline(line);
    };
    for (double lat = -90 + spacing; lat < 90; lat += spacing) {
        QPolygon line;
        for (int lon = -180; lon <= 179; ++lon) {
            int x = 0, y = 0;
            MapLatLonToPixel(slot, lon, lat, x, y);
            line.append(QPoint(x, y));
        }
        // The samples end at 179 degrees, so the first point is added again to close the ring.
        line.append(line.front());
        drawIfVisible(line);
    }
    for (double lon = -180; lon < 180; lon += spacing) {
        QPolygon line;
        for (int lat = -90; lat <= 90; ++lat) {
            int x = 0, y = 0;
            MapLatLonToPixel(slot, lon, lat, x, y);
            line.append(QPoint(x, y));
        }
        drawIfVisible(line);
    }
}

// The 6-character locator of a point (longitude -180..180, latitude -90..90).
std::string LocatorOf(double lon, double lat) {
    while (lon >= 180)
        lon -= 360;
    while (lon < -180)
        lon += 360;
    // The pole itself would give y = 180 and a letter one past R, so latitude stops just short of
    // it.
    lat = std::clamp(lat, -89.9999, 89.9999);
    const double x = lon + 180, y = lat + 90;
    std::string l(6, ' ');
    // Longitude comes first in each pair. Longitude 10 and latitude 50 give x 190 and y 140: J and
    // O for the field, 5 and 0 for the square, A and A for the subsquare, so JO50AA.
    l[0] = static_cast<char>('A' + static_cast<int>(x / 20));
    l[1] = static_cast<char>('A' + static_cast<int>(y / 10));
    l[2] = static_cast<char>('0' + static_cast<int>(std::fmod(x, 20) / 2));
    l[3] = static_cast<char>('0' + static_cast<int>(std::fmod(y, 10)));
    l[4] = static_cast<char>('A' + static_cast<int>(std::fmod(x, 2) * 12));
    l[5] = static_cast<char>('A' + static_cast<int>(std::fmod(y, 1) * 24));
    return l;
}

// k divides the basic cell. On the world map 1 gives fields of 20 by 10 degrees and 10 gives
// squares of 2 by 1; on the DL map 1 gives squares and 24 their subsquares. LocatorLabels uses the
// same cell sizes and origins, and the names drift from the lines if only one of them changes.
void LocatorLines(int slot, TMapPictures& pic, bool dl, int k) {
    TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    QPainter& p = *pic.Painter;
    const double cellH = (dl ? 1306.0 : 720.0) / k, cellW = (dl ? 1566.0 : 1440.0) / k;
    const double ox = dl ? 300 : 630, oy = dl ? -10 : 35;
    for (int i = 0; i < 18 * k; ++i) {
        const int y = R((i * cellH + oy) * z - s.ScrollY);
        if (y > 0 && y < pic.H) p.drawLine(0, y, pic.W, y);
        const int x = R((i * cellW + ox) * z - s.ScrollX);
        if (x > 0 && x < pic.W) p.drawLine(x, 0, x, pic.H);
    }
}

void LocatorLabels(int slot, TMapPictures& pic, bool dl, int k) {
    TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    QPainter& p = *pic.Painter;
    SetFont(p, "MS Sans Serif", 8);
    const double cellH = (dl ? 1306.0 : 720.0) / k, cellW = (dl ? 1566.0 : 1440.0) / k;
    const double ox = dl ? 300 : 630, oy = dl ? -10 : 35;
    const double degW = dl ? 2.0 / k : 20.0 / k, degH = dl ? 1.0 / k : 10.0 / k;
    const double lon0 = dl ? 6 : -160, lat0 = dl ? 55 : 90;
    // Starts with the cell under the left edge, and in the next line under the top edge, so that
    // partly visible cells are labelled and those scrolled off before them are not visited.
    const int firstI = std::max(0, static_cast<int>(std::floor((s.ScrollX / z - ox) / cellW)));
    const int firstJ = std::max(0, static_cast<int>(std::floor((s.ScrollY / z - oy) / cellH)));
    for (int j = firstJ; j < 18 * k; ++j) {
        const int y = R((j * cellH + oy) * z - s.ScrollY);
        // y grows with j, and x with i, so the first cell past the edge ends its loop.
        if (y >= pic.H) break;
        for (int i = firstI; i < 18 * k * 2; ++i) {
            const int x = R((i * cellW + ox) * z - s.ScrollX);
            if (x >= pic.W) break;
            // Taken at the middle of the cell, because a corner lies on the border between cells
            // and rounding could name a neighbour.
            const std::string loc = LocatorOf(lon0 + i * degW + degW / 2, lat0 - j * degH - degH / 2);
            std::string text;
            if (dl && k > 1) {
                if (z <= 0.15) continue;
                // Subsquares are named only along the rim of their square, where one of the
                // letters is A or X. The first column shows the whole locator, the others just the
                // last two characters.
                if (loc[4] != 'A' && loc[4] != 'X' && loc[5] != 'A' && loc[5] != 'X') continue;
                text = loc[4] == 'A' ? loc : loc.substr(4, 2);
            } else if (k == 1) {
                text = dl ? loc.substr(0, 4) : loc.substr(0, 2);
            } else {
                // Between these zooms only the lowest and highest row of squares in a field,
                // digits 0 and 9, is named, which thins out the labels.
                if (!dl && z > 0.3 && z < 0.5 && loc[3] != '0' && loc[3] != '9') continue;
                text = loc.substr(0, 4);
            }
            Text(p, x + 2, y + 1, text);
        }
    }
}

// Zone labels of QVZIC, read once.
struct TZoneLabel {
    // 'c' marks a CQ zone label and 'i' an ITU one; DrawZones selects by it.
    char Kind;
    std::string Text;
    float Lon, Lat;
};
std::vector<TZoneLabel> ZoneLabels;
uint32_t ZoneLabelsGeneration = 0;

const std::vector<TZoneLabel>& LoadZoneLabels() {
    if (ZoneLabelsGeneration == MapViews.SourceGeneration) return ZoneLabels;
    // Stored before the file is opened, so after a failed open the empty list stays in use until
    // the generation changes again.
    ZoneLabelsGeneration = MapViews.SourceGeneration;
    ZoneLabels.clear();
    if (!DbEngineRunning() || !OpenZoneFile()) return ZoneLabels;
    ZoneFile->ReadFirst(2);
    while (DbShellStatus == 0) {
        const uint8_t* r = ZoneBuffer;
        ZoneLabels.push_back(
            {static_cast<char>(r[8]), TrimBlanks(Str(r + 9, 3)), Single(r + 13), Single(r + 17)});
        ZoneFile->ReadNext(2);
    }
    CloseZoneFile();
    return ZoneLabels;
}

// Works only on the rectangular world map from zoom 0.02. Outlines are stored as fractions of the
// map, so the visible part is worked out in fractions too, and an outline is converted to pixels
// only when its bounding box meets that part.
void DrawZones(int slot, TMapPictures& pic, const TMapLayers& layers, bool cq) {
    TMapViewSlot& s = MapViews[slot];
    if (layers.DL || s.Projection != mpRectangular || s.Zoom < 0.02) return;
    const TMapSources& src = MapViews.Sources;
    const size_t count = cq ? src.CqZoneCount : src.ItuZoneCount;
    if (count == 0 || (cq ? src.CqZones == nullptr : src.ItuZones == nullptr)) return;
    const double mw = s.Zoom * MapWorldWidth, mh = s.Zoom * MapWorldWidth / MapWorldAspect;
    // With a map 2000 pixels wide, ScrollX 500 and a picture 1000 wide, the visible part runs from
    // 0.25 to 0.75.
    const double left = s.ScrollX / mw, top = s.ScrollY / mh, right = (s.ScrollX + pic.W) / mw,
                 bottom = (s.ScrollY + pic.H) / mh;
    QPainter& p = *pic.Painter;
    for (size_t e = 0; e < count; ++e) {
        int32_t n = 0;
        float re = 0, be = 0, le = 0, te = 0;
        const uint8_t* points = nullptr;
        if (cq) {
            const uint8_t* entry = src.CqZones + e * 64049;
            n = std::clamp(Int(entry + 4), 0, 500);
            re = Single(entry + 17);
            be = Single(entry + 21);
            le = Single(entry + 25);
            te = Single(entry + 29);
            points = entry + 49;
        } else {
            const int32_t* entry = src.ItuZones + e * 505;
            // An entry has 505 four-byte values: the count, four bounds and 250 points of two
            // singles, 1 + 4 + 500. The clamp keeps the loop inside the entry even if the count is
            // damaged.
            n = std::clamp(entry[0], 0, 250);
            std::memcpy(&re, entry + 1, 4);
            std::memcpy(&be, entry + 2, 4);
            std::memcpy(&le, entry + 3, 4);
            std::memcpy(&te, entry + 4, 4);
            points = reinterpret_cast<const uint8_t*>(entry + 5);
        }
        // The box test is negated as a whole, so a bound that is not a number drops the outline as
        // well.
        if (n < 2 || !(le < right && re > left && te < bottom && be > top)) continue;
        QPolygon poly;
        for (int k = 0; k < n; ++k)
            poly.append(QPoint(R(Single(points + 8 * k) * mw - s.ScrollX),
                               R(Single(points + 8 * k + 4) * mh - s.ScrollY)));
        TColor neighbour = 0;
        MapDrawPolygon(slot, p, poly, cq ? 101 : 102, 0, false, true, re - le, neighbour, layers);
    }
    // Labels follow in a second pass, so no outline of this layer is drawn across them.
    SetFont(p, "MS Sans Serif", 8);
    SetPen(p, PoliticalEntry(cq ? 14 : 15), 1);
    for (const TZoneLabel& label : LoadZoneLabels()) {
        if (label.Kind != (cq ? 'c' : 'i')) continue;
        int x = 0, y = 0;
        MapLatLonToPixel(slot, label.Lon, label.Lat, x, y);
        if (MapPointInView(x, y, pic.W, pic.H)) Text(p, x, y, label.Text);
    }
}

std::string Spaced(const std::string& text) {
    std::string out;
    for (char ch : text) {
        out += ch;
        out += ' ';
    }
    return out;
}

// The place entry's shown-from value: a single, or a whole number that a text list stored there.
double MinPercentOf(const uint8_t* entry) {
    const float f = Single(entry + 55);
    const int32_t i = Int(entry + 55);
    // A small whole number read as a single is a vanishing value: 20 comes out near 2.8e-44. Below
    // 1e-30 the same bytes are therefore taken as an integer if it lies between 1 and 99999; a
    // real 0 stays 0.
    if (std::fabs(f) < 1e-30f && i > 0 && i < 100000) return i;
    return f;
}

// Prefix position records of QVPRP, read once.
struct TPrefixPosition {
    int32_t Number;
    std::string Text;
    int32_t OffsetX, OffsetY, FontSize;
    float Lon, Lat;
    std::string EntityPrefix;
};
std::vector<TPrefixPosition> PrefixPositions;
uint32_t PrefixPositionsGeneration = 0;

const std::vector<TPrefixPosition>& LoadPrefixPositions() {
    // Same rule as for the zone labels: one read per generation, with an empty list kept after a
    // failed open.
    if (PrefixPositionsGeneration == MapViews.SourceGeneration) return PrefixPositions;
    PrefixPositionsGeneration = MapViews.SourceGeneration;
    PrefixPositions.clear();
    if (!DbEngineRunning() || !OpenPrefixPositionFile()) return PrefixPositions;
    PrefixPositionFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        TPrefixPositionRecord r;
        std::memcpy(&r, PrefixPositionBuffer, sizeof r);
        PrefixPositions.push_back({r.Number, Str(r.Text, 10), r.OffsetX, r.OffsetY, r.FontSize, r.Longitude,
                                   r.Latitude, Str(r.Prefix, 6)});
        PrefixPositionFile->ReadNext(1);
    }
    ClosePrefixPositionFile();
    return PrefixPositions;
}

// A label on a globe or azimuthal view stays only when both its corners lie on the disc and its
// top-left point maps back into the view.
bool LabelOnDisc(int slot, int a, int b, int w, int h, int viewW, int viewH) {
    if (!MapPointOnGlobe(slot, a, b) || !MapPointOnGlobe(slot, a + w, b + h)) return false;
    double lon = 0, lat = 0;
    if (!MapPixelToLatLon(slot, a, b, false, lon, lat)) return false;
    int x = 0, y = 0;
    MapLatLonToPixel(slot, lon, -lat, x, y);
    return MapPointInView(x, y, viewW, viewH);
}

} // namespace

TMapGridFont MapDegreeGridFont(double zoom) {
    if (zoom < 0.01) return {};
    if (zoom < 0.015) return {true, "Small Fonts", 6};
    return {true, "MS Sans Serif", 8};
}

// Follows the formula and the low-zoom thinning of GridStep at step 1 on the world map, so the two
// must change together. At zoom 0.1 without scroll the meridian -160 lies at x = 63.
std::vector<int> MapGridMeridians(int slot, int w) {
    const TMapViewSlot& s = MapViews[slot];
    std::vector<int> out;
    for (int i = 1; i <= 36; ++i) {
        if (s.Zoom < 0.1 && i % 2 == 0) continue;
        const int x = R(((i - 1) * 720.0 + 630) * s.Zoom - s.ScrollX);
        if (x > 0 && x < w) out.push_back(-160 + (i - 1) * 10);
    }
    return out;
}

// The 10-degree lines come first, and only they get labels. Finer lines follow by zoom: every 5
// degrees between 0.1 and 0.2, every 2 from 0.2, every single degree above 0.4. On the DL map the
// same steps divide one degree instead of ten.
void MapDrawDegreeGrid(int slot, TMapPictures& pic, const TMapLayers& layers) {
    TMapViewSlot& s = MapViews[slot];
    const TMapGridFont font = MapDegreeGridFont(s.Zoom);
    if (!font.Drawn) return;
    const double z = s.Zoom;
    QPainter& p = *pic.Painter;
    // GlobeGridStep writes no labels, so the frame's font and pen are prepared only for the
    // rectangular map.
    const bool labels = pic.FramePainter != nullptr && s.Projection == mpRectangular;
    if (labels) {
        SetFont(*pic.FramePainter, font.Name, font.Size);
        SetPen(*pic.FramePainter, clWhite, 1);
    }
    int width = z > 0.1 ? 2 : 1;
    SetPen(p, PoliticalEntry(12), width);
    auto step = [&](int n, bool withLabels) {
        if (s.Projection == mpRectangular || layers.DL)
            GridStep(slot, pic, layers, n, withLabels);
        else
            GlobeGridStep(slot, pic, n);
    };
    step(1, labels);
    if (z > 0.1 && z < 0.2) {
        SetPen(p, PoliticalEntry(12), 1);
        step(2, false);
    } else if (z >= 0.2 && z < 0.4) {
        step(5, false);
    } else if (z > 0.4) {
        if (z >= 0.5 && !layers.DL) {
            SetPen(p, PoliticalEntry(12), 2);
            step(2, false);
        }
        step(10, false);
    }
}

void MapDrawLocatorGrid(int slot, TMapPictures& pic, const TMapLayers& layers) {
    // What this layer shows depends on the map: nothing on the globe, distance rings on the
    // azimuthal map, locator cells on the flat ones.
    TMapViewSlot& s = MapViews[slot];
    if (s.Projection == mpGlobe && !layers.DL) return;
    const double z = s.Zoom;
    if (z < 0.02 && s.Projection != mpAzimuthal) return;
    QPainter& p = *pic.Painter;
    // Locator statistics only on the atlas, under the grid lines.
    const bool locStat = slot == 1 && layers.LocStat;
    if (layers.DL) {
        if (locStat) MapLocatorStatistics(slot, pic, true);
        SetPen(p, PoliticalEntry(13), z > 0.17 ? 2 : 1);
        LocatorLines(slot, pic, true, 1);
        if (z > 0.17) {
            SetPen(p, PoliticalEntry(13), 1);
            LocatorLines(slot, pic, true, 24);
        }
        // Names change to the finer cells at zoom 0.3, later than the lines, which do so above
        // 0.17 here and above 0.12 on the world map, because a name needs more room than a line.
        LocatorLabels(slot, pic, true, z < 0.3 ? 1 : 24);
        return;
    }
    if (s.Projection == mpAzimuthal) {
        MapDrawDistanceRings(slot, pic, z <= 0.1 ? 1 : 2);
        return;
    }
    if (locStat) MapLocatorStatistics(slot, pic, false);
    SetPen(p, PoliticalEntry(13), z > 0.45 ? 3 : z > 0.12 ? 2 : 1);
    LocatorLines(slot, pic, false, 1);
    if (z > 0.12) {
        SetPen(p, PoliticalEntry(13), 1);
        LocatorLines(slot, pic, false, 10);
    }
    LocatorLabels(slot, pic, false, z < 0.3 ? 1 : 10);
}

// e sets the density: 1 gives 12 spokes and 6 rings 3000 km apart, 2 gives 24 spokes and 12 rings
// 1500 km apart. The outermost ring is at 18000 km either way. The result counts what was drawn.
TMapRingCount MapDrawDistanceRings(int slot, TMapPictures& pic, int e) {
    TMapViewSlot& s = MapViews[slot];
    TMapRingCount count;
    QPainter& p = *pic.Painter;
    double mw = 0, mh = 0;
    MapWorldSize(slot, mw, mh);
    const double r = mh * HalfEarthCircumferenceKm / EarthCircumferenceKm;
    const double cx = mw / 2 - s.ScrollX, cy = mh / 2 - s.ScrollY;
    int px = 0, py = 0;
    MapLatLonToPixel(slot, MapFractionToLon(s.CentreX), MapFractionToLat(s.CentreY), px, py);
    SetPen(p, clBlack, 1);
    SetFont(p, "Arial", 8);
    for (int g = 1; g <= 12 * e; ++g) {
        const double a = g * 360.0 / (12 * e) * Rad;
        p.drawLine(px, py, R(std::cos(a) * r + cx), R(std::sin(a) * r + cy));
        ++count.Spokes;
    }
    p.setBrush(Qt::NoBrush);
    // The map's height stands for the full circumference, so distance grows evenly from the
    // centre: at a height of 400, a quarter of the way round the earth is 100 pixels.
    const double perKm = mh / EarthCircumferenceKm;
    for (int g = 1; g <= 6 * e; ++g) {
        const double km = g * 3000.0 / e;
        // Black falls on every 6000 km for both densities: every second ring at 3000 km steps,
        // every fourth at 1500.
        SetPen(p, g % (2 * e) == 0 ? clBlack : static_cast<TColor>(8421504), 1);
        const double rr = km * perKm;
        p.drawEllipse(QPointF(cx, cy), rr, rr);
        ++count.Rings;
        count.RingKm.push_back(static_cast<int>(km));
    }
    // Labels: a bearing per spoke, each distance once over all spokes.
    std::vector<bool> distanceDone(static_cast<size_t>(130 * e + 1), false);
    const QFontMetrics m(p.font());
    for (int g = 12 * e; g >= 1; --g) {
        const double aDeg = g * 360.0 / (12 * e);
        // Angles start at the right and run clockwise, because y points down, while bearings start
        // at the top. Angle 0 is bearing 90; angle 270 becomes 360 and then 0.
        int bearing = R(aDeg) + 90;
        if (bearing > 359) bearing -= 360;
        bool bearingDone = false;
        // Tries positions from 19500 km inwards, 150 / e km apart, and takes the first where the
        // text fits the picture, so an enlarged map still shows bearings near its edge.
        for (int k = 130 * e; k >= 1 && !bearingDone; --k) {
            const double km = k * 150.0 / e;
            const double rr = km * perKm;
            const double x = std::cos(aDeg * Rad) * rr + cx, y = std::sin(aDeg * Rad) * rr + cy;
            std::string text = std::to_string(bearing);
            if (s.Zoom >= 0.1) text += " grd";
            TColor colour = clRed;
            // A distance is added where the position falls on a ring, 20 * 150 / e km. It is
            // marked as done only after the text is painted, so a position that did not fit leaves
            // the distance free for another spoke.
            const bool distance =
                k % 20 == 0 && s.Zoom > 0.05 && bearing != 90 && !distanceDone[static_cast<size_t>(k)];
            if (distance) text += " / " + std::to_string(static_cast<int>(km)) + " km";
            const int tw = m.horizontalAdvance(ToQt(text)), th = m.height();
            int tx = R(x) - tw / 2, ty = R(y) - th / 2;
            // Text over the top or bottom edge is moved in by one text height. If it still sticks
            // out, or passes a side, the next position inwards is tried.
            if (ty < 0) ty += th;
            if (ty + th > pic.H) ty -= th;
            if (tx < 0 || ty < 0 || tx + tw > pic.W || ty + th > pic.H) continue;
            SetPen(p, colour, 1);
            Text(p, tx, ty, text);
            bearingDone = true;
            if (distance) distanceDone[static_cast<size_t>(k)] = true;
        }
    }
    return count;
}

void MapDrawCqZones(int slot, TMapPictures& pic, const TMapLayers& layers) {
    DrawZones(slot, pic, layers, true);
}
void MapDrawItuZones(int slot, TMapPictures& pic, const TMapLayers& layers) {
    DrawZones(slot, pic, layers, false);
}

bool MapPointOnGlobe(int slot, int x, int y) {
    const TMapViewSlot& s = MapViews[slot];
    double mw = 0, mh = 0;
    MapWorldSize(slot, mw, mh);
    if (mh <= 0) return false;
    // a is the height on the disc in radii, and c the half width of the disc there. With a map of
    // 200 by 200 and no scroll, y 160 gives a = 0.6 and c = 0.8; x 170 gives b = 0.7 / 0.8 =
    // 0.875, inside, while x 185 gives 1.06, outside.
    const double a = (y + s.ScrollY - mh / 2) / (mh / 2);
    if (a > 1 || a < -1) return false;
    const double c = std::cos(std::asin(a));
    if (c <= 0) return false;
    const double b = (x + s.ScrollX - mw / 2) / (mh / 2) / c;
    return b > -1 && b < 1;
}

void MapDrawWorldPlaces(int slot, TMapPictures& pic, const TMapLayers& layers) {
    TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    const TMapSources& src = MapViews.Sources;
    if (z < 0.02 || s.Projection == mpAzimuthal || src.WorldPlaces == nullptr) return;
    QPainter& p = *pic.Painter;
    const TColor dotColour = layers.Physis ? PhysicalEntry(10) : PoliticalEntry(10);
    const TColor textColour = layers.Physis ? PhysicalEntry(11) : PoliticalEntry(11);
    for (size_t n = 0; n < src.WorldPlaceCount; ++n) {
        const uint8_t* e = src.WorldPlaces + n * 80;
        if (e[0] == 0) continue;
        const double minPercent = MinPercentOf(e);
        // A place shows once zoom * 200 reaches its stored value: 30 needs zoom 0.15.
        if (z * 200 < minPercent) continue;
        int px = 0, py = 0;
        MapLatLonToPixel(slot, Single(e + 59), Single(e + 63), px, py);
        if (!MapPointInView(px - 1, py - 1, pic.W, pic.H) || !MapPointInView(px + 1, py + 1, pic.W, pic.H))
            continue;
        const uint8_t kind = e[79];
        // Kinds 1, 3, 5 and 6 appear on the physical map only.
        if (!layers.Physis && (kind == 1 || kind == 3 || kind == 5 || kind == 6)) continue;
        const std::string name = Str(e, 54);
        const float size = Single(e + 75);
        const double f = size >= 4 ? 4.1 : size > 1 ? 1.1 : size > 0.5 ? 0.6 : size > 0.1 ? 0.2 : 0.05;
        // The radius follows the square root of the size class, the zoom and the view's width.
        // Size 5 falls into class 4.1; at zoom 0.5 and a width of 850 that is 2.02 * 0.5 * 8,
        // rounded to 8. It never drops below 1 pixel.
        const int r = std::max(1, R(std::sqrt(f) * z * 8 * s.ViewRect.Width / 850));
        if (s.Projection == mpGlobe &&
            (!MapPointOnGlobe(slot, px - 1, py - 1) || !MapPointOnGlobe(slot, px + 1, py + 1)))
            continue;
        if (kind == 0 || kind == 10) {
            const bool maroon = r > 1 && (size > 4 || (size > 0.5 && size <= 1));
            SetPen(p, maroon ? clMaroon : dotColour, 1);
            p.setBrush(MapQColor(dotColour));
            if (r > 1 && size > 1)
                p.drawRect(px - r, py - r, 2 * r, 2 * r);
            else
                p.drawEllipse(px - r, py - r, 2 * r, 2 * r);
        }
        // The dot is already painted at this point; only the name is left out.
        if (name == "Jersey") continue;
        const int big = z >= 0.65 ? 10 : 8;
        std::string text = name;
        TColor colour = textColour;
        switch (kind) {
        case 0:
        case 10:
            if (z >= 0.65) {
                if (size > 4) {
                    SetFont(p, "Times New Roman", 14, fsBold);
                    text = UpperCaseDe(name);
                } else if (size > 1) {
                    SetFont(p, "Times New Roman", 14, fsBold);
                } else if (size > 0.5) {
                    SetFont(p, "Arial", 12, fsBold);
                } else if (size <= 0.1) {
                    SetFont(p, "Arial", 10);
                } else {
                    SetFont(p, "Arial", big, fsBold);
                }
            } else {
                SetFont(p, "Arial", big);
            }
            break;
        case 1:
        case 3:
            SetFont(p, "Arial", big, fsItalic);
            colour = clNavy;
            break;
        case 2:
        case 4:
            SetFont(p, "Arial", big, fsItalic);
            break;
        case 5:
        case 6: {
            // The name grows as the zoom passes the value from which it shows: at four times that
            // value the root is 2 and the size 16. A result of 9 falls back to 8, so sizes go from
            // 8 straight to 10.
            int fs = minPercent > 0 ? R(std::sqrt(z * 200 / minPercent) * 8) : 8;
            if (fs < 10) fs = 8;
            SetFont(p, "Arial", fs);
            if (kind == 6) colour = clNavy;
            text = Spaced(name);
            break;
        }
        case 7:
            SetFont(p, "Times New Roman", 12, fsItalic);
            colour = clBlack;
            text = Spaced(UpperCaseDe(name));
            break;
        default:
            SetFont(p, "Arial", big);
            break;
        }
        const int tx = px + Int(e + 67), ty = py + Int(e + 71);
        if (s.Projection == mpGlobe) {
            const int tw = TextWidth(p, text), th = TextHeight(p);
            // The text is not clipped to the disc, so both its top-left and its bottom-right
            // corner must lie on it.
            if (!MapPointOnGlobe(slot, tx, ty) || !MapPointOnGlobe(slot, tx + tw, ty + th)) continue;
        }
        SetPen(p, colour, 1);
        Text(p, tx, ty, text);
    }
}

bool MapDLPlaceShown(int slot, int32_t rank, double zoom, double ratio, int viewHeight) {
    // Lower ranks show earlier, and 0 counts as 8. With a ratio of 6.4, rounded to 6, slot 1 at a
    // low zoom shows ranks up to 6. Slot 2 in a view under 300 pixels high doubles the rank and
    // asks for less than 6, so rank 2 shows and rank 3 does not.
    if (rank == 0) rank = 8;
    const int v = R(ratio);
    if (slot == 2) {
        const int m = viewHeight < 300 ? 2 : 1;
        return rank * m < v;
    }
    if (zoom > 0.6) return true;
    if (SmallPlacesOption && UseFennickOption && zoom > 0.45) return rank <= 16;
    return rank <= v;
}

void MapDrawDLPlaces(int slot, TMapPictures& pic, const TMapLayers& layers) {
    TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    const TMapSources& src = MapViews.Sources;
    if (!layers.DL || z < 0.04 || src.DlPlaces == nullptr) return;
    const double v = MapZoomRatio(slot, true);
    const int m = slot == 2 && s.ViewRect.Height < 300 ? 2 : 1;
    QPainter& p = *pic.Painter;
    for (size_t n = 1; n < src.DlPlaceCount; ++n) {
        const uint8_t* e = src.DlPlaces + n * 80;
        if (e[0] == 0) continue;
        int32_t rank = Int(e + 55);
        if (rank == 0) rank = 8;
        if (!MapDLPlaceShown(slot, rank, z, v, s.ViewRect.Height)) continue;
        // Same origin and scale as the DL grid: longitude 10 gives 4 * 783 + 300 = 3432 units, or
        // 1716 pixels at zoom 0.5 without scroll.
        const double x = ((Single(e + 59) - 6) * 783 + 300) * z - s.ScrollX;
        const double y = ((55 - Single(e + 63)) * 1306 - 10) * z - s.ScrollY;
        if (!(x > 0 && x < pic.W && y > 0 && y < pic.H)) continue;
        const float size = Single(e + 75);
        if (rank > 1 && size <= 0.1) {
            // The dot shrinks with the rank: zoom 0.5 and rank 2 with m 1 give the root of 16, a
            // radius of 4.
            const int r = std::max(1, R(std::sqrt(z * 64 / (rank * m))));
            SetPen(p, DlEntry(13), 1);
            p.setBrush(MapQColor(DlEntry(13)));
            p.drawEllipse(R(x) - r, R(y) - r, 2 * r, 2 * r);
        }
        std::string text = Str(e, 54);
        if (z >= 0.65) {
            if (size > 0.5) {
                SetFont(p, "Times New Roman", 15, fsBold);
                text = UpperCaseDe(text);
            } else if (size > 0.1) {
                SetFont(p, "Times New Roman", 13, fsBold);
                text = UpperCaseDe(text);
            } else if (size <= 0.01) {
                SetFont(p, "Arial", 10);
            } else if (size <= 0.05) {
                SetFont(p, "Arial", 10, fsBold);
            } else {
                SetFont(p, "Times New Roman", 13, fsBold);
            }
        } else {
            // At lower zoom the rank sets the size of the name: ratio 12 and rank 2 with m 1 give
            // the root of 144, so 12 points, with 8 as the least.
            SetFont(p, "MS Sans Serif", std::max(8, R(std::sqrt(v / (rank * m) * 24))));
        }
        SetPen(p, rank == 1 ? DlEntry(15) : DlEntry(14), 1);
        Text(p, R(x) + Int(e + 67), R(y) + Int(e + 71), text);
    }
}

void MapDrawLighthouses(int slot, TMapPictures& pic, const TMapLayers&) {
    TMapViewSlot& s = MapViews[slot];
    const TMapSources& src = MapViews.Sources;
    if (s.Zoom <= 0.1 || src.Lighthouses == nullptr) return;
    QPainter& p = *pic.Painter;
    for (size_t n = 0; n < src.LighthouseCount; ++n) {
        const uint8_t* e = src.Lighthouses + n * 93;
        const float lon = Single(e + 85), lat = Single(e + 89);
        if (lon == 0 || lat == 0) continue;
        int px = 0, py = 0;
        MapLatLonToPixel(slot, lon, lat, px, py);
        if (!MapPointInView(px, py, pic.W, pic.H)) continue;
        SetPen(p, clRed, 1);
        p.setBrush(QColor(255, 255, 255));
        // Below zoom 0.35 a lighthouse is a plain dot. From there on it is a tower of four bands,
        // 3 pixels wide and 8 high, standing on the position.
        if (s.Zoom < 0.35) {
            p.drawEllipse(px - 1, py - 1, 2, 2);
            continue;
        }
        p.setPen(Qt::NoPen);
        const TColor bands[4] = {clRed, clSilver, clRed, clSilver};
        for (int b = 0; b < 4; ++b)
            p.fillRect(QRect(px - 1, py - 2 - 2 * b, 3, 2), MapQColor(bands[b]));
        QImage& img = *pic.Map;
        auto dot = [&](int x, int y, TColor c) {
            // A tower near the edge can reach beyond the picture, so pixels outside the image are
            // skipped.
            if (img.valid(x, y)) img.setPixelColor(x, y, MapQColor(c));
        };
        for (int dy : {1, 2, 5, 6})
            dot(px + 1, py - dy, 128);
        for (int dy : {3, 4})
            dot(px + 1, py - dy, 8421504);
        for (int dy : {3, 4, 7, 8})
            dot(px - 1, py - dy, 8421504);
        dot(px + 1, py - 8, clYellow);
    }
}

void MapDrawPrefixLabels(int slot, TMapPictures& pic, const TMapLayers& layers) {
    TMapViewSlot& s = MapViews[slot];
    // Cleared before the zoom test, so that a drawing that shows no prefixes does not leave the
    // labels of the last one behind.
    MapClearTempLabels(slot);
    const double z = s.Zoom;
    const bool round = s.Projection != mpRectangular;
    if (!((z >= 0.05 || s.Projection == mpAzimuthal) && z >= 0.01) || layers.DL) return;
    TWinControl* parent = s.ParentCtl != nullptr ? s.ParentCtl : s.Host;
    const int left0 = s.ViewImage ? s.ViewImage->Left() : 0, top0 = s.ViewImage ? s.ViewImage->Top() : 0;
    const std::string ownPrefix = Str(s.EntityRecord.Prefix, 6);
    QPainter& p = *pic.Painter;
    for (const TPrefixPosition& r : LoadPrefixPositions()) {
        int px = 0, py = 0;
        MapLatLonToPixel(slot, r.Lon, r.Lat, px, py);
        // Offsets are stored for zoom 0.35 and scale with it: 14 becomes 28 pixels at zoom 0.7.
        const int a = R(r.OffsetX * z / 0.35 + px), b = R(r.OffsetY * z / 0.35 + py);
        if (!MapPointInView(a, b, pic.W, pic.H)) continue;
        double f = z / 0.35;
        // Above zoom 0.35 the text grows only with the square root: zoom 1.4 gives 4, then 2, so a
        // stored size of 10 becomes 20. Stored sizes below 8 count as 8.
        if (f > 1) f = std::sqrt(f);
        const int size = r.FontSize < 8 ? R(f * 8) : R(f * r.FontSize);
        // Tested on the scaled size, before the limits below raise it. A stored 8 therefore
        // appears from a zoom of about 0.33, and on the azimuthal map from about 0.2.
        if (size <= (s.Projection == mpAzimuthal ? 4 : 7)) continue;
        const std::string text = layers.PrefixMode == 14 ? r.EntityPrefix : r.Text;
        TFont font;
        font.SetName("Arial");
        font.SetSize(round ? (s.Projection == mpGlobe ? std::min(size, 12) : 8) : std::max(size, 8));
        const QFontMetrics m(font.ToQFont());
        const int w = m.horizontalAdvance(ToQt(text)) + 4, h = m.height();
        // A label running over the map's edge would lie on the frame or the scroll bars.
        if (!round && (a + w > pic.W || b + h > pic.H)) continue;
        // The map colour under the label's corner gives both text colours on the flat map:
        // slightly darkened for the shadow painted into the picture, halved for the label above
        // it.
        const TColor under = MapPixelColour(*pic.Map, a, b);
        if (!round) {
            SetFont(p, "Arial", size);
            SetPen(p, MapScaleColour(under, 0.9), 1);
            Text(p, a + R(size / 8.0), b + R(size / 8.0), text);
        }
        // Without a window there is nothing to hold a label, so just the shadow text stays in the
        // picture.
        if (parent == nullptr) continue;
        auto label = std::make_unique<TLabel>(parent);
        label->SetCaption(text);
        label->SetTag(r.Number + 200000);
        label->SetTransparent(true);
        SetControlCursor(*label, crHandPoint);
        label->Font().SetName("Arial");
        label->Font().SetSize(font.Size());
        label->Font().SetColor(r.EntityPrefix == ownPrefix && !ownPrefix.empty() ? clRed
                               : round                                           ? clBlack
                                       : MapScaleColour(under, 0.5));
        label->SetBounds(left0 + a, top0 + b, w, h);
        // A label off the disc is hidden but still kept in the slot's list.
        if (round && !LabelOnDisc(slot, a, b, w, h, pic.W, pic.H)) label->SetVisible(false);
        s.TempLabels.push_back(std::move(label));
    }
}

void MapClearTempLabels(int slot) {
    TMapViewSlot& s = MapViews[slot];
    // The list owns its labels, so clearing it also deletes the controls.
    s.TempLabels.clear();
}
