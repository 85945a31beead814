// Text primitives of the whole program: numbers through picture masks, trimming, padding, centring
// and the German case conversion. Texts are Windows-1252 bytes in std::string, at most 255 of them as
// in the stored records; every routine returns a new text and leaves its argument alone.
//
// Picture masks: the first run of the characters "#@*$-+,." in a mask is its numeric field.
//   #  digit place, blank fill          $  digit place, floating '$' in front of the number
//   @  digit place, zero fill            -  sign place: '-' when negative, else blank
//   *  digit place, star fill            +  sign place: '+' for zero or positive, '-' when negative
//   , and .  separators; the last one of the field is the decimal point, earlier ones group thousands
// A number that does not fit turns every digit place into '*'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The mask with its numeric field filled with the value.
std::string FormatRealPicture(const std::string& mask, long double value);
// The same for an integer: every separator of the mask groups thousands, no decimals.
std::string FormatLongPicture(const std::string& mask, int32_t value);

// count copies of c (count 0..255).
std::string RepeatChar(char c, int count);
// Without leading and trailing blanks and tabs.
std::string TrimWhite(const std::string& text);
// text = TrimWhite(text), without a second string.
void TrimWhiteInPlace(std::string& text);
// TrimWhite(text).empty(), without making the text.
bool IsWhiteOnly(const std::string& text);
// Without trailing blanks and without leading blanks and NUL characters.
std::string TrimBlanks(const std::string& text);
// a..z and ä ö ü to capitals; ß and every other character unchanged.
std::string UpperCaseDe(const std::string& text);
std::string LowerCaseDe(const std::string& text);

// Fill on the right (or left) up to length; a text already that long is returned as it is, never cut.
std::string PadRightChar(const std::string& text, char fill, int length);
std::string PadRight(const std::string& text, int length);
std::string PadLeftChar(const std::string& text, char fill, int length);
std::string PadLeft(const std::string& text, int length);
// The text centred in width fill characters, the odd one going to the right; a text at least as wide
// is returned as it is.
std::string CenterChar(const std::string& text, char fill, int width);
std::string CenterText(const std::string& text, int width);

// The path with a directory separator appended unless it already ends in one (or in ':' or NUL);
// an empty path stays empty.
std::string EnsureBackslash(const std::string& path);
// position := 1-based position of the last '.' of the name (0 when none); true when there is one and
// no directory separator follows it.
bool FindExtensionDot(const std::string& name, int& position);
// Up to three characters after the extension dot, else empty.
std::string ExtensionOf(const std::string& name);

// A text of up to 15 characters zero-padded in sixteen bytes, its length + 1 in the last: the slot key
// of the open-addressed tables of calls, whose empty slots hold 0 there. False when the text is longer.
inline bool SixteenByteKey(const std::string& text, char (&key)[16]) {
    if (text.size() > 15) return false;
    std::memset(key, 0, sizeof key);
    std::memcpy(key, text.data(), text.size());
    key[15] = static_cast<char>(text.size() + 1);
    return true;
}

// The hash of a sixteen-byte key.
inline size_t SixteenByteHash(const char (&key)[16]) {
    uint64_t a, b;
    std::memcpy(&a, key, 8);
    std::memcpy(&b, key + 8, 8);
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull >> 17);
}
