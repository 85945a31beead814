// Program-wide settings and state that every layer reads. They are declared here, at the bottom, so
// that the engine and the helpers can read them; LoadSetup/SaveSetup (with the data-file catalogue)
// fill them from the setup records and write them back (the byte mapping is datafiles/setuprec.h).
// Texts are Windows-1252 bytes. Each global starts with the value the program runs with until the
// settings are loaded; a zeroed setup record is what a first start finds, and the inverted option
// bytes make it load the same defaults.
//
// A few settings go by a second name in the lower layers' code (the browser, the look helpers, the
// band and AutoQSL code); those names are references to the same global, declared at the end.
// Two names mean something else there and are therefore not aliases:
//   the entry-window panel colour is EntryPanelColour (PanelColour is the window background at 703),
//   the list browser's grid text colour is BrowGridTextColour (ListTextColour is the stored one at 719).
#pragma once

#include <array>
#include <cstdint>
#include <string>

// A colour value as the setup files store it: 0x00BBGGRR, 0x02xxxxxx palette-relative, 0x80000000 +
// index a system colour. Signed, so that "above 0" tests leave system colours out.
using TColor = int32_t;

// The directory of all data files, absolute, with a trailing '/'. Set once at start.
extern std::string DataDirectory;

// 1 = German, otherwise English. 1 at program start; not stored.
extern uint8_t ProgLanguage;

// Show the digit zero of callsigns as character 216.
extern bool SlashedZeroOption;

// Hours from computer time to UTC (-2 until the settings are loaded), and from computer time to the
// local time of the second clock.
extern int32_t UtcOffsetHours;
extern int32_t SecondOffsetHours;

// ---- Own station ----
extern std::string OwnCall;        // at most 16 characters
extern std::string OwnLocator;     // at most 6 characters, "JO62MM"
extern std::string OwnDxccPrefix;  // "DL" until the own call resolves
extern std::string OwnName;        // at most 50
extern std::string SwlNumber;      // at most 20
extern std::string OwnPicturePath; // at most 255

// Regional field names, set by the settings load from OwnDxccPrefix (not stored).
extern std::string Area1Name;    // "DOK"
extern std::string Area1Caption; // "DOK/Gebiet1"
extern std::string Area2Caption; // "LDK/Gebiet2"

// ---- Layout colours ----
extern TColor PanelColour;    // window and panel background, 0x02F7D2C0
extern TColor TextColour;     // text on the background, white
extern TColor HeadingColour;  // headings on the background, yellow
extern TColor ListColour;     // list background, white
extern TColor ListTextColour; // list text, black
extern TColor DesktopColour;  // 0x02CF9F7F
extern TColor MenuColour;     // main menu strip, 0x02A66C50
// Derived for every list browser (not stored).
extern TColor BrowPanelColour;      // system button face
extern TColor BrowPanelShadeColour; // navy; the settings load makes it ShadeColor(PanelColour, 30)
extern TColor BrowGridColour;       // white
extern TColor BrowGridTextColour;   // black
// Entry windows.
extern TColor EntryCaptionColour; // 0x0055BFFF
extern TColor EntryPanelColour;   // white
extern TColor EntryTextColour;    // black
extern TColor EntryButtonColour;  // 0x00AADFFF, not stored
// Statistics and globe.
extern TColor StatConfirmedColour; // 0x0220BCFF
extern TColor StatWorkedColour;    // 0x021DCD1D
extern TColor GlobeBackgroundColour;
extern bool GlobeOwnBackgroundOption;
extern uint8_t LayoutPreset; // 0, 1 or 2

// Map palettes of 20 colours each; the default palettes are put in place at start-up.
using TMapPalette = std::array<TColor, 20>;
extern std::array<TMapPalette, 4> PoliticalPalettes;
extern std::array<TMapPalette, 10> PhysicalPalettes;
extern std::array<TMapPalette, 4> DlPalettes;
extern int32_t PoliticalPaletteNo; // 1..4, initially 1
extern int32_t PhysicalPaletteNo;  // 1..10, initially 4
extern int32_t DlPaletteNo;        // 1..4, initially 1

// Layers of the large map window.
struct TBigMapLayers {
    bool DlMap = false;
    bool Prefixes = false;
    bool Places = true;
    bool DegreeGrid = false;
    bool LocatorGrid = false;
    bool Lighthouses = false;
    bool Physical = false;
    bool Political = true;
    bool ItuZones = false;
    bool WazZones = false;
    bool SmallFlags = false;
};
extern TBigMapLayers BigMapLayers;

// Lower and small map of the QSO entry window.
struct TEntryMapSettings {
    bool Prefixes = false;
    bool DegreeGrid = false;
    bool LocatorGrid = false;
    bool Lighthouses = false;
    bool Physical = false;
    bool Political = true;
    bool Rectangular = true; // projection of the lower map: exactly one of these three
    bool Globe = false;
    bool Azimuthal = false;
    bool SmallPhysical = false;
    bool SmallPolitical = true;
    bool SmallGrayline = true;
};
extern TEntryMapSettings EntryMapSettings;

// Main window top, left, 1 when it was in normal state, width, height.
struct TMainWindowBounds {
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t NormalState = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};
extern TMainWindowBounds MainWindowBounds;

