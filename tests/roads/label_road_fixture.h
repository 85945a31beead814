// The label design the label roads print and delete: "QSL"/"Test" of the logbook's format on a sheet
// "Test"/"2x4" of 2 x 4 labels; the label printing window opened from the main menu.
#pragma once

#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/records.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "labels/etwin.h"
#include "labels/getsymb.h"
#include "labels/kddesigner.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdsymbol.h"
#include "labels/labelrec.h"
#include "labels/labelprintwin.h"
#include "labels/lablass1.h"
#include "labels/lablass2.h"
#include "labels/lablproc.h"
#include "platform/vcl/printers.h"
#include "tests/labels/label_test_objects.h"
#include "tests/roads/road_fixture.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Writes the sheet and the design; more runs while the files are still open (to add objects).
inline void WriteTestLabelDesign(int32_t logbookNumber, const std::function<void()>& more = {}) {
    ASSERT_TRUE(OpenProjectFile());
    ProjectFile->ReadFind(1, LongToKey5(logbookNumber));
    ASSERT_EQ(DbShellStatus, 0);
    ASSERT_TRUE(OpenLabelFile());
    ASSERT_TRUE(OpenLabelFormatFiles());
    LabelSheetFile->ClearRecord();
    TLabelSheetRec sheet{};
    sheet.Marke.Set("Test");
    sheet.Name.Set("2x4");
    sheet.Breite = 9;
    sheet.Hoehe = 5;
    sheet.AnzSpalte = 4;
    sheet.AnzZeile = 2;
    sheet.LinkerRand = 1;
    sheet.ObererRand = 1;
    sheet.HorizAbstand = 9;
    sheet.VertAbstand = 5;
    sheet.FormatBlatt = 2;
    std::memcpy(LabelSheetBuffer, &sheet, sizeof sheet);
    LabelSheetFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    LabelFile->ClearRecord();
    TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    rec.Category.Set("QSL");
    rec.Name.Set("Test");
    rec.SheetKey.Set(FormatKey("Test", "2x4"));
    std::memcpy(rec.LogbookDefinition, &CurrentProject->Logbook, sizeof rec.LogbookDefinition);
    LabelFile->SetVarRecLength(LabelRecordFixed);
    LabelFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    if (more) more();
    CloseLabelFormatFiles();
    CloseLabelFile();
    CloseProjectFile();
}

// The call of the printed QSO in the rectangle from (left, top) to (right, bottom), in mm.
inline void AddCallPlaceholder(TTestContainer& design, TMmPoint topLeft, TMmPoint bottomRight) {
    auto call = std::make_unique<TKdPlatzhalter>(&design);
    call->Corners[0] = topLeft;
    call->Corners[1] = {bottomRight.X, topLeft.Y};
    call->Corners[2] = bottomRight;
    call->Corners[3] = {topLeft.X, bottomRight.Y};
    call->Text = "Call";
    call->FieldIndex = 2;
    design.AddObject(std::move(call));
}

// The test design with nothing on it but the call in that rectangle.
inline void WriteCallLabelDesign(int32_t logbookNumber, TMmPoint topLeft, TMmPoint bottomRight) {
    WriteTestLabelDesign(logbookNumber, [&] {
        LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
        ASSERT_EQ(DbShellStatus, 0);
        TTestContainer design(TLabelContainerKind::Sheet);
        AddCallPlaceholder(design, topLeft, bottomRight);
        ASSERT_TRUE(SaveLabelLayout(design));
    });
}

class TLabelRoadTest : public TRoadTest {
protected:
    // A road that printed into a file leaves the next one the printer's dialog.
    void TearDown() override {
        Printer().SetOutputFileName("");
        TRoadTest::TearDown();
    }

