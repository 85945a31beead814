// The entry window: creation for the list kinds, caption and clock, loading a new entry with the
// logbook's presets, loading a QSO to change, and the question on closing.
#include "tests/entry_qt/entry_window_fixture.h"

#include "engine/globrout.h"

namespace {

// Strips blanks only, not tabs or line ends. Text that is empty or all blanks returns early,
// because find_first_not_of then gives npos and substr would throw on it. For "  DL1 " the first
// non-blank is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters are kept.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

TEST_F(TEntryWindowTest, NewEntryWindowOnTheLogbook) {
    Create(1);
    EXPECT_EQ(Window->State.FileKind, 1);
    EXPECT_EQ(Window->State.SelectedListFlag, 0);
    EXPECT_FALSE(Window->State.UpdateMode);
    EXPECT_TRUE(Window->comboUnten.Enabled());
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 0);
    // The title is padded to 60 characters, so the date always starts at index 60 however long the
    // title is. No clock is set here: the expected time relies on the fixture's clock standing at
    // 13.12.2026 23:58.
    EXPECT_EQ(Window->Caption(), PadStr("Quorvante  QSO-Eingabe", 60) + "13.12.2026      23:58 UTC");
    EXPECT_TRUE(Window->btnLEClear.Visible());
    EXPECT_TRUE(Window->btnLog.Visible());
    EXPECT_TRUE(Window->panelCAT.Visible());
    EXPECT_EQ(Window->lLogEintraege.Caption(), "Log-Eintr\xE4ge:");
    EXPECT_FALSE(Window->State.Loading);
}

TEST_F(TEntryWindowTest, SelectedQsoFileUsesFileKindTwoAndAFixedLowerArea) {
    // The selected-QSO file must be open before a window is created on it, and it is closed only
    // after the window is gone, because the window's entry fields live in that file's record
    // buffer.
    ASSERT_TRUE(OpenQsoFileChecked(1, 2));
    Create(4);
    EXPECT_EQ(Window->State.FileKind, 2);
    EXPECT_EQ(Window->State.SelectedListFlag, 1);
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 0);
    EXPECT_FALSE(Window->comboUnten.Enabled());
    EXPECT_FALSE(Window->panelCAT.Visible());
    // The entry's fields are those of the selected-QSO file's record buffer.
    Window->SetEntryField(2, "DL2ABC");
    std::string kind1, kind2;
    // The third argument picks the file kind. Reading field 2 from both buffers shows that
    // SetEntryField wrote to kind 2 and left the logbook's buffer alone.
    GetQsoField(1, 2, 1, kind1);
    GetQsoField(1, 2, 2, kind2);
    EXPECT_EQ(kind2, "DL2ABC");
    EXPECT_NE(kind1, "DL2ABC");
    EXPECT_EQ(Window->GetEntryField(2), "DL2ABC");
    Window.reset();
    CloseQsoFileChecked(1, 2);
}

TEST_F(TEntryWindowTest, ChangeWindowCaptionAndButtons) {
    AddQso("DL2ABC", "01.12.2026", "10:00:00");
    Create(1, true, true);
    EXPECT_EQ(Window->Caption(), PadStr("Quorvante  QSO \xE4ndern", 60) + "13.12.2026      23:58 UTC");
    // Spells out the padding in bytes: the title has 21 characters, with the umlaut as the single
    // byte E4, so 39 blanks fill it up to 60. With a two-byte umlaut the count would no longer
    // fit.
    EXPECT_EQ(Window->Caption().substr(0, 60), "Quorvante  QSO \xE4ndern" + std::string(39, ' '));
    EXPECT_FALSE(Window->btnLEClear.Visible());
    EXPECT_FALSE(Window->btnLog.Visible());
    EXPECT_FALSE(Window->comboUnten.Enabled());
    EXPECT_FALSE(Window->panelUnten.Visible());
}

