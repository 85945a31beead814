// The DX-cluster page of the WAG logging window: switching the lower area, the pages, pause and
// resume, the command field, and the cell painter of the cluster browser.
#include "contest/wagclusterpage.h"

#include "contest/wagbrowse.h"
#include "contest/waglogwin.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <algorithm>
#include <exception>

// Connects the window to the cluster link. The page tests each function pointer for nullptr before
// calling it, so the window also runs with none set; keep that test in new calls.
TWagClusterServices WagClusterServices;

namespace {

constexpr int RadioHeight = 40;

} // namespace

// Only the first three characters are put in upper case: "esc abc" becomes "ESC abc", other text
// goes out as typed. The second substr runs only after three characters have matched, so short
// input cannot make it throw.
std::string WagClusterTextToSend(const std::string& typed) {
    if (UpperCaseDe(typed.substr(0, 3)) == "ESC") return "ESC" + typed.substr(3);
    return typed;
}

// Accepts the kind both as a raw character code and as a digit; an empty cell or another character
// gives 0, which DrawClusterCell paints black.
int WagClusterRowColourCode(const std::string& firstCell) {
    if (firstCell.empty()) return 0;
    switch (firstCell[0]) {
    case 1:
    case '1':
        return 1;
    case 2:
    case '2':
        return 2;
    case 3:
    case '3':
        return 3;
    default:
        return 0;
    }
}

void TContestLogWAG::radiountenClick(TObject*) {
    // Showing the log browser may read its rows through the log's buffer.
    const TWagEntryBufferGuard guard;
    if (ClusterShown()) {
        // 1. the cluster in place of the log
        Brow.Hide();
        BrowCluster.Show();
        // 2. the link, the browser on the newest line
        WagClusterServices.AutoConnect = true;
        WagClusterServices.KeepLink = true;
        if (WagClusterServices.LoadSetup != nullptr) WagClusterServices.LoadSetup();
        // The spot file is opened once and stays open across later switches. If opening throws,
        // the page is still shown, without the list setup below, and the next switch to it tries
        // again.
        if (!ClusterOpened && ClusterSpotFile != nullptr) {
            try {
                ClusterOpened = BrowCluster.OpenOnFile(ClusterSpotFile, 3, 0, 0, "", "");
            } catch (const std::exception&) {
                ClusterOpened = false;
            }
        }
        if (WagClusterServices.Connect != nullptr) WagClusterServices.Connect();
        if (ClusterOpened) {
            BrowCluster.LastPage();
            // 3. no search, no sort choice, no top bar
            BrowCluster.SearchEdit.Hide();
            BrowCluster.SearchEdit.SetEnabled(false);
            BrowCluster.SortCombo.Hide();
            BrowCluster.SortCombo.SetEnabled(false);
            BrowCluster.SortLabel.Hide();
            BrowCluster.TitlePanel.Hide();
            // With default drawing off, the cell text comes from DrawClusterCell, which hides the
            // leading line code and colours the row by it.
            BrowCluster.Grid.SetDefaultDrawing(false);
            BrowCluster.Grid.OnDrawCell = [this](TObject*, int col, int row, const TRect& rect, TGridDrawState) {
                DrawClusterCell(col, row, rect);
            };
        }
        // 4. the cluster buttons where the log's stood
        for (TButton* b : {&btnBandliste, &btnAendern, &btnLoeschen})
            b->Hide();
        for (TSpeedButton* b : {&btnDXSpot, &btnTX, &btnMonitor})
            b->Show();
        btnTX.SetDown(false);
        // The service is asked because a pause may date from an earlier visit to the page; without
        // the function the link counts as running, and Stop is the button shown.
        const bool paused = WagClusterServices.Paused != nullptr && WagClusterServices.Paused();
        btnStop.SetVisible(!paused);
        btnStart.SetVisible(paused);
        btnStart.SetDown(paused);
        panelclustertext.Hide();
        FormResize(this);
        // 5. the DX page
        lContestCaption.SetCaption("DX-Cluster (ESC: zur\xFC"
                                   "ck zur Eingabe)");
        btnDXSpotClick(this);
        btnDXSpot.SetDown(true);
        return;
    }
    // The branch above sets KeepLink, so switching back to the log leaves the link up unless the
    // flag has been cleared since.
    if (!WagClusterServices.KeepLink && ClusterOpened && WagClusterServices.Disconnect != nullptr)
        WagClusterServices.Disconnect();
    if (ClusterOpened) SaveClusterColumnWidths();
    BrowCluster.Hide();
    Brow.Show();
    for (TButton* b : {&btnBandliste, &btnAendern, &btnLoeschen})
        b->Show();
    for (TSpeedButton* b : {&btnDXSpot, &btnTX, &btnMonitor, &btnStart, &btnStop})
        b->Hide();
    panelclustertext.Hide();
    FormResize(this);
    lContestCaption.SetCaption("Contest-Logbuch (ESC: zur\xFC"
                               "ck zur Eingabe)");
}

