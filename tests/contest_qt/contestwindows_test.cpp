// The contest chooser and the contest module window, offscreen: choosing a contest, the list of a
// code's logs, starting, creating and deleting logs through the hooks of the later windows.
#include "contest/contestauswahl.h"
#include "contest/contestbrow.h"
#include "contest/contestmodule.h"
#include "core/responder.h"
#include "core/settings.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/vcl/jpegmem.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"
#include "tests/contest_qt/layoutcheck.h"
#include "tests/support/engine_fixture.h"

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Drives the chooser and the contest module window with real files in the fixture's directory and
// checks what reaches those files, the list and the queued dialogs. AddLog writes a log's header,
// optional configuration and QSO file and closes them again, so that a window built afterwards
// opens them itself. Windows and tests share the global record buffers: a fetch or ReadFind fills
// ContestHeaderRec(), and the expectations read it straight after. Answers for the Responder must
// be queued before the click that raises the dialog. The later windows are replaced by static
// hooks, which have to be cleared after a test because they outlive it.
class TContestWindowTest : public TEngineTest {
protected:
    // The hooks are static members and OwnCall is a global, so whatever a test leaves in them
    // would still act in the next one. RunXmasContestLogHook is missing here; the test that sets
    // it clears it itself.
    void TearDown() override {
        TContestBrow::EditStdContestConfigHook = nullptr;
        TContestBrow::RunStdContestLogHook = nullptr;
        TContestBrow::CopyToMainLogbookHook = nullptr;
        OwnCall.clear();
        TEngineTest::TearDown();
    }

    // Adds a log as a configuration form would; without config no configuration record.
    int32_t AddLog(ContestCode code, const std::string& name, TDayNumber from, bool config = true,
                   uint8_t category = 1) {
        // The expectations do not stop the helper: if a file fails to open, the test is marked
        // failed but the lines below still run.
        EXPECT_TRUE(OpenContestHeaderFile());
        EXPECT_TRUE(OpenContestConfigFile());
        ContestHeaderFile->ClearRecord();
        ContestHeaderRec().ContestCode = code;
        SetFieldStr(ContestHeaderRec().LogName, name);
        ContestHeaderRec().DateFrom = from;
        ContestHeaderRec().Category = category;
        ContestHeaderFile->AddRecord();
        // The number is read only after AddRecord, because nothing here sets it: adding the record
        // assigns it. Numbers run across all contest codes, so a fourth log gets 4 even if the
        // second had another code.
        const int32_t number = ContestHeaderRec().LogNumber;
        if (config) {
            ContestConfigFile->ClearRecord();
            ContestConfigRec().LogNumber = number;
            ContestConfigFile->AddRecord();
        }
        // One QSO is enough to put the log's own data file on disk, which the deletion test then
        // looks for by name.
        EXPECT_TRUE(OpenContestQsoFile(number));
        ContestLogFile->ClearRecord();
        SetFieldStr(ContestQsoRec().Call, "DL1ABC");
        ContestLogFile->AddRecord();
        CloseContestQsoFile();
        CloseContestConfigFile();
        CloseContestHeaderFile();
        return number;
    }

    static int32_t ConfigCount() {
        // An open that fails gives -1, which no expected count equals, so it cannot pass for an
        // empty file. Tests call this while a window has the same file open and go on reading it
        // afterwards, so open and close must stay paired.
        if (!OpenContestConfigFile()) return -1;
        const int32_t count = ContestConfigFile->RecordCount();
        CloseContestConfigFile();
        return count;
    }

    static std::vector<std::string> Titles(TkdBrow& brow) {
        std::vector<std::string> titles;
        // Starts behind the fixed columns, which carry no list title; row 0 is the heading row.
        for (int c = brow.Grid.FixedCols(); c < brow.Grid.ColCount(); ++c)
            titles.push_back(brow.Grid.Cells(c, 0));
        return titles;
    }

    // Counts the list rows that stand for a record, those with a Ref above 0; unfilled rows do not
    // count. A list without an engine gives 0.
    static int Rows(TkdBrow& brow) {
        int rows = 0;
        for (int i = 1; brow.Engine && i <= brow.Engine->MaxRows; ++i)
            if (brow.Engine->Row(i).Ref > 0) ++rows;
        return rows;
    }
};

} // namespace

