// Maidenhead locators (field letters A-R, square digits 0-9, subsquare letters A-X, as in IO91WM)
// to coordinates and back, and great-circle distances and bearings on a sphere of 111.12 km per
// degree. Longitudes given here are east-based unless said otherwise: 0..360 degrees eastward from
// Greenwich, a western longitude L given as 360 + L. Bearings are measured at the first point,
// clockwise from north, 0..360.
#pragma once

#include <cstdint>
#include <string>

// The centre of the own locator (OwnLocator), east-based degrees; set by InitOwnCoords.
extern double OwnLongitude;
extern double OwnLatitude;

// Every character present up to the sixth is valid (upper case only); empty is valid.
bool IsValidLocator(const std::string& locator);

// The outputs of LocatorToCoords: the centre of the locator's subsquare.
struct TLocatorCoords {
    int32_t LonDegrees = 0, LonMinutes = 0, LonSeconds = 0; // western: the western magnitude
    int32_t LatDegrees = 0, LatMinutes = 0, LatSeconds = 0; // southern: degrees toward zero, negative
    double Longitude = 0; // east-based when asked for, else the western magnitude for 'W'
    double Latitude = 0;  // negative in the south
    double LonMinutesDecimal = 0;
    double LatMinutesDecimal = 0;
    char EastWest = ' ';   // 'E' or 'W'
    char NorthSouth = ' '; // 'N' or 'S'
};

// Locators of 2 to 6 characters, upper-cased and completed ("IO" is IO44XX, "IO91" IO91MM). False
// (and every output 0, letters blank) for anything else.
bool LocatorToCoords(const std::string& locator, TLocatorCoords& coords, bool keepEastBased);

// The 6-character locator of a point. ew 'E' or 'O' east, 'W' west (180 degrees and more are always
// east-based); ns 'N' or 'S'.
std::string CoordsToLocator(int32_t lonDegrees, int32_t lonMinutes, int32_t lonSeconds, int32_t latDegrees,
                            int32_t latMinutes, int32_t latSeconds, char ew, char ns);

// Distance in km and bearing from locator 1 to locator 2; lon2Radians is locator 2's east-based
// longitude. False (outputs 0) when either locator is invalid. No bearing (0) for the same point and
// for nearly antipodal points (20000 km and more).
bool LocatorDistance(const std::string& locator1, const std::string& locator2, double& distanceKm,
                     double& bearing, double& lon2Radians);
// The same from a locator to a point in degrees.
bool LocatorToPointDistance(const std::string& locator, double& distanceKm, double& bearing, double pointLon,
                            double pointLat, double& pointLonRadians);
// The same between two points in degrees. Keeps the origin latitude's sine and cosine between calls.
void PointDistance(double& distanceKm, double& bearing, double originLon, double originLat, double destLon,
                   double destLat);

// The centre of a locator, east-based decimal degrees; both 0 for an invalid locator.
void LocatorToLonLat(const std::string& locator, double& longitude, double& latitude);

// OwnLongitude and OwnLatitude from OwnLocator when that is a valid locator; else unchanged.
void InitOwnCoords();
