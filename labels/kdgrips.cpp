/*
 * Provides the grips with which the designer resizes, moves and reshapes objects on the sheet. The
 * functions at the end create an object's grips and hand them to the sheet, which owns them; grips
 * of one object are found there by comparing owner addresses. The mouse down hides the owner's
 * grips, keeps the dragged one enabled and suspends the sheet's auto range. DragTo changes the
 * owner, and HandleEndDrag resumes the range, applies the last point on a target and shows the
 * grips again. Grips are placed from the owner's geometry, so the owner has to change first.
 */
#include "labels/kdgrips.h"

#include "labels/kdbild.h"
#include "labels/kdblatt.h"
#include "labels/kdboxshapes.h"
#include "labels/kdhlinie.h"
#include "labels/kdlabel.h"
#include "labels/kdmark.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"

#include <cmath>

namespace {

TKdBlatt* SheetOfShape(const TKdShape* shape) {
    // Gives nullptr for a shape whose owner is not a designer sheet; the functions that create
    // grips then do nothing.
    return shape ? dynamic_cast<TKdBlatt*>(shape->Owner()) : nullptr;
}

// A text whose outline is no longer axis-parallel keeps its proportions at the edge handles.
bool IsTurnedText(const TKdShape* shape) {
    // Corners 0 and 3 form the left side, 0 and 1 the top. The comparison is exact, so a straight
    // text must hold identical values there.
    const auto* text = dynamic_cast<const TKdLabel*>(shape);
    return text != nullptr &&
           (text->Corners[3].X != text->Corners[0].X || text->Corners[1].Y != text->Corners[0].Y);
}

} // namespace

// The way from a handle's drag point to the box edge or corner it stands for, matching the gaps in
// TKdEcke::PlaceOnOwner. Handle 1 sits at l - 10, so 10 is added to get back to l; handle 3 sits
// at r + 3, so 3 is taken off. Line ends (9, 10) and positions out of range get no offset.
void GripOffset(int position, int& dx, int& dy) {
    static const int offsets[11][2] = {{0, 0},  {10, 10}, {-3, 10}, {-3, -3}, {10, -3}, {0, 10},
                                       {-3, 0}, {0, -3},  {10, 0},  {0, 0},   {0, 0}};
    if (position < 0 || position > 10) position = 0;
    dx = offsets[position][0];
    dy = offsets[position][1];
}

// ---- common ----

TKdGrip::TKdGrip(TKdBlatt* sheet, TKdShape* shape, TkdMark* frame, int width, int height)
    : Width(width), Height(height), FSheet(sheet), FShape(shape), FFrame(frame) {}

// A grip has one kind of owner: picture, shape or frame. The methods below test for the picture,
// then the shape, and otherwise use the frame unchecked, so one of the three has to be set.
TKdGrip::TKdGrip(TKdBlatt* sheet, TKdImage* image, int width, int height)
    : Width(width), Height(height), FSheet(sheet), FShape(nullptr), FFrame(nullptr), FImage(image) {}

// The address serves as identity when the sheet's grips are searched, whatever the kind of owner.
const void* TKdGrip::Owner() const {
    if (FImage) return FImage;
    return FShape ? static_cast<const void*>(FShape) : static_cast<const void*>(FFrame);
}

long double TKdGrip::PixToMm(int pixels, bool horiz) const {
    if (FImage) return FImage->PixToMm(pixels, horiz, true, false);
    if (FShape) return FShape->PixToMm(pixels, horiz, true, false);
    // A frame has no conversion of its own and uses the sheet's handler; without a handler the
    // result is 0.
    return FSheet->OnKonvPix2mm ? FSheet->OnKonvPix2mm(pixels, horiz, true, false) : 0;
}

// Computes the owner's edges anew from its millimetre values instead of reading stored pixel
// bounds, so a grip placed afterwards matches the latest change.
void TKdGrip::OwnerPixels(int& l, int& t, int& r, int& b) const {
    auto pix = [this](long double mm, bool horiz) {
        if (FImage) return FImage->MmToPix(horiz, true, mm, false);
        if (FShape) return FShape->MmToPix(horiz, true, mm, false);
        return FSheet->OnKonvmm2Pix ? FSheet->OnKonvmm2Pix(mm, horiz, true, false) : 0;
    };
    l = pix(OwnerLeftMm(), true);
    t = pix(OwnerTopMm(), false);
    r = pix(OwnerRightMm(), true);
    b = pix(OwnerBottomMm(), false);
}

