// The entity of a prefix that several entities share.
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "refdata/dxccchoice.h"
#include "refdata/prefauswahl.h"
#include "tests/support/engine_fixture.h"

#include "engine/globrout.h"
#include "engine/opdate.h"

#include "datafiles/cataloglists.h"
#include "engine/numkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {

// Checks how a prefix shared by several entities is resolved, both through the record functions
// and through the dialog TPrefAuswahl. Tests fill the prefix file with Add and then call the code
// under test, which leaves its result in the shared PrefixBuffer; Current prints that record for
// comparison. Answers to a modal question must be queued on Responder before the call, because the
// call itself opens the dialog and waits for it. Dialog tests instead build the form directly and
// feed it clicks and keys.
class TDxccChoiceTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // checked here before a file is opened.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenPrefixFile());
        AskForAmbiguousDxcc = true;
    }
    void TearDown() override {
        // Closing repeats until the pointer is null, so a file that an aborted test left open is
        // closed too, before the base class tears down.
        while (OwnPrefixFile != nullptr)
            CloseOwnPrefixFile();
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        // The flag is global and several tests switch it off; resetting it keeps that from
        // reaching the next test.
        AskForAmbiguousDxcc = true;
        TEngineTest::TearDown();
    }

    // A from or until of 0 leaves that side of the validity open. The country name is derived from
    // the DXCC prefix, "ZZA" giving "Land ZZA", which the row tests rely on.
    static void Add(const char* prefix, const char* variant, const char* dxcc, int32_t from = 0,
                    int32_t until = 0, const char* note = "") {
        // Clearing first keeps fields that are not set below, such as PreviousDxcc, from carrying
        // over from the last record.
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, prefix);
        PutShortStr(PrefixBuffer->MenuVariant, 3, variant);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, dxcc);
        PutShortStr(PrefixBuffer->CountryName, 30, std::string("Land ") + dxcc);
        PutShortStr(PrefixBuffer->CqZone, 2, "14");
        PutShortStr(PrefixBuffer->ItuZone, 2, "28");
        PutShortStr(PrefixBuffer->Note, 24, note);
        PrefixBuffer->ValidFrom = from;
        PrefixBuffer->ValidUntil = until;
        PrefixBuffer->PrefixFlag = 'J';
        PrefixFile->AddRecord();
        // ASSERT leaves only Add, so the calling test fails but still runs on.
        ASSERT_EQ(DbShellStatus, 0) << prefix << variant;
    }
    // Joins prefix, variant and DXCC prefix as in "ZZ/2/ZZB"; an emptied record gives "//".
    static std::string Current() {
        return GetShortStr(PrefixBuffer->Prefix, 6) + "/" + GetShortStr(PrefixBuffer->MenuVariant, 3) + "/" +
               GetShortStr(PrefixBuffer->DxccPrefix, 6);
    }
    // The own exception of a call as its prefix field, DXCC prefix and byte 180; "" when absent.
    static std::string Exception(const std::string& call) {
        // A failed open gives its own text, so it cannot pass for an absent exception.
        if (!OpenOwnPrefixFile()) return "no file";
        // The key is blank-padded to the 6 characters of the field, so "ZZ1A" is looked up as
        // "ZZ1A" and two blanks.
        OwnPrefixFile->ReadFind(1, PadStr(call, 6));
        std::string r;
        if (DbShellStatus == 0)
            r = GetShortStr(OwnPrefixBuffer->Prefix, 6) + " " + GetShortStr(OwnPrefixBuffer->DxccPrefix, 6) +
                " " + std::to_string(OwnPrefixBuffer->PrefixFlag);
        CloseOwnPrefixFile();
        return r;
    }
    static int32_t Day(int d, int m, int y) { return EncodeDayNumber(d, m, y); }
};

// With asking off and no DXCC prefix given, the call returns false but still loads a default
// record: variant "-" if there is one, otherwise the lowest variant. XX is added as 3 and then 2,
// and 2 wins, so the order of entry does not count.
TEST_F(TDxccChoiceTest, DefaultRecordWithAskingOff) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    Add("ZZ", "-", "ZZX");
    Add("YY", "1", "YYA");
    Add("YY", "2", "YYB");
    Add("XX", "3", "XXC");
    Add("XX", "2", "XXB");
    AskForAmbiguousDxcc = false;
    struct TCase {
        const char* Prefix;
        const char* Expected;
    } cases[] = {{"ZZ", "ZZ/-/ZZX"}, {"YY", "YY/1/YYA"}, {"XX", "XX/2/XXB"}};
    for (const TCase& c : cases) {
        EXPECT_FALSE(AskDxccForAmbiguousPrefix(c.Prefix, "ZZ1AB", "", "", "", 0)) << c.Prefix;
        EXPECT_EQ(Current(), c.Expected);
    }
    EXPECT_TRUE(Responder.Shown().empty());
}

