// The entry window's layout: the lower area and its width rule, the lower list's bar, the clock and
// the small flag panel.
#include "tests/entry_qt/entry_window_fixture.h"

#include "entry/entrylayout.h"
#include "stats/qsolistbrow.h"
#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/screen.h"

#include <QApplication>
#include <QWidget>

#include <cstring>

namespace {

// Reads a word from the project record in memory. It is copied because offsets such as 11229 are
// odd, where a uint16_t pointer would be misaligned.
uint16_t ProjWord(size_t offset) {
    uint16_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(CurrentProject) + offset, 2);
    return v;
}

// Changes only the record in memory; nothing is written to the project file.
void SetProjWord(size_t offset, uint16_t v) {
    std::memcpy(reinterpret_cast<uint8_t*>(CurrentProject) + offset, &v, 2);
}

} // namespace

TEST(EntryLayoutRules, LowerRightWidthBySizeSplitterAndLayout) {
    struct TCase {
        int Width, Splitter;
        uint8_t Variant;
        int Expected;
    };
    // Without a usable splitter, 1000 and 1130 leave 566 to the list: 1130 - 566 = 564. From 1132,
    // where 566 is exactly half, the width is halved, so 1200 gives 600. A splitter counts only
    // above 100 and below 900 here, and then 1000 - 101 = 899. Variant 1 leaves 445 to the list at
    // 800 and 848, variant 2 leaves 455 at 800.
    const TCase cases[] = {
        {1000, 0, 0, 434},
        {1200, 0, 0, 600},
        {800, 0, 0, 375},
        // a splitter too near either edge is ignored
        {1000, 90, 0, 434},
        {1000, 100, 0, 434},
        {1000, 950, 0, 434},
        {1000, 900, 0, 434},
        {1000, 101, 0, 899},
        {1000, 600, 0, 400},
        // the smaller layouts keep some room for the list on narrow windows
        {800, 0, 1, 355},
        {800, 0, 2, 345},
        {1000, 0, 1, 434},
        {1000, 0, 2, 434},
        {848, 0, 1, 403},
        {850, 0, 2, 284},
        {1132, 0, 0, 566},
        {1130, 0, 0, 564},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LowerRightWidth(c.Width, c.Splitter, c.Variant), c.Expected)
            << c.Width << " " << c.Splitter << " " << int(c.Variant);
}

TEST(EntryLayoutRules, SpecialFlagsAndLocalTimeTexts) {
    // Only the ending after the stroke counts: /P and /M share 10000, /AM gives 10001 and /MM
    // gives 10002. "F/DL1ABC" has its stroke after a prefix and yields 0.
    EXPECT_EQ(SpecialFlagNumber("DL1ABC/P"), 10000);
    EXPECT_EQ(SpecialFlagNumber("DL1ABC/MM"), 10002);
    EXPECT_EQ(SpecialFlagNumber("DL1ABC/M"), 10000);
    EXPECT_EQ(SpecialFlagNumber("DL1ABC/AM"), 10001);
    EXPECT_EQ(SpecialFlagNumber("DL1ABC"), 0);
    EXPECT_EQ(SpecialFlagNumber("F/DL1ABC"), 0);

    // A plus is written for offsets east of Greenwich, a minus comes with the number, and zero
    // shows no number at all. With the second argument true, the text names MEZ instead of an
    // offset.
    EXPECT_EQ(LocalTimeCountryText(2, false), "Ortszeit: UTC+2 =");
    EXPECT_EQ(LocalTimeCountryText(-5, false), "Ortszeit: UTC-5 =");
    EXPECT_EQ(LocalTimeCountryText(0, false), "Ortszeit: UTC =");
    EXPECT_EQ(LocalTimeCountryText(1, true), "Ortszeit (MEZ) : ");
}

