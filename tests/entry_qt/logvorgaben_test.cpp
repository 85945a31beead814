// The log presets: the dialog "Log-Vorgabeoptionen", the named sets of QV3LOGV, the start values of
// a new entry (shown once, never over what the operator typed) and QSOs typed with a chosen set.
#include "tests/entry_qt/entry_window_fixture.h"

#include "datafiles/catalogsettings.h"
#include "datafiles/real48.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "entry/logvorgaben.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the preset tests with the own country prefix DL, because the dialog allows the DOK
// restriction there but locks it for OE. The prefix is a global, so it is saved before each test
// and put back after it.
class TLogPresetsTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        // A fatal failure in the base class only leaves that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure()) return;
        SavedDxcc = OwnDxccPrefix;
        OwnDxccPrefix = "DL";
    }
    void TearDown() override {
        // The dialog goes before the window, since the window can be its owner, and the preset
        // file is closed once both are gone. The base class clears up last.
        Dialog.reset();
        Window.reset();
        CloseAll(LogPresetFile, CloseLogPresetFile);
        OwnDxccPrefix = SavedDxcc;
        TEntryWindowTest::TearDown();
    }

    // The project record as stored in the file.
    static std::vector<uint8_t> StoredProject() {
        // ReadFind reads into the same buffer that Proj() points to. The working record is
        // therefore set aside and copied back afterwards, so callers can compare stored and
        // unsaved values without losing the latter.
        std::vector<uint8_t> current(Proj(), Proj() + ProjectFixedLength);
        ProjectFile->ReadFind(1, LongToKey5(CurrentProject->ProjectNumber));
        std::vector<uint8_t> stored(Proj(), Proj() + ProjectFixedLength);
        std::memcpy(Proj(), current.data(), current.size());
        return stored;
    }

    void Type(TkdEdit& field, const std::string& text) {
        if (!field.Focused()) field.SetFocus();
        field.SetText(text);
        // KeyDown takes the key by reference, hence the variable. The Down key leaves the field,
        // which runs its exit handling, and processEvents lets the focus change finish.
        uint16_t key = VK_DOWN;
        field.KeyDown(key, 0);
        QApplication::processEvents();
    }

    std::unique_ptr<TEingabeLogVorgabe> Dialog;
    std::string SavedDxcc;
};

} // namespace

TEST_F(TLogPresetsTest, PresetFrequencyIsTakenAsTypedOrRefused) {
    struct {
        const char* Typed;
        bool Accepted;
        const char* After;
    } cases[] = {
        {"14.2", true, "14.2"}, {"20", true, "20"}, {"0", true, "0"}, {"", true, ""}, {"5", false, "0"}};
    for (const auto& c : cases) {
        // Only a refusal shows a message, so an answer is scripted for that case alone.
        if (!c.Accepted) Responder.AnswerIndex(0);
        // A copy, because the check also corrects its argument: the refused "5" comes back as "0",
        // while accepted texts stay as typed.
        std::string typed = c.Typed;
        EXPECT_EQ(CheckPresetFrequency(typed), c.Accepted) << c.Typed;
        EXPECT_EQ(typed, c.After) << c.Typed;
    }
    // One text for all five cases shows that the accepted ones stayed silent. The literal is split
    // after \xDF because the following "e" would be read as another hex digit.
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Frequenz au\xDF"
                                                          "erhalb Radioamateurband"});

    // The dialog's field: left with 5 it shows 0, and 0 is stored.
    Dialog = std::make_unique<TEingabeLogVorgabe>(nullptr);
    Dialog->eFreq1.SetText("5");
    Responder.AnswerIndex(0);
    Dialog->eFreq1Exit(&Dialog->eFreq1);
    EXPECT_EQ(Dialog->eFreq1.Text(), "0");
    Dialog->eFreq1.SetText("20");
    Dialog->eFreq1Exit(&Dialog->eFreq1);
    Dialog->btnUebernahmeClick(&Dialog->btnUebernahme);
    // The frequency is stored as a six-byte real, which holds 20 exactly.
    EXPECT_DOUBLE_EQ(Real48ToDouble(Proj() + 3289), 20.0);
}

