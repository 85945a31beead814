// The simple serial-port component of the cluster's TNC channel: opens "COM n", sets the line,
// writes texts and reads what is waiting, optionally waiting for an end-of-response text. It has no
// thread; its owner polls it. Message boxes go through the responder.
//
// The response timer of the original is a deadline here: it can only fire while a waiting read
// runs (which is when the original processed window messages), so the read checks it itself.
#pragma once

#include "platform/serial/serialport.h"

#include <cstdint>
#include <functional>
#include <string>

class TSimpleComPort {
public:
    TSimpleComPort();
    ~TSimpleComPort();
    TSimpleComPort(const TSimpleComPort&) = delete;
    TSimpleComPort& operator=(const TSimpleComPort&) = delete;

    // ---- properties ----
    int ResponseTime() const { return FResponseTime; } // ms, default 1000
    void SetResponseTime(int ms) { FResponseTime = ms; }
    std::function<void(TSimpleComPort&)> OnTimeout;
    bool TimedOut() const { return FTimedOut; }
    int Baud() const { return FBaud; } // default 9600
    void SetBaud(int baud);            // reopens an open port
    int Port() const { return FPort; } // default 1
    void SetPort(int port);            // a new number closes and reopens, open or not
    int InCount() const { return FHandle.InQueue(); }
    std::string EndOfResponse; // empty: a read takes what is there and returns
    bool ShowErrors = true;
    bool Opened() const { return FHandle.Opened(); }
    bool InUse() const { return FInUse; }

    // Opens "COM" + Port at Baud, 8 data bits, no parity, one stop bit, no handshake.
    void Open();
    // Sets Port and Baud and opens with the given line: handshake 'h' CTS, 's' XON/XOFF; parity
    // 'g' even, 'k' none, 'u' odd (other letters keep the port's); stop bits 1 or 2.
    bool OpenWith(uint8_t port, uint16_t baud, char handshake, uint8_t stopBits, char parity,
                  uint8_t dataBits);
    void Close();
    // True when every byte was written.
    bool WriteString(const std::string& text);
    // The waiting text, cut at a byte 0; with an EndOfResponse it waits for that text (see the
    // source for the time-out rules).
    void ReadString(std::string& result);

    // What a waiting read calls between its looks at the port (the GUI's event dispatch).
    static inline void (*ProcessMessagesHook)() = nullptr;

protected:
    virtual void DoTimeout();

private:
    bool OpenLine(const TSerialLineSettings& line);
    void AppendWaiting(std::string& result);

    TSerialPort FHandle;
    int FResponseTime = 1000;
    bool FTimedOut = false;
    int FBaud = 9600;
    int FPort = 1;
    bool FInUse = false;
};
