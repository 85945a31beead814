// The drawing objects painted at printer resolution onto fixed-DPI images, and a design with every
// kind of object printed to PDF and looked at as a PNG page.
#include "tests/labels/label_object_util.h"
#include "labels/coilplot.h"
#include "labels/kdboxshapes.h"
#include "labels/kdhlinie.h"
#include "labels/kdlabel.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/kdrotlab.h"
#include "labels/labelobjects.h"
#include "platform/vcl/gdicanvas.h"
#include "tests/support/temp_dir.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

int CountColour(const QImage& image, TColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == colour) ++n;
    return n;
}

// The object printed (mode 1) on a white image of 60 x 40 mm.
QImage Printed(TLabelObject& object) {
    QImage image = MakeDeviceImage(60 * PrinterPerMm, 40 * PrinterPerMm, 254);
    TGdiCanvas canvas(&image);
    object.PaintTo(canvas, 1, 0, 0);
    return image;
}

class PaintTest : public ::testing::Test {
protected:
    TPaintContainer Container;
};

} // namespace

TEST_F(PaintTest, RectangleOutlineFillAndRoundedCorners) {
    TkdRect rect(&Container);
    rect.SetBoundsMm(10, 10, 50, 30);
    rect.BrushColor = clYellow;
    rect.PenColor = clBlue;
    QImage sharp = Printed(rect);
    EXPECT_EQ(At(sharp, 100, 100), clBlue); // the corner itself
    EXPECT_EQ(At(sharp, 300, 200), clYellow);
    EXPECT_EQ(At(sharp, 99, 200), clWhite);

    rect.CornerRadius = 5;
    QImage round = Printed(rect);
    EXPECT_EQ(At(round, 101, 101), clWhite); // cut off by the rounding
    EXPECT_EQ(At(round, 300, 100), clBlue);  // the straight top side
    EXPECT_EQ(At(round, 300, 200), clYellow);
    // The arc of the top-left corner passes its diagonal about 1.46 mm in from the corner.
    const int d = static_cast<int>(std::lround(100 + 50 * (1 - std::sqrt(0.5))));
    bool arcSeen = false;
    for (int k = -2; k <= 2; ++k)
        arcSeen = arcSeen || At(round, d + k, d + k) == clBlue;
    EXPECT_TRUE(arcSeen);
}

TEST_F(PaintTest, KeineLinieStillOutlinesARoundedRectangle) {
    TkdRect rect(&Container);
    rect.SetBoundsMm(10, 10, 50, 30);
    rect.BrushColor = clYellow;
    rect.PenColor = clBlue;
    rect.PenStyle = 5; // "Keine Linie"
    EXPECT_EQ(CountColour(Printed(rect), clBlue), 0);
    rect.CornerRadius = 4;
    const QImage round = Printed(rect);
    EXPECT_GT(CountColour(round, clBlue), 2 * 400);
    EXPECT_EQ(At(round, 300, 100), clBlue);
}

TEST_F(PaintTest, RotatedRectangleIsADiamond) {
    TkdRect rect(&Container);
    rect.SetBoundsMm(20, 10, 40, 30); // a square, centre (30, 20)
    rect.BrushColor = clYellow;
    rect.SetAngle(Pi / 4);
    const QImage image = Printed(rect);
    EXPECT_EQ(At(image, 300, 200), clYellow);
    EXPECT_EQ(At(image, 210, 110), clWhite); // the old corner is outside now
    EXPECT_EQ(At(image, 300, 65), clYellow); // the new top vertex lies 14.1 mm above the centre
}