TEST(EntryLayoutRules, CountBesideOrUnderTheLabelOrNotAtAll) {
    // Room enough: on one line, 2 pixels behind the label.
    TLowerBarCount p = PlaceLowerBarCount(40, 57, 70, 30, 14, 500);
    EXPECT_TRUE(p.Visible);
    EXPECT_FALSE(p.Stacked);
    EXPECT_EQ(p.LabelLeft, 77);
    // The label starts at 57 + 20 = 77 and is 70 wide, so the count begins at 149 and ends at 179,
    // far from the limit of 500.
    EXPECT_EQ(p.CountLeft, 77 + 70 + 2);
    EXPECT_EQ(p.LabelTop, p.CountTop);
    // Less room: stacked, the count centred under the label.
    p = PlaceLowerBarCount(40, 57, 70, 30, 14, 200);
    EXPECT_TRUE(p.Visible);
    EXPECT_TRUE(p.Stacked);
    // The count is 30 wide under a label of 70, so it moves in by (70 - 30) / 2 = 20. On one line
    // it would end at 179, which is already too close to the limit of 200.
    EXPECT_EQ(p.CountLeft, 77 + 20);
    EXPECT_EQ(p.CountTop, p.LabelTop + 14);
    // The label would reach under the first button: neither is shown.
    p = PlaceLowerBarCount(40, 57, 70, 30, 14, 140);
    // The label alone would end at 77 + 70 = 147, beyond the limit of 140, so stacking does not
    // help either.
    EXPECT_FALSE(p.Visible);
}

class TEntryLayoutTest : public TEntryWindowTest {
protected:
    void Sized(int width, int height = 760) {
        Window->SetClientSize(width, height);
        // Qt holds back the resize event of a window that is not shown, so the layout is run by
        // hand. Tests can then measure straight after Sized, with or without Show.
        Window->FormResize(Window.get());
    }
    void Choose(int index) {
        // The index is set and the change handler called, which together stand for the user's
        // choice in the box.
        Window->comboUnten.SetItemIndex(index);
        Window->comboUntenChange(&Window->comboUnten);
    }
    // Measured from the splitter's left edge to the window's right edge, so the splitter's own
    // width is part of the result.
    int RightWidth() const { return Window->ClientWidth() - Window->SplitterUnten.Left(); }
};

TEST_F(TEntryLayoutTest, LowerRightWidthOfTheWindowFollowsTheRule) {
    Create(1);
    Choose(3); // "Log & Karte"
    // The widths go up and then down, so a size left over from the step before would be noticed.
    // The list must take exactly the remainder, for example 1000 - 434 = 566.
    for (auto [width, expected] : {std::pair{1000, 434}, {1200, 600}, {800, 375}}) {
        Sized(width);
        EXPECT_TRUE(Window->paneluntenrechts.Visible());
        EXPECT_EQ(RightWidth(), expected) << width;
        EXPECT_EQ(Window->paneluntenlinks.Width(), width - expected);
    }
    // A splitter position of 90 is ignored; a usable one decides.
    SetProjWord(11229, 90);
    Sized(1000);
    EXPECT_EQ(RightWidth(), 434);
    // Position 700 in a window of 1000 leaves 300 on the right. Unlike the 90 written by hand
    // above, the move also stores the position.
    Window->SplitterUntenMoved(700);
    EXPECT_EQ(ProjWord(11229), 700);
    EXPECT_EQ(RightWidth(), 300);
    // The position reached the project file at once.
    ProjectFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ProjWord(11229), 700);
}

