// Fixture of the data window tests: the engine fixture with the project file open and one
// own-format project as the current logbook.
#pragma once

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

// Tests reach the project through globals: CurrentProject is the record buffer of ProjectFile, so
// a read or an add replaces what it holds. CurrentLogbookNumber is separate and does not follow
// such reads.
class TDataWinTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
        // asked for here before a file is opened.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenProjectFile());
        CurrentLogbookNumber = AddProject("Neues Log", "LB300001.DAT");
        ASSERT_EQ(CurrentLogbookNumber, 1);
    }

    // The globals outlive the test object, so files, record copies and settings are put back here
    // for the next test in the same process.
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
        TEngineTest::TearDown();
        CurrentLogbookNumber = -1;
        AutobackupOption = true;
    }

    // Each close gives back one opening, and a file may have been opened more than once. The
    // pointer is taken by reference so the loop sees it become null after the last close.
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
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(DbShellStatus, 0);
        return CurrentProject->ProjectNumber;
    }

    // Reads a project by its number into CurrentProject.
    static bool ReadProject(int32_t number) {
        ProjectFile->ReadFind(1, LongToKey5(number));
        return DbShellStatus == 0;
    }

    // The logbook must be open already; the fields are set in the record buffer and AddQso stores
    // them.
    static void AddQsoToLogbook(const std::string& call, const std::string& date, const std::string& time) {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, date);
        SetQsoField(1, 44, 1, time);
        AddQso(1, 1);
        EXPECT_EQ(DbShellStatus, 0);
    }

    // lstat looks at the entry itself, so a link counts as existing even when its target is gone.
    bool Exists(const std::string& name) const {
        struct stat info {};
        return lstat(Dir.File(name).c_str(), &info) == 0;
    }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Dir.File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // A missing file also reads as an empty string; use Exists to tell the two apart.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Dir.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

};
