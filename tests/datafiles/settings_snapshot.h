// Saves every settings global on construction and puts it back on destruction, so that tests that
// load settings leave the program-wide state as they found it.
#pragma once

#include "core/settings.h"

// Copies the settings globals into one struct member when an instance is built and assigns them
// back when it goes out of scope. One macro list of names drives both directions, so the copy and
// the way back cannot drift apart. Instances may be nested, as the inner one is destroyed first
// and gives the outer scope its values again. Restoring is plain assignment: no hook runs and no
// setup file is touched.
class TSettingsSnapshot {
public:
    // The capture happens in the initialiser list, so a test fixture that holds an instance as a
    // member has its copy before the test body starts.
    TSettingsSnapshot() : Saved(Capture()) {}
    ~TSettingsSnapshot() { Restore(Saved); }
    // A copy would restore the same old values a second time, at the end of its own life, and
    // could wipe out settings made in between.
    TSettingsSnapshot(const TSettingsSnapshot&) = delete;
    TSettingsSnapshot& operator=(const TSettingsSnapshot&) = delete;

private:
    // Member names must match the globals letter for letter, because the macros below use one
    // token for both. The std::array members let a plain assignment carry whole tables such as the
    // 17 band switches.
    struct TState {
        uint8_t ProgLanguage;
        bool SlashedZeroOption;
        int32_t UtcOffsetHours, SecondOffsetHours;
        std::string OwnCall, OwnLocator, OwnDxccPrefix, OwnName, SwlNumber, OwnPicturePath;
        std::string Area1Name, Area1Caption, Area2Caption;
        TColor PanelColour, TextColour, HeadingColour, ListColour, ListTextColour, DesktopColour, MenuColour;
        TColor BrowPanelColour, BrowPanelShadeColour, BrowGridColour, BrowGridTextColour;
        TColor EntryCaptionColour, EntryPanelColour, EntryTextColour, EntryButtonColour;
        TColor StatConfirmedColour, StatWorkedColour, GlobeBackgroundColour;
        bool GlobeOwnBackgroundOption;
        uint8_t LayoutPreset;
        std::array<TMapPalette, 4> PoliticalPalettes;
        std::array<TMapPalette, 10> PhysicalPalettes;
        std::array<TMapPalette, 4> DlPalettes;
        int32_t PoliticalPaletteNo, PhysicalPaletteNo, DlPaletteNo;
        TBigMapLayers BigMapLayers;
        TEntryMapSettings EntryMapSettings;
        TMainWindowBounds MainWindowBounds;
        bool FlagsInLogListOption, MapShadingOption, AnimateFlagOption, AnimatePositionOption, CwToneOption;
        bool AutobackupOption, AutobackupNoQuestionOption, UseLintaroOption, UseFennickOption;
        bool RememberWindowSettingsOption, RememberAskedOption;
        uint8_t MenuAnimationOff;
        bool SmallPlacesOption, ShowLogbookNameOption, ScreenScalingOption, LexiconButtonOption;
        bool GraylineUpdateOption, StartWithEntryOption, OwnPictureOption, CallDataInQsoOption;
        bool ColouredLayoutOption, ColouredSubmenuOption, NumbersRightOption, StartSoundOption, StartCwOption;
        std::array<bool, 3> StatViewOptions;
        bool CatAutoStartOption, AskForAmbiguousDxcc;
        std::string CallbookPath, LintaroPath, AutobackupPath, FennickPath;
        uint8_t NameCaseMode, FreqDecimals, PictureOfDayIndex;
        char EqslSentChar, PrintSentChar, AutoQslSentChar;
        std::array<std::string, 6> MemberFieldNames, LogFieldNames;
        std::array<bool, 6> MemberFieldVisible, LogFieldVisible;
        std::array<bool, 9> AutoQslConditions;
        std::array<bool, 19> AutoQslFields;
        std::array<bool, 6> AutoQslModes;
        std::array<bool, 17> AutoQslBands;
        std::array<std::string, 13> ModeSpellings;
        std::array<std::string, 20> ModePickList;
        TCallSuffixTable CallSuffixTable;
    };

// Calls X once per setting; X(OwnCall) becomes s.OwnCall = ::OwnCall in Capture and ::OwnCall =
// s.OwnCall in Restore. A new setting needs an entry here and a member in TState: with the entry
// alone the code does not compile, with the member alone the setting is neither saved nor put
// back.
#define QV_SETTINGS_FIELDS(X)                                                                                \
    X(ProgLanguage) X(SlashedZeroOption) X(UtcOffsetHours) X(SecondOffsetHours) X(OwnCall) X(OwnLocator)     \
    X(OwnDxccPrefix) X(OwnName) X(SwlNumber) X(OwnPicturePath) X(Area1Name) X(Area1Caption) X(Area2Caption)  \
    X(PanelColour) X(TextColour) X(HeadingColour) X(ListColour) X(ListTextColour) X(DesktopColour)           \
    X(MenuColour) X(BrowPanelColour) X(BrowPanelShadeColour) X(BrowGridColour) X(BrowGridTextColour)         \
    X(EntryCaptionColour) X(EntryPanelColour) X(EntryTextColour) X(EntryButtonColour) X(StatConfirmedColour) \
    X(StatWorkedColour) X(GlobeBackgroundColour) X(GlobeOwnBackgroundOption) X(LayoutPreset)                 \
    X(PoliticalPalettes) X(PhysicalPalettes) X(DlPalettes) X(PoliticalPaletteNo) X(PhysicalPaletteNo)        \
    X(DlPaletteNo) X(BigMapLayers) X(EntryMapSettings) X(MainWindowBounds) X(FlagsInLogListOption)           \
    X(MapShadingOption) X(AnimateFlagOption) X(AnimatePositionOption) X(CwToneOption) X(AutobackupOption)    \
    X(AutobackupNoQuestionOption) X(UseLintaroOption) X(UseFennickOption) X(RememberWindowSettingsOption)    \
    X(RememberAskedOption) X(MenuAnimationOff) X(SmallPlacesOption) X(ShowLogbookNameOption)                 \
    X(ScreenScalingOption) X(LexiconButtonOption) X(GraylineUpdateOption) X(StartWithEntryOption)            \
    X(OwnPictureOption) X(CallDataInQsoOption) X(ColouredLayoutOption) X(ColouredSubmenuOption)              \
    X(NumbersRightOption) X(StartSoundOption) X(StartCwOption) X(StatViewOptions) X(CatAutoStartOption)      \
    X(AskForAmbiguousDxcc) X(CallbookPath) X(LintaroPath) X(AutobackupPath) X(FennickPath) X(NameCaseMode)   \
    X(FreqDecimals) X(PictureOfDayIndex) X(EqslSentChar) X(PrintSentChar) X(AutoQslSentChar)                 \
    X(MemberFieldNames) X(LogFieldNames) X(MemberFieldVisible) X(LogFieldVisible) X(AutoQslConditions)       \
    X(AutoQslFields) X(AutoQslModes) X(AutoQslBands) X(ModeSpellings) X(ModePickList) X(CallSuffixTable)

    static TState Capture() {
        // Numbers and switches in s start without a defined value, so each needs its entry in the
        // list before s is returned.
        TState s;
// The leading :: picks the variable in the global namespace, while the same name after s. picks
// the member.
#define QV_CAPTURE(name) s.name = ::name;
        QV_SETTINGS_FIELDS(QV_CAPTURE)
#undef QV_CAPTURE
        return s;
    }
    static void Restore(const TState& s) {
#define QV_RESTORE(name) ::name = s.name;
        QV_SETTINGS_FIELDS(QV_RESTORE)
#undef QV_RESTORE
    }
#undef QV_SETTINGS_FIELDS

    TState Saved;
};
