// What the operator hears and sees of the parser's decisions outside the browsers: the alarm
// sounds, the ring of spot markers of the cluster map, the six-line ticker of the entry window's
// cluster panel, and the refresh that moves the open cluster browsers to the newest line.
//
// GUI thread only. The windows that show these (cluster window, entry window's cluster panel, WAG
// logger) install the hooks below; while a hook is missing its part shows nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Plays one alarm sound: the first flag set in the order Iota, Ann, Wwv, Spy, Talk, Ok names it;
// with none, the band sound of the DX line in the QVCI buffer ("ok" for other lines). Nothing while
// the alarm sounds are off. The names come from a fixed list, never from a received line.
void PlayClusterAlarm(bool ok, bool iota, bool ann, bool wwv, bool spy, bool talk);
// The file name PlayClusterAlarm plays for those flags and that line (band code, DX line).
std::string ClusterAlarmFileName(bool ok, bool iota, bool ann, bool wwv, bool spy, bool talk, bool isDx,
                                 char bandCode, bool voice);

// ---- spot markers ----
struct ClusterSpotRingEntry {
    uint16_t X = 0; // 0: free
    uint16_t Y = 0;
    int32_t Time = 0; // CentisecondsOfDay when plotted
    uint8_t Kind = 0; // non-zero: alarm spot
    int32_t SeqNo = 0;
};
constexpr int ClusterSpotRingSize = 100;
extern std::array<ClusterSpotRingEntry, ClusterSpotRingSize> ClusterSpotRing;

// The local time of day in hundredths of a second.
int32_t CentisecondsOfDay();
// Expires, compacts and adds one entry (the ring steps 4 to 7). lifetimeMinutes 0 counts as 15.
void ClusterRingAdd(uint16_t x, uint16_t y, int32_t now, bool kind, int32_t seqNo, uint8_t lifetimeMinutes);
// The number of filled entries.
int ClusterRingCount();

// The cluster window's map: true when its panel is visible, map view 8 has an image and the point
// (longitude east, latitude north positive) lies on it; then its pixel in the panel, where the map
// as drawn shows that point. Nothing is plotted otherwise.
extern bool (*ClusterMapPointHook)(double longitude, double latitude, int& x, int& y);
// Rebuilds the markers of the cluster window from ClusterSpotRing.
extern void (*ClusterDrawSpotMarkersHook)();
// Plots the DX spot of the QVCI buffer at ClusterDxLocator.
void PlotClusterSpot(bool kind);

// ---- ticker ----
extern std::array<std::string, 6> ClusterTickerLines; // [0] oldest .. [5] newest
extern std::array<uint32_t, 6> ClusterTickerColours;  // colours (red in the low byte)
// Shows the ticker on the entry window's cluster panel when it is showing; the waiting texts
// follow as the two first lines when given, and panelColour (when non-zero) colours the panel.
extern void (*ClusterShowTickerHook)(const std::array<std::string, 6>& lines,
                                     const std::array<uint32_t, 6>& colours, uint32_t panelColour);
// The third ticker column of a DX line and the whole line 6, from the QVCI buffer.
std::string ClusterTickerLineOf(char isDx, const std::string& line, const std::string& call, int32_t spotTime,
                                const std::string& iotaRef, const std::string& dxccPrefix, uint8_t order);
void ClusterShowAlarmLine();
void ClusterClearTicker();

// ---- views ----
extern bool ClusterPaused;
// Moves the open cluster browsers to the newest line of their page.
extern void (*ClusterRefreshBrowsersHook)();
void ClusterRefreshViews(bool alarmSeen);
// The QVCI key shown by the visible cluster browser; 1 when there is none.
extern uint8_t (*ClusterCurrentPageHook)();
uint8_t ClusterCurrentPage();
