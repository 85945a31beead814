// The WAG configuration and output dialog offscreen: the presets of a new log by own call and logbook,
// the entrant kinds and the listener's category, the save checks, and a file output through the
// dialog.
#include "contest/wagconfig.h"
#include "contest/wagrules.h"
#include "contest/contesttext.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setuprec.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/vcl/keys.h"
#include "tests/contest/contest_fixture.h"
#include "tests/contest_qt/controlorder.h"

#include <memory>

namespace {

// Holds one dialog at a time in Form and gives each test the same start: a German own call, no
// name and no SWL number. The dialog works on the shared header buffer, so whatever StoredLog or a
// test puts into ContestHeaderRec() before Open is what the dialog shows, and a save through
// btnOKClick can be checked in the same buffer afterwards.
class TWagConfigTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure()) return;
        OwnCall = "DL1ABC";
        OwnName.clear();
        SwlNumber.clear();
    }
    void TearDown() override {
        // The dialog goes first, while the globals it was opened with and everything the base
        // class set up still exist.
        Form.reset();
        OwnCall.clear();
        OwnName.clear();
        SwlNumber.clear();
        TContestFilesTest::TearDown();
    }

    // The reference stays good until Form is reset or Open is called again. A second Open would
    // build the new dialog before the old one is destroyed, which is why tests that open several
    // reset Form in between.
    TEingContestWAG& Open(bool existing = false, bool afterContest = false) {
        // Only a new log starts from an empty record. For a stored one the buffer must stay as it
        // is, because tests change fields such as StartSsb or BandQsos in it after StoredLog
        // without writing them to the file.
        if (!existing) ContestHeaderFile->ClearRecord();
        Form = std::make_unique<TEingContestWAG>(existing, afterContest);
        return *Form;
    }

    // A stored WAG log in the header buffer.
    void StoredLog(uint8_t category, char kind = WagGermanEntrant) {
        // The counter gives every log stored within one test a name of its own: "WAG 1", "WAG 2"
        // and so on.
        const int32_t number = AddLog('W', "WAG " + std::to_string(++Logs), EncodeDayNumber(10, 10, 2026));
        // Found again by its number, the new log becomes the current record, which UpdateRecord
        // below rewrites with the category, kind and call.
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        ContestHeaderRec().Category = category;
        ContestHeaderRec().EntrantKind = kind;
        SetFieldStr(ContestHeaderRec().OwnCallInLog, OwnCall);
        ContestHeaderFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    // Fills what the save asks for: the name, the town, and the DOK, without which a German
    // entrant gets a question. With these set btnOKClick goes through without showing a box.
    void FillValid(TEingContestWAG& f) {
        f.eName.SetText("WAG 2026");
        f.eOrt.SetText("12345 Musterstadt");
        f.eStrasse.SetText("Hauptstr. 1");
        f.ecname.SetText("Hans");
        f.eDOK.SetText("B01");
    }

    std::unique_ptr<TEingContestWAG> Form;
    int Logs = 0;
};

