// Mouse entering and leaving controls, panels resizing, transparent labels and centred windows.
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/screen.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QResizeEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The event goes straight to the widget, so neither a real pointer nor a visible window is needed.
void Enter(const TControl& control) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), control.Handle()->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(control.Handle(), &event);
}

// Takes the bare widget, not a control, so that the inner edit field of a combo box can be left
// too.
void Leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

class MouseOver : public ::testing::Test {
protected:
    // The handlers keep a copy of name, because callers pass temporaries, but only a reference to
    // control, which must outlive them.
    void Watch(TControl& control, const std::string& name) {
        control.OnMouseEnter = [this, name, &control](TObject* sender) {
            EXPECT_EQ(sender, &control);
            Events.push_back("enter " + name);
        };
        control.OnMouseLeave = [this, name, &control](TObject* sender) {
            EXPECT_EQ(sender, &control);
            Events.push_back("leave " + name);
        };
    }

    TForm Form;
    TPanel Panel{&Form};
    TLabel Label{&Panel};
    TSpeedButton Button{&Panel};
    TComboBox Combo{&Panel};
    std::vector<std::string> Events;
};

TEST_F(MouseOver, EnterAndLeaveReachTheControlsOwnHandlers) {
    Watch(Panel, "panel");
    Watch(Label, "label");
    Watch(Button, "button");
    // Moving onto a child does not leave its parent in Qt, so the panel's leave comes last, after
    // both children have been entered and left.
    Enter(Panel);
    Enter(Label);
    Leave(Label.Handle());
    Enter(Button);
    Leave(Button.Handle());
    Leave(Panel.Handle());
    EXPECT_EQ(Events, (std::vector<std::string>{"enter panel", "enter label", "leave label", "enter button",
                                                "leave button", "leave panel"}));
}

TEST_F(MouseOver, TheEditFieldOfAComboBoxIsNoSecondEntering) {
    Watch(Combo, "combo");
    QLineEdit* field = static_cast<QComboBox*>(Combo.Handle())->lineEdit();
    // lineEdit() is null for a combo box that is not editable; stopping here keeps the null
    // pointer from being sent an event.
    ASSERT_NE(field, nullptr);
    Enter(Combo);
    QEnterEvent inner(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(field, &inner);
    Leave(field);
    Leave(Combo.Handle());
    EXPECT_EQ(Events, (std::vector<std::string>{"enter combo", "leave combo"}));
}

TEST(PanelResize, RunsOnEveryChangeOfSizeOnlyOnceAndAlsoOffScreen) {
    for (const bool shown : {false, true}) {
        TForm form;
        form.SetClientSize(400, 300);
        TPanel panel(&form);
        panel.SetBounds(0, 0, 200, 50);
        // Recording begins after the first SetBounds, so the starting size of 200 x 50 is not in
        // the list.
        std::vector<std::pair<int, int>> sizes;
        panel.OnResize = [&](TObject* sender) {
            EXPECT_EQ(sender, &panel);
            sizes.emplace_back(panel.Width(), panel.Height());
        };
        if (shown) form.Show();
        panel.SetBounds(10, 10, 200, 50); // moved only
        panel.SetWidth(260);
        panel.SetHeight(60);
        // Qt's own resize (a layout, the window system) counts as well.
        panel.Handle()->resize(300, 60);
        // Qt holds back the resize event of a hidden widget until it is shown, so it is delivered
        // by hand here. Showing the form below may bring the same size again, and that must not
        // add a second {300, 60}.
        if (!shown) {
            QResizeEvent event(QSize(300, 60), QSize(260, 60));
            QApplication::sendEvent(panel.Handle(), &event);
        }
        form.Show();
        QApplication::processEvents();
        EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{260, 50}, {260, 60}, {300, 60}})) << shown;
        form.Hide();
    }
}

