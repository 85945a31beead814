// The cluster side of the entry window's cluster panel: fills its services with the cluster's
// routines. Included only by the program, which links both the entry window and the cluster.
#pragma once

#include "cluster/clusteralarm.h"
#include "cluster/clusterbrowser.h"
#include "cluster/clusterdialoghooks.h"
#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "cluster/clusterwin.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "entry/clusterpanel.h"
#include "entry/logeingabe.h"

// The entry window's panel in the link's hooks: it follows the link as the cluster window does.
namespace EntryClusterHooks {
// The hooks that were set before the panel's own, null where there was none. The functions below
// call them too, so that the panel joins the earlier listeners instead of replacing them.
inline bool (*PreviousLamp)(TClusterLamp lamp) = nullptr;
inline void (*PreviousChannelSeen)(TClusterChannel channel) = nullptr;
inline void (*PreviousFirstPage)() = nullptr;
inline void (*PreviousRefresh)() = nullptr;
inline uint8_t (*PreviousCurrentPage)() = nullptr;

// Looked up again at each event, because the entry window may come and go while the hooks stay
// set; null when there is no entry window.
inline TEntryClusterPanel* Panel() {
    return LogEingabeZX != nullptr ? EntryClusterPanelOf(*LogEingabeZX, false) : nullptr;
}

// True when an earlier listener or the panel took the lamp. ClusterSupervise relies on this
// answer: with no port open, only a true result makes it clear the started flags and stop the poll
// timer.
inline bool Lamp(TClusterLamp lamp) {
    bool any = PreviousLamp != nullptr && PreviousLamp(lamp);
    if (TEntryClusterPanel* panel = Panel()) {
        switch (lamp) {
        case TClusterLamp::Received:
            panel->LampReceived();
            break;
        case TClusterLamp::BackToGreen:
            panel->LampBackToGreen();
            break;
        case TClusterLamp::Connected:
        case TClusterLamp::Disconnected:
            panel->SetConnected(lamp == TClusterLamp::Connected);
            break;
        }
        any = true;
    }
    return any;
}

inline void ChannelSeen(TClusterChannel channel) {
    if (TEntryClusterPanel* panel = Panel()) panel->ChannelSeen(channel);
    if (PreviousChannelSeen != nullptr) PreviousChannelSeen(channel);
}

inline void FirstPage() {
    if (TEntryClusterPanel* panel = Panel()) panel->FirstPage();
    if (PreviousFirstPage != nullptr) PreviousFirstPage();
}

inline void Refresh() {
    // A panel that is closed or whose browser is not showing is left alone; otherwise its browser
    // jumps to the newest line of its page.
    if (TEntryClusterPanel* panel = Panel();
        panel != nullptr && panel->Opened && panel->BrowCluster.Showing())
        ClusterBrowShowNewestLine(panel->BrowCluster);
    if (PreviousRefresh != nullptr) PreviousRefresh();
}

// The cluster window's page comes first; without it the panel's.
inline uint8_t CurrentPage() {
    // The panel's page counts only while no cluster window exists and the panel's browser has its
    // engine. In the other cases the earlier hook answers, and page 1 stands when there is none.
    const bool window = ClusterWindowExistsHook != nullptr && ClusterWindowExistsHook();
    if (TEntryClusterPanel* panel = Panel();
        !window && panel != nullptr && panel->Opened && panel->BrowCluster.Engine)
        return static_cast<uint8_t>(panel->BrowCluster.GetKeyNr());
    return PreviousCurrentPage != nullptr ? PreviousCurrentPage() : 1;
}
} // namespace EntryClusterHooks

