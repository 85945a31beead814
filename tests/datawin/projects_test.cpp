/*
 * Checks how projects are listed, created, edited, deleted, activated and chosen, against real
 * files in the test's directory. The list, the dialogs and the tests share the single record
 * buffer CurrentProject, so many tests end by checking that the current project is back in it.
 * Dialog and question answers are queued in Responder before the call that will ask, and the texts
 * shown are compared afterwards. A row is selected with GoToRow before an edit, a delete or an
 * activation, since these work on the list's current row.
 */
#include "datawin/logbuchwahl.h"
#include "datawin/projecteingabe.h"
#include "datawin/projects.h"

#include "components/kdbrow.h"
#include "datafiles/catalog.h"
#include "datafiles/keybuild.h"
#include "datafiles/oldlogfiles.h"
#include "tests/datawin/datawin_fixture.h"

#include <cstring>
#include <memory>

namespace {

class TProjectsTest : public TDataWinTest {
protected:
    // The setup records have to exist before a test switches logbooks or sorts the choice. Both
    // files are closed again, so later openings start from the stored record.
    void SetUp() override {
        TDataWinTest::SetUp();
        // A setup record to hold the current logbook number and the choice's sort.
        ASSERT_TRUE(OpenSetupFile());
        SetupFile->ClearRecord();
        SetupFile->AddRecord();
        CloseSetupFile();
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        CloseSetup2File();
        // The statistics file is open for logbook 1 from the start, so the tests that switch can
        // see it move to the other logbook's file.
        ASSERT_TRUE(OpenStatisticsFile());
        Host = std::make_unique<TForm>();
        Host->SetClientSize(700, 400);
        Brow = std::make_unique<TkdBrow>(Host.get());
        Brow->SetBounds(0, 0, 700, 400);
    }

    // The list is destroyed before the form it was built on. The hook is cleared because the edit
    // test installs one that counts through a pointer to a local variable of that test.
    void TearDown() override {
        Brow.reset();
        Host.reset();
        ShowCurrentLogbookHook = nullptr;
        TDataWinTest::TearDown();
    }

    // AddProject leaves the added project in the buffer while the current number stays 1, so
    // project 1 is read back to make the two agree again.
    void AddTwoMore() {
        EXPECT_EQ(AddProject("Zwei", "LB300002.DAT"), 2);
        EXPECT_EQ(AddProject("Drei", "LB300003.DAT"), 3);
        ASSERT_TRUE(ReadProject(1));
    }

    // Moves the list to the project of that number.
    void GoToRow(int32_t number) {
        // The key and the record reference must be taken while the wanted project is in the
        // buffer. Reading the current project back overwrites it, and only then is the list moved,
        // so the list call starts from the same state as in normal use.
        ASSERT_TRUE(ReadProject(number));
        std::string key;
        ProjectFile->BuildKey(Brow->GetKeyNr(), key);
        const int32_t ref = ProjectFile->CurrentRef();
        ASSERT_TRUE(ReadCurrentProjectBack());
        Brow->GotoKey(key, ref);
    }

    // Reads the number from the setup file and not from CurrentLogbookNumber, which shows that a
    // switch was really written.
    static int32_t StoredCurrentNumber() {
        EXPECT_TRUE(OpenSetupFile());
        SetupFile->ReadFirst(1);
        const int32_t n = SetupBuffer->CurrentLogbookNumber;
        CloseSetupFile();
        return n;
    }

    // Fills the logbook of that number with QSOs; the current logbook stays as it was.
    void FillLogbook(int32_t number, int qsos) {
        // OpenLogbookQsoFile works on the current logbook, so both the number and the project
        // buffer are switched for the time of the filling.
        const int32_t current = CurrentLogbookNumber;
        CurrentLogbookNumber = number;
        ASSERT_TRUE(ReadProject(number));
        ASSERT_TRUE(OpenLogbookQsoFile());
        // Use at most ten QSOs: i = 9 gives the time 10:09:00, while i = 10 would give the
        // malformed 10:010:00.
        for (int i = 0; i < qsos; ++i)
            AddQsoToLogbook("DL" + std::to_string(i) + "X", "01.02.2024", "10:0" + std::to_string(i) + ":00");
        CloseLogbookQsoFile();
        // The number goes back first, because ReadCurrentProjectBack reads the project that it
        // names.
        CurrentLogbookNumber = current;
        ASSERT_TRUE(ReadCurrentProjectBack());
    }

