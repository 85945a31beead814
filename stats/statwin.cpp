/*
 * Looks up one typed entity and shows as a matrix in which bands and modes it is worked or
 * confirmed. TopStatusEntity turns the typed text into the entity key and a display name,
 * ShowEntity loads the matrix for that key into FCells, and PaintStatus draws the slot of the
 * active page. Relayout derives the sizes from the font and the shown columns, so it runs again
 * after a change of page, mode or options. Tab switches, window positions and the last page live
 * in the project record, which ShowTopStatusWindow reads before the modal run and updates after
 * it.
 */
#include "stats/statwin.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/prefixdate.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "stats/setupstattab.h"

#include <cstring>

// The order is the page numbering: index + 1 is the number TopStatusEntity switches on and the one
// saved as the last page. Moving a row would send typed text to the wrong lookup and make saved
// page numbers point to another tab.
const std::array<TTopStatusPage, TopStatusPages> TopStatusPageTable = {{
    {"DXCC", "dxcc", "DXCC", StatDxcc, 4822},
    {"DOK", "", "DOK", StatDok, 4824},
    {"WAE", "wae", "WAE", StatWae, 4823},
    {"WAZ", "cq", "WAZ(CQ)", StatCqZone, 4826},
    {"IOTA", "iota", "IOTA", StatIota, 4825},
    {"USStaat", "us", "US-Staat", StatUsState, 4827},
    {"Locator", "loc", "Locator", StatLocator, 4828},
}};

namespace {

constexpr int TopStatusHelpTopic = 300100006;

// Copies four bytes instead of casting a pointer, because offsets such as 3163 are not multiples
// of four.
int32_t ProjectLong(int offset) {
    int32_t v = 0;
    std::memcpy(&v, &StatProjectByte(offset), 4);
    return v;
}

// Changes the record in memory only; StoreTopStatusState writes it out once all its fields are
// set.
void SetProjectLong(int offset, int32_t v) {
    std::memcpy(&StatProjectByte(offset), &v, 4);
}

// A null buffer gives an empty text, so the page shows no name.
std::string BufferText(const uint8_t* buffer, int offset, int max) {
    if (buffer == nullptr) return {};
    return GetShortStr(buffer + offset, max);
}

} // namespace

// Pages 4 and 7 take the default branch: their entity is just the trimmed, upper-case text and the
// name stays empty. The same result comes back when a reference file cannot be opened. Past a
// successful open, every case must reach its own close call.
void TopStatusEntity(int page, const std::string& text, std::string& entity, std::string& name) {
    entity = UpperCaseDe(TrimWhite(text));
    name.clear();
    switch (page) {
    case 1: {
        if (!OpenPrefixFile()) return;
        TPrefixRecord found{};
        if (FindPrefixEntry(entity, &found) == 0) {
            name = GetShortStr(found.CountryName, 30);
        } else {
            // The text is no known prefix, so it is resolved as a call for today's date. Results 0
            // and 2 both yield a country, 2 with the deleted suffix; any other result keeps the
            // typed text as entity with an empty name.
            int answered = 0;
            const int result = ResolveCallPrefix(entity, TodayDayNumber(), 0, answered);
            if (result == 0 || result == 2) {
                name = OemToAnsiUmlauts(GetShortStr(PrefixBuffer->CountryName, 30));
                if (result == 2) name += " (deleted)";
                // The typed call gives way to the DXCC prefix, because ShowEntity loads the cells
                // under the returned entity.
                entity = TrimWhite(GetShortStr(PrefixBuffer->DxccPrefix, 6));
            }
        }
        ClosePrefixFile();
        return;
    }
    case 2:
        if (!OpenDokFile()) return;
        if (DokExists(entity, OwnDxccPrefix)) name = OemToAnsiUmlauts(BufferText(DokBuffer, 15, 40));
        CloseDokFile();
        return;
    case 3:
        if (!OpenPrefixFile()) return;
        if (FindWaeEntry(entity)) name = OemToAnsiUmlauts(GetShortStr(PrefixBuffer->CountryName, 30));
        ClosePrefixFile();
        return;
    case 5:
        if (!OpenIotaFile()) return;
        if (IotaReferenceExists(entity)) name = OemToAnsiUmlauts(BufferText(IotaBuffer, 25, 40));
        CloseIotaFile();
        return;
    case 6:
        if (!OpenUsStateFile()) return;
        if (FindUsState(entity)) name = OemToAnsiUmlauts(BufferText(UsStateBuffer, 7, 25));
        CloseUsStateFile();
        return;
    default:
        return;
    }
}

