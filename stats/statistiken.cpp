/*
 * Runs the statistics window: a side menu picks a kind of entity, and the window then counts,
 * lists, draws or prints what was worked and confirmed of it. ShowKind is the hub that stores the
 * kind in FKind, clears the old view and ends in FormResize, which places the panels and brings
 * back a remembered list, map or diagram below the counts. Flags such as FListInPlace, FMapFull
 * and FDiagramFull tell the methods which view is up, and FBusy silences click handlers while code
 * sets the boxes. Lists have to be closed before FKind changes, because their files are closed by
 * kind. ShowStatistics creates the window and runs it modally, and its destruction saves the
 * overview ticks, closes the files and shows the caller again.
 */
#include "stats/statistiken.h"

#include "components/kdbrowprint.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/printers.h"
#include "stats/showqsos.h"
#include "stats/statistikeine.h"
#include "stats/statlist.h"
#include "stats/stattextexport.h"
#include "stats/statupkeep.h"
#include "stats/statuserlist.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <span>

// Shared by all statistics windows of the program, not kept per window. FormCreate sets it back to
// true, so a new window starts with the Europe map whatever the last one showed.
bool StatMapEuropeView = true;
// Null until another part of the program sets it; the callers here test for that, and without a
// hook the map panel appears with nothing drawn by it. The category passed has gone through
// StatMapMask, so a locator map may carry the extra Europe bit.
void (*StatisticsMapHook)(TStatistiken&, TStatCategory) = nullptr;
void (*ShowTopStatusWindowHook)() = nullptr;
void (*ShowDxccAwardBrowserHook)() = nullptr;

// Worked out afresh each time a list popup opens, so a change of FormColour or CaptionColour shows
// at the next right click without rebuilding the menus.
TMenuLook StatPopupLook() {
    TMenuLook look;
    look.Background = ShadeColor(ShadeColor(FormColour, 30), 70);
    look.Text = clBlack;
    look.SelectedBackground = CaptionColour;
    look.SelectedText = ContrastTextColor(CaptionColour);
    return look;
}

// Adds one extra bit to the locator kind while the Europe view is on and passes other kinds
// through unchanged. The result is for the map hook; comparing it with StatLocator would fail
// while the bit is set, which is why FKind itself stays without it.
TStatCategory StatMapMask(TStatCategory kind) {
    return kind == StatLocator && StatMapEuropeView ? kind | 0x800000 : kind;
}

// The position in this table is also the index into MenueLabels, cbUebersicht, lUeGearbeitet and
// lUeBestaetigt, so the order here is the order on screen. The second value is the byte of the
// project record that keeps the overview tick. The third is 0 for a built-in kind or the number of
// a user log field counted from 1: number 3 goes with StatUserLog1 << 2 and with
// LogFieldVisible[2].
const std::array<TStatKind, 18> StatWindowKinds = {{
    {StatDxcc, 10923, 0},
    {StatDok, 10925, 0},
    {StatWae, 10933, 0},
    {StatCqZone, 10926, 0},
    {StatIota, 10927, 0},
    {StatUsState, 10934, 0},
    {StatUsCounty, 10935, 0},
    {StatContinent, 10928, 0},
    {StatLocator, 10932, 0},
    {StatSpecial, 10931, 0},
    {StatLdk, 10929, 0},
    {StatItuZone, 10930, 0},
    {StatUserLog1, 10936, 1},
    {StatUserLog1 << 1, 10937, 2},
    {StatUserLog1 << 2, 10938, 3},
    {StatUserLog1 << 3, 10939, 4},
    {StatUserLog1 << 4, 10940, 5},
    {StatUserLog1 << 5, 10941, 6},
}};

namespace {

// The width of the matrix's vertical scroll bar.
constexpr int MatrixBarWidth = 17;

constexpr int32_t StatisticsHelp = 310100001;
constexpr int32_t StatListHelpTopic = 310100008;
constexpr int32_t OverviewHelp = 310100011;
constexpr int32_t ExtendedHelp = 300100009;
// One byte per box in the order of the boxes: the bands take 10890 to 10908, "alle" 10909 and the
// modes 10910 to 10922. Loading and saving both count from here, so a change to the layout has to
// reach both handlers.
constexpr int SelectionFirstByte = 10890; // 19 bands, "alle", 13 modes
// The "alle Modi" box cannot follow directly after the modes: the next byte, 10923, already holds
// the overview tick of the DXCC row.
constexpr int AllModesByte = 10924;
// Both the width of the menu panel and the base for the views, which start 10 pixels to the right
// of it at 190.
constexpr int MenuLeft = 180;

// The index of a caption is the index of its box, of TStatSelection::Bands and of the band flags
// handed to the evaluation. Moving a caption without the rest would make a box count another band.
// The last entry, 19, is the "alle" box and has no flag of its own.
const char* const BandBoxCaptions[20] = {
    "1.2 cm", "  3 cm", "  6 cm", "  9 cm", "13 cm",   "23 cm",   "70 cm",   "  2 m",  "  6 m",  "10 m",
    "12 m",   "15 m",   "17 m",   "20 m",   "   30 m", "   40 m", "   80 m", " 160 m", "2189 m", "   alle"};
// Indexed like the mode flags; entry 13 is the box for all modes. In calls to BoxClick these boxes
// are numbered from 20, so "CW" is 20 and "alle Modi" is 33.
const char* const ModeBoxCaptions[14] = {"CW",  "SSB", "AM",   "FM",  "RTTY",  "AMTOR",  "PACTOR",
                                         "FAX", "ATV", "SSTV", "SAT", "PSK31", "PACKET", "alle Modi"};

// Gives access to the project record as plain bytes, so the offset has to lie within that record.
// The result is a reference: assigning to it changes the record in memory, and WriteCurrentProject
// is called afterwards to store it.
uint8_t& ProjectByte(int offset) {
    return reinterpret_cast<uint8_t*>(&ProjectRecord())[offset];
}

// Built-in kinds count as used. A user log kind counts only while its log field is switched
// visible; the field number starts at 1 and the array at 0, hence the minus 1.
bool UserLogUsed(const TStatKind& k) {
    return k.UserLog == 0 || LogFieldVisible[static_cast<size_t>(k.UserLog - 1)];
}

// Every caption starts with a blank that indents it in the menu, and FormCreate cuts that blank
// off with substr(1) for the overview row. A kind added to StatWindowKinds therefore needs a case
// here: substr(1) on an empty string throws.
std::string MenuCaption(const TStatKind& k) {
    // The menu names the area by its caption ("DOK/Gebiet1"), the overview box by its short name.
    if (k.Mask == StatDok) return " " + Area1Caption;
    if (k.Mask == StatLdk) return " " + Area2Label;
    // Labels of user log fields are chosen by the user and can be long; 11 characters are kept so
    // that they fit the narrow menu. A shorter label comes through whole.
    if (k.UserLog > 0) return " " + LogFieldLabel[static_cast<size_t>(k.UserLog - 1)].substr(0, 11);
    switch (k.Mask) {
    case StatDxcc:
        return " DXCC";
    case StatWae:
        return " WAE";
    case StatCqZone:
        return " CQ-Zonen";
    case StatIota:
        return " IOTA";
    case StatUsState:
        return " US-Staaten";
    case StatUsCounty:
        return " US-Counties";
    case StatContinent:
        return " Kontinente";
    case StatLocator:
        return " Locator";
    case StatSpecial:
        return " Special-Eintrag";
    case StatItuZone:
        return " ITU";
    default:
        return {};
    }
}

// The one place that says which kinds can be drawn on a map. The "Karte" button, the link in the
// lower text, the remembered map and both ways of opening it ask here.
bool HasMap(TStatCategory kind) {
    return kind == StatDxcc || kind == StatWae || kind == StatLocator || kind == StatUsState;
}

// Without a help hook the request is dropped silently, so the help buttons and F1 need no test of
// their own.
void Help(int32_t topic) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(topic);
}

// A button of a panel's row: its name, caption and place (all are 27 high).
struct TButtonDef {
    TButton* Button;
    const char* Name;
    const char* Caption;
    int Left, Top, Width;
};

// Sets up a whole row from a table. A Left of 0 in the tables is a placeholder for buttons that
// are lined up from the right edge: FormResize gives them their place once the panel width is
// known.
void SetUpButtons(std::span<const TButtonDef> buttons) {
    for (const TButtonDef& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(b.Left, b.Top, b.Width, 27);
    }
}

} // namespace

// Keeps the choice consistent after a click on one box. The index runs over both groups: 0 to 18
// are bands, 19 is all bands, 20 to 32 are modes and 33 is all modes. Only the group of the
// clicked box changes. It works on the plain selection without touching controls; BoxClick copies
// the result back into the boxes.
void ApplyStatSelectionRule(TStatSelection& s, int index, bool checked) {
    auto rule = [checked](auto& boxes, bool& all, int i) {
        // An index inside the array is a single box, and the index just past its end is the "all"
        // box of the group. With 19 bands, index 13 sets Bands[13] and takes the tick from "alle".
        if (i < static_cast<int>(boxes.size())) {
            boxes[static_cast<size_t>(i)] = checked;
            all = false;
        } else {
            // Ticking "all" clears the single boxes, since the two exclude each other. Unticking
            // it leaves the single boxes as they are, and the test below then decides whether the
            // tick may stay off.
            all = checked;
            if (checked) boxes.fill(false);
        }
        // A group is not left without a choice: when the last single box is unticked, or "all" is
        // unticked while no single box is set, "all" comes back on.
        if (std::none_of(boxes.begin(), boxes.end(), [](bool b) { return b; })) all = true;
    };
    // The bands take 20 numbers, 19 single ones and "alle", so the modes start at 20: index 22
    // becomes mode 2, which is "AM".
    if (index < 20)
        rule(s.Bands, s.AllBands, index);
    else
        rule(s.Modes, s.AllModes, index - 20);
}

// With "alle" ticked the flags stay at zero throughout instead of being set to 1, so all zeros
// stand for no limit on the band. Otherwise each ticked band gets a 1. The two cases stay apart
// because the click rule does not leave a selection with neither "alle" nor a single band.
TStatBandFlags StatSelectionBandFlags(const TStatSelection& s) {
    TStatBandFlags flags{};
    if (!s.AllBands)
        for (size_t i = 0; i < flags.size(); ++i)
            flags[i] = s.Bands[i] ? 1 : 0;
    return flags;
}

// Same convention as for the bands: all zeros when every mode is wanted, otherwise a 1 for each
// ticked mode.
TStatModeFlags StatSelectionModeFlags(const TStatSelection& s) {
    TStatModeFlags flags{};
    if (!s.AllModes)
        for (size_t i = 0; i < flags.size(); ++i)
            flags[i] = s.Modes[i] ? 1 : 0;
    return flags;
}

// Reads the saved overview ticks. When none of the 18 bytes is set, as in a project that has saved
// no choice, every row comes back ticked so that the menu is not empty. If just the byte of the
// DOK row is set, only that row is ticked.
std::array<bool, 18> StatOverviewRowsTicked() {
    std::array<bool, 18> ticked{};
    // The first pass has to look at all kinds before any row can be decided, because a single set
    // byte changes the meaning of the zeros in the other rows.
    bool any = false;
    for (const TStatKind& k : StatWindowKinds)
        any = any || ProjectByte(k.OverviewByte) != 0;
    for (size_t i = 0; i < StatWindowKinds.size(); ++i)
        ticked[i] = !any || ProjectByte(StatWindowKinds[i].OverviewByte) != 0;
    return ticked;
}

// ---- creation ----

