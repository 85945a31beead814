// The statistics text files and the band diagram's placing.
#include "stats/stattextexport.h"

#include "tests/stats/stat_logbook_fixture.h"

#include <fstream>
#include <sstream>

namespace {

// Exports statistics to one text file of worked and one of confirmed entities, and checks names,
// contents and questions against a scripted operator. Answers are queued in Responder before the
// export and used up in the order in which the dialogs come, so a test has to queue them in that
// order. The written files are then read back whole and searched. The last test stands apart and
// checks the placing of the diagram's bars without any file.
std::string ReadFile(const std::string& name) {
    // Binary mode keeps "\r\n" as it was written, which a check below relies on. A file that does
    // not exist reads as an empty string.
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TStatTextExportTest : public TStatLogbookTest {};

TEST_F(TStatTextExportTest, FileNamesSplitAtTheFirstDotOfTheName) {
    struct TCase {
        const char* Chosen;
        const char* Worked;
        const char* Confirmed;
    };
    // The addition goes before the first dot of the file name, so "a.b.c" splits after "a". Dots
    // in the directory do not count, as "/home/op.x/" shows.
    const TCase cases[] = {
        {"dxcc.txt", "dxcc_gearbeitet.txt", "dxcc_bestaetigt.txt"},
        {"liste", "liste_gearbeitet", "liste_bestaetigt"},
        {"a.b.c", "a_gearbeitet.b.c", "a_bestaetigt.b.c"},
        {"/home/op.x/dxcc.txt", "/home/op.x/dxcc_gearbeitet.txt", "/home/op.x/dxcc_bestaetigt.txt"},
    };
    for (const TCase& c : cases) {
        std::string worked, confirmed;
        StatTextFileNames(c.Chosen, worked, confirmed);
        EXPECT_EQ(worked, c.Worked) << c.Chosen;
        EXPECT_EQ(confirmed, c.Confirmed) << c.Chosen;
    }
}

TEST_F(TStatTextExportTest, WorkedFileListsEveryEntityConfirmedFileOnlyConfirmedOnes) {
    TQso dl;
    dl.Qsl = "J";
    AddCounted(dl);
    TQso f;
    f.Call = "F5ABC";
    f.Prefix = "F";
    AddCounted(f);
    Responder.AnswerFile(Dir.Path() + "dxcc.txt");
    Responder.AnswerButton("OK");
    EXPECT_TRUE(ExportStatTextFiles(StatDxcc, 3, "Xzz0", "Xzzzzzzzz"));
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Dateien erstellt!"});
    const std::string worked = ReadFile(Dir.Path() + "dxcc_gearbeitet.txt");
    const std::string confirmed = ReadFile(Dir.Path() + "dxcc_bestaetigt.txt");
    EXPECT_NE(worked.find("DL"), std::string::npos);
    EXPECT_NE(worked.find("F "), std::string::npos);
    EXPECT_NE(worked.find("\r\n"), std::string::npos);
    EXPECT_NE(confirmed.find("DL"), std::string::npos);
    // The blank after F keeps the search from finding an F inside another word.
    EXPECT_EQ(confirmed.find("F "), std::string::npos) << "worked, never confirmed";
    // Two entities give two line ends, so the file has no heading line.
    EXPECT_EQ(std::count(worked.begin(), worked.end(), '\n'), 2);
}

TEST_F(TStatTextExportTest, LocatorAsksForSubsquaresAndCancelWritesNothing) {
    TQso q;
    q.Locator = "JO62QM";
    AddCounted(q);
    // The question about subsquares comes before the file dialog, and the last "OK" is for the
    // closing message.
    Responder.AnswerButton("&Ja");
    Responder.AnswerFile(Dir.Path() + "loc.txt");
    Responder.AnswerButton("OK");
    EXPECT_TRUE(ExportStatTextFiles(StatLocator, 3, "Mzz0", "Mzzzzzzzz"));
    EXPECT_EQ(Responder.Texts().front(), "Auch Kleinstfelder auflisten?");
    EXPECT_NE(ReadFile(Dir.Path() + "loc_gearbeitet.txt").find("JO62QM"), std::string::npos);

    Responder.AnswerButton("&Nein");
    Responder.AnswerFile(Dir.Path() + "sq.txt");
    Responder.AnswerButton("OK");
    EXPECT_TRUE(ExportStatTextFiles(StatLocator, 3, "Mzz0", "Mzzzzzzzz"));
    const std::string squares = ReadFile(Dir.Path() + "sq_gearbeitet.txt");
    EXPECT_NE(squares.find("JO62"), std::string::npos);
    EXPECT_EQ(squares.find("JO62QM"), std::string::npos);

    // An empty file name stands for the cancelled dialog. A DXCC export asks nothing about
    // subsquares, so this one answer is enough.
    Responder.AnswerFile("");
    EXPECT_FALSE(ExportStatTextFiles(StatDxcc, 3, "Xzz0", "Xzzzzzzzz")) << "dialog cancelled";
}

TEST_F(TStatTextExportTest, FilesOfAnEarlierExportAreReplacedOnlyAfterAsking) {
    TQso dl;
    AddCounted(dl);
    Responder.AnswerFile(Dir.Path() + "dxcc.txt");
    Responder.AnswerButton("OK");
    ASSERT_TRUE(ExportStatTextFiles(StatDxcc, 3, "Xzz0", "Xzzzzzzzz"));
    const std::string first = ReadFile(Dir.Path() + "dxcc_gearbeitet.txt");
    // A second entity is counted after the first export, so a replaced file would differ from the
    // text kept in "first".
    TQso f;
    f.Call = "F5ABC";
    f.Prefix = "F";
    AddCounted(f);

    // The question names the files that would be replaced, not the one chosen; "Nein" returns to the
    // dialog, whose cancel writes nothing.
    Responder.AnswerFile(Dir.Path() + "dxcc.txt");
    Responder.AnswerButton("&Nein");
    Responder.AnswerFile("");
    EXPECT_FALSE(ExportStatTextFiles(StatDxcc, 3, "Xzz0", "Xzzzzzzzz"));
    EXPECT_EQ(Responder.Texts().back(),
              "dxcc_gearbeitet.txt und dxcc_bestaetigt.txt existieren bereits. Ersetzen?");
    EXPECT_EQ(ReadFile(Dir.Path() + "dxcc_gearbeitet.txt"), first);

    Responder.AnswerFile(Dir.Path() + "dxcc.txt");
    // "&Ja" allows the replacement, and the "OK" after it closes the closing message.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    EXPECT_TRUE(ExportStatTextFiles(StatDxcc, 3, "Xzz0", "Xzzzzzzzz"));
    EXPECT_NE(ReadFile(Dir.Path() + "dxcc_gearbeitet.txt").find("F "), std::string::npos);
}

TEST_F(TStatTextExportTest, DiagramPairsLieThreeBarWidthsApart) {
    int u = 0;
    // Four pairs take three bar widths each and two more are left over, so the width is 700 / (3 *
    // 4 + 2) = 50 and the pairs begin at 50, 200, 350 and 500. The bar width comes back through
    // the last argument.
    const std::vector<int> lefts = DiagramPairLefts(700, 4, u);
    EXPECT_EQ(u, 700 / 14);
    EXPECT_EQ(lefts, (std::vector<int>{u, 4 * u, 7 * u, 10 * u}));
    EXPECT_TRUE(DiagramPairLefts(700, 0, u).empty());
}

} // namespace
