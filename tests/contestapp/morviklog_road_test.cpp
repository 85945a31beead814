// The stand-alone contest program's logging road: from its window "Starten", the configuration's
// "Contest starten", QSOs of the Westfalen Nord contest typed with a duplicate on the way and one
// deleted from the list, the window closed; then every file output written from the files. The
// focus is in the call field after each duplicate warning, the STF numbers never repeat and the
// claimed score is the engine's recount.
#include "contest/contestexport.h"
#include "contest/contestlogwin.h"
#include "contest/contestscore.h"
#include "contestapp/morvikapp.h"
#include "contestapp/morvikbrow.h"
#include "datafiles/setuprec.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/vcl/grids.h"
#include "tests/contestapp/morvik_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TWncTyped {
    std::string Call, Dok, Time;
};

class TMorvikLogRoadTest : public TMorvikTest {
protected:
    void TearDown() override {
        ContestBrowWindow = nullptr;
        TMorvikTest::TearDown();
    }

    static void PressInConfiguration(const std::string& button) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // After the contest the configuration is titled with the contest's name in quotes.
            if (!w->windowTitle().contains("Konfiguration") && !w->windowTitle().startsWith("\"")) continue;
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                if (b->text() != QString::fromLatin1(button.c_str())) continue;
                w->show();
                QTest::mouseClick(b, Qt::LeftButton);
                QApplication::processEvents();
                w->hide();
                return;
            }
        }
        std::string titles;
        for (QWidget* w : QApplication::topLevelWidgets())
            titles += " '" + w->windowTitle().toStdString() + "'";
        ADD_FAILURE() << "no configuration with \"" << button << "\"; windows:" << titles;
    }

    static void Key(TControl& control, Qt::Key key) {
        QTest::keyClick(control.Handle(), key);
        QApplication::processEvents();
    }
    static void TypeOver(TControl& field, const std::string& text) {
        field.SetFocus();
        QApplication::processEvents();
        QTest::keyClick(field.Handle(), Qt::Key_End);
        QTest::keyClick(field.Handle(), Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(field.Handle(), QString::fromLatin1(text.c_str()));
        QApplication::processEvents();
    }
    static void Click(TControl& control) {
        QTest::mouseClick(control.Handle(), Qt::LeftButton);
        QApplication::processEvents();
    }

    // A QSO as the contester types it: the call into the field with the focus, Enter, the DOK, the
    // time; Enter on the time saves.
    static void TypeWncQso(TContestLogStd& w, const TWncTyped& q) {
        QWidget* focus = w.Handle()->focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, QString::fromLatin1(q.Call.c_str()));
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
        TypeOver(w.eRSTr2, q.Dok);
        TypeOver(w.ezeit, q.Time);
        Key(w.ezeit, Qt::Key_Return);
    }

    // The program started on a Westfalen Nord log "WNC 2026" of the station in M\xFCnster; its number.
    void StartOnWncLog(int32_t& logNumber) {
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenPrefixFile());
        for (const char* p : {"DL", "DK", "DJ"})
            AddPrefixRecord(p, "DL", "Deutschland", "14", "28", "EU", "JO31");
        ClosePrefixFile();
        StopFileManager();
        InstallMorvikHooks();
        StartUp();
        {
            // The station's town, which the configuration asks for.
            ASSERT_TRUE(OpenSetupFile());
            SetupFile->ReadFirst(1);
            ASSERT_EQ(DbShellStatus, 0);
            SetFieldStr(SetupBuffer->OwnTown, "48143 M\xFCnster");
            SetFieldStr(SetupBuffer->OwnLocator, "JO31AA");
            SetFieldStr(SetupBuffer->OwnDok, "N01");
            SetupFile->UpdateRecord();
            CloseSetupFile();
            ASSERT_TRUE(OpenContestHeaderFile());
            ASSERT_TRUE(OpenContestConfigFile());
            ContestHeaderFile->ClearRecord();
            TContestHeaderRec& h = ContestHeaderRec();
            h.ContestCode = '3';
            h.Category = 1;
            SetFieldStr(h.LogName, "WNC 2026");
            SetFieldStr(h.OwnDok, "N01");
            SetFieldStr(h.OwnCallInLog, "DL9ZZZ");
            h.DateFrom = EncodeDayNumber(5, 9, 2026);
            ContestHeaderFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            logNumber = h.LogNumber;
            ContestConfigFile->ClearRecord();
            ContestConfigRec().LogNumber = logNumber;
            ContestConfigFile->AddRecord();
            CloseContestConfigFile();
            CloseContestHeaderFile();
        }
    }

    // The contest started from the stand-alone program's window on the log of 5 Sep 2026; the work
    // runs in its logging window with the focus in the call, and the contest is ended afterwards.
    void InWncLog(const std::function<void(TContestLogStd&)>& work) {
        TMorvikBrow window;
        ContestBrowWindow = &window;
        window.Show();
        QApplication::processEvents();
        Responder.AnswerModal(mrOk, [] { PressInConfiguration("Contest starten"); });
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(ContestLogStdWindow, nullptr);
            TContestLogStd& w = *ContestLogStdWindow;
            w.Show();
            QApplication::processEvents();
            TypeOver(w.eDatum, "05.09.2026");
            w.eCall.SetFocus();
            QApplication::processEvents();
            work(w);
            if (HasFatalFailure()) return;
            Responder.AnswerModal(mrCancel, [] { PressInConfiguration("Beenden"); });
            Click(w.btnbeenden);
        });
        Click(window.btnStarten);
        EXPECT_TRUE(Responder.AllAnswered());
        ContestBrowWindow = nullptr;
    }

    // The edit beside the caption "Name" of a dialog.
    static QLineEdit* NameField(QWidget* dialog) { return FieldBeside(dialog, "Name"); }
    // The nearest edit to the right of that caption (Latin-1) in a dialog.
    static QLineEdit* FieldBeside(QWidget* dialog, const std::string& caption) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() != QString::fromLatin1(caption.c_str())) continue;
            const QRect l = label->geometry();
            QLineEdit* nearest = nullptr;
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                const QRect e = edit->geometry();
                if (edit->parentWidget() != label->parentWidget() || e.left() < l.right() ||
                    e.bottom() < l.center().y() || e.top() > l.center().y())
                    continue;
                if (nearest == nullptr || e.left() < nearest->geometry().left()) nearest = edit;
            }
            if (nearest != nullptr) return nearest;
        }
        return nullptr;
    }
    static int RowOfCall(TStringGrid& grid, const std::string& call) {
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                if (grid.Cells(c, r).find(call) != std::string::npos) return r;
        return -1;
    }
    static void ClickRow(TStringGrid& grid, int row) {
        const TRect r = grid.CellRect(1, row);
        QTest::mouseClick(grid.Handle(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        QApplication::processEvents();
    }
};

TEST_F(TMorvikLogRoadTest, ADupeAndADeleteKeepTheFocusTheNumbersAndTheScore) {
    int32_t logNumber = 0;
    StartOnWncLog(logNumber);
    if (HasFatalFailure()) return;
    const std::vector<TWncTyped> typed = {
        {"DL1AAA", "N01", "08:00:10"}, {"DK2BBB", "O05", "08:01:05"}, {"DJ3CCC", "N12", "08:01:50"},
        {"DL4DDD", "G01", "08:02:30"}, {"DK5EEE", "N27", "08:03:15"}, {"DJ6FFF", "P13", "08:04:00"},
    };
    std::vector<bool> callFocusedAfterDupe;
    InWncLog([&](TContestLogStd& w) {
        for (size_t i = 0; i < typed.size(); ++i) {
            TypeWncQso(w, typed[i]);
            if (i == 1 || i == 4) {
                ASSERT_TRUE(w.eCall.Focused());
                Responder.AnswerButton("OK");
                QTest::keyClicks(w.eCall.Handle(), "DL1AAA");
                Key(w.eCall, Qt::Key_Return);
                callFocusedAfterDupe.push_back(w.eCall.Focused());
            }
        }
        // QSO 3 deleted from the list [F5].
        Click(w.btnListe);
        const int row = RowOfCall(w.Brow.Grid, "DJ3CCC");
        ASSERT_GE(row, 0);
        ClickRow(w.Brow.Grid, row);
        Responder.AnswerButton("OK");
        Responder.AnswerButton("&Ja");
        Click(w.btnLoeschen);
        Click(w.eCall);
    });
    ShutDown();
    EXPECT_EQ(callFocusedAfterDupe, (std::vector<bool>{true, true}));
    const std::vector<std::string> texts = Responder.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Call bereits auf Band vorhanden"), 2);

    // The log and every output from the files.
    ASSERT_TRUE(StartFileManager());
    ASSERT_TRUE(OpenContestHeaderFile());
    ASSERT_TRUE(OpenContestConfigFile());
    ContestHeaderFile->ReadFind(3, LongToKey5(logNumber));
    ASSERT_EQ(DbShellStatus, 0);
    ContestConfigFile->ReadFind(1, LongToKey5(logNumber));
    ASSERT_EQ(DbShellStatus, 0);
    TContestDefinition definition;
    LoadContestDefinition(definition, '3', ContestHeaderRec(), "JO31AA");
    ASSERT_TRUE(OpenContestQsoFile(logNumber));
    std::vector<std::string> calls;
    for (ContestLogFile->ReadFirst(4); DbShellStatus == 0; ContestLogFile->ReadNext(4))
        calls.push_back(FieldStr(ContestQsoRec().Call));
    EXPECT_EQ(calls, (std::vector<std::string>{"DL1AAA", "DK2BBB", "DL4DDD", "DK5EEE", "DJ6FFF"}));
    std::string elog, stf, adif, cabrillo;
    EXPECT_FALSE(WriteStdQsoList(QsoListELog, &elog, nullptr, 1, 1, 1.0L, definition));
    EXPECT_FALSE(WriteStdQsoList(QsoListStf, &stf, nullptr, 1, 1, 1.0L, definition));
    Responder.AnswerButton("&Nein"); // the whole exchange, not the reports alone
    EXPECT_FALSE(WriteStdQsoList(QsoListAdif, &adif, nullptr, 1, 1, 1.0L, definition));
    EXPECT_FALSE(WriteStdQsoList(QsoListCabrillo, &cabrillo, nullptr, 1, 1, 1.0L, definition));
    const int64_t recount = ComputeContestScore(definition, ContestHeaderRec()).Claimed;
    CloseContestQsoFile();
    CloseContestConfigFile();
    CloseContestHeaderFile();
    StopFileManager();

    // STF: date, time, band, mode, call, report, number, exchange; the numbers strictly increase.
    std::vector<int> numbers;
    std::string claimed;
    std::istringstream lines(stf);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;)
            w.push_back(word);
        if (w.size() > 6 && w[0].size() == 6 && std::isdigit(static_cast<unsigned char>(w[0][0])))
            numbers.push_back(std::stoi(w[6]));
        if (line.rfind("ClaimedScore", 0) == 0 && w.size() > 1) claimed = w[1];
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(claimed, std::to_string(recount));
    EXPECT_GT(recount, 0);
    for (const std::string& call : calls) {
        EXPECT_NE(elog.find(call), std::string::npos) << call;
        EXPECT_NE(adif.find(call), std::string::npos) << call;
        EXPECT_NE(cabrillo.find(call), std::string::npos) << call;
    }
}

} // namespace