TEST_F(TDxccChoiceTest, QsoDxccPrefixIsAcceptedWithoutAsking) {
    // ZZA ended in 2000, yet it is accepted below for a QSO of 2020, because a given DXCC prefix
    // is matched without regard to validity.
    Add("ZZ", "1", "ZZA", 0, Day(31, 12, 2000));
    Add("ZZ", "2", "ZZB");
    Add("ZY", "1", "ZYA");
    EXPECT_TRUE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "ZZB", Day(1, 1, 2020)));
    EXPECT_EQ(Current(), "ZZ/2/ZZB");
    // The pair exists whatever the date says.
    EXPECT_TRUE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "ZZA", Day(1, 1, 2020)));
    EXPECT_EQ(Current(), "ZZ/1/ZZA");
    EXPECT_TRUE(Responder.Shown().empty());
    // A DXCC prefix of another prefix asks.
    Responder.AnswerModal(mrCancel);
    // ZYA exists only under ZY, so it does not settle ZZ; the question comes up and the queued
    // cancel makes the call return false.
    EXPECT_FALSE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "ZYA", Day(1, 1, 2020)));
}

TEST_F(TDxccChoiceTest, ChoicesWithDatesAndAtMost29Rows) {
    // The "-" record is the default and no choice of its own, so the four ZZ records give three
    // rows.
    Add("ZZ", "-", "ZZX");
    Add("ZZ", "1", "ZZA", Day(1, 1, 2010), 0, "neu");
    Add("ZZ", "2", "ZZB", 0, Day(31, 12, 1999));
    Add("ZZ", "3", "ZZC");
    // The record of the longer prefix ZZA must not appear: the prefix has to match exactly, not
    // just at its start.
    Add("ZZA", "1", "ZZQ");
    const auto choices = ReadDxccChoices("ZZ", Day(1, 1, 2005));
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].Number, 1);
    EXPECT_EQ(choices[0].DxccPrefix, "ZZA");
    // The mark is set on both sides of the validity: ZZA starts in 2010, after the asked date in
    // 2005, while ZZB ended in 1999. It follows the note, or stands alone if the note is empty.
    EXPECT_EQ(choices[0].Remark, "neu  (deleted)");
    EXPECT_EQ(choices[1].Remark, "  (deleted)");
    EXPECT_EQ(choices[2].DxccPrefix, "ZZC");
    EXPECT_EQ(choices[2].Remark, "");
    EXPECT_EQ(choices[2].CqZone, "14");

    for (int i = 0; i < 40; ++i) {
        char variant[4];
        // Gives distinct two-character variants, from "A0" for 0 to "D9" for 39.
        std::snprintf(variant, sizeof variant, "%c%c", 'A' + i / 10, '0' + i % 10);
        Add("WW", variant, "WWA");
    }
    EXPECT_EQ(ReadDxccChoices("WW", 0).size(), static_cast<size_t>(MaxDxccChoices));
}

// Two records of the same prefix and variant whose entity at the date is looked up elsewhere: the
// walks over the prefix's records go on behind them instead of returning to the first one.
TEST_F(TDxccChoiceTest, TwinRecordsWithAnEarlierEntityAreWalkedOnce) {
    for (const char* dxcc : {"ZZA", "ZZB"}) {
        Add("ZZ", "1", dxcc);
        // Key 2 is the DXCC prefix followed by the prefix, 6 characters each. It tells the twins
        // apart, which prefix and variant cannot, and makes the right record current for
        // UpdateRecord.
        PrefixFile->ReadFind(2, PadStr(dxcc, 6) + PadStr("ZZ", 6));
        ASSERT_EQ(DbShellStatus, 0);
        PutShortStr(PrefixBuffer->PreviousDxcc, 6, "ZZP");
        PrefixBuffer->PreviousDxccUntil = Day(31, 12, 2000);
        PrefixFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    Add("ZZ", "2", "ZZC");
    const auto choices = ReadDxccChoices("ZZ", Day(1, 1, 1995));
    std::vector<std::string> shown;
    for (const TDxccChoice& c : choices)
        shown.push_back(c.DxccPrefix);
    EXPECT_EQ(shown, (std::vector<std::string>{"ZZA", "ZZB", "ZZC"}));
    // The number is the row in the list, not the variant: ZZC has variant 2 but stands third
    // behind the twins.
    ASSERT_TRUE(TakeDxccChoice("ZZ", 3, Day(1, 1, 1995)));
    EXPECT_EQ(Current(), "ZZ/2/ZZC");

    AskForAmbiguousDxcc = false;
    // QQQ matches no entity, so the search has to pass both twins and reach the end before it
    // falls back to the first variant.
    EXPECT_FALSE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "QQQ", Day(1, 1, 1995)));
    EXPECT_EQ(Current(), "ZZ/1/ZZA");
}

