/*
 * Drives the main window's menu by calling its event handlers directly and compares captions,
 * Tags, positions and visibility with literal values. No message loop turns the slide timers here:
 * the tests call the timer handlers themselves until the timer has switched itself off. The
 * fixture opens the file manager, then the project file, and adds one project before it creates
 * the window; it destroys the window before it closes the project file. Settings and project data
 * are globals shared by all tests, so what a test changes has to be put back by it or by TearDown.
 */
#include "shell/hauptwin.h"
#include "shell/menucolours.h"
#include "tests/shell/shell_fixture.h"

#include "platform/os/osclock.h"
#include "platform/vcl/keys.h"

#include <algorithm>
#include <memory>

namespace {

class TMenuTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs. It must
        // therefore cope with a Window that was not created and a project file that was not
        // opened.
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenProjectFile());
        // The new project has to be current before the window is constructed below.
        CurrentLogbookNumber = AddProject("Neues Log", "LB300001.DAT");
        MenuAnimationOff = 1;
        Window = std::make_unique<TqvHauptWin>(false);
    }
    void TearDown() override {
        Window.reset();
        // One close need not be enough when the file was opened more than once, so this repeats
        // until the pointer is null.
        while (ProjectFile != nullptr)
            CloseProjectFile();
        MenuAnimationOff = 0;
        LogFieldVisible.fill(true);
        TShellTest::TearDown();
    }

    // Hands the key straight to the form's handler, so neither keyboard focus nor an event queue
    // plays a part.
    void Key(uint16_t key) { Window->FormKeyDown(Window.get(), key, 0); }
    // Lets the opening slide run to its end.
    void Unroll() {
        // The limit of 40 keeps a timer that never stops from hanging the test. With the timer
        // already off the loop does nothing.
        for (int i = 0; i < 40 && Window->timermenupoints.Enabled(); ++i)
            Window->timermenupointsTimer(Window.get());
    }
    // The captions of the visible sub-entries from top to bottom.
    std::vector<std::string> OpenEntries() const {
        std::vector<TLabel*> shown;
        for (TLabel* label : Window->MenuLabels())
            if (!Window->IsMainEntry(label) && label->Visible()) shown.push_back(label);
        // MenuLabels need not be in screen order, so the position decides.
        std::sort(shown.begin(), shown.end(), [](TLabel* a, TLabel* b) { return a->Top() < b->Top(); });
        std::vector<std::string> captions;
        // Blank labels are dropped after sorting. An empty result therefore means that no
        // captioned sub-entry is visible; a blank one could still be.
        for (TLabel* label : shown)
            if (!label->Caption().empty()) captions.push_back(label->Caption());
        return captions;
    }
    std::string Current() const { return Window->CurrentMenuLabel->Caption(); }

    std::unique_ptr<TqvHauptWin> Window;
};

TEST_F(TMenuTest, StatisticsMenuFollowsTheProjectsFlags) {
    // All flags zero: every entry keeps its Tag.
    Window->RefreshMenuLabels();
    EXPECT_EQ(Window->MenueLabelStatDXCC.Tag(), 202);
    EXPECT_EQ(Window->MenueLabelStatITU.Tag(), 213);

    // The flag index is the difference of two numbers, here 42. This one flag brings DXCC into the
    // menu; entries whose flag stays zero get Tag 0, as StatDOK shows.
    CurrentProject->StatSwitches[10923 - 10881] = 1;
    Window->RefreshMenuLabels();
    Window->MenueHauptClick(&Window->MenueStatistik);
    Unroll();
    EXPECT_EQ(OpenEntries(), (std::vector<std::string>{"  \xDC"
                                                       "bersicht",
                                                       "  DXCC", "  Top-Status"}));
    EXPECT_EQ(Window->MenueLabelStatWin.Tag(), 203);
    EXPECT_EQ(Window->MenueLabelStatDOK.Tag(), 0);

    // A user list flagged in the project but hidden by the settings stays out.
    CurrentProject->StatSwitches[10936 - 10881] = 1;
    // Indexes 55 and 56 belong to user lists 0 and 1. Both are flagged, but only list 1 is
    // visible, so it takes Tag 203 and pushes StatWin from 203 to 204.
    CurrentProject->StatSwitches[10937 - 10881] = 1;
    LogFieldVisible[0] = false;
    LogFieldNames[1] = "Sonderliste-lang";
    Window->RefreshMenuLabels();
    EXPECT_EQ(Window->MenueLabelStatLog[0].Tag(), 0);
    EXPECT_EQ(Window->MenueLabelStatLog[1].Tag(), 203);
    // After the two leading blanks only the first ten characters of the name are kept:
    // "Sonderliste-lang" becomes "Sonderlist".
    EXPECT_EQ(Window->MenueLabelStatLog[1].Caption(), "  Sonderlist");
    EXPECT_EQ(Window->MenueLabelStatWin.Tag(), 204);
    // TearDown resets the visibility flags but not the names, so the long name is replaced here.
    LogFieldNames[1] = "L2";
}

