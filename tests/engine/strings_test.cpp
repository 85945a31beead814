/*
 * Checks the text helpers that write numbers into picture masks, trim, change case, pad and take
 * paths apart. Most tests compare single calls with literal results, and the number pictures also
 * run over seeded random masks and values. For the rounding of decimals the expected text is
 * worked out separately from printf's digits and then set right-aligned into the width of the
 * mask. The tests share no changing state and can run in any order.
 */
#include "engine/opstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

struct TPictureCase {
    const char* Mask;
    long double Value;
    const char* Expected;
};

// The table's cases run under the name Masks/RealPicture, so the plain tests further down can use
// the suite name RealPicture without a fixture.
class RealPicture : public testing::TestWithParam<TPictureCase> {};

TEST_P(RealPicture, FillsTheNumericField) {
    const TPictureCase& c = GetParam();
    EXPECT_EQ(FormatRealPicture(c.Mask, c.Value), c.Expected)
        << c.Mask << " with " << static_cast<double>(c.Value);
}

// Each expected text is as long as its mask. In "$###.##" the value -5.5 takes " -$5.50": the sign
// and the currency stand directly before the first digit, whereas "-###" keeps its sign in the
// first column. Overflow is decided after rounding: 99.96 in "##.#" becomes 100.0, which needs
// three places before the point, so the digits turn into stars. "Nr. ###" and "abc" come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Masks, RealPicture,
    testing::Values(
        TPictureCase{"###", 5, "  5"}, TPictureCase{"###.##", -5.5L, " -5.50"},
        TPictureCase{"$###.##", 5.5L, "  $5.50"}, TPictureCase{"$###.##", -5.5L, " -$5.50"},
        TPictureCase{"*,***.**", 5.5L, "****5.50"}, TPictureCase{"@@@", 7, "007"},
        TPictureCase{"-###", -12, "- 12"}, TPictureCase{"-###", 12, "  12"}, TPictureCase{"+###", 12, "+ 12"},
        TPictureCase{"+###", -12, "- 12"}, TPictureCase{"##", 123, "**"},
        // Overflow keeps the separators and the sign places.
        TPictureCase{"+#,###.##", -12345.0L, "-*,***.**"},
        // No room for the floating minus or the currency sign is overflow too.
        TPictureCase{"##", -12, "**"}, TPictureCase{"$#", 12, "**"}, TPictureCase{"$##", 12, "$12"},
        // Star or zero fill shows a negative value without any sign.
        TPictureCase{"@@@", -7, "007"}, TPictureCase{"Nr ###", 42, "Nr  42"},
        TPictureCase{"Nr ### Stk", 42, "Nr  42 Stk"}, TPictureCase{"Nr. ###", 42, "Nr. ###"},
        TPictureCase{"#,###.##", 1234.5L, "1,234.50"}, TPictureCase{"#,###.##", 5.5L, "    5.50"},
        TPictureCase{"##.###,##", 1234.5L, " 1.234,50"}, TPictureCase{"##.###,##", 5.25L, "     5,25"},
        // Halves round away from zero.
        TPictureCase{"#.##", 0.125L, "0.13"}, TPictureCase{"###", 2.5L, "  3"},
        TPictureCase{"###", 9.99L, " 10"}, TPictureCase{"##.#", 99.96L, "**.*"}, TPictureCase{"", 5, ""},
        // Whole numbers, below and beyond the size written without the long conversion.
        TPictureCase{"###.##", 0, "  0.00"}, TPictureCase{"##.#", 100, "**.*"},
        TPictureCase{"####################", 123456789012345678.0L, "  123456789012345678"},
        TPictureCase{"####################", 1e18L, " 1000000000000000000"}, TPictureCase{"abc", 5, "abc"}));

