/*
 * Checks how a callsign with slashes is taken apart: the part that gives the prefix, the home
 * call, the flag of the suffix, and the suffixes that belong to an entity of their own. Most tests
 * run a table of calls and print the failing one. The suffix table is a global that one test
 * edits, so the CallParts fixture restores it around its tests; the entity number and 98-format
 * tests do without that reset.
 */
#include "datafiles/callparts.h"

#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

// Starts from a text that no case expects, so a selector that leaves the output alone is not
// mistaken for an empty part, which is a valid result: DL1ABC/QRP has no prefix part.
std::string Part(const std::string& call, int selector) {
    std::string part = "untouched";
    GetCallsignPart(call, selector, part);
    return part;
}

class CallParts : public ::testing::Test {
protected:
    void SetUp() override { CallSuffixTable = StandardCallSuffixTable; }
    void TearDown() override { CallSuffixTable = StandardCallSuffixTable; }
};

TEST_F(CallParts, HomeCallAndPrefixPart) {
    // An entity prefix counts on either side of the slash: EA8/DL1ABC and DL1ABC/EA8 give the same
    // parts. A lone digit replaces the area digit, so W1ABC/4 gives W4. In FR5AB/T/EA8 the T stays
    // with the home call while EA8 becomes the prefix part.
    struct TCase {
        const char* Call;
        const char* Prefix;
        const char* Home;
    } cases[] = {
        {"DL1ABC", "DL1ABC", "DL1ABC"},
        {"DL1ABC/P", "DL1ABC", "DL1ABC"},
        {"dl1abc/p", "DL1ABC", "DL1ABC"},
        {"EA8/DL1ABC", "EA8", "DL1ABC"},
        {"DL1ABC/EA8", "EA8", "DL1ABC"},
        {"SV2ABC/A", "SV2ABC/A", "SV2ABC/A"},
        {"GM3ABC/SH", "GM3ABC/SH", "GM3ABC/SH"},
        {"W1ABC/4", "W4", "W1ABC"},
        {"4/W1ABC", "W4", "W1ABC"},
        {"DL1ABC/QRP", "", "DL1ABC"},
        {"DL1ABC//", "DL1ABC", "DL1ABC"},
        {"DL1ABC /P", "DL1ABC", "DL1ABC"},
        {"EA8/DL1ABC/P", "EA8", "DL1ABC"},
        {"FR5AB/T/P", "FR5AB/T", "FR5AB/T"},
        {"FR5AB/T/EA8", "EA8", "FR5AB/T"},
        // An entity prefix stays the prefix part even when it is the longer part.
        {"VP6D/K1AB", "VP6D", "K1AB"},
        {"", "", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Part(c.Call, CallPartPrefix), c.Prefix) << c.Call;
        EXPECT_EQ(Part(c.Call, CallPartHome), c.Home) << c.Call;
    }
}

// A US call area is on the mainland, whatever territory the call was issued for; other countries
// keep the letters in front of their area digit.
TEST_F(CallParts, AnAreaDigitAfterAUsCallIsTheMainland) {
    // The US rows lose the territory letter: KP4EC/1 gives K1, not KP1. AL7XX/1 gives K1 as well,
    // but AM1ABC/3 keeps AM, because the US block ends at AL.
    struct TCase {
        const char* Call;
        const char* Prefix;
        const char* Home;
    } cases[] = {
        {"KP4EC/1", "K1", "KP4EC"},
        {"KH6RF/1", "K1", "KH6RF"},
        {"NH6BD/4", "N4", "NH6BD"},
        {"KH2BD/6", "K6", "KH2BD"},
        {"1/KP4EC", "K1", "KP4EC"},
        {"WP4ABC/2", "W2", "WP4ABC"},
        {"KL7ABC/0", "K0", "KL7ABC"},
        {"AL7XX/1", "K1", "AL7XX"},
        {"AH6XY/7", "K7", "AH6XY"},
        {"W1ABC/4", "W4", "W1ABC"},
        {"kp4ec/1", "K1", "KP4EC"},
        // Other countries: the letters in front of the digit stay.
        {"VE3ABC/4", "VE4", "VE3ABC"},
        {"JA1ABC/2", "JA2", "JA1ABC"},
        {"AM1ABC/3", "AM3", "AM1ABC"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Part(c.Call, CallPartPrefix), c.Prefix) << c.Call;
        EXPECT_EQ(Part(c.Call, CallPartHome), c.Home) << c.Call;
    }
}

