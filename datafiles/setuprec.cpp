/*
 * Maps the bytes of the two setup records to the settings globals and back. The Apply functions
 * read a record and keep the current value where a field or block was not filled; the Store
 * functions write into a record the caller has supplied and leave some of its fields untouched.
 * The first record tells through its return value whether the second may supply physical palettes
 * 5 to 10, so it must be applied first. FinishSetupLoad comes last, because the area names depend
 * on the own DXCC prefix. Each switch must be stored with the same polarity it is read with.
 */
#include "datafiles/setuprec.h"

#include <algorithm>
#include <cstring>

// While this is null, a load leaves BrowPanelShadeColour as it is.
TColor (*SetupShadeColorHook)(TColor colour, int32_t percent) = nullptr;
void (*SetupOwnLocatorHook)() = nullptr;
// While this is null, the callsign in the second record is neither read nor overwritten.
std::string* SetupMaintainerCallsign = nullptr;

namespace {

bool On(uint8_t b) {
    return b != 0;
}
// For switches whose zero byte means on, so a record of zeros turns them on. ByteInverted is the
// matching writer; pairing it with On would flip the option at each save and load.
bool OnInverted(uint8_t b) {
    return b == 0;
}
// Stored as 255, but On accepts each nonzero value, so the 0 and 1 form reads back through it as
// well.
uint8_t Byte(bool on) {
    return on ? 255 : 0;
}
uint8_t ByteInverted(bool on) {
    return on ? 0 : 255;
}
// The AutoQSL switches are kept as 0 and 1.
uint8_t Switch(bool on) {
    return on ? 1 : 0;
}

// A zero or a blank counts as not chosen and gives the fallback letter.
char SentChar(uint8_t stored, char fallback) {
    return stored == 0 || stored == ' ' ? fallback : static_cast<char>(stored);
}

// N is deduced from both the global and the record field, so a difference in their lengths fails
// to compile.
template <size_t N> void GetSwitches(std::array<bool, N>& to, const uint8_t (&from)[N]) {
    for (size_t i = 0; i < N; ++i)
        to[i] = On(from[i]);
}
template <size_t N> void PutSwitches(uint8_t (&to)[N], const std::array<bool, N>& from) {
    for (size_t i = 0; i < N; ++i)
        to[i] = Switch(from[i]);
}

// A stored desktop colour equal to the old value is replaced by the default at load; other values
// pass unchanged.
constexpr TColor OldDesktopColour = 0x02CD9E87;
constexpr TColor DefaultDesktopColour = 0x02CF9F7F;
// Beyond nine decimals the frequency pictures of the lists and the entry no longer fit.
constexpr uint8_t MaxFreqDecimals = 9;

} // namespace

