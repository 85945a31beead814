#include "rig/cat.h"

#include "core/messages.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <charconv>
#include <chrono>
#include <utility>
#include <vector>

const std::array<const char*, 9> IcomModeTable = {"LSB", "USB", "AM",   "CW",    "RTTY",
                                                  "FM",  "WFM", "CW-R", "RTTY-R"};
const std::array<const char*, 10> KenwoodModeTable = {"",   "LSB", "USB",  "CW", "FM",
                                                      "AM", "FSK", "CW-R", "",   "FSK-R"};
const std::array<const char*, 5> KenwoodModelNames = {"TS-50", "TS-2000", "TS-480", "TS-570", "TS-870"};
const std::array<const char*, 16> YaesuModelNames = {
    "FT-747", "FT-847", "FT-897", "FT-1000MP", "FT-100",      "FT-757",   "FT-840", "FT-857",
    "FT-890", "FT-900", "FT-920", "FT-990",    "FT-1000MP/2", "FT-757/2", "FT-817", "FT-990/2"};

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

// CI-V framing.
constexpr char IcomPreamble = '\xFE';
constexpr char IcomEndOfMessage = '\xFD';
constexpr char IcomController = '\xE0';
constexpr uint8_t IcomSetFrequency = 0x05;
constexpr uint8_t IcomSetMode = 0x06;
constexpr uint8_t IcomReadFrequency = 0x03;
constexpr uint8_t IcomReadMode = 0x04;
const char* const IcomRefusalText = "Komando wird nicht unterst\xFCtzt oder ist falsch!";

// Longest the poll waits for input that is still arriving before it asks.
constexpr int DrainLimitMs = 1000;

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Characters a..b (1-based, inclusive) of text; shorter when the text is.
std::string Chars(const std::string& text, size_t a, size_t b) {
    if (a < 1 || a > text.size() || b < a) return "";
    return text.substr(a - 1, std::min(b, text.size()) - a + 1);
}

std::string StripLeadingZeros(const std::string& text) {
    const size_t p = text.find_first_not_of('0');
    return p == std::string::npos ? "" : text.substr(p);
}

std::string InsertPoint(const std::string& digits, size_t after) {
    if (digits.size() < after) return digits;
    return digits.substr(0, after) + "." + digits.substr(after);
}

// Two decimal digits per byte, the higher in the upper half.
char PackBcd(char high, char low) {
    return static_cast<char>(((high - '0') << 4) | (low - '0'));
}

std::string ZeroPadLeft(const std::string& text, size_t n) {
    return text.size() >= n ? text : std::string(n - text.size(), '0') + text;
}

std::string ZeroPadRightCut(const std::string& text, size_t n) {
    return text.size() >= n ? text.substr(0, n) : text + std::string(n - text.size(), '0');
}

