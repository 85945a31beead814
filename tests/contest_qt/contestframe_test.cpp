// The frame the three contest logging windows share, offscreen: the keys and their commands, the button
// rows (hidden buttons take no room, the right-hand row follows the own call), the multiplier cells,
// the progress window with and without the hourglass, and the numbers of the next QSO and the QSY
// marker on a small log.
#include "contest/contestframe.h"
#include "contest/contestdialogs.h"
#include "datafiles/catalogsettings.h"
#include "engine/numkeys.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/keys.h"
#include "tests/contest/contest_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TFrameForm : public TForm {
    TPaintBox Image2{this};
    TLabel MenueBeenden{this};
    TLabel lCopyright{this};
    TButton btnweitere{this};
    TPanel panelauswertung{this};
    TPanel panelContLog{this};
    TPanel panelObenUntergrund{&panelContLog};
    TPanel panelOben{&panelObenUntergrund};
    TPanel panelEingabe{&panelOben};
    TPanel panelButtons{&panelOben};
    TButton btnA{&panelButtons};
    TButton btnB{&panelButtons};
    TButton btnC{&panelButtons};
    TButton btnHilfe{&panelButtons};
    TButton btndefault{&panelButtons};
    TLabel lglobcall2{&panelButtons};
    TLabel lglobcall3{&panelButtons};
    TLabel lglobcall1{&panelButtons};
    TPanel panelLog{&panelContLog};
    TPanel PanelDXOben{&panelLog};
    TLabel lContestCaption{&PanelDXOben};
    TkdBrow Brow{&panelLog};
    TPanel PanelUnten{&panelLog};

    TContestFrame Frame() {
        return {*this,           Image2,       MenueBeenden,        lCopyright,      &btnweitere,
                panelauswertung, panelContLog, panelObenUntergrund, panelOben,       panelEingabe,
                panelButtons,    btnHilfe,     btndefault,          lglobcall1,      lglobcall2,
                lglobcall3,      panelLog,     PanelDXOben,         lContestCaption, Brow,
                PanelUnten};
    }
};

TEST(TContestFrameTest, KeysMapToTheirCommands) {
    using K = TContestKey;
    struct TCase {
        uint16_t Key;
        TShiftState Shift;
        TContestKey Command;
    };
    const TCase cases[] = {
        {VK_ESCAPE, 0, K::Escape},
        {VK_ESCAPE, ssShift, K::Escape}, // Escape counts with any shift key
        {VK_F1 + 2, 0, K::BandLog},
        {VK_F1 + 3, 0, K::CallSearch},
        {VK_F1 + 4, 0, K::List},
        {VK_F1 + 5, 0, K::Note},
        {VK_F1 + 6, 0, K::Mode},
        {VK_F1 + 7, 0, K::Band},
        {VK_F1 + 8, 0, K::NameQth},
        {VK_F1 + 9, 0, K::None}, // F10 is the hidden save button's
        {VK_F1 + 10, 0, K::Evaluation},
        {VK_F1 + 11, 0, K::Correction},
        {VK_F1 + 2, ssShift, K::None}, // function keys count alone only
        {VK_F1 + 11, ssCtrl, K::None},
        {VK_F1 + 4, ssAlt, K::None},
        {'Q', ssAlt, K::QslToggle},
        {'Q', 0, K::None},
        {'Q', ssAlt | ssShift, K::None},
        {VK_NUMPAD0 + 1, ssAlt, K::Part2},
        {VK_NUMPAD0 + 2, ssAlt, K::Part3},
        {VK_NUMPAD0 + 3, ssAlt, K::Part4},
        {VK_NUMPAD0 + 4, ssAlt, K::None},
        {VK_NUMPAD0 + 1, 0, K::None},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ContestKeyOf(c.Key, c.Shift), c.Command) << "key " << c.Key << " shift " << c.Shift;
    EXPECT_TRUE(ContestPlainKey(0));
    EXPECT_FALSE(ContestPlainKey(ssAlt));

    // A window takes only the keys it has an action for; the others go on.
    std::vector<std::string> ran;
    const TContestKeyActions actions{.Escape = [&ran] { ran.push_back("Escape"); },
                                     .Correction = [&ran] { ran.push_back("Correction"); }};
    uint16_t key = VK_F1 + 11;
    EXPECT_TRUE(RunContestKey(key, 0, actions));
    EXPECT_EQ(key, 0);
    key = VK_F1 + 10;
    EXPECT_FALSE(RunContestKey(key, 0, actions));
    EXPECT_EQ(key, VK_F1 + 10);
    key = 'X';
    EXPECT_FALSE(RunContestKey(key, 0, actions));
    EXPECT_EQ(key, 'X');
    key = VK_ESCAPE;
    EXPECT_TRUE(RunContestKey(key, ssShift, actions));
    EXPECT_EQ(ran, (std::vector<std::string>{"Correction", "Escape"}));
}

