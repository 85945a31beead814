// The WAG and Christmas correction lists and band pickers offscreen, over a small log with band
// changes: the rows and titles of each family and entrant kind, the three list modes, Enter and Del
// calling into the logging window, and the column widths both families keep in QVSETUP2. And the score
// summary of both families' configuration dialogs.
#include "contest/wagkorr.h"
#include "contest/wagxmasconfig.h"
#include "contest/xmaskorr.h"

#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/vcl/keys.h"
#include "tests/contest/contest_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// In the order of the log and also in alphabetical order, so the log and the call index both end
// with ON4EEE.
const char* const Calls5[] = {"DL1AAA", "DL2BBB", "F5CCC", "G4DDD", "ON4EEE"};

// Provides a small log in the files, helpers that read the rows a list shows, and callbacks in
// place of the logging window. A test opens the log with OpenLog, queues the answers for the
// dialogs to come, builds the list with Calls() and then looks at the rows and at what the
// callbacks noted in Changed, Deleted and Refreshes.
class TKorrTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        if (HasFatalFailure()) return;
        // 1 gives the German texts and 0 the English ones. It is a global, so TearDown sets it
        // back after a test that changed it.
        ProgLanguage = 1;
    }
    void TearDown() override {
        // Closed only if OpenLog got as far as opening it, since some tests use no log at all.
        if (QsoFileOpen) CloseContestQsoFile();
        ProgLanguage = 1;
        TContestFilesTest::TearDown();
    }

    // A log of the code with two QSOs on 80 m, two on 40 m and one more on 80 m, the band changes
    // between them as the renumbering leaves them.
    void OpenLog(ContestCode code, char kind) {
        const int32_t number = AddLog(code, "Test", EncodeDayNumber(10, 10, 2026));
        // Makes the new header the current record, so that the entrant kind can be written into
        // it.
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        ContestHeaderRec().EntrantKind = kind;
        ContestHeaderFile->UpdateRecord();
        ASSERT_TRUE(OpenContestQsoFile(number));
        QsoFileOpen = true;
        const char bands[] = {'b', 'b', 'c', 'c', 'b'};
        // The line counters of the two band logs, 80 m in slot 0 and 40 m in slot 1. On 80 m
        // DL1AAA gets 1, DL2BBB 2, the change to 40 m 3 and ON4EEE 4; on 40 m F5CCC gets 1, G4DDD
        // 2 and the change back 3.
        int32_t line[2] = {0, 0};
        for (int i = 0; i < 5; ++i) {
            const int slot = bands[i] == 'b' ? 0 : 1;
            // A change of band gets a record of its own ahead of the first QSO on the new band. It
            // belongs to the band being left and takes that band's next line, hence the counter of
            // the other slot; QsyBand names the band it leads to.
            if (i > 0 && bands[i] != bands[i - 1]) {
                ContestLogFile->ClearRecord();
                ContestQsoRec().Band = bands[i - 1];
                ContestQsoRec().QsyBand = bands[i];
                ContestQsoRec().BandSerial2 = ++line[1 - slot];
                ContestLogFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            ContestLogFile->ClearRecord();
            TContestQsoRec& q = ContestQsoRec();
            SetFieldStr(q.Call, Calls5[i]);
            q.Band = bands[i];
            SetFieldStr(q.Mode, "CW");
            q.QsoDate = EncodeDayNumber(10, 10, 2026);
            q.QsoTime = HMSToSeconds(15, 10 * i, 0);
            // The serial runs over both bands, from 1 to 5, and the band changes take no number.
            q.Serial = i + 1;
            q.BandSerial2 = ++line[slot];
            SetFieldStr(q.SentRstNr, "599001");
            SetFieldStr(q.RcvdRstNr, "579B01");
            SetFieldStr(q.Mult1, i == 0 ? "B" : "");
            SetFieldStr(q.Mult3, i == 0 ? "DK0XX" : "");
            // Only the first QSO carries multipliers and a second district letter, so a listener's
            // list shows exactly one marked row.
            q.District2 = i == 0 ? 'C' : ' ';
            q.Points = 3;
            ContestLogFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
    }

    // A row without a record behind it has no positive Ref and counts as empty.
    static std::string RowOf(TkdBrow& brow, int i) {
        return brow.Engine->Row(i).Ref > 0 ? brow.Engine->Row(i).Strings[0] : std::string();
    }
    // The calls of the rows the list shows, in order; "QSY" for a band-change row.
    static std::vector<std::string> Listed(TkdBrow& brow) {
        std::vector<std::string> listed;
        // Rows count from 1. A band change has no call in its text, so it adds "QSY" and nothing
        // else.
        for (int i = 1; brow.Engine && i <= brow.Engine->MaxRows; ++i) {
            const std::string row = RowOf(brow, i);
            if (row.find("*** QSY") != std::string::npos) listed.push_back("QSY");
            for (const char* call : Calls5)
                if (row.find(call) != std::string::npos) listed.push_back(call);
        }
        return listed;
    }
    // ReadCurrent loads the record of the current row into the shared QSO buffer, so this
    // overwrites whatever was there. The result is empty if there is no current record.
    static std::string CurrentCall(TkdBrow& brow) {
        if (!brow.ReadCurrent()) return {};
        return FieldStr(ContestQsoRec().Call);
    }
    // Moves the list to the row whose text holds the text.
    static bool GoTo(TkdBrow& brow, const std::string& text) {
        // The list's position and i move together from the first row, so when the text is found in
        // row i that row is also the current one. This holds as long as the list fits on one page,
        // as the small logs here do.
        brow.FirstPage();
        for (int i = 1; i <= brow.Engine->MaxRows; ++i) {
            if (RowOf(brow, i).find(text) != std::string::npos) return true;
            brow.NextRow();
        }
        return false;
    }

    // The callbacks stand for the logging window and only note what the list asks of them. They
    // hold a pointer to the fixture, so a list must not outlive the test, which the local lists
    // here do not.
    TContestListCalls Calls() {
        TContestListCalls calls;
        calls.ChangeQso = [this](TkdBrow& b) { Changed.push_back(CurrentCall(b)); };
        calls.DeleteQso = [this](TkdBrow& b) {
            if (!b.ReadCurrent()) return false;
            // The call is noted before the delete, while the buffer still holds the QSO.
            Deleted.push_back(FieldStr(ContestQsoRec().Call));
            ContestLogFile->DeleteRecord(0);
            // Moves the file off the deleted record, to the last one by key 4.
            ContestLogFile->ReadLast(4);
            return true;
        };
        calls.OwnerListRefresh = [this] { ++Refreshes; };
        return calls;
    }

    // Returns the first record of the setup file as raw bytes, or nothing if the file does not
    // open or has no record. Opening it anew each time shows what was stored, not what a list
    // still holds in memory.
    static std::vector<uint8_t> Setup2Record() {
        std::vector<uint8_t> bytes;
        if (!OpenSetup2File()) return bytes;
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) {
            const auto* b = reinterpret_cast<const uint8_t*>(Setup2Buffer);
            bytes.assign(b, b + sizeof(TSetup2Record));
        }
        CloseSetup2File();
        return bytes;
    }
    // Gives 0 if the record is too short for the word, the same as for a width never stored. The
    // copy avoids reading a 16-bit value through a byte pointer.
    static uint16_t StoredWord(size_t at) {
        const std::vector<uint8_t> bytes = Setup2Record();
        uint16_t word = 0;
        if (bytes.size() >= at + 2) std::memcpy(&word, bytes.data() + at, 2);
        return word;
    }

    bool QsoFileOpen = false;
    std::vector<std::string> Changed, Deleted;
    int Refreshes = 0;
};