long double TKdGrip::OwnerLeftMm() const {
    if (FImage) return FImage->GetLeftMm();
    return FShape ? FShape->GetLeftMm() : FFrame->GetLeftMm();
}
long double TKdGrip::OwnerTopMm() const {
    if (FImage) return FImage->GetTopMm();
    return FShape ? FShape->GetTopMm() : FFrame->GetTopMm();
}
long double TKdGrip::OwnerRightMm() const {
    if (FImage) return FImage->GetRightMm();
    return FShape ? FShape->GetRightMm() : FFrame->GetRightMm();
}
long double TKdGrip::OwnerBottomMm() const {
    if (FImage) return FImage->GetBottomMm();
    return FShape ? FShape->GetBottomMm() : FFrame->GetBottomMm();
}

void TKdGrip::SetOwnerLeftMm(long double v) {
    if (FImage) return FImage->SetLeftMm(v);
    FShape ? FShape->SetLeftMm(v) : FFrame->SetLeftMm(v);
}
void TKdGrip::SetOwnerTopMm(long double v) {
    if (FImage) return FImage->SetTopMm(v);
    FShape ? FShape->SetTopMm(v) : FFrame->SetTopMm(v);
}
void TKdGrip::SetOwnerRightMm(long double v) {
    if (FImage) return FImage->SetRightMm(v);
    FShape ? FShape->SetRightMm(v) : FFrame->SetRightMm(v);
}
void TKdGrip::SetOwnerBottomMm(long double v) {
    if (FImage) return FImage->SetBottomMm(v);
    FShape ? FShape->SetBottomMm(v) : FFrame->SetBottomMm(v);
}

// Brackets a drag step that changes several edges. DragTo clears the flag before it calls
// ApplyOwnerBounds, which then brings the pixels up to date in one go.
void TKdGrip::SetOwnerDeferred(bool deferred) {
    if (FImage)
        FImage->PixelsDeferred = deferred;
    else if (FShape)
        FShape->PixelsDeferred = deferred;
    else
        FFrame->PixelsDeferred = deferred;
}

void TKdGrip::ApplyOwnerBounds() {
    if (FImage)
        FImage->ApplyBounds();
    else if (FShape)
        FShape->ApplyBounds();
    else
        FFrame->ApplyDeferred();
}

void TKdGrip::SetOwnerHandlesVisible(bool show) {
    // Grips of pictures and shapes are looked up on the sheet by owner; a frame is asked to switch
    // its handles itself.
    if (FImage || FShape)
        ::SetOwnerHandlesVisible(FSheet, Owner(), show);
    else
        FFrame->SetHandlesVisible(show);
}

// ---- resize handle ----

TKdEcke::TKdEcke(TKdBlatt* sheet, TKdShape* shape, TkdMark* frame, int position)
    : TKdGrip(sheet, shape, frame, 7, 7) {
    Tag = position;
}

TKdEcke::TKdEcke(TKdBlatt* sheet, TKdImage* image, int position) : TKdGrip(sheet, image, 7, 7) {
    Tag = position;
}

// Finds the resize handle of the same owner at another position. The type check is needed because
// point grips of the same owner also use tags from 1 upward.
TKdEcke* TKdEcke::FindSiblingHandle(int position) const {
    for (const auto& grip : Sheet()->Grips())
        if (grip->Owner() == Owner() && grip->Tag == position)
            if (auto* ecke = dynamic_cast<TKdEcke*>(grip.get())) return ecke;
    return nullptr;
}

void TKdEcke::PlaceOnOwner() {
    // A disabled handle stays where it is. During a drag the mouse down leaves just the dragged
    // one enabled, so the hidden ones are placed when they are shown again.
    if (!Enabled) return;
    int l = 0, t = 0, r = 0, b = 0;
    OwnerPixels(l, t, r, b);
    // For edges at 100 and 140 the middle is 100 + 41 / 2 = 120. The corner handles start at 90
    // and 143, which leaves three pixels between a 7-pixel handle and the left edge, and the
    // middle ones start at 117.
    const int hx = l + (r - l + 1) / 2;
    const int hy = t + (b - t + 1) / 2;
    const auto* line = dynamic_cast<const TKdLinie*>(OwnerShape());
    // A rising line runs from bottom left to top right, so its left end (9) sits at the bottom
    // edge and its right end (10) at the top.
    const bool rising = line != nullptr && line->Rising != 0;
    switch (Tag) {
    case 1:
        Left = l - 10, Top = t - 10;
        break;
    case 2:
        Left = r + 3, Top = t - 10;
        break;
    case 3:
        Left = r + 3, Top = b + 3;
        break;
    case 4:
        Left = l - 10, Top = b + 3;
        break;
    case 5:
        Left = hx - 3, Top = t - 10;
        break;
    case 6:
        Left = r + 3, Top = hy - 3;
        break;
    case 7:
        Left = hx - 3, Top = b + 3;
        break;
    case 8:
        Left = l - 10, Top = hy - 3;
        break;
    case 9:
        Left = l - 3, Top = rising ? b - 3 : t - 3;
        break;
    case 10:
        Left = r - 3, Top = rising ? t - 3 : b - 3;
        break;
    default:
        break;
    }
    Width = 7;
    Height = 7;
}

