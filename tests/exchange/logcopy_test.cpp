// Copying QSOs from a second logbook into the current one: the duplicate key, the question and its
// standing answers, add and overwrite, marked sets and the delete in the destination.
#include "exchange/logcopy.h"

#include "engine/opdate.h"
#include "engine/opstring.h"
#include "tests/exchange/logcheck_fixture.h"

namespace {

class TCopyTest : public TLogCheckTest {
protected:
    static constexpr int32_t Source = 7;

    void SetUp() override {
        TLogCheckTest::SetUp();
        Session.Ask = [this](const std::string& line) {
            Asked.push_back(line);
            if (Answers.empty()) {
                ADD_FAILURE() << "unexpected question: " << line;
                return int(CopyCancel);
            }
            const int a = Answers.front();
            Answers.erase(Answers.begin());
            return a;
        };
    }
    void TearDown() override {
        while (SecondLogbookFile != nullptr)
            CloseCopySource();
        TLogCheckTest::TearDown();
    }

    // The source logbook "LB300007" with these QSOs; the destination's counter is left alone.
    void MakeSource(const std::vector<TQ>& qsos) {
        const int32_t count = CurrentProject->Logbook.QsoCount;
        CloseLogbookQsoFile();
        CurrentLogbookNumber = Source;
        ASSERT_TRUE(OpenLogbookQsoFile());
        for (const TQ& q : qsos)
            Add(q, false);
        CloseLogbookQsoFile();
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        CurrentProject->Logbook.QsoCount = count;
        WriteCurrentProject();
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_TRUE(OpenCopySource(Source));
        SecondLogbookFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
    }

    static void NextSource() {
        SecondLogbookFile->ReadNext(1);
        ASSERT_EQ(DbShellStatus, 0);
    }

    TLogCopySession Session;
    std::vector<std::string> Asked;
    std::vector<int> Answers;
};

TEST_F(TCopyTest, PortableSourceQsoIsADuplicateOfThePlainCall) {
    Add({"DL1ABC", "01.02.2024", "12:00:00", {{19, "Hans"}}});
    MakeSource({{"DL1ABC/P", "01.02.2024", "12:00:00", {{19, "Fritz"}}}});
    EXPECT_EQ(CopyDuplicateKey(), PadStr("DL1ABC", 14) + DayNumberKey(EncodeDayNumber(1, 2, 2024)) +
                                      SecondsKey(HMSToSeconds(12, 0, 0)));
    Answers = {CopyOverwrite};
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Overwritten);
    EXPECT_EQ(Asked, std::vector<std::string>{"DL1ABC/P    01.02.2024    12:00:00"});
    EXPECT_EQ(Column(2, 1), std::vector<std::string>{"DL1ABC/P"});
    EXPECT_EQ(Column(19, 1), std::vector<std::string>{"Fritz"});
    EXPECT_EQ(TrimWhite(Column(59, 1).at(0)), "1") << "the destination keeps its number";
    EXPECT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

TEST_F(TCopyTest, AddRaisesTheCountAndKeepsTheStatistics) {
    Add({"DL1ABC", "01.02.2024", "12:00:00", {{3, "DL"}}});
    MakeSource(
        {{"F5XYZ", "02.02.2024", "12:00:00", {{3, "F"}}}, {"DL1ABC", "01.02.2024", "12:00:00", {{3, "DL"}}}});
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Added) << "no duplicate, no question";
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(QsoCount(1, 1), 2);
    NextSource();
    Answers = {CopyAdd};
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Added);
    EXPECT_EQ(QsoCount(1, 1), 3);
    EXPECT_EQ(TrimWhite(Column(59, 1).at(2)), "3");
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

TEST_F(TCopyTest, StandingAnswersHoldUntilTheSetEnds) {
    Add({"DL1A", "01.02.2024", "12:00:00"});
    Add({"DL1B", "01.02.2024", "12:00:00"});
    Add({"DL1C", "01.02.2024", "12:00:00"});
    MakeSource({{"DL1A"}, {"DL1B"}, {"DL1C"}});
    Answers = {CopySkipAll};
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Skipped);
    NextSource();
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Skipped);
    EXPECT_EQ(Asked.size(), 1u) << "alle \xFC"
                                   "berspringen sticks";
    EXPECT_EQ(QsoCount(1, 1), 3);
    // Closing the question without an answer copies nothing.
    Session.ClearStandingAnswers();
    NextSource();
    Answers = {0};
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Skipped);
    EXPECT_EQ(QsoCount(1, 1), 3);
}

TEST_F(TCopyTest, MarkedSetAsksFirstAndCancelKeepsTheMarks) {
    Add({"DL1B", "01.02.2024", "12:00:00"});
    MakeSource({{"DL1A"}, {"DL1B"}, {"DL1C"}});
    ASSERT_TRUE(OpenCopySelection());
    std::vector<int32_t> refs;
    for (SecondLogbookFile->ReadFirst(1); DbShellStatus == 0; SecondLogbookFile->ReadNext(1))
        refs.push_back(SecondLogbookFile->CurrentRef());
    ASSERT_EQ(refs.size(), 3u);
    ToggleCopySourceMark(refs[0]);
    ToggleCopySourceMark(refs[0]);
    EXPECT_EQ(CopySelectionCount(), 0);
    for (int32_t ref : refs)
        ToggleCopySourceMark(ref);
    EXPECT_EQ(CopySelectionCount(), 3);

    Responder.AnswerButton("&Nein");
    EXPECT_EQ(CopyMarkedSet(Session), -1);
    EXPECT_EQ(Responder.Texts().back(), "Selektierte Datens\xE4tze \xFC"
                                        "bernehmen?");
    EXPECT_EQ(QsoCount(1, 1), 1);

    Responder.AnswerButton("&Ja");
    Answers = {CopyCancel};
    EXPECT_EQ(CopyMarkedSet(Session), 1) << "DL1A copied, cancelled at DL1B";
    EXPECT_EQ(CopySelectionCount(), 3) << "the marks stay";
    EXPECT_FALSE(Session.CancelFlag);

    Responder.AnswerButton("&Ja");
    Answers = {CopyAddAll};
    EXPECT_EQ(CopyMarkedSet(Session), 3) << "DL1A asked once, the rest by the standing answer";
    EXPECT_EQ(Asked.size(), 2u);
    EXPECT_EQ(CopySelectionCount(), 0) << "emptied after the last one";
    EXPECT_FALSE(Session.AddAll) << "the answers end with the set";
    EXPECT_EQ(Column(2, 1), (std::vector<std::string>{"DL1B", "DL1A", "DL1A", "DL1B", "DL1C"}));
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

TEST_F(TCopyTest, DeleteInTheDestinationAsksAndKeepsCountAndStatistics) {
    Add({"DL1A", "01.02.2024", "12:00:00", {{3, "DL"}}});
    Add({"F5B", "01.02.2024", "12:00:00", {{3, "F"}}});
    LogbookFile->ReadFirst(1);
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(DeleteDestinationQso());
    EXPECT_EQ(QsoCount(1, 1), 2);
    Responder.AnswerButton("&Ja");
    LogbookFile->ReadFirst(1);
    EXPECT_TRUE(DeleteDestinationQso());
    EXPECT_EQ(Responder.Texts().back(), "QSO DL1A l\xF6schen?");
    EXPECT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(Column(2, 1), std::vector<std::string>{"F5B"});
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

} // namespace
