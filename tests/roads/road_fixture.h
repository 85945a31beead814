// Fixture of the road tests: the whole main program, wired as quorvante3 wires it, started offscreen
// on a fresh data directory with one logbook. A test walks a road through the real windows in the
// operator's order, then ends the program and reads the logbook back from its files.
#pragma once

#include "engine/numkeys.h"
#include "exchange/logbuchfrage.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/controls.h"
#include "shell/hauptwin.h"
#include "shell/main/programhooks.h"
#include "tests/shell/shell_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

// A QSO as the operator logged it, as far as the road tests compare it.
struct TRoadQso {
    std::string Call, Date, Time, Name;
    bool operator==(const TRoadQso&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TRoadQso& q) {
    return out << q.Call << " " << q.Date << " " << q.Time << " " << q.Name;
}

// The program's window of that caption, shown or not (a modal window answered by the script is
// built but not shown); a failure of the test when there is none.
inline QWidget* WindowTitled(const std::string& caption) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QString::fromLatin1(caption.c_str())) return w;
    ADD_FAILURE() << "no window \"" << caption << "\"";
    return nullptr;
}

// The child widget of that type showing the text (a button's or a check box's caption).
template <typename TWidget> TWidget* ChildWithText(QWidget* window, const std::string& text) {
    for (TWidget* child : window->findChildren<TWidget*>())
        if (child->text() == QString::fromLatin1(text.c_str())) return child;
    return nullptr;
}

// The operator opens the drop-down list and clicks the entry.
inline void PickFromList(TComboBox& box, int index) {
    auto* combo = qobject_cast<QComboBox*>(box.Handle());
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo->view();
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(item).center());
    QApplication::processEvents();
}

// The operator chooses the entry of the shown pop-up menu whose caption starts with this text.
inline void ChooseMenuEntry(const QString& caption) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu shown";
    for (QAction* action : menu->actions())
        if (action->text().startsWith(caption)) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            QApplication::processEvents();
            return;
        }
    FAIL() << "no menu entry " << caption.toStdString();
}

class TRoadTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        if (HasFatalFailure()) return;
        static const bool installed = [] {
            InstallProgramHooks();
            return true;
        }();
        (void)installed;
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            LogbookNumber = AddProject("Funklog", "LB300001.DAT");
            CloseProjectFile();
            StoreCurrentNumber(LogbookNumber);
            // An installed station: its call is set, so no road meets the first start's settings.
            StoreOwnCall("DL1ROAD");
        });
    }

    // The own call in the setup record, read by the program's start.
    static void StoreOwnCall(const std::string& call) {
        ASSERT_TRUE(OpenSetupFile());
        SetupFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
        PutShortStr(SetupBuffer->OwnCall, 14, call);
        SetupFile->UpdateRecord();
        CloseSetupFile();
    }

    void TearDown() override {
        EndProgram();
        OwnCall.clear();
        TShellTest::TearDown();
    }

    // The project record positioned on the road's logbook: its export remembers this file and ADIF
    // (no field list chosen, so every field is written).
    static void RememberAdifExport(const std::string& file) {
        auto* project = reinterpret_cast<uint8_t*>(CurrentProject);
        PutShortStr(project + 10942, 255, file);
        project[3114] = 0;
        ASSERT_TRUE(WriteCurrentProject());
    }

    // Runs use with the road's logbook open, while the program does not run.
    template <typename F> void WithLogbook(F use) {
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            CurrentLogbookNumber = LogbookNumber;
            ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
            ASSERT_EQ(DbShellStatus, 0);
            ASSERT_TRUE(OpenLogbookQsoFile());
            use();
            CloseLogbookQsoFile();
            CloseProjectFile();
            CurrentLogbookNumber = -1;
        });
    }

    // Stores these QSOs before the program starts.
    void Seed(const std::vector<TRoadQso>& qsos) {
        WithLogbook([&] {
            for (const TRoadQso& q : qsos) {
                ClearQsoRecord(1, 1);
                SetQsoField(1, 2, 1, q.Call);
                SetQsoField(1, 1, 1, q.Date);
                SetQsoField(1, 44, 1, q.Time);
                if (!q.Name.empty()) SetQsoField(1, 19, 1, q.Name);
                AddQso(1, 1);
                ASSERT_EQ(DbShellStatus, 0);
            }
        });
    }

    // The program's start as quorvante3 makes it, without its message loop.
    void StartProgram() {
        Main = std::make_unique<TqvHauptWin>();
        ASSERT_TRUE(Main->StartSucceeded);
        Main->Show();
        QApplication::processEvents();
    }

    // The main window closes and with it every data file.
    void EndProgram() {
        Main.reset();
        QApplication::processEvents();
    }

    // Every QSO of the logbook in the order of their numbers, each read by read(qso) from the files
    // after the program's end.
    template <class TQso, class TRead>
    std::vector<TQso> ReadBackEach(TRead read) {
        EndProgram();
        std::vector<TQso> qsos;
        WithLogbook([&] {
            for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1))
                read(qsos.emplace_back());
        });
        return qsos;
    }

    // Call, date, time and name of every QSO, read back after the program's end.
    std::vector<TRoadQso> ReadBackLogbook() {
        return ReadBackEach<TRoadQso>([](TRoadQso& q) {
            GetQsoField(1, 2, 1, q.Call);
            GetQsoField(1, 1, 1, q.Date);
            GetQsoField(1, 44, 1, q.Time);
            GetQsoField(1, 19, 1, q.Name);
        });
    }

    // The operator's hands: keys and clicks go through Qt's event delivery to the control, as a
    // user's do.
    static void Key(TControl& control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(control.Handle(), key, modifiers);
        QApplication::processEvents();
    }
    static void Type(TControl& control, const std::string& latin1) {
        QTest::keyClicks(control.Handle(), QString::fromLatin1(latin1.c_str()));
        QApplication::processEvents();
    }
    // The operator replaces what a field holds: into it, everything selected, typed over.
    static void TypeOver(TControl& field, const std::string& text) {
        field.SetFocus();
        QApplication::processEvents();
        Key(field, Qt::Key_End);
        Key(field, Qt::Key_Home, Qt::ShiftModifier);
        if (text.empty())
            Key(field, Qt::Key_Delete);
        else
            Type(field, text);
    }
    static void Click(TControl& control) {
        QTest::mouseClick(control.Handle(), Qt::LeftButton);
        QApplication::processEvents();
    }
    static void ClickCell(TStringGrid& grid, int col, int row) {
        QTest::mouseClick(grid.Handle(), Qt::LeftButton, Qt::NoModifier, CellCentre(grid, col, row));
        QApplication::processEvents();
    }
    // What a widget gets of the operator's double click: press, release, double click, release.
    // QTest::mouseDClick on a widget sends the double-click event alone, with no press before it.
    static void DoubleClickCell(TStringGrid& grid, int col, int row) {
        const QPoint at = CellCentre(grid, col, row);
        QTest::mousePress(grid.Handle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(grid.Handle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(grid.Handle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(grid.Handle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    static QPoint CellCentre(const TStringGrid& grid, int col, int row) {
        const TRect r = grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    // The import window's first steps as the operator takes them: "ADIF-Datei", "Import starten", the
    // file known by its name, this file chosen. The answers after these are the caller's.
    void AnswerAdifImportStart(const std::string& fileName) {
        AnswerImportWindowStart("ADIF-Datei");
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(fileName);
    }

    // The export window as the operator answers it: "Export starten" with the remembered file, then
    // "Export beendet." The caller opens the window.
    void AnswerExportWindow() {
        Responder.AnswerModal(mrOk, [] {
            QWidget* window = WindowTitled("Datenexport");
            ASSERT_NE(window, nullptr);
            window->show();
            QPushButton* start = ChildWithText<QPushButton>(window, "Export starten");
            ASSERT_NE(start, nullptr);
            QTest::mouseClick(start, Qt::LeftButton);
            QApplication::processEvents();
        });
        Responder.AnswerButton("OK"); // "Export beendet."
    }

    // The import window: the source of that caption chosen, "Import starten".
    void AnswerImportWindowStart(const std::string& source) {
        Responder.AnswerModal(mrOk, [source] {
            QWidget* window = WindowTitled("Quorvante - Datenimport");
            ASSERT_NE(window, nullptr);
            window->show();
            QRadioButton* button = ChildWithText<QRadioButton>(window, source);
            ASSERT_NE(button, nullptr) << source;
            // On the circle: the button takes clicks on its circle and its text only.
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
            QApplication::processEvents();
            QPushButton* start = ChildWithText<QPushButton>(window, "Import starten");
            ASSERT_NE(start, nullptr);
            ASSERT_TRUE(start->isEnabled());
            QTest::mouseClick(start, Qt::LeftButton);
            QApplication::processEvents();
        });
    }

    int32_t LogbookNumber = 0;
    std::unique_ptr<TqvHauptWin> Main;
};
