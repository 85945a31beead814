// The statistics window: the band and mode boxes, the menu from the overview rows, counting through
// the statistics file, the matrix overview's cells, the diagram and Esc.
#include "stats/statistiken.h"

#include "platform/vcl/keys.h"
#include "engine/opstring.h"
#include "tests/stats/stat_logbook_fixture.h"
#include "tests/support/prefix_records.h"

#include <algorithm>

namespace {

// Adds direct access to the project's bytes and a one-entity prefix table to the logbook fixture.
// The tests drive a real window and its handlers.
class TStatistikenTest : public TStatLogbookTest {
protected:
    void TearDown() override {
        // The windows are locals of the test bodies; the global pointer has to be cleared once
        // they are gone.
        CurrentStatisticsWindow = nullptr;
        TStatLogbookTest::TearDown();
    }
    // A reference into the raw project record, so a test can check what the window stored there.
    // The offset counts from the start of the record and is not checked.
    static uint8_t& Byte(int offset) { return reinterpret_cast<uint8_t*>(CurrentProject)[offset]; }
    // DXCC counts only entities of the prefix table.
    static void PrefixTableWithDl() {
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO40");
        ClosePrefixFile();
    }
};

TEST_F(TStatistikenTest, SelectionRulesKeepAllTickedWhenNothingElseIs) {
    struct TStep {
        int Index;
        bool Checked;
        bool AllBands;
        int TickedBands;
    };
    // One selection runs through all the steps, so each step starts from the result of the one
    // before. Their order matters.
    TStatSelection s;
    const TStep steps[] = {
        {13, true, false, 1},                       // 20 m ticked: "alle" cleared
        {15, true, false, 2},                       // 40 m as well
        {13, false, false, 1},                      // 20 m cleared
        {15, false, true, 0},                       // the last band cleared: "alle" again
        {3, true, false, 1},   {19, true, true, 0}, // "alle" ticked clears every band
        {19, false, true, 0}, // "alle" cleared with no band ticked: ticked again at once
    };
    for (const TStep& step : steps) {
        // Indexes 0 to 18 are single bands, 19 is "alle" for the bands, and the modes start at 20.
        ApplyStatSelectionRule(s, step.Index, step.Checked);
        EXPECT_EQ(s.AllBands, step.AllBands) << step.Index;
        EXPECT_EQ(std::count(s.Bands.begin(), s.Bands.end(), true), step.TickedBands) << step.Index;
    }
    // The mode boxes follow the same rule: ticking the first one clears "all modes" and sets mode
    // flag 0.
    ApplyStatSelectionRule(s, 20, true);
    EXPECT_FALSE(s.AllModes);
    EXPECT_EQ(StatSelectionModeFlags(s)[0], 1);
    // Empty flags therefore mean "no restriction", not "nothing selected".
    EXPECT_EQ(StatSelectionBandFlags(s), TStatBandFlags{}) << "all bands: no flag";
}

TEST_F(TStatistikenTest, BoxesResetTheCountsAndTheMenuFollowsTheOverviewRows) {
    PrefixTableWithDl();
    TQso q;
    // Marks the contact as confirmed, so that the confirmed label has something to count as well.
    q.Qsl = "J";
    AddCounted(q);
    TStatistiken w(nullptr);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_TRUE(w.MenueLabels[i]->Visible()) << "no overview byte set: every entry, " << i;
    w.ShowKind(StatDxcc);
    w.btnZaehlenClick(&w.btnZaehlen);
    EXPECT_EQ(TrimWhite(w.lGearbeitet.Caption()), "1");
    EXPECT_EQ(TrimWhite(w.lBestaetigt.Caption()), "1");
    // Changing a box does not count again. The labels fall back to a plain "0", since the old
    // counts no longer match the selection.
    w.cbBand[13]->SetChecked(true); // 20 m
    EXPECT_EQ(w.lGearbeitet.Caption(), "0");
    EXPECT_FALSE(w.cbBand[19]->Checked());
    w.cbBand[13]->SetChecked(false);
    EXPECT_TRUE(w.cbBand[19]->Checked()) << "the last band cleared ticks \"   alle\"";

    // With no byte set every entry shows. Clearing one row must hide that entry alone and not turn
    // the rule round for the others.
    w.cbUebersicht[1]->SetChecked(false); // DOK
    EXPECT_FALSE(w.MenueLabels[1]->Visible());
    EXPECT_TRUE(w.MenueLabels[0]->Visible());
}

TEST_F(TStatistikenTest, ClosingStoresTheOverviewRowsAndOnlyTickedKindsAppear) {
    {
        // The block ends the window's life, and its closing is what writes the rows into the
        // project.
        TStatistiken w(nullptr);
        w.cbUebersicht[2]->SetChecked(false); // WAE
    }
    // The cleared row is stored as 0, while a byte left ticked holds 0xFF.
    EXPECT_EQ(Byte(10933), 0);
    EXPECT_EQ(Byte(10923), 0xFF);
    // A new window reads the stored rows. As some bytes are now set, a zero byte hides its entry
    // instead of meaning "show everything".
    TStatistiken again(nullptr);
    EXPECT_FALSE(again.MenueLabels[2]->Visible());
    EXPECT_FALSE(again.cbUebersicht[2]->Checked());
    EXPECT_TRUE(again.MenueLabels[0]->Visible());
}

TEST_F(TStatistikenTest, OverviewCountsEveryKindAndEscAsks) {
    PrefixTableWithDl();
    TQso q;
    // One contact feeds several kinds at once: its entity counts for DXCC, its locator for the
    // locator row.
    q.Locator = "JO62QM";
    AddCounted(q);
    TStatistiken w(nullptr);
    w.ShowKind(StatOverview);
    EXPECT_TRUE(w.panelUebersicht.Visible());
    EXPECT_FALSE(w.panelButtons.Visible());
    // The overview's button shares its handler with the button of the single kinds.
    w.btnZaehlenClick(&w.btnUeZaehlen);
    EXPECT_EQ(TrimWhite(w.lUeGearbeitet[0]->Caption()), "1") << "DXCC";
    EXPECT_EQ(TrimWhite(w.lUeGearbeitet[8]->Caption()), "1") << "locator";
    // The answer has to be ready before the key is sent, because the handler asks at once.
    Responder.AnswerButton("&Nein");
    uint16_t key = VK_ESCAPE;
    w.FormKeyDown(&w, key, 0);
    // Still 0 after "no": the window stays open.
    EXPECT_EQ(w.ModalResult(), 0);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Statistik verlassen?"});
}

TEST_F(TStatistikenTest, MatrixOverviewHasButtonsOnlyInWorkedCells) {
    AddStat('X', "DL", 'a', 'c', 1, 1);
    // The total over all bands and modes, which goes with the band record above; 'z' stands for
    // "all" in both fields.
    AddStat('X', "DL", 'z', 'z', 1, 1);
    TStatistiken w(nullptr);
    w.ShowKind(StatDxcc);
    EXPECT_TRUE(w.btnMatrix.Visible());
    w.ShowMatrixOverview();
    EXPECT_TRUE(w.panelMatrixUebersicht.Visible());
    // 12 rows of 5 columns; the last selector, (12, 5), is "alle" with Mixed.
    EXPECT_EQ(w.MatrixCells().size(), 60u);
    // 40 m CW, 40 m Mixed, "alle" CW, "alle" Mixed.
    std::vector<int> selectors;
    for (const auto& b : w.MatrixCellButtons())
        selectors.push_back(b->Tag());
    // A single contact on 40 m CW fills four cells: its own, Mixed on the same band, and both
    // again in the "alle" row. The buttons come row by row.
    EXPECT_EQ(selectors, (std::vector<int>{MatrixSelector(3, 1), MatrixSelector(3, 5), MatrixSelector(12, 1),
                                           MatrixSelector(12, 5)}));
    w.MatrixCellButtons()[0]->Click();
    EXPECT_TRUE(w.panelMatrix.Visible());
    EXPECT_EQ(w.lTitel.Caption(), "DXCC-Matrix [CW-40m]");
    // Ending a matrix opened from a cell leads back to the overview and not to the count view.
    w.btnDOKMatrixEndeClick(&w);
    EXPECT_TRUE(w.panelMatrixUebersicht.Visible());
    w.ShowKind(StatIota);
    EXPECT_FALSE(w.btnMatrix.Visible());
}

TEST_F(TStatistikenTest, DiagramShowsAPairPerWorkedBand) {
    // A different zone for each band, each with its band record and its total, so three bands are
    // worked and the pair for all bands has a count too.
    for (char band : {'c', 'e', 'i'}) {
        AddStat('W', std::string("1") + band, 'a', band, 1, 0);
        AddStat('W', std::string("1") + band, 'z', 'z', 1, 0);
    }
    TStatistiken w(nullptr);
    w.ShowKind(StatCqZone);
    // The diagram is filled through this global pointer, so it must be set before the click.
    CurrentStatisticsWindow = &w;
    w.btnStatDiagrammClick(&w);
    int shown = 0;
    // The width is divided into 14 units. A bar is one unit wide and a new pair starts every three
    // units, so four pairs start at 1, 4, 7 and 10.
    int u = w.panelDiagramm.Width() / 14;
    std::vector<int> lefts;
    // Goes through all 20 pairs, since the shown ones keep their band's index and are not moved to
    // the front.
    for (int i = 0; i < 20; ++i) {
        const TBandDiagramPair p = w.DiagramPair(i);
        if (p.Worked->Visible()) {
            ++shown;
            lefts.push_back(p.Worked->Left());
            EXPECT_EQ(p.Worked->Width(), u);
        }
    }
    EXPECT_EQ(shown, 4) << "all bands and three bands";
    EXPECT_EQ(lefts, (std::vector<int>{u, 4 * u, 7 * u, 10 * u}));
    // The literal is split because "c" is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(w.btnStatZurueck.Caption(), "Zur\xFC"
                                          "ck");
    // The same button has two roles: in the full-size diagram it goes back to the count view, and
    // there it closes the window.
    w.btnStatZurueckClick(&w);
    EXPECT_EQ(w.btnStatZurueck.Caption(), "Schlie\xDF"
                                          "en");
    EXPECT_TRUE(w.panelZaehlen.Visible());
}

} // namespace

