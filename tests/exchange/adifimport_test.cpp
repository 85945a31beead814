// The ADIF reader: rows and columns of ordinary files, the shapes other loggers write, the values
// it mends, what it reports, and seeded damage to a valid file.
#include "exchange/adifimport.h"

#include "core/settings.h"
#include "datafiles/projectdefaults.h"
#include "exchange/fieldassign.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace {

class TAdifTest : public TImportTest {
protected:
    // Writes the text as "in.adi", builds an ADIF definition and reads it.
    // looked stands for the window at each look the reader takes within a long record.
    bool Read(const std::string& text, bool reread = false, std::function<void()> looked = {}) {
        WriteFile("in.adi", text);
        if (!reread)
            BuildImportDefinition(Definition(), 7, Dir.File("in.adi"), "ADIF", TImportOpenResults{}, 0);
        TImportTextFile file;
        file.Assign(Dir.File("in.adi"));
        EXPECT_TRUE(file.Reset());
        TImportProgress progress;
        progress.Looked = std::move(looked);
        return ReadAdifFile(reread, Definition(), file, progress);
    }
    const TImportColumn& Column(int n) { return Definition().FieldTable[n - 1]; }
};

TEST_F(TAdifTest, RecordsOnLinesBecomeRowsWithPositionsTypesAndCount) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<QSO_DATE:8>20240101<TIME_ON:4>1234<EOR>\r\n"
                     "<CALL:5>DL1AB<QSO_DATE:8>20240101<TIME_ON:4>1234<EOR>\r\n"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB;20240101;1234", "DL1AB;20240101;1234"}));
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL", "QSO_DATE", "TIME_ON"}));
    EXPECT_EQ(ProjectLong(2386), 1); // call
    EXPECT_EQ(ProjectLong(2531), 2); // date
    EXPECT_EQ(ProjectLong(2535), 3); // start time
    EXPECT_EQ(Column(2).FieldType, 'D');
    EXPECT_EQ(ImportColumnPicture(Column(2)), "dd.mm.yy");
    EXPECT_EQ(Column(2).FieldLength, 8);
    EXPECT_EQ(Column(3).FieldType, 't');
    EXPECT_EQ(ImportColumnPicture(Column(3)), "hhmm");
    EXPECT_EQ(ProjectLong(2158), 2);
    EXPECT_EQ(static_cast<char>(Definition().Separator), ';');
    EXPECT_EQ(AssignmentShown, 1);
    EXPECT_EQ(ImportReportText(LastImportReport), "");
}

TEST_F(TAdifTest, TimeWithSecondsAndEndTime) {
    ASSERT_TRUE(Read("<CALL:4>K1AB<TIME_ON:6>123456<TIME_OFF:4>1240<EOR>\n"));
    EXPECT_EQ(Column(2).FieldType, 'T');
    EXPECT_EQ(ImportColumnPicture(Column(2)), "hhmmss");
    EXPECT_EQ(ProjectLong(2535), 2); // the end time does not take the start time's place
    EXPECT_EQ(Project()[2974], 3);   // end time
    EXPECT_EQ(Rows(), (std::vector<std::string>{"K1AB;123456;1240"}));
}

TEST_F(TAdifTest, ValuesSeparatorsUnsizedTagsAndContinuedNotes) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<COMMENT:3>a;b<NAME>Hans  <EOR>\n"
                     "<CALL:5>DL2CD<LOGNOTIZ:13>first\n"
                     "second<COMMENT:6>abc\n"
                     "def<EOR>\n"
                     "<CALL:5>DL3EF<COMMENT:4>only\n"
                     "continuation without tag\n"
                     "<EOR>\n"));
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL", "COMMENT", "NAME", "LOGNOTIZ"}));
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"DL1AB;a,b;Hans;", "DL2CD;abcdef;;first\r\nsecond", "DL3EF;only;;"}));
    EXPECT_EQ(Project()[2978], 2); // comment
    EXPECT_EQ(Project()[2812], 3); // name
    EXPECT_EQ(Project()[3024], 4); // log note
}

