/*
 * Ties the row engine to a visible list: a panel with a string grid, two scroll bars, a caption
 * bar and a bottom bar for sorting, searching and navigation. OpenOnFile creates the engine with
 * the panel as its host; the owner's callbacks then supply titles, sort entries and row text.
 * Owner calls and navigation buttons move the engine's page, after which PaintRows copies its text
 * into the grid and DrawCell colours it. VisibleRows, the engine's RowCount and the grid's row
 * count must agree, so the bars are laid out first, then rows are counted, then painted.
 */
#include "components/kdbrow.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/settings.h"
#include "engine/globrout.h"
#include "platform/vcl/qtext.h"
#include "platform/vcl/screen.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int CaptionBarHeight = 15;
constexpr int ScrollBarSize = 16;
constexpr int ToolButtonSize = 15;
constexpr int ToolBarHeight = 19;
constexpr int SearchImageSize = 16;
constexpr int ComboHeight = 21;

// The navigation glyphs and hints, left to right.
const char* const ToolGlyphs[6] = {"|\xAB", "\xAB", "<", ">", "\xBB", "\xBB|"};
// The literals are split after "\xE4" because the "c" that follows is itself a hex digit and would
// be read as part of the escape.
const char* const ToolHints[6] = {"Dateianfang",
                                  "vorige Seite",
                                  "voriger Datensatz",
                                  "n\xE4"
                                  "chster Datensatz",
                                  "n\xE4"
                                  "chste Seite",
                                  "Dateiende"};

// Always returns at least one piece and keeps empty ones, so positions stay aligned with the
// columns: "a;;b" gives three pieces, "a;" gives two, and an empty text gives one empty piece.
std::vector<std::string> SplitColumns(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t semi = text.find(';', start);
        parts.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return parts;
}

} // namespace