TEST_F(TLogPresetsTest, EndTimeAndDokRestrictionAsWritten) {
    // Without the first flag the byte is 0 whatever the rest says, and with both flags it is 99.
    // Only the first flag alone passes the minutes through, here 5, which leaves 1 to 98 for real
    // durations.
    EXPECT_EQ(EndTimeByte(false, true, 5), 0);
    EXPECT_EQ(EndTimeByte(true, true, 5), 99);
    EXPECT_EQ(EndTimeByte(true, false, 5), 5);

    // A duration within 1 to 98, so the dialog opens with the box checked and 10 as the offset.
    // Unchecking it below must turn the byte into 0, in the working record and in the file.
    Proj()[3535] = 10;
    Proj()[3636] = 2;
    Dialog = std::make_unique<TEingabeLogVorgabe>(nullptr);
    EXPECT_TRUE(Dialog->cbEndzeitAuto.Checked());
    EXPECT_EQ(Dialog->eOffset.Text(), "10");
    EXPECT_EQ(Dialog->rDOK.ItemIndex(), 2);
    Dialog->cbEndzeitAuto.SetChecked(false);
    Dialog->btnUebernahmeClick(&Dialog->btnUebernahme);
    EXPECT_EQ(Proj()[3535], 0);
    EXPECT_EQ(StoredProject()[3535], 0);
    Dialog.reset();

    // Another own country: no restriction, and it cannot be chosen.
    OwnDxccPrefix = "OE";
    Dialog = std::make_unique<TEingabeLogVorgabe>(nullptr);
    EXPECT_EQ(Dialog->rDOK.ItemIndex(), 0);
    EXPECT_EQ(Dialog->rDOK.Items()[0], "keine Einschr\xE4nkungen");
    EXPECT_FALSE(Dialog->rDOK.Enabled());
    // The project still holds the restriction 2 from the first part, so showing 0 is not enough:
    // storing has to overwrite it.
    Dialog->btnOKClick(&Dialog->btnOK);
    EXPECT_EQ(StoredProject()[3636], 0);
}