TEST_F(TKorrTest, BandPickersOfferTheirBandsAndGiveTheRowsBand) {
    Twagband wag;
    EXPECT_EQ(wag.Caption(), "Band");
    EXPECT_EQ(wag.listband.Items(), (std::vector<std::string>{"80 m", "40 m", "20 m", "15 m", "10 m"}));
    Txmasband xmas;
    EXPECT_EQ(xmas.listband.Items(), (std::vector<std::string>{"80 m", "40 m"}));

    // Esc still picks: the highlighted row's band comes back.
    const struct {
        // The band asked for and the band each picker must return, with 0 for a band it does not
        // offer. The Christmas picker knows only b and c, and x belongs to neither.
        char band, wag, xmas;
    } cases[] = {{'b', 'b', 'b'}, {'c', 'c', 'c'}, {'e', 'e', 0}, {'g', 'g', 0}, {'i', 'i', 0}, {'x', 0, 0}};
    for (const auto& c : cases) {
        Responder.AnswerModal(mrCancel);
        EXPECT_EQ(PickWagBand(nullptr, c.band), c.wag) << c.band;
        Responder.AnswerModal(mrCancel);
        EXPECT_EQ(PickXmasBand(nullptr, c.band), c.xmas) << c.band;
    }
    // Each pass opens the WAG picker first and the Christmas one second, so the first two entries
    // are one of each.
    EXPECT_EQ(Responder.Shown().at(0).Caption, "Twagband");
    EXPECT_EQ(Responder.Shown().at(1).Caption, "Txmasband");

    // A row picked by double click gives its band by position.
    Twagband picker;
    // Row 3 counted from 0 is "15 m", whose band letter is g.
    picker.listband.SetItemIndex(3);
    picker.listbandDblClick(&picker.listband);
    EXPECT_EQ(picker.ModalResult(), mrOk);
    EXPECT_EQ(picker.RowBands[3], 'g');
}

