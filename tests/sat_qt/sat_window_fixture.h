// Fixture of the satellite module's windows: the satellite test fixture with the local clock fixed at
// 1 March 2024 12:00:00 and satellites whose element epoch is that moment.
#pragma once

#include "platform/os/osclock.h"
#include "sat/kepler.h"
#include "sat/orbit.h"
#include "sat/orbitevents.h"
#include "tests/sat/sat_fixture.h"

class TSatWindowTest : public TSatTest {
protected:
    void SetUp() override {
        TSatTest::SetUp();
        SetClock(2024, 3, 1, 12, 0, 0);
    }
    void TearDown() override {
        OsSetClockOverride({});
        TSatTest::TearDown();
    }

    static void SetClock(int year, int month, int day, int hour, int minute, int second) {
        TOsLocalTime now;
        now.Year = static_cast<uint16_t>(year);
        now.Month = static_cast<uint16_t>(month);
        now.Day = static_cast<uint16_t>(day);
        now.Hour = static_cast<uint16_t>(hour);
        now.Minute = static_cast<uint16_t>(minute);
        now.Second = static_cast<uint16_t>(second);
        OsSetClockOverride([now] { return now; });
    }

    // Epoch 24061.5: 1 March 2024 12:00 UTC, the fixed clock with UtcOffsetHours 0.
    static constexpr long double Epoch = 24061.5L;
    // The OrbitDayNumber of that moment.
    static long double Now() { return KeplerEpochToOrbitDay(Epoch); }

    // A low satellite (about 800 km, 14.2 revolutions a day).
    static TSatelliteRec LowSatellite(const std::string& name, long double inclination = 98.6L,
                                      long double node = 30, long double argPerigee = 0,
                                      long double meanAnomaly = 0) {
        TSatelliteRec rec =
            MakeSatellite(name, Epoch, inclination, node, 0.001L, argPerigee, meanAnomaly, 14.2L, 1000);
        rec.EpochDate = KeplerEpochToDayNumber(Epoch);
        return rec;
    }

    // Where the slot's satellite is seen from at t: the own station under it.
    static void PutStationUnder(int slot, long double t) {
        TSatelliteRec probe = SatViewCurrent(SatViews, slot);
        ComputeSatellitePosition(probe, t, 0, 0);
        OwnLatitude = static_cast<double>(Ext(probe.SubLatitude));
        OwnLongitude = static_cast<double>(Ext(probe.SubLongitude));
    }
};
