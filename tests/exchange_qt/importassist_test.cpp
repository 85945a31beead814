// The import assistant's windows and the logbook file import driver, offscreen with the scripted
// responder answering the nested modal windows.
#include "exchange/importassist.h"

#include "core/responder.h"
#include "datafiles/fieldpos.h"
#include "engine/numkeys.h"
#include "exchange/adifimport.h"
#include "exchange/logfileimport.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the import assistant's steps and the import driver on small files written to a temporary
// directory. The assistant tests build a step's window directly from a TImportAssistResult, set
// its controls, call the click handlers and read the outcome from Result, Columns or ModalResult.
// The driver tests call ImportLogbookFile and then check the rows and the project record. Answers
// for the windows and messages that a call will open must be queued in the shared Responder before
// that call, since the call returns only after they are answered.
class TAssistTest : public TImportTest {
protected:
    // Rewrites in.txt on each call, so a test that builds several windows in turn leaves only the
    // latest text on disk. The tests pass separator 0 for files of fixed width.
    TImportAssistResult Start(const std::string& text, char separator = ';') {
        WriteFile("in.txt", text);
        TImportAssistResult start;
        start.FileName = Dir.File("in.txt");
        start.Separator = separator;
        return start;
    }
    // Lists the columns in use: the first entry with an empty FieldName ends the list, and
    // ImportColumnCount bounds it when no entry is empty.
    static std::vector<std::string> Names(const TImportColumn* columns) {
        std::vector<std::string> names;
        for (int i = 0; i < ImportColumnCount && columns[i].FieldName[0] != 0; ++i)
            names.push_back(ImportColumnName(columns[i]));
        return names;
    }
};

TEST_F(TAssistTest, StepOneStartsOnTheGuessedKind) {
    TImportAssi1 separated(Start("a;b;c\nd;e;f\n"));
    EXPECT_EQ(separated.Caption(), "Import-Assistent (Schritt 1 von 3)");
    EXPECT_TRUE(separated.rbGetrennt.Checked());
    EXPECT_EQ(separated.rbGetrennt.Caption(), "getrennt ");
    TImportAssi1 fixed(Start("DL1AB 20240101\nK1AB  20240102\n", 0));
    EXPECT_TRUE(fixed.rbFesteBreite.Checked());
}

TEST_F(TAssistTest, StepTwoNamesTheColumnsOfTheFirstLine) {
    for (const auto& [line, names] : std::vector<std::pair<std::string, size_t>>{
             {"DL1AB;CW;20240101", 3}, {"DL1AB", 1}, {std::string(59, ';'), 52}}) {
        TImportAssi2a step(Start(line + "\n"));
        EXPECT_TRUE(step.rbSemikolon.Checked());
        // Queued first because btnWeiterClick opens step 3 modally; its mrOk then closes step 2
        // with mrOk as well.
        Responder.AnswerModal(mrOk);
        step.btnWeiterClick(&step.btnWeiter);
        EXPECT_EQ(step.ModalResult(), mrOk);
        const std::vector<std::string> got = Names(step.Result.Columns);
        ASSERT_EQ(got.size(), names) << line;
        EXPECT_EQ(got.front(), "Feld01");
        if (names == 3) {
            EXPECT_EQ(got.back(), "Feld03");
        }
    }
}

TEST_F(TAssistTest, StepTwoTakesTheChosenSeparatorAndQualifier) {
    TImportAssi2a step(Start("a#b#c\n", '#'));
    // The # has no button of its own, so the window starts on rbAnderes and still reports the
    // character passed in.
    EXPECT_TRUE(step.rbAnderes.Checked());
    EXPECT_EQ(step.ChosenSeparator(), '#');
    step.rbTab.SetChecked(true);
    EXPECT_EQ(step.ChosenSeparator(), '\t');
    step.cbQualifier.SetItemIndex(0);
    EXPECT_EQ(step.ChosenQualifier(), '"');
    // The entry at index 4 stands for no qualifier, reported as character 0.
    step.cbQualifier.SetItemIndex(4);
    EXPECT_EQ(step.ChosenQualifier(), 0);
    Responder.AnswerModal(mrNo);
    step.btnWeiterClick(&step.btnWeiter);
    EXPECT_EQ(step.ModalResult(), mrNone); // back from step 3: step 2 stays open
}