// Takes the first record into the globals. True means that its physical palettes were taken, and
// ApplySetup2Record needs that answer for the remaining six.
bool ApplySetupRecord(const TSetupRecord& r, int32_t todayDayNumber) {
    // The first row decides for the whole table: when its suffix starts with zero, all nine rows
    // keep their present values.
    if (r.SuffixRows[0].Suffix[0] != 0) {
        for (size_t i = 0; i < 9; ++i) {
            CallSuffixTable[i].Suffix = GetSetupStr(r.SuffixRows[i].Suffix);
            CallSuffixTable[i].Flag = r.SuffixRows[i].Flag;
        }
    }
    NameCaseMode = r.NameCaseMode;

    // The colours are taken as one set. If all five are zero, the current colours stay, the
    // desktop and menu colours included; if at least one is set, the zeros are taken too, as a
    // real colour value of 0.
    if (r.PanelColour != 0 || r.TextColour != 0 || r.HeadingColour != 0 || r.ListColour != 0 ||
        r.ListTextColour != 0) {
        PanelColour = r.PanelColour;
        TextColour = r.TextColour;
        HeadingColour = r.HeadingColour;
        ListColour = r.ListColour;
        ListTextColour = r.ListTextColour;
        // The list window's colours have no fields of their own here and are derived from the
        // panel and list colours just loaded, so these must be assigned first.
        BrowPanelColour = PanelColour;
        if (SetupShadeColorHook) BrowPanelShadeColour = SetupShadeColorHook(PanelColour, 30);
        BrowGridColour = ListColour;
        BrowGridTextColour = ListTextColour;
        DesktopColour = r.DesktopColour == OldDesktopColour ? DefaultDesktopColour : r.DesktopColour;
        MenuColour = r.MenuColour;
    }
    GlobeOwnBackgroundOption = On(r.GlobeOwnBackground);
    GlobeBackgroundColour = r.GlobeBackgroundColour;

    OwnPicturePath = GetSetupStr(r.OwnPicturePath);
    FlagsInLogListOption = OnInverted(r.FlagsInLogList);
    OwnLocator = GetSetupStr(r.OwnLocator);
    // Called after OwnLocator is assigned, so that the hook finds the new value.
    if (SetupOwnLocatorHook) SetupOwnLocatorHook();
    MapShadingOption = OnInverted(r.MapShading);
    UtcOffsetHours = r.UtcOffsetHours;
    CallbookPath = GetSetupStr(r.CallbookPath);
    OwnName = GetSetupStr(r.OwnName);
    AnimateFlagOption = OnInverted(r.AnimateFlag);
    AnimatePositionOption = OnInverted(r.AnimatePosition);
    CwToneOption = On(r.CwTone);
    LintaroPath = GetSetupStr(r.LintaroPath);
    AutobackupPath = GetSetupStr(r.AutobackupPath);
    AutobackupOption = On(r.Autobackup);
    UseLintaroOption = On(r.UseLintaro);
    RememberAskedOption = On(r.RememberAsked);
    MenuAnimationOff = r.MenuAnimationOff;
    SwlNumber = GetSetupStr(r.SwlNumber);
    SecondOffsetHours = r.SecondOffsetHours;
    AutobackupNoQuestionOption = On(r.AutobackupNoQuestion);
    SmallPlacesOption = OnInverted(r.SmallPlaces);
    FennickPath = GetSetupStr(r.FennickPath);
    UseFennickOption = On(r.UseFennick);
    OwnCall = GetSetupStr(r.OwnCall);
    ShowLogbookNameOption = On(r.ShowLogbookName);
    LexiconButtonOption = OnInverted(r.LexiconButton);
    GraylineUpdateOption = On(r.GraylineUpdate);
    StartWithEntryOption = On(r.StartWithEntry);
    OwnPictureOption = On(r.OwnPicture);
    CallDataInQsoOption = On(r.CallDataInQso);

    // The picture index holds for the day of the save only. Saved on day 45000 with index 7, it
    // loads as 7 on day 45000 and as 255 on day 45001.
    PictureOfDayIndex = r.LastSaveDay == todayDayNumber ? r.PictureOfDayIndex : 255;

    // Read for completeness, but the scaling never takes effect once the settings are loaded.
    ScreenScalingOption = OnInverted(r.ScreenScaling);
    // With the option off, a later StoreSetupRecord writes 255 to the field, unless something has
    // switched it on in between.
    ScreenScalingOption = false;

    // The order top, left, state, width, height is fixed by the stored record; StoreSetupRecord
    // writes the same five positions.
    MainWindowBounds.Top = r.MainWindowBounds[0];
    MainWindowBounds.Left = r.MainWindowBounds[1];
    MainWindowBounds.NormalState = r.MainWindowBounds[2];
    MainWindowBounds.Width = r.MainWindowBounds[3];
    MainWindowBounds.Height = r.MainWindowBounds[4];

    EqslSentChar = SentChar(r.EqslSentChar, 'S');
    AutoQslSentChar = SentChar(r.AutoQslSentChar, 'A');
    PrintSentChar = SentChar(r.PrintSentChar, 'S');

    // A value of zero keeps the current colour, so these two fields work independently of the
    // colour set above.
    if (r.StatConfirmedColour > 0) StatConfirmedColour = r.StatConfirmedColour;
    if (r.StatWorkedColour > 0) StatWorkedColour = r.StatWorkedColour;

    // The count must lie in 1 to 9: a stored 0 or 12 becomes 4, a stored 9 stays.
    FreqDecimals = r.FreqDecimals == 0 || r.FreqDecimals > MaxFreqDecimals ? 4 : r.FreqDecimals;

    RememberWindowSettingsOption = On(r.RememberWindowSettings);
    // Two conditions guard each block of window settings: this switch, and the block's own marker
    // byte, which a save sets to 255. Without the marker the zeros of an unfilled block would
    // switch all its layers off.
    if (RememberWindowSettingsOption) {
        if (r.BigMapRemembered != 0) {
            BigMapLayers.DlMap = On(r.BigMapLayersA[0]);
            BigMapLayers.Prefixes = On(r.BigMapLayersA[1]);
            BigMapLayers.Places = On(r.BigMapLayersA[2]);
            BigMapLayers.DegreeGrid = On(r.BigMapLayersA[3]);
            BigMapLayers.LocatorGrid = On(r.BigMapLayersA[4]);
            BigMapLayers.Lighthouses = On(r.BigMapLayersB[0]);
            BigMapLayers.Physical = On(r.BigMapLayersB[1]);
            BigMapLayers.Political = On(r.BigMapLayersB[2]);
            // The zone layers are not read from the record; they start switched off whenever the
            // remembered layers are taken.
            BigMapLayers.ItuZones = false;
            BigMapLayers.WazZones = false;
        }
        if (r.EntryMapRemembered != 0) {
            EntryMapSettings.Prefixes = On(r.EntryMapLayers[0]);
            EntryMapSettings.DegreeGrid = On(r.EntryMapLayers[1]);
            EntryMapSettings.LocatorGrid = On(r.EntryMapLayers[2]);
            EntryMapSettings.Lighthouses = On(r.EntryMapLayers[3]);
            EntryMapSettings.Physical = On(r.EntryMapLayers[4]);
            EntryMapSettings.Political = On(r.EntryMapLayers[5]);
            EntryMapSettings.Globe = On(r.EntryProjection[1]);
            EntryMapSettings.Azimuthal = On(r.EntryProjection[2]);
            // Derived instead of read from EntryProjection[0], so that some projection is on even
            // when all three stored bytes are zero.
            EntryMapSettings.Rectangular = !EntryMapSettings.Globe && !EntryMapSettings.Azimuthal;
        }
        if (r.SmallMapRemembered != 0) {
            EntryMapSettings.SmallPhysical = On(r.SmallMapPhysical);
            EntryMapSettings.SmallPolitical = On(r.SmallMapPolitical);
            EntryMapSettings.SmallGrayline = On(r.SmallMapGrayline);
        }
    }

    bool physicalPalettes5To10 = false;
    // The palette number doubles as the mark that palettes were stored: at zero, both the palettes
    // and the current number stay. The copy takes the size of the record's array, so the global
    // must be at least as large and have the same layout.
    if (r.PoliticalPaletteNo > 0) {
        std::memcpy(PoliticalPalettes.data(), r.PoliticalPalettes, sizeof r.PoliticalPalettes);
        PoliticalPaletteNo = r.PoliticalPaletteNo;
    }
    if (r.PhysicalPaletteNo > 0) {
        std::memcpy(PhysicalPalettes.data(), r.PhysicalPalettes, sizeof r.PhysicalPalettes);
        PhysicalPaletteNo = r.PhysicalPaletteNo;
        // The first record holds the physical palettes from number 1 on, the second those from 5
        // to 10. Both parts belong together, so the second is taken only when this one was.
        physicalPalettes5To10 = true;
    }
    if (r.DlPaletteNo > 0) {
        std::memcpy(DlPalettes.data(), r.DlPalettes, sizeof r.DlPalettes);
        DlPaletteNo = r.DlPaletteNo;
    }
    return physicalPalettes5To10;
}