void TContestLogWAG::btnDXSpotClick(TObject*) {
    if (ClusterOpened && WagClusterServices.SelectPage != nullptr) WagClusterServices.SelectPage(BrowCluster, 2);
    // Set explicitly because radiountenClick calls this handler directly, without a mouse click
    // that would press the button.
    btnDXSpot.SetDown(true);
    panelclustertext.Hide();
    FormResize(this);
}

void TContestLogWAG::btnTXClick(TObject*) {
    if (ClusterOpened && WagClusterServices.SelectPage != nullptr) WagClusterServices.SelectPage(BrowCluster, 1);
    btnTX.SetDown(true);
    // The command field below the radio group.
    panelclustertext.SetTop(RadioHeight + 1);
    panelclustertext.Show();
    FormResize(this);
    // Focusing a control in a window that is not visible raises an error in the VCL, hence the
    // test.
    if (Showing()) eclustertext.SetFocus();
}

void TContestLogWAG::btnMonitorClick(TObject*) {
    if (ClusterOpened && WagClusterServices.SelectPage != nullptr) WagClusterServices.SelectPage(BrowCluster, 0);
    btnMonitor.SetDown(true);
    panelclustertext.Hide();
    FormResize(this);
}

void TContestLogWAG::btnStopClick(TObject*) {
    if (WagClusterServices.Pause != nullptr) WagClusterServices.Pause(BrowCluster);
    btnStop.Hide();
    btnStart.Show();
    // Start appears pressed as the sign of a paused list; btnStartClick releases it again before
    // hiding it.
    btnStart.SetDown(true);
}

void TContestLogWAG::btnStartClick(TObject*) {
    if (WagClusterServices.Resume != nullptr) WagClusterServices.Resume(BrowCluster);
    btnStart.SetDown(false);
    btnStart.Hide();
    btnStop.Show();
}

void TContestLogWAG::btnClustertextsendenClick(TObject*) {
    const std::string text = WagClusterTextToSend(eclustertext.Text());
    if (WagClusterServices.SendText != nullptr) WagClusterServices.SendText(text);
    // The whole text selected: the next command replaces it.
    eclustertext.SelectAll();
}

void TContestLogWAG::eclustertextKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN) {
        Key = 0;
        btnClustertextsendenClick(this);
    } else if (Key == VK_ESCAPE) {
        // Key = 0 ends the handling of Escape here, so the key starts an "ESC " command in this
        // field, with the caret behind the blank.
        Key = 0;
        eclustertext.SetText("ESC ");
        eclustertext.SetSelStart(4);
    }
}

