/*
 * Checks the conversion between the two setup records in memory and the settings globals, without
 * opening a file. ApplySetupRecords loads globals from the records and StoreSetupRecords writes
 * them; one table of cases, SetupCases, runs through both directions, and the later tests take up
 * rules that link several fields. Loads start from zeroed records, and stores that look for
 * untouched bytes start from records filled with 0x5A. The fixture's snapshot puts the settings
 * back after a test, whereas a hook has to be cleared by the test that sets it.
 */
#include "datafiles/setuprec.h"

#include "tests/datafiles/settings_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A fixed day number handed in as a parameter, so rules that depend on the day give the same
// result whenever the tests run.
constexpr int32_t Today = 45123;

// Both records on the heap: the second one is 50 KB.
struct TRecords {
    std::unique_ptr<TSetupRecord> First = std::make_unique<TSetupRecord>();
    std::unique_ptr<TSetup2Record> Second = std::make_unique<TSetup2Record>();
    // A fill of 0 gives an empty record; another fill marks the bytes, so that a test can tell
    // which ones a store left alone.
    explicit TRecords(uint8_t fill = 0) {
        std::memset(First.get(), fill, sizeof(TSetupRecord));
        std::memset(Second.get(), fill, sizeof(TSetup2Record));
    }
    // 1 picks the first record and other values the second; seen as bytes, positions are offsets
    // from 0 as in the case table.
    uint8_t* Bytes(int which) {
        return which == 1 ? reinterpret_cast<uint8_t*>(First.get())
                          : reinterpret_cast<uint8_t*>(Second.get());
    }
    // Copies without a length check: offset plus the number of bytes must not pass 3530 in the
    // first or 50408 in the second record.
    void Put(int which, size_t offset, const std::vector<uint8_t>& bytes) {
        std::memcpy(Bytes(which) + offset, bytes.data(), bytes.size());
    }
    std::vector<uint8_t> Get(int which, size_t offset, size_t n) {
        return std::vector<uint8_t>(Bytes(which) + offset, Bytes(which) + offset + n);
    }
};

// Builds the stored form of a text, a length byte and the characters without a terminator: "DIG"
// becomes 3, 'D', 'I', 'G'. The length must fit a byte; 256 characters would give 0.
std::vector<uint8_t> Str(const std::string& text) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

class SetupRecordTest : public ::testing::Test {
protected:
    TSettingsSnapshot Snapshot;
};

// The offsets below rest on these sizes. A padding byte added between two fields would change
// them, whereas two swapped fields of equal size would not and are left to the offset cases.
TEST_F(SetupRecordTest, RecordsHaveTheirStoredLengths) {
    EXPECT_EQ(sizeof(TSetupRecord), 3530u);
    EXPECT_EQ(sizeof(TSetup2Record), 50408u);
}

TEST_F(SetupRecordTest, EmptySetupFilesKeepEveryDefault) {
    // Null stands for a file without a record: there is nothing to load, but the derived names,
    // such as those of the area fields, are still set.
    ApplySetupRecords(nullptr, nullptr, Today);
    EXPECT_EQ(OwnLocator, "JO62MM");
    EXPECT_EQ(UtcOffsetHours, -2);
    EXPECT_EQ(SecondOffsetHours, 0);
    EXPECT_EQ(FreqDecimals, 4);
    EXPECT_EQ(NameCaseMode, 4);
    EXPECT_EQ(PanelColour, 0x02F7D2C0);
    EXPECT_EQ(TextColour, 0x00FFFFFF);
    EXPECT_EQ(DesktopColour, 0x02CF9F7F);
    EXPECT_EQ(MenuColour, 0x02A66C50);
    EXPECT_EQ(EntryCaptionColour, 0x0055BFFF);
    EXPECT_EQ(EntryButtonColour, 0x00AADFFF);
    EXPECT_EQ(BrowPanelShadeColour, 0x00800000);
    EXPECT_TRUE(ColouredLayoutOption);
    EXPECT_TRUE(ScreenScalingOption); // only a record that was read switches it off
    EXPECT_TRUE(AutobackupOption);
    EXPECT_FALSE(SlashedZeroOption);
    EXPECT_EQ(AutoQslSentChar, 'A');
    EXPECT_EQ(PictureOfDayIndex, 255);
    EXPECT_EQ(MemberFieldNames[0], "M1");
    EXPECT_EQ(LogFieldNames[5], "L6");
    EXPECT_EQ(ModePickList[12], "PACKET");
    EXPECT_EQ(ModePickList[13], "");
    EXPECT_EQ(CallSuffixTable[2].Suffix, "M");
    EXPECT_EQ(CallSuffixTable[2].Flag, 255);
    EXPECT_EQ(CallSuffixTable[3].Flag, 0);
    EXPECT_EQ(OwnDxccPrefix, "DL");
    EXPECT_EQ(Area1Name, "DOK");
    EXPECT_EQ(Area2Caption, "LDK/Gebiet2");
}

