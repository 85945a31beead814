/*
 * Holds the designer's current selection as a list of plain pointers to objects the sheet owns,
 * and edits them as one box. SelectInFrame, AddSelectedObject or CopyMembersFrom fills the lists;
 * from then on the box in millimetres is computed from the members on demand, while Left, Top,
 * Width and Height hold its pixels. An edge setter limits the move, scales the members and then
 * lets AfterEdgeChange refresh the pixels, the handles and the shown values. A move is built from
 * two such edge changes per axis, with the pixels held back until ApplyDeferred. The Applying flag
 * keeps the property fields from being refilled while they are being read.
 */
#include "labels/kdmark.h"

#include "labels/eigens.h"
#include "labels/kdbild.h"
#include "labels/kdblatt.h"
#include "labels/kdgrips.h"
#include "labels/kdpropbar.h"
#include "labels/kdsymbol.h"

#include <algorithm>
#include <cmath>

// The anchor is the corner where the mouse went down; it stays put while StretchRubberBand moves
// Left and Top around it.
TkdMark::TkdMark(TKdBlatt* sheet, int X, int Y) : Left(X), Top(Y), AnchorX(X), AnchorY(Y), FSheet(sheet) {}

// PenClear and Selected keep their defaults, so the copy still paints as a rubber band until
// CopyMembersFrom fills it.
std::unique_ptr<TkdMark> TkdMark::CreateCopy(TKdBlatt* sheet, const TkdMark& source) {
    auto copy = std::make_unique<TkdMark>(sheet, source.Left, source.Top);
    copy->AnchorX = source.AnchorX;
    copy->AnchorY = source.AnchorY;
    copy->GrabX = source.GrabX;
    copy->GrabY = source.GrabY;
    copy->Left = source.Left;
    copy->Top = source.Top;
    copy->Width = source.Width;
    copy->Height = source.Height;
    copy->DeferredLeft = source.DeferredLeft;
    copy->DeferredTop = source.DeferredTop;
    copy->DeferredHeight = source.DeferredHeight;
    copy->DeferredWidth = source.DeferredWidth;
    return copy;
}

// A frame may go away in mid-drag, after FrameMouseDown but before FrameEndDrag, so the sheet's
// auto range is switched on again here. The dialog holds a bare pointer to its subject and must
// let go of it before the frame is gone.
TkdMark::~TkdMark() {
    FSheet->EnableAutoRange();
    if (TEigenschaften* dialog = FSheet->PropertyDialog; dialog && dialog->SubjectFrame == this)
        dialog->SetSubject(static_cast<TkdMark*>(nullptr));
}

// ---- box ----

long double TkdMark::GetLeftMm() const {
    // An empty group reports 0 on all four edges; without this test front() would be called on an
    // empty list.
    if (!HasMembers()) return 0;
    // The search starts from a real member, not from 0: with 0 as the start, a group whose
    // leftmost edge is at 12 mm would report 0.
    long double v = Members.empty() ? Pictures.front()->GetLeftMm() : Members.front()->GetLeftMm();
    for (const TKdShape* m : Members)
        v = std::min(v, m->GetLeftMm());
    for (const TKdImage* p : Pictures)
        v = std::min(v, p->GetLeftMm());
    return v;
}

long double TkdMark::GetTopMm() const {
    if (!HasMembers()) return 0;
    long double v = Members.empty() ? Pictures.front()->GetTopMm() : Members.front()->GetTopMm();
    for (const TKdShape* m : Members)
        v = std::min(v, m->GetTopMm());
    for (const TKdImage* p : Pictures)
        v = std::min(v, p->GetTopMm());
    return v;
}

long double TkdMark::GetRightMm() const {
    if (!HasMembers()) return 0;
    // As in GetLeftMm the start value is a real edge, here so that a group lying wholly at
    // negative coordinates doesn't report 0 as its maximum.
    long double v = Members.empty() ? Pictures.front()->GetRightMm() : Members.front()->GetRightMm();
    for (const TKdShape* m : Members)
        v = std::max(v, m->GetRightMm());
    for (const TKdImage* p : Pictures)
        v = std::max(v, p->GetRightMm());
    return v;
}

