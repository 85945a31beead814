// The further-data pages as a dialog on narrow windows, the callbook page and the label print (F9).
#include "tests/entry_qt/entry_window_fixture.h"

#include "entry/callbook.h"
#include "entry/furtherdata.h"
#include "platform/vcl/keys.h"

#include <QApplication>

#include <cstring>

namespace {

// Copies the four bytes instead of casting the pointer, because offsets such as 11433 are not a
// multiple of four and a direct 32-bit read would be misaligned. The offset must leave four bytes
// inside the project record.
int32_t ProjLong(size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(CurrentProject) + offset, 4);
    return v;
}

} // namespace

// Fixture for the further-data pages. CreateNarrow gives a window that has to use the dialog, Key
// presses a key in the entry window, and DialogKey presses one in the dialog while it is open.
class TFurtherDataTest : public TEntryWindowTest {
protected:
    // A window too narrow for the page control beside the entry.
    void CreateNarrow(uint8_t variant = 0) {
        // The layout byte is set before Create, so that the window is built with it.
        Proj()[4226] = variant;
        Create(1);
        Window->SetClientSize(900, 700);
        Window->FormResize(Window.get());
        ASSERT_FALSE(Window->pControlWeitere.Visible());
    }
    // The handler changes its key argument; here that is the local copy, so tests using this
    // helper judge a key by its effect and not by whether it was consumed.
    void Key(uint16_t key) { Window->FormKeyDown(Window.get(), key, 0); }
    // Static, so that the modal scripts can call it without capturing the test. It may run only
    // while the dialog exists, because WeitereDaten is null again after closing.
    static void DialogKey(uint16_t key) { WeitereDaten->FormKeyDown(WeitereDaten, key, 0); }
};

TEST_F(TFurtherDataTest, TypingGoesIntoTheEntryAtOnceAlsoWhenClosedWithEscape) {
    CreateNarrow();
    // The script is registered before the key is pressed: F7 opens the dialog modally and Key
    // returns after it has closed, so everything done inside the dialog must stand in this lambda.
    Responder.AnswerModal(mrCancel, [] {
        ASSERT_NE(WeitereDaten, nullptr);
        TWeitereDaten& d = *WeitereDaten;
        EXPECT_EQ(d.Caption(), "weitere Daten");
        EXPECT_EQ(d.PageControl1.ActivePage(), &d.tabStn);
        d.eMyAnt.SetText("DIPOL");
        EXPECT_EQ(LogEingabeZX->eMyAnt.Text(), "DIPOL") << "at once, not on closing";
        d.eMyPWR.SetText("50");
        EXPECT_EQ(LogEingabeZX->eMyPWR.Text(), "50");
        // One input in the dialog reaches two fields of the entry: the power on the station page
        // and the one in the entry area.
        EXPECT_EQ(LogEingabeZX->epwr.Text(), "50");
        d.eEigLoc.SetText("JO62QM");
        d.memoLogNotiz.SetText("log note");
        DialogKey(VK_ESCAPE);
        EXPECT_EQ(d.ModalResult(), mrCancel);
    });
    Key(VK_F7);
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_EQ(WeitereDaten, nullptr);
    EXPECT_EQ(Window->eMyAnt.Text(), "DIPOL");
    EXPECT_EQ(Window->memoLogNotiz.Text(), "log note");
    // The entry stores them into the QSO record.
    Window->TakeFieldsIntoRecord();
    // The numbers belong to the controls filled above: 33 to eMyAnt, 32 to eMyPWR, 42 to eEigLoc
    // and 66 to memoLogNotiz. Escape has closed the dialog, yet the values arrive.
    EXPECT_EQ(Window->GetEntryField(33), "DIPOL");
    EXPECT_EQ(Window->GetEntryField(32), "50");
    EXPECT_EQ(Window->GetEntryField(42), "JO62QM");
    EXPECT_EQ(Window->GetEntryField(66), "log note");
}

