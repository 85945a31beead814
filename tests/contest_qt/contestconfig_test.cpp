// The configuration form of a general contest log offscreen: the save checks in their order, the
// period of a new log and the time windows of the categories, the town line and the own postcode, the
// district question, and what a cancelled form leaves behind.
#include "contest/contestconfig.h"
#include "contest/contestedition.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/setuprec.h"
#include "engine/opdate.h"
#include "platform/vcl/keys.h"
#include "tests/contest/contest_fixture.h"

#include <memory>

namespace {

// Drives the form without an event loop: a test sets control texts and calls the click, enter,
// exit and key handlers itself, then reads the result from the form, the header buffer and the
// record counts. Dialog answers have to be queued at Responder before the handler that raises the
// dialog runs. The global own-station values are emptied before and after each test, because a
// save writes to them and a new form starts from them.
class TContestConfigTest : public TContestFilesTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    void SetUp() override {
        TContestFilesTest::SetUp();
        if (HasFatalFailure()) return;
        OwnCall.clear();
        OwnLocator.clear();
        OwnName.clear();
        SwlNumber.clear();
    }
    void TearDown() override {
        // The form is destroyed before the base class tears down, so that it doesn't outlive the
        // files it works on.
        Form.reset();
        OwnCall.clear();
        OwnLocator.clear();
        OwnName.clear();
        SwlNumber.clear();
        TContestFilesTest::TearDown();
    }

    TEingContestStd& Open(ContestCode code, bool existing = false, bool afterRun = false) {
        // The new form is constructed before the assignment destroys the old one, so for a moment
        // both exist. A reference from an earlier Open dangles afterwards, which is why the tests
        // keep it in a block of its own.
        Form = std::make_unique<TEingContestStd>(existing, afterRun, code);
        return *Form;
    }

    // The settings record as the form left it.
    static TSetupRecord StoredSetup() {
        // Value-initialised, so a missing first record gives back empty fields. The record is
        // copied out before the file is closed. The checks are EXPECT because ASSERT can't be used
        // in a function that returns a value.
        TSetupRecord record{};
        EXPECT_TRUE(OpenSetupFile());
        SetupFile->ReadFirst(1);
        if (DbShellStatus == 0) record = *SetupBuffer;
        CloseSetupFile();
        return record;
    }

    // Has to run before Open, as the form presets its district answer from the stored DOK. It adds
    // a record and doesn't look for an existing one.
    static void StoreSetupDok(const std::string& dok) {
        ASSERT_TRUE(OpenSetupFile());
        SetupFile->ClearRecord();
        SetFieldStr(SetupBuffer->OwnDok, dok);
        SetupFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSetupFile();
    }

    static int32_t Headers() { return ContestHeaderFile->RecordCount(); }

    std::unique_ptr<TEingContestStd> Form;
};

} // namespace

TEST_F(TContestConfigTest, SaveChecksComeInTheirOrderAndEachStopsTheSave) {
    TEingContestStd& f = Open('B');
    // Category 2 of code 'B' sends the own locator, so the locator is needed.
    f.eteilnahmeart.SetItemIndex(1);
    // Emptied on purpose so that the DOK question further down is raised.
    f.eDOK.SetText("");
    // The steps build on each other: the form keeps what earlier steps filled in, so each click
    // gets one check further. Reordering the table would break the expected messages.
    struct TStep {
        std::function<void()> Fill; // makes the previous check pass
        const char* Message;
    };
    const TStep steps[] = {
        {[] {}, "Eingabe eines Contest-Namens notwendig."},
        {[&] { f.eName.SetText("BWA 2005"); }, "Angabe der Postleitzahl und des Ortes notwendig."},
        {[&] { f.ePLZ.SetText("70173"); }, "Angabe des Standortlocators notwendig."},
    };
    // The first round clicks on the form as opened. Texts() collects the messages of the whole
    // test, hence back() for the one just shown.
    for (const TStep& step : steps) {
        step.Fill();
        Responder.AnswerButton("OK");
        EXPECT_FALSE(f.btnOKClick(&f.btnOK));
        EXPECT_EQ(Responder.Texts().back(), step.Message);
    }
    f.eLoc.SetText("jn48ot");
    EXPECT_EQ(f.eLoc.Text(), "JN48OT");
    // Unlike the checks before it, the missing DOK is a question. No stops the save here; Yes lets
    // it run on to the missing call, so the next click needs two answers queued in the order of
    // the dialogs.
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(Responder.Texts().back(), "Kein DOK angegeben. Trotzdem weiter?");
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    EXPECT_FALSE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(Responder.Texts().back(), "Eingabe des Rufzeichens notwendig.");
    // Five refused clicks so far, and none may have left a header record.
    EXPECT_EQ(Headers(), 0);

    // A listener number stands in for the call.
    f.eSWL.SetText("DE-1234");
    // With a DOK present the question is not raised, so no answer is queued for this click.
    f.eDOK.SetText("P01");
    EXPECT_TRUE(f.btnOKClick(&f.btnOK));
    // A plain save closes with mrCancel although it succeeded; the start button's mrOk is what
    // tells the two apart.
    EXPECT_EQ(f.ModalResult(), mrCancel);
    EXPECT_EQ(Headers(), 1);
    EXPECT_EQ(ContestConfigFile->RecordCount(), 1);
    // Header and configuration are separate records that belong together by their LogNumber.
    EXPECT_EQ(ContestConfigRec().LogNumber, ContestHeaderRec().LogNumber);
    // Category counts from 1, the list from 0: index 1 was chosen above.
    EXPECT_EQ(ContestHeaderRec().Category, 2);
    EXPECT_EQ(FieldStr(ContestHeaderRec().OwnDok), "P01");
    EXPECT_EQ(OwnLocator, "JN48OT");
    // The form was opened with existing = false; the save turns it into the form of a stored log,
    // and the next save must not add a second header.
    EXPECT_TRUE(f.Existing());

    // A second save updates instead of adding; "Contest starten" ends with OK.
    f.btnstartClick(&f.btnstart);
    EXPECT_EQ(f.ModalResult(), mrOk);
    EXPECT_EQ(Headers(), 1);
}

