// The pieces the entry window reaches at run time: its statistics panel in the lower right area,
// the call-list window on Alt+F5, and the data editor's call-list page with the call-list routines.
#include "tests/entry_qt/entry_window_fixture.h"

#include "datafiles/records.h"
#include "entry/calllist.h"
#include "entry/refpickers.h"
#include "entry/refwindows.h"
#include "refdata/callbackground.h"
#include "refdata/dateneditor.h"

#include "engine/globrout.h"
#include "engine/opstring.h"

namespace {

// Fixture for tests that go through process-wide hooks and the shared statistics file. SetUp lets
// the base class prepare its part first and then installs the reference windows, so a test finds
// the hooks bound before it creates a window. AddStat fills the statistics file and Column finds
// the panel cell to look at.
class TEntryWiringTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        InstallReferenceWindows();
    }
    // The hooks are globals and would outlive the test, so they go back to null before the base
    // class takes its part down. The loop closes the statistics file until the pointer is null,
    // because one close need not be enough when a test leaves more than one open behind.
    void TearDown() override {
        TDateneditor::CallListBindHook = nullptr;
        TDateneditor::CallListCommandHook = nullptr;
        TLogEingabeZX::CallListWindowHook = nullptr;
        CallDataSearchHook = nullptr;
        ShowCallListEntryHook = nullptr;
        while (StatisticsFile != nullptr)
            CloseStatisticsFile();
        TEntryWindowTest::TearDown();
    }
    // Writes one record and closes the file again. The ASSERT macros leave just this helper, not
    // the calling test; if the add fails the file stays open and TearDown closes it.
    static void AddStat(char category, const std::string& entity, char mode, char band, int32_t worked,
                        int32_t confirmed) {
        ASSERT_TRUE(OpenStatisticsFile());
        // The buffer is cleared first so that nothing from an earlier record remains in fields not
        // set below.
        StatisticsFile->ClearRecord();
        TStatRecord& r = *StatisticsBuffer;
        r.Category = static_cast<uint8_t>(category);
        PutShortStr(r.Entity, 8, entity);
        r.ModeClass = static_cast<uint8_t>(mode);
        r.Band = static_cast<uint8_t>(band);
        r.Worked = worked;
        r.Confirmed = confirmed;
        StatisticsFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseStatisticsFile();
    }
    // Gives the cell index of a band letter, or -1 if the panel has no such band. The callers cast
    // the result to size_t, so they must pass a letter from StatPanelBandLetters.
    static int Column(char band) {
        for (int i = 0; i < StatPanelBands; ++i)
            if (StatPanelBandLetters[i] == band) return i;
        return -1;
    }
};

// DL has a record on 'e' with one confirmed, OK has one on 'c' with none confirmed. The cells then
// read 2 for DL on 'e', 1 for OK on 'c', and 0 where the shown entity has no record.
TEST_F(TEntryWiringTest, StatisticsChoiceShowsThePanelOfTheTypedCall) {
    AddStat('X', "DL", 'a', 'e', 2, 1);
    AddStat('X', "OK", 'a', 'c', 1, 0);
    Create(1);
    Window->SetClientSize(1000, 760);
    Window->FormResize(Window.get());
    Window->comboUnten.SetItemIndex(1);
    // The handler is called directly, so the test does not depend on SetItemIndex raising a change
    // event.
    Window->comboUntenChange(&Window->comboUnten);
    ASSERT_TRUE(Window->paneluntenrechtsstat.Visible());
    EXPECT_EQ(Window->StatPanel.pcStat.Parent(), &Window->paneluntenrechtsstat);
    EXPECT_EQ(Window->StatPanel.pcStat.Width(), Window->paneluntenrechtsstat.Width())
        << "the panel fills the lower right area";
    EXPECT_EQ(Window->StatPanel.ActiveTab(), 0);

    Window->ecall.SetText("DL1ABC");
    Window->Post_Edit(&Window->ecall);
    EXPECT_EQ(Window->StatPanel.LastValue(), "DL");
    EXPECT_EQ(Window->StatPanel.Cells()[0][static_cast<size_t>(Column('e'))][0], 2) << "20 m confirmed";
    EXPECT_EQ(Window->StatPanel.Cells()[0][static_cast<size_t>(Column('c'))][0], 0)
        << "OK's 40 m is not DL's";

    Window->ecall.SetText("OK1AB");
    Window->Post_Edit(&Window->ecall);
    EXPECT_EQ(Window->StatPanel.LastValue(), "OK");
    EXPECT_EQ(Window->StatPanel.Cells()[0][static_cast<size_t>(Column('c'))][0], 1);
    EXPECT_EQ(Window->StatPanel.Cells()[0][static_cast<size_t>(Column('e'))][0], 0);

    // Another lower area and back: the panel comes back with the entry being logged.
    Window->comboUnten.SetItemIndex(0);
    Window->comboUntenChange(&Window->comboUnten);
    EXPECT_FALSE(Window->paneluntenrechts.Visible());
    Window->ecall.SetText("DL2XX");
    Window->Post_Edit(&Window->ecall);
    // DL2XX was posted while the area was hidden, so the value is still the one from OK1AB.
    // Choosing the area again therefore has to read the current entry, which gives DL.
    EXPECT_EQ(Window->StatPanel.LastValue(), "OK") << "a hidden panel reads nothing";
    Window->comboUnten.SetItemIndex(1);
    Window->comboUntenChange(&Window->comboUnten);
    EXPECT_EQ(Window->StatPanel.LastValue(), "DL");
}

