// Callsign parts: the home call and the part that decides the country of a callsign as typed, the
// entity numbers of the earlier product's 32-bit logbooks, and the older call splitting of its 98
// format. Pure functions over texts (Windows-1252) and CallSuffixTable (core/settings.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Selectors of GetCallsignPart and Zlx98CallPart.
constexpr int CallPartPrefix = 0; // the part that decides the country
constexpr int CallPartHome = 1;   // the home call

// The part of the callsign for the selector, at most 255 characters. Sets CallsignSuffixFlag.
void GetCallsignPart(const std::string& callsign, int selector, std::string& part);
// The flag byte of the call-suffix row that the last GetCallsignPart matched, 255 when none did.
extern uint8_t CallsignSuffixFlag;
// The flag of the call-suffix row that the callsign's last part matches, 255 when none does:
// 0 means a QSO with this call does not count for the entity's statistics.
uint8_t GetCallsignSuffixFlag(const std::string& callsign);

// Valid callsign characters are '#', digits and capitals; every other character separates parts.
// The position of the next separator at or after from, -1 when there is none.
int NextCallSeparator(const std::string& call, int from);
// The end of the part that starts at from: the next separator, or the length of the text.
int NextCallPartEnd(const std::string& call, int from);
// The part (without surrounding blanks) equals the text of a call-suffix row: flag = its byte.
bool MatchCallSuffix(const std::string& part, uint8_t& flag);
// (call, part after '/') names an entity of its own, such as SV../A or GM../SH; length = the
// prefix length kept (2 or 3), 0 when false.
bool SpecialEntitySuffix(const std::string& call, const std::string& part, int& length);
// Decides which of two parts is the home call (left in a) and which the prefix part (left in b).
// prefixMode applies the area digit (W1ABC with 4 gives the prefix part W4).
void ChooseCallParts(std::string& a, std::string& b, bool prefixMode);
void ApplyAreaDigit(std::string& a, std::string& b);
// The prefix part of a call of the USA or its territories (K, W, N, AA-AL) worked in a US call area:
// the mainland, so KP4EC with 1 gives K1 (not Navassa's KP1). Empty for any other call.
std::optional<std::string> UsMainlandAreaPrefix(const std::string& call, char digit);

// The entity numbers 1..513 with the prefixes this system uses for them, padded with blanks to 5
// characters; numbers not listed hold an empty text. 513 serves the prefix-to-number direction only.
extern const std::array<std::string, 514> DxccNumberTable;
// 1..512: the table's entry; otherwise out is left unchanged.
void DxccNumberToPrefix(int32_t number, std::string& text);
// A text that reads completely as a number 1..512: the table's entry; otherwise empty.
void DxccNumberTextToPrefix(const std::string& number, std::string& text);
// The table entry (without blanks) equal to the text, 0 when none.
int DxccTableNumberOf(const std::string& prefix);
// An ADIF DXCC entity code as text: the table's entry for 1..512 (as DxccNumberTextToPrefix), and for
// the entities added to the ADIF list after the table (513..522) the prefix the prefix table names
// them by; otherwise empty.
void AdifDxccCodeToPrefix(const std::string& number, std::string& text);
// The other way for those later entities: the code (513..522) of such a prefix, 0 for any other.
int LaterAdifDxccCode(const std::string& prefix);

// The 46 prefix patterns of the 98 format: '#' a digit in the first position, '*' a letter and '~'
// anything in the second.
extern const std::array<const char*, 46> ItuPrefixPatterns;
// The call splitting of the 98 format's key.
void Zlx98CallPart(const std::string& callsign, int selector, std::string& part);