TEST_F(TContestConfigTest, NoCategoryIsTheLastCheckAndASilentSaveChecksNothing) {
    // Set before Open, because the form fills its call field from OwnCall.
    OwnCall = "DL1ABC";
    TEingContestStd& f = Open('T');
    f.eName.SetText("Thueringen");
    f.ePLZ.SetText("99084");
    f.eDOK.SetText("X01");
    // Just one answer is queued: code 'T' with no category chosen asks for no locator, and the
    // missing category is the only message.
    Responder.AnswerButton("OK");
    EXPECT_FALSE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(Responder.Texts().back(), "Sie haben keine Teilnahmeart angegeben.");
    EXPECT_EQ(f.eCall.Text(), "DL1ABC");

    // Silent: no message, and a new log is not stored before a checked save.
    f.eName.SetText("");
    const size_t shown = Responder.Texts().size();
    // A null sender makes the save silent. The name was emptied just before, so a checked save
    // would have had something to complain about.
    EXPECT_FALSE(f.btnOKClick(nullptr));
    EXPECT_EQ(Responder.Texts().size(), shown);
    EXPECT_EQ(Headers(), 0);
}

TEST_F(TContestConfigTest, ACategoryClickOnANewLogStoresNothingUntilACheckedSave) {
    OwnCall = "DL1ABC";
    TEingContestStd& f = Open('T');
    f.eteilnahmeart.SetItemIndex(0);
    // The click reaches the header buffer at once, index 0 as category 1, while the file still
    // holds no record.
    EXPECT_EQ(ContestHeaderRec().Category, 1);
    EXPECT_EQ(Headers(), 0);
    // Escape, "Änderungen übernehmen?" No: closes without saving; nothing is left behind.
    Responder.AnswerButton("&Nein");
    uint16_t key = VK_ESCAPE;
    f.FormKeyDown(&f, key, 0);
    // The key is passed by reference; zero means the form has used it up.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(f.ModalResult(), mrCancel);
    EXPECT_EQ(Headers(), 0);
    EXPECT_EQ(Responder.Texts().back(), "\xC4nderungen \xFC"
                                        "bernehmen?");
}

