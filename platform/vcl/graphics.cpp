/*
 * Turns Windows colour values into Qt colours, keeps font properties that may be read from a
 * parent font, and draws with a QPainter on an image or another device. Pen, Brush and Font are
 * plain public members of the canvas, so the drawing methods hand their present values to the
 * painter just before they draw, through Prepare where pen or font matter. Colours pass through
 * ColorToQColor on their way into Qt. Reading pixels and flood filling work on an image only.
 */
#include "platform/vcl/graphics.h"

#include "platform/vcl/qtext.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <vector>

namespace {

// The standard Windows scheme, by system colour index.
constexpr TColor SystemColours[] = {
    RGB(200, 200, 200), // scroll bar
    RGB(0, 0, 0),       // desktop
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // application work space
    RGB(0, 120, 215),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // gray text
    RGB(0, 0, 0),       // button text
    RGB(0, 0, 0),       // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3D dark shadow
    RGB(227, 227, 227), // 3D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
};

} // namespace

TColor ColorToRGB(TColor color) {
    // System colours have the top bit set, which makes the signed value negative; the low byte is
    // the index. clHighlight has index 13 and gives RGB(0, 120, 215), that is 0x00D77800. An index
    // past the table gives black.
    if (color < 0) {
        const unsigned index = static_cast<unsigned>(color) & 0xFF;
        return index < std::size(SystemColours) ? SystemColours[index] : clBlack;
    }
    return color & 0x00FFFFFF;
}

QColor ColorToQColor(TColor color) {
    // Must come before ColorToRGB, which would mask clNone down to 0xFFFFFF, an opaque white.
    if (color == clNone) return QColor(Qt::transparent);
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TFont::TFont() {
    const QFont font = QGuiApplication::font();
    FName = FromQt(font.family());
    // pointSize is -1 for a font whose size was set in pixels; 8 points are used then.
    FSize = font.pointSize() > 0 ? font.pointSize() : 8;
}

std::string TFont::Name() const {
    return FParent ? FParent->Name() : FName;
}
int TFont::Size() const {
    return FParent ? FParent->Size() : FSize;
}
TColor TFont::Color() const {
    return FParent ? FParent->Color() : FColor;
}
TFontStyles TFont::Style() const {
    return FParent ? FParent->Style() : FStyle;
}

// Copies what the getters show now, then lets go of the parent. The setters call this first, so
// the other three properties keep their look: SetSize(12) while following a 10-point Arial leaves
// a 12-point Arial in the parent's colour and style.
void TFont::Own() {
    if (!FParent) return;
    FName = FParent->Name();
    FSize = FParent->Size();
    FColor = FParent->Color();
    FStyle = FParent->Style();
    FParent = nullptr;
}

void TFont::Follow(const TFont* parent) {
    if (parent == FParent) return;
    // Leaving a parent keeps its last values rather than falling back to the older ones stored
    // here.
    if (!parent) Own();
    // Only the pointer is kept, so the parent must live as long as it is followed. A later change
    // in the parent does not call this font's OnChange.
    FParent = parent;
    if (OnChange) OnChange();
}

void TFont::SetName(const std::string& name) {
    Own();
    FName = name;
    if (OnChange) OnChange();
}
void TFont::SetSize(int size) {
    Own();
    FSize = size;
    if (OnChange) OnChange();
}
void TFont::SetColor(TColor color) {
    Own();
    FColor = color;
    if (OnChange) OnChange();
}
void TFont::SetStyle(TFontStyles style) {
    Own();
    FStyle = style;
    if (OnChange) OnChange();
}

void TFont::Assign(const TFont& font) {
    FParent = nullptr;
    FName = font.Name();
    FSize = font.Size();
    FColor = font.Color();
    FStyle = font.Style();
    if (OnChange) OnChange();
}

QFont TFont::ToQFont() const {
    QFont font(ToQt(Name()));
    // Qt rejects point sizes of 0 and below, so the default size stays then. The colour has no
    // place in a QFont; text drawing sets it as the pen.
    if (Size() > 0) font.setPointSize(Size());
    const TFontStyles style = Style();
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    return font;
}

TCanvas::TCanvas(QImage* image) : FImage(image), FPainter(std::make_unique<QPainter>(image)) {}

TCanvas::TCanvas(QPaintDevice* device)
    : FImage(nullptr), FDevice(device), FPainter(std::make_unique<QPainter>(device)) {}

// Defined here because the header only declares QPainter, and unique_ptr needs the full type to
// delete it.
TCanvas::~TCanvas() = default;

QPen PenToQPen(const TPen& from) {
    QPen pen(ColorToQColor(from.Color));
    pen.setWidth(from.Width);
    switch (from.Style) {
    case psSolid:
        pen.setStyle(Qt::SolidLine);
        break;
    case psDash:
        pen.setStyle(Qt::DashLine);
        break;
    case psDot:
        pen.setStyle(Qt::DotLine);
        break;
    case psDashDot:
        pen.setStyle(Qt::DashDotLine);
        break;
    case psDashDotDot:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case psClear:
        pen.setStyle(Qt::NoPen);
        break;
    }
    return pen;
}

// Sets pen, brush and font afresh for each drawing call. This also makes up for the painter state
// that FloodFill loses when it restarts the painter.
void TCanvas::Prepare(bool fill) {
    FPainter->setPen(PenToQPen(Pen));
    if (fill && Brush.Style == bsSolid)
        FPainter->setBrush(ColorToQColor(Brush.Color));
    else
        FPainter->setBrush(Qt::NoBrush);
    FPainter->setFont(Font.ToQFont());
}

void TCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    Prepare(false);
    FPainter->drawLine(FPenPos.X, FPenPos.Y, x, y);
    FPenPos = {x, y};
}

