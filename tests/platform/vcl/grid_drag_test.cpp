// Drags from the string grid and the screen size the layouts read.
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The hook lambda captures nothing, so the list it fills lives outside the fixture. It outlasts a
// test, which is why SetUp has to empty it.
std::vector<TControl*> Started;

// While Asks is true, a press on the grid asks for a delayed drag from inside OnMouseDown. The
// hook notes the control a drag began on, so the tests can tell a waiting drag from a started one.
class GridDrag : public ::testing::Test {
protected:
    void SetUp() override {
        Started.clear();
        DragStartHook = [](TControl& source) { Started.push_back(&source); };
        Grid.SetBounds(0, 0, 200, 120);
        Grid.OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            if (Asks) Grid.BeginDrag(false);
        };
    }
    // The hook is global and would otherwise stay installed after the fixture is gone.
    void TearDown() override { DragStartHook = nullptr; }

    // held is the button state after the event, as Qt reports it: LeftButton for a press, NoButton
    // for a release. A move is caused by no button, so held alone tells a drag from plain
    // hovering.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, Grid.Handle()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(Grid.Handle(), &event);
    }

    TForm Form;
    TStringGrid Grid{&Form};
    bool Asks = true;
};

TEST_F(GridDrag, StartsOnceTheHeldMouseHasMovedFarEnough) {
    const int far = QApplication::startDragDistance();
    Mouse(QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton);
    EXPECT_TRUE(Grid.DragPending());
    // With a start distance of 10, this move ends 9 pixels from the press and starts nothing; the
    // next one, at exactly 10, does.
    Mouse(QEvent::MouseMove, {20 + far - 1, 30}, Qt::LeftButton);
    EXPECT_TRUE(Started.empty()) << "a small slip of the hand is still a click";
    Mouse(QEvent::MouseMove, {20 + far, 30}, Qt::LeftButton);
    ASSERT_EQ(Started, std::vector<TControl*>{&Grid});
    EXPECT_FALSE(Grid.DragPending());
    Mouse(QEvent::MouseMove, {20 + 3 * far, 30}, Qt::LeftButton);
    EXPECT_EQ(Started.size(), 1u) << "one drag per press";
}

TEST_F(GridDrag, ReleaseOrAMoveWithoutButtonEndsTheWait) {
    const int far = QApplication::startDragDistance();
    Mouse(QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {20, 30}, Qt::NoButton);
    EXPECT_FALSE(Grid.DragPending());
    // The button counts as held, but the release ended the wait and no new press followed, so even
    // twice the distance starts nothing.
    Mouse(QEvent::MouseMove, {20 + 2 * far, 30}, Qt::LeftButton);

    Grid.BeginDrag(false);
    Mouse(QEvent::MouseMove, {20 + 4 * far, 30}, Qt::NoButton);
    EXPECT_FALSE(Grid.DragPending());
    EXPECT_TRUE(Started.empty());

    // A press whose handler asks for nothing leaves no drag behind.
    Asks = false;
    Mouse(QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {20 + 2 * far, 30}, Qt::LeftButton);
    EXPECT_TRUE(Started.empty());
}

TEST_F(GridDrag, ImmediateStartsAtOnce) {
    Grid.BeginDrag(true);
    EXPECT_EQ(Started, std::vector<TControl*>{&Grid});
    EXPECT_FALSE(Grid.DragPending());
    EXPECT_EQ(DragSourceControl(), nullptr) << "no drag runs outside one";
}

TEST(Screen, SizeCanBeSetAndReturnsToTheRealOne) {
    SetScreenSize(640, 480);
    EXPECT_EQ(ScreenWidth(), 640);
    EXPECT_EQ(ScreenHeight(), 480);
    // 0 x 0 lifts the fixed size, which would otherwise carry over into later tests.
    SetScreenSize(0, 0);
    const QSize real = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(ScreenWidth(), real.width());
    EXPECT_EQ(ScreenHeight(), real.height());
}

TEST_F(GridDrag, ColumnEdgesInTheTitleRowSizeTheColumnWhenSwitchedOn) {
    Asks = false;
    Grid.SetColCount(3);
    Grid.SetColWidths(0, 40);
    Grid.SetColWidths(1, 50);
    const TRect title = Grid.CellRect(1, 0);
    const QPoint edge(title.Right, title.Top + 3);
    EXPECT_EQ(Grid.ColumnEdgeAt(edge.x(), edge.y()), 1);
    EXPECT_EQ(Grid.ColumnEdgeAt(edge.x(), Grid.CellRect(1, 1).Top + 3), -1) << "data rows size nothing";

    // Off: the edge is an ordinary click.
    Mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    Mouse(QEvent::MouseMove, edge + QPoint(30, 0), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, edge + QPoint(30, 0), Qt::NoButton);
    EXPECT_EQ(Grid.ColWidths(1), 50);

    Grid.SetColSizing(true);
    // The edge is the right border of column 1, so pulling it 30 pixels to the right gives 50 + 30
    // = 80.
    Mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    Mouse(QEvent::MouseMove, edge + QPoint(30, 0), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, edge + QPoint(30, 0), Qt::NoButton);
    EXPECT_EQ(Grid.ColWidths(1), 80);
    // Never narrower than a few pixels.
    const QPoint wider(Grid.CellRect(1, 0).Right, title.Top + 3);
    // The edge has moved with the column, hence the fresh lookup. Pulling it 200 pixels left asks
    // for 80 - 200 = -120, which ends at the floor of 4.
    Mouse(QEvent::MouseButtonPress, wider, Qt::LeftButton);
    Mouse(QEvent::MouseMove, wider - QPoint(200, 0), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, wider - QPoint(200, 0), Qt::NoButton);
    EXPECT_EQ(Grid.ColWidths(1), 4);
}

} // namespace
