// The windows of the QSO selection, offscreen: the selection window "Auswahl QSO", the criteria
// dialog, the column setup and the search dialog.
#include "tests/labels/selection_fixture.h"

#include "core/responder.h"
#include "core/settings.h"
#include "engine/opstring.h"
#include "labels/labelcolumns.h"
#include "labels/labelcriteria.h"
#include "labels/labelsearch.h"
#include "labels/labelselectwin.h"
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

namespace {

using TSelWin = TSelectionTest;

// Fetches a field's heading without its padding, so that the tests can find a combo entry by field
// number instead of by a fixed text.
std::string Trimmed(uint8_t slot, int32_t field) {
    std::string h;
    QsoFieldHeading(slot, field, false, true, false, false, false, h);
    return TrimWhite(h);
}

// Gives the first match, or -1 if there is none. As a combo index, -1 means that nothing is
// chosen, so a missing heading leaves the combo empty.
int IndexOf(const std::vector<std::string>& items, const std::string& item) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) return static_cast<int>(i);
    return -1;
}

TEST_F(TSelWin, SelectionWindowCopiesByButtonCriteriaAndEmpties) {
    AddLogQso("DL1AAA", "01.05.2024", "10:00:00", "DL");
    AddLogQso("G3BBB", "02.05.2024", "11:00:00", "G");
    AddLogQso("DL2CCC", "03.05.2024", "12:00:00", "DL");
    // Set before the window is built, since its caption begins with this call.
    OwnCall = "DL9ZZ";
    int closed = 0;
    // The hook's lambda captures nothing and so cannot see the local counter; the static pointer
    // leads it there and is set again on each run.
    static int* closedCount = nullptr;
    closedCount = &closed;
    QsoSelectionClosedHook = [] { ++*closedCount; };
    {
        // The window has its own block so that it is gone before the closing count is checked.
        Tauswahlqso w;
        ASSERT_TRUE(w.Ready()) << w.Error();
        EXPECT_EQ(w.Caption(), "DL9ZZ    Auswahl QSO    (QUORVANTE3 : LB300001.DAT)");
        EXPECT_EQ(w.lAnzahlRechts.Caption(), "ausgew\xE4hlte Eintr\xE4ge: 0");
        EXPECT_TRUE(w.btnLinksRechts.Visible());
        EXPECT_FALSE(w.btnObenUnten.Visible());
        EXPECT_GE(w.BrowLinks.SortCombo.Items().size(), 2u) << "the indexed fields to sort by";
        EXPECT_EQ(w.BrowLinks.Grid.Cells(0, 1), " ") << "the marker column";

        // No row is marked, so the button copies the current one, the first in the list.
        w.btnLinksRechts.Click();
        EXPECT_EQ(WorkCalls(), (std::vector<std::string>{"DL1AAA"}));
        EXPECT_EQ(w.lAnzahlRechts.Caption(), "ausgew\xE4hlte Eintr\xE4ge: 1");

        // "Datenauswahl": not if DXCC = DL; the QSO already listed stays.
        Responder.AnswerModal(mrOk, [&] {
            // This runs inside btnCheck.Click() while the dialog is open. The dialog is created in
            // there, so Active is the way to reach it. A failing ASSERT leaves only this lambda.
            ASSERT_NE(TAuswOptionen::Active, nullptr);
            EXPECT_EQ(w.btnCheck.Caption(), "Stop") << "while the scan runs";
            TAuswOptionen& o = *TAuswOptionen::Active;
            o.FeldNicht[0]->SetItemIndex(IndexOf(o.FeldNicht[0]->Items(), Trimmed(2, 3)));
            o.OpNicht[0]->SetItemIndex(0);
            // Lower case on purpose: the comparison has to match the stored "DL" all the same.
            o.WertNicht[0]->SetText("dl");
            o.btnOKClick(nullptr);
        });
        // Of the three QSOs, DL1AAA is already listed, G3BBB passes and DL2CCC is dropped by the
        // condition, which makes two.
        w.btnCheck.Click();
        EXPECT_EQ(w.btnCheck.Caption(), "Datenauswahl");
        EXPECT_EQ(WorkCalls(), (std::vector<std::string>{"DL1AAA", "G3BBB"}));
        // All four rows of the dialog are handed over, including the three left blank.
        EXPECT_EQ(w.NotIf.size(), 4u);
        EXPECT_EQ(w.lAnzahlRechts.Caption(), "ausgew\xE4hlte Eintr\xE4ge: 2");

        // Turning the layout swaps the two copy buttons; just one of them is visible at a time.
        w.btnDreh.Click();
        EXPECT_TRUE(w.Stacked());
        EXPECT_TRUE(w.btnObenUnten.Visible());
        EXPECT_FALSE(w.btnLinksRechts.Visible());
        EXPECT_EQ(LabelRecordByte(2454), 255) << "the layout is stored";

        Responder.AnswerButton("&Ja");
        w.btnZuruecksetzen.Click();
        EXPECT_EQ(Responder.Texts().back(), "Alle ausgew\xE4hlten Datens\xE4tze l\xF6schen ?");
        EXPECT_TRUE(WorkCalls().empty());
        EXPECT_EQ(w.lAnzahlRechts.Caption(), "ausgew\xE4hlte Eintr\xE4ge: 0");
    }
    EXPECT_EQ(closed, 1) << "the label window is told";
    // The hook would otherwise keep pointing to a counter that ends with this test.
    QsoSelectionClosedHook = nullptr;
    EXPECT_NE(QsoFileHandle(2, 1), nullptr) << "the fixture's own opens stay";
}