long double TkdMark::GetBottomMm() const {
    if (!HasMembers()) return 0;
    long double v = Members.empty() ? Pictures.front()->GetBottomMm() : Members.front()->GetBottomMm();
    for (const TKdShape* m : Members)
        v = std::max(v, m->GetBottomMm());
    for (const TKdImage* p : Pictures)
        v = std::max(v, p->GetBottomMm());
    return v;
}

// Moves each edge by the share of d that matches its distance from the fixed pivot. Group 10 to 30
// with its right edge moved by 10: pivot 10, extent 20, so a member at 20 to 30 goes to 20 + 10 *
// 10 / 20 = 25 and 30 + 10 * 20 / 20 = 40. With aboutLow false the pivot is the high edge and the
// distances are measured downwards from it, which keeps the share positive.
void TkdMark::ScaleMembers(bool horiz, long double pivot, long double d, long double extent, bool aboutLow) {
    // A group without extent has no proportions to scale, and the divisions below would be by
    // zero.
    if (extent == 0) return;
    for (TKdShape* m : Members) {
        const long double lo = horiz ? m->GetLeftMm() : m->GetTopMm();
        const long double hi = horiz ? m->GetRightMm() : m->GetBottomMm();
        const long double newLo = aboutLow ? lo + d * (lo - pivot) / extent : lo + d * (pivot - lo) / extent;
        const long double newHi = aboutLow ? hi + d * (hi - pivot) / extent : hi + d * (pivot - hi) / extent;
        // The member works under the frame's deferral just for its edge calls; in a deferred move
        // ApplyDeferred later calls its ApplyBounds.
        m->PixelsDeferred = PixelsDeferred;
        // Growing sets the far edge first and shrinking the near one, so no extent turns negative.
        if (d > 0) {
            // With d positive both edges move to higher values, whichever side the pivot is on.
            // Taking a member from 10 to 12 up to 15 to 17 with the low edge first would leave it
            // at 15 to 12 in between.
            horiz ? m->SetRightMm(newHi) : m->SetBottomMm(newHi);
            horiz ? m->SetLeftMm(newLo) : m->SetTopMm(newLo);
        } else {
            // The mirror case: both edges move to lower values, so the low one makes room first.
            horiz ? m->SetLeftMm(newLo) : m->SetTopMm(newLo);
            horiz ? m->SetRightMm(newHi) : m->SetBottomMm(newHi);
        }
        m->PixelsDeferred = false;
        // Text is fitted once both edges are set; after the first edge alone the box still has a
        // size that is not meant to last.
        m->FitTextToBox();
    }
    // Pictures use the same arithmetic and order of edges, but have no text to fit.
    for (TKdImage* p : Pictures) {
        const long double lo = horiz ? p->GetLeftMm() : p->GetTopMm();
        const long double hi = horiz ? p->GetRightMm() : p->GetBottomMm();
        const long double newLo = aboutLow ? lo + d * (lo - pivot) / extent : lo + d * (pivot - lo) / extent;
        const long double newHi = aboutLow ? hi + d * (hi - pivot) / extent : hi + d * (pivot - hi) / extent;
        p->PixelsDeferred = PixelsDeferred;
        if (d > 0) {
            horiz ? p->SetRightMm(newHi) : p->SetBottomMm(newHi);
            horiz ? p->SetLeftMm(newLo) : p->SetTopMm(newLo);
        } else {
            horiz ? p->SetLeftMm(newLo) : p->SetTopMm(newLo);
            horiz ? p->SetRightMm(newHi) : p->SetBottomMm(newHi);
        }
        p->PixelsDeferred = false;
    }
}

// Works from the members' edges as they are now, not from the value asked for, so a limited move
// shows correctly. The last argument of the converter is false for a position and true for a
// length.
void TkdMark::AfterEdgeChange(bool horiz) {
    const TkdKonvmm2PixFunc& pix = FSheet->OnKonvmm2Pix;
    // Without a converter there are no pixels to compute; the members already have their new
    // millimetres.
    if (!pix) return;
    if (horiz) {
        DeferredLeft = pix(GetLeftMm(), true, true, false);
        DeferredWidth = pix(GetRightMm() - GetLeftMm(), true, true, true);
    } else {
        DeferredTop = pix(GetTopMm(), false, true, false);
        DeferredHeight = pix(GetBottomMm() - GetTopMm(), false, true, true);
    }
    // During MoveBy the work ends here: the new pixels wait in the Deferred fields, and handles,
    // fields and repainting follow once in ApplyDeferred instead of after each edge.
    if (PixelsDeferred) return;
    if (horiz) {
        Left = DeferredLeft;
        Width = DeferredWidth;
    } else {
        Top = DeferredTop;
        Height = DeferredHeight;
    }
    ShowGroupValues();
    UpdateHandles();
    FSheet->Invalidate();
}