TEST_F(PaintTest, EllipseArcsRunCounterClockwiseFromTheFirstAngle) {
    TkdCircle ellipse(&Container);
    ellipse.SetBoundsMm(10, 10, 50, 30); // centre (300, 200) px, half axes 200 x 100
    ellipse.ArcOnly = true;
    ellipse.ArcAngle1 = 0;
    ellipse.ArcAngle2 = Pi / 2;
    auto onOutline = [](const QImage& image, long double a) {
        const int x = static_cast<int>(std::lround(static_cast<double>(300 + 199 * std::cos(a))));
        const int y = static_cast<int>(std::lround(static_cast<double>(200 + 99 * std::sin(a))));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (At(image, x + dx, y + dy) == clBlack) return true;
        return false;
    };
    const QImage threeQuarters = Printed(ellipse);
    EXPECT_TRUE(onOutline(threeQuarters, 3 * Pi / 2)); // the top
    EXPECT_TRUE(onOutline(threeQuarters, Pi));         // the left side
    EXPECT_FALSE(onOutline(threeQuarters, Pi / 4));    // bottom right stays empty
    ellipse.ArcAngle1 = Pi / 6;
    ellipse.ArcAngle2 = -Pi / 6;
    const QImage full = Printed(ellipse);
    for (long double a : {0.0L, Pi / 4, Pi / 2, Pi, 3 * Pi / 2})
        EXPECT_TRUE(onOutline(full, a));
    // A pie closes the part with two radii and fills it.
    ellipse.ArcOnly = false;
    ellipse.ArcAngle1 = 0;
    ellipse.ArcAngle2 = Pi / 2;
    ellipse.BrushColor = clYellow;
    const QImage pie = Printed(ellipse);
    EXPECT_EQ(At(pie, 200, 150), clYellow); // upper left, inside the pie
    EXPECT_EQ(At(pie, 400, 250), clWhite);  // lower right, the missing quarter
}

TEST_F(PaintTest, RisingAndFallingLines) {
    TKdLinie line(&Container);
    line.SetBoundsMm(10, 10, 30, 30); // L = T = 100, w = h = 200
    line.Rising = 1;
    const QImage rising = Printed(line);
    EXPECT_EQ(At(rising, 100, 300), clBlack);
    EXPECT_EQ(At(rising, 200, 200), clBlack);
    EXPECT_EQ(At(rising, 110, 110), clWhite);
    line.Rising = 0;
    const QImage falling = Printed(line);
    EXPECT_EQ(At(falling, 110, 110), clBlack);
    EXPECT_EQ(At(falling, 110, 290), clWhite);
}

TEST_F(PaintTest, CrossIgnoresItsAngles) {
    TkdKKreuz cross(&Container);
    cross.SetBoundsMm(10, 10, 30, 20); // L 100, T 100, R 300, B 200
    cross.CrossAngleH = 30;
    cross.CrossAngleV = 60;
    const QImage image = Printed(cross);
    EXPECT_EQ(At(image, 100, 150), clBlack);
    EXPECT_EQ(At(image, 250, 150), clBlack);
    EXPECT_EQ(At(image, 200, 100), clBlack);
    EXPECT_EQ(At(image, 200, 190), clBlack);
    EXPECT_EQ(At(image, 150, 120), clWhite);
}

TEST_F(PaintTest, CoilRunsFollowThePenAndTinyBoxesDrawNothing) {
    TKdSpule coil(&Container);
    coil.PenColor = clRed;
    coil.SetBoundsMm(10, 5, 20, 35);
    coil.PenWidth = 0.1; // one printer pixel
    const QImage thin = Printed(coil);
    const int thinCount = CountColour(thin, clRed);
    EXPECT_GT(thinCount, 300);
    coil.PenWidth = 0.3; // three printer pixels
    const QImage thick = Printed(coil);
    // The loops shrink by the pen, so compare each thick point with its own diagonal run.
    int runs = 0;
    for (int y = 0; y + 2 < thick.height(); ++y)
        for (int x = 0; x + 2 < thick.width(); ++x)
            if (At(thick, x, y) == clRed && (x == 0 || y == 0 || At(thick, x - 1, y - 1) != clRed)) {
                ++runs;
                EXPECT_EQ(At(thick, x + 1, y + 1), clRed) << x << "," << y;
                EXPECT_EQ(At(thick, x + 2, y + 2), clRed) << x << "," << y;
                if (HasFailure()) return;
            }
    EXPECT_GT(runs, 100);
    // Nothing outside the box.
    for (int y = 0; y < thick.height(); ++y)
        for (int x = 0; x < thick.width(); ++x)
            if (At(thick, x, y) == clRed) {
                ASSERT_GE(x, 100);
                ASSERT_LT(x, 200 + 3);
                ASSERT_GE(y, 50);
            }

    TKdSpule flat(&Container);
    flat.SetBoundsMm(10, 10, 20, 10.2); // 2 printer pixels high
    EXPECT_EQ(CountColour(Printed(flat), clBlack), 0);
    TKdSpule none(&Container);
    none.SetBoundsMm(10, 10, 20, 30);
    none.Windings = 0;
    EXPECT_EQ(CountColour(Printed(none), clBlack), 0);
    none.Windings = -3;
    EXPECT_EQ(CountColour(Printed(none), clBlack), 0);
}

