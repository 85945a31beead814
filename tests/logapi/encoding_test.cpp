// The tagged QSO encoding and its byte buffer.
#include "logapi/memblock.h"
#include "logapi/qso.h"
#include "tests/logapi/api_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the Size() bytes written so far, not the larger capacity, so that an encoding can be
// compared with a literal list byte for byte.
std::vector<uint8_t> Bytes(const TMemBlock& b) {
    return std::vector<uint8_t>(b.Data(), b.Data() + b.Size());
}

TMemBlock BlockOf(const std::vector<uint8_t>& bytes) {
    return TMemBlock::FromBytes(bytes.data(), bytes.size());
}

} // namespace

// The default still writes tags 20, 21, 32, 36, 37 and 34: one value byte each, two for 32, which
// gives 5 * 2 + 3 = 13 bytes.
TEST(QsoEncoding, DefaultRecordEncodesToThirteenBytes) {
    TQSO q = DefaultQso();
    std::vector<uint8_t> expected = {20, ' ', 21, ' ', 32, 0, 0, 36, 0, 37, 0, 34, 0};
    EXPECT_EQ(Bytes(EncodeQso(q)), expected);

    // The library's own default agrees with the documented one.
    TQSO lib;
    // The 0xAB fill makes a field that SetQsoDefault leaves untouched differ from DefaultQso(),
    // whatever the stack held before.
    std::memset(&lib, 0xAB, sizeof lib);
    SetQsoDefault(lib);
    EXPECT_TRUE(SameQso(lib, q));
}

// The order is fixed but not numeric: 38 comes before 35 and 34, and 40 before 39. Tags of fields
// left at their default, such as 2 and 10, do not appear.
TEST(QsoEncoding, FieldsAreWrittenInTagOrderAndOnlyWhenSet) {
    TQSO q = DefaultQso();
    SetShort(q.Call, "DL1ABC");
    q.EndTime = 2.5;
    q.Frequency = ZalixLongDoubleToExtended(14074.0L);
    SetShort(q.Continent, "EU");
    SetShort(q.CallKey, "DL1ABC");
    q.ExtraByte = 9;
    q.ExtraFlag = 1;
    char comment[] = "Hallo";
    q.Comment2 = comment;

    std::vector<uint8_t> e = Bytes(EncodeQso(q));
    std::vector<uint8_t> expected = {1, 6, 'D', 'L', '1', 'A', 'B', 'C', 3};
    double end = 2.5;
    expected.insert(expected.end(), reinterpret_cast<uint8_t*>(&end), reinterpret_cast<uint8_t*>(&end) + 8);
    expected.push_back(9);
    expected.insert(expected.end(), q.Frequency.Bytes, q.Frequency.Bytes + 10);
    // A short text has one length byte, as in 35, 6; a long text has a length word, low byte
    // first, as in 25, 5, 0. ExtraFlag is stored as a whole word behind tag 39.
    for (uint8_t b : std::vector<uint8_t>{20,  ' ', 21,  ' ', 25,  5,  0,  'H', 'a', 'l', 'l', 'o', 32,
                                          0,   0,   36,  0,   37,  0,  38, 2,   'E', 'U', 35,  6,   'D',
                                          'L', '1', 'A', 'B', 'C', 34, 0,  40,  9,   39,  1,   0})
        expected.push_back(b);
    EXPECT_EQ(e, expected);
}

TEST(QsoEncoding, RoundTripKeepsEveryFieldAtItsMaximum) {
    TQSO q = DefaultQso();
    unsigned char* shorts[] = {q.Call,    q.RstSent,    q.RstRcvd,    q.Name,    q.Qth,     q.Locator,
                               q.Mode,    q.QslVia,     q.Satellite,  q.Dok,     q.Dig,     q.Agcw,
                               q.Mf,      q.Iota,       q.ExCall,     q.State,   q.County,  q.ExtraText1,
                               q.OwnGrid, q.ExtraText2, q.OwnAntenna, q.TxPower, q.CallKey, q.Continent};
    // rooms[i] is the capacity of shorts[i], so both lists must keep the same order; a shifted
    // entry would write past a smaller field.
    size_t rooms[] = {20,  10,  10, 255, 255, 6,  30, 20,  255, 16,  255, 255,
                      255, 255, 20, 255, 255, 20, 6,  255, 255, 255, 6,   2};
    // Each field gets its own letter, 'A' to 'X', so that two fields exchanged by the encoding
    // show up as a difference.
    for (size_t i = 0; i < std::size(shorts); ++i)
        SetShort(shorts[i], std::string(rooms[i], char('A' + i)));
    // 65535 is the longest text a two-byte length can state; the 0xE4 bytes check that characters
    // above 127 survive.
    std::string c1(65535, 'x'), c2(65535, '\xE4'), c3(1, 'z');
    q.Comment = c1.data();
    q.Comment2 = c2.data();
    q.CallComment = c3.data();
    q.StartTime = DateTimeOf(2023, 5, 17, 12, 34, 56);
    q.EndTime = DateTimeOf(2023, 5, 17, 12, 40, 0);
    q.Frequency = ZalixLongDoubleToExtended(144300.125L);
    q.FrequencyRx = ZalixLongDoubleToExtended(0.0L);
    q.QslSent = 'J';
    q.QslRcvd = 'y';
    q.DxccNumber = 65535;
    q.StatColumn = 17;
    q.ExtraByte = 255;
    q.ExtraFlag = 1;
    q.ItuZone = 90;
    q.CqZone = 40;

    TMemBlock block = EncodeQso(q);
    TOwnedQso back;
    DecodeQso(block, back);
    std::string why;
    EXPECT_TRUE(SameQso(back.Q, q, &why)) << why;
}

