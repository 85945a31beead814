// The general correction list and band picker offscreen, over a log of the logger engine: the three
// list modes, the band picker's rows and Esc, Enter and Del calling into the logging window, and the
// column widths shared with the window's list.
#include "contest/contestcorr.h"

#include "contest/contestlayout.h"
#include "core/responder.h"
#include "engine/numkeys.h"
#include "platform/vcl/keys.h"
#include "tests/contest/contestlogger_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds a five-QSO log through the logger and runs the correction list, the band picker and the
// entry function against it. The list reaches the logging window through the callbacks that
// Calls() hands over, and these leave their traces in Changes, Refreshes and ChangedCall for the
// tests to check. List, callbacks and helpers share one record buffer, ContestQsoRec(), so
// whatever was read last decides what a later line sees. Answers for modal windows are queued in
// Responder before the window that uses them opens, since a constructor may already show one.
class TContestCorrTest : public TContestLoggerTest {
protected:
    void SetUp() override {
        TContestLoggerTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // set-up would go on with a half-built fixture. The same holds after Start.
        if (HasFatalFailure()) return;
        TContestDefinition d = PlainDefinition();
        // The letters b, c and e appear in the picker as 80 m, 40 m and 20 m. The picker test
        // relies on g being absent.
        d.Bands = "bce";
        Start(d);
        if (HasFatalFailure()) return;
        // Three QSOs on 80 m, two on 40 m, one more on 80 m.
        ASSERT_TRUE(Log("DL1AAA"));
        ASSERT_TRUE(Log("DL2BBB"));
        // Band c gets F5CCC and G4DDD and nothing else, which is the list the band log test
        // expects. The switch back to b makes ON4EEE the last QSO of the log but not of band c.
        Logger->SwitchBand('c');
        ASSERT_TRUE(Log("F5CCC"));
        ASSERT_TRUE(Log("G4DDD"));
        Logger->SwitchBand('b');
        ASSERT_TRUE(Log("ON4EEE"));
        ASSERT_EQ(Records().size(), 5u);
    }

    // The calls of the rows the list shows, in order.
    static std::vector<std::string> ListedCalls(TkdBrow& brow) {
        // Engine rows count from 1, and rows with a Ref of 0 or less carry no record and are
        // passed over. A brow without an engine gives an empty list.
        std::vector<std::string> calls;
        for (int i = 1; brow.Engine && i <= brow.Engine->MaxRows; ++i) {
            if (brow.Engine->Row(i).Ref <= 0) continue;
            // Strings[0] holds the whole built log row, so the call is searched for inside the
            // text. Only the five calls from SetUp can be found; a row with another call would add
            // nothing.
            for (const auto& q : {"DL1AAA", "DL2BBB", "F5CCC", "G4DDD", "ON4EEE"})
                if (brow.Engine->Row(i).Strings[0].find(q) != std::string::npos) calls.push_back(q);
        }
        return calls;
    }
    // ReadCurrent loads the row's record into ContestQsoRec(), so asking for the call also
    // replaces what the buffer held. An empty string means there was no current record.
    static std::string CurrentCall(TkdBrow& brow) {
        if (!brow.ReadCurrent()) return {};
        return FieldStr(ContestQsoRec().Call);
    }

    // The callbacks capture the fixture itself, so a list that holds them must not outlive the
    // test.
    TContestListCalls Calls() {
        TContestListCalls calls;
        calls.ChangeQso = [this](TkdBrow& b) {
            ++Changes;
            ChangedCall = CurrentCall(b);
        };
        // The row's record is read first because the delete works on the record the file stands
        // on. Renumbering follows the delete so that the serials close up, and the file is then
        // left on its last record by key 4. False reports that nothing was there to delete.
        calls.DeleteQso = [this](TkdBrow& b) {
            if (!b.ReadCurrent()) return false;
            ContestLogFile->DeleteRecord(0);
            Logger->RenumberLog();
            ContestLogFile->ReadLast(4);
            return true;
        };
        calls.OwnerListRefresh = [this] { ++Refreshes; };
        return calls;
    }

    int Changes = 0, Refreshes = 0;
    std::string ChangedCall;
};

