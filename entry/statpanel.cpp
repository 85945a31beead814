/*
 * Shows, for the value in the current entry, which band and mode combinations are already worked
 * or confirmed, with one tab per award or log field. Update reads the entry through the FReadField
 * callback, FillStatPanelCells looks the value up in the statistics file and fills FCells, and the
 * paint handler DrawLEStatTabelle draws the active tab's cells. Update does nothing until Reset
 * has set FReset. Layout only places controls and sets FLayoutPending, so that the next paint fits
 * the font again. The tab number is the common index of the tab table, the stored numbers, the
 * cells and the page controls.
 */
#include "entry/statpanel.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/qtext.h"
#include "stats/statfile.h"
#include "stats/statlist.h"

#include <QFontMetrics>

#include <algorithm>

// Row order is fixed by other code: StoredTabNumbers runs parallel to it, and rows 11 to 16 (L1 to
// L6) are matched to LogFieldVisible and LogFieldLabel by subtracting 11. A row inserted before L1
// would shift all of these.
const std::array<TStatPanelTab, StatPanelTabs> StatPanelTabTable = {{
    {"DXCC", 0x1, 3, false, 3, 4822},
    {"DOK", 0x2, 7, true, 7, 4824},
    {"WAE", 0x200, 11, false, 11, 4823},
    {"WAZ", 0x100, 4, false, 4, 4826},
    {"IOTA", 0x10, 10, false, 10, 4825},
    {"State", 0x8, 8, false, 8, 4827},
    {"Loc", 0x40, 6, false, 6, 4828},
    {"LDK/Geb.2", 0x1000, 69, true, 69, 10881},
    {"ITU", 0x2000, 21, false, 21, 10882},
    {"County", 0x4, 50, false, 9, 10883},
    {"Special", 0x800, 38, false, 38, 4878},
    {"L1", 0x4000, 60, false, 60, 10884},
    {"L2", 0x8000, 61, false, 61, 10885},
    {"L3", 0x10000, 62, false, 62, 10886},
    {"L4", 0x20000, 63, false, 63, 10887},
    {"L5", 0x40000, 64, false, 64, 10888},
    {"L6", 0x80000, 65, false, 65, 10889},
}};
// The position of a letter is its column in the cells: 's' is column 0, and 'r' stands outside the
// descending order as column 18.
const char StatPanelBandLetters[StatPanelBands] = {'s', 'q', 'p', 'o', 'n', 'm', 'l', 'k', 'j', 'i',
                                                   'h', 'g', 'f', 'e', 'd', 'c', 'b', 'a', 'r'};

namespace {

// Reads the project record as raw bytes, so the offset must lie inside the record and depends on
// its exact layout.
uint8_t ProjectByte(int offset) {
    return reinterpret_cast<const uint8_t*>(&ProjectRecord())[offset];
}

// A band letter outside the table gives -1, and the caller then skips that record.
int BandColumn(uint8_t band) {
    for (int i = 0; i < StatPanelBands; ++i)
        if (static_cast<uint8_t>(StatPanelBandLetters[i]) == band) return i;
    return -1;
}

} // namespace

