/*
 * Reads and writes single fields of three older record formats, addressed by position number, and
 * checks the text that comes out and the bytes that go in. Most tests build a record in memory at
 * fixed byte offsets and pass it through small wrappers that gather the text and the date results
 * in one value. The last test adds county, call-list, route and note records to real files,
 * because some positions are not stored in the QSO record but looked up by its contents. The
 * number of frequency decimals is global state shared with the readers, so it is saved and
 * restored around the tests that change it.
 */
#include "datafiles/oldlogfields.h"

#include "components/tagfields.h"
#include "datafiles/bands.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/real48.h"
#include "engine/opstring.h"
#include "tests/datafiles/catalog_fixture.h"
#include "tests/datafiles/record_bytes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The defaults are what a reader leaves when the field is no date: flag false and a day number
// that marks no valid day.
struct TRead {
    std::string Text;
    bool DateFlag = false;
    TDayNumber Day = BadDayNumber;
};

// Converts to the six-byte real format the old records use and returns the record, so that further
// fields can be chained on.
TRecordBytes& Real(TRecordBytes& record, size_t offset, double value) {
    uint8_t bytes[6];
    DoubleToReal48(value, bytes);
    return record.Raw(offset, bytes, 6);
}

TRead Read98(const TRecordBytes& record, int32_t position, const std::string& fieldSpec = "") {
    TRead read;
    read.Text = ReadZlx98Field(record.Bytes.data(), position, fieldSpec, read.DateFlag, read.Day);
    return read;
}

// The day and its flag come back through reference parameters, which the wrapper puts beside the
// text. An empty fieldSpec asks for the field's standard form.
TRead Read99(const TRecordBytes& record, int32_t position, const std::string& fieldSpec = "",
             uint16_t options = 0) {
    TRead read;
    read.Text = ReadZlx99Field(record.Bytes.data(), position, fieldSpec, read.DateFlag, read.Day, options);
    return read;
}

TRead Read2000(const TRecordBytes& record, int32_t position, const std::string& fieldSpec = "",
               uint16_t selector = 0) {
    TRead read;
    read.Text = ReadZlx2000Field(record.Bytes.data(), position, fieldSpec, read.DateFlag, read.Day, selector);
    return read;
}

// SavedDecimals takes the global value when the test object is built, before the test body can
// change it, and TearDown writes it back. Tests may therefore set FrequencyDecimals freely without
// affecting the ones after them.
class OldLogFields : public ::testing::Test {
protected:
    void TearDown() override { FrequencyDecimals = SavedDecimals; }
    uint8_t SavedDecimals = FrequencyDecimals;
    const TDayNumber Date = EncodeDayNumber(3, 4, 1998);
    const TTimeOfDay Start = HMSToSeconds(9, 45, 0);
};

TEST_F(OldLogFields, Format98) {
    FrequencyDecimals = 4;
    TRecordBytes record(Zalix98RecordLength);
    record.Text(8, "DL1ABC").Text(23, "JO40HE").Text(37, "F19").Long(51, Date).Long(55, Start).Long(59, 0);
    // The name holds the DOS code 0x81 for the umlaut and has to be read as 0xFC, its Windows
    // code. The end time just above is 0, which this format shows as "00:00", whereas the 2000
    // format shows an empty text for it.
    Real(record, 63, 14.025).Text(82, "CW").Text(111, "J\x81rgen").Byte(216, 'Y').Text(366, "DK1AB");
    record.Text(714, "AO-10").Text(705, "1234");

    const TRead date = Read98(record, 2);
    EXPECT_EQ(date.Text, "03.04.1998");
    EXPECT_TRUE(date.DateFlag);
    EXPECT_EQ(date.Day, Date);
    EXPECT_FALSE(Read98(record, 3).DateFlag);

    const std::pair<int32_t, std::string> cases[] = {
        {1, "DL1ABC"},
        {3, "09:45"},
        {4, FormatRealPicture("#####,####", 14.025)},
        {5, "CW"},
        {8, "J\xFCrgen"},
        {11, "00:00"},
        {12, std::string(10, ' ')},
        {13, "AO-10"},
        {15, "JO40HE"},
        {18, "F19"},
        {22, ""},
        {23, "Y"},
        {35, "1234"},
        {36, "DK1AB"},
        {37, ""},
        {38, ""},
        {0, ""},
    };
    for (const auto& [position, expected] : cases) {
        SCOPED_TRACE(position);
        EXPECT_EQ(Read98(record, position).Text, expected);
    }
    // The fieldSpec changes the output by kind of field: a picture for date or time, "-3" for the
    // text from its third character on, so "DL1ABC" gives "1ABC", and "BAND" for the band instead
    // of the frequency.
    EXPECT_EQ(Read98(record, 2, "yyyy-mm-dd").Text, "1998-04-03");
    EXPECT_EQ(Read98(record, 3, "hhmm").Text, "0945");
    EXPECT_EQ(Read98(record, 1, "-3").Text, "1ABC");
    EXPECT_EQ(Read98(record, 4, "BAND").Text, BandMetresToText(false, 20));

    // No frequency: blanks of the frequency's width.
    Real(record, 63, 0);
    EXPECT_EQ(Read98(record, 4).Text, std::string(10, ' '));
    // The width follows the global setting: five places, the separator and the decimals, so 10
    // blanks with four decimals and 8 with two.
    FrequencyDecimals = 2;
    EXPECT_EQ(Read98(record, 4).Text, std::string(8, ' '));
}

