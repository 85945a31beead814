// Rig control over CAT: reads and sets frequency and mode of Icom (CI-V frames), Kenwood (ASCII
// commands ending in ';') and Yaesu (five-byte commands, sixteen model variants) transceivers
// through the CAT serial port (rs232.h). The framing of each family is in civ.h, kenwood.h and
// yaesu.h; this file runs the exchanges.
//
// Everything runs in the GUI thread. A wait for an answer keeps dispatching the GUI's events (the
// reader's deliveries arrive that way) and is bounded: CatAnswerWaitTicks ticks of CatTickMs. The
// results are texts: CatFreqText (MHz) and CatModeText; nothing raises. Every operation does
// nothing while the port is closed; the parser decodes whatever CatRxText holds.
#pragma once

#include "rig/catdigits.h"
#include "rig/civ.h"
#include "rig/kenwood.h"
#include "rig/rs232.h"
#include "rig/yaesu.h"

#include <cstdint>
#include <string>

extern uint8_t CatRigModel;        // index of the model within its family
extern std::string CivAddressText; // Icom address, two upper-case hexadecimal digits
extern std::string CatFreqText;    // last decoded frequency, MHz, at most 12 characters
extern std::string CatModeText;    // last decoded mode, at most 8 characters
extern bool CatTimedOut;           // the last wait ended without an answer (or the port went away)
extern bool CatBusy;               // a poll is running; the windows' timers skip their tick
extern int32_t CatAnswerWaitTicks; // ticks the last wait allowed
extern int32_t CatLastWaitTicks;   // ticks the last wait used up (for checks)
extern int CatTickMs;              // length of one tick; 100, shorter only in checks

// Precondition for the four below: the port opened for CatRigFamily (OpenRs232), CatRigModel and
// CivAddressText set. Each returns at once while the port is closed; results go to CatFreqText,
// CatModeText and CatTimedOut.
// Kenwood: clears the rig's input and asks its identity; FT-847: switches its CAT on; then polls.
void CatStart();
// Discards waiting input; the FT-847 switches its CAT off. The port stays open.
void CatStop();
// Asks frequency and mode (Icom in two questions) and waits for each answer.
void CatPoll();
// Tunes the rig (a frequency of 0 or less leaves it), sets the mode (empty leaves it; "SSB" takes the
// sideband of the frequency), then polls; the FT-990/2 is not polled.
void CatSetFrequency(const std::string& modeText, double frequency);
// Decodes the whole answers in CatRxText by family (Icom and Kenwood answers are taken off it, an
// incomplete one stays for the rest) and signals the answer event for each.
void CatParseAnswer();
// Waits up to CatAnswerWaitTicks ticks (10, the FT-990/2 100) for the answer event. CatTimedOut
// tells whether none came (the waiting input is then discarded) or the port went away.
void CatWaitForAnswer();
