// The contest loggers reached the operator's way: the main window's "Contestlogs", the contest chooser,
// the module window of the contest and its configuration lead to the logging window, where QSOs are
// typed, saved and changed. The contest log is read back from its files after the program's end.
#include "contest/contestlogwin.h"
#include "contest/vhflog.h"
#include "tests/roads/contest_road_fixture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string NotSaved = "Das QSO konnte nicht gespeichert werden.";

// ---- the VHF/UHF logger ----

struct TVhfTyped {
    std::string Call, RstSent, RstRcvd, NrRcvd, Locator, Dok, Mode, Date, Time;
};

// The entry line of the VHF/UHF window, typed field by field in its order with Enter between them.
void TypeVhfEntry(TContestLogVHF& w, const TVhfTyped& q) {
    const std::pair<TkdEdit*, const std::string*> fields[] = {
        {&w.eCall, &q.Call},  {&w.eRSTs, &q.RstSent}, {&w.eNrs, nullptr}, {&w.eRSTr, &q.RstRcvd},
        {&w.eNrr, &q.NrRcvd}, {&w.eLoc, &q.Locator},  {&w.eDOK, &q.Dok},  {&w.eMode, &q.Mode},
        {&w.eDatum, &q.Date}, {&w.eUTC, &q.Time}};
    for (const auto& [edit, text] : fields) {
        EXPECT_TRUE(edit->Focused()) << edit->Name();
        if (text != nullptr) {
            QTest::keyClick(edit->Handle(), Qt::Key_End);
            QTest::keyClick(edit->Handle(), Qt::Key_Home, Qt::ShiftModifier);
            if (text->empty())
                QTest::keyClick(edit->Handle(), Qt::Key_Delete);
            else
                QTest::keyClicks(edit->Handle(), QString::fromLatin1(text->c_str()));
        }
        if (edit != &w.eUTC) QTest::keyClick(edit->Handle(), Qt::Key_Return);
        QApplication::processEvents();
    }
}

class TVhfRoadTest : public TContestRoadTest {
protected:
    void SetUp() override {
        TContestRoadTest::SetUp();
        if (HasFatalFailure()) return;
        LogNumber = SeedContestLog(0, "UKW-Aktivitaet", [](TContestHeaderRec& h) {
            SetFieldStr(h.OwnLocator, "JO33PI");
            SetFieldStr(h.BandText, "2m");
            h.PointsPerKm = 1;
            h.SingleOp = 255;
        });
    }

    // The QSO file of the log is on a drive that went away: the engine closed the file to make room
    // for others, and opening it again finds no path; the operator declines each retry.
    void LoseTheDrive(int declines) {
        ContestLogFile->CloseFileBlock();
        const std::string file = ContestQsoFileName(LogNumber);
        OsSetFaultHook([file](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            return call == TOsCall::Open && path.find(file) != std::string::npos ? OsErrPathNotFound : 0u;
        });
        for (int i = 0; i < declines; ++i)
            Responder.AnswerButton("&Nein");
    }

    int32_t LogNumber = 0;
};