// The QSO's DXCC prefix is the entity that the prefix's record stood for at the QSO date.
TEST_F(TDxccChoiceTest, EarlierEntityAtTheQsoDateIsAccepted) {
    Add("ZZP", "", "ZZP");
    Add("ZP", "1", "ZPA");
    PrefixFile->ReadFind(2, PadStr("ZPA", 6) + PadStr("ZP", 6));
    ASSERT_EQ(DbShellStatus, 0);
    PutShortStr(PrefixBuffer->PreviousDxcc, 6, "ZZP");
    // Until the end of 2000 the record of ZP variant 1 stood for ZZP. The update must come before
    // the next Add, which clears the buffer.
    PrefixBuffer->PreviousDxccUntil = Day(31, 12, 2000);
    PrefixFile->UpdateRecord();
    Add("ZP", "2", "ZPB");
    EXPECT_TRUE(AskDxccForAmbiguousPrefix("ZP", "ZP1AB", "", "", "ZZP", Day(1, 1, 1995)));
    // The record loaded is the one of the asked prefix, not the ZZP record that the QSO's DXCC
    // prefix names.
    EXPECT_EQ(Current(), "ZP/1/ZPA");
    AskForAmbiguousDxcc = false;
    // In 2005 the earlier entity no longer applies, so ZZP matches nothing and, with asking off,
    // the call returns false.
    EXPECT_FALSE(AskDxccForAmbiguousPrefix("ZP", "ZP1AB", "", "", "ZZP", Day(1, 1, 2005)));
    EXPECT_TRUE(Responder.Shown().empty());
}

// A choice is remembered for the call only if it has 4 to 6 characters without its surrounding
// blanks: " ZZ1A " counts as 4 and is stored, while "ZZ1" and "ZZ1ABCD" are accepted but not
// stored.
TEST_F(TDxccChoiceTest, ChoiceStoresExceptionFor4To6Characters) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    struct TCase {
        const char* Call;
        const char* Expected;
    } cases[] = {{" ZZ1A ", "ZZ1A ZZB 0"}, {"ZZ1ABC", "ZZ1ABC ZZB 0"}, {"ZZ1", ""}, {"ZZ1ABCD", ""}};
    for (const TCase& c : cases) {
        // The callback runs while the dialog is open and plays the operator: it loads choice 2
        // into PrefixBuffer, and the dialog then ends with mrOk.
        Responder.AnswerModal(mrOk, [] { ASSERT_TRUE(TakeDxccChoice("ZZ", 2, 0)); });
        EXPECT_TRUE(AskDxccForAmbiguousPrefix("ZZ", c.Call, "", "", "", 0)) << c.Call;
        EXPECT_EQ(Current(), "ZZ/2/ZZB");
    }
    // The last number is the PrefixFlag, 0 for an exception; the 'J' that Add writes would print
    // as 74.
    EXPECT_EQ(Exception("ZZ1A"), "ZZ1A ZZB 0");
    EXPECT_EQ(Exception("ZZ1ABC"), "ZZ1ABC ZZB 0");
    EXPECT_EQ(Exception("ZZ1"), "");
    // The 7-character call left no entry under its first 6 characters.
    ASSERT_TRUE(OpenOwnPrefixFile());
    int count = 0;
    // Walks the whole file in key order until the status is no longer 0; of the four calls only
    // two may have left a record.
    for (OwnPrefixFile->ReadFirst(1); DbShellStatus == 0; OwnPrefixFile->ReadNext(1))
        ++count;
    CloseOwnPrefixFile();
    EXPECT_EQ(count, 2);
}