TEST_F(TContestConfigTest, NewLogTakesThePeriodAndACategoryWindowSparesHandTypedFields) {
    OwnCall = "DL1ABC";
    // This year's fourth Saturday of March, as the contest's 26.03.2005 was.
    int day = 0, month = 0, year = 0;
    // The form offers dates of the current year, so the expected day is computed from today
    // instead of being fixed.
    DecodeDayNumber(TodayDayNumber(), day, month, year);
    int saturday = 22;
    // The days 22 to 28 contain every weekday exactly once, so the search ends by the 28th. For
    // 2005 it starts on Tuesday the 22nd and stops at the 26th. Comparing with a known Saturday
    // avoids relying on how WeekdayOfDMY numbers the days.
    while (WeekdayOfDMY(saturday, 3, year) != WeekdayOfDMY(26, 3, 2005))
        ++saturday;
    const std::string contestDay = FormatDMYPicture("dd.mm.yyyy", saturday, 3, year);
    TEingContestStd& f = Open('B');
    EXPECT_EQ(f.eDatumvon.Text(), contestDay);
    EXPECT_EQ(f.eDatumbis.Text(), contestDay);
    EXPECT_EQ(f.eZeitvon.Text(), "07:00");
    EXPECT_EQ(f.eZeitbis.Text(), "12:00");
    EXPECT_EQ(ContestHeaderRec().ContestCode, 'B');
    EXPECT_EQ(ContestHeaderRec().AutoDate, 255);
    EXPECT_EQ(ContestHeaderRec().EntrantKind, 'D');

    // The start time typed by hand: completed and marked.
    f.ePeriodEnter(&f.eZeitvon);
    // Enter and exit are called by hand around the edit, since the exit handler marks a field only
    // if its text changed in between.
    f.eZeitvon.SetText("815");
    f.ePeriodExit(&f.eZeitvon);
    EXPECT_EQ(f.eZeitvon.Text(), "08:15");
    EXPECT_EQ(ContestHeaderRec().DateEditedFlags, 4);
    // Leaving a field unchanged marks nothing.
    f.ePeriodEnter(&f.eDatumvon);
    f.ePeriodExit(&f.eDatumvon);
    EXPECT_EQ(ContestHeaderRec().DateEditedFlags, 4);

    // Category 2 ("2. 144 MHz") has time window 2, 09:00-11:00.
    f.eteilnahmeart.SetItemIndex(1);
    // The window would set 09:00 to 11:00. The end time follows, from 12:00 to 11:00, but the
    // start stays at 08:15 because it was marked as typed by hand.
    EXPECT_EQ(f.eDatumvon.Text(), contestDay);
    EXPECT_EQ(f.eZeitvon.Text(), "08:15");
    EXPECT_EQ(f.eZeitbis.Text(), "11:00");
    // Its modes: only SSB and CW can be the start mode.
    EXPECT_TRUE(f.rssb.Enabled());
    EXPECT_TRUE(f.rcw.Enabled());
    EXPECT_FALSE(f.rFM.Enabled());
    EXPECT_FALSE(f.rPR.Checked());
}

TEST_F(TContestConfigTest, ASavedCategoryCannotBeChangedOnReopening) {
    OwnCall = "DL1ABC";
    {
        // The block ends the use of this reference before the second Open replaces the form.
        TEingContestStd& f = Open('T');
        EXPECT_TRUE(f.eteilnahmeart.Enabled());
        f.eName.SetText("Thueringen");
        f.ePLZ.SetText("99084");
        f.eDOK.SetText("X01");
        f.eteilnahmeart.SetItemIndex(2);
        // ASSERT, because everything after it depends on a stored log.
        ASSERT_TRUE(f.btnOKClick(&f.btnOK));
    }
    // Open gets no log number; the test relies on the header record that the save above left
    // behind.
    TEingContestStd& f = Open('T', true);
    EXPECT_FALSE(f.eteilnahmeart.Enabled());
    EXPECT_EQ(f.eteilnahmeart.ItemIndex(), 2);
    EXPECT_EQ(f.eName.Text(), "Thueringen");
    EXPECT_EQ(f.Caption(), "\"" + f.Definition().ContestName + "\"  Contest-Konfiguration");
    // After a run: the quoted name alone, no start button.
    TEingContestStd after(true, true, 'T');
    // This form stands beside the one held by Form, so its result doesn't come from replacing that
    // one.
    EXPECT_EQ(after.Caption(), "\"" + after.Definition().ContestName + "\"");
    EXPECT_FALSE(after.btnstart.Visible());
}

