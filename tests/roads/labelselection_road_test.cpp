// The QSO selection of the label printing ("Datenauswahl") under the operator's hands: after the
// columns of a list were changed in "Spalten", every title stands over its own field; and a design of
// another logbook lists, keeps, prints and marks that logbook's QSOs whatever logbook is current.
#include "tests/roads/label_road_fixture.h"

#include "labels/labelcolumns.h"
#include "labels/labeleinzel.h"
#include "datawin/logbuchwahl.h"
#include "labels/labelselect.h"
#include "labels/labelselectwin.h"
#include "tests/support/pdf_text.h"

#include <QAbstractItemView>

namespace {

const std::vector<TRoadQso> Logged = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
                                      {"OE1AA", "02.02.2024", "11:00:00", "Fritz"}};

// The text a list shows under the title on its first data row; "<no column>" when no title reads so.
std::string ShownUnder(const TStringGrid& grid, const std::string& title) {
    for (int col = 0; col < grid.ColCount(); ++col)
        if (TrimWhite(grid.Cells(col, 0)) == title) return TrimWhite(grid.Cells(col, grid.FixedRows()));
    return "<no column>";
}

// Every title of the list, trimmed.
std::vector<std::string> Titles(const TStringGrid& grid) {
    std::vector<std::string> titles;
    for (int col = 0; col < grid.ColCount(); ++col)
        titles.push_back(TrimWhite(grid.Cells(col, 0)));
    return titles;
}

class TLabelSelectionRoadTest : public TLabelRoadTest {
protected:
    // The operator clicks the entry of a list box.
    static void ClickEntry(TDragListBox& list, int index) {
        auto* view = qobject_cast<QAbstractItemView*>(list.Handle());
        ASSERT_NE(view, nullptr);
        int x = 0, y = 0;
        list.ItemCentre(index, x, y);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QApplication::processEvents();
    }
};

} // namespace

// "Datenauswahl": the first QSO is copied into the to-print list; "Spalten": in the list
// "auszudruckende Einträge" the first column is deleted, OK. Both lists then show each field under its
// own title: the call under "Call", the time under "Utc", and the deleted column nowhere.
TEST_F(TLabelSelectionRoadTest, ColumnsChangedInSpaltenKeepEveryFieldUnderItsTitle) {
    Seed(Logged);
    Prepare([&] { WriteTestLabelDesign(LogbookNumber); });
    StartProgram();

    bool reached = false;
    std::string removed;
    std::vector<std::string> titlesBefore, titlesAfter;
    struct TShown {
        std::string Call, Utc;
    } work, logbook;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(Tauswahlqso::Active, nullptr);
            Tauswahlqso& selection = *Tauswahlqso::Active;
            selection.Show();
            QApplication::processEvents();
            reached = true;
            Click(selection.btnLinksRechts);
            titlesBefore = Titles(selection.BrowRechts.Grid);

            Responder.AnswerModal(mrOk, [&] {
                ASSERT_NE(TListensetup::Active, nullptr);
                TListensetup& setup = *TListensetup::Active;
                setup.Show();
                QApplication::processEvents();
                PickFromList(setup.ComboWer, 1); // "auszudruckende Einträge"
                ASSERT_TRUE(setup.ListeRechtsQSO.Visible());
                ASSERT_FALSE(setup.ListeRechtsQSO.Items().empty());
                removed = setup.ListeRechtsQSO.Items()[0];
                ClickEntry(setup.ListeRechtsQSO, 0);
                Click(setup.BitBtn1); // "Löschen"
                Click(setup.btnEnde); // "OK"
            });
            Click(selection.btnSetup);

            titlesAfter = Titles(selection.BrowRechts.Grid);
            work = {ShownUnder(selection.BrowRechts.Grid, "Call"),
                    ShownUnder(selection.BrowRechts.Grid, "Utc")};
            logbook = {ShownUnder(selection.BrowLinks.Grid, "Call"),
                       ShownUnder(selection.BrowLinks.Grid, "Utc")};
            Click(selection.btnOK);
        });
        Click(w.lDatenauswahl);
    }));
    ASSERT_TRUE(reached) << "the selection window was not opened";
    EXPECT_NE(titlesAfter, titlesBefore) << "the column " << removed << " was not deleted";
    EXPECT_EQ(work.Call, "DL1AAA") << "to-print list; deleted: " << removed;
    EXPECT_EQ(work.Utc, "10:00") << "to-print list; deleted: " << removed;
    EXPECT_EQ(logbook.Call, "DL1AAA") << "logbook list";
    EXPECT_EQ(logbook.Utc, "10:00") << "logbook list";
    EXPECT_EQ(ReadBackLogbook(), Logged);
}

