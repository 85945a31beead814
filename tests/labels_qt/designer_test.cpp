// The label designer window: its tools, commands and object insertion on the drawing sheet, the
// designer settings in the setup record, and a design drawn, saved and loaded again.
#include "tests/labels_qt/labelprint_fixture.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include "labels/kdbild.h"
#include "labels/kdboxshapes.h"
#include "labels/kddesigner.h"
#include "labels/kddrehg.h"
#include "labels/kdetik.h"
#include "labels/kdpropbar.h"
#include "labels/kdgrips.h"
#include "labels/kdhlinie.h"
#include "labels/kdlabel.h"
#include "labels/kdmark.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/labelobjects.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// At 254 pixels per inch and zoom 100 a millimetre is 10 pixels; the outline's corner lies at sheet
// pixel (40, 40).
void LayOutSheet(TKdBlatt& sheet, long double widthMm = 70, long double heightMm = 50) {
    sheet.ScreenPpiX = 254;
    sheet.ScreenPpiY = 254;
    sheet.Zoom = 100;
    sheet.Background.SetBounds(0, 0, sheet.Width(), sheet.Height());
    sheet.LabelOutline.WidthMm = widthMm;
    sheet.LabelOutline.HeightMm = heightMm;
    sheet.LabelOutline.SetBounds(40, 40, static_cast<int>(widthMm * 10), static_cast<int>(heightMm * 10));
    sheet.LabelOutline.RecalcLeftMm();
    sheet.LabelOutline.RecalcTopMm();
}

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Editor = std::make_unique<TMaskenEditor>();
        Editor->SetClientSize(1200, 900);
        Editor->ArrangeControls();
        LayOutSheet(Sheet());
    }
    void TearDown() override { Editor.reset(); }

    TKdBlatt& Sheet() { return Editor->Blatt; }

    template <class T> T& Add(long double l, long double t, long double r, long double b) {
        auto* object = static_cast<T*>(Sheet().AddObject(std::make_unique<T>(&Sheet())));
        object->SetBoundsMm(l, t, r, b);
        return *object;
    }
    TKdImage& AddPicture(long double l, long double t, long double r, long double b) {
        auto* picture = static_cast<TKdImage*>(Sheet().AddObject(std::make_unique<TKdImage>(&Sheet())));
        picture->SetLeftMm(l);
        picture->SetTopMm(t);
        picture->SetRightMm(r);
        picture->SetBottomMm(b);
        return *picture;
    }

    // At sheet pixel (x, y), entering at the shown window as the window system delivers a real mouse:
    // whatever control lies topmost there receives it.
    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* top = Editor->Handle()->window();
        if (!top->isVisible()) {
            top->show();
            QCoreApplication::processEvents();
        }
        QWindow* window = top->windowHandle();
        const QPointF at = QPointF(Sheet().Handle()->mapTo(top, QPoint(x, y)));
        QMouseEvent event(type, at, at, window->mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(window, &event);
    }
    void Press(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void MoveTo(int x, int y) { Mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
    void Release(int x, int y) { Mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton); }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }

    size_t Count() const { return Editor->Blatt.Objects().size(); }
    template <class T> T* Last() { return dynamic_cast<T*>(Sheet().Objects().back().get()); }

    std::unique_ptr<TMaskenEditor> Editor;
};

TEST_F(DesignerTest, MagnifierStepsAndFitZoom) {
    const struct {
        double Zoom;
        int Tool;
        bool Changes;
        double Next;
    } cases[] = {{100, tsZoomIn, true, 150}, {150, tsZoomIn, true, 200}, {200, tsZoomIn, true, 400},
                 {400, tsZoomIn, true, 800}, {3, tsZoomOut, true, 1.5},  {100, tsZoomOut, true, 50},
                 {2, tsZoomOut, false, 0},   {1.5, tsZoomOut, false, 0}};
    for (const auto& c : cases) {
        double next = 0;
        EXPECT_EQ(ZoomClickValue(c.Zoom, c.Tool, next), c.Changes) << c.Zoom;
        if (c.Changes) {
            EXPECT_DOUBLE_EQ(next, c.Next) << c.Zoom;
        }
    }
    // A label wider than high is fitted by its width, a high one by its height.
    EXPECT_DOUBLE_EQ(FitZoom(820, 620, 100, 700, 200), 800.0 * 100 / 700);
    EXPECT_DOUBLE_EQ(FitZoom(820, 620, 100, 300, 800), 600.0 * 100 / 800);

    // Each click with the magnifier zooms about the point, and the tool stays.
    Editor->ExecuteDesignerCommand(671);
    EXPECT_EQ(Editor->ToolState, tsZoomIn);
    Click(300, 200);
    EXPECT_DOUBLE_EQ(Sheet().Zoom, 150);
    Click(300, 200);
    EXPECT_DOUBLE_EQ(Sheet().Zoom, 200);
    EXPECT_EQ(Editor->ToolState, tsZoomIn);
    EXPECT_EQ(Editor->LabelZoom.Caption(), "   200");
    // The clicked point keeps its place on the sheet: 26 mm right of the outline's corner at 150 % and
    // at 200 % alike.
    const long double mmAt = (300 - Sheet().LabelOutline.Left) * 25.4L * 100 / (254 * Sheet().Zoom);
    EXPECT_NEAR(static_cast<double>(mmAt), 26.0, 0.1);
    // "Gesamte Seite" fits the 70 x 50 mm outline into the sheet; "Originalgröße" is 100 % again.
    Editor->ExecuteDesignerCommand(673);
    EXPECT_EQ(Editor->ToolState, tsSelect);
    EXPECT_TRUE(Editor->LastZoomFitted);
    EXPECT_LE(Sheet().LabelOutline.Width, Sheet().Width() - 20 + 1);
    EXPECT_LE(Sheet().LabelOutline.Height, Sheet().Height() - 20 + 1);
    Editor->ExecuteDesignerCommand(674);
    EXPECT_DOUBLE_EQ(Sheet().Zoom, 100);
    EXPECT_EQ(Sheet().LabelOutline.Width, 700);
}

