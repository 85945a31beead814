// The digit work every rig family's framing shares: frequencies as decimal digits, packed BCD,
// hexadecimal text, and the 1-based character slices the answer layouts are described in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// "SSB" becomes "USB" above 10 MHz, else "LSB"; other texts are only trimmed.
std::string CatResolveSsb(const std::string& modeText, double frequency);
// The decimal digits of a frequency in MHz (shortest exact form): before and after the point.
// A frequency of 0 or less (or not a number) gives two empty texts.
void CatFrequencyDigits(double frequency, std::string& integerDigits, std::string& fractionDigits);

// The bytes of a command written as values 0..255 (CatBytes({0xFE, 0xFE})).
std::string CatBytes(std::initializer_list<int> values);
// The value of one hexadecimal digit (either case); -1 when c is none.
int CatHexDigit(char c);
// The two upper-case hexadecimal digits of a byte, as the port's reader hands binary answers on.
std::string CatHexText(uint8_t byte);
// Two decimal digits in one byte, the first in the upper half. Precondition: both are '0'..'9'.
char CatPackBcd(char high, char low);
// Characters a..b of text, 1-based and inclusive; cut short where the text ends, empty when a lies
// outside the text or b < a.
std::string CatChars(const std::string& text, size_t a, size_t b);
// The text without its leading zeros; empty when it holds nothing else.
std::string CatStripLeadingZeros(const std::string& text);
// The text with a point after its first `after` characters; unchanged when it is shorter.
std::string CatInsertPoint(const std::string& digits, size_t after);
// The text widened to n characters by zeros on the left; never cut.
std::string CatZeroPadLeft(const std::string& text, size_t n);
// The text made exactly n characters long: zeros added on the right, or cut there.
std::string CatZeroPadRightCut(const std::string& text, size_t n);
