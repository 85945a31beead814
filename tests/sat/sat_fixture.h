// Fixture of the satellite tests: a fresh data directory with the file manager started, a scripted
// responder, a terminator that records a severe end, and the satellite state of the program reset.
#pragma once

#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/dbfilebase.h"
#include "engine/filemanager.h"
#include "engine/opdate.h"
#include "components/locator.h"
#include "sat/orbit.h"
#include "sat/satrec.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The program keeps this state in globals, so it is reset both before and after a test; otherwise
// one test's slots, offset or observer would reach the next.
class TSatTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataDirectory = Dir.Path();
        ProgLanguage = 1;
        UtcOffsetHours = 0;
        DbRetryBaseDelay = 1;
        // The callback holds a pointer to this fixture, so TearDown has to take it out again
        // before the object goes away.
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
        // A fatal failure here skips the test body but TearDown still runs, which is why that one
        // asks whether the engine is running before it stops it.
        ASSERT_TRUE(StartFileManager());
        ResetSatelliteState();
    }

    void TearDown() override {
        // Repeated until the pointer is null, so a test that stopped halfway leaves no file open
        // when the manager is shut down.
        while (SatelliteFile != nullptr)
            CloseSatelliteFile();
        if (DbEngineRunning()) StopFileManager();
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        EXPECT_TRUE(Responder.AllAnswered());
        SetProgramTerminator(nullptr);
        DbErrorHandler()->ClearEntries();
        DbRetryBaseDelay = 30;
        DataDirectory.clear();
        UtcOffsetHours = 0;
        ResetSatelliteState();
    }

    // Slots are numbered from 1. Both the loaded records and the slot's own times are cleared,
    // since the views and SatSlots are separate tables.
    static void ResetSatelliteState() {
        for (int slot = 1; slot <= SatSlotCount; ++slot) {
            SatViewFree(SatViews, slot);
            SatSlots[slot] = TSatSlot();
        }
        ActiveSatelliteName.clear();
        OwnLatitude = 0;
        OwnLongitude = 0;
    }

    std::string WriteFile(const std::string& name, const std::string& content) {
        // Binary mode writes line ends exactly as given. The stream is closed on return, so the
        // caller can open the path at once.
        std::ofstream out(Dir.File(name), std::ios::binary);
        out << content;
        return Dir.File(name);
    }

    // Every record of "QVSAT" in name order.
    std::vector<TSatelliteRec> StoredSatellites() {
        // An unopened file and an empty one both give an empty result.
        std::vector<TSatelliteRec> result;
        if (!OpenSatelliteFile()) return result;
        SatelliteFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            TSatelliteRec rec;
            // Copied out, because the records are delivered one after another through the same
            // buffer.
            std::memcpy(&rec, SatelliteBuffer, sizeof rec);
            result.push_back(rec);
            SatelliteFile->ReadNext(1);
        }
        CloseSatelliteFile();
        return result;
    }

    TTempDir Dir;
    TScriptedResponder Responder;
    // Exit codes the program asked for. TearDown expects none, so a test that provokes an end must
    // clear the list itself.
    std::vector<int> Ends;
};

// One record in slot `slot` alone, current.
inline TSatelliteRec& LoadOne(int slot, const TSatelliteRec& rec) {
    SatViewLoad(SatViews, slot, {rec});
    // The reference leads into the view, so decay or attitude values set through it are seen by
    // the searches and period functions that take the slot number.
    return SatViewCurrent(SatViews, slot);
}

// A record of plain elements (degrees, revolutions a day).
inline TSatelliteRec MakeSatellite(const std::string& name, long double epoch, long double inclination,
                                   long double node, long double eccentricity, long double argPerigee,
                                   long double meanAnomaly, long double meanMotion,
                                   int32_t revolution = 100) {
    // Fields not passed stay zero: no decay and no attitude axis. The epoch has the year and day
    // form, for example 24045.25 for 06:00 on day 45 of 2024.
    TSatelliteRec rec{};
    SetSatName(rec, name);
    SetExt(rec.Epoch, epoch);
    SetExt(rec.Inclination, inclination);
    SetExt(rec.RaNode, node);
    SetExt(rec.Eccentricity, eccentricity);
    SetExt(rec.ArgPerigee, argPerigee);
    SetExt(rec.MeanAnomaly, meanAnomaly);
    SetExt(rec.MeanMotion, meanMotion);
    rec.EpochRev = revolution;
    return rec;
}