TEST_F(DesignerTest, WheelScrollsOutlineAndObjectsTogether) {
    auto& rect = Add<TkdRect>(10, 10, 20, 20);
    const int left = rect.Left, top = rect.Top;
    Editor->ScrollBy(-30, -40);
    EXPECT_EQ(Sheet().LabelOutline.Left, 10);
    EXPECT_EQ(Sheet().LabelOutline.Top, 0);
    EXPECT_EQ(rect.Left, left - 30);
    EXPECT_EQ(rect.Top, top - 40);
    EXPECT_NEAR(static_cast<double>(rect.GetLeftMm()), 10, 1e-9) << "the millimetres stay";
}

TEST_F(DesignerTest, ShapeToolDrawsByDragAndClickWithoutDragLeavesNothing) {
    Editor->ExecuteDesignerCommand(622);
    EXPECT_EQ(Editor->ToolState, tsRect);
    // A click without drag makes a rectangle without extent, which the release takes away.
    Click(100, 100);
    EXPECT_EQ(Count(), 0u);
    // Dragged from (140, 140) to (340, 240): 10..30 x 10..20 mm from the outline's corner.
    Press(140, 140);
    MoveTo(240, 200);
    MoveTo(340, 240);
    Release(340, 240);
    ASSERT_EQ(Count(), 1u);
    auto* rect = Last<TkdRect>();
    ASSERT_NE(rect, nullptr);
    EXPECT_NEAR(static_cast<double>(rect->GetLeftMm()), 10, 1e-9);
    EXPECT_NEAR(static_cast<double>(rect->GetRightMm()), 30, 1e-9);
    EXPECT_NEAR(static_cast<double>(rect->GetBottomMm()), 20, 1e-9);
    EXPECT_EQ(Editor->lGeandert.Caption(), "Ge\xE4ndert");
    // The tool stays for the next rectangle.
    EXPECT_EQ(Editor->ToolState, tsRect);
}

TEST_F(DesignerTest, NewObjectsTakeTheSheetsDefaultsForNewObjects) {
    // Out of the box a new object is transparent with a 0.1 mm black solid pen.
    Editor->ExecuteDesignerCommand(622);
    Press(140, 140);
    MoveTo(240, 200);
    Release(240, 200);
    ASSERT_EQ(Count(), 1u);
    auto* plain = Last<TkdRect>();
    EXPECT_EQ(plain->BrushStyle, 1);
    EXPECT_NEAR(static_cast<double>(plain->PenWidth), 0.1, 1e-9);
    // What the property bar set for new objects while nothing was selected.
    Sheet().DefaultBrushStyle = 0;
    Sheet().DefaultBrushColor = clRed;
    Sheet().DefaultPenColor = clBlue;
    Sheet().DefaultPenStyle = 2;
    Sheet().DefaultPenWidth = 0.3L;
    const int tools[] = {622, 624, 621, 611};
    for (int tool : tools) {
        Editor->ExecuteDesignerCommand(static_cast<int16_t>(tool));
        Press(300, 300);
        MoveTo(400, 360);
        Release(400, 360);
        auto* shape = Last<TKdShape>();
        ASSERT_NE(shape, plain) << tool;
        EXPECT_EQ(shape->BrushStyle, 0) << tool;
        EXPECT_EQ(shape->BrushColor, clRed) << tool;
        EXPECT_EQ(shape->PenColor, clBlue) << tool;
        EXPECT_EQ(shape->PenStyle, 2) << tool;
        EXPECT_NEAR(static_cast<double>(shape->PenWidth), 0.3, 1e-9) << tool;
        if (tool == 611) Editor->TypeIntoText('A');
        Editor->ToolBClick(&Editor->WahlToolb);
    }
    // A text takes the pen colour as its font colour.
    ASSERT_NE(Last<TKdLabel>(), nullptr);
    EXPECT_EQ(Last<TKdLabel>()->FontColor, clBlue);
}