TEST_F(TWagConfigTest, NewLogPresetsByOwnCallAndLogbook) {
    TContestHeaderRec h{};
    WagConfigNewLogDefaults(h, "DL1ABC", "JO62QM", false, 1000);
    // The unary plus hands EXPECT_EQ a promoted copy of the value, so no reference to the record's
    // field itself is taken.
    EXPECT_EQ(+h.EntrantKind, WagGermanEntrant);
    EXPECT_EQ(+h.ContestCode, 'W');
    EXPECT_EQ(+h.DateFrom, 1000);
    // The end date stays open at -1; in the dialog opened below its field is empty.
    EXPECT_EQ(+h.DateTo, -1);
    // 255 is the set state of these one-byte flags, as it is for StartSsb when a log is saved with
    // SSB chosen.
    EXPECT_EQ(+h.AutoDate, 255);
    EXPECT_EQ(+h.AutoTime, 255);
    EXPECT_EQ(FieldStr(h.OwnCallInLog), "DL1ABC");
    EXPECT_EQ(FieldStr(h.OwnLocator), "JO62QM");
    WagConfigNewLogDefaults(h, "F5ABC", "", false, 1000);
    EXPECT_EQ(+h.EntrantKind, WagForeignEntrant);
    WagConfigNewLogDefaults(h, "DL1ABC", "", true, 1000);
    // The listener's logbook decides before the call does: DL1ABC gave a German entrant above and
    // gives a listener here.
    EXPECT_EQ(+h.EntrantKind, WagListener);
    WagConfigNormalizePeriod(h);
    // The period ends one second before the time of day at which it starts, so it runs over
    // midnight. The dialog shows hours and minutes only, hence "14:59" for 14:59:59 further down.
    EXPECT_EQ(+h.TimeFrom, HMSToSeconds(15, 0, 0));
    EXPECT_EQ(+h.TimeTo, HMSToSeconds(14, 59, 59));

    TEingContestWAG& f = Open();
    EXPECT_EQ(f.Caption(), "\"WORKED ALL GERMANY\" Contest-Konfiguration");
    EXPECT_EQ(f.ekategorie.ItemIndex(), 0);
    EXPECT_EQ(f.eteilnahmeart.Items().size(), 6u);
    // Item 2 is category 3, since the items count from 0 and the categories from 1. It is the
    // lowest category that leaves the start mode free.
    EXPECT_EQ(f.eteilnahmeart.ItemIndex(), 2);
    EXPECT_EQ(f.eZeitvon.Text(), "15:00");
    EXPECT_EQ(f.eZeitbis.Text(), "14:59");
    EXPECT_EQ(f.eDatumbis.Text(), "");
    EXPECT_TRUE(f.rcw.Checked());
    EXPECT_FALSE(f.eNurCall.Visible());
    Form.reset();

    OwnCall = "F5ABC";
    EXPECT_EQ(Open().ekategorie.ItemIndex(), 1);
    Form.reset();
}

TEST_F(TWagConfigTest, ListenerCategoryComesAndGoesWithTheEntrantKind) {
    TEingContestWAG& f = Open();
    f.ekategorie.SetItemIndex(2);
    // The handler is called directly after the index is set, so the test does not depend on
    // whether setting the index raises the click by itself.
    f.ekategorieClick(&f.ekategorie);
    ASSERT_EQ(f.eteilnahmeart.Items().size(), 7u);
    EXPECT_EQ(f.eteilnahmeart.Items()[6], "g. SWL (Single OP)");
    // The seventh entry exists for listeners only. It is chosen for them and the list is locked,
    // so a listener cannot take another category.
    EXPECT_EQ(f.eteilnahmeart.ItemIndex(), 6);
    EXPECT_FALSE(f.eteilnahmeart.Enabled());
    f.ekategorie.SetItemIndex(0);
    f.ekategorieClick(&f.ekategorie);
    EXPECT_EQ(f.eteilnahmeart.Items().size(), 6u);
    EXPECT_TRUE(f.eteilnahmeart.Enabled());
    // Index 6 no longer exists once the list is back to six entries, so the selection returns to
    // the preset of a new log.
    EXPECT_EQ(f.eteilnahmeart.ItemIndex(), 2);
}

TEST_F(TWagConfigTest, CwOnlyCategoriesFixTheStartMode) {
    // Categories 1 and 2 are the CW ones, and 3 is the first beyond them, so the loop covers both
    // sides of the limit.
    for (const uint8_t category : {1, 2, 3}) {
        StoredLog(category);
        // The stored log asks for a start in SSB. Categories 1 and 2 must override that with CW
        // and lock the group; category 3 must keep it.
        ContestHeaderRec().StartSsb = 255;
        TEingContestWAG& f = Open(true);
        EXPECT_EQ(f.eteilnahmeart.ItemIndex(), category - 1);
        // The cast prints the category as a number; a uint8_t would be written as a character.
        EXPECT_EQ(f.rcw.Checked(), category <= 2) << int(category);
        EXPECT_EQ(f.rssb.Checked(), category > 2) << int(category);
        EXPECT_EQ(f.GroupMode.Enabled(), category > 2) << int(category);
        Form.reset();
    }
}

