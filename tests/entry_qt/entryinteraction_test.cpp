// Working in the entry window as an operator does: keys typed into the fields, the QSL marks, early
// processing, the county completion, the lower list's commands, the field options of the popup
// menus, and the faults mended in the landed window.
#include "tests/entry_qt/entry_window_fixture.h"

#include "engine/globrout.h"
#include "engine/opdate.h"
#include "entry/typingaids.h"
#include "stats/qsolistbrow.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A character key as the keyboard sends it, through the window's key events.
void TypeKeys(TkdEdit& field, const std::string& text) {
    // Each character goes out as its own key press, so the field's filter and any automatic jump
    // see one key at a time, as they would from a keyboard.
    for (char c : text) {
        // The cast to unsigned char keeps Latin-1 characters above 0x7F from turning negative
        // before they reach QChar.
        const QString qt = QString(QChar(static_cast<unsigned char>(c)));
        // Letters are mapped by their distance from 'a', so "d" becomes Qt::Key_D; other
        // characters use their upper-case code, so "1" gives 0x31, which is Qt::Key_1. The event's
        // text stays as typed, which leaves turning letters into capitals to the field.
        const int key = (c >= 'a' && c <= 'z') ? Qt::Key_A + (c - 'a') : qt.toUpper()[0].unicode();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, qt);
        // sendEvent returns only after the field has handled the key. What that handling posts to
        // the event queue runs in processEvents after the last key.
        QApplication::sendEvent(field.Handle(), &event);
    }
    QApplication::processEvents();
}

std::string RowText(TkdBrow& brow, int row) {
    std::string text;
    // Every column is joined, with a bar after each cell, so a caller can look for a call without
    // knowing its column, and text from two neighbouring cells cannot run together into a false
    // match.
    for (int col = 0; col < brow.Grid.ColCount(); ++col)
        text += brow.Grid.Cells(col, row) + "|";
    return text;
}

} // namespace

// Adds to the base fixture the global slashed zero option, which tests here change, and helpers
// that walk the logbook by key. A walk replaces the current record and its buffer, so after Stored
// or StoredField a test has to select its QSO again before relying on the current one.
class TEntryInteractionTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        SavedSlashedZero = SlashedZeroOption;
    }
    void TearDown() override {
        // The option is global and outlives the test, so it goes back to its old value, or the
        // next test would inherit this one's setting.
        SlashedZeroOption = SavedSlashedZero;
        TEntryWindowTest::TearDown();
    }

    static void AddQsoWithQsl(const std::string& call, const std::string& date, const std::string& time,
                              const std::string& qslReceived) {
        // The buffer is cleared first, or fields of the QSO written before would be carried into
        // this one.
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, date);
        SetQsoField(1, 44, 1, time);
        // Field 12 takes the received mark. The call below is written with :: because it means the
        // free function that adds the buffer's record, not the fixture's AddQso taking call, date
        // and time.
        SetQsoField(1, 12, 1, qslReceived);
        ::AddQso(1, 1);
        EXPECT_EQ(DbShellStatus, 0);
    }

    // Puts the lower list onto the QSO of that call.
    void SelectInList(const std::string& call) {
        // The loop stops on the first match and leaves that record current, which is what the list
        // is then positioned on. With two QSOs of one call, the first in key order is taken.
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            std::string c;
            GetQsoField(1, 2, 1, c);
            if (c == call) {
                Window->PositionLowerListOnCurrent();
                return;
            }
        }
        // A missing call is recorded as a failure but does not stop the test, so the list stays
        // where it was and later checks may fail as well.
        ADD_FAILURE() << call << " not in the logbook";
    }

    // Reads the value back from the logbook file rather than from the window, so a test sees what
    // was really saved. Only the first QSO of the call is looked at.
    static std::string StoredField(const std::string& call, TQsoFieldNo field) {
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            std::string c, value;
            GetQsoField(1, 2, 1, c);
            if (c != call) continue;
            GetQsoField(1, field, 1, value);
            return value;
        }
        // A marker instead of an empty string, so a missing QSO cannot be mistaken for one whose
        // field is empty.
        return "<none>";
    }

    // Counts instead of stopping at the first match, so a QSO saved twice shows up as 2 and a
    // deleted one as 0.
    static int Stored(const std::string& call) {
        int n = 0;
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            std::string c;
            GetQsoField(1, 2, 1, c);
            n += c == call;
        }
        return n;
    }

    bool SavedSlashedZero = false;
};

