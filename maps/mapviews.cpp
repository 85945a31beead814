/*
 * Holds the map view slots and does their arithmetic: it creates and frees the controls of a slot,
 * converts between view pixels and longitude and latitude, and computes zoom, scroll limits and
 * visible size. The conversions read Zoom, ScrollX, ScrollY, ViewRect and Projection from the
 * slot, so these must be set before a call. World maps come in rectangular, globe and azimuthal
 * form; the DL map has its own linear scale. MapPixelToLatLon returns latitude with north
 * negative, while the functions that go from degrees to pixels expect north positive.
 */
#include "maps/mapviews.h"

#include "components/locator.h"
#include "core/settings.h"
#include "maps/mapbase.h"
#include "maps/mapmarks.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/timers.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

TMapViews MapViews;

namespace {

constexpr double Rad = std::numbers::pi / 180.0;

// Slot numbers count from 1. The conversion, zoom and scroll functions do not make this test, so
// their callers must pass a valid slot.
bool ValidSlot(int slot) {
    return slot >= 1 && slot <= MapSlotCount;
}

std::unique_ptr<TPaintBox> MakeImage(TWinControl* parent, std::unique_ptr<QImage>& picture) {
    auto image = std::make_unique<TPaintBox>(parent);
    TPaintBox* box = image.get();
    // The handler refers to the slot's picture pointer, not to the picture itself, so a picture
    // assigned later is painted without setting the handler again. The pointer must outlive the
    // box; while it is empty nothing is painted.
    box->OnPaint = [box, &picture](TObject*) {
        if (picture) box->Canvas().DrawImage(0, 0, *picture);
    };
    return image;
}

std::unique_ptr<TLabel> MakeLabel(TWinControl* parent, TColor colour, int size, bool bold) {
    auto label = std::make_unique<TLabel>(parent);
    label->SetTag(98);
    label->SetVisible(false);
    label->Font().SetColor(colour);
    if (size > 0) label->Font().SetSize(size);
    if (bold) label->Font().SetStyle(fsBold);
    // Size 0 keeps the default font size and makes the label opaque; the labels with a size of
    // their own are transparent.
    label->SetTransparent(size > 0);
    return label;
}

// The azimuthal forward conversion keeps the centre of the last call.
struct TAzimuthCache {
    // Lies outside the fractions 0 to 1, so the first call with a regular centre fills the cache.
    // The slots share this one cache, which is refilled when the centre differs.
    double CentreX = -1;
    double Lon = 0;
    double CentreY = -1;
    double Lat = 0;
} AzimuthCache;

} // namespace

void MapSetSources(const TMapSources& sources) {
    const TMapSources& old = MapViews.Sources;
    // Compares addresses and sizes, not contents: data changed in place under the same pointer
    // does not count as a new source.
    if (old.Data == sources.Data && old.DataSize == sources.DataSize && old.Index == sources.Index &&
        old.IndexSize == sources.IndexSize && old.WorldPlaces == sources.WorldPlaces &&
        old.DlPlaces == sources.DlPlaces && old.Lighthouses == sources.Lighthouses &&
        old.CqZones == sources.CqZones && old.ItuZones == sources.ItuZones)
        return;
    MapViews.Sources = sources;
    // Rises only when a source differs, so a reader that remembers the number can tell that what
    // it derived from the old data is stale.
    ++MapViews.SourceGeneration;
}

