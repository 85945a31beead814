// The spot-line parser: every line received from the TNC or a telnet node passes through
// ClusterParseLine, which cleans it, follows the TNC's status lines, recognises DX spots,
// announcements, WWV and talk lines, filters the spots by band, mode, continent, distance and
// repeat, decides the alarms and stores the line in "QVCI" (spots also in "QVDXCI", new
// announcements in "QVWWVCI").
//
// GUI thread only. The parser uses the record buffers of the three files (they must be open) and
// the prefix table's current record, which it restores after each lookup. Nothing received ever
// reaches a path, a command or a sound name beyond the fixed list of alarm sounds.
#pragma once

#include "cluster/clusterrecs.h"
#include "cluster/clustersetup.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The switches the parser and the views work with, copied from the setup record. Before the
// setup is loaded every switch is off and both time windows are 15 minutes.
struct TClusterParserSettings {
    bool ShowCw = false, ShowSsb = false, ShowRtty = false;
    std::array<bool, 17> ShowBand{};
    bool AlarmCw = false, AlarmSsb = false, AlarmRtty = false;
    std::array<bool, 17> AlarmBand{};
    bool AlarmSpyWord = false;
    bool AlarmEveryDx = false;
    bool AlarmNewDxcc = false;
    bool AlarmNewBandMode = false;
    bool AlarmUnconfirmedBandMode = false;
    bool AlarmSoundOn = false;
    bool AlarmUseAwardFile = false;
    bool AlarmIota = false;
    uint8_t RepeatMinutes = 15;
    bool PauseOnAlarm = false;
    bool AlarmTalk = false;
    bool AlarmAnnLocal = false, AlarmAnnAll = false, AlarmWwv = false;
    bool HideTncEcho = false;
    bool AlarmNewBand = false, AlarmUnconfirmedBand = false;
    bool AllContinents = false;
    uint8_t MapMinutes = 15; // 0 is read as 15 when a spot is plotted
    bool TickerMonitor = false, TickerDx = false, TickerAlarm = false;
    bool AlarmVoice = false;
    uint8_t DistanceFilter = 0;
    uint8_t TickerOrder = 0;
    // Display settings of the cluster windows.
    uint8_t DisplayByte3742 = 0;
    bool StartAutomatically = false;
    bool RunInBackground = false;
    bool NoLinesMonitor = false, NoLinesOthers = false;
    bool ShowSource = false;
};
extern TClusterParserSettings ClusterSettings;

// TNC state, shared with the link and the TX page.
extern char TncChannelChar; // '0' at start
extern char TncTxChannel;   // 0 at start
extern bool TncConnected;
extern bool TncTxPageMode;
// The 20 spy words (String[60] each, as stored), from the first ClusterLoadSetup; null before.
extern std::unique_ptr<std::array<std::array<uint8_t, 61>, 20>> ClusterSpyWords;
// The locator of the last DX spot's entity (for the map), empty when it was not resolved.
extern std::string ClusterDxLocator;

// Reads the setup record and applies it, unless a cluster channel is started.
void ClusterLoadSetup(bool keepChannelColumn);
// Copies the switches of the setup record into ClusterSettings and the display settings.
void ClusterApplySetup(const TClusterSetupRec& rec, bool keepChannelColumn);

// Parses one received line and stores it (see the header comment). alarmSeen becomes true when a
// DX, IOTA or spy alarm sounded; it is never reset here. On return the QVCI record buffer holds the
// stored line.
void ClusterParseLine(const std::string& line, bool& alarmSeen, TClusterChannel channel);

// Forgets the day's repeat state (it is rebuilt from the lines parsed afterwards).
void ClusterForgetRepeats();

// ---- steps of the parser, for the views and the tests ----
// The IOTA reference in a spot comment for one continent code (or "IOTA"); leaves iotaRef when it
// is already set.
void MatchIotaReference(const std::string& comment, const std::string& code, std::string& iotaRef);
// The keyword when it stands as a word of the comment (blank, "," or ";" around it).
void MatchModeKeyword(const std::string& comment, const std::string& keyword, std::string& modeWord);
// The mode class of a frequency by the sub-bands of 160 m .. 10 m; 'a' outside the ranges.
char ModeFromSubBand(char bandCode, double freqMHz);
// The comment's IOTA reference and mode keyword, tried in the parser's order.
std::string FindIotaReference(const std::string& comment);
std::string FindModeKeyword(const std::string& comment);
// The frequency text of a spot line, found as the parser finds it.
std::string ClusterSpotFrequencyText(const std::string& line);
// The QVCI record buffer as a record (the file must be open).
TClusterLineRec& ClusterLineBuffer();
TDxSpotRec& DxSpotBufferRec();
TWwvSpotRec& WwvSpotBufferRec();
// Pascal-like text helpers that never read beyond the text: positions count from 1.
std::string ClusterCopy(const std::string& text, long index, long count);
long ClusterPos(const std::string& what, const std::string& text);

// Called when "* (1) DISCONNECTED" follows "* (1) CONNECTED": the open cluster browsers go back to
// their first page. Installed by the cluster windows; nothing while missing.
extern void (*ClusterBrowsersFirstPageHook)();
