#include "labels/kdblatt.h"

#include "labels/kdbild.h"
#include "labels/kddetik.h"
#include "labels/kddrehg.h"
#include "labels/kdgrips.h"
#include "labels/kdhlinie.h"
#include "labels/kdmark.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpropbar.h"
#include "labels/kdsymbol.h"
#include "platform/vcl/printers.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QObject>
#include <QWheelEvent>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

TSheetPrinter ProgramPrinter() {
    TSheetPrinter printer;
    if (QPrinter* handle = Printer().Handle()) {
        printer.Caps = PrinterDeviceCaps(*handle);
        printer.Landscape = handle->pageLayout().orientation() == QPageLayout::Landscape;
    }
    return printer;
}

int LiveSheets = 0;
TKdShapeDesignerHooks SavedShapeHooks;
TGuideLineSheetHooks SavedGuideLineHooks;

// The platform's drag threshold: a frame or object drag begins once the mouse moved this far.
constexpr int DragThreshold = 4;

TKdBlatt* SheetOf(const TKdShape* shape) {
    return shape ? dynamic_cast<TKdBlatt*>(shape->Owner()) : nullptr;
}

class TSheetMouseFilter final : public QObject {
public:
    // Owned by the sheet's widget, so it goes with it.
    TSheetMouseFilter(TKdBlatt* sheet, QObject* parent) : QObject(parent), Sheet(sheet) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            const TMouseButton button = mouse->button() == Qt::RightButton    ? mbRight
                                        : mouse->button() == Qt::MiddleButton ? mbMiddle
                                                                              : mbLeft;
            Sheet->MouseShift = QtModifiersToShift(static_cast<unsigned>(mouse->modifiers()));
            // The second press of a double click comes as its own event; it is a press all the same.
            Sheet->MouseDouble = event->type() == QEvent::MouseButtonDblClick;
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
                Sheet->MouseDown(button, p.x(), p.y());
            else if (event->type() == QEvent::MouseButtonRelease)
                Sheet->MouseUp(button, p.x(), p.y());
            else
                Sheet->MouseMove(p.x(), p.y(), (mouse->buttons() & Qt::LeftButton) != 0);
            return true;
        }
        case QEvent::Wheel: {
            if (!Sheet->OnScroll) return QObject::eventFilter(watched, event);
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint steps = wheel->angleDelta() / 120;
            // Shift turns the wheel sideways.
            if (wheel->modifiers() & Qt::ShiftModifier)
                Sheet->OnScroll(steps.y() * 40, 0);
            else
                Sheet->OnScroll(steps.x() * 40, steps.y() * 40);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TKdBlatt* Sheet;
};

} // namespace

TSheetPrinter (*SheetPrinterHook)() = ProgramPrinter;

TKdBlatt::TKdBlatt(TWinControl* parent)
    : TCustomControl(parent), TLabelContainer(TLabelContainerKind::Sheet) {
    OnKonvPix2mm = [this](int i, bool horiz, bool forpaint, bool absolut) {
        return DefaultPix2mm(i, horiz, forpaint, absolut);
    };
    OnKonvmm2Pix = [this](long double e, bool horiz, bool forpaint, bool absolut) {
        return DefaultMm2Pix(e, horiz, forpaint, absolut);
    };
    SetColor(clBtnFace);
    Handle()->setMouseTracking(true);
    Handle()->setFocusPolicy(Qt::ClickFocus);
    Handle()->installEventFilter(new TSheetMouseFilter(this, Handle()));
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { SheetKeyDown(key, shift); };
    // The objects' designer hooks serve every sheet; what was there before comes back with the last.
    if (LiveSheets++ == 0) {
        SavedShapeHooks = KdShapeDesignerHooks;
        SavedGuideLineHooks = GuideLineSheetHooks;
        InstallSheetShapeHooks();
    }
}

TKdBlatt::~TKdBlatt() {
    FRotation.reset();
    FMark.reset();
    FClipboard.reset();
    FreeObjects();
    FGrips.clear();
    if (--LiveSheets == 0) {
        KdShapeDesignerHooks = SavedShapeHooks;
        GuideLineSheetHooks = SavedGuideLineHooks;
    }
}

// ---- conversions ----

