/*
 * Builds the byte commands that set a Yaesu rig's frequency and mode, and turns its status answers
 * back into a frequency text and a mode name. One table row per model drives the reading side:
 * YaesuStatusCommand takes the request bytes from it, and YaesuDecodeAnswer uses the same row to
 * check the length and choose a decoder. The writing side picks mode codes by model and the byte
 * order through YaesuNewCat. Nothing is remembered between calls, so collecting the received text
 * is up to the caller.
 */
#include "rig/yaesu.h"

#include "engine/globrout.h"
#include "rig/catdigits.h"

#include <algorithm>
#include <utility>
#include <vector>

// The position is the model number, so the order must match both the YaesuModel constants and the
// rows of YaesuModels; a name inserted in the middle would pair the later models with another
// rig's layout.
const std::array<const char*, 16> YaesuModelNames = {
    "FT-747", "FT-847", "FT-897", "FT-1000MP", "FT-100",      "FT-757",   "FT-840", "FT-857",
    "FT-890", "FT-900", "FT-920", "FT-990",    "FT-1000MP/2", "FT-757/2", "FT-817", "FT-990/2"};

namespace {

constexpr size_t YaesuFrequencyDigits = 8; // in 10 Hz
constexpr size_t YaesuMhzDigits = 3;

// How a model's status block holds the frequency and the mode.
enum class TYaesuFreqKind { Digits, HexUnits, Ft1000, Ft757b };
enum class TYaesuModeKind { Codes, Ft747Bits, Ft920 };

using TModeList = std::vector<std::pair<std::string, const char*>>;

// One model's status block; positions are 1-based characters of the hexadecimal text.
struct TYaesuModel {
    uint8_t StatusOp3, StatusOp4; // the status request: 00 00 00 op3 op4
    // Counted in characters, two per byte: 10 is a five-byte block. It must reach the last
    // position the row reads, since no other length check comes before decoding.
    size_t Length;
    bool Exact;
    TYaesuFreqKind FreqKind;
    size_t From, To;
    size_t PointAfter; // Digits
    bool AppendZero;   // Digits: "+0"
    // What one count is worth: at 10, the hexadecimal 15BE68 (1425000) is 14.25 MHz.
    double UnitHz;     // HexUnits
    TYaesuModeKind ModeKind;
    size_t ModeFrom, ModeTo;
    // Each key must be as wide as ModeFrom to ModeTo, two characters or one, because the whole
    // code is compared.
    TModeList Modes;
};

const TModeList Ft847Modes = {{"00", "LSB"}, {"01", "USB"}, {"02", "CW"},   {"03", "CW-R"}, {"04", "AM"},
                              {"08", "FM"},  {"82", "CW"},  {"83", "CW-R"}, {"84", "AM"},   {"88", "FM"}};
const TModeList Ft897Modes = {{"00", "LSB"},  {"01", "USB"},  {"02", "CW"}, {"82", "CW"},
                              {"03", "CW-R"}, {"83", "CW-R"}, {"04", "AM"}, {"06", "WFM"},
                              {"08", "FM"},   {"0A", "RTTY"}, {"0C", "PKT"}};
const TModeList Ft1000Modes = {{"00", "LSB"}, {"01", "USB"}, {"02", "CW"}, {"03", "AM"},
                               {"04", "FM"},  {"05", "FSK"}, {"06", "PKT"}};
const TModeList Ft100Modes = {{"0", "LSB"}, {"1", "USB"},  {"2", "CW"}, {"3", "CW"},
                              {"4", "AM"},  {"5", "RTTY"}, {"6", "FM"}, {"7", "FM"}};
const TModeList Ft757Modes = {{"0", "LSB"}, {"1", "USB"}, {"2", "CW"}, {"3", "CW"}, {"4", "AM"}, {"5", "FM"}};
const TModeList Ft857Modes = {{"00", "LSB"}, {"01", "USB"}, {"02", "CW"}, {"03", "CW-R"},
                              {"04", "AM"},  {"06", "WFM"}, {"08", "FM"}, {"0A", "RTTY"}};
const TModeList Ft890Modes = {{"0", "LSB"}, {"1", "USB"}, {"2", "CW"}, {"3", "AM"}, {"4", "FM"}};
const TModeList Ft990Modes = {{"0", "LSB"}, {"1", "USB"},  {"2", "CW"}, {"3", "AM"},
                              {"4", "FM"},  {"5", "RTTY"}, {"6", "PKT"}};
const TModeList Ft817Modes = {{"00", "LSB"}, {"01", "USB"}, {"02", "CW"},  {"03", "CW"},
                              {"04", "AM"},  {"08", "FM"},  {"0A", "RTTY"}};

// Indexed by the model.
const std::vector<TYaesuModel>& YaesuModels() {
    using F = TYaesuFreqKind;
    using M = TYaesuModeKind;
    constexpr uint8_t all = YaesuStatusAll;
    constexpr uint8_t vfo = YaesuStatusCurrentVfo;
    constexpr uint8_t update = YaesuOpStatusUpdate;
    constexpr uint8_t read = YaesuOpReadFrequencyMode;
    // Built on the first call by copying the mode lists above, so a static initializer in another
    // source file must not call in here: the lists might not be constructed yet.
    static const std::vector<TYaesuModel> models = {
        {all, update, 690, true, F::Digits, 3, 12, 4, false, 0, M::Ft747Bits, 49, 50, {}},        // FT-747
        {all, read, 10, true, F::Digits, 1, 8, 3, true, 0, M::Codes, 9, 10, Ft847Modes},          // FT-847
        {all, read, 10, true, F::Digits, 1, 8, 3, false, 0, M::Codes, 9, 10, Ft897Modes},         // FT-897
        {vfo, update, 32, false, F::Ft1000, 3, 9, 0, false, 0, M::Codes, 15, 16, Ft1000Modes},    // FT-1000MP
        {all, update, 12, false, F::Digits, 3, 10, 4, false, 0, M::Codes, 12, 12, Ft100Modes},    // FT-100
        {all, update, 150, false, F::Digits, 13, 20, 4, false, 0, M::Codes, 20, 20, Ft757Modes},  // FT-757
        {vfo, update, 16, false, F::HexUnits, 5, 10, 0, false, 10, M::Codes, 16, 16, Ft757Modes}, // FT-840
        {all, read, 10, false, F::Digits, 1, 8, 3, true, 0, M::Codes, 9, 10, Ft857Modes},         // FT-857
        {vfo, update, 16, false, F::HexUnits, 5, 10, 0, false, 10, M::Codes, 16, 16, Ft890Modes}, // FT-890
        {vfo, update, 16, false, F::HexUnits, 5, 10, 0, false, 10, M::Codes, 16, 16, Ft890Modes}, // FT-900
        {vfo, update, 16, false, F::HexUnits, 3, 10, 0, false, 1, M::Ft920, 15, 16, {}},          // FT-920
        {vfo, update, 16, false, F::HexUnits, 3, 8, 0, false, 10, M::Codes, 16, 16, Ft990Modes},  // FT-990
        {vfo, update, 32, false, F::HexUnits, 3, 10, 0, false, 0.625, M::Codes, 15, 16,
         Ft1000Modes}, // FT-1000MP/2
        {all, update, 150, false, F::Ft757b, 11, 18, 0, false, 0, M::Codes, 20, 20, Ft757Modes},   // FT-757/2
        {all, read, 10, false, F::Digits, 1, 8, 3, true, 0, M::Codes, 9, 10, Ft817Modes},          // FT-817
        {all, update, 24, false, F::HexUnits, 11, 16, 0, false, 10, M::Codes, 24, 24, Ft990Modes}, // FT-990/2
    };
    return models;
}

// The FT-847 and its successors take the mode in the first byte and the frequency most significant
// byte first.
bool YaesuNewCat(uint8_t model) {
    return model == YaesuModelFt847 || model == YaesuModelFt897 || model == YaesuModelFt857 ||
           model == YaesuModelFt817;
}

// With the FT-847 row, 01425000 gains a zero, gets its point after three digits (014.250000) and
// loses the leading zero: 14.250000. The added zero lengthens the text, not the resolution.
std::string DecodeDigits(const std::string& text, const TYaesuModel& m) {
    std::string digits = CatChars(text, m.From, m.To);
    if (m.AppendZero) digits += '0';
    return CatStripLeadingZeros(CatInsertPoint(digits, m.PointAfter));
}

// Reads the characters as one unsigned number, most significant digit first; a negative result of
// CatHexDigit counts as 0. Eight digits still fit exactly in a double, so only the scaling can
// round.
std::string DecodeHexUnits(const std::string& text, size_t from, size_t to, double unitHz) {
    double v = 0;
    for (char c : CatChars(text, from, to))
        v = v * 16 + std::max(CatHexDigit(c), 0);
    return RealToStr(v * unitHz / 1e6);
}

// The FT-1000MP reports some ranges scaled by 16 and wrapped; each range maps back.
std::string DecodeFt1000(const std::string& text) {
    double v = 0;
    for (char c : CatChars(text, 3, 9))
        v = v * 16 + std::max(CatHexDigit(c), 0);
    std::string digits = CatZeroPadLeft(std::to_string(static_cast<long long>(v)), 8) + "0";
    const std::string t = CatStripLeadingZeros(CatInsertPoint(digits, 3));
    const double f = StrToReal(t);
    double g = f;
    static constexpr double ranges[10][3] = {
        {0.00625, 0.11249, 0},           {10.59826, 10.642, 167.77216},    {21.12777, 21.22151, 335.54432},
        {31.70728, 31.92602, 503.31648}, {42.41179, 42.59928, 671.08864},  {53.08505, 53.33504, 838.8608},
        {63.82081, 64.0708, 1006.63296}, {74.55657, 74.74406, 1174.40512}, {85.22983, 85.47982, 1342.17728},
        {95.96559, 96.24684, 1509.94944}};
    // Each offset is the row's index times 167.77216, which is 2 to the 24th steps of 10 Hz in
    // MHz. A reading of 10.6 falls in the second row and becomes 10.6 * 16 - 167.77216 = 1.82784.
    // The test uses f and the result goes to g, so a mapped value cannot match a later row.
    for (const auto& r : ranges)
        if (r[0] <= f && f <= r[1]) g = f * 16 - r[2];
    return RealToStr(g);
}

std::string DecodeYaesuMode(const std::string& text, const TYaesuModel& m) {
    const std::string code = CatChars(text, m.ModeFrom, m.ModeTo);
    if (m.ModeKind == TYaesuModeKind::Ft747Bits) {
        int bits = 0;
        for (char c : code)
            bits = bits * 16 + std::max(CatHexDigit(c), 0);
        static constexpr std::pair<int, const char*> flags[] = {
            {1, "FM"}, {2, "AM"}, {4, "CW"}, {8, "USB"}, {16, "LSB"}};
        // The lowest set bit wins when several are set, because the list runs from 1 upwards: 0C
        // holds 4 and 8 and gives CW.
        for (const auto& [bit, name] : flags)
            if ((bits & bit) != 0) return name;
        return "-?-";
    }
    if (m.ModeKind == TYaesuModeKind::Ft920) {
        std::string mode = "-?-";
        // Only the second digit counts here, so 00 and 10 both give LSB; the size test keeps
        // code[1] from being read in a shorter code.
        switch (code.size() == 2 ? code[1] : ' ') {
        case '0':
            mode = "LSB";
            break;
        case '1':
            mode = "CW";
            break;
        case '2':
            mode = "AM";
            break;
        case '3':
            mode = "FM";
            break;
        default:
            break;
        }
        // Must follow the switch, which has already taken the 0 of 40 for LSB.
        if (code == "40") mode = "USB";
        return mode;
    }
    for (const auto& [key, name] : m.Modes)
        if (key == code) return name;
    return "-?-";
}

} // namespace

