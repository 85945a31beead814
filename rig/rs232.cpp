/*
 * Owns the CAT serial port and moves its input from a reader thread to the GUI thread. The reader
 * only watches for bytes: it posts DeliverInGui and pauses until RecvCatInput has read them,
 * appended them to CatRxText and had them parsed. Waiting code sits in a nested event loop that
 * SignalCatAnswerEvent quits. OpenRs232 and CloseRs232 both raise the generation number, which
 * makes calls posted for another opening drop out.
 */
#include "rig/rs232.h"

#include "core/messages.h"
#include "rig/cat.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

TRigFamily CatRigFamily = RigFamilyNone;
std::atomic<bool> CatPortOpen{false};
std::string CatRxText;
bool RaiseControlLines = true;
bool CatPortLost = false;
std::function<void(const std::string&)> CatLogHook;

namespace {

constexpr int ReaderWaitMs = 100;
constexpr int WriteWaitMs = 1000;

TSerialPort Rs232Handle;
uint8_t Rs232PortNumber = 0;
// Each opening has its own number, so that a delivery posted for an earlier opening is dropped.
uint32_t Rs232Generation = 0;

// These two need no lock, since waits, deliveries and closing run in the GUI thread.
bool AnswerSignalled = false;
QEventLoop* AnswerWaiter = nullptr;

void PostToGui(std::function<void()> call) {
    // Queued, so the call never runs in the reader thread; without an application object it is
    // dropped.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

void PortLostInGui(uint32_t generation);
void DeliverInGui(uint32_t generation);

} // namespace

// Waits for received characters and hands each batch to the GUI thread; ends when told to or when
// the port is marked closed (within one 100 ms wait), or after reporting a port that went away.
class TEventThread {
public:
    TEventThread(TSerialPort& port, uint32_t generation) : Port(port), Generation(generation) {
        WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        Running = true;
        // Started last, since Execute uses WakeFd at once and clears Running when it ends.
        Thread = std::thread([this] { Execute(); });
    }
    ~TEventThread() {
        Terminate();
        // The thread must have ended before WakeFd is closed, as it may still be waiting on it.
        if (Thread.joinable()) Thread.join();
        if (WakeFd >= 0) ::close(WakeFd);
    }
    TEventThread(const TEventThread&) = delete;
    TEventThread& operator=(const TEventThread&) = delete;

    void Terminate() {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Terminated = true;
        }
        Changed.notify_all();
        // The reader can sleep in two places: notify_all reaches the wait for Delivered, this
        // write the wait for the port.
        if (WakeFd >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(WakeFd, &one, sizeof one);
        }
    }
    // The GUI thread has taken the batch: the reader may look at the port again.
    void Delivered() {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Pending = false;
        }
        Changed.notify_all();
    }
    bool IsRunning() const { return Running; }

private:
    bool ShouldEnd() {
        std::lock_guard<std::mutex> lock(Mutex);
        return Terminated || !CatPortOpen;
    }

    void Execute() {
        while (!ShouldEnd()) {
            const TSerialWait wait = Port.WaitReadable(ReaderWaitMs, WakeFd);
            if (wait == TSerialWait::Timeout || wait == TSerialWait::Woken) continue;
            if (wait == TSerialWait::Lost) {
                // A copy is captured instead of this, because the posted call may run after the
                // object is gone.
                const uint32_t generation = Generation;
                PostToGui([generation] { PortLostInGui(generation); });
                break;
            }
            std::unique_lock<std::mutex> lock(Mutex);
            // Set under the lock before posting, so that a Delivered call arriving quickly cannot
            // be overwritten and lost.
            Pending = true;
            const uint32_t generation = Generation;
            PostToGui([generation] { DeliverInGui(generation); });
            // The synchronous hand-over: wait until the GUI thread read the bytes, so the next look
            // at the port does not see the same bytes again. Told to end, it stops waiting.
            while (Pending && !Terminated)
                Changed.wait_for(lock, std::chrono::milliseconds(ReaderWaitMs));
        }
        Running = false;
    }

    TSerialPort& Port;
    const uint32_t Generation;
    int WakeFd = -1;
    std::thread Thread;
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Pending = false;
    bool Terminated = false;
    std::atomic<bool> Running{false};
};

namespace {

std::unique_ptr<TEventThread> CatReaderThread;

void DeliverInGui(uint32_t generation) {
    if (generation != Rs232Generation) return;
    RecvCatInput();
    // The pointer is empty if the port was closed while the input was being handled.
    if (CatReaderThread) CatReaderThread->Delivered();
}

void PortLostInGui(uint32_t generation) {
    if (generation != Rs232Generation || !CatPortOpen) return;
    // Tells CatWaitForAnswer, whose loop the close below ends, that no answer came.
    CatPortLost = true;
    CatTimedOut = true;
    const uint8_t port = Rs232PortNumber;
    CloseRs232();
    ShowInfo(CatPortLostText(port));
}

} // namespace

