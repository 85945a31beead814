// Batch roads run while the log list holds the logbook open, so that the close at their end writes
// nothing: each child walks its road through the real windows and is killed (SIGKILL) at its closing
// message; the next open of the logbook holds every change that message reports. The export that
// marks "QSL sent" also shows the new marks in the open list once it ends.
#include "components/heldchanges.h"
#include "engine/opstring.h"
#include "exchange/reconcilewindow.h"
#include "exchange/unfinishedwork.h"
#include "tests/roads/contest_road_fixture.h"
#include "tests/roads/killed_at_message.h"
#include "tests/roads/logcheck_road.h"
#include "tests/support/prefix_records.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>

namespace {

// QSOs of the eight entities of the prefix table, in the order of their numbers.
std::vector<TRoadQso> EntityQsos(int count) {
    static const char* const prefixes[] = {"DL", "G", "F", "K", "JA", "OE", "SP", "VK"};
    std::vector<TRoadQso> qsos;
    for (int i = 0; i < count; ++i) {
        char date[32], time[32];
        std::snprintf(date, sizeof date, "%02d.%02d.%04d", 1 + i % 28, 1 + i / 28 % 12, 2010 + i / 336);
        std::snprintf(time, sizeof time, "%02d:%02d:00", i / 60 % 24, i % 60);
        qsos.push_back({std::string(prefixes[i % 8]) + std::to_string(1 + i % 9) + "Q" + std::to_string(i), date,
                        time, i % 2 == 0 ? "Ann" : ""});
    }
    return qsos;
}

// The continent the prefix table gives the call.
std::string ContinentOf(const std::string& call) {
    const std::string p = call.substr(0, 2);
    if (p == "JA") return "AS";
    if (p == "VK") return "OC";
    return call[0] == 'K' ? "NA" : "EU";
}

constexpr const char* ExportEnd = "Export beendet.";
constexpr const char* ReconciliationEnd = "Programm-Datenbestand aktualisiert.";
constexpr const char* UndoEnd = "R\xFC"
                                "cknahme ist erfolgt.";
constexpr const char* SkippedReconciliation = "Der Datenabgleich wurde \xFC"
                                              "bersprungen";

// The operator's roads of the data reconciliation window: "Start" with the window's own choices, or
// with "letzten Datenabgleich rückgängig machen" ticked.
void AnswerReconciliationWindow(TScriptedResponder& responder, bool undo) {
    responder.AnswerModal(mrOk, [undo] {
        QWidget* window = WindowTitled("Quorvante - Datenabgleich");
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        if (undo) {
            QCheckBox* box = ChildWithText<QCheckBox>(window, "letzten Datenabgleich r\xFC"
                                                              "ckg\xE4ngig machen");
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
            QApplication::processEvents();
            ASSERT_TRUE(box->isChecked());
        }
        QPushButton* start = ChildWithText<QPushButton>(window, "Start");
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();
    });
}

} // namespace

class THeldChangesChildTest : public TKilledRoadChild<TRoadTest> {
protected:
    // The program with "Logbuch als Liste" open: the list holds the logbook open from here on.
    void StartWithTheListOpen() {
        StartProgram();
        Click(Main->MenueLogOeffnen);
        ASSERT_TRUE(Main->BrowLogbuch->IsActive());
    }
};

TEST_F(THeldChangesChildTest, DISABLED_ExportsMarkingQslSent) {
    StartWithTheListOpen();
    TKillAtMessage kill(ExportEnd);
    AnswerExportWindow();
    Click(Main->MenueLogbuch);
    Click(Main->menueLogExport);
}

TEST_F(THeldChangesChildTest, DISABLED_Reconciles) {
    StartWithTheListOpen();
    TKillAtMessage kill(ReconciliationEnd);
    AnswerReconciliationWindow(Responder, false);
    Click(Main->MenueLogbuch);
    Click(Main->menueLogDatenabgleich);
}

TEST_F(THeldChangesChildTest, DISABLED_UndoesTheReconciliation) {
    StartWithTheListOpen();
    TKillAtMessage kill(UndoEnd);
    AnswerReconciliationWindow(Responder, true);
    Click(Main->MenueLogbuch);
    Click(Main->menueLogDatenabgleich);
}

