/*
 * Checks how records of four foreign logbook formats become column texts, from the single decoders
 * up to whole records. A record test names the format in a zeroed definition, fills a byte buffer
 * at fixed offsets past Base and reads the columns back one by one. Each read yields a text, a
 * date flag and a day number. Date and time conversion is also checked on bare texts, where an
 * unreadable time lands in a global that has to be cleared between cases. The last test feeds
 * random definitions and buffers.
 */
#include "datafiles/foreignlog.h"

#include "datafiles/real48.h"
#include "engine/opstring.h"
#include "tests/datafiles/record_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr int Base = ForeignRecordOffset;

// Stores the length in the first byte and the characters behind it, with no terminating zero. A
// text longer than N - 1 is cut rather than written past the array.
template <size_t N> void SetShort(uint8_t (&stored)[N], const std::string& text) {
    const size_t length = std::min(text.size(), N - 1);
    stored[0] = static_cast<uint8_t>(length);
    std::memcpy(stored + 1, text.data(), length);
}

// A logbook definition of layout 4 for the format; zeroed like a cleared project record.
std::unique_ptr<TLogbookDefinition> Definition(const std::string& formatName) {
    auto definition = std::make_unique<TLogbookDefinition>();
    // FieldTable entries that a test leaves alone have type 0 and an empty picture, the case of a
    // column without a type letter.
    std::memset(definition.get(), 0, sizeof(TLogbookDefinition));
    definition->LayoutType = 4;
    SetShort(definition->FormatName, formatName);
    return definition;
}

TLogFieldTableEntry Entry(char type, uint8_t length, const std::string& picture) {
    TLogFieldTableEntry entry{};
    entry.FieldType = type;
    entry.FieldLength = length;
    SetShort(entry.Picture, picture);
    return entry;
}

// The defaults mean "no date", so a read that leaves flag and day untouched shows up as such.
struct TRead {
    std::string Text;
    bool DateFlag = false;
    TDayNumber Day = BadDayNumber;
};

// Passes the buffer's true size, by which a short record can be read without running past its end.
TRead Read(const TLogbookDefinition& definition, const TRecordBytes& record, int field,
           std::string fieldSpec = "") {
    TRead read;
    read.Text = ReadForeignLogField(definition, record.Bytes.data(), static_cast<int>(record.Bytes.size()),
                                    field, fieldSpec, read.DateFlag, read.Day);
    return read;
}

TRead Convert(const TLogFieldTableEntry& entry, const std::string& text, std::string fieldSpec = "") {
    TRead read;
    read.Text = ForeignLogConvertDateTime(entry, fieldSpec, text, read.DateFlag, read.Day);
    return read;
}

struct TFieldCase {
    int Field;
    std::string Expected;
};

// Each column is read into a fresh result, so no date flag carries over. EXPECT lets the remaining
// columns run after a failure.
void ExpectFields(const TLogbookDefinition& definition, const TRecordBytes& record,
                  const std::vector<TFieldCase>& cases) {
    for (const TFieldCase& c : cases) {
        SCOPED_TRACE(c.Field);
        EXPECT_EQ(Read(definition, record, c.Field).Text, c.Expected);
    }
}

