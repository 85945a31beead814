// The Christmas configuration dialog offscreen: the presets of a new log, the CW categories, saving
// without town and DOK, the after-contest form, the score panel, and the file outputs with their
// messages and viewer.
#include "contest/xmasconfig.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/setuprec.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/os/osfile.h"
#include "tests/contest/contest_fixture.h"
#include "tests/contest_qt/controlorder.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

// A new log's contest day is 26 December of the current year.
int ThisYear() {
    // The three parts come back through the arguments and only the year is used. It is the UTC
    // year, which can differ from the local one for some hours around New Year.
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(UtcTodayDayNumber(), day, month, year);
    return year;
}


// Holds one dialog at a time, together with the global operator data that new dialogs take their
// presets from.
class TXmasConfigTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // setup would carry on after a failure.
        if (HasFatalFailure()) return;
        OwnCall = "DL1ABC";
        OwnLocator = "JO62QM";
        OwnName.clear();
        SwlNumber.clear();
    }
    void TearDown() override {
        // The dialog goes first, while the globals and the contest files it was opened on still
        // exist; the base class is taken down last.
        Form.reset();
        OwnCall.clear();
        OwnLocator.clear();
        OwnName.clear();
        SwlNumber.clear();
        TContestFilesTest::TearDown();
    }
    // The reference stays good until the next Open or TearDown, as both destroy the dialog held in
    // Form.
    TEingContestXMAS& Open(bool existing = false, bool afterContest = false) {
        Form = std::make_unique<TEingContestXMAS>(existing, afterContest);
        return *Form;
    }
    std::unique_ptr<TEingContestXMAS> Form;
};

} // namespace

TEST_F(TXmasConfigTest, NewLogPresets) {
    ContestHeaderRec().DateFrom = EncodeDayNumber(1, 1, 2026); // the module window's day is cleared
    TEingContestXMAS& f = Open();
    EXPECT_EQ(f.Caption(), "\"Weihnachtscontest\" Contest-Konfiguration");
    const std::string contestDay = "26.12." + std::to_string(ThisYear());
    EXPECT_EQ(f.eDatumvon.Text(), contestDay);
    EXPECT_EQ(f.eDatumbis.Text(), contestDay);
    EXPECT_EQ(f.eZeitvon.Text(), "08:30");
    EXPECT_EQ(f.eZeitbis.Text(), "10:59");
    EXPECT_EQ(f.eCall.Text(), "DL1ABC");
    EXPECT_EQ(f.eteilnahmeart.ItemIndex(), 0);
    EXPECT_EQ(f.eteilnahmeart.Items().size(), 6u);
    EXPECT_EQ(f.eteilnahmeart.Columns(), 2);
    EXPECT_TRUE(f.rcw.Checked());
    EXPECT_TRUE(f.GroupStart.Enabled());
    EXPECT_TRUE(f.edatumauto.Checked());
    EXPECT_TRUE(f.eaktrsts.Checked());
    EXPECT_FALSE(f.eNurCall.Visible());
    // Opening the dialog has already filled the header record in memory, before anything is saved.
    EXPECT_EQ(ContestHeaderRec().ContestCode, 'X');
    EXPECT_EQ(ContestHeaderRec().EntrantKind, 'D');
}

TEST_F(TXmasConfigTest, CwCategoriesLockTheModeGroup) {
    TEingContestXMAS& f = Open();
    f.rssb.SetChecked(true);
    // The index counts from 0 and the stored category from 1, so the locked rows 2, 3 and 5 are
    // categories 3, 4 and 6. The open rows come after the locked ones to show that the lock is
    // released again.
    struct {
        int Index;
        bool Locked;
    } cases[] = {{2, true}, {3, true}, {5, true}, {4, false}, {0, false}, {1, false}};
    for (const auto& c : cases) {
        // SSB is chosen anew for each case, so a checked rcw in a locked case must come from the
        // category change and not from the case before.
        f.rssb.SetChecked(true);
        f.eteilnahmeart.SetItemIndex(c.Index);
        f.eteilnahmeartClick(nullptr);
        EXPECT_EQ(!f.GroupStart.Enabled(), c.Locked) << c.Index;
        if (c.Locked) {
            EXPECT_TRUE(f.rcw.Checked()) << c.Index;
        }
    }
}

