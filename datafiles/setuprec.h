// The two one-record settings files, "QVSETUP" (TSetupRecord, 3530 bytes) and "QVSETUP2"
// (TSetup2Record, 50408 bytes), and the copying between them and the settings globals of
// core/settings.h.
//
// Conventions of both records: texts are a length byte and at most N characters (an array of N + 1
// bytes below); integers and colours are little-endian 32-bit; option bytes are 0 or not 0, and an
// "inverted" option holds 0 when it is on. Writers store 255 for a set byte (0 for an inverted option
// that is on); the AutoQSL switches are stored as 0 and 1. A new record is all zero, and the inverted
// options make a zeroed record mean the defaults. Bytes named Reserved belong to other windows or are
// unused: the copying here never touches them.
//
// The member comments give the byte offset in the stored record; every one is checked below.
#pragma once

#include "core/settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#pragma pack(push, 1)

struct TSetupSuffixRow {
    uint8_t Suffix[4]; // String[3]
    uint8_t Flag;      // statistic-kind bits
    uint8_t Unused[2];
};

struct TSetupRecord {
    int32_t DeleteMark;                 // 0
    int32_t RecordNumber;               // 4, auto-number of key 1
    uint8_t Reserved0[437];             // 8
    uint8_t OwnPicturePath[256];        // 445
    uint8_t Reserved1[2];               // 701
    TColor PanelColour;                 // 703: the five scheme colours count only when not all 0
    TColor TextColour;                  // 707
    TColor HeadingColour;               // 711
    TColor ListColour;                  // 715
    TColor ListTextColour;              // 719
    TSetupSuffixRow SuffixRows[9];      // 723: call-suffix rows 1..9, taken when row 1's text is set
    int32_t CurrentLogbookNumber;       // 786
    uint8_t NameCaseMode;               // 790
    TColor PoliticalPalettes[4][20];    // 791
    TColor PhysicalPalettes[4][20];     // 1111: palettes 1..4; 5..10 are in the second record
    int32_t PoliticalPaletteNo;         // 1431: 0 = no palettes stored
    int32_t PhysicalPaletteNo;          // 1435
    int32_t DlPaletteNo;                // 1439
    TColor DlPalettes[4][20];           // 1443
    uint8_t Reserved2[12];              // 1763
    uint8_t FlagsInLogList;             // 1775, inverted
    uint8_t OwnLocator[7];              // 1776
    uint8_t MapShading;                 // 1783, inverted
    uint8_t BigMapLayersA[5];           // 1784: DL map, prefixes, places, degree grid, locator grid
    uint8_t Reserved3[2];               // 1789
    uint8_t BigMapLayersB[3];           // 1791: lighthouses, physical, political
    uint8_t BigMapRemembered;           // 1794: 255 when 1784-1793 hold remembered layers
    int32_t UtcOffsetHours;             // 1795
    uint8_t BigMapSmallFlags;           // 1799: written, never read back
    uint8_t CallbookPath[256];          // 1800
    uint8_t Reserved4[47];              // 2056
    uint8_t OwnName[51];                // 2103
    uint8_t OwnStreet[51];              // 2154
    uint8_t OwnTown[51];                // 2205
    uint8_t OwnCountry[51];             // 2256
    uint8_t OwnDok[11];                 // 2307
    uint8_t OwnQslLocator[7];           // 2318
    uint8_t OwnWazZone[3];              // 2325
    uint8_t OwnItuZone[3];              // 2328
    uint8_t OwnEmail[51];               // 2331
    uint8_t OwnWebAddress[101];         // 2382
    uint8_t OwnQslManager[15];          // 2483
    uint8_t ExCalls[4][15];             // 2498
    uint8_t Memberships[5][21];         // 2558
    uint8_t StationDescriptions[3][26]; // 2663
    TColor DesktopColour;               // 2741
    TColor MenuColour;                  // 2745
    uint8_t AnimateFlag;                // 2749, inverted
    uint8_t AnimatePosition;            // 2750, inverted
    uint8_t CwTone;                     // 2751
    uint8_t FreqDecimals;               // 2752: 0 means 4
    uint8_t LintaroPath[201];           // 2753
    uint8_t AutobackupPath[201];        // 2954
    uint8_t Autobackup;                 // 3155
    uint8_t UseLintaro;                 // 3156
    uint8_t EntryMapLayers[6];  // 3157: prefixes, degree grid, locator grid, lighthouses, physical, political
    uint8_t EntryMapRemembered; // 3163: 255 when 3157-3162 and 3476-3478 hold remembered settings
    uint8_t SmallMapPhysical;   // 3164
    uint8_t SmallMapPolitical;  // 3165
    uint8_t SmallMapRemembered; // 3166: 255 when 3164-3167 hold remembered settings
    uint8_t SmallMapGrayline;   // 3167
    uint8_t RememberWindowSettings; // 3168
    uint8_t RememberAsked;          // 3169
    uint8_t MenuAnimationOff;       // 3170
    uint8_t SwlNumber[21];          // 3171
    int32_t SecondOffsetHours;      // 3192
    uint8_t AutobackupNoQuestion;   // 3196
    uint8_t SmallPlaces;            // 3197, inverted
    uint8_t FennickPath[201];       // 3198
    uint8_t UseFennick;             // 3399
    uint8_t OwnCall[15];            // 3400: String[14], the place the contest program keeps it too
    uint8_t PictureOfDayIndex;      // 3415
    int32_t LastSaveDay;            // 3416: day number of the last save
    uint8_t Reserved5[48];          // 3420
    TColor StatConfirmedColour;     // 3468: used only when above 0
    TColor StatWorkedColour;        // 3472: used only when above 0
    uint8_t EntryProjection[3];     // 3476: rectangular, globe, azimuthal
    TColor GlobeBackgroundColour;   // 3479
    uint8_t GlobeOwnBackground;     // 3483
    uint8_t ShowLogbookName;        // 3484
    uint8_t ScreenScaling;          // 3485, inverted
    uint8_t LexiconButton;          // 3486, inverted
    uint16_t MainWindowBounds[5];   // 3487: top, left, normal state, width, height
    uint8_t GraylineUpdate;         // 3497
    uint8_t EqslSentChar;           // 3498
    uint8_t StartWithEntry;         // 3499
    uint8_t OwnPicture;             // 3500
    uint8_t PrintSentChar;          // 3501
    uint8_t AutoQslSentChar;        // 3502
    uint8_t CallDataInQso;          // 3503
    uint8_t Reserved6[26];          // 3504
};