TEST_F(TLogPresetsTest, ChoosingASetCopiesTheWholeAreaWrittenOnlyWithOk) {
    ASSERT_TRUE(OpenLogPresetFile());
    // A set whose every byte is known.
    std::vector<uint8_t> set(LogPresetAreaSize);
    // The pattern runs 3, 10, 17 and so on, wrapping from 255 at i = 36 to 6 at i = 37. It repeats
    // only after 256 bytes, so a copy shifted by a few bytes would not match.
    for (size_t i = 0; i < set.size(); ++i)
        set[i] = static_cast<uint8_t>(i * 7 + 3);
    // StoreLogPresetSet takes its values from the project record. The area is therefore saved,
    // filled with the pattern for the store and then put back, so the pattern can return only
    // through the dialog.
    std::vector<uint8_t> original(Proj() + 3237, Proj() + 3237 + LogPresetAreaSize);
    std::memcpy(Proj() + 3237, set.data(), set.size());
    ASSERT_TRUE(StoreLogPresetSet("Contest"));
    std::memcpy(Proj() + 3237, original.data(), original.size());
    ASSERT_TRUE(WriteCurrentProject());
    EXPECT_EQ(LogPresetSetNames(), std::vector<std::string>{"Contest"});

    Dialog = std::make_unique<TEingabeLogVorgabe>(nullptr);
    ASSERT_EQ(Dialog->lbSets.Items(), std::vector<std::string>{"Contest"});
    // Choosing a set first stores the current settings under the name in this field, so a name
    // other than "Contest" keeps the pattern set from being overwritten.
    Dialog->eName.SetText("Standard");
    Dialog->lbSets.SetItemIndex(0);
    Dialog->btnEAuswahlClick(&Dialog->btnEAuswahl);
    // The current settings went under the current name first.
    EXPECT_EQ(LogPresetSetNames(), (std::vector<std::string>{"Contest", "Standard"}));
    EXPECT_EQ(Dialog->eName.Text(), "Contest");
    EXPECT_EQ(CurrentLogPresetName(), "Contest");
    std::vector<uint8_t> area(Proj() + 3237, Proj() + 3237 + LogPresetAreaSize);
    // The set's name came along with it; the first four bytes are the set record's own header.
    std::memcpy(set.data() + LogPresetNameOffset, area.data() + LogPresetNameOffset, 31);
    // The name takes 31 bytes, a length byte and up to 30 characters, which is why 31 were copied
    // but the limit here is 30.
    EXPECT_EQ(GetShortStr(area.data() + LogPresetNameOffset, 30), "Contest");
    EXPECT_EQ(std::vector<uint8_t>(area.begin() + 4, area.end()),
              std::vector<uint8_t>(set.begin() + 4, set.end()));
    // Not in the file until "OK".
    const std::vector<uint8_t> before = StoredProject();
    EXPECT_NE(std::vector<uint8_t>(before.begin() + 3237, before.begin() + 4822), area);
    // The set brings another layout: on this small screen it needs the entry opened again.
    ASSERT_LT(ScreenWidth(), 1100);
    Responder.AnswerIndex(0);
    Dialog->btnOKClick(&Dialog->btnOK);
    EXPECT_EQ(
        Responder.Texts().back(),
        "Um die \xC4nderung des Fenster-Layouts zu aktivieren, mu\xDF die Funktion \"QSO && QSL\" beendet "
        "und erneut aufgerufen werden.");
    const std::vector<uint8_t> stored = StoredProject();
    // This copy of the current set's name lies outside the preset area, so copying the area alone
    // would not bring it into the file.
    EXPECT_EQ(GetShortStr(stored.data() + 11198, 30), "Contest");
}

TEST_F(TLogPresetsTest, EscapeAsksAndNoGivesBackWhatWasNotWritten) {
    ASSERT_TRUE(OpenLogPresetFile());
    PutShortStr(Proj() + 3308, 6, "SSB");
    ASSERT_TRUE(StoreLogPresetSet("FM-Runde"));
    // The set now holds SSB while the project, in memory and in the file, holds CW. The mode alone
    // tells which of them is in effect.
    PutShortStr(Proj() + 3308, 6, "CW");
    ASSERT_TRUE(WriteCurrentProject());

    Dialog = std::make_unique<TEingabeLogVorgabe>(nullptr);
    Dialog->lbSets.SetItemIndex(0);
    Dialog->btnEAuswahlClick(&Dialog->btnEAuswahl);
    // Choosing a set changes the working record at once, before anything is confirmed. That is why
    // a No has to undo it.
    EXPECT_EQ(GetShortStr(Proj() + 3308, 6), "SSB");
    Responder.AnswerButton("&Nein");
    uint16_t key = VK_ESCAPE;
    Dialog->FormKeyDown(Dialog.get(), key, 0);
    EXPECT_EQ(Responder.Texts().back(), "LogVorgaben speichern?");
    EXPECT_EQ(Dialog->ModalResult(), mrCancel);
    Dialog.reset();
    // Checked after the dialog is gone: the working record has the file's CW again.
    EXPECT_EQ(GetShortStr(Proj() + 3308, 6), "CW");

    // Yes stores like "OK".
    Dialog = std::make_unique<TEingabeLogVorgabe>(nullptr);
    Dialog->eMode.SetText("RTTY");
    Responder.AnswerButton("&Ja");
    // Set anew because the handler gets the key by reference and may have changed it on the first
    // press.
    key = VK_ESCAPE;
    Dialog->FormKeyDown(Dialog.get(), key, 0);
    EXPECT_EQ(Dialog->ModalResult(), mrOk);
    Dialog.reset();
    EXPECT_EQ(GetShortStr(StoredProject().data() + 3308, 6), "RTTY");
}

