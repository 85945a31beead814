/*
 * Converts between frequencies in MHz, bands in metres, one-letter band codes and band texts, and
 * sorts mode names into classes and groups. A frequency is first turned into metres by range
 * tables, and the metres are then matched to a band by their formatted text, not by comparing
 * doubles. Three sets of ranges build on each other: the band table alone, the table with the plan
 * ranges, and both with the ADIF ranges for logged QSOs. The tables are constant; the one outside
 * input is ModeSpellings, read afresh at each mode lookup. "No band" is a blank from the frequency
 * functions but 0 from the text functions, so callers must test for the right one.
 */
#include "datafiles/bands.h"

#include "core/settings.h"
#include "engine/opstring.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TBand {
    TBandCode Code;
    double Metres;
    // Set a little below the band edge so that the edge itself passes: 7.0 is above 6.9999 and
    // gives 40 m.
    double Low;  // excluded
    double High; // included; Low = High = 0 for a band that no frequency gives
    const char* Text;
    // Five characters in every row, so that columns line up.
    const char* Padded;
};

// In the order the frequency test walks them.
constexpr TBand Bands[] = {
    {'r', 2189, 0.1356999, 0.1378, "2189m", "2189m"},
    {'a', 160, 1.809, 2, "160 m", "160 m"},
    {'b', 80, 3.4999, 4.0, "80 m", " 80 m"},
    {'c', 40, 6.9999, 7.3, "40 m", " 40 m"},
    {'d', 30, 10.099, 10.2, "30 m", " 30 m"},
    {'e', 20, 13.9999, 14.35, "20 m", " 20 m"},
    {'f', 17, 18.0679, 18.168, "17 m", " 17 m"},
    {'g', 15, 20.9999, 21.45, "15 m", " 15 m"},
    {'h', 12, 24.889, 25, "12 m", " 12 m"},
    {'i', 10, 27.9999, 29.7, "10 m", " 10 m"},
    {'j', 6, 49.9999, 54, "6 m", "  6 m"},
    {'k', 2, 143.9999, 146, "2 m", "  2 m"},
    {'l', 0.7, 429.9999, 440, "70 cm", " 70cm"},
    {'m', 0.23, 1239.9999, 1300, "23 cm", " 23cm"},
    {'n', 0.13, 2319.9999, 2450, "13 cm", " 13cm"},
    {'o', 0.09, 3399.9999, 3475, "9 cm", "  9cm"},
    {'p', 0.06, 5649.9999, 5850, "6 cm", "  6cm"},
    {'q', 0.03, 9999.9999, 10500, "3 cm", "  3cm"},
    {'s', 0.012, 23999.9999, 24250, "1.2cm", "1.2cm"},
    {'t', 4, 0, 0, "4 m", "     "},
};

// Ranges the band plans of today add to the table's: 2 m up to 148 MHz (IARU regions 2 and 3) and
// 4 m from 70 to 70.5 MHz (region 1). The earlier product's keys know only the table's ranges.
struct TPlanRange {
    double Metres;
    // 146 itself is already taken by the table's 2 m row, whose upper end is included, so the two
    // ranges join without a gap.
    double Low; // excluded
    double High;
};
constexpr TPlanRange PlanRanges[] = {{2, 146, 148}, {4, 69.9999, 70.5}};

// A logged QSO's band further takes the ranges of the ADIF band list where they reach beyond the
// table's (which holds region 1's): 160 m from 1.8 MHz, 4 m to 71 MHz, 70 cm 420 to 450 MHz, 13 cm from
// 2300 MHz, 9 cm 3300 to 3500 MHz, 6 cm to 5925 MHz. So a QSO that another logger wrote with such a
// frequency and its band is on that band; a spot's frequency keeps the table's edges.
constexpr TPlanRange AdifRanges[] = {{160, 1.7999, 1.809},    {4, 70.5, 71},           {0.7, 419.9999, 450},
                                     {0.13, 2299.9999, 2320}, {0.09, 3299.9999, 3500}, {0.06, 5850, 5925}};