TEST_F(TKorrTest, RowsAndTitlesPerFamilyAndEntrantKind) {
    // The rows are made from the record alone, so this test needs no log file. The braces clear
    // every field, and District2 therefore starts without a letter.
    TContestQsoRec q{};
    SetFieldStr(q.Call, "DL1AAA");
    q.Band = 'b';
    SetFieldStr(q.Mode, "CW");
    q.QsoDate = EncodeDayNumber(10, 10, 2026);
    q.QsoTime = HMSToSeconds(15, 5, 0);
    q.Serial = 12;
    SetFieldStr(q.SentRstNr, "599001");
    SetFieldStr(q.RcvdRstNr, "579B01");
    SetFieldStr(q.Mult1, "B");
    SetFieldStr(q.Mult3, "DK0XX");
    q.Points = 3;

    EXPECT_EQ(WagCorrectionRow(q, 'D'), "    12; 10.10.26; 15:05; DL1AAA        ; 80 m ; CW ; 599001   ; "
                                        "579B01   ; B     ;   3");
    // Of the entrant kinds checked here only the listener, 'E', gets a layout of its own.
    EXPECT_EQ(WagCorrectionRow(q, 'A'), WagCorrectionRow(q, 'D'));
    // A listener: the station heard, the station it worked, the mark of a second district letter.
    EXPECT_EQ(WagCorrectionRow(q, 'E'),
              "    12; 10.10.26; 15:05; DL1AAA     ; 80 m; CW ; 599001   ; DK0XX     ;  B; 3");
    for (char district2 : {'C', 'x'}) {
        q.District2 = district2;
        EXPECT_NE(WagCorrectionRow(q, 'E').find("; *B; 3"), std::string::npos) << district2;
    }
    // District2 still holds the 'x' of the loop, and the Christmas row shows no mark for it.
    EXPECT_EQ(XmasCorrectionRow(q),
              "    12; 10.10.26; 15:05; DL1AAA        ; 80 m ; CW ; 599001   ; 579B01   ; "
              "DK0XX; B");

    // No date or time: blanks of their width.
    q.QsoDate = 0;
    q.QsoTime = 0;
    // 26 characters reach just to the first letter of the call: 7 for the number, 10 for the date,
    // 7 for the time, then a blank and the D. With a date and a time the D stands in the same
    // place.
    EXPECT_EQ(XmasCorrectionRow(q).substr(0, 26), "    12;         ;      ; D");

    // A band change: only the marker in the call column.
    TContestQsoRec qsy{};
    qsy.Band = 'b';
    qsy.QsyBand = 'c';
    // The band named is the one changed to, from QsyBand. The nine semicolons keep the ten columns
    // of an ordinary row, so the grid can split both in the same way.
    const std::string marker = "; ; ; *** QSY 40 m ***; ; ; ; ; ; ";
    EXPECT_EQ(WagCorrectionRow(qsy, 'D'), marker);
    EXPECT_EQ(WagCorrectionRow(qsy, 'E'), marker);
    EXPECT_EQ(XmasCorrectionRow(qsy), marker);

    // Each title line ends in 100 blanks, which the comparisons have to include.
    const std::string blanks(100, ' ');
    EXPECT_EQ(WagCorrectionHeader('D'),
              "  Nr  ; DATUM  ; UTC ;  CALL  ;Band ;Mod;RSTsent;RSTrcvd;Multi ;Pkt" + blanks);
    EXPECT_EQ(WagCorrectionHeader('E'),
              "  Nr  ; DATUM  ; UTC ;  DL-CALL  ;Band;Mod; RST  ;QSO-Partn.; Multi;Pkt" + blanks);
    EXPECT_EQ(XmasCorrectionHeader(),
              "  Nr  ; DATUM  ; UTC ;  CALL  ;Band ;Mod;RSTsent;RSTrcvd;DOK ;Prefix" + blanks);
    ProgLanguage = 0;
    EXPECT_EQ(WagCorrectionHeader('A'),
              "  No  ;  DATE  ; UTC ;  CALL  ;Band ;Mod;RSTsent;RSTrcvd;Multi ;Pts" + blanks);
    EXPECT_EQ(XmasCorrectionHeader().substr(0, 14), "  No  ;  DATE ");
}

