// Buttons on the operator's roads that must open what they say: "Suche" of the logbook list, the
// selection options' "Auswahl wie im LogCheck...", the statistics list's "Log-Einträge" and the
// statistics buttons of LogCheck's result list.
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/records.h"
#include "engine/opstring.h"
#include "exchange/logcheckform.h"
#include "labels/labelcriteria.h"
#include "stats/showqsos.h"
#include "stats/statfile.h"
#include "stats/statistiken.h"
#include "stats/statlist.h"
#include "tests/roads/road_fixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <set>

namespace {

struct TDxccQso {
    TRoadQso Qso;
    std::string Dxcc;
};

const std::vector<TDxccQso> Logged = {{{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}, "DL"},
                                      {{"JA1XYZ", "02.02.2024", "11:00:00", "Taro"}, "JA"},
                                      {{"OE1AA", "03.02.2024", "12:00:00", "Fritz"}, "OE"},
                                      {{"JA2ABC", "04.02.2024", "13:00:00", "Jiro"}, "JA"},
                                      {{"G4ABC", "05.02.2024", "14:00:00", "John"}, "G"}};

std::vector<TRoadQso> LoggedQsos() {
    std::vector<TRoadQso> qsos;
    for (const TDxccQso& q : Logged)
        qsos.push_back(q.Qso);
    return qsos;
}

// The calls a QSO list shows, read from its grid.
std::set<std::string> CallsShown(const TStringGrid& grid) {
    std::set<std::string> calls;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            for (const TDxccQso& q : Logged)
                if (TrimWhite(grid.Cells(col, row)) == q.Qso.Call) calls.insert(q.Qso.Call);
    return calls;
}

class TButtonsRoadTest : public TRoadTest {
protected:
    // The QSOs with their DXCC prefix, and the DXCC statistics an earlier rebuild left of them.
    void SeedWithStatistics() {
        WithLogbook([&] {
            for (const TDxccQso& q : Logged) {
                ClearQsoRecord(1, 1);
                SetQsoField(1, 2, 1, q.Qso.Call);
                SetQsoField(1, 1, 1, q.Qso.Date);
                SetQsoField(1, 44, 1, q.Qso.Time);
                SetQsoField(1, 19, 1, q.Qso.Name);
                SetQsoField(1, 3, 1, q.Dxcc);
                AddQso(1, 1);
                ASSERT_EQ(DbShellStatus, 0);
            }
        });
        Prepare([&] {
            CurrentLogbookNumber = LogbookNumber;
            ASSERT_TRUE(OpenStatisticsFile());
            // One band and mode, and the entity's total ('z').
            for (const char* dxcc : {"DL", "G", "JA", "OE"})
                for (const char slot : {'a', 'z'}) {
                    StatisticsFile->ClearRecord();
                    TStatRecord& r = *StatisticsBuffer;
                    r.Category = StatCategoryLetter(StatDxcc);
                    PutShortStr(r.Entity, 8, dxcc);
                    r.ModeClass = slot;
                    r.Band = slot == 'z' ? 'z' : 'e';
                    r.Worked = 1;
                    StatisticsFile->AddRecord();
                    ASSERT_EQ(DbShellStatus, 0);
                }
            CloseStatisticsFile();
            CurrentLogbookNumber = -1;
        });
    }

    void ExpectAliveAndUnchanged() {
        EXPECT_TRUE(Responder.AllAnswered()) << "a window the button should open never came";
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        EXPECT_EQ(ReadBackLogbook(), LoggedQsos());
    }
};

} // namespace

// "F2:Suche" of the logbook list: the operator picks the call field, types a call and starts the
// search; the list stands on that QSO.
TEST_F(TButtonsRoadTest, LogbookListSearchFindsTheTypedCall) {
    SeedWithStatistics();
    StartProgram();
    Click(Main->MenueLogOeffnen);
    ASSERT_TRUE(Main->panelLogbuch.Visible());
    Responder.AnswerModal(mrOk, [] {
        QWidget* window = WindowTitled("Suche");
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        QComboBox* field = nullptr;
        for (QComboBox* combo : window->findChildren<QComboBox*>())
            if (combo->isEnabled()) field = combo;
        ASSERT_NE(field, nullptr);
        const int callItem = field->findText("Call", Qt::MatchContains);
        ASSERT_GE(callItem, 0) << "no call field among the search fields";
        // The operator steps through the closed box with the arrow keys.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Home);
        for (int i = 0; i < callItem; ++i)
            QTest::keyClick(field, Qt::Key_Down);
        ASSERT_EQ(field->currentIndex(), callItem);
        QLineEdit* text = window->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        QTest::keyClicks(text, "OE1AA");
        QPushButton* start = ChildWithText<QPushButton>(window, "Suche starten");
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();
    });
    Click(Main->btnLogbuchSuche);
    ASSERT_TRUE(Responder.AllAnswered()) << "\"Suche\" opened no search dialog";
    ASSERT_TRUE(Main->BrowLogbuch->ReadCurrent());
    std::string call;
    GetQsoField(1, 2, 1, call);
    EXPECT_EQ(TrimWhite(call), "OE1AA");
    ExpectAliveAndUnchanged();
}

