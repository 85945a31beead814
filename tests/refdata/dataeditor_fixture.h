// Base of the data editor's tests: a fresh data directory with the reference tables the editor's
// pages use, three DXCC entities in the prefix table, and the settings the pages read put back
// afterwards.
#pragma once

#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/keybuild.h"
#include "datafiles/projectdefaults.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "refdata/dokedit.h"
#include "refdata/prefixlist.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

#include <fstream>
#include <string>

// Gives each test a set of open, nearly empty tables in a fresh data directory. SetUp saves
// settings before changing them, fills the settings and prefix tables, then opens the others;
// TearDown closes them all and puts the saved values back. The helpers share the tables' record
// buffers: an Add or a successful Find leaves its record there, and AreaField reads whatever is
// there, so it belongs directly after FindArea. A file that a derived test opens beyond these it
// has to close itself.
class TDataEditorTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is asked for
        // here before any table is opened.
        if (HasFatalFailure()) return;
        SavedCall = OwnCall;
        SavedDxcc = OwnDxccPrefix;
        SavedNames = MemberFieldNames;
        SavedVisible = MemberFieldVisible;
        SavedColoured = ColouredLayoutOption;
        OwnCall = "DL1ABC";
        OwnDxccPrefix = "DL";
        Area1Caption = "DOK/Gebiet1";
        Area1Name = "DOK";
        Area2Caption = "LDK/Gebiet2";
        MemberFieldNames = {"M1", "M2", "M3", "M4", "M5", "M6"};
        MemberFieldVisible = {false, false, false, false, false, false};
        // The program installs the tagged-field reader the call data's keys use.
        TaggedFieldGetHook = TaggedFieldGet;
        ASSERT_TRUE(OpenSetup2File());
        // The settings table gets a single blank record, so that a read finds one.
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        ASSERT_TRUE(OpenPrefixFile());
        AddMain("DL", "Fed. Rep. of Germany", 230);
        AddMain("F", "France", 227);
        AddMain("OE", "Austria", 206);
        for (bool (*open)() : {OpenDokFile, OpenLdkFile, OpenIotaFile, OpenCallDataFile, OpenCallListFile,
                               OpenOwnPrefixFile, OpenUsStateFile, OpenUsCountyFile, OpenStationFile,
                               OpenQslManagerFile, OpenQslManager2File, OpenSmallFlagFile})
            ASSERT_TRUE(open());
    }
    void TearDown() override {
        // Closes in the exact reverse of the opening order; a table added to SetUp needs its
        // partner here.
        for (void (*close)() :
             {CloseSmallFlagFile, CloseQslManager2File, CloseQslManagerFile, CloseStationFile,
              CloseUsCountyFile, CloseUsStateFile, CloseOwnPrefixFile, CloseCallListFile, CloseCallDataFile,
              CloseIotaFile, CloseLdkFile, CloseDokFile, ClosePrefixFile, CloseSetup2File})
            close();
        OwnCall = SavedCall;
        OwnDxccPrefix = SavedDxcc;
        MemberFieldNames = SavedNames;
        MemberFieldVisible = SavedVisible;
        ColouredLayoutOption = SavedColoured;
        MaintainerCallsign.clear();
        TaggedFieldGetHook = nullptr;
        TEngineTest::TearDown();
    }
    static void AddMain(const char* dxcc, const char* country, int16_t number) {
        AddPrefixRecord(dxcc, dxcc, country, "14", "28", "EU", "JO31");
        // The added record is still the current one, so these two fields are set in the buffer and
        // written with an update.
        PrefixBuffer->ClassMark = 'H';
        PrefixBuffer->EntityNumber = number;
        PrefixFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    static void AddArea(int area, const std::string& number, const std::string& name, const std::string& dxcc,
                        const std::string& remark = "", char mark = 0) {
        AreaFile(area)->ClearRecord();
        // Both area tables share one byte layout, so the same offsets serve area 1 (DOK) and area
        // 2 (LDK).
        uint8_t* r = AreaBuffer(area);
        PutShortStr(r + AreaNumberOffset, 10, number);
        PutShortStr(r + AreaNameOffset, 255, name);
        PutShortStr(r + AreaRemarkOffset, 255, remark);
        PutShortStr(r + AreaDxccOffset, 6, dxcc);
        r[AreaMarkOffset] = static_cast<uint8_t>(mark);
        AreaFile(area)->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << number;
    }
    // Reads an area record by DXCC and number (key 3); false when missing.
    static bool FindArea(int area, const std::string& dxcc, const std::string& number) {
        // The key is the DXCC padded to 6 characters and the number padded to 8, although the
        // number field itself takes 10.
        AreaFile(area)->ReadFind(3, PadStr(dxcc, 6) + PadStr(number, 8));
        return DbShellStatus == 0;
    }
    static std::string AreaField(int area, int offset, int max) {
        return GetShortStr(AreaBuffer(area) + offset, max);
    }
    static void AddCall(const std::string& call,
                        std::initializer_list<std::pair<uint8_t, std::string>> tags) {
        CallDataFile->ClearRecord();
        PutShortStr(CallDataBuffer->Callsign, 14, call);
        for (const auto& [tag, text] : tags)
            ExtraFieldPut(tag, text);
        // Taken from the filled buffer, so the tags must be put in before this.
        CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
        CallDataFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << call;
    }
    static bool FindCall(const std::string& call) {
        CallDataFile->ReadFind(1, PadStr(call, 10));
        return DbShellStatus == 0;
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = DataDirectory + name;
        // Binary mode keeps line ends and zero bytes as given. The unnamed stream closes at the
        // end of the statement, so the file is complete on return.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string ReadFile(const std::string& path) {
        // A missing file reads as empty text, so a check that some word is absent proves little
        // unless the text is known to be there.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string SavedCall, SavedDxcc;
    std::array<std::string, 6> SavedNames;
    std::array<bool, 6> SavedVisible{};
    bool SavedColoured = true;
};
