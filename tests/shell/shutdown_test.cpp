/*
 * Drives the main window through its close question and its start timer. Button answers are queued
 * in the responder before the call that asks, and a recording sink takes the place of the sound
 * output. Several tests destroy one window and build another, which shows what reached the setup
 * file.
 */
#include "shell/hauptwin.h"
#include "tests/shell/shell_fixture.h"

#include "platform/sound/sound.h"
#include "platform/vcl/screen.h"

#include <memory>

namespace {

class TShutdownTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        // The former sink is kept for TearDown.
        Previous = InstallSoundSink(&Sounds);
    }
    void TearDown() override {
        // Has to happen before the fixture goes, since Sounds is a member and the installed
        // pointer would outlive it.
        InstallSoundSink(Previous);
        StartSoundOption = true;
        StartCwOption = false;
        TShellTest::TearDown();
    }
    TRecordingSoundSink Sounds;
    TSoundSink* Previous = nullptr;
};

TEST_F(TShutdownTest, NoKeepsTheProgramRunning) {
    TqvHauptWin window;
    // Starts as true so that the false below can only come from the handler.
    bool canClose = true;
    Responder.AnswerButton("&Nein");
    window.FormCloseQuery(&window, canClose);
    EXPECT_FALSE(canClose);
    ASSERT_EQ(Responder.Shown().size(), 1u);
    EXPECT_EQ(Responder.Shown()[0].Text, "Quorvante beenden?");
    EXPECT_TRUE(window.DatabasesOpen);
    EXPECT_NE(ProjectFile, nullptr);
    EXPECT_TRUE(Sounds.Names().empty());
}

TEST_F(TShutdownTest, YesStoresTheBoundsPlaysBothEndSoundsAndClosesEverything) {
    WriteFile("Programmende.wav", "RIFF");
    WriteFile("73.wav", "RIFF");
    {
        TqvHauptWin window;
        // As the settings dialog would leave them.
        StartSoundOption = true;
        StartCwOption = true;
        window.SetBounds(20, 30, 700, 500);
        bool canClose = false;
        Responder.AnswerButton("&Ja");
        window.FormCloseQuery(&window, canClose);
        EXPECT_TRUE(canClose);
        EXPECT_EQ(Sounds.Names(), (std::vector<std::string>{"Programmende.wav", "73.wav"}));
        EXPECT_EQ(MainWindowBounds.Left, 20);
        EXPECT_EQ(MainWindowBounds.Width, 700);
        EXPECT_EQ(MainWindowBounds.NormalState, 1);
    }
    EXPECT_EQ(ProjectFile, nullptr);
    EXPECT_FALSE(DbEngineRunning());
    EXPECT_FALSE(Exists("QVCI.DAT"));

    // The settings reached the setup file: the next start puts the window where it was.
    MainWindowBounds = TMainWindowBounds{};
    // The bounds in memory were just reset, so 20 and 700 must have been read back from the setup
    // file.
    TqvHauptWin again;
    EXPECT_EQ(MainWindowBounds.Left, 20);
    EXPECT_EQ(again.Left(), 20);
    EXPECT_EQ(again.Width(), 700);
}

} // namespace

namespace {

TEST_F(TShutdownTest, BothStartOptionsPlayOnlyTheMorseCall) {
    // One file per character of the call DL1A. Programmstart.wav exists as well, so its absence
    // from the played list means it was passed over, not that it was missing.
    for (const char* name : {"D.WAV", "L.WAV", "1.WAV", "A.WAV", "Programmstart.wav"})
        WriteFile(name, "RIFF");
    TqvHauptWin window;
    const std::string call = OwnCall;
    OwnCall = "DL1A";
    StartSoundOption = true;
    StartCwOption = true;
    window.startfenstertimerTimer(&window);
    EXPECT_EQ(Sounds.Names(), (std::vector<std::string>{"D.WAV", "L.WAV", "1.WAV", "A.WAV"}));
    EXPECT_TRUE(window.StartSoundPlayed);
    EXPECT_FALSE(window.startfenstertimer.Enabled());
    OwnCall = call;
}

TEST_F(TShutdownTest, StartSoundAloneDoesNotWait) {
    WriteFile("Programmstart.wav", "RIFF");
    TqvHauptWin window;
    const std::string call = OwnCall;
    OwnCall = "DL1A"; // no first start with its settings dialog
    StartSoundOption = true;
    StartCwOption = false;
    window.startfenstertimerTimer(&window);
    OwnCall = call;
    ASSERT_EQ(Sounds.Played.size(), 1u);
    EXPECT_EQ(Sounds.Names()[0], "Programmstart.wav");
    EXPECT_FALSE(Sounds.Played[0].Wait);
}

TEST_F(TShutdownTest, BoundsWiderThanTheScreenStartMaximised) {
    SetScreenSize(1024, 768);
    {
        TqvHauptWin window;
        EXPECT_TRUE(window.StartMaximised()); // nothing stored yet
        // Left is the second value and width the fourth, as the checks further down show.
        MainWindowBounds = {10, 20, 1, 1100, 700};
        bool canClose = true;
        Responder.AnswerButton("&Ja");
        window.FormCloseQuery(&window, canClose);
        // Closing took the window's own bounds; put the wide ones in their place.
        MainWindowBounds = {10, 20, 1, 1100, 700};
    }
    {
        TqvHauptWin window;
        EXPECT_TRUE(window.StartMaximised()); // 20 + 1100 > 1024 + 50
        EXPECT_EQ(window.Left(), 0);
        EXPECT_EQ(window.Top(), 0);
        // No close question follows in this block, so the window's own bounds do not replace
        // these. Now 20 + 1000 = 1020 stays under the limit of 1074, and the next window opens at
        // its normal size.
        MainWindowBounds = {10, 20, 1, 1000, 700};
    }
    {
        TqvHauptWin window;
        EXPECT_FALSE(window.StartMaximised());
        EXPECT_EQ(window.Left(), 20);
        EXPECT_EQ(window.Width(), 1000);
    }
    SetScreenSize(0, 0);
}

} // namespace