// Takes the second record into the globals. The flag must be the result of ApplySetupRecord for
// the matching first record, or false when there was none.
void ApplySetup2Record(const TSetup2Record& r, bool takePhysicalPalettes5To10) {
    for (size_t k = 0; k < 6; ++k) {
        // Each name is judged by itself: an empty one keeps the present name, while the visibility
        // switches below are taken in either case.
        if (r.MemberFieldNames[k][0] != 0) MemberFieldNames[k] = GetSetupStr(r.MemberFieldNames[k]);
        if (r.LogFieldNames[k][0] != 0) LogFieldNames[k] = GetSetupStr(r.LogFieldNames[k]);
        MemberFieldVisible[k] = OnInverted(r.MemberFieldVisible[k]);
        LogFieldVisible[k] = OnInverted(r.LogFieldVisible[k]);
    }
    ColouredLayoutOption = OnInverted(r.ColouredLayout);
    ColouredSubmenuOption = OnInverted(r.ColouredSubmenu);
    NumbersRightOption = OnInverted(r.NumbersRight);
    SlashedZeroOption = OnInverted(r.SlashedZero);
    StartSoundOption = On(r.StartSound);
    StartCwOption = On(r.StartCw);
    GetSwitches(StatViewOptions, r.StatViewOptions);
    LayoutPreset = r.LayoutPreset;
    GetSwitches(AutoQslConditions, r.AutoQslConditions);
    GetSwitches(AutoQslFields, r.AutoQslFields);
    GetSwitches(AutoQslModes, r.AutoQslModes);
    GetSwitches(AutoQslBands, r.AutoQslBands);
    CatAutoStartOption = On(r.CatAutoStart);
    if (SetupMaintainerCallsign != nullptr) *SetupMaintainerCallsign = GetSetupStr(r.MaintainerCall);
    // Unlike the field names, an empty spelling is taken as it is, so a list that the operator has
    // cleared stays cleared after the next start.
    for (size_t g = 0; g < ModeSpellings.size(); ++g)
        ModeSpellings[g] = GetSetupStr(r.ModeSpellings[g]);

    // Again one set: a single nonzero colour brings in all three, zeros included.
    if (r.EntryCaptionColour != 0 || r.EntryPanelColour != 0 || r.EntryTextColour != 0) {
        EntryCaptionColour = r.EntryCaptionColour;
        EntryPanelColour = r.EntryPanelColour;
        EntryTextColour = r.EntryTextColour;
    }
    if (takePhysicalPalettes5To10) {
        // Index p of the record is palette 5 + p, which sits at index 4 + p of the global: p = 0
        // fills index 4, p = 5 fills index 9. A palette whose first entry is zero is skipped and
        // keeps its current colours.
        for (size_t p = 0; p < 6; ++p)
            if (r.PhysicalPalettes5To10[p][0] != 0)
                std::memcpy(PhysicalPalettes[4 + p].data(), r.PhysicalPalettes5To10[p], sizeof(TMapPalette));
    }
    // The first entry decides for the whole list. Once it is filled, the empty entries behind it
    // are taken too, so a shortened list does not keep old modes at its end.
    if (r.ModePickList[0][0] != 0) {
        for (size_t m = 0; m < ModePickList.size(); ++m)
            ModePickList[m] = GetSetupStr(r.ModePickList[m]);
    }
}