void TkdMark::SetRightMm(long double v) {
    // The left edge is the pivot, so it stays where it is and the right edge takes the whole of d.
    const long double L = GetLeftMm(), R = GetRightMm(), W = R - L;
    long double d = v - R;
    // The edge stops short of the opposite one: the group stays in sight.
    d = LimitGroupEdgeMove(d, W, false);
    // Nothing left to move, either because v is the present edge or because the limit used up the
    // move; handles and sheet stay untouched.
    if (d == 0) return;
    ScaleMembers(true, L, d, W, true);
    AfterEdgeChange(true);
}

void TkdMark::SetLeftMm(long double v) {
    const long double L = GetLeftMm(), R = GetRightMm(), W = R - L;
    long double d = v - L;
    // The last argument tells the limit that the low edge is moving, for which a positive d
    // shrinks the group; for the right and bottom edges a negative one does.
    d = LimitGroupEdgeMove(d, W, true);
    if (d == 0) return;
    // Here the right edge is the pivot: a member edge at L has the distance W from it and moves by
    // the full d, one at R doesn't move.
    ScaleMembers(true, R, d, W, false);
    AfterEdgeChange(true);
}

void TkdMark::SetBottomMm(long double v) {
    const long double T = GetTopMm(), B = GetBottomMm(), H = B - T;
    long double d = v - B;
    d = LimitGroupEdgeMove(d, H, false);
    if (d == 0) return;
    ScaleMembers(false, T, d, H, true);
    AfterEdgeChange(false);
}

void TkdMark::SetTopMm(long double v) {
    const long double T = GetTopMm(), B = GetBottomMm(), H = B - T;
    long double d = v - T;
    d = LimitGroupEdgeMove(d, H, true);
    if (d == 0) return;
    ScaleMembers(false, B, d, H, false);
    AfterEdgeChange(false);
}

// A shift is two edge moves, the leading edge first, so the group grows and then shrinks back to
// its size. Group 10 to 30 by -5: the left edge goes to 5, then the right one to 25; a member at
// 10 to 20 passes through 5 to 17.5 and ends at 5 to 15. With the trailing edge first, a shift
// wider than the group would run into the limit.
void TkdMark::ShiftX(long double d) {
    if (d < 0) {
        SetLeftMm(GetLeftMm() + d);
        SetRightMm(GetRightMm() + d);
    } else if (d > 0) {
        SetRightMm(GetRightMm() + d);
        SetLeftMm(GetLeftMm() + d);
    }
}

// Same order of edges as in ShiftX, with top and bottom.
void TkdMark::ShiftY(long double d) {
    if (d < 0) {
        SetTopMm(GetTopMm() + d);
        SetBottomMm(GetBottomMm() + d);
    } else if (d > 0) {
        SetBottomMm(GetBottomMm() + d);
        SetTopMm(GetTopMm() + d);
    }
}

// Moves the group by pixels. The members' millimetres change first, through up to four edge moves,
// and the screen follows in one step at the end.
void TkdMark::MoveBy(int dx, int dy) {
    PixelsDeferred = true;
    // The present box is loaded first because an axis that doesn't move, or a missing converter,
    // leaves its Deferred values unwritten, and ApplyDeferred copies all four.
    DeferredLeft = Left;
    DeferredTop = Top;
    DeferredWidth = Width;
    DeferredHeight = Height;
    const TkdKonvPix2mmFunc& mm = FSheet->OnKonvPix2mm;
    if (mm) {
        ShiftX(mm(dx, true, true, true));
        ShiftY(mm(dy, false, true, true));
    }
    // Has to be cleared before the frame is used again, since AfterEdgeChange would otherwise go
    // on holding back the pixels.
    PixelsDeferred = false;
    ApplyDeferred();
}

