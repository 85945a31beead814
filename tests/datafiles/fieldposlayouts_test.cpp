/*
 * Exercises the lookup, reading, deriving and writing of columns in imported logbook rows. Each
 * row test builds a column table and a raw record, then passes both to the layout functions, where
 * the layout number decides whether columns are separated, of fixed width or length-prefixed. A
 * record carries a 32-bit used length at offset 8 and its row from ImportedRowOffset on. Two tests
 * use seeded random data, one to drive odd tables and positions through all calls, the other to
 * compare separated rows with a plain byte-by-byte reader.
 */
#include "datafiles/fieldpos.h"

#include "tests/datafiles/record_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr int Row = ImportedRowOffset;

// Stores a text as a length byte followed by its characters, cut to the N - 1 that fit. Bytes
// after the text are left as they were, so the length byte alone marks the end: writing "QTH" over
// "NAME" leaves the E in place behind it.
template <size_t N> void SetShort(uint8_t (&stored)[N], const std::string& text) {
    const size_t length = std::min(text.size(), N - 1);
    stored[0] = static_cast<uint8_t>(length);
    std::memcpy(stored + 1, text.data(), length);
}

// One column as the tests spell it out; a Type of 0 means no date or time conversion is asked for
// by type.
struct TColumn {
    const char* Name;
    uint8_t Length;
    char Type;
    const char* Picture;
};

// Zeroes the whole definition first, so table entries beyond the given columns have empty names
// and zero lengths. The first column lands in FieldTable[0] but is addressed as position 1 by the
// readers. The number of columns is not checked against the size of the table.
std::unique_ptr<TLogbookDefinition> Definition(uint8_t layout, const std::vector<TColumn>& columns,
                                               const std::string& formatName = "ADIF") {
    auto definition = std::make_unique<TLogbookDefinition>();
    std::memset(definition.get(), 0, sizeof(TLogbookDefinition));
    definition->LayoutType = layout;
    definition->Separator = ';';
    SetShort(definition->FormatName, formatName);
    for (size_t i = 0; i < columns.size(); ++i) {
        TLogFieldTableEntry& entry = definition->FieldTable[i];
        SetShort(entry.FieldName, columns[i].Name);
        entry.FieldLength = columns[i].Length;
        entry.FieldType = columns[i].Type;
        SetShort(entry.Picture, columns[i].Picture);
    }
    return definition;
}

// An own-format record whose used length covers the row.
TRecordBytes RowRecord(const std::string& bytes, size_t size = 0) {
    // With size 0 the record ends right after the row, which lets tests show what happens at its
    // edge. Tests that make a row grow pass a larger size, which must be at least Row plus the
    // row's length.
    TRecordBytes record(size != 0 ? size : Row + bytes.size());
    record.Long(8, static_cast<int32_t>(bytes.size()));
    if (!bytes.empty()) record.Raw(Row, bytes.data(), bytes.size());
    return record;
}

// Builds the row form of layouts 6 and 8, one length byte before each text: {"one", "two"} becomes
// 3, o, n, e, 3, t, w, o. A text may have at most 255 characters, as its length must fit one byte.
std::string LengthPrefixed(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts)
        bytes += static_cast<char>(text.size()) + text;
    return bytes;
}

// Takes the specification by value, so a change made by the reader does not reach the next call,
// and drops the date results. Tests that need those call ReadImportedLayoutField directly.
std::string Read(const TLogbookDefinition& definition, const TRecordBytes& record, int32_t position,
                 std::string fieldSpec = "") {
    bool dateFlag = false;
    TDayNumber day = BadDayNumber;
    return ReadImportedLayoutField(definition, record.Bytes.data(), static_cast<int>(record.Bytes.size()),
                                   position, fieldSpec, dateFlag, day);
}

