/*
 * Runs the DX cluster area inside an entry window: a spot list with page buttons, a connection
 * lamp, and a small ticker. A registry holds one panel per window; the installed hook creates it
 * on first use and Shown opens the list on the spot file. The panel reaches the cluster itself
 * through the function pointers in EntryClusterServices and reads the channel state back from
 * there after connecting or disconnecting. A double click on a spot carries its frequency, call,
 * IOTA and mode into the entry fields. The panel must be freed while the window's controls still
 * exist.
 */
#include "entry/clusterpanel.h"

#include "components/lookhelpers.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

// Each pointer is tested for null before it is called, so the panel also works with services left
// unset; the action concerned then does nothing or takes its default.
TEntryClusterServices EntryClusterServices;

namespace {

// Owns the panels, keyed by window address. An entry has to go before its window does, or a later
// window at the same address would be handed the old panel. The unique_ptr keeps a panel at a
// fixed address, which its handlers need because they capture this.
std::map<TLogEingabeZX*, std::unique_ptr<TEntryClusterPanel>>& Panels() {
    static std::map<TLogEingabeZX*, std::unique_ptr<TEntryClusterPanel>> panels;
    return panels;
}

constexpr int TitleHeight = 20;

// The text after the first occurrence of what, or empty.
bool After(const std::string& text, const std::string& what, std::string& rest) {
    const size_t at = text.find(what);
    // On a miss rest keeps its former content; only the result tells the two cases apart.
    if (at == std::string::npos) return false;
    rest = text.substr(at + what.size());
    return true;
}

// Red goes into the lowest byte and blue into the third: Rgb(231, 254, 224) gives 0xE0FEE7.
TColor Rgb(int r, int g, int b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

} // namespace

// Widths of key k at byte 20 k + 2 i - 14 of the second setup record: key 1 starts at byte 8.
constexpr size_t EntryColumnWidthBase = 8;

// Reads one stored width, with key 1 to 9 and column 1 to 10. Key 3, column 2 lies at byte 8 + 40
// + 2 = 50. An index out of range, a file that does not open or a failed read gives 0.
uint16_t EntryClusterColumnWidth(uint16_t key, int column) {
    if (key < 1 || key > 9 || column < 1 || column > 10 || !OpenSetup2File()) return 0;
    uint16_t width = 0;
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0)
        std::memcpy(&width,
                    reinterpret_cast<const uint8_t*>(Setup2Buffer) + EntryColumnWidthBase + 20 * (key - 1) +
                        2 * static_cast<size_t>(column - 1),
                    2);
    // Clears a failed read's status, so that code testing DbShellStatus later does not take it for
    // its own failure.
    DbShellStatus = 0;
    CloseSetup2File();
    return width;
}

bool SaveEntryClusterColumnWidths(uint16_t key, const std::array<uint16_t, 10>& widths) {
    if (key < 1 || key > 9 || !OpenSetup2File()) return false;
    // The record is read first because UpdateRecord writes it back whole: only the 20 bytes of
    // this key are replaced, and the other keys and settings keep their values. The result is
    // taken before the status is reset.
    Setup2File->ReadFirst(1);
    bool ok = DbShellStatus == 0;
    if (ok) {
        std::memcpy(reinterpret_cast<uint8_t*>(Setup2Buffer) + EntryColumnWidthBase + 20 * (key - 1),
                    widths.data(), 20);
        Setup2File->UpdateRecord();
        ok = DbShellStatus == 0;
    }
    DbShellStatus = 0;
    CloseSetup2File();
    return ok;
}

// Maps a displayed column to its width. The channel column, when shown, comes first and shifts the
// data columns by one: for key 3 column 2 then takes stored width 1, without it stored width 2.
// Keys other than 3 and 4 get 1000 for their data column. StoreColumnWidths applies the same shift
// when saving.
int EntryClusterPanelColumnWidth(uint16_t key, int column, bool showSource,
                                 uint16_t (*stored)(uint16_t, int)) {
    // The monitor pages (1, 9) never carry the channel column: their one column is the line.
    const bool source = showSource && key != 1 && key != 9;
    if (source && column == 1) return 24;
    if (key != 3 && key != 4) return 1000;
    const int data = source ? column - 1 : column;
    return stored != nullptr ? stored(key, data) : 0;
}

// Takes the frequency in kHz out of a spot line and returns MHz, or 0 when none can be read. "DX
// DE DL1ABC:   14025.0  K1ABC" is cut after the colon to "14025.0  K1ABC", then at the double
// blank to "14025.0", which gives 14.025. Without a double blank behind the number the result is
// 0.
double ClusterPanelSpotFrequency(const std::string& line) {
    std::string text = UpperCaseDe(line);
    std::string rest;
    if (After(text, "DX DE", rest)) text = TrimWhite(rest);
    std::string freq;
    if (!After(text, ":  ", freq) && !After(text, ": ", freq)) return 0;
    // Leading blanks must go before the search for the double blank, or the padding in front of
    // the number would be taken for its end.
    freq = TrimWhite(freq);
    const size_t doubleBlank = freq.find("  ");
    freq = doubleBlank == std::string::npos ? std::string() : TrimWhite(freq.substr(0, doubleBlank));
    std::string digits;
    for (char c : freq)
        if ((c >= '0' && c <= '9') || c == ',' || c == '.') digits += c;
    if (digits.empty()) return 0;
    double khz = 0;
    int code = 0;
    ValReal(digits, khz, code);
    if (code != 0) return 0;
    return khz / 1000.0;
}

