// The records of the contest logs and what goes with them: the header of a log ("QVKK"), its
// configuration record ("QVKZ"), its QSOs ("QVLK" + four digits, and the scratch copy "QVLKTEMP"),
// the exchange accessors of the current contest QSO, and the small operations on a whole log that
// every contest window needs (the missing configuration record, deleting a log).
//
// All records are fixed-length, little-endian, and begin with the engine's delete mark. String[N] is a
// length byte and N characters of Windows-1252. Dates are TDayNumber, times TTimeOfDay (UTC).
//
// TContestHeaderRec, 379 bytes; keys: 1 code + pad(LogName, 25), 2 code + DayNumberKey(DateFrom),
// 3 LongToKey5(LogNumber) unique and auto-numbered, 4 ListChar, 5 pad(LogName, 25):
//   OFFSET SIZE TYPE       MEANING
//        0    4 int32      delete mark
//        4    4 int32      LogNumber: names the QSO file "QVLK" + four digits
//        8    4 int32      DateFrom (0 or less: none)
//       12    4 int32      DateTo
//       16    4 int32      TimeFrom
//       20    4 int32      TimeTo
//       24   26 String[25] LogName
//       50    7 String[6]  OwnLocator
//       57    7 String[6]  OwnDok
//       64    7 String[6]  BandText (VHF/UHF)
//       71    1 byte       SingleOp (VHF/UHF: 255 single, 0 multi operator)
//       72    1 byte       PointsPerKm (VHF/UHF)
//       73   31 String[30] Trx
//      104   11 String[10] Power
//      115   31 String[30] Antenna
//      146   12 word x 6   HeightGround, HeightSea, BigSquares, Countries, PointsPerQso, ValidQsos
//      158    4 int32      OdxKm; for code 'Y' the entrant group (0 single, 1 multi, 2 listener)
//      162    4            reserved
//      166   13 String[12] OwnCallInLog
//      179    4 int32      TotalKm
//      183    7 String[6]  OdxLocator
//      190    1 char       ListChar (key 4; always 0)
//      191    1 char       ContestCode
//      192    1 byte       AutoDate
//      193    1 byte       AutoTime
//      194    1 char       EntrantKind ('D' general, 'E' WAG/Christmas listener)
//      195    1            reserved
//      196   10 word x 5   BandQsos of bands 1-5
//      206   10 word x 5   BandMults
//      216   10            reserved (cleared with the summary)
//      226   20 int32 x 5  BandPoints
//      246    1 byte       RstSentEditable
//      247    1 byte       RstRcvdEditable
//      248    1 byte       OneFieldEntry (WAG)
//      249    1 char       QslSentDefault
//      250    1 char       QslRcvdDefault
//      251    1 byte       Category (1-based, 0 none chosen)
//      252    1 byte       StartSsb
//      253    8 word x 4   NoteWindow: top, left, width, height (width 0: none stored)
//      261   10 word x 5   BandMultName1
//      271   10 word x 5   BandOfficialCodes (Christmas)
//      281   10 word x 5   BandMultName2
//      291    1 byte       StartFm
//      292    1 byte       StartPr
//      293    1 byte       AutoBand
//      294    6 String[5]  OwnPostcode
//      300    1 byte       SpecialAnswer
//      301   40 word x 20  ListColumnWidths
//      341   14            band 6 score: Qsos, Mults (words), Points (int32), MultName1, 2 reserved,
//                          MultName2 (words)
//      355   14            band 7 score, the same
//      369    1 byte       ScoreInConfig (255: the score lives per band in the configuration record)
//      370    4 String[3]  OwnLdk (code 'A')
//      374    1 byte       DateEditedFlags (bit 0 date from, 1 date to, 2 time from, 3 time to)
//      375    4            reserved
//
// TContestConfigRec, 11,608 bytes; key 1 LongToKey5(LogNumber) unique:
//        0    4 int32      delete mark
//        4    4 int32      LogNumber (the header's)
//        8  400 int32[100] SectionQsos      per band of the contest's band list
//      408  400 int32[100] SectionMults
//      808  400 int32[100] SectionPoints
//     1208  200 word[100]  SectionMultName1
//     1408  200 word[100]  SectionMultName2
//     1608  200 word[100]  SectionMultName3
//     1808 9800            reserved
//
// TContestQsoRec, 216 bytes (26 keys, see ContestQsoKeyBuilder; QVLKTEMP has key 1 on QsoNumber):
//        0    4 int32      delete mark
//        4    4 int32      QsoNumber (auto-number of key 4)
//        8   13 String[12] Call
//       21    7 String[6]  Locator
//       28    4 int32      QsoDate (less than 1: none)
//       32    4 int32      QsoTime (less than 1: none)
//       36    7 String[6]  Mode
//       43    8 String[7]  SentExchTail: characters 14-20 of the sent exchange
//       51    8 String[7]  RcvdExchTail
//       59    7 String[6]  Mult2 (VHF/UHF: the own locator)
//       66    4 int32      Distance, km
//       70    7 String[6]  Prefix
//       77    7 String[6]  DxccPrefix
//       84   31 String[30] NameQth ("name;QTH")
//      115    1 byte       MarkFlag (1 marked)
//      116    3 String[2]  CqZone (or US state / postcode start, as the definition asks)
//      119    3 String[2]  ItuZone
//      122    3 String[2]  Continent
//      125    7 String[6]  Dok (first six characters; the Dok's length byte is at 125, so its
//                          sixth character is byte 131)
//      132    1 char       Band (TBandCode)
//      133    4 int32      BandSerial
//      137    2 word       Points
//      139    1 char       QslRcvd
//      140   13 String[12] Mult3 (second call of the two-call mode, WAG listener's worked call,
//                          Christmas new-DOK mark)
//      153    7 String[6]  Mult1
//      160    4 int32      BandSerial2
//      164    1 byte       NoPrefixLookup
//      165    1 char       QsyBand (nonzero: a band-change entry, not a QSO)
//      166    4 int32      Serial
//      170    1 char       District
//      171    1 char       District2
//      172    1 byte       WagFlag
//      173   10 String[9]  SentRstNr: characters 1-9 of the sent exchange
//      183   10 String[9]  RcvdRstNr
//      193    1 char       QslSent
//      194    3 String[2]  DokTail: characters 7-8 of the DOK
//      197    3 String[2]  RcvdExch2: characters 10-11 of the received exchange
//      200    3 String[2]  SentExch2
//      203    4 float      Frequency, MHz (0 none)
//      207    3 String[2]  RcvdExch3: characters 12-13
//      210    3 String[2]  SentExch3
//      213    2 word       ModeSerial
//      215    1            reserved
#pragma once

