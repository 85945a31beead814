// The area-list import into the DOK and LDK tables: the line formats, the split column of fixed-width
// files, what a re-import changes, the ".DA0" copy, outside files that are no text, stopping, and the
// maintainer's export of marked records and the "QV3DOK2" merge.
#include "platform/os/osfile.h"
#include "refdata/dokimport.h"
#include "refdata/listimportrun.h"
#include "tests/refdata/dataeditor_fixture.h"

#include <vector>

namespace {

// Follows an area list from its text lines into the tables. Some tests cover the pure steps:
// splitting a line, finding the split column, judging a number. The fixture's tests use two ways
// in: ImportAreaLines stores lines and leaves copy and mark alone, while ImportAreaFile also reads
// the file, puts back a cut import and makes the backup copy. That difference lets a test play an
// import that was cut short. Export, merge and the forms a number may have follow towards the end.
TEST(AreaLineTest, FormatsSplitNumberNameAndRemark) {
    struct TCase {
        const char* Line;
        int Format;
        const char* Number;
        const char* Name;
        const char* Remark;
    };
    // The last part is the remark and a middle one is dropped, so "12,Name,A,Rem" gives Rem. When
    // the second part is empty, all that follows the first separator is the name, so "12,,Rem"
    // gives ",Rem". In the semicolon format a comma is plain text.
    const TCase cases[] = {
        {"12,Name", ImportFormatComma, "12", "Name", ""},
        {"12", ImportFormatComma, "12", "", ""},
        {"12,Name,Rem", ImportFormatComma, "12", "Name", "Rem"},
        {"12,Name,A,Rem", ImportFormatComma, "12", "Name", "Rem"},
        {" 12 ; Bonn ; alt ", ImportFormatSemicolon, "12", "Bonn", "alt"},
        {"12,Bonn;x", ImportFormatSemicolon, "12,Bonn", "x", ""},
        {"12,,Rem", ImportFormatComma, "12", ",Rem", ""},
    };
    for (const TCase& c : cases) {
        const TAreaLine parts = SplitAreaLine(c.Line, c.Format, 0);
        EXPECT_EQ(parts.Number, c.Number) << c.Line;
        EXPECT_EQ(parts.Name, c.Name) << c.Line;
        EXPECT_EQ(parts.Remark, c.Remark) << c.Line;
    }
    // The column counts from 1 and names the blank itself: with 4, the number is columns 1 to 3
    // and the name starts at column 5.
    const TAreaLine fixed = SplitAreaLine("P01 Bonn am Rhein", ImportFormatFixed, 4);
    EXPECT_EQ(fixed.Number, "P01");
    EXPECT_EQ(fixed.Name, "Bonn am Rhein");
    // Column 0 means no split, so the whole line becomes the name and there is no number.
    const TAreaLine none = SplitAreaLine("P01Bonn", ImportFormatFixed, 0);
    EXPECT_EQ(none.Number, "");
    EXPECT_EQ(none.Name, "P01Bonn");
}

TEST(AreaLineTest, SplitColumnIsTheFirstBlankOfEveryLine) {
    // Empty lines have no say; every other line must have its blank in the column.
    EXPECT_EQ(FindSplitColumn({"P01 Bonn", "A12 Aachen Mitte", "", "X99 Xanten"}), 4);
    EXPECT_EQ(FindSplitColumn({"P01Bonn", "A12 Aachen"}), 0);
    EXPECT_EQ(FindSplitColumn({"P1", "A12 Aachen"}), 0) << "a short line holds no blank there";
    EXPECT_EQ(FindSplitColumn({}), 0);
}

class TAreaImportTest : public TDataEditorTest {
protected:
    TImportResult Import(int area, const std::vector<std::string>& lines, int format = ImportFormatComma) {
        // The entity comes as a DXCC with the country name behind it; only the DXCC part may reach
        // the table. The empty last argument means that no progress callback is given.
        return ImportAreaLines(area, lines, format, "DL        Fed. Rep. of Germany", {});
    }
};

TEST_F(TAreaImportTest, ReimportAddsNothingAndNewNamesKeepTheRemarks) {
    // The empty line counts neither as added nor as refused, and a number alone is enough for a
    // record.
    const TImportResult first = Import(1, {"P01,Bonn,alt", "A01,Aachen", "X01", ""});
    EXPECT_EQ(first.Added, 3);
    EXPECT_EQ(first.Refused, 0);
    ASSERT_TRUE(FindArea(1, "DL", "P01"));
    EXPECT_EQ(AreaField(1, AreaNameOffset, 255), "Bonn");
    EXPECT_EQ(AreaField(1, AreaRemarkOffset, 255), "alt");
    EXPECT_EQ(AreaBuffer(1)[AreaMarkOffset], 'Z');
    EXPECT_EQ(AreaField(1, AreaDxccOffset, 6), "DL");

    const TImportResult again = Import(1, {"P01,Bonn,alt", "A01,Aachen", "X01"});
    EXPECT_EQ(again.Added, 0);
    EXPECT_EQ(again.Changed, 0);
    EXPECT_EQ(again.Unchanged, 3);
    EXPECT_EQ(DokFile->RecordCount(), 3);

    // A line changes only what it holds: P01 without a remark keeps "alt", and A01 without a name
    // counts as unchanged.
    const TImportResult renamed = Import(1, {"P01,Bonn-Beuel", "A01"});
    EXPECT_EQ(renamed.Changed, 1);
    EXPECT_EQ(renamed.Unchanged, 1);
    ASSERT_TRUE(FindArea(1, "DL", "P01"));
    EXPECT_EQ(AreaField(1, AreaNameOffset, 255), "Bonn-Beuel");
    EXPECT_EQ(AreaField(1, AreaRemarkOffset, 255), "alt");
    ASSERT_TRUE(FindArea(1, "DL", "A01"));
    EXPECT_EQ(AreaField(1, AreaNameOffset, 255), "Aachen") << "a line without a name keeps the name";
}

TEST_F(TAreaImportTest, FixedWidthSplitsAtTheCommonBlankAndLdkIsItsOwnTable) {
    // Both lines have their first blank in column 4, which the import finds itself; "Bayern Nord"
    // keeps its inner blank.
    const TImportResult result = Import(2, {"NW1 Nordrhein", "BY2 Bayern Nord"}, ImportFormatFixed);
    EXPECT_EQ(result.Added, 2);
    ASSERT_TRUE(FindArea(2, "DL", "BY2"));
    EXPECT_EQ(AreaField(2, AreaNameOffset, 255), "Bayern Nord");
    EXPECT_EQ(DokFile->RecordCount(), 0);
}

TEST_F(TAreaImportTest, StoppingKeepsWhatWasStored) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back("N" + std::to_string(i) + ",Name " + std::to_string(i));
    int seen = 0;
    int count = 0;
    const TImportResult result =
        ImportAreaLines(1, lines, ImportFormatComma, "DL", [&](int position, int total) {
            seen = position;
            count = total;
            // False asks the import to stop. Positions count from 0 and the line at the reported
            // position is still stored, so stopping at 999 leaves 1000 records; nothing is rolled
            // back.
            return position < 999;
        });
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(count, 3000);
    EXPECT_EQ(seen, 999);
    EXPECT_EQ(result.Added, 1000);
    EXPECT_EQ(DokFile->RecordCount(), 1000);
    EXPECT_NE(ImportResultText(result).find("Hinzugef\xFCgt: 1000"), std::string::npos);
}