    // "QSL-Label" of the main menu: use runs while the label printing window is shown, which then
    // closes. False when it did not open.
    bool InLabelPrintWindow(const std::function<void(Tlabelalleform&)>& use) {
        bool reached = false;
        Responder.AnswerButton("OK"); // own name not yet set
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(LabelPrintWindow, nullptr);
            Tlabelalleform& w = *LabelPrintWindow;
            w.Show();
            QApplication::processEvents();
            reached = true;
            use(w);
            Click(w.btnSchliessen);
        });
        Click(Main->menueExtrasLabel);
        return reached;
    }

    // "Maskeneditor" of the label printing window: use runs while the designer is shown.
    void InDesigner(Tlabelalleform& w, const std::function<void(TMaskenEditor&)>& use) {
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            TMaskenEditor& designer = *MaskenEditor;
            designer.Show();
            QApplication::processEvents();
            use(designer);
        });
        Click(w.lMaskeneditor);
    }

    // Files the build supplies, laid into the data directory as run.sh lays them; those the build did
    // not make are left out and named.
    std::vector<std::string> CopySupplied(std::initializer_list<const char*> files) {
        std::vector<std::string> missing;
        for (const char* file : files) {
            const std::string supplied = std::string(QV_GENERATED_DATA) + "/" + file;
            if (!std::filesystem::exists(supplied)) {
                missing.push_back(file);
                continue;
            }
            std::filesystem::copy_file(supplied, Dir.Path() + file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return missing;
    }

    // The symbol library the build supplies.
    void CopySuppliedSymbols() {
        EXPECT_EQ(CopySupplied({"QVL1004.DAT", "QVL1004.IX"}), std::vector<std::string>{})
            << "the build supplies the symbol library";
    }

    // The templates the build supplies; without them the program starts on an empty template file of
    // its own.
    void CopySuppliedTemplates() { CopySupplied({"QVLABELV.DAT", "QVLABELV.IX"}); }

    // The label assistant as the operator goes through it: group and name, "Weiter", the sheet
    // "Test"/"2x4" assigned, "Weiter". The answers are queued in the order the windows come.
    void AnswerAssistant(const std::string& group, const std::string& name) {
        Responder.AnswerModal(mrOk, [group, name] {
            ASSERT_NE(TLabelAssi1::Active, nullptr);
            TLabelAssi1& first = *TLabelAssi1::Active;
            first.Show();
            QApplication::processEvents();
            Type(first.eGruppe, group);
            Type(first.eName, name);
            ASSERT_TRUE(first.btnWeiter.Enabled());
            Click(first.btnWeiter);
        });
        Responder.AnswerModal(mrOk, [] {
            ASSERT_NE(TLabelAssi2::Active, nullptr);
            TLabelAssi2& second = *TLabelAssi2::Active;
            second.Show();
            QApplication::processEvents();
            Click(second.btnZuordnen);
            ASSERT_TRUE(second.btnWeiter.Enabled());
            Click(second.btnWeiter);
        });
        Responder.AnswerModal(mrOk, [] {
            ASSERT_NE(TEtikettenWin::Active, nullptr);
            TEtikettenWin& sheets = *TEtikettenWin::Active;
            TTreeNode* sheet = nullptr;
            for (TTreeNode* brand : sheets.eMarken.Roots())
                if (TrimWhite(brand->Text()) == "Test")
                    for (TTreeNode* child : brand->Children())
                        if (TrimWhite(child->Text()).rfind("2x4", 0) == 0) sheet = child;
            ASSERT_NE(sheet, nullptr);
            sheets.eMarken.Select(sheet);
            sheets.btnOKClick(nullptr);
        });
    }

    // A mouse event on the designer's sheet at sheet pixel `at`, delivered to the window as the window
    // system delivers it; held: the buttons down during (and after) the event.
    static void SheetMouse(TMaskenEditor& designer, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QWidget* top = designer.Handle()->window();
        QWindow* window = top->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPointF p = QPointF(designer.Blatt.Handle()->mapTo(top, at));
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, p, window->mapToGlobal(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
        QApplication::processEvents();
    }

    // A left click at sheet pixel `at`.
    static void ClickOnSheet(TMaskenEditor& designer, QPoint at) {
        SheetMouse(designer, QEvent::MouseButtonPress, at, Qt::LeftButton);
        SheetMouse(designer, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    // A left click into the middle of the object on the sheet.
    static void ClickOn(TMaskenEditor& designer, const TKdShape& object) {
        ClickOnSheet(designer, QPoint(object.Left + object.Width / 2, object.Top + object.Height / 2));
    }

    // The sheet's menu opened by a right click at sheet pixel `at`, and its entry of that caption
    // clicked; false when the menu or the entry is not there.
    static bool ChooseFromSheetMenu(TMaskenEditor& editor, QPoint at, const std::string& caption) {
        QTest::mouseClick(editor.Blatt.Handle(), Qt::RightButton, Qt::NoModifier, at);
        QApplication::processEvents();
        QMenu* menu = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(top); m != nullptr && m->isVisible()) menu = m;
        EXPECT_NE(menu, nullptr) << "the sheet's menu opens";
        if (menu == nullptr) return false;
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().remove('&') == QString::fromLatin1(caption.c_str())) entry = action;
        EXPECT_NE(entry, nullptr) << caption;
        if (entry == nullptr) return false;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        QApplication::processEvents();
        return true;
    }

    // "Symbol einfügen" from the sheet's menu opened at `at`; in "Auswahl Symbol" the category opened in
    // the tree and the symbol's tile clicked; then a click at `at` places it. inspect, when given, looks
    // at the picker first. The placed symbol, or nullptr.
    TKdSymbol* PlaceLibrarySymbol(TMaskenEditor& editor, const std::string& category, const std::string& name,
                                  QPoint at, const std::function<void(TGetSymbol&)>& inspect = {}) {
        Responder.AnswerModal(mrOk, [&] {
            TGetSymbol* picker = SymbolPicker();
            ASSERT_NE(picker, nullptr);
            picker->Show();
            QApplication::processEvents();
            if (inspect) inspect(*picker);
            auto* tree = picker->Symbole.Handle()->findChild<QTreeWidget*>();
            if (tree == nullptr) tree = qobject_cast<QTreeWidget*>(picker->Symbole.Handle());
            ASSERT_NE(tree, nullptr);
            QTreeWidgetItem* node = nullptr;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->text(0) == QString::fromStdString(category)) node = tree->topLevelItem(i);
            ASSERT_NE(node, nullptr) << category;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(node).center());
            QApplication::processEvents();
            TGetSymbolBox* box = picker->ShownBox();
            ASSERT_NE(box, nullptr);
            TGetSymbolTile* chosen = nullptr;
            for (const auto& tile : box->Tiles)
                if (tile->Symbol != nullptr && tile->Symbol->Name == name) chosen = tile.get();
            ASSERT_NE(chosen, nullptr) << name;
            QTest::mouseClick(chosen->Handle(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(chosen->Width() / 2, chosen->Height() / 2));
            QApplication::processEvents();
        });
        if (!ChooseFromSheetMenu(editor, at, "Symbol einf\xFCgen")) return nullptr;
        // The chosen symbol goes where the operator clicks next.
        QTest::mouseClick(editor.Blatt.Handle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        TKdSymbol* placed = nullptr;
        for (const auto& object : editor.Blatt.Objects())
            if (auto* s = dynamic_cast<TKdSymbol*>(object.get()); s && s->Name == name) placed = s;
        return placed;
    }

    // "Datenauswahl": the current QSO copied into the to-print list.
    void ChooseCurrentQsoForPrinting(Tlabelalleform& w) {
        Responder.AnswerModal(mrOk, [] {
            // Its caption holds the own call before and the logbook's format and file after it.
            QWidget* selection = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->windowTitle().contains("Auswahl QSO")) selection = window;
            ASSERT_NE(selection, nullptr);
            selection->show();
            QApplication::processEvents();
            QPushButton* copy = ChildWithText<QPushButton>(selection, ">");
            ASSERT_NE(copy, nullptr);
            QTest::mouseClick(copy, Qt::LeftButton);
            QApplication::processEvents();
        });
        Click(w.lDatenauswahl);
    }

    // The template picker: the operator clicks the template and takes it over, and answers "Ja,
    // anpassen". offered, when given, gets the names the picker lists, by category.
    void AnswerTemplatePicker(const std::string& templateName,
                              std::map<std::string, std::vector<std::string>>* offered = nullptr) {
        Responder.AnswerModal(mrOk, [templateName, offered] {
            QWidget* picker = WindowTitled("Auswahl Vorlage");
            ASSERT_NE(picker, nullptr);
            picker->show();
            QApplication::processEvents();
            auto* tree = picker->findChild<QTreeWidget*>();
            ASSERT_NE(tree, nullptr);
            QTreeWidgetItem* chosen = nullptr;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* category = tree->topLevelItem(i);
                category->setExpanded(true);
                for (int j = 0; j < category->childCount(); ++j) {
                    const std::string name =
                        category->child(j)->text(0).toLatin1().left(20).trimmed().toStdString();
                    if (offered != nullptr) (*offered)[category->text(0).toStdString()].push_back(name);
                    if (name == templateName) chosen = category->child(j);
                }
            }
            ASSERT_NE(chosen, nullptr) << templateName;
            tree->scrollToItem(chosen);
            QApplication::processEvents();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                              tree->visualItemRect(chosen).center());
            QApplication::processEvents();
            QToolButton* take = ChildWithText<QToolButton>(picker, "\xDC"
                                                                   "bernehmen");
            ASSERT_NE(take, nullptr);
            ASSERT_TRUE(take->isEnabled());
            QTest::mouseClick(take, Qt::LeftButton);
            QApplication::processEvents();
        });
        Responder.AnswerModal(mrOk); // "Ja, anpassen": the template is laid onto the design's label
    }
};

// Label roads that print into a PDF file: skipped where a system printer would take the print.
class TLabelPrintRoadTest : public TLabelRoadTest {
protected:
    void SetUp() override {
        TLabelRoadTest::SetUp();
        if (HasFatalFailure()) return;
        if (SystemPrinterInstalled()) GTEST_SKIP() << "a system printer is installed";
    }
    void TearDown() override {
        Printer().Handle()->setPageOrientation(QPageLayout::Portrait);
        TLabelRoadTest::TearDown();
    }
};