TEST_F(TEntryWindowTest, MaximisedOwnerMaximisesANewEntryButNotAChangeWindow) {
    TForm owner;
    owner.SetWindowState(wsMaximized);
    // Built directly instead of through Create, because the window has to get this maximised form
    // as its owner.
    Window = std::make_unique<TLogEingabeZX>(&owner, 1, false, "", false);
    EXPECT_EQ(Window->WindowState(), wsMaximized);
    Window.reset();

    AddQso("DL2ABC", "01.12.2026", "10:00:00");
    // The owner is still maximised, so the normal state found here comes from change mode and not
    // from a different owner.
    Window = std::make_unique<TLogEingabeZX>(&owner, 1, true, "", true);
    EXPECT_EQ(Window->WindowState(), wsNormal);
    EXPECT_EQ(Window->Left(), 0);
    EXPECT_FALSE(Window->IsMaximised()) << "so the save closes it";
}

TEST_F(TEntryWindowTest, ClockRebuildsTheCaption) {
    Create(1);
    SetClock(2026, 12, 14, 0, 1, 0);
    // Calling the timer's handler directly avoids waiting for a real tick. The new time lies past
    // midnight, so the date in the caption has to move along with the time.
    Window->UTCTimerTimer(&Window->UTCTimer);
    EXPECT_EQ(Window->Caption(), PadStr("Quorvante  QSO-Eingabe", 60) + "14.12.2026      00:01 UTC");
    // The interval is in milliseconds, so the caption can lag behind the clock by about ten
    // seconds.
    EXPECT_EQ(Window->UTCTimer.Interval(), 10000);
}

TEST_F(TEntryWindowTest, PresetsGiveDateStartAndEndOverMidnight) {
    Proj()[3533] = 255;
    Proj()[3534] = 255;
    // The duration in minutes: 23:58 plus 5 gives 24:03, which has to wrap to 00:03. The date in
    // field 1 stays that of the start.
    Proj()[3535] = 5;
    Create(1);
    Window->LoadEntry(false, false);
    EXPECT_EQ(Window->GetEntryField(1), "13.12.2026");
    EXPECT_EQ(Window->GetEntryField(28), "23:58");
    EXPECT_EQ(Window->GetEntryField(37), "00:03");
}

TEST_F(TEntryWindowTest, DurationsOutsideOneTo98LeaveTheEndEmpty) {
    // 0 and 99 are the nearest values on either side of the valid range 1 to 98. The trace casts
    // to int because a uint8_t would be printed as a character.
    for (uint8_t duration : {0, 99}) {
        SCOPED_TRACE(static_cast<int>(duration));
        Proj()[3533] = 0;
        Proj()[3534] = 255;
        Proj()[3535] = duration;
        Create(1);
        Window->LoadEntry(false, false);
        // The start time is still filled in although the date preset is off, so an empty end comes
        // from the duration and not from a missing start.
        EXPECT_EQ(Window->GetEntryField(28), "23:58");
        EXPECT_EQ(Trim(Window->GetEntryField(37)), "");
        Window.reset();
    }
}

TEST_F(TEntryWindowTest, WithoutPresetsDateAndTimeStayEmpty) {
    // Checks the precondition first: if a new logbook had these two presets off already, clearing
    // them below would prove nothing.
    EXPECT_NE(Proj()[3533], 0) << "a new logbook fills in date and time";
    EXPECT_NE(Proj()[3534], 0);
    Proj()[3533] = 0;
    Proj()[3534] = 0;
    Create(1);
    Window->LoadEntry(false, false);
    for (TQsoFieldNo field : {1, 28, 37}) {
        SCOPED_TRACE(static_cast<int>(field));
        // A field counts as empty when it has no digit from 1 to 9, so blanks, separators and
        // zeros pass. "00:00" would be accepted, "23:58" would not.
        EXPECT_EQ(Window->GetEntryField(field).find_first_of("123456789"), std::string::npos);
    }
}

TEST_F(TEntryWindowTest, ChangeModeAddsAMissingCallListRecordAtOnce) {
    CreateForChange("DL2ABC/P", "01.12.2026", "10:00:00");
    EXPECT_TRUE(Window->State.UpdateMode);
    // The portable suffix is dropped, so DL2ABC/P is kept under its home call. The state pads that
    // call to 14 characters, while the call-list lookup below uses a key of 10.
    EXPECT_EQ(Window->State.BaseCallKey, PadStr("DL2ABC", 14));
    // Empties the buffer so that nothing left over from creating the window can pass for the
    // record. The status after ReadFind then tells whether the record is really in the file.
    CallListFile->ClearRecord();
    CallListFile->ReadFind(1, PadStr("DL2ABC", 10));
    EXPECT_EQ(DbShellStatus, 0) << "the call-list record of the home call exists before any save";
    EXPECT_EQ(Window->State.LoadedCall, "DL2ABC/P");
    // Times are held as seconds since midnight: 10:00:00 is 10 * 3600 = 36000. LoadedCall, unlike
    // the key above, keeps the suffix.
    EXPECT_EQ(Window->State.LoadedTime, 10 * 3600);
}