TEST_F(TXmasConfigTest, SavingNeedsNoTownOrDok) {
    TEingContestXMAS& f = Open();
    // The answer has to be queued before the click, because the message is shown while btnOKClick
    // is still running.
    Responder.AnswerButton("OK");
    EXPECT_FALSE(f.btnOKClick(&f.btnOK));
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Eingabe eines Contest-Namens notwendig."});
    f.eName.SetText("Weihnachten 2026");
    f.eDOK.SetText("");
    f.eOrt.SetText("");
    // Row 4 is a category that leaves the mode group open, so the SSB choice below survives until
    // saving, where it appears as StartSsb 255 beside category 5.
    f.eteilnahmeart.SetItemIndex(4);
    f.rssb.SetChecked(true);
    EXPECT_TRUE(f.btnOKClick(&f.btnOK));
    // Still the one message from the first attempt: the empty DOK and town added none.
    EXPECT_EQ(Responder.Texts().size(), 1u);
    // The modal result is mrCancel even though the log was saved; success is told by the return
    // value of btnOKClick.
    EXPECT_EQ(f.ModalResult(), mrCancel);
    EXPECT_EQ(ContestHeaderFile->RecordCount(), 1);
    // Reads the stored record back into the shared buffer, so the checks see what reached the file
    // and not what the dialog left in memory.
    ContestHeaderFile->ReadFirst(1);
    const TContestHeaderRec& h = ContestHeaderRec();
    EXPECT_EQ(FieldStr(h.LogName), "Weihnachten 2026");
    EXPECT_EQ(h.Category, 5);
    EXPECT_EQ(h.StartSsb, 255);
    EXPECT_EQ(h.EntrantKind, 'D');
    // The unary plus yields a temporary value, since EXPECT_EQ would otherwise bind a reference to
    // the record field itself.
    EXPECT_EQ(+h.DateFrom, EncodeDayNumber(26, 12, ThisYear()));
    EXPECT_EQ(+h.TimeTo, HMSToSeconds(10, 59, 0));
}

TEST_F(TXmasConfigTest, PrintButtonWarnsAboutTheAddressOnly) {
    TEingContestXMAS& f = Open();
    f.eName.SetText("Weihnachten 2026");
    Responder.AnswerButton("OK");
    f.btnDruckClick(nullptr);
    // The whole list is compared, so a further warning would fail the test. The umlaut is written
    // as its single byte E4.
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Die Adress-Angaben sind nicht vollst\xE4ndig."});
}

TEST_F(TXmasConfigTest, AfterContestFormAndScore) {
    const int32_t number = AddLog('X', "Weihnachten", EncodeDayNumber(26, 12, 2026));
    ContestHeaderFile->ReadFind(3, LongToKey5(number));
    // These values are set in the shared buffer only and not written to the file, so the dialog
    // has to show the buffer as it stands when it is opened.
    TContestHeaderRec& h = ContestHeaderRec();
    h.Category = 4;
    h.BandQsos[0] = 10;
    h.BandQsos[1] = 5;
    h.BandMults[0] = 7;
    h.BandMults[1] = 3;
    h.BandPoints[0] = 10;
    h.BandPoints[1] = 5;
    TEingContestXMAS& f = Open(true, true);
    EXPECT_EQ(f.Caption(), "\"Weihnachtscontest\"");
    EXPECT_FALSE(f.btnstart.Visible());
    EXPECT_FALSE(f.btnAbbruch.Visible());
    // With two buttons hidden, OK moves to the right edge and Help next to it, each with a gap of
    // 5 pixels.
    EXPECT_EQ(f.btnOK.Left() + f.btnOK.Width(), f.ClientWidth() - 5);
    EXPECT_EQ(f.btnHilfe.Left() + f.btnHilfe.Width(), f.btnOK.Left() - 5);
    // Category 4 is row 3, one of the locked ones, so the mode group is already disabled on
    // opening, without a click.
    EXPECT_EQ(f.eteilnahmeart.ItemIndex(), 3);
    EXPECT_FALSE(f.GroupStart.Enabled());
    // The count is padded on the left to five characters.
    EXPECT_EQ(f.lQsos[0].Caption(), "   10");
    EXPECT_EQ(f.lSummeQso.Caption(), "15 QSO");
    EXPECT_EQ(f.lSummeMulti.Caption(), "10 Multi x");
    EXPECT_EQ(f.lSummePunkte.Caption(), "15 Punkte =");
    // The bands are added up before multiplying: 10 + 5 points times 7 + 3 multipliers gives 15 x
    // 10 = 150.
    EXPECT_EQ(f.lErgebnis.Caption(), "150 Pkt.");
}