// The checks run in a fixed order, name, town, DOK, and stop at the first that fails. Each step
// therefore fills in just one more field and expects the next message. The answer has to be queued
// before the click, because the box is answered from the script while the handler is still
// running.
TEST_F(TWagConfigTest, SaveChecksAndTheDokQuestion) {
    TEingContestWAG& f = Open();
    Responder.AnswerButton("OK");
    EXPECT_FALSE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(Responder.Texts().back(), "Eingabe eines Contest-Namens notwendig.");
    f.eName.SetText("WAG 2026");
    Responder.AnswerButton("OK");
    EXPECT_FALSE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(Responder.Texts().back(), "Angabe der Postleitzahl und des Ortes notwendig.");
    f.eOrt.SetText("12345 Musterstadt");
    // A German entrant without DOK is asked.
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(Responder.Texts().back(), "Kein DOK angegeben. Trotzdem weiter?");
    // Refusing the question must leave the file without a record.
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 0);
    // A foreign entrant is not.
    f.ekategorie.SetItemIndex(1);
    f.ekategorieClick(&f.ekategorie);
    // Counted before the save, so that an equal count afterwards proves that no box came up for
    // the foreign entrant.
    const size_t shown = Responder.Texts().size();
    f.eteilnahmeart.SetItemIndex(0);
    f.rssb.SetChecked(true);
    // One handler serves both buttons and the sender makes the difference: btnstart saves and
    // closes with mrOk, btnOK saves and closes with mrCancel.
    EXPECT_TRUE(f.btnOKClick(&f.btnstart));
    EXPECT_EQ(Responder.Texts().size(), shown);
    EXPECT_EQ(f.ModalResult(), mrOk);
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 1);
    const TContestHeaderRec& h = ContestHeaderRec();
    EXPECT_EQ(+h.EntrantKind, WagForeignEntrant);
    // Item 0 chosen above is stored as category 1.
    EXPECT_EQ(+h.Category, 1);
    EXPECT_EQ(+h.StartSsb, 255);
    EXPECT_EQ(+h.TimeFrom, HMSToSeconds(15, 0, 0));
    EXPECT_EQ(+h.ContestCode, 'W');
    EXPECT_EQ(ContestConfigFile->RecordCount(), 1);
    // The town line went into the settings record.
    ASSERT_TRUE(OpenSetupFile());
    // Read from the file and not taken from the dialog, so the check sees what was really stored.
    SetupFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(FieldStr(SetupBuffer->OwnTown), "12345 Musterstadt");
    CloseSetupFile();
    // Saved again, the log is rewritten, not added.
    EXPECT_TRUE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 1);
    // mrOk is kept for the start of logging; a save with btnOK alone must not look like one.
    EXPECT_EQ(f.ModalResult(), mrCancel);
}

TEST_F(TWagConfigTest, EscapeAsksWhetherToKeepTheChanges) {
    TEingContestWAG& f = Open();
    Responder.AnswerButton("&Nein");
    // The handler takes the key by reference and sets it to 0 once it has dealt with it, so a
    // variable is needed here.
    uint16_t key = VK_ESCAPE;
    f.FormKeyDown(&f, key, 0);
    EXPECT_EQ(key, 0);
    // The umlauts are single Windows-1252 bytes. The literal is split after \xFC because a hex
    // escape takes in every hex digit that follows and would swallow the "be" of the word.
    EXPECT_EQ(Responder.Texts().back(), "\xC4nderungen \xFC"
                                        "bernehmen?");
    // "Nein" still closes the dialog, but nothing is written.
    EXPECT_EQ(f.ModalResult(), mrCancel);
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 0);
}