TEST_F(TEntryWindowTest, LocatorJo51ShowsNoDistance) {
    struct TCase {
        const char* Call;
        const char* Locator;
        bool Distance;
    };
    // Each pass uses its own call, because change mode adds a call-list record at once and the
    // second pass should not meet the one left by the first.
    for (const TCase& c : {TCase{"DL2ABC", "JO51", false}, TCase{"DL3ABC", "JN48QR", true}}) {
        SCOPED_TRACE(c.Locator);
        CreateForChange(c.Call, "01.12.2026", "10:00:00", c.Locator);
        // Compares two truth values: distance and bearing must both be above zero for JN48QR, and
        // neither may be for JO51.
        EXPECT_EQ(Window->State.DxDistance > 0, c.Distance);
        EXPECT_EQ(Window->State.DxBearing > 0, c.Distance);
        Window.reset();
    }
}

TEST_F(TEntryWindowTest, SettingsQuestionOnClosingIsAskedOnlyOnce) {
    RememberAskedOption = false;
    RememberWindowSettingsOption = false;
    Create(1);
    // The answer is scripted before the reset, because the question comes up while the window is
    // being destroyed.
    Responder.AnswerButton("&Nein");
    Window.reset();
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0],
              "Sollen die Einstellungen des QSO-Eingabefensters und der Kartenanzeige\r\n"
              "zuk\xFCnftig gespeichert werden?\r\n"
              "(bei langsamen Rechnern nicht zu empfehlen)");
    // A No also counts as an answer: the asked flag goes up while the option itself stays off. The
    // second window below therefore closes without a question.
    EXPECT_TRUE(RememberAskedOption);
    EXPECT_FALSE(RememberWindowSettingsOption);
    Create(1);
    Window.reset(); // an unscripted question would fail the test
    EXPECT_EQ(Responder.Texts().size(), 1u);
}

TEST_F(TEntryWindowTest, RunQsoEntryShowsTheWindowModallyAndFreesIt) {
    TForm owner;
    bool seen = false;
    // The callback runs while the window is shown modally. The global pointer has to be looked at
    // there, since it is null again once RunQsoEntry returns.
    Responder.AnswerModal(mrCancel,
                          [&] { seen = LogEingabeZX != nullptr && !LogEingabeZX->State.UpdateMode; });
    RunQsoEntry(owner, 1, false, false);
    EXPECT_TRUE(seen);
    EXPECT_EQ(LogEingabeZX, nullptr);
}

TEST_F(TEntryWindowTest, RunQsoEntryLoadsTheQsoToChange) {
    AddQso("DL2ABC", "01.12.2026", "10:00:00");
    AddQso("DL3XY", "02.12.2026", "11:00:00");
    // The lambda runs first and fetches the reference key of the first QSO in key order.
    // FindQsoByRefKey then makes that QSO the current record, which RunQsoEntry is to load.
    ASSERT_TRUE(FindQsoByRefKey(1, 1, [] {
        std::string key;
        FirstQsoByKey(1, 1, 1);
        QsoRefKey(1, 1, key);
        return key;
    }()));
    std::string expected;
    // The expected call is read from the record just found, so the test does not depend on which
    // of the two QSOs comes first in the key.
    GetQsoField(1, 2, 1, expected);
    TForm owner;
    std::string loaded;
    Responder.AnswerModal(mrCancel, [&] { loaded = LogEingabeZX->State.LoadedCall; });
    RunQsoEntry(owner, 1, true, true);
    EXPECT_EQ(loaded, expected);
}