long double TKdBlatt::DefaultPix2mm(int i, bool horiz, bool forpaint, bool absolut) const {
    long double factor = 0;
    long double offset = 0;
    if (forpaint) {
        factor = (horiz ? ScreenPpiX : ScreenPpiY) * Zoom / 100.0L;
        if (!absolut) offset = horiz ? -LabelOutline.Left : -LabelOutline.Top;
    } else {
        const TSheetPrinter printer = SheetPrinterHook();
        factor = horiz ? printer.Caps.LogPixelsX : printer.Caps.LogPixelsY;
    }
    if (factor == 0) return 0;
    return (i + offset) * 25.4L / factor;
}

int TKdBlatt::DefaultMm2Pix(long double e, bool horiz, bool forpaint, bool absolut) const {
    long double factor = 0;
    int offset = 0;
    long double correction = 0;
    if (forpaint) {
        factor = (horiz ? ScreenPpiX : ScreenPpiY) * Zoom / 100.0L;
        if (!absolut) offset = horiz ? LabelOutline.Left : LabelOutline.Top;
    } else {
        const TSheetPrinter printer = SheetPrinterHook();
        factor = horiz ? printer.Caps.LogPixelsX : printer.Caps.LogPixelsY;
        if (!absolut && printer.Caps.LogPixelsX > 0 && printer.Caps.LogPixelsY > 0) {
            const long double pageW = printer.Caps.HorzRes * 25.4L / printer.Caps.LogPixelsX;
            const long double pageH = printer.Caps.VertRes * 25.4L / printer.Caps.LogPixelsY;
            const long double w = LabelOutline.WidthMm;
            const long double h = LabelOutline.HeightMm;
            // The horizontal flags refer to the paper as fed in portrait; in landscape they act on y.
            const bool horizontalFlags = printer.Landscape ? !horiz : horiz;
            const long double along = horiz ? pageW - w : pageH - h;
            if (horizontalFlags) {
                if (AlignHCenter)
                    correction = std::trunc(along / 2);
                else if (AlignRight)
                    correction = std::trunc(along);
            } else {
                if (AlignVCenter)
                    correction = std::trunc(along / 2);
                else if (AlignBottom)
                    correction = std::trunc(along);
            }
        }
    }
    const long double pixels = (e + correction) * factor / 25.4L;
    // An overflow gave 0.
    if (!std::isfinite(pixels) || std::fabs(pixels) > std::numeric_limits<int>::max() / 2) return 0;
    return offset + RoundHalfEven(pixels);
}

// ---- selection queries ----

TKdShape* TKdBlatt::FirstSelectedObject() const {
    for (const auto& object : Objects())
        if (auto* shape = dynamic_cast<TKdShape*>(object.get()); shape && shape->Selected) return shape;
    return nullptr;
}

int TKdBlatt::FirstSelectedIndex() const {
    for (size_t i = 0; i < Objects().size(); ++i)
        if (auto* shape = dynamic_cast<TKdShape*>(Objects()[i].get()); shape && shape->Selected)
            return static_cast<int>(i);
    return -1;
}

// ---- z-order ----

TLabelObject* TKdBlatt::SelectedItem() const {
    for (const auto& object : Objects()) {
        if (auto* shape = dynamic_cast<TKdShape*>(object.get()); shape && shape->Selected) return shape;
        if (auto* picture = dynamic_cast<TKdImage*>(object.get()); picture && picture->Selected) return picture;
    }
    return nullptr;
}

namespace {

int IndexOf(const TLabelContainer& container, const TLabelObject* object) {
    const auto& objects = container.Objects();
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == object) return static_cast<int>(i);
    return -1;
}

// Pictures and drawing objects that are no part of a symbol.
bool IsNeighbourCandidate(TLabelObject* object) {
    if (dynamic_cast<TKdImage*>(object)) return true;
    auto* shape = dynamic_cast<TKdShape*>(object);
    return shape != nullptr && !shape->SymbolMember;
}

// Every object from index `from` upwards onto the container, in their order.
void MoveUpperObjectsTo(TKdBlatt& sheet, int from, TLabelContainer& container) {
    std::vector<TLabelObject*> upper;
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < sheet.Objects().size(); ++i)
        upper.push_back(sheet.Objects()[i].get());
    for (TLabelObject* object : upper)
        object->MoveToParent(&container);
}

} // namespace

