// The cluster side of the WAG logging window's cluster page: fills its services with the cluster's
// routines and installs the window as the module window's WAG logger. Included only by the program,
// which links both the contest windows and the cluster.
#pragma once

#include "cluster/clusteralarm.h"
#include "cluster/clusterbrowser.h"
#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "contest/wagclusterpage.h"
#include "contest/waglogwin.h"

// The WAG logger's cluster page in the link's hooks: it follows new lines, and its page counts when
// no other cluster view is there.
namespace WagClusterHooks {
inline void (*PreviousRefresh)() = nullptr;
inline uint8_t (*PreviousCurrentPage)() = nullptr;

inline TkdBrow* ShownBrowser() {
    TContestLogWAG* w = ContestLogWAGWindow;
    return w != nullptr && w->ClusterOpened && w->ClusterShown() && w->BrowCluster.Engine ? &w->BrowCluster
                                                                                          : nullptr;
}

inline void Refresh() {
    if (TkdBrow* browser = ShownBrowser(); browser != nullptr && browser->Showing())
        ClusterBrowShowNewestLine(*browser);
    if (PreviousRefresh != nullptr) PreviousRefresh();
}

inline uint8_t CurrentPage() {
    const bool window = ClusterWindowExistsHook != nullptr && ClusterWindowExistsHook();
    if (TkdBrow* browser = ShownBrowser(); !window && browser != nullptr)
        return static_cast<uint8_t>(browser->GetKeyNr());
    return PreviousCurrentPage != nullptr ? PreviousCurrentPage() : 1;
}
} // namespace WagClusterHooks

inline void InstallWagContestLogHooks() {
    InstallWagContestLogWindow();
    TWagClusterServices& s = WagClusterServices;
    s.BuildRow = ClusterBrowBuildRow;
    s.SetHeaderFooter = [](TkdBrow& browser) { ClusterBrowSetHeaderFooter(browser, false, 0); };
    s.InitSortList = ClusterBrowInitSortList;
    s.SortList2Key = [](TkdBrow& browser, int page, std::string& lowKey, std::string& highKey) {
        return ClusterBrowSortList2Key(browser, page, lowKey, 0, highKey);
    };
    s.SelectPage = ClusterBrowSelectPage;
    s.Pause = ClusterBrowPause;
    s.Resume = ClusterBrowResume;
    s.Paused = [] { return ClusterPaused; };
    // Read only while no channel is active, so a running link keeps its filters.
    s.LoadSetup = [] {
        if (!ClusterPortOpen[0] && !ClusterPortOpen[1] && !ClusterPortOpen[2] && !ClusterPortOpen[3])
            ClusterLoadSetup(false);
    };
    s.Connect = ClusterConnect;
    s.Disconnect = [] { ClusterDisconnect(false); };
    s.SendText = [](const std::string& text) { ClusterSendText(text, true, true, 0); };
    ChainClusterHook(ClusterRefreshBrowsersHook, WagClusterHooks::PreviousRefresh, &WagClusterHooks::Refresh);
    ChainClusterHook(ClusterCurrentPageHook, WagClusterHooks::PreviousCurrentPage,
                     &WagClusterHooks::CurrentPage);
}
