// The LogCheck settings file "QV3LC": record layout, key, save, replace, load and delete, and the
// check of loaded free rows.
#include "exchange/logchecksettings.h"

#include "datafiles/keybuild.h"
#include "tests/exchange/logcheck_fixture.h"

#include <cstddef>
#include <cstring>

namespace {

// Tests that a log check setting survives the way from TLogCheckSetting into its stored record and
// back. The asserts here pin the record's byte layout at compile time; the tests then go through
// the save, read, list and delete functions, and once look at the raw record buffer. Kind decides
// which query part is kept: 1 the free rows, 0 the classic query, and the other part comes back as
// zeros.
static_assert(offsetof(TLogCheckSettingRecord, Kind) == 4);
static_assert(offsetof(TLogCheckSettingRecord, Name) == 5);
static_assert(offsetof(TLogCheckSettingRecord, Remark) == 56);
static_assert(offsetof(TLogCheckSettingRecord, FreeQuery) == 257);
// From 257 to 999 are 742 bytes, exactly 14 rows of 53 bytes, so a changed row size or row count
// moves Classic and stops the build.
static_assert(offsetof(TLogCheckSettingRecord, Classic) == 999);
static_assert(offsetof(TLogCheckSettingRecord, Unused) == 1410);

using TSettingsTest = TLogCheckTest;

// Fills the first and the last of the 14 rows, so that a shift or a cut at either end of the table
// shows when the rows are compared after loading.
TLogCheckSetting FreeSetting(const std::string& name) {
    TLogCheckSetting s;
    s.Kind = 1;
    s.Name = name;
    s.Remark = "alle DL";
    SetLogCheckRow(s.FreeQuery[0], 3, LcEqual, "DL");
    SetLogCheckRow(s.FreeQuery[13], 2, LcNotEmpty, "");
    return s;
}

TEST_F(TSettingsTest, KeyIsTheNamePaddedOrCutTo20) {
    EXPECT_EQ(LogCheckSettingKey("DL"), "DL                  ");
    EXPECT_EQ(LogCheckSettingKey("Eine sehr lange Einstellung"), "Eine sehr lange Eins");
    TLogCheckSettingRecord r{};
    // The record takes all 27 characters; the cut to 20 happens in the key builder. It must agree
    // with LogCheckSettingKey, or a saved setting could not be found by its name.
    PutShortStr(r.Name, 50, "Eine sehr lange Einstellung");
    std::string key;
    LogCheckSettingsKeyBuilder(&r, 1, key);
    EXPECT_EQ(key, LogCheckSettingKey("Eine sehr lange Einstellung"));
}

TEST_F(TSettingsTest, SaveLoadReplaceAndDelete) {
    EXPECT_FALSE(SaveLogCheckSetting(FreeSetting("   "))) << "an empty name saves nothing";
    ASSERT_TRUE(SaveLogCheckSetting(FreeSetting("Zonen")));
    ASSERT_TRUE(SaveLogCheckSetting(FreeSetting("Europa DX-Liste Nummer 1")));
    // "Zonen" was saved first but is listed last: the names come in key order, not in the order of
    // saving.
    EXPECT_EQ(LogCheckSettingNames(), (std::vector<std::string>{"Europa DX-Liste Nummer 1", "Zonen"}));

    TLogCheckSetting loaded;
    ASSERT_TRUE(ReadLogCheckSetting("Zonen", loaded));
    EXPECT_EQ(loaded.Kind, 1);
    EXPECT_EQ(loaded.Remark, "alle DL");
    const TLogCheckSetting saved = FreeSetting("x");
    EXPECT_EQ(std::memcmp(&loaded.FreeQuery, &saved.FreeQuery, sizeof loaded.FreeQuery), 0);
    const TLogCheckClassicQuery zero{};
    EXPECT_EQ(std::memcmp(&loaded.Classic, &zero, sizeof zero), 0) << "a free setting has no classic part";

    // A second name equal in its first 20 characters addresses the same record; the first name stays.
    TLogCheckSetting classic;
    classic.Kind = 0;
    // Its first 20 characters, "Europa DX-Liste Numm", are the key of the setting saved above, so
    // this save replaces that record and the count stays at 2.
    classic.Name = "Europa DX-Liste Nummer 2";
    classic.Remark = "klassisch";
    ResetClassicQuery(classic.Classic);
    SetClassicText(classic.Classic.Call, 14, "DL1");
    classic.FreeQuery = FreeSetting("x").FreeQuery; // ignored for a classic setting
    ASSERT_TRUE(SaveLogCheckSetting(classic));
    EXPECT_EQ(LogCheckSettingNames().size(), 2u);
    ASSERT_TRUE(ReadLogCheckSetting("Europa DX-Liste Nummer 1", loaded));
    EXPECT_EQ(loaded.Name, "Europa DX-Liste Nummer 1");
    EXPECT_EQ(loaded.Kind, 0);
    EXPECT_EQ(loaded.Remark, "klassisch");
    EXPECT_EQ(ClassicText(loaded.Classic.Call, 14), "DL1");
    const LogCheckFreeQuery noRows{};
    EXPECT_EQ(std::memcmp(&loaded.FreeQuery, &noRows, sizeof noRows), 0) << "the free part is zeroed";

    // The stored record, byte by byte where it counts.
    ASSERT_TRUE(OpenLogCheckSettingsFile());
    LogCheckSettingsFile->ReadFind(1, LogCheckSettingKey("Zonen"));
    ASSERT_EQ(DbShellStatus, 0);
    const uint8_t* bytes = LogCheckSettingsBuffer;
    EXPECT_EQ(bytes[4], 1);
    // Name is stored as a length byte followed by its characters: 5 at offset 5, then "Zonen" from
    // offset 6.
    EXPECT_EQ(bytes[5], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 6), 5), "Zonen");
    EXPECT_EQ(bytes[257], 3);
    EXPECT_EQ(bytes[258], LcEqual);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x02DL"
    // would read the D as part of the number.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 259), 3), "\x02"
                                                                          "DL");
    // The operator is the second byte of a row, so that of the last row lies at 257 + 689 + 1 =
    // 947.
    EXPECT_EQ(bytes[257 + 13 * 53 + 1], LcNotEmpty);
    CloseLogCheckSettingsFile();

    EXPECT_TRUE(DeleteLogCheckSetting("Zonen"));
    EXPECT_FALSE(DeleteLogCheckSetting("Zonen"));
    EXPECT_FALSE(ReadLogCheckSetting("Zonen", loaded));
    EXPECT_EQ(LogCheckSettingNames(), std::vector<std::string>{"Europa DX-Liste Nummer 1"});
}

