/*
 * Checks how Qt key events become virtual key codes, shift bits and handler calls. The first two
 * tests run the conversion functions over tables. The others send key presses to an edit on a form
 * and compare a log of the handler calls, in order, with what the edit really holds. A key goes
 * through the key-down handlers first, the form's before the edit's when preview is on, and then
 * its character goes through the key-press handlers in the same order. A handler changes or
 * swallows a key by writing to its reference parameter.
 */
#include "platform/vcl/forms.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(Keys, QtKeysToVirtualKeys) {
    const unsigned none = Qt::NoModifier;
    // The keypad flag changes the result for some keys: 0 gives 48 on the main row but 96 on the
    // keypad, while Home gives 36 either way. Keys without a counterpart give 0.
    const unsigned keypad = Qt::KeypadModifier;
    struct {
        int QtKey;
        unsigned Modifiers;
        uint16_t Vk;
    } cases[] = {
        {Qt::Key_Backspace, none, 8},  {Qt::Key_Tab, none, 9},       {Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {Qt::Key_Return, none, 13},    {Qt::Key_Enter, keypad, 13},  {Qt::Key_Escape, none, 27},
        {Qt::Key_Space, none, 32},     {Qt::Key_PageUp, none, 33},   {Qt::Key_PageDown, none, 34},
        {Qt::Key_End, none, 35},       {Qt::Key_Home, none, 36},     {Qt::Key_Left, none, 37},
        {Qt::Key_Up, none, 38},        {Qt::Key_Right, none, 39},    {Qt::Key_Down, none, 40},
        {Qt::Key_Insert, none, 45},    {Qt::Key_Delete, none, 46},   {Qt::Key_0, none, 48},
        {Qt::Key_9, none, 57},         {Qt::Key_A, none, 65},        {Qt::Key_Z, none, 90},
        {Qt::Key_0, keypad, 96},       {Qt::Key_9, keypad, 105},     {Qt::Key_Asterisk, keypad, 106},
        {Qt::Key_Plus, keypad, 107},   {Qt::Key_Minus, keypad, 109}, {Qt::Key_Comma, keypad, 110},
        {Qt::Key_Slash, keypad, 111},  {Qt::Key_F1, none, 112},      {Qt::Key_F12, none, 123},
        {Qt::Key_Plus, none, 187},     {Qt::Key_Minus, none, 189},   {Qt::Key_Home, keypad, 36},
        {Qt::Key_Shift, none, 16},     {Qt::Key_Control, none, 17},  {Qt::Key_Alt, none, 18},
        {Qt::Key_Adiaeresis, none, 0}, {Qt::Key_unknown, none, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtKeyToVirtualKey(c.QtKey, c.Modifiers), c.Vk) << "Qt key 0x" << std::hex << c.QtKey;
}

// The bits add up: Shift 1, Alt 2 and Ctrl 4, so Shift with Ctrl is 5 and all three are 7. The
// keypad flag adds nothing.
TEST(Keys, ModifiersToShiftBits) {
    struct {
        Qt::KeyboardModifiers Modifiers;
        TShiftState Shift;
    } cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, ssShift},
        {Qt::AltModifier, ssAlt},
        {Qt::ControlModifier, ssCtrl},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier, 5},
        {Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtModifiersToShift(c.Modifiers.toInt()), c.Shift);
}

