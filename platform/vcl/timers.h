// The window timer: OnTimer runs every Interval milliseconds in the GUI thread while Enabled,
// also while a modal window or message box is open. Like the original's, a new timer is enabled
// with an interval of 1000 ms; changing either property starts the interval afresh.
#pragma once

#include "platform/vcl/controls.h"

#include <memory>

class QTimer;

class TTimer : public TComponent {
public:
    TTimer();
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    int Interval() const { return FInterval; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;

private:
    void Restart();
    std::unique_ptr<QTimer> FTimer;
    int FInterval = 1000;
    bool FEnabled = true;
};
