// The data editor window: its start page, the commands of the maintainer mode, the DOK delete with
// its two questions, the DXCC picker, the call background page's new and changed records and the two
// import dialogs with their remembered choices.
#include "components/kdbrow.h"
#include "components/kdbrowprint.h"
#include "refdata/calllistbrowser.h"
#include "refdata/callbackground.h"
#include "refdata/callimport.h"
#include "refdata/dateneditor.h"
#include "refdata/dokimport.h"
#include "tests/refdata/dataeditor_fixture.h"

#include "datafiles/prefixlookup.h"
#include "engine/opstring.h"

#include <algorithm>
#include <vector>

namespace {

// Runs the data editor window and its import dialogs on the tables of the base fixture and checks
// lists, messages and stored records together. Most tests add records first and then construct the
// editor, so that its lists and pickers are built from them. Commands are started by page and
// caption through RunCommand. Answers for dialogs and questions are queued in Responder beforehand
// and used up in that order. VisibleButtons and Column turn the window's state into plain string
// lists that can be compared as a whole.
class TDatenEditorWindowTest : public TDataEditorTest {
protected:
    // Keeps the order of the page's buttons, so a comparison also checks their sequence.
    static std::vector<std::string> VisibleButtons(TDateneditor& editor, TDataEditorPage kind) {
        std::vector<std::string> captions;
        for (auto& button : editor.Page(kind).Buttons)
            if (button->Visible()) captions.push_back(button->Caption());
        return captions;
    }
    // Starts at row 1 to leave out the heading and drops blank cells, so unfilled rows do not
    // count. A position in the result is therefore not always a grid row.
    static std::vector<std::string> Column(TkdBrow& brow, int col) {
        std::vector<std::string> cells;
        for (int row = 1; row < brow.Grid.RowCount(); ++row) {
            const std::string cell = TrimBlanks(brow.Grid.Cells(col, row));
            if (!cell.empty()) cells.push_back(cell);
        }
        return cells;
    }
};

TEST_F(TDatenEditorWindowTest, StartPagesAndTheirTabs) {
    // Two different start values lead to the call list; the others have a page of their own.
    EXPECT_EQ(DataEditorStartPage(13), DePageCallList);
    EXPECT_EQ(DataEditorStartPage(255), DePageCallList);
    EXPECT_EQ(DataEditorStartPage(7), DePageQslRmzqw);
    EXPECT_EQ(DataEditorStartPage(12), DePageLdk);
    for (const auto& [start, page] : std::vector<std::pair<int, TDataEditorPage>>{
             {13, DePageCallList}, {3, DePageIota}, {1, DePageCallData}}) {
        // The page is copied into a capture of its own, because a name from a structured binding
        // cannot be captured directly in every language version.
        Responder.AnswerModal(mrCancel, [page = page] {
            ASSERT_NE(TDateneditor::Active, nullptr);
            EXPECT_EQ(TDateneditor::Active->ActivePage(), page);
        });
        ShowDataEditors(nullptr, start);
    }
    TDateneditor editor(nullptr);
    EXPECT_EQ(editor.Caption(), "Quorvante - Dateneditoren");
    EXPECT_EQ(editor.Page(DePageDok).Sheet->Caption(), "DOK/Gebiet1");
    EXPECT_EQ(editor.Page(DePageLdk).Title->Caption(), "LDK/Gebiet2 - Editor");
    EXPECT_EQ(editor.lOwnCall.Caption(), "DL1ABC");
    EXPECT_EQ(editor.eDXCCtemp.Items().size(), 3u);
    // The choice begins with the prefix padded with blanks to ten characters.
    EXPECT_EQ(editor.eDXCCtemp.Items()[0].substr(0, 10), "DL        ");
}

TEST_F(TDatenEditorWindowTest, MaintainerCommandsShowOnlyInMaintainerMode) {
    {
        // This editor ends with the block, before the maintainer call is set, so the second one is
        // built under the new setting.
        TDateneditor editor(nullptr);
        EXPECT_EQ(VisibleButtons(editor, DePagePrefix),
                  (std::vector<std::string>{"Info", "erweiterte Suche", "Drucken", "Hilfe"}));
        EXPECT_EQ(VisibleButtons(editor, DePageDok),
                  (std::vector<std::string>{"\xC4ndern", "L\xF6schen", "Neu", "Einlesen", "erweiterte Suche",
                                            "Drucken", "Hilfe"}));
        // Counted from 0: the fourth menu item is a separator after the first three commands.
        EXPECT_EQ(editor.Page(DePageDok).Menu->Items(3).Caption, "-");
    }
    // The mode depends on this call being the station's own, which is DL1ABC in this fixture.
    MaintainerCallsign = "DL1ABC";
    TDateneditor editor(nullptr);
    // Six instead of the four buttons seen above.
    EXPECT_EQ(VisibleButtons(editor, DePagePrefix).size(), 6u);
    const std::vector<std::string> calls = VisibleButtons(editor, DePageCallData);
    for (const char* command : {"CallListe", "Exp.\xC4nd.", "agcw einl.", "KQXVB", "3zu2"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), command), calls.end()) << command;
    EXPECT_NE(editor.Button(DePageDok, "DOK2 einlesen"), nullptr);
    EXPECT_TRUE(editor.Button(DePageDok, "DOK2 einlesen")->Visible());
}

