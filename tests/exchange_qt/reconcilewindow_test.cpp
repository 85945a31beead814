// The data reconciliation window (its options, the renumbering question, the undo without a protocol,
// a whole run) and the restore windows of the older products' floppy sets (the kind and name they
// hand back, the status texts of a button).
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/catalog.h"
#include "datafiles/setuprec.h"
#include "core/progress.h"
#include "engine/dbfile.h"
#include "exchange/floppyrestore.h"
#include "exchange/reconcilewindow.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/support/prefix_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// The window reads the home country and area captions from global settings, so the fixture keeps
// their old values and puts them back after each test.
class TReconcileWindowTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        if (HasFatalFailure()) return;
        // The order matters: TearDown puts the values back by index, 0 to 2.
        Saved = {OwnDxccPrefix, Area1Name, Area2Caption};
        ImportCancelFlag = false;
    }
    void TearDown() override {
        OwnDxccPrefix = Saved[0];
        Area1Name = Saved[1];
        Area2Caption = Saved[2];
        // One close need not release the file when it was opened more than once, so this repeats
        // until the pointer is null.
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        ImportCancelFlag = false;
        TLogbookTest::TearDown();
    }
    // Reads the present record before changing a single byte, so successive calls add up: writing
    // 2100 keeps the 255 put at 2046 just before.
    static void PutSetupByte(size_t offset, uint8_t value) {
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ReadFirst(1);
        const bool exists = DbShellStatus == 0;
        if (!exists) Setup2File->ClearRecord();
        reinterpret_cast<uint8_t*>(Setup2Buffer)[offset] = value;
        if (exists)
            Setup2File->UpdateRecord();
        else
            Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSetup2File();
    }
    static uint8_t SetupByte(size_t offset) {
        EXPECT_TRUE(OpenSetup2File());
        Setup2File->ReadFirst(1);
        const uint8_t value = reinterpret_cast<const uint8_t*>(Setup2Buffer)[offset];
        // Clears the status of the read, so that a failed one does not reach the code that runs
        // next.
        DbShellStatus = 0;
        CloseSetup2File();
        return value;
    }
    std::vector<std::string> Saved;
};

TEST_F(TReconcileWindowTest, OptionsFollowTheHomeCountryAndTheStoredBytes) {
    // A home country other than DL is what hides eLDOK in this test; the next test uses DL and
    // sees it.
    OwnDxccPrefix = "OE";
    Area1Name = "ADL";
    Area2Caption = "Gebiet2";
    PutSetupByte(2046, 255);
    // Stored as on although the option is not offered for OE, so that both Choices() and
    // StoreOptions() have something to suppress.
    PutSetupByte(2100, 255);
    TAktualisierenForm window;
    EXPECT_EQ(window.eDOK.Caption(), "ADL");
    EXPECT_EQ(window.eLDK.Caption(), "Gebiet2");
    EXPECT_FALSE(window.eLDOK.Visible()) << "offered only in DL";
    EXPECT_TRUE(window.eName.Checked());
    EXPECT_FALSE(window.eQTH.Checked());
    EXPECT_TRUE(window.cbAbgleich.Checked());
    EXPECT_TRUE(window.cbStatistik.Checked());
    // The hidden option counts as off even though its stored byte is 255; otherwise a run would
    // act on a choice the operator cannot see.
    EXPECT_FALSE(window.Choices().DeleteDokOutsideDl);
    window.StoreOptions();
    EXPECT_EQ(SetupByte(2100), 0) << "stored as off where it is not offered";
    EXPECT_EQ(SetupByte(2046), 255);
    // The reconciliation and the undo exclude each other; the field options follow the first.
    window.cbRuecknahme.SetChecked(true);
    // The test sets the box and then calls the click handler itself, as it is the handler that
    // unticks the other box and locks the field options.
    window.cbRuecknahmeClick(&window.cbRuecknahme);
    EXPECT_FALSE(window.cbAbgleich.Checked());
    EXPECT_FALSE(window.eName.Enabled());
    window.cbAbgleich.SetChecked(true);
    window.cbAbgleichClick(&window.cbAbgleich);
    EXPECT_FALSE(window.cbRuecknahme.Checked());
    EXPECT_TRUE(window.eName.Enabled());
}

TEST_F(TReconcileWindowTest, RenumberingAsksFirstAndTheUndoNeedsAProtocol) {
    OwnDxccPrefix = "DL";
    TAktualisierenForm window;
    EXPECT_TRUE(window.eLDOK.Visible());
    window.cbNummerierung.SetChecked(true);
    // The question ends in "Abbrechen?", so "Ja" means do not renumber. The run must not begin,
    // and the start button stays visible.
    Responder.AnswerButton("&Ja");
    window.btnStartClick(&window.btnStart);
    // The expected text is in a single-byte encoding where \xFC is the u umlaut; the escape ends
    // there because the following h is no hex digit.
    EXPECT_EQ(Responder.Texts().back(), "Achtung! Bitte f\xFChren Sie vor einer Neunummerierung der QSOs eine "
                                        "Datensicherung Ihres Logbuches durch. Abbrechen?");
    EXPECT_TRUE(window.btnStart.Visible());
    // Unticked again so that the second start meets only the missing protocol and not the
    // renumbering question.
    window.cbNummerierung.SetChecked(false);
    window.cbRuecknahme.SetChecked(true);
    window.cbRuecknahmeClick(&window.cbRuecknahme);
    Responder.AnswerButton("OK");
    window.btnStartClick(&window.btnStart);
    EXPECT_EQ(Responder.Texts().back(), "Kein Abgleichprotokoll vorhanden.");
}

