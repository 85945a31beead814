// The statistics map's layout: "Welt"/"Europa" below the map (classic) or in the button bar
// (coloured), a new drawing when the window changes its size, and the US states on the world map
// around the United States.
#include "maps/atlasstats.h"
#include "maps/statkarte.h"

#include "core/settings.h"
#include "tests/stats/stat_logbook_fixture.h"
#include "tests/support/prefix_records.h"

#include <map>
#include <set>

namespace {

// Edges that only touch do not overlap: a control ending at 10 and one starting at 10 are clear of
// each other. Both positions must be relative to the same parent.
bool Overlap(const TControl& a, const TControl& b) {
    return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width() &&
           a.Top() < b.Top() + b.Height() && b.Top() < a.Top() + a.Height();
}

TEST(StatMapUsStates, EveryStateHasACentreInsideTheUsRegion) {
    std::set<std::string> positions, centres;
    for (const auto& p : UsStateMapPositions)
        positions.insert(p.Code);
    for (const auto& c : UsStateCentres)
        centres.insert(c.Code);
    // Comparing the sets works in both directions: a state missing from either table fails.
    EXPECT_EQ(centres, positions) << "the same 50 states as the marker table";
    EXPECT_TRUE(UsStateCentreLocator("XX").empty());
    EXPECT_TRUE(UsStateCentreLocator("").empty());
    // Texas's centre (99.3 W, 31.5 N) lies in square EM01.
    EXPECT_EQ(UsStateCentreLocator("TX").substr(0, 4), "EM01");
    // A wide, a tall and a very flat area, so that width and height each get to limit the zoom.
    for (const auto& [w, h] : {std::pair{900, 500}, std::pair{400, 500}, std::pair{1200, 300}}) {
        TStatMapEurope e;
        ASSERT_TRUE(StatMapRegionZoom(w, h, StatMapUsWest, StatMapUsEast, StatMapUsNorth, StatMapUsSouth, e));
        EXPECT_LE(e.Zoom, 0.5);
        for (const auto& c : UsStateCentres) {
            int32_t x = 0, y = 0;
            QsoMarkerWorldPoint(c.Lon, c.Lat, e.Zoom, e.ScrollX, e.ScrollY, x, y);
            // Zero is inside, the width and height are not, as with pixel positions.
            EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << c.Code << " in " << w << "x" << h;
        }
        // London and Tokyo lie outside (a very wide area shows more than the US).
        if (w > 2 * h) continue;
        // Only 1200x300 is skipped, as 1200 is more than 2 * 300; 900x500 still stays under its
        // limit of 1000.
        for (const auto& [lon, lat] : {std::pair{-0.1, 51.5}, std::pair{139.7, 35.7}}) {
            int32_t x = 0, y = 0;
            QsoMarkerWorldPoint(lon, lat, e.Zoom, e.ScrollX, e.ScrollY, x, y);
            EXPECT_FALSE(x >= 0 && x < w && y >= 0 && y < h) << lon << " in " << w << "x" << h;
        }
    }
    TStatMapEurope e;
    // An area without width has no zoom, and the call says so by returning false.
    EXPECT_FALSE(StatMapRegionZoom(0, 300, StatMapUsWest, StatMapUsEast, StatMapUsNorth, StatMapUsSouth, e));
}

class TStatMapLayoutTest : public TStatLogbookTest {
protected:
    void SetUp() override {
        TStatLogbookTest::SetUp();
        // All three settings are global and saved before anything can fail, because TearDown
        // restores them in every case.
        SavedEurope = StatMapEuropeView;
        SavedColoured = ColouredLayoutOption;
        SavedOptions = StatViewOptions;
        StatViewOptions = {};
        StatMapEuropeView = true;
        // The window reaches the map through these hooks; without them there would be no map and
        // no markers to check.
        StatisticsMapHook = ShowStatisticsMap;
        AddQsoMapMarkerHook = AtlasAddStatisticsMarker;
        ASSERT_TRUE(OpenPrefixFile());
        // The last value is the locator that places the entity on the map: the United States in
        // the west, Germany in the middle, Japan in the east.
        AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO50");
        AddPrefixRecord("JA", "JA", "Japan", "25", "45", "AS", "PM95");
        AddPrefixRecord("W", "W", "United States", "05", "08", "NA", "FN20");
        ClosePrefixFile();
    }
    void TearDown() override {
        // The hooks are cleared rather than restored, so no later test draws a map by accident.
        StatisticsMapHook = nullptr;
        AddQsoMapMarkerHook = nullptr;
        CurrentStatisticsWindow = nullptr;
        StatMapEuropeView = SavedEurope;
        ColouredLayoutOption = SavedColoured;
        StatViewOptions = SavedOptions;
        TStatLogbookTest::TearDown();
    }
    // A worked (and maybe confirmed) entity: one band record and the total.
    static void Worked(char category, const std::string& entity, bool confirmed) {
        AddStat(category, entity, 'b', 'e', 1, confirmed ? 1 : 0);
        AddStat(category, entity, 'z', 'z', 1, confirmed ? 1 : 0);
    }
    // The window holds the map's state without its type, hence the cast. It exists only after a
    // map has been shown, and it belongs to the window.
    static TStatMapState& State(TStatistiken& w) {
        EXPECT_NE(w.MapState, nullptr);
        return *static_cast<TStatMapState*>(w.MapState.get());
    }
    // Keys of the markers that really show on the picture: visible, and with their centre inside
    // the view. A marker left at its place from an older, larger drawing drops out of the set.
    static std::set<std::string> KeysOnMap(TStatistiken& w) {
        std::set<std::string> keys;
        const TPaintBox* view = MapViewImage(StatMapSlot);
        for (const auto& m : State(w).Markers) {
            const int cx = m->Left() + m->Width() / 2, cy = m->Top() + m->Height() / 2;
            if (m->Visible() && cx >= view->Left() && cx < view->Left() + view->Width() &&
                cy >= view->Top() && cy < view->Top() + view->Height())
                keys.insert(m->Key);
        }
        return keys;
    }
    bool SavedEurope = true;
    bool SavedColoured = true;
    std::array<bool, 3> SavedOptions{};
};

TEST_F(TStatMapLayoutTest, EuropeWorldButtonLiesBelowTheClassicMapAndInTheColouredBar) {
    Worked('M', "JO62", true);
    Worked('M', "FN31", false);
    for (const bool coloured : {false, true}) {
        SCOPED_TRACE(coloured ? "coloured" : "classic");
        // Chosen before the window is made, since the layout decides where the button goes.
        ColouredLayoutOption = coloured;
        TStatistiken w(nullptr);
        w.SetClientSize(1200, 800);
        w.Show();
        w.ShowKind(StatLocator);
        w.btnReportKarte.Click();
        ASSERT_TRUE(w.btnKarteEuLoc.Visible());
        // The first size is the one the window already has; the second one has to move the button
        // along with the map and the bar.
        for (const auto& [width, height] : {std::pair{1200, 800}, std::pair{1000, 700}}) {
            w.SetClientSize(width, height);
            const TControl& b = w.btnKarteEuLoc;
            EXPECT_FALSE(Overlap(b, w.panelKarte)) << width;
            if (coloured) {
                // Inside the bar, clear of its visible buttons.
                EXPECT_GE(b.Left(), w.panelButtons.Left());
                EXPECT_GE(b.Top(), w.panelButtons.Top());
                EXPECT_LE(b.Top() + b.Height(), w.panelButtons.Top() + w.panelButtons.Height());
                // These buttons lie inside the bar, so the bar's left edge is added to compare
                // them with the map button, which is placed in the window.
                for (TButton* other : {&w.btnStatZurueck, &w.btnStandard, &w.btnErweitert, &w.btnMatrix,
                                       &w.btnStatDiagramm, &w.btnReportKarte}) {
                    if (!other->Visible()) continue;
                    EXPECT_LE(b.Left() + b.Width(), w.panelButtons.Left() + other->Left())
                        << other->Caption();
                }
            } else {
                // In the classic layout the button lines up with the map's left edge and keeps a
                // gap of 4 below it.
                EXPECT_EQ(b.Left(), w.panelKarte.Left()) << width;
                EXPECT_EQ(b.Top(), w.panelKarte.Top() + w.panelKarte.Height() + 4) << width;
                EXPECT_LE(b.Top() + b.Height(), w.panelButtons.Top()) << "clear of the button bar";
            }
        }
        // The switch keeps the button where it belongs.
        w.btnKarteEuLoc.Click();
        // The test began with the Europe view. After the switch the world is shown, and the
        // caption names the view that the next click brings.
        EXPECT_EQ(w.btnKarteEuLoc.Caption(), "Europa");
        if (!coloured) {
            EXPECT_EQ(w.btnKarteEuLoc.Top(), w.panelKarte.Top() + w.panelKarte.Height() + 4);
        }
    }
}

TEST_F(TStatMapLayoutTest, ResizingTheFullSizeMapDrawsItAgain) {
    Worked('X', "DL", true);
    Worked('X', "JA", false);
    Worked('X', "W", false);
    ColouredLayoutOption = false;
    TStatistiken w(nullptr);
    w.SetClientSize(1200, 800);
    w.Show();
    w.ShowKind(StatDxcc);
    w.btnReportKarte.Click();
    ASSERT_TRUE(w.MapFullSize());
    const int widthBefore = MapViews[StatMapSlot].ViewRect.Width;
    ASSERT_EQ(State(w).Markers.size(), 3u);
    // The address of the first marker serves as a sign of the drawing: drawing again makes new
    // markers, so the same address means nothing was redrawn.
    const TKarteShape* before = State(w).Markers.front().get();

    // The same size again: the drawing stays.
    w.FormResize(nullptr);
    EXPECT_EQ(State(w).Markers.front().get(), before);

    // Smaller, larger, then smaller than both, so a map has to grow as well as shrink.
    const struct { int W, H; } sizes[] = {{900, 700}, {1300, 900}, {700, 660}};
    for (const auto& s : sizes) {
        // No handler is called here: with the window shown, the size change alone must lead to the
        // new drawing.
        w.SetClientSize(s.W, s.H);
        SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H));
        EXPECT_NE(MapViews[StatMapSlot].ViewRect.Width, widthBefore);
        EXPECT_LE(w.panelKarte.Left() + w.panelKarte.Width(), s.W - 30) << "the map fits the new width";
        EXPECT_LE(w.panelKarte.Top() + w.panelKarte.Height(), w.panelButtons.Top() - 10);
        // All three keys must be back each time; markers still placed for the old size would not
        // fit the new picture.
        EXPECT_EQ(KeysOnMap(w), (std::set<std::string>{"DL", "JA", "W"})) << "markers placed on the new map";
        // Germany east of the US, Japan east of Germany, on the new picture.
        std::map<std::string, int> x;
        // Collected afresh for every size, because the markers of the last drawing may be gone.
        for (const auto& m : State(w).Markers)
            x[m->Key] = m->Left();
        EXPECT_LT(x["W"], x["DL"]);
        EXPECT_LT(x["DL"], x["JA"]);
    }
    // Another view: a resize no longer draws the map.
    w.ShowKind(StatDxcc);
    // Choosing a kind leaves the full-size map, so the next size change must not bring the panel
    // back.
    EXPECT_FALSE(w.MapFullSize());
    w.SetClientSize(1000, 700);
    EXPECT_FALSE(w.panelKarte.Visible());
}