TkdBrow::TkdBrow(TWinControl* parent) : TPanel(parent) {
    SetBevelOuter(bvNone);

    // Caption bar with its close button (hidden until an owner shows it).
    TitlePanel.SetBevelOuter(bvNone);
    CaptionBar.SetBevelOuter(bvNone);
    CloseButton.SetCaption("x");
    SetHint(CloseButton, "Schlie\xDF"
                         "en der Liste");
    CloseButton.Hide();
    CloseButton.OnClick = [this](TObject* sender) {
        if (OnBrowCloseBtnKlick) OnBrowCloseBtnKlick(sender);
    };

    // Bottom bar: sort choice, quick search, navigation buttons.
    BottomPanel.SetBevelOuter(bvNone);
    SortLabel.SetCaption("Sortierung:");
    SortCombo.SetStyle(csDropDownList);
    SortCombo.SetText("Sortierung");
    SetComboPlaceholder(SortCombo, "Sortierung");
    SortCombo.OnChange = [this](TObject*) { SortListChange(); };
    SortCombo.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { PanelKeyDown(key, shift); };
    SearchImage.OnPaint = [this](TObject*) {
        TCanvas& c = SearchImage.Canvas();
        c.Pen = TPen{clGray, 2, psSolid};
        c.Brush.Style = bsClear;
        c.Ellipse(1, 1, 11, 11);
        c.MoveTo(10, 10);
        c.LineTo(15, 15);
        c.Brush.Style = bsSolid;
    };
    SearchEdit.SetText("");
    SearchEdit.OnChange = [this](TObject*) { QuickSearch(); };
    SearchEdit.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { SearchKeyDown(key, shift); };
    ToolBar.SetBevelOuter(bvNone);
    const std::function<void()> actions[6] = {[this] { FirstPage(); }, [this] { PageUp(); },
                                              [this] { PrevRow(); },   [this] { NextRow(); },
                                              [this] { PageDown(); },  [this] { LastPage(); }};
    for (int i = 0; i < 6; ++i) {
        ToolButtons[static_cast<size_t>(i)] = std::make_unique<TSpeedButton>(&ToolBar);
        TSpeedButton& b = *ToolButtons[static_cast<size_t>(i)];
        b.SetBounds(2 + i * ToolButtonSize, 2, ToolButtonSize, ToolButtonSize);
        b.SetCaption(ToolGlyphs[i]);
        b.Font().SetSize(6);
        SetHint(b, ToolHints[i]);
        // The handler captures its own copy, because the actions array is gone once the
        // constructor returns while the button can be clicked much later.
        std::function<void()> action = actions[i];
        b.OnClick = [action](TObject*) { action(); };
    }
    ToolBar.SetBounds(0, 2, 6 * ToolButtonSize + 4, ToolBarHeight);
    CloseButton2.SetCaption("Schlie\xDF"
                            "en");
    SetHint(CloseButton2, "Schlie\xDF"
                          "en der Liste");
    CloseButton2.Hide();
    CloseButton2.OnClick = [this](TObject* sender) {
        if (OnBrowCloseBtnKlick) OnBrowCloseBtnKlick(sender);
    };

    // The grid: one title row, no fixed column, no scroll bars of its own.
    Grid.SetColCount(10);
    Grid.SetRowCount(20);
    Grid.SetFixedCols(0);
    Grid.SetFixedRows(1);
    Grid.SetFixedColor(clBtnFace);
    Grid.SetColor(clWhite);
    TCanvas& canvas = Grid.Canvas();
    canvas.Font.Assign(Font());
    CharHeight = std::max(canvas.TextHeight("X"), 1);
    CharWidth = std::max(canvas.TextWidth("X") - (ScreenWidth() == 640 ? 1 : 0), 1);
    // Rows are a fifth higher than the text: a character height of 13 gives 15.6, rounded to 16.
    Grid.SetDefaultRowHeight(static_cast<int>(std::nearbyint(CharHeight * 1.2)));
    Grid.OnDrawCell = [this](TObject*, int col, int row, const TRect& rect, TGridDrawState state) {
        DrawCell(col, row, rect, state);
    };
    Grid.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { PanelKeyDown(key, shift); };
    Grid.OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        GridMouseDown(button, shift, x, y);
    };
    Grid.OnMouseMove = [this](TObject*, TShiftState, int x, int y) { GridMouseMove(x, y); };
    Grid.OnDblClick = [this](TObject*) { GridDblClick(); };
    Grid.OnMouseWheel = [this](TObject*, TShiftState, int delta, bool& handled) {
        MouseWheel(delta);
        handled = true;
    };

    VScrollBar.SetKind(sbVertical);
    for (TScrollBar* bar : {&VScrollBar, &HScrollBar}) {
        bar->SetMin(0);
        bar->SetMax(63);
        bar->SetLargeChange(1);
        bar->SetSmallChange(1);
    }
    VScrollBar.OnScroll = [this](TObject*, TScrollCode, int& pos) { ScrollToPosition(pos); };
    HScrollBar.OnScroll = [this](TObject*, TScrollCode code, int& pos) {
        switch (code) {
        case scLineUp:
        case scPageUp:
            ColumnLeft();
            break;
        case scLineDown:
        case scPageDown:
            ColumnRight();
            break;
        case scTop:
            FirstColumn();
            break;
        case scBottom:
            LastColumn();
            break;
        case scPosition:
        case scTrack:
            Grid.SetLeftCol(pos);
            UpdateHScrollBar();
            break;
        default:
            break;
        }
        // Hands back the column really reached, so the thumb follows the grid even when a move
        // stopped at the first or last column.
        pos = Grid.LeftCol();
    };

    WatchResize(*this, [this] { Resize(); });
    LayoutBars();
}

// The owner's cleanup callback runs while the engine still exists, so it may still ask for the
// current row. OpenOnFile also calls it when an early step fails, so it can run twice for one
// browser.
TkdBrow::~TkdBrow() {
    if (OnEntf_brDats) OnEntf_brDats();
    Engine.reset();
}

// ---- binding to a file ----