// Starts a new entry from a spot. The clear click comes first so that it cannot wipe the values
// set after it, and SpotTaken is raised after that click and stays set until the date step is
// done, so code run by these steps can tell a spot from typing. Mode class 0 leaves the mode
// empty.
void TakeClusterSpotIntoEntry(TLogEingabeZX& w, double freqMHz, const std::string& call,
                              const std::string& iota, char modeClass) {
    w.btnLEClearClick(&w.btnLEClear);
    w.State.SpotTaken = true;
    w.efreq1.SetValue(freqMHz);
    w.ecall.SetText(call);
    w.eiotanr.SetText(iota);
    const std::string mode =
        modeClass != 0 ? ModeClassToText(static_cast<TModeClass>(modeClass)) : std::string();
    w.eMode.SetText(mode);
    w.SetRigFrequency(w.eMode.Text(), freqMHz);
    w.btnDatumClick(&w.btnDatum);
    w.State.SpotTaken = false;
}

TEntryClusterPanel::TEntryClusterPanel(TLogEingabeZX& window)
    : Window(window), BrowCluster(&window.paneluntenrechtscluster),
      panelClusterunten(&window.paneluntenrechtscluster) {
    const TEntryClusterServices& s = EntryClusterServices;
    window.lClustercaption.SetCaption("DX Cluster");
    window.lClustercaption.SetBounds(4, 2, 200, 16);
    BrowCluster.SetName("BrowCluster");
    BrowCluster.OnBuildRow = [this](RowRec& row) {
        if (EntryClusterServices.BuildRow != nullptr) EntryClusterServices.BuildRow(row, BrowCluster);
    };
    BrowCluster.OnSetHeaderFooter = [this] {
        if (EntryClusterServices.SetHeaderFooter != nullptr)
            EntryClusterServices.SetHeaderFooter(BrowCluster, rTNC.Checked() ? 0 : MonitorChannel());
    };
    BrowCluster.OnInitSortList = [this] {
        if (EntryClusterServices.InitSortList != nullptr) EntryClusterServices.InitSortList(BrowCluster);
    };
    // The widths are saved before a key is returned, since StoreColumnWidths files them under the
    // key the list reports at that moment. While rTel1 or rTel2 is enabled, page 0 is asked for as
    // page 7. Without a service the key is simply page + 1.
    BrowCluster.OnSortList2Key = [this](int page, std::string& lo, std::string& hi) {
        StoreColumnWidths();
        if (page == 0 && (rTel1.Enabled() || rTel2.Enabled())) page = 7;
        if (EntryClusterServices.SortList2Key == nullptr) return page + 1;
        return EntryClusterServices.SortList2Key(BrowCluster, page, lo, MonitorChannel(), hi);
    };
    BrowCluster.OnBrowDoppelKlick = [this] { BrowClusterBrowDoppelKlick(); };
    BrowCluster.OnBrowColWidths = [this](int column) { return BrowClusterBrowColWidths(column); };
    BrowCluster.Grid.OnDrawCell = [this](TObject*, int col, int row, const TRect& rect, TGridDrawState) {
        DrawCell(col, row, rect);
    };
    BrowCluster.Grid.OnExit = [this](TObject*) { StoreColumnWidths(); };
    panelClusterunten.SetName("panelClusterunten");
    panelClusterunten.SetBevelOuter(bvNone);
    panelClusterSchalter.SetName("panelClusterSchalter");
    panelClusterSchalter.SetBevelOuter(bvNone);
    beveluntenCluster.SetName("beveluntenCluster");

    struct TPageButton {
        TSpeedButton* Button;
        const char* Name;
        const char* Caption;
        int Page;
    };
    const TPageButton pages[5] = {{&btnMonitor, "btnMonitor", "Monitor", 0},
                                  {&btnTX, "btnTX", "TX", 1},
                                  {&btnDXSpot, "btnDXSpot", "DX-Spot", 2},
                                  {&btnAlarm, "btnAlarm", "Alarm", 3},
                                  {&btnANN, "btnANN", "ANN/WWV", 4}};
    int left = 2;
    for (const TPageButton& p : pages) {
        p.Button->SetName(p.Name);
        p.Button->SetCaption(p.Caption);
        p.Button->SetGroupIndex(7);
        const int widths[] = {58, 30, 58, 50, 70};
        const int width = widths[p.Page];
        // The widths set here stay in force: LayoutButtonBar moves the buttons but reads their
        // width back from the control.
        p.Button->SetBounds(left, 3, width, 24);
        left += width + 2;
        // Copied because p refers to the local array, which is gone by the time a click arrives.
        const int page = p.Page;
        p.Button->OnClick = [this, page](TObject*) { SelectPage(page); };
    }
    btnStop.SetName("btnStop");
    btnStop.SetCaption("Stop");
    btnStart.SetName("btnStart");
    btnStart.SetCaption("Start");
    btnStart.SetGroupIndex(8);
    btnStart.SetAllowAllUp(true);
    // Stop and Start replace each other: a click hides the pressed button and shows its twin. No
    // new layout is made, which works because LayoutButtonBar gives both the same place.
    btnStop.OnClick = [this](TObject*) {
        if (EntryClusterServices.Pause != nullptr) EntryClusterServices.Pause(BrowCluster);
        btnStop.SetVisible(false);
        btnStart.SetVisible(true);
        btnStart.SetDown(true);
    };
    btnStart.OnClick = [this](TObject*) {
        if (EntryClusterServices.Resume != nullptr) EntryClusterServices.Resume(BrowCluster);
        btnStart.SetDown(false);
        btnStart.SetVisible(false);
        btnStop.SetVisible(true);
    };
    btnTrennen.SetName("btnTrennen");
    btnTrennen.SetCaption("Trennen");
    btnTrennen.OnClick = [this](TObject*) { btnTrennenClick(); };
    shapeTrennen.SetName("shapeTrennen");
    shapeTrennen.SetShape(stCircle);
    shapeTrennen.SetBrush(TBrush{clRed, bsSolid});
    labeltrennen.SetName("labeltrennen");
    labeltrennen.SetCaption("getrennt");
    labeltrennen.SetTransparent(true);
    struct TRadio {
        TRadioButton* Radio;
        const char* Name;
        const char* Caption;
    };
    for (const TRadio& r :
         {TRadio{&rTNC, "rTNC", "TNC"}, TRadio{&rTel1, "rTel1", "Tel.1"}, TRadio{&rTel2, "rTel2", "Tel.2"}}) {
        r.Radio->SetName(r.Name);
        r.Radio->SetCaption(r.Caption);
        r.Radio->OnClick = [this, radio = r.Radio](TObject*) {
            // UpdatingMonitor is set while the panel itself changes the radios, so those changes
            // do not count as a choice by the operator and do not switch the page.
            if (UpdatingMonitor) return;
            SelectPage(7);
            const bool tnc = radio == &rTNC;
            btnTX.SetVisible(tnc);
            btnCmd.SetVisible(!tnc);
            LayoutButtonBar();
        };
    }
    btnCmd.SetName("btnCmd");
    btnCmd.SetCaption("Cmd");
    btnCmd.OnClick = [this](TObject*) {
        if (EntryClusterServices.AskSendText != nullptr)
            EntryClusterServices.AskSendText(BrowCluster, true, LastText, MonitorChannel());
    };
    btnText.SetName("btnText");
    btnText.SetCaption("Text");
    // Shares LastText with "Cmd", but passes false and channel 0, where "Cmd" passes true and the
    // channel of the checked radio.
    btnText.OnClick = [this](TObject*) {
        if (EntryClusterServices.AskSendText != nullptr)
            EntryClusterServices.AskSendText(BrowCluster, false, LastText, 0);
    };
    btnStatistik.SetName("btnStatistik");
    btnStatistik.SetCaption("Statistik");
    btnStatistik.OnClick = [this](TObject*) { btnStatistikClick(); };
    btnSetup.SetName("btnSetup");
    btnSetup.SetCaption("Setup");
    btnSetup.OnClick = [this](TObject*) {
        if (EntryClusterServices.OpenSetup != nullptr) EntryClusterServices.OpenSetup(SetupPage);
    };
    // Both buttons run the same action and swap places with each other: opening the cluster window
    // leaves btnClusterZoom visible, and ClusterWindowHidden brings btnClusterzoom2 back.
    for (TSpeedButton* zoom : {&btnClusterZoom, &btnClusterzoom2}) {
        zoom->SetCaption("Zoom");
        zoom->OnClick = [this](TObject*) {
            if (EntryClusterServices.ShowClusterWindow == nullptr) return;
            btnClusterZoom.SetVisible(true);
            btnClusterzoom2.SetVisible(false);
            LayoutButtonBar();
            EntryClusterServices.ShowClusterWindow(Window);
        };
    }
    btnClusterZoom.SetName("btnClusterZoom");
    btnClusterzoom2.SetName("btnClusterzoom2");
    btnClusterzoom2.SetVisible(false);
    for (TControl* c : std::initializer_list<TControl*>{&btnStatistik, &btnCmd, &btnText, &btnStart})
        c->SetVisible(false);

    // The ticker lines.
    for (size_t i = 0; i < lcluster.size(); ++i) {
        auto& label = lcluster[i];
        label = std::make_unique<TLabel>(&window.panelKleinCluster);
        label->SetName("lcluster" + std::to_string(i + 1));
        label->SetTransparent(true);
        label->Font().SetSize(7);
        // The lines stand 13 pixels apart, so the third one starts at 2 + 2 * 13 = 28.
        label->SetBounds(2, 2 + static_cast<int>(i) * 13, 300, 13);
    }
    window.btnKleinCluster.OnClick = [this](TObject*) { btnLEClusterkleinClick(); };
    clustermenue.SetName("clustermenue");
    menueclustersetup = &clustermenue.Add("Clustersetup", [this](TObject*) {
        if (EntryClusterServices.OpenSetup != nullptr) EntryClusterServices.OpenSetup(SetupPage);
        if (EntryClusterServices.ClearTicker != nullptr) EntryClusterServices.ClearTicker();
    });
    menueclusterverbinden = &clustermenue.Add("Verbinden", [this](TObject*) { btnTrennenClick(); });
    menueclustertrennen = &clustermenue.Add("Trennen", [this](TObject*) { btnTrennenClick(); });
    // The ticker lines cover the area: they open the menu as well.
    TCheckPopupMenu::Attach(window.panelKleinCluster, &clustermenue);
    for (auto& label : lcluster)
        TCheckPopupMenu::Attach(*label, &clustermenue);

    // The handler found here is kept by value and runs first, so the window's own resize work is
    // done before the bar is laid out.
    auto previous = window.paneluntenrechtscluster.OnResize;
    window.paneluntenrechtscluster.OnResize = [this, previous](TObject* sender) {
        if (previous) previous(sender);
        LayoutButtonBar();
    };
    (void)s;
    // Has to follow the menu setup, because SetConnected writes through menueclusterverbinden and
    // menueclustertrennen.
    SetConnected(AnyChannelOpen());
    LayoutButtonBar();
}

