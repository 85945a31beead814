// The drawing layer on fixed-resolution images and PDF, the sheet preview, and hit tests of objects.
#include "tests/labels/label_object_util.h"
#include "tests/labels/label_test_objects.h"

#include "labels/kddetik.h"
#include "labels/lablproc.h"
#include "platform/vcl/gdicanvas.h"
#include "tests/support/temp_dir.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

const TColor Grey = RGB(128, 128, 128);

} // namespace

TEST(GdiCanvas, DeviceCapsOfImages) {
    QImage image = MakeDeviceImage(300, 200, 600);
    TGdiCanvas canvas(&image);
    EXPECT_EQ(canvas.DeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(canvas.DeviceCaps(LOGPIXELSY), 600);
    EXPECT_EQ(canvas.DeviceCaps(HORZRES), 300);
    EXPECT_EQ(canvas.DeviceCaps(PHYSICALHEIGHT), 200);
    EXPECT_EQ(canvas.DeviceCaps(PHYSICALOFFSETX), 0);
    EXPECT_EQ(canvas.DeviceCaps(HORZSIZE), 13); // 300 px at 600 dpi = 12.7 mm
    EXPECT_EQ(canvas.DeviceCaps(12345), 0);
}

TEST(GdiCanvas, ShapesKeepTheirBoxes) {
    QImage image = MakeDeviceImage(100, 100, 96);
    {
        TGdiCanvas canvas(&image);
        canvas.Pen.Color = clRed;
        canvas.Brush.Color = clBlue;
        canvas.Rectangle(10, 10, 20, 30); // right and bottom outside
        canvas.Brush.Style = bsClear;
        canvas.Pen.Color = clLime;
        canvas.Ellipse(40, 40, 61, 61);
        canvas.Pen.Style = psClear;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clYellow;
        canvas.Pie(70, 0, 100, 30, 100, 15, 85, 0); // the quarter from three o'clock to twelve
    }
    EXPECT_EQ(At(image, 10, 10), clRed);
    EXPECT_EQ(At(image, 19, 29), clRed);
    EXPECT_EQ(At(image, 20, 15), clWhite);
    EXPECT_EQ(At(image, 15, 30), clWhite);
    EXPECT_EQ(At(image, 15, 15), clBlue);
    EXPECT_EQ(At(image, 50, 50), clWhite); // clear brush
    EXPECT_EQ(At(image, 40, 50), clLime);
    EXPECT_EQ(At(image, 92, 8), clYellow); // upper right quarter
    EXPECT_EQ(At(image, 78, 22), clWhite); // lower left: outside the pie
    EXPECT_EQ(At(image, 70, 0), clWhite);
}

TEST(GdiCanvas, FloodFillUpToABorder) {
    QImage image = MakeDeviceImage(60, 60, 96);
    {
        TGdiCanvas canvas(&image);
        canvas.Pen.Color = Grey;
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(10, 10, 30, 30);
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clAqua;
        canvas.FloodFill(15, 15, Grey, fsBorder);
    }
    EXPECT_EQ(At(image, 20, 20), clAqua);
    EXPECT_EQ(At(image, 10, 20), Grey);
    EXPECT_EQ(At(image, 5, 5), clWhite);
}

TEST(GdiCanvas, TextTurnsCounterClockwise) {
    QImage image = MakeDeviceImage(200, 200, 96);
    {
        TGdiCanvas canvas(&image);
        canvas.Brush.Style = bsClear;
        canvas.Font.Height = -30;
        canvas.Font.Color = clBlack;
        canvas.Font.Escapement = 900; // upward
        canvas.TextOut(100, 190, "MMMM");
    }
    // Turned by 90 degrees the text runs upward from (100, 190), its glyphs to the right of x = 100.
    int dark = 0, right = 0, below = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (image.pixelColor(x, y).lightness() >= 128) continue;
            ++dark;
            if (x >= 100) ++right;
            if (y > 191) ++below;
        }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(below, 0);
    EXPECT_GT(right, dark * 9 / 10); // the cell's top side faces left, the cell lies right of x
}

TEST(GdiCanvas, PrintsToPdf) {
    TTempDir dir;
    const std::string file = dir.Path() + "probe.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    {
        TGdiCanvas canvas(&printer);
        EXPECT_EQ(canvas.DeviceCaps(LOGPIXELSX), printer.resolution());
        EXPECT_GT(canvas.DeviceCaps(HORZRES), 0);
        canvas.Font.Height = -60;
        canvas.TextOut(100, 100,
                       "DL1ABC Gr\xFC\xDF"
                       "e");
        canvas.Rectangle(100, 300, 900, 700);
    }
    const std::string command = "pdftotext '" + file + "' -";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string text;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe.get()))
        text += chunk;
    EXPECT_NE(text.find("DL1ABC Grüße"), std::string::npos) << text;
}