TEST_F(TMenuTest, ArrowKeysGoRoundTheMainEntries) {
    // Moving the mouse over an entry makes it current without opening its sub-menu, which gives
    // the keys a known start.
    Window->MenueHauptMouseMove(&Window->MenueLogbuch);
    Key(VK_LEFT);
    EXPECT_EQ(Current(), "    Beenden");
    Key(VK_RIGHT);
    EXPECT_EQ(Current(), "    Logbuch");
    Key(VK_DOWN);
    EXPECT_EQ(Current(), "    QSO && QSL");
    // The first Up returns from the second entry to Logbuch, the second wraps from there to the
    // last entry.
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(Current(), "    Beenden");
    // Only the current entry is drawn opaque, so the highlight must have left Logbuch.
    EXPECT_TRUE(Window->Opaque(&Window->MenueBeenden));
    EXPECT_FALSE(Window->Opaque(&Window->MenueLogbuch));
}

TEST_F(TMenuTest, EnterOpensTheSubMenuAndTheArrowsWalkIt) {
    Window->MenueHauptMouseMove(&Window->MenueHilfe);
    Key(VK_RETURN);
    // The first sub-entry is current at once, before the slide has made a single tick.
    EXPECT_EQ(Current(), "  Inhalt");
    Unroll();
    EXPECT_EQ(OpenEntries(),
              (std::vector<std::string>{"  Inhalt", "  Einf\xFChrung", "  Erste Schritte",
                                        "  Hotline, Bestellungen", "  Info", "  Belvon im Internet"}));
    // Down steps by Tag, not by screen position: from 701 over 702 and 703 to the gap at 704. Six
    // entries are shown, yet the third Down already leaves the sub-menu.
    Key(VK_DOWN);
    EXPECT_EQ(Current(), "  Einf\xFChrung");
    Key(VK_DOWN);
    Key(VK_DOWN); // 704 does not exist: back to the main entry, sub-menu closed
    EXPECT_EQ(Current(), "    Hilfe");
    EXPECT_TRUE(OpenEntries().empty());

    Key(VK_RETURN);
    Unroll();
    Key(VK_UP); // from the first sub-entry back to the main entry
    EXPECT_EQ(Current(), "    Hilfe");
    EXPECT_TRUE(OpenEntries().empty());
}

TEST_F(TMenuTest, EscapeTwiceFromASubEntry) {
    Window->MenueHauptMouseMove(&Window->MenueLogbuch);
    Key(VK_RETURN);
    Unroll();
    Key(VK_DOWN);
    EXPECT_EQ(Current(), "  Logbuch als Liste");
    // The first Escape closes the sub-menu, empties its slot and returns to the main entry. The
    // second, with nothing open, jumps to Beenden and does not close the window.
    Key(VK_ESCAPE);
    EXPECT_EQ(Current(), "    Logbuch");
    EXPECT_TRUE(OpenEntries().empty());
    EXPECT_EQ(Window->SubMenuSlots[1], nullptr);
    Key(VK_ESCAPE);
    EXPECT_EQ(Current(), "    Beenden");
}