// Detaches what the constructor hung on controls that belong to the window. Those handlers and the
// menu point into this panel and would outlive it otherwise, so the window's controls must still
// exist here.
TEntryClusterPanel::~TEntryClusterPanel() {
    TCheckPopupMenu::Attach(Window.panelKleinCluster, nullptr);
    for (auto& label : lcluster)
        TCheckPopupMenu::Attach(*label, nullptr);
    Window.paneluntenrechtscluster.OnResize = nullptr;
    Window.btnKleinCluster.OnClick = nullptr;
}

// Places the visible controls in rows, then gives the list the height that is left. It has to run
// again whenever a control of the bar is shown or hidden, except for the Stop/Start pair, which
// shares one place.
void TEntryClusterPanel::LayoutButtonBar() {
    TPanel& host = Window.paneluntenrechtscluster;
    const int w = host.Width(), h = host.Height();
    // The bar flows into as many rows as the panel's width needs: the page buttons, pause and
    // connection on the left, the page's commands, "Setup" and "Zoom" at the right edge.
    struct TItem {
        TControl* Control;
        int Width;
    };
    std::vector<TItem> left;
    for (TSpeedButton* b : {&btnMonitor, &btnTX, &btnDXSpot, &btnAlarm, &btnANN})
        if (b->Visible()) left.push_back({b, b->Width()});
    left.push_back({btnStop.Visible() ? static_cast<TControl*>(&btnStop) : &btnStart, 40});
    // Wide enough for the longer of its two captions ("Verbinden") in the button's own font.
    const QFontMetrics metrics(btnTrennen.Handle()->font());
    const int connectWidth = std::max(62, metrics.horizontalAdvance(QStringLiteral("Verbinden")) + 14);
    left.push_back({&btnTrennen, connectWidth});
    left.push_back({&shapeTrennen, 16});
    left.push_back({&labeltrennen, metrics.horizontalAdvance(QStringLiteral("verbunden")) + 6});
    for (TRadioButton* r : {&rTNC, &rTel1, &rTel2})
        if (r->Visible()) left.push_back({r, r == &rTNC ? 50 : 54});
    std::vector<TItem> right;
    for (TButton* b : {&btnCmd, &btnText, &btnStatistik})
        if (b->Visible()) right.push_back({b, b == &btnStatistik ? 64 : 44});
    right.push_back({&btnSetup, 50});
    right.push_back(
        {btnClusterzoom2.Visible() ? static_cast<TControl*>(&btnClusterzoom2) : &btnClusterZoom, 44});

    constexpr int RowHeight = 28, Gap = 2;
    std::vector<std::pair<TItem, std::pair<int, int>>> placed;
    int row = 0, x = Gap;
    for (const TItem& item : left) {
        // With the five page buttons visible, Stop would start at 278 and end at 318; at a panel
        // width of 300 it goes to the next row at x 2. The test x > Gap keeps an item wider than
        // the panel from leaving an empty row before it.
        if (x > Gap && x + item.Width > w - Gap) {
            ++row;
            x = Gap;
        }
        placed.push_back({item, {x, row}});
        x += item.Width + Gap;
    }
    int rightWidth = Gap;
    for (const TItem& item : right)
        rightWidth += item.Width + Gap;
    // The right group is not split: if it does not fit behind the last left item, it moves to a
    // new row as a whole.
    if (x + rightWidth > w) {
        ++row;
        x = Gap;
    }
    // Aligned so that the last item ends 2 pixels before the edge. With just Setup and Zoom
    // rightWidth is 100; at a width of 400 Setup starts at 302 and Zoom at 354, ending at 398.
    int rx = std::max(x, w - rightWidth + Gap);
    for (const TItem& item : right) {
        placed.push_back({item, {rx, row}});
        rx += item.Width + Gap;
    }
    // One row gives 32 pixels and two give 60. At a panel height of 300 with two rows, the list
    // keeps 300 - 20 - 60 = 220; the max calls stop a low panel from giving negative sizes.
    const int barHeight = (row + 1) * RowHeight + 4;
    Window.panelClusteroben.SetBounds(0, 0, w, TitleHeight);
    BrowCluster.SetBounds(0, TitleHeight, w, std::max(0, h - TitleHeight - barHeight));
    panelClusterunten.SetBounds(0, std::max(0, h - barHeight), w, barHeight);
    panelClusterSchalter.SetBounds(0, 0, w, barHeight);
    beveluntenCluster.SetBounds(0, 0, w, 2);
    for (const auto& [item, at] : placed) {
        // Radios, the lamp and its label stand centred in the row of buttons.
        const bool radio = dynamic_cast<TRadioButton*>(item.Control) != nullptr;
        const bool lamp = item.Control == &shapeTrennen || item.Control == &labeltrennen;
        const int height = radio ? 18 : lamp ? 16 : 24;
        // In the first row a button of height 24 starts at 3, a radio of 18 at 6 and the lamp of
        // 16 at 7; each further row adds 28.
        item.Control->SetBounds(at.first, 3 + at.second * RowHeight + (24 - height) / 2, item.Width, height);
    }
    // The hidden twins share their places.
    const TControl& pause = btnStop.Visible() ? static_cast<TControl&>(btnStop) : btnStart;
    for (TControl* twin : {static_cast<TControl*>(&btnStop), static_cast<TControl*>(&btnStart)})
        if (twin != &pause) twin->SetBounds(pause.Left(), pause.Top(), pause.Width(), pause.Height());
    const TControl& zoom =
        btnClusterzoom2.Visible() ? static_cast<TControl&>(btnClusterzoom2) : btnClusterZoom;
    for (TControl* twin : {static_cast<TControl*>(&btnClusterZoom), static_cast<TControl*>(&btnClusterzoom2)})
        if (twin != &zoom) twin->SetBounds(zoom.Left(), zoom.Top(), zoom.Width(), zoom.Height());
}

