// Calls with "/" left in the callsign field, resolved through the prefix table generated from the
// country files: whole calls listed with their "/" and the call areas of the USA.
#include "entry/calllookup.h"

#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/keybuild.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "platform/vcl/beep.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/entry/fake_entry_host.h"
#include "tools/prefixgen/prefixgen.h"

#include <filesystem>

namespace {

const std::string CtyDir = "/usr/share/hamradio-files/";

class TCallSlashTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        if (!std::filesystem::exists(CtyDir + "cty.dat") || !std::filesystem::exists(CtyDir + "cty.csv"))
            GTEST_SKIP() << "no country files in " << CtyDir;
        std::string error;
        ASSERT_TRUE(GeneratePrefixTables(CtyDir + "cty.dat", CtyDir + "cty.csv", DataDirectory, error))
            << error;
        TaggedFieldGetHook = TaggedFieldGet;
        MessageBeepHook = [] {};
        for (size_t offset : {3533, 3534, 3616, 3636, 4231})
            reinterpret_cast<uint8_t*>(CurrentProject)[offset] = 0;
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_TRUE(OpenCallListFile());
        ASSERT_TRUE(OpenCallDataFile());
        ASSERT_TRUE(OpenPrefixFile());
        Host.State.FileKind = 1;
        Host.State.ListKind = 1;
    }
    void TearDown() override {
        for (auto [file, close] : std::initializer_list<std::pair<TDbFile**, void (*)()>>{
                 {&CallListFile, CloseCallListFile},
                 {&CallDataFile, CloseCallDataFile},
                 {&PrefixFile, ClosePrefixFile},
                 {&OwnPrefixFile, CloseOwnPrefixFile},
                 {&QslManagerFile, CloseQslManagerFile},
                 {&QslManager2File, CloseQslManager2File}})
            while (*file != nullptr)
                close();
        MessageBeepHook = nullptr;
        TaggedFieldGetHook = nullptr;
        TLogbookTest::TearDown();
    }

    // A new entry left in the callsign field; the DXCC prefix it got.
    std::string DxccOf(const std::string& call) {
        Host.State = {};
        Host.State.FileKind = 1;
        Host.State.ListKind = 1;
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, "15.06.2024");
        CallFieldLeft(Host);
        return Field(3);
    }

    TFakeEntryHost Host;
};

TEST_F(TCallSlashTest, CallsWithSlashResolveToTheirEntity) {
    const struct {
        const char* Call;
        const char* Dxcc;
    } cases[] = {
        // A US call area is the mainland, whatever territory the call was issued for.
        {"KP4EC/1", "K"},
        {"KH6RF/1", "K"},
        {"NH6BD/4", "K"},
        {"KH2BD/6", "K"},
        {"KP4XYZ/1", "K"},
        {"KH6XYZ/1", "K"},
        {"NH6XYZ/4", "K"},
        {"KH2XYZ/6", "K"},
        {"1/KP4XYZ", "K"},
        {"W1ABC/4", "K"},
        // Whole calls that the country file lists with their "/".
        {"KL1V/M", "K"},
        {"WP2B/0", "K"},
        // The territories themselves, and other countries' area digits.
        {"KP4XYZ", "KP4"},
        {"KH6XYZ", "KH6"},
        {"KH2XYZ", "KH2"},
        {"KH6/W1ABC", "KH6"},
        {"VE3ABC/4", "VE"},
        // The call's front part is no exception entry for the whole call.
        {"DL1ABC/EA8", "EA8"},
        {"EA8/DL1ABC", "EA8"},
        {"DL1ABC/P", "DL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DxccOf(c.Call), c.Dxcc) << c.Call;
}

TEST_F(TCallSlashTest, TheOwnExceptionListIsAskedForTheWholeCallFirst) {
    ASSERT_TRUE(OpenOwnPrefixFile());
    OwnPrefixFile->ClearRecord();
    PutShortStr(OwnPrefixBuffer->Prefix, 6, "NH0V/5");
    PutShortStr(OwnPrefixBuffer->DxccPrefix, 6, "KH0");
    PutShortStr(OwnPrefixBuffer->CountryName, 30, "Mariana Is.");
    PutShortStr(OwnPrefixBuffer->CqZone, 2, "27");
    PutShortStr(OwnPrefixBuffer->Continent, 2, "OC");
    OwnPrefixFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseOwnPrefixFile();

    EXPECT_EQ(DxccOf("NH0V/5"), "KH0");
    EXPECT_EQ(Field(4), "27");
    // Only the listed call: its neighbours resolve as usual.
    EXPECT_EQ(DxccOf("NH0V/6"), "K");
    EXPECT_EQ(DxccOf("NH0V"), "KH0");
}

} // namespace
