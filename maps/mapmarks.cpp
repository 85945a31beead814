/*
 * Turns a target on the map (an entity, a region, a locator or a marked position) into zoom and
 * scroll values of one view slot, then draws what marks it. The bounds methods fill the slot's
 * EntityBox, which the zoom methods and the entity mark read afterwards, so bounds must be found
 * first. Centring on a locator stores the mark that the mark drawing and the pulse use later.
 * While PulseOn is set, the drawing methods leave out the ellipse and store only a screen
 * position, from which MapPulseTick animates a small picture. Night shading works apart from this,
 * pixel by pixel on a copy of the finished map.
 */
#include "maps/mapmarks.h"

#include "components/locator.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "engine/opdate.h"
#include "maps/mapbase.h"
#include "maps/mapstyle.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Rad = Pi / 180.0;
// One locator field as a fraction of the world map: 20 of 360 degrees across and 10 of 180 degrees
// down are both 1/18.
constexpr double F18 = 1.0 / 18;

// Reads a string stored with its length in the first byte. The cap at max keeps a larger length
// byte from reading past the field, which must hold max + 1 bytes.
std::string Str(const uint8_t* p, size_t max) {
    return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], max));
}

int R(double v) {
    return static_cast<int>(std::lround(v));
}

void SetZoomLabel(int slot, TLabel* label) {
    if (label != nullptr) label->SetCaption(MapZoomText(MapViews[slot].Zoom));
}

// Upper limit of the zoom by the parent's width: 800 pixels allow 0.5, 1600 allow 1.0. Without a
// parent the value is so large that std::min never picks it.
double ParentWidthLimit(const TMapViewSlot& s) {
    return s.ParentCtl != nullptr ? s.ParentCtl->Width() / 1600.0 : 1e9;
}

// A locator field's column (k) as the world map counts it from 160 degrees west.
int FieldColumn(char c1) {
    // Field A spans 180 to 160 degrees west and so lies at the right edge as column 17, while B is
    // column 0 and J column 8. Expects an upper-case letter.
    return c1 == 'A' ? 17 : c1 - 'B';
}

} // namespace

// The outputs are written only on success, so a caller's earlier values survive an empty or
// invalid locator.
bool MapLocatorPosition(const std::string& locator, double& lon, double& lat) {
    TLocatorCoords c;
    if (locator.empty() || !LocatorToCoords(locator, c, false)) return false;
    // fabs makes a western longitude negative whichever sign the conversion delivered.
    lon = c.EastWest == 'W' ? -std::fabs(c.Longitude) : c.Longitude;
    lat = c.Latitude;
    return true;
}

// Joins the boxes of the entity's political polygons into one box in fractions of the map (0 to
// 1). Callers must heed the result: false means that EntityBox describes no entity.
bool MapEntityBounds(int slot) {
    TMapViewSlot& s = MapViews[slot];
    TMapBox& box = s.EntityBox;
    // Starts inverted, outside the 0 to 1 range, so the first matching polygon replaces all four
    // limits through min and max.
    box = {2, -1, 2, -1};
    const std::string prefix = Str(s.EntityRecord.Prefix, 6);
    const std::string dxcc = Str(s.EntityRecord.DxccPrefix, 6);
    // These exceptions, and the prefixes below, return with the inverted box still in place.
    // Outside the azimuthal projection its negative width sends MapZoomToEntity to MapZoomToFit.
    if (prefix == "EA9" || prefix == "JD1") return false;
    for (const char* p : {"KH6", "KH7K", "KH8", "ZK1N", "ZK1S", "3D2"})
        if (dxcc == p) return false;
    bool found = false;
    const TMapSources& src = MapViews.Sources;
    const int32_t entity = s.EntityRecord.EntityNumber;
    if (src.Data[MapSetPolitical] != nullptr) {
        // Every record to the end of the data (the walk used to stop 100000 bytes early).
        size_t pos = 0;
        TMapPolygonRecord r;
        while (MapReadPolygon(src, MapSetPolitical, pos, r)) {
            // An all-zero record marks the end of the data; walking on would read filler as
            // polygons.
            if (r.Count == 0 && r.XMin == 0 && r.XMax == 0 && r.YMin == 0 && r.YMax == 0) break;
            double x1 = r.XMin, x2 = r.XMax, y1 = r.YMin, y2 = r.YMax;
            // A polygon touching both map edges gets its ends swapped, so that it can't stretch
            // the box over the whole map: 0.05 to 0.95 offers 0.95 as its low end and 0.05 as its
            // high end.
            if (x1 < 0.1 && x2 > 0.9) std::swap(x1, x2);
            if (y1 < 0.1 && y2 > 0.9) std::swap(y1, y2);
            // For entity 6, polygons narrower than a twentieth of the map width are left out of
            // the box.
            if (r.Entity == entity && !(entity == 6 && x2 - x1 < 0.05)) {
                box.XMin = std::min(box.XMin, x1);
                box.XMax = std::max(box.XMax, x2);
                box.YMin = std::min(box.YMin, y1);
                box.YMax = std::max(box.YMax, y2);
                found = true;
            }
            // A record takes 28 bytes, then 8 for each counted point and one closing byte: 3
            // points give 28 + 24 + 1 = 53. A wrong step would misread every record after it.
            pos += 28 + static_cast<size_t>(r.Count) * 8 + 1;
        }
    }
    // A box without width or height gives no usable zoom and counts as not found.
    if (box.XMax - box.XMin == 0 || box.YMax - box.YMin == 0) found = false;
    if (!found) box = {0, 1, 0, 1};
    // An entity on both sides of the map edge keeps its larger side; the whole-map box stays whole.
    if (found && box.XMax - box.XMin > 0.9) {
        // Compares the strips left at the two edges: 0.01 to 0.95 becomes 0.95 to 1, while 0.03 to
        // 0.98 becomes 0 to 0.03.
        if (box.XMin <= 1 - box.XMax) {
            box.XMin = box.XMax;
            box.XMax = 1;
        } else {
            box.XMax = box.XMin;
            box.XMin = 0;
        }
    }
    return found;
}