// The start finds the logbook's reconciliation unfinished and the operator has it made now ("Ja", the
// reconciliation's question started as it stands); the child is killed at its closing message.
TEST_F(THeldChangesChildTest, DISABLED_FinishesAReconciliationAtTheStart) {
    TKillAtMessage kill(ReconciliationEnd);
    Responder.AnswerButton("&Ja");
    Responder.AnswerModal(mrOk);
    StartProgram();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Main->UnfinishedWorkChecked; }, 20000));
}

// An ADIF file into the logbook of the list; the reconciliation's question closed, so that the import
// ends with the message that its QSOs are in.
TEST_F(THeldChangesChildTest, DISABLED_ImportsIntoTheListedLogbook) {
    StartWithTheListOpen();
    TKillAtMessage kill(SkippedReconciliation);
    AnswerAdifImportStart(DataDirectory + "urlaub.adi");
    Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
    Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    Responder.AnswerModal(mrCancel); // the reconciliation's question
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
}

// LogCheck's classic query for the calls beginning with JA, then "Aktion für alle Einträge": "QSL sent"
// set to J for every listed QSO. The child is killed as the dialog hands the operator the list back.
class THeldChangesLogCheckChildTest : public TKilledRoadChild<TLogCheckRoadTest> {};

TEST_F(THeldChangesLogCheckChildTest, DISABLED_ChangesEveryQsoLogCheckLists) {
    StartProgram();
    Click(Main->MenueLogOeffnen);
    ASSERT_TRUE(Main->BrowLogbuch->IsActive());
    OnLogCheckResultOfJa([&](TLogCheckForm& window) {
        Responder.AnswerModal(mrOk, [] {
            QWidget* dialog = WindowTitled("alle Eintr\xE4ge \xE4ndern");
            ASSERT_NE(dialog, nullptr);
            dialog->show();
            QApplication::processEvents();
            auto* field = dialog->findChild<QComboBox*>();
            ASSERT_NE(field, nullptr);
            const int sent = field->findText("QSL sent");
            ASSERT_GE(sent, 0);
            // The operator steps through the closed box with the arrow keys.
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Home);
            while (field->currentIndex() < sent)
                QTest::keyClick(field, Qt::Key_Down);
            QApplication::processEvents();
            auto* value = dialog->findChild<QLineEdit*>();
            ASSERT_NE(value, nullptr);
            ASSERT_TRUE(value->isEnabled());
            QTest::keyClicks(value, "J");
            QPushButton* change = ChildWithText<QPushButton>(dialog, "\xC4nderungen durchf\xFChren");
            ASSERT_NE(change, nullptr);
            QTest::mouseClick(change, Qt::LeftButton);
            QApplication::processEvents();
        });
        Click(window.btnAlle);
        TellRoadAndWait("changed");
    });
}

// The net under the roads: a batch change that no road settled (made here with auto-flush off while
// the list holds the logbook open), then the program waits for the operator. The child is killed
// once its event loop is about to sleep.
TEST_F(THeldChangesChildTest, DISABLED_WaitsForTheOperatorAfterAnUnsettledChange) {
    StartWithTheListOpen();
    InstallHeldChangesNet();
    TDbFile* log = QsoFileHandle(1, 1);
    ASSERT_NE(log, nullptr);
    ASSERT_FALSE(log->GetAutoFlush());
    for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
        SetQsoField(1, 19, 1, "Netz");
        UpdateQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }
    ASSERT_TRUE(log->HoldsChanges());
    // Connected after the net: runs once the net has settled.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [] { TellRoadAndWait("waiting"); });
    QEventLoop loop;
    loop.exec();
}

// "Logbuch kopieren" from the other logbook: "<<" copies the source list's current QSO into the logbook
// of the main window's list. The child is killed as the copy window hands the operator the lists back.
TEST_F(THeldChangesChildTest, DISABLED_CopiesAQsoFromAnotherLogbook) {
    StartWithTheListOpen();
    Responder.AnswerModal(mrOk, [&] {
        QWidget* choice = WindowTitled("Logbuch w\xE4hlen");
        ASSERT_NE(choice, nullptr);
        choice->show();
        auto* list = choice->findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(0);
        QPushButton* ok = ChildWithText<QPushButton>(choice, "OK");
        ASSERT_NE(ok, nullptr);
        Responder.AnswerModal(mrOk, [] {
            QWidget* copy = WindowTitled("Quorvante - QSO kopieren");
            ASSERT_NE(copy, nullptr);
            copy->show();
            QApplication::processEvents();
            QPushButton* toTheLeft = ChildWithText<QPushButton>(copy, "<<");
            ASSERT_NE(toTheLeft, nullptr);
            QTest::mouseClick(toTheLeft, Qt::LeftButton);
            QApplication::processEvents();
            TellRoadAndWait("copied");
        });
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
    });
    Click(Main->MenueLogbuch);
    Click(Main->MenueLogKopieren);
}

