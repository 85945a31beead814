/*
 * Pins the conversions between frequencies, band codes, metres, band texts, ADIF names and mode
 * classes, mostly as tables of inputs with their expected results. Frequencies are tried just
 * inside and just outside a range, because one table serves spots while logged QSOs and older key
 * formats follow ranges of their own. The mode tests also change the global ModeSpellings and
 * therefore run in a fixture that holds a settings snapshot. Several expectations look
 * inconsistent between neighbouring functions; they record behaviour that callers and stored keys
 * may depend on.
 */
#include "datafiles/bands.h"

#include "tests/datafiles/settings_snapshot.h"

#include <gtest/gtest.h>

namespace {

// Upper edges belong to the band: 2.0 gives 'a' and 2.0001 a blank. The lower edge of 160 m lies
// above 1.809, so 1.8091 is the first value tried that counts. Zero and negative values give a
// blank as well.
TEST(Bands, FrequencyToBandCodeAtTheBandEdges) {
    struct TCase {
        double Mhz;
        TBandCode Code;
    };
    // 146 to 148 MHz is 2 m in regions 2 and 3, 70 to 70.5 MHz 4 m in region 1.
    const TCase cases[] = {
        {1.809, ' '},  {1.8091, 'a'},  {2.0, 'a'},    {2.0001, ' '},   {3.4999, ' '},  {3.5, 'b'},
        {3.8, 'b'},    {3.95, 'b'},    {4.0, 'b'},    {4.0001, ' '},   {7.0, 'c'},     {7.1, 'c'},
        {7.2, 'c'},    {7.3, 'c'},     {7.3001, ' '}, {10.15, 'd'},    {10.2, 'd'},    {10.2001, ' '},
        {14.35, 'e'},  {18.1, 'f'},    {21.45, 'g'},  {24.95, 'h'},    {28.5, 'i'},    {50.1, 'j'},
        {70.2, 't'},   {144.3, 'k'},   {432.1, 'l'},  {1296.0, 'm'},   {2320.0, 'n'},  {3400.1, 'o'},
        {5760.0, 'p'}, {10368.0, 'q'}, {0.1375, 'r'}, {24048.0, 's'},  {0.0, ' '},     {-14.0, ' '},
        {146.0, 'k'},  {146.655, 'k'}, {148.0, 'k'},  {148.0001, ' '}, {69.9999, ' '}, {70.0, 't'},
        {70.5, 't'},   {70.5001, ' '},
    };
    for (const TCase& c : cases) {
        // Names the input in a failure message; without it every row of the table would fail at
        // the same source line.
        SCOPED_TRACE(c.Mhz);
        EXPECT_EQ(FrequencyToBandCode(c.Mhz), c.Code);
    }
    EXPECT_DOUBLE_EQ(FrequencyToBandMetres(7.25), 40);
    EXPECT_DOUBLE_EQ(FrequencyToBandMetres(432.0), 0.7);
    EXPECT_DOUBLE_EQ(FrequencyToBandMetres(70.2), 4);
}

// A logged QSO's band also takes the ranges of the ADIF band list beyond the table's; a spot keeps
// the table's edges.
TEST(Bands, LoggedFrequenciesTakeTheRangesOfTheAdifBandList) {
    struct TCase {
        double Mhz;
        TBandCode Logged;
        TBandCode Table;
    };
    // Each row is run through both functions. 445.0 is 'l' when logged but blank by the table,
    // 432.1 is 'l' in both, and 5.3515 lies in neither.
    const TCase cases[] = {
        {1.7999, ' ', ' '},   {1.8, 'a', ' '},       {1.809, 'a', ' '},     {1.8091, 'a', 'a'},
        {70.5, 't', 't'},     {70.5001, 't', ' '},   {71.0, 't', ' '},      {71.0001, ' ', ' '},
        {419.9999, ' ', ' '}, {420.0, 'l', ' '},     {432.1, 'l', 'l'},     {445.0, 'l', ' '},
        {450.0, 'l', ' '},    {450.0001, ' ', ' '},  {2299.9999, ' ', ' '}, {2305.0, 'n', ' '},
        {2320.0, 'n', 'n'},   {3299.9999, ' ', ' '}, {3300.0, 'o', ' '},    {3475.0, 'o', 'o'},
        {3500.0, 'o', ' '},   {3500.0001, ' ', ' '}, {5850.0, 'p', 'p'},    {5900.0, 'p', ' '},
        {5925.0, 'p', ' '},   {5925.0001, ' ', ' '}, {14.025, 'e', 'e'},    {146.655, 'k', 'k'},
        {5.3515, ' ', ' '},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mhz);
        EXPECT_EQ(LogFrequencyToBandCode(c.Mhz), c.Logged);
        EXPECT_EQ(FrequencyToBandCode(c.Mhz), c.Table);
    }
    EXPECT_DOUBLE_EQ(LogFrequencyToBandMetres(445.0), 0.7);
    // The table knows no band at 445 MHz, and no band is 0 metres.
    EXPECT_DOUBLE_EQ(FrequencyToBandMetres(445.0), 0);
}