// Dispatches the GUI's events while the port still has input that the reader has to deliver;
// bounded, as a rig that never stops talking must not hold the program.
void DrainPendingInput() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(DrainLimitMs);
    while (CatPortOpen && Rs232InQueueCount() > 0 && std::chrono::steady_clock::now() < until) {
        if (QCoreApplication::instance() == nullptr) break;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// ---- Yaesu models ----
enum class TYaesuFreqKind { Digits, HexUnits, Ft1000, Ft757b };
enum class TYaesuModeKind { Codes, Ft747Bits, Ft920 };

struct TYaesuModel {
    int StatusOp3, StatusOp4; // the status command: 00 00 00 op3 op4
    size_t Length;
    bool Exact;
    TYaesuFreqKind FreqKind;
    size_t From, To;
    size_t PointAfter; // Digits
    bool AppendZero;   // Digits: "+0"
    double UnitHz;     // HexUnits
    TYaesuModeKind ModeKind;
    size_t ModeFrom, ModeTo;
    std::vector<std::pair<std::string, const char*>> Modes;
};

using TModeList = std::vector<std::pair<std::string, const char*>>;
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

const std::vector<TYaesuModel>& YaesuModels() {
    using F = TYaesuFreqKind;
    using M = TYaesuModeKind;
    static const std::vector<TYaesuModel> models = {
        {0x00, 0x10, 690, true, F::Digits, 3, 12, 4, false, 0, M::Ft747Bits, 49, 50, {}},        // FT-747
        {0x00, 0x03, 10, true, F::Digits, 1, 8, 3, true, 0, M::Codes, 9, 10, Ft847Modes},        // FT-847
        {0x00, 0x03, 10, true, F::Digits, 1, 8, 3, false, 0, M::Codes, 9, 10, Ft897Modes},       // FT-897
        {0x02, 0x10, 32, false, F::Ft1000, 3, 9, 0, false, 0, M::Codes, 15, 16, Ft1000Modes},    // FT-1000MP
        {0x00, 0x10, 12, false, F::Digits, 3, 10, 4, false, 0, M::Codes, 12, 12, Ft100Modes},    // FT-100
        {0x00, 0x10, 150, false, F::Digits, 13, 20, 4, false, 0, M::Codes, 20, 20, Ft757Modes},  // FT-757
        {0x02, 0x10, 16, false, F::HexUnits, 5, 10, 0, false, 10, M::Codes, 16, 16, Ft757Modes}, // FT-840
        {0x00, 0x03, 10, false, F::Digits, 1, 8, 3, true, 0, M::Codes, 9, 10, Ft857Modes},       // FT-857
        {0x02, 0x10, 16, false, F::HexUnits, 5, 10, 0, false, 10, M::Codes, 16, 16, Ft890Modes}, // FT-890
        {0x02, 0x10, 16, false, F::HexUnits, 5, 10, 0, false, 10, M::Codes, 16, 16, Ft890Modes}, // FT-900
        {0x02, 0x10, 16, false, F::HexUnits, 3, 10, 0, false, 1, M::Ft920, 15, 16, {}},          // FT-920
        {0x02, 0x10, 16, false, F::HexUnits, 3, 8, 0, false, 10, M::Codes, 16, 16, Ft990Modes},  // FT-990
        {0x02, 0x10, 32, false, F::HexUnits, 3, 10, 0, false, 0.625, M::Codes, 15, 16,
         Ft1000Modes},                                                                          // FT-1000MP/2
        {0x00, 0x10, 150, false, F::Ft757b, 11, 18, 0, false, 0, M::Codes, 20, 20, Ft757Modes}, // FT-757/2
        {0x00, 0x03, 10, false, F::Digits, 1, 8, 3, true, 0, M::Codes, 9, 10, Ft817Modes},      // FT-817
        {0x00, 0x10, 24, false, F::HexUnits, 11, 16, 0, false, 10, M::Codes, 24, 24, Ft990Modes}, // FT-990/2
    };
    return models;
}

// The FT-847 and its successors (FT-817, FT-857, FT-897) take the mode in the first byte with opcode 07
// and the frequency most significant byte first with opcode 01.
bool YaesuNewCat(uint8_t model) {
    return model == YaesuModelFt847 || model == YaesuModelFt897 || model == YaesuModelFt857 ||
           model == YaesuModelFt817;
}

std::string DecodeDigits(const std::string& text, const TYaesuModel& m) {
    std::string digits = Chars(text, m.From, m.To);
    if (m.AppendZero) digits += '0';
    return StripLeadingZeros(InsertPoint(digits, m.PointAfter));
}

std::string DecodeHexUnits(const std::string& text, size_t from, size_t to, double unitHz) {
    double v = 0;
    for (char c : Chars(text, from, to))
        v = v * 16 + std::max(HexDigit(c), 0);
    return RealToStr(v * unitHz / 1e6);
}

// The FT-1000MP reports some ranges scaled by 16 and wrapped; each range maps back.
std::string DecodeFt1000(const std::string& text) {
    double v = 0;
    for (char c : Chars(text, 3, 9))
        v = v * 16 + std::max(HexDigit(c), 0);
    std::string digits = ZeroPadLeft(std::to_string(static_cast<long long>(v)), 8) + "0";
    const std::string t = StripLeadingZeros(InsertPoint(digits, 3));
    const double f = StrToReal(t);
    double g = f;
    static constexpr double ranges[10][3] = {
        {0.00625, 0.11249, 0},           {10.59826, 10.642, 167.77216},    {21.12777, 21.22151, 335.54432},
        {31.70728, 31.92602, 503.31648}, {42.41179, 42.59928, 671.08864},  {53.08505, 53.33504, 838.8608},
        {63.82081, 64.0708, 1006.63296}, {74.55657, 74.74406, 1174.40512}, {85.22983, 85.47982, 1342.17728},
        {95.96559, 96.24684, 1509.94944}};
    for (const auto& r : ranges)
        if (r[0] <= f && f <= r[1]) g = f * 16 - r[2];
    return RealToStr(g);
}

std::string DecodeYaesuMode(const std::string& text, const TYaesuModel& m) {
    const std::string code = Chars(text, m.ModeFrom, m.ModeTo);
    if (m.ModeKind == TYaesuModeKind::Ft747Bits) {
        int bits = 0;
        for (char c : code)
            bits = bits * 16 + std::max(HexDigit(c), 0);
        static constexpr std::pair<int, const char*> flags[] = {
            {1, "FM"}, {2, "AM"}, {4, "CW"}, {8, "USB"}, {16, "LSB"}};
        for (const auto& [bit, name] : flags)
            if ((bits & bit) != 0) return name;
        return "-?-";
    }
    if (m.ModeKind == TYaesuModeKind::Ft920) {
        std::string mode = "-?-";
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
        if (code == "40") mode = "USB";
        return mode;
    }
    for (const auto& [key, name] : m.Modes)
        if (key == code) return name;
    return "-?-";
}

void ParseIcom() {
    // Frames end at an FD byte: the search goes by byte pairs, so that a data byte like FF
    // followed by the end byte is not cut in its middle.
    for (;;) {
        size_t end = std::string::npos;
        for (size_t i = 0; i + 1 < CatRxText.size(); i += 2)
            if (CatRxText[i] == 'F' && CatRxText[i + 1] == 'D') {
                end = i;
                break;
            }
        if (end == std::string::npos) return;
        const std::string head = CatRxText.substr(0, std::min<size_t>(8, end));
        const std::string body = end > 8 ? CatRxText.substr(8, end - 8) : "";
        if (head == "FEFEE0" + CivAddressText) {
            if (body == "FA") ShowInfo(IcomRefusalText);
            const std::string command = body.substr(0, 2);
            if (command == "03") {
                const std::string data = body.substr(2);
                std::string reversed;
                for (size_t i = data.size(); i >= 2; i -= 2)
                    reversed += data.substr(i - 2, 2);
                if (reversed == "FF") {
                    CatFreqText = ".      ";
                } else {
                    const bool model735 = CatRigModel < IcomModelTable.size() &&
                                          std::string(IcomModelTable[CatRigModel].Name) == "735";
                    CatFreqText = StripLeadingZeros(InsertPoint(reversed, model735 ? 2 : 4)).substr(0, 12);
                }
            } else if (command == "04") {
                const std::string code = body.substr(2, 2);
                CatModeText = "-?-";
                if (code.size() == 2 && code[0] == '0' && code[1] >= '0' && code[1] <= '8')
                    CatModeText = IcomModeTable[static_cast<size_t>(code[1] - '0')];
            }
            SignalCatAnswerEvent();
        } else if (head.compare(0, 4, "FEFE") != 0) {
            // Unreadable data ends the wait; the echo of our own command and broadcasts do not.
            SignalCatAnswerEvent();
        }
        CatRxText.erase(0, end + 2);
    }
}

void ParseKenwood() {
    size_t p;
    while ((p = CatRxText.find(';')) != std::string::npos) {
        const std::string answer = CatRxText.substr(0, p + 1);
        const std::string key = answer.substr(0, 2);
        const bool bare = answer.size() >= 3 && answer[2] == ';';
        if (!bare && key == "IF" && answer.size() >= 31) {
            const char memory = answer[30];
            const std::string f = StripLeadingZeros(InsertPoint(answer.substr(2, 11), 5));
            if (memory == '0' || memory == '2' || (CatRigModel == KenwoodModelTs2000 && memory == '3'))
                CatFreqText = f.substr(0, 12);
            const char mode = answer[29];
            CatModeText = mode >= '1' && mode <= '9' ? KenwoodModeTable[static_cast<size_t>(mode - '0')] : "";
        }
        CatRxText.erase(0, p + 1);
        SignalCatAnswerEvent();
    }
}

void ParseYaesu() {
    std::string frequency, mode;
    if (!YaesuDecodeAnswer(CatRigModel, CatRxText, frequency, mode)) return;
    CatFreqText = frequency.substr(0, 12);
    CatModeText = mode.substr(0, 8);
    SignalCatAnswerEvent();
}

} // namespace

