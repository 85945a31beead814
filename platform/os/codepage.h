// Windows-1252 <-> UTF-8. The program keeps every text as Windows-1252 bytes, as its data files
// store them; these two routines convert at the edges (Qt, file names, UTF-8 text files).
// The table is our own: iconv rejects the five bytes Windows leaves undefined (81, 8D, 8F, 90, 9D),
// which Windows maps to the control characters of the same number, so every byte round-trips.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToUnicode(uint8_t byte);
// The Windows-1252 byte of a code point, or '?' when it has none.
uint8_t UnicodeToCp1252(char32_t codePoint);
// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

std::string Cp1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 byte become '?'; malformed UTF-8 bytes become '?' too.
std::string Utf8ToCp1252(std::string_view text);
