/*
 * Edits, draws, copies and stores the drawing objects whose geometry is a box in millimetres:
 * ellipse, straight line, cross and coil. The edge setters change the box and then have its pixel
 * bounds recalculated, so creation and dragging go through them and not through the box fields.
 * Painting starts again from the millimetres: mode 0 draws at the control's own origin, other
 * modes at the place on the page, and mode 1 does not use screen pixels. The stream methods handle
 * an object's own fields and then pass on to TKdShape, so writer and reader must keep the same
 * order.
 */
#include "labels/kdboxshapes.h"

#include "labels/coilplot.h"
#include "labels/kdrect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

} // namespace

// ---- box geometry ----

void TKdBoxShape::SetLeftMm(long double v) {
    // Moves the left edge and holds the right one: left 10, width 30 and v = 15 give width 25, so
    // the right edge stays at 40. The width has to be worked out before BoxLeft is overwritten.
    BoxWidth = BoxLeft + BoxWidth - v;
    BoxLeft = v;
    // Written as !(> 0) so that a NaN is caught along with zero and negative widths. An edge
    // pushed past its opposite leaves a box of MinBoxExtent at v instead of one turned inside out.
    if (!(BoxWidth > 0)) BoxWidth = MinBoxExtent;
    RecalcPixelsH();
}

// Works like SetLeftMm, with the bottom edge held.
void TKdBoxShape::SetTopMm(long double v) {
    BoxHeight = BoxTop + BoxHeight - v;
    BoxTop = v;
    if (!(BoxHeight > 0)) BoxHeight = MinBoxExtent;
    RecalcPixelsV();
}

// Holds the left edge, so setting left first and right second works for any target. The other
// order can fail: moving a box from 50..60 to 10..20, right = 20 first collapses it at 50, and
// left = 10 then stretches it to 10..50.
void TKdBoxShape::SetRightMm(long double v) {
    BoxWidth = v - GetLeftMm();
    if (!(BoxWidth > 0)) BoxWidth = MinBoxExtent;
    RecalcPixelsH();
}

void TKdBoxShape::SetBottomMm(long double v) {
    BoxHeight = v - GetTopMm();
    if (!(BoxHeight > 0)) BoxHeight = MinBoxExtent;
    RecalcPixelsV();
}

// Right and bottom get the values of left and top, so both extents come out as 0 and are raised to
// MinBoxExtent: the new object starts as a point under the pointer. The anchor is taken last,
// because Left and Top must already reflect the new box.
void TKdBoxShape::PlaceAt(int x, int y) {
    const long double left = PixToMm(x, true, true, false);
    const long double top = PixToMm(y, false, true, false);
    SetLeftMm(left);
    SetTopMm(top);
    SetRightMm(left);
    SetBottomMm(top);
    AnchorX = Left;
    AnchorY = Top;
}

// Assigns the box fields directly, so no pixel bounds are recalculated here. The CreateCopy
// methods call PlaceCopy afterwards to settle the position.
void TKdBoxShape::CopyBoxFrom(const TKdBoxShape& source) {
    CopyBaseFrom(source);
    BoxTop = source.BoxTop;
    BoxHeight = source.BoxHeight;
    BoxLeft = source.BoxLeft;
    BoxWidth = source.BoxWidth;
}

// ---- ellipse ----

void TkdCircle::ArcAngleFromGrip(int tag, int x, int y) {
    const long double px = PixToMm(x, true, true, false);
    const long double py = PixToMm(y, false, true, false);
    // The direction is taken in millimetres, so that different horizontal and vertical resolutions
    // do not bend the angle.
    const long double ex = px - (BoxLeft + BoxWidth / 2), ey = py - (BoxTop + BoxHeight / 2);
    const long double len = std::sqrt(ex * ex + ey * ey);
    // The pointer on the centre gives no direction.
    if (len == 0) return;
    // acos yields 0 to Pi, so a pointer above the centre (ey < 0) is mirrored into the range Pi to
    // 2 Pi: straight above, acos gives Pi / 2 and the angle becomes 3/2 Pi. The clamp keeps a
    // quotient that rounding has pushed just beyond 1 from turning into NaN.
    long double angle = std::acos(std::clamp(ex / len, -1.0L, 1.0L));
    if (ey < 0) angle = 2 * Pi - angle;
    if (tag == 1) ArcAngle1 = angle;
    if (tag == 2) ArcAngle2 = angle;
    // Equal angles are replaced by 0 and 0, because IsFullEllipse tests the sum and would not
    // recognise another equal pair.
    if (ArcAngle1 == ArcAngle2) ArcAngle1 = ArcAngle2 = 0;
    if (Owner()) Owner()->ObjectsChanged();
}