TEST_F(TDatenEditorWindowTest, CallListPrintOpensTheListPrintAndPrefixInfoShowsTheEntry) {
    TDateneditor editor(nullptr);
    ASSERT_TRUE(editor.Page(DePageCallList).Bound);
    TListPrintRange range;
    // Fills the print range from the list itself, without a dialog; no value pointer is set for
    // the call list.
    ASSERT_TRUE(CallListBrowPrintInfo(range, *editor.Page(DePageCallList).Brow));
    EXPECT_EQ(range.ListName, "CALLIST");
    EXPECT_EQ(range.ValuePtr, nullptr);
    EXPECT_EQ(range.Kind, 1);
    // The print command opens a modal window, so its Cancel has to be waiting.
    Responder.AnswerModal(mrCancel);
    editor.RunCommand(DePageCallList, "Drucken");
    ASSERT_FALSE(Responder.Shown().empty());
    EXPECT_EQ(Responder.Shown().back().Text, "Listendruck");
    // Outside maintainer mode "Info" shows the entry in the prefix dialog.
    Responder.AnswerModal(mrOk);
    editor.RunCommand(DePagePrefix, "Info");
    EXPECT_EQ(Responder.Shown().back().Text, "Eingabe Prefix");
    // Shows that both queued answers were used, so both commands really opened a dialog.
    EXPECT_TRUE(Responder.AllAnswered());
}

TEST_F(TDatenEditorWindowTest, DokDeleteAsksForOneThenForTheWholeDxcc) {
    AddArea(1, "A01", "Aachen", "DL");
    AddArea(1, "P01", "Bonn", "DL");
    AddArea(1, "W01", "Wien", "OE");
    AddArea(1, "F01", "Paris", "F");
    TDateneditor editor(nullptr);
    // Four areas but three DXCCs: the picker has one tile for each DXCC.
    ASSERT_EQ(editor.Page(DePageDok).Picker->TileCount(), 3u);
    TkdBrow& brow = *editor.Page(DePageDok).Brow;
    // Makes A01 the current record, which decides both what would be deleted alone and which DXCC
    // is meant.
    brow.FirstPage();
    ASSERT_EQ(Column(brow, 1).front(), "A01");
    // No to the single record leads to the second question. Yes there removes A01 and P01, so of
    // the four areas W01 and F01 remain.
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("&Ja");
    editor.RunCommand(DePageDok, "L\xF6schen");
    EXPECT_EQ(Responder.Texts(),
              (std::vector<std::string>{"Nur den aktuellen Datensatz l\xF6schen?",
                                        "Alle Gebiets-Datens\xE4tze dieses DXCC l\xF6schen?"}));
    EXPECT_EQ(DokFile->RecordCount(), 2);
    EXPECT_FALSE(FindArea(1, "DL", "P01"));
    EXPECT_EQ(editor.Page(DePageDok).Picker->TileCount(), 2u) << "the picker is rebuilt";

    AddArea(2, "NW", "Nordrhein", "DL");
    AddArea(2, "BY", "Bayern", "DL");
    TkdBrow& ldk = *editor.Page(DePageLdk).Brow;
    ldk.FirstPage();
    // Only one answer is queued, since Yes to the first question ends the matter without a second
    // one.
    Responder.AnswerButton("&Ja");
    editor.RunCommand(DePageLdk, "L\xF6schen");
    EXPECT_EQ(LdkFile->RecordCount(), 1) << "Yes deletes the current record only";
}