// A zeroed record is not the same as a missing one. Inverted options turn on, plain values
// overwrite the default even with 0 or an empty text, and guarded values treat 0 as not stored:
// OwnLocator becomes "", while FreqDecimals stays 4.
TEST_F(SetupRecordTest, ZeroedRecordsLoadTheInvertedDefaults) {
    TRecords r;
    ApplySetupRecords(r.First.get(), r.Second.get(), Today);
    // Inverted options read a zero as on.
    EXPECT_TRUE(FlagsInLogListOption);
    EXPECT_TRUE(MapShadingOption);
    EXPECT_TRUE(ColouredLayoutOption);
    EXPECT_TRUE(NumbersRightOption);
    EXPECT_TRUE(MemberFieldVisible[3]);
    EXPECT_TRUE(SlashedZeroOption); // stored inverted as well: a zero byte shows the slashed zero
    // Plain values come as stored.
    EXPECT_EQ(OwnLocator, "");
    EXPECT_EQ(UtcOffsetHours, 0);
    EXPECT_FALSE(AutobackupOption);
    EXPECT_FALSE(StartSoundOption);
    // Guarded values keep or take their defaults.
    EXPECT_EQ(FreqDecimals, 4);
    EXPECT_EQ(EqslSentChar, 'S');
    EXPECT_EQ(PrintSentChar, 'S');
    EXPECT_EQ(AutoQslSentChar, 'A');
    EXPECT_EQ(PanelColour, 0x02F7D2C0);
    EXPECT_EQ(EntryCaptionColour, 0x0055BFFF);
    EXPECT_EQ(StatConfirmedColour, 0x0220BCFF);
    EXPECT_EQ(MemberFieldNames[2], "M3");
    EXPECT_EQ(ModePickList[0], "CW");
    EXPECT_EQ(CallSuffixTable[0].Suffix, "A");
    EXPECT_EQ(PhysicalPaletteNo, 4);
    EXPECT_FALSE(ScreenScalingOption);
    EXPECT_EQ(PictureOfDayIndex, 255); // stored day 0 is not today
}

// One global at its place: Put(true) sets the value that the stored bytes mean, Put(false) another
// one; Holds tests for the first.
struct TSetupCase {
    const char* Name;
    int Record; // 1 = QVSETUP, 2 = QVSETUP2
    // Counted from 0 at the start of the record, so a field moved by one byte makes the case fail.
    size_t Offset;
    std::vector<uint8_t> Bytes;
    // Put(false) has to leave a value that Holds rejects; otherwise a load that skips the field
    // would still pass.
    std::function<void(bool)> Put;
    std::function<bool()> Holds;
    bool Saved = true; // false: written by the settings dialog, never by the save
};

// The type is named at the call, since a std::string global and a text literal would otherwise
// give two different types for T. The lambdas keep a reference to global and their own copies of
// value and other: the parameters end with this call, while the global must live as long as the
// case.
template <typename T>
TSetupCase Case(const char* name, int record, size_t offset, std::vector<uint8_t> bytes, T& global, T value,
                T other, bool saved = true) {
    return {name,
            record,
            offset,
            std::move(bytes),
            [&global, value, other](bool on) { global = on ? value : other; },
            [&global, value] { return global == value; },
            saved};
}

