/*
 * Keeps a box as four millimetre corners and derives its edges, pixel bounds, painting and stream
 * form from them. The edge functions work on bare corner arrays; the rectangle's setters turn a
 * target position into a shift, pass it on and then recalculate the pixels of that axis. A turn is
 * worked into the corners at once and the angle returns to 0, so painting finds the final shape in
 * the corners and the radius.
 */
#include "labels/kdrect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long double Tiny = 0.000001L;
constexpr long double Pi = 3.14159265358979323846264338327950288L;

long double Dist(const TMmPoint& a, const TMmPoint& b) {
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

// arccos that never yields a NaN from rounding just outside [-1, 1].
long double SafeAcos(long double v) {
    // std::clamp passes a NaN through unchanged, so it needs its own test.
    if (!(v == v)) return 0;
    return std::acos(std::clamp(v, -1.0L, 1.0L));
}

} // namespace

long double CornersLeft(const TMmCorners& c) {
    return std::min({c[0].X, c[1].X, c[2].X, c[3].X});
}
long double CornersTop(const TMmCorners& c) {
    return std::min({c[0].Y, c[1].Y, c[2].Y, c[3].Y});
}
long double CornersRight(const TMmCorners& c) {
    return std::max({c[0].X, c[1].X, c[2].X, c[3].X});
}
long double CornersBottom(const TMmCorners& c) {
    return std::max({c[0].Y, c[1].Y, c[2].Y, c[3].Y});
}

// Each corner moves in proportion to its distance from the right edge, which stays put. With X
// from 10 to 30 and d = 5, a corner at 10 moves to 15 and one at 20 to 22.5.
bool MoveCornersLeftEdge(TMmCorners& c, long double d) {
    const long double right = CornersRight(c), w = right - CornersLeft(c);
    if (w > 0) {
        // A shift by the full width or more would collapse or mirror the box, so it stops Tiny
        // short.
        if (d >= w) d = w - Tiny;
        for (TMmPoint& p : c)
            p.X += (right - p.X) * d / w;
        return true;
    }
    // Without width there is no ratio to scale by. A new rectangle has all corners at 0, so its
    // first left edge places it here and gives it the width that later calls scale.
    if (c[0].X == 0) {
        c[0].X = c[3].X = d;
        c[1].X = c[2].X = d + Tiny;
    } else {
        c[0].X += d;
        c[3].X += d;
    }
    return false;
}

bool MoveCornersTopEdge(TMmCorners& c, long double d) {
    const long double bottom = CornersBottom(c), h = bottom - CornersTop(c);
    if (h > 0) {
        if (d >= h) d = h - Tiny;
        for (TMmPoint& p : c)
            p.Y += (bottom - p.Y) * d / h;
        return true;
    }
    if (c[0].Y == 0) {
        c[0].Y = c[1].Y = d;
        c[2].Y = c[3].Y = d + Tiny;
    } else {
        c[0].Y += d;
        c[1].Y += d;
    }
    return false;
}

// The left edge is the fixed one and a negative d shrinks the box: at width 20 a shift of -25 is
// cut to just under -20.
bool MoveCornersRightEdge(TMmCorners& c, long double d) {
    const long double left = CornersLeft(c), w = CornersRight(c) - left;
    if (w > 0) {
        if (-d >= w) d = -(w - Tiny);
        for (TMmPoint& p : c)
            p.X += (p.X - left) * d / w;
        return true;
    }
    if (c[0].X == 0) {
        c[0].X = c[3].X = d - Tiny;
        c[1].X = c[2].X = d;
    } else {
        c[1].X = c[0].X + d;
        c[2].X = c[3].X + d;
    }
    return false;
}

bool MoveCornersBottomEdge(TMmCorners& c, long double d) {
    const long double top = CornersTop(c), h = CornersBottom(c) - top;
    if (h > 0) {
        if (-d >= h) d = -(h - Tiny);
        for (TMmPoint& p : c)
            p.Y += (p.Y - top) * d / h;
        return true;
    }
    if (c[0].Y == 0) {
        c[0].Y = c[1].Y = d - Tiny;
        c[2].Y = c[3].Y = d;
    } else {
        c[2].Y = c[0].Y + d;
        c[3].Y = c[1].Y + d;
    }
    return false;
}

