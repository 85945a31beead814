// Texts of the contest chooser and module window, and the contest text files.
#include "contest/contestmodule.h"
#include "contest/contesttext.h"
#include "core/settings.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

// The chooser hands on only a text, so each one must lead back to its contest's character code.
// Code 0 is a real contest here (UKW- ContestLog) and -1 means no match, so a caller has to
// compare with -1 and not test for zero.
TEST(ContestModule, ChooserTextsSelectTheirCode) {
    EXPECT_EQ(ContestCodeOfChoice("QSO-Party Juni 2005"), 'P');
    EXPECT_EQ(ContestCodeOfChoice("UKW- ContestLog"), 0);
    EXPECT_EQ(ContestCodeOfChoice("WAG-ContestLog"), 'W');
    EXPECT_EQ(ContestCodeOfChoice("DARC-Weihnachtswettbewerb"), 'X');
    EXPECT_EQ(ContestCodeOfChoice("K\xF6ln-Aachen - Herbstcontest"), 'K');
    EXPECT_EQ(ContestCodeOfChoice("Unknown"), -1);
    EXPECT_EQ(ContestChoices().size(), 28u);
}

// ProgLanguage is a global that picks the wording when the caption is built, so it is set before
// each group of checks and put back to 1 after the English one.
TEST(ContestModule, CaptionsPicturesRulesAndHelp) {
    ProgLanguage = 1;
    EXPECT_EQ(ContestModuleCaption('U'), "BOC-Liste");
    EXPECT_EQ(ContestModuleCaption(0), "VHF/UHF Contest-Liste");
    EXPECT_EQ(ContestModuleCaption('Z'), "IPARC-Contest -Liste");
    EXPECT_EQ(ContestModuleLook('V').Picture, "mvp.bmp");
    EXPECT_EQ(ContestModuleLook('3').CaptionLabel, "");
    EXPECT_EQ(ContestModuleLook('X').CaptionLabel, "DARC-Weihnachtswettbewerb");
    ProgLanguage = 0;
    EXPECT_EQ(ContestModuleCaption('U'), "BOC-List");
    ProgLanguage = 1;
    EXPECT_EQ(ContestRulesFileName('V'), "MVPR.RTF");
    // Code 0 shares its rules file with 'V'.
    EXPECT_EQ(ContestRulesFileName(0), "MVPR.RTF");
    EXPECT_EQ(ContestRulesFileName('W'), "WAGR.RTF");
    EXPECT_EQ(ContestRulesFileName('Q'), "schwaben.RTF");
    EXPECT_EQ(ContestModuleHelpTopic('W'), 310110031);
    EXPECT_EQ(ContestModuleHelpTopic('X'), 310110032);
    EXPECT_EQ(ContestModuleHelpTopic('B'), 310110029);
}

TEST(ContestModule, ListColumns) {
    ProgLanguage = 1;
    // The second argument is the sort order: 0 puts the name column first, 1 the start date.
    // Header and row must swap the same way, or values stand under the wrong title.
    EXPECT_EQ(ContestListHeader(0), PadStr(" Name", 26) + ";Datum (von);Datum (bis);Nr     ");
    EXPECT_EQ(ContestListHeader(1), "Datum (von);" + PadStr(" Name", 26) + ";Datum (bis);Nr     ");
    TContestHeaderRec h{};
    SetFieldStr(h.LogName, "MV 2005");
    h.LogNumber = 12;
    h.DateFrom = EncodeDayNumber(19, 3, 2005);
    // DateTo is still zero and shows as 13 blanks, the width of a date column ("19.03.2005" plus
    // three), so the number keeps its place.
    EXPECT_EQ(ContestListRow(h, 0), " MV 2005 ;19.03.2005   ;             ;    12 ");
    EXPECT_EQ(ContestListRow(h, 1), "19.03.2005   ; MV 2005 ;             ;    12 ");
    EXPECT_EQ(ContestListSortNames(), (std::vector<std::string>{"Name", "Datum"}));
}

TEST(ContestModule, DeleteQuestionIsCut) {
    EXPECT_EQ(ContestDeleteQuestion("Test"), "Eintrag Test l\xF6schen?");
    EXPECT_EQ(ContestDeleteQuestion(std::string(25, 'N')), "Eintrag " + std::string(25, 'N') + " l\xF6schen?");
    // Both long results have 42 characters. With 25 letters, 8 + 25 + 9 just fits; with 40, the
    // name stops at 33 and only the blank of the closing words remains.
    EXPECT_EQ(ContestDeleteQuestion(std::string(40, 'N')), "Eintrag " + std::string(33, 'N') + " ");
}