bool TkdBrow::OpenOnFile(TDbFile*& file, uint16_t keyNr, int32_t param, uint8_t, const std::string& lowKey,
                         const std::string& highKey) {
    // This function either returns true or raises; it never returns false. Keys are cut to 50
    // characters, the longest key a row holds.
    const std::string low = lowKey.substr(0, 50), high = highKey.substr(0, 50);
    // Number of the stage being run, reported in the exception text: a null file ends with "FNr
    // 3", an engine that cannot be built with "FNr 4". Keep it up to date when adding steps.
    int step = 0;
    // Carries no data; it only jumps to the outer catch, which turns every failure into the same
    // exception.
    struct TStepFailed {};
    auto doneData = [this] {
        if (OnEntf_brDats) OnEntf_brDats();
    };
    try {
        // Set before any callback runs, because SetHeaderFooter refreshes the page only when Bound
        // is set and may be called from OnSetHeaderFooter below.
        Bound = true;
        step = 1;
        // The file parameter is a reference to the caller's pointer, so this callback may still
        // open the file and fill the pointer in. That is why the pointer is copied and tested for
        // null only afterwards.
        if (OnInit_brDats && !OnInit_brDats()) {
            doneData();
            throw TStepFailed{};
        }
        step = 2;
        PrintInfo.File = file;
        PrintInfo.Opened = 1;
        PrintInfo.Param = param;
        PrintInfo.KeyNr = keyNr;
        PrintInfo.LowKey = low;
        PrintInfo.HighKey = high;
        step = 3;
        if (file == nullptr) {
            doneData();
            throw TStepFailed{};
        }
        step = 4;
        try {
            // The last arguments mean: do not restore the file position, at most 100 rows, one
            // string per row. That one string holds all columns, separated by semicolons, and is
            // what PaintRows reads as Strings[0].
            Engine = std::make_unique<TKBrowser>(this, file, keyNr, low, high, false, 100, 1);
        } catch (...) {
            doneData();
            throw;
        }
        step = 6;
        Activate();
        step = 7;
        SetupRows();
        step = 8;
        Grid.SetRowCount(VisibleRows + Grid.FixedRows() + 1);
        step = 9;
        SetupRows();
        // Grows the panel by the missing rows: with 3 visible, 5 wanted, a row height of 16 and a
        // 1-pixel line it becomes 2 * 17 = 34 pixels higher. SetBounds runs Resize, which already
        // lets the engine grow its page.
        if (MinimumRowsOnOpen > 0 && VisibleRows < MinimumRowsOnOpen) {
            const int line = Grid.GridLineWidth();
            SetBounds(Left(), Top(), Width(),
                      Height() + (MinimumRowsOnOpen - VisibleRows) * (Grid.DefaultRowHeight() + line));
            SetupRows();
        }
        step = 10;
        Grid.Invalidate();
        step = 11;
        if (OnSetHeaderFooter) OnSetHeaderFooter();
        step = 12;
        if (OnInitSortList) OnInitSortList();
        step = 13;
        const int entries = static_cast<int>(SortCombo.Items().size());
        SortCombo.SetEnabled(entries >= 2);
        SortLabel.SetEnabled(SortCombo.Enabled());
        if (entries == 1) SortCombo.SetItemIndex(0);
        step = 14;
        ClearSearch();
        step = 15;
        SortCombo.SetItemIndex(-1);
        step = 16;
        SortCombo.SetText("Sortierung");
        SortCombo.SetSelStart(0);
    } catch (...) {
        // The cause of the failure, including anything an owner's callback raised, is dropped
        // here; only the step number survives.
        throw EConstructorInvalid("Fehler beim Erstellen der Liste! (FNr " + std::to_string(step) + ")");
    }
    return true;
}

// Reads no rows; the page stays as it is until an operation such as FirstPage or Refresh. Active
// is set last, so a resize triggered while SetupRows lays out the bars cannot start paging.
void TkdBrow::Activate() {
    if (Active) return;
    SetupRows();
    Active = true;
}

// Resize is called directly so that the rows fit the new size on return. If the resize watcher
// calls it again, it finds the row count unchanged and stops.
void TkdBrow::SetBounds(int left, int top, int width, int height) {
    TPanel::SetBounds(left, top, width, height);
    Resize();
}