class THeldChangesKillRoadTest : public TRoadTest {
protected:
    void SeedEntities(const std::vector<TRoadQso>& logged) {
        Seed(logged);
        Prepare([] { AddEightEntityPrefixTable(); });
    }

    // Each QSO as its call and the value of one field, read back after the program's end.
    std::vector<std::pair<std::string, std::string>> CallsWith(TQsoFieldNo field) {
        return ReadBackEach<std::pair<std::string, std::string>>([field](auto& q) {
            GetQsoField(1, 2, 1, q.first);
            GetQsoField(1, field, 1, q.second);
            q.second = TrimWhite(q.second);
        });
    }

    std::string RunChild(const std::string& name) {
        return RunChildToClosingMessage(Dir.Path(), "THeldChangesChildTest." + name);
    }
};

TEST_F(THeldChangesKillRoadTest, ExportMarksAreThereAfterAKillAtItsEndMessage) {
    const std::vector<TRoadQso> logged = EntityQsos(200);
    Seed(logged);
    WithLogbook([&] {
        RememberAdifExport(Dir.Path() + "alle.adi");
        reinterpret_cast<uint8_t*>(CurrentProject)[11432] = 255; // "QSL sent auf "S" setzen?" ticked
        ASSERT_TRUE(WriteCurrentProject());
    });
    ASSERT_EQ(RunChild("DISABLED_ExportsMarkingQslSent").substr(0, 15), ExportEnd);
    const auto back = CallsWith(13);
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], std::make_pair(logged[i].Call, std::string("S")));
}

// The reconciliation gives every QSO its continent, and its closing message comes once it is over.
TEST_F(THeldChangesKillRoadTest, ReconciliationChangesAreThereAfterAKillAtItsEndMessage) {
    const std::vector<TRoadQso> logged = EntityQsos(400);
    SeedEntities(logged);
    ASSERT_EQ(RunChild("DISABLED_Reconciles").substr(0, 35), ReconciliationEnd);
    const auto back = CallsWith(5);
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], std::make_pair(logged[i].Call, ContinentOf(logged[i].Call)));
    // What the message said is done is done: the next start has no reconciliation left to make.
    StartProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->UnfinishedWorkChecked; }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{});
    EndProgram();
}

// The same from the start's offer to finish an unfinished reconciliation: once its message says it is
// done, the changes, the statistics and the cleared mark are on the disk.
TEST_F(THeldChangesKillRoadTest, AReconciliationFinishedAtTheStartIsDoneWhenItsMessageSaysSo) {
    const std::vector<TRoadQso> logged = EntityQsos(400);
    SeedEntities(logged);
    WithLogbook([] { ASSERT_TRUE(MarkUnfinished(ukReconciliation)); });
    ASSERT_EQ(RunChild("DISABLED_FinishesAReconciliationAtTheStart").substr(0, 35), ReconciliationEnd);
    const auto back = CallsWith(5);
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], std::make_pair(logged[i].Call, ContinentOf(logged[i].Call)));
    StartProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->UnfinishedWorkChecked; }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{});
    EndProgram();
}

// The undo takes the continents back, and only then lets the protocol go that it runs from.
TEST_F(THeldChangesKillRoadTest, UndoOfAReconciliationIsThereAfterAKillAtItsEndMessage) {
    const std::vector<TRoadQso> logged = EntityQsos(400);
    SeedEntities(logged);
    StartProgram();
    AnswerReconciliationWindow(Responder, false);
    Responder.AnswerButton("OK"); // "Programm-Datenbestand aktualisiert."
    Click(Main->MenueLogbuch);
    Click(Main->menueLogDatenabgleich);
    EXPECT_TRUE(Responder.AllAnswered());
    const auto reconciled = CallsWith(5);
    ASSERT_EQ(reconciled.size(), logged.size());
    ASSERT_EQ(reconciled.front(), std::make_pair(logged.front().Call, ContinentOf(logged.front().Call)));

    ASSERT_EQ(RunChild("DISABLED_UndoesTheReconciliation"), UndoEnd);
    const auto back = CallsWith(5);
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], std::make_pair(logged[i].Call, std::string())) << "the protocol is gone";
}