struct TSetup2Record {
    int32_t DeleteMark;                  // 0
    int32_t RecordNumber;                // 4, auto-number of key 1
    uint8_t Reserved0[1660];             // 8
    uint8_t MemberFieldNames[6][11];     // 1668
    uint8_t Reserved1[208];              // 1734
    uint8_t ColumnOrderList1[52];        // 1942: byte 1941 + column; stored when column 1 is not 0
    uint8_t ColumnOrderList2[52];        // 1994: byte 1993 + column
    uint8_t Reserved2[55];               // 2046
    uint8_t MemberFieldVisible[6];       // 2101, inverted
    uint8_t LogFieldNames[6][11];        // 2107
    uint8_t LogFieldVisible[6];          // 2173, inverted
    uint8_t ColouredLayout;              // 2179, inverted
    TColor PhysicalPalettes5To10[6][20]; // 2180
    uint8_t StartSound;                  // 2660
    uint8_t StartCw;                     // 2661
    uint8_t StatViewOptions[3];          // 2662
    uint8_t LayoutPreset;                // 2665
    TColor EntryCaptionColour;           // 2666: the three count only when not all 0
    TColor EntryPanelColour;             // 2670
    TColor EntryTextColour;              // 2674
    uint8_t Reserved3[769];              // 2678
    uint8_t LogbookChoiceSort;           // 3447: 1 by number, 2 by name, 0 read as 1
    uint8_t Reserved4[774];              // 3448
    uint8_t CatRigMaker;                 // 4222
    uint8_t CatRigModel;                 // 4223
    uint8_t CatBaudRate[7];              // 4224
    uint8_t CatComPortIndex;             // 4231
    uint8_t CatCivAddress[5];            // 4232
    uint8_t Reserved5[4];                // 4237
    uint8_t CatQueryMode;                // 4241
    uint16_t CatQueryInterval;           // 4242
    uint8_t CatAutoStart;                // 4244
    uint8_t ColouredSubmenu;             // 4245, inverted
    uint8_t Reserved6[46];               // 4246
    uint8_t AutoQslConditions[9];        // 4292
    uint8_t AutoQslFields[19];           // 4301
    uint8_t AutoQslModes[6];             // 4320
    uint8_t AutoQslBands[17];            // 4326
    uint8_t Reserved7[184];              // 4343
    uint8_t NumbersRight;                // 4527, inverted
    uint8_t CatPowerFromPort;            // 4528, inverted
    uint8_t SlashedZero;                 // 4529, inverted
    uint8_t ModeSpellings[13][101];      // 4530: byte 4429 + 101 * group
    uint8_t ModePickList[20][9];         // 5843: byte 5834 + 9 * entry
    uint8_t Reserved8[44370];            // 6023
    uint8_t MaintainerCall[15];          // 50393: String[14]
};

