/*
 * Checks the import assistant's step that names the columns of a text file, gives them a date or
 * time notation and assigns them to QSO fields. Fill loads the data into the window, the handlers
 * then change the window's own Columns and lists, and TakeResults hands the outcome back. Columns
 * are counted from 0 in the lists and from 1 in the stored positions, where 0 means none. The
 * format and name controls act on the column selected in eNummer, so a test selects that first.
 */
#include "exchange/importassist3.h"
#include "tests/support/engine_fixture.h"

#include <fstream>

namespace {

class TAssist3Test : public TEngineTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which is what would start the engine. These tests
        // need only a text file.
        StartEngine = false;
        TEngineTest::SetUp();
        // The middle column has no name in the first line, which lets the tests tell merged
        // separators from separate ones and see how an unnamed column is shown.
        std::ofstream(Dir.File("log.csv"), std::ios::binary) << "CALL;;MODE\r\nDL1ABC;01.02.1999;CW\r\n";
        Data.FileName = Dir.File("log.csv");
        Data.Separator = ';';
        Data.ColumnCount = 3;
    }
    // The caption must be one of the list's. The callers cast the result to size_t, so -1 would
    // become a huge index.
    int ListIndex(const char* caption) {
        for (int i = 0; i < AssistListCount; ++i)
            if (std::string(AssistListFields[i].Caption) == caption) return i;
        return -1;
    }
    // What the operator's choice of an item does (a choice by the program runs no handler).
    static void Choose(TComboBox& box, int index, TImportAssi3a& window,
                       void (TImportAssi3a::*handler)(TObject*)) {
        box.SetItemIndex(index);
        (window.*handler)(&box);
    }
    TImportAssist3Data Data;
};

} // namespace

TEST_F(TAssist3Test, FillingShowsColumnsListsAndTheAlignedPreview) {
    Data.Columns[0] = MakeForeignFieldSlot("CALL");
    Data.Positions[0] = 1;
    Data.Positions[1] = 9; // beyond the columns: nothing chosen
    TImportAssi3a window;
    window.Fill(Data);
    EXPECT_EQ(window.eNummer.Items(), (std::vector<std::string>{" 1", " 2", " 3"}));
    EXPECT_EQ(window.FieldLists[0]->Items(), (std::vector<std::string>{" 1  CALL", " 2", " 3"}));
    // Position 1 selects entry 0, while 9 lies beyond the three columns and selects nothing.
    EXPECT_EQ(window.FieldLists[0]->ItemIndex(), 0);
    EXPECT_EQ(window.FieldLists[1]->ItemIndex(), -1);
    // Each column is padded to its widest text: "CALL" gets two blanks to match "DL1ABC", and the
    // unnamed one ten to match the date. The last column is not padded, as "CW" shows.
    EXPECT_EQ(window.eDatei.Cells(0, 0), "CALL  |" + std::string(10, ' ') + "|MODE");
    EXPECT_EQ(window.eDatei.Cells(0, 1), "DL1ABC|01.02.1999|CW");
}

TEST_F(TAssist3Test, FormatsStoreTheirPictureAndMarkDateColumns) {
    TImportAssi3a window;
    window.Fill(Data);
    window.eNummer.SetItemIndex(1);
    Choose(window.eFormat, 4, window, &TImportAssi3a::eFormatChange); // 01.02.1999
    // The picture holds eight characters, so "01.02.1999" is cut to "01.02.19" and "1999/02/01" to
    // "1999/02/".
    EXPECT_EQ(ForeignFieldPicture(window.Columns[1]), "01.02.19");
    EXPECT_EQ(window.Columns[1].FieldType, 'd');
    Choose(window.eFormat, 12, window, &TImportAssi3a::eFormatChange); // 1999/02/01
    EXPECT_EQ(ForeignFieldPicture(window.Columns[1]), "1999/02/");
    // Reselecting the column shows the notation again.
    window.eNummer.SetItemIndex(0);
    window.eNummerClick(&window.eNummer);
    EXPECT_EQ(window.eFormat.ItemIndex(), 0);
    window.eNummer.SetItemIndex(1);
    window.eNummerClick(&window.eNummer);
    // The notation is found again from the shortened picture, so the eight characters kept must be
    // enough to tell it from the others.
    EXPECT_EQ(window.eFormat.ItemIndex(), 12);
    // A time notation later leaves the letter as it is; "Standard" empties the picture.
    Choose(window.eFormat, 18, window, &TImportAssi3a::eFormatChange);
    EXPECT_EQ(ForeignFieldPicture(window.Columns[1]), "01:23");
    EXPECT_EQ(window.Columns[1].FieldType, 'd');
    Choose(window.eFormat, 0, window, &TImportAssi3a::eFormatChange);
    EXPECT_EQ(ForeignFieldPicture(window.Columns[1]), "");
}

