// The WAG and Christmas logging windows and the general one's list, reached the operator's way: QSOs
// typed into the logging window, one of them changed later through the window's own change path;
// the contest log read back from its files keeps every byte the change did not touch.
#include "contest/contestlogwin.h"
#include "contest/waglogwin.h"
#include "contest/xmaslogwin.h"
#include "contest/contesttext.h"
#include "engine/opstring.h"
#include "datafiles/setuprec.h"
#include "tests/roads/contest_road_fixture.h"

#include <QMenu>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct TTypedQso {
    std::string Call, Part, Time;
};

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

    // The log holds the QSOs in the order typed, each with its time to the second.
    static void ExpectLoggedAsTyped(const std::vector<TContestQsoRec>& logged,
                                    const std::vector<TTypedQso>& typed) {
        ASSERT_EQ(logged.size(), typed.size());
        for (size_t i = 0; i < typed.size(); ++i) {
            EXPECT_EQ(FieldStr(logged[i].Call), typed[i].Call);
            EXPECT_EQ(RoadQso(logged[i]).Time, typed[i].Time);
        }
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

    // The QSOs typed on 17 Oct 2026 in one session of the window, read back and checked as typed.
    std::vector<TContestQsoRec> LogTyped(const std::vector<TTypedQso>& typed) {
        InLoggingWindow("WAG-ContestLog", ContestLogWAGWindow, [&](TContestLogWAG& w) {
            TypeOver(w.eDatum, "17.10.2026");
            for (const TTypedQso& q : typed)
                TypeWagQso(w, q);
        });
        std::vector<TContestQsoRec> logged = ReadBackContestLog(LogNumber);
        ExpectLoggedAsTyped(logged, typed);
        return logged;
    }

    int32_t LogNumber = 0;
};

TEST_F(TWagRoadTest, ChangingOnlyTheNameKeepsTheSecondsAndEveryOtherField) {
    const std::vector<TTypedQso> typed = {
        {"F5ABC", "001", "08:00:05"},  {"G4XYZ", "017", "08:00:41"}, {"OZ1AA", "003", "08:01:12"},
        {"OK1KHL", "044", "08:01:30"}, {"F6DEF", "120", "08:01:55"},
    };
    const std::vector<TContestQsoRec> logged = LogTyped(typed);
    if (HasFatalFailure()) return;

    // The next session: the list [F5], the fourth QSO picked in it, "Ändern", only the name changed.
    InLoggingWindow("WAG-ContestLog", ContestLogWAGWindow, [&](TContestLogWAG& w) {
        Click(w.btnListe);
        const int row = RowOfCall(w.Brow.Grid, "OK1KHL");
        ASSERT_GE(row, 0);
        ClickCell(w.Brow.Grid, 1, row);
        Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("", "Jiri"); });
        Click(w.btnAendern);
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 3, "Jiri;");
}

// Enter on a row of the list changes its QSO, as "\xC4ndern [ET]" says: the list [F5], one row up from
// the last QSO, Enter, only the name typed in "QSO \xE4ndern".
TEST_F(TWagRoadTest, EnterOnARowOfTheListChangesItsQso) {
    const std::vector<TTypedQso> typed = {
        {"F5ABC", "001", "08:00:05"}, {"G4XYZ", "017", "08:00:41"}, {"OZ1AA", "003", "08:01:12"}};
    const std::vector<TContestQsoRec> logged = LogTyped(typed);
    if (HasFatalFailure()) return;

    InLoggingWindow("WAG-ContestLog", ContestLogWAGWindow, [&](TContestLogWAG& w) {
        Key(w.eCall, Qt::Key_F5);
        ASSERT_TRUE(w.Brow.Grid.Focused());
        Key(w.Brow.Grid, Qt::Key_Up);
        Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("", "Kurt"); });
        Key(w.Brow.Grid, Qt::Key_Return);
        EXPECT_TRUE(Responder.AllAnswered()) << "Enter opened no \"QSO \xE4ndern\"";
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 1, "Kurt;");
}

