// The records of the cluster line store "QVCI", the spot archive "QVDXCI" and the announcement
// archive "QVWWVCI", with the channel and page numbers that select their keys. Texts are a length
// byte and at most N characters (arrays of N + 1 bytes). Marks are 'J' (or 'F') or byte 0.
//
// QVCI keys: 1 SeqNo; 2 IsAnn + SeqNo; 3 IsDx + SeqNo; 4 Alarm + SeqNo; 5 Call padded to 14 + date
// key + time key of RxTime; 6 SpyHit + SeqNo; 7 SearchHit; 8 TncTag + SeqNo; 9 Channel + SeqNo.
// QVDXCI keys: 1 date + SpotTime; 2 Call padded to 14 + date; 3 DxccPrefix padded to 6 + date;
// 4 IotaRef padded to 6 + date; 5 SearchHit. QVWWVCI keys: 1 date + SpotTime; 2 SearchHit.
#pragma once

#include <cstddef>
#include <cstdint>

// Source of a line: 0 the TNC on the serial port, 1 Telnet 1, 2 Telnet 2.
using TClusterChannel = uint8_t;
constexpr int ClusterChannelCount = 3;

// A page of a cluster browser and the QVCI key it lists.
enum TClusterPage : uint8_t {
    ClusterPageMonitor = 0, // key 1
    ClusterPageTx = 1,      // key 8
    ClusterPageDx = 2,      // key 3
    ClusterPageAlarm = 3,   // key 4
    ClusterPageAnn = 4,     // key 2
    ClusterPageSpy = 5,     // key 6
    ClusterPageSearch = 6,  // key 7
    ClusterPageChannel = 7, // key 9
};
uint16_t ClusterPageKey(TClusterPage page);

#pragma pack(push, 1)

// "QVCI", 163 bytes: one line of the current program run.
struct TClusterLineRec {
    int32_t DeleteMark;     // 0
    int32_t SeqNo;          // 4: auto-number, key 1
    char IsDx;              // 8: 'J' for a DX spot that passed the filters
    uint8_t Line[81];       // 9
    int32_t Date;           // 90: day number of receipt
    int32_t SpotTime;       // 94: seconds of the time given in the line; 0 none, -1 unreadable
    int32_t RxTime;         // 98: local seconds of receipt
    char Alarm;             // 102
    uint8_t Call[12];       // 103
    char SpyHit;            // 115
    double FreqMHz;         // 116
    uint8_t IotaRef[7];     // 124
    uint8_t DxccPrefix[7];  // 131
    uint8_t Reserved138;    // 138
    char SearchHit;         // 139
    char TncTag;            // 140
    double Beam;            // 141
    char AnnMark;           // 149
    char IsAnn;             // 150
    char ModeClass;         // 151
    char BandCode;          // 152
    uint8_t Channel;        // 153
    uint8_t Reserved154[9]; // 154
};
static_assert(sizeof(TClusterLineRec) == 163);
static_assert(offsetof(TClusterLineRec, Line) == 9);
static_assert(offsetof(TClusterLineRec, Call) == 103);
static_assert(offsetof(TClusterLineRec, FreqMHz) == 116);
static_assert(offsetof(TClusterLineRec, TncTag) == 140);
static_assert(offsetof(TClusterLineRec, Channel) == 153);

// "QVDXCI", 111 bytes: one DX spot that passed the filters, kept across runs.
struct TDxSpotRec {
    int32_t DeleteMark;     // 0
    uint8_t Text[31];       // 4: the spot comment
    int32_t Date;           // 35
    int32_t SpotTime;       // 39
    uint8_t Call[15];       // 43
    double FreqMHz;         // 58
    uint8_t IotaRef[7];     // 66
    uint8_t DxccPrefix[7];  // 73
    uint8_t Spotter[12];    // 80
    uint8_t Reserved92[8];  // 92
    char SearchHit;         // 100
    char Alarm;             // 101
    uint8_t Channel;        // 102
    uint8_t Reserved103[8]; // 103
};
static_assert(sizeof(TDxSpotRec) == 111);
static_assert(offsetof(TDxSpotRec, Spotter) == 80);
static_assert(offsetof(TDxSpotRec, Channel) == 102);

// "QVWWVCI", 125 bytes: one new announcement, WWV or talk line.
struct TWwvSpotRec {
    int32_t DeleteMark;     // 0
    uint8_t Line[81];       // 4
    int32_t Date;           // 85
    int32_t SpotTime;       // 89
    uint8_t Reserved93[21]; // 93
    char SearchHit;         // 114
    char Alarm;             // 115
    uint8_t Channel;        // 116
    uint8_t Reserved117[8]; // 117
};
static_assert(sizeof(TWwvSpotRec) == 125);
static_assert(offsetof(TWwvSpotRec, Channel) == 116);

#pragma pack(pop)
