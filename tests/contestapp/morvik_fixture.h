// Base of the stand-alone contest program's tests: a fresh working directory, the program's start-up
// run by the test (the engine is started there), and every setting the start touches put back.
#pragma once

#include "components/globrout.h"
#include "components/kdbrow.h"
#include "contest/contestbrow.h"
#include "contest/contestedition.h"
#include "contest/contestrec.h"
#include "contestapp/morvikstart.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/prefixdate.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

#include <array>
#include <filesystem>

// Test base that brackets each test with a copy and a restore of the program's global settings.
// SetUp copies them into Saved, a test then calls StartUp and checks Start and the globals, and
// TearDown puts the copies back. Started carries the state between these steps, so a test may shut
// down and start again as often as it needs. MakePrefixFile belongs before StartUp, because it
// starts and stops the file manager itself.
class TMorvikTest : public TEngineTest {
protected:
    void SetUp() override {
        // Set before the base SetUp runs, so that it is already false there.
        StartEngine = false;
        TEngineTest::SetUp();
        // The values are matched to TSaved by position. Swapping two strings or two colours would
        // still compile, but TearDown would then restore them to the wrong globals.
        Saved = TSaved{OwnCall,
                       SwlNumber,
                       OwnLocator,
                       OwnName,
                       UtcOffsetHours,
                       NameCaseMode,
                       PanelColour,
                       TextColour,
                       DesktopColour,
                       MenuColour,
                       MemberFieldNames,
                       CurrentLogbookNumber,
                       ScreenScalingOption,
                       SlashedZeroOption,
                       ModeSpellings};
    }

    void TearDown() override {
        // Runs before the restore because the shutdown writes globals such as OwnCall to the setup
        // record. It is skipped when the test has already called ShutDown.
        if (Started) MorvikShutDown(Start);
        OwnCall = Saved.OwnCall;
        SwlNumber = Saved.SwlNumber;
        OwnLocator = Saved.OwnLocator;
        OwnName = Saved.OwnName;
        UtcOffsetHours = Saved.UtcOffset;
        NameCaseMode = Saved.NameCase;
        PanelColour = Saved.Panel;
        TextColour = Saved.Text;
        DesktopColour = Saved.Desktop;
        MenuColour = Saved.Menu;
        MemberFieldNames = Saved.Members;
        CurrentLogbookNumber = Saved.Logbook;
        ScreenScalingOption = Saved.Scaling;
        SlashedZeroOption = Saved.SlashedZero;
        ModeSpellings = Saved.ModeSpellings;
        // The hooks and the row minimum are not saved: they go back to fixed values, whatever was
        // set before the test.
        CompleteDateTextHook = nullptr;
        TkdBrow::MinimumRowsOnOpen = 0;
        TContestBrow::EditStdContestConfigHook = nullptr;
        TContestBrow::RunStdContestLogHook = nullptr;
        ApplyMenuFormColoursHook = nullptr;
        ShowHelpTopicHook = nullptr;
        AskDxccForAmbiguousPrefixHook = nullptr;
        SetStandAloneContestProgram(false);
        TEngineTest::TearDown();
    }

    // Runs the program's start-up on the test directory.
    void StartUp() {
        Start = MorvikStartUp();
        // Set before the assertion, so that TearDown also shuts down after a failed engine start.
        Started = true;
        ASSERT_TRUE(Start.EngineStarted);
    }
    void ShutDown() {
        MorvikShutDown(Start);
        Started = false;
    }

    // A prefix table with one entry, so that the start shows no message.
    void MakePrefixFile() {
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Deutschland", "14", "28", "EU", "JO31");
        ClosePrefixFile();
        StopFileManager();
    }

    // Takes the name without its extension: "QVSETUP" looks for QVSETUP.DAT in the test directory.
    bool DataFileExists(const std::string& name) const {
        return std::filesystem::exists(Dir.File(name + ".DAT"));
    }

    TMorvikStart Start;
    bool Started = false;

private:
    struct TSaved {
        std::string OwnCall, SwlNumber, OwnLocator, OwnName;
        int32_t UtcOffset;
        uint8_t NameCase;
        TColor Panel, Text, Desktop, Menu;
        std::array<std::string, 6> Members;
        int32_t Logbook;
        bool Scaling;
        bool SlashedZero;
        std::array<std::string, 13> ModeSpellings;
    } Saved{};
};
