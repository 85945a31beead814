/*
 * Edits the map palettes and the map options of the entry window, and writes the palettes to the
 * setup records. Each colour field carries a tag that encodes its map kind and slot; this tag
 * links the panels to the palette arrays in both directions. Edited colours stay on the panels
 * until SavePalettes copies them into the arrays and on to the record, whereas map options and
 * palette numbers go into the globals at each click through ApplyMapOptions. FShown holds the
 * palette number on display per kind, FChanged marks edits not yet saved, and FUpdating silences
 * the click handlers while code sets the controls.
 */
#include "shell/formcolor.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setuprec.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "shell/colourtables.h"
#include "shell/help.h"

#include <cstring>

TFormcolor* TFormcolor::Active = nullptr;

namespace {

// First tag of each map kind. The bases lie far enough apart that the ranges cannot meet:
// political ends at 16, physical at 120 and DL at 217.
constexpr int PoliticalTag = 1;
constexpr int PhysicalTag = 101;
constexpr int DlTag = 201;
constexpr int PoliticalSlots = 16;
constexpr int PhysicalSlots = 18; // places and their names (19, 20) are not offered
constexpr int DlSlots = 17;

// The small map's choice of the globe, kept per logbook in the project record (255 = globe).
constexpr size_t ProjectSmallMapGlobe = 3854;

constexpr int HelpTopicPalettes = 210040003;

const char* const PoliticalSlotNames[PoliticalSlots] = {
    "Land 1",  "Land 2", "Land 3", "Land 4",    "Land 5",   "Land 6",  "Land 7", "Land 8",
    "Grenzen", "Ozean",  "Orte",   "Ortsnamen", "Gradnetz", "Locator", "CQ",     "ITU"};
const char* const PhysicalSlotNames[PhysicalSlots] = {
    "K\xFCsten",  "Ozean 1",   "Ozean 2",   "Ozean 3",    "Ozean 4",     "Tiefsee",
    "Binnenseen", "Fl\xFCsse", "S\xFCmpfe", "Tiefebenen", "Ebenen",      "Hochebenen",
    "H\xF6hen",   "H\xFCgel",  "Berge",     "Gebirge",    "Hochgebirge", "Gletscher"};
const char* const DlSlotNames[DlSlots] = {"Ebene",
                                          "Tiefebene",
                                          "Hochebene",
                                          "Hochebene 2",
                                          "Hochebene 3",
                                          "H\xF6hen 1",
                                          "H\xF6hen 2",
                                          "Berge",
                                          "Gebirge",
                                          "Hochgebirge",
                                          "Fl\xFCsse",
                                          "Seen",
                                          "Gro\xDFst\xE4"
                                          "dte",
                                          "Orte",
                                          "Ortsnamen",
                                          "Gro\xDFstadtnamen",
                                          "Hintergrund"};

// Geometry of the colour pages.
constexpr int SlotTop = 12;
// With these sizes the second column starts at 12 + 195 = 207 and its fields at 207 + 125 + 4 =
// 336, ending at 386, just left of the palette group at 400.
constexpr int SlotStep = 25;
constexpr int SlotLabelWidth = 125;
constexpr int SlotFieldWidth = 50;
constexpr int SlotFieldHeight = 19;
constexpr int SlotColumnWidth = 195;

// The result indexes FShown, which is filled in the order political, physical, DL; the enumerators
// must keep that order.
int KindIndex(TMapKind kind) {
    return static_cast<int>(kind);
}

std::vector<std::string> PaletteItems(int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i)
        items.push_back("Palette " + std::to_string(i));
    return items;
}

// The colour the globe's background shows: its own, or the main window's.
TColor GlobeFieldColour() {
    if (GlobeOwnBackgroundOption) return GlobeBackgroundColour;
    if (TForm* main = Application.MainForm()) return main->Color();
    // Reached only while the application has no main window.
    return DesktopColour;
}

} // namespace

