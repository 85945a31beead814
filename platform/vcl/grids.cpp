/*
 * Shows a grid of strings in a Qt widget, lets controls be dragged onto it, and wraps Qt's scroll
 * bar with Windows scroll codes. Mouse events reach TGridWidget first, which keeps column sizing
 * and pending drags to itself and passes the rest to the grid's handlers. Painting runs through
 * PaintGrid into a buffer image that is then copied to the widget. Painting and hit testing both
 * take their geometry from CellRect and RowTop, so what is drawn and what is clicked agree.
 * Columns scroll sideways by FLeftCol; rows do not scroll.
 */
#include "platform/vcl/grids.h"

#include "platform/vcl/qtext.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// Width of the frame on each side; cells start at this offset, not at 0.
constexpr int GridBorder = 1;

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
    return QtModifiersToShift(static_cast<unsigned>(modifiers.toInt()));
}

// Any button other than right and middle counts as left.
TMouseButton ButtonOf(Qt::MouseButton button) {
    return button == Qt::RightButton ? mbRight : button == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// Set only while RunDrag's exec is running, so a drag from elsewhere finds null here and is
// refused.
TControl* CurrentDragSource = nullptr;

void RunDrag(TControl& source) {
    // The hook replaces the whole Qt drag; CurrentDragSource is not set for it.
    if (DragStartHook != nullptr) {
        DragStartHook(source);
        return;
    }
    // Qt deletes the drag object once it is over.
    auto* drag = new QDrag(source.Handle());
    auto* data = new QMimeData;
    // The receiver checks only that this format is present and finds the control itself through
    // CurrentDragSource.
    data->setData(ControlDragMimeType, QByteArray());
    drag->setMimeData(data);
    CurrentDragSource = &source;
    // Blocks in an event loop of its own until the drag ends; the drop event arrives inside this
    // call, so the source must be set before it and cleared after.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    CurrentDragSource = nullptr;
}

// Calls a handler on each resize of the object it filters. Its parent owns it, so it goes when the
// watched widget goes.
class TResizeWatcher final : public QObject {
public:
    TResizeWatcher(QObject* parent, std::function<void()> handler)
        : QObject(parent), Handler(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize && Handler) Handler();
        // False lets the event go on to the widget, which handles it after the handler has run.
        return false;
    }
    std::function<void()> Handler;
};

} // namespace

