// The cluster setup record "QVCS" (one record), the display fonts and colours it mirrors, the telnet
// host list "telnet.csv" and the macro file "QVCLUSTERMACROS.TXT".
//
// Flags are bytes: writers store 255 for on, every reader takes any non-zero value as on. Texts
// are a length byte and at most N characters; every write into them is cut to N. The login lines
// of the telnet channels may hold a password: this layer never logs them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)

// OFFSET  SIZE     FIELD
//    0      4      engine delete mark
//    4      4      RecordNo (key 1, auto-number)
//    8      6      TNC line: port, stop bits, data bits, parity, baud code, handshake code
//   14     40      show and alarm switches of the modes and the 17 bands
//   54   1220      SpyWords, 20 x String[60]
// 1274     13      alarm switches, repeat minutes, pause on alarm
// 1287   1220      TncInitLines, 20 x String[60]
// 2507   1220      TncExitLines, 20 x String[60]
// 3727     34      switches of alarms, ticker, display, serial lines and telnet
// 3757    202      Telnet1Host, Telnet2Host (String[100], a line of "telnet.csv")
// 3959      2      TncOff, reserved
// 3961    124      four font names (String[20]), four sizes, nine colours
// 4085      6      DisplayStored, lines off, reserved, ShowSource, DistanceFilter
// 4091    420      Telnet1InitLines, Telnet2InitLines, 10 x String[20] each
// 4511      5      TickerOrder, ColourBackground
// 4516    358      reserved
struct TClusterSetupRec {
    int32_t DeleteMark;               // 0
    int32_t RecordNo;                 // 4
    uint8_t TncPort;                  // 8: COM 1..15
    uint8_t TncStopBits;              // 9: 1 or 2
    uint8_t TncDataBits;              // 10: 1 seven, 2 eight
    uint8_t TncParity;                // 11: 1 none, 2 odd, 3 even
    uint8_t TncBaud;                  // 12: 1..8 for 1200 .. 115200
    uint8_t TncHandshake;             // 13: 1 none, 2 XON/XOFF, 3 CTS/RTS
    uint8_t ShowCw;                   // 14
    uint8_t ShowSsb;                  // 15
    uint8_t ShowRtty;                 // 16
    uint8_t ShowBand[17];             // 17: 160 m .. 3 cm (band codes 'a'..'q')
    uint8_t AlarmCw;                  // 34
    uint8_t AlarmSsb;                 // 35
    uint8_t AlarmRtty;                // 36
    uint8_t AlarmBand[17];            // 37
    uint8_t SpyWords[20][61];         // 54
    uint8_t AlarmSpyWord;             // 1274
    uint8_t AlarmEveryDx;             // 1275
    uint8_t AlarmNewDxcc;             // 1276
    uint8_t AlarmNewBandMode;         // 1277
    uint8_t AlarmUnconfirmedBandMode; // 1278
    uint8_t AlarmSoundOn;             // 1279
    uint8_t Reserved1280[3];          // 1280
    uint8_t AlarmUseAwardFile;        // 1283
    uint8_t AlarmIota;                // 1284
    uint8_t RepeatMinutes;            // 1285
    uint8_t PauseOnAlarm;             // 1286
    uint8_t TncInitLines[20][61];     // 1287
    uint8_t TncExitLines[20][61];     // 2507
    uint8_t Reserved3727[2];          // 3727
    uint8_t AlarmTalk;                // 3729
    uint8_t AlarmAnnLocal;            // 3730
    uint8_t AlarmAnnAll;              // 3731
    uint8_t AlarmWwv;                 // 3732
    uint8_t HideTncEcho;              // 3733
    uint8_t AlarmNewBand;             // 3734
    uint8_t AlarmUnconfirmedBand;     // 3735
    uint8_t AllContinents;            // 3736
    uint8_t Reserved3737[4];          // 3737
    uint8_t MapMinutes;               // 3741: 0 is read as 15
    uint8_t DisplayByte3742;          // 3742
    uint8_t SavedMarker;              // 3743: every save writes 255
    uint8_t TickerMonitor;            // 3744
    uint8_t TickerDx;                 // 3745
    uint8_t TickerAlarm;              // 3746
    uint8_t AlarmVoice;               // 3747
    uint8_t StartAutomatically;       // 3748
    uint8_t RunInBackground;          // 3749
    uint8_t FastPortAccess;           // 3750
    uint8_t InitialXon;               // 3751
    uint8_t RtsLine;                  // 3752
    uint8_t DtrLine;                  // 3753
    uint8_t DsrFlow;                  // 3754
    uint8_t Telnet1On;                // 3755
    uint8_t Telnet2On;                // 3756
    uint8_t Telnet1Host[101];         // 3757
    uint8_t Telnet2Host[101];         // 3858
    uint8_t TncOff;                   // 3959
    uint8_t Reserved3960;             // 3960
    uint8_t FontMonitor[21];          // 3961
    uint8_t FontAnn[21];              // 3982
    uint8_t FontDx[21];               // 4003
    uint8_t FontAlarm[21];            // 4024
    uint8_t FontSize[4];              // 4045
    uint32_t ColourAlarmWindow;       // 4049
    uint32_t ColourMonitorWindow;     // 4053
    uint32_t ColourOtherWindows;      // 4057
    uint32_t TextColourAlarm;         // 4061
    uint32_t TextColourAnn;           // 4065
    uint32_t TextColourNormal;        // 4069
    uint32_t TextColourAlarmWindow;   // 4073
    uint32_t TextColourDx;            // 4077
    uint32_t TextColourDxWindow;      // 4081
    uint8_t DisplayStored;            // 4085
    uint8_t NoLinesMonitor;           // 4086
    uint8_t NoLinesOthers;            // 4087
    uint8_t Reserved4088;             // 4088
    uint8_t ShowSource;               // 4089
    uint8_t DistanceFilter;           // 4090: 0 all, 1 3000 km, 2 1000 km, 3 500 km
    uint8_t Telnet1InitLines[10][21]; // 4091
    uint8_t Telnet2InitLines[10][21]; // 4301
    uint8_t TickerOrder;              // 4511: 0 DXCC, 1 time, 2 IOTA as the third column
    uint32_t ColourBackground;        // 4512: 0 the window's standard colour
    uint8_t Reserved4516[358];        // 4516
};
#pragma pack(pop)
static_assert(sizeof(TClusterSetupRec) == 4874);
static_assert(offsetof(TClusterSetupRec, SpyWords) == 54);
static_assert(offsetof(TClusterSetupRec, AlarmSpyWord) == 1274);
static_assert(offsetof(TClusterSetupRec, TncInitLines) == 1287);
static_assert(offsetof(TClusterSetupRec, TncExitLines) == 2507);
static_assert(offsetof(TClusterSetupRec, AlarmTalk) == 3729);
static_assert(offsetof(TClusterSetupRec, MapMinutes) == 3741);
static_assert(offsetof(TClusterSetupRec, Telnet1Host) == 3757);
static_assert(offsetof(TClusterSetupRec, Telnet2Host) == 3858);
static_assert(offsetof(TClusterSetupRec, TncOff) == 3959);
static_assert(offsetof(TClusterSetupRec, FontMonitor) == 3961);
static_assert(offsetof(TClusterSetupRec, FontSize) == 4045);
static_assert(offsetof(TClusterSetupRec, ColourAlarmWindow) == 4049);
static_assert(offsetof(TClusterSetupRec, DisplayStored) == 4085);
static_assert(offsetof(TClusterSetupRec, DistanceFilter) == 4090);
static_assert(offsetof(TClusterSetupRec, Telnet1InitLines) == 4091);
static_assert(offsetof(TClusterSetupRec, Telnet2InitLines) == 4301);
static_assert(offsetof(TClusterSetupRec, TickerOrder) == 4511);
static_assert(offsetof(TClusterSetupRec, ColourBackground) == 4512);

