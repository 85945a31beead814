/*
 * Turns the cluster line held in the line buffer into a sound, a map marker, a ticker line and a
 * refresh of the browsers, as ClusterSettings allows. Callers must therefore call in while the
 * buffer still holds the line they mean. A spot passes from its locator through the map hook into
 * the ring, and then the markers are redrawn; a ticker line is formatted, pushed in at the bottom
 * and handed to the ticker hook. Ring, ticker lines and pause flag are globals shared with the
 * windows, and each hook is tested before it is called.
 */
#include "cluster/clusteralarm.h"

#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "components/locator.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "platform/os/osclock.h"
#include "platform/sound/sound.h"

#include <cmath>

// ClusterRingAdd leaves the filled entries at the front, oldest first, with the free ones behind
// them.
std::array<ClusterSpotRingEntry, ClusterSpotRingSize> ClusterSpotRing{};
std::array<std::string, 6> ClusterTickerLines;
std::array<uint32_t, 6> ClusterTickerColours{};
// Set by ClusterRefreshViews after an alarm; nothing in this file clears it.
bool ClusterPaused = false;
bool (*ClusterMapPointHook)(double longitude, double latitude, int& x, int& y) = nullptr;
void (*ClusterDrawSpotMarkersHook)() = nullptr;
void (*ClusterShowTickerHook)(const std::array<std::string, 6>& lines, const std::array<uint32_t, 6>& colours,
                              uint32_t panelColour) = nullptr;
void (*ClusterRefreshBrowsersHook)() = nullptr;
uint8_t (*ClusterCurrentPageHook)() = nullptr;

namespace {

constexpr uint32_t ColourRed = 0x000000FF;
constexpr uint32_t ColourBlue = 0x00FF0000;
constexpr uint32_t ColourNavy = 0x00800000;
constexpr uint32_t ColourBlack = 0;

// A palette-relative RGB colour, red in the low byte.
constexpr uint32_t PaletteRgb(uint32_t r, uint32_t g, uint32_t b) {
    // PaletteRgb(252, 233, 226) gives 0x02E2E9FC. The top byte keeps even black non-zero, so it
    // still counts as a given panel colour.
    return 0x02000000u | r | (g << 8) | (b << 16);
}

bool HasOpenChannel() {
    for (bool started : ClusterChannelStarted)
        if (started) return true;
    return false;
}

} // namespace

// The order of the tests is the priority: Talk and Ok together give talk.wav, and Ok on a DX line
// gives ok.wav, not the band sound.
std::string ClusterAlarmFileName(bool ok, bool iota, bool ann, bool wwv, bool spy, bool talk, bool isDx,
                                 char bandCode, bool voice) {
    std::string name;
    if (iota)
        name = "IOTA";
    else if (ann)
        name = "ann";
    else if (wwv)
        name = "wwv";
    else if (spy)
        name = "rr";
    else if (talk)
        name = "talk";
    else if (ok)
        name = "ok";
    else if (!isDx)
        name = "ok";
    else {
        static const char* bands[] = {"dx160", "dx80", "dx40", "dx30", "dx20",
                                      "dx17",  "dx15", "dx12", "dx10"};
        // Code 'c' is index 2 and gives dx40, with voice dx40_voice.wav. The range test keeps the
        // index within the nine names; other codes, zero included, fall back to dx.
        name = bandCode >= 'a' && bandCode <= 'i' ? bands[bandCode - 'a'] : "dx";
    }
    if (voice) name += "_voice";
    return name + ".wav";
}

void PlayClusterAlarm(bool ok, bool iota, bool ann, bool wwv, bool spy, bool talk) {
    if (!ClusterSettings.AlarmSoundOn) return;
    bool isDx = false;
    char band = 0;
    // Without a buffer the line counts as no DX line, so a call with no flag set plays the ok
    // sound.
    if (ClusterSpotBuffer != nullptr) {
        isDx = ClusterLineBuffer().IsDx == 'J';
        band = ClusterLineBuffer().BandCode;
    }
    PlaySoundFile(ClusterAlarmFileName(ok, iota, ann, wwv, spy, talk, isDx, band, ClusterSettings.AlarmVoice),
                  true);
}