// 146.655 and 70.2 give a blank here although FrequencyToBandCode gives 'k' and 't'. Widening
// these ranges along with the table's would change the keys computed for such QSOs.
TEST(Bands, TheEarlierProductsKeysKeepTheTablesRanges) {
    EXPECT_EQ(Zlx2000FrequencyToBandCode(144.3), 'k');
    EXPECT_EQ(Zlx2000FrequencyToBandCode(146.655), ' ');
    EXPECT_EQ(Zlx2000FrequencyToBandCode(70.2), ' ');
    EXPECT_EQ(Zlx2000FrequencyToBandCode(7.25), 'c');
    EXPECT_EQ(Zlx98FrequencyToBandCode(146.655), ' ');
}

TEST(Bands, AdifBandNamesBothWays) {
    struct TCase {
        const char* Adif;
        TBandCode Code;
    };
    // A code of 0 marks a name without a band code, among them real bands such as 60m; this
    // differs from the blank that the frequency functions return.
    const TCase cases[] = {{"2190m", 'r'}, {"160m", 'a'}, {"20M", 'e'},    {"4m", 't'}, {"2m", 'k'},
                           {"70cm", 'l'},  {"6cm", 'p'},  {"1.25cm", 's'}, {"60m", 0},  {"630m", 0},
                           {"1.25m", 0},   {"33cm", 0},   {"", 0},         {"submm", 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Adif);
        EXPECT_EQ(AdifBandToBandCode(c.Adif), c.Code);
        if (c.Code != 0) {
            // Goes full circle through the display text: 's' becomes "1.2cm", then "1.25cm", then
            // 's' again. Codes of 0 have no text to start from and are skipped.
            EXPECT_EQ(AdifBandToBandCode(BandTextToAdifBand(BandCodeToText(c.Code, false))), c.Code);
        }
    }
    EXPECT_EQ(BandTextToAdifBand("2189m"), "2190m");
    EXPECT_EQ(BandTextToAdifBand("1.2cm"), "1.25cm");
    EXPECT_EQ(BandTextToAdifBand("70 cm"), "70cm");
    // A text without a special ADIF name passes through unchanged, even where no band code exists
    // for it.
    EXPECT_EQ(BandTextToAdifBand("60m"), "60m");
}

TEST(Bands, TextsOfBandsAndCodes) {
    EXPECT_EQ(BandTextOfFrequencyPadded(false, 3.7), " 80 m");
    EXPECT_EQ(BandTextOfFrequencyPadded(false, 432.0), " 70cm");
    // The padded form gives five blanks for 4 m, although BandCodeToText has a text for the same
    // band.
    EXPECT_EQ(BandTextOfFrequencyPadded(false, 70.2), "     ");
    EXPECT_EQ(BandTextOfFrequencyPadded(true, 3.7), "80m");
    EXPECT_EQ(BandMetresToText(false, 0.23), "23 cm");
    EXPECT_EQ(BandMetresToText(true, 160), "160m");
    EXPECT_EQ(BandMetresToText(false, 4), "4 m");
    EXPECT_EQ(BandMetresToText(false, 5), "");
    EXPECT_EQ(BandCodeToText('t', false), "4 m");
    EXPECT_EQ(BandCodeToText('s', false), "1.2cm");
    EXPECT_EQ(BandCodeToText('0', false), "all");
    // An unknown code shows as question marks, while unknown metres give an empty text.
    EXPECT_EQ(BandCodeToText('x', false), "???");
    EXPECT_EQ(BandCodeToText('l', true), "70cm");
}

