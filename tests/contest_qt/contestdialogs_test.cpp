// The small contest dialogs offscreen: the note editor, the rules viewer, the text file viewer, the
// call search and the progress window.
#include "contest/contestdialogs.h"
#include "contest/contestmodule.h"
#include "contest/contesttext.h"
#include "core/responder.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/vcl/keys.h"
#include "tests/support/engine_fixture.h"

#include <fstream>

namespace {

// Runs the small contest dialogs against a temporary contest with one header record and its QSO
// file. SetUp adds the header before it opens the QSO file, because the log number in the header
// record selects that file. The tests write text files into the fixture's directory, open a dialog
// directly or through its entry function, and read the files or the stored header back. Where an
// entry function shows a modal window, its answer is queued in Responder first.
class TContestDialogTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenContestHeaderFile());
        ContestHeaderFile->ClearRecord();
        ContestHeaderRec().ContestCode = 'V';
        SetFieldStr(ContestHeaderRec().LogName, "MV 2005");
        ContestHeaderFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        // LogNumber is taken from the buffer after AddRecord; no line here sets it beforehand.
        ASSERT_TRUE(OpenContestQsoFile(ContestHeaderRec().LogNumber));
    }
    void TearDown() override {
        // Closed in the reverse order of opening, and both before the base fixture takes its
        // environment down.
        CloseContestQsoFile();
        CloseContestHeaderFile();
        TEngineTest::TearDown();
    }
    std::string Read(const std::string& name) {
        // The result of ReadTextFile is not looked at, so callers judge by the text, which starts
        // out empty.
        std::string text;
        ReadTextFile(Dir.File(name), text);
        return text;
    }
    void Write(const std::string& name, const std::string& text) {
        // Binary mode keeps "\r\n" as written; in text mode Windows would turn it into "\r\r\n"
        // and the comparisons would fail.
        std::ofstream out(Dir.File(name), std::ios::binary);
        out << text;
    }
    TContestHeaderRec StoredHeader() {
        // The number is saved first because ClearRecord wipes the buffer it sits in. Clearing
        // before the search ensures the returned copy shows what the file holds, not what a test
        // left in memory. Afterwards the buffer is on the stored header again.
        const int32_t number = ContestHeaderRec().LogNumber;
        ContestHeaderFile->ClearRecord();
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        EXPECT_EQ(DbShellStatus, 0);
        return ContestHeaderRec();
    }
};

} // namespace

TEST_F(TContestDialogTest, EachNoteStartsWithANewLineNamingTheQso) {
    const std::string name = ContestNoteFileName("MV 2005");
    SetFieldStr(ContestQsoRec().Call, "DL1ABC");
    Responder.AnswerModal(mrOk);
    EXPECT_TRUE(EditContestNote(name));
    SetFieldStr(ContestQsoRec().Call, "DK0XYZ");
    // Cancel makes the function return false, yet the DK0XYZ line is in the file below: the new
    // line is kept however the window ends, and it goes in front of the older one.
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(EditContestNote(name));
    const std::vector<std::string> lines = SplitTextLines(Read("MV 2005.TXT"));
    ASSERT_EQ(lines.size(), 2u);
    // Ten characters of date, a blank and five of time make 16, so the rest starts at index 16
    // with a blank and the call.
    EXPECT_EQ(lines[0].substr(16), " DK0XYZ     > ");
    EXPECT_EQ(lines[1].substr(16), " DL1ABC     > ");
    // UTC date and time in front.
    EXPECT_EQ(lines[0].substr(0, 10), FormatDatePicture(DatePictureLong, UtcTodayDayNumber()));
    // Index 10 is the blank, 11 and 12 are the hours, so the colon falls on 13.
    EXPECT_EQ(lines[0][13], ':');
}

TEST_F(TContestDialogTest, NoteWindowReopensWhereItWasLeft) {
    // A stored width of 0 means the window has no remembered place yet.
    EXPECT_EQ(int(ContestHeaderRec().NoteWindow[2]), 0);
    Responder.AnswerModal(mrOk);
    EditContestNote("Note.TXT");
    TContestHeaderRec stored = StoredHeader();
    // Stored as top, left, width, height; a window centred by default.
    EXPECT_EQ(int(stored.NoteWindow[2]), 620 + TForm::FrameWidth);
    EXPECT_EQ(int(stored.NoteWindow[3]), 400 + TForm::FrameHeight);

    // Changed only in the buffer, which StoredHeader has just left on the stored record.
    // EditContestNote takes the place from there and writes it back when the window ends.
    ContestHeaderRec().NoteWindow[0] = 120;
    ContestHeaderRec().NoteWindow[1] = 60;
    ContestHeaderRec().NoteWindow[2] = 500;
    ContestHeaderRec().NoteWindow[3] = 300;
    int left = 0, top = 0, width = 0;
    Responder.AnswerModal(mrOk);
    // The window of the modal is not reachable from the script: the stored values tell.
    EditContestNote("Note.TXT");
    stored = StoredHeader();
    left = stored.NoteWindow[1];
    top = stored.NoteWindow[0];
    width = stored.NoteWindow[2];
    EXPECT_EQ(top, 120);
    EXPECT_EQ(left, 60);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(int(stored.NoteWindow[3]), 300);
    // The note file stays in the data directory whatever name it is given.
    Responder.AnswerModal(mrOk);
    EditContestNote("../outside.TXT");
    EXPECT_FALSE(Read("outside.TXT").empty());
}

