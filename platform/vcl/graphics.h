// Colours, fonts, pens, brushes and the canvas the windows draw on.
//
// Colours keep their Windows values, as the settings store them: 0x00BBGGRR for a colour of its
// own, 0x02BBGGRR for a palette-relative one (drawn as the same RGB here), 0x80000000 + index for a
// system colour. ColorToRGB resolves all three to 0x00BBGGRR; ColorToQColor is the one way into Qt.
// The system colours resolve to the standard Windows scheme, so that a window looks (and computes)
// the same on every desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QColor;
class QFont;
class QImage;
class QPainter;
class QPaintDevice;
class QPen;

using TColor = int32_t;

// Colours of their own.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// No colour at all: nothing is drawn.
constexpr TColor clNone = 0x1FFFFFFF;

// System colours.
constexpr TColor SystemColorFlag = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = SystemColorFlag | 0;
constexpr TColor clBackground = SystemColorFlag | 1;
constexpr TColor clActiveCaption = SystemColorFlag | 2;
constexpr TColor clInactiveCaption = SystemColorFlag | 3;
constexpr TColor clMenu = SystemColorFlag | 4;
constexpr TColor clWindow = SystemColorFlag | 5;
constexpr TColor clWindowFrame = SystemColorFlag | 6;
constexpr TColor clMenuText = SystemColorFlag | 7;
constexpr TColor clWindowText = SystemColorFlag | 8;
constexpr TColor clCaptionText = SystemColorFlag | 9;
constexpr TColor clActiveBorder = SystemColorFlag | 10;
constexpr TColor clInactiveBorder = SystemColorFlag | 11;
constexpr TColor clAppWorkSpace = SystemColorFlag | 12;
constexpr TColor clHighlight = SystemColorFlag | 13;
constexpr TColor clHighlightText = SystemColorFlag | 14;
constexpr TColor clBtnFace = SystemColorFlag | 15;
constexpr TColor clBtnShadow = SystemColorFlag | 16;
constexpr TColor clGrayText = SystemColorFlag | 17;
constexpr TColor clBtnText = SystemColorFlag | 18;
constexpr TColor clInactiveCaptionText = SystemColorFlag | 19;
constexpr TColor clBtnHighlight = SystemColorFlag | 20;
constexpr TColor cl3DDkShadow = SystemColorFlag | 21;
constexpr TColor cl3DLight = SystemColorFlag | 22;
constexpr TColor clInfoText = SystemColorFlag | 23;
constexpr TColor clInfoBk = SystemColorFlag | 24;

constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
// A palette-relative colour (0x02BBGGRR).
constexpr TColor PaletteRGB(int r, int g, int b) {
    return 0x02000000 | RGB(r, g, b);
}
constexpr int GetRValue(TColor c) {
    return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}

// 0x00BBGGRR of any colour: system colours resolved, the palette flag dropped.
TColor ColorToRGB(TColor color);
// The Qt colour; clNone is transparent.
QColor ColorToQColor(TColor color);

struct TPoint {
    int X = 0;
    int Y = 0;
};

// Right and Bottom lie just outside, as on Windows.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};
inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}
inline bool operator==(const TRect& a, const TRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

using TFontStyles = unsigned;
enum : TFontStyles { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font: name, size in points, colour and style. A control's font follows its parent's until one of
// its properties is set (ParentFont); a canvas's font is a plain value.
class TFont {
public:
    TFont();
    std::string Name() const;
    int Size() const;
    TColor Color() const;
    TFontStyles Style() const;
    void SetName(const std::string& name);
    void SetSize(int size);
    void SetColor(TColor color);
    void SetStyle(TFontStyles style);
    // Takes all four properties of another font.
    void Assign(const TFont& font);
    QFont ToQFont() const;

    // While following a parent font the getters read the parent's; setting any property makes the
    // font its own (a control's ParentFont turns false).
    void Follow(const TFont* parent);
    bool Following() const { return FParent != nullptr; }

    // Called after every change; the control it belongs to applies it.
    std::function<void()> OnChange;

private:
    void Own();
    const TFont* FParent = nullptr;
    std::string FName;
    int FSize;
    TColor FColor = clWindowText;
    TFontStyles FStyle = 0;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};
// The Qt pen of colour, style and width (psClear: no pen).
QPen PenToQPen(const TPen& pen);


struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

enum TFillStyle { fsSurface, fsBorder };

// Drawing on an image (bitmaps, and the controls that paint themselves, which paint through an image
// so that flood fills can read back what was drawn). Pen, brush and font are read at each call.
class TCanvas {
public:
    // Draws on image, which must outlive the canvas.
    explicit TCanvas(QImage* image);
    // Draws on another device (a printer page); text measures use its resolution. Pixel and
    // FloodFill do nothing there.
    explicit TCanvas(QPaintDevice* device);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y) in the pen; the pen moves there.
    void LineTo(int x, int y);
    // Outlined in the pen, filled with the brush; right and bottom exclusive.
    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
    void Ellipse(int x1, int y1, int x2, int y2);
    // Filled with the brush, no outline.
    void FillRect(const TRect& rect);
    // fsSurface fills the area of the colour found at (x, y) (color is that colour); fsBorder the
    // area up to the border colour. Filled with the brush colour.
    void FloodFill(int x, int y, TColor color, TFillStyle style);
    TColor Pixel(int x, int y) const;
    // The text with its top-left at (x, y), background from the brush unless the brush is clear.
    void TextOut(int x, int y, const std::string& text);
    // The rectangle filled with the brush (unless clear), the text at (x, y) clipped to it.
    void TextRect(const TRect& rect, int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    void DrawImage(int x, int y, const QImage& image);

    QImage* Image() const { return FImage; }

private:
    void Prepare(bool fill);
    QImage* FImage;
    QPaintDevice* FDevice = nullptr;
    std::unique_ptr<QPainter> FPainter;
    TPoint FPenPos;
};