std::vector<TSetupCase> SetupCases() {
    // The stored forms of an ordinary switch; the AutoQsl switches use 1 instead of 255. Where on
    // goes with false, the byte holds the inverted option: 255 at 1775 means that
    // FlagsInLogListOption is off.
    const std::vector<uint8_t> on{255}, off{0};
    // Numbers in the names count from 1, array indexes from 0. Tables of texts have rows of fixed
    // length: 4429 + 101 * 5 is 4934, the fifth row of 101 bytes, as the first one begins at 4530.
    // Multi-byte values have the low byte first, so the width 0x20, 0x03 is 0x0320 or 800, and the
    // colour 0x10, 0x20, 0x30, 0x02 is 0x02302010.
    return {
        Case<std::string>("OwnPicturePath", 1, 445, Str("C:\\pic.jpg"), OwnPicturePath, "C:\\pic.jpg", ""),
        Case<TColor>("PanelColour", 1, 703, {0x10, 0x20, 0x30, 0x02}, PanelColour, 0x02302010, 7),
        Case<TColor>("ListTextColour", 1, 719, {0x01, 0x02, 0x03, 0x00}, ListTextColour, 0x030201, 7),
        Case<uint8_t>("NameCaseMode", 1, 790, {2}, NameCaseMode, 2, 4, false),
        Case<int32_t>("PoliticalPaletteNo", 1, 1431, {3, 0, 0, 0}, PoliticalPaletteNo, 3, 1),
        Case<int32_t>("PhysicalPaletteNo", 1, 1435, {9, 0, 0, 0}, PhysicalPaletteNo, 9, 4),
        Case<int32_t>("DlPaletteNo", 1, 1439, {2, 0, 0, 0}, DlPaletteNo, 2, 1),
        Case<bool>("FlagsInLogListOption", 1, 1775, on, FlagsInLogListOption, false, true),
        Case<std::string>("OwnLocator", 1, 1776, Str("IO91WM"), OwnLocator, "IO91WM", "JO62MM"),
        Case<bool>("MapShadingOption", 1, 1783, on, MapShadingOption, false, true),
        Case<int32_t>("UtcOffsetHours", 1, 1795, {0xFF, 0xFF, 0xFF, 0xFF}, UtcOffsetHours, -1, 3),
        Case<std::string>("CallbookPath", 1, 1800, Str("D:\\CB"), CallbookPath, "D:\\CB", ""),
        Case<std::string>("OwnName", 1, 2103, Str("Hans"), OwnName, "Hans", "", false),
        Case<bool>("AnimateFlagOption", 1, 2749, on, AnimateFlagOption, false, true, false),
        Case<bool>("AnimatePositionOption", 1, 2750, on, AnimatePositionOption, false, true, false),
        Case<bool>("CwToneOption", 1, 2751, on, CwToneOption, true, false),
        Case<uint8_t>("FreqDecimals", 1, 2752, {3}, FreqDecimals, 3, 4),
        Case<std::string>("LintaroPath", 1, 2753, Str("/srv/lt"), LintaroPath, "/srv/lt", ""),
        Case<std::string>("AutobackupPath", 1, 2954, Str("/bak"), AutobackupPath, "/bak", ""),
        Case<bool>("AutobackupOption", 1, 3155, off, AutobackupOption, false, true),
        Case<bool>("UseLintaroOption", 1, 3156, on, UseLintaroOption, true, false),
        Case<bool>("RememberAskedOption", 1, 3169, on, RememberAskedOption, true, false),
        Case<uint8_t>("MenuAnimationOff", 1, 3170, {1}, MenuAnimationOff, 1, 0),
        Case<std::string>("SwlNumber", 1, 3171, Str("DE-1234"), SwlNumber, "DE-1234", ""),
        Case<int32_t>("SecondOffsetHours", 1, 3192, {2, 0, 0, 0}, SecondOffsetHours, 2, 0),
        Case<bool>("AutobackupNoQuestionOption", 1, 3196, on, AutobackupNoQuestionOption, true, false),
        Case<bool>("SmallPlacesOption", 1, 3197, on, SmallPlacesOption, false, true),
        Case<std::string>("FennickPath", 1, 3198, Str("/srv/fn"), FennickPath, "/srv/fn", ""),
        Case<bool>("UseFennickOption", 1, 3399, on, UseFennickOption, true, false),
        Case<std::string>("OwnCall", 1, 3400, Str("DL1ABC"), OwnCall, "DL1ABC", ""),
        Case<TColor>("StatConfirmedColour", 1, 3468, {1, 2, 3, 0}, StatConfirmedColour, 0x030201, 5),
        Case<TColor>("StatWorkedColour", 1, 3472, {4, 5, 6, 0}, StatWorkedColour, 0x060504, 5),
        Case<TColor>("GlobeBackgroundColour", 1, 3479, {9, 8, 7, 0}, GlobeBackgroundColour, 0x070809, 0),
        Case<bool>("GlobeOwnBackgroundOption", 1, 3483, on, GlobeOwnBackgroundOption, true, false),
        Case<bool>("ShowLogbookNameOption", 1, 3484, on, ShowLogbookNameOption, true, false, false),
        Case<bool>("LexiconButtonOption", 1, 3486, on, LexiconButtonOption, false, true, false),
        Case<int32_t>("MainWindowBounds.Width", 1, 3493, {0x20, 0x03}, MainWindowBounds.Width, 800, 0),
        Case<bool>("GraylineUpdateOption", 1, 3497, on, GraylineUpdateOption, true, false),
        Case<char>("EqslSentChar", 1, 3498, {'E'}, EqslSentChar, 'E', 'S'),
        Case<bool>("StartWithEntryOption", 1, 3499, on, StartWithEntryOption, true, false),
        Case<bool>("OwnPictureOption", 1, 3500, on, OwnPictureOption, true, false),
        Case<char>("PrintSentChar", 1, 3501, {'P'}, PrintSentChar, 'P', 'S'),
        Case<char>("AutoQslSentChar", 1, 3502, {'Q'}, AutoQslSentChar, 'Q', 'A'),
        Case<bool>("CallDataInQsoOption", 1, 3503, on, CallDataInQsoOption, true, false),

        Case<std::string>("MemberFieldNames[1]", 2, 1668, Str("DIG"), MemberFieldNames[0], "DIG", "M1"),
        Case<std::string>("MemberFieldNames[6]", 2, 1723, Str("AGCW"), MemberFieldNames[5], "AGCW", "M6"),
        Case<bool>("MemberFieldVisible[3]", 2, 2103, on, MemberFieldVisible[2], false, true),
        Case<std::string>("LogFieldNames[6]", 2, 2162, Str("QRP"), LogFieldNames[5], "QRP", "L6"),
        Case<bool>("LogFieldVisible[1]", 2, 2173, on, LogFieldVisible[0], false, true),
        Case<bool>("ColouredLayoutOption", 2, 2179, on, ColouredLayoutOption, false, true),
        Case<bool>("StartSoundOption", 2, 2660, off, StartSoundOption, false, true),
        Case<bool>("StartCwOption", 2, 2661, on, StartCwOption, true, false),
        Case<bool>("StatViewOptions[2]", 2, 2663, on, StatViewOptions[1], true, false),
        Case<uint8_t>("LayoutPreset", 2, 2665, {2}, LayoutPreset, 2, 0),
        Case<TColor>("EntryCaptionColour", 2, 2666, {0xFF, 0xDF, 0xAA, 0x02}, EntryCaptionColour, 0x02AADFFF,
                     1),
        Case<TColor>("EntryTextColour", 2, 2674, {0x80, 0, 0, 0}, EntryTextColour, 0x80, 1),
        Case<bool>("CatAutoStartOption", 2, 4244, on, CatAutoStartOption, true, false, false),
        Case<bool>("ColouredSubmenuOption", 2, 4245, on, ColouredSubmenuOption, false, true),
        Case<bool>("AutoQslNewCallOption", 2, 4295, {1}, AutoQslNewCallOption, true, false),
        Case<bool>("AutoQslBandModeNotConfirmed", 2, 4300, {1}, AutoQslBandModeNotConfirmed, true, false),
        Case<bool>("AutoQslFields[11] Call", 2, 4311, {1}, AutoQslFields[10], true, false),
        Case<bool>("AutoQslModes[6] SAT", 2, 4325, {1}, AutoQslModes[5], true, false),
        Case<bool>("AutoQslBands[17] 3 cm", 2, 4342, {1}, AutoQslBands[16], true, false),
        Case<bool>("NumbersRightOption", 2, 4527, on, NumbersRightOption, false, true),
        Case<bool>("SlashedZeroOption", 2, 4529, on, SlashedZeroOption, false, true),
        Case<std::string>("ModeSpellings[5]", 2, 4429 + 101 * 5, Str("FT8,FT4"), ModeSpellings[4], "FT8,FT4",
                          ""),
        Case<std::string>("ModePickList[1]", 2, 5834 + 9, Str("FT8"), ModePickList[0], "FT8", "CW"),
    };
}