TEST_F(TSelWin, CopyingWhileRowsAreMarkedAsksOnceAndTakesTheMarks) {
    AddLogQso("A1A", "01.05.2024", "10:00:00");
    AddLogQso("B2B", "02.05.2024", "10:00:00");
    AddLogQso("C3C", "03.05.2024", "10:00:00");
    Tauswahlqso w;
    ASSERT_TRUE(w.Ready());
    // Marked in the order C3C, A1A, yet the result below lists A1A first: the order of marking
    // does not carry over. B2B is not marked and stays out.
    for (const char* call : {"C3C", "A1A"})
        w.Selection.MarkRow(1, 1, "", FindLogQso(call));
    Responder.AnswerButton("&Ja");
    w.btnLinksRechts.Click();
    EXPECT_EQ(Responder.Texts().back(), "Selektierte Datens\xE4tze \xFC"
                                        "bernehmen?");
    EXPECT_EQ(WorkCalls(), (std::vector<std::string>{"A1A", "C3C"}));
    EXPECT_EQ(w.Selection.MarkedCount(), 0);
}

TEST_F(TSelWin, CriteriaDialogRowsValuesAndStorage) {
    // The dialog is given both lists and fills them on OK, so they are declared before it.
    TConditionList onlyIf, notIf;
    TAuswOptionen o(nullptr, onlyIf, notIf, 2);
    // The headings of the first row also serve to find entries for the second, as the rows offer
    // the same fields.
    const std::vector<std::string>& fields = o.FeldNur[0]->Items();
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(o.OpNicht[0]->Items()[1], "<>") << "the first not-if row shows the short forms";
    EXPECT_EQ(o.OpNur[0]->Items()[1], "ungleich    [<>]");
    EXPECT_EQ(o.PageControl1.ActivePage(), &o.TabNur);

    o.FeldNur[1]->SetItemIndex(IndexOf(fields, Trimmed(2, 1)));
    o.WertNur[1]->SetText("1.5.24");
    // Leaving the value field is what completes the date; setting the text alone does not call
    // this handler here.
    o.WertNur1Exit(nullptr);
    EXPECT_EQ(o.WertNur[1]->Text(), "01.05.2024") << "a row with the date field";
    // Index 4 is the operator "leer", which takes no value: the field is emptied and locked until
    // another operator is chosen.
    o.OpNur[1]->SetItemIndex(4);
    o.OpNur1Change(o.OpNur[1]); // what the operator's choice runs
    EXPECT_FALSE(o.WertNur[1]->Enabled()) << "leer";
    EXPECT_EQ(o.WertNur[1]->Text(), "");
    o.OpNur[1]->SetItemIndex(0);
    o.OpNur1Change(o.OpNur[1]);
    EXPECT_TRUE(o.WertNur[1]->Enabled());

    o.FeldNicht[3]->SetItemIndex(2);
    o.OpNicht[3]->SetItemIndex(6);
    o.WertNicht[3]->SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    o.btnspeichernalleClick(nullptr);
    // Clearing the rows between saving and loading proves that the values come from storage and
    // were not just left in the controls.
    o.btnLogcheckresetClick(nullptr);
    EXPECT_EQ(o.FeldNicht[3]->ItemIndex(), -1);
    EXPECT_EQ(o.WertNicht[3]->Text(), "");
    o.btnLadenalleClick(nullptr);
    EXPECT_EQ(o.FeldNicht[3]->ItemIndex(), 2) << "the fourth row from its own bytes";
    EXPECT_EQ(o.OpNicht[3]->ItemIndex(), 6);
    EXPECT_EQ(o.WertNicht[3]->Text(), "ABCDEFGHIJKLMNOPQRST") << "cut to 20";

    // OK hands over all four rows of both lists. An untouched row is recognised by the operator
    // -1, the index of a combo without a choice.
    o.btnOKClick(nullptr);
    EXPECT_EQ(o.ModalResult(), mrOk);
    ASSERT_EQ(onlyIf.size(), 4u);
    ASSERT_EQ(notIf.size(), 4u);
    EXPECT_EQ(notIf[3].Operator, 6);
    EXPECT_EQ(onlyIf[0].Operator, -1);

    // Still mrOk from the step before; without the reset the next check would say nothing.
    o.SetModalResult(mrNone);
    o.btnerweitertClick(nullptr);
    EXPECT_EQ(o.ModalResult(), mrNone) << "no LogCheck query without the program's hook";
}

