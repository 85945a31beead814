/*
 * Runs OnTimer from a QTimer; the constructor and both setters go through Restart, so the running
 * timer matches the fields.
 */
#include "platform/vcl/timers.h"

#include <QTimer>

TTimer::TTimer() : FTimer(std::make_unique<QTimer>()) {
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
        if (OnTimer) OnTimer(this);
    });
    Restart();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds) {
    if (milliseconds == FInterval) return;
    FInterval = milliseconds;
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    Restart();
}

void TTimer::Restart() {
    FTimer->stop();
    // A zero or negative interval leaves the timer stopped, whereas Qt would fire constantly at
    // zero.
    if (FEnabled && FInterval > 0) FTimer->start(FInterval);
}
