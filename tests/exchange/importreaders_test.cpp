// The readers of dBase, text and foreign-logger files, the import definition they describe, the
// choice of a source's kind, and seeded damage to a dBase file.
#include "exchange/importreaders.h"

#include "datafiles/fieldpos.h"
#include "datafiles/projectdefaults.h"
#include "exchange/importassist.h"
#include "exchange/importformats.h"
#include "exchange/importsource.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A dBase file: header of 32 bytes, one descriptor per field, the end mark, then the records.
std::string DbfFile(const std::vector<std::pair<std::string, uint8_t>>& fields,
                    const std::vector<std::string>& records, int32_t declaredCount) {
    // The record starts with its deletion flag, one byte that is no field: CALL 6 and MODE 3 make
    // 1 + 6 + 3 = 10.
    uint16_t recordLength = 1;
    for (const auto& f : fields)
        recordLength = static_cast<uint16_t>(recordLength + f.second);
    // One descriptor of 32 bytes per field, then the end mark: two fields give 32 + 64 + 1 = 97.
    const uint16_t headerLength = static_cast<uint16_t>(32 + 32 * fields.size() + 1);
    std::string bytes(32, '\0');
    bytes[0] = 3;
    // The declared count is independent of the records passed in, so a test can let the two
    // disagree.
    std::memcpy(&bytes[4], &declaredCount, 4);
    std::memcpy(&bytes[8], &headerLength, 2);
    std::memcpy(&bytes[10], &recordLength, 2);
    for (const auto& [name, width] : fields) {
        std::string d(32, '\0');
        std::memcpy(&d[0], name.data(), std::min<size_t>(name.size(), 10));
        d[11] = 'C';
        d[16] = static_cast<char>(width);
        bytes += d;
    }
    bytes += '\x0d';
    for (const std::string& r : records)
        bytes += r;
    return bytes;
}

// Takes a source file through the steps a reader needs: the file is written, its open results and
// definition are built, then the records are read into the rows that Rows() returns. The
// definition has to come before the reading, since ReadTextLines gets its separator and first line
// only through it.
class TReadersTest : public TImportTest {
protected:
    TImportProgress Progress;

    // Text rows are stored behind a length byte, which is taken off here: DL1AB;CW is kept as the
    // byte 8 and eight characters. Records of dBase and foreign files have no such byte, so their
    // tests compare Rows() directly.
    std::vector<std::string> TextRows() {
        std::vector<std::string> rows;
        for (const std::string& row : Rows())
            // A line longer than its length byte tells runs to the row's end.
            rows.push_back(row.empty() ? std::string()
                                       : row.substr(1, static_cast<uint8_t>(row[0]) == 255
                                                           ? std::string::npos
                                                           : static_cast<uint8_t>(row[0])));
        return rows;
    }

    bool ReadDbf(const std::string& bytes) {
        WriteFile("in.dbf", bytes);
        TImportOpenResults results;
        TImportByteFile file;
        file.Assign(Dir.File("in.dbf"));
        // A refused header ends here with false, before the definition is built; otherwise results
        // carries the header on to the record reader.
        if (!ReadDbfHeader(file, results)) return false;
        BuildImportDefinition(Definition(), 1, Dir.File("in.dbf"), "", results, 0);
        return ReadDbfRecords(Definition(), file, results.DbfHeader, Progress);
    }

    // ASSERT_TRUE works only in a function returning void, and its failure leaves this helper, not
    // the calling test.
    void ReadText(const std::string& text, uint8_t layout, char separator, bool collapse, char qualifier,
                  int32_t firstLine) {
        WriteFile("in.txt", text);
        TImportOpenResults results;
        results.Separator = separator;
        results.Collapse = collapse;
        results.TextQualifier = qualifier;
        results.FirstLine = firstLine;
        BuildImportDefinition(Definition(), layout, Dir.File("in.txt"), "", results, 0);
        TImportTextFile file;
        file.Assign(Dir.File("in.txt"));
        ASSERT_TRUE(ReadTextLines(false, Definition(), file, Progress));
    }
};

