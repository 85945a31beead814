// Keys of the entry window: moving through the fields in tab order, Esc, F12 and the Enter-saves
// switch of the logbook.
#include "tests/entry_qt/entry_window_fixture.h"

#include "entry/callnotes.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/qtext.h"

#include <QKeyEvent>
#include <QWidget>

// The tab order is a ring: Down on the end time goes to the call, and Up on the call goes back.
// Enter moves on like Down, here from the date to the start time. A used key comes back as 0, so
// it is set again before each step.
TEST_F(TEntryWindowTest, DownAndUpWrapBetweenEndTimeAndCall) {
    Create(1);
    // The window must be shown, because the checks below ask for real keyboard focus.
    Show();
    uint16_t key = VK_DOWN;
    Window->eutct.SetFocus();
    Window->ecallKeyDown(&Window->eutct, key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(Window->ecall.Focused());
    key = VK_UP;
    Window->ecallKeyDown(&Window->ecall, key, 0);
    EXPECT_TRUE(Window->eutct.Focused());
    key = VK_DOWN;
    Window->ecallKeyDown(&Window->ecall, key, 0);
    EXPECT_TRUE(Window->edate.Focused());
    key = VK_RETURN;
    Window->ecallKeyDown(&Window->edate, key, 0);
    EXPECT_TRUE(Window->eutcf.Focused());
}

// Going up from the call would reach the end time first, but that is disabled, and the hidden
// power field is no target either, so the station field is next. Down from there passes over the
// same two fields to the call.
TEST_F(TEntryWindowTest, HiddenAndDisabledFieldsAreSkipped) {
    Create(1);
    Show();
    Window->eutct.SetEnabled(false);
    Window->epwr.SetVisible(false);
    Window->ecall.SetFocus();
    uint16_t key = VK_UP;
    Window->ecallKeyDown(&Window->ecall, key, 0);
    EXPECT_TRUE(Window->estn.Focused());
    key = VK_DOWN;
    Window->ecallKeyDown(&Window->estn, key, 0);
    EXPECT_TRUE(Window->ecall.Focused());
    // The SWL report field is hidden and disabled in normal logging: RST r goes on to the name.
    Window->erstr.SetFocus();
    key = VK_DOWN;
    Window->ecallKeyDown(&Window->erstr, key, 0);
    EXPECT_TRUE(Window->ename.Focused());
}

// Ctrl+End and Ctrl+Home jump to the ends of the tab ring from wherever the focus is. With Shift
// the key comes back unchanged, so that it can still act in the edit field.
TEST_F(TEntryWindowTest, CtrlEndAndCtrlHome) {
    Create(1);
    Show();
    Window->ename.SetFocus();
    uint16_t key = VK_END;
    Window->ecallKeyDown(&Window->ename, key, ssCtrl);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(Window->eutct.Focused());
    key = VK_HOME;
    Window->ecallKeyDown(&Window->eutct, key, ssCtrl);
    EXPECT_TRUE(Window->ecall.Focused());
    key = VK_DOWN;
    Window->ecallKeyDown(&Window->ecall, key, ssShift);
    EXPECT_EQ(key, VK_DOWN) << "keys with Shift are left alone";
}

// Escape counts as used with either answer; the answer decides just whether State.Closing is set.
TEST_F(TEntryWindowTest, EscAsksBeforeEnding) {
    Create(1);
    Responder.AnswerButton("&Nein");
    uint16_t key = VK_ESCAPE;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(key, 0);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "QSO-Eingabe beenden?");
    EXPECT_FALSE(Window->State.Closing);

    Responder.AnswerButton("&Ja");
    key = VK_ESCAPE;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_TRUE(Window->State.Closing);
}

