// A device canvas with the drawing rules of the Windows graphics device interface, for code that
// draws at the resolution of its device: the label objects paint themselves at printer resolution
// onto the printer, onto a fixed-DPI image for a preview or a test, and at screen resolution onto
// their container.
//
// Rules kept from the original drawing model:
// - Coordinates are whole device pixels; on a printer the origin is the top-left corner of the
//   printable area (the physical offset lies outside it), as a printer device context has it.
// - Rectangle, RoundRect and Ellipse take a bounding box whose right and bottom edges lie outside:
//   the outline runs inside the box and the interior is filled with the brush unless it is clear.
// - Arc, Pie and Chord run counter-clockwise from the ray through (x3, y3) to the ray through
//   (x4, y4); equal rays give the whole ellipse.
// - A pen width is in device pixels (0 and 1 both draw one pixel); psClear draws no outline.
// - A font height below 0 is the character height in pixels, above 0 the cell height; the
//   escapement turns the text counter-clockwise in tenths of a degree around its top-left reference
//   point. TextOut's background follows the brush unless it is clear.
// - GetDeviceCaps answers the capability numbers of the original API for the device.
// No antialiasing, so that what a test reads back from an image is exactly what was drawn.
#pragma once

#include "platform/vcl/graphics.h"

#include <memory>
#include <string>
#include <vector>

class QImage;
class QPainter;
class QPaintDevice;
class QPrinter;

// Capability numbers as the original API numbers them.
enum TDeviceCapIndex : int {
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};

// What a device tells about itself, in its own pixels.
struct TDeviceCaps {
    int LogPixelsX = 96;
    int LogPixelsY = 96;
    int HorzRes = 0;        // printable width
    int VertRes = 0;        // printable height
    int PhysicalWidth = 0;  // whole paper width
    int PhysicalHeight = 0; // whole paper height
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
};

// The answer to one capability number; 0 for a number not kept.
int GetDeviceCaps(const TDeviceCaps& caps, int index);
// An image of that size and resolution: printable area = whole image, no offsets.
TDeviceCaps ImageDeviceCaps(int width, int height, int dpiX, int dpiY);
// The printer as it is set up now (paper, orientation, resolution).
TDeviceCaps PrinterDeviceCaps(const QPrinter& printer);
// An image of width x height pixels that reports dpi as its resolution, filled white.
QImage MakeDeviceImage(int width, int height, int dpi);

// The canvas's pen: colour, width and style as the VCL pen has them.
using TGdiPen = TPen;

struct TGdiBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TGdiFont {
    std::string Name = "Arial";
    int Height = -13;
    int Escapement = 0;
    // Average character width in pixels; 0 keeps the face's own width. Other widths stretch or
    // condense the characters.
    int Width = 0;
    TFontStyles Style = 0;
    TColor Color = clBlack;
};

class TGdiCanvas {
public:
    // Draws on image, which must outlive the canvas; its resolution comes from the image.
    explicit TGdiCanvas(QImage* image);
    // Draws on the printer's current page; the printer must be printing (painter started here).
    explicit TGdiCanvas(QPrinter* printer);
    // Draws on any device with the capabilities given (a PDF writer, a picture recorder).
    TGdiCanvas(QPaintDevice* device, const TDeviceCaps& caps);
    // Draws through a painter someone else began and ends (a widget's paint event).
    TGdiCanvas(QPainter* painter, const TDeviceCaps& caps);
    ~TGdiCanvas();
    TGdiCanvas(const TGdiCanvas&) = delete;
    TGdiCanvas& operator=(const TGdiCanvas&) = delete;

    const TDeviceCaps& Caps() const { return FCaps; }
    int DeviceCaps(int index) const { return GetDeviceCaps(FCaps, index); }

    TGdiPen Pen;
    TGdiBrush Brush;
    TGdiFont Font;

    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint>& points);
    // Closed and filled (alternate rule).
    void Polygon(const std::vector<TPoint>& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Filled with the brush colour whatever its style; no outline.
    void FillRect(const TRect& rect);
    void TextOut(int x, int y, const std::string& text);
    // Width and height of the text's cell in the current font, unrotated.
    TPoint TextExtent(const std::string& text) const;
    // The image scaled into the rectangle.
    void StretchDraw(const TRect& rect, const QImage& image);
    // Only on an image: the colour there (clNone outside), and the flood fill of the original
    // (fsSurface: the area of colour; fsBorder: up to colour), with the brush colour.
    TColor Pixel(int x, int y) const;
    void FloodFill(int x, int y, TColor color, TFillStyle style);
    // Later drawing is limited to the rectangle; an empty rectangle lifts the limit.
    void SetClipRect(const TRect& rect);
    // The part of the canvas's coordinates that can show anything: the device's pixels, narrowed by
    // the clipping in force; right and bottom exclusive. Drawing that plots point by point keeps its
    // work to this.
    TRect VisibleRect() const;

    // Only on a printer: the next page; false when the printer refused it.
    bool NewPage();

    QPainter* Painter() const { return FPainter; }
    QImage* Image() const { return FImage; }

private:
    void PreparePen();
    void PrepareBrush();
    void PrepareFont();
    void ArcPath(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    QImage* FImage = nullptr;
    QPrinter* FPrinter = nullptr;
    TDeviceCaps FCaps;
    std::unique_ptr<QPainter> FOwnPainter;
    QPainter* FPainter = nullptr;
    TPoint FPenPos;
};