TEST_F(SetupRecordTest, EachGlobalIsReadFromItsBytes) {
    for (const TSetupCase& c : SetupCases()) {
        SCOPED_TRACE(c.Name);
        // Restores the settings at the end of each round, so a case cannot profit from what an
        // earlier one loaded.
        TSettingsSnapshot around;
        c.Put(false);
        TRecords r;
        r.Put(c.Record, c.Offset, c.Bytes);
        ApplySetupRecords(r.First.get(), r.Second.get(), Today);
        EXPECT_TRUE(c.Holds());
    }
}

TEST_F(SetupRecordTest, EachGlobalIsWrittenToItsBytesAndNothingElseIsTouched) {
    for (const TSetupCase& c : SetupCases()) {
        SCOPED_TRACE(c.Name);
        TSettingsSnapshot around;
        c.Put(true);
        TRecords r(0x5A);
        StoreSetupRecords(*r.First, *r.Second, Today);
        const std::vector<uint8_t> poison(c.Bytes.size(), 0x5A);
        // A case with Saved false expects the fill 0x5A to be still there: OwnName is loaded from
        // 2103, but the store must not write it.
        EXPECT_EQ(r.Get(c.Record, c.Offset, c.Bytes.size()), c.Saved ? c.Bytes : poison);
    }
    // Bytes that belong to other windows stay as they were.
    TRecords r(0x5A);
    StoreSetupRecords(*r.First, *r.Second, Today);
    EXPECT_EQ(static_cast<int32_t>(r.First->CurrentLogbookNumber), 0x5A5A5A5A);
    EXPECT_EQ(r.First->OwnStreet[0], 0x5A);
    EXPECT_EQ(r.First->SuffixRows[0].Suffix[0], 0x5A);
    EXPECT_EQ(r.Second->LogbookChoiceSort, 0x5A);
    EXPECT_EQ(r.Second->CatRigMaker, 0x5A);
    EXPECT_EQ(r.Second->ColumnOrderList1[0], 0x5A);
}