// Brings the frame and then its members to the pixels computed while PixelsDeferred was set. The
// shown values come from the members' millimetres, which are already final here.
void TkdMark::ApplyDeferred() {
    Left = DeferredLeft;
    Top = DeferredTop;
    Width = DeferredWidth;
    Height = DeferredHeight;
    ShowGroupValues();
    if (Selected) UpdateHandles();
    for (TKdShape* m : Members)
        m->ApplyBounds();
    for (TKdImage* p : Pictures)
        p->ApplyBounds();
    FSheet->Invalidate();
}

// Pictures are left out: this concerns pens, and the frame passes pen changes to drawing objects
// alone.
void TkdMark::ScaleMemberPens(long double f) {
    for (TKdShape* m : Members)
        m->ScalePenWidth(f);
}

// ---- handles ----

void TkdMark::CreateHandles() {
    // The old set goes first, so a second call doesn't leave the frame with two sets of handles.
    FSheet->FreeGripsOf(this);
    // Eight scaling handles, numbered by position, and after them the cross that moves the group.
    // The null argument stands where a single object would be the owner.
    for (int position = 1; position <= 8; ++position)
        FSheet->AddGrip(std::make_unique<TKdEcke>(FSheet, nullptr, this, position));
    FSheet->AddGrip(std::make_unique<TKdKreuz>(FSheet, nullptr, this));
    UpdateHandles();
}

void TkdMark::UpdateHandles() {
    UpdateOwnerHandles(FSheet, this);
}

void TkdMark::SetHandlesVisible(bool show) {
    SetOwnerHandlesVisible(FSheet, this, show);
}

// ---- selecting ----

void TkdMark::StretchRubberBand(int X, int Y) {
    // The pointer comes relative to the background, while the anchor and the frame are in sheet
    // pixels.
    X += FSheet->Background.Left;
    Y += FSheet->Background.Top;
    // The frame may be drawn in either direction without a negative width: with the anchor at 100,
    // a pointer at 140 gives Left 100 and Width 40, one at 60 gives Left 60 and Width 40.
    if (X > AnchorX) {
        Width = X - AnchorX;
        Left = AnchorX;
    } else if (X < AnchorX) {
        Width = AnchorX - X;
        Left = X;
    }
    if (Y > AnchorY) {
        Height = Y - AnchorY;
        Top = AnchorY;
    } else if (Y < AnchorY) {
        Height = AnchorY - Y;
        Top = Y;
    }
}

// The whole box must lie inside; sharing an edge with the frame still counts. Mind the order of
// the parameters, height before width.
bool TkdMark::Contains(int left, int top, int height, int width) const {
    return left >= Left && top >= Top && left + width <= Left + Width && top + height <= Top + Height;
}

int TkdMark::SelectInFrame() {
    // A frame that is a group already keeps its members; selecting again would add them twice.
    if (HasMembers()) return 2;
    int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    // The candidates are listed before the loop, so that it doesn't depend on the sheet's list
    // staying unchanged while SetSelected runs. Objects that are neither shapes nor pictures are
    // passed over.
    std::vector<TLabelObject*> objects;
    for (const auto& object : FSheet->Objects())
        if (dynamic_cast<TKdShape*>(object.get()) || dynamic_cast<TKdImage*>(object.get()))
            objects.push_back(object.get());
    for (TLabelObject* object : objects) {
        auto* shape = dynamic_cast<TKdShape*>(object);
        auto* picture = dynamic_cast<TKdImage*>(object);
        // Tested against the frame as it was drawn. The box of the hits therefore grows in local
        // variables and replaces Left and Top after the loop; written earlier, it would narrow the
        // test for the objects still to come.
        const bool inside = Contains(object->Left, object->Top, object->Height, object->Width);
        const bool selectable = shape ? shape->CanSelect() : object->Enabled;
        // Done for objects outside the frame as well, so no single selection is left beside the
        // group.
        object->SetSelected(false);
        if (!selectable || !inside) continue;
        if (!HasMembers()) {
            boxLeft = object->Left;
            boxTop = object->Top;
            boxRight = object->Left + object->Width;
            boxBottom = object->Top + object->Height;
        } else {
            boxLeft = std::min(boxLeft, object->Left);
            boxTop = std::min(boxTop, object->Top);
            boxRight = std::max(boxRight, object->Left + object->Width);
            boxBottom = std::max(boxBottom, object->Top + object->Height);
        }
        if (shape)
            Members.push_back(shape);
        else
            Pictures.push_back(picture);
    }
    const size_t added = Members.size() + Pictures.size();
    if (added > 0) {
        // The frame shrinks from the drawn rectangle to the box around its members and is no
        // longer painted.
        PenClear = true;
        Left = boxLeft;
        Top = boxTop;
        Width = boxRight - boxLeft;
        Height = boxBottom - boxTop;
    }
    if (added == 1) {
        TLabelObject* single =
            Members.empty() ? static_cast<TLabelObject*>(Pictures.front()) : Members.front();
        // One object is no group: the lists are emptied before it is selected, so HasMembers is
        // false from here on.
        Members.clear();
        Pictures.clear();
        // Selected as by a click: the property bar shows and edits this object, not the empty frame.
        single->SetSelected(true);
        FSheet->Invalidate();
        return 0;
    }
    // Must precede ShowGroupValues, which writes nothing unless the dialog's SubjectFrame is this
    // frame.
    ShowGroupPropertyState();
    ShowGroupValues();
    FSheet->Invalidate();
    return added >= 2 ? 1 : 0;
}