// Builds the controls of a slot, fits the map and clears the mark. ViewRect must be filled in
// beforehand, because the fit computes the zoom from it. RedrawLock is still set on return.
void CreateMapView(int slot, TForm* host, TWinControl* parentCtl, bool dl, TLabel* zoomLabel) {
    if (!ValidSlot(slot)) return;
    // Runs before any control is made, so that a hook, if one is set, can supply the map data
    // first.
    if (MapBindSourcesHook != nullptr) MapBindSourcesHook();
    TMapViewSlot& s = MapViews[slot];
    s.BrightnessFactor = 0;
    s.RedrawLock = true;
    s.Host = host;
    s.ParentCtl = parentCtl;
    TWinControl* parent = parentCtl != nullptr ? parentCtl : host;
    s.BackImage = MakeImage(parent, s.BackPicture);
    s.BackImage->SetVisible(true);
    s.ViewImage = MakeImage(parent, s.ViewPicture);
    s.ViewImage->SetVisible(false);
    s.RedLabel = MakeLabel(parent, clRed, 0, false);
    s.YellowLabel = MakeLabel(parent, clYellow, 8, true);
    s.WhiteLabel = MakeLabel(parent, clWhite, 8, false);
    s.VScrollBar = std::make_unique<TScrollBar>(parent);
    s.HScrollBar = std::make_unique<TScrollBar>(parent);
    s.VScrollBar->SetVisible(false);
    s.HScrollBar->SetVisible(false);
    s.VScrollBar->SetKind(sbVertical);
    s.VScrollBar->SetWidth(s.HScrollBar->Height());
    s.CleanMap.reset();
    MapZoomToFit(slot, dl, zoomLabel);
    s.MarkOn = false;
    s.MarkLon = 0;
    s.MarkLat = 0;
    s.Locator.clear();
    s.PulseImage = MakeImage(parent, s.PulsePicture);
    s.PulseImage->SetVisible(false);
    s.PulseColour = clRed;
    s.PulseStep = 1;
    s.Timer = std::make_unique<TTimer>();
    s.Timer->SetEnabled(false);
    s.Timer->SetInterval(200);
    s.Timer->SetTag(slot);
    // Captures the slot number by value, so the tick finds its slot through MapViews. The timer is
    // enabled last, and only for slots 1 and 2 with the animation option on.
    s.Timer->OnTimer = [slot](TObject*) { MapPulseTick(slot); };
    s.Timer->SetEnabled(AnimatePositionOption && (slot == 1 || slot == 2));
}

// The timer goes first so that no tick meets a freed pulse image. Each image goes before its
// picture, because its paint handler refers to that picture. ViewRect and Zoom are left as they
// are.
void FreeMapView(int slot) {
    if (!ValidSlot(slot)) return;
    TMapViewSlot& s = MapViews[slot];
    s.Timer.reset();
    s.PulseImage.reset();
    s.PulsePicture.reset();
    s.CleanMap.reset();
    s.VScrollBar.reset();
    s.HScrollBar.reset();
    s.RedLabel.reset();
    s.YellowLabel.reset();
    s.WhiteLabel.reset();
    s.TempLabels.clear();
    s.ViewImage.reset();
    s.ViewPicture.reset();
    s.BackImage.reset();
    s.BackPicture.reset();
    s.MarkOn = false;
    s.Locator.clear();
    s.Host = nullptr;
    s.ParentCtl = nullptr;
    for (auto& cache : s.BaseCache)
        cache.reset();
}

// ViewImage stands for the whole slot: CreateMapView makes it and FreeMapView clears it.
bool MapViewExists(int slot) {
    return ValidSlot(slot) && MapViews[slot].ViewImage != nullptr;
}

TPaintBox* MapViewImage(int slot) {
    return ValidSlot(slot) ? MapViews[slot].ViewImage.get() : nullptr;
}
TPaintBox* MapViewBackImage(int slot) {
    return ValidSlot(slot) ? MapViews[slot].BackImage.get() : nullptr;
}
// 0 also means that the view exists but has no picture yet; MapMarkVisible then falls back to
// ViewRect.
int MapViewImageWidth(int slot) {
    return ValidSlot(slot) && MapViews[slot].ViewPicture ? MapViews[slot].ViewPicture->width() : 0;
}
int MapViewImageHeight(int slot) {
    return ValidSlot(slot) && MapViews[slot].ViewPicture ? MapViews[slot].ViewPicture->height() : 0;
}
int MapViewBackImageWidth(int slot) {
    return ValidSlot(slot) && MapViews[slot].BackPicture ? MapViews[slot].BackPicture->width() : 0;
}
int MapViewBackImageHeight(int slot) {
    return ValidSlot(slot) && MapViews[slot].BackPicture ? MapViews[slot].BackPicture->height() : 0;
}

double MapFractionToLon(double x) {
    x = std::clamp(x, 0.0, 1.0);
    // The left edge of the world map lies at 168.75 degrees west: 0 gives -168.75, 0.5 gives
    // 11.25, and 1 gives 191.25, which folds back to -168.75.
    double l = x * 360 - 168.75;
    if (l > 180) l -= 360;
    return l;
}

double MapFractionToLat(double y) {
    // 0 is the north pole and 1 the south pole; unlike the longitude, the fraction is not clamped.
    return 90 - y * 180;
}

double MapSignedLongitude(double lon) {
    // Folds 0 to 360 into the signed range, so 190 becomes -170; values below -180 pass unchanged.
    return lon > 180 ? lon - 360 : lon;
}

