/*
 * Shows for one QSO, category by category on tabs, the matrix of bands and modes in which its
 * entity is worked or confirmed. The field reader FRead supplies the QSO: FormCreate takes band
 * and mode from it for marking, LoadActivePage the entity and region of the active tab. Cells are
 * loaded one page at a time, when the window is shown or the tab changes, and PaintStat draws
 * them. FEntity and FRegion describe the page loaded last, and the list buttons pass them on.
 */
#include "stats/statwinalle.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/logbuch.h"
#include "datawin/logbuchwahl.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "stats/setupstattab.h"
#include "stats/statistikeine.h"
#include "stats/statlist.h"

// Index + 1 is the page number. A region field of 0 means the category has no region; DOK and LDK
// read theirs from field 3, the entity field of the DXCC page. The last number is the user log, 1
// to 6 for L1 to L6, and indexes the log field arrays after subtracting 1.
const std::array<TStatTablesPage, StatTablesPages> StatTablesPageTable = {{
    {"DXCC", 0x1, 3, 0, 4822, 0},
    {"DOK/Gebiet1", 0x2, 7, 3, 4824, 0},
    {"WAE", 0x200, 11, 0, 4823, 0},
    {"WAZ", 0x100, 4, 0, 4826, 0},
    {"IOTA", 0x10, 10, 0, 4825, 0},
    {"State", 0x8, 8, 0, 4827, 0},
    {"Loc", 0x40, 6, 0, 4828, 0},
    {"Special", 0x800, 38, 0, 4878, 0},
    {"LDK/Geb.2", 0x1000, 69, 3, 10881, 0},
    {"ITU", 0x2000, 21, 0, 10882, 0},
    {"County", 0x4, 50, 0, 10883, 0},
    {"L1", 0x4000, 60, 0, 10884, 1},
    {"L2", 0x8000, 61, 0, 10885, 2},
    {"L3", 0x10000, 62, 0, 10886, 3},
    {"L4", 0x20000, 63, 0, 10887, 4},
    {"L5", 0x40000, 64, 0, 10888, 5},
    {"L6", 0x80000, 65, 0, 10889, 6},
}};

namespace {

constexpr int StatTablesHelpTopic = 300100005;
// Shared by Relayout and PaintStat so that the measured and the drawn matrix agree. Relayout
// repeats the 9 of FirstColumn as a literal in its width.
constexpr int Margin = 2, Gap = 2, Step = 3, FirstColumn = 9;

// A user log page must pass two tests: its switch byte is 0 and its log field is visible. L3, for
// example, checks LogFieldVisible[2].
bool PageShown(const TStatTablesPage& p) {
    if (StatProjectByte(p.SwitchByte) != 0) return false;
    return p.UserLog == 0 || LogFieldVisible[static_cast<size_t>(p.UserLog - 1)];
}

// Measuring and painting both take their font from here; different fonts would make the matrix
// overflow its box or leave gaps.
TFont TablesFont() {
    TFont font;
    font.SetName("MS Sans Serif");
    font.SetSize(10);
    return font;
}

} // namespace

// A list kind of 4 becomes 2 and any other value 1, the kind handed to GetQsoField. The reader
// parameter has been moved from, so the test looks at FRead; an empty one is replaced by a reader
// of the QSO itself.
TStatWinAlle::TStatWinAlle(uint8_t listKind, TFieldReader reader)
    : FListKind(listKind == 4 ? 2 : 1), FRead(std::move(reader)) {
    if (!FRead) {
        const uint16_t kind = FListKind;
        FRead = [kind](int field) {
            std::string v;
            GetQsoField(1, static_cast<TQsoFieldNo>(field), kind, v);
            return v;
        };
    }
    SetName("StatWinAlle");
    SetCaption("Statistik-Tabellen");
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    pcStat.SetName("pcStat");
    // Stays hidden until FormCreate has finished, and LoadActivePage does nothing while it is
    // hidden.
    pcStat.Hide();
    for (size_t i = 0; i < Tabs.size(); ++i) {
        Tabs[i] = std::make_unique<TTabSheet>(&pcStat);
        Tabs[i]->SetCaption(StatTablesPageTable[i].Caption);
        Labels[i] = std::make_unique<TLabel>(Tabs[i].get());
        Labels[i]->SetBounds(6, 4, 300, 18);
        Labels[i]->Font().SetStyle(fsBold);
    }
    pbStat.SetName("pbStat");
    pbStat.OnPaint = [this](TObject*) { PaintStat(); };
    panelStatUnten.SetName("panelStatUnten");
    panelStatUnten.SetBevelOuter(bvNone);
    pGearbeitet.SetBounds(6, 8, 12, 12);
    lGearbeitet.SetCaption("= gearbeitet");
    lGearbeitet.SetBounds(22, 6, 80, 16);
    pBestaetigt.SetBounds(6, 26, 12, 12);
    lBestaetigt.SetCaption("= best\xE4tigt");
    lBestaetigt.SetBounds(22, 24, 80, 16);
    btnStatSetup.SetName("btnStatSetup");
    btnStatSetup.SetCaption("Optionen");
    btnStatSetup.SetBounds(0, 8, 80, 27);
    btnStatSetup.OnClick = BindEvent(this, &TStatWinAlle::btnStatSetupClick);
    btnstatliste.SetName("btnstatliste");
    btnstatliste.SetCaption("Liste");
    btnstatliste.SetBounds(0, 8, 70, 27);
    btnstatliste.OnClick = BindEvent(this, &TStatWinAlle::btnstatlisteClick);
    btnLogListe.SetName("btnLogListe");
    btnLogListe.SetCaption("Log-Liste");
    btnLogListe.SetBounds(110, 8, 80, 27);
    btnLogListe.OnClick = BindEvent(this, &TStatWinAlle::btnLogListeClick);
    pcStat.OnChange = BindEvent(this, &TStatWinAlle::pcStatChange);
    OnKeyDown = BindEvent(this, &TStatWinAlle::FormKeyDown);
    OnShow = BindEvent(this, &TStatWinAlle::FormShow);
    OnCreate = BindEvent(this, &TStatWinAlle::FormCreate);
    DoCreate();
}

