// The label of one QSO: the dialog over the work logbook another window filled, the date range the
// entry window asks.
#include "tests/labels_qt/labelprint_fixture.h"

#include "core/settings.h"
#include "labels/labeleinzel.h"
#include "labels/labelprintwin.h"
#include "platform/vcl/keys.h"

#include <gtest/gtest.h>

namespace {

// Checks the label dialog for one QSO and the date range prompt built on the label print fixture.
// The fixture sets a known own name and clears the last label key before a test, then puts the
// name and the printer hook back. Answers are queued on Responder before the click or call that
// opens a dialog, and the captions and texts it recorded are compared afterwards.
class TSingleLabelTest : public TLabelPrintTest {
protected:
    void SetUp() override {
        TLabelPrintTest::SetUp();
        SavedOwnName = OwnName;
        OwnName = "Max";
        LastLabelKey.clear();
    }
    void TearDown() override {
        OwnName = SavedOwnName;
        LabelPrinterInstalledHook = SavedInstalled;
        TLabelPrintTest::TearDown();
    }
    std::string SavedOwnName;
    // Captured when the fixture object is built, before SetUp and the test body, so TearDown
    // restores the original hook even if a failed ASSERT ends the test while a lambda is
    // installed.
    bool (*SavedInstalled)() = LabelPrinterInstalledHook;
};

} // namespace

TEST_F(TSingleLabelTest, OneQsoListedNoSortMeansDateAndTheTableQuestion) {
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4", 2);
    AddPrintQso("DL1AA", "01.02.2024", "10:00:00");
    {
        Tdrucklabel d;
        EXPECT_EQ(d.Caption(), "Quorvante - Labeldruck");
        ASSERT_EQ(d.QSOListe.Items().size(), 1u);
        EXPECT_EQ(d.QSOListe.Items()[0].substr(0, 2), "0)");
        EXPECT_EQ(d.lAnzahl.Caption(), "1");
        EXPECT_EQ(d.cbSortierung.ItemIndex(), -1) << "no entry chosen";
        EXPECT_EQ(d.SortIndex(), 0) << "which sorts by date";
        EXPECT_TRUE(d.btnDrucken.Enabled());
        EXPECT_NE(d.lBlatt.Caption().find("2x4"), std::string::npos) << "the sheet reference";

        LabelPrinterInstalledHook = [] { return false; };
        Responder.AnswerButton("OK");
        d.btnDruckvorschau.Click();
        EXPECT_EQ(Responder.Texts().back(), "Kein Drucker installiert!");
        LabelPrinterInstalledHook = [] { return true; };
        // Date order on a table design asks; Yes ends here.
        Responder.AnswerButton("&Ja");
        d.btnDruckvorschau.Click();
        EXPECT_EQ(Responder.Texts().back(),
                  "F\xFCr Tabellendruck Sortierung nach Call oder DXCC notwendig! Abbruch?");
        // Index 1 leaves the date order, so the same click now passes the table question and
        // reaches the modal preview, which the queued answer cancels.
        d.cbSortierung.SetItemIndex(1);
        Responder.AnswerModal(mrCancel);
        d.btnDruckvorschau.Click();
        EXPECT_EQ(Responder.Shown().back().Caption, "TDruckvorschau");
    }
    // Compared after the dialog is destroyed. SetUp emptied the key, so the value must come from
    // this run.
    EXPECT_EQ(LastLabelKey, FormatKey("QSL", "Test")) << "shared with the label printing window";
}

TEST_F(TSingleLabelTest, DateRangeDialog) {
    TGetDatumBereich g;
    EXPECT_EQ(g.Caption(), "Eingabe Datumsbereich");
    EXPECT_TRUE(g.cbQSLw.Checked());
    EXPECT_EQ(g.eQSLw.Text(), "J");
    g.cbQSLw.SetChecked(false);
    EXPECT_FALSE(g.eQSLw.Enabled());
    EXPECT_EQ(g.eQSLw.Text(), "");
    g.cbQSLw.SetChecked(true);
    EXPECT_TRUE(g.eQSLw.Enabled());
    EXPECT_EQ(g.eQSLw.Text(), "J");
    uint16_t key = VK_ESCAPE;
    g.FormKeyDown(nullptr, key, 0);
    EXPECT_EQ(g.ModalResult(), mrCancel);

    TDayNumber from = 0, to = 0;
    std::string filter = "x";
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(AskLabelDateRange(from, to, filter));
    EXPECT_EQ(filter, "x") << "cancel leaves everything";

    // The lambda plays the user while the dialog is modal. AskLabelDateRange creates the dialog
    // itself, so Active is the way to reach it.
    Responder.AnswerModal(mrOk, [] {
        TGetDatumBereich* d = TGetDatumBereich::Active;
        ASSERT_NE(d, nullptr);
        d->eDatumVon.SetText("01.05.2024");
        d->eDatumBis.SetText("31.05.2024");
        d->cbQSLw.SetChecked(false);
    });
    ASSERT_TRUE(AskLabelDateRange(from, to, filter));
    EXPECT_EQ(from, ParseDayNumber("dd.mm.yyyy", "01.05.2024"));
    EXPECT_EQ(to, ParseDayNumber("dd.mm.yyyy", "31.05.2024"));
    EXPECT_EQ(filter, "") << "every QSO of the range";
}