// 0 means no band. It can be passed on unchecked, because BandOfMetres formats it as
// "00000.00000", which equals no band's value.
double TableFrequencyToBandMetres(double mhz) {
    for (const TBand& b : Bands)
        if (b.High > 0 && mhz > b.Low && mhz <= b.High) return b.Metres;
    return 0;
}

// The order in which a band in metres is matched to its code.
constexpr TBandCode CodeOrder[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                                   't', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's'};

// The pointer leads into the constant table, so it stays valid and is not owned; null means an
// unknown code.
const TBand* BandOfCode(TBandCode code) {
    for (const TBand& b : Bands)
        if (b.Code == code) return &b;
    return nullptr;
}

// Five places before and five after the point absorb the noise of computed doubles: 24.890001 and
// 24.89 both become "00024.89000". The sign is dropped as well, so callers that may get negative
// values must test for them first.
bool SameBandValue(double x, double y) {
    return CompareFormattedReals(5, 5, '=', x, y);
}

// A value as SameBandValue compares it: eleven places with five decimals, stars when too wide.
std::string BandValueText(double v) {
    // Must agree with the 5 and 5 places of SameBandValue: five digits, the point and five
    // decimals make 11. So 0.7 gives "00000.70000", while 100000 needs 12 places and gives stars.
    constexpr int digits = 11, decimals = 5;
    // Room for the largest double: 309 digits, the point and five decimals.
    char text[400];
    const int n =
        std::isfinite(v) ? std::snprintf(text, sizeof text, "%0*.*f", digits, decimals, std::fabs(v)) : -1;
    return n < 0 || n > digits ? std::string(digits, '*') : std::string(text, static_cast<size_t>(n));
}

// Every key built from a frequency asks this: the table's values are formatted once, the value once
// per call, where a comparison each would format both.
const TBand* BandOfMetres(double metres) {
    // Built at the first call and kept. The result of BandOfCode is used without a null test, so
    // each code in CodeOrder must have a row in Bands.
    static const auto table = [] {
        std::vector<std::pair<std::string, const TBand*>> t;
        for (TBandCode code : CodeOrder)
            t.emplace_back(BandValueText(BandOfCode(code)->Metres), BandOfCode(code));
        return t;
    }();
    // NaN, infinities and values from 100000 up become stars here, and since no band is that wide
    // they find nothing.
    const std::string text = BandValueText(metres);
    for (const auto& [value, band] : table)
        if (value == text) return band;
    return nullptr;
}

