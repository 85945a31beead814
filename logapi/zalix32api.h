/* Zalix32API: the logbooks of the earlier 32-bit product behind ten C functions.
 *
 * A caller opens one logbook of a base directory (the directory that holds "data/"), counts,
 * reads, adds and updates its QSOs by position or record handle, and closes it. The library never
 * creates a logbook set; it opens existing files exclusively, so one base directory can be open
 * only once at a time. It never waits: while another program holds any file of the set, opening
 * fails with 32 at once, and a caller that wants to wait opens again. Calls must not run
 * concurrently (the base path is library-wide).
 *
 * Every function returns 0 on success, the Windows-style code of a failed file operation
 * (2 missing file, 3 missing directory, 5 access denied, 32 file in use, 100 read past the end of a
 * file, 112 disk full), 2 for a logbook that has not been created, or -1 for any other failure.
 *
 * Ordinals of the earlier product's exports, kept for callers that bound them by number
 * (ELF has no ordinals):
 *
 *   ordinal  export
 *     1      UpdateQSOByQSOHandle
 *     2      GetQSOByQSOHandle
 *     3      GetQSOHandleByNr
 *     4      UpdateQSO
 *     5      AddQSO
 *     6      GetQSOByNr
 *     7      GetNumQSOs
 *     8      CloseLogbuch
 *     9      OpenLogbuch
 *    10      GetLogbuchInfos
 */
#ifndef ZALIX32API_H
#define ZALIX32API_H

#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ZalixOrdinalUpdateQSOByQSOHandle = 1,
    ZalixOrdinalGetQSOByQSOHandle = 2,
    ZalixOrdinalGetQSOHandleByNr = 3,
    ZalixOrdinalUpdateQSO = 4,
    ZalixOrdinalAddQSO = 5,
    ZalixOrdinalGetQSOByNr = 6,
    ZalixOrdinalGetNumQSOs = 7,
    ZalixOrdinalCloseLogbuch = 8,
    ZalixOrdinalOpenLogbuch = 9,
    ZalixOrdinalGetLogbuchInfos = 10
};

enum { ZalixResultOk = 0, ZalixResultNotCreated = 2, ZalixResultFailed = -1 };

/* Orders of IndexType. */
enum { ZalixIndexCall = 1, ZalixIndexDate = 2 };

/* Status byte of a directory entry. */
enum { ZalixLogbuchNotCreated = 0, ZalixLogbuchInUse = 2 };

#pragma pack(push, 1)

/* The 80-bit x87 extended value as stored (10 bytes, little-endian). */
typedef struct TExtended80 {
    uint8_t Bytes[10];
} TExtended80;

/* The QSO record that crosses the boundary.
 *
 * Short texts are length-prefixed: byte 0 holds the length, the characters (Windows-1252) follow.
 * Dates count days from 30 December 1899 with the time of day as the fraction; -1 = none. Adding
 * or updating a QSO whose StartTime or EndTime lies outside the years 1 to 9999 fails (-1).
 * Frequencies are in kHz; -1 = none.
 *
 * Long texts (Comment, Comment2, CallComment) are zero-terminated, at most 65535 characters,
 * NULL when empty. The library allocates those of an out record with malloc(); the caller owns
 * them and releases them with free() before it discards or refills the record. Input records are
 * only read.
 *
 * The earlier product held the long texts as 4-byte references (a 3307-byte record); on a 64-bit
 * system they are 8-byte pointers, which moves the fields behind them by 4, 8 and 12 bytes.
 *
 * offset  size  tag  field
 *      0    21    1  Call           text[20]
 *     21     8    2  StartTime      date-time
 *     29     8    3  EndTime        date-time
 *     37    11    4  RstSent        text[10]
 *     48    11    5  RstRcvd        text[10]
 *     59   256    6  Name           text[255]
 *    315   256    7  Qth            text[255]
 *    571     7    8  Locator        text[6]
 *    578    10    9  Frequency      extended, kHz
 *    588    10   10  FrequencyRx    extended, kHz
 *    598    31   11  Mode           text[30]
 *    629    21   12  QslVia         text[20]
 *    650   256   13  Satellite      text[255]
 *    906    17   14  Dok            text[16]
 *    923   256   15  Dig            text[255]
 *   1179   256   16  Agcw           text[255]
 *   1435   256   17  Mf             text[255]
 *   1691   256   18  Iota           text[255]
 *   1947    21   19  ExCall         text[20]
 *   1968     1   20  QslSent        character, default ' '
 *   1969     1   21  QslRcvd        character, default ' '
 *   1970   256   22  State          text[255]
 *   2226   256   23  County         text[255]
 *   2482     8   24  Comment        long text
 *   2490     8   25  Comment2       long text
 *   2498     8   26  CallComment    long text
 *   2506    21   27  ExtraText1     text[20]
 *   2527     7   28  OwnGrid        text[6]
 *   2534   256   29  ExtraText2     text[255]
 *   2790   256   30  OwnAntenna     text[255]
 *   3046   256   31  TxPower        text[255]
 *   3302     2   32  DxccNumber     16-bit, 0 = none
 *   3304     1   39  ExtraFlag      Boolean
 *   3305     1   34  StatColumn     0 to 17
 *   3306     1   40  ExtraByte
 *   3307     7   35  CallKey        text[6]
 *   3314     1   36  ItuZone
 *   3315     1   37  CqZone
 *   3316     3   38  Continent      text[2]
 *   3319          (size)
 */