TStatistiken::TStatistiken(TForm* caller) : FCaller(caller) {
    // The constructor builds and wires the controls but reads almost nothing of the project.
    // Captions, ticks and sizes follow in FormCreate, which runs at the very end through DoCreate.
    SetName("Statistiken");
    SetCaption("Quorvante - Statistiken");
    SetClientSize(1180, 780);
    SetPosition(poScreenCenter);
    // With key preview the form gets the keys before the control that has the focus, so F1 and
    // Escape work from the lists and boxes as well.
    SetKeyPreview(true);

    panelMenue.SetName("panelMenue");
    panelMenue.SetColor(clNavy);
    panelMenue.SetBevelOuter(bvNone);
    // The labels are all put at top 0 here; LayoutMenu gives them their real rows, because those
    // depend on which kinds are visible.
    auto menuLabel = [this](TLabel& l, const std::string& name, const std::string& caption) {
        l.SetName(name);
        l.SetCaption(caption);
        l.Font().SetColor(clWhite);
        l.Font().SetSize(10);
        l.SetTransparent(true);
        l.SetBounds(8, 0, MenuLeft - 16, 18);
    };
    // The literal is split after the escape because a hex escape reads on as long as hex digits
    // follow, and it would swallow the "be" of the word. The other split captions have the same
    // reason.
    menuLabel(MenueLabelStatAll, "MenueLabelStatAll",
              " \xDC"
              "bersicht");
    MenueLabelStatAll.OnClick = [this](TObject*) { ShowKind(StatOverview); };
    for (size_t i = 0; i < MenueLabels.size(); ++i) {
        MenueLabels[i] = std::make_unique<TLabel>(&panelMenue);
        menuLabel(*MenueLabels[i], "MenueLabelStat" + std::to_string(i + 1), "");
        // The handler keeps its own copy of the mask, since the loop variable no longer exists
        // when the label is clicked.
        const TStatCategory mask = StatWindowKinds[i].Mask;
        MenueLabels[i]->OnClick = [this, mask](TObject*) { ShowKind(mask); };
    }
    menuLabel(MenueLabelStatWin, "MenueLabelStatWin", " Top-Status");
    MenueLabelStatWin.OnClick = [](TObject*) {
        if (ShowTopStatusWindowHook != nullptr) ShowTopStatusWindowHook();
    };
    menuLabel(MenueBeenden, "MenueBeenden", "    zum Hauptmen\xFC");
    MenueBeenden.OnClick = [this](TObject*) { SetModalResult(mrOk); };

    lTitel.SetName("lTitel");
    lTitel.Font().SetSize(16);
    lTitel.Font().SetStyle(fsBold);
    lTitel.SetBounds(MenuLeft + 10, 8, 600, 30);
    lCall.SetName("lCall");
    lCall.Font().SetSize(12);
    lCall.Font().SetStyle(fsBold);
    lCall.SetBounds(MenuLeft + 620, 12, 200, 24);

    // Count view.
    panelZaehlen.SetName("panelZaehlen");
    panelZaehlen.SetColor(clWhite);
    gbBaender.SetName("gbBaender");
    gbBaender.SetCaption("B\xE4nder");
    gbBaender.SetBounds(10, 10, 250, 250);
    for (size_t i = 0; i < cbBand.size(); ++i) {
        cbBand[i] = std::make_unique<TCheckBox>(&gbBaender);
        cbBand[i]->SetName("cbBand" + std::to_string(i + 1));
        cbBand[i]->SetCaption(BandBoxCaptions[i]);
        // The boxes fill two columns of ten from top to bottom. Box 13, "20 m", falls in column 1
        // and row 3 and so stands at 130, 88.
        const int column = static_cast<int>(i) / 10, row = static_cast<int>(i) % 10;
        cbBand[i]->SetBounds(10 + 120 * column, 22 + 22 * row, 110, 20);
        cbBand[i]->OnClick = [this, i](TObject*) { BoxClick(static_cast<int>(i)); };
    }
    gbModi.SetName("gbModi");
    gbModi.SetCaption("Modi");
    gbModi.SetBounds(270, 10, 250, 250);
    for (size_t i = 0; i < cbMode.size(); ++i) {
        cbMode[i] = std::make_unique<TCheckBox>(&gbModi);
        cbMode[i]->SetName("cbMode" + std::to_string(i + 1));
        cbMode[i]->SetCaption(ModeBoxCaptions[i]);
        // Two columns of seven here, so box 13, "alle Modi", ends up at the bottom of the second
        // column.
        const int column = static_cast<int>(i) / 7, row = static_cast<int>(i) % 7;
        cbMode[i]->SetBounds(10 + 120 * column, 22 + 22 * row, 110, 20);
        // The mode boxes report with 20 added, which is how BoxClick and ApplyStatSelectionRule
        // tell them from the bands.
        cbMode[i]->OnClick = [this, i](TObject*) { BoxClick(20 + static_cast<int>(i)); };
    }
    // Setting a check box can raise its OnClick, and BoxClick writes to the count labels of the
    // overview, which are not created until further down. FBusy makes BoxClick return at once.
    FBusy = true;
    cbBand[19]->SetChecked(true);
    cbMode[13]->SetChecked(true);
    FBusy = false;
    const TButtonDef countButtons[] = {
        {&btnReset, "btnReset", "Reset", 10, 270, 80},
        {&btnLaden, "btnLaden", "Laden", 100, 270, 80},
        {&btnSpeichern, "btnSpeichern", "Speichern ", 190, 270, 90},
        {&btnZaehlen, "btnZaehlen", "Z\xE4hlen", 540, 120, 110},
        {&btnStop, "btnStop", "Stop", 540, 120, 110},
        {&btnDrucken, "btnDrucken", "Drucken", 540, 160, 110},
    };
    SetUpButtons(countButtons);
    // "Stop" has exactly the bounds of the count button. The two take turns: hiding one and
    // showing the other makes them look like a single button that changes its caption.
    btnStop.Hide();
    // BoxClick is called first for its side effect of setting the counts to 0, which is also
    // wanted when both "all" boxes are ticked already and ticking them changes nothing. Where an
    // "all" box was off, ticking it runs the click rule, and that clears the single boxes of its
    // group.
    btnReset.OnClick = [this](TObject*) {
        BoxClick(19);
        cbBand[19]->SetChecked(true);
        cbMode[13]->SetChecked(true);
        SyncMenuAndOverview();
    };
    // Under FBusy the saved ticks go into the boxes one by one without the click rule, which would
    // otherwise rearrange a half-loaded choice. Any byte other than 0 counts as ticked.
    btnLaden.OnClick = [this](TObject*) {
        FBusy = true;
        for (size_t i = 0; i < cbBand.size(); ++i)
            cbBand[i]->SetChecked(ProjectByte(SelectionFirstByte + static_cast<int>(i)) != 0);
        for (size_t i = 0; i < 13; ++i)
            cbMode[i]->SetChecked(ProjectByte(SelectionFirstByte + 20 + static_cast<int>(i)) != 0);
        cbMode[13]->SetChecked(ProjectByte(AllModesByte) != 0);
        FBusy = false;
        // Also puts the counts of the overview rows back to 0, since they were made with the
        // earlier choice.
        SyncMenuAndOverview();
    };
    // The mirror image of loading, with the same bytes in the same order. A tick is stored as 0xFF
    // and the record is then written out; until this button is pressed a new choice lives in the
    // boxes alone.
    btnSpeichern.OnClick = [this](TObject*) {
        for (size_t i = 0; i < cbBand.size(); ++i)
            ProjectByte(SelectionFirstByte + static_cast<int>(i)) = cbBand[i]->Checked() ? 0xFF : 0;
        for (size_t i = 0; i < 13; ++i)
            ProjectByte(SelectionFirstByte + 20 + static_cast<int>(i)) = cbMode[i]->Checked() ? 0xFF : 0;
        ProjectByte(AllModesByte) = cbMode[13]->Checked() ? 0xFF : 0;
        WriteCurrentProject();
    };
    btnZaehlen.OnClick = BindEvent(this, &TStatistiken::btnZaehlenClick);
    // Start and stop share one handler, which tells them apart by the sender. The overview's pair
    // of buttons is bound to the same handler too.
    btnStop.OnClick = BindEvent(this, &TStatistiken::btnZaehlenClick);
    btnDrucken.OnClick = BindEvent(this, &TStatistiken::btnDruckenClick);
    lErgebnisName.SetName("lErgebnisName");
    lErgebnisName.Font().SetSize(11);
    lErgebnisName.Font().SetStyle(fsBold);
    lErgebnisName.SetBounds(540, 16, 420, 22);
    lGearbeitetTitel.SetName("lGearbeitetTitel");
    lGearbeitetTitel.SetCaption("gearbeitet:");
    lGearbeitetTitel.SetBounds(540, 50, 100, 20);
    lGearbeitet.SetName("lGearbeitet");
    lGearbeitet.SetBounds(650, 50, 90, 20);
    lBestaetigtTitel.SetName("lBestaetigtTitel");
    lBestaetigtTitel.SetCaption("best\xE4tigt:");
    lBestaetigtTitel.SetBounds(540, 76, 100, 20);
    lBestaetigt.SetName("lBestaetigt");
    lBestaetigt.SetBounds(650, 76, 90, 20);
    lDxccWahl.SetName("lDxccWahl");
    lDxccWahl.SetCaption("DXCC:");
    lDxccWahl.SetBounds(680, 124, 50, 20);
    cbDxccWahl.SetName("cbDxccWahl");
    cbDxccWahl.SetStyle(csDropDownList);
    cbDxccWahl.SetBounds(730, 120, 90, 24);
    // An empty text falls back to the station's own prefix. The value is picked up by the next
    // count, list, print or diagram; the numbers already on screen are not counted again.
    cbDxccWahl.OnChange = [this](TObject*) {
        FDxccPrefix = cbDxccWahl.Text().empty() ? OwnDxccPrefix : cbDxccWahl.Text();
    };
    lHinweis.SetName("lHinweis");
    lHinweis.SetBounds(10, 296, 900, 56);
    panelUntenText.SetName("panelUntenText");
    panelUntenText.SetBevelOuter(bvNone);
    panelUntenText.SetParentColor(true);
    auto link = [](TLabel& l, const std::string& name, const std::string& caption) {
        l.SetName(name);
        l.SetCaption(caption);
        l.Font().SetColor(clBlue);
        l.Font().SetStyle(fsUnderline);
    };
    // Each row pairs a describing text with the link that opens the view below the counts. The
    // rows are 24 pixels apart, at 4, 28 and 52, and FormResize decides which of them show.
    const struct {
        TLabel* Text;
        const char* TextName;
        TLabel* Link;
        const char* LinkName;
        const char* Caption;
    } lowerRows[] = {
        {&lUntenListe, "lUntenListe", &lZeigeListe, "lZeigeListe", "hier Standardliste anzeigen"},
        {&lUntenKarte, "lUntenKarte", &lZeigeKarte, "lZeigeKarte", "hier Karte anzeigen"},
        {&lUntenDiagramm, "lUntenDiagramm", &lZeigeDiagramm, "lZeigeDiagramm", "hier Diagramm anzeigen"},
    };
    for (size_t i = 0; i < std::size(lowerRows); ++i) {
        const int top = 4 + 24 * static_cast<int>(i);
        lowerRows[i].Text->SetName(lowerRows[i].TextName);
        lowerRows[i].Text->SetBounds(0, top, 280, 18);
        link(*lowerRows[i].Link, lowerRows[i].LinkName, lowerRows[i].Caption);
        // The hint column keeps 284 pixels from the panel's left edge.
        lowerRows[i].Link->SetBounds(284, top, 260, 18);
    }
    lZeigeListe.OnClick = [this](TObject*) { ShowListInPlace(); };
    lZeigeKarte.OnClick = [this](TObject*) { ShowMapInPlace(); };
    lZeigeDiagramm.OnClick = [this](TObject*) { ShowDiagramInPlace(); };

    panelButtons.SetName("panelButtons");
    const TButtonDef barButtons[] = {
        {&btnDXCCAward, "btnDXCCAward", "Spezialmodul: DXCC-Award ", 0, 8, 200},
        {&btnReportKarte, "btnReportKarte", "Karte", 0, 8, 100},
        {&btnStatDiagramm, "btnStatDiagramm", "Diagramm", 0, 8, 100},
        {&btnMatrix, "btnMatrix", "Matrix", 0, 8, 100},
        {&btnErweitert, "btnErweitert", "Erweitert", 0, 8, 100},
        {&btnStandard, "btnStandard", "Standard", 0, 8, 100},
        {&btnStatZurueck, "btnStatZurueck",
         "Schlie\xDF"
         "en",
         0, 8, 100},
    };
    SetUpButtons(barButtons);
    btnStandard.OnClick = BindEvent(this, &TStatistiken::btnStandardClick);
    btnErweitert.OnClick = BindEvent(this, &TStatistiken::btnErweitertClick);
    btnMatrix.OnClick = [this](TObject*) { ShowMatrixOverview(); };
    btnStatDiagramm.OnClick = BindEvent(this, &TStatistiken::btnStatDiagrammClick);
    btnReportKarte.OnClick = BindEvent(this, &TStatistiken::btnReportKarteClick);
    btnStatZurueck.OnClick = BindEvent(this, &TStatistiken::btnStatZurueckClick);
    btnDXCCAward.OnClick = [](TObject*) {
        if (ShowDxccAwardBrowserHook != nullptr) ShowDxccAwardBrowserHook();
    };

    // Overview.
    panelUebersicht.SetName("panelUebersicht");
    panelUebersicht.SetColor(clWhite);
    lUeTitelGearbeitet.SetName("lUeTitelGearbeitet");
    lUeTitelGearbeitet.SetCaption("gearbeitet");
    lUeTitelGearbeitet.SetBounds(260, 10, 100, 20);
    lUeTitelBestaetigt.SetName("lUeTitelBestaetigt");
    lUeTitelBestaetigt.SetCaption("best\xE4tigt");
    lUeTitelBestaetigt.SetBounds(380, 10, 100, 20);
    for (size_t i = 0; i < StatWindowKinds.size(); ++i) {
        const int top = 36 + 24 * static_cast<int>(i);
        cbUebersicht[i] = std::make_unique<TCheckBox>(&panelUebersicht);
        cbUebersicht[i]->SetName("cbUebersicht" + std::to_string(i + 1));
        cbUebersicht[i]->SetBounds(20, top, 220, 20);
        // FormCreate ticks all rows under FBusy and synchronises once afterwards, so this handler
        // acts on clicks by the user and not on every tick set by code.
        cbUebersicht[i]->OnClick = [this](TObject*) {
            if (!FBusy) SyncMenuAndOverview();
        };
        lUeGearbeitet[i] = std::make_unique<TLabel>(&panelUebersicht);
        lUeGearbeitet[i]->SetBounds(260, top, 100, 20);
        lUeBestaetigt[i] = std::make_unique<TLabel>(&panelUebersicht);
        lUeBestaetigt[i]->SetBounds(380, top, 100, 20);
    }
    // The count and stop buttons share one place here as well. The two buttons at 0, 0 are moved
    // to the lower right corner by FormResize.
    const TButtonDef overviewButtons[] = {
        {&btnUeZaehlen, "btnUeZaehlen", "Z\xE4hlen", 520, 36, 110},
        {&btnUeStop, "btnUeStop", "Stop", 520, 36, 110},
        {&SAPBtn1, "SAPBtn1", "Statistik neu aufbauen", 520, 80, 180},
        {&btnStatAllEnde, "btnStatAllEnde",
         "Schlie\xDF"
         "en",
         0, 0, 100},
        {&btnUeHilfe, "btnUeHilfe", "Hilfe", 0, 0, 100},
    };
    SetUpButtons(overviewButtons);
    btnUeStop.Hide();
    btnUeZaehlen.OnClick = BindEvent(this, &TStatistiken::btnZaehlenClick);
    btnUeStop.OnClick = BindEvent(this, &TStatistiken::btnZaehlenClick);
    SAPBtn1.OnClick = BindEvent(this, &TStatistiken::SAPBtn1Click);
    pbNeuaufbau.SetName("pbNeuaufbau");
    pbNeuaufbau.SetBounds(520, 112, 180, 16);
    pbNeuaufbau.Hide();
    lNeuaufbau.SetName("lNeuaufbau");
    lNeuaufbau.SetBounds(520, 132, 260, 18);
    btnStatAllEnde.OnClick = [this](TObject*) { SetModalResult(mrOk); };
    btnUeHilfe.OnClick = [](TObject*) { Help(OverviewHelp); };

    // Standard list.
    panelListe.SetName("panelListe");
    BrowStat.SetName("BrowStat");
    // The list calls these handlers whenever it needs rows, headers or keys, and they read FKind
    // and FListMode at that moment. Changing FKind while the list is open would make it build rows
    // of one kind from files opened for another.
    BrowStat.OnBuildRow = [this](RowRec& RR) { StatListBuildRow(RR, FKind, FListMode, false, BrowStat); };
    BrowStat.OnSetHeaderFooter = [this] { StatListSetHeader(FKind, BrowStat, false); };
    BrowStat.OnInitSortList = [this] { StatListSortList(FListMode, FKind, BrowStat); };
    BrowStat.OnSortList2Key = [this](int i, std::string&, std::string&) { return StatListSortKey(i, FKind); };
    BrowStat.OnSuchFeld2KeyStr = [this] { return StatListSearchKey(FKind, BrowStat, FDxccPrefix); };
    // In place the list toggles the current entry instead of opening its table.
    BrowStat.OnBrowDoppelKlick = [this] { (FListInPlace ? btnListeAktuell : btnListeTabelle).Click(); };
    BrowStat.OnBrowEnter = [this] { (FListInPlace ? btnListeAktuell : btnListeTabelle).Click(); };
    panelListeButtons.SetName("panelListeButtons");
    lListeMeldung.SetName("lListeMeldung");
    lListeMeldung.SetBounds(8, 12, 120, 18);
    const TButtonDef listButtons[] = {
        {&btnListeTabelle, "btnListeTabelle", "Tabelle", 130, 8, 80},
        {&btnListeAktuell, "btnListeAktuell", "aktueller Kontinent", 216, 8, 170},
        {&btnListeLog, "btnListeLog", "Log-Eintr\xE4ge", 392, 8, 100},
        {&btnListeDrucken, "btnListeDrucken", "Drucken", 498, 8, 80},
        {&btntextdatei, "btntextdatei", "Textdatei", 584, 8, 90},
        {&btnListeZurueck, "btnListeZurueck",
         "Zur\xFC"
         "ck",
         0, 8, 80},
        {&btnListeHilfe, "btnListeHilfe", "Hilfe", 0, 8, 80},
    };
    SetUpButtons(listButtons);
    // ReadCurrent brings the row under the cursor into the statistics buffer, and the entity table
    // takes its category, entity and prefix from there. Without a current row there is nothing to
    // show.
    btnListeTabelle.OnClick = [this](TObject*) {
        if (!BrowStat.ReadCurrent()) return;
        if (ShowEntityStatisticsHook != nullptr) ShowEntityStatisticsHook(255, FKind, false, true);
    };
    // Switches the list between its modes. The sort entries belong to a mode, so the combo is
    // emptied and set up again before the header and the rows are renewed for the new mode. The
    // button then carries the caption that the switch handed back.
    btnListeAktuell.OnClick = [this](TObject*) {
        std::string caption;
        StatListSwitch(FKind, BrowStat, FListMode, ' ', ' ', 40, caption);
        btnListeAktuell.SetCaption(caption);
        BrowStat.SortCombo.ClearItems();
        StatListSortList(FListMode, FKind, BrowStat);
        StatListSetHeader(FKind, BrowStat, false);
        BrowStat.Refresh();
    };
    btnListeLog.OnClick = BindEvent(this, &TStatistiken::btnListeLogClick);
    // StatListPrintInfo fills in the range and the title and can refuse, in which case no print
    // dialog appears. The title is cut to 70 characters.
    btnListeDrucken.OnClick = [this](TObject*) {
        TListPrintRange range;
        std::string title;
        if (!StatListPrintInfo(range, title, BrowStat, FKind)) return;
        TListendruck print(this, (title + "-Statistik").substr(0, 70), BrowStat, range);
        print.ShowModal();
    };
    btntextdatei.OnClick = BindEvent(this, &TStatistiken::btntextdateiClick);
    // Going back through ShowKind closes the list files as well as restoring the count view.
    btnListeZurueck.OnClick = [this](TObject*) { ShowKind(FKind); };
    btnListeHilfe.OnClick = [](TObject*) { Help(StatListHelpTopic); };

    // Extended list.
    panelErweitert.SetName("panelErweitert");
    BrowStatList.SetName("BrowStatList");
    BrowStatList.OnBuildRow = [](RowRec& RR) { UserEvaluationRow(RR); };
    BrowStatList.OnSetHeaderFooter = [this] { UserEvaluationHeader(BrowStatList); };
    BrowStatList.OnSortList2Key = [](int i, std::string&, std::string&) { return UserEvaluationSortKey(i); };
    BrowStatList.OnBrowDoppelKlick = [this] { btnErwAendern.Click(); };
    BrowStatList.OnBrowEnter = [this] { btnErwAendern.Click(); };
    panelErwButtons.SetName("panelErwButtons");
    const TButtonDef extendedButtons[] = {
        {&btnErwStart, "btnErwStart", "Auswertung starten", 8, 8, 150},
        {&btnErwNeu, "btnErwNeu", "Neu", 166, 8, 80},
        {&btnErwAendern, "btnErwAendern", "\xC4ndern", 252, 8, 80},
        {&btnErwLoeschen, "btnErwLoeschen", "L\xF6schen", 338, 8, 80},
        {&btnErwZurueck, "btnErwZurueck",
         "Zur\xFC"
         "ck",
         0, 8, 80},
        {&btnErwHilfe, "btnErwHilfe", "Hilfe", 0, 8, 80},
    };
    SetUpButtons(extendedButtons);
    btnErwNeu.OnClick = [this](TObject*) { UserEvaluationNew(BrowStatList, FKind, FDxccPrefix); };
    btnErwAendern.OnClick = [this](TObject*) { UserEvaluationEdit(BrowStatList, FKind, FDxccPrefix); };
    btnErwLoeschen.OnClick = [this](TObject*) { UserEvaluationDelete(BrowStatList); };
    // The evaluation gets the area of the extended panel, with the window's own position added
    // because the panel's Left and Top count from the window.
    btnErwStart.OnClick = [this](TObject*) {
        UserEvaluationRun(BrowStatList, FKind, FDxccPrefix, Left() + panelErweitert.Left(),
                          Top() + panelErweitert.Top(), panelErweitert.Width(), panelErweitert.Height());
    };
    btnErwZurueck.OnClick = [this](TObject*) { ShowKind(FKind); };
    btnErwHilfe.OnClick = [](TObject*) { Help(ExtendedHelp); };

    // The lists' popups do what the bars' buttons of the same name do.
    const std::pair<const char*, TButton*> listItems[] = {{"Tabelle", &btnListeTabelle},
                                                          {"aktueller Eintrag", &btnListeAktuell},
                                                          {"Log-Eintr\xE4ge", &btnListeLog},
                                                          {"-", nullptr},
                                                          {"Drucken", &btnListeDrucken},
                                                          {"Textdatei", &btntextdatei},
                                                          {"Schlie\xDF"
                                                           "en",
                                                           &btnListeZurueck}};
    const std::pair<const char*, TButton*> extendedItems[] = {{"Auswertung starten", &btnErwStart},
                                                              {"\xC4ndern", &btnErwAendern},
                                                              {"L\xF6schen", &btnErwLoeschen},
                                                              {"-", nullptr},
                                                              {"Neu", &btnErwNeu},
                                                              {"Schlie\xDF"
                                                               "en",
                                                               &btnErwZurueck}};
    auto fill = [](TPopupMenu& menu, std::span<const std::pair<const char*, TButton*>> items) {
        for (const auto& [caption, button] : items) {
            // The item tables are local to the constructor, so the handler keeps the button
            // pointer itself and not a reference into them. The separator "-" has a null pointer
            // and does nothing.
            TButton* b = button;
            menu.Add(caption, [b](TObject*) {
                if (b != nullptr) b->Click();
            });
        }
    };
    fill(PopupListe, listItems);
    fill(PopupErweitert, extendedItems);
    // Items(1) is the second entry of listItems. If entries are moved there, this index has to
    // follow, or another item gets the caption of the switch button.
    ConnectContextMenu(BrowStat.Grid, [this](int x, int y) {
        // The current-entry item says what the button says.
        PopupListe.Items(1).Caption = btnListeAktuell.Caption();
        PopupListe.SetLook(StatPopupLook());
        PopupListe.Popup(x, y);
    });
    ConnectContextMenu(BrowStatList.Grid, [this](int x, int y) {
        PopupErweitert.SetLook(StatPopupLook());
        PopupErweitert.Popup(x, y);
    });

    // Matrices.
    panelMatrixUebersicht.SetName("panelMatrixUebersicht");
    panelMatrixUebersicht.SetColor(clWhite);
    panelMatrixUeButtons.SetName("panelMatrixUeButtons");
    cbMatrixExtra.SetName("cbMatrixExtra");
    cbMatrixExtra.SetBounds(8, 12, 230, 20);
    // The tick changes what is counted, so the matrix overview is counted and built again, but
    // only when it is on screen. Otherwise the next call of ShowMatrixOverview picks up the tick.
    cbMatrixExtra.OnClick = [this](TObject*) {
        if (panelMatrixUebersicht.Visible()) ShowMatrixOverview();
    };
    lMatrixLegende.SetName("lMatrixLegende");
    lMatrixLegende.SetBounds(250, 12, 500, 20);
    btnDOKMatrixUebersichtEnde.SetName("btnDOKMatrixUebersichtEnde");
    btnDOKMatrixUebersichtEnde.SetCaption("Zur\xFC"
                                          "ck");
    btnDOKMatrixUebersichtEnde.SetBounds(0, 8, 90, 27);
    btnDOKMatrixUebersichtEnde.OnClick = BindEvent(this, &TStatistiken::btnDOKMatrixUebersichtEndeClick);
    panelMatrix.SetName("panelMatrix");
    panelMatrix.SetColor(clWhite);
    pbMatrix.SetName("pbMatrix");
    pbMatrix.OnPaint = [this](TObject*) { PaintMatrix(); };
    sbMatrix.SetName("sbMatrix");
    sbMatrix.SetKind(sbVertical);
    sbMatrix.SetVisible(false);
    // The position comes in by reference and is clamped before it is used, so neither the thumb
    // nor the picture can run past the end. FMatrixOffset is a number of pixels that PaintMatrix
    // subtracts from each mark.
    sbMatrix.OnScroll = [this](TObject*, TScrollCode, int& position) {
        position = std::clamp(position, 0, sbMatrix.Max());
        FMatrixOffset = position;
        pbMatrix.Invalidate();
    };
    panelMatrixButtons.SetName("panelMatrixButtons");
    lMatrixLegendeX.SetName("lMatrixLegendeX");
    lMatrixLegendeX.SetBounds(8, 12, 640, 20);
    btnDOKMatrixdruck.SetName("btnDOKMatrixdruck");
    btnDOKMatrixdruck.SetCaption("Drucken");
    btnDOKMatrixdruck.SetBounds(0, 8, 90, 27);
    btnDOKMatrixdruck.OnClick = BindEvent(this, &TStatistiken::btnDOKMatrixdruckClick);
    btnDOKMatrixEnde.SetName("btnDOKMatrixEnde");
    btnDOKMatrixEnde.SetCaption("Zur\xFC"
                                "ck");
    btnDOKMatrixEnde.SetBounds(0, 8, 90, 27);
    btnDOKMatrixEnde.OnClick = BindEvent(this, &TStatistiken::btnDOKMatrixEndeClick);

    // Diagram and map.
    panelDiagramm.SetName("panelDiagramm");
    panelDiagramm.SetColor(clWhite);
    // The bars are created once and reused for every diagram. Their heights and places are set in
    // ShowDiagram; the label widths given here are what GrowDiagramBarPair later aligns by.
    for (size_t i = 0; i < FBars.size(); ++i) {
        FBars[i] = std::make_unique<TBars>(&panelDiagramm);
        FBars[i]->Worked.SetColor(StatWorkedColour);
        FBars[i]->Worked.SetBevelOuter(bvNone);
        FBars[i]->Confirmed.SetColor(StatConfirmedColour);
        FBars[i]->Confirmed.SetBevelOuter(bvNone);
        FBars[i]->WorkedLabel.SetBounds(0, 0, 40, 16);
        FBars[i]->ConfirmedLabel.SetBounds(0, 0, 40, 16);
        FBars[i]->Band.SetBounds(0, 0, 50, 16);
    }
    pLegendeGearbeitet.SetColor(StatWorkedColour);
    pLegendeGearbeitet.SetBevelOuter(bvNone);
    pLegendeBestaetigt.SetColor(StatConfirmedColour);
    pLegendeBestaetigt.SetBevelOuter(bvNone);
    lLegendeGearbeitet.SetCaption("= gearbeitet");
    lLegendeBestaetigt.SetCaption("= best\xE4tigt");
    panelKarte.SetName("panelKarte");
    panelKarte.SetBevelOuter(bvNone);
    // The layer boxes of slot 8 in their design state: only "Orte" ticked.
    panelKarteBoxen.SetName("panelKarteBoxen");
    panelKarteBoxen.SetVisible(false);
    const struct {
        TCheckBox* Box;
        const char* Name;
        const char* Caption;
    } layerBoxes[] = {{&btnDL, "btnDL", "nur DL"},
                      {&btnPolitisch, "btnPolitisch", "polit."},
                      {&btnPhysis, "btnPhysis", "phys."},
                      {&btnOrte, "btnOrte", "Orte"},
                      {&btnGradnetz, "btnGradnetz", "Grd"},
                      {&btnLocator, "btnLocator", "Loc"},
                      {&btnCQ, "btnCQ", "CQ"},
                      {&btnITU, "btnITU", "ITU"},
                      {&btnPrefix, "btnPrefix",
                       "Pr\xE4"
                       "fix"},
                      {&btnLighthouse, "btnLighthouse", "LGT"},
                      {&btnFlaggenD, "btnFlaggenD", "kl.Flaggen"}};
    for (const auto& b : layerBoxes) {
        b.Box->SetName(b.Name);
        b.Box->SetCaption(b.Caption);
        b.Box->SetChecked(b.Box == &btnOrte);
    }
    lzoomecht.SetName("lzoomecht");
    btnKarteEuLoc.SetName("btnKarteEuLoc");
    // The button names the view it leads to and not the one on screen: "Welt" goes with the Europe
    // map that a new window starts with.
    btnKarteEuLoc.SetCaption("Welt");
    btnKarteEuLoc.SetBounds(0, 0, 100, 27);
    btnKarteEuLoc.Hide();
    btnKarteEuLoc.OnClick = BindEvent(this, &TStatistiken::btnKarteEuLocClick);
    link(lListeverbergen, "lListeverbergen", "Liste verbergen");
    link(lKarteverbergen, "lKarteverbergen", "Karte verbergen");
    link(lDiagrammverbergen, "lDiagrammverbergen", "Diagramm verbergen");
    // The numbers are the positions in StatViewOptions: 0 for the diagram, 1 for the map, 2 for
    // the list. FormResize and the three methods that open a view in place use the same numbers.
    const struct {
        TLabel* Link;
        size_t Option;
    } hideLinks[] = {{&lDiagrammverbergen, 0}, {&lKarteverbergen, 1}, {&lListeverbergen, 2}};
    for (const auto& h : hideLinks) {
        h.Link->SetBounds(0, 0, 160, 18);
        h.Link->Hide();
        const size_t option = h.Option;
        // Clearing the option is what keeps the view closed. Without it, the next resize or the
        // next kind chosen would bring the view straight back.
        h.Link->OnClick = [this, option](TObject*) {
            HideInPlaceViews();
            StatViewOptions[option] = false;
        };
    }

    OnKeyDown = BindEvent(this, &TStatistiken::FormKeyDown);
    OnResize = BindEvent(this, &TStatistiken::FormResize);
    OnShow = BindEvent(this, &TStatistiken::FormShow);
    OnCreate = BindEvent(this, &TStatistiken::FormCreate);
    // Has to come last: FormCreate, bound to OnCreate just above, writes to menu labels, overview
    // boxes and panels that must all exist by then.
    DoCreate();
}

