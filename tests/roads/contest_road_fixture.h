// The contest loggers reached the operator's way from the main window: "Contestlogs", the contest
// chooser, the module window of the contest and its configuration lead to the logging window. The
// contest log is read back from its files after the program's end.
#pragma once

#include "contest/contestbrow.h"
#include "contest/contestdef.h"
#include "contest/contestlogwin.h"
#include "contest/contestrec.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "engine/opdate.h"
#include "platform/os/osfile.h"
#include "tests/roads/road_fixture.h"
#include "tests/support/prefix_records.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <cstring>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// The station's name and address in the setup, so that the contest outputs start without a word.
inline void WriteStationAddress() {
    ASSERT_TRUE(OpenSetupFile());
    SetupFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    SetFieldStr(SetupBuffer->OwnName, "Hans Muster");
    SetFieldStr(SetupBuffer->OwnStreet, "Hauptstr. 1");
    SetFieldStr(SetupBuffer->OwnTown, "12345 Musterstadt");
    SetupFile->UpdateRecord();
    CloseSetupFile();
}

// The leading digits of a text as a number; -1 when it starts with none.
inline int LeadingNumber(const std::string& text) {
    size_t end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end == 0 ? -1 : std::atoi(text.substr(0, end).c_str());
}

inline std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A contest QSO as the roads compare it.
struct TContestRoadQso {
    int32_t Serial;
    std::string Call, Date, Time, Sent, Rcvd, Mode, Locator, Dok, NameQth;
    bool operator==(const TContestRoadQso&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TContestRoadQso& q) {
    return out << q.Serial << " " << q.Call << " " << q.Date << " " << q.Time << " '" << q.Sent << "' '"
               << q.Rcvd << "' " << q.Mode << " " << q.Locator << " " << q.Dok << " '" << q.NameQth << "'";
}

inline TContestRoadQso RoadQso(const TContestQsoRec& r) {
    return {r.Serial,
            FieldStr(r.Call),
            r.QsoDate > 0 ? FormatDatePicture("dd.mm.yyyy", r.QsoDate) : std::string(),
            r.QsoTime >= 0 ? FormatTimePicture("hh:mm:ss", r.QsoTime) : std::string(),
            GetSentExchange(r),
            GetRcvdExchange(r),
            FieldStr(r.Mode),
            FieldStr(r.Locator),
            FieldStr(r.Dok),
            FieldStr(r.NameQth)};
}

inline QPushButton* ButtonIn(QWidget* window, const std::string& caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QString::fromLatin1(caption.c_str())) return b;
    ADD_FAILURE() << "no button \"" << caption << "\"";
    return nullptr;
}

// The edit field beside the caption, as the operator finds it on a dialog.
inline QLineEdit* FieldBeside(QWidget* window, const std::string& caption) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() != QString::fromLatin1(caption.c_str())) continue;
        const QRect l = label->geometry();
        QLineEdit* nearest = nullptr;
        for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
            const QRect e = edit->geometry();
            if (edit->parentWidget() != label->parentWidget() || e.left() < l.right() ||
                e.bottom() < l.center().y() || e.top() > l.center().y())
                continue;
            if (nearest == nullptr || e.left() < nearest->geometry().left()) nearest = edit;
        }
        if (nearest != nullptr) return nearest;
    }
    ADD_FAILURE() << "no field beside \"" << caption << "\"";
    return nullptr;
}

inline void ClickWidget(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    QApplication::processEvents();
}

// The grid row that shows the call, -1 when none does.
inline int RowOfCall(TStringGrid& grid, const std::string& call) {
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (grid.Cells(c, r).find(call) != std::string::npos) return r;
    return -1;
}