    std::unique_ptr<TForm> Host;
    std::unique_ptr<TkdBrow> Brow;
};

TEST_F(TProjectsTest, RowsNamesAndQuestions) {
    TProjectSummary p{7, "Portabel", "LB300007.DAT", "Urlaub"};
    // The second argument is the number of the current logbook: 7 equals the project's own number
    // and gives the plus mark, 1 does not and leaves the first column blank.
    EXPECT_EQ(ProjectRowText(p, 7), "   +;Portabel;LB300007.DAT;Urlaub");
    EXPECT_EQ(ProjectRowText(p, 1), " ;Portabel;LB300007.DAT;Urlaub");
    EXPECT_EQ(ProjectEntryText(p), "Portabel  (LB300007.DAT)");
    EXPECT_EQ(NewLogbookFileName(7), "LB300007.DAT");
    EXPECT_EQ(AlternativeLogbookFileName(7), "LBQV3007.DAT");
    // LBQV3 leaves room for three digits in a name of eight characters, so 1000 has no alternative
    // name and gives an empty string.
    EXPECT_EQ(AlternativeLogbookFileName(1000), "");
    // The umlaut is one byte in the program's 8-bit text. A hex escape runs on over following hex
    // digits; here the letter s ends it.
    EXPECT_EQ(DeleteProjectQuestion("Test"), "Project Test l\xF6schen?");
    EXPECT_EQ(DeleteProjectQuestion("ABCDEFGHIJKLMNOPQRST"), "Project ABCDEFGHIJKLMNOPQRST l\xF6schen?");
    // The question shows at most 20 characters of the name: 40 are cut to 20, while the name of
    // exactly 20 above stays whole.
    EXPECT_EQ(DeleteProjectQuestion(std::string(40, 'X')),
              "Project " + std::string(20, 'X') + " l\xF6schen?");
    std::string lo, hi;
    EXPECT_EQ(ProjectSortToKey(0, lo, hi), 2);
    EXPECT_EQ(ProjectSortToKey(2, lo, hi), 4);
    // Names are cut to 20 and remarks to 200 characters, the sizes of the record's fields.
    EXPECT_EQ(StoredProjectName(std::string(30, 'N')), std::string(20, 'N'));
    EXPECT_EQ(StoredProjectRemark(std::string(255, 'R')), std::string(200, 'R'));
}

// The list reads its rows through the same buffer that holds the current project. If it left
// another row there, the next write of the current project would store its counters in the wrong
// record.
TEST_F(TProjectsTest, BrowsingTheListLeavesTheCurrentProjectInItsBuffer) {
    AddTwoMore();
    InitProjectBrowser(*Brow);
    Brow->LastPage();
    Brow->FirstPage();
    // The braces make a copy of the field, so the macro does not bind a reference to a member of
    // the record.
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
    // A counter written back now lands in the current project.
    CurrentProject->Logbook.QsoCount = 42;
    ASSERT_TRUE(WriteCurrentProject());
    // Another project is read first: it must be free of the counter, and it replaces the buffer,
    // so the 42 found afterwards comes from the file.
    ASSERT_TRUE(ReadProject(3));
    EXPECT_EQ(int32_t{CurrentProject->Logbook.QsoCount}, 0);
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Drei");
    ASSERT_TRUE(ReadProject(1));
    EXPECT_EQ(int32_t{CurrentProject->Logbook.QsoCount}, 42);
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Neues Log");
}

TEST_F(TProjectsTest, NewProjectIsStoredCutAndBecomesCurrent) {
    InitProjectBrowser(*Brow);
    // The function runs while the dialog is open and stands for the user's typing; mrOk then
    // closes it.
    Responder.AnswerModal(mrOk, [] {
        TProjectEingabe* d = TProjectEingabe::Active;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->lCaption2.Caption(), "neuer Eintrag");
        // 26 characters are typed. The first 20 are stored, which end after the Po of the last
        // word.
        d->eName.SetValue(std::string("Kurzwelle und UKW Portabel"));
        d->eBem.SetText(std::string(255, 'b'));
    });
    ASSERT_TRUE(NewProject(*Brow));
    EXPECT_EQ(CurrentLogbookNumber, 2);
    EXPECT_EQ(StoredCurrentNumber(), 2);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 2);
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Kurzwelle und UKW Po");
    EXPECT_EQ(GetShortStr(CurrentProject->Remark, 200), std::string(200, 'b'));
    EXPECT_EQ(GetShortStr(CurrentProject->Logbook.FileName, 12), "LB300002.DAT");
    EXPECT_EQ(LogbookFormatName(CurrentProject->Logbook), "QUORVANTE3");
    EXPECT_EQ(CurrentProject->Logbook.LayoutType, 9);
    EXPECT_EQ(int32_t{CurrentProject->Logbook.LogKeyCount}, 30);
    ASSERT_NE(StatisticsFile, nullptr);
    // The statistics file has followed to the new logbook: its name carries the number in four
    // digits.
    EXPECT_EQ(StatisticsFile->LogicalName(), "QVST0002");
}

