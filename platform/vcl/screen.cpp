/*
 * Answers size questions from a fixed size if one is set, otherwise from Qt's primary screen,
 * asked afresh on each call. Without a screen the real sizes are 0.
 */
#include "platform/vcl/screen.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace {

int FixedWidth = 0;
int FixedHeight = 0;

QSize RealScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : QSize(0, 0);
}

QRect RealDesktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The origin can be negative, when another screen lies left of or above the primary one.
    return screen != nullptr ? screen->virtualGeometry() : QRect();
}

bool Fixed() {
    return FixedWidth > 0;
}

} // namespace

int ScreenWidth() {
    return FixedWidth > 0 ? FixedWidth : RealScreenSize().width();
}

int ScreenHeight() {
    return FixedHeight > 0 ? FixedHeight : RealScreenSize().height();
}

int DesktopLeft() {
    return Fixed() ? 0 : RealDesktop().x();
}

int DesktopTop() {
    return Fixed() ? 0 : RealDesktop().y();
}

int DesktopWidth() {
    return Fixed() ? FixedWidth : RealDesktop().width();
}

int DesktopHeight() {
    return Fixed() ? FixedHeight : RealDesktop().height();
}

void SetScreenSize(int width, int height) {
    // Both values are kept or neither: 800 x 0 stores 0 x 0, so Fixed can test the width alone.
    FixedWidth = width > 0 && height > 0 ? width : 0;
    FixedHeight = width > 0 && height > 0 ? height : 0;
}