std::unique_ptr<TKdShape> TkdCircle::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TkdCircle>(Owner());
    copy->CopyBoxFrom(*this);
    copy->ArcAngle1 = ArcAngle1;
    copy->ArcAngle2 = ArcAngle2;
    copy->ArcOnly = ArcOnly;
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

void TkdCircle::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    const bool screen = mode != 1;
    const int L = MmToPix(true, screen, BoxLeft, false);
    const int T = MmToPix(false, screen, BoxTop, false);
    const int wpix = MmToPix(true, screen, BoxWidth, true);
    const int hpix = MmToPix(false, screen, BoxHeight, true);
    ApplyPenAndBrush(canvas, mode);
    // On the control the outline is drawn half a pen width inside the edges, or the outer half of
    // a thick stroke would be cut off. A pen of 5 pixels gives an inset of 2.
    const int q = canvas.Pen.Width / 2;
    if (IsFullEllipse()) {
        if (mode == 0)
            canvas.Ellipse(q - dx, q - dy, Width - q - dx, Height - q - dy);
        else
            canvas.Ellipse(L, T, L + wpix, T + hpix);
        return;
    }
    // Point on the ellipse at angle a: the centre plus half the extents times cosine and sine, so
    // 0 is the right end and Pi / 2 the bottom. In mode 0 it is made relative to the box corner
    // and held inside the control's pixels.
    auto pointOf = [&](long double a) {
        TPoint p{MmToPix(true, screen, BoxLeft + BoxWidth / 2 + BoxWidth / 2 * std::cos(a), false),
                 MmToPix(false, screen, BoxTop + BoxHeight / 2 + BoxHeight / 2 * std::sin(a), false)};
        if (mode == 0) {
            p.X -= L;
            p.Y -= T;
        }
        p.X = std::max(p.X, 0);
        p.Y = std::max(p.Y, 0);
        if (mode == 0) {
            if (p.X >= Width) p.X = Width - 1;
            if (p.Y >= Height) p.Y = Height - 1;
        }
        return p;
    };
    const TPoint s = pointOf(ArcAngle1);
    const TPoint e = pointOf(ArcAngle2);
    int x1 = L, y1 = T, x2 = L + wpix, y2 = T + hpix;
    if (mode == 0) {
        x1 = q - dx;
        y1 = q - dy;
        x2 = wpix - q - dx;
        y2 = hpix - q - dy;
    }
    const int sx = mode == 0 ? s.X - dx : s.X, sy = mode == 0 ? s.Y - dy : s.Y;
    const int ex = mode == 0 ? e.X - dx : e.X, ey = mode == 0 ? e.Y - dy : e.Y;
    if (ArcOnly)
        canvas.Arc(x1, y1, x2, y2, sx, sy, ex, ey);
    else
        canvas.Pie(x1, y1, x2, y2, sx, sy, ex, ey);
}

// The chain stops at the first part that fails. The order of the calls is the stored format, so a
// change here needs the same change in ReadFromStream.
bool TkdCircle::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    bool ok = WriteStreamByte(buffer, pos, 'C', measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, ArcOnly, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, ArcAngle1, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, ArcAngle2, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

// Starts behind the tag byte, which must have been consumed already. When the data runs out the
// result is false, but fields read up to then have been overwritten.
bool TkdCircle::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t version = 0;
    return ReadStreamFlag(buffer, pos, length, ArcOnly) && ReadStreamDouble(buffer, pos, length, ArcAngle1) &&
           ReadStreamDouble(buffer, pos, length, ArcAngle2) && ReadStreamInt(buffer, pos, length, version) &&
           TKdShape::ReadFromStream(buffer, pos, length);
}

// ---- straight line ----