namespace {

class TOtherLogbookLabelRoadTest : public TLabelPrintRoadTest {
protected:
    // "Logbuch wechseln" of the main menu: the logbook of that name chosen in the list, OK.
    void SwitchLogbook(const std::string& name) {
        Responder.AnswerModal(mrOk, [name] {
            ASSERT_NE(TLogbuchwahl::Active, nullptr);
            TLogbuchwahl& choice = *TLogbuchwahl::Active;
            choice.Show();
            QApplication::processEvents();
            const std::vector<std::string> entries = choice.ListBox1.Items();
            int index = -1;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].rfind(name + "  (", 0) == 0) index = static_cast<int>(i);
            ASSERT_GE(index, 0) << name;
            choice.ListBox1.SetItemIndex(index);
            Click(choice.btnok);
        });
        Click(Main->menueLogWechseln);
    }

    // The calls the list shows in its column "Call", top to bottom.
    static std::vector<std::string> CallsOf(const TStringGrid& grid) {
        std::vector<std::string> calls;
        for (int col = 0; col < grid.ColCount(); ++col) {
            if (TrimWhite(grid.Cells(col, 0)) != "Call") continue;
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
                if (!TrimWhite(grid.Cells(col, row)).empty()) calls.push_back(TrimWhite(grid.Cells(col, row)));
        }
        return calls;
    }

    // The row of the list showing that call; -1 when none does.
    static int RowOf(const TStringGrid& grid, const std::string& call) {
        for (int col = 0; col < grid.ColCount(); ++col)
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
                if (TrimWhite(grid.Cells(col, row)) == call) return row;
        return -1;
    }

    // The QSL-sent mark of every QSO of that logbook by call, read back after the program's end.
    std::map<std::string, std::string> SentMarks(int32_t logbook) {
        const int32_t kept = LogbookNumber;
        LogbookNumber = logbook;
        std::map<std::string, std::string> marks;
        for (const auto& [call, sent] : ReadBackEach<std::pair<std::string, std::string>>(
                 [](std::pair<std::string, std::string>& q) {
                     GetQsoField(1, 2, 1, q.first);
                     GetQsoField(1, 13, 1, q.second);
                 }))
            marks[call] = sent;
        LogbookNumber = kept;
        return marks;
    }
};

} // namespace

