// The copy window offscreen: both lists open on their logbooks, marking and copying a set, the
// question before a delete in the destination, and a source that cannot be opened.
#include "exchange/logcopyform.h"

#include "core/responder.h"
#include "tests/exchange/logcheck_fixture.h"

namespace {

class TCopyFormTest : public TLogCheckTest {
protected:
    static constexpr int32_t Source = 9;
    void SetUp() override {
        TLogCheckTest::SetUp();
        Add({"DL1A", "01.02.2024", "12:00:00"});
        const int32_t count = CurrentProject->Logbook.QsoCount;
        CloseLogbookQsoFile();
        CloseSelectedQsoFile();
        CurrentLogbookNumber = Source;
        ASSERT_TRUE(OpenLogbookQsoFile());
        for (const char* call : {"F5X", "G3Y", "DL1A"})
            Add({call, "01.02.2024", "12:00:00"}, false);
        CloseLogbookQsoFile();
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        CurrentProject->Logbook.QsoCount = count;
        WriteCurrentProject();
    }
};

TEST_F(TCopyFormTest, MarkedRowsAreCopiedAfterTheQuestion) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    EXPECT_EQ(w.Caption(), "Quorvante - QSO kopieren");
    EXPECT_EQ(QsoCount(1, 1), 1);
    w.BrowRechts.FirstPage();
    w.ToggleMark();
    EXPECT_EQ(CopySelectionCount(), 1);
    Responder.AnswerButton("&Ja");
    w.CopyClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Selektierte Datens\xE4tze \xFC"
                                        "bernehmen?");
    EXPECT_EQ(CopySelectionCount(), 0);
    EXPECT_EQ(QsoCount(1, 1), 2);
    EXPECT_EQ(Column(2, 1), (std::vector<std::string>{"DL1A", "F5X"}));
    EXPECT_EQ(StatBytes(), RebuiltStatBytes());
}

TEST_F(TCopyFormTest, DeleteInTheDestinationAsksFirst) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    w.BrowLinks.FirstPage();
    Responder.AnswerButton("&Nein");
    w.DeleteDestination();
    EXPECT_EQ(Responder.Texts().back(), "QSO DL1A l\xF6schen?");
    EXPECT_EQ(QsoCount(1, 1), 1);
    Responder.AnswerButton("&Ja");
    w.DeleteDestination();
    EXPECT_EQ(QsoCount(1, 1), 0);
}

// Shift-click marks every row from the previous click to this one, in either direction; Ctrl-click
// toggles one row.
TEST_F(TCopyFormTest, ShiftClickExtendsTheMarksFromThePreviousClick) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    w.BrowRechts.FirstPage();
    w.MarkRequest(0);
    EXPECT_EQ(CopySelectionCount(), 0) << "a plain click only sets the anchor";
    w.BrowRechts.NextRow();
    w.BrowRechts.NextRow();
    w.MarkRequest(2);
    EXPECT_EQ(CopySelectionCount(), 3);
    w.MarkRequest(1);
    EXPECT_EQ(CopySelectionCount(), 2);
    w.BrowRechts.FirstPage();
    w.MarkRequest(2);
    EXPECT_EQ(CopySelectionCount(), 3) << "backwards from the last row";
}

TEST_F(TCopyFormTest, ARowDroppedFromTheSourceIsCopied) {
    TKopiereForm w(nullptr, Source);
    ASSERT_TRUE(w.Opened());
    EXPECT_FALSE(w.BrowRechts.NoDrag);
    EXPECT_TRUE(w.BrowLinks.NoDrag);
    w.BrowRechts.FirstPage();
    w.BrowLinks.Grid.OnControlDrop(w.BrowLinks.Grid);
    EXPECT_EQ(QsoCount(1, 1), 1) << "only the source list's rows are taken";
    w.BrowLinks.Grid.OnControlDrop(w.BrowRechts.Grid);
    EXPECT_EQ(QsoCount(1, 1), 2);
}

TEST_F(TCopyFormTest, TheWindowKeepsItsSizeAndPlaceInTheLogbook) {
    {
        TKopiereForm w(nullptr, Source);
        ASSERT_TRUE(w.Opened());
        w.SetBounds(40, 30, 900, 560);
    }
    TKopiereForm again(nullptr, Source);
    ASSERT_TRUE(again.Opened());
    EXPECT_EQ(again.Width(), 900);
    EXPECT_EQ(again.Height(), 560);
}

TEST_F(TCopyFormTest, MissingSourceClosesWithoutAWord) {
    ShowLogbookCopy(nullptr, 77); // no modal, no message
    EXPECT_TRUE(Responder.Shown().empty());
}

} // namespace