TEST_F(TAssistTest, BreaksBecomeColumnsAndWidths) {
    TImportAssi2b step(Start("DL1AB    CW   20240101\n", 0), 8);
    EXPECT_EQ(step.Caption(), "Import-Assistent  (Schritt 2 von 3)");
    // Clicked out of order on purpose: 10, 5, 20 must come out in Result as 5, 10, 20.
    step.ClickCharacter(10, false);
    step.ClickCharacter(5, false);
    step.ClickCharacter(20, false);
    EXPECT_EQ(step.Result.Breaks[0], 5);
    EXPECT_EQ(step.Result.Breaks[1], 10);
    EXPECT_EQ(step.Result.Breaks[2], 20);
    // With true as second argument the click takes the break at 10 away; the later click with
    // false sets it again, so that three breaks make four columns.
    step.ClickCharacter(10, true);
    EXPECT_EQ(SortedBreaks(step.Breaks), (std::vector<int32_t>{5, 20}));
    step.ClickCharacter(10, false);
    Responder.AnswerModal(mrOk);
    step.btnWeiterClick(&step.btnWeiter);
    EXPECT_EQ(Names(step.Result.Columns), (std::vector<std::string>{"Feld01", "Feld02", "Feld03", "Feld04"}));
    BreaksToWidths(step.Result.Breaks, step.Result.Columns, step.Result.WidthsAfterTable);
    // A break is the 1-based character at which the next column starts: 5 leaves 5 - 1 = 4
    // characters before it, then 10 - 5 = 5 and 20 - 10 = 10. The last width can exceed one byte,
    // so it is put together from FieldLength as the low byte and ImportData18 as the high byte.
    EXPECT_EQ(step.Result.Columns[0].FieldLength, 4);
    EXPECT_EQ(step.Result.Columns[1].FieldLength, 5);
    EXPECT_EQ(step.Result.Columns[2].FieldLength, 10);
    // The last column runs to the end of the longest line kept.
    EXPECT_EQ(step.Result.Columns[3].FieldLength | step.Result.Columns[3].ImportData18 << 8,
              ImportedRowMax - 20);
    // Four columns fill entries 0 to 3; the entry after them keeps length 0.
    EXPECT_EQ(step.Result.Columns[4].FieldLength, 0);
}