TEST_F(TAssist3Test, EndeNeedsTheNotationOfTheDateColumn) {
    TImportAssi3a window;
    window.Fill(Data);
    // The date is assigned to the second column, which has no picture yet.
    window.FieldLists[static_cast<size_t>(ListIndex("Datum"))]->SetItemIndex(1);
    Responder.AnswerButton("OK");
    window.btnEnde.Click();
    // The result stays 0, so the window remains open after the message.
    EXPECT_EQ(window.ModalResult(), 0);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{
                                     "Bestimmen Sie die Schreibweise des Datums im Auswahlfeld \"Format\"!"});
    // The refused click has selected the date column. The format chosen next therefore goes to the
    // right column without a further step.
    EXPECT_EQ(window.eNummer.ItemIndex(), 1);
    Choose(window.eFormat, 16, window, &TImportAssi3a::eFormatChange); // 19990201
    window.btnEnde.Click();
    EXPECT_EQ(window.ModalResult(), 1);
}

TEST_F(TAssist3Test, TypedNamesRenameTheColumnAndSelectListsWithThatName) {
    TImportAssi3a window;
    window.Fill(Data);
    window.eNummer.SetItemIndex(2);
    // Setting the text runs the edit's change handler, which names the selected column, rewrites
    // its entry in the lists and selects it in the list for the call.
    window.eName.SetText("CALL");
    EXPECT_EQ(ForeignFieldName(window.Columns[2]), "CALL");
    EXPECT_EQ(window.FieldLists[0]->Items()[2], " 3  CALL");
    EXPECT_EQ(window.FieldLists[0]->ItemIndex(), 2);
    window.eName.SetText("BAND");
    EXPECT_EQ(window.FieldLists[static_cast<size_t>(ListIndex("Band"))]->ItemIndex(), -1);
    // A name from the list fills the edit and disables it; "<anderer Name>" enables it again.
    Choose(window.eNameList, 17, window, &TImportAssi3a::eNameListChange); // MODE
    EXPECT_EQ(window.eName.Text(), "MODE");
    EXPECT_FALSE(window.eName.Enabled());
    // The name picked from the list works like a typed one: "MODE" selects the third column in the
    // list for the mode.
    EXPECT_EQ(window.FieldLists[1]->ItemIndex(), 2);
    Choose(window.eNameList, 0, window, &TImportAssi3a::eNameListChange);
    EXPECT_TRUE(window.eName.Enabled());
}

TEST_F(TAssist3Test, FirstLineNamesColumnsWithAndWithoutMerging) {
    {
        TImportAssi3a window;
        window.Fill(Data);
        // Ticking the box takes the names from the file's first line at once. The empty text
        // between the two separators counts as a column and leaves the second one unnamed.
        window.eErste.SetChecked(true);
        EXPECT_EQ(ForeignFieldName(window.Columns[0]), "CALL");
        EXPECT_EQ(ForeignFieldName(window.Columns[1]), "");
        EXPECT_EQ(ForeignFieldName(window.Columns[2]), "MODE");
        EXPECT_EQ(window.FieldLists[5]->Items()[2], " 3  MODE");
    }
    // Set before Fill, as the window gets the option from there. Merging reads ";;" as one
    // separator, so "CALL;;MODE" has two columns and MODE moves from the third to the second.
    Data.Merge = true;
    TImportAssi3a window;
    window.Fill(Data);
    window.eErste.SetChecked(true);
    EXPECT_EQ(ForeignFieldName(window.Columns[1]), "MODE");
}

TEST_F(TAssist3Test, ResultsGoBackUnlessCancelledOrBack) {
    // The step returns the window's modal result as it is. After 6 and after 7 the caller's data
    // must still hold what it held before.
    Responder.AnswerModal(6);
    Data.Positions[0] = 1;
    EXPECT_EQ(RunImportAssistStep3(Data), 6);
    EXPECT_EQ(Data.Positions[0], 1);

    Data.Columns[0] = MakeForeignFieldSlot("OLD");
    Responder.AnswerModal(7);
    EXPECT_EQ(RunImportAssistStep3(Data), 7);
    EXPECT_EQ(ForeignFieldName(Data.Columns[0]), "OLD");

    TImportAssi3a window;
    window.Fill(Data);
    window.LogCheck.SetChecked(true);
    EXPECT_FALSE(window.gbFelder.Enabled());
    // Entry 2 goes back as position 3, and list 3, where nothing is selected, as 0. Disabling the
    // group through LogCheck does not stop the positions from being handed over.
    window.FieldLists[2]->SetItemIndex(2);
    window.FurtherPositions[4] = 3;
    TImportAssist3Data back;
    window.TakeResults(back);
    EXPECT_TRUE(back.NoLogbookFile);
    EXPECT_EQ(back.Positions[2], 3);
    EXPECT_EQ(back.Positions[3], 0);
    EXPECT_EQ(back.FurtherPositions[4], 3);
}

TEST_F(TAssist3Test, MoreOpensTheFurtherAssignmentWithTheColumnTexts) {
    TImportAssi3a window;
    Data.FurtherPositions[0] = 2;
    window.Fill(Data);
    // The assignment must come through the further window unchanged, whether that is left with 1
    // or with 2.
    Responder.AnswerModal(1);
    window.btnMehr.Click();
    EXPECT_EQ(window.FurtherPositions[0], 2);
    Responder.AnswerModal(2);
    window.btnMehr.Click();
    EXPECT_EQ(window.FurtherPositions[0], 2);
}