TEST_F(TContestCorrTest, BandPickerOffersTheContestsBandsAndEscStillPicks) {
    Tstdband picker(Logger->Definition);
    EXPECT_EQ(picker.Caption(), "Band");
    EXPECT_EQ(picker.listband.Items(), (std::vector<std::string>{"80 m", "40 m", "20 m"}));

    Responder.AnswerModal(mrCancel);
    EXPECT_EQ(PickContestBand(nullptr, Logger->Definition, 'c'), 'c') << "Esc opens the highlighted band";
    Responder.AnswerModal(mrOk);
    // Since g is not in "bce", even an OK answer has no row to return and the result is 0.
    EXPECT_EQ(PickContestBand(nullptr, Logger->Definition, 'g'), 0) << "a band not offered: no row";

    uint16_t key = VK_RETURN;
    picker.FormKeyDown(&picker, key, 0);
    EXPECT_EQ(picker.ModalResult(), mrOk);
    key = VK_ESCAPE;
    picker.FormKeyDown(&picker, key, 0);
    EXPECT_EQ(picker.ModalResult(), mrCancel);
    // Reset so that the mrOk below can only come from the double click.
    picker.SetModalResult(mrNone);
    picker.listbandDblClick(&picker.listband);
    EXPECT_EQ(picker.ModalResult(), mrOk);
}

TEST_F(TContestCorrTest, CorrectionListShowsTheWholeLogOnItsLastQso) {
    TKorrekturstd list(nullptr, clmCorrection, 'b', Logger->Definition, Logger->Header, Calls());
    ASSERT_TRUE(list.Opened);
    // \xC4 is the single Latin-1 byte for the capital A with umlaut; captions are compared byte by
    // byte, not as UTF-8.
    EXPECT_EQ(list.Caption(), "QSO - Liste (\xC4ndern mit Eingabetaste oder Doppelklick)");
    EXPECT_EQ(list.Brow.GetKeyNr(), 13);
    EXPECT_EQ(ListedCalls(list.Brow),
              (std::vector<std::string>{"DL1AAA", "DL2BBB", "F5CCC", "G4DDD", "ON4EEE"}));
    EXPECT_EQ(CurrentCall(list.Brow), "ON4EEE");
    EXPECT_FALSE(list.Brow.SearchEdit.Visible());
    EXPECT_FALSE(list.Brow.SortCombo.Visible());
    EXPECT_FALSE(list.Brow.SortLabel.Visible());
    EXPECT_FALSE(list.Brow.ToolBar.Visible());
    EXPECT_TRUE(list.Brow.NoDrag);

    // The rows and titles are the logging window's.
    ContestLogFile->ReadLast(13);
    // BuildLogRow is given ContestQsoRec(), which the ReadLast above has just filled. It uses key
    // 13, the list's own key, so the buffer holds the QSO the list stands on, ON4EEE.
    EXPECT_EQ(list.Brow.Engine->Row(list.Brow.Engine->CurrentRow).Strings[0],
              BuildLogRow(Logger->Definition, ContestQsoRec()));

    uint16_t key = VK_ESCAPE;
    list.FormKeyDown(&list, key, 0);
    EXPECT_EQ(list.ModalResult(), mrCancel);
}

TEST_F(TContestCorrTest, BandLogAsksForTheBandAndListsOnlyItsQsos) {
    Responder.AnswerModal(mrCancel); // Esc in the picker: the band highlighted, 40 m
    TKorrekturstd list(nullptr, clmBandLog, 'c', Logger->Definition, Logger->Header, Calls());
    ASSERT_TRUE(list.Opened);
    // The picker comes up inside the constructor, so it is the first window the responder saw.
    EXPECT_EQ(Responder.Shown().at(0).Caption, "Tstdband");
    EXPECT_EQ(list.Caption(), "Band - Log (\xC4ndern mit Eingabetaste oder Doppelklick)");
    EXPECT_EQ(list.Band, 'c');
    EXPECT_EQ(ListedCalls(list.Brow), (std::vector<std::string>{"F5CCC", "G4DDD"}));
    EXPECT_EQ(CurrentCall(list.Brow), "G4DDD");
}

TEST_F(TContestCorrTest, CallSearchOpensTheSearchFirst) {
    // Cancels the search window that the constructor opens; the list still opens, on key 2 instead
    // of 13.
    Responder.AnswerModal(mrCancel);
    TKorrekturstd list(nullptr, clmCallSearch, 'b', Logger->Definition, Logger->Header, Calls());
    ASSERT_TRUE(list.Opened);
    EXPECT_EQ(list.Brow.GetKeyNr(), 2);
    EXPECT_EQ(Responder.Shown().at(0).Caption, "TSucheQE");
    // In this log the calls sort in the order they were logged, so the last by call is also the
    // last QSO.
    EXPECT_EQ(CurrentCall(list.Brow), "ON4EEE") << "the last call of the index";
}