TEST_F(TKorrTest, CorrectionListShowsTheQsosAndOpensOnTheLast) {
    OpenLog('W', 'D');
    // The ASSERTs in OpenLog leave only that function, so each test asks for a failure itself
    // before it goes on.
    ASSERT_FALSE(HasFatalFailure());
    // The band is given, but this mode lists the QSOs of all bands and leaves out the band
    // changes.
    TKorrekturwag list(nullptr, clmCorrection, 'b', 'D', Calls());
    ASSERT_TRUE(list.Opened);
    EXPECT_EQ(list.Caption(), "QSO - Liste (\xC4ndern mit Eingabetaste oder Doppelklick)");
    // The key number also picks the place in the setup record where the list's column widths are
    // kept.
    EXPECT_EQ(list.Brow.GetKeyNr(), 13);
    EXPECT_EQ(Listed(list.Brow), (std::vector<std::string>{"DL1AAA", "DL2BBB", "F5CCC", "G4DDD", "ON4EEE"}));
    EXPECT_EQ(CurrentCall(list.Brow), "ON4EEE");
    EXPECT_EQ(list.Brow.Footer, "alle -Nr");
    EXPECT_EQ(list.Brow.Header, WagCorrectionHeader('D'));
    EXPECT_FALSE(list.Brow.SearchEdit.Visible());
    EXPECT_FALSE(list.Brow.SortCombo.Visible());
    EXPECT_FALSE(list.Brow.ToolBar.Visible());
    EXPECT_TRUE(list.Brow.SortLabel.Visible()) << "the sort label stays";
    EXPECT_TRUE(list.Brow.NoDrag);
    // Nothing stored yet: the call column fits a band change's marker, the others follow their titles.
    EXPECT_EQ(list.BrowBrowColWidths(4), 17 * list.Brow.CharWidth);
    // 0 means that no width is laid down, and the column goes by its title.
    EXPECT_EQ(list.BrowBrowColWidths(5), 0);

    uint16_t key = VK_ESCAPE;
    list.FormKeyDown(&list, key, 0);
    EXPECT_EQ(list.ModalResult(), mrCancel);
}

