// Events of a pass and of an orbit on top of the propagation: the next rise and set over the own
// horizon, the clock time of the next perigee and apogee, a low-precision Sun with the satellite's
// illumination and the earth's shadow, and the Moon computed as a pseudo-satellite.
//
// Every routine works on a slot of SatSlots and its current record (SatViewCurrent) and writes into
// that record, the slot's FixedTime or the Sun globals below. GUI thread only.
#pragma once

#include "sat/orbit.h"

#include <cstdint>
#include <string>

// The Sun of the last SunPosition, degrees; shared by all slots.
extern long double SunRightAscension;
extern long double SunDeclination;
extern long double SunSiderealAngle;

// The search's limit of steps; a search that reaches it finds nothing.
constexpr int SatSearchMaxSteps = 2000;

// Searches from OrbitDayNumber t for the next rise (elevation through 0 upwards). Gives the local
// clock time "hh:mm", or "--:--" when none lies within SatSearchMaxSteps steps; seconds becomes the
// event's local time of day in seconds (hour and minute), or 0. t becomes the upper end of the final
// bracket plus the last step; FixedTime holds the last examined time. eventDay, when given, receives
// the event's OrbitDayNumber (0 when none was found).
std::string SatNextRise(int slot, long double& t, int32_t& seconds, long double* eventDay = nullptr);
// The same for the next set (elevation through 0 downwards).
std::string SatNextSet(int slot, long double& t, int32_t& seconds, long double* eventDay = nullptr);
// The clock time k orbits after t (counted from the slot's CalcHour and CalcMinute): " 9:05",
// "14:30". The record holds the position at that moment afterwards.
std::string SatPerigeeText(int slot, long double t, long double k);
std::string SatApogeeText(int slot, long double t, long double k);

// The Sun at the slot's SatDayNumber + dt days, into the Sun globals.
void SunPosition(int slot, long double dt);
// The Sun at the same moment and the record's illumination from it.
void SatSunAngle(int slot, long double dt);
// From the last SunPosition and the record's last computed position (cylindrical shadow).
bool SatInEarthShadow(int slot);
// The record's eclipse flag (0xFF in the shadow, illumination 0 then; else 0).
void SatUpdateEclipse(int slot);
// The Moon for the slot's calculation time, into the slot's current record.
void MoonPosition(int slot);