TEST_F(TProjectsTest, NewProjectBesideAnOldFileGetsTheOtherNameAndKeepsItsQsosThere) {
    // Numbers 2 to 6 are used up so that the new project becomes 7, whose normal file name is then
    // already taken on disk.
    for (int32_t n = 2; n <= 6; ++n)
        ASSERT_EQ(AddProject("Log", NewLogbookFileName(n)), n);
    ASSERT_TRUE(ReadCurrentProjectBack());
    WriteFile("LB300007.DAT", "old logbook");
    WriteFile("LB300007.IX", "old index");
    InitProjectBrowser(*Brow);
    // Only the name is filled in; the file name is picked by NewProject.
    Responder.AnswerModal(mrOk, [] { TProjectEingabe::Active->eName.SetValue(std::string("Neu")); });
    ASSERT_TRUE(NewProject(*Brow));
    EXPECT_EQ(CurrentLogbookNumber, 7);
    EXPECT_EQ(GetShortStr(CurrentProject->Logbook.FileName, 12), "LBQV3007.DAT");
    EXPECT_EQ(Responder.Texts().size(), 0u) << "nothing to ask: the old file is not touched";

    // The other name must hold for the whole life of the logbook, not just for its record:
    // opening, adding, switching away and deleting all have to use it.
    ASSERT_TRUE(OpenQsoFile(1, 1));
    EXPECT_EQ(LogbookFile->LogicalName(), "LBQV3007");
    AddQsoToLogbook("DL1NEU", "01.02.2024", "10:00:00");
    CloseQsoFile(1, 1);
    EXPECT_TRUE(Exists("LBQV3007.DAT"));
    // Data and index of the old file are both compared, since opening under the wrong name could
    // change either.
    EXPECT_EQ(ReadFile("LB300007.DAT"), "old logbook");
    EXPECT_EQ(ReadFile("LB300007.IX"), "old index");

    // Away and back again: the logbook opens its own file with its QSO.
    ASSERT_TRUE(MakeCurrentLogbook(1));
    // Switching back reads the project again, so the file name now comes from the stored record.
    ASSERT_TRUE(MakeCurrentLogbook(7));
    ASSERT_TRUE(OpenQsoFile(1, 1));
    EXPECT_EQ(LogbookFile->LogicalName(), "LBQV3007");
    EXPECT_EQ(LogbookFile->KeyCount(1), 1);
    std::string call;
    GetQsoField(1, 2, 1, call);
    EXPECT_EQ(call, "DL1NEU");
    CloseQsoFile(1, 1);

    // Deleting it erases its own file only.
    ASSERT_TRUE(MakeCurrentLogbook(1));
    // Logbook 1 was made current just before because the current logbook cannot be deleted.
    GoToRow(7);
    Responder.AnswerButton("&Ja");
    ASSERT_TRUE(DeleteProject(*Brow));
    EXPECT_FALSE(Exists("LBQV3007.DAT"));
    EXPECT_EQ(ReadFile("LB300007.DAT"), "old logbook");
}