void TKdLinie::DragCreateTo(int x, int y) {
    if (OwnerKind() != TLabelContainerKind::Sheet) return;
    int px = x, py = y;
    if (KdShapeDesignerHooks.SheetOrigin) {
        const TPoint origin = KdShapeDesignerHooks.SheetOrigin(Owner());
        px += origin.X;
        py += origin.Y;
    }
    // The box needs its left edge left of its right one, so a drag to the left swaps the roles:
    // anchor 100 and pointer 60 give left 60 and right 100. The same holds for top and bottom
    // below.
    if (px >= AnchorX) {
        SetLeftMm(PixToMm(AnchorX, true, true, false));
        SetRightMm(PixToMm(px, true, true, false));
    } else {
        SetLeftMm(PixToMm(px, true, true, false));
        SetRightMm(PixToMm(AnchorX, true, true, false));
    }
    if (py >= AnchorY) {
        SetTopMm(PixToMm(AnchorY, false, true, false));
        SetBottomMm(PixToMm(py, false, true, false));
    } else {
        SetTopMm(PixToMm(py, false, true, false));
        SetBottomMm(PixToMm(AnchorY, false, true, false));
    }
    const bool bothBefore = Left < AnchorX && Top < AnchorY;
    const bool bothAt = Left == AnchorX && Top == AnchorY;
    Rising = bothBefore || bothAt ? 0 : 1;
}

// Both directions at once: which one is widened depends on both extents.
void TKdLinie::RecalcPixelsH() {
    // Across its direction a line's box can be too narrow for the pen, so that side is enlarged: a
    // steep line with a pen of 4 pixels moves 2 to the left and grows by 5. With equal extents
    // nothing is added.
    const int pw = MmToPix(true, true, PenWidth, true);
    const int ph = MmToPix(false, true, PenWidth, true);
    PixLeft = MmToPix(true, true, BoxLeft, false);
    PixWidth = MmToPix(true, true, BoxWidth, true);
    PixTop = MmToPix(false, true, BoxTop, false);
    PixHeight = MmToPix(false, true, BoxHeight, true);
    if (BoxHeight > BoxWidth) {
        PixLeft -= pw / 2;
        PixWidth += pw + 1;
    } else if (BoxHeight < BoxWidth) {
        PixTop -= ph / 2;
        PixHeight += ph + 1;
    }
    // A box of MinBoxExtent can convert to 0 pixels; the control keeps at least one in each
    // direction.
    PixWidth = std::max(PixWidth, 1);
    PixHeight = std::max(PixHeight, 1);
    ApplyRecalcedBounds();
}

void TKdLinie::RecalcPixelsV() {
    RecalcPixelsH();
}

// While PixelsDeferred is set the results stay in the Pix fields and the control keeps its bounds.
// Otherwise the bounds are set first, so that the property bar and the handles are not updated
// from the old ones.
void TKdLinie::ApplyRecalcedBounds() {
    if (PixelsDeferred) return;
    SetBounds(PixLeft, PixTop, PixWidth, PixHeight);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(this);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

std::unique_ptr<TKdShape> TKdLinie::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TKdLinie>(Owner());
    copy->CopyBoxFrom(*this);
    copy->Rising = Rising;
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

void TKdLinie::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    const bool screen = mode != 1;
    int L = MmToPix(true, screen, BoxLeft, false);
    int T = MmToPix(false, screen, BoxTop, false);
    int w = MmToPix(true, screen, BoxWidth, true);
    int h = MmToPix(false, screen, BoxHeight, true);
    ApplyPenAndBrush(canvas, mode);
    if (mode == 0) {
        L = T = 0;
        w = std::min(w, Width - 1);
    }
    if (Rising == 0) {
        if (mode == 0) h = std::min(h, Height - 1);
        canvas.MoveTo(L - dx, T - dy);
        canvas.LineTo(L + w - dx, T + h - dy);
    } else {
        canvas.MoveTo(L - dx, T + h - dy);
        canvas.LineTo(L + w - dx, T - dy);
    }
}

bool TKdLinie::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    bool ok = WriteStreamByte(buffer, pos, 'L', measureOnly);
    ok = ok && WriteStreamByte(buffer, pos, Rising, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

bool TKdLinie::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t version = 0;
    return ReadStreamByte(buffer, pos, length, Rising) && ReadStreamInt(buffer, pos, length, version) &&
           TKdShape::ReadFromStream(buffer, pos, length);
}

// ---- cross ----

void TkdKKreuz::PlaceAt(int x, int y) {
    const long double left = PixToMm(x, true, true, false);
    const long double top = PixToMm(y, false, true, false);
    SetLeftMm(left);
    SetTopMm(top);
    // The last argument true converts a length, false a position. The 20 pixels are a length and
    // are added to left, because SetRightMm takes an edge and not a width.
    SetRightMm(left + PixToMm(20, true, true, true));
    SetBottomMm(top + PixToMm(20, false, true, true));
    AnchorX = Left;
    AnchorY = Top;
}

