// Maximised windows on an X display without a window manager (an Xvfb alone, as on a test machine or a
// kiosk): nobody but the program itself sizes them. The offscreen platform sizes maximised windows by
// itself, so the road runs again in a child process of this binary on an Xvfb of its own.
#include "contest/contestlogwin.h"
#include "platform/vcl/forms.h"
#include "tests/roads/atlas_road_fixture.h"
#include "tests/roads/contest_road_fixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The screen of an Xvfb started without options: 1024 x 768.
constexpr const char* XvfbScreen = "1024x768x24";

// The control's rectangle on the screen.
QRect OnScreen(const TControl& control) {
    QWidget* w = control.Handle();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The maximised window comes to cover the work area (the X server answers a resize in its own time).
void ExpectFillsTheScreen(const TForm& form) {
    QWidget* window = form.Handle();
    const bool fills = QTest::qWaitFor([&] { return window->geometry() == WorkArea(); }, 3000);
    EXPECT_TRUE(fills) << form.Caption() << ": " << window->width() << "x" << window->height() << " at "
                       << window->x() << "," << window->y() << " on a screen of " << WorkArea().width() << "x"
                       << WorkArea().height();
    EXPECT_EQ(form.WindowState(), wsMaximized) << form.Caption();
}

class TNoWindowManagerRoadTest : public TWithAtlas<TContestRoadTest> {};

// Run by the test below on an X display without a window manager.
TEST_F(TNoWindowManagerRoadTest, DISABLED_GeneralLoggerFillsTheScreenAndShowsItsMultipliersWhole) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SeedContestLog('D', "DTC 2026", [](TContestHeaderRec& h) {
        h.Category = 1;
        SetFieldStr(h.OwnDok, "I05");
        h.DateFrom = EncodeDayNumber(28, 3, 2026);
    });
    InLoggingWindow("Deutschland - Contest des DTC", ContestLogStdWindow, [&](TContestLogStd& w) {
        ExpectFillsTheScreen(w);
        const QRect screen = WorkArea();
        QWidget* window = w.Handle();
        ASSERT_TRUE(w.panelmulties.Handle()->isVisible());
        const QRect multipliers = OnScreen(w.panelmulties);
        EXPECT_TRUE(screen.contains(multipliers))
            << "multiplier panel " << multipliers.left() << ".." << multipliers.right() << " x "
            << multipliers.top() << ".." << multipliers.bottom();
        EXPECT_TRUE(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).contains(multipliers))
            << "the multiplier panel runs past the window's edge";
    });
}

// Run by the test below on an X display without a window manager: the maximised main window opens
// "Karten", which opens maximised in its place and hands the place back when it closes.
TEST_F(TNoWindowManagerRoadTest, DISABLED_MainWindowFillsTheScreenAgainAfterTheAtlas) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    StartProgram();
    Main->SetBounds(20, 30, 700, 500);
    Main->SetWindowState(wsMaximized);
    QApplication::processEvents();
    ExpectFillsTheScreen(*Main);
    ASSERT_TRUE(InAtlas([](TKarteGrossForm& atlas) { ExpectFillsTheScreen(atlas); })) << "the atlas was not opened";
    EXPECT_TRUE(Main->Visible());
    ExpectFillsTheScreen(*Main);
}

} // namespace

TEST(MaximiseRoad, WithoutAWindowManagerMaximisedWindowsFillTheScreen) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Leaks are the offscreen runs' business; the X libraries keep caches until the end.
    const std::string command =
        "QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 timeout 300 xvfb-run -a -s "
        "'-screen 0 " +
        std::string(XvfbScreen) + "' '" + self +
        "' --gtest_also_run_disabled_tests --gtest_filter='TNoWindowManagerRoadTest.DISABLED_*' 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
        output.append(buffer, n);
    const int status = pclose(child);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;
}