// For number 2 first LB300002.DAT and then LBQV3002.DAT are found taken. There is no third name,
// so the message names the second one and no project is added.
TEST_F(TProjectsTest, NewProjectIsRefusedWhenBothNamesAreTaken) {
    WriteFile("LB300002.DAT", "old logbook");
    WriteFile("LBQV3002.DAT", "older logbook");
    InitProjectBrowser(*Brow);
    Responder.AnswerModal(mrOk, [] { TProjectEingabe::Active->eName.SetValue(std::string("Neu")); });
    Responder.AnswerButton("OK");
    EXPECT_FALSE(NewProject(*Brow));
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Die Logbuchdatei LBQV3002.DAT ist bereits vorhanden. Das Logbuch wurde "
                                    "nicht angelegt.");
    // The refusal must leave no half-made entry: the list still has one project, and number and
    // buffer still belong to it.
    EXPECT_EQ(ReadProjectEntries(1).size(), 1u);
    EXPECT_EQ(CurrentLogbookNumber, 1);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
    EXPECT_EQ(ReadFile("LB300002.DAT"), "old logbook");
    EXPECT_EQ(ReadFile("LBQV3002.DAT"), "older logbook");
}

TEST_F(TProjectsTest, CancelledNewProjectAddsNothing) {
    InitProjectBrowser(*Brow);
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(NewProject(*Brow));
    EXPECT_EQ(ReadProjectEntries(1).size(), 1u);
}

// Project 2 is edited while project 1 is current, so the change must reach the record of 2 and the
// buffer must return to 1.
TEST_F(TProjectsTest, EditChangesTheChosenProjectOnly) {
    AddTwoMore();
    InitProjectBrowser(*Brow);
    GoToRow(2);
    int shown = 0;
    static int* counter = nullptr;
    // The hook's lambda captures nothing and reaches the local counter through a static pointer.
    // It is assigned separately because a static initializer runs only once, and a repeated run
    // has a new local.
    counter = &shown;
    ShowCurrentLogbookHook = [] { ++*counter; };
    Responder.AnswerModal(mrOk, [] {
        TProjectEingabe* d = TProjectEingabe::Active;
        EXPECT_EQ(d->lCaption2.Caption(), "Eintrag \xE4ndern");
        EXPECT_EQ(d->eNr.Text(), "2");
        EXPECT_FALSE(d->eNr.Enabled());
        std::string name;
        d->eName.GetValue(name);
        EXPECT_EQ(name, "Zwei");
        d->eName.SetValue(std::string("Zweites Logbuch mit langem Namen"));
        d->eBem.SetText("Bemerkung");
    });
    ASSERT_TRUE(EditProject(*Brow));
    // The display of the current logbook is refreshed once, even though another project was
    // edited.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
    ASSERT_TRUE(ReadProject(2));
    // The 20th character is the space after mit, and it is kept as part of the stored name.
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Zweites Logbuch mit ");
    EXPECT_EQ(GetShortStr(CurrentProject->Remark, 200), "Bemerkung");
    ASSERT_TRUE(ReadProject(1));
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Neues Log");
}

TEST_F(TProjectsTest, DeleteRemovesTheLogbookAndKeepsTheCurrentOne) {
    AddTwoMore();
    // The counts differ on purpose: 2 QSOs at the end prove that logbook 1 is open, not the
    // deleted one with 3.
    FillLogbook(2, 3);
    FillLogbook(1, 2);
    ASSERT_TRUE(Exists("LB300002.DAT"));
    // The current logbook is open during the deletion and must be open again or still afterwards.
    ASSERT_TRUE(OpenQsoFile(1, 1));
    InitProjectBrowser(*Brow);
    GoToRow(2);
    Responder.AnswerButton("&Ja");
    ASSERT_TRUE(DeleteProject(*Brow));
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Project Zwei l\xF6schen?"});
    EXPECT_FALSE(Exists("LB300002.DAT"));
    EXPECT_FALSE(ReadProject(2));
    // The failed search for project 2 used the buffer, so the current project is read back before
    // it is checked.
    ASSERT_TRUE(ReadCurrentProjectBack());
    EXPECT_EQ(CurrentLogbookNumber, 1);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
    ASSERT_NE(LogbookFile, nullptr);
    EXPECT_EQ(LogbookFile->LogicalName(), "LB300001");
    EXPECT_EQ(QsoCount(1, 1), 2);
    EXPECT_TRUE(Exists("LB300001.DAT"));
}

// Two ways to keep a project: the current one is refused with a message and no question, another
// one is asked about and survives the answer no.
TEST_F(TProjectsTest, DeleteRefusesTheCurrentLogbookAndAsksFirst) {
    AddTwoMore();
    InitProjectBrowser(*Brow);
    GoToRow(1);
    Responder.AnswerButton("OK");
    EXPECT_FALSE(DeleteProject(*Brow));
    EXPECT_EQ(Responder.Texts()[0],
              "Das aktuelle Logbuch kann nicht gel\xF6scht werden. Aktivieren Sie vorher ein "
              "anderes Logbuch.");
    EXPECT_TRUE(ReadProject(1));
    // Project 3 is not current, so here the question itself comes up.
    GoToRow(3);
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(DeleteProject(*Brow));
    EXPECT_TRUE(ReadProject(3));
}