TEST_F(TDxccChoiceTest, CancelEmptiesThePrefixRecord) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "", 0));
    EXPECT_EQ(Current(), "//");
    // ZZ1AB has 5 characters and would qualify for an exception, so its absence is due to the
    // cancel.
    EXPECT_EQ(Exception("ZZ1AB"), "");
}

TEST_F(TDxccChoiceTest, WindowShowsTheQsoOrThePrefix) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    {
        TPrefAuswahl form("ZZ", "ZZ1AB", "Hans", "Bonn", Day(2, 3, 2021));
        EXPECT_EQ(form.Caption(), "Auswahl DXCC");
        // The date is printed as day, month and year with leading zeros, so Day(2, 3, 2021)
        // becomes 02.03.2021.
        EXPECT_EQ(form.lQSO1.Caption(), "ZZ1AB  02.03.2021");
        EXPECT_EQ(form.lQSO2.Caption(), "Hans  Bonn");
        EXPECT_TRUE(form.Label2.Visible());
        EXPECT_TRUE(form.ltext1.Visible());
        EXPECT_FALSE(form.ltext3.Visible());
        // Nothing can be accepted until a row is highlighted.
        EXPECT_FALSE(form.btnUebernahme.Enabled());
    }
    // Without a call the window falls back to the bare prefix and swaps its explaining labels.
    TPrefAuswahl form("ZZ", "", "", "", 0);
    EXPECT_EQ(form.lQSO1.Caption(), "ZZ");
    EXPECT_FALSE(form.Label2.Visible());
    EXPECT_FALSE(form.ltext1.Visible());
    EXPECT_TRUE(form.ltext3.Visible());
}

// The row panels: a header, then one panel per entity with its labels in fixed character columns.
TEST_F(TDxccChoiceTest, RowPanelsUnderTheHeader) {
    Add("ZZ", "1", "ZZA", 0, Day(31, 12, 1999), "alt");
    Add("ZZ", "2", "ZZB");
    TPrefAuswahl form("ZZ", "ZZ1AB", "", "", Day(2, 3, 2021));
    // RowCount includes the header, which is row 0, so entry numbers and row indexes agree.
    ASSERT_EQ(form.RowCount(), 3);
    const std::vector<std::string> header = {"Nr", "DXCC", "CQ", "ITU", "Land", "Bemerkung"};
    const std::vector<std::string> first = {" 1", "ZZA", "14", "28", "Land ZZA", "alt  (deleted)"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(form.RowLabel(0, c).Caption(), header[static_cast<size_t>(c)]);
        EXPECT_EQ(form.RowLabel(1, c).Caption(), first[static_cast<size_t>(c)]);
    }
    EXPECT_EQ(form.RowLabel(2, 0).Caption(), " 2");
    EXPECT_EQ(form.RowPanel(2).Tag(), 2);
    // Panel and labels carry the same row number in Tag, so a click on either can be traced to its
    // row.
    EXPECT_EQ(form.RowLabel(2, 4).Tag(), 2);

    // Rows 18 pixels apart inside the list panel, which grows with them; the labels stand at their
    // character columns (Nr at column 2, Land at 21).
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(form.RowPanel(row).Top(), (row + 1) * 18 - 8) << row;
    // Three rows have their tops at 10, 28 and 46, and the list panel is 74 high.
    EXPECT_EQ(form.ptab.Height(), 20 + 3 * 18);
    // The character width is derived from the DXCC label, which stands five characters from the
    // left; the other columns are then checked in that unit.
    const int charWidth = form.RowLabel(0, 1).Left() / 5;
    EXPECT_GT(charWidth, 0);
    EXPECT_EQ(form.RowLabel(0, 0).Left(), charWidth);
    EXPECT_EQ(form.RowLabel(0, 4).Left(), 20 * charWidth);
    EXPECT_GE(form.RowPanel(0).Width(), 65 * charWidth);
    // The buttons sit in the bottom right corner, below the list.
    EXPECT_EQ(form.btnUebernahme.Left() + form.btnUebernahme.Width(), form.ClientWidth() - 10);
    EXPECT_EQ(form.btnUebernahme.Top() + form.btnUebernahme.Height(), form.ClientHeight() - 10);
    EXPECT_GT(form.btnUebernahme.Top(), form.ptab.Top() + form.ptab.Height());
    EXPECT_EQ(form.btnAbbruch.Top(), form.btnUebernahme.Top());
    EXPECT_EQ(form.Label3.Top(), form.Label1.Top() + form.Label1.Height());
}

