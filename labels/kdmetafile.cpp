/*
 * Reads the physical size of a metafile from its header and draws enhanced metafiles into a
 * QImage. ReadMetafileSize accepts enhanced and placeable files; RenderEnhancedMetafile takes the
 * enhanced kind alone, derives the image size from the frame and the scale from the bounds, and
 * lets a TEmfPlayer run through the records. The player keeps the mapping, the current position,
 * the selected pen and brush and the table of created objects from record to record, so the order
 * of the records matters. Reads go through TReader, and a record whose data doesn't fit ends the
 * playing while what was drawn before it stays.
 */
#include "labels/kdmetafile.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr uint32_t EmfSignature = 0x464D4520; // " EMF"
// Opens a placeable metafile, of which this code reads the size but draws nothing.
constexpr uint32_t PlaceableKey = 0x9AC6CDD7;
// Upper limit in pixels for each side of the image and also for a pen's width. At four bytes a
// pixel the largest image takes 16 MB.
constexpr int MaxSide = 2000;
// Bounds the work on one file. As a record has at least 8 bytes, a file needs some 8 MB to get
// this far.
constexpr uint32_t MaxRecords = 1000000;

// Record types of the EMF records drawn.
enum : uint32_t {
    EmrHeader = 1,
    EmrPolyBezier = 2,
    EmrPolygon = 3,
    EmrPolyline = 4,
    EmrPolyBezierTo = 5,
    EmrPolylineTo = 6,
    EmrSetWindowExtEx = 9,
    EmrSetWindowOrgEx = 10,
    EmrSetViewportExtEx = 11,
    EmrSetViewportOrgEx = 12,
    EmrEof = 14,
    EmrSetPolyFillMode = 19,
    EmrMoveToEx = 27,
    EmrSelectObject = 37,
    EmrCreatePen = 38,
    EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40,
    EmrEllipse = 42,
    EmrRectangle = 43,
    EmrRoundRect = 44,
    EmrLineTo = 54,
    // The types ending in 16 store a point as two 16-bit values, the others as two 32-bit ones;
    // apart from that the layouts match.
    EmrPolyBezier16 = 85,
    EmrPolygon16 = 86,
    EmrPolyline16 = 87,
    EmrPolyBezierTo16 = 88,
    EmrPolylineTo16 = 89,
    EmrPolyPolyline16 = 90,
    EmrPolyPolygon16 = 91,
    EmrExtCreatePen = 95,
};

