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
#include "stats/statmatrix.h"
#include "platform/vcl/printers.h"
#include "tests/roads/logcheck_road.h"
#include "tests/support/pdf_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <cctype>
#include <set>
#include <sstream>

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

class TButtonsRoadTest : public TLogCheckRoadTest {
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

    // The search dialog that opens next: the operator picks the call field, types the call and
    // starts the search.
    void AnswerSearchForCall(const std::string& call) {
        Responder.AnswerModal(mrOk, [call] {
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
            QTest::keyClicks(text, QString::fromLatin1(call.c_str()));
            QPushButton* start = ChildWithText<QPushButton>(window, "Suche starten");
            ASSERT_NE(start, nullptr);
            QTest::mouseClick(start, Qt::LeftButton);
            QApplication::processEvents();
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
    AnswerSearchForCall("OE1AA");
    Click(Main->btnLogbuchSuche);
    ASSERT_TRUE(Responder.AllAnswered()) << "\"Suche\" opened no search dialog";
    ASSERT_TRUE(Main->BrowLogbuch->ReadCurrent());
    std::string call;
    GetQsoField(1, 2, 1, call);
    EXPECT_EQ(TrimWhite(call), "OE1AA");
    ExpectAliveAndUnchanged();
}

// "Suche" under LogCheck's result list finds the call among the QSOs the query chose.
TEST_F(TButtonsRoadTest, LogCheckResultSearchFindsTheTypedCall) {
    SeedWithStatistics();
    StartProgram();
    std::string found;
    OnLogCheckResultOfJa([&](TLogCheckForm& window) {
        AnswerSearchForCall("JA2ABC");
        Click(window.btnSuche);
        ASSERT_TRUE(window.BrowLogCheck.ReadCurrent());
        GetQsoField(1, 2, 2, found);
    });
    EXPECT_EQ(TrimWhite(found), "JA2ABC");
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
    OnLogCheckResultOfJa([&](TLogCheckForm& window) {
        ASSERT_FALSE(window.StatButtons.empty());
        ASSERT_EQ(window.StatButtons[0]->Caption(), "DXCC");
        Responder.AnswerModal(mrOk, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowTitle().contains("-Statistik")) tableCaption = w->windowTitle().toStdString();
        });
        Click(*window.StatButtons[0]);
    });
    EXPECT_NE(tableCaption.find("JA"), std::string::npos) << "caption: " << tableCaption;
    ExpectAliveAndUnchanged();
}

namespace {

struct TMatrixEntity {
    std::string Dxcc, Country;
    bool Confirmed;
};

// The worked entities, behind a prefix table long enough for three pages of the DXCC list.
const std::vector<TMatrixEntity> WorkedEntities = {{"G", "England", false},
                                                   {"I", "Italy", true},
                                                   {"JA", "Japan", true},
                                                   {"K", "United States", false},
                                                   {"OE", "Austria", true}};

std::string FillerPrefix(int n) {
    return "B" + std::to_string(100 + n);
}

class TMatrixPrintRoadTest : public TButtonsRoadTest {
protected:
    void TearDown() override {
        Printer().SetOutputFileName("");
        TButtonsRoadTest::TearDown();
    }

    void SeedMatrix() {
        Seed(LoggedQsos());
        Prepare([&] {
            ASSERT_TRUE(OpenPrefixFile());
            auto add = [](const std::string& dxcc, const std::string& country) {
                PrefixFile->ClearRecord();
                PutShortStr(PrefixBuffer->Prefix, 6, dxcc);
                PutShortStr(PrefixBuffer->DxccPrefix, 6, dxcc);
                PutShortStr(PrefixBuffer->CountryName, 30, country);
                PrefixBuffer->ClassMark = 'H';
                PrefixFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0) << dxcc;
            };
            for (int n = 0; n < FillerCount; ++n)
                add(FillerPrefix(n), "Land " + std::to_string(100 + n));
            for (const TMatrixEntity& e : WorkedEntities)
                add(e.Dxcc, e.Country);
            ClosePrefixFile();
            CurrentLogbookNumber = LogbookNumber;
            ASSERT_TRUE(OpenStatisticsFile());
            for (const TMatrixEntity& e : WorkedEntities) {
                StatisticsFile->ClearRecord();
                TStatRecord& r = *StatisticsBuffer;
                r.Category = StatCategoryLetter(StatDxcc);
                PutShortStr(r.Entity, 8, e.Dxcc);
                r.ModeClass = 'a';
                r.Band = 'e';
                r.Worked = 1;
                r.Confirmed = e.Confirmed ? 1 : 0;
                StatisticsFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            CloseStatisticsFile();
            CurrentLogbookNumber = -1;
        });
    }

    // The statistics window of the menu entry, its "Matrix", the overview's 20 m CW cell and
    // "Drucken" of that matrix; the text of the pages printed.
    std::string PrintMatrixOf20mCw(TLabel& menuEntry) {
        const std::string pdf = Dir.Path() + "matrix.pdf";
        bool printed = false;
        Responder.AnswerModal(mrOk, [&] {
            auto* window = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
            ASSERT_NE(window, nullptr);
            window->Show();
            QApplication::processEvents();
            Click(window->btnMatrix);
            TButton* cell = nullptr;
            for (const auto& button : window->MatrixCellButtons())
                if (button->Tag() == MatrixSelector(5, 1)) cell = button.get();
            ASSERT_NE(cell, nullptr) << "no matrix button for 20 m CW";
            Click(*cell);
            Printer().SetOutputFileName(pdf);
            Responder.AnswerModal(mrOk); // the printer chosen
            Click(window->btnDOKMatrixdruck);
            printed = true;
            Click(window->MenueBeenden);
        });
        Click(menuEntry);
        EXPECT_TRUE(printed) << "the matrix was not printed";
        return printed ? PdfText(pdf) : std::string();
    }

