// The main window's part of the DX cluster link: the poll timer of the serial TNC, the connection
// supervision, the timer that turns the lamps back to green, and the handlers the link's serial and
// telnet components deliver their events to. The work behind each is the link's own routine.
#include "cluster/clusterlink.h"
#include "shell/hauptwin.h"

namespace {

// The window whose timers the link starts and stops.
TqvHauptWin* ClusterWindow = nullptr;

} // namespace

void TqvHauptWin::InitClusterLink() {
    ClusterTimer.SetEnabled(false);
    ClusterTimer.SetInterval(100);
    ClusterTimer.OnTimer = BindEvent(this, &TqvHauptWin::ClusterTimerTimer);
    TimerClusterUeberwachung.SetInterval(100);
    TimerClusterUeberwachung.OnTimer = BindEvent(this, &TqvHauptWin::TimerClusterUeberwachungTimer);
    timerclusteranzeige.SetEnabled(false);
    timerclusteranzeige.SetInterval(1000);
    timerclusteranzeige.OnTimer = BindEvent(this, &TqvHauptWin::timerclusteranzeigeTimer);
    ClusterWindow = this;
    ClusterPollTimerHook = [](bool enabled) {
        if (ClusterWindow != nullptr) ClusterWindow->ClusterTimer.SetEnabled(enabled);
    };
    ClusterDisplayTimerHook = [] {
        if (ClusterWindow != nullptr) ClusterWindow->timerclusteranzeige.SetEnabled(true);
    };
    ClusterEventHandlers.TelnetDataAvailable = [this](int connection, const std::string& data) {
        TelnetDataAvailable(connection, data);
    };
    ClusterEventHandlers.TelnetSessionConnected = [this](int connection, int error) {
        TelnetSessionConnected(connection, error);
    };
    ClusterEventHandlers.TelnetSessionClosed = [this](int connection) { TelnetSessionClosed(connection); };
    ClusterEventHandlers.SerialRxChar = [this] { ClusterSerialRxChar(); };
    ClusterEventHandlers.SerialError = [this](int error) { ClusterSerialError(error); };
}

void TqvHauptWin::DoneClusterLink() {
    ClusterTimer.SetEnabled(false);
    timerclusteranzeige.SetEnabled(false);
    TimerClusterUeberwachung.SetEnabled(false);
    if (ClusterWindow != this) return;
    if (DatabasesOpen) ClusterDisconnect(false);
    ClusterEventHandlers = TClusterEventHandlers{};
    ClusterPollTimerHook = nullptr;
    ClusterDisplayTimerHook = nullptr;
    ClusterWindow = nullptr;
}

void TqvHauptWin::ClusterTimerTimer(TObject*) {
    if (DatabasesOpen) ClusterPollSerial();
}

void TqvHauptWin::TimerClusterUeberwachungTimer(TObject*) {
    if (DatabasesOpen) ClusterSupervise();
}

void TqvHauptWin::timerclusteranzeigeTimer(TObject*) {
    timerclusteranzeige.SetEnabled(false);
    if (DatabasesOpen && ClusterLampHook != nullptr) ClusterLampHook(TClusterLamp::BackToGreen);
}

void TqvHauptWin::ClusterSerialRxChar() {
    ::ClusterSerialRxChar();
}

void TqvHauptWin::ClusterSerialError(int error) {
    ::ClusterSerialError(error);
}

void TqvHauptWin::TelnetDataAvailable(int connection, const std::string& data) {
    ClusterTelnetDataAvailable(connection, data);
}

void TqvHauptWin::TelnetSessionConnected(int connection, int error) {
    ClusterTelnetSessionConnected(connection, error);
}

void TqvHauptWin::TelnetSessionClosed(int connection) {
    ClusterTelnetSessionClosed(connection);
}