TEST_F(TEntryWindowTest, EnterSavesSwitchCaptionsTheButtonsAndEscClearsWithoutAsking) {
    // The project bytes are written before Create, since the button captions are already expected
    // right after it. Byte 4233 is what differs from the F12 test below, where the captions are
    // F10 and F12.
    Proj()[4233] = 255;
    Proj()[3534] = 255;
    Create(1);
    EXPECT_EQ(Window->btnSpeichern.Caption(), "Enter");
    EXPECT_EQ(Window->btnLEClear.Caption(), "ESC");
    // The start time is emptied as a marker: if 23:58 stands there afterwards, a new entry was
    // loaded.
    Window->SetEntryField(28, "");
    uint16_t key = VK_ESCAPE;
    Window->FormKeyDown(Window.get(), key, 0); // an unscripted question would fail the test
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Window->GetEntryField(28), "23:58") << "a new entry was loaded";
    key = VK_F12;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(key, VK_F12) << "F12 passes on";
}

// Counterpart to the test above: with byte 4233 left alone, F12 loads the new entry and is used
// up, where it was passed on before.
TEST_F(TEntryWindowTest, F12ClearsTheEntryWithoutTheSwitch) {
    Proj()[3534] = 255;
    Create(1);
    EXPECT_EQ(Window->btnSpeichern.Caption(), "F10");
    EXPECT_EQ(Window->btnLEClear.Caption(), "F12");
    Window->SetEntryField(28, "");
    uint16_t key = VK_F12;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Window->GetEntryField(28), "23:58");
}

// A change window holds a stored QSO, so F12 must not replace it with a new entry: the key is
// passed on and the window stays in update mode.
TEST_F(TEntryWindowTest, F12DoesNothingInAChangeWindow) {
    CreateForChange("DL2ABC", "01.12.2026", "10:00:00");
    uint16_t key = VK_F12;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(key, VK_F12);
    EXPECT_TRUE(Window->State.UpdateMode);
}

// F11 is used up in the change window of the logbook too, although nothing is maximised there. The
// window made with Create(4, true, true) does go to wsMaximized.
TEST_F(TEntryWindowTest, F11MaximisesOnlyAChangeWindowOfTheSelectedQsos) {
    CreateForChange("DL2ABC", "01.12.2026", "10:00:00");
    uint16_t key = VK_F11;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Window->WindowState(), wsNormal) << "a change window of the logbook stays as it is";
    EXPECT_FALSE(Window->IsMaximised());

    // The first window is destroyed before the second is made, so that the two do not exist side
    // by side.
    Window.reset();
    Create(4, true, true);
    key = VK_F11;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(Window->WindowState(), wsMaximized);
    EXPECT_TRUE(Window->IsMaximised()) << "a maximised change window stays open after saving";
}

// The note is read back by call right after the click, without the QSO having been saved; the
// button alone must store it.
TEST_F(TEntryWindowTest, PageButtonsStoreTheirDataAtOnce) {
    Create(1);
    Window->ecall.SetText("DL5XYZ");
    Window->memoCallNotiz.SetText("Bekannt vom Fieldday");
    Window->btnSaveNotizen.Click();
    EXPECT_EQ(ReadCallNote("DL5XYZ"), "Bekannt vom Fieldday");
}

// With three earlier QSOs the F11 button appears, and a count of 0 hides it again, so the method
// has to handle both directions.
TEST_F(TEntryWindowTest, EarlierQsosShowTheLogbookButtonOnlyOnTheSelectedQsos) {
    Create(4);
    Window->ShowPreviousQsoCount(3);
    EXPECT_TRUE(Window->btnLog.Visible());
    EXPECT_EQ(Window->btnLog.Caption(), "F11");
    Window->ShowPreviousQsoCount(0);
    EXPECT_FALSE(Window->btnLog.Visible());
}