class TGridWidget final : public QWidget {
public:
    explicit TGridWidget(TStringGrid* grid) : Grid(grid) {
        setFocusPolicy(Qt::StrongFocus);
        // Moves must arrive with no button down too, for the cursor over column edges and for
        // OnMouseMove.
        setMouseTracking(true);
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (Grid->OnControlDrop && CurrentDragSource != nullptr &&
            event->mimeData()->hasFormat(ControlDragMimeType))
            event->acceptProposedAction();
    }
    // The format was checked on entering, so it is not tested again here.
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (Grid->OnControlDrop && CurrentDragSource != nullptr) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        if (!Grid->OnControlDrop || CurrentDragSource == nullptr) return;
        event->acceptProposedAction();
        Grid->OnControlDrop(*CurrentDragSource);
    }
    // Repaints the whole grid whatever part Qt asks for, then copies the finished image in one go.
    void paintEvent(QPaintEvent*) override {
        TCanvas& canvas = Grid->FBuffer.Canvas(width(), height());
        Grid->PaintGrid(canvas);
        QPainter(this).drawImage(0, 0, *canvas.Image());
    }
    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        const QPoint p = event->position().toPoint();
        // Serves both as the start of a column sizing and as the origin for the drag distance.
        PressedAt = p;
        // A left press on a column edge starts sizing and is kept from OnMouseDown; the matching
        // release is kept from OnMouseUp.
        if (event->button() == Qt::LeftButton && Grid->FColSizing) {
            SizingCol = Grid->ColumnEdgeAt(p.x(), p.y());
            if (SizingCol >= 0) {
                SizingStartWidth = Grid->ColWidths(SizingCol);
                return;
            }
        }
        // Cleared before the handler runs, because the handler may call BeginDrag(false), which
        // sets it again.
        Grid->FDragPending = false;
        if (Grid->OnMouseDown)
            Grid->OnMouseDown(Grid, ButtonOf(event->button()), ShiftOf(event->modifiers()), p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        Grid->FDragPending = false;
        if (SizingCol >= 0) {
            SizingCol = -1;
            return;
        }
        const QPoint p = event->position().toPoint();
        if (Grid->OnMouseUp)
            Grid->OnMouseUp(Grid, ButtonOf(event->button()), ShiftOf(event->modifiers()), p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        if (SizingCol >= 0) {
            // Measured from the press, not from the last move, so rounding or overshoot cannot add
            // up. A column 64 wide pressed at x 100 is 94 wide at x 130; at x 20 the sum is -16
            // and the minimum of 4 applies.
            Grid->SetColWidths(SizingCol, std::max(SizingStartWidth + p.x() - PressedAt.x(), MinSizedWidth));
            return;
        }
        if (Grid->FColSizing && event->buttons() == Qt::NoButton) {
            const bool edge = Grid->ColumnEdgeAt(p.x(), p.y()) >= 0;
            // The cursor is touched only when the pointer enters or leaves an edge, not on each
            // move.
            if (edge != OverEdge) {
                OverEdge = edge;
                if (edge)
                    setCursor(Qt::SplitHCursor);
                else
                    unsetCursor();
            }
        }
        if (Grid->FDragPending) {
            // No button is down any more, so the release was missed and the drag is dropped.
            if (event->buttons() == Qt::NoButton) {
                Grid->FDragPending = false;
            } else if ((p - PressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag runs, since its event loop may take the release away
                // from this widget and the next move would start a second drag.
                Grid->FDragPending = false;
                RunDrag(*Grid);
                return;
            }
        }
        if (Grid->OnMouseMove) Grid->OnMouseMove(Grid, ShiftOf(event->modifiers()), p.x(), p.y());
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (Grid->OnDblClick) Grid->OnDblClick(Grid);
    }
    void wheelEvent(QWheelEvent* event) override {
        bool handled = false;
        if (Grid->OnMouseWheel)
            Grid->OnMouseWheel(Grid, ShiftOf(event->modifiers()), event->angleDelta().y(), handled);
        // An unhandled wheel event is ignored, so Qt offers it to the parent widget.
        event->setAccepted(handled);
    }

private:
    static constexpr int MinSizedWidth = 4;
    TStringGrid* Grid;
    QPoint PressedAt;
    int SizingCol = -1;
    int SizingStartWidth = 0;
    bool OverEdge = false;
};

// The widget only stores the grid pointer, as the grid is not yet constructed at this point.
// Columns are set before rows because new rows take their length from the column count.
TStringGrid::TStringGrid(TWinControl* parent) : TWinControl(parent, new TGridWidget(this)) {
    SetOwnColor(clWindow);
    SetColCount(5);
    SetRowCount(5);
}

void TStringGrid::SetColCount(int count) {
    count = std::max(count, 1);
    // Existing columns keep their widths; only added ones get the default.
    FColWidths.resize(static_cast<size_t>(count), FDefaultColWidth);
    for (auto& row : FCells)
        row.resize(static_cast<size_t>(count));
    // At least one column stays unfixed. This must precede the next line, whose clamp needs a
    // lower bound no greater than the upper: with 3 columns, 3 fixed ones become 2.
    FFixedCols = std::min(FFixedCols, count - 1);
    FLeftCol = std::clamp(FLeftCol, FFixedCols, count - 1);
    Invalidate();
}

void TStringGrid::SetRowCount(int count) {
    FRowCount = std::max(count, 1);
    // Each new row gets one string per column, the length that Cells and SetCells rely on.
    FCells.resize(static_cast<size_t>(FRowCount), std::vector<std::string>(FColWidths.size()));
    // The inner min keeps the bounds in order when the fixed rows fill the grid: with one row and
    // one fixed row the range is 0 to 0.
    FRow = std::clamp(FRow, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    Invalidate();
}

void TStringGrid::SetFixedCols(int count) {
    FFixedCols = std::clamp(count, 0, ColCount() - 1);
    // Scrolls back to the first unfixed column without calling OnTopLeftChanged.
    FLeftCol = FFixedCols;
    Invalidate();
}

void TStringGrid::SetFixedRows(int count) {
    FFixedRows = std::clamp(count, 0, FRowCount - 1);
    // The selected row is pushed down out of the fixed rows if they now cover it.
    FRow = std::max(FRow, FFixedRows);
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int height) {
    FRowHeight = std::max(height, 1);
    Invalidate();
}

int TStringGrid::ColWidths(int col) const {
    return col >= 0 && col < ColCount() ? FColWidths[static_cast<size_t>(col)] : 0;
}

void TStringGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= ColCount()) return;
    FColWidths[static_cast<size_t>(col)] = std::max(width, 0);
    Invalidate();
}