// 13:30:15.250 gives 4,861,525. The count starts again from 0 at midnight.
int32_t CentisecondsOfDay() {
    const TOsLocalTime t = OsLocalTime();
    return t.Hour * 360000 + t.Minute * 6000 + t.Second * 100 + t.Millisecond / 10;
}

void ClusterRingAdd(uint16_t x, uint16_t y, int32_t now, bool kind, int32_t seqNo, uint8_t lifetimeMinutes) {
    // Ten minutes are 60,000 hundredths, so a spot plotted at 4,000,000 goes once now is past
    // 4,060,000. The lifetime of this call is applied to all entries, not just the new one.
    const int32_t lifetime = (lifetimeMinutes == 0 ? 15 : lifetimeMinutes) * 6000;
    for (ClusterSpotRingEntry& e : ClusterSpotRing)
        if (e.X != 0 && now - e.Time > lifetime) e = ClusterSpotRingEntry{};
    size_t filled = 0;
    // Closes the gaps in place. The write position never passes the read position, so no unread
    // entry is overwritten and the order of age is kept.
    for (const ClusterSpotRingEntry& e : ClusterSpotRing)
        if (e.X != 0) ClusterSpotRing[filled++] = e;
    // After the move the tail still holds old copies, which would otherwise be drawn and counted
    // twice.
    for (size_t i = filled; i < ClusterSpotRing.size(); ++i)
        ClusterSpotRing[i] = ClusterSpotRingEntry{};
    // With all 100 places taken, moving everything down by one drops the oldest entry and frees
    // the last place.
    if (filled == ClusterSpotRing.size()) {
        for (size_t i = 1; i < ClusterSpotRing.size(); ++i)
            ClusterSpotRing[i - 1] = ClusterSpotRing[i];
        filled = ClusterSpotRing.size() - 1;
    }
    ClusterSpotRing[filled] = ClusterSpotRingEntry{x, y, now, static_cast<uint8_t>(kind ? 1 : 0), seqNo};
}

int ClusterRingCount() {
    int count = 0;
    for (const ClusterSpotRingEntry& e : ClusterSpotRing)
        if (e.X != 0) ++count;
    return count;
}

void PlotClusterSpot(bool kind) {
    if (ClusterDxLocator.empty() || ClusterMapPointHook == nullptr || ClusterSpotBuffer == nullptr) return;
    TLocatorCoords coords;
    if (!LocatorToCoords(ClusterDxLocator, coords, false)) return;
    // The letter alone decides the sign: 74.0 and -74.0 with 'W' both become -74.0.
    const double longitude =
        coords.EastWest == 'W' ? -std::fabs(coords.Longitude) : std::fabs(coords.Longitude);
    const double latitude =
        coords.NorthSouth == 'S' ? -std::fabs(coords.Latitude) : std::fabs(coords.Latitude);
    // The map's own projection and bounds: its lower edge is no equator mirror of its upper one.
    int px = 0, py = 0;
    if (!ClusterMapPointHook(longitude, latitude, px, py)) return;
    // Column 0 is refused because X 0 marks a free ring entry, while row 0 is allowed. The upper
    // limit is what the ring's 16-bit fields can hold.
    if (px < 1 || py < 0 || px > 65535 || py > 65535) return;
    // Writes the default back into the settings, so it stays there after this call.
    if (ClusterSettings.MapMinutes == 0) ClusterSettings.MapMinutes = 15;
    ClusterRingAdd(static_cast<uint16_t>(px), static_cast<uint16_t>(py), CentisecondsOfDay(), kind,
                   ClusterLineBuffer().SeqNo, ClusterSettings.MapMinutes);
    if (ClusterDrawSpotMarkersHook != nullptr) ClusterDrawSpotMarkersHook();
}