// The clean-up runs from here because the panels and boxes are still alive at this point. Once the
// members are being destroyed, the ticks could no longer be read.
TStatistiken::~TStatistiken() {
    FormDestroy(this);
}

// Brings the window into its start state: temporary file open, own prefix chosen, captions taken
// from the project and overview ticks restored. No kind is chosen yet; ShowStatistics does that
// with ShowKind afterwards.
void TStatistiken::FormCreate(TObject*) {
    StatMapEuropeView = true;
    FDxccPrefix = OwnDxccPrefix;
    OpenStatTempFile();
    lCall.SetCaption(OwnCall);
    const TProjectRecord& project = ProjectRecord();
    std::string name = GetShortStr(project.Name, 20);
    // A project without a name is shown by the file name of its logbook.
    if (name.empty()) name = GetShortStr(project.Logbook.FileName, 12);
    SetCaption("Quorvante - Statistiken  -  " + name);
    HideAllViews();
    // 0 means that no kind is chosen. FormResize, which runs at the end of this method, then
    // leaves out the lower text and the views in place.
    FKind = 0;
    const std::array<bool, 18> ticked = StatOverviewRowsTicked();
    // Without FBusy every tick set in the loop could start a full synchronisation while later rows
    // still have no caption and no tick. One call after the loop does the same work once.
    FBusy = true;
    for (size_t i = 0; i < StatWindowKinds.size(); ++i) {
        MenueLabels[i]->SetCaption(MenuCaption(StatWindowKinds[i]));
        // Drops the blank that indents the caption in the menu. The DOK row then gets the short
        // area name in place of the menu's longer caption.
        std::string rowCaption = MenuCaption(StatWindowKinds[i]).substr(1);
        if (StatWindowKinds[i].Mask == StatDok) rowCaption = Area1Name;
        cbUebersicht[i]->SetCaption(rowCaption);
        cbUebersicht[i]->SetChecked(ticked[i]);
    }
    FBusy = false;
    SyncMenuAndOverview();
    FormResize(this);
}

