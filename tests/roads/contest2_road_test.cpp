// The WAG and Christmas logging windows and the general one's list, reached the operator's way: QSOs
// typed into the logging window, one of them changed later through the window's own change path;
// the contest log read back from its files keeps every byte the change did not touch.
#include "contest/contestlogwin.h"
#include "contest/waglogwin.h"
#include "contest/xmaslogwin.h"
#include "tests/roads/contest_road_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct TTypedQso {
    std::string Call, Part, Time;
};

// The grid row that shows the call, -1 when none does.
int RowOfCall(TStringGrid& grid, const std::string& call) {
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (grid.Cells(c, r).find(call) != std::string::npos) return r;
    return -1;
}

// "QSO ändern" as the operator meets it: its name field typed over, closed with its button.
void ChangeNameInDialog(const std::string& shown, const std::string& name) {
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
void ExpectOnlyTheNameChanged(const std::vector<TContestQsoRec>& before,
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

class TContest2RoadTest : public TContestRoadTest {
protected:
    void SetUp() override {
        TContestRoadTest::SetUp();
        if (HasFatalFailure()) return;
        Prepare([&] {
            ASSERT_TRUE(OpenPrefixFile());
            AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
            AddPrefixRecord("G", "G", "England", "14", "27", "EU", "IO91");
            AddPrefixRecord("OZ", "OZ", "Denmark", "14", "18", "EU", "JO65");
            ClosePrefixFile();
        });
    }
};

// ---- the WAG logger ----

class TWagRoadTest : public TContest2RoadTest {
protected:
    void SetUp() override {
        TContest2RoadTest::SetUp();
        if (HasFatalFailure()) return;
        LogNumber = SeedContestLog('W', "WAG 2026", [](TContestHeaderRec& h) {
            h.EntrantKind = 'D';
            h.Category = 3;
            SetFieldStr(h.OwnDok, "I05");
            h.DateFrom = EncodeDayNumber(17, 10, 2026);
        });
    }

    // A German entrant's QSO: the call, the partner's serial, the time with its seconds; Enter on the
    // time saves.
    static void TypeWagQso(TContestLogWAG& w, const TTypedQso& q) {
        TypeOver(w.eCall, q.Call);
        Key(w.eCall, Qt::Key_Return);
        TypeOver(w.eRSTr2, q.Part);
        TypeOver(w.ezeit, q.Time);
        Key(w.ezeit, Qt::Key_Return);
    }

    int32_t LogNumber = 0;
};

TEST_F(TWagRoadTest, ChangingOnlyTheNameKeepsTheSecondsAndEveryOtherField) {
    const std::vector<TTypedQso> typed = {
        {"F5ABC", "001", "08:00:05"},  {"G4XYZ", "017", "08:00:41"}, {"OZ1AA", "003", "08:01:12"},
        {"OK1KHL", "044", "08:01:30"}, {"F6DEF", "120", "08:01:55"},
    };
    StartProgram();
    OpenContestLog("WAG-ContestLog", [&] {
        ASSERT_NE(ContestLogWAGWindow, nullptr);
        TContestLogWAG& w = *ContestLogWAGWindow;
        PutOnScreen(w, w.eCall);
        TypeOver(w.eDatum, "17.10.2026");
        for (const TTypedQso& q : typed)
            TypeWagQso(w, q);
        Click(w.btnbeenden);
    });
    const std::vector<TContestQsoRec> logged = ReadBackContestLog(LogNumber);
    ASSERT_EQ(logged.size(), typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(FieldStr(logged[i].Call), typed[i].Call);
        EXPECT_EQ(RoadQso(logged[i]).Time, typed[i].Time);
    }

    // The next session: the list [F5], the fourth QSO picked in it, "Ändern", only the name changed.
    StartProgram();
    OpenContestLog("WAG-ContestLog", [&] {
        ASSERT_NE(ContestLogWAGWindow, nullptr);
        TContestLogWAG& w = *ContestLogWAGWindow;
        PutOnScreen(w, w.eCall);
        Click(w.btnListe);
        const int row = RowOfCall(w.Brow.Grid, "OK1KHL");
        ASSERT_GE(row, 0);
        ClickCell(w.Brow.Grid, 1, row);
        Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("", "Jiri"); });
        Click(w.btnAendern);
        Click(w.btnbeenden);
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 3, "Jiri;");
}

// ---- the Christmas logger ----

class TXmasRoadTest : public TContest2RoadTest {
protected:
    void SetUp() override {
        TContest2RoadTest::SetUp();
        if (HasFatalFailure()) return;
        LogNumber = SeedContestLog('X', "XMAS 2026", [](TContestHeaderRec& h) {
            SetFieldStr(h.OwnDok, "I05");
            h.DateFrom = EncodeDayNumber(26, 12, 2026);
        });
    }

    // A QSO: the time with its seconds, the call, the partner's DOK; Enter on the DOK saves.
    static void TypeXmasQso(TContestLogXMAS& w, const TTypedQso& q) {
        TypeOver(w.ezeit, q.Time);
        TypeOver(w.eCall, q.Call);
        Key(w.eCall, Qt::Key_Return);
        TypeOver(w.eRSTr2, q.Part);
        Key(w.eRSTr2, Qt::Key_Return);
    }

    int32_t LogNumber = 0;
};

TEST_F(TXmasRoadTest, ChangingOnlyTheNameFromTheCorrectionListKeepsEveryOtherField) {
    const std::vector<TTypedQso> typed = {
        {"DK1AA", "I01", "08:30:05"}, {"DL2BB", "I02", "08:30:41"}, {"DJ3CC", "I03", "08:31:12"},
        {"DK4DD", "I04", "08:31:30"}, {"DL6FF", "I07", "08:31:55"},
    };
    StartProgram();
    OpenContestLog("DARC-Weihnachtswettbewerb", [&] {
        ASSERT_NE(ContestLogXmasWindow, nullptr);
        TContestLogXMAS& w = *ContestLogXmasWindow;
        PutOnScreen(w, w.eCall);
        TypeOver(w.eDatum, "26.12.2026");
        for (const TTypedQso& q : typed)
            TypeXmasQso(w, q);
        Click(w.btnbeenden);
    });
    const std::vector<TContestQsoRec> logged = ReadBackContestLog(LogNumber);
    ASSERT_EQ(logged.size(), typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(FieldStr(logged[i].Call), typed[i].Call);
        EXPECT_EQ(RoadQso(logged[i]).Time, typed[i].Time);
    }

    // The next session: "Korrektur [F12]", up from the last QSO to the fourth, Enter, the name typed.
    StartProgram();
    OpenContestLog("DARC-Weihnachtswettbewerb", [&] {
        ASSERT_NE(ContestLogXmasWindow, nullptr);
        TContestLogXMAS& w = *ContestLogXmasWindow;
        PutOnScreen(w, w.eCall);
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* list = WindowTitled("QSO - Liste (\xC4ndern mit Eingabetaste oder Doppelklick)");
            ASSERT_NE(list, nullptr);
            list->show();
            QApplication::processEvents();
            QWidget* grid = list->focusWidget();
            ASSERT_NE(grid, nullptr);
            QTest::keyClick(grid, Qt::Key_Up);
            Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("", "Dirk"); });
            QTest::keyClick(grid, Qt::Key_Return);
            QApplication::processEvents();
            list->hide();
        });
        Key(w.eCall, Qt::Key_F12);
        Click(w.btnbeenden);
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 3, "Dirk");
}