bool TKdBlatt::MoveSelectionTo(TLabelContainer& container) {
    bool moved = false;
    if (TLabelObject* item = SelectedItem()) {
        item->MoveToParent(&container);
        moved = true;
    } else if (FMark && FMark->HasMembers()) {
        FMark->MoveToParent(&container);
        moved = true;
    }
    if (moved) MarkChanged();
    return moved;
}

void TKdBlatt::TakeChildrenBack(TLabelContainer& container) {
    std::vector<TLabelObject*> children;
    for (const auto& object : container.Objects())
        children.push_back(object.get());
    for (TLabelObject* object : children)
        if (object->Owner() == &container) object->MoveToParent(this);
    MarkChanged();
}

void TKdBlatt::BringSelectionToFront() {
    TLabelContainer out(TLabelContainerKind::Other);
    if (!MoveSelectionTo(out)) return;
    TakeChildrenBack(out);
}

void TKdBlatt::SendSelectionToBack() {
    TLabelContainer out(TLabelContainerKind::Other);
    if (!MoveSelectionTo(out)) return;
    TLabelContainer rest(TLabelContainerKind::Other);
    MoveUpperObjectsTo(*this, 0, rest);
    TakeChildrenBack(out);
    TakeChildrenBack(rest);
}

void TKdBlatt::SendSelectionBackOne() {
    TLabelObject* selected = SelectedItem();
    const int i = selected ? IndexOf(*this, selected) : -1;
    if (i < 0) return;
    TLabelObject* neighbour = nullptr;
    for (int k = i - 1; k >= 0 && neighbour == nullptr; --k)
        if (IsNeighbourCandidate(Objects()[k].get())) neighbour = Objects()[k].get();
    if (neighbour == nullptr) return;
    TLabelContainer out(TLabelContainerKind::Other);
    MoveSelectionTo(out);
    // A symbol's members lie below it: the lowest of the neighbour's group is where the selection goes.
    int from = IndexOf(*this, neighbour);
    if (auto* symbol = dynamic_cast<TKdSymbol*>(neighbour))
        for (TKdShape* member : symbol->Members)
            if (const int m = IndexOf(*this, member); m >= 0) from = std::min(from, m);
    TLabelContainer rest(TLabelContainerKind::Other);
    MoveUpperObjectsTo(*this, from, rest);
    TakeChildrenBack(out);
    TakeChildrenBack(rest);
}

void TKdBlatt::BringSelectionForwardOne() {
    TLabelObject* selected = SelectedItem();
    const int i = selected ? IndexOf(*this, selected) : -1;
    if (i < 0 || i == static_cast<int>(Objects().size()) - 1) return;
    TLabelObject* neighbour = nullptr;
    for (int k = i + 1; k < static_cast<int>(Objects().size()) && neighbour == nullptr; ++k)
        if (IsNeighbourCandidate(Objects()[k].get())) neighbour = Objects()[k].get();
    if (neighbour == nullptr) return;
    TLabelContainer out(TLabelContainerKind::Other);
    MoveSelectionTo(out);
    const int target = IndexOf(*this, neighbour);
    TLabelContainer rest(TLabelContainerKind::Other);
    if (target < static_cast<int>(Objects().size()) - 1) MoveUpperObjectsTo(*this, target + 1, rest);
    TakeChildrenBack(out);
    TakeChildrenBack(rest);
}

// ---- others ----

void TKdBlatt::ToggleGuideLines() {
    GuideLinesVisible = !GuideLinesVisible;
    for (const auto& object : Objects())
        if (dynamic_cast<TKdHilfsLinie*>(object.get())) object->Visible = GuideLinesVisible;
    Invalidate();
}

void TKdBlatt::InvalidateRulers() {
    if (RulerLeft) RulerLeft->Invalidate();
    if (RulerTop) RulerTop->Invalidate();
}

void TKdBlatt::ShowCursorPosition(int X, int Y) {
    const int sx = X + Background.Left;
    const int sy = Y + Background.Top;
    if (LabelOutline.Fadenkreuz()) {
        if (RulerLeft) RulerLeft->SetCrossHair(sx, sy);
        if (RulerTop) RulerTop->SetCrossHair(sx, sy);
    }
    if (!StatusBarVisible || Zoom == 0) return;
    const double xmm = (sx - LabelOutline.Left) * 25.4 * 100 / (ScreenPpiX * Zoom);
    const double ymm = (sy - LabelOutline.Top) * 25.4 * 100 / (ScreenPpiY * Zoom);
    char text[64];
    if (StatusX) {
        std::snprintf(text, sizeof text, "%7.2f", xmm);
        if (StatusX->Caption() != text) StatusX->SetCaption(text);
    }
    if (StatusY) {
        std::snprintf(text, sizeof text, "%7.2f", ymm);
        if (StatusY->Caption() != text) StatusY->SetCaption(text);
    }
}