// Removes inner blanks too, so "70 cm" becomes "70cm"; tabs stay.
std::string WithoutBlanks(const std::string& text, bool removeBlanks) {
    if (!removeBlanks) return text;
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

std::string TrimBlanksBothEnds(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return text.substr(b, e - b);
}

struct TSpellings {
    TBandCode Code;
    // Unused places are null pointers, which IsOneOf skips.
    const char* Texts[10];
};

// Spellings must be in upper case, because the text looked up has been raised first. A bare number
// belongs to one band only: "6" is 6 m, so the 6 cm row does without it.
constexpr TSpellings BandTextSpellings[] = {
    {'a', {"160 M", "160M", "160"}},
    {'b', {"80 M", "80M", "80"}},
    {'c', {"40 M", "40M", "40"}},
    {'d', {"30 M", "30M", "30"}},
    {'e', {"20 M", "20M", "20"}},
    {'f', {"17 M", "17M", "17"}},
    {'g', {"15 M", "15M", "15"}},
    {'h', {"12 M", "12M", "12"}},
    {'i', {"10 M", "10M", "10"}},
    {'j', {"6 M", "6M", "6"}},
    {'k', {"2 M", "2M", "2"}},
    {'l', {"70 CM", "70CM", "70 C", "70C", "70"}},
    {'m', {"23 CM", "23CM", "23 C", "23C", "23"}},
    {'n', {"13 CM", "13CM", "13 C", "13C", "13"}},
    {'o', {"9 CM", "9CM", "9 C", "9C", "9"}},
    {'p', {"6 CM", "6CM", "6 C", "6C"}},
    {'q', {"3 CM", "3CM", "3 C", "3C", "3"}},
    {'r', {"2189 M", "2189M", "2189"}},
    {'s', {"1.2 CM", "1,2 CM", "1,2 C", "1.2CM", "1,2CM", "1,2C", "1.2", "1,2"}},
    {'t', {"4 M", "4M", "4"}},
};

// Only bands whose ADIF name differs from the program's own text need a row, such as 2190m for
// 2189m. Upper is compared with raised input, so keep it the upper-case form of Name.
struct TAdifBand {
    TBandCode Code;
    const char* Name;
    const char* Upper;
};

constexpr TAdifBand AdifBandNames[] = {{'r', "2190m", "2190M"}, {'s', "1.25cm", "1.25CM"}};

struct TFrequencySpellings {
    double Mhz;
    const char* Texts[10];
};

// Each frequency lies in a range that FrequencyToBandMetres knows, so it leads back to its band;
// 70 does so through the plan range, since the table's 4 m row has none. The first row already
// fills all ten places, so another spelling there needs a larger array.
constexpr TFrequencySpellings FrequencySpellings[] = {
    {24000, {"1,2", "1.2", "1.2 CM", "1.2CM", "1.2 C", "1.2C", "1,2 CM", "1,2CM", "1,2 C", "1,2C"}},
    {10000, {"3 CM", "3CM", "3 C", "3C", "3"}},
    {5650, {"6 CM", "6CM", "6 C", "6C", "6"}},
    {3400, {"9 CM", "9CM", "9 C", "9C", "9"}},
    {2400, {"13 CM", "13CM", "13 C", "13C", "13"}},
    {1240, {"23 CM", "23CM", "23 C", "23C", "23"}},
    {430, {"70 CM", "70CM", "70 C", "70C", "70"}},
    {144, {"2 M", "2M", "2"}},
    {50, {"6 M", "6M", "6"}},
    {70, {"4 M", "4M", "4"}},
    {28, {"10 M", "10M", "10"}},
    {24.89, {"12 M", "12M", "12"}},
    {21, {"15 M", "15M", "15"}},
    {18.1, {"17 M", "17M", "17"}},
    {14, {"20 M", "20M", "20"}},
    {10.1, {"30 M", "30M", "30"}},
    {7, {"40 M", "40M", "40"}},
    {3.5, {"80 M", "80M", "80"}},
    {1.815, {"160 M", "160M", "160"}},
    {0.137, {"2189M", "2189", "2189 M"}},
};

struct TFrequencyText {
    const char* Texts[4];
    const char* Result;
};

// Looked up in lower case, unlike the spelling tables above. The results are display texts with a
// decimal comma.
constexpr TFrequencyText FrequencyTexts[] = {
    {{"1,2cm", "1,2 cm", "1.2 cm", "1.2cm"}, "24000"},
    {{"3 cm", "3cm"}, "10000"},
    {{"6 cm", "6cm"}, " 5650"},
    {{"9 cm", "9cm"}, " 3400"},
    {{"13 cm", "13cm"}, " 2400"},
    {{"23 cm", "23cm"}, " 1240"},
    {{"70 cm", "70cm"}, " 430,0"},
    {{"2 m", "2m"}, " 144,0"},
    {{"4 m", "4m"}, " 70,00"},
    {{"6 m", "6m"}, " 50,00"},
    {{"10 m", "10m"}, " 28,00"},
    {{"12 m", "12m"}, " 24,89"},
    {{"15 m", "15m"}, " 21,00"},
    {{"17 m", "17m"}, " 18,10"},
    {{"20 m", "20m"}, " 14,00"},
    {{"30 m", "30m"}, " 10,10"},
    {{"40 m", "40m"}, " 7,000"},
    {{"80 m", "80m"}, " 3,500"},
    {{"160 m", "160m"}, " 1,815"},
    {{"2189m"}, " 0,137"},
};

// N counts the empty places as well; the test of s keeps a null pointer from being compared with a
// std::string. The match is exact, including case.
template <size_t N> bool IsOneOf(const std::string& text, const char* const (&list)[N]) {
    for (const char* s : list)
        if (s && text == s) return true;
    return false;
}

struct TModeSpellings {
    TModeClass Class;
    const char* Text;
    const char* Texts[8];
};

// Keep the rows in ascending class order: Zlx98ModeClass stops at the first class above 'k' and
// would miss rows placed after it.
constexpr TModeSpellings ModeClasses[] = {
    {'a', "CW", {"CW", "A1A", "A1"}},
    {'b', "SSB", {"SSB", "USB", "J3E", "LSB"}},
    {'c', "AM", {"AM", "A3E", "A3"}},
    {'d', "FM", {"FM", "F3E", "F3"}},
    {'e', "RTTY", {"RTTY", "HELL", "MFSK", "FSK", "WSJT", "FSK441", "MT63", "RY"}},
    {'f', "AMTOR", {"AMTOR"}},
    {'g', "PACTOR", {"PACTOR", "TOR"}},
    {'h', "FAX", {"FAX"}},
    {'i', "ATV", {"ATV"}},
    {'j', "SSTV", {"SSTV"}},
    {'k', "SAT", {"SAT"}},
    {'l', "PSK31", {"PSK", "PSK31", "PSK-31"}},
    {'m', "PKT", {"PACKET", "PKT", "PR"}},
};

// Whether text occurs in the user's list of a mode class, the list read in upper case. An empty
// text occurs nowhere.
bool InModeSpellings(const std::string& text, size_t listIndex) {
    const std::string& list = ModeSpellings[listIndex];
    if (text.empty() || list.empty()) return false;
    // A substring search that pays no heed to the separators: in "ft8;ft4" it finds "FT8" but also
    // "T4". Only the list is raised, so the text must already be in upper case to be found.
    return UpperCaseDe(list).find(text) != std::string::npos;
}

} // namespace