typedef struct TQSO {
    unsigned char Call[21];
    double StartTime;
    double EndTime;
    unsigned char RstSent[11];
    unsigned char RstRcvd[11];
    unsigned char Name[256];
    unsigned char Qth[256];
    unsigned char Locator[7];
    TExtended80 Frequency;
    TExtended80 FrequencyRx;
    unsigned char Mode[31];
    unsigned char QslVia[21];
    unsigned char Satellite[256];
    unsigned char Dok[17];
    unsigned char Dig[256];
    unsigned char Agcw[256];
    unsigned char Mf[256];
    unsigned char Iota[256];
    unsigned char ExCall[21];
    char QslSent;
    char QslRcvd;
    unsigned char State[256];
    unsigned char County[256];
    char* Comment;
    char* Comment2;
    char* CallComment;
    unsigned char ExtraText1[21];
    unsigned char OwnGrid[7];
    unsigned char ExtraText2[256];
    unsigned char OwnAntenna[256];
    unsigned char TxPower[256];
    uint16_t DxccNumber;
    uint8_t ExtraFlag;
    uint8_t StatColumn;
    uint8_t ExtraByte;
    unsigned char CallKey[7];
    uint8_t ItuZone;
    uint8_t CqZone;
    unsigned char Continent[3];
} TQSO;

/* One entry of the logbook directory (96 bytes). */
typedef struct TLogbuchInfo {
    uint16_t LogNr;
    uint8_t Reserved[12];
    uint8_t LogbuchStatus;  /* 0 not created, 2 in use, other values invalid */
    unsigned char Name[81]; /* text[80] */
} TLogbuchInfo;

/* The directory of all 99 logbooks (9504 bytes). */
typedef struct TLogbuchInfos {
    TLogbuchInfo Entries[99];
} TLogbuchInfos;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(void*) != 8 || sizeof(TQSO) == 3319, "TQSO layout");
static_assert(sizeof(TLogbuchInfo) == 96, "TLogbuchInfo layout");
static_assert(sizeof(TLogbuchInfos) == 9504, "TLogbuchInfos layout");
#else
_Static_assert(sizeof(void*) != 8 || sizeof(TQSO) == 3319, "TQSO layout");
_Static_assert(sizeof(TLogbuchInfo) == 96, "TLogbuchInfo layout");
_Static_assert(sizeof(TLogbuchInfos) == 9504, "TLogbuchInfos layout");
#endif

/* Record handle of a QSO: the number of the first 50-byte block of its record. */
typedef int32_t TQSOHandle;

/* An open logbook, allocated by OpenLogbuch and released by CloseLogbuch. */
typedef struct TLogbuchHandleBlock* TLogbuchHandle;

#if defined(__GNUC__)
#define ZALIX32API_EXPORT __attribute__((visibility("default")))
#else
#define ZALIX32API_EXPORT
#endif

/* Sets the base path and copies the 99 directory entries of its "data/logqsos.dat" into Infos. */
ZALIX32API_EXPORT int32_t GetLogbuchInfos(const char* Path, TLogbuchInfos* Infos);

/* Opens logbook LogNr (1 to 99) of the base path Path; *Handle is valid only on result 0. */
ZALIX32API_EXPORT int32_t OpenLogbuch(const char* Path, uint16_t LogNr, TLogbuchHandle* Handle);

/* Writes the order lists and stamps back, closes every file and releases the handle. */
ZALIX32API_EXPORT int32_t CloseLogbuch(TLogbuchHandle Handle);

ZALIX32API_EXPORT int32_t GetNumQSOs(TLogbuchHandle Handle, int32_t* Count);

/* Reads the Nr-th QSO (from 1) in the order IndexType into *QSO; the caller owns its long texts. */
ZALIX32API_EXPORT int32_t GetQSOByNr(TLogbuchHandle Handle, uint8_t IndexType, int32_t Nr, TQSO* QSO);

ZALIX32API_EXPORT int32_t GetQSOHandleByNr(TLogbuchHandle Handle, uint8_t IndexType, int32_t Nr,
                                           TQSOHandle* QSOHandle);

/* A record handle that is not one of this logbook's QSOs fails (-1), also for the updates below. */
ZALIX32API_EXPORT int32_t GetQSOByQSOHandle(TLogbuchHandle Handle, TQSOHandle QSOHandle, TQSO* QSO);

ZALIX32API_EXPORT int32_t AddQSO(TLogbuchHandle Handle, const TQSO* QSO);

ZALIX32API_EXPORT int32_t UpdateQSO(TLogbuchHandle Handle, uint8_t IndexType, int32_t Nr, const TQSO* QSO);

/* Replaces the QSO at *QSOHandle; *QSOHandle receives the new handle when the record moved. */
ZALIX32API_EXPORT int32_t UpdateQSOByQSOHandle(TLogbuchHandle Handle, TQSOHandle* QSOHandle, const TQSO* QSO);

/* Conversions of the frequencies (x86 long double is the same 80-bit value). */
#if defined(__x86_64__) || defined(__i386__)
static inline long double ZalixExtendedToLongDouble(const TExtended80* Value) {
    long double result = 0;
    memcpy(&result, Value->Bytes, 10);
    return result;
}

static inline TExtended80 ZalixLongDoubleToExtended(long double Value) {
    TExtended80 result;
    memcpy(result.Bytes, &Value, 10);
    return result;
}
#endif

#ifdef __cplusplus
}
#endif

#endif
