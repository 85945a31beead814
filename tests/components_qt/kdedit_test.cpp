/*
 * Checks the edit controls by two routes: values set and read through typed calls, and keys sent
 * as Qt events to the widget behind the control. The value tests follow a number or text through
 * mask and data type into the displayed text and back, including input that cannot be read. The
 * completion tests look at caret and selection as well, because the proposed rest of a word must
 * stay selected for the next key to replace it. Mask and data type are set before the value they
 * are meant to format.
 */
#include "components/combobox.h"
#include "components/globrout.h"
#include "components/kdedit.h"
#include "components/kdeditauto.h"
#include "platform/os/osclock.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/qtext.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A key as the operator types it: through the control's event handling.
void Type(TControl& control, Qt::Key key, const QString& text = QString()) {
    // An editable combo box takes its typing in an inner line edit, so the keys go there. A
    // control without one receives them itself.
    QWidget* target = control.Handle();
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit())
        target = combo->lineEdit();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the caller can check the text at once.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void TypeText(TControl& control, const std::string& text) {
    // Works for letters and digits, since Qt numbers those keys by their upper-case ASCII codes:
    // '2' lies 15 below 'A' and lands on Key_2. The text part keeps the case as typed.
    for (char c : text)
        Type(control, static_cast<Qt::Key>(Qt::Key_A + (std::toupper(c) - 'A')), ToQt(std::string(1, c)));
}

TEST(kdEdit, PictureMaskTakesNinesAsDigitPlaces) {
    TForm form;
    TkdEdit edit(&form);
    edit.SetPictureMask("99.9");
    EXPECT_EQ(edit.PictureMask(), "##.#");
    edit.SetDataType(dtDouble);
    edit.SetValue(3.14159);
    EXPECT_EQ(edit.Text(), "3.1");
    // The mask rounds what is shown, while the control remembers the full value.
    EXPECT_DOUBLE_EQ(edit.LastDouble, 3.14159);
    EXPECT_TRUE(edit.ValueWritten);
}

TEST(kdEdit, WritesEachDataType) {
    TForm form;
    TkdEdit edit(&form);
    // The last row is the overflow case: 1234 does not fit two places and shows as stars instead
    // of losing digits.
    const struct {
        kdeditdatatype Type;
        const char* Mask;
        long double Value;
        const char* Text;
    } numbers[] = {
        {dtInteger, "####", 42, "42"},           {dtLongint, "#,###,###", 1234567, "1,234,567"},
        {dtWord, "#####", 65535, "65535"},       {dtByte, "###", 7, "7"},
        {dtReal, "####.##", 14.074, "14.07"},    {dtSingle, "##.#", 3.14159L, "3.1"},
        {dtExtended, "###.###", -2.5, "-2.500"}, {dtDouble, "##", 1234, "**"},
    };
    for (const auto& c : numbers) {
        edit.SetDataType(c.Type);
        edit.SetPictureMask(c.Mask);
        // Clears the mark of an earlier write, so no row can pass for a repeat of the one before
        // it.
        edit.ValueWritten = false;
        edit.SetValue(c.Value);
        EXPECT_EQ(edit.Text(), c.Text) << c.Mask;
    }
    edit.SetDataType(dtChar);
    edit.SetValue('A');
    EXPECT_EQ(edit.Text(), "A");
    edit.SetValue('\0');
    EXPECT_EQ(edit.Text(), "");
}

