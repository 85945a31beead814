/*
 * Converts between grid locators and coordinates and computes distance and bearing on a sphere.
 * LocatorToCoords pads a short locator and yields the centre of its subsquare, and CoordsToLocator
 * goes back. The distance functions turn degrees into radians and share Arc. Calculations use
 * longitudes counted eastward from 0 to 360, requested with keepEastBased. InitOwnCoords fills the
 * shared own position, and PointDistance keeps the last origin latitude between calls.
 */
#include "components/locator.h"

#include "core/settings.h"

#include <algorithm>
#include <cmath>

double OwnLongitude = 0;
double OwnLatitude = 0;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double KmPerDegree = 111.12;
constexpr double ToRadians = Pi / 180;

// Rounding can push a cosine slightly past 1, for which acos would return NaN.
double Clamp(double v) {
    return std::max(-1.0, std::min(1.0, v));
}

// Distance and bearing from the origin's trigonometric values.
void Arc(double sinLat1, double cosLat1, double lon1, double lat2, double lon2, double& distanceKm,
         double& bearing) {
    // The spherical law of cosines; d is the angle between the points in radians, and 90 degrees
    // of it make 10000.8 km.
    const double c = Clamp(sinLat1 * std::sin(lat2) + cosLat1 * std::cos(lat2) * std::cos(lon2 - lon1));
    const double d = std::acos(c);
    distanceKm = d * KmPerDegree * 180 / Pi;
    bearing = 0;
    // The bearing divides by sin(d), which vanishes at the same point and at the opposite one,
    // 20001.6 km away. Near both the bearing stays 0.
    if (distanceKm > 0 && distanceKm < 20000) {
        const double b = Clamp((std::sin(lat2) - sinLat1 * std::cos(d)) / (cosLat1 * std::sin(d)));
        bearing = std::acos(b) * 180 / Pi;
        // acos covers only 0 to 180, so a destination to the west is mirrored: 90 becomes 270.
        if (std::sin(lon2 - lon1) < 0) bearing = 360 - bearing;
    }
}

// The cached origin of PointDistance: latitude 0 at start.
double CachedLat = 0;
// Sine and cosine must match CachedLat from the start, because a first origin at latitude 0 does
// not trigger a recalculation.
double CachedSin = 0;
double CachedCos = 1;

} // namespace

// Checks only the characters present, up to six, and upper case only. An empty or short text
// passes, so the length is the caller's concern.
bool IsValidLocator(const std::string& locator) {
    for (size_t i = 0; i < locator.size() && i < 6; ++i) {
        const char c = locator[i];
        const bool ok = i < 2   ? (c >= 'A' && c <= 'R')
                        : i < 4 ? (c >= '0' && c <= '9')
                                : (c >= 'A' && c <= 'X');
        if (!ok) return false;
    }
    return true;
}

bool LocatorToCoords(const std::string& locator, TLocatorCoords& coords, bool keepEastBased) {
    coords = TLocatorCoords();
    if (locator.size() < 2 || locator.size() > 6) return false;
    std::string loc = locator;
    for (char& c : loc)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Indexed by length, which the check above holds to 2..6. The added characters lead close to
    // the middle of the larger square: "JO" becomes "JO44XX" and "JO62" becomes "JO62MM".
    static const char* const Completion[] = {"", "", "44XX", "4MX", "MM", "M", ""};
    loc += Completion[loc.size()];
    if (!IsValidLocator(loc)) return false;

    // Whole seconds of the subsquare's centre; the centre is a multiple of 30 s in longitude and
    // of 15 s in latitude, so the degrees, minutes and seconds come out exact.
    int32_t lonDeg = (loc[0] - 'A') * 20 + 180;
    // Field J starts at the zero meridian: 9 * 20 + 180 is 360, which wraps to 0.
    if (lonDeg >= 360) lonDeg -= 360;
    // "JO62QM" gives 12 * 3600 + 16 * 300 + 150 = 48150 s, or 13.375 degrees.
    const int32_t lonSecs = (lonDeg + (loc[2] - '0') * 2) * 3600 + (loc[4] - 'A') * 300 + 150;
    const int32_t latSecs = ((loc[1] - 'A') * 10 - 90 + (loc[3] - '0')) * 3600 + (loc[5] - 'A') * 150 + 75;

    const int32_t absLat = std::abs(latSecs);
    // The sign sits on the degrees alone and is lost when they are 0, so just south of the equator
    // only NorthSouth tells the side.
    coords.LatDegrees = (latSecs < 0 ? -1 : 1) * (absLat / 3600);
    coords.LatMinutes = absLat % 3600 / 60;
    coords.LatSeconds = absLat % 60;
    coords.Latitude = latSecs / 3600.0;
    coords.LatMinutesDecimal = absLat % 3600 / 60.0;
    coords.NorthSouth = latSecs < 0 ? 'S' : 'N';

    coords.Longitude = lonSecs / 3600.0;
    int32_t shown = lonSecs;
    coords.EastWest = 'E';
    if (lonSecs > 180 * 3600) {
        shown = 360 * 3600 - lonSecs;
        coords.EastWest = 'W';
        // Without keepEastBased a western longitude becomes a positive number, 350 turning into
        // 10, and has to be read together with EastWest.
        if (!keepEastBased) coords.Longitude = shown / 3600.0;
    }
    coords.LonDegrees = shown / 3600;
    coords.LonMinutes = shown % 3600 / 60;
    coords.LonSeconds = shown % 60;
    coords.LonMinutesDecimal = coords.LonMinutes + coords.LonSeconds / 60.0;
    return true;
}

