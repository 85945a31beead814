// The drawing objects of the label designer and the containers they lie on.
//
// A drawing object is no widget of its own: it is owned by its container (the designer's drawing
// sheet, a print or preview page, a label preview panel, a symbol preview), which keeps its objects in
// control order, paints them and hands them the mouse. What a child control had (Left, Top, Width,
// Height, Enabled, Visible) the object keeps as plain fields, and the container repaints after
// changes.
//
// Geometry lives in millimetres (origin the label's top-left corner, y downward); pixels are always
// derived through the container's two conversion events. Every object paints through one operation
// PaintTo(canvas, mode, dx, dy): mode 0 its own area on the screen (relative to its own Left/Top),
// mode 1 the printer canvas at printer resolution in page coordinates, mode 2 a metafile at screen
// resolution in sheet coordinates; dx and dy are subtracted from every coordinate it draws at.
//
// Stream: each class writes one tag byte, its own part (starting with an int32 version) and then the
// base part of TKdShape (below); ReadFromStream is called after the tag was read. The picture object
// is no TKdShape and writes a complete part of its own; it shares TLabelObject.
//
// Base part of TKdShape (offsets from its start):
//   0  8  PenWidth (double)          34 8  top mm
//   8  4  brush colour (int32)       42 8  right mm
//   12 4  pen colour (int32)         50 8  bottom mm
//   16 1  brush style (0 solid, 1 clear)   58  PrintOnlyIf condition list
//   17 8  Angle (double, radians)    -   PrintNotIf condition list
//   25 1  pen style (0 solid, 1 dash, 2 dot, 3 dash-dot, 5 none)
//   26 8  left mm                    -   version int32 (written 7); >= 4: Shadow flag;
//                                        >= 6: ObjectName string
#pragma once

#include "labels/labelstream.h"
#include "platform/vcl/gdicanvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TLabelObject;
class TKdShape;

// Pixels i to millimetres / millimetres e to pixels. horiz: the x axis; forpaint: screen pixels at the
// container's zoom (false: printer pixels); absolut: a length (false: a coordinate from the label's
// origin on the container).
using TkdKonvPix2mmFunc = std::function<long double(int i, bool horiz, bool forpaint, bool absolut)>;
using TkdKonvmm2PixFunc = std::function<int(long double e, bool horiz, bool forpaint, bool absolut)>;

enum class TLabelContainerKind { Other, Sheet, PrintPage, LabelPanel, SymbolBox };

// What drawing objects need of the control they lie on. The container owns its objects.
class TLabelContainer {
public:
    // The kind is fixed at construction, so that objects dying with their container can still ask.
    explicit TLabelContainer(TLabelContainerKind kind) : FKind(kind) {}
    virtual ~TLabelContainer();
    TLabelContainer(const TLabelContainer&) = delete;
    TLabelContainer& operator=(const TLabelContainer&) = delete;

    TLabelContainerKind ContainerKind() const { return FKind; }
    // A print page places every object in the label cell it belongs to; the object hands its cell
    // back before each conversion. Other containers ignore it.
    virtual void SetCell(int row, int column);
    virtual int CurrentCellRow() const { return 1; }
    virtual int CurrentCellColumn() const { return 1; }
    virtual int CurrentPageNumber() const { return 0; }
    // Repaint after objects were added, removed or changed.
    virtual void ObjectsChanged() {}
    // Just before the container frees one of its objects (it is out of the list already).
    virtual void ObjectFreeing(TLabelObject* object) { (void)object; }

    TkdKonvPix2mmFunc OnKonvPix2mm;
    TkdKonvmm2PixFunc OnKonvmm2Pix;

    // The objects in control order (first = painted first, stored first).
    const std::vector<std::unique_ptr<TLabelObject>>& Objects() const { return FObjects; }
    TLabelObject* AddObject(std::unique_ptr<TLabelObject> object);
    // Frees one object (the designer's delete), or every object.
    void FreeObject(TLabelObject* object);
    void FreeObjects();
    // Puts the objects in the order given (a permutation of Objects(); anything else is ignored).
    void SetObjectOrder(const std::vector<TLabelObject*>& order);
    // Re-parenting: hands one of its objects to the target, on top of the target's order. false when
    // the object is not this container's.
    bool MoveObjectTo(TLabelObject* object, TLabelContainer& target);
    // Draws every visible object on the canvas in mode 0, each at its own Left/Top and clipped to it.
    void PaintObjects(TGdiCanvas& canvas);
    // Draws every object in mode 1 (Print): on a print page, hidden objects are left out.
    void PrintObjects(TGdiCanvas& printerCanvas);

private:
    TLabelContainerKind FKind;
    std::vector<std::unique_ptr<TLabelObject>> FObjects;
};

// What every stored drawing object offers the loader, the saver and the painters.
class TLabelObject {
public:
    explicit TLabelObject(TLabelContainer* owner) : FOwner(owner) {}
    virtual ~TLabelObject() = default;
    TLabelObject(const TLabelObject&) = delete;
    TLabelObject& operator=(const TLabelObject&) = delete;