// Moves one corner to (nx, ny) in millimetres while the opposite corner stays, keeping the ratio
// of width to height. The old edges are read first, because the setters below change what the
// getters return.
void TKdEcke::CornerStep(long double nx, long double ny) {
    const long double L = OwnerLeftMm(), T = OwnerTopMm(), R = OwnerRightMm(), B = OwnerBottomMm();
    const long double W = R - L, H = B - T;
    const int pos = Tag;
    const long double cx = (pos == 1 || pos == 4) ? L : R;
    const long double cy = (pos == 1 || pos == 2) ? T : B;
    const long double dx = nx - cx, dy = ny - cy;
    // Corners 1 and 3 lie on the falling diagonal, where growing or shrinking moves x and y with
    // the same sign; at 2 and 4 the signs differ. A move that widens and flattens at once has no
    // proportional meaning, so the corner stays put.
    const bool against = (pos == 1 || pos == 3) ? ((dx > 0 && dy < 0) || (dx < 0 && dy > 0))
                                                : ((dx > 0 && dy > 0) || (dx < 0 && dy < 0));
    if (against) {
        nx = cx;
        ny = cy;
    } else if (W != 0 && H != 0) {
        // Objects of zero extent are discarded when drawn; such a box keeps the pointer as it is.
        if (std::fabs(dx) >= std::fabs(dy)) {
            // The smaller movement leads and the other coordinate is derived from it. In a box of
            // 40 x 20 at the origin, dragging corner 3 to (50, 22) gives dx = 10 and dy = 2, so nx
            // = 40 + 2 x 40 / 20 = 44. A purely horizontal or vertical move therefore changes
            // nothing.
            switch (pos) {
            case 1:
                nx = L + (ny - T) * W / H;
                break;
            case 2:
                nx = R - (ny - T) * W / H;
                break;
            case 3:
                nx = R + (ny - B) * W / H;
                break;
            default:
                nx = L - (ny - B) * W / H;
                break;
            }
        } else {
            switch (pos) {
            case 1:
                ny = T + (nx - L) * H / W;
                break;
            case 2:
                ny = T + (R - nx) * H / W;
                break;
            case 3:
                ny = B + (nx - R) * H / W;
                break;
            default:
                ny = B + (L - nx) * H / W;
                break;
            }
        }
    }
    // The factor by which the box grew also scales the line widths: 22 / 20 = 1.1 in the example
    // above. If the side it is measured on was zero, it stays 1.
    long double f = 1;
    switch (pos) {
    case 1:
        SetOwnerTopMm(ny);
        SetOwnerLeftMm(nx);
        f = W != 0 ? (R - nx) / W : 1;
        break;
    case 2:
        SetOwnerRightMm(nx);
        SetOwnerTopMm(ny);
        f = W != 0 ? (nx - L) / W : 1;
        break;
    case 3:
        SetOwnerBottomMm(ny);
        SetOwnerRightMm(nx);
        f = H != 0 ? (ny - T) / H : 1;
        break;
    default:
        SetOwnerLeftMm(nx);
        SetOwnerBottomMm(ny);
        f = H != 0 ? (ny - T) / H : 1;
        break;
    }
    // A picture has no line width.
    if (OwnerShape())
        OwnerShape()->ScalePenWidth(f);
    else if (OwnerFrame())
        OwnerFrame()->ScaleMemberPens(f);
}

void TKdEcke::EdgeStep(int X, int Y) {
    // The edges before the step are kept, as the ratio for turned texts and the shift of the
    // second edge are measured against them.
    const long double L = OwnerLeftMm(), T = OwnerTopMm(), R = OwnerRightMm(), B = OwnerBottomMm();
    const long double W = R - L, H = B - T;
    const bool turned = IsTurnedText(OwnerShape()) && W != 0 && H != 0;
    switch (Tag) {
    case 5:
        // The 10 and 3 undo the gaps at which PlaceOnOwner puts the handles, as GripOffset does
        // for the corners.
        SetOwnerTopMm(PixToMm(Y + 10, false));
        // The top and bottom handles carry the left edge along, the side handles the top edge.
        // With a box of 40 x 20, raising the top by 5 moves the left edge 10 outward, giving 50 x
        // 25. The new edge is read back from the owner, so the shift follows the value it really
        // took.
        if (turned) SetOwnerLeftMm(L + (OwnerTopMm() - T) * W / H);
        break;
    case 6:
        SetOwnerRightMm(PixToMm(X - 3, true));
        if (turned) SetOwnerTopMm(T + (R - OwnerRightMm()) * H / W);
        break;
    case 7:
        SetOwnerBottomMm(PixToMm(Y - 3, false));
        if (turned) SetOwnerLeftMm(L - (OwnerBottomMm() - B) * W / H);
        break;
    case 8:
        SetOwnerLeftMm(PixToMm(X + 10, true));
        if (turned) SetOwnerTopMm(T + (OwnerLeftMm() - L) * H / W);
        break;
    default:
        break;
    }
}

