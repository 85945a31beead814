// The designer driven with the mouse as a person drives it: the window is shown, and every press, move
// and release enters at the window and reaches the control under the pointer the way the platform
// delivers it (topmost child, implicit grab while a button is held, entering and leaving of controls).
#include "labels/kdboxshapes.h"
#include "labels/kddesigner.h"
#include "labels/kdlabel.h"
#include "labels/kdrect.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class DesignerMouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Editor = std::make_unique<TMaskenEditor>();
        Editor->SetClientSize(1000, 700);
        Editor->ArrangeControls();
        TKdBlatt& sheet = Editor->Blatt;
        // 254 pixels per inch at zoom 100: a millimetre is 10 pixels; the outline's corner at (40, 40).
        sheet.ScreenPpiX = 254;
        sheet.ScreenPpiY = 254;
        sheet.Zoom = 100;
        sheet.Background.SetBounds(0, 0, sheet.Width(), sheet.Height());
        sheet.LabelOutline.WidthMm = 70;
        sheet.LabelOutline.HeightMm = 40;
        sheet.LabelOutline.SetBounds(40, 40, 700, 400);
        sheet.LabelOutline.RecalcLeftMm();
        sheet.LabelOutline.RecalcTopMm();
        Top()->show();
        QCoreApplication::processEvents();
        ASSERT_NE(Top()->windowHandle(), nullptr);
    }
    void TearDown() override {
        if (Held != Qt::NoButton) Release();
        Editor.reset();
    }

    QWidget* Top() { return Editor->Handle()->window(); }

    // A mouse event as the window system hands it to the window: position in window coordinates.
    void Send(QEvent::Type type, QPoint windowPos, Qt::MouseButton button, Qt::MouseButtons held) {
        QWindow* window = Top()->windowHandle();
        QMouseEvent event(type, QPointF(windowPos), QPointF(windowPos),
                          window->mapToGlobal(QPointF(windowPos)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
        QCoreApplication::processEvents();
    }
    QPoint InWindow(const TControl& control, int x, int y) {
        return control.Handle()->mapTo(Top(), QPoint(x, y));
    }
    QPoint Centre(const TControl& control) {
        return InWindow(control, control.Width() / 2, control.Height() / 2);
    }
    void MoveTo(QPoint p) {
        Pos = p;
        Send(QEvent::MouseMove, p, Qt::NoButton, Held);
    }
    // A path of a few steps, as a hand moves the pointer.
    void GlideTo(QPoint p, int steps = 4) {
        const QPoint from = Pos;
        for (int i = 1; i <= steps; ++i)
            MoveTo(from + (p - from) * i / steps);
    }
    void Press() {
        Held = Qt::LeftButton;
        Send(QEvent::MouseButtonPress, Pos, Qt::LeftButton, Held);
    }
    void Release() {
        Held = Qt::NoButton;
        Send(QEvent::MouseButtonRelease, Pos, Qt::LeftButton, Held);
    }
    void ClickAt(QPoint p) {
        GlideTo(p);
        Press();
        Release();
    }
    void DoubleClick() {
        Press();
        Release();
        Held = Qt::LeftButton;
        Send(QEvent::MouseButtonDblClick, Pos, Qt::LeftButton, Held);
        Release();
    }
    void DragTo(QPoint p) {
        Press();
        GlideTo(p);
        Release();
    }
    // A sheet point in window coordinates, from millimetres on the label.
    QPoint SheetMm(double x, double y) {
        const TKdBlatt& sheet = Editor->Blatt;
        const double ppmm = sheet.ScreenPpiX * sheet.Zoom / 2540.0;
        return InWindow(sheet, sheet.LabelOutline.Left + static_cast<int>(std::lround(x * ppmm)),
                        sheet.LabelOutline.Top + static_cast<int>(std::lround(y * ppmm)));
    }
    void TypeText(const std::string& text) {
        for (char c : text) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Top();
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
            QCoreApplication::sendEvent(target, &press);
        }
        QCoreApplication::processEvents();
    }

    size_t Count() const { return Editor->Blatt.Objects().size(); }
    template <class T> T* Last() { return dynamic_cast<T*>(Editor->Blatt.Objects().back().get()); }

    std::unique_ptr<TMaskenEditor> Editor;
    QPoint Pos{0, 0};
    Qt::MouseButtons Held = Qt::NoButton;
};