TEST_F(TKorrTest, BandLogListsOnlyTheBandWithItsBandChanges) {
    for (ContestCode code : {'W', 'X'}) {
        SCOPED_TRACE(code);
        // The second pass opens a new log, so the QSO file of the first has to be closed before.
        if (QsoFileOpen) CloseContestQsoFile();
        OpenLog(code, 'D');
        ASSERT_FALSE(HasFatalFailure());
        Responder.AnswerModal(mrCancel); // Esc in the picker: the band highlighted, 40 m
        std::unique_ptr<TQsyCorrectionList> list;
        // Both lists are held through their common base class; the Christmas list takes no entrant
        // kind, as its rows have only one layout.
        if (code == 'W')
            list = std::make_unique<TKorrekturwag>(nullptr, clmBandLog, 'c', 'D', Calls());
        else
            list = std::make_unique<TKorrekturxmas>(nullptr, clmBandLog, 'c', Calls());
        ASSERT_TRUE(list->Opened);
        EXPECT_EQ(Responder.Shown().back().Caption, code == 'W' ? "Twagband" : "Txmasband");
        EXPECT_EQ(list->Caption(), "Band - Log (\xC4ndern mit Eingabetaste oder Doppelklick)");
        EXPECT_EQ(list->Band, 'c');
        EXPECT_EQ(Listed(list->Brow), (std::vector<std::string>{"F5CCC", "G4DDD", "QSY"}));
        ASSERT_TRUE(GoTo(list->Brow, "QSY"));
        EXPECT_EQ(RowOf(list->Brow, list->Brow.Engine->CurrentRow), "; ; ; *** QSY 80 m ***; ; ; ; ; ; ");
    }
}

TEST_F(TKorrTest, CallSearchOpensTheSearchFirst) {
    OpenLog('X', 'D');
    ASSERT_FALSE(HasFatalFailure());
    // Answers the search dialog, which comes before the list. Cancelling it still opens the list,
    // at the last call.
    Responder.AnswerModal(mrCancel);
    TKorrekturxmas list(nullptr, clmCallSearch, 'b', Calls());
    ASSERT_TRUE(list.Opened);
    EXPECT_EQ(Responder.Shown().at(0).Caption, "TSucheQE");
    EXPECT_EQ(list.Brow.GetKeyNr(), 2);
    EXPECT_EQ(CurrentCall(list.Brow), "ON4EEE") << "the last call of the index";
}

