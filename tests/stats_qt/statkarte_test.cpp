// The statistics window's map: map view slot 8 on its map panel with one marker per counted entity,
// Europe for WAE and for the locator's Europe choice ("Welt"/"Europa"), the whole world for DXCC, the
// map in place of the lower text, and the slot given back when the window goes.
#include "maps/atlasstats.h"
#include "maps/statkarte.h"

#include "core/settings.h"
#include "tests/stats/stat_logbook_fixture.h"
#include "tests/support/prefix_records.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <set>

namespace {

// Each size runs twice over: StatMapEuropeZoom must report whether Europe fits, and for a size
// that fits, the zoom and scroll it filled in must put three European cities inside the area and
// New York outside. A width or height of 0 is refused, while 300x120 is still accepted.
TEST(StatMapEurope, ZoomFitsTheEuropeWindowAndSmallAreasFallBack) {
    struct TCase {
        int W, H;
        bool Fits;
    } cases[] = {{800, 600, true}, {300, 120, true}, {0, 400, false}, {400, 0, false}};
    for (const TCase& c : cases) {
        TStatMapEurope e;
        EXPECT_EQ(StatMapEuropeZoom(c.W, c.H, e), c.Fits) << c.W << "x" << c.H;
        // A refused size gives no zoom or scroll to project with, so the point checks are left out
        // for it.
        if (!c.Fits) continue;
        EXPECT_LE(e.Zoom, 0.5);
        // Central Europe (Berlin, Paris, Rome) lies inside the area, New York does not.
        const struct {
            double Lon, Lat;
            bool Inside;
        } points[] = {{13.4, 52.5, true}, {2.35, 48.85, true}, {12.5, 41.9, true}, {-74, 40.7, false}};
        for (const auto& p : points) {
            int32_t x = 0, y = 0;
            // The scroll offsets go into the projection, so x and y come back relative to the
            // area's top left corner. The test for "inside" is therefore 0 <= x < W and 0 <= y <
            // H.
            QsoMarkerWorldPoint(p.Lon, p.Lat, e.Zoom, e.ScrollX, e.ScrollY, x, y);
            const bool inside = x >= 0 && x < c.W && y >= 0 && y < c.H;
            EXPECT_EQ(inside, p.Inside) << c.W << "x" << c.H << " at " << p.Lon;
        }
    }
    // With 20000x20000 there is room for a much larger picture, so here the limit decides the zoom
    // and not the size of the area.
    TStatMapEurope big;
    ASSERT_TRUE(StatMapEuropeZoom(20000, 20000, big));
    EXPECT_DOUBLE_EQ(big.Zoom, 0.5) << "never closer than half the full size";
}

// Fixture for the map tests. SetUp saves three global options, connects the map code through two
// hooks and writes the prefix records; the tests then count QSOs, open a TStatistiken and look at
// its map state and at slot 8. TearDown undoes the global changes before the base class cleans up,
// so a new test that changes another global must save and restore it here too.
class TStatMapTest : public TStatLogbookTest {
protected:
    void SetUp() override {
        TStatLogbookTest::SetUp();
        // The options are saved before the first ASSERT. When an ASSERT fails in SetUp, the test
        // body is skipped but TearDown still runs, and it would otherwise write back the member
        // defaults.
        SavedEurope = StatMapEuropeView;
        SavedColoured = ColouredLayoutOption;
        SavedOptions = StatViewOptions;
        // All three view options start as false, so a map in place that appears later was switched
        // on by the test itself.
        StatViewOptions = {};
        StatisticsMapHook = ShowStatisticsMap;
        AddQsoMapMarkerHook = AtlasAddStatisticsMarker;
        ASSERT_TRUE(OpenPrefixFile());
        const struct {
            const char *Prefix, *Country, *Locator;
        } entities[] = {{"DL", "Germany", "JO50"},
                        {"F", "France", "JN18"},
                        {"JA", "Japan", "PM95"},
                        {"W", "United States", "FN20"}};
        // Prefix, country and locator differ per record, while "14", "28" and "EU" are the same
        // for all four, Japan and the United States included. Expectations about zones or
        // continents can't be built on these records.
        for (const auto& e : entities)
            AddPrefixRecord(e.Prefix, e.Prefix, e.Country, "14", "28", "EU", e.Locator);
        ClosePrefixFile();
    }
    void TearDown() override {
        // The hooks are not saved in SetUp but set to null here, so a later test that needs them
        // has to connect them itself.
        StatisticsMapHook = nullptr;
        AddQsoMapMarkerHook = nullptr;
        // The windows of these tests are locals and already destroyed at this point, so a pointer
        // still set here would refer to a dead window.
        CurrentStatisticsWindow = nullptr;
        StatMapEuropeView = SavedEurope;
        ColouredLayoutOption = SavedColoured;
        StatViewOptions = SavedOptions;
        TStatLogbookTest::TearDown();
    }
    // QSOs with DL (confirmed), F, JA and W, each in its own locator square.
    static void AddQsos() {
        // Only the DL row carries "J" in the QSL field, which is why DL is the one marker expected
        // in the confirmed colour. The other three count as worked.
        const struct {
            const char *Call, *Prefix, *Locator, *Qsl;
        } qsos[] = {{"DL1AA", "DL", "JO62QM", "J"},
                    {"F5XY", "F", "JN18EU", ""},
                    {"JA1ZZ", "JA", "PM95UQ", ""},
                    {"W1AW", "W", "FN31PR", ""}};
        int minute = 0;
        for (const auto& q : qsos) {
            TQso qso;
            qso.Call = q.Call;
            qso.Prefix = q.Prefix;
            qso.Locator = q.Locator;
            qso.Qsl = q.Qsl;
            // Gives each QSO its own time, 12:00:00 to 12:03:00. The single digit after "12:0"
            // holds for ten rows; an eleventh would produce "12:010:00".
            qso.Time = "12:0" + std::to_string(minute++) + ":00";
            AddCounted(qso);
        }
    }
    // Null as long as the window has no map state. Keys and KeysOnMap dereference the result
    // without a check, so a test asserts that it is not null before calling them.
    static TStatMapState* State(TStatistiken& w) { return static_cast<TStatMapState*>(w.MapState.get()); }
    // A set hides duplicates: two markers with the same key look like one. Where the number of
    // markers matters, the tests check Markers.size() instead.
    static std::set<std::string> Keys(TStatistiken& w) {
        std::set<std::string> keys;
        for (const auto& m : State(w)->Markers)
            keys.insert(m->Key);
        return keys;
    }
    // Markers that lie on the map picture.
    static std::set<std::string> KeysOnMap(TStatistiken& w) {
        std::set<std::string> keys;
        const TPaintBox* view = MapViewImage(StatMapSlot);
        for (const auto& m : State(w)->Markers) {
            const int cx = m->Left() + m->Width() / 2, cy = m->Top() + m->Height() / 2;
            if (cx >= view->Left() && cx < view->Left() + view->Width() && cy >= view->Top() &&
                cy < view->Top() + view->Height())
                keys.insert(m->Key);
        }
        return keys;
    }
    bool SavedEurope = true;
    bool SavedColoured = true;
    std::array<bool, 3> SavedOptions{};
};

TEST_F(TStatMapTest, DxccMapShowsOneMarkerPerEntityOverTheWholeWorld) {
    AddQsos();
    // With the coloured layout off, the report button opens the map in full size in place of the
    // count view. The test of the map in place switches the option on.
    ColouredLayoutOption = false;
    {
        // The window lives in a block of its own so that its destructor has run before the last
        // check asks whether slot 8 is free.
        TStatistiken w(nullptr);
        w.SetClientSize(1200, 800);
        w.Show();
        w.ShowKind(StatDxcc);
        w.btnReportKarte.Click();
        ASSERT_TRUE(w.MapFullSize());
        ASSERT_NE(State(w), nullptr);
        ASSERT_TRUE(MapViewExists(StatMapSlot));
        EXPECT_EQ(MapViews[StatMapSlot].ParentCtl, &w.panelKarte);
        EXPECT_FALSE(w.panelZaehlen.Visible());
        EXPECT_TRUE(w.panelKarte.Visible());
        EXPECT_LE(w.panelKarte.Top() + w.panelKarte.Height(), w.panelButtons.Top() - 10)
            << "the map ends above the button bar";
        EXPECT_TRUE(w.btnReportKarte.Enabled());
        EXPECT_FALSE(w.btnKarteEuLoc.Visible()) << "only the locator map chooses Europe";
        // The whole world fills the drawing's width; the base map is drawn darkened.
        const TMapViewSlot& s = MapViews[StatMapSlot];
        EXPECT_EQ(s.ScrollX, 0);
        // The zoom is the view's width divided by the world's width, so the world fits exactly
        // once and there is nothing to scroll sideways.
        EXPECT_DOUBLE_EQ(s.Zoom, s.ViewRect.Width / MapWorldWidth);
        EXPECT_DOUBLE_EQ(s.BrightnessFactor, 0.7);
        EXPECT_FALSE(w.btnOrte.Checked());
        EXPECT_FALSE(w.btnLocator.Checked());

        EXPECT_EQ(Keys(w), (std::set<std::string>{"DL", "F", "JA", "W"}));
        EXPECT_EQ(KeysOnMap(w), Keys(w)) << "every DXCC marker lies on the world picture";
        for (const auto& m : State(w)->Markers) {
            EXPECT_EQ(m->Brush().Color, m->Key == "DL" ? StatConfirmedColour : StatWorkedColour) << m->Key;
            EXPECT_EQ(m->Parent(), &w.panelKarte);
        }
        // The markers are what the panel shows at their places: the pixels differ from the map's.
        const QImage shot = w.panelKarte.Handle()->grab().toImage();
        const QImage map = *MapViews[StatMapSlot].ViewPicture;
        const TPaintBox* view = MapViewImage(StatMapSlot);
        for (const auto& m : State(w)->Markers) {
            const int cx = m->Left() + m->Width() / 2, cy = m->Top() + m->Height() / 2;
            // The grab is in panel coordinates and the map picture starts at the view's corner,
            // hence the subtraction of Left and Top for the second pixel.
            EXPECT_NE(shot.pixel(cx, cy), map.pixel(cx - view->Left(), cy - view->Top())) << m->Key;
        }

        // A new drawing replaces the markers; the bands chosen count: 20 m holds all, 40 m none.
        w.cbBand[13]->SetChecked(true);
        w.btnReportKarte.Click();
        EXPECT_EQ(State(w)->Markers.size(), 4u);
        // 20 m has to be switched off first, because with both bands checked its four entities
        // would still be counted.
        w.cbBand[13]->SetChecked(false);
        w.cbBand[15]->SetChecked(true);
        w.btnReportKarte.Click();
        EXPECT_TRUE(State(w)->Markers.empty());
    }
    EXPECT_FALSE(MapViewExists(StatMapSlot)) << "the window gives slot 8 back";
}

// The test relies on StatMapEuropeView being true at the start, since SetUp saves the option
// without setting it. The two clicks on the button switch it to false and back to true.
TEST_F(TStatMapTest, LocatorMapStartsWithEuropeAndTheButtonSwitchesToTheWorld) {
    AddQsos();
    ColouredLayoutOption = false;
    TStatistiken w(nullptr);
    w.SetClientSize(1200, 800);
    w.Show();
    w.ShowKind(StatLocator);
    EXPECT_EQ(StatMapMask(StatLocator), StatLocator | StatMapEuropeBit);
    w.btnReportKarte.Click();
    ASSERT_NE(State(w), nullptr);
    EXPECT_TRUE(w.btnKarteEuLoc.Visible());
    // The caption names the view that a click leads to, not the one shown: "Welt" while Europe is
    // on the screen, "Europa" while the world is.
    EXPECT_EQ(w.btnKarteEuLoc.Caption(), "Welt");
    EXPECT_TRUE(w.btnLocator.Checked()) << "the locator grid goes with the locator map";
    // The locator map counts squares, the first four characters of the locator: JO62QM becomes
    // JO62. All four markers exist even in the Europe view; those outside it are hidden, not left
    // out.
    EXPECT_EQ(Keys(w), (std::set<std::string>{"JO62", "JN18", "PM95", "FN31"}));
    EXPECT_EQ(KeysOnMap(w), (std::set<std::string>{"JO62", "JN18"})) << "Europe only";
    for (const auto& m : State(w)->Markers)
        EXPECT_EQ(m->Visible(), m->Key == "JO62" || m->Key == "JN18") << "no marker on the frame: " << m->Key;
    TStatMapEurope e;
    // Computes the zoom again from the size the view really got, so the expectation doesn't depend
    // on the window's layout numbers.
    ASSERT_TRUE(
        StatMapEuropeZoom(MapViews[StatMapSlot].ViewRect.Width, MapViews[StatMapSlot].ViewRect.Height, e));
    EXPECT_DOUBLE_EQ(MapViews[StatMapSlot].Zoom, e.Zoom);

    w.btnKarteEuLoc.Click();
    EXPECT_FALSE(StatMapEuropeView);
    EXPECT_EQ(w.btnKarteEuLoc.Caption(), "Europa");
    EXPECT_EQ(StatMapMask(StatLocator), StatLocator);
    EXPECT_EQ(KeysOnMap(w), (std::set<std::string>{"JO62", "JN18", "PM95", "FN31"})) << "the whole world";
    w.btnKarteEuLoc.Click();
    EXPECT_TRUE(StatMapEuropeView);
    EXPECT_EQ(KeysOnMap(w), (std::set<std::string>{"JO62", "JN18"}));
}

TEST_F(TStatMapTest, MapInPlaceSitsWhereTheLowerTextWasAndHidesAgain) {
    AddQsos();
    ColouredLayoutOption = true;
    TStatistiken w(nullptr);
    w.SetClientSize(1200, 800);
    w.Show();
    w.ShowKind(StatDxcc);
    // Must be read before the click, which may move the panels. The text panel's Top is relative
    // to panelZaehlen, so both are added to get a position comparable with panelKarte: 40 and 300
    // would give 340.
    const int top = w.panelZaehlen.Top() + w.panelUntenText.Top();
    w.lZeigeKarte.Click();
    ASSERT_TRUE(w.MapInPlace());
    EXPECT_TRUE(w.panelZaehlen.Visible()) << "the count view stays";
    EXPECT_EQ(w.panelKarte.Top(), top);
    EXPECT_LE(w.panelKarte.Top() + w.panelKarte.Height(), w.panelButtons.Top() - 12);
    ASSERT_NE(State(w), nullptr);
    EXPECT_EQ(State(w)->Markers.size(), 4u);
    EXPECT_TRUE(w.lKarteverbergen.Visible());
    // Option 1 remembers that the map in place is switched on. Showing the map sets it and hiding
    // the map clears it.
    EXPECT_TRUE(StatViewOptions[1]);
    w.lKarteverbergen.Click();
    EXPECT_FALSE(w.panelKarte.Visible());
    EXPECT_FALSE(StatViewOptions[1]);
}

// Another form takes slot 8 before the statistics window asks for its map. The window must then
// end up without a map state, and neither its click nor its destruction may change the slot's
// owner.
TEST_F(TStatMapTest, SlotHeldByAnotherWindowIsLeftAlone) {
    AddQsos();
    // Form and panel are declared outside the inner block because they must outlive the statistics
    // window for the last check to mean anything.
    TForm other;
    TPanel panel{&other};
    CreateMapView(StatMapSlot, &other, &panel, false, nullptr);
    {
        TStatistiken w(nullptr);
        w.Show();
        w.ShowKind(StatDxcc);
        w.btnReportKarte.Click();
        EXPECT_EQ(State(w), nullptr);
        EXPECT_EQ(MapViews[StatMapSlot].ParentCtl, &panel);
    }
    EXPECT_TRUE(MapViewExists(StatMapSlot)) << "the other window keeps its map";
    // No statistics window owns this view, so the test frees it itself, while the panel it was
    // created on still exists.
    FreeMapView(StatMapSlot);
}

} // namespace