// ---- command sets ----

std::string CatResolveSsb(const std::string& modeText, double frequency) {
    const std::string mode = TrimWhite(modeText);
    if (mode == "SSB") return frequency > 10 ? "USB" : "LSB";
    return mode;
}

void CatFrequencyDigits(double frequency, std::string& integerDigits, std::string& fractionDigits) {
    integerDigits.clear();
    fractionDigits.clear();
    if (!(frequency > 0)) return;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, frequency, std::chars_format::fixed);
    if (result.ec != std::errc()) return;
    const std::string text(buffer, result.ptr);
    const size_t point = text.find_first_of(".,");
    integerDigits = text.substr(0, point);
    if (point != std::string::npos) fractionDigits = text.substr(point + 1);
}

uint8_t CivAddressByte(const std::string& text) {
    int value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return 0;
        value = (value * 16 + d) & 0xFF;
    }
    return static_cast<uint8_t>(value);
}

std::string IcomCommandFrame(uint8_t address, uint8_t command) {
    return Bytes({0xFE, 0xFE, address, 0xE0, command, 0xFD});
}

std::string IcomFrequencyFrame(uint8_t address, uint8_t model, double frequency) {
    std::string integer, fraction;
    CatFrequencyDigits(frequency, integer, fraction);
    integer = ZeroPadLeft(integer, 4);
    integer = integer.substr(integer.size() - 4);                      // 1 GHz .. 1 MHz
    const std::string digits = integer + ZeroPadRightCut(fraction, 6); // 1 GHz .. 1 Hz
    std::string frame = {IcomPreamble, IcomPreamble, static_cast<char>(address), IcomController,
                         static_cast<char>(IcomSetFrequency)};
    const int bytes = model == IcomModel735 ? 4 : 5;
    for (int i = 0; i < bytes; ++i) {
        const size_t low = 9 - 2 * static_cast<size_t>(i); // least significant pair first
        frame += PackBcd(digits[low - 1], digits[low]);
    }
    return frame + IcomEndOfMessage;
}

