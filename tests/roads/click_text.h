// The operator clicks what a window shows by its text: a button, a check box or radio button (on
// its box) or a clickable caption.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

// Clicks the visible button, check box or caption of that text (Windows-1252) in the window.
inline void ClickText(QWidget* window, const std::string& text) {
    const QString wanted = QString::fromLatin1(text.c_str());
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!child->isVisible()) continue;
        const auto* button = qobject_cast<QAbstractButton*>(child);
        const auto* label = qobject_cast<QLabel*>(child);
        if ((button != nullptr && button->text() == wanted) || (label != nullptr && label->text() == wanted)) {
            // A check box or radio button takes clicks on its box and its text only.
            const bool box = qobject_cast<QCheckBox*>(child) != nullptr || qobject_cast<QRadioButton*>(child) != nullptr;
            QTest::mouseClick(child, Qt::LeftButton, Qt::NoModifier,
                              box ? QPoint(6, child->height() / 2) : child->rect().center());
            QApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << "nothing to click: " << text;
}
