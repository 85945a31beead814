// The start's check for work a dead program left: a dead import's temporary project and its scratch
// files go, with a word when no QSO had been taken over; the marks of a run of this program itself
// are no dead work.
#include "exchange/unfinishedwork.h"

#include "core/responder.h"
#include "engine/numkeys.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

class TUnfinishedWorkTest : public TImportTest {
protected:
    void TearDown() override {
        CloseAll(StatisticsFile, CloseStatisticsFile);
        TImportTest::TearDown();
    }

    // A temporary import project as a dead program leaves it: marked by another run.
    int32_t AddDeadScratchProject(const std::string& source) {
        const int32_t own = CurrentLogbookNumber;
        ProjectFile->ClearRecord();
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        PutUnfinishedMark(ukImportScratch, -1, source);
        ForeignRun();
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0);
        const int32_t number = CurrentProject->ProjectNumber;
        ProjectFile->ReadFind(1, LongToKey5(own));
        return number;
    }

    // The mark in CurrentProject as another program run made it.
    static void ForeignRun() {
        const int32_t process = 1;
        std::memcpy(reinterpret_cast<uint8_t*>(CurrentProject) + ProjectUnfinishedProcessOffset, &process, sizeof process);
    }

    void Touch(const std::string& name) {
        std::ofstream out(Dir.File(name), std::ios::binary);
        out << "scratch";
    }
};

TEST_F(TUnfinishedWorkTest, ADeadImportBeforeItsTransferLeavesNoScratchAndIsNamed) {
    const int32_t scratch = AddDeadScratchProject("/home/op/urlaub.adi");
    char name[16];
    for (const char* format : {"LB3%05d.DAT", "LB3%05d.IX", "QSO%05d.DAT", "QSO%05d.IX"}) {
        std::snprintf(name, sizeof name, format, static_cast<int>(scratch));
        Touch(name);
    }
    const std::vector<TUnfinishedRun> runs = FindUnfinishedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Number, scratch);
    EXPECT_EQ(runs[0].Source, "/home/op/urlaub.adi");
    Responder.AnswerButton("OK");
    CheckUnfinishedWork();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{DeadImportText("/home/op/urlaub.adi")});
    EXPECT_NE(Responder.Texts()[0].find("\"/home/op/urlaub.adi\" wurde nicht beendet"), std::string::npos);
    for (const char* format : {"LB3%05d.DAT", "LB3%05d.IX", "QSO%05d.DAT", "QSO%05d.IX"}) {
        std::snprintf(name, sizeof name, format, static_cast<int>(scratch));
        EXPECT_FALSE(std::filesystem::exists(Dir.File(name))) << name;
    }
    ProjectFile->ReadFind(1, LongToKey5(scratch));
    EXPECT_NE(DbShellStatus, 0) << "the temporary project is gone";
    DbShellStatus = 0;
    EXPECT_TRUE(FindUnfinishedRuns().empty());
}

TEST_F(TUnfinishedWorkTest, TheMarksOfThisProgramsOwnRunAreNoDeadWork) {
    ASSERT_TRUE(MarkUnfinished(ukReconciliation));
    EXPECT_EQ(UnfinishedMark(), ukReconciliation);
    EXPECT_TRUE(FindUnfinishedRuns().empty());
    CheckUnfinishedWork(); // nothing to say
    EXPECT_TRUE(Responder.Texts().empty());
    // The same mark left by another run is found, with the logbook as the operator knows it.
    ForeignRun();
    WriteCurrentProject();
    const std::vector<TUnfinishedRun> runs = FindUnfinishedRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Kind, ukReconciliation);
    EXPECT_EQ(runs[0].Name, "\"Import\" (LB300001.DAT, Nr. " + std::to_string(CurrentLogbookNumber) + ")");
    EXPECT_EQ(UnfinishedLogbookQuestion(runs[0], "").rfind("Der Datenabgleich des Logbuchs " + runs[0].Name, 0),
              0u);
    ClearUnfinishedMark();
    EXPECT_EQ(UnfinishedMark(), ukNone);
    EXPECT_TRUE(FindUnfinishedRuns().empty());
}

} // namespace