// Splits a field's tag into map kind and slot counted from 0: tag 105 gives Physical and slot 4,
// tag 201 gives Dl and slot 0. For a tag outside the ranges it returns false and leaves kind and
// slot untouched.
bool PaletteSlotOfTag(int tag, TMapKind& kind, int& slot) {
    if (tag >= PoliticalTag && tag < PoliticalTag + PoliticalSlots) {
        kind = TMapKind::Political;
        slot = tag - PoliticalTag;
        return true;
    }
    // All 20 physical slots are accepted, although the page builds fields for the first 18 only.
    if (tag >= PhysicalTag && tag < PhysicalTag + 20) {
        kind = TMapKind::Physical;
        slot = tag - PhysicalTag;
        return true;
    }
    if (tag >= DlTag && tag < DlTag + DlSlots) {
        kind = TMapKind::Dl;
        slot = tag - DlTag;
        return true;
    }
    return false;
}

// Palette numbers count from 1 as in the dialog, so number 1 is element 0; a number outside the
// array throws. The result is the stored palette itself, and writing to it changes the global.
TMapPalette& MapPalette(TMapKind kind, int number) {
    switch (kind) {
    case TMapKind::Political:
        return PoliticalPalettes.at(number - 1);
    case TMapKind::Physical:
        return PhysicalPalettes.at(number - 1);
    case TMapKind::Dl:
        break;
    }
    return DlPalettes.at(number - 1);
}

// Copies the palettes and the chosen numbers into the record in memory; writing it to the file is
// left to the caller. The record's field sizes decide how many bytes are copied, so the arrays
// must be at least that long and laid out alike.
void StorePaletteSettings(TSetupRecord& r) {
    std::memcpy(r.PoliticalPalettes, PoliticalPalettes.data(), sizeof r.PoliticalPalettes);
    std::memcpy(r.PhysicalPalettes, PhysicalPalettes.data(), sizeof r.PhysicalPalettes);
    std::memcpy(r.DlPalettes, DlPalettes.data(), sizeof r.DlPalettes);
    // Without the numbers the next load would take the stored palettes for empty ones.
    r.PoliticalPaletteNo = PoliticalPaletteNo;
    r.PhysicalPaletteNo = PhysicalPaletteNo;
    r.DlPaletteNo = DlPaletteNo;
    r.GlobeOwnBackground = GlobeOwnBackgroundOption ? 255 : 0;
    r.GlobeBackgroundColour = GlobeBackgroundColour;
}

void StorePaletteSettings2(TSetup2Record& r) {
    // Element 4 is palette 5: the second record continues where the first one's physical palettes
    // stop.
    std::memcpy(r.PhysicalPalettes5To10, PhysicalPalettes.data() + 4, sizeof r.PhysicalPalettes5To10);
}

// Works in two ways. If the caller already holds the setup record, that buffer is filled and
// updated and the file stays open. Otherwise the function opens, reads, updates and closes the
// first file, then does the same with the second.
bool WritePaletteSettings(bool recordsLoaded) {
    // Both pointers are checked as well, so a caller that claims a loaded record without having
    // one falls through to the path that opens the file itself.
    if (recordsLoaded && SetupFile != nullptr && SetupBuffer != nullptr) {
        StorePaletteSettings(*SetupBuffer);
        SetupFile->UpdateRecord();
        // This path ends here without touching the second record, which holds the physical
        // palettes from number 5 on.
        return DbShellStatus == 0;
    }
    if (!OpenSetupFile()) return false;
    // The record is read before it is changed, so that the update writes back its other fields
    // unaltered.
    SetupFile->ReadFirst(1);
    bool written = false;
    if (DbShellStatus == 0) {
        StorePaletteSettings(*SetupBuffer);
        SetupFile->UpdateRecord();
        written = DbShellStatus == 0;
    }
    // Closed whether or not the read succeeded; the second file is opened only after the first was
    // written.
    CloseSetupFile();
    if (!written || !OpenSetup2File()) return false;
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0) {
        StorePaletteSettings2(*Setup2Buffer);
        Setup2File->UpdateRecord();
        written = DbShellStatus == 0;
    }
    CloseSetup2File();
    return written;
}

