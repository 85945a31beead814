/*
 * Drives the settings globals through the two setup database files and back, and checks how
 * own-station placeholders are filled from a global or from the stored record. SaveSetup and
 * LoadSetup do the work under test; the fixture's Stored and Store open the same files on their
 * own to look at or change raw bytes between those calls. Offsets count from 0 at the start of a
 * record. A test that patches bytes first saves, so that there is a record to patch.
 */
#include "datafiles/setupfiles.h"

#include "datafiles/placeholders.h"
#include "tests/datafiles/catalog_fixture.h"
#include "tests/datafiles/settings_snapshot.h"

#include <cstring>
#include <functional>

namespace {

// The Snapshot member is destroyed after TearDown, so settings changed by a test go back to their
// former values last.
class TSetupFilesTest : public TCatalogueTest {
protected:
    void TearDown() override {
        // The snapshot does not cover hooks, so this one is cleared by hand; otherwise the next
        // test's LoadSetup would still call it.
        SetupResolveOwnPrefixHook = nullptr;
        TCatalogueTest::TearDown();
    }
    // The stored bytes of the one record of a setup file.
    std::vector<uint8_t> Stored(int which, size_t offset, size_t n) {
        std::vector<uint8_t> bytes;
        const bool first = which == 1;
        // EXPECT here and ASSERT in Store: an ASSERT macro returns without a value, which a
        // function with a result cannot do.
        EXPECT_TRUE(first ? OpenSetupFile() : OpenSetup2File());
        // Picked after the open, because the global pointer is null while the file is closed.
        TDbFile* file = first ? SetupFile : Setup2File;
        file->ReadFirst(1);
        EXPECT_EQ(DbShellStatus, 0);
        const uint8_t* record = first ? reinterpret_cast<const uint8_t*>(SetupBuffer)
                                      : reinterpret_cast<const uint8_t*>(Setup2Buffer);
        bytes.assign(record + offset, record + offset + n);
        first ? CloseSetupFile() : CloseSetup2File();
        return bytes;
    }
    // Read, patch, write back: ReadFirst fills the shared buffer, the copy changes just the given
    // bytes and UpdateRecord stores the record, so its other fields keep their contents. The
    // offset plus the number of bytes must stay within the record; nothing here checks this.
    void Store(int which, size_t offset, const std::vector<uint8_t>& bytes) {
        const bool first = which == 1;
        ASSERT_TRUE(first ? OpenSetupFile() : OpenSetup2File());
        TDbFile* file = first ? SetupFile : Setup2File;
        file->ReadFirst(1);
        ASSERT_EQ(DbShellStatus, 0);
        uint8_t* record =
            first ? reinterpret_cast<uint8_t*>(SetupBuffer) : reinterpret_cast<uint8_t*>(Setup2Buffer);
        std::memcpy(record + offset, bytes.data(), bytes.size());
        file->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
        first ? CloseSetupFile() : CloseSetup2File();
    }
    TSettingsSnapshot Snapshot;
};

TEST_F(TSetupFilesTest, EmptySetupFilesLoadTheDefaultsAndGetTheirRecord) {
    // Loading creates a record in the first file alone, hence the counts 1 and 0 below; the second
    // file gets its record with the first save.
    LoadSetup();
    EXPECT_EQ(OwnLocator, "JO62MM");
    EXPECT_EQ(UtcOffsetHours, -2);
    EXPECT_EQ(FreqDecimals, 4);
    EXPECT_TRUE(ColouredLayoutOption);
    EXPECT_EQ(Area1Name, "DOK");

    ASSERT_TRUE(OpenSetupFile());
    ASSERT_TRUE(OpenSetup2File());
    EXPECT_EQ(SetupFile->RecordLength(), 3530);
    EXPECT_EQ(Setup2File->RecordLength(), 50408);
    EXPECT_EQ(SetupFile->RecordCount(), 1); // the empty record of a first start
    EXPECT_EQ(Setup2File->RecordCount(), 0);
    CloseSetupFile();
    CloseSetup2File();

    // The program's end writes the defaults; the next start reads them back.
    SaveSetup(false);
    OwnLocator.clear();
    UtcOffsetHours = 0;
    LoadSetup();
    EXPECT_EQ(OwnLocator, "JO62MM");
    EXPECT_EQ(UtcOffsetHours, -2);
}

// Comparing raw bytes as well as the round trip catches a save and a load that agree on the same
// wrong place. Numbers are stored low byte first, so 3 is 3, 0, 0, 0; a text has its length in
// front, so "a/b" is 3 followed by three characters.
TEST_F(TSetupFilesTest, EachGlobalIsWrittenToItsPlaceAndReadBack) {
    struct TCase {
        const char* Name;
        int Which;
        size_t Offset;
        std::vector<uint8_t> Bytes;
        std::function<void()> Set, Reset;
        std::function<bool()> Check;
    } cases[] = {
        {"UtcOffsetHours",
         1,
         1795,
         {3, 0, 0, 0},
         [] { UtcOffsetHours = 3; },
         [] { UtcOffsetHours = 0; },
         [] { return UtcOffsetHours == 3; }},
        {"SecondOffsetHours",
         1,
         3192,
         {0xFF, 0xFF, 0xFF, 0xFF},
         [] { SecondOffsetHours = -1; },
         [] { SecondOffsetHours = 0; },
         [] { return SecondOffsetHours == -1; }},
        {"OwnLocator",
         1,
         1776,
         {6, 'J', 'O', '3', '1', 'A', 'B'},
         [] { OwnLocator = "JO31AB"; },
         [] { OwnLocator = "JO62MM"; },
         [] { return OwnLocator == "JO31AB"; }},
        {"FreqDecimals",
         1,
         2752,
         {5},
         [] { FreqDecimals = 5; },
         [] { FreqDecimals = 4; },
         [] { return FreqDecimals == 5; }},
        {"AutobackupOption",
         1,
         3155,
         {0},
         [] { AutobackupOption = false; },
         [] { AutobackupOption = true; },
         [] { return !AutobackupOption; }},
        {"UseFennickOption",
         1,
         3399,
         {255},
         [] { UseFennickOption = true; },
         [] { UseFennickOption = false; },
         [] { return UseFennickOption; }},
        {"FennickPath",
         1,
         3198,
         {3, 'a', '/', 'b'},
         [] { FennickPath = "a/b"; },
         [] { FennickPath.clear(); },
         [] { return FennickPath == "a/b"; }},
        {"SlashedZeroOption",
         2,
         4529,
         {0},
         [] { SlashedZeroOption = true; },
         [] { SlashedZeroOption = false; },
         [] { return SlashedZeroOption; }},
        {"ColouredLayoutOption",
         2,
         2179,
         {255},
         [] { ColouredLayoutOption = false; },
         [] { ColouredLayoutOption = true; },
         [] { return !ColouredLayoutOption; }},
        {"LogFieldNames",
         2,
         2107,
         {6, 'D', 'i', 'p', 'l', 'o', 'm'},
         [] { LogFieldNames[0] = "Diplom"; },
         [] { LogFieldNames[0] = "L1"; },
         [] { return LogFieldNames[0] == "Diplom"; }},
        {"ModeSpellings",
         2,
         4530,
         {3, 'A', '1', 'A'},
         [] { ModeSpellings[0] = "A1A"; },
         [] { ModeSpellings[0].clear(); },
         [] { return ModeSpellings[0] == "A1A"; }},
        {"AutoQslFields",
         2,
         4301,
         {1},
         [] { AutoQslFields[0] = true; },
         [] { AutoQslFields[0] = false; },
         [] { return AutoQslFields[0]; }},
    };
    for (const TCase& c : cases) {
        c.Set();
        SaveSetup(false);
        EXPECT_EQ(Stored(c.Which, c.Offset, c.Bytes.size()), c.Bytes) << c.Name;
        c.Reset();
        LoadSetup();
        EXPECT_TRUE(c.Check()) << c.Name;
    }
}

TEST_F(TSetupFilesTest, StoredBytesReachTheirGlobals) {
    SaveSetup(false);
    // Low byte first this is 0xFFFFFFFE, which is -2 as a signed number.
    Store(1, 1795, {0xFE, 0xFF, 0xFF, 0xFF});
    Store(1, 2741, {0x87, 0x9E, 0xCD, 0x02}); // the old desktop colour
    Store(1, 703, {1, 0, 0, 0});
    Store(2, 1668, {4, 'D', 'A', 'R', 'C'});
    LoadSetup();
    EXPECT_EQ(UtcOffsetHours, -2);
    EXPECT_EQ(DesktopColour, 0x02CF9F7F);
    EXPECT_EQ(PanelColour, 1);
    EXPECT_EQ(MemberFieldNames[0], "DARC");
}

TEST_F(TSetupFilesTest, SavingOnlyTheSecondRecordLeavesTheFirstAndTheMembershipNames) {
    MemberFieldNames[0] = "DARC";
    UtcOffsetHours = 1;
    SaveSetup(false);
    MemberFieldNames[0] = "Changed";
    UtcOffsetHours = 5;
    SlashedZeroOption = true;
    // With true the first record and the membership names are left out, so UtcOffsetHours stays 1
    // at 1795 and "DARC" survives at 1668, while the slashed zero, stored inverted, arrives as 0
    // at 4529.
    SaveSetup(true);
    EXPECT_EQ(Stored(2, 1668, 5), (std::vector<uint8_t>{4, 'D', 'A', 'R', 'C'}));
    EXPECT_EQ(Stored(1, 1795, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Stored(2, 4529, 1), std::vector<uint8_t>{0});
}

TEST_F(TSetupFilesTest, AreaFieldsFollowTheResolvedOwnCall) {
    OwnCall = "OE1ABC";
    SaveSetup(false);
    // Stands in for the country lookup: it answers for one call and leaves prefix alone for
    // others, which LoadSetup must treat as unresolved.
    SetupResolveOwnPrefixHook = [](const std::string& call, std::string& prefix) {
        if (call != "OE1ABC") return false;
        prefix = "OE";
        return true;
    };
    LoadSetup();
    EXPECT_EQ(OwnDxccPrefix, "OE");
    EXPECT_EQ(Area1Name, "ADL");
    EXPECT_EQ(Area2Caption, "Gebiet2");
    // An own call that does not resolve keeps the previous prefix.
    OwnCall = "";
    SaveSetup(false);
    LoadSetup();
    EXPECT_EQ(OwnDxccPrefix, "OE");
}

class TPlaceholderTest : public TSetupFilesTest {};

TEST_F(TPlaceholderTest, OwnCallAndOnlyTheExactNames) {
    OwnCall = "DL1ABC";
    std::string text = "old";
    EXPECT_TRUE(ResolveOwnStationPlaceholder("__EigCALL__", text, 255));
    EXPECT_EQ(text, "DL1ABC");
    for (const char* name : {"__eigcall__", "__EigCALL__ ", "__QSLManager__", "EigName", ""}) {
        // Refilled for each name, so that the check for an empty text proves that a failed lookup
        // clears it.
        text = "old";
        EXPECT_FALSE(ResolveOwnStationPlaceholder(name, text, 255)) << name;
        EXPECT_EQ(text, "") << name;
    }
    EXPECT_TRUE(ResolveOwnStationPlaceholder("__EigCALL__", text, 3));
    EXPECT_EQ(text, "DL1");
}

TEST_F(TPlaceholderTest, SetupFieldsAreReadEachTime) {
    std::string text = "old";
    // No setup record yet: a placeholder with an empty value.
    EXPECT_TRUE(ResolveOwnStationPlaceholder("__EigName__", text, 255));
    EXPECT_EQ(text, "");
    SaveSetup(false);
    // Length byte 12 and twelve characters; with a limit of 5 the result is "Hans " with its
    // blank, so the cut does not trim.
    Store(1, 2103, {12, 'H', 'a', 'n', 's', ' ', 'M', 'u', 's', 't', 'e', 'r', 'x'});
    Store(1, 2715, {3, 'F', 'T', '8'});
    Store(1, 2498, {5, 'D', 'L', '0', 'A', 'A'});
    EXPECT_TRUE(ResolveOwnStationPlaceholder("__EigName__", text, 5));
    EXPECT_EQ(text, "Hans ");
    EXPECT_TRUE(ResolveOwnStationPlaceholder("__EigName__", text, 255));
    EXPECT_EQ(text, "Hans Musterx");
    EXPECT_TRUE(ResolveOwnStationPlaceholder("__EigStation3__", text, 255));
    EXPECT_EQ(text, "FT8");
    EXPECT_TRUE(ResolveOwnStationPlaceholder("__EigExCall1__", text, 255));
    EXPECT_EQ(text, "DL0AA");
    EXPECT_EQ(SetupFile, nullptr); // released again
    // A damaged length byte reads no further than the field.
    Store(1, 2325, {200, '1', '4'});
    // The limit of 255 would let the claimed 200 characters through, so the cut to two must come
    // from the size of the field.
    EXPECT_TRUE(ResolveOwnStationPlaceholder("__EigWAZ__", text, 255));
    EXPECT_EQ(text, "14");
}

} // namespace