// Guards most operations: once the file is closed they do nothing, and the grid keeps showing its
// last rows. The engine pointer is tested first because FileAlive needs it.
bool TkdBrow::IsActive() const {
    return Engine != nullptr && Active && !DbShellBusy() && Engine->FileAlive();
}

// ---- layout ----

int TkdBrow::ComputeVisibleRows() const {
    // Each row takes its height plus one grid line, with one more line at the edge; a partly
    // visible row is dropped. A client height of 341 with rows of 16 and a line of 1 gives 340 /
    // 17 = 20, less one title row = 19. The result can be zero or negative in a very low grid, so
    // callers clamp it.
    const int line = Grid.GridLineWidth();
    return (Grid.ClientHeight() - line) / (Grid.DefaultRowHeight() + line) - Grid.FixedRows();
}

// Only adjusts counts and reads no records. The bars must be laid out first, since they decide the
// grid's client height.
void TkdBrow::SetupRows() {
    if (!Engine) return;
    LayoutBars();
    // A grid lower than one row still keeps one row for the current record; more than fit would be
    // rows the operator never sees.
    const int rows = std::clamp(ComputeVisibleRows(), 1, static_cast<int>(Engine->MaxRows));
    VisibleRows = static_cast<uint16_t>(rows);
    Engine->RowCount = VisibleRows;
    // A cursor below the new last row is pulled up to it, which makes another record current: row
    // 18 of a page cut to 12 becomes row 12.
    Engine->CurrentRow = std::min(Engine->CurrentRow, Engine->RowCount);
    Grid.SetRowCount(VisibleRows + Grid.FixedRows());
    Grid.Invalidate();
}

int TkdBrow::HeightForRows(int rows) const {
    const int line = Grid.GridLineWidth();
    const int titleHeight = TitlePanel.Visible() ? CaptionBarHeight : 0;
    const int bottomHeight = BottomPanel.Visible() ? BottomPanel.Height() : 0;
    const int hHeight = HScrollBar.Visible() ? ScrollBarSize : 0;
    // The inverse of ComputeVisibleRows: 19 rows of 16 with one title row and a line of 1 need 1 +
    // 20 * 17 = 341 pixels plus both borders. A change to one formula must be made in the other.
    const int gridHeight =
        2 * Grid.BorderWidth() + line + (rows + Grid.FixedRows()) * (Grid.DefaultRowHeight() + line);
    return titleHeight + bottomHeight + hHeight + gridHeight;
}

bool TkdBrow::AcceptRow(const std::string& key, int32_t ref) {
    // Called by the engine while it pages; without a handler every key is accepted.
    return !OnAcceptRow || OnAcceptRow(key, ref);
}

void TkdBrow::Resize() {
    // LayoutBars moves child controls and may thereby trigger a resize; the flag stops that from
    // recursing.
    if (FInLayout) return;
    LayoutBars();
    if (!IsActive()) return;
    int rows = ComputeVisibleRows();
    rows = std::clamp(rows, 1, static_cast<int>(Engine->MaxRows));
    if (rows == VisibleRows) return;
    // The engine is given the new total, not the difference. It must adjust its page before
    // SetupRows overwrites RowCount, or it would no longer know how many rows it held.
    if (rows < Engine->RowCount)
        Engine->ShrinkPage(rows);
    else
        Engine->GrowPage(rows);
    SetupRows();
    PaintRows();
}