// A form with one edit, recording the key events in order.
class KeyDispatch : public testing::Test {
protected:
    KeyDispatch() {
        form.OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
            Log.push_back("form down " + std::to_string(key) + "/" + std::to_string(shift));
            EXPECT_EQ(sender, &form);
            // Setting the key to 0 ends its way here: the edit's handlers do not run and the edit
            // does not act on it.
            if (key == FormSwallows) key = 0;
        };
        form.OnKeyPress = [this](TObject*, char& key) { Log.push_back(std::string("form press ") + key); };
        edit.OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState) {
            Log.push_back("edit down " + std::to_string(key));
            EXPECT_EQ(sender, &edit);
        };
        edit.OnKeyPress = [this](TObject*, char& key) {
            Log.push_back(std::string("edit press ") + key);
            if (key == 'a') key = 'A';
            if (key == 'x') key = 0;
        };
    }
    // The event is handled before sendEvent returns, so Log and the text can be checked at once.
    // text is the character the key types; left empty, as for F5 or Home, no key press follows the
    // key-down.
    void Press(Qt::Key key, const char* text = "", Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString::fromUtf8(text));
        QCoreApplication::sendEvent(edit.Handle(), &event);
    }
    // Reads the Qt widget itself, so it shows what was typed and not just what the handlers were
    // told.
    std::string QtText() const { return static_cast<QLineEdit*>(edit.Handle())->text().toStdString(); }

    TForm form;
    TEdit edit{&form};
    uint16_t FormSwallows = 0;
    std::vector<std::string> Log;
};

TEST_F(KeyDispatch, WithoutPreviewOnlyTheControlHearsIt) {
    Press(Qt::Key_B, "b");
    Press(Qt::Key_F5); // the edit ignores F5; it must still not reach the form's handler
    EXPECT_EQ(Log, (std::vector<std::string>{"edit down 66", "edit press b", "edit down 116"}));
    EXPECT_EQ(QtText(), "b");
}

TEST_F(KeyDispatch, PreviewGoesFirstAndMaySwallow) {
    form.SetKeyPreview(true);
    FormSwallows = VK_DELETE;
    Press(Qt::Key_C, "c", Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Log,
              (std::vector<std::string>{"form down 67/5", "edit down 67", "form press c", "edit press c"}));
    Log.clear();
    static_cast<QLineEdit*>(edit.Handle())->setText("abc");
    // Home puts the cursor in front of the a, so a Delete that got through would leave "bc".
    Press(Qt::Key_Home);
    Press(Qt::Key_Delete, "\x7f");
    EXPECT_EQ(Log, (std::vector<std::string>{"form down 36/0", "edit down 36", "form down 46/0"}));
    EXPECT_EQ(QtText(), "abc"); // the edit never saw the swallowed Delete
}

TEST_F(KeyDispatch, KeyPressMayReplaceOrSwallowTheCharacter) {
    Press(Qt::Key_A, "a");
    // The handler turns x into 0, so it is logged but not typed. Return is heard as \r and adds no
    // text either.
    Press(Qt::Key_X, "x");
    Press(Qt::Key_Return, "\r");
    EXPECT_EQ(QtText(), "A");
    EXPECT_EQ(Log, (std::vector<std::string>{"edit down 65", "edit press a", "edit down 88", "edit press x",
                                             "edit down 13", "edit press \r"}));
}

// Alt with a letter is a shortcut: the form's and the edit's key-down hear it, no key press does, and
// the edit types nothing, whether a handler took the key or not. Ctrl+Alt (AltGr on Windows) types.
TEST_F(KeyDispatch, AltLetterIsAShortcutAndTypesNothing) {
    form.SetKeyPreview(true);
    // The virtual key code of a letter is its capital's character code, here 83, whatever case is
    // typed.
    FormSwallows = 'S';
    Press(Qt::Key_S, "s", Qt::AltModifier);
    Press(Qt::Key_B, "b", Qt::AltModifier);
    EXPECT_EQ(Log, (std::vector<std::string>{"form down 83/2", "form down 66/2", "edit down 66"}));
    EXPECT_EQ(QtText(), "");
    Log.clear();
    // Alt and Ctrl give 2 + 4 = 6. Key-down reports the key, Q as 81, while key press gets the
    // character it produces, @.
    Press(Qt::Key_Q, "@", Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(Log,
              (std::vector<std::string>{"form down 81/6", "edit down 81", "form press @", "edit press @"}));
    EXPECT_EQ(QtText(), "@");
}

} // namespace