// The outline runs inside the rectangle, whose right and bottom edges lie outside it.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Prepare(true);
    // Qt's outline reaches one pixel past the width given: a box from 0 to 10 passes 9 and covers
    // pixels 0 to 9 with a one-pixel pen.
    FPainter->drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
    Prepare(true);
    // The corner sizes are whole ellipse diameters while Qt wants radii; dividing by 2.0 keeps the
    // half of an odd size, so 5 gives 2.5.
    FPainter->drawRoundedRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1), cornerWidth / 2.0,
                              cornerHeight / 2.0);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Prepare(true);
    FPainter->drawEllipse(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void TCanvas::FillRect(const TRect& rect) {
    if (Brush.Style == bsClear) return;
    FPainter->fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(), ColorToQColor(Brush.Color));
}

TColor TCanvas::Pixel(int x, int y) const {
    if (!FImage || !FImage->valid(x, y)) return clNone;
    const QColor c = FImage->pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
    if (!FImage || !FImage->valid(x, y) || Brush.Style == bsClear) return;
    // The painter writes into the image directly; stop it while the pixels are changed by hand.
    FPainter->end();
    // Alpha is forced to opaque in the comparisons below, so only red, green and blue decide.
    const QRgb target = ColorToQColor(color).rgb();
    const QRgb fill = ColorToQColor(Brush.Color).rgb();
    auto inside = [&](int px, int py) {
        const QRgb p = FImage->pixel(px, py) | 0xFF000000u;
        return style == fsSurface ? p == (target | 0xFF000000u) : p != (target | 0xFF000000u);
    };
    // A start pixel that already has the fill colour ends the fill at once.
    if (inside(x, y) && (FImage->pixel(x, y) | 0xFF000000u) != (fill | 0xFF000000u)) {
        // An explicit stack instead of recursion, so a large area cannot exhaust the call stack.
        std::vector<QPoint> stack{QPoint(x, y)};
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            if (!FImage->valid(p) || !inside(p.x(), p.y())) continue;
            // With fsBorder a filled pixel still counts as inside; without this test neighbours
            // would push each other for ever.
            if ((FImage->pixel(p) | 0xFF000000u) == (fill | 0xFF000000u)) continue;
            FImage->setPixel(p, fill);
            // Four neighbours only, so the fill does not slip diagonally through a one-pixel line.
            stack.push_back(QPoint(p.x() + 1, p.y()));
            stack.push_back(QPoint(p.x() - 1, p.y()));
            stack.push_back(QPoint(p.x(), p.y() + 1));
            stack.push_back(QPoint(p.x(), p.y() - 1));
        }
    }
    // begin resets the painter to its defaults.
    FPainter->begin(FImage);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    Prepare(false);
    const QFontMetrics metrics = FDevice ? FPainter->fontMetrics() : QFontMetrics(FPainter->font());
    const QString shown = ToQt(text);
    if (Brush.Style == bsSolid)
        FPainter->fillRect(x, y, metrics.horizontalAdvance(shown), metrics.height(),
                           ColorToQColor(Brush.Color));
    // Qt draws text in the pen colour, so the pen set by Prepare is replaced.
    FPainter->setPen(ColorToQColor(Font.Color()));
    // drawText wants the baseline: with y 5 and an ascent of 12 it is 17, which puts the top of
    // the text cell at y.
    FPainter->drawText(x, y + metrics.ascent(), shown);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
    // The whole rectangle takes the brush, the text is clipped to it.
    FillRect(rect);
    // The saved state ends the clipping again at restore; otherwise it would limit all later
    // drawing.
    FPainter->save();
    FPainter->setClipRect(rect.Left, rect.Top, rect.Width(), rect.Height());
    Prepare(false);
    FPainter->setPen(ColorToQColor(Font.Color()));
    const int ascent = FDevice ? FPainter->fontMetrics().ascent() : QFontMetrics(FPainter->font()).ascent();
    FPainter->drawText(x, y + ascent, ToQt(text));
    FPainter->restore();
}

int TCanvas::TextWidth(const std::string& text) const {
    if (FDevice) return QFontMetrics(Font.ToQFont(), FDevice).horizontalAdvance(ToQt(text));
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(ToQt(text));
}

// The line height of the font, the same for any text.
int TCanvas::TextHeight(const std::string& text) const {
    static_cast<void>(text);
    if (FDevice) return QFontMetrics(Font.ToQFont(), FDevice).height();
    return QFontMetrics(Font.ToQFont()).height();
}

void TCanvas::DrawImage(int x, int y, const QImage& image) {
    FPainter->drawImage(x, y, image);
}