bool TkdMark::AddSelectedObject() {
    // An inverted box, so the first object replaces every side: for one from 50 to 80, min(10000,
    // 50) is 50 and max(-10000, 80) is 80. A frame with members starts from its own box instead.
    int boxLeft = 10000, boxTop = 10000, boxRight = -10000, boxBottom = -10000;
    if (HasMembers()) {
        boxLeft = Left;
        boxTop = Top;
        boxRight = Left + Width;
        boxBottom = Top + Height;
    }
    bool appended = false;
    if (TKdShape* shape = FSheet->FirstSelectedObject()) {
        const bool selectable = shape->CanSelect();
        // The single selection ends even if the object turns out not to be selectable; it then
        // simply doesn't join.
        shape->SetSelected(false);
        if (selectable) {
            Members.push_back(shape);
            appended = true;
            PenClear = true;
            boxLeft = std::min(boxLeft, shape->Left);
            boxTop = std::min(boxTop, shape->Top);
            boxRight = std::max(boxRight, shape->Left + shape->Width);
            boxBottom = std::max(boxBottom, shape->Top + shape->Height);
            Left = boxLeft;
            Top = boxTop;
            Width = boxRight - boxLeft;
            Height = boxBottom - boxTop;
        }
    }
    // One object joins per call: a picture is looked for when no shape was added.
    if (TKdImage* picture = appended ? nullptr : FSheet->FirstSelectedPicture()) {
        picture->SetSelected(false);
        Pictures.push_back(picture);
        appended = true;
        PenClear = true;
        // Left and Top are set first because the width and height below are measured from their
        // new values.
        Left = std::min(boxLeft, picture->Left);
        Top = std::min(boxTop, picture->Top);
        Width = std::max(boxRight, picture->Left + picture->Width) - Left;
        Height = std::max(boxBottom, picture->Top + picture->Height) - Top;
    }
    ShowGroupPropertyState();
    ShowGroupValues();
    return appended;
}

void TkdMark::CopyMembersFrom(const TkdMark& source, bool usePoint, int X, int Y) {
    // Every class that can copy itself is copied, symbols included: a cut deletes the originals.
    for (const TKdShape* member : source.Members) {
        std::unique_ptr<TKdShape> copy = member->CreateCopy(member->Left, member->Top, true);
        if (!copy) continue;
        // The sheet takes over the copy and the unique pointer is empty afterwards, so the frame
        // keeps the pointer that AddObject returns.
        auto* added = static_cast<TKdShape*>(FSheet->AddObject(std::move(copy)));
        // A symbol's copy comes without its parts; they follow it onto the sheet.
        if (const auto* symbol = dynamic_cast<const TKdSymbol*>(member))
            static_cast<TKdSymbol*>(added)->CopyMembers(*symbol, added->Left, added->Top, true);
        Members.push_back(added);
    }
    for (const TKdImage* picture : source.Pictures) {
        std::unique_ptr<TKdImage> copy = picture->CreateCopy(picture->Left, picture->Top, true);
        if (copy) Pictures.push_back(static_cast<TKdImage*>(FSheet->AddObject(std::move(copy))));
    }
    PenClear = true;
    CreateHandles();
    UpdateHandles();
    // Left and Top must already be the source's box, as CreateCopy leaves them, since the copies
    // still lie exactly on the originals. With Left at 40 and X at 100, everything moves 60 pixels
    // to the right.
    if (usePoint)
        MoveBy(X - Left, Y - Top);
    else
        MoveBy(10, 10);
}