TFormcolor::TFormcolor(bool recordsLoaded, bool fromEntryWindow)
    : FRecordsLoaded(recordsLoaded), FFromEntryWindow(fromEntryWindow) {
    Active = this;
    SetName("Formcolor");
    SetCaption("Optionen");
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    constexpr int menuWidth = 160;
    constexpr int pagesWidth = 610;
    constexpr int pagesHeight = 340;
    SetClientSize(menuWidth + pagesWidth, 40 + pagesHeight + 44);

    panelCaption1.SetName("panelCaption1");
    panelCaption1.SetTag(10001);
    panelCaption1.SetBounds(0, 0, menuWidth + pagesWidth, 40);
    panelCaption1.SetBevelOuter(bvNone);
    lCaption1.SetName("lCaption1");
    lCaption1.SetTag(10003);
    lCaption1.SetBounds(12, 8, 400, 24);
    lCaption1.SetCaption("Karten: Farben und Darstellung");
    lCaption1.Font().SetSize(12);
    lCaption1.Font().SetStyle(fsBold);
    lCaption1.SetTransparent(true);

    // The menu column; the classic layout hides it and shows the tabs instead.
    panelMenue.SetName("panelMenue");
    panelMenue.SetTag(10008);
    panelMenue.SetBounds(0, 40, menuWidth, pagesHeight);
    panelMenue.SetBevelOuter(bvNone);
    // The menu panels and the sheets further down stand in the same order and share captions and
    // tags: menuePhysisch and tsPhysisch both get 1003. A new page needs an entry at the same
    // place in each list.
    TPanel* menus[] = {&menueAllgemein, &menuePolitisch, &menuePhysisch, &menueDL};
    const char* menuCaptions[] = {"allgemein", "Farben, politisch", "Farben, physisch", "Farben, DL"};
    const char* menuNames[] = {"menueAllgemein", "menuePolitisch", "menuePhysisch", "menueDL"};
    for (int i = 0; i < 4; ++i) {
        menus[i]->SetName(menuNames[i]);
        menus[i]->SetTag(1001 + i);
        menus[i]->SetBounds(4, 12 + i * 28, menuWidth - 8, 24);
        menus[i]->SetBevelOuter(bvNone);
        menus[i]->SetCaption(menuCaptions[i]);
        menus[i]->OnMouseEnter = BindEvent(this, &TFormcolor::MenuPanelEnter);
        menus[i]->OnClick = BindEvent(this, &TFormcolor::MenuPanelClick);
    }

    PageControl1.SetName("PageControl1");
    PageControl1.SetBounds(menuWidth, 40, pagesWidth, pagesHeight);
    TTabSheet* sheets[] = {&tsAllgemein, &tsPolitisch, &tsPhysisch, &tsDL};
    for (int i = 0; i < 4; ++i) {
        sheets[i]->SetTag(1001 + i);
        sheets[i]->SetCaption(menuCaptions[i]);
        // The tabs start hidden because the menu column does the choosing.
        sheets[i]->SetTabVisible(false);
    }
    tsAllgemein.SetName("tsAllgemein");
    tsPolitisch.SetName("tsPolitisch");
    tsPhysisch.SetName("tsPhysisch");
    tsDL.SetName("tsDL");

    // Page "allgemein": the maps of the QSO entry window.
    gbKleineKarte.SetBounds(12, 12, 270, 120);
    gbKleineKarte.SetCaption("kleine Karte (QSO-Eingabe)");
    cbGlobus.SetBounds(12, 24, 110, 20);
    cbGlobus.SetCaption("Globus");
    cbKarte.SetBounds(140, 24, 110, 20);
    cbKarte.SetCaption("Karte");
    cbKleinPolitisch.SetBounds(12, 52, 110, 20);
    cbKleinPolitisch.SetCaption("politisch");
    cbKleinPhysisch.SetBounds(140, 52, 110, 20);
    cbKleinPhysisch.SetCaption("physisch");
    cbGrayline.SetBounds(12, 80, 110, 20);
    cbGrayline.SetCaption("Grayline");
    gbUntereKarte.SetBounds(12, 144, 270, 120);
    gbUntereKarte.SetCaption("untere Karte (QSO-Eingabe)");
    cbPolitisch.SetBounds(12, 24, 110, 20);
    cbPolitisch.SetCaption("politisch");
    cbPhysisch.SetBounds(140, 24, 110, 20);
    cbPhysisch.SetCaption("physisch");
    cbGradnetz.SetBounds(12, 52, 110, 20);
    cbGradnetz.SetCaption("Gradnetz");
    cbLocatornetz.SetBounds(140, 52, 110, 20);
    cbLocatornetz.SetCaption("Locatornetz");
    cbPraefix.SetBounds(12, 80, 110, 20);
    cbPraefix.SetCaption("Pr\xE4"
                         "fix");
    cbLighthouse.SetBounds(140, 80, 110, 20);
    cbLighthouse.SetCaption("Lighthouse");
    // All boxes share one handler, which tells them apart by Sender; the radio group below joins
    // them.
    for (TCheckBox* box : {&cbGlobus, &cbKarte, &cbKleinPolitisch, &cbKleinPhysisch, &cbGrayline,
                           &cbPolitisch, &cbPhysisch, &cbGradnetz, &cbLocatornetz, &cbPraefix, &cbLighthouse})
        box->OnClick = BindEvent(this, &TFormcolor::MapOptionClick);
    rgDarstellung.SetName("rgDarstellung");
    rgDarstellung.SetBounds(300, 144, 180, 120);
    rgDarstellung.SetCaption("Darstellungsart");
    rgDarstellung.SetItems({"Rectangular", "Globus", "Azimuthal"});
    rgDarstellung.OnClick = BindEvent(this, &TFormcolor::MapOptionClick);

    // The colour pages.
    rgPolitisch.SetItems(PaletteItems(4));
    rgPhysisch.SetItems(PaletteItems(8)); // palettes 9 and 10 are kept but not offered
    rgPhysisch.SetColumns(2);
    rgDL.SetItems(PaletteItems(4));
    for (TRadioGroup* group : {&rgPolitisch, &rgPhysisch, &rgDL}) {
        group->SetBounds(400, 8, 190, 140);
        group->SetCaption("Paletten");
        group->OnClick = BindEvent(this, &TFormcolor::PaletteGroupClick);
    }
    rgPolitisch.SetName("rgPolitisch");
    rgPhysisch.SetName("rgPhysisch");
    rgDL.SetName("rgDL");
    // These calls create the colour fields, so they must run before DoCreate leads to FormCreate,
    // which colours them.
    BuildColourPage(tsPolitisch, TMapKind::Political, PoliticalTag, PoliticalSlots, 8);
    BuildColourPage(tsPhysisch, TMapKind::Physical, PhysicalTag, PhysicalSlots, 9);
    BuildColourPage(tsDL, TMapKind::Dl, DlTag, DlSlots, 9);
    // The longer text runs from the first column up to the field of the second.
    lGlobus.SetBounds(12, SlotTop + 9 * SlotStep + 3, SlotColumnWidth + SlotLabelWidth, 16);
    lGlobus.SetCaption("Hintergundfarbe bei Globus");
    pGlobus.SetName("pGlobus");
    // The globe field gets no palette tag and sits in none of the field lists, so the loops over
    // the palettes pass it by. It has its own click handler and its own globals.
    pGlobus.SetBounds(12 + SlotColumnWidth + SlotLabelWidth + 4, SlotTop + 9 * SlotStep, SlotFieldWidth,
                      SlotFieldHeight);
    pGlobus.OnClick = BindEvent(this, &TFormcolor::pGlobusClick);
    TButton* saveButtons[] = {&btnPolitischSpeichern, &btnPhysischSpeichern, &btnDLSpeichern};
    TButton* defaultButtons[] = {&btnPolitischStandard, &btnPhysischStandard, &btnDLStandard};
    for (int i = 0; i < 3; ++i) {
        saveButtons[i]->SetBounds(400, 160, 190, 27);
        saveButtons[i]->SetCaption("Palette speichern");
        saveButtons[i]->OnClick = BindEvent(this, &TFormcolor::btnSpeichernClick);
        defaultButtons[i]->SetBounds(400, 194, 190, 27);
        defaultButtons[i]->SetCaption("Standardeinstellung");
        defaultButtons[i]->OnClick = BindEvent(this, &TFormcolor::btnStandardClick);
    }

    panelButtons.SetName("panelButtons");
    panelButtons.SetBounds(0, 40 + pagesHeight, menuWidth + pagesWidth, 44);
    panelButtons.SetBevelOuter(bvNone);
    btnBeenden.SetName("btnBeenden");
    btnBeenden.SetBounds(menuWidth + pagesWidth - 100, 8, 88, 27);
    btnBeenden.SetCaption("Beenden");
    // Closes the dialog without calling SavePalettes; only Escape asks whether to save.
    btnBeenden.SetModalResult(mrOk);

    PageControl1.OnChange = BindEvent(this, &TFormcolor::PageControl1Change);
    OnKeyDown = BindEvent(this, &TFormcolor::FormKeyDown);
    OnCreate = BindEvent(this, &TFormcolor::FormCreate);
    // Comes last because FormCreate, which it triggers, needs the finished controls.
    DoCreate();
}