TEST_F(TEntryWiringTest, AltF5OpensTheCallListWindowOfTheCall) {
    static int shown = 0;
    // A static keeps its value when the test is repeated in one process, so it is set back here.
    // It is static so that the hook's lambda needs no capture.
    shown = 0;
    ShowCallListEntryHook = [](TLogEingabeZX&, int&) { ++shown; };
    Create(1);
    uint16_t key = VK_F5;
    Responder.AnswerButton("OK");
    Window->FormKeyDown(Window.get(), key, ssAlt);
    EXPECT_EQ(key, 0);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Kein Rufzeichen in der QSO-Eingabe!");
    EXPECT_EQ(shown, 0);

    Window->ecall.SetText("DL1ABC");
    Window->Post_Edit(&Window->ecall);
    // The handler takes the key by reference and sets it to 0 once it has used it, so the key is
    // loaded again for the second press.
    key = VK_F5;
    Window->FormKeyDown(Window.get(), key, ssAlt);
    EXPECT_EQ(shown, 1);
}

TEST_F(TEntryWiringTest, DataEditorCallListPageUsesTheCallListRoutines) {
    ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
    ASSERT_TRUE(ReadOrAddCallListRecord("OK1AB"));
    ASSERT_NE(TDateneditor::CallListBindHook, nullptr);
    ASSERT_NE(TDateneditor::CallListCommandHook, nullptr);
    ASSERT_NE(CallDataSearchHook, nullptr);
    TDateneditor editor(nullptr);
    TkdBrow& brow = *editor.Page(DePageCallList).Brow;
    EXPECT_TRUE(editor.Page(DePageCallList).Bound);
    brow.FirstPage();
    std::vector<std::string> calls;
    // Row 0 is left out and blank rows are dropped, so the comparison sees just the rows that hold
    // a call.
    for (int row = 1; row < brow.Grid.RowCount(); ++row) {
        const std::string cell = TrimBlanks(brow.Grid.Cells(1, row));
        if (!cell.empty()) calls.push_back(cell);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"DL1ABC", "OK1AB"}));
    EXPECT_GT(brow.SortCombo.Items().size(), 1u) << "the call list's own sort list";

    // "Löschen" asks as the call-list window does; No keeps the record.
    const auto before = CallListFile->RecordCount();
    Responder.AnswerButton("&Nein");
    // The texts are single-byte, with \xF6 for the umlaut. The escape ends there because the
    // following s is not a hex digit.
    editor.RunCommand(DePageCallList, "L\xF6schen");
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Call DL1ABC l\xF6schen?");
    EXPECT_EQ(CallListFile->RecordCount(), before);
    Responder.AnswerButton("&Ja");
    editor.RunCommand(DePageCallList, "L\xF6schen");
    EXPECT_LT(CallListFile->RecordCount(), before);
    // The count shows that something was deleted, these two lookups show what. The key is padded
    // to 10 characters, and DbShellStatus is 0 when the record was found.
    CallListFile->ReadFind(1, PadStr("DL1ABC", 10));
    EXPECT_NE(DbShellStatus, 0) << "DL1ABC is gone";
    CallListFile->ReadFind(1, PadStr("OK1AB", 10));
    EXPECT_EQ(DbShellStatus, 0);
}

} // namespace