void TContestLogWAG::panelclustertextResize(TObject*) {
    const int width = panelclustertext.Width();
    // The button is placed first because the field's width follows from its left edge. With a
    // panel 500 wide, a button of 75 and a field starting at 10, the button goes to 420 and the
    // field gets 390.
    btnClustertextsenden.SetLeft(std::max(width - btnClustertextsenden.Width() - 5, 0));
    eclustertext.SetWidth(std::max(btnClustertextsenden.Left() - 20 - eclustertext.Left(), 40));
}

void TContestLogWAG::BrowClusterBuildRow(RowRec& RR) {
    if (WagClusterServices.BuildRow != nullptr) WagClusterServices.BuildRow(RR, BrowCluster);
}

void TContestLogWAG::BrowClusterSetHeaderFooter() {
    if (WagClusterServices.SetHeaderFooter != nullptr) WagClusterServices.SetHeaderFooter(BrowCluster);
}

void TContestLogWAG::BrowClusterInitSortList() {
    if (WagClusterServices.InitSortList != nullptr) WagClusterServices.InitSortList(BrowCluster);
}

int TContestLogWAG::BrowClusterSortList2Key(int i, std::string& LKey, std::string& HKey) {
    // Saved first, while the browser still reports the key to which these widths belong.
    SaveClusterColumnWidths();
    if (WagClusterServices.SortList2Key == nullptr) return 0;
    return WagClusterServices.SortList2Key(BrowCluster, i, LKey, HKey);
}

int TContestLogWAG::BrowClusterBrowColWidths(int column) {
    if (!ClusterOpened || !BrowCluster.Engine) return 0;
    return WagColumnWidth(WagClusterColumnBase, BrowCluster.GetKeyNr(), column);
}

void TContestLogWAG::BrowClusterExit() {
    SaveClusterColumnWidths();
}

void TContestLogWAG::SaveClusterColumnWidths() {
    if (!ClusterOpened || !BrowCluster.Engine) return;
    const TStringGrid& grid = BrowCluster.Grid;
    std::array<uint16_t, 10> widths{};
    // Counts from the first data column, as SaveLogColumnWidths does for the log, but stores under
    // the cluster's own base.
    const int first = grid.FixedCols();
    for (int i = 0; i < 10 && first + i < grid.ColCount(); ++i)
        widths[static_cast<size_t>(i)] = static_cast<uint16_t>(std::clamp(grid.ColWidths(first + i), 0, 65535));
    SaveWagColumnWidths(WagClusterColumnBase, BrowCluster.GetKeyNr(), widths);
}

void TContestLogWAG::DrawClusterCell(int column, int row, const TRect& rect) {
    TStringGrid& grid = BrowCluster.Grid;
    if (row < grid.FixedRows()) return;
    TCanvas& canvas = grid.Canvas();
    const bool current = row == grid.Row();
    // 1. background: the grid's colour, navy for the current row
    canvas.Brush = TBrush{current ? clNavy : grid.Color(), bsSolid};
    canvas.FillRect(rect);
    // 2. the font by the line kind in the first column's first character
    canvas.Font.Assign(grid.Font());
    canvas.Font.SetStyle(TFontStyles{});
    TColor colour = clBlack;
    // The kind is read from the row's first data column whichever cell is being drawn, so the
    // whole row gets one colour.
    switch (WagClusterRowColourCode(grid.Cells(grid.FixedCols(), row))) {
    case 1:
        colour = clBlue;
        break;
    case 2:
        colour = clRed;
        break;
    case 3:
        colour = clNavy;
        break;
    default:
        break;
    }
    // The current row takes the grid's background colour for its text, since kind 3 is navy too
    // and would vanish on the navy bar.
    canvas.Font.SetColor(current ? grid.Color() : colour);
    // 3. the first column without its code
    std::string text = grid.Cells(column, row);
    // Removes the character that carries the line kind; the empty test matters because erasing
    // from an unfilled cell has nothing to remove.
    if (column == grid.FixedCols() && !text.empty()) text.erase(0, 1);
    canvas.Brush.Style = bsClear;
    canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, text);
}
