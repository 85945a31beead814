// Satellite computations at the size of a real element file: a 13-pass list per satellite and the
// orbit-information refresh of the satellite module's rows, for 100 and 500 generated satellites.
// Prints the times against the goals (pass list below 100 ms, page refresh below 50 ms) and, as the
// reference measured in the same run, the cost of one bare position (the searches examine most
// moments by a cheaper estimate, so a pass list costs far fewer positions than it examines).
#include "sat/orbitevents.h"

#include "components/locator.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

double Millis(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<TSatelliteRec> MakeSatellites(int count) {
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<TSatelliteRec> result;
    for (int i = 0; i < count; ++i) {
        TSatelliteRec rec{};
        SetSatName(rec, "SAT-" + std::to_string(i));
        SetExt(rec.Epoch, 24045.25L + unit(random));
        SetExt(rec.Inclination, 20 + 80 * unit(random));
        SetExt(rec.RaNode, 360 * unit(random));
        SetExt(rec.Eccentricity, i % 10 == 0 ? 0.5 + 0.2 * unit(random) : 0.02 * unit(random));
        SetExt(rec.ArgPerigee, 360 * unit(random));
        SetExt(rec.MeanAnomaly, 360 * unit(random));
        SetExt(rec.MeanMotion, i % 10 == 0 ? 2 + unit(random) : 12 + 4 * unit(random));
        rec.EpochRev = 1000 + i;
        result.push_back(rec);
    }
    return result;
}

// What one orbit-information row computes: period, position, perigee and apogee, rise and set.
void InfoRow(int slot) {
    SatSetCalcTimeTo(slot, 2024, 2, 15, 12, 0, 0, 0);
    (void)SatPeriodAt(slot, SatSlots[slot].FixedTime);
    SatSlots[slot].FixedTime = 0;
    SatComputePosition(slot);
    const long double p = Ext(SatViewCurrent(SatViews, slot).Phase) / 256;
    const long double t = SatDayNumber(slot);
    SatPerigeeText(slot, t, 1 - p);
    SatApogeeText(slot, t, p <= 0.5L ? 0.5L - p : 1.5L - p);
    SatSlots[slot].FixedTime = t;
    SatComputePosition(slot);
    long double from = t;
    int32_t seconds = 0;
    if (Ext(SatViewCurrent(SatViews, slot).Elevation) >= 0 && SatNextSet(slot, from, seconds)[0] == '-')
        return;
    if (SatNextRise(slot, from, seconds)[0] == '-') return;
    SatNextSet(slot, from, seconds);
}

} // namespace

int main() {
    OwnLatitude = 52.52;
    OwnLongitude = 13.40;
    constexpr int slot = SatelliteModuleSlot;
    constexpr int pageRows = 30;
    for (int count : {100, 500}) {
        SatViewLoad(SatViews, slot, MakeSatellites(count));

        auto start = std::chrono::steady_clock::now();
        constexpr int positions = 100000;
        SatViewSelectFirst(SatViews, slot);
        SatSlots[slot].FixedTime = 45335.5L;
        for (int i = 0; i < positions; ++i) {
            SatSlots[slot].FixedTime += 0.0001L;
            SatComputePosition(slot);
        }
        const double positionMs = Millis(start) / positions;

        start = std::chrono::steady_clock::now();
        double worstPassList = 0;
        SatViewSelectFirst(SatViews, slot);
        for (int n = 0; n < count; ++n) {
            const auto one = std::chrono::steady_clock::now();
            long double t = 45335.5L;
            int32_t seconds = 0;
            for (int pass = 0; pass < 13; ++pass) {
                if (SatNextRise(slot, t, seconds)[0] == '-') break;
                SatNextSet(slot, t, seconds);
            }
            worstPassList = std::max(worstPassList, Millis(one));
            SatViewSelectNext(SatViews, slot);
        }
        const double passListMs = Millis(start) / count;

        start = std::chrono::steady_clock::now();
        SatViewSelectFirst(SatViews, slot);
        for (int n = 0; n < count; ++n) {
            InfoRow(slot);
            SatViewSelectNext(SatViews, slot);
        }
        const double tableMs = Millis(start);
        const double pageMs = tableMs / count * pageRows;

        std::printf("%d satellites: position %.4f ms; 13-pass list %.2f ms mean, %.2f ms worst (goal < 100, "
                    "the time of %.0f positions); module page of %d rows %.2f ms (goal < 50), all %d rows %.1f ms\n",
                    count, positionMs, passListMs, worstPassList, passListMs / positionMs, pageRows, pageMs,
                    count, tableMs);
        SatViewFree(SatViews, slot);
    }
    return 0;
}
