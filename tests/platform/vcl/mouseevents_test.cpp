// Mouse presses on a paint box: the button, the shift state and the point reach the handler; a second
// handler replaces the first and an empty one detaches it.
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/mouseevents.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sends Qt mouse events to a paint box and checks what its mouse-down handler receives. Press
// delivers a press and a release straight to the control's widget, and the handler set with
// SetMouseDownEvent records or counts them. A box has one handler at a time: setting another
// replaces it, even from inside the running one, and nullptr detaches it.
struct TPress {
    TObject* Sender;
    TMouseButton Button;
    TShiftState Shift;
    int X, Y;
};

// sendEvent delivers before it returns, so a test can check its records right after Press without
// running the event loop.
void Press(TControl& control, Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers = {}) {
    const QPointF local(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, local, control.Handle()->mapToGlobal(local), button, button,
                      modifiers);
    QCoreApplication::sendEvent(control.Handle(), &press);
    // The button that goes up no longer counts as held, hence Qt::NoButton here where the press
    // repeats the button.
    QMouseEvent release(QEvent::MouseButtonRelease, local, control.Handle()->mapToGlobal(local), button,
                        Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(control.Handle(), &release);
}

TEST(MouseDownEvent, ReachesThePaintBoxHandlerWithButtonShiftAndPoint) {
    TForm form;
    form.SetBounds(0, 0, 300, 200);
    TPaintBox box(&form);
    box.SetBounds(20, 30, 200, 100);
    form.Show();
    std::vector<TPress> presses;
    EXPECT_FALSE(HasMouseDownEvent(box));
    SetMouseDownEvent(box, [&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        presses.push_back({sender, button, shift, x, y});
    });
    EXPECT_TRUE(HasMouseDownEvent(box));
    Press(box, Qt::LeftButton, 15, 25);
    // In a box of 200 x 100, x = 199 is the last column and y = 99 in the next press the last row.
    Press(box, Qt::RightButton, 199, 0, Qt::ShiftModifier | Qt::ControlModifier);
    Press(box, Qt::MiddleButton, 0, 99);
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].Sender, &box);
    EXPECT_EQ(presses[0].Button, mbLeft);
    // Without modifiers the state is 0, so the pressed button adds no bit of its own.
    EXPECT_EQ(presses[0].Shift, 0u);
    EXPECT_EQ(presses[0].X, 15);
    EXPECT_EQ(presses[0].Y, 25);
    EXPECT_EQ(presses[1].Button, mbRight);
    EXPECT_EQ(presses[1].Shift, ssShift | ssCtrl);
    EXPECT_EQ(presses[1].X, 199);
    EXPECT_EQ(presses[1].Y, 0);
    EXPECT_EQ(presses[2].Button, mbMiddle);

    // Replaced: only the new handler runs. Detached: none.
    int second = 0;
    SetMouseDownEvent(box, [&](TObject*, TMouseButton, TShiftState, int, int) { ++second; });
    Press(box, Qt::LeftButton, 5, 5);
    EXPECT_EQ(presses.size(), 3u);
    EXPECT_EQ(second, 1);
    SetMouseDownEvent(box, nullptr);
    EXPECT_FALSE(HasMouseDownEvent(box));
    Press(box, Qt::LeftButton, 5, 5);
    EXPECT_EQ(second, 1);
}

TEST(MouseDownEvent, AHandlerMayReplaceItselfWhileRunning) {
    TForm form;
    TPaintBox box(&form);
    box.SetBounds(0, 0, 50, 50);
    int first = 0, later = 0;
    SetMouseDownEvent(box, [&](TObject*, TMouseButton, TShiftState, int, int) {
        ++first;
        // The inner lambda's references bind to the test's variables, not to the running closure,
        // so they outlive its replacement.
        SetMouseDownEvent(box, [&](TObject*, TMouseButton, TShiftState, int, int) { ++later; });
    });
    Press(box, Qt::LeftButton, 1, 1);
    Press(box, Qt::LeftButton, 2, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(later, 1);
}

} // namespace
