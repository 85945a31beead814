/*
 * Checks the window that assigns the columns of a foreign file to QSO fields. The names in the
 * project's field table fill one shared drop-down list, and each box shows the name at its stored
 * position, counted from 1, with 0 for none. OK writes the positions to the project record, while
 * cancelling leaves the record alone. The window takes names, positions and captions when it is
 * constructed, so the tests set these first. Results are checked by reading the record back from
 * the file.
 */
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "exchange/fieldassign.h"
#include "exchange/importformats.h"
#include "tests/support/engine_fixture.h"

namespace {

class TFieldAssignTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, "Import");
        // The length must be set before AddRecord, which here stores the record with its fixed
        // part only.
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        Number = CurrentProject->ProjectNumber;
    }
    // The project file may have been opened more than once, so it is closed until the pointer is
    // null, and this before the engine goes down.
    void TearDown() override {
        while (ProjectFile != nullptr)
            CloseProjectFile();
        TEngineTest::TearDown();
    }
    // Element i of the list is the name for position i + 1.
    void SetNames(const std::vector<std::string>& names) {
        for (size_t i = 0; i < names.size(); ++i)
            CurrentProject->Logbook.FieldTable[i] = MakeForeignFieldSlot(names[i]);
    }
    // The definition as stored in the project file.
    TLogbookDefinition Stored() {
        // Reading by key replaces the record in memory, so changes that were never written are
        // lost and the result is what the file holds.
        ProjectFile->ReadFind(1, LongToKey5(Number));
        EXPECT_EQ(DbShellStatus, 0);
        return CurrentProject->Logbook;
    }
    // What the operator's choice of an entry in the drop-down list does.
    static void Choose(TFieldAssignmentBase& window, int index) {
        // Setting the index does not stand in for the operator's choice, so the handler is called
        // by hand.
        window.TC.SetItemIndex(index);
        window.TCChange(&window.TC);
    }
    int32_t Number = 0;
};

} // namespace

TEST_F(TFieldAssignTest, APositionBeyondTheNamesShowsEmptyAndIsWrittenBackAsZero) {
    SetNames({"CALL", "DATE", "TIME", "MODE", "BAND"});
    // Five names exist, so position 7 has none. Its box shows empty with position 0, and OK then
    // stores that 0 in place of the 7.
    SetImportFieldPosition(CurrentProject->Logbook, 2, 7);
    SetImportFieldPosition(CurrentProject->Logbook, 16, 4);
    SetImportFieldPosition(CurrentProject->Logbook, 57, 5); // call note, an 8-bit slot
    Tfeldzuordnung window;
    EXPECT_EQ(window.TC.Items(), (std::vector<std::string>{"CALL", "DATE", "TIME", "MODE", "BAND"}));
    // Boxes follow the window's own order, not the field numbers: box 0 is field 2, box 1 is field
    // 16 and box 55 is field 57.
    EXPECT_EQ(window.Boxes[0]->Text(), "");
    EXPECT_EQ(window.Boxes[0]->Position, 0);
    EXPECT_EQ(window.Boxes[1]->Text(), "MODE");
    EXPECT_EQ(window.Boxes[55]->Text(), "BAND");
    window.btnOk.Click();
    EXPECT_EQ(window.ModalResult(), 1);
    const TLogbookDefinition stored = Stored();
    EXPECT_EQ(FieldMapValue(stored, 2), 0);
    EXPECT_EQ(FieldMapValue(stored, 16), 4);
    EXPECT_EQ(FieldMapValue(stored, 57), 5);
}

TEST_F(TFieldAssignTest, NoNamesAndOkWriteZeroIntoAllFiftySixSlots) {
    for (int i = 0; i < FieldAssignmentCount; ++i)
        SetImportFieldPosition(CurrentProject->Logbook, FieldAssignmentFields[i].Field, 3);
    // The threes go to the file first. Otherwise the zeros read back could be those of the cleared
    // record and would prove nothing about OK.
    WriteCurrentProject();
    Tfeldzuordnung window;
    EXPECT_TRUE(window.TC.Items().empty());
    window.btnOk.Click();
    const TLogbookDefinition stored = Stored();
    for (int i = 0; i < FieldAssignmentCount; ++i)
        EXPECT_EQ(FieldMapValue(stored, FieldAssignmentFields[i].Field), 0)
            << FieldAssignmentFields[i].Caption;
}

TEST_F(TFieldAssignTest, EnteringABoxMovesTheListOntoItAndChoosingStoresThePosition) {
    SetNames({"CALL", "DATE", "MODE"});
    SetImportFieldPosition(CurrentProject->Logbook, 16, 3);
    Tfeldzuordnung window;
    TAssignEdit& mode = *window.Boxes[1];
    window.EditEnter(&mode);
    EXPECT_EQ(window.TC.Left(), mode.Left());
    EXPECT_EQ(window.TC.Top(), mode.Top());
    EXPECT_TRUE(window.TC.Visible());
    // Position 3 is entry 2, as the list counts from 0. In the same way, choosing entry 1 below
    // gives position 2.
    EXPECT_EQ(window.TC.ItemIndex(), 2);

    // An empty box leaves the list without a selection; leaving it unchosen keeps its position.
    TAssignEdit& date = *window.Boxes[2];
    window.EditEnter(&date);
    EXPECT_EQ(window.TC.ItemIndex(), -1);
    EXPECT_EQ(date.Position, 0);

    Choose(window, 1);
    EXPECT_EQ(date.Position, 2);
    EXPECT_EQ(date.Text(), "DATE");
    // One foreign field may serve several QSO fields.
    window.EditEnter(window.Boxes[3].get());
    Choose(window, 1);
    EXPECT_EQ(window.Boxes[3]->Position, 2);

    // Cancel writes nothing.
    window.btnAbbrechen.Click();
    EXPECT_EQ(window.ModalResult(), 2);
    // The date box held position 2 when the window was cancelled, yet field 1 is still 0 in the
    // file.
    EXPECT_EQ(FieldMapValue(Stored(), 1), 0);
}

TEST_F(TFieldAssignTest, CaptionsFollowTheNamesTheSettingsGive) {
    // These names are global, so they are saved here and put back at the end. The checks between
    // are EXPECTs, which don't leave the test early and skip the restoring.
    const std::string area1 = Area1Caption;
    const auto logNames = LogFieldNames;
    Area1Caption = "DOK/Gebiet1";
    LogFieldNames[0] = "Contest";
    LogFieldNames[1] = "";
    Tfeldzuordnung window;
    EXPECT_EQ(window.Labels[8]->Caption(), "DOK/Gebiet1");
    EXPECT_EQ(window.Labels[36]->Caption(), "Contest");
    // An empty name falls back to the built-in caption, here "L2" for the second log field.
    EXPECT_EQ(window.Labels[37]->Caption(), "L2");
    Tfeldzuordnung2 further;
    EXPECT_EQ(further.Boxes.size(), 32u);
    EXPECT_EQ(further.Labels[0]->Caption(), "Endzeit");
    // The further window takes the same log field names, at an index of its own.
    EXPECT_EQ(further.Labels[12]->Caption(), "Contest");
    EXPECT_EQ(further.Labels[31]->Caption(), "LogNotiz");
    Area1Caption = area1;
    LogFieldNames = logNames;
}

TEST_F(TFieldAssignTest, ShowFieldAssignmentRunsTheWindowModally) {
    Responder.AnswerModal(2);
    ShowFieldAssignment();
    ASSERT_EQ(Responder.Shown().size(), 1u);
    EXPECT_EQ(Responder.Shown()[0].Caption, "Tfeldzuordnung");
}