TFormcolor::~TFormcolor() {
    if (Active == this) Active = nullptr;
}

// Fills a sheet column by column with a caption and a field per slot. For the physical page with 9
// per column, i = 10 gives column 1 and row 1: left 207, top 37, tag 111, name pFarbe111. The name
// table must have at least count entries.
void TFormcolor::BuildColourPage(TTabSheet& sheet, TMapKind kind, int firstTag, int count, int perColumn) {
    const char* const* names = kind == TMapKind::Political  ? PoliticalSlotNames
                               : kind == TMapKind::Physical ? PhysicalSlotNames
                                                            : DlSlotNames;
    auto& fields = kind == TMapKind::Political  ? PoliticalFields
                   : kind == TMapKind::Physical ? PhysicalFields
                                                : DlFields;
    for (int i = 0; i < count; ++i) {
        const int left = 12 + (i / perColumn) * SlotColumnWidth;
        const int top = SlotTop + (i % perColumn) * SlotStep;
        auto label = std::make_unique<TLabel>(&sheet);
        label->SetBounds(left, top + 3, SlotLabelWidth, 16);
        label->SetCaption(names[i]);
        SlotLabels.push_back(std::move(label));
        auto field = std::make_unique<TPanel>(&sheet);
        field->SetName("pFarbe" + std::to_string(firstTag + i));
        field->SetTag(firstTag + i);
        field->SetBounds(left + SlotLabelWidth + 4, top, SlotFieldWidth, SlotFieldHeight);
        field->OnClick = BindEvent(this, &TFormcolor::ColourFieldClick);
        // The form's lists own the labels and fields, so these live as long as the dialog; the
        // sheet is only handed over as a pointer.
        fields.push_back(std::move(field));
    }
}

