// The stand-alone contest program's main window, offscreen: fixed to the Westfalen Nord contest, the
// edition's texts, the first start straight into the configuration of a new log, the call label and
// the help.
#include "contest/contestmodule.h"
#include "contestapp/morvikapp.h"
#include "contestapp/morvikbrow.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"
#include "tests/contest_qt/layoutcheck.h"
#include "tests/contestapp/morvik_fixture.h"

#include <vector>

namespace {

// Each test builds its own TMorvikBrow after StartUp and fills the log list through AddLog or
// through its own configuration hook. SetUp sets just the colour and help hooks, so a test that
// clicks its way into the configuration puts its own function in EditStdContestConfigHook and
// records the calls in NewLogCalls.
class TMorvikWindowTest : public TMorvikTest {
protected:
    void SetUp() override {
        TMorvikTest::SetUp();
        ApplyMenuFormColoursHook = ApplyMorvikMenuFormColours;
        ShowHelpTopicHook = [](int32_t) { ShowMorvikHelpContents(); };
        // The list is static and outlives the fixture object, so calls recorded by an earlier test
        // in the same process would otherwise be counted here.
        NewLogCalls.clear();
    }

    // Adds a log as a configuration form would.
    static void AddLog(ContestCode code, const std::string& name, TDayNumber from) {
        // Runs after StartUp in each test that uses it, and closes both files again before a
        // window opens them. A failed ASSERT leaves only this function, not the calling test.
        ASSERT_TRUE(OpenContestHeaderFile());
        ASSERT_TRUE(OpenContestConfigFile());
        ContestHeaderFile->ClearRecord();
        ContestHeaderRec().ContestCode = code;
        SetFieldStr(ContestHeaderRec().LogName, name);
        ContestHeaderRec().DateFrom = from;
        ContestHeaderFile->AddRecord();
        ContestConfigFile->ClearRecord();
        // The header has to be added first: the configuration record takes its LogNumber from the
        // header buffer as AddRecord left it, and that number ties the two records together.
        ContestConfigRec().LogNumber = ContestHeaderRec().LogNumber;
        ContestConfigFile->AddRecord();
        CloseContestConfigFile();
        CloseContestHeaderFile();
    }

    // Counts the engine's rows that hold a record. Rows are numbered from 1 to MaxRows, a row with
    // Ref 0 is blank, and a list without an engine gives 0.
    static int Rows(TkdBrow& brow) {
        int rows = 0;
        for (int i = 1; brow.Engine && i <= brow.Engine->MaxRows; ++i)
            if (brow.Engine->Row(i).Ref > 0) ++rows;
        return rows;
    }

    struct TConfigCall {
        ContestCode Code;
        bool NewLog;
        bool AfterContest;
    };
    // Static so that the hook lambdas, which capture nothing, can reach it.
    static inline std::vector<TConfigCall> NewLogCalls;
};

} // namespace

TEST_F(TMorvikWindowTest, FirstStartOpensTheConfigurationOfANewLogAtOnce) {
    // Answers are queued before the call that uses them; StartUp puts up its message at once.
    Responder.AnswerButton("OK"); // the prefix table is missing
    StartUp();
    // Takes the place of the configuration form. It adds the header record itself, which is the
    // one row counted further down, and it returns false, yet the window still has to refresh the
    // call and the list.
    TContestBrow::EditStdContestConfigHook = [](TContestBrow& window, ContestCode code, bool newLog,
                                                bool after) {
        NewLogCalls.push_back({code, newLog, after});
        // The form fills the new log's header and the own call.
        SetFieldStr(ContestHeaderRec().LogName, "WNC 2005");
        ContestHeaderFile->AddRecord();
        OwnCall = "DL1ABC";
        EXPECT_EQ(&window, ContestBrowWindow);
        return false;
    };
    {
        TMorvikBrow window;
        // Set before StartFirstLogIfEmpty because the hook compares it with the window it is
        // given.
        ContestBrowWindow = &window;
        ASSERT_TRUE(window.FilesOpen());
        EXPECT_TRUE(DataFileExists("QVKK"));
        EXPECT_EQ(window.lCall.Caption(), "");
        EXPECT_FALSE(window.lUtils.Visible());
        EXPECT_TRUE(window.StartFirstLogIfEmpty());
        ASSERT_EQ(NewLogCalls.size(), 1u);
        EXPECT_EQ(NewLogCalls[0].Code, '3');
        EXPECT_TRUE(NewLogCalls[0].NewLog);
        EXPECT_FALSE(NewLogCalls[0].AfterContest);
        // The hook never sets DateFrom, so today's number shows that the new record is dated
        // without the form. The unary plus hands EXPECT_EQ a copy of the value instead of a
        // reference to the record's field.
        EXPECT_EQ(+ContestHeaderRec().DateFrom, TodayDayNumber());
        // The call entered in the configuration shows at once.
        EXPECT_EQ(window.lCall.Caption(), "DL1ABC");
        EXPECT_TRUE(window.lUtils.Visible());
        EXPECT_EQ(Rows(window.Brow), 1);
        // With a log in the list the next start goes to the list.
        EXPECT_FALSE(window.StartFirstLogIfEmpty());
        // Cleared while the window still exists; after the closing brace the pointer would dangle.
        ContestBrowWindow = nullptr;
    }
    ShutDown();
    // Emptied so that the call found after the second StartUp can only come from what ShutDown
    // stored. The prefix table is still missing, hence another queued "OK".
    OwnCall.clear();
    Responder.AnswerButton("OK");
    StartUp();
    EXPECT_EQ(OwnCall, "DL1ABC");
}