// Compares the absolute values after rounding, as texts. Both texts have the same width and
// leading zeros, so their text order is their numeric order. With 2 places and 1 decimal, 7.04 and
// -7 both read "07.0" and are equal.
bool CompareFormattedReals(int intDigits, int decimals, char op, double x, double y) {
    // Zero-filled picture places: no sign is shown, and a value too wide for the places turns
    // into stars, so all such values compare equal.
    const int digits = intDigits + decimals + (decimals > 0 ? 1 : 0);
    auto format = [digits, decimals](double v, char* out) {
        char text[400];
        const int n = std::isfinite(v)
                          ? std::snprintf(text, sizeof text, "%0*.*f", digits, decimals, std::fabs(v))
                          : -1;
        // A star sorts before the digits, so under '<' and '>' a value too wide for its places
        // counts as smaller than one that fits.
        if (n < 0 || n > digits)
            std::memset(out, '*', static_cast<size_t>(digits));
        else
            std::memcpy(out, text, static_cast<size_t>(n));
        out[digits] = 0;
    };
    // Has to come before the formatting: 60 places, the point and the closing zero take 62 of the
    // 64 bytes in a and b.
    if (intDigits < 0 || decimals < 0 || intDigits + decimals > 60) return false;
    char a[64], b[64];
    format(x, a);
    format(y, b);
    const int cmp = std::strcmp(a, b);
    switch (op) {
    case '=':
        return cmp == 0;
    case '!':
        return cmp != 0;
    case '<':
        return cmp < 0;
    case '>':
        return cmp > 0;
    default:
        return false;
    }
}

// The table goes first and the plan ranges only fill in: 147 is in no table row and gives 2 by the
// plan range.
double FrequencyToBandMetres(double mhz) {
    if (const double metres = TableFrequencyToBandMetres(mhz); metres != 0) return metres;
    for (const TPlanRange& r : PlanRanges)
        if (mhz > r.Low && mhz <= r.High) return r.Metres;
    return 0;
}

// Finds all that FrequencyToBandMetres finds and more: 1.8 gives 160 here but 0 there.
double LogFrequencyToBandMetres(double mhz) {
    if (const double metres = FrequencyToBandMetres(mhz); metres != 0) return metres;
    for (const TPlanRange& r : AdifRanges)
        if (mhz > r.Low && mhz <= r.High) return r.Metres;
    return 0;
}