TEST_F(TAreaImportTest, TheBackupIsWrittenBeforeTheTableChanges) {
    AddArea(1, "P01", "Bonn", "DL");
    const std::string file = WriteFile("dok.txt", "A01,Aachen\r\nB01,Berlin\r\n");
    std::string error;
    const TImportResult result = ImportAreaFile(1, file, ImportFormatComma, "DL", {}, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.Added, 2);
    ASSERT_TRUE(FindArea(1, "DL", "B01"));
    EXPECT_EQ(AreaField(1, AreaNameOffset, 255), "Berlin") << "the line end is not part of the name";
    // The copy holds the table as it was: one record.
    const std::string copy = ReadFile(DataDirectory + "QV3DOK.DA0");
    EXPECT_FALSE(copy.empty());
    // The names stand as plain bytes in the copied table, so a text search shows which state was
    // saved.
    EXPECT_NE(copy.find("Bonn"), std::string::npos);
    EXPECT_EQ(copy.find("Aachen"), std::string::npos);
    EXPECT_EQ(ReadFile(file), "A01,Aachen\r\nB01,Berlin\r\n") << "the chosen file is only read";
}

// A list saved in UTF-8 arrives with its umlauts; a Windows-1252 list, which is no UTF-8, as it stands.
TEST_F(TAreaImportTest, AUtf8ListIsReadAsUtf8) {
    // The choice is made for the whole text, not for single characters. Valid UTF-8 becomes one
    // byte per umlaut (C3 B6 turns into F6), and a byte order mark is dropped. In P04 neither DF
    // nor C3 is followed by a continuation byte, so the text stays as it stands.
    const struct {
        const char* Text;
        const char* Number;
        const char* Name;
    } files[] = {
        {"P01,K\xC3\xB6ln\r\n", "P01", "K\xF6ln"},
        {"\xEF\xBB\xBFP02,D\xC3\xBCsseldorf\r\n", "P02", "D\xFCsseldorf"},
        {"P03,M\xFCnster\r\n", "P03", "M\xFCnster"},
        {"P04,Gro\xDF-Gerau \xC3\r\n", "P04", "Gro\xDF-Gerau \xC3"},
        {"P05,Bonn\r\n", "P05", "Bonn"},
    };
    for (const auto& f : files) {
        const std::string file = WriteFile("dok.txt", f.Text);
        std::string error;
        const TImportResult result = ImportAreaFile(1, file, ImportFormatComma, "DL", {}, error);
        EXPECT_EQ(error, "") << f.Number;
        EXPECT_EQ(result.Added, 1) << f.Number;
        ASSERT_TRUE(FindArea(1, "DL", f.Number));
        EXPECT_EQ(AreaField(1, AreaNameOffset, 255), f.Name) << f.Number;
    }
    EXPECT_TRUE(IsUtf8Text({"abc", "K\xC3\xB6ln", "\xE2\x82\xAC 5", "\xF0\x9F\x93\xBB"}));
    EXPECT_FALSE(IsUtf8Text({"abc", "plain"})) << "nothing beyond ASCII: nothing to convert";
    // None of these is valid UTF-8: two overlong forms, a surrogate, a value above U+10FFFF, a
    // lead byte at the end of the text, and single-byte text.
    for (const char* bad :
         {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "\xE9t\xE9"})
        EXPECT_FALSE(IsUtf8Text({bad})) << bad;
}