std::string ClusterTickerLineOf(char isDx, const std::string& line, const std::string& call, int32_t spotTime,
                                const std::string& iotaRef, const std::string& dxccPrefix, uint8_t order) {
    if (isDx != 'J') return line;
    const std::string rest = ClusterSpotFrequencyText(line);
    std::string freq;
    for (char c : rest)
        if ((c >= '0' && c <= '9') || c == ',' || c == '.') freq += c;
    // Brings the frequency to exactly eight characters so the columns line up: "14025.0" gets one
    // leading blank, and a longer text loses its end.
    freq = freq.size() >= 8 ? freq.substr(0, 8) : std::string(8 - freq.size(), ' ') + freq;
    std::string third;
    if (order == 1)
        third = PadStr(FormatTimePicture("hh:mm", spotTime), 5);
    else if (order == 2)
        third = PadStr(iotaRef, 6);
    else
        third = PadStr(dxccPrefix, 3);
    return PadStr(call, 10) + " " + freq + " " + third;
}

void ClusterShowAlarmLine() {
    if (ClusterSpotBuffer == nullptr) return;
    const TClusterLineRec& rec = ClusterLineBuffer();
    const TClusterParserSettings& s = ClusterSettings;
    const std::string line = GetShortStr(rec.Line, 80);
    const bool qualifies = (s.TickerMonitor && !line.empty()) || (s.TickerDx && rec.IsDx == 'J') ||
                           (s.TickerAlarm && rec.Alarm == 'J');
    if (!qualifies) return;
    // Text and colour move up together, so each line keeps its colour, and the oldest falls out at
    // index 0.
    for (size_t i = 1; i < 6; ++i) {
        ClusterTickerLines[i - 1] = ClusterTickerLines[i];
        ClusterTickerColours[i - 1] = ClusterTickerColours[i];
    }
    ClusterTickerLines[5] =
        ClusterTickerLineOf(rec.IsDx, line, GetShortStr(rec.Call, 11), rec.SpotTime,
                            GetShortStr(rec.IotaRef, 6), GetShortStr(rec.DxccPrefix, 6), s.TickerOrder);
    // Alarm is tested first, so a DX spot that is also an alarm shows red.
    ClusterTickerColours[5] = rec.Alarm == 'J'     ? ColourRed
                              : rec.IsDx == 'J'    ? ColourBlue
                              : rec.AnnMark == 'F' ? ColourNavy
                                                   : ColourBlack;
    if (!ClusterTickerLines[5].empty() && ClusterShowTickerHook != nullptr)
        ClusterShowTickerHook(ClusterTickerLines, ClusterTickerColours, 0);
}

void ClusterClearTicker() {
    ClusterTickerLines.fill(std::string());
    ClusterTickerColours.fill(ColourBlack);
    if (ClusterShowTickerHook == nullptr) return;
    // The waiting texts go into a copy. The stored lines stay empty, so the next spot does not
    // push these texts up the ticker.
    std::array<std::string, 6> lines = ClusterTickerLines;
    uint32_t panel = 0;
    const TClusterParserSettings& s = ClusterSettings;
    if (HasOpenChannel()) {
        lines[0] = "Cluster auf Empfang...";
        // The monitor setting lets every non-empty line through, so it is tested before the DX and
        // alarm settings. With none of the three on, the second line stays empty.
        if (s.TickerMonitor) {
            lines[1] = "warte auf Meldungen...";
            panel = PaletteRgb(251, 252, 208);
        } else {
            if (s.TickerDx && s.TickerAlarm)
                lines[1] = "warte auf DX+Alarm...";
            else if (s.TickerDx)
                lines[1] = "warte auf DX-Spots...";
            else if (s.TickerAlarm)
                lines[1] = "warte auf Alarm-Spots...";
            panel = PaletteRgb(252, 233, 226);
        }
    }
    ClusterShowTickerHook(lines, ClusterTickerColours, panel);
}

void ClusterRefreshViews(bool alarmSeen) {
    if (ClusterPaused) return;
    // The browsers move before the pause is set, so they still reach the alarm line and then stay
    // there, as later calls return at once.
    if (ClusterRefreshBrowsersHook != nullptr) ClusterRefreshBrowsersHook();
    if (alarmSeen && ClusterSettings.PauseOnAlarm) ClusterPaused = true;
}

uint8_t ClusterCurrentPage() {
    return ClusterCurrentPageHook != nullptr ? ClusterCurrentPageHook() : 1;
}
