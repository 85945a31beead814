/*
 * Carries the program's settings between the two setup files and the global settings. Loading
 * opens each file, makes sure it has a first record, copies an existing record's values into the
 * globals and closes the file again. Saving reads the stored record into the engine's buffer first
 * and overwrites only some of its fields before writing it back, which is how the other fields
 * survive. The outcome of each engine call is taken from the shared DbShellStatus, so it has to be
 * tested before the next call.
 */
#include "contestapp/morviksetup.h"

#include "components/kdbrow.h"
#include "components/locator.h"
#include "components/lookhelpers.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"

#include <cmath>
#include <ctime>

namespace {

constexpr TColor OldFormColour = 0x02CD9E87;
constexpr TColor FormColourDefault = 0x02CF9F7F;
constexpr size_t OwnCallLength = 14;

// The record's first record, added empty when the file has none; false when neither works.
// added tells whether it was added.
bool ReadOrAddFirst(TDbFile* file, bool& added) {
    added = false;
    file->ReadFirst(1);
    if (DbShellStatus == 0) return true;
    // The failed read may leave old contents in the buffer; clearing it makes the added record an
    // empty one.
    file->ClearRecord();
    file->AddRecord();
    added = DbShellStatus == 0;
    return added;
}

} // namespace

void ApplyMorvikSetupRecord(const TSetupRecord& r) {
    // Five zeros mean that no scheme was ever stored, and the colours in force stay. As soon as
    // one is set, all are taken, so a 0 beside it counts as a real colour.
    if (r.PanelColour != 0 || r.TextColour != 0 || r.HeadingColour != 0 || r.ListColour != 0 ||
        r.ListTextColour != 0) {
        PanelColour = r.PanelColour;
        TextColour = r.TextColour;
        HeadingColour = r.HeadingColour;
        ListColour = r.ListColour;
        ListTextColour = r.ListTextColour;
        BrowPanelColour = PanelColour;
        // The current row's colour is the panel's shade, kept visible over the rows.
        BrowPanelShadeColour = ListCursorShade(PanelColour, 30, ListColour);
        BrowGridColour = ListColour;
        BrowGridTextColour = ListTextColour;
        DesktopColour = r.DesktopColour == OldFormColour ? FormColourDefault : r.DesktopColour;
        MenuColour = r.MenuColour;
    }
    // The first row decides for the whole table: if it is filled, all nine rows are replaced,
    // blank ones included.
    if (r.SuffixRows[0].Suffix[0] != 0) {
        for (size_t i = 0; i < 9; ++i) {
            CallSuffixTable[i].Suffix = GetSetupStr(r.SuffixRows[i].Suffix);
            CallSuffixTable[i].Flag = r.SuffixRows[i].Flag;
        }
    }
    NameCaseMode = r.NameCaseMode;
    OwnLocator = GetSetupStr(r.OwnLocator);
    // Has to follow the assignment of OwnLocator, whose new value it works from.
    InitOwnCoords();
    UtcOffsetHours = r.UtcOffsetHours;
    OwnName = GetSetupStr(r.OwnName);
    CwToneOption = r.CwTone != 0;
    FreqDecimals = r.FreqDecimals == 0 ? 4 : r.FreqDecimals;
    SwlNumber = GetSetupStr(r.SwlNumber);
    OwnCall = GetSetupStr(r.OwnCall);
    // Stored the other way round: 0 means scaling is on, so an empty record switches it on.
    ScreenScalingOption = r.ScreenScaling == 0;
}

// The record must already hold what is in the file. The suffix rows, OwnName, NameCaseMode, CwTone
// and ScreenScaling are read by this program but not written here.
void StoreMorvikSetupRecord(TSetupRecord& r, int32_t today) {
    r.PanelColour = PanelColour;
    r.TextColour = TextColour;
    r.HeadingColour = HeadingColour;
    r.ListColour = ListColour;
    r.ListTextColour = ListTextColour;
    r.DesktopColour = DesktopColour;
    r.MenuColour = MenuColour;
    PutSetupStr(r.OwnLocator, OwnLocator);
    r.UtcOffsetHours = UtcOffsetHours;
    if (r.FreqDecimals == 0) r.FreqDecimals = 4;
    PutSetupStr(r.SwlNumber, SwlNumber);
    PutSetupStr(r.OwnCall, OwnCall.substr(0, std::min(OwnCall.size(), OwnCallLength)));
    // The remembered window settings keep their values; their markers say they are remembered.
    if (r.RememberWindowSettings != 0) {
        r.BigMapRemembered = 255;
        r.BigMapSmallFlags = 0;
        r.EntryMapRemembered = 255;
        r.SmallMapRemembered = 255;
    }
    // The comparison needs the old day, so LastSaveDay is set only afterwards. The first save on a
    // new day resets the index to 255; a further one on that day leaves it.
    if (r.LastSaveDay != today) r.PictureOfDayIndex = 255;
    r.LastSaveDay = today;
}

void ApplyMorvikSetup2Record(const TSetup2Record& r) {
    for (size_t i = 0; i < MemberFieldNames.size(); ++i) {
        const std::string name = GetSetupStr(r.MemberFieldNames[i]);
        // An empty text keeps the name already in the global table.
        if (!name.empty()) MemberFieldNames[i] = name;
    }
}

void StoreMorvikSetup2Record(TSetup2Record& r) {
    for (size_t i = 0; i < MemberFieldNames.size(); ++i)
        PutSetupStr(r.MemberFieldNames[i], MemberFieldNames[i]);
}

int32_t MorvikComputerUtcOffsetHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    // tm_gmtoff counts seconds east of UTC, hence the minus sign: 7200 gives -2. Only whole hours
    // are kept, halves rounding away from zero, so 19800 gives -6.
    return static_cast<int32_t>(std::lround(-static_cast<double>(local.tm_gmtoff) / 3600.0));
}

void MorvikLoadSetup(bool firstStart) {
    if (OpenSetupFile()) {
        bool added = false;
        // A record that was only just added holds no settings; applying it would overwrite the
        // defaults with zeros and empty texts.
        if (ReadOrAddFirst(SetupFile, added) && !added && !firstStart) ApplyMorvikSetupRecord(*SetupBuffer);
        // An empty record's 0 would claim the computer runs on UTC; a fixed offset is wrong
        // wherever (or whenever) the computer is not on it.
        if (added || firstStart) UtcOffsetHours = MorvikComputerUtcOffsetHours();
        CloseSetupFile();
    }
    if (OpenSetup2File()) {
        bool added = false;
        if (ReadOrAddFirst(Setup2File, added) && !added) ApplyMorvikSetup2Record(*Setup2Buffer);
        CloseSetup2File();
    }
    // Runs whether or not the files could be opened.
    if (ProgLanguage > 1) ProgLanguage = 1;
}

void MorvikSaveSetup() {
    bool added = false;
    if (OpenSetupFile()) {
        // Reading first fills the buffer that the next step changes in part; if there is no record
        // and none can be added, nothing is written.
        if (ReadOrAddFirst(SetupFile, added)) {
            StoreMorvikSetupRecord(*SetupBuffer, TodayDayNumber());
            SetupFile->UpdateRecord();
        }
        CloseSetupFile();
    }
    if (OpenSetup2File()) {
        if (ReadOrAddFirst(Setup2File, added)) {
            StoreMorvikSetup2Record(*Setup2Buffer);
            Setup2File->UpdateRecord();
        }
        CloseSetup2File();
    }
}
