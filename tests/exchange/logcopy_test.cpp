// Copying QSOs from a second logbook into the current one: the duplicate key, the question and its
// standing answers, add and overwrite, marked sets and the delete in the destination.
#include "exchange/logcopy.h"

#include "datafiles/fieldtable.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "tests/exchange/logcheck_fixture.h"

#include <set>

namespace {

// Copies QSOs from a second logbook into the current one and checks the outcome, the questions
// asked and the destination's statistics. Each test fills the destination with Add, then calls
// MakeSource, which leaves the first source QSO current; the copy works on that record, so
// NextSource moves the test on. Questions go through Session.Ask, which records the text in Asked
// and hands out the prepared Answers in order. Most tests end by comparing the running statistics
// with freshly rebuilt ones.
class TCopyTest : public TLogCheckTest {
protected:
    static constexpr int32_t Source = 7;

    void SetUp() override {
        TLogCheckTest::SetUp();
        // A question without a prepared answer fails the test and is answered with cancel, so that
        // a copy of a whole set ends instead of asking on. An empty Answers list is thus itself a
        // check that nothing is asked.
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
        // Closes repeatedly until the pointer is null, so no source stays open when the base class
        // clears up.
        while (SecondLogbookFile != nullptr)
            CloseCopySource();
        TLogCheckTest::TearDown();
    }

    // The source logbook "LB300007" with these QSOs; the destination's counter is left alone.
    void MakeSource(const std::vector<TQ>& qsos) {
        // Add works on the current logbook, so the source is filled by making it current for a
        // while. The destination's count is saved here and written back afterwards; otherwise the
        // source QSOs could be counted in the destination's project.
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
        // The source is opened only after the destination is current again. The read that follows
        // gives CopyOneQso and CopyDuplicateKey a record to work on.
        ASSERT_TRUE(OpenCopySource(Source));
        SecondLogbookFile->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
    }

    static void NextSource() {
        SecondLogbookFile->ReadNext(1);
        ASSERT_EQ(DbShellStatus, 0);
    }

    // The used part of the tagged field area as raw bytes. Comparing two of these covers all
    // tagged fields at once, including their order.
    static std::string Tagged(const TQsoRecord& r) {
        return std::string(reinterpret_cast<const char*>(r.Tagged), static_cast<size_t>(r.UsedLength));
    }
    // The source QSOs in QSO-number order, by reference.
    static std::vector<int32_t> SourceRefs() {
        std::vector<int32_t> refs;
        for (SecondLogbookFile->ReadFirst(1); DbShellStatus == 0; SecondLogbookFile->ReadNext(1))
            refs.push_back(SecondLogbookFile->CurrentRef());
        // The walk ends on a nonzero status, which is cleared here so that it is not taken for an
        // error by what runs next. The walk also moves the source's current record.
        DbShellStatus = 0;
        return refs;
    }
    // The calls of the marked source QSOs.
    static std::set<std::string> MarkedCalls() {
        std::set<std::string> calls;
        // The references are collected before the first ReadByRef, so reading single records
        // cannot disturb the walk. Two marked QSOs of one call would appear once in the set.
        for (const int32_t ref : SourceRefs()) {
            if (!CopySelectionHas(ref)) continue;
            SecondLogbookFile->ReadByRef(ref);
            std::string call;
            QsoFieldByNumber(1, 2, ColumnOrderLogbook2, call);
            calls.insert(call);
        }
        DbShellStatus = 0;
        return calls;
    }

    TLogCopySession Session;
    std::vector<std::string> Asked;
    std::vector<int> Answers;
};

TEST_F(TCopyTest, PortableSourceQsoIsADuplicateOfThePlainCall) {
    Add({"DL1ABC", "01.02.2024", "12:00:00", {{19, "Hans"}}});
    MakeSource({{"DL1ABC/P", "01.02.2024", "12:00:00", {{19, "Fritz"}}}});
    // The key is the call without its portable suffix, padded to 14 characters, then the day and
    // the second. DL1ABC/P therefore meets the DL1ABC already logged at 12:00:00.
    EXPECT_EQ(CopyDuplicateKey(), PadStr("DL1ABC", 14) + DayNumberKey(EncodeDayNumber(1, 2, 2024)) +
                                      SecondsKey(HMSToSeconds(12, 0, 0)));
    // Overwriting replaces the contents of the existing record: call and name become those of the
    // source, while the count stays at 1.
    Answers = {CopyOverwrite};
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Overwritten);
    EXPECT_EQ(Asked, std::vector<std::string>{"DL1ABC/P    01.02.2024    12:00:00"});
    EXPECT_EQ(Column(2, 1), std::vector<std::string>{"DL1ABC/P"});
    EXPECT_EQ(Column(19, 1), std::vector<std::string>{"Fritz"});
    EXPECT_EQ(TrimWhite(Column(59, 1).at(0)), "1") << "the destination keeps its number";
    EXPECT_EQ(QsoCount(1, 1), 1);
    // LastDestinationRef is how the session reports which destination record was written; reading
    // by it makes that record current in LogbookQso.
    LogbookFile->ReadByRef(Session.LastDestinationRef);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Tagged(*LogbookQso), Tagged(*SecondLogbookQso)) << "every field of the source is taken over";
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