// Keeps a page change during the destruction of the tabs from calling LoadActivePage.
TStatWinAlle::~TStatWinAlle() {
    pcStat.OnChange = nullptr;
}

void TStatWinAlle::FormCreate(TObject*) {
    for (auto& c : FCells)
        for (auto& row : c)
            row.fill(0);
    // Only the first character of each field is kept as its code; an empty field becomes 0.
    const std::string band = FRead(15), mode = FRead(14);
    FBand = band.empty() ? 0 : band[0];
    FMode = mode.empty() ? 0 : mode[0];
    // Changing tab visibility or the active page can raise the change event, which pcStatChange
    // ignores while this flag is set. The first load comes from FormShow.
    FLoading = true;
    ApplyTabs();
    if (Tabs[0]->TabVisible()) pcStat.SetActivePage(Tabs[0].get());
    FLoading = false;
    Relayout();
    pcStat.Show();
    pGearbeitet.SetColor(StatWorkedColour);
    pBestaetigt.SetColor(StatConfirmedColour);
}

void TStatWinAlle::ApplyTabs() {
    for (size_t i = 0; i < Tabs.size(); ++i) {
        const TStatTablesPage& p = StatTablesPageTable[i];
        Tabs[i]->SetTabVisible(PageShown(p));
        // A user log tab takes the label of its log field; without one it keeps the caption from
        // the table.
        if (p.UserLog > 0 && !LogFieldLabel[static_cast<size_t>(p.UserLog - 1)].empty())
            Tabs[i]->SetCaption(LogFieldLabel[static_cast<size_t>(p.UserLog - 1)]);
    }
}

int TStatWinAlle::ActivePageNumber() const {
    const TTabSheet* active = pcStat.ActivePage();
    for (size_t i = 0; i < Tabs.size(); ++i)
        if (Tabs[i].get() == active) return static_cast<int>(i) + 1;
    return 1;
}

// A page number out of range is ignored.
void TStatWinAlle::SelectPage(int page) {
    if (page >= 1 && page <= StatTablesPages) pcStat.SetActivePage(Tabs[static_cast<size_t>(page - 1)].get());
}

void TStatWinAlle::FormShow(TObject*) {
    LoadActivePage();
}

void TStatWinAlle::pcStatChange(TObject*) {
    if (FLoading) return;
    LoadActivePage();
}

// Reads the key fields of the active page, loads its cells and sets its label. FEntity and FRegion
// are replaced on each load, so they match the tab the list buttons act on.
void TStatWinAlle::LoadActivePage() {
    if (!pcStat.Visible()) return;
    const int page = ActivePageNumber();
    const TStatTablesPage& def = StatTablesPageTable[static_cast<size_t>(page - 1)];
    std::string entity = FRead(def.EntityField);
    // Locators are counted by their first four characters: "JO62QM" is looked up as "JO62".
    if (def.EntityField == 6) entity = entity.substr(0, 4);
    const std::string region = def.RegionField != 0 ? FRead(def.RegionField) : std::string();
    FEntity = UpperCaseDe(TrimWhite(entity)).substr(0, 8);
    FRegion = TrimWhite(region).substr(0, 6);
    TStatTableCells cells{};
    if (LoadStatTableCells(def.Mask, FEntity, FRegion, cells)) {
        // Only the page loaded last keeps cells; the others are loaded again when their tab is
        // chosen.
        for (auto& c : FCells)
            for (auto& row : c)
                row.fill(0);
        FCells[static_cast<size_t>(page - 1)] = cells;
    }
    std::string label = FEntity;
    // For counties the label shows field 9 instead of the key used for the lookup.
    if (def.Mask == StatUsCounty) label = FRead(9);
    Labels[static_cast<size_t>(page - 1)]->SetCaption(label);
    pbStat.Invalidate();
}