TEST_F(TAdifTest, HeaderTagsEmptyFilesAndTheColumnLimit) {
    ASSERT_TRUE(
        Read("Exported by a logger\n<ADIF_VER:5>3.1.0\n<EOH>\n<CALL:5>DL1AB<EOR>\n<CALL:5>DL2CD<EOR>\n"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB", "DL2CD"}));
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL"}));

    ASSERT_TRUE(Read("<PROGRAMID:4>TEST<EOH>\n<CALL:5>DL1AB<EOR>\n"));
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB"}));

    for (const std::string& text : {std::string(), std::string("header only\n<ADIF_VER:5>3.1.0 <EOH>\n")}) {
        ASSERT_TRUE(Read(text));
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ(ProjectLong(2158), 0);
    }

    std::string many;
    for (int i = 1; i <= 53; ++i)
        many += "<F" + std::to_string(i) + ":1>x";
    ASSERT_TRUE(Read(many + "<EOR>\n"));
    EXPECT_EQ(ImportColumnsInUse(Definition()), 52);
    EXPECT_EQ(ColumnNames().back(), "F52");
    EXPECT_EQ(LastImportReport.DroppedColumns, 1);
    EXPECT_EQ(LastImportReport.DroppedNames, std::vector<std::string>{"F53"});
    EXPECT_EQ(Rows().front().size(), 52u * 2 - 1);
}

TEST_F(TAdifTest, FieldsTheLogbookStoresKeepTheirColumnsBehindManyOtherNames) {
    std::string others;
    for (int i = 1; i <= 60; ++i)
        others += "<APP_X_F" + std::to_string(i) + ":1>x";
    const std::string record = others + "<CALL:5>DL1AB<QSO_DATE:8>20240101<TIME_ON:4>1234<RST_SENT:3>599" +
                               "<QSL_VIA:5>DL9ZZ<EOR>\n";
    ASSERT_TRUE(Read(record + record));
    ASSERT_EQ(ImportColumnsInUse(Definition()), 52);
    const std::vector<std::string> names = ColumnNames();
    EXPECT_EQ(names[46], "APP_X_F47");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 47, names.end()),
              (std::vector<std::string>{"CALL", "QSO_DATE", "TIME_ON", "RST_SENT", "QSL_VIA"}));
    for (const auto& [field, column] : {std::pair{2, 48}, {1, 49}, {28, 50}, {30, 51}, {36, 52}})
        EXPECT_EQ(ImportPosition(Definition(), static_cast<uint8_t>(field)), column) << field;
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[1].substr(Rows()[1].size() - 31), "x;DL1AB;20240101;1234;599;DL9ZZ");
    EXPECT_EQ(LastImportReport.DroppedColumns, 13);
    ASSERT_EQ(LastImportReport.DroppedNames.size(), 13u);
    EXPECT_EQ(LastImportReport.DroppedNames.front(), "APP_X_F48");
    const std::string text = ImportReportText(LastImportReport);
    // Named with the QSOs that gave them a value, those without a column after those with one.
    EXPECT_NE(text.find("Nicht \xFC"
                        "bernommene Felder (Anzahl der QSOs): APP_X_F1 (2), APP_X_F2 (2),"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("APP_X_F47 (2), APP_X_F48 (2), APP_X_F49 (2),"), std::string::npos) << text;
    EXPECT_EQ(text.find("CALL ("), std::string::npos) << text;
}

TEST_F(TAdifTest, ValuesOverLinesAndWithBracketsAreTakenByTheirByteCounts) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::string> Rows;
    };
    const std::vector<TCase> cases = {
        {"notes over two lines, LF",
         "<CALL:5>DL1AB<NOTES:11>line1\nline2<QSO_DATE:8>20240101<EOR>\n<CALL:4>K1AB<QSO_DATE:8>20240102<EOR>"
         "\n",
         {"DL1AB;line1\nline2;20240101", "K1AB;;20240102"}},
        {"notes over two lines, CR LF",
         "<CALL:5>DL1AB<NOTES:12>line1\r\nline2<QSO_DATE:8>20240101<EOR>\r\n"
         "<CALL:4>K1AB<QSO_DATE:8>20240102<EOR>\r\n",
         {"DL1AB;line1\r\nline2;20240101", "K1AB;;20240102"}},
        {"address over three lines, the middle one with brackets",
         "<ADDRESS:22>Hauptstr. 1\n<Ort>\nLand<CALL:5>DL1AB<QSO_DATE:8>20240101<EOR>\n"
         "<CALL:4>K1AB<QSO_DATE:8>20240102<EOR>\n",
         {"Hauptstr. 1\n<Ort>\nLand;DL1AB;20240101", ";K1AB;20240102"}},
        {"notes over lines before the call, a middle line without a tag",
         "<APP_X:1>x\n<NOTES:28>first line\nsecond line\nthird<CALL:5>DL1AB<QSO_DATE:8>20240101<EOR>\n"
         "<CALL:4>K1AB<QSO_DATE:8>20240102<EOR>\n",
         {"x;first line\nsecond line\nthird;DL1AB;20240101", ";;K1AB;20240102"}},
        {"message ending in a line break, then an empty line",
         "<CALL:5>DL1AB<QSLMSG:7>tnx\n\n73<QSO_DATE:8>20240101<EOR>\n<CALL:4>K1AB<EOR>\n",
         {"DL1AB;tnx\n\n73;20240101", "K1AB;;"}},
        {"brackets and an end tag inside values",
         "<CALL:5>DL1AB<COMMENT:9>a<EOR>b>c<QSLMSG:9>tnx\na<b>c<QSO_DATE:8>20240101<EOR>\n"
         "<CALL:4>K1AB<QSO_DATE:8>20240102<EOR>\n",
         {"DL1AB;a<EOR>b>c;tnx\na<b>c;20240101", "K1AB;;;20240102"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Read(c.Text));
        EXPECT_EQ(Rows(), c.Rows);
        // Nothing was damaged (fields without a place in the logbook are named all the same).
        EXPECT_EQ(LastImportReport.MalformedTags, 0);
        EXPECT_EQ(LastImportReport.LengthsPastEnd, 0);
        EXPECT_EQ(LastImportReport.CutValues, 0);
    }
}