#pragma pack(pop)

static_assert(sizeof(TSetupRecord) == 3530);
static_assert(sizeof(TSetup2Record) == 50408);
static_assert(offsetof(TSetup2Record, MaintainerCall) == 50393);
// The palettes are copied byte for byte between the globals and the records.
static_assert(sizeof(TMapPalette) == 20 * sizeof(TColor));
static_assert(sizeof(std::array<TMapPalette, 4>) == 4 * sizeof(TMapPalette));

static_assert(offsetof(TSetupRecord, RecordNumber) == 4);
static_assert(offsetof(TSetupRecord, OwnPicturePath) == 445);
static_assert(offsetof(TSetupRecord, PanelColour) == 703);
static_assert(offsetof(TSetupRecord, ListTextColour) == 719);
static_assert(offsetof(TSetupRecord, SuffixRows) == 716 + 7);
static_assert(offsetof(TSetupRecord, SuffixRows) + 7 * 8 + 4 == 720 + 7 * 9);
static_assert(offsetof(TSetupRecord, CurrentLogbookNumber) == 786);
static_assert(offsetof(TSetupRecord, NameCaseMode) == 790);
static_assert(offsetof(TSetupRecord, PoliticalPalettes) == 791);
static_assert(offsetof(TSetupRecord, PhysicalPalettes) == 1111);
static_assert(offsetof(TSetupRecord, PoliticalPaletteNo) == 1431);
static_assert(offsetof(TSetupRecord, PhysicalPaletteNo) == 1435);
static_assert(offsetof(TSetupRecord, DlPaletteNo) == 1439);
static_assert(offsetof(TSetupRecord, DlPalettes) == 1443);
static_assert(offsetof(TSetupRecord, FlagsInLogList) == 1775);
static_assert(offsetof(TSetupRecord, OwnLocator) == 1776);
static_assert(offsetof(TSetupRecord, MapShading) == 1783);
static_assert(offsetof(TSetupRecord, BigMapLayersA) == 1784);
static_assert(offsetof(TSetupRecord, BigMapLayersB) == 1791);
static_assert(offsetof(TSetupRecord, BigMapRemembered) == 1794);
static_assert(offsetof(TSetupRecord, UtcOffsetHours) == 1795);
static_assert(offsetof(TSetupRecord, BigMapSmallFlags) == 1799);
static_assert(offsetof(TSetupRecord, CallbookPath) == 1800);
static_assert(offsetof(TSetupRecord, OwnName) == 2103);
static_assert(offsetof(TSetupRecord, OwnStreet) == 2154);
static_assert(offsetof(TSetupRecord, OwnTown) == 2205);
static_assert(offsetof(TSetupRecord, OwnCountry) == 2256);
static_assert(offsetof(TSetupRecord, OwnDok) == 2307);
static_assert(offsetof(TSetupRecord, OwnQslLocator) == 2318);
static_assert(offsetof(TSetupRecord, OwnWazZone) == 2325);
static_assert(offsetof(TSetupRecord, OwnItuZone) == 2328);
static_assert(offsetof(TSetupRecord, OwnEmail) == 2331);
static_assert(offsetof(TSetupRecord, OwnWebAddress) == 2382);
static_assert(offsetof(TSetupRecord, OwnQslManager) == 2483);
static_assert(offsetof(TSetupRecord, ExCalls) == 2498);
static_assert(offsetof(TSetupRecord, ExCalls) + 3 * 15 == 2543);
static_assert(offsetof(TSetupRecord, Memberships) == 2558);
static_assert(offsetof(TSetupRecord, Memberships) + 4 * 21 == 2642);
static_assert(offsetof(TSetupRecord, StationDescriptions) == 2663);
static_assert(offsetof(TSetupRecord, StationDescriptions) + 2 * 26 == 2715);
static_assert(offsetof(TSetupRecord, DesktopColour) == 2741);
static_assert(offsetof(TSetupRecord, MenuColour) == 2745);
static_assert(offsetof(TSetupRecord, AnimateFlag) == 2749);
static_assert(offsetof(TSetupRecord, FreqDecimals) == 2752);
static_assert(offsetof(TSetupRecord, LintaroPath) == 2753);
static_assert(offsetof(TSetupRecord, AutobackupPath) == 2954);
static_assert(offsetof(TSetupRecord, Autobackup) == 3155);
static_assert(offsetof(TSetupRecord, UseLintaro) == 3156);
static_assert(offsetof(TSetupRecord, EntryMapLayers) == 3157);
static_assert(offsetof(TSetupRecord, EntryMapRemembered) == 3163);
static_assert(offsetof(TSetupRecord, SmallMapGrayline) == 3167);
static_assert(offsetof(TSetupRecord, RememberWindowSettings) == 3168);
static_assert(offsetof(TSetupRecord, MenuAnimationOff) == 3170);
static_assert(offsetof(TSetupRecord, SwlNumber) == 3171);
static_assert(offsetof(TSetupRecord, SecondOffsetHours) == 3192);
static_assert(offsetof(TSetupRecord, AutobackupNoQuestion) == 3196);
static_assert(offsetof(TSetupRecord, SmallPlaces) == 3197);
static_assert(offsetof(TSetupRecord, FennickPath) == 3198);
static_assert(offsetof(TSetupRecord, UseFennick) == 3399);
static_assert(offsetof(TSetupRecord, OwnCall) == 3400);
static_assert(offsetof(TSetupRecord, PictureOfDayIndex) == 3415);
static_assert(offsetof(TSetupRecord, LastSaveDay) == 3416);
static_assert(offsetof(TSetupRecord, StatConfirmedColour) == 3468);
static_assert(offsetof(TSetupRecord, StatWorkedColour) == 3472);
static_assert(offsetof(TSetupRecord, EntryProjection) == 3476);
static_assert(offsetof(TSetupRecord, GlobeBackgroundColour) == 3479);
static_assert(offsetof(TSetupRecord, GlobeOwnBackground) == 3483);
static_assert(offsetof(TSetupRecord, ScreenScaling) == 3485);
static_assert(offsetof(TSetupRecord, LexiconButton) == 3486);
static_assert(offsetof(TSetupRecord, MainWindowBounds) == 3487);
static_assert(offsetof(TSetupRecord, GraylineUpdate) == 3497);
static_assert(offsetof(TSetupRecord, EqslSentChar) == 3498);
static_assert(offsetof(TSetupRecord, PrintSentChar) == 3501);
static_assert(offsetof(TSetupRecord, AutoQslSentChar) == 3502);
static_assert(offsetof(TSetupRecord, CallDataInQso) == 3503);

