/*
 * Tests the dialog for single layout colours, the dialog for map palettes and map options, and the
 * path of their values into the setup records and back. The single colours stay in the dialog's
 * fields until OK copies them to the global settings. In the palette dialog, options and palette
 * numbers take effect at once, while edited palette colours wait in the panels until they are
 * saved. WritePaletteSettings then carries the globals into two records, from which LoadSetup
 * reads them. Answers to modal dialogs and questions are queued before the click that opens them.
 */
#include "shell/colourtables.h"
#include "shell/einstellungfarben.h"
#include "shell/formcolor.h"
#include "shell/help.h"
#include "tests/datafiles/settings_snapshot.h"
#include "tests/shell/shell_fixture.h"

#include "datafiles/setupfiles.h"
#include "datafiles/setuprec.h"

#include <cstring>

namespace {

// Offset of a byte in the open project record: 255 selects the globe for the small map, 0 the flat
// map.
constexpr size_t SmallMapGlobeByte = 3854;

// Gives each test the same starting globals. Palette numbers count from one but the arrays from
// zero, so the physical palette 4 set here is PhysicalPalettes[3].
class TColourDialogTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        ColouredLayoutOption = true;
        ApplyLayoutPreset(0);
        LoadDefaultPalettes();
        PoliticalPaletteNo = 1;
        PhysicalPaletteNo = 4;
        DlPaletteNo = 1;
        GlobeOwnBackgroundOption = false;
        EntryMapSettings = TEntryMapSettings{};
    }
    void TearDown() override {
        // The hooks are static and would still be called by dialogs of later tests.
        TFormcolor::RedrawLargeMapHook = nullptr;
        TFormcolor::EntryMapOptionsHook = nullptr;
        SetupMenuColoursHook = nullptr;
        // Tests that never open the project, or start the file manager alone, leave the flag false
        // and skip this.
        if (OpenFiles) {
            CloseProjectFile();
            OpenFiles = false;
        }
        TShellTest::TearDown();
    }

    // The file manager with both setup records stored and the project file open with one logbook.
    void OpenDataFiles() {
        // A failed ASSERT leaves this helper but not the test that called it. The flag is set
        // last, so teardown closes the project only after all steps have run.
        ASSERT_TRUE(StartFileManager());
        SaveSetup(false);
        ASSERT_TRUE(OpenProjectFile());
        AddProject("Neues Log", "LB300001.DAT");
        OpenFiles = true;
    }

    // The colour dialog's next answer: OK with this colour, or cancelled.
    void ChooseColour(TColorDialog& dialog, TColor colour) {
        // The lambda keeps a reference and runs when the colour dialog is shown, so the dialog
        // passed in must still exist then.
        Responder.AnswerModal(mrOk, [&dialog, colour] { dialog.Color = colour; });
    }
    void CancelColour() { Responder.AnswerModal(mrCancel); }

    // Reads the record from the file and not from the globals, so a test sees what was really
    // written. If opening or reading fails the result is all zeros, which shows up as wrong values
    // in the caller.
    static TSetupRecord StoredSetup() {
        TSetupRecord record{};
        if (!OpenSetupFile()) return record;
        SetupFile->ReadFirst(1);
        if (DbShellStatus == 0) record = *SetupBuffer;
        CloseSetupFile();
        return record;
    }
    static TSetup2Record StoredSetup2() {
        TSetup2Record record{};
        if (!OpenSetup2File()) return record;
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) record = *Setup2Buffer;
        CloseSetup2File();
        return record;
    }

    // As a member it is constructed before SetUp assigns the globals and destroyed after TearDown
    // has run.
    TSettingsSnapshot Snapshot;
    bool OpenFiles = false;
};

// ---- Single colours ----