TEST(LongPicture, EverySeparatorGroupsThousands) {
    EXPECT_EQ(FormatLongPicture("###,###", 1234), "  1,234");
    // A separator with no digit to its left becomes a blank, so the number stays right-aligned.
    EXPECT_EQ(FormatLongPicture("###,###", 12), "     12");
    EXPECT_EQ(FormatLongPicture("###.###", 1234567), "***.***");
    EXPECT_EQ(FormatLongPicture("@@@@@", 42), "00042");
    // The lowest 32-bit value is written as a difference because 2147483648 does not fit an int.
    // It needs ten digits and a sign: nine places overflow, eleven fit exactly.
    EXPECT_EQ(FormatLongPicture("#########", -2147483647 - 1), "*********");
    EXPECT_EQ(FormatLongPicture("###########", -2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatLongPicture("", 5), "");
}

TEST(LongPicture, MaskOf255CharactersGetsNoExtraPoint) {
    // 252 blanks and "#.#" make 255 characters; the size check would notice one added to them.
    const std::string mask = std::string(252, ' ') + "#.#";
    const std::string out = FormatLongPicture(mask, 5);
    EXPECT_EQ(out.size(), 255u);
    EXPECT_EQ(out.substr(252), "5.0");
}

TEST(Trim, BlanksTabsAndNuls) {
    // Built by count, since a literal "\0" would give an empty string.
    const std::string nul(1, '\0');
    EXPECT_EQ(TrimWhite(" \tab c\t "), "ab c");
    EXPECT_EQ(TrimWhite(nul + "a" + nul), nul + "a" + nul);
    EXPECT_EQ(TrimWhite(" \t "), "");
    // NULs go at the front together with the blanks, but at the end only blanks do, so the NUL
    // after the "a" stays.
    EXPECT_EQ(TrimBlanks(nul + " " + nul + "a" + nul + "  "), "a" + nul);
    EXPECT_EQ(TrimBlanks("\ta "), "\ta");
}

TEST(CaseDe, UmlautsButNotSharpS) {
    // The umlauts differ from their capitals by 0x20, but so does \xE9 from \xC9, and that one
    // must stay. Shifting the whole upper range would fail here.
    EXPECT_EQ(UpperCaseDe("abz\xE4\xF6\xFC\xDF\xE9"), "ABZ\xC4\xD6\xDC\xDF\xE9");
    EXPECT_EQ(LowerCaseDe("ABZ\xC4\xD6\xDC\xDF\xC9"), "abz\xE4\xF6\xFC\xDF\xC9");
}

TEST(Pad, NeverCutsAndCentresWithTheOddFillRight) {
    EXPECT_EQ(PadRight("0123456789", 5), "0123456789");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadLeftChar("7", '0', 3), "007");
    EXPECT_EQ(PadLeft("abcd", 2), "abcd");
    EXPECT_EQ(RepeatChar('x', 3), "xxx");
    EXPECT_EQ(RepeatChar('x', 0), "");
    // Three fill characters split into one on the left and two on the right.
    EXPECT_EQ(CenterText("ab", 5), " ab  ");
    EXPECT_EQ(CenterChar("abc", '*', 7), "**abc**");
    EXPECT_EQ(CenterText("abcdef", 3), "abcdef");
}

TEST(Paths, SeparatorAndExtension) {
    // "C:" and "" stay as they are: a separator would turn the drive's current directory, or a
    // relative path, into the root.
    EXPECT_EQ(EnsureBackslash("C:"), "C:");
    EXPECT_EQ(EnsureBackslash("C:\\data"), "C:\\data\\");
    EXPECT_EQ(EnsureBackslash("C:\\data\\"), "C:\\data\\");
    EXPECT_EQ(EnsureBackslash(""), "");
    EXPECT_EQ(EnsureBackslash("/home/op/station"), "/home/op/station/");
    EXPECT_EQ(EnsureBackslash("/home/op/station/"), "/home/op/station/");

    // The position counts from 1, so the dot of "log.data" is at 4. A dot in a directory name
    // gives false but still sets the position (5 below); with no dot at all it is 0.
    int pos = -1;
    EXPECT_TRUE(FindExtensionDot("log.data", pos));
    EXPECT_EQ(pos, 4);
    EXPECT_FALSE(FindExtensionDot("C:\\a.b\\file", pos));
    EXPECT_EQ(pos, 5);
    EXPECT_FALSE(FindExtensionDot("file", pos));
    EXPECT_EQ(pos, 0);
    // At most three characters of the extension are returned, in the case they were written in.
    EXPECT_EQ(ExtensionOf("log.data"), "dat");
    EXPECT_EQ(ExtensionOf("C:\\a.b\\file"), "");
    EXPECT_EQ(ExtensionOf("/tmp/a.b/file"), "");
    EXPECT_EQ(ExtensionOf("LB300001.DAT"), "DAT");
    EXPECT_EQ(ExtensionOf("name."), "");
}

} // namespace

