/*
 * Converts between texts, fixed-width fields, numbers and umlaut encodings. The number readers
 * share one path: SplitNumber trims the text and finds the separator, the Scan helpers check each
 * part and give 0 or the 1-based position of the first misfit, and only then is a value computed.
 * ValReal and ValFreqHz set their result to 0 first, and StrToReal and FreqStrToHz wrap them for
 * callers that need no error code. The functions keep no state; SlashZeros alone reads a program
 * setting.
 */
#include "engine/globrout.h"

#include "core/settings.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The largest value the int32_t result of ValFreqHz can hold.
constexpr int32_t MaxHertz = 2147483647;

// DOS code page umlauts and their Windows-1252 bytes: ü ä Ä ö Ö Ü ß.
constexpr unsigned char OemUmlauts[7] = {129, 132, 142, 148, 153, 154, 225};
// Paired by index with the table above, so both must keep the same order: 148 at index 3 becomes
// 246 and back.
constexpr unsigned char AnsiUmlauts[7] = {252, 228, 196, 246, 214, 220, 223};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// 0 when text is an optional sign followed by at least one digit, else the 1-based position of the
// first character that does not fit.
int ScanInteger(const std::string& text, size_t from = 0) {
    size_t i = from;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t firstDigit = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // "12a4" stops at index 2 and gives 3; an empty text gives 1 and a lone "+" gives 2. With from
    // set, the position still counts from the start of the whole text.
    if (i == firstDigit || i < text.size()) return static_cast<int>(i) + 1;
    return 0;
}

// The same for a whole number with an optional exponent (1e5).
int ScanWholeReal(const std::string& text) {
    const size_t e = text.find_first_of("eE");
    if (e == std::string::npos) return ScanInteger(text);
    const int mantissa = ScanInteger(text.substr(0, e));
    if (mantissa != 0) return mantissa;
    // For "1e5" the scan goes on at index 2, where the exponent may have its own sign; "1ex" gives
    // 3.
    return ScanInteger(text, e + 1);
}

// 0 when every character is a digit and there is one, else the 1-based position of the first other.
int ScanDigits(const std::string& text) {
    if (text.empty()) return 1;
    for (size_t i = 0; i < text.size(); ++i)
        if (!IsDigit(text[i])) return static_cast<int>(i) + 1;
    return 0;
}

// Trimmed text and the position of its decimal separator (npos when none); a separator at the end
// is dropped, so that "3," reads as 3.
std::string SplitNumber(const std::string& text, size_t& separator) {
    std::string t = TrimWhite(text);
    // A comma wins over a point even when the point comes first: "1.234,5" splits at the comma,
    // and the integer part "1.234" is then refused at position 2.
    separator = t.find(',');
    if (separator == std::string::npos) separator = t.find('.');
    if (separator != std::string::npos && separator + 1 == t.size()) {
        t.pop_back();
        separator = std::string::npos;
    }
    return t;
}

} // namespace

std::string PadStr(const std::string& text, int n) {
    std::string padded;
    AppendPadStr(padded, text, n);
    return padded;
}

void AppendPadStr(std::string& key, const std::string& text, int n) {
    // Clamped before the cast, because a negative n would turn into a huge unsigned width.
    const auto width = static_cast<size_t>(std::clamp(n, 0, 255));
    key.append(text, 0, width);
    if (text.size() < width) key.append(width - text.size(), ' ');
}

std::string CharArrayToStr(const char* array, int n) {
    if (n <= 0) return {};
    // Takes all n bytes instead of stopping at the first NUL, so "AB", NUL, "C" becomes "AB C".
    std::string text(array, n);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return TrimWhite(text);
}

std::string BytesToStr(const void* bytes, int n) {
    if (n <= 0) return {};
    return std::string(static_cast<const char*>(bytes), n);
}

void StrToCharArray(char* array, int n, const std::string& text) {
    // Fills exactly n characters and writes no closing NUL; CharArrayToStr reads such a field back
    // without its padding.
    for (int i = 0; i < n; ++i)
        array[i] = i < static_cast<int>(text.size()) ? text[i] : ' ';
}

std::string CopyShortStr(const std::string& text, int /*n*/) {
    return text;
}

std::string CharToStr(char c) {
    // Counterpart of FirstChar: the NUL that stands for an empty text there turns back into an
    // empty text here.
    return c == '\0' ? std::string() : std::string(1, c);
}

char FirstChar(const std::string& text) {
    return text.empty() ? '\0' : text[0];
}

std::string KeyPrefixSuccessor(const std::string& key, int n) {
    std::string bound = PadStr(key, n);
    for (size_t i = bound.size(); i-- > 0;) {
        // Walks back from the end past bytes of 'z' and above: "DL1" with n 3 gives "DL2", and
        // "Dz" with n 2 gives "Ez". The unsigned cast matters because umlaut bytes would be
        // negative as signed chars and count as small.
        if (static_cast<unsigned char>(bound[i]) < 'z') {
            ++bound[i];
            return bound;
        }
    }
    return std::string(bound.size(), '\xFF');
}

