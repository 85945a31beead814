/*
 * Checks what the main window's start and end do to data files, timers and the texts of the QSO
 * record. Constructing TqvHauptWin opens the databases and its destructor shuts everything down,
 * so each window lives in an inner block and the results of the end are read after it. The last
 * test lays down logbooks in older record formats and opens them through a normal program start.
 * Hooks and options are globals and are put back by the tests that change them.
 */
#include "shell/hauptwin.h"
#include "tests/datafiles/catalog_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "datafiles/catalog.h"
#include "datafiles/keybuild.h"
#include "datafiles/logbuchapi.h"
#include "datafiles/oldlogfiles.h"
#include "datawin/projects.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using TProgramEndTest = TShellTest;

// A window may leave any file of the catalogue open; the end closes them all, so the engine stops
// without a severe error.
TEST_F(TProgramEndTest, EveryCatalogueFileLeftOpenIsClosedWithoutAnError) {
    std::vector<std::string> opened;
    {
        TqvHauptWin window;
        ASSERT_TRUE(window.DatabasesOpen);
        // An entry that cannot be opened is passed over; the count after the block makes sure that
        // enough of them were really open.
        for (const TCataloguePair& pair : AllCataloguePairs())
            if (pair.Open()) opened.push_back(pair.Name);
        for (auto open :
             {OpenZalix98SelectedQsoFile, OpenZalix99SelectedQsoFile, OpenZalix2000SelectedQsoFile})
            EXPECT_TRUE(open());
        EXPECT_NE(StatListTempFile, nullptr);
        // No error so far, so an entry found after the block must come from the end of the
        // program.
        EXPECT_EQ(DbErrorHandler()->EntryCount, 0);
    }
    EXPECT_GT(opened.size(), 80u);
    // Each pair points to the global file pointer, which closing sets back to null.
    for (const TCataloguePair& pair : AllCataloguePairs())
        EXPECT_EQ(*pair.File, nullptr) << pair.Name;
    EXPECT_EQ(Zalix99SelectedQsoFile, nullptr);
    EXPECT_EQ(Zalix2000SelectedQsoFile, nullptr);
    EXPECT_EQ(DbErrorHandler()->EntryCount, 0) << "severe error at the end";
    EXPECT_FALSE(DbEngineRunning());
}

TEST_F(TProgramEndTest, TheStatisticsWorkListHasItsCloseRoutine) {
    Prepare([] {
        // Two opens count as two users: the first close keeps the file, the second releases both
        // file and buffer.
        ASSERT_TRUE(OpenStatListTempFile());
        ASSERT_TRUE(OpenStatListTempFile());
        CloseStatListTempFile();
        EXPECT_NE(StatListTempFile, nullptr) << "one user left";
        CloseStatListTempFile();
        EXPECT_EQ(StatListTempFile, nullptr);
        EXPECT_EQ(StatListTempBuffer, nullptr);
    });
}

TEST_F(TProgramEndTest, TheTimersOfEveryWindowStopAndTheQsoTextsAreReleased) {
    // Static, so that the hook's lambda can reach it without a capture.
    static TTimer* otherWindowTimer = nullptr;
    TTimer other;
    // At 100 seconds it does not fire during the test; only its Enabled state matters.
    other.SetInterval(100000);
    other.SetEnabled(true);
    otherWindowTimer = &other;
    const auto hooks = TqvHauptWin::StopWindowTimersHooks;
    TqvHauptWin::StopWindowTimersHooks.push_back([] { otherWindowTimer->SetEnabled(false); });
    {
        TqvHauptWin window;
        // The record is packed: its pointer fields are set and read by value.
        ApiQsoRecord.Comment = static_cast<char*>(std::malloc(8));
        ApiQsoRecord.CallComment = static_cast<char*>(std::malloc(8));
        window.FormShow(&window);
        // Still running after construction and FormShow, so it is the window's end that stops it.
        EXPECT_TRUE(other.Enabled());
    }
    EXPECT_FALSE(other.Enabled());
    // EXPECT_EQ takes its arguments by reference, which a packed field cannot offer, hence the
    // copies.
    const char* comment = ApiQsoRecord.Comment;
    const char* callComment = ApiQsoRecord.CallComment;
    EXPECT_EQ(comment, nullptr);
    EXPECT_EQ(callComment, nullptr);
    // The hook must be gone before the pointer is cleared, since it would follow the null pointer
    // at the next window's end.
    TqvHauptWin::StopWindowTimersHooks = hooks;
    otherWindowTimer = nullptr;
}

// The grayline option starts the globe timer; its tick forgets the drawn position and draws again.
TEST_F(TProgramEndTest, TheGlobeTimerRedrawsTheGlobe) {
    static int draws = 0;
    // The static counter keeps its value if the test is repeated in one process.
    draws = 0;
    TqvHauptWin::DrawGlobeHook = [](TqvHauptWin&) { ++draws; };
    const bool option = GraylineUpdateOption;
    // Has to be set before the window is shown, since FormShow decides by it whether the timer
    // starts.
    GraylineUpdateOption = true;
    {
        TqvHauptWin window;
        ASSERT_TRUE(window.panelglobus2.Visible());
        window.FormShow(&window);
        EXPECT_TRUE(window.globustimer.Enabled());
        ASSERT_TRUE(window.globustimer.OnTimer) << "an enabled timer without a handler";
        EXPECT_EQ(draws, 1);
        window.RedrawGlobe();
        EXPECT_EQ(draws, 1) << "the panel has not moved";
        // Called by hand in place of waiting for the interval. Each tick draws although the panel
        // has not moved, taking the count from 1 to 3.
        window.globustimer.OnTimer(&window.globustimer);
        window.globustimer.OnTimer(&window.globustimer);
        EXPECT_EQ(draws, 3);
        // A tick with the panel hidden draws nothing.
        window.panelglobus2.Hide();
        window.globustimer.OnTimer(&window.globustimer);
        EXPECT_EQ(draws, 3);
    }
    GraylineUpdateOption = option;
    TqvHauptWin::DrawGlobeHook = nullptr;
}

