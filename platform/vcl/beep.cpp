/*
 * Sends a beep to the hook alone if set, otherwise to Qt.
 */
#include "platform/vcl/beep.h"

#include <QApplication>

void (*MessageBeepHook)() = nullptr;

void MessageBeep() {
    if (MessageBeepHook != nullptr) {
        MessageBeepHook();
        return;
    }
    if (QApplication::instance() != nullptr) QApplication::beep();
}