void TKdBlatt::AdjustDragPoint(int X, int Y, int& outX, int& outY) const {
    outX = X;
    outY = Y;
}

void TKdBlatt::MarkChanged() {
    if (ChangedLabel) ChangedLabel->SetCaption("Ge\xE4ndert");
    if (KdShapeDesignerHooks.MarkChanged) KdShapeDesignerHooks.MarkChanged();
}

void TKdBlatt::EnableAutoRange() {
    if (FAutoRangeCount > 0) --FAutoRangeCount;
}

void TKdBlatt::ObjectsChanged() {
    Invalidate();
}

void TKdBlatt::ObjectFreeing(TLabelObject* object) {
    if (OnObjectFreeing) OnObjectFreeing(object);
    if (auto* image = dynamic_cast<TKdImage*>(object)) {
        if (FMark) FMark->ForgetPicture(image);
        if (FClipboard) FClipboard->ForgetPicture(image);
        FreeGripsOf(image);
        if (FDragImage == image) {
            FDragImage = nullptr;
            FDragKind = TDragKind::None;
        }
        return;
    }
    auto* shape = dynamic_cast<TKdShape*>(object);
    if (shape == nullptr) return;
    if (FRotation && FRotation->Target() == shape) FRotation.reset();
    if (FMark) FMark->ForgetMember(shape);
    if (FClipboard) FClipboard->ForgetMember(shape);
    if (FDragShape == shape) {
        FDragShape = nullptr;
        FDragKind = TDragKind::None;
    }
}

// ---- handles, frame, rotation ----

TKdGrip* TKdBlatt::AddGrip(std::unique_ptr<TKdGrip> grip) {
    FGrips.push_back(std::move(grip));
    Invalidate();
    return FGrips.back().get();
}

void TKdBlatt::FreeGripsOf(const void* owner) {
    if (FDragGrip && FDragGrip->Owner() == owner) {
        FDragGrip = nullptr;
        if (FDragKind == TDragKind::Grip) FDragKind = TDragKind::None;
    }
    std::erase_if(FGrips, [owner](const std::unique_ptr<TKdGrip>& g) { return g->Owner() == owner; });
    Invalidate();
}

TkdMark* TKdBlatt::NewMark(int X, int Y) {
    FreeMark();
    FMark = std::make_unique<TkdMark>(this, X, Y);
    return FMark.get();
}

void TKdBlatt::FreeMark() {
    if (!FMark) return;
    if (FDragKind == TDragKind::Frame || FDragKind == TDragKind::RubberBand) FDragKind = TDragKind::None;
    std::unique_ptr<TkdMark> doomed = std::move(FMark);
    FreeGripsOf(doomed.get());
    doomed.reset();
    Invalidate();
}

bool TKdBlatt::StartRotation() {
    TKdShape* shape = FirstSelectedObject();
    if (shape == nullptr || FRotation) return false;
    DisableAutoRange();
    SetOwnerHandlesVisible(this, shape, false);
    FRotation = std::make_unique<TkdDrehung>(this, shape);
    Invalidate();
    return true;
}

void TKdBlatt::FreeRotation() {
    if (!FRotation) return;
    if (FDragKind == TDragKind::Knob) FDragKind = TDragKind::None;
    FRotation.reset();
    Invalidate();
}

// ---- selection commands ----

void TKdBlatt::StartRubberBand(int X, int Y) {
    TkdMark* mark = NewMark(X, Y);
    mark->CreateHandles();
    mark->SetSelected(true);
    mark->SetHandlesVisible(false);
    mark->ShowGroupValues();
}

void TKdBlatt::StretchRubberBandTo(int X, int Y) {
    if (FMark) FMark->StretchRubberBand(X - Background.Left, Y - Background.Top);
    Invalidate();
}

namespace {

// After a selection ended without a group: the single object's state, or the sheet's.
void ShowStateAfterSelection(TKdBlatt& sheet) {
    if (sheet.FirstSelectedObject() != nullptr) return;
    ShowSheetPropertyState(sheet);
    ShowSheetDefaults(sheet);
}

} // namespace

