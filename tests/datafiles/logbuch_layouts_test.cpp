// Logbooks of other layouts through the access layer: the keys of other loggers' records, the field
// map of the earlier formats, their headings and pictures, and the DXCC number that "WIN-ZALIX32"
// logbooks keep beside the prefix.
#include "tests/datafiles/logbuch_fixture.h"

#include "datafiles/fieldtable.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/real48.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

namespace {

using TLayoutTest = TLogbookTest;

// The offsets used in these records are often odd, so the value goes in by memcpy rather than
// through a cast pointer. The bytes land in the machine's own order, low byte first on a PC, and
// nothing checks that the offset lies inside the record.
void PutWord(uint8_t* at, uint16_t v) {
    std::memcpy(at, &v, 2);
}
void PutLong(uint8_t* at, int32_t v) {
    std::memcpy(at, &v, 4);
}
// Stores a length byte followed by the characters, without a terminator. The length must fit one
// byte and the field, since nothing is cut here; bytes behind the text keep what they held.
void PutText(uint8_t* at, const std::string& text) {
    at[0] = static_cast<uint8_t>(text.size());
    std::memcpy(at + 1, text.data(), text.size());
}

// Changes the shared project record in place, so the choice holds for later calls until the next
// one replaces it. Just the format name and the layout type are set; key columns, key count and
// field table stay as they were.
void UseForeignLogger(const char* name) {
    TLogbookDefinition& d = CurrentProject->Logbook;
    PutShortStr(d.FormatName, 10, name);
    d.LayoutType = 4;
}

// Key 2 of the record with column b as its key column.
std::string ColumnKey(const TQsoRecord& record, int b) {
    // The first entry of LogKeyFields belongs to key 2, the second to key 3 and so on. The result
    // starts as "untouched" so that a builder that writes nothing can be told from one that
    // returns an empty or blank key.
    CurrentProject->Logbook.LogKeyFields[0] = static_cast<uint8_t>(b);
    std::string key = "untouched";
    LogbookQsoKeyBuilder(&record, 2, key);
    return key;
}

// Four records hold a QSO in the layout of one logger each, and the table asks for single columns
// of them. Where date and time are compared, the loggers' different encodings must all end in the
// same key for 15 March 2024, 09:45.
TEST_F(TLayoutTest, ForeignLoggerRecordsAreKeyedByColumn) {
    const std::string date = DayNumberKey(EncodeDayNumber(15, 3, 2024));
    const std::string time = SecondsKey(HMSToSeconds(9, 45, 0));
    struct TCase {
        const char* Format;
        int Column;
        std::string Key;
    };

    // Here the date is a decimal number, 20240315, and the time is hours times 100 plus minutes, 9
    // * 100 + 45 = 945. The callsign key keeps its lower case and is padded to 12 characters.
    TQsoRecord qw{};
    uint8_t* r = qw.Tagged;
    PutLong(r + 0, 1234);
    r[4] = 7;
    PutLong(r + 5, 20240315);
    PutWord(r + 9, 945);
    PutText(r + 13, "dl1abc");
    PutWord(r + 26, 31);
    r[30] = 2;
    DoubleToReal48(14.025, r + 31);
    PutLong(r + 38, 42);

    TQsoRecord swiss{};
    r = swiss.Tagged;
    PutText(r + 0, "HB9XYZ");
    // Date packed into 16 bits: years since 1900 in the top seven, then four bits for the month
    // and five for the day. 2024 gives 124, and 124 * 512 + 3 * 32 + 15 = 63599, or 0xF86F.
    PutWord(r + 14, static_cast<uint16_t>(124 << 9 | 3 << 5 | 15));
    PutWord(r + 16, static_cast<uint16_t>(9 << 8 | 45));
    // Stored as 0xFFF4. The expected key "  -12" shows that the word has to be read as signed;
    // unsigned it would be 65524.
    PutWord(r + 20, static_cast<uint16_t>(-12));
    PutText(r + 22, "z\x81rich"); // DOS-coded umlaut
    r[76] = 'Q';
    std::memcpy(r + 85, "ABCD", 4);
    // 38 characters, so the key both folds to upper case and cuts: "A REMARK LONGER THAN THIRTY
    // CH" is exactly 30 long. The four characters at offset 72 + 13 before it have no length byte,
    // unlike this text.
    PutText(r + 89, "a remark longer than thirty characters");

    TQsoRecord winlog{};
    r = winlog.Tagged;
    // This number turns up in no expected key: column 1 of this format gives 20 blanks although
    // the record is not empty.
    PutLong(r + 0, 99);
    PutText(r + 4, "OE1XYZ");
    r[17] = 3;
    r[18] = 57;

    TQsoRecord dxlog{};
    r = dxlog.Tagged;
    const auto packedDate = static_cast<uint16_t>(124 << 9 | 3 << 5 | 15);
    // The same packed date with its bytes exchanged, 0xF86F stored as 0x6FF8, so the high byte
    // comes first in memory. The time word below likewise puts the hour byte before the minute
    // byte, the reverse of the SWISSLOG record.
    PutWord(r + 1, static_cast<uint16_t>((packedDate & 0xFF) << 8 | packedDate >> 8));
    PutWord(r + 3, static_cast<uint16_t>(45 << 8 | 9));
    std::memcpy(r + 7, "JA1ABC", 6);
    // The frequency is spread over three bytes as decimal pairs: 14 * 10000 + 2 * 100 + 50 =
    // 140250, which the key shows as "140250.000".
    r[20] = 14;
    r[21] = 2;
    r[22] = 50;
    r[23] = 0x2B; // status 2, mode 11
    // Low byte 59 and high byte 9 are written one after the other, which makes the report "599".
    PutWord(r + 24, static_cast<uint16_t>(9 << 8 | 59));
    std::memcpy(r + 34, "sp-dx", 5);

    const std::map<std::string, const TQsoRecord*> records = {
        {"QW", &qw}, {"SWISSLOG (DOS)", &swiss}, {"WINLOG 2", &winlog}, {"DXLOG 6.8", &dxlog}};
    // The mode numbers differ by logger: 2 in QW, 3 in WINLOG 2 and 11 in DXLOG all have to give
    // "CW" padded to six. "untouched" is expected for columns without a key and for ADIF, whose
    // name the builder does not handle here.
    for (const TCase& t : {
             TCase{"QW", 1, LongToKey5(1234)},
             TCase{"QW", 2, "  7"},
             TCase{"QW", 3, date},
             TCase{"QW", 4, time},
             TCase{"QW", 6, "dl1abc      "},
             TCase{"QW", 7, LongToKey5(31)},
             TCase{"QW", 9, "CW    "},
             TCase{"QW", 10, "      14.025"},
             TCase{"QW", 12, "    42"},
             TCase{"QW", 14, "untouched"},
             TCase{"SWISSLOG (DOS)", 1, "HB9XYZ       "},
             TCase{"SWISSLOG (DOS)", 2, date},
             TCase{"SWISSLOG (DOS)", 3, time},
             TCase{"SWISSLOG (DOS)", 5, "  -12"},
             TCase{"SWISSLOG (DOS)", 6, "Z\xDCRICH" + std::string(19, ' ')},
             TCase{"SWISSLOG (DOS)", 11, "Q"},
             TCase{"SWISSLOG (DOS)", 12, std::string(1, '\0')},
             TCase{"SWISSLOG (DOS)", 14, "ABCD"},
             TCase{"SWISSLOG (DOS)", 15, "A REMARK LONGER THAN THIRTY CH"},
             TCase{"WINLOG 2", 1, std::string(20, ' ')},
             TCase{"WINLOG 2", 2, "OE1XYZ      "},
             TCase{"WINLOG 2", 3, "CW    "},
             TCase{"WINLOG 2", 4, " 57"},
             TCase{"WINLOG 2", 8, "untouched"},
             TCase{"DXLOG 6.8", 1, date},
             TCase{"DXLOG 6.8", 2, time},
             TCase{"DXLOG 6.8", 4, "JA1ABC       "},
             TCase{"DXLOG 6.8", 5, "140250.000"},
             TCase{"DXLOG 6.8", 6, "CW    "},
             TCase{"DXLOG 6.8", 7, "S"},
             TCase{"DXLOG 6.8", 8, "599   "},
             TCase{"DXLOG 6.8", 11, "SP-DX          "},
             TCase{"ADIF", 1, "untouched"},
         }) {
        UseForeignLogger(t.Format);
        // ADIF has no record of its own in the map and borrows the QW one. Its key must stay
        // untouched even though the bytes would make a valid QW key.
        const TQsoRecord* record = records.count(t.Format) != 0 ? records.at(t.Format) : &qw;
        EXPECT_EQ(ColumnKey(*record, t.Column), t.Key) << t.Format << " column " << t.Column;
    }
}

// A foreign logger keeps its times as numbers: a start at 0 is midnight, but an end time of 0 is also
// what a QSO without end time holds, so it reads as none.
TEST_F(TLayoutTest, ForeignLoggerEndTimeOfZeroReadsAsNone) {
    UseForeignLogger("QW");
    TLogbookDefinition& d = CurrentProject->Logbook;
    // The times are found through the names in the field table. Index 3 is column 4, the column
    // that gives the time key of a QW record, and index 4 is the one after it; their words lie at
    // offsets 9 and 11.
    PutShortStr(d.FieldTable[3].FieldName, 11, "TIME_ON");
    PutShortStr(d.FieldTable[4].FieldName, 11, "TIME_OFF");
    const struct {
        uint16_t Start, End;
        const char *StartHM, *EndHM;
    } times[] = {{0, 0, "00:00", ""}, {2359, 1, "23:59", "00:01"}, {1200, 1230, "12:00", "12:30"}};
    // Passes the record explicitly, so the test needs no open logbook file. Field 28 reads the
    // start and field 37 the end, as in 1 for an end time of one minute past midnight, "00:01".
    const auto field = [](const TQsoRecord& record, TQsoFieldNo f) {
        std::string v;
        QsoFieldByNumber(1, f, 1, v, &record);
        return v;
    };
    for (const auto& t : times) {
        TQsoRecord record{};
        PutLong(record.Tagged + 5, 20240315);
        PutWord(record.Tagged + 9, t.Start);
        PutWord(record.Tagged + 11, t.End);
        EXPECT_EQ(field(record, 28), t.StartHM) << t.Start;
        EXPECT_EQ(field(record, 37), t.EndHM) << t.End;
    }
}

TEST_F(TLayoutTest, QwLogbookTakesItsNumberKeysWholeAndWalksInTheirOrder) {
    UseForeignLogger("QW");
    TLogbookDefinition& d = CurrentProject->Logbook;
    // Key columns and key count are set before the file is opened, because the opened file is
    // expected to have exactly these keys. The count of 4 is key 1 plus the three columns chosen
    // here.
    d.LogKeyFields[0] = 1; // key 2: the number, 5 characters
    d.LogKeyFields[1] = 3; // key 3: the date
    d.LogKeyFields[2] = 7; // key 4: another number
    d.LogKeyCount = 4;
    ASSERT_TRUE(OpenLogbookQsoFile());
    EXPECT_EQ(LogbookFile->KeyCountDefined(), 4);
    // The rows are added in an order that matches none of the expected walks, so a walk in order
    // of entry would fail. By number they run 100, 200, 300; by date 200 (December 2023), 300,
    // 100.
    const struct {
        int32_t Number;
        int32_t Date;
    } rows[] = {{300, 20240102}, {100, 20240301}, {200, 20231224}};
    for (const auto& row : rows) {
        LogbookFile->ClearRecord();
        PutLong(LogbookQso->Tagged + 0, row.Number);
        PutLong(LogbookQso->Tagged + 5, row.Date);
        PutWord(LogbookQso->Tagged + 26, static_cast<uint16_t>(row.Number / 100));
        LogbookFile->SetVarRecLength(23 + 58);
        LogbookFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    EXPECT_TRUE(Ends.empty());
    // Follows one key from its first record until the step function reports the end. Each step
    // leaves its record in LogbookQso, from which the number is copied out of the first four
    // bytes.
    const auto walk = [](uint8_t key) {
        std::vector<int32_t> numbers;
        for (bool ok = FirstQsoByKey(1, key, 1); ok; ok = NextQsoByKey(1, key, 1)) {
            int32_t n = 0;
            std::memcpy(&n, LogbookQso->Tagged, 4);
            numbers.push_back(n);
        }
        return numbers;
    };
    EXPECT_EQ(walk(2), (std::vector<int32_t>{100, 200, 300}));
    EXPECT_EQ(walk(3), (std::vector<int32_t>{200, 300, 100}));
    EXPECT_EQ(walk(4), (std::vector<int32_t>{100, 200, 300}));
    // The field reader sees the same record.
    FirstQsoByKey(1, 3, 1);
    // The earliest date belongs to number 200, so this also proves that the move along key 3
    // changed the current record.
    EXPECT_EQ(Field(1), "200");
}

TEST_F(TLayoutTest, EarlierFormatsGetTheirFieldPositions) {
    struct TCase {
        const char* Format;
        uint8_t Field;
        int32_t Position;
    };
    // Each case names a format, a field number of the current table and the position that field
    // has in the old record. Two fields may share a position, as 44 and 28 do at 3 in ZALIX98, and
    // 0 means that the format has no place for the field.
    for (const TCase& t : {
             TCase{"ZALIX98", 2, 1},      TCase{"ZALIX98", 1, 2},      TCase{"ZALIX98", 44, 3},
             TCase{"ZALIX98", 28, 3},     TCase{"ZALIX98", 18, 4},     TCase{"ZALIX98", 14, 5},
             TCase{"ZALIX98", 17, 0},     TCase{"ZALIX98", 10, 29},    TCase{"ZALIX98", 4, 31},
             TCase{"ZALIX98", 21, 32},    TCase{"ZALIX98", 5, 33},     TCase{"ZALIX98", 11, 34},
             TCase{"ZALIX99", 10, 27},    TCase{"ZALIX99", 11, 32},    TCase{"ZALIX99", 12, 22},
             TCase{"ZALIX2000", 36, 9},   TCase{"ZALIX2000", 3, 24},   TCase{"ZALIX2000", 9, 25},
             TCase{"QUORVANTE", 8, 26},   TCase{"QUORVANTE", 35, 13},  TCase{"QUORVANTE", 30, 6},
             TCase{"QUORVANTE3", 28, 28}, TCase{"QUORVANTE3", 10, 10},
         }) {
        TLogbookDefinition d{};
        PutShortStr(d.FormatName, 10, t.Format);
        SetLogFormatFieldMap(d);
        EXPECT_EQ(FieldMapValue(d, t.Field), t.Position) << t.Format << " field " << t.Field;
    }
    // Other layouts keep the positions they have.
    TLogbookDefinition d{};
    PutShortStr(d.FormatName, 10, "ADIF");
    const TFieldMapSlot slot = FieldMapSlotOf(10);
    // The definition is zeroed, so setting the low byte alone makes the value 17 on a
    // little-endian machine, even where the slot is wider than a byte.
    reinterpret_cast<uint8_t*>(&d)[slot.Offset] = 17;
    SetLogFormatFieldMap(d);
    EXPECT_EQ(FieldMapValue(d, 10), 17);
}

TEST_F(TLayoutTest, EarlierFormatsNameTheirPositions) {
    struct TCase {
        const char* Format;
        int32_t Position;
        bool Adif;
        bool Dotted;
        std::string Heading;
        std::string Picture;
    };
    // A global label that position 38 of ZALIX2000 shows, while ZALIX99 keeps its fixed "M1". It
    // is put back after the loop so that later tests do not see "Club".
    MemberFieldLabel[0] = "Club";
    // Dots fill a heading up to the length of its picture: "DOK" becomes 8 characters wide in
    // ZALIX2000. The first position behind the last field, 38, 46 or 50 depending on the edition,
    // gives an empty heading and picture. OWN_GRIDSQARE and OWN_GRIDSQUARE are the expected
    // spellings of two editions and must not be made alike.
    for (const TCase& t : {
             TCase{"ZALIX2000", 1, false, false, "Call", std::string(14, 'c')},
             TCase{"ZALIX2000", 1, true, false, "CALL", std::string(14, 'c')},
             TCase{"ZALIX99", 1, false, false, "CALL", std::string(14, 'c')},
             TCase{"ZALIX2000", 2, false, false, "Datum", DatePictureLong},
             TCase{"QUORVANTE", 3, true, false, "TIME_ON", TimePictureHM},
             TCase{"ZALIX98", 4, false, false, "FREQ", "9999999.9999"},
             TCase{"ZALIX2000", 13, false, true, "SAT...", "cccccc"},
             TCase{"ZALIX98", 18, false, false, "DOK", "cccccc"},
             TCase{"ZALIX2000", 18, false, true, "DOK.....", "cccccccc"},
             TCase{"ZALIX98", 20, false, false, "OWN_GRIDSQARE", "cccccc"},
             TCase{"ZALIX99", 20, false, false, "OWN_GRIDSQUARE", "cccccc"},
             TCase{"ZALIX2000", 22, false, false, "Qr", "c"},
             TCase{"ZALIX98", 27, false, false, "AGCW", "cccccc"},
             TCase{"ZALIX98", 37, false, false, "LOGNOTE", std::string(50, 'c')},
             TCase{"ZALIX98", 38, false, false, "", ""},
             TCase{"ZALIX99", 27, false, false, "IOTA", "cccccc"},
             TCase{"ZALIX99", 29, false, false, "CQZ", "ccc"},
             TCase{"ZALIX2000", 29, false, false, "CQ", "ccc"},
             TCase{"ZALIX99", 38, false, false, "M1", std::string(10, 'c')},
             TCase{"ZALIX2000", 38, true, false, "Club", std::string(10, 'c')},
             TCase{"ZALIX99", 45, false, false, "CALLNOTE", std::string(50, 'c')},
             TCase{"ZALIX99", 46, false, false, "", ""},
             TCase{"ZALIX2000", 48, false, false, "Lognotiz vorh.", "c"},
             TCase{"ZALIX2000", 49, true, false, "Callnote_exists", "c"},
             TCase{"ZALIX2000", 50, false, false, "", ""},
             TCase{"ADIF", 1, false, false, "", ""},
         }) {
        TLogbookDefinition& d = CurrentProject->Logbook;
        PutShortStr(d.FormatName, 10, t.Format);
        d.LayoutType = 5;
        std::string heading, picture;
        QsoFieldHeading(1, t.Position, t.Dotted, false, t.Adif, false, false, heading);
        QsoFieldPicture(1, t.Position, picture);
        EXPECT_EQ(heading, t.Heading) << t.Format << " position " << t.Position;
        EXPECT_EQ(picture, t.Picture) << t.Format << " position " << t.Position;
    }
    MemberFieldLabel[0] = "M1";

    // A listener logbook names the sent report of the 2000 edition "WKD", also with export names.
    PutShortStr(CurrentProject->Logbook.FormatName, 10, "ZALIX2000");
    // The listener switch is set by its byte offset in the project record. It is still on for the
    // ZALIX99 check below, which must keep "RST_SENT" all the same.
    reinterpret_cast<uint8_t*>(CurrentProject)[3855] = 1;
    for (bool adif : {false, true}) {
        std::string heading;
        QsoFieldHeading(1, 6, false, false, adif, false, false, heading);
        EXPECT_EQ(heading, "WKD");
    }
    PutShortStr(CurrentProject->Logbook.FormatName, 10, "ZALIX99");
    std::string heading;
    QsoFieldHeading(1, 6, false, false, false, false, false, heading);
    EXPECT_EQ(heading, "RST_SENT");
}

TEST_F(TLayoutTest, WinZalix32KeepsTheDxccNumberBesideThePrefix) {
    std::string number;
    // The expected number comes from the prefix lookup itself. It must not be empty, or a position
    // 39 that was never written would pass the comparison.
    DxccPrefixToNumberText("DL", number);
    ASSERT_FALSE(number.empty());
    TLogbookDefinition& d = CurrentProject->Logbook;
    PutShortStr(d.FormatName, 10, "WIN-ZALIX32");
    d.LayoutType = 8;
    const TFieldMapSlot slot = FieldMapSlotOf(3);
    const int32_t position3 = 3;
    // Field 3 is mapped to position 3 by hand, as a four-byte value in its slot, before the file
    // is opened.
    std::memcpy(reinterpret_cast<uint8_t*>(&d) + slot.Offset, &position3, 4);
    ASSERT_TRUE(OpenLogbookQsoFile());
    ClearQsoRecord(1, 1);

    const auto position = [](int32_t p) {
        uint8_t flag = 0;
        int32_t day = 0;
        std::string out;
        ReadQsoFieldText(1, p, "", 1, flag, day, nullptr, out);
        return out;
    };
    // One write must fill two places: the prefix at position 3 and the number looked up for it at
    // position 39. Position 42 lists the positions written, in that order and with a comma after
    // each.
    SetQsoField(1, 3, 1, "DL");
    EXPECT_EQ(position(3), "DL");
    EXPECT_EQ(position(39), number);
    EXPECT_EQ(position(42), "3,39,");
    // The same prefix again changes nothing, not even the list of positions written.
    SetQsoField(1, 3, 1, "DL");
    EXPECT_EQ(position(42), "3,39,");
}

} // namespace