// ================= typing =================

TEST_F(TEntryInteractionTest, KeyFilterOfTimeDateAndCallAsTyped) {
    Proj()[4235] = 255; // key filter on
    // Needed for the call further down, where the typed 0 has to appear as the slashed character.
    SlashedZeroOption = true;
    Create(1);
    Show();
    Window->eutcf.SetFocus();
    Window->eutcf.SetText("");
    Beeps = 0;
    // Five keys leave four characters: "1" stays, "o" becomes 0, the point becomes the colon, "3"
    // stays and "x" leaves nothing.
    TypeKeys(Window->eutcf, "1o.3x");
    EXPECT_EQ(Window->eutcf.Text(), "10:3");
    EXPECT_EQ(Beeps, 1); // the letter

    Window->edate.SetFocus();
    Window->edate.SetText("");
    Beeps = 0;
    // The date keeps its points, unlike the time field. Both letters O are replaced in place, so
    // all ten keys leave a character and yet two beeps are counted.
    TypeKeys(Window->edate, "1O.12.2O26");
    EXPECT_EQ(Window->edate.Text(), "10.12.2026");
    EXPECT_EQ(Beeps, 2); // each "O" taken for a zero

    // The slashed zero in the call is accepted and stored as the digit.
    Window->ecall.SetFocus();
    // The letters become capitals and the 0 becomes \xD8, one Latin-1 byte, so the text still has
    // six characters. TakeFieldsIntoRecord turns that byte back into the digit, so the record
    // never holds the display character.
    TypeKeys(Window->ecall, "dl30mw");
    EXPECT_EQ(Window->ecall.Text(), "DL3\xD8MW");
    Window->TakeFieldsIntoRecord();
    EXPECT_EQ(Window->GetEntryField(2), "DL30MW");
}

TEST_F(TEntryInteractionTest, TypedCallReleasesTheDxccFixedByHand) {
    Create(1);
    Show();
    // The mark is one raw byte of value 1, not the character "1". A single typed letter has to
    // empty it, so a country fixed for the call before does not stick to the new one.
    Window->SetEntryField(22, std::string(1, '\x01'));
    Window->ecall.SetFocus();
    TypeKeys(Window->ecall, "d");
    EXPECT_EQ(Window->GetEntryField(22), "");
}

TEST_F(TEntryInteractionTest, QslMarksJumpOnAndToggleByDoubleClick) {
    Create(1);
    // Qt gives the keyboard focus only inside a shown window, so the jumps tested below need Show
    // first.
    Show();
    Window->eQSLw.SetFocus();
    // One key fills the field, is turned into a capital and moves the focus on: eQSLw to eqslr,
    // and from there to eremarks.
    TypeKeys(Window->eQSLw, "j");
    EXPECT_EQ(Window->eQSLw.Text(), "J");
    EXPECT_TRUE(Window->eqslr.Focused());
    TypeKeys(Window->eqslr, "n");
    EXPECT_EQ(Window->eqslr.Text(), "N");
    EXPECT_TRUE(Window->eremarks.Focused());

    // A double click toggles J and N; an empty field becomes J and stays where it is.
    Window->eqslr.SetFocus();
    Window->eqslr.SetText("");
    const std::vector<std::string> expected = {"J", "N", "J"};
    for (const std::string& mark : expected) {
        // One handler serves more than one mark field and works on the sender it is given, here
        // eqslr. From the empty field the three calls give J, N and J.
        Window->eQSLwDblClick(&Window->eqslr);
        EXPECT_EQ(Window->eqslr.Text(), mark);
    }
    EXPECT_TRUE(Window->eqslr.Focused());
}