#include "datafiles/catalogsettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

// 0 (VHF/UHF), 'W' (WAG), 'X' (Christmas), 'M' (reserved), any other: a general contest.
using ContestCode = char;

#pragma pack(push, 1)
struct TContestBandScore {
    uint16_t Qsos;
    uint16_t Mults;
    int32_t Points;
    uint16_t MultName1;
    uint8_t Reserved[2];
    uint16_t MultName2;
};

struct TContestHeaderRec {
    int32_t DeleteMark;
    int32_t LogNumber;
    int32_t DateFrom;
    int32_t DateTo;
    int32_t TimeFrom;
    int32_t TimeTo;
    uint8_t LogName[26];
    uint8_t OwnLocator[7];
    uint8_t OwnDok[7];
    uint8_t BandText[7];
    uint8_t SingleOp;
    uint8_t PointsPerKm;
    uint8_t Trx[31];
    uint8_t Power[11];
    uint8_t Antenna[31];
    uint16_t HeightGround;
    uint16_t HeightSea;
    uint16_t BigSquares;
    uint16_t Countries;
    uint16_t PointsPerQso;
    uint16_t ValidQsos;
    int32_t OdxKm;
    uint8_t Reserved1[4];
    uint8_t OwnCallInLog[13];
    int32_t TotalKm;
    uint8_t OdxLocator[7];
    char ListChar;
    char ContestCode;
    uint8_t AutoDate;
    uint8_t AutoTime;
    char EntrantKind;
    uint8_t Reserved2;
    uint16_t BandQsos[5];
    uint16_t BandMults[5];
    uint8_t Reserved3[10];
    int32_t BandPoints[5];
    uint8_t RstSentEditable;
    uint8_t RstRcvdEditable;
    uint8_t OneFieldEntry;
    char QslSentDefault;
    char QslRcvdDefault;
    uint8_t Category;
    uint8_t StartSsb;
    uint16_t NoteWindow[4]; // top, left, width, height
    uint16_t BandMultName1[5];
    uint16_t BandOfficialCodes[5];
    uint16_t BandMultName2[5];
    uint8_t StartFm;
    uint8_t StartPr;
    uint8_t AutoBand;
    uint8_t OwnPostcode[6];
    uint8_t SpecialAnswer;
    uint16_t ListColumnWidths[20];
    TContestBandScore Band6;
    TContestBandScore Band7;
    uint8_t ScoreInConfig;
    uint8_t OwnLdk[4];
    uint8_t DateEditedFlags;
    uint8_t Reserved4[4];
};

