// Tests on the contest files: a fresh data directory with the engine started, and helpers that add
// contest logs the way the configuration forms do.
#pragma once

#include "contest/contestrec.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "tests/support/engine_fixture.h"

#include <string>

class TContestFilesTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenContestHeaderFile());
        ASSERT_TRUE(OpenContestConfigFile());
    }
    void TearDown() override {
        CloseContestConfigFile();
        CloseContestHeaderFile();
        TEngineTest::TearDown();
    }

    // Adds a header (and, with config, its configuration record); returns the new LogNumber.
    int32_t AddLog(ContestCode code, const std::string& name, TDayNumber from = 0, bool config = true) {
        ContestHeaderFile->ClearRecord();
        TContestHeaderRec& h = ContestHeaderRec();
        h.ContestCode = code;
        SetFieldStr(h.LogName, name);
        h.DateFrom = from;
        ContestHeaderFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0);
        const int32_t number = h.LogNumber;
        if (config) {
            ContestConfigFile->ClearRecord();
            ContestConfigRec().LogNumber = number;
            ContestConfigFile->AddRecord();
            EXPECT_EQ(DbShellStatus, 0);
        }
        return number;
    }
};