std::unique_ptr<TKdShape> TkdKKreuz::CreateCopy(int x, int y, bool atPosition) const {
    // The angles are not copied.
    auto copy = std::make_unique<TkdKKreuz>(Owner());
    copy->CopyBoxFrom(*this);
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

void TkdKKreuz::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    const bool screen = mode != 1;
    int L = MmToPix(true, screen, BoxLeft, false);
    int T = MmToPix(false, screen, BoxTop, false);
    int w = MmToPix(true, screen, BoxWidth, true);
    int h = MmToPix(false, screen, BoxHeight, true);
    ApplyPenAndBrush(canvas, mode);
    if (mode == 0) {
        L = T = 0;
        w = std::min(w, Width - 1);
        h = std::min(h, Height - 1);
    }
    const int R = L + w, B = T + h;
    // The middle is found by whole-number division: a height of 15 puts the horizontal stroke 7
    // pixels below the top.
    const int my = T + (B - T) / 2, mx = L + (R - L) / 2;
    canvas.MoveTo(L - dx, my - dy);
    canvas.LineTo(R - dx, my - dy);
    canvas.MoveTo(mx - dx, T - dy);
    canvas.LineTo(mx - dx, B - dy);
}

bool TkdKKreuz::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    bool ok = WriteStreamByte(buffer, pos, 'Z', measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, CrossAngleH, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, CrossAngleV, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

bool TkdKKreuz::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t version = 0;
    return ReadStreamDouble(buffer, pos, length, CrossAngleH) &&
           ReadStreamDouble(buffer, pos, length, CrossAngleV) &&
           ReadStreamInt(buffer, pos, length, version) && TKdShape::ReadFromStream(buffer, pos, length);
}

// ---- coil ----

std::unique_ptr<TKdShape> TKdSpule::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TKdSpule>(Owner());
    copy->CopyBoxFrom(*this);
    // The coil is drawn from its angles and windings, so a copy without them would look different.
    copy->CoilAngleH = CoilAngleH;
    copy->CoilAngleV = CoilAngleV;
    copy->Windings = Windings;
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

void TKdSpule::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    const bool screen = mode != 1;
    TCoilPlotShape coil;
    coil.Width = MmToPix(true, screen, BoxWidth, true);
    coil.Height = MmToPix(false, screen, BoxHeight, true);
    ApplyPenAndBrush(canvas, mode);
    coil.Pen = canvas.Pen.Width;
    coil.AngleH = CoilAngleH;
    coil.AngleV = CoilAngleV;
    coil.Windings = Windings;
    // While the coil is moved it is plotted with 2 steps per pixel instead of 100: coarser, but
    // with far less work for each repaint.
    coil.StepsPerPixel = Moving ? 2 : 100;
    // Printed and exported at its place on the page; on screen at the control's origin, and only
    // right of and below it.
    const TRect visible = canvas.VisibleRect();
    TCoilPlotArea area;
    area.OriginX = mode != 0 ? MmToPix(true, screen, BoxLeft, false) : -static_cast<long long>(dx);
    area.OriginY = mode != 0 ? MmToPix(false, screen, BoxTop, false) : -static_cast<long long>(dy);
    area.Left = mode == 0 ? std::max(visible.Left, 0) : visible.Left;
    area.Top = mode == 0 ? std::max(visible.Top, 0) : visible.Top;
    area.Right = visible.Right;
    area.Bottom = visible.Bottom;
    // PlotCoil delivers horizontal runs of n pixels, one pixel high, and these are filled with the
    // brush. The brush therefore takes the pen colour for the plot and gets its style and colour
    // back afterwards.
    const TBrushStyle oldStyle = canvas.Brush.Style;
    const TColor oldColor = canvas.Brush.Color;
    canvas.Brush.Color = PenColor;
    PlotCoil(coil, area, [&canvas](int x, int y, int n) { canvas.FillRect(Rect(x, y, x + n, y + 1)); });
    canvas.Brush.Style = oldStyle;
    canvas.Brush.Color = oldColor;
}

bool TKdSpule::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    bool ok = WriteStreamByte(buffer, pos, 'S', measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, CoilAngleH, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, CoilAngleV, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, Windings, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    return ok && TKdShape::WriteToStream(buffer, pos, measureOnly);
}

bool TKdSpule::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    int32_t version = 0;
    return ReadStreamDouble(buffer, pos, length, CoilAngleH) &&
           ReadStreamDouble(buffer, pos, length, CoilAngleV) &&
           ReadStreamDouble(buffer, pos, length, Windings) && ReadStreamInt(buffer, pos, length, version) &&
           TKdShape::ReadFromStream(buffer, pos, length);
}