// Each cell a grey rounded rectangle (corner 3) filled white; between cells the box is untouched.
TEST(SheetPreview, LabelsOnAnA4Sheet) {
    TLabelSheetRec sheet;
    std::memset(&sheet, 0, sizeof sheet);
    sheet.FormatBlatt = 2; // 21 x 29.7 cm
    sheet.AnzZeile = 2;
    sheet.AnzSpalte = 3;
    sheet.LinkerRand = 1.0;
    sheet.ObererRand = 1.0;
    sheet.Breite = 8.0;
    sheet.Hoehe = 5.0;
    sheet.HorizAbstand = 10.0;
    sheet.VertAbstand = 4.0; // raised to 5.0
    QImage box(210, 297, QImage::Format_RGB32);
    box.fill(QColor(Qt::darkGreen));
    {
        TCanvas canvas(&box);
        PaintSheetPreviewOn(canvas, sheet, 210, 297, clBtnFace);
    }
    const int s = 10; // 210 px for 21 cm
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 3; ++r) {
            const int x1 = (10 + c * 100) * s / 10;
            const int y1 = (10 + r * 50) * s / 10;
            EXPECT_EQ(At(box, x1 + 40, y1), Grey) << c << r;         // top edge
            EXPECT_EQ(At(box, x1 + 40, y1 + 25), clWhite) << c << r; // inside
            EXPECT_EQ(At(box, x1 + 1, y1 + 1), clWhite) << c << r;   // filled into the corner
        }
    EXPECT_EQ(At(box, 95, 30), RGB(0, 128, 0));  // between the columns
    EXPECT_EQ(At(box, 50, 200), RGB(0, 128, 0)); // below the last row
}

TEST(SheetPreview, ContinuousPaperHasSprocketHoles) {
    TLabelSheetRec sheet;
    std::memset(&sheet, 0, sizeof sheet);
    sheet.FormatBlatt = 9;
    sheet.AnzZeile = 1;
    sheet.LinkerRand = 2.0;
    sheet.Breite = 8.0;
    sheet.Hoehe = 3.6;
    sheet.VertAbstand = 3.6;
    // Paper width 8 + 2 x 2 = 12 cm; a box of 240 px: s = 20 px/cm.
    QImage box(240, 594, QImage::Format_RGB32);
    box.fill(Qt::white);
    const TColor backing = RGB(10, 20, 30);
    {
        TCanvas canvas(&box);
        PaintSheetPreviewOn(canvas, sheet, 240, 594, backing);
    }
    const int d = 8;      // Round(0.4 x 20)
    const int first = 17; // Round(0.85 x 20)
    const int step = 25;  // Round(1.25 x 20)
    for (int k = 0; k < 3; ++k) {
        const int y = first + k * step + d / 2;
        EXPECT_EQ(At(box, 10 + d / 2, y), backing) << k; // x = Round(0.5 x 20)
        EXPECT_EQ(At(box, 240 - 10 - d + d / 2, y), backing) << k;
    }
    EXPECT_EQ(At(box, 14, first + step / 2 + d), clWhite); // between two holes
    // Nine labels down the page (29.7 / 3.6 + 1).
    EXPECT_EQ(At(box, 120, RoundHalfEven(8 * 3.6 * 20)), Grey);
}

// A point hits when it shows the pen colour, or the brush colour of a brush that is not clear.
TEST(LabelShapeHitTest, PenAndBrush) {
    TTestContainer sheet(TLabelContainerKind::Sheet, 4);
    TTestBox* box = AddBox(sheet, "h", 0, 0, 10, 10); // 40 x 40 px
    box->PenColor = clRed;
    box->BrushColor = clWhite;
    EXPECT_TRUE(box->HitTest(0, 20));
    EXPECT_TRUE(box->HitTest(20, 20)); // white brush still counts
    box->BrushStyle = 1;
    EXPECT_TRUE(box->HitTest(0, 20));
    EXPECT_FALSE(box->HitTest(20, 20));
    // Off the drawing sheet nothing is hit.
    TTestContainer panel(TLabelContainerKind::LabelPanel, 4);
    TTestBox* other = AddBox(panel, "p", 0, 0, 10, 10);
    EXPECT_FALSE(other->HitTest(0, 20));
}