TEST_F(TColourDialogTest, SingleColourFieldsFollowTheirSettings) {
    // The row number is the field number in the dialog. Some captions are split after \xDC because
    // the compiler would read the following "be" as more hex digits of the escape.
    const struct {
        TColor* Setting;
        const char* Caption;
    } rows[] = {
        {&DesktopColour, "Hintergrundfarbe Desktop"},
        {&MenuColour, "&Hintergrundfarbe Hauptmen\xFC"},
        {&PanelColour, "Hintergrund Eingabefenster"},
        {&TextColour, "Schriftfarbe auf Untergrund"},
        {&HeadingColour, "\xDC"
                         "berschriften auf Untergrund"},
        {&ListColour, "Hintergrundfarbe in Listen"},
        {&ListTextColour, "Schrift in Listen"},
        {&EntryTextColour, "Schrift in Eingabefenstern (*)"},
        {&EntryPanelColour, "zentraler Bereich Eingabefenster (*)"},
        {&EntryCaptionColour, "\xDC"
                              "berschrift in Eingabefenstern (*)"},
        {&EntryButtonColour, "Schalter im Eingabebereich (*)"},
        {&StatWorkedColour, "gearbeitet"},
        {&StatConfirmedColour, "best\xE4tigt"},
    };
    // Stops the test on a mismatch, since the loops below use LayoutColourCount to index the rows.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(LayoutColourCount));
    // Each setting gets its own value, so two swapped fields are noticed: row 12 becomes
    // 0x000D0D0D.
    for (int i = 0; i < LayoutColourCount; ++i)
        *rows[i].Setting = 0x00010101 * (i + 1);

    TEinstellungFarbenQv3 dialog;
    EXPECT_EQ(dialog.Caption(), "Einstellung Farben");
    EXPECT_EQ(dialog.gbStatistik.Caption(), "Statistik");
    for (int i = 0; i < LayoutColourCount; ++i) {
        SCOPED_TRACE(rows[i].Caption);
        // Compares addresses: LayoutColourSetting must return the global itself, as callers also
        // assign through it.
        EXPECT_EQ(&LayoutColourSetting(i), rows[i].Setting);
        EXPECT_STREQ(LayoutColourCaption(i), rows[i].Caption);
        EXPECT_EQ(dialog.ColourField(i).Color(), *rows[i].Setting);
    }
    EXPECT_EQ(dialog.lFarbe[1].Caption(), "&Hintergrundfarbe Hauptmen\xFC");
    EXPECT_EQ(dialog.lGearbeitet.Caption(), "gearbeitet");
    EXPECT_EQ(dialog.lBestaetigt.Caption(), "best\xE4tigt");
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the text.
    EXPECT_EQ(dialog.lHinweis.Caption().rfind("(*) = nur ", 0), 0u);

    // A confirmed choice colours the field, a cancelled one leaves it; OK stores every field.
    ChooseColour(dialog.ColorDialog1, 0x00123456);
    dialog.ColourField(0).Click();
    // Answers are used in the order they were queued, so this one belongs to the click on field
    // 12.
    CancelColour();
    dialog.ColourField(12).Click();
    EXPECT_EQ(dialog.ColourField(0).Color(), 0x00123456);
    EXPECT_EQ(dialog.ColourField(12).Color(), 0x000D0D0D);
    EXPECT_EQ(DesktopColour, 0x00010101); // nothing stored before OK
    ChooseColour(dialog.ColorDialog1, 0x00ABCDEF);
    dialog.pGearbeitet.Click();
    dialog.btnOK.Click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    EXPECT_EQ(DesktopColour, 0x00123456);
    EXPECT_EQ(StatWorkedColour, 0x00ABCDEF);
    EXPECT_EQ(StatConfirmedColour, 0x000D0D0D);
    // A field nobody touched is written back with the value it was loaded with, here 6 *
    // 0x00010101.
    EXPECT_EQ(ListColour, 0x00060606);
}

TEST_F(TColourDialogTest, ResetShowsThePresetAndCancelKeepsTheSettings) {
    // The preset is applied first and two colours are changed after it, so the reset has something
    // to bring back. The expected values are those of preset 2, which shows that the button
    // follows the preset in use and not the first one.
    ApplyLayoutPreset(2);
    MenuColour = 0x00111111;
    StatConfirmedColour = 0x00222222;
    {
        TEinstellungFarbenQv3 dialog;
        // The button fills only the fields. The first dialog is cancelled and the globals keep
        // their values; the second one is confirmed and takes the preset over.
        dialog.btnStandard.Click();
        EXPECT_EQ(dialog.ColourField(1).Color(), 0x021D8C1D);
        EXPECT_EQ(dialog.ColourField(0).Color(), 0x02984E00);
        EXPECT_EQ(dialog.pBestaetigt.Color(), 0x0220BCFF);
        dialog.btnAbbrechen.Click();
        EXPECT_EQ(dialog.ModalResult(), mrCancel);
    }
    EXPECT_EQ(MenuColour, 0x00111111);
    EXPECT_EQ(StatConfirmedColour, 0x00222222);
    EXPECT_EQ(LayoutPreset, 2);
    {
        TEinstellungFarbenQv3 dialog;
        dialog.btnStandard.Click();
        dialog.btnOK.Click();
    }
    EXPECT_EQ(MenuColour, 0x021D8C1D);
    EXPECT_EQ(StatConfirmedColour, 0x0220BCFF);
}