TEST_F(TEntryLayoutTest, SelectedQsoListRefusesTheOtherChoices) {
    Create(QsoListSelected, true);
    EXPECT_FALSE(Window->comboUnten.Enabled());
    // Should one of them reach the window anyway:
    for (int choice : {2, 4, 6, 7}) {
        Responder.AnswerButton("OK");
        // The box may hold fewer entries than the choice number, so the index is limited to the
        // last one. The choice itself is passed on unchanged in the next call.
        Window->comboUnten.SetItemIndex(
            std::min(choice, static_cast<int>(Window->comboUnten.Items().size()) - 1));
        Window->ApplyLowerChoice(choice);
        // A refused choice falls back to entry 0, the list alone, so the box never shows a layout
        // that is not there.
        EXPECT_EQ(Window->comboUnten.ItemIndex(), 0) << choice;
        EXPECT_FALSE(Window->paneluntenrechts.Visible()) << choice;
    }
    const auto texts = Responder.Texts();
    // Four refusals must give exactly four messages, one for each choice.
    ASSERT_EQ(texts.size(), 4u);
    for (const std::string& t : texts)
        EXPECT_EQ(t, "gew\xFCnschte Aufteilung im LogCheck-Modul nicht verf\xFCgbar.");
    // The map is allowed.
    Choose(3);
    EXPECT_TRUE(Window->paneluntenrechts.Visible());
}

TEST_F(TEntryLayoutTest, NothingBelowTwiceIsTheSameAsOnce) {
    Create(1);
    Sized(1000, 760);
    Choose(5);
    EXPECT_FALSE(Window->panelUnten.Visible());
    EXPECT_EQ(Window->ClientHeight(), Window->panelOben.Height());
    // Choice 5 is stored as 6, so the byte is one above the index in the box.
    EXPECT_EQ(Proj()[4836], 6);
    // 99 is only a marker: if the second choice stored anything, it would be overwritten.
    Proj()[4836] = 99;
    Choose(5);
    EXPECT_EQ(Window->ClientHeight(), Window->panelOben.Height());
    EXPECT_EQ(Proj()[4836], 99) << "stored only the first time";
    // Back to the list: the height before is restored.
    Choose(0);
    EXPECT_TRUE(Window->panelUnten.Visible());
    // The height is noted before the window shrinks. Had the second choice noted it again, the
    // window would now return to the height of the upper panel instead of 760.
    EXPECT_EQ(Window->ClientHeight(), 760);
}

TEST_F(TEntryLayoutTest, ChosenLowerAreaComesBackAtTheNextOpening) {
    // The choice is carried over only with this option on, so it is set before the first window
    // opens.
    RememberWindowSettingsOption = true;
    Create(1);
    Choose(3);
    // Destroying the window is the closing here; the next Create has to find the choice without
    // any help from the old window.
    Window.reset();
    Create(1);
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 3);
    EXPECT_TRUE(Window->panelUntenrechtsKarte.Visible());
    // "unten nichts" is not what a new window starts with.
    Choose(5);
    Window.reset();
    Create(1);
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 0);
}

TEST_F(TEntryLayoutTest, LowerAreaChoicesKeepTheTypedEntry) {
    Create(1);
    Sized(900);
    Window->ecall.SetText("DL1ABC");
    Window->ename.SetText("Hans");
    Window->eremarks.SetText("tnx");
    // All eight choices are passed through. 5 comes just before 0, so the way back from the hidden
    // lower area is tested too.
    for (int choice : {1, 2, 3, 4, 6, 7, 5, 0}) {
        Choose(choice);
        EXPECT_EQ(Window->ecall.Text(), "DL1ABC") << choice;
        EXPECT_EQ(Window->ename.Text(), "Hans") << choice;
        EXPECT_EQ(Window->eremarks.Text(), "tnx") << choice;
    }
}