void TKdBlatt::EndRubberBand() {
    if (!FMark) return;
    const int result = FMark->SelectInFrame();
    if (result == 0) {
        FreeMark();
        ShowStateAfterSelection(*this);
    } else if (result == 1) {
        FMark->SetHandlesVisible(true);
    }
    Invalidate();
}

void TKdBlatt::SelectAll() {
    TkdMark* mark = NewMark(0, 0);
    mark->CreateHandles();
    mark->SetSelected(true);
    mark->SetHandlesVisible(false);
    mark->Width = 10000;
    mark->Height = 10000;
    EndRubberBand();
}

void TKdBlatt::CopySelection() {
    if (!FMark || !FMark->HasMembers()) return;
    FMark->SetSelected(false);
    if (FClipboard) {
        FClipboard->DeleteMembers();
        FreeGripsOf(FClipboard.get());
        FClipboard.reset();
    }
    FClipboard = TkdMark::CreateCopy(this, *FMark);
    FClipboard->CopyMembersFrom(*FMark, false, 0, 0);
    FClipboard->SetSelected(true);
    FClipboard->SetSelected(false);
    FClipboard->ShowMembers(false);
    FClipboard->Visible = false;
    FClipboard->Enabled = false;
    FreeGripsOf(FClipboard.get());
}

void TKdBlatt::CutSelection() {
    if (!FMark || !FMark->HasMembers()) return;
    CopySelection();
    FMark->DeleteMembers();
    FreeMark();
    ShowStateAfterSelection(*this);
}

void TKdBlatt::PasteSelection(bool atPoint, int X, int Y) {
    if (!FClipboard || !FClipboard->HasMembers()) return;
    std::unique_ptr<TkdMark> pasted = TkdMark::CreateCopy(this, *FClipboard);
    pasted->Enabled = true;
    pasted->Visible = true;
    // Without a point the copy lands where the clipboard group lies: 10 pixels off the originals.
    if (atPoint)
        pasted->CopyMembersFrom(*FClipboard, true, X, Y);
    else
        pasted->CopyMembersFrom(*FClipboard, true, FClipboard->Left, FClipboard->Top);
    pasted->ShowMembers(true);
    FreeMark();
    FMark = std::move(pasted);
    FMark->SetSelected(true);
    Invalidate();
}

void TKdBlatt::DuplicateSelection() {
    if (!FMark || !FMark->HasMembers()) return;
    std::unique_ptr<TkdMark> copy = TkdMark::CreateCopy(this, *FMark);
    copy->CopyMembersFrom(*FMark, false, 0, 0);
    FreeMark();
    FMark = std::move(copy);
    FMark->SetSelected(true);
    Invalidate();
}

void TKdBlatt::DeleteSelection() {
    if (!FMark) return;
    FMark->DeleteMembers();
    FreeMark();
    ShowStateAfterSelection(*this);
}

// ---- mouse ----

TKdGrip* TKdBlatt::GripAt(int X, int Y) const {
    for (auto it = FGrips.rbegin(); it != FGrips.rend(); ++it)
        if ((*it)->Visible && (*it)->Enabled && (*it)->ContainsPoint(X, Y)) return it->get();
    return nullptr;
}

TLabelObject* TKdBlatt::ObjectAtPoint(int X, int Y) const {
    for (auto it = Objects().rbegin(); it != Objects().rend(); ++it) {
        const TLabelObject& o = **it;
        if (!o.Visible || !o.Enabled) continue;
        if (X >= o.Left && X < o.Left + o.Width && Y >= o.Top && Y < o.Top + o.Height) return it->get();
    }
    return nullptr;
}

TKdShape* TKdBlatt::ObjectAt(int X, int Y) const {
    return dynamic_cast<TKdShape*>(ObjectAtPoint(X, Y));
}

TKdImage* TKdBlatt::FirstSelectedPicture() const {
    for (const auto& object : Objects())
        if (auto* image = dynamic_cast<TKdImage*>(object.get()); image && image->Selected) return image;
    return nullptr;
}

void TKdBlatt::ClearClipboardMark() {
    if (!FClipboard) return;
    FClipboard->DeleteMembers();
    FreeGripsOf(FClipboard.get());
    FClipboard.reset();
}

