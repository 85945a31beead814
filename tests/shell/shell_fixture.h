// Fixture of the main program's tests: a fresh data directory holding the outline file qvpp.dat, the
// lower layers' hooks installed, and a terminator that records a severe end instead of ending the test.
#pragma once

#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "shell/startup.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

class TShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataDirectory = Dir.Path();
        ProgLanguage = 1;
        DbRetryBaseDelay = 1;
        CurrentLogbookNumber = -1;
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
        InstallLowerLayerHooks();
        // The outline file "qvpp.dat" marks the program directory; an empty one will do.
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenMapPpFile());
        MapPpFile->ReadFirst(1); // the files are made on first use
        CloseMapPpFile();
        StopFileManager();
    }

    void TearDown() override {
        if (DbEngineRunning()) StopFileManager();
        SetProgramTerminator(nullptr);
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        EXPECT_TRUE(Responder.AllAnswered());
        DbErrorHandler()->ClearEntries();
        DbRetryBaseDelay = 30;
        CurrentLogbookNumber = -1;
        MainWindowBounds = TMainWindowBounds{};
        DataDirectory.clear();
    }

    // Runs fill with the file manager started, before the program's own start.
    template <typename F> void Prepare(F fill) {
        ASSERT_TRUE(StartFileManager());
        fill();
        StopFileManager();
    }

    // Adds a project of the given format; its number.
    static int32_t AddProject(const std::string& name, const std::string& fileName,
                              const std::string& format = OwnFormatName) {
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, name);
        PutShortStr(CurrentProject->Logbook.FileName, 12, fileName);
        PutShortStr(CurrentProject->Logbook.FormatName, 10, format);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0);
        return CurrentProject->ProjectNumber;
    }

    static void StoreCurrentNumber(int32_t number) {
        ASSERT_TRUE(OpenSetupFile());
        SetupFile->ClearRecord();
        SetupBuffer->CurrentLogbookNumber = number;
        SetupFile->AddRecord();
        CloseSetupFile();
    }

    bool Exists(const std::string& name) const {
        struct stat info {};
        return lstat(Dir.File(name).c_str(), &info) == 0;
    }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Dir.File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    TTempDir Dir;
    TScriptedResponder Responder;
    std::vector<int> Ends;
};
