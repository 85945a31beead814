// Contests that number their QSOs within the band or within the mode, logged through the general
// logging window: QSOs on one band in one mode, one of them deleted from the list, one more logged. The
// next number proposed is never one that was sent before, in this session nor in the next, and the
// STF carries the numbers that were sent.
#include "contest/contestexport.h"
#include "contest/contestlogwin.h"
#include "tests/roads/contest_road_fixture.h"

#include <string>
#include <vector>

namespace {

struct TNumberedContest {
    ContestCode Code;
    std::string Choice;
    std::string Report;   // the proposed report of the contest's first mode
    std::string SentTail; // what the sent exchange carries after the number
    std::string Rcvd3;    // typed into the received part 3
};

// The sent number of each QSO line of an STF file (the word after the report).
std::vector<int> StfSentNumbers(const std::string& stf) {
    std::vector<int> numbers;
    for (const std::string& line : Lines(stf)) {
        const std::vector<std::string> w = Words(line);
        if (w.size() > 6 && w[0].size() == 6 && LeadingNumber(w[0]) > 0)
            numbers.push_back(LeadingNumber(w[6]));
    }
    return numbers;
}

class TContestNumbersRoadTest : public TContestRoadTest {};

TEST_F(TContestNumbersRoadTest, ADeletedQsosNumberWithinItsBandOrModeIsNeverProposedAgain) {
    const TNumberedContest contests[] = {
        // Numbers within the band: 80 m SSB, the station's DOK after the number.
        {'K', "K\xF6ln-Aachen - Herbstcontest", "59 ", "/I05", "G05"},
        // Numbers within the mode: single operator, CW on the first band, a free text after the number.
        {'Z', "IPARC - Contest", "599", "", "100"},
    };
    for (const TNumberedContest& c : contests) {
        SCOPED_TRACE(c.Choice);
        const int32_t logNumber = SeedContestLog(c.Code, "Nummern", [&](TContestHeaderRec& h) {
            h.Category = c.Code == 'K' ? 1 : 3;
            h.DateFrom = EncodeDayNumber(14, 11, 2026);
        });
        const char* calls[] = {"DL1AAA", "DK2BBB", "DJ3CCC", "DL4DDD"};
        std::vector<std::string> proposed;
        auto typeQso = [&](TContestLogStd& w, const std::string& call, int minute) {
            proposed.push_back(w.eRSTs2.Text());
            TypeOver(w.eCall, call);
            Key(w.eCall, Qt::Key_Return);
            TypeOver(w.eRSTr2, "01" + std::to_string(minute));
            TypeOver(w.eRSTr3, c.Rcvd3);
            TypeOver(w.ezeit, "10:0" + std::to_string(minute) + ":00");
            Key(w.ezeit, Qt::Key_Return);
        };
        InLoggingWindow(c.Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
            TypeOver(w.eDatum, "14.11.2026");
            for (int i = 0; i < 4; ++i)
                typeQso(w, calls[i], i);
            DeleteFromList(w, "DK2BBB"); // the second QSO
            typeQso(w, "OK1KHL", 5);
        });
        EXPECT_EQ(proposed, (std::vector<std::string>{"001", "002", "003", "004", "005"}));

        EndProgram();
        std::string proposedNextSession;
        InLoggingWindow(c.Choice, ContestLogStdWindow,
                        [&](TContestLogStd& w) { proposedNextSession = w.eRSTs2.Text(); });
        EXPECT_EQ(proposedNextSession, "006");

        std::vector<std::string> sent;
        for (const TContestQsoRec& q : ReadBackContestLog(logNumber))
            sent.push_back(GetSentExchange(q));
        const std::string r = c.Report, t = c.SentTail;
        EXPECT_EQ(sent,
                  (std::vector<std::string>{r + "001" + t, r + "003" + t, r + "004" + t, r + "005" + t}));

        std::string stf;
        OnLogFiles(logNumber, c.Code, [&](const TContestDefinition& definition) {
            EXPECT_FALSE(WriteStdQsoList(QsoListStf, &stf, nullptr, 1, 1, 1.0L, definition));
        });
        EXPECT_EQ(StfSentNumbers(stf), (std::vector<int>{1, 3, 4, 5}));
    }
}

// A log numbered through the whole contest (the DTC contest): the last QSO and one in the middle
// deleted from the list, a QSO logged after each. The number proposed is the highest number sent so
// far plus one, on the entry line and under "Nr.", in this session and in the next.
TEST_F(TContestNumbersRoadTest, EveryDeletePathProposesTheHighestNumberSentPlusOne) {
    const int32_t logNumber = SeedContestLog('D', "DTC 2026", [](TContestHeaderRec& h) {
        h.Category = 1;
        SetFieldStr(h.OwnDok, "I05");
        h.DateFrom = EncodeDayNumber(28, 3, 2026);
    });
    const std::string choice = "Deutschland - Contest des DTC";
    std::vector<std::string> proposed;
    int minute = 0;
    auto typeQso = [&](TContestLogStd& w, const std::string& call) {
        proposed.push_back(w.eRSTs2.Text() + " Nr. " + w.lNummer.Caption());
        TypeOver(w.eCall, call);
        Key(w.eCall, Qt::Key_Return);
        TypeOver(w.eRSTr2, "0" + std::to_string(10 + minute));
        TypeOver(w.eRSTr3, "G05");
        TypeOver(w.ezeit, "06:" + std::to_string(10 + minute) + ":00");
        Key(w.ezeit, Qt::Key_Return);
        ++minute;
    };
    InLoggingWindow(choice, ContestLogStdWindow, [&](TContestLogStd& w) {
        TypeOver(w.eDatum, "28.03.2026");
        for (const char* call : {"DL1AAA", "DK2BBB", "DJ3CCC", "DL4DDD", "DK5EEE"})
            typeQso(w, call);
        DeleteFromList(w, "DK5EEE"); // the last QSO
        typeQso(w, "DJ6FFF");
        DeleteFromList(w, "DK2BBB"); // one in the middle
        typeQso(w, "DL7GGG");
        proposed.push_back(w.eRSTs2.Text() + " Nr. " + w.lNummer.Caption());
    });
    EXPECT_EQ(proposed, (std::vector<std::string>{"001 Nr. 1", "002 Nr. 2", "003 Nr. 3", "004 Nr. 4", "005 Nr. 5",
                                                  "006 Nr. 6", "007 Nr. 7", "008 Nr. 8"}));
    EndProgram();
    std::string nextSession;
    InLoggingWindow(choice, ContestLogStdWindow, [&](TContestLogStd& w) {
        nextSession = w.eRSTs2.Text() + " Nr. " + w.lNummer.Caption();
    });
    EXPECT_EQ(nextSession, "008 Nr. 8");
    std::vector<std::string> sent;
    for (const TContestQsoRec& q : ReadBackContestLog(logNumber))
        sent.push_back(FieldStr(q.Call) + " " + GetSentExchange(q));
    EXPECT_EQ(sent, (std::vector<std::string>{"DL1AAA 599001/I05", "DJ3CCC 599003/I05", "DL4DDD 599004/I05",
                                              "DJ6FFF 599006/I05", "DL7GGG 599007/I05"}));
}

} // namespace