TEST_F(TMorvikWindowTest, TheWindowIsFixedToWestfalenNordAndNamesThisEdition) {
    MakePrefixFile();
    StartUp();
    // Four logs with three codes: the two of code '3' are the only ones that may show, and they
    // are added first and last so that neither position alone explains the result.
    AddLog('3', "WNC 2004", EncodeDayNumber(4, 9, 2004));
    AddLog('B', "BWA", EncodeDayNumber(5, 9, 2004));
    AddLog('2', "WNQAC", EncodeDayNumber(6, 9, 2004));
    AddLog('3', "WNC 2005", EncodeDayNumber(3, 9, 2005));
    SwlNumber = "DE-1234";
    SetStandAloneContestProgram(true); // as the program's start does
    TMorvikBrow window;
    EXPECT_EQ(window.Code, '3');
    EXPECT_EQ(window.Caption(), "Belvon Morvik Version 2005-1.0");
    EXPECT_EQ(window.lworked.Caption(), "\"Westfalen Nord Contest\"");
    EXPECT_TRUE(window.lworked.Visible());
    EXPECT_EQ(window.lworked.Font().Size(), 12);
    EXPECT_EQ(window.MenueBeenden.Caption(), "    Beenden");
    // The text is in the single-byte Windows character set, where FC is the u umlaut. The escape
    // ends at the r, which is no hexadecimal digit.
    EXPECT_EQ(window.lUtils.Caption(), "f\xFCr");
    EXPECT_FALSE(window.btnKopie.Visible());
    EXPECT_TRUE(window.btnweitere.Visible());
    EXPECT_TRUE(window.lUpdate1.Visible());
    EXPECT_EQ(window.lUpdate2.Caption(), MorvikInstallNoteText);
    EXPECT_EQ(window.lCopyright.Caption(), "\xA9 2005 Belvon - Morvik");
    // No pictures in the directory: both stay hidden.
    EXPECT_FALSE(window.imgtitel.Visible());
    EXPECT_FALSE(window.imglinks.Visible());
    // Without an own call the listener number shows.
    EXPECT_EQ(window.lCall.Caption(), "DE-1234");
    // Only the logs of code '3', the latest selected.
    EXPECT_EQ(Rows(window.Brow), 2);
    // FetchCurrent loads the selected row's record into the header buffer, which the next check
    // reads; 0 means that it worked.
    ASSERT_EQ(window.Brow.FetchCurrent(), 0);
    EXPECT_EQ(FieldStr(ContestHeaderRec().LogName), "WNC 2005");
    EXPECT_FALSE(window.StartFirstLogIfEmpty());
    // Nothing of the layout lies outside the window or under the list.
    const int cw = window.ClientWidth(), ch = window.ClientHeight();
    for (TControl* c : std::vector<TControl*>{&window.panelListe, &window.lworked, &window.lCall,
                                              &window.lUpdate1, &window.lUpdate2, &window.btnweitere}) {
        EXPECT_GE(c->Left(), 0) << c->Name();
        EXPECT_GE(c->Top(), 0) << c->Name();
        EXPECT_LE(c->Left() + c->Width(), cw) << c->Name();
        EXPECT_LE(c->Top() + c->Height(), ch) << c->Name();
    }
    // From top to bottom the order is lworked, the list panel, lUpdate2; touching edges are
    // allowed, overlap is not.
    EXPECT_LE(window.panelListe.Top() + window.panelListe.Height(), window.lUpdate2.Top());
    EXPECT_LE(window.lworked.Top() + window.lworked.Height(), window.panelListe.Top());
}

TEST_F(TMorvikWindowTest, ChangingALogRefreshesTheCallAndHelpShowsTheContents) {
    MakePrefixFile();
    StartUp();
    AddLog('3', "WNC 2005", EncodeDayNumber(3, 9, 2005));
    // The hook changes the own call as a user might in the form, so a caption that follows it
    // proves the refresh after the hook returns.
    TContestBrow::EditStdContestConfigHook = [](TContestBrow&, ContestCode code, bool newLog, bool after) {
        NewLogCalls.push_back({code, newLog, after});
        OwnCall = "DK5XY";
        return false;
    };
    TMorvikBrow window;
    EXPECT_EQ(window.lCall.Caption(), "");
    // With a log selected the button changes that log: the hook gets newLog as false.
    window.btnStarten.Click();
    ASSERT_EQ(NewLogCalls.size(), 1u);
    EXPECT_FALSE(NewLogCalls[0].NewLog);
    EXPECT_EQ(window.lCall.Caption(), "DK5XY");
    // Enter in the window does the same.
    OwnCall = "DK6XY";
    uint16_t key = VK_RETURN;
    // The call is set to DK6XY beforehand, so DK5XY in the caption shows that the hook ran a
    // second time and the label was refreshed after it, not before.
    window.OnKeyDown(&window, key, 0);
    EXPECT_EQ(NewLogCalls.size(), 2u);
    EXPECT_EQ(window.lCall.Caption(), "DK5XY");
    // The copy into a main logbook does nothing here.
    window.btnKopie.Click();

    Responder.AnswerButton("OK");
    window.btnHilfe.Click();
    // Exactly one text in the whole test: the copy button above put up no message either.
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Die Hilfe ist auf diesem System nicht verf\xFCgbar.");
}

