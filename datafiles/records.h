// Stored records of the catalogue files that several subsystems share: the prefix table, the
// statistics file, the DXCC award files and the project file with its logbook definition.
// Texts are a length byte and at most N characters (arrays of N + 1 bytes); numbers little-endian.
// The member comments give the byte offset in the stored record.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// "QVPREFIX", "QVPREFEE" and "QVPREFES", 181 bytes. Day numbers of 1 or less mean no date.
struct TPrefixRecord {
    int32_t DeleteMark;            // 0
    uint8_t Prefix[7];             // 4: may end in a wildcard '#', '?', '~'; last prefix of a range
    uint8_t DxccPrefix[7];         // 11
    uint8_t MenuVariant[4];        // 18: tells apart the entities that share a prefix
    uint8_t CqZone[3];             // 22
    uint8_t ItuZone[3];            // 25
    uint8_t Continent[3];          // 28
    uint8_t CountryName[31];       // 31
    uint8_t SortField[9];          // 62
    uint8_t Locator[7];            // 71
    uint8_t Reserved78[2];         // 78
    int32_t ValidFrom;             // 80
    int32_t ValidUntil;            // 84
    int32_t PreviousDxccUntil;     // 88
    int32_t Reserved92;            // 92
    uint8_t PreviousDxcc[7];       // 96
    int32_t Reserved103;           // 103
    uint8_t RangeStart;            // 107: a digit or capital starts a range, else no range
    int16_t EntityNumber;          // 108
    uint8_t Alias[7];              // 110: behaves like the entry of this prefix
    uint8_t Unofficial;            // 117: 255 unofficial
    uint8_t Unused118[2];          // 118
    uint8_t Note[25];              // 120
    uint8_t Unused145[16];         // 145
    int32_t SecondPreviousUntil;   // 161
    uint8_t SecondPreviousDxcc[7]; // 165
    uint8_t WaePrefix[7];          // 172
    uint8_t ClassMark;             // 179: 'H' main entry of a current entity; '*' and 'J'.. key classes
    uint8_t PrefixFlag;            // 180: exception lists: 'J' a prefix, otherwise a whole call
};

// "QVST" + logbook number, 40 bytes: worked and confirmed counts of one entity, in total ('z', 'z')
// or per mode class and band.
struct TStatRecord {
    int32_t DeleteMark;    // 0
    int32_t Worked;        // 4
    int32_t Confirmed;     // 8
    int32_t WorkedEu;      // 12
    int32_t ConfirmedEu;   // 16
    char ModeClass;        // 20
    char Band;             // 21
    uint8_t DxccPrefix[7]; // 22: own-format DOK and LDK records only
    char Category;         // 29
    uint8_t Entity[9];     // 30
    uint8_t Reserved39;    // 39
};

// "DXCC" + logbook number, 138 bytes.
struct TDxccAwardRecord {
    int32_t DeleteMark;      // 0
    uint8_t DxccPrefix[7];   // 4
    int32_t DeletionDate;    // 11: 0 = entity current
    uint8_t Reserved15[7];   // 15
    uint8_t CountryName[31]; // 22
    int32_t ApplicationDate; // 53: 0 or less = not submitted
    uint8_t Callsign[15];    // 57
    int32_t QsoDate;         // 72
    int32_t QsoTime;         // 76
    char ModeGroup;          // 80: '1' phone, '2' CW, '3' RTTY, '4' SAT, '9' other
    char Band;               // 81
    uint8_t Reserved82;      // 82
    int32_t EndorsementDate; // 83
    char ModeClass;          // 87
    uint8_t Special[11];     // 88
    uint8_t Remarks[26];     // 99
    int32_t RunningNumber;   // 125
    uint8_t Reserved129[9];  // 129
};

// "DXAWTMP", 59 bytes: one summary line per entity.
struct TDxccAwardSummaryRecord {
    int32_t DeleteMark;      // 0
    uint8_t DxccPrefix[7];   // 4
    char Deleted;            // 11: 'J' when the entity is deleted, else 0
    uint8_t CountryName[31]; // 12
    char PhoneState;         // 43
    char CwState;            // 44
    char RttyState;          // 45
    char SatState;           // 46
    char MixedState;         // 47
    char BandStates[11];     // 48: 160 .. 2 m
};

