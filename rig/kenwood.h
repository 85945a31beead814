// Kenwood text commands (also spoken by Elecraft rigs): two letters, parameters as fixed-width
// decimal digits, ';' at the end. Set commands get no answer; the information answer "IF" carries
// frequency, mode and memory indicator in fixed columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr char KenwoodTerminator = ';';
constexpr const char* KenwoodSetFrequency = "FA";
constexpr const char* KenwoodSetMode = "MD";
constexpr const char* KenwoodInformation = "IF";
constexpr const char* KenwoodIdentify = "ID";

// Indexed by the Kenwood mode digit; entry 0 is unused.
extern const std::array<const char*, 10> KenwoodModeTable;
extern const std::array<const char*, 5> KenwoodModelNames;
constexpr uint8_t KenwoodModelTs2000 = 1;

// A command without parameters (an empty name gives the bare ';' that clears the rig's input).
std::string KenwoodCommand(const std::string& name);
// Tunes VFO A. Precondition: frequency in MHz below 100 GHz. Returns "FA" with eleven digits in Hz.
std::string KenwoodFrequencyCommand(double frequency);
// Sets the mode given by its name in KenwoodModeTable ("RTTY" is the rig's "FSK"); a name not in
// it gives "MD;" without a digit, which the rig ignores.
std::string KenwoodModeCommand(const std::string& modeText);

// Takes the first whole answer (up to and with its ';') off rx into answer. Returns false, rx
// unchanged, while no ';' has arrived.
bool KenwoodTakeAnswer(std::string& rx, std::string& answer);

struct TKenwoodInformation {
    bool HasFrequency = false; // false while the rig is on VFO B
    std::string Frequency;     // MHz without leading zeros, at most 12 characters
    std::string Mode;          // empty for a digit not in KenwoodModeTable
};
// Decodes one answer taken by KenwoodTakeAnswer. Returns false for any answer but a whole "IF"
// answer; else true with info filled. The frequency counts on VFO A and on a memory channel (and on
// the TS-2000's indicator 3), not on VFO B.
bool KenwoodDecodeInformation(const std::string& answer, uint8_t model, TKenwoodInformation& info);