TEST_F(TEntryWindowTest, ButtonBarCaptionsAndHints) {
    Create(1);
    struct TBarButton {
        TSpeedButton* Button;
        const char* Caption;
        const char* Hint;
    };
    const TBarButton buttons[] = {
        {&Window->btnLEHilfe, "F1", "Hilfe"},
        {&Window->btnDatum, "F2", "Datum"},
        {&Window->btnLEKarte, "F3", "Karte"},
        {&Window->btnLESat, "A+F3", "Sat-Modul"},
        {&Window->btnLENotiz, "F4...F7", "Notiz"},
        {&Window->btnLECallbook, "F8", "Callbook"},
        {&Window->btnLELabel, "F9", "Label-Druck"},
        {&Window->btnLEStats, "Alt+S", "Statistik"},
        {&Window->btnSpeichern, "F10", "Speichern"},
        {&Window->btnLog, "F11", "zum Logbuch"},
        {&Window->btnLEClear, "F12", "aktuelle Eingabe l\xF6schen"},
        {&Window->btnLogVorgabe, "Optionen", "Optionen"},
        {&Window->btnLEEnde, "Beenden", "Beenden"},
    };
    // Starts at -1 so that a first button at position 0 still counts as further right.
    int left = -1;
    for (const TBarButton& b : buttons) {
        SCOPED_TRACE(b.Caption);
        EXPECT_EQ(b.Button->Caption(), b.Caption);
        // The tooltip is a QString and is converted to the single-byte text of the table, where
        // the umlaut is \xF6.
        EXPECT_EQ(FromQt(b.Button->Handle()->toolTip()), b.Hint);
        // Captions and hints are checked for hidden buttons as well; the position is compared
        // among visible ones, because a hidden button has no place in the row.
        if (!b.Button->Visible()) continue;
        EXPECT_GT(b.Button->Left(), left) << "left to right";
        left = b.Button->Left();
    }
    // The page control is shown on this wide window, so its two page buttons are not.
    EXPECT_TRUE(Window->pControlWeitere.Visible());
    EXPECT_FALSE(Window->btnLENotiz.Visible());
    EXPECT_FALSE(Window->btnLECallbook.Visible());
    EXPECT_EQ(Window->btndefault.Width(), 1);
    EXPECT_EQ(Window->btndefault.Height(), 1);
}

TEST_F(TEntryWindowTest, EntryFieldsCarryTheirNumbersWidthsAndTabOrder) {
    Create(1);
    struct TField {
        TkdEdit* Edit;
        int Tag;
        int Width;
        int MaxLength;
        int TabOrder;
    };
    // The tag is not the number GetEntryField takes: ecall has tag 1 and edate tag 2, while entry
    // field 1 is the date and 2 the call. A MaxLength of 0, as for the remarks, means no limit.
    const TField fields[] = {
        {&Window->ecall, 1, 117, 16, 0},     {&Window->edate, 2, 117, 10, 1}, {&Window->eutcf, 3, 43, 5, 2},
        {&Window->eloc, 15, 73, 6, 8},       {&Window->eMode, 5, 57, 6, 11},  {&Window->eQSLw, 23, 25, 1, 21},
        {&Window->eremarks, 10, 311, 0, 23}, {&Window->estn, 46, 23, 2, 27},  {&Window->eutct, 11, 43, 5, 29},
    };
    for (const TField& f : fields) {
        SCOPED_TRACE(f.Edit->Name());
        EXPECT_EQ(f.Edit->Tag(), f.Tag);
        EXPECT_EQ(f.Edit->Width(), f.Width);
        EXPECT_EQ(f.Edit->MaxLength(), f.MaxLength);
        const TEntryFieldInfo* info = Window->FieldInfoOf(f.Edit);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->TabOrder, f.TabOrder);
        // A field and its label carry the same tag, so the two have to be changed together.
        EXPECT_EQ(info->Label->Tag(), f.Tag);
    }
    EXPECT_EQ(Window->EntryFields.size(), 30u);
    EXPECT_EQ(Window->edate.PictureMask(), "DD.MM.YYYY");
}

