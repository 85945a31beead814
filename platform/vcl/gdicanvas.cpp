/*
 * Implements a drawing canvas with GDI-style calls on top of QPainter, for images, printers and
 * other paint devices. Each constructor records the device's measures and either creates a painter
 * or borrows the caller's. The public Pen, Brush and Font are plain values that the drawing
 * methods translate to Qt through the Prepare methods just before use, so a change takes effect at
 * the next call. MoveTo() and LineTo() share the pen position. Reading pixels and flood filling
 * need the image constructor, and page breaks need the printer one. Helpers compute device
 * measures and make images whose resolution the canvas can read back.
 */
#include "platform/vcl/gdicanvas.h"

#include "platform/vcl/qtext.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <numbers>

int GetDeviceCaps(const TDeviceCaps& caps, int index) {
    switch (index) {
    case HORZSIZE:
        // Converts pixels to millimetres at 25.4 to the inch: 2480 pixels at 300 dpi give 209.97,
        // rounded to 210. A resolution of 0 yields 0 instead of a division by zero.
        return caps.LogPixelsX > 0 ? static_cast<int>(std::lround(caps.HorzRes * 25.4 / caps.LogPixelsX)) : 0;
    case VERTSIZE:
        return caps.LogPixelsY > 0 ? static_cast<int>(std::lround(caps.VertRes * 25.4 / caps.LogPixelsY)) : 0;
    case HORZRES:
        return caps.HorzRes;
    case VERTRES:
        return caps.VertRes;
    case LOGPIXELSX:
        return caps.LogPixelsX;
    case LOGPIXELSY:
        return caps.LogPixelsY;
    case PHYSICALWIDTH:
        return caps.PhysicalWidth;
    case PHYSICALHEIGHT:
        return caps.PhysicalHeight;
    case PHYSICALOFFSETX:
        return caps.PhysicalOffsetX;
    case PHYSICALOFFSETY:
        return caps.PhysicalOffsetY;
    default:
        return 0;
    }
}

TDeviceCaps ImageDeviceCaps(int width, int height, int dpiX, int dpiY) {
    TDeviceCaps caps;
    caps.LogPixelsX = dpiX;
    caps.LogPixelsY = dpiY;
    // An image has no margins, so its drawable and physical sizes are the same.
    caps.HorzRes = caps.PhysicalWidth = width;
    caps.VertRes = caps.PhysicalHeight = height;
    return caps;
}

TDeviceCaps PrinterDeviceCaps(const QPrinter& printer) {
    TDeviceCaps caps;
    caps.LogPixelsX = caps.LogPixelsY = printer.resolution();
    // The paper is the whole sheet and the page its printable part, both in device pixels. The
    // offsets below are the distance between their top left corners.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    caps.PhysicalWidth = static_cast<int>(std::lround(paper.width()));
    caps.PhysicalHeight = static_cast<int>(std::lround(paper.height()));
    caps.HorzRes = static_cast<int>(std::lround(page.width()));
    caps.VertRes = static_cast<int>(std::lround(page.height()));
    caps.PhysicalOffsetX = static_cast<int>(std::lround(page.left() - paper.left()));
    caps.PhysicalOffsetY = static_cast<int>(std::lround(page.top() - paper.top()));
    return caps;
}

QImage MakeDeviceImage(int width, int height, int dpi) {
    QImage image(width, height, QImage::Format_RGB32);
    // An image stores whole dots per metre: 96 dpi becomes 3779.5, rounded to 3780. ImageDpi()
    // turns that into 96.01 and rounds it back to 96.
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage has undefined pixels, so it must be filled before anything is drawn over it.
    image.fill(Qt::white);
    return image;
}

namespace {

int ImageDpi(int dotsPerMetre) {
    return static_cast<int>(std::lround(dotsPerMetre * 0.0254));
}

// The font families that stand in for the ones designs name.
QStringList FontFamilies(const std::string& name) {
    const QString asked = ToQt(name);
    // Known names match in any letter case and put the substitutes first, with the asked family as
    // last resort. Other names are tried first themselves.
    const QString lower = asked.toLower();
    if (lower == "arial" || lower == "ms sans serif" || lower == "helvetica")
        return {"Liberation Sans", "DejaVu Sans", asked};
    if (lower == "courier new" || lower == "courier") return {"Liberation Mono", "DejaVu Sans Mono", asked};
    if (lower == "times new roman") return {"Liberation Serif", "DejaVu Serif", asked};
    return {asked, "Liberation Sans", "DejaVu Sans"};
}

} // namespace

