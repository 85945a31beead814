// A logbook with its selected-QSO file open, QSOs stored through the program's add path and counted
// in the statistics, for the LogCheck and copy tests.
#pragma once

#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "exchange/logcheck.h"
#include "stats/statfile.h"
#include "stats/statupkeep.h"
#include "tests/stats/stat_logbook_fixture.h"

#include <map>
#include <string>
#include <vector>

class TLogCheckTest : public TStatLogbookTest {
protected:
    void SetUp() override {
        TStatLogbookTest::SetUp();
        LogCheckStopFlag = false;
        ASSERT_TRUE(OpenLogbookQsoFile());
        ASSERT_TRUE(OpenSelectedQsoFile());
    }
    void TearDown() override {
        LogCheckStopFlag = false;
        while (LogCheckSettingsFile != nullptr)
            CloseLogCheckSettingsFile();
        while (QsoSelectionFile != nullptr)
            CloseQsoSelectionFile();
        TStatLogbookTest::TearDown();
    }

    struct TQ {
        std::string Call = "DL1ABC", Date = "01.02.2024", Time = "12:00:00";
        std::map<uint8_t, std::string> Fields;
    };

    // Stores the QSO in the open logbook and counts it in the statistics.
    static void Add(const TQ& q, bool counted = true) {
        NewQso(q.Call, q.Date, q.Time);
        for (const auto& [field, text] : q.Fields)
            SetQsoField(1, field, 1, text);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        if (counted) {
            TNewEntityCounters counters{};
            StatisticsAddQso(0, counters);
        }
    }

    // The list position of a field in the LogCheck field list.
    static uint8_t Pos(uint8_t field) {
        const std::vector<TLogCheckField> list = LogCheckFieldList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].FieldNo == field) return static_cast<uint8_t>(i + 1);
        ADD_FAILURE() << "field " << int(field) << " not in the LogCheck field list";
        return 0;
    }

    // One field of every entry of a file (kind 1 logbook, 2 list) in QSO-number order.
    static std::vector<std::string> Column(uint8_t field, uint16_t kind = 2) {
        std::vector<std::string> values;
        for (FirstQsoBySort(1, 1, kind); DbShellStatus == 0; NextQsoBySort(1, 1, kind)) {
            std::string v;
            GetQsoField(1, field, kind, v);
            values.push_back(v);
        }
        DbShellStatus = 0;
        return values;
    }
    static std::vector<std::string> ListedCalls() { return Column(2, 2); }

    // The statistics file's records, raw, in key order.
    static std::vector<std::string> StatBytes() {
        std::vector<std::string> rows;
        EXPECT_TRUE(OpenStatisticsFile());
        for (StatisticsFile->ReadFirst(1); DbShellStatus == 0; StatisticsFile->ReadNext(1))
            rows.emplace_back(reinterpret_cast<const char*>(StatisticsBuffer), sizeof(TStatRecord));
        DbShellStatus = 0;
        CloseStatisticsFile();
        return rows;
    }
    // What a rebuild from the logbook as it is now gives; the file is left rebuilt.
    static std::vector<std::string> RebuiltStatBytes() {
        RebuildStatistics();
        return StatBytes();
    }
};