// Searches the three lists for the tag and returns null if no field has it, as with 119, which is
// a valid palette slot without a field.
TPanel* TFormcolor::ColourField(int tag) {
    for (auto* fields : {&PoliticalFields, &PhysicalFields, &DlFields})
        for (auto& field : *fields)
            if (field->Tag() == tag) return field.get();
    return nullptr;
}

// ---- Opening ----

void TFormcolor::FormCreate(TObject*) {
    SetColor(PanelColour);
    ApplyColourSchemeByTag(*this);
    if (!ColouredLayoutOption) {
        // The tabs take the place of the menu column.
        PageControl1.SetBounds(0, PageControl1.Top(), PageControl1.Width(), PageControl1.Height());
        SizeToContents();
    }
    // A stored number outside its range falls back to palette 1: political 0 or 5 becomes 1, while
    // physical 9 is kept.
    auto inRange = [](int number, int count) { return number >= 1 && number <= count ? number : 1; };
    FShown = {inRange(PoliticalPaletteNo, 4), inRange(PhysicalPaletteNo, 10), inRange(DlPaletteNo, 4)};
    // Without this flag a click event raised by setting the groups would run PaletteGroupClick,
    // which writes to the globals before the map options have been loaded into their boxes.
    FUpdating = true;
    rgPolitisch.SetItemIndex(FShown[0] - 1);
    // Physical palettes 9 and 10 are in no button: the group then shows none.
    rgPhysisch.SetItemIndex(FShown[1] - 1);
    rgDL.SetItemIndex(FShown[2] - 1);
    FUpdating = false;
    // Follows the colour scheme, which would otherwise have the last word on the panels' look.
    ShowPalettes();
    ShowMapOptions();
    PageControl1.SetActivePage(&tsAllgemein);
    SelectMenuPanelForSheet(*this, tsAllgemein);
}

