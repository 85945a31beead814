/*
 * Lets the user pick the layout colours one by one in a modal dialog and copies the picks into the
 * settings globals when OK is pressed. One table pairs each setting with its caption, and its row
 * index also selects the colour field. On opening, the globals are read into the fields; from then
 * on the fields alone hold the picks, so cancelling needs no undo. The reset finds the preset's
 * colours by applying the preset to the globals for a moment and then putting the old values back.
 */
#include "shell/einstellungfarben.h"

#include "components/lookhelpers.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datawin/windowparts.h"
#include "shell/colourtables.h"
#include "shell/formcolor.h"

TEinstellungFarbenQv3* TEinstellungFarbenQv3::Active = nullptr;

namespace {

struct TLayoutColourRow {
    TColor* Setting;
    const char* Caption;
};

// The row number is the index used throughout: rows 0 to 10 fill the general page and rows 11 and
// 12 the statistics group, so adding or moving a row also means changing ColourField and the
// constructor. Some captions are split after a hex escape because a following letter such as b
// would be read as another hex digit.
const TLayoutColourRow LayoutColourRows[LayoutColourCount] = {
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

// The name under which the settings dialog offers the coloured layout.
constexpr const char* ColouredLayoutName = "farbiges Layout";

constexpr int FormWidth = 520;
constexpr int RowTop = 12;
constexpr int RowStep = 26;
constexpr int FieldLeft = 300;
constexpr int FieldWidth = 90;
constexpr int FieldHeight = 21;

void SetUpField(TPanel& field, int left, int top) {
    field.SetBounds(left, top, FieldWidth, FieldHeight);
    field.SetBevelOuter(bvLowered);
}

} // namespace

// The index is used unchecked and must lie between 0 and LayoutColourCount - 1. The result is a
// reference to the global itself, so callers can assign through it.
TColor& LayoutColourSetting(int index) {
    return *LayoutColourRows[index].Setting;
}

const char* LayoutColourCaption(int index) {
    return LayoutColourRows[index].Caption;
}

std::array<TColor, LayoutColourCount> LayoutPresetColours(int preset) {
    std::array<TColor, LayoutColourCount> saved{};
    for (int i = 0; i < LayoutColourCount; ++i)
        saved[i] = LayoutColourSetting(i);
    // The preset number is put aside too, so that applying another preset here leaves no trace.
    const uint8_t savedPreset = LayoutPreset;
    ApplyLayoutPreset(preset);
    std::array<TColor, LayoutColourCount> colours{};
    for (int i = 0; i < LayoutColourCount; ++i) {
        // The colour is read before its old value goes back; in the other order the function would
        // return the saved colours.
        colours[i] = LayoutColourSetting(i);
        LayoutColourSetting(i) = saved[i];
    }
    LayoutPreset = savedPreset;
    return colours;
}

TEinstellungFarbenQv3::TEinstellungFarbenQv3() {
    Active = this;
    SetName("EinstellungFarbenQv3");
    SetCaption("Einstellung Farben");
    SetPosition(poScreenCenter);
    SetKeyPreview(true);

    // Eleven rows of 26 starting at 12 end at 298; with 84 for the statistics group and 30 for the
    // hint line the page is 412 high, and the window 52 + 412 + 48 = 512.
    const int generalHeight = RowTop + 11 * RowStep + 84 + 30;
    SetClientSize(FormWidth, 52 + generalHeight + 48);
    SetUpPlainPanel(panelCaptions, "panelCaptions", 0, FormWidth, 52);
    SetUpCaptionBand(panelCaption1, lCaption1, lCaption2, FormWidth, "Einstellung Farben", 400,
                     "Farben des Layouts einzeln einstellen");

    SetUpPlainPanel(panelAllgemein, "panelAllgemein", 52, FormWidth, generalHeight);
    for (int i = 0; i < 11; ++i) {
        const int top = RowTop + i * RowStep;
        lFarbe[i].SetBounds(16, top + 3, 270, 16);
        lFarbe[i].SetCaption(LayoutColourCaption(i));
        SetUpField(pFarbe[i], FieldLeft, top);
    }
    const int groupTop = RowTop + 11 * RowStep + 4;
    gbStatistik.SetBounds(8, groupTop, FormWidth - 16, 78);
    gbStatistik.SetCaption("Statistik");
    lGearbeitet.SetBounds(8, 25, 270, 16);
    lGearbeitet.SetCaption(LayoutColourCaption(11));
    // Positions count from the group, which itself starts at 8, so 292 here lines up with the
    // fields at 300 above.
    SetUpField(pGearbeitet, FieldLeft - 8, 22);
    lBestaetigt.SetBounds(8, 51, 270, 16);
    lBestaetigt.SetCaption(LayoutColourCaption(12));
    SetUpField(pBestaetigt, FieldLeft - 8, 48);
    lHinweis.SetBounds(16, groupTop + 86, 480, 16);
    lHinweis.SetCaption(std::string("(*) = nur ") + ColouredLayoutName);

    for (int i = 0; i < LayoutColourCount; ++i) {
        // The names count from 1 and run on into the statistics group: pGearbeitet becomes
        // pFarbe12 and pBestaetigt pFarbe13.
        ColourField(i).SetName("pFarbe" + std::to_string(i + 1));
        ColourField(i).OnClick = BindEvent(this, &TEinstellungFarbenQv3::ColourFieldClick);
    }

    SetUpPlainPanel(panelButtons, "panelButtons", 52 + generalHeight, FormWidth, 48);
    btnStandard.SetName("btnStandard");
    btnStandard.SetBounds(12, 10, 170, 27);
    btnStandard.SetCaption("auf Standard zur\xFC"
                           "cksetzen");
    btnStandard.OnClick = BindEvent(this, &TEinstellungFarbenQv3::btnStandardClick);
    btnKarten.SetName("btnKarten");
    btnKarten.SetBounds(188, 10, 140, 27);
    btnKarten.SetCaption("Farben in den Karten");
    btnKarten.OnClick = BindEvent(this, &TEinstellungFarbenQv3::btnKartenClick);
    btnOK.SetName("btnOK");
    btnOK.SetBounds(FormWidth - 190, 10, 85, 27);
    btnOK.SetCaption("OK");
    btnOK.SetModalResult(mrOk);
    // The modal result ends the dialog and this handler stores the colours. btnAbbrechen has only
    // a modal result, so it stores nothing.
    btnOK.OnClick = BindEvent(this, &TEinstellungFarbenQv3::btnOKClick);
    btnAbbrechen.SetName("btnAbbrechen");
    btnAbbrechen.SetBounds(FormWidth - 97, 10, 85, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);

    OnKeyDown = BindEvent(this, &TEinstellungFarbenQv3::FormKeyDown);
    OnCreate = BindEvent(this, &TEinstellungFarbenQv3::FormCreate);
    // Triggers FormCreate, so it must come after the controls and handlers are set up.
    DoCreate();
}

TEinstellungFarbenQv3::~TEinstellungFarbenQv3() {
    // If a second dialog has taken over Active in the meantime, its pointer stays.
    if (Active == this) Active = nullptr;
}

TPanel& TEinstellungFarbenQv3::ColourField(int index) {
    if (index == 11) return pGearbeitet;
    if (index == 12) return pBestaetigt;
    // Any index other than 0 to 10 throws here, 11 and 12 having been handled above.
    return pFarbe.at(index);
}

void TEinstellungFarbenQv3::ShowSettings() {
    for (int i = 0; i < LayoutColourCount; ++i) {
        // The classic layout flattens every panel; the fields keep their sunken frame.
        ColourField(i).SetBevelOuter(bvLowered);
        ColourField(i).SetColor(LayoutColourSetting(i));
    }
}

void TEinstellungFarbenQv3::FormCreate(TObject*) {
    // The scheme goes first because it restyles the panels; run after ShowSettings it could undo
    // the frames and colours set there.
    ApplyColourScheme(*this);
    ShowSettings();
}

void TEinstellungFarbenQv3::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // A cleared key is not passed on to the focused control.
        Key = 0;
        SetModalResult(mrCancel);
    }
}

