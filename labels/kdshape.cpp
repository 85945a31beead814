/*
 * Containers own the drawing objects and announce each change to their list, while shapes turn
 * millimetre edges into control pixels. An edge setter in a shape class leads to RecalcPixelsH or
 * RecalcPixelsV, which hand the result to SetBounds, and SetBounds tells the container. Screen
 * painting, printing and the hit test all end in the same PaintTo and differ in mode and offset.
 * The designer is reached through one global table of hooks, each tested before it is called. A
 * container's conversion callbacks have to be set before shapes get their geometry, because
 * without them every conversion yields 0.
 */
#include "labels/kdshape.h"

#include "datafiles/inputhelpers.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <exception>

// ---- container ----

TLabelContainer::~TLabelContainer() {
    // Objects go first, while their container is still whole enough to be asked about.
    std::vector<std::unique_ptr<TLabelObject>> doomed;
    // Swapping first leaves Objects() empty while the objects are destroyed, so a destructor that
    // looks at its container finds no half-destroyed neighbours. FKind is still alive at this
    // point, which TKdShape's destructor needs for its OwnerKind() test.
    doomed.swap(FObjects);
}

void TLabelContainer::SetCell(int row, int column) {
    (void)row;
    (void)column;
}

// Takes ownership but does not set FOwner, so the object must have been constructed with this
// container as its owner. The returned pointer stays valid until the object is freed, even when
// the list is reordered or reallocated.
TLabelObject* TLabelContainer::AddObject(std::unique_ptr<TLabelObject> object) {
    FObjects.push_back(std::move(object));
    ObjectsChanged();
    return FObjects.back().get();
}

void TLabelContainer::FreeObject(TLabelObject* object) {
    const auto it =
        std::find_if(FObjects.begin(), FObjects.end(),
                     [object](const std::unique_ptr<TLabelObject>& o) { return o.get() == object; });
    // The pointer has only been compared so far, not followed, so a pointer that is not in the
    // list is ignored without harm.
    if (it == FObjects.end()) return;
    // Handles and symbol links may still point at it while it is freed; take it out of the list first.
    std::unique_ptr<TLabelObject> doomed = std::move(*it);
    FObjects.erase(it);
    // The object is out of the list but still alive here, so an override can follow the pointer to
    // drop its own references. The repaint notice waits until the object is really gone.
    ObjectFreeing(doomed.get());
    doomed.reset();
    ObjectsChanged();
}

void TLabelContainer::FreeObjects() {
    std::vector<std::unique_ptr<TLabelObject>> doomed;
    doomed.swap(FObjects);
    // Every object is announced before the first one is destroyed, so an ObjectFreeing override
    // can still follow links from one object to another.
    for (const auto& object : doomed) ObjectFreeing(object.get());
    doomed.clear();
    ObjectsChanged();
}

// Both pointer lists are sorted and compared before anything moves. With objects A, B, C, the
// order C, A, B passes, while A, A, B has the right length but fails the comparison and changes
// nothing.
void TLabelContainer::SetObjectOrder(const std::vector<TLabelObject*>& order) {
    if (order.size() != FObjects.size()) return;
    std::vector<TLabelObject*> present;
    for (const auto& object : FObjects) present.push_back(object.get());
    std::vector<TLabelObject*> wanted = order;
    std::sort(present.begin(), present.end());
    std::sort(wanted.begin(), wanted.end());
    if (present != wanted) return;
    std::vector<std::unique_ptr<TLabelObject>> sorted;
    sorted.reserve(order.size());
    for (TLabelObject* object : order) {
        const auto it =
            std::find_if(FObjects.begin(), FObjects.end(),
                         [object](const std::unique_ptr<TLabelObject>& o) { return o.get() == object; });
        // The entry left behind in FObjects becomes null and no longer matches in later searches.
        // The earlier comparison guarantees that the search finds an entry, so the iterator needs
        // no test.
        sorted.push_back(std::move(*it));
    }
    FObjects.swap(sorted);
    ObjectsChanged();
}