TEST_F(CallParts, SuffixFlagsFollowTheSuffixTable) {
    EXPECT_EQ(GetCallsignSuffixFlag("DL1ABC"), 255);
    EXPECT_EQ(GetCallsignSuffixFlag("DL1ABC/P"), 255);
    EXPECT_EQ(GetCallsignSuffixFlag("DL1ABC/MM"), 0);
    EXPECT_EQ(GetCallsignSuffixFlag("DL1ABC/AM"), 0);
    EXPECT_EQ(GetCallsignSuffixFlag("EA8/DL1ABC/A"), 0);
    // A row of the settings changes the flag.
    CallSuffixTable[4].Flag = 0x80;
    // The standard table gives 255 for /P, so 0x80 shows that the flag is read from the live table
    // at each call.
    EXPECT_EQ(GetCallsignSuffixFlag("DL1ABC/P"), 0x80);
    // Empty rows never match.
    EXPECT_EQ(GetCallsignSuffixFlag("DL1ABC/ "), 255);
}

TEST_F(CallParts, SpecialEntitySuffixesKeepTheirPrefixLength) {
    // Length counts the leading characters that form the prefix: 2 for the SV of SV2ABC, 3 for the
    // 3D2 of 3D2AB.
    struct TCase {
        const char* Call;
        const char* Part;
        bool Special;
        int Length;
    } cases[] = {
        {"SV2ABC", "A", true, 2},  {"JW5AB", "S", true, 2},    {"3D2AB", "R", true, 3},
        {"VQ9XY", "D", true, 3},   {"ZK1AB", "N", true, 3},    {"GM3ABC", "SC", true, 2},
        {"SV2ABC", "B", false, 0}, {"GM3ABC", "SX", false, 0}, {"DL1ABC", "P", false, 0},
    };
    for (const TCase& c : cases) {
        // Starts at -1, so the 0 expected without a match proves that the function wrote it.
        int length = -1;
        EXPECT_EQ(SpecialEntitySuffix(c.Call, c.Part, length), c.Special) << c.Call << "/" << c.Part;
        EXPECT_EQ(length, c.Length) << c.Call << "/" << c.Part;
    }
}

TEST(EntityNumbers, TableInBothDirections) {
    std::string text = "kept";
    DxccNumberToPrefix(513, text);
    EXPECT_EQ(text, "kept");
    DxccNumberToPrefix(0, text);
    EXPECT_EQ(text, "kept");
    DxccNumberToPrefix(230, text);
    EXPECT_EQ(text, "DL   ");
    DxccNumberToPrefix(15, text);
    EXPECT_EQ(text, "RA-AS");
    DxccNumberTextToPrefix("281", text);
    EXPECT_EQ(text, "EA   ");
    // Unlike the numeric variant, which keeps the old text, this one clears it. 28x is refused as
    // a whole, not read as 28.
    for (const char* bad : {"", "abc", "28x", "513", "0", "-5", "99999999999"}) {
        DxccNumberTextToPrefix(bad, text);
        EXPECT_EQ(text, "") << bad;
    }
    // The reverse lookup ignores blanks around the prefix and returns 0 for an unknown one.
    EXPECT_EQ(DxccTableNumberOf("VP6D"), 513);
    EXPECT_EQ(DxccTableNumberOf(" VP6 "), 172);
    EXPECT_EQ(DxccTableNumberOf("XYZ"), 0);
    EXPECT_EQ(DxccNumberTable[73], "");
}

TEST(Zlx98Calls, OlderSplittingOfThe98Format) {
    // Here a prefix behind the slash does not count: DL1ABC/EA8 gives DL1ABC, where
    // GetCallsignPart gives EA8.
    struct TCase {
        const char* Call;
        const char* Prefix;
        const char* Home;
    } cases[] = {
        {"DL1ABC", "DL1ABC", "DL1ABC"},       {"DL1ABC/P", "DL1ABC", "DL1ABC"},
        {"EA8/DL1ABC", "EA8", "DL1ABC"},      {"DL1ABC/EA8", "DL1ABC", "DL1ABC"},
        {"SV1ABC/A", "SV1ABC/A", "SV1ABC/A"}, {"GM3ABC/SH", "GM3ABC/SH", "GM3ABC/SH"},
        {"/DL1ABC", "DL1ABC", "DL1ABC"},      {"DL1ABC/M", "DL1ABC", "DL1ABC"},
    };
    for (const TCase& c : cases) {
        std::string part;
        Zlx98CallPart(c.Call, CallPartPrefix, part);
        EXPECT_EQ(part, c.Prefix) << c.Call;
        Zlx98CallPart(c.Call, CallPartHome, part);
        EXPECT_EQ(part, c.Home) << c.Call;
    }
}

} // namespace
