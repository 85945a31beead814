/*
 * Computes what an atlas view shows and how it moves: the text readout for a map point, scroll
 * offsets, zoom changes and the choice of a locator to display. The readout splits coordinates
 * into angles, builds a locator from them and derives distance, beam and sun times. The zoom
 * functions change the shared MapViews slot directly, while the other functions work on their
 * arguments. The flag dl selects separate distance and zoom calculations.
 */
#include "maps/atlasinfo.h"

#include "components/locator.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "maps/mapmarks.h"

#include <algorithm>
#include <cmath>

// Truncates at each step, so minutes and seconds stay below 60 for a magnitude that is not
// negative: 13.53125 gives 13 degrees, 31 minutes (31.875) and 52 seconds (52.5).
TAtlasAngle AtlasSplitAngle(double magnitude, char letter) {
    TAtlasAngle a;
    a.Letter = letter;
    if (magnitude == 0) return a;
    a.Degrees = static_cast<int32_t>(std::trunc(magnitude));
    const double minutes = (magnitude - a.Degrees) * 60;
    a.Minutes = static_cast<int32_t>(std::trunc(minutes));
    a.Seconds = static_cast<int32_t>(std::trunc((minutes - a.Minutes) * 60));
    return a;
}

// Seconds are left out of the text; they still count when AtlasReadoutOf builds the locator.
std::string AtlasAngleText(const TAtlasAngle& a) {
    return TrimWhite(FormatLongPicture("####", a.Degrees)) + ":" + FormatLongPicture("@@", a.Minutes) + " " +
           a.Letter;
}

// Latitude arrives with south positive, so a negative value is labelled N. Longitude is east
// positive and may exceed 180: 190 becomes -170 and is shown as 170 W.
TAtlasReadout AtlasReadoutOf(double lon, double lat, bool dl, const std::string& ownLocator, int dayOfYear) {
    TAtlasReadout r;
    if (lon > 180) lon -= 360;
    char ew = 'O';
    if (lon < 0) {
        ew = 'W';
        lon = -lon;
    }
    char ns = 'S';
    if (lat < 0) {
        ns = 'N';
        lat = -lat;
    }
    const TAtlasAngle lo = AtlasSplitAngle(lon, ew);
    const TAtlasAngle la = AtlasSplitAngle(lat, ns);
    r.Longitude = AtlasAngleText(lo);
    r.Latitude = AtlasAngleText(la);
    r.Locator = CoordsToLocator(lo.Degrees, lo.Minutes, lo.Seconds, la.Degrees, la.Minutes, la.Seconds, ew, ns);
    // With dl the distance runs to the point itself, otherwise to the locator just computed, which
    // stands for a whole field of points.
    double km = 0, bearing = 0, radians = 0;
    if (dl)
        LocatorToPointDistance(ownLocator, km, bearing, lon, lat, radians);
    else
        LocatorDistance(ownLocator, r.Locator, km, bearing, radians);
    r.Distance = TrimWhite(FormatLongPicture("#######", static_cast<int32_t>(std::lround(km)))) + " km";
    r.Beam = TrimWhite(FormatRealPicture("###.##", bearing)) + " \xB0";
    // The sun computation takes latitude north positive and longitude west positive.
    const TMapSunTimes sun = MapSunTimes(dayOfYear, ns == 'N' ? lat : -lat, ew == 'W' ? lon : -lon);
    // Rise and Set both 0 mean that the sun does not cross the horizon that day; the sign of F
    // then tells dark from light.
    if (sun.Rise != 0 || sun.Set != 0)
        r.Sun = FormatTimePicture("HH:mm", sun.Rise) + " - " + FormatTimePicture("HH:mm", sun.Set);
    else
        r.Sun = sun.F > 0 ? "ganzt\xE4gig dunkel" : "ganzt\xE4gig hell";
    return r;
}

// Counts from 1: 1 January gives 1 and 1 February gives 32.
int AtlasDayOfYear(int32_t dayNumber) {
    int d = 0, m = 0, y = 0;
    DecodeDayNumber(dayNumber, d, m, y);
    return dayNumber - EncodeDayNumber(1, 1, y) + 1;
}

double AtlasRotate(double value, double delta) {
    double v = value + delta;
    if (v > 1) v -= 1;
    if (v < 0) v += 1;
    return v;
}

// A page step keeps about a tenth of the old view visible. Division rounds down, so a view of 805
// pixels moves by 724 or 80.
int32_t AtlasScrollStep(int32_t viewSize, bool page) {
    return page ? viewSize * 9 / 10 : viewSize / 10;
}

// The far limit applies only when moving forward: offset 900 plus 80 on a 1400-pixel map in a
// 500-pixel view stays at 900. The limit at 0 comes last, so a map smaller than its view ends at 0
// instead of a negative offset.
int32_t AtlasScrollTo(int32_t offset, int32_t delta, int32_t mapPixels, int32_t viewSize) {
    int32_t v = offset + delta;
    if (delta > 0) v = std::min(v, mapPixels - viewSize);
    return std::max(v, 0);
}

// The grid needs wider left and top margins; the right and bottom margins stay at 5 pixels in both
// cases.
TMapRect AtlasMapArea(int left, int top, int width, int height, bool grid) {
    if (grid) return {left + 25, top + 15, width - 30, height - 20};
    return {left + 5, top + 5, width - 10, height - 10};
}

void AtlasStretchBox(TAtlasBox& box, int x, int y) {
    if (x < box.Left) {
        box.Width = box.Left - x;
        box.Left = x;
    } else {
        box.Width = x - box.Left;
    }
    if (y < box.Top) {
        box.Height = box.Top - y;
        box.Top = y;
    } else {
        box.Height = y - box.Top;
    }
}