// "QSO ändern" as the operator meets it: its name field typed over, closed with its button.
inline void ChangeNameInDialog(const std::string& shown, const std::string& name) {
    QWidget* dialog = WindowTitled("QSO \xE4ndern");
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    QLineEdit* field = FieldBeside(dialog, "Name");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), shown);
    ClickWidget(field);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(field, QString::fromLatin1(name.c_str()));
    QPushButton* close = ButtonIn(dialog, "Beenden [ESC]");
    ASSERT_NE(close, nullptr);
    ClickWidget(close);
    dialog->hide();
}

// Every record of the log after the change is the one before, byte for byte, but for the name of
// the one changed.
inline void ExpectOnlyTheNameChanged(const std::vector<TContestQsoRec>& before,
                                     const std::vector<TContestQsoRec>& after, size_t changed,
                                     const std::string& nameQth) {
    std::vector<TContestQsoRec> expected = before;
    SetFieldStr(expected[changed].NameQth, nameQth);
    std::vector<TContestRoadQso> shown, expectedShown;
    for (const TContestQsoRec& r : after)
        shown.push_back(RoadQso(r));
    for (const TContestQsoRec& r : expected)
        expectedShown.push_back(RoadQso(r));
    EXPECT_EQ(shown, expectedShown);
    ASSERT_EQ(after.size(), expected.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const auto* a = reinterpret_cast<const unsigned char*>(&after[i]);
        const auto* e = reinterpret_cast<const unsigned char*>(&expected[i]);
        std::string offsets;
        for (size_t b = 0; b < sizeof(TContestQsoRec); ++b)
            if (a[b] != e[b]) offsets += " " + std::to_string(b);
        EXPECT_EQ(offsets, "") << "bytes changed in record " << i + 1;
    }
}

class TContestRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        TRoadTest::SetUp();
        if (HasFatalFailure()) return;
        Saved = {OwnLocator, OwnName, SwlNumber};
        Prepare([&] {
            // The station: its town, DOK and locator, as the general configuration reads them.
            ASSERT_TRUE(OpenSetupFile());
            SetupFile->ReadFirst(1);
            ASSERT_EQ(DbShellStatus, 0);
            SetFieldStr(SetupBuffer->OwnTown, "26721 Emden");
            SetFieldStr(SetupBuffer->OwnDok, "I05");
            SetFieldStr(SetupBuffer->OwnLocator, "JO33PI");
            SetupFile->UpdateRecord();
            ASSERT_EQ(DbShellStatus, 0);
            CloseSetupFile();
            ASSERT_TRUE(OpenPrefixFile());
            AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
            AddPrefixRecord("DK", "DL", "Germany", "14", "28", "EU", "JO50");
            AddPrefixRecord("DJ", "DL", "Germany", "14", "28", "EU", "JO50");
            AddPrefixRecord("OK", "OK", "Czech Republic", "15", "28", "EU", "JO70");
            ClosePrefixFile();
        });
    }

    void TearDown() override {
        OsSetFaultHook(nullptr);
        TRoadTest::TearDown();
        // The program took the station's settings from this directory; the next test starts anew.
        OwnLocator = Saved.OwnLocator;
        OwnName = Saved.OwnName;
        SwlNumber = Saved.SwlNumber;
    }

    struct {
        std::string OwnLocator, OwnName, SwlNumber;
    } Saved;

    // A contest log of the code with its header as the configuration leaves it; its number.
    int32_t SeedContestLog(ContestCode code, const std::string& name,
                           const std::function<void(TContestHeaderRec&)>& adjust) {
        int32_t number = 0;
        Prepare([&] {
            ASSERT_TRUE(OpenContestHeaderFile());
            ASSERT_TRUE(OpenContestConfigFile());
            ContestHeaderFile->ClearRecord();
            TContestHeaderRec& h = ContestHeaderRec();
            h.ContestCode = code;
            SetFieldStr(h.LogName, name);
            SetFieldStr(h.OwnCallInLog, "DL9ZZZ");
            h.DateFrom = EncodeDayNumber(3, 10, 2026);
            adjust(h);
            ContestHeaderFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            number = h.LogNumber;
            if (code != 0) {
                ContestConfigFile->ClearRecord();
                ContestConfigRec().LogNumber = number;
                ContestConfigFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            CloseContestConfigFile();
            CloseContestHeaderFile();
        });
        return number;
    }

    // From the main window to the module window of the chosen contest: "Contestlogs", the contest
    // chosen in the list. act runs while the module window is there (shown); the module window and the
    // chooser are closed afterwards.
    void InModuleWindow(const std::string& choice, const std::function<void()>& act) {
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* chooser = WindowTitled("W\xE4hlen Sie den gew\xFCnschten Contest aus:");
            ASSERT_NE(chooser, nullptr);
            chooser->show();
            auto* list = chooser->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            const QList<QListWidgetItem*> items =
                list->findItems(QString::fromLatin1(choice.c_str()), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            list->scrollToItem(items[0]);
            const QPoint at = list->visualItemRect(items[0]).center();
            Responder.AnswerModal(mrCancel, [&] {
                ASSERT_NE(ContestBrowWindow, nullptr);
                ContestBrowWindow->Show();
                QApplication::processEvents();
                act();
            });
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QApplication::processEvents();
        });
        Click(Main->menuecontest);
        EXPECT_TRUE(Responder.AllAnswered());
    }

    // From the main window to the logging window of the only log of the chosen contest: its module
    // window, "Starten" there, "Contest starten" in the configuration. log runs while the logging
    // window is there (shown); afterwards the configuration shown again is closed, then the module
    // window.
    void OpenContestLog(const std::string& choice, const std::function<void()>& log) {
        // Each window's answer is scripted when the window before it is there, so that the modal
        // windows of the logging session come in their order.
        InModuleWindow(choice, [&] {
            Responder.AnswerModal(mrOk, [] { PressInConfiguration("Contest starten"); });
            Responder.AnswerModal(mrCancel, [&] {
                log();
                Responder.AnswerModal(mrCancel, [] { PressInConfiguration("Beenden"); });
            });
            Click(ContestBrowWindow->btnStarten);
        });
    }

    // The configuration dialog that is open (its title names it), shown; nullptr when none is.
    static QWidget* OpenConfiguration() {
        QWidget* configuration = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle().contains("Konfiguration")) configuration = w;
        if (configuration != nullptr) configuration->show();
        return configuration;
    }

    static void PressInConfiguration(const std::string& button) {
        // The module window of a contest may be titled in quotes as well: the configuration is the
        // one with the button.
        QWidget* configuration = nullptr;
        QPushButton* b = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->windowTitle().contains("Konfiguration") && !w->windowTitle().startsWith("\"")) continue;
            for (QPushButton* candidate : w->findChildren<QPushButton*>())
                if (candidate->text() == QString::fromLatin1(button.c_str())) {
                    configuration = w;
                    b = candidate;
                }
        }
        ASSERT_NE(b, nullptr) << "no configuration with \"" << button << "\"";
        configuration->show();
        ClickWidget(b);
        configuration->hide();
    }

    // Every QSO of the contest log in the order of their numbers, read from the files after the
    // program's end.
    std::vector<TContestQsoRec> ReadBackContestLog(int32_t logNumber) {
        EndProgram();
        std::vector<TContestQsoRec> qsos;
        Prepare([&] {
            ASSERT_TRUE(OpenContestQsoFile(logNumber));
            for (ContestLogFile->ReadFirst(4); DbShellStatus == 0; ContestLogFile->ReadNext(4))
                qsos.push_back(ContestQsoRec());
            CloseContestQsoFile();
        });
        return qsos;
    }

    static std::vector<TContestRoadQso> RoadQsos(const std::vector<TContestQsoRec>& records) {
        std::vector<TContestRoadQso> qsos;
        for (const TContestQsoRec& r : records)
            qsos.push_back(RoadQso(r));
        return qsos;
    }

    // A session in the logging window of the contest chosen: the program started, the window (the
    // global that points to it) on screen with the focus in its call field, act, the window closed
    // with "Beenden".
    template <typename TWindow, typename TAct>
    void InLoggingWindow(const std::string& choice, TWindow* const& window, TAct act) {
        StartProgram();
        OpenContestLog(choice, [&] {
            ASSERT_NE(window, nullptr);
            TWindow& w = *window;
            PutOnScreen(w, w.eCall);
            act(w);
            Click(w.btnbeenden);
        });
    }

    // The logging window of the session on screen, the focus in its call field.
    static void PutOnScreen(TForm& window, TControl& call) {
        window.Show();
        QApplication::processEvents();
        call.SetFocus();
        QApplication::processEvents();
    }

    // After the program's end: the log's header, configuration and QSO file open on the log, act
    // given its definition, everything closed again.
    void OnLogFiles(int32_t logNumber, ContestCode code,
                    const std::function<void(const TContestDefinition&)>& act) {
        Prepare([&] {
            ASSERT_TRUE(OpenContestHeaderFile());
            ASSERT_TRUE(OpenContestConfigFile());
            ContestHeaderFile->ReadFind(3, LongToKey5(logNumber));
            ASSERT_EQ(DbShellStatus, 0);
            ContestConfigFile->ReadFind(1, LongToKey5(logNumber));
            ASSERT_EQ(DbShellStatus, 0);
            TContestDefinition definition;
            LoadContestDefinition(definition, code, ContestHeaderRec(), "JO33PI");
            ASSERT_TRUE(OpenContestQsoFile(logNumber));
            act(definition);
            CloseContestQsoFile();
            CloseContestConfigFile();
            CloseContestHeaderFile();
        });
    }

    // The QSO of the call deleted from the general logger's list [F5], both questions answered; a click
    // in the call field goes back to the entry.
    void DeleteFromList(TContestLogStd& w, const std::string& call) {
        Click(w.btnListe);
        const int row = RowOfCall(w.Brow.Grid, call);
        ASSERT_GE(row, 0);
        ClickCell(w.Brow.Grid, 1, row);
        Responder.AnswerButton("OK");
        Responder.AnswerButton("&Ja");
        Click(w.btnLoeschen);
        Click(w.eCall);
        PutOnScreen(w, w.eCall);
    }
};