TEST(TContestFrameTest, HiddenButtonsTakeNoRoomAndTheRightRowFollowsTheOwnCall) {
    TFrameForm form;
    int clicked = 0;
    PlaceContestButtons(
        {
            {&form.btnA, "btnA", "A", [&clicked](TObject*) { ++clicked; }, 60},
            {&form.btnB, "btnB", "B", nullptr, 120, true},
            {&form.btnC, "btnC", "C", nullptr, 80},
        },
        4, 5);
    EXPECT_EQ(form.btnA.Left(), 4);
    EXPECT_EQ(form.btnA.Top(), 5);
    EXPECT_EQ(form.btnA.Height(), 28);
    EXPECT_EQ(form.btnA.Caption(), "A");
    // The hidden button stands where the next one goes and moves nothing.
    EXPECT_EQ(form.btnB.Left(), 68);
    EXPECT_FALSE(form.btnB.Visible());
    EXPECT_EQ(form.btnC.Left(), 68);
    form.btnA.Click();
    EXPECT_EQ(clicked, 1);

    form.btnHilfe.SetWidth(70);
    BuildOwnCallLabels(form.Frame(), 150, clNavy, clGray, clSilver);
    EXPECT_FALSE(form.btndefault.Visible());
    form.panelButtons.SetBounds(0, 0, 900, 38);
    AlignContestButtonRow(form.Frame(), {&form.btnA, &form.btnC});
    // The own call three times one pixel apart at the right, then Hilfe 5 pixels left of it and the
    // other buttons edge to edge.
    EXPECT_EQ(form.lglobcall1.Left(), 900 - 150 - 10);
    EXPECT_EQ(form.lglobcall3.Left(), form.lglobcall1.Left() + 1);
    EXPECT_EQ(form.lglobcall2.Left(), form.lglobcall1.Left() + 2);
    EXPECT_EQ(form.btnHilfe.Left(), form.lglobcall1.Left() - 70 - 5);
    EXPECT_EQ(form.btnA.Left(), form.btnHilfe.Left() - 60);
    EXPECT_EQ(form.btnC.Left(), form.btnA.Left() - 80);
    // A narrow panel keeps every button at the left edge.
    form.panelButtons.SetWidth(100);
    AlignContestButtonRow(form.Frame(), {&form.btnA, &form.btnC});
    EXPECT_EQ(form.btnHilfe.Left(), 0);
    EXPECT_EQ(form.btnC.Left(), 0);
}

TEST(TContestFrameTest, MultiplierCellsFillTheGridWithinTheMargin) {
    TFrameForm form;
    TPanel panel(&form.panelEingabe);
    std::vector<std::unique_ptr<TLabel>> numbered, fixed;
    BuildContestMultCells(panel, {700, 20, 14, 8, 22, 16, 2, 7, ".", 1000, true}, numbered);
    ASSERT_EQ(numbered.size(), 14u * 8u);
    EXPECT_EQ(panel.Left(), 700);
    EXPECT_EQ(panel.Width(), 14 * 22 + 4);
    EXPECT_EQ(panel.Height(), 8 * 16 + 4);
    EXPECT_EQ(numbered[0]->Tag(), 1000);
    EXPECT_EQ(numbered[15]->Tag(), 1015);
    // Cell 15: second row, second column.
    EXPECT_EQ(numbered[15]->Left(), 2 + 22);
    EXPECT_EQ(numbered[15]->Top(), 2 + 16);
    EXPECT_EQ(numbered[15]->Caption(), ".");
    EXPECT_EQ(numbered[15]->Font().Color(), clGray);

    TPanel other(&form.panelEingabe);
    BuildContestMultCells(other, {560, 6, 11, 9, 36, 18, 3, 10, " .", ContestFixedTag, false}, fixed);
    ASSERT_EQ(fixed.size(), 99u);
    EXPECT_EQ(other.Width(), 11 * 36 + 6);
    EXPECT_EQ(fixed[98]->Tag(), ContestFixedTag);
    EXPECT_EQ(fixed[98]->Left(), 3 + 10 * 36);
    EXPECT_EQ(fixed[98]->Top(), 3 + 8 * 18);
    EXPECT_EQ(fixed[98]->Caption(), " .");
}