TEST_F(TAdifTest, RealWorldShapes) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::string> Rows;
    };
    const std::vector<TCase> cases = {
        {"whole file on one line",
         "<ADIF_VER:5>3.1.0<EOH><CALL:5>DL1AB<BAND:3>20m<EOR><CALL:4>K1AB<BAND:3>40m<EOR>",
         {"DL1AB;20m", "K1AB;40m"}},
        {"lower and mixed case tags",
         "<adif_ver:5>3.1.0<eoh>\n<call:5>DL1AB<band:3>20m<eor>\n<Call:4>K1AB<Band:3>40m<Eor>\n",
         {"DL1AB;20m", "K1AB;40m"}},
        {"header without end of header",
         "<CALL:5>DL1AB<BAND:3>20m<EOR>\n<CALL:4>K1AB<BAND:3>40m<EOR>\n",
         {"DL1AB;20m", "K1AB;40m"}},
        {"type indicators",
         "<CALL:5:S>DL1AB<BAND:3:E>20m<EOR>\n<CALL:4:S>K1AB<BAND:3:E>40m<EOR>\n",
         {"DL1AB;20m", "K1AB;40m"}},
        {"application fields",
         "<CALL:5>DL1AB<APP_LOGGER_ID:3>abc<BAND:3>20m<EOR>\n<CALL:4>K1AB<BAND:3>40m<APP_X_Y:1>z<EOR>\n",
         {"DL1AB;abc;20m;", "K1AB;;40m;z"}},
        {"two records on one line",
         "<CALL:5>DL1AB<BAND:3>20m<EOR><CALL:4>K1AB<BAND:3>40m<EOR>\n",
         {"DL1AB;20m", "K1AB;40m"}},
        {"records spread over lines",
         "<CALL:5>DL1AB\n<BAND:3>20m\n<EOR>\n\n<CALL:4>K1AB\n<BAND:3>40m<EOR>\n",
         {"DL1AB;20m", "K1AB;40m"}},
        {"malformed tags",
         "<CALL:5>DL1AB<><BAND:3>20m<EOR>\n<:><CALL:4>K1AB<BAND:x>40m<BAND:3>40m<EOR>\n",
         {"DL1AB;20m", "K1AB;40m"}},
        {"length past the end",
         "<CALL:5>DL1AB<BAND:3>20m<EOR>\n<CALL:4>K1AB<BAND:30>40m",
         {"DL1AB;20m", "K1AB;40m"}},
        {"a lone bracket",
         "<CALL:5>DL1AB<BAND:3>20m<EOR>\n<CALL:4>K1AB<BAND:3>40m<\n<EOR>",
         {"DL1AB;20m", "K1AB;40m"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Read(c.Text));
        EXPECT_EQ(Rows(), c.Rows);
        EXPECT_EQ(ProjectLong(2386), 1);
        EXPECT_EQ(ProjectLong(2158), static_cast<int32_t>(c.Rows.size()));
    }
}

TEST_F(TAdifTest, MalformedInputIsReported) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<><BAND:3>20m<EOR>\n<:><CALL:4>K1AB<BAND:30>40m"));
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(LastImportReport.MalformedTags, 2);
    EXPECT_EQ(LastImportReport.LengthsPastEnd, 1);
    const std::string text = ImportReportText(LastImportReport);
    EXPECT_NE(text.find("2 Datens\xE4tze wurden eingelesen."), std::string::npos) << text;
    EXPECT_NE(text.find("2 fehlerhafte Felder wurden \xFC"
                        "bergangen (z.B. <>, <:>)."),
              std::string::npos)
        << text;
    Responder.AnswerButton("OK");
    ShowImportReport();
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], text);
}

TEST_F(TAdifTest, Utf8TextIsConvertedAndCharactersWithoutCodeReported) {
    // "Jürgen" counted in bytes, "Müller" counted in characters, a Greek letter without a code.
    ASSERT_TRUE(Read("\xEF\xBB\xBF<CALL:5>DL1AB<NAME:7>J\xC3\xBCrgen<EOR>\n"
                     "<CALL:5>DL2CD<NAME:6>M\xC3\xBCller<EOR>\n"
                     "<CALL:5>SV1AB<NAME:5>\xCE\xA9mega<EOR>\n"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB;J\xFCrgen", "DL2CD;M\xFCller", "SV1AB;?mega"}));
    EXPECT_EQ(LastImportReport.UnmappedCharacters, 1);
}

// The encoding check skips plain ASCII in blocks: a first special character at any place of a line
// still decides, UTF-8 converted, Windows-1252 kept.
TEST_F(TAdifTest, EncodingIsRecognisedWhereverTheFirstSpecialCharacterStands) {
    for (int pad = 0; pad < 18; ++pad) {
        const std::string lead(static_cast<size_t>(pad), 'a');
        for (const bool utf8 : {true, false}) {
            const std::string name = lead + (utf8 ? "J\xC3\xBCrgen" : "J\xFCrgen");
            ASSERT_TRUE(Read("<CALL:5>DL1AB<NAME:" + std::to_string(name.size()) + ">" + name + "<EOR>\n"));
            EXPECT_EQ(Rows(), std::vector<std::string>{"DL1AB;" + lead + "J\xFCrgen"}) << pad << " " << utf8;
        }
    }
}

TEST_F(TAdifTest, Windows1252TextStaysAsItIs) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<NAME:6>J\xFCrgen<EOR>\n"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB;J\xFCrgen"}));
    EXPECT_EQ(LastImportReport.UnmappedCharacters, 0);
}