// The target is reached by a relative move measured from the source's pixel position, so the copy
// must already carry the source's geometry.
void PlaceCopy(TKdShape& copy, const TKdShape& source, int x, int y, bool atPosition) {
    if (atPosition)
        copy.MoveByPixels(x - source.Left, y - source.Top);
    else
        copy.MoveByPixels(10, 10);
}

TkdRect::TkdRect(TLabelContainer* owner) : TKdShape(owner) {}

// On a new rectangle the left and top calls open the box from 0 to Tiny; the right and bottom
// calls, given the same position, are then limited so that this extent remains. The anchors are
// taken last, after the pixels have been recalculated.
void TkdRect::PlaceAt(int x, int y) {
    const long double left = PixToMm(x, true, true, false);
    const long double top = PixToMm(y, false, true, false);
    SetLeftMm(left);
    SetTopMm(top);
    SetRightMm(left);
    SetBottomMm(top);
    AnchorX = Left;
    AnchorY = Top;
}

long double TkdRect::GetLeftMm() const {
    return CornersLeft(Corners);
}
long double TkdRect::GetTopMm() const {
    return CornersTop(Corners);
}
long double TkdRect::GetRightMm() const {
    return CornersRight(Corners);
}
long double TkdRect::GetBottomMm() const {
    return CornersBottom(Corners);
}

void TkdRect::SetLeftMm(long double v) {
    MoveLeftEdge(v - GetLeftMm());
    RecalcPixelsH();
}
void TkdRect::SetTopMm(long double v) {
    MoveTopEdge(v - GetTopMm());
    RecalcPixelsV();
}
void TkdRect::SetRightMm(long double v) {
    MoveRightEdge(v - GetRightMm());
    RecalcPixelsH();
}
void TkdRect::SetBottomMm(long double v) {
    MoveBottomEdge(v - GetBottomMm());
    RecalcPixelsV();
}

void TkdRect::MoveLeftEdge(long double d) {
    MoveCornersLeftEdge(Corners, d);
}

void TkdRect::MoveTopEdge(long double d) {
    MoveCornersTopEdge(Corners, d);
}

// Stretching along one axis makes a rotated rectangle's right angles oblique, and the rounding in
// PaintTo relies on right angles, so the radius is dropped. Shrinking never sets the flag.
void TkdRect::MoveRightEdge(long double d) {
    if (MoveCornersRightEdge(Corners, d) && d > 1 && Rotated) {
        Skewed = true;
        CornerRadius = 0;
    }
    LimitCornerRadius();
}

void TkdRect::MoveBottomEdge(long double d) {
    if (MoveCornersBottomEdge(Corners, d) && d > 1 && Rotated) {
        Skewed = true;
        CornerRadius = 0;
    }
    LimitCornerRadius();
}

// The index wraps so that the side from P4 to P1 counts too. A rectangle of 40 by 10 mm limits the
// radius to 5.
void TkdRect::LimitCornerRadius() {
    for (int i = 0; i < 4; ++i)
        CornerRadius = std::min(CornerRadius, Dist(Corners[i], Corners[(i + 1) % 4]) / 2);
}