void TkdMark::SetSelected(bool value) {
    if (!Enabled) return;
    if (value) {
        // Runs before the test for a change, so selecting an already selected frame still resets
        // the bar's buttons.
        if (TEigenschaftsleiste* bar = FSheet->PropertyBar) {
            bar->btnZuweisen.SetEnabled(false);
            bar->DefaultButton = &bar->btnWeitere;
        }
    }
    if (value == Selected) return;
    Selected = value;
    SetHandlesVisible(value);
    if (value) {
        ShowGroupPropertyState();
        ShowGroupValues();
    } else {
        // With the group deselected, the property fields go back to the sheet's own state and
        // defaults.
        ShowSheetPropertyState(*FSheet);
        ShowSheetDefaults(*FSheet);
    }
}

void TkdMark::ShowMembers(bool show) {
    for (TKdShape* m : Members) {
        m->Enabled = show;
        m->Visible = show;
        // A symbol's parts are not in Members, so the symbol has to switch them itself.
        if (auto* symbol = dynamic_cast<TKdSymbol*>(m)) symbol->SetMembersEnabled(show);
    }
    for (TKdImage* p : Pictures) {
        p->Enabled = show;
        p->Visible = show;
    }
    FSheet->Invalidate();
}

void TkdMark::DeleteMembers() {
    // The list is copied and emptied first: a ForgetMember call arriving while an object is freed
    // then finds nothing to erase and can't upset this loop.
    const std::vector<TKdShape*> doomed = Members;
    Members.clear();
    for (TKdShape* m : doomed) {
        // The parts go while the symbol that knows them still exists.
        if (auto* symbol = dynamic_cast<TKdSymbol*>(m)) symbol->FreeMembers();
        FSheet->FreeObject(m);
    }
    const std::vector<TKdImage*> pictures = Pictures;
    Pictures.clear();
    for (TKdImage* p : pictures)
        FSheet->FreeObject(p);
}

// For an object that is about to disappear: the frame would otherwise keep a dangling pointer. The
// pointer is compared and not followed, and the frame's pixel box stays as it was.
void TkdMark::ForgetMember(const TKdShape* shape) {
    std::erase(Members, shape);
}

void TkdMark::ForgetPicture(const TKdImage* picture) {
    std::erase(Pictures, picture);
}

// ---- dragging ----

void TkdMark::FrameMouseDown(int X, int Y) {
    // Where inside the frame it was grabbed, so that a drag can keep that point under the pointer.
    GrabX = X - Left;
    GrabY = Y - Top;
    SetHandlesVisible(false);
    // Stays off for the length of the drag; FrameEndDrag switches it on again, or the destructor
    // if the frame goes first.
    FSheet->DisableAutoRange();
    for (TKdShape* m : Members)
        m->Moving = true;
}

void TkdMark::FrameEndDrag() {
    for (TKdShape* m : Members)
        m->Moving = false;
    SetHandlesVisible(true);
    FSheet->EnableAutoRange();
}

void TkdMark::Paint(TCanvas& canvas) const {
    // A frame with members shows through its handles; the dashed outline belongs to the rubber
    // band.
    if (PenClear) return;
    canvas.Pen = TPen{clBlue, 1, psDash};
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(Left, Top, Left + Width, Top + Height);
}

// ---- property bar and dialog ----