TEST_F(TReadersTest, DbfRecordsUpToTheHeadersCountWithoutDeletedOnes) {
    const std::vector<std::pair<std::string, uint8_t>> fields = {{"CALL", 6}, {"MODE", 3}};
    // Four records follow, but the header declares 3, so the fourth gives no row. The rows keep
    // their flag byte, the leading blank.
    ASSERT_TRUE(ReadDbf(DbfFile(fields, {" DL1AB CW ", " K1AB  SSB", " G4ABC FM ", " F5XYZ CW "}, 3)));
    EXPECT_EQ(Rows(), (std::vector<std::string>{" DL1AB CW ", " K1AB  SSB", " G4ABC FM "}));
    EXPECT_EQ(ProjectLong(2158), 3);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL", "MODE"}));
    EXPECT_EQ(ProjectLong(2386), 1); // through the synonyms
    EXPECT_EQ(ProjectLong(2390), 2);

    // The star in the flag byte marks a deleted record. It uses up one of the three declared
    // records but gives no row, so two remain.
    ASSERT_TRUE(ReadDbf(DbfFile(fields, {" DL1AB CW ", "*K1AB  SSB", " G4ABC FM "}, 3)));
    EXPECT_EQ(Rows(), (std::vector<std::string>{" DL1AB CW ", " G4ABC FM "}));
    EXPECT_EQ(LastImportReport.DeletedRecords, 1);
    // The text is Latin-1. The literal is broken after \xFC because the b that follows would be
    // read as a further hex digit.
    EXPECT_NE(ImportReportText(LastImportReport)
                  .find("1 gel\xF6schte Datens\xE4tze wurden \xFC"
                        "bergangen."),
              std::string::npos);
}

TEST_F(TReadersTest, DbfHeaderChecks) {
    TDbfHeader header;
    header.VersionDate = 0x03;
    header.RecordLength = 10;
    header.RecordCount = 1;
    // This is the header of a file with one field: 32 + 32 + 1 = 65. With one record of 10 the
    // file needs 75 bytes, so 75 passes and 74 fails.
    header.HeaderLength = 65;
    EXPECT_TRUE(IsImportDbfHeader(header, 100));
    EXPECT_TRUE(IsImportDbfHeader(header, 75));
    EXPECT_FALSE(IsImportDbfHeader(header, 74)) << "the record runs past the file's end";
    EXPECT_FALSE(IsImportDbfHeader(header, 64));
    // A text file: no version byte, or a byte order mark where the version stands.
    for (const int32_t start : {0x00, 0x0A3B4C44, 0xFEFF, 0xFFFE, 0xBFBBEF}) {
        header.VersionDate = start;
        EXPECT_FALSE(IsImportDbfHeader(header, 100)) << std::hex << start;
    }
    header.VersionDate = 0x8B;
    EXPECT_TRUE(IsImportDbfHeader(header, 100));
    header.RecordCount = 1000;
    EXPECT_FALSE(IsImportDbfHeader(header, 5000)) << "a thousand records of ten bytes are no 5000-byte file";
    header.RecordCount = 1;
    // Neither 40 nor 1728 has the form 33 + 32 * n: 52 fields give 1697, 53 give 1729. The file
    // sizes would be large enough for both, so it is the header length that is refused.
    header.HeaderLength = 40;
    EXPECT_FALSE(IsImportDbfHeader(header, 100));
    header.HeaderLength = 1728;
    EXPECT_FALSE(IsImportDbfHeader(header, 5000));
    header.HeaderLength = 65;
    header.RecordCount = -1;
    EXPECT_FALSE(IsImportDbfHeader(header, 100));
    header.RecordCount = 1;
    header.RecordLength = 64001;
    EXPECT_FALSE(IsImportDbfHeader(header, 100));
}

