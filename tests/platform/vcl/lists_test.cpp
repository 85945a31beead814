// The list box's OnClick: the operator's click or key choice runs it; a row that the program sets or
// that Qt makes current when the list gets the focus does not.
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

class ListBoxClicks : public testing::Test {
protected:
    ListBoxClicks() {
        form.SetClientSize(200, 200);
        list.SetBounds(0, 0, 200, 200);
        for (const char* item : {"80m", "40m", "20m"})
            list.AddItem(item);
        list.OnClick = [this](TObject*) { Events += "C" + std::to_string(list.ItemIndex()); };
        list.OnDblClick = [this](TObject*) { Events += "D"; };
        form.Show();
        list.SetFocus();
        QApplication::processEvents();
    }

    QListWidget* Widget() { return static_cast<QListWidget*>(list.Handle()); }

    void ClickRow(int row) {
        QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(row));
    }
    QPoint RowCentre(int row) { return Widget()->visualItemRect(Widget()->item(row)).center(); }

    TForm form;
    TListBox list{&form};
    std::string Events;
};

TEST_F(ListBoxClicks, FocusAndTheProgramChooseNothing) {
    // Qt makes the first row current when a list without a current row gets the focus.
    TListBox other(&form);
    other.AddItem("160m");
    other.OnClick = [this](TObject*) { Events += "other"; };
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(other.Handle(), &focus);
    EXPECT_EQ(other.ItemIndex(), 0);
    list.SetItemIndex(2);
    list.SetItemIndex(-1);
    list.ClearItems();
    list.AddItem("10m");
    EXPECT_EQ(Events, "");
}

TEST_F(ListBoxClicks, ClicksAndMovingKeysChoose) {
    ClickRow(1);
    ClickRow(1); // the same item again is a choice again
    QTest::keyClick(Widget(), Qt::Key_Down);
    QTest::keyClick(Widget(), Qt::Key_Down); // at the end: nothing moves
    QTest::keyClick(Widget(), Qt::Key_Home);
    EXPECT_EQ(Events, "C1C1C2C0");

    // A double click as the mouse sends it: a click, then the second press as a double click and
    // its release. The first click chooses, the second only runs OnDblClick.
    Events.clear();
    ClickRow(2);
    QTest::mouseDClick(Widget()->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(2));
    QTest::mouseRelease(Widget()->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(2));
    EXPECT_EQ(Events, "C2D");
}

} // namespace
