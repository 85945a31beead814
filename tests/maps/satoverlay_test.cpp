// The satellite overlay's arithmetic: footprint span cells over the date line and around a pole,
// the span store, the pixel formulas, the marker colours and the satellite map's caption.
#include "maps/satoverlay.h"

#include "sat/orbit.h"

#include <gtest/gtest.h>

namespace {

constexpr int Slot = 9; // a slot no window uses: no images, so nothing is painted

class TSatFootprintTest : public ::testing::Test {
protected:
    void SetUp() override { Area(360, 180, 1); }
    void TearDown() override { SatOverlay(Slot) = TSatOverlaySlot(); }

    static void Area(int w, int h, int blocks) {
        TSatOverlaySlot& o = SatOverlay(Slot);
        o = TSatOverlaySlot();
        o.AreaWidth = w;
        o.AreaHeight = h;
        o.BlockCount = blocks;
        o.CurrentBlock = 1;
        o.State = 2;
        o.SpanBuffer.assign(static_cast<size_t>(w * h * blocks), TSpanCell{0, 0, 0});
        o.SpanBufferSize = static_cast<int32_t>(o.SpanBuffer.size());
    }

    static TSpanCell Cell(int row, int block = 1) { return SatViewCell(Slot, block, row); }
    static bool Covers(const TSpanCell& c, int x, int w) {
        if (c.Kind == 2) return x <= c.X1 || x > c.X2;
        return c.Kind == 1 && x > c.X1 && x <= c.X2 && c.X1 < w;
    }
};

} // namespace

TEST_F(TSatFootprintTest, EquatorFootprintAcrossTheDateLineCoversBothEdges) {
    // r = 1.2 gives a half-angle of 33.56 degrees.
    struct TCase {
        double Lon;
        TSpanCell Equator;
    };
    const TCase cases[] = {{175, {2, 29, 320}}, {-175, {2, 39, 330}}, {0, {1, 145, 214}}};
    for (const TCase& c : cases) {
        SetUp();
        SatViewFootprintAt(Slot, c.Lon, 0, 1.2L);
        EXPECT_EQ(Cell(90), c.Equator) << c.Lon;
        if (c.Lon != 0) {
            EXPECT_TRUE(Covers(Cell(90), 0, 360)) << c.Lon;
            EXPECT_TRUE(Covers(Cell(90), 359, 360)) << c.Lon;
            EXPECT_FALSE(Covers(Cell(90), 180, 360)) << c.Lon;
        }
        // Far north and far south of the footprint the rows are empty.
        EXPECT_EQ(Cell(10), (TSpanCell{1, 360, 360})) << c.Lon;
        EXPECT_EQ(Cell(170), (TSpanCell{1, 360, 360})) << c.Lon;
        // The footprint is symmetric about the equator.
        EXPECT_EQ(Cell(70), Cell(110)) << c.Lon;
    }
}

TEST_F(TSatFootprintTest, FootprintContainingThePoleStartsAtRowZeroWithWholeRows) {
    // r = 2 gives 60 degrees; seen from 80 north the pole lies inside.
    SatViewFootprintAt(Slot, 20, 80, 2);
    EXPECT_EQ(Cell(0), (TSpanCell{2, 360, 360}));
    EXPECT_EQ(Cell(5), (TSpanCell{2, 360, 360}));
    // Further south the rows narrow to a span around the sub-satellite longitude, then end.
    const TSpanCell edge = Cell(60);
    EXPECT_EQ(edge.Kind, 1);
    EXPECT_TRUE(Covers(edge, 200, 360));
    EXPECT_FALSE(Covers(edge, 20, 360));
    EXPECT_EQ(Cell(150), (TSpanCell{1, 360, 360}));
    // The same far south.
    SetUp();
    SatViewFootprintAt(Slot, 20, -80, 2);
    EXPECT_EQ(Cell(179), (TSpanCell{2, 360, 360}));
    EXPECT_EQ(Cell(0), (TSpanCell{1, 360, 360}));
}

TEST_F(TSatFootprintTest, SpanStoreKeepsBlocksApartAndIgnoresWhatLiesOutside) {
    Area(100, 50, 3);
    TSatOverlaySlot& o = SatOverlay(Slot);
    o.CurrentBlock = 2;
    SatViewSetRowSpan(Slot, 7, {1, 10, 20});
    EXPECT_EQ(Cell(7, 2), (TSpanCell{1, 10, 20}));
    EXPECT_EQ(Cell(7, 1), (TSpanCell{0, 0, 0}));
    EXPECT_EQ(o.SpanBuffer[static_cast<size_t>(1 * 50 + 7)], (TSpanCell{1, 10, 20}));
    // Rows outside the area and blocks past BlockCount are not stored.
    SatViewSetRowSpan(Slot, 50, {1, 1, 2});
    SatViewSetRowSpan(Slot, -1, {1, 1, 2});
    o.CurrentBlock = 4;
    SatViewSetRowSpan(Slot, 3, {1, 1, 2});
    for (const TSpanCell& c : o.SpanBuffer) {
        if (!(c == TSpanCell{0, 0, 0})) {
            EXPECT_EQ(c, (TSpanCell{1, 10, 20}));
        }
    }
    o.CurrentBlock = 2;
    SatViewClearRows(Slot, 0, 50);
    EXPECT_EQ(Cell(7, 2), (TSpanCell{1, 100, 100}));
    SatViewClearBuffer(Slot);
    EXPECT_EQ(Cell(7, 2), (TSpanCell{0, 0, 0}));
}

TEST_F(TSatFootprintTest, AFootprintFromInsideTheEarthIsEmpty) {
    SatViewFootprintAt(Slot, 10, 10, 2);
    SatViewFootprintAt(Slot, 10, 10, 0.5L);
    for (int y = 0; y < 180; ++y)
        EXPECT_EQ(Cell(y), (TSpanCell{1, 360, 360})) << y;
}

TEST(SatOverlayTextTest, PixelFormulas) {
    struct TCase {
        long double Lon, Lat;
        int W, H;
        int X, Y;
    };
    const TCase cases[] = {{0, 0, 800, 400, 400, 200},       {-180, 90, 800, 400, 0, 0},
                           {180, -90, 800, 400, 800, 400},   {13.4L, 52.5L, 1000, 500, 537, 104},
                           {-122.25L, -33.9L, 720, 361, 116, 248}};
    for (const TCase& c : cases) {
        EXPECT_EQ(SatPixelX(c.Lon, c.W), c.X) << c.Lon;
        EXPECT_EQ(SatPixelY(c.Lat, c.H), c.Y) << c.Lat;
    }
}

TEST(SatOverlayTextTest, MarkerColours) {
    const TColor expected[] = {0x0000FF, 0x00FFFF, 0x008000, 0xFFFFFF, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x808080,
                               0x00FF00, 0x800080, 0x000080, 0x008080, 0x800000, 0x808000, 0xC0C0C0};
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(MarkerColour(k), expected[k - 1]) << k;
    EXPECT_EQ(MarkerColour(0), clRed);
    EXPECT_EQ(MarkerColour(16), clRed);
}

TEST(SatOverlayTextTest, SatelliteMapCaption) {
    SatSetCalcTimeTo(5, 2026, 3, 7, 9, 5, 0, 0);
    EXPECT_EQ(SatMapCaption(5), "SAT-Karte         07.03.2026    09:05");
    SatSetCalcTimeTo(5, 2027, 12, 31, 23, 59, 59, 0);
    EXPECT_EQ(SatMapCaption(5), "SAT-Karte         31.12.2027    23:59");
    SatSlots[5] = TSatSlot();
}