// Moves one end of a line. The line is stored as a box plus the Rising flag, so when an end passes
// the other one the edges are exchanged to keep left before right and top above bottom, and Rising
// flips to keep the line's course.
void TKdEcke::EndPointStep(long double nx, long double ny) {
    auto* line = dynamic_cast<TKdLinie*>(OwnerShape());
    if (line == nullptr) return;
    const long double L = OwnerLeftMm(), T = OwnerTopMm(), R = OwnerRightMm(), B = OwnerBottomMm();
    const int pos = Tag;
    // The side of the dragged end is fixed before a horizontal swap can change the tags.
    const bool onTop = (pos == 9 && line->Rising == 0) || (pos == 10 && line->Rising != 0);
    auto flip = [line] { line->Rising = line->Rising != 0 ? 0 : 1; };
    if (pos == 9) {
        if (nx <= R) {
            SetOwnerLeftMm(nx);
        } else {
            // The other handle is retagged before this one; otherwise the search for tag 10 could
            // find this handle itself. With the line from 10 to 30 and its left end dragged to 35,
            // the box becomes 30 to 35 and this handle now holds the right end.
            if (TKdEcke* sibling = FindSiblingHandle(10)) sibling->Tag = 9;
            Tag = 10;
            flip();
            SetOwnerLeftMm(R);
            SetOwnerRightMm(nx);
        }
    } else {
        if (nx >= L) {
            SetOwnerRightMm(nx);
        } else {
            if (TKdEcke* sibling = FindSiblingHandle(9)) sibling->Tag = 10;
            Tag = 9;
            flip();
            SetOwnerRightMm(L);
            SetOwnerLeftMm(nx);
        }
    }
    // Tags tell left from right, so a vertical crossing flips Rising but exchanges no tags. If the
    // end passes the other in both directions, Rising flips twice and keeps its value.
    if (onTop) {
        if (ny <= B) {
            SetOwnerTopMm(ny);
        } else {
            flip();
            SetOwnerTopMm(B);
            SetOwnerBottomMm(ny);
        }
    } else {
        if (ny >= T) {
            SetOwnerBottomMm(ny);
        } else {
            flip();
            SetOwnerBottomMm(T);
            SetOwnerTopMm(ny);
        }
    }
}

void TKdEcke::DragTo(int X, int Y) {
    // The position is taken before the step, because EndPointStep may exchange the tags 9 and 10.
    const int pos = Tag;
    if (TKdImage* image = OwnerImage()) {
        // The picture fills its new box.
        image->AutoSize = false;
        image->Stretch = true;
    }
    // Corners and line ends set a horizontal and a vertical edge in one step, so the pixel update
    // waits until both are in place.
    const bool deferred = pos <= 4 || pos >= 9;
    if (deferred) SetOwnerDeferred(true);
    if (pos >= 1 && pos <= 4) {
        int ox = 0, oy = 0;
        GripOffset(pos, ox, oy);
        CornerStep(PixToMm(X + ox, true), PixToMm(Y + oy, false));
    } else if (pos >= 5 && pos <= 8) {
        EdgeStep(X, Y);
    } else {
        EndPointStep(PixToMm(X, true), PixToMm(Y, false));
    }
    // The text is fitted after the box has its new edges and before the bounds are applied.
    if (OwnerShape()) OwnerShape()->FitTextToBox();
    if (deferred) SetOwnerDeferred(false);
    ApplyOwnerBounds();
}

void TKdEcke::HandleMouseDown() {
    SetOwnerHandlesVisible(false);
    if (OwnerShape()) OwnerShape()->HandleDrag = true;
    // The handle takes the drag while it stays invisible.
    Enabled = true;
    // Suspended for the whole drag; HandleEndDrag resumes it.
    Sheet()->DisableAutoRange();
}

void TKdEcke::HandleEndDrag(bool hasTarget, int X, int Y) {
    // This and the resumed auto range come before the target test, so a drop outside also balances
    // the DisableAutoRange of the mouse down.
    Sheet()->MarkChanged();
    Sheet()->EnableAutoRange();
    if (!hasTarget) return;
    int ox = 0, oy = 0;
    GripOffset(Tag, ox, oy);
    int ax = 0, ay = 0;
    // The sheet adjusts the corner or edge being dragged, not the handle beside it, so the offset
    // is added before the call and taken off after it; DragTo adds it again.
    Sheet()->AdjustDragPoint(X + ox, Y + oy, ax, ay);
    DragTo(ax - ox, ay - oy);
    // Enables the owner's handles again and thereby places them at the new box.
    SetOwnerHandlesVisible(true);
    if (OwnerShape()) OwnerShape()->HandleDrag = false;
    if (OwnerImage()) OwnerImage()->SetSelected(true);
    Sheet()->Invalidate();
}