TEST_F(TXmasConfigTest, FileOutputsReportAndShowTheirFiles) {
    const int32_t number = AddLog('X', "Weihnachten", EncodeDayNumber(26, 12, 2026));
    ContestHeaderFile->ReadFind(3, LongToKey5(number));
    TEingContestXMAS& f = Open(true, true);
    const std::string all = DataDirectory + "DL1ABC.ALL";
    // The answers are queued in the order the output asks for them: the hint, the file name, the
    // message that the file was created, and the viewer, which is closed with mrCancel.
    Responder.AnswerButton("OK");
    Responder.AnswerFile(all);
    Responder.AnswerButton("OK");
    Responder.AnswerModal(mrCancel);
    f.OutputDialog(8);
    EXPECT_EQ(Responder.Texts(),
              (std::vector<std::string>{
                  "Geben Sie im folgenden Dialog an, wohin die E-Log - Listendatei DL1ABC.ALL "
                  "gespeichert werden soll.",
                  "Datei DL1ABC.ALL wurde erstellt."}));
    // Binary mode keeps the bytes as written, without line end conversion.
    std::ifstream in(all, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, 25), "DARC-WEIHNACHTSWETTBEWERB");
    // No answer may be left over; an unused one would mean that a message, the file dialog or the
    // viewer did not appear.
    EXPECT_TRUE(Responder.AllAnswered());

    // ADIF: only the message, no viewer.
    Responder.AnswerButton("OK");
    Responder.AnswerFile(DataDirectory + "DL1ABC.ADI");
    Responder.AnswerButton("OK");
    f.OutputDialog(10);
    // Texts still holds the messages of the first output, so only the last one is compared.
    EXPECT_EQ(Responder.Texts().back(), "Datei DL1ABC.ADI wurde erstellt.");
    EXPECT_TRUE(Responder.AllAnswered());
}

// Tab walks the form's own order, and where controls overlap the form's own one is on top.
TEST_F(TXmasConfigTest, TabChainAndStackingStayTheFormsOwn) {
    auto& f = Open();
    f.Show();
    const std::vector<std::string> tab = TabChain(f);
    const std::vector<std::string> stacking = OverlapStacking(f);
    // The six categories have no names of their own and appear as six entries under the name of
    // their group, at the end of the chain.
    EXPECT_EQ(tab, (std::vector<std::string>{
                       "eName",         "eDatumvon",     "eDatumbis",     "eZeitvon",      "eZeitbis",
                       "eCall",         "eDOK",          "eSWL",          "ecname",        "eStrasse",
                       "eOrt",          "eLand",         "rcw",           "rssb",          "edatumauto",
                       "ezeitauto",     "eaktrsts",      "eaktrstr",      "eNurCall",      "eQSLw",
                       "eqslr",         "btnregeln",     "btnDruck",      "btnHilfe",      "btnAbbruch",
                       "btnOK",         "btnstart",      "eteilnahmeart", "eteilnahmeart", "eteilnahmeart",
                       "eteilnahmeart", "eteilnahmeart", "eteilnahmeart"}));
    // The pairs are in byte order, capitals before small letters, and a new one must be placed
    // accordingly because the comparison depends on order. Labels are given by type and caption,
    // so the two "bis" labels make two equal entries. The literal with DF is split because the
    // following "e" would otherwise be read as part of the hex escape.
    EXPECT_EQ(stacking, (std::vector<std::string>{"TLabel(Call:) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(Contestname:) over TGroupBox(Angaben zum Contest)",
                                                  "TLabel(DOK) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(Datum, von) over TGroupBox(Angaben zum Contest)",
                                                  "TLabel(Land) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(Name) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(PLZ+Ort) over TGroupBox(Contest- Teilnehmer)",
                                                  "TLabel(QSL r) over TGroupBox(Programm- Einstellungen)",
                                                  "TLabel(QSL s) over TGroupBox(Programm- Einstellungen)",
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
                                                  "eNurCall over TGroupBox(Programm- Einstellungen)",
                                                  "eOrt over TGroupBox(Contest- Teilnehmer)",
                                                  "eQSLw over TGroupBox(Programm- Einstellungen)",
                                                  "eSWL over TGroupBox(Contest- Teilnehmer)",
                                                  "eStrasse over TGroupBox(Contest- Teilnehmer)",
                                                  "eZeitbis over TGroupBox(Angaben zum Contest)",
                                                  "eZeitvon over TGroupBox(Angaben zum Contest)",
                                                  "eaktrstr over TGroupBox(Programm- Einstellungen)",
                                                  "eaktrsts over TGroupBox(Programm- Einstellungen)",
                                                  "ecname over TGroupBox(Contest- Teilnehmer)",
                                                  "edatumauto over TGroupBox(Programm- Einstellungen)",
                                                  "eqslr over TGroupBox(Programm- Einstellungen)",
                                                  "ezeitauto over TGroupBox(Programm- Einstellungen)"}));
}
