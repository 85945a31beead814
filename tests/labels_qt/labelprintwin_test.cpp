// The label printing window: the to-print list as it is listed, the current design chosen from the
// last key, the printer check, the table question and printing from the window.
#include "tests/labels_qt/labelprint_fixture.h"

#include "core/settings.h"
#include "labels/labelchoice.h"
#include "labels/labelprintwin.h"
#include "platform/vcl/screen.h"

#include <gtest/gtest.h>

namespace {

// Saves the program-wide own name and printer hook, gives each test a known starting state and
// restores both afterwards.
class TLabelWindowTest : public TLabelPrintTest {
protected:
    void SetUp() override {
        TLabelPrintTest::SetUp();
        SavedOwnName = OwnName;
        OwnName = "Max";
        // With no last key the window has to settle on a design by itself; the list test checks
        // which key it then leaves here.
        LastLabelKey.clear();
    }
    void TearDown() override {
        OwnName = SavedOwnName;
        LabelPrinterInstalledHook = SavedInstalled;
        TLabelPrintTest::TearDown();
    }
    std::string SavedOwnName;
    // Taken when the fixture is constructed, so it holds the hook as it was before a test body
    // replaces it.
    bool (*SavedInstalled)() = LabelPrinterInstalledHook;
};

} // namespace

TEST_F(TLabelWindowTest, ListsTheToPrintListFromZero) {
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4");
    for (const char* call : {"DL1AA", "DL2BB", "DL3CC"})
        AddPrintQso(call, "01.02.2024", "10:00:00");
    // The window fills its list while it is constructed, so the sheet, design and QSOs must exist
    // before this line.
    Tlabelalleform form;
    ASSERT_EQ(form.QSOListe.Items().size(), 3u);
    EXPECT_EQ(form.QSOListe.Items()[0].substr(0, 2), "0)");
    EXPECT_EQ(form.QSOListe.Items()[2].substr(0, 2), "2)");
    EXPECT_NE(form.QSOListe.Items()[1].find("DL2BB"), std::string::npos);
    EXPECT_EQ(form.lAnzahl.Caption(), "3");
    EXPECT_EQ(form.lAktLabel.Caption(), "QSL  Test");
    EXPECT_EQ(form.cbSortierung.Text(), "Call");
    EXPECT_TRUE(form.btnDrucken.Enabled());
    // Opening the window also records the design it chose, so the key is set without any click.
    EXPECT_EQ(LastLabelKey, FormatKey("QSL", "Test"));
}

TEST_F(TLabelWindowTest, NoPrinterAndTheTableQuestion) {
    AddSheet("2x4", 2, 4, 9, 5);
    // Two QSO rows make this a table design; without them the sort question below would not come.
    MakeDesign("2x4", 2);
    AddPrintQso("DL1AA", "01.02.2024", "10:00:00");
    Tlabelalleform form;
    // The hook is a plain function pointer, so only a lambda without captures can be assigned to
    // it.
    LabelPrinterInstalledHook = [] { return false; };
    Responder.AnswerButton("OK");
    form.btnDruckvorschau.Click();
    EXPECT_EQ(Responder.Texts().back(), "Kein Drucker installiert!");
    LabelPrinterInstalledHook = [] { return true; };
    // Sort "Datum" on a table design: the question; Yes ends here.
    form.cbSortierung.SetItemIndex(0);
    // The question ends in "Abbruch?", so Yes gives up and No goes on to the preview.
    Responder.AnswerButton("&Ja");
    form.btnDruckvorschau.Click();
    EXPECT_EQ(Responder.Texts().back(),
              "F\xFCr Tabellendruck Sortierung nach Call oder DXCC notwendig! Abbruch?");
    // No: the preview is built and shown.
    Responder.AnswerButton("&Nein");
    // The preview is modal: this answer closes it again so that the click can return.
    Responder.AnswerModal(mrCancel);
    form.btnDruckvorschau.Click();
    EXPECT_EQ(Responder.Shown().back().Caption, "TDruckvorschau");
    // Sort "Call" asks nothing.
    form.cbSortierung.SetItemIndex(1);
    Responder.AnswerModal(mrCancel);
    form.btnDruckvorschau.Click();
    EXPECT_EQ(Responder.Shown().back().Caption, "TDruckvorschau");
}