TEST(FieldPositions, DefaultsAndSpecialFormats) {
    // Pairs of field number and expected position. Position 0 means the field has no default
    // place, which also covers numbers out of range such as -1 and 69. Two fields may share a
    // place, as 40 and 41 do with 12.
    const std::pair<int32_t, int32_t> defaults[] = {{1, 2},   {2, 1},   {3, 24},  {16, 5},  {18, 4}, {22, 52},
                                                    {28, 3},  {36, 9},  {40, 12}, {41, 12}, {44, 3}, {45, 6},
                                                    {46, 46}, {47, 51}, {50, 53}, {14, 0},  {17, 0}, {39, 0},
                                                    {43, 0},  {51, 0},  {0, 0},   {-1, 0},  {69, 0}};
    for (const auto& [field, position] : defaults) {
        SCOPED_TRACE(field);
        EXPECT_EQ(Zlx2000DefaultFieldPosition(field), position);
    }
    EXPECT_EQ(WinZalix32FieldPosition(23), 29);
    EXPECT_EQ(WinZalix32FieldPosition(27), 37);
    EXPECT_EQ(WinZalix32FieldPosition(39), 42);
    EXPECT_EQ(WinZalix32FieldPosition(28), 0);

    // Mixed case and a repeated name are deliberate: "Qsl_Via" at 2 and "QSL_VIA" at 4 count as
    // the same name.
    const auto definition = Definition(2, {{"call", 10, 0, ""},
                                           {"Qsl_Via", 10, 0, ""},
                                           {"COMMENT", 30, 0, ""},
                                           {"QSL_VIA", 10, 0, ""},
                                           {"OWN_GRIDSQU", 6, 0, ""},
                                           {"TIME_ON", 5, 0, ""}});
    // The first matching column wins regardless of case, so field 36 gets 2 and not 4.
    EXPECT_EQ(ImportedColumnPosition(*definition, 36), 2);
    EXPECT_EQ(ImportedColumnPosition(*definition, 29), 3);
    EXPECT_EQ(ImportedColumnPosition(*definition, 42), 5);
    // Fields 28 and 44 both find TIME_ON; fields without a matching column, like 12 and 1 below,
    // get 0.
    EXPECT_EQ(ImportedColumnPosition(*definition, 28), 6);
    EXPECT_EQ(ImportedColumnPosition(*definition, 44), 6);
    EXPECT_EQ(ImportedColumnPosition(*definition, 12), 0);
    EXPECT_EQ(ImportedColumnPosition(*definition, 1), 0);
    // With the last argument true the search returns the last match instead of the first. It is
    // not a case-sensitive search, as the lower-case "comment" found in a later test shows.
    EXPECT_EQ(FindLogColumn(*definition, "QSL_VIA", true), 4);
}

TEST(FieldPositions, CommentMarkers) {
    struct TCase {
        int32_t Field;
        const char* Comment;
        const char* Expected;
    };
    // A marker counts only where a word begins: "CQ: Ken" does not match through its "Q:", but the
    // search goes on and finds the real "Q:" in "CQ: Ken, Q: DL2XY". The value ends at a comma, so
    // "COUNTY:Dallas,TX" gives "Dallas". Field 10 also accepts a bare reference, but only at the
    // start of the comment: "EU-005, tnx" matches and "tnx EU-005" does not.
    const TCase cases[] = {
        {36, "QSL VIA DL1ABC, tnx", "DL1ABC"},
        {36, "pse QSL: W1AW", "W1AW"},
        {36, "M:EA8XX,", "EA8XX"},
        {36, "via W1AW", ""},
        {36, "CQ: Ken", ""},
        {36, "CQ: Ken, Q: DL2XY", "DL2XY"},
        {36, "SVIA W1AW", ""},
        {7, "ADOK:B01", ""},
        {8, "TS: TX", ""},
        {23, "CE: DL0XX", ""},
        {10, "IOTA: EU-005 nice", "EU-005"},
        {10, "EU-005, tnx", "EU-005"},
        {10, "I:OC-001", "OC-001"},
        {10, "tnx EU-005", ""},
        {7, "DOK:B01 ", "B01"},
        {8, "S: TX", "TX"},
        {9, "COUNTY:Dallas,TX", "Dallas"},
        {23, "E: DL0XX", "DL0XX"},
        {35, "SAT:AO-7", "AO-7"},
        {29, "QSL: X", ""},
        {36, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Comment) + " / " + std::to_string(c.Field));
        EXPECT_EQ(CommentMarkerValue(c.Field, c.Comment), c.Expected);
    }
}