TEST_F(TColourDialogTest, EveryPresetSetsItsWholeColumn) {
    constexpr TColor W = 0x00FFFFFF;
    constexpr TColor B = 0x00000000;
    // Dialog order: desktop, menu, panel, text, headings, list, list text, entry text, entry panel,
    // entry caption, entry buttons, worked, confirmed.
    const std::array<TColor, LayoutColourCount> columns[3] = {
        {0x02CF9F7F, 0x02A66C50, 0x02F7D2C0, W, W, W, B, B, W, 0x0255BFFF, 0x02AADFFF, 0x021DCD1D,
         0x0220BCFF},
        {0x00685758, 0x02B1999A, 0x02D8CDCC, W, W, 0x02D8CDCC, B, B, W, 0x02AADFFF, 0x02AADFFF, 0x021DCD1D,
         0x0220BCFF},
        {0x02984E00, 0x021D8C1D, 0x02F7D2C0, W, W, 0x02EDF2F1, B, B, W, 0x02AADFFF, 0x02AADFFF, 0x021DCD1D,
         0x0220BCFF},
    };
    for (int preset = 0; preset < 3; ++preset) {
        SCOPED_TRACE(preset);
        // This filler occurs in no column. It shows that LayoutPresetColours changes no setting,
        // and that ApplyLayoutPreset afterwards writes all thirteen.
        for (int i = 0; i < LayoutColourCount; ++i)
            LayoutColourSetting(i) = 0x00123456;
        EXPECT_EQ(LayoutPresetColours(preset), columns[preset]);
        EXPECT_EQ(DesktopColour, 0x00123456); // looked up, not applied
        ApplyLayoutPreset(preset);
        EXPECT_EQ(LayoutPreset, preset);
        for (int i = 0; i < LayoutColourCount; ++i)
            EXPECT_EQ(LayoutColourSetting(i), columns[preset][i]) << LayoutColourCaption(i);
    }
}

// Kept outside the test so that the hook can count without a capture; the test sets it back to
// zero.
int MenuRepaints = 0;

TEST_F(TColourDialogTest, SingleColoursDialogChangesTheSettingsOnlyOnOk) {
    MenuRepaints = 0;
    SetupMenuColoursHook = [] { ++MenuRepaints; };
    const TColor before = DesktopColour;
    TForm owner;
    // The function creates the dialog itself, so the answer reaches it through Active while it is
    // shown. The answer for the colour dialog nested inside is queued from within, just before the
    // click that needs it.
    Responder.AnswerModal(mrCancel, [this] {
        TEinstellungFarbenQv3& dialog = *TEinstellungFarbenQv3::Active;
        ChooseColour(dialog.ColorDialog1, 0x00445566);
        dialog.ColourField(0).Click();
        dialog.btnAbbrechen.Click();
    });
    ShowSingleColoursDialog(owner);
    EXPECT_EQ(DesktopColour, before);

    Responder.AnswerModal(mrOk, [this] {
        TEinstellungFarbenQv3& dialog = *TEinstellungFarbenQv3::Active;
        ChooseColour(dialog.ColorDialog1, 0x00445566);
        dialog.ColourField(0).Click();
        dialog.btnOK.Click();
    });
    ShowSingleColoursDialog(owner);
    EXPECT_EQ(DesktopColour, 0x00445566);
    // The pointer must be cleared when the dialog ends, or it would point to a destroyed object.
    EXPECT_EQ(TEinstellungFarbenQv3::Active, nullptr);
    // The settings dialog sees the changed colour against the main window's when it applies them.
    EXPECT_EQ(MenuRepaints, 0);
}

TEST_F(TColourDialogTest, MapColoursButtonOpensThePaletteDialogOnTheHeldRecords) {
    TEinstellungFarbenQv3 dialog;
    Responder.AnswerModal(mrOk, [] {
        ASSERT_NE(TFormcolor::Active, nullptr);
        EXPECT_EQ(TFormcolor::Active->Caption(), "Optionen");
    });
    dialog.btnKarten.Click();
    // Stops here when nothing was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(Responder.Shown().empty());
    EXPECT_EQ(Responder.Shown().back().Kind, "modal");
}

// ---- Map palettes ----

