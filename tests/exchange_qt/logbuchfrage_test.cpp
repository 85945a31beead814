/*
 * Exercises the dialogs that find and choose a logbook for import, plus the text viewer, with
 * scripted answers in place of a user. A TLogbookSearch carries the outcome: the question
 * functions open a modal window and write format, file or flags into it. Their answers are queued
 * on Responder before the call that opens the dialog or message. Other tests build a window
 * directly, set its controls and call its handlers, so no modal loop runs.
 */
#include "datafiles/cataloglists.h"
#include "exchange/logbuchfrage.h"
#include "exchange/textviewer.h"
#include "tests/support/engine_fixture.h"

#include <QRadioButton>

#include <sys/stat.h>

#include <fstream>

namespace {

class TQuestionTest : public TEngineTest {};

} // namespace

TEST_F(TQuestionTest, LogbuchFrage2WithoutAChoiceGivesZalix2000) {
    TLogbuchFrage2 window;
    EXPECT_EQ(window.ChosenFormat(), "ZALIX2000");
    window.rbZalix99.SetChecked(true);
    EXPECT_EQ(window.ChosenFormat(), "ZALIX99");
    window.rbQuorvante2.SetChecked(true);
    EXPECT_EQ(window.ChosenFormat(), "QUORVANTE");

    TLogbookSearch search;
    Responder.AnswerModal(1);
    EXPECT_EQ(AskZalixVariant(search), 1);
    EXPECT_EQ(search.FormatName, "ZALIX2000");
    // Preset to something other than the ZALIX2000 default, so a cancelled question that still
    // wrote its default would show up.
    search.FormatName = "ZALIX99";
    Responder.AnswerModal(2);
    EXPECT_EQ(AskZalixVariant(search), 2);
    EXPECT_EQ(search.FormatName, "ZALIX99");
}

TEST_F(TQuestionTest, LogbuchFrageGivesTheOptionsFormatOrTheNoProgramFlag) {
    TLogbuchFrage window;
    // Fatal on a mismatch, because the cases below index Options up to 10.
    ASSERT_EQ(window.Options.size(), 11u);
    struct TCase {
        int Option;
        const char* Format;
    } cases[] = {{0, "ZALIX98"}, {3, "QUORVANTE"}, {6, "SWISSLOG (DOS)"}, {9, "WIN-ZALIX32"}, {10, ""}};
    // Option 10 yields an empty name while NoLogbookProgram stays false, so an empty FormatName
    // alone does not mean that no program is used.
    for (const TCase& c : cases) {
        window.Options[static_cast<size_t>(c.Option)]->SetChecked(true);
        TLogbookSearch search;
        window.TakeAnswer(search);
        EXPECT_EQ(search.FormatName, c.Format) << c.Option;
        EXPECT_FALSE(search.NoLogbookProgram);
    }
    // An option is selected first to show that the check box overrides it: the name comes back
    // empty although option 2 is still set.
    window.Options[2]->SetChecked(true);
    window.cbKeinProgramm.SetChecked(true);
    EXPECT_FALSE(window.gbProgramm.Enabled());
    TLogbookSearch search;
    window.TakeAnswer(search);
    EXPECT_EQ(search.FormatName, "");
    EXPECT_TRUE(search.NoLogbookProgram);
    window.cbKeinProgramm.SetChecked(false);
    EXPECT_TRUE(window.gbProgramm.Enabled());
}

TEST_F(TQuestionTest, HitEntriesSplitAtTheirFirstColon) {
    std::string format;
    std::string file;
    // The file name holds a second colon; splitting at the last one would give the format
    // "ADIF:/home/op/logs/a".
    SplitHitEntry("ADIF:/home/op/logs/a:b.adi", format, file);
    EXPECT_EQ(format, "ADIF");
    EXPECT_EQ(file, "/home/op/logs/a:b.adi");
    // Reuses both strings, so results must replace the old contents rather than append to them.
    SplitHitEntry("WIN-ZALIX32:/data/", format, file);
    EXPECT_EQ(format, "WIN-ZALIX32");
    EXPECT_EQ(file, "/data/");
}

TEST_F(TQuestionTest, ChoosingAFoundLogbookTakesTheSelectedEntry) {
    TLogbookSearch search;
    search.HitList = {"ZALIX99:/x/LB990001.DAT", "HMLOG:/x/y:z.dbf"};
    Responder.AnswerModal(1);
    EXPECT_EQ(ChooseFoundLogbook(search), 1);
    // No entry selected: nothing taken.
    EXPECT_EQ(search.FormatName, "");
    EXPECT_EQ(search.FileName, "");

    TLogbuchauswahl window;
    // The double click alone closes the window with 1, the same result the scripted answer above
    // uses for acceptance.
    window.lbDateien.AddItem("A:b");
    window.lbDateien.DblClick();
    EXPECT_EQ(window.ModalResult(), 1);
}

TEST_F(TQuestionTest, ImportWayButtonsCloseWithTheirResults) {
    TOeffneImport window;
    // The results jump from 13 to 16, so they cannot be derived from the order of the buttons.
    EXPECT_EQ(window.btnDateiBekannt.ModalResult(), 11);
    EXPECT_EQ(window.btnVerzeichnisBekannt.ModalResult(), 12);
    EXPECT_EQ(window.btnProgrammBekannt.ModalResult(), 13);
    EXPECT_EQ(window.btnZalixBackup.ModalResult(), 16);
    EXPECT_EQ(window.btnQ2Backup.ModalResult(), 17);
    window.btnProgrammBekannt.Click();
    EXPECT_EQ(window.ModalResult(), 13);
}