TEST_F(TEntryInteractionTest, LocatorOfFourOrSixIsProcessedEarlyButNotJo51) {
    Create(1);
    Show();
    Window->eloc.SetFocus();
    // An empty Stored means that the text must not reach the record. JO62 and JO62MM have four and
    // six characters and are taken at once, JO62M has five and waits, and JO51 waits although it
    // has four.
    const struct {
        const char* Typed;
        const char* Stored;
    } cases[] = {{"JO62", "JO62"}, {"JO62M", ""}, {"JO51", ""}, {"JO62MM", "JO62MM"}};
    for (const auto& c : cases) {
        Window->eloc.SetText("");
        // The record field is emptied as well, or the JO62 of the first case would still stand
        // there when JO62M stores nothing.
        Window->SetEntryField(6, "");
        Window->eloc.SetText(c.Typed);
        EXPECT_EQ(Window->GetEntryField(6), c.Stored) << c.Typed;
        if (*c.Stored != 0) {
            // The cursor has to end up behind the last character, at 4 or 6, so that typing on
            // from JO62 to JO62MM adds to the text instead of landing inside it.
            EXPECT_EQ(Window->eloc.SelStart(), static_cast<int>(strlen(c.Typed)));
        }
    }
    // Filling the controls from the record processes nothing.
    Window->eloc.SetText("");
    Window->SetEntryField(6, "JO40");
    // With this flag set, the same JO62 that was stored at once in the first case must leave JO40
    // alone. Otherwise showing a saved QSO could change its record.
    Window->State.ShowingRecord = true;
    Window->eloc.SetText("JO62");
    Window->State.ShowingRecord = false;
    EXPECT_EQ(Window->GetEntryField(6), "JO40");
}

TEST_F(TEntryInteractionTest, StateOffersItsCountiesSorted) {
    // Added out of alphabetical order and with one county of another state, so the expected list
    // proves both the sorting and the choice by state.
    const struct {
        const char* State;
        const char* County;
        const char* Code;
    } counties[] = {{"NY", "QUEENS", "NYQUE"},
                    {"NJ", "BERGEN", "NJBER"},
                    {"NY", "ALBANY", "NYALB"},
                    {"NY", "KINGS", "NYKIN"}};
    for (const auto& c : counties) {
        UsCountyFile->ClearRecord();
        // Each text is a short string with a length byte in front, and the fields follow each
        // other without a gap: 4 + 1 + 2 = 7 for the county, 7 + 1 + 25 = 33 for the code.
        PutShortStr(UsCountyBuffer + 4, 2, c.State);
        PutShortStr(UsCountyBuffer + 7, 25, c.County);
        PutShortStr(UsCountyBuffer + 33, 6, c.Code);
        UsCountyFile->AddRecord();
    }
    Create(1);
    Window->estate.SetEnabled(true);
    Window->estate.SetText("NY");
    EXPECT_EQ(Window->CountyList, (std::vector<std::string>{"ALBANY", "KINGS", "QUEENS"}));
    // One letter names no state, so the list has to become empty instead of still offering the
    // counties of NY.
    Window->estate.SetText("N");
    EXPECT_TRUE(Window->CountyList.empty());
}

TEST_F(TEntryInteractionTest, PowerFieldsMirrorEachOther) {
    Create(1);
    // Both directions are tried with different values, so the 5 in epwr can only have come from
    // eMyPWR.
    Window->epwr.SetText("100");
    EXPECT_EQ(Window->eMyPWR.Text(), "100");
    Window->eMyPWR.SetText("5");
    EXPECT_EQ(Window->epwr.Text(), "5");
}

// ================= lower list =================

