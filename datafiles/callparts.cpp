/*
 * Picks the home call or the prefix part out of a callsign with separators, and translates between
 * DXCC entity numbers and prefixes. GetCallsignPart cleans and splits the call, tests for entities
 * that are written with a suffix, then for ordinary suffixes, and leaves the rest to
 * ChooseCallParts, which asks the number table whether a part is itself an entity prefix. A suffix
 * met on the way is left in the global CallsignSuffixFlag, which holds only until the next
 * GetCallsignPart. Zlx98CallPart keeps to separate rules with its own pattern and entity tables
 * and does not touch that flag.
 */
#include "datafiles/callparts.h"

#include "core/settings.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// 255 means that no suffix matched. GetCallsignPart sets it back to 255 at its start and
// SuffixMatches overwrites it on a match, so one value is shared by all callers.
uint8_t CallsignSuffixFlag = 255;

namespace {

// Number is used directly as an array index, so it must stay within 0 to 513; of two rows with the
// same number the later one would win.
struct TDxccNumberEntry {
    int Number;
    const char* Prefix;
};

// clang-format off
constexpr TDxccNumberEntry DxccNumbers[] = {
{1, "VE"}, {2, "A1"}, {3, "YA"}, {4, "3B6"}, {5, "OH0"}, {6, "KL7"}, {7, "ZA"}, {8, "VQ9A"},
{9, "KH8"}, {10, "FT5Z"}, {11, "VU4"}, {12, "VP2E"}, {13, "CE9"}, {14, "EK"}, {15, "RA-AS"}, {16, "ZL9"},
{17, "YV0"}, {18, "4K"}, {19, "HK0B"}, {20, "KH1"}, {21, "EA6"}, {22, "T8"}, {23, "1B"}, {24, "3Y/B"},
{25, "ZC5"}, {26, "VQ6"}, {27, "EU"}, {28, "KZ5"}, {29, "EA8"}, {30, "PK6"}, {31, "T31"}, {32, "EA9"},
{33, "VQ9"}, {34, "ZL7"}, {35, "VK9X"}, {36, "FO/C"}, {37, "TI9"}, {38, "VK9C"}, {39, "FHC"}, {40, "SV9"},
{41, "FT5W"}, {42, "CR8D"}, {43, "KP5"}, {44, "VQ9D"}, {45, "SV5"}, {46, "9M6"}, {47, "CE0Y"}, {48, "T32"},
{49, "3C"}, {50, "XE"}, {51, "E3"}, {52, "ES"}, {53, "ET"}, {54, "RA-EU"}, {55, "VQ9F"}, {56, "PY0F"},
{57, "FQ8"}, {58, "FI8"}, {59, "FF"}, {60, "C6"}, {61, "R1FJ"}, {62, "8P"}, {63, "FY"}, {64, "VP9"},
{65, "VP2V"}, {66, "V3"}, {67, "FN8"}, {68, "8Z5"}, {69, "ZF"}, {70, "CM"}, {71, "HC8"}, {72, "HI"},
{74, "YS"}, {75, "4L"}, {76, "TG"}, {77, "J3"}, {78, "HH"}, {79, "FG"}, {80, "HR"}, {81, "DLDM"},
{82, "6Y"}, {84, "FM"}, {85, "PJ2"}, {86, "YN"}, {88, "HP"}, {89, "VP5"}, {90, "9Y"}, {91, "P4"},
{93, "1G"}, {94, "V2"}, {95, "J7"}, {96, "VP2M"}, {97, "J6"}, {98, "J8"}, {99, "FR/G"}, {100, "LU"},
{101, "CR8G"}, {102, "ZD4"}, {103, "KH2"}, {104, "CP"}, {105, "KG4"}, {106, "GU"}, {107, "3X"}, {108, "PY"},
{109, "J5"}, {110, "KH6"}, {111, "VK0H"}, {112, "CE"}, {113, "EA9I"}, {114, "GD"}, {115, "I5"}, {116, "HK"},
{117, "4U1I"}, {118, "JX"}, {119, "PK"}, {120, "HC"}, {122, "GJ"}, {123, "KH3"}, {124, "FR/J"}, {125, "CE0Z"},
{126, "RA2"}, {127, "VS9K"}, {128, "UN1"}, {129, "8R"}, {130, "UN"}, {131, "FT5X"}, {132, "ZP"}, {133, "ZL8"},
{134, "KH5K"}, {135, "EX"}, {136, "OA"}, {137, "HL"}, {138, "KH7K"}, {139, "VS9H"}, {140, "PZ"}, {141, "VP8"},
{142, "VU7"}, {143, "XW"}, {144, "CX"}, {145, "YL"}, {146, "LY"}, {147, "VK9L"}, {148, "YV"}, {149, "CU"},
{150, "VK"}, {151, "R1MV"}, {152, "XX9"}, {153, "VK0M"}, {154, "4W"}, {155, "VS2"}, {157, "C2"}, {158, "YJ"},
{159, "8Q"}, {160, "A3"}, {161, "HK0M"}, {162, "FK"}, {163, "P2"}, {164, "C9M"}, {165, "3B8"}, {166, "KH0"},
{167, "OJ0"}, {168, "V7"}, {169, "FH"}, {170, "ZL"}, {171, "VK9M"}, {172, "VP6"}, {173, "V6"}, {174, "KH4"},
{175, "FO/F"}, {176, "3D2"}, {177, "JD1M"}, {178, "1M"}, {179, "ER"}, {180, "SV/A"}, {181, "C9"}, {182, "KP1"},
{183, "PK5"}, {184, "JZ0"}, {185, "H4"}, {186, "VO"}, {187, "5U"}, {188, "ZK2"}, {189, "VK9N"}, {190, "5W"},
{191, "ZK1N"}, {192, "JD1O"}, {193, "KR6"}, {194, "7J1"}, {195, "3C0"}, {196, "ZC6"}, {197, "KH5"}, {198, "P2P"},
{199, "3Y/P"}, {200, "CR10"}, {201, "ZS8"}, {202, "KP4"}, {203, "C3"}, {204, "XF4"}, {205, "ZD8"}, {206, "OE"},
{207, "3B9"}, {208, "9U5"}, {209, "ON"}, {210, "9S4"}, {211, "CY0"}, {212, "LZ"}, {213, "FJ"}, {214, "TK"},
{215, "5B"}, {216, "HK0S"}, {217, "CE0X"}, {218, "OKOM"}, {219, "S9"}, {220, "VS4"}, {221, "OZ"}, {222, "OY"},
{223, "G"}, {224, "OH"}, {225, "IS0"}, {226, "8Z4"}, {227, "F"}, {228, "HK0SB"}, {229, "DMY2"}, {230, "DL"},
{231, "AC3"}, {232, "T5"}, {233, "ZB2"}, {234, "ZK1S"}, {235, "VP8G"}, {236, "SV"}, {237, "OX"}, {238, "VP8O"},
{239, "HA"}, {240, "VP8W"}, {241, "VP8S"}, {242, "TF"}, {243, "VS9A"}, {244, "ST0"}, {245, "EI"}, {246, "1A"},
{247, "1S"}, {248, "I"}, {249, "V4"}, {250, "ZD7"}, {251, "HB0"}, {252, "CY9"}, {253, "PY0S"}, {254, "LX"},
{255, "PJ7"}, {256, "CT3"}, {257, "9H"}, {258, "PK4"}, {259, "JW"}, {260, "3A"}, {261, "KS4"}, {262, "EY"},
{263, "PA"}, {264, "CN2"}, {265, "GI"}, {266, "LA"}, {267, "P2T"}, {268, "AC4"}, {269, "SP"}, {270, "ZK3"},
{271, "I1"}, {272, "CT"}, {273, "PY0T"}, {274, "ZD9"}, {275, "YO"}, {276, "FR/T"}, {277, "FP"}, {278, "T7"},
{279, "GM"}, {280, "EZ"}, {281, "EA"}, {282, "T2"}, {283, "ZC4"}, {284, "SM"}, {285, "KP2"}, {286, "5X"},
{287, "HB9"}, {288, "UR"}, {289, "4U1U"}, {291, "K"}, {292, "UK"}, {293, "3W"}, {294, "GW"}, {295, "HV"},
{296, "YU"}, {297, "KH9"}, {298, "FW"}, {299, "9M2"}, {301, "T30"}, {302, "S0"}, {303, "VK9W"}, {304, "A9"},
{305, "S2"}, {306, "A5"}, {307, "VQ1"}, {308, "TI"}, {309, "XZ"}, {312, "XU"}, {315, "4S"}, {318, "BY"},
{321, "VR2"}, {324, "VU"}, {327, "YB"}, {330, "EP"}, {333, "YI"}, {336, "4X"}, {339, "JA"}, {342, "JY"},
{345, "V8"}, {348, "9K"}, {354, "OD"}, {363, "JT"}, {369, "9N"}, {370, "A4"}, {372, "AP"}, {375, "DU"},
{376, "A7"}, {378, "HZ"}, {379, "S7"}, {381, "9V"}, {382, "J2"}, {384, "YK"}, {386, "BV"}, {387, "HS"},
{390, "TA"}, {391, "A6"}, {400, "7X"}, {401, "D2"}, {402, "A2"}, {404, "9U"}, {406, "TJ"}, {408, "TL"},
{409, "D4"}, {410, "TT"}, {411, "D6"}, {412, "TN"}, {414, "9Q"}, {416, "TY"}, {420, "TR"}, {422, "C5"},
{424, "9G"}, {428, "TU"}, {430, "5Z"}, {432, "7P"}, {433, "P5"}, {434, "EL"}, {436, "5A"}, {438, "5R"},
{440, "7Q"}, {442, "TZ"}, {444, "5T"}, {446, "CN"}, {450, "5N"}, {452, "Z2"}, {453, "FR"}, {454, "9X"},
{456, "6W"}, {458, "9L"}, {460, "3D2/R"}, {462, "ZS"}, {464, "V5"}, {466, "ST"}, {468, "3DA"}, {470, "5H"},
{474, "3V"}, {478, "SU"}, {480, "XT"}, {482, "9J"}, {483, "5V"}, {488, "ZS9"}, {489, "3D2/C"}, {490, "T33"},
{492, "7O"}, {493, "ZS0"}, {497, "9A"}, {499, "S5"}, {501, "T9"}, {502, "Z3"}, {503, "OK"}, {504, "OM"},
{505, "BV9P"}, {506, "BS7"}, {507, "H40"}, {508, "FO/A"}, {509, "FO/M"}, {510, "E4"}, {511, "4W6"}, {512, "TX0"},
{513, "VP6D"},
};
// clang-format on

std::array<std::string, 514> BuildDxccNumberTable() {
    // Numbers without a row stay empty texts, for example 73. The filled ones go through PadStr,
    // which is why DxccTableNumberOf trims them before it compares.
    std::array<std::string, 514> table;
    for (const TDxccNumberEntry& e : DxccNumbers)
        table[static_cast<size_t>(e.Number)] = PadStr(e.Prefix, 5);
    return table;
}

// '#' counts as part of a call, lower-case letters do not: they would act as separators, so text
// has to be in upper case before it is cleaned or split.
bool IsCallChar(char c) {
    return c == '#' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// "QRP", "ABC", "599": a run of 3 or more letters or digits at the end is no prefix.
bool EndsInThreeOfAKind(const std::string& text) {
    // The last character is either a letter or a digit, so at most one of the two counts can be
    // above zero. A full call such as "DL1ABC" also ends in three letters and gives true.
    int letters = 0;
    for (auto it = text.rbegin(); it != text.rend() && IsLetter(*it); ++it)
        ++letters;
    if (letters >= 3) return true;
    int digits = 0;
    for (auto it = text.rbegin(); it != text.rend() && IsDigit(*it); ++it)
        ++digits;
    return digits >= 3;
}

bool InNumberTable(const std::string& text) {
    return DxccTableNumberOf(text) != 0;
}

// One separator stays between two valid characters; runs keep their last one, trailing ones go.
std::string RemoveExtraSeparators(const std::string& call) {
    // "DL1ABC//P" loses its first slash, because another slash follows it, and keeps the second
    // one in front of P. A separator at the very start stays, so the first part of such a call is
    // empty.
    std::string result;
    for (size_t i = 0; i < call.size(); ++i) {
        if (IsCallChar(call[i]) || (i + 1 < call.size() && IsCallChar(call[i + 1]))) result += call[i];
    }
    return result;
}

// Returns at least one part, an empty one for an empty call, so parts[0] always exists. Two
// neighbouring separators or a leading one give empty parts.
std::vector<std::string> SplitCallParts(const std::string& call) {
    std::vector<std::string> parts;
    int from = 0;
    const int length = static_cast<int>(call.size());
    while (true) {
        const int end = NextCallPartEnd(call, from);
        parts.push_back(call.substr(static_cast<size_t>(from), static_cast<size_t>(end - from)));
        if (end >= length) break;
        from = end + 1;
    }
    return parts;
}

// Takes copies because ChooseCallParts rewrites both texts. Any selector but CallPartHome gets the
// second one, which is empty when the shorter part was dropped.
void ChooseBySelector(std::string a, std::string b, int selector, std::string& part) {
    ChooseCallParts(a, b, selector == CallPartPrefix);
    part = selector == CallPartHome ? a : b;
}

// The local flag keeps CallsignSuffixFlag unchanged unless a suffix really matches.
bool SuffixMatches(const std::string& text) {
    uint8_t flag = 255;
    if (!MatchCallSuffix(text, flag)) return false;
    CallsignSuffixFlag = flag;
    return true;
}

// ---- 98 format ----

struct TZlx98Special {
    // Call is compared with the beginning of a call, and each character of Parts is a one-letter
    // part allowed behind it. So FO0ABC with A is a pair, while FO5ABC with A is not, because the
    // FO row allows M only.
    const char* Call;
    const char* Parts;
};
constexpr TZlx98Special Zlx98Specials[] = {
    {"SV", "A"}, {"FO", "M"}, {"JW", "B"}, {"FR", "BEGJT"}, {"3D2", "CR"}, {"FO0", "A"},
};

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// (a, e) is one of the 98 format's entities of their own: a one-letter part or GM with SH.
bool Zlx98SpecialPair(const std::string& a, const std::string& e) {
    if (e.size() == 1) {
        // No row ends the search by its beginning alone: FO0ABC fits the FO row, but its A is
        // found only in the later FO0 row.
        for (const TZlx98Special& s : Zlx98Specials)
            if (StartsWith(a, s.Call) && std::string(s.Parts).find(e[0]) != std::string::npos) return true;
        return false;
    }
    return e == "SH" && StartsWith(a, "GM");
}

// The comparison is literal. PrefixLike puts the signs '#', '*' and '~' into the candidate itself
// before it asks.
bool MatchesPattern(const std::string& candidate) {
    for (const char* p : ItuPrefixPatterns)
        if (candidate == p) return true;
    return false;
}

// Tests x from the shortest pattern to the widest. "W3" passes by W alone; "9A" becomes "#A",
// which is no pattern, and then passes as "#*"; "DL" passes as "D~"; "C7" fails, since 7 is no
// letter and there is no "C~". A lone P fails because no pattern is just P.
bool PrefixLike(const std::string& x, const std::string& a) {
    if (x.empty()) return false;
    if (Zlx98SpecialPair(a, x)) return false;
    if (x == "MM") return false;
    const char first = IsDigit(x[0]) ? '#' : x[0];
    // A lone M or A is kept from matching its one-letter pattern, so neither counts as a prefix by
    // itself, while longer texts such as "M0" or "AA" still match here.
    if (!(x.size() == 1 && (first == 'M' || first == 'A')) && MatchesPattern(std::string(1, first)))
        return true;
    if (x.size() < 2) return false;
    const std::string two{first, x[1]};
    if (MatchesPattern(two)) return true;
    if (IsLetter(x[1]) && MatchesPattern(std::string{first, '*'})) return true;
    return MatchesPattern(std::string{first, '~'});
}

bool IsPlainCallChar(char c) {
    return IsDigit(c) || IsLetter(c);
}

} // namespace

// Filled at run time before main. Initialisers of globals in other source files must not use it,
// as the order between files is not fixed and DxccTableNumberOf would keep an index of an unfilled
// table for good.
const std::array<std::string, 514> DxccNumberTable = BuildDxccNumberTable();

// '#' stands for a leading digit, '*' for a letter in second place and '~' for any second
// character. The array size must equal the number of patterns: a missing one would be a null
// pointer in the comparison of MatchesPattern.
const std::array<const char*, 46> ItuPrefixPatterns = {
    "#*", "A",  "B",  "C2", "C3", "C4", "C5", "C6", "C8", "C9", "C*", "D~", "E2", "E3", "E9", "E*",
    "F",  "G",  "H~", "I",  "J2", "J3", "J4", "J5", "J6", "J7", "J8", "J*", "K",  "L~", "M",  "N",
    "O*", "P~", "R",  "S~", "T~", "U~", "V~", "W",  "X5", "X*", "Y~", "Z2", "Z3", "Z*",
};

// Returns an index in call, or -1 when no separator follows. A negative start counts as 0 and one
// behind the end gives -1.
int NextCallSeparator(const std::string& call, int from) {
    for (int i = std::max(from, 0); i < static_cast<int>(call.size()); ++i)
        if (!IsCallChar(call[static_cast<size_t>(i)])) return i;
    return -1;
}

// Gives the length of the call instead of -1, so that the result can always serve as the end of a
// part.
int NextCallPartEnd(const std::string& call, int from) {
    const int separator = NextCallSeparator(call, from);
    return separator < 0 ? static_cast<int>(call.size()) : separator;
}

// The whole trimmed part must equal an entry, and the first equal entry decides. Without a match
// flag keeps its value.
bool MatchCallSuffix(const std::string& part, uint8_t& flag) {
    const std::string text = TrimWhite(part);
    if (text.empty()) return false;
    for (const TCallSuffixEntry& entry : CallSuffixTable) {
        if (!entry.Suffix.empty() && entry.Suffix == text) {
            flag = entry.Flag;
            return true;
        }
    }
    return false;
}

// length receives the size of the matched beginning: 2 for FR5ZU with G, 3 for 3D2AG with R, 2 for
// GM3ABC with SH, and 0 when nothing matches.
bool SpecialEntitySuffix(const std::string& call, const std::string& part, int& length) {
    struct TSpecial {
        const char* Call;
        const char* Parts;
    };
    // Two-character beginnings first, then three.
    static constexpr TSpecial Specials[] = {
        {"SV", "A"},    {"JW", "BS"},  {"3Y", "BP"},   {"FR", "BEGJT"},
        {"FO", "ACFM"}, {"3D2", "CR"}, {"VQ9", "ADF"}, {"ZK1", "NS"},
    };
    length = 0;
    // A one-letter part is settled in this block either way; only two-character parts reach the GM
    // rule below.
    if (part.size() == 1 && IsLetter(part[0])) {
        for (const TSpecial& s : Specials) {
            if (StartsWith(call, s.Call) && std::string(s.Parts).find(part[0]) != std::string::npos) {
                length = static_cast<int>(std::char_traits<char>::length(s.Call));
                return true;
            }
        }
        return false;
    }
    if (part.size() == 2 && StartsWith(call, "GM") && (part == "SH" || part == "SC")) {
        length = 2;
        return true;
    }
    return false;
}

namespace {

// Calls of the USA and its territories: K, W, N and AA to AL.
bool IsUsCall(const std::string& call) {
    // Expects upper case. AL7X counts and AM1X does not; a lone A is too short to tell and gives
    // false.
    if (call.empty()) return false;
    const char c = call[0];
    if (c == 'K' || c == 'W' || c == 'N') return true;
    return c == 'A' && call.size() > 1 && call[1] >= 'A' && call[1] <= 'L';
}

} // namespace

std::optional<std::string> UsMainlandAreaPrefix(const std::string& call, char digit) {
    // KP4EC with 1 gives K1 and W1ABC with 4 gives W4. A becomes K, because AA1XX with 4 would
    // otherwise give A4, which is the prefix of another entity in the number table.
    if (!IsUsCall(call)) return std::nullopt;
    // A call area of the USA is always on the mainland: KP4EC/1 is worked in area 1, not on Navassa
    // (KP1), so the territory's letters must not stay in front of the digit.
    const char first = call[0] == 'A' ? 'K' : call[0];
    return std::string(1, first) + digit;
}

void ApplyAreaDigit(std::string& a, std::string& b) {
    // The letters in front of the call's area digit, then the new digit: W1ABC with 4 gives W4.
    auto areaPrefix = [](const std::string& call, char digit) {
        // Starts at the second character so that a leading digit stays in the prefix: 9A1AB with 5
        // gives 9A5. A call with no further digit is kept whole in front of the new one.
        size_t i = 1;
        while (i < call.size() && !IsDigit(call[i]))
            ++i;
        return call.substr(0, i) + digit;
    };
    // The lone digit is replaced on whichever side it stands, and the other part stays whole. It
    // must have at least two characters, so two single characters are left alone.
    if (a.size() == 1 && IsDigit(a[0]) && b.size() >= 2)
        a = UsMainlandAreaPrefix(b, a[0]).value_or(areaPrefix(b, a[0]));
    else if (b.size() == 1 && IsDigit(b[0]) && a.size() >= 2)
        b = UsMainlandAreaPrefix(a, b[0]).value_or(areaPrefix(a, b[0]));
}

// Rewrites both texts in place: afterwards a is the home call and b the prefix, or empty. For DL
// and OK1ABC the first is shorter and the second is no entity prefix, so they are swapped to
// OK1ABC and DL. The area digit is worked in for prefixMode only.
void ChooseCallParts(std::string& a, std::string& b, bool prefixMode) {
    // The cut comes before the lengths are compared, so two parts of more than 20 characters count
    // as equally long and take the second branch.
    a = TrimWhite(a).substr(0, 20);
    b = TrimWhite(b).substr(0, 20);
    // An empty first part comes from a call that starts with a separator; the second part then
    // becomes the home call.
    if (a.empty()) {
        a = b;
        b.clear();
        return;
    }
    if (b.empty()) return;
    if (b.size() < a.size()) {
        if (EndsInThreeOfAKind(b)) b.clear();
        if (prefixMode) ApplyAreaDigit(a, b);
        // Here a is the longer part, yet it can be the prefix: VP2E/K1A has VP2E in the table, so
        // K1A becomes the home call.
        if (InNumberTable(a)) std::swap(a, b);
    } else {
        if (EndsInThreeOfAKind(a)) a.clear();
        if (prefixMode) ApplyAreaDigit(a, b);
        // The longer part is the home call, unless it is an entity prefix itself.
        if (!InNumberTable(b)) std::swap(a, b);
    }
}

// Sets part on every path, and the flag is reset before the early return so that a plain call
// never shows the suffix of an earlier one. An empty call counts as plain and gives an empty part.
void GetCallsignPart(const std::string& callsign, int selector, std::string& part) {
    CallsignSuffixFlag = 255;
    // Most calls are one plain part: nothing to split, nothing to choose.
    if (std::all_of(callsign.begin(), callsign.end(), IsCallChar)) {
        part = callsign;
        return;
    }
    // Upper case has to come first, since RemoveExtraSeparators would delete lower-case letters as
    // separators.
    const std::string call = RemoveExtraSeparators(UpperCaseDe(callsign));
    const std::vector<std::string> parts = SplitCallParts(call);
    int kept = 0;
    auto special = [&](size_t i, size_t j) { return SpecialEntitySuffix(parts[i], parts[j], kept); };

    if (parts.size() == 1) {
        part = call;
    } else if (parts.size() == 2) {
        // The entity test precedes the suffix test, so SV1ABC/A keeps its A as part of the entity
        // even if the suffix table lists an A. Both selectors then get the same text and the flag
        // stays 255.
        if (special(0, 1))
            part = parts[0] + "/" + parts[1];
        else if (SuffixMatches(parts[1]))
            part = parts[0];
        else
            ChooseBySelector(parts[0], parts[1], selector, part);
    } else if (parts.size() == 3) {
        if (special(0, 1)) {
            // The first two parts act as one call from here on, so the third can be either its
            // suffix or a second part to choose from.
            const std::string d = parts[0] + "/" + parts[1];
            if (SuffixMatches(parts[2]))
                part = d;
            else
                ChooseBySelector(d, parts[2], selector, part);
        } else {
            // Called for the flag only: the third part is left out of the choice whether it
            // matches or not. DL/OK1ABC/P gives OK1ABC as home call and DL as prefix.
            SuffixMatches(parts[2]);
            ChooseBySelector(parts[0], parts[1], selector, part);
        }
    } else if (parts.size() == 4 && special(0, 1)) {
        const std::string x = parts[0] + "/" + parts[1];
        // The last part is tried as the suffix first, then the one before it, and the part that is
        // left is weighed against the entity. If neither is a suffix, the fourth part is ignored.
        if (SuffixMatches(parts[3]))
            ChooseBySelector(x, parts[2], selector, part);
        else if (SuffixMatches(parts[2]))
            ChooseBySelector(x, parts[3], selector, part);
        else
            ChooseBySelector(x, parts[2], selector, part);
    } else {
        // Reached by five or more parts, or four without a special entity: only the first two
        // count, and no suffix is looked for.
        ChooseBySelector(parts[0], parts[1], selector, part);
    }
    if (part.size() > 255) part.resize(255);
}

// Runs the whole split for its side effect on the flag and drops the part. The result is 255 when
// no suffix was recognised.
uint8_t GetCallsignSuffixFlag(const std::string& callsign) {
    std::string part;
    GetCallsignPart(callsign, CallPartHome, part);
    return CallsignSuffixFlag;
}

// Returns 0 for a text that is not exactly an entry: VP2E gives 12, VP2 gives 0. The index is
// built at the first call and kept.
int DxccTableNumberOf(const std::string& prefix) {
    // Every call with a second part asks here, so the fixed table is looked up by its texts.
    static const std::unordered_map<std::string, int> numbers = [] {
        std::unordered_map<std::string, int> m;
        // Index 0 is left out because 0 means not found. emplace keeps the first number if a
        // prefix occurs twice.
        for (size_t n = 1; n < DxccNumberTable.size(); ++n)
            if (std::string t = TrimWhite(DxccNumberTable[n]); !t.empty()) m.emplace(t, static_cast<int>(n));
        return m;
    }();
    const auto found = numbers.find(TrimWhite(prefix));
    return found == numbers.end() ? 0 : found->second;
}

// A number outside 1 to 512 leaves text as it was, while a gap such as 73 makes it empty. The
// codes from 513 on are handled by AdifDxccCodeToPrefix.
void DxccNumberToPrefix(int32_t number, std::string& text) {
    if (number >= 1 && number <= 512) text = DxccNumberTable[static_cast<size_t>(number)];
}

void DxccNumberTextToPrefix(const std::string& number, std::string& text) {
    // Cleared first, so every refusal below returns an empty text. " 230" and "+230" both give the
    // prefix DL, "23x" gives nothing.
    text.clear();
    // Read like an integer: leading blanks, an optional sign, digits and nothing behind them.
    size_t i = number.find_first_not_of(' ');
    if (i == std::string::npos) return;
    bool negative = false;
    if (number[i] == '+' || number[i] == '-') negative = number[i++] == '-';
    if (i >= number.size()) return;
    long value = 0;
    for (; i < number.size(); ++i) {
        if (!IsDigit(number[i])) return;
        value = value * 10 + (number[i] - '0');
        // Stops a long row of digits before value can overflow.
        if (value > 100000) return;
    }
    if (negative) return;
    if (value >= 1 && value <= 512) text = DxccNumberTable[static_cast<size_t>(value)];
}

namespace {

// The generated prefix table names these entities by their main prefix in the country files.
constexpr const char* LaterPrefixes[] = {"VP6D", "4O", "KH8/S", "FJ", "PJ2", "PJ7", "PJ5", "PJ4", "Z8", "Z6"};

} // namespace

// The code is 513 plus the position in LaterPrefixes, so VP6D is 513 and Z6 is 522; a changed
// order would change the codes. Some of these prefixes also stand in the number table under an
// older number: FJ gives 516 here and 213 from DxccTableNumberOf.
int LaterAdifDxccCode(const std::string& prefix) {
    const std::string p = TrimWhite(prefix);
    for (size_t i = 0; i < std::size(LaterPrefixes); ++i)
        if (p == LaterPrefixes[i]) return 513 + static_cast<int>(i);
    return 0;
}

void AdifDxccCodeToPrefix(const std::string& number, std::string& text) {
    DxccNumberTextToPrefix(number, text);
    if (!text.empty()) return;
    const std::string digits = TrimWhite(number);
    // Exactly three digits are let through, so std::stoi can neither throw nor overflow.
    if (digits.size() != 3 || digits.find_first_not_of("0123456789") != std::string::npos) return;
    const int value = std::stoi(digits);
    // The upper limit belongs to the length of LaterPrefixes and must move with it, or the index
    // would leave the array or miss a new entry.
    if (value >= 513 && value <= 522) text = PadStr(LaterPrefixes[value - 513], 5);
}

// Cuts the call at its first two characters that are neither letter nor digit, '#' included, and
// puts all that follows into p3, further separators too. From there a is the home call, b the
// prefix and e the remaining part.
void Zlx98CallPart(const std::string& callsign, int selector, std::string& part) {
    const std::string call = UpperCaseDe(callsign);
    auto firstInvalid = [](const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i)
            if (!IsPlainCallChar(text[i])) return i;
        return std::string::npos;
    };
    std::string p1 = call, p2, p3;
    const size_t i = firstInvalid(call);
    if (i != std::string::npos) {
        p1 = call.substr(0, i);
        const std::string rest = call.substr(i + 1);
        const size_t j = firstInvalid(rest);
        if (j != std::string::npos) {
            p2 = rest.substr(0, j);
            p3 = rest.substr(j + 1).substr(0, 20);
            // The blank keeps p3 from being empty, so a call that ends in its second separator is
            // still treated below as having a third part.
            if (p3.empty()) p3 = " ";
        } else {
            p2 = rest;
        }
    }
    p1 = p1.substr(0, 20);
    p2 = p2.substr(0, 20);
    // Leading separators leave empty parts in front; two rounds are enough to move p2 or p3 up to
    // p1. p3 is copied and keeps its text.
    for (int n = 0; n < 2; ++n) {
        if (p1.empty()) {
            p1 = p2;
            p2 = p3;
        }
    }
    if (p2.empty()) {
        part = p1;
        return;
    }
    // The longer part becomes a; with equal lengths it is the second one.
    const bool bWasP2 = p1.size() > p2.size();
    std::string a = bWasP2 ? p1 : p2;
    std::string b = bWasP2 ? p2 : p1;
    std::string e = p3;
    // The shorter part is given up as prefix when it does not look like one, or when it stands
    // second with nothing behind it: DL1ABC/W3 gives DL1ABC for both selectors. With a third part
    // that looks like a prefix the two change places, so DL1ABC/P/OK ends with OK as prefix.
    if (!b.empty() && (!PrefixLike(b, a) || (e.empty() && bWasP2))) {
        if (e.empty()) {
            e = b;
            b.clear();
        } else if (PrefixLike(e, a)) {
            std::swap(b, e);
        }
    }
    // This has to follow the step above, which moves the A of SV1ABC/A from b to e; only then is
    // it joined to the call again.
    if (!e.empty() && e.size() <= 2 && Zlx98SpecialPair(a, e)) {
        a = a + "/" + e;
        e.clear();
    }
    // Without a prefix the home call is returned for either selector, whereas ChooseBySelector
    // would give an empty text.
    part = selector == CallPartPrefix && !b.empty() ? b : a;
}
