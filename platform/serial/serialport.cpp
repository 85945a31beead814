/*
 * Wraps one terminal descriptor and the table that turns port numbers into device paths. A caller
 * resolves the number with ComPortDevice, hands the path to Open, which claims the device with a
 * lock, and then calls Configure to set raw mode and the line. From there Read and Write work on
 * the non-blocking descriptor and use poll where they need to wait or to recognise a hang-up. Fd
 * is the only state of a port, with -1 meaning closed, and it is tested before the device is
 * touched.
 */
#include "platform/serial/serialport.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::mutex PortMapMutex;
// A static inside a function is built at the first call, so the map is there even for a caller
// that runs during static initialisation. Callers hold PortMapMutex while they use the reference.
std::map<int, std::string>& PortMap() {
    static std::map<int, std::string> map;
    return map;
}

bool DevicePresent(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

struct TBaudEntry {
    int Rate;
    speed_t Code;
};
// Read in both directions: Configure turns a rate into its code, CurrentBaud a code into its rate.
// A rate missing here is refused by the one and reported as 0 by the other.
constexpr TBaudEntry BaudTable[] = {{300, B300},     {600, B600},      {1200, B1200},   {2400, B2400},
                                    {4800, B4800},   {9600, B9600},    {19200, B19200}, {38400, B38400},
                                    {57600, B57600}, {115200, B115200}};

bool BaudCode(int rate, speed_t& code) {
    for (const TBaudEntry& e : BaudTable)
        if (e.Rate == rate) {
            code = e.Code;
            return true;
        }
    return false;
}

} // namespace

std::string ComPortDevice(int port) {
    {
        std::lock_guard<std::mutex> lock(PortMapMutex);
        auto it = PortMap().find(port);
        if (it != PortMap().end()) return it->second;
    }
    // Port numbers start at 1 and device numbers at 0, so port 3 becomes /dev/ttyUSB2 or
    // /dev/ttyS2.
    const std::string usb = "/dev/ttyUSB" + std::to_string(port - 1);
    const std::string native = "/dev/ttyS" + std::to_string(port - 1);
    if (DevicePresent(usb)) return usb;
    if (DevicePresent(native)) return native;
    return usb;
}

void SetComPortDevice(int port, const std::string& path) {
    std::lock_guard<std::mutex> lock(PortMapMutex);
    if (path.empty())
        PortMap().erase(port);
    else
        PortMap()[port] = path;
}

std::vector<int> PresentComPorts(int maxPort) {
    std::vector<int> ports;
    for (int port = 1; port <= maxPort; ++port)
        if (DevicePresent(ComPortDevice(port))) ports.push_back(port);
    return ports;
}

TSerialPort::~TSerialPort() {
    Close();
}

int TSerialPort::Open(const std::string& device) {
    Close();
    // O_NOCTTY keeps the line from becoming the controlling terminal, O_NONBLOCK keeps open from
    // waiting for a carrier, and O_CLOEXEC keeps the descriptor, and with it the lock, out of
    // programs started later.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno != 0 ? errno : ENOENT;
    if (!::isatty(fd)) {
        ::close(fd);
        return ENOTTY;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Taken before close, which may overwrite errno.
        const int err = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return err;
    }
    Fd = fd;
    return 0;
}

bool TSerialPort::Configure(const TSerialLineSettings& s) {
    if (Fd < 0) return false;
    speed_t speed{};
    // Looked up before the device is touched, so an unknown rate leaves the line as it was.
    if (!BaudCode(s.Baud, speed)) return false;
    termios tio{};
    // The current settings are the starting point; fields that an out-of-range value skips below
    // thus keep what the port had.
    if (::tcgetattr(Fd, &tio) != 0) return false;
    // Raw: bytes pass unchanged in both directions, reads never wait.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                          IXOFF | IXANY);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag |= CREAD | CLOCAL;
    if (s.DataBits >= 5 && s.DataBits <= 8) {
        static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
        // DataBits 7 gives index 2, which is CS7. The size is a field of several bits, so the old
        // value is cleared first.
        tio.c_cflag |= sizes[s.DataBits - 5];
    }
    if (s.Parity == 'N') tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    if (s.Parity == 'E') tio.c_cflag = (tio.c_cflag | PARENB) & ~static_cast<tcflag_t>(PARODD);
    if (s.Parity == 'O') tio.c_cflag |= PARENB | PARODD;
    if (s.StopBits == 1) tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    if (s.StopBits == 2) tio.c_cflag |= CSTOPB;
    if (s.CtsFlow)
        tio.c_cflag |= CRTSCTS;
    else
        tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (s.XonXoff) tio.c_iflag |= IXON | IXOFF;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(Fd, TCSANOW, &tio) != 0) return false;
    if (s.SetLines) {
        int lines = 0;
        // Read, change, write back: the other modem lines keep their state.
        if (::ioctl(Fd, TIOCMGET, &lines) == 0) {
            lines = s.Dtr ? (lines | TIOCM_DTR) : (lines & ~TIOCM_DTR);
            lines = s.Rts ? (lines | TIOCM_RTS) : (lines & ~TIOCM_RTS);
            ::ioctl(Fd, TIOCMSET, &lines);
        }
    }
    return true;
}