TEST_F(TVhfRoadTest, EmptyEntriesAreNotStoredAndAFailedSaveKeepsTheEntry) {
    StartProgram();
    const TVhfTyped first{"DK2AB", "59", "57", "012", "JO31NK", "N05", "SSB", "03.10.2026", "14:05"};
    const TVhfTyped second{"OK1KHL", "599", "579", "044", "JN79US", "", "CW", "03.10.2026", "14:07"};
    std::vector<std::string> shownAfterFailure;
    size_t questionsBefore = 0;
    OpenContestLog("UKW- ContestLog", [&] {
        ASSERT_NE(ContestLogVHFWindow, nullptr);
        TContestLogVHF& w = *ContestLogVHFWindow;
        PutOnScreen(w, w.eCall);

        // F10 on the empty entry line, and again after Clear [F12]: nothing is stored.
        Key(w.eCall, Qt::Key_F10);
        Key(w.eCall, Qt::Key_F12);
        Key(w.eCall, Qt::Key_F10);
        EXPECT_EQ(w.lNummerWert.Caption(), "     1");

        TypeVhfEntry(w, first);
        Key(w.eUTC, Qt::Key_F10);
        EXPECT_EQ(w.eCall.Text(), "");
        EXPECT_EQ(w.lNummerWert.Caption(), "     2");

        // The second QSO's save fails: the message, and the entry is still there to save again.
        TypeVhfEntry(w, second);
        questionsBefore = Responder.Texts().size();
        LoseTheDrive(11);
        Responder.AnswerButton("OK");
        Key(w.eUTC, Qt::Key_F10);
        OsSetFaultHook(nullptr);
        shownAfterFailure = {w.eCall.Text(), w.eRSTs.Text(), w.eRSTr.Text(),  w.eNrr.Text(), w.eLoc.Text(),
                             w.eDOK.Text(),  w.eMode.Text(), w.eDatum.Text(), w.eUTC.Text()};
        // The drive is back: F10 once more stores it.
        Key(w.eCall, Qt::Key_F10);
        EXPECT_EQ(w.eCall.Text(), "");
        Key(w.eCall, Qt::Key_F10);
        Click(w.btnSchliessen);
    });
    ASSERT_GT(Responder.Texts().size(), questionsBefore);
    EXPECT_EQ(Responder.Texts().back(), NotSaved);
    const std::vector<std::string> typed = {second.Call,   second.RstSent, second.RstRcvd,
                                            second.NrRcvd, second.Locator, second.Dok,
                                            second.Mode,   second.Date,    second.Time};
    EXPECT_EQ(shownAfterFailure, typed);

    const std::vector<TContestQsoRec> log = ReadBackContestLog(LogNumber);
    ASSERT_EQ(log.size(), 2u);
    const std::vector<TContestRoadQso> expected = {
        {0, "DK2AB", "03.10.2026", "14:05:00", "59 -001", "57 -012", "SSB", "JO31NK", "N05", "Germany"},
        {0, "OK1KHL", "03.10.2026", "14:07:00", "599-002", "579-044", "CW", "JN79US", "", "Czech Republic"}};
    EXPECT_EQ(RoadQsos(log), expected);
    EXPECT_EQ(+log[0].QsoNumber, 1);
    EXPECT_EQ(+log[1].QsoNumber, 2);
}

// ---- the general contest logger ----

TEST_F(TStdRoadTest, ChangingOnlyTheNameKeepsEveryOtherFieldAndThePlace) {
    const std::vector<TStdTyped> typed = {
        {"DK1AA", "I01", "Anna", "Leer", "03.10.2026", "08:00:05"},
        {"DL2BB", "I02", "Bernd", "Aurich", "03.10.2026", "08:00:41"},
        {"DJ3CC", "I03", "Carl", "Norden", "03.10.2026", "08:01:12"},
        {"DK4DD", "I04", "Dirk", "Leer", "03.10.2026", "08:01:30"},
        {"DK5EE", "I06", "Eva", "Wittmund", "03.10.2026", "08:02:02"},
        {"DL6FF", "I07", "Frank", "Jever", "03.10.2026", "08:02:20"},
        {"DJ7GG", "I08", "Gerd", "Esens", "03.10.2026", "08:03:10"},
        {"DK8HH", "I09", "Heike", "Weener", "03.10.2026", "08:03:25"},
        {"DL9II", "I10", "Ingo", "Papenburg", "03.10.2026", "08:03:55"},
        {"DJ0JJ", "I11", "Jan", "Emden", "03.10.2026", "08:04:30"},
    };
    const std::vector<TContestQsoRec> logged = LogStdQsos(typed);
    ASSERT_EQ(logged.size(), typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(+logged[i].Serial, static_cast<int32_t>(i + 1));
        EXPECT_EQ(FieldStr(logged[i].Call), typed[i].Call);
        EXPECT_EQ(RoadQso(logged[i]).Time, typed[i].Time);
    }

    // The next day's session: QSO 9 opened from the list, only its name changed.
    InLoggingWindow(Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
        const int row = RowOfCall(w.Brow.Grid, "DL9II");
        ASSERT_GE(row, 0);
        Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("Ingo", "Ingolf"); });
        ClickCell(w.Brow.Grid, 1, row);
        DoubleClickCell(w.Brow.Grid, 1, row);
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 8, "Ingolf;Papenburg");
}

} // namespace