bool FillStatPanelCells(TStatPanelCells& cells, int tab, const std::string& value,
                        const std::string& dxccPrefix, std::string& lookedUp) {
    if (tab < 0 || tab >= StatPanelTabs) return false;
    const std::string v = UpperCaseDe(value);
    // Set before the file is opened, so the list button has the value even when opening fails. An
    // invalid tab leaves it untouched.
    lookedUp = v.substr(0, 8);
    if (!OpenStatisticsFile()) return false;
    // Clears the cells of all tabs, so afterwards only the requested tab can hold marks. When the
    // file can't be opened, the old cells stay.
    for (auto& t : cells)
        for (auto& b : t)
            b.fill(0);
    const TStatPanelTab& def = StatPanelTabTable[static_cast<size_t>(tab)];
    const std::string letter(1, StatCategoryLetter(def.Mask));
    const std::string entityValue = PadStr(v, 8);
    std::string entity;
    uint16_t keyNr = 1;
    std::string key = letter + entityValue;
    // Tabs with an entity part search through key 4, which puts the prefix before the value:
    // prefix "DL" gives 1 letter + 6 + 8 = 15 characters. "DLDM" is looked up as "DL".
    if (def.EntityPart) {
        entity = TrimWhite(dxccPrefix);
        if (entity == "DLDM") entity = "DL";
        keyNr = 4;
        key = letter + PadStr(entity, 6) + entityValue;
    }
    StatisticsFile->ReadSearch(keyNr, key);
    // Records with the same key stand together in key order, so the first one with another
    // category, value or prefix ends the run.
    while (DbShellStatus == 0) {
        const TStatRecord& r = *StatisticsBuffer;
        if (r.Category != static_cast<uint8_t>(letter[0]) ||
            PadStr(GetShortStr(r.Entity, 8), 8) != entityValue)
            break;
        if (def.EntityPart && PadStr(GetShortStr(r.DxccPrefix, 6), 6) != PadStr(entity, 6)) break;
        if (r.ModeClass != 'z') {
            const int column = BandColumn(r.Band);
            // Mode classes 'a' to 'm' are rows 0 to 12, so 'c' is row 2; other classes have no row
            // and are skipped.
            const int row = r.ModeClass >= 'a' && r.ModeClass <= 'm' ? r.ModeClass - 'a' : -1;
            if (column >= 0 && row >= 0) {
                uint8_t& cell =
                    cells[static_cast<size_t>(tab)][static_cast<size_t>(column)][static_cast<size_t>(row)];
                // Cell values are 0 for nothing, 1 for worked and 2 for confirmed; confirmed is
                // tested first because it outranks worked.
                if (r.Confirmed > 0)
                    cell = 2;
                else if (r.Worked > 0)
                    cell = 1;
            }
        }
        StatisticsFile->ReadNext(keyNr);
    }
    // The loop may have ended on a non-zero status, such as the end of the file. It is cleared so
    // that later code reading this shared status doesn't take it for a failure.
    DbShellStatus = 0;
    CloseStatisticsFile();
    return true;
}

bool StatPanelTabHidden(int tab) {
    const TStatPanelTab& def = StatPanelTabTable[static_cast<size_t>(tab)];
    if (ProjectByte(def.HideByte) != 0) return true;
    // The L tabs also need their log field to be visible: tab 11 asks field 0, tab 16 field 5.
    return tab >= 11 && !LogFieldVisible[static_cast<size_t>(tab - 11)];
}

namespace {
// The stored numbers of the tabs, in the order of StatPanelTabTable.
constexpr uint8_t StoredTabNumbers[StatPanelTabs] = {1, 2,  3,  4,  5,  6,  7,  9, 10,
                                                     8, 17, 11, 12, 13, 14, 15, 16};
} // namespace

// Stored numbers differ from tab positions: tab 7 is stored as 9 and tab 9 as 8. An invalid tab
// gives 0, which no tab uses.
uint8_t StatPanelStoredTab(int tab) {
    return tab >= 0 && tab < StatPanelTabs ? StoredTabNumbers[tab] : 0;
}

TEntryStatisticsPanel::TEntryStatisticsPanel(TWinControl* host, TFieldReader readField)
    : pcStat(host), LEStatBox(host), pgruen(host), lGearbeitet(host), prot(host), lBestaetigt(host),
      btnStatListe(host), btnStatSetup(host), FHost(host), FReadField(std::move(readField)) {
    pcStat.SetName("pcStat");
    for (size_t i = 0; i < Tabs.size(); ++i) {
        Tabs[i] = std::make_unique<TTabSheet>(&pcStat);
        Tabs[i]->SetCaption(StatPanelTabTable[i].Caption);
        TitleLabels[i] = std::make_unique<TLabel>(Tabs[i].get());
        TitleLabels[i]->SetBounds(4, 2, 200, 16);
        TitleLabels[i]->Font().SetStyle(fsBold);
    }
    pcStat.OnChange = [this](TObject* sender) { pcStatChange(sender); };
    LEStatBox.SetName("LEStatBox");
    LEStatBox.OnPaint = [this](TObject*) { DrawLEStatTabelle(); };
    pgruen.SetName("pgruen");
    pgruen.SetBevelOuter(bvNone);
    lGearbeitet.SetCaption("= gearbeitet");
    prot.SetName("prot");
    prot.SetBevelOuter(bvNone);
    lBestaetigt.SetCaption("= best\xE4tigt");
    btnStatListe.SetName("btnStatListe");
    btnStatListe.SetCaption("Liste");
    btnStatListe.OnClick = [this](TObject* sender) { btnStatListeClick(sender); };
    btnStatSetup.SetName("btnStatSetup");
    btnStatSetup.SetCaption("Optionen");
    // The options may change which tabs are hidden and how the L tabs are called, so both are
    // applied again, but only when the dialog hook returns true.
    btnStatSetup.OnClick = [this](TObject*) {
        if (SetupDialogHook == nullptr || !SetupDialogHook()) return;
        for (size_t t = 0; t < Tabs.size(); ++t) {
            Tabs[t]->SetTabVisible(!StatPanelTabHidden(static_cast<int>(t)));
            if (t >= 11) Tabs[t]->SetCaption(LogFieldLabel[t - 11]);
        }
        FLayoutPending = true;
        LEStatBox.Invalidate();
    };
    // Runs last because it measures the legend captions set above.
    Layout(host->Width(), host->Height());
}