void TkdBrow::LayoutBars() {
    FInLayout = true;
    const int w = Width(), h = Height();
    const int titleHeight = TitlePanel.Visible() ? CaptionBarHeight : 0;
    TitlePanel.SetBounds(0, 0, w, titleHeight);
    CaptionBar.SetBounds(0, 0, w, CaptionBarHeight);
    CloseButton.SetBounds(w - 14 - 1, 1, 14, 14);
    // Done in two passes: the bar first gets its full width, because LayoutBottomBar chooses its
    // height from that width. Only then can it be placed at the bottom and the grid given what is
    // left: 300 high less 15, 25 and 16 leaves 244.
    BottomPanel.SetBounds(0, 0, w, BottomPanel.Height());
    LayoutBottomBar();
    const int bottomHeight = BottomPanel.Visible() ? BottomPanel.Height() : 0;
    BottomPanel.SetBounds(0, h - bottomHeight, w, bottomHeight);
    const int vWidth = VScrollBar.Visible() ? ScrollBarSize : 0;
    const int hHeight = HScrollBar.Visible() ? ScrollBarSize : 0;
    const int gridHeight = std::max(h - titleHeight - bottomHeight - hHeight, 0);
    Grid.SetBounds(0, titleHeight, std::max(w - vWidth, 0), gridHeight);
    VScrollBar.SetBounds(w - vWidth, titleHeight, vWidth, gridHeight);
    HScrollBar.SetBounds(0, titleHeight + gridHeight, std::max(w - vWidth, 0), hHeight);
    FInLayout = false;
}

// Fits the bar to its width in stages: smaller fields, then no label, then the buttons on a line
// of their own, then the search field above the combo. With buttons 94 wide, the fields shrink to
// 75 and 60 below a width of 295.
void TkdBrow::LayoutBottomBar() {
    const int b = BottomPanel.Width();
    const int t = ToolBar.Width();
    int w1 = 100, w2 = 100;
    if (b - t < 201) {
        w1 = 75;
        w2 = 60;
    } else if (b - t < 221) {
        w1 = 80;
        w2 = 100;
    }
    ToolBar.Show();
    ToolBar.SetBounds(b - t - 4, 2, t, ToolBarHeight);
    const int labelWidth =
        QFontMetrics(SortLabel.Font().ToQFont()).horizontalAdvance(ToQt(SortLabel.Caption())) + 2;
    SortLabel.SetBounds(2, 5, labelWidth, 15);
    SortLabel.SetVisible(SortCombo.Visible());
    SortLabel.SetEnabled(SortCombo.Enabled());
    int comboLeft = 2 + labelWidth + 9;
    if (b < w2 + w1 + comboLeft + SearchImageSize + t + 8) {
        // Too narrow for the label: the combo names itself.
        comboLeft = 2;
        // A pure drop-down list can show only its own entries; this style also accepts the caption
        // as free text.
        if (SortCombo.Style() != csDropDown) SortCombo.SetStyle(csDropDown);
        if (SortCombo.ItemIndex() < 0) {
            SortCombo.SetText("Sortierung");
            SortCombo.SetSelStart(0);
        }
        SortLabel.Hide();
        // The combo's own caption must not be cut while the bar has room beside the search field.
        const int needed =
            QFontMetrics(SortCombo.Font().ToQFont()).horizontalAdvance(ToQt(std::string("Sortierung"))) + 28;
        const int room = b - t - 4 - w2 - SearchImageSize - 8 - comboLeft;
        // Widens the combo up to its caption, but only into free room: at a bar width of 280 the
        // room is 280 - 94 - 4 - 60 - 16 - 8 - 2 = 96. Negative room leaves w1 unchanged.
        w1 = std::max(w1, std::min(needed, room));
    } else if (SortCombo.Style() != csDropDownList) {
        SortCombo.SetStyle(csDropDownList);
    }
    int comboTop = 2, editTop = 2;
    int editLeft = comboLeft + w1 + SearchImageSize + 8;
    int imageLeft = comboLeft + w1 + 5;
    int barHeight = ComboHeight + 4;
    if (b < w2 + editLeft + t) {
        ToolBar.SetLeft(std::max((b - t) / 2, 0));
        comboTop = editTop = ToolBarHeight + 4;
        barHeight += ToolBarHeight + 2;
    }
    // Can hold only if the wrap above has happened too, as that test adds the button width. The
    // heights therefore add up: 25 for one line, 46 with the buttons below, 69 with all three
    // stacked.
    if (b < w2 + editLeft) {
        editLeft = comboLeft;
        // A negative left edge moves the magnifier out of the panel.
        imageLeft = -SearchImageSize;
        comboTop += ComboHeight + 2;
        barHeight += ComboHeight + 2;
    }
    SortCombo.SetBounds(comboLeft, comboTop, w1, ComboHeight);
    SearchEdit.SetBounds(editLeft, editTop, w2, ComboHeight);
    SearchImage.SetBounds(imageLeft, editTop + 3, SearchImageSize, SearchImageSize);
    if (b < 200) {
        ToolBar.Hide();
        CloseButton2.SetBounds(editLeft, editTop + 3 + 2, w2, 15);
    } else {
        CloseButton2.SetBounds(b - 60 - 4, ToolBarHeight + 4, 60, 15);
    }
    BottomPanel.SetHeight(barHeight);
}

