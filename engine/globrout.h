// Program-wide text and number helpers that every layer uses, the data-file key builders included
// (which is why they live down here and not with the controls): fixed-width texts, fixed character
// arrays, key-range bounds, decimal numbers and frequencies with either decimal separator, the DOS
// umlauts and the slashed zero of callsigns. Texts are Windows-1252 bytes. Nothing here throws:
// bad numbers come back with a non-zero code.
#pragma once

#include <cstdint>
#include <string>

// The text cut to n characters or padded with blanks to exactly n (n 0..255).
std::string PadStr(const std::string& text, int n);
// key += PadStr(text, n), without the copies.
void AppendPadStr(std::string& key, const std::string& text, int n);
// n characters of a fixed character array, NULs read as blanks, trimmed of blanks and tabs.
std::string CharArrayToStr(const char* array, int n);
// n raw bytes as a text, unchanged.
std::string BytesToStr(const void* bytes, int n);
// Writes the text into n characters, cut at n, blanks after it.
void StrToCharArray(char* array, int n, const std::string& text);
std::string CopyShortStr(const std::string& text, int n);
// A one-character text; empty for NUL.
std::string CharToStr(char c);
// The first character, NUL for an empty text.
char FirstChar(const std::string& text);

// An upper bound of every key that begins with key: the key padded or cut to n, then its last
// character below 'z' raised by one; n characters 255 when there is none.
std::string KeyPrefixSuccessor(const std::string& key, int n);

// A decimal number with ',' or '.' as separator; code 0 on success, else non-zero and value 0.
void ValReal(const std::string& text, double& value, int& code);
// The value of ValReal, 0 for a text that is not a number.
double StrToReal(const std::string& text);
// A frequency in MHz (',' or '.') as whole Hz, rounded half to even; a non-zero code for a text
// that is not a number or a frequency beyond 2147.483647 MHz (hertz 0 then).
void ValFreqHz(const std::string& text, int32_t& hertz, int& code);
int32_t FreqStrToHz(const std::string& text);
// Seven decimals with '.', no blanks: 14.074 -> "14.0740000".
std::string RealToStr(double value);

// DOS code-page umlauts (and 251 as 'Y') to Windows-1252, and the umlauts back.
std::string OemToAnsiUmlauts(const std::string& text);
std::string AnsiToOemUmlauts(const std::string& text);

// Every '0' as character 216 when SlashedZeroOption is on.
std::string SlashZeros(const std::string& text);
