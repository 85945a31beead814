/*
 * Keeps an open or closed line as a list of points in millimetres and derives its edges and its
 * pixel box from that list. Setting an edge or an angle rewrites the points themselves. After a
 * change the Compute functions turn the points into a pixel box, and ApplyPixels hands it to the
 * control and the designer hooks, unless PixelsDeferred holds that back during loading or moving.
 * Painting and streaming read the same points.
 */
#include "labels/kdpolylinie.h"

#include "labels/kdgrips.h"

#include <algorithm>
#include <cmath>

namespace {

// The extent in mm that is left when an edge is pushed up to or past the opposite one. It is above
// zero, so the setters can still scale the points afterwards.
constexpr long double Tiny = 0.000001L;

} // namespace

TKdPolyLinie::TKdPolyLinie(TLabelContainer* owner) : TKdShape(owner) {}

// Both points start at the click; DragCreateTo then moves the last one while the first stays.
void TKdPolyLinie::PlaceAt(int x, int y) {
    AnchorX = x;
    AnchorY = y;
    AddPointPx(x, y);
    AddPointPx(x, y);
}

void TKdPolyLinie::SetVertexGrips(bool on) {
    if (on == VertexGrips) return;
    VertexGrips = on;
    if (!Selected) return;
    SetSelected(false);
    SetSelected(true);
}

void TKdPolyLinie::AddPointPx(int x, int y, bool withGrip) {
    AddPointMm(PixToMm(x, true, true, false), PixToMm(y, false, true, false), withGrip);
}

void TKdPolyLinie::AddPointMm(long double x, long double y, bool withGrip) {
    if (PointCount() >= MaxPoints) return;
    Points.push_back({x, y});
    if (withGrip) AddVertexGrip(this);
    RecalcPixels();
    // While a stream is read PixelsDeferred is set, so the owner is not told of each point.
    if (Owner() && !PixelsDeferred) Owner()->ObjectsChanged();
}

void TKdPolyLinie::RemoveLastPoint() {
    if (Points.empty()) return;
    Points.pop_back();
    // The handles come before the empty test, so the grip of the very last point goes too.
    RebuildPolylineHandles(this);
    if (Points.empty()) return;
    RecalcPixels();
    if (Owner()) Owner()->ObjectsChanged();
}

long double TKdPolyLinie::GetLeftMm() const {
    if (Points.empty()) return 0;
    return std::min_element(Points.begin(), Points.end(), [](auto& a, auto& b) { return a.X < b.X; })->X;
}
long double TKdPolyLinie::GetTopMm() const {
    if (Points.empty()) return 0;
    return std::min_element(Points.begin(), Points.end(), [](auto& a, auto& b) { return a.Y < b.Y; })->Y;
}
long double TKdPolyLinie::GetRightMm() const {
    if (Points.empty()) return 0;
    return std::max_element(Points.begin(), Points.end(), [](auto& a, auto& b) { return a.X < b.X; })->X;
}
long double TKdPolyLinie::GetBottomMm() const {
    if (Points.empty()) return 0;
    return std::max_element(Points.begin(), Points.end(), [](auto& a, auto& b) { return a.Y < b.Y; })->Y;
}

// Points without extent in a direction are shifted, so the moved edge ends where it was asked to.
void TKdPolyLinie::SetLeftMm(long double v) {
    // Scales the points against the fixed right edge. With edges 10 and 30 and v = 15, d is 5: a
    // point at 10 moves by 5, one at 20 by 2.5 and one at 30 stays. A new left edge at or past the
    // right one is stopped Tiny before it, so the points are not mirrored and the width does not
    // become zero.
    const long double left = GetLeftMm(), right = GetRightMm(), w = right - left;
    long double d = v - left;
    if (!Points.empty() && d != 0) {
        if (d > 0 && d >= w && w > 0) d = w - Tiny;
        for (TMmPoint& p : Points)
            p.X += w > 0 ? (right - p.X) * d / w : d;
    }
    RecalcPixelsH();
}

void TKdPolyLinie::SetTopMm(long double v) {
    const long double top = GetTopMm(), bottom = GetBottomMm(), h = bottom - top;
    long double d = v - top;
    if (!Points.empty() && d != 0) {
        if (d > 0 && d >= h && h > 0) d = h - Tiny;
        for (TMmPoint& p : Points)
            p.Y += h > 0 ? (bottom - p.Y) * d / h : d;
    }
    RecalcPixelsV();
}