TEST_F(TDatenEditorWindowTest, ClickingATileLimitsTheListToItsDxcc) {
    AddArea(1, "A01", "Aachen", "DL");
    AddArea(1, "P01", "Bonn", "DL");
    AddArea(1, "W01", "Wien", "OE");
    // A result of 0 means found: the prefix OE has to exist for this test.
    ASSERT_EQ(FindPrefixEntry("OE"), 0);
    TDateneditor editor(nullptr);
    TPickerColumn& picker = *editor.Page(DePageDok).Picker;
    ASSERT_EQ(picker.TileCount(), 2u);
    // Tiles count from 0, so this is the second one, OE after DL.
    picker.ClickTile(1);
    EXPECT_EQ(picker.Marked(), "OE");
    TkdBrow& brow = *editor.Page(DePageDok).Brow;
    // The click also switches the list to a sort by DXCC; combo entry 2 goes with key 3, so the
    // two numbers must not be mixed up.
    EXPECT_EQ(brow.SortCombo.ItemIndex(), 2);
    EXPECT_EQ(brow.GetKeyNr(), 3);
    EXPECT_EQ(Column(brow, 1), (std::vector<std::string>{"W01"}));
    EXPECT_EQ(editor.CurrentDxcc, "OE");
    // Another per-DXCC sort keeps the limit.
    brow.SortCombo.SetItemIndex(3);
    ApplyBrowSort(brow);
    EXPECT_EQ(Column(brow, 1), (std::vector<std::string>{"W01"}));
    // After the import dialog the page is bound anew on the whole table.
    Responder.AnswerModal(mrCancel);
    editor.RunCommand(DePageDok, "Einlesen");
    EXPECT_EQ(Column(brow, 1), (std::vector<std::string>{"A01", "P01", "W01"}));
    EXPECT_EQ(picker.TileCount(), 2u);
}

TEST_F(TDatenEditorWindowTest, BackgroundPageNewNeedsTheCallSortAndChangesGetTheMark) {
    // The two records differ on purpose: this one has an AGCW number in tag 2 but no mark in tag
    // 4, the next one has a mark but no number.
    AddCall("DL1XYZ", {{5, "Hans"}, {2, "12"}});
    AddCall("DK2AB", {{5, "Otto"}, {4, "X"}});
    TDateneditor editor(nullptr);
    TkdBrow& brow = *editor.Page(DePageCallData).Brow;
    // With this sort the first column shows the number instead of the call.
    brow.SortCombo.SetItemIndex(2);
    ApplyBrowSort(brow);
    EXPECT_EQ(Column(brow, 0), (std::vector<std::string>{"12"}))
        << "sorted by AGCW: only calls with a number";
    Responder.AnswerButton("OK");
    editor.RunCommand(DePageCallData, "Neu");
    EXPECT_EQ(Responder.Texts().back(),
              "Neueintr\xE4ge sind nur m\xF6glich, wenn die Liste nach \"Call\" sortiert ist.");

    // Back to the sort by call, which new entries need and which puts DK2AB first.
    brow.SortCombo.SetItemIndex(0);
    ApplyBrowSort(brow);
    brow.FirstPage();
    ASSERT_EQ(Column(brow, 0).front(), "DK2AB");
    Responder.AnswerModal(mrOk, [] { THGEingabe::Active->eName.SetText("Otto Meier"); });
    editor.RunCommand(DePageCallData, "\xC4ndern / Zusatzdaten");
    ASSERT_TRUE(FindCall("DK2AB"));
    EXPECT_EQ(ExtraFieldGet(5), "Otto Meier");
    EXPECT_EQ(ExtraFieldGet(4), "X") << "a record with another mark keeps it";

    Responder.AnswerModal(mrOk, [] {
        THGEingabe& dialog = *THGEingabe::Active;
        EXPECT_EQ(dialog.lCaption2.Caption(), "neuer Eintrag");
        // Entered in lower case on purpose: the call and the DOK are stored in capitals, as the
        // checks below show.
        dialog.eCall.SetText("dl9new");
        dialog.eBirth.SetText("1962");
        dialog.eDOK.SetText("p01");
    });
    editor.RunCommand(DePageCallData, "Neu");
    ASSERT_TRUE(FindCall("DL9NEW"));
    EXPECT_EQ(ExtraFieldGet(4), "Z") << "an entry without a mark gets Z";
    EXPECT_EQ(ExtraFieldGet(14), "1962");
    EXPECT_EQ(ExtraFieldGet(7), "P01");
}