TEST_F(TEntryWindowTest, F2StampsDateAndTimeInTheEntryAreaAndStartsANewEntryInTheList) {
    // Minutes added to the start time for the end time: at 12:34:50 the start becomes 12:34,
    // without the seconds, and the end 12:39. It is set before Create like the other project
    // bytes.
    Proj()[3535] = 5;
    Create(1);
    Show();
    SetClock(2026, 12, 14, 12, 34, 50);
    // Where the focus stands decides what F2 does: in the entry area it stamps date and times into
    // the current entry, in the logbook list it starts a new one.
    Window->ename.SetFocus();
    uint16_t key = VK_F2;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Window->GetEntryField(1), "14.12.2026");
    EXPECT_EQ(Window->GetEntryField(28), "12:34");
    EXPECT_EQ(Window->GetEntryField(37), "12:39");
    EXPECT_TRUE(Window->ersts.Focused());

    // The data panel belongs to the entry area: the typed QSO stays.
    Window->ecall.SetText("DL1ABC");
    SetClock(2026, 12, 14, 12, 40, 0);
    Window->comboUnten.SetFocus();
    ASSERT_TRUE(Window->comboUnten.Focused());
    key = VK_F2;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(Window->ecall.Text(), "DL1ABC");
    EXPECT_EQ(Window->GetEntryField(28), "12:40");

    Window->BrowLogbuch.SearchEdit.SetFocus();
    key = VK_F2;
    Window->FormKeyDown(Window.get(), key, 0);
    EXPECT_EQ(Window->GetEntryField(2), "") << "a new entry";
}

// Runs once for each of the three layouts, as the mark is written "<NEU>" in layout 0 and "NEU" in
// 1 and 2. The logbook has no QSO with OK, so the entity must come out as new.
TEST_F(TEntryWindowTest, F2ResolvesTheEntityForTheNewDateAndMarksItNew) {
    struct {
        uint8_t Layout;
        const char* Mark;
    } cases[] = {{0, "<NEU>"}, {1, "NEU"}, {2, "NEU"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Layout);
        Proj()[4226] = c.Layout;
        Create(1);
        SetClock(2026, 12, 14, 12, 0, 0);
        // An old remembered date makes the stamped one differ from it, so the entity has to be
        // resolved for the new date; afterwards the remembered date must have followed.
        Window->State.RememberedDate = EncodeDayNumber(1, 1, 2020);
        Window->ecall.SetText("OK1ABC");
        Window->btnDatumClick(&Window->btnDatum);
        EXPECT_EQ(Window->GetEntryField(3), "OK");
        EXPECT_EQ(Window->State.NewDxccMark, c.Mark) << "no QSO with OK in the logbook";
        EXPECT_EQ(Window->State.RememberedDate, EncodeDayNumber(14, 12, 2026));
        Window.reset();
    }
}

TEST_F(TEntryWindowTest, UpperCaseFieldsTypeCapitals) {
    Create(1);
    Show();
    auto typeInto = [](TkdEdit& edit, const QString& text) {
        edit.SetFocus();
        for (QChar c : text) {
            // The event carries the character as text with key code 0, so the edit gets it as
            // typed input, one event per character. SetText would not show what happens to typed
            // letters.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit.Handle(), &press);
        }
    };
    typeInto(Window->ecall, "dl1abc");
    typeInto(Window->ename, "Hans");
    typeInto(Window->eloc, "jo31ab");
    EXPECT_EQ(Window->ecall.Text(), "DL1ABC");
    EXPECT_EQ(Window->ename.Text(), "Hans");
    EXPECT_EQ(Window->eloc.Text(), "JO31AB");
}