struct TContestConfigRec {
    int32_t DeleteMark;
    int32_t LogNumber;
    int32_t SectionQsos[100];
    int32_t SectionMults[100];
    int32_t SectionPoints[100];
    uint16_t SectionMultName1[100];
    uint16_t SectionMultName2[100];
    uint16_t SectionMultName3[100];
    // The highest running number the general logger ever sent in the log (0: none kept yet).
    int32_t HighestSentNumber;
    // The same for contests that number within the band or the mode: per band code and per mode class
    // ('a'..'z' in slots 1-26, any other letter in slot 0).
    int32_t HighestSentInBand[27];
    int32_t HighestSentInModeClass[27];
    uint8_t Reserved[9580];
};

struct TContestQsoRec {
    int32_t DeleteMark;
    int32_t QsoNumber;
    uint8_t Call[13];
    uint8_t Locator[7];
    int32_t QsoDate;
    int32_t QsoTime;
    uint8_t Mode[7];
    uint8_t SentExchTail[8];
    uint8_t RcvdExchTail[8];
    uint8_t Mult2[7];
    int32_t Distance;
    uint8_t Prefix[7];
    uint8_t DxccPrefix[7];
    uint8_t NameQth[31];
    uint8_t MarkFlag;
    uint8_t CqZone[3];
    uint8_t ItuZone[3];
    uint8_t Continent[3];
    uint8_t Dok[7];
    char Band;
    int32_t BandSerial;
    uint16_t Points;
    char QslRcvd;
    uint8_t Mult3[13];
    uint8_t Mult1[7];
    int32_t BandSerial2;
    uint8_t NoPrefixLookup;
    char QsyBand;
    int32_t Serial;
    char District;
    char District2;
    uint8_t WagFlag;
    uint8_t SentRstNr[10];
    uint8_t RcvdRstNr[10];
    char QslSent;
    uint8_t DokTail[3];
    uint8_t RcvdExch2[3];
    uint8_t SentExch2[3];
    float Frequency;
    uint8_t RcvdExch3[3];
    uint8_t SentExch3[3];
    uint16_t ModeSerial;
    uint8_t Reserved;
};
#pragma pack(pop)