TEST_F(TColourDialogTest, PaletteDialogShowsThePalettesInUse) {
    // Three different numbers, so that a mix-up of the groups shows. Each selected item is one
    // less than its palette number.
    PoliticalPaletteNo = 4;
    PhysicalPaletteNo = 2;
    DlPaletteNo = 3;
    PhysicalPalettes[1][16] = 0x00332211;
    GlobeOwnBackgroundOption = true;
    GlobeBackgroundColour = 0x00ABCDEF;
    // Copies of all palettes by value, taken after the change above. The comparison further down
    // shows that opening the dialog writes nothing into them.
    const auto before = std::make_tuple(PoliticalPalettes, PhysicalPalettes, DlPalettes);

    TFormcolor dialog(false, false);
    EXPECT_EQ(dialog.rgPolitisch.ItemIndex(), 3);
    EXPECT_EQ(dialog.rgPhysisch.ItemIndex(), 1);
    EXPECT_EQ(dialog.rgDL.ItemIndex(), 2);
    // There are ten physical palettes but buttons for eight, so palettes 9 and 10 can be in use
    // without a selected item.
    EXPECT_EQ(dialog.rgPhysisch.Items().size(), 8u);
    EXPECT_EQ(dialog.rgPolitisch.Items().back(), "Palette 4");
    // Tags count from one within each kind: 11 is slot 10 of the political palette, 117 is slot 16
    // of the physical one.
    EXPECT_EQ(dialog.ColourField(11)->Color(), 0x000000FF);  // political 4, places
    EXPECT_EQ(dialog.ColourField(117)->Color(), 0x00332211); // physical 2, high mountains
    EXPECT_EQ(dialog.ColourField(201)->Color(), 0x02C0C0C0); // DL 3
    EXPECT_EQ(dialog.ColourField(217)->Color(), 0x02C0C0C0);
    EXPECT_EQ(dialog.ColourField(119), nullptr); // places are not offered
    EXPECT_EQ(dialog.ColourField(218), nullptr);
    EXPECT_EQ(dialog.pGlobus.Color(), 0x00ABCDEF);
    EXPECT_EQ(std::make_tuple(PoliticalPalettes, PhysicalPalettes, DlPalettes), before);
    EXPECT_FALSE(dialog.PaletteChanged());
}

TEST_F(TColourDialogTest, MenuColumnSwitchesThePages) {
    TFormcolor dialog(false, false);
    EXPECT_EQ(dialog.Caption(), "Optionen");
    const struct {
        TPanel* Menu;
        TTabSheet* Sheet;
        const char* Caption;
    } entries[] = {{&dialog.menueAllgemein, &dialog.tsAllgemein, "allgemein"},
                   {&dialog.menuePolitisch, &dialog.tsPolitisch, "Farben, politisch"},
                   {&dialog.menuePhysisch, &dialog.tsPhysisch, "Farben, physisch"},
                   {&dialog.menueDL, &dialog.tsDL, "Farben, DL"}};
    EXPECT_EQ(dialog.PageControl1.ActivePage(), &dialog.tsAllgemein);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.Menu->Caption(), entry.Caption);
        // Menu entry and page belong together by equal tags, so changing one tag alone would open
        // the wrong page.
        EXPECT_EQ(entry.Menu->Tag(), entry.Sheet->Tag());
        entry.Menu->Click();
        EXPECT_EQ(dialog.PageControl1.ActivePage(), entry.Sheet) << entry.Caption;
    }
    // The loop ends on the last page, so one step down has to wrap round to the first.
    uint16_t key = VK_DOWN;
    dialog.KeyDown(key, 0);
    EXPECT_EQ(dialog.PageControl1.ActivePage(), &dialog.tsAllgemein);

    Responder.AnswerButton("OK");
    key = VK_F1;
    dialog.KeyDown(key, 0);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{HelpNotAvailableText});
}

TEST_F(TColourDialogTest, PhysicalPaletteWithoutButtonStaysInUse) {
    // Palette 9 lies beyond the eight buttons, so no item is selected, yet the fields show its
    // colours from PhysicalPalettes[8].
    PhysicalPaletteNo = 9;
    PhysicalPalettes[8][0] = 0x00090909;
    TFormcolor dialog(false, false);
    EXPECT_EQ(dialog.rgPhysisch.ItemIndex(), -1);
    EXPECT_EQ(dialog.ColourField(101)->Color(), 0x00090909);
    // Applying an option must not derive the palette number from the selected item: -1 would turn
    // 9 into 0. A real choice, as two lines below, does replace it.
    dialog.cbGradnetz.SetChecked(true);
    EXPECT_EQ(PhysicalPaletteNo, 9);
    dialog.rgPhysisch.SetItemIndex(0);
    EXPECT_EQ(PhysicalPaletteNo, 1);
}