// In layout 2 the two RST fields follow the call directly, whereas in the standard layout Down on
// the call leads to the date.
TEST_F(TEntryWindowTest, ReducedLayoutMovesInItsOwnTabOrder) {
    Proj()[4226] = 2;
    Create(1);
    Show();
    EXPECT_EQ(Proj()[3853], 255);
    EXPECT_FALSE(Window->especial.Visible());
    EXPECT_TRUE(Window->panelCAT.Visible());
    TkdEdit* order[] = {&Window->ecall,  &Window->ersts,    &Window->erstr, &Window->edate, &Window->eutcf,
                        &Window->efreq1, &Window->eMode,    &Window->eloc,  &Window->edok,  &Window->ename,
                        &Window->eqth,   &Window->eremarks, &Window->eQSLw, &Window->eqslr, &Window->eutct};
    Window->ecall.SetFocus();
    // Runs up to and including the array size so that the ring is closed: with 15 fields, step 15
    // goes from order[14], the end time, to order[15 % 15], the call.
    for (size_t i = 1; i <= std::size(order); ++i) {
        TkdEdit* from = order[i - 1];
        TkdEdit* to = order[i % std::size(order)];
        SCOPED_TRACE(from->Name());
        uint16_t key = VK_DOWN;
        Window->ecallKeyDown(from, key, 0);
        EXPECT_TRUE(to->Focused()) << to->Name();
    }
}

TEST_F(TEntryWindowTest, CompactLayoutShowsTheBandAndTheMap) {
    Proj()[4226] = 1;
    Create(1);
    EXPECT_EQ(Window->lfreq2.Caption(), "Band");
    EXPECT_EQ(Window->lremarks.Caption(), "B&em.");
    EXPECT_EQ(Window->lqth.Caption(), "Ort");
    EXPECT_FALSE(Window->eutct.Visible());
    EXPECT_FALSE(Window->btnLog.Visible());
    EXPECT_FALSE(Window->btnLESat.Visible());
    EXPECT_FALSE(Window->panelUntenDarstellen.Visible());
    // The panel for choosing the lower area is hidden in this layout, so the index must already be
    // right without the user choosing it.
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 3);
    EXPECT_EQ(Window->lLogbuchLoc.Caption(), "JO62MM");
    EXPECT_LT(Window->btnLEKarte.Left(), Window->btnLELabel.Left());
}

TEST_F(TEntryWindowTest, LabelOfTheFocusedFieldIsRedAndHoveredLabelsMaroon) {
    Create(1);
    Show();
    Window->ename.SetFocus();
    // The label colour follows the focus change, so pending events are handled before it is read.
    QApplication::processEvents();
    EXPECT_EQ(Window->lname.Font().Color(), clRed);
    Window->eqth.SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Window->lqth.Font().Color(), clRed);
    EXPECT_EQ(Window->lname.Font().Color(), clNavy);

    Window->Label1MouseMove(&Window->lloc);
    EXPECT_EQ(Window->lloc.Font().Color(), clMaroon);
    // Moving on to another label takes the maroon off the previous one, so lloc is navy again,
    // even though the new label belongs to the focused field and stays red.
    Window->Label1MouseMove(&Window->lqth); // the focused field's label keeps its red
    EXPECT_EQ(Window->lqth.Font().Color(), clRed);
    EXPECT_EQ(Window->lloc.Font().Color(), clNavy);

    Window->Label1Click(&Window->lloc);
    EXPECT_TRUE(Window->eloc.Focused());
    Window->eloc.SetEnabled(false);
    // Clicking the label of a disabled field must pass without trouble; the next click shows that
    // labels still work afterwards.
    Window->Label1Click(&Window->lloc);
    Window->Label1Click(&Window->lM1);
    EXPECT_TRUE(Window->eM1.Focused()) << "page fields have their labels too";

    // The data panel's labels take no part: entering their field leaves them as they are.
    const TColor wazColour = Window->lWAZ.Font().Color();
    Window->eWAZ.SetFocus();
    QApplication::processEvents();
    Window->ename.SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Window->lWAZ.Font().Color(), wazColour);
}
