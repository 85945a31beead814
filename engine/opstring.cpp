#include "engine/opstring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr char PlusSigns[] = "+-";  // by "is negative"
constexpr char MinusSigns[] = " -"; // by "is negative"
constexpr char FillChars[] = " *0"; // blank, star, zero fill

enum TFillKind { FillBlank = 0, FillStar = 1, FillZero = 2 };

bool IsPictureChar(char c) {
    switch (c) {
    case '#':
    case '@':
    case '*':
    case '$':
    case '-':
    case '+':
    case ',':
    case '.':
        return true;
    default:
        return false;
    }
}

bool IsDigitPlace(char c) {
    return c == '#' || c == '@' || c == '*' || c == '$';
}
bool IsSeparator(char c) {
    return c == ',' || c == '.';
}

int ClampByte(int n) {
    return std::clamp(n, 0, 255);
}

// FixedText of a value with fractional bits, worked out exactly from its 64-bit mantissa: the digits
// of value * 10^places and the rest beyond them. The printf below keeps forty extra digits; as long
// as the value has at most 127 fractional bits, a rest below one half stays below it there too, so
// both round alike. False where the value or the places do not fit.
bool ExactFixedText(long double value, int places, std::string& text) {
    if constexpr (std::numeric_limits<long double>::digits != 64) return false;
    __extension__ using TWide = unsigned __int128;
    if (places < 0 || places > 19) return false;
    int exponent = 0;
    const long double fraction = std::frexp(value, &exponent);
    const int shift = 64 - exponent; // the mantissa's fractional bits
    if (shift < 1 || shift > 127) return false;
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    uint64_t power = 1;
    for (int i = 0; i < places; ++i)
        power *= 10;
    const TWide scaled = static_cast<TWide>(mantissa) * power;
    const TWide whole = scaled >> shift;
    if (whole >= std::numeric_limits<uint64_t>::max()) return false;
    auto digits = static_cast<uint64_t>(whole);
    if (scaled - (whole << shift) >= (static_cast<TWide>(1) << (shift - 1))) ++digits;
    text = std::to_string(digits);
    if (text.size() < static_cast<size_t>(places) + 1) text.insert(0, places + 1 - text.size(), '0');
    if (places > 0) text.insert(text.end() - places, '.');
    return true;
}

// The non-negative value as fixed-point text with `places` decimals, halves rounded away from zero
// (the way the numbers have always been shown). Empty when the value cannot fit any mask.
std::string FixedText(long double value, int places) {
    // A mask has at most 255 characters, so anything this large overflows anyway.
    if (!std::isfinite(value) || value >= 1e256L) return {};
    // A whole number needs no rounding: its digits and zero decimals, without the long printf that
    // costs more than the rest of a distance or counter written per QSO.
    if (value < 1e18L && value == std::floor(value)) {
        std::string digits = std::to_string(static_cast<uint64_t>(value));
        if (places > 0) {
            digits += '.';
            digits.append(static_cast<size_t>(places), '0');
        }
        return digits;
    }
    if (std::string text; ExactFixedText(value, places, text)) return text;
    // Forty extra digits decide the rounding; what lies beyond cannot change a tie.
    char buf[700];
    std::snprintf(buf, sizeof buf, "%.*Lf", places + 40, value);
    std::string text(buf);
    const size_t dot = text.find('.');
    std::string digits = text.substr(0, dot) + text.substr(dot + 1, places);
    const bool roundUp = text[dot + 1 + places] >= '5';
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }
    if (places > 0) digits.insert(digits.end() - places, '.');
    return digits;
}

} // namespace

std::string FormatRealPicture(const std::string& mask, long double value) {
    if (mask.empty()) return mask;
    const bool negative = value < 0;
    const long double absValue = std::fabs(value);

    const size_t start = std::find_if(mask.begin(), mask.end(), IsPictureChar) - mask.begin();
    if (start == mask.size()) return mask;
    size_t end = start;
    while (end < mask.size() && IsPictureChar(mask[end]))
        ++end;

    int fill = FillBlank;
    bool currency = false;
    bool explicitSign = false;
    size_t decimalPos = std::string::npos;
    for (size_t i = start; i < end; ++i) {
        switch (mask[i]) {
        case '*':
            fill = FillStar;
            break;
        case '@':
            fill = FillZero;
            break;
        case '$':
            currency = true;
            break;
        case '+':
        case '-':
            explicitSign = true;
            break;
        case ',':
        case '.':
            decimalPos = i;
            break;
        default:
            break;
        }
    }
    if (fill == FillZero) currency = false;

    int digits = 0;
    int places = 0;
    for (size_t i = start; i < end; ++i) {
        if (IsDigitPlace(mask[i])) {
            ++digits;
            if (decimalPos != std::string::npos && i > decimalPos) ++places;
        }
    }
    if (places > 0) ++digits;

    int extras = currency ? 1 : 0;
    const bool floatingMinus = negative && !explicitSign && fill == FillBlank;
    if (floatingMinus) ++extras;

    std::string number = FixedText(absValue, places);
    bool overflow = number.empty();
    if (!overflow && static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), ' ');
    int blanks = overflow ? 0 : static_cast<int>(number.find_first_not_of(' '));
    const int firstDigit = blanks + 1;
    overflow = overflow || static_cast<int>(number.size()) > digits || blanks < extras;

    std::string out = mask;
    if (overflow) {
        for (size_t i = start; i < end; ++i) {
            if (IsDigitPlace(out[i]))
                out[i] = '*';
            else if (out[i] == '+')
                out[i] = PlusSigns[negative];
            else if (out[i] == '-')
                out[i] = MinusSigns[negative];
        }
        return out;
    }

    const char fillChar = FillChars[fill];
    if (blanks > 0) {
        std::fill(number.begin(), number.begin() + blanks, fillChar);
        if (currency) {
            number[blanks - 1] = '$';
            --blanks;
        }
        if (floatingMinus) number[blanks - 1] = '-';
    }

    int j = static_cast<int>(number.size()); // 1-based, 0 when the number is used up
    for (size_t i = end; i-- > start;) {
        const char c = mask[i];
        const bool leadingSeparator = IsSeparator(c) && i != decimalPos && j < firstDigit;
        if (IsDigitPlace(c) || leadingSeparator) {
            if (j == 0) {
                out[i] = fillChar;
            } else {
                out[i] = number[j - 1];
                --j;
                // The mask's own separator stands in for the number's point.
                if (j > 0 && number[j - 1] == '.') --j;
            }
        } else if (c == '+') {
            out[i] = PlusSigns[negative];
        } else if (c == '-') {
            out[i] = MinusSigns[negative];
        }
    }
    return out;
}

