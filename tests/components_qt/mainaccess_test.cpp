// The main window's shared controls, and the progress hooks that the lower layers report through.
#include "components/mainaccess.h"
#include "core/progress.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <gtest/gtest.h>

namespace {

// Registers a main window's controls, then an import window's, and writes through the hooks
// GetProgressBar and GetProgressLabel to see which controls change. The hooks are global function
// pointers that are checked here only after RegisterMainWindow, and they are set back to null at
// the end so that nothing set up here is left behind for other tests.
TEST(MainAccess, ProgressGoesToTheImportWindowWhileItExists) {
    TForm mainWindow;
    TProgressBar mainBar(&mainWindow);
    TLabel mainLabel(&mainWindow);
    TLabel callLabel(&mainWindow);
    RegisterMainWindow({&mainWindow, &mainBar, &mainLabel, &callLabel});
    EXPECT_EQ(GetMainWindow(), &mainWindow);
    EXPECT_EQ(GetMainCallLabel(), &callLabel);
    ASSERT_NE(GetProgressBar, nullptr);
    ASSERT_NE(GetProgressLabel, nullptr);

    GetProgressBar()->SetMax(200);
    GetProgressBar()->SetPosition(50);
    GetProgressLabel()->SetCaption("Index 1");
    EXPECT_EQ(mainBar.Max(), 200);
    EXPECT_EQ(mainBar.Position(), 50);
    EXPECT_EQ(mainLabel.Caption(), "Index 1");

    TForm importWindow;
    TProgressBar importBar(&importWindow);
    TLabel importLabel(&importWindow);
    RegisterImportProgress(&importBar, &importLabel);
    // The same hooks now reach the import window, so 7 lands in importBar while mainBar keeps its
    // 50.
    GetProgressBar()->SetPosition(7);
    GetProgressLabel()->SetCaption("DL1ABC");
    EXPECT_EQ(importBar.Position(), 7);
    EXPECT_EQ(importLabel.Caption(), "DL1ABC");
    EXPECT_EQ(mainBar.Position(), 50);
    UnregisterImportProgress();
    EXPECT_EQ(CurrentProgressBar(), &mainBar);

    // The hooks themselves stay set here but return null, so a caller has to check the result as
    // well as the pointer.
    UnregisterMainWindow();
    EXPECT_EQ(GetProgressBar(), nullptr) << "no window shows progress";
    EXPECT_EQ(GetProgressLabel(), nullptr);
    EXPECT_EQ(GetMainWindow(), nullptr);
    GetProgressBar = nullptr;
    GetProgressLabel = nullptr;
}

} // namespace
