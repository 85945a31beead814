// LogCheck, the classic query: one fixed criterion per QSO field, all filled ones must hold. The run
// walks the logbook along an index chosen from the criteria (call, DOK, date, DXCC, locator or US
// state) so that it reads only a slice of a large logbook, copies every hit into the selected-QSO
// file and can fill the LogCheck column (field 46) of each hit with a membership or reference value.
#pragma once

#include "exchange/logcheck.h"

#include <array>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct TLogCheckClassicQuery {
    uint8_t Unused0[35];
    uint8_t Call[15];     // 35 String[14]
    int32_t DateFrom;     // 50 TDayNumber, -1 none
    int32_t DateTo;       // 54
    uint8_t Name[21];     // 58 String[20]
    uint8_t Qth[21];      // 79
    uint8_t Unused100[7]; // 100
    uint8_t FreqFrom[6];  // 107 6-byte real, MHz
    uint8_t FreqTo[6];    // 113
    uint8_t QslReceived;  // 119 #0 none
    uint8_t Mode[7];      // 120 String[6]
    uint8_t Dxcc[7];      // 127
    uint8_t CqZone[3];    // 134 String[2]
    uint8_t Continent[3]; // 137
    uint8_t Locator[7];   // 140
    uint8_t Special[11];  // 147 String[10]
    uint8_t Satellite[7]; // 158
    uint8_t Remarks[26];  // 165 String[25]
    uint8_t IotaBox;      // 191
    uint8_t DigBox;       // 192
    uint8_t AgcwBox;      // 193
    uint8_t MfBox;        // 194
    uint8_t Unused195[4];
    uint8_t ClassicQueryIndex; // 199
    uint8_t Wkd[11];           // 200
    uint8_t Note[11];          // 211
    uint8_t CallRemark[11];    // 222
    uint8_t Unused233;
    uint8_t QslSent;    // 234
    uint8_t UsState[3]; // 235
    uint8_t County[26]; // 238
    uint8_t DokBox;     // 264
    uint8_t MBoxes[6];  // 265
    uint8_t QslVia[11]; // 271
    uint8_t Suffix[4];  // 282 String[3]
    uint8_t Duplicates; // 286
    uint8_t Dok[9];     // 287 String[8]
    uint8_t Unused296[7];
    uint8_t Band[11];  // 303
    uint8_t Iota[7];   // 314
    uint8_t SDokBox;   // 321
    uint8_t LBoxes[6]; // 322
    uint8_t Similar;   // 328
    uint8_t LdkBox;    // 329
    uint8_t Unused330[81];
};
#pragma pack(pop)
static_assert(sizeof(TLogCheckClassicQuery) == 411);

// Text fields of the record by their offset, for the window and the tests.
std::string ClassicText(const uint8_t* field, int max);
void SetClassicText(uint8_t* field, int max, const std::string& text);
double ClassicFrequency(const uint8_t* field);
void SetClassicFrequency(uint8_t* field, double mhz);

// A cleared record: every text empty, both dates -1, "doppelte Rufz. erlaubt" ticked.
void ResetClassicQuery(TLogCheckClassicQuery& query);

// Sources of the LogCheck column, in priority order (index 0..17).
enum TLogCheckColumnSource : int {
    LcColDig = 0,
    LcColAgcw = 1,
    LcColMf = 2,
    LcColIota = 3,
    LcColM1 = 4,  // .. LcColM1 + 5
    LcColL1 = 10, // .. LcColL1 + 5
    LcColLdk = 16,
    LcColDok = 17,
};
using LogCheckColumnSource = std::array<uint8_t, 18>;

// What a classic run leaves for the window: the column's source, title and the sort hint.
struct TLogCheckClassicState {
    LogCheckColumnSource ColumnSource{};
    std::string ExtraColumnTitle;
    uint8_t SortHint = 0;
};

// Sets the query's ClassicQueryIndex and the column source.
void ChooseClassicQueryIndex(TLogCheckClassicQuery& query, LogCheckColumnSource& source);

// The single tests, for the run and its tests.
bool MatchTextList(const std::string& fieldText, const std::string& criterion, bool similar);
bool MatchCallList(const std::string& call, const std::string& criterion, bool similar);
bool CallSuffixMatches(const std::string& call, const std::string& suffix);
bool DxccListMatches(const std::string& dxcc, const std::string& criterion);
bool DokFlagMatches(const std::string& dok, bool dokBox, bool sDokBox);

// The run over the current logbook; the caller has opened the logbook file and the selected-QSO
// file and cleared LogCheckStopFlag.
void RunClassicLogCheck(std::string& countText, int maxLength, TLogCheckClassicQuery& query,
                        TLogCheckClassicState& state, const TLogCheckProgress& progress);