// The calling window disappears while this one is up and is shown again by FormDestroy, so the two
// have to stay paired.
void TStatistiken::FormShow(TObject*) {
    if (FCaller != nullptr) FCaller->Hide();
    // A map remembered in place could not be drawn before the window was on screen.
    if (FMapInPlace && MapState == nullptr) PlaceInPlaceView();
}

// The order matters: the lists are closed while FKind still names their kind, the ticks are read
// while the boxes exist, and the map state goes before the map panel does. Clearing FCaller at the
// end keeps a further call from showing the caller again.
void TStatistiken::FormDestroy(TObject*) {
    if (CurrentStatisticsWindow == this) CurrentStatisticsWindow = nullptr;
    CloseLists();
    // Without a current project there is no record to write to, and the ticks are dropped.
    // Otherwise all 18 rows are saved, including user log rows that are hidden because their field
    // is not in use.
    if (CurrentProject != nullptr) {
        for (size_t i = 0; i < StatWindowKinds.size(); ++i)
            ProjectByte(StatWindowKinds[i].OverviewByte) = cbUebersicht[i]->Checked() ? 0xFF : 0;
        WriteCurrentProject();
    }
    // Slot 8 and the markers go while the map panel still exists.
    MapState.reset();
    if (StatTempFile != nullptr) CloseStatTempFile();
    if (FCaller != nullptr) FCaller->Show();
    FCaller = nullptr;
}

// Can be called at any time, since the flags make it do nothing when no list is open. It closes
// the files by FKind and therefore has to run before FKind takes a new value.
void TStatistiken::CloseLists() {
    if (FListOpen) {
        StatListCloseFiles(FKind);
        FListOpen = false;
    }
    if (FExtendedOpen) {
        UserEvaluationsClose();
        FExtendedOpen = false;
    }
}

// Setting Key to 0 marks the key as used up, so the control with the focus does not act on it too.
// Escape asks first, and "no" leaves the window as it was.
void TStatistiken::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_F1) {
        Help(StatisticsHelp);
        Key = 0;
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        if (AskYesNo("Statistik verlassen?")) SetModalResult(mrOk);
    }
}

// ---- layout ----

void TStatistiken::SetViewBounds(TControl& view) {
    // With a client area of 1180 by 780 a view gets left 190, top 50, width 960 and height 700.
    // The lower limit of 100 keeps the sizes positive in a very small window.
    const int left = MenuLeft + 10;
    view.SetBounds(left, 50, std::max(ClientWidth() - left - 30, 100),
                   std::max(ClientHeight() - 50 - 30, 100));
}

// Lays out everything from the client size, whether or not it is visible, and then decides about
// the lower text and the view in place. It is also called directly after a change of view or kind,
// because it reads FKind, the open flags and the visibility of the count panel. Calls therefore
// come after those have been set.
void TStatistiken::FormResize(TObject*) {
    ScaleFormToScreen(*this, FScaled, FScale);
    const int width = ClientWidth(), height = ClientHeight();
    // Below 651 pixels the window is compact: titles get smaller fonts, and there is no room for a
    // list, map or diagram below the counts.
    FCompact = height < 651;
    lTitel.Font().SetSize(FCompact ? 14 : 16);
    lErgebnisName.Font().SetSize(FCompact ? 10 : 11);
    panelMenue.SetBounds(0, 0, MenuLeft, height);
    for (TControl* view : std::initializer_list<TControl*>{&panelUebersicht, &panelListe, &panelErweitert,
                                                           &panelMatrixUebersicht, &panelMatrix})
        SetViewBounds(*view);
    const int left = MenuLeft + 10;
    // Leaves 110 pixels at the bottom for the button bar. At a client height of 780 the panel ends
    // at 670 and the bar starts at 680.
    panelZaehlen.SetBounds(left, 50, std::max(width - left - 30, 100), std::max(height - 50 - 110, 100));
    panelButtons.SetBounds(left, height - 100, std::max(width - left - 30, 100), 44);
    // The row is filled from the right: in a bar 960 wide, the closing button stands at 850 and
    // the next one at 740. A hidden button keeps its slot, so the others do not jump when the kind
    // changes.
    int x = panelButtons.Width() - 10;
    for (TButton* b : {&btnStatZurueck, &btnStandard, &btnErweitert, &btnMatrix, &btnStatDiagramm,
                       &btnReportKarte, &btnDXCCAward}) {
        x -= b->Width();
        b->SetLeft(x);
        x -= 10;
    }
    // This is the full size. If the diagram is shown in place, PlaceInPlaceView makes it smaller
    // again further down.
    panelDiagramm.SetBounds(left, 50, std::max(width - left - 30, 100), std::max(height - 50 - 110, 100));
    // The full-size map fits its drawing to the window: a new size needs a new drawing.
    if (FMapFull && (width != FMapDrawnWidth || height != FMapDrawnHeight)) ShowMap();
    PlaceEuLocButton();
    btnStatAllEnde.SetBounds(panelUebersicht.Width() - 220, panelUebersicht.Height() - 40, 100, 27);
    btnUeHilfe.SetBounds(panelUebersicht.Width() - 110, panelUebersicht.Height() - 40, 100, 27);
    // Each bar takes the lowest 44 pixels of the panel it sits on. The lists and the matrix
    // picture are made 44 pixels less high so that they end where the bar begins.
    for (TPanel* bar : {&panelListeButtons, &panelErwButtons, &panelMatrixUeButtons, &panelMatrixButtons}) {
        TWinControl* parent = bar->Parent();
        const int pw = parent == &panelListe       ? panelListe.Width()
                       : parent == &panelErweitert ? panelErweitert.Width()
                       : parent == &panelMatrix    ? panelMatrix.Width()
                                                   : panelMatrixUebersicht.Width();
        const int ph = parent == &panelListe       ? panelListe.Height()
                       : parent == &panelErweitert ? panelErweitert.Height()
                       : parent == &panelMatrix    ? panelMatrix.Height()
                                                   : panelMatrixUebersicht.Height();
        bar->SetBounds(0, ph - 44, pw, 44);
    }
    // A browser pages through its list when it resizes: only while the list is open.
    if (FListOpen && !FListInPlace)
        BrowStat.SetBounds(0, 0, panelListe.Width(), std::max(panelListe.Height() - 44, 50));
    if (FExtendedOpen)
        BrowStatList.SetBounds(0, 0, panelErweitert.Width(), std::max(panelErweitert.Height() - 44, 50));
    // The width of the scroll bar is kept free even while the bar is hidden, so the matrix columns
    // do not change width when it appears.
    pbMatrix.SetBounds(0, 0, std::max(panelMatrix.Width() - MatrixBarWidth, 50),
                       std::max(panelMatrix.Height() - 44, 50));
    sbMatrix.SetBounds(pbMatrix.Width(), 0, MatrixBarWidth, pbMatrix.Height());
    // A new height changes how far the matrix can be scrolled, so the range is worked out after
    // the picture has its new size.
    UpdateMatrixScrollBar();
    btnListeHilfe.SetLeft(panelListeButtons.Width() - btnListeHilfe.Width() - 10);
    btnListeZurueck.SetLeft(btnListeHilfe.Left() - btnListeZurueck.Width() - 10);
    btnErwHilfe.SetLeft(panelErwButtons.Width() - btnErwHilfe.Width() - 10);
    btnErwZurueck.SetLeft(btnErwHilfe.Left() - btnErwZurueck.Width() - 10);
    btnDOKMatrixUebersichtEnde.SetLeft(panelMatrixUeButtons.Width() - 100);
    btnDOKMatrixEnde.SetLeft(panelMatrixButtons.Width() - 100);
    btnDOKMatrixdruck.SetLeft(btnDOKMatrixEnde.Left() - btnDOKMatrixdruck.Width());
    // Starts just below the hint text, which ends at 352, and stops 10 pixels above the lower edge
    // of the count panel: a panel height of 620 gives 254.
    panelUntenText.SetBounds(10, 356, std::max(panelZaehlen.Width() - 20, 100),
                             std::max(panelZaehlen.Height() - 366, 30));
    LayoutMenu();
    // The lower text belongs to a single kind. It is missing in the overview, before a kind is
    // chosen, and in the coloured layout when the window is compact. The links exist in the
    // coloured layout alone.
    const bool single = FKind != 0 && FKind != StatOverview;
    const bool lowerText = single && !(ColouredLayoutOption && FCompact);
    const bool links = lowerText && ColouredLayoutOption;
    for (TLabel* l : {&lZeigeListe, &lZeigeDiagramm, &lUntenListe, &lUntenDiagramm})
        l->SetVisible(links);
    lZeigeKarte.SetVisible(links && HasMap(FKind));
    lUntenKarte.SetVisible(links && HasMap(FKind));
    if (!links) {
        // A view that no longer fits is closed, but StatViewOptions is left as it is, so the view
        // returns when the window is made larger again.
        if (FListInPlace || FMapInPlace || FDiagramInPlace) HideInPlaceViews();
        panelUntenText.SetVisible(lowerText);
        return;
    }
    // A view already in place is fitted to the new size. Only when there is none does the branch
    // below look at the remembered options.
    if (FListInPlace || FMapInPlace || FDiagramInPlace) {
        PlaceInPlaceView();
    } else if (panelZaehlen.Visible()) {
        panelUntenText.Show();
        // The view remembered first comes back in place.
        if (StatViewOptions[0])
            ShowDiagramInPlace();
        else if (StatViewOptions[1] && HasMap(FKind))
            ShowMapInPlace();
        else if (StatViewOptions[2])
            ShowListInPlace();
    }
}