// An import cut short leaves its mark and a half new table. The next import puts the earlier table
// back first, so that its copy is the whole earlier table again, never the mixed one; the start's look
// puts it back and names it.
TEST_F(TAreaImportTest, ACutImportIsPutBackAndItsCopyNeverTakesTheMixedTable) {
    AddArea(1, "P01", "Bonn", "DL");
    // The cut import: copy, mark, half of its lines, then nothing more.
    ASSERT_TRUE(BackupTableFile(DokFile, "QV3DOK"));
    // True says that a copy exists to restore from. False, used further down, says the table had
    // no data file, so putting it back means emptying it.
    ASSERT_TRUE(WriteListImportMark("QV3DOK", "halb.txt", true));
    // Stores the lines without touching copy or mark, which is just the state an import leaves
    // when it ends halfway.
    Import(1, {"A01,Aachen", "B01,Berlin"});
    ASSERT_TRUE(FindArea(1, "DL", "A01"));
    std::string source;
    bool copied = false;
    ASSERT_TRUE(ReadListImportMark("QV3DOK", source, copied));
    EXPECT_EQ(source, "halb.txt");
    EXPECT_TRUE(copied);

    const std::string file = WriteFile("dok.txt", "C01,Celle\r\n");
    std::string error;
    // The order inside matters: the old table is put back, then copied, then the new lines are
    // stored. Copying first would replace the only whole copy with the mixed table, and A01 would
    // pass for an old entry.
    const TImportResult result = ImportAreaFile(1, file, ImportFormatComma, "DL", {}, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.Added, 1);
    EXPECT_TRUE(FindArea(1, "DL", "P01"));
    EXPECT_TRUE(FindArea(1, "DL", "C01"));
    EXPECT_FALSE(FindArea(1, "DL", "A01")) << "the cut import's half stayed";
    const std::string copy = ReadFile(DataDirectory + "QV3DOK.DA0");
    EXPECT_NE(copy.find("Bonn"), std::string::npos);
    EXPECT_EQ(copy.find("Aachen"), std::string::npos) << "the copy took the mixed table";
    EXPECT_FALSE(OsFileExists(ListImportMarkPath("QV3DOK"))) << "a finished import leaves no mark";

    // Cut again, with the table that had no data file before: the start's look empties it.
    ASSERT_TRUE(WriteListImportMark("QV3LDK", "ldk.txt", false));
    Import(2, {"A01,Aachen"});
    ASSERT_TRUE(FindArea(2, "DL", "A01"));
    // This copy holds P01 and C01, the state that the start's look must bring back.
    ASSERT_TRUE(BackupTableFile(DokFile, "QV3DOK"));
    ASSERT_TRUE(WriteListImportMark("QV3DOK", "halb.txt", true));
    Import(1, {"D01,Dortmund"});
    // One answer for each cut table, queued before the call that shows the messages. DOK is
    // reported first, although the LDK mark was written earlier.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("OK");
    CheckCutListImports();
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[0], "Das Einlesen von halb.txt in QV3DOK wurde nicht beendet.\r\nQV3DOK ist "
                                    "wieder so wie vor dem Einlesen (aus der Sicherungskopie QV3DOK.DA0).\r\n"
                                    "Bitte lesen Sie die Datei erneut ein.");
    EXPECT_NE(Responder.Texts()[1].find("ldk.txt in QV3LDK"), std::string::npos);
    EXPECT_FALSE(FindArea(1, "DL", "D01"));
    EXPECT_TRUE(FindArea(1, "DL", "C01"));
    EXPECT_FALSE(FindArea(2, "DL", "A01"));
    EXPECT_FALSE(OsFileExists(ListImportMarkPath("QV3DOK")));
    EXPECT_FALSE(OsFileExists(ListImportMarkPath("QV3LDK")));
    CheckCutListImports();
    EXPECT_EQ(Responder.Texts().size(), 2u) << "a second look finds nothing";
}