TEST_F(TLabelWindowTest, PrintsFromTheWindowAndMarks) {
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4");
    AddPrintQso("DL1AA", "01.02.2024", "10:00:00");
    AddPrintQso("DL2BB", "01.02.2024", "10:00:00");
    const std::string pdf = Dir.File("window.pdf");
    Printer().SetOutputFileName(pdf);
    Tlabelalleform form;
    // Two copies "hintereinander" put each call twice in a row, so DL1AA must occur twice in the
    // PDF.
    form.eAnzahl.SetText("2");
    form.cbHintereinander.SetChecked(true);
    Responder.AnswerButton("&Ja");
    form.btnDrucken.Click();
    EXPECT_EQ(Responder.Texts().back(), "QSL sent auf \"S\" setzen ?");
    const std::string text = PdfText(pdf);
    const std::size_t first = text.find("DL1AA");
    ASSERT_NE(first, std::string::npos);
    // Begins behind the first hit, whose text is five characters long, so the same occurrence is
    // not found twice.
    EXPECT_NE(text.find("DL1AA", first + 5), std::string::npos) << "two copies";
    std::string sent;
    ASSERT_TRUE(FirstQsoByKey(1, 1, 1));
    GetQsoField(1, 13, 1, sent);
    EXPECT_EQ(sent, "S");
}

TEST_F(TLabelWindowTest, LabelChoice) {
    {
        // Opened before any design exists: the tree is empty and there is nothing to confirm. The
        // block closes this dialog before the design is added.
        TGetLabel empty;
        EXPECT_TRUE(empty.Labels.Roots().empty());
        EXPECT_FALSE(empty.btnOK.Enabled());
    }
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4");
    TGetLabel dialog;
    // One design gives one group at the root with a single child under it.
    ASSERT_EQ(dialog.Labels.Roots().size(), 1u);
    TTreeNode* group = dialog.Labels.Roots()[0];
    ASSERT_EQ(group->Children().size(), 1u);
    // The current design is selected, with its sheet's name.
    EXPECT_TRUE(dialog.btnOK.Enabled());
    EXPECT_EQ(dialog.lName.Caption(), "Test");
    EXPECT_EQ(dialog.lEtikette.Caption().substr(0, 3), "2x4");
    // A group is not a design, so selecting it must disable OK again; only its child can be
    // confirmed.
    dialog.Labels.Select(group);
    EXPECT_FALSE(dialog.btnOK.Enabled()) << "a group node";
    dialog.Labels.Select(group->Children()[0]);
    EXPECT_TRUE(dialog.btnOK.Enabled());
    // Cancelling keeps the design that was current.
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(SelectLabel(nullptr));
    EXPECT_EQ(LayoutRec(CurrentLabelRecord).Name.Get(), "Test");
}

TEST_F(TLabelWindowTest, MenuHoverAndSmallScreens) {
    AddSheet("2x4", 2, 4, 9, 5);
    MakeDesign("2x4");
    Tlabelalleform form;
    // An item turns yellow and underlined; the one left before turns white again.
    form.MenuLabelEnter(&form.lNeuesLabel);
    EXPECT_EQ(form.lNeuesLabel.Font().Color(), clYellow);
    EXPECT_EQ(form.lNeuesLabel.Font().Style(), fsUnderline);
    // Nothing calls MenuLabelLeave for the first item here: entering the next one has to reset it.
    form.MenuLabelEnter(&form.lMaskeneditor);
    EXPECT_EQ(form.lNeuesLabel.Font().Color(), clWhite);
    EXPECT_EQ(form.lNeuesLabel.Font().Style(), 0);
    EXPECT_TRUE(form.lLabeldruck.Transparent());
    // A heading shows its red background only while the mouse is on it.
    form.MenuLabelEnter(&form.lHauptmenue);
    EXPECT_FALSE(form.lHauptmenue.Transparent());
    EXPECT_EQ(form.lHauptmenue.Color(), clRed);
    EXPECT_TRUE(form.lLabeldruck.Transparent());
    EXPECT_EQ(form.lMaskeneditor.Font().Color(), clWhite);
    form.MenuLabelLeave(&form.lHauptmenue);
    EXPECT_TRUE(form.lHauptmenue.Transparent());

    // An 800 pixel screen: the overview shrinks by (800 - 190) / its width; a large screen keeps it.
    const int width = form.panelUebersicht.Width();
    const int listWidth = form.QSOListe.Width();
    // The large screen comes first because shrinking overwrites the widths that the comparison
    // needs.
    SetScreenSize(1280, 1024);
    form.FormShow(nullptr);
    EXPECT_EQ(form.panelUebersicht.Width(), width);
    SetScreenSize(800, 600);
    form.FormShow(nullptr);
    // Ends the 800 pixel setting before the checks, so it does not carry over into other tests.
    SetScreenSize(0, 0);
    const double factor = 610.0 / width;
    // The form cuts fractions off, so the expected value is truncated the same way and not
    // rounded.
    EXPECT_EQ(form.panelUebersicht.Width(), static_cast<int>(width * factor));
    EXPECT_EQ(form.QSOListe.Width(), static_cast<int>(listWidth * factor));
    // 120 is the button's width before shrinking.
    EXPECT_EQ(form.btnDrucken.Width(), static_cast<int>(120 * factor));
    EXPECT_LE(form.btnDrucken.Font().Size(), 8);
}