TEST_F(TContestWindowTest, ChooserOpensTheModuleWindowOfTheChosenCode) {
    struct TCase {
        const char* Text;
        ContestCode Code;
        const char* Caption;
    };
    const TCase cases[] = {
        {"QSO-Party Juni 2005", 'P', "QSO-Party-Liste"},
        {"UKW- ContestLog", 0, "VHF/UHF Contest-Liste"},
        {"WAG-ContestLog", 'W', "\"WORKED ALL GERMANY\" Contest-Liste"},
        {"DARC-Weihnachtswettbewerb", 'X', "Weihnachtscontest-Liste"},
        {"Bayern-Ost - Contest", 'U', "BOC-Liste"},
    };
    for (const TCase& c : cases) {
        Tcontestauswahl chooser;
        EXPECT_EQ(chooser.Caption(), "W\xE4hlen Sie den gew\xFCnschten Contest aus:");
        const auto& items = chooser.Liste.Items();
        const auto found = std::find(items.begin(), items.end(), c.Text);
        ASSERT_NE(found, items.end()) << c.Text;
        // OK becomes the default button only once an entry has been clicked. Setting the index
        // alone is not the click, so the handler is called directly.
        EXPECT_FALSE(chooser.OkIsDefault);
        chooser.Liste.SetItemIndex(static_cast<int>(found - items.begin()));
        chooser.ListeClick(&chooser.Liste);
        EXPECT_TRUE(chooser.OkIsDefault);
        // 'M' is in none of the cases, so the comparison fails if the module window never
        // appeared. A start value of 0 would not do: it is the code of the UKW entry.
        ContestCode shown = 'M';
        std::string caption;
        // Queued before the click because the module window runs modally inside it; the lambda
        // looks at the window while it is open. The ASSERT leaves only the lambda, after which the
        // untouched 'M' fails the test outside.
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(ContestBrowWindow, nullptr);
            shown = ContestBrowWindow->Code;
            caption = ContestBrowWindow->Caption();
            EXPECT_TRUE(ContestBrowWindow->FilesOpen());
        });
        chooser.btnOK.Click();
        EXPECT_EQ(shown, c.Code) << c.Text;
        EXPECT_EQ(caption, c.Caption);
        EXPECT_EQ(chooser.ModalResult(), mrCancel);
        EXPECT_EQ(ContestBrowWindow, nullptr);
    }
    // OK without a chosen entry just closes.
    Tcontestauswahl chooser;
    chooser.btnOK.Click();
    EXPECT_EQ(chooser.ModalResult(), mrCancel);
    // One modal window for each of the five cases and none for the last OK, which had no entry
    // chosen.
    EXPECT_TRUE(Responder.Shown().size() == std::size(cases));
}

TEST_F(TContestWindowTest, ListsOnlyTheLogsOfItsCodeWithTheLatestSelected) {
    AddLog('B', "Same", EncodeDayNumber(26, 3, 2005));
    AddLog('D', "Same", EncodeDayNumber(28, 3, 2005));
    AddLog('B', "Later", EncodeDayNumber(26, 3, 2006));
    // The latest log was added before this one, and neither first nor last in the file, so
    // selecting by order of entry would pick the wrong record.
    AddLog('B', "Earlier", EncodeDayNumber(26, 3, 2004));
    TContestBrow window(nullptr, 'B');
    ASSERT_TRUE(window.FilesOpen());
    EXPECT_EQ(Rows(window.Brow), 3);
    // FetchCurrent returns 0 on success and brings the selected record into the header buffer,
    // where the next line reads it.
    ASSERT_EQ(window.Brow.FetchCurrent(), 0);
    EXPECT_EQ(FieldStr(ContestHeaderRec().LogName), "Later");
    // The last log added stands first. Its end date is blank because AddLog sets none, and its
    // number is 4 because the 'D' log took number 2.
    EXPECT_EQ(window.Brow.Engine->Row(1).Strings[0], " Earlier ;26.03.2004   ;             ;     4 ");
    EXPECT_EQ(Titles(window.Brow),
              (std::vector<std::string>{PadStr(" Name", 26), "Datum (von)", "Datum (bis)", "Nr     "}));
    EXPECT_EQ(window.Brow.SortCombo.Items(), (std::vector<std::string>{"Name", "Datum"}));
}

