/*
 * Defines the program-wide settings with their start values, and then the second names that refer
 * to the same storage. There is no locking and no change notice: a write through either name is
 * seen at the next read through both. The order of definitions matters, because a global that
 * copies or refers to another one stands below it. The texts are built at run time, so an
 * initialiser of a global in another source file can run before them and must not read them.
 */
#include "core/settings.h"

namespace {
constexpr TColor White = 0x00FFFFFF;
constexpr TColor Black = 0x00000000;
// The value has its top bit set, so it is negative as a signed TColor and fails a test for "above
// 0"; the cast from the unsigned literal keeps the bits.
constexpr TColor SystemButtonFace = static_cast<TColor>(0x8000000FU);
} // namespace

std::string DataDirectory;
uint8_t ProgLanguage = 1;
bool SlashedZeroOption = false;
// Added to computer time: with -2, a computer clock at 14:00 stands for 12:00 UTC.
int32_t UtcOffsetHours = -2;
int32_t SecondOffsetHours = 0;

std::string OwnCall;
std::string OwnLocator = "JO62MM";
std::string OwnDxccPrefix = "DL";
std::string OwnName;
std::string SwlNumber;
std::string OwnPicturePath;

std::string Area1Name = "DOK";
std::string Area1Caption = "DOK/Gebiet1";
std::string Area2Caption = "LDK/Gebiet2";

TColor PanelColour = 0x02F7D2C0;
TColor TextColour = White;
// Blue is the high byte and red the low one: 0x0000FFFF is blue 00, green FF, red FF, thus yellow.
// Read as RRGGBB it would be cyan.
TColor HeadingColour = 0x0000FFFF;
TColor ListColour = White;
TColor ListTextColour = Black;
TColor DesktopColour = 0x02CF9F7F;
TColor MenuColour = 0x02A66C50;
TColor BrowPanelColour = SystemButtonFace;
TColor BrowPanelShadeColour = 0x00800000;
TColor BrowGridColour = White;
TColor BrowGridTextColour = Black;
TColor EntryCaptionColour = 0x0055BFFF;
TColor EntryPanelColour = White;
TColor EntryTextColour = Black;
TColor EntryButtonColour = 0x00AADFFF;
TColor StatConfirmedColour = 0x0220BCFF;
TColor StatWorkedColour = 0x021DCD1D;
TColor GlobeBackgroundColour = 0;
bool GlobeOwnBackgroundOption = false;
uint8_t LayoutPreset = 0;

// Every colour is 0, which is black, until the default palettes are copied in.
std::array<TMapPalette, 4> PoliticalPalettes{};
std::array<TMapPalette, 10> PhysicalPalettes{};
std::array<TMapPalette, 4> DlPalettes{};
// The palette numbers count from 1 but the arrays from 0, so subtract 1 before indexing: number 4
// is element 3.
int32_t PoliticalPaletteNo = 1;
int32_t PhysicalPaletteNo = 4;
int32_t DlPaletteNo = 1;

TBigMapLayers BigMapLayers;
TEntryMapSettings EntryMapSettings;
TMainWindowBounds MainWindowBounds;

bool FlagsInLogListOption = true;
bool MapShadingOption = true;
bool AnimateFlagOption = true;
bool AnimatePositionOption = true;
bool CwToneOption = false;
bool AutobackupOption = true;
bool AutobackupNoQuestionOption = false;
bool UseLintaroOption = false;
bool UseFennickOption = false;
bool RememberWindowSettingsOption = false;
bool RememberAskedOption = false;
uint8_t MenuAnimationOff = 0;
bool SmallPlacesOption = true;
bool ShowLogbookNameOption = false;
bool ScreenScalingOption = true;
bool LexiconButtonOption = true;
bool GraylineUpdateOption = false;
bool StartWithEntryOption = false;
bool OwnPictureOption = false;
bool CallDataInQsoOption = false;
bool ColouredLayoutOption = true;
bool ColouredSubmenuOption = true;
bool NumbersRightOption = true;
bool StartSoundOption = true;
bool StartCwOption = false;
std::array<bool, 3> StatViewOptions{};
bool CatAutoStartOption = false;
bool AskForAmbiguousDxcc = true;

std::string CallbookPath;
std::string LintaroPath;
std::string AutobackupPath;
std::string FennickPath;

uint8_t NameCaseMode = 4;
uint8_t FreqDecimals = 4;
uint8_t PictureOfDayIndex = 255;
char EqslSentChar = 'S';
char PrintSentChar = 'S';
char AutoQslSentChar = 'A';