void MapWorldSize(int slot, double& mw, double& mh) {
    const TMapViewSlot& s = MapViews[slot];
    mw = s.Zoom * MapWorldWidth;
    mh = mw / MapWorldAspect;
    // A globe or azimuthal map that exactly fills the height takes the view's width, which centres
    // it in the window. Both conversion directions repeat this rule and must stay in step with it.
    if (s.Projection != mpRectangular && std::lround(mh) == s.ViewRect.Height) mw = s.ViewRect.Width;
}

bool MapPixelToLatLon(int slot, int x, int y, bool dl, double& lon, double& lat) {
    const TMapViewSlot& s = MapViews[slot];
    // Avoids a division by zero before a zoom has been set.
    const double z = s.Zoom > 0 ? s.Zoom : 1;
    const double sx = s.ScrollX, sy = s.ScrollY;
    if (s.Projection == mpRectangular) {
        if (dl) {
            // Inverse of MapDlLatLonToPixel except for the sign: at zoom 1 without scrolling, row
            // 1296 gives -54, which stands for 54 degrees north.
            lat = -(56 - ((((sy + y) / z + 10) / 1306) + 1));
            lon = (((sx + x) / z - 300) / 783 + 1) + 5;
            return true;
        }
        lat = std::clamp(((((sy + y) / z - 35) / 720 + 1) * 10) - 100, -90.0, 85.0);
        // Not folded at 180: map columns beyond 25110 at zoom 1 give longitudes above 180, which
        // MapSignedLongitude brings back.
        lon = ((((sx + x) / z - 630) / 720 + 1) * 10) - 170;
        return true;
    }
    double w = z * MapWorldWidth;
    const double h = z * MapWorldWidth / MapWorldAspect;
    if (std::lround(h) == s.ViewRect.Height) w = s.ViewRect.Width;
    if (s.Projection == mpGlobe) {
        const double r = h / 2;
        const double a = (sy + y - r) / r;
        // Rows above or below the disc have no latitude, so lon and lat stay untouched. A point
        // beside the disc is clamped to the edge below and still returns true.
        if (a > 1 || a < -1) return false;
        const double latRad = std::asin(a);
        const double c = std::cos(latRad);
        double b = c > 1e-12 ? ((sx + x - w / 2) / r) / c : 0;
        b = std::clamp(b, -1.0, 1.0);
        lat = latRad / Rad;
        lon = std::asin(b) / Rad + MapFractionToLon(s.CentreX);
        return true;
    }
    // Azimuthal equidistant around the own station.
    const double cx = w / 2 - sx, cy = h / 2 - sy;
    // Pixels per kilometre: the map height spans the whole circumference, so the rim is half a
    // circumference from the centre.
    const double p = h / EarthCircumferenceKm;
    const double dx = x - cx;
    double dy = y - cy;
    // On the centre row the formulas divide by zero: a hair off it gives the limit.
    if (dy == 0) dy = -1e-9;
    // Bearing clockwise from north. The arctangent covers only half a turn, so the quadrants are
    // corrected below: 10 right and 10 down gives -45, then 135; 10 left and 10 up gives -45, then
    // 315.
    double t = std::atan(-dx / dy) / Rad;
    if (dx >= 0 && dy >= 0 && t <= 0)
        t += 180;
    else if (dx < 0 && dy > 0)
        t += 180;
    else if (dx < 0 && dy < 0)
        t += 360;
    double ct = std::cos(t * Rad);
    // Due east and west the cosine vanishes; the small value keeps its sign and prevents a
    // division by zero.
    if (std::fabs(ct) < 1e-12) ct = ct < 0 ? -1e-12 : 1e-12;
    const double d = std::fabs(dy / (-p * ct));
    // Measured from the own station, while MapLatLonToPixel uses CentreX and CentreY. The two
    // directions agree only while that centre is the own station.
    const double pc = OwnLatitude * Rad;
    const double lc = MapSignedLongitude(OwnLongitude) * Rad;
    const double ang = d / MapEarthRadiusKm;
    const double sn = std::clamp(
        std::sin(ang) * std::cos(t * Rad) * std::cos(pc) + std::sin(pc) * std::cos(ang), -1.0, 1.0);
    const double latP = std::asin(sn);
    const double den = std::cos(latP) * std::cos(pc);
    const double q =
        std::clamp(den != 0 ? (std::cos(ang) - std::sin(pc) * std::sin(latP)) / den : 1.0, -1.0, 1.0);
    // Bearings above 180 lie to the west, so the longitude difference is subtracted.
    const double lonP = t > 180 ? lc - std::acos(q) : lc + std::acos(q);
    lon = lonP / Rad;
    lat = -latP / Rad;
    return true;
}