static_assert(sizeof(TContestBandScore) == 14);
static_assert(sizeof(TContestHeaderRec) == 379);
static_assert(offsetof(TContestHeaderRec, LogName) == 24);
static_assert(offsetof(TContestHeaderRec, OwnLocator) == 50);
static_assert(offsetof(TContestHeaderRec, OwnDok) == 57);
static_assert(offsetof(TContestHeaderRec, BandText) == 64);
static_assert(offsetof(TContestHeaderRec, Trx) == 73);
static_assert(offsetof(TContestHeaderRec, Power) == 104);
static_assert(offsetof(TContestHeaderRec, Antenna) == 115);
static_assert(offsetof(TContestHeaderRec, HeightGround) == 146);
static_assert(offsetof(TContestHeaderRec, ValidQsos) == 156);
static_assert(offsetof(TContestHeaderRec, OdxKm) == 158);
static_assert(offsetof(TContestHeaderRec, OwnCallInLog) == 166);
static_assert(offsetof(TContestHeaderRec, TotalKm) == 179);
static_assert(offsetof(TContestHeaderRec, OdxLocator) == 183);
static_assert(offsetof(TContestHeaderRec, ListChar) == 190);
static_assert(offsetof(TContestHeaderRec, ContestCode) == 191);
static_assert(offsetof(TContestHeaderRec, EntrantKind) == 194);
static_assert(offsetof(TContestHeaderRec, BandQsos) == 196);
static_assert(offsetof(TContestHeaderRec, BandMults) == 206);
static_assert(offsetof(TContestHeaderRec, BandPoints) == 226);
static_assert(offsetof(TContestHeaderRec, RstSentEditable) == 246);
static_assert(offsetof(TContestHeaderRec, QslSentDefault) == 249);
static_assert(offsetof(TContestHeaderRec, Category) == 251);
static_assert(offsetof(TContestHeaderRec, NoteWindow) == 253);
static_assert(offsetof(TContestHeaderRec, BandMultName1) == 261);
static_assert(offsetof(TContestHeaderRec, BandOfficialCodes) == 271);
static_assert(offsetof(TContestHeaderRec, BandMultName2) == 281);
static_assert(offsetof(TContestHeaderRec, StartFm) == 291);
static_assert(offsetof(TContestHeaderRec, AutoBand) == 293);
static_assert(offsetof(TContestHeaderRec, OwnPostcode) == 294);
static_assert(offsetof(TContestHeaderRec, SpecialAnswer) == 300);
static_assert(offsetof(TContestHeaderRec, ListColumnWidths) == 301);
static_assert(offsetof(TContestHeaderRec, Band6) == 341);
static_assert(offsetof(TContestHeaderRec, Band7) == 355);
static_assert(offsetof(TContestHeaderRec, ScoreInConfig) == 369);
static_assert(offsetof(TContestHeaderRec, OwnLdk) == 370);
static_assert(offsetof(TContestHeaderRec, DateEditedFlags) == 374);

static_assert(sizeof(TContestConfigRec) == 11608);
static_assert(offsetof(TContestConfigRec, SectionQsos) == 8);
static_assert(offsetof(TContestConfigRec, SectionMults) == 408);
static_assert(offsetof(TContestConfigRec, SectionPoints) == 808);
static_assert(offsetof(TContestConfigRec, SectionMultName1) == 1208);
static_assert(offsetof(TContestConfigRec, SectionMultName2) == 1408);
static_assert(offsetof(TContestConfigRec, SectionMultName3) == 1608);
static_assert(offsetof(TContestConfigRec, HighestSentNumber) == 1808);
static_assert(offsetof(TContestConfigRec, HighestSentInBand) == 1812);
static_assert(offsetof(TContestConfigRec, HighestSentInModeClass) == 1920);
static_assert(offsetof(TContestConfigRec, Reserved) == 2028);

