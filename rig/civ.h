// Icom CI-V framing: FE FE <to> <from> <command> [data] FD on a shared bus. Frequencies travel as
// packed BCD, least significant byte first. Answers are read from the port's hexadecimal text
// (two digits per byte, see rs232.h), so the decoders take text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr uint8_t IcomPreamble = 0xFE;      // twice at the start of every frame
constexpr uint8_t IcomEndOfMessage = 0xFD;  // last byte of every frame
constexpr uint8_t IcomController = 0xE0;    // our address on the bus
constexpr uint8_t IcomReadFrequency = 0x03; // also the command byte of the rig's answer
constexpr uint8_t IcomReadMode = 0x04;      // also the command byte of the rig's answer
constexpr uint8_t IcomSetFrequency = 0x05;
constexpr uint8_t IcomSetMode = 0x06;
constexpr uint8_t IcomRefused = 0xFA;     // the rig's "NG": command unknown or wrong
constexpr uint8_t IcomNoFrequency = 0xFF; // frequency data of a rig that shows none

constexpr uint8_t IcomModel735 = 16; // the one model with four frequency bytes
// Indexed by the CI-V mode code.
extern const std::array<const char*, 9> IcomModeTable;

// A command without data to the rig at address. Returns the whole frame.
std::string IcomCommandFrame(uint8_t address, uint8_t command);
// Tunes the rig at address. Precondition: frequency in MHz; 1 GHz and above wrap to their last four
// MHz digits, below 1 Hz is cut. Returns five BCD bytes of data (four for the IC-735 model).
std::string IcomFrequencyFrame(uint8_t address, uint8_t model, double frequency);
// Sets the mode given by its name in IcomModeTable; a name not in it selects LSB (code 0).
std::string IcomModeFrame(uint8_t address, const std::string& modeText);
// The byte value of a hexadecimal address text ("58" -> 0x58); 0 when it is none.
uint8_t CivAddressByte(const std::string& text);

// One frame taken off the received text.
enum class TIcomFrameKind {
    Answer,     // from the rig at our address to us; Body holds command and data
    Passing,    // another CI-V frame: the echo of our own command, a broadcast, another rig's talk
    Unreadable, // not CI-V at all: line noise, a wrong baud rate
};
struct TIcomFrame {
    TIcomFrameKind Kind = TIcomFrameKind::Unreadable;
    std::string Body; // hexadecimal text after the four address bytes, without the end byte
};

// Precondition: rx is the port's hexadecimal text, addressText the rig's address as two upper-case
// digits. Returns false (rx unchanged) while no end byte has arrived; else takes the first frame
// with its end byte off rx and returns true. The end is searched on byte boundaries, so a data byte
// like FF before FD is not cut in its middle.
bool IcomTakeFrame(std::string& rx, const std::string& addressText, TIcomFrame& frame);
// The frequency of a read-frequency answer's data (hexadecimal, least significant byte first) in
// MHz without leading zeros, at most 12 characters; fourBytes for the IC-735's shorter layout.
// A rig that shows no frequency (data FF) gives ".      ".
std::string IcomDecodeFrequency(const std::string& data, bool fourBytes);
// The mode name of a read-mode answer's first data byte (two hexadecimal digits); "-?-" when the
// code is not in IcomModeTable.
std::string IcomDecodeMode(const std::string& code);
