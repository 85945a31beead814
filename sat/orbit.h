// Orbit propagation and look angles: where the current satellite of a display slot is at a moment and
// how the own station sees it.
//
// The model is a Kepler ellipse whose node and perigee drift with the earth's oblateness and whose
// mean motion changes linearly with the decay rate, on a spherical earth of radius 6371.23 km. It is
// not SGP4; tests/sat compares it with SGP4 values to show how close it comes.
//
// Time scale: OrbitDayNumber, days since 31 December 1899 0:00 UTC (1 January 2001 0:00 UTC is
// 36891.0). Calculation times of the slots are local clock times; UtcOffsetHours turns them into UTC.
// Everything here runs in the GUI thread, allocates nothing and reads no data file.
#pragma once

#include "sat/satrec.h"

#include <cstdint>
#include <limits>

// One calculation slot (1..10, the display slot numbers).
struct TSatSlot {
    uint16_t CalcYear = 0;
    uint16_t CalcMonth = 0;
    uint16_t CalcDay = 0;
    uint16_t CalcWeekday = 0; // 0 = Sunday
    uint16_t CalcHour = 0;
    uint16_t CalcMinute = 0;
    int32_t CalcSeconds = 0;   // time of day in seconds
    int32_t CalcDayNumber = 0; // TDayNumber
    long double CalcDayFraction = 0;
    // When not 0: the OrbitDayNumber SatComputePosition computes at.
    long double FixedTime = 0;
    // Days the displays add to the calculation time.
    long double TimeOffset = 0;
};

extern TSatSlot SatSlots[SatSlotCount + 1]; // index 1..10; 0 unused

constexpr long double EarthRadiusKm = 6371.23L;

// Rounded half to even; 0 for a value that is no number or out of range (elements the import
// refuses never reach here, but a hand-edited record may).
int32_t RoundToInt32(long double x);

// Clamped to [-1, 1] first, so rounding never makes them fail.
long double SatArcSin(long double x);
long double SatArcCos(long double x);

// Radius and angle (degrees, [-180, 180)) of a plane vector; x = 0 gives +90 for y >= 0 and -90
// below; x < 0 and y = 0 gives -180.
void RectToPolar(long double x, long double y, long double& radius, long double& angle);

// Mean sidereal time at Greenwich in degrees [0, 360), by the IAU 1982 formula, at an OrbitDayNumber.
long double GreenwichSiderealAngle(long double orbitDay);

// The OrbitDayNumber of 1 January of the year, 0:00 UTC.
long double OrbitDayOfYearStart(int year);
// The two-digit year of an element epoch as a full year: 57..99 are 1957..1999, 00..56 2000..2056.
int KeplerEpochYear(long double epoch);
// The epoch YYDDD.dddddddd as an OrbitDayNumber (day 1.0 is 1 January 0:00 UTC).
long double KeplerEpochToOrbitDay(long double epoch);

void SatSetCalcTime(int slot);
// Sets the slot's calculation time to these local clock values (tests and callers that step).
void SatSetCalcTimeTo(int slot, int year, int month, int day, int hour, int minute, int second,
                      int hundredths);
// Moves the calculation time by days (fractional, either sign); 0 changes nothing.
void SatAdvanceCalcTime(int slot, long double days);
// The calculation time as an OrbitDayNumber (UTC); FixedTime and TimeOffset are not included.
long double SatDayNumber(int slot);
// The perigee passage before the element epoch of the slot's current satellite.
long double SatPerigeeDayNumber(int slot);
// Computes the slot's current satellite at FixedTime (when not 0) or at SatDayNumber, into its record.
void SatComputePosition(int slot);
// The orbital period in days at OrbitDayNumber t: 1 / (N0 + decay × (t - Tp)).
long double SatPeriodAt(int slot, long double t);

// The pure computation behind SatComputePosition: the record at OrbitDayNumber t for an observer at
// latitude and longitude (degrees, north and east positive). Also gives the true anomaly.
void ComputeSatellitePosition(TSatelliteRec& rec, long double t, double latitude, double longitude,
                              long double* trueAnomaly = nullptr);

// The constants of one satellite and observer that every moment of a computation shares; the
// searches make it once and evaluate many moments with it.
struct TOrbitModel {
    long double Inclination = 0, Node0 = 0, Eccentricity = 0, Perigee0 = 0, PerigeeDay = 0;
    long double MeanMotion = 0, DecayRate = 0, AttitudeRa = 0, AttitudeDec = 0;
    int32_t EpochRev = 0;
    long double CosI = 0, SinI = 0;
    long double Latitude = 0, Longitude = 0, CosPhi = 0, SinPhi = 0;
    // Semi-major axis and drift divisor of the last mean motion met (they depend on it alone).
    mutable long double CachedN = std::numeric_limits<long double>::quiet_NaN();
    mutable long double CachedA = 0, CachedK = 0;
};

TOrbitModel MakeOrbitModel(const TSatelliteRec& rec, double latitude, double longitude);
// ComputeSatellitePosition with the constants made beforehand; the same values to the last bit.
void ComputeSatellitePosition(TSatelliteRec& rec, const TOrbitModel& model, long double t,
                              long double* trueAnomaly = nullptr);
// The elevation alone, exactly as ComputeSatellitePosition stores it.
long double OrbitElevation(const TOrbitModel& model, long double t);
// A fast estimate of that elevation in double precision, within OrbitElevationTolerance degrees of
// it; false when the geometry is one where the estimate cannot promise that (very eccentric orbits,
// the satellite straight overhead, values that are no numbers).
bool OrbitElevationEstimate(const TOrbitModel& model, long double t, double& elevation);
// Far above the estimate's error (some 1e-9 degrees), far below anything a search could notice.
constexpr double OrbitElevationTolerance = 1e-5;