TKdBlatt::TTarget TKdBlatt::TargetAt(int X, int Y) const {
    TTarget target;
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) return target;
    if (FRotation) {
        target.Kind = TTargetKind::Overlay;
        return target;
    }
    if (GripAt(X, Y)) {
        target.Kind = TTargetKind::Grip;
        return target;
    }
    if (FMark && FMark->Visible && FMark->Enabled && FMark->ContainsPoint(X, Y)) {
        target.Kind = TTargetKind::Frame;
        return target;
    }
    if (TLabelObject* object = ObjectAtPoint(X, Y)) {
        target.Kind = TTargetKind::Object;
        target.Shape = dynamic_cast<TKdShape*>(object);
        return target;
    }
    target.Kind = TTargetKind::Sheet;
    return target;
}

void TKdBlatt::DragOver(const TTarget& target, int X, int Y) {
    switch (target.Kind) {
    case TTargetKind::None:
    case TTargetKind::Grip:
        return;
    case TTargetKind::Overlay:
        if (FRotation)
            FRotation->RotateDragOver(FDragKind == TDragKind::Knob, X - Background.Left, Y - Background.Top);
        break;
    case TTargetKind::Sheet:
        ShowCursorPosition(X - Background.Left, Y - Background.Top);
        // Only resize handles follow over the bare sheet; the cross catches up over an object.
        if (FDragKind == TDragKind::Grip && FDragGrip && dynamic_cast<TKdEcke*>(FDragGrip))
            FDragGrip->DragTo(X, Y);
        else if (FDragKind == TDragKind::Object && FDragShape)
            FDragShape->MoveByPixels(X - FDragShape->GrabX - FDragShape->Left,
                                     Y - FDragShape->GrabY - FDragShape->Top);
        else if (FDragKind == TDragKind::Object && FDragImage)
            FDragImage->MoveByPixels(X - FDragImage->GrabX - FDragImage->Left,
                                     Y - FDragImage->GrabY - FDragImage->Top);
        break;
    case TTargetKind::Object:
        MarkChanged();
        // A point grip follows live only over its own object.
        if (FDragKind == TDragKind::Grip && FDragGrip &&
            (!dynamic_cast<TKdPointGrip*>(FDragGrip) || FDragGrip->OwnerShape() == target.Shape))
            FDragGrip->DragTo(X, Y);
        else if (FDragKind == TDragKind::Object && FDragShape)
            FDragShape->MoveByPixels(X - FDragShape->GrabX - FDragShape->Left,
                                     Y - FDragShape->GrabY - FDragShape->Top);
        else if (FDragKind == TDragKind::Object && FDragImage)
            FDragImage->MoveByPixels(X - FDragImage->GrabX - FDragImage->Left,
                                     Y - FDragImage->GrabY - FDragImage->Top);
        ShowCursorPosition(X - Background.Left, Y - Background.Top);
        break;
    case TTargetKind::Frame:
        if (FDragKind == TDragKind::Grip && FDragGrip && !dynamic_cast<TKdPointGrip*>(FDragGrip))
            FDragGrip->DragTo(X, Y);
        else if (FDragKind == TDragKind::Frame && FMark)
            FMark->MoveBy(X - FMark->GrabX - FMark->Left, Y - FMark->GrabY - FMark->Top);
        ShowCursorPosition(X - Background.Left, Y - Background.Top);
        break;
    }
    Invalidate();
}

void TKdBlatt::EndDrag(const TTarget& target, int X, int Y) {
    const bool hasTarget = target.Kind != TTargetKind::None;
    switch (FDragKind) {
    case TDragKind::Grip:
        if (FDragGrip) FDragGrip->HandleEndDrag(hasTarget, X, Y);
        break;
    case TDragKind::Frame:
        if (FMark) FMark->FrameEndDrag();
        break;
    case TDragKind::Object:
        if (FDragShape) {
            FDragShape->Moving = false;
            SetOwnerHandlesVisible(this, FDragShape, true);
            EnableAutoRange();
        } else if (FDragImage) {
            FDragImage->SetHandlesVisible(true);
            EnableAutoRange();
        }
        break;
    default:
        break;
    }
    Invalidate();
}

