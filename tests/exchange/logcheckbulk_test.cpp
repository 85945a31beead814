// Changing and deleting the QSOs behind a LogCheck result: list and logbook change together and the
// statistics file stays what a rebuild of the logbook gives.
#include "exchange/logcheckbulk.h"

#include "core/settings.h"
#include "engine/opdate.h"
#include "tests/exchange/logcheck_fixture.h"

namespace {

// Starts its tests from a free query's result, so the list holds copies of logbook QSOs and each
// change can be checked in both files and in the statistics.
class TBulkTest : public TLogCheckTest {
protected:
    // Twelve QSOs; the ten of DL are listed.
    void ListTenOfTwelve() {
        // Gives DL0AB to DL9AB, then F10AB and F11AB. The index in a column therefore equals the
        // number in the call, and logbook rows 10 and 11 are the unlisted ones.
        for (int i = 0; i < 12; ++i)
            Add({(i < 10 ? "DL" : "F") + std::to_string(i) + "AB",
                 "0" + std::to_string(1 + i % 9) + ".02.2024",
                 "10:00:00",
                 {{3, i < 10 ? "DL" : "F"}, {18, "14.200"}, {16, "SSB"}}});
        LogCheckFreeQuery q{};
        SetLogCheckRow(q[0], Pos(3), LcEqual, "DL");
        std::string count;
        RunFreeLogCheck(count, 255, q, true, {});
        ASSERT_EQ(count, "10");
    }
};

TEST_F(TBulkTest, ChangingAFieldChangesListLogbookAndStatistics) {
    ListTenOfTwelve();
    EXPECT_EQ(LogCheckChangeFieldOf("QSL sent"), 13);
    EXPECT_EQ(LogCheckChangeFieldOf("QSL rcvd"), 12);
    EXPECT_EQ(LogCheckChangeFieldOf(Area2Label), 69);
    EXPECT_EQ(LogCheckChangeFieldOf("hier ausw\xE4hlen"), 0);
    // The leading blank is dropped before storing, as the "Y" in the columns shows.
    EXPECT_EQ(ChangeListedQsos(13, " Y", false), 10);
    EXPECT_EQ(Column(13, 2), std::vector<std::string>(10, "Y"));
    std::vector<std::string> logbook = Column(13, 1);
    EXPECT_EQ(std::count(logbook.begin(), logbook.end(), "Y"), 10);
    EXPECT_EQ(logbook[10], "");

    // A confirmation changes the statistics; they stay equal to a rebuild.
    const std::vector<std::string> before = StatBytes();
    EXPECT_EQ(ChangeListedQsos(12, "J", false), 10);
    const std::vector<std::string> after = StatBytes();
    // Without this, the comparison with a rebuild would also pass if the field had no effect on
    // the statistics.
    EXPECT_NE(after, before);
    // The bytes in after were read before the rebuild, which overwrites the statistics file.
    EXPECT_EQ(after, RebuiltStatBytes());
    // An empty value empties the field everywhere.
    EXPECT_EQ(ChangeListedQsos(12, "", false), 10);
    EXPECT_EQ(Column(12, 2), std::vector<std::string>(10, ""));
    EXPECT_EQ(StatBytes(), before);
}

TEST_F(TBulkTest, DateIsCompletedAndQslRouteComesFromTheCallList) {
    ListTenOfTwelve();
    EXPECT_EQ(LogCheckChangeValue(1, "0503"), "05.03." + FormatToday("yyyy"));
    // The key is the call padded to ten characters plus a kind number. Only DL3AB gets an entry,
    // so the other listed QSOs fall back to the "BURO" passed in.
    CallList[{PadStr("DL3AB", 10), 16}] = "DL0XX";
    EXPECT_EQ(ChangeListedQsos(36, "BURO", true), 10);
    const std::vector<std::string> via = Column(36, 2);
    EXPECT_EQ(via[3], "DL0XX");
    EXPECT_EQ(via[4], "BURO");
    EXPECT_EQ(Column(36, 1)[3], "DL0XX");
}

TEST_F(TBulkTest, DeleteAllAsksAndEmptiesTheList) {
    ListTenOfTwelve();
    // The answer is set before the call because the question is asked inside it. After a no, the
    // list must still hold all ten.
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(DeleteAllListedQsos());
    EXPECT_EQ(QsoCount(1, 2), 10);
    Responder.AnswerButton("&Ja");
    EXPECT_TRUE(DeleteAllListedQsos());
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[1], "alle QSO der Liste aus dem Logbuch l\xF6schen?");
    EXPECT_EQ(QsoCount(1, 2), 0);
    EXPECT_TRUE(ListedCalls().empty());
    EXPECT_EQ(Column(2, 1), (std::vector<std::string>{"F10AB", "F11AB"}));
    EXPECT_EQ(QsoCount(1, 1), 2);
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

TEST_F(TBulkTest, SingleDeleteFromTheListOnlyOrAlsoFromTheLog) {
    ListTenOfTwelve();
    // The deletion works on the current list entry, so the list has to be positioned again before
    // each one.
    FirstQsoBySort(1, 1, 2);
    ASSERT_TRUE(DeleteListedEntry(false));
    EXPECT_EQ(QsoCount(1, 2), 9);
    EXPECT_EQ(QsoCount(1, 1), 12) << "the logbook is untouched";
    FirstQsoBySort(1, 1, 2);
    ASSERT_TRUE(DeleteListedEntry(true));
    EXPECT_EQ(QsoCount(1, 2), 8);
    EXPECT_EQ(QsoCount(1, 1), 11);
    // The first deletion took DL0AB off the list only, so the second met DL1AB and removed it from
    // both files. The logbook therefore goes from DL0AB straight to DL2AB.
    EXPECT_EQ(Column(2, 1)[0], "DL0AB");
    EXPECT_EQ(Column(2, 1)[1], "DL2AB");
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

TEST_F(TBulkTest, RstMovesToWkdOnlyInListenerLogbooks) {
    ListTenOfTwelve();
    EXPECT_FALSE(MoveListedRstToWkd()) << "not offered for a normal logbook";
    // Setting this byte of the project record turns the open logbook into a listener's, for which
    // the move is offered.
    reinterpret_cast<uint8_t*>(CurrentProject)[3855] = 1;
    ChangeListedQsos(30, "59", false);
    Responder.AnswerButton("&Ja");
    EXPECT_TRUE(MoveListedRstToWkd());
    EXPECT_EQ(Responder.Texts().back(), "alle RSTs nach WKD verschieben?");
    EXPECT_EQ(Column(45, 2), std::vector<std::string>(10, "59"));
    EXPECT_EQ(Column(30, 2), std::vector<std::string>(10, ""));
    EXPECT_EQ(Column(45, 1)[0], "59");
}

} // namespace
