/*
 * Wraps the system's clock, sleep and tick counter, and holds one random generator for the
 * process. The clock override and the generator are plain globals without a lock, so callers on
 * several threads must coordinate their use.
 */
#include "platform/os/osclock.h"

#include <chrono>
#include <ctime>
#include <random>
#include <sys/time.h>
#include <thread>

namespace {

std::function<TOsLocalTime()> ClockOverride;
// The fixed seed gives the same sequence in each run until one of the two OsRandomize functions is
// called.
std::mt19937 Random(5489u);

} // namespace

TOsLocalTime OsLocalTime() {
    if (ClockOverride)
        return ClockOverride();
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::time_t secs = tv.tv_sec;
    std::tm tm{};
    localtime_r(&secs, &tm);
    TOsLocalTime t;
    t.Year = static_cast<uint16_t>(tm.tm_year + 1900);
    t.Month = static_cast<uint16_t>(tm.tm_mon + 1);
    t.Day = static_cast<uint16_t>(tm.tm_mday);
    t.Hour = static_cast<uint16_t>(tm.tm_hour);
    t.Minute = static_cast<uint16_t>(tm.tm_min);
    // tm_sec can be 60 in a leap second; it is held at 59 so that Second stays within 0..59.
    t.Second = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    t.Millisecond = static_cast<uint16_t>(tv.tv_usec / 1000);
    t.DayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    return t;
}

void OsSetClockOverride(std::function<TOsLocalTime()> clock) { ClockOverride = std::move(clock); }

void OsSleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint32_t OsTickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    // Subtract two readings as uint32_t to get a span that survives one wrap: 5 - 0xFFFFFFFB gives
    // 10.
    return static_cast<uint32_t>(ms);
}

void OsRandomize(uint32_t seed) { Random.seed(seed); }

void OsRandomizeFromClock() {
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Folds the upper half into the lower, so that the cast to 32 bits does not simply discard it.
    Random.seed(static_cast<uint32_t>(now ^ (now >> 32)));
}

uint32_t OsRandom(uint32_t range) {
    if (range == 0)
        return 0;
    return std::uniform_int_distribution<uint32_t>(0, range - 1)(Random);
}
