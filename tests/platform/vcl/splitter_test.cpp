// The splitter bar: it follows the held mouse within its limits and reports its place once, when
// the button is let go.
#include "platform/vcl/forms.h"
#include "platform/vcl/splitter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

class SplitterDrag : public ::testing::Test {
protected:
    void SetUp() override {
        Form.SetClientSize(400, 200);
        Bar.SetBounds(100, 10, 4, 150);
        Bar.MinPosition = 50;
        Bar.MaxPosition = 300;
        Bar.OnMoved = [this](TObject*) { Moves.push_back(Bar.Position()); };
    }

    // A mouse event at a point of the bar's own coordinates.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        const Qt::MouseButton which = type == QEvent::MouseMove ? Qt::NoButton : button;
        QMouseEvent event(type, at, Bar.Handle()->mapToGlobal(at), which, held, Qt::NoModifier);
        QApplication::sendEvent(Bar.Handle(), &event);
    }

    TForm Form;
    TSplitter Bar{&Form};
    std::vector<int> Moves;
};

TEST_F(SplitterDrag, FollowsTheMouseAndReportsOnRelease) {
    Mouse(QEvent::MouseButtonPress, {2, 40});
    Mouse(QEvent::MouseMove, {32, 40});
    EXPECT_EQ(Bar.Left(), 130) << "the grab point stays under the mouse";
    EXPECT_TRUE(Moves.empty()) << "nothing is reported while the button is held";
    Mouse(QEvent::MouseMove, {-8, 40}); // relative to the bar, now at 130
    EXPECT_EQ(Bar.Left(), 120);
    EXPECT_EQ(Bar.Top(), 10);
    Mouse(QEvent::MouseButtonRelease, {0, 40});
    EXPECT_EQ(Moves, std::vector<int>{120});
}

TEST_F(SplitterDrag, StaysWithinItsLimits) {
    // Table: mouse move (bar coordinates, from the bar at 100) and the place the bar takes.
    const struct {
        int Dx;
        int Expected;
    } cases[] = {{-500, 50}, {500, 300}, {0, 100}};
    for (const auto& c : cases) {
        Bar.SetBounds(100, 10, 4, 150);
        Mouse(QEvent::MouseButtonPress, {0, 5});
        Mouse(QEvent::MouseMove, {c.Dx, 5});
        Mouse(QEvent::MouseButtonRelease, {c.Dx, 5});
        EXPECT_EQ(Bar.Left(), c.Expected) << c.Dx;
    }
    EXPECT_EQ(Moves, (std::vector<int>{50, 300})) << "a bar let go where it was taken reports nothing";
}

TEST_F(SplitterDrag, OnlyTheLeftButtonDragsAndAHorizontalBarMovesDown) {
    Mouse(QEvent::MouseButtonPress, {0, 5}, Qt::RightButton);
    Mouse(QEvent::MouseMove, {40, 5}, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, {40, 5}, Qt::RightButton);
    EXPECT_EQ(Bar.Left(), 100);

    Bar.SetVertical(false);
    Bar.SetBounds(0, 100, 300, 4);
    Mouse(QEvent::MouseButtonPress, {20, 1});
    Mouse(QEvent::MouseMove, {60, 41});
    Mouse(QEvent::MouseButtonRelease, {60, 41});
    EXPECT_EQ(Bar.Left(), 0);
    EXPECT_EQ(Bar.Top(), 140);
    EXPECT_EQ(Moves, std::vector<int>{140});
}

} // namespace