// Logbook 1 is open and empty when logbook 3 with 4 QSOs is activated. The number, the project
// buffer, the setup record, the logbook file and the statistics file must all move together; one
// left behind would mix the data of two logbooks.
TEST_F(TProjectsTest, ActivateSwitchesFilesAndStoresTheNumber) {
    AddTwoMore();
    FillLogbook(3, 4);
    ASSERT_TRUE(OpenQsoFile(1, 1));
    InitProjectBrowser(*Brow);
    GoToRow(3);
    ASSERT_TRUE(ActivateProject(*Brow));
    EXPECT_EQ(CurrentLogbookNumber, 3);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 3);
    EXPECT_EQ(StoredCurrentNumber(), 3);
    ASSERT_NE(LogbookFile, nullptr);
    EXPECT_EQ(LogbookFile->LogicalName(), "LB300003");
    EXPECT_EQ(QsoCount(1, 1), 4);
    ASSERT_NE(StatisticsFile, nullptr);
    EXPECT_EQ(StatisticsFile->LogicalName(), "QVST0003");
}

// With a single project there is nothing to choose, but the rest of the work is still done: the
// project is loaded and the statistics file is open.
TEST_F(TProjectsTest, ChoosingWithOneProjectShowsNoWindow) {
    ChooseCurrentLogbook();
    EXPECT_EQ(CurrentLogbookNumber, 1);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
    EXPECT_TRUE(Responder.Shown().empty());
    EXPECT_NE(StatisticsFile, nullptr);
}

// Both entries show the same name and file, so their text cannot tell them apart. The choice has
// to go by position: index 1 stands for project 2.
TEST_F(TProjectsTest, ChoiceTakesTheChosenOfTwoEqualEntries) {
    EXPECT_EQ(AddProject("Neues Log", "LB300001.DAT"), 2);
    ASSERT_TRUE(ReadProject(1));
    Responder.AnswerModal(mrOk, [] {
        TLogbuchwahl* w = TLogbuchwahl::Active;
        ASSERT_EQ(w->ListBox1.Items().size(), 2u);
        EXPECT_EQ(w->ListBox1.Items()[0], w->ListBox1.Items()[1]);
        EXPECT_EQ(w->ListBox1.ItemIndex(), 0) << "the current logbook is selected";
        w->ListBox1.SetItemIndex(1);
        w->btnok.Click();
    });
    ChooseCurrentLogbook();
    EXPECT_EQ(CurrentLogbookNumber, 2);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 2);
    EXPECT_EQ(StoredCurrentNumber(), 2);
    ASSERT_NE(StatisticsFile, nullptr);
    EXPECT_EQ(StatisticsFile->LogicalName(), "QVST0002");
}

// The window is used without being run modally, so its buttons are clicked directly. The order
// changes from number to name, and the selection has to follow the project, not the row: logbook 1
// moves from index 0 to index 2.
TEST_F(TProjectsTest, ChoiceSortsAndKeepsTheCurrentSelected) {
    EXPECT_EQ(AddProject("Alpha", "LB300002.DAT"), 2);
    EXPECT_EQ(AddProject("Mitte", "LB300003.DAT"), 3);
    ASSERT_TRUE(ReadProject(1));
    TLogbuchwahl w;
    EXPECT_EQ(w.Sort, 1);
    EXPECT_EQ(w.ListBox1.Items()[0], "Neues Log  (LB300001.DAT)");
    EXPECT_EQ(w.ListBox1.ItemIndex(), 0);
    w.btnName.Click();
    EXPECT_EQ(w.ListBox1.Items(), (std::vector<std::string>{"Alpha  (LB300002.DAT)", "Mitte  (LB300003.DAT)",
                                                            "Neues Log  (LB300001.DAT)"}));
    EXPECT_EQ(w.ListBox1.ItemIndex(), 2);
    // Building the sorted list reads all projects, yet the current one must be back in the buffer.
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
    w.btnok.Click();
    EXPECT_EQ(w.ModalResult(), mrOk);
    EXPECT_EQ(CurrentLogbookNumber, 1);
    // A second window starts with the sort the first one left.
    TLogbuchwahl again;
    EXPECT_EQ(again.Sort, 2) << "the sort is kept";
}