TEST(ImportedRows, SeparatedAndFixedColumns) {
    auto definition = Definition(2, {{"CALL", 6, 0, ""}, {"NAME", 4, 0, ""}, {"QTH", 3, 0, ""}});
    // The literal is split because a hex escape takes every hex digit that follows; written in one
    // piece, \x05A would be the single character 0x5A.
    TRecordBytes record = RowRecord("\x05"
                                    "A;B;C");
    EXPECT_EQ(Read(*definition, record, 1), "A");
    EXPECT_EQ(Read(*definition, record, 2), "B");
    EXPECT_EQ(Read(*definition, record, 3), "C");
    EXPECT_EQ(Read(*definition, record, 4), "");
    EXPECT_EQ(Read(*definition, record, 0), "");
    // The closing separator opens an empty fourth piece, and position 5 lies beyond it; both read
    // as empty.
    record = RowRecord("\x06"
                       "A;B;C;");
    EXPECT_EQ(Read(*definition, record, 3), "C");
    EXPECT_EQ(Read(*definition, record, 4), "");
    EXPECT_EQ(Read(*definition, record, 5), "");

    // Layout 7 reads the used length, not a length byte.
    definition->LayoutType = 7;
    record = RowRecord("DL1ABC;Hans;Bonn");
    EXPECT_EQ(Read(*definition, record, 1), "DL1ABC");
    EXPECT_EQ(Read(*definition, record, 3), "Bonn");
    // Eleven bytes cover "DL1ABC;Hans" (6 + 1 + 4), so the third column reads empty although
    // "Bonn" is still in the buffer.
    record.Long(8, 11);
    EXPECT_EQ(Read(*definition, record, 2), "Hans");
    EXPECT_EQ(Read(*definition, record, 3), "");

    // Layout 1 takes the column's bytes whatever the row's length byte says; layout 3 stays in the row.
    definition->LayoutType = 1;
    // The length byte claims 2, yet the widths 6, 4 and 3 are read in full from the byte after it.
    // "Bo\0" needs its explicit length of 3 to keep the zero byte, which the reader then drops
    // from the end.
    record = RowRecord(std::string("\x02") + "DL1ABCHans" + std::string("Bo\0", 3));
    EXPECT_EQ(Read(*definition, record, 1), "DL1ABC");
    EXPECT_EQ(Read(*definition, record, 2), "Hans");
    EXPECT_EQ(Read(*definition, record, 3), "Bo");
    EXPECT_EQ(Read(*definition, record, 53), "");
    // The same record under layout 3 stops after the 2 bytes the length byte allows, so only "DL"
    // is left of the call.
    definition->LayoutType = 3;
    EXPECT_EQ(Read(*definition, record, 1), "DL");
    // Twelve bytes leave the third column two of its three, " B", and the blank is trimmed away.
    record = RowRecord("\x0C"
                       "DL1ABCHans B");
    EXPECT_EQ(Read(*definition, record, 2), "Hans");
    EXPECT_EQ(Read(*definition, record, 3), "B");
    // Eight bytes end in the middle of NAME, which takes bytes 7 to 10, and before QTH starts at
    // 11.
    record = RowRecord("\x08"
                       "DL1ABCHa");
    EXPECT_EQ(Read(*definition, record, 2), "Ha");
    EXPECT_EQ(Read(*definition, record, 3), "");

    // A record cut short reads blanks.
    definition->LayoutType = 1;
    // The columns need 13 bytes but the record ends after 8, so NAME is "Ha" plus blanks that are
    // trimmed.
    record = RowRecord("\x0D"
                       "DL1ABCHa");
    EXPECT_EQ(Read(*definition, record, 2), "Ha");
    EXPECT_EQ(Read(*definition, record, 3), "");
}