TEST_F(TAdifTest, DxccNumbersBecomePrefixesAndOpenQslStatesAreNotReceived) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<DXCC:3>230<QSL_RCVD:1>Y<EOR>\n"
                     "<CALL:4>K1AB<DXCC:3>291<QSL_RCVD:1>R<EOR>\n"
                     "<CALL:5>VK9XX<DXCC:1>0<QSL_RCVD:1>I<EOR>\n"
                     "<CALL:5>G4ABC<DXCC:3>223<QSL_RCVD:1>Q<EOR>\n"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB;DL;Y", "K1AB;K;", "VK9XX;;", "G4ABC;G;"}));
    EXPECT_EQ(ProjectLong(2515), 2);
    EXPECT_EQ(ProjectLong(2511), 3);
}

TEST_F(TAdifTest, EntitiesAddedToTheAdifListAfterTheTableKeepTheirDxcc) {
    ASSERT_TRUE(Read("<CALL:6>PJ2ABC<DXCC:3>517<EOR>\n"
                     "<CALL:6>PJ7ABC<DXCC:3>518<EOR>\n"
                     "<CALL:6>PJ5ABC<DXCC:3>519<EOR>\n"
                     "<CALL:6>PJ4ABC<DXCC:3>520<EOR>\n"
                     "<CALL:5>Z81AB<DXCC:3>521<EOR>\n"
                     "<CALL:5>Z60AB<DXCC:3>522<EOR>\n"
                     "<CALL:5>4O3AB<DXCC:3>514<EOR>\n"
                     "<CALL:4>VP6D<DXCC:3>513<EOR>\n"
                     "<CALL:4>XX1X<DXCC:3>523<EOR>\n"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"PJ2ABC;PJ2", "PJ7ABC;PJ7", "PJ5ABC;PJ5", "PJ4ABC;PJ4",
                                                "Z81AB;Z8", "Z60AB;Z6", "4O3AB;4O", "VP6D;VP6D", "XX1X;"}));
}

TEST_F(TAdifTest, NamesInAnyCaseShareOneColumn) {
    ASSERT_TRUE(Read("<call:5>DL1AB<EOR>\n<CALL:4>K1AB<EOR>\n"));
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB", "K1AB"}));
}

TEST_F(TAdifTest, RereadKeepsColumnsAndOpensNoAssignment) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<BAND:3>20m<EOR>\n"));
    ASSERT_EQ(AssignmentShown, 1);
    ASSERT_TRUE(Read("<CALL:6>DL1ABC<MODE:2>CW<BAND:4>160m<EOR>\n", true));
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL", "BAND"}));
    EXPECT_EQ(Definition().FieldTable[0].FieldLength, 5);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1ABC;160m"}));
    EXPECT_EQ(AssignmentShown, 1);
}

TEST_F(TAdifTest, StopRequestEndsTheReading) {
    ImportCancelFlag = true;
    ASSERT_TRUE(Read("<CALL:5>DL1AB<EOR>\n"));
    EXPECT_TRUE(Rows().empty());
    ImportCancelFlag = false;
}

TEST_F(TAdifTest, SynonymsNameColumnsAndSetPositions) {
    TLogbookDefinition& d = Definition();
    BuildImportDefinition(d, 2, "x.txt", "", TImportOpenResults{}, 0);
    const char* names[] = {"Bemerkung", "iota",   "RUFZEICHEN", "Datum", "DATE",
                           "utc",       "QSO NR", "L2",         "M6",    "Anything"};
    const uint8_t widths[] = {0, 0, 0, 10, 6, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) {
        SetImportColumnName(d.FieldTable[i], names[i]);
        d.FieldTable[i].FieldLength = widths[i];
    }
    ApplyColumnNameSynonyms(d);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"COMMENT", "iota", "CALL", "QSO_DATE", "DATE",
                                                       "TIME_ON", "NUMBER", "L2", "M6", "Anything"}));
    EXPECT_EQ(Project()[2978], 1);   // comment
    EXPECT_EQ(ProjectLong(2523), 2); // IOTA
    EXPECT_EQ(ProjectLong(2386), 3); // call
    EXPECT_EQ(ProjectLong(2531), 4); // date: only the column of width 10
    EXPECT_EQ(d.FieldTable[3].FieldType, 'D');
    EXPECT_EQ(d.FieldTable[4].FieldType, 0);
    EXPECT_EQ(ImportColumnPicture(d.FieldTable[5]), "hh:mm");
    EXPECT_EQ(ProjectLong(2535), 6);
    EXPECT_EQ(Project()[2977], 7); // number
    EXPECT_EQ(Project()[2987], 8); // L2
    EXPECT_EQ(Project()[2998], 9); // M6
}

TEST_F(TAdifTest, SeededDamageEndsInAStatus) {
    const std::string valid =
        "Header\n<ADIF_VER:5>3.1.0<EOH>\n"
        "<CALL:5>DL1AB<QSO_DATE:8>20240101<TIME_ON:4>1234<LOGNOTIZ:9>ab\ncd<NAME>x<EOR>\n"
        "<call:4>K1AB<DXCC:3>291<COMMENT:6>J\xC3\xBCrgn<eor><CALL:2>G4<EOR>\n";
    std::mt19937 random(22);
    const std::string alphabet = "<>:;\r\n0123456789EORHeohx\xC3\xBC\x1a";
    for (int round = 0; round < 300; ++round) {
        std::string text = valid;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < changes && !text.empty(); ++k) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            default:
                text.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            }
        }
        SCOPED_TRACE(round);
        ASSERT_TRUE(Read(text));
        const std::vector<std::string> rows = Rows();
        EXPECT_EQ(ProjectLong(2158), static_cast<int32_t>(rows.size()));
        EXPECT_LE(ImportColumnsInUse(Definition()), 52);
    }
}

} // namespace