// A coil metres high with a thick pen (a damaged or hostile design): only what can be seen is worked
// out, and that part comes out as the whole coil draws it.
TEST_F(PaintTest, ATallCoilPaintsOnlyWhatCanBeSeen) {
    TKdSpule coil(&Container);
    coil.PenColor = clRed;
    coil.SetBoundsMm(10, 5, 30, 305);
    coil.PenWidth = 0.3;
    // Printed: the rows of a 40 mm page are those of a page that holds the whole coil.
    QImage whole = MakeDeviceImage(60 * PrinterPerMm, 320 * PrinterPerMm, 254);
    {
        TGdiCanvas canvas(&whole);
        coil.PaintTo(canvas, 1, 0, 0);
    }
    const QImage page = Printed(coil);
    ASSERT_GT(CountColour(page, clRed), 300);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ASSERT_EQ(At(page, x, y), At(whole, x, y)) << x << "," << y;
    // On screen, scrolled 600 pixels down and clipped to a window of the control.
    QImage screenWhole = MakeDeviceImage(60 * ScreenPerMm, 320 * ScreenPerMm, 96);
    {
        TGdiCanvas canvas(&screenWhole);
        coil.PaintTo(canvas, 0, 0, 0);
    }
    QImage window = MakeDeviceImage(60 * ScreenPerMm, 40 * ScreenPerMm, 96);
    const TRect clip = Rect(20, 30, 70, 130);
    {
        TGdiCanvas canvas(&window);
        canvas.SetClipRect(clip);
        coil.PaintTo(canvas, 0, 0, 600);
    }
    int seen = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x) {
            const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
            ASSERT_EQ(At(window, x, y), inside ? At(screenWhole, x, y + 600) : clWhite) << x << "," << y;
            if (At(window, x, y) == clRed) ++seen;
        }
    EXPECT_GT(seen, 20);

    // 8 m high with a 10 mm pen: printed and painted on screen (the work is bounded by what can be
    // seen; the bench under bench/ measures how long it takes).
    coil.SetBoundsMm(10, 5, 50, 8005);
    coil.PenWidth = 10;
    const QImage tall = Printed(coil);
    {
        TGdiCanvas canvas(&window);
        coil.PaintTo(canvas, 0, 0, 20000);
    }
    EXPECT_GT(CountColour(tall, clRed), 1000);
}

// The plain plot of a coil as its description has it: every step worked out, every pixel of every
// run set on its own. The painting, which works out only what can be seen and merges the runs, sets
// the same pixels.
std::vector<std::vector<bool>> PlainCoilPlot(const TCoilPlotShape& c, const TCoilPlotArea& a) {
    std::vector<std::vector<bool>> set(static_cast<size_t>(a.Bottom - a.Top),
                                       std::vector<bool>(static_cast<size_t>(a.Right - a.Left)));
    const int r = (c.Width - (c.Pen + 1)) / 2;
    const long double aH = c.AngleH * 2 * Pi / 360, aV = c.AngleV * 2 * Pi / 360;
    const long double p = (c.Height - 2) / c.Windings;
    if (c.Height <= 2 || !(p > 0)) return set;
    const int k = c.StepsPerPixel;
    for (long i = 0; i < static_cast<long>(c.Height) * k; ++i) {
        const long double turns = i / (p * k);
        const long double phase = (turns - std::floor(turns)) * 2 * Pi;
        const int xs =
            static_cast<int>(std::nearbyint(r * std::cos(phase) - std::cos(aH) * r * std::sin(phase))) +
            c.Width / 2;
        const int ys = static_cast<int>(
            std::nearbyint(static_cast<long double>(i) / k + std::cos(aV) * r * std::sin(phase)));
        if (xs < 0 || ys < 0) continue;
        for (int j = 0; j < c.Pen; ++j) {
            const long long x = a.OriginX + xs + j, y = a.OriginY + ys + j;
            if (x >= a.Left && x < a.Right && y >= a.Top && y < a.Bottom)
                set[static_cast<size_t>(y - a.Top)][static_cast<size_t>(x - a.Left)] = true;
        }
    }
    return set;
}