TEST(ImportedRows, ColumnConversionAndUmlauts) {
    // The second and fourth pictures are sample values rather than letter masks; the reader has to
    // derive the format from them.
    const auto definition = Definition(6, {{"QSO_DATE", 8, 'D', ""},
                                           {"TIME_ON", 4, 'T', "0123"},
                                           {"NAME", 20, 0, ""},
                                           {"DATE2", 10, 'd', "1.2.99"}});
    TRecordBytes record = RowRecord(LengthPrefixed({"19990201", "0945", "J\x81rgen", "1.2.99"}));
    bool dateFlag = false;
    TDayNumber day = BadDayNumber;
    std::string fieldSpec;
    // Called directly because the date flag and day number are checked as well as the text.
    EXPECT_EQ(ReadImportedLayoutField(*definition, record.Bytes.data(), static_cast<int>(record.Bytes.size()),
                                      1, fieldSpec, dateFlag, day),
              "01.02.1999");
    EXPECT_TRUE(dateFlag);
    EXPECT_EQ(day, EncodeDayNumber(1, 2, 1999));
    EXPECT_EQ(Read(*definition, record, 2), "09:45");
    EXPECT_EQ(Read(*definition, record, 2, "hhmm"), "0945");
    // Byte 0x81 is the u umlaut in the DOS code pages 437 and 850 and comes out as 0xFC, its
    // Windows-1252 code. The cut "-2" below works on the converted text.
    EXPECT_EQ(Read(*definition, record, 3), "J\xFCrgen");
    EXPECT_EQ(Read(*definition, record, 3, "-2"), "\xFCrgen");
    // The two-digit year 99 is read as 1999.
    EXPECT_EQ(Read(*definition, record, 4, "yyyy"), "1999");
    EXPECT_EQ(Read(*definition, record, 5), "");

    // The older formats and the own format are read elsewhere.
    const auto older = Definition(5, {{"CALL", 6, 0, ""}});
    EXPECT_EQ(Read(*older, record, 1), "");
}

TEST(ImportedRows, DerivedValues) {
    // Widths can stay 0 because layout 2 finds its columns by separator alone.
    const auto definition = Definition(2, {{"CALL", 0, 0, ""},
                                           {"COMMENT", 0, 0, ""},
                                           {"QSL_VIA", 0, 0, ""},
                                           {"TIME_ON_H", 0, 0, ""},
                                           {"TIME_ON_M", 0, 0, ""},
                                           {"CALLPREFIX", 0, 0, ""},
                                           {"SUFFIX", 0, 0, ""},
                                           {"BESONDERES", 0, 0, ""}});
    const std::string row = "DL1ABC;QSL VIA W1AW, tnx;;9;5;EA8;;p";
    TRecordBytes record = RowRecord(static_cast<char>(row.size()) + row);
    const auto derive = [&](int32_t field, const std::string& value) {
        return DeriveImportedField(*definition, record.Bytes.data(), static_cast<int>(record.Bytes.size()),
                                   field, value);
    };
    // The QSL_VIA column is empty, so the value comes from the marker in the comment. The next
    // call shows that a value already present is kept.
    EXPECT_EQ(derive(36, Read(*definition, record, ImportedColumnPosition(*definition, 36))), "W1AW");
    EXPECT_EQ(derive(36, "DL0XX"), "DL0XX");
    // Hour 9 and minute 5 come from two columns and are padded to two digits; field 44 adds
    // seconds, which are 00 here.
    EXPECT_EQ(derive(28, ""), "09:05");
    EXPECT_EQ(derive(44, ""), "09:05:00");
    EXPECT_EQ(derive(37, ""), "");
    EXPECT_EQ(derive(10, ""), "");
    // The prefix column goes in front of the call and the last column behind it, each with a
    // slash. The empty SUFFIX adds nothing, not even a slash.
    EXPECT_EQ(derive(2, "DL1ABC"), "EA8/DL1ABC/p");

    // Layout 6 takes nothing from the comment.
    const auto texts = Definition(6, {{"COMMENT", 0, 0, ""}});
    TRecordBytes textRecord = RowRecord(LengthPrefixed({"QSL VIA W1AW"}));
    EXPECT_EQ(DeriveImportedField(*texts, textRecord.Bytes.data(), static_cast<int>(textRecord.Bytes.size()),
                                  36, ""),
              "");
}

