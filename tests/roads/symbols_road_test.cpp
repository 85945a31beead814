// The symbol library the build supplies, in a data directory laid out as run.sh lays it: in the
// designer the operator takes "Symbol einfügen" from the sheet's menu, picks a flag in "Auswahl
// Symbol", clicks it onto the label and saves; the printed label shows the flag.
#include "tests/roads/label_road_fixture.h"

#include "labels/getsymb.h"
#include "labels/kdgrips.h"
#include "labels/kddesigner.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdrect.h"
#include "labels/kdsymbol.h"
#include "platform/vcl/printers.h"
#include "tests/labels/label_test_objects.h"

#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Pixels of the first page of the PDF, rendered at dpi; size, when given, keeps only that many pixels
// from the page's top-left corner.
QImage PdfPage(const std::string& pdf, int dpi = 100, int size = 0) {
    const std::string png = pdf + "-page";
    const std::string crop = size > 0 ? " -x 0 -y 0 -W " + std::to_string(size) + " -H " + std::to_string(size) : "";
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + crop + " -f 1 -l 1 -singlefile -png '" +
                                pdf + "' '" + png + "'";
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

class TSymbolsRoadTest : public TLabelPrintRoadTest {
protected:
    // The logbook's QSO, the design "QSL"/"Test" with the call on it (so that no template is
    // offered) and the supplied symbol library; then the program starts.
    void StartWithCallDesignAndSymbols() {
        Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}});
        Prepare([&] { WriteCallLabelDesign(LogbookNumber, {5, 30}, {60, 38}); });
        CopySuppliedSymbols();
        StartProgram();
    }

    // The current QSO printed into the PDF file, QSL sent left unset.
    void PrintCurrentQso(Tlabelalleform& w, const std::string& pdf) {
        ChooseCurrentQsoForPrinting(w);
        Responder.AnswerFile(pdf);
        Responder.AnswerButton("&Nein"); // QSL sent not set
        Click(w.btnDrucken);
    }

    // The object's handles shown on the sheet.
    static std::vector<TKdGrip*> ShownHandles(const TMaskenEditor& editor, const TKdShape* object) {
        std::vector<TKdGrip*> shown;
        for (const auto& grip : editor.Blatt.Grips())
            if (grip->OwnerShape() == object && grip->Visible && grip->Enabled) shown.push_back(grip.get());
        return shown;
    }

    // The symbol of that name on the designer's sheet.
    static TKdSymbol* SymbolOnSheet(const TMaskenEditor& editor, const std::string& name) {
        for (const auto& object : editor.Blatt.Objects())
            if (auto* s = dynamic_cast<TKdSymbol*>(object.get()); s && s->Name == name) return s;
        return nullptr;
    }
};