// ---- the general contest logger ----

struct TStdTyped {
    std::string Call, Dok, Name, Qth, Date, Time;
};

class TStdRoadTest : public TContestRoadTest {
protected:
    void SetUp() override {
        TContestRoadTest::SetUp();
        if (HasFatalFailure()) return;
        // The North Sea activity day: RST and DOK exchanged, name and QTH typed in the entry line.
        LogNumber = SeedContestLog('I', "Aktivitaetstag", [](TContestHeaderRec& h) {
            h.Category = 1;
            SetFieldStr(h.OwnDok, "I05");
        });
    }

    // One QSO typed as the contester does: call, Enter, through the fields with Enter, the time with
    // its seconds last; Enter on the time saves.
    void TypeStdQso(TContestLogStd& w, const TStdTyped& q) {
        EXPECT_TRUE(w.eCall.Focused());
        TypeOver(w.eCall, q.Call);
        TypeOver(w.eRSTr2, q.Dok);
        TypeOver(w.eName, q.Name);
        TypeOver(w.eQTH, q.Qth);
        TypeOver(w.eDatum, q.Date);
        TypeOver(w.ezeit, q.Time);
        Key(w.ezeit, Qt::Key_Return);
    }

    // The first session: the QSOs typed one after the other; the log as read back afterwards.
    std::vector<TContestQsoRec> LogStdQsos(const std::vector<TStdTyped>& typed) {
        InLoggingWindow(Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
            for (const TStdTyped& q : typed)
                TypeStdQso(w, q);
        });
        return ReadBackContestLog(LogNumber);
    }

    const std::string Choice = "Nordsee - Kurzwellenaktivit\xE4tstag";
    int32_t LogNumber = 0;
};