// Loads the palette on display from the array into the fields of one kind. Colours edited there
// but not saved are overwritten.
void TFormcolor::ShowKind(TMapKind kind) {
    auto& fields = kind == TMapKind::Political  ? PoliticalFields
                   : kind == TMapKind::Physical ? PhysicalFields
                                                : DlFields;
    const TMapPalette& palette = MapPalette(kind, FShown[KindIndex(kind)]);
    for (auto& field : fields) {
        TMapKind fieldKind{};
        int slot = 0;
        if (!PaletteSlotOfTag(field->Tag(), fieldKind, slot)) continue;
        // The classic layout flattens every panel; the fields keep their sunken frame.
        field->SetBevelOuter(bvLowered);
        field->SetColor(palette[slot]);
    }
}

void TFormcolor::ShowGlobeField() {
    pGlobus.SetBevelOuter(bvLowered);
    pGlobus.SetColor(GlobeFieldColour());
}

void TFormcolor::ShowPalettes() {
    ShowKind(TMapKind::Political);
    ShowKind(TMapKind::Physical);
    ShowKind(TMapKind::Dl);
    ShowGlobeField();
}

void TFormcolor::ShowMapOptions() {
    FUpdating = true;
    const TEntryMapSettings& s = EntryMapSettings;
    // The choice is a single byte inside the project record, reached by its offset; any value but
    // 0 means globe.
    const bool globe = reinterpret_cast<const uint8_t*>(&ProjectRecord())[ProjectSmallMapGlobe] != 0;
    cbGlobus.SetChecked(globe);
    cbKarte.SetChecked(!globe);
    cbKleinPolitisch.SetChecked(s.SmallPolitical);
    cbKleinPhysisch.SetChecked(s.SmallPhysical);
    cbGrayline.SetChecked(s.SmallGrayline);
    cbPolitisch.SetChecked(s.Political);
    cbPhysisch.SetChecked(s.Physical);
    cbGradnetz.SetChecked(s.DegreeGrid);
    cbLocatornetz.SetChecked(s.LocatorGrid);
    cbPraefix.SetChecked(s.Prefixes);
    cbLighthouse.SetChecked(s.Lighthouses);
    // If both flags are set the globe wins; if neither is, the rectangular map is shown as chosen.
    rgDarstellung.SetItemIndex(s.Globe ? 1 : s.Azimuthal ? 2 : 0);
    FUpdating = false;
}

// ---- Menu column ----

void TFormcolor::MenuPanelEnter(TObject* Sender) {
    HighlightMenuPanel(*this, Sender);
}

void TFormcolor::MenuPanelClick(TObject* Sender) {
    ShowSheetForPanel(*this, PageControl1, Sender);
}

void TFormcolor::PageControl1Change(TObject*) {
    // Keeps the highlighted menu entry in step when the page changes by some way other than a
    // click on the menu.
    if (TTabSheet* sheet = PageControl1.ActivePage()) SelectMenuPanelForSheet(*this, *sheet);
}

void TFormcolor::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        // The question comes even if nothing was edited. Answering no drops the colours still on
        // the panels, but map options clicked before stay in force because they were applied at
        // once.
        if (AskYesNo("Farbsetup speichern?")) {
            SavePalettes();
            SetModalResult(mrOk);
        } else {
            SetModalResult(mrCancel);
        }
    } else if (Key == VK_F1) {
        Key = 0;
        ShowHelpTopic(HelpTopicPalettes);
    } else if ((Key == VK_UP || Key == VK_DOWN) && ColouredLayoutOption) {
        StepSheetByKey(*this, PageControl1, Key);
        Key = 0;
    }
}