// Maximised on screens of several widths: the buttons under the list clear of each other and whole
// inside it (on a small screen they take a second row), the list above them.
TEST_F(TContestWindowTest, ButtonsClearOfEachOtherAtEachScreenWidth) {
    AddLog('B', "Same", EncodeDayNumber(26, 3, 2005));
    const struct { int Width, Height, Rows; } screens[] = {{800, 600, 2}, {1024, 768, 1}, {1400, 1000, 1}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.Width);
        SetScreenSize(screen.Width, screen.Height);
        TContestBrow window(nullptr, 'B');
        window.SetClientSize(screen.Width, screen.Height - 30);
        // Called directly, as the window is never shown here and the layout must follow the client
        // size just set.
        window.FormResize(&window);
        // The result counts the different Top values among the visible buttons, so buttons of one
        // row must share exactly the same Top; an offset of one pixel would count as another row.
        EXPECT_EQ(ControlsApart(window, window.panelButtons, window.panelButtons.Width()), screen.Rows);
        EXPECT_LE(window.panelButtons.Top() + window.panelButtons.Height(), window.panelListe.Height());
        EXPECT_LE(window.Brow.Top() + window.Brow.Height(), window.panelButtons.Top());
        EXPECT_LE(window.panelListe.Left() + window.panelListe.Width(), screen.Width);
    }
    // The screen size is set globally and not on the window, so 1400 x 1000 must not remain in
    // force for later tests.
    SetScreenSize(0, 0);
}

TEST_F(TContestWindowTest, HolylandShowsEnglishTitlesUntilTheWindowCloses) {
    AddLog('H', "Holyland", EncodeDayNumber(16, 4, 2005));
    {
        // The inner scope matters: the window switches ProgLanguage to 0 (English) when it is
        // built, and its destruction must bring back 1 before the check below.
        TContestBrow window(nullptr, 'H');
        EXPECT_EQ(ProgLanguage, 0);
        EXPECT_EQ(window.Caption(), "Holyland-Contest-List");
        EXPECT_EQ(Titles(window.Brow),
                  (std::vector<std::string>{PadStr(" Name", 26), "Date (from)", " Date (to) ", "No     "}));
        EXPECT_EQ(window.lworked.Caption(), "\"Holyland - Contest\"");
    }
    EXPECT_EQ(ProgLanguage, 1);
}

TEST_F(TContestWindowTest, DeleteAsksAndRemovesTheLogItsFilesAndRecords) {
    AddLog('B', "Keep", EncodeDayNumber(26, 3, 2004));
    // Log 2, without a configuration record. It has the later date, so the window opens with it
    // selected; the four digits in QVLK0002 are its number.
    const int32_t gone = AddLog('B', "Gone", EncodeDayNumber(26, 3, 2005), false);
    ASSERT_TRUE(std::filesystem::exists(Dir.File("QVLK0002.DAT")));
    TContestBrow window(nullptr, 'B');
    ASSERT_EQ(window.Brow.FetchCurrent(), 0);
    ASSERT_EQ(int32_t(ContestHeaderRec().LogNumber), gone);
    // Refusing keeps both logs, yet the configuration count rises from 1 to 2, since the missing
    // record is created before the question is put.
    Responder.AnswerButton("&Nein");
    window.btnLoeschen.Click();
    EXPECT_EQ(Rows(window.Brow), 2);
    // The configuration record the log lacked was made before the question.
    EXPECT_EQ(ConfigCount(), 2);
    Responder.AnswerButton("&Ja");
    window.btnLoeschen.Click();
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Eintrag Gone l\xF6schen?", "Eintrag Gone l\xF6schen?"}));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QVLK0002.DAT")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QVLK0002.IX")));
    EXPECT_TRUE(std::filesystem::exists(Dir.File("QVLK0001.DAT")));
    // Back from 2 to 1: the record made for the deleted log goes with it, while that of "Keep"
    // stays.
    EXPECT_EQ(ConfigCount(), 1);
    EXPECT_EQ(Rows(window.Brow), 1);
    ASSERT_EQ(window.Brow.FetchCurrent(), 0);
    EXPECT_EQ(FieldStr(ContestHeaderRec().LogName), "Keep");
}