TEST_F(TKorrTest, EnterChangesAndDelDeletesThroughTheWindowButNotBandChanges) {
    OpenLog('W', 'E');
    ASSERT_FALSE(HasFatalFailure());
    Responder.AnswerModal(mrOk);
    TKorrekturwag list(nullptr, clmBandLog, 'b', 'E', Calls());
    ASSERT_TRUE(list.Opened);
    EXPECT_EQ(Listed(list.Brow), (std::vector<std::string>{"DL1AAA", "DL2BBB", "QSY", "ON4EEE"}));
    // DL1AAA has B as its multiplier and a C as second district letter, and that letter puts the
    // star before the B.
    EXPECT_NE(RowOf(list.Brow, 1).find("; *B; 3"), std::string::npos) << "the listener's marked multiplier";

    // Enter and a double click must do the same. The list opened on its last row, so both pass on
    // ON4EEE, and the owner's list is refreshed once after each.
    list.BrowBrowEnter();
    list.Brow.OnBrowDoppelKlick();
    EXPECT_EQ(Changed, (std::vector<std::string>{"ON4EEE", "ON4EEE"}));
    EXPECT_EQ(Refreshes, 2);

    // A band change is neither changed nor deleted, and Del asks nothing for it.
    ASSERT_TRUE(GoTo(list.Brow, "QSY"));
    list.BrowBrowEnter();
    EXPECT_EQ(Changed.size(), 2u);
    // No answer is queued here, because the browser must turn the band change down before it asks.
    EXPECT_FALSE(list.Brow.DeleteCurrent());
    EXPECT_TRUE(Deleted.empty());
    EXPECT_TRUE(Responder.Texts().empty());

    // Del on a QSO: the browser asks, the window deletes, the list shows the log as it is now.
    ASSERT_TRUE(GoTo(list.Brow, "DL2BBB"));
    // The browser's question has to be answered with yes before the callback that deletes is
    // reached.
    Responder.AnswerButton("&Ja");
    list.Brow.DeleteCurrent();
    EXPECT_EQ(Deleted, (std::vector<std::string>{"DL2BBB"}));
    EXPECT_EQ(Listed(list.Brow), (std::vector<std::string>{"DL1AAA", "QSY", "ON4EEE"}));
}

TEST_F(TKorrTest, ColumnWidthsLiveInTheSharedSetupArea) {
    OpenLog('W', 'D');
    ASSERT_FALSE(HasFatalFailure());
    // Key 13, columns 1 and 2: bytes 788 + 20 * 13 and 2 more.
    const size_t column1 = 788 + 20 * 13, column2 = column1 + 2;
    ASSERT_TRUE(OpenSetup2File());
    Setup2File->ReadFirst(1);
    // A setup file without a record gets an empty one first, because UpdateRecord below needs a
    // record to rewrite.
    if (DbShellStatus != 0) {
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
    }
    const uint16_t stored = 55;
    // Column 1 of key 13 lies at 788 + 260 = 1048 and column 2 at 1050. Each key has 20 bytes, ten
    // widths of two bytes.
    std::memcpy(reinterpret_cast<uint8_t*>(Setup2Buffer) + column1, &stored, 2);
    Setup2File->UpdateRecord();
    CloseSetup2File();
    {
        TKorrekturwag list(nullptr, clmCorrection, 'b', 'D', Calls());
        ASSERT_TRUE(list.Opened);
        EXPECT_EQ(list.BrowBrowColWidths(1), 55);
        // The list counts its columns from 1, while the grid counts its fixed columns first, so
        // the list's column 1 is the grid's column FixedCols().
        EXPECT_EQ(list.Brow.Grid.ColWidths(list.Brow.Grid.FixedCols()), 55);
        // The 77 is set on the grid alone. The checks after the block find it in the file, so the
        // list must have stored it by the time it is destroyed, and without losing the 55 beside
        // it.
        list.Brow.Grid.SetColWidths(list.Brow.Grid.FixedCols() + 1, 77);
    }
    EXPECT_EQ(StoredWord(column1), 55);
    EXPECT_EQ(StoredWord(column2), 77);
    // The Christmas list reads the same words.
    TKorrekturxmas xmas(nullptr, clmCorrection, 'b', Calls());
    ASSERT_TRUE(xmas.Opened);
    EXPECT_EQ(xmas.BrowBrowColWidths(2), 77);
    // There are ten columns for each key; an eleventh would already lie in the area of the next
    // key.
    EXPECT_EQ(xmas.BrowBrowColWidths(11), 0);

    // Beyond the record or the ten columns: no width, nothing written.
    uint8_t record[800] = {};
    // With key 0 the widths begin at 788, so 800 bytes have room for six of them. Column 6 takes
    // bytes 798 and 799 and is written; column 7 would begin at 800, just past the end.
    SetCorrectionListColumnWidth(record, sizeof record, 0, 6, 9);
    SetCorrectionListColumnWidth(record, sizeof record, 0, 7, 9);
    // Key -1 would lead to byte 768, which lies inside the record but before the area of the
    // widths, so the key itself has to be refused.
    SetCorrectionListColumnWidth(record, sizeof record, -1, 1, 9);
    EXPECT_EQ(CorrectionListColumnWidth(record, sizeof record, 0, 6), 9);
    EXPECT_EQ(CorrectionListColumnWidth(record, sizeof record, 0, 7), 0);
    EXPECT_EQ(CorrectionListColumnWidth(record, sizeof record, 0, 11), 0);
    // The 9 fills one byte of its two, so one byte of the 800 differs from 0. Any further write
    // would lower the count.
    EXPECT_EQ(std::count(std::begin(record), std::end(record), 0), 799) << "one byte of the one width";
}