void MapPointDistance(double lon1, double lat1, double lon2, double lat2, double& km, double& bearing) {
    const double p1 = lat1 * Rad, p2 = lat2 * Rad, dl = (lon2 - lon1) * Rad;
    const double c =
        std::clamp(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl), -1.0, 1.0);
    const double ang = std::acos(c);
    km = ang * MapEarthRadiusKm;
    bearing = 0;
    // Equal points and points nearly opposite each other have no usable direction, so the bearing
    // stays 0.
    if (km < 1e-9 || km >= 20000) return;
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    bearing = std::atan2(y, x) / Rad;
    if (bearing < 0) bearing += 360;
}

void MapLatLonToPixel(int slot, double lon, double lat, int& px, int& py) {
    const TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    if (s.Projection == mpRectangular) {
        const double t = (lon + 170) / 10 - 1;
        // West of -160 the longitude goes once round the globe and, if it passes the right edge,
        // back by one map width. At zoom 1, -165 becomes column 26190 before the width is taken
        // off.
        double mx = t >= 0 ? (t * 720 + 630) * z : (((lon + 360 + 170) / 10 - 1) * 720 + 630) * z;
        if (z * MapWorldWidth < mx) mx -= std::lround(z * MapWorldWidth);
        px = static_cast<int>(std::lround(mx - s.ScrollX));
        py = static_cast<int>(std::lround(((((-lat + 100) / 10) - 1) * 720 + 35) * z - s.ScrollY));
        return;
    }
    double w = z * MapWorldWidth;
    const double h = z * MapWorldWidth / MapWorldAspect;
    if (std::lround(h) == s.ViewRect.Height) w = s.ViewRect.Width;
    if (s.Projection == mpGlobe) {
        const double r = h / 2;
        py = static_cast<int>(std::lround(std::sin(-lat * Rad) * r + r - s.ScrollY));
        double e = lon - MapFractionToLon(s.CentreX);
        if (e > 180) e -= 360;
        if (e < -180) e += 360;
        // Points on the far side are moved to the rim instead of being rejected, so the result
        // alone does not tell whether a point is visible.
        e = std::clamp(e, -90.0, 90.0);
        px = static_cast<int>(std::lround(std::sin(e * Rad) * std::cos(-lat * Rad) * r + w / 2 - s.ScrollX));
        return;
    }
    if (AzimuthCache.CentreX != s.CentreX) {
        AzimuthCache.CentreX = s.CentreX;
        AzimuthCache.Lon = MapFractionToLon(s.CentreX);
    }
    if (AzimuthCache.CentreY != s.CentreY) {
        AzimuthCache.CentreY = s.CentreY;
        AzimuthCache.Lat = MapFractionToLat(s.CentreY);
    }
    double d = 0, b = 0;
    MapPointDistance(AzimuthCache.Lon, AzimuthCache.Lat, lon, lat, d, b);
    // Turns a bearing from north into a screen angle from the right: north, 0, becomes 270, whose
    // sine of -1 points up.
    double a = b - 90;
    if (a < 0) a += 360;
    a *= Rad;
    const double sc = d * h / EarthCircumferenceKm;
    px = static_cast<int>(std::lround(std::cos(a) * sc + w / 2 - s.ScrollX));
    py = static_cast<int>(std::lround(std::sin(a) * sc + h / 2 - s.ScrollY));
}

void MapDlLatLonToPixel(int slot, double lon, double lat, int& px, int& py) {
    const TMapViewSlot& s = MapViews[slot];
    // A plain linear scale of 783 columns per degree of longitude and 1306 rows per degree of
    // latitude; 6 degrees east lies at column 300 at zoom 1.
    px = static_cast<int>(std::lround(((lon - 6) * 783 + 300) * s.Zoom - s.ScrollX));
    py = static_cast<int>(std::lround(((55 - lat) * 1306 - 10) * s.Zoom - s.ScrollY));
}

bool MapPointInView(int x, int y, int width, int height) {
    // The border pixels count as outside here, whereas MapMarkVisible includes them.
    return x > 0 && x < width && y > 0 && y < height;
}

