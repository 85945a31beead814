/*
 * Writes and reads the semicolon-terminated text commands of a Kenwood rig. Received text passes
 * through KenwoodTakeAnswer, which cuts off one answer at a time, and then
 * KenwoodDecodeInformation, which picks frequency, mode and memory indicator from fixed columns.
 * The mode table serves both directions: its index is the digit sent and the digit received.
 */
#include "rig/kenwood.h"

#include "rig/catdigits.h"

const std::array<const char*, 10> KenwoodModeTable = {"",   "LSB", "USB",  "CW", "FM",
                                                      "AM", "FSK", "CW-R", "",   "FSK-R"};
const std::array<const char*, 5> KenwoodModelNames = {"TS-50", "TS-2000", "TS-480", "TS-570", "TS-870"};

namespace {

constexpr size_t KenwoodFrequencyDigits = 11; // in Hz
constexpr size_t KenwoodMhzDigits = 5;
// The information answer's columns, 0-based: "IF", the frequency, ..., the mode, the memory indicator.
constexpr size_t KenwoodIfFrequencyAt = 2;
constexpr size_t KenwoodIfModeAt = 29;
constexpr size_t KenwoodIfMemoryAt = 30;
constexpr size_t KenwoodIfMinLength = KenwoodIfMemoryAt + 1;
// The memory indicator: VFO A, VFO B (its frequency is not taken), a memory channel, the TS-2000's 3.
constexpr char KenwoodMemoryVfoA = '0';
constexpr char KenwoodMemoryChannel = '2';
constexpr char KenwoodMemoryTs2000Third = '3';
constexpr size_t KenwoodFrequencyTextMax = 12;

} // namespace

std::string KenwoodCommand(const std::string& name) {
    return name + KenwoodTerminator;
}

std::string KenwoodFrequencyCommand(double frequency) {
    std::string integer, fraction;
    CatFrequencyDigits(frequency, integer, fraction);
    // For 14.25 MHz "00014" and "25" join to "0001425", and zeros on the right bring it to eleven
    // digits: "FA00014250000;".
    return KenwoodSetFrequency +
           KenwoodCommand(CatZeroPadRightCut(CatZeroPadLeft(integer, KenwoodMhzDigits) + fraction,
                                             KenwoodFrequencyDigits));
}

std::string KenwoodModeCommand(const std::string& modeText) {
    const std::string mode = modeText == "RTTY" ? "FSK" : modeText;
    std::string digit;
    for (size_t i = 1; i < KenwoodModeTable.size(); ++i)
        if (mode == KenwoodModeTable[i]) digit = std::to_string(i);
    return KenwoodSetMode + KenwoodCommand(digit);
}

bool KenwoodTakeAnswer(std::string& rx, std::string& answer) {
    const size_t p = rx.find(KenwoodTerminator);
    if (p == std::string::npos) return false;
    answer = rx.substr(0, p + 1);
    rx.erase(0, p + 1);
    return true;
}

bool KenwoodDecodeInformation(const std::string& answer, uint8_t model, TKenwoodInformation& info) {
    // The length check comes first, as the fixed columns up to index 30 are read without further
    // tests.
    if (answer.size() < KenwoodIfMinLength || answer.compare(0, 2, KenwoodInformation) != 0) return false;
    const char memory = answer[KenwoodIfMemoryAt];
    info.HasFrequency = memory == KenwoodMemoryVfoA || memory == KenwoodMemoryChannel ||
                        (model == KenwoodModelTs2000 && memory == KenwoodMemoryTs2000Third);
    // Filled even when HasFrequency is false, so a caller must test that flag first. "00014250000"
    // gives "14.250000".
    info.Frequency =
        CatStripLeadingZeros(
            CatInsertPoint(answer.substr(KenwoodIfFrequencyAt, KenwoodFrequencyDigits), KenwoodMhzDigits))
            .substr(0, KenwoodFrequencyTextMax);
    const char mode = answer[KenwoodIfModeAt];
    // The range test keeps the index inside the table; '8' passes it but names no mode and gives
    // an empty text.
    info.Mode = mode >= '1' && mode <= '9' ? KenwoodModeTable[static_cast<size_t>(mode - '0')] : "";
    return true;
}