TEST_F(TReadersTest, TextLinesFromTheFirstLineOnWithEmptyLinesSkipped) {
    // The first line counts from 1, so 3 passes over title and header. The empty line is neither
    // stored nor counted.
    ReadText("title\nheader\nDL1AB;CW\n\nK1AB;SSB\n", 2, ';', false, 0, 3);
    EXPECT_EQ(TextRows(), (std::vector<std::string>{"DL1AB;CW", "K1AB;SSB"}));
    EXPECT_EQ(ProjectLong(2158), 2);
    EXPECT_EQ(Definition().FieldTable[0].FieldLength, 5);
    EXPECT_EQ(Definition().FieldTable[1].FieldLength, 3);
}

TEST_F(TReadersTest, CollapseQualifierAndLongLines) {
    ReadText("\"DL1AB\";;\"CW\"\n" + std::string(300, 'x') + "\n", 2, ';', true, '"', 1);
    const std::vector<std::string> rows = TextRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "DL1AB;CW");
    // A separated line is kept whole, however long: its fields are found by their separators.
    EXPECT_EQ(rows[1], std::string(300, 'x'));
    EXPECT_EQ(LastImportReport.CutLines, 0);
}

TEST_F(TReadersTest, WidthsOfTheFirst52FieldsOnly) {
    std::string line;
    // The widths cycle through 2, 3 and 1, so neighbours differ; field 1 and field 52 both have 2.
    // Fields 53 to 60 lie beyond the table's 52 entries.
    for (int i = 1; i <= 60; ++i)
        line += std::string(static_cast<size_t>(i % 3 + 1), 'a') + (i < 60 ? ";" : "");
    ReadText(line + "\n", 2, ';', false, 0, 1);
    EXPECT_EQ(Definition().FieldTable[51].FieldLength, 52 % 3 + 1);
    EXPECT_EQ(Definition().FieldTable[0].FieldLength, 2);
}

TEST_F(TReadersTest, ForeignRecordsOfTheFormatsLength) {
    // These 100 bytes are three records of 28 and a rest of 16, which is too short for a record
    // and is dropped.
    WriteFile("in.dat",
              std::string(28, 'a') + std::string(28, 'b') + std::string(28, 'c') + std::string(16, 'd'));
    TImportOpenResults results;
    BuildImportDefinition(Definition(), 4, Dir.File("in.dat"), "WINLOG 2", results, 0);
    TImportByteFile file;
    file.Assign(Dir.File("in.dat"));
    ASSERT_TRUE(file.Reset());
    ASSERT_TRUE(ReadForeignLogRecords(false, Definition(), file, TDbfHeader{}, Progress));
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{std::string(28, 'a'), std::string(28, 'b'), std::string(28, 'c')}));
    EXPECT_EQ(ProjectLong(2158), 3);
    EXPECT_EQ(static_cast<int>(Definition().FixedRowLength), 28);
    EXPECT_EQ(ImportFormatName(Definition()), "WINLOG 2");
}

TEST_F(TReadersTest, ApiBandsAndLibraryPath) {
    EXPECT_EQ(ApiBandText(1), "160 m");
    EXPECT_EQ(ApiBandText(10), "6 m");
    EXPECT_EQ(ApiBandText(15), "9cm");
    EXPECT_EQ(ApiBandText(18), "");
    EXPECT_EQ(ApiBandText(0), "");
    // The file name goes, and so does a folder named data before it, in either case of letters;
    // backslashes become slashes. Without such a folder the path ends at the file's own folder.
    EXPECT_EQ(ApiLibraryPath("/home/op/Zalix32/Data/logqsos.dat"), "/home/op/Zalix32/");
    EXPECT_EQ(ApiLibraryPath("C:\\ZX32\\data\\logqsos.dat"), "C:/ZX32/");
    EXPECT_EQ(ApiLibraryPath("/logs/logqsos.dat"), "/logs/");
}