// Keeps the image pointer for Pixel() and FloodFill(). The image must outlive the canvas, whose
// painter stays active on it until destruction.
TGdiCanvas::TGdiCanvas(QImage* image) : FImage(image) {
    FCaps = ImageDeviceCaps(image->width(), image->height(), ImageDpi(image->dotsPerMeterX()),
                            ImageDpi(image->dotsPerMeterY()));
    FOwnPainter = std::make_unique<QPainter>(image);
    FPainter = FOwnPainter.get();
}

TGdiCanvas::TGdiCanvas(QPrinter* printer) : FPrinter(printer) {
    FCaps = PrinterDeviceCaps(*printer);
    FOwnPainter = std::make_unique<QPainter>(printer);
    FPainter = FOwnPainter.get();
}

TGdiCanvas::TGdiCanvas(QPaintDevice* device, const TDeviceCaps& caps) : FCaps(caps) {
    FOwnPainter = std::make_unique<QPainter>(device);
    FPainter = FOwnPainter.get();
}

// The painter is borrowed: FOwnPainter stays empty, so the destructor does not end it. It must
// stay active for as long as the canvas draws.
TGdiCanvas::TGdiCanvas(QPainter* painter, const TDeviceCaps& caps) : FCaps(caps), FPainter(painter) {}

TGdiCanvas::~TGdiCanvas() {
    if (FOwnPainter && FOwnPainter->isActive()) FOwnPainter->end();
}

bool TGdiCanvas::NewPage() {
    return FPrinter != nullptr && FPrinter->newPage();
}

void TGdiCanvas::PreparePen() {
    if (Pen.Style == psClear) {
        FPainter->setPen(Qt::NoPen);
        return;
    }
    QPen pen = PenToQPen(Pen);
    // Width 0 is Qt's cosmetic pen, one device pixel wide under any transform. Wider pens scale
    // with the transform.
    pen.setWidth(Pen.Width > 1 ? Pen.Width : 0);
    // Wide pens of the original have round ends and joins.
    pen.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Pen.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    FPainter->setPen(pen);
}

void TGdiCanvas::PrepareBrush() {
    if (Brush.Style == bsClear)
        FPainter->setBrush(Qt::NoBrush);
    else
        FPainter->setBrush(ColorToQColor(Brush.Color));
}

void TGdiCanvas::PrepareFont() {
    QFont font;
    font.setFamilies(FontFamilies(Font.Name));
    font.setBold((Font.Style & fsBold) != 0);
    font.setItalic((Font.Style & fsItalic) != 0);
    font.setUnderline((Font.Style & fsUnderline) != 0);
    font.setStrikeOut((Font.Style & fsStrikeOut) != 0);
    // A negative height gives the em size directly, so -20 means 20 pixels; 0 falls back to 13.
    const int height = Font.Height == 0 ? 13 : std::abs(Font.Height);
    font.setPixelSize(std::max(1, height));
    if (Font.Height > 0) {
        // A positive height is the whole cell: scale the em size down to fit it.
        const QFontMetrics metrics(font, FPainter->device());
        // With a height of 20 and a measured cell of 23, the em size becomes 20 * 20 / 23 = 17.4,
        // rounded to 17.
        if (metrics.height() > 0)
            font.setPixelSize(
                std::max(1, static_cast<int>(std::lround(1.0 * height * height / metrics.height()))));
    }
    if (Font.Width > 0) {
        // Measured anew because the pixel size may have just changed. Stretch is a percentage of
        // the natural width: a Width of 6 against an average of 8 gives 75. The clamp keeps it in
        // the range Qt accepts.
        const QFontMetrics metrics(font, FPainter->device());
        const int natural = metrics.averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * Font.Width / natural)), 1, 4000));
    }
    FPainter->setFont(font);
}

void TGdiCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
}

void TGdiCanvas::LineTo(int x, int y) {
    PreparePen();
    FPainter->drawLine(FPenPos.X, FPenPos.Y, x, y);
    // The end point becomes the start of the next LineTo(). Polyline() and the shapes leave the
    // pen position alone.
    FPenPos = {x, y};
}

void TGdiCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    PreparePen();
    QPolygon polygon;
    for (const TPoint& p : points)
        polygon << QPoint(p.X, p.Y);
    FPainter->drawPolyline(polygon);
}

void TGdiCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    PreparePen();
    PrepareBrush();
    QPolygon polygon;
    for (const TPoint& p : points)
        polygon << QPoint(p.X, p.Y);
    // With the odd-even rule, areas that the outline encloses twice stay unfilled.
    FPainter->drawPolygon(polygon, Qt::OddEvenFill);
}

void TGdiCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    PreparePen();
    PrepareBrush();
    // The right and bottom edges are exclusive, while Qt's outline reaches one pixel past the
    // given size. Rectangle(0, 0, 10, 10) passes 9 and so covers pixels 0 to 9 with a thin pen.
    FPainter->drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void TGdiCanvas::RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) {
    PreparePen();
    PrepareBrush();
    // The corner arguments are the full width and height of the corner ellipse; Qt wants radii,
    // hence the halves.
    FPainter->drawRoundedRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1), cornerWidth / 2.0,
                              cornerHeight / 2.0);
}

void TGdiCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    PreparePen();
    PrepareBrush();
    FPainter->drawEllipse(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

// kind 0 arc, 1 pie, 2 chord.
void TGdiCanvas::ArcPath(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    const double cx = (x1 + x2) / 2.0;
    const double cy = (y1 + y2) / 2.0;
    // Screen y runs down; angles count counter-clockwise from three o'clock.
    const double start = std::atan2(cy - y3, x3 - cx) * 180.0 / std::numbers::pi;
    const double end = std::atan2(cy - y4, x4 - cx) * 180.0 / std::numbers::pi;
    double span = end - start;
    // Keeps the sweep counter-clockwise: from 90 to 0 degrees the span of -90 becomes 270. Equal
    // directions give 360, the whole ellipse.
    while (span <= 0)
        span += 360.0;
    QPainterPath path;
    if (kind == 1) {
        // Starting at the centre makes arcTo() add the first radius, and closing the path adds the
        // second.
        path.moveTo(box.center());
        path.arcTo(box, start, span);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, start);
        path.arcTo(box, start, span);
        if (kind == 2) path.closeSubpath();
    }
    PreparePen();
    // Qt fills open paths as if they were closed, so a plain arc must have no brush.
    if (kind == 0)
        FPainter->setBrush(Qt::NoBrush);
    else
        PrepareBrush();
    FPainter->drawPath(path);
}

void TGdiCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ArcPath(0, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TGdiCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ArcPath(1, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TGdiCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ArcPath(2, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TGdiCanvas::FillRect(const TRect& rect) {
    FPainter->fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(), ColorToQColor(Brush.Color));
}

void TGdiCanvas::TextOut(int x, int y, const std::string& text) {
    PrepareFont();
    const QString shown = ToQt(text);
    const QFontMetrics metrics(FPainter->font(), FPainter->device());
    FPainter->save();
    // Moving the origin to the text's top left corner makes the rotation turn around that point.
    FPainter->translate(x, y);
    // Escapement counts tenths of a degree counter-clockwise and Qt rotates clockwise, hence the
    // sign: 900 becomes -90 degrees and the text runs upwards.
    if (Font.Escapement != 0) FPainter->rotate(-Font.Escapement / 10.0);
    if (Brush.Style != bsClear)
        FPainter->fillRect(0, 0, metrics.horizontalAdvance(shown), metrics.height(),
                           ColorToQColor(Brush.Color));
    FPainter->setPen(ColorToQColor(Font.Color));
    // Qt places text by its baseline, so the ascent is added to make y the top of the line.
    FPainter->drawText(0, metrics.ascent(), shown);
    FPainter->restore();
}

TPoint TGdiCanvas::TextExtent(const std::string& text) const {
    // Measuring needs the same font as TextOut(), and setting it changes only the painter's state.
    // Escapement is not counted: the extent is that of unrotated text.
    const_cast<TGdiCanvas*>(this)->PrepareFont();
    const QFontMetrics metrics(FPainter->font(), FPainter->device());
    return {metrics.horizontalAdvance(ToQt(text)), metrics.height()};
}

void TGdiCanvas::StretchDraw(const TRect& rect, const QImage& image) {
    FPainter->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), image);
}

