// The call-list window's waving flag: its panel is higher than the heading row, so the menu, the
// pages and the buttons move down (the window growing with them) until nothing overlaps.
#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "refdata/calllistentry.h"
#include "refdata/calllistwin.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

namespace {

bool Overlap(const TControl& a, const TControl& b) {
    return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width() &&
           a.Top() < b.Top() + b.Height() && b.Top() < a.Top() + a.Height();
}

// Stands in for the waving flag of the maps: a box of the given size at the panel's right end.
int FlagBoxWidth = 81, FlagBoxHeight = 64, FlagCalls = 0;
void FakeWavingFlag(TEingabeCallListe&, TPanel& panel) {
    ++FlagCalls;
    const int right = panel.Left() + panel.Width(), width = FlagBoxWidth + 20;
    panel.SetBounds(right - width, panel.Top(), width, FlagBoxHeight);
}

class TCallListFlagTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenProjectFile());
        // The window lists the call's QSOs: a current logbook to list them from.
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, "Hauptlog");
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        ASSERT_TRUE(OpenCallListFile());
        ASSERT_TRUE(OpenCallDataFile());
        ASSERT_TRUE(OpenFlagFile());
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO51");
        PrefixBuffer->EntityNumber = 230;
        PrefixFile->UpdateRecord();
        CallListFile->ClearRecord();
        PutShortStr(CallListBuffer->Callsign, 14, "DL1ABC");
        CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
        CallListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        FlagBoxWidth = 81;
        FlagBoxHeight = 64;
        FlagCalls = 0;
    }
    void TearDown() override {
        TEingabeCallListe::CountryFlagHook = nullptr;
        while (CallListFile != nullptr)
            CloseCallListFile();
        while (CallDataFile != nullptr)
            CloseCallDataFile();
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        while (FlagFile != nullptr)
            CloseFlagFile();
        while (LogbookFile != nullptr)
            CloseLogbookQsoFile();
        while (ProjectFile != nullptr)
            CloseProjectFile();
        FreeQsoRecordCopies();
        TEngineTest::TearDown();
        CurrentLogbookNumber = -1;
    }
    static void ExpectNothingOverlapsTheFlag(TEingabeCallListe& w) {
        ASSERT_TRUE(w.panelFlag.Visible());
        EXPECT_FALSE(Overlap(w.panelFlag, w.Pages)) << "the page tabs lie below the flag";
        EXPECT_FALSE(Overlap(w.panelFlag, w.panelMenu));
        EXPECT_FALSE(Overlap(w.panelFlag, w.lHeading));
        EXPECT_LE(w.panelFlag.Left() + w.panelFlag.Width(), w.ClientWidth());
        // The pages keep their height, the buttons stay below them and inside the window.
        EXPECT_EQ(w.Pages.Height(), 426);
        EXPECT_EQ(w.panelMenu.Top(), w.Pages.Top());
        for (const TButton* b : {&w.btnOK, &w.btnAbbruch, &w.btnHilfe}) {
            EXPECT_GE(b->Top(), w.Pages.Top() + w.Pages.Height());
            EXPECT_LE(b->Top() + b->Height(), w.ClientHeight());
        }
    }
};

TEST_F(TCallListFlagTest, TheWavingFlagPushesThePagesBelowIt) {
    TEingabeCallListe::CountryFlagHook = FakeWavingFlag;
    TEingabeCallListe w;
    // Room is made before the window shows: its height does not change when the flag comes.
    const int height = w.ClientHeight();
    EXPECT_EQ(w.Pages.Top(), 4 + 64 + 4);
    EXPECT_EQ(height, 520 + (w.Pages.Top() - 40));
    w.LoadCallListEntry();
    EXPECT_EQ(FlagCalls, 1);
    ExpectNothingOverlapsTheFlag(w);
    EXPECT_EQ(w.ClientHeight(), height);

    // Another call keeps the layout; a higher flag moves everything further, a lower one not back.
    w.eCLCall.SetText("DL2XYZ");
    w.eCLCall.OnExit(nullptr);
    EXPECT_EQ(w.ClientHeight(), height);
    FlagBoxHeight = 90;
    w.eCLCall.OnExit(nullptr);
    ExpectNothingOverlapsTheFlag(w);
    EXPECT_EQ(w.Pages.Top(), 4 + 90 + 4);
    EXPECT_EQ(w.ClientHeight(), height + 26);
    FlagBoxHeight = 40;
    w.eCLCall.OnExit(nullptr);
    EXPECT_EQ(w.Pages.Top(), 4 + 90 + 4);
    ExpectNothingOverlapsTheFlag(w);
}

TEST_F(TCallListFlagTest, TheStillFlagFitsTheHeadingRow) {
    TEingabeCallListe w;
    w.LoadCallListEntry();
    EXPECT_EQ(w.Pages.Top(), 40);
    EXPECT_EQ(w.ClientHeight(), 520);
    EXPECT_EQ(FlagCalls, 0);
}

} // namespace
