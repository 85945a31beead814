// A contest log as a contester submits it, from the main program's general logger: QSOs typed into the
// logging window with a duplicate on the way and a QSO deleted from the list, the window closed, then
// every file output written from the log read back. The sent numbers never repeat, every output carries
// the numbers that were sent, and the claimed score is the engine's recount.
#include "contest/contestexport.h"
#include "contest/contestlogger.h"
#include "contest/contestlogwin.h"
#include "contest/contestscore.h"
#include "tests/roads/contest_road_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TDtcTyped {
    std::string Call, Serial, Dok, Time;
};

// The sent numbers of each output in the order of its QSO lines.
struct TOutputNumbers {
    std::vector<int> ELog, Stf, Adif, Cabrillo;
    std::string StfClaimedScore;
};

TOutputNumbers NumbersInOutputs(const std::string& elog, const std::string& stf, const std::string& adif,
                                const std::string& cabrillo) {
    TOutputNumbers n;
    // E-Log list: date, time, call, band, mode, report, sent number/DOK, ...
    for (const std::string& line : Lines(elog)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() > 6 && w[0].size() == 6 && LeadingNumber(w[0]) > 0 && w[5] == "599")
            n.ELog.push_back(LeadingNumber(w[6]));
    }
    // STF: date, time, band, mode, call, report, sent number, exchange, ...
    for (const std::string& line : Lines(stf)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() > 6 && w[0].size() == 6 && LeadingNumber(w[0]) > 0) n.Stf.push_back(LeadingNumber(w[6]));
        if (line.rfind("ClaimedScore", 0) == 0 && w.size() > 1) n.StfClaimedScore = w[1];
    }
    const std::string tag = "<RST_SENT:";
    for (size_t at = adif.find(tag); at != std::string::npos; at = adif.find(tag, at + 1)) {
        const size_t value = adif.find('>', at) + 1;
        n.Adif.push_back(LeadingNumber(adif.substr(value + 3)));
    }
    // Cabrillo: QSO: freq mode date time own-call report exchange ...
    for (const std::string& line : Lines(cabrillo)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() > 7 && w[0] == "QSO:") n.Cabrillo.push_back(LeadingNumber(w[7]));
    }
    return n;
}

bool StrictlyIncreasing(const std::vector<int>& numbers) {
    for (size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] <= numbers[i - 1]) return false;
    return true;
}

using TContestFilesRoadTest = TContestRoadTest;

class TContestSubmitRoadTest : public TContestFilesRoadTest {
protected:
    void SetUp() override {
        TContestFilesRoadTest::SetUp();
        if (HasFatalFailure()) return;
        // The DTC contest: CW on 80 and 40 m, the running number and the DOK both ways, a call once
        // per band.
        LogNumber = SeedContestLog('D', "DTC 2026", [](TContestHeaderRec& h) {
            h.Category = 1;
            SetFieldStr(h.OwnDok, "I05");
            h.DateFrom = EncodeDayNumber(28, 3, 2026);
        });
    }

    // One QSO as the contester types it: the call into the field that has the focus, Enter, the
    // partner's number and DOK, the time with its seconds; Enter on the time saves.
    static void TypeDtcQso(TContestLogStd& w, const TDtcTyped& q) {
        QWidget* focus = w.Handle()->focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, QString::fromLatin1(q.Call.c_str()));
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
        // Enter went on to the next field: the call's caption is no longer the red one of the field
        // being typed.
        EXPECT_FALSE(w.eCall.Focused());
        EXPECT_NE(w.leCall.Font().Color(), clRed) << q.Call;
        TypeOver(w.eRSTr2, q.Serial);
        TypeOver(w.eRSTr3, q.Dok);
        TypeOver(w.ezeit, q.Time);
        Key(w.ezeit, Qt::Key_Return);
    }

    // Every file output of the log as the output menu writes it, from the files after the program's
    // end; the engine's recount of the score beside them.
    void WriteOutputs(std::string& elog, std::string& stf, std::string& adif, std::string& cabrillo,
                      int64_t& recount) {
        OnLogFiles(LogNumber, 'D', [&](const TContestDefinition& definition) {
            EXPECT_FALSE(WriteStdQsoList(QsoListELog, &elog, nullptr, 1, 1, 1.0L, definition));
            EXPECT_FALSE(WriteStdQsoList(QsoListStf, &stf, nullptr, 1, 1, 1.0L, definition));
            Responder.AnswerButton("&Nein"); // the whole exchange, not the reports alone
            EXPECT_FALSE(WriteStdQsoList(QsoListAdif, &adif, nullptr, 1, 1, 1.0L, definition));
            EXPECT_FALSE(WriteStdQsoList(QsoListCabrillo, &cabrillo, nullptr, 1, 1, 1.0L, definition));
            recount = ComputeContestScore(definition, ContestHeaderRec()).Claimed;
        });
    }

    const std::string Choice = "Deutschland - Contest des DTC";
    int32_t LogNumber = 0;
};