// The channel numbers match those of ChannelOpen: 0 for rTNC, 1 for rTel1, 2 for rTel2. With no
// radio checked the result is 0 too.
uint8_t TEntryClusterPanel::MonitorChannel() const {
    if (rTel2.Checked()) return 2;
    if (rTel1.Checked()) return 1;
    return 0;
}

// Pages 0 to 4 belong to the five page buttons. A higher number, such as the 7 used for the
// monitor of a chosen channel, is passed on to the list but leaves the command buttons and radios
// as they are. Before the list is open only the buttons change.
void TEntryClusterPanel::SelectPage(int page) {
    if (Opened && EntryClusterServices.SelectPage != nullptr)
        EntryClusterServices.SelectPage(BrowCluster, page);
    if (page > 4) return;
    btnStatistik.SetVisible(page == 2 || page == 3);
    btnCmd.SetVisible(page == 1);
    btnText.SetVisible(page == 1);
    for (TRadioButton* r : {&rTNC, &rTel1, &rTel2})
        r->SetVisible(page == 0);
    if (page == 0) UpdateMonitorChoice();
    LayoutButtonBar();
}

// Brings the radios in line with the open channels: closed ones are disabled, an open one that was
// checked stays checked, and otherwise the first open one is taken. If Tel.1 was checked and only
// channel 2 is still open, Tel.2 becomes the choice.
void TEntryClusterPanel::UpdateMonitorChoice() {
    const auto open = [](int channel) {
        return EntryClusterServices.ChannelOpen != nullptr && EntryClusterServices.ChannelOpen(channel);
    };
    btnTX.SetVisible(true);
    if (!open(0) && !open(1) && !open(2)) {
        UpdatingMonitor = true;
        for (TRadioButton* r : {&rTNC, &rTel1, &rTel2}) {
            r->SetChecked(false);
            r->SetEnabled(false);
        }
        UpdatingMonitor = false;
        // Leaves the list of key 9 when no channel is open. The radios are disabled before this
        // call, because the OnSortList2Key handler turns page 0 into page 7 while rTel1 or rTel2
        // is enabled.
        if (BrowCluster.GetKeyNr() == 9) SelectPage(0);
        LayoutButtonBar();
        return;
    }
    UpdatingMonitor = true;
    TRadioButton* radios[3] = {&rTNC, &rTel1, &rTel2};
    bool chosen = false;
    for (int i = 0; i < 3; ++i) {
        // Read before the radio is cleared, as it is the sole record of the operator's choice.
        const bool was = radios[i]->Checked();
        radios[i]->SetChecked(false);
        radios[i]->SetEnabled(open(i));
        if (open(i) && was) radios[i]->SetChecked(true);
        chosen = chosen || radios[i]->Checked();
    }
    // A window opened on a link that is already up shows that link's monitor, not an empty TNC one.
    if (!chosen) {
        for (int i = 0; i < 3 && !chosen; ++i)
            if (open(i)) {
                radios[i]->SetChecked(true);
                chosen = true;
            }
        if (Opened && btnMonitor.Down() && EntryClusterServices.SelectPage != nullptr)
            EntryClusterServices.SelectPage(BrowCluster, 7);
    }
    // "Cmd" goes with the two Tel channels and "TX" with the TNC, so one of them is hidden.
    if (rTel1.Checked() || rTel2.Checked()) {
        btnCmd.SetVisible(true);
        btnTX.SetVisible(false);
    } else {
        btnCmd.SetVisible(false);
        if (rTNC.Enabled()) rTNC.SetChecked(true);
        btnTX.SetVisible(true);
    }
    UpdatingMonitor = false;
    LayoutButtonBar();
}