// ---- Options ----
extern bool FlagsInLogListOption;           // on
extern bool MapShadingOption;               // on
extern bool AnimateFlagOption;              // on
extern bool AnimatePositionOption;          // on
extern bool CwToneOption;                   // off
extern bool AutobackupOption;               // on
extern bool AutobackupNoQuestionOption;     // off
extern bool UseLintaroOption;               // off
extern bool UseFennickOption;               // off
extern bool RememberWindowSettingsOption;   // off
extern bool RememberAskedOption;            // off
extern uint8_t MenuAnimationOff;            // 0: animation on
extern bool SmallPlacesOption;              // on
extern bool ShowLogbookNameOption;          // off
extern bool ScreenScalingOption;            // on at start, off once the settings are loaded
extern bool LexiconButtonOption;            // on
extern bool GraylineUpdateOption;           // off
extern bool StartWithEntryOption;           // off
extern bool OwnPictureOption;               // off
extern bool CallDataInQsoOption;            // off
extern bool ColouredLayoutOption;           // on
extern bool ColouredSubmenuOption;          // on
extern bool NumbersRightOption;             // on
extern bool StartSoundOption;               // on
extern bool StartCwOption;                  // off
extern std::array<bool, 3> StatViewOptions; // diagram, map, standard list
extern bool CatAutoStartOption;             // off
extern bool AskForAmbiguousDxcc;            // true; not stored

// Paths of sibling products and helpers (at most 255 / 200 characters).
extern std::string CallbookPath;
extern std::string LintaroPath;
extern std::string AutobackupPath;
extern std::string FennickPath;

// Texts and numbers.
extern uint8_t NameCaseMode;      // 0 unchanged, 1 upper, 2 lower, 3 first upper rest lower,
                                  // 4 capitals at word starts (initial 4)
extern uint8_t FreqDecimals;      // decimals of frequencies, 1..9, initially 4
extern uint8_t PictureOfDayIndex; // 255 = choose a new one
extern char EqslSentChar;         // 'S'
extern char PrintSentChar;        // 'S'
extern char AutoQslSentChar;      // 'A'

// Membership fields M1..M6 and free logbook fields L1..L6 (index k-1), names at most 10 characters.
extern std::array<std::string, 6> MemberFieldNames;
extern std::array<bool, 6> MemberFieldVisible;
extern std::array<std::string, 6> LogFieldNames;
extern std::array<bool, 6> LogFieldVisible;

// AutoQSL. Conditions index 0..8 are the bytes 1..9 of the condition block: 1 and 3 unused,
// 2 always on import, 4 every new call, 5..9 the five rules (one radio choice).
extern std::array<bool, 9> AutoQslConditions;
extern std::array<bool, 19> AutoQslFields; // DXCC, area 1, area 2, IOTA, Log 1..6, Call; rest unused
extern std::array<bool, 6> AutoQslModes;   // CW, SSB, FM, RTTY, PACKET, SAT
extern std::array<bool, 17> AutoQslBands;  // 160 m .. 3 cm, band codes 'a'..'q'

// Further spellings of mode class 'a' + i (index i = 0..12), at most 100 characters, ";"-separated.
extern std::array<std::string, 13> ModeSpellings;
// The mode pick list of the QSO entry, 20 entries of at most 8 characters.
extern std::array<std::string, 20> ModePickList;

// Call suffixes that never decide the country, with the statistic kinds a QSO with such a suffix
// still counts for (bit 7 DXCC .. bit 0 US county).
struct TCallSuffixEntry {
    std::string Suffix; // at most 3 characters
    uint8_t Flag = 255;
};
using TCallSuffixTable = std::array<TCallSuffixEntry, 16>;
extern TCallSuffixTable CallSuffixTable;
// The unchanging standard rows, for the settings dialog's reset.
extern const TCallSuffixTable StandardCallSuffixTable;

// ---- Second names of the lower layers' code ----
extern TColor& FormColour;       // PanelColour
extern TColor& CaptionColour;    // EntryCaptionColour
extern TColor& PanelTextColour;  // EntryTextColour
extern TColor& ButtonColour;     // EntryButtonColour
extern TColor& ListHeaderColour; // BrowPanelColour
extern TColor& ListCursorColour; // BrowPanelShadeColour
extern TColor& ListRowColour;    // BrowGridColour
extern uint8_t& FrequencyDecimals;
extern uint8_t& NameCaseOption;
extern std::string& Area1Label; // Area1Name
extern std::string& Area2Label; // Area2Caption
extern std::array<std::string, 6>& MemberFieldLabel;
extern std::array<bool, 6>& MemberFieldUsed;
extern std::array<std::string, 6>& LogFieldLabel;
extern std::array<bool, 6>& LogFieldUsed;
extern std::array<std::string, 13>& ModeAliasLists;
extern bool& UseFennickData;
extern std::string& FennickDataDir;
extern bool& UseLintaroData;
extern std::string& LintaroDataDir;
extern char& AutoQslMark;
extern bool& AutoQslNewCallOption;
extern bool& AutoQslFirstWorked;
extern bool& AutoQslBandNotWorked;
extern bool& AutoQslBandNotConfirmed;
extern bool& AutoQslBandModeNotWorked;
extern bool& AutoQslBandModeNotConfirmed;
extern std::array<bool, 19>& AutoQslCategorySwitches;
extern std::array<bool, 6>& AutoQslModeSwitches;
extern std::array<bool, 17>& AutoQslBandSwitches;