namespace {

TEST(TImportReportTest, FailedAddsAndCutLinesAreToldWithExamples) {
    TImportReport report;
    EXPECT_EQ(ImportReportText(report), "");
    report.Stored = 98;
    report.FailedAdds = 2;
    report.FailedExamples = {"DL1AB", "K1AB"};
    report.CutLines = 1;
    EXPECT_EQ(ImportReportText(report),
              "98 Datens\xE4tze wurden eingelesen.\n"
              "2 Datens\xE4tze konnten nicht gespeichert werden (z.B. DL1AB, K1AB).\n"
              "1 Zeilen mit mehr als 255 Zeichen wurden gek\xFCrzt.");
}

} // namespace

namespace {

using TNotTaken = std::vector<std::pair<std::string, int32_t>>;

} // namespace

// The report names each field no QSO field takes, once, with the QSOs that gave it a value; ADIF's
// own-station names and NOTES have their fields.
TEST_F(TAdifTest, FieldsWithoutPlaceAreNamedOnceWithTheirCounts) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<STATION_CALLSIGN:6>DL0XYZ<MY_GRIDSQUARE:6>JO62QM<MY_RIG:4>K3XX"
                     "<MY_ANTENNA:2>GP<NOTES:1>n<QSO_DATE_OFF:8>20240101<EOR>\n"
                     "<CALL:5>DL2AB<STATION_CALLSIGN:0><station_callsign:6>DL0XYZ<OPERATOR:5>DL1AB<EOR>\n"
                     "<CALL:5>DL3AB<STATION_CALLSIGN:6>DL0XYZ<EOR>\n"));
    EXPECT_EQ(LastImportReport.NotTaken,
              (TNotTaken{{"STATION_CALLSIGN", 3}, {"QSO_DATE_OFF", 1}, {"OPERATOR", 1}}));
    for (const auto& [offset, column] : {std::pair{2981, 3}, {2982, 4}, {2983, 5}, {3024, 6}})
        EXPECT_EQ(Project()[offset], column) << offset;
}

// A band the frequency does not lie in cannot stay beside it: each such QSO is named with call, date,
// band and frequency, a band that fits is not.
TEST_F(TAdifTest, BandsOutsideTheirFrequencyAreNamed) {
    struct TCase {
        const char* Band;
        const char* Frequency;
        bool Named;
    };
    const TCase cases[] = {{"20m", "14.5", true},       {"40M", "7.5", true},     {"10m", "29.8", true},
                           {"160m", "2.05", true},      {"6m", "54.000001", true}, {"20m", "7,050", true},
                           {"20m", "14.2", false},      {"40m", "7,050", false},  {"2m", "144.300", false},
                           {"70cm", "432.1", false},    {"", "14.5", false},      {"20m", "", false}};
    std::string text;
    for (const TCase& c : cases)
        text += std::string("<CALL:5>DL1AB<QSO_DATE:8>20240131<BAND:") + std::to_string(std::strlen(c.Band)) +
                ">" + c.Band + "<FREQ:" + std::to_string(std::strlen(c.Frequency)) + ">" + c.Frequency +
                "<EOR>\n";
    ASSERT_TRUE(Read(text));
    std::vector<std::string> expected;
    for (const TCase& c : cases)
        if (c.Named) expected.push_back(std::string("DL1AB 31.01.2024 ") + c.Band + " " + c.Frequency);
    EXPECT_EQ(LastImportReport.BandsNotKept, expected);
    EXPECT_EQ(LastImportReport.BandsNotKeptCount, static_cast<int32_t>(expected.size()));
    EXPECT_NE(ImportReportText(LastImportReport).find("DL1AB 31.01.2024 20m 14.5\n"), std::string::npos);
}