namespace {

TEST_F(TStatistikenTest, LongDxccMatrixScrollsAndTheShortDokMatrixDoesNot) {
    ASSERT_TRUE(OpenPrefixFile());
    // 300 entities: the left block of 200 rows is far longer than the window.
    for (int i = 0; i < 300; ++i) {
        // Q100 to Q399: equal length and no duplicates.
        const std::string prefix = "Q" + std::to_string(100 + i);
        AddPrefixRecord(prefix, prefix, "Land " + std::to_string(i), "14", "28", "EU", "JO40");
        // The mark is set in the buffer of the record just added and then written back, so this
        // must happen before the next entity is added.
        PrefixBuffer->ClassMark = 'H';
        PrefixFile->UpdateRecord();
    }
    ClosePrefixFile();
    AddStat('X', "Q101", 'a', 'c', 1, 1);
    AddStat('X', "Q101", 'z', 'z', 1, 1);
    TStatistiken w(nullptr);
    w.SetClientSize(1000, 700);
    w.ShowKind(StatDxcc);
    w.ShowMatrix(MatrixSelector(12, 5));
    ASSERT_TRUE(w.panelMatrix.Visible());
    EXPECT_TRUE(w.sbMatrix.Visible());
    // 200 rows of 14 pixels come to 2800, and the range has to be larger still.
    EXPECT_GT(w.sbMatrix.Max(), 200 * 14);
    EXPECT_EQ(w.MatrixScrollOffset(), 0);
    // The operator drags the bar: the paint offset follows, within the range.
    w.sbMatrix.Scroll(scTrack, 500);
    EXPECT_EQ(w.MatrixScrollOffset(), 500);
    EXPECT_EQ(w.sbMatrix.Position(), 500);
    // Far beyond the end: the offset stops at the maximum, so the matrix cannot be scrolled out of
    // view.
    w.sbMatrix.Scroll(scTrack, 1000000);
    EXPECT_EQ(w.MatrixScrollOffset(), w.sbMatrix.Max());
    // A new matrix starts at the top again.
    w.ShowMatrix(MatrixSelector(3, 1));
    EXPECT_EQ(w.MatrixScrollOffset(), 0);
    // A taller window needs less scrolling.
    const int range = w.sbMatrix.Max();
    w.SetClientSize(1000, 900);
    // Called directly, so the check does not depend on the size change reaching the handler by
    // itself.
    w.FormResize(&w);
    EXPECT_LT(w.sbMatrix.Max(), range);
}

} // namespace