namespace {

TEST(RealPicture, AnyMaskKeepsItsLength) {
    std::mt19937 random(4711u);
    const std::string alphabet = "#@*$-+,.# aZ";
    for (int i = 0; i < 3000; ++i) {
        std::string mask(random() % 30, ' ');
        for (char& c : mask)
            c = alphabet[random() % alphabet.size()];
        // The cast to a signed type makes about half of the values negative, and the divisor runs
        // from 1 to 1000, so it is never zero.
        const long double value = static_cast<long double>(static_cast<int32_t>(random())) /
                                  static_cast<long double>(1 + random() % 1000);
        ASSERT_EQ(FormatRealPicture(mask, value).size(), mask.size()) << mask;
        ASSERT_EQ(FormatLongPicture(mask, static_cast<int32_t>(random())).size(), mask.size()) << mask;
    }
    EXPECT_EQ(FormatRealPicture("###.##", 1e300L), "***.**");
    EXPECT_EQ(FormatRealPicture("###.##", std::numeric_limits<long double>::infinity()), "***.**");
}

// The value's exact decimal expansion, cut after the places and rounded up where the next digit is
// 5 or more: printf with forty digits beyond them, carried by hand.
std::string PrintedFixed(long double value, int places) {
    // The values passed in are below 2^64, so 20 digits, the point and at most 52 decimals fit
    // easily.
    char buffer[800];
    // With forty spare digits, printf's own rounding happens far behind the digit that decides
    // here. For 0.125 and two places the digits are "012" and the next one is 5, giving "0.13".
    std::snprintf(buffer, sizeof buffer, "%.*Lf", places + 40, value);
    const std::string text(buffer);
    const size_t dot = text.find('.');
    std::string digits = text.substr(0, dot) + text.substr(dot + 1, static_cast<size_t>(places));
    if (text[dot + 1 + static_cast<size_t>(places)] >= '5') {
        // The point is left out until the end so that a carry can run through it: 9.99 to one
        // place goes from "99" to "00", gets a 1 in front and becomes "10.0".
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
            digits[static_cast<size_t>(i)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<size_t>(i)];
    }
    if (places > 0) digits.insert(digits.end() - places, '.');
    return digits;
}

// Frequencies read as doubles, ties in binary, and values of any size down to tiny fractions: each
// written as the exact expansion rounds it, whatever way the text is worked out.
TEST(RealPicture, DecimalsRoundAsTheExactValue) {
    std::mt19937_64 random(1234u);
    for (int i = 0; i < 40000; ++i) {
        const int places = static_cast<int>(random() % 13);
        long double value = 0;
        switch (i % 4) {
        case 0:
            value = static_cast<double>(random() % 30000000) / 10000.0;
            break;
        case 1:
            // 2^-k has exactly k decimals, the last one a 5, so k = places + 1 gives a true tie,
            // such as 0.125 at two places.
            value = static_cast<long double>(random() % 100000) +
                    std::ldexp(1.0L, -static_cast<int>(random() % 20));
            break;
        case 2:
            value = std::ldexp(static_cast<long double>(random()), -static_cast<int>(random() % 140));
            break;
        default:
            value =
                static_cast<long double>(random() % 1000000) / static_cast<long double>(1 + random() % 999);
            break;
        }
        // 24 places hold the largest value, 20 digits, even after a carry. So nothing overflows
        // into stars, and the subtraction below cannot go under zero.
        const std::string mask = std::string(24, '#') + (places > 0 ? "." + std::string(places, '#') : "");
        const std::string expected = PrintedFixed(value, places);
        ASSERT_EQ(FormatRealPicture(mask, value), std::string(mask.size() - expected.size(), ' ') + expected)
            << static_cast<double>(value) << " with " << places << " places";
    }
}

} // namespace