// The call just logged, typed again at once: the warning, the entry cleared, and the next call goes
// into the call field.
TEST_F(TContestSubmitRoadTest, TheCallJustLoggedTypedAgainWarnsAndLeavesTheFocusInTheCallField) {
    bool callFocused = false;
    std::string callLeft;
    InLoggingWindow(Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
        TypeOver(w.eDatum, "28.03.2026");
        w.eCall.SetFocus();
        QApplication::processEvents();
        TypeDtcQso(w, {"DL1AAA", "001", "I01", "06:00:10"});
        ASSERT_TRUE(w.eCall.Focused());
        Responder.AnswerButton("OK");
        Type(w.eCall, "DL1AAA");
        Key(w.eCall, Qt::Key_Return);
        callFocused = w.eCall.Focused();
        callLeft = w.eCall.Text();
    });
    const std::vector<std::string> texts = Responder.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Call bereits auf Band vorhanden"), 1);
    EXPECT_TRUE(callFocused) << "the next call would go into another field";
    EXPECT_EQ(callLeft, "");
    EXPECT_EQ(ReadBackContestLog(LogNumber).size(), 1u);
}

TEST_F(TContestSubmitRoadTest, ADupeAndADeleteLeaveEverySentNumberOnceInEveryOutput) {
    const std::vector<TDtcTyped> typed = {
        {"DL1AAA", "001", "I01", "06:00:10"}, {"DK2BBB", "014", "F12", "06:01:05"},
        {"DJ3CCC", "007", "B36", "06:01:50"}, {"DL4DDD", "021", "A01", "06:02:30"},
        {"DK5EEE", "003", "N27", "06:03:15"}, {"DJ6FFF", "045", "P13", "06:04:00"},
        {"DL7GGG", "009", "G01", "06:04:45"}, {"DK8HHH", "030", "C12", "06:05:20"},
        {"DJ9III", "002", "R01", "06:06:05"}, {"DL0JJJ", "011", "K41", "06:06:50"},
    };
    const TDtcTyped afterDelete{"OK1KHL", "099", "", "06:08:00"};
    std::vector<bool> callFocusedAfterDupe;
    std::vector<std::string> proposed;
    InLoggingWindow(Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
        TypeOver(w.eDatum, "28.03.2026");
        w.eCall.SetFocus();
        QApplication::processEvents();
        for (size_t i = 0; i < typed.size(); ++i) {
            proposed.push_back(w.eRSTs2.Text());
            TypeDtcQso(w, typed[i]);
            if (i == 2 || i == 7) {
                // The first call again on the same band: the warning, then the next call.
                ASSERT_TRUE(w.eCall.Focused());
                Responder.AnswerButton("OK");
                Type(w.eCall, "DL1AAA");
                Key(w.eCall, Qt::Key_Return);
                callFocusedAfterDupe.push_back(w.eCall.Focused());
            }
        }
        DeleteFromList(w, "DJ6FFF"); // QSO 6
        proposed.push_back(w.eRSTs2.Text());
        TypeDtcQso(w, afterDelete);
    });
    EXPECT_EQ(callFocusedAfterDupe, (std::vector<bool>{true, true}));
    const std::vector<std::string> texts = Responder.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Call bereits auf Band vorhanden"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Eintrag DJ6FFF l\xF6schen?"), 1);
    EXPECT_EQ(proposed, (std::vector<std::string>{"001", "002", "003", "004", "005", "006", "007", "008",
                                                  "009", "010", "011"}));

    // The next session, after a new start, goes on after the highest number sent.
    EndProgram();
    std::string proposedNextSession;
    InLoggingWindow(Choice, ContestLogStdWindow,
                    [&](TContestLogStd& w) { proposedNextSession = w.eRSTs2.Text(); });
    EXPECT_EQ(proposedNextSession, "012");

    const std::vector<TContestQsoRec> log = ReadBackContestLog(LogNumber);
    std::vector<std::string> calls, sent;
    for (const TContestQsoRec& q : log) {
        calls.push_back(FieldStr(q.Call));
        sent.push_back(GetSentExchange(q));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"DL1AAA", "DK2BBB", "DJ3CCC", "DL4DDD", "DK5EEE", "DL7GGG",
                                               "DK8HHH", "DJ9III", "DL0JJJ", "OK1KHL"}));
    EXPECT_EQ(sent, (std::vector<std::string>{"599001/I05", "599002/I05", "599003/I05", "599004/I05",
                                              "599005/I05", "599007/I05", "599008/I05", "599009/I05",
                                              "599010/I05", "599011/I05"}));

    std::string elog, stf, adif, cabrillo;
    int64_t recount = -1;
    WriteOutputs(elog, stf, adif, cabrillo, recount);
    const TOutputNumbers n = NumbersInOutputs(elog, stf, adif, cabrillo);
    const std::vector<int> sentNumbers = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
    EXPECT_EQ(n.ELog, sentNumbers);
    EXPECT_EQ(n.Stf, sentNumbers);
    EXPECT_EQ(n.Adif, sentNumbers);
    EXPECT_EQ(n.Cabrillo, sentNumbers);
    EXPECT_TRUE(StrictlyIncreasing(n.Stf));
    EXPECT_EQ(n.StfClaimedScore, std::to_string(recount));
    EXPECT_GT(recount, 0);
}