void MapVisibleSize(int slot, bool dl, int& width, int& height) {
    const TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    width = s.ViewRect.Width;
    height = s.ViewRect.Height;
    if (dl) {
        // The view shrinks to the map when the map is narrower, leaving no empty strip.
        if (width > z * MapDlWidth) width = static_cast<int>(z * MapDlWidth);
        return;
    }
    if (s.Projection != mpRectangular) return;
    if (height > z * MapWorldHeight) height = static_cast<int>(z * MapWorldHeight);
    // Slot 6 takes the full map height, even beyond its ViewRect.
    if (slot == 6 && height < z * MapWorldHeight) height = static_cast<int>(z * MapWorldHeight);
}

double MapZoomRatio(int slot, bool dl) {
    const TMapViewSlot& s = MapViews[slot];
    // The size the view image has at this zoom, not that of the picture drawn last: that may be the
    // other map's, or the same map's at another zoom, and the same view would show other places
    // depending on the way it was reached.
    int w = 0, h = 0;
    MapVisibleSize(slot, dl, w, h);
    // The DL map is measured by height and the world map by width, the same sides that
    // MapZoomToFit uses, so a fitted rectangular view gives about 1.
    if (dl) return h > 0 ? s.Zoom * MapDlHeight / h : 0;
    return w > 0 ? s.Zoom * MapWorldWidth / w : 0;
}

std::string MapZoomText(double zoom) {
    // Zoom 0.5 is shown as 100 %, so 0.05 reads "10 %".
    return std::to_string(std::lround(zoom * 2 * 100)) + " %";
}

void MapZoomToFit(int slot, bool dl, TLabel* zoomLabel) {
    TMapViewSlot& s = MapViews[slot];
    if (dl) {
        s.Zoom = s.ViewRect.Height / MapDlHeight;
    } else {
        s.Zoom = s.ViewRect.Width / MapWorldWidth;
        // Globe and azimuthal maps take the larger of the two factors, so the map covers the
        // view's height as well.
        if (s.Projection != mpRectangular && s.ViewRect.Height / MapWorldHeight > s.Zoom)
            s.Zoom = s.ViewRect.Height / MapWorldHeight;
    }
    if (zoomLabel != nullptr) zoomLabel->SetCaption(MapZoomText(s.Zoom));
    s.ScrollX = 0;
    s.ScrollY = 0;
}

// Pulls the offsets back inside the map after a zoom or scroll. The far edge is handled first and
// negative values last: a map 500 wide in a view of 800 would give -300, which ends as 0.
void MapClampScroll(int slot, bool dl) {
    TMapViewSlot& s = MapViews[slot];
    const double z = s.Zoom;
    const int w = s.ViewRect.Width, h = s.ViewRect.Height;
    if (dl) {
        if (s.ScrollX + w > z * MapDlWidth) s.ScrollX = static_cast<int32_t>(z * MapDlWidth - w);
        if (z > 0 && (s.ScrollY + h) / (z * MapDlHeight) > 1)
            s.ScrollY = static_cast<int32_t>(z * MapDlHeight) - h;
    } else {
        if (s.ScrollY + h > z * MapWorldHeight) s.ScrollY = static_cast<int32_t>(z * MapWorldHeight - h);
        if (z > 0 && (s.ScrollX + w) / (z * MapWorldWidth) > 1)
            s.ScrollX = static_cast<int32_t>(z * MapWorldWidth) - w;
    }
    if (s.ScrollX < 0) s.ScrollX = 0;
    if (s.ScrollY < 0) s.ScrollY = 0;
}

bool MapMarkVisible(int slot, bool dl) {
    const TMapViewSlot& s = MapViews[slot];
    // True also when there is nothing to bring into view: no mark, a mark at 0/0, a map that is
    // not rectangular, or a view that is not scrolled.
    if (!s.MarkOn || (s.MarkLon == 0 && s.MarkLat == 0) || s.Projection != mpRectangular ||
        (s.ScrollX == 0 && s.ScrollY == 0))
        return true;
    int px = 0, py = 0;
    if (dl)
        MapDlLatLonToPixel(slot, s.MarkLon, s.MarkLat, px, py);
    else
        MapLatLonToPixel(slot, s.MarkLon, s.MarkLat, px, py);
    // The picture drawn last decides the size, with ViewRect standing in until there is one.
    const int w = MapViewImageWidth(slot) > 0 ? MapViewImageWidth(slot) : s.ViewRect.Width;
    const int h = MapViewImageHeight(slot) > 0 ? MapViewImageHeight(slot) : s.ViewRect.Height;
    return px >= 0 && px <= w && py >= 0 && py <= h;
}