TEST_F(TColourDialogTest, GlobeFieldShowsTheDesktopWithoutItsOwnColour) {
    GlobeOwnBackgroundOption = false;
    GlobeBackgroundColour = 0x00ABCDEF;
    DesktopColour = 0x00102030;
    TFormcolor dialog(false, false);
    // With the own colour switched off the field shows the desktop colour, and the stored globe
    // colour stays unused.
    EXPECT_EQ(dialog.pGlobus.Color(), 0x00102030);

    ChooseColour(dialog.ColorDialog1, 0x00405060);
    dialog.pGlobus.Click();
    // Choosing a colour also switches the option on, and both reach the globals without a save.
    // The dialog still counts this as a change to be saved.
    EXPECT_TRUE(GlobeOwnBackgroundOption);
    EXPECT_EQ(GlobeBackgroundColour, 0x00405060);
    EXPECT_TRUE(dialog.PaletteChanged());
}

TEST_F(TColourDialogTest, SwitchingAfterAnEditAsksAndNoDiscards) {
    TFormcolor dialog(false, false);
    // The same colour again, or a cancelled dialog, is no change.
    ChooseColour(dialog.ColorDialog1, PoliticalPalettes[0][0]);
    dialog.ColourField(1)->Click();
    CancelColour();
    dialog.ColourField(2)->Click();
    EXPECT_FALSE(dialog.PaletteChanged());
    ChooseColour(dialog.ColorDialog1, 0x00010203);
    dialog.ColourField(3)->Click();
    EXPECT_TRUE(dialog.PaletteChanged());

    Responder.AnswerButton("&Nein");
    dialog.rgPolitisch.SetItemIndex(1);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Palette speichern?"});
    // The edit lived in the panel alone, so answering no leaves the old palette as it was. The
    // switch itself goes ahead all the same.
    EXPECT_EQ(PoliticalPalettes[0][2], 0x0299ED99);
    EXPECT_EQ(PoliticalPaletteNo, 2);
    EXPECT_EQ(dialog.ShownPalette(TMapKind::Political), 2);
    EXPECT_EQ(dialog.ColourField(3)->Color(), PoliticalPalettes[1][2]);
    EXPECT_FALSE(dialog.PaletteChanged());

    // No edit: no question.
    dialog.rgDL.SetItemIndex(1);
    // The texts add up over the test, so a count of one means that this switch raised no new
    // question.
    EXPECT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(DlPaletteNo, 2);
}

TEST_F(TColourDialogTest, SwitchingAfterAnEditSavesOnYes) {
    // Answering yes writes to the setup file, so the records must exist.
    OpenDataFiles();
    TFormcolor dialog(false, false);
    dialog.PageControl1.SetActivePage(&dialog.tsPhysisch);
    ChooseColour(dialog.ColorDialog1, 0x00556677);
    dialog.ColourField(105)->Click();
    Responder.AnswerButton("&Ja");
    dialog.rgPhysisch.SetItemIndex(6);

    // The edit belongs to palette 4, the one being left, and not to palette 7, which was just
    // chosen. The save therefore has to come before the number changes.
    EXPECT_EQ(PhysicalPalettes[3][4], 0x00556677);
    EXPECT_EQ(PhysicalPaletteNo, 7);
    EXPECT_EQ(dialog.ColourField(105)->Color(), PhysicalPalettes[6][4]);
    const TSetupRecord stored = StoredSetup();
    // The plus sign makes a plain value of the field, so that the macro binds no reference to a
    // member of the record.
    EXPECT_EQ(+stored.PhysicalPalettes[3][4], 0x00556677);
    EXPECT_EQ(+stored.PoliticalPalettes[0][0], 0x0299D8ED);
    EXPECT_EQ(+stored.DlPalettes[0][14], 0x02393939);
    EXPECT_EQ(+stored.PhysicalPaletteNo, 4); // the palette in use then
}