// The current logbook is not offered as the source of its own copy.
TEST_F(TProjectsTest, CopySourceChoiceGivesTheChosenNumber) {
    AddTwoMore();
    {
        // The first window checks that OK without a selection keeps the result at -1, which
        // therefore means no source.
        TLogbuchwahl2 w;
        EXPECT_EQ(w.Result, -1);
        EXPECT_EQ(w.Numbers, (std::vector<int32_t>{2, 3}));
        EXPECT_EQ(w.ComboBox1.Items().size(), 2u);
        w.BitBtn1.Click();
        EXPECT_EQ(w.Result, -1) << "nothing chosen";
    }
    TLogbuchwahl2 w;
    // Numbers runs parallel to the box: index 1 is the second entry of 2 and 3, so the result is
    // 3.
    w.ComboBox1.SetItemIndex(1);
    w.BitBtn1.Click();
    EXPECT_EQ(w.Result, 3);
    EXPECT_EQ(w.ModalResult(), mrOk);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
}

TEST_F(TProjectsTest, EntryDialogClosesWithEscapeAndLimitsItsTexts) {
    TProjectEingabe d;
    EXPECT_EQ(d.Caption(), "Logbuchzuordnung");
    // The dialog accepts more than the record holds: 255 characters can be typed, and the cut to
    // 20 for the name and 200 for the remark comes when storing.
    EXPECT_EQ(d.eName.MaxLength(), 255);
    d.eBem.SetText(std::string(300, 'x'));
    EXPECT_EQ(d.eBem.Text().size(), 255u);
    uint16_t key = VK_ESCAPE;
    d.FormKeyDown(&d, key, 0);
    EXPECT_EQ(d.ModalResult(), mrCancel);
}

} // namespace

namespace {

// The list's own delete command must ask the same question and remove the same things as the
// button. It returns false although the project is gone, so its result does not tell whether
// something was deleted.
TEST_F(TProjectsTest, TheListsOwnDeleteGoesThroughDeleteProject) {
    AddTwoMore();
    InitProjectBrowser(*Brow);
    GoToRow(2);
    Responder.AnswerButton("&Ja");
    EXPECT_FALSE(Brow->DeleteCurrent());
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Project Zwei l\xF6schen?"});
    EXPECT_FALSE(ReadProject(2));
    EXPECT_TRUE(ReadProject(3));
    EXPECT_TRUE(ReadCurrentProjectBack());
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
}

} // namespace

namespace {

TEST_F(TProjectsTest, ChoosingWritesPendingChangesOfTheCurrentProjectFirst) {
    AddTwoMore();
    // The change exists only in the buffer at this point. Filling the choice reads other projects
    // into that buffer and would lose it, so it has to be written before, even when the choice is
    // then cancelled.
    CurrentProject->TopStatusPage = 5;
    Responder.AnswerModal(mrCancel);
    ChooseCurrentLogbook();
    EXPECT_EQ(CurrentLogbookNumber, 1);
    // Reading project 3 overwrites the buffer, so the 5 found afterwards can only come from the
    // file.
    ASSERT_TRUE(ReadProject(3));
    ASSERT_TRUE(ReadProject(1));
    EXPECT_EQ(CurrentProject->TopStatusPage, 5);
}

} // namespace

namespace {

TEST_F(TProjectsTest, TheListFillsAlsoWithoutACurrentLogbook) {
    AddTwoMore();
    // With -1 there is no project to read back after the rows are filled. The list must still work
    // and then leaves the row it read in the buffer.
    CurrentLogbookNumber = -1;
    InitProjectBrowser(*Brow);
    Brow->LastPage();
    ASSERT_TRUE(Brow->ReadCurrent());
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Zwei") << "the last by name";
}

} // namespace

