/*
 * Turns frequencies, bytes and hexadecimal text into the digit strings from which the rig families
 * build commands and decode answers. Each function depends on its arguments alone. Frequencies are
 * handled as decimal text, not by multiplying, so a value such as 14.1 gives exactly the digits
 * "14" and "1".
 */
#include "rig/catdigits.h"

#include "engine/opstring.h"

#include <algorithm>
#include <charconv>

std::string CatResolveSsb(const std::string& modeText, double frequency) {
    const std::string mode = TrimWhite(modeText);
    // The limit itself falls to the lower side: 10.0 gives "LSB", 14.2 gives "USB".
    if (mode == "SSB") return frequency > 10 ? "USB" : "LSB";
    return mode;
}

void CatFrequencyDigits(double frequency, std::string& integerDigits, std::string& fractionDigits) {
    integerDigits.clear();
    fractionDigits.clear();
    // Written as a negated comparison so that NaN, which compares false, leaves here too.
    if (!(frequency > 0)) return;
    // Room for the fixed notation of the largest double, which has 309 digits before the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, frequency, std::chars_format::fixed);
    if (result.ec != std::errc()) return;
    const std::string text(buffer, result.ptr);
    const size_t point = text.find_first_of(".,");
    integerDigits = text.substr(0, point);
    if (point != std::string::npos) fractionDigits = text.substr(point + 1);
}

std::string CatBytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

int CatHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string CatHexText(uint8_t byte) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 15]};
}

char CatPackBcd(char high, char low) {
    return static_cast<char>(((high - '0') << 4) | (low - '0'));
}

std::string CatChars(const std::string& text, size_t a, size_t b) {
    if (a < 1 || a > text.size() || b < a) return "";
    // With "ABCDE", a = 2 and b = 4 this takes three characters from index 1, "BCD".
    return text.substr(a - 1, std::min(b, text.size()) - a + 1);
}

std::string CatStripLeadingZeros(const std::string& text) {
    const size_t p = text.find_first_not_of('0');
    return p == std::string::npos ? "" : text.substr(p);
}

std::string CatInsertPoint(const std::string& digits, size_t after) {
    if (digits.size() < after) return digits;
    return digits.substr(0, after) + "." + digits.substr(after);
}

std::string CatZeroPadLeft(const std::string& text, size_t n) {
    return text.size() >= n ? text : std::string(n - text.size(), '0') + text;
}

std::string CatZeroPadRightCut(const std::string& text, size_t n) {
    return text.size() >= n ? text.substr(0, n) : text + std::string(n - text.size(), '0');
}