// A packed date is year << 9 | month << 5 | day, so 5, 3 and 17 make 2673 and read as 17.03.2005.
// Values that fit the bits but not the calendar or clock give blanks with the separators, not an
// empty text.
TEST(ForeignLogDecoders, PackedDatesTimesRstAndModes) {
    // Year bits below the pivot are this century.
    EXPECT_EQ(DecodePackedDate1(5 << 9 | 3 << 5 | 17), "17.03.2005");
    EXPECT_EQ(DecodePackedDate1(99 << 9 | 2 << 5 | 1), "01.02.1999");
    EXPECT_EQ(DecodePackedDate1(99 << 9 | 13 << 5 | 1), "  .  .    ");
    const uint16_t packed = 99 << 9 | 2 << 5 | 1;
    // The second form is the first with its bytes swapped: 0xC641 is stored as 0x41C6.
    EXPECT_EQ(DecodePackedDate2(static_cast<uint16_t>(packed >> 8 | (packed & 0xFF) << 8)), "01.02.1999");
    // Hour and minute are binary bytes, not decimal digits: 0x09 is 9 and 0x30 is 48. The second
    // form has the hour in the low byte, so 0x1E0E is 14:30.
    EXPECT_EQ(DecodePackedTime1(0x0930), "09:48");
    EXPECT_EQ(DecodePackedTime2(0x1E0E), "14:30");
    EXPECT_EQ(DecodePackedTime1(0x1900), "  :  ");
    EXPECT_EQ(DecodeYmdDate(19990201), "01.02.1999");
    EXPECT_EQ(DecodeYmdDate(-1), "  .  .    ");
    EXPECT_EQ(DecodeHhmmTime(945), "09:45");
    EXPECT_EQ(DecodeHhmmTime(2460), "  :  ");

    // The low byte holds the first two digits and the high byte the tone. A tone of 0 or 12 is
    // left out, so 12 << 8 | 59 reads 59 and not 5912.
    EXPECT_EQ(DecodeRst(9 << 8 | 59), "599");
    EXPECT_EQ(DecodeRst(59), "59");
    EXPECT_EQ(DecodeRst(12 << 8 | 59), "59");
    // The bytes are pairs of decimal digits, high to low: 1 * 10000 + 42 * 100 + 50 = 14250,
    // right-aligned to ten characters.
    EXPECT_EQ(DecodeFrequencyBytes(1, 42, 50), " 14250.000");

    // Each decoder has its own numbering: 11 is SAT in the second and nothing in the first. A code
    // without a mode gives an empty text.
    EXPECT_EQ(DecodeModeCode1(2), "CW");
    EXPECT_EQ(DecodeModeCode1(13), "FAX");
    EXPECT_EQ(DecodeModeCode1(11), "");
    EXPECT_EQ(DecodeModeCode1(200), "");
    EXPECT_EQ(DecodeModeCode2(11), "SAT");
    EXPECT_EQ(DecodeModeCode2(5), "");
    EXPECT_EQ(DecodeModeCode3(0), "FM");
    EXPECT_EQ(DecodeModeCode3(0x1B), "CW");
    EXPECT_EQ(DecodeModeCode3(0xF5), "");
}

// Type D goes by the length of the text, eight digits as yyyymmdd and six as yymmdd, while type d
// takes the picture as an example of how the dates are written. The fieldSpec shapes only the
// output.
TEST(ForeignLogConvert, FixedAndExampleDates) {
    TRead read = Convert(Entry('D', 8, ""), "19990201");
    EXPECT_EQ(read.Text, "01.02.1999");
    EXPECT_TRUE(read.DateFlag);
    EXPECT_EQ(read.Day, EncodeDayNumber(1, 2, 1999));

    read = Convert(Entry('D', 6, ""), "990201", "yyyy-mm-dd");
    EXPECT_EQ(read.Text, "1999-02-01");
    // A bad date still marks the column as a date.
    read = Convert(Entry('D', 8, ""), "19991301");
    EXPECT_EQ(read.Text, "  .  .    ");
    EXPECT_TRUE(read.DateFlag);
    EXPECT_EQ(read.Day, BadDayNumber);
    // A text of another length is only cut by the fieldSpec.
    read = Convert(Entry('D', 10, ""), " 1.2.1999 ");
    EXPECT_EQ(read.Text, "1.2.1999");
    EXPECT_TRUE(read.DateFlag);

    struct TCase {
        const char* Example;
        const char* Text;
    };
    // The example fixes order and separators, not the digit count: 1.2.99 also reads 11.2.99 and
    // 1.12.99. Eight-character examples such as 01.02.19 and 1999/02/ still read ten-character
    // texts. Without separators 010299 puts the month first, so 020199 is 1 February, while
    // 01/02/99 puts the day first.
    const TCase cases[] = {
        {"1.2.99", "1.2.99"},       {"1.2.99", "11.2.99"},      {"1.2.99", "1.12.99"},
        {"01.02.99", "01.02.99"},   {"01.02.19", "01.02.1999"}, {"1/2/99", "1/2/99"},
        {"1/2/1999", "1/2/1999"},   {"01/02/99", "01/02/99"},   {"99/2/1", "99/2/1"},
        {"99/2/1", "99/12/1"},      {"1999/2/1", "1999/2/1"},   {"99/02/01", "99/02/01"},
        {"1999/02/", "1999/02/01"}, {"010299", "020199"},       {"01021999", "02011999"},
        {"19990201", "19990201"},   {"990201", "990201"},       {"dd-mm-yyyy", "01-02-1999"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Example) + " / " + c.Text);
        read = Convert(Entry('d', 10, c.Example), c.Text);
        EXPECT_TRUE(read.DateFlag);
        ASSERT_NE(read.Day, BadDayNumber);
        int day = 0, month = 0, year = 0;
        DecodeDayNumber(read.Day, day, month, year);
        EXPECT_EQ(year, 1999);
        // These are the three dates in the table. None of them with day and month swapped is in
        // the set, so a swap fails.
        EXPECT_TRUE((day == 1 && month == 2) || (day == 11 && month == 2) || (day == 1 && month == 12));
        EXPECT_EQ(read.Text, FormatDatePicture(DatePictureLong, read.Day));
    }
}