// Fits the view to EntityBox, so MapEntityBounds has to run first. The unnamed flag has no effect
// here.
void MapZoomToEntity(int slot, bool, bool dl, TLabel* zoomLabel) {
    TMapViewSlot& s = MapViews[slot];
    const int vw = s.ViewRect.Width, vh = s.ViewRect.Height;
    const TMapBox& b = s.EntityBox;
    double bw = b.XMax - b.XMin, bh = b.YMax - b.YMin;
    // In the azimuthal projection size on screen follows distance from the centre, so the farthest
    // corner of the box, not its width in degrees, sets the zoom.
    if (s.Projection == mpAzimuthal && !dl) {
        const double lc = MapFractionToLon(s.CentreX), pc = MapFractionToLat(s.CentreY);
        double d = 0;
        for (double x : {b.XMin, b.XMax})
            for (double y : {b.YMin, b.YMax}) {
                double km = 0, bearing = 0;
                MapPointDistance(lc, pc, MapFractionToLon(x), MapFractionToLat(y), km, bearing);
                d = std::max(d, km);
            }
        // At least 1500 km stay in view, however close the entity lies to the centre.
        d = std::max(d, 1500.0);
        if (d > EarthCircumferenceKm) d = HalfEarthCircumferenceKm;
        bw = bh = d / EarthCircumferenceKm;
    }
    // The smaller of the two ratios lets the box fit both ways, up to MaxMapZoom. An empty or
    // inverted box leaves the zoom as it was.
    if (bw > 0 && bh > 0)
        s.Zoom = std::min({vw / (bw * MapWorldWidth), vh / (bh * MapWorldHeight), MaxMapZoom});
    // Scrolling to the box needs at least one pixel of it each way. The globe takes the other
    // branch whatever the box size and is turned by CentreX below.
    if (bw * s.Zoom * MapWorldWidth >= 1 && bh * s.Zoom * MapWorldHeight >= 1 && s.Projection != mpGlobe) {
        if (s.Projection == mpAzimuthal) {
            int px = 0, py = 0;
            // The pixel position already includes the current scroll, so only its distance from
            // the view's middle is added. The new zoom must be set before this call.
            MapLatLonToPixel(slot, MapFractionToLon(s.CentreX), MapFractionToLat(s.CentreY), px, py);
            s.ScrollX += px - vw / 2;
            s.ScrollY += py - vh / 2;
        } else {
            // The middle of the box in zoomed map pixels, less half the view, gives the scroll
            // that centres it.
            s.ScrollX = static_cast<int32_t>(s.Zoom * (bw / 2 + b.XMin) * MapWorldWidth - vw / 2.0);
            s.ScrollY = static_cast<int32_t>((bh / 2 + b.YMin) * s.Zoom * MapWorldHeight - vh / 2.0);
        }
    } else {
        MapZoomToFit(slot, dl, zoomLabel);
    }
    if (s.Projection == mpGlobe) s.CentreX = b.XMin + bw / 2;
    MapClampScroll(slot, dl);
    SetZoomLabel(slot, zoomLabel);
}