TEST_F(TEntryInteractionTest, ChangeDoubleClickAndEnterLoadTheQsoForChanging) {
    AddQso("DL1AAA", "01.12.2026", "10:00:00");
    AddQso("OK1BBB", "02.12.2026", "11:00:00");
    Create(1);
    for (int way = 0; way < 3; ++way) {
        // Starts a new entry before each way, or the state and texts loaded by the way before
        // would already satisfy the checks.
        Window->LoadEntry(false, false);
        SelectInList("DL1AAA");
        if (way == 0) Window->btnLogbuchAendern.Click();
        if (way == 1) Window->BrowLogbuch.OnBrowDoppelKlick();
        if (way == 2) Window->BrowLogbuch.OnBrowEnter();
        EXPECT_TRUE(Window->State.UpdateMode) << way;
        EXPECT_EQ(Window->ecall.Text(), "DL1AAA") << way;
        EXPECT_EQ(Window->edate.Text(), "01.12.2026") << way;
    }
}

TEST_F(TEntryInteractionTest, DeleteAsksAndClearsTheEntryShowingThatQso) {
    AddQso("DL1AAA", "01.12.2026", "10:00:00");
    AddQso("OK1BBB", "02.12.2026", "11:00:00");
    AddQso("DL2CCC", "03.12.2026", "12:00:00");
    Create(1);
    // Another QSO than the one in the entry: one question.
    Window->ecall.SetText("DL2CCC");
    SelectInList("OK1BBB");
    // Answers are queued before the click, because the question appears and is answered while
    // Click is still running.
    Responder.AnswerButton("&Ja");
    Window->btnLogbuchLoeschen.Click();
    EXPECT_EQ(Responder.Texts().back(), "QSO OK1BBB l\xF6schen?");
    EXPECT_EQ(Stored("OK1BBB"), 0);
    EXPECT_EQ(QsoCount(1, 1), 2);
    EXPECT_EQ(Window->lLogbucheintraege.Caption(), "2");
    EXPECT_EQ(Window->ecall.Text(), "DL2CCC"); // what was typed stays

    // The QSO shown in the entry: the entry may go too.
    SelectInList("DL1AAA");
    Window->btnLogbuchAendern.Click();
    // The second question below is asked only when the entry shows the QSO to be deleted, so
    // without update mode the rest would prove nothing.
    ASSERT_TRUE(Window->State.UpdateMode);
    // Selected once more, so the deletion does not depend on where loading the QSO left the list.
    SelectInList("DL1AAA");
    // The two answers are used in order: the first deletes the QSO, the second lets the entry go
    // with it.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("&Ja");
    Window->btnLogbuchLoeschen.Click();
    EXPECT_EQ(Responder.Texts().back(), "Eingabefenster auch l\xF6schen?");
    EXPECT_EQ(Stored("DL1AAA"), 0);
    // Update mode has to end with the deletion, because the record that the entry was changing no
    // longer exists.
    EXPECT_FALSE(Window->State.UpdateMode);
    EXPECT_EQ(Window->ecall.Text(), "");

    // No keeps the QSO.
    SelectInList("DL2CCC");
    Responder.AnswerButton("&Nein");
    Window->btnLogbuchLoeschen.Click();
    EXPECT_EQ(Stored("DL2CCC"), 1);
    EXPECT_TRUE(Responder.AllAnswered());
}

TEST_F(TEntryInteractionTest, IncomingCardSetsJOrAsksBeforeN) {
    // "Y" counts as received just like J, so this card is the one that brings the question. "N"
    // and the blank both become J.
    AddQsoWithQsl("DL1AAA", "01.12.2026", "10:00:00", "Y");
    AddQsoWithQsl("OK1BBB", "02.12.2026", "11:00:00", "N");
    AddQsoWithQsl("DL2CCC", "03.12.2026", "12:00:00", " ");
    Create(1);
    Window->ecall.SetText("DL9ZZZ");
    SelectInList("DL1AAA");
    Responder.AnswerButton("&Ja");
    Window->btnLogbuchEingang.Click();
    EXPECT_EQ(Responder.Texts().back(), "QSLr auf \"N\" setzen?");
    EXPECT_EQ(StoredField("DL1AAA", 12), "N");
    // The number of questions so far is kept, so the comparison after the loop shows that setting
    // J asked nothing.
    const size_t asked = Responder.Texts().size();
    for (const char* call : {"OK1BBB", "DL2CCC"}) {
        SelectInList(call);
        Window->btnLogbuchEingang.Click();
        EXPECT_EQ(StoredField(call, 12), "J") << call;
    }
    EXPECT_EQ(Responder.Texts().size(), asked);
    // The entry keeps what was typed.
    EXPECT_EQ(Window->ecall.Text(), "DL9ZZZ");
}

