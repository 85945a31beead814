// The file side of the output menu: base names made from the own call, the items enabled by the
// definition, the texts of each file output, and writing the files.
#include "contest/contestcover.h"
#include "contest/contestoutput.h"
#include "contest/contesttext.h"
#include "tests/contest/contestoutput_fixture.h"

#include <filesystem>

// Checks how output names, menu items and files follow from the own call, the output number and
// the contest definition. The first two tests need no log; the name test changes the global
// OwnCall and puts it back at the end. The file tests build a log, close its QSO file and let
// WriteContestOutputFile do the whole job on a path in the test directory, judging it by its
// result code and the file's content.
TEST(ContestOutputName, BaseNameKeepsOnlyFileNameCharacters) {
    struct TCase {
        const char* Call;
        const char* Base;
    };
    // A slash becomes an underscore, while dots, backslashes and the non-ASCII byte are dropped:
    // "../../etc" loses its four dots and keeps two underscores. If nothing is left, as with "..",
    // the name is "Contest".
    const TCase cases[] = {
        {"DL1ABC", "DL1ABC"},   {"DL1ABC/P", "DL1ABC_P"},   {"PA/DL1ABC/MM", "PA_DL1ABC_MM"},
        {"../../etc", "__etc"}, {"DL1-ABC\\x", "DL1-ABCx"}, {"", "Contest"},
        {"..", "Contest"},      {"DK0\xD8X", "DK0X"},
    };
    const std::string saved = OwnCall;
    for (const TCase& c : cases) {
        OwnCall = c.Call;
        EXPECT_EQ(OutputBaseName(), c.Base) << c.Call;
    }
    OwnCall = "DL1ABC/P";
    EXPECT_EQ(ContestOutputFileName(7), "DL1ABC_P.SUM");
    EXPECT_EQ(ContestOutputQuestion(7), "Geben Sie im folgenden Dialog an, wohin die E-Log - Deckblattdatei "
                                        "DL1ABC_P.SUM gespeichert werden soll.");
    EXPECT_EQ(ContestOutputCreatedText(10), "Datei DL1ABC_P.ADI wurde erstellt.");
    EXPECT_EQ(ContestCannotCreateText("/x/DL1ABC_P.ADI"),
              "Die Datei /x/DL1ABC_P.ADI konnte nicht erstellt werden.");
    OwnCall = saved;
}

TEST(ContestOutputName, MenuItemsFollowTheOutputsOfTheDefinition) {
    TContestDefinition d;
    for (int e = 1; e <= 7; ++e)
        d.Outputs.set(static_cast<size_t>(e));
    int separators = 0;
    for (const TContestOutputItem& item : ContestOutputItems()) {
        if (item.Caption[0] == 0) {
            ++separators;
            continue;
        }
        const std::string caption = item.Caption;
        // With outputs 1 to 7 set, these three captions are the only ones expected to be disabled.
        const bool expected = caption != "Cabrillo-Datei" && caption != "E-Log Band-Liste" &&
                              caption != "Papierlog - Multi-Checkliste";
        EXPECT_EQ(ContestOutputEnabled(item, d), expected) << caption;
    }
    EXPECT_EQ(separators, 3);
    // "E-Log Gesamtdatei" stays enabled without any output.
    d.Outputs.reset();
    EXPECT_TRUE(ContestOutputEnabled(ContestOutputItems().front(), d));
    EXPECT_STREQ(ContestOutputItems().front().Caption, "E-Log Gesamtdatei");

    // Which outputs show a message and the viewer.
    EXPECT_FALSE(ContestFileOutput(7)->SuccessMessage);
    EXPECT_TRUE(ContestFileOutput(7)->Viewer);
    EXPECT_TRUE(ContestFileOutput(10)->SuccessMessage);
    EXPECT_FALSE(ContestFileOutput(10)->Viewer);
    // Number 5 goes to the printer, so the file output lookup has no entry for it and returns
    // null.
    EXPECT_EQ(ContestFileOutput(5), nullptr);
    EXPECT_TRUE(IsContestPrinterOutput(5));
    EXPECT_FALSE(IsContestFileOutput(3));
}

namespace {

class TContestOutputFileTest : public TContestOutputTest {};

} // namespace

TEST_F(TContestOutputFileTest, WholeFileIsTheCoverFollowedByTheElogList) {
    NewLog('T');
    TQso q;
    q.Call = "DK0XYZ";
    AddQso(q);
    const TContestDefinition d = DokDefinition();
    // The expected parts are written while the QSO file is still open. It is closed afterwards
    // because WriteContestOutputFile opens and closes the file itself.
    std::string cover, list;
    WriteStdSummary(&cover, nullptr, 1, 1, 1.0L, d);
    ASSERT_FALSE(WriteStdQsoList(QsoListELog, &list, nullptr, 1, 1, 1.0L, d));
    CloseContestQsoFile();
    QsoFileOpen = false;

    const std::string path = Dir.File("DL1ABC.TXT");
    EXPECT_EQ(WriteContestOutputFile(13, path, d), TContestFileResult::Complete);
    std::string text;
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_EQ(text, cover + list);
    EXPECT_NE(list.find("DK0XYZ"), std::string::npos);
    // Blank lines must carry the five-space margin too, since a shorter line would give a shorter
    // string and fail.
    for (const std::string& line : Lines(text))
        EXPECT_EQ(line.substr(0, 5), "     ");
    // The QSO file is closed again.
    EXPECT_EQ(ContestLogFile, nullptr);

    const std::string sum = Dir.File("DL1ABC.SUM");
    EXPECT_EQ(WriteContestOutputFile(7, sum, d), TContestFileResult::Complete);
    ASSERT_TRUE(ReadTextFile(sum, text));
    EXPECT_EQ(text, cover);
}

TEST_F(TContestOutputFileTest, AFileThatCannotBeCreatedWritesNothing) {
    NewLog('T');
    CloseContestQsoFile();
    QsoFileOpen = false;
    // A directory under the target name makes creating the file fail although its parent exists;
    // the second call below covers the missing parent.
    std::filesystem::create_directory(Dir.File("taken.ADI"));
    EXPECT_EQ(WriteContestOutputFile(10, Dir.File("taken.ADI"), DokDefinition()),
              TContestFileResult::NotCreated);
    EXPECT_EQ(WriteContestOutputFile(10, Dir.File("missing/x.ADI"), DokDefinition()),
              TContestFileResult::NotCreated);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("missing")));
}
