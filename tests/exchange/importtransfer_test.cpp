// The pure rules of the import: other loggers' QSL marks, the SWISSLOG name and QTH, and what the
// import window accepts as the source's program file.
#include "exchange/importtransfer.h"
#include "exchange/importwindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A blank mark is compared as an empty text; a string made of one zero byte would not equal "".
std::string Mark(char c) {
    return c == '\0' ? std::string() : std::string(1, c);
}

TEST(TQslMarkTest, ForeignMarksBecomeOwnMarks) {
    const struct {
        char Sent, Received;
        bool Hamlog;
        const char* WantSent;
        const char* WantReceived;
    } cases[] = {
        {'\0', '2', false, "Y", ""}, {'\0', '4', false, "Y", "J"},      {'x', '\0', false, "J", ""},
        {'Y', 'Y', false, "J", "J"}, {'N', 'N', false, "N", "N"},       {'-', 'f', false, "N", "N"},
        {'A', '\0', false, "S", ""}, {'\xB9', '\xB9', false, "S", "J"}, {'\0', '+', false, "S", "J"},
        {'\0', '3', false, "S", ""}, {'\0', 'E', false, "", "J"},       {'\0', '\0', false, "", ""},
        {'S', 'Q', false, "S", "Q"}, // unknown marks stay
        {'A', 'J', true, "S", ""},   {'J', 'E', true, "J", "J"},        {'N', 'N', true, "N", "N"},
        {'x', '2', true, "x", "2"}, // the HAMLOG rule replaces nothing else
    };
    for (const auto& c : cases) {
        char sent = c.Sent, received = c.Received;
        // Both marks are changed in place, and one can set the other: a received 2 with no sent
        // mark becomes sent Y and is cleared itself, while 4 gives Y and J. Under the HAMLOG rule
        // a received J becomes blank but a sent J stays.
        TranslateQslMarks(sent, received, c.Hamlog);
        EXPECT_EQ(Mark(sent), c.WantSent) << int(c.Sent) << "/" << int(c.Received) << " hamlog " << c.Hamlog;
        EXPECT_EQ(Mark(received), c.WantReceived) << int(c.Sent) << "/" << int(c.Received);
    }
}

TEST(TSwisslogTest, NameAndQthAreSplitWhereTheQthIsEmpty) {
    const struct {
        const char* Name;
        const char* Qth;
        const char* WantName;
        const char* WantQth;
    } cases[] = {
        {"Hans, Berlin", "", "Hans", " Berlin"},
        {"Hans Berlin", "", "Hans", "Berlin"},
        {"Hans", "", "Hans", ""},
        {"Hans, Otto", "Berlin", "Hans Otto", "Berlin"},
        {"", "", "", ""},
        {"Hans,Otto,Berlin", "", "Hans", "Otto,Berlin"},
    };
    for (const auto& c : cases) {
        std::string name = c.Name, qth = c.Qth;
        // With an empty QTH the name is split at its first comma, or at the blank if it has no
        // comma. The comma is dropped but a blank after it stays, hence " Berlin". With a QTH
        // given nothing is split, and the comma is only taken out of the name.
        SplitSwisslogNameQth(name, qth);
        EXPECT_EQ(name, c.WantName) << c.Name;
        EXPECT_EQ(qth, c.WantQth) << c.Name;
    }
}

TEST(THamlogQuestionTest, LinesAreSeparatedAsShown) {
    // The replacements named here are those of the HAMLOG rows above, such as A to S. The bare \r
    // inside and the \r\n before the question are part of the expected text. The literal is broken
    // after \xDF because the e that follows is a hex digit.
    EXPECT_EQ(HamlogQuestionText(), "Quorvante ersetzt die Zeichen f\xFCr eingegangene QSL:\r"
                                    "   J (bisher) bleibt frei\r"
                                    "   N (bisher) bleibt N\r"
                                    "   E (bisher) wird zu J.\r"
                                    "Au\xDF"
                                    "erdem wird f\xFCr ausgehende QSL ersetzt: A (bisher) zu S .\r\n"
                                    "Soll Quorvante diese Ersetzung durchf\xFChren?");
}

TEST(TImportSourceFileTest, ProgramFilesAreComparedWithoutCase) {
    const struct {
        int Index;
        const char* File;
        bool Accepted;
    } cases[] = {
        {isZalix98, "zalix.exe", true},     {isZalix2000, "ZALIX.EXE", true},
        {isZalix99, "zalix32.exe", false},  {isQuorvante2, "Quorvante.exe", true},
        {isQuorvante2, "zalix.exe", false}, {isZalix32, "ZALIX32.exe", true},
        {isWinHam, "LOG.TXT", true},        {isWinHam, "log.tmp", true},
        {isWinHam, "CALL.TMP", false},      {isAdif, "anything.adi", true},
        {isOtherLogbook, "x.dbf", true},
    };
    // The whole name counts, not just the extension: isWinHam takes LOG.TMP and LOG.TXT but not
    // CALL.TMP.
    for (const auto& c : cases)
        EXPECT_EQ(ImportFileMatches(c.Index, c.File), c.Accepted) << c.Index << " " << c.File;
    EXPECT_EQ(WrongImportFileText(isZalix99), "Datei Zalix.EXE nicht gefunden!");
    EXPECT_EQ(WrongImportFileText(isWinHam), "Datei LOG.TMP oder LOG.TXT nicht gefunden!");
    EXPECT_EQ(WrongImportFileText(isZalix32), "Datei ZALIX32.EXE nicht gefunden!");
    EXPECT_EQ(WrongImportFileText(isQuorvante2), "Datei QUORVANTE.EXE nicht gefunden!");
    EXPECT_EQ(ImportDialogTitle(isWinHam), "Wo befindet sich die Winham-Datei LOG.TMP oder LOG.TXT?");
    EXPECT_EQ(ImportDialogTitle(isAdif), "Wo befindet sich die ADIF-Datei ?");
}

TEST(TImportSourceFileTest, PathsSplitAtTheLastSeparator) {
    std::string dir, file;
    // The separator belongs to neither part. Slash and backslash both count, and the folder keeps
    // the kind it had.
    SplitImportPath("/home/op/winham/LOG.TXT", dir, file);
    EXPECT_EQ(dir, "/home/op/winham");
    EXPECT_EQ(file, "LOG.TXT");
    SplitImportPath("C:\\ZALIX\\ZALIX.EXE", dir, file);
    EXPECT_EQ(dir, "C:\\ZALIX");
    EXPECT_EQ(file, "ZALIX.EXE");
    // The variables still hold the previous result, so the call has to empty dir itself where
    // there is no separator.
    SplitImportPath("ZALIX.EXE", dir, file);
    EXPECT_EQ(dir, "");
    EXPECT_EQ(file, "ZALIX.EXE");
}

} // namespace