TEST_F(TQuestionTest, DriveSearchReportsNothingFoundAndAddsTheHitsOfEverySearch) {
    const std::string root = Dir.File("drive");
    ::mkdir(root.c_str(), 0755);
    ::mkdir((root + "/sub").c_str(), 0755);
    TSucheFilterLB window;
    window.Liste.AddItem("ADIF");
    window.Liste.AddItem("QUORVANTE3");
    window.Drives.SetText(root);

    // Without a program chosen nothing is searched.
    window.btnSuchenClick(&window.btnSuchen);
    EXPECT_TRUE(Responder.Shown().empty());

    window.Liste.SetItemIndex(0);
    // Queued ahead of the click because the "nothing found" message appears inside the handler.
    Responder.AnswerButton("OK");
    window.btnSuchenClick(&window.btnSuchen);
    EXPECT_EQ(Responder.Texts(),
              std::vector<std::string>{"im angegebenen Laufwerk wurde keine Logbuchdatei gefunden!"});
    EXPECT_TRUE(window.btnSuchen.Enabled());
    EXPECT_FALSE(window.btnAnhalten.Enabled());
    EXPECT_EQ(window.DateiLabel.Caption(), "");

    // Placed one level down, so a hit proves that subdirectories are searched. The temporary
    // stream closes at the end of the statement, before the search starts.
    std::ofstream(root + "/sub/a.adi") << "x";
    window.btnSuchenClick(&window.btnSuchen);
    std::ofstream(root + "/LB300001.DAT") << "x";
    window.Liste.SetItemIndex(1);
    // A double click on a program starts the search just as the button does.
    window.ListeDblClick(&window.Liste);
    // The ADIF hit from the previous run is still listed, as hits accumulate across searches. Each
    // entry has the format:path form that SplitHitEntry takes apart.
    EXPECT_EQ(window.DatListe.Items(), (std::vector<std::string>{"ADIF:" + root + "/sub/a.adi",
                                                                 "QUORVANTE3:" + root + "/LB300001.DAT"}));
    EXPECT_EQ(window.Search.FormatName, "QUORVANTE3");
}

TEST_F(TQuestionTest, StopSetsTheFlagAndLetsTheWindowBeCancelled) {
    TSucheFilterLB window;
    // Puts the buttons by hand into the state of a running search, since no search is started
    // here.
    window.btnAnhalten.SetEnabled(true);
    window.btnAbbrechen.SetEnabled(false);
    window.btnAnhaltenClick(&window.btnAnhalten);
    EXPECT_TRUE(window.Search.StopFlag);
    EXPECT_TRUE(window.btnAbbrechen.Enabled());
    EXPECT_FALSE(window.btnAnhalten.Enabled());
}

TEST_F(TQuestionTest, SearchWindowListsTheCatalogueAndHandsTheChoiceBack) {
    TLogbookSearch search;
    Responder.AnswerModal(1);
    EXPECT_EQ(SearchLogbookOnDrive(search), 1);
    EXPECT_EQ(search.FormatName, "");
    EXPECT_EQ(ImportFormatFile, nullptr); // released again
}

TEST_F(TQuestionTest, ViewerReloadsOnlyWhenAskedTo) {
    const std::string path = Dir.File("v.txt");
    // Binary mode keeps each \r\n exactly as written on every platform.
    std::ofstream(path, std::ios::binary) << "a;bb;c\r\naaa;b;cc\r\n";
    TForm form;
    TKdTextFileViewer viewer(&form);
    EXPECT_EQ(viewer.RowCount(), 100);
    EXPECT_EQ(viewer.ColWidths(0), 10000);
    viewer.Setfilename(path);
    EXPECT_TRUE(viewer.IsOpen());
    viewer.ViewMode = 1;
    viewer.TextViewAlignColumns();
    // Each column is padded to its widest entry, here 3 and 2 characters, and the last one is left
    // unpadded: "a" gains two blanks, "c" none.
    EXPECT_EQ(viewer.Cells(0, 0), "a  |bb|c");
    EXPECT_EQ(viewer.Cells(0, 1), "aaa|b |cc");
    EXPECT_FALSE(viewer.TextViewHasSeparator());
    viewer.Setfilename(path); // the same name: no reload
    EXPECT_EQ(viewer.Cells(0, 0), "a  |bb|c");
    // Setting the open state again rereads the file even though it is already open, which discards
    // the aligned text and brings the semicolons back.
    viewer.SetIsOpen(true);
    EXPECT_EQ(viewer.Cells(0, 0), "a;bb;c");
    EXPECT_TRUE(viewer.TextViewHasSeparator());
    viewer.SetIsOpen(false);
    EXPECT_EQ(viewer.Cells(0, 0), "");
    EXPECT_FALSE(viewer.IsOpen());

    viewer.SetIsOpen(true);
    // Puts a break at character 4, counted from 1; the split marks it with a leading "|" in that
    // column.
    viewer.ColumnBreaks[1] = 4;
    viewer.TextViewSplitCharacters();
    // Column 0 keeps the whole line and each character gets its own column after it: the longest
    // line, "aaa;b;cc", has 8 characters, giving 9.
    EXPECT_EQ(viewer.ColCount(), 9);
    EXPECT_EQ(viewer.Cells(1, 1), "a");
    EXPECT_EQ(viewer.Cells(4, 1), "|;");
    EXPECT_EQ(viewer.Cells(4, 0), "|b");
    EXPECT_EQ(viewer.Cells(0, 0), "a;bb;c");
}
