#include "shell/loglist.h"
#include "tests/shell/shell_fixture.h"

namespace {

class TLogListTest : public TShellTest {
protected:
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
        while (LogbookFile != nullptr)
            CloseLogbookQsoFile();
        while (ProjectFile != nullptr)
            CloseProjectFile();
        TShellTest::TearDown();
    }
    static std::string StoredField(int field) {
        FirstQsoByKey(1, 1, 1);
        std::string value;
        GetQsoField(1, static_cast<TQsoFieldNo>(field), 1, value);
        return value;
    }
};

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

TEST_F(TLogListTest, QslSentMarks) {
    EXPECT_TRUE(SetQslSent('S'));
    EXPECT_EQ(StoredField(13), "S");
    EXPECT_TRUE(SetQslSent('J'));
    EXPECT_EQ(StoredField(13), "J");
}

} // namespace