TEST_F(TEntryInteractionTest, IncomingCardDoesNothingOnTheSelectedQsoList) {
    // The last argument picks the second QSO file, which the selected list uses. The record is
    // built and added there, not in the logbook of the other tests.
    ASSERT_TRUE(OpenQsoFileChecked(1, 2));
    ClearQsoRecord(1, 2);
    SetQsoField(1, 2, 2, "DL1AAA");
    SetQsoField(1, 1, 2, "01.12.2026");
    SetQsoField(1, 44, 2, "10:00:00");
    SetQsoField(1, 12, 2, "N");
    ::AddQso(1, 2);
    Create(4);
    // The click is made in code although the button is hidden, so the handler itself has to leave
    // the mark alone.
    Window->btnLogbuchEingang.Click();
    for (bool ok = FirstQsoByKey(1, 1, 2); ok; ok = NextQsoByKey(1, 1, 2)) {
        std::string mark;
        GetQsoField(1, 12, 2, mark);
        EXPECT_EQ(mark, "N");
    }
    EXPECT_FALSE(Window->btnLogbuchEingang.Visible());
}

TEST_F(TEntryInteractionTest, QuickSearchByDateAndCall) {
    AddQso("DL1AAA", "03.04.2026", "10:00:00");
    Create(1);
    // The handler is called directly further down, so the test stops here if none is set.
    ASSERT_TRUE(Window->BrowLogbuch.OnSuchFeld2KeyStr);
    Window->BrowLogbuch.SearchEdit.SetText("034");
    const uint16_t keyNr = Window->BrowLogbuch.GetKeyNr();
    // What is searched for depends on the sort. Under key 6 the typed "034" is read as day 03 and
    // month 4 and becomes the day key of 03.04.2026; under other keys the typed text is used as it
    // stands.
    const std::string expected =
        keyNr == 6 ? DayNumberKey(ParseDayNumber("dd.mm.yyyy", "03.04.2026")) : std::string("034");
    EXPECT_EQ(Window->BrowLogbuch.OnSuchFeld2KeyStr(), expected);
}

TEST_F(TEntryInteractionTest, ListFollowsEverySavedQso) {
    Proj()[3533] = 255;
    Proj()[3534] = 255;
    Create(1);
    Show();
    for (int i = 0; i < 12; ++i) {
        // The calls run DL1AA, DL2AB up to DL9AI, then DL1AJ to DL3AL. The last letter differs
        // each time, so finding the call in a row cannot be a match with an earlier QSO.
        const std::string call = "DL" + std::to_string(i % 9 + 1) + "A" + std::string(1, char('A' + i));
        // The minute moves on with each QSO, so no two of them share a time.
        SetClock(2026, 12, 13, 10, i, 0);
        Window->LoadEntry(false, false);
        Window->ecall.SetFocus();
        Window->ecall.SetText(call);
        // The key handler takes the key by reference and may change it, so each round starts with
        // a fresh variable.
        uint16_t key = VK_F10;
        Window->FormKeyDown(Window.get(), key, 0);
        QApplication::processEvents();
        ASSERT_EQ(QsoCount(1, 1), i + 1);
        // The grid's current row is read, not just some row, so the list must have moved to the
        // new QSO and not merely contain it.
        const std::string row = RowText(Window->BrowLogbuch, Window->BrowLogbuch.Grid.Row());
        EXPECT_NE(row.find(call), std::string::npos) << i << ": " << row;
        EXPECT_EQ(Window->lLogbucheintraege.Caption(), std::to_string(i + 1));
    }
}

// ================= field options =================

