/*
 * Checks how a field specification turns a stored value into display text and how it overrides the
 * picture of a number. The text tests share a fixture that puts a distance function into a global
 * hook and clears it after each test. The number test changes a global decimals setting and
 * restores it itself.
 */
#include "datafiles/fieldpos.h"

#include "components/locator.h"
#include "datafiles/bands.h"
#include "datafiles/logbuch.h"
#include "engine/opstring.h"
#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

bool TestQrbDistance(const std::string& from, const std::string& to, double& km) {
    double bearing = 0, lon2 = 0;
    return LocatorDistance(from, to, km, bearing, lon2);
}

class FieldSpec : public ::testing::Test {
protected:
    void SetUp() override { LogbookLocatorDistanceHook = TestQrbDistance; }
    void TearDown() override { LogbookLocatorDistanceHook = nullptr; }
};

TEST_F(FieldSpec, CutsPicksAndMasks) {
    struct TCase {
        const char* Value;
        const char* FieldSpec;
        const char* Expected;
    };
    // "-3" keeps everything from the third character on, "-3-" only that character, and a start
    // past the end gives an empty text. In "X X X X" each X takes one character; "XX XX" on "AB"
    // returns no trailing blank.
    const TCase cases[] = {
        {"ABCDEF", "-3", "CDEF"},     {"ABCDEF", "2-4", "ABCD"},   {"ABCDEF", "-3-", "C"},
        {"ABCDEF", "AB CD", "AB CD"}, {"ABCDEF", "ABC", "ABC"},    {"  ABCDEF\t", "", "ABCDEF"},
        {"ABCDEF", "-9", ""},         {"ABCDEF", "-9-", ""},       {"ABCDEF", "1-20", "ABCDEF"},
        {"AB", "XX XX", "AB"},        {"ABCDEF", "-0", "AB"},      {"09:45", "hhmm", "0945"},
        {"14.2", "999.99", "14,20"},  {"14200", "99999", "14200"}, {"ABCDEF", "X X X X", "A B C D"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Value) + " / " + c.FieldSpec);
        EXPECT_EQ(ApplyFieldSpec(c.Value, c.FieldSpec), c.Expected);
    }
}

TEST_F(FieldSpec, BandAndDistance) {
    EXPECT_EQ(ApplyFieldSpec("14.025", "BAND"), BandMetresToText(false, 20));
    EXPECT_EQ(ApplyFieldSpec("junk", "BAND"), BandMetresToText(false, 0));

    double km = 0;
    ASSERT_TRUE(TestQrbDistance("JO40HE", "JN58TD", km));
    EXPECT_EQ(ApplyFieldSpec("JN58TD", "QRBJO40HE"), FormatRealPicture("######", km));
    EXPECT_FALSE(ApplyFieldSpec("JN58TD", "QRBJO40HE").empty());
    // Both locators must have all six characters.
    EXPECT_EQ(ApplyFieldSpec("JN58TD", "QRBJO40"), "");
    EXPECT_EQ(ApplyFieldSpec("JN58", "QRBJO40HE"), "");
    // Maidenhead field letters end at R, so XX99ZZ is no locator and the result stays empty.
    EXPECT_EQ(ApplyFieldSpec("XX99ZZ", "QRBJO40HE"), "");

    LogbookLocatorDistanceHook = nullptr;
    EXPECT_EQ(ApplyFieldSpec("JN58TD", "QRBJO40HE"), "");
}

TEST(FieldNumber, MaskSpecAndFrequencyDecimals) {
    const uint8_t savedDecimals = FrequencyDecimals;
    std::string fieldSpec;
    // Halves go to the even neighbour: 42.5 gives 42, 43.5 gives 44.
    EXPECT_EQ(FormatFieldNumber("###", 42.5, fieldSpec, 1, "QW"), " 42");
    EXPECT_EQ(FormatFieldNumber("###", 43.5, fieldSpec, 1, "QW"), " 44");
    EXPECT_EQ(FormatFieldNumber("#####.###", 14.025, fieldSpec, 1, "QW"), "   14.025");

    // The specification is passed by reference and rewritten as a picture, so it has to be set
    // again before each call that relies on it.
    fieldSpec = "9999";
    EXPECT_EQ(FormatFieldNumber("######", 12, fieldSpec, 1, "QW"), "12");
    EXPECT_EQ(fieldSpec, "####");

    fieldSpec = "BAND";
    EXPECT_EQ(FormatFieldNumber("##", 7.05, fieldSpec, 1, "QW"), BandMetresToText(false, 40));

    // Only field 4 under QUORVANTE is cut to three decimals here; ZALIX2000 and field 12 keep the
    // four of the specification.
    FrequencyDecimals = 3;
    fieldSpec = "9999999.9999";
    EXPECT_EQ(FormatFieldNumber("#", 14.025, fieldSpec, 4, "QUORVANTE"), "14.025");
    fieldSpec = "9999999.9999";
    EXPECT_EQ(FormatFieldNumber("#", 14.025, fieldSpec, 4, "ZALIX2000"), "14.0250");
    fieldSpec = "9999999.9999";
    EXPECT_EQ(FormatFieldNumber("#", 14.025, fieldSpec, 12, "QUORVANTE"), "14.0250");
    FrequencyDecimals = savedDecimals;
}

} // namespace