// For example 14.2 gives 20 metres, formatted "00020.00000", and so code 'e'.
TBandCode FrequencyToBandCode(double mhz) {
    const TBand* b = BandOfMetres(FrequencyToBandMetres(mhz));
    return b ? b->Code : ' ';
}

TBandCode LogFrequencyToBandCode(double mhz) {
    const TBand* b = BandOfMetres(LogFrequencyToBandMetres(mhz));
    return b ? b->Code : ' ';
}

std::string BandMetresToText(bool removeBlanks, double metres) {
    const TBand* b = BandOfMetres(metres);
    return b ? WithoutBlanks(b->Text, removeBlanks) : std::string();
}

// Without a band the answer is still five blanks, which keeps the column width; with removeBlanks
// it is empty.
std::string BandTextOfFrequencyPadded(bool removeBlanks, double mhz) {
    const TBand* b = BandOfMetres(FrequencyToBandMetres(mhz));
    return WithoutBlanks(b ? b->Padded : "     ", removeBlanks);
}

std::string BandCodeToText(TBandCode code, bool removeBlanks) {
    if (code == '0') return "all";
    const TBand* b = BandOfCode(code);
    return b ? WithoutBlanks(b->Text, removeBlanks) : std::string("???");
}

// Outer blanks and case do not matter: " 80m " becomes "80M" and gives 'b'. The result for an
// unknown text is 0, not a blank.
TBandCode BandTextToBandCode(const std::string& text) {
    const std::string t = UpperCaseDe(TrimBlanksBothEnds(text));
    for (const TSpellings& s : BandTextSpellings)
        if (IsOneOf(t, s.Texts)) return s.Code;
    return 0;
}

// "2189 m" loses its blank, gives code 'r' and comes back as "2190m"; "20 m" has no ADIF row and
// comes back as "20m". An unknown text is passed on without its blanks rather than refused.
std::string BandTextToAdifBand(const std::string& text) {
    const std::string band = WithoutBlanks(text, true);
    const TBandCode code = BandTextToBandCode(band);
    for (const TAdifBand& a : AdifBandNames)
        if (a.Code == code) return a.Name;
    return band;
}

TBandCode AdifBandToBandCode(const std::string& adifBand) {
    const std::string t = UpperCaseDe(WithoutBlanks(adifBand, true));
    // Tested first, because "2190M" and "1.25CM" are not among the ordinary band spellings.
    for (const TAdifBand& a : AdifBandNames)
        if (t == a.Upper) return a.Code;
    return BandTextToBandCode(t);
}

double FrequencyOfBandText(const std::string& text) {
    const std::string t = UpperCaseDe(TrimBlanksBothEnds(text));
    for (const TFrequencySpellings& s : FrequencySpellings)
        if (IsOneOf(t, s.Texts)) return s.Mhz;
    return 0;
}

std::string BandTextToFrequencyText(const std::string& text) {
    const std::string t = TrimBlanksBothEnds(LowerCaseDe(text));
    for (const TFrequencyText& f : FrequencyTexts)
        if (IsOneOf(t, f.Texts)) return f.Result;
    return std::string();
}

// Counts the decimals that matter, without trailing zeros. In "14,250" the point is at 2 and the
// digits end at 6; dropping the zero moves the end to 5, and 5 - 2 - 1 gives 2. "7,000" gives 0.
int FrequencyTextDecimals(const std::string& text) {
    const size_t point = text.find_first_of(".,");
    if (point == std::string::npos) return 0;
    size_t end = point + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    while (end > point + 1 && text[end - 1] == '0')
        --end;
    return static_cast<int>(end - point - 1);
}

std::string FrequencyTextWithLeadingZero(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || (text[first] != '.' && text[first] != ',')) return text;
    std::string out = text;
    // Inserted after any leading blanks, which stay: " ,5" becomes " 0,5".
    out.insert(first, 1, '0');
    return out;
}