namespace {

// The stand-alone program's list takes Enter on a row as its change button "\xC4ndern [ET]": the
// list [F5], one row up from the last QSO, Enter, only the name typed in "QSO \xE4ndern".
TEST_F(TMorvikLogRoadTest, EnterOnARowOfTheListChangesItsQso) {
    int32_t logNumber = 0;
    StartOnWncLog(logNumber);
    if (HasFatalFailure()) return;
    bool dialogShown = false;
    InWncLog([&](TContestLogStd& w) {
        for (const TWncTyped& q :
             {TWncTyped{"DL1AAA", "N01", "08:00:10"}, TWncTyped{"DK2BBB", "O05", "08:01:05"},
              TWncTyped{"DJ3CCC", "N12", "08:01:50"}})
            TypeWncQso(w, q);
        Key(w.eCall, Qt::Key_F5);
        ASSERT_TRUE(w.Brow.Grid.Focused());
        Key(w.Brow.Grid, Qt::Key_Up);
        Responder.AnswerModal(mrOk, [&] {
            QWidget* dialog = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle() == QString::fromLatin1("QSO \xE4ndern")) dialog = top;
            ASSERT_NE(dialog, nullptr);
            dialog->show();
            dialogShown = true;
            QLineEdit* name = NameField(dialog);
            ASSERT_NE(name, nullptr);
            QTest::mouseClick(name, Qt::LeftButton);
            QTest::keyClicks(name, "Klaus");
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Beenden [ESC]")) QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
            dialog->hide();
        });
        Key(w.Brow.Grid, Qt::Key_Return);
        EXPECT_TRUE(dialogShown) << "Enter opened no \"QSO \xE4ndern\"";
    });
    ShutDown();