TEST(ContestModule, NoteFileNamesStayInTheDataDirectory) {
    struct TCase {
        std::string LogName, Expected;
    };
    const TCase cases[] = {
        {"MVP 2005", "MVP 2005.TXT"},
        {"../../etc/passwd", "etcpasswd.TXT"},
        {"Log (2) /\\ K\xF6ln", "Log 2  Kln.TXT"},
        {"A+B-C_D", "A+B-C_D.TXT"},
        {"///", "Contest.TXT"},
        {"", "Contest.TXT"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ContestNoteFileName(c.LogName), c.Expected) << c.LogName;
    TTempDir dir;
    DataDirectory = dir.Path();
    EXPECT_EQ(ContestDataFilePath("notes.TXT"), dir.File("notes.TXT"));
    // Only the part after the last slash or backslash counts, so a stored path with folders or a
    // drive still ends up in the data directory; a bare ".." gives an empty path.
    EXPECT_EQ(ContestDataFilePath("../../x.TXT"), dir.File("x.TXT"));
    EXPECT_EQ(ContestDataFilePath("C:\\old\\x.TXT"), dir.File("x.TXT"));
    EXPECT_EQ(ContestDataFilePath(".."), "");
    // The directory is a global too and must not keep pointing at this test's folder.
    DataDirectory.clear();
}

TEST(ContestText, EachNoteInsertsANewFirstLine) {
    TTempDir dir;
    const std::string path = dir.File("Test.TXT");
    const std::string first = ContestNoteLine(EncodeDayNumber(1, 2, 2005), HMSToSeconds(9, 5, 0), "DL1ABC");
    EXPECT_EQ(first, "01.02.2005 09:05 DL1ABC     > ");
    EXPECT_EQ(ContestNoteCaretPosition(), 30);
    // The caret belongs right behind "> ": 17 characters of date and time, 11 for the padded call
    // and 2 for the mark make 30.
    EXPECT_EQ(static_cast<int>(first.size()), ContestNoteCaretPosition());
    ASSERT_TRUE(InsertContestNoteLine(path, first + "QRM"));
    const std::string second = ContestNoteLine(EncodeDayNumber(1, 2, 2005), HMSToSeconds(9, 7, 0), "");
    ASSERT_TRUE(InsertContestNoteLine(path, second));
    std::string text;
    ASSERT_TRUE(ReadTextFile(path, text));
    // The newest note stands on top, and each line gets its own CR LF.
    EXPECT_EQ(text, second + "\r\n" + first + "QRM\r\n");
    EXPECT_FALSE(InsertContestNoteLine(dir.File("missing/x.TXT"), first));
}

TEST(ContestText, LinesSplitAtEveryLineEnd) {
    EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // CR LF counts as one line end, and the last one opens no further line, so two of them give
    // "a" and one empty line.
    EXPECT_EQ(SplitTextLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(SplitTextLines("").empty());
}

TEST(ContestText, RulesShowAsPlainText) {
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                            "{\\*\\generator Writer;}\\pard\\f0\\fs20 Regeln des \\b MV\\b0 -Contests\\par\n"
                            "Punkte: 1 pro QSO\\tab Gr\\'fc\\'dfe \\{x\\}\\par}";
    // Font table, colour table and the \* group vanish with their contents. The blank after a
    // control word belongs to it, so "\b0 -Contests" joins up with "MV"; the raw newline after
    // \par adds nothing. The expected text is split after \xDF because the following "e" would be
    // read as another hex digit.
    EXPECT_EQ(RtfToPlainText(rtf), "Regeln des MV-Contests\r\nPunkte: 1 pro QSO\tGr\xFC\xDF"
                                   "e {x}\r\n");
    // Text without the rich text opening comes back unchanged.
    EXPECT_EQ(RtfToPlainText("plain text\r\n"), "plain text\r\n");
    // Damaged rich text ends without reading past its end.
    for (const std::string& bad : {std::string("{\\rtf1 \\'"), std::string("{\\rtf1 \\'4"), std::string("{\\rtf1}}}x\\"),
                                   std::string("{\\rtf1{\\*")})
        RtfToPlainText(bad);
}