double BandMetresToFrequency(double value) {
    struct TTyped {
        double Value;
        double Mhz;
    };
    // Holds both metres and centimetres typed as whole numbers: 0.23 and 23 both give 1240. Where
    // the two clash metres win, so 6 is 50 MHz and 6 cm has to come as 0.06.
    static constexpr TTyped Table[] = {
        {0.012, 24000}, {1.2, 24000},  {0.03, 10000}, {3, 10000},   {0.06, 5650}, {0.09, 3400}, {9, 3400},
        {0.13, 2400},   {13, 2400},    {0.23, 1240},  {23, 1240},   {0.7, 430},   {70, 430},    {30, 10.1},
        {80, 3.5},      {2189, 0.137}, {2, 144},      {6, 50},      {10, 28},     {12, 24.89},  {15, 21},
        {17, 18.1},     {20, 14},      {40, 7},       {160, 1.815},
    };
    // The comparison ignores the sign; a negative typed value is no band.
    if (!(value > 0)) return 0;
    for (const TTyped& t : Table)
        if (SameBandValue(value, t.Value)) return t.Mhz;
    return 0;
}

// Guesses what a typed number means: first a band, then a rounded MHz value, then kHz, and
// otherwise MHz as it stands. The order decides: 20 is taken as the 20 m band and gives 14, while
// 14250 passes the band lookup and is divided to 14.25.
double FrequencyOfInput(bool thirtyMetres, double value) {
    const double x = value;
    if (x == 0) return 0;
    // Must precede the band lookup, which would take 10 as 10 m and give 28.
    if (thirtyMetres && SameBandValue(x, 10)) return 10.1;
    // 70 MHz is a frequency of the 4 m band, no longer 70 cm typed short (0.7 still is).
    if (SameBandValue(x, 70)) return x;
    const double band = BandMetresToFrequency(x);
    if (band != 0) return band;
    // A whole or shortened MHz value is moved to a frequency inside the band, as 18 lies below the
    // 17 m range.
    if (SameBandValue(x, 18)) return 18.1;
    if (SameBandValue(x, 1.8)) return 1.815;
    if (SameBandValue(x, 10)) return 10.1;
    if (SameBandValue(x, 24.8) || SameBandValue(x, 24)) return 24.89;
    // kHz within a band (80 m and 40 m as wide as the band table).
    if ((x > 1814 && x <= 1999) || (x > 3499.9 && x <= 4000) || (x > 6999.9 && x <= 7300) ||
        (x > 10099 && x <= 10200) || (x > 10500 && x <= 23999) || x > 24250)
        return x / 1000;
    // Large values outside the kHz ranges stay MHz, so 5700 and 10368 keep their microwave bands.
    return x;
}