TEST_F(TContestConfigTest, TownLineAndOwnPostcode) {
    // The two functions read the line differently. StdConfigPostcode takes the first five
    // characters whatever they are, so "Musterstadt" gives "Muste". The split takes the leading
    // digits in full, "1234567", and without digits the whole line is the town.
    const struct {
        const char* TownLine;
        const char* Postcode;
        const char* Plz;
        const char* Ort;
    } cases[] = {
        {"12345 Musterstadt", "12345", "12345", "Musterstadt"},
        {"1234567 Bad Nirgendwo", "12345", "1234567", "Bad Nirgendwo"},
        {"Musterstadt", "Muste", "", "Musterstadt"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StdConfigPostcode(c.TownLine), c.Postcode) << c.TownLine;
        std::string plz, ort;
        StdConfigSplitTownLine(c.TownLine, plz, ort);
        EXPECT_EQ(plz, c.Plz) << c.TownLine;
        EXPECT_EQ(ort, c.Ort) << c.TownLine;
    }

    OwnCall = "DL1ABC";
    {
        TEingContestStd& f = Open('T');
        f.eName.SetText("Thueringen");
        f.ePLZ.SetText("99084");
        f.eOrt.SetText("Erfurt");
        f.eDOK.SetText("X01");
        f.eteilnahmeart.SetItemIndex(0);
        ASSERT_TRUE(f.btnOKClick(&f.btnOK));
        EXPECT_EQ(FieldStr(ContestHeaderRec().OwnPostcode), "99084");
    }
    // The setup record holds postcode and town in one line, joined from the two fields; the
    // reopened form below splits it again, so this covers the round trip.
    EXPECT_EQ(FieldStr(StoredSetup().OwnTown), "99084 Erfurt");
    EXPECT_EQ(FieldStr(StoredSetup().OwnDok), "X01");
    TEingContestStd& f = Open('T', true);
    EXPECT_EQ(f.ePLZ.Text(), "99084");
    EXPECT_EQ(f.eOrt.Text(), "Erfurt");
    EXPECT_EQ(f.eDOK.Text(), "X01");
}

TEST_F(TContestConfigTest, DistrictQuestionOfCodeUIsPresetByTheOwnDokAndStaysYes) {
    // "Z44" counts as a DOK of the district and so presets Yes; it is stored first because the
    // form reads it when opened.
    StoreSetupDok("Z44");
    TEingContestStd& f = Open('U');
    EXPECT_TRUE(f.GroupFrage.Visible());
    EXPECT_EQ(f.lFrage.Caption(), "Teilnehmer aus Distrikt U?");
    EXPECT_TRUE(f.eHMja.Checked());
    f.eDOK.SetText("b01");
    // The typed DOK is in the header buffer in upper case without any save. "B01" is no district
    // DOK, yet the answer stays Yes: a later change of the DOK doesn't take it back.
    EXPECT_EQ(FieldStr(ContestHeaderRec().OwnDok), "B01");
    EXPECT_TRUE(f.eHMja.Checked());

    for (const char* dok : {"U01", "BBT", "DB0", "Z16"})
        EXPECT_TRUE(StdConfigDistrictDok(dok)) << dok;
    // The test is case-sensitive, "u01" fails where "U01" passes; the form's field turns its input
    // into upper case itself.
    for (const char* dok : {"", "B01", "Z45", "u01"})
        EXPECT_FALSE(StdConfigDistrictDok(dok)) << dok;
}

TEST_F(TContestConfigTest, ScoreTotals) {
    // StdConfigScore works on plain records in memory, so no form or file is needed here.
    TContestHeaderRec h{};
    TContestConfigRec c{};
    h.BandQsos[0] = 10;
    h.BandQsos[1] = 5;
    h.BandMults[0] = 4;
    h.BandMults[1] = 3;
    h.BandPoints[0] = 20;
    h.BandPoints[1] = 10;
    TContestDefinition d;
    d.MultFlags.set(4);
    // 10 + 5 QSOs, 4 + 3 multipliers and 20 + 10 points: 7 x 30 = 210.
    TStdConfigTotals t = StdConfigScore(h, c, d);
    EXPECT_EQ(t.QsoText, "15 QSO");
    EXPECT_EQ(t.MultText, "7 Multi x");
    EXPECT_EQ(t.PointsText, "30 Punkte =");
    EXPECT_EQ(t.ScoreText, "210 Pkt.");

    d.MultsPerContest = 1;
    // Multipliers now count once per contest, so the first entry, 4, stands for the whole log
    // instead of the sum 7.
    EXPECT_EQ(StdConfigScore(h, c, d).Score, 4 * 30);

    // A fresh definition has no multiplier flags: the points alone are the score and both factor
    // texts stay empty.
    d = TContestDefinition{};
    t = StdConfigScore(h, c, d);
    EXPECT_EQ(t.MultText, "");
    EXPECT_EQ(t.PointsText, "");
    EXPECT_EQ(t.ScoreText, "30 Pkt.");

    // Sum over the bands, from the configuration record; a band without multipliers counts its points.
    h.ScoreInConfig = 255;
    d.MultFlags.set(2);
    d.ScoreSumOfBands = 1;
    c.SectionMults[0] = 2;
    c.SectionPoints[0] = 10;
    c.SectionPoints[1] = 7;
    t = StdConfigScore(h, c, d);
    // 2 x 10 + 7 = 27. The second band has no multiplier and must not be multiplied by zero. The
    // header still holds its own numbers, which would give 4 x 20 + 3 x 10 = 110, so the result
    // also proves which record was read.
    EXPECT_EQ(t.Score, 27);
    EXPECT_EQ(t.MultText, "2 Multi");
    EXPECT_FALSE(t.PointsVisible);
}