TEST_F(DesignerMouseTest, ShapeToolsFromTheirPanelDrawWhereTheMouseDrags) {
    // The pointer on "Formen" opens the shape tools; a click on the group button keeps them open.
    GlideTo(Centre(Editor->formtoolb));
    EXPECT_TRUE(Editor->FormPanel.Visible());
    Press();
    Release();
    EXPECT_TRUE(Editor->FormPanel.Visible()) << "the group button's click leaves its tools reachable";
    EXPECT_EQ(Editor->ToolState, tsSelect);
    const struct {
        TSpeedButton* Tool;
        int State;
        double Left, Top, Right, Bottom;
    } cases[] = {{&Editor->TBRechteck, tsRect, 5, 5, 25, 15},
                 {&Editor->TBKreis, tsEllipse, 30, 5, 45, 20},
                 {&Editor->TBLinie, tsLine, 5, 25, 40, 25}};
    size_t drawn = 0;
    for (const auto& c : cases) {
        GlideTo(Centre(Editor->formtoolb));
        GlideTo(Centre(*c.Tool));
        ASSERT_TRUE(Editor->FormPanel.Visible());
        Press();
        Release();
        EXPECT_EQ(Editor->ToolState, c.State);
        EXPECT_FALSE(Editor->FormPanel.Visible());
        GlideTo(SheetMm(c.Left, c.Top));
        DragTo(SheetMm(c.Right, c.Bottom));
        ASSERT_EQ(Count(), ++drawn) << c.State;
        auto* shape = Last<TKdShape>();
        ASSERT_NE(shape, nullptr);
        EXPECT_NEAR(static_cast<double>(shape->GetLeftMm()), c.Left, 0.15) << c.State;
        EXPECT_NEAR(static_cast<double>(shape->GetTopMm()), c.Top, 0.15) << c.State;
        EXPECT_NEAR(static_cast<double>(shape->GetRightMm()), c.Right, 0.15) << c.State;
    }
    EXPECT_NE(dynamic_cast<TkdRect*>(Editor->Blatt.Objects()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TkdCircle*>(Editor->Blatt.Objects()[1].get()), nullptr);
    EXPECT_EQ(Editor->lGeandert.Caption(), "Ge\xE4ndert");
}

TEST_F(DesignerMouseTest, TextToolPlacesATextAtTheClickAndTakesTheTyping) {
    GlideTo(Centre(Editor->texttoolb));
    ASSERT_TRUE(Editor->TextPanel.Visible());
    ClickAt(Centre(Editor->TBText));
    ASSERT_EQ(Editor->ToolState, tsText);
    ClickAt(SheetMm(10, 12));
    ASSERT_EQ(Count(), 1u);
    auto* text = Last<TKdLabel>();
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(static_cast<double>(text->GetLeftMm()), 10, 0.15);
    EXPECT_NEAR(static_cast<double>(text->GetTopMm()), 12, 0.15);
    TypeText("DL1ABC");
    EXPECT_EQ(text->Text, "DL1ABC");
    EXPECT_EQ(Editor->eText.Text(), "DL1ABC");
}

TEST_F(DesignerMouseTest, RulersShiftTheSheetAndClicksStillLandOnTheirMillimetre) {
    if (!Editor->LinealOben.Visible()) Editor->mmLinealeClick(nullptr);
    ASSERT_TRUE(Editor->LinealOben.Visible());
    // Over the rulers nothing is drawn; on the sheet the tool draws where the pointer is.
    Editor->ToolBClick(&Editor->TBRechteck);
    ClickAt(InWindow(Editor->LinealOben, 100, 10));
    EXPECT_EQ(Count(), 0u);
    GlideTo(SheetMm(20, 10));
    DragTo(SheetMm(35, 30));
    ASSERT_EQ(Count(), 1u);
    auto* rect = Last<TkdRect>();
    ASSERT_NE(rect, nullptr);
    EXPECT_NEAR(static_cast<double>(rect->GetLeftMm()), 20, 0.15);
    EXPECT_NEAR(static_cast<double>(rect->GetBottomMm()), 30, 0.15);
    // The status line shows the pointer's place on the label.
    MoveTo(SheetMm(35, 30));
    EXPECT_EQ(Editor->Labelx.Caption(), "  35.00");
    EXPECT_EQ(Editor->Labely.Caption(), "  30.00");
}

TEST_F(DesignerMouseTest, SelectToolMovesAnObjectByItsBody) {
    Editor->ToolBClick(&Editor->TBRechteck);
    GlideTo(SheetMm(10, 10));
    DragTo(SheetMm(30, 20));
    ASSERT_EQ(Count(), 1u);
    auto* rect = Last<TkdRect>();
    GlideTo(Centre(Editor->WahlToolb));
    Press();
    Release();
    ASSERT_EQ(Editor->ToolState, tsSelect);
    // Grabbed inside, away from the handles, and moved 10 mm right and 5 mm down.
    GlideTo(SheetMm(15, 12));
    DragTo(SheetMm(25, 17));
    EXPECT_NEAR(static_cast<double>(rect->GetLeftMm()), 20, 0.15);
    EXPECT_NEAR(static_cast<double>(rect->GetTopMm()), 15, 0.15);
    EXPECT_TRUE(rect->Selected);
}

TEST_F(DesignerMouseTest, DoubleClickOnAnObjectSelectsItAndOpensThePropertyDialog) {
    Editor->ToolBClick(&Editor->TBRechteck);
    GlideTo(SheetMm(10, 10));
    DragTo(SheetMm(30, 20));
    Editor->ToolBClick(&Editor->TBKreis);
    GlideTo(SheetMm(40, 10));
    DragTo(SheetMm(60, 30));
    ASSERT_EQ(Count(), 2u);
    auto* rect = dynamic_cast<TkdRect*>(Editor->Blatt.Objects()[0].get());
    ASSERT_NE(rect, nullptr);
    Editor->ToolBClick(&Editor->WahlToolb);
    ASSERT_FALSE(Editor->Eigenschaften->Visible());
    // Beside every object a double click opens nothing.
    GlideTo(SheetMm(35, 35));
    DoubleClick();
    EXPECT_FALSE(Editor->Eigenschaften->Visible());
    GlideTo(SheetMm(20, 15));
    DoubleClick();
    EXPECT_TRUE(rect->Selected);
    EXPECT_EQ(Editor->SelectedShape(), rect);
    EXPECT_TRUE(Editor->Eigenschaften->Visible());
    EXPECT_EQ(Count(), 2u) << "nothing was created";
    Editor->Eigenschaften->Hide();
}

} // namespace