    static constexpr int FillerCount = 340;
};

} // namespace

// The DXCC matrix of 20 m CW printed from the statistics window: every entity of the prefix table on
// a line of its own over as many pages as it takes, the worked ones with their mark.
TEST_F(TMatrixPrintRoadTest, DxccMatrixPrintGoesOnOverPagesWithEveryEntity) {
    SeedMatrix();
    StartProgram();
    const std::string text = PrintMatrixOf20mCw(Main->MenueLabelStatDXCC);
    EXPECT_GE(std::count(text.begin(), text.end(), '\f'), 3) << "pages";
    for (int n = 0; n < FillerCount; ++n) {
        const std::string name = "Land " + std::to_string(100 + n);
        const auto lines = LinesWith(text, name);
        ASSERT_EQ(lines.size(), 1u) << name << "\n" << text;
        EXPECT_NE(lines[0].find(FillerPrefix(n) + " "), std::string::npos) << lines[0];
    }
    for (const TMatrixEntity& e : WorkedEntities) {
        const auto lines = LinesWith(text, e.Country);
        ASSERT_EQ(lines.size(), 1u) << e.Country << "\n" << text;
        // Mark, prefix and name side by side, however wide the columns between them.
        std::string squeezed;
        for (char c : lines[0])
            if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
        const std::string entry = (e.Confirmed ? "x " : "o ") + e.Dxcc + " " + e.Country;
        EXPECT_NE(squeezed.find(entry), std::string::npos) << lines[0];
    }
    ExpectAliveAndUnchanged();
}

// The DOK matrix of 20 m CW printed: the numbers 01 to 50 down the left half, 51 to 99 beside them,
// each row on a line of its own with the marks of its DOKs.
TEST_F(TMatrixPrintRoadTest, DokMatrixPrintKeepsEveryNumberOnItsOwnLine) {
    Seed(LoggedQsos());
    Prepare([&] {
        CurrentLogbookNumber = LogbookNumber;
        ASSERT_TRUE(OpenStatisticsFile());
        for (const auto& [dok, confirmed] : {std::pair<const char*, int>{"A01", 1}, {"B02", 0}}) {
            StatisticsFile->ClearRecord();
            TStatRecord& r = *StatisticsBuffer;
            r.Category = StatCategoryLetter(StatDok);
            PutShortStr(r.Entity, 8, dok);
            PutShortStr(r.DxccPrefix, 6, "DL");
            r.ModeClass = 'a';
            r.Band = 'e';
            r.Worked = 1;
            r.Confirmed = confirmed;
            StatisticsFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseStatisticsFile();
        CurrentLogbookNumber = -1;
    });
    StartProgram();
    const std::string text = PrintMatrixOf20mCw(Main->MenueLabelStatDOK);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "pages";
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string squeezed;
        for (char c : line)
            if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
        if (squeezed.size() >= 2 && std::isdigit(static_cast<unsigned char>(squeezed[0])) &&
            std::isdigit(static_cast<unsigned char>(squeezed[1])))
            rows.push_back(squeezed);
    }
    ASSERT_EQ(rows.size(), 50u) << text;
    for (int n = 1; n <= 50; ++n) {
        const std::string& row = rows[static_cast<size_t>(n - 1)];
        EXPECT_EQ((row + " ").substr(0, 3), FormatLongPicture("@@", n) + " ") << row;
        if (n < 50) {
            EXPECT_NE(row.find(" " + std::to_string(n + 50)), std::string::npos) << row;
        }
    }
    EXPECT_NE(rows[0].find(" x "), std::string::npos) << "A01 confirmed: " << rows[0];
    EXPECT_NE(rows[1].find(" o "), std::string::npos) << "B02 worked: " << rows[1];
    EXPECT_NE((rows[3] + " ").find(" = "), std::string::npos) << "A54 not given: " << rows[3];
    ExpectAliveAndUnchanged();
}

// The statistics window's menu names the area field as the settings do, and "Statistik neu aufbauen"
// of the overview tells the operator when it has counted the logbook anew.
TEST_F(TButtonsRoadTest, StatisticsOverviewRebuildSaysWhenDoneAndTheMenuNamesTheArea) {
    SeedWithStatistics();
    StartProgram();
    std::vector<std::string> labels;
    Responder.AnswerModal(mrOk, [&] {
        auto* window = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
        ASSERT_NE(window, nullptr);
        window->Show();
        QApplication::processEvents();
        ASSERT_TRUE(window->SAPBtn1.Visible());
        Click(window->SAPBtn1);
        for (QLabel* label : window->Handle()->findChildren<QLabel*>())
            if (label->isVisible()) labels.push_back(label->text().toLatin1().toStdString());
        Click(window->MenueBeenden);
    });
    Click(Main->MenueLabelStatAll);
    auto shown = [&](const std::string& text) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(shown("DOK/Gebiet1")) << "the DOK menu entry";
    EXPECT_TRUE(shown("5 QSOs")) << "no word of the rebuild's end";
    ExpectAliveAndUnchanged();
}
