// Local clock, sleeping, tick count and the program's random source.
// The program reads only the PC's local clock (UTC is derived from a setting elsewhere); tests put
// a clock of their own in its place.
#pragma once

#include <cstdint>
#include <functional>

struct TOsLocalTime {
    uint16_t Year = 0;
    uint16_t Month = 0; // 1..12
    uint16_t Day = 0;   // 1..31
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint16_t Millisecond = 0;
    uint16_t DayOfWeek = 0; // 0 = Sunday
};

// The local date and time, or what the installed test clock gives.
TOsLocalTime OsLocalTime();
// Test seam: replaces the clock; an empty function restores the real one.
void OsSetClockOverride(std::function<TOsLocalTime()> clock);

void OsSleep(uint32_t milliseconds);
// Milliseconds since an arbitrary start; wraps around like a 32-bit counter.
uint32_t OsTickCount();

// The program's random source: seeded from the clock at start, or with a fixed seed in tests.
void OsRandomize(uint32_t seed);
void OsRandomizeFromClock();
// A uniform number 0..range-1 (0 when range is 0).
uint32_t OsRandom(uint32_t range);
