// The QSO selection of the label printing ("Datenauswahl") under the operator's hands: after the
// columns of a list were changed in "Spalten", every title stands over its own field; and a design of
// another logbook never lists or prints the current logbook's QSOs as its own.
#include "tests/roads/label_road_fixture.h"

#include "labels/labelcolumns.h"
#include "labels/labelselectwin.h"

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
    // The logbook the next start opens, as "Logbuch wechseln" leaves it.
    static void SwitchTo(int32_t number) {
        ASSERT_TRUE(OpenSetupFile());
        SetupFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
        SetupBuffer->CurrentLogbookNumber = number;
        SetupFile->UpdateRecord();
        CloseSetupFile();
    }

    // The rows the label printing window lists as chosen for printing.
    std::vector<std::string> ChosenRows() {
        std::vector<std::string> rows;
        EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) { rows = w.QSOListe.Items(); }));
        return rows;
    }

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

// In the design's logbook "Funklog" the operator chooses DL1AAA for printing; then the program runs on
// the logbook "Urlaub". The label printing window names the design's logbook, lists none of Urlaub's
// QSOs as chosen, and "Datenauswahl" says where the design's QSOs are chosen instead of listing
// Urlaub's. Back in Funklog, DL1AAA is still chosen.
TEST_F(TLabelSelectionRoadTest, DesignOfAnotherLogbookNeverShowsTheCurrentLogbooksQsos) {
    Seed(Logged);
    const int32_t funklog = LogbookNumber;
    int32_t urlaub = 0;
    Prepare([&] {
        WriteTestLabelDesign(funklog);
        ASSERT_TRUE(OpenProjectFile());
        urlaub = AddProject("Urlaub", "LB300002.DAT");
        CloseProjectFile();
    });
    LogbookNumber = urlaub;
    Seed({{"JA1ABC", "05.03.2024", "09:00:00", "Taro"}});
    LogbookNumber = funklog;

    StartProgram();
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) { ChooseCurrentQsoForPrinting(w); }));
    EndProgram();
    Prepare([&] { SwitchTo(urlaub); });

    StartProgram();
    ASSERT_EQ(CurrentLogbookNumber, urlaub);
    std::string named;
    std::vector<std::string> listed;
    const size_t shownBefore = Responder.Texts().size();
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        named = TrimWhite(w.lLogbuch.Caption());
        listed = w.QSOListe.Items();
        // No selection window may open: an unexpected one fails the road.
        Responder.AnswerButton("OK");
        Click(w.lDatenauswahl);
    }));
    EXPECT_EQ(named, "LB300001.DAT");
    for (const std::string& row : listed)
        EXPECT_EQ(row.find("JA1ABC"), std::string::npos) << row;
    const std::vector<std::string> texts = Responder.Texts();
    bool told = false;
    for (size_t i = shownBefore; i < texts.size(); ++i)
        told = told || texts[i].find("LB300001.DAT") != std::string::npos;
    EXPECT_TRUE(told) << "Datenauswahl did not name the design's logbook";
    EXPECT_TRUE(Responder.AllAnswered());
    EndProgram();

    Prepare([&] { SwitchTo(funklog); });
    StartProgram();
    const std::vector<std::string> chosen = ChosenRows();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_NE(chosen[0].find("DL1AAA"), std::string::npos) << chosen[0];
    EXPECT_EQ(ReadBackLogbook(), Logged);
}