TEST_F(TStatMapLayoutTest, UsStatesShowOnTheWorldMapAroundTheUs) {
    // One confirmed state and two that are only worked, to get both marker colours.
    Worked('S', "TX", true);
    Worked('S', "NY", false);
    Worked('S', "HI", false);
    Worked('S', "XX", false); // no state: no marker
    for (const bool coloured : {false, true}) {
        SCOPED_TRACE(coloured ? "coloured" : "classic");
        ColouredLayoutOption = coloured;
        TStatistiken w(nullptr);
        w.SetClientSize(1200, 800);
        w.Show();
        w.ShowKind(StatUsState);
        // Both ways to the map are covered: the link that puts it in place of the text, and the
        // button that opens it in full size.
        if (coloured) {
            w.lZeigeKarte.Click();
            ASSERT_TRUE(w.MapInPlace());
        } else {
            w.btnReportKarte.Click();
        }
        EXPECT_TRUE(w.panelKarte.Visible());
        EXPECT_EQ(KeysOnMap(w), (std::set<std::string>{"TX", "NY", "HI"}));
        std::map<std::string, const TKarteShape*> byKey;
        for (const auto& m : State(w).Markers) {
            // These pointers belong to the map's state and are good only while nothing redraws it.
            byKey[m->Key] = m.get();
            EXPECT_EQ(m->Categories, StatUsState);
            EXPECT_EQ(m->Brush().Color, m->Key == "TX" ? StatConfirmedColour : StatWorkedColour) << m->Key;
        }
        // Top grows downwards, so Texas, south of New York, has the larger value. Hawaii lies west
        // of both.
        EXPECT_LT(byKey["TX"]->Left(), byKey["NY"]->Left());
        EXPECT_GT(byKey["TX"]->Top(), byKey["NY"]->Top());
        EXPECT_LT(byKey["HI"]->Left(), byKey["TX"]->Left());
        // The US fill the map: Texas to New York is a good part of its width.
        EXPECT_GT(byKey["NY"]->Left() - byKey["TX"]->Left(), MapViewImage(StatMapSlot)->Width() / 6);
        // The states are drawn without exchanging the global hook, which would otherwise change
        // the markers of the next kind.
        EXPECT_EQ(AddQsoMapMarkerHook, &AtlasAddStatisticsMarker) << "the other kinds keep the atlas markers";
    }
}

} // namespace