TEST_F(TLogPresetsTest, DeletingASetAsksAndSelectsTheLast) {
    ASSERT_TRUE(OpenLogPresetFile());
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(StoreLogPresetSet(name));
    Dialog = std::make_unique<TEingabeLogVorgabe>(nullptr);
    // Index 1 is "B". Once it is deleted, "C" moves up to index 1, which is then the last entry.
    Dialog->lbSets.SetItemIndex(1);
    Responder.AnswerButton("&Ja");
    Dialog->btnELoeschenClick(&Dialog->btnELoeschen);
    EXPECT_EQ(Responder.Texts().back(), "Markierte Einstellung l\xF6schen?");
    EXPECT_EQ(Dialog->lbSets.Items(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Dialog->lbSets.ItemIndex(), 1);
    EXPECT_EQ(LogPresetSetNames(), (std::vector<std::string>{"A", "C"}));
}

// ---- start values of a new entry ----

TEST_F(TLogPresetsTest, ValuesTypedBeforeTheCallStay) {
    PutShortStr(Proj() + 3308, 6, "SSB"); // preset mode
    PutShortStr(Proj() + 3315, 10, "59"); // preset report sent
    DoubleToReal48(14.2, Proj() + 3289);  // preset frequency
    Proj()[3863] = 255;                   // keep the start time
    // Seconds since midnight, 10 * 3600 = 36000, as a four-byte integer. It is copied bytewise
    // because the record is a plain byte area and the offset is not aligned.
    int32_t start = 10 * 3600;
    std::memcpy(Proj() + 3281, &start, 4); // preset start 10:00
    Create();
    Show();
    EXPECT_EQ(Window->eMode.Text(), "SSB");
    EXPECT_EQ(Window->ersts.Text(), "59");
    EXPECT_EQ(Window->eutcf.Text(), "10:00");

    Type(Window->eMode, "FM");
    Type(Window->ersts, "57");
    Type(Window->efreq1, "7.05");
    Type(Window->edate, "12.12.2026");
    Type(Window->eutcf, "08:15");
    // Leaving one more field gives the presets another chance to come back over the typed values,
    // which the checks below rule out.
    Type(Window->ename, "Hans");
    EXPECT_EQ(Window->eMode.Text(), "FM");
    EXPECT_EQ(Window->ersts.Text(), "57");
    double freq = 0;
    // Compared as a number, so the way the field formats its text does not matter.
    Window->efreq1.GetValue(freq);
    EXPECT_DOUBLE_EQ(freq, 7.05);
    EXPECT_EQ(Window->edate.Text(), "12.12.2026");
    EXPECT_EQ(Window->eutcf.Text(), "08:15");

    // F2 stamps now; the kept start time does not come back at the next field exit.
    SetClock(2026, 12, 13, 17, 42, 0);
    Window->btnDatumClick(&Window->btnDatum);
    Type(Window->ename, "Hans");
    EXPECT_EQ(Window->eutcf.Text(), "17:42");

    // The next new entry starts with the presets again.
    Window->LoadEntry(false, false);
    EXPECT_EQ(Window->eMode.Text(), "SSB");
}

TEST_F(TLogPresetsTest, PresetsChangedInTheDialogFillOnlyEmptyFields) {
    Create();
    Show();
    Type(Window->ersts, "57");
    // The window is the dialog's owner here, and the accepted presets have to reach the entry open
    // in it.
    Dialog = std::make_unique<TEingabeLogVorgabe>(Window.get());
    Dialog->eMode.SetText("CW");
    Dialog->eRSTs.SetText("599");
    Dialog->btnOKClick(&Dialog->btnOK);
    EXPECT_EQ(Window->eMode.Text(), "CW");
    // The preset report 599 does not replace the typed 57, while the mode field was still empty
    // and took CW.
    EXPECT_EQ(Window->ersts.Text(), "57");
}

// With a chosen set, QSOs typed through the window carry its values, and the lower list follows.
TEST_F(TLogPresetsTest, FiftyQsosTypedWithAChosenSetCarryItsValues) {
    ASSERT_TRUE(OpenLogPresetFile());
    PutShortStr(Proj() + 3308, 6, "CW");
    PutShortStr(Proj() + 3315, 10, "599");
    PutShortStr(Proj() + 3326, 10, "579");
    PutShortStr(Proj() + 4125, 100, "Fieldday");
    DoubleToReal48(7.025, Proj() + 3289);
    // The date and time switches lie within the preset area too, so they are stored with the set
    // and come back when it is chosen.
    Proj()[3533] = 255;
    Proj()[3534] = 255;
    ASSERT_TRUE(StoreLogPresetSet("Fieldday"));
    // Clears the area in the working record and then writes it to the file. The values expected
    // later can now come only from the chosen set.
    std::memset(Proj() + 3237, 0, LogPresetAreaSize);
    ASSERT_TRUE(WriteCurrentProject());

    Create(1);
    Show();
    // Scripted before the click, because btnLogVorgabeClick shows the dialog modally and returns
    // only after it closes. The callback reaches the dialog through its Active pointer and works
    // it as the operator would.
    Responder.AnswerModal(mrOk, [] {
        TEingabeLogVorgabe* d = TEingabeLogVorgabe::Active;
        ASSERT_NE(d, nullptr);
        d->lbSets.SetItemIndex(0);
        d->btnEAuswahlClick(&d->btnEAuswahl);
        d->btnOKClick(&d->btnOK);
    });
    Window->btnLogVorgabeClick(&Window->btnLogVorgabe);
    EXPECT_EQ(CurrentLogPresetName(), "Fieldday");

    for (int i = 0; i < 50; ++i) {
        SetClock(2026, 12, 13, 8 + i / 60, i % 60, 0);
        // The remainder and the quotient by 9 together give each i its own call: 49 gives 4 and 5
        // and so "DL5AFE". A repeated call would let the grid search below find an older QSO.
        const std::string call = "DL" + std::to_string(i % 9 + 1) + "A" +
                                 std::string(1, static_cast<char>('A' + i / 9)) +
                                 std::string(1, static_cast<char>('A' + i % 9));
        Type(Window->ecall, call);
        // Only call and name are typed. Mode, reports, remarks, frequency and date have to come
        // from the set, also for the entries that follow a save.
        Type(Window->ename, "Op" + std::to_string(i));
        uint16_t key = VK_F10;
        Window->FormKeyDown(Window.get(), key, 0);
        QApplication::processEvents();
        ASSERT_EQ(QsoCount(1, 1), i + 1) << call;
        // The lower list shows the saved QSO.
        bool shown = false;
        // Searches every cell, so the test depends neither on the column of the call nor on the
        // row the list stands on.
        for (int row = 0; row < Window->BrowLogbuch.Grid.RowCount(); ++row)
            for (int col = 0; col < Window->BrowLogbuch.Grid.ColCount(); ++col)
                shown = shown || Window->BrowLogbuch.Grid.Cells(col, row) == call;
        EXPECT_TRUE(shown) << call;
    }

    int seen = 0;
    for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
        std::string mode, rsts, rstr, remarks, freq, date;
        GetQsoField(1, 16, 1, mode);
        GetQsoField(1, 30, 1, rsts);
        GetQsoField(1, 31, 1, rstr);
        GetQsoField(1, 29, 1, remarks);
        GetQsoField(1, 18, 1, freq);
        GetQsoField(1, 1, 1, date);
        EXPECT_EQ(mode, "CW");
        EXPECT_EQ(rsts, "599");
        EXPECT_EQ(rstr, "579");
        EXPECT_EQ(remarks, "Fieldday");
        EXPECT_DOUBLE_EQ(StrToReal(freq), 7.025);
        EXPECT_EQ(date, "13.12.2026");
        ++seen;
    }
    // Guards against a loop that ends early or never runs, in which case the checks inside it
    // would prove little or nothing.
    EXPECT_EQ(seen, 50);
}