// An index outside the grid reads as empty text; SetCells ignores such an index.
std::string TStringGrid::Cells(int col, int row) const {
    if (row < 0 || row >= FRowCount || col < 0 || col >= ColCount()) return {};
    return FCells[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    if (row < 0 || row >= FRowCount || col < 0 || col >= ColCount()) return;
    FCells[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
    Invalidate();
}

void TStringGrid::SetRow(int row) {
    FRow = std::clamp(row, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    Invalidate();
}

void TStringGrid::SetLeftCol(int col) {
    col = std::clamp(col, FFixedCols, ColCount() - 1);
    // Compared after clamping, so the event comes only on a real move, and a handler that sets the
    // same column again does not loop.
    if (col == FLeftCol) return;
    FLeftCol = col;
    Invalidate();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TStringGrid::SetDefaultDrawing(bool on) {
    FDefaultDrawing = on;
    Invalidate();
}

void TStringGrid::SetFixedColor(TColor colour) {
    FFixedColor = colour;
    Invalidate();
}

int TStringGrid::ClientWidth() const {
    return std::max(Width() - 2 * GridBorder, 0);
}

int TStringGrid::BorderWidth() const {
    return GridBorder;
}

int TStringGrid::ClientHeight() const {
    return std::max(Height() - 2 * GridBorder, 0);
}

int TStringGrid::VisibleRowCount() const {
    const int fixedHeight = FFixedRows * (FRowHeight + GridLineWidth());
    // Counts whole rows below the fixed ones, without regard to how many exist. With a client
    // height of 205, rows of 24, a line of 1 and one fixed row it is (205 - 25) / 25, rounded down
    // to 7.
    return std::max((ClientHeight() - fixedHeight) / (FRowHeight + GridLineWidth()), 0);
}

// Cell area without its grid lines; an all-zero rectangle for a cell outside the grid or scrolled
// away. With one fixed column, FLeftCol 3, widths of 64 and lines of 1, column 0 starts at 1,
// column 3 at 66 and column 4 at 131, while columns 1 and 2 are empty.
TRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= FRowCount) return {};
    if (col >= FFixedCols && col < FLeftCol) return {};
    int x = GridBorder;
    for (int c = 0; c < FFixedCols && c < col; ++c)
        x += ColWidths(c) + GridLineWidth();
    if (col >= FFixedCols)
        for (int c = FLeftCol; c < col; ++c)
            x += ColWidths(c) + GridLineWidth();
    const int y = RowTop(row);
    return Rect(x, y, x + ColWidths(col), y + FRowHeight);
}

int TStringGrid::RowTop(int row) const {
    return GridBorder + row * (FRowHeight + GridLineWidth());
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = row = -1;
    // By the rows' places alone: column 0 is out of sight once a grid without fixed columns scrolls.
    for (int r = 0; r < FRowCount; ++r) {
        const int top = RowTop(r);
        if (y >= top && y < top + FRowHeight + GridLineWidth()) {
            row = r;
            break;
        }
    }
    auto within = [&](int c) {
        const TRect rc = CellRect(c, 0);
        // The grid line to the right belongs to the cell, as the line below does for rows, so no
        // gap between cells is left unclaimed. Columns of no width never match.
        return rc.Right > rc.Left && x >= rc.Left && x < rc.Right + GridLineWidth();
    };
    for (int c = 0; c < FFixedCols; ++c)
        if (within(c)) col = c;
    // Columns lie left to right: past x none can hold it (a grid may have thousands).
    for (int c = FLeftCol; c < ColCount() && col < 0 && CellRect(c, 0).Left <= x; ++c)
        if (within(c)) col = c;
    // Either both indexes are valid or both are -1.
    if (row < 0 || col < 0) col = row = -1;
}

int TStringGrid::ColumnEdgeAt(int x, int y) const {
    constexpr int Slack = 3;
    if (FFixedRows == 0 || y < GridBorder || y >= CellRect(0, FFixedRows - 1).Bottom) return -1;
    for (int c = 0; c < ColCount(); ++c) {
        const TRect r = CellRect(c, 0);
        if (r.Right == r.Left && r.Right == 0) continue; // scrolled out of sight
        // An edge at 65 is caught from 62 to 68; where two edges are that close, the left column
        // wins.
        if (std::abs(x - r.Right) <= Slack) return c;
    }
    return -1;
}

void TStringGrid::SetHandCursor(bool hand) {
    Handle()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// An immediate drag runs to its end inside this call. Otherwise mouseMoveEvent starts it once the
// pointer has moved far enough with a button down.
void TStringGrid::BeginDrag(bool immediate) {
    FDragPending = !immediate;
    if (immediate) RunDrag(*this);
}

TControl* DragSourceControl() {
    return CurrentDragSource;
}

const char* const ControlDragMimeType = "application/x-quorvante-control";

void (*DragStartHook)(TControl& source) = nullptr;

// The buffer that paintEvent also uses; each paint starts by filling it, so only drawing done from
// OnDrawCell lasts.
TCanvas& TStringGrid::Canvas() {
    return FBuffer.Canvas(Width(), Height());
}

void TStringGrid::PaintGrid(TCanvas& canvas) {
    canvas.Brush = TBrush{Color(), bsSolid};
    canvas.FillRect(Rect(0, 0, Width(), Height()));
    // A copy, so the colours set per cell below do not reach the control's own font.
    canvas.Font.Assign(Font());
    // Only the columns that show: a grid of a column per character holds thousands.
    std::vector<int> cols;
    int right = GridBorder;
    for (int c = 0; c < FFixedCols; ++c) {
        cols.push_back(c);
        right += ColWidths(c) + GridLineWidth();
    }
    // Stops at the first column that starts beyond the right edge; a partly visible one is still
    // taken.
    for (int c = FLeftCol; c < ColCount() && right < Width(); ++c) {
        cols.push_back(c);
        right += ColWidths(c) + GridLineWidth();
    }
    for (int r = 0; r < FRowCount; ++r) {
        for (int c : cols) {
            const TRect rc = CellRect(c, r);
            if (rc.Left >= Width() || rc.Top >= Height()) continue;
            const bool fixed = r < FFixedRows || c < FFixedCols;
            TGridDrawState state = 0;
            if (fixed) state |= gdFixed;
            // The selection covers the whole row except its fixed cells.
            if (!fixed && r == FRow) state |= gdSelected;
            if (!fixed && r == FRow && Focused()) state |= gdFocused;
            if (FDefaultDrawing) {
                const TColor back = fixed ? FFixedColor : (state & gdSelected) ? clHighlight : Color();
                canvas.Brush = TBrush{back, bsSolid};
                canvas.Font.SetColor(fixed                  ? clBtnText
                                     : (state & gdSelected) ? clHighlightText
                                                            : clWindowText);
                canvas.TextRect(rc, rc.Left + 2, rc.Top + 2, Cells(c, r));
            }
            // Comes after the default drawing, so it can paint over it, and before the lines,
            // which stay on top. With default drawing off, brush and font are as the previous cell
            // left them.
            if (OnDrawCell) OnDrawCell(this, c, r, rc, state);
            // Grid lines right of and below every cell.
            canvas.Pen = TPen{fixed ? clBlack : clSilver, 1, psSolid};
            // rc.Right and rc.Bottom are the first pixels outside the cell, so the lines run in
            // the gap between cells.
            canvas.MoveTo(rc.Right, rc.Top);
            canvas.LineTo(rc.Right, rc.Bottom + 1);
            canvas.MoveTo(rc.Left, rc.Bottom);
            canvas.LineTo(rc.Right + 1, rc.Bottom);
        }
    }
    // The frame is drawn last over cells that reach the edge; a solid brush here would wipe out
    // the grid.
    canvas.Brush.Style = bsClear;
    canvas.Pen = TPen{clGray, 1, psSolid};
    canvas.Rectangle(0, 0, Width(), Height());
    canvas.Brush.Style = bsSolid;
}

TScrollBar::TScrollBar(TWinControl* parent) : TControl(parent, new QScrollBar(Qt::Horizontal)) {
    Bar()->setFocusPolicy(Qt::NoFocus);
    Bar()->setRange(0, 100);
    // Qt sends this signal when the slider position has moved but the value has not yet followed,
    // which leaves the handler room to change the target.
    QObject::connect(Bar(), &QAbstractSlider::actionTriggered, [this](int action) {
        if (FScrolling) return;
        TScrollCode code;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = scLineDown;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = scLineUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = scPageDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = scPageUp;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = scTop;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = scBottom;
            break;
        case QAbstractSlider::SliderMove:
            code = scTrack;
            break;
        default:
            return;
        }
        int pos = Bar()->sliderPosition();
        if (OnScroll) OnScroll(this, code, pos);
        // The handler gets pos by reference and this puts its answer back. From 10 with a page
        // step of 20 it sees 30; if it sets 25, the bar settles at 25.
        Bar()->setSliderPosition(pos);
    });
    // The end of a slider drag is reported once more as scPosition, with the final place.
    QObject::connect(Bar(), &QAbstractSlider::sliderReleased, [this] {
        if (FScrolling) return;
        int pos = Bar()->sliderPosition();
        if (OnScroll) OnScroll(this, scPosition, pos);
        Bar()->setValue(pos);
    });
}

QScrollBar* TScrollBar::Bar() const {
    // Holds because the constructor always creates a QScrollBar as the handle.
    return static_cast<QScrollBar*>(Handle());
}

void TScrollBar::SetKind(TScrollBarKind kind) {
    FKind = kind;
    Bar()->setOrientation(kind == sbVertical ? Qt::Vertical : Qt::Horizontal);
}

int TScrollBar::Min() const {
    return Bar()->minimum();
}
int TScrollBar::Max() const {
    return Bar()->maximum();
}
int TScrollBar::Position() const {
    return Bar()->value();
}
// Qt keeps the range in order: a minimum above the maximum raises the maximum as well, and SetMax
// likewise lowers the minimum.
void TScrollBar::SetMin(int value) {
    Bar()->setMinimum(value);
}
void TScrollBar::SetMax(int value) {
    Bar()->setMaximum(value);
}
void TScrollBar::SetPosition(int value) {
    // Keeps the two slots above from calling OnScroll while the program itself moves the bar.
    FScrolling = true;
    Bar()->setValue(value);
    FScrolling = false;
}
int TScrollBar::LargeChange() const {
    return Bar()->pageStep();
}
int TScrollBar::SmallChange() const {
    return Bar()->singleStep();
}
void TScrollBar::SetLargeChange(int value) {
    Bar()->setPageStep(std::max(value, 1));
}
void TScrollBar::SetSmallChange(int value) {
    Bar()->setSingleStep(std::max(value, 1));
}

// Reports a scroll as if the user had made it; the handler may change the position before it is
// set, and Qt limits it to the range.
void TScrollBar::Scroll(TScrollCode code, int position) {
    int pos = position;
    if (OnScroll) OnScroll(this, code, pos);
    SetPosition(pos);
}

void WatchResize(TControl& control, std::function<void()> handler) {
    // The widget owns the watcher. Each call adds another one, so earlier handlers keep running.
    control.Handle()->installEventFilter(new TResizeWatcher(control.Handle(), std::move(handler)));
}

void SetHint(TControl& control, const std::string& hint) {
    control.Handle()->setToolTip(ToQt(hint));
}

void SetComboPlaceholder(TComboBox& combo, const std::string& text) {
    static_cast<QComboBox*>(combo.Handle())->setPlaceholderText(ToQt(text));
}

std::string ComboShownText(const TComboBox& combo) {
    const auto* box = static_cast<const QComboBox*>(combo.Handle());
    // With nothing selected a fixed-list box shows its placeholder, which Text does not stand for.
    if (box->currentIndex() < 0 && !box->isEditable()) return FromQt(box->placeholderText());
    return combo.Text();
}