// Converts the record's two longitudes and two latitudes into EntityBox, with the same treatment
// of the map edges as MapEntityBounds.
bool MapRegionBounds(int slot, const uint8_t* record) {
    TMapViewSlot& s = MapViews[slot];
    TMapBox& box = s.EntityBox;
    box = {2, -1, 2, -1};
    // The lower zoom limit is applied before the record is looked at, so it holds even when no
    // record is found.
    if (s.Zoom < 0.16) s.Zoom = 0.16;
    if (record == nullptr) record = FnIotaMapBuffer;
    if (record == nullptr) return false;
    double l1, l2, p1, p2;
    // The doubles start at odd offsets, so they are copied bytewise instead of being read through
    // a misaligned pointer.
    std::memcpy(&l1, record + 11, 8);
    std::memcpy(&l2, record + 19, 8);
    std::memcpy(&p1, record + 27, 8);
    std::memcpy(&p2, record + 35, 8);
    // Ten degrees are 720 map pixels. Longitude 10 gives (18 - 1) * 720 + 630 = 12870 and latitude
    // 50 gives (5 - 1) * 720 + 35 = 2915, before the division by the map size.
    auto fx = [](double l) { return (((l + 170) / 10 - 1) * 720 + 630) / MapWorldWidth; };
    auto fy = [](double p) { return (((100 - p) / 10 - 1) * 720 + 35) / MapWorldHeight; };
    double x1 = fx(l1), x2 = fx(l2), y1 = fy(p1), y2 = fy(p2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 < 0.1 && x2 > 0.9) std::swap(x1, x2);
    if (y1 < 0.1 && y2 > 0.9) std::swap(y1, y2);
    // Longitudes west of 168.75 degrees west come out negative. When both ends do, the region
    // moves one map width to the right, where the map shows that strip.
    if (x1 < 0 && x2 < 0) {
        x1 += 1;
        x2 += 1;
    }
    box = {x1, x2, y1, y2};
    const bool found = x2 - x1 != 0 && y2 - y1 != 0;
    if (!found) box = {0, 1, 0, 1};
    if (found && box.XMax - box.XMin > 0.9) {
        if (box.XMin <= 1 - box.XMax) {
            box.XMin = box.XMax;
            box.XMax = 1;
        } else {
            box.XMax = box.XMin;
            box.XMin = 0;
        }
    }
    return found;
}

void MapZoomToRegion(int slot, bool, bool dl, TLabel* zoomLabel) {
    TMapViewSlot& s = MapViews[slot];
    const int vw = s.ViewRect.Width, vh = s.ViewRect.Height;
    const TMapBox& b = s.EntityBox;
    const double bw = b.XMax - b.XMin, bh = b.YMax - b.YMin;
    // fabs because MapRegionBounds can leave swapped ends, which make the width or height
    // negative. A zero size would divide by zero, so the zoom then stays.
    if (bw != 0 && bh != 0)
        s.Zoom =
            std::min({vw / std::fabs(bw * MapWorldWidth), vh / std::fabs(bh * MapWorldHeight), MaxMapZoom});
    s.ScrollX = static_cast<int32_t>((bw / 2 + b.XMin) * s.Zoom * MapWorldWidth - vw / 2.0);
    s.ScrollY = static_cast<int32_t>((bh / 2 + b.YMin) * s.Zoom * MapWorldHeight - vh / 2.0);
    if (s.Projection == mpGlobe) s.CentreX = b.XMin + bw / 2;
    if (s.Projection != mpRectangular) MapZoomToFit(slot, dl, zoomLabel);
    MapClampScroll(slot, dl);
    SetZoomLabel(slot, zoomLabel);
}