// Adds the two panel offsets to get a position in the window, as the lower text sits inside the
// count panel while list, map and diagram are placed by window coordinates. At full layout this
// gives 200.
int TStatistiken::LowerTextLeft() const {
    return panelZaehlen.Left() + panelUntenText.Left();
}

int TStatistiken::LowerTextTop() const {
    return panelZaehlen.Top() + panelUntenText.Top();
}

// Closes whatever stands below the counts and gives the place back to the lower text. The list
// also has its files closed and its button bar shown again, since that bar is hidden in place but
// needed in the full view. The remembered options are not touched.
void TStatistiken::HideInPlaceViews() {
    if (FListInPlace) {
        CloseLists();
        panelListe.Hide();
        panelListeButtons.Show();
    }
    if (FMapInPlace) {
        panelKarte.Hide();
        btnKarteEuLoc.Hide();
    }
    if (FDiagramInPlace) panelDiagramm.Hide();
    FListInPlace = FMapInPlace = FDiagramInPlace = false;
    for (TLabel* l : {&lListeverbergen, &lKarteverbergen, &lDiagrammverbergen})
        l->Hide();
    if (panelZaehlen.Visible()) panelUntenText.Show();
}

void TStatistiken::PlaceInPlaceView() {
    // The diagram lets messages through while it grows; a resize arriving then must not start over.
    if (FPlacing) return;
    FPlacing = true;
    PlaceInPlaceViewNow();
    FPlacing = false;
}

// At most one of the three flags is set, because each method that opens a view hides the others
// first. The lower text gives up its place, and the link that closes the view is put just under
// it.
void TStatistiken::PlaceInPlaceViewNow() {
    const int left = LowerTextLeft(), top = LowerTextTop();
    const int countWidth = panelZaehlen.Width(), barTop = panelButtons.Top();
    panelUntenText.Hide();
    if (FListInPlace) {
        // With a client area of 1180 by 780 the lower text starts at 200, 406 and the button bar
        // at 680. The list then gets left 196, top 386, width 960 and height 254, and ends 40
        // pixels above the bar to leave room for its link.
        panelListe.SetBounds(left - 4, top - 20, countWidth, std::max(barTop - 40 - (top - 20), 60));
        panelListeButtons.Hide();
        BrowStat.SetBounds(0, 0, panelListe.Width(), panelListe.Height());
        panelListe.Show();
        lListeverbergen.SetBounds(panelListe.Left(), panelListe.Top() + panelListe.Height() + 4, 160, 18);
        lListeverbergen.Show();
    } else if (FMapInPlace) {
        // The map is twice as wide as high and centred. With the lower text at 406 and the bar at
        // 680 its height is 262 and its width 524, which puts it at left 418 in a count panel 960
        // wide. If the panel is narrower than twice the height, the width is cut to the panel.
        const int a = std::max(barTop - top - 12, 40);
        const int b = std::min(2 * a, countWidth);
        panelKarte.SetBounds(left + (countWidth - b) / 2, top, b, a);
        panelKarte.Show();
        // The panel has its size and is visible before the hook runs, as the hook draws to fit it.
        if (StatisticsMapHook != nullptr) StatisticsMapHook(*this, StatMapMask(FKind));
        btnKarteEuLoc.SetVisible(FKind == StatLocator);
        PlaceEuLocButton();
        lKarteverbergen.SetBounds(panelKarte.Left(), panelKarte.Top() + panelKarte.Height() + 2, 160, 18);
        lKarteverbergen.Show();
    } else if (FDiagramInPlace) {
        panelDiagramm.SetBounds(left, top, countWidth, std::max(barTop - top - 20, 60));
        // The argument leaves the button bar and the closing button as they are, because the count
        // view stays on screen around the diagram.
        ShowDiagram(true);
        lDiagrammverbergen.SetBounds(panelDiagramm.Left(), panelDiagramm.Top() + panelDiagramm.Height() + 8,
                                     160, 18);
        lDiagrammverbergen.Show();
    }
}

// Needs the coloured layout, enough height and a single kind. FListInPlace is set before the list
// opens, since OpenStandardList reads it to leave the title alone, and is taken back if opening
// fails. The option is stored after success, so a list that cannot be opened is not remembered.
void TStatistiken::ShowListInPlace() {
    if (!ColouredLayoutOption || FCompact || FKind == 0 || FKind == StatOverview) return;
    HideInPlaceViews();
    FListInPlace = true;
    if (!OpenStandardList()) {
        FListInPlace = false;
        return;
    }
    StatViewOptions[2] = true;
    PlaceInPlaceView();
}

// HasMap is false for 0 and for the overview, so these need no test of their own here.
void TStatistiken::ShowMapInPlace() {
    if (!ColouredLayoutOption || FCompact || !HasMap(FKind)) return;
    HideInPlaceViews();
    FMapInPlace = true;
    StatViewOptions[1] = true;
    PlaceInPlaceView();
}

// Works for every single kind, since a diagram by band needs no map. The option is stored before
// placing, which makes it the first choice at the next kind too.
void TStatistiken::ShowDiagramInPlace() {
    if (!ColouredLayoutOption || FCompact || FKind == 0 || FKind == StatOverview) return;
    HideInPlaceViews();
    FDiagramInPlace = true;
    StatViewOptions[0] = true;
    PlaceInPlaceView();
}

// Hidden kinds take up no room. With three visible kinds their labels stand at 58, 76 and 94,
// "Top-Status" follows at 112 and the way back to the main menu at 148. It has to run again
// whenever a label is shown or hidden.
void TStatistiken::LayoutMenu() {
    int top = 40;
    MenueLabelStatAll.SetTop(top);
    for (size_t i = 0; i < MenueLabels.size(); ++i) {
        if (!MenueLabels[i]->Visible()) continue;
        top += 18;
        MenueLabels[i]->SetTop(top);
    }
    MenueLabelStatWin.SetTop(top + 18);
    MenueBeenden.SetTop(top + 54);
}

// Hides the views and clears the flags that go with them. It closes no list files, which is why
// callers that leave a list call CloseLists as well. The button bar of the list is switched on
// again because the view in place may have hidden it.
void TStatistiken::HideAllViews() {
    for (TControl* view : std::initializer_list<TControl*>{
             &panelZaehlen, &panelButtons, &panelUebersicht, &panelListe, &panelErweitert,
             &panelMatrixUebersicht, &panelMatrix, &panelDiagramm, &panelKarte, &lListeverbergen,
             &lKarteverbergen, &lDiagrammverbergen, &btnKarteEuLoc})
        view->Hide();
    FListInPlace = FMapInPlace = FDiagramInPlace = false;
    FMapFull = false;
    panelListeButtons.Show();
}

// Makes the menu follow the ticks of the overview. An unticked kind leaves the menu but keeps its
// row, in grey, so that it can be ticked again. A user log field that is not in use loses both.
// The counts return to 0 on every call.
void TStatistiken::SyncMenuAndOverview() {
    for (size_t i = 0; i < StatWindowKinds.size(); ++i) {
        const bool exists = UserLogUsed(StatWindowKinds[i]);
        const bool ticked = cbUebersicht[i]->Checked();
        const TColor colour = ticked ? clWindowText : clSilver;
        cbUebersicht[i]->SetVisible(exists);
        cbUebersicht[i]->Font().SetColor(colour);
        for (TLabel* l : {lUeGearbeitet[i].get(), lUeBestaetigt[i].get()}) {
            l->SetVisible(exists);
            l->Font().SetColor(colour);
            l->SetCaption("0");
        }
        MenueLabels[i]->SetVisible(exists && ticked);
    }
    LayoutMenu();
}

// ---- kinds ----

void TStatistiken::ShowKind(TStatCategory kind) {
    // Comes first because the files are closed by the old value of FKind, which the next line
    // replaces.
    CloseLists();
    FKind = kind;
    // Ends the state of the full diagram, so that the button at the right closes the window again,
    // and its caption is put back to match.
    FDiagramFull = false;
    btnStatZurueck.SetCaption("Schlie\xDF"
                              "en");
    HideAllViews();
    const std::string plural = StatCategoryCaption(kind, 3);
    lErgebnisName.SetCaption("Anzahl " + plural + " :");
    lTitel.SetCaption(plural + " - Statistiken");
    // The hint reads as one sentence: what to choose, then why.
    lHinweis.SetCaption("W\xE4hlen Sie B\xE4nder und Modi und klicken Sie auf \"Z\xE4hlen\",\r\n"
                        "um die Anzahl der gearbeiteten und best\xE4tigten " + plural +
                        " zu erhalten. Ausf\xFChrlichere\r\nAuswertungen f\xFC"
                        "r einzelne " +
                        plural + " gesamt finden Sie unten.");
    lGearbeitet.SetCaption("0");
    lBestaetigt.SetCaption("0");
    lUntenListe.SetCaption("Liste aller " + plural + ":");
    lUntenKarte.SetCaption(plural + " auf der Karte:");
    lUntenDiagramm.SetCaption(plural + " nach B\xE4ndern:");
    // The chosen kind is red in the menu, the others white. The entry for the overview is not in
    // the table and is coloured separately.
    for (size_t i = 0; i < MenueLabels.size(); ++i)
        MenueLabels[i]->Font().SetColor(StatWindowKinds[i].Mask == kind ? clRed : clWhite);
    MenueLabelStatAll.Font().SetColor(kind == StatOverview ? clRed : clWhite);
    if (kind == StatOverview) {
        panelUebersicht.Show();
        btnUeStop.Hide();
        btnUeZaehlen.Show();
    } else {
        panelZaehlen.Show();
        panelButtons.Show();
        btnErweitert.SetEnabled(kind != StatLocator);
        // The same two kinds that ShowMatrixOverview accepts.
        btnMatrix.SetVisible(kind == StatDxcc || kind == StatDok);
        btnReportKarte.SetVisible(HasMap(kind));
        btnDXCCAward.SetVisible(kind == StatDxcc);
        // Puts the pair of count and stop buttons back to its resting state, whichever of the two
        // was showing before.
        btnZaehlen.SetEnabled(true);
        btnZaehlen.Show();
        btnStop.Hide();
        // The DXCC choice of the area kinds: the prefixes their statistics records carry.
        const bool area = kind == StatDok || kind == StatLdk;
        const bool dokRule = ProjectByte(static_cast<int>(ProjectDokCheckModeOffset)) == 0;
        // The choice of a DXCC is offered in the coloured layout for the two area kinds, and for
        // the DOK kind only while the project's check mode byte is 0. The list is filled for both
        // kinds even when the box stays hidden.
        const bool shown = ColouredLayoutOption && ((kind == StatDok && dokRule) || kind == StatLdk);
        lDxccWahl.SetVisible(shown);
        cbDxccWahl.SetVisible(shown);
        if (area) {
            std::vector<std::string> prefixes;
            if (OpenStatisticsFile()) {
                const char letter = StatCategoryLetter(kind);
                // Goes to the first record of the category. From there the loop jumps from one
                // prefix to the next through the key, so it needs one read per prefix and not one
                // per record.
                StatisticsFile->ReadSearch(4, std::string(1, letter) + "0     ");
                while (DbShellStatus == 0 && StatisticsBuffer->Category == static_cast<uint8_t>(letter)) {
                    const std::string prefix = GetShortStr(StatisticsBuffer->DxccPrefix, 6);
                    // A blank prefix ends the collection. So does one that was seen before, which
                    // keeps the loop from running on for ever if a jump does not lead forward.
                    if (TrimWhite(prefix).empty() ||
                        std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end())
                        break;
                    prefixes.push_back(prefix);
                    // Searches for the first key behind all keys that start with this prefix,
                    // padded to its full six characters. That skips the remaining records of the
                    // same prefix.
                    StatisticsFile->ReadSearch(4, std::string(1, letter) +
                                                      KeyPrefixSuccessor(PadStr(prefix, 6), 6));
                }
                // The search normally ends with an error status because no further record is
                // found. It is cleared so that the next file access does not take it for a
                // failure.
                DbShellStatus = 0;
                CloseStatisticsFile();
            }
            // Without any records the box offers the station's own prefix, so it is not empty.
            if (prefixes.empty()) prefixes.push_back(OwnDxccPrefix);
            cbDxccWahl.SetItems(prefixes);
            const auto it = std::find(prefixes.begin(), prefixes.end(), FDxccPrefix);
            cbDxccWahl.SetItemIndex(it == prefixes.end() ? 0 : static_cast<int>(it - prefixes.begin()));
        }
    }
    // The menu is settled first and the layout last: FormResize looks at which panels are visible
    // and at FKind, and may then bring back the remembered view.
    SyncMenuAndOverview();
    FormResize(this);
}

// A copy of the ticks. The count works on this copy, so boxes clicked while a long count lets
// messages through do not change what is being counted.
TStatSelection TStatistiken::Selection() const {
    TStatSelection s;
    for (size_t i = 0; i < 19; ++i)
        s.Bands[i] = cbBand[i]->Checked();
    s.AllBands = cbBand[19]->Checked();
    for (size_t i = 0; i < 13; ++i)
        s.Modes[i] = cbMode[i]->Checked();
    s.AllModes = cbMode[13]->Checked();
    return s;
}