std::array<std::string, 6> MemberFieldNames{"M1", "M2", "M3", "M4", "M5", "M6"};
std::array<bool, 6> MemberFieldVisible{true, true, true, true, true, true};
std::array<std::string, 6> LogFieldNames{"L1", "L2", "L3", "L4", "L5", "L6"};
std::array<bool, 6> LogFieldVisible{true, true, true, true, true, true};

std::array<bool, 9> AutoQslConditions{};
std::array<bool, 19> AutoQslFields{};
std::array<bool, 6> AutoQslModes{};
// Indexed by band code minus 'a'. The codes 'r', 's' and 't' would give 17 to 19, past the end, so
// check the code before indexing.
std::array<bool, 17> AutoQslBands{};

// The index is the mode class minus 'a', which ModeToModeClass relies on when it turns a matching
// index back into a class. An empty text adds no spellings.
std::array<std::string, 13> ModeSpellings{};
// Thirteen entries are given; the remaining seven start as empty texts.
std::array<std::string, 20> ModePickList{"CW",  "SSB", "AM",   "FM",  "RTTY",  "AMTOR", "PACTOR",
                                         "FAX", "ATV", "SSTV", "SAT", "PSK31", "PACKET"};

// Flag 0 clears every statistic bit, so a QSO with "A", "AM" or "MM" counts for none of the kinds;
// 255 sets all eight. Rows with an empty suffix are unused places and must not be taken as
// matching a call without a suffix.
const TCallSuffixTable StandardCallSuffixTable{{{"A", 0},
                                                {"AM", 0},
                                                {"M", 255},
                                                {"MM", 0},
                                                {"P", 255},
                                                {"LH", 255},
                                                {"LGT", 255},
                                                {"", 255},
                                                {"", 255},
                                                {"", 255},
                                                {"", 255},
                                                {"", 255},
                                                {"", 255},
                                                {"", 255},
                                                {"", 255},
                                                {"", 255}}};
// A copy, so that edits leave the standard rows untouched. It must stay below
// StandardCallSuffixTable: globals of one source file are built from top to bottom, and the copy
// needs finished texts.
TCallSuffixTable CallSuffixTable = StandardCallSuffixTable;

// From here on nothing has storage of its own. A reference cannot be bound anew later, so loading
// settings has to assign to the existing globals.
TColor& FormColour = PanelColour;
TColor& CaptionColour = EntryCaptionColour;
TColor& PanelTextColour = EntryTextColour;
TColor& ButtonColour = EntryButtonColour;
TColor& ListHeaderColour = BrowPanelColour;
TColor& ListCursorColour = BrowPanelShadeColour;
TColor& ListRowColour = BrowGridColour;
uint8_t& FrequencyDecimals = FreqDecimals;
uint8_t& NameCaseOption = NameCaseMode;
std::string& Area1Label = Area1Name;
std::string& Area2Label = Area2Caption;
std::array<std::string, 6>& MemberFieldLabel = MemberFieldNames;
std::array<bool, 6>& MemberFieldUsed = MemberFieldVisible;
std::array<std::string, 6>& LogFieldLabel = LogFieldNames;
std::array<bool, 6>& LogFieldUsed = LogFieldVisible;
std::array<std::string, 13>& ModeAliasLists = ModeSpellings;
bool& UseFennickData = UseFennickOption;
std::string& FennickDataDir = FennickPath;
bool& UseLintaroData = UseLintaroOption;
std::string& LintaroDataDir = LintaroPath;
char& AutoQslMark = AutoQslSentChar;
// These six names pick single elements: index 3 is byte 4 of the condition block, and indexes 4 to
// 8 are bytes 5 to 9.
bool& AutoQslNewCallOption = AutoQslConditions[3];
bool& AutoQslFirstWorked = AutoQslConditions[4];
bool& AutoQslBandNotWorked = AutoQslConditions[5];
bool& AutoQslBandNotConfirmed = AutoQslConditions[6];
bool& AutoQslBandModeNotWorked = AutoQslConditions[7];
bool& AutoQslBandModeNotConfirmed = AutoQslConditions[8];
std::array<bool, 19>& AutoQslCategorySwitches = AutoQslFields;
std::array<bool, 6>& AutoQslModeSwitches = AutoQslModes;
std::array<bool, 17>& AutoQslBandSwitches = AutoQslBands;
