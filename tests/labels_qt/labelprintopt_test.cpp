// The calibration test page of the print options, drawn into a fixed-resolution image.
#include "labels/labelprintopt.h"
#include "platform/vcl/gdicanvas.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(LabelPrintOptions, CalibrationTickZeroLiesAtTheOffset) {
    // 254 dpi: ten pixels a millimetre; a page of 50 x 40 mm.
    QImage image = MakeDeviceImage(500, 400, 254);
    {
        TGdiCanvas canvas(&image);
        DrawCalibrationPage(canvas, 3, 2);
    }
    TGdiCanvas reader(&image);
    // Tick 0 of the horizontal scale 3 mm from the left edge, 20 pixels down from the middle.
    EXPECT_EQ(reader.Pixel(30, 210), clBlack);
    EXPECT_EQ(reader.Pixel(29, 210), clWhite);
    EXPECT_EQ(reader.Pixel(31, 225), clBlack) << "the tenth ticks are longer and three pixels wide";
    // Tick 0 of the vertical scale 2 mm from the top.
    EXPECT_EQ(reader.Pixel(260, 20), clBlack);
    EXPECT_EQ(reader.Pixel(260, 19), clWhite);
}