TEST_F(DesignerTest, CollapsedObjectsAreRecognised) {
    auto& point = Add<TkdRect>(5, 5, 5, 5);
    EXPECT_TRUE(ObjectCollapsed(point)) << "edges set equal leave 1e-6 mm";
    // 0.2 x 0.1 mm at 10 pixels per mm: 2 x 1 pixels with a real extent.
    auto& small = Add<TkdRect>(5, 5, 5.2L, 5.1L);
    EXPECT_FALSE(ObjectCollapsed(small));
    small.Width = 1;
    small.Height = 1;
    EXPECT_TRUE(ObjectCollapsed(small)) << "exactly 1 x 1 pixel";
    auto& wide = Add<TkdRect>(5, 5, 15, 6);
    wide.Height = 0;
    EXPECT_TRUE(ObjectCollapsed(wide));
}

TEST_F(DesignerTest, PolylineToolAppendsClicksAndAnotherToolDropsTheTrailingPoint) {
    Editor->ExecuteDesignerCommand(623);
    Click(140, 140);
    ASSERT_EQ(Count(), 1u);
    auto* line = Last<TKdPolyLinie>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->PointCount(), 2);
    EXPECT_FALSE(line->Closed);
    // Moving without a button drags the rubber point; each click appends one.
    MoveTo(240, 140);
    Mouse(QEvent::MouseMove, 240, 160, Qt::NoButton, Qt::NoButton);
    EXPECT_NEAR(static_cast<double>(line->Points.back().Y), 12, 1e-9);
    Click(240, 160);
    Click(240, 240);
    EXPECT_EQ(Count(), 1u) << "the clicks went to the same polyline";
    EXPECT_EQ(line->PointCount(), 4);
    // The select tool completes it without the point that followed the mouse.
    Editor->ToolBClick(&Editor->WahlToolb);
    EXPECT_EQ(Editor->ToolState, tsSelect);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(line->PointCount(), 3);
    EXPECT_FALSE(line->Selected);

    // The polygon tool makes a closed one.
    Editor->ExecuteDesignerCommand(625);
    Click(400, 400);
    auto* polygon = Last<TKdPolyLinie>();
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->Closed);
    Editor->ExecuteDesignerCommand(605);
    EXPECT_EQ(polygon->PointCount(), 1);
}

TEST_F(DesignerTest, DuplicateAndPasteKeepTheClass) {
    auto& placeholder = Add<TKdPlatzhalter>(10, 10, 30, 15);
    placeholder.Text = "Call";
    placeholder.FieldIndex = 2;
    placeholder.SetSelected(true);
    Editor->DuplicateObject(0, 0, 0);
    ASSERT_EQ(Count(), 2u);
    auto* copy = Last<TKdPlatzhalter>();
    ASSERT_NE(copy, nullptr) << "a placeholder is copied as a placeholder";
    EXPECT_EQ(copy->FieldIndex, 2);
    EXPECT_EQ(copy->Text, "Call");
    EXPECT_TRUE(copy->Selected);
    EXPECT_FALSE(placeholder.Selected);
    EXPECT_EQ(copy->Left, placeholder.Left + 10);
    EXPECT_EQ(copy->Top, placeholder.Top + 10);

    // Copy keeps a hidden copy; paste places it where that copy lies, and the clipboard copy is
    // never stored (it is disabled).
    Editor->Kopieren1Click(nullptr);
    ASSERT_NE(Editor->ClipboardObject, nullptr);
    EXPECT_FALSE(Editor->ClipboardObject->Enabled);
    EXPECT_FALSE(Editor->ClipboardObject->Visible);
    EXPECT_EQ(Count(), 3u);
    Editor->Einfgen1Click(nullptr);
    ASSERT_EQ(Count(), 4u);
    auto* pasted = Last<TKdPlatzhalter>();
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pasted->Enabled);
    EXPECT_TRUE(pasted->Visible);
    EXPECT_EQ(pasted->Left, Editor->ClipboardObject->Left);
    // Cut: the selected object goes, the clipboard keeps a copy.
    Editor->Ausschneiden1Click(nullptr);
    EXPECT_EQ(Count(), 3u) << "the pasted object went; the clipboard holds one copy";
    EXPECT_EQ(Sheet().FirstSelectedObject(), nullptr);
    ASSERT_NE(Editor->ClipboardObject, nullptr);
    Editor->mmLschenClick(nullptr);
    EXPECT_EQ(Count(), 3u) << "nothing selected: nothing deleted";
}

TEST_F(DesignerTest, SelectAllGroupsObjectsAndLeavesNoFrameOnAnEmptySheet) {
    Editor->ExecuteDesignerCommand(726);
    EXPECT_EQ(Sheet().Mark(), nullptr);
    EXPECT_EQ(Editor->ToolState, tsSelect);
    // A guide line cannot be selected: still no frame.
    auto* guide =
        static_cast<TKdHilfsLinie*>(Sheet().AddObject(std::make_unique<TKdHilfsLinie>(&Sheet(), 1)));
    guide->PlaceAt(0, 100);
    Editor->ExecuteDesignerCommand(726);
    EXPECT_EQ(Sheet().Mark(), nullptr);
    // A rectangle and a picture form a group.
    Add<TkdRect>(10, 10, 20, 20);
    AddPicture(30, 10, 40, 25);
    Editor->ExecuteDesignerCommand(726);
    ASSERT_NE(Sheet().Mark(), nullptr);
    EXPECT_EQ(Editor->ToolState, tsFrame);
    EXPECT_EQ(Sheet().Mark()->Members.size(), 1u);
    EXPECT_EQ(Sheet().Mark()->Pictures.size(), 1u);
    // The group moves the picture with the rectangle.
    auto* picture = dynamic_cast<TKdImage*>(Sheet().Objects().back().get());
    ASSERT_NE(picture, nullptr);
    Sheet().Mark()->MoveBy(20, 0);
    EXPECT_NEAR(static_cast<double>(picture->GetLeftMm()), 32, 1e-9);
    // Delete takes the whole group.
    Editor->mmLschenClick(nullptr);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Sheet().Mark(), nullptr);
}