// Shows the locator in slot.Locator and marks it when it has at least four characters. A
// two-letter field is centred but gets no mark.
void MapCenterOnLocator(int slot, TCheckBox* locatorBox, TLabel* zoomLabel, bool dl) {
    TMapViewSlot& s = MapViews[slot];
    const int vw = s.ViewRect.Width, vh = s.ViewRect.Height;
    if (locatorBox != nullptr) {
        // The lock is held while the box changes, for handlers that test it before drawing.
        // Putting back the earlier value, not false, keeps a caller's own lock in force.
        const bool lock = s.RedrawLock;
        s.RedrawLock = true;
        locatorBox->SetChecked(true);
        s.RedrawLock = lock;
    }
    std::string& loc = s.Locator;
    if (dl) {
        if (loc.size() < 4) return;
        // Pads to six characters with the middle subsquare: JO31 becomes JO31M here and JO31MM in
        // the next line. The locator is a reference, so the slot keeps the padded form.
        if (loc.size() == 4) loc += "M";
        if (loc.size() == 5) loc += "M";
        s.Zoom =
            std::min({vh / (F18 * MapDlHeight), vw / (F18 * MapDlWidth), MaxMapZoom, ParentWidthLimit(s)});
        double lon = 0, lat = 0;
        // An invalid locator leaves the earlier mark and scroll alone; on the world map below, the
        // mark is cleared instead.
        if (MapLocatorPosition(loc, lon, lat)) {
            s.MarkLon = lon;
            s.MarkLat = lat;
            s.MarkOn = true;
            MapCenterOnMark(slot, dl, zoomLabel);
        }
        return;
    }
    if (loc.size() < 2) {
        s.MarkOn = false;
        SetZoomLabel(slot, zoomLabel);
        return;
    }
    const char c1 = loc[0], c2 = loc[1];
    const int k = FieldColumn(c1);
    if (loc.size() >= 4) {
        s.Zoom = std::min(
            {vw / (F18 * MapWorldWidth), vh / (F18 * MapWorldHeight), MaxMapZoom, ParentWidthLimit(s)});
        // Expects digits in the third and fourth places; each is a tenth of a field.
        const int d = loc[2] - '0', row = loc[3] - '0';
        // Puts the north-west corner of the square at the view's centre. JO31 lies 8 + 0.3 = 8.3
        // fields east of 160 west, which is 6 east, and 3 + 0.8 = 3.8 fields below the pole, which
        // is 52 north.
        const double x = F18 * k + 630 / MapWorldWidth + F18 * d / 10 - vw * 0.5 / (s.Zoom * MapWorldWidth);
        const double y = 35 / MapWorldHeight - (c2 - 64) * F18 + 1 + F18 * (9 - row) / 10 -
                         vh * 0.5 / (s.Zoom * MapWorldHeight);
        if (s.Projection == mpRectangular) {
            s.ScrollX = static_cast<int32_t>(x * s.Zoom * MapWorldWidth);
            s.ScrollY = static_cast<int32_t>(y * s.Zoom * MapWorldHeight);
        } else {
            MapZoomToFit(slot, dl, zoomLabel);
            if (s.Projection == mpGlobe) s.CentreX = F18 / 2 + x;
        }
    } else {
        const double x = F18 * k + 630 / MapWorldWidth;
        const double y = 35 / MapWorldHeight - (c2 - 64) * F18 + 1;
        s.Zoom = std::min({vw / (F18 * MapWorldWidth), vh / (F18 * MapWorldHeight), MaxMapZoom});
        if (s.Projection != mpRectangular) {
            MapZoomToFit(slot, dl, zoomLabel);
            if (s.Projection == mpGlobe) s.CentreX = F18 / 2 + x;
        } else {
            s.Zoom = std::min(s.Zoom, ParentWidthLimit(s));
            // x and y are the field's north-west corner; half a field more in each direction
            // centres its middle.
            s.ScrollX = static_cast<int32_t>((F18 / 2 + x) * s.Zoom * MapWorldWidth - vw / 2.0);
            s.ScrollY = static_cast<int32_t>((F18 / 2 + y) * s.Zoom * MapWorldHeight - vh / 2.0);
        }
    }
    MapClampScroll(slot, dl);
    // Cleared first, so that a short or invalid locator can't keep showing the mark of an earlier
    // one.
    s.MarkOn = false;
    double lon = 0, lat = 0;
    if (loc.size() >= 4 && MapLocatorPosition(loc, lon, lat)) {
        s.MarkLon = lon;
        s.MarkLat = lat;
        s.MarkOn = true;
    }
    SetZoomLabel(slot, zoomLabel);
}