    ASSERT_TRUE(StartFileManager());
    ASSERT_TRUE(OpenContestQsoFile(logNumber));
    std::vector<std::string> logged;
    for (ContestLogFile->ReadFirst(4); DbShellStatus == 0; ContestLogFile->ReadNext(4))
        logged.push_back(FieldStr(ContestQsoRec().Call) + " '" + FieldStr(ContestQsoRec().NameQth) + "'");
    CloseContestQsoFile();
    StopFileManager();
    EXPECT_EQ(logged, (std::vector<std::string>{"DL1AAA ';'", "DK2BBB 'Klaus;'", "DJ3CCC ';'"}));
}

// A contest that begins at midnight: "UTC, von" 00:00 typed in the configuration is shown again when
// the log's configuration is opened the next time, and the log holds it.
TEST_F(TMorvikLogRoadTest, AStartAtMidnightIsKeptAndShown) {
    int32_t logNumber = 0;
    StartOnWncLog(logNumber);
    if (HasFatalFailure()) return;
    TMorvikBrow window;
    ContestBrowWindow = &window;
    window.Show();
    QApplication::processEvents();
    // The configuration of the log, as "Starten" opens it; its "UTC, von" field and the one beside "bis".
    const auto inConfiguration = [this](const std::function<void(QWidget*, QLineEdit*)>& work) {
        Responder.AnswerModal(mrCancel, [work] {
            QWidget* form = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle().contains("Konfiguration")) form = top;
            ASSERT_NE(form, nullptr);
            form->show();
            QApplication::processEvents();
            QLineEdit* from = FieldBeside(form, "UTC, von");
            ASSERT_NE(from, nullptr);
            work(form, from);
        });
    };
    std::string typed, shownAgain;
    inConfiguration([&](QWidget*, QLineEdit* from) {
        QTest::mouseClick(from, Qt::LeftButton);
        QTest::keyClick(from, Qt::Key_End);
        QTest::keyClick(from, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(from, "0000");
        QTest::keyClick(from, Qt::Key_Tab);
        QApplication::processEvents();
        typed = from->text().toStdString();
        PressInConfiguration("Beenden");
    });
    Click(window.btnStarten);
    EXPECT_EQ(typed, "00:00");
    inConfiguration([&](QWidget*, QLineEdit* from) {
        shownAgain = from->text().toStdString();
        PressInConfiguration("Beenden");
    });
    Click(window.btnStarten);
    EXPECT_EQ(shownAgain, "00:00") << "the start at midnight comes back";
    // The log as the configuration read it back: midnight, not "no time".
    EXPECT_EQ(ContestHeaderRec().TimeFrom, 0);
    EXPECT_TRUE(Responder.AllAnswered());
    ContestBrowWindow = nullptr;
}

