/*
 * Plays a transceiver at the far end of a pseudo-terminal, whose slave side is registered as the
 * COM port the CAT opens. A thread reads the master side, collects bytes until a command of the
 * chosen family is complete, lists it, changes frequency or mode and writes the answer. Tests set
 * and read the same state from their own thread, so one mutex guards it. The thread has to be
 * stopped and joined before the terminal is closed.
 */
#include "tests/rig_qt/rigsim.h"

#include "platform/serial/serialport.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Packs the decimal digits two to a byte, most significant first: 1425000 with 8 digits is padded
// to 01425000 and gives 01 42 50 00. The digit count has to be even.
std::string Bcd(int64_t value, int digits) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits)
        text = std::string(static_cast<size_t>(digits) - text.size(), '0') + text;
    // A value with too many digits loses its leading ones.
    text = text.substr(text.size() - static_cast<size_t>(digits));
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(((text[i] - '0') << 4) | (text[i + 1] - '0'));
    return bytes;
}

// The reverse of Bcd: each byte moves the value two decimal places and adds its two digits, so 01
// 42 50 10 gives 1425010.
int64_t FromBcd(const std::string& bytes) {
    int64_t value = 0;
    for (unsigned char b : bytes)
        value = value * 100 + (b >> 4) * 10 + (b & 15);
    return value;
}

