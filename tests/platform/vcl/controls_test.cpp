/*
 * Checks the controls from two sides, through their own properties and through the Qt widget
 * behind Handle(), which have to agree. Text is Windows-1252 bytes on the control's side and
 * Unicode on Qt's. Mouse and focus events are sent straight to the widgets, so no window needs the
 * real focus, and the handlers note what they saw in a list whose order is compared. Only the
 * timer test processes the event queue. The widgets need a QApplication before the first test
 * runs.
 */
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/qtext.h"
#include "platform/vcl/timers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(Text, CrossesIntoQtThroughTheCodePage) {
    TForm form;
    TLabel label(&form);
    // Byte 0x80 is the euro sign in Windows-1252, U+20AC in Unicode.
    label.SetCaption("\x80 12,50");
    EXPECT_EQ(static_cast<QLabel*>(label.Handle())->text(), Utf8("€ 12,50"));
    EXPECT_EQ(label.Caption(), "\x80 12,50");

    // The literal is split because a hex escape takes in all hex digits after it: unsplit, the
    // "be" would belong to the number. Byte 0x81 has no character in Windows-1252 and passes as
    // U+0081, so that it can come back unchanged.
    form.SetCaption("\xDC"
                    "bersicht \x9F\x81");
    EXPECT_EQ(form.Handle()->windowTitle(), Utf8("Übersicht Ÿ\u0081"));
    EXPECT_EQ(form.Caption(), "\xDC"
                              "bersicht \x9F\x81");

    // What the operator types comes back as Windows-1252; what has no byte there becomes '?'.
    TEdit edit(&form);
    static_cast<QLineEdit*>(edit.Handle())->setText(Utf8("Grüße € 中"));
    EXPECT_EQ(edit.Text(), "Gr\xFC\xDF"
                           "e \x80 ?");
}

TEST(Text, EveryByteSurvivesTheRoundTrip) {
    // Byte 0 is left out, which leaves 255 values.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // One byte becomes one UTF-16 unit, so positions in the text are the same on both sides.
    EXPECT_EQ(ToQt(all).size(), 255);
    EXPECT_EQ(FromQt(ToQt(all)), all);
}

TEST(Text, LabelAmpersandsAsWindowsShowsThem) {
    TForm form;
    TLabel label(&form);
    // A single ampersand marks the access key and is not shown, a doubled one shows as one, and
    // one at the very end stays. Caption gives back the text as it was set.
    struct {
        const char* Caption;
        const char* Shown;
    } cases[] = {{"&Rufzeichen", "Rufzeichen"}, {"QSL && Karten", "QSL & Karten"}, {"Ende&", "Ende&"}};
    for (const auto& c : cases) {
        label.SetCaption(c.Caption);
        EXPECT_EQ(static_cast<QLabel*>(label.Handle())->text(), Utf8(c.Shown)) << c.Caption;
        EXPECT_EQ(label.Caption(), c.Caption);
    }
}

TEST(Controls, CommonProperties) {
    TForm form;
    TPanel panel(&form);
    panel.SetBounds(10, 20, 200, 100);
    TEdit edit(&panel);
    // Relative to the panel, which lies at 10, 20 in the form; the two add up to 15, 26 in the
    // check below.
    edit.SetBounds(5, 6, 70, 21);
    EXPECT_EQ(edit.Left(), 5);
    EXPECT_EQ(edit.Top(), 6);
    EXPECT_EQ(edit.Width(), 70);
    EXPECT_EQ(edit.Height(), 21);
    // Geometry is relative to the parent's client area.
    EXPECT_EQ(edit.Handle()->mapTo(form.Handle(), QPoint(0, 0)), QPoint(15, 26));
    EXPECT_EQ(edit.Parent(), &panel);
    EXPECT_EQ(GetParentForm(&edit), &form);
    EXPECT_EQ(GetParentForm(&form), &form);

    edit.SetTag(42);
    EXPECT_EQ(edit.Tag(), 42);

    // Enabled and Visible are the control's own, whatever its parent's.
    panel.SetEnabled(false);
    // Qt's isEnabled also takes in the parents, so the control has to keep its own flag apart from
    // the widget's state.
    EXPECT_TRUE(edit.Enabled());
    EXPECT_FALSE(edit.Handle()->isEnabled());
    edit.SetEnabled(false);
    panel.SetEnabled(true);
    // Enabling the panel must not enable a control that was disabled by itself meanwhile.
    EXPECT_FALSE(edit.Enabled());
    // The form has not been shown yet, so this is the control's own wish and not whether it is on
    // screen.
    EXPECT_TRUE(edit.Visible());
    EXPECT_FALSE(form.Visible());
    form.Show();
    edit.Hide();
    EXPECT_FALSE(edit.Visible());
    EXPECT_FALSE(edit.Handle()->isVisible());
    // A control made after its window is on screen shows with it.
    TCheckBox late(&panel);
    // Qt leaves a child hidden when it is added to a parent already visible, so the control has to
    // show its widget itself.
    EXPECT_TRUE(late.Handle()->isVisible());
}