TEST(ForeignLogConvert, Times) {
    struct TCase {
        char Type;
        const char* Picture;
        const char* Text;
        const char* FieldSpec;
        const char* Expected;
    };
    // A time in range is written anew, as hh:mm unless the fieldSpec asks for more. Missing parts
    // are filled in, so 945 gives 09:45 and 1745 with hh:mm:ss gives 17:45:00; seconds not asked
    // for are dropped, so 081530 gives 08:15. Minutes need both digits, which is why 12:5 gives
    // nothing.
    const TCase cases[] = {
        {'T', "0123", "0945", "", "09:45"},
        {'t', "01:23", "09:45", "", "09:45"},
        {'T', "1:23", " 9:45", "", "09:45"},
        {'T', "hhmmss", "094510", "hh:mm:ss", "09:45:10"},
        {'T', "", "09:45", "", "09:45"},  // a time with a colon is read as one
        {'T', "", "0945", "", "0945"},    // nothing to read it with
        {0, "", "09:45", "", "09:45"},    // no type, no picture, no fieldSpec: the text as it is
        {0, "", "09:45", "hhmm", "0945"}, // only the fieldSpec applies
        {'T', "0123", "2561", "", ""},    // a bad time is no time, never another one
        {'T', "0123", "945", "", "09:45"},
        {'T', "hhmmss", "0815", "", "08:15"}, // a 4-digit ADIF time in a 6-digit column
        {'t', "hhmm", "081530", "", "08:15"},
        // The notation a heading suggests, or the operator chose, reads every unambiguous form.
        {'t', "hh:mm", "1745", "", "17:45"},
        {'t', "hh:mm", "1200", "", "12:00"},
        {'t', "hh:mm", "18:30:59", "hh:mm:ss", "18:30:59"},
        {0, "01:23", "18:30:59", "hh:mm:ss", "18:30:59"},
        {0, "0123", "1745", "hh:mm:ss", "17:45:00"},
        {0, "0123", "18:30", "", "18:30"},
        {0, "1:23", "9:05:07", "hh:mm:ss", "09:05:07"},
        {'t', "hh:mm", "000000", "hh:mm:ss", "00:00:00"},
        {'t', "hh:mm", "235959", "hh:mm:ss", "23:59:59"},
        {'t', "hh:mm", "12.30", "", ""},
        {'t', "hh:mm", "abc", "", ""},
        {'t', "hh:mm", "24:00", "", ""},
        {'t', "hh:mm", "12:5", "", ""},
        {'t', "hh:mm", "12", "", ""},
        {'t', "hh:mm", "1234567", "", ""},
        {'t', "hh:mm", "12:30:61", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Picture) + " / " + c.Text);
        // The text is global, so what an unreadable case left there could be taken for the result
        // of the next one.
        UnreadableTimeText.clear();
        const TRead read = Convert(Entry(c.Type, 5, c.Picture), c.Text, c.FieldSpec);
        EXPECT_EQ(read.Text, c.Expected);
        EXPECT_FALSE(read.DateFlag);
        // What gives no time is told to the import, which names the QSO.
        EXPECT_EQ(UnreadableTimeText, *c.Expected == 0 ? TrimWhite(c.Text) : "");
    }
    UnreadableTimeText.clear();
    // A picture that is no time reads a date.
    const TRead read = Convert(Entry('x', 8, "yyyymmdd"), "19990201");
    EXPECT_EQ(read.Text, "01.02.1999");
    EXPECT_TRUE(read.DateFlag);
}