TEST_F(TColourDialogTest, StandardOnThePhysicalPageRestoresOnlyThatPalette) {
    // Palette 3 is in use and altered, and so are palette 2 and a political one. The reset may
    // touch only palette 3 and the globe background.
    PhysicalPaletteNo = 3;
    PhysicalPalettes[2][0] = 0x00111111;
    PhysicalPalettes[1][0] = 0x00222222;
    PoliticalPalettes[0][0] = 0x00333333;
    GlobeOwnBackgroundOption = true;
    GlobeBackgroundColour = 0x00444444;
    TFormcolor dialog(false, false);
    ChooseColour(dialog.ColorDialog1, 0x00555555);
    dialog.ColourField(2)->Click(); // an unsaved edit on the political page

    dialog.btnPhysischStandard.Click();
    EXPECT_EQ(PhysicalPalettes[2], DefaultPalettes().Physical[2]);
    EXPECT_EQ(PhysicalPalettes[1][0], 0x00222222);
    EXPECT_EQ(PoliticalPalettes[0][0], 0x00333333);
    EXPECT_FALSE(GlobeOwnBackgroundOption);
    EXPECT_EQ(dialog.ColourField(101)->Color(), DefaultPalettes().Physical[2][0]);
    EXPECT_EQ(dialog.pGlobus.Color(), DesktopColour);
    // An unsaved edit on another page must survive the reset, so the button may reload the fields
    // of its own page only.
    EXPECT_EQ(dialog.ColourField(2)->Color(), 0x00555555);

    dialog.btnPolitischStandard.Click();
    // The political reset goes back to the built-in colours and not to the values the dialog was
    // opened with, which had 0x00333333 in the first slot.
    EXPECT_EQ(PoliticalPalettes[0], DefaultPalettes().Political[0]);
    EXPECT_EQ(dialog.ColourField(1)->Color(), 0x0299D8ED);
}

TEST_F(TColourDialogTest, MapOptionBoxesExcludeEachOtherAndApply) {
    OpenDataFiles();
    // Read as raw bytes to check the stored place of the flag. The project has to be open before
    // this, and the flag set before the dialog reads it.
    auto* project = reinterpret_cast<uint8_t*>(CurrentProject);
    project[SmallMapGlobeByte] = 0;
    EntryMapSettings.SmallPolitical = true;
    EntryMapSettings.Political = true;
    TFormcolor dialog(false, false);
    EXPECT_TRUE(dialog.cbKarte.Checked());
    EXPECT_FALSE(dialog.cbGlobus.Checked());
    EXPECT_TRUE(dialog.cbKleinPolitisch.Checked());
    EXPECT_EQ(dialog.rgDarstellung.ItemIndex(), 0);

    dialog.cbGlobus.SetChecked(true);
    EXPECT_FALSE(dialog.cbKarte.Checked());
    // The globe replaces the small map, so its political variant is switched off along with it.
    EXPECT_FALSE(dialog.cbKleinPolitisch.Checked());
    // The option is written into the project as soon as the box changes, with no save button
    // pressed.
    EXPECT_EQ(project[SmallMapGlobeByte], 255);
    EXPECT_FALSE(EntryMapSettings.SmallPolitical);

    dialog.cbKarte.SetChecked(true);
    EXPECT_FALSE(dialog.cbGlobus.Checked());
    EXPECT_EQ(project[SmallMapGlobeByte], 0);

    // The political box comes last in both groups, which is why the checks after the loop expect
    // the political settings to be true.
    const struct {
        TCheckBox* Checked;
        TCheckBox* Cleared;
    } pairs[] = {{&dialog.cbPhysisch, &dialog.cbPolitisch},
                 {&dialog.cbPolitisch, &dialog.cbPhysisch},
                 {&dialog.cbKleinPhysisch, &dialog.cbKleinPolitisch},
                 {&dialog.cbKleinPolitisch, &dialog.cbKleinPhysisch}};
    for (const auto& pair : pairs) {
        pair.Checked->SetChecked(true);
        EXPECT_FALSE(pair.Cleared->Checked()) << pair.Checked->Caption();
    }
    EXPECT_TRUE(EntryMapSettings.SmallPolitical);
    EXPECT_FALSE(EntryMapSettings.SmallPhysical);
    EXPECT_TRUE(EntryMapSettings.Political);
    EXPECT_FALSE(EntryMapSettings.Physical);

    dialog.cbGradnetz.SetChecked(true);
    dialog.cbLighthouse.SetChecked(true);
    dialog.cbGrayline.SetChecked(false);
    // Index 2 is the azimuthal view. Exactly one of the three projection flags may remain set.
    dialog.rgDarstellung.SetItemIndex(2);
    EXPECT_TRUE(EntryMapSettings.DegreeGrid);
    EXPECT_TRUE(EntryMapSettings.Lighthouses);
    EXPECT_FALSE(EntryMapSettings.SmallGrayline);
    EXPECT_TRUE(EntryMapSettings.Azimuthal);
    EXPECT_FALSE(EntryMapSettings.Rectangular);
    EXPECT_FALSE(EntryMapSettings.Globe);
}

int LargeMapRedraws = 0;
std::vector<int> EntryProjections;