TColor TGdiCanvas::Pixel(int x, int y) const {
    // Without an image, or outside it, there is no pixel to read and the answer is clNone.
    if (!FImage || !FImage->valid(x, y)) return clNone;
    const QColor c = FImage->pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}

void TGdiCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
    if (!FImage || !FImage->valid(x, y)) return;
    // Full alpha is forced on all compared values, so only red, green and blue decide.
    const QRgb target = ColorToQColor(color).rgb() | 0xFF000000u;
    const QRgb fill = ColorToQColor(Brush.Color).rgb() | 0xFF000000u;
    // The raster painter writes straight into the image, so what was drawn can be read here.
    const QImage seen = FImage->convertToFormat(QImage::Format_RGB32);
    auto inside = [&](int px, int py) {
        const QRgb p = seen.pixel(px, py) | 0xFF000000u;
        // With fsSurface the fill spreads over pixels of the given colour; otherwise it spreads
        // until it meets that colour as a border.
        return style == fsSurface ? p == target : p != target;
    };
    if (!inside(x, y)) return;
    QImage overlay(FImage->size(), QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    std::vector<QPoint> stack{QPoint(x, y)};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        // The overlay also marks visited pixels. The fill has full alpha, so even black is not 0
        // there, and each pixel is filled once although seen never changes.
        if (!seen.valid(p) || overlay.pixel(p) != 0 || !inside(p.x(), p.y())) continue;
        overlay.setPixel(p, fill);
        stack.push_back({p.x() + 1, p.y()});
        stack.push_back({p.x() - 1, p.y()});
        stack.push_back({p.x(), p.y() + 1});
        stack.push_back({p.x(), p.y() - 1});
    }
    FPainter->save();
    // The overlay is in image pixels, so the transform and the clip are put aside while it is
    // drawn, then restored.
    FPainter->resetTransform();
    FPainter->setClipping(false);
    FPainter->drawImage(0, 0, overlay);
    FPainter->restore();
}

TRect TGdiCanvas::VisibleRect() const {
    const QPaintDevice* device = FPainter->device();
    QRectF area(0, 0, device != nullptr ? device->width() : 0, device != nullptr ? device->height() : 0);
    if (const QPaintEngine* engine = FPainter->paintEngine()) {
        // The system clip is in device pixels like the area, so it is applied before the mapping.
        // An empty region means that none is set.
        const QRegion system = engine->systemClip();
        if (!system.isEmpty()) area = area.intersected(system.boundingRect());
    }
    bool invertible = false;
    const QTransform toLogical = FPainter->combinedTransform().inverted(&invertible);
    // A transform that flattens everything, such as a scale of 0, cannot be mapped back, so
    // nothing counts as visible.
    if (!invertible) return {};
    area = toLogical.mapRect(area);
    // The painter's own clip is in logical coordinates, so it is applied after the mapping. A 100
    // x 100 device at scale 2 shows 0 to 50, returned as -1 to 51.
    if (FPainter->hasClipping()) area = area.intersected(FPainter->clipBoundingRect());
    if (area.isEmpty()) return {};
    // Whole pixels, with one to spare on each side for the rounding of the transform.
    return Rect(static_cast<int>(std::floor(area.left())) - 1, static_cast<int>(std::floor(area.top())) - 1,
                static_cast<int>(std::ceil(area.right())) + 1, static_cast<int>(std::ceil(area.bottom())) + 1);
}

void TGdiCanvas::SetClipRect(const TRect& rect) {
    // An empty rectangle lifts the clip instead of hiding everything.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        FPainter->setClipping(false);
    else
        FPainter->setClipRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}