// Opens the list on the first showing and just lays out the bar on later ones; hiding changes
// nothing. If the spot file is missing or opening fails, Opened stays false and the next showing
// tries again.
void TEntryClusterPanel::Shown(bool shown) {
    if (!shown || Opened) {
        if (shown) LayoutButtonBar();
        return;
    }
    if (ClusterSpotFile == nullptr) return;
    const bool connect =
        EntryClusterServices.LoadSetupAutoConnect != nullptr && EntryClusterServices.LoadSetupAutoConnect();
    try {
        Opened = BrowCluster.OpenOnFile(ClusterSpotFile, 1, 0, 0, "", "");
    } catch (const std::exception&) {
        Opened = false;
    }
    if (!Opened) return;
    BrowCluster.BottomPanel.SetVisible(false);
    LastText.clear();
    LayoutButtonBar();
    BrowCluster.LastPage();
    btnMonitor.SetDown(true);
    SelectPage(0);
    // The pause state is held by the services, not by the panel, so a newly opened panel has to
    // ask for it to show the right button.
    const bool paused = EntryClusterServices.Paused != nullptr && EntryClusterServices.Paused();
    btnStop.SetVisible(!paused);
    btnStart.SetVisible(paused);
    btnStart.SetDown(paused);
    if (connect && EntryClusterServices.Connect != nullptr) {
        EntryClusterServices.Connect();
        // SelectPage(0) above set the radios by the channels open before Connect, so they are set
        // once more.
        UpdateMonitorChoice();
    }
    SetConnected(AnyChannelOpen());
}