void MapCenterOnMark(int slot, bool dl, TLabel* zoomLabel) {
    TMapViewSlot& s = MapViews[slot];
    const int vw = s.ViewRect.Width, vh = s.ViewRect.Height;
    if (s.Zoom < 0.16) s.Zoom = 0.16;
    if (dl) {
        // The DL map is linear, with 783 pixels per degree east of 6 and 1306 per degree south of
        // 55. At zoom 1 the point 10 east, 51 north lies at 4 * 783 + 300 = 3432 and 4 * 1306 - 10
        // = 5214.
        s.ScrollX = R(((s.MarkLon - 6) * 783 + 300) * s.Zoom - vw / 2.0);
        s.ScrollY = R(((55 - s.MarkLat) * 1306 - 10) * s.Zoom - vh / 2.0);
    } else {
        int px = 0, py = 0;
        MapLatLonToPixel(slot, s.MarkLon, s.MarkLat, px, py);
        s.ScrollX += px - vw / 2;
        s.ScrollY += py - vh / 2;
    }
    MapClampScroll(slot, dl);
    SetZoomLabel(slot, zoomLabel);
}

void MapWidenFrame(int& low, int& high) {
    const int width = high - low;
    if (width >= 20) return;
    const int g = (20 - width) / 2;
    low -= g;
    high += (20 - width - g) / 2;
}

// Draws the frame in view mode 4, otherwise an ellipse around a small entity. Returns false when
// nothing was needed.
bool MapDrawEntityMark(int slot, TMapPictures& pic) {
    TMapViewSlot& s = MapViews[slot];
    double mw = 0, mh = 0;
    MapWorldSize(slot, mw, mh);
    const TMapBox& b = s.EntityBox;
    const double bw = b.XMax - b.XMin, bh = b.YMax - b.YMin;
    if (s.ViewMode != 4) {
        // A set position mark takes precedence, and an entity 40 pixels or more in either
        // direction is visible without an ellipse.
        if (s.MarkOn && s.MarkLat != 0 && s.MarkLon != 0) return false;
        if (bw * mw >= 40 || bh * mh >= 40) return false;
    }
    QPainter& p = *pic.Painter;
    p.setPen(QPen(QColor(255, 0, 0), 1));
    if (slot == 3)
        p.setBrush(QColor(255, 0, 0));
    else
        p.setBrush(Qt::NoBrush);
    // The margin grows as the map shrinks: 1 pixel at zoom 2, 2 pixels at zoom 0.5.
    const double sw = std::sqrt(2 / s.Zoom);
    int left, right, top, bottom;
    if (s.Projection != mpRectangular) {
        int a = 0, bb = 0, c = 0, d = 0;
        MapLatLonToPixel(slot, MapFractionToLon(b.XMin), MapFractionToLat(b.YMin), a, bb);
        MapLatLonToPixel(slot, MapFractionToLon(b.XMax), MapFractionToLat(b.YMax), c, d);
        left = R(a - sw);
        right = R(c + sw);
        top = R(bb - sw);
        bottom = R(d + sw);
    } else {
        const double widen = s.ViewMode == 4 ? 0 : sw;
        left = R(mw * b.XMin - s.ScrollX - widen);
        right = R(mw * b.XMax - s.ScrollX + widen);
        top = R(mh * b.YMin - s.ScrollY - widen);
        bottom = R(mh * b.YMax - s.ScrollY + widen);
    }
    if (s.ViewMode == 4) {
        MapWidenFrame(left, right);
        MapWidenFrame(top, bottom);
        p.drawRect(left, top, right - left, bottom - top);
        return true;
    }
    // Smallest ellipse size, following the zoom: at 0.5 it is 30 pixels, so a box 10 wide gains 10
    // on each side.
    const int least = R(s.Zoom * 60);
    if (least > right - left) {
        const int m = (least - (right - left)) / 2;
        left -= m;
        right += m;
    }
    if (least > bottom - top) {
        const int m = (least - (bottom - top)) / 2;
        top -= m;
        bottom += m;
    }
    const TWinControl* area = s.ParentCtl != nullptr ? s.ParentCtl : s.Host;
    // Adapts the ellipse to the window: 1024 pixels give 0 and change nothing, 512 give 0.5 and
    // shrink it, 2048 give -1 and enlarge it.
    const double q = 1 - (area != nullptr ? area->Width() : 1024) / 1024.0;
    const int l = static_cast<int>(q * (right - left) / 2 + left);
    const int r = static_cast<int>(right - q * (right - l) / 2);
    const int t = static_cast<int>(q * (bottom - top) / 2 + top);
    const int u = static_cast<int>(bottom - q * (bottom - t) / 2);
    // With the pulse on, nothing is painted into the map. A position of 0, 0 tells MapPulseTick to
    // hide its picture.
    if (s.PulseOn) {
        const int iw = s.PulseImage ? s.PulseImage->Width() : 0,
                  ih = s.PulseImage ? s.PulseImage->Height() : 0;
        const int il = s.ViewImage ? s.ViewImage->Left() : 0, it = s.ViewImage ? s.ViewImage->Top() : 0;
        s.PulseX = l < 20 || t < 20 ? 0 : il + iw + 2 * l - r;
        s.PulseY = l < 20 || t < 20 ? 0 : it + ih + 2 * t - u;
    } else {
        p.drawEllipse(l, t, r - l, u - t);
    }
    return true;
}