// "Auswahl wie im LogCheck..." of the selection options (built as the QSO selection builds it)
// opens LogCheck in the mode that leaves its result for the selection.
TEST_F(TButtonsRoadTest, SelectionOptionsOpenLogCheckForTheSelection) {
    SeedWithStatistics();
    StartProgram();
    int mode = -1;
    TConditionList onlyIf, notIf;
    Responder.AnswerModal(mrCancel, [&] {
        ASSERT_NE(TAuswOptionen::Active, nullptr);
        TAuswOptionen::Active->Show();
        QApplication::processEvents();
        Click(TAuswOptionen::Active->btnerweitert);
    });
    Responder.AnswerModal(mrCancel, [&] {
        ASSERT_NE(TLogCheckForm::Active, nullptr);
        mode = TLogCheckForm::Active->Mode;
    });
    {
        TAuswOptionen options(Main.get(), onlyIf, notIf, 1);
        options.ShowModal();
    }
    EXPECT_EQ(mode, 1);
    ExpectAliveAndUnchanged();
}

// "Log-Einträge" on the DXCC statistics list lists the QSOs of the entity on the list's row, not the
// whole logbook.
TEST_F(TButtonsRoadTest, StatisticsLogEntriesListOnlyTheEntitysQsos) {
    SeedWithStatistics();
    StartProgram();
    std::set<std::string> shown;
    bool listShown = false;
    Responder.AnswerModal(mrOk, [&] {
        auto* window = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
        ASSERT_NE(window, nullptr);
        window->Show();
        QApplication::processEvents();
        Click(window->btnStandard);
        ASSERT_TRUE(window->BrowStat.Visible());
        // The rows are in prefix order: DL, G, JA, OE.
        int jaRow = -1;
        const TStringGrid& grid = window->BrowStat.Grid;
        for (int row = grid.FixedRows(); row < grid.RowCount() && jaRow < 0; ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                if (TrimWhite(grid.Cells(col, row)) == "JA") jaRow = row;
        std::string rows;
        for (int row = 0; row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                rows += "[" + grid.Cells(col, row) + "]" + (col + 1 == grid.ColCount() ? "\n" : "");
        ASSERT_GE(jaRow, 0) << "no JA row in\n" << rows;
        ClickCell(window->BrowStat.Grid, 1, jaRow);
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(Tshowqsos::Active, nullptr);
            listShown = true;
            shown = CallsShown(Tshowqsos::Active->BrowLog.Grid);
        });
        Click(window->btnListeLog);
        Click(window->MenueBeenden);
    });
    Click(Main->MenueLabelStatDXCC);
    EXPECT_TRUE(listShown);
    EXPECT_EQ(shown, (std::set<std::string>{"JA1XYZ", "JA2ABC"}));
    ExpectAliveAndUnchanged();
}

// The DXCC button under LogCheck's result list shows the entity statistics of the QSO on the row, as
// the same button of the logbook list does.
TEST_F(TButtonsRoadTest, LogCheckStatisticsButtonShowsTheEntityTable) {
    SeedWithStatistics();
    StartProgram();
    std::string tableCaption;
    Responder.AnswerModal(mrCancel, [&] {
        TLogCheckForm* window = TLogCheckForm::Active;
        ASSERT_NE(window, nullptr);
        window->Show();
        QApplication::processEvents();
        window->pcLogCheck.SetActivePage(&window->tsKlassisch);
        QApplication::processEvents();
        Type(window->ClassicEdit("eCall"), "ja");
        Click(window->btnStart);
        ASSERT_TRUE(window->panelErgebnis.Visible());
        ASSERT_FALSE(window->StatButtons.empty());
        ASSERT_EQ(window->StatButtons[0]->Caption(), "DXCC");
        Responder.AnswerModal(mrOk, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowTitle().contains("-Statistik")) tableCaption = w->windowTitle().toStdString();
        });
        Click(*window->StatButtons[0]);
        Click(window->btnErgSchliessen);
        Click(window->btnSchliessen);
    });
    Click(Main->menueLogCheck);
    EXPECT_NE(tableCaption.find("JA"), std::string::npos) << "caption: " << tableCaption;
    ExpectAliveAndUnchanged();
}