TEST_F(OldLogFields, Format99) {
    TRecordBytes record(Zalix2000RecordLength);
    record.Text(4, "EA8XX")
        .Text(19, "B01")
        .Long(40, Date)
        .Long(44, Start)
        .Text(71, "SSB")
        .Text(121, "K\x94ln");
    // Offset 281 is where the 2000 format keeps the DOK. The text there must not show up in this
    // format, which reads position 18 from offset 19.
    record.Byte(168, 'J')
        .Text(196, "EA8")
        .Text(33, "IL18")
        .Byte(272, '*')
        .Text(258, "ABC")
        .Text(281, "ignored");
    const std::pair<int32_t, std::string> cases[] = {
        {1, "EA8XX"}, {4, std::string(10, ' ')},
        {5, "SSB"},   {9, ""},
        {18, "B01"},  {21, "K\xF6ln"},
        {22, ""},     {23, "J"},
        {24, "EA8"},  {33, ""},
        {46, ""},     {47, ""},
        {49, ""},     {50, "IL18"},
        {51, "*"},    {53, "ABC"},
    };
    for (const auto& [position, expected] : cases) {
        SCOPED_TRACE(position);
        EXPECT_EQ(Read99(record, position).Text, expected);
    }
    Real(record, 52, 7.05);
    EXPECT_EQ(Read99(record, 4).Text, FormatRealPicture("#####,###", 7.05));
    // The stored texts of 24, 50 and 53 ignore the fieldSpec.
    EXPECT_EQ(Read99(record, 24, "-2").Text, "EA8");
    EXPECT_EQ(Read99(record, 5, "-2").Text, "SB");
}

TEST_F(OldLogFields, Format2000WithoutLookups) {
    FrequencyDecimals = 3;
    TRecordBytes record(Zalix2000RecordLength);
    // The same offset 19 that holds the DOK in the 99 format is read here as position 46, and the
    // DOK comes from 281.
    record.Text(4, "W1AW").Text(19, "OK").Long(40, Date).Long(44, Start).Long(48, 0).Text(281, "DOK1234");
    Real(record, 52, 14.025);
    Real(record, 58, 0);
    record.Byte(280, 'H').Text(273, "FO-29");
    const std::pair<int32_t, std::string> cases[] = {
        {1, "W1AW"},     {3, "09:45"},      {4, FormatRealPicture("#####,###", 14.025)},
        {11, ""},        {12, "         "}, {13, "FO-29"},
        {18, "DOK1234"}, {46, "OK"},        {47, "  20 m"},
        {52, "H"},       {54, ""},
    };
    for (const auto& [position, expected] : cases) {
        SCOPED_TRACE(position);
        EXPECT_EQ(Read2000(record, position).Text, expected);
    }
    record.Long(48, HMSToSeconds(10, 0, 0));
    EXPECT_EQ(Read2000(record, 11).Text, "10:00");
    Real(record, 52, 70.2);
    // No band is named for 70.2, and the result keeps the column's width of six blanks instead of
    // becoming empty.
    EXPECT_EQ(Read2000(record, 47).Text, "      ");
}