TEST(ImportedRows, WritingColumnsAndTexts) {
    auto definition =
        Definition(1, {{"CALL", 6, 0, ""}, {"QSO_DATE", 8, 'D', ""}, {"TIME_ON", 4, 'T', "hhmm"}});
    // 0x12 is 18, the sum of the widths 6, 8 and 4, and the blanks stand for columns not yet
    // written.
    TRecordBytes record = RowRecord("\x12" + std::string(18, ' '));
    uint8_t* bytes = record.Bytes.data();
    const int size = static_cast<int>(record.Bytes.size());
    // A separator inside the value is stored as a comma, so "W1AW;" becomes "W1AW," and is then
    // padded to six characters.
    EXPECT_TRUE(WriteImportedLayoutField(*definition, bytes, size, 1, "W1AW;"));
    EXPECT_TRUE(WriteImportedLayoutField(*definition, bytes, size, 2, "01.02.1999"));
    EXPECT_TRUE(WriteImportedLayoutField(*definition, bytes, size, 3, "09:45"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + Row + 1), 18), "W1AW, 199902010945");
    EXPECT_FALSE(WriteImportedLayoutField(*definition, bytes, size, 0, "X"));
    // Widening the last column to 5 makes it end one byte past the record (6 + 8 + 5 = 19 against
    // 18), so the write is refused.
    definition->FieldTable[2].FieldLength = 5;
    EXPECT_FALSE(WriteImportedLayoutField(*definition, bytes, size, 3, "09:45"));

    // A value that is no date is stored as blanks over the full width of the column.
    EXPECT_EQ(ConvertBackForColumn(definition->FieldTable[1], "junk"), "        ");
    TLogFieldTableEntry shortDate = definition->FieldTable[1];
    // Six characters leave no room for the century, so the year is stored with two digits.
    shortDate.FieldLength = 6;
    EXPECT_EQ(ConvertBackForColumn(shortDate, "01.02.1999"), "990201");
    TLogFieldTableEntry example{};
    example.FieldType = 't';
    SetShort(example.Picture, "0123");
    EXPECT_EQ(ConvertBackForColumn(example, "09:45"), "0945");
    SetShort(example.Picture, "dd/mm/yyyy");
    // The type letter no longer says date or time; the picture alone brings about the conversion.
    example.FieldType = 'x';
    EXPECT_EQ(ConvertBackForColumn(example, "01.02.1999"), "01/02/1999");

    // Layout 8: the texts after the one written move, the used length follows.
    definition = Definition(8, {{"A", 0, 0, ""}, {"B", 0, 0, ""}, {"C", 0, 0, ""}});
    // The spare room lets the row grow: layout 8 rewrites it in place and may use at most the 100
    // bytes after Row.
    TRecordBytes texts = RowRecord(LengthPrefixed({"one", "two", "three"}), Row + 100);
    uint8_t* t = texts.Bytes.data();
    const int capacity = static_cast<int>(texts.Bytes.size());
    EXPECT_TRUE(WriteImportedLayoutField(*definition, t, capacity, 2, "second"));
    EXPECT_EQ(Read(*definition, texts, 1), "one");
    EXPECT_EQ(Read(*definition, texts, 2), "second");
    EXPECT_EQ(Read(*definition, texts, 3), "three");
    int32_t used = 0;
    std::memcpy(&used, t + 8, 4);
    // Each text costs one length byte: 1 + 3 for "one", 1 + 6 for "second", 1 + 5 for "three".
    EXPECT_EQ(used, 4 + 7 + 6);
    // The row has three texts so far, so an empty fourth is put in to make "five" the fifth. The
    // used length grows from 17 to 23.
    EXPECT_TRUE(WriteImportedLayoutField(*definition, t, capacity, 5, "five"));
    EXPECT_EQ(Read(*definition, texts, 4), "");
    EXPECT_EQ(Read(*definition, texts, 5), "five");
    // Replacing the 6 bytes of "three" by 91 would need 23 - 6 + 91 = 108 bytes, more than the 100
    // available. The refused write must leave the old text readable.
    EXPECT_FALSE(WriteImportedLayoutField(*definition, t, capacity, 3, std::string(90, 'x')));
    EXPECT_EQ(Read(*definition, texts, 3), "three");
    // Rows of layout 2 can be read but not written.
    definition->LayoutType = 2;
    EXPECT_FALSE(WriteImportedLayoutField(*definition, t, capacity, 1, "x"));
}

// Under this format name each listed write also enters its position in a text kept at position 42,
// right-aligned to two places and followed by a comma. Position 30 is written here as well but
// does not appear in the list.
TEST(ImportedRows, EarlierProductListsThePositionsWritten) {
    const auto definition = Definition(8, {}, "WIN-ZALIX32");
    TRecordBytes record = RowRecord("", Row + 400);
    uint8_t* bytes = record.Bytes.data();
    const int capacity = static_cast<int>(record.Bytes.size());
    EXPECT_TRUE(WriteImportedLayoutField(*definition, bytes, capacity, 3, "DL"));
    EXPECT_TRUE(WriteImportedLayoutField(*definition, bytes, capacity, 39, "230"));
    EXPECT_TRUE(WriteImportedLayoutField(*definition, bytes, capacity, 30, "x"));
    EXPECT_EQ(Read(*definition, record, 3), "DL");
    EXPECT_EQ(Read(*definition, record, 39), "230");
    EXPECT_EQ(ImportedRowText(*definition, bytes, capacity, 42), " 3,39,");
}