TEST(CoilPlot, SetsThePixelsOfThePlainPlotOnceEach) {
    struct TCase {
        int Width, Height, Pen;
        long double AngleH, AngleV, Windings;
        int Steps;
        TCoilPlotArea Area;
    };
    const TCase cases[] = {
        {100, 300, 1, 90, 45, 4, 100, {0, 0, 0, 0, 120, 320}},        // a new coil
        {100, 300, 3, 90, 45, 4, 100, {10, 20, 0, 0, 140, 340}},      // a pen of 3
        {300, 300, 9, 60, 30, 2.5L, 100, {-50, -40, 0, 0, 200, 200}}, // as wide as high, part seen
        {300, 120, 12, 120, 90, 7, 100, {0, 0, 40, 30, 260, 90}},     // flat loops, a window inside
        {250, 250, 4, 0, 0, 300, 100, {-20, 0, 0, 0, 200, 250}},      // many windings
        {200, 200, 2, 33.3L, 270, 5000, 100, {0, 0, 0, 0, 210, 210}}, // fewer steps than windings
        {5, 200, 9, 45, 45, 4, 100, {0, 0, 0, 0, 30, 220}},           // a pen wider than the box
        {180, 220, 5, 90, 45, 3, 2, {0, 0, 0, 0, 200, 240}},          // dragged: 2 steps per pixel
        {200, 200, 3, 90, 45, 4, 100, {-500, -500, 0, 0, 100, 100}},  // nothing in view
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) + ", pen " +
                     std::to_string(c.Pen) + ", " + std::to_string(static_cast<double>(c.Windings)) +
                     " windings");
        TCoilPlotShape shape;
        shape.Width = c.Width;
        shape.Height = c.Height;
        shape.Pen = c.Pen;
        shape.AngleH = c.AngleH;
        shape.AngleV = c.AngleV;
        shape.Windings = c.Windings;
        shape.StepsPerPixel = c.Steps;
        const std::vector<std::vector<bool>> expected = PlainCoilPlot(shape, c.Area);
        std::vector<std::vector<int>> got(expected.size(), std::vector<int>(expected[0].size()));
        PlotCoil(shape, c.Area, [&](int x, int y, int n) {
            for (int i = 0; i < n; ++i)
                ++got[static_cast<size_t>(y - c.Area.Top)][static_cast<size_t>(x + i - c.Area.Left)];
        });
        int pixels = 0;
        for (size_t y = 0; y < expected.size(); ++y)
            for (size_t x = 0; x < expected[y].size(); ++x) {
                ASSERT_EQ(got[y][x], expected[y][x] ? 1 : 0) << x + c.Area.Left << "," << y + c.Area.Top;
                pixels += got[y][x];
            }
        if (c.Area.OriginX > -500) {
            EXPECT_GT(pixels, 50);
        }
    }
}