// One parameter set: the format name stored with the project, the record length in bytes, the key
// lengths in key order and the routine that builds the keys.
struct TOlderFormat {
    const char* Format;
    uint16_t Length;
    std::vector<TCatalogueKey> Keys;
    TDbKeyBuilder Builder;
};

std::vector<TCatalogueKey> Keys(std::initializer_list<uint8_t> lengths) {
    std::vector<TCatalogueKey> keys;
    // The size is read before the new key is added, so it is 1 exactly for the second key: lengths
    // 8, 22, 8 give the flags true, false, true.
    for (uint8_t length : lengths)
        keys.push_back({length, keys.size() != 1}); // the second key is unique
    return keys;
}

// A logbook of the format with one QSO of the call, in the layout the earlier product left it.
void MakeOlderLogbook(const TOlderFormat& format, const std::string& fileName, const std::string& call) {
    // The length is given twice, and the same value goes to ReleaseDataFile below.
    const TCatalogueFile entry{"",          false, format.Length, format.Length,
                               format.Keys, 0,     false,         format.Builder};
    TDbFile* file = nullptr;
    void* buffer = nullptr;
    ASSERT_TRUE(OpenCatalogueFile(entry, file, buffer, OlderLogbookLogicalName(fileName), fileName));
    file->ClearRecord();
    auto* bytes = static_cast<uint8_t*>(buffer);
    // The call is stored as a length byte followed by its characters: for DL1ABC byte 4 holds 6
    // and bytes 5 to 10 the text.
    bytes[4] = static_cast<uint8_t>(call.size());
    std::memcpy(bytes + 5, call.data(), call.size());
    file->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    ReleaseDataFile(file, buffer, format.Length);
}

// The program's own start makes the logbooks of the earlier product reachable, not only a test.
class TOlderLogbookStartTest : public TShellTest, public ::testing::WithParamInterface<TOlderFormat> {};

TEST_P(TOlderLogbookStartTest, OpensInTheLogbookList) {
    // Filled inside the Prepare block and needed again once the window has started.
    int32_t older = 0;
    Prepare([&] {
        ASSERT_TRUE(OpenProjectFile());
        // The first project must get number 1, so the older logbook is not the first in the list.
        EXPECT_EQ(AddProject("Eigen", "LB300001.DAT"), 1);
        older = AddProject("Altes Log", "ZLX23002.DAT", GetParam().Format);
        CloseProjectFile();
        MakeOlderLogbook(GetParam(), "ZLX23002.DAT", "DL1ABC");
    });
    // As in a fresh process: nothing installed until the start does it.
    Zalix98QsoFiles = {};
    Zalix99QsoFiles = {};
    Zalix2000QsoFiles = {};
    // Runs after the three tables were emptied, so nothing an earlier test left in them can help
    // the logbook open.
    InstallLowerLayerHooks();
    {
        TqvHauptWin window;
        ASSERT_TRUE(window.StartSucceeded);
        // ReadCurrentProjectBack works on this number, so it is set first; OpenQsoFile then meets
        // the older format.
        CurrentLogbookNumber = older;
        ASSERT_TRUE(ReadCurrentProjectBack());
        ASSERT_TRUE(OpenQsoFile(1, 1));
        // The single record written by MakeOlderLogbook is found, so length and keys fit the file.
        EXPECT_EQ(QsoCount(1, 1), 1);
        CloseQsoFile(1, 1);
        // The same logbook once more, now through the menu handler and the list's browser.
        window.MenueLogOeffnenClick(&window);
        EXPECT_TRUE(window.LogbookListShown());
        ASSERT_TRUE(window.BrowLogbuch->ReadCurrent());
        window.btnLogbuchEndeClick(&window);
    }
    EXPECT_EQ(DbErrorHandler()->EntryCount, 0);
    EXPECT_FALSE(DbEngineRunning());
}

// QUORVANTE shares length, keys and builder with ZALIX2000 and differs only in its name. The names
// serve as test names too, which allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, TOlderLogbookStartTest,
    ::testing::Values(
        TOlderFormat{"ZALIX98", 721, Keys({8, 22, 8, 8, 16, 4, 4, 1, 1, 16, 4, 8}), Zalix98QsoKeyBuilder},
        TOlderFormat{"ZALIX99", 293, Keys({8, 22, 8, 16, 1, 16, 4, 8, 8, 4, 4, 13, 13, 18}),
                     Zalix99QsoKeyBuilder},
        TOlderFormat{"ZALIX2000", 293, Keys({8, 22, 18, 16, 1, 16, 4, 8, 8, 4, 4, 13, 13, 18, 15, 8}),
                     Zalix2000QsoKeyBuilder},
        TOlderFormat{"QUORVANTE", 293, Keys({8, 22, 18, 16, 1, 16, 4, 8, 8, 4, 4, 13, 13, 18, 15, 8}),
                     Zalix2000QsoKeyBuilder}),
    [](const ::testing::TestParamInfo<TOlderFormat>& info) { return std::string(info.param.Format); });

} // namespace