TEST_F(TAreaImportTest, ForeignAndMissingFilesChangeNothing) {
    AddArea(1, "P01", "Bonn", "DL");
    // The length is given because the text holds a zero byte, where a plain literal would end: 7
    // characters and 3 control bytes make 10.
    const std::string binary = WriteFile("dok.bin", std::string("P02,Bad\0\x01\x02", 10));
    std::string error;
    TImportResult result = ImportAreaFile(1, binary, ImportFormatComma, "DL", {}, error);
    EXPECT_EQ(error, "Die Datei ist keine Textdatei. Es wurde nichts eingelesen.");
    EXPECT_EQ(result.Added, 0);
    EXPECT_EQ(DokFile->RecordCount(), 1);
    result = ImportAreaFile(1, DataDirectory + "missing.txt", ImportFormatComma, "DL", {}, error);
    EXPECT_EQ(error, "Die Datei kann nicht gelesen werden. Es wurde nichts eingelesen.");
    result = ImportAreaFile(1, DataDirectory, ImportFormatComma, "DL", {}, error);
    EXPECT_FALSE(error.empty()) << "a directory is no import file";
    EXPECT_EQ(DokFile->RecordCount(), 1);
}

TEST(AreaLineTest, OnlyAnAreaCodeIsANumber) {
    struct TCase {
        const char* Number;
        const char* Fault;
    };
    // The limit is 10 characters, the size of the number field. The message quotes at most 20
    // characters of a bad number, so a long foreign line does not fill it.
    const TCase cases[] = {
        {"A01", ""},
        {"NRW", ""},
        {"VE3-ON", ""},
        {"50DARC", ""},
        {"ABCDEFGHIJ", ""},
        {"", "keine Nummer"},
        {"ABCDEFGHIJK", "keine g\xFCltige Nummer: ABCDEFGHIJK"},
        {"<CALL:5>UA1AAA <QSO_DATE:8>20240101", "keine g\xFCltige Nummer: <CALL:5>UA1AAA <QSO_"},
        {"generated by a logger", "keine g\xFCltige Nummer: generated by a logge"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AreaLineFault({c.Number, "Name", ""}), c.Fault) << c.Number;
}

TEST_F(TAreaImportTest, AFileWithoutAnAreaLineChangesNothingAndOtherLinesAreRefused) {
    AddArea(1, "P01", "Bonn", "DL", "", 'Z');
    const std::string adif = WriteFile("log.adi", "Generated by a logger\r\n<ADIF_VER:5>3.1.4 <EOH>\r\n"
                                                  "<CALL:5>UA1AA <QSO_DATE:8>20240101 <EOR>\r\n"
                                                  "<CALL:5>UA1AB <QSO_DATE:8>20240102 <EOR>\r\n");
    // In each format the log yields no usable number, so the file is turned down as a whole,
    // before any copy is made.
    for (int format : {ImportFormatComma, ImportFormatSemicolon, ImportFormatFixed}) {
        std::string error;
        const TImportResult result = ImportAreaFile(1, adif, format, "DL", {}, error);
        EXPECT_NE(error.find("Die Datei enth\xE4lt keine Zeile einer DOK- oder LDK-Liste"), std::string::npos)
            << format << ": " << error;
        EXPECT_NE(error.find("Es wurde nichts eingelesen."), std::string::npos);
        EXPECT_EQ(result.Added + result.Changed + result.Unchanged, 0);
    }
    EXPECT_EQ(DokFile->RecordCount(), 1);
    EXPECT_FALSE(OsFileExists(DataDirectory + "QV3DOK.DA0")) << "the table was not touched";

    const std::string mixed =
        WriteFile("doks.txt", "P02,Bonn-Beuel\n<CALL:5>UA1AA <EOR>\n\ngenerated by x,y\n"
                              "P01,Bonn\n,ohne Nummer\n");
    std::string error;
    const TImportResult result = ImportAreaFile(1, mixed, ImportFormatComma, "DL", {}, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.Added, 1);
    EXPECT_EQ(result.Unchanged, 1);
    EXPECT_EQ(result.Refused, 3);
    EXPECT_EQ(result.RefusedExamples,
              (std::vector<std::string>{"Zeile 2: keine g\xFCltige Nummer: <CALL:5>UA1AA <EOR>",
                                        "Zeile 4: keine g\xFCltige Nummer: generated by x",
                                        "Zeile 6: keine Nummer"}));
    EXPECT_EQ(DokFile->RecordCount(), 2);
    EXPECT_NE(ImportResultText(result).find("unver\xE4ndert: 1, abgelehnt: 3"), std::string::npos);
}

TEST_F(TAreaImportTest, MutatedFilesEndInAStatus) {
    const std::string valid = "P01,Bonn,alt\nA01;Aachen\n  X99   Xanten\n12,,\n";
    uint32_t seed = 27;
    for (int round = 0; round < 300; ++round) {
        std::string text = valid;
        for (int k = 0; k < 4; ++k) {
            // The fixed start value gives the same texts in each run. The unsigned product wraps
            // at 32 bits by definition; position and new byte are taken from its higher bits.
            seed = seed * 1103515245u + 12345u;
            const size_t at = (seed >> 8) % text.size();
            text[at] = static_cast<char>((seed >> 16) & 0xFF);
        }
        const std::string file = WriteFile("mut.txt", text);
        std::string error;
        // The remainders run through both areas and the formats 1 to 3, and the tables keep what
        // earlier rounds stored. An error text or refused lines are allowed; only Failed must stay
        // false.
        const TImportResult result = ImportAreaFile(1 + round % 2, file, 1 + round % 3, "DL", {}, error);
        EXPECT_FALSE(result.Failed);
    }
}

TEST_F(TAreaImportTest, ExportCopiesOnlyMarkedRecords) {
    AddArea(1, "P01", "Bonn", "DL", "", 'Z');
    AddArea(1, "A01", "Aachen", "DL");
    EXPECT_EQ(ExportMarkedRecords(1), 1);
    ASSERT_TRUE(OpenDokUpdateFile());
    EXPECT_EQ(DokUpdateFile->RecordCount(), 1);
    DokUpdateFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(GetShortStr(DokUpdateBuffer + AreaNameOffset, 255), "Bonn");
    // Closed before the next export, which starts the update file anew: the count of 0 below shows
    // that the old record does not stay.
    CloseDokUpdateFile();
    DokFile->ReadFind(3, PadStr("DL", 6) + PadStr("P01", 8));
    DokBuffer[AreaMarkOffset] = 0;
    DokFile->UpdateRecord();
    EXPECT_EQ(ExportMarkedRecords(1), 0) << "no marked records leave an empty update file";
    ASSERT_TRUE(OpenDokUpdateFile());
    EXPECT_EQ(DokUpdateFile->RecordCount(), 0);
    CloseDokUpdateFile();
}

TEST_F(TAreaImportTest, Dok2MergeAddsNewAndTakesMarkedChanges) {
    AddArea(1, "P01", "Bonn", "DL");
    AddArea(1, "A01", "Aachen", "DL");
    ASSERT_TRUE(OpenDok2File());
    auto add2 = [](const std::string& number, const std::string& name, char mark) {
        Dok2File->ClearRecord();
        PutShortStr(Dok2Buffer + AreaNumberOffset, 10, number);
        PutShortStr(Dok2Buffer + AreaNameOffset, 255, name);
        PutShortStr(Dok2Buffer + AreaDxccOffset, 6, "DL");
        Dok2Buffer[AreaMarkOffset] = static_cast<uint8_t>(mark);
        Dok2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    };
    // The three cases of a merge: a known number with the mark takes the new name, a known one
    // without it stays as it is, and a new one is added even without a mark and gets 'Z' in the
    // table.
    add2("P01", "Bonn neu", 'Z');
    add2("A01", "Aachen neu", 0);
    add2("K01", "Koeln", 0);
    CloseDok2File();
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    MergeDok2File();
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"QV3DOK2 einlesen", "QV3DOK2 beendet"}));
    ASSERT_TRUE(FindArea(1, "DL", "P01"));
    EXPECT_EQ(AreaField(1, AreaNameOffset, 255), "Bonn neu");
    ASSERT_TRUE(FindArea(1, "DL", "A01"));
    EXPECT_EQ(AreaField(1, AreaNameOffset, 255), "Aachen");
    ASSERT_TRUE(FindArea(1, "DL", "K01"));
    EXPECT_EQ(DokBuffer[AreaMarkOffset], 'Z');
    // N names the new record and G the changed one, each with DXCC and number padded as in key 3.
    // A01 is left out because nothing was taken from it.
    EXPECT_EQ(ReadFile(DataDirectory + "DOK2.TXT"), "N: DL    K01     \r\nG: DL    P01     \r\n");
}