void TStatWinAlle::Relayout() {
    const TFont font = TablesFont();
    const int w = std::max(FontTextWidth(font, "8"), 1), h = std::max(FontTextHeight(font, "8"), 1);
    const TStatTableShown shown = StatTableShownColumns();
    const int rows = std::min(ShownCount(shown, false) + 1, 30);
    const int tabHeight = 26, topPanel = 24, bottomPanel = 44;
    // With a digit 8 wide and 11 bands this gives 6 + 12 * 8 + 24 * 11 = 366. With 5 bands it
    // would be 222, so the minimum of 300 applies and leaves room for the buttons.
    const int width = std::max(3 * Margin + (Step + 9) * w + Step * w * ShownCount(shown, true), 300);
    const int matrixHeight = 3 * Margin + 10 + rows * (h + 2 * Gap);
    pcStat.SetBounds(0, 0, width, tabHeight + topPanel);
    pbStat.SetBounds(0, tabHeight + topPanel, width, matrixHeight);
    panelStatUnten.SetBounds(0, tabHeight + topPanel + matrixHeight, width, bottomPanel);
    SetClientSize(width, tabHeight + topPanel + matrixHeight + bottomPanel);
    panelStatUntenResize(this);
    pbStat.Invalidate();
}

void TStatWinAlle::PaintStat() {
    TCanvas& canvas = pbStat.Canvas();
    canvas.Font.Assign(TablesFont());
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect({0, 0, pbStat.Width(), pbStat.Height()});
    TStatMatrixStyle style;
    style.Margin = Margin;
    style.Gap = Gap;
    style.Step = Step;
    style.FirstColumn = FirstColumn;
    // Keeps the cells between 3 and 12: a text height of 14 gives 10, one of 20 is held at 12.
    style.CellSize = std::clamp(canvas.TextHeight("8") - 4, 3, 12);
    style.BandTexts = StatTableBandMini;
    style.OddColour = ListColour;
    style.LabelColour = canvas.Font.Color();
    // Band and mode of the QSO, so that its own place in the matrix can be marked.
    style.MarkBand = FBand;
    style.MarkMode = FMode;
    DrawStatMatrix(canvas, pbStat.Width(), FCells[static_cast<size_t>(ActivePageNumber() - 1)],
                   StatTableShownColumns(), style);
}

void TStatWinAlle::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_F1) {
        Key = 0;
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(StatTablesHelpTopic);
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}

// The log list button sits at 110 unless that would cover its neighbour. At width 366 the others
// start at 281 and 206 and it stays at 110; at 300 they start at 215 and 140 and it moves to 55.
void TStatWinAlle::panelStatUntenResize(TObject*) {
    btnStatSetup.SetLeft(panelStatUnten.Width() - btnStatSetup.Width() - 5);
    btnstatliste.SetLeft(btnStatSetup.Left() - btnstatliste.Width() - 5);
    btnLogListe.SetLeft(std::min(110, btnstatliste.Left() - btnLogListe.Width() - 5));
}

void TStatWinAlle::btnStatSetupClick(TObject*) {
    TSetupStatTab dialog;
    dialog.EnableCategories({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16});
    if (dialog.ShowModal() != mrOk) return;
    ApplyTabs();
    Relayout();
}

void TStatWinAlle::btnstatlisteClick(TObject*) {
    const TStatTablesPage& def = StatTablesPageTable[static_cast<size_t>(ActivePageNumber() - 1)];
    // Without an entity the list is opened for the category alone, with 'z' for both mode and
    // band.
    if (FEntity.empty()) {
        ShowStatisticsList(255, def.Mask, "", "", 'z', 'z', true);
        return;
    }
    // A missing or blank code is passed as 'z', the same value as in the call without an entity.
    const char mode = FMode == 0 || FMode == ' ' ? 'z' : FMode;
    const char band = FBand == 0 || FBand == ' ' ? 'z' : FBand;
    ShowStatisticsList(255, def.Mask, FEntity, FRegion, mode, band, true);
}

void TStatWinAlle::btnLogListeClick(TObject*) {
    ShowEntityQsoList(this, StatTablesPageTable[static_cast<size_t>(ActivePageNumber() - 1)].Mask, FEntity);
}

// The reader may be empty; the constructor then reads the QSO fields directly. The call returns
// when the modal window is closed.
void ShowStatisticTables(uint8_t listKind, TStatWinAlle::TFieldReader reader) {
    TStatWinAlle window(listKind, std::move(reader));
    window.ShowModal();
}