TEST_F(TContestWindowTest, EscapeAsksBeforeClosingAndEnterOnAnEmptyListDoesNothing) {
    int configs = 0;
    // Any call of this hook is a failure in itself, as the list has no log to configure.
    TContestBrow::EditStdContestConfigHook = [](TContestBrow&, ContestCode, bool, bool) {
        ADD_FAILURE() << "no log to configure";
        return false;
    };
    TContestBrow window(nullptr, 'D');
    window.Show();
    uint16_t key = VK_RETURN;
    window.FormKeyDown(&window, key, 0);
    // The key is set anew before each call, since a VCL key handler takes it by reference and may
    // clear it.
    key = VK_F10;
    window.FormKeyDown(&window, key, 0);
    window.btnLoeschen.Click();
    window.btnStarten.Click();
    // Not even the deletion question may appear when no log is selected.
    EXPECT_TRUE(Responder.Shown().empty());
    EXPECT_EQ(configs, 0);

    Responder.AnswerButton("&Nein");
    key = VK_ESCAPE;
    window.FormKeyDown(&window, key, 0);
    EXPECT_TRUE(window.Visible());
    Responder.AnswerButton("&Ja");
    key = VK_ESCAPE;
    window.FormKeyDown(&window, key, 0);
    EXPECT_FALSE(window.Visible());
    // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
    // the "e" of "en?" is one.
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Contest-Liste schlie\xDF"
                                                           "en?",
                                                           "Contest-Liste schlie\xDF"
                                                           "en?"}));
}

namespace {

struct TCalls {
    std::vector<std::string> Configs;
    std::vector<int32_t> Runs;
    std::string RunName;
    // What the configuration hook answers on its first call: true lets the logger run, false ends
    // the start there. Assigning {} to Calls sets it back to true, so a test must change it after
    // the reset.
    bool StartFromConfig = true;
};
// Global because the hook lambdas capture nothing and need a place to record their calls.
TCalls Calls;

} // namespace

TEST_F(TContestWindowTest, StartRunsTheConfigurationTheLoggerAndTheConfigurationAfterIt) {
    const int32_t number = AddLog('V', "MV 2005", EncodeDayNumber(19, 3, 2005), false);
    Calls = {};
    TContestBrow::EditStdContestConfigHook = [](TContestBrow&, ContestCode code, bool newLog, bool after) {
        Calls.Configs.push_back(std::string(1, code) + (newLog ? " new" : " change") + (after ? " after" : ""));
        // The call made after the logger always answers false; only the one before it can start a
        // run.
        return !after && Calls.StartFromConfig;
    };
    TContestBrow::RunStdContestLogHook = [](TContestBrow&, int32_t logNumber, TContestDefinition definition) {
        Calls.Runs.push_back(logNumber);
        Calls.RunName = definition.ContestName;
        ContestHeaderRec().BandQsos[0] = 7; // the logger's score, written back by the window
    };
    TContestBrow window(nullptr, 'V');
    window.btnStarten.Click();
    EXPECT_EQ(Calls.Configs, (std::vector<std::string>{"V change", "V change after"}));
    EXPECT_EQ(Calls.Runs, (std::vector<int32_t>{number}));
    EXPECT_EQ(Calls.RunName, "MVP-Contest 2005");
    EXPECT_EQ(window.Definition.Categories.size(), 5u);
    EXPECT_EQ(ConfigCount(), 1);
    // Read again from the file by log number. The hook changed only the buffer, so finding 7 here
    // proves that the window stored it.
    ContestHeaderFile->ReadFind(3, LongToKey5(number));
    EXPECT_EQ(int(ContestHeaderRec().BandQsos[0]), 7);

    // Enter and a double click start as well; a form ended otherwise runs no logger.
    Calls = {};
    Calls.StartFromConfig = false;
    uint16_t key = VK_RETURN;
    window.FormKeyDown(&window, key, 0);
    window.Brow.OnBrowDoppelKlick();
    // One entry from Enter and one from the double click. Neither is followed by "after", as that
    // second call belongs to a logger that ran.
    EXPECT_EQ(Calls.Configs, (std::vector<std::string>{"V change", "V change"}));
    EXPECT_TRUE(Calls.Runs.empty());
}

TEST_F(TContestWindowTest, NewOpensTheConfigurationForANewLogOfTheCode) {
    Calls = {};
    TContestBrow::EditStdContestConfigHook = [](TContestBrow& window, ContestCode code, bool newLog, bool) {
        Calls.Configs.push_back(std::string(1, code) + (newLog ? " new" : " change"));
        // The window has already prepared the header buffer with its code and today's date when
        // the hook is called; the hook only names the log and adds it.
        EXPECT_EQ(ContestHeaderRec().ContestCode, 'N');
        EXPECT_EQ(int32_t(ContestHeaderRec().DateFrom), TodayDayNumber());
        // What the configuration form does with the new log.
        SetFieldStr(ContestHeaderRec().LogName, "NAC");
        ContestHeaderFile->AddRecord();
        EnsureContestConfigRecord(ContestHeaderRec().LogNumber);
        (void)window;
        return false;
    };
    TContestBrow window(nullptr, 'N');
    EXPECT_EQ(Rows(window.Brow), 0);
    window.btnNeu.Click();
    EXPECT_EQ(Calls.Configs, (std::vector<std::string>{"N new"}));
    // The list went from 0 to 1 row without being reopened, so the window reads it again after the
    // form has ended.
    EXPECT_EQ(Rows(window.Brow), 1);
    ASSERT_EQ(window.Brow.FetchCurrent(), 0);
    EXPECT_EQ(FieldStr(ContestHeaderRec().LogName), "NAC");
}