// The assistant takes as many columns as the export writes; what lies past them is named, never lost
// without a word.
TEST_F(TAssistTest, ColumnsPastTheLastTheAssistantTakesAreNamed) {
    const struct {
        int Fields;
        // The texts are split after \xF6 because a hex escape runs on over hex digits and would
        // take in the c that follows.
        const char* Told; // "" nothing
    } files[] = {
        {72, ""},
        {73, "Die erste Zeile der Datei hat 73 Felder; der Assistent liest h\xF6"
             "chstens 72. Das Feld 73 wird nicht eingelesen."},
        {80, "Die erste Zeile der Datei hat 80 Felder; der Assistent liest h\xF6"
             "chstens 72. Die Felder 73 bis 80 werden nicht eingelesen."},
    };
    for (const auto& f : files) {
        // One separator fewer than fields: 72 semicolons make 73 empty fields.
        TImportAssi2a step(Start(std::string(static_cast<size_t>(f.Fields - 1), ';') + "\n"));
        if (*f.Told != 0) Responder.AnswerButton("OK");
        Responder.AnswerModal(mrOk);
        step.btnWeiterClick(&step.btnWeiter);
        EXPECT_TRUE(Responder.AllAnswered()) << f.Fields;
        // The silent case has to come first in the table, since Texts() keeps the messages of
        // earlier windows.
        if (*f.Told == 0) {
            EXPECT_TRUE(Responder.Texts().empty()) << f.Fields;
        } else {
            ASSERT_FALSE(Responder.Texts().empty());
            EXPECT_EQ(Responder.Texts().back(), f.Told);
        }
    }

    // Fixed widths: 71 breaks make 72 columns; a 72nd break is not set, and the operator hears so.
    TImportAssi2b fixed(Start(std::string(800, 'x') + "\n", 0), 8);
    // Sets breaks at 2, 12, 22 and so on up to 702, the 71st. The one tried at 790 still lies
    // inside the 800 characters, so only the limit can refuse it.
    for (int b = 0; b < AssistMaxBreaks; ++b)
        fixed.ClickCharacter(2 + 10 * b, false);
    const size_t told = Responder.Texts().size();
    Responder.AnswerButton("OK");
    fixed.ClickCharacter(790, false);
    ASSERT_EQ(Responder.Texts().size(), told + 1);
    EXPECT_EQ(Responder.Texts().back(),
              "Der Assistent liest h\xF6"
              "chstens 72 Spalten: die Linie vor Zeichen 790 wird nicht gesetzt, die "
              "72. Spalte reicht bis zum Ende der Zeile.");
    EXPECT_EQ(SortedBreaks(fixed.Breaks).size(), static_cast<size_t>(AssistMaxBreaks));
    // The refused click must not push out an earlier break: the last is still 2 + 10 * 70 = 702.
    EXPECT_EQ(fixed.Result.Breaks.back(), 2 + 10 * (AssistMaxBreaks - 1));
    Responder.AnswerModal(mrOk);
    fixed.btnWeiterClick(&fixed.btnWeiter);
    EXPECT_EQ(fixed.ModalResult(), mrOk);
}

TEST_F(TAssistTest, StepThreeWantsTheDateNotation) {
    TImportAssist3Data data;
    data.FileName = Start("CALL DATE\nDL1AB010299\n").FileName;
    data.ColumnCount = 2;
    NameAssistColumns(data.Columns, 2);
    TImportAssi3b step;
    step.Fill(data);
    // A break at 6 cuts the lines into "CALL " and "DATE", then "DL1AB" and "010299".
    step.ShowBreaks({6});
    step.FieldLists[9]->SetItemIndex(1); // "Datum" is column 2
    // The first click on btnEnde finds a date column without a notation: it shows the message,
    // leaves the window open and has column 2 selected in eNummer.
    Responder.AnswerButton("OK");
    step.btnEndeClick(&step.btnEnde);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Bestimmen Sie die Schreibweise des Datums im Auswahlfeld \"Format\"!");
    EXPECT_EQ(step.ModalResult(), mrNone);
    EXPECT_EQ(step.eNummer.ItemIndex(), 1);
    step.eFormat.SetItemIndex(4); // "01.02.1999"
    step.eFormatChange(&step.eFormat);
    // The column keeps the first eight characters of the chosen entry.
    EXPECT_EQ(ForeignFieldPicture(step.Columns[1]), "01.02.19");
    EXPECT_EQ(step.Columns[1].FieldType, 'd');
    step.btnEndeClick(&step.btnEnde);
    EXPECT_EQ(step.ModalResult(), mrOk);

    // Names now come from the first line, cut at the breaks; column 1 is five characters wide, so
    // its name keeps the trailing blank.
    step.eErste.SetChecked(true);
    step.eErsteClickBreaks(&step.eErste);
    EXPECT_EQ(ForeignFieldName(step.Columns[0]), "CALL ");
}

class TDriverTest : public TImportTest {};

TEST_F(TDriverTest, CancelledChoiceGivesFalseAndCancelled) {
    Responder.AnswerModal(mrCancel);
    // Starts at the opposite of the expected value, so the check proves that the call wrote it.
    bool notCancelled = true;
    EXPECT_FALSE(ImportLogbookFile(0, 0, notCancelled));
    EXPECT_FALSE(notCancelled);
}