// Built-in spellings are tried before the user's lists, so a list can add a name but not move a
// built-in one to another class. The comparison is case-sensitive, and a blank answers an empty or
// unknown mode.
TModeClass ModeToModeClass(const std::string& mode) {
    std::string text = mode;
    // Drops a leading "2x", so "2xSSB" is looked up as "SSB"; the trim comes afterwards so that
    // "2x SSB" works too.
    if (text.size() >= 2 && text[0] == '2' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    text = TrimWhite(text);
    for (const TModeSpellings& m : ModeClasses)
        if (IsOneOf(text, m.Texts)) return m.Class;
    for (size_t i = 0; i < ModeSpellings.size(); ++i)
        if (InModeSpellings(text, i)) return static_cast<TModeClass>('a' + i);
    return ' ';
}

TModeClass LogModeToModeClass(const std::string& mode) {
    return ModeToModeClass(mode);
}

std::string ModeClassToText(TModeClass modeClass) {
    for (const TModeSpellings& m : ModeClasses)
        if (m.Class == modeClass) return m.Text;
    return std::string();
}

// CW is '2', SSB and AM '1', and the teletype-like classes with PSK31 '3'. The flag moves two
// classes: when set, FM joins '1' and SAT takes '4'; when clear, FM has '4' and SAT falls to '9'.
// So '4' can only be read together with the flag. Fax, picture modes, packet and unknown modes get
// '9'.
char ModeClassToStatGroup(const std::string& mode, bool flag) {
    switch (ModeToModeClass(mode)) {
    case 'a':
        return '2';
    case 'b':
    case 'c':
        return '1';
    case 'd':
        return flag ? '1' : '4';
    case 'e':
    case 'f':
    case 'g':
    case 'l':
        return '3';
    case 'k':
        return flag ? '4' : '9';
    default:
        return '9';
    }
}

// Differs from ModeClassToStatGroup in PACTOR and PSK31, which land in '9' here instead of '3';
// keep the two switches apart.
char ModeClassToAwardGroup(const std::string& mode, bool flag) {
    switch (ModeToModeClass(mode)) {
    case 'a':
        return '2';
    case 'b':
    case 'c':
        return '1';
    case 'd':
        return flag ? '1' : '4';
    case 'e':
    case 'f':
        return '3';
    case 'k':
        return flag ? '4' : '9';
    default:
        return '9';
    }
}

// The order of arguments matters: an empty second mode matches everything, and only the first is
// cut at a slash, so "SSB/CW" is compared as "SSB". Modes outside the four families, such as RTTY,
// match only when equal.
bool ModesMatch(const std::string& first, const std::string& second) {
    if (second.empty()) return true;
    std::string a = UpperCaseDe(TrimBlanksBothEnds(first));
    const std::string b = UpperCaseDe(TrimBlanksBothEnds(second));
    const size_t slash = a.find('/');
    if (slash != std::string::npos) a.erase(slash);
    if (a == b) return true;

    struct TFamily {
        const char* Texts[4];
        // Index into ModeSpellings, that is the class letter minus 'a', so SSB is 1 although its
        // row stands last.
        size_t UserList;
    };
    static constexpr TFamily Families[] = {
        {{"CW", "A1A", "A1"}, 0},
        {{"AM", "A3E", "A3"}, 2},
        {{"FM", "F3E", "F3"}, 3},
        {{"SSB", "USB", "LSB", "J3E"}, 1},
    };
    for (const TFamily& f : Families) {
        if (!IsOneOf(a, f.Texts)) continue;
        if (IsOneOf(b, f.Texts)) return true;
        // Only the family's main name opens the user's list: "SSB" also matches the spellings
        // entered for it, while "USB" matches just the four fixed names.
        if (a == f.Texts[0]) return InModeSpellings(b, f.UserList);
        return false;
    }
    return false;
}

TBandCode Zlx98FrequencyToBandCode(double mhz) {
    // This key has its own lower edge for 160 m: 1.812 gives a blank here but 'a' from
    // FrequencyToBandCode.
    if (mhz > 1.814 && mhz <= 2) return 'a';
    for (const TBand& b : Bands) {
        // Skips 160 m, tested above, and the codes 'r', 's' and 't', which this key does not
        // produce.
        if (b.Code <= 'a' || b.Code > 'q') continue;
        if (mhz > b.Low && mhz <= b.High) return b.Code;
    }
    return ' ';
}

// Uses the table's ranges alone, so 147 gives a blank; unlike Zlx98FrequencyToBandCode it does
// yield 'r' and 's'.
TBandCode Zlx2000FrequencyToBandCode(double mhz) {
    const TBand* b = BandOfMetres(TableFrequencyToBandMetres(mhz));
    return b ? b->Code : ' ';
}

// Narrower than ModeToModeClass: no "2x" is removed, the user's lists are not asked, and PSK31 and
// packet give a blank.
TModeClass Zlx98ModeClass(const std::string& mode) {
    const std::string text = TrimBlanksBothEnds(mode);
    for (const TModeSpellings& m : ModeClasses) {
        if (m.Class > 'k') break;
        // These two classes accept their main name only: "RTTY" gives 'e', but "HELL" and "TOR"
        // give a blank.
        if (m.Class == 'e' || m.Class == 'g') {
            if (text == m.Text) return m.Class;
            continue;
        }
        if (IsOneOf(text, m.Texts)) return m.Class;
    }
    return ' ';
}
