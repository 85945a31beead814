// A logbook whose QSOs go in through the program's own add path (AddQso, then the statistics upkeep),
// and statistics records written directly where a test needs exact counts.
#pragma once

#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "stats/statupkeep.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <utility>
#include <vector>

// Fixes the area name and the station's own DXCC prefix, so that counts don't depend on settings
// left by another test.
class TStatLogbookTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        SavedArea1 = Area1Name;
        SavedOwnDxcc = OwnDxccPrefix;
        Area1Name = "DOK";
        OwnDxccPrefix = "DL";
    }
    void TearDown() override {
        // Each loop closes until the pointer is null, so a file that a test opened and left
        // behind, even more than once, can't reach the next test.
        while (StatisticsFile != nullptr)
            CloseStatisticsFile();
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        while (StatListFile != nullptr)
            CloseStatListFile();
        while (StatListTempFile != nullptr)
            CloseStatListTempFile();
        while (StatTempFile != nullptr)
            CloseStatTempFile();
        Area1Name = SavedArea1;
        OwnDxccPrefix = SavedOwnDxcc;
        TLogbookTest::TearDown();
    }

    // The defaults describe a complete German SSB contact on 20 m; a test sets just what matters
    // to it.
    struct TQso {
        std::string Call = "DL1ABC", Date = "01.02.2024", Time = "12:00:00", Prefix = "DL", Continent = "EU",
                    Cq = "14", Locator, Dok, Qsl, Mode = "SSB", Frequency = "14.200";
    };

    // Stores the QSO and counts it as the entry window does.
    static void AddCounted(const TQso& q) {
        // A failed ASSERT leaves this helper but not the calling test, which carries on with the
        // QSO missing.
        ASSERT_TRUE(OpenLogbookQsoFile());
        NewQso(q.Call, q.Date, q.Time);
        const std::pair<uint8_t, std::string> fields[] = {{3, q.Prefix},  {4, q.Cq},        {5, q.Continent},
                                                          {6, q.Locator}, {7, q.Dok},       {12, q.Qsl},
                                                          {16, q.Mode},   {18, q.Frequency}};
        // Empty members are skipped, so those fields keep what NewQso put there.
        for (const auto& [field, text] : fields)
            if (!text.empty()) SetQsoField(1, field, 1, text);
        // The QSO has to be stored before it is counted, and the status is checked in between so
        // that a failed add isn't counted.
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        // The upkeep needs somewhere to report new entities; the result is dropped here.
        TNewEntityCounters counters{};
        StatisticsAddQso(0, counters);
        CloseLogbookQsoFile();
    }

    // One statistics record, written as the upkeep would leave it.
    static void AddStat(char category, const std::string& entity, char mode, char band, int32_t worked,
                        int32_t confirmed, const std::string& dxcc = "") {
        ASSERT_TRUE(OpenStatisticsFile());
        // The buffer is shared by all records, so it is cleared before the fields are filled in
        // through the reference and then added.
        StatisticsFile->ClearRecord();
        TStatRecord& r = *StatisticsBuffer;
        r.Category = static_cast<uint8_t>(category);
        PutShortStr(r.Entity, 8, entity);
        PutShortStr(r.DxccPrefix, 6, dxcc);
        r.ModeClass = static_cast<uint8_t>(mode);
        r.Band = static_cast<uint8_t>(band);
        r.Worked = worked;
        r.Confirmed = confirmed;
        StatisticsFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseStatisticsFile();
    }

    std::string SavedArea1, SavedOwnDxcc;
};