std::string CoordsToLocator(int32_t lonDegrees, int32_t lonMinutes, int32_t lonSeconds, int32_t latDegrees,
                            int32_t latMinutes, int32_t latSeconds, char ew, char ns) {
    if (ew == 'E') ew = 'O';
    if (ew != 'O' && ew != 'W') ew = 'O';
    if (ns != 'N' && ns != 'S') ns = 'N';
    int64_t lon = std::abs(int64_t(lonDegrees)) * 3600 + int64_t(lonMinutes) * 60 + lonSeconds;
    // From 180 degrees on, the value is taken as counted eastward and the letter is ignored: 350
    // becomes -10.
    if (lon >= 180 * 3600)
        lon -= 360 * 3600;
    else if (ew == 'W')
        lon = -lon;
    int64_t lat = std::abs(int64_t(latDegrees)) * 3600 + int64_t(latMinutes) * 60 + latSeconds;
    if (ns == 'S') lat = -lat;
    // A point on or beyond the edge of the grid gets the outermost square, never a letter past R.
    const int64_t x = std::clamp<int64_t>(lon + 180 * 3600, 0, 360 * 3600 - 1);
    const int64_t y = std::clamp<int64_t>(lat + 90 * 3600, 0, 180 * 3600 - 1);
    std::string loc(6, ' ');
    // Each pair divides what the previous one left over: fields of 20 by 10 degrees, squares of 2
    // by 1, then subsquares of 300 by 150 seconds.
    loc[0] = static_cast<char>('A' + x / 72000);
    loc[1] = static_cast<char>('A' + y / 36000);
    loc[2] = static_cast<char>('0' + x % 72000 / 7200);
    loc[3] = static_cast<char>('0' + y % 36000 / 3600);
    loc[4] = static_cast<char>('A' + x % 7200 / 300);
    loc[5] = static_cast<char>('A' + y % 3600 / 150);
    return loc;
}

void LocatorToLonLat(const std::string& locator, double& longitude, double& latitude) {
    TLocatorCoords c;
    // The result is not checked; an unusable locator yields the default values of TLocatorCoords.
    LocatorToCoords(locator, c, true);
    longitude = c.Longitude;
    latitude = c.Latitude;
}

bool LocatorDistance(const std::string& locator1, const std::string& locator2, double& distanceKm,
                     double& bearing, double& lon2Radians) {
    distanceKm = bearing = lon2Radians = 0;
    TLocatorCoords a, b;
    // Both longitudes must be east-based, or 10 degrees west would be taken for 10 degrees east.
    if (!LocatorToCoords(locator1, a, true) || !LocatorToCoords(locator2, b, true)) return false;
    const double lat1 = a.Latitude * ToRadians;
    lon2Radians = b.Longitude * ToRadians;
    Arc(std::sin(lat1), std::cos(lat1), a.Longitude * ToRadians, b.Latitude * ToRadians, lon2Radians,
        distanceKm, bearing);
    return true;
}

bool LocatorToPointDistance(const std::string& locator, double& distanceKm, double& bearing, double pointLon,
                            double pointLat, double& pointLonRadians) {
    distanceKm = bearing = pointLonRadians = 0;
    TLocatorCoords a;
    if (!LocatorToCoords(locator, a, true)) return false;
    const double lat1 = a.Latitude * ToRadians;
    // Signed and east-based degrees both work, as Arc uses only the sine and cosine of the
    // difference.
    pointLonRadians = pointLon * ToRadians;
    Arc(std::sin(lat1), std::cos(lat1), a.Longitude * ToRadians, pointLat * ToRadians, pointLonRadians,
        distanceKm, bearing);
    return true;
}

void PointDistance(double& distanceKm, double& bearing, double originLon, double originLat, double destLon,
                   double destLat) {
    // Repeated calls from one origin skip two trigonometric calls; the longitude needs no caching.
    if (originLat != CachedLat) {
        CachedLat = originLat;
        CachedSin = std::sin(originLat * ToRadians);
        CachedCos = std::cos(originLat * ToRadians);
    }
    Arc(CachedSin, CachedCos, originLon * ToRadians, destLat * ToRadians, destLon * ToRadians, distanceKm,
        bearing);
}

void InitOwnCoords() {
    TLocatorCoords c;
    // An invalid OwnLocator leaves the previous position in place.
    if (!LocatorToCoords(OwnLocator, c, true)) return;
    OwnLongitude = c.Longitude;
    OwnLatitude = c.Latitude;
}