TEST_F(OldLogFields, RandomRecordsReadInsideTheirBytes) {
    // The fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 random(98);
    for (int round = 0; round < 300; ++round) {
        TRecordBytes old(Zalix98RecordLength), record(Zalix2000RecordLength);
        // Random bytes also fill the length bytes, times and real numbers, so the readers meet
        // lengths beyond their field and values no logger would write. The test asks for no
        // particular text, just that the result stays within 255 characters.
        for (uint8_t& b : old.Bytes)
            b = static_cast<uint8_t>(random());
        for (uint8_t& b : record.Bytes)
            b = static_cast<uint8_t>(random());
        const std::string fieldSpec = round % 2 == 0 ? "" : "99999.99";
        for (int32_t position = 0; position <= 54; ++position) {
            EXPECT_LE(Read98(old, position, fieldSpec).Text.size(), 255u);
            // The positions found in other files need them open.
            if (position == 25 || position == 44 || position == 45) continue;
            EXPECT_LE(Read99(record, position, fieldSpec).Text.size(), 255u);
            // The 2000 format takes more positions from other files than the 99 format, so more
            // are left out here. 46 and 47 stay in, since they come from the record itself.
            if (position == 9 || (position >= 33 && position <= 49 && position != 46 && position != 47))
                continue;
            EXPECT_LE(Read2000(record, position, fieldSpec).Text.size(), 255u);
        }
    }
}