// Does nothing without a current project. Mini and normal mode have separate position fields, so
// closing in one mode keeps the position saved for the other; the page field is shared.
void StoreTopStatusState(bool mini, int left, int top, int page) {
    if (CurrentProject == nullptr) return;
    SetProjectLong(mini ? TopStatusMiniLeft : TopStatusNormalLeft, left);
    SetProjectLong(mini ? TopStatusMiniTop : TopStatusNormalTop, top);
    StatProjectByte(TopStatusLastPage) = static_cast<uint8_t>(page);
    WriteCurrentProject();
}

TStatWin::TStatWin() {
    SetName("StatWin");
    SetCaption("Quorvante  Top-Status");
    SetPosition(poScreenCenter);
    pc.SetName("pc");
    for (size_t i = 0; i < Pages.size(); ++i) {
        const TTopStatusPage& def = TopStatusPageTable[i];
        TPageControls& p = Pages[i];
        p.Sheet = std::make_unique<TTabSheet>(&pc);
        p.Sheet->SetCaption(def.Caption);
        p.Top = std::make_unique<TPanel>(p.Sheet.get());
        p.Top->SetBevelOuter(bvNone);
        p.Label = std::make_unique<TLabel>(p.Top.get());
        p.Label->SetCaption(def.EntryLabel);
        p.Label->SetBounds(6, 6, 62, 18);
        p.Entry = std::make_unique<TEdit>(p.Top.get());
        p.Entry->SetName(std::string("e") + def.Caption);
        p.Entry->SetBounds(70, 2, 80, 22);
        p.Show = std::make_unique<TButton>(p.Top.get());
        p.Show->SetName(std::string("btn") + def.Caption);
        p.Show->SetCaption("Anzeigen");
        p.Show->SetBounds(156, 1, 80, 24);
        // The lambda needs its own copy of the page number, since the loop variable is gone when
        // the button is clicked.
        const int page = static_cast<int>(i) + 1;
        p.Show->OnClick = [this, page](TObject*) { ShowEntity(page); };
        p.Name = std::make_unique<TLabel>(p.Top.get());
        p.Name->SetName(std::string("lName") + def.Caption);
        p.Name->SetBounds(246, 6, 260, 18);
    }
    pbStatus.SetName("pbStatus");
    pbStatus.OnPaint = [this](TObject*) { PaintStatus(); };
    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    pGearbeitet.SetBounds(8, 10, 12, 12);
    lGearbeitet.SetCaption("= gearbeitet");
    lGearbeitet.SetBounds(24, 8, 80, 16);
    pBestaetigt.SetBounds(8, 28, 12, 12);
    lBestaetigt.SetCaption("= best\xE4tigt");
    lBestaetigt.SetBounds(24, 26, 80, 16);
    struct {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TStatWin::*Handler)(TObject*);
    } buttons[] = {{&btnHilfe, "btnHilfe", "Hilfe", &TStatWin::btnHilfeClick},
                   {&btnMini, "btnMini", "Minimieren", &TStatWin::btnMiniClick},
                   {&btnSetup, "btnSetup", "Optionen", &TStatWin::btnSetupClick},
                   {&btnEnde, "btnEnde",
                    "Schlie\xDF"
                    "en",
                    &TStatWin::btnEndeClick}};
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(0, 12, 84, 27);
        b.Button->OnClick = BindEvent(this, b.Handler);
    }
    pc.OnChange = BindEvent(this, &TStatWin::pcChange);
    // The mini tool window has no buttons: Esc closes it as well.
    SetKeyPreview(true);
    // Clearing the key marks it as handled, so the focused control does not get the Esc as well.
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_ESCAPE) {
            key = 0;
            SetModalResult(mrOk);
        }
    };
    OnResize = BindEvent(this, &TStatWin::FormResize);
    OnCreate = BindEvent(this, &TStatWin::FormCreate);
    // Must come last: it triggers FormCreate, which uses the pages, panels and handlers set up
    // above.
    DoCreate();
}

// Pages and pbStatus are declared after pc and therefore destroyed before it. Detaching the
// handler keeps a page change during that teardown from running Relayout on destroyed controls.
TStatWin::~TStatWin() {
    pc.OnChange = nullptr;
}