TEST_F(TContestDialogTest, NoteEditorSavesOnEscape) {
    Write("N.TXT", "01.02.2005 09:05 DL1ABC     > \r\nolder\r\n");
    TContestNotiz window(Dir.File("N.TXT"));
    EXPECT_EQ(window.Caption(), "N.TXT");
    EXPECT_EQ(window.redit.Text(), "01.02.2005 09:05 DL1ABC     > \r\nolder\r\n");
    window.redit.SetText("01.02.2005 09:05 DL1ABC     > QRM\r\nolder\r\n");
    uint16_t key = VK_ESCAPE;
    // Escape counts as finishing, not as giving up: the edited text goes to the file, the result
    // is mrOk and the editor is emptied.
    window.FormKeyDown(&window, key, 0);
    EXPECT_EQ(window.ModalResult(), mrOk);
    EXPECT_EQ(Read("N.TXT"), "01.02.2005 09:05 DL1ABC     > QRM\r\nolder\r\n");
    EXPECT_EQ(window.redit.Text(), "");
}

TEST_F(TContestDialogTest, RulesOfEachCodeShowAsPlainText) {
    Write("MVPR.RTF", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard MVP-Regeln\\par Punkte\\par}");
    // Both codes load the same MVPR.RTF. The font table is dropped and each \par becomes "\r\n";
    // the blank after \par only ends the control word, so "\par Punkte" gives a new line starting
    // with "Punkte".
    for (const ContestCode code : {'V', '\0'}) {
        Twagregeln window(code);
        EXPECT_EQ(window.Caption(), "Regeln");
        ASSERT_TRUE(window.LoadRules());
        EXPECT_EQ(window.redit.Text(), "MVP-Regeln\r\nPunkte\r\n");
    }
    Responder.AnswerModal(mrCancel);
    ShowContestRules('V');
    // Without a rules file the operator is sent to the organiser, and no window shows.
    Responder.AnswerButton("OK");
    ShowContestRules('Q');
    EXPECT_EQ(Responder.Texts().back(),
              "Die Regeln dieses Contests gibt der Veranstalter heraus; sie liegen dem Programm nicht bei.");
}

TEST_F(TContestDialogTest, TextFileIsSavedOnlyWithSaveAndClose) {
    Write("DL0QV.SUM", "line 1\r\nline 2\r\n");
    {
        Twagdatei window(Dir.File("DL0QV.SUM"));
        EXPECT_EQ(window.Caption(), "DL0QV.SUM");
        EXPECT_EQ(window.redit.Text(), "line 1\r\nline 2\r\n");
        window.redit.SetText("line 1\r\nchanged\r\n");
        // The button writes the text and sets the result, so no modal loop is needed to test
        // saving.
        window.btnSpeichern.Click();
        EXPECT_EQ(window.ModalResult(), mrOk);
    }
    EXPECT_EQ(Read("DL0QV.SUM"), "line 1\r\nchanged\r\n");
    Responder.AnswerModal(mrCancel);
    // The entry function takes the bare file name, while the window class above was given the full
    // path. Its return value tells mrOk from mrCancel.
    EXPECT_FALSE(ShowContestTextFile("DL0QV.SUM"));
    Responder.AnswerModal(mrOk);
    EXPECT_TRUE(ShowContestTextFile("DL0QV.SUM"));
    EXPECT_EQ(Read("DL0QV.SUM"), "line 1\r\nchanged\r\n");
}

TEST_F(TContestDialogTest, CallSearchNarrowsTheListToTheBaseCall) {
    for (const char* call : {"DK0XYZ", "DL1ABC", "DL1ABC/P", "OE/DL1ABC", "DL1ABD"}) {
        ContestLogFile->ClearRecord();
        SetFieldStr(ContestQsoRec().Call, call);
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // The key is in upper case and without the "/P", so a portable call finds the same station as
    // the plain one.
    EXPECT_EQ(CallSearchKey("dl1abc/p"), "DL1ABC");
    TForm owner;
    TkdBrow brow(&owner);
    brow.SetBounds(0, 0, 400, 300);
    brow.OnBuildRow = [](RowRec& RR) { RR.Strings[0] = FieldStr(ContestQsoRec().Call); };
    // Opens on key 4, so the key 2 seen after the search shows that the search switched the index.
    brow.OpenOnFile(ContestLogFile, 4, 0, 0, "", "");
    brow.FirstPage();
    TSucheQE search(brow, ContestLogFile, 2);
    EXPECT_EQ(search.Caption(), "Suche");
    search.eSuche.SetText("dl1abc/p");
    search.btnSuche.Click();
    EXPECT_EQ(search.ModalResult(), mrOk);
    EXPECT_EQ(brow.GetKeyNr(), 2);
    int rows = 0;
    for (int i = 1; i <= brow.Engine->MaxRows; ++i)
        if (brow.Engine->Row(i).Ref > 0) ++rows;
    // DL1ABC, DL1ABC/P and OE/DL1ABC share the base call; DK0XYZ and DL1ABD, which differs in the
    // last letter only, stay out.
    EXPECT_EQ(rows, 3);
    uint16_t key = VK_ESCAPE;
    TSucheQE other(brow, ContestLogFile, 2);
    other.FormKeyDown(&other, key, 0);
    EXPECT_EQ(other.ModalResult(), mrCancel);
}

TEST_F(TContestDialogTest, OneProgressWindowAtATime) {
    EXPECT_EQ(ContestFortschritt, nullptr);
    {
        TContestFortschritt progress;
        // The constructor enters the window in this global pointer and the end of the block clears
        // it, so the pointer is set only while a window exists.
        EXPECT_EQ(ContestFortschritt, &progress);
        EXPECT_EQ(progress.ClientWidth(), 345);
        EXPECT_EQ(progress.ClientHeight(), 106);
        EXPECT_EQ(progress.ProgressBar1.Max(), 27);
        EXPECT_EQ(progress.Label3.Top(), 40);
    }
    EXPECT_EQ(ContestFortschritt, nullptr);
}
