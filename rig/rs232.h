// The CAT serial port: one port for the whole program, opened with the line its rig family needs,
// and its reader thread.
//
// Threading contract: the reader thread (TEventThread) only waits on the port and hands each batch
// of received bytes to the GUI thread by a queued call, then waits until that call has run (or it
// is told to end). Everything else, the reads and writes, CatRxText, the parser and the answer
// event, lives in the GUI thread. CatPortOpen is the one flag both threads read.
#pragma once

#include "platform/serial/serialport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The rig's command set: 0 no CAT, 1 Icom CI-V, 2 Kenwood, 3 Yaesu (the settings' maker order).
using TRigFamily = uint8_t;
constexpr TRigFamily RigFamilyNone = 0;
constexpr TRigFamily RigFamilyIcom = 1;
constexpr TRigFamily RigFamilyKenwood = 2;
constexpr TRigFamily RigFamilyYaesu = 3;

extern TRigFamily CatRigFamily;       // the family in use; decides line and conversion
extern std::atomic<bool> CatPortOpen; // from a successful OpenRs232 until CloseRs232
extern std::string CatRxText;         // received, converted, not yet consumed by the parser
extern bool RaiseControlLines;        // Icom / Yaesu: drive DTR and RTS (interface powered by the port)
// The port went away while open (adapter unplugged): set by the GUI thread when the reader saw
// the hang-up; cleared by the next OpenRs232.
extern bool CatPortLost;

// Where the received bytes and the parser's buffer are logged (the settings' CAT test "Logen");
// empty: nowhere.
extern std::function<void(const std::string&)> CatLogHook;

// The line of a family: false for a family without CAT (no stop bits defined).
bool Rs232LineSettings(TRigFamily family, uint32_t baud, bool raiseLines, TSerialLineSettings& line);

// Opens "COM" + port for the family and starts the reader. errorText stays as it was on success,
// else it holds the reason and the port stays closed.
void OpenRs232(TRigFamily family, uint8_t port, uint32_t baud, bool raiseLines, std::string& errorText);
// Closes the port and ends the reader (at once: the reader is woken); nothing when closed.
void CloseRs232();
// Discards the driver's receive queue and CatRxText.
void PurgeRs232Input();
// Writes all bytes; waits at most 1000 ms; failures are not reported.
void Rs232WriteText(const std::string& text);
// Reads count bytes that are waiting into data; false only when a wait timed out.
bool Rs232ReadBytes(std::string& data, int count, uint32_t& bytesRead);
uint16_t Rs232InQueueCount();
// The GUI thread's side of a delivery: reads what is waiting, converts it by family (Icom and
// Yaesu bytes to two hexadecimal digits each, Kenwood text as it came), appends it to
// CatRxText and runs the parser.
void RecvCatInput();

// The answer event (GUI thread): the parser signals it, the answer wait waits for it. Auto-reset.
void SignalCatAnswerEvent();
void ResetCatAnswerEvent();
// Waits up to ms for the event while dispatching the GUI's events; true when it came (and resets it).
bool WaitCatAnswerEvent(int ms);

// Whether a reader thread is running (for checks).
bool CatReaderRunning();

// The message shown once when an open port vanishes.
std::string CatPortLostText(uint8_t port);
