// The entry window's cluster panel and the cluster window opened from it: the panel's column widths
// (which columns keep their stored widths, and where they are stored), and the window taking over
// the panel's page and telling the entry window when it is hidden.
#include "cluster/clusterwin.h"
#include "datafiles/catalogsettings.h"
#include "entry/clusterpanel.h"
#include "tests/cluster/cluster_fixture.h"

#include <array>
#include <cstring>

namespace {

uint16_t Stored(uint16_t key, int column) {
    return static_cast<uint16_t>(key * 100 + column);
}

TEST(EntryClusterPanelColumns, SpotPagesKeepTheirWidthsTextPagesOneWideColumn) {
    struct {
        uint16_t Key;
        int Column;
        bool Source;
        int Width;
    } const cases[] = {
        {3, 1, false, 301},  {3, 2, false, 302},  {4, 7, false, 407}, // spot pages: stored width i
        {3, 1, true, 24},    {3, 2, true, 301},   {4, 3, true, 402},  // channel column first
        {2, 1, false, 1000}, {8, 3, false, 1000},                     // text pages: one wide column
        {2, 1, true, 24},    {2, 2, true, 1000},  {6, 1, true, 24},
        {1, 1, true, 1000},  {9, 1, true, 1000}, // monitor lines never carry the channel column
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryClusterPanelColumnWidth(c.Key, c.Column, c.Source, Stored), c.Width)
            << "key " << c.Key << " column " << c.Column << " source " << c.Source;
}

class EntryClusterLinkTest : public TClusterTest {
protected:
    void TearDown() override {
        Window.reset();
        TClusterBrow::EntryClusterPageHook = nullptr;
        TClusterBrow::EntryWindowClosedHook = nullptr;
        while (Setup2File != nullptr)
            CloseSetup2File();
        TClusterTest::TearDown();
    }
    std::unique_ptr<TClusterBrow> Window;
};

TEST_F(EntryClusterLinkTest, WidthsLiveInTheSecondSetupRecordPerKey) {
    ASSERT_TRUE(OpenSetup2File());
    Setup2File->ClearRecord();
    Setup2File->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    std::array<uint16_t, 10> dx{}, tx{};
    for (size_t i = 0; i < 10; ++i) {
        dx[i] = static_cast<uint16_t>(40 + i);
        tx[i] = static_cast<uint16_t>(900 + i);
    }
    ASSERT_TRUE(SaveEntryClusterColumnWidths(3, dx));
    ASSERT_TRUE(SaveEntryClusterColumnWidths(8, tx));
    EXPECT_EQ(EntryClusterColumnWidth(3, 1), 40);
    EXPECT_EQ(EntryClusterColumnWidth(3, 10), 49);
    EXPECT_EQ(EntryClusterColumnWidth(8, 2), 901);
    EXPECT_EQ(EntryClusterColumnWidth(4, 1), 0) << "a page never stored";
    // Width i of key k at byte 20 k + 2 i - 14.
    Setup2File->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(Setup2Buffer);
    uint16_t at = 0;
    std::memcpy(&at, bytes + 20 * 3 + 2 * 1 - 14, 2);
    EXPECT_EQ(at, 40);
    std::memcpy(&at, bytes + 20 * 8 + 2 * 10 - 14, 2);
    EXPECT_EQ(at, 909);
    EXPECT_EQ(EntryClusterColumnWidth(3, 11), 0);
    EXPECT_FALSE(SaveEntryClusterColumnWidths(10, dx));
}

TEST_F(EntryClusterLinkTest, WindowTakesThePanelsPageAndReportsBeingHidden) {
    ShowEverything();
    InstallClusterWindowHooks();
    static int page = 0;
    static int hidden = 0;
    hidden = 0;
    TClusterBrow::EntryClusterPageHook = [](TForm&) { return page; };
    TClusterBrow::EntryWindowClosedHook = [](TForm&) { ++hidden; };
    class TLogEingabeZX : public TForm {};
    TLogEingabeZX entry;
    Window = std::make_unique<TClusterBrow>(&entry);
    struct {
        int Page;
        TSpeedButton* Button;
        uint16_t Key;
    } const cases[] = {{4, &Window->btnAlarm, 4},
                       {3, &Window->btnDXSpot, 3},
                       {5, &Window->btnANNWWV, 2},
                       {1, &Window->btnMonitor, 1}};
    for (const auto& c : cases) {
        page = c.Page;
        Window->FormActivate(Window.get());
        EXPECT_TRUE(c.Button->Down()) << c.Page;
        EXPECT_EQ(Window->Brow.GetKeyNr(), c.Key) << c.Page;
    }
    page = 0; // the panel is not shown: the window keeps its page
    Window->FormActivate(Window.get());
    EXPECT_TRUE(Window->btnMonitor.Down());

    TCloseAction action = caFree;
    Window->FormClose(Window.get(), action);
    EXPECT_EQ(action, caHide) << "the entry window's cluster window is only hidden";
    EXPECT_EQ(hidden, 1);
    Window.reset(); // before its caller goes
}

} // namespace