TEST_F(TContestCorrTest, EnterChangesThroughTheWindowAndDelPositionsOnTheRenumberedLog) {
    TKorrekturstd list(nullptr, clmCorrection, 'b', Logger->Definition, Logger->Header, Calls());
    ASSERT_TRUE(list.Opened);
    // One Enter must give one change call and one refresh of the window's list, with the buffer on
    // the current row when ChangeQso runs.
    list.BrowBrowEnter();
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(ChangedCall, "ON4EEE");
    EXPECT_EQ(Refreshes, 1);

    // Del on the second QSO: the browser asks, the window deletes and renumbers.
    list.Brow.FirstPage();
    list.Brow.NextRow();
    ASSERT_EQ(CurrentCall(list.Brow), "DL2BBB");
    // The answer has to be queued before DeleteCurrent, which asks its question while it runs.
    Responder.AnswerButton("&Ja");
    list.Brow.DeleteCurrent();
    EXPECT_EQ(ListedCalls(list.Brow), (std::vector<std::string>{"DL1AAA", "F5CCC", "G4DDD", "ON4EEE"}));
    const auto records = Records();
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < records.size(); ++i) {
        // With serial 2 gone, F5CCC goes from 3 to 2 and ON4EEE from 5 to 4, leaving 1 to 4
        // without a gap.
        const int32_t serial = records[i].Serial;
        EXPECT_EQ(serial, static_cast<int32_t>(i + 1)) << "later QSOs one lower";
    }
}

TEST_F(TContestCorrTest, ColumnWidthsAreTheLoggingWindowsToo) {
    Logger->Header.ListColumnWidths[0] = 55;
    {
        TKorrekturstd list(nullptr, clmCorrection, 'b', Logger->Definition, Logger->Header, Calls());
        ASSERT_TRUE(list.Opened);
        // Column numbers here start at 1 while ListColumnWidths starts at 0, so column 1 is entry
        // 0. In the grid the same column comes right after the fixed ones.
        EXPECT_EQ(list.BrowBrowColWidths(1), 55);
        EXPECT_EQ(list.Brow.Grid.ColWidths(list.Brow.Grid.FixedCols()), 55);
        list.Brow.Grid.SetColWidths(list.Brow.Grid.FixedCols() + 1, 77);
    }
    const int first = Logger->Header.ListColumnWidths[0], second = Logger->Header.ListColumnWidths[1];
    EXPECT_EQ(first, 55);
    EXPECT_EQ(second, 77);
    // Fetches the header again by its log number, so the 77 checked below comes from the file and
    // not from Logger->Header.
    ContestHeaderFile->ReadFind(3, LongToKey5(Logger->Header.LogNumber));
    ASSERT_EQ(DbShellStatus, 0);
    const int stored = ContestHeaderRec().ListColumnWidths[1];
    EXPECT_EQ(stored, 77) << "stored in the header record";
}

TEST_F(TContestCorrTest, EntryFunctionKeepsTheQsoUnderEntryAndTheBounds) {
    // Showing the list reads records into this same buffer, so a half-typed QSO would be lost
    // unless the entry function puts the contents back.
    SetFieldStr(ContestQsoRec().Call, "TYPED");
    // All zeros stand for no bounds yet; the call must fill them in, while the set bounds further
    // down come back with 700 and 400 unchanged.
    std::array<int, 4> bounds{};
    Responder.AnswerModal(mrCancel);
    ShowContestCorrectionList(nullptr, clmCorrection, 'b', Logger->Definition, Logger->Header, Calls(),
                              bounds);
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "TYPED");
    EXPECT_GT(bounds[2], 0);
    EXPECT_EQ(Responder.Shown().at(0).Caption, "TKorrekturstd");

    bounds = {10, 20, 700, 400};
    Responder.AnswerModal(mrCancel);
    ShowContestCorrectionList(nullptr, clmCorrection, 'b', Logger->Definition, Logger->Header, Calls(),
                              bounds);
    EXPECT_EQ(bounds[2], 700);
    EXPECT_EQ(bounds[3], 400);
}

} // namespace