TEST_F(TDxccChoiceTest, AtMost29EntryRows) {
    for (int i = 0; i < 35; ++i) {
        char variant[4];
        std::snprintf(variant, sizeof variant, "%c%c", 'A' + i / 10, '0' + i % 10);
        // Each record gets a DXCC prefix made from its variant, so the row shown last can be
        // identified.
        Add("WW", variant, (std::string("W") + variant).c_str());
    }
    TPrefAuswahl form("WW", "", "", "", 0);
    ASSERT_EQ(form.RowCount(), 30);
    EXPECT_EQ(form.RowLabel(29, 0).Caption(), "29");
    // Row 29 holds the entry added with i = 28, variant "C8"; the header and 29 entries make up
    // the 30 rows.
    EXPECT_EQ(form.RowLabel(29, 1).Caption(), "WC8");
    EXPECT_EQ(form.ptab.Height(), 20 + 30 * 18);
}

// A click on a row or on one of its labels highlights the whole row; the others return to normal.
TEST_F(TDxccChoiceTest, ClickHighlightsTheRow) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    Add("ZZ", "3", "ZZC");
    TPrefAuswahl form("ZZ", "ZZ1AB", "", "", 0);
    ASSERT_EQ(form.RowCount(), 4);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // The events go straight to the label's widget, so the label itself has to pass the click on
    // to its row.
    QApplication::sendEvent(form.RowLabel(2, 4).Handle(), &press);
    QApplication::sendEvent(form.RowLabel(2, 4).Handle(), &release);
    EXPECT_EQ(form.SelectedRow(), 2);
    EXPECT_TRUE(form.btnUebernahme.Enabled());
    EXPECT_EQ(form.RowPanel(2).Color(), clNavy);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(form.RowLabel(2, c).Font().Color(), clWhite) << c;

    form.RowPanel(3).Click();
    EXPECT_EQ(form.SelectedRow(), 3);
    EXPECT_EQ(form.RowPanel(3).Color(), clNavy);
    // The former row goes back to the colour of the list panel, with black text.
    EXPECT_EQ(form.RowPanel(2).Color(), form.ptab.Color());
    EXPECT_EQ(form.RowLabel(2, 1).Font().Color(), clBlack);
    // The header is no entry.
    form.RowLabel(0, 1).Click();
    EXPECT_EQ(form.SelectedRow(), 3);
    // A single click only highlights; the dialog stays open.
    EXPECT_EQ(form.ModalResult(), mrNone);
}

TEST_F(TDxccChoiceTest, DoubleClickChoosesTheEntry) {
    Add("ZZ", "1", "ZZA");
    // The entry starts in 2030, ten years after the QSO; it can be chosen all the same.
    Add("ZZ", "2", "ZZB", Day(1, 1, 2030));
    TPrefAuswahl form("ZZ", "ZZ1AB", "", "", Day(1, 1, 2020));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.RowLabel(2, 1).Handle(), &twice);
    EXPECT_EQ(form.SelectedRow(), 2);
    EXPECT_EQ(form.ModalResult(), mrOk);
    // The record as valid at the QSO date, which lies before the entry's start.
    EXPECT_EQ(GetShortStr(PrefixBuffer->DxccPrefix, 6), "ZZB");
    EXPECT_EQ(GetShortStr(PrefixBuffer->MenuVariant, 3), "2");
    EXPECT_EQ(GetShortStr(PrefixBuffer->CountryName, 30), form.RowLabel(2, 4).Caption());
}