TEST_F(TSymbolsRoadTest, AFlagFromThePickerIsPlacedSavedAndPrinted) {
    StartWithCallDesignAndSymbols();
    const std::string pdf = Dir.Path() + "symbol.pdf";

    std::vector<std::string> categories;
    int symbols = 0;
    bool rounded = false;
    bool placed = false;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        InDesigner(w, [&](TMaskenEditor& editor) {
            TKdEtik& outline = editor.Blatt.LabelOutline;
            const QPoint at(outline.Left + 12, outline.Top + 8);
            // The picker: the operator opens "Flaggen" in the tree and clicks the German flag.
            const TKdSymbol* flag = PlaceLibrarySymbol(editor, "Flaggen", "Deutschland", at, [&](TGetSymbol& picker) {
                auto* tree = picker.Symbole.Handle()->findChild<QTreeWidget*>();
                if (tree == nullptr) tree = qobject_cast<QTreeWidget*>(picker.Symbole.Handle());
                ASSERT_NE(tree, nullptr);
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    categories.push_back(tree->topLevelItem(i)->text(0).toStdString());
                // Every symbol of the library has its drawing.
                for (TGetSymbolBox* box : picker.Boxes)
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
            });
            placed = flag != nullptr && !flag->Members.empty();
            Click(editor.TBSpeichern);
        });

        PrintCurrentQso(w, pdf);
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

// The operator places the flag, clicks beside it on the label and then on the flag: the flag is
// selected with its handles, not a part of it. After saving, the designer opened again: a click on
// the flag selects it.
TEST_F(TSymbolsRoadTest, APlacedFlagIsSelectedAgainByAClickAlsoInTheReopenedDesign) {
    StartWithCallDesignAndSymbols();
    bool reopened = false;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        InDesigner(w, [&](TMaskenEditor& editor) {
            const TKdEtik& outline = editor.Blatt.LabelOutline;
            TKdSymbol* flag =
                PlaceLibrarySymbol(editor, "Flaggen", "Deutschland", QPoint(outline.Left + 12, outline.Top + 8));
            ASSERT_NE(flag, nullptr);
            ASSERT_FALSE(flag->Members.empty());
            const QPoint beside(outline.Left + outline.Width - 8, outline.Top + 8);
            ASSERT_EQ(editor.Blatt.ObjectAtPoint(beside.x(), beside.y()), nullptr);
            ClickOnSheet(editor, beside);
            EXPECT_FALSE(flag->Selected);
            EXPECT_TRUE(ShownHandles(editor, flag).empty());

            ClickOn(editor, *flag);
            EXPECT_TRUE(flag->Selected) << "a click on the flag selects it";
            EXPECT_EQ(editor.SelectedShape(), flag);
            EXPECT_EQ(ShownHandles(editor, flag).size(), 9u) << "eight handles and the cross";
            EXPECT_EQ(editor.Blatt.Mark(), nullptr) << "no group frame";
            Click(editor.TBSpeichern);
        });
        InDesigner(w, [&](TMaskenEditor& editor) {
            TKdSymbol* flag = SymbolOnSheet(editor, "Deutschland");
            ASSERT_NE(flag, nullptr);
            reopened = true;
            EXPECT_FALSE(flag->Selected);
            ClickOn(editor, *flag);
            EXPECT_TRUE(flag->Selected) << "a click on the reopened design's flag selects it";
            EXPECT_EQ(ShownHandles(editor, flag).size(), 9u);
        });
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    EXPECT_TRUE(reopened);
}

// The placed flag's right handle dragged well past its left edge: the flag stays on the sheet, 0.1 mm
// wide at its left edge, with its handles back; saved and printed, the page shows its stripes.
TEST_F(TSymbolsRoadTest, AFlagsRightHandleDraggedPastItsLeftEdgeLeavesATenthOfAMillimetreThatPrints) {
    StartWithCallDesignAndSymbols();
    const std::string pdf = Dir.Path() + "schmal.pdf";
    long double left = 0, width = 0, height = 0;
    std::size_t handles = 0;
    const bool opened = InLabelPrintWindow([&](Tlabelalleform& w) {
        InDesigner(w, [&](TMaskenEditor& editor) {
            const TKdEtik& outline = editor.Blatt.LabelOutline;
            TKdSymbol* flag =
                PlaceLibrarySymbol(editor, "Flaggen", "Deutschland", QPoint(outline.Left + 40, outline.Top + 20));
            ASSERT_NE(flag, nullptr);
            ASSERT_TRUE(flag->Selected);
            const long double before = flag->GetLeftMm();
            TKdGrip* right = nullptr;
            for (TKdGrip* grip : ShownHandles(editor, flag))
                if (grip->Tag == 6) right = grip;
            ASSERT_NE(right, nullptr);
            // Pressed on the handle, dragged leftwards in steps to 30 pixels left of the flag, released.
            QPoint at(right->Left + 3, right->Top + 3);
            SheetMouse(editor, QEvent::MouseButtonPress, at, Qt::LeftButton);
            while (at.x() > flag->Left - 30) {
                at.rx() -= 5;
                SheetMouse(editor, QEvent::MouseMove, at, Qt::LeftButton);
            }
            SheetMouse(editor, QEvent::MouseButtonRelease, at, Qt::NoButton);
            left = flag->GetLeftMm() - before;
            width = flag->GetRightMm() - flag->GetLeftMm();
            height = flag->GetBottomMm() - flag->GetTopMm();
            handles = ShownHandles(editor, flag).size();
            Click(editor.TBSpeichern);
        });
        PrintCurrentQso(w, pdf);
    });
    ASSERT_TRUE(opened) << "the label window was not opened";
    EXPECT_NEAR(static_cast<double>(left), 0, 1e-9) << "the left edge stays";
    EXPECT_NEAR(static_cast<double>(width), 0.1, 1e-6);
    EXPECT_EQ(handles, 9u);
    ASSERT_TRUE(std::filesystem::exists(pdf)) << "nothing printed";
    // At the printer's 600 dpi the flag is a strip a few pixels wide, its frame over its stripes, in the
    // page's top left corner (the first label, 1 cm from the edges): a dark run down the flag's height.
    const QImage page = PdfPage(pdf, 600, 1200);
    ASSERT_FALSE(page.isNull());
    int longest = 0;
    for (int x = 0; x < page.width(); ++x)
        for (int y = 0, run = 0; y < page.height(); ++y) {
            const QRgb p = page.pixel(x, y);
            run = qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    const double flagPixels = static_cast<double>(height) * 600 / 25.4;
    EXPECT_GT(longest, flagPixels * 0.9) << "the flag, " << static_cast<double>(height) << " mm high";
    EXPECT_LT(longest, flagPixels * 1.1);
}

} // namespace

