// Base of the tests that work on data files: a fresh data directory, German texts, quick retries,
// a scripted responder, a terminator that records a severe end instead of ending the test, and the
// file manager started. Header-only, since only tests that link the engine include it.
#pragma once

#include "core/fatal.h"
#include "core/settings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/dbfilebase.h"
#include "engine/filemanager.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

class TEngineTest : public ::testing::Test {
protected:
    // Derived fixtures call this first and return on a fatal failure.
    void SetUp() override {
        DataDirectory = Dir.Path();
        ProgLanguage = 1;
        DbRetryBaseDelay = 1;
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
        if (StartEngine) {
            ASSERT_TRUE(StartFileManager());
        }
    }

    // Derived fixtures close their files first and then call this.
    void TearDown() override {
        if (DbEngineRunning()) StopFileManager();
        EXPECT_TRUE(Responder.AllAnswered());
        if (!EndsChecked) {
            EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        }
        SetDbErrorHandler(nullptr);
        SetDbRetryCallback(nullptr);
        SetProgramTerminator(nullptr);
        DbErrorHandler()->KeyInconsistency = false;
        DbErrorHandler()->ClearEntries();
        DbRetryBaseDelay = 30;
        ProgLanguage = 1;
        DataDirectory.clear();
    }

    bool StartEngine = true;
    // Set by fixtures whose tests look at the ends themselves.
    bool EndsChecked = false;
    TTempDir Dir;
    TScriptedResponder Responder;
    std::vector<int> Ends;
};