void TKdBlatt::MouseDown(TMouseButton Button, int X, int Y) {
    FPressX = X;
    FPressY = Y;
    FDragStarted = false;
    FDragGrip = nullptr;
    FDragShape = nullptr;
    FDragImage = nullptr;
    FDragKind = TDragKind::None;
    if (OnToolMouseDown && OnToolMouseDown(Button, X, Y, MouseShift)) return;
    if (FRotation) {
        if (Button == mbLeft && FRotation->KnobContains(X, Y))
            FDragKind = TDragKind::Knob;
        else
            FreeRotation();
        return;
    }
    if (TKdGrip* grip = GripAt(X, Y)) {
        if (Button != mbLeft) return;
        grip->HandleMouseDown();
        FDragGrip = grip;
        FDragKind = TDragKind::Grip;
        // A handle drags at once, without a threshold.
        FDragStarted = true;
        return;
    }
    if (FMark && FMark->Visible && FMark->Enabled && FMark->HasMembers() && FMark->ContainsPoint(X, Y)) {
        FMark->FrameMouseDown(X, Y);
        FDragKind = TDragKind::Frame;
        return;
    }
    if (Button != mbLeft) return;
    if (auto* image = dynamic_cast<TKdImage*>(ObjectAtPoint(X, Y))) {
        FreeMark();
        image->SetSelected(true);
        image->GrabX = X - image->Left;
        image->GrabY = Y - image->Top;
        FDragImage = image;
        FDragKind = TDragKind::Object;
        return;
    }
    if (TKdShape* shape = ObjectAt(X, Y); shape && shape->CanClickSelect()) {
        FreeMark();
        shape->SetSelected(true);
        shape->GrabX = X - shape->Left;
        shape->GrabY = Y - shape->Top;
        FDragShape = shape;
        FDragKind = TDragKind::Object;
        return;
    }
    for (const auto& object : Objects())
        object->SetSelected(false);
    StartRubberBand(X, Y);
    FDragKind = TDragKind::RubberBand;
}

void TKdBlatt::MouseMove(int X, int Y, bool leftHeld) {
    if (!leftHeld) ShowHintAt(X, Y);
    if (OnToolMouseMove && OnToolMouseMove(X, Y, leftHeld)) return;
    if (FDragKind == TDragKind::None) return;
    if (FDragKind == TDragKind::RubberBand) {
        if (leftHeld) StretchRubberBandTo(X, Y);
        return;
    }
    if (!FDragStarted) {
        if (std::abs(X - FPressX) < DragThreshold && std::abs(Y - FPressY) < DragThreshold) return;
        FDragStarted = true;
        if (FDragKind == TDragKind::Object && FDragShape) {
            SetOwnerHandlesVisible(this, FDragShape, false);
            DisableAutoRange();
        } else if (FDragKind == TDragKind::Object && FDragImage) {
            FDragImage->SetHandlesVisible(false);
            DisableAutoRange();
        }
    }
    DragOver(TargetAt(X, Y), X, Y);
}

void TKdBlatt::ShowHintAt(int X, int Y) {
    auto* placeholder = dynamic_cast<TKdPlatzhalter*>(ObjectAtPoint(X, Y));
    const std::string hint = placeholder != nullptr ? PlaceholderHint(*placeholder) : std::string();
    if (hint == FHint) return;
    FHint = hint;
    SetHint(*this, hint);
}

void TKdBlatt::MouseUp(TMouseButton Button, int X, int Y) {
    if (OnToolMouseUp && OnToolMouseUp(Button, X, Y)) return;
    const TDragKind kind = FDragKind;
    if (kind == TDragKind::RubberBand) {
        FDragKind = TDragKind::None;
        EndRubberBand();
        if (OnAfterMouseUp) OnAfterMouseUp(Button);
        return;
    }
    if (kind != TDragKind::None && kind != TDragKind::Knob) {
        // A drag that never began ends without a target.
        const TTarget target = FDragStarted ? TargetAt(X, Y) : TTarget{};
        EndDrag(target, X, Y);
    }
    FDragKind = TDragKind::None;
    FDragGrip = nullptr;
    FDragShape = nullptr;
    FDragImage = nullptr;
    FDragStarted = false;
    if (OnAfterMouseUp) OnAfterMouseUp(Button);
}