TEST_F(TEntryWindowTest, OwnLocatorQuestionsAtCreation) {
    // A logbook locator that differs from the settings' is offered for correction.
    PutShortStr(Proj() + 3418, 6, "JN48QR");
    Responder.AnswerButton("&Ja");
    Create(1);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "In den Programm-Optionen ist ein anderer Locator angegeben als in der "
                                    "Logvorgabe. Soll die Logvorgabe angepa\xDF"
                                    "t werden?");
    // After Yes the logbook holds the locator of the settings, here JO62MM. The answer changes the
    // logbook, not the settings.
    EXPECT_EQ(GetShortStr(Proj() + 3418, 6), "JO62MM");
    Window.reset();

    // Without a settings locator the operator is asked to set one; the logbook's stays.
    OwnLocator = "";
    Responder.AnswerButton("&Nein");
    Create(1);
    // The responder keeps its texts across both windows, so the second question is found at index
    // 1.
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[1],
              "In den Programm-Optionen ist kein Locator angegeben. Wollen Sie jetzt diese "
              "Einstellungen \xE4ndern?");
    EXPECT_EQ(GetShortStr(Proj() + 3418, 6), "JO62MM");
}

TEST_F(TEntryWindowTest, EntryAreaWidensWithTheWindow) {
    Create(1);
    // Taken before any resizing, as the reference both for the doubled places and for the way
    // back.
    const int callLeft = Window->ecall.Left(), nameLeft = Window->ename.Left(), qthLeft = Window->eqth.Left();
    // Twice the designed width of 1020, so lefts and widths double: the call field goes from 117
    // to 234, and the pages start at 2 * 790 = 1580. With their width of 460 they end exactly at
    // 2040.
    Window->SetClientSize(2040, 707);
    EXPECT_EQ(Window->ecall.Width(), 234);
    EXPECT_EQ(Window->ecall.Left(), 2 * callLeft);
    EXPECT_EQ(Window->eqth.Left(), 2 * qthLeft);
    EXPECT_EQ(Window->ename.Left(), 2 * nameLeft);
    EXPECT_EQ(Window->ecall.Top(), 19) << "heights and tops stay";
    EXPECT_EQ(Window->pControlWeitere.Left(), 1580);
    EXPECT_EQ(Window->pControlWeitere.Width(), 460);
    // Back to the designed width: the places as designed, without rounding drift.
    Window->SetClientSize(1020, 707);
    EXPECT_EQ(Window->ecall.Width(), 117);
    EXPECT_EQ(Window->ecall.Left(), callLeft);
    EXPECT_EQ(Window->pControlWeitere.Left(), 790);
}

TEST_F(TEntryWindowTest, LowerListButtonsStayAtTheRightEdge) {
    Create(1);
    Window->SetClientSize(1400, 760);
    // The last button ends 5 pixels before the right edge, at 1395 for this width.
    EXPECT_EQ(Window->btnLogbuchSetup.Left() + Window->btnLogbuchSetup.Width(), 1400 - 5);
    EXPECT_LT(Window->btnLogbuchNeu.Left(), Window->btnLogbuchEingang.Left());
    Window.reset();

    ASSERT_TRUE(OpenQsoFileChecked(1, 2));
    Create(4);
    EXPECT_FALSE(Window->btnLogbuchNeu.Visible());
    EXPECT_FALSE(Window->btnLogbuchEingang.Visible());
    Window.reset();
    CloseQsoFileChecked(1, 2);
}

TEST_F(TEntryWindowTest, ActivePageAndLowerChoiceAreKeptInTheLogbook) {
    RememberWindowSettingsOption = true;
    // Set before the window is created, since the stored page and lower choice are taken over at
    // creation when the remembering option is on.
    Proj()[3867] = 3;
    Proj()[4836] = 2; // "Log & Statistik"
    Create(1);
    EXPECT_EQ(Window->pControlWeitere.ActivePage(), &Window->tabStn);
    // The lower choice is stored one higher than the combo's index: the stored 2 selects index 1,
    // and index 3 chosen below is stored as 4.
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 1);
    EXPECT_TRUE(Window->paneluntenrechts.Visible());
    EXPECT_FALSE(Window->btnLEStats.Visible());
    Window->pControlWeitere.SetActivePage(&Window->tabNotiz);
    Window->comboUnten.SetItemIndex(3); // as the operator chooses it
    // The test runs the change handler itself after setting the index, as a choice by hand would
    // do.
    Window->comboUntenChange(&Window->comboUnten);
    Window.reset();
    EXPECT_EQ(Proj()[3867], 2);
    EXPECT_EQ(Proj()[4836], 4);

    // "unten nichts" is not where a new window starts.
    Proj()[4836] = 6;
    Create(1);
    // The stored 6 would be index 5. The window falls back to the list at index 0 even though the
    // remembering option is on.
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 0);
}

