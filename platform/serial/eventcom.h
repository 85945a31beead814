// The "fast" serial component of the cluster's TNC channel: opened with the whole line (flow
// control, DTR and RTS as the setup asks), read and written without waiting, NUL bytes dropped on
// input. It has no thread of its own: its owner calls Poll from a GUI timer, which runs the
// received-characters event while input is waiting and the error event once when the port is lost.
#pragma once

#include "platform/serial/serialport.h"

#include <functional>
#include <string>

class TEventComPort {
public:
    int Port = 1;
    TSerialLineSettings Line;

    // Opens "COM" + Port with Line; false (and closed) when the device cannot be opened.
    bool Open();
    void Close();
    bool Active() const { return FHandle.Opened(); }
    int InCount() const { return FHandle.InQueue(); }
    // Everything waiting, without NUL bytes.
    std::string ReadText();
    // True when every byte was written within a second.
    bool WriteText(const std::string& text);
    void Poll();

    std::function<void()> OnRxChar;
    std::function<void(int error)> OnError; // 1: the port was lost

private:
    TSerialPort FHandle;
    bool FLost = false;
};