void TKdPolyLinie::SetRightMm(long double v) {
    // Here the left edge stays. With edges 10 and 30 and v = 20, d is -10, and a point at 20 moves
    // by -5 to 15.
    const long double left = GetLeftMm(), w = GetRightMm() - left;
    long double d = v - GetRightMm();
    if (!Points.empty() && d != 0) {
        if (d < 0 && w <= std::fabs(d) && w > 0) d = -(w - Tiny);
        for (TMmPoint& p : Points)
            p.X += w > 0 ? d * (p.X - left) / w : d;
    }
    RecalcPixelsH();
}

void TKdPolyLinie::SetBottomMm(long double v) {
    const long double top = GetTopMm(), h = GetBottomMm() - top;
    long double d = v - GetBottomMm();
    if (!Points.empty() && d != 0) {
        if (d < 0 && h <= std::fabs(d) && h > 0) d = -(h - Tiny);
        for (TMmPoint& p : Points)
            p.Y += h > 0 ? d * (p.Y - top) / h : d;
    }
    RecalcPixelsV();
}

void TKdPolyLinie::SetAngle(long double a) {
    Angle = a;
    ApplyRotation();
}

void TKdPolyLinie::ApplyRotation() {
    const long double theta = Angle;
    // The turn is worked into the points and Angle goes back to 0, so it is not applied twice. The
    // SetAngle(0) below comes back here and ends at this test.
    if (theta == 0 || Points.empty()) return;
    // The centre is taken before the loop, because each changed point could shift it. Y grows
    // downward, so with theta = Pi/2 a point 1 mm right of the centre lands 1 mm below it: a
    // positive angle turns clockwise.
    const long double cx = (GetLeftMm() + GetRightMm()) / 2, cy = (GetTopMm() + GetBottomMm()) / 2;
    const long double c = std::cos(theta), s = std::sin(theta);
    for (TMmPoint& p : Points) {
        const long double x = p.X - cx, y = p.Y - cy;
        p.X = cx + x * c - y * s;
        p.Y = cy + x * s + y * c;
    }
    SetAngle(0);
    RecalcPixels();
}

void TKdPolyLinie::SetBoundsMm(long double, long double, long double, long double) {
    RecalcPixels();
}

void TKdPolyLinie::MoveByPixels(int dx, int dy) {
    const long double dmx = PixToMm(dx, true, true, true);
    const long double dmy = PixToMm(dy, false, true, true);
    for (TMmPoint& p : Points) {
        p.X += dmx;
        p.Y += dmy;
    }
    // With the flag set RecalcPixels computes the box and leaves the rest to ApplyBounds; the two
    // hooks in ApplyPixels are not called from here.
    PixelsDeferred = true;
    RecalcPixels();
    PixelsDeferred = false;
    ApplyBounds();
}

void TKdPolyLinie::DragCreateTo(int x, int y) {
    if (Points.empty()) return;
    if (KdShapeDesignerHooks.SheetOrigin) {
        const TPoint origin = KdShapeDesignerHooks.SheetOrigin(Owner());
        x += origin.X;
        y += origin.Y;
    }
    Points.back() = {PixToMm(x, true, true, false), PixToMm(y, false, true, false)};
    RecalcPixels();
    if (Owner()) Owner()->ObjectsChanged();
}

void TKdPolyLinie::ComputePixelsH() {
    const int p = MmToPix(true, true, PenWidth, true);
    const long double left = GetLeftMm();
    // The box reaches half a pen beyond the points. With the left point at pixel 100, a pen of 3
    // and an extent of 50 pixels, PixLeft is 99 and PixWidth 53.
    PixLeft = MmToPix(true, true, left, false) - p / 2;
    PixWidth = p + MmToPix(true, true, GetRightMm() - left, true);
}

void TKdPolyLinie::ComputePixelsV() {
    const int p = MmToPix(false, true, PenWidth, true);
    const long double top = GetTopMm();
    PixTop = MmToPix(false, true, top, false) - p / 2;
    PixHeight = p + MmToPix(false, true, GetBottomMm() - top, true);
}