static_assert(offsetof(TSetup2Record, MemberFieldNames) == 1668);
static_assert(offsetof(TSetup2Record, ColumnOrderList1) == 1941 + 1);
static_assert(offsetof(TSetup2Record, ColumnOrderList2) == 1993 + 1);
static_assert(offsetof(TSetup2Record, MemberFieldVisible) == 2101);
static_assert(offsetof(TSetup2Record, LogFieldNames) == 2107);
static_assert(offsetof(TSetup2Record, LogFieldVisible) == 2173);
static_assert(offsetof(TSetup2Record, ColouredLayout) == 2179);
static_assert(offsetof(TSetup2Record, PhysicalPalettes5To10) == 2180);
static_assert(offsetof(TSetup2Record, StartSound) == 2660);
static_assert(offsetof(TSetup2Record, StartCw) == 2661);
static_assert(offsetof(TSetup2Record, StatViewOptions) == 2662);
static_assert(offsetof(TSetup2Record, LayoutPreset) == 2665);
static_assert(offsetof(TSetup2Record, EntryCaptionColour) == 2666);
static_assert(offsetof(TSetup2Record, EntryPanelColour) == 2670);
static_assert(offsetof(TSetup2Record, EntryTextColour) == 2674);
static_assert(offsetof(TSetup2Record, LogbookChoiceSort) == 3447);
static_assert(offsetof(TSetup2Record, CatRigMaker) == 4222);
static_assert(offsetof(TSetup2Record, CatBaudRate) == 4224);
static_assert(offsetof(TSetup2Record, CatComPortIndex) == 4231);
static_assert(offsetof(TSetup2Record, CatCivAddress) == 4232);
static_assert(offsetof(TSetup2Record, CatQueryMode) == 4241);
static_assert(offsetof(TSetup2Record, CatQueryInterval) == 4242);
static_assert(offsetof(TSetup2Record, CatAutoStart) == 4244);
static_assert(offsetof(TSetup2Record, ColouredSubmenu) == 4245);
static_assert(offsetof(TSetup2Record, AutoQslConditions) == 4292);
static_assert(offsetof(TSetup2Record, AutoQslFields) == 4301);
static_assert(offsetof(TSetup2Record, AutoQslModes) == 4320);
static_assert(offsetof(TSetup2Record, AutoQslBands) == 4326);
static_assert(offsetof(TSetup2Record, NumbersRight) == 4527);
static_assert(offsetof(TSetup2Record, CatPowerFromPort) == 4528);
static_assert(offsetof(TSetup2Record, SlashedZero) == 4529);
static_assert(offsetof(TSetup2Record, ModeSpellings) == 4429 + 101);
static_assert(offsetof(TSetup2Record, ModePickList) == 5834 + 9);

