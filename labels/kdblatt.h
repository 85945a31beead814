// The drawing sheet of the label designer: the surface on which a label or card is designed.
//
// The sheet is one painting control and the container of the drawing objects (kdshape.h). It keeps
// the background and the label outline (kdetik.h), the handles of the selected object (kdgrips.h),
// the selection frame (kdmark.h) and the rotation overlay (kddrehg.h), and paints them in that order
// over the objects. All of them work in sheet client pixels.
//
// The original moved things with the platform's drag and drop: a press on a handle, the frame or an
// object starts a drag, every mouse move is a drag-over event of whatever lies under the pointer,
// and the release ends it on that control. The sheet plays that through: MouseDown picks the drag
// source, MouseMove finds the control under the pointer and runs its drag-over handler, MouseUp
// runs the source's end-of-drag handler with that target (none outside the sheet).
//
// Conversions: a length of m mm is m x ppi x Zoom / 2540 screen pixels; positions count from the
// label outline's top-left corner. For the printer the design is aligned on the paper by the
// alignment flags.
#pragma once

#include "labels/kdetik.h"
#include "labels/kdshape.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/printers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TKdGrip;
class TKdImage;
class TkdMark;
class TkdDrehung;
class TEigenschaftsleiste;
class TEigenschaften;

// The printer the sheet converts for.
struct TSheetPrinter {
    TDeviceCaps Caps;
    bool Landscape = false;
};
// The program's printer by default; tests install a fixed one.
extern TSheetPrinter (*SheetPrinterHook)();

class TKdBlatt : public TCustomControl, public TLabelContainer {
public:
    explicit TKdBlatt(TWinControl* parent);
    ~TKdBlatt() override;

    TKdLineal* RulerLeft = nullptr;
    TKdLineal* RulerTop = nullptr;
    TKdPuli Background;
    double Zoom = 100;
    TKdEtik LabelOutline{this};
    int ScreenPpiX = ScreenPixelsPerInch;
    int ScreenPpiY = ScreenPixelsPerInch;
    // The status-bar labels of the cursor position, and whether the status bar shows.
    TLabel* StatusX = nullptr;
    TLabel* StatusY = nullptr;
    bool StatusBarVisible = true;
    // The designer's change label ("Geändert").
    TLabel* ChangedLabel = nullptr;

    std::string DefaultFontName = "Arial";
    uint8_t DefaultFontStyle = 1;
    long double DefaultFontSize = 4.0;
    uint8_t DefaultBrushStyle = 1;
    TColor DefaultBrushColor = clWhite;
    uint8_t DefaultPenStyle = 0;
    uint8_t DefaultPenMode = 4;
    TColor DefaultPenColor = clBlack;
    long double DefaultPenWidth = 0.1L;
    // The seven option flags, stored together in the setup record in this order.
    bool SnapToGrid = false;
    bool AlignLeft = false;
    bool AlignHCenter = false;
    bool AlignRight = false;
    bool AlignTop = false;
    bool AlignVCenter = false;
    bool AlignBottom = false;
    bool GuideLinesVisible = false;

    // The property bar and dialog of the designer; nullptr while there are none.
    TEigenschaftsleiste* PropertyBar = nullptr;
    TEigenschaften* PropertyDialog = nullptr;

    long double DefaultPix2mm(int i, bool horiz, bool forpaint, bool absolut) const;
    int DefaultMm2Pix(long double e, bool horiz, bool forpaint, bool absolut) const;

    // The first selected drawing object, in control order; nullptr when none.
    TKdShape* FirstSelectedObject() const;
    int FirstSelectedIndex() const;

    // The z-order commands work by re-parenting: the selection goes out into a container and comes
    // back on top. MoveSelectionTo moves the selected object (drawing object or picture), else the
    // frame's members; false when there is neither. TakeChildrenBack puts every object of the
    // container back on top of the sheet, in their order. Both mark the design changed.
    bool MoveSelectionTo(TLabelContainer& container);
    void TakeChildrenBack(TLabelContainer& container);
    void SendSelectionToBack();
    void BringSelectionToFront();
    void SendSelectionBackOne();
    void BringSelectionForwardOne();

    void ToggleGuideLines();
    void InvalidateRulers();
    // X and Y relative to the background.
    void ShowCursorPosition(int X, int Y);
    // Grid alignment was never applied while dragging; the point comes back as it went in.
    void AdjustDragPoint(int X, int Y, int& outX, int& outY) const;
    void MarkChanged();

    // The automatic scroll range, suspended while a handle or the frame is dragged.
    int AutoRangeCount() const { return FAutoRangeCount; }
    void DisableAutoRange() { ++FAutoRangeCount; }
    void EnableAutoRange();