TEST_F(TReconcileWindowTest, AWholeRunReconcilesAndFillsTheFieldRoles) {
    OwnDxccPrefix = "DL";
    ASSERT_TRUE(OpenPrefixFile());
    // The prefix record gives France the continent "EU"; the QSO below is stored with "AF" in
    // field 5, so the run has a wrong value to replace.
    AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
    ClosePrefixFile();
    ASSERT_TRUE(OpenLogbookQsoFile());
    NewQso("F5ABC", "01.02.2024", "12:00:00");
    SetQsoField(1, 5, 1, "AF");
    AddQso(1, 1);
    CloseLogbookQsoFile();
    // Zeroed before the run, so the 2 expected afterwards can only have been written by it.
    std::memset(reinterpret_cast<uint8_t*>(CurrentProject) + 2386, 0, 4);
    TAktualisierenForm window;
    // Leaves the statistics out, so this run covers the reconciliation and the field roles.
    window.cbStatistik.SetChecked(false);
    Responder.AnswerButton("OK"); // the closing message of pass 2
    window.btnStartClick(&window.btnStart);
    EXPECT_EQ(window.lStatus.Caption(), "beendet");
    EXPECT_TRUE(window.btnStart.Visible());
    EXPECT_TRUE(window.btnSchliessen.Enabled());
    EXPECT_TRUE(std::filesystem::exists(Dir.File(ReconciliationLogName)));
    int32_t call = 0;
    // Copied bytewise because offset 2386 is not a multiple of 4 and a direct int32_t access could
    // be misaligned.
    std::memcpy(&call, reinterpret_cast<uint8_t*>(CurrentProject) + 2386, 4);
    EXPECT_EQ(call, 2);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(CurrentProject)[2970], 30);
    ASSERT_TRUE(OpenLogbookQsoFile());
    LogbookFile->ReadFirst(1);
    // Read from the file after the run: "AF" was replaced by the continent of the prefix record.
    EXPECT_EQ(Field(5), "EU");
    CloseLogbookQsoFile();
}

// Collects what the window asked for in order, each conversion flattened to one string, so a whole
// series of clicks compares against one vector.
struct TRestoreLog {
    std::vector<int> Groups;
    std::vector<std::string> Conversions;
};

// The actions hold the log by reference, so the log must outlive them.
TOlderRestoreActions RecordingActions(TRestoreLog& log) {
    TOlderRestoreActions a;
    a.Restore = [&log](int group, std::string& name) {
        log.Groups.push_back(group);
        // The name is handed back through the reference. Groups 2 and 1 give different logbooks,
        // and other groups give an empty name, as they restore no logbook.
        name = group == 2 ? "LB990001" : group == 1 ? "LB990002" : "";
        return true;
    };
    a.ConvertZalixLogbook = [&log](const std::string& title, const std::string& file, int format) {
        log.Conversions.push_back(title + "|" + file + "|" + std::to_string(format));
    };
    a.ConvertPreviousLogbook = [&log](const std::string& file) { log.Conversions.push_back("prev|" + file); };
    a.ConvertCallList = [&log] { log.Conversions.push_back("calllist"); };
    a.ConvertDokTable = [&log] { log.Conversions.push_back("dok"); };
    return a;
}

class TOlderRestoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The pointer refers to a local of the test body, which is already gone when TearDown
        // runs.
        OlderRestoreActionsOverride = nullptr;
        // A queued answer that was never used means an expected window or question did not appear.
        EXPECT_TRUE(Responder.AllAnswered());
    }
    TScriptedResponder Responder;
};