TEST(kdEdit, ReadsEachDataType) {
    TForm form;
    TkdEdit edit(&form);
    edit.SetDataType(dtWord);
    uint16_t word = 9;
    // Text that is no number, an empty text and values outside 0 to 65535 give 0. So does a
    // trailing blank, whereas the leading blank in " -17" below is accepted.
    for (const char* text : {"Abc", "", "70000", "-1", "12 "}) {
        edit.SetText(text);
        edit.GetValue(word);
        EXPECT_EQ(word, 0) << text;
    }
    edit.SetText("65535");
    edit.GetValue(word);
    EXPECT_EQ(word, 65535);

    edit.SetDataType(dtInteger);
    int32_t integer = 0;
    edit.SetText(" -17");
    edit.GetValue(integer);
    EXPECT_EQ(integer, -17);

    edit.SetDataType(dtExtended);
    long double extended = 0;
    // A decimal comma is read like a point. One stray character, as in "3,5x" below, makes the
    // whole number 0, not 3.5.
    edit.SetText("-3,5");
    edit.GetValue(extended);
    EXPECT_EQ(extended, -3.5L);
    EXPECT_EQ(edit.LastExtended, -3.5L);
    edit.SetText("3,5x");
    edit.GetValue(extended);
    EXPECT_EQ(extended, 0);

    edit.SetDataType(dtChar);
    char c = 'x';
    edit.SetText("  q ");
    edit.GetValue(c);
    EXPECT_EQ(c, 'q');
    edit.SetText("   ");
    edit.GetValue(c);
    EXPECT_EQ(c, '\0');
}

TEST(kdEdit, SlashedZeroShowsAndGivesBackTheZero) {
    TForm form;
    TkdEdit edit(&form);
    edit.SlashedZero = true;
    edit.SetValue(std::string("DL0ABC"));
    // 0xD8 is the slashed O in Latin-1 and stands in for the zero on display; GetValue turns it
    // back. The literal is split because "ABC" would be read as more hex digits.
    EXPECT_EQ(edit.Text(), "DL\xD8"
                           "ABC");
    std::string value;
    edit.GetValue(value);
    EXPECT_EQ(value, "DL0ABC");
    edit.SlashedZero = false;
    // The same value as before, yet it has to be written again, since the display form has
    // changed.
    edit.SetValue(std::string("DL0ABC"));
    EXPECT_EQ(edit.Text(), "DL0ABC");
}

TEST(kdEdit, SameValueAgainLeavesTextCaretAndSelection) {
    TForm form;
    TkdEdit edit(&form);
    edit.SetPictureMask("###.###");
    for (kdeditdatatype type : {dtDouble, dtExtended}) {
        edit.SetDataType(type);
        // The second pass writes the same number as another type, so the mark from the first pass
        // must not suppress it.
        edit.ValueWritten = false;
        // The literal matches the type of the pass, because 14.074 and 14.074L can differ in their
        // last bits and would then not count as the same value.
        if (type == dtDouble)
            edit.SetValue(14.074);
        else
            edit.SetValue(14.074L);
        ASSERT_EQ(edit.Text(), "14.074");
        // Selects "4.0" inside "14.074"; a rewritten text would lose this.
        edit.SetSelStart(1);
        edit.SetSelLength(3);
        int changes = 0;
        edit.OnChange = [&](TObject*) { ++changes; };
        if (type == dtDouble)
            edit.SetValue(14.074);
        else
            edit.SetValue(14.074L);
        EXPECT_EQ(edit.Text(), "14.074");
        EXPECT_EQ(edit.SelStart(), 1);
        EXPECT_EQ(edit.SelLength(), 3);
        EXPECT_EQ(changes, 0);
        // A value read back counts as written: the same value does not disturb the operator either.
        edit.SetText("2,5");
        double read = 0;
        edit.GetValue(read);
        edit.SetSelStart(2);
        edit.SetValue(2.5);
        // A fresh write would have produced "2.500" under this mask.
        EXPECT_EQ(edit.Text(), "2,5");
        EXPECT_EQ(edit.SelStart(), 2);
        // The handler refers to this pass's counter, which is gone when the next pass sets its
        // value.
        edit.OnChange = nullptr;
    }
}

