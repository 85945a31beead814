// The reference-list pickers of the entry window: DOK for the entry's DXCC, the field exit after a
// cancelled pick, the county and QSL-via picks, the band list and the call-list questions.
#include "tests/entry_qt/entry_window_fixture.h"

#include "components/tagfields.h"
#include "datafiles/bands.h"
#include "entry/calllist.h"
#include "entry/refpickers.h"
#include "refdata/dokedit.h"
#include "refdata/qslmanager.h"
#include "refdata/usstates.h"

#include "engine/opstring.h"

#include <cstdio>

namespace {

class TRefPickersTest : public TEntryWindowTest {
protected:
    void TearDown() override {
        FreeRefPickers();
        BandPickHook = nullptr;
        TEntryWindowTest::TearDown();
    }
    static void AddDok(const char* number, const char* name, const char* dxcc) {
        DokFile->ClearRecord();
        PutShortStr(DokBuffer + 4, 10, number);
        PutShortStr(DokBuffer + 15, 255, name);
        PutShortStr(DokBuffer + 551, 6, dxcc);
        DokFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
};

} // namespace

TEST_F(TRefPickersTest, DokListOnlyForADxccWithEntries) {
    AddDok("P01", "Bonn", "DL");
    AddDok("A01", "Aachen", "DL");
    Create();
    Window->eDXCC.SetText("F");
    Responder.AnswerButton("OK");
    Window->btnHoleDOK.Click();
    EXPECT_EQ(Responder.Texts().back(), "kein Gebiets-Eintrag zum aktuellen DXCC vorhanden");
    EXPECT_EQ(DokPickWindow(), nullptr) << "nothing opens";

    // "DLDM" is read as "DL"; the chosen DOK goes into the field.
    Window->eDXCC.SetText("DLDM");
    Responder.AnswerModal(mrOk, [] {
        TAreaEditor& editor = *DokPickWindow();
        EXPECT_EQ(editor.DxccLimit, "DL    ");
        editor.Brow.FirstPage();
        editor.btnEndeClick(&editor.btnEnde);
    });
    Window->btnHoleDOK.Click();
    EXPECT_EQ(Window->edok.Text(), "A01");

    // Cancelled: the field is left as typed, and its exit still runs.
    Window->edok.SetText("P01");
    Window->State.DokName.clear();
    Responder.AnswerModal(mrCancel);
    Window->btnHoleDOK.Click();
    EXPECT_EQ(Window->edok.Text(), "P01");
    EXPECT_EQ(Window->State.DokName, "Bonn");
}

TEST_F(TRefPickersTest, CountyListIsNarrowedToTheEntrysState) {
    UsCountyFile->ClearRecord();
    PutShortStr(UsCountyBuffer + 4, 2, "MO");
    PutShortStr(UsCountyBuffer + 7, 25, "BOONE");
    PutShortStr(UsCountyBuffer + 33, 6, "MOBOO");
    UsCountyFile->AddRecord();
    Create();
    // State and county are open for US entries or once they hold something.
    Window->SetEntryField(8, "MO");
    Window->SetEntryField(9, "-");
    Window->ShowRecordInFields();
    ASSERT_EQ(Window->estate.Text(), "MO");
    std::string shown;
    Responder.AnswerModal(mrCancel, [&shown] {
        TUSCounties& window = *CountyPickWindow();
        EXPECT_EQ(window.StateFilter, "MO");
        window.Brow.FirstPage();
        shown = window.Brow.Grid.Cells(1, 1);
    });
    Window->btnHoleCounty.Click();
    EXPECT_EQ(TrimBlanks(shown), "BOONE");
}

TEST_F(TRefPickersTest, QslViaFromTheSecondListWhenTheFirstIsEmpty) {
    QslManager2File->ClearRecord();
    PutShortStr(QslManager2Buffer + 4, 12, "EA8XX");
    PutShortStr(QslManager2Buffer + 17, 80, "via DL1ABC tnx");
    QslManager2File->AddRecord();
    Create();
    Responder.AnswerModal(mrOk, [] {});
    // The window's own pick: nothing chosen through the stand-in, so the field stays empty.
    Window->btnHoleQslVia.Click();
    ASSERT_EQ(Responder.Shown().back().Caption, "TQSLManagerON");
    EXPECT_EQ(Window->eqslvia.Text(), "");
}

TEST_F(TRefPickersTest, BandLineGivesTheFrequency) {
    EXPECT_EQ(BandOfPickLine("  70cm (423 - 440 MHz)"), "70cm");
    EXPECT_EQ(BandOfPickLine("160 m (1,8 - 2,0 MHz)"), "160 m");
    EXPECT_EQ(BandOfPickLine(""), "");
    Create();
    BandPickHook = [] { return std::string("  70cm (423 - 440 MHz)"); };
    Window->btnBand.Click();
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.4f", FrequencyOfBandText("70cm"));
    EXPECT_GT(FrequencyOfBandText("70cm"), 400.0);
    EXPECT_EQ(Window->GetEntryField(18).substr(0, 3), std::string(expected).substr(0, 3));
}

TEST_F(TRefPickersTest, CallListNeedsACallAndNamesTheDifferences) {
    Create();
    Responder.AnswerButton("OK");
    RunCallListEntry(*Window);
    EXPECT_EQ(Responder.Texts().back(), "Kein Rufzeichen in der QSO-Eingabe!");
    EXPECT_EQ(CallListTakeOverQuestion(true, true, false, false),
              "ge\xE4nderte Daten ( Name QTH ) aus der Call-Liste \xFC"
              "bernehmen?");
    EXPECT_EQ(CallListTakeOverQuestion(false, false, true, true),
              "ge\xE4nderte Daten ( DOK LDK ) aus der Call-Liste \xFC"
              "bernehmen?");
    EXPECT_EQ(CallListTakeOverQuestion(false, false, false, false), "");
}

// With slashed zeros on, the call field shows "DKØXX": the call list is still asked for "DK0XX",
// and the name the operator gives the station there comes into the entry.
TEST_F(TRefPickersTest, CallListEntryReadsTheSlashedZeroAsZero) {
    Create();
    ShowCallListEntryHook = [](TLogEingabeZX&, int&) {
        ASSERT_TRUE(ReadOrAddCallListRecord("DK0XX"));
        ListExtraFieldPut(4, "Ulla");
    };
    Window->ecall.SetText("DK\xD8XX");
    RunCallListEntry(*Window);
    ShowCallListEntryHook = nullptr;
    EXPECT_EQ(Window->GetEntryField(19), "Ulla");
    CallListFile->ReadFind(1, std::string("DK\xD8XX     "));
    EXPECT_NE(DbShellStatus, 0) << "no record for the call as shown";
}