TEST_F(TReadersTest, ApiLogbookThatCannotBeOpenedStoresNothing) {
    TImportOpenResults results;
    BuildImportDefinition(Definition(), 8, Dir.File("nothing/data/logqsos.dat"), "WIN-ZALIX32", results, 0);
    SetImportApiLogbookNumber(Definition(), 1);
    // A logbook that cannot be opened still counts as read: the result is true, with no rows and a
    // count of 0.
    ASSERT_TRUE(ReadApiLogbook(Definition(), Progress));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(ProjectLong(2158), 0);
}

TEST_F(TReadersTest, FieldMapOfTheOlderFormats) {
    TLogbookDefinition& d = Definition();
    SetImportFormatName(d, "ZALIX99");
    // This call gets nothing but the definition, so the format name has to be set there first.
    SetLogFormatFieldMap(d);
    EXPECT_EQ(ProjectLong(2523), 27); // IOTA
    SetImportFormatName(d, "QUORVANTE3");
    SetLogFormatFieldMap(d);
    EXPECT_EQ(ProjectLong(2535), 28);
    EXPECT_EQ(static_cast<int>(d.LogKeyCount), 30);
    EXPECT_EQ(static_cast<int>(d.WorkKeyCount), 30);
}

TEST_F(TReadersTest, DefinitionFromResultsCatalogueAndSynonyms) {
    TImportOpenResults results;
    results.Separator = ',';
    results.Collapse = true;
    results.TextQualifier = '\'';
    results.FirstLine = 4;
    results.NoLogbook = true;
    SetImportColumnName(results.Columns[0], "Rufzeichen");
    SetImportColumnName(results.Columns[1], "QRG");
    // Only the frequency is given a column; the call's column is found by its name, since
    // Rufzeichen is a synonym that becomes CALL.
    results.Positions[4] = 2; // frequency
    BuildImportDefinition(Definition(), 2, "/data/some file.csv", "SOMETHING ELSE", results, 0);
    const TLogbookDefinition& d = Definition();
    EXPECT_EQ(static_cast<int>(d.LayoutType), 2);
    EXPECT_EQ(ImportSourceFileName(d), "/data/some file.csv");
    EXPECT_EQ(ImportFormatName(d), "SOMETHING ELSE");
    EXPECT_EQ(static_cast<char>(d.Separator), ',');
    // A flag that is set is stored as 255, not as 1.
    EXPECT_EQ(Project()[2127], 255);
    EXPECT_EQ(ProjectLong(2128), 4);
    EXPECT_EQ(Project()[2132], '\'');
    EXPECT_EQ(Project()[2402], 255);
    EXPECT_EQ(static_cast<int>(d.LogKeyCount), 1);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL", "FREQ"}));
    EXPECT_EQ(ProjectLong(2386), 1);
    EXPECT_EQ(ProjectLong(2394), 2);
}