// Numbers come back right-aligned, to three characters for a byte, six for a long, ten for a
// report and twelve for the frequency. Column 0 gives an empty text.
TEST(ForeignLogRecords, Qw) {
    const auto definition = Definition("QW");
    definition->FieldTable[4] = Entry('T', 5, "");
    TRecordBytes record(Base + 58);
    uint8_t real[6];
    DoubleToReal48(14.025, real);
    // The fields lie without padding, so the four-byte date starts at the odd offset 5 and the
    // six-byte real at 31.
    record.Long(Base + 0, 1234)
        .Byte(Base + 4, 7)
        .Long(Base + 5, 19990201)
        .Word(Base + 9, 945)
        .Word(Base + 11, 1015);
    record.Text(Base + 13, "DL1ABC").Word(Base + 26, 599).Word(Base + 28, 579).Byte(Base + 30, 2);
    record.Raw(Base + 31, real, 6).Byte(Base + 37, 1).Long(Base + 38, -12).Long(Base + 42, 999999);
    ExpectFields(*definition, record,
                 {{0, ""},
                  {1, "  1234"},
                  {2, "  7"},
                  {3, "01.02.1999"},
                  {4, "09:45"},
                  {5, "10:15"},
                  {6, "DL1ABC"},
                  {7, "       599"},
                  {8, "       579"},
                  {9, "CW"},
                  {10, "      14.025"},
                  {11, "  1"},
                  {12, "   -12"},
                  {13, "999999"},
                  {14, ""}});
    TRead read = Read(*definition, record, 3, "yyyy");
    EXPECT_EQ(read.Text, "01.02.1999"); // the date column ignores the fieldSpec
    EXPECT_TRUE(read.DateFlag);
    EXPECT_EQ(read.Day, EncodeDayNumber(1, 2, 1999));
    EXPECT_FALSE(Read(*definition, record, 4).DateFlag);
    // The padding comes off before the four-place fieldSpec applies; cutting first would leave
    // only blanks.
    EXPECT_EQ(Read(*definition, record, 7, "9999").Text, "599");
    // A fieldSpec of -4 starts at the fourth character, so DL1ABC loses DL1.
    EXPECT_EQ(Read(*definition, record, 6, "-4").Text, "ABC");
}

