/*
 * Tests the QSL received and sent marks on a logbook holding a single QSO. Each toggle works on
 * the QSO in the record buffer, may ask through the scripted responder, and writes to the logbook
 * file. The checks read the record back from the file, and one test also follows the confirmed
 * count in the statistics.
 */
#include "shell/loglist.h"
#include "tests/shell/shell_fixture.h"

#include "platform/os/osfile.h"
#include "stats/statupkeep.h"

namespace {

class TLogListTest : public TShellTest {
protected:
    // The project file comes first, since adding the project yields the logbook number in use when
    // the logbook file is opened. Both files stay open, and the added QSO stays in the buffer for
    // the test to change.
    void SetUp() override {
        TShellTest::SetUp();
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenProjectFile());
        CurrentLogbookNumber = AddProject("Neues Log", "LB300001.DAT");
        ASSERT_TRUE(OpenLogbookQsoFile());
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, "DL1ABC");
        SetQsoField(1, 1, 1, "01.02.2024");
        SetQsoField(1, 44, 1, "10:00:00");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }
    void TearDown() override {
        // Closing repeats until the pointer is null, so that a file opened more than once is fully
        // released before the base class cleans up.
        while (LogbookFile != nullptr)
            CloseLogbookQsoFile();
        while (ProjectFile != nullptr)
            CloseProjectFile();
        TShellTest::TearDown();
    }
    // Rereads the first QSO, which replaces the record buffer. The result is therefore what the
    // file holds, and unsaved buffer changes are lost.
    static std::string StoredField(int field) {
        FirstQsoByKey(1, 1, 1);
        std::string value;
        GetQsoField(1, static_cast<TQsoFieldNo>(field), 1, value);
        return value;
    }
};

// A lower-case "y" counts as received, so taking it back needs a confirmation; "Nein" returns
// false and leaves the stored value alone.
TEST_F(TLogListTest, QslReceivedAsksOnlyBeforeTakingItBack) {
    SetQsoField(1, 12, 1, "y");
    UpdateQso(1, 1);
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(ToggleQslReceived());
    EXPECT_EQ(StoredField(12), "y");
    Responder.AnswerButton("&Ja");
    EXPECT_TRUE(ToggleQslReceived());
    EXPECT_EQ(StoredField(12), "N");
    ASSERT_EQ(Responder.Shown().size(), 2u);
    EXPECT_EQ(Responder.Shown()[0].Text, "QSLr auf \"N\" setzen?");
    // "N" and an empty field become "J" without a question.
    EXPECT_TRUE(ToggleQslReceived());
    EXPECT_EQ(StoredField(12), "J");
    EXPECT_EQ(Responder.Shown().size(), 2u);
}

// Confirmed count of the DXCC total record, or -1 without one.
int32_t ConfirmedDxccTotal() {
    // Stays -1 if no record matches, which tells a missing total from a total of 0.
    int32_t confirmed = -1;
    EXPECT_TRUE(OpenStatisticsFile());
    for (StatisticsFile->ReadFirst(1); DbShellStatus == 0; StatisticsFile->ReadNext(1)) {
        const TStatRecord& r = *StatisticsBuffer;
        if (r.Category == 'X' && r.ModeClass == 'z' && r.Band == 'z') confirmed = r.Confirmed;
    }
    CloseStatisticsFile();
    return confirmed;
}

TEST_F(TLogListTest, QslReceivedChangesTheStatisticsOnlyAfterTheQsoIsWritten) {
    for (const auto& [field, text] : {std::pair<int, std::string>{3, "DL"}, {4, "14"}, {5, "EU"}, {12, "N"},
                                      {16, "SSB"}, {18, "14.200"}})
        SetQsoField(1, static_cast<TQsoFieldNo>(field), 1, text);
    UpdateQso(1, 1);
    ASSERT_EQ(DbShellStatus, 0);
    TNewEntityCounters counters{};
    // Counts the QSO while it is still "N", so the total record exists with 0 confirmed before the
    // toggle.
    StatisticsAddQso(0, counters);
    ASSERT_EQ(ConfirmedDxccTotal(), 0);

    // The logbook's disk is full: the write fails, the operator is told so with the folder, the
    // program goes on, and neither the QSO nor the statistics show the change.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        // Only writes to the logbook file fail. The statistics could still be written, so an
        // unchanged count shows that they were not touched.
        return call == TOsCall::Write && path.find("LB300001") != std::string::npos ? OsErrDiskFull : 0u;
    });
    Responder.AnswerButton("OK");
    const bool toggled = ToggleQslReceived();
    // Removed before any check, so that the later reads and the second toggle meet a working disk.
    OsSetFaultHook(nullptr);
    EXPECT_FALSE(toggled);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Das QSO konnte nicht gespeichert werden.\rAuf dem "
                                                          "Datentr\xE4ger ist kein Platz mehr (" +
                                                          Dir.Path() + ")."});
    EXPECT_EQ(DbShellStatus, 2);
    EXPECT_TRUE(Ends.empty());
    // Must be read before StoredField, which would overwrite the buffer and hide a leftover "J".
    std::string buffered;
    GetQsoField(1, 12, 1, buffered);
    EXPECT_EQ(buffered, "N");
    EXPECT_EQ(ConfirmedDxccTotal(), 0);
    EXPECT_EQ(StoredField(12), "N");

    // The same toggle with a working disk turns "N" into "J" and raises the confirmed count from 0
    // to 1.
    EXPECT_TRUE(ToggleQslReceived());
    EXPECT_EQ(ConfirmedDxccTotal(), 1);
    EXPECT_EQ(StoredField(12), "J");
}

TEST_F(TLogListTest, QslSentMarks) {
    EXPECT_TRUE(SetQslSent('S'));
    EXPECT_EQ(StoredField(13), "S");
    EXPECT_TRUE(SetQslSent('J'));
    EXPECT_EQ(StoredField(13), "J");
}

} // namespace
