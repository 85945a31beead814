// The answers of the rig families taken apart: which CI-V frames are ours, where a frame ends, and
// when a Kenwood information answer's frequency counts.
#include "rig/civ.h"
#include "rig/kenwood.h"

#include <gtest/gtest.h>

#include <string>

// Each case hands IcomTakeFrame a fresh copy of its text. A frame ends at the byte FD; on success
// the frame leaves the buffer, and whatever follows it must stay for the next call.
TEST(CatFrames, IcomFramesAreTakenOneByOneAndSortedByTheirAddresses) {
    struct TCase {
        const char* Rx;
        bool Taken;
        TIcomFrameKind Kind;
        const char* Body;
        const char* Left;
    } cases[] = {
        {"FEFEE058030000251400FD", true, TIcomFrameKind::Answer, "030000251400", ""},
        {"FEFE58E003FDFEFEE05804", true, TIcomFrameKind::Passing, "03", "FEFEE05804"}, // our echo first
        {"FEFEE05A03FD", true, TIcomFrameKind::Passing, "03", ""},                     // another rig
        {"1234FD", true, TIcomFrameKind::Unreadable, "", ""},
        {"FEFEE058FBFD", true, TIcomFrameKind::Answer, "FB", ""},
        {"FEFEE05803000025", false, TIcomFrameKind::Unreadable, "", "FEFEE05803000025"}, // not complete
        {"FEFEE05803AFD0", false, TIcomFrameKind::Unreadable, "", "FEFEE05803AFD0"}, // F D across two bytes
    };
    for (const TCase& c : cases) {
        std::string rx = c.Rx;
        TIcomFrame frame;
        // Where Taken is false the buffer must come back unchanged, so that later bytes can still
        // complete the frame. The frame itself is then not looked at.
        ASSERT_EQ(IcomTakeFrame(rx, "58", frame), c.Taken) << c.Rx;
        EXPECT_EQ(rx, c.Left) << c.Rx;
        if (!c.Taken) continue;
        EXPECT_EQ(frame.Kind, c.Kind) << c.Rx;
        EXPECT_EQ(frame.Body, c.Body) << c.Rx;
    }
    // The bytes come least significant first, two digits each: 00 00 25 14 00 turns into
    // 0014250000 Hz, so 14.250000. With the flag true four bytes are enough: 00 50 05 07 gives
    // 07055000 Hz.
    EXPECT_EQ(IcomDecodeFrequency("0000251400", false), "14.250000");
    EXPECT_EQ(IcomDecodeFrequency("00500507", true), "7.055000");
    // Digits that are not decimal leave a point and six blanks instead of a number.
    EXPECT_EQ(IcomDecodeFrequency("FF", false), ".      ");
    EXPECT_EQ(IcomDecodeMode("03"), "CW");
    EXPECT_EQ(IcomDecodeMode("09"), "-?-");
}

TEST(CatFrames, KenwoodFrequencyCountsOnVfoAAndMemoryNotOnVfoB) {
    // 14.25 MHz in USB, the memory indicator as given.
    const auto info = [](char memory) {
        // The 13 leading characters and 16 zeros put the mode at index 29 and the memory indicator
        // at index 30; the whole answer has 38 characters.
        return "IF00014250000" + std::string(16, '0') + "2" + memory + "000000;";
    };
    struct TCase {
        std::string Answer;
        uint8_t Model;
        bool Decoded, HasFrequency;
    } cases[] = {
        {info('0'), 0, true, true},
        {info('1'), 0, true, false},
        {info('2'), 0, true, true},
        {info('3'), 0, true, false},
        {info('3'), KenwoodModelTs2000, true, true},
        {"IF00014250000;", 0, false, false}, // too short to hold the layout
        {"ID019;", 0, false, false},
    };
    for (const TCase& c : cases) {
        TKenwoodInformation decoded;
        ASSERT_EQ(KenwoodDecodeInformation(c.Answer, c.Model, decoded), c.Decoded) << c.Answer;
        if (!c.Decoded) continue;
        EXPECT_EQ(decoded.HasFrequency, c.HasFrequency) << c.Answer;
        // The frequency text is filled in even where HasFrequency is false, so a caller has to
        // look at the flag before using it.
        EXPECT_EQ(decoded.Frequency, "14.250000") << c.Answer;
        EXPECT_EQ(decoded.Mode, "USB") << c.Answer;
    }

    std::string rx = "ID019;IF0";
    std::string answer;
    ASSERT_TRUE(KenwoodTakeAnswer(rx, answer));
    EXPECT_EQ(answer, "ID019;");
    EXPECT_EQ(rx, "IF0");
    // Without a semicolon nothing is taken, and the begun answer stays in the buffer.
    EXPECT_FALSE(KenwoodTakeAnswer(rx, answer));
    EXPECT_EQ(rx, "IF0");
}