// Runs after the control has changed its own tick. Counts on screen belong to the old choice and
// go back to 0; then the rule adjusts the rest of the group and the result is written to all
// boxes.
void TStatistiken::BoxClick(int index) {
    if (FBusy) return;
    // Writing the boxes back can raise their OnClick again. The flag ends those nested calls at
    // the test above, or each box would start the rule anew.
    FBusy = true;
    lGearbeitet.SetCaption("0");
    lBestaetigt.SetCaption("0");
    for (size_t i = 0; i < StatWindowKinds.size(); ++i) {
        lUeGearbeitet[i]->SetCaption("0");
        lUeBestaetigt[i]->SetCaption("0");
    }
    TStatSelection s = Selection();
    const bool checked = index < 20 ? cbBand[static_cast<size_t>(index)]->Checked()
                                    : cbMode[static_cast<size_t>(index - 20)]->Checked();
    // For example, with "alle" ticked and a click on "20 m", the selection comes in with both set;
    // the rule keeps band 13 and takes "alle" off.
    ApplyStatSelectionRule(s, index, checked);
    for (size_t i = 0; i < 19; ++i)
        cbBand[i]->SetChecked(s.Bands[i]);
    cbBand[19]->SetChecked(s.AllBands);
    for (size_t i = 0; i < 13; ++i)
        cbMode[i]->SetChecked(s.Modes[i]);
    cbMode[13]->SetChecked(s.AllModes);
    FBusy = false;
}

// ---- counting ----

void TStatistiken::btnZaehlenClick(TObject* Sender) {
    // A click on "Stop" arrives while the count is still running, during one of its calls that let
    // messages through. It may therefore only raise the flag and return; the running count ends
    // itself.
    if (Sender == &btnStop || Sender == &btnUeStop) {
        StatReportStopFlag = true;
        return;
    }
    // Cleared before every count, since the flag from an earlier stop would otherwise end the new
    // one at once.
    StatReportStopFlag = false;
    const TStatSelection s = Selection();
    if (FKind == StatOverview) {
        CountOverview();
        return;
    }
    btnZaehlen.Hide();
    btnStop.Show();
    // Lets the swapped buttons appear before the count takes over.
    Application.ProcessMessages();
    EvaluateStatistics(FKind, FDxccPrefix, &lGearbeitet, nullptr, nullptr, false, StatSelectionModeFlags(s),
                       StatSelectionBandFlags(s), &lBestaetigt);
    btnStop.Hide();
    btnZaehlen.Show();
}

void TStatistiken::CountOverview() {
    const TStatSelection s = Selection();
    btnUeZaehlen.Hide();
    btnUeStop.Show();
    // The order of counting: DXCC first, the locator last (it has the most entities).
    const TStatCategory order[] = {StatDxcc,          StatDok,           StatWae,           StatCqZone,
                                   StatIota,          StatUsState,       StatUsCounty,      StatContinent,
                                   StatLdk,           StatItuZone,       StatSpecial,       StatUserLog1,
                                   StatUserLog1 << 1, StatUserLog1 << 2, StatUserLog1 << 3, StatUserLog1 << 4,
                                   StatUserLog1 << 5, StatLocator};
    for (TStatCategory mask : order) {
        if (StatReportStopFlag) break;
        // Finds the row of the kind in the table, because the order of counting differs from the
        // order on screen. Each kind in the order list has to be in StatWindowKinds too, or the
        // row would end up past its end.
        size_t row = 0;
        while (row < StatWindowKinds.size() && StatWindowKinds[row].Mask != mask)
            ++row;
        if (!UserLogUsed(StatWindowKinds[row])) continue;
        // The area kinds are counted for the station's own prefix here; the DXCC choice in the
        // count view has no effect on the overview. The other kinds get an empty prefix.
        const std::string prefix = (mask == StatDok || mask == StatLdk) ? OwnDxccPrefix : std::string();
        EvaluateStatistics(mask, prefix, lUeGearbeitet[row].get(), nullptr, nullptr, false,
                           StatSelectionModeFlags(s), StatSelectionBandFlags(s), lUeBestaetigt[row].get());
        // Shows the finished row and gives a click on "Stop" the chance to set the flag, which the
        // loop tests before the next kind.
        Application.ProcessMessages();
    }
    btnUeStop.Hide();
    btnUeZaehlen.Show();
}

// Prints with the ticks and the prefix the count would use at this moment. The notice beforehand
// is left out when the kind has no caption.
void TStatistiken::btnDruckenClick(TObject*) {
    const std::string plural = StatCategoryCaption(FKind, 3);
    if (!plural.empty()) ShowInfo("Auflistung aller " + plural + " entsprechend gew\xE4hltem Band/Mode");
    const TStatSelection s = Selection();
    PrintStatisticsReport(FKind, FDxccPrefix, StatSelectionModeFlags(s), StatSelectionBandFlags(s));
}

// ---- lists ----

void TStatistiken::btnStandardClick(TObject*) {
    // HideAllViews clears FListInPlace, so OpenStandardList sets the title and FormResize treats
    // the list as full size.
    CloseLists();
    HideAllViews();
    panelListe.Show();
    // The panel may still have the small size from its use below the counts and gets the full area
    // before the list opens. FormResize sizes the list inside it afterwards, which it does only
    // for an open list.
    SetViewBounds(panelListe);
    if (OpenStandardList()) FormResize(this);
}

// Opens the files and the browser for the current kind, for the full view as well as in place, and
// tells whether that worked. A list still open is closed first, so the files are not opened twice.
bool TStatistiken::OpenStandardList() {
    CloseLists();
    // StatListOpen is given this copy, so FKind stays what the files were opened with and what
    // closing them needs.
    TStatCategory mask = FKind;
    std::string switchCaption, caption;
    if (!StatListOpenFiles(FKind)) return false;
    StatisticsFile->ClearRecord();
    try {
        FListOpen = StatListOpen(mask, switchCaption, 40, FDxccPrefix, 255, BrowStat, &lListeMeldung, 80,
                                 caption, FListMode);
    } catch (const std::exception& e) {
        ShowInfo(e.what());
        FListOpen = false;
    }
    // A refusal and an exception both end here. The files opened above are closed by hand, because
    // CloseLists acts only when FListOpen is set.
    if (!FListOpen) {
        StatListCloseFiles(FKind);
        return false;
    }
    BrowStat.Refresh();
    btnListeAktuell.SetCaption(switchCaption);
    // In place the count view keeps its title.
    if (!FListInPlace) lTitel.SetCaption(caption);
    return true;
}

// Follows the same pattern as the standard list. FExtendedOpen tells CloseLists what to close and
// FormResize whether the browser may be sized, so it is set false when opening throws.
void TStatistiken::btnErweitertClick(TObject*) {
    CloseLists();
    HideAllViews();
    panelErweitert.Show();
    std::string caption;
    try {
        FExtendedOpen = UserEvaluationsOpen(FKind, caption, 80, FDxccPrefix, BrowStatList, &lListeMeldung);
    } catch (const std::exception& e) {
        ShowInfo(e.what());
        FExtendedOpen = false;
    }
    if (FExtendedOpen) {
        lTitel.SetCaption(caption);
        FormResize(this);
    }
}

void TStatistiken::btnListeLogClick(TObject*) {
    // Besides moving to the current row, this fills StatisticsBuffer, from which the entity is
    // taken below. Without a row the call ends here.
    if (!BrowStat.ReadCurrent()) return;
    // The list pages through the key of the kind's field, or the range would select nothing of it.
    ShowEntityQsoList(this, FKind, TrimWhite(GetShortStr(StatisticsBuffer->Entity, 8)));
}

void TStatistiken::btntextdateiClick(TObject*) {
    std::string low, high;
    StatListAllRange(FKind, FDxccPrefix, low, high);
    // An open list exports in the order it is showing. With no list open the key depends on the
    // kind, 6 for the DOK-like ones and 3 for the rest.
    ExportStatTextFiles(FKind, FListOpen ? BrowStat.GetKeyNr() : (StatListDokLike(FKind) ? 6 : 3), low, high);
}

// ---- diagram and map ----

std::string TStatistiken::ReportTitle() const {
    return lTitel.Caption();
}

int TStatistiken::DiagramPanelHeight() const {
    return panelDiagramm.Height();
}

// Lends out the controls of one pair so that their heights and texts can be filled in from outside
// the window; the window keeps ownership. An index outside the array yields an empty pair.
TBandDiagramPair TStatistiken::DiagramPair(int index) {
    if (index < 0 || index >= static_cast<int>(FBars.size())) return {};
    TBars& b = *FBars[static_cast<size_t>(index)];
    return {&b.Worked, &b.Confirmed, &b.WorkedLabel, &b.ConfirmedLabel};
}

// With all views hidden, FormResize gives the diagram panel its full size and does not bring back
// a view in place, since that needs a visible count panel.
void TStatistiken::btnStatDiagrammClick(TObject*) {
    HideAllViews();
    FormResize(this);
    ShowDiagram();
}

// Works in three passes: every pair is emptied, FillBandDiagram sets heights and label texts, and
// the pairs with something worked are spread over the width and grown one after the other. The
// heights of the bar panels carry the result from the second pass to the third.
void TStatistiken::ShowDiagram(bool inPlace) {
    if (!inPlace) panelButtons.Show();
    panelDiagramm.Show();
    // The 40 pixels below the line hold the band captions and the legend. In a panel 620 high the
    // line is at 580, the captions start at 590 and the legend at 605.
    const int baseline = panelDiagramm.Height() - 40;
    // The letter at a position is the band code of that pair. The first entry is only a filler, as
    // pair 0 holds the total and gets the caption "ges.".
    static const char order[20] = {'0', 's', 'q', 'p', 'o', 'n', 'm', 'l', 'k', 'j',
                                   'i', 'h', 'g', 'f', 'e', 'd', 'c', 'b', 'a', 'r'};
    for (size_t i = 0; i < FBars.size(); ++i) {
        TBars& b = *FBars[i];
        b.WorkedLabel.SetCaption("");
        b.ConfirmedLabel.SetCaption("");
        // A height of 0 is the starting point: a pair whose worked bar still has it after filling
        // is left out below, so old bars must not remain.
        b.Worked.SetBounds(0, baseline, 10, 0);
        b.Confirmed.SetBounds(0, baseline, 10, 0);
        b.Band.SetCaption(i == 0 ? std::string("ges.")
                                 : BandCodeToText(static_cast<TBandCode>(order[i]), true));
        b.Band.Hide();
        b.Worked.Hide();
        b.Confirmed.Hide();
        b.WorkedLabel.Hide();
        b.ConfirmedLabel.Hide();
    }
    // The legend keeps to the bottom edge, below the band captions.
    pLegendeGearbeitet.SetBounds(10, panelDiagramm.Height() - 13, 11, 11);
    lLegendeGearbeitet.SetBounds(26, panelDiagramm.Height() - 15, 100, 14);
    pLegendeBestaetigt.SetBounds(140, panelDiagramm.Height() - 13, 11, 11);
    lLegendeBestaetigt.SetBounds(156, panelDiagramm.Height() - 15, 100, 14);
    panelDiagramm.SetCaption("Diagramm wird erstellt...");
    // Shows the waiting text before the evaluation starts. Messages handled here can include a
    // resize, which FPlacing catches for the diagram in place.
    Application.ProcessMessages();
    // FillBandDiagram is not given a window as an argument, so the current window has to be set
    // before the call.
    CurrentStatisticsWindow = this;
    FillBandDiagram(FKind, FDxccPrefix);
    // Bands without a worked entity take no room, and the remaining pairs share the width.
    // DiagramPairLefts returns one left edge per shown pair and hands back the bar width in u.
    std::vector<size_t> shown;
    for (size_t i = 0; i < FBars.size(); ++i)
        if (FBars[i]->Worked.Height() > 0) shown.push_back(i);
    int u = 0;
    const std::vector<int> lefts = DiagramPairLefts(panelDiagramm.Width(), static_cast<int>(shown.size()), u);
    panelDiagramm.SetCaption("");
    for (size_t k = 0; k < shown.size(); ++k) {
        GrowDiagramBarPair(*FBars[shown[k]], lefts[k], u, baseline);
        Application.ProcessMessages();
    }
    if (inPlace) return;
    // Changes the meaning of the button at the right: it now leads back to the count view and does
    // not close the window. The buttons hidden here come back on that way.
    FDiagramFull = true;
    btnStatZurueck.SetCaption("Zur\xFC"
                              "ck");
    for (TButton* b : {&btnStandard, &btnErweitert, &btnMatrix, &btnStatDiagramm})
        b->Hide();
}

void TStatistiken::GrowDiagramBarPair(TBars& b, int x, int u, int baseline) {
    // The heights are read before the first call of place, which sets both bars to 0.
    const int worked = b.Worked.Height(), confirmed = b.Confirmed.Height();
    auto place = [&](int workedHeight, int confirmedHeight) {
        // Tops are counted from the upper edge, so a bar grows upward by moving its top while its
        // foot stays on the baseline. The worked label ends 1 pixel before the line between the
        // bars and the confirmed label starts 1 pixel behind it, so the numbers do not touch.
        b.Worked.SetBounds(x, baseline - workedHeight, u, workedHeight);
        b.Confirmed.SetBounds(x + u, baseline - confirmedHeight, u, confirmedHeight);
        b.WorkedLabel.SetBounds(x + u - 1 - b.WorkedLabel.Width(), baseline - workedHeight - 16,
                                b.WorkedLabel.Width(), 16);
        b.ConfirmedLabel.SetBounds(x + u + 1, baseline - confirmedHeight - 16, b.ConfirmedLabel.Width(), 16);
    };
    place(0, 0);
    b.Band.SetBounds(x, baseline + 10, std::max(2 * u, 40), 14);
    for (TControl* c : std::initializer_list<TControl*>{&b.Worked, &b.Confirmed, &b.WorkedLabel,
                                                        &b.ConfirmedLabel, &b.Band})
        c->Show();
    // The steps use whole tenths: a bar of 95 grows by 9 up to 90, and the last call of place sets
    // the remaining 5. A bar lower than 10 does not move in the steps and appears with that last
    // call.
    for (int step = 1; step <= 10; ++step) {
        place(step * (worked / 10), step * (confirmed / 10));
        // Draws at once, as the loop handles no messages and the steps would otherwise not be
        // seen.
        panelDiagramm.Repaint();
    }
    place(worked, confirmed);
}