// A log whose stored band points stand near the top of their 32-bit fields (a damaged or foreign log):
// "Starten", then "Drucken / E-Log" with "E-Log Deckblatt" and with "STF-Datei". The configuration's
// summary, the cover file and the STF header show each band's points, their sum and the final score
// whole, worked out in 64 bits.
TEST_F(TWagRoadTest, HugeStoredPointsAreShownWholeInTheSummaryAndTheOutputs) {
    Prepare([&] {
        WriteStationAddress();
        ASSERT_TRUE(OpenContestHeaderFile());
        ContestHeaderFile->ReadFind(3, LongToKey5(LogNumber));
        ASSERT_EQ(DbShellStatus, 0);
        TContestHeaderRec& h = ContestHeaderRec();
        for (int k = 0; k < 5; ++k) {
            h.BandPoints[k] = 2147483000 + k;
            h.BandMults[k] = 2;
            h.BandQsos[k] = 3;
        }
        ContestHeaderFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseContestHeaderFile();
    });
    const std::string cover = Dir.Path() + "wag.sum";
    const std::string stf = Dir.Path() + "wag.stf";
    std::string summaryShown;
    StartProgram();
    InModuleWindow("WAG-ContestLog", [&] {
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* configuration = OpenConfiguration();
            ASSERT_NE(configuration, nullptr);
            QApplication::processEvents();
            for (QLabel* label : configuration->findChildren<QLabel*>())
                if (label->text().endsWith("Punkte =")) summaryShown = label->text().toStdString();
            QPushButton* print = ButtonIn(configuration, "Drucken / E-Log");
            ASSERT_NE(print, nullptr);
            Responder.AnswerButton("OK"); // where the cover file goes
            Responder.AnswerFile(cover);
            Responder.AnswerModal(mrOk); // the cover file shown for review
            ClickWidget(print);
            ChooseMenuEntry("E-Log Deckblatt");
            Responder.AnswerButton("OK"); // where the STF file goes
            Responder.AnswerFile(stf);
            Responder.AnswerButton("OK"); // written
            ClickWidget(print);
            ChooseMenuEntry("STF-Datei");
            configuration->hide();
        });
        Click(ContestBrowWindow->btnStarten);
    });
    EXPECT_EQ(Responder.Texts().size(), 3u) << "nothing but the two questions of the place and the end";
    // 5 x 2147483000 + 10 points, 10 multipliers.
    EXPECT_EQ(summaryShown, "10737415010 Punkte =");
    std::string text;
    ASSERT_TRUE(ReadTextFile(cover, text));
    std::vector<std::string> table, score;
    for (const std::string& line : Lines(text)) {
        const std::vector<std::string> words = Words(line);
        if (!words.empty() && (words[0] == "80" || words[0] == "10" || words[0] == "Total"))
            table.push_back(line);
        if (!words.empty() && words[0] == "Endergebnis:") score.push_back(line);
    }
    ASSERT_EQ(table.size(), 3u) << text;
    EXPECT_EQ(Words(table[0]), (std::vector<std::string>{"80", "m", "3", "2147483000", "2"}));
    EXPECT_EQ(Words(table[1]), (std::vector<std::string>{"10", "m", "3", "2147483004", "2"}));
    EXPECT_EQ(Words(table[2]), (std::vector<std::string>{"Total", "0", "10737415010", "10"}));
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(TrimWhite(score[0]), "Endergebnis:  10 Multi x 10737415010 Punkte = 107374150100 Punkte");
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
    ASSERT_TRUE(ReadTextFile(stf, text));
    std::vector<std::string> claimed;
    for (const std::string& line : Lines(text))
        if (line.rfind("Claimed", 0) == 0) claimed.push_back(line);
    EXPECT_EQ(claimed, (std::vector<std::string>{"ClaimedQSO   0", "ClaimedPts   10737415010", "ClaimedMult  10",
                                                 "ClaimedScore 107374150100"}));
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
    InLoggingWindow("DARC-Weihnachtswettbewerb", ContestLogXmasWindow, [&](TContestLogXMAS& w) {
        TypeOver(w.eDatum, "26.12.2026");
        for (const TTypedQso& q : typed)
            TypeXmasQso(w, q);
    });
    const std::vector<TContestQsoRec> logged = ReadBackContestLog(LogNumber);
    ExpectLoggedAsTyped(logged, typed);
    if (HasFatalFailure()) return;

    // The next session: "Korrektur [F12]", up from the last QSO to the fourth, Enter, the name typed.
    InLoggingWindow("DARC-Weihnachtswettbewerb", ContestLogXmasWindow, [&](TContestLogXMAS& w) {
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
    const std::vector<TContestQsoRec> logged = LogStdQsos(typed);
    ASSERT_EQ(logged.size(), typed.size());

    // The next session: the list stands on the last QSO; the operator double-clicks the second.
    InLoggingWindow(Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
        const int row = RowOfCall(w.Brow.Grid, "DL2BB");
        ASSERT_GE(row, 0);
        ASSERT_NE(w.Brow.Grid.Row(), row);
        Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("Bernd", "Berthold"); });
        DoubleClickCell(w.Brow.Grid, 1, row);
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 1, "Berthold;Aurich");
}

// The general window's list takes Enter on a row as its change button "\xC4ndern [ET]".
TEST_F(TStdRoadTest, EnterOnARowOfTheListChangesItsQso) {
    const std::vector<TStdTyped> typed = {
        {"DK1AA", "I01", "Anna", "Leer", "03.10.2026", "08:00:05"},
        {"DL2BB", "I02", "Bernd", "Aurich", "03.10.2026", "08:00:41"},
        {"DJ3CC", "I03", "Carl", "Norden", "03.10.2026", "08:01:12"},
    };
    const std::vector<TContestQsoRec> logged = LogStdQsos(typed);
    ASSERT_EQ(logged.size(), typed.size());

    InLoggingWindow(Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
        Key(w.eCall, Qt::Key_F5);
        ASSERT_TRUE(w.Brow.Grid.Focused());
        Key(w.Brow.Grid, Qt::Key_Up);
        Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("Bernd", "Berthold"); });
        Key(w.Brow.Grid, Qt::Key_Return);
        EXPECT_TRUE(Responder.AllAnswered()) << "Enter opened no \"QSO \xE4ndern\"";
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 1, "Berthold;Aurich");
}

} // namespace
