/*
 * Holds the engine's string, key and number helpers to fixed results. The text cases cover exact
 * widths, NUL bytes, umlaut code pages and slashed zeros; the key case covers the upper bound of a
 * prefix search. The number cases run tables of texts through a parser that reports a code and its
 * shorter form that only answers a value, which must agree. Only the last case touches shared
 * state, a global option that it puts back.
 */
#include "core/settings.h"
#include "engine/globrout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PadStr, CutsOrPadsToExactly) {
    EXPECT_EQ(PadStr("", 3), "   ");
    EXPECT_EQ(PadStr("ABCDE", 3), "ABC");
    EXPECT_EQ(PadStr("ABCDE", 0), "");
    EXPECT_EQ(PadStr("AB", 5), "AB   ");
}

TEST(CharArrays, NulsBlanksAndCuts) {
    const char raw[6] = {' ', 'A', '\0', 'B', '\t', '\0'};
    // Each NUL counts as a blank, then blanks and tabs are trimmed from both ends, while the NUL
    // between the letters stays as a blank. BytesToStr keeps all six bytes.
    EXPECT_EQ(CharArrayToStr(raw, 6), "A B");
    EXPECT_EQ(BytesToStr(raw, 6), std::string(raw, 6));
    char field[5];
    StrToCharArray(field, 5, "AB");
    EXPECT_EQ(std::string(field, 5), "AB   ");
    StrToCharArray(field, 5, "ABCDEFG");
    EXPECT_EQ(std::string(field, 5), "ABCDE");
    EXPECT_EQ(CharToStr('\0'), "");
    EXPECT_EQ(CharToStr('x'), "x");
    EXPECT_EQ(FirstChar(""), '\0');
    EXPECT_EQ(FirstChar("xy"), 'x');
}

TEST(KeyPrefixSuccessor, BoundsEveryKeyWithThePrefix) {
    // The prefix is padded to the key width and its last byte raised by one: "AB" becomes four
    // bytes ending in a blank, and the blank 0x20 becomes '!' 0x21.
    EXPECT_EQ(KeyPrefixSuccessor("AB", 4), "AB !");
    // With no byte left to raise, the bound is all 0xFF. In the next case the 'z' stays and the
    // byte before it is raised.
    EXPECT_EQ(KeyPrefixSuccessor("zz", 2), std::string(2, '\xFF'));
    EXPECT_EQ(KeyPrefixSuccessor("az", 2), "bz");
    EXPECT_EQ(KeyPrefixSuccessor("ABCDEF", 3), "ABD");
    EXPECT_EQ(KeyPrefixSuccessor("A\xE4", 2), "B\xE4"); // bytes above 'z' are skipped
    // Every key that starts with the padded prefix lies below the bound.
    const std::string bound = KeyPrefixSuccessor("DL1", 6);
    // The bound is "DL1", two blanks and '!'. The sixth byte decides, blank against '!', so
    // whatever follows it in a key does not matter.
    for (const char* key : {"DL1   ", "DL1   zzz", "DL1   \xFF\xFF"})
        EXPECT_LT(std::string(key), bound) << key;
}

// One separator, point or comma, may end the number but not begin it; a second one fails, so there
// is no thousands grouping.
TEST(ValReal, EitherSeparator) {
    struct {
        const char* Text;
        double Value;
        bool Ok;
    } const cases[] = {
        {"3,", 3, true},        {" 1.25 ", 1.25, true}, {"1,25", 1.25, true}, {"-1,5", -1.5, true},
        {"-0,5", -0.5, true},   {"\t42\t", 42, true},   {"+7.5", 7.5, true},  {"1e3", 1000, true},
        {"0,001", 0.001, true}, {"1,5x", 0, false},     {"", 0, false},       {",", 0, false},
        {",5", 0, false},       {"abc", 0, false},      {"1,-5", 0, false},   {"1.234,5", 0, false},
        {"1 000", 0, false},
    };
    for (const auto& c : cases) {
        // Starting values that no case expects show that the call sets both results, also when the
        // text is bad and the value must be 0.
        double value = -99;
        int code = -99;
        ValReal(c.Text, value, code);
        EXPECT_EQ(code == 0, c.Ok) << c.Text;
        EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
        EXPECT_DOUBLE_EQ(StrToReal(c.Text), c.Value) << c.Text;
    }
}

// Rounding goes by the decimal digits, half to even: 0.5 Hz gives 0, 1.5 Hz gives 2, 0.50001 Hz
// gives 1. 2147.4836475 would round to 2147483648, one above the int32_t range, and fails.
TEST(ValFreqHz, MegahertzToWholeHertz) {
    struct {
        const char* Text;
        int32_t Hertz;
        bool Ok;
    } const cases[] = {
        {"7", 7000000, true},
        {"3,5", 3500000, true},
        {"144.3005", 144300500, true},
        {"14,0745", 14074500, true},
        {"14.0745", 14074500, true},
        {"14.", 14000000, true},
        {"-0,5", -500000, true},
        {"0.0000005", 0, true}, // a half rounds to even
        {"0.0000015", 2, true},
        {"0.00000050001", 1, true},
        {"10.1234564999", 10123456, true},
        {"2147.483647", 2147483647, true},
        {"2147.4836475", 0, false},
        {"2148", 0, false},
        {"99999999999", 0, false},
        {"", 0, false},
        {"14,07a", 0, false},
        {"x", 0, false},
    };
    for (const auto& c : cases) {
        int32_t hertz = -99;
        int code = -99;
        ValFreqHz(c.Text, hertz, code);
        EXPECT_EQ(code == 0, c.Ok) << c.Text;
        EXPECT_EQ(hertz, c.Hertz) << c.Text;
        EXPECT_EQ(FreqStrToHz(c.Text), c.Hertz) << c.Text;
    }
}

TEST(RealToStr, SevenDecimals) {
    EXPECT_EQ(RealToStr(1234.5), "1234.5000000");
    EXPECT_EQ(RealToStr(-2), "-2.0000000");
    EXPECT_EQ(RealToStr(14.074), "14.0740000");
    EXPECT_EQ(RealToStr(0), "0.0000000");
}

TEST(Umlauts, DosAndWindowsCodePages) {
    const std::string dos = "\x81\x84\x8E\x94\x99\x9A\xE1";
    const std::string ansi = "\xFC\xE4\xC4\xF6\xD6\xDC\xDF";
    // The byte 0xFB turns into a plain Y, and the way back leaves that Y alone, so this pair does
    // not round-trip.
    EXPECT_EQ(OemToAnsiUmlauts("M" + dos + "\xFB"), "M" + ansi + "Y");
    EXPECT_EQ(AnsiToOemUmlauts("M" + ansi + "Y"), "M" + dos + "Y");
}

TEST(SlashZeros, OnlyWithTheOption) {
    const bool saved = SlashedZeroOption;
    SlashedZeroOption = true;
    // The literal is split because a hex escape would take the following 1 as another digit.
    EXPECT_EQ(SlashZeros("1010"), "1\xD8"
                                  "1\xD8");
    SlashedZeroOption = false;
    EXPECT_EQ(SlashZeros("1010"), "1010");
    // The EXPECT lines carry on after a failure, so the option is put back in either case.
    SlashedZeroOption = saved;
}

} // namespace
