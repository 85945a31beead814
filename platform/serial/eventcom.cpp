/*
 * Turns a polled TSerialPort into two events. Poll looks at the port with a zero time-out, so the
 * look itself does not wait, and ReadText takes as much as the receive queue held at the call. A
 * loss is latched in FLost until the next successful Open.
 */
#include "platform/serial/eventcom.h"

#include <vector>

bool TEventComPort::Open() {
    Close();
    if (FHandle.Open(ComPortDevice(Port)) != 0) return false;
    FHandle.Configure(Line);
    FLost = false;
    return true;
}

void TEventComPort::Close() {
    FHandle.Close();
}

std::string TEventComPort::ReadText() {
    std::string text;
    const int count = FHandle.InQueue();
    if (count <= 0) return text;
    std::vector<char> buffer(static_cast<size_t>(count));
    const long n = FHandle.Read(buffer.data(), buffer.size());
    if (n < 0) {
        FLost = true;
        return text;
    }
    for (long i = 0; i < n; ++i)
        if (buffer[static_cast<size_t>(i)] != 0) text += buffer[static_cast<size_t>(i)];
    return text;
}

bool TEventComPort::WriteText(const std::string& text) {
    return Active() && FHandle.Write(text, 1000) == text.size();
}

void TEventComPort::Poll() {
    if (!Active()) return;
    if (!FLost && FHandle.WaitReadable(0) == TSerialWait::Lost) {
        // Set before the handler runs, so a Poll made from inside it does not raise the error
        // again.
        FLost = true;
        if (OnError) OnError(1);
        return;
    }
    if (FHandle.InQueue() > 0 && OnRxChar) OnRxChar();
}
