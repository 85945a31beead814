// Keys as the keyboard sends them, for the logging windows' tests that type like an operator.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

// Each key goes to the widget that has the focus at that moment ('\r' Enter, '\t' Tab).
inline void TypeKeys(const std::string& keys) {
    for (char c : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no field has the focus for " << c;
        const int key = c == '\r'   ? static_cast<int>(Qt::Key_Return)
                        : c == '\t' ? static_cast<int>(Qt::Key_Tab)
                                    : static_cast<int>(QChar(c).toUpper().unicode());
        const QString text = QString(QChar(c));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        QApplication::processEvents();
    }
}