// The operator types the own call in small letters into the configuration: it stands in capitals in
// the field, the window, the log, the setup and the STF file with its name, as DOK and locator do.
TEST_F(TMorvikLogRoadTest, AnOwnCallTypedInSmallLettersIsKeptInCapitals) {
    int32_t logNumber = 0;
    StartOnWncLog(logNumber);
    if (HasFatalFailure()) return;
    {
        // The station's name and street, which "Drucken / E-Log" asks for.
        ASSERT_TRUE(OpenSetupFile());
        SetupFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
        SetFieldStr(SetupBuffer->OwnName, "Hans Muster");
        SetFieldStr(SetupBuffer->OwnStreet, "Hauptstr. 1");
        SetupFile->UpdateRecord();
        CloseSetupFile();
        OwnName = "Hans Muster";
    }
    const std::string stf = Dir.File("wnc.stf");
    std::string typed, shown;
    {
        TMorvikBrow window;
        ContestBrowWindow = &window;
        window.Show();
        QApplication::processEvents();
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* form = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle().contains("Konfiguration")) form = top;
            ASSERT_NE(form, nullptr);
            form->show();
            QApplication::processEvents();
            QLineEdit* call = FieldBeside(form, "Call:");
            ASSERT_NE(call, nullptr);
            QTest::mouseClick(call, Qt::LeftButton);
            QTest::keyClick(call, Qt::Key_End);
            QTest::keyClick(call, Qt::Key_Home, Qt::ShiftModifier);
            QTest::keyClicks(call, "dl9abc");
            typed = call->text().toStdString();
            // "Drucken / E-Log", "STF-Datei".
            Responder.AnswerButton("OK"); // where the file goes
            Responder.AnswerFile(stf);
            Responder.AnswerButton("OK"); // written
            Responder.AnswerModal(mrOk);  // the file shown
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Drucken / E-Log")) QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no output menu";
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("STF-Datei"))
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                      menu->actionGeometry(action).center());
            QApplication::processEvents();
            PressInConfiguration("Beenden");
        });
        Click(window.btnStarten);
        shown = window.lCall.Caption();
        ContestBrowWindow = nullptr;
    }
    ASSERT_TRUE(Responder.AllAnswered());
    EXPECT_EQ(typed, "DL9ABC");
    EXPECT_EQ(shown, "DL9ABC");
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find("DL9ABC.STF"), std::string::npos) << texts[0];
    std::ifstream in(stf, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string myCall;
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("MyCall", 0) == 0) myCall = line;
    EXPECT_NE(myCall.find("DL9ABC"), std::string::npos) << written;
    EXPECT_EQ(written.find("dl9abc"), std::string::npos) << written;
    // The next start: the setup and the log hold the call in capitals.
    ShutDown();
    OwnCall.clear();
    StartUp();
    EXPECT_EQ(OwnCall, "DL9ABC");
    ASSERT_TRUE(OpenContestHeaderFile());
    ContestHeaderFile->ReadFind(3, LongToKey5(logNumber));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(FieldStr(ContestHeaderRec().OwnCallInLog), "DL9ABC");
    CloseContestHeaderFile();
}

} // namespace