// More names with a place than the column table holds: the date and the times keep their places in
// the table wherever the file names them, the other fields the table has no room for get columns past
// it (their slots name them, the row holds them), and they stay there through the field assignment
// and a reread. A second name for a field fed already gets a column past the table too, holding the
// same value; a name without a place is dropped and named.
TEST_F(TAdifTest, FieldsBeyondTheTableGetColumnsPastItThroughTheAssignmentAndAReread) {
    static const char* const Placed[] = {
        "CALL",   "QSO_DATE",   "TIME_ON",  "MODE",     "FREQ",        "FREQ_RX", "BAND",    "BAND_RX",
        "DXCC",   "GRIDSQUARE", "QSL_RCVD", "QSL_SENT", "CQZ",         "CONT",    "ITUZ",    "NAME",
        "QTH",    "RST_SENT",   "RST_RCVD", "SAT_NAME", "QSL_VIA",     "COMMENT", "TX_PWR",  "MY_GRIDSQUARE",
        "MY_RIG", "MY_ANTENNA", "NOTES",    "SPECIAL",  "CALLCOMMENT", "AGCW",    "DIG",     "MF",
        "EXCALL", "LDK",        "L1",       "L2",       "L3",          "L4",      "L5",      "L6",
        "M1",     "M2",         "M3",       "M4",       "M5",          "M6",      "RST_WKD", "DOK",
        "WAE",    "CALLNOTIZ",  "WKD",      "STATE",    "CNTY",        "IOTA"};
    std::string record;
    int n = 0;
    for (const char* name : Placed) {
        const std::string value = "v" + std::to_string(n++);
        record += "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
    }
    record += "<OWN_TRX:3>trx<APP_X:1>x<KM:4>6123<TIME_OFF:4>1840<EOR>\n";
    // The window's "OK" as the operator leaves it: a box shows a column of the table only.
    ImportFieldAssignmentHook = [] {
        TLogbookDefinition& d = CurrentProject->Logbook;
        auto positions = StoredFieldAssignment(d);
        for (int32_t& position : positions)
            position = ShownAssignmentPosition(position, static_cast<int>(ForeignFieldNameList(d).size()));
        WriteFieldAssignment(d, positions);
    };
    const auto check = [&](const char* road) {
        SCOPED_TRACE(road);
        const std::vector<std::string> names = ColumnNames();
        ASSERT_EQ(names.size(), 52u);
        EXPECT_EQ(names.back(), "TIME_OFF");
        EXPECT_EQ(ImportPosition(Definition(), 37), 52);
        for (const auto& [field, column] : {std::pair{8, 53}, {9, 54}, {10, 55}, {2, 1}, {51, 41}})
            EXPECT_EQ(ImportPosition(Definition(), static_cast<uint8_t>(field)), column) << field;
        ASSERT_EQ(Rows().size(), 1u);
        std::vector<std::string> values;
        std::string row = Rows()[0];
        for (size_t at; (at = row.find(';')) != std::string::npos; row.erase(0, at + 1))
            values.push_back(row.substr(0, at));
        values.push_back(row);
        ASSERT_EQ(values.size(), 56u);
        EXPECT_EQ(values[51], "1840");
        // STATE, CNTY and IOTA, the last three with a place besides the end time, and OWN_TRX beside
        // MY_RIG, both with the program's name's value.
        EXPECT_EQ(std::vector<std::string>(values.begin() + 52, values.end()),
                  (std::vector<std::string>{"v51", "v52", "v53", "trx"}));
        EXPECT_EQ(values[24], "trx");
    };
    ASSERT_TRUE(Read(record));
    check("read");
    EXPECT_EQ(LastImportReport.DroppedNames, (std::vector<std::string>{"APP_X"}));
    ASSERT_TRUE(Read(record, true));
    check("reread");
}

// A file that names a hundred thousand fields in one record: every name is met once, the QSOs beside
// it arrive, and the report names the first names and counts the rest instead of listing them all.
TEST_F(TAdifTest, AHundredThousandFieldNamesAreReadAndTheReportStaysShort) {
    constexpr int Names = 100000;
    std::string text = "<CALL:5>DL1AB<QSO_DATE:8>20240131";
    for (int i = 0; i < Names; ++i)
        text += "<F" + std::to_string(i) + ":1>x";
    text += "<EOR>\n<CALL:4>K1AB<QSO_DATE:8>20240201<f7:1>y<F99999:1>z<EOR>\n";
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(Rows().size(), 2u);
    ASSERT_EQ(Rows()[1].substr(0, 14), "K1AB;20240201;");
    const TImportReport& r = LastImportReport;
    EXPECT_EQ(r.DroppedColumns + static_cast<int32_t>(ColumnNames().size()), Names + 2);
    // Each name once, counted in any letter case.
    ASSERT_EQ(r.NotTaken.size(), static_cast<size_t>(Names));
    EXPECT_EQ(r.NotTaken[7], (std::pair<std::string, int32_t>{"F7", 2}));
    EXPECT_EQ(r.NotTaken.back(), (std::pair<std::string, int32_t>{"F99999", 2}));
    const std::string shown = ImportReportText(r);
    EXPECT_LT(shown.size(), 10000u);
    EXPECT_NE(shown.find("F0 (1), F1 (1)"), std::string::npos) << shown.substr(0, 300);
    EXPECT_NE(shown.find(" und " + std::to_string(Names - static_cast<int>(MaxNamesListed)) + " weitere."),
              std::string::npos);
}

// Stop pressed while the reader is within one long record: the reader ends there, in its scan or in
// its reading, and keeps no part of the record as a QSO.
TEST_F(TAdifTest, StopWithinALongRecordEndsTheReadingThere) {
    std::string text = "<CALL:5>DL1AB<QSO_DATE:8>20240131<EOR>\n<CALL:4>K1AB";
    for (int i = 0; i < 50000; ++i)
        text += "<F" + std::to_string(i % 40) + ":1>x";
    text += "<EOR>\n<CALL:4>G4XX<EOR>\n";
    // Both passes walk the same tags, so the first half of the looks are the scan's.
    int all = 0;
    ASSERT_TRUE(Read(text, false, [&] { ++all; }));
    ASSERT_GE(all, 4);
    for (const int pressedAt : {1, all / 2 + 1}) {
        int looks = 0;
        ASSERT_TRUE(Read(text, false, [&] {
            if (++looks == pressedAt) ImportCancelFlag = true;
        })) << pressedAt;
        ImportCancelFlag = false;
        EXPECT_EQ(looks, pressedAt) << "the reader went on after Stop";
        // Pressed in the scan nothing is read; in the reading the QSO before the long one stays.
        const std::vector<std::string> rows = Rows();
        ASSERT_EQ(rows.size(), pressedAt == 1 ? 0u : 1u) << pressedAt;
        if (!rows.empty()) {
            EXPECT_EQ(rows[0].substr(0, 15), "DL1AB;20240131;");
        }
    }
}