TEST_F(DesignerTest, PictureIsSelectedByClickAndDraggedAndJoinsAGroupWithShift) {
    auto& picture = AddPicture(10, 10, 30, 30);
    auto& rect = Add<TkdRect>(40, 10, 50, 20);
    Click(240, 240);
    EXPECT_TRUE(picture.Selected);
    EXPECT_EQ(Sheet().FirstSelectedPicture(), &picture);
    // Dragged by 50 pixels: 5 mm.
    Press(240, 240);
    MoveTo(270, 240);
    MoveTo(290, 240);
    Release(290, 240);
    EXPECT_NEAR(static_cast<double>(picture.GetLeftMm()), 15, 1e-9);
    // Shift-click on the rectangle: both form the group.
    Press(490, 190, Qt::ShiftModifier);
    Release(490, 190);
    ASSERT_NE(Sheet().Mark(), nullptr);
    EXPECT_EQ(Editor->ToolState, tsFrame);
    EXPECT_EQ(Sheet().Mark()->Members.size(), 1u);
    EXPECT_EQ(Sheet().Mark()->Members.front(), &rect);
    Press(240, 240, Qt::ShiftModifier);
    Release(240, 240);
    ASSERT_NE(Sheet().Mark(), nullptr);
    EXPECT_EQ(Sheet().Mark()->Pictures.size(), 1u);
}

TEST_F(DesignerTest, TypingIntoNewTextsAndBackspace) {
    Editor->ExecuteDesignerCommand(611);
    Click(140, 140);
    ASSERT_EQ(Count(), 1u);
    auto* text = Last<TKdLabel>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, "|");
    EXPECT_EQ(text->FontName, Sheet().DefaultFontName);
    EXPECT_TRUE(text->Selected);
    // A character replaces the lone "|", the next is appended.
    EXPECT_TRUE(Editor->TypeIntoText('D'));
    EXPECT_TRUE(Editor->TypeIntoText('L'));
    // A control key (Ctrl+A) types nothing.
    EXPECT_FALSE(Editor->TypeIntoText('\x01'));
    EXPECT_EQ(text->Text, "DL");
    EXPECT_EQ(Editor->eText.Text(), "DL");
    EXPECT_TRUE(Editor->TypeIntoText('\b'));
    EXPECT_EQ(text->Text, "D");
    // Backspace down to nothing removes the text.
    EXPECT_TRUE(Editor->TypeIntoText('\b'));
    EXPECT_EQ(Count(), 0u);

    // A lone "|" on a new text: Backspace removes it; a placeholder stays.
    Click(140, 140);
    ASSERT_EQ(Count(), 1u);
    EXPECT_TRUE(Editor->TypeIntoText('\b'));
    EXPECT_EQ(Count(), 0u);
    auto& placeholder = Add<TKdPlatzhalter>(10, 10, 30, 15);
    placeholder.Text = "|";
    placeholder.SetSelected(true);
    EXPECT_TRUE(Editor->TypeIntoText('\b'));
    EXPECT_EQ(Count(), 1u);
    placeholder.Text = "Call";
    // A click beside an empty new text with the select tool takes it away.
    Editor->ExecuteDesignerCommand(611);
    Click(500, 500);
    EXPECT_EQ(Count(), 2u);
    Editor->ToolBClick(&Editor->WahlToolb);
    EXPECT_EQ(Count(), 1u) << "leaving the tool freed the empty new text";
}

TEST_F(DesignerTest, TextToolsKeepASelectedTextAndShapeToolsDeselectIt) {
    auto& text = Add<TKdLabel>(10, 10, 30, 15);
    text.Text = "QSL";
    auto& rect = Add<TkdRect>(10, 20, 30, 30);
    text.SetSelected(true);
    Editor->PrepareCommand(611);
    EXPECT_TRUE(text.Selected);
    Editor->PrepareCommand(622);
    EXPECT_FALSE(text.Selected);
    rect.SetSelected(true);
    Editor->PrepareCommand(622);
    EXPECT_TRUE(rect.Selected) << "other shapes stay selected for a shape tool";
    Editor->PrepareCommand(661);
    EXPECT_FALSE(rect.Selected);
    // A command number not in the table only resets.
    rect.SetSelected(true);
    Editor->SetSheetCursor(0);
    TComponent unknown;
    unknown.SetTag(999);
    Editor->ToolBClick(&unknown);
    EXPECT_FALSE(rect.Selected);
    EXPECT_EQ(Editor->ToolState, tsSelect);
    // The tool cursors.
    EXPECT_EQ(CursorOfCommand(611), 9);
    EXPECT_EQ(CursorOfCommand(623), 14);
    EXPECT_EQ(CursorOfCommand(625), 14);
    EXPECT_EQ(CursorOfCommand(671), 8);
    EXPECT_EQ(CursorOfCommand(605), 0);
}