// Any non-zero byte is on.
inline bool SetupFlag(uint8_t value) {
    return value != 0;
}

// The program-wide display settings of the cluster lists that the record mirrors.
struct TClusterDisplayFonts {
    std::array<std::string, 4> Names{"COURIER", "COURIER", "ARIAL", "ARIAL"}; // monitor, ANN, DX, alarm
    std::array<uint8_t, 4> Sizes{12, 12, 12, 12};
};
struct TClusterDisplayColours {
    uint32_t AlarmWindow = 0x02BFEBFF;
    uint32_t MonitorWindow = 0x02D0FCFB;
    uint32_t OtherWindows = 0x02E0FEE7;
    uint32_t TextAlarm = 0x000000FF;
    uint32_t TextAnn = 0x00800000;
    uint32_t TextNormal = 0x00808080;
    uint32_t TextAlarmWindow = 0x00000080;
    uint32_t TextDx = 0x00FF0000;
    uint32_t TextDxWindow = 0x00800000;
    uint32_t Background = 0x02F7D2C0;
};
extern TClusterDisplayFonts ClusterDisplayFonts;
extern TClusterDisplayColours ClusterDisplayColours;

// The record the setup dialog creates when the file holds none (RecordNo and header left 0); the
// first TNC init line is "ESC I " + the own callsign, at most 23 characters.
// The TNC's port until the operator sets one: the set-up page shows it and the link opens it.
constexpr uint8_t DefaultTncPort = 2;
void InitClusterSetupDefaults(TClusterSetupRec& rec, const std::string& ownCall);
// Fonts and colours into the record (what every save does) and back into the display settings.
void StoreClusterDisplay(TClusterSetupRec& rec);

// A String[n] field of the record as a text, and a bounded write into it.
std::string ClusterSetupText(const uint8_t* field, int max);
void SetClusterSetupText(uint8_t* field, int max, const std::string& text);

// ---- "telnet.csv" ----
struct TClusterHostEntry {
    std::string Name;    // the cluster's callsign ("Call")
    std::string Address; // host with an optional ":port" ("Adresse:Port")
    std::string Note;    // "Bemerkung"
};
constexpr char ClusterHostFileName[] = "telnet.csv";
// The lines of the host list in the data directory; empty when the file is missing.
std::vector<std::string> LoadClusterHostLines();
// Writes the lines in order; false when the file cannot be written.
bool SaveClusterHostLines(const std::vector<std::string>& lines);
TClusterHostEntry SplitClusterHostLine(const std::string& line);
// The host and port of a host text as the link takes it: everything up to and including the first
// ";" is removed and the rest cut before a further ";"; "host:port" splits at the colon, else the
// port is 23 (the telnet service). A text without ";" is taken whole. False for an empty host or a
// port that is not a number 1..65535.
bool ClusterHostAndPort(const std::string& hostText, std::string& host, uint16_t& port);

// ---- "QVCLUSTERMACROS.TXT" ----
constexpr char ClusterMacroFileName[] = "QVCLUSTERMACROS.TXT";
struct TClusterMacro {
    std::string Name;
    bool OnTnc = true;
    bool OnTelnet = true;
    std::vector<std::string> Commands;
};
std::vector<TClusterMacro> ParseClusterMacros(const std::vector<std::string>& lines);
// The macros of the file in the data directory; none when it is missing.
std::vector<TClusterMacro> LoadClusterMacros();
// A command as sent on a telnet channel: the first "#13#10" becomes CR LF, then the first "#10#13"
// LF CR, then the first "#13" CR.
std::string ClusterMacroTelnetText(const std::string& command);