bool Rs232LineSettings(TRigFamily family, uint32_t baud, bool raiseLines, TSerialLineSettings& line) {
    line = TSerialLineSettings{};
    line.Baud = static_cast<int>(baud);
    line.DataBits = 8;
    line.Parity = 'N';
    line.SetLines = true;
    switch (family) {
    case RigFamilyIcom:
    case RigFamilyYaesu:
        line.StopBits = 2;
        line.Dtr = raiseLines;
        line.Rts = raiseLines;
        return true;
    case RigFamilyKenwood:
        // 4800 baud gets 2 stop bits, 9600 gets 1.
        line.StopBits = baud == 4800 ? 2 : 1;
        line.CtsFlow = true;
        line.Rts = true;
        line.Dtr = false;
        return true;
    default:
        return false;
    }
}

void OpenRs232(TRigFamily family, uint8_t port, uint32_t baud, bool raiseLines, std::string& errorText) {
    if (CatPortOpen) return;
    if (Rs232Handle.Open(ComPortDevice(port)) != 0) {
        errorText = "OpenRs232: \xD6"
                    "ffnen der Schnittstelle nicht m\xF6glich !";
        return;
    }
    TSerialLineSettings line;
    if (!Rs232LineSettings(family, baud, raiseLines, line)) {
        Rs232Handle.Close();
        errorText = "OpenRs232: TRX (Stopbits) nicht eindeutig!";
        return;
    }
    if (!Rs232Handle.Configure(line)) {
        Rs232Handle.Close();
        errorText = "OpenRs232: DCB setzen nicht m\xF6glich";
        return;
    }
    Rs232PortNumber = port;
    ++Rs232Generation;
    CatPortLost = false;
    AnswerSignalled = false;
    PurgeRs232Input();
    // Must be true before the reader starts, since ShouldEnd would otherwise end it at once.
    CatPortOpen = true;
    CatReaderThread = std::make_unique<TEventThread>(Rs232Handle, Rs232Generation);
}

void CloseRs232() {
    if (!CatPortOpen) return;
    Rs232Handle.Purge(true, true);
    // Woken, the reader ends at once; joining here means no reader outlives its port.
    CatReaderThread.reset();
    CatPortOpen = false;
    Rs232Handle.Close();
    ++Rs232Generation;
    // The signal quits the event loop of a running wait; clearing the flag afterwards makes that
    // wait report no answer.
    SignalCatAnswerEvent();
    AnswerSignalled = false;
}

void PurgeRs232Input() {
    Rs232Handle.Purge(true, false);
    // The buffer goes with the driver's queue, or half an old answer would stand in front of the
    // next one.
    CatRxText.clear();
}

void Rs232WriteText(const std::string& text) {
    if (!Rs232Handle.Opened()) return;
    Rs232Handle.Write(text, WriteWaitMs);
}

bool Rs232ReadBytes(std::string& data, int count, uint32_t& bytesRead) {
    data.assign(static_cast<size_t>(std::max(count, 0)), '\0');
    bytesRead = 0;
    if (count <= 0) return true;
    const long n = Rs232Handle.Read(data.data(), data.size());
    if (n > 0) bytesRead = static_cast<uint32_t>(n);
    // Cuts the buffer to what was really read; an error leaves it empty.
    data.resize(bytesRead);
    return true;
}

uint16_t Rs232InQueueCount() {
    const int n = Rs232Handle.InQueue();
    // Capped because 65536 would become 0 in sixteen bits.
    return static_cast<uint16_t>(std::min(n, 65535));
}

void RecvCatInput() {
    if (!CatPortOpen) return;
    std::string data;
    uint32_t bytesRead = 0;
    Rs232ReadBytes(data, Rs232InQueueCount(), bytesRead);
    std::string converted;
    if (CatRigFamily == RigFamilyIcom || CatRigFamily == RigFamilyYaesu) {
        for (unsigned char byte : data)
            converted += CatHexText(byte);
    } else if (CatRigFamily == RigFamilyKenwood) {
        converted = data;
    }
    CatRxText += converted;
    if (CatLogHook) CatLogHook("RX: " + converted);
    CatParseAnswer();
}

void SignalCatAnswerEvent() {
    AnswerSignalled = true;
    if (AnswerWaiter != nullptr) AnswerWaiter->quit();
}

void ResetCatAnswerEvent() {
    AnswerSignalled = false;
}

bool WaitCatAnswerEvent(int ms) {
    // A signal that came before the call ends the wait without a loop.
    if (!AnswerSignalled) {
        if (QCoreApplication::instance() != nullptr) {
            QEventLoop loop;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer.start(ms);
            // A handler run by this loop may start a wait of its own; saving and restoring the
            // outer pointer lets a signal reach the innermost loop, and the outer one again
            // afterwards.
            QEventLoop* outer = AnswerWaiter;
            AnswerWaiter = &loop;
            loop.exec();
            AnswerWaiter = outer;
        } else {
            // No events means no deliveries; sleeping keeps the tick's length.
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
    }
    const bool came = AnswerSignalled;
    // Taking the signal clears it, so one answer ends one wait.
    AnswerSignalled = false;
    return came;
}

bool CatReaderRunning() {
    return CatReaderThread && CatReaderThread->IsRunning();
}

std::string CatPortLostText(uint8_t port) {
    return "CAT: Die Schnittstelle COM" + std::to_string(port) +
           " ist nicht mehr erreichbar (Kabel oder Adapter getrennt?).\r\nCAT wurde ausgeschaltet.";
}