TEST(Bands, BandTextsToCodesAndFrequencies) {
    struct TCase {
        const char* Text;
        TBandCode Code;
        double Mhz;
    };
    // The two functions may read one text differently: "6" is the 6 m band as a code but 5650 MHz,
    // the 6 cm band, as a frequency, and "1.2C" has a frequency but no code. Do not derive one
    // result from the other.
    const TCase cases[] = {
        {"6", 'j', 5650},    {"6 m", 'j', 50},    {"6cm", 'p', 5650},  {"2", 'k', 144},
        {" 80m ", 'b', 3.5}, {"160", 'a', 1.815}, {"70 cm", 'l', 430}, {"70c", 'l', 430},
        {"1.2C", 0, 24000},  {"1,2", 's', 24000}, {"4 m", 't', 70},    {"2189", 'r', 0.137},
        {"12", 'h', 24.89},  {"3", 'q', 10000},   {"xyz", 0, 0},       {"", 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(BandTextToBandCode(c.Text), c.Code);
        EXPECT_DOUBLE_EQ(FrequencyOfBandText(c.Text), c.Mhz);
    }
    // Short-wave results carry three decimals after a comma, the higher bands whole megahertz,
    // with blanks in front to fill the width.
    EXPECT_EQ(BandTextToFrequencyText("40 M"), " 7,000");
    EXPECT_EQ(BandTextToFrequencyText("6cm"), " 5650");
    EXPECT_EQ(BandTextToFrequencyText("1,2 cm"), "24000");
    EXPECT_EQ(BandTextToFrequencyText("2189 m"), "");
}

TEST(Bands, CompareFormattedRealsAtFiveDecimals) {
    // Both values round to 0.70000 at five decimals; 0.70001 differs in the last place that
    // counts.
    EXPECT_TRUE(CompareFormattedReals(5, 5, '=', 0.7, 0.700001));
    EXPECT_FALSE(CompareFormattedReals(5, 5, '=', 0.7, 0.70001));
    EXPECT_TRUE(CompareFormattedReals(5, 5, '!', 0.7, 0.70001));
    // The order must be that of the numbers: as plain unpadded texts, "2" would come after "10".
    EXPECT_TRUE(CompareFormattedReals(5, 5, '<', 2, 10));
    EXPECT_TRUE(CompareFormattedReals(5, 5, '>', 10, 2));
    // An unknown operator gives false, even for equal values.
    EXPECT_FALSE(CompareFormattedReals(5, 5, '?', 1, 1));
    // Values too wide for the places all overflow to the same stars.
    EXPECT_TRUE(CompareFormattedReals(2, 0, '=', 123, 456));
}

TEST(Bands, DecimalsOfFrequencyTexts) {
    const struct {
        const char* Text;
        int Decimals;
        const char* WithZero;
    } cases[] = {
        {".1357", 4, "0.1357"},
        {"0.137745", 6, "0.137745"},
        {"14.0250", 3, "14.0250"},
        {"14,205", 3, "14,205"},
        {"7", 0, "7"},
        {"  ,5", 1, "  0,5"},
        {"144.300000", 1, "144.300000"},
        {"", 0, ""},
        {"10368.1000001", 7, "10368.1000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrequencyTextDecimals(c.Text), c.Decimals) << '"' << c.Text << '"';
        EXPECT_EQ(FrequencyTextWithLeadingZero(c.Text), c.WithZero) << '"' << c.Text << '"';
    }
}

TEST(Bands, TypedFrequencyInput) {
    struct TCase {
        double Typed;
        bool ThirtyMetres;
        double Mhz;
    };
    // Small numbers are read as metres or as the start of a band, larger ones as kHz if that lands
    // in a band: 2 gives 144 and 14200 gives 14.2. 3999 becomes 3.999, but 4001 stays as typed
    // because 4.001 lies outside 80 m. 10 means the 28 MHz band unless the flag selects 30 metres.
    const TCase cases[] = {
        {2, false, 144},     {14200, false, 14.2}, {24100, false, 24100}, {30000, false, 30},
        {1296, false, 1296}, {10, false, 28},      {10, true, 10.1},      {0.0, false, 0},
        {18, false, 18.1},   {1.8, false, 1.815},  {24, false, 24.89},    {70, false, 70},
        {3650, false, 3.65}, {3900, false, 3.9},   {3999, false, 3.999},  {4001, false, 4001},
        {7050, false, 7.05}, {7250, false, 7.25},  {7400, false, 7400},   {-2, false, -2},
        {0.7, false, 430},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_DOUBLE_EQ(FrequencyOfInput(c.ThirtyMetres, c.Typed), c.Mhz);
    }
    EXPECT_DOUBLE_EQ(BandMetresToFrequency(0.03), 10000);
    EXPECT_DOUBLE_EQ(BandMetresToFrequency(5), 0);
}

class ModeClasses : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the snapshot is made before the test body
    // changes ModeSpellings and is destroyed after it.
    TSettingsSnapshot Snapshot;
};

TEST_F(ModeClasses, ModeTextsToClasses) {
    struct TCase {
        const char* Mode;
        TModeClass Class;
    };
    // Blanks and tabs around the text and a leading "2x" in either case are dropped, but lower
    // case is not raised: " CW\t" is 'a' and " cw " is blank.
    const TCase cases[] = {
        {"2xSSB", 'b'}, {"2XCW", 'a'}, {" CW\t", 'a'}, {" cw ", ' '}, {"TOR", 'g'}, {"PSK-31", 'l'},
        {"PR", 'm'},    {"J3E", 'b'},  {"RY", 'e'},    {"FT8", ' '},  {"", ' '},    {"2x", ' '},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        EXPECT_EQ(ModeToModeClass(c.Mode), c.Class);
    }
    EXPECT_EQ(ModeClassToText('m'), "PKT");
    EXPECT_EQ(ModeClassToText(' '), "");
}

TEST_F(ModeClasses, UserSpellingsAreSoughtAsPartOfTheList) {
    // Entry 4 belongs to class 'e' and entry 0 to class 'a'. FT8 has no class without such an
    // entry.
    ModeSpellings[4] = "jt65,ft8,ft4"; // read in upper case
    ModeSpellings[0] = "cw";
    EXPECT_EQ(ModeToModeClass("FT8"), 'e');
    EXPECT_EQ(LogModeToModeClass("FT8"), 'e');
    EXPECT_EQ(ModeToModeClass("ft8"), ' '); // the text itself is not upper-cased
    EXPECT_EQ(ModeToModeClass(" cw "), ' ');
    EXPECT_EQ(ModeToModeClass("   "), ' '); // an empty text occurs in no list
}

TEST_F(ModeClasses, ModeGroups) {
    // The same mode can fall into different groups: PSK31 is '3' for statistics and '9' for
    // awards. The flag also matters for some modes, moving FM between '1' and '4' and SAT between
    // '4' and '9'.
    EXPECT_EQ(ModeClassToStatGroup("PSK31", true), '3');
    EXPECT_EQ(ModeClassToAwardGroup("PSK31", true), '9');
    EXPECT_EQ(ModeClassToStatGroup("FM", true), '1');
    EXPECT_EQ(ModeClassToStatGroup("FM", false), '4');
    EXPECT_EQ(ModeClassToAwardGroup("SAT", true), '4');
    EXPECT_EQ(ModeClassToAwardGroup("SAT", false), '9');
    EXPECT_EQ(ModeClassToStatGroup("CW", false), '2');
    EXPECT_EQ(ModeClassToStatGroup("AM", false), '1');
    EXPECT_EQ(ModeClassToStatGroup("PACTOR", false), '3');
    EXPECT_EQ(ModeClassToAwardGroup("AMTOR", false), '3');
    EXPECT_EQ(ModeClassToStatGroup("SSTV", false), '9');
}

TEST_F(ModeClasses, ModesMatch) {
    EXPECT_TRUE(ModesMatch("USB/DIG", "SSB"));
    // An empty mode on the second side matches, so it acts as no restriction.
    EXPECT_TRUE(ModesMatch("CW", ""));
    EXPECT_FALSE(ModesMatch("RTTY", "PSK"));
    // Unlike ModeToModeClass, the comparison of the texts ignores case.
    EXPECT_TRUE(ModesMatch(" rtty ", "RTTY"));
    // Different texts match through a shared class: A1A counts as CW. MCW does not, until the
    // user's spelling below puts it into the class of CW.
    EXPECT_TRUE(ModesMatch("A1A", "CW"));
    EXPECT_FALSE(ModesMatch("A1A", "MCW"));
    EXPECT_FALSE(ModesMatch("CW", "MCW"));
    ModeSpellings[0] = "mcw";
    EXPECT_TRUE(ModesMatch("CW", "MCW"));
}

TEST(Bands, OlderFormatKeyRules) {
    // 1.812 lies below the older format's 160 m range but inside the present table's, so the older
    // keys need a function of their own.
    EXPECT_EQ(Zlx98FrequencyToBandCode(1.812), ' ');
    EXPECT_EQ(FrequencyToBandCode(1.812), 'a');
    EXPECT_EQ(Zlx98FrequencyToBandCode(1.85), 'a');
    EXPECT_EQ(Zlx98FrequencyToBandCode(7.2), 'c');
    EXPECT_EQ(Zlx98FrequencyToBandCode(0.1375), ' ');
    EXPECT_EQ(Zlx98FrequencyToBandCode(24048.0), ' ');
    EXPECT_EQ(Zlx98FrequencyToBandCode(10368.0), 'q');
    EXPECT_EQ(Zlx98ModeClass(" CW "), 'a');
    EXPECT_EQ(Zlx98ModeClass("cw"), ' ');
    // The older rule trims blanks but keeps the "2x", so a mode that has a class today gets a
    // blank here; the same holds for PSK31.
    EXPECT_EQ(Zlx98ModeClass("2xSSB"), ' ');
    EXPECT_EQ(Zlx98ModeClass("HELL"), ' ');
    EXPECT_EQ(Zlx98ModeClass("PACTOR"), 'g');
    EXPECT_EQ(Zlx98ModeClass("PSK31"), ' ');
}

} // namespace