TEST_F(TEntryLayoutTest, PagesInTheLowerRightAndBackBesideTheEntry) {
    Create(1);
    Sized(900);
    EXPECT_FALSE(Window->pControlWeitere.Visible()) << "too narrow beside the entry";
    // Stops the test before entry 7 is read from a list that might be shorter.
    ASSERT_EQ(Window->comboUnten.Items().size(), 8u);
    EXPECT_EQ(Window->comboUnten.Items()[7], "QSO-Zusatzfenster");
    Choose(7);
    Window->FormResize(Window.get());
    EXPECT_TRUE(Window->pControlWeitere.Visible());
    // The same page control is moved to another parent, not copied, so there is one set of fields
    // and the typed contents go with it.
    EXPECT_EQ(Window->pControlWeitere.Handle()->parentWidget(), Window->paneluntenrechts.Handle());
    EXPECT_EQ(Window->pControlWeitere.Width(), 230);
    // The pages keep a width of 230 and stand at the right edge, so their left edge plus 230 is
    // the panel's width.
    EXPECT_EQ(Window->pControlWeitere.Left() + 230, Window->paneluntenrechts.Width());
    Choose(0);
    Window->FormResize(Window.get());
    EXPECT_FALSE(Window->pControlWeitere.Visible());
    // At a width of 900 the pages are hidden again, but they must still return to the upper panel,
    // or a wider window would show them in the wrong place.
    EXPECT_EQ(Window->pControlWeitere.Handle()->parentWidget(), Window->panelOben.Handle());
}

TEST_F(TEntryLayoutTest, CountLabelNeverLiesUnderTheListButtons) {
    Create(1);
    Show();
    // 0 gives the list the whole width and 3 leaves it only the part beside the map, so the same
    // window widths test the bar with much and with little room.
    for (int choice : {0, 3}) {
        Choose(choice);
        for (int width : {700, 800, 900, 1000, 1200, 1400}) {
            Sized(width);
            const TButton& first = Window->btnLogbuchNeu;
            if (Window->lLogEintraege.Visible() && first.Visible()) {
                // The label may touch the first button but not pass under it. The count is allowed
                // two more pixels.
                EXPECT_LE(Window->lLogEintraege.Left() + Window->lLogEintraege.Width(), first.Left())
                    << width << " " << choice;
                EXPECT_LE(Window->lLogbucheintraege.Left() + Window->lLogbucheintraege.Width(),
                          first.Left() + 2)
                    << width << " " << choice;
            } else {
                // Without room the count stands in the list's caption.
                EXPECT_NE(Window->lLogbuchCaption.Caption().find(" QSO"), std::string::npos)
                    << width << " " << choice;
            }
            // No button of the bar starts left of the lexicon button's end.
            for (const TButton* b : {&Window->btnLogbuchNeu, &Window->btnLogbuchEingang,
                                     &Window->btnLogbuchAendern, &Window->btnLogbuchLoeschen})
                if (b->Visible()) {
                    // 57 is where the lexicon button ends, so buttons pushed left on a narrow bar
                    // must stop there.
                    EXPECT_GE(b->Left(), 57) << width << " " << choice;
                }
        }
    }
    // Very narrow: the small buttons take over, without "Neu".
    Choose(3);
    Sized(640);
    // Whether the bar is already too narrow at 640 is left open; the small buttons are required
    // only when "Neu" is gone.
    if (!Window->btnLogbuchNeu.Visible()) {
        EXPECT_TRUE(Window->panelLogbuchKlein.Visible());
        EXPECT_TRUE(Window->btnKleinAendern.Visible());
    }
}

TEST_F(TEntryLayoutTest, ClockShowsTheWorkedStationsTime) {
    Create(1);
    const std::string caption = Window->Caption();
    EXPECT_NE(caption.find("13.12.2026"), std::string::npos);
    EXPECT_NE(caption.find("23:58 UTC"), std::string::npos);
    // The timer's handler is called by hand, so the test does not have to wait for a tick.
    Window->UTCTimerTimer(nullptr);
    EXPECT_EQ(Window->lLocal.Caption(), "") << "no offset known";
    Window->State.DxLocalTimeOffset = 2;
    Window->UTCTimerTimer(nullptr);
    // The clock stands at 23:58 UTC, so +2 hours passes midnight and gives 01:58. With -5 it stays
    // on the same day at 18:58.
    EXPECT_EQ(Window->lLocal.Caption(), "01:58");
    Window->State.DxLocalTimeOffset = -5;
    Window->UTCTimerTimer(nullptr);
    EXPECT_EQ(Window->lLocal.Caption(), "18:58");
    // 100 lies outside any real offset and stands for an unknown one, so the label has to be
    // emptied.
    Window->State.DxLocalTimeOffset = 100;
    Window->UTCTimerTimer(nullptr);
    EXPECT_EQ(Window->lLocal.Caption(), "") << "the time of the QSO before does not stay";
}