TEST(LabelTransparency, OpaqueFillsWithItsOwnColourTransparentNever) {
    TForm form;
    TLabel label(&form);
    EXPECT_FALSE(label.Transparent());
    EXPECT_FALSE(label.Handle()->autoFillBackground()) << "the parent's colour needs no filling";
    label.SetColor(clYellow);
    EXPECT_TRUE(label.Handle()->autoFillBackground());
    label.SetTransparent(true);
    EXPECT_TRUE(label.Transparent());
    EXPECT_FALSE(label.Handle()->autoFillBackground());
    label.Font().SetStyle(fsBold); // a font change repaints the colours, still transparent
    EXPECT_FALSE(label.Handle()->autoFillBackground());
    // The yellow set earlier survives the transparent phase: filling resumes without another
    // SetColor.
    label.SetTransparent(false);
    EXPECT_TRUE(label.Handle()->autoFillBackground());
}

class Centred : public ::testing::Test {
protected:
    // The fixed screen size is shared by the whole process, so it is lifted even when a test fails
    // halfway.
    void TearDown() override { SetScreenSize(0, 0); }
};

TEST_F(Centred, OnTheScreenOrDesktopWhenShown) {
    // The frame adds 16 to the width and 39 to the height. A 400 x 300 client area thus makes a
    // 416 x 339 window, placed at (1024 - 416) / 2 = 304 and (768 - 339) / 2 = 214, rounded down.
    // For 1200 x 900 the same sum gives -96 and -85, and both are raised to 0.
    SetScreenSize(1024, 768);
    struct {
        TPosition Position;
        int ClientWidth, ClientHeight;
        int Left, Top;
    } cases[] = {
        {poDesigned, 400, 300, 30, 40},
        {poScreenCenter, 400, 300, (1024 - 416) / 2, (768 - 339) / 2},
        {poDesktopCenter, 400, 300, (1024 - 416) / 2, (768 - 339) / 2},
        // Larger than the desktop: the caption stays reachable.
        {poDesktopCenter, 1200, 900, 0, 0},
    };
    for (const auto& c : cases) {
        TForm form;
        // SetBounds takes the outer size, so the frame is added to the wanted client area.
        form.SetBounds(30, 40, c.ClientWidth + TForm::FrameWidth, c.ClientHeight + TForm::FrameHeight);
        form.SetPosition(c.Position);
        EXPECT_EQ(form.Left(), 30) << "nothing moves before the window is shown";
        form.Show();
        EXPECT_EQ(form.Left(), c.Left) << c.Position << " " << c.ClientWidth;
        EXPECT_EQ(form.Top(), c.Top) << c.Position << " " << c.ClientWidth;
        form.Hide();
    }
}

TEST_F(Centred, AShownWindowStaysWhereItIsAndAMaximisedOneIsLeftAlone) {
    SetScreenSize(800, 600);
    TForm form;
    form.SetPosition(poDesktopCenter);
    form.SetClientSize(200, 100);
    form.Show();
    EXPECT_EQ(form.Left(), (800 - 216) / 2);
    // The form is still visible, so the second Show is no new appearance and must not centre it
    // again.
    form.SetBounds(5, 6, 300, 200);
    form.Show();
    EXPECT_EQ(form.Left(), 5);
    EXPECT_EQ(form.Top(), 6);
    form.Hide();

    TForm maximised;
    maximised.SetPosition(poScreenCenter);
    maximised.SetBounds(0, 0, 300, 200);
    // The state is set before Show, since that is when centring happens. A normal 300 x 200 window
    // would land at 250, 200 on this screen; staying at 0, 0 shows that centring was skipped.
    maximised.Handle()->setWindowState(Qt::WindowMaximized);
    maximised.Show();
    EXPECT_EQ(maximised.Left(), 0);
    EXPECT_EQ(maximised.Top(), 0);
    maximised.Hide();
}

TEST(Screen, DesktopFollowsAFixedScreenSize) {
    SetScreenSize(640, 480);
    EXPECT_EQ(DesktopLeft(), 0);
    EXPECT_EQ(DesktopTop(), 0);
    EXPECT_EQ(DesktopWidth(), 640);
    EXPECT_EQ(DesktopHeight(), 480);
    SetScreenSize(0, 0);
    // The real desktop may span several monitors, so it is only required to be at least as large
    // as the screen.
    EXPECT_GE(DesktopWidth(), ScreenWidth());
    EXPECT_GE(DesktopHeight(), ScreenHeight());
}

} // namespace