// The results hardly matter here; what counts is that no combination of table, record and position
// reads or writes outside the buffer. The fixed seed makes a failing round repeatable.
TEST(ImportedRows, RandomRowsStayInsideTheRecord) {
    std::mt19937 random(8);
    for (uint8_t layout = 0; layout <= 9; ++layout) {
        auto definition = Definition(layout, {}, layout == 8 ? "WIN-ZALIX32" : "DXLOG 6.8");
        for (int round = 0; round < 300; ++round) {
            for (TLogFieldTableEntry& entry : definition->FieldTable) {
                for (uint8_t& b : entry.FieldName)
                    b = static_cast<uint8_t>(random() % 3 == 0 ? 'C' : random());
                // Widths up to 255 let fixed columns run far beyond a record of at most 599 bytes.
                entry.FieldLength = static_cast<uint8_t>(random());
                entry.FieldType = "DdTtx"[random() % 5];
                for (uint8_t& b : entry.Picture)
                    b = static_cast<uint8_t>(random());
            }
            // The size may be 0 or too small even for the used length at offset 8.
            TRecordBytes record(random() % 600);
            for (uint8_t& b : record.Bytes)
                b = static_cast<uint8_t>(random());
            const int size = static_cast<int>(record.Bytes.size());
            // Starts below the first position and runs past the fields in use, in random steps of
            // 1 to 4.
            for (int32_t position = -1; position <= 54; position += 1 + random() % 4) {
                EXPECT_LE(Read(*definition, record, position).size(), 8000u);
                DeriveImportedField(*definition, record.Bytes.data(), size, position, "");
                // Writes into the same record, so later reads in this loop also meet rows the
                // writer has changed.
                WriteImportedLayoutField(*definition, record.Bytes.data(), size, position, "x;y");
            }
        }
    }
}