TEST_F(SetupRecordTest, SaveThenLoadGivesTheSameSettings) {
    OwnLocator = "JN58TD";
    UtcOffsetHours = 1;
    ModeSpellings[0] = "MCW";
    AutoQslBands = {};
    AutoQslBands[2] = true;
    MemberFieldVisible[4] = false;
    TRecords r;
    StoreSetupRecords(*r.First, *r.Second, Today);
    {
        TSettingsSnapshot around;
        OwnLocator = "";
        UtcOffsetHours = 0;
        ModeSpellings[0] = "";
        AutoQslBands[2] = false;
        MemberFieldVisible[4] = true;
        ApplySetupRecords(r.First.get(), r.Second.get(), Today);
        EXPECT_EQ(OwnLocator, "JN58TD");
        EXPECT_EQ(UtcOffsetHours, 1);
        EXPECT_EQ(ModeSpellings[0], "MCW");
        EXPECT_TRUE(AutoQslBands[2]);
        EXPECT_FALSE(MemberFieldVisible[4]);
        EXPECT_EQ(r.Second->AutoQslBands[2], 1); // switches are stored as 1
    }
}

TEST_F(SetupRecordTest, TextsLongerThanTheirFieldsAreCut) {
    OwnLocator = "JO62MMAA";
    OwnCall = "DL/VERYLONGCALL/P";
    TRecords r;
    StoreSetupRecords(*r.First, *r.Second, Today);
    // The seven bytes are the length 6 and six characters; the last two of "JO62MMAA" are dropped.
    EXPECT_EQ(r.Get(1, 1776, 7), Str("JO62MM"));
    EXPECT_EQ(r.First->OwnCall[0], 14);
    EXPECT_EQ(r.First->PictureOfDayIndex, 255);
    // A corrupt length byte never reads beyond its field.
    r.First->OwnLocator[0] = 200;
    // A first record without a second is accepted; the load caps the claimed 200 characters at the
    // six the field holds.
    ApplySetupRecords(r.First.get(), nullptr, Today);
    EXPECT_EQ(OwnLocator, "JO62MM");
}

