// The DX-cluster page of the WAG logging window: the lower area shows either the contest log or a
// browser over the cluster line store "QVCI" with the monitor, TX and DX pages, pause and resume, and
// a one-line field for cluster or TNC commands. The page only reads and sends; no spot goes into the
// entry line.
//
// The cluster subsystem is not linked into the contest windows: the page reaches it through the
// services below, which the program installs (contest/waglogwinlink.h). While one is missing its step
// does nothing. The handlers of the page are members of TContestLogWAG (wagclusterpage.cpp).
#pragma once

#include <string>

class TkdBrow;
struct RowRec;

struct TWagClusterServices {
    void (*BuildRow)(RowRec& row, TkdBrow& browser) = nullptr;
    void (*SetHeaderFooter)(TkdBrow& browser) = nullptr;
    void (*InitSortList)(TkdBrow& browser) = nullptr;
    // The QVCI key of a page with its range.
    int (*SortList2Key)(TkdBrow& browser, int page, std::string& lowKey, std::string& highKey) = nullptr;
    // 0 monitor, 1 sent lines, 2 DX spots.
    void (*SelectPage)(TkdBrow& browser, int page) = nullptr;
    void (*Pause)(TkdBrow& browser) = nullptr;
    void (*Resume)(TkdBrow& browser) = nullptr;
    bool (*Paused)() = nullptr;
    // Reads the cluster setup and applies its filters when no channel is active.
    void (*LoadSetup)() = nullptr;
    void (*Connect)() = nullptr;
    void (*Disconnect)() = nullptr;
    // Sends one line to the TNC channel (marked and stored); a leading "ESC" becomes the escape.
    void (*SendText)(const std::string& text) = nullptr;
    // The options of the cluster views: keep the link when a view closes, connect a view when it
    // opens.
    bool KeepLink = false;
    bool AutoConnect = false;
};
extern TWagClusterServices WagClusterServices;

// The text of the command field as it is sent: a leading "esc" in any case becomes "ESC", the rest
// stays exactly as typed.
std::string WagClusterTextToSend(const std::string& typed);
// The colour code of a cluster row (its first character): 1 or '1' a DX line (blue), 2 or '2' red,
// 3 or '3' navy; 0 for the rest (black).
int WagClusterRowColourCode(const std::string& firstCell);