// What the operator relies on when merging a second logbook: the copy is the same QSO, with its QSL
// state, and copying it again does not double it silently.
TEST_F(TCopyTest, ACopyKeepsEveryFieldAndTheQslStateAndASecondCopyAsks) {
    MakeSource({{"F5XYZ",
                 "03.02.2024",
                 "13:14:15",
                 {{3, "F"},
                  {12, "J"},
                  {13, "S"},
                  {16, "SSB"},
                  {18, "14.2000"},
                  {19, "Pierre"},
                  {20, "Paris"},
                  {29, "tnx QSO"},
                  {30, "59"},
                  {31, "57"},
                  {36, "F5QSL"}}}});
    // Taken before the copy, so the comparison below does not depend on what the copy leaves in
    // the source buffer.
    const std::string source = Tagged(*SecondLogbookQso);
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Added);
    ASSERT_GT(Session.LastDestinationRef, 0);
    LogbookFile->ReadByRef(Session.LastDestinationRef);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Tagged(*LogbookQso), source);
    EXPECT_EQ(Column(12, 1), std::vector<std::string>{"J"});
    EXPECT_EQ(Column(13, 1), std::vector<std::string>{"S"});
    EXPECT_EQ(Column(36, 1), std::vector<std::string>{"F5QSL"});

    Answers = {CopySkip};
    // The source record has not been moved, so the same QSO is offered again and now meets the
    // copy just added.
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Skipped);
    EXPECT_EQ(Asked, std::vector<std::string>{"F5XYZ    03.02.2024    13:14:15"});
    EXPECT_EQ(QsoCount(1, 1), 1) << "no second entry";
    EXPECT_EQ(StatBytes(), RebuiltStatBytes()) << "the destination's statistics count the copy once";
}

TEST_F(TCopyTest, AddRaisesTheCountAndKeepsTheStatistics) {
    Add({"DL1ABC", "01.02.2024", "12:00:00", {{3, "DL"}}});
    MakeSource(
        {{"F5XYZ", "02.02.2024", "12:00:00", {{3, "F"}}}, {"DL1ABC", "01.02.2024", "12:00:00", {{3, "DL"}}}});
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Added) << "no duplicate, no question";
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(QsoCount(1, 1), 2);
    NextSource();
    // The same call, day and second as the first QSO of the destination. The answer to add makes a
    // real second entry, so the count goes from 2 to 3 and the new QSO gets number 3.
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
    // Only the calls are given here. The QSOs are duplicates because the date and time that TQ
    // fills in match those of the destination.
    MakeSource({{"DL1A"}, {"DL1B"}, {"DL1C"}});
    // The single answer serves DL1A and DL1B. If the standing answer were lost, the second copy
    // would find Answers empty and fail in Ask.
    Answers = {CopySkipAll};
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Skipped);
    NextSource();
    EXPECT_EQ(CopyOneQso(Session), TCopyOutcome::Skipped);
    EXPECT_EQ(Asked.size(), 1u) << "alle \xFC"
                                   "berspringen sticks";
    EXPECT_EQ(QsoCount(1, 1), 3);
    // Closing the question without an answer copies nothing.
    Session.ClearStandingAnswers();
    // DL1C is a duplicate too. With the standing answers cleared it is asked about again, and the
    // answer 0 counts as a skip.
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
    // Marking is a toggle: the second call on the same reference takes the mark away, which leaves
    // 0 marks.
    ToggleCopySourceMark(refs[0]);
    ToggleCopySourceMark(refs[0]);
    EXPECT_EQ(CopySelectionCount(), 0);
    for (int32_t ref : refs)
        ToggleCopySourceMark(ref);
    EXPECT_EQ(CopySelectionCount(), 3);

    // Declining the opening question returns -1, which tells it apart from a set that was started
    // but copied 0 QSOs.
    Responder.AnswerButton("&Nein");
    EXPECT_EQ(CopyMarkedSet(Session), -1);
    // The literal is split after \xFC because the b that follows is a hex digit and would be read
    // into the escape.
    EXPECT_EQ(Responder.Texts().back(), "Selektierte Datens\xE4tze \xFC"
                                        "bernehmen?");
    EXPECT_EQ(QsoCount(1, 1), 1);

    Responder.AnswerButton("&Ja");
    Answers = {CopyCancel};
    EXPECT_EQ(CopyMarkedSet(Session), 1) << "DL1A copied, cancelled at DL1B";
    EXPECT_EQ(CopySelectionCount(), 3) << "the marks stay";
    // The cancel applies to this run only. A flag left set would hold over into the next run,
    // which is started with the same session.
    EXPECT_FALSE(Session.CancelFlag);

    Responder.AnswerButton("&Ja");
    // The run starts again from the first mark. DL1A is now a duplicate of its own copy from the
    // cancelled run, so it brings the question; the answer then covers DL1B, and DL1C has no
    // duplicate.
    Answers = {CopyAddAll};
    EXPECT_EQ(CopyMarkedSet(Session), 3) << "DL1A asked once, the rest by the standing answer";
    EXPECT_EQ(Asked.size(), 2u);
    EXPECT_EQ(CopySelectionCount(), 0) << "emptied after the last one";
    EXPECT_FALSE(Session.AddAll) << "the answers end with the set";
    // One QSO from the start, one from the cancelled run and three from the last: 1 + 1 + 3 = 5,
    // in the order they were added.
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
    // The delete takes the current record of the destination, so the first QSO is read again after
    // the declined attempt.
    LogbookFile->ReadFirst(1);
    EXPECT_TRUE(DeleteDestinationQso());
    EXPECT_EQ(Responder.Texts().back(), "QSO DL1A l\xF6schen?");
    EXPECT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(Column(2, 1), std::vector<std::string>{"F5B"});
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

