// The atlas's locator statistics ("LocStat"): the total records of the current logbook's statistics
// file mark their locator squares (world map, 4 characters) or subsquares (DL map, 6 characters) in the
// confirmed or worked colour, filled or framed; nothing else is marked, and only on the atlas.
#include "components/locator.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "maps/mapdraw.h"
#include "maps/maprender.h"
#include "maps/mapviews.h"
#include "tests/support/engine_fixture.h"

#include <QImage>
#include <QPainter>

namespace {

constexpr TColor Sea = RGB(10, 20, 200);
constexpr TColor Confirmed = RGB(255, 0, 0);
constexpr TColor Worked = RGB(0, 255, 0);

class TMapLocStatTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        for (auto& p : PoliticalPalettes)
            p.fill(RGB(200, 200, 200));
        for (auto& p : PhysicalPalettes)
            p.fill(RGB(90, 90, 90));
        for (auto& p : DlPalettes)
            p.fill(Sea);
        PoliticalPaletteNo = PhysicalPaletteNo = DlPaletteNo = 1;
        PoliticalPalettes[0][9] = Sea;
        MapShadingOption = false;
        SavedLon = OwnLongitude;
        SavedLat = OwnLatitude;
        OwnLongitude = OwnLatitude = 0; // no own-station cross
        LocStatConfirmedColour = Confirmed;
        LocStatWorkedColour = Worked;
        LocStatFramesSetting = false;
        CurrentLogbookNumber = 3;
        AddStat('M', "JO62", 'z', 'z', 4, 1);
        AddStat('M', "JN58", 'z', 'z', 1, 0);
        AddStat('M', "IO91", '1', 'B', 1, 1); // a band record: not a total
        AddStat('M', "XX12", 'z', 'z', 1, 1); // no locator
        AddStat('M', "AL51", 'z', 'z', 1, 0); // 170 to 168 degrees west: across the map's seam
        AddStat('K', "JO62QM", 'z', 'z', 2, 2);
        AddStat('G', "JO", 'z', 'z', 9, 9);
        for (int slot : {1, 2}) {
            TMapViewSlot& s = MapViews[slot];
            s.Projection = mpRectangular;
            s.ViewMode = 0;
            s.MarkOn = false;
            s.LogCheckMarkers = false;
            s.BrightnessFactor = 0;
        }
    }
    void TearDown() override {
        for (int slot : {1, 2}) {
            MapViews[slot].ScrollX = MapViews[slot].ScrollY = 0;
            FreeMapView(slot);
        }
        LocStatFramesSetting = false;
        OwnLongitude = SavedLon;
        OwnLatitude = SavedLat;
        EXPECT_EQ(StatisticsFile, nullptr); // the layer closes what it opened
        TEngineTest::TearDown();
        CurrentLogbookNumber = -1;
    }
    static void AddStat(char category, const std::string& entity, char mode, char band, int32_t worked,
                        int32_t confirmed) {
        ASSERT_TRUE(OpenStatisticsFile());
        StatisticsFile->ClearRecord();
        TStatRecord& r = *StatisticsBuffer;
        r.Category = category;
        PutShortStr(r.Entity, 8, entity);
        r.ModeClass = mode;
        r.Band = band;
        r.Worked = worked;
        r.Confirmed = confirmed;
        StatisticsFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseStatisticsFile();
    }
    static TColor At(const QImage& image, int x, int y) {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // The picture pixel of a point on the world map (latitude north positive).
    static QPoint World(int slot, double lon, double lat) {
        int x = 0, y = 0;
        MapLatLonToPixel(slot, lon, lat, x, y);
        return {x, y};
    }
    static TMapLayers LocStatLayers(bool dl) {
        TMapLayers layers;
        layers.Locator = true;
        layers.LocStat = true;
        layers.DL = dl;
        return layers;
    }
    double SavedLon = 0, SavedLat = 0;
};