void TKdEcke::Paint(TCanvas& canvas) const {
    canvas.Brush = TBrush{clBlack, bsSolid};
    canvas.FillRect(Rect(Left, Top, Left + Width, Top + Height));
}

// ---- cross ----

TKdKreuz::TKdKreuz(TKdBlatt* sheet, TKdShape* shape, TkdMark* frame) : TKdGrip(sheet, shape, frame, 9, 9) {}

void TKdKreuz::PlaceOnOwner() {
    if (!Enabled) return;
    int l = 0, t = 0, r = 0, b = 0;
    OwnerPixels(l, t, r, b);
    // Half of the 9 pixels, rounded down, is taken off so that the cross's middle pixel lies on
    // the centre.
    Left = l + (r - l + 1) / 2 - 4;
    Top = t + (b - t + 1) / 2 - 4;
    Width = 9;
    Height = 9;
}

// Moves the owner by the distance between the pointer and its present centre. With edges at 100
// and 140 the centre is 120, so X = 125 moves it by 5. The centre is read anew at each call, so
// repeated calls follow the pointer without a remembered start.
void TKdKreuz::DragTo(int X, int Y) {
    int l = 0, t = 0, r = 0, b = 0;
    OwnerPixels(l, t, r, b);
    const int hx = l + (r - l + 1) / 2;
    const int hy = t + (b - t + 1) / 2;
    if (OwnerShape()) {
        // For a single shape the flag is set here, for the members of a frame already at the mouse
        // down; HandleEndDrag clears both.
        OwnerShape()->Moving = true;
        OwnerShape()->MoveByPixels(X - hx, Y - hy);
    } else {
        OwnerFrame()->MoveBy(X - hx, Y - hy);
    }
}

void TKdKreuz::HandleMouseDown() {
    if (OwnerFrame())
        for (TKdShape* member : OwnerFrame()->Members)
            member->Moving = true;
    SetOwnerHandlesVisible(false);
    Enabled = true;
    Sheet()->DisableAutoRange();
}

void TKdKreuz::HandleEndDrag(bool hasTarget, int X, int Y) {
    Sheet()->MarkChanged();
    Sheet()->EnableAutoRange();
    // Past this point a target exists, so the last position is applied while Moving is still set,
    // and the flag is cleared before the handles come back.
    if (!hasTarget) return;
    DragTo(X, Y);
    if (OwnerShape()) {
        OwnerShape()->Moving = false;
    } else {
        for (TKdShape* member : OwnerFrame()->Members)
            member->Moving = false;
    }
    SetOwnerHandlesVisible(true);
    Sheet()->Invalidate();
}

void TKdKreuz::Paint(TCanvas& canvas) const {
    canvas.Pen = TPen{clBlack, 1, psSolid};
    const int W = Width, H = Height;
    // Three parallel strokes per diagonal make the arms thick. The end points lie one pixel beyond
    // the cross because LineTo, as in GDI, leaves out its last pixel.
    const int lines[6][4] = {{0, 0, W, H},      {0, 1, W, H + 1},      {1, 0, W + 1, H},
                             {0, H - 1, W, -1}, {0, H - 2, W - 1, -1}, {1, H - 1, W, 0}};
    for (const auto& line : lines) {
        canvas.MoveTo(Left + line[0], Top + line[1]);
        canvas.LineTo(Left + line[2], Top + line[3]);
    }
}

// ---- point grips ----

TKdPointGrip::TKdPointGrip(TKdBlatt* sheet, TKdShape* shape, int tag) : TKdGrip(sheet, shape, nullptr, 5, 5) {
    Tag = tag;
}

