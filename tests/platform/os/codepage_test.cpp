/*
 * Checks the conversions between code page 1252, Unicode and UTF-8 in both directions. All 256
 * byte values must survive the round trip, and input that cannot be converted yields question
 * marks.
 */
#include "platform/os/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, EveryByteRoundTrips) {
    std::string all;
    // The counter is an int because a uint8_t would wrap before reaching 256.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(CodePage, SpecialBytes) {
    // 81, 8D, 8F, 90 and 9D have no character in the code page and map to the control code of the
    // same number, which keeps them reversible.
    struct {
        uint8_t Byte;
        char32_t Unicode;
        const char* Utf8;
    } cases[] = {
        {0x80, 0x20AC, "\xE2\x82\xAC"}, {0x9F, 0x0178, "\xC5\xB8"}, {0x81, 0x0081, "\xC2\x81"},
        {0x8D, 0x008D, "\xC2\x8D"},     {0x8F, 0x008F, "\xC2\x8F"}, {0x90, 0x0090, "\xC2\x90"},
        {0x9D, 0x009D, "\xC2\x9D"},     {0xDF, 0x00DF, "\xC3\x9F"}, {0xD8, 0x00D8, "\xC3\x98"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUnicode(c.Byte), c.Unicode) << int(c.Byte);
        EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c.Byte))), c.Utf8) << int(c.Byte);
        EXPECT_EQ(UnicodeToCp1252(c.Unicode), c.Byte);
    }
}

TEST(CodePage, UnmappableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xADz"), "a?z");     // CJK character
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");               // cut sequence
    EXPECT_EQ(Utf8ToCp1252("\xFF\xC3\xA4"), "?\xE4");     // stray byte, then ä
}