    // ---- handles, frame, rotation ----
    const std::vector<std::unique_ptr<TKdGrip>>& Grips() const { return FGrips; }
    TKdGrip* AddGrip(std::unique_ptr<TKdGrip> grip);
    void FreeGripsOf(const void* owner);
    // The current selection frame and the hidden clipboard copy.
    TkdMark* Mark() const { return FMark.get(); }
    TkdMark* ClipboardMark() const { return FClipboard.get(); }
    TkdMark* NewMark(int X, int Y);
    void FreeMark();
    TkdDrehung* Rotation() const { return FRotation.get(); }
    // The designer's command "Drehen": only for a selected drawing object and no overlay yet.
    bool StartRotation();
    void FreeRotation();

    // ---- selection commands ----
    // Rubber band from the press point (sheet pixels).
    void StartRubberBand(int X, int Y);
    void StretchRubberBandTo(int X, int Y);
    void EndRubberBand();
    void SelectAll();
    void CopySelection();
    void CutSelection();
    // At the point (sheet pixels) or, without one, 10 pixels right and down of the copied group.
    void PasteSelection(bool atPoint, int X, int Y);
    void DuplicateSelection();
    void DeleteSelection();

    // ---- the designer's tools ----
    // They see the mouse first; answering true takes the event from the sheet's own handling.
    std::function<bool(TMouseButton Button, int X, int Y, TShiftState Shift)> OnToolMouseDown;
    std::function<bool(int X, int Y, bool leftHeld)> OnToolMouseMove;
    std::function<bool(TMouseButton Button, int X, int Y)> OnToolMouseUp;
    // After the sheet's own handling of a release.
    std::function<void(TMouseButton Button)> OnAfterMouseUp;
    // The mouse wheel over the sheet: pixels to scroll the view by.
    std::function<void(int dx, int dy)> OnScroll;
    // Just before an object is freed (out of the list already).
    std::function<void(TLabelObject* object)> OnObjectFreeing;
    // The modifier keys of the mouse event being handled, and whether its press is the second of a
    // double click.
    TShiftState MouseShift = 0;
    bool MouseDouble = false;
    // The first selected picture; nullptr when none.
    TKdImage* FirstSelectedPicture() const;
    // The topmost visible and enabled object (drawing object or picture) whose area holds the point.
    TLabelObject* ObjectAtPoint(int X, int Y) const;
    // Empties the clipboard frame.
    void ClearClipboardMark();

    // ---- mouse and keys in sheet client pixels ----
    void MouseDown(TMouseButton Button, int X, int Y);
    void MouseMove(int X, int Y, bool leftHeld);
    void MouseUp(TMouseButton Button, int X, int Y);
    void SheetKeyDown(uint16_t& Key, TShiftState Shift);
    bool Dragging() const { return FDragKind != TDragKind::None; }
    // The hover hint: a placeholder under the resting mouse names itself; elsewhere none.
    const std::string& HintText() const { return FHint; }
    void ShowHintAt(int X, int Y);

    void ObjectsChanged() override;
    void ObjectFreeing(TLabelObject* object) override;

protected:
    void Paint() override;

private:
    enum class TDragKind { None, Grip, Frame, Object, Knob, RubberBand };
    enum class TTargetKind { None, Sheet, Grip, Object, Frame, Overlay };
    struct TTarget {
        TTargetKind Kind = TTargetKind::None;
        TKdShape* Shape = nullptr;
    };
    TTarget TargetAt(int X, int Y) const;
    void DragOver(const TTarget& target, int X, int Y);
    void EndDrag(const TTarget& target, int X, int Y);
    TKdGrip* GripAt(int X, int Y) const;
    TKdShape* ObjectAt(int X, int Y) const;
    // The first selected drawing object or picture, in control order.
    TLabelObject* SelectedItem() const;

    std::vector<std::unique_ptr<TKdGrip>> FGrips;
    std::unique_ptr<TkdMark> FMark;
    std::unique_ptr<TkdMark> FClipboard;
    std::unique_ptr<TkdDrehung> FRotation;
    int FAutoRangeCount = 0;
    std::string FHint;
    TDragKind FDragKind = TDragKind::None;
    TKdGrip* FDragGrip = nullptr;
    TKdShape* FDragShape = nullptr;
    TKdImage* FDragImage = nullptr;
    bool FDragStarted = false;
    int FPressX = 0;
    int FPressY = 0;
};

// Installs the sheet's services in the drawing objects' designer hooks (handles, origin, changes).
void InstallSheetShapeHooks();