void TEntryStatisticsPanel::Layout(int width, int height) {
    // The legend takes the room its texts need in the label font in use; the buttons stand at the right
    // beside it, or below it when the panel is too narrow for both (the page "Stat").
    auto textWidth = [](TLabel& label) {
        return QFontMetrics(label.Font().ToQFont()).horizontalAdvance(ToQt(label.Caption())) + 4;
    };
    const int legendWidth = 22 + textWidth(lGearbeitet) + 8 + 16 + textWidth(lBestaetigt);
    // 168 is the room of two buttons, 80 wide plus 4 each. With legend texts of 70 each the legend
    // takes 22 + 70 + 8 + 16 + 70 = 186, so one row needs a width of 362.
    const bool oneRow = width >= legendWidth + 8 + 168;
    const int bottom = std::max(height - 30, 0);
    const int legendTop = oneRow ? bottom : std::max(bottom - 26, 0);
    FLayoutPending = true;
    pcStat.SetBounds(0, 0, width, 44);
    LEStatBox.SetBounds(0, 44, width, std::max(legendTop - 4 - 44, 20));
    pgruen.SetBounds(6, legendTop + 6, 12, 12);
    lGearbeitet.SetBounds(22, legendTop + 4, textWidth(lGearbeitet), 16);
    prot.SetBounds(lGearbeitet.Left() + lGearbeitet.Width() + 8, legendTop + 6, 12, 12);
    lBestaetigt.SetBounds(prot.Left() + 16, legendTop + 4, textWidth(lBestaetigt), 16);
    // The lower limit of 84 keeps the list button, 84 further left, from going past the left edge.
    btnStatSetup.SetBounds(std::max(width - 84, 84), bottom, 80, 26);
    btnStatListe.SetBounds(btnStatSetup.Left() - 84, bottom, 80, 26);
}

int TEntryStatisticsPanel::ActiveTab() const {
    // Without an active page the index is negative; 0 keeps it usable as an array index.
    return std::max(pcStat.ActivePageIndex(), 0);
}

void TEntryStatisticsPanel::SelectStoredTab(uint8_t stored) {
    // An unknown number or a hidden tab falls back to tab 0; if that is hidden too, the active
    // page stays as it is.
    size_t tab = 0;
    for (size_t i = 0; i < Tabs.size(); ++i)
        if (StoredTabNumbers[i] == stored && Tabs[i]->TabVisible()) tab = i;
    if (Tabs[tab]->TabVisible()) pcStat.SetActivePage(Tabs[tab].get());
}

void TEntryStatisticsPanel::Reset() {
    for (auto& t : FCells)
        for (auto& b : t)
            b.fill(0);
    for (size_t i = 0; i < Tabs.size(); ++i) {
        TitleLabels[i]->SetCaption("");
        Tabs[i]->SetTabVisible(!StatPanelTabHidden(static_cast<int>(i)));
        if (i >= 11) Tabs[i]->SetCaption(LogFieldLabel[i - 11]);
    }
    pgruen.SetColor(StatWorkedColour);
    prot.SetColor(StatConfirmedColour);
    if (Tabs[0]->TabVisible()) pcStat.SetActivePage(Tabs[0].get());
    pcStat.Show();
    FReset = true;
}