TEST_F(TContestWindowTest, CopyWithoutConfigurationRecordGetsOneFirst) {
    AddLog('K', "Koeln", EncodeDayNumber(13, 11, 2004), false);
    int copies = 0;
    // A lambda without captures can reach a static but not a local variable, hence the pointer. It
    // is set anew on each run, as the counter it points to lives on the stack.
    static int* copied = nullptr;
    copied = &copies;
    TContestBrow::CopyToMainLogbookHook = [](TContestBrow&) { ++*copied; };
    TContestBrow window(nullptr, 'K');
    window.btnKopie.Click();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(ConfigCount(), 1);
}

TEST_F(TContestWindowTest, TitlePictureAndBackgroundLoadWithoutRenamingFiles) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(Dir.File("mvp.bmp")), "BMP"));
    std::string jpeg;
    ASSERT_TRUE(SaveJpegData(picture, jpeg));
    {
        // The scope closes the stream, so the whole picture is on disk before a window reads it.
        // Binary mode keeps the JPEG bytes from being altered as line ends.
        std::ofstream out(Dir.File("b1.tmp"), std::ios::binary);
        out << jpeg;
    }
    OwnCall = "DL0QV";
    {
        TContestBrow window(nullptr, 'V');
        EXPECT_TRUE(window.imgtitel.Visible());
        ASSERT_NE(window.TitlePicture(), nullptr);
        EXPECT_EQ(window.TitlePicture()->width(), 40);
        EXPECT_EQ(window.lCall.Caption(), "DL0QV");
        // b1.tmp is already there, so the missing background comes from the code 'V' and not from
        // a missing file.
        EXPECT_EQ(window.BackgroundPicture(), nullptr);
    }
    {
        TContestBrow window(nullptr, 'X');
        ASSERT_NE(window.BackgroundPicture(), nullptr);
        EXPECT_EQ(window.BackgroundPicture()->width(), 40);
        EXPECT_TRUE(window.lworked.Visible());
        EXPECT_EQ(window.lworked.Caption(), "DARC-Weihnachtswettbewerb");
        EXPECT_FALSE(window.imgtitel.Visible());
    }
    // The JPEG data was loaded although the name ends in .tmp, and no copy with the ending .jpg
    // was left behind.
    EXPECT_TRUE(std::filesystem::exists(Dir.File("b1.tmp")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("b1.jpg")));
    // A missing picture leaves it hidden.
    TContestBrow window(nullptr, 'B');
    EXPECT_FALSE(window.imgtitel.Visible());
    EXPECT_TRUE(window.lworked.Visible());
}

namespace {

TEST_F(TContestWindowTest, StartingALoggerWithoutConfigurationRecordWritesNoStrangerRecord) {
    const int32_t first = AddLog('X', "Erster", EncodeDayNumber(26, 12, 2005));
    const int32_t second = AddLog('X', "Zweiter", EncodeDayNumber(26, 12, 2006), false);
    TContestBrow window(nullptr, 'X');
    // The first log's record is the configuration file's current one; the buffer holds no record.
    ContestConfigFile->ReadFind(1, LongToKey5(first));
    ASSERT_EQ(DbShellStatus, 0);
    ContestConfigFile->ClearRecord();
    ContestHeaderFile->ReadFind(3, LongToKey5(second));
    ASSERT_EQ(DbShellStatus, 0);
    TContestBrow::RunXmasContestLogHook = [](TContestBrow&, int32_t) {};
    window.btnStartClick(&window);
    // Cleared here and not in TearDown, so no ASSERT may stand between setting and clearing: it
    // would return with the hook still set.
    TContestBrow::RunXmasContestLogHook = nullptr;
    EXPECT_EQ(DbShellStatus, 0);
    // Still one record, and the read below finds it under the first log's number, so it was
    // neither overwritten nor joined by another.
    EXPECT_EQ(ConfigCount(), 1);
    ContestConfigFile->ReadFind(1, LongToKey5(first));
    EXPECT_EQ(DbShellStatus, 0);
}

} // namespace