// Picks the model's code list, then places the code by byte order: USB is 01 00 00 00 07 for the
// FT-847 and 00 00 00 01 0C for the FT-840. Names that only the status lists know, such as CW-R or
// WFM, give an empty command.
std::string YaesuModeCommand(uint8_t model, const std::string& modeText) {
    using TCodes = std::vector<std::pair<const char*, int>>;
    static const TCodes ft847 = {{"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02}, {"AM", 0x04}, {"FM", 0x08}};
    static const TCodes ft897 = {{"LSB", 0x00}, {"USB", 0x01},  {"CW", 0x02}, {"AM", 0x04},
                                 {"FM", 0x08},  {"RTTY", 0x0A}, {"PKT", 0x0C}};
    // These are not the status codes: the FT-890 reports AM as 3 and FM as 4 but is set with 04
    // and 06, so the two kinds of table cannot be merged.
    static const TCodes plain = {{"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02}, {"AM", 0x04}, {"FM", 0x06}};
    static const TCodes ft100 = {{"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02},
                                 {"AM", 0x04},  {"FM", 0x06},  {"RTTY", 0x05}};
    static const TCodes ft757 = {{"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02}, {"AM", 0x04}, {"FM", 0x05}};
    static const TCodes hf = {{"LSB", 0x00}, {"USB", 0x01},  {"CW", 0x02}, {"AM", 0x04},
                              {"FM", 0x06},  {"RTTY", 0x08}, {"PKT", 0x0A}};
    const TCodes* codes = nullptr;
    switch (model) {
    case YaesuModelFt847:
        codes = &ft847;
        break;
    case YaesuModelFt897:
    case YaesuModelFt857:
    case YaesuModelFt817:
        codes = &ft897;
        break;
    case YaesuModelFt747:
    case YaesuModelFt840:
    case YaesuModelFt890:
    case YaesuModelFt900:
        codes = &plain;
        break;
    case YaesuModelFt100:
        codes = &ft100;
        break;
    case YaesuModelFt757:
    case YaesuModelFt757b:
        codes = &ft757;
        break;
    case YaesuModelFt1000mp:
    case YaesuModelFt920:
    case YaesuModelFt990:
    case YaesuModelFt1000mp2:
    case YaesuModelFt990b:
        codes = &hf;
        break;
    default:
        return "";
    }
    for (const auto& [name, code] : *codes)
        if (modeText == name)
            return YaesuNewCat(model) ? CatBytes({code, 0, 0, 0, YaesuOpSetMode})
                                      : CatBytes({0, 0, 0, code, YaesuOpOldSetMode});
    return "";
}

// 14.25 MHz gives the digits 01425000: padding the whole MHz to three places fixes where the point
// falls, and the fraction is filled or cut to fit. The FT-847 gets 01 42 50 00 01, the FT-840 00
// 50 42 01 0A; the opcode is added after the reversal and so stays last.
std::string YaesuFrequencyCommand(uint8_t model, double frequency) {
    std::string integer, fraction;
    CatFrequencyDigits(frequency, integer, fraction);
    const std::string digits =
        CatZeroPadRightCut(CatZeroPadLeft(integer, YaesuMhzDigits) + fraction, YaesuFrequencyDigits);
    std::string bytes;
    for (size_t i = 0; i < YaesuFrequencyDigits; i += 2)
        bytes += CatPackBcd(digits[i], digits[i + 1]);
    if (YaesuNewCat(model)) return bytes + static_cast<char>(YaesuOpSetFrequency);
    // The older rigs: least significant first.
    return std::string(bytes.rbegin(), bytes.rend()) + static_cast<char>(YaesuOpOldSetFrequency);
}

std::string YaesuStatusCommand(uint8_t model) {
    if (model >= YaesuModels().size()) return "";
    const TYaesuModel& m = YaesuModels()[model];
    return CatBytes({0, 0, 0, m.StatusOp3, m.StatusOp4});
}

// All five bytes are zero, so a sender must go by the string's size and not by a terminating zero.
std::string YaesuCatOnCommand() {
    return CatBytes({0, 0, 0, 0, YaesuOpCatOn});
}

std::string YaesuCatOffCommand() {
    return CatBytes({0, 0, 0, 0, YaesuOpCatOff});
}

bool YaesuDecodeAnswer(uint8_t model, const std::string& text, std::string& frequency, std::string& mode) {
    if (model >= YaesuModels().size()) return false;
    const TYaesuModel& m = YaesuModels()[model];
    // Checked before either output is written, so an incomplete block leaves both as they were and
    // the caller can try again once more text has arrived.
    if (m.Exact ? text.size() != m.Length : text.size() < m.Length) return false;
    switch (m.FreqKind) {
    case TYaesuFreqKind::Digits:
        frequency = DecodeDigits(text, m);
        break;
    case TYaesuFreqKind::HexUnits:
        frequency = DecodeHexUnits(text, m.From, m.To, m.UnitHz);
        break;
    case TYaesuFreqKind::Ft1000:
        frequency = DecodeFt1000(text);
        break;
    case TYaesuFreqKind::Ft757b:
        // The bytes come least significant first, and the point falls inside the byte at 15 and
        // 16: 00504201 in positions 11 to 18 is put together as 014.25000 and stripped to
        // 14.25000.
        frequency =
            CatStripLeadingZeros(CatChars(text, 17, 18) + CatChars(text, 15, 15) + "." +
                                 CatChars(text, 16, 16) + CatChars(text, 13, 14) + CatChars(text, 11, 12));
        break;
    }
    mode = DecodeYaesuMode(text, m);
    return true;
}