bool TEntryClusterPanel::AnyChannelOpen() const {
    for (int channel = 0; channel < 3; ++channel)
        if (EntryClusterServices.ChannelOpen != nullptr && EntryClusterServices.ChannelOpen(channel))
            return true;
    return false;
}

// Serves the button and both menu entries. The open channels decide between disconnecting and
// connecting, not the caption; afterwards the radios and lamp are set from the state really
// reached, so a failed attempt shows as such.
void TEntryClusterPanel::btnTrennenClick() {
    if (AnyChannelOpen()) {
        if (EntryClusterServices.Disconnect != nullptr) EntryClusterServices.Disconnect();
    } else if (EntryClusterServices.Connect != nullptr) {
        EntryClusterServices.Connect();
    }
    UpdateMonitorChoice();
    SetConnected(AnyChannelOpen());
}

// Shows the given state on lamp, label, menu and button. While connected, a lime lamp is left
// alone, so a repeated call does not cut the receive signal short.
void TEntryClusterPanel::SetConnected(bool connected) {
    // Green unless the lamp shows data just received; red without a channel.
    if (!connected)
        shapeTrennen.SetBrush(TBrush{clRed, bsSolid});
    else if (shapeTrennen.Brush().Color != clLime)
        shapeTrennen.SetBrush(TBrush{clGreen, bsSolid});
    labeltrennen.SetCaption(connected ? "verbunden" : "getrennt");
    menueclusterverbinden->Enabled = !connected;
    menueclustertrennen->Enabled = connected;
    const char* caption = connected ? "Trennen" : "Verbinden";
    // The caption doubles as the memory of the last state shown: a call without a change ends here
    // and leaves the radios untouched.
    if (btnTrennen.Caption() == caption) return;
    btnTrennen.SetCaption(caption);
    // A link that went down (or came up) elsewhere changes the channels to choose from.
    if (Opened) UpdateMonitorChoice();
}

void TEntryClusterPanel::LampReceived() {
    shapeTrennen.SetBrush(TBrush{clLime, bsSolid});
}

void TEntryClusterPanel::LampBackToGreen() {
    // Only the receive colour goes back: a link that went down meanwhile stays red.
    if (shapeTrennen.Brush().Color == clLime) shapeTrennen.SetBrush(TBrush{clGreen, bsSolid});
}

// Reports a line received on a channel. A channel whose radio is still disabled takes over even if
// another is checked: with Tel.1 chosen, the first line on channel 2 enables and checks Tel.2.
// Numbers above 2 are ignored, and that test must stand before the array access.
void TEntryClusterPanel::ChannelSeen(uint8_t channel) {
    TRadioButton* radios[] = {&rTNC, &rTel1, &rTel2};
    // An operator's choice stays; a channel is chosen when it is new or none is chosen yet.
    const bool chosen = rTNC.Checked() || rTel1.Checked() || rTel2.Checked();
    if (channel > 2 || (radios[channel]->Enabled() && chosen)) return;
    UpdatingMonitor = true;
    radios[channel]->SetEnabled(true);
    radios[channel]->SetChecked(true);
    UpdatingMonitor = false;
    // The monitor page now lists the lines of that channel.
    if (Opened && btnMonitor.Down())
        SelectPage(0);
    else
        UpdateMonitorChoice();
}

void TEntryClusterPanel::FirstPage() {
    if (!Opened) return;
    btnMonitor.SetDown(true);
    SelectPage(0);
}

void TEntryClusterPanel::btnStatistikClick() {
    if (!Opened || EntryClusterServices.CurrentLine == nullptr ||
        EntryClusterServices.EntityStatistics == nullptr)
        return;
    std::string line, call, iota, dxcc;
    char mode = 0;
    if (!EntryClusterServices.CurrentLine(BrowCluster, line, call, iota, dxcc, mode)) return;
    EntryClusterServices.EntityStatistics(dxcc);
}

// Works for the lists of keys 3 and 4. The frequency is parsed from the line, while call, IOTA and
// mode come from the service; a line without a readable frequency passes on 0.
void TEntryClusterPanel::BrowClusterBrowDoppelKlick() {
    const uint16_t key = BrowCluster.GetKeyNr();
    if (!Opened || (key != 3 && key != 4) || EntryClusterServices.CurrentLine == nullptr) return;
    std::string line, call, iota, dxcc;
    char mode = 0;
    if (!EntryClusterServices.CurrentLine(BrowCluster, line, call, iota, dxcc, mode)) return;
    TakeClusterSpotIntoEntry(Window, ClusterPanelSpotFrequency(line), call, iota, mode);
}