// ---- the definitions as the operator meets them ----

class TContestListsRoadTest : public TContestFilesRoadTest {};

// Three QSOs of the Rheinland-Pfalz evening on 2 m: the two DOKs of district K are the multipliers,
// the calls none (the club calls are the organisers' list, which the program does not carry).
TEST_F(TContestListsRoadTest, RheinlandPfalzCountsItsDistrictsDoksAndNoCalls) {
    const int32_t logNumber = SeedContestLog('R', "RLP 2026", [](TContestHeaderRec& h) {
        h.Category = 1;
        SetFieldStr(h.OwnDok, "K01");
        h.DateFrom = EncodeDayNumber(6, 5, 2026);
    });
    const struct {
        std::string Call, Dok, Locator, Time;
    } typed[] = {{"DK1AA", "K02", "JO30AA", "18:00:10"},
                 {"DL2BB", "K03", "JO30BB", "18:01:05"},
                 {"DJ3CC", "F05", "JO40CC", "18:01:50"}};
    InLoggingWindow("Rheinland-Pfalz - Aktivit\xE4tsabende", ContestLogStdWindow, [&](TContestLogStd& w) {
        TypeOver(w.eDatum, "06.05.2026");
        for (const auto& q : typed) {
            TypeOver(w.eCall, q.Call);
            Key(w.eCall, Qt::Key_Return);
            TypeOver(w.eRSTr2, q.Dok);
            TypeOver(w.eRSTr3, q.Locator);
            TypeOver(w.ezeit, q.Time);
            Key(w.ezeit, Qt::Key_Return);
        }
    });
    EXPECT_EQ(ReadBackContestLog(logNumber).size(), 3u);
    TContestStoredTotals stored;
    TContestScore recount;
    OnLogFiles(logNumber, 'R', [&](const TContestDefinition& definition) {
        stored = SumContestTotals(ContestHeaderRec(), ContestConfigRec());
        recount = ComputeContestScore(definition, ContestHeaderRec());
    });
    EXPECT_EQ(stored.Mults, 2);
    EXPECT_EQ(recount.Mults, 2);
}

// A new DTC log proposes this year's contest day, the fourth Monday of March as in the table; "Regeln"
// says that the rules are the organiser's.
TEST_F(TContestListsRoadTest, ANewLogProposesThisYearsDateAndTheRulesComeFromTheOrganiser) {
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(TodayDayNumber(), day, month, year);
    int monday = 22;
    while (WeekdayOfDMY(monday, 3, year) != WeekdayOfDMY(28, 3, 2005))
        ++monday;
    std::string proposed, name;
    StartProgram();
    InModuleWindow("Deutschland - Contest des DTC", [&] {
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* configuration = OpenConfiguration();
            ASSERT_NE(configuration, nullptr);
            QLineEdit* from = FieldBeside(configuration, "Datum, von");
            ASSERT_NE(from, nullptr);
            proposed = from->text().toStdString();
            Responder.AnswerButton("OK");
            QPushButton* rules = ButtonIn(configuration, "Regeln");
            ASSERT_NE(rules, nullptr);
            ClickWidget(rules);
            configuration->hide();
        });
        Click(ContestBrowWindow->btnNeu);
    });
    EXPECT_EQ(proposed, FormatDMYPicture("dd.mm.yyyy", monday, 3, year));
    ASSERT_FALSE(Responder.Texts().empty());
    EXPECT_EQ(Responder.Texts().back(),
              "Die Regeln dieses Contests gibt der Veranstalter heraus; sie liegen dem Programm nicht bei.");
}

} // namespace