// Reads little-endian values inside [0, size) of a byte range; every read reports whether it fit.
class TReader {
public:
    TReader(const uint8_t* data, std::size_t size) : Data(data), Size(size) {}
    bool U32(std::size_t at, uint32_t& v) const {
        // Testing the offset first keeps Size - at from wrapping around, and the subtraction
        // avoids the overflow that at + 4 could have. The copy by memcpy also allows offsets that
        // are not aligned.
        if (at > Size || Size - at < 4) return false;
        std::memcpy(&v, Data + at, 4);
        return true;
    }
    bool I32(std::size_t at, int32_t& v) const {
        uint32_t u = 0;
        if (!U32(at, u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool I16(std::size_t at, int16_t& v) const {
        if (at > Size || Size - at < 2) return false;
        std::memcpy(&v, Data + at, 2);
        return true;
    }
    bool U16(std::size_t at, uint16_t& v) const {
        if (at > Size || Size - at < 2) return false;
        std::memcpy(&v, Data + at, 2);
        return true;
    }
    std::size_t Length() const { return Size; }

private:
    const uint8_t* Data;
    std::size_t Size;
};

// The header holds the bounds from byte 8, the frame from byte 24 and the signature at byte 40,
// each rectangle as left, top, right, bottom. On failure the arrays may be partly filled and must
// not be used.
bool EmfHeader(const TReader& r, int32_t bounds[4], int32_t frame[4]) {
    uint32_t type = 0, signature = 0;
    if (!r.U32(0, type) || type != EmrHeader || !r.U32(40, signature) || signature != EmfSignature)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!r.I32(8 + 4 * static_cast<std::size_t>(i), bounds[i]) ||
            !r.I32(24 + 4 * static_cast<std::size_t>(i), frame[i]))
            return false;
    return true;
}

// Red is in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. The top byte is ignored.
QColor RgbColour(uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

// Pens and brushes share one table of handles; IsPen tells which of the two values counts.
struct TGdiObject {
    bool IsPen = false;
    QPen Pen;
    QBrush Brush;
};

// The drawing state of one EMF while it is played.
class TEmfPlayer {
public:
    // Starts with a black hairline and a white brush, as a fresh device context does; width 0 is a
    // one-pixel pen in Qt. The reader and the painter are kept by reference and must outlive the
    // player.
    TEmfPlayer(const TReader& r, QPainter& painter, const int32_t bounds[4], double scaleX, double scaleY)
        : R(r), P(painter), BoundsLeft(bounds[0]), BoundsTop(bounds[1]), ScaleX(scaleX), ScaleY(scaleY) {
        Pen = QPen(Qt::black);
        Pen.setWidth(0);
        Brush = QBrush(Qt::white);
    }

    // Starts at byte 0, so the header itself passes through Record, where it draws nothing.
    void Play() {
        std::size_t at = 0;
        for (uint32_t n = 0; n < MaxRecords; ++n) {
            uint32_t type = 0, size = 0;
            if (!R.U32(at, type) || !R.U32(at + 4, size)) return;
            // A size below 8 couldn't even hold type and size, and 0 would keep the loop in one
            // place. The subtraction can't wrap, because the reads above have shown that at lies
            // inside the data.
            if (size < 8 || size % 4 != 0 || size > R.Length() - at) return;
            if (type == EmrEof) return;
            // Damaged data stops the playing without an error; the picture keeps what has been
            // painted so far.
            if (!Record(type, at, size)) return;
            at += size;
        }
    }

private:
    // Logical to image coordinates through the window/viewport mapping and the bounds.
    QPointF Map(double x, double y) const {
        double dx = x, dy = y;
        // Scaling needs all four extents. With a window extent of 1000, a viewport extent of 200
        // and origins of 0, x = 500 becomes 100; with BoundsLeft 0 and ScaleX 2 it ends at pixel
        // 200. If one extent is still 0, the origins alone shift the point, which also avoids
        // dividing by zero.
        if (WindowExtX != 0 && WindowExtY != 0 && ViewportExtX != 0 && ViewportExtY != 0) {
            dx = (x - WindowOrgX) * ViewportExtX / WindowExtX + ViewportOrgX;
            dy = (y - WindowOrgY) * ViewportExtY / WindowExtY + ViewportOrgY;
        } else {
            dx = x - WindowOrgX + ViewportOrgX;
            dy = y - WindowOrgY + ViewportOrgY;
        }
        return {(dx - BoundsLeft) * ScaleX, (dy - BoundsTop) * ScaleY};
    }

    // Pen widths follow the horizontal scale. The absolute value is needed because a mirrored
    // mapping has extents of opposite sign, and a width can't be negative.
    double PenScale() const {
        double s = ScaleX;
        if (WindowExtX != 0 && ViewportExtX != 0)
            s *= std::fabs(static_cast<double>(ViewportExtX) / WindowExtX);
        return s;
    }

    // Points of a poly record: count at `countAt`, points from `pointsAt`, 16- or 32-bit.
    bool Points(std::size_t rec, uint32_t size, std::size_t countAt, std::size_t pointsAt, bool small,
                QPolygonF& points) const {
        uint32_t count = 0;
        if (!R.U32(rec + countAt, count)) return false;
        const std::size_t each = small ? 4 : 8;
        // Checked before memory is reserved, so a false count can't ask for more than the record
        // holds. With size 48 and points from 28 there is room for (48 - 28) / 4 = 5 small points.
        // The min keeps the subtraction from wrapping in a record shorter than its own header.
        if (count > (size - std::min<std::size_t>(size, pointsAt)) / each) return false;
        points.clear();
        points.reserve(static_cast<int>(count));
        for (uint32_t i = 0; i < count; ++i) {
            const std::size_t p = rec + pointsAt + i * each;
            if (small) {
                int16_t x = 0, y = 0;
                if (!R.I16(p, x) || !R.I16(p + 2, y)) return false;
                // Points are mapped as they are read, with the mapping in force at this record.
                points << Map(x, y);
            } else {
                int32_t x = 0, y = 0;
                if (!R.I32(p, x) || !R.I32(p + 4, y)) return false;
                points << Map(x, y);
            }
        }
        return true;
    }

    // Called before each drawing. Open figures get no brush, since Qt would otherwise fill the
    // area of a path.
    void Apply(bool fill) {
        P.setPen(Pen);
        P.setBrush(fill ? Brush : Qt::NoBrush);
    }

    // Each curve takes three points, two controls and an end. Starting from the current position,
    // 6 points make two curves; otherwise the first point is the start and two curves need 7. A
    // remainder of one or two points is dropped.
    QPainterPath Beziers(const QPolygonF& points, bool fromCurrent) const {
        QPainterPath path;
        int i = 0;
        if (fromCurrent) {
            path.moveTo(Current);
        } else {
            if (points.isEmpty()) return path;
            path.moveTo(points[0]);
            i = 1;
        }
        for (; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        return path;
    }

    bool Box(std::size_t rec, QRectF& box) const {
        int32_t v[4];
        for (int i = 0; i < 4; ++i)
            if (!R.I32(rec + 8 + 4 * static_cast<std::size_t>(i), v[i])) return false;
        // A mirrored mapping or swapped corners would give a negative width or height; normalized
        // puts the corners in order.
        box = QRectF(Map(v[0], v[1]), Map(v[2], v[3])).normalized();
        return true;
    }

    bool Select(uint32_t handle) {
        // The top bit marks a stock object, which is never in the table; the remaining bits choose
        // it.
        if ((handle & 0x80000000u) != 0) {
            switch (handle & 0x7FFFFFFFu) {
            case 0:
                Brush = QBrush(Qt::white);
                break;
            case 1:
                Brush = QBrush(QColor(192, 192, 192));
                break;
            case 2:
                Brush = QBrush(QColor(128, 128, 128));
                break;
            case 3:
                Brush = QBrush(QColor(64, 64, 64));
                break;
            case 4:
                Brush = QBrush(Qt::black);
                break;
            case 5:
                Brush = Qt::NoBrush;
                break;
            case 6:
                Pen = QPen(Qt::white, 0);
                break;
            case 7:
                Pen = QPen(Qt::black, 0);
                break;
            case 8:
                Pen = Qt::NoPen;
                break;
            // Stock objects other than these brushes and pens, such as fonts, change nothing here.
            default:
                break;
            }
            return true;
        }
        const auto it = Objects.find(handle);
        // An unknown handle, for instance that of a font whose creation was skipped, keeps the
        // present pen and brush and lets the playing go on.
        if (it == Objects.end()) return true;
        if (it->second.IsPen)
            Pen = it->second.Pen;
        else
            Brush = it->second.Brush;
        return true;
    }

    // The low four bits carry the line pattern and the rest of the style is ignored. The width is
    // converted with the mapping in force when the pen is created, not when it is selected: width
    // 5 at a scale of 0.4 gives 2 pixels.
    QPen MakePen(uint32_t style, int32_t width, uint32_t colour) const {
        if ((style & 0x0F) == 5) return QPen(Qt::NoPen);
        QPen pen(RgbColour(colour));
        // Damaged widths end as a hairline or a pen no wider than the picture.
        const double w = width * PenScale();
        pen.setWidthF(std::isfinite(w) ? std::clamp(w, 0.0, static_cast<double>(MaxSide)) : 0.0);
        switch (style & 0x0F) {
        case 1:
            pen.setStyle(Qt::DashLine);
            break;
        case 2:
            pen.setStyle(Qt::DotLine);
            break;
        case 3:
            pen.setStyle(Qt::DashDotLine);
            break;
        case 4:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
        }
        return pen;
    }

    // Plays one record and returns false when its data doesn't fit, which ends the playing.
    // Offsets count from the record's start: type and size take 8 bytes, and in the poly records a
    // rectangle of 16 bytes follows, so the count is at 24.
    bool Record(uint32_t type, std::size_t rec, uint32_t size) {
        QPolygonF points;
        QRectF box;
        int32_t a = 0, b = 0;
        uint32_t u = 0, v = 0, w = 0;
        switch (type) {
        case EmrPolyline16:
        case EmrPolyline:
            if (!Points(rec, size, 24, 28, type == EmrPolyline16, points)) return false;
            Apply(false);
            P.drawPolyline(points);
            if (!points.isEmpty()) Current = points.last();
            return true;
        case EmrPolygon16:
        case EmrPolygon:
            if (!Points(rec, size, 24, 28, type == EmrPolygon16, points)) return false;
            Apply(true);
            P.drawPolygon(points, FillRule);
            return true;
        case EmrPolylineTo16:
        case EmrPolylineTo:
            if (!Points(rec, size, 24, 28, type == EmrPolylineTo16, points)) return false;
            // The line starts where the last one ended. With this point in front the list is never
            // empty, so last() below is valid even for a count of 0.
            points.prepend(Current);
            Apply(false);
            P.drawPolyline(points);
            Current = points.last();
            return true;
        case EmrPolyBezier16:
        case EmrPolyBezier:
        case EmrPolyBezierTo16:
        case EmrPolyBezierTo: {
            const bool small = type == EmrPolyBezier16 || type == EmrPolyBezierTo16;
            const bool to = type == EmrPolyBezierTo16 || type == EmrPolyBezierTo;
            if (!Points(rec, size, 24, 28, small, points)) return false;
            const QPainterPath path = Beziers(points, to);
            Apply(false);
            P.drawPath(path);
            Current = path.currentPosition();
            return true;
        }
        case EmrPolyPolyline16:
        case EmrPolyPolygon16: {
            uint32_t polys = 0, total = 0;
            if (!R.U32(rec + 24, polys) || !R.U32(rec + 28, total)) return false;
            // A rough limit first: each figure needs a four-byte count and each point four bytes,
            // so neither number can exceed a quarter of the record.
            if (polys > size / 4 || total > size / 4) return false;
            // The points of all figures follow the table of counts without gaps: with 3 figures
            // they begin at byte 32 + 12 = 44. The position runs on from figure to figure.
            std::size_t at = rec + 32 + 4 * static_cast<std::size_t>(polys);
            const std::size_t end = rec + size;
            Apply(type == EmrPolyPolygon16);
            QPainterPath path;
            path.setFillRule(FillRule);
            for (uint32_t k = 0; k < polys; ++k) {
                uint32_t count = 0;
                if (!R.U32(rec + 32 + 4 * static_cast<std::size_t>(k), count)) return false;
                // Each count is checked against what is left of the record after the figures
                // before it.
                if (count > (end - std::min(end, at)) / 4) return false;
                QPolygonF poly;
                for (uint32_t i = 0; i < count; ++i, at += 4) {
                    int16_t x = 0, y = 0;
                    if (!R.I16(at, x) || !R.I16(at + 2, y)) return false;
                    poly << Map(x, y);
                }
                // Polygons are gathered into one path and filled together, so that the fill rule
                // can leave holes where they overlap. Polylines need no filling and are drawn one
                // by one.
                if (type == EmrPolyPolygon16)
                    path.addPolygon(poly), path.closeSubpath();
                else
                    P.drawPolyline(poly);
            }
            if (type == EmrPolyPolygon16) P.drawPath(path);
            return true;
        }
        case EmrRectangle:
            if (!Box(rec, box)) return false;
            Apply(true);
            P.drawRect(box);
            return true;
        case EmrEllipse:
            if (!Box(rec, box)) return false;
            Apply(true);
            P.drawEllipse(box);
            return true;
        case EmrRoundRect:
            if (!Box(rec, box) || !R.I32(rec + 24, a) || !R.I32(rec + 28, b)) return false;
            Apply(true);
            // The record gives the full width and height of the corner ellipse, Qt wants radii.
            P.drawRoundedRect(box, a * ScaleX / 2, b * ScaleY / 2);
            return true;
        case EmrMoveToEx:
            if (!R.I32(rec + 8, a) || !R.I32(rec + 12, b)) return false;
            // Kept in image coordinates, so a later change of window or viewport doesn't move the
            // current position.
            Current = Map(a, b);
            return true;
        case EmrLineTo: {
            if (!R.I32(rec + 8, a) || !R.I32(rec + 12, b)) return false;
            const QPointF to = Map(a, b);
            Apply(false);
            P.drawLine(Current, to);
            Current = to;
            return true;
        }
        case EmrSetWindowExtEx:
        case EmrSetWindowOrgEx:
        case EmrSetViewportExtEx:
        case EmrSetViewportOrgEx:
            // The four mapping records share one layout, two values from byte 8, and merely set
            // the state that Map reads for later records.
            if (!R.I32(rec + 8, a) || !R.I32(rec + 12, b)) return false;
            if (type == EmrSetWindowExtEx) WindowExtX = a, WindowExtY = b;
            if (type == EmrSetWindowOrgEx) WindowOrgX = a, WindowOrgY = b;
            if (type == EmrSetViewportExtEx) ViewportExtX = a, ViewportExtY = b;
            if (type == EmrSetViewportOrgEx) ViewportOrgX = a, ViewportOrgY = b;
            return true;
        case EmrSetPolyFillMode:
            if (!R.U32(rec + 8, u)) return false;
            FillRule = u == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            return true;
        case EmrCreatePen:
            // Handle, style and width follow one another; the width is stored as a point whose y
            // part, at byte 20, is skipped before the colour at 24.
            if (!R.U32(rec + 8, u) || !R.U32(rec + 12, v) || !R.I32(rec + 16, a) || !R.U32(rec + 24, w))
                return false;
            Objects[u] = {true, MakePen(v, a, w), {}};
            return true;
        case EmrExtCreatePen:
            // Same values as above, but four fields for a pattern bitmap lie between handle and
            // style, and the brush style at byte 36 is skipped.
            if (!R.U32(rec + 8, u) || !R.U32(rec + 28, v) || !R.I32(rec + 32, a) || !R.U32(rec + 40, w))
                return false;
            Objects[u] = {true, MakePen(v, a, w), {}};
            return true;
        case EmrCreateBrushIndirect: {
            if (!R.U32(rec + 8, u) || !R.U32(rec + 12, v) || !R.U32(rec + 16, w)) return false;
            // Hollow brushes fill nothing; hatched ones are drawn solid.
            const QBrush brush = v == 1 ? QBrush(Qt::NoBrush) : QBrush(RgbColour(w));
            Objects[u] = {false, {}, brush};
            return true;
        }
        case EmrSelectObject:
            if (!R.U32(rec + 8, u)) return false;
            return Select(u);
        case EmrDeleteObject:
            if (!R.U32(rec + 8, u)) return false;
            // The selected pen and brush are copies, so deleting an object doesn't affect drawing
            // with it.
            Objects.erase(u);
            return true;
        default:
            // Text, bitmaps, clipping and the rest are not drawn.
            return true;
        }
    }

    const TReader& R;
    QPainter& P;
    int32_t BoundsLeft;
    int32_t BoundsTop;
    double ScaleX;
    double ScaleY;
    // An extent of 0 means that no record has set it yet.
    int32_t WindowOrgX = 0, WindowOrgY = 0, WindowExtX = 0, WindowExtY = 0;
    int32_t ViewportOrgX = 0, ViewportOrgY = 0, ViewportExtX = 0, ViewportExtY = 0;
    Qt::FillRule FillRule = Qt::OddEvenFill;
    QPen Pen;
    QBrush Brush;
    QPointF Current;
    std::map<uint32_t, TGdiObject> Objects;
};

} // namespace

bool ReadMetafileSize(const std::vector<uint8_t>& bytes, long double& widthMm, long double& heightMm) {
    const TReader r(bytes.data(), bytes.size());
    int32_t bounds[4], frame[4];
    if (EmfHeader(r, bounds, frame)) {
        // The frame is in hundredths of a millimetre, so 0 to 2100 is 21 mm. Widening to 64 bits
        // keeps the difference of two extreme values from overflowing.
        widthMm = static_cast<long double>(static_cast<int64_t>(frame[2]) - frame[0]) / 100;
        heightMm = static_cast<long double>(static_cast<int64_t>(frame[3]) - frame[1]) / 100;
        // An empty or reversed frame counts as unreadable, although the two results have been
        // written by then.
        return widthMm > 0 && heightMm > 0;
    }
    uint32_t key = 0;
    int16_t box[4];
    uint16_t inch = 0;
    if (!r.U32(0, key) || key != PlaceableKey) return false;
    // The box follows the four-byte key and a two-byte handle; the number of units per inch comes
    // directly after it.
    for (int i = 0; i < 4; ++i)
        if (!r.I16(6 + 2 * static_cast<std::size_t>(i), box[i])) return false;
    if (!r.U16(14, inch) || inch == 0) return false;
    // A box 1440 units wide at 1440 units per inch is 25.4 mm wide.
    widthMm = static_cast<long double>(box[2] - box[0]) * 25.4L / inch;
    heightMm = static_cast<long double>(box[3] - box[1]) * 25.4L / inch;
    return widthMm > 0 && heightMm > 0;
}

bool RenderEnhancedMetafile(const std::vector<uint8_t>& bytes, int pixelsPerMm, QImage& image) {
    const TReader r(bytes.data(), bytes.size());
    int32_t bounds[4], frame[4];
    // Placeable files end here, even though ReadMetafileSize could tell their size.
    if (!EmfHeader(r, bounds, frame)) return false;
    long double widthMm = 0, heightMm = 0;
    if (!ReadMetafileSize(bytes, widthMm, heightMm)) return false;
    // At 10 pixels per millimetre, 21 mm gives 210 pixels. A tiny picture still gets one pixel,
    // and each side is limited on its own.
    const int width =
        std::clamp(static_cast<int>(std::lround(static_cast<double>(widthMm) * pixelsPerMm)), 1, MaxSide);
    const int height =
        std::clamp(static_cast<int>(std::lround(static_cast<double>(heightMm) * pixelsPerMm)), 1, MaxSide);
    // The bounds include their last unit, hence the + 1: 0 to 419 are 420 units, and an image 210
    // pixels wide gives a scale of 0.5.
    const double boundsWidth = static_cast<double>(static_cast<int64_t>(bounds[2]) - bounds[0] + 1);
    const double boundsHeight = static_cast<double>(static_cast<int64_t>(bounds[3]) - bounds[1] + 1);
    if (boundsWidth <= 0 || boundsHeight <= 0) return false;
    QImage drawn(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined contents; what no record paints has to stay transparent.
    drawn.fill(Qt::transparent);
    {
        // The block ends the painter before the image it paints on is handed out.
        QPainter painter(&drawn);
        TEmfPlayer player(r, painter, bounds, width / boundsWidth, height / boundsHeight);
        player.Play();
    }
    // The caller's image is replaced on success and left as it was by each failing return above.
    image = drawn;
    return true;
}