TEST_F(TEntryWindowTest, SelectedQsoListRefusesTheSidePanelsItCannotShow) {
    ASSERT_TRUE(OpenQsoFileChecked(1, 2));
    Create(4);
    // The refusal shows a message, so its answer has to be scripted before the choice is applied.
    // Afterwards the combo stands on the list again, not on the refused entry.
    Responder.AnswerIndex(0);
    Window->ApplyLowerChoice(2);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "gew\xFCnschte Aufteilung im LogCheck-Modul nicht verf\xFCgbar.");
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 0);
    EXPECT_FALSE(Window->paneluntenrechts.Visible());
    Window.reset();
    CloseQsoFileChecked(1, 2);
}

TEST_F(TEntryWindowTest, NothingBelowTwiceKeepsTheFirstHeightAndStoresOnce) {
    Create(1);
    // The height to come back to. The second ApplyLowerChoice(5) must not remember the already
    // reduced height, or the return to choice 0 would leave the window small.
    const int height = Window->ClientHeight();
    Window->ApplyLowerChoice(5);
    EXPECT_EQ(Window->ClientHeight(), Window->panelOben.Height());
    EXPECT_EQ(Proj()[4836], 6);
    // Clearing the byte by hand makes a second store visible, because it would turn the 0 back
    // into 6.
    Proj()[4836] = 0;
    Window->ApplyLowerChoice(5);
    EXPECT_EQ(Proj()[4836], 0) << "stored only the first time";
    Window->ApplyLowerChoice(0);
    EXPECT_EQ(Window->ClientHeight(), height);
}

TEST_F(TEntryWindowTest, SmallPanelAndStatisticsPageComeBackOnTheFirstShow) {
    RememberWindowSettingsOption = true;
    Proj()[4838] = 1; // the small map
    Proj()[3867] = 5;
    Proj()[4238] = 255; // statistics on the page "Stat"
    Create(1);
    // The small panel and the statistics page are restored when the window is first shown, so
    // creating it is not enough for the checks below.
    Show();
    EXPECT_TRUE(Window->btnKleinKarte.Down());
    EXPECT_FALSE(Window->btnKleinCluster.Down());
    EXPECT_TRUE(Window->panelKleinKarte.Visible());
    EXPECT_FALSE(Window->panelKleinFlagge.Visible());
    EXPECT_EQ(Window->pControlWeitere.ActivePage(), &Window->tabStat);
    Window.reset();
    // Closing writes the restored choices back unchanged, so they survive another round without
    // the operator touching anything.
    EXPECT_EQ(Proj()[4838], 1);
    EXPECT_EQ(Proj()[3867], 5);
    EXPECT_EQ(Proj()[4238], 255);

    // The reduced layout has no small panel to switch on.
    Proj()[4226] = 2;
    Proj()[4838] = 3;
    Create(1);
    Show();
    EXPECT_FALSE(Window->btnKleinCluster.Down());

    // Without the remembering option the flag comes back.
    Window.reset();
    RememberWindowSettingsOption = false;
    // The layout byte goes back to 0, so the reduced layout cannot be the reason for the missing
    // panel. Only the switched-off option is left to explain it.
    Proj()[4226] = 0;
    Proj()[4838] = 2;
    Create(1);
    Show();
    EXPECT_FALSE(Window->btnKleinSat.Down());
    EXPECT_TRUE(Window->panelKleinFlagge.Visible());
}