// Chooses the area names by an exact comparison with OwnDxccPrefix, so the prefix must be set
// before the call, and a later change of it needs another call. An empty or other prefix gets the
// neutral names.
void NameAreaFields() {
    if (OwnDxccPrefix == "DL") {
        Area1Name = "DOK";
        Area1Caption = "DOK/Gebiet1";
        Area2Caption = "LDK/Gebiet2";
    } else if (OwnDxccPrefix == "OE") {
        Area1Name = "ADL";
        Area1Caption = "ADL/Gebiet1";
        Area2Caption = "Gebiet2";
    } else if (OwnDxccPrefix == "HB9") {
        Area1Name = "Kanton";
        Area1Caption = "Kanton/Gebiet1";
        Area2Caption = "Gebiet2";
    } else {
        Area1Name = "Gebiet1";
        Area1Caption = "Gebiet1";
        Area2Caption = "Gebiet2";
    }
}

// The last step of each load path, to run after the prefix is known.
void FinishSetupLoad() {
    // Values above 1 are brought down to 1, so a 3 becomes 1.
    if (ProgLanguage > 1) ProgLanguage = 1;
    NameAreaFields();
}

// The same sequence for records already in memory. A null record is skipped and its settings stay;
// without the first record, the palettes 5 to 10 of the second are not taken. The own prefix is
// not looked up here: the area names follow the OwnDxccPrefix that is set at the time.
void ApplySetupRecords(const TSetupRecord* record, const TSetup2Record* record2, int32_t todayDayNumber) {
    bool physicalPalettes5To10 = false;
    if (record) physicalPalettes5To10 = ApplySetupRecord(*record, todayDayNumber);
    if (record2) ApplySetup2Record(*record2, physicalPalettes5To10);
    FinishSetupLoad();
}