// ---- Colours ----

void TFormcolor::ColourFieldClick(TObject* Sender) {
    auto* field = dynamic_cast<TPanel*>(Sender);
    if (!field) return;
    const TColor before = field->Color();
    ColorDialog1.Color = before;
    if (!ColorDialog1.Execute()) return;
    field->SetColor(ColorDialog1.Color);
    // Confirming the same colour does not count as an edit, so no question follows when the
    // palette is switched.
    if (ColorDialog1.Color != before) FChanged = true;
}

void TFormcolor::pGlobusClick(TObject*) {
    const TColor before = pGlobus.Color();
    ColorDialog1.Color = before;
    if (!ColorDialog1.Execute()) return;
    pGlobus.SetColor(ColorDialog1.Color);
    // Unlike the palette slots, the globe's background goes into the globals at once. Confirming
    // any colour, even the one shown, makes it the globe's own; FChanged then only concerns
    // writing it to the record.
    GlobeOwnBackgroundOption = true;
    GlobeBackgroundColour = ColorDialog1.Color;
    if (ColorDialog1.Color != before) FChanged = true;
}

// Takes the fields of all three pages, not just the visible one, into the palettes that FShown
// names. With DL palette 3 on display, tag 205 goes to slot 4 of DlPalettes element 2. Slots
// without a field keep their values.
void TFormcolor::SavePalettes() {
    for (auto* fields : {&PoliticalFields, &PhysicalFields, &DlFields})
        for (auto& field : *fields) {
            TMapKind kind{};
            int slot = 0;
            if (PaletteSlotOfTag(field->Tag(), kind, slot))
                MapPalette(kind, FShown[KindIndex(kind)])[slot] = field->Color();
        }
    // A record that cannot be read keeps its palettes; the arrays reach it with the next save.
    WritePaletteSettings(FRecordsLoaded);
    FChanged = false;
}

void TFormcolor::PaletteGroupClick(TObject*) {
    if (FUpdating) return;
    // Must run while FShown still names the old palettes; after the change the edited colours
    // would be saved into the newly chosen ones.
    if (FChanged && AskYesNo("Palette speichern?")) SavePalettes();
    // After a no the edits are given up: ShowPalettes reloads the fields on every page from the
    // arrays.
    FChanged = false;
    FShown = SelectedPalettes();
    ShowPalettes();
    ApplyMapOptions();
}

// Turns the groups' selection into palette numbers, index 3 becoming number 4. A group with
// nothing selected reports a negative index and keeps the number from FShown, which is how
// physical palette 9 or 10 survives although no button offers it.
std::array<int, 3> TFormcolor::SelectedPalettes() const {
    std::array<int, 3> selected = FShown;
    const TRadioGroup* groups[] = {&rgPolitisch, &rgPhysisch, &rgDL};
    for (int i = 0; i < 3; ++i)
        if (groups[i]->ItemIndex() >= 0) selected[i] = groups[i]->ItemIndex() + 1;
    return selected;
}

void TFormcolor::btnSpeichernClick(TObject*) {
    // The three save buttons share this handler, and each of them saves the palettes of all three
    // pages.
    SavePalettes();
    ApplyMapOptions();
}

void TFormcolor::btnStandardClick(TObject* Sender) {
    // The political button is the case left over when Sender is neither of the other two.
    TMapKind kind = TMapKind::Political;
    if (Sender == &btnPhysischStandard) kind = TMapKind::Physical;
    if (Sender == &btnDLStandard) kind = TMapKind::Dl;
    const TDefaultPalettes& defaults = DefaultPalettes();
    const int number = FShown[KindIndex(kind)];
    const TMapPalette& standard = kind == TMapKind::Political  ? defaults.Political.at(number - 1)
                                  : kind == TMapKind::Physical ? defaults.Physical.at(number - 1)
                                                               : defaults.Dl.at(number - 1);
    // Replaces the palette in the array only; the setup record receives it with the next save.
    MapPalette(kind, number) = standard;
    // The globe's background is reset together with the physical palette and then follows the main
    // window's colour again.
    if (kind == TMapKind::Physical) GlobeOwnBackgroundOption = false;
    // Only this page shows anew: edits on the other pages stay on their panels.
    ShowKind(kind);
    ShowGlobeField();
    ApplyMapOptions();
}

