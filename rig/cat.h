// Rig control over CAT: reads and sets frequency and mode of Icom (CI-V frames), Kenwood (ASCII
// commands ending in ';') and Yaesu (five-byte commands, sixteen model variants) transceivers
// through the CAT serial port (rs232.h).
//
// Everything runs in the GUI thread. A wait for an answer keeps dispatching the GUI's events (the
// reader's deliveries arrive that way) and is bounded: CatAnswerWaitTicks ticks of CatTickMs. The
// results are texts: CatFreqText (MHz) and CatModeText; nothing raises. Every operation does
// nothing while the port is closed; the parser decodes whatever CatRxText holds.
#pragma once

#include "rig/rs232.h"
#include "components/catmodels.h"

#include <array>
#include <cstdint>
#include <string>

constexpr uint8_t IcomModel735 = 16; // the one model with four frequency bytes
// Indexed by the CI-V mode code.
extern const std::array<const char*, 9> IcomModeTable;
// Indexed by the Kenwood mode digit; entry 0 is unused.
extern const std::array<const char*, 10> KenwoodModeTable;
extern const std::array<const char*, 5> KenwoodModelNames;
constexpr uint8_t KenwoodModelTs2000 = 1;
extern const std::array<const char*, 16> YaesuModelNames;
constexpr uint8_t YaesuModelFt847 = 1;
constexpr uint8_t YaesuModelFt897 = 2;
constexpr uint8_t YaesuModelFt857 = 7;
constexpr uint8_t YaesuModelFt817 = 14;
constexpr uint8_t YaesuModelFt990b = 15; // FT-990/2: slow answers, no poll after tuning

extern uint8_t CatRigModel;        // index of the model within its family
extern std::string CivAddressText; // Icom address, two upper-case hexadecimal digits
extern std::string CatFreqText;    // last decoded frequency, MHz, at most 12 characters
extern std::string CatModeText;    // last decoded mode, at most 8 characters
extern bool CatTimedOut;           // the last wait ended without an answer (or the port went away)
extern bool CatBusy;               // a poll is running; the windows' timers skip their tick
extern int32_t CatAnswerWaitTicks; // ticks the last wait allowed
extern int32_t CatLastWaitTicks;   // ticks the last wait used up (for checks)
extern int CatTickMs;              // length of one tick; 100, shorter only in checks

void CatStart();
void CatStop();
void CatPoll();
// Tunes the rig (a frequency of 0 or less leaves it), sets the mode (empty leaves it), then polls.
void CatSetFrequency(const std::string& modeText, double frequency);
void CatParseAnswer();
void CatWaitForAnswer();

// ---- the command sets, as plain functions ----
// "SSB" becomes "USB" above 10 MHz, else "LSB"; other texts are only trimmed.
std::string CatResolveSsb(const std::string& modeText, double frequency);
// The decimal digits of a frequency in MHz (shortest exact form): before and after the point.
void CatFrequencyDigits(double frequency, std::string& integerDigits, std::string& fractionDigits);
std::string IcomFrequencyFrame(uint8_t address, uint8_t model, double frequency);
std::string IcomModeFrame(uint8_t address, const std::string& modeText);
std::string IcomCommandFrame(uint8_t address, uint8_t command);
std::string KenwoodFrequencyCommand(double frequency);
std::string KenwoodModeCommand(const std::string& modeText);
// Empty when the model has no command for the mode.
std::string YaesuModeCommand(uint8_t model, const std::string& modeText);
std::string YaesuFrequencyCommand(uint8_t model, double frequency);
std::string YaesuStatusCommand(uint8_t model);
// Decodes a Yaesu status answer (hexadecimal text); false when the length rule does not hold.
bool YaesuDecodeAnswer(uint8_t model, const std::string& text, std::string& frequency, std::string& mode);
// The byte value of a hexadecimal address text ("58" -> 0x58); 0 when it is none.
uint8_t CivAddressByte(const std::string& text);