TEST_F(TEntryLayoutTest, CompactLayoutShowsTheLocalTimeInItsPanel) {
    Proj()[4226] = 1;
    Create(1);
    Window->State.DxLocalTimeOffset = 3;
    Window->State.DxCountryKey = "UA";
    Window->panelKleinLandInfo.SetVisible(true);
    Window->UTCTimerTimer(nullptr);
    // 23:58 plus 3 hours is 02:58 on the next day. The same time appears in the small panel and in
    // the country information, where the offset is written out beside it.
    EXPECT_EQ(Window->panelLocal.Caption(), "GSt.:02:58");
    EXPECT_EQ(Window->llandinfo10.Caption(), "Ortszeit: UTC+3 =");
    EXPECT_EQ(Window->llandinfo11.Caption(), "02:58");
}

TEST_F(TEntryLayoutTest, MaritimeMobileWithoutAFlagShowsItsOwnFlag) {
    // Static, so the lambda can write to it without a capture. -1 is no flag number, so a hook
    // that was never called would be noticed.
    static int32_t drawn = -1;
    TLogEingabeZX::DrawFlagHook = [](TLogEingabeZX&, int32_t number) { drawn = number; };
    Create(1);
    Window->btnLEFlaggeKleinClick(nullptr);
    Window->SetEntryField(2, "DL1ABC/MM");
    Window->UpdateFlagPanel();
    EXPECT_EQ(drawn, 10002);
    Window->SetEntryField(2, "DL1ABC/P");
    Window->UpdateFlagPanel();
    EXPECT_EQ(drawn, 10000);
    // The hook belongs to the class and not to the window, so it must be taken off or later tests
    // would draw into this variable.
    TLogEingabeZX::DrawFlagHook = nullptr;
}

TEST_F(TEntryLayoutTest, LayoutsPlaceTheirControlsInsideTheWindow) {
    // Every visible control of the entry area ends inside it, at each size and layout.
    for (uint8_t variant : {0, 1, 2}) {
        // The byte is set before Create because the window takes its layout from it when it is
        // built.
        Proj()[4226] = variant;
        Create(1);
        for (int width : {800, 1000, 1400}) {
            Sized(width);
            for (TControl* c : Window->Components()) {
                // Only visible controls lying directly on the panel are measured, because Left
                // counts from the parent and would mean something else for deeper ones.
                if (c->Parent() != &Window->panelEditor || !c->Visible()) continue;
                // One pixel beyond the edge is allowed.
                EXPECT_LE(c->Left() + c->Width(), Window->panelEditor.Width() + 1)
                    << c->Name() << " variant " << int(variant) << " width " << width;
            }
        }
        // The window goes before the next variant is set, so that each layout is built from the
        // start.
        Window.reset();
    }
}

