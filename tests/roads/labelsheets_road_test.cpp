// The label sheet editor as the operator reaches it from the label manager ("Label-Liste", "Ändern",
// the sheet's "auswählen ..."), in its own modal loop: measures that make no sheet are not taken by the
// bottom "Übernehmen"; the editor says what is wrong and stays open with what was typed.
#include "tests/roads/label_road_fixture.h"

#include "engine/opstring.h"
#include "labels/auswlabl.h"
#include "labels/etwin.h"

#include <QTimer>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace {

class TLabelSheetsRoadTest : public TLabelRoadTest {
protected:
    // The operator's click on the sheet "Test"/"2x4" in the editor's tree.
    static void ClickTestSheet(TEtikettenWin& sheets) {
        TTreeNode* sheet = nullptr;
        for (TTreeNode* brand : sheets.eMarken.Roots())
            if (TrimWhite(brand->Text()) == "Test")
                for (TTreeNode* child : brand->Children())
                    if (TrimWhite(child->Text()) == "2x4") {
                        brand->Expand();
                        sheet = child;
                    }
        ASSERT_NE(sheet, nullptr);
        auto* tree = qobject_cast<QTreeWidget*>(sheets.eMarken.Handle());
        if (tree == nullptr) tree = sheets.eMarken.Handle()->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        QApplication::processEvents();
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if ((*it)->parent() != nullptr && (*it)->text(0).trimmed() == "2x4" &&
                (*it)->parent()->text(0).trimmed() == "Test")
                item = *it;
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
        QApplication::processEvents();
        ASSERT_EQ(sheets.eMarken.Selected(), sheet);
    }

    static std::string Shown(TkdEdit& field) { return TrimWhite(field.Text()); }
};

} // namespace

// The standard sheet opened for change: height 0, then 0 labels per row, each taken with the bottom
// "Übernehmen". Each time the editor names the fault, keeps the typed values and stays open; the
// manager's sheet stays the design's. Measures set right again, the sheet is taken.
TEST_F(TLabelSheetsRoadTest, TheBottomTakeSaysWhyItRefusesAndKeepsTheTypedValues) {
    Prepare([&] { WriteTestLabelDesign(LogbookNumber); });
    StartProgram();

    // Each field typed wrong, then set right again before the next.
    struct TCase {
        TkdEdit TEtikettenWin::*Field;
        std::string Typed, Fault, Right;
    };
    const std::vector<TCase> cases = {
        {&TEtikettenWin::eHoeheADM, "0",
         "Die H\xF6he der Etiketten muss gr\xF6\xDF"
         "er als 0 sein.",
         "5"},
        {&TEtikettenWin::eAnzZeile, "0", "Die Anzahl pro Zeile muss mindestens 1 sein.", "2"},
    };
    struct TSeen {
        std::string Fault, Value, Width, Rows;
        int Result = -1;
        bool Visible = false;
    };
    std::vector<TSeen> seen;
    int takenResult = -1;
    bool managerReached = false, editorReached = false;
    std::string keyBefore, keyAfter;

    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(TAuswahlLabel::Active, nullptr);
            TAuswahlLabel& manager = *TAuswahlLabel::Active;
            manager.Show();
            QApplication::processEvents();
            managerReached = true;
            Click(manager.btnAendern);
            ASSERT_TRUE(manager.btnEtikette.Enabled());
            keyBefore = TrimWhite(manager.lEtikette.Caption());

            // The editor runs its own loop; the operator's steps come as the loop's first event.
            Responder.RunModal();
            QTimer::singleShot(0, [&] {
                ASSERT_NE(TEtikettenWin::Active, nullptr);
                TEtikettenWin& sheets = *TEtikettenWin::Active;
                editorReached = true;
                // Whatever fails below, the loop ends.
                struct TEnd {
                    TEtikettenWin& Window;
                    ~TEnd() {
                        if (Window.ModalResult() == mrNone) Window.SetModalResult(mrCancel);
                    }
                } end{sheets};
                ClickTestSheet(sheets);
                Click(sheets.btnaendernformat);
                ASSERT_TRUE(sheets.eHoeheADM.Enabled());
                for (const TCase& c : cases) {
                    const size_t shownBefore = Responder.Texts().size();
                    TypeOver(sheets.*c.Field, c.Typed);
                    Responder.AnswerButton("OK");
                    Click(sheets.btnOK);
                    TSeen s;
                    const std::vector<std::string> texts = Responder.Texts();
                    if (texts.size() > shownBefore) s.Fault = texts.back();
                    s.Value = Shown(sheets.*c.Field);
                    s.Width = Shown(sheets.eBreite);
                    s.Rows = Shown(sheets.eAnzSpalte);
                    s.Result = sheets.ModalResult();
                    s.Visible = sheets.Visible();
                    seen.push_back(s);
                    if (s.Result != mrNone) return;
                    TypeOver(sheets.*c.Field, c.Right);
                }
                // Set right again: the editor asks to keep the change ("Nein") and takes the sheet.
                Responder.AnswerButton("&Nein");
                Click(sheets.btnOK);
                takenResult = sheets.ModalResult();
            });
            Click(manager.btnEtikette);
            keyAfter = TrimWhite(manager.lEtikette.Caption());
            Click(manager.btnCancel);
        });
        Click(w.lLabelListe);
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    ASSERT_TRUE(managerReached) << "the label manager was not opened";
    ASSERT_TRUE(editorReached) << "the sheet editor was not opened";
    ASSERT_EQ(seen.size(), cases.size()) << "the editor closed on a fault";
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Fault);
        EXPECT_EQ(seen[i].Fault, cases[i].Fault);
        EXPECT_EQ(seen[i].Value, cases[i].Typed) << "the typed value is kept";
        EXPECT_EQ(seen[i].Width, "9.00");
        EXPECT_EQ(seen[i].Rows, "4");
        EXPECT_EQ(seen[i].Result, mrNone) << "the editor stays open";
        EXPECT_TRUE(seen[i].Visible);
    }
    EXPECT_EQ(takenResult, mrOk) << "the sheet set right is taken";
    EXPECT_EQ(keyAfter, keyBefore);
    EXPECT_EQ(keyAfter, TrimWhite(FormatKey("Test", "2x4")));
    EXPECT_TRUE(Responder.AllAnswered());
}