bool TLabelContainer::MoveObjectTo(TLabelObject* object, TLabelContainer& target) {
    if (&target == this) return false;
    const auto it =
        std::find_if(FObjects.begin(), FObjects.end(),
                     [object](const std::unique_ptr<TLabelObject>& o) { return o.get() == object; });
    if (it == FObjects.end()) return false;
    std::unique_ptr<TLabelObject> moving = std::move(*it);
    FObjects.erase(it);
    // The owner changes together with the list, because conversions, OwnerKind() and repaint
    // notices all go through FOwner. Pixel bounds are carried over unchanged; nothing is
    // recalculated for the target's scale.
    moving->FOwner = &target;
    target.FObjects.push_back(std::move(moving));
    ObjectsChanged();
    target.ObjectsChanged();
    return true;
}

void TLabelObject::MoveToParent(TLabelContainer* newParent) {
    // Without an owner there is no list to take the object from, and moving to the present owner
    // would only disturb the order, so both cases do nothing.
    if (newParent == nullptr || newParent == FOwner || FOwner == nullptr) return;
    FOwner->MoveObjectTo(this, *newParent);
}

void TLabelContainer::PaintObjects(TGdiCanvas& canvas) {
    for (const auto& object : FObjects) {
        // An object without area has nothing to clip to and is skipped.
        if (!object->Visible || object->Width <= 0 || object->Height <= 0) continue;
        QPainter* painter = canvas.Painter();
        painter->save();
        // Moving the origin first lets the object paint from 0, 0 and puts the clip rectangle in
        // its own coordinates. The clip is intersected with the one already set, so an object
        // cannot draw outside the area being repainted. save and restore keep both changes from
        // reaching the next object.
        painter->translate(object->Left, object->Top);
        painter->setClipRect(0, 0, object->Width, object->Height, Qt::IntersectClip);
        object->Paint(canvas);
        painter->restore();
    }
}

void TLabelContainer::PrintObjects(TGdiCanvas& printerCanvas) {
    for (const auto& object : FObjects) {
        // Width and Height are not tested as they are in PaintObjects, and the canvas is not
        // translated: in mode 1 the objects work out their own page position.
        if (!object->Visible || object->SheetOnly()) continue;
        object->Print(printerCanvas);
    }
}

// ---- object ----

void TLabelObject::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    // Reported even when the values are unchanged, so each call can cost a repaint. MoveByPixels
    // defers its pixel updates for that reason.
    if (FOwner) FOwner->ObjectsChanged();
}

void TLabelObject::Paint(TGdiCanvas& canvas) {
    if (HiddenOnPage()) return;
    PaintTo(canvas, 0, 0, 0);
}

void TLabelObject::Print(TGdiCanvas& printerCanvas) {
    if (HiddenOnPage()) return;
    PaintTo(printerCanvas, 1, 0, 0);
}

TKdShapeDesignerHooks KdShapeDesignerHooks;

long double LimitGroupEdgeMove(long double d, long double extent, bool lowEdge) {
    // With an extent of 5 mm, moving the low edge by 6 would leave -1, so 4.9 is returned and 0.1
    // mm remains. A group already thinner than the minimum gets a move the other way: extent 0.05
    // and d 0.01 give -0.05, which widens it to 0.1. The high edge mirrors this with the signs
    // reversed.
    if (lowEdge && d > 0 && extent - d < MinGroupExtent) return extent - MinGroupExtent;
    if (!lowEdge && d < 0 && extent + d < MinGroupExtent) return -(extent - MinGroupExtent);
    return d;
}

bool LabelConditionsMatch(const TConditionList& conditions) {
    std::vector<TQsoFilterCondition> list;
    list.reserve(conditions.size());
    for (const TFilterCondition& c : conditions) {
        TQsoFilterCondition q;
        // The bytes are copied as they stand, so both condition structs must keep the same layout
        // and stay trivially copyable. A field changed in one of them has to be changed in the
        // other.
        std::memcpy(&q, &c, sizeof q);
        list.push_back(q);
    }
    return QsoMatchesFilter(2, list, 2, false);
}

bool (*LabelConditionsMatchHook)(const TConditionList& conditions) = LabelConditionsMatch;