    TLabelContainer* Owner() const { return FOwner; }
    TLabelContainerKind OwnerKind() const {
        return FOwner ? FOwner->ContainerKind() : TLabelContainerKind::Other;
    }

    // The control area in container pixels.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    // Disabled objects are neither saved nor selected.
    bool Enabled = true;
    bool Visible = true;
    virtual void SetBounds(int left, int top, int width, int height);
    // Selection on the drawing sheet; other containers ignore it.
    virtual void SetSelected(bool value) { (void)value; }

    // The tag, the class's own part and (for shapes) the base part. A class whose object has nothing
    // to show writes nothing. false when a value did not fit (measure only never fails).
    virtual bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) = 0;
    // After the tag: the class's own part and the base part; false at the first value that does not
    // fit into the chunk.
    virtual bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) = 0;
    virtual void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) = 0;
    // Mode 0 on the container's canvas at the object's own area (the container translates).
    virtual void Paint(TGdiCanvas& canvas);
    // Mode 1 on the printer's canvas.
    virtual void Print(TGdiCanvas& printerCanvas);
    // On a print page: not printed for the current QSO.
    virtual bool HiddenOnPage() const { return false; }

    // Steps of loading that only some classes take (defaults do nothing).
    // After the stream part: a picture loads its file; exceptions there are the class's to swallow.
    virtual void AfterLoad() {}
    // A placeholder's QSO row (raises the design's highest row when saved); -1 for other classes.
    virtual int32_t PlaceholderRow() const { return -1; }
    // A text that asks for its text when printed, and has not decided yet.
    virtual bool AsksTextAtPrint() const { return false; }
    virtual void AskText() {}
    // A template placeholder prepares its text (with sample values when sample is set).
    virtual void PrepareForTemplate(bool sample) { (void)sample; }
    // Symbol members are saved by their symbol.
    virtual bool StoredByOwner() const { return false; }
    // Before the object is freed as a whole: a symbol frees its members, which lie in the same
    // container and would otherwise point at a symbol that is gone.
    virtual void FreeOwnedObjects() {}
    // A guide line shows only on the drawing sheet.
    virtual bool SheetOnly() const { return false; }
    // Re-parents the object onto another container, on top of its order (the z-order commands and
    // the group store). A symbol takes its members along. The handles of a selected object stay with
    // the sheet, which draws them over every object: a selection leaves the sheet only for a moment.
    virtual void MoveToParent(TLabelContainer* newParent);

private:
    friend class TLabelContainer;
    TLabelContainer* FOwner;
};

// Services of the designer window that objects on the drawing sheet call. The designer installs them;
// while a member is nullptr (no designer yet) the step is left out.
struct TKdShapeDesignerHooks {
    void (*ShowHandles)(TKdShape* shape) = nullptr;
    void (*FreeHandles)(TKdShape* shape) = nullptr;
    void (*UpdateHandles)(TKdShape* shape) = nullptr;
    void (*SetHandlesVisible)(TKdShape* shape, bool show) = nullptr;
    // Before a selection: clears the active control and makes "weitere..." the default button.
    void (*BeforeSelect)(TKdShape* shape) = nullptr;
    // After selecting (EnablePropertyControls, SyncPropertyBar) or deselecting (the sheet's state).
    void (*Selected)(TKdShape* shape) = nullptr;
    void (*Deselected)(TKdShape* shape) = nullptr;
    void (*SyncPropertyBar)(TKdShape* shape) = nullptr;
    void (*ApplyPropertyControls)(TKdShape* shape) = nullptr;
    void (*EnablePropertyControls)(TKdShape* shape) = nullptr;
    // The sheet's background origin, for DragCreateTo.
    TPoint (*SheetOrigin)(TLabelContainer* sheet) = nullptr;
    // The designer's changed indicator shows "Geändert".
    void (*MarkChanged)() = nullptr;
    // A new object on the drawing sheet takes the sheet's defaults for new objects.
    void (*TakeSheetDefaults)(TKdShape* shape) = nullptr;
};
extern TKdShapeDesignerHooks KdShapeDesignerHooks;

// The test of a print-condition list against the label logbook's current work QSO. Installed to the
// logbook layer's filter by default; tests replace it.
extern bool (*LabelConditionsMatchHook)(const TConditionList& conditions);
bool LabelConditionsMatch(const TConditionList& conditions);

// The least extent in mm that a group of objects (a symbol, the selection frame) keeps when one of
// its edges is moved towards the other, so that it never shrinks out of sight.
constexpr long double MinGroupExtent = 0.1L;
// The move d of one edge of a group `extent` mm wide or high (lowEdge: its left or top edge), cut so
// that the group keeps MinGroupExtent.
long double LimitGroupEdgeMove(long double d, long double extent, bool lowEdge);

class TKdShape : public TLabelObject {
public:
    explicit TKdShape(TLabelContainer* owner);
    ~TKdShape() override;