// ---- the general logger's list ----

TEST_F(TStdRoadTest, ADoubleClickOnARowThatIsNotTheCurrentOneChangesTheQsoClicked) {
    const std::vector<TStdTyped> typed = {
        {"DK1AA", "I01", "Anna", "Leer", "03.10.2026", "08:00:05"},
        {"DL2BB", "I02", "Bernd", "Aurich", "03.10.2026", "08:00:41"},
        {"DJ3CC", "I03", "Carl", "Norden", "03.10.2026", "08:01:12"},
        {"DK4DD", "I04", "Dirk", "Leer", "03.10.2026", "08:01:30"},
        {"DK5EE", "I06", "Eva", "Wittmund", "03.10.2026", "08:02:02"},
    };
    StartProgram();
    OpenContestLog("Nordsee - Kurzwellenaktivit\xE4tstag", [&] {
        ASSERT_NE(ContestLogStdWindow, nullptr);
        TContestLogStd& w = *ContestLogStdWindow;
        PutOnScreen(w, w.eCall);
        for (const TStdTyped& q : typed)
            TypeStdQso(w, q);
        Click(w.btnbeenden);
    });
    const std::vector<TContestQsoRec> logged = ReadBackContestLog(LogNumber);
    ASSERT_EQ(logged.size(), typed.size());

    // The next session: the list stands on the last QSO; the operator double-clicks the second.
    StartProgram();
    OpenContestLog("Nordsee - Kurzwellenaktivit\xE4tstag", [&] {
        ASSERT_NE(ContestLogStdWindow, nullptr);
        TContestLogStd& w = *ContestLogStdWindow;
        PutOnScreen(w, w.eCall);
        const int row = RowOfCall(w.Brow.Grid, "DL2BB");
        ASSERT_GE(row, 0);
        ASSERT_NE(w.Brow.Grid.Row(), row);
        Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("Bernd", "Berthold"); });
        DoubleClickCell(w.Brow.Grid, 1, row);
        Click(w.btnbeenden);
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 1, "Berthold;Aurich");
}

} // namespace