TEST_F(TReadersTest, KindOfASourceFromItsFormatName) {
    FillPredefinedImportFormats();
    const std::pair<const char*, uint8_t> cases[] = {
        {"ZALIX98", 5}, {"ZALIX2000", 5},   {"QUORVANTE", 5}, {"QUORVANTE3", 9}, {"QW", 4}, {"WINLOG 2", 4},
        {"ADIF", 7},    {"WIN-ZALIX32", 8}, {"", 0},          {"HMLOG", 0},      {"qw", 0},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(ImportKindFromFormatName(name), kind) << name;
}

TEST_F(TReadersTest, SeparatorGuessAndAssistantArithmetic) {
    // A separator has to occur equally often in both lines. In the third pair the comma stands
    // twice in both, the semicolon once and then twice, so the comma wins; in the second pair
    // neither character matches.
    EXPECT_EQ(GuessImportSeparator("a;b;c;d", "e;f;g;h"), ';');
    EXPECT_EQ(GuessImportSeparator("a;b,c;d,e", "a;b,c,d,e"), 0);
    EXPECT_EQ(GuessImportSeparator("a;b,c,d", "a;b,c,d;e"), ',');
    EXPECT_EQ(GuessImportSeparator("a\tb\tc", "d\te\tf"), '\t');
    EXPECT_EQ(GuessImportSeparator("DL1AB  20240101", "K1AB   20240102"), 0);
    EXPECT_EQ(GuessImportSeparator("a;b;c", ";;"), 0); // not fewer than the second line's characters

    EXPECT_EQ(AssistFieldCount("a;b;c", ';', false, 0), 3);
    EXPECT_EQ(AssistFieldCount("abc", ';', false, 0), 1);
    EXPECT_EQ(AssistFieldCount("a;;b", ';', true, 0), 2);
    // As many columns as the program's export writes, no more.
    EXPECT_EQ(AssistFieldCount(std::string(59, ';'), ';', false, 0), 60);
    EXPECT_EQ(AssistFieldCount(std::string(99, ';'), ';', false, 0), AssistMaxColumns);

    TImportColumn columns[ImportColumnCount] = {};
    NameAssistColumns(columns, 3);
    EXPECT_EQ(ImportColumnName(columns[0]), "Feld01");
    EXPECT_EQ(ImportColumnName(columns[2]), "Feld03");
    EXPECT_EQ(ImportColumnName(columns[3]), "");

    TAssistBreaks breaks{};
    SetBreak(breaks, 10);
    SetBreak(breaks, 5);
    SetBreak(breaks, 20);
    EXPECT_EQ(SortedBreaks(breaks), (std::vector<int32_t>{5, 10, 20}));
    TImportColumn fixed[ImportColumnCount] = {};
    const std::vector<int32_t> sorted = SortedBreaks(breaks);
    TAssistBreaks kept{};
    // Breaks may be set in any order, but widths are differences between neighbours, so the sorted
    // list is copied into an array first; its unused places stay 0.
    std::copy(sorted.begin(), sorted.end(), kept.begin());
    std::array<uint16_t, AssistMaxColumns - ImportColumnCount> afterTable{};
    BreaksToWidths(kept, fixed, afterTable);
    // A break is the character, counted from 1, where the next column starts: breaks 5, 10 and 20
    // give 5 - 1 = 4, 10 - 5 = 5 and 20 - 10 = 10. The last column takes what is left of
    // ImportedRowMax.
    EXPECT_EQ(fixed[0].FieldLength, 4);
    EXPECT_EQ(fixed[1].FieldLength, 5);
    EXPECT_EQ(fixed[2].FieldLength, 10);
    EXPECT_EQ(fixed[3].FieldLength | fixed[3].ImportData18 << 8, ImportedRowMax - 20);
    EXPECT_EQ(fixed[4].FieldLength, 0);
    // A column wider than a byte counts keeps its width's high byte beside the low one.
    kept = {5, 700, 960};
    BreaksToWidths(kept, fixed, afterTable);
    EXPECT_EQ(fixed[1].FieldLength | fixed[1].ImportData18 << 8, 695);
    EXPECT_EQ(fixed[2].FieldLength | fixed[2].ImportData18 << 8, 260);
    ClearBreak(breaks, 10);
    EXPECT_EQ(SortedBreaks(breaks), (std::vector<int32_t>{5, 20}));
    // As many columns as the export writes: the widths after the 52nd column are kept beside the table,
    // the last column runs to the line's end, and a 72nd break has no room.
    TAssistBreaks many{};
    for (int b = 0; b < AssistMaxBreaks; ++b)
        EXPECT_TRUE(SetBreak(many, 11 + 10 * b)) << b;
    EXPECT_TRUE(SetBreak(many, 11)) << "a break set again takes no slot";
    EXPECT_FALSE(SetBreak(many, 2000));
    EXPECT_EQ(SortedBreaks(many).size(), static_cast<size_t>(AssistMaxBreaks));
    BreaksToWidths(many, fixed, afterTable);
    EXPECT_EQ(fixed[0].FieldLength, 10);
    EXPECT_EQ(fixed[51].FieldLength, 10);
    EXPECT_EQ(afterTable[0], 10);                                                  // column 53
    EXPECT_EQ(afterTable[18], 10);                                                 // column 71
    EXPECT_EQ(afterTable[19], ImportedRowMax - (11 + 10 * (AssistMaxBreaks - 1))); // column 72

    // Names are cut out with their padding blanks: characters 1 to 5, then 6 to 15. The text after
    // the last break gets no name here; with no breaks at all the first 11 characters are the
    // name.
    EXPECT_EQ(BreakColumnNames("CALL DATE      NAME", {6, 16}),
              (std::vector<std::pair<int, std::string>>{{1, "CALL "}, {2, "DATE      "}}));
    EXPECT_EQ(BreakColumnNames("A VERY LONG FIRST LINE", {}),
              (std::vector<std::pair<int, std::string>>{{1, "A VERY LONG"}}));

    std::array<int32_t, ImportPositionCount> positions{};
    positions[0] = 3;  // call
    positions[2] = 1;  // date
    positions[55] = 9; // log note
    std::array<int32_t, AssistListCount> lists{};
    std::array<int32_t, 32> further{};
    // Two arrays share the positions: the assistant's own lists, in an order of their own (index 2
    // goes to 9), and the 32 further fields, where 55 becomes 31. Joining must undo the split
    // exactly.
    SplitAssistPositions(positions, lists, further);
    EXPECT_EQ(lists[0], 3);
    EXPECT_EQ(lists[9], 1); // "Datum"
    EXPECT_EQ(further[31], 9);
    std::array<int32_t, ImportPositionCount> back{};
    JoinAssistPositions(lists, further, back);
    EXPECT_EQ(back, positions);
}

TEST_F(TReadersTest, SeededDamageToADbfFileEndsInAStatus) {
    const std::vector<std::pair<std::string, uint8_t>> fields = {{"CALL", 6}, {"MODE", 3}, {"QSO_DATE", 8}};
    const std::string valid =
        DbfFile(fields, {" DL1AB CW 20240101", "*K1AB  SSB20240102", " G4ABC FM 20240103"}, 3);
    // The fixed seed repeats the same damage in every run, so the round named in a failure can be
    // found again.
    std::mt19937 random(2202);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = valid;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < changes; ++k) {
            const size_t at = random() % bytes.size();
            if (random() % 4 == 0)
                bytes.resize(at);
            else
                bytes[at] = static_cast<char>(random() % 256);
            // The next pass takes random() % bytes.size(), which must not divide by 0.
            if (bytes.empty()) break;
        }
        SCOPED_TRACE(round);
        // A refused file is a valid outcome. An accepted one must have a count that agrees with
        // its rows and no more than the 52 columns of the table.
        if (ReadDbf(bytes)) {
            EXPECT_EQ(ProjectLong(2158), static_cast<int32_t>(Rows().size()));
            EXPECT_LE(ImportColumnsInUse(Definition()), 52);
        }
    }
}

} // namespace

// The bar moves at most every 40 ms, but it always ends on the last step a reading reaches.
TEST(TImportProgressTest, TheBarStartsEmptyAndEndsOnTheLastStep) {
    struct TBar final : TProgressBarControl {
        std::vector<int32_t> Positions;
        void SetMin(int32_t) override {}
        void SetMax(int32_t) override {}
        void SetPosition(int32_t value) override { Positions.push_back(value); }
        void SetVisible(bool) override {}
    } bar;
    TImportProgress progress;
    progress.Bar = &bar;
    progress.Start("Lesen", 1000);
    for (int32_t position = 0; position < 1000; ++position)
        progress.Step(position);
    ASSERT_GE(bar.Positions.size(), 3u);
    EXPECT_EQ(bar.Positions.front(), 0);
    // Steps count at multiples of 64, and 15 * 64 = 960 is the last one below 1000. That makes 16
    // steps from 0 on, of which fewer than 10 may be painted.
    EXPECT_EQ(bar.Positions.back(), 960);
    // Far fewer paints than steps of 64 (a slow machine may let a few more through).
    EXPECT_LT(bar.Positions.size(), 10u);
}
