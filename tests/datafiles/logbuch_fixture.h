// Fixture of the logbook tests: a fresh data directory with the file manager started, a default
// own-format project as the current logbook (number 1), and fakes of the services of higher layers
// (distance, call list) that record what they were asked.
#pragma once

#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "tests/datafiles/new_project.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

class TLogbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataDirectory = Dir.Path();
        ProgLanguage = 1;
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenProjectFile());
        NewOwnProject();
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        CallList.clear();
        LogbookCallListFieldHook = [](const std::string& home, uint8_t tag) {
            auto it = CallList.find({home, tag});
            return it == CallList.end() ? std::string() : it->second;
        };
        LogbookCallListFieldPutHook = [](const std::string& home, uint8_t tag, const std::string& text) {
            CallList[{home, tag}] = text;
            return true;
        };
        // A stand-in distance: 100 km per character of difference, invalid for texts of odd length.
        LogbookLocatorDistanceHook = [](const std::string& from, const std::string& to, double& km) {
            if (from.size() % 2 != 0 || to.size() % 2 != 0 || from.empty() || to.empty()) return false;
            km = 0;
            for (size_t i = 0; i < std::min(from.size(), to.size()); ++i)
                km += std::abs(from[i] - to[i]) * 100.4;
            return true;
        };
    }

    void TearDown() override {
        while (LogbookFile != nullptr)
            CloseLogbookQsoFile();
        while (SelectedQsoFile != nullptr)
            CloseSelectedQsoFile();
        while (SecondLogbookFile != nullptr)
            CloseCopyViewQsoFile();
        FreeQsoRecordCopies();
        ClearQsoBackup();
        while (ProjectFile != nullptr)
            CloseProjectFile();
        StopFileManager();
        LogbookCallListFieldHook = nullptr;
        LogbookCallListFieldPutHook = nullptr;
        LogbookLocatorDistanceHook = nullptr;
        ProjectScreenHeightHook = nullptr;
        SetProgramTerminator(nullptr);
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        EXPECT_TRUE(Responder.AllAnswered());
        DataDirectory.clear();
    }

    static void NewOwnProject() { NewOwnProjectRecord(); }

    static std::string Field(uint8_t f, uint16_t kind = 1) {
        std::string v;
        GetQsoField(1, f, kind, v);
        return v;
    }

    static std::string Entry(uint8_t f, const TQsoRecord* r = nullptr) {
        std::string v;
        QsoEntryText(r != nullptr ? *r : *LogbookQso, f, v);
        return v;
    }

    // A new QSO in the logbook file's buffer.
    static void NewQso(const std::string& call, const std::string& date, const std::string& time) {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, date);
        SetQsoField(1, 44, 1, time);
    }

    static inline std::map<std::pair<std::string, uint8_t>, std::string> CallList;
    TTempDir Dir;
    TScriptedResponder Responder;
    std::vector<int> Ends;
};

// The logbook file open, with a QSO of DL1ABC in its buffer.
class TQsoFieldFileTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        ASSERT_TRUE(OpenLogbookQsoFile());
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, "DL1ABC");
    }
};