    bool Selected = false;
    long double Angle = 0;
    int32_t PixLeft = 0;
    int32_t PixTop = 0;
    int32_t PixHeight = 0;
    int32_t PixWidth = 0;
    int32_t AnchorX = 0;
    int32_t AnchorY = 0;
    int32_t GrabX = 0;
    int32_t GrabY = 0;
    bool HandleDrag = false;
    long double PenWidth = 0;
    bool PixelsDeferred = false;
    bool Moving = false;
    bool SymbolMember = false;
    bool MemberSelectOnce = false;
    TKdShape* OwnerSymbol = nullptr;
    TConditionList PrintOnlyIf;
    TConditionList PrintNotIf;
    int32_t PageNumber = 0;
    int32_t CellRow = 1;
    int32_t CellColumn = 1;
    bool PrintDecided = false;
    bool PrintHidden = false;
    bool Shadow = false;
    std::string ObjectName;

    // The shape's pen and brush (TShape's), and the font texts use.
    TColor BrushColor = clWhite;
    uint8_t BrushStyle = 0; // 0 solid, 1 clear
    TColor PenColor = clBlack;
    uint8_t PenStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 5 none
    TGdiFont Font;

    // ---- virtual operations ----
    void SetSelected(bool value) override;
    virtual long double GetLeftMm() const { return 0; }
    virtual long double GetTopMm() const { return 0; }
    virtual long double GetRightMm() const { return 0; }
    virtual long double GetBottomMm() const { return 0; }
    // Each class stores the edge and then calls RecalcPixelsH / RecalcPixelsV.
    virtual void SetLeftMm(long double v) { (void)v; }
    virtual void SetTopMm(long double v) { (void)v; }
    virtual void SetRightMm(long double v) { (void)v; }
    virtual void SetBottomMm(long double v) { (void)v; }
    virtual void SetAngle(long double a) { (void)a; }
    // A new object equal to this one on the same container (the designer's copy); nullptr for a class
    // that does not copy. Classes copy their own fields after CopyBaseFrom.
    virtual std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const;
    virtual void MoveByPixels(int dx, int dy);
    virtual void DragCreateTo(int x, int y);
    virtual void ApplyBounds();
    virtual void RecalcPixelsH();
    virtual void RecalcPixelsV();
    virtual void RecalcPixels();
    virtual void SetBoundsMm(long double left, long double top, long double right, long double bottom);
    // Pixels in the object's own area.
    virtual bool HitTest(int x, int y);
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override {
        (void)canvas, (void)mode, (void)dx, (void)dy;
    }
    void Paint(TGdiCanvas& canvas) override;
    void Print(TGdiCanvas& printerCanvas) override;
    bool HiddenOnPage() const override;
    // The base part.
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
    bool StoredByOwner() const override { return SymbolMember; }
    virtual void SetBrushColor(TColor color) { BrushColor = color; }
    virtual void SetBrushStyle(uint8_t style) { BrushStyle = style; }
    virtual void SetPenColor(TColor color) { PenColor = color; }
    virtual void SetPenWidth(long double w) { PenWidth = w; }
    virtual void SetPenStyle(uint8_t style) { PenStyle = style; }
    virtual void SetFontSize(long double h) { (void)h; }
    virtual void SetFontName(const std::string& name) { (void)name; }
    virtual void SetFontStyle(TFontStyles style) { (void)style; }
    virtual void SetFontColor(TColor color) { (void)color; }
    virtual void SetObjectName(const std::string& name) { ObjectName = name.substr(0, 255); }
    virtual void ScalePenWidth(long double factor) { PenWidth *= factor; }
    // May join the selection frame.
    virtual bool CanSelect() const { return !SymbolMember && Enabled; }
    // A click on it selects it alone.
    virtual bool CanClickSelect() const { return CanSelect(); }
    // After a handle or the selection frame changed the box: a text fits its font to it.
    virtual void FitTextToBox() {}

    // ---- conversions through the container ----
    long double PixToMm(int pixels, bool horiz, bool forpaint, bool absolut) const;
    int MmToPix(bool horiz, bool forpaint, long double mm, bool absolut) const;
    // On a print page: decides PrintHidden once from both condition lists.
    void EvaluatePrintConditions();
    void FreeHandles();

    // The pen and brush of the shape on a canvas whose pen width is PenWidth at the conversion
    // forpaint (mode 0 and 2 screen, mode 1 printer); at least one pixel.
    void ApplyPenAndBrush(TGdiCanvas& canvas, int mode) const;

protected:
    // Copies what CreateCopy of the base copies: conditions, pen, brush, font, angle, anchor and grab
    // points, PenWidth, pixel bounds, Tag-like fields, SymbolMember, Shadow. ObjectName stays empty.
    void CopyBaseFrom(const TKdShape& source);
};

// Pen style byte of the stream to the canvas's style.
TPenStyle PenStyleOfByte(uint8_t style);
