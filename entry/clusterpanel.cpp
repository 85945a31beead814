#include "entry/clusterpanel.h"

#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"

#include <algorithm>
#include <map>

TEntryClusterServices EntryClusterServices;

namespace {

std::map<TLogEingabeZX*, std::unique_ptr<TEntryClusterPanel>>& Panels() {
    static std::map<TLogEingabeZX*, std::unique_ptr<TEntryClusterPanel>> panels;
    return panels;
}

constexpr int TitleHeight = 20;
constexpr int BarHeight = 30;

// The text after the first occurrence of what, or empty.
bool After(const std::string& text, const std::string& what, std::string& rest) {
    const size_t at = text.find(what);
    if (at == std::string::npos) return false;
    rest = text.substr(at + what.size());
    return true;
}

TColor Rgb(int r, int g, int b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

} // namespace

double ClusterPanelSpotFrequency(const std::string& line) {
    std::string text = UpperCaseDe(line);
    std::string rest;
    if (After(text, "DX DE", rest)) text = TrimWhite(rest);
    std::string freq;
    if (!After(text, ":  ", freq) && !After(text, ": ", freq)) return 0;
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
    BrowCluster.OnSortList2Key = [this](int page, std::string& lo, std::string& hi) {
        if (page == 0 && (rTel1.Enabled() || rTel2.Enabled())) page = 7;
        if (EntryClusterServices.SortList2Key == nullptr) return page + 1;
        return EntryClusterServices.SortList2Key(BrowCluster, page, lo, MonitorChannel(), hi);
    };
    BrowCluster.OnBrowDoppelKlick = [this] { BrowClusterBrowDoppelKlick(); };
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
        const int width = p.Page == 1 ? 30 : 62;
        p.Button->SetBounds(left, 3, width, 24);
        left += width + 2;
        const int page = p.Page;
        p.Button->OnClick = [this, page](TObject*) { SelectPage(page); };
    }
    btnStop.SetName("btnStop");
    btnStop.SetCaption("Stop");
    btnStart.SetName("btnStart");
    btnStart.SetCaption("Start");
    btnStart.SetGroupIndex(8);
    btnStart.SetAllowAllUp(true);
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
            if (UpdatingMonitor) return;
            SelectPage(7);
            const bool tnc = radio == &rTNC;
            btnTX.SetVisible(tnc);
            btnCmd.SetVisible(!tnc);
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
    for (TSpeedButton* zoom : {&btnClusterZoom, &btnClusterzoom2}) {
        zoom->SetCaption("Zoom");
        zoom->OnClick = [this](TObject*) {
            if (EntryClusterServices.ShowClusterWindow != nullptr)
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
        label->SetBounds(2, 2 + static_cast<int>(i) * 13, 300, 13);
    }
    window.btnKleinCluster.OnClick = [this](TObject*) { btnLEClusterkleinClick(); };

    auto previous = window.paneluntenrechtscluster.OnResize;
    window.paneluntenrechtscluster.OnResize = [this, previous](TObject* sender) {
        if (previous) previous(sender);
        LayoutButtonBar();
    };
    (void)s;
    LayoutButtonBar();
}

TEntryClusterPanel::~TEntryClusterPanel() {
    Window.paneluntenrechtscluster.OnResize = nullptr;
    Window.btnKleinCluster.OnClick = nullptr;
}

void TEntryClusterPanel::LayoutButtonBar() {
    TPanel& host = Window.paneluntenrechtscluster;
    const int w = host.Width(), h = host.Height();
    Window.panelClusteroben.SetBounds(0, 0, w, TitleHeight);
    BrowCluster.SetBounds(0, TitleHeight, w, std::max(0, h - TitleHeight - BarHeight));
    panelClusterunten.SetBounds(0, std::max(0, h - BarHeight), w, BarHeight);
    panelClusterSchalter.SetBounds(0, 0, w, BarHeight);
    beveluntenCluster.SetBounds(0, 0, w, 2);
    btnClusterZoom.SetBounds(w - 2 - 40, 3, 40, 24);
    btnClusterzoom2.SetBounds(w - 2 - 40, 3, 40, 24);
    btnSetup.SetBounds(btnClusterZoom.Left() - 2 - 56, 3, 56, 24);
    btnStatistik.SetBounds(btnSetup.Left() - 64, 3, 64, 24);
    btnText.SetBounds(btnSetup.Left() - 44, 3, 44, 24);
    btnCmd.SetBounds(btnText.Left() - 44, 3, 44, 24);
    // The page buttons end at 2 + 4 x 64 + 32; the rest follows them.
    const int start = btnANN.Left() + btnANN.Width() + 4;
    btnStop.SetBounds(start, 3, 40, 24);
    btnStart.SetBounds(start, 3, 40, 24);
    btnTrennen.SetBounds(start + 44, 3, 65, 24);
    int left = btnTrennen.Left() + btnTrennen.Width() + 5;
    for (TRadioButton* r : {&rTNC, &rTel1, &rTel2}) {
        r->SetBounds(left, 6, 48, 18);
        left += 52;
    }
}

uint8_t TEntryClusterPanel::MonitorChannel() const {
    if (rTel2.Checked()) return 2;
    if (rTel1.Checked()) return 1;
    return 0;
}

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
}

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
        if (BrowCluster.GetKeyNr() == 9) SelectPage(0);
        return;
    }
    UpdatingMonitor = true;
    TRadioButton* radios[3] = {&rTNC, &rTel1, &rTel2};
    for (int i = 0; i < 3; ++i) {
        const bool was = radios[i]->Checked();
        radios[i]->SetChecked(false);
        radios[i]->SetEnabled(open(i));
        if (open(i) && was) radios[i]->SetChecked(true);
    }
    if (rTel1.Checked() || rTel2.Checked()) {
        btnCmd.SetVisible(true);
        btnTX.SetVisible(false);
    } else {
        btnCmd.SetVisible(false);
        if (rTNC.Enabled()) rTNC.SetChecked(true);
        btnTX.SetVisible(true);
    }
    UpdatingMonitor = false;
}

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
    const bool paused = EntryClusterServices.Paused != nullptr && EntryClusterServices.Paused();
    btnStop.SetVisible(!paused);
    btnStart.SetVisible(paused);
    btnStart.SetDown(paused);
    if (connect && EntryClusterServices.Connect != nullptr) {
        EntryClusterServices.Connect();
        UpdateMonitorChoice();
    }
}