// A text field of the records: a length byte and at most N - 1 characters. Storing cuts a longer
// text and clears the bytes behind it.
template <size_t N> std::string GetSetupStr(const uint8_t (&field)[N]) {
    const size_t length = std::min<size_t>(field[0], N - 1);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

template <size_t N> void PutSetupStr(uint8_t (&field)[N], const std::string& text) {
    const size_t length = std::min(text.size(), N - 1);
    std::memset(field, 0, N);
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
}

// Calls into the layers above that the settings load makes; the program's start installs them.
// While a hook is not installed its step is skipped.
extern TColor (*SetupShadeColorHook)(TColor colour, int32_t percent); // ShadeColor of the look helpers
extern void (*SetupOwnLocatorHook)();                                 // InitOwnCoords
// The maintainer callsign of the reference tables (MaintainerCallsign), loaded and saved with the
// second record; nullptr leaves its bytes alone.
extern std::string* SetupMaintainerCallsign;

// The settings load, step by step, for LoadSetup to call between its file operations:
// a QVSETUP record that was read (nothing is called when there is none); the result says whether
// physical palettes 5..10 of the second record are to be taken.
bool ApplySetupRecord(const TSetupRecord& record, int32_t todayDayNumber);
// A QVSETUP2 record that was read.
void ApplySetup2Record(const TSetup2Record& record, bool takePhysicalPalettes5To10);
// After QVSETUP2 could be opened: the language check and the area names of OwnDxccPrefix (LoadSetup
// first resolves OwnDxccPrefix from OwnCall).
void FinishSetupLoad();
// Area1Name, Area1Caption and Area2Caption for OwnDxccPrefix.
void NameAreaFields();

// The whole load from the records that were read (nullptr: no record in that file).
void ApplySetupRecords(const TSetupRecord* record, const TSetup2Record* record2, int32_t todayDayNumber);

// The settings save: writes the globals into the record buffers, leaving every other byte alone.
void StoreSetupRecord(TSetupRecord& record, int32_t todayDayNumber);
// onlySecond leaves the six membership names alone (the final step of a logbook import).
void StoreSetup2Record(TSetup2Record& record, bool onlySecond);
void StoreSetupRecords(TSetupRecord& record, TSetup2Record& record2, int32_t todayDayNumber);

// The mode lists of a fresh setup: class 'e' (RTTY) holds the digital modes of today, which the 13
// mode classes of the stored statistics do not name. A setup with lists of its own keeps them.
extern const std::array<std::string, 13> FreshModeSpellings;
// A new QVSETUP2 record, cleared, with the fresh mode lists.
void PutFreshModeSpellings(TSetup2Record& record);