// A coil as wide as it is high (about 26 m on screen) with a pen of 400 pixels, or one of a million
// windings: the steps worked out are bounded by the part of the window they can reach, not by the
// coil's 10 million steps.
TEST(CoilPlot, WorkIsBoundedByTheVisibleArea) {
    struct TCase {
        int Pen;
        long double Windings;
    };
    for (const TCase& c : {TCase{1, 4}, TCase{400, 4}, TCase{400, 1'000'000}, TCase{3, 1e9L}}) {
        SCOPED_TRACE(static_cast<double>(c.Windings));
        TCoilPlotShape shape;
        shape.Width = 99'000;
        shape.Height = 99'000;
        shape.Pen = c.Pen;
        shape.Windings = c.Windings;
        const TCoilPlotArea window{-30'000, -40'000, 0, 0, 1000, 800};
        long long pixels = 0;
        const long long steps = PlotCoil(shape, window, [&](int, int, int n) { pixels += n; });
        EXPECT_LE(steps, 100'000) << "a hundred steps per row of the window";
        EXPECT_GT(pixels, 0) << "the coil passes through the window";
    }
}

TEST_F(PaintTest, NewCoilIsSymmetricAboutItsVerticalMiddle) {
    TKdSpule coil(&Container);
    coil.SetBoundsMm(10, 5, 20, 35); // w = 100: middle at x = 100 + 50
    const QImage image = Printed(coil);
    // The loops reach equally far to both sides of the middle.
    int minX = image.width(), maxX = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == clBlack) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_EQ(150 - minX, maxX - 150);
    EXPECT_EQ(maxX - minX, 2 * 49); // r = (w - (pen + 1)) / 2
}

TEST_F(PaintTest, ADesignOfEveryKindPrintsToPdf) {
    RegisterDrawingObjectClasses();
    TTempDir dir;
    const std::string file = dir.Path() + "design.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setResolution(254);
    {
        TGdiCanvas canvas(&printer);
        TPaintContainer page;
        auto rect = std::make_unique<TkdRect>(&page);
        rect->SetBoundsMm(10, 10, 90, 60);
        rect->CornerRadius = 5;
        rect->BrushColor = clYellow;
        page.AddObject(std::move(rect));
        auto ellipse = std::make_unique<TkdCircle>(&page);
        ellipse->SetBoundsMm(20, 20, 50, 40);
        ellipse->ArcAngle2 = Pi / 2;
        ellipse->BrushColor = clAqua;
        page.AddObject(std::move(ellipse));
        auto line = std::make_unique<TKdLinie>(&page);
        line->SetBoundsMm(55, 20, 85, 40);
        line->Rising = 1;
        page.AddObject(std::move(line));
        auto cross = std::make_unique<TkdKKreuz>(&page);
        cross->SetBoundsMm(60, 42, 70, 52);
        page.AddObject(std::move(cross));
        auto coil = std::make_unique<TKdSpule>(&page);
        coil->SetBoundsMm(75, 42, 85, 58);
        coil->PenColor = clRed;
        page.AddObject(std::move(coil));
        auto poly = std::make_unique<TKdPolyLinie>(&page);
        poly->AddPointMm(15, 45);
        poly->AddPointMm(25, 55);
        poly->AddPointMm(35, 45);
        poly->Closed = true;
        poly->BrushColor = clLime;
        page.AddObject(std::move(poly));
        auto text = std::make_unique<TKdLabel>(&page);
        text->Corners[0] = {40, 12};
        text->Corners[1] = {80, 12};
        text->Corners[2] = {80, 18};
        text->Corners[3] = {40, 18};
        text->Text = "DL1ABC";
        text->FontHeight = 6;
        page.AddObject(std::move(text));
        auto arc = std::make_unique<TKdRotLab>(&page);
        arc->SetBoundsMm(40, 42, 55, 57);
        arc->Text = "QSL";
        page.AddObject(std::move(arc));
        // Guide lines never print.
        auto guide = std::make_unique<TKdHilfsLinie>(&page, 1);
        guide->PenColor = clFuchsia;
        guide->SetBoundsMm(0, 30, 90, 30);
        page.AddObject(std::move(guide));
        page.PrintObjects(canvas);
    }
    const std::string png = dir.Path() + "page";
    const std::string command = "pdftoppm -r 50 -png -singlefile '" + file + "' '" + png + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png + ".png")));
    // 50 dpi: about 2 px per mm, from the printable area's origin.
    int yellow = 0, red = 0, aqua = 0, lime = 0, fuchsia = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() < 80) ++yellow;
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
            if (c.red() < 80 && c.green() > 200 && c.blue() > 200) ++aqua;
            if (c.red() < 80 && c.green() > 200 && c.blue() < 80) ++lime;
            if (c.red() > 200 && c.green() < 80 && c.blue() > 200) ++fuchsia;
        }
    EXPECT_GT(yellow, 1000);
    EXPECT_GT(aqua, 200);
    EXPECT_GT(red, 5);
    EXPECT_EQ(fuchsia, 0); // the guide line is not printed
    EXPECT_GT(lime, 50);
    // The text prints as text.
    const std::string command2 = "pdftotext '" + file + "' -";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command2.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string printed;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe.get()))
        printed += chunk;
    EXPECT_NE(printed.find("DL1ABC"), std::string::npos) << printed;
}