TEST(TContestFrameTest, ProgressWindowOpensOnceAndClosesWithItsCursor) {
    for (const bool hourglass : {false, true}) {
        SetScreenCursor(crDefault);
        TContestProgressDisplay progress(hourglass);
        progress.Close(); // closing a display that never opened changes nothing
        EXPECT_EQ(ScreenCursor(), crDefault);
        progress.Show("Neunummerierung", 0, 50);
        ASSERT_NE(ContestFortschritt, nullptr);
        TContestFortschritt* window = ContestFortschritt;
        EXPECT_EQ(window->Label1.Caption(), "Neunummerierung");
        EXPECT_FALSE(window->Label3.Visible());
        EXPECT_EQ(ScreenCursor(), hourglass ? crHourGlass : crDefault);
        // A position past the end stays at the end; a later caption does not reopen the window.
        progress.Show("Neuberechnung", 80, 50);
        EXPECT_EQ(ContestFortschritt, window);
        EXPECT_EQ(window->ProgressBar1.Position(), 50);
        EXPECT_EQ(window->Label1.Caption(), "Neunummerierung");
        progress.Close();
        EXPECT_EQ(ContestFortschritt, nullptr);
        EXPECT_EQ(ScreenCursor(), crDefault);
    }
}

class TContestFrameLogTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        if (HasFatalFailure()) return;
        const int32_t number = AddLog('X', "Frame", EncodeDayNumber(26, 12, 2026));
        ASSERT_TRUE(OpenContestQsoFile(number));
        QsoFileOpen = true;
    }
    void TearDown() override {
        if (QsoFileOpen) CloseContestQsoFile();
        TContestFilesTest::TearDown();
    }
    void AddQso(char band, int32_t serial, int32_t bandSerial, int32_t bandSerial2, int minute) {
        ContestLogFile->ClearRecord();
        TContestQsoRec& q = ContestQsoRec();
        SetFieldStr(q.Call, "DL" + std::to_string(serial) + "AA");
        q.Band = band;
        q.QsoDate = EncodeDayNumber(26, 12, 2026);
        q.QsoTime = HMSToSeconds(8, 30, 0) + minute * 60;
        q.Serial = serial;
        q.BandSerial = bandSerial;
        q.BandSerial2 = bandSerial2;
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    bool QsoFileOpen = false;
};

TEST_F(TContestFrameLogTest, NextNumbersFollowTheLogAndTheQsyMarker) {
    AddQso('b', 1, 1, 1, 0);
    AddQso('b', 2, 2, 2, 1);
    TContestQsoRec entry = ContestQsoRec();
    AddContestQsyMarker(entry, 'b', 'c');
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(+ContestQsoRec().Band, 'b');
    EXPECT_EQ(+ContestQsoRec().QsyBand, 'c');
    EXPECT_EQ(+ContestQsoRec().BandSerial2, 3);
    AddQso('c', 3, 1, 1, 2);

    // The band keys are searched with the band alone or with a zero number behind it: the same QSOs.
    struct TCase {
        char Band;
        int32_t Serial, BandSerial, BandSerial2;
    };
    const TCase cases[] = {{'b', 4, 3, 4}, {'c', 4, 2, 2}, {'e', 4, 1, 1}};
    for (const std::string& tail : {std::string(), LongToKey5(0)}) {
        for (const TCase& c : cases) {
            SetFieldStr(ContestQsoRec().Call, "ENTRY");
            const TContestNextNumbers next = ContestNextNumbers(c.Band, tail);
            EXPECT_EQ(next.Serial, c.Serial) << c.Band;
            EXPECT_EQ(next.BandSerial, c.BandSerial) << c.Band;
            EXPECT_EQ(next.BandSerial2, c.BandSerial2) << c.Band;
            // The QSO under entry is still in the buffer.
            EXPECT_EQ(FieldStr(ContestQsoRec().Call), "ENTRY");
        }
    }

    // An entry without a band puts its marker on the band it is left from.
    entry = TContestQsoRec{};
    entry.BandSerial2 = 7;
    AddContestQsyMarker(entry, 'c', 'b');
    EXPECT_EQ(+ContestQsoRec().Band, 'c');
    EXPECT_EQ(+ContestQsoRec().QsyBand, 'b');
    EXPECT_EQ(+ContestQsoRec().BandSerial2, 8);
}

TEST_F(TContestFrameLogTest, NextNumbersStartAtOneWithoutALog) {
    CloseContestQsoFile();
    QsoFileOpen = false;
    const TContestNextNumbers next = ContestNextNumbers('b', "");
    EXPECT_EQ(next.Serial, 1);
    EXPECT_EQ(next.BandSerial, 1);
    EXPECT_EQ(next.BandSerial2, 1);
}

} // namespace