// ---- Map options ----

void TFormcolor::MapOptionClick(TObject* Sender) {
    if (FUpdating) return;
    // Unticking the partner box below may raise this event again; the flag makes that inner call
    // return at once.
    FUpdating = true;
    // cbGlobus and cbKarte are kept opposite, so exactly one of them is ticked. Going over to the
    // globe also clears cbKleinPolitisch: with the map and the political view ticked, a click on
    // cbGlobus leaves only cbGlobus of these three.
    if (Sender == &cbGlobus) {
        cbKarte.SetChecked(!cbGlobus.Checked());
        if (cbGlobus.Checked()) cbKleinPolitisch.SetChecked(false);
    } else if (Sender == &cbKarte) {
        cbGlobus.SetChecked(!cbKarte.Checked());
        if (cbGlobus.Checked()) cbKleinPolitisch.SetChecked(false);
    } else if (Sender == &cbKleinPolitisch && cbKleinPolitisch.Checked()) {
        cbKleinPhysisch.SetChecked(false);
    } else if (Sender == &cbKleinPhysisch && cbKleinPhysisch.Checked()) {
        cbKleinPolitisch.SetChecked(false);
    } else if (Sender == &cbPolitisch && cbPolitisch.Checked()) {
        cbPhysisch.SetChecked(false);
    } else if (Sender == &cbPhysisch && cbPhysisch.Checked()) {
        cbPolitisch.SetChecked(false);
    }
    FUpdating = false;
    ApplyMapOptions();
}

// Reads the state of all option controls into the globals, whichever one was clicked, and then has
// the affected map redrawn. It writes to no file; the project record is changed in memory only.
void TFormcolor::ApplyMapOptions() {
    TEntryMapSettings& s = EntryMapSettings;
    s.SmallPolitical = cbKleinPolitisch.Checked();
    s.SmallPhysical = cbKleinPhysisch.Checked();
    s.SmallGrayline = cbGrayline.Checked();
    s.Political = cbPolitisch.Checked();
    s.Physical = cbPhysisch.Checked();
    s.DegreeGrid = cbGradnetz.Checked();
    s.LocatorGrid = cbLocatornetz.Checked();
    s.Prefixes = cbPraefix.Checked();
    s.Lighthouses = cbLighthouse.Checked();
    reinterpret_cast<uint8_t*>(&ProjectRecord())[ProjectSmallMapGlobe] = cbGlobus.Checked() ? 255 : 0;

    const std::array<int, 3> selected = SelectedPalettes();
    PoliticalPaletteNo = selected[0];
    PhysicalPaletteNo = selected[1];
    DlPaletteNo = selected[2];
    // With no button selected the projection counts as 0, so exactly one of the three flags below
    // is true.
    const int projection = rgDarstellung.ItemIndex() < 0 ? 0 : rgDarstellung.ItemIndex();
    s.Rectangular = projection == 0;
    s.Globe = projection == 1;
    s.Azimuthal = projection == 2;

    // A caller that holds the setup record gets no redraw from here. Otherwise the entry window's
    // hook receives the projection number, or the large map is redrawn; a hook that is not set is
    // skipped.
    if (FRecordsLoaded) return;
    if (FFromEntryWindow) {
        if (EntryMapOptionsHook) EntryMapOptionsHook(projection);
    } else if (RedrawLargeMapHook) {
        RedrawLargeMapHook();
    }
}

void ShowColourPaletteDialog(bool recordsLoaded, bool fromEntryWindow) {
    TFormcolor dialog(recordsLoaded, fromEntryWindow);
    // Returns only after the dialog is closed; the local object is then destroyed, which clears
    // Active.
    dialog.ShowModal();
}

void ShowMapPaletteDialog(TForm&) {
    // Opens the dialog for a caller with the setup record loaded, so changes are stored without
    // redrawing a map. The form passed in is not used.
    ShowColourPaletteDialog(true, false);
}