// "Matrix" is not in the list because ShowKind shows it according to the kind. ShowKind also
// clears FDiagramFull, so a second click closes the window.
void TStatistiken::btnStatZurueckClick(TObject*) {
    if (FDiagramFull) {
        for (TButton* b : {&btnStandard, &btnErweitert, &btnStatDiagramm})
            b->Show();
        ShowKind(FKind);
        return;
    }
    SetModalResult(mrOk);
}

void TStatistiken::btnReportKarteClick(TObject*) {
    if (!HasMap(FKind)) return;
    HideAllViews();
    FormResize(this);
    // Set after FormResize: with the flag already on, FormResize could draw the map itself, and
    // the call below would draw it a second time.
    FMapFull = true;
    ShowMap();
}

void TStatistiken::PlaceMapPanel() {
    // Below the title, from the menu's edge to 30 pixels from the right, 10 above the button bar.
    const int left = MenuLeft + 10;
    const int top = ColouredLayoutOption ? 100 : 70;
    // The classic layout keeps room for "Welt"/"Europa" below the locator map.
    const int below = !ColouredLayoutOption && FKind == StatLocator ? btnKarteEuLoc.Height() + 8 : 0;
    // With a client area of 1180 by 780 the bar starts at 680. The coloured layout then gives a
    // map of 960 by 570 from 100 down; the classic layout gives the locator map a height of 565
    // from 70 down, with 35 pixels kept for the button below.
    panelKarte.SetBounds(left, top, std::max(ClientWidth() - left - 30, 100),
                         std::max(panelButtons.Top() - top - 10 - below, 60));
}

// The button goes onto the button bar in the coloured layout and below the map in the classic one.
// There it depends on the map panel, so it is placed again after every move of that panel.
void TStatistiken::PlaceEuLocButton() {
    if (ColouredLayoutOption) {
        btnKarteEuLoc.SetBounds(panelButtons.Left() + 10, panelButtons.Top() + 8, 100, 27);
    } else {
        // At the map's left end, just below it.
        btnKarteEuLoc.SetBounds(panelKarte.Left(), panelKarte.Top() + panelKarte.Height() + 4, 100, 27);
    }
    // Panels created or shown later could cover the button, so it is brought to the front while it
    // is visible.
    if (btnKarteEuLoc.Visible()) btnKarteEuLoc.Handle()->raise();
}

void TStatistiken::ShowMap() {
    // A resize while the markers are put (the evaluation lets messages through) draws once more after.
    if (FMapDrawing) {
        FMapRedrawPending = true;
        return;
    }
    FMapDrawing = true;
    // Draws again when a resize came in during the drawing. If the map has been left in the
    // meantime, HideAllViews has cleared FMapFull and the loop ends without another round.
    do {
        FMapRedrawPending = false;
        // The size is noted before drawing. FormResize compares it with the current one and asks
        // for a new drawing only when they differ.
        FMapDrawnWidth = ClientWidth();
        FMapDrawnHeight = ClientHeight();
        PlaceMapPanel();
        lTitel.Show();
        panelKarte.Show();
        panelButtons.Show();
        btnDXCCAward.SetVisible(FKind == StatDxcc);
        // The button stays disabled while the hook runs, because the drawing lets messages through
        // and a click would start the view again from within.
        btnReportKarte.SetEnabled(false);
        if (StatisticsMapHook != nullptr) StatisticsMapHook(*this, StatMapMask(FKind));
        btnReportKarte.SetEnabled(true);
        btnKarteEuLoc.SetVisible(FKind == StatLocator);
        PlaceEuLocButton();
    } while (FMapRedrawPending && FMapFull);
    FMapDrawing = false;
}

// Turns the view round, then the caption, and redraws the map that is on screen, either full size
// or below the counts.
void TStatistiken::btnKarteEuLocClick(TObject*) {
    StatMapEuropeView = !StatMapEuropeView;
    btnKarteEuLoc.SetCaption(StatMapEuropeView ? "Welt" : "Europa");
    if (FMapFull)
        ShowMap();
    else if (FMapInPlace)
        PlaceInPlaceView();
}

namespace {

// The rebuild started from the overview shows its progress there and says when it has ended.
class TOverviewRebuildDisplay : public TStatisticsRebuildDisplay {
public:
    TOverviewRebuildDisplay(TProgressBar& bar, TLabel& label) : FBar(bar), FLabel(label) {}
    bool StopsOnCancel() const override { return false; }
    void Start(int32_t qsoCount) override {
        FBar.SetMin(0);
        // The maximum is at least 1, so an empty logbook still gives the bar a proper range.
        FBar.SetMax(std::max(qsoCount, 1));
        FBar.SetPosition(0);
        FBar.Show();
        FLabel.SetCaption("Aktualisiere Statistik");
        Application.ProcessMessages();
    }
    // Handling messages after each report keeps the bar and the window painted during the long
    // run.
    void Progress(int32_t count, const TNewEntityCounters&) override {
        FBar.SetPosition(count);
        Application.ProcessMessages();
    }
    // The count is shown once the rebuild has ended whole: a refused close still follows this.
    void Finish(int32_t count, const TNewEntityCounters&) override {
        FBar.Hide();
        FLabel.SetCaption("");
        Counted = count;
    }
    // Stays 0 until Finish has been called. SAPBtn1Click reads it for its closing message after
    // the rebuild has returned.
    int32_t Counted = 0;

private:
    TProgressBar& FBar;
    TLabel& FLabel;
};

// The lambda set as hook captures nothing, so it reaches the display on the stack of SAPBtn1Click
// through this pointer. It is set for the length of one rebuild and is null otherwise.
TStatisticsRebuildDisplay* OverviewRebuildDisplay = nullptr;

} // namespace

void TStatistiken::SAPBtn1Click(TObject*) {
    TOverviewRebuildDisplay display(pbNeuaufbau, lNeuaufbau);
    lNeuaufbau.SetCaption("");
    // The hook is shared with other ways of starting a rebuild, so the former one is kept and put
    // back afterwards. That happens before the display goes out of scope, or the hook would lead
    // to a dead object.
    auto* const previousHook = StatisticsRebuildDisplayHook;
    OverviewRebuildDisplay = &display;
    StatisticsRebuildDisplayHook = [] { return OverviewRebuildDisplay; };
    const bool complete = RebuildStatistics();
    StatisticsRebuildDisplayHook = previousHook;
    OverviewRebuildDisplay = nullptr;
    // Hides the bar here too, for a rebuild that ended without calling Finish.
    pbNeuaufbau.Hide();
    // The rebuild has said what is missing: no count stands there as if all were counted.
    lNeuaufbau.SetCaption(complete ? "Statistik neu aufgebaut: " + std::to_string(display.Counted) + " QSOs gez\xE4hlt"
                                   : LangStr("Statistik nicht vollst\xE4ndig", "Statistics incomplete"));
}

// ---- matrices ----

void TStatistiken::ShowMatrixOverview() {
    // Counts the whole table afresh and builds its cells from scratch on every call, so a changed
    // size or tick is taken up by simply calling it again.
    if (FKind != StatDok && FKind != StatDxcc) return;
    HideAllViews();
    const bool dok = FKind == StatDok;
    lTitel.SetCaption(dok ? Area1Name + "-Matrix" : std::string("DXCC-Matrix"));
    cbMatrixExtra.SetCaption(dok ? std::string("auch Sonder-DOK  z\xE4hlen")
                                 : std::string("auch deleted DXCC z\xE4hlen"));
    lMatrixLegende.SetCaption(
        dok ? "rot: Anzahl " + Area1Name + " best\xE4tigt   gr\xFCn: Anzahl " + Area1Name + " gearbeitet"
            : std::string("rot: Anzahl best\xE4tigter DXCC   gr\xFCn: Anzahl gearbeiteter DXCC"));
    FOverview = CountMatrixOverview(dok, cbMatrixExtra.Checked());
    // Labels and buttons sit on the cell panels, so they are released first and the panels after
    // them.
    FCellButtons.clear();
    FCellLabels.clear();
    FCells.clear();
    panelMatrixUebersicht.Show();
    const bool narrow = ClientWidth() < 1000;
    const int leftMargin = narrow ? 35 : 50, topMargin = narrow ? 20 : 30;
    const int rows = FOverview.Rows;
    // A panel 960 wide gives cells of 182 pixels with the margin of 50. The 50 pixels taken off
    // the height keep the table clear of the button bar. The number of rows is a divisor here and
    // must be at least 1.
    const int cellWidth = (panelMatrixUebersicht.Width() - leftMargin) / 5;
    const int cellHeight = std::max((panelMatrixUebersicht.Height() - topMargin - 50) / rows, 12);
    auto label = [this](TWinControl* parent, const std::string& text, int x, int y, int w, TColor colour,
                        bool bold) {
        auto l = std::make_unique<TLabel>(parent);
        l->SetCaption(text);
        l->SetBounds(x, y, w, 16);
        l->SetTransparent(true);
        l->Font().SetColor(colour);
        if (bold) l->Font().SetStyle(fsBold);
        FCellLabels.push_back(std::move(l));
    };
    for (int column = 1; column <= 5; ++column)
        label(&panelMatrixUebersicht, MatrixColumnCaption(dok, column),
              leftMargin + (column - 1) * cellWidth + 4, 6, cellWidth - 8, clBlack, true);
    for (int row = 1; row <= rows; ++row) {
        // Rows and columns move on by one pixel less than the cell size, so neighbouring borders
        // lie on top of each other and look like a single line.
        const int y = topMargin + (row - 1) * (cellHeight - 1);
        label(&panelMatrixUebersicht, MatrixRowCaption(dok, row), narrow ? 1 : 5, y + 2, leftMargin - 6,
              clBlack, true);
        for (int column = 1; column <= 5; ++column) {
            const int32_t confirmed =
                FOverview.Confirmed[static_cast<size_t>(column - 1)][static_cast<size_t>(row - 1)];
            const int32_t worked =
                FOverview.Worked[static_cast<size_t>(column - 1)][static_cast<size_t>(row - 1)];
            auto cell = std::make_unique<TPanel>(&panelMatrixUebersicht);
            cell->SetBevelOuter(bvLowered);
            cell->SetBounds(leftMargin + (column - 1) * (cellWidth - 1), y, cellWidth, cellHeight);
            const std::string level = MatrixAwardLevel(dok, row, column, confirmed);
            // An award level decides the colour before anything else; after it comes whether
            // something was worked, and an empty cell stays white.
            cell->SetColor(!level.empty() ? TColor(0xC0C0FF) : worked > 0 ? TColor(0xFCECE4) : clWhite);
            // The plain pointer is taken before the cell is moved into FCells, since cell is null
            // after the move. The labels and the button below still need the panel as their
            // parent.
            TPanel* c = cell.get();
            FCells.push_back(std::move(cell));
            if (worked > 0) {
                label(c, TrimWhite(MatrixConfirmedText(confirmed)), 4, 2, 40, clRed, false);
                label(c, "/", 44, 2, 8, clBlack, false);
                label(c, MatrixWorkedText(worked), 52, 2, 40, clGreen, false);
                auto button = std::make_unique<TButton>(c);
                button->SetCaption("Matrix");
                button->SetTag(MatrixSelector(row, column));
                button->SetBounds(cellWidth * 5 / 8, 1, std::max(cellWidth * 41 / 128, 40),
                                  std::max(cellHeight / 2, 14));
                // Row and column travel as one number, which the detail matrix, its title and the
                // printout all use. Clicking the button is harmless to the button itself:
                // ShowMatrix hides the table but does not release its cells.
                const int selector = MatrixSelector(row, column);
                button->OnClick = [this, selector](TObject*) { ShowMatrix(selector); };
                FCellButtons.push_back(std::move(button));
            } else {
                label(c, "-", 4, 2, 20, clBlack, false);
            }
            if (!level.empty()) label(c, level, cellWidth / 2 - 30, cellHeight / 2, 70, clBlue, false);
        }
    }
}

namespace {

// One text of the detail matrix. The position is that in the whole, unscrolled picture;
// PaintMatrix takes the scroll offset off.
struct TMatrixMark {
    int X, Y;
    std::string Text;
    TColor Colour;
    bool Bold;
};
// Filled by ShowMatrix and read by PaintMatrix, so painting and scrolling need no file access. The
// printout does not use it but asks for the marks again, because its sizes come from the page.
std::vector<TMatrixMark> MatrixMarks;

// The DXCC prefix and country name of every main prefix entry, in the order of key 14.
std::vector<std::pair<std::string, std::string>> MainPrefixEntities() {
    std::vector<std::pair<std::string, std::string>> entities;
    if (!OpenPrefixFile()) return entities;
    // Goes to the first entry with class mark "H" in key 14; the loop stops at the first entry
    // with another mark. If the prefix file cannot be opened, the list is empty.
    PrefixFile->ReadSearch(14, "H");
    while (DbShellStatus == 0 && PrefixBuffer->ClassMark == 'H') {
        entities.emplace_back(GetShortStr(PrefixBuffer->DxccPrefix, 6),
                              GetShortStr(PrefixBuffer->CountryName, 30));
        PrefixFile->ReadNext(14);
    }
    DbShellStatus = 0;
    ClosePrefixFile();
    return entities;
}

} // namespace

