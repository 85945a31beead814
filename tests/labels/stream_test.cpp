// The value encodings of the label object stream: bytes written, sizes measured, and reads that stop
// at the chunk's bounds.
#include "labels/labelstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Pins down the byte format of the label object stream by writing values into a zeroed buffer,
// comparing single bytes and reading the values back. Positions are 1-based, so position p stands
// for buf[p - 1], and a successful call moves the position past its value. The last argument of a
// write selects measuring, which advances the position without the size limit that a real write
// obeys. Reads take the stream length as their bound, and the refused calls here must leave the
// position where it was, so a caller can tell where decoding stopped.
std::vector<uint8_t> Chunk() {
    return std::vector<uint8_t>(LabelStreamMax, 0);
}

} // namespace

TEST(LabelStream, EncodingsOfEachKind) {
    auto buf = Chunk();
    int32_t p = 1;
    ASSERT_TRUE(WriteStreamString(buf.data(), p, "ABC", false));
    EXPECT_EQ(p, 6);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 5),
              (std::vector<uint8_t>{3, 3, 'A', 'B', 'C'}));
    ASSERT_TRUE(WriteStreamString(buf.data(), p, "", false));
    EXPECT_EQ(buf[5], 0);
    EXPECT_EQ(p, 7);
    ASSERT_TRUE(WriteStreamFlag(buf.data(), p, true, false));
    ASSERT_TRUE(WriteStreamFlag(buf.data(), p, false, false));
    EXPECT_EQ(buf[6], 0xFF);
    EXPECT_EQ(buf[7], 0x00);
    ASSERT_TRUE(WriteStreamInt(buf.data(), p, -2, false));
    EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 8, buf.begin() + 12),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(WriteStreamDouble(buf.data(), p, 1.5L, false));
    double d = 0;
    std::memcpy(&d, buf.data() + 12, 8);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(p, 21);

    // Reading back, and any non-zero byte is a true flag.
    buf[7] = 0x01;
    // The stream holds no type marks, so the reads must follow the order of the writes. Their
    // bound is p - 1 = 20, the number of bytes written.
    int32_t r = 1;
    std::string s1, s2;
    bool f1 = false, f2 = false;
    int32_t i = 0;
    long double e = 0;
    ASSERT_TRUE(ReadStreamString(buf.data(), r, p - 1, s1));
    ASSERT_TRUE(ReadStreamString(buf.data(), r, p - 1, s2));
    ASSERT_TRUE(ReadStreamFlag(buf.data(), r, p - 1, f1));
    ASSERT_TRUE(ReadStreamFlag(buf.data(), r, p - 1, f2));
    ASSERT_TRUE(ReadStreamInt(buf.data(), r, p - 1, i));
    ASSERT_TRUE(ReadStreamDouble(buf.data(), r, p - 1, e));
    EXPECT_EQ(s1, "ABC");
    EXPECT_EQ(s2, "");
    EXPECT_TRUE(f1);
    EXPECT_TRUE(f2);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(e, 1.5L);
    EXPECT_EQ(r, p);
}

TEST(LabelStream, LongStringsAndMeasuring) {
    auto buf = Chunk();
    const std::string text(255, 'x');
    int32_t measured = 1;
    // Measuring and writing from the same start must end at the same place: 1 + 2 length bytes +
    // 255 characters = 258.
    WriteStreamString(buf.data(), measured, text, true);
    EXPECT_EQ(measured - 1, 257);
    int32_t p = 1;
    WriteStreamString(buf.data(), p, text, false);
    EXPECT_EQ(p, measured);
    EXPECT_EQ(buf[0], 255);
    EXPECT_EQ(buf[1], 255);
    // Longer texts are cut to the 255 characters a field holds.
    int32_t q = 1;
    WriteStreamString(buf.data(), q, std::string(300, 'y'), false);
    EXPECT_EQ(q - 1, 257);
    // An empty text is a lone zero byte, while any other has its length twice: 2 + 3 = 5 for three
    // characters.
    EXPECT_EQ(StreamStringSize(0), 1);
    EXPECT_EQ(StreamStringSize(3), 5);
}

TEST(LabelStream, ConditionListLayout) {
    auto buf = Chunk();
    TConditionList list{MakeFilterCondition(2, "DL1ABC", 4), MakeFilterCondition(-1, "", 255)};
    int32_t p = 1;
    ASSERT_TRUE(WriteConditionList(buf.data(), p, list, false));
    // A 4-byte count comes first, then 307 bytes per condition, here 618 in all.
    EXPECT_EQ(p - 1, 4 + 307 * 2);
    int32_t count = 0;
    std::memcpy(&count, buf.data(), 4);
    EXPECT_EQ(count, 2);
    const uint8_t* first = buf.data() + 4;
    EXPECT_EQ(static_cast<int8_t>(first[0]), 2); // operator
    EXPECT_EQ(first[1], 6);                      // String[255] length
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first + 2), 6), "DL1ABC");
    EXPECT_EQ(first[257], 4); // field byte
    // Operator (1), string (256) and field (1) take 258 bytes; the other 49 up to 307 stay zero.
    for (int k = 258; k < 307; ++k)
        EXPECT_EQ(first[k], 0) << k;
    EXPECT_EQ(first[307], 0xFF); // second record: operator -1
    EXPECT_EQ(first[307 + 257], 255);

    // Reading adds to what the list already holds, so a caller that wants only the stored
    // conditions must pass an empty list.
    TConditionList read{MakeFilterCondition(0, "kept", 0)};
    int32_t r = 1;
    ASSERT_TRUE(ReadConditionList(buf.data(), r, p - 1, read));
    ASSERT_EQ(read.size(), 3u); // appended
    EXPECT_EQ(read[1].Value.Get(), "DL1ABC");
    EXPECT_EQ(read[2].Operator, -1);
    EXPECT_EQ(r, p);
}

