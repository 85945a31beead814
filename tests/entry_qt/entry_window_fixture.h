// Fixture of the entry window tests: a data directory with the project file, one own-format
// logbook as the current one, the call list and the station list open, a fixed clock and the
// settings the window asks about already answered.
#pragma once

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "entry/logeingabe.h"
#include "platform/os/osclock.h"
#include "platform/vcl/beep.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>

// Builds a complete, repeatable environment around one entry window and takes it down again after
// each test. SetUp writes a project record, makes its logbook current, opens the files the window
// reads and adds two prefix records; a test then calls Create or CreateForChange and works on
// Window. Nearly all of this state is global, so TearDown has to put it back or it would leak into
// the next test. Logbook settings are reached as raw bytes of the current project record through
// Proj.
class TEntryWindowTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so its failure has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        // Tests calculate with this moment: 23:58 is expected as the current time, and 2026
        // completes dates typed without a year.
        SetClock(2026, 12, 13, 23, 58, 10);
        UtcOffsetHours = 0;
        OwnLocator = "JO62MM";
        OwnCall = "DL1XYZ";
        RememberAskedOption = true;
        RememberWindowSettingsOption = false;
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, "Neues Log");
        PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        // Written after ResetProjectDefaults, so the defaults cannot replace it.
        PutShortStr(Proj() + 3418, 6, "JO62MM");
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        // Taken after AddRecord has succeeded, so it is the number of the stored record.
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        ASSERT_TRUE(OpenCallListFile());
        ASSERT_TRUE(OpenCallDataFile());
        ASSERT_TRUE(OpenStationFile());
        // The main window holds the logbook open while the entry window is used.
        ASSERT_TRUE(OpenQsoFileChecked(1, 1));
        // The reference files the main window holds open while the entry window is used.
        ASSERT_TRUE(OpenPrefixFile());
        ASSERT_TRUE(OpenOwnPrefixFile());
        ASSERT_TRUE(OpenSpecialPrefixFile());
        ASSERT_TRUE(OpenDokFile());
        ASSERT_TRUE(OpenLdkFile());
        ASSERT_TRUE(OpenIotaFile());
        ASSERT_TRUE(OpenUsStateFile());
        ASSERT_TRUE(OpenUsCountyFile());
        ASSERT_TRUE(OpenQslManagerFile());
        ASSERT_TRUE(OpenQslManager2File());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("OK", "OK", "Czech Republic", "15", "28", "EU", "JO70");
        // The counter is static and would otherwise keep the count of the previous test.
        Beeps = 0;
        MessageBeepHook = [] { ++Beeps; };
    }

    void TearDown() override {
        // The window goes first, while the files it works on are still open.
        Window.reset();
        CloseAll(LogbookFile, CloseLogbookQsoFile);
        CloseAll(SelectedQsoFile, CloseSelectedQsoFile);
        CloseAll(StatisticsFile, CloseStatisticsFile);
        CloseAll(CallListFile, CloseCallListFile);
        CloseAll(CallDataFile, CloseCallDataFile);
        CloseAll(CallNoteFile, CloseCallNoteFile);
        CloseAll(StationFile, CloseStationFile);
        CloseAll(PrefixFile, ClosePrefixFile);
        CloseAll(OwnPrefixFile, CloseOwnPrefixFile);
        CloseAll(SpecialPrefixFile, CloseSpecialPrefixFile);
        CloseAll(DokFile, CloseDokFile);
        CloseAll(LdkFile, CloseLdkFile);
        CloseAll(IotaFile, CloseIotaFile);
        CloseAll(UsStateFile, CloseUsStateFile);
        CloseAll(UsCountyFile, CloseUsCountyFile);
        CloseAll(QslManagerFile, CloseQslManagerFile);
        CloseAll(QslManager2File, CloseQslManager2File);
        CloseAll(ProjectFile, CloseProjectFile);
        FreeQsoRecordCopies();
        ClearQsoBackup();
        OsSetClockOverride({});
        MessageBeepHook = nullptr;
        // This global is a plain pointer to the window destroyed above and must not outlive the
        // test.
        LogEingabeZX = nullptr;
        TEngineTest::TearDown();
        CurrentLogbookNumber = -1;
        RememberAskedOption = false;
        RememberWindowSettingsOption = false;
    }

    // Closes until the pointer is null, so a file opened several times is closed as often as
    // needed and one that was not opened is skipped, even after a SetUp that stopped halfway. The
    // pointer is passed by reference because the loop ends when the close function sets it to
    // null.
    template <typename F> static void CloseAll(TDbFile*& file, F close) {
        while (file != nullptr)
            close();
    }

    static void SetClock(int year, int month, int day, int hour, int minute, int second) {
        // Captures by value, because the function is called long after the parameters are gone.
        // Time stands still until SetClock is called again.
        OsSetClockOverride([=] {
            TOsLocalTime t;
            t.Year = static_cast<uint16_t>(year);
            t.Month = static_cast<uint16_t>(month);
            t.Day = static_cast<uint16_t>(day);
            t.Hour = static_cast<uint16_t>(hour);
            t.Minute = static_cast<uint16_t>(minute);
            t.Second = static_cast<uint16_t>(second);
            return t;
        });
    }

    static uint8_t* Proj() { return reinterpret_cast<uint8_t*>(CurrentProject); }

    // Settings the window reads while it is built must be in the project record before this call.
    void Create(uint8_t listKind = 1, bool updateMode = false, bool changeWindow = false) {
        Window = std::make_unique<TLogEingabeZX>(nullptr, listKind, updateMode, "", changeWindow);
        LogEingabeZX = Window.get();
    }

    // A change window on this QSO, loaded as its creators load it.
    void CreateForChange(const std::string& call, const std::string& date, const std::string& time,
                         const std::string& locator = "") {
        // The key is taken while the new QSO is current, and the QSO is looked up again once the
        // window exists, so LoadEntry does not depend on where building the window left the file.
        AddQso(call, date, time, locator);
        std::string key;
        QsoRefKey(1, 1, key);
        Create(1, true, true);
        ASSERT_TRUE(FindQsoByRefKey(1, 1, key));
        Window->LoadEntry(true, false);
    }

    // Shows the window (not modally) so that the focus can move between its fields.
    void Show() {
        Window->Show();
        QApplication::setActiveWindow(Window->Handle());
        QApplication::processEvents();
    }

    static void AddQso(const std::string& call, const std::string& date, const std::string& time,
                       const std::string& locator = "") {
        // Clears the buffer first, so nothing of an earlier QSO gets into this one; an omitted
        // locator therefore stays empty.
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, date);
        SetQsoField(1, 44, 1, time);
        if (!locator.empty()) SetQsoField(1, 6, 1, locator);
        ::AddQso(1, 1);
        EXPECT_EQ(DbShellStatus, 0);
    }

    std::unique_ptr<TLogEingabeZX> Window;
    // Static so that the beep hook, a lambda without captures, can count in it.
    static inline int Beeps = 0;
};