// Works out every mark once and keeps the result as a list of placed texts. The selector is stored
// as well, because printing later asks for the same cell.
void TStatistiken::ShowMatrix(int selector) {
    FMatrixSelector = selector;
    const bool dok = FKind == StatDok;
    HideAllViews();
    panelMatrix.Show();
    lTitel.SetCaption(MatrixTitle(dok, selector, Area1Name));
    lMatrixLegendeX.SetCaption(
        dok ? "x = f\xFCr " + Area1Name + " liegt best\xE4tigtes QSO vor   o = " + Area1Name +
                  " wurde gearbeitet   = = ab hier keine DOK-Nummern vergeben"
            : std::string("x = f\xFCr das DXCC liegt best\xE4tigtes QSO vor   o = DXCC wurde gearbeitet"));
    MatrixMarks.clear();
    // The width is shared among 54 columns, less one pixel each: 943 pixels give 16. Columns 1 to
    // 25 start at 32, and columns 26 to 50 start at 480, leaving a gap in which the numbers of the
    // right half stand.
    const int cw = pbMatrix.Width() / 54 - 1;
    const int h = 14;
    if (!OpenStatisticsFile()) return;
    if (dok) {
        MatrixMarks.push_back({2 * cw, 0, "Distrikte", clBlack, true});
        MatrixMarks.push_back({30 * cw, 0, "Distrikte", clBlack, true});
        for (int c = 1; c <= 50; ++c) {
            const int x = c <= 25 ? cw * (c + 1) : cw * (c + 4);
            const char district = DokDistrictOfColumn(c);
            MatrixMarks.push_back({x + 2, h, std::string(1, district), clBlack, true});
            // The left half holds the numbers 1 to 50 and the right half 51 to 99. The districts
            // are asked for again by column number, so column 26 begins the second half.
            for (int n = c <= 25 ? 1 : 51; n <= (c <= 25 ? 50 : 99); ++n) {
                const std::string dokText = std::string(1, district) + FormatLongPicture("@@", n);
                const char mark = DokMatrixMark(dokText, selector);
                if (mark == ' ') continue;
                // Rows are 1.2 line heights apart, 16.8 pixels, and rounded down after
                // multiplying, so the error does not add up. Number 1 stands at 42, number 2 at 58
                // and number 10 at 193; 51 starts at 42 again in the other half.
                const int y = 3 * h + static_cast<int>((n <= 50 ? n - 1 : n - 51) * 1.2 * h);
                MatrixMarks.push_back({x + 2, y, std::string(1, mark),
                                       mark == 'x'   ? clRed
                                       : mark == 'o' ? clGreen
                                                     : clBlack,
                                       false});
            }
        }
        // The numbers are written whether or not a mark stands beside them, every tenth in bold as
        // a guide for the eye.
        for (int n = 1; n <= 99; ++n) {
            const int y = 3 * h + static_cast<int>((n <= 50 ? n - 1 : n - 51) * 1.2 * h);
            MatrixMarks.push_back(
                {n <= 50 ? 0 : 28 * cw, y, FormatLongPicture("@@", n), clBlack, n % 10 == 0});
        }
    } else {
        // The first 200 entities fill the left block and the rest the right one. Entity 200,
        // counted from 0, is the first on the right and stands at the top again.
        int i = 0;
        for (const auto& [prefix, name] : MainPrefixEntities()) {
            const bool right = i >= 200;
            const int row = right ? i - 200 : i;
            const int y = 2 * h + static_cast<int>(row * 1.2 * h);
            const int base = right ? 29 * cw : 0;
            const char mark = DxccMatrixMark(prefix, selector);
            MatrixMarks.push_back({base + cw, y, std::string(1, mark), mark == 'x' ? clRed : clGreen, true});
            MatrixMarks.push_back({base + 2 * cw, y, prefix, clBlack, true});
            MatrixMarks.push_back({base + 6 * cw, y, name, clBlack, false});
            ++i;
        }
    }
    CloseStatisticsFile();
    FMatrixHeight = 0;
    // The height comes from the lowest mark plus two lines. In the DOK matrix number 50 stands at
    // 865, which makes 893.
    for (const TMatrixMark& m : MatrixMarks)
        FMatrixHeight = std::max(FMatrixHeight, m.Y + 2 * h);
    FMatrixOffset = 0;
    UpdateMatrixScrollBar();
    pbMatrix.Invalidate();
}

// The range is what does not fit: a picture of 893 pixels in a box of 656 can be scrolled by 237.
// If everything fits, the bar disappears. A page step leaves 20 pixels of the last page visible.
void TStatistiken::UpdateMatrixScrollBar() {
    const int range = std::max(0, FMatrixHeight - pbMatrix.Height());
    sbMatrix.SetMax(range);
    sbMatrix.SetLargeChange(std::max(1, pbMatrix.Height() - 20));
    sbMatrix.SetSmallChange(17);
    sbMatrix.SetVisible(range > 0);
    // After the window has grown, the old offset can lie beyond the new end; it is pulled back so
    // that no empty space shows below the matrix.
    if (FMatrixOffset > range) ScrollMatrixTo(range);
}

// Clamps against the maximum of the scroll bar, so SetMax has to be called before this. Bar,
// offset and picture are changed together and cannot drift apart.
void TStatistiken::ScrollMatrixTo(int offset) {
    FMatrixOffset = std::clamp(offset, 0, sbMatrix.Max());
    sbMatrix.SetPosition(FMatrixOffset);
    pbMatrix.Invalidate();
}

void TStatistiken::PaintMatrix() {
    TCanvas& canvas = pbMatrix.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect({0, 0, pbMatrix.Width(), pbMatrix.Height()});
    for (const TMatrixMark& m : MatrixMarks) {
        const int y = m.Y - FMatrixOffset;
        // Skips what is outside the box. The 20 pixels above the edge let a line that is partly
        // scrolled out still be drawn with its lower part.
        if (y < -20 || y > pbMatrix.Height()) continue;
        canvas.Font.SetColor(m.Colour);
        canvas.Font.SetStyle(m.Bold ? TFontStyles{fsBold} : TFontStyles{0});
        canvas.TextOut(m.X, y, m.Text);
    }
}

void TStatistiken::btnDOKMatrixEndeClick(TObject*) {
    ShowMatrixOverview();
}

void TStatistiken::btnDOKMatrixUebersichtEndeClick(TObject*) {
    ShowKind(FKind);
}

namespace {

// Used for the printout; the black left over is for marks such as "=", which stand for neither
// worked nor confirmed.
TColor MarkColour(char mark) {
    return mark == 'x' ? clRed : mark == 'o' ? clGreen : clBlack;
}

// The text centred in the column from x, cw wide.
void PrintCentred(TCanvas& canvas, int x, int width, int y, const std::string& text) {
    // A text wider than its column sticks out by the same amount on both sides.
    canvas.TextOut(x + (width - canvas.TextWidth(text)) / 2, y, text);
}

// The DOK grid on one page: districts across, the numbers 01 to 99 in two halves down.
void PrintDokMatrix(TCanvas& canvas, int selector, int left, int top, int cw, int h) {
    // With a clear brush the texts do not paint a background over grid lines already drawn.
    canvas.Brush.Style = bsClear;
    canvas.Font.SetStyle(fsBold);
    PrintCentred(canvas, left + 2 * cw, 25 * cw, top, "Distrikte");
    PrintCentred(canvas, left + 30 * cw, 25 * cw, top, "Distrikte");
    canvas.TextOut(left, top, Area1Name);
    canvas.TextOut(left + 28 * cw, top, Area1Name);
    const int gridTop = top + 2 * h;
    // The same spacing as on the screen, with the line height of the printer font. Marks, numbers
    // and lines all use this function and so stay on the same rows.
    auto rowY = [&](int n) { return gridTop + static_cast<int>((n <= 50 ? n - 1 : n - 51) * 1.2 * h); };
    for (int c = 1; c <= 50; ++c) {
        const int x = left + (c <= 25 ? cw * (c + 1) : cw * (c + 4));
        const char district = DokDistrictOfColumn(c);
        canvas.Font.SetColor(clBlack);
        canvas.Font.SetStyle(0);
        canvas.TextOut(x + 2, top + h, std::string(1, district));
        canvas.Pen = TPen{clSilver, 1, psSolid};
        // The 50 rows of 1.2 lines each make up 60 line heights. The frame is drawn before the
        // marks of its column, so that these lie on top.
        canvas.Rectangle(x, gridTop, x + cw, gridTop + 60 * h + 30);
        canvas.Font.SetStyle(fsBold);
        for (int n = c <= 25 ? 1 : 51; n <= (c <= 25 ? 50 : 99); ++n) {
            const char mark = DokMatrixMark(std::string(1, district) + FormatLongPicture("@@", n), selector);
            if (mark == ' ') continue;
            canvas.Font.SetColor(MarkColour(mark));
            PrintCentred(canvas, x, cw, rowY(n), std::string(1, mark));
        }
    }
    canvas.Font.SetColor(clBlack);
    for (int n = 1; n <= 99; ++n) {
        const int x = n <= 50 ? left : left + 28 * cw;
        const bool tenth = n % 10 == 0;
        canvas.Font.SetStyle(tenth ? TFontStyles{fsBold} : TFontStyles{0});
        canvas.TextOut(x, rowY(n), FormatLongPicture("@@", n));
        if (!tenth) continue;
        canvas.Pen = TPen{clBlack, 3, psSolid};
        // A thick line under every tenth number runs across the columns of its half and divides
        // the grid into tens.
        canvas.MoveTo(x, rowY(n) + h);
        canvas.LineTo(x + 27 * cw, rowY(n) + h);
    }
    canvas.Pen = TPen{clBlack, 2, psSolid};
    // The line between the halves, half a column to the left of the numbers of the right half.
    canvas.MoveTo(left + 28 * cw - cw / 2, gridTop);
    canvas.LineTo(left + 28 * cw - cw / 2, gridTop + 60 * h);
}

// The DXCC list in blocks of rows: the left block of a page goes on in its right block, a full right
// block on a new page.
void PrintDxccMatrix(TPrinter& printer, int selector, int left, int top, int cw, int h) {
    const std::vector<std::pair<std::string, std::string>> entities = MainPrefixEntities();
    TCanvas& canvas = printer.Canvas();
    canvas.Brush.Style = bsClear;
    const int pageHeight = printer.PageHeight();
    const int rowHeight = std::max(static_cast<int>(1.2 * h), 1);
    int row = 1;
    bool rightBlock = false;
    for (const auto& [prefix, name] : entities) {
        // With top at 100, rows of 50 and a page height of 1000, 18 rows fit and the 19th opens
        // the next block. The test for row above 1 lets every block take at least one row, even on
        // a page too low for it.
        if (row > 1 && top + row * rowHeight > pageHeight) {
            // Only a full right block needs a new page; after a left block the printing goes on
            // beside it. The switch afterwards covers both cases.
            if (rightBlock) printer.NewPage();
            rightBlock = !rightBlock;
            row = 1;
        }
        const int markX = left + (rightBlock ? 29 * cw : 0);
        const int prefixX = markX + 2 * cw;
        const int nameX = prefixX + 4 * cw;
        // The three frames are drawn with the first row of each block, down to the end of the
        // page, and the rows are then written into them.
        if (row == 1) {
            canvas.Pen = TPen{clBlack, 1, psSolid};
            canvas.Rectangle(markX, top - 2, prefixX, pageHeight);
            canvas.Rectangle(prefixX, top - 2, nameX, pageHeight);
            canvas.Rectangle(nameX, top - 2, nameX + 17 * cw, pageHeight);
        }
        // The row height is already a whole number here, so rows are simply multiplied; this keeps
        // them in step with the test for the end of the page.
        const int y = top + (row - 1) * rowHeight;
        const int inset = std::max(cw / 4, 1);
        canvas.Font.SetColor(clBlack);
        canvas.Font.SetStyle(fsBold);
        canvas.TextOut(prefixX + inset, y, prefix);
        canvas.Font.SetStyle(0);
        canvas.TextOut(nameX + inset, y, name);
        const char mark = DxccMatrixMark(prefix, selector, true);
        if (mark != ' ') {
            canvas.Font.SetStyle(fsBold);
            canvas.Font.SetColor(MarkColour(mark));
            canvas.TextOut(markX + cw, y, std::string(1, mark));
        }
        ++row;
    }
}

} // namespace

void TStatistiken::btnDOKMatrixdruckClick(TObject*) {
    // Cancelling the dialog ends here, before a print job has been started.
    TPrintDialog dialog;
    if (!dialog.Execute()) return;
    const bool dok = FKind == StatDok;
    TPrinter& printer = Printer();
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetStyle(fsBold);
    // The font is set before the line height is measured, since h decides every vertical distance
    // in both printouts.
    canvas.Font.SetSize(dok ? 10 : 8);
    canvas.Font.SetColor(clBlack);
    // Takes 90 percent of the page width for the 54 columns: a page 4800 wide gives 79 for each.
    const int cw = static_cast<int>(std::lround(0.9 * printer.PageWidth())) / 54 - 1;
    const int left = static_cast<int>(0.06 * printer.PageWidth());
    const int h = canvas.TextHeight("DOK");
    // The title stands above the first line; on a page with little top margin it moves down to fit.
    const int top = std::max(static_cast<int>(0.02 * printer.PageHeight()), h);
    canvas.TextOut(left, top - h, "Quorvante: " + lTitel.Caption());
    // If the statistics file cannot be opened, the page carries just the title. EndDoc is reached
    // either way, so the job started by BeginDoc is closed.
    if (OpenStatisticsFile()) {
        if (dok)
            PrintDokMatrix(canvas, FMatrixSelector, left, top, cw, h);
        else
            PrintDxccMatrix(printer, FMatrixSelector, left, top, cw, h);
        CloseStatisticsFile();
    }
    printer.EndDoc();
}

// The window lives on the stack for as long as it is open, and its destructor saves, closes the
// files and shows the caller again when this function returns.
void ShowStatistics(TForm* caller, TStatCategory kind) {
    TStatistiken window(caller);
    CurrentStatisticsWindow = &window;
    if (caller != nullptr) {
        // Takes over the place of the calling window so that the change looks like a new page and
        // not a second window.
        if (caller->WindowState() == wsMaximized)
            window.SetWindowState(wsMaximized);
        else
            window.SetBounds(caller->Left(), caller->Top(), caller->Width(), caller->Height());
    }
    // The kind is chosen before the window is on screen, so it opens with its content in place. A
    // remembered map is the exception; FormShow draws that one.
    window.ShowKind(kind);
    window.ShowModal();
    CurrentStatisticsWindow = nullptr;
}