TEST_F(THeldChangesKillRoadTest, LogCheckChangesForEveryListedQsoAreThereAfterAKill) {
    const std::vector<TRoadQso> logged = EntityQsos(160);
    SeedEntities(logged);
    ASSERT_EQ(RunChildToClosingMessage(Dir.Path(), "THeldChangesLogCheckChildTest.DISABLED_ChangesEveryQsoLogCheckLists"), "changed");
    const auto back = CallsWith(13);
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], std::make_pair(logged[i].Call, std::string(logged[i].Call.rfind("JA", 0) == 0 ? "J" : "")));
}

TEST_F(THeldChangesKillRoadTest, ChangesNoRoadSettledAreThereOnceTheProgramWaitsForTheOperator) {
    const std::vector<TRoadQso> logged = EntityQsos(100);
    Seed(logged);
    ASSERT_EQ(RunChild("DISABLED_WaitsForTheOperatorAfterAnUnsettledChange"), "waiting");
    const auto back = CallsWith(19);
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], std::make_pair(logged[i].Call, std::string("Netz")));
}

TEST_F(THeldChangesKillRoadTest, AQsoCopiedFromAnotherLogbookIsThereAfterAKill) {
    const std::vector<TRoadQso> logged = EntityQsos(40);
    Seed(logged);
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        const int32_t second = AddProject("Portabel", "LB300002.DAT");
        CurrentLogbookNumber = second;
        ProjectFile->ReadFind(1, LongToKey5(second));
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(OpenLogbookQsoFile());
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, "DL7POR");
        SetQsoField(1, 1, 1, "03.10.2026");
        SetQsoField(1, 44, 1, "10:00:00");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        CloseLogbookQsoFile();
        // The road's logbook stays the current one.
        ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
        ASSERT_EQ(DbShellStatus, 0);
        CloseProjectFile();
        CurrentLogbookNumber = -1;
    });
    ASSERT_EQ(RunChild("DISABLED_CopiesAQsoFromAnotherLogbook"), "copied");
    std::vector<std::string> expected, back;
    for (const TRoadQso& q : logged)
        expected.push_back(q.Call);
    expected.push_back("DL7POR");
    for (const TRoadQso& q : ReadBackLogbook())
        back.push_back(q.Call);
    std::sort(expected.begin(), expected.end());
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, expected);
}