TPenStyle PenStyleOfByte(uint8_t style) {
    switch (style) {
    case 1:
        return psDash;
    case 2:
        return psDot;
    case 3:
        return psDashDot;
    case 4:
        return psDashDotDot;
    case 5:
        return psClear;
    // Any byte not listed, including 0 and values from a damaged stream, draws a solid line.
    default:
        return psSolid;
    }
}

// ---- shape ----

TKdShape::TKdShape(TLabelContainer* owner) : TLabelObject(owner) {
    // The hook runs while only the TKdShape part of the object exists, so virtual calls made
    // through its pointer reach TKdShape's versions and not those of the class being built.
    if (OwnerKind() == TLabelContainerKind::Sheet && KdShapeDesignerHooks.TakeSheetDefaults)
        KdShapeDesignerHooks.TakeSheetDefaults(this);
    if (OwnerKind() == TLabelContainerKind::PrintPage) {
        // The cell is remembered per shape because the page moves on to other cells while it is
        // being filled. PixToMm and MmToPix hand it back later.
        PageNumber = owner->CurrentPageNumber();
        CellRow = owner->CurrentCellRow();
        CellColumn = owner->CurrentCellColumn();
    }
}

TKdShape::~TKdShape() {
    FreeHandles();
}

void TKdShape::FreeHandles() {
    // The owner is asked for its kind here, also from the destructor, so a shape must not outlive
    // its container.
    if (KdShapeDesignerHooks.FreeHandles && OwnerKind() == TLabelContainerKind::Sheet)
        KdShapeDesignerHooks.FreeHandles(this);
}

void TKdShape::SetSelected(bool value) {
    const TKdShapeDesignerHooks& hooks = KdShapeDesignerHooks;
    // Runs on every request to select, even when the next line then finds nothing to do.
    if (value && hooks.BeforeSelect) hooks.BeforeSelect(this);
    // A symbol member refuses selection unless MemberSelectOnce was set beforehand, and that
    // permission is used up by one selection. A disabled shape also ignores a request to deselect.
    if (value == Selected || !Enabled || (value && SymbolMember && !MemberSelectOnce)) return;
    if (value) MemberSelectOnce = false;
    if (OwnerKind() != TLabelContainerKind::Sheet) return;
    if (value) {
        // The nested calls pass false and so do not enter this loop again. The list is being
        // walked meanwhile, so the deselection hooks must not add or remove objects.
        for (const auto& other : Owner()->Objects())
            if (other.get() != this) other->SetSelected(false);
    }
    Selected = value;
    if (SymbolMember) {
        // Members show no handles of their own; a repaint is all that marks the change.
        Owner()->ObjectsChanged();
    } else if (value) {
        if (hooks.ShowHandles) hooks.ShowHandles(this);
    } else {
        FreeHandles();
    }
    if (value && hooks.Selected) hooks.Selected(this);
    if (!value && hooks.Deselected) hooks.Deselected(this);
}

std::unique_ptr<TKdShape> TKdShape::CreateCopy(int x, int y, bool atPosition) const {
    (void)x;
    (void)y;
    (void)atPosition;
    return nullptr;
}

void TKdShape::CopyBaseFrom(const TKdShape& source) {
    PrintOnlyIf = source.PrintOnlyIf;
    PrintNotIf = source.PrintNotIf;
    BrushColor = source.BrushColor;
    BrushStyle = source.BrushStyle;
    PenColor = source.PenColor;
    PenStyle = source.PenStyle;
    Font = source.Font;
    // Set through the virtual method, so each class decides what an angle means to it. Any pixel
    // bounds the setter works out are overwritten by the assignments below.
    SetAngle(source.Angle);
    AnchorX = source.AnchorX;
    AnchorY = source.AnchorY;
    GrabX = source.GrabX;
    GrabY = source.GrabY;
    PenWidth = source.PenWidth;
    // Plain assignment instead of SetBounds, so the container is not told. The millimetre edges
    // live in the derived classes, which have to copy them themselves.
    Left = source.Left;
    Top = source.Top;
    Width = source.Width;
    Height = source.Height;
    PixLeft = source.PixLeft;
    PixTop = source.PixTop;
    PixWidth = source.PixWidth;
    PixHeight = source.PixHeight;
    SymbolMember = source.SymbolMember;
    Shadow = source.Shadow;
}