// Writes the globals over the record. Fields it does not mention keep the content of r, so the
// caller should pass the record as last read, not an unfilled buffer.
void StoreSetupRecord(TSetupRecord& r, int32_t todayDayNumber) {
    // Own name, name case, call-suffix rows and the four start-page and animation options are
    // written by the settings dialog itself.
    PutSetupStr(r.OwnPicturePath, OwnPicturePath);
    r.PanelColour = PanelColour;
    r.TextColour = TextColour;
    r.HeadingColour = HeadingColour;
    r.ListColour = ListColour;
    r.ListTextColour = ListTextColour;
    r.DesktopColour = DesktopColour;
    r.MenuColour = MenuColour;
    r.GlobeOwnBackground = Byte(GlobeOwnBackgroundOption);
    r.GlobeBackgroundColour = GlobeBackgroundColour;
    r.FlagsInLogList = ByteInverted(FlagsInLogListOption);
    PutSetupStr(r.OwnLocator, OwnLocator);
    r.MapShading = ByteInverted(MapShadingOption);
    r.UtcOffsetHours = UtcOffsetHours;
    PutSetupStr(r.CallbookPath, CallbookPath);
    r.CwTone = Byte(CwToneOption);
    r.FreqDecimals = FreqDecimals;
    PutSetupStr(r.LintaroPath, LintaroPath);
    PutSetupStr(r.AutobackupPath, AutobackupPath);
    r.Autobackup = Byte(AutobackupOption);
    r.UseLintaro = Byte(UseLintaroOption);
    r.RememberWindowSettings = Byte(RememberWindowSettingsOption);
    r.RememberAsked = Byte(RememberAskedOption);
    r.MenuAnimationOff = MenuAnimationOff;
    PutSetupStr(r.SwlNumber, SwlNumber);
    r.SecondOffsetHours = SecondOffsetHours;
    r.AutobackupNoQuestion = Byte(AutobackupNoQuestionOption);
    r.SmallPlaces = ByteInverted(SmallPlacesOption);
    PutSetupStr(r.FennickPath, FennickPath);
    r.UseFennick = Byte(UseFennickOption);
    PutSetupStr(r.OwnCall, OwnCall);
    // The index and the day are written together, because a load accepts the index only if the day
    // matches.
    r.PictureOfDayIndex = PictureOfDayIndex;
    r.LastSaveDay = todayDayNumber;
    r.StatConfirmedColour = StatConfirmedColour;
    r.StatWorkedColour = StatWorkedColour;
    r.ScreenScaling = ByteInverted(ScreenScalingOption);
    r.MainWindowBounds[0] = static_cast<uint16_t>(MainWindowBounds.Top);
    r.MainWindowBounds[1] = static_cast<uint16_t>(MainWindowBounds.Left);
    r.MainWindowBounds[2] = static_cast<uint16_t>(MainWindowBounds.NormalState);
    r.MainWindowBounds[3] = static_cast<uint16_t>(MainWindowBounds.Width);
    r.MainWindowBounds[4] = static_cast<uint16_t>(MainWindowBounds.Height);
    r.GraylineUpdate = Byte(GraylineUpdateOption);
    r.EqslSentChar = static_cast<uint8_t>(EqslSentChar);
    r.StartWithEntry = Byte(StartWithEntryOption);
    r.OwnPicture = Byte(OwnPictureOption);
    r.PrintSentChar = static_cast<uint8_t>(PrintSentChar);
    r.AutoQslSentChar = static_cast<uint8_t>(AutoQslSentChar);
    r.CallDataInQso = Byte(CallDataInQsoOption);

    // With the switch off, the three blocks keep what an earlier save put there. ApplySetupRecord
    // ignores them while the stored switch is off, even if their markers are set.
    if (RememberWindowSettingsOption) {
        r.BigMapLayersA[0] = Byte(BigMapLayers.DlMap);
        r.BigMapLayersA[1] = Byte(BigMapLayers.Prefixes);
        r.BigMapLayersA[2] = Byte(BigMapLayers.Places);
        r.BigMapLayersA[3] = Byte(BigMapLayers.DegreeGrid);
        r.BigMapLayersA[4] = Byte(BigMapLayers.LocatorGrid);
        r.BigMapLayersB[0] = Byte(BigMapLayers.Lighthouses);
        r.BigMapLayersB[1] = Byte(BigMapLayers.Physical);
        r.BigMapLayersB[2] = Byte(BigMapLayers.Political);
        // Without this marker a load would pass over the layer bytes just written.
        r.BigMapRemembered = 255;
        r.BigMapSmallFlags = Byte(BigMapLayers.SmallFlags);
        r.EntryMapLayers[0] = Byte(EntryMapSettings.Prefixes);
        r.EntryMapLayers[1] = Byte(EntryMapSettings.DegreeGrid);
        r.EntryMapLayers[2] = Byte(EntryMapSettings.LocatorGrid);
        r.EntryMapLayers[3] = Byte(EntryMapSettings.Lighthouses);
        r.EntryMapLayers[4] = Byte(EntryMapSettings.Physical);
        r.EntryMapLayers[5] = Byte(EntryMapSettings.Political);
        r.EntryProjection[0] = Byte(EntryMapSettings.Rectangular);
        r.EntryProjection[1] = Byte(EntryMapSettings.Globe);
        r.EntryProjection[2] = Byte(EntryMapSettings.Azimuthal);
        r.EntryMapRemembered = 255;
        r.SmallMapPhysical = Byte(EntryMapSettings.SmallPhysical);
        r.SmallMapPolitical = Byte(EntryMapSettings.SmallPolitical);
        r.SmallMapGrayline = Byte(EntryMapSettings.SmallGrayline);
        r.SmallMapRemembered = 255;
    }

    // The palettes are written even when their number is zero; a load then ignores them, since it
    // looks at the number first.
    std::memcpy(r.PoliticalPalettes, PoliticalPalettes.data(), sizeof r.PoliticalPalettes);
    std::memcpy(r.PhysicalPalettes, PhysicalPalettes.data(), sizeof r.PhysicalPalettes);
    std::memcpy(r.DlPalettes, DlPalettes.data(), sizeof r.DlPalettes);
    r.PoliticalPaletteNo = PoliticalPaletteNo;
    r.PhysicalPaletteNo = PhysicalPaletteNo;
    r.DlPaletteNo = DlPaletteNo;
}