TEST_F(SetupRecordTest, SchemeColoursAreTakenTogetherAndDeriveTheBrowserColours) {
    // A sum in place of real shading makes the result predictable: 0x00101010 with 30 percent
    // gives 0x0010102E, which also shows the percentage passed in.
    SetupShadeColorHook = [](TColor colour, int32_t percent) { return colour + percent; };
    TRecords r;
    r.First->PanelColour = 0x00101010;
    r.First->ListColour = 0x00202020;
    r.First->DesktopColour = 0x02CD9E87;
    r.First->MenuColour = 0x00FF0000;
    ApplySetupRecord(*r.First, Today);
    SetupShadeColorHook = nullptr;
    EXPECT_EQ(PanelColour, 0x00101010);
    // The record holds 0 here, and it is taken because another colour of the scheme is set: the
    // colours are loaded as a group.
    EXPECT_EQ(TextColour, 0);
    EXPECT_EQ(BrowPanelColour, 0x00101010);
    EXPECT_EQ(BrowPanelShadeColour, 0x00101010 + 30);
    EXPECT_EQ(BrowGridColour, 0x00202020);
    EXPECT_EQ(ListCursorColour, BrowPanelShadeColour);
    EXPECT_EQ(DesktopColour, 0x02CF9F7F); // the old desktop colour is replaced
    EXPECT_EQ(MenuColour, 0x00FF0000);

    // All five zero: none of the seven layout colours changes.
    TSettingsSnapshot around;
    // Desktop and menu colour are set but do not count among the five that decide, so neither
    // 0x123 nor 0x456 is loaded.
    TRecords zero;
    zero.First->DesktopColour = 0x123;
    zero.First->MenuColour = 0x456;
    ApplySetupRecord(*zero.First, Today);
    EXPECT_EQ(PanelColour, 0x00101010);
    EXPECT_EQ(DesktopColour, 0x02CF9F7F);
    EXPECT_EQ(MenuColour, 0x00FF0000);
}

TEST_F(SetupRecordTest, GuardedBytesFallBackToTheirDefaults) {
    TRecords r;
    r.First->FreqDecimals = 12; // beyond the nine places a frequency picture has
    r.First->EqslSentChar = ' ';
    // With its top bit set this is negative as a signed 32-bit number, so the default stays.
    r.First->StatConfirmedColour = static_cast<TColor>(0x8000000F); // a system colour is not "above 0"
    ApplySetupRecord(*r.First, Today);
    EXPECT_EQ(FreqDecimals, 4);
    EXPECT_EQ(EqslSentChar, 'S');
    EXPECT_EQ(StatConfirmedColour, 0x0220BCFF);
}

TEST_F(SetupRecordTest, PictureOfTheDayChangesOnANewDay) {
    TRecords r;
    r.First->PictureOfDayIndex = 7;
    r.First->LastSaveDay = Today;
    ApplySetupRecord(*r.First, Today);
    EXPECT_EQ(PictureOfDayIndex, 7);
    // Same record, one day later: index 7 belongs to LastSaveDay, so it gives way to 255, the
    // value that also results from a missing record.
    ApplySetupRecord(*r.First, Today + 1);
    EXPECT_EQ(PictureOfDayIndex, 255);
    // The store writes the day it is given, so a load later on that day would find its own day and
    // keep the stored index.
    StoreSetupRecord(*r.First, Today + 1);
    EXPECT_EQ(static_cast<int32_t>(r.First->LastSaveDay), Today + 1);
}

