/*
 * Drives radio buttons, radio groups, a track bar, a check list and two standard dialogs through
 * their properties, then compares the values read back, the Qt widgets beneath and the number of
 * event calls. The controls are built on a form declared before them, so they are destroyed before
 * their parent. The dialogs need no form: a scripted responder stands in for the user, and its
 * steps reach the open dialog through the static Active pointer.
 */
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls3.h"

#include "tests/support/scripted_responder.h"

#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

TEST(RadioButton, ButtonsOfOneParentExcludeEachOther) {
    TForm form;
    TRadioButton a(&form), b(&form);
    int clicksA = 0, clicksB = 0;
    a.OnClick = [&](TObject*) { ++clicksA; };
    b.OnClick = [&](TObject*) { ++clicksB; };
    a.SetChecked(true);
    EXPECT_TRUE(a.Checked());
    // Checking b unchecks a through their common parent. That does not run a's OnClick, so both
    // counters end at 1.
    b.SetChecked(true);
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(b.Checked());
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);
    // Unchecking the checked one leaves none, and runs nothing.
    b.SetChecked(false);
    EXPECT_FALSE(b.Checked());
    EXPECT_FALSE(a.Checked());
    EXPECT_EQ(clicksB, 1);
    // The ampersand marks the shortcut letter; Caption gives the text back without it.
    a.SetCaption("&Alle");
    EXPECT_EQ(a.Caption(), "Alle");
}

TEST(RadioGroup, ItemIndexFollowsTheButtons) {
    TForm form;
    TRadioGroup group(&form);
    group.SetBounds(8, 8, 200, 100);
    group.SetCaption("Layout");
    group.SetItems({"klassisch", "modern", "bunt"});
    EXPECT_EQ(group.ItemIndex(), -1);
    int clicks = 0;
    group.OnClick = [&](TObject*) { ++clicks; };

    group.SetItemIndex(1);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(group.ButtonHandle(1)->isChecked());
    EXPECT_EQ(clicks, 1);
    // Setting the index it already has runs no OnClick.
    group.SetItemIndex(1);
    EXPECT_EQ(clicks, 1);

    // The operator's click on a button.
    group.ButtonHandle(2)->click();
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_FALSE(group.ButtonHandle(1)->isChecked());
    EXPECT_EQ(clicks, 2);

    // With three items, 7 is out of range: it clears the choice instead of leaving the old one.
    group.SetItemIndex(7);
    EXPECT_EQ(group.ItemIndex(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(group.ButtonHandle(i)->isChecked());

    group.SetItemIndex(0);
    // New items drop the choice, although index 0 would still fit the shorter list.
    group.SetItems({"a", "b"});
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(group.ButtonHandle(2), nullptr);
}

TEST(RadioGroup, ColumnsSplitTheButtons) {
    TForm form;
    TRadioGroup group(&form);
    group.SetItems({"1", "2", "3", "4"});
    // Four items in two columns make two rows: 0 above 1 on the left, 2 above 3 on the right.
    group.SetColumns(2);
    group.SetBounds(0, 0, 200, 80);
    // Top to bottom, left column first.
    EXPECT_EQ(group.ButtonHandle(0)->x(), group.ButtonHandle(1)->x());
    EXPECT_LT(group.ButtonHandle(0)->y(), group.ButtonHandle(1)->y());
    EXPECT_LT(group.ButtonHandle(1)->x(), group.ButtonHandle(2)->x());
    EXPECT_EQ(group.ButtonHandle(0)->y(), group.ButtonHandle(2)->y());
    for (int i = 0; i < 4; ++i) {
        const QRect r = group.ButtonHandle(i)->geometry();
        // QRect counts inclusively, so a button ending exactly at the group's edge has right()
        // 199.
        EXPECT_LE(r.right(), 200);
        EXPECT_LE(r.bottom(), 80);
    }
}

TEST(TrackBar, PositionStaysInRange) {
    TForm form;
    TTrackBar bar(&form);
    bar.SetMin(0);
    bar.SetMax(20);
    int changes = 0;
    bar.OnChange = [&](TObject*) { ++changes; };
    bar.SetPosition(5);
    EXPECT_EQ(bar.Position(), 5);
    EXPECT_EQ(changes, 1);
    // 99 lies above the maximum and is cut to 20.
    bar.SetPosition(99);
    EXPECT_EQ(bar.Position(), 20);
    bar.SetFrequency(5);
    EXPECT_EQ(bar.Frequency(), 5);
    bar.SetOrientation(trVertical);
    EXPECT_EQ(static_cast<QSlider*>(bar.Handle())->orientation(), Qt::Vertical);
}

TEST(CheckListBox, ItemsCarryTheirChecks) {
    TForm form;
    TCheckListBox list(&form);
    list.SetItems({"CW", "SSB", "FM"});
    EXPECT_FALSE(list.Checked(1));
    list.SetChecked(1, true);
    EXPECT_TRUE(list.Checked(1));
    // An index past the end answers false.
    EXPECT_FALSE(list.Checked(7));
    list.SetItems({"A"});
    EXPECT_FALSE(list.Checked(0));
}

TEST(StandardDialogs, InputBoxAndDirectoryChooserGoThroughTheResponder) {
    TScriptedResponder responder;
    TInputQuery query;
    query.Caption = "Modi";
    query.Prompt = "weitere:";
    query.Value = "alt";
    responder.AnswerModal(mrOk, [] { TInputQuery::Active->Value = "neu"; });
    EXPECT_TRUE(query.Execute());
    EXPECT_EQ(query.Value, "neu");
    // On mrCancel the text typed into the open dialog is not taken over, so Value keeps the "neu"
    // of the first round.
    responder.AnswerModal(mrCancel, [] { TInputQuery::Active->Value = "verworfen"; });
    EXPECT_FALSE(query.Execute());
    EXPECT_EQ(query.Value, "neu");
    // Active is null again after Execute, so a step may use it only while the dialog runs.
    EXPECT_EQ(TInputQuery::Active, nullptr);
    EXPECT_EQ(responder.Shown()[0].Caption, "TInputQuery");
    EXPECT_EQ(responder.Shown()[0].Text, "Modi");

    TSelectDirectoryDialog dialog;
    dialog.Directory = "/tmp";
    responder.AnswerModal(mrOk, [] { TSelectDirectoryDialog::Active->Directory = "/srv/backup"; });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Directory, "/srv/backup");
    responder.AnswerModal(mrCancel);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Directory, "/srv/backup");
    // Index 2, because the two runs of the query were recorded before it.
    EXPECT_EQ(responder.Shown()[2].Caption, "TSelectDirectoryDialog");
}

} // namespace
