// Fixture of the reconciliation tests: a logbook with its reference tables (a few prefix entries),
// the call list and the background data, and helpers that add QSOs and read their fields.
#pragma once

#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "entry/calllist.h"
#include "exchange/reconcile.h"
#include "stats/statupkeep.h"
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/support/prefix_records.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Prepares the state the reconciliation works on and reads it back afterwards. SetUp sets the
// global settings and fills the prefix table, from which the tests' expected values come; TearDown
// closes what a test left open and restores the settings. The static helpers that touch a data
// file open it, do one thing and close it, so they can be called before and after a run without
// holding anything. They work through the engine's globals, the current record buffers and
// DbShellStatus, which the readers set back to 0.
class TReconcileTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        // A failed ASSERT leaves just the function it stands in, so without this check the rest
        // would go on with a half-made logbook.
        if (HasFatalFailure()) return;
        // TearDown puts these back by position, so the order must be the same in both places.
        Saved = {Area1Name, Area2Caption, OwnDxccPrefix, OwnLocator};
        Area1Name = "DOK";
        Area2Caption = "LDK/Gebiet2";
        OwnDxccPrefix = "DL";
        // Distances are reckoned from here: a QSO with JO62MM has distance 0, one with JO30AA has
        // not.
        OwnLocator = "JO62MM";
        // The flag is global and stops a pass, so it is cleared here and again in TearDown, or one
        // test's stop would reach into the next.
        ImportCancelFlag = false;
        ASSERT_TRUE(OpenPrefixFile());
        // The two numbers are the CQ and the ITU zone, so a DL call is expected to get DXCC DL,
        // 14, 28 and EU. Tests that need a call without an entry use prefixes missing here, such
        // as ZZ9.
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN16");
        AddPrefixRecord("EA8", "EA8", "Canary Islands", "33", "36", "AF", "IL18");
        AddPrefixRecord("G", "G", "England", "14", "27", "EU", "IO91");
        AddPrefixRecord("JA", "JA", "Japan", "25", "45", "AS", "PM95");
        ClosePrefixFile();
    }
    void TearDown() override {
        // The pairs hold the address of each file pointer, because closing changes it. A test may
        // end between nested opens, where one close is not enough, so the close is repeated until
        // the pointer is null.
        for (auto [file, close] : std::initializer_list<std::pair<TDbFile**, void (*)()>>{
                 {&CallListFile, CloseCallListFile},
                 {&CallDataFile, CloseCallDataFile},
                 {&PrefixFile, ClosePrefixFile},
                 {&OwnPrefixFile, CloseOwnPrefixFile},
                 {&SpecialPrefixFile, CloseSpecialPrefixFile},
                 {&DokFile, CloseDokFile},
                 {&LdkFile, CloseLdkFile},
                 {&IotaFile, CloseIotaFile}})
            while (*file != nullptr)
                close();
        Area1Name = Saved[0];
        Area2Caption = Saved[1];
        OwnDxccPrefix = Saved[2];
        OwnLocator = Saved[3];
        ImportCancelFlag = false;
        TLogbookTest::TearDown();
    }

    using TFieldList = std::initializer_list<std::pair<uint8_t, std::string>>;

    static void AddLogQso(const std::string& call, const std::string& date, const std::string& time,
                          TFieldList fields = {}) {
        ASSERT_TRUE(OpenLogbookQsoFile());
        // NewQso starts the record, so the fields have to come after it and before AddQso stores
        // it.
        NewQso(call, date, time);
        for (const auto& [field, text] : fields)
            SetQsoField(1, field, 1, text);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0) << call;
        CloseLogbookQsoFile();
    }

    // The fields of every QSO, by QSO number.
    static std::map<int32_t, std::map<uint8_t, std::string>> Snapshot(std::initializer_list<uint8_t> fields) {
        // Keyed by QSO number and then by field, so that two snapshots compare with ==. It stays
        // empty when the logbook will not open, which is why tests check its size first.
        std::map<int32_t, std::map<uint8_t, std::string>> out;
        if (!OpenLogbookQsoFile()) return out;
        LogbookFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            for (uint8_t f : fields)
                out[LogbookQso->QsoNumber][f] = Field(f);
            LogbookFile->ReadNext(1);
        }
        // The loop ends on a status other than 0, which the next check of DbShellStatus would take
        // for an error of its own.
        DbShellStatus = 0;
        CloseLogbookQsoFile();
        return out;
    }

    // The field of the QSO of that call (the first one in number order).
    static std::string FieldOf(const std::string& call, uint8_t field) {
        // Tells a call without a QSO from a QSO whose field is empty.
        std::string value = "<none>";
        if (!OpenLogbookQsoFile()) return value;
        LogbookFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            if (Field(2) == call) {
                value = Field(field);
                break;
            }
            LogbookFile->ReadNext(1);
        }
        DbShellStatus = 0;
        CloseLogbookQsoFile();
        return value;
    }

    static void AddCallList(const std::string& base, std::initializer_list<std::pair<uint8_t, const char*>> tags) {
        ASSERT_TRUE(OpenCallListFile());
        ASSERT_TRUE(ReadOrAddCallListRecord(base));
        for (const auto& [tag, text] : tags)
            ListExtraFieldPut(tag, text);
        ASSERT_TRUE(WriteCallListRecord(base));
        CloseCallListFile();
    }

    static std::string CallListTag(const std::string& base, uint8_t tag) {
        if (!OpenCallListFile()) return "<closed>";
        CallListFile->ReadFind(1, PadStr(base, 10));
        const std::string value = DbShellStatus == 0 ? ListExtraField(tag) : "<none>";
        DbShellStatus = 0;
        CloseCallListFile();
        return value;
    }

    static void AddCallData(const std::string& base, std::initializer_list<std::pair<uint8_t, const char*>> tags) {
        ASSERT_TRUE(OpenCallDataFile());
        CallDataFile->ClearRecord();
        PutShortStr(CallDataBuffer->Callsign, 14, base);
        for (const auto& [tag, text] : tags)
            ExtraFieldPut(tag, text);
        // The record is as long as its tags need, so the length is worked out after the last tag
        // and set before the add.
        CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
        CallDataFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << base;
        CloseCallDataFile();
    }

    // Both passes as the window runs them.
    static int32_t ReconcileBoth(TReconcileChoices options, bool report = false) {
        int32_t changes = 0;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(ReconcileLogbook(1, nullptr, nullptr, 1, nullptr, report, changes, options), 1);
        // The second pass runs without the locator replacement. The options are a copy, so the
        // caller's choice stays as it was.
        options.FourCharLocators = false;
        EXPECT_EQ(ReconcileLogbook(2, nullptr, nullptr, 1, nullptr, report, changes, options), 1);
        return changes;
    }

    // Leaves FourCharLocators and DxccQuestion as they are by default; a test that wants them sets
    // them itself.
    static TReconcileChoices AllOn() {
        TReconcileChoices o;
        o.Name = o.Qth = o.Locator = o.Dok = o.Dxcc = o.Itu = o.Waz = o.Wae = true;
        return o;
    }

    std::vector<std::string> ProtocolLines() const {
        std::ifstream in(Dir.File(ReconciliationLogName), std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            // A last line without a line end is still kept. Start then passes the end of the text,
            // which stops the loop. Empty lines are kept too.
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // The change lines (after "#").
    std::vector<std::string> ChangeLines() const {
        std::vector<std::string> all = ProtocolLines(), out;
        bool after = false;
        for (const std::string& line : all) {
            // Tested before the mark is looked for, so the "#" line itself is left out.
            if (after) out.push_back(line);
            if (line == "#") after = true;
        }
        return out;
    }

    std::vector<std::string> Saved;
};