// F5 opens the dialog on the call page; inside it F7, F4 and F6 change to the station, further and
// note pages. F7 and F4 are also checked for the field that gets the focus.
TEST_F(TFurtherDataTest, FunctionKeysSelectThePagesAndTheirFields) {
    CreateNarrow();
    Responder.AnswerModal(mrOk, [] {
        TWeitereDaten& d = *WeitereDaten;
        EXPECT_EQ(d.PageControl1.ActivePage(), &d.tabCall);
        d.Show();
        // Qt reports keyboard focus only inside the active window, so the dialog is shown and
        // activated first. The processEvents calls let the focus changes arrive before Focused()
        // is asked.
        QApplication::setActiveWindow(d.Handle());
        QApplication::processEvents();
        DialogKey(VK_F7);
        QApplication::processEvents();
        EXPECT_EQ(d.PageControl1.ActivePage(), &d.tabStn);
        EXPECT_TRUE(d.eEigLoc.Focused());
        DialogKey(VK_F4);
        QApplication::processEvents();
        EXPECT_EQ(d.PageControl1.ActivePage(), &d.tabWeitere);
        EXPECT_TRUE(d.eLDK.Focused());
        DialogKey(VK_F6);
        EXPECT_EQ(d.PageControl1.ActivePage(), &d.tabNotiz);
        // No callbook location: F8 leaves the page.
        DialogKey(VK_F8);
        EXPECT_EQ(d.PageControl1.ActivePage(), &d.tabNotiz);
        EXPECT_FALSE(d.tabCallbook.TabVisible());
        // The standard layout has these fields in its entry area.
        EXPECT_FALSE(d.panelLogZusatz.Visible());
        d.Hide();
    });
    Key(VK_F5);
    EXPECT_TRUE(Responder.AllAnswered());
}

TEST_F(TFurtherDataTest, SmallerLayoutsOfferTheLeftOutFieldsInTheDialog) {
    CreateNarrow(2);
    // Set before the dialog opens, to show that the dialog starts with what the entry already
    // holds.
    Window->especial.SetText("OLD");
    Responder.AnswerModal(mrOk, [] {
        TWeitereDaten& d = *WeitereDaten;
        EXPECT_EQ(d.PageControl1.ActivePage(), &d.tabWeitere);
        EXPECT_TRUE(d.panelLogZusatz.Visible());
        EXPECT_EQ(d.especial.Text(), "OLD");
        d.especial.SetText("SOTA");
        // The two windows name this field differently: edig2 in the dialog arrives in edig of the
        // entry.
        d.edig2.SetText("1234");
        d.esat.SetText("AO7");
        // The county reaches the entry at once (whose checks keep only a county of its state).
        d.ecounty.SetText("AK,X");
        EXPECT_EQ(LogEingabeZX->eCounty.Text(), "AK,X");
        d.eLDK.SetText("B12");
    });
    Key(VK_F4);
    EXPECT_EQ(Window->especial.Text(), "SOTA");
    EXPECT_EQ(Window->edig.Text(), "1234");
    EXPECT_EQ(Window->esat.Text(), "AO7");
    EXPECT_EQ(Window->eLDK.Text(), "B12");
}

// Left and top are two neighbouring 32-bit values in the project record, at 11433 and 11437.
// Moving the dialog to 120, 90 must change them in memory and in the file, and the next dialog
// must start from them.
TEST_F(TFurtherDataTest, DialogPlaceIsKeptInTheLogbook) {
    CreateNarrow();
    Responder.AnswerModal(
        mrOk, [] { WeitereDaten->SetBounds(120, 90, WeitereDaten->Width(), WeitereDaten->Height()); });
    Key(VK_F6);
    EXPECT_EQ(ProjLong(11433), 120);
    EXPECT_EQ(ProjLong(11437), 90);
    // Reads the record back from the file, so the check after it sees what was stored and not just
    // the copy in memory.
    ProjectFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ProjLong(11433), 120) << "the project record was written";
    // The next dialog opens there.
    Responder.AnswerModal(mrOk, [] {
        EXPECT_EQ(WeitereDaten->Left(), 120);
        EXPECT_EQ(WeitereDaten->Top(), 90);
    });
    Key(VK_F6);
}

// At 1300 pixels the page control fits beside the entry, while at the 900 of CreateNarrow it does
// not. F7 then changes the page in the window itself, and no dialog may be shown.
TEST_F(TFurtherDataTest, WideWindowShowsThePageInsteadOfTheDialog) {
    Create(1);
    Window->SetClientSize(1300, 760);
    Window->FormResize(Window.get());
    ASSERT_TRUE(Window->pControlWeitere.Visible());
    Key(VK_F7);
    EXPECT_EQ(Window->pControlWeitere.ActivePage(), &Window->tabStn);
    EXPECT_TRUE(Responder.Shown().empty());
}