TEST_F(TMapLocStatTest, WorldMapMarksTheTotalsOfFourCharacterLocators) {
    TMapViewSlot& s = MapViews[1];
    s.ViewRect = {0, 0, 1296, 650};
    s.Zoom = 0.05; // a square is 7 x 3.6 pixels: filled even with frames chosen
    LocStatFramesSetting = true;
    QImage map;
    MapRender(1, LocStatLayers(false), map);
    const QPoint jo62 = World(1, 13, 52.5), jn58 = World(1, 11, 48.5), io91 = World(1, -1, 51.5);
    EXPECT_EQ(At(map, jo62.x(), jo62.y()), Confirmed);
    EXPECT_EQ(At(map, jn58.x(), jn58.y()), Worked);
    EXPECT_EQ(At(map, io91.x(), io91.y()), Sea);
    EXPECT_EQ(At(map, World(1, 15, 52.5).x(), jo62.y()), Sea); // JO72 next door
    // The square across the seam shows on both edges of the map.
    const int seamY = World(1, -169, 21.5).y();
    EXPECT_EQ(At(map, map.width() - 2, seamY), Worked);
    EXPECT_EQ(At(map, 1, seamY), Worked);

    // The entry window's map (slot 2) has no locator statistics.
    MapViews[2].ViewRect = s.ViewRect;
    MapViews[2].Zoom = s.Zoom;
    MapRender(2, LocStatLayers(false), map);
    EXPECT_EQ(At(map, jo62.x(), jo62.y()), Sea);
}

TEST_F(TMapLocStatTest, LargeSquaresAreFramedWhenFramesAreChosen) {
    TMapViewSlot& s = MapViews[1];
    s.ViewRect = {0, 0, 1000, 600};
    s.Zoom = 0.2;                           // 28.8 x 14.4 pixels
    const QPoint corner = World(1, 12, 53); // JO62's north-west corner
    s.ScrollX = corner.x() - 400;
    s.ScrollY = corner.y() - 300;
    const QPoint centre = World(1, 13, 52.5);
    QImage map;
    MapRender(1, LocStatLayers(false), map);
    EXPECT_EQ(At(map, centre.x(), centre.y()), Confirmed);
    LocStatFramesSetting = true;
    MapRender(1, LocStatLayers(false), map);
    EXPECT_EQ(At(map, centre.x(), centre.y()), Sea);
    // The frame lies just inside the square's top edge, below its grid line.
    const int top = World(1, 13, 53).y();
    bool framed = false;
    for (int y = top + 1; y <= top + 3; ++y)
        framed = framed || At(map, centre.x(), y) == Confirmed;
    EXPECT_TRUE(framed);
}

TEST_F(TMapLocStatTest, DlMapMarksSubsquaresAndKeepsTheStatisticsRecord) {
    TMapViewSlot& s = MapViews[1];
    s.ViewRect = {0, 0, 400, 300};
    s.Zoom = 0.5;
    s.ScrollX = 2900;
    s.ScrollY = 1500;
    // Another window's record in the shared buffer stays as it was.
    ASSERT_TRUE(OpenStatisticsFile());
    StatisticsBuffer->Worked = 4711;
    QImage map;
    MapRender(1, LocStatLayers(true), map);
    EXPECT_EQ(StatisticsBuffer->Worked, 4711);
    CloseStatisticsFile();
    // JO62QM: 13 deg 20' to 13 deg 25' east, 52 deg 30' to 52 deg 32.5' north.
    int x = 0, y = 0;
    MapDlLatLonToPixel(1, 13 + 22.5 / 60, 52.5 + 1.25 / 60, x, y);
    ASSERT_TRUE(MapPointInView(x, y, map.width(), map.height()));
    EXPECT_EQ(At(map, x, y), Confirmed);
    MapDlLatLonToPixel(1, 13 + 27.5 / 60, 52.5 + 1.25 / 60, x, y); // JO62RM
    EXPECT_EQ(At(map, x, y), Sea);

    // Without a statistics file for the logbook nothing is marked.
    TMapPictures pictures;
    QPainter painter(&map);
    pictures.Map = &map;
    pictures.Painter = &painter;
    pictures.W = map.width();
    pictures.H = map.height();
    EXPECT_EQ(MapLocatorStatistics(1, pictures, true), 1);
    EXPECT_EQ(MapLocatorStatistics(1, pictures, false), 3);
    CurrentLogbookNumber = 4;
    EXPECT_EQ(MapLocatorStatistics(1, pictures, false), 0);
}

} // namespace