TEST(QsoEncoding, StartTimeMinusOneIsLeftOutAndReadBackAsMinusOne) {
    TQSO q = DefaultQso();
    std::vector<uint8_t> e = Bytes(EncodeQso(q));
    EXPECT_EQ(std::count(e.begin(), e.end(), 2), 0); // no tag 2 (and no value byte 2 either)
    TOwnedQso back;
    // A start value other than -1 shows that decoding sets the default itself when tag 2 is
    // absent.
    back.Q.StartTime = 123;
    TMemBlock b = BlockOf(e);
    DecodeQso(b, back);
    // The unary plus passes a copy of the value, so that the macro binds no reference to the
    // record's member.
    EXPECT_EQ(+back.Q.StartTime, -1);
    EXPECT_EQ(ZalixExtendedToLongDouble(&back.Q.Frequency), -1.0L);
}

// Tag 33 is skipped together with its word, here 0x1234. Tags 41 and 200 have no value, so reading
// goes on with the very next byte as a tag.
TEST(QsoDecoding, RetiredTagSkippedAndUnknownTagsCarryNoValue) {
    std::vector<uint8_t> plain = {1, 2, 'K', '1', 20, 'J'};
    std::vector<uint8_t> withRetired = {1, 2, 'K', '1', 33, 0x34, 0x12, 20, 'J'};
    std::vector<uint8_t> withUnknown = {1, 2, 'K', '1', 41, 200, 20, 'J'};
    for (const auto& bytes : {plain, withRetired, withUnknown}) {
        TMemBlock b = BlockOf(bytes);
        TOwnedQso q;
        DecodeQso(b, q);
        EXPECT_EQ(GetShort(q.Q.Call), "K1");
        EXPECT_EQ(q.Q.QslSent, 'J');
        EXPECT_EQ(q.Q.QslRcvd, ' ');
    }
}

// Tag 14 announces 17 characters for a field of 16 and tag 38 three for a field of two; the
// surplus is dropped instead of failing the decode.
TEST(QsoDecoding, ShortTextsLongerThanTheirFieldAreCut) {
    std::string dok17 = "ABCDEFGHIJKLMNOPQ";
    std::vector<uint8_t> bytes = {14, 17};
    bytes.insert(bytes.end(), dok17.begin(), dok17.end());
    bytes.insert(bytes.end(), {38, 3, 'E', 'U', 'X'});
    TMemBlock b = BlockOf(bytes);
    TOwnedQso q;
    DecodeQso(b, q);
    EXPECT_EQ(GetShort(q.Q.Dok), dok17.substr(0, 16));
    EXPECT_EQ(GetShort(q.Q.Continent), "EU");
    EXPECT_EQ(q.Q.ItuZone, 0); // the next field was not overrun

    // The boundary itself: 16 characters fill the field and come back uncut.
    TQSO sixteen = DefaultQso();
    SetShort(sixteen.Dok, dok17.substr(0, 16));
    TMemBlock e = EncodeQso(sixteen);
    TOwnedQso back;
    DecodeQso(e, back);
    EXPECT_EQ(GetShort(back.Q.Dok), dok17.substr(0, 16));
}

// Tag 39 carries 0xFFFE, and only bit 0 counts. The second tag 24 replaces the text "a" by "bc".
// Tag 0 ends the record, so the call behind it stays unread.
TEST(QsoDecoding, EndTagAndFlagBitAndRepeatedLongText) {
    std::vector<uint8_t> bytes = {39, 0xFE, 0xFF, 24, 1, 0, 'a', 24, 2, 0, 'b', 'c', 0, 1, 3, 'X', 'Y', 'Z'};
    TMemBlock b = BlockOf(bytes);
    TOwnedQso q;
    DecodeQso(b, q);
    EXPECT_EQ(q.Q.ExtraFlag, 0); // bit 0 of 0xFFFE
    ASSERT_NE(+q.Q.Comment, nullptr);
    EXPECT_STREQ(static_cast<const char*>(q.Q.Comment), "bc");
    EXPECT_EQ(GetShort(q.Q.Call), ""); // after tag 0 nothing is read
}