TEST_F(TEntryInteractionTest, DeactivateTogglesTheProjectByteFieldAndLabel) {
    Create(1);
    // Opening the menu for a field puts that field's number into the menu's Tag, and the click
    // handlers read it from there. The sender is not used, so nullptr will do.
    Window->menueBehalten.PopupFor(Window->erstr, 0, 0);
    EXPECT_EQ(Window->menueBehalten.Tag(), 7);
    ASSERT_TRUE(Window->erstr.Enabled());
    Window->Felddeaktivieren1Click(nullptr);
    // 255 in the project byte means switched off here, and 0 means that the field is in use.
    EXPECT_EQ(Proj()[4232], 255);
    EXPECT_FALSE(Window->erstr.Enabled());
    EXPECT_FALSE(Window->lRSTr.Enabled());
    // A field exit keeps it so, and so does the next new entry.
    Window->Post_Edit(&Window->ename);
    EXPECT_FALSE(Window->erstr.Enabled());
    Window->LoadEntry(false, false);
    EXPECT_FALSE(Window->erstr.Enabled());
    Window->Felddeaktivieren1Click(nullptr);
    EXPECT_EQ(Proj()[4232], 0);
    EXPECT_TRUE(Window->erstr.Enabled());
    EXPECT_TRUE(Window->lRSTr.Enabled());

    // The mode through the menu of its kind.
    Window->menueBehalten.SetTag(5);
    Window->Felddeaktivieren1Click(nullptr);
    EXPECT_EQ(Proj()[3579], 255);
    EXPECT_FALSE(Window->eMode.Enabled());
    // The second menu has its own handler and its own Tag, but it works the same way: number 8
    // switches off the name field through byte 3574.
    Window->menueDeaktivieren.SetTag(8);
    Window->MenuItem3Click(nullptr);
    EXPECT_EQ(Proj()[3574], 255);
    EXPECT_FALSE(Window->ename.Enabled());
}

TEST_F(TEntryInteractionTest, SwlReportFieldIsToggledButNothingIsStored) {
    Proj()[3855] = 255; // SWL logging
    Create(1);
    // The copy is taken after Create, so changes made while the window opens do not count as
    // changes by the click.
    const std::vector<uint8_t> before(Proj(), Proj() + 4900);
    ASSERT_TRUE(Window->eRSTwkd.Enabled());
    Window->menueBehalten.PopupFor(Window->eRSTwkd, 0, 0);
    EXPECT_EQ(Window->menueBehalten.Tag(), 28);
    Window->Felddeaktivieren1Click(nullptr);
    EXPECT_FALSE(Window->eRSTwkd.Enabled());
    EXPECT_EQ(std::vector<uint8_t>(Proj(), Proj() + 4900), before);
    // No project byte remembers this switch, so leaving another field must not bring the report
    // field back.
    Window->Post_Edit(&Window->ename);
    EXPECT_FALSE(Window->eRSTwkd.Enabled());
}

TEST_F(TEntryInteractionTest, KeepSwitchAndItsCheckMarkFollowTheField) {
    Create(1);
    // The text is split after \xE4 because a hex escape takes in every hex digit that follows, and
    // the "c" of the next part would be one.
    TCheckMenuItem* keep = Window->menueBehalten.Find("Eintrag f\xFCr n\xE4"
                                                      "chste QSO behalten");
    ASSERT_NE(keep, nullptr);
    Window->menueBehalten.PopupFor(Window->efreq1, 0, 0);
    EXPECT_FALSE(keep->Checked);
    Window->Eintragbehalten1Click(nullptr);
    EXPECT_EQ(Proj()[3597], 255);
    // The check mark is set when the menu opens, so it has to be opened again to show the new
    // state.
    Window->menueBehalten.PopupFor(Window->efreq1, 0, 0);
    EXPECT_TRUE(keep->Checked);
    // The same menu item serves all these fields, so the mark set for the frequency must not
    // remain when the menu opens for the mode.
    Window->menueBehalten.PopupFor(Window->eMode, 0, 0);
    EXPECT_FALSE(keep->Checked);

    // The next new entry starts with the previous QSO's frequency.
    ClearQsoRecord(1, 1);
    SetQsoField(1, 18, 1, "14.0250000");
    // The backup stands for the QSO before. No record is written to the file, so the frequency can
    // only come from this copy.
    BackupQsoRecord(1);
    Window->LoadEntry(false, false);
    double f = 0;
    Window->efreq1.GetValue(f);
    EXPECT_DOUBLE_EQ(f, 14.025);
}

