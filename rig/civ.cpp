/*
 * Builds the frames sent to an Icom rig and takes received ones apart. Outgoing frames are raw
 * bytes, while incoming ones are hexadecimal text with two characters per byte, so their lengths
 * differ by a factor of two. IcomTakeFrame cuts a frame off the buffer and sorts it by its address
 * bytes; the data of an Answer then goes to the decoders.
 */
#include "rig/civ.h"

#include "rig/catdigits.h"

#include <algorithm>

const std::array<const char*, 9> IcomModeTable = {"LSB", "USB", "AM",   "CW",    "RTTY",
                                                  "FM",  "WFM", "CW-R", "RTTY-R"};

namespace {

constexpr size_t IcomHeadDigits = 8; // preamble twice, to, from: four bytes of text
constexpr int IcomFrequencyDigits = 10;
constexpr size_t IcomMhzDigits = 4;    // 1 GHz .. 1 MHz
constexpr size_t IcomMhzDigits735 = 2; // 10 MHz .. 1 MHz
constexpr size_t IcomFrequencyTextMax = 12;

} // namespace

uint8_t CivAddressByte(const std::string& text) {
    int value = 0;
    for (char c : text) {
        const int d = CatHexDigit(c);
        if (d < 0) return 0;
        // Only the last two digits count: "158" gives 0x58.
        value = (value * 16 + d) & 0xFF;
    }
    return static_cast<uint8_t>(value);
}

std::string IcomCommandFrame(uint8_t address, uint8_t command) {
    return CatBytes({IcomPreamble, IcomPreamble, address, IcomController, command, IcomEndOfMessage});
}

std::string IcomFrequencyFrame(uint8_t address, uint8_t model, double frequency) {
    std::string integer, fraction;
    CatFrequencyDigits(frequency, integer, fraction);
    integer = CatZeroPadLeft(integer, IcomMhzDigits);
    // Keeps the last four MHz digits: 14 becomes "0014", 10368 becomes "0368".
    integer = integer.substr(integer.size() - IcomMhzDigits);
    const std::string digits = integer + CatZeroPadRightCut(fraction, 6); // 1 GHz .. 1 Hz
    std::string frame = CatBytes({IcomPreamble, IcomPreamble, address, IcomController, IcomSetFrequency});
    // The four-byte layout leaves out the last pair sent, 1 GHz and 100 MHz.
    const int bytes = model == IcomModel735 ? 4 : 5;
    for (int i = 0; i < bytes; ++i) {
        // For 14.25 MHz the digits are "0014250000"; low runs 9, 7, 5, 3, 1 and the data bytes
        // become 00 00 25 14 00.
        const size_t low = IcomFrequencyDigits - 1 - 2 * static_cast<size_t>(i); // least significant first
        frame += CatPackBcd(digits[low - 1], digits[low]);
    }
    return frame + static_cast<char>(IcomEndOfMessage);
}

std::string IcomModeFrame(uint8_t address, const std::string& modeText) {
    int code = 0; // an unknown mode selects LSB
    for (size_t i = 0; i < IcomModeTable.size(); ++i)
        if (modeText == IcomModeTable[i]) code = static_cast<int>(i);
    return CatBytes(
        {IcomPreamble, IcomPreamble, address, IcomController, IcomSetMode, code, IcomEndOfMessage});
}

bool IcomTakeFrame(std::string& rx, const std::string& addressText, TIcomFrame& frame) {
    const std::string endText = CatHexText(IcomEndOfMessage);
    size_t end = std::string::npos;
    // Steps by whole bytes: in "5FD0" the characters "FD" at offset 1 are no end byte.
    for (size_t i = 0; i + 1 < rx.size(); i += 2)
        if (rx.compare(i, 2, endText) == 0) {
            end = i;
            break;
        }
    if (end == std::string::npos) return false;
    const std::string preamble = CatHexText(IcomPreamble) + CatHexText(IcomPreamble);
    const std::string head = rx.substr(0, std::min(IcomHeadDigits, end));
    frame.Body = end > IcomHeadDigits ? rx.substr(IcomHeadDigits, end - IcomHeadDigits) : "";
    // The echo of our own command has the two addresses the other way round, for example FE FE 58
    // E0 against FE FE E0 58 in an answer, and so counts as Passing.
    if (head == preamble + CatHexText(IcomController) + addressText)
        frame.Kind = TIcomFrameKind::Answer;
    else if (head.compare(0, preamble.size(), preamble) == 0)
        frame.Kind = TIcomFrameKind::Passing;
    else
        frame.Kind = TIcomFrameKind::Unreadable;
    rx.erase(0, end + endText.size());
    return true;
}

std::string IcomDecodeFrequency(const std::string& data, bool fourBytes) {
    std::string reversed;
    for (size_t i = data.size(); i >= 2; i -= 2)
        reversed += data.substr(i - 2, 2);
    if (reversed == CatHexText(IcomNoFrequency)) return ".      ";
    // The point goes in before the zeros come off: "0014250000" becomes "0014.250000", then
    // "14.250000". Stripping first would shift the point.
    return CatStripLeadingZeros(CatInsertPoint(reversed, fourBytes ? IcomMhzDigits735 : IcomMhzDigits))
        .substr(0, IcomFrequencyTextMax);
}

std::string IcomDecodeMode(const std::string& code) {
    if (code.size() == 2 && code[0] == '0' && code[1] >= '0' && code[1] <= '8')
        return IcomModeTable[static_cast<size_t>(code[1] - '0')];
    return "-?-";
}