// A field of an imported or foreign layout, 33 bytes.
struct TLogFieldTableEntry {
    uint8_t FieldName[12];   // 0
    char FieldType;          // 12: 'D' date, 'T' hh:mm:ss, 't' hh:mm, others of the import
    uint8_t ImportData13[4]; // 13
    uint8_t FieldLength;     // 17
    uint8_t ImportData18;    // 18
    uint8_t Picture[14];     // 19
};

// A column of an own-format logbook, 120 bytes.
struct TFieldCatalogueEntry {
    uint8_t InUse;           // 0: 1 in use
    uint8_t KeyLength;       // 1: 0 no key of its own
    uint8_t DisplayWidth;    // 2
    uint8_t ShortName[16];   // 3
    uint8_t Description[43]; // 19
    uint8_t FieldNo;         // 62
    uint8_t AttributeA;      // 63
    uint8_t MaxLength;       // 64: 255 free text
    uint8_t AttributeB;      // 65
    uint8_t AttributeC;      // 66: 1 filled by the system itself
    uint8_t Reserved67[53];  // 67
};

// How one logbook's QSOs are stored, 3075 bytes. The comments give the offset inside the project
// record, where the definition starts at 29.
struct TLogbookDefinition {
    uint8_t FileName[13];                // 29
    uint8_t Reserved42[253];             // 42
    uint16_t FixedRowLength;             // 295
    TLogFieldTableEntry FieldTable[52];  // 297
    uint8_t LayoutType;                  // 2013
    uint8_t LogKeyFields[52];            // 2014: keys 2..53
    uint8_t WorkKeyFields[52];           // 2066: keys 2..53
    int32_t WorkKeyCount;                // 2118
    int32_t LogKeyCount;                 // 2122
    char Separator;                      // 2126
    uint8_t Reserved2127[6];             // 2127
    uint8_t FormatName[11];              // 2133
    uint8_t Reserved2144[10];            // 2144
    int32_t WorkQsoCount;                // 2154
    int32_t QsoCount;                    // 2158
    uint16_t LogColumnWidths[52];        // 2162
    uint16_t SelectedColumnWidths[52];   // 2266
    uint8_t LogSort;                     // 2370
    uint8_t SelectedSort;                // 2371
    uint8_t CopyWindowSettings[14];      // 2372
    int32_t FieldMap1[4];                // 2386
    uint8_t LogColumnOrder[53];          // 2402: entry N at 2402 + N
    uint8_t SelectedColumnOrder[52];     // 2455: entry N at 2454 + N
    uint8_t SearchSwitches[4];           // 2507
    int32_t FieldMap2[7];                // 2511
    uint8_t ExportColumnOrder[52];       // 2539: entry N at 2538 + N
    uint8_t FieldMap3[6];                // 2591
    uint8_t Reserved2597[57];            // 2597
    uint8_t QslInboxColumnOrder[52];     // 2654
    uint16_t QslInboxColumnWidths[52];   // 2706
    uint8_t Reserved2810;                // 2810
    uint8_t FieldMap4[3];                // 2811
    uint8_t FurtherColumnOrders[3][52];  // 2814
    uint8_t FieldMap5[34];               // 2970
    uint8_t ExportColumnOrder53To72[20]; // 3004: entry N at 2951 + N
    uint8_t FieldMap6[2];                // 3024
    // Fixed columns in one text (layout 3): the widths of columns 53 to 72, which the field table has
    // no entries for (0 in definitions written before).
    uint16_t FixedLineWidths53To72[20];  // 3026
    uint8_t Reserved3066[35];            // 3066
    uint8_t ListOption;                  // 3101
    uint16_t VariableLength;             // 3102: length of the project record's variable part
};