// Places a grip on the outline itself: for a rectangle at the distance of the corner radius from a
// corner, for an ellipse where an arc angle meets the curve.
void TKdPointGrip::PlaceOnOwner() {
    if (!Enabled) return;
    long double qx = 0, qy = 0;
    if (const auto* rect = dynamic_cast<const TkdRect*>(OwnerShape())) {
        // Corner A and the neighbour B it is set off toward, by tag.
        static const int corners[9][2] = {{0, 0}, {0, 3}, {0, 1}, {1, 0}, {1, 2},
                                          {2, 1}, {2, 3}, {3, 2}, {3, 0}};
        if (Tag < 1 || Tag > 8) return;
        const TMmPoint& a = rect->Corners[corners[Tag][0]];
        const TMmPoint& b = rect->Corners[corners[Tag][1]];
        // The side's length scales the direction from corner to neighbour: on a side from (0, 0)
        // to (40, 0) with radius 5, tag 2 lands at (5, 0). A side of length zero has no direction,
        // and the grip keeps its place.
        const long double length = std::hypot(b.X - a.X, b.Y - a.Y);
        if (length == 0) return;
        qx = a.X + (b.X - a.X) * rect->CornerRadius / length;
        qy = a.Y + (b.Y - a.Y) * rect->CornerRadius / length;
    } else if (const auto* ellipse = dynamic_cast<const TkdCircle*>(OwnerShape())) {
        const long double rx = ellipse->BoxWidth / 2, ry = ellipse->BoxHeight / 2;
        if (rx == 0 || ry == 0) return;
        const long double angle = Tag == 1 ? ellipse->ArcAngle1 : ellipse->ArcAngle2;
        // The angle is applied to each half axis separately. As y grows downward, a quarter turn
        // points to the bottom of the ellipse.
        qx = ellipse->BoxLeft + rx + rx * std::cos(angle);
        qy = ellipse->BoxTop + ry + ry * std::sin(angle);
    } else {
        return;
    }
    // Two pixels off centre the 5-pixel grip on the point.
    Left = OwnerShape()->MmToPix(true, true, qx, false) - 2;
    Top = OwnerShape()->MmToPix(false, true, qy, false) - 2;
}

// Leaves the arithmetic to the shape, which turns the drag point into a corner radius or an arc
// angle according to the tag.
void TKdPointGrip::DragTo(int X, int Y) {
    if (auto* rect = dynamic_cast<TkdRect*>(OwnerShape()))
        rect->CornerRadiusFromGrip(Tag, X, Y);
    else if (auto* ellipse = dynamic_cast<TkdCircle*>(OwnerShape()))
        ellipse->ArcAngleFromGrip(Tag, X, Y);
    Sheet()->Invalidate();
}

void TKdPointGrip::HandleMouseDown() {
    SetOwnerHandlesVisible(false);
    Enabled = true;
    Sheet()->DisableAutoRange();
}

void TKdPointGrip::HandleEndDrag(bool hasTarget, int X, int Y) {
    Sheet()->MarkChanged();
    Sheet()->EnableAutoRange();
    if (!hasTarget) return;
    DragTo(X, Y);
    SetOwnerHandlesVisible(true);
}

void TKdPointGrip::Paint(TCanvas& canvas) const {
    canvas.Pen = TPen{clBlack, 1, psSolid};
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.Ellipse(Left, Top, Left + Width, Top + Height);
}

// ---- polyline vertex grips ----

TkdPLEcke::TkdPLEcke(TKdBlatt* sheet, TKdPolyLinie* polyline, int vertex)
    : TKdGrip(sheet, polyline, nullptr, 5, 5) {
    // The tag has to be set first, as PlaceOnOwner looks up the vertex by it.
    Tag = vertex;
    PlaceOnOwner();
}

TKdPolyLinie* TkdPLEcke::Polyline() const {
    return dynamic_cast<TKdPolyLinie*>(OwnerShape());
}

void TkdPLEcke::PlaceOnOwner() {
    TKdPolyLinie* polyline = Polyline();
    // The grip may refer to a vertex the polyline does not have; it then stays where it is.
    // Vertices count from 1, Points from 0.
    if (polyline == nullptr || !Enabled || Tag < 1 || Tag > polyline->PointCount()) return;
    const TMmPoint& p = polyline->Points[static_cast<size_t>(Tag - 1)];
    Left = polyline->MmToPix(true, true, p.X, false) - 2;
    Top = polyline->MmToPix(false, true, p.Y, false) - 2;
}

void TkdPLEcke::DragTo(int X, int Y) {
    TKdPolyLinie* polyline = Polyline();
    if (polyline == nullptr || Tag < 1 || Tag > polyline->PointCount()) return;
    TMmPoint& p = polyline->Points[static_cast<size_t>(Tag - 1)];
    // The vertex is stored in millimetres, and the pixels are recomputed from it, so the grip
    // update below sees the new position.
    p.X = PixToMm(X, true);
    p.Y = PixToMm(Y, false);
    polyline->RecalcPixels();
    // A polyline that is being moved as a whole skips this. During a vertex drag the hidden grips
    // are disabled, so just the dragged one follows.
    if (!polyline->Moving) UpdateOwnerHandles(Sheet(), polyline);
    Sheet()->Invalidate();
}

void TkdPLEcke::HandleMouseDown() {
    SetOwnerHandlesVisible(false);
    Enabled = true;
    Sheet()->DisableAutoRange();
}

void TkdPLEcke::HandleEndDrag(bool hasTarget, int X, int Y) {
    Sheet()->MarkChanged();
    Sheet()->EnableAutoRange();
    if (!hasTarget) return;
    DragTo(X, Y);
    SetOwnerHandlesVisible(true);
}