// The text line belongs to the selected text: a shape hides it, so it never shows an old text.
TEST_F(DesignerTest, TextLineFollowsTheSelection) {
    auto& text = Add<TKdLabel>(10, 10, 30, 15);
    text.Text = "QSL";
    auto& rect = Add<TkdRect>(10, 20, 30, 30);
    text.SetSelected(true);
    EXPECT_TRUE(Editor->PanelText.Visible());
    EXPECT_TRUE(Editor->PanelText.Enabled());
    EXPECT_EQ(Editor->eText.Text(), "QSL");
    EXPECT_EQ(Editor->Eigenschaften->eText.Text(), "QSL");
    rect.SetSelected(true);
    EXPECT_FALSE(Editor->PanelText.Visible());
    EXPECT_FALSE(Editor->PanelText.Enabled());
    EXPECT_EQ(Editor->eText.Text(), "");
    EXPECT_EQ(text.Text, "QSL") << "emptying the hidden line is no edit";
    rect.SetSelected(false);
    EXPECT_FALSE(Editor->PanelText.Visible()) << "the sheet as the subject";
    text.SetSelected(true);
    EXPECT_EQ(Editor->eText.Text(), "QSL");
    // Typing into the line edits the text; the caret the designer appends is not shown.
    Editor->eText.SetText("CQ DX");
    EXPECT_EQ(text.Text, "CQ DX");
    text.Text = "DL|";
    text.SetSelected(false);
    text.SetSelected(true);
    EXPECT_EQ(Editor->eText.Text(), "DL");
    EXPECT_EQ(text.Text, "DL|");
}

// Turning with the knob changes the bounding box: the bar's size follows, its angle stays the
// one-off entry 0 (a value there would turn the object again with "Zuweisen").
TEST_F(DesignerTest, TurningWithTheKnobUpdatesTheBar) {
    auto& rect = Add<TkdRect>(10, 20, 40, 30);
    rect.SetSelected(true);
    TEigenschaftsleiste& bar = *Editor->Eigenschaftsleiste;
    const std::string width = bar.ebreite.Text(), height = bar.eHoehe.Text();
    ASSERT_TRUE(Sheet().StartRotation());
    TkdDrehung* rotation = Sheet().Rotation();
    ASSERT_NE(rotation, nullptr);
    const int cx = rect.Left + rect.Width / 2, cy = rect.Top + rect.Height / 2;
    // From the knob's start (above right of the centre) to straight below the centre.
    rotation->RotateDragOver(true, cx - Sheet().Background.Left, cy + 100 - Sheet().Background.Top);
    EXPECT_NE(bar.ebreite.Text(), width);
    EXPECT_NE(bar.eHoehe.Text(), height);
    Sheet().FreeRotation();
    const std::string turned = bar.ebreite.Text();
    rect.SetSelected(false);
    rect.SetSelected(true);
    EXPECT_EQ(bar.ebreite.Text(), turned) << "what a fresh selection shows";
    EXPECT_EQ(std::strtod(bar.ewinkel.Text().c_str(), nullptr), 0.0);
}