TEST_F(TDatenEditorWindowTest, AreaImportDialogChecksRunsAndRemembers) {
    // One line has two fields and the other a third, which ends up as the remark.
    const std::string file = WriteFile("dok.txt", "P01,Bonn\nA01,Aachen,alt\n");
    // This function runs only when ImportAreaList opens the dialog below, so the answers queued
    // after it are still in time.
    Responder.AnswerModal(mrOk, [&] {
        TDOKDateiEinlesen& dialog = *TDOKDateiEinlesen::Active;
        EXPECT_EQ(dialog.Caption(), "DOK/Gebiet1");
        // Each click meets the next missing input: first the file, then the format, then the DXCC.
        // The fourth click has all three and runs the import.
        dialog.btnEinlesenClick(&dialog.btnEinlesen);
        dialog.lDatei.SetCaption(file);
        dialog.btnEinlesenClick(&dialog.btnEinlesen);
        dialog.rgFormat.SetItemIndex(0);
        dialog.btnEinlesenClick(&dialog.btnEinlesen);
        dialog.eDXCC.SetItemIndex(0);
        dialog.btnEinlesenClick(&dialog.btnEinlesen);
        EXPECT_EQ(dialog.lZaehler.Caption(), "beendet");
        EXPECT_EQ(dialog.LastResult.Added, 2);
        EXPECT_NE(dialog.lErgebnis.Caption().find("Hinzugef\xFCgt: 2"), std::string::npos);
    });
    // One OK for each of the three refusals.
    for (int i = 0; i < 3; ++i)
        Responder.AnswerButton("OK");
    ImportAreaList(DxccChoiceList(), 0);
    EXPECT_EQ(Responder.Texts(),
              (std::vector<std::string>{"Keine Datei angegeben.", "Keine Dateiart angegeben.",
                                        "Kein DXCC angegeben."}));
    ASSERT_TRUE(FindArea(1, "DL", "A01"));
    EXPECT_EQ(AreaField(1, AreaRemarkOffset, 255), "alt");

    // The next opening shows the choices of the last one.
    Responder.AnswerModal(mrCancel, [&] {
        TDOKDateiEinlesen& dialog = *TDOKDateiEinlesen::Active;
        EXPECT_EQ(dialog.lDatei.Caption(), file);
        EXPECT_EQ(dialog.rgFormat.ItemIndex(), 0);
        EXPECT_EQ(dialog.eDXCC.ItemIndex(), 0);
    });
    // The last argument chooses the table: 0 for the DOK import, 1 for the LDK import.
    ImportAreaList(DxccChoiceList(), 0);
    Responder.AnswerModal(mrCancel, [] {
        EXPECT_EQ(TDOKDateiEinlesen::Active->Caption(), "LDK/Gebiet2");
        EXPECT_EQ(TDOKDateiEinlesen::Active->lDatei.Caption(), "") << "the LDK import keeps its own choices";
    });
    ImportAreaList(DxccChoiceList(), 1);
}

TEST_F(TDatenEditorWindowTest, CallImportDialogNeedsAFieldAndShowsTheCounts) {
    AddCall("DL1XYZ", {{5, "Hans"}});
    // The three lines cover the three counts: DL1XYZ exists and gets a number, DK2AB is new, and
    // its repeated line finds the same value already stored.
    const std::string file = WriteFile("agcw.csv", "DL1XYZ;0012\nDK2AB;0013\nDK2AB;0013\n");
    Responder.AnswerModal(mrOk, [&] {
        TCallDateiEinlesen& dialog = *TCallDateiEinlesen::Active;
        EXPECT_EQ(dialog.Caption(), "Call-Datei aktualisieren");
        dialog.lDatei.SetCaption(file);
        dialog.rgFormat.SetItemIndex(1);
        // Refused because no data field is chosen yet; the second click, after the choice, does
        // the import.
        dialog.btnEinlesenClick(&dialog.btnEinlesen);
        dialog.eFeld.SetItemIndex(1);
        dialog.btnEinlesenClick(&dialog.btnEinlesen);
        EXPECT_EQ(dialog.LastResult.Added, 1);
        EXPECT_EQ(dialog.LastResult.Changed, 1);
        EXPECT_EQ(dialog.LastResult.Unchanged, 1);
    });
    Responder.AnswerButton("OK");
    ImportCallDataFile();
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Kein Datenfeld angegeben."}));
    ASSERT_TRUE(FindCall("DL1XYZ"));
    // The number is kept as text, so its leading zeros survive.
    EXPECT_EQ(ExtraFieldGet(2), "0012");
    // A record changed by the import gets the mark as well, not only one edited by hand.
    EXPECT_EQ(ExtraFieldGet(4), "Z");
    // The choices are read back from the setup record, not from the dialog, which is already
    // closed.
    Setup2File->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(Setup2Buffer);
    // Stored one higher than the list position: item 1 in both lists is kept as 2.
    EXPECT_EQ(s[CallImportFormatOffset], 2);
    EXPECT_EQ(s[CallImportFieldOffset], 2);
}

} // namespace