namespace {

// The views in place of the lower text: shown by the links, remembered for the next kind, hidden
// again by their own link; a full-size view clears them; small windows and the classic layout have
// none.
class TStatInPlaceTest : public TStatistikenTest {
protected:
    void SetUp() override {
        TStatistikenTest::SetUp();
        // The options are global and the links change them, so each test starts with all views off
        // and puts the old values back afterwards.
        SavedOptions = StatViewOptions;
        SavedColoured = ColouredLayoutOption;
        StatViewOptions = {};
        ColouredLayoutOption = true;
    }
    void TearDown() override {
        StatViewOptions = SavedOptions;
        ColouredLayoutOption = SavedColoured;
        TStatistikenTest::TearDown();
    }
    // Entry 0 is set by the diagram in place, entry 2 by the list.
    std::array<bool, 3> SavedOptions{};
    bool SavedColoured = true;
};

TEST_F(TStatInPlaceTest, ADiagramInPlaceComesBackWithTheNextKindUntilItIsHidden) {
    AddStat('W', "14", 'a', 'i', 1, 0);
    TStatistiken w(nullptr);
    w.ShowKind(StatCqZone);
    EXPECT_TRUE(w.panelUntenText.Visible());
    EXPECT_FALSE(w.lZeigeKarte.Visible()) << "CQ zones have no map";
    // The text lies inside the count panel, while the diagram is placed in the window. Adding both
    // offsets gives window coordinates; they are taken before the click hides the text.
    const int left = w.panelZaehlen.Left() + w.panelUntenText.Left();
    const int top = w.panelZaehlen.Top() + w.panelUntenText.Top();
    w.lZeigeDiagramm.Click();
    ASSERT_TRUE(w.DiagramInPlace());
    EXPECT_TRUE(w.panelZaehlen.Visible()) << "the count view stays";
    EXPECT_FALSE(w.panelUntenText.Visible());
    EXPECT_EQ(w.panelDiagramm.Left(), left);
    EXPECT_EQ(w.panelDiagramm.Top(), top);
    EXPECT_EQ(w.panelDiagramm.Width(), w.panelZaehlen.Width());
    EXPECT_EQ(w.panelDiagramm.Top() + w.panelDiagramm.Height(), w.panelButtons.Top() - 20);
    EXPECT_TRUE(w.lDiagrammverbergen.Visible());
    EXPECT_TRUE(StatViewOptions[0]);
    // Contrast with the full-size diagram, where this button changes to "back".
    EXPECT_EQ(w.btnStatZurueck.Caption(), "Schlie\xDF"
                                          "en")
        << "in place the bar keeps its buttons";

    w.ShowKind(StatIota);
    EXPECT_TRUE(w.DiagramInPlace()) << "remembered for the next kind";
    w.lDiagrammverbergen.Click();
    EXPECT_FALSE(w.DiagramInPlace());
    EXPECT_FALSE(w.panelDiagramm.Visible());
    EXPECT_TRUE(w.panelUntenText.Visible());
    EXPECT_FALSE(StatViewOptions[0]);
    // Hiding is remembered as well: returning to the kind where the diagram was first shown does
    // not bring it back.
    w.ShowKind(StatCqZone);
    EXPECT_FALSE(w.DiagramInPlace());
    EXPECT_TRUE(w.lZeigeKarte.Visible() == false);
    w.ShowKind(StatDxcc);
    EXPECT_TRUE(w.lZeigeKarte.Visible());
}

TEST_F(TStatInPlaceTest, AListInPlaceHasNoBarsAndTheFullListClearsIt) {
    AddStat('W', "14", 'a', 'i', 1, 0);
    TStatistiken w(nullptr);
    w.ShowKind(StatCqZone);
    const int left = w.panelZaehlen.Left() + w.panelUntenText.Left();
    const int top = w.panelZaehlen.Top() + w.panelUntenText.Top();
    w.lZeigeListe.Click();
    ASSERT_TRUE(w.ListInPlace());
    EXPECT_TRUE(w.panelListe.Visible());
    EXPECT_FALSE(w.panelListeButtons.Visible());
    // The list is set 4 further left and 20 higher than the text it replaces, and ends 40 above
    // the button bar.
    EXPECT_EQ(w.panelListe.Left(), left - 4);
    EXPECT_EQ(w.panelListe.Top(), top - 20);
    EXPECT_EQ(w.panelListe.Top() + w.panelListe.Height(), w.panelButtons.Top() - 40);
    EXPECT_EQ(w.lTitel.Caption(), "CQ-Zonen - Statistiken") << "the count view keeps its title";
    EXPECT_TRUE(StatViewOptions[2]);

    // The full list uses the same panel. It therefore stays visible while the count view goes and
    // the list's own buttons appear.
    w.btnStandard.Click();
    EXPECT_FALSE(w.ListInPlace());
    EXPECT_FALSE(w.panelZaehlen.Visible());
    EXPECT_TRUE(w.panelListe.Visible());
    EXPECT_TRUE(w.panelListeButtons.Visible());
    EXPECT_FALSE(w.lListeverbergen.Visible());
}

TEST_F(TStatInPlaceTest, SmallWindowsAndTheClassicLayoutShowNoViewInPlace) {
    // All three views are asked for, so their absence below can only come from the layout.
    StatViewOptions = {true, true, true};
    TStatistiken w(nullptr);
    w.SetClientSize(1000, 600);
    w.ShowKind(StatCqZone);
    EXPECT_TRUE(w.CompactLayout());
    EXPECT_FALSE(w.panelUntenText.Visible());
    EXPECT_FALSE(w.DiagramInPlace() || w.ListInPlace() || w.MapInPlace());

    // Set before the second window is made, so that this window is built in the classic layout.
    ColouredLayoutOption = false;
    TStatistiken classic(nullptr);
    classic.ShowKind(StatCqZone);
    EXPECT_TRUE(classic.panelUntenText.Visible());
    EXPECT_FALSE(classic.lZeigeDiagramm.Visible());
    EXPECT_FALSE(classic.DiagramInPlace() || classic.ListInPlace() || classic.MapInPlace());
}

} // namespace