void MapDrawMark(int slot, TMapPictures& pic, int kind, bool dl) {
    TMapViewSlot& s = MapViews[slot];
    double lon = 0, lat = 0;
    if (kind == 0) {
        // Longitude and latitude both 0 stand for no mark. MarkOn isn't tested here, so that is up
        // to the caller.
        if (s.MarkLon == 0 && s.MarkLat == 0) return;
        lon = s.MarkLon;
        lat = s.MarkLat;
    } else {
        // Without an own position neither cross is drawn, the one at the view centre included.
        if (OwnLongitude == 0 && OwnLatitude == 0) return;
        if (kind == 1) {
            lon = MapSignedLongitude(OwnLongitude);
            lat = OwnLatitude;
        } else {
            lon = MapFractionToLon(s.CentreX);
            lat = MapFractionToLat(s.CentreY);
        }
    }
    QPainter& p = *pic.Painter;
    const QColor colour = kind == 2 ? QColor(255, 255, 0) : QColor(255, 0, 0);
    p.setPen(QPen(colour, 1));
    if (slot == 3 && kind == 0)
        p.setBrush(QColor(255, 0, 0));
    else
        p.setBrush(Qt::NoBrush);
    int px = 0, py = 0;
    if (dl)
        MapDlLatLonToPixel(slot, lon, lat, px, py);
    else
        MapLatLonToPixel(slot, lon, lat, px, py);
    // Grows with the root of the zoom: 9 pixels at 0.25, 18 at 1, 36 at 4. MapPulseTick uses the
    // same formula, so change both together.
    const int a = R(std::sqrt(s.Zoom) * 12 * 1.5);
    if (kind != 0) {
        p.drawLine(px - a, py, px + a, py);
        p.drawLine(px, py - a, px, py + a);
        return;
    }
    if (s.PulseOn) {
        const int il = s.ViewImage ? s.ViewImage->Left() : 0, it = s.ViewImage ? s.ViewImage->Top() : 0;
        // The picture is placed in the window, not in the map image, hence the image's own offset.
        // Marks within 10 pixels of the left or top edge, or beyond it, get no pulse.
        s.PulseX = px < 10 || py < 10 ? 0 : il + px;
        s.PulseY = px < 10 || py < 10 ? 0 : it + py;
        return;
    }
    p.drawEllipse(QPoint(px, py), a, a);
}

void MapDrawLogCheckMarkers(int slot, TMapPictures& pic, bool dl) {
    if (!OpenQsoFile(1, 2)) return;
    QPainter& p = *pic.Painter;
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(QColor(255, 255, 255));
    FirstQsoBySort(1, 1, 2);
    // DbShellStatus turns nonzero when the file has no further record, which ends the loop.
    while (DbShellStatus == 0) {
        std::string loc;
        GetQsoField(1, 6, 2, loc);
        // Field 49 serves as fallback when field 6 is empty; a QSO without a valid locator in the
        // one chosen is skipped.
        if (loc.empty()) GetQsoField(1, 49, 2, loc);
        double lon = 0, lat = 0;
        if (!loc.empty() && MapLocatorPosition(loc, lon, lat)) {
            int px = 0, py = 0;
            if (dl)
                MapDlLatLonToPixel(slot, lon, lat, px, py);
            else
                MapLatLonToPixel(slot, lon, lat, px, py);
            p.drawEllipse(QPoint(px, py), 5, 5);
        }
        // Must run for every QSO, also those without a position, or the loop would stay on the
        // same record.
        NextQsoBySort(1, 1, 2);
    }
    CloseQsoFile(1, 2);
}