// ================= mended faults =================

TEST_F(TEntryInteractionTest, ImpossibleDateIsSaidAndKeptInItsField) {
    Create(1);
    Show();
    Window->edate.SetFocus();
    // 2024 is a leap year, but February still ends on the 29th, so the text has the right form and
    // yet names no day.
    Window->edate.SetText("31.02.2024");
    Responder.AnswerButton("OK");
    // Moving the focus away triggers the check. The event loop then has to run before the focus
    // can be seen back in the date field.
    Window->ename.SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Responder.Texts().back(), "Ung\xFCltiges Datum: 31.02.2024");
    EXPECT_EQ(Window->edate.Text(), "31.02.2024");
    EXPECT_TRUE(Window->edate.Focused());
    EXPECT_TRUE(Responder.AllAnswered());
}

TEST_F(TEntryInteractionTest, UnknownBandKeepsTheTypedFrequency) {
    Proj()[4226] = 1; // the compact layout with its band field
    Create(1);
    // The caption confirms that efreq2 takes a band in this layout, without which "99 m" would not
    // be tested as one.
    ASSERT_EQ(Window->lfreq2.Caption(), "Band");
    // The decimal comma is read as a point, so field 18 holds 14.2 before the unknown band is
    // entered, and the refusal must leave it so.
    Window->efreq1.SetText("14,2");
    Window->TakeFieldsIntoRecord();
    Window->efreq2.SetText("99 m");
    Responder.AnswerButton("OK");
    Window->Post_Edit(&Window->efreq2);
    EXPECT_EQ(Responder.Texts().back(), "Unbekanntes Band: 99 m");
    EXPECT_DOUBLE_EQ(StrToReal(Window->GetEntryField(18)), 14.2);
}

TEST_F(TEntryInteractionTest, LogbookSlashedZeroSwitchAndNoSlashedZeroStored) {
    // The program's option is off and the logbook's switch is on, so a slashed zero in a field
    // must come from the logbook.
    SlashedZeroOption = false;
    Proj()[3862] = 255;
    Proj()[3533] = 255;
    Proj()[3534] = 255;
    Create(1);
    Show();
    EXPECT_TRUE(Window->ecall.SlashedZero);
    EXPECT_TRUE(Window->ename.SlashedZero);
    EXPECT_TRUE(Window->eloc.SlashedZero);
    EXPECT_FALSE(Window->efreq1.SlashedZero);
    EXPECT_FALSE(Window->edate.SlashedZero);
    EXPECT_FALSE(Window->eutcf.SlashedZero);
    Window->ecall.SetFocus();
    TypeKeys(Window->ecall, "dl30mw");
    EXPECT_EQ(Window->ecall.Text(), "DL3\xD8MW");
    Window->eloc.SetFocus();
    TypeKeys(Window->eloc, "jo30");
    uint16_t key = VK_F10;
    Window->FormKeyDown(Window.get(), key, 0);
    ASSERT_EQ(QsoCount(1, 1), 1);
    // The call is looked for with the plain digit, so a QSO saved with the display character would
    // not be counted.
    EXPECT_EQ(Stored("DL30MW"), 1);
    EXPECT_EQ(StoredField("DL30MW", 6), "JO30");

    // Without the switch the fields follow the program's option again.
    Proj()[3862] = 0;
    // Changing the byte does nothing by itself; the fields take the new setting when the fonts are
    // applied again.
    Window->ApplyEntryFonts();
    EXPECT_FALSE(Window->ecall.SlashedZero);
    EXPECT_FALSE(Window->ename.SlashedZero);
    // This field keeps its slashed zero with both the option and the logbook switch off.
    EXPECT_TRUE(Window->especial.SlashedZero);
}