TEST_F(SetupRecordTest, MapSettingsAreRememberedOnlyWhenSwitchedOn) {
    TRecords r;
    // These flags and layers are filled in while RememberWindowSettings is still 0, so the first
    // load must ignore them and keep the defaults.
    r.First->BigMapRemembered = 255;
    r.First->BigMapLayersA[0] = 255; // DL map
    r.First->BigMapLayersB[2] = 0;   // political off
    r.First->EntryMapRemembered = 255;
    r.First->EntryProjection[2] = 255; // azimuthal
    ApplySetupRecord(*r.First, Today);
    EXPECT_FALSE(BigMapLayers.DlMap);
    EXPECT_TRUE(EntryMapSettings.Rectangular);

    r.First->RememberWindowSettings = 255;
    BigMapLayers.ItuZones = true;
    ApplySetupRecord(*r.First, Today);
    EXPECT_TRUE(BigMapLayers.DlMap);
    EXPECT_FALSE(BigMapLayers.Political);
    EXPECT_FALSE(BigMapLayers.ItuZones);
    EXPECT_TRUE(EntryMapSettings.Azimuthal);
    EXPECT_FALSE(EntryMapSettings.Rectangular);
    EXPECT_TRUE(EntryMapSettings.SmallGrayline); // 3166 not set: small map keeps its settings

    TRecords out(0x5A);
    // With the option off the store passes over the map fields, so the 0x5A fill remains; with it
    // on, the three Remembered bytes become 255 and the current layers and projection are written
    // as well.
    RememberWindowSettingsOption = false;
    StoreSetupRecord(*out.First, Today);
    EXPECT_EQ(out.First->BigMapRemembered, 0x5A);
    EXPECT_EQ(out.First->EntryMapLayers[0], 0x5A);
    RememberWindowSettingsOption = true;
    BigMapLayers.SmallFlags = true;
    StoreSetupRecord(*out.First, Today);
    EXPECT_EQ(out.First->BigMapRemembered, 255);
    EXPECT_EQ(out.First->EntryMapRemembered, 255);
    EXPECT_EQ(out.First->SmallMapRemembered, 255);
    EXPECT_EQ(out.First->BigMapSmallFlags, 255);
    EXPECT_EQ(out.First->BigMapLayersA[0], 255);
    EXPECT_EQ(out.First->EntryProjection[2], 255);
    EXPECT_EQ(out.First->EntryProjection[0], 0);
}

TEST_F(SetupRecordTest, PhysicalPalettesFiveToTenFollowTheFirstRecord) {
    TRecords r;
    // Row 0 of the second record is palette 5, index 4 in PhysicalPalettes, and row 1 is palette
    // 6, index 5.
    r.Second->PhysicalPalettes5To10[0][0] = 0x11;
    r.Second->PhysicalPalettes5To10[1][5] = 0x22; // first colour 0: palette 6 is not taken
    PhysicalPalettes[5][5] = 0x99;
    ApplySetupRecords(r.First.get(), r.Second.get(), Today); // 1435 is 0: nothing stored
    EXPECT_EQ(PhysicalPalettes[4][0], 0);

    // A nonzero palette number in the first record opens the way for the palettes of the second as
    // well, so the same 0x11 that was passed over before now arrives.
    r.First->PhysicalPaletteNo = 5;
    r.First->PhysicalPalettes[0][0] = 0x33;
    ApplySetupRecords(r.First.get(), r.Second.get(), Today);
    EXPECT_EQ(PhysicalPaletteNo, 5);
    EXPECT_EQ(PhysicalPalettes[0][0], 0x33);
    EXPECT_EQ(PhysicalPalettes[4][0], 0x11);
    EXPECT_EQ(PhysicalPalettes[5][5], 0x99);
}