void TEntryStatisticsPanel::Update(bool highlight) {
    if (ChangeWindow || !FReset || !FHost->Visible() || !pcStat.Visible()) return;
    for (size_t i = 0; i < Tabs.size(); ++i) {
        Tabs[i]->SetTabVisible(!StatPanelTabHidden(static_cast<int>(i)));
        if (i >= 11) Tabs[i]->SetCaption(LogFieldLabel[i - 11]);
    }
    // An empty field gives the character 0, the same as no highlight, because index 0 of an empty
    // string is its terminator.
    FBand = highlight ? FReadField(15).substr(0, 1)[0] : 0;
    FMode = highlight ? FReadField(14).substr(0, 1)[0] : 0;
    const int tab = ActiveTab();
    const TStatPanelTab& def = StatPanelTabTable[static_cast<size_t>(tab)];
    // The DXCC tab looks up only when the entry asks for the highlight.
    if (tab != 0 || highlight) {
        std::string value = Loading ? std::string() : FReadField(def.ValueField);
        // Field 6 counts with its first four characters only: "JO31AB" is looked up as "JO31".
        if (def.ValueField == 6) value = value.substr(0, 4);
        const std::string prefix = def.EntityPart ? FReadField(3) : std::string();
        FillStatPanelCells(FCells, tab, value, prefix, FLastValue);
        std::string title = Loading ? std::string() : FReadField(def.TitleField);
        if (def.TitleField == 6) title = title.substr(0, 4);
        TitleLabels[static_cast<size_t>(tab)]->SetCaption(title);
    }
    LEStatBox.Invalidate();
}

void TEntryStatisticsPanel::pcStatChange(TObject*) {
    // The last lookup cleared the cells of the other tabs, so the new tab needs its own; true
    // makes the DXCC tab look up as well.
    Update(true);
}

void TEntryStatisticsPanel::btnStatListeClick(TObject*) {
    const TStatPanelTab& def = StatPanelTabTable[static_cast<size_t>(ActiveTab())];
    // With no value looked up, the list opens for the tab's whole category, without value or
    // prefix.
    if (FLastValue.empty()) {
        ShowStatisticsList(255, def.Mask, "", "", 'z', 'z', true);
        return;
    }
    const char mode = FMode == 0 || FMode == ' ' ? 'z' : FMode;
    const char band = FBand == 0 || FBand == ' ' ? 'z' : FBand;
    ShowStatisticsList(255, def.Mask, FLastValue, FReadField(3).substr(0, 6), mode, band, true);
}

void TEntryStatisticsPanel::DrawLEStatTabelle() {
    TCanvas& canvas = LEStatBox.Canvas();
    const TStatTableShown shown = StatTableShownColumns();
    const int shownModes = ShownCount(shown, false);
    // The box is the tab's client below its title.
    const int clientHeight = LEStatBox.Height();
    // The font is fitted only after a layout change; other paints reuse the stored name and size.
    if (FLayoutPending) {
        FitStatTableFont(
            canvas, [&] { return clientHeight >= shownModes * (canvas.TextHeight("8") - 2); }, FFontName,
            FFontSize);
        FLayoutPending = false;
    }
    canvas.Font.SetName(FFontName);
    canvas.Font.SetSize(FFontSize);
    canvas.Font.SetStyle(TFontStyles{});
    const int th = canvas.TextHeight("8");
    int h = std::max(th - 2, 4);
    // Spreads the rows over spare height by at most 8 pixels. With th 14, 4 modes and height 100,
    // h grows from 12 to 17, as 5 * 18 is no longer below 90.
    for (int i = 0; i < 8 && (shownModes + 1) * (h + 1) < clientHeight - 10; ++i)
        ++h;
    const size_t tab = static_cast<size_t>(ActiveTab());
    TStatMatrixStyle style;
    style.Margin = 0;
    style.Gap = 0;
    style.RowHeight = h;
    style.Inset = 2;
    style.Step = 3;
    style.FirstColumn = 9;
    style.CellSize = std::clamp(std::min(h - 4, th - 2), 3, 12);
    style.BandTexts = StatTableBandMini;
    style.OddColour = FHost->Color();
    style.EvenColour = clSilver;
    style.LabelColour = TitleLabels[tab]->Font().Color();
    style.MarkBand = FBand;
    style.MarkMode = FMode;
    style.MarkSmallCell = true;
    canvas.Brush.Color = FHost->Color();
    canvas.FillRect({0, 0, LEStatBox.Width(), LEStatBox.Height()});
    DrawStatMatrix(canvas, LEStatBox.Width(), FCells[tab], shown, style);
}