// The numbers of the left ruler stand on their ticks (centred), not below them.
TEST_F(DesignerTest, LeftRulerNumbersAreCentredOnTheirTicks) {
    if (!Editor->LinealLinks.Visible()) Editor->mmLinealeClick(nullptr);
    ASSERT_TRUE(Editor->LinealLinks.Visible());
    Editor->Show();
    QCoreApplication::processEvents();
    TKdLineal& ruler = Editor->LinealLinks;
    ruler.UpdateSteps();
    const std::vector<TRulerTick> ticks = ruler.Ticks();
    const QImage shot = ruler.Handle()->grab().toImage();
    int checked = 0;
    for (const TRulerTick& tick : ticks) {
        if (tick.Label.empty() || tick.Pos < 20 || tick.Pos > shot.height() - 20) continue;
        // Dark pixels left of the tick lines, within 30 pixels of the tick.
        int first = -1, last = -1;
        for (int y = std::max(0, tick.Pos - 30); y < std::min(shot.height(), tick.Pos + 30); ++y)
            for (int x = 0; x < ruler.Width() - 9; ++x)
                if (qGray(shot.pixel(x, y)) < 100) {
                    if (first < 0) first = y;
                    last = y;
                }
        ASSERT_GE(first, 0) << "no number at tick " << tick.Label;
        EXPECT_NEAR((first + last) / 2.0, tick.Pos, 3.0) << tick.Label;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(DesignerTest, ToolPanelsFollowTheirGroupButtons) {
    Editor->ShowToolPanel(620);
    EXPECT_TRUE(Editor->FormPanel.Visible());
    EXPECT_FALSE(Editor->TextPanel.Visible());
    Editor->ShowToolPanel(671);
    EXPECT_TRUE(Editor->ZoomPanel.Visible());
    EXPECT_FALSE(Editor->FormPanel.Visible());
    // A group button deselects and leaves the select state.
    auto& rect = Add<TkdRect>(10, 20, 30, 30);
    rect.SetSelected(true);
    Editor->ToolBClick(&Editor->formtoolb);
    EXPECT_FALSE(rect.Selected);
    EXPECT_EQ(Editor->ToolState, tsSelect);
    // ... and opens its own tools only; a tool of the panel closes them.
    EXPECT_TRUE(Editor->FormPanel.Visible());
    EXPECT_FALSE(Editor->ZoomPanel.Visible());
    Editor->ToolBClick(&Editor->TBRechteck);
    EXPECT_FALSE(Editor->FormPanel.Visible());
    // The menu's "Kreis" and "Polygon" choose their tools.
    Editor->MainMenu.Find("Kreis1")->Click();
    EXPECT_EQ(Editor->ToolState, tsEllipse);
    Editor->MainMenu.Find("Polygon1")->Click();
    EXPECT_EQ(Editor->ToolState, tsPolygon);
}

TEST_F(DesignerTest, ArrowKeysMoveTwoPixelsAndNotWithShift) {
    auto& rect = Add<TkdRect>(10, 20, 30, 30);
    rect.SetSelected(true);
    uint16_t key = VK_RIGHT;
    Editor->FormKeyDown(nullptr, key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_NEAR(static_cast<double>(rect.GetLeftMm()), 10.2, 1e-9);
    Sheet().Zoom = 200;
    rect.RecalcPixels();
    key = VK_DOWN;
    Editor->FormKeyDown(nullptr, key, 0);
    EXPECT_NEAR(static_cast<double>(rect.GetTopMm()), 20.1, 1e-9) << "2 pixels at 200 %";
    key = VK_LEFT;
    Editor->FormKeyDown(nullptr, key, ssShift);
    EXPECT_EQ(key, 0) << "swallowed";
    EXPECT_NEAR(static_cast<double>(rect.GetLeftMm()), 10.2, 1e-9);
    key = VK_DELETE;
    Editor->FormKeyDown(nullptr, key, 0);
    EXPECT_EQ(Count(), 0u);
}

TEST_F(DesignerTest, PolylineDialogSwitchesVertexGrips) {
    auto* line = static_cast<TKdPolyLinie*>(Sheet().AddObject(std::make_unique<TKdPolyLinie>(&Sheet())));
    line->AddPointMm(10, 10);
    line->AddPointMm(20, 15);
    line->AddPointMm(30, 10);
    line->SetSelected(true);
    TEigenschaften& dialog = *Editor->Eigenschaften;
    EXPECT_EQ(dialog.CheckSpezial2.Caption(), "Linienbegrenzer");
    EXPECT_TRUE(dialog.CheckSpezial2.Enabled());
    EXPECT_EQ(Editor->Eigenschaftsleiste->checkSpezial.Caption(), "Polygon");
    dialog.CheckSpezial2.SetChecked(true);
    Editor->Eigenschaftsleiste->btnZuweisenClick(nullptr);
    EXPECT_TRUE(line->VertexGrips);
    int vertexGrips = 0;
    for (const auto& grip : Sheet().Grips())
        if (grip->Owner() == line && dynamic_cast<TkdPLEcke*>(grip.get())) ++vertexGrips;
    EXPECT_EQ(vertexGrips, 3);
    dialog.CheckSpezial2.SetChecked(false);
    dialog.checkSpezial.SetChecked(true);
    Editor->Eigenschaftsleiste->btnZuweisenClick(nullptr);
    EXPECT_FALSE(line->VertexGrips);
    EXPECT_TRUE(line->Closed);
}

TEST_F(DesignerTest, SettingsRoundTripInTheSetupRecordBytes) {
    std::vector<uint8_t> record(3530, 0xAA);
    TDesignerSettings s;
    s.Maximised = false;
    s.Left = 12;
    s.Top = -3;
    s.Height = 640;
    s.Width = 900;
    s.Grid = true;
    s.Rulers = true;
    s.CrossHair = false;
    s.StatusLine = true;
    s.GridSpacing = 2.5;
    s.PropertyBar = false;
    for (int i = 0; i < 7; ++i)
        s.SheetFlags[i] = i % 2 == 0;
    WriteDesignerSettings(record.data(), s);
    double spacing = 0;
    std::memcpy(&spacing, record.data() + 278, sizeof spacing);
    EXPECT_DOUBLE_EQ(spacing, 2.5);
    EXPECT_EQ(record[265], 0);
    EXPECT_EQ(record[274], 255);
    EXPECT_EQ(record[286], 0);
    EXPECT_EQ(record[287], 255);
    EXPECT_EQ(record[338], 0);
    EXPECT_EQ(record[343], 255);
    int16_t height = 0;
    std::memcpy(&height, record.data() + 270, sizeof height);
    EXPECT_EQ(height, 640);
    // Nothing outside 265..343 is touched.
    EXPECT_EQ(record[264], 0xAA);
    EXPECT_EQ(record[344], 0xAA);
    EXPECT_EQ(record[300], 0xAA);
    // Any non-zero byte reads as set.
    record[276] = 1;
    TDesignerSettings back;
    ReadDesignerSettings(record.data(), back);
    EXPECT_TRUE(back.CrossHair);
    EXPECT_EQ(back.Left, 12);
    EXPECT_EQ(back.Top, -3);
    EXPECT_EQ(back.Width, 900);
    EXPECT_DOUBLE_EQ(back.GridSpacing, 2.5);
    EXPECT_FALSE(back.PropertyBar);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(back.SheetFlags[i], i % 2 == 0) << i;

    // Applied to the window: guide lines start visible; the grid takes the spacing; a property bar
    // stored off is hidden only when a height was stored.
    Editor->ApplySettings(back);
    EXPECT_TRUE(Sheet().GuideLinesVisible);
    EXPECT_TRUE(Sheet().LabelOutline.Gitter());
    EXPECT_DOUBLE_EQ(Sheet().LabelOutline.GridSpacing, 2.5);
    EXPECT_FALSE(Editor->PanelUnten.Visible());
    EXPECT_TRUE(Sheet().SnapToGrid);
    EXPECT_FALSE(Sheet().AlignLeft);
    EXPECT_TRUE(Editor->MainMenu.Find("mmGitter")->Checked());
    EXPECT_EQ(Editor->CurrentSettings().GridSpacing, 2.5);

    DesignerTest::TearDown();
    DesignerTest::SetUp();
    TDesignerSettings never;
    never.PropertyBar = false;
    never.StatusLine = false;
    never.Height = 0;
    Editor->ApplySettings(never);
    EXPECT_TRUE(Editor->PanelUnten.Visible());
    EXPECT_TRUE(Editor->Statuszeile.Visible());
}

TEST_F(DesignerTest, ClosingAlwaysAsksWhetherToSave) {
    TScriptedResponder responder;
    responder.AnswerButton("&Nein");
    Editor->Close();
    ASSERT_EQ(responder.Texts().size(), 1u);
    EXPECT_EQ(responder.Texts()[0], "\xC4nderungen speichern?");
}

TEST_F(DesignerTest, DialogHooksAreCalledWhereInstalled) {
    static int symbolCalls = 0, listCalls = 0, optionCalls = 0, templateCalls = 0;
    symbolCalls = listCalls = optionCalls = templateCalls = 0;
    TMaskenEditor::OpenSymbolPickerHook = [](TMaskenEditor&, std::vector<uint8_t>&) {
        ++symbolCalls;
        return false;
    };
    TMaskenEditor::TogglePlaceholderListHook = [](TMaskenEditor& editor) {
        ++listCalls;
        editor.PlatzhalterListe.SetVisible(!editor.PlatzhalterListe.Visible());
    };
    TMaskenEditor::ShowDesignerOptionsHook = [](TMaskenEditor&) { ++optionCalls; };
    TMaskenEditor::InsertTemplateHook = [](TMaskenEditor&) { ++templateCalls; };
    Editor->ExecuteDesignerCommand(641);
    EXPECT_EQ(symbolCalls, 1);
    EXPECT_EQ(Editor->ToolState, tsSelect) << "picker cancelled";
    Editor->ExecuteDesignerCommand(681);
    EXPECT_EQ(listCalls, 1);
    EXPECT_TRUE(Editor->PlatzhalterListe.Visible());
    EXPECT_LT(Sheet().Left() + Sheet().Width(), Editor->PlatzhalterListe.Left() + 1);
    Editor->MainMenu.Find("mmExOptionen")->Click();
    Editor->MainMenu.Find("mmBlattausrichtung")->Click();
    EXPECT_EQ(optionCalls, 2);
    Editor->MainMenu.Find("mmVorlageeinfuegen")->Click();
    EXPECT_EQ(templateCalls, 1);
    // A double click on a list entry drops it inside the label's corner.
    static TPoint dropped;
    dropped = TPoint{};
    TMaskenEditor::InsertPlaceholderAtHook = [](TMaskenEditor&, int x, int y) { dropped = TPoint{x, y}; };
    Editor->PlatzhalterListe.AddItem("Call");
    Editor->PlatzhalterListe.DblClick();
    EXPECT_EQ(dropped.X, 0) << "no entry chosen";
    Editor->PlatzhalterListe.SetItemIndex(0);
    Editor->PlatzhalterListe.DblClick();
    EXPECT_EQ(dropped.X, 50);
    EXPECT_EQ(dropped.Y, 50);
    TMaskenEditor::InsertPlaceholderAtHook = nullptr;
    TMaskenEditor::OpenSymbolPickerHook = nullptr;
    TMaskenEditor::TogglePlaceholderListHook = nullptr;
    TMaskenEditor::ShowDesignerOptionsHook = nullptr;
    TMaskenEditor::InsertTemplateHook = nullptr;
}

// A picture of the window for a look by hand: QV_DESIGNER_SHOT names the PNG file to write.
TEST_F(DesignerTest, WindowPicture) {
    const char* file = std::getenv("QV_DESIGNER_SHOT");
    if (file == nullptr) GTEST_SKIP() << "QV_DESIGNER_SHOT not set";
    Editor->ExecuteDesignerCommand(622);
    Press(140, 140);
    MoveTo(440, 340);
    Release(440, 340);
    Editor->ExecuteDesignerCommand(611);
    Click(160, 160);
    for (char c : std::string("DL1ABC"))
        Editor->TypeIntoText(c);
    Editor->ShowToolPanel(620);
    Editor->Show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Editor->Handle()->grab().save(file));
    Editor->Hide();
}

// ---- with the label files ----

class DesignerFileTest : public TLabelPrintTest {
protected:
    void SetUp() override {
        TLabelPrintTest::SetUp();
        if (HasFatalFailure()) return;
        for (int tag = 1; tag < 256; ++tag)
            Saved[static_cast<size_t>(tag)] = LabelObjectClass(static_cast<char>(tag));
        AddSheet("S", 2, 5, 7.0, 3.5);
        MakeDesign("S");
        RegisterDrawingObjectClasses();
        Printer().SetOutputFileName(Dir.Path() + "design.pdf");
    }
    void TearDown() override {
        for (int tag = 1; tag < 256; ++tag)
            RegisterLabelObjectClass(static_cast<char>(tag), Saved[static_cast<size_t>(tag)]);
        TLabelPrintTest::TearDown();
    }
    std::array<TLabelObjectFactory, 256> Saved{};
};

TEST_F(DesignerFileTest, DrawnDesignIsSavedLoadedAndPrinted) {
    TMaskenEditor editor;
    editor.FormCreate();
    ASSERT_TRUE(editor.CreatedOk);
    // The outline is the sheet format's label: 7 x 3.5 cm.
    EXPECT_DOUBLE_EQ(static_cast<double>(editor.Blatt.LabelOutline.WidthMm), 70);
    EXPECT_DOUBLE_EQ(static_cast<double>(editor.Blatt.LabelOutline.HeightMm), 35);
    EXPECT_EQ(editor.Caption().find("MaskenEditor  : Test"), OwnCall.size() + 6);
    editor.Blatt.FreeObjects();
    TKdBlatt& sheet = editor.Blatt;
    const int x0 = sheet.LabelOutline.Left;
    const int y0 = sheet.LabelOutline.Top;
    const double ppmm = sheet.ScreenPpiX * sheet.Zoom / 2540.0;
    auto px = [&](double mm) { return x0 + static_cast<int>(std::lround(mm * ppmm)); };
    auto py = [&](double mm) { return y0 + static_cast<int>(std::lround(mm * ppmm)); };
    // A rectangle spanned by the tool and a text typed in.
    editor.ExecuteDesignerCommand(622);
    editor.SheetMouseDown(mbLeft, px(5), py(5), 0);
    editor.SheetMouseMove(px(40), py(20), true);
    editor.SheetMouseUp(mbLeft, px(40), py(20));
    editor.ExecuteDesignerCommand(611);
    editor.SheetMouseDown(mbLeft, px(8), py(8), 0);
    editor.SheetMouseUp(mbLeft, px(8), py(8));
    for (char c : std::string("DL1ABC"))
        editor.TypeIntoText(c);
    editor.ToolBClick(&editor.WahlToolb);
    ASSERT_EQ(sheet.Objects().size(), 2u);
    const long double rectRight = static_cast<TKdShape*>(sheet.Objects()[0].get())->GetRightMm();
    ASSERT_TRUE(editor.SaveDesign());
    EXPECT_EQ(editor.lGeandert.Caption(), "");

    sheet.FreeObjects();
    LoadLabelLayout(sheet);
    ASSERT_EQ(sheet.Objects().size(), 2u);
    auto* rect = dynamic_cast<TkdRect*>(sheet.Objects()[0].get());
    auto* text = dynamic_cast<TKdLabel*>(sheet.Objects()[1].get());
    ASSERT_NE(rect, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, "DL1ABC");
    EXPECT_NEAR(static_cast<double>(rect->GetRightMm()), static_cast<double>(rectRight), 1e-9);
    EXPECT_NEAR(static_cast<double>(rect->GetLeftMm()), 5, 0.2);

    // Command 694 prints every object on the current printer.
    editor.ExecuteDesignerCommand(694);
    EXPECT_NE(PdfText(Dir.Path() + "design.pdf").find("DL1ABC"), std::string::npos);
    editor.FormDestroy();
}

TEST_F(DesignerFileTest, AMissingSheetFormatOpensNothing) {
    TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    rec.SheetKey.Set(FormatKey("Test", "fehlt"));
    TScriptedResponder responder;
    responder.AnswerButton("OK");
    TMaskenEditor editor;
    editor.FormCreate();
    EXPECT_FALSE(editor.CreatedOk);
    EXPECT_EQ(responder.Texts().back(), "Etikette nicht in Datenbank!");
}

} // namespace
