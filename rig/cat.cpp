/*
 * Each operation writes a command to the port and then sits in CatWaitForAnswer, which dispatches
 * GUI events until the answer event is signalled. During that wait RecvCatInput appends the
 * received text to CatRxText and calls CatParseAnswer, whose family parser stores the results and
 * signals the event. As this runs in one thread, the texts need no lock, but a wait can let other
 * GUI code run, including code that closes the port.
 */
#include "rig/cat.h"

#include "components/catmodels.h"
#include "core/messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

uint8_t CatRigModel = 0;
std::string CivAddressText;
std::string CatFreqText;
std::string CatModeText;
bool CatTimedOut = false;
bool CatBusy = false;
int32_t CatAnswerWaitTicks = 10;
int32_t CatLastWaitTicks = 0;
int CatTickMs = 100;

namespace {

const char* const IcomRefusalText = "Komando wird nicht unterst\xFCtzt oder ist falsch!";

// Longest the poll waits for input that is still arriving before it asks.
constexpr int DrainLimitMs = 1000;
constexpr size_t CatModeTextMax = 8;
constexpr size_t CatFreqTextMax = 12;

// Dispatches the GUI's events while the port still has input that the reader has to deliver;
// bounded, as a rig that never stops talking must not hold the program.
void DrainPendingInput() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(DrainLimitMs);
    // The reader's deliveries run in this thread, so the input would stay queued without the 10 ms
    // event loops below.
    while (CatPortOpen && Rs232InQueueCount() > 0 && std::chrono::steady_clock::now() < until) {
        if (QCoreApplication::instance() == nullptr) break;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void ParseIcom() {
    TIcomFrame frame;
    while (IcomTakeFrame(CatRxText, CivAddressText, frame)) {
        if (frame.Kind == TIcomFrameKind::Answer) {
            if (frame.Body == CatHexText(IcomRefused)) ShowInfo(IcomRefusalText);
            const std::string command = frame.Body.substr(0, 2);
            if (command == CatHexText(IcomReadFrequency)) {
                const bool model735 = CatRigModel < IcomModelTable.size() &&
                                      std::string(IcomModelTable[CatRigModel].Name) == "735";
                // Body "030000251400" passes "0000251400" on, which decodes to "14.250000".
                CatFreqText = IcomDecodeFrequency(frame.Body.substr(2), model735);
            } else if (command == CatHexText(IcomReadMode)) {
                CatModeText = IcomDecodeMode(frame.Body.substr(2, 2));
            }
            SignalCatAnswerEvent();
        } else if (frame.Kind == TIcomFrameKind::Unreadable) {
            // Unreadable data ends the wait; the echo of our own command and broadcasts do not.
            SignalCatAnswerEvent();
        }
    }
}

void ParseKenwood() {
    std::string answer;
    while (KenwoodTakeAnswer(CatRxText, answer)) {
        TKenwoodInformation info;
        if (KenwoodDecodeInformation(answer, CatRigModel, info)) {
            // On VFO B the previous CatFreqText stays, while the mode is still replaced.
            if (info.HasFrequency) CatFreqText = info.Frequency;
            CatModeText = info.Mode;
        }
        // Signalled for answers that are no "IF" too, so that the reply to the identity question
        // in CatStart ends its wait.
        SignalCatAnswerEvent();
    }
}

void ParseYaesu() {
    std::string frequency, mode;
    if (!YaesuDecodeAnswer(CatRigModel, CatRxText, frequency, mode)) return;
    CatFreqText = frequency.substr(0, CatFreqTextMax);
    CatModeText = mode.substr(0, CatModeTextMax);
    SignalCatAnswerEvent();
}

} // namespace

// ---- operations ----

void CatWaitForAnswer() {
    // At the default 100 ms tick this allows 1 second, or 10 seconds for the FT-990/2.
    CatAnswerWaitTicks = CatRigFamily == RigFamilyYaesu && CatRigModel == YaesuModelFt990b ? 100 : 10;
    // Deliveries run only when events are dispatched, so a signal already standing here is from
    // before this wait and must not end it.
    ResetCatAnswerEvent();
    if (!CatPortOpen) return;
    CatTimedOut = false;
    int32_t n = 0;
    do {
        // Leaving before the count goes up keeps n at the number of full ticks without an answer:
        // one that comes in the third tick leaves 2.
        if (WaitCatAnswerEvent(CatTickMs)) break;
        ++n;
    } while (CatPortOpen && n != CatAnswerWaitTicks);
    CatLastWaitTicks = n;
    // Closing the port can end the loop with n below the limit, which the comparison further down
    // would take for an answer.
    if (CatPortLost) {
        // A port that went away is no answer.
        CatTimedOut = true;
        return;
    }
    CatTimedOut = n == CatAnswerWaitTicks;
    if (CatTimedOut) {
        // Drops a half-received answer, which would otherwise stand in front of the reply to the
        // next question.
        PurgeRs232Input();
        ResetCatAnswerEvent();
    }
}

void CatStart() {
    if (!CatPortOpen) return;
    if (CatRigFamily == RigFamilyKenwood) {
        // Waiting dispatches timer events, so the flag keeps the windows' timers from starting a
        // second exchange inside this one.
        CatBusy = true;
        Rs232WriteText(KenwoodCommand(""));
        Rs232WriteText(KenwoodCommand(KenwoodIdentify));
        CatWaitForAnswer();
        CatBusy = false;
    }
    if (CatRigFamily == RigFamilyYaesu && CatRigModel == YaesuModelFt847) Rs232WriteText(YaesuCatOnCommand());
    CatBusy = true;
    CatPoll();
    CatBusy = false;
}

void CatStop() {
    if (!CatPortOpen) return;
    PurgeRs232Input();
    if (CatRigFamily == RigFamilyYaesu && CatRigModel == YaesuModelFt847)
        Rs232WriteText(YaesuCatOffCommand());
}

void CatPoll() {
    if (!CatPortOpen) return;
    DrainPendingInput();
    const uint8_t address = CivAddressByte(CivAddressText);
    switch (CatRigFamily) {
    case RigFamilyIcom:
        PurgeRs232Input();
        Rs232WriteText(IcomCommandFrame(address, IcomReadFrequency));
        CatWaitForAnswer();
        // Asked only after the first wait has ended, since the event does not tell which question
        // was answered.
        Rs232WriteText(IcomCommandFrame(address, IcomReadMode));
        CatWaitForAnswer();
        break;
    case RigFamilyKenwood:
        Rs232WriteText(KenwoodCommand(KenwoodInformation));
        CatWaitForAnswer();
        break;
    case RigFamilyYaesu:
        PurgeRs232Input();
        Rs232WriteText(YaesuStatusCommand(CatRigModel));
        CatWaitForAnswer();
        break;
    default:
        break;
    }
}

void CatSetFrequency(const std::string& modeText, double frequency) {
    if (!CatPortOpen) return;
    DrainPendingInput();
    const std::string mode = CatResolveSsb(modeText, frequency);
    const uint8_t address = CivAddressByte(CivAddressText);
    switch (CatRigFamily) {
    case RigFamilyIcom:
        PurgeRs232Input();
        if (frequency > 0) {
            Rs232WriteText(IcomFrequencyFrame(address, CatRigModel, frequency));
            // The rig acknowledges a set command with a frame of its own; waiting for it keeps the
            // mode command from following too early.
            CatWaitForAnswer();
        }
        if (!mode.empty()) {
            Rs232WriteText(IcomModeFrame(address, mode));
            CatWaitForAnswer();
        }
        break;
    case RigFamilyKenwood:
        // A Kenwood answers no set command: the poll below reads back what the rig took.
        if (frequency > 0) Rs232WriteText(KenwoodFrequencyCommand(frequency));
        if (!mode.empty()) Rs232WriteText(KenwoodModeCommand(mode));
        break;
    case RigFamilyYaesu:
        if (const std::string command = YaesuModeCommand(CatRigModel, mode); !command.empty())
            Rs232WriteText(command);
        if (frequency > 0) Rs232WriteText(YaesuFrequencyCommand(CatRigModel, frequency));
        break;
    default:
        break;
    }
    // The waits above dispatch events, and one of them may have closed the port.
    if (!CatPortOpen) return;
    CatBusy = true;
    if (!(CatRigFamily == RigFamilyYaesu && CatRigModel == YaesuModelFt990b)) CatPoll();
    CatBusy = false;
}

void CatParseAnswer() {
    if (CatLogHook) CatLogHook("Puffer: " + CatRxText);
    switch (CatRigFamily) {
    case RigFamilyIcom:
        ParseIcom();
        break;
    case RigFamilyKenwood:
        ParseKenwood();
        break;
    case RigFamilyYaesu:
        ParseYaesu();
        break;
    default:
        break;
    }
}