// Fills the service table first, then installs the panel that works with it, and last chains the
// panel into the link's hooks.
inline void InstallEntryClusterServices() {
    TEntryClusterServices& s = EntryClusterServices;
    s.BuildRow = ClusterBrowBuildRow;
    // The panel has no room for the wide header, so false is fixed here for the layout.
    s.SetHeaderFooter = [](TkdBrow& browser, uint8_t channel) {
        ClusterBrowSetHeaderFooter(browser, false, channel);
    };
    s.InitSortList = ClusterBrowInitSortList;
    s.SortList2Key = [](TkdBrow& browser, int page, std::string& lowKey, uint8_t channel,
                        std::string& highKey) {
        return ClusterBrowSortList2Key(browser, page, lowKey, channel, highKey);
    };
    s.SelectPage = ClusterBrowSelectPage;
    s.Pause = ClusterBrowPause;
    s.Resume = ClusterBrowResume;
    s.Paused = [] { return ClusterPaused; };
    // The last argument cuts the text remembered for the next proposal to 255 characters.
    s.AskSendText = [](TkdBrow& browser, bool isCommand, std::string& lastText, uint8_t channel) {
        ClusterAskSendText(browser, isCommand, lastText, channel, 255);
    };
    s.OpenSetup = OpenClusterSetup;
    s.ClearTicker = ClusterClearTicker;
    // The setup has to be loaded first, as the flag is read from the settings it fills.
    s.LoadSetupAutoConnect = [] {
        ClusterLoadSetup(true);
        return ClusterSettings.StartAutomatically;
    };
    // Channels and port flags are numbered differently: channel 0 is open when either serial
    // component is (flags 0 and 1), channel 1 uses flag 2, and any other number is answered with
    // flag 3.
    s.ChannelOpen = [](int channel) {
        if (channel == 0) return ClusterPortOpen[0] || ClusterPortOpen[1];
        return channel == 1 ? ClusterPortOpen[2] : ClusterPortOpen[3];
    };
    s.Connect = ClusterConnect;
    // False closes the telnet connections along with the TNC.
    s.Disconnect = [] { ClusterDisconnect(false); };
    s.ShowSource = [] { return ClusterSettings.ShowSource; };
    s.TickerKinds = [](bool& all, bool& dx, bool& alarm) {
        all = ClusterSettings.TickerMonitor;
        dx = ClusterSettings.TickerDx;
        alarm = ClusterSettings.TickerAlarm;
    };
    s.ShowClusterWindow = [](TForm& caller) { ShowClusterWindow(&caller); };
    s.EntityStatistics = ShowClusterEntityStatistics;
    s.CurrentLine = [](TkdBrow& browser, std::string& line, std::string& call, std::string& iota,
                       std::string& dxcc, char& modeClass) {
        // Without a line store or a current record the answer is false and the caller's strings
        // stay as they were.
        if (ClusterSpotFile == nullptr || browser.FetchCurrent() != 0) return false;
        // The fields are copied out because the record buffer is shared: the next line received or
        // stored overwrites it.
        const TClusterLineRec& rec = ClusterLineBuffer();
        line = GetShortStr(rec.Line, 80);
        call = GetShortStr(rec.Call, 11);
        iota = GetShortStr(rec.IotaRef, 6);
        dxcc = GetShortStr(rec.DxccPrefix, 6);
        modeClass = rec.ModeClass;
        return true;
    };
    // The ticker of the small cluster area, and the spot transfer of the cluster window.
    ClusterShowTickerHook = [](const std::array<std::string, 6>& lines,
                               const std::array<uint32_t, 6>& colours, uint32_t panelColour) {
        if (LogEingabeZX == nullptr) return;
        if (TEntryClusterPanel* panel = EntryClusterPanelOf(*LogEingabeZX, false))
            panel->ShowTicker(lines, colours, panelColour);
    };
    TClusterBrow::SpotToEntryHook = [](TForm& entryWindow, const TClusterSpotTransfer& spot) {
        // The window arrives as a plain form; one that is not the entry window is passed over and
        // the spot is dropped.
        if (auto* window = dynamic_cast<TLogEingabeZX*>(&entryWindow))
            TakeClusterSpotIntoEntry(*window, spot.FreqMHz, spot.Call, spot.IotaRef, spot.ModeClass);
    };
    InstallEntryClusterPanel();
    using namespace EntryClusterHooks;
    // Each call hands over the hook, the place for its predecessor and the panel's function, so
    // the predecessor and the function must belong to the same hook.
    ChainClusterHook(ClusterLampHook, PreviousLamp, &Lamp);
    ChainClusterHook(ClusterChannelSeenHook, PreviousChannelSeen, &ChannelSeen);
    ChainClusterHook(ClusterBrowsersFirstPageHook, PreviousFirstPage, &FirstPage);
    ChainClusterHook(ClusterRefreshBrowsersHook, PreviousRefresh, &Refresh);
    ChainClusterHook(ClusterCurrentPageHook, PreviousCurrentPage, &CurrentPage);
}
