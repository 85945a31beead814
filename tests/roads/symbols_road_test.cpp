// The symbol library the build supplies, in a data directory laid out as run.sh lays it: in the
// designer the operator takes "Symbol einfügen" from the sheet's menu, picks a flag in "Auswahl
// Symbol", clicks it onto the label and saves; the printed label shows the flag.
#include "tests/roads/label_road_fixture.h"

#include "labels/getsymb.h"
#include "labels/kddesigner.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdrect.h"
#include "labels/kdsymbol.h"
#include "platform/vcl/printers.h"
#include "tests/labels/label_test_objects.h"

#include <QMenu>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>

namespace {

// Pixels of the first page of the PDF, rendered at 100 dpi.
QImage PdfPage(const std::string& pdf) {
    const std::string png = pdf + "-page";
    const std::string command = "pdftoppm -r 100 -f 1 -l 1 -singlefile -png '" + pdf + "' '" + png + "'";
    if (std::system(command.c_str()) != 0) return {};
    return QImage(QString::fromStdString(png + ".png"));
}

// Pixels of a colour close to (r, g, b).
int PixelsNear(const QImage& image, int r, int g, int b) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - r) < 50 && std::abs(qGreen(p) - g) < 50 && std::abs(qBlue(p) - b) < 50)
                ++count;
        }
    return count;
}

class TSymbolsRoadTest : public TLabelPrintRoadTest {};

TEST_F(TSymbolsRoadTest, AFlagFromThePickerIsPlacedSavedAndPrinted) {
    Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}});
    Prepare([&] {
        // A design with the call on it, so that no template is offered.
        WriteCallLabelDesign(LogbookNumber, {5, 30}, {60, 38});
    });
    for (const char* file : {"QVL1004.DAT", "QVL1004.IX"}) {
        const std::string supplied = std::string(QV_GENERATED_DATA) + "/" + file;
        ASSERT_TRUE(std::filesystem::exists(supplied)) << "the build supplies " << file;
        std::filesystem::copy_file(supplied, Dir.Path() + file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    StartProgram();
    const std::string pdf = Dir.Path() + "symbol.pdf";

    std::vector<std::string> categories;
    int symbols = 0;
    bool rounded = false;
    bool placed = false;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            TMaskenEditor& editor = *MaskenEditor;
            editor.Show();
            QApplication::processEvents();
            TKdEtik& outline = editor.Blatt.LabelOutline;
            const QPoint at(outline.Left + 12, outline.Top + 8);
            // The picker: the operator opens "Flaggen" in the tree and clicks the German flag.
            Responder.AnswerModal(mrOk, [&] {
                TGetSymbol* picker = SymbolPicker();
                ASSERT_NE(picker, nullptr);
                picker->Show();
                QApplication::processEvents();
                auto* tree = picker->Symbole.Handle()->findChild<QTreeWidget*>();
                if (tree == nullptr) tree = qobject_cast<QTreeWidget*>(picker->Symbole.Handle());
                ASSERT_NE(tree, nullptr);
                QTreeWidgetItem* flags = nullptr;
                for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                    categories.push_back(tree->topLevelItem(i)->text(0).toStdString());
                    if (tree->topLevelItem(i)->text(0) == "Flaggen") flags = tree->topLevelItem(i);
                }
                ASSERT_NE(flags, nullptr);
                // Every symbol of the library has its drawing.
                for (TGetSymbolBox* box : picker->Boxes)
                    for (const auto& tile : box->Tiles) {
                        ASSERT_NE(tile->Symbol, nullptr);
                        EXPECT_FALSE(tile->Symbol->Members.empty()) << tile->Symbol->Name;
                        if (tile->Symbol->Name == "abgerundet") {
                            const auto* frame = tile->Symbol->Members.empty()
                                                    ? nullptr
                                                    : dynamic_cast<const TkdRect*>(tile->Symbol->Members[0]);
                            ASSERT_NE(frame, nullptr);
                            rounded = frame->CornerRadius > 1; // mm
                        }
                        ++symbols;
                    }
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  tree->visualItemRect(flags).center());
                QApplication::processEvents();
                TGetSymbolBox* box = picker->ShownBox();
                ASSERT_NE(box, nullptr);
                TGetSymbolTile* german = nullptr;
                for (const auto& tile : box->Tiles)
                    if (tile->Symbol != nullptr && tile->Symbol->Name == "Deutschland") german = tile.get();
                ASSERT_NE(german, nullptr);
                QTest::mouseClick(german->Handle(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(german->Width() / 2, german->Height() / 2));
                QApplication::processEvents();
            });
            QTest::mouseClick(editor.Blatt.Handle(), Qt::RightButton, Qt::NoModifier, at);
            QApplication::processEvents();
            QMenu* menu = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(top); m != nullptr && m->isVisible()) menu = m;
            ASSERT_NE(menu, nullptr) << "the sheet's menu opens";
            QAction* insert = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().remove('&') == QString::fromLatin1("Symbol einf\xFCgen")) insert = action;
            ASSERT_NE(insert, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(insert).center());
            QApplication::processEvents();
            // The chosen symbol goes where the operator clicks next.
            QTest::mouseClick(editor.Blatt.Handle(), Qt::LeftButton, Qt::NoModifier, at);
            QApplication::processEvents();
            for (const auto& object : editor.Blatt.Objects())
                if (const auto* s = dynamic_cast<const TKdSymbol*>(object.get());
                    s && s->Name == "Deutschland")
                    placed = !s->Members.empty();
            Click(editor.TBSpeichern);
        });
        Click(w.lMaskeneditor);

        ChooseCurrentQsoForPrinting(w);
        Responder.AnswerFile(pdf);
        Responder.AnswerButton("&Nein"); // QSL sent not set
        Click(w.btnDrucken);
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    EXPECT_EQ(categories, (std::vector<std::string>{"Antennen", "Flaggen", "Funk", "Rahmen"}));
    EXPECT_GE(symbols, 15);
    EXPECT_TRUE(rounded) << "the rounded frame has round corners";
    EXPECT_TRUE(placed) << "the flag was placed on the label";
    ASSERT_TRUE(std::filesystem::exists(pdf)) << "nothing printed";
    const QImage page = PdfPage(pdf);
    ASSERT_FALSE(page.isNull());
    // The flag's black, red and gold stripes.
    EXPECT_GT(PixelsNear(page, 230, 0, 0), 20) << "red";
    EXPECT_GT(PixelsNear(page, 255, 206, 0), 20) << "gold";
}

} // namespace