TEST_F(TKorrTest, EntryFunctionsKeepTheQsoUnderEntryAndTheBounds) {
    OpenLog('X', 'D');
    ASSERT_FALSE(HasFatalFailure());
    ContestLogFile->ClearRecord();
    // Stands for a QSO half entered in the logging window. The list reads its records into the
    // same buffer, so the entry function has to put this one back afterwards.
    SetFieldStr(ContestQsoRec().Call, "TYPED");
    std::array<int, 4> bounds{};
    Responder.AnswerModal(mrCancel);
    ShowXmasCorrectionList(nullptr, clmCorrection, 'b', Calls(), bounds);
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "TYPED");
    // Bounds that are all 0 when passed in come back filled in from the window.
    EXPECT_GT(bounds[2], 0);
    EXPECT_EQ(Responder.Shown().at(0).Caption, "TKorrekturxmas");

    bounds = {10, 20, 700, 400};
    Responder.AnswerModal(mrCancel);
    // The bounds passed in now are real ones and come back with the same size. The open log is a
    // Christmas one, which makes no difference to the buffer or the bounds.
    ShowWagCorrectionList(nullptr, clmCorrection, 'b', 'D', Calls(), bounds);
    EXPECT_EQ(Responder.Shown().at(1).Caption, "TKorrekturwag");
    EXPECT_EQ(bounds[2], 700);
    EXPECT_EQ(bounds[3], 400);
    EXPECT_EQ(FieldStr(ContestQsoRec().Call), "TYPED");
}

} // namespace

namespace {

// The score summary both configuration dialogs show: a score beyond the picture is no negative number.
TEST(TBandScoreTotalsTest, SumsTheBandsAndKeepsAHugeScorePositive) {
    TContestHeaderRec h{};
    h.BandQsos[0] = 10;
    h.BandQsos[1] = 5;
    h.BandMults[0] = 3;
    h.BandMults[1] = 2;
    h.BandPoints[0] = 10;
    h.BandPoints[1] = 5;
    h.BandQsos[2] = 99; // beyond the two Christmas bands
    // Only the first two bands may count: the 99 in slot 2 would make 114 QSOs. The score
    // multiplies the sums, (10 + 5) * (3 + 2) = 75, not band by band, which would give 10 * 3 + 5
    // * 2 = 40.
    const TBandScoreTotals t = BandScoreTotals(h, 2);
    EXPECT_EQ(t.Qsos, (std::vector<std::string>{"   10", "    5"}));
    EXPECT_EQ(t.QsoText, "15 QSO");
    EXPECT_EQ(t.MultText, "5 Multi x");
    EXPECT_EQ(t.PointsText, "15 Punkte =");
    EXPECT_EQ(t.ScoreText, "75 Pkt.");

    h.BandMults[0] = 60000;
    h.BandPoints[0] = 50000; // 3e9: wraps to a negative number in 32 bits
    // With the second band added the product is 60002 * 50005 = 3000400010, above the largest
    // signed 32-bit value of 2147483647. Only the absence of a minus sign is required, not a
    // certain text.
    EXPECT_EQ(BandScoreTotals(h, 2).ScoreText.find('-'), std::string::npos);
}

} // namespace