// Turns the small area into the ticker: its four sibling panels are hidden, the ticker fills the
// area, and a connection is made if the setup asks for one. Without an open channel the captions
// stay as they are. Layout variant 1 does without it.
void TEntryClusterPanel::btnLEClusterkleinClick() {
    TLogEingabeZX& w = Window;
    if (w.State.LayoutVariant == 1) return;
    for (TPanel* p : {&w.panelKleinFlagge, &w.panelKleinKarte, &w.panelKleinSat, &w.panelKleinLandInfo})
        p->SetVisible(false);
    w.panelKleinCluster.SetBounds(0, 0, w.panelKlein.Width(), w.panelKlein.Height());
    w.panelKleinCluster.SetParentColor(false);
    w.panelKleinCluster.SetColor(Rgb(231, 254, 224));
    w.panelKleinCluster.SetVisible(true);
    for (auto& label : lcluster)
        label->SetWidth(std::max(10, w.panelKlein.Width() - 4));
    const bool connect =
        EntryClusterServices.LoadSetupAutoConnect != nullptr && EntryClusterServices.LoadSetupAutoConnect();
    if (connect && EntryClusterServices.Connect != nullptr) EntryClusterServices.Connect();
    bool any = false;
    for (int channel = 0; channel < 3; ++channel)
        if (EntryClusterServices.ChannelOpen != nullptr && EntryClusterServices.ChannelOpen(channel))
            any = true;
    if (!any) return;
    lcluster[0]->SetCaption("Cluster auf Empfang...");
    bool all = false, dx = false, alarm = false;
    if (EntryClusterServices.TickerKinds != nullptr) EntryClusterServices.TickerKinds(all, dx, alarm);
    // Receiving everything outranks the single kinds. With no kind set, the function ends below
    // without a second line and keeps the first background colour.
    if (all) {
        lcluster[1]->SetCaption("warte auf Meldungen...");
        w.panelKleinCluster.SetColor(Rgb(251, 252, 208));
        return;
    }
    if (dx && alarm)
        lcluster[1]->SetCaption("warte auf DX+Alarm...");
    else if (dx)
        lcluster[1]->SetCaption("warte auf DX-Spots...");
    else if (alarm)
        lcluster[1]->SetCaption("warte auf Alarm-Spots...");
    else
        return;
    w.panelKleinCluster.SetColor(Rgb(252, 233, 226));
}

// Does nothing while the ticker is hidden. A panel colour of 0 keeps the present background; to
// get black a caller must set the top byte, as in 0xFF000000, which passes the test and is then
// masked off.
void TEntryClusterPanel::ShowTicker(const std::array<std::string, 6>& lines,
                                    const std::array<uint32_t, 6>& colours, uint32_t panelColour) {
    if (!Window.panelKleinCluster.Visible()) return;
    if (panelColour != 0) Window.panelKleinCluster.SetColor(static_cast<TColor>(panelColour & 0x00FFFFFF));
    for (size_t i = 0; i < lcluster.size(); ++i) {
        lcluster[i]->SetCaption(lines[i]);
        lcluster[i]->Font().SetColor(static_cast<TColor>(colours[i] & 0x00FFFFFF));
    }
}

int TEntryClusterPanel::BrowClusterBrowColWidths(int column) {
    if (!Opened) return 0;
    const bool source = EntryClusterServices.ShowSource != nullptr && EntryClusterServices.ShowSource();
    return EntryClusterPanelColumnWidth(BrowCluster.GetKeyNr(), column, source, EntryClusterColumnWidth);
}

// Saves the widths under the current key, without the fixed columns and the channel column. With
// one fixed column and the channel shown, saving starts at grid column 2. Columns the grid does
// not have are stored as 0, and the clamp keeps a width within 16 bits.
void TEntryClusterPanel::StoreColumnWidths() {
    if (!Opened || !BrowCluster.Engine) return;
    const uint16_t key = BrowCluster.GetKeyNr();
    if (key < 1 || key > 9) return;
    const bool source = EntryClusterServices.ShowSource != nullptr && EntryClusterServices.ShowSource();
    const TStringGrid& grid = BrowCluster.Grid;
    std::array<uint16_t, 10> widths{};
    const int first = grid.FixedCols() + (source && key != 1 && key != 9 ? 1 : 0);
    for (int i = 0; i < 10 && first + i < grid.ColCount(); ++i)
        widths[static_cast<size_t>(i)] =
            static_cast<uint16_t>(std::clamp(grid.ColWidths(first + i), 0, 65535));
    SaveEntryClusterColumnWidths(key, widths);
}

