#include "datawin/reparatur.h"

#include "tests/datawin/datawin_fixture.h"

#include <unistd.h>

namespace {

class TReparaturTest : public TDataWinTest {
protected:
    void TearDown() override {
        ColouredLayoutOption = true;
        OwnCall.clear();
        TDataWinTest::TearDown();
    }
};

TEST_F(TReparaturTest, GroupCommandsShowTheirStateInBothLayouts) {
    OwnCall = "DL1QV";
    ASSERT_TRUE(OpenCallNoteFile());
    EXPECT_EQ(CallNoteFile->RecordCount(), 0);
    CloseCallNoteFile();
    for (const bool coloured : {true, false}) {
        ColouredLayoutOption = coloured;
        TReparatur window;
        EXPECT_EQ(window.lCall.Caption(), "DL1QV");
        EXPECT_EQ(window.panelAuswahlQv3.Visible(), coloured);
        EXPECT_EQ(window.panelauswahl.Visible(), !coloured);
        EXPECT_EQ(window.ColouredLabels[6]->Caption(), "DOK, Gebiete1");
        EXPECT_EQ(window.ClassicButtons[6]->Caption(), "DOK, Gebiete 1");
        // The call notes: reorganised and rebuilt through the window.
        if (coloured)
            window.ColouredButtons[3]->Click();
        else
            window.ClassicButtons[3]->Click();
        EXPECT_EQ(window.ColouredStates[3]->Caption(), "Reparatur beendet");
        EXPECT_EQ(window.ClassicStates[3]->Caption(), "Reparatur beendet");
        EXPECT_EQ(window.ClassicStates[4]->Caption(), "");
        EXPECT_TRUE(Exists("QVCNOTE.DAT"));
    }
}

TEST_F(TReparaturTest, IndexRebuildsReportInTheWindowWhileItExists) {
    ASSERT_TRUE(OpenCallListFile());
    EXPECT_EQ(CallListFile->RecordCount(), 0);
    CloseCallListFile();
    ASSERT_EQ(unlink(Dir.File("QV3CBUCH.IX").c_str()), 0);
    {
        TReparatur window;
        ASSERT_NE(GetProgressBar, nullptr);
        EXPECT_NE(GetProgressBar(), nullptr);
        window.ColouredLabels[2]->Click();
        EXPECT_EQ(window.ColouredStates[2]->Caption(), "Reparatur beendet");
        EXPECT_FALSE(window.eFortschritt.Visible()) << "hidden again after the rebuild";
    }
    EXPECT_TRUE(GetProgressBar == nullptr || GetProgressBar() == nullptr);
}

TEST_F(TReparaturTest, TheWholeRepairEndsWithItsInformation) {
    AutobackupOption = false;
    TReparatur window;
    Responder.AnswerButton("OK");
    window.ColouredButtons[RepairGroupCount]->Click();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Reparatur der Dateien beendet"});
    for (int i = 0; i < RepairGroupCount; ++i)
        EXPECT_EQ(window.ClassicStates[static_cast<size_t>(i)]->Caption(), "Reparatur beendet") << i;
}

} // namespace

namespace {

TEST_F(TReparaturTest, TheMainWindowIsHiddenMeanwhileAndTakesTheRepairWindowsPlace) {
    TForm main;
    main.SetBounds(40, 30, 900, 650);
    main.Show();
    static TForm* mainWindow = nullptr;
    mainWindow = &main;
    Responder.AnswerModal(mrOk, [] { EXPECT_FALSE(mainWindow->Visible()); });
    OpenRepairWindow(main);
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(main.Width(), 900);
    EXPECT_EQ(main.Height(), 650);
    ASSERT_EQ(Responder.Shown().size(), 1u);
    EXPECT_EQ(Responder.Shown()[0].Caption, "TReparatur");
    main.Hide();
}

} // namespace
