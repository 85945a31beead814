// Fixture of the data window tests: a fresh data directory with the file manager started, the
// project file open with one own-format project as the current logbook, and a terminator that
// records a severe end instead of ending the test.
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
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

class TDataWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataDirectory = Dir.Path();
        ProgLanguage = 1;
        DbRetryBaseDelay = 1;
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenProjectFile());
        CurrentLogbookNumber = AddProject("Neues Log", "LB300001.DAT");
        ASSERT_EQ(CurrentLogbookNumber, 1);
    }

    void TearDown() override {
        CloseAll(LogbookFile, CloseLogbookQsoFile);
        CloseAll(SelectedQsoFile, CloseSelectedQsoFile);
        CloseAll(StatisticsFile, CloseStatisticsFile);
        CloseAll(CallListFile, CloseCallListFile);
        CloseAll(CallNoteFile, CloseCallNoteFile);
        CloseAll(CallDataFile, CloseCallDataFile);
        CloseAll(PrefixFile, ClosePrefixFile);
        CloseAll(DokFile, CloseDokFile);
        CloseAll(LdkFile, CloseLdkFile);
        CloseAll(IotaFile, CloseIotaFile);
        CloseAll(SetupFile, CloseSetupFile);
        CloseAll(Setup2File, CloseSetup2File);
        CloseAll(ProjectFile, CloseProjectFile);
        FreeQsoRecordCopies();
        ClearQsoBackup();
        if (DbEngineRunning()) StopFileManager();
        SetProgramTerminator(nullptr);
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        EXPECT_TRUE(Responder.AllAnswered());
        DbErrorHandler()->ClearEntries();
        DbRetryBaseDelay = 30;
        CurrentLogbookNumber = -1;
        AutobackupOption = true;
        DataDirectory.clear();
    }

    template <typename F> static void CloseAll(TDbFile*& file, F close) {
        while (file != nullptr)
            close();
    }

    // Adds an own-format project as a new logbook would get it; its number. CurrentProject holds it.
    static int32_t AddProject(const std::string& name, const std::string& fileName) {
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, name);
        PutShortStr(CurrentProject->Logbook.FileName, 12, fileName);
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0);
        return CurrentProject->ProjectNumber;
    }

    // Reads a project by its number into CurrentProject.
    static bool ReadProject(int32_t number) {
        ProjectFile->ReadFind(1, LongToKey5(number));
        return DbShellStatus == 0;
    }

    static void AddQsoToLogbook(const std::string& call, const std::string& date, const std::string& time) {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, date);
        SetQsoField(1, 44, 1, time);
        AddQso(1, 1);
        EXPECT_EQ(DbShellStatus, 0);
    }

    bool Exists(const std::string& name) const {
        struct stat info {};
        return lstat(Dir.File(name).c_str(), &info) == 0;
    }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Dir.File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Dir.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TTempDir Dir;
    TScriptedResponder Responder;
    std::vector<int> Ends;
};
