// Fixture of the settings dialog's tests: the shell fixture with the file manager running, the setup
// record of a first start in place, and every setting the dialog can change put back afterwards.
#pragma once

#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "tests/shell/shell_fixture.h"

#include <cstring>
#include <tuple>
#include <vector>

// Returns a tuple of references to the global settings, so reading it takes their present values
// and assigning to it writes them back. A setting the dialog can change has to be in this list, or
// its value leaks into the next test.
inline auto SettingsTie() {
    return std::tie(
        OwnCall, OwnLocator, OwnName, SwlNumber, OwnPicturePath, UtcOffsetHours, SecondOffsetHours,
        PanelColour, TextColour, HeadingColour, ListColour, ListTextColour, DesktopColour, MenuColour,
        BrowPanelColour, BrowPanelShadeColour, BrowGridColour, BrowGridTextColour, EntryCaptionColour,
        EntryPanelColour, EntryTextColour, EntryButtonColour, StatConfirmedColour, StatWorkedColour,
        LayoutPreset, FlagsInLogListOption, MapShadingOption, AnimateFlagOption, AnimatePositionOption,
        CwToneOption, AutobackupOption, AutobackupNoQuestionOption, UseLintaroOption, UseFennickOption,
        RememberWindowSettingsOption, MenuAnimationOff, SmallPlacesOption, ShowLogbookNameOption,
        ScreenScalingOption, LexiconButtonOption, GraylineUpdateOption, StartWithEntryOption,
        OwnPictureOption, CallDataInQsoOption, ColouredLayoutOption, ColouredSubmenuOption,
        NumbersRightOption, StartSoundOption, StartCwOption, CatAutoStartOption, SlashedZeroOption,
        CallbookPath, LintaroPath, AutobackupPath, FennickPath, NameCaseMode, FreqDecimals, PictureOfDayIndex,
        EqslSentChar, PrintSentChar, AutoQslSentChar, MemberFieldNames, MemberFieldVisible, LogFieldNames,
        LogFieldVisible, AutoQslConditions, AutoQslFields, AutoQslModes, AutoQslBands, ModeSpellings,
        ModePickList, CallSuffixTable, PoliticalPalettes, PhysicalPalettes, DlPalettes, PoliticalPaletteNo,
        PhysicalPaletteNo, DlPaletteNo, OwnDxccPrefix, Area1Name, Area1Caption, Area2Caption, StatViewOptions,
        RememberAskedOption, GlobeBackgroundColour, GlobeOwnBackgroundOption);
}
// Deducing T from the reference tuple gives a tuple of plain values. Copying with auto would only
// copy the references, and the saved state would follow each change.
template <class... T> std::tuple<T...> CopyOf(const std::tuple<T&...>& refs) {
    return refs;
}

class TSettingsTest : public TShellTest {
protected:
    // The base class stops the file manager at the end of its own SetUp, so it is started again
    // here before the setup record is checked.
    void SetUp() override {
        TShellTest::SetUp();
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(CheckSetupRecord());
    }
    void TearDown() override {
        SettingsTie() = Saved;
        StopFileManager();
        TShellTest::TearDown();
    }

    // The bytes of the one record of "QVSETUP" (or "QVSETUP2") as stored.
    static std::vector<uint8_t> StoredRecord(bool second) {
        // Reads the first record by key 1 and copies the whole fixed-size structure out of the
        // file's buffer while the file is still open.
        std::vector<uint8_t> bytes;
        if (!second) {
            EXPECT_TRUE(OpenSetupFile());
            SetupFile->ReadFirst(1);
            EXPECT_EQ(DbShellStatus, 0);
            const auto* p = reinterpret_cast<const uint8_t*>(SetupBuffer);
            bytes.assign(p, p + sizeof(TSetupRecord));
            CloseSetupFile();
        } else {
            EXPECT_TRUE(OpenSetup2File());
            Setup2File->ReadFirst(1);
            EXPECT_EQ(DbShellStatus, 0);
            const auto* p = reinterpret_cast<const uint8_t*>(Setup2Buffer);
            bytes.assign(p, p + sizeof(TSetup2Record));
            CloseSetup2File();
        }
        return bytes;
    }
    // A stored text is a length byte followed by its characters: 3, D, L, 1 gives "DL1".
    static std::string StoredText(const std::vector<uint8_t>& record, int offset) {
        return std::string(reinterpret_cast<const char*>(&record[offset + 1]), record[offset]);
    }
    // Copied bytewise because the offset need not be aligned for a 32-bit integer.
    static int32_t StoredInt(const std::vector<uint8_t>& record, int offset) {
        int32_t value = 0;
        std::memcpy(&value, &record[offset], sizeof value);
        return value;
    }

    // Initialised when the fixture is constructed, before SetUp runs, so changes made by the start
    // itself are undone too.
    decltype(CopyOf(SettingsTie())) Saved = CopyOf(SettingsTie());
};