TEST_F(TMenuTest, SlideUnrollsOneRowPerTickAndRollsBack) {
    MenuAnimationOff = 0;
    Window->MenueHauptClick(&Window->MenueExtras);
    ASSERT_TRUE(Window->timermenupoints.Enabled());
    // Rows are counted from the lower edge of the main entry, in steps of the blank label's
    // height.
    const int base = Window->MenueExtras.Top() + Window->MenueExtras.Height();
    const int row = Window->menueHilfeleer.Height();
    int ticks = 0;
    while (Window->timermenupoints.Enabled() && ticks < 40) {
        Window->timermenupointsTimer(Window.get());
        ++ticks;
    }
    EXPECT_EQ(ticks, 8); // one tick per entry; the blank closing entry is passed over
    // Row 0 starts directly at the base and the last captioned entry stands in row 7, which makes
    // eight rows and matches the eight ticks.
    EXPECT_EQ(Window->menueExtrasOptionen.Top(), base);
    EXPECT_EQ(Window->MenueExtraLocator.Top(), base + 2 * row);
    EXPECT_EQ(Window->menueExtrasDownload.Top(), base + 7 * row);

    // A click on any main entry while one is open only closes it.
    Window->MenueHauptClick(&Window->MenueHilfe);
    // Rolling back has a timer and a handler of its own, so Unroll cannot be used here.
    ASSERT_TRUE(Window->timermenupointszu.Enabled());
    for (int i = 0; i < 40 && Window->timermenupointszu.Enabled(); ++i)
        Window->timermenupointszuTimer(Window.get());
    EXPECT_TRUE(OpenEntries().empty());
    EXPECT_EQ(Window->SubMenuSlots[1], nullptr);
    EXPECT_FALSE(Window->MenueHilfeInhalt.Visible());
}

TEST(TMenuColours, MenuEntriesWiderThanTheColumnLoseTheirBlanks) {
    // The labels are declared after the form they are built on and so are destroyed before it.
    TForm form;
    TLabel main{&form};
    main.SetTag(300);
    main.SetBounds(10, 10, 200, 20);
    main.SetCaption("    X");
    TLabel sub{&form};
    sub.SetTag(310);
    sub.SetBounds(10, 40, 200, 20);
    sub.SetCaption("    X");
    TLabel narrow{&form};
    narrow.SetTag(400);
    narrow.SetBounds(10, 70, 150, 20);
    narrow.SetCaption("    Y");
    TLabel backup{&form};
    backup.SetTag(604);
    backup.SetBounds(10, 100, 200, 20);
    backup.SetCaption("  Datensicherung (Backup)");
    TLabel heading{&form};
    heading.SetTag(99);
    TLabel keep{&form};
    // Tags 98 and 99 differ in one thing here: 99 gets the heading colour, 98 keeps the colour it
    // was given.
    keep.SetTag(98);
    keep.Font().SetColor(clLime);
    TPaintBox strip{&form};
    TLabel footer{&form};

    ApplyMenuFormColours(form, strip, footer);
    // Both labels of width 200 shrink to 156, but only Tag 300 loses three of its four blanks; Tag
    // 310 keeps them. Tag 400 is a main entry too, yet at width 150 its caption stays as it is.
    EXPECT_EQ(main.Caption(), " X");
    EXPECT_EQ(main.Width(), 156);
    EXPECT_EQ(sub.Caption(), "    X");
    EXPECT_EQ(sub.Width(), 156);
    EXPECT_EQ(narrow.Caption(), "    Y");
    EXPECT_EQ(backup.Caption(), "  Backup");
    EXPECT_EQ(heading.Font().Color(), HeadingColour);
    EXPECT_EQ(keep.Font().Color(), clLime);
    EXPECT_EQ(footer.Caption(), MenuFooterText);
    EXPECT_EQ(form.Color(), DesktopColour);
    EXPECT_EQ(strip.Width(), 170);
}