void TKdPolyLinie::ApplyPixels() {
    if (PixelsDeferred) return;
    SetBounds(PixLeft, PixTop, PixWidth, PixHeight);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(this);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

void TKdPolyLinie::RecalcPixelsH() {
    ComputePixelsH();
    // ApplyPixels sets the whole box, so the other direction is filled from the present bounds; an
    // old PixTop or PixHeight would move the control.
    PixTop = Top;
    PixHeight = Height;
    ApplyPixels();
}

void TKdPolyLinie::RecalcPixelsV() {
    ComputePixelsV();
    PixLeft = Left;
    PixWidth = Width;
    ApplyPixels();
}

void TKdPolyLinie::RecalcPixels() {
    ComputePixelsH();
    ComputePixelsV();
    ApplyPixels();
}

std::unique_ptr<TKdShape> TKdPolyLinie::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TKdPolyLinie>(Owner());
    copy->CopyBaseFrom(*this);
    copy->Points = Points;
    copy->Closed = Closed;
    PlaceCopy(*copy, *this, x, y, atPosition);
    // Two equal points give the copy of an empty line enough to be stored, since WriteToStream
    // skips anything shorter.
    if (copy->Points.empty()) {
        copy->AddPointPx(0, 0);
        copy->AddPointPx(0, 0);
    }
    return copy;
}

void TKdPolyLinie::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    if (Points.empty()) return;
    const bool screen = mode != 1;
    // Mode 0 paints in the control's own coordinates: the left and top edge are taken off and the
    // half pen of ComputePixelsH is added back, then the vertex is held inside the control. The
    // other modes keep the position on the sheet.
    const int ox = mode == 0 ? MmToPix(true, screen, GetLeftMm(), false) : 0;
    const int oy = mode == 0 ? MmToPix(false, screen, GetTopMm(), false) : 0;
    const int penWidth = MmToPix(true, screen, PenWidth, true);
    std::vector<TPoint> vertices;
    vertices.reserve(Points.size());
    for (const TMmPoint& p : Points) {
        TPoint v{MmToPix(true, screen, p.X, false) - ox, MmToPix(false, screen, p.Y, false) - oy};
        if (mode == 0) {
            v.X += penWidth / 2;
            v.Y += penWidth / 2;
            if (v.X >= Width) v.X = Width - 1;
            if (v.Y >= Height) v.Y = Height - 1;
        }
        vertices.push_back({v.X - dx, v.Y - dy});
    }
    ApplyPenAndBrush(canvas, mode);
    canvas.Pen.Width = std::max(1, penWidth);
    // The device draws styled pens only one pixel wide.
    if (canvas.Pen.Style != psSolid) canvas.Pen.Width = 1;
    if (Closed) {
        canvas.Polygon(vertices);
    } else if (vertices.size() == 2) {
        canvas.MoveTo(vertices[0].X, vertices[0].Y);
        canvas.LineTo(vertices[1].X, vertices[1].Y);
    } else {
        canvas.Polyline(vertices);
    }
}

bool TKdPolyLinie::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    if (PointCount() < 2) return true;
    // Two points take 1 + 1 + 4 + 32 + 4 = 42 bytes before the base part.
    bool ok = WriteStreamByte(buffer, pos, 'P', measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, Closed, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, PointCount(), measureOnly);
    for (const TMmPoint& p : Points) {
        ok = ok && WriteStreamDouble(buffer, pos, p.X, measureOnly);
        ok = ok && WriteStreamDouble(buffer, pos, p.Y, measureOnly);
    }
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

bool TKdPolyLinie::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t count = 0;
    if (!ReadStreamFlag(buffer, pos, length, Closed) || !ReadStreamInt(buffer, pos, length, count))
        return false;
    // A damaged count must not reserve memory or run past the chunk.
    if (count < 0 || static_cast<int64_t>(count) * 16 > length) return false;
    PixelsDeferred = true;
    bool ok = true;
    // AddPointMm drops points past MaxPoints, yet their bytes are still read, so that pos arrives
    // at the version behind them.
    for (int32_t k = 0; k < count && ok; ++k) {
        long double x = 0, y = 0;
        ok = ReadStreamDouble(buffer, pos, length, x) && ReadStreamDouble(buffer, pos, length, y);
        if (ok) AddPointMm(x, y);
    }
    PixelsDeferred = false;
    int32_t version = 0;
    return ok && ReadStreamInt(buffer, pos, length, version) && TKdShape::ReadFromStream(buffer, pos, length);
}