// ---- header and footer ----

void TkdBrow::SetHeaderFooter(const std::string& header, const std::string& footer,
                              const std::array<uint8_t, 50>& columnKeys,
                              const std::array<uint8_t, 50>& columnFlags) {
    PrintInfo.ColumnKeys = columnKeys;
    PrintInfo.ColumnFlags = columnFlags;
    Header = OemToAnsiUmlauts(header);
    // The empty case is handled apart because SplitColumns would return one empty title instead of
    // none.
    std::vector<std::string> titles = Header.empty() ? std::vector<std::string>{} : SplitColumns(Header);
    const int fixed = Grid.FixedCols();
    Grid.SetColCount(fixed + std::max(static_cast<int>(titles.size()), 1));
    for (int c = fixed; c < Grid.ColCount(); ++c)
        Grid.SetCells(c, 0, "");
    // Titles are sized in the grid's font as it is now (a window may have changed it since the
    // browser was built), bold as the title row draws it.
    {
        TFont titleFont;
        titleFont.Assign(Grid.Font());
        titleFont.SetStyle(fsBold);
        CharWidth = std::max(QFontMetrics(titleFont.ToQFont()).horizontalAdvance(QStringLiteral("X")) -
                                 (ScreenWidth() == 640 ? 1 : 0),
                             1);
    }
    int total = 5;
    for (int c = 0; c < fixed; ++c)
        total += Grid.ColWidths(c) + Grid.GridLineWidth();
    for (size_t k = 1; k <= titles.size(); ++k) {
        const int c = fixed + static_cast<int>(k) - 1;
        // The callback gets the column number counted from 1; a result of 0 means the width
        // follows the title. "Name" at a character width of 8 gives (4 + 1) * 8 = 40.
        int width = OnBrowColWidths ? OnBrowColWidths(static_cast<int>(k)) : 0;
        if (width == 0) width = (static_cast<int>(titles[k - 1].size()) + 1) * CharWidth;
        Grid.SetColWidths(c, width);
        Grid.SetCells(c, 0, titles[k - 1]);
        total += width + Grid.GridLineWidth();
    }
    if (titles.empty()) {
        // The grid still needs one column; its zero width is stretched below to fill the client
        // area.
        Grid.SetColWidths(fixed, 0);
        total += Grid.GridLineWidth();
    }
    const int last = Grid.ColCount() - 1;
    // The last column takes up the spare width: columns of 40 and 60 with 1-pixel lines total 107,
    // so in 300 pixels the last grows to 253. Wider sets of columns are left alone and scrolled.
    if (total < Grid.ClientWidth())
        Grid.SetColWidths(last, Grid.ColWidths(last) + Grid.ClientWidth() - total);
    Footer = (footer.empty() || footer == "\xFE") ? std::string() : OemToAnsiUmlauts(footer);
    if (Engine) {
        const int before = VisibleRows;
        SetupRows();
        if (VisibleRows < before)
            Engine->ShrinkPage(VisibleRows);
        else
            Engine->GrowPage(VisibleRows);
        if (Bound) Refresh();
    }
}

// ---- operations of the owners ----

void TkdBrow::FirstPage() {
    // Tests only the engine, not IsActive. If the file has been closed, the engine empties its
    // page without touching it, and painting then shows that empty page.
    if (!Engine) return;
    Engine->FirstPage();
    PaintRows();
    UpdateVScrollBar();
    UpdateHScrollBar();
}

void TkdBrow::LastPage() {
    if (!Engine) return;
    Engine->LastPage();
    PaintRows();
    UpdateVScrollBar();
    UpdateHScrollBar();
}