// The automatic marking: the inclusion rows mark what meets all of them, the exclusion rows unmark
// what meets them; a list whose first row is empty marks (or unmarks) nothing.
TEST_F(TCopyTest, MarkingByConditionsMarksAndUnmarks) {
    MakeSource({{"F5A", "01.02.2024", "10:00:00", {{3, "F"}, {16, "CW"}}},
                {"DL1B", "01.02.2024", "11:00:00", {{3, "DL"}, {16, "SSB"}}},
                {"G3C", "01.02.2024", "12:00:00", {{3, "G"}, {16, "CW"}}},
                {"DL2D", "01.02.2024", "13:00:00", {{3, "DL"}, {16, "CW"}}}});
    // The options window names a field by its place among the fields with a heading.
    auto column = [](uint8_t field) {
        int place = 0;
        for (int f = 1; f <= field; ++f) {
            std::string heading;
            QsoFieldHeading(1, f, false, true, false, false, false, heading);
            if (!heading.empty()) ++place;
        }
        return static_cast<uint8_t>(place - 1);
    };
    const TQsoFilterCondition unused = MakeQsoFilterCondition(0xFF, "", 0);
    const TQsoFilterCondition isDl = MakeQsoFilterCondition(0, "DL", column(3));
    const TQsoFilterCondition isCw = MakeQsoFilterCondition(0, "CW", column(16));
    using TList = std::vector<TQsoFilterCondition>;
    const struct {
        const char* Name;
        TList OnlyIf, NotIf;
        std::set<std::string> Marked;
    } cases[] = {
        {"inclusion only", {isDl, unused}, {unused, unused}, {"DL1B", "DL2D", "G3C"}},
        {"exclusion only", {unused, unused}, {isCw, unused}, {}},
        {"both", {isDl, unused}, {isCw, unused}, {"DL1B"}},
        {"first inclusion row empty", {unused, isDl}, {}, {"G3C"}},
    };
    ASSERT_TRUE(OpenCopySelection());
    const std::vector<int32_t> refs = SourceRefs();
    ASSERT_EQ(refs.size(), 4u);
    for (const auto& c : cases) {
        SecondLogbookFile->ReadFirst(1);
        // Each case starts from an empty selection plus the one hand-set mark, so no marks carry
        // over from the case before.
        QsoSelectionFile->Erase();
        DbShellStatus = 0;
        MarkCopySource(refs[2], true); // G3C marked by hand before
        std::vector<std::string> dates;
        // The return value is the number of QSOs judged, not marked: all 4 are walked in each
        // case, and the callback gets the date of each one.
        EXPECT_EQ(MarkCopySourceByConditions(1, c.OnlyIf, c.NotIf,
                                             [&](const std::string& date) {
                                                 dates.push_back(date);
                                                 return true;
                                             }),
                  4)
            << c.Name;
        // With both lists, the inclusion rows mark DL1B and DL2D, then the CW row unmarks DL2D and
        // the hand-marked G3C, leaving DL1B. With an empty first inclusion row the row behind it
        // is not used, and only G3C stays.
        EXPECT_EQ(MarkedCalls(), c.Marked) << c.Name;
        EXPECT_EQ(dates, std::vector<std::string>(4, "01.02.2024")) << c.Name;
    }
    // A stop request ends the walk after the QSO just judged.
    QsoSelectionFile->Erase();
    DbShellStatus = 0;
    int steps = 0;
    // The callback returns true for the first QSO and false for the second. F5A and DL1B are both
    // marked by then, so the stop does not lose the QSO it was reported with, and 2 is returned.
    EXPECT_EQ(MarkCopySourceByConditions(1, {MakeQsoFilterCondition(5, "", column(3))}, {},
                                         [&](const std::string&) { return ++steps < 2; }),
              2);
    EXPECT_EQ(MarkedCalls(), (std::set<std::string>{"DL1B", "F5A"}));
}

} // namespace
