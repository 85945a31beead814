// Serial ports over termios: the small layer under the CAT port and the TNC component.
//
// A port is named by its number as the settings know it ("COM n", n from 1). A setting maps the
// number to a device path; without one, port n is /dev/ttyUSB{n-1}, else /dev/ttyS{n-1}, whichever
// is present. Ports are opened exclusively (flock, so a second open fails inside one process too),
// non-blocking, in raw mode. Every wait is bounded by the caller's time-out.
//
// Threading: one thread may wait on a port (WaitReadable, InQueue) while another reads, writes,
// purges and finally closes it; the closer must first stop the waiter. Nothing else is shared.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The device of port n: the mapped path, else the present one of /dev/ttyUSB{n-1} and
// /dev/ttyS{n-1}; when neither is present, /dev/ttyUSB{n-1} (whose open then fails).
std::string ComPortDevice(int port);
// Maps port n to a device path; an empty path removes the mapping.
void SetComPortDevice(int port, const std::string& path);
// The port numbers 1..maxPort whose device is present.
std::vector<int> PresentComPorts(int maxPort = 20);

struct TSerialLineSettings {
    int Baud = 9600;
    int DataBits = 8;      // 5..8; anything else keeps the port's
    char Parity = 'N';     // 'N' none, 'E' even, 'O' odd; anything else keeps the port's
    int StopBits = 1;      // 1 or 2; anything else keeps the port's
    bool CtsFlow = false;  // output waits for CTS (RTS/CTS handshake)
    bool XonXoff = false;  // software flow control in both directions
    bool SetLines = false; // drive DTR and RTS as below (else leave them)
    bool Dtr = false;
    bool Rts = false;
};

enum class TSerialWait { Ready, Timeout, Lost, Woken };

class TSerialPort {
public:
    TSerialPort() = default;
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens the device for reading and writing, not shared. 0 on success, else the errno (EBUSY
    // when another holder has it, ENOTTY when the path is no terminal).
    int Open(const std::string& device);
    bool Opened() const { return Fd >= 0; }
    // Applies the settings in raw mode; false when the port refuses them or the rate is unknown.
    // Driving the modem lines is best effort (a pseudo-terminal has none).
    bool Configure(const TSerialLineSettings& settings);
    // Closes the descriptor once. POSIX releases it even when close reports an error, so a retry
    // could only hit a descriptor someone else has opened since.
    void Close();

    // Bytes waiting in the receive queue; 0 when closed or gone.
    int InQueue() const;
    // Reads what is there, at most size bytes, without waiting: the count read, 0 for nothing,
    // -1 when the port is gone.
    long Read(char* buffer, size_t size);
    // Writes all of data within timeoutMs; the count written (short on time-out or error).
    size_t Write(const std::string& data, int timeoutMs);
    // Discards the unread input and / or the unsent output.
    void Purge(bool input, bool output);
    // Waits until input is waiting, the time-out passes, the port is lost (hung up, unplugged) or
    // wakeFd (an eventfd or pipe, -1 for none) becomes readable.
    TSerialWait WaitReadable(int timeoutMs, int wakeFd = -1) const;

    // The device's current termios stop bits, CTS flow and rate, for checks (0 when closed).
    int CurrentStopBits() const;
    bool CurrentCtsFlow() const;
    int CurrentBaud() const;

private:
    int Fd = -1;
};