// QSL states the logbook stores as not received and values cut to the field's room are named with the
// QSO and the field, not only counted.
TEST_F(TAdifTest, QslStatesTakenAsNotReceivedAndCutValuesNameTheirQsos) {
    const std::string longText(300, 'a');
    const std::string longNotes(200, 'n');
    ASSERT_TRUE(Read("<CALL:5>DL1AB<QSO_DATE:8>20240131<QSL_RCVD:1>R<EOR>\n"
                     "<CALL:4>K1AB<QSO_DATE:8>20240201<QSL_RCVD:1>i<COMMENT:300>" +
                     longText +
                     "<EOR>\n"
                     "<CALL:5>G4ABC<QSO_DATE:8>20240202<QSL_RCVD:1>Y<EOR>\n"
                     "<CALL:5>F5ABC<QSO_DATE:8>20240203<QSL_RCVD:1>Q<EOR>\n"
                     "<CALL:6>SP9ABC<QSO_DATE:8>20240204<LOGNOTIZ:200>" +
                     longNotes + "<NOTES:200>" + std::string(200, 'm') + "<EOR>\n"));
    const TImportReport& r = LastImportReport;
    EXPECT_EQ(r.QslStatesNotReceived, 3);
    EXPECT_EQ(r.QslStatesNamed,
              (std::vector<std::string>{"DL1AB 31.01.2024 R", "K1AB 01.02.2024 I", "F5ABC 03.02.2024 Q"}));
    EXPECT_EQ(r.CutValues, 2);
    EXPECT_EQ(r.CutExamples,
              (std::vector<std::string>{"K1AB 01.02.2024 COMMENT", "SP9ABC 04.02.2024 LOGNOTIZ/NOTES"}));
    const std::string shown = ImportReportText(r);
    EXPECT_NE(shown.find("3 QSOs mit QSL_RCVD \"R\" (angefordert), \"Q\" (in Warteschlange) oder \"I\" "
                         "(ignorieren) wurden als nicht erhalten \xFC"
                         "bernommen (Call, Datum, Wert):\n"
                         "DL1AB 31.01.2024 R\nK1AB 01.02.2024 I\nF5ABC 03.02.2024 Q"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("2 zu lange Werte wurden gek\xFCrzt (Call, Datum, Feld):\nK1AB 01.02.2024 COMMENT\n"
                         "SP9ABC 04.02.2024 LOGNOTIZ/NOTES"),
              std::string::npos)
        << shown;
}

namespace {

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// The values of a stored row, one per column.
std::vector<std::string> Values(std::string row) {
    std::vector<std::string> values;
    for (size_t at; (at = row.find(';')) != std::string::npos; row.erase(0, at + 1))
        values.push_back(row.substr(0, at));
    values.push_back(row);
    return values;
}

} // namespace

// A column keeps 11 characters of a name. A longer name that is a field of its own is not taken for
// the field whose name its first 11 characters are, in either order; it is named among the fields not
// taken. Names that share their first 11 characters and feed no field keep a column each.
TEST_F(TAdifTest, NamesThatShareTheirFirstElevenCharactersAreNotTakenForOneAnother) {
    ASSERT_TRUE(
        Read("<CALL:5>DL1AB<MY_GRIDSQUARE:8>IO83WJ16<MY_GRIDSQUARE_EXT:2>xa<EOR>\n"
             "<CALL:5>DL2AB<MY_GRIDSQUARE_EXT:4>XA09<MY_GRIDSQUARE:8>IO83WJ16<EOR>\n"
             "<CALL:5>DL3AB<MY_GRIDSQUARE_EXT:2>xb<EOR>\n"
             "<CALL:5>DL4AB<CLUBLOG_QSO_UPLOAD_DATE:8>20240101<CLUBLOG_QSO_UPLOAD_STATUS:1>Y<EOR>\n"));
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL", "MY_GRIDSQUA", "CLUBLOG_QSO", "CLUBLOG_QSO"}));
    EXPECT_EQ(Project()[2981], 2); // own locator
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB;IO83WJ16;;", "DL2AB;IO83WJ16;;", "DL3AB;;;",
                                                "DL4AB;;20240101;Y"}));
    EXPECT_EQ(LastImportReport.NotTaken, (TNotTaken{{"CLUBLOG_QSO_UPLOAD_DATE", 1},
                                                    {"CLUBLOG_QSO_UPLOAD_STATUS", 1},
                                                    {"MY_GRIDSQUARE_EXT", 3}}));
    EXPECT_EQ(LastImportReport.DroppedColumns, 0);

    // The same file read again keeps the own locator's column for the own locator alone.
    ASSERT_TRUE(Read("<CALL:5>DL5AB<MY_GRIDSQUARE_EXT:2>xc<MY_GRIDSQUARE:6>JO62QM<EOR>\n", true));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL5AB;JO62QM;;"}));
}