// The minimum size also keeps AtlasZoomToBox from dividing by zero.
bool AtlasBoxZooms(const TAtlasBox& box) {
    return box.Width >= 2 && box.Height >= 2;
}

std::string AtlasPrefixSearchKey(const std::string& text, uint16_t keyNr) {
    const std::string upper = UpperCaseDe(text);
    return keyNr == 14 ? "H" + upper : upper;
}

std::string AtlasPrefixLowKey(uint16_t keyNr) {
    return keyNr == 7 ? "A" : "H1";
}

// Drops the first dash and checks only the length: "EU-005" gives "EU005", while "EU-5" gives an
// empty string.
std::string AtlasIotaNumber(const std::string& text) {
    std::string n = text;
    const size_t dash = n.find('-');
    if (dash != std::string::npos) n.erase(dash, 1);
    return n.size() == 5 ? n : std::string();
}

// A full locator equal to the entity's own says nothing specific, so iota goes before it. A
// shorter locator is used only without iota and with at least 4 characters; below that the
// entity's locator steps in.
std::string AtlasEntryLocator(const std::string& call, const std::string& locator, const std::string& iota,
                              const std::string& entityLocator, const std::string& ownLocator) {
    std::string chosen;
    if (call.empty() && locator.empty() && iota.empty())
        chosen = ownLocator;
    else if (locator.size() == 6 && locator != entityLocator)
        chosen = locator;
    else if (!iota.empty())
        chosen = iota;
    else if (locator.size() < 4)
        chosen = entityLocator;
    else
        chosen = locator;
    return chosen.substr(0, 6);
}

bool AtlasDefaultLocator(const std::string& locator) {
    return locator == "JO51CN" || locator == "JO51";
}

bool AtlasLargeEntity(const std::string& dxcc) {
    for (const char* e : {"RA-EU", "VE", "VK", "K", "RA-AS", "PY"})
        if (dxcc == e) return true;
    return false;
}

// Longitude -168.75 maps to 0 and 11.25 to 0.5.
double AtlasCentreXOf(double longitude) {
    double c = (MapSignedLongitude(longitude) + 168.75) / 360;
    if (c > 1) c -= 1;
    return c;
}

double AtlasCentreYOf(double latitude) {
    return (90 - latitude) / 180;
}

// Returns false without changing the slot when the zoom is not positive or already at its limit.
bool AtlasZoomAt(int slot, bool zoomIn, int x, int y, bool dl) {
    TMapViewSlot& s = MapViews[slot];
    const int w = s.ViewRect.Width, h = s.ViewRect.Height;
    double lon = 0, lat = 0;
    // Taken while the slot still has its old zoom, because x and y refer to that picture.
    if (!dl) MapPixelToLatLon(slot, x, y, dl, lon, lat);
    const double old = s.Zoom;
    if (old <= 0) return false;
    double z = 0;
    if (zoomIn) {
        z = std::min(old * 2, MaxMapZoom);
    } else {
        z = std::max(old / 2, dl ? h / MapDlHeight : w / MapWorldWidth);
        // A view already below the fitted zoom does not zoom in by zooming out.
        z = std::min(z, old);
    }
    const double f = z / old;
    if (f == 1) return false;
    s.Zoom = z;
    if (dl) {
        if (zoomIn) {
            // Brings the clicked point to the centre: scroll 100 and x 300 are map pixel 400,
            // which doubles to 800; minus half of a 400-pixel view gives 600.
            s.ScrollX = static_cast<int32_t>(std::trunc(s.ScrollX * f + x * f - w / 2.0));
            s.ScrollY = static_cast<int32_t>(std::trunc(s.ScrollY * f + y * f - h / 2.0));
        } else {
            s.ScrollX = static_cast<int32_t>(std::trunc(f * (s.ScrollX + x - w / 2.0)));
            s.ScrollY = static_cast<int32_t>(std::trunc(f * (s.ScrollY + y - h / 2.0)));
        }
    } else {
        int px = 0, py = 0;
        // Finds the same place at the new zoom and scrolls by its distance from the centre. The
        // two conversions use opposite latitude signs, hence the minus.
        MapLatLonToPixel(slot, lon, -lat, px, py);
        s.ScrollX += px - w / 2;
        s.ScrollY += py - h / 2;
    }
    if (dl || s.Projection == mpRectangular) MapClampScroll(slot, dl);
    return true;
}

bool AtlasZoomToBox(int slot, const TAtlasBox& box, bool dl) {
    if (!AtlasBoxZooms(box)) return false;
    TMapViewSlot& s = MapViews[slot];
    const int w = s.ViewRect.Width, h = s.ViewRect.Height;
    const double cx = box.Left + box.Width / 2.0, cy = box.Top + box.Height / 2.0;
    double lon = 0, lat = 0;
    if (!dl) MapPixelToLatLon(slot, static_cast<int>(cx), static_cast<int>(cy), dl, lon, lat);
    const double old = s.Zoom;
    if (old <= 0) return false;
    // Only one side of the box sets the zoom, height with dl and width otherwise: a box 100 high
    // in a view 600 high multiplies it by 6, up to MaxMapZoom.
    const double z = std::min(dl ? old * h / box.Height : old * w / box.Width, MaxMapZoom);
    const double f = z / old;
    s.Zoom = z;
    if (dl) {
        s.ScrollX = static_cast<int32_t>(std::trunc(cx * f + f * s.ScrollX - w / 2.0));
        s.ScrollY = static_cast<int32_t>(std::trunc(cy * f + f * s.ScrollY - h / 2.0));
    } else {
        int px = 0, py = 0;
        MapLatLonToPixel(slot, lon, -lat, px, py);
        s.ScrollX += px - w / 2;
        s.ScrollY += py - h / 2;
    }
    return true;
}