// Reads that would pass the chunk's stream length or position 60000 fail and keep the position.
TEST(LabelStream, ReadsStopAtTheBounds) {
    auto buf = Chunk();
    int32_t p = 1;
    WriteStreamInt(buf.data(), p, 7, false);
    struct TCase {
        const char* Name;
        int32_t Pos;
        int32_t Length;
    };
    // An integer needs four bytes: from position 2 it would end at 5, past length 4, and from
    // 59998 at 60001, past the fixed limit even though the length of 70000 would allow it.
    const TCase cases[] = {
        {"past the stream length", 2, 4}, {"past 60000", 59998, 70000}, {"position 0", 0, 10}};
    for (const TCase& c : cases) {
        int32_t pos = c.Pos;
        int32_t value = 0;
        EXPECT_FALSE(ReadStreamInt(buf.data(), pos, c.Length, value)) << c.Name;
        EXPECT_EQ(pos, c.Pos) << c.Name;
    }
    // The last position where an integer fits: it fills 59997 to 60000 and leaves the position one
    // past the end.
    int32_t last = 59997;
    int32_t value = 0;
    EXPECT_TRUE(ReadStreamInt(buf.data(), last, 60000, value));
    EXPECT_EQ(last, 60001);

    // A write that would end after 60000 writes nothing.
    int32_t w = 59998;
    EXPECT_FALSE(WriteStreamInt(buf.data(), w, 1, false));
    EXPECT_EQ(w, 59998);
    // Measuring is not held to the limit, so the result 59998 + 4 = 60002 can show that a part
    // would be too large.
    int32_t m = 59998;
    EXPECT_TRUE(WriteStreamInt(buf.data(), m, 1, true));
    EXPECT_EQ(m, 60002);
}

TEST(LabelStream, DoublesNoDesignCanHoldReadAsZeroAndAreCounted) {
    struct TCase {
        double Stored, Read;
        int32_t Refused;
    } cases[] = {
        {12.5, 12.5, 0},
        {-MaxStreamDouble, -MaxStreamDouble, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 1},
        {std::numeric_limits<double>::infinity(), 0, 1},
        {-std::numeric_limits<double>::infinity(), 0, 1},
        {1e300, 0, 1},
        {MaxStreamDouble * 1.01, 0, 1},
    };
    // Taking the count also resets it; this drops whatever earlier reads in the same process left
    // behind.
    TakeRefusedStreamDoubles();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        uint8_t buffer[8];
        std::memcpy(buffer, &c.Stored, 8);
        int32_t pos = 1;
        // Starts at -1 so that a refused double is seen to be set to zero, not just left alone.
        long double value = -1;
        // A refused double is still a successful read: the position passes its 8 bytes, so the
        // fields after it stay aligned.
        EXPECT_TRUE(ReadStreamDouble(buffer, pos, 8, value));
        EXPECT_EQ(pos, 9);
        EXPECT_EQ(value, static_cast<long double>(c.Read));
        EXPECT_EQ(TakeRefusedStreamDoubles(), c.Refused);
    }
}

TEST(LabelStream, DamagedStringLengthsFail) {
    auto buf = Chunk();
    buf[0] = 10; // ten characters claimed, five bytes in the stream
    buf[1] = 10;
    int32_t p = 1;
    std::string s = "old";
    EXPECT_FALSE(ReadStreamString(buf.data(), p, 5, s));
    EXPECT_EQ(p, 1);
    buf[0] = 3; // the two length bytes differ
    buf[1] = 4;
    // The bound of 100 leaves ample room, so only the differing length bytes can cause this
    // failure.
    EXPECT_FALSE(ReadStreamString(buf.data(), p, 100, s));
    EXPECT_EQ(p, 1);
}

TEST(LabelStream, ConditionCountsAreCheckedBeforeReading) {
    auto buf = Chunk();
    // The bound fits two conditions. Three would need 4 + 3 * 307 = 925 bytes, and the largest
    // count times 307 overflows 32 bits, so the check must not rely on a plain 32-bit product. The
    // list must stay empty, with no partial result.
    for (const int32_t count : {-1, 3, 1000000, 0x7FFFFFFF}) {
        std::memcpy(buf.data(), &count, 4);
        TConditionList list;
        int32_t p = 1;
        EXPECT_FALSE(ReadConditionList(buf.data(), p, 4 + 307 * 2, list)) << count;
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(p, 1);
    }
}