// A field with two names takes each QSO's value from whichever of them it has: one QSO gives its DOK
// as DOK, the next as DARC_DOK; with more names than the table holds, NOTES past the table beside
// LOGNOTIZ in it.
TEST_F(TAdifTest, EachQsoTakesAFieldFromWhicheverOfItsNamesItHas) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<DOK:3>A01<EOR>\n<CALL:5>DL2AB<DARC_DOK:3>B02<EOR>\n"
                     "<CALL:5>DL3AB<DARC_DOK:3>C03<DOK:3>C03<EOR>\n"));
    const int32_t dok = ImportPosition(Definition(), 7);
    ASSERT_GE(dok, 1);
    std::vector<std::string> doks;
    for (const std::string& row : Rows())
        doks.push_back(Values(row)[static_cast<size_t>(dok - 1)]);
    EXPECT_EQ(doks, (std::vector<std::string>{"A01", "B02", "C03"}));

    static const char* const Placed[] = {
        "CALL",       "MODE",        "FREQ",       "BAND",     "DXCC",
        "DOK",        "IOTA",        "GRIDSQUARE", "QSL_RCVD", "QSL_SENT",
        "CQZ",        "CONT",        "STATE",      "CNTY",     "WAE",
        "ITUZ",       "NAME",        "QTH",        "RST_SENT", "RST_RCVD",
        "SAT_NAME",   "QSL_VIA",     "COMMENT",    "TX_PWR",   "MY_RIG",
        "SPECIAL",    "CALLCOMMENT", "AGCW",       "DIG",      "MF",
        "EXCALL",     "LDK",         "L1",         "L2",       "L3",
        "L4",         "L5",          "L6",         "M1",       "M2",
        "M3",         "M4",          "M5",         "M6",       "RST_WKD",
        "WKD",        "CALLNOTIZ",   "FREQ_RX",    "BAND_RX",  "MY_GRIDSQUARE",
        "MY_ANTENNA", "QSO_DATE"};
    std::string first;
    for (const char* name : Placed)
        first += Tag(name, std::string(name) == "CALL" ? "DL1AB" : "v");
    ASSERT_TRUE(Read(first + Tag("LOGNOTIZ", "eins") + "<EOR>\n" + Tag("CALL", "DL2AB") +
                     Tag("NOTES", "zwei") + "<EOR>\n"));
    ASSERT_EQ(ColumnNames().size(), 52u);
    const int32_t notes = ImportPosition(Definition(), 66);
    ASSERT_GT(notes, 52);
    std::vector<std::string> logNotes;
    for (const std::string& row : Rows())
        logNotes.push_back(Values(row).at(static_cast<size_t>(notes - 1)));
    EXPECT_EQ(logNotes, (std::vector<std::string>{"eins", "zwei"}));
    EXPECT_TRUE(LastImportReport.DroppedNames.empty());
    EXPECT_TRUE(LastImportReport.NotTaken.empty());
}

// Names past the table are counted and named as the file writes them, also where many share their
// first 11 characters; each name of the table keeps its own values.
TEST_F(TAdifTest, NamesBeyondTheTableAreCountedAsTheFileWritesThem) {
    constexpr int Names = 160;
    std::string record = Tag("CALL", "DL1AB");
    for (int i = 0; i < Names; ++i)
        record += Tag("APP_TEST_FIELD_" + std::to_string(1000 + i), std::to_string(i));
    ASSERT_TRUE(Read(record + "<EOR>\n"));
    ASSERT_EQ(Rows().size(), 1u);
    const std::vector<std::string> values = Values(Rows()[0]);
    ASSERT_EQ(values.size(), 52u);
    EXPECT_EQ(values[1], "0");
    EXPECT_EQ(values[51], "50");
    const TImportReport& r = LastImportReport;
    EXPECT_EQ(r.DroppedColumns, Names - 51);
    ASSERT_EQ(r.DroppedNames.size(), static_cast<size_t>(Names - 51));
    EXPECT_EQ(r.DroppedNames.front(), "APP_TEST_FIELD_1051");
    EXPECT_EQ(r.DroppedNames.back(), "APP_TEST_FIELD_1159");
    EXPECT_NE(ImportReportText(r).find(std::to_string(Names - 51) + " Feldnamen \xFC"
                                                                    "ber 52 Spalten hinaus"),
              std::string::npos);
    ASSERT_EQ(r.NotTaken.size(), static_cast<size_t>(Names));
    EXPECT_EQ(r.NotTaken[51], (std::pair<std::string, int32_t>{"APP_TEST_FIELD_1051", 1}));
}

// Stop pressed while the names met past the table are sorted ends the reading there: the names are
// not sorted to the end, nothing is read.
TEST_F(TAdifTest, StopWhileTheNamesPastTheTableAreSortedEndsTheReading) {
    // Two looks in the scan, then the sorting's.
    std::string text = Tag("CALL", "DL1AB");
    for (int i = 0; i < 2 * 4096 + 100; ++i)
        text += Tag("F" + std::to_string(i), "x");
    text += "<EOR>\n";
    int looks = 0;
    ASSERT_TRUE(Read(text, false, [&] {
        if (++looks == 3) ImportCancelFlag = true;
    }));
    ImportCancelFlag = false;
    EXPECT_EQ(looks, 3);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(LastImportReport.DroppedColumns, 0);
}