TEST_F(PaintTest, PolylinesOpenClosedAndDashed) {
    TKdPolyLinie poly(&Container);
    poly.AddPointMm(10, 10);
    poly.AddPointMm(30, 10);
    poly.AddPointMm(30, 30);
    poly.PenWidth = 0.5; // 5 printer pixels
    const QImage open = Printed(poly);
    EXPECT_EQ(At(open, 200, 101), clBlack); // inside the wide pen
    EXPECT_EQ(At(open, 250, 250), clWhite); // not closed: no fill
    poly.Closed = true;
    poly.BrushColor = clYellow;
    const QImage closed = Printed(poly);
    EXPECT_EQ(At(closed, 270, 150), clYellow);
    // A dashed pen is one pixel wide whatever the pen width.
    poly.Closed = false;
    poly.PenStyle = 1;
    const QImage dashed = Printed(poly);
    for (int y = 95; y < 106; ++y) {
        if (y == 100) continue;
        EXPECT_EQ(At(dashed, 150, y), clWhite) << y;
    }
    EXPECT_GT(CountColour(dashed, clBlack), 100);
    EXPECT_LT(CountColour(dashed, clBlack), 400);
}

TEST_F(PaintTest, GuideLinesDrawOnlyOnTheSheet) {
    TKdHilfsLinie guide(&Container, 1);
    guide.SetBoundsMm(0, 10, 50, 10);
    EXPECT_EQ(CountColour(Printed(guide), clBlue), 0);
    QImage image = MakeDeviceImage(200, 20, 96);
    {
        TGdiCanvas canvas(&image);
        guide.PaintTo(canvas, 2, 0, 0);
    }
    EXPECT_EQ(CountColour(image, clBlue), 0);
    guide.Width = 200;
    guide.Height = 10;
    {
        TGdiCanvas canvas(&image);
        guide.PaintTo(canvas, 0, 0, 0);
    }
    EXPECT_EQ(At(image, 50, 5), clBlue);
    EXPECT_EQ(At(image, 50, 4), clWhite);
}

TEST_F(PaintTest, SlashedZeroPaintsCharacter216) {
    auto paint = [this](const std::string& value, bool slashed) {
        TKdLabel text(&Container);
        text.Corners[0] = {5, 5};
        text.Corners[1] = {40, 5};
        text.Corners[2] = {40, 15};
        text.Corners[3] = {5, 15};
        text.Text = value;
        text.SlashedZero = slashed;
        text.FontHeight = 8;
        QImage image = Printed(text);
        EXPECT_EQ(text.Text, value);
        return image;
    };
    const QImage slashed = paint("10", true);
    EXPECT_EQ(slashed, paint(std::string("1\xD8"), false));
    EXPECT_NE(slashed, paint("10", false));
    EXPECT_GT(CountColour(slashed, clBlack), 50);
}

TEST_F(PaintTest, TurnedTextRunsUpwards) {
    TKdLabel text(&Container);
    text.Corners[0] = {10, 35};
    text.Corners[1] = {10, 5};
    text.Corners[2] = {20, 5};
    text.Corners[3] = {20, 35};
    text.Text = "HHHHHH";
    text.FontHeight = 8;
    const QImage image = Printed(text);
    int aboveStart = 0, rightOfStart = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == clBlack) {
                if (y < 340) ++aboveStart;
                if (x > 200) ++rightOfStart;
            }
    EXPECT_GT(aboveStart, 100);
    EXPECT_EQ(rightOfStart, 0);
}