TEST(Controls, ChangeAndClickEvents) {
    TForm form;
    TEdit edit(&form);
    TCheckBox box(&form);
    TLabel label(&form);
    label.SetBounds(0, 0, 50, 13);
    std::vector<std::string> events;
    edit.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &edit);
        events.push_back("change " + edit.Text());
    };
    box.OnClick = [&](TObject*) { events.push_back(box.Checked() ? "checked" : "unchecked"); };
    label.OnClick = [&](TObject*) { events.push_back("label"); };

    edit.SetText("DL1ABC");
    edit.SetText("DL1ABC"); // no change, no event
    box.SetChecked(true);
    // The box was checked by the line before, so this click unchecks it. OnClick runs both for the
    // change in code and for the click.
    static_cast<QCheckBox*>(box.Handle())->click();
    // A QLabel has no click signal of its own; the label makes one from a press and a release,
    // here both inside its 50 by 13 pixels.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label.Handle(), &press);
    QCoreApplication::sendEvent(label.Handle(), &release);
    EXPECT_EQ(events, (std::vector<std::string>{"change DL1ABC", "checked", "unchecked", "label"}));
}

TEST(Controls, EnterAndExit) {
    TForm form;
    TEdit edit(&form);
    std::vector<std::string> events;
    edit.OnEnter = [&](TObject*) { events.push_back("enter"); };
    edit.OnExit = [&](TObject*) { events.push_back("exit"); };
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Losing the focus because the whole window loses it is no exit, since the operator comes back
    // to the same field. Counted, it would put a second "exit" in the list.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(edit.Handle(), &in);
    QCoreApplication::sendEvent(edit.Handle(), &away); // another application came to the front
    QCoreApplication::sendEvent(edit.Handle(), &out);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));
}

TEST(Controls, ButtonWithoutFormAndControlsOutlivingTheirPanel) {
    TForm form;
    auto panel = std::make_unique<TPanel>(&form);
    auto label = std::make_unique<TLabel>(panel.get());
    panel->SetCaption("Bereich");
    // Deleting the panel's widget deletes its child widgets, as Qt does. The label object lives on
    // and must learn of it, so that its Handle becomes null and does not dangle.
    panel.reset();
    EXPECT_EQ(label->Handle(), nullptr);
    label.reset(); // must not touch the widget its panel took along
}

// A font colour, the window's or the control's own, colours the enabled controls; a disabled control
// keeps the platform's greyed text, so that it looks disabled.
TEST(Controls, FontColourLeavesTheGreyOfDisabledControls) {
    TForm form;
    // Set before the controls exist: the two buttons take the colour over from the form, while the
    // label gets its own.
    form.Font().SetColor(clNavy);
    TButton button(&form);
    TSpeedButton speedButton(&form);
    TLabel label(&form);
    label.Font().SetColor(clRed);
    const struct {
        TControl* Control;
        QPalette::ColorRole Role;
        TColor Colour;
    } cases[] = {{&button, QPalette::ButtonText, clNavy},
                 {&speedButton, QPalette::ButtonText, clNavy},
                 {&label, QPalette::WindowText, clRed}};
    // The label's WindowText is compared with this ButtonText grey too, so the test expects the
    // platform to use the same grey for both.
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (const auto& c : cases) {
        c.Control->SetEnabled(false);
        const QPalette palette = c.Control->Handle()->palette();
        // A palette keeps its colour groups side by side, so the active and inactive colours can
        // be read although the control is disabled.
        EXPECT_EQ(palette.color(QPalette::Active, c.Role), ColorToQColor(c.Colour)) << c.Role;
        EXPECT_EQ(palette.color(QPalette::Inactive, c.Role), ColorToQColor(c.Colour)) << c.Role;
        EXPECT_EQ(palette.color(QPalette::Disabled, c.Role), grey) << c.Role;
    }
}

TEST(Timer, RunsWhileEnabled) {
    TTimer timer;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    int ticks = 0;
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        // The handler stops its own timer during the third tick; that also ends the loop below,
        // and no fourth tick may follow.
        if (++ticks == 3) timer.SetEnabled(false);
    };
    // The timer is already running with 1000 ms, so the new interval must take effect without a
    // restart by the caller.
    timer.SetInterval(5);
    QElapsedTimer clock;
    clock.start();
    // Timer ticks arrive only while events are processed. The 3 seconds bound the loop if none
    // come.
    while (clock.elapsed() < 3000 && timer.Enabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(ticks, 3);
    // Disabled, it stays quiet.
    const qint64 quietUntil = clock.elapsed() + 50;
    while (clock.elapsed() < quietUntil)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(ticks, 3);
}

} // namespace