TEST_F(OldLogFields, WrittenFieldsReadBack) {
    FrequencyDecimals = 3;
    struct TCase {
        int32_t Position;
        const char* Text;
        const char* Expected; // read back
    };
    // The same position numbers are used in all three formats. "Yes" comes back as "Y" because
    // position 22 is a single character, and the long text at position 10 is cut to its field. The
    // frequency has no expected text, so for it just the success of the write is checked.
    const TCase cases[] = {
        {1, "DL1ABC", "DL1ABC"},
        {2, "03.04.2001", "03.04.2001"},
        {3, "09:45", "09:45"},
        {4, "14,025", nullptr},
        {5, "CW", "CW"},
        {8, "J\xFCrgen", "J\xFCrgen"},
        {10, "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrr", "rrrrrrrrrrrrrrrrrrrrrrrrr"},
        {21, "K\xF6ln", "K\xF6ln"},
        {22, "Yes", "Y"},
        {23, "", ""},
        {15, "JO40HE", "JO40HE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Position);
        // New records for each case, so a value read back cannot stem from an earlier write.
        TRecordBytes old(Zalix98RecordLength), record99(Zalix2000RecordLength), record(Zalix2000RecordLength);
        EXPECT_TRUE(WriteZlx98Field(old.Bytes.data(), c.Position, c.Text));
        EXPECT_TRUE(WriteZlx99Field(record99.Bytes.data(), c.Position, c.Text));
        EXPECT_TRUE(WriteZlx2000Field(record.Bytes.data(), c.Position, c.Text));
        if (c.Expected == nullptr) continue;
        EXPECT_EQ(Read98(old, c.Position).Text, c.Expected);
        EXPECT_EQ(Read99(record99, c.Position).Text, c.Expected);
        EXPECT_EQ(Read2000(record, c.Position).Text, c.Expected);
    }
}

TEST_F(OldLogFields, WrittenFieldsInTheirStoredForm) {
    FrequencyDecimals = 3;
    TRecordBytes old(Zalix98RecordLength), record99(Zalix2000RecordLength), record(Zalix2000RecordLength);
    // DOS umlauts in the 98 and 99 formats, not in the callsign; texts cut to their field.
    WriteZlx98Field(old.Bytes.data(), 8, "J\xFCrgen");
    // The length byte is at 111 and the J at 112, which puts the umlaut at 113. The 2000 format
    // below stores the Windows code 0xFC unchanged instead.
    EXPECT_EQ(old.Bytes[111 + 2], 0x81);
    WriteZlx99Field(record99.Bytes.data(), 8, "J\xFCrgen");
    EXPECT_EQ(record99.Bytes[100 + 2], 0x81);
    WriteZlx2000Field(record.Bytes.data(), 8, "J\xFCrgen");
    EXPECT_EQ(record.Bytes[100 + 2], 0xFC);
    WriteZlx2000Field(record.Bytes.data(), 10, std::string(30, 'r'));
    // Byte 142 is the length and the 25 characters fill 143 to 167. Byte 168 already belongs to
    // the next field, so a missing cut would show there.
    EXPECT_EQ(record.Bytes[142], 25);
    EXPECT_EQ(record.Bytes[168], 0) << "the next field stays";
    // The DOK of the 99 format lies where the 2000 format keeps the LogCheck mark.
    WriteZlx99Field(record99.Bytes.data(), 18, "B01");
    EXPECT_EQ(Read99(record99, 18).Text, "B01");
    EXPECT_EQ(record99.Bytes[19], 3);
    WriteZlx2000Field(record.Bytes.data(), 18, "B01");
    EXPECT_EQ(record.Bytes[281], 3);
    // Frequencies as real numbers.
    WriteZlx2000Field(record.Bytes.data(), 4, "14.025");
    // A six-byte real cannot hold 14.025 exactly, hence the tolerance; its rounding error is far
    // below 1e-9.
    EXPECT_NEAR(Real48ToDouble(record.Bytes.data() + 52), 14.025, 1e-9);
    WriteZlx2000Field(record.Bytes.data(), 12, "junk");
    // Text that is no number still counts as a write and stores 0, which reads back as an empty
    // frequency.
    EXPECT_EQ(Real48ToDouble(record.Bytes.data() + 58), 0);
    // The 98 county keeps the text after the state.
    WriteZlx98Field(old.Bytes.data(), 25, "TXDallas");
    // The first two characters are taken as the state and the rest is the county, so "TXDallas"
    // reads back as "Dallas".
    EXPECT_EQ(Read98(old, 25).Text, "Dallas");

    // These positions have no storage of their own in the record: 9, 44 and 48 are found in other
    // files and 47 follows from the frequency. The writer has to answer false so that the caller
    // knows nothing was stored.
    const int32_t notWritten2000[] = {9, 44, 45, 47, 48, 49, 54, 0};
    for (int32_t position : notWritten2000)
        EXPECT_FALSE(WriteZlx2000Field(record.Bytes.data(), position, "x"));
    const int32_t notWritten99[] = {9, 33, 43, 44, 45, 46, 47, 49};
    for (int32_t position : notWritten99)
        EXPECT_FALSE(WriteZlx99Field(record99.Bytes.data(), position, "x"));
    EXPECT_FALSE(WriteZlx98Field(old.Bytes.data(), 37, "x"));
}

// Length byte, then the characters, with no cut and no terminator. The caller must choose texts
// that fit the field.
void PutShort(uint8_t* stored, const std::string& text) {
    stored[0] = static_cast<uint8_t>(text.size());
    std::memcpy(stored + 1, text.data(), text.size());
}

std::string TestCallListField(uint8_t tag) {
    return ListExtraField(tag);
}

// The hook answers with a plain yes or no, so any status other than Done becomes false. That is
// how a write for a call without a list record is reported as refused.
bool TestCallListPut(uint8_t tag, const std::string& text) {
    return ListExtraFieldPut(tag, text) == TExtraFieldStatus::Done;
}

// Connects the call-list hooks to the list functions for the length of one test. They are set
// after the base class has prepared its files and cleared before it takes them down, so no hook is
// left behind for tests that expect none.
class OldLogLookups : public TCatalogueTest {
protected:
    void SetUp() override {
        TCatalogueTest::SetUp();
        CallListExtraFieldHook = TestCallListField;
        CallListExtraFieldPutHook = TestCallListPut;
    }
    void TearDown() override {
        CallListExtraFieldHook = nullptr;
        CallListExtraFieldPutHook = nullptr;
        TCatalogueTest::TearDown();
    }
    const TDayNumber Date = EncodeDayNumber(3, 4, 2001);
    const TTimeOfDay Start = HMSToSeconds(9, 45, 0);
};

TEST_F(OldLogLookups, CountyCallListRouteAndNotes) {
    // The county record has the state at offset 4, the name at 7 and the code at 33. The QSO
    // record stores just the code, so reading the name goes from code to name and writing goes the
    // other way.
    ASSERT_TRUE(OpenUsCountyFile());
    UsCountyFile->ClearRecord();
    PutShort(UsCountyBuffer + 4, "TX");
    PutShort(UsCountyBuffer + 7, "DALLAS");
    PutShort(UsCountyBuffer + 33, "TX057");
    UsCountyFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // Closed again after the record is added, like the other files below, so the later reads have
    // to open what they need themselves.
    CloseUsCountyFile();

    ASSERT_TRUE(OpenCallListFile());
    CallListFile->ClearRecord();
    PutShort(CallListBuffer->Callsign, "W1AW");
    // Tags 2, 8 and 13 are what the 2000 format shows at positions 33, 38 and 43. Position 34 has
    // no tag here and must read as empty.
    TaggedFieldPut(*CallListBuffer, 2, "1234");
    TaggedFieldPut(*CallListBuffer, 8, "member1");
    TaggedFieldPut(*CallListBuffer, 13, "member6");
    // The tagged fields make the record's length vary, so it is worked out after the last field
    // has been put in and before the record is added.
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseCallListFile();

    ASSERT_TRUE(OpenQslViaFile());
    QslViaFile->ClearRecord();
    PutShort(QslViaBuffer + 4, "W1AW");
    // Route and note are stored with the callsign, date and start time of the QSO. These must
    // equal the values in the record below, or the lookups find nothing.
    std::memcpy(QslViaBuffer + 19, &Date, 4);
    std::memcpy(QslViaBuffer + 23, &Start, 4);
    PutShort(QslViaBuffer + 27, "K1XYZ");
    QslViaFile->AddRecord();
    CloseQslViaFile();

    ASSERT_TRUE(OpenLogNoteFile());
    LogNoteFile->ClearRecord();
    const int32_t one = 1;
    std::memcpy(LogNoteBuffer + 4, &one, 4);
    PutShort(LogNoteBuffer + 8, "W1AW");
    std::memcpy(LogNoteBuffer + 23, &Date, 4);
    std::memcpy(LogNoteBuffer + 27, &Start, 4);
    // The note is raw text without a length byte, unlike the callsign before it.
    std::memcpy(LogNoteBuffer + 31, "good op", 7);
    LogNoteFile->AddRecord();
    CloseLogNoteFile();

    TRecordBytes record(Zalix2000RecordLength);
    record.Text(4, "W1AW").Long(40, Date).Long(44, Start).Text(258, "TX057");
    EXPECT_EQ(Read2000(record, 25).Text, "DALLAS");
    EXPECT_EQ(Read2000(record, 25, "-2").Text, "ALLAS");
    EXPECT_EQ(Read99(record, 25).Text, "DALLAS");
    EXPECT_EQ(Read2000(record, 33).Text, "1234");
    EXPECT_EQ(Read2000(record, 38).Text, "member1");
    EXPECT_EQ(Read2000(record, 43).Text, "member6");
    EXPECT_EQ(Read2000(record, 34).Text, "");
    EXPECT_EQ(Read99(record, 33).Text, "");
    EXPECT_EQ(Read2000(record, 9).Text, "K1XYZ");
    EXPECT_EQ(Read2000(record, 44).Text, "good op");
    EXPECT_EQ(Read99(record, 44).Text, "good op");
    // Position 48 just tells that a log note exists, with "L". Position 49 stays empty, as no such
    // entry was added for it.
    EXPECT_EQ(Read2000(record, 48).Text, "L");
    EXPECT_EQ(Read2000(record, 49).Text, "");

    // Writing the county stores its code; the call-list positions go to the call's record.
    TRecordBytes written(Zalix2000RecordLength);
    written.Text(4, "W1AW");
    EXPECT_TRUE(WriteZlx2000Field(written.Bytes.data(), 25, "TXDALLAS"));
    EXPECT_EQ(Read2000(written, 53).Text, "TX057");
    // The stored code is cleared first, otherwise the second write could pass with the code left
    // by the first. It also shows that the county is found without the state and in lower case.
    written.Text(258, "");
    EXPECT_TRUE(WriteZlx2000Field(written.Bytes.data(), 25, "dallas"));
    EXPECT_EQ(Read2000(written, 53).Text, "TX057");
    EXPECT_FALSE(WriteZlx99Field(written.Bytes.data(), 25, "dallas"));
    EXPECT_FALSE(WriteZlx2000Field(written.Bytes.data(), 25, "Nowhere"));
    // This write goes to the call-list record of W1AW, not to the QSO record, and must leave the
    // neighbouring value at position 33 alone.
    EXPECT_TRUE(WriteZlx2000Field(written.Bytes.data(), 34, "DIG42"));
    EXPECT_EQ(Read2000(written, 34).Text, "DIG42");
    EXPECT_EQ(Read2000(written, 33).Text, "1234");
    // K1ABC has no record in the call list, so there is nowhere to store the text and the write is
    // refused instead of creating one.
    written.Text(4, "K1ABC");
    EXPECT_FALSE(WriteZlx2000Field(written.Bytes.data(), 34, "DIG42"));

    record.Text(258, "XX999");
    EXPECT_EQ(Read2000(record, 25).Text, "");
    // One minute later the record no longer matches the stored start time, so both the note and
    // the route are gone: the time has to agree exactly.
    record.Long(44, Start + 60);
    EXPECT_EQ(Read2000(record, 44).Text, "");
    EXPECT_EQ(Read2000(record, 9).Text, "");
}

} // namespace