TEST(ForeignLogRecords, Swisslog) {
    const auto definition = Definition("SWISSLOG (DOS)");
    TRecordBytes record(Base + 128);
    record.Text(Base + 0, "HB9XYZ").Word(Base + 14, 5 << 9 | 3 << 5 | 17).Word(Base + 16, 0x0930);
    // Byte 0x81 is the small u umlaut in the DOS character set and comes back as 0xFC, its Windows
    // code. The cast stores -5 as 65531, which has to be read as a signed word again.
    record.Word(Base + 18, 0x0A05).Word(Base + 20, static_cast<uint16_t>(-5)).Text(Base + 22, "M\x81ller");
    record.Text(Base + 48, "59").Text(Base + 56, "57").Text(Base + 64, "14").Text(Base + 70, "SSB");
    record.Byte(Base + 76, 0).Byte(Base + 77, 'Y').Text(Base + 78, "JN47").Raw(Base + 85, "AB D", 4);
    // A length byte and 38 characters fill offsets 89 to 127, up to the last byte of the record.
    record.Text(Base + 89, std::string(38, 'x'));
    // A character column holding 0 gives one zero character, not an empty text. Column 11 is
    // therefore built with an explicit length, as a literal would end at the zero.
    ExpectFields(*definition, record,
                 {{1, "HB9XYZ"},
                  {2, "17.03.2005"},
                  {3, "09:48"},
                  {4, "10:05"},
                  {5, "   -5"},
                  {6, "M\xFCller"},
                  {7, "59"},
                  {8, "57"},
                  {9, "14"},
                  {10, "SSB"},
                  {11, std::string(1, '\0')},
                  {12, "Y"},
                  {13, "JN47"},
                  {14, "AB D"},
                  {15, std::string(38, 'x')},
                  {16, ""}});
    const TRead read = Read(*definition, record, 2);
    EXPECT_TRUE(read.DateFlag);
    EXPECT_EQ(read.Day, EncodeDayNumber(17, 3, 2005));

    // The stored format name keeps ten characters.
    const auto stored = Definition("SWISSLOG (");
    // SetShort cuts SWISSLOG (DOS) to these same ten characters, so both select one layout. The
    // eight letters alone do not.
    EXPECT_EQ(Read(*stored, record, 1).Text, "HB9XYZ");
    EXPECT_EQ(Read(*Definition("SWISSLOG"), record, 1).Text, "");
}

// Column 1 stays empty although a number is stored at the start of the record. Mode byte 3 is CW
// here, where QW uses 2, and byte 200 must not turn negative.
TEST(ForeignLogRecords, Winlog) {
    const auto definition = Definition("WINLOG 2");
    TRecordBytes record(Base + 28);
    record.Long(Base + 0, 12345).Text(Base + 4, "OE1AAA").Byte(Base + 17, 3).Byte(Base + 18, 14);
    record.Text(Base + 19, "599").Text(Base + 23, "579").Byte(Base + 27, 200);
    ExpectFields(
        *definition, record,
        {{1, ""}, {2, "OE1AAA"}, {3, "CW"}, {4, " 14"}, {5, "599"}, {6, "579"}, {7, "200"}, {8, ""}});
}

TEST(ForeignLogRecords, Dxlog) {
    const auto definition = Definition("DXLOG 6.8");
    const uint16_t packed = 99 << 9 | 2 << 5 | 1;
    TRecordBytes record(Base + 49);
    // The date is stored high byte first, 0xC6 and then 0x41. Byte 0 shows up in no column.
    record.Byte(Base + 0, 0xEE).Byte(Base + 1, packed >> 8).Byte(Base + 2, packed & 0xFF);
    record.Byte(Base + 3, 14).Byte(Base + 4, 30).Byte(Base + 5, 14).Byte(Base + 6, 42);
    record.Raw(Base + 7, "JA1XYZ", 6).Byte(Base + 20, 1).Byte(Base + 21, 42).Byte(Base + 22, 50);
    // This byte feeds two columns: 0x1B gives the mode CW in column 6 and, by its high half 1, the
    // letter R in column 7. Two report pairs follow, digits and then tone.
    record.Byte(Base + 23, 0x1B)
        .Byte(Base + 24, 59)
        .Byte(Base + 25, 9)
        .Byte(Base + 26, 59)
        .Byte(Base + 27, 12);
    record.Raw(Base + 28, "B01   ", 6).Raw(Base + 34, "tnx fer qso", 11);
    ExpectFields(*definition, record,
                 {{1, "01.02.1999"},
                  {2, "14:30"},
                  {3, "14:42"},
                  {4, "JA1XYZ"},
                  {5, "14250.000"},
                  {6, "CW"},
                  {7, "R"},
                  {8, "599"},
                  {9, "59"},
                  {10, "B01"},
                  {11, "tnx fer qso"},
                  {12, ""}});
    TRead read = Read(*definition, record, 1);
    EXPECT_TRUE(read.DateFlag);
    EXPECT_EQ(read.Day, EncodeDayNumber(1, 2, 1999));
    // Without a type letter the column is only cut by the fieldSpec; the day number is the stored one.
    read = Read(*definition, record, 1, "yyyymmdd");
    EXPECT_EQ(read.Text, "01.02.19");
    EXPECT_EQ(read.Day, EncodeDayNumber(1, 2, 1999));
    // With a time type in this entry the fieldSpec formats 14:30 as a time, giving 1430, instead
    // of cutting it to four characters.
    definition->FieldTable[0] = Entry('t', 5, "");
    EXPECT_EQ(Read(*definition, record, 2, "hhmm").Text, "1430");

    // The status letters of the high half of the mode byte.
    const std::pair<uint8_t, const char*> letters[] = {{1, "R"}, {2, "S"}, {3, "B"}, {4, "N"},
                                                       {5, ""},  {6, "-"}, {0, ""},  {15, "X"}};
    for (const auto& [code, letter] : letters) {
        record.Byte(Base + 23, static_cast<uint8_t>(code << 4));
        EXPECT_EQ(Read(*definition, record, 7).Text, letter);
    }
}