void TkdPLEcke::Paint(TCanvas& canvas) const {
    canvas.Pen = TPen{clBlack, 1, psSolid};
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.Ellipse(Left, Top, Left + Width, Top + Height);
}

// ---- placeholder size handles ----

TKdPHEcke::TKdPHEcke(TKdBlatt* sheet, TKdPlatzhalter* placeholder, int number)
    : TKdPointGrip(sheet, placeholder, number) {}

TKdPlatzhalter* TKdPHEcke::Placeholder() const {
    return dynamic_cast<TKdPlatzhalter*>(OwnerShape());
}

void TKdPHEcke::PlaceOnOwner() {
    TKdPlatzhalter* p = Placeholder();
    if (p == nullptr || !Enabled) return;
    // A turned box has no size handles to offer.
    if (p->Corners[0].X != p->Corners[3].X || p->Corners[0].Y != p->Corners[1].Y) {
        Visible = false;
        return;
    }
    // The handles follow the extent of the text, not the corners compared above.
    const TRect extent = PlaceholderTextExtent(*p);
    // Handles on the right and bottom lie inside the extent: with Right = 200 and a width of 5 the
    // handle starts at 195.
    const int right = extent.Right - Width, bottom = extent.Bottom - Height;
    const int middleX = extent.Left + extent.Width() / 2 - 2, middleY = extent.Top + extent.Height() / 2 - 2;
    switch (Tag) {
    case 1:
        Left = extent.Left, Top = extent.Top;
        break;
    case 2:
        Left = right, Top = extent.Top;
        break;
    case 3:
        Left = right, Top = bottom;
        break;
    case 4:
        Left = extent.Left, Top = bottom;
        break;
    case 5:
        Left = middleX, Top = extent.Top;
        break;
    case 6:
        Left = right, Top = middleY;
        break;
    case 7:
        Left = middleX, Top = bottom;
        break;
    case 8:
        Left = extent.Left, Top = middleY;
        break;
    default:
        break;
    }
}

void TKdPHEcke::DragTo(int X, int Y) {
    TKdPlatzhalter* p = Placeholder();
    if (p == nullptr) return;
    // The pointer stands on the handle's middle; right and bottom handles sit inside the extent.
    if (Tag == 2 || Tag == 3 || Tag == 6) X -= 2;
    if (Tag == 3 || Tag == 4 || Tag == 7) Y -= 2;
    // The shift above is in pixels and must precede the conversion, since the placeholder takes
    // the drop point in millimetres.
    DropPlaceholderHandle(*p, Tag, PixToMm(X, true), PixToMm(Y, false));
    Sheet()->Invalidate();
}

void TKdPHEcke::HandleMouseDown() {
    SetOwnerHandlesVisible(false);
    // Marks the shape as being resized by a handle until HandleEndDrag has applied the last point.
    if (OwnerShape()) OwnerShape()->HandleDrag = true;
    Enabled = true;
    Sheet()->DisableAutoRange();
    Sheet()->Invalidate();
}

void TKdPHEcke::HandleEndDrag(bool hasTarget, int X, int Y) {
    Sheet()->MarkChanged();
    // Resumed before the target test, so that a drop outside balances the mouse down too.
    Sheet()->EnableAutoRange();
    Sheet()->Invalidate();
    if (!hasTarget) return;
    DragTo(X, Y);
    SetOwnerHandlesVisible(true);
    if (OwnerShape()) OwnerShape()->HandleDrag = false;
}

void TKdPHEcke::Paint(TCanvas& canvas) const {
    canvas.Pen = TPen{clBlack, 1, psSolid};
    // The clear brush leaves the inside unpainted, so the text under the handle stays readable.
    canvas.Brush = TBrush{clWhite, bsClear};
    canvas.Ellipse(Left, Top, Left + Width, Top + Height);
}

// ---- owners ----