TEST(EntryLayoutRules, ListColumnsKeepTheRoomOfTheirTitles) {
    // Titles are separated by semicolons and columns count from 1. The room is the title's length
    // plus one character: "Call" needs (4 + 1) * 8 = 40, "Freq1" 48 and "Locator" 64. A wider
    // stored width such as 100 wins.
    const std::string header = "   ;Call      ;Freq1 ;KM   ;Locator;";
    EXPECT_EQ(LowerListColumnWidth(header, 1, 20, 20), 20) << "the flag column has no title";
    EXPECT_EQ(LowerListColumnWidth(header, 2, 30, 8), 40) << "padding blanks do not count";
    EXPECT_EQ(LowerListColumnWidth(header, 3, 35, 8), 48) << "\"14,074\" is not cut to \"14,07\"";
    EXPECT_EQ(LowerListColumnWidth(header, 4, 100, 8), 100) << "a wider stored width stays";
    EXPECT_EQ(LowerListColumnWidth(header, 5, 40, 8), 64);
    EXPECT_EQ(LowerListColumnWidth(header, 6, 40, 8), 40) << "no such title";
    EXPECT_EQ(LowerListColumnWidth(header, 3, 0, 8), 0) << "unsized columns stay the list's";
}

TEST_F(TEntryLayoutTest, PagesInTheLowerRightAreCompactedOnLowScreensOnly) {
    for (int screenHeight : {600, 768}) {
        // Set before Create, so the window is built with this screen height in force.
        SetScreenSize(1024, screenHeight);
        Create(1);
        Sized(900);
        // The designed places are read before the pages move, so both the uncompacted case and the
        // way back can be compared with them.
        const int noteTop = Window->memoCallNotiz.Top();
        const int logTop = Window->eL1.Top();
        Choose(7);
        const bool compact = screenHeight <= 600;
        ASSERT_TRUE(Window->PagesInLowerRight);
        EXPECT_EQ(Window->PagesCompacted, compact) << screenHeight;
        EXPECT_EQ(Window->eExCall2.Visible(), !compact) << screenHeight;
        EXPECT_EQ(Window->lEMail.Visible(), !compact) << screenHeight;
        EXPECT_EQ(Window->eCBBirth.Visible(), !compact) << screenHeight;
        if (compact) {
            // The field moves up into the row of the hidden one, which is where the room is
            // gained.
            EXPECT_EQ(Window->eWeitere.Top(), Window->eExCall2.Top());
            // The note starts at 118 and is 69 high, so it ends at 187 and leaves 16 pixels above
            // the button at 203.
            EXPECT_EQ(Window->memoCallNotiz.Top(), 118);
            EXPECT_EQ(Window->memoCallNotiz.Height(), 69);
            EXPECT_EQ(Window->btnSaveNotizen.Top(), 203);
            EXPECT_EQ(Window->eMyStnBem.Height(), 59);
            EXPECT_EQ(Window->btnSaveEigDaten.Top(), 203);
            for (int i = 0; i < 6; ++i) {
                TkdEdit* logs[] = {&Window->eL1, &Window->eL2, &Window->eL3,
                                   &Window->eL4, &Window->eL5, &Window->eL6};
                // The six fields stand 20 pixels apart, from 90 for the first to 190 for the last.
                EXPECT_EQ(logs[i]->Top(), 90 + 20 * i);
            }
        } else {
            EXPECT_EQ(Window->memoCallNotiz.Top(), noteTop);
        }
        // Back beside the entry area the pages take their designed places.
        Choose(0);
        EXPECT_TRUE(Window->eExCall2.Visible());
        EXPECT_EQ(Window->memoCallNotiz.Top(), noteTop);
        EXPECT_EQ(Window->eL1.Top(), logTop);
        Window.reset();
    }
    SetScreenSize(0, 0);
}