void TkdMark::ShowGroupPropertyState() {
    TEigenschaftsleiste* bar = FSheet->PropertyBar;
    TEigenschaften* dialog = FSheet->PropertyDialog;
    if (bar) {
        bar->btnZuweisen.SetEnabled(false);
        // Fields that make sense for several objects together. The list type is spelled out
        // because the controls differ in class and a bare braced list would have no common type.
        for (TControl* c : std::initializer_list<TControl*>{
                 &bar->eLinks, &bar->eOben, &bar->ebreite, &bar->eHoehe, &bar->eBreiteProz, &bar->eHoeheProz,
                 &bar->eLinie, &bar->btnFarbeUmriss, &bar->btnFarbeVoll, &bar->eStyle, &bar->checkTransparent,
                 &bar->eSchriftbox, &bar->eSchrifttyp, &bar->eSGroesse})
            c->SetEnabled(true);
        // The group has no angle of its own and no special option, so these are locked.
        bar->ewinkel.SetEnabled(false);
        bar->btnWinkel.SetEnabled(false);
        bar->checkSpezial.SetEnabled(false);
        bar->checkSpezial.SetCaption("");
    }
    if (dialog) {
        dialog->btnZuweisen.SetEnabled(false);
        // Marks left from an earlier subject would otherwise be passed to all members by the next
        // ApplyGroupProperties.
        dialog->ClearChanges();
        for (TControl* c : std::initializer_list<TControl*>{
                 &dialog->eLinks, &dialog->eOben, &dialog->ebreite, &dialog->eHoehe, &dialog->eBreiteProz,
                 &dialog->eHoeheProz, &dialog->eMPx, &dialog->eMPy, &dialog->eLinie, &dialog->btnFarbeUmriss,
                 &dialog->btnFarbeVoll, &dialog->eStyle, &dialog->checkTransparent, &dialog->eSchriftBox,
                 &dialog->eSchrifttyp, &dialog->eSGroesse})
            c->SetEnabled(true);
        dialog->eWinkel.SetEnabled(false);
        for (TEdit* e : {&dialog->eSpezial1, &dialog->eSpezial2, &dialog->eSpezial3}) {
            e->SetEnabled(false);
            e->SetVisible(false);
        }
        for (TLabel* l : {&dialog->lSpezial1, &dialog->lSpezial2, &dialog->lSpezial3})
            l->SetCaption("");
        for (TCheckBox* c : {&dialog->checkSpezial, &dialog->CheckSpezial2}) {
            c->SetEnabled(false);
            c->SetVisible(false);
            c->SetCaption("");
        }
        dialog->Spulenuntergrund.SetVisible(false);
        dialog->lFeldindex.SetVisible(false);
        dialog->SetSubject(this);
    }
}

void TkdMark::ShowGroupValues() {
    TEigenschaftsleiste* bar = FSheet->PropertyBar;
    TEigenschaften* dialog = FSheet->PropertyDialog;
    // While ApplyGroupProperties runs, the edge setters arrive here through AfterEdgeChange;
    // writing now would overwrite what the operator typed.
    if (bar == nullptr || dialog == nullptr || dialog->SubjectFrame != this || Applying) return;
    bar->Updating = true;
    dialog->Updating = true;
    const long double left = GetLeftMm(), top = GetTopMm(), right = GetRightMm(), bottom = GetBottomMm();
    SetEditValue(bar->eLinks, left, 3);
    SetEditValue(dialog->eLinks, left);
    SetEditValue(bar->eOben, top, 3);
    SetEditValue(dialog->eOben, top);
    SetEditValue(bar->ebreite, right - left, 3);
    SetEditValue(dialog->ebreite, right - left);
    SetEditValue(bar->eHoehe, bottom - top, 3);
    SetEditValue(dialog->eHoehe, bottom - top);
    // The present size becomes the reference, and the percent fields start again at 100.
    dialog->ReferenceWidth = right - left;
    dialog->ReferenceHeight = bottom - top;
    SetEditValue(dialog->eMPx, left + (right - left) / 2);
    SetEditValue(dialog->eMPy, top + (bottom - top) / 2);
    SetEditValue(bar->eBreiteProz, 100);
    SetEditValue(bar->eHoeheProz, 100);
    SetEditValue(dialog->eBreiteProz, 100);
    SetEditValue(dialog->eHoeheProz, 100);
    SetEditValue(bar->ewinkel, 0);
    SetEditValue(dialog->eWinkel, 0);
    // From here on the values are neutral, not read from the members, which may differ from one
    // another. ApplyGroupProperties passes on just the properties marked in Changes, so these
    // don't reach the members by being shown.
    bar->PanelFarbeVoll.SetColor(clBtnFace);
    bar->panelFarbeUmriss.SetColor(clBtnFace);
    dialog->PanelFarbeVoll.SetColor(clBtnFace);
    dialog->panelFarbeUmriss.SetColor(clBtnFace);
    bar->checkTransparent.SetChecked(true);
    dialog->checkTransparent.SetChecked(true);
    bar->eStyle.SetItemIndex(4);
    dialog->eStyle.SetItemIndex(4);
    SetEditValue(bar->eLinie, 0, 3);
    SetEditValue(dialog->eLinie, 0);
    bar->checkSpezial.SetChecked(false);
    dialog->checkSpezial.SetChecked(false);
    dialog->CheckSpezial2.SetChecked(false);
    dialog->Updating = false;
    bar->Updating = false;
}