// The piece of a separated row as the layout defines it, read byte by byte: bytes beyond the record
// read as 0, a position past the last separator is empty.
std::string ReferencePiece(const TLogbookDefinition& definition, const TRecordBytes& record,
                           int32_t position) {
    const auto byteAt = [&record](long at) {
        return at >= 0 && at < static_cast<long>(record.Bytes.size()) ? static_cast<char>(record.Bytes[at])
                                                                      : '\0';
    };
    std::string row;
    if (definition.LayoutType == 2) {
        const int length = static_cast<uint8_t>(byteAt(Row));
        for (int i = 1; i <= length; ++i)
            row += byteAt(Row + i);
    } else {
        // A record under 12 bytes cannot hold the used length and counts as an empty row; negative
        // or oversized lengths are clamped.
        int32_t used = 0;
        if (record.Bytes.size() >= 12) std::memcpy(&used, record.Bytes.data() + 8, 4);
        used = std::clamp<int32_t>(used, 0, ImportedRowMax);
        for (int32_t i = 0; i < used; ++i)
            row += byteAt(Row + i);
    }
    // Skips position - 1 separators. For "DL1ABC;Hans;Bonn" and position 2, begin becomes 7 and
    // the next separator is at 11, which cuts out "Hans".
    size_t begin = 0;
    for (int32_t i = 1; i < position; ++i) {
        const size_t next = row.find(definition.Separator, begin);
        if (next == std::string::npos) return {};
        begin = next + 1;
    }
    const size_t end = row.find(definition.Separator, begin);
    return row.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// A transfer reads many fields of one row after the other: every read must see the bytes the buffer
// holds at that moment, also when they change in place to a row of the same length, and column names
// found must follow a change of the column table.
TEST(ImportedRows, RowsChangedInPlaceAndRenamedColumnsReadAnew) {
    std::mt19937 random(22);
    auto definition = Definition(7, {{"CALL", 6, 0, ""}, {"NAME", 4, 0, ""}, {"COMMENT", 20, 0, ""}});
    for (uint8_t layout : {2, 7}) {
        definition->LayoutType = layout;
        TRecordBytes record(Row + 120);
        for (int round = 0; round < 3000; ++round) {
            // Mostly the same row with one byte changed, sometimes a new length or a record cut short.
            const uint32_t kind = random() % 8;
            // A fresh record of 0 to 139 bytes after Row also gives the buffer a new size and
            // possibly a new address.
            if (kind == 0) {
                record = TRecordBytes(Row + random() % 140);
            }
            if (!record.Bytes.empty()) {
                // Two of the seven characters are separators, so pieces often split or merge while
                // the row length stays the same.
                const size_t at = Row + random() % 100;
                if (at < record.Bytes.size())
                    record.Bytes[at] = static_cast<uint8_t>("AB;;C\0x"[random() % 7]);
            }
            // This is the length byte in layout 2 but plain row data in layout 7. It may claim
            // more bytes than the record has, and those must read as 0.
            if (kind == 1 && record.Bytes.size() > Row)
                record.Bytes[Row] = static_cast<uint8_t>(random() % 120);
            if (kind == 2 && record.Bytes.size() >= Row) record.Long(8, static_cast<int32_t>(random() % 130));
            // Several reads without a change in between, so that a repeated read of one row is
            // covered too.
            for (int read = 0; read < 4; ++read) {
                const int32_t position = static_cast<int32_t>(random() % 12);
                SCOPED_TRACE(testing::Message()
                             << "layout " << int(layout) << ", round " << round << ", position " << position);
                // Position 0 is handled here because ReferencePiece would return the first piece
                // for it.
                const std::string expected =
                    position < 1 ? std::string() : ReferencePiece(*definition, record, position);
                EXPECT_EQ(ImportedRowText(*definition, record.Bytes.data(),
                                          static_cast<int>(record.Bytes.size()), position),
                          expected);
            }
        }
    }
    // The same row read through a second buffer, then under another separator.
    definition->LayoutType = 7;
    // Equal contents at two addresses: each read must be right whichever buffer was used before.
    const TRecordBytes first = RowRecord("DL1ABC;Hans;Bonn");
    const TRecordBytes second = RowRecord("DL1ABC;Hans;Bonn");
    EXPECT_EQ(Read(*definition, first, 2), "Hans");
    EXPECT_EQ(Read(*definition, second, 3), "Bonn");
    // The row contains no comma, so the whole of it becomes the first piece.
    definition->Separator = ',';
    EXPECT_EQ(Read(*definition, second, 1), "DL1ABC;Hans;Bonn");
    EXPECT_EQ(Read(*definition, second, 2), "");
    definition->Separator = ';';

    EXPECT_EQ(FindLogColumn(*definition, "NAME"), 2);
    EXPECT_EQ(FindLogColumn(*definition, "COMMENT", true), 3);
    // Changes the names inside the same definition object, so its address alone cannot show that
    // the table is different.
    SetShort(definition->FieldTable[1].FieldName, "QTH");
    SetShort(definition->FieldTable[3].FieldName, "comment");
    EXPECT_EQ(FindLogColumn(*definition, "NAME"), 0);
    EXPECT_EQ(FindLogColumn(*definition, "QTH"), 2);
    EXPECT_EQ(FindLogColumn(*definition, "COMMENT"), 3);
    EXPECT_EQ(FindLogColumn(*definition, "COMMENT", true), 4);

    // A held table is compared once, at the first question of the hold: a change made between two
    // holds is seen in the second, and another layout asked meanwhile is compared too.
    {
        // The hold lasts as long as this named object, up to the closing brace.
        const TColumnTableHeld held;
        const auto other = Definition(2, {{"call", 10, 0, ""}, {"QTH", 10, 0, ""}, {"NAME", 10, 0, ""}});
        EXPECT_EQ(FindLogColumn(*other, "NAME"), 3);
        EXPECT_EQ(FindLogColumn(*definition, "QTH"), 2);
    }
    // Renamed between the two holds, because a change made during a hold could go unnoticed.
    SetShort(definition->FieldTable[1].FieldName, "NAME");
    {
        const TColumnTableHeld held;
        EXPECT_EQ(FindLogColumn(*definition, "NAME"), 2);
        EXPECT_EQ(FindLogColumn(*definition, "QTH"), 0);
    }
}

} // namespace
