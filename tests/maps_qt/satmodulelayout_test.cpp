// The satellite module's two layouts: the coloured one paints every grid cell itself (header, current
// row, rows, marked rows in red) under a gradient title bar; the classic one leaves the grid its own
// drawing and paints only the marked rows over.
#include "maps/satlist.h"

#include "components/lookhelpers.h"
#include "core/settings.h"
#include "tests/sat_qt/sat_window_fixture.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <cstring>

namespace {

class TSatModuleLayoutTest : public TSatWindowTest {
protected:
    void SetUp() override {
        TSatWindowTest::SetUp();
        FColoured = ColouredLayoutOption;
    }
    void TearDown() override {
        ColouredLayoutOption = FColoured;
        TSatWindowTest::TearDown();
    }

    static void Store(TSatelliteRec rec, bool marked) {
        rec.MarkFlag = marked ? 1 : 0;
        ASSERT_TRUE(OpenSatelliteFile());
        SatelliteFile->ClearRecord();
        std::memcpy(SatelliteBuffer, &rec, sizeof rec);
        SatelliteFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSatelliteFile();
    }

    // The colour near the bottom-right corner of a cell, painted as the window shows it.
    static QColor CellColour(TStringGrid& grid, int col, int row) {
        const QImage shot = grid.Handle()->grab().toImage();
        const TRect cell = grid.CellRect(col, row);
        return shot.pixelColor(cell.Right - 1, cell.Bottom - 1);
    }

    bool FColoured = true;
};

TEST(SatModuleCellLookTest, ColouredAndClassicCells) {
    const TColor header = ListHeaderColour, cursor = ListCursorColour, row = ListRowColour;
    struct TCase {
        bool Coloured, Header, Sort, Current, Marked;
        int Col;
        bool Paint;
        TColor Back, Text;
    } const cases[] = {
        {true, true, false, false, false, 1, true, header, ContrastTextColor(header)},
        {true, true, true, false, false, 1, true, ShadeColor(header, 50),
         ContrastTextColor(ShadeColor(header, 50))},
        {true, false, false, true, false, 1, true, cursor, ContrastTextColor(cursor)},
        {true, false, false, false, false, 2, true, row, BrowGridTextColour},
        // Marked rows: red on white, the current one on the selection colour (navy in the classic layout).
        {true, false, false, false, true, 2, true, clWhite, clRed},
        {true, false, false, true, true, 2, true, cursor, clRed},
        {false, false, false, true, true, 2, true, clNavy, clRed},
        {false, false, false, false, true, 2, true, clWhite, clRed},
        // The mark column itself and unmarked rows keep the grid's drawing in the classic layout.
        {false, false, false, false, true, 0, false, clWhite, clBlack},
        {false, false, false, true, false, 2, false, clWhite, clBlack},
        {false, true, true, false, false, 2, false, clWhite, clBlack},
    };
    for (const TCase& c : cases) {
        const TSatCellLook look = SatModuleCellLook(c.Coloured, c.Header, c.Sort, c.Current, c.Marked, c.Col);
        SCOPED_TRACE(testing::Message()
                     << c.Coloured << c.Header << c.Sort << c.Current << c.Marked << c.Col);
        EXPECT_EQ(look.Paint, c.Paint);
        if (!c.Paint) continue;
        EXPECT_EQ(look.Back, c.Back);
        EXPECT_EQ(look.Text, c.Text);
    }
    EXPECT_EQ(SatModuleCellLook(true, false, false, false, false, 1).Dx, 3);
    EXPECT_EQ(SatModuleCellLook(true, true, false, false, false, 1).Dx, 2);
}

TEST_F(TSatModuleLayoutTest, ColouredLayoutPaintsEveryCellUnderAGradientTitle) {
    ColouredLayoutOption = true;
    Store(LowSatellite("AO-7"), false);
    Store(LowSatellite("FO-29"), true);
    TBrowSat w(nullptr);
    ASSERT_TRUE(w.Opened());
    TStringGrid& grid = w.brow.Grid;
    EXPECT_FALSE(grid.DefaultDrawing());
    EXPECT_EQ(grid.Font().Name(), "Arial");
    EXPECT_EQ(grid.Font().Size(), 9);
    grid.Canvas().Font.Assign(grid.Font());
    EXPECT_EQ(grid.DefaultRowHeight(), static_cast<int>(std::nearbyint(1.2 * grid.Canvas().TextHeight("X"))));
    EXPECT_TRUE(w.gradientoben.Visible());
    EXPECT_TRUE(w.gradientunten.Visible());
    EXPECT_TRUE(w.gradientbuttons.Visible());
    EXPECT_EQ(w.panelTitel.Height(), 50);
    EXPECT_GT(w.gradientoben.Width(), 0);
    EXPECT_EQ(w.gradientoben.Height() + w.gradientunten.Height(), w.panelTitel.Height());
    for (TButton* b : {&w.btnKarte, &w.btnBahninfo, &w.btnHilfe, &w.btnende})
        EXPECT_EQ(b->Top(), 20) << b->Name();
    EXPECT_EQ(w.panelSAT.Color(), FormColour);
    EXPECT_EQ(w.PanelUnten.Color(), FormColour);
    // The buttons fit in the bottom panel.
    EXPECT_LE(w.btnKarte.Top() + w.btnKarte.Height(), w.PanelUnten.Height());

    // The module opened on the marked FO-29 (rows: AO-7, FO-29, Moon): the header in the scheme's
    // header colour, FO-29 current and red, AO-7 in the row colour.
    ASSERT_EQ(grid.Row(), 2);
    w.Show();
    QApplication::processEvents();
    const TColor header = w.brow.IsSortColumn(2) ? ShadeColor(ListHeaderColour, 50) : ListHeaderColour;
    EXPECT_EQ(CellColour(grid, 2, 0), ColorToQColor(header));
    EXPECT_EQ(CellColour(grid, 2, 1), ColorToQColor(ListRowColour));
    EXPECT_EQ(CellColour(grid, 2, 2), ColorToQColor(ListCursorColour));
    w.Hide();
}

TEST_F(TSatModuleLayoutTest, ClassicLayoutKeepsTheGridsOwnDrawing) {
    ColouredLayoutOption = false;
    Store(LowSatellite("AO-7"), false);
    TBrowSat w(nullptr);
    ASSERT_TRUE(w.Opened());
    EXPECT_TRUE(w.brow.Grid.DefaultDrawing());
    EXPECT_FALSE(w.gradientoben.Visible());
    EXPECT_FALSE(w.gradientunten.Visible());
    EXPECT_FALSE(w.gradientbuttons.Visible());
    EXPECT_EQ(w.panelTitel.Height(), 40);
    for (TButton* b : {&w.btnKarte, &w.btnBahninfo, &w.btnHilfe})
        EXPECT_EQ(b->Top(), 10) << b->Name();
}

} // namespace