// Painting happens even after a failed read, since the engine's rows may have changed; the scroll
// bars move only when the page is valid.
void TkdBrow::Refresh() {
    if (!IsActive()) return;
    Engine->RefreshPage();
    PaintRows();
    if (Engine->Valid) {
        UpdateVScrollBar();
        UpdateHScrollBar();
    }
}

void TkdBrow::GotoKey(const std::string& key, int32_t ref) {
    if (!IsActive()) return;
    // Passes the present row count and cursor row, asking the engine to show the record at the
    // same height on the screen.
    Engine->GotoKey(Engine->KeyNr, Engine->RowCount, Engine->CurrentRow, ref, key.substr(0, 50));
    PaintRows();
    if (Engine->Valid) {
        UpdateVScrollBar();
        UpdateHScrollBar();
    }
}

uint16_t TkdBrow::GetKeyNr() const {
    return Engine ? Engine->KeyNr : 0;
}

// Only switches the index; the rows on show still come from the old one until Refresh or GotoKey
// reads a new page. Ignored while the list is inactive.
void TkdBrow::SetKeyNr(uint16_t keyNr) {
    if (IsActive()) Engine->KeyNr = keyNr;
}

// Like SetKeyNr, this takes effect with the next page operation.
void TkdBrow::SetKeyRange(const std::string& lowKey, const std::string& highKey) {
    if (!IsActive()) return;
    Engine->LowKey = lowKey.substr(0, 50);
    Engine->HighKey = highKey.substr(0, 50);
}

std::string TkdBrow::GetCurrentKey() const {
    return IsActive() ? Engine->CurrentKey() : std::string();
}

int32_t TkdBrow::GetCurrentRef() const {
    return IsActive() ? Engine->CurrentRef() : 0;
}

int TkdBrow::FetchCurrent() {
    // 5 stands for a failure, as only 0 counts as success; no record has been read into the file's
    // buffer then.
    if (!IsActive()) return 5;
    return Engine->FetchRow(Engine->CurrentRow);
}

bool TkdBrow::ReadCurrent() {
    if (FetchCurrent() == 0) return true;
    ShowInfo("Datensatz konnte nicht gelesen werden");
    return false;
}

bool TkdBrow::IsSortColumn(int gridColumn) const {
    // Without sort entries no title is highlighted; the limit of 50 is the size of ColumnKeys.
    if (SortCombo.Items().empty() || !Engine || gridColumn < 0 || gridColumn >= 50) return false;
    return PrintInfo.ColumnKeys[static_cast<size_t>(gridColumn)] == Engine->KeyNr;
}

// ---- rows ----

void TkdBrow::BuildRowStrings(RowRec& row) {
    if (OnBuildRow) OnBuildRow(row);
}

void TkdBrow::FillGridRow(const std::string& rowText, int i) {
    // Rows count from 1 and lie below the title rows: with one title row, row 1 is grid row 1.
    const int r = i + Grid.FixedRows() - 1;
    const int fixed = Grid.FixedCols();
    if (rowText.empty()) {
        for (int c = 0; c < Grid.ColCount(); ++c)
            if (!Grid.Cells(c, r).empty()) Grid.SetCells(c, r, "");
        return;
    }
    // A row with fewer pieces than the one drawn there before clears the cells it does not fill.
    const std::vector<std::string> pieces = SplitColumns(rowText);
    for (int c = fixed; c < Grid.ColCount(); ++c) {
        const size_t k = static_cast<size_t>(c - fixed);
        const std::string& text = k < pieces.size() ? pieces[k] : std::string();
        if (Grid.Cells(c, r) != text) Grid.SetCells(c, r, text);
    }
    if (fixed > 0 && Engine && i >= 1 && i <= Engine->MaxRows) {
        // The owner's callback answers 0 for a marked record, not for an unmarked one.
        const bool selected = OnFindeSelectRow && OnFindeSelectRow(Engine->Row(i).Ref) == 0;
        Grid.SetCells(0, r, selected ? "+" : " ");
    }
}