TEST(QsoDecoding, ValueRunningPastTheEndFails) {
    // Each entry announces more than it holds: five characters with two present, three of eight
    // bytes for a time, two of ten for a frequency, one of 65535 for a long text. Even the skipped
    // tag 33 needs its two bytes.
    const std::vector<std::vector<uint8_t>> cut = {
        {1, 5, 'A', 'B'}, {2, 0, 0, 0}, {9, 1, 2}, {24, 0xFF, 0xFF, 'a'}, {32, 1}, {33}, {20},
    };
    for (const auto& bytes : cut) {
        TMemBlock b = BlockOf(bytes);
        TOwnedQso q;
        try {
            DecodeQso(b, q);
            // Without this line a decode that throws nothing would pass the test unnoticed.
            ADD_FAILURE() << "cut encoding decoded, first tag " << int(bytes[0]);
        } catch (const EZalixError& e) {
            EXPECT_EQ(e.Result, -1);
        }
    }
}

// 65536 is the first length that does not fit the two-byte length word; cut to 16 bits it would be
// stored as 0.
TEST(QsoEncoding, LongTextOverTheLimitFails) {
    TQSO q = DefaultQso();
    std::string big(65536, 'x');
    q.CallComment = big.data();
    try {
        EncodeQso(q);
        ADD_FAILURE() << "65536 characters encoded";
    } catch (const EZalixError& e) {
        EXPECT_EQ(e.Result, -1);
    }
}

// An append needs one byte to spare: 0 + 1000 + 1 exceeds 1000, so the capacity goes to 2000. For
// the small block 9 + 1 + 1 exceeds 10, and the capacity becomes the next full thousand.
TEST(MemBlock, GrowsInThousands) {
    TMemBlock b;
    EXPECT_EQ(b.Capacity(), 1000u);
    std::vector<uint8_t> kilo(1000, 7);
    b.Append(kilo.data(), kilo.size());
    EXPECT_EQ(b.Capacity(), 2000u);
    EXPECT_EQ(b.Size(), 1000u);

    TMemBlock small(10);
    small.Append(kilo.data(), 9); // 0 + 9 + 1 fits in 10
    EXPECT_EQ(small.Capacity(), 10u);
    small.AppendByte(1);
    EXPECT_EQ(small.Capacity(), 1000u);
}

// A nested block is preceded by a four-byte length. The bytes do not say which kind a value is, so
// the reads must follow the order of the appends.
TEST(MemBlock, ValueKindsRoundTripLittleEndian) {
    TMemBlock b;
    b.AppendWord(0x1234);
    b.AppendInt(-2);
    b.AppendShortStr("abc");
    b.AppendLongStr("xy");
    TMemBlock nested;
    nested.AppendByte(5);
    b.AppendBlock(nested);
    std::vector<uint8_t> expected = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 3, 'a', 'b', 'c',
                                     2,    0,    'x',  'y',  1,    0,    0, 0,   5};
    EXPECT_EQ(Bytes(b), expected);
    // Reading has its own position, which still stands at the first byte after all the appends.
    EXPECT_EQ(b.ReadWord(), 0x1234);
    EXPECT_EQ(b.ReadInt(), -2);
    EXPECT_EQ(b.ReadShortStr(), "abc");
    EXPECT_EQ(b.ReadLongStr(), "xy");
    TMemBlock inner = b.ReadBlock();
    EXPECT_EQ(inner.ReadByte(), 5);
    // Everything has been consumed, so one more byte is an error, not a zero.
    EXPECT_THROW(b.ReadByte(), EZalixError);
}

TEST(QsoRecord, ConfirmedMarks) {
    const struct {
        char Mark;
        bool Confirmed;
    } cases[] = {{'J', true}, {'j', true}, {'Y', true}, {'y', true}, {'N', false}, {' ', false}, {0, false}};
    for (auto c : cases) {
        TQSO q = DefaultQso();
        q.QslRcvd = c.Mark;
        EXPECT_EQ(IsConfirmed(q), c.Confirmed) << int(c.Mark);
    }
}

// StartTime counts days from 30.12.1899, so -1 gives the day before. The key has 14 digits from
// year to second, which makes text order equal to time order.
TEST(QsoKeys, DateAndCallKeys) {
    const struct {
        double Start;
        const char* Key;
    } dates[] = {
        {-1, "18991229000000"},
        {0, "18991230000000"},
        {DateTimeOf(2023, 5, 17, 12, 34, 56), "20230517123456"},
        {DateTimeOf(2000, 2, 29, 23, 59, 59), "20000229235959"},
        {DateTimeOf(1600, 1, 1), "16000101000000"},
    };
    for (auto d : dates) {
        TQSO q = DefaultQso();
        q.StartTime = d.Start;
        EXPECT_EQ(DateKey(q), d.Key) << d.Start;
    }
    TQSO q = DefaultQso();
    // A billion days lies far beyond year 9999, which a four-digit year cannot express.
    q.StartTime = 1e9;
    EXPECT_THROW(DateKey(q), EZalixError);

    // The call key loses its outer spaces and is put in capitals, so differently typed calls sort
    // together.
    SetShort(q.CallKey, " dl1a ");
    EXPECT_EQ(CallKey(q), "DL1A");
}