TEST_F(TEntryInteractionTest, ShowingSelectsTheStoredStatisticsTabAndClosingKeepsIt) {
    Proj()[4237] = 9; // LDK
    Create(1);
    Show();
    // The stored number and the tab index are counted differently: 9 in the project opens tab 7.
    // Closing must therefore not write the index back in its place.
    EXPECT_EQ(Window->StatPanel.ActiveTab(), 7);
    Window.reset();
    EXPECT_EQ(Proj()[4237], 9);
}

TEST_F(TEntryInteractionTest, UnknownPrefixNamesTheCallEvenWithoutAHomeCall) {
    Create(1);
    Show();
    // "/P" has nothing before the stroke and "XYZ" has no known prefix. Both must come back in the
    // message exactly as typed.
    for (const char* call : {"/P", "XYZ"}) {
        Window->LoadEntry(false, false);
        Window->ecall.SetFocus();
        Window->ecall.SetText(call);
        Responder.AnswerButton("OK");
        Window->ename.SetFocus();
        QApplication::processEvents();
        // The split after \xE4 keeps the "f" from being read as part of the hex escape.
        EXPECT_EQ(Responder.Texts().back(), std::string("Pr\xE4"
                                                        "fix (") +
                                                call + ") nicht gefunden");
    }
    EXPECT_TRUE(Responder.AllAnswered());
}

TEST_F(TEntryInteractionTest, DataPanelFieldsBecomeBoxesUnderTheMouseAndRestAgain) {
    const int32_t editColour = 0x0000FF, labelColour = 0x008000;
    // The colours lie at odd offsets, so they are copied byte by byte instead of being written
    // through an int32_t pointer.
    std::memcpy(Proj() + 3757, &editColour, 4);
    std::memcpy(Proj() + 3697, &labelColour, 4);
    Create(1);
    Window->eContinentMouseMove(&Window->eWAZ);
    EXPECT_EQ(Window->eWAZ.Color(), clWindow);
    EXPECT_EQ(Window->eWAZ.Font().Size(), 8);
    // A VCL colour holds red in its lowest byte, so 0x0000FF is red and 0x008000 is green.
    EXPECT_EQ(Window->eWAZ.Font().Color(), static_cast<TColor>(0x0000FF));
    // Moving the mouse over the panel itself is what ends the box: the field takes the panel's
    // colour and goes back from size 8 to size 10.
    Window->panelMitteDatenMouseMove(&Window->panelMitteDaten);
    EXPECT_TRUE(Window->eWAZ.ParentColor());
    EXPECT_EQ(Window->eWAZ.Font().Color(), static_cast<TColor>(0x008000));
    EXPECT_EQ(Window->eWAZ.Font().Size(), 10);
}

TEST_F(TEntryInteractionTest, DokOfThreeCharactersIsProcessedEarly) {
    Create(1);
    // Two characters must store nothing yet; the third completes the DOK and sends it to the
    // record without leaving the field.
    Window->edok.SetText("B3");
    EXPECT_EQ(Window->GetEntryField(7), "");
    Window->edok.SetText("B36");
    EXPECT_EQ(Window->GetEntryField(7), "B36");
    EXPECT_EQ(Window->edok.SelStart(), 3);
}

TEST_F(TEntryInteractionTest, SortChosenInTheListIsKeptInTheLogbookAtOnce) {
    AddQso("DL1AAA", "01.12.2026", "10:00:00");
    Create(1);
    TComboBox& sort = Window->BrowLogbuch.SortCombo;
    ASSERT_GE(sort.Items().size(), 2u);
    for (int choice : {1, 0}) {
        sort.SetItemIndex(choice);
        // The handler is called as a user's choice would call it. The sort has to be in the
        // logbook data straight away, without closing the window.
        sort.OnChange(&sort);
        EXPECT_EQ(CurrentProject->Logbook.LogSort, Window->BrowLogbuch.GetKeyNr()) << choice;
    }
}