TEST_F(TWagConfigTest, PrintButtonWithoutTownStillOffersTheOutputs) {
    TEingContestWAG& f = Open();
    f.eName.SetText("WAG 2026");
    Responder.AnswerButton("OK");
    f.btnDruckClick(&f.btnDruck);
    EXPECT_EQ(Responder.Texts().back(), "Angabe der Postleitzahl und des Ortes notwendig.");
    // 0 means the dialog stays open: the failed check gives its message, yet the output menu is
    // filled all the same.
    EXPECT_EQ(f.ModalResult(), 0);
    // An ASSERT, because the last entry is read by its index 9 below.
    ASSERT_EQ(f.druckwagpopup.Count(), 10);
    EXPECT_EQ(f.druckwagpopup.Items(0).Caption, "STF-Datei  (vom Veranstalter empfohlen)");
    EXPECT_EQ(f.druckwagpopup.Items(9).Caption, "Papierlog - alle");
}

TEST_F(TWagConfigTest, AfterTheContestTheDialogShowsTheScore) {
    StoredLog(3);
    // The scores go into the buffer only. Open with existing set leaves it alone, so the dialog
    // sees them without an update of the file.
    TContestHeaderRec& h = ContestHeaderRec();
    h.BandQsos[0] = 10;
    h.BandMults[0] = 4;
    h.BandPoints[0] = 30;
    // The second band is not next to the first, so the sums have to pass over empty bands.
    h.BandQsos[3] = 2;
    h.BandMults[3] = 1;
    h.BandPoints[3] = 10;
    TEingContestWAG& f = Open(true, true);
    EXPECT_EQ(f.Caption(), "\"WORKED ALL GERMANY\"");
    EXPECT_FALSE(f.btnstart.Visible());
    EXPECT_FALSE(f.btnAbbruch.Visible());
    EXPECT_EQ(f.lQsos[0].Caption(), "   10");
    EXPECT_EQ(f.lPoints[3].Caption(), "   10");
    EXPECT_EQ(f.lSummeQso.Caption(), "12 QSO");
    EXPECT_EQ(f.lSummeMulti.Caption(), "5 Multi x");
    EXPECT_EQ(f.lSummePunkte.Caption(), "40 Punkte =");
    // The score is the product of the two sums, not the sum of the bands' products: (30 + 10) * (4
    // + 1) = 200, whereas 30 * 4 + 10 * 1 would give 130.
    EXPECT_EQ(f.lErgebnis.Caption(), "200 Pkt.");
    // After the contest a missing DOK is not asked for.
    f.eName.SetText("WAG 2026");
    // The town alone, without a postal code, is enough to pass here.
    f.eOrt.SetText("Musterstadt");
    f.eDOK.SetText("");
    EXPECT_TRUE(f.btnOKClick(&f.btnOK));
}

TEST_F(TWagConfigTest, FileOutputNamesTheFileWritten) {
    StoredLog(3);
    TEingContestWAG& f = Open(true);
    FillValid(f);
    // The save has to pass without a box, otherwise its message would be among the two texts
    // counted below.
    ASSERT_TRUE(f.btnOKClick(&f.btnOK));
    // The name differs from the proposed DL1ABC.ALL and has a blank in it, so the closing message
    // shows that it names the file chosen and not the one proposed.
    const std::string path = DataDirectory + "mein log.ALL";
    Responder.AnswerButton("OK");
    // The answers are used up in the order the dialogs appear: the note, the choice of the file,
    // the closing message.
    Responder.AnswerFile(path);
    Responder.AnswerButton("OK");
    f.OutputDialog(8);
    const std::vector<std::string> texts = Responder.Texts();
    // Two texts for three dialogs: the file dialog is not among the texts and is looked up in
    // Shown() further down.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Geben Sie im folgenden Dialog an, wohin die E-Log - Listendatei DL1ABC.ALL "
                        "gespeichert werden soll.");
    EXPECT_EQ(texts[1], "Datei mein log.ALL wurde erstellt.");
    std::string written;
    ASSERT_TRUE(ReadTextFile(path, written));
    EXPECT_EQ(written.substr(0, 25), "WAG Contest Logbook   DL1");
    // The file dialog is found by its kind. Its text joins the filter and the proposed name, which
    // is the own call with the extension ALL.
    bool proposed = false;
    for (const TScriptedResponder::TShown& shown : Responder.Shown())
        if (shown.Kind == "file") proposed = shown.Text == "E-Log Liste (*.ALL)|DL1ABC.ALL";
    EXPECT_TRUE(proposed);
}

} // namespace