void TStatWin::FormCreate(TObject*) {
    for (auto& c : FCells)
        for (auto& row : c)
            row.fill(0);
    SetCaption("Quorvante  Top-Status");
    ApplyTabSwitches();
    // Without a project the value is 0, which like any number outside 1..7 leads to the first
    // page. A saved page is activated only if its tab is still switched on.
    const int last = CurrentProject != nullptr ? StatProjectByte(TopStatusLastPage) : 0;
    if (last >= 1 && last <= TopStatusPages) {
        TPageControls& p = Pages[static_cast<size_t>(last - 1)];
        if (StatProjectByte(TopStatusPageTable[static_cast<size_t>(last - 1)].SwitchByte) == 0) {
            pc.SetActivePage(p.Sheet.get());
            p.Entry->SetFocus();
        }
    } else if (StatProjectByte(TopStatusPageTable[0].SwitchByte) == 0) {
        pc.SetActivePage(Pages[0].Sheet.get());
    }
    pGearbeitet.SetColor(StatWorkedColour);
    pBestaetigt.SetColor(StatConfirmedColour);
    Relayout();
}

void TStatWin::ApplyTabSwitches() {
    for (size_t i = 0; i < Pages.size(); ++i)
        Pages[i].Sheet->SetTabVisible(StatProjectByte(TopStatusPageTable[i].SwitchByte) == 0);
}

// Falls back to 1 when no sheet is active, so callers can index with the result minus 1.
int TStatWin::ActivePageNumber() const {
    const TTabSheet* active = pc.ActivePage();
    for (size_t i = 0; i < Pages.size(); ++i)
        if (Pages[i].Sheet.get() == active) return static_cast<int>(i) + 1;
    return 1;
}

// The name is updated even if loading fails; the matrix changes only on success, because the cells
// are loaded into a local copy first.
void TStatWin::ShowEntity(int page) {
    if (page < 1 || page > TopStatusPages) return;
    TPageControls& p = Pages[static_cast<size_t>(page - 1)];
    std::string entity, name;
    TopStatusEntity(page, p.Entry->Text(), entity, name);
    p.Name->SetCaption(name);
    TStatTableCells cells{};
    if (LoadStatTableCells(TopStatusPageTable[static_cast<size_t>(page - 1)].Mask, entity, "", cells)) {
        // Clears the matrices of all pages, so only the page queried last holds one and the others
        // show empty cells.
        for (auto& c : FCells)
            for (auto& row : c)
                row.fill(0);
        FCells[static_cast<size_t>(page - 1)] = cells;
    }
    pbStatus.Invalidate();
}

// Margin, gap, step and font choice are repeated in PaintStatus; both must change together, or the
// drawing no longer fits the paint box. The lower bound of 1 guards against a font measured as
// zero.
void TStatWin::Relayout() {
    const TStatTableShown shown = StatTableShownColumns();
    TFont font;
    font.Assign(Font());
    if (FMini) {
        font.SetName("Small Fonts");
        font.SetSize(7);
    }
    const int w = std::max(FontTextWidth(font, "8"), 1), h = std::max(FontTextHeight(font, "8"), 1);
    const int margin = FMini ? 0 : 10, gap = FMini ? 0 : 2, step = FMini ? 3 : 5;
    // One row more than the shown modes, for the band headings, with a ceiling of 30.
    const int rows = std::min(ShownCount(shown, false) + 1, 30);
    // The platform's tab bar keeps its height in both modes.
    const int tabHeight = 26;
    const int topPanel = 25;
    const int bottomPanel = FMini ? 0 : 46;
    const int bands = ShownCount(shown, true);
    // With a digit 7 wide and 11 bands, normal mode gives 30 + 15 * 7 + 5 * 7 * 11 = 520. Mini
    // mode with a digit 5 wide gives 9 * 5 + 10 + 3 * 5 * 11 = 220, which the next line raises to
    // 244 so that the button ending at 236 stays visible.
    int width =
        FMini ? (step + 6) * w + 10 + step * w * bands : 3 * margin + (step + 10) * w + step * w * bands;
    width = std::max(width, 156 + 80 + 8);
    // The name needs 150 pixels to the right of the button. At width 520 there are 284 and it
    // stays there; at 244 there are 8, so the top panel grows by a second line for it.
    const bool namesBelow = width - (156 + 80) < 150;
    const int extra = namesBelow ? std::max(h + 6, 20) : 0;
    const int matrixHeight = 3 * margin + rows * (h + 2 * gap);
    const int height = tabHeight + topPanel + extra + bottomPanel + matrixHeight + (FMini ? 10 : 0);
    for (size_t i = 0; i < Pages.size(); ++i) {
        TPageControls& p = Pages[i];
        const TTopStatusPage& def = TopStatusPageTable[i];
        p.Top->SetBounds(0, 0, width, topPanel + extra);
        if (namesBelow)
            p.Name->SetBounds(6, topPanel, width - 12, std::max(h + 4, 18));
        else
            p.Name->SetBounds(246, 6, std::max(width - 252, 40), 18);
        p.Show->SetWidth(FMini ? FontTextWidth(p.Show->Font(), "Anzeigen") + 14 : 80);
        std::string mini = def.MiniCaption;
        if (mini.empty()) mini = LowerCaseDe(Area1Name);
        p.Sheet->SetCaption(FMini ? mini : def.Caption);
    }
    pc.SetBounds(0, 0, width, tabHeight + topPanel + extra);
    pbStatus.SetBounds(0, tabHeight + topPanel + extra, width, matrixHeight);
    panelUnten.SetVisible(!FMini);
    panelUnten.SetBounds(0, tabHeight + topPanel + extra + matrixHeight, width, bottomPanel);
    if (FMini) {
        SetCaption((OwnCall + " Quorvante").substr(0, 28));
    } else {
        SetCaption("Quorvante  Top-Status");
    }
    SetClientSize(width, height);
    // Places the buttons by the width panelUnten has just been given.
    FormResize(this);
    pbStatus.Invalidate();
}