TEST_F(TMorvikWindowTest, HooksLeaveOutEveryOtherContestFamily) {
    InstallMorvikHooks();
    EXPECT_TRUE(IsStandAloneContestProgram());
    EXPECT_NE(TContestBrow::EditStdContestConfigHook, nullptr);
    EXPECT_NE(TContestBrow::RunStdContestLogHook, nullptr);
    // A null hook is how a contest family or the copy into the main logbook is left out; the two
    // hooks for the standard contests are the ones that must be set.
    EXPECT_EQ(TContestBrow::CopyToMainLogbookHook, nullptr);
    EXPECT_EQ(TContestBrow::EditWagContestConfigHook, nullptr);
    EXPECT_EQ(TContestBrow::EditXmasContestConfigHook, nullptr);
    EXPECT_EQ(TContestBrow::EditVhfContestConfigHook, nullptr);
    EXPECT_EQ(TContestBrow::RunVhfContestLogHook, nullptr);
}

TEST_F(TMorvikWindowTest, AWideScreenScalesTheWindowOnceAndASmallOneKeepsTheDesignSizes) {
    MakePrefixFile();
    StartUp();
    AddLog('3', "WNC 2005", EncodeDayNumber(3, 9, 2005));
    struct TCase {
        int Width, Height;
        bool Scaling; // setup byte 3485 is 0
        bool Scaled;
    };
    const TCase cases[] = {
        {1400, 1000, true, true},
        {1400, 1000, false, false},
        {1100, 800, true, false}, // narrower than 1101: no scaling
        {800, 600, true, false},
    };
    for (const TCase& c : cases) {
        // Screen size and option are set before the window is built, so each case gets a fresh
        // window that has not been scaled yet.
        SetScreenSize(c.Width, c.Height);
        ScreenScalingOption = c.Scaling;
        TMorvikBrow window;
        // Read before the first resize, as that is the step that may change the font.
        const int designFont = window.Font().Size();
        window.SetBounds(0, 0, c.Width, c.Height);
        window.MorvikFormResize(&window);
        // For the 1400 wide case the factor is 1400 / 1030, about 1.359. Without scaling
        // ScaleFactor stays 0 while Scale is 1.0, so the two must not be used for each other.
        const double factor = c.Scaled ? window.Width() / 1030.0 : 0;
        EXPECT_DOUBLE_EQ(window.ScaleFactor(), factor) << c.Width;
        EXPECT_DOUBLE_EQ(window.Scale, c.Scaled ? factor : 1.0) << c.Width;
        const int font = window.Font().Size();
        // The cast cuts off the fraction: a design size of 8 would become 10, not 11.
        EXPECT_EQ(font, c.Scaled ? static_cast<int>(designFont * factor) : designFont) << c.Width;
        // Later resizes lay the window out again but never scale it a second time.
        window.SetBounds(0, 0, c.Width - 10, c.Height - 10);
        // At 1390 wide a new factor would be about 1.350; the checks expect the first one, 1.359,
        // and the same font, since scaling again would multiply sizes already scaled.
        window.MorvikFormResize(&window);
        EXPECT_EQ(window.Font().Size(), font) << c.Width;
        EXPECT_DOUBLE_EQ(window.ScaleFactor(), factor) << c.Width;
        const int cw = window.ClientWidth(), ch = window.ClientHeight();
        for (TControl* control : std::vector<TControl*>{&window.panelListe, &window.lworked, &window.lCall,
                                                        &window.btnweitere, &window.lUpdate1}) {
            EXPECT_GE(control->Left(), 0) << control->Name() << ' ' << c.Width;
            EXPECT_LE(control->Left() + control->Width(), cw) << control->Name() << ' ' << c.Width;
            EXPECT_LE(control->Top() + control->Height(), ch) << control->Name() << ' ' << c.Width;
        }
        EXPECT_LE(window.lworked.Top() + window.lworked.Height(), window.panelListe.Top()) << c.Width;
        // The buttons under the list whole and clear of each other, the list above them.
        ControlsApart(window, window.panelButtons, window.panelButtons.Width());
        EXPECT_LE(window.Brow.Top() + window.Brow.Height(), window.panelButtons.Top()) << c.Width;
    }
    // The screen size is global, so the last case's 800 by 600 must not remain for later tests.
    SetScreenSize(0, 0);
}