TEST_F(TDriverTest, DbfOfNoKnownFormatOpensTheAssignmentBeforeReading) {
    std::string dbf(32, '\0');
    // File header of 32 bytes, one field descriptor of 32 and the end mark 0x0D: the data starts
    // at byte 65. A record is the deletion flag plus 6 characters, 7 bytes.
    const uint16_t header = 32 + 32 + 1;
    const uint16_t length = 1 + 6;
    const int32_t count = 2;
    dbf[0] = 3;
    std::memcpy(&dbf[4], &count, 4);
    std::memcpy(&dbf[8], &header, 2);
    std::memcpy(&dbf[10], &length, 2);
    std::string descriptor(32, '\0');
    // Ten letters leave byte 10 of the zero-filled descriptor as the terminator of the name.
    std::memcpy(&descriptor[0], "RUFZEICHEN", 10);
    descriptor[11] = 'C';
    descriptor[16] = 6;
    dbf += descriptor + "\x0d" + " DL1AB " + " K1AB  ";
    WriteFile("log.dbf", dbf);

    // Static, so the lambda can write it without a capture. The separate assignment resets it when
    // the test is repeated in one process; -1 means the hook never ran.
    static int rowsWhenAssigned = -1;
    rowsWhenAssigned = -1;
    ImportFieldAssignmentHook = [] { rowsWhenAssigned = CurrentProject->Logbook.QsoCount; };
    Responder.AnswerFile(Dir.File("log.dbf"));
    Responder.AnswerModal(mrOk); // "LogbuchFrage": another program
    bool notCancelled = false;
    ASSERT_TRUE(ImportLogbookFile(11, 0, notCancelled));
    EXPECT_TRUE(notCancelled);
    // 0 rather than -1 or 2: the assignment came up, and before any record was read in.
    EXPECT_EQ(rowsWhenAssigned, 0);
    EXPECT_EQ(CurrentProject->Logbook.LayoutType, 1);
    // Rows keep the record as it stands in the file, with the blank deletion flag in front and the
    // padding behind.
    EXPECT_EQ(Rows(), (std::vector<std::string>{" DL1AB ", " K1AB  "}));
    EXPECT_EQ(ProjectLong(2386), 1);
    EXPECT_EQ(ImportColumnName(CurrentProject->Logbook.FieldTable[0]), "CALL");
}

TEST_F(TDriverTest, AdifFileIsReadAndTheDefinitionStored) {
    WriteFile("log.adi", "<CALL:5>DL1AB<BAND:3>20m<EOR>\n");
    Responder.AnswerFile(Dir.File("log.adi"));
    bool notCancelled = false;
    ASSERT_TRUE(ImportLogbookFile(11, 0, notCancelled));
    EXPECT_EQ(AssignmentShown, 1); // by the ADIF reader itself
    EXPECT_EQ(Rows(), (std::vector<std::string>{"DL1AB;20m"}));
    const int32_t number = CurrentProject->ProjectNumber;
    // Reads the project record back from the file, so the checks below see what was stored and not
    // what was left in memory.
    ProjectFile->ReadFind(1, LongToKey5(number));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(CurrentProject->Logbook.LayoutType, 7);
    EXPECT_EQ(ImportFormatName(CurrentProject->Logbook), "ADIF");
    EXPECT_EQ(ProjectLong(2158), 1);
}

TEST_F(TDriverTest, StoppedReadKeepsTheNewDefinition) {
    WriteFile("log.adi", "<CALL:5>DL1AB<BAND:3>20m<EOR>\n");
    // Set before the call, so the read stops before its first row; the driver still returns true.
    ImportCancelFlag = true;
    Responder.AnswerFile(Dir.File("log.adi"));
    bool notCancelled = false;
    EXPECT_TRUE(ImportLogbookFile(11, 0, notCancelled));
    // The flag is global and would stop the reads of later tests. The check above is an EXPECT, so
    // this line is reached even when it fails.
    ImportCancelFlag = false;
    EXPECT_TRUE(Rows().empty());
    ProjectFile->ReadFind(1, LongToKey5(CurrentProject->ProjectNumber));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(CurrentProject->Logbook.LayoutType, 7);
    EXPECT_EQ(ImportSourceFileName(CurrentProject->Logbook), Dir.File("log.adi"));
    EXPECT_EQ(ProjectLong(2158), 0);
}

} // namespace