TEST_F(TMenuTest, ClocksShowTheOffsetsOfTheSettings) {
    // The clock is fixed at 01:05, so that a negative offset has to cross midnight.
    OsSetClockOverride([] {
        TOsLocalTime t;
        t.Year = 2026;
        t.Month = 12;
        t.Day = 13;
        t.Hour = 1;
        t.Minute = 5;
        return t;
    });
    const int32_t utc = UtcOffsetHours;
    const int32_t second = SecondOffsetHours;
    // Both offsets are added to the computer's time: 1 - 2 gives 23 hours of the day before, 1 + 5
    // gives 6.
    UtcOffsetHours = -2;
    SecondOffsetHours = 5;
    Window->zeittimerTimer(Window.get());
    EXPECT_EQ(Window->lUTC.Caption(), "UTC: 23:05");
    EXPECT_EQ(Window->lLocal.Caption(), "Local: 06:05");
    // The UTC clock stands to the right, at least 10 pixels clear of the other clock's right edge.
    EXPECT_GE(Window->lUTC.Left() - (Window->lLocal.Left() + Window->lLocal.Width()), 10);
    EXPECT_EQ(Window->zeittimer.Interval(), 30000);
    EXPECT_TRUE(Window->zeittimer.Enabled());

    // The local clock placed over the UTC clock pushes it to the right.
    Window->lLocal.SetLeft(Window->lUTC.Left() - 20);
    Window->zeittimerTimer(Window.get());
    EXPECT_EQ(Window->lUTC.Left(), Window->lLocal.Left() + Window->lLocal.Width() + 10);
    // The checks above are EXPECTs, so these resets run even after one has failed. Without them
    // later tests would see the changed offsets and the fixed time.
    UtcOffsetHours = utc;
    SecondOffsetHours = second;
    OsSetClockOverride(nullptr);
}

} // namespace

namespace {

TEST_F(TMenuTest, ProjectListOpensFromTheMenuAndEscapeAsksBeforeClosing) {
    Window->MenueHauptMouseMove(&Window->MenueLogbuch);
    Window->MenueHauptClick(&Window->MenueLogbuch);
    Unroll();
    // Choosing the entry shows the list and closes the sub-menu in the same step.
    Window->MenueLogListe.Click();
    EXPECT_TRUE(Window->panelProject.Visible());
    EXPECT_EQ(Window->lProjectCaption.Caption(), "Logbuch-Liste");
    EXPECT_TRUE(OpenEntries().empty());

    // Menu keys do nothing while the list is shown.
    const std::string before = Current();
    Key(VK_DOWN);
    EXPECT_EQ(Current(), before);

    // The answer has to be queued before the key that raises the question. No leaves the list
    // open, Yes closes it.
    Responder.AnswerButton("&Nein");
    Key(VK_ESCAPE);
    EXPECT_TRUE(Window->panelProject.Visible());
    Responder.AnswerButton("&Ja");
    Key(VK_ESCAPE);
    EXPECT_FALSE(Window->panelProject.Visible());
    // Each Escape asked exactly once. ASSERT guards the access to the first record below.
    ASSERT_EQ(Responder.Shown().size(), 2u);
    EXPECT_EQ(Responder.Shown()[0].Text, "Liste schlie\xDF"
                                         "en?");
    // The window goes with its browser still bound to the project file.
    Window.reset();
}

} // namespace

namespace {

TEST_F(TMenuTest, HelpEntriesSayThatHelpIsNotAvailable) {
    Responder.AnswerButton("OK");
    Window->MenueHilfeSchritte.Click();
    Responder.AnswerButton("OK");
    Window->MenueHilfeInhalt.Click();
    ASSERT_EQ(Responder.Shown().size(), 2u);
    EXPECT_EQ(Responder.Shown()[0].Text, "Die Hilfe ist auf diesem System nicht verf\xFCgbar.");
    // The info entry opens its dialog without returning to the start page.
    Responder.AnswerModal(mrOk);
    Window->MenueHilfeInfo.Click();
    // Index 2 is the third dialog, after the two help messages.
    EXPECT_EQ(Responder.Shown()[2].Kind, "modal");
}

} // namespace

namespace {

// In the classic layout the project list's browser takes the panel colour inside too.
TEST_F(TMenuTest, ProjectListInTheClassicLayoutTakesThePanelColour) {
    ColouredLayoutOption = false;
    Window->ApplyListPanelStyle(); // the browsers' title bars navy
    Window->MenueLogListe.Click();
    ASSERT_TRUE(Window->panelProject.Visible());
    EXPECT_EQ(Window->panelProject.Color(), PanelColour);
    EXPECT_EQ(Window->panelProjectUnten.Color(), PanelColour);
    // ApplyListPanelStyle ran before the list was opened, so opening it must have recoloured the
    // browser's own panels.
    EXPECT_EQ(Window->BrowProject->TitlePanel.Color(), PanelColour);
    EXPECT_EQ(Window->BrowProject->BottomPanel.Color(), PanelColour);
    // TearDown does not restore this option.
    ColouredLayoutOption = true;
    Window.reset();
}

} // namespace