// Tab walks the form's own order, and where controls overlap the form's own one is on top.
TEST_F(TWagConfigTest, TabChainAndStackingStayTheFormsOwn) {
    auto& f = Open();
    f.Show();
    const std::vector<std::string> tab = TabChain(f);
    const std::vector<std::string> stacking = OverlapStacking(f);
    // A radio group stands in the chain once for each of its buttons: ekategorie three times for
    // the entrant kinds, eteilnahmeart six times for the categories of a German entrant. With a
    // listener's seventh entry the chain would be longer.
    EXPECT_EQ(tab, (std::vector<std::string>{
                       "eName",         "eDatumvon",     "eDatumbis",     "eZeitvon",      "eZeitbis",
                       "eCall",         "eDOK",          "eSWL",          "ecname",        "eStrasse",
                       "eOrt",          "eLand",         "rcw",           "rssb",          "edatumauto",
                       "ezeitauto",     "eaktrsts",      "eaktrstr",      "eNurCall",      "eQSLw",
                       "eqslr",         "btnregeln",     "btnDruck",      "btnHilfe",      "btnAbbruch",
                       "btnOK",         "btnstart",      "ekategorie",    "ekategorie",    "ekategorie",
                       "eteilnahmeart", "eteilnahmeart", "eteilnahmeart", "eteilnahmeart", "eteilnahmeart",
                       "eteilnahmeart"}));
    // The pairs are in byte order, so capitals come before small letters and "DOK" before "Datum".
    // "bis" appears twice because the date and the time each have such a label.
    EXPECT_EQ(stacking, (std::vector<std::string>{"TLabel(Call:) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(Contestname:) over TGroupBox(Angaben zum Contest)",
                                                  "TLabel(DOK) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(Datum, von) over TGroupBox(Angaben zum Contest)",
                                                  "TLabel(Land) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(Name) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(PLZ+Ort) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(QSL r) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(QSL s) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(SWL-Nr.) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(Stra\xDF"
                                                  "e) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(UTC, von) over TGroupBox(Angaben zum Contest)",
                                                  "TLabel(bis) over TGroupBox(Angaben zum Contest)",
                                                  "TLabel(bis) over TGroupBox(Angaben zum Contest)",
                                                  "eCall over TGroupBox(Contest- Teilnehmer)",
                                                  "eDOK over TGroupBox(Contest- Teilnehmer)",
                                                  "eDatumbis over TGroupBox(Angaben zum Contest)",
                                                  "eDatumvon over TGroupBox(Angaben zum Contest)",
                                                  "eLand over TGroupBox(Contest- Teilnehmer)",
                                                  "eName over TGroupBox(Angaben zum Contest)",
                                                  "eOrt over TGroupBox(Contest- Teilnehmer)",
                                                  "eQSLw over TGroupBox(Contest- Teilnehmer)",
                                                  "eSWL over TGroupBox(Contest- Teilnehmer)",
                                                  "eStrasse over TGroupBox(Contest- Teilnehmer)",
                                                  "eZeitbis over TGroupBox(Angaben zum Contest)",
                                                  "eZeitvon over TGroupBox(Angaben zum Contest)",
                                                  "ecname over TGroupBox(Contest- Teilnehmer)",
                                                  "eqslr over TGroupBox(Contest- Teilnehmer)"}));
}