namespace {

// A logbook of the earlier product is worked on in its own file, which may be the only copy its
// user has: deleting the project takes it off the list and leaves the file alone.
class TDeleteOlderProjectTest : public TProjectsTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        TProjectsTest::SetUp();
        InstallOlderFormatQsoFiles();
    }
    // The tables filled by the installation are global, so they are emptied again before the other
    // fixtures clean up.
    void TearDown() override {
        Zalix98QsoFiles = {};
        Zalix99QsoFiles = {};
        Zalix2000QsoFiles = {};
        TProjectsTest::TearDown();
    }

    // A 2000-format logbook with one QSO, in the layout the earlier product left it.
    static void MakeOlderLogbook(const std::string& fileName) {
        // The product's own layout, made here since the program never creates such a file.
        TCatalogueFile entry = Zalix2000LogbookCatalogue();
        // With OpenOnly set the file would have to exist; clearing it in this copy of the entry
        // lets the call create it.
        entry.OpenOnly = false;
        TDbFile* file = nullptr;
        void* buffer = nullptr;
        ASSERT_TRUE(OpenCatalogueFile(entry, file, buffer, OlderLogbookLogicalName(fileName), fileName));
        file->ClearRecord();
        auto* bytes = static_cast<uint8_t*>(buffer);
        // The call is stored as a length byte followed by its text: 6 at offset 4, then the six
        // letters from offset 5.
        bytes[4] = 6;
        std::memcpy(bytes + 5, "DL1ABC", 6);
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ReleaseDataFile(file, buffer, 293);
    }
};

// Runs once for each format name. The file is compared byte by byte before and after, so even a
// changed header would show.
TEST_P(TDeleteOlderProjectTest, KeepsTheFileAndSaysSo) {
    MakeOlderLogbook("ZLX23002.DAT");
    const std::string before = ReadFile("ZLX23002.DAT");
    ASSERT_FALSE(before.empty());
    ProjectFile->ClearRecord();
    // AddProject is not used here because it gives a project the program's own format and layout.
    PutShortStr(CurrentProject->Name, 20, "Altes Log");
    PutShortStr(CurrentProject->Logbook.FileName, 12, "ZLX23002.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, GetParam());
    CurrentProject->Logbook.LayoutType = 5;
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    const int32_t number = CurrentProject->ProjectNumber;
    ASSERT_TRUE(ReadCurrentProjectBack());
    // The program reaches the file: the project is really one of that format.
    CurrentLogbookNumber = number;
    ASSERT_TRUE(ReadCurrentProjectBack());
    ASSERT_TRUE(OpenQsoFile(1, 1));
    EXPECT_EQ(QsoCount(1, 1), 1);
    CloseQsoFile(1, 1);
    // The older logbook was current only for the check above. It must not be current when it is
    // deleted, or the deletion would be refused.
    CurrentLogbookNumber = 1;
    ASSERT_TRUE(ReadCurrentProjectBack());

    InitProjectBrowser(*Brow);
    GoToRow(number);
    Responder.AnswerButton("&Ja");
    ASSERT_TRUE(DeleteProject(*Brow));
    ASSERT_EQ(Responder.Texts().size(), 1u);
    // The plain question is followed by a notice that the file stays, so the user knows before
    // answering that only the list entry goes.
    EXPECT_EQ(Responder.Texts()[0], "Project Altes Log l\xF6schen?\r\n\r\nDie Logbuchdatei ZLX23002.DAT "
                                    "geh\xF6rt zu einem anderen Programm und bleibt erhalten; das Logbuch "
                                    "wird nur aus der Liste genommen.");
    EXPECT_FALSE(ReadProject(number)) << "taken off the list";
    EXPECT_EQ(ReadFile("ZLX23002.DAT"), before) << "the earlier product's file is untouched";
    EXPECT_TRUE(ReadCurrentProjectBack());
    EXPECT_EQ(CurrentLogbookNumber, 1);
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, TDeleteOlderProjectTest, ::testing::Values("ZALIX2000", "QUORVANTE"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The format name becomes the end of the test name. The test library
                             // allows only letters, digits and underscores there, and each name
                             // must be unique.
                             return std::string(info.param);
                         });

TEST_F(TProjectsTest, DeletingAnOwnLogbookAsksThePlainQuestion) {
    AddTwoMore();
    // The summary describes the project in the buffer, so project 2 is read first and the current
    // one is restored at the end.
    ASSERT_TRUE(ReadProject(2));
    EXPECT_TRUE(CurrentProjectSummary().OwnLogbookFile);
    EXPECT_EQ(DeleteProjectQuestion(CurrentProjectSummary()), "Project Zwei l\xF6schen?");
    ASSERT_TRUE(ReadCurrentProjectBack());
}

} // namespace
