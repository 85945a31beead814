// Virtual-key numbers and shift states, as the program's key handlers test them.
// The numbers are the Windows ones, so handlers read as documented (Key == VK_RETURN, Shift & ssCtrl);
// the one mapping from Qt's key codes lives in keys.cpp.
#pragma once

#include <cstdint>

// Shift state bits of key and mouse events.
using TShiftState = unsigned;
enum : TShiftState {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
};

enum : uint16_t {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18, // Alt
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33, // Page Up
    VK_NEXT = 34,  // Page Down
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    // '0'-'9' are 48-57 and 'A'-'Z' 65-90, the character codes themselves.
    VK_NUMPAD0 = 96,
    VK_NUMPAD9 = 105,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SEPARATOR = 108,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_OEM_PLUS = 187,
    VK_OEM_COMMA = 188,
    VK_OEM_MINUS = 189,
    VK_OEM_PERIOD = 190,
};

// The virtual key of a Qt key code (Qt::Key) with its keyboard modifiers (Qt::KeyboardModifiers as
// an integer; only the keypad bit matters here); 0 for keys the program has no number for.
uint16_t QtKeyToVirtualKey(int qtKey, unsigned qtModifiers);
// The shift bits of Qt keyboard modifiers.
TShiftState QtModifiersToShift(unsigned qtModifiers);