TEST_F(THeldChangesKillRoadTest, ImportedQsosAreThereAfterAKillAtTheImportsEndMessage) {
    const std::vector<TRoadQso> logged = EntityQsos(50);
    Seed(logged);
    std::string adif = "ADIF export\n<EOH>\n";
    std::vector<std::string> imported;
    for (int i = 0; i < 120; ++i) {
        const std::string call = "OE" + std::to_string(1 + i % 9) + "IMP" + std::to_string(i);
        imported.push_back(call);
        char day[32], time[32];
        std::snprintf(day, sizeof day, "2023%02d%02d", 1 + i / 28 % 12, 1 + i % 28);
        std::snprintf(time, sizeof time, "%02d%02d00", i / 60 % 24, i % 60);
        adif += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>" + day + "<TIME_ON:6>" +
                time + "<MODE:2>CW<FREQ:5>7.010<EOR>\n";
    }
    WriteFile("urlaub.adi", adif);
    ASSERT_EQ(RunChild("DISABLED_ImportsIntoTheListedLogbook").substr(0, 33), std::string(SkippedReconciliation).substr(0, 33));
    std::vector<std::string> expected;
    for (const TRoadQso& q : logged)
        expected.push_back(q.Call);
    expected.insert(expected.end(), imported.begin(), imported.end());
    std::vector<std::string> back;
    for (const auto& [call, unused] : CallsWith(2))
        back.push_back(call);
    std::sort(back.begin(), back.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(back, expected);
}

// The list open while an export marks every QSO as QSL sent shows the marks when the export ends:
// already while "Export beendet." is on the screen.
TEST_F(TRoadTest, TheOpenLogListShowsTheMarksAnExportSet) {
    const std::vector<TRoadQso> logged = EntityQsos(12);
    Seed(logged);
    WithLogbook([&] {
        RememberAdifExport(Dir.Path() + "alle.adi");
        reinterpret_cast<uint8_t*>(CurrentProject)[11432] = 255;
        ASSERT_TRUE(WriteCurrentProject());
    });
    StartProgram();
    Click(Main->MenueLogOeffnen);
    TStringGrid& grid = Main->BrowLogbuch->Grid;
    // The column that shows "S" once the export ends: none before it.
    const auto columnsWithS = [&grid] {
        std::vector<int> rowsMarked(static_cast<size_t>(grid.ColCount()), 0);
        for (int col = 0; col < grid.ColCount(); ++col)
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
                if (TrimWhite(grid.Cells(col, row)) == "S") ++rowsMarked[static_cast<size_t>(col)];
        return rowsMarked;
    };
    const std::vector<int> before = columnsWithS();
    std::vector<int> after;
    AnswerExportWindow();
    {
        TAtMessage look(ExportEnd, [&](const std::string&) { after = columnsWithS(); });
        Click(Main->MenueLogbuch);
        Click(Main->menueLogExport);
    }
    EXPECT_TRUE(Responder.AllAnswered());
    ASSERT_EQ(after.size(), before.size()) << "no end message";
    const int shownRows = grid.RowCount() - grid.FixedRows();
    ASSERT_GT(shownRows, 0);
    bool markedColumn = false;
    for (size_t col = 0; col < after.size(); ++col)
        if (before[col] == 0 && after[col] > 0) {
            markedColumn = true;
            EXPECT_EQ(after[col], std::min<int>(shownRows, static_cast<int>(logged.size()))) << "column " << col;
        }
    EXPECT_TRUE(markedColumn) << "no column shows the new marks";
}

// "in Haupt-Log kopieren" of a VHF contest log while the main window's list holds the logbook open:
// the child is killed at "... QSOs kopiert", before the reconciliation.
class THeldChangesContestChildTest : public TKilledRoadChild<TContestRoadTest> {};

TEST_F(THeldChangesContestChildTest, DISABLED_CopiesTheContestLogIntoTheListedLogbook) {
    StartProgram();
    Click(Main->MenueLogOeffnen);
    ASSERT_TRUE(Main->BrowLogbuch->IsActive());
    TKillAtMessage kill(" QSOs kopiert");
    InModuleWindow("UKW- ContestLog", [&] {
        Responder.AnswerButton("&Ja");   // all QSOs into the main logbook
        Responder.AnswerButton("&Nein"); // the whole reports
        Click(ContestBrowWindow->btnKopie);
    });
}

TEST_F(TContestRoadTest, ContestQsosCopiedIntoTheListedLogbookAreThereAfterAKillAtTheCopysMessage) {
    const std::vector<TRoadQso> logged = EntityQsos(30);
    Seed(logged);
    const int32_t log = SeedContestLog(0, "UKW-Aktivitaet", [](TContestHeaderRec& h) {
        SetFieldStr(h.OwnLocator, "JO33PI");
        SetFieldStr(h.BandText, "2m");
        h.PointsPerKm = 1;
        h.SingleOp = 255;
    });
    std::vector<std::string> copied;
    Prepare([&] {
        ASSERT_TRUE(OpenContestQsoFile(log));
        for (int i = 0; i < 60; ++i) {
            ContestLogFile->ClearRecord();
            TContestQsoRec& q = ContestQsoRec();
            copied.push_back("DK" + std::to_string(1 + i % 9) + "CT" + std::to_string(i));
            SetFieldStr(q.Call, copied.back());
            SetFieldStr(q.Mode, "SSB");
            q.QsoDate = EncodeDayNumber(3, 10, 2026);
            q.QsoTime = 14 * 3600 + i * 60;
            SetFieldStr(q.SentExchTail, "59 -" + std::to_string(100 + i).substr(1));
            SetFieldStr(q.RcvdExchTail, "57 -012");
            ContestLogFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseContestQsoFile();
    });
    const std::string message = RunChildToClosingMessage(
        Dir.Path(), "THeldChangesContestChildTest.DISABLED_CopiesTheContestLogIntoTheListedLogbook");
    ASSERT_EQ(message, "    60 QSOs kopiert");
    std::vector<std::string> expected = copied;
    for (const TRoadQso& q : logged)
        expected.push_back(q.Call);
    std::vector<std::string> back;
    for (const TRoadQso& q : ReadBackLogbook())
        back.push_back(q.Call);
    std::sort(expected.begin(), expected.end());
    std::sort(back.begin(), back.end());
    EXPECT_EQ(back, expected);
}