// Writes the globals over the second record. With onlySecond the six member field names in r stay
// as they are; everything else handled here is written in both cases.
void StoreSetup2Record(TSetup2Record& r, bool onlySecond) {
    for (size_t k = 0; k < 6; ++k) {
        if (!onlySecond) PutSetupStr(r.MemberFieldNames[k], MemberFieldNames[k]);
        r.MemberFieldVisible[k] = ByteInverted(MemberFieldVisible[k]);
        PutSetupStr(r.LogFieldNames[k], LogFieldNames[k]);
        r.LogFieldVisible[k] = ByteInverted(LogFieldVisible[k]);
    }
    r.ColouredLayout = ByteInverted(ColouredLayoutOption);
    r.ColouredSubmenu = ByteInverted(ColouredSubmenuOption);
    r.NumbersRight = ByteInverted(NumbersRightOption);
    r.SlashedZero = ByteInverted(SlashedZeroOption);
    // Skips the four palettes that the first record holds and copies the six after them, index 4
    // to 9, in one block. This relies on the palettes lying one after another without gaps, as in
    // a std::array.
    std::memcpy(r.PhysicalPalettes5To10, PhysicalPalettes.data() + 4, sizeof r.PhysicalPalettes5To10);
    r.StartSound = Byte(StartSoundOption);
    r.StartCw = Byte(StartCwOption);
    // Written as 0 and 255, not through PutSwitches with its 0 and 1; GetSwitches reads both forms
    // alike.
    for (size_t i = 0; i < 3; ++i)
        r.StatViewOptions[i] = Byte(StatViewOptions[i]);
    r.EntryCaptionColour = EntryCaptionColour;
    r.EntryPanelColour = EntryPanelColour;
    r.EntryTextColour = EntryTextColour;
    r.LayoutPreset = LayoutPreset;
    PutSwitches(r.AutoQslConditions, AutoQslConditions);
    PutSwitches(r.AutoQslFields, AutoQslFields);
    PutSwitches(r.AutoQslModes, AutoQslModes);
    PutSwitches(r.AutoQslBands, AutoQslBands);
    // All entries are written, empty ones too, so that texts removed in the globals also vanish
    // from the record.
    for (size_t g = 0; g < ModeSpellings.size(); ++g)
        PutSetupStr(r.ModeSpellings[g], ModeSpellings[g]);
    for (size_t m = 0; m < ModePickList.size(); ++m)
        PutSetupStr(r.ModePickList[m], ModePickList[m]);
    if (SetupMaintainerCallsign != nullptr) PutSetupStr(r.MaintainerCall, *SetupMaintainerCallsign);
}

// The counterpart of ApplySetupRecords for records in memory; passing false includes the member
// field names.
void StoreSetupRecords(TSetupRecord& record, TSetup2Record& record2, int32_t todayDayNumber) {
    StoreSetupRecord(record, todayDayNumber);
    StoreSetup2Record(record2, false);
}

// Only the fifth group, index 4, has a text of its own; the eight entries left out of the list are
// empty strings by the rules of aggregate initialization.
const std::array<std::string, 13> FreshModeSpellings{"", "", "", "", "FT8;FT4;JT65;JT9;JS8;MSK144;Q65;FST4"};

// Overwrites all thirteen spellings, those already in r as well, and touches nothing else of the
// record. It suits a newly made record, since ApplySetup2Record would otherwise take its empty
// spellings as they are.
void PutFreshModeSpellings(TSetup2Record& r) {
    for (size_t g = 0; g < FreshModeSpellings.size(); ++g)
        PutSetupStr(r.ModeSpellings[g], FreshModeSpellings[g]);
}