void ValReal(const std::string& text, double& value, int& code) {
    value = 0;
    size_t separator = 0;
    const std::string t = SplitNumber(text, separator);
    if (separator == std::string::npos) {
        // The scan comes before strtod, which by itself would accept "inf" or hexadecimal and
        // silently stop at trailing junk.
        code = ScanWholeReal(t);
        if (code != 0) return;
        const double v = std::strtod(t.c_str(), nullptr);
        // "1e999" is well formed but overflows to infinity; as no single character is to blame,
        // the code is the text's length, here 5.
        if (!std::isfinite(v)) {
            code = static_cast<int>(t.size());
            return;
        }
        value = v;
        return;
    }
    const std::string integerPart = t.substr(0, separator);
    const std::string fraction = t.substr(separator + 1);
    code = ScanInteger(integerPart);
    if (code != 0) return;
    code = ScanDigits(fraction);
    if (code != 0) {
        // Turns the position within the fraction into one within the trimmed text: in "1,5e3" the
        // 'e' is second in the fraction, and 2 + 1 + 1 gives 4. An exponent is thus refused after
        // a separator.
        code += static_cast<int>(separator) + 1;
        return;
    }
    // The sign of the integer part counts for the whole number: "-0,5" is -0.5.
    value = std::strtod((integerPart + '.' + fraction).c_str(), nullptr);
}

double StrToReal(const std::string& text) {
    double value = 0;
    int code = 0;
    ValReal(text, value, code);
    // A refused text and a real zero look the same here; callers that must tell them apart need
    // ValReal.
    return code == 0 ? value : 0;
}

// Works in integers throughout, so no binary fraction disturbs the rounding. The sign is set aside
// and applied last, so negative values round like positive ones.
void ValFreqHz(const std::string& text, int32_t& hertz, int& code) {
    hertz = 0;
    size_t separator = 0;
    const std::string t = SplitNumber(text, separator);
    const std::string integerPart = t.substr(0, separator);
    code = ScanInteger(integerPart);
    if (code != 0) return;
    std::string fraction;
    if (separator != std::string::npos) {
        fraction = t.substr(separator + 1);
        code = ScanDigits(fraction);
        if (code != 0) {
            code += static_cast<int>(separator) + 1;
            return;
        }
    }
    const bool negative = integerPart[0] == '-';
    std::string megahertz = integerPart.substr(negative || integerPart[0] == '+' ? 1 : 0);
    // Leading zeros go first so that they do not count towards the length limit; a text of zeros
    // only becomes empty and counts as 0.
    megahertz.erase(0, std::min(megahertz.find_first_not_of('0'), megahertz.size()));
    // The length is tested first because stoll throws on a number too long for it. The limit is
    // 2147 whole MHz, which has four digits.
    if (megahertz.size() > 4 || (!megahertz.empty() && std::stoll(megahertz) > MaxHertz / 1000000)) {
        code = static_cast<int>(t.size());
        return;
    }
    int64_t total = (megahertz.empty() ? 0 : std::stoll(megahertz)) * 1000000;
    // Six fraction digits are whole Hz; the rest rounds them, halves to even.
    const std::string micro = (fraction + "000000").substr(0, 6);
    total += std::stoll(micro);
    if (fraction.size() > 6) {
        const char first = fraction[6];
        const bool tailNonZero = fraction.find_first_not_of('0', 7) != std::string::npos;
        // "14,0740005" stays at 14074000, which is even, while "14,0740015" goes from 14074001 to
        // 14074002. Any non-zero digit after the 5 rounds up in both cases.
        if (first > '5' || (first == '5' && (tailNonZero || total % 2 == 1))) ++total;
    }
    // Needed besides the earlier test: 2147,9 passes that one but makes 2147900000 Hz.
    if (total > MaxHertz) {
        code = static_cast<int>(t.size());
        return;
    }
    hertz = static_cast<int32_t>(negative ? -total : total);
}

int32_t FreqStrToHz(const std::string& text) {
    int32_t hertz = 0;
    int code = 0;
    ValFreqHz(text, hertz, code);
    return hertz;
}

std::string RealToStr(double value) {
    return TrimWhite(FormatRealPicture("##########.#######", value));
}

std::string OemToAnsiUmlauts(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // One-way: AnsiToOemUmlauts leaves 'Y' as it is.
        if (u == 251) {
            c = 'Y';
            continue;
        }
        for (int i = 0; i < 7; ++i)
            if (u == OemUmlauts[i]) c = static_cast<char>(AnsiUmlauts[i]);
    }
    return out;
}

std::string AnsiToOemUmlauts(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        for (int i = 0; i < 7; ++i)
            if (u == AnsiUmlauts[i]) c = static_cast<char>(OemUmlauts[i]);
    }
    return out;
}

std::string SlashZeros(const std::string& text) {
    if (!SlashedZeroOption) return text;
    std::string out = text;
    // Apply this after any number reading, since the Scan helpers do not take byte 216 for a
    // digit.
    std::replace(out.begin(), out.end(), '0', '\xD8');
    return out;
}
