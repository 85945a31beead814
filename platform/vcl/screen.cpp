#include "platform/vcl/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

int FixedWidth = 0;
int FixedHeight = 0;

QSize RealScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : QSize(0, 0);
}

} // namespace

int ScreenWidth() {
    return FixedWidth > 0 ? FixedWidth : RealScreenSize().width();
}

int ScreenHeight() {
    return FixedHeight > 0 ? FixedHeight : RealScreenSize().height();
}

void SetScreenSize(int width, int height) {
    FixedWidth = width > 0 && height > 0 ? width : 0;
    FixedHeight = width > 0 && height > 0 ? height : 0;
}