void TEinstellungFarbenQv3::ColourFieldClick(TObject* Sender) {
    auto* field = dynamic_cast<TPanel*>(Sender);
    if (!field) return;
    ColorDialog1.Color = field->Color();
    // Only the field takes the colour, and a cancelled colour dialog leaves it as it was.
    if (ColorDialog1.Execute()) field->SetColor(ColorDialog1.Color);
}

void TEinstellungFarbenQv3::btnStandardClick(TObject*) {
    // Shown only: "Abbrechen" still leaves every setting as it was.
    const std::array<TColor, LayoutColourCount> colours = LayoutPresetColours(LayoutPreset);
    for (int i = 0; i < LayoutColourCount; ++i)
        ColourField(i).SetColor(colours[i]);
}

void TEinstellungFarbenQv3::btnKartenClick(TObject*) {
    // The palette dialog changes its own globals, which btnAbbrechen in this dialog does not take
    // back. The arguments say that the setup record is already loaded and that the call does not
    // come from the entry window.
    ShowColourPaletteDialog(true, false);
}

void TEinstellungFarbenQv3::btnOKClick(TObject*) {
    for (int i = 0; i < LayoutColourCount; ++i)
        LayoutColourSetting(i) = ColourField(i).Color();
}

void ShowSingleColoursDialog(TForm&) {
    // The main window takes the new colours when the settings dialog applies them: it compares the
    // main window's colour with the desktop colour then, so the window is not repainted here.
    TEinstellungFarbenQv3 dialog;
    dialog.ShowModal();
}
