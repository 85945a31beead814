// Fixture of the import reader tests: the engine fixture with the project file open and one project
// as the current logbook, the field assignment replaced by a counter, and helpers that write a
// source file and read back the rows a reader stored.
#pragma once

#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "exchange/importdef.h"
#include "stats/statupkeep.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

class TImportTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, "Import");
        PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        AssignmentShown = 0;
        SavedAssignmentHook = ImportFieldAssignmentHook;
        ImportFieldAssignmentHook = [] { ++AssignmentShown; };
        ImportCancelFlag = false;
    }

    void TearDown() override {
        ImportFieldAssignmentHook = SavedAssignmentHook;
        CloseAll(LogbookFile, CloseLogbookQsoFile);
        CloseAll(ImportFieldMapFile, CloseImportFieldMapFile);
        CloseAll(ImportFormatFile, CloseImportFormatFile);
        CloseAll(ProjectFile, CloseProjectFile);
        TEngineTest::TearDown();
        CurrentLogbookNumber = -1;
    }

    template <typename F> static void CloseAll(TDbFile*& file, F close) {
        while (file != nullptr)
            close();
    }

    TLogbookDefinition& Definition() { return CurrentProject->Logbook; }
    const uint8_t* Project() const { return reinterpret_cast<const uint8_t*>(CurrentProject); }
    int32_t ProjectLong(int offset) const {
        int32_t value = 0;
        std::memcpy(&value, Project() + offset, 4);
        return value;
    }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Dir.File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // The rows of the logbook QSO file in the order they were added (the used length from byte 23).
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        if (!OpenLogbookQsoFile()) return rows;
        LogbookFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            rows.emplace_back(reinterpret_cast<const char*>(LogbookQso->Tagged),
                              static_cast<size_t>(std::clamp(LogbookQso->UsedLength, 0, 8000)));
            LogbookFile->ReadNext(1);
        }
        DbShellStatus = 0;
        CloseLogbookQsoFile();
        return rows;
    }

    // The names of the columns in use.
    std::vector<std::string> ColumnNames() {
        std::vector<std::string> names;
        for (int i = 0; i < ImportColumnsInUse(Definition()); ++i)
            names.push_back(ImportColumnName(Definition().FieldTable[i]));
        return names;
    }

    static inline int AssignmentShown = 0;
    void (*SavedAssignmentHook)() = nullptr;
};

// Statistics records of a logbook, as bytes in key order (its statistics file must not be open).
inline std::vector<std::string> StatisticsRecordsOf(int32_t number) {
    std::vector<std::string> records;
    const int32_t remembered = CurrentLogbookNumber;
    CurrentLogbookNumber = number;
    if (OpenStatisticsFile()) {
        StatisticsFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            records.emplace_back(static_cast<const char*>(StatisticsFile->RecordBuffer()),
                                 sizeof(TStatRecord));
            StatisticsFile->ReadNext(1);
        }
        DbShellStatus = 0;
        CloseStatisticsFile();
    }
    CurrentLogbookNumber = remembered;
    return records;
}