TEST(kdEdit, CompletesTypedDatesAndTimes) {
    // Fixes the clock because a date typed without a year takes the current one. The override is
    // global and is removed at the end.
    OsSetClockOverride([] {
        TOsLocalTime t;
        t.Year = 2026;
        t.Month = 12;
        t.Day = 12;
        return t;
    });
    TForm form;
    TkdEdit edit(&form);
    // Blanks and tabs around the digits are dropped. "1205" is read as day and month, and "930"
    // below as hour 9 with a leading zero added.
    edit.SetText(" 1205\t");
    CompleteDateEdit(edit);
    EXPECT_EQ(edit.Text(), "12.05.2026");
    edit.SetText(" 930 ");
    CompleteTimeEdit(edit);
    EXPECT_EQ(edit.Text(), "09:30");
    edit.SetText("12:30");
    CompleteTimeEdit(edit);
    EXPECT_EQ(edit.Text(), "12:30");
    OsSetClockOverride(nullptr);
}

TEST(kdEditAuto, CompletesTypedLettersAndBackspaceDoesNot) {
    TForm form;
    TkdEditAuto edit(&form);
    const std::vector<std::string> candidates{"DK0XY", "DL1ABC", "DL2XYZ"};
    // The control holds a pointer, so the list has to outlive its use.
    edit.CompletionList = &candidates;
    TypeText(edit, "d");
    EXPECT_EQ(edit.Text(), "DK0XY");
    // Typing replaces the selected "K0XY", which leaves "DL" to be completed. The first match in
    // list order wins, in the spelling of the list.
    TypeText(edit, "l");
    EXPECT_EQ(edit.Text(), "DL1ABC");
    EXPECT_EQ(edit.SelStart(), 2);
    EXPECT_EQ(edit.SelLength(), 4);
    // Deletes the selected "1ABC". Completing again here would bring it straight back and make
    // deleting impossible.
    Type(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "DL");
    EXPECT_EQ(edit.LastKey(), VK_BACK);
    TypeText(edit, "2");
    EXPECT_EQ(edit.Text(), "DL2XYZ");
}

TEST(kdEditAuto, HandlerAndSettingsDecide) {
    TForm form;
    TkdEditAuto edit(&form);
    const std::vector<std::string> candidates{"Berlin", "Bonn"};
    edit.CompletionList = &candidates;
    edit.SetUpCaseText(1);
    edit.SetMinLengthComplete(2);
    TypeText(edit, "b");
    EXPECT_EQ(edit.Text(), "b"); // shorter than the minimum: untouched
    TypeText(edit, "o");
    EXPECT_EQ(edit.Text(), "Bonn");

    std::string seen;
    // The handler receives just the missing rest, not the whole candidate. Refusing it keeps the
    // capital first letter, so "be" ends as "Be".
    edit.OnComplete() = [&](TObject*, uint16_t, std::string& with, bool& doComplete) {
        seen = with;
        doComplete = false;
    };
    edit.SetText("");
    TypeText(edit, "be");
    EXPECT_EQ(seen, "rlin");
    EXPECT_EQ(edit.Text(), "Be");

    // No candidates, or completion off: the text stays as typed.
    edit.OnComplete() = nullptr;
    // With completion off the capital letter is not applied either.
    edit.SetComplete(false);
    edit.SetText("");
    TypeText(edit, "be");
    EXPECT_EQ(edit.Text(), "be");
}

TEST(ComboBox98, CompletesFromItemsUnlessAList) {
    TForm form;
    TComboBox98 box(&form);
    box.SetItems({"CW", "SSB", "RTTY"});
    TypeText(box, "s");
    EXPECT_EQ(box.Text(), "SSB");
    EXPECT_EQ(box.SelStart(), 1);
    EXPECT_EQ(box.SelLength(), 2);

    TComboBox98 list(&form);
    list.SetStyle(csDropDownList);
    list.SetItems({"CW", "SSB"});
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // In the pure list style a text selects the matching item, and setting it from code does not
    // fire OnChange.
    list.SetText("SSB");
    EXPECT_EQ(list.Text(), "SSB");
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(changes, 0);
}

} // namespace