// Angle must be set before ApplyRotation, which reads it. For a non-zero angle that method calls
// back here with 0, and this inner call turns nothing, so the nesting ends after one level.
void TkdRect::SetAngle(long double a) {
    Angle = a;
    ApplyRotation();
    const long double left = GetLeftMm(), top = GetTopMm();
    PixLeft = MmToPix(true, true, left, false);
    PixWidth = std::max(1, MmToPix(true, true, GetRightMm() - left, true));
    PixTop = MmToPix(false, true, top, false);
    PixHeight = std::max(1, MmToPix(false, true, GetBottomMm() - top, true));
    // The new pixel values are stored by now, but the control's bounds and the grips stay as they
    // are.
    if (PixelsDeferred) return;
    SetBounds(PixLeft, PixTop, PixWidth, PixHeight);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

// Y grows downward, so a positive angle turns clockwise: at Pi / 2 a corner 1 mm right of the
// centre ends 1 mm below it.
void TkdRect::ApplyRotation() {
    const long double theta = Angle;
    if (theta == 0) return;
    Rotated = true;
    // Intersection of the diagonals P1P3 and P2P4 by their parameter form, exact for vertical or
    // horizontal diagonals alike.
    const TMmPoint &p1 = Corners[0], &p2 = Corners[1], &p3 = Corners[2], &p4 = Corners[3];
    const long double ax = p3.X - p1.X, ay = p3.Y - p1.Y;
    const long double bx = p4.X - p2.X, by = p4.Y - p2.Y;
    // Zero when the diagonals are parallel or one has no length; the corners then stay unturned.
    // Corners (0,0), (4,0), (4,2), (0,2) give 16, t = 0.5 and the centre (2,1).
    const long double denom = ax * by - ay * bx;
    if (denom != 0) {
        const long double t = ((p2.X - p1.X) * by - (p2.Y - p1.Y) * bx) / denom;
        // p1 to p4 refer to Corners itself, so the centre must be complete before the loop
        // overwrites them.
        const long double cx = p1.X + t * ax, cy = p1.Y + t * ay;
        const long double c = std::cos(theta), s = std::sin(theta);
        for (TMmPoint& p : Corners) {
            const long double x = p.X - cx, y = p.Y - cy;
            p.X = cx + x * c - y * s;
            p.Y = cy + x * s + y * c;
        }
    }
    SetAngle(0);
}

// The pointer's larger offset from the corner, along X or Y, is carried onto a line with the slope
// of the diagonal; the radius is the distance to that point. Slope 1 with offsets 3 and 1 gives 3
// * sqrt(2), about 4.24, before the limit.
void TkdRect::CornerRadiusFromGrip(int tag, int x, int y) {
    const TMmPoint &p1 = Corners[0], &p2 = Corners[1], &p3 = Corners[2], &p4 = Corners[3];
    // The slopes are divisors later on, so a vertical or horizontal diagonal leaves the radius
    // unchanged.
    if (p1.X == p3.X || p2.X == p4.X) return;
    const long double s13 = (p1.Y - p3.Y) / (p1.X - p3.X);
    const long double s24 = (p2.Y - p4.Y) / (p2.X - p4.X);
    if (s13 == 0 || s24 == 0) return;
    const long double px = PixToMm(x, true, true, false);
    const long double py = PixToMm(y, false, true, false);
    TMmPoint k;
    long double s;
    if (tag <= 2) {
        k = p1;
        s = s13;
    } else if (tag <= 4) {
        k = p2;
        s = s24;
    } else if (tag <= 6) {
        k = p3;
        s = -s13;
    } else {
        k = p4;
        s = -s24;
    }
    const long double ex = px - k.X, ey = py - k.Y;
    TMmPoint q = std::fabs(ex) > std::fabs(ey) ? TMmPoint{px, k.Y + ex / s} : TMmPoint{k.X + ey / s, py};
    CornerRadius = Dist(k, q);
    // LimitCornerRadius would keep a NaN, because std::min returns its first argument when the
    // comparison fails.
    if (!(CornerRadius == CornerRadius)) CornerRadius = 0;
    LimitCornerRadius();
    if (Owner()) Owner()->ObjectsChanged();
    if (!Moving && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

std::unique_ptr<TKdShape> TkdRect::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TkdRect>(Owner());
    copy->CopyBaseFrom(*this);
    copy->Rotated = Rotated;
    copy->Skewed = Skewed;
    for (int i = 0; i < 4; ++i)
        copy->Corners[i] = Corners[i];
    copy->CornerRadius = CornerRadius;
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

// Mode 0 paints relative to the box's own top-left, the other modes at the position on the sheet,
// and mode 1 converts with the non-screen scale.
void TkdRect::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    const bool screen = mode != 1;
    const int ox = mode == 0 ? MmToPix(true, screen, GetLeftMm(), false) : 0;
    const int oy = mode == 0 ? MmToPix(false, screen, GetTopMm(), false) : 0;
    auto toPix = [&](const TMmPoint& p) {
        TPoint q{MmToPix(true, screen, p.X, false) - ox, MmToPix(false, screen, p.Y, false) - oy};
        return q;
    };
    // The control's own area ends one pixel before its width and height.
    auto limit = [&](TPoint p) {
        if (mode == 0) {
            if (p.X >= Width) p.X = Width - 1;
            if (p.Y >= Height) p.Y = Height - 1;
        }
        return TPoint{p.X - dx, p.Y - dy};
    };
    ApplyPenAndBrush(canvas, mode);
    const int r = MmToPix(false, screen, CornerRadius, true);
    if (CornerRadius <= 0) {
        std::vector<TPoint> points;
        for (const TMmPoint& p : Corners)
            points.push_back(limit(toPix(p)));
        canvas.Polygon(points);
        return;
    }
    const long double R = CornerRadius;
    TMmPoint c[4], a[4], b[4];
    // c is the centre of the rounding, a its contact point on the side from the previous corner
    // and b that on the side to the next. P1 at (0,0), P2 to its right and R = 2 give c (2,2), a
    // (0,2) and b (2,0).
    for (int i = 0; i < 4; ++i) {
        const TMmPoint& pi = Corners[i];
        const TMmPoint& pj = Corners[(i + 1) % 4];
        const long double side = Dist(pi, pj);
        long double phi = side > 0 ? SafeAcos((pj.X - pi.X) / side) : 0;
        if (pi.Y > pj.Y) phi = 2 * Pi - phi;
        c[i] = {pi.X + R * std::sqrt(2.0L) * std::cos(phi + Pi / 4),
                pi.Y + R * std::sqrt(2.0L) * std::sin(phi + Pi / 4)};
        long double psi = SafeAcos((c[i].X - pi.X) / (R * 1.4142135623730950488L));
        if (pi.Y < c[i].Y) psi = 2 * Pi - psi;
        a[i] = {c[i].X + R * std::cos(3 * Pi / 4 - psi), c[i].Y + R * std::sin(3 * Pi / 4 - psi)};
        b[i] = {c[i].X + R * std::cos(5 * Pi / 4 - psi), c[i].Y + R * std::sin(5 * Pi / 4 - psi)};
    }
    TPoint cp[4], ap[4], bp[4];
    for (int i = 0; i < 4; ++i) {
        cp[i] = toPix(c[i]);
        ap[i] = toPix(a[i]);
        bp[i] = toPix(b[i]);
    }
    auto shift = [&](TPoint p) { return TPoint{p.X - dx, p.Y - dy}; };
    // The fill has no outline; the outline below is drawn on its own.
    canvas.Pen.Style = psClear;
    // The fill consists of the polygon between the centres, a full circle around each centre and a
    // strip along each side; with a clear pen no inner edges show.
    canvas.Polygon({shift(cp[0]), shift(cp[1]), shift(cp[2]), shift(cp[3])});
    for (const TPoint& p : cp)
        canvas.Ellipse(p.X - r - dx, p.Y - r - dy, p.X + r - dx, p.Y + r - dy);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        canvas.Polygon({shift(bp[i]), shift(ap[j]), shift(cp[j]), shift(cp[i])});
    }
    // A rounded outline is always solid, even for "Keine Linie".
    canvas.Pen.Style = psSolid;
    // GDI draws arcs counter-clockwise by default, so b to a is the outer quarter at the corner.
    for (int i = 0; i < 4; ++i)
        canvas.Arc(cp[i].X - r - dx, cp[i].Y - r - dy, cp[i].X + r - dx, cp[i].Y + r - dy, bp[i].X - dx,
                   bp[i].Y - dy, ap[i].X - dx, ap[i].Y - dy);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        // Side i runs between b of this corner and a of the next. Only these end points are held
        // inside the control; fill and arcs are merely shifted.
        const TPoint from = limit(ap[j]);
        const TPoint to = limit(bp[i]);
        canvas.MoveTo(from.X, from.Y);
        canvas.LineTo(to.X, to.Y);
    }
}

// ReadFromStream depends on this order of fields. After the first failure the remaining writes are
// skipped.
bool TkdRect::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    bool ok = WriteStreamByte(buffer, pos, 'R', measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, Rotated, measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, Skewed, measureOnly);
    for (const TMmPoint& p : Corners) {
        ok = ok && WriteStreamDouble(buffer, pos, p.X, measureOnly);
        ok = ok && WriteStreamDouble(buffer, pos, p.Y, measureOnly);
    }
    ok = ok && WriteStreamDouble(buffer, pos, CornerRadius, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

// Starts behind the tag, which the caller must have consumed. When a read fails, the fields read
// before it keep their new values.
bool TkdRect::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    if (!ReadStreamFlag(buffer, pos, length, Rotated) || !ReadStreamFlag(buffer, pos, length, Skewed))
        return false;
    for (TMmPoint& p : Corners)
        if (!ReadStreamDouble(buffer, pos, length, p.X) || !ReadStreamDouble(buffer, pos, length, p.Y))
            return false;
    int32_t version = 0;
    if (!ReadStreamDouble(buffer, pos, length, CornerRadius) || !ReadStreamInt(buffer, pos, length, version))
        return false;
    return TKdShape::ReadFromStream(buffer, pos, length);
}