// Draws a cell by hand. The first data cell of a row starts with a colour code that applies to the
// whole row and is not shown: "2TNC" makes the row's text red and is itself drawn as the TNC
// picture, because "TNC" remains after the code is cut.
void TEntryClusterPanel::DrawCell(int column, int row, const TRect& rect) {
    TStringGrid& grid = BrowCluster.Grid;
    TCanvas& canvas = grid.Canvas();
    const std::string text = grid.Cells(column, row);
    if (row < grid.FixedRows()) {
        // The classic layout keeps the grid's own title row.
        if (!ColouredLayoutOption) return;
        const TColor back =
            BrowCluster.IsSortColumn(column) ? ShadeColor(ListHeaderColour, 50) : ListHeaderColour;
        canvas.Brush = TBrush{back, bsSolid};
        canvas.FillRect(rect);
        canvas.Font.Assign(grid.Font());
        canvas.Font.SetColor(ContrastTextColor(back));
        canvas.Brush.Style = bsClear;
        canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, text);
        return;
    }
    const bool current = row == grid.Row();
    canvas.Brush = TBrush{current ? clNavy : grid.Color(), bsSolid};
    canvas.FillRect(rect);
    const uint16_t key = Opened ? BrowCluster.GetKeyNr() : 1;
    const int c = column - grid.FixedCols();
    const bool source = EntryClusterServices.ShowSource != nullptr && EntryClusterServices.ShowSource();
    std::string shown = text;
    if (c == 0 && !shown.empty()) shown.erase(0, 1);
    const int l = rect.Left, t = rect.Top;
    // The channel column is drawn as a small picture within its 24 pixels. For "Tel1" the digit
    // behind the third character is added; another text leaves the cell with its background alone.
    if (c == 0 && source && key != 1 && key != 9) {
        if (shown == "TNC") {
            canvas.Pen = TPen{clGray, 1, psSolid};
            canvas.Brush = TBrush{clSilver, bsSolid};
            canvas.Rectangle(l + 1, t + 3, l + 19, t + 9);
            canvas.Brush = TBrush{clRed, bsSolid};
            canvas.FillRect({l + 3, t + 5, l + 6, t + 7});
            canvas.Brush = TBrush{clLime, bsSolid};
            for (int lx : {8, 11, 14})
                canvas.FillRect({l + lx, t + 5, l + lx + 2, t + 7});
        } else if (shown == "Tel1" || shown == "Tel2") {
            canvas.Brush = TBrush{clTeal, bsSolid};
            canvas.FillRect({l + 1, t + 2, l + 7, t + 8});
            canvas.FillRect({l + 11, t + 9, l + 17, t + 15});
            canvas.Pen = TPen{clBlue, 1, psSolid};
            canvas.MoveTo(l + 4, t + 8);
            canvas.LineTo(l + 4, t + 12);
            canvas.LineTo(l + 11, t + 12);
            canvas.Font.SetName("ARIAL");
            canvas.Font.SetSize(6);
            canvas.Font.SetStyle(TFontStyles{});
            canvas.Font.SetColor(clBlue);
            canvas.Brush.Style = bsClear;
            canvas.TextOut(l + 12, t, shown.substr(3));
        }
        return;
    }
    // The code is read from the row's first data cell, not from the cell being drawn, because the
    // other columns do not carry one.
    const std::string first = grid.Cells(grid.FixedCols(), row);
    const char code = first.empty() ? ' ' : first[0];
    TColor colour = clBlack;
    if (code == '2')
        colour = clRed;
    else if (code == '3')
        colour = clNavy;
    else if (code == '1')
        colour = clBlue;
    canvas.Font.Assign(grid.Font());
    // The current row has a navy background, so its text takes the grid's colour instead of the
    // code's, which could itself be navy.
    canvas.Font.SetColor(current ? grid.Color() : colour);
    canvas.Brush.Style = bsClear;
    canvas.TextRect(rect, l + 2, t, shown);
}

// Returns the page number plus 1, so that 0 can stand for a hidden area or no pressed button:
// Alarm, page 3, gives 4.
int TEntryClusterPanel::ShownPage() const {
    if (!Window.paneluntenrechtscluster.Visible()) return 0;
    const std::pair<const TSpeedButton*, int> order[] = {
        {&btnMonitor, 0}, {&btnAlarm, 3}, {&btnDXSpot, 2}, {&btnANN, 4}, {&btnTX, 1}};
    for (const auto& [button, page] : order)
        if (button->Down()) return page + 1;
    return 0;
}

void TEntryClusterPanel::ClusterWindowHidden() {
    btnClusterZoom.SetVisible(false);
    btnClusterzoom2.SetVisible(true);
    LayoutButtonBar();
    if (Opened) BrowCluster.Refresh();
}

// Asks without creating a panel, so a window whose cluster area was not used yet gives 0.
int EntryClusterShownPage(TLogEingabeZX& window) {
    const TEntryClusterPanel* panel = EntryClusterPanelOf(window, false);
    return panel != nullptr ? panel->ShownPage() : 0;
}

void EntryClusterWindowHidden(TLogEingabeZX& window) {
    if (TEntryClusterPanel* panel = EntryClusterPanelOf(window, false)) panel->ClusterWindowHidden();
}

// Finds the window's panel, or builds it when create is true. The returned pointer is not owned by
// the caller and ends with FreeEntryClusterPanel.
TEntryClusterPanel* EntryClusterPanelOf(TLogEingabeZX& window, bool create) {
    auto& panels = Panels();
    auto it = panels.find(&window);
    if (it != panels.end()) return it->second.get();
    if (!create) return nullptr;
    auto panel = std::make_unique<TEntryClusterPanel>(window);
    TEntryClusterPanel* result = panel.get();
    panels.emplace(&window, std::move(panel));
    // The panel goes before the window's controls do.
    auto previous = window.OnClose;
    window.OnClose = [&window, previous](TObject* sender, TCloseAction& action) {
        if (previous) previous(sender, action);
        // The earlier handler has run by now and may have set caNone; the window then stays open
        // and must keep its panel.
        if (action != caNone) FreeEntryClusterPanel(window);
    };
    return result;
}

void FreeEntryClusterPanel(TLogEingabeZX& window) {
    auto& panels = Panels();
    auto it = panels.find(&window);
    if (it == panels.end()) return;
    // Called while the panel is still registered, so the service can still reach it. It must not
    // free this window's panel itself, because the iterator is used right after.
    if (EntryClusterServices.WindowClosing != nullptr) EntryClusterServices.WindowClosing(window);
    panels.erase(it);
}

void InstallEntryClusterPanel() {
    // Runs for hiding as well: the first call creates the panel, but the list is not opened until
    // shown is true.
    TLogEingabeZX::ClusterPanelHook = [](TLogEingabeZX& window, bool shown) {
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, true);
        panel->Shown(shown);
    };
}
