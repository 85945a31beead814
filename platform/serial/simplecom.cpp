/*
 * Drives one TSerialPort through simple blocking calls with optional message boxes. The opening
 * methods fill a TSerialLineSettings and meet in OpenLine, which closes first and tries again on
 * request. ReadString gathers text through AppendWaiting until EndOfResponse shows up, the time
 * runs out or the port is lost, and calls ProcessMessagesHook between its looks. FInUse marks that
 * span, since events handled there may reach this object again.
 */
#include "platform/serial/simplecom.h"

#include "core/responder.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Abort / Retry warning box; true for Retry.
bool AskRetry(const std::string& text) {
    return Responder().Message({"Warning", text, TMsgIcon::Warning, {"Abort", "Retry"}, 0}) == 1;
}

} // namespace

TSimpleComPort::TSimpleComPort() = default;

TSimpleComPort::~TSimpleComPort() {
    Close();
}

void TSimpleComPort::SetBaud(int baud) {
    if (baud == FBaud) return;
    FBaud = baud;
    if (Opened()) Open();
}

void TSimpleComPort::SetPort(int port) {
    if (port == FPort) return;
    FPort = port;
    Close();
    Open();
}

bool TSimpleComPort::OpenLine(const TSerialLineSettings& line) {
    Close();
    for (;;) {
        // The device is resolved anew on each try, so an adapter plugged in while the box is open
        // can be found by Retry.
        if (FHandle.Open(ComPortDevice(FPort)) == 0) break;
        if (!ShowErrors || !AskRetry("Error opening COM" + std::to_string(FPort) + ": ")) return false;
    }
    FHandle.Configure(line);
    return true;
}

void TSimpleComPort::Open() {
    TSerialLineSettings line;
    line.Baud = FBaud;
    OpenLine(line);
}

bool TSimpleComPort::OpenWith(uint8_t port, uint16_t baud, char handshake, uint8_t stopBits, char parity,
                              uint8_t dataBits) {
    FPort = port;
    FBaud = baud;
    TSerialLineSettings line;
    line.Baud = baud;
    line.DataBits = dataBits;
    // '?' matches none of the parities Configure knows, so the port's own setting stays.
    line.Parity = parity == 'g' ? 'E' : parity == 'k' ? 'N' : parity == 'u' ? 'O' : '?';
    line.StopBits = stopBits;
    line.CtsFlow = handshake == 'h';
    line.XonXoff = handshake == 's';
    OpenLine(line);
    return Opened();
}

void TSimpleComPort::Close() {
    FHandle.Close();
}

bool TSimpleComPort::WriteString(const std::string& text) {
    return Opened() && FHandle.Write(text, FResponseTime) == text.size();
}

void TSimpleComPort::AppendWaiting(std::string& result) {
    const int count = FHandle.InQueue();
    if (count <= 0) return;
    std::vector<char> buffer(std::max<size_t>(1024, static_cast<size_t>(count)));
    const long n = FHandle.Read(buffer.data(), static_cast<size_t>(count));
    if (n <= 0) return;
    std::string text(buffer.data(), static_cast<size_t>(n));
    // Only the part before the first zero byte is kept: of the bytes A, B, 0, C in one read, A and
    // B are appended and C is dropped.
    const size_t zero = text.find('\0');
    result += zero == std::string::npos ? text : text.substr(0, zero);
}

void TSimpleComPort::ReadString(std::string& result) {
    result.clear();
    if (FInUse) {
        if (ShowErrors)
            Responder().Message({"", "Port is in use -- operation aborted", TMsgIcon::None, {"OK"}, 0});
        return;
    }
    FInUse = true;
    if (Opened()) {
        if (EndOfResponse.empty()) {
            AppendWaiting(result);
        } else {
            using Clock = std::chrono::steady_clock;
            for (;;) {
                FTimedOut = false;
                // A Retry starts a fresh time-out but keeps the text gathered so far, since result
                // is cleared only on entry.
                const auto deadline = Clock::now() + std::chrono::milliseconds(FResponseTime);
                bool found = false;
                while (!found) {
                    AppendWaiting(result);
                    // Searches everything gathered, so an end text split over two reads is still
                    // found.
                    if (result.find(EndOfResponse) != std::string::npos) {
                        found = true;
                        break;
                    }
                    const auto left =
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                            .count();
                    if (left <= 0) {
                        FTimedOut = true;
                        DoTimeout();
                        break;
                    }
                    // Handlers may run here and even close the port; WaitReadable then returns
                    // Lost and the read ends. The wait below lasts at most 20 ms, which keeps
                    // these calls frequent.
                    if (ProcessMessagesHook != nullptr) ProcessMessagesHook();
                    // A port that is gone has nothing more to give: the read ends at once.
                    if (FHandle.WaitReadable(static_cast<int>(std::min<long long>(left, 20))) ==
                        TSerialWait::Lost)
                        break;
                }
                // Neither found nor timed out means the port was lost, so no retry is offered.
                if (found || !FTimedOut) break;
                // Without the box nobody could end an endless wait: the time-out ends the read.
                if (!ShowErrors || !AskRetry("Timeout waiting for response.")) break;
            }
        }
    }
    FInUse = false;
}

void TSimpleComPort::DoTimeout() {
    if (OnTimeout) OnTimeout(*this);
}