// Writes the low bytes of the value, the last one first: 1425000 is hex 15BE68 and is stored as 15
// BE 68. The answer must already be long enough, since bytes are replaced and not added.
void PutBigEndian(std::string& answer, size_t at, int64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        answer[at + static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

} // namespace

TRigSimulator::TRigSimulator(TKind kind, int comPort, uint8_t model, uint8_t address)
    : Kind(kind), ComPort(comPort), Model(model), Address(address) {
    Master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(Master);
    ::unlockpt(Master);
    Slave = ::ptsname(Master);
    // Holding the slave open keeps the line up while the controller has it closed.
    SlaveKeeper = ::open(Slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Raw mode stops the terminal from echoing bytes, translating line ends or treating control
    // characters specially, any of which would spoil the binary protocols.
    termios tio{};
    ::tcgetattr(Master, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(Master, TCSANOW, &tio);
    SetComPortDevice(comPort, Slave);
    // Started last, when the descriptor that Run polls is ready and the port is registered.
    Thread = std::thread([this] { Run(); });
}

TRigSimulator::~TRigSimulator() {
    // Run notices the flag after at most one poll of 10 ms without data. Joining before the close
    // keeps it from using a closed descriptor; after Unplug both have been done and the guards
    // skip them.
    Stop = true;
    if (Thread.joinable()) Thread.join();
    SetComPortDevice(ComPort, "");
    if (Master >= 0) ::close(Master);
    if (SlaveKeeper >= 0) ::close(SlaveKeeper);
}

void TRigSimulator::SetFrequencyHz(int64_t hz) {
    std::lock_guard<std::mutex> lock(Mutex);
    Hz = hz;
}
int64_t TRigSimulator::FrequencyHz() const {
    std::lock_guard<std::mutex> lock(Mutex);
    return Hz;
}
void TRigSimulator::SetModeCode(int code) {
    std::lock_guard<std::mutex> lock(Mutex);
    Mode = code;
}
int TRigSimulator::ModeCode() const {
    std::lock_guard<std::mutex> lock(Mutex);
    return Mode;
}
void TRigSimulator::SetVfo(char vfo) {
    std::lock_guard<std::mutex> lock(Mutex);
    Vfo = vfo;
}
void TRigSimulator::SetAnswering(bool on) {
    std::lock_guard<std::mutex> lock(Mutex);
    Answering = on;
}
void TRigSimulator::SetEcho(bool on) {
    std::lock_guard<std::mutex> lock(Mutex);
    Echo = on;
}

void TRigSimulator::SetGarbage(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(Mutex);
    Garbage = bytes;
}

// Sends bytes that no command asked for, without the garbage prefix. The lock keeps them from
// mixing with an answer the thread is writing.
void TRigSimulator::Inject(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(Mutex);
    if (Master >= 0) [[maybe_unused]]
        const ssize_t n = ::write(Master, bytes.data(), bytes.size());
}

// Ends the thread and closes both ends, so the controller's open port loses its line.
void TRigSimulator::Unplug() {
    Stop = true;
    // Joined before the lock is taken: the thread may be waiting for this mutex in Handle and
    // could then not end.
    if (Thread.joinable()) Thread.join();
    std::lock_guard<std::mutex> lock(Mutex);
    if (SlaveKeeper >= 0) ::close(SlaveKeeper);
    SlaveKeeper = -1;
    if (Master >= 0) ::close(Master);
    Master = -1;
}

std::string TRigSimulator::Received() const {
    std::lock_guard<std::mutex> lock(Mutex);
    return ReceivedBytes;
}
std::vector<std::string> TRigSimulator::Commands() const {
    std::lock_guard<std::mutex> lock(Mutex);
    return CommandList;
}
// Clears the records but not the bytes Run still holds for an unfinished command.
void TRigSimulator::ClearReceived() {
    std::lock_guard<std::mutex> lock(Mutex);
    ReceivedBytes.clear();
    CommandList.clear();
}

// Line settings belong to the terminal and not to a descriptor, so the simulator's own slave
// descriptor shows what the controller has set. The result is 0 when they cannot be read, as after
// Unplug.
int TRigSimulator::StopBits() const {
    termios tio{};
    if (::tcgetattr(SlaveKeeper, &tio) != 0) return 0;
    return (tio.c_cflag & CSTOPB) != 0 ? 2 : 1;
}
bool TRigSimulator::CtsFlow() const {
    termios tio{};
    return ::tcgetattr(SlaveKeeper, &tio) == 0 && (tio.c_cflag & CRTSCTS) != 0;
}

void TRigSimulator::Run() {
    // Keeps an unfinished command between reads, since one read may bring half a command or
    // several.
    std::string pending;
    while (!Stop) {
        pollfd p{Master, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0 || (p.revents & POLLIN) == 0) continue;
        char buffer[256];
        const ssize_t n = ::read(Master, buffer, sizeof buffer);
        if (n <= 0) continue;
        {
            // Released before Handle, which takes the same mutex itself.
            std::lock_guard<std::mutex> lock(Mutex);
            ReceivedBytes.append(buffer, static_cast<size_t>(n));
        }
        pending.append(buffer, static_cast<size_t>(n));
        Handle(pending);
    }
}

// Called from Handle with the mutex held, so it must not lock again. Garbage and answer go out in
// one write.
void TRigSimulator::Answer(const std::string& bytes) {
    const std::string line = Garbage + bytes;
    if (Master >= 0) [[maybe_unused]]
        const ssize_t n = ::write(Master, line.data(), line.size());
}

// Frames an answer to the controller at E0: with address 58, command FB and no data it is FE FE E0
// 58 FB FD.
std::string TRigSimulator::IcomFrame(uint8_t command, const std::string& data) const {
    return std::string("\xFE\xFE\xE0", 3) + static_cast<char>(Address) + static_cast<char>(command) + data +
           "\xFD";
}

std::string TRigSimulator::YaesuStatusAnswer(uint8_t model, int64_t hz, int modeCode) {
    switch (model) {
    case 1:  // FT-847
    case 2:  // FT-897
    case 7:  // FT-857
    case 14: // FT-817: four BCD bytes in 10 Hz, most significant first, then the mode
        // Dividing by 10 drops the last digit of the Hz: 14250100 gives 1425010, so 01 42 50 10
        // and the mode byte.
        return Bcd(hz / 10, 8) + static_cast<char>(modeCode);
    case 6: { // FT-840: 24-bit 10 Hz count in bytes 3-5, mode in the low half of byte 8
        std::string a(8, '\0');
        PutBigEndian(a, 2, hz / 10, 3);
        a[7] = static_cast<char>(modeCode & 15);
        return a;
    }
    case 11: { // FT-990: two 16-byte VFO blocks; 24-bit 10 Hz count in bytes 2-4, mode in byte 8
        std::string a(16, '\0');
        PutBigEndian(a, 1, hz / 10, 3);
        a[7] = static_cast<char>(modeCode & 15);
        // Both blocks report the same frequency and mode.
        return a + a;
    }
    case 15: { // FT-990/2: 10 Hz count in bytes 6-8, mode in byte 12
        std::string a(12, '\0');
        PutBigEndian(a, 5, hz / 10, 3);
        a[11] = static_cast<char>(modeCode & 15);
        return a;
    }
    default:
        return "";
    }
}

// Takes every complete command out of the buffer and leaves the rest for the next read. The mutex
// is held throughout, so a test that sees a command listed also sees its effect.
void TRigSimulator::Handle(std::string& pending) {
    std::lock_guard<std::mutex> lock(Mutex);
    switch (Kind) {
    case TKind::Icom:
        for (size_t end; (end = pending.find('\xFD')) != std::string::npos;) {
            const std::string frame = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            CommandList.push_back(frame);
            // The echo comes before the check for a silent rig: the line repeats the command even
            // when nobody answers.
            if (Echo) Answer(frame);
            if (!Answering) continue;
            // Six bytes are the shortest frame: two FE, both addresses, the command and FD. Frames
            // for another address get no answer.
            if (frame.size() < 6 || frame.compare(0, 2, "\xFE\xFE") != 0 ||
                static_cast<uint8_t>(frame[2]) != Address)
                continue;
            const uint8_t command = static_cast<uint8_t>(frame[4]);
            // What lies between the command and FD: a frame of 11 bytes has 5 bytes of data.
            const std::string data = frame.substr(5, frame.size() - 6);
            if (command == 0x03) {
                const std::string bcd = Bcd(Hz, 10);
                // Least significant byte first: 7025000 Hz is 00 07 02 50 00 and goes out as 00 50
                // 02 07 00.
                Answer(IcomFrame(0x03, std::string(bcd.rbegin(), bcd.rend())));
            } else if (command == 0x04) {
                Answer(IcomFrame(0x04, std::string(1, static_cast<char>(Mode)) + "\x01"));
            } else if (command == 0x05 && (data.size() == 5 || data.size() == 4)) {
                Hz = FromBcd(std::string(data.rbegin(), data.rend()));
                Answer(IcomFrame(0xFB, ""));
            } else if (command == 0x06 && !data.empty()) {
                Mode = static_cast<uint8_t>(data[0]);
                Answer(IcomFrame(0xFB, ""));
            } else {
                Answer(IcomFrame(0xFA, ""));
            }
        }
        break;
    case TKind::Kenwood:
        for (size_t end; (end = pending.find(';')) != std::string::npos;) {
            const std::string command = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            CommandList.push_back(command);
            // The lone semicolon is listed but gets no answer.
            if (!Answering || command == ";") continue;
            if (command == "ID;") {
                Answer("ID019;");
            } else if (command == "IF;") {
                char freq[16];
                std::snprintf(freq, sizeof freq, "%011lld", static_cast<long long>(Hz));
                std::string answer = std::string("IF") + freq + "00000+0000000000";
                // One character for the mode, so the code has to lie between 0 and 9.
                answer += static_cast<char>('0' + Mode);
                answer += Vfo;
                answer += "000000;";
                Answer(answer);
            } else if (command == "FA;" || command == "FB;") {
                char freq[16];
                std::snprintf(freq, sizeof freq, "%011lld", static_cast<long long>(Hz));
                Answer(command.substr(0, 2) + freq + ";");
            } else if (command == "MD;") {
                Answer("MD" + std::to_string(Mode) + ";");
            } else if (command == "PS;" || command == "AI;" || command == "FR;" || command == "FT;") {
                Answer(command.substr(0, 2) + (command == "PS;" ? "1;" : "0;"));
            } else if (command == "FW;") {
                Answer("FW0000;");
            } else if (command.size() == 14 && command.compare(0, 2, "FA") == 0) {
                // Two letters, eleven digits and the semicolon make the 14 characters.
                Hz = std::atoll(command.substr(2, 11).c_str()); // set commands give no answer
            } else if (command.size() == 4 && command.compare(0, 2, "MD") == 0) {
                Mode = command[2] - '0';
            } else if (command.size() == 4 && command.compare(0, 2, "AI") == 0) {
                // auto information off or on: a set command, not answered
            } else {
                Answer("?;");
            }
        }
        break;
    case TKind::Yaesu:
        // These commands have no end marker; their length of five bytes is the sole boundary, and
        // the last byte is the operation.
        while (pending.size() >= 5) {
            const std::string command = pending.substr(0, 5);
            pending.erase(0, 5);
            CommandList.push_back(command);
            if (!Answering) continue;
            const uint8_t op = static_cast<uint8_t>(command[4]);
            if (Model == 1 || Model == 2 || Model == 7 || Model == 14) {
                // The FT-847 family: set commands are not answered.
                if (op == 0x03) {
                    Answer(YaesuStatusAnswer(Model, Hz, Mode));
                } else if (op == 0x01) {
                    // The digits count units of 10 Hz: 01 42 50 00 is 1425000, so 14250000 Hz.
                    Hz = FromBcd(command.substr(0, 4)) * 10;
                } else if (op == 0x07) {
                    Mode = static_cast<uint8_t>(command[0]);
                } else if (op == 0xBB && Model != 1) {
                    Answer(std::string(2, '\0')); // two bytes of the configuration memory
                } else if (op == 0xE7 && Model != 1) {
                    Answer(std::string(1, '\0')); // receiver status
                } else if (op == 0xF7 && Model != 1) {
                    Answer("\xFF"); // transmitter status: not sending
                }
                // Other operations, such as the FT-847's CAT switch, are listed and pass without
                // an answer.
                continue;
            }
            if (op == 0x10) {
                Answer(YaesuStatusAnswer(Model, Hz, Mode));
            } else if (op == 0x0A) {
                const std::string f = command.substr(0, 4);
                // These models send the lowest byte first: 00 10 70 00 is turned into 00 70 10 00,
                // which is 7010000 Hz.
                Hz = FromBcd(std::string(f.rbegin(), f.rend())) * 10;
            } else if (op == 0x0C) {
                Mode = static_cast<uint8_t>(command[3]);
            }
        }
        break;
    }
}