void TkdMark::ApplyGroupProperties() {
    TEigenschaftsleiste* bar = FSheet->PropertyBar;
    TEigenschaften* dialog = FSheet->PropertyDialog;
    if (bar == nullptr || dialog == nullptr) return;
    Applying = true;
    // All four fields are read before the first setter. Left and top are applied first, then right
    // and bottom from the wanted size: a box of 10 to 30 set to left 20 and width 20 goes by way
    // of 20 to 30 to 20 to 40.
    const long double left = EditValue(bar->eLinks);
    const long double top = EditValue(bar->eOben);
    const long double width = EditValue(bar->ebreite);
    const long double height = EditValue(bar->eHoehe);
    SetLeftMm(left);
    SetTopMm(top);
    SetRightMm(left + width);
    SetBottomMm(top + height);
    // Taken into variables before SetSubject, so that a refill of the dialog can't change them.
    const long double fontSize = EditValue(dialog->eSGroesse);
    const std::string fontName = dialog->eSchriftBox.Text();
    const TFontStyles fontStyle = dialog->GetFontStyleFlags();
    const long double penWidth = EditValue(dialog->eLinie);
    dialog->SetSubject(this);
    // A reference, not a copy: the marks must stay until the loop is done, hence ClearChanges
    // after it.
    const TPropertyChanges& ch = dialog->Changes;
    for (TKdShape* m : Members) {
        if (ch.FillColor) m->SetBrushColor(dialog->PanelFarbeVoll.Color());
        if (ch.PenColor) m->SetPenColor(dialog->panelFarbeUmriss.Color());
        if (ch.Transparency) m->SetBrushStyle(dialog->checkTransparent.Checked() ? 1 : 0);
        if (ch.PenWidth) m->SetPenWidth(penWidth);
        if (ch.FontSize) m->SetFontSize(fontSize);
        if (ch.FontName) m->SetFontName(fontName);
        if (ch.FontStyle) m->SetFontStyle(fontStyle);
        // Text follows the outline colour, read back from the member after SetPenColor has run
        // above.
        if (ch.PenColor) m->SetFontColor(m->PenColor);
        if (ch.LineStyle) {
            // No selection gives -1, and indexes outside 0 to 4 leave the members' line style
            // alone.
            const int index = bar->eStyle.ItemIndex();
            if (index >= 0 && index <= 4) m->SetPenStyle(static_cast<uint8_t>(PenStyleOfStyleIndex(index)));
        }
    }
    FSheet->Invalidate();
    dialog->ClearChanges();
    // Lowered before the refresh, since ShowGroupValues returns at once while it is set.
    Applying = false;
    ShowGroupValues();
}

void TkdMark::MoveToParent(TLabelContainer* newParent) {
    if (newParent == nullptr || FSheet == nullptr) return;
    // Members that lie on the sheet, in its order: moved one by one they keep their stacking.
    std::vector<TLabelObject*> moving;
    // Walking the sheet's list gives the stacking order, which Members, filled in the order of
    // selection, need not have. A member that is not on the sheet is not found and stays where it
    // is.
    for (const auto& object : FSheet->Objects()) {
        TLabelObject* o = object.get();
        if (std::find(Members.begin(), Members.end(), o) != Members.end() ||
            std::find(Pictures.begin(), Pictures.end(), o) != Pictures.end())
            moving.push_back(o);
    }
    // A loop of its own, because moving an object to another container may change the list walked
    // above.
    for (TLabelObject* o : moving)
        o->MoveToParent(newParent);
}
