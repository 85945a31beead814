// Fixture of the catalogue tests: a fresh data directory with the file manager started, a terminator
// that records a severe end instead of ending the test, and every catalogue pair closed afterwards.
#pragma once

#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

// Every open/close pair of the catalogue with its file variable.
struct TCataloguePair {
    const char* Name;
    std::function<bool()> Open;
    std::function<void()> Close;
    TDbFile** File;
};

const std::vector<TCataloguePair>& AllCataloguePairs();

// An empty 98-format logbook of that name in the data directory, as the earlier product left one;
// an existing one is kept.
void MakeZalix98Logbook(const std::string& fileName);

class TCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataDirectory = Dir.Path();
        ProgLanguage = 1;
        DbRetryBaseDelay = 1;
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
        ASSERT_TRUE(StartFileManager());
    }

    void TearDown() override {
        CloseEverything();
        if (DbEngineRunning()) StopFileManager();
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        EXPECT_TRUE(Responder.AllAnswered());
        SetDbRetryCallback(nullptr);
        SetProgramTerminator(nullptr);
        DbErrorHandler()->ClearEntries();
        DbRetryBaseDelay = 30;
        DataDirectory.clear();
        UseFennickData = false;
        UseLintaroData = false;
        FennickDataDir.clear();
        LintaroDataDir.clear();
        CurrentLogbookNumber = -1;
    }

    static void CloseEverything();

    bool Exists(const std::string& name) const {
        struct stat info {};
        return stat(Dir.File(name).c_str(), &info) == 0;
    }

    TTempDir Dir;
    TScriptedResponder Responder;
    std::vector<int> Ends;
};