TEST_F(SetupRecordTest, SavingOnlyTheSecondRecordKeepsTheMembershipNames) {
    MemberFieldNames[0] = "DIG";
    LogFieldNames[0] = "QRP";
    TRecords r;
    r.Put(2, 1668, Str("OLD"));
    // With true the membership names at 1668 stay as stored, yet the log field names at 2107 are
    // written; false writes the membership names too.
    StoreSetup2Record(*r.Second, true);
    EXPECT_EQ(r.Get(2, 1668, 4), Str("OLD"));
    EXPECT_EQ(r.Get(2, 2107, 4), Str("QRP"));
    StoreSetup2Record(*r.Second, false);
    EXPECT_EQ(r.Get(2, 1668, 4), Str("DIG"));
}

TEST_F(SetupRecordTest, CallSuffixRowsComeFromTheRecordWhenTheFirstIsSet) {
    TRecords r;
    // Rows are 7 bytes apart: row 1 begins at 723, row 2 at 730.
    r.Put(1, 730, {2, 'Q', 'R'}); // row 2
    r.First->SuffixRows[1].Flag = 0x80;
    ApplySetupRecord(*r.First, Today);
    EXPECT_EQ(CallSuffixTable[1].Suffix, "AM"); // row 1 empty: nothing taken

    // With row 1 filled, the record's rows are taken, empty ones included: row 9, zero in the
    // record, ends up as an empty text.
    r.Put(1, 723, {1, 'X'});
    ApplySetupRecord(*r.First, Today);
    EXPECT_EQ(CallSuffixTable[0].Suffix, "X");
    EXPECT_EQ(CallSuffixTable[0].Flag, 0);
    EXPECT_EQ(CallSuffixTable[1].Suffix, "QR");
    EXPECT_EQ(CallSuffixTable[1].Flag, 0x80);
    EXPECT_EQ(CallSuffixTable[8].Suffix, "");
    EXPECT_EQ(CallSuffixTable[9].Flag, 255); // rows 10 to 16 keep their defaults
    EXPECT_EQ(StandardCallSuffixTable[0].Suffix, "A");
}

TEST_F(SetupRecordTest, AreaFieldsAreNamedByTheOwnCountry) {
    struct TArea {
        const char* Prefix;
        const char* Name;
        const char* Caption1;
        const char* Caption2;
    };
    // "F" stands for countries without a word of their own and gets the general names; among these
    // four, the LDK caption belongs to "DL" alone.
    const TArea areas[] = {{"DL", "DOK", "DOK/Gebiet1", "LDK/Gebiet2"},
                           {"OE", "ADL", "ADL/Gebiet1", "Gebiet2"},
                           {"HB9", "Kanton", "Kanton/Gebiet1", "Gebiet2"},
                           {"F", "Gebiet1", "Gebiet1", "Gebiet2"}};
    for (const TArea& a : areas) {
        SCOPED_TRACE(a.Prefix);
        OwnDxccPrefix = a.Prefix;
        ApplySetupRecords(nullptr, nullptr, Today);
        EXPECT_EQ(Area1Name, a.Name);
        EXPECT_EQ(Area1Label, a.Name);
        EXPECT_EQ(Area1Caption, a.Caption1);
        EXPECT_EQ(Area2Caption, a.Caption2);
    }
}

TEST_F(SetupRecordTest, LanguageAboveOneFallsBackToGerman) {
    ProgLanguage = 2;
    // Called directly: 2 becomes 1 while 0 passes unchanged, which shows a limit and not a fixed
    // value.
    FinishSetupLoad();
    EXPECT_EQ(ProgLanguage, 1);
    ProgLanguage = 0;
    FinishSetupLoad();
    EXPECT_EQ(ProgLanguage, 0);
}

TEST_F(SetupRecordTest, OwnLocatorHookRunsAfterTheLocatorIsLoaded) {
    static std::string seen;
    // Notes the locator at the moment of the call; a hook run too early would see the old value
    // and not "FN31PR".
    SetupOwnLocatorHook = [] { seen = OwnLocator; };
    TRecords r;
    r.Put(1, 1776, Str("FN31PR"));
    ApplySetupRecord(*r.First, Today);
    SetupOwnLocatorHook = nullptr;
    EXPECT_EQ(seen, "FN31PR");
}

} // namespace
