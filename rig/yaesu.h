// Yaesu five-byte commands: four parameter bytes, then the opcode. The older rigs take parameters
// least significant first and answer a status request with a block whose layout is the model's
// own; the FT-847 and its successors (FT-817, FT-857, FT-897) take them most significant first.
// Answers are read from the port's hexadecimal text (two digits per byte, see rs232.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr size_t YaesuCommandLength = 5;
// Opcodes of the FT-847 family.
constexpr uint8_t YaesuOpCatOn = 0x00; // FT-847: CAT on
constexpr uint8_t YaesuOpSetFrequency = 0x01;
constexpr uint8_t YaesuOpReadFrequencyMode = 0x03;
constexpr uint8_t YaesuOpSetMode = 0x07;
constexpr uint8_t YaesuOpCatOff = 0x80; // FT-847: CAT off
// Opcodes of the older rigs.
constexpr uint8_t YaesuOpOldSetFrequency = 0x0A;
constexpr uint8_t YaesuOpOldSetMode = 0x0C;
constexpr uint8_t YaesuOpStatusUpdate = 0x10;
// The status update's parameter: which block the rig sends.
constexpr uint8_t YaesuStatusAll = 0x00;
constexpr uint8_t YaesuStatusCurrentVfo = 0x02;

extern const std::array<const char*, 16> YaesuModelNames;
constexpr uint8_t YaesuModelFt747 = 0;
constexpr uint8_t YaesuModelFt847 = 1;
constexpr uint8_t YaesuModelFt897 = 2;
constexpr uint8_t YaesuModelFt1000mp = 3;
constexpr uint8_t YaesuModelFt100 = 4;
constexpr uint8_t YaesuModelFt757 = 5;
constexpr uint8_t YaesuModelFt840 = 6;
constexpr uint8_t YaesuModelFt857 = 7;
constexpr uint8_t YaesuModelFt890 = 8;
constexpr uint8_t YaesuModelFt900 = 9;
constexpr uint8_t YaesuModelFt920 = 10;
constexpr uint8_t YaesuModelFt990 = 11;
constexpr uint8_t YaesuModelFt1000mp2 = 12;
constexpr uint8_t YaesuModelFt757b = 13;
constexpr uint8_t YaesuModelFt817 = 14;
constexpr uint8_t YaesuModelFt990b = 15; // FT-990/2: slow answers, no poll after tuning

// Sets the mode given by its name. Returns the command, or empty when the model (an index into
// YaesuModelNames) has no command for the mode or is unknown.
std::string YaesuModeCommand(uint8_t model, const std::string& modeText);
// Tunes the rig. Precondition: frequency in MHz below 1 GHz; below 10 Hz is cut. Returns the
// command with four BCD bytes in the model's byte order.
std::string YaesuFrequencyCommand(uint8_t model, double frequency);
// The request for the model's status block; empty for an unknown model.
std::string YaesuStatusCommand(uint8_t model);
// The FT-847's switch of its CAT mode, sent when CAT starts and stops.
std::string YaesuCatOnCommand();
std::string YaesuCatOffCommand();
// Decodes a status answer (hexadecimal text) by the model's layout. Returns false, outputs
// unchanged, for an unknown model or while the text is shorter than the block (or, for models whose
// block has a fixed length, not exactly as long); else true with the frequency in MHz and the mode
// ("-?-" for a code the model does not list).
bool YaesuDecodeAnswer(uint8_t model, const std::string& text, std::string& frequency, std::string& mode);