TEST_F(TColourDialogTest, AppliedOptionsReachTheWindowThatOpenedTheDialog) {
    LargeMapRedraws = 0;
    EntryProjections.clear();
    TFormcolor::RedrawLargeMapHook = [] { ++LargeMapRedraws; };
    TFormcolor::EntryMapOptionsHook = [](int projection) { EntryProjections.push_back(projection); };
    OpenDataFiles();
    {
        // The two constructor flags tell who opened the dialog. With both false it is the large
        // map, which is redrawn after each applied option.
        TFormcolor fromMap(false, false);
        fromMap.cbGradnetz.SetChecked(true);
        EXPECT_EQ(LargeMapRedraws, 1);
        EXPECT_TRUE(EntryProjections.empty());
    }
    {
        // Opened from the entry window, the dialog passes on the chosen projection, here index 1,
        // and leaves the large map alone. The counters run on through all three blocks, so a
        // redraw count still at 1 means no further redraw.
        TFormcolor fromEntry(false, true);
        fromEntry.rgDarstellung.SetItemIndex(1);
        EXPECT_EQ(EntryProjections, std::vector<int>{1});
        EXPECT_EQ(LargeMapRedraws, 1);
    }
    {
        // Opened from the settings dialog, it changes the settings but notifies neither window,
        // not even when a palette is saved.
        TFormcolor fromSettings(true, false);
        fromSettings.cbGradnetz.SetChecked(false);
        fromSettings.btnDLSpeichern.Click();
        EXPECT_FALSE(EntryMapSettings.DegreeGrid);
        EXPECT_EQ(EntryProjections.size(), 1u);
        EXPECT_EQ(LargeMapRedraws, 1);
    }
}

TEST_F(TColourDialogTest, EscapeAsksWhetherToSave) {
    OpenDataFiles();
    {
        TFormcolor dialog(false, false);
        ChooseColour(dialog.ColorDialog1, 0x00778899);
        dialog.ColourField(201)->Click();
        // Answering no closes with mrCancel and drops the edit, so both the palette in memory and
        // the record keep the default colour.
        Responder.AnswerButton("&Nein");
        uint16_t key = VK_ESCAPE;
        dialog.KeyDown(key, 0);
        EXPECT_EQ(dialog.ModalResult(), mrCancel);
    }
    EXPECT_EQ(DlPalettes[0][0], 0x0288A981);
    EXPECT_EQ(+StoredSetup().DlPalettes[0][0], 0x0288A981);
    {
        TFormcolor dialog(false, false);
        ChooseColour(dialog.ColorDialog1, 0x00778899);
        dialog.ColourField(201)->Click();
        // Answering yes stores the edit in memory and in the record, and closes with mrOk.
        Responder.AnswerButton("&Ja");
        uint16_t key = VK_ESCAPE;
        dialog.KeyDown(key, 0);
        EXPECT_EQ(dialog.ModalResult(), mrOk);
    }
    // One question for each dialog, with a text different from the one asked on switching
    // palettes.
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Farbsetup speichern?", "Farbsetup speichern?"}));
    EXPECT_EQ(DlPalettes[0][0], 0x00778899);
    EXPECT_EQ(+StoredSetup().DlPalettes[0][0], 0x00778899);
}

TEST_F(TColourDialogTest, SavedPalettesReachBothSetupRecords) {
    OpenDataFiles();
    // Slot 7 gets a different value in each of the ten palettes, so a palette stored in the wrong
    // place is noticed.
    for (int p = 0; p < 10; ++p)
        PhysicalPalettes[p][7] = 0x00100000 + p;
    PoliticalPalettes[3][15] = 0x00ABCDEF;
    DlPalettes[1][16] = 0x00FEDCBA;
    PoliticalPaletteNo = 3;
    PhysicalPaletteNo = 9;
    DlPaletteNo = 2;
    GlobeOwnBackgroundOption = true;
    GlobeBackgroundColour = 0x00C0FFEE;
    // With false the caller holds no record, and the function opens the setup files itself.
    ASSERT_TRUE(WritePaletteSettings(false));

    const TSetupRecord stored = StoredSetup();
    // The first record has room for palettes 1 to 4 only; the other six go into the second one.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(+stored.PhysicalPalettes[p][7], 0x00100000 + p);
    EXPECT_EQ(+stored.PoliticalPalettes[3][15], 0x00ABCDEF);
    EXPECT_EQ(+stored.DlPalettes[1][16], 0x00FEDCBA);
    EXPECT_EQ(+stored.PoliticalPaletteNo, 3);
    EXPECT_EQ(+stored.PhysicalPaletteNo, 9);
    EXPECT_EQ(+stored.DlPaletteNo, 2);
    EXPECT_EQ(+stored.GlobeOwnBackground, 255);
    EXPECT_EQ(+stored.GlobeBackgroundColour, 0x00C0FFEE);
    const TSetup2Record stored2 = StoredSetup2();
    // Entry p here is palette p + 5. For p = 0 that is PhysicalPalettes[4], written above as
    // 0x00100004.
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(+stored2.PhysicalPalettes5To10[p][7], 0x00100004 + p);

    // What the next start loads.
    LoadDefaultPalettes();
    // Memory is set back to the defaults first, so the values checked below can come only from the
    // records.
    PhysicalPaletteNo = 4;
    LoadSetup();
    // Palette 9 comes from the second record and its number from the first, so this needs both to
    // be loaded.
    EXPECT_EQ(PhysicalPalettes[8][7], 0x00100008);
    EXPECT_EQ(PhysicalPaletteNo, 9);
    EXPECT_EQ(PoliticalPalettes[3][15], 0x00ABCDEF);
    EXPECT_TRUE(GlobeOwnBackgroundOption);
}