void ShowShapeHandles(TKdShape* shape) {
    TKdBlatt* sheet = SheetOfShape(shape);
    // Members of a symbol and objects of type TKdHilfsLinie get no grips.
    if (sheet == nullptr || shape->SymbolMember || dynamic_cast<TKdHilfsLinie*>(shape)) return;
    // Earlier grips go first, so a repeated call does not leave two sets on the sheet.
    sheet->FreeGripsOf(shape);
    // The grips of the special kinds are added here and below, and the general resize handles
    // follow in addition: a plain rectangle ends up with eight for the rounding, eight for the
    // size and a cross.
    if (auto* polyline = dynamic_cast<TKdPolyLinie*>(shape); polyline && polyline->VertexGrips) {
        for (int vertex = 1; vertex <= polyline->PointCount(); ++vertex)
            sheet->AddGrip(std::make_unique<TkdPLEcke>(sheet, polyline, vertex));
    } else if (auto* placeholder = dynamic_cast<TKdPlatzhalter*>(shape)) {
        for (int number = 1; number <= 8; ++number)
            sheet->AddGrip(std::make_unique<TKdPHEcke>(sheet, placeholder, number));
    }
    if (dynamic_cast<TkdRect*>(shape)) {
        for (int tag = 1; tag <= 8; ++tag)
            sheet->AddGrip(std::make_unique<TKdRundung>(sheet, shape, tag));
    } else if (dynamic_cast<TkdCircle*>(shape)) {
        for (int tag = 1; tag <= 2; ++tag)
            sheet->AddGrip(std::make_unique<TKdArcEck>(sheet, shape, tag));
    }
    // A line has no box to stretch, so it gets a handle at either end and the cross.
    if (dynamic_cast<TKdLinie*>(shape)) {
        sheet->AddGrip(std::make_unique<TKdEcke>(sheet, shape, nullptr, 9));
        sheet->AddGrip(std::make_unique<TKdEcke>(sheet, shape, nullptr, 10));
        sheet->AddGrip(std::make_unique<TKdKreuz>(sheet, shape, nullptr));
    } else {
        for (int position = 1; position <= 8; ++position)
            sheet->AddGrip(std::make_unique<TKdEcke>(sheet, shape, nullptr, position));
        // A text has no cross; it is moved by itself.
        if (dynamic_cast<TKdLabel*>(shape) == nullptr)
            sheet->AddGrip(std::make_unique<TKdKreuz>(sheet, shape, nullptr));
    }
    UpdateOwnerHandles(sheet, shape);
    // Enables the new grips and places them; it also keeps the rounding grips of a skewed
    // rectangle switched off.
    SetOwnerHandlesVisible(sheet, shape, true);
}

void ShowImageHandles(TKdImage* image) {
    auto* sheet = image ? dynamic_cast<TKdBlatt*>(image->Owner()) : nullptr;
    if (sheet == nullptr) return;
    sheet->FreeGripsOf(image);
    // A picture gets the eight size handles and no cross.
    for (int position = 1; position <= 8; ++position)
        sheet->AddGrip(std::make_unique<TKdEcke>(sheet, image, position));
    UpdateOwnerHandles(sheet, image);
    SetOwnerHandlesVisible(sheet, image, true);
}

// Adds the grip for the polyline's last vertex without rebuilding the others. It stays disabled
// and invisible until the owner's handles are switched on.
void AddVertexGrip(TKdPolyLinie* polyline) {
    TKdBlatt* sheet = SheetOfShape(polyline);
    if (sheet == nullptr || polyline->SymbolMember || polyline->PointCount() == 0) return;
    auto grip = std::make_unique<TkdPLEcke>(sheet, polyline, polyline->PointCount());
    grip->Enabled = false;
    grip->Visible = false;
    sheet->AddGrip(std::move(grip));
}

void RebuildPolylineHandles(TKdPolyLinie* polyline) {
    TKdBlatt* sheet = SheetOfShape(polyline);
    if (sheet == nullptr) return;
    // The state has to be collected before the rebuild, because ShowShapeHandles frees the old
    // grips and makes the new ones visible.
    bool shown = false;
    bool had = false;
    for (const auto& grip : sheet->Grips())
        if (grip->Owner() == polyline) {
            had = true;
            shown = shown || grip->Visible;
        }
    // A polyline that had no grips gets none here.
    if (!had) return;
    ShowShapeHandles(polyline);
    SetOwnerHandlesVisible(sheet, polyline, shown);
}

// Places the owner's grips after its geometry changed, without altering which are shown. The owner
// is matched by address, and disabled grips of the kinds above ignore the call.
void UpdateOwnerHandles(TKdBlatt* sheet, const void* owner) {
    if (sheet == nullptr) return;
    for (const auto& grip : sheet->Grips())
        if (grip->Owner() == owner) grip->PlaceOnOwner();
    sheet->Invalidate();
}

void SetOwnerHandlesVisible(TKdBlatt* sheet, const void* owner, bool show) {
    if (sheet == nullptr) return;
    for (const auto& grip : sheet->Grips())
        if (grip->Owner() == owner) {
            // A skewed rectangle has no rounding to offer.
            const auto* rect = dynamic_cast<const TkdRect*>(grip->OwnerShape());
            const bool on = show && !(rect && rect->Skewed && dynamic_cast<TKdRundung*>(grip.get()));
            // Enabled has to be set before the placing, which a disabled grip ignores. Visible
            // comes before it too, because the size handle of a turned placeholder hides itself
            // again while being placed.
            grip->Enabled = on;
            grip->Visible = on;
            if (on) grip->PlaceOnOwner();
        }
    sheet->Invalidate();
}