// In the design's logbook "Funklog" the operator chooses DL1AAA for printing, then switches to the
// logbook "Urlaub" under "Logbuch wechseln". The label printing window names Funklog's file and still
// lists DL1AAA; "Datenauswahl" lists Funklog's QSOs, keeps DL1AAA chosen and takes OE1AA as well.
// Printed, the labels carry both calls and none of Urlaub's; the QSL-sent marks land in Funklog.
TEST_F(TOtherLogbookLabelRoadTest, DesignOfAnotherLogbookListsPrintsAndMarksItsOwnQsos) {
    Seed(Logged);
    const int32_t funklog = LogbookNumber;
    int32_t urlaub = 0;
    Prepare([&] {
        WriteCallLabelDesign(funklog, {10, 10}, {60, 20});
        ASSERT_TRUE(OpenProjectFile());
        urlaub = AddProject("Urlaub", "LB300002.DAT");
        CloseProjectFile();
    });
    const std::vector<TRoadQso> holiday = {{"JA1ABC", "05.03.2024", "09:00:00", "Taro"}};
    LogbookNumber = urlaub;
    Seed(holiday);
    LogbookNumber = funklog;

    StartProgram();
    ASSERT_EQ(CurrentLogbookNumber, funklog);
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) { ChooseCurrentQsoForPrinting(w); }));
    SwitchLogbook("Urlaub");
    ASSERT_EQ(CurrentLogbookNumber, urlaub);

    const std::string pdf = Dir.Path() + "etiketten.pdf";
    std::string named, logbookCount;
    std::vector<std::string> listedAfterSwitch, listedAfterChoice, logbookCalls, keptCalls, chosenCalls;
    bool selectionShown = false;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        named = TrimWhite(w.lLogbuch.Caption());
        listedAfterSwitch = w.QSOListe.Items();
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(Tauswahlqso::Active, nullptr);
            Tauswahlqso& selection = *Tauswahlqso::Active;
            selection.Show();
            QApplication::processEvents();
            selectionShown = true;
            logbookCount = selection.lAnzahlLinks.Caption();
            logbookCalls = CallsOf(selection.BrowLinks.Grid);
            keptCalls = CallsOf(selection.BrowRechts.Grid);
            const int row = RowOf(selection.BrowLinks.Grid, "OE1AA");
            ASSERT_GT(row, 0) << "OE1AA is not listed";
            ClickCell(selection.BrowLinks.Grid, 1, row);
            Click(selection.btnLinksRechts);
            chosenCalls = CallsOf(selection.BrowRechts.Grid);
            Click(selection.btnOK);
        });
        Click(w.lDatenauswahl);
        listedAfterChoice = w.QSOListe.Items();

        Responder.AnswerFile(pdf);
        Responder.AnswerButton("&Ja"); // QSL sent set
        Click(w.btnDrucken);
    }));
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_EQ(named, "LB300001.DAT");
    ASSERT_EQ(listedAfterSwitch.size(), 1u);
    EXPECT_NE(listedAfterSwitch[0].find("DL1AAA"), std::string::npos) << listedAfterSwitch[0];
    ASSERT_TRUE(selectionShown) << "Datenauswahl did not open";
    EXPECT_EQ(logbookCount, "Logbucheintr\xE4ge: 2");
    EXPECT_EQ(logbookCalls, (std::vector<std::string>{"DL1AAA", "OE1AA"}));
    EXPECT_EQ(keptCalls, std::vector<std::string>{"DL1AAA"});
    EXPECT_EQ(chosenCalls, (std::vector<std::string>{"DL1AAA", "OE1AA"}));
    EXPECT_EQ(listedAfterChoice.size(), 2u);
    for (const std::string& row : listedAfterChoice)
        EXPECT_EQ(row.find("JA1ABC"), std::string::npos) << row;

    ASSERT_TRUE(std::filesystem::exists(pdf)) << "nothing printed";
    const std::string printed = PdfText(pdf);
    EXPECT_NE(printed.find("DL1AAA"), std::string::npos) << printed;
    EXPECT_NE(printed.find("OE1AA"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("JA1ABC"), std::string::npos) << printed;

    const std::string mark(1, QslSentMarkChar());
    EXPECT_EQ(SentMarks(funklog), (std::map<std::string, std::string>{{"DL1AAA", mark}, {"OE1AA", mark}}));
    EXPECT_EQ(SentMarks(urlaub), (std::map<std::string, std::string>{{"JA1ABC", ""}}));
    LogbookNumber = urlaub;
    EXPECT_EQ(ReadBackLogbook(), holiday);
}

// The single-QSO label print (F9 in the entry window, LogCheck) lists what its caller put into the
// current logbook's work logbook, also while the design belongs to another logbook.
TEST_F(TOtherLogbookLabelRoadTest, SingleLabelPrintListsTheCurrentLogbooksQsos) {
    Seed(Logged);
    const int32_t funklog = LogbookNumber;
    int32_t urlaub = 0;
    Prepare([&] {
        WriteCallLabelDesign(funklog, {10, 10}, {60, 20});
        ASSERT_TRUE(OpenProjectFile());
        urlaub = AddProject("Urlaub", "LB300002.DAT");
        CloseProjectFile();
        // The program starts on Urlaub.
        ASSERT_TRUE(OpenSetupFile());
        SetupFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
        SetupBuffer->CurrentLogbookNumber = urlaub;
        SetupFile->UpdateRecord();
        CloseSetupFile();
    });
    LogbookNumber = urlaub;
    Seed({{"JA1ABC", "05.03.2024", "09:00:00", "Taro"}});

    StartProgram();
    ASSERT_EQ(CurrentLogbookNumber, urlaub);
    // As the entry window fills it for its current QSO.
    ASSERT_TRUE(OpenQsoFile(1, 1));
    ASSERT_TRUE(OpenQsoFile(1, 2));
    ASSERT_TRUE(FirstQsoByKey(1, 1, 1));
    ASSERT_TRUE(CopyQsoToWorkLogbook(1, true));
    std::vector<std::string> listed;
    {
        Responder.AnswerButton("OK"); // own name not yet set
        Tdrucklabel dialog;
        listed = dialog.QSOListe.Items();
    }
    EraseQsoFile(1, 2);
    CloseQsoFile(1, 2);
    CloseQsoFile(1, 1);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].find("JA1ABC"), std::string::npos) << listed[0];
}