TEST_F(TContestConfigTest, PrintButtonSavesTellsOfAMissingAddressAndOffersTheOutputs) {
    OwnCall = "DL1ABC";
    TEingContestStd& f = Open('T');
    f.eName.SetText("Thueringen");
    f.ePLZ.SetText("99084");
    f.eDOK.SetText("X01");
    f.eteilnahmeart.SetItemIndex(0);
    // This OK answers the message about the address; no town was entered.
    Responder.AnswerButton("OK");
    f.btnDruckClick(&f.btnDruck);
    EXPECT_EQ(Responder.Texts().back(), "Die Adress-Angaben sind nicht vollst\xE4ndig.");
    EXPECT_EQ(Headers(), 1);
    // Zero means the form stays open after printing, unlike after a save by its own button.
    EXPECT_EQ(f.ModalResult(), 0);
    EXPECT_EQ(f.OutputMenu.Definition().ContestName, f.Definition().ContestName);
    EXPECT_FALSE(f.OutputMenu.DruckCabrillo->Enabled);

    // An output run through the form: the save dialog cancelled writes nothing.
    Responder.AnswerButton("OK");
    // An empty file name stands for a cancelled save dialog. The OK queued before it closes the
    // explanation shown ahead of that dialog.
    Responder.AnswerFile("");
    f.OutputDialog(7);
    // Compares just the first 43 characters, the fixed beginning of the text. Being the last
    // message, it also shows that no other followed the cancel.
    EXPECT_EQ(Responder.Texts().back().substr(0, 43), "Geben Sie im folgenden Dialog an, wohin die");
}

TEST_F(TContestConfigTest, StandAloneProgramTakesTheOwnCallAndTheComputerTime) {
    // The main program shows the call and the time choice, but keeps them out of reach.
    {
        TEingContestStd& main = Open('3');
        EXPECT_FALSE(main.eCall.Enabled());
        EXPECT_FALSE(main.GroupZeit.Enabled());
        // Destroyed before the program kind changes, so no form lives through the switch.
        Form.reset();
    }
    // Reset however the test ends.
    struct TStandAlone {
        // The member is initialised before the constructor body runs, so it keeps the offset from
        // before the test. The destructor puts it back even when a failed ASSERT leaves the test
        // early.
        int32_t Offset = UtcOffsetHours;
        TStandAlone() { SetStandAloneContestProgram(true); }
        ~TStandAlone() {
            SetStandAloneContestProgram(false);
            UtcOffsetHours = Offset;
        }
    } standAlone;
    // With an offset of zero the form comes up with UTC chosen.
    UtcOffsetHours = 0;
    TEingContestStd& f = Open('3');
    EXPECT_TRUE(f.eCall.Enabled());
    EXPECT_TRUE(f.GroupZeit.Enabled());
    EXPECT_TRUE(f.rZeitUTC.Checked());
    f.eCall.SetText("DL9ABC");
    f.eName.SetText("Westfalen Nord");
    f.ePLZ.SetText("48143");
    f.eOrt.SetText("M\xFCnster");
    f.eDOK.SetText("N01");
    f.eLoc.SetText("JO32RA");
    f.eteilnahmeart.SetItemIndex(0);
    f.rZeitOrt.SetChecked(true);
    EXPECT_TRUE(f.btnOKClick(&f.btnOK)) << (Responder.Texts().empty() ? "" : Responder.Texts().back());
    EXPECT_EQ(OwnCall, "DL9ABC");
    EXPECT_EQ(FieldStr(ContestHeaderRec().OwnCallInLog), "DL9ABC");
    EXPECT_EQ(UtcOffsetHours, f.Definition().LocalTimeOffset);
    // The literal is needed beside the comparison above: had both values been 0, that one would
    // pass without the save having done anything.
    EXPECT_EQ(UtcOffsetHours, -2);
    // On UTC the clock is taken unchanged.
    f.rZeitUTC.SetChecked(true);
    EXPECT_TRUE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(UtcOffsetHours, 0);
    // Without this the form would live until TearDown, after standAlone has already switched the
    // program kind back.
    Form.reset();
}