TMapSunTimes MapSunTimes(int dayOfYear, double latitude, double westLongitude) {
    const double phi = latitude * Rad, w = westLongitude * Rad;
    // The sun's angle along its year, which turns by 2 pi in 365.24219 days; the longitude adds
    // the fraction of a day by which local time lags.
    const double g = (w + dayOfYear * 2 * Pi) / 365.24219 - 0.052708;
    const double o = g - 1.351248;
    const double v = 1 - 0.03343 * std::cos(g);
    const double s = 0.99944 * std::sin(g) / v;
    const double c = (std::cos(g) - 0.03343) / v;
    const double b = -0.97599592 * c + 0.21778881 * s;
    const double cc = 0.21778881 * c + 0.97599592 * s;
    // d is the sine of the sun's declination.
    const double d = 0.39777961 * b;
    TMapSunTimes out;
    // Rise and set are when the sun's centre stands 0.85 degrees below the horizon (refraction and
    // half its disc): the cosine of that zenith angle is negative.
    out.F = -0.014834754 - std::sin(phi) * d;
    const double h = std::cos(phi) * std::cos(phi) * (1 - d * d) - out.F * out.F;
    // The sun doesn't cross the horizon that day. Rise and Set stay 0 and MapIsNight decides by
    // the sign of F.
    if (h <= 0) return out;
    // The half day as a negative angle: F = 0 gives -pi / 2, that is sunrise six hours before noon
    // and sunset six hours after.
    const double i = std::atan(out.F / std::sqrt(h)) - Pi / 2;
    const double e = std::atan((0.9174811 * b * std::cos(o) - cc * std::sin(o)) /
                               (0.9174811 * b * std::sin(o) + cc * std::cos(o)));
    // Turns an angle into seconds of the day, rounded to whole minutes: pi / 2 gives 360 minutes,
    // or 21600. Both loops wrap the result into 0 to 1439 minutes.
    auto seconds = [](double angle) {
        while (angle < 0)
            angle += 2 * Pi;
        int m = static_cast<int>(720 / Pi * angle + 0.5);
        while (m > 1439)
            m -= 1440;
        const int hours = m / 60;
        return static_cast<int32_t>(hours * 3600 + (m - hours * 60) * 60);
    };
    // Pi + w is local noon in UTC, so 15 degrees west give 13:00; e shifts rise and set alike,
    // while i moves them apart.
    out.Rise = seconds(Pi + w + i + e);
    out.Set = seconds(Pi + w + e - i);
    return out;
}

bool MapIsNight(const TMapSunTimes& sun, int32_t t) {
    const int32_t rise = sun.Rise, set = sun.Set;
    if (rise == 0 && set == 0) return sun.F > 0;
    // Set may come before rise in the UTC day. With rise at 18:00 and set at 6:00 night runs
    // between them; with rise at 6:00 and set at 18:00 it is the time before 6:00 and from 18:00
    // on.
    return (set <= t && t < rise) || (t < set && t < rise && rise < set) ||
           (t >= set && t > rise && rise < set);
}

void MapShadeNight(int slot, bool dl, bool processMessages) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_yday counts from 0, while MapSunTimes expects January 1 as day 1.
    MapShadeNightAt(slot, dl, processMessages, local.tm_yday + 1, UtcNowSeconds());
}