TEST_F(TEntryLayoutTest, StatisticsMoveOntoThePageAndBack) {
    Create(1);
    Sized(1400);
    // The statistics can move only onto pages that are shown, so the test needs the wide window of
    // 1400.
    ASSERT_TRUE(Window->pControlWeitere.Visible());
    Choose(1);
    EXPECT_TRUE(Window->paneluntenrechtsstat.Visible());
    EXPECT_FALSE(Window->btnLEStats.Visible());
    Window->pControlWeitere.SetActivePage(&Window->tabStat);
    EXPECT_TRUE(Window->btnweitereStatanzeigen.Visible());
    Window->btnweitereStatanzeigen.Click();
    EXPECT_TRUE(Window->StatOnPage);
    // The panel itself changes its parent, so it must lie inside the page's client area and not
    // beside it.
    EXPECT_EQ(Window->paneluntenrechtsstat.Handle()->parentWidget(), Window->panelStatSeite.ClientHandle());
    EXPECT_EQ(Window->pControlWeitere.ActivePage(), &Window->tabStat);
    EXPECT_TRUE(Window->paneluntenrechtsstat.Visible());
    EXPECT_TRUE(Window->btnweiterestatverbergen.Visible());
    // The two buttons take turns: the one that shows is hidden while the statistics are on the
    // page, and the one that hides appears.
    EXPECT_FALSE(Window->btnweitereStatanzeigen.Visible());
    // "Log & Statistik" gave way to "nur Logbuch"; Alt+S is hidden.
    EXPECT_EQ(Window->comboUnten.ItemIndex(), 0);
    EXPECT_FALSE(Window->btnLEStats.Visible());
    // A resize keeps the panel on the page.
    Sized(1300);
    EXPECT_TRUE(Window->paneluntenrechtsstat.Visible());
    // The resize must take its width from the page and not from the lower right, where the panel
    // no longer lies.
    EXPECT_EQ(Window->paneluntenrechtsstat.Width(), Window->panelStatSeite.Width());
    Window->btnweiterestatverbergen.Click();
    EXPECT_FALSE(Window->StatOnPage);
    // Hiding takes the whole tab away. The panel returns to its old parent but stays invisible
    // there until "Log & Statistik" is chosen.
    EXPECT_FALSE(Window->tabStat.TabVisible());
    EXPECT_FALSE(Window->paneluntenrechtsstat.Visible());
    EXPECT_TRUE(Window->btnLEStats.Visible());
    EXPECT_EQ(Window->paneluntenrechtsstat.Handle()->parentWidget(), Window->paneluntenrechts.ClientHandle());
    // "Log & Statistik" shows it in the lower right again.
    Choose(1);
    EXPECT_TRUE(Window->paneluntenrechtsstat.Visible());
}

TEST_F(TEntryLayoutTest, FlagPropertiesOpenTheFlagWindowOnlyForAnEntityWithAFlag) {
    // Static for the lambda's sake. 0 means that the window was not asked for, which works because
    // entity 0 must never open it.
    static int32_t asked = 0;
    TLogEingabeZX::FlagWindowHook = [](TLogEingabeZX&, int32_t entity) {
        asked = entity;
        return true;
    };
    Create(1);
    ASSERT_NE(PopupMenuOf(Window->panelKleinFlagge), nullptr);
    // The entry is used through its pointer further down, so the test stops here if the menu does
    // not have it.
    ASSERT_NE(Window->fmFlagge.Find("Eigenschaften"), nullptr);
    // QVFD numbers its records itself: the first flag added is entity 1's.
    TPrefixRecord entity{};
    entity.EntityNumber = 1;
    Window->SetMainPrefixRecord(entity);
    Window->fmFlagge.Find("Eigenschaften")->Click();
    EXPECT_EQ(asked, 0) << "no flag record of the entity";
    ASSERT_TRUE(OpenFlagDFile());
    FlagDFile->ClearRecord();
    // The record has a variable length, which has to be set before it is added.
    FlagDFile->SetVarRecLength(120);
    FlagDFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    Window->fmFlagge.Find("Eigenschaften")->Click();
    EXPECT_EQ(asked, 1);
    // Entity 0 (nothing resolved) never asks.
    asked = 0;
    Window->SetMainPrefixRecord(TPrefixRecord{});
    Window->fmFlagge.Find("Eigenschaften")->Click();
    EXPECT_EQ(asked, 0);
    // The flag file was opened by this test and not by the window, so it is closed here as well.
    CloseFlagDFile();
    TLogEingabeZX::FlagWindowHook = nullptr;
}
