// The routines behind every cluster browser: the row text of a line of the cluster line store
// "QVCI", the header and footer of each page, the page-to-key step (with the TNC's channel
// commands), deleting a page, pausing the display and asking for a text to send. The cluster
// window, the entry window's cluster panel and the contest logger's cluster panel drive their own
// browsers over QVCI with these.
//
// GUI thread only. The routines read and change the QVCI record buffer; ClusterPollLock keeps the
// receive path away while a page switch moves the browser.
#pragma once

#include "cluster/clusterrecs.h"

#include <array>
#include <cstdint>
#include <string>

class TkdBrow;
struct RowRec;

// ---- row text ----
// What the row of a QVCI record shows on a page (key 1..9) with or without the source column. The
// first character is the display code read by the cell painter (blank, '1'..'5').
std::string ClusterRowText(const TClusterLineRec& rec, uint16_t key, bool showSource);
// The parts of a DX line as the DX and Alarm pages show them: the spotter, the frequency as sent
// (digits, ',' and '.') and the comment.
struct TClusterSpotParts {
    std::string Spotter;
    std::string Frequency;
    std::string Comment;
};
TClusterSpotParts ClusterSplitSpotLine(const std::string& line);
// The frequency of a DX line in MHz as the spot transfer reads it: the first word behind the
// spotter, up to a double blank; 0 when there is none.
double ClusterSpotTransferMHz(const std::string& line);

// ---- header and footer ----
std::string ClusterBrowHeaderText(uint16_t key, bool wideLayout, TClusterChannel channel, bool showSource);
std::string ClusterBrowFooterText(uint16_t key, bool paused);

// ---- the shared browser routines ----
void ClusterBrowBuildRow(RowRec& row, TkdBrow& browser);
void ClusterBrowSetHeaderFooter(TkdBrow& browser, bool wideLayout, TClusterChannel channel);
void ClusterBrowInitSortList(TkdBrow& browser);
// The QVCI key of a page, with its key range; sends the TNC's channel commands when channel is 0.
int ClusterBrowSortList2Key(TkdBrow& browser, int page, std::string& lowKey, TClusterChannel channel,
                            std::string& highKey);
void ClusterBrowSelectPage(TkdBrow& browser, int page);
// Puts the browser on the newest line of its page (or refreshes it when the page is empty); true
// when that line is a DX spot, whose record is then in the QVCI buffer.
bool ClusterBrowShowNewestLine(TkdBrow& browser);
void ClusterBrowPause(TkdBrow& browser);
void ClusterBrowResume(TkdBrow& browser);
// Asks whether to empty the page the browser shows and empties it; true when it did.
bool ClusterBrowDeletePage(TkdBrow& browser, char txChannel);
// The question of that page ("... ?"), empty for a page that cannot be emptied.
std::string ClusterDeletePageQuestion(uint16_t key);
// Empties a page of QVCI without asking (the records stay, except on keys 1 and 7).
void ClusterEmptyPage(uint16_t key, char txChannel);

// ---- sending ----
// What the input line of the send dialog is asked with, and what it gives back.
struct TClusterTextAsk {
    std::string Caption;
    std::string Hint; // shown under the line; empty for none
    std::string Text; // proposal in, the typed text out
    bool MacroButton = true;
};
// Result of the input dialog: 1 OK, 2 cancel, 6 the macro button.
constexpr int ClusterAskOk = 1;
constexpr int ClusterAskMacro = 6;
// The input line window; while missing, nothing is asked and nothing sent.
inline int (*ClusterAskTextHook)(TClusterTextAsk& ask) = nullptr;
// The macro window for a channel.
inline void (*ShowClusterMacrosHook)(TClusterChannel channel) = nullptr;
// The cluster setup dialog on a tab page; the page the dialog ended on comes back.
inline void (*ShowClusterSetupHook)(int& page) = nullptr;

// The text as ClusterAskSendText sends it after OK: a blank for an empty text, "ESC" in front of a
// TNC command, CR LF behind a telnet text. lastText takes a plain text, cut to maxLen.
std::string ClusterTextToSend(const std::string& typed, bool isCommand, TClusterChannel channel,
                              std::string& lastText, int maxLen);
void ClusterAskSendText(TkdBrow& browser, bool isCommand, std::string& lastText, TClusterChannel channel,
                        int maxLen);
// A text of the cluster window's own input line as it is sent: a leading "esc" in any case becomes
// "ESC", telnet texts get CR LF.
std::string ClusterPanelTextToSend(const std::string& typed, TClusterChannel channel);
void OpenClusterSetup(int& page);

// ---- column widths of the cluster window's pages (program setup record) ----
// The stored width of data column 1..10 of key 2..8; 0 for none.
uint16_t ClusterColumnWidth(uint16_t key, int column);
// Stores the widths of one key and rewrites the setup record; false when it cannot be written.
bool SaveClusterColumnWidths(uint16_t key, const std::array<uint16_t, 10>& widths);
