// The first start of a new station: no own call is set, so the program opens its settings on the
// page where call and locator are entered; what the operator types there is the station's from then
// on, and the next start asks nothing.
#include "tests/roads/road_fixture.h"

#include "shell/einstellung.h"

#include <chrono>
#include <functional>

namespace {

// Runs the event loop (the start window's one-second timer among it) until done() or five seconds.
bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class TFirstStartRoadTest : public TRoadTest {};

TEST_F(TFirstStartRoadTest, WithoutAnOwnCallTheSettingsOpenOnCallAndLocator) {
    Prepare([] { StoreOwnCall(""); });
    StartProgram();

    bool reached = false;
    std::string caption;
    bool onCallPage = false;
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(TEinstellung::Active, nullptr);
        TEinstellung& dialog = *TEinstellung::Active;
        dialog.Show();
        QApplication::processEvents();
        reached = true;
        caption = dialog.Caption();
        onCallPage = dialog.PageControl1.ActivePage() == &dialog.tsAllgemein;
        EXPECT_TRUE(dialog.edtCall.Handle()->isVisible()) << "the call's field is on the page shown";
        EXPECT_TRUE(dialog.edtLocator.Handle()->isVisible());
        dialog.edtCall.SetFocus();
        Type(dialog.edtCall, "dl9abc");
        dialog.edtLocator.SelectAll();
        Type(dialog.edtLocator, "JO31NF");
        Click(dialog.btnOK);
    });
    EXPECT_TRUE(RunUntil([&] { return reached; })) << "the settings did not open at the first start";
    EXPECT_EQ(caption, "Programm-Einstellungen");
    EXPECT_TRUE(onCallPage) << "the first page, with call and locator";
    EXPECT_EQ(Main->lCall.Caption(), "DL9ABC") << "the main window shows the new call";

    // The call is kept: the next start opens no settings (an unexpected window fails the test).
    EndProgram();
    StartProgram();
    EXPECT_EQ(OwnCall, "DL9ABC");
    EXPECT_EQ(OwnLocator, "JO31NF");
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(1600);
    RunUntil([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_EQ(TEinstellung::Active, nullptr);
}

} // namespace
