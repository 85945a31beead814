/*
 * Translates Qt key codes and modifiers into the Windows key numbers and shift bits that key
 * handlers test. Both functions are stateless mappings. Letters, digits and function keys are
 * computed as offsets within contiguous ranges; the remaining keys go through a switch, where 0
 * means the key has no number.
 */
#include "platform/vcl/keys.h"

#include <Qt>

uint16_t QtKeyToVirtualKey(int qtKey, unsigned qtModifiers) {
    const bool keypad = (qtModifiers & Qt::KeypadModifier) != 0;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<uint16_t>('A' + (qtKey - Qt::Key_A));
    // The offset works for both bases: Key_3 gives 48 + 3 = 51 from the main row and 96 + 3 = 99
    // from the keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<uint16_t>((keypad ? int(VK_NUMPAD0) : int('0')) + (qtKey - Qt::Key_0));
    // Qt reports F13 and beyond too; Windows numbers them on up to F24.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB; // Shift+Tab arrives as its own key in Qt
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    // Qt names a key by the character it produces, so only the keypad bit tells the two asterisks
    // apart.
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    // The keypad's decimal key produces a comma or a point depending on the layout, so both become
    // VK_DECIMAL there.
    case Qt::Key_Comma:
        return keypad ? VK_DECIMAL : VK_OEM_COMMA;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : 0;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    default:
        return 0;
    }
}

// Other modifier bits, such as Meta or the keypad bit, are dropped; Ctrl+Shift gives 4 | 1 = 5.
TShiftState QtModifiersToShift(unsigned qtModifiers) {
    TShiftState shift = 0;
    if (qtModifiers & Qt::ShiftModifier) shift |= ssShift;
    if (qtModifiers & Qt::AltModifier) shift |= ssAlt;
    if (qtModifiers & Qt::ControlModifier) shift |= ssCtrl;
    return shift;
}