std::string FormatLongPicture(const std::string& mask, int32_t value) {
    // The appended point is the decimal point, so the caller's separators all group thousands.
    if (mask.empty() || mask.size() >= 255) return FormatRealPicture(mask, value);
    std::string out = FormatRealPicture(mask + '.', value);
    out.pop_back();
    return out;
}

std::string RepeatChar(char c, int count) {
    return std::string(ClampByte(count), c);
}

namespace {

// The part of the text without leading and trailing blanks and tabs. A plain walk: find_first_not_of
// searches the two-character set once per character.
void WhiteTrimmedRange(const std::string& text, size_t& first, size_t& last) {
    const auto white = [](char c) { return c == ' ' || c == '\t'; };
    last = text.size();
    while (last > 0 && white(text[last - 1]))
        --last;
    first = 0;
    while (first < last && white(text[first]))
        ++first;
}

} // namespace

std::string TrimWhite(const std::string& text) {
    size_t first = 0, last = 0;
    WhiteTrimmedRange(text, first, last);
    return std::string(text, first, last - first);
}

void TrimWhiteInPlace(std::string& text) {
    size_t first = 0, last = 0;
    WhiteTrimmedRange(text, first, last);
    text.resize(last);
    text.erase(0, first);
}

bool IsWhiteOnly(const std::string& text) {
    size_t first = 0, last = 0;
    WhiteTrimmedRange(text, first, last);
    return first == last;
}

std::string TrimBlanks(const std::string& text) {
    size_t last = text.size();
    while (last > 0 && text[last - 1] == ' ')
        --last;
    size_t first = 0;
    while (first < last && (text[first] == ' ' || text[first] == '\0'))
        ++first;
    return text.substr(first, last - first);
}

std::string UpperCaseDe(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z')
            c = static_cast<char>(u - 32);
        else if (u == 0xE4 || u == 0xF6 || u == 0xFC) // ä ö ü
            c = static_cast<char>(u - 32);
    }
    return out;
}

std::string LowerCaseDe(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u + 32);
        else if (u == 0xC4 || u == 0xD6 || u == 0xDC) // Ä Ö Ü
            c = static_cast<char>(u + 32);
    }
    return out;
}

std::string PadRightChar(const std::string& text, char fill, int length) {
    length = ClampByte(length);
    if (static_cast<int>(text.size()) >= length) return text;
    return text + std::string(length - text.size(), fill);
}

std::string PadRight(const std::string& text, int length) {
    return PadRightChar(text, ' ', length);
}

std::string PadLeftChar(const std::string& text, char fill, int length) {
    length = ClampByte(length);
    if (static_cast<int>(text.size()) >= length) return text;
    return std::string(length - text.size(), fill) + text;
}

std::string PadLeft(const std::string& text, int length) {
    return PadLeftChar(text, ' ', length);
}

std::string CenterChar(const std::string& text, char fill, int width) {
    width = ClampByte(width);
    if (static_cast<int>(text.size()) >= width) return text;
    std::string out(width, fill);
    out.replace((width - text.size()) / 2, text.size(), text);
    return out;
}

std::string CenterText(const std::string& text, int width) {
    return CenterChar(text, ' ', width);
}

std::string EnsureBackslash(const std::string& path) {
    if (path.empty()) return path;
    const char last = path.back();
    if (last == '\0' || last == ':' || last == '\\' || last == '/') return path;
    // Names stored by the old program keep their backslashes; our own paths use '/'.
    return path + (path.find('\\') != std::string::npos ? '\\' : '/');
}

bool FindExtensionDot(const std::string& name, int& position) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        position = 0;
        return false;
    }
    position = static_cast<int>(dot) + 1;
    return name.find_first_of("\\/", dot + 1) == std::string::npos;
}

std::string ExtensionOf(const std::string& name) {
    int position = 0;
    if (!FindExtensionDot(name, position)) return {};
    return name.substr(position, 3);
}