void TKdBlatt::SheetKeyDown(uint16_t& Key, TShiftState Shift) {
    (void)Shift;
    if (Key == VK_ESCAPE) {
        FreeRotation();
        FreeMark();
        return;
    }
    if (!FMark || !FMark->HasMembers()) return;
    switch (Key) {
    case VK_LEFT:
        FMark->MoveBy(-2, 0);
        break;
    case VK_UP:
        FMark->MoveBy(0, -2);
        break;
    case VK_RIGHT:
        FMark->MoveBy(2, 0);
        break;
    case VK_DOWN:
        FMark->MoveBy(0, 2);
        break;
    case VK_DELETE:
        DeleteSelection();
        break;
    default:
        return;
    }
    Key = 0;
    Invalidate();
}

// ---- painting ----

void TKdBlatt::Paint() {
    TCanvas& canvas = Canvas();
    LabelOutline.Paint(canvas);
    if (Background.NoteMoved()) InvalidateRulers();
    if (Width() > 0 && Height() > 0 && !Objects().empty()) {
        QImage layer(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMetre = static_cast<int>(std::lround(ScreenPpiX / 0.0254));
        layer.setDotsPerMeterX(dotsPerMetre);
        layer.setDotsPerMeterY(dotsPerMetre);
        layer.fill(Qt::transparent);
        {
            TGdiCanvas gdi(&layer);
            PaintObjects(gdi);
        }
        canvas.DrawImage(0, 0, layer);
    }
    if (FMark && FMark->Visible) FMark->Paint(canvas);
    for (const auto& grip : FGrips)
        if (grip->Visible) grip->Paint(canvas);
    if (FRotation) FRotation->Paint(canvas);
}

// ---- hooks ----

void InstallSheetShapeHooks() {
    TKdShapeDesignerHooks& hooks = KdShapeDesignerHooks;
    hooks.ShowHandles = ShowShapeHandles;
    hooks.FreeHandles = [](TKdShape* shape) {
        if (TKdBlatt* sheet = SheetOf(shape)) sheet->FreeGripsOf(shape);
    };
    hooks.UpdateHandles = [](TKdShape* shape) {
        if (TKdBlatt* sheet = SheetOf(shape)) UpdateOwnerHandles(sheet, shape);
    };
    hooks.SetHandlesVisible = [](TKdShape* shape, bool show) {
        if (TKdBlatt* sheet = SheetOf(shape)) SetOwnerHandlesVisible(sheet, shape, show);
    };
    hooks.SheetOrigin = [](TLabelContainer* container) {
        auto* sheet = dynamic_cast<TKdBlatt*>(container);
        return sheet ? TPoint{sheet->Background.Left, sheet->Background.Top} : TPoint{};
    };
    hooks.Selected = [](TKdShape* shape) {
        ShapeEnablePropertyControls(shape);
        ShapeSyncPropertyBar(shape);
    };
    hooks.Deselected = [](TKdShape* shape) {
        if (TKdBlatt* sheet = SheetOf(shape)) {
            ShowSheetPropertyState(*sheet);
            ShowSheetDefaults(*sheet);
        }
    };
    hooks.TakeSheetDefaults = [](TKdShape* shape) {
        // Called while the shape is being built: only its own fields are touched.
        auto* sheet = dynamic_cast<TKdBlatt*>(shape->Owner());
        if (sheet == nullptr) return;
        shape->BrushColor = sheet->DefaultBrushColor;
        shape->BrushStyle = sheet->DefaultBrushStyle;
        shape->PenStyle = sheet->DefaultPenStyle;
        shape->PenColor = sheet->DefaultPenColor;
        shape->PenWidth = sheet->DefaultPenWidth;
    };
    hooks.SyncPropertyBar = ShapeSyncPropertyBar;
    hooks.ApplyPropertyControls = ShapeApplyPropertyControls;
    hooks.EnablePropertyControls = ShapeEnablePropertyControls;
    GuideLineSheetHooks.Background = [](TLabelContainer* container) {
        auto* sheet = dynamic_cast<TKdBlatt*>(container);
        if (sheet == nullptr) return TRect{};
        const TKdPuli& b = sheet->Background;
        return Rect(b.Left, b.Top, b.Left + b.Width, b.Top + b.Height);
    };
    GuideLineSheetHooks.Outline = [](TLabelContainer* container, long double& left, long double& top,
                                     long double& width, long double& height) {
        auto* sheet = dynamic_cast<TKdBlatt*>(container);
        if (sheet == nullptr) return;
        left = sheet->LabelOutline.LeftMm;
        top = sheet->LabelOutline.TopMm;
        width = sheet->LabelOutline.WidthMm;
        height = sheet->LabelOutline.HeightMm;
    };
}