TEST(ForeignLogRecords, OtherFormatsAndShortBuffers) {
    TRecordBytes record(Base + 128);
    record.Text(Base + 0, "HB9XYZ");
    EXPECT_EQ(Read(*Definition("QUORVANTE3"), record, 1).Text, "");
    EXPECT_EQ(Read(*Definition("qw"), record, 6).Text, "");

    // A record shorter than the layout reads its missing bytes as zero.
    TRecordBytes shortRecord(Base + 3);
    // The buffer ends right behind the B. Column 15 starts at Base + 89, so its length byte reads
    // as zero and the text is empty.
    shortRecord.Text(Base + 0, "AB");
    EXPECT_EQ(Read(*Definition("SWISSLOG (DOS)"), shortRecord, 1).Text, "AB");
    EXPECT_EQ(Read(*Definition("SWISSLOG (DOS)"), shortRecord, 15).Text, "");
    TRecordBytes tiny(5);
    EXPECT_EQ(Read(*Definition("DXLOG 6.8"), tiny, 4).Text, "");
}

TEST(ForeignLogRecords, RandomRecordsNeverReadOutside) {
    // The fixed seed gives the same numbers on each run, so a failing round can be repeated.
    std::mt19937 random(20261213);
    const char* const formats[] = {"QW", "SWISSLOG (DOS)", "WINLOG 2", "DXLOG 6.8"};
    for (const char* format : formats) {
        auto definition = Definition(format);
        for (int round = 0; round < 500; ++round) {
            for (TLogFieldTableEntry& entry : definition->FieldTable) {
                entry.FieldType = "DdTtx\0"[random() % 6];
                entry.FieldLength = static_cast<uint8_t>(random() % 12);
                // The first byte is the picture's length, so a random one may claim up to 255
                // characters whatever the size of the array.
                for (uint8_t& b : entry.Picture)
                    b = static_cast<uint8_t>(random());
            }
            // Sizes from 0 to Base + 139 cover an empty buffer, cut records and ones longer than
            // the 128 bytes of the largest layout here.
            TRecordBytes record(random() % (Base + 140));
            for (uint8_t& b : record.Bytes)
                b = static_cast<uint8_t>(random());
            // Runs from below column 0 to well past 15, the highest column the record tests fill.
            for (int field = -1; field <= 54; ++field) {
                std::string fieldSpec =
                    round % 3 == 0 ? "" : std::string(1 + random() % 5, "9-. hQRB"[random() % 8]);
                bool flag = false;
                TDayNumber day = 0;
                const std::string text =
                    ReadForeignLogField(*definition, record.Bytes.data(),
                                        static_cast<int>(record.Bytes.size()), field, fieldSpec, flag, day);
                EXPECT_LE(text.size(), 255u);
            }
        }
    }
}

} // namespace