long double TKdShape::PixToMm(int pixels, bool horiz, bool forpaint, bool absolut) const {
    TLabelContainer* owner = Owner();
    if (owner == nullptr || !owner->OnKonvPix2mm) return 0;
    // The page holds one current cell for all its shapes, so it must be set again before each
    // conversion; otherwise the shape would be placed in the cell of whichever shape converted
    // last.
    if (owner->ContainerKind() == TLabelContainerKind::PrintPage) owner->SetCell(CellRow, CellColumn);
    return owner->OnKonvPix2mm(pixels, horiz, forpaint, absolut);
}

int TKdShape::MmToPix(bool horiz, bool forpaint, long double mm, bool absolut) const {
    TLabelContainer* owner = Owner();
    if (owner == nullptr || !owner->OnKonvmm2Pix) return 0;
    if (owner->ContainerKind() == TLabelContainerKind::PrintPage) owner->SetCell(CellRow, CellColumn);
    return owner->OnKonvmm2Pix(mm, horiz, forpaint, absolut);
}

void TKdShape::MoveByPixels(int dx, int dy) {
    const long double dmx = PixToMm(dx, true, true, true);
    // While this is set, RecalcPixelsH and RecalcPixelsV update the Pix fields but leave the
    // control alone, so up to four edge changes end in one SetBounds. The Pix fields start from
    // the present bounds, so an axis that does not move keeps its pixels: with dy 0, PixTop stays
    // equal to Top.
    PixelsDeferred = true;
    PixLeft = Left;
    PixTop = Top;
    PixHeight = Height;
    PixWidth = Width;
    // The leading edge moves first, so the width never turns negative on the way.
    if (dmx < 0) {
        SetLeftMm(GetLeftMm() + dmx);
        SetRightMm(GetRightMm() + dmx);
    } else if (dmx > 0) {
        // A box from 10 to 12 mm moved by 5 passes through 10 to 17 and ends at 15 to 17. Setting
        // the left edge first would give 15 to 12 for a moment.
        SetRightMm(GetRightMm() + dmx);
        SetLeftMm(GetLeftMm() + dmx);
    }
    const long double dmy = PixToMm(dy, false, true, true);
    if (dmy < 0) {
        SetTopMm(GetTopMm() + dmy);
        SetBottomMm(GetBottomMm() + dmy);
    } else if (dmy > 0) {
        SetBottomMm(GetBottomMm() + dmy);
        SetTopMm(GetTopMm() + dmy);
    }
    // Cleared before ApplyBounds, so that a recalculation started by one of its hooks takes effect
    // at once.
    PixelsDeferred = false;
    ApplyBounds();
}

void TKdShape::DragCreateTo(int x, int y) {
    if (OwnerKind() != TLabelContainerKind::Sheet) return;
    if (KdShapeDesignerHooks.SheetOrigin) {
        const TPoint origin = KdShapeDesignerHooks.SheetOrigin(Owner());
        // Brings the pointer into the coordinates that AnchorX and AnchorY are kept in, so that
        // they can be compared.
        x += origin.X;
        y += origin.Y;
    }
    // The smaller coordinate becomes the low edge whichever way the mouse is dragged: anchor 40
    // and pointer 25 give left from 25 and right from 40. When both are equal, that axis keeps its
    // previous edges.
    if (AnchorX < x) {
        SetLeftMm(PixToMm(AnchorX, true, true, false));
        SetRightMm(PixToMm(x, true, true, false));
    } else if (x < AnchorX) {
        SetLeftMm(PixToMm(x, true, true, false));
        SetRightMm(PixToMm(AnchorX, true, true, false));
    }
    if (AnchorY < y) {
        SetTopMm(PixToMm(AnchorY, false, true, false));
        SetBottomMm(PixToMm(y, false, true, false));
    } else if (y < AnchorY) {
        SetTopMm(PixToMm(y, false, true, false));
        SetBottomMm(PixToMm(AnchorY, false, true, false));
    }
}