// Shades a copy and shows it only when complete; CleanMap itself stays unshaded, so shading can be
// repeated without darkening the map twice.
void MapShadeNightAt(int slot, bool dl, bool processMessages, int dayOfYear, int32_t t) {
    TMapViewSlot& s = MapViews[slot];
    // ShadingBusy blocks a second run started from the messages handled between columns. Each way
    // out below has to clear it.
    if (MapViews.ShadingBusy || dl || !s.CleanMap) return;
    MapViews.ShadingBusy = true;
    int w = 0, h = 0;
    MapVisibleSize(slot, dl, w, h);
    QImage work = s.CleanMap->copy();
    // Set to false here so that a true value seen during the loop reveals a map finished in the
    // meantime.
    s.CleanMapValid = false;
    const TColor globeBack = GlobeOwnBackgroundOption ? GlobeBackgroundColour : DesktopColour;
    // The atlas and the entry window's map fill the space around a globe with their own colour: it
    // is no part of the earth and stays unshaded, as the other background colours do.
    TColor around = globeBack;
    if (!GlobeOwnBackgroundOption && (slot == 1 || slot == 2)) {
        if (s.ParentCtl != nullptr)
            around = s.ParentCtl->Color();
        else if (s.Host != nullptr)
            around = s.Host->Color();
    }
    const QRgb skip[5] = {MapQColor(clBlack).rgb(), MapQColor(MenuColour).rgb(), MapQColor(globeBack).rgb(),
                          MapQColor(DesktopColour).rgb(), MapQColor(around).rgb()};
    const bool round = s.Projection != mpRectangular;
    const double factor = round ? 0.75 : 0.85;
    w = std::min(w, work.width());
    h = std::min(h, work.height());
    for (int x = 1; x < w; ++x) {
        if (processMessages) Application.ProcessMessages();
        if (MapShadeColumnHook != nullptr) MapShadeColumnHook(slot, x);
        for (int y = 1; y < h; ++y) {
            // The messages or the hook may have started a drawing or dropped the clean map. The
            // half-shaded copy is then discarded and the shown picture stays untouched.
            if (MapViews.Drawing || !s.CleanMap || s.CleanMapValid) {
                MapViews.ShadingBusy = false;
                return;
            }
            // Opaque alpha is forced because the skip colours carry it and the comparison covers
            // all four bytes.
            const QRgb c = work.pixel(x, y) | 0xFF000000u;
            if (round && std::find(std::begin(skip), std::end(skip), c) != std::end(skip)) continue;
            double lon = 0, lat = 0;
            if (!MapPixelToLatLon(slot, x, y, dl, lon, lat)) continue;
            // Both signs are turned: MapPixelToLatLon counts south and east positive, MapSunTimes
            // north and west.
            if (!MapIsNight(MapSunTimes(dayOfYear, -lat, -lon), t)) continue;
            const TColor shaded = MapScaleColour(RGB(qRed(c), qGreen(c), qBlue(c)), factor);
            work.setPixel(x, y, MapQColor(shaded).rgb());
        }
    }
    if (s.ViewPicture) *s.ViewPicture = work;
    if (s.ViewImage) s.ViewImage->Invalidate();
    MapViews.ShadingBusy = false;
}

// Draws one step of the animation per call, at the position stored by the last map drawing.
void MapPulseTick(int slot) {
    if (slot < 1 || slot > MapSlotCount) return;
    TMapViewSlot& s = MapViews[slot];
    if (!s.PulseImage) return;
    if (slot > 3 || !s.PulseOn || (s.PulseX == 0 && s.PulseY == 0) || (s.MarkLat == 0 && s.MarkLon == 0)) {
        s.PulseImage->SetVisible(false);
        return;
    }
    const int r = std::max(1, R(std::sqrt(s.Zoom) * 12 * 1.5));
    QImage picture(2 * r, 2 * r, QImage::Format_ARGB32);
    // With an unchanged radius the new ring is added to the earlier ones; after a change of zoom
    // the picture starts empty.
    if (r == s.PulseRadius && s.PulsePicture && s.PulsePicture->size() == picture.size())
        picture = *s.PulsePicture;
    else
        picture.fill(Qt::transparent);
    s.PulseRadius = r;
    {
        // The block ends the painter before the picture is copied below.
        QPainter p(&picture);
        p.setPen(QPen(MapQColor(s.PulseColour), 1));
        if (slot == 3)
            p.setBrush(QColor(255, 0, 0));
        else
            p.setBrush(Qt::NoBrush);
        static const int k[5] = {0, 1, 4, 9, 15};
        // The rings widen faster step by step: a radius of 18 gives 1, 5, 11 and 18 pixels.
        const int e = R(r * k[std::clamp(s.PulseStep, 1, 4)] / 15.0);
        p.drawEllipse(r - e, r - e, 2 * e, 2 * e);
    }
    // After the fourth ring the colour changes between red and yellow, so the next round paints
    // over the last.
    if (s.PulseStep >= 4) {
        s.PulseStep = 1;
        s.PulseColour = s.PulseColour == clRed ? clYellow : clRed;
    } else {
        ++s.PulseStep;
    }
    s.PulsePicture = std::make_unique<QImage>(picture);
    // PulseX and PulseY are the centre, while SetBounds wants the top left corner.
    s.PulseImage->SetBounds(s.PulseX - r, s.PulseY - r, 2 * r, 2 * r);
    s.PulseImage->SetVisible(true);
    s.PulseImage->Invalidate();
}