void TSerialPort::Close() {
    if (Fd < 0) return;
    ::close(Fd);
    // Marks the port closed, so a second Close, such as the destructor's, does not close a
    // descriptor number that may have been reused.
    Fd = -1;
}

int TSerialPort::InQueue() const {
    if (Fd < 0) return 0;
    int count = 0;
    if (::ioctl(Fd, FIONREAD, &count) != 0) return 0;
    return count;
}

long TSerialPort::Read(char* buffer, size_t size) {
    if (Fd < 0) return -1;
    if (size == 0) return 0;
    for (;;) {
        const ssize_t n = ::read(Fd, buffer, size);
        if (n > 0) return static_cast<long>(n);
        // A raw terminal reads 0 both when nothing waits (VMIN 0) and when the line is gone;
        // only the hang-up tells them apart.
        if (n == 0) {
            pollfd p{Fd, POLLIN, 0};
            return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ? -1 : 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1; // EIO and the like: the far end is gone
    }
}

// Sends in pieces as the driver takes them. If 60 of 100 bytes go out at once, done is 60 and the
// loop offers the last 40 again, polling for room when the driver has none. The deadline is fixed
// at the start, so partial progress does not extend it, and a time-out of 0 still makes a first
// attempt.
size_t TSerialPort::Write(const std::string& data, int timeoutMs) {
    if (Fd < 0) return 0;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(Fd, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{Fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            break;
    }
    return done;
}

void TSerialPort::Purge(bool input, bool output) {
    if (Fd < 0) return;
    if (input && output)
        ::tcflush(Fd, TCIOFLUSH);
    else if (input)
        ::tcflush(Fd, TCIFLUSH);
    else if (output)
        ::tcflush(Fd, TCOFLUSH);
}

TSerialWait TSerialPort::WaitReadable(int timeoutMs, int wakeFd) const {
    if (Fd < 0) return TSerialWait::Lost;
    pollfd p[2] = {{Fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    int rc;
    do {
        rc = ::poll(p, count, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return TSerialWait::Lost;
    if (rc == 0) return TSerialWait::Timeout;
    // The wake-up is tested before the port, so a waiter told to stop gets Woken even when input
    // or a hang-up is there too.
    if (count == 2 && (p[1].revents & POLLIN) != 0) return TSerialWait::Woken;
    if ((p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return TSerialWait::Lost;
    if ((p[0].revents & POLLIN) != 0 && InQueue() > 0) return TSerialWait::Ready;
    // Readable with nothing waiting (another thread took it, or an end of file the driver gives
    // without a hang-up): rest for the time-out instead of spinning; a read tells a lost port.
    if (count == 2) {
        pollfd wake{wakeFd, POLLIN, 0};
        if (::poll(&wake, 1, timeoutMs) > 0) return TSerialWait::Woken;
    } else {
        ::poll(nullptr, 0, timeoutMs);
    }
    return TSerialWait::Timeout;
}

int TSerialPort::CurrentStopBits() const {
    termios tio{};
    if (Fd < 0 || ::tcgetattr(Fd, &tio) != 0) return 0;
    return (tio.c_cflag & CSTOPB) != 0 ? 2 : 1;
}

bool TSerialPort::CurrentCtsFlow() const {
    termios tio{};
    if (Fd < 0 || ::tcgetattr(Fd, &tio) != 0) return false;
    return (tio.c_cflag & CRTSCTS) != 0;
}

int TSerialPort::CurrentBaud() const {
    termios tio{};
    if (Fd < 0 || ::tcgetattr(Fd, &tio) != 0) return 0;
    const speed_t speed = ::cfgetospeed(&tio);
    for (const TBaudEntry& e : BaudTable)
        if (e.Code == speed) return e.Rate;
    return 0;
}