std::string IcomModeFrame(uint8_t address, const std::string& modeText) {
    int code = 0; // an unknown mode selects LSB
    for (size_t i = 0; i < IcomModeTable.size(); ++i)
        if (modeText == IcomModeTable[i]) code = static_cast<int>(i);
    return Bytes({0xFE, 0xFE, address, 0xE0, IcomSetMode, code, 0xFD});
}

std::string KenwoodFrequencyCommand(double frequency) {
    std::string integer, fraction;
    CatFrequencyDigits(frequency, integer, fraction);
    return "FA" + ZeroPadRightCut(ZeroPadLeft(integer, 5) + fraction, 11) + ";";
}

std::string KenwoodModeCommand(const std::string& modeText) {
    const std::string mode = modeText == "RTTY" ? "FSK" : modeText;
    std::string digit;
    for (size_t i = 1; i <= 9; ++i)
        if (mode == KenwoodModeTable[i]) digit = std::to_string(i);
    return "MD" + digit + ";";
}

std::string YaesuModeCommand(uint8_t model, const std::string& modeText) {
    using TCodes = std::vector<std::pair<const char*, int>>;
    static const TCodes ft847 = {{"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02}, {"AM", 0x04}, {"FM", 0x08}};
    static const TCodes ft897 = {{"LSB", 0x00}, {"USB", 0x01},  {"CW", 0x02}, {"AM", 0x04},
                                 {"FM", 0x08},  {"RTTY", 0x0A}, {"PKT", 0x0C}};
    static const TCodes plain = {{"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02}, {"AM", 0x04}, {"FM", 0x06}};
    static const TCodes ft100 = {{"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02},
                                 {"AM", 0x04},  {"FM", 0x06},  {"RTTY", 0x05}};
    static const TCodes ft757 = {{"LSB", 0x00}, {"USB", 0x01}, {"CW", 0x02}, {"AM", 0x04}, {"FM", 0x05}};
    static const TCodes hf = {{"LSB", 0x00}, {"USB", 0x01},  {"CW", 0x02}, {"AM", 0x04},
                              {"FM", 0x06},  {"RTTY", 0x08}, {"PKT", 0x0A}};
    const TCodes* codes = nullptr;
    switch (model) {
    case 1:
        codes = &ft847;
        break;
    case 2:
    case 7:
    case 14:
        codes = &ft897;
        break;
    case 0:
    case 6:
    case 8:
    case 9:
        codes = &plain;
        break;
    case 4:
        codes = &ft100;
        break;
    case 5:
    case 13:
        codes = &ft757;
        break;
    case 3:
    case 10:
    case 11:
    case 12:
    case 15:
        codes = &hf;
        break;
    default:
        return "";
    }
    for (const auto& [name, code] : *codes)
        if (modeText == name)
            return YaesuNewCat(model) ? Bytes({code, 0, 0, 0, 0x07}) : Bytes({0, 0, 0, code, 0x0C});
    return "";
}

std::string YaesuFrequencyCommand(uint8_t model, double frequency) {
    std::string integer, fraction;
    CatFrequencyDigits(frequency, integer, fraction);
    const std::string digits = ZeroPadRightCut(ZeroPadLeft(integer, 3) + fraction, 8); // 10 Hz units
    std::string bytes;
    for (size_t i = 0; i < 8; i += 2)
        bytes += PackBcd(digits[i], digits[i + 1]);
    if (YaesuNewCat(model)) return bytes + '\x01';
    return std::string(bytes.rbegin(), bytes.rend()) + '\x0A'; // the older rigs: least significant first
}

std::string YaesuStatusCommand(uint8_t model) {
    if (model >= YaesuModels().size()) return "";
    const TYaesuModel& m = YaesuModels()[model];
    return Bytes({0, 0, 0, m.StatusOp3, m.StatusOp4});
}

bool YaesuDecodeAnswer(uint8_t model, const std::string& text, std::string& frequency, std::string& mode) {
    if (model >= YaesuModels().size()) return false;
    const TYaesuModel& m = YaesuModels()[model];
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
        frequency = StripLeadingZeros(Chars(text, 17, 18) + Chars(text, 15, 15) + "." + Chars(text, 16, 16) +
                                      Chars(text, 13, 14) + Chars(text, 11, 12));
        break;
    }
    mode = DecodeYaesuMode(text, m);
    return true;
}

// ---- operations ----

void CatWaitForAnswer() {
    CatAnswerWaitTicks = CatRigFamily == RigFamilyYaesu && CatRigModel == YaesuModelFt990b ? 100 : 10;
    ResetCatAnswerEvent();
    if (!CatPortOpen) return;
    CatTimedOut = false;
    int32_t n = 0;
    do {
        if (WaitCatAnswerEvent(CatTickMs)) break;
        ++n;
    } while (CatPortOpen && n != CatAnswerWaitTicks);
    CatLastWaitTicks = n;
    if (CatPortLost) {
        // A port that went away is no answer.
        CatTimedOut = true;
        return;
    }
    CatTimedOut = n == CatAnswerWaitTicks;
    if (CatTimedOut) {
        PurgeRs232Input();
        ResetCatAnswerEvent();
    }
}

void CatStart() {
    if (!CatPortOpen) return;
    if (CatRigFamily == RigFamilyKenwood) {
        CatBusy = true;
        Rs232WriteText(";");
        Rs232WriteText("ID;");
        CatWaitForAnswer();
        CatBusy = false;
    }
    if (CatRigFamily == RigFamilyYaesu && CatRigModel == YaesuModelFt847)
        Rs232WriteText(Bytes({0, 0, 0, 0, 0}));
    CatBusy = true;
    CatPoll();
    CatBusy = false;
}

void CatStop() {
    if (!CatPortOpen) return;
    PurgeRs232Input();
    if (CatRigFamily == RigFamilyYaesu && CatRigModel == YaesuModelFt847)
        Rs232WriteText(Bytes({0, 0, 0, 0, 0x80}));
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
        Rs232WriteText(IcomCommandFrame(address, IcomReadMode));
        CatWaitForAnswer();
        break;
    case RigFamilyKenwood:
        Rs232WriteText("IF;");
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
