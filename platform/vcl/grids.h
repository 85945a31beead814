// The string grid, the scroll bar, and a resize notification for panels that lay out their
// children themselves.
//
// The grid draws itself (cells, grid lines, the selected row), so that an owner that turns
// DefaultDrawing off paints every cell in OnDrawCell exactly as it wants. It has no scroll bars of
// its own: its owner sets LeftCol and fills its rows. Row 0.. FixedRows-1 are the title rows.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"

#include <functional>
#include <string>
#include <vector>

class QScrollBar;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// WheelDelta: 120 per notch, positive away from the user.
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled)>;

using TGridDrawState = unsigned;
enum : TGridDrawState { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TWinControl* parent);

    int ColCount() const { return static_cast<int>(FColWidths.size()); }
    void SetColCount(int count);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int count);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int count);
    int DefaultRowHeight() const { return FRowHeight; }
    void SetDefaultRowHeight(int height);
    int DefaultColWidth() const { return FDefaultColWidth; }
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int GridLineWidth() const { return 1; }
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);
    // The selected row (whole rows are selected).
    int Row() const { return FRow; }
    void SetRow(int row);
    // The first non-fixed column shown.
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int col);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool on);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor colour);
    // The width of the single border around the cells.
    int BorderWidth() const;
    // The area inside the single border.
    int ClientWidth() const;
    int ClientHeight() const;
    // Non-fixed rows that fit wholly.
    int VisibleRowCount() const;
    TRect CellRect(int col, int row) const;
    // -1 outside the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;
    // The hand-point cursor, or the default one.
    void SetHandCursor(bool hand);
    // Column sizing by the user: the right edge of a column in the title rows can be dragged.
    bool ColSizing() const { return FColSizing; }
    void SetColSizing(bool on) { FColSizing = on; }
    // The column whose right edge lies at (x, y) in the title rows, else -1.
    int ColumnEdgeAt(int x, int y) const;
    // Drag and drop between the program's controls, called from OnMouseDown: the drag starts once
    // the mouse, still held, has moved the platform's drag distance (so clicks and double clicks
    // stay clicks), or at once when immediate. Drop targets find the source with DragSourceControl.
    void BeginDrag(bool immediate);
    // A drag was asked for and waits for the mouse to move.
    bool DragPending() const { return FDragPending; }
    // Valid while a cell is drawn (and for measuring text outside painting).
    TCanvas& Canvas();

    TDrawCellEvent OnDrawCell;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnDblClick;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnTopLeftChanged;
    // A drop of one of the program's own drags on the grid; set it to make the grid a drop target.
    std::function<void(TControl& source)> OnControlDrop;

private:
    friend class TGridWidget;
    void PaintGrid(TCanvas& canvas);
    // The top edge of a row's cell: rows never scroll.
    int RowTop(int row) const;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FRowHeight = 24;
    int FDefaultColWidth = 64;
    std::vector<int> FColWidths;
    std::vector<std::vector<std::string>> FCells; // [row][col]
    int FRow = 1;
    int FLeftCol = 1;
    bool FDefaultDrawing = true;
    TColor FFixedColor = clBtnFace;
    TPaintBuffer FBuffer;
    bool FDragPending = false;
    bool FColSizing = false;
};

// The control whose drag is running, else nullptr.
TControl* DragSourceControl();
// The MIME type of the program's own drags; its data is empty, the source is DragSourceControl.
extern const char* const ControlDragMimeType;
// Tests: runs in place of the drag itself, which would block in an event loop of its own.
extern void (*DragStartHook)(TControl& source);

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TControl {
public:
    explicit TScrollBar(TWinControl* parent);
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind kind);
    int Min() const;
    int Max() const;
    int Position() const;
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);
    int LargeChange() const;
    int SmallChange() const;
    void SetLargeChange(int value);
    void SetSmallChange(int value);
    // What the operator's action does: OnScroll (which may change the position), then the position.
    void Scroll(TScrollCode code, int position);

    TScrollEvent OnScroll;

private:
    QScrollBar* Bar() const;
    TScrollBarKind FKind = sbHorizontal;
    bool FScrolling = false;
};

// Runs handler after every change of the control's size.
void WatchResize(TControl& control, std::function<void()> handler);
// A tool tip.
void SetHint(TControl& control, const std::string& hint);

class TComboBox;
// A drop-down list shows this text while no item is chosen.
void SetComboPlaceholder(TComboBox& combo, const std::string& text);
// What the combo box shows: its text, or the placeholder while a drop-down list has no item chosen.
std::string ComboShownText(const TComboBox& combo);