// Only codes of the entity's form are areas: a header line ("DOK,Ortsverband"), a lone word or a
// number of another form in a list is refused and counted, whatever the entity.
TEST_F(TAreaImportTest, OnlyCodesOfTheEntitysFormAreTaken) {
    struct TCase {
        const char* Name;
        int Area;
        const char* Dxcc;
        std::vector<std::pair<std::string, std::string>> Known; // the table's entries of the entity
        std::vector<std::string> Lines;
        std::vector<std::string> Added;
    };
    // For DL's DOKs a letter followed by digits passes, and the word DOK already in the table does
    // not make its own form valid. In the LDK case the table's entries give the form, so BY and NW
    // let HE in. With nothing stored, the form that several lines share decides: W1, W2 and B7 are
    // taken, Bezirk is not. A single line has only itself to go by.
    const TCase cases[] = {
        {"DL's DOKs, header and stray word",
         1,
         "DL",
         {},
         {"DOK,Ortsverband", "A01,Aachen", "Generated", "B12,Berlin", "Z99", "NRW,Land", "A1B2,x"},
         {"A01", "B12", "Z99"}},
        {"DL's DOKs, the table already holding a wrong word",
         1,
         "DL",
         {{"DOK", "Ortsverband"}},
         {"DOK,Ortsverband", "C05,Dortmund"},
         {"C05"}},
        {"the entity's forms from the table",
         2,
         "DL",
         {{"BY", "Bayern"}, {"NW", "Nordrhein"}},
         {"LDK,Name", "HE,Hessen", "N12,Nord", "Generated"},
         {"HE"}},
        {"an entity the table knows nothing of: the forms its entries share",
         1,
         "OE",
         {},
         {"Bezirk;Name", "W1;Wien 1", "W2;Wien 2", "B7;Burgenland", "Generated"},
         {"W1", "W2", "B7"}},
        {"an entity the table knows nothing of, one line", 1, "HB", {}, {"ZH;Zuerich"}, {"ZH"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const int area : {1, 2}) {
            TDbFile* table = AreaFile(area);
            ASSERT_NE(table, nullptr);
            // The comma operator reads the first record before the status is checked, and the
            // bound of 100 ends the loop should a delete not take effect. On an empty table the
            // read leaves an error status, which is reset afterwards so that it does not pass for
            // a later failure.
            for (int k = 0; k < 100 && (table->ReadFirst(1), DbShellStatus == 0); ++k)
                table->DeleteRecord(DmStay);
            DbShellStatus = 0;
            ASSERT_EQ(table->RecordCount(), 0);
        }
        for (const auto& [number, name] : c.Known)
            AddArea(c.Area, number, name, c.Dxcc);
        const int format = std::string(c.Lines[0]).find(';') != std::string::npos ? ImportFormatSemicolon
                                                                                  : ImportFormatComma;
        const TImportResult result = ImportAreaLines(c.Area, c.Lines, format, c.Dxcc, {});
        EXPECT_EQ(result.Added, static_cast<int>(c.Added.size()));
        // Each line is either added or refused; even the DOK line that is already in the table
        // counts as refused, not as unchanged.
        EXPECT_EQ(result.Refused + result.Added, static_cast<int>(c.Lines.size()));
        for (const std::string& number : c.Added)
            EXPECT_TRUE(FindArea(c.Area, c.Dxcc, number)) << number;
        EXPECT_EQ(AreaFile(c.Area)->RecordCount(), static_cast<int32_t>(c.Known.size() + c.Added.size()));
    }
    // Letters become A, digits become 9 and other characters stay, so two numbers have the same
    // form when their shapes are equal.
    EXPECT_EQ(AreaCodeShape("A01"), "A99");
    EXPECT_EQ(AreaCodeShape("NRW"), "AAA");
    EXPECT_EQ(AreaCodeShape("DA0-X/1"), "AA9-A/9");
}

} // namespace