TEST_F(TColourDialogTest, HeldRecordIsRewrittenWithItsPendingEdits) {
    OpenDataFiles();
    // The settings dialog holds "QVSETUP" with edits of its own in the buffer.
    ASSERT_TRUE(OpenSetupFile());
    SetupFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    // This edit exists in the buffer alone. With true the function must write the held buffer as
    // it stands; reading the record again would lose the name.
    PutShortStr(SetupBuffer->OwnName, 50, "Erika");
    PoliticalPalettes[0][4] = 0x00010101;
    EXPECT_TRUE(WritePaletteSettings(true));
    // Closed before StoredSetup opens the file again, which then reads the written record and not
    // the buffer used here.
    CloseSetupFile();

    const TSetupRecord stored = StoredSetup();
    EXPECT_EQ(GetShortStr(stored.OwnName, 50), "Erika");
    EXPECT_EQ(+stored.PoliticalPalettes[0][4], 0x00010101);
}

TEST_F(TColourDialogTest, UnreadableRecordsStillTakeThePanelColours) {
    // A setup file without its record.
    ASSERT_TRUE(StartFileManager());
    TFormcolor dialog(false, false);
    ChooseColour(dialog.ColorDialog1, 0x00202020);
    dialog.ColourField(16)->Click();
    dialog.btnPolitischSpeichern.Click();
    // The panel colours are taken over into memory before the write is tried, so the failed write
    // does not lose the edit or leave the dialog marked as changed.
    EXPECT_EQ(PoliticalPalettes[0][15], 0x00202020);
    EXPECT_FALSE(dialog.PaletteChanged());
    EXPECT_FALSE(WritePaletteSettings(false));
    ASSERT_TRUE(OpenSetupFile());
    SetupFile->ReadFirst(1);
    // The failed write must not add a record of its own, which would hold nothing but palettes.
    EXPECT_NE(DbShellStatus, 0); // still no record
    CloseSetupFile();
}

TEST_F(TColourDialogTest, SlotTags) {
    // The hundreds give the kind and the rest the slot, counted from one: 217 is DL slot 16. The
    // last valid tags are 16, 118 and 217, because the kinds have different numbers of fields.
    const struct {
        int Tag;
        bool Valid;
        TMapKind Kind;
        int Slot;
    } cases[] = {{1, true, TMapKind::Political, 0},   {16, true, TMapKind::Political, 15},
                 {17, false, TMapKind::Political, 0}, {101, true, TMapKind::Physical, 0},
                 {118, true, TMapKind::Physical, 17}, {201, true, TMapKind::Dl, 0},
                 {217, true, TMapKind::Dl, 16},       {218, false, TMapKind::Dl, 0},
                 {0, false, TMapKind::Dl, 0},         {1001, false, TMapKind::Dl, 0}};
    for (const auto& c : cases) {
        TMapKind kind{};
        // Starts at a value that is no slot, so a call that reports success without setting it is
        // caught.
        int slot = -1;
        EXPECT_EQ(PaletteSlotOfTag(c.Tag, kind, slot), c.Valid) << c.Tag;
        // For an invalid tag the kind and slot columns are mere fillers, and what the function
        // leaves in its outputs is not checked.
        if (!c.Valid) continue;
        EXPECT_EQ(kind, c.Kind) << c.Tag;
        EXPECT_EQ(slot, c.Slot) << c.Tag;
    }
}

} // namespace