TEST_F(TSettingsTest, DamagedRowsAreFoundOnLoading) {
    TLogCheckSetting s = FreeSetting("kaputt");
    s.FreeQuery[1].FieldPosition = 200;
    s.FreeQuery[1].Operator = LcEqual;
    s.FreeQuery[2].FieldPosition = 1;
    s.FreeQuery[2].Operator = 0;
    s.FreeQuery[4].FieldPosition = 2;
    s.FreeQuery[4].Operator = 40;
    ASSERT_TRUE(SaveLogCheckSetting(s));
    TLogCheckSetting loaded;
    ASSERT_TRUE(ReadLogCheckSetting("kaputt", loaded));
    // Saving accepts the damaged rows as they are; only this check names them, counted from 1, so
    // indexes 1, 2 and 4 give 2, 3 and 5. Rows left at zero are not reported.
    EXPECT_EQ(InvalidLogCheckRows(loaded.FreeQuery), (std::vector<int>{2, 3, 5}));
    // Run as it is, the damaged query finds nothing rather than everything.
    Add({"DL1ABC", "01.02.2024", "10:00:00", {{3, "DL"}}});
    std::string count;
    RunFreeLogCheck(count, 255, loaded.FreeQuery, true, {});
    EXPECT_EQ(count, "0");
    EXPECT_EQ(QsoCount(1, 2), 0);
}

} // namespace