TEST_F(TOlderRestoreTest, TheLastLogbookRestoredIsHandedBackOnlyAfterWeiter) {
    TRestoreLog log;
    TOlderRestoreActions actions = RecordingActions(log);
    OlderRestoreActionsOverride = &actions;
    // Runs while the modal window is open. ShowZalixRestore creates that window itself, so the
    // lambda reaches it through Active.
    auto restoreBoth = [] {
        TOlderRestoreWindow& w = *TOlderRestoreWindow::Active;
        EXPECT_EQ(w.Rows[1].Status->Caption(), "");
        w.RowClick(w.Rows[1]); // "Zalix99 - Logbuch"
        EXPECT_EQ(w.Rows[1].Status->Caption(), "Restore beendet");
        w.RowClick(w.Rows[2]); // "Zalix2000 - Logbuch"
        // Group 5 hands back an empty name, which must not replace the logbook name remembered
        // from the clicks before.
        w.RowClick(w.Rows[4]); // "Call - Notizen"
    };
    std::string name = "unchanged";
    Responder.AnswerModal(mrCancel, restoreBoth);
    // The restores did run, but cancelling returns kind 0 and leaves the caller's name alone.
    EXPECT_EQ(ShowZalixRestore(name, 255), 0);
    EXPECT_EQ(name, "unchanged");
    Responder.AnswerModal(mrOk, restoreBoth);
    EXPECT_EQ(ShowZalixRestore(name, 6), 1);
    // The second argument limits the length: "LB990002" cut to 6 characters is "LB9900".
    EXPECT_EQ(name, "LB9900");
    // The log covers both windows, the cancelled one too. These are group numbers, not row
    // indexes: rows 1, 2 and 4 restore groups 2, 1 and 5.
    EXPECT_EQ(log.Groups, (std::vector<int>{2, 1, 5, 2, 1, 5}));
    ASSERT_GE(log.Conversions.size(), 2u);
    // The conversion gets the restored name with ".DAT" added, and the row decides the format: 1
    // for group 2, 2 for group 1.
    EXPECT_EQ(log.Conversions[0], "Log aus LB990001.DAT|LB990001.DAT|1");
    EXPECT_EQ(log.Conversions[1], "Log aus LB990002.DAT|LB990002.DAT|2");
}

// The conversion reports to the window's own bar and the row's two labels; a restore that failed is
// shown as failed, converts nothing and hands nothing on.
TEST_F(TOlderRestoreTest, ARowShowsItsConversionAndAFailedRestoreAsFailed) {
    TRestoreLog log;
    TOlderRestoreActions actions = RecordingActions(log);
    bool fails = true;
    // Captures fails by reference, so flipping it later turns the same action from failing to
    // succeeding. The name is filled in even on failure, to show that the window ignores it then.
    actions.Restore = [&](int group, std::string& name) {
        log.Groups.push_back(group);
        name = "LB990001";
        return !fails;
    };
    std::vector<std::string> seen;
    // The conversion lambda is built before the window exists, so it reaches the window through
    // this pointer, set before the first click.
    TOlderRestoreWindow* shown = nullptr;
    actions.ConvertPreviousLogbook = [&](const std::string& file) {
        log.Conversions.push_back("prev|" + file);
        ImportStatusLabelHook(2, "Konvertiere Logbuch");
        ImportStatusLabelHook(1, "DL1ABC");
        // Sampled in the middle of the conversion, because the status is overwritten with "Restore
        // beendet" afterwards. Hook number 2 fills Status and number 1 fills Status2.
        seen.push_back(shown->Rows[0].Status->Caption() + "|" + shown->Rows[0].Status2->Caption());
        TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
        ASSERT_NE(bar, nullptr);
        bar->SetMax(40);
        bar->SetPosition(40);
    };
    OlderRestoreActionsOverride = &actions;
    Tquorvanterestore window;
    shown = &window;
    const TOlderRestoreRow& logbook = window.Rows[0];
    window.RowClick(logbook);
    EXPECT_EQ(logbook.Status->Caption(), "Restore gescheitert");
    EXPECT_TRUE(log.Conversions.empty()) << "what a failed restore left was converted";
    EXPECT_EQ(window.Kind, 0);
    // The bar has not moved, as the conversion that would drive it was not called.
    EXPECT_EQ(window.ProgressBar1.Position(), 0);

    fails = false;
    window.RowClick(logbook);
    EXPECT_EQ(logbook.Status->Caption(), "Restore beendet");
    EXPECT_EQ(seen, (std::vector<std::string>{"Konvertiere Logbuch|DL1ABC"}));
    EXPECT_EQ(window.ProgressBar1.Max(), 40);
    EXPECT_EQ(window.ProgressBar1.Position(), 40);
    EXPECT_EQ(window.Kind, 1);
    // The name is handed on as restored, without the ".DAT" given to the conversion.
    EXPECT_EQ(window.Name, "LB990001");
}

TEST_F(TOlderRestoreTest, ThePreviousVersionsButtonsRestoreAndConvertTheirGroups) {
    TRestoreLog log;
    TOlderRestoreActions actions = RecordingActions(log);
    OlderRestoreActionsOverride = &actions;
    Tquorvanterestore window;
    EXPECT_EQ(window.Caption(), "Restore Quorvante 2");
    ASSERT_EQ(window.Rows.size(), 8u);
    for (const TOlderRestoreRow& row : window.Rows)
        window.RowClick(row);
    EXPECT_EQ(log.Groups, (std::vector<int>{1, 11, 5, 6, 7, 8, 9, 10}));
    // Eight clicks give three conversions; the other rows only restore. The logbook comes from
    // group 1, hence "LB990002".
    EXPECT_EQ(log.Conversions, (std::vector<std::string>{"prev|LB990002.DAT", "calllist", "dok"}));
    EXPECT_EQ(window.Kind, 1);
    Tzalixrestore zalix;
    EXPECT_EQ(zalix.Rows[4].Group, window.Rows[2].Group) << "both \"Call - Notizen\" restore QVCNOTE";
}

} // namespace