TEST_F(TSelWin, ColumnSetupStoresOnlyAfterAChoice) {
    TListensetup s(*Setup2Buffer);
    ASSERT_FALSE(s.ListeLinks.Items().empty());
    // A view of the raw setup record, to check the stored column bytes directly and not through
    // the dialog.
    const auto* bytes = reinterpret_cast<const uint8_t*>(Setup2Buffer);
    s.btnEndeClick(nullptr);
    EXPECT_NE(s.ModalResult(), mrOk) << "no list chosen: the dialog stays open";
    EXPECT_EQ(bytes[1942], 0);

    s.ComboWer.SetItemIndex(0);
    s.ComboWerChange(nullptr);
    EXPECT_TRUE(s.ListeRechtsLB.Visible());
    EXPECT_FALSE(s.ListeRechtsQSO.Visible());
    s.BitBtn2Click(nullptr);
    EXPECT_TRUE(s.ListeRechtsLB.Items().empty());
    // Entries 2, 0 and 1 are added in this order, so the right list starts with the line that the
    // drop below moves to the end, giving 0, 1, 2.
    s.ListeLinks.SetItemIndex(2);
    s.btnLinksRechtsClick(nullptr);
    s.ListeLinks.SetItemIndex(0);
    s.btnLinksRechtsClick(nullptr);
    s.ListeLinks.SetItemIndex(1);
    s.btnLinksRechtsClick(nullptr);
    ASSERT_EQ(s.ListeRechtsLB.Items().size(), 3u);
    // Dropping the first line below the last puts it at the end.
    s.ListeRechtsLB.SetItemIndex(0);
    // Three pixels above the list's lower edge is below its third line, so the drop hits no entry.
    s.ListeRechtsLBDragDrop(s.ListeRechtsLB, s.ListeRechtsLB, 5, s.ListeRechtsLB.Height() - 3);
    EXPECT_EQ(s.ListeRechtsLB.Items()[2], s.ListeLinks.Items()[2]);
    s.ListeRechtsLB.SetItemIndex(2);
    s.BitBtn1Click(nullptr);
    EXPECT_EQ(s.ListeRechtsLB.Items().size(), 2u);
    EXPECT_EQ(s.ListeRechtsLB.ItemIndex(), 1) << "the last line is chosen after deleting the last";
    s.btnEndeClick(nullptr);
    EXPECT_EQ(s.ModalResult(), mrOk);
    EXPECT_EQ(bytes[1942], ColumnLineField(s.ListeLinks.Items()[0]));
    EXPECT_EQ(bytes[1943], ColumnLineField(s.ListeLinks.Items()[1]));
    EXPECT_EQ(bytes[1944], 0);
}

TEST_F(TSelWin, SearchDialogPositionsTheList) {
    AddLogQso("G3XYZ", "01.05.2024", "10:00:00");
    AddLogQso("DL2ABC", "02.05.2024", "10:00:00");
    AddLogQso("DL1QQQ", "03.05.2024", "10:00:00");
    TForm host;
    host.SetClientSize(700, 400);
    TkdBrow brow(&host);
    brow.SetBounds(0, 0, 700, 400);
    // The row's strings may be there from an earlier call, so space is made only when there is
    // none. The column shows field 2, the one searched below.
    brow.OnBuildRow = [](RowRec& RR) {
        if (RR.Strings.empty()) RR.Strings.resize(1);
        GetQsoField(2, 2, 1, RR.Strings[0]);
    };
    brow.OpenOnFile(LogbookFile, 1, 0, 0, "", "");
    brow.FirstPage();
    const int32_t wanted = FindLogQso("DL1QQQ");
    {
        // The block ends this dialog before the second one is opened, which must find the stored
        // choices.
        TSuche dlg(brow, 1, 2);
        EXPECT_FALSE(dlg.ComboWer.Enabled());
        EXPECT_EQ(dlg.ComboWer.Text(), "Logbuch bzw. Daten-Datei");
        dlg.eSuchfeld.SetItemIndex(IndexOf(dlg.eSuchfeld.Items(), Trimmed(2, 2)));
        // The handler is called by hand after the field is set; the sort box is usable from then
        // on.
        dlg.eSuchfeldChange(nullptr);
        EXPECT_TRUE(dlg.eSort.Enabled());
        // Without sorting, the search must leave the list on key 1 and only move its position.
        dlg.eSort.SetChecked(false);
        // Lower case finds DL1QQQ as well; DL2ABC differs in the third character.
        dlg.eSuche.SetText("dl1");
        dlg.btnStartClick(nullptr);
        EXPECT_EQ(dlg.ModalResult(), mrOk);
        ASSERT_TRUE(dlg.LastResult().Found);
        EXPECT_EQ(brow.GetKeyNr(), 1) << "the order stays";
        EXPECT_EQ(brow.GetCurrentRef(), wanted);
    }
    EXPECT_EQ(LogbookDefinition(2).SearchSwitches[1], 255) << "the choices are remembered";
    // A new dialog on the same list starts with the unticked box and the search field of the first
    // one.
    TSuche again(brow, 1, 2);
    EXPECT_FALSE(again.eSort.Checked());
    EXPECT_EQ(again.eSuchfeld.Text(), Trimmed(2, 2));
}

} // namespace