void TEntryClusterPanel::btnTrennenClick() {
    bool any = false;
    for (int channel = 0; channel < 3; ++channel)
        if (EntryClusterServices.ChannelOpen != nullptr && EntryClusterServices.ChannelOpen(channel))
            any = true;
    if (any) {
        if (EntryClusterServices.Disconnect != nullptr) EntryClusterServices.Disconnect();
    } else if (EntryClusterServices.Connect != nullptr) {
        EntryClusterServices.Connect();
    }
    UpdateMonitorChoice();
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

void TEntryClusterPanel::BrowClusterBrowDoppelKlick() {
    const uint16_t key = BrowCluster.GetKeyNr();
    if (!Opened || (key != 3 && key != 4) || EntryClusterServices.CurrentLine == nullptr) return;
    std::string line, call, iota, dxcc;
    char mode = 0;
    if (!EntryClusterServices.CurrentLine(BrowCluster, line, call, iota, dxcc, mode)) return;
    TakeClusterSpotIntoEntry(Window, ClusterPanelSpotFrequency(line), call, iota, mode);
}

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

void TEntryClusterPanel::ShowTicker(const std::array<std::string, 6>& lines,
                                    const std::array<uint32_t, 6>& colours, uint32_t panelColour) {
    if (!Window.panelKleinCluster.Visible()) return;
    if (panelColour != 0) Window.panelKleinCluster.SetColor(static_cast<TColor>(panelColour & 0x00FFFFFF));
    for (size_t i = 0; i < lcluster.size(); ++i) {
        lcluster[i]->SetCaption(lines[i]);
        lcluster[i]->Font().SetColor(static_cast<TColor>(colours[i] & 0x00FFFFFF));
    }
}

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
        Panels().erase(&window);
    };
    return result;
}

void InstallEntryClusterPanel() {
    TLogEingabeZX::ClusterPanelHook = [](TLogEingabeZX& window, bool shown) {
        TEntryClusterPanel* panel = EntryClusterPanelOf(window, true);
        panel->Shown(shown);
    };
}