TEST_F(TEntryWindowTest, NewEntryPutsTheLowerListOnTheNewestQsoOrLeavesItWhereItIs) {
    // Entered out of date order: the newest QSO by date is not the last one added.
    AddQso("DL1AAA", "10.12.2026", "10:00:00");
    AddQso("DL3CCC", "12.12.2026", "09:00:00");
    AddQso("DL2BBB", "01.12.2026", "08:00:00");
    Create(1);
    // FetchCurrent brings the list's current QSO into the logbook's record buffer, and GetQsoField
    // reads the call from there. The test's own current record is replaced by each call.
    auto listedCall = [this] {
        EXPECT_EQ(Window->BrowLogbuch.FetchCurrent(), 0);
        std::string call;
        GetQsoField(1, 2, 1, call);
        return Trim(call);
    };
    ASSERT_EQ(Window->LowerSortIndex, 1);
    // DL3CCC has the latest date, 12.12., but was added second. A list that simply went to the
    // last record added would show DL2BBB.
    EXPECT_EQ(listedCall(), "DL3CCC");

    // Another sort choice keeps the QSO the operator went to.
    Window->LowerSortIndex = 2;
    // This load only settles the list under the new sort choice. FirstPage then stands for the
    // operator's move, and the second load is the one that must leave the position alone.
    Window->LoadEntry(false, false);
    Window->BrowLogbuch.FirstPage();
    const std::string first = listedCall();
    Window->LoadEntry(false, false);
    EXPECT_EQ(listedCall(), first);
}

TEST_F(TEntryWindowTest, StoredPagesBelowStartWithThePagesNotTheNetList) {
    RememberWindowSettingsOption = true;
    Proj()[4836] = 8; // "QSO-Zusatzfenster"
    Proj()[3853] = 255;
    Create(1);
    // The stored 8 is again one above the index, so it selects index 7, the last of the eight
    // choices.
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 7);
    EXPECT_FALSE(Window->NetListMode());
    EXPECT_TRUE(Window->pControlWeitere.Visible());
    EXPECT_EQ(Window->comboUnten.Items().size(), 8u);

    // Without the logbook's consent to the lower right the list comes back.
    Window.reset();
    Proj()[4836] = 8;
    Proj()[3853] = 0;
    Create(1);
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 0);
}

TEST_F(TEntryWindowTest, NewFromTheListKeepsItsSortChoice) {
    AddQso("DL1AAA", "10.12.2026", "10:00:00");
    AddQso("DL3CCC", "12.12.2026", "09:00:00");
    AddQso("DL2BBB", "01.12.2026", "08:00:00");
    Create(1);
    Window->BrowLogbuch.SortCombo.SetItemIndex(1);
    // Setting the combo's index does not sort by itself; this call applies the choice to the list.
    ApplyBrowSort(Window->BrowLogbuch);
    const uint16_t keyNr = Window->BrowLogbuch.GetKeyNr();
    Window->BrowLogbuch.FirstPage();
    const std::string key = Window->BrowLogbuch.GetCurrentKey();
    // Starts a new entry from the list. Under sort index 1 that would move the list to the newest
    // QSO, so the key number and current key taken above must come through unchanged.
    Window->btnLogbuchNeuClick(&Window->btnLogbuchNeu);
    // LowerSortIndex counts from 1 and the combo from 0, so combo index 1 belongs to 2.
    EXPECT_EQ(Window->LowerSortIndex, 2);
    EXPECT_EQ(Window->BrowLogbuch.SortCombo.ItemIndex(), 1);
    EXPECT_EQ(Window->BrowLogbuch.GetKeyNr(), keyNr);
    EXPECT_EQ(Window->BrowLogbuch.GetCurrentKey(), key);
}

TEST_F(TEntryWindowTest, SelectedQsoListHasNoSatelliteOrClusterButtons) {
    RememberWindowSettingsOption = true;
    ASSERT_TRUE(OpenQsoFileChecked(1, 2));
    for (const uint8_t stored : {0, 1, 3}) {
        Proj()[4838] = stored;
        Create(4);
        Show();
        EXPECT_FALSE(Window->btnKleinSat.Visible()) << int(stored);
        EXPECT_FALSE(Window->btnKleinCluster.Visible()) << int(stored);
        EXPECT_TRUE(Window->btnKleinKarte.Visible());
        EXPECT_EQ(Window->btnKleinKarte.Down(), stored == 1);
        Window.reset();
        // Only the map choice survives closing. A stored 3 cannot be shown on this list and is
        // written back as 0.
        EXPECT_EQ(Proj()[4838], stored == 1 ? 1 : 0);
    }
    CloseQsoFileChecked(1, 2);
}
