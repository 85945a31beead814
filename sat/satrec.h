// The satellite record of "QVSAT" and of every in-memory copy, the 10-byte extended reals it stores,
// and the per-slot satellite tables of the displays.
//
// TSatelliteRec, 419 bytes, little-endian; "ext" is the x87 extended real (see TExtended80):
//   OFFSET SIZE TYPE    MEANING
//        0    4 int32   engine delete mark, 0 in a live record
//        4   31 String  name: length byte and up to 30 characters (key 1: upper case, padded to 30)
//       35   10 ext     epoch YYDDD.dddddddd
//       45   10 ext     inclination, degrees
//       55   10 ext     right ascension of the ascending node, degrees
//       65   10 ext     eccentricity
//       75   10 ext     argument of perigee, degrees
//       85   10 ext     mean anomaly at epoch, degrees
//       95   10 ext     mean motion, revolutions a day
//      105   10 ext     decay rate, revolutions a day squared
//      115   10 ext     DA: declination of the attitude axis, degrees
//      125   10 ext     AA: right ascension of the attitude axis, degrees
//      135    4 int32   epoch revolution
//      139    4 int32   epoch date as TDayNumber (-1 when the epoch gives no valid date)
//      143    1 char    MarkFlag (key 2): 1 marked, 0 not
//      144    8 int16×4 PixelX, PixelY, LastPixelX, LastPixelY (display working fields)
//      152    1 byte    MarkerNo (display working field)
//      153   81         reserved, 0
//      234    4 int32   computed: height, km
//      238   10 ext     computed: sub-satellite longitude, degrees east, -180..180
//      248   10 ext     computed: sub-satellite latitude, degrees north
//      258   10 ext     computed: distance from the earth's centre, earth radii
//      268   10 ext     computed: illumination 0..1
//      278    1 byte    computed: eclipse flag, 0xFF in the earth's shadow
//      279    2 int16   computed: squint, whole degrees
//      281   10 ext     computed: phase 0..256
//      291    4 int32   computed: orbit number
//      295   10 ext     computed: azimuth, whole degrees 1..360
//      305   10 ext     computed: elevation, degrees
//      315    4 int32   computed: slant range, km
//      319  100         reserved, 0
// The import writes offsets 0..143 and zeros elsewhere; the computed and display fields live only in
// memory copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 80-bit x87 extended real as stored: 64-bit significand with explicit integer bit, 15-bit
// exponent biased by 16383, sign bit; little-endian.
struct TExtended80 {
    uint8_t Bytes[10];
};
static_assert(sizeof(TExtended80) == 10);

// Exact both ways for every finite value of the format; the conversion does not rely on the host's
// long double having the same layout.
long double ExtendedToLongDouble(const TExtended80& value);
TExtended80 LongDoubleToExtended(long double value);

#pragma pack(push, 1)
struct TSatelliteRec {
    int32_t DeleteMark;
    uint8_t Name[31];
    TExtended80 Epoch;
    TExtended80 Inclination;
    TExtended80 RaNode;
    TExtended80 Eccentricity;
    TExtended80 ArgPerigee;
    TExtended80 MeanAnomaly;
    TExtended80 MeanMotion;
    TExtended80 DecayRate;
    TExtended80 AttitudeDec; // DA
    TExtended80 AttitudeRa;  // AA
    int32_t EpochRev;
    int32_t EpochDate;
    char MarkFlag;
    int16_t PixelX;
    int16_t PixelY;
    int16_t LastPixelX;
    int16_t LastPixelY;
    uint8_t MarkerNo;
    uint8_t Reserved1[81];
    int32_t Height;
    TExtended80 SubLongitude;
    TExtended80 SubLatitude;
    TExtended80 Distance;
    TExtended80 Illumination;
    uint8_t EclipseFlag;
    int16_t Squint;
    TExtended80 Phase;
    int32_t OrbitNumber;
    TExtended80 Azimuth;
    TExtended80 Elevation;
    int32_t SlantRange;
    uint8_t Reserved2[100];
};
#pragma pack(pop)
static_assert(sizeof(TSatelliteRec) == 419);
static_assert(offsetof(TSatelliteRec, Epoch) == 35);
static_assert(offsetof(TSatelliteRec, AttitudeRa) == 125);
static_assert(offsetof(TSatelliteRec, EpochRev) == 135);
static_assert(offsetof(TSatelliteRec, MarkFlag) == 143);
static_assert(offsetof(TSatelliteRec, MarkerNo) == 152);
static_assert(offsetof(TSatelliteRec, Height) == 234);
static_assert(offsetof(TSatelliteRec, EclipseFlag) == 278);
static_assert(offsetof(TSatelliteRec, Squint) == 279);
static_assert(offsetof(TSatelliteRec, Phase) == 281);
static_assert(offsetof(TSatelliteRec, Azimuth) == 295);
static_assert(offsetof(TSatelliteRec, SlantRange) == 315);

// Reading and writing the extended fields.
inline long double Ext(const TExtended80& field) {
    return ExtendedToLongDouble(field);
}
inline void SetExt(TExtended80& field, long double value) {
    field = LongDoubleToExtended(value);
}

std::string SatName(const TSatelliteRec& rec);
// Cut to 30 characters.
void SetSatName(TSatelliteRec& rec, const std::string& name);
// Key 1 of the name: upper case (umlauts included), padded or cut to 30.
std::string SatNameKey(const std::string& name);

// ---- Satellite tables of the display slots ----

constexpr int SatSlotCount = 10;
constexpr int SatelliteModuleSlot = 8;

// One slot: the loaded table (n records plus an empty one after them, indexed 1..n+1) and the index
// of the current record.
struct TSatViewSlot {
    std::vector<TSatelliteRec> Table; // Table[0] is entry 1
    int32_t Current = 0;
};

struct TSatViews {
    TSatViewSlot Slots[SatSlotCount];
};

// The program's one instance (all slots empty at start).
extern TSatViews SatViews;
// The satellite chosen for the satellite displays; empty at start, never stored.
extern std::string ActiveSatelliteName;

// Fills the slot's table with these records plus the empty closing entry; the first is current.
void SatViewLoad(TSatViews& views, int slot, const std::vector<TSatelliteRec>& records);
// Every record of "QVSAT" in key-1 order (at most 2000); false when the file cannot be opened.
bool SatViewLoadFromFile(TSatViews& views, int slot);
void SatViewFree(TSatViews& views, int slot);
// The number of satellites loaded (without the empty closing entry).
int32_t SatViewCount(const TSatViews& views, int slot);

// Mode 1: key is an upper-cased name padded to 30; mode 2: key is the one-character text "\x01" and
// finds a marked satellite. DbShellStatus 0 found (now current), 1 not found (the last entry tried is
// current; an empty key leaves the current record alone).
void SatViewSelectByName(TSatViews& views, int slot, int mode, const std::string& key);
void SatViewSelectFirst(TSatViews& views, int slot);
// The next record when it has a name: DbShellStatus 0, else 1 and no change.
void SatViewSelectNext(TSatViews& views, int slot);
// The current record of the slot (the slot must hold a table).
TSatelliteRec& SatViewCurrent(TSatViews& views, int slot);