// Draws only the active page's cells, with the same font and spacing that Relayout measured with.
void TStatWin::PaintStatus() {
    TCanvas& canvas = pbStatus.Canvas();
    canvas.Font.Assign(Font());
    if (FMini) {
        canvas.Font.SetName("Small Fonts");
        canvas.Font.SetSize(7);
    }
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect({0, 0, pbStatus.Width(), pbStatus.Height()});
    TStatMatrixStyle style;
    style.Margin = FMini ? 0 : 10;
    style.Gap = FMini ? 0 : 2;
    style.Step = FMini ? 3 : 5;
    // Mini cells follow the small font, so a text height of 11 gives 7; normal mode uses a fixed
    // 10.
    style.CellSize = FMini ? std::max(canvas.TextHeight("8") - 4, 1) : 10;
    style.BandTexts = FMini ? StatTableBandMini : StatTableBandTexts;
    style.OddColour = ListColour;
    DrawStatMatrix(canvas, pbStatus.Width(), FCells[static_cast<size_t>(ActivePageNumber() - 1)],
                   StatTableShownColumns(), style);
}

// Lines the buttons up from the right edge with gaps of 5. At a panel width of 520 and button
// width of 84 their left edges are 431, 342, 253 and 164.
void TStatWin::FormResize(TObject*) {
    int right = panelUnten.Width() - 5;
    for (TButton* b : {&btnEnde, &btnSetup, &btnMini, &btnHilfe}) {
        b->SetLeft(right - b->Width());
        right = b->Left() - 5;
    }
}

// Relayout also invalidates the paint box, which brings up the new page's cells.
void TStatWin::pcChange(TObject*) {
    Relayout();
}

// A saved left of 0 or less counts as no saved position, and the window then stays where it is.
// Returning to normal mode does not move it either. The old size passed here is replaced by
// Relayout.
void TStatWin::btnMiniClick(TObject*) {
    FMini = !FMini;
    if (FMini && CurrentProject != nullptr && ProjectLong(TopStatusMiniLeft) > 0)
        SetBounds(ProjectLong(TopStatusMiniLeft), ProjectLong(TopStatusMiniTop), Width(), Height());
    Relayout();
}

void TStatWin::btnSetupClick(TObject*) {
    TSetupStatTab dialog;
    dialog.EnableCategories({0, 1, 2, 3, 4, 5, 6});
    if (dialog.ShowModal() != mrOk) return;
    ApplyTabSwitches();
    Relayout();
}

void TStatWin::btnEndeClick(TObject*) {
    SetModalResult(mrOk);
}

void TStatWin::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(TopStatusHelpTopic);
}

// The window starts in normal mode, so only the normal position is restored. The caller's window
// state is remembered before minimizing, so that a maximized caller comes back maximized.
void ShowTopStatusWindow(TForm* caller) {
    TStatWin window;
    if (CurrentProject != nullptr && ProjectLong(TopStatusNormalLeft) > 0) {
        // Needed before SetBounds, as the centring chosen in the constructor would otherwise
        // override the saved position when the window is shown.
        window.SetPosition(poDesigned);
        window.SetBounds(ProjectLong(TopStatusNormalLeft), ProjectLong(TopStatusNormalTop), window.Width(),
                         window.Height());
    }
    const TWindowState callerState = caller != nullptr ? caller->WindowState() : wsNormal;
    if (caller != nullptr) caller->SetWindowState(wsMinimized);
    window.ShowModal();
    if (caller != nullptr) caller->SetWindowState(callerState);
    // The mode at closing decides which pair of position fields is written.
    StoreTopStatusState(window.MiniMode(), window.Left(), window.Top(), window.ActivePageNumber());
}