TEST_F(TDxccChoiceTest, ArrowKeysWalkRoundTheRows) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    Add("ZZ", "3", "ZZC");
    // Row 0 means that nothing is highlighted. Walking wraps between the last and the first entry
    // and skips the header: down from 3 goes to 1, up from 1 goes to 3.
    struct TCase {
        uint16_t Key;
        int Before, After;
    } cases[] = {{VK_DOWN, 0, 1}, {VK_DOWN, 1, 2}, {VK_DOWN, 3, 1},
                 {VK_UP, 0, 3},   {VK_UP, 1, 3},   {VK_UP, 3, 2}};
    for (const TCase& c : cases) {
        TPrefAuswahl form("ZZ", "ZZ1AB", "", "", 0);
        if (c.Before > 0) form.SelectRow(c.Before);
        uint16_t key = c.Key;
        form.Edit1KeyDown(&form.Edit1, key, 0);
        EXPECT_EQ(form.SelectedRow(), c.After) << c.Key << " from " << c.Before;
        // The handler gets the key by reference and sets it to 0 to mark it as used.
        EXPECT_EQ(key, 0);
    }
    // Through the edit as the operator presses them, then Enter takes the highlighted row.
    TPrefAuswahl form("ZZ", "ZZ1AB", "", "", 0);
    // From no selection, the first Up goes to row 3 and the second to row 2, which Enter takes.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form.Edit1.Handle(), &press);
    }
    EXPECT_EQ(form.SelectedRow(), 2);
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(Current(), "ZZ/2/ZZB");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.Edit1.Handle(), &escape);
    EXPECT_EQ(form.ModalResult(), mrCancel);
}

// Enter on the focused "Abbrechen" cancels even while a row is highlighted.
TEST_F(TDxccChoiceTest, EnterOnAbbrechenCancels) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    TPrefAuswahl form("ZZ", "ZZ1AB", "", "", 0);
    // The button can take the focus only in a visible, active window, and the pending events must
    // be processed before Focused is checked.
    form.Show();
    form.Handle()->activateWindow();
    form.SelectRow(2);
    form.btnAbbruch.SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form.btnAbbruch.Focused());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.btnAbbruch.Handle(), &enter);
    EXPECT_EQ(form.ModalResult(), mrCancel);
}

TEST_F(TDxccChoiceTest, UebernehmenTakesTheHighlightedRow) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    TPrefAuswahl form("ZZ", "ZZ1AB", "", "", 0);
    // A row must be highlighted first, as the button is disabled without one.
    form.SelectRow(1);
    form.btnUebernahme.Click();
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(Current(), "ZZ/1/ZZA");
}

// The dialog's place is kept per logbook in the project record and in the project file.
class TDxccChoicePositionTest : public TDxccChoiceTest {
protected:
    void SetUp() override {
        TDxccChoiceTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, "Log");
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        // The number is read after AddRecord, because nothing here assigns it.
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        Add("ZZ", "1", "ZZA");
        Add("ZZ", "2", "ZZB");
    }
    void TearDown() override {
        while (ProjectFile != nullptr)
            CloseProjectFile();
        CurrentLogbookNumber = -1;
        TDxccChoiceTest::TearDown();
    }
    // The dialog is created inside the call under test, so the callbacks can reach it only by its
    // window title; null means that it is not open.
    static QWidget* ChoiceWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Auswahl DXCC") return w;
        return nullptr;
    }
    // The position stored in the project file.
    static std::pair<int32_t, int32_t> StoredPosition() {
        // Reads the record again from the file, so a position changed only in memory would not
        // pass.
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        EXPECT_EQ(DbShellStatus, 0);
        const int32_t left = CurrentProject->AmbiguousPrefixPosition[0];
        const int32_t top = CurrentProject->AmbiguousPrefixPosition[1];
        return {left, top};
    }
};

TEST_F(TDxccChoicePositionTest, PositionStoredAndRestored) {
    // Nothing kept yet: the window stays where centring puts it; the operator moves it.
    CurrentProject->AmbiguousPrefixPosition[0] = 0;
    // A left value of 0 counts as nothing kept, even with a top of 77; the window must not open at
    // that top.
    CurrentProject->AmbiguousPrefixPosition[1] = 77;
    Responder.AnswerModal(mrCancel, [] {
        QWidget* w = ChoiceWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w->y(), 77);
        w->move(123, 45);
    });
    EXPECT_FALSE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "", 0));
    // A cancelled question stores the place too.
    EXPECT_EQ(StoredPosition(), std::make_pair(123, 45));

    // The next question opens there, and a choice stores the place as well.
    Responder.AnswerModal(mrOk, [] {
        QWidget* w = ChoiceWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pos(), QPoint(123, 45));
        ASSERT_TRUE(TakeDxccChoice("ZZ", 1, 0));
        w->move(300, 200);
    });
    EXPECT_TRUE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "", 0));
    EXPECT_EQ(StoredPosition(), std::make_pair(300, 200));
}

} // namespace