static_assert(sizeof(TContestQsoRec) == 216);
static_assert(offsetof(TContestQsoRec, Call) == 8);
static_assert(offsetof(TContestQsoRec, Locator) == 21);
static_assert(offsetof(TContestQsoRec, QsoDate) == 28);
static_assert(offsetof(TContestQsoRec, Mode) == 36);
static_assert(offsetof(TContestQsoRec, SentExchTail) == 43);
static_assert(offsetof(TContestQsoRec, RcvdExchTail) == 51);
static_assert(offsetof(TContestQsoRec, Mult2) == 59);
static_assert(offsetof(TContestQsoRec, Distance) == 66);
static_assert(offsetof(TContestQsoRec, Prefix) == 70);
static_assert(offsetof(TContestQsoRec, DxccPrefix) == 77);
static_assert(offsetof(TContestQsoRec, NameQth) == 84);
static_assert(offsetof(TContestQsoRec, MarkFlag) == 115);
static_assert(offsetof(TContestQsoRec, CqZone) == 116);
static_assert(offsetof(TContestQsoRec, ItuZone) == 119);
static_assert(offsetof(TContestQsoRec, Continent) == 122);
static_assert(offsetof(TContestQsoRec, Dok) == 125);
static_assert(offsetof(TContestQsoRec, Band) == 132);
static_assert(offsetof(TContestQsoRec, BandSerial) == 133);
static_assert(offsetof(TContestQsoRec, Points) == 137);
static_assert(offsetof(TContestQsoRec, QslRcvd) == 139);
static_assert(offsetof(TContestQsoRec, Mult3) == 140);
static_assert(offsetof(TContestQsoRec, Mult1) == 153);
static_assert(offsetof(TContestQsoRec, BandSerial2) == 160);
static_assert(offsetof(TContestQsoRec, NoPrefixLookup) == 164);
static_assert(offsetof(TContestQsoRec, QsyBand) == 165);
static_assert(offsetof(TContestQsoRec, Serial) == 166);
static_assert(offsetof(TContestQsoRec, District) == 170);
static_assert(offsetof(TContestQsoRec, WagFlag) == 172);
static_assert(offsetof(TContestQsoRec, SentRstNr) == 173);
static_assert(offsetof(TContestQsoRec, RcvdRstNr) == 183);
static_assert(offsetof(TContestQsoRec, QslSent) == 193);
static_assert(offsetof(TContestQsoRec, DokTail) == 194);
static_assert(offsetof(TContestQsoRec, RcvdExch2) == 197);
static_assert(offsetof(TContestQsoRec, SentExch2) == 200);
static_assert(offsetof(TContestQsoRec, Frequency) == 203);
static_assert(offsetof(TContestQsoRec, RcvdExch3) == 207);
static_assert(offsetof(TContestQsoRec, SentExch3) == 210);
static_assert(offsetof(TContestQsoRec, ModeSerial) == 213);

// ---- String[N] fields ----

// The text of a String[N] field (N + 1 bytes); a length byte beyond N reads as N characters.
template <size_t Size> std::string FieldStr(const uint8_t (&field)[Size]) {
    const size_t n = field[0] < Size - 1 ? field[0] : Size - 1;
    return std::string(reinterpret_cast<const char*>(field + 1), n);
}
// Stores the text cut to N characters; the bytes behind it are cleared.
template <size_t Size> void SetFieldStr(uint8_t (&field)[Size], const std::string& text) {
    const size_t n = text.size() < Size - 1 ? text.size() : Size - 1;
    field[0] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < Size - 1; ++i)
        field[i + 1] = i < n ? static_cast<uint8_t>(text[i]) : 0;
}

// ---- the global record buffers (valid while their file is open) ----

TContestHeaderRec& ContestHeaderRec();
TContestConfigRec& ContestConfigRec();
TContestQsoRec& ContestQsoRec();
TContestQsoRec& ContestTempQsoRec();

// ---- exchange ----

// Joins the four parts of an exchange: part 1, part 2 (cut to 11), part 3 (cut to 13), part 4 (cut
// to 20).
std::string JoinExchange(const std::string& part1, const std::string& part2, const std::string& part3,
                         const std::string& part4);
// Splits a text into characters 1-9, 10-11, 12-13 and 14-20; a part beyond the text is empty.
void SplitExchange(const std::string& text, std::string& part1, std::string& part2, std::string& part3,
                   std::string& part4);

std::string GetSentExchange(const TContestQsoRec& qso);
std::string GetRcvdExchange(const TContestQsoRec& qso);
void PutSentExchange(TContestQsoRec& qso, const std::string& text);
void PutRcvdExchange(TContestQsoRec& qso, const std::string& text);
// The same on the current contest QSO, the buffer of ContestLogFile.
std::string GetSentExchange();
std::string GetRcvdExchange();
void PutSentExchange(const std::string& text);
void PutRcvdExchange(const std::string& text);

// ---- whole logs ----

// "QVLK" + the number as four digits; empty outside 0..9999.
std::string ContestQsoFileName(int32_t logNumber);

// Positions ContestConfigFile on the configuration record of the log; when there is none, adds an
// empty one with the LogNumber set. ContestConfigFile must be open. False when the record could not be
// read or added.
bool EnsureContestConfigRecord(int32_t logNumber);

// Deletes the contest log whose header is in the buffer of ContestHeaderFile (both header and
// configuration file open): erases its QSO file, deletes its configuration record and the header.
// Nothing is deleted when the QSO file cannot be opened; false then.
bool DeleteContestLog();
