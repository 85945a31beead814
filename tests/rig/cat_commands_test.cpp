// The CAT command sets as bytes: what is written for a frequency and a mode, and what an answer
// decodes to. The worked cases of the rig manuals' examples are the table rows.
#include "rig/cat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// "FE FE 58" -> the bytes.
std::string Hex(const std::string& spaced) {
    std::string bytes;
    // Steps over two digits and a blank; the condition amounts to i < size. "FE FE 58" has 8
    // characters, so i takes 0, 3 and 6, and the last pair needs no blank behind it.
    for (size_t i = 0; i + 1 < spaced.size() + 1; i += 3)
        bytes += static_cast<char>(std::strtol(spaced.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

} // namespace

TEST(CatCommands, FrequencyDigitsComeFromTheShortestExactDecimal) {
    // 7.05 has no exact binary form and is held as slightly less, yet its fraction must come out
    // as "05" and not as 04999. A whole number has an empty fraction; zero and negative values
    // leave both parts empty.
    struct TCase {
        double Mhz;
        const char* Integer;
        const char* Fraction;
    } cases[] = {{14.25, "14", "25"},   {14.0, "14", ""}, {7.05, "7", "05"}, {0.1357, "0", "1357"},
                 {1296.2, "1296", "2"}, {0, "", ""},      {-3, "", ""}};
    for (const TCase& c : cases) {
        std::string integer, fraction;
        CatFrequencyDigits(c.Mhz, integer, fraction);
        EXPECT_EQ(integer, c.Integer) << c.Mhz;
        EXPECT_EQ(fraction, c.Fraction) << c.Mhz;
    }
}

TEST(CatCommands, SsbSelectsTheSidebandOfTheFrequency) {
    EXPECT_EQ(CatResolveSsb("SSB", 7.05), "LSB");
    EXPECT_EQ(CatResolveSsb("SSB", 14.2), "USB");
    // 10 MHz itself still belongs to the lower sideband.
    EXPECT_EQ(CatResolveSsb("SSB", 10.0), "LSB");
    EXPECT_EQ(CatResolveSsb(" \tSSB ", 3.7), "LSB");
    EXPECT_EQ(CatResolveSsb("ssb", 14.2), "ssb") << "compared exactly";
    // Blanks and tabs around the mode are removed even if it is not SSB.
    EXPECT_EQ(CatResolveSsb("  CW", 14.2), "CW");
}

TEST(CatCommands, IcomFrames) {
    // Behind FE FE come the radio's address, E0 and the command, and FD ends the frame. The
    // frequency goes out in Hz as digit pairs, lowest first: 0014250000 becomes 00 00 25 14 00.
    EXPECT_EQ(IcomFrequencyFrame(0x58, 9, 14.25), Hex("FE FE 58 E0 05 00 00 25 14 00 FD"));
    // This model takes four bytes instead of five: 07050000 becomes 00 00 05 07.
    EXPECT_EQ(IcomFrequencyFrame(0x04, IcomModel735, 7.05), Hex("FE FE 04 E0 05 00 00 05 07 FD"));
    EXPECT_EQ(IcomFrequencyFrame(0x58, 9, 14.0), Hex("FE FE 58 E0 05 00 00 00 14 00 FD"))
        << "integer MHz are not taken for fraction digits";
    EXPECT_EQ(IcomFrequencyFrame(0x58, 9, 1296.123456789), Hex("FE FE 58 E0 05 56 34 12 96 12 FD"))
        << "digits below 1 Hz are dropped, not rounded";
    EXPECT_EQ(IcomModeFrame(0x58, "USB"), Hex("FE FE 58 E0 06 01 FD"));
    EXPECT_EQ(IcomModeFrame(0x58, "RTTY-R"), Hex("FE FE 58 E0 06 08 FD"));
    EXPECT_EQ(IcomModeFrame(0x58, "PSK"), Hex("FE FE 58 E0 06 00 FD")) << "an unknown mode selects LSB";
    EXPECT_EQ(IcomCommandFrame(0x5E, 0x03), Hex("FE FE 5E E0 03 FD"));
    EXPECT_EQ(CivAddressByte("58"), 0x58);
    EXPECT_EQ(CivAddressByte("5E"), 0x5E);
    // An address that is not hexadecimal gives 0.
    EXPECT_EQ(CivAddressByte("x1"), 0);
}

TEST(CatCommands, KenwoodCommands) {
    // The frequency is sent in Hz with leading zeros to 11 digits; what lies below 1 Hz is cut
    // off, as 144.3001234 shows.
    EXPECT_EQ(KenwoodFrequencyCommand(14.25), "FA00014250000;");
    EXPECT_EQ(KenwoodFrequencyCommand(7.0), "FA00007000000;");
    EXPECT_EQ(KenwoodFrequencyCommand(144.3001234), "FA00144300123;");
    EXPECT_EQ(KenwoodModeCommand("USB"), "MD2;");
    EXPECT_EQ(KenwoodModeCommand("RTTY"), "MD6;");
    EXPECT_EQ(KenwoodModeCommand("FSK-R"), "MD9;");
    // An unknown mode leaves the command without its digit, unlike the Icom frame, which falls
    // back to LSB.
    EXPECT_EQ(KenwoodModeCommand("PSK"), "MD;");
}

TEST(CatCommands, YaesuCommands) {
    // Four bytes of digit pairs in units of 10 Hz, then the command byte: 14.25 MHz is 01425000.
    // Model 11 gets the same pairs in reverse and another command byte.
    EXPECT_EQ(YaesuFrequencyCommand(1, 14.25), Hex("01 42 50 00 01")) << "FT-847: most significant first";
    EXPECT_EQ(YaesuFrequencyCommand(11, 14.25), Hex("00 50 42 01 0A")) << "FT-990: least significant first";
    // The FT-847's successors take the same order; 14.2501 MHz must not arrive as 105.04201 MHz.
    EXPECT_EQ(YaesuFrequencyCommand(YaesuModelFt897, 7.05), Hex("00 70 50 00 01"));
    EXPECT_EQ(YaesuFrequencyCommand(YaesuModelFt857, 14.2501), Hex("01 42 50 10 01"));
    EXPECT_EQ(YaesuFrequencyCommand(YaesuModelFt817, 144.3), Hex("14 43 00 00 01"));
    EXPECT_EQ(YaesuModeCommand(YaesuModelFt817, "USB"), Hex("01 00 00 00 07"));
    EXPECT_EQ(YaesuModeCommand(YaesuModelFt817, "FM"), Hex("08 00 00 00 07"));
    EXPECT_EQ(YaesuModeCommand(YaesuModelFt817, "RTTY"), Hex("0A 00 00 00 07"));
    EXPECT_EQ(YaesuModeCommand(1, "USB"), Hex("01 00 00 00 07"));
    EXPECT_EQ(YaesuModeCommand(1, "RTTY"), "") << "FT-847 has no RTTY command";
    EXPECT_EQ(YaesuModeCommand(7, "PKT"), Hex("0C 00 00 00 07"));
    // Models 4, 5 and 11 carry the mode in the fourth byte. The codes differ by model: 05 is RTTY
    // on model 4 but FM on model 5.
    EXPECT_EQ(YaesuModeCommand(4, "RTTY"), Hex("00 00 00 05 0C"));
    EXPECT_EQ(YaesuModeCommand(5, "FM"), Hex("00 00 00 05 0C"));
    EXPECT_EQ(YaesuModeCommand(11, "PKT"), Hex("00 00 00 0A 0C"));
    // Modes are compared exactly, and an unknown one gives an empty command.
    EXPECT_EQ(YaesuModeCommand(11, "usb"), "");
    EXPECT_EQ(YaesuStatusCommand(1), Hex("00 00 00 00 03"));
    EXPECT_EQ(YaesuStatusCommand(6), Hex("00 00 00 02 10"));
    EXPECT_EQ(YaesuStatusCommand(YaesuModelFt817), Hex("00 00 00 00 03"));
}

TEST(CatCommands, YaesuAnswersDecodeByTheirModelsLayout) {
    // Answers are hexadecimal text. Model 1 sends decimal digits in 10 Hz units, 01425000, then
    // the mode. Model 6 sends a binary number: 15BE68 is 1425000, again in 10 Hz. Model 10 counts
    // in Hz: D97010 is 14250000. Model 13 has its digit pairs reversed. The number of decimals in
    // the result differs by model, and a wrong length is refused.
    struct TCase {
        uint8_t Model;
        std::string Text;
        bool Decodes;
        const char* Frequency;
        const char* Mode;
    } cases[] = {
        {1, "0142500001", true, "14.250000", "USB"},
        {1, "014250000100", false, "", ""}, // six bytes
        {1, "01425000", false, "", ""},
        {1, "0142500088", true, "14.250000", "FM"},
        {1, "0142500077", true, "14.250000", "-?-"},
        {2, "014250000A", true, "14.25000", "RTTY"},
        {6, "000015BE68000001", true, "14.2500000", "USB"},
        {6, "000015BE6800000", false, "", ""},
        {11, "0015BE6800000005", true, "14.2500000", "RTTY"},
        {15, "000000000015BE6800000006", true, "14.2500000", "PKT"},
        {10, "0000D97010000040", true, "14.2500000", "USB"},
        {10, "0000D97010000001", true, "14.2500000", "CW"},
        {4, "0000142500020000", true, "14.2500", "CW"},
        {14, "0142500000", true, "14.250000", "LSB"},
        {14, "0070500001", true, "7.050000", "USB"},
        {14, "01425000", false, "", ""},
        {13, std::string(10, '0') + "00504201" + std::string(132, '0'), true, "14.25000", "LSB"},
    };
    for (const TCase& c : cases) {
        // Filled beforehand, so a decoder that reports success without setting a value is noticed.
        std::string frequency = "unchanged", mode = "unchanged";
        EXPECT_EQ(YaesuDecodeAnswer(c.Model, c.Text, frequency, mode), c.Decodes)
            << int(c.Model) << " " << c.Text;
        if (!c.Decodes) continue;
        EXPECT_EQ(frequency, c.Frequency) << int(c.Model);
        EXPECT_EQ(mode, c.Mode) << int(c.Model);
    }
}

TEST(CatCommands, Ft1000MpMapsItsScaledRangesBack) {
    // v is the frequency in 10 Hz units, hexadecimal at characters 3-9.
    auto answer = [](long tenHz) {
        // Seven digits and the closing zero fill the buffer exactly. The whole answer has 2 + 7 +
        // 23 = 32 characters, so the cut to 30 below is refused.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%07lX", tenHz);
        return "00" + std::string(hex) + std::string(23, '0');
    };
    std::string frequency, mode;
    // Read plainly, 1060000 would be 10.6 MHz, but it lies in a scaled range and stands for
    // 1.82784 MHz. 1425000 is taken as it is.
    ASSERT_TRUE(YaesuDecodeAnswer(3, answer(1060000), frequency, mode));
    EXPECT_NEAR(std::strtod(frequency.c_str(), nullptr), 1.82784, 1e-7);
    ASSERT_TRUE(YaesuDecodeAnswer(3, answer(1425000), frequency, mode));
    EXPECT_EQ(frequency, "14.2500000");
    EXPECT_FALSE(YaesuDecodeAnswer(3, answer(1425000).substr(0, 30), frequency, mode));
}

TEST(CatCommands, Ft747TakesTheLowestModeBit) {
    std::string text(690, '0');
    // Ten decimal digits in Hz from character 2 on; the mode flags are the two characters at 48.
    text.replace(2, 10, "0014250000");
    text.replace(48, 2, "0C"); // CW and USB flags: CW (4) is the lower bit
    std::string frequency, mode;
    ASSERT_TRUE(YaesuDecodeAnswer(0, text, frequency, mode));
    EXPECT_EQ(frequency, "14.250000");
    EXPECT_EQ(mode, "CW");
    // With no flag set the answer is still accepted, and just the mode is unknown.
    text.replace(48, 2, "00");
    ASSERT_TRUE(YaesuDecodeAnswer(0, text, frequency, mode));
    EXPECT_EQ(mode, "-?-");
    EXPECT_FALSE(YaesuDecodeAnswer(0, text + "00", frequency, mode)) << "the length must be exact";
}