void TKdShape::ApplyBounds() {
    SetBounds(PixLeft, PixTop, PixWidth, PixHeight);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(this);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

void TKdShape::RecalcPixelsH() {
    const long double left = GetLeftMm();
    const long double right = GetRightMm();
    PixLeft = MmToPix(true, true, left, false);
    // The width is converted as a length of its own, not as the difference of two pixel positions,
    // so the rounding of the left edge does not enter into it.
    PixWidth = MmToPix(true, true, right - left, true);
    // The shadow needs room inside the control area, since PaintObjects clips to it. A shape 50 mm
    // wide gets the pixels of another 5 mm.
    if (Shadow) PixWidth += MmToPix(true, true, (right - left) / 10, true);
    if (PixelsDeferred) return;
    // The vertical values come from the control itself, not from PixTop and PixHeight, so this
    // axis can be applied while the other is left as it is.
    SetBounds(PixLeft, Top, PixWidth, Height);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(this);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

void TKdShape::RecalcPixelsV() {
    const long double top = GetTopMm();
    const long double bottom = GetBottomMm();
    PixTop = MmToPix(false, true, top, false);
    PixHeight = MmToPix(false, true, bottom - top, true);
    if (Shadow) PixHeight += MmToPix(false, true, (bottom - top) / 10, true);
    if (PixelsDeferred) return;
    SetBounds(Left, PixTop, Width, PixHeight);
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(this);
    if (Selected && KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

void TKdShape::RecalcPixels() {
    // Unless deferred, each axis applies its own bounds, so the container is notified twice.
    RecalcPixelsV();
    RecalcPixelsH();
}

void TKdShape::SetBoundsMm(long double left, long double top, long double right, long double bottom) {
    // Between these calls the box mixes old and new edges. Going from 0 to 10 mm to 20 to 30 mm
    // passes through left 20 and right 10, so edge setters must accept a negative width or height.
    SetLeftMm(left);
    SetTopMm(top);
    SetRightMm(right);
    SetBottomMm(bottom);
}

bool TKdShape::HitTest(int x, int y) {
    if (OwnerKind() != TLabelContainerKind::Sheet) return false;
    const TColor pen = ColorToRGB(PenColor);
    const TColor brush = ColorToRGB(BrushColor);
    // A background in neither colour, so that an untouched pixel never counts as a hit.
    TColor background = clWhite;
    // Pen and brush can rule out at most two of the three candidates, so one is always left. A
    // black pen with a white brush leads to the third.
    for (TColor candidate : {clWhite, clBlack, RGB(1, 2, 3)})
        if (candidate != pen && candidate != brush) {
            background = candidate;
            break;
        }
    QImage pixel = MakeDeviceImage(1, 1, 96);
    pixel.fill(ColorToQColor(background));
    try {
        TGdiCanvas canvas(&pixel);
        // PaintTo subtracts x and y from its coordinates, so the tested point lands on the single
        // pixel of the image. The test therefore follows what the shape really draws.
        PaintTo(canvas, 0, x, y);
    } catch (const std::exception&) {
        // A shape that cannot be painted counts as not hit, and the exception does not reach the
        // mouse handling.
        return false;
    }
    const QColor c = pixel.pixelColor(0, 0);
    const TColor seen = RGB(c.red(), c.green(), c.blue());
    // Colours must match exactly, so a blended pixel is a miss. The inside of a shape with a clear
    // brush does not count even if the brush colour shows up there.
    return seen == pen || (BrushStyle != 1 && seen == brush);
}

void TKdShape::Paint(TGdiCanvas& canvas) {
    TLabelObject::Paint(canvas);
}

void TKdShape::Print(TGdiCanvas& printerCanvas) {
    TLabelObject::Print(printerCanvas);
}

bool TKdShape::HiddenOnPage() const {
    if (OwnerKind() != TLabelContainerKind::PrintPage) return false;
    // A symbol member disappears with its symbol, even when its own conditions would let it print.
    return PrintHidden || (OwnerSymbol != nullptr && OwnerSymbol->PrintHidden);
}

void TKdShape::ApplyPenAndBrush(TGdiCanvas& canvas, int mode) const {
    canvas.Pen.Color = PenColor;
    canvas.Pen.Style = PenStyleOfByte(PenStyle);
    // A PenWidth of 0, or a width below one pixel, still draws a one-pixel line. The horizontal
    // scale serves for the width in every direction.
    canvas.Pen.Width = std::max(1, MmToPix(true, mode != 1, PenWidth, true));
    canvas.Brush.Color = BrushColor;
    canvas.Brush.Style = BrushStyle == 1 ? bsClear : bsSolid;
}

bool TKdShape::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    // The order of these calls is the format and must match ReadFromStream. After the first
    // failure nothing more is written, and pos is then no longer a usable end position.
    bool ok = WriteStreamDouble(buffer, pos, PenWidth, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, BrushColor, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, PenColor, measureOnly);
    ok = ok && WriteStreamByte(buffer, pos, BrushStyle, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, Angle, measureOnly);
    ok = ok && WriteStreamByte(buffer, pos, PenStyle, measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, GetLeftMm(), measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, GetTopMm(), measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, GetRightMm(), measureOnly);
    ok = ok && WriteStreamDouble(buffer, pos, GetBottomMm(), measureOnly);
    ok = ok && WriteConditionList(buffer, pos, PrintOnlyIf, measureOnly);
    ok = ok && WriteConditionList(buffer, pos, PrintNotIf, measureOnly);
    // The version follows the fixed fields and both condition lists, so a reader cannot know it
    // before them. New fields therefore belong after it, read under a higher version.
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, Shadow, measureOnly);
    ok = ok && WriteStreamString(buffer, pos, ObjectName, measureOnly);
    return ok;
}

bool TKdShape::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    long double left = 0, top = 0, right = 0, bottom = 0;
    int32_t brushColor = 0, penColor = 0, version = 0;
    // Values go straight into the shape as they are read, so a false result leaves it partly
    // filled.
    if (!ReadStreamDouble(buffer, pos, length, PenWidth)) return false;
    if (!ReadStreamInt(buffer, pos, length, brushColor)) return false;
    BrushColor = brushColor;
    if (!ReadStreamInt(buffer, pos, length, penColor)) return false;
    PenColor = penColor;
    if (!ReadStreamByte(buffer, pos, length, BrushStyle)) return false;
    // Stored as it was; nothing is rotated again.
    if (!ReadStreamDouble(buffer, pos, length, Angle)) return false;
    if (!ReadStreamByte(buffer, pos, length, PenStyle)) return false;
    if (!ReadStreamDouble(buffer, pos, length, left) || !ReadStreamDouble(buffer, pos, length, top) ||
        !ReadStreamDouble(buffer, pos, length, right) || !ReadStreamDouble(buffer, pos, length, bottom))
        return false;
    // Going through the edge setters stores the millimetres in the derived class and derives the
    // pixels from them.
    SetBoundsMm(left, top, right, bottom);
    if (!ReadConditionList(buffer, pos, length, PrintOnlyIf)) return false;
    if (!ReadConditionList(buffer, pos, length, PrintNotIf)) return false;
    if (!ReadStreamInt(buffer, pos, length, version)) return false;
    // Older parts simply end earlier: version 5 has the Shadow flag but no name, and version 3 has
    // neither. Fields that are not in the stream keep their present values.
    if (version >= 4 && !ReadStreamFlag(buffer, pos, length, Shadow)) return false;
    if (version >= 6 && !ReadStreamString(buffer, pos, length, ObjectName)) return false;
    if (OwnerKind() == TLabelContainerKind::PrintPage) EvaluatePrintConditions();
    return true;
}

void TKdShape::EvaluatePrintConditions() {
    if (PrintDecided) return;
    // An empty PrintOnlyIf list sets no condition, while a filled one hides the shape unless it
    // matches. Nothing here sets PrintHidden back to false, so either list is enough to hide the
    // shape. The test goes through the hook pointer so that it can be replaced.
    if (!PrintOnlyIf.empty() && !LabelConditionsMatchHook(PrintOnlyIf)) PrintHidden = true;
    if (!PrintDecided) PrintDecided = PrintHidden;
    // An empty list never matches.
    if (!PrintNotIf.empty() && LabelConditionsMatchHook(PrintNotIf)) PrintHidden = true;
    if (!PrintDecided) PrintDecided = PrintHidden;
}