// Uses only text the engine already holds and never reads the file. Each row must have at least
// one string, even when it is empty. The grid's cursor is set from the engine, which decides the
// current row.
void TkdBrow::PaintRows() {
    if (!Engine) return;
    for (int i = 1; i <= VisibleRows && i <= Engine->MaxRows; ++i)
        FillGridRow(Engine->Row(i).Strings[0], i);
    Grid.SetRow(Engine->CurrentRow + Grid.FixedRows() - 1);
    Grid.Invalidate();
}

void TkdBrow::DrawCell(int col, int row, const TRect& rect, TGridDrawState) {
    // Marked rows come first, so they turn red even when the grid draws the other cells itself.
    // After that a title wins over the cursor row, and the cursor row over an ordinary one.
    if (MarkedRowsRed && DrawMarkedRowCell(*this, col, row, rect)) return;
    if (Grid.DefaultDrawing()) return;
    TCanvas& canvas = Grid.Canvas();
    TColor back, text;
    int dx = 2;
    if (row < Grid.FixedRows()) {
        back = IsSortColumn(col) ? ShadeColor(ListHeaderColour, 50) : ListHeaderColour;
        text = ContrastTextColor(back);
    } else if (row == Grid.Row()) {
        back = ListCursorColour;
        text = ContrastTextColor(back);
    } else {
        back = ListRowColour;
        text = BrowGridTextColour;
        dx = 3;
    }
    canvas.Brush = TBrush{back, bsSolid};
    canvas.FillRect(rect);
    canvas.Font.Assign(Grid.Font());
    canvas.Font.SetColor(text);
    canvas.TextRect(Rect(rect.Left, rect.Top, rect.Right - 2, rect.Bottom), rect.Left + dx, rect.Top + 2,
                    Grid.Cells(col, row));
}

// Returns true only when it has painted the cell, so the caller must draw it otherwise. Title rows
// give an index below 1 and fall through, as do fixed columns and empty rows; the owner is not
// asked about those.
bool DrawMarkedRowCell(TkdBrow& brow, int col, int row, const TRect& rect) {
    TStringGrid& grid = brow.Grid;
    const int i = row - grid.FixedRows() + 1;
    if (!brow.Engine || !brow.OnFindeSelectRow || col < grid.FixedCols() || i < 1 || i > brow.Engine->MaxRows)
        return false;
    const int32_t ref = brow.Engine->Row(i).Ref;
    if (ref <= 0 || brow.OnFindeSelectRow(ref) != 0) return false;
    TCanvas& canvas = grid.Canvas();
    canvas.Brush = TBrush{row == grid.Row() ? clNavy : clWhite, bsSolid};
    canvas.FillRect(rect);
    canvas.Font.Assign(grid.Font());
    canvas.Font.SetColor(clRed);
    canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, grid.Cells(col, row));
    return true;
}

namespace {

// Two colours a reader cannot tell apart as row backgrounds: no channel differs by 48 or more.
bool TooClose(TColor a, TColor b) {
    // System colours are resolved first so that their channels can be compared. Greys of 200 and
    // 160 differ by 40 and are too close; 200 and 150 differ by 50 and are not.
    const TColor x = ColorToRGB(a), y = ColorToRGB(b);
    return std::abs(GetRValue(x) - GetRValue(y)) < 48 && std::abs(GetGValue(x) - GetGValue(y)) < 48 &&
           std::abs(GetBValue(x) - GetBValue(y)) < 48;
}

} // namespace

// Tries the wanted shade, then the same step in the opposite direction, and takes navy when both
// would vanish among the rows. Navy itself is not tested against them.
TColor ListCursorShade(TColor panel, int percent, TColor rows) {
    const TColor shade = ShadeColor(panel, percent);
    if (!TooClose(shade, rows)) return shade;
    const TColor other = ShadeColor(panel, -percent);
    if (!TooClose(other, rows)) return other;
    return clNavy;
}

// Runs the same handler as a choice made in the combo, so a sort set from code takes the same
// path.
void ApplyBrowSort(TkdBrow& brow) {
    brow.SortListChange();
}