// "QV3PRO", one per logbook: a fixed part of 14699 bytes and a variable part whose length is
// Logbook.VariableLength (0 in every project the system makes). The struct is the whole buffer.
struct TProjectRecord {
    int32_t DeleteMark;                      // 0
    int32_t ProjectNumber;                   // 4: auto-number of key 1, the logbook number
    uint8_t Name[21];                        // 8
    TLogbookDefinition Logbook;              // 29
    uint8_t Reserved3104[10];                // 3104
    uint8_t StatTableChoices[32];            // 3114
    int32_t EntityStatPosition[2];           // 3146
    int32_t TopStatusPosition[2];            // 3154
    uint8_t TopStatusPage;                   // 3162
    int32_t TopStatusSmallPosition[2];       // 3163
    int32_t AmbiguousPrefixPosition[2];      // 3171
    uint8_t Reserved3179[58];                // 3179
    uint8_t LogPresets[1002];                // 3237
    uint8_t Reserved4239[583];               // 4239
    uint8_t WindowSwitches[59];              // 4822
    TFieldCatalogueEntry FieldCatalogue[50]; // 4881: entry j at 4761 + 120 j
    uint8_t StatSwitches[61];                // 10881
    uint8_t ExportSwitch10942;               // 10942
    uint8_t Reserved10943[255];              // 10943
    uint8_t PresetsText[31];                 // 11198
    uint16_t EntrySplitter;                  // 11229
    uint8_t Remark[201];                     // 11231
    uint8_t ExportSwitch11432;               // 11432
    int32_t EntryValues[2];                  // 11433
    uint8_t Reserved11441[3258];             // 11441
    uint8_t VariablePart[40000];             // 14699
};

#pragma pack(pop)

constexpr uint16_t ProjectFixedLength = 14699;
constexpr uint16_t ProjectRecordMaxLength = 54699;
// The logbook's DOK check mode inside the log-entry presets: 1 German calls only, 2 DL DXCC only.
constexpr size_t ProjectDokCheckModeOffset = 3636;

static_assert(sizeof(TPrefixRecord) == 181);
static_assert(offsetof(TPrefixRecord, DxccPrefix) == 11);
static_assert(offsetof(TPrefixRecord, MenuVariant) == 18);
static_assert(offsetof(TPrefixRecord, CountryName) == 31);
static_assert(offsetof(TPrefixRecord, SortField) == 62);
static_assert(offsetof(TPrefixRecord, Locator) == 71);
static_assert(offsetof(TPrefixRecord, ValidFrom) == 80);
static_assert(offsetof(TPrefixRecord, PreviousDxcc) == 96);
static_assert(offsetof(TPrefixRecord, RangeStart) == 107);
static_assert(offsetof(TPrefixRecord, EntityNumber) == 108);
static_assert(offsetof(TPrefixRecord, Alias) == 110);
static_assert(offsetof(TPrefixRecord, Note) == 120);
static_assert(offsetof(TPrefixRecord, SecondPreviousUntil) == 161);
static_assert(offsetof(TPrefixRecord, SecondPreviousDxcc) == 165);
static_assert(offsetof(TPrefixRecord, WaePrefix) == 172);
static_assert(offsetof(TPrefixRecord, ClassMark) == 179);
static_assert(offsetof(TPrefixRecord, PrefixFlag) == 180);

static_assert(sizeof(TStatRecord) == 40);
static_assert(offsetof(TStatRecord, ModeClass) == 20);
static_assert(offsetof(TStatRecord, DxccPrefix) == 22);
static_assert(offsetof(TStatRecord, Category) == 29);
static_assert(offsetof(TStatRecord, Entity) == 30);

static_assert(sizeof(TDxccAwardRecord) == 138);
static_assert(offsetof(TDxccAwardRecord, CountryName) == 22);
static_assert(offsetof(TDxccAwardRecord, ApplicationDate) == 53);
static_assert(offsetof(TDxccAwardRecord, ModeGroup) == 80);
static_assert(offsetof(TDxccAwardRecord, EndorsementDate) == 83);
static_assert(offsetof(TDxccAwardRecord, Remarks) == 99);
static_assert(offsetof(TDxccAwardRecord, RunningNumber) == 125);
static_assert(sizeof(TDxccAwardSummaryRecord) == 59);
static_assert(offsetof(TDxccAwardSummaryRecord, PhoneState) == 43);

static_assert(sizeof(TLogFieldTableEntry) == 33);
static_assert(offsetof(TLogFieldTableEntry, FieldLength) == 17);
static_assert(sizeof(TFieldCatalogueEntry) == 120);
static_assert(offsetof(TFieldCatalogueEntry, FieldNo) == 62);