// ================= callbook page =================

TEST_F(TFurtherDataTest, CallbookPageShowsTheAnswerWithItsRules) {
    Create(1);
    // The answer is a global array, so leftovers are cleared; a value from elsewhere would make
    // further fields visible and spoil the checks on hidden ones.
    for (std::string& a : CallbookAnswer)
        a.clear();
    CallbookAnswer[2] = "Hans Muster, Hauptstr. 1, 12345 Town";
    CallbookAnswer[17] = "Germany";
    CallbookAnswer[10] = "13.4";
    ASSERT_NE(CallbookShowHook, nullptr);
    CallbookShowHook("DL1ABC");
    EXPECT_EQ(Window->eCBCall.Text(), "DL1ABC");
    EXPECT_EQ(Window->eCBCountry.Text(), "Germany");
    EXPECT_EQ(Window->eCBLong.Caption(), "13.4");
    EXPECT_TRUE(Window->lCBLong.Visible());
    EXPECT_FALSE(Window->lCBLat.Visible());
    EXPECT_FALSE(Window->lCBBirth.Visible());
    // Without city, ZIP, state and county those fields go and the address takes their room.
    EXPECT_FALSE(Window->eCBCity.Visible());
    EXPECT_FALSE(Window->lCBZIP.Visible());
    // Equal lower edges mean that the address field now reaches down over the row of the ZIP
    // field.
    EXPECT_EQ(Window->eCBQTH.Top() + Window->eCBQTH.Height(), Window->eCBZIP.Top() + Window->eCBZIP.Height());
    // One filled value of the group is enough: the city is still empty, yet its field returns
    // together with the ZIP label, and the address shrinks back to a height of 41.
    CallbookAnswer[5] = "12345";
    CallbookShowHook("DL1ABC");
    EXPECT_TRUE(Window->eCBCity.Visible());
    EXPECT_TRUE(Window->lCBZIP.Visible());
    EXPECT_EQ(Window->eCBQTH.Height(), 41);

    // "Name/QTH in Log einsetzen" takes the answer into the entry, overwriting.
    Window->ecall.SetText("DL1ABC");
    Window->eqth.SetText("Old Town");
    Window->btnSaveCallbookClick(nullptr);
    EXPECT_NE(Window->eqth.Text().find("Town"), std::string::npos);
    // Needed beside the search above, because "Old Town" contains "Town" as well and would pass
    // that check without having been overwritten.
    EXPECT_NE(Window->eqth.Text(), "Old Town");
    EXPECT_FALSE(Window->ename.Text().empty());
    // A new entry empties the page.
    Window->LoadEntry(false, false);
    EXPECT_EQ(Window->eCBCall.Text(), "");
    EXPECT_EQ(Window->eCBCountry.Text(), "");
    EXPECT_FALSE(Window->lCBLong.Visible());
}

// ================= label print =================

TEST_F(TFurtherDataTest, LabelPrintRefusesAnUnsavedQsoAndReportsAnEmptySelection) {
    Create(1);
    Window->ecall.SetText("DL1ABC");
    Responder.AnswerButton("OK");
    Key(VK_F9);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0],
              "Bitte speichern Sie neu eingegebene QSOs erst ab, bevor diese ausgedruckt werden k\xF6nnen.");

    // No call: a date range, none chosen here, so nothing to print.
    Window->ecall.SetText("");
    Responder.AnswerButton("OK");
    Key(VK_F9);
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[1], "Kein QSO ausgew\xE4hlt!");
}

TEST_F(TFurtherDataTest, LabelOfTheCurrentQsoPrintsItAsStoredAndKeepsTheEdit) {
    // The start value -1 tells a hook that never ran from one that ran on an empty selection.
    static int32_t printed = -1;
    static std::string printedName;
    TLogEingabeZX::LabelPrintWindowHook = [](TLogEingabeZX&) {
        // The selection exists only while the hook runs and is empty once F9 returns, so the count
        // and the name are copied out here.
        printed = QsoCount(1, 2);
        FirstQsoBySort(1, 2, 2);
        GetQsoField(1, 19, 2, printedName);
    };
    CreateForChange("DL1ABC", "01.12.2026", "10:00:00");
    Window->ename.SetText("Fritz");
    Responder.AnswerButton("&Ja");
    Key(VK_F9);
    EXPECT_EQ(Responder.Texts().back(), "QSL-Label f\xFCr aktuelles QSO drucken?");
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(QsoCount(1, 2), 0) << "the selection is emptied afterwards";
    // The entry keeps the edit; the logbook was not rewritten behind the save's back.
    EXPECT_EQ(Window->ename.Text(), "Fritz");
    // The check on printed shows that the hook ran, so an untouched, empty printedName cannot pass
    // here unnoticed.
    EXPECT_NE(printedName, "Fritz") << "the label shows the QSO as stored";
    FirstQsoBySort(1, 2, 1);
    std::string stored;
    GetQsoField(1, 19, 1, stored);
    EXPECT_NE(stored, "Fritz");
    // The hook is static and this fixture has no TearDown of its own, so a test that sets one also
    // clears it.
    TLogEingabeZX::LabelPrintWindowHook = nullptr;
}

TEST_F(TFurtherDataTest, LabelsOfADateRangeWithTheQslFilter) {
    // Fills record buffer 1 and adds it as a QSO: field 2 is the call, 1 the date, 44 the time and
    // 13 the QSL mark that the filter compares.
    auto add = [](const std::string& call, const std::string& date, const std::string& sent) {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, date);
        SetQsoField(1, 44, 1, "10:00:00");
        SetQsoField(1, 13, 1, sent);
        ::AddQso(1, 1);
    };
    add("DL1AAA", "01.12.2026", "J");
    add("DL1BBB", "05.12.2026", "J");
    add("DL1CCC", "06.12.2026", "N");
    add("DL1DDD", "20.12.2026", "J");
    static int32_t printed = -1;
    TLogEingabeZX::LabelPrintWindowHook = [](TLogEingabeZX&) { printed = QsoCount(1, 2); };
    // The hook stands in for the range window: it receives the limits and the filter by reference,
    // and true means that the choice was accepted. The range from 02.12. to 10.12. holds DL1BBB
    // and DL1CCC, and the preset filter J drops DL1CCC with its N.
    TLogEingabeZX::LabelDateRangeHook = [](TDayNumber& from, TDayNumber& to, std::string& filter) {
        from = ParseDayNumber("dd.mm.yyyy", "02.12.2026");
        to = ParseDayNumber("dd.mm.yyyy", "10.12.2026");
        EXPECT_EQ(filter, "J");
        return true;
    };
    Create(1);
    Key(VK_F9); // no call: straight to the date range
    EXPECT_EQ(printed, 1) << "only DL1BBB is in the range with QSL J";
    TLogEingabeZX::LabelDateRangeHook = [](TDayNumber& from, TDayNumber& to, std::string& filter) {
        from = ParseDayNumber("dd.mm.yyyy", "01.12.2026");
        to = ParseDayNumber("dd.mm.yyyy", "31.12.2026");
        // Without a filter the N of DL1CCC no longer matters, and the whole month covers the four
        // QSOs.
        filter.clear();
        return true;
    };
    Key(VK_F9);
    EXPECT_EQ(printed, 4);
    TLogEingabeZX::LabelDateRangeHook = nullptr;
    TLogEingabeZX::LabelPrintWindowHook = nullptr;
}

// An empty call gives the message and leaves the hook uncalled; with a call the same button calls
// it once, without a further message being scripted.
TEST_F(TFurtherDataTest, StatisticsNeedACall) {
    static int opened = 0;
    TLogEingabeZX::StatisticsHook = [](TLogEingabeZX&) { ++opened; };
    Create(1);
    Responder.AnswerButton("OK");
    Window->btnLEStatsClick(nullptr);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Kein QSO-Eintrag im Eingabefenster.");
    EXPECT_EQ(opened, 0);
    Window->ecall.SetText("DL1ABC");
    Window->btnLEStatsClick(nullptr);
    EXPECT_EQ(opened, 1);
    TLogEingabeZX::StatisticsHook = nullptr;
}