static_assert(sizeof(TLogbookDefinition) == 3075);
static_assert(29 + offsetof(TLogbookDefinition, FixedRowLength) == 295);
static_assert(29 + offsetof(TLogbookDefinition, FieldTable) == 264 + 33);
static_assert(29 + offsetof(TLogbookDefinition, LayoutType) == 2013);
static_assert(29 + offsetof(TLogbookDefinition, LogKeyFields) == 2012 + 2);
static_assert(29 + offsetof(TLogbookDefinition, WorkKeyFields) == 2064 + 2);
static_assert(29 + offsetof(TLogbookDefinition, WorkKeyCount) == 2118);
static_assert(29 + offsetof(TLogbookDefinition, Separator) == 2126);
static_assert(29 + offsetof(TLogbookDefinition, FormatName) == 2133);
static_assert(29 + offsetof(TLogbookDefinition, WorkQsoCount) == 2154);
static_assert(29 + offsetof(TLogbookDefinition, QsoCount) == 2158);
static_assert(29 + offsetof(TLogbookDefinition, LogColumnWidths) == 2160 + 2);
static_assert(29 + offsetof(TLogbookDefinition, SelectedColumnWidths) == 2264 + 2);
static_assert(29 + offsetof(TLogbookDefinition, LogSort) == 2370);
static_assert(29 + offsetof(TLogbookDefinition, FieldMap1) == 2386);
static_assert(29 + offsetof(TLogbookDefinition, LogColumnOrder) == 2402);
static_assert(29 + offsetof(TLogbookDefinition, SelectedColumnOrder) == 2454 + 1);
static_assert(29 + offsetof(TLogbookDefinition, FieldMap2) == 2511);
static_assert(29 + offsetof(TLogbookDefinition, ExportColumnOrder) == 2538 + 1);
static_assert(29 + offsetof(TLogbookDefinition, FieldMap3) == 2591);
static_assert(29 + offsetof(TLogbookDefinition, QslInboxColumnOrder) == 2653 + 1);
static_assert(29 + offsetof(TLogbookDefinition, QslInboxColumnWidths) == 2704 + 2);
static_assert(29 + offsetof(TLogbookDefinition, FieldMap4) == 2811);
static_assert(29 + offsetof(TLogbookDefinition, FurtherColumnOrders) == 2813 + 1);
static_assert(29 + offsetof(TLogbookDefinition, FieldMap5) == 2970);
static_assert(29 + offsetof(TLogbookDefinition, ExportColumnOrder53To72) == 2951 + 53);
static_assert(29 + offsetof(TLogbookDefinition, FieldMap6) == 3024);
static_assert(29 + offsetof(TLogbookDefinition, FixedLineWidths53To72) == 3026);
static_assert(29 + offsetof(TLogbookDefinition, ListOption) == 3101);
static_assert(29 + offsetof(TLogbookDefinition, VariableLength) == 3102);

static_assert(sizeof(TProjectRecord) == ProjectRecordMaxLength);
static_assert(offsetof(TProjectRecord, Name) == 8);
static_assert(offsetof(TProjectRecord, Logbook) == 29);
static_assert(offsetof(TProjectRecord, StatTableChoices) == 3114);
static_assert(offsetof(TProjectRecord, TopStatusPage) == 3162);
static_assert(offsetof(TProjectRecord, AmbiguousPrefixPosition) == 3171);
static_assert(offsetof(TProjectRecord, LogPresets) == 3237);
static_assert(offsetof(TProjectRecord, WindowSwitches) == 4822);
static_assert(offsetof(TProjectRecord, FieldCatalogue) == 4761 + 120);
static_assert(offsetof(TProjectRecord, StatSwitches) == 10881);
static_assert(offsetof(TProjectRecord, PresetsText) == 11198);
static_assert(offsetof(TProjectRecord, EntrySplitter) == 11229);
static_assert(offsetof(TProjectRecord, Remark) == 11231);
static_assert(offsetof(TProjectRecord, EntryValues) == 11433);
static_assert(offsetof(TProjectRecord, VariablePart) == ProjectFixedLength);
static_assert(ProjectDokCheckModeOffset >= offsetof(TProjectRecord, LogPresets) &&
              ProjectDokCheckModeOffset < offsetof(TProjectRecord, Reserved4239));
