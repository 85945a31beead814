/*
 * Turns mouse events on a plain QWidget into moves of a bar along one axis. An event filter on the
 * widget keeps the drag state from press to release: the press notes the grab point and the start,
 * each move goes through a clamp into SetBounds, and the release may run OnMoved. Moves and
 * releases without a left press before them are left to the widget.
 */
#include "platform/vcl/splitter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

class TSplitter::TDragFilter : public QObject {
public:
    explicit TDragFilter(TSplitter& splitter) : Splitter(splitter) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            Dragging = true;
            Grab = Along(mouse->position().toPoint());
            Start = Splitter.Position();
            return true;
        }
        case QEvent::MouseMove: {
            if (!Dragging) return false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The grab point stays under the mouse; positions are the parent's.
            const int wanted = Splitter.Position() + Along(mouse->position().toPoint()) - Grab;
            // With the bar at 200, grabbed at 1 and the mouse now at 6 inside it, wanted is 205.
            // Once the bar has moved, the same mouse point reads 1 again, so offsets do not add
            // up.
            MoveTo(wanted);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!Dragging) return false;
            Dragging = false;
            // A plain click, or a drag that ends where it began, stays silent.
            if (Splitter.Position() != Start && Splitter.OnMoved) Splitter.OnMoved(&Splitter);
            return true;
        }
        default:
            return false;
        }
    }

private:
    int Along(const QPoint& p) const { return Splitter.Vertical() ? p.x() : p.y(); }
    void MoveTo(int position) {
        // std::clamp needs its upper limit not below the lower one; if MaxPosition is less than
        // MinPosition, the bar is pinned to MinPosition.
        const int clamped =
            std::clamp(position, Splitter.MinPosition, std::max(Splitter.MinPosition, Splitter.MaxPosition));
        if (Splitter.Vertical())
            Splitter.SetBounds(clamped, Splitter.Top(), Splitter.Width(), Splitter.Height());
        else
            Splitter.SetBounds(Splitter.Left(), clamped, Splitter.Width(), Splitter.Height());
    }
    TSplitter& Splitter;
    bool Dragging = false;
    int Grab = 0;
    int Start = 0;
};

TSplitter::TSplitter(TWinControl* parent) : TControl(parent, new QWidget()), FFilter(new TDragFilter(*this)) {
    Handle()->setCursor(Qt::SplitHCursor);
    Handle()->installEventFilter(FFilter.get());
}

TSplitter::~TSplitter() {
    // FFilter is destroyed right after this body, so the widget must let go of it first.
    if (Handle() != nullptr) Handle()->removeEventFilter(FFilter.get());
}

void TSplitter::SetVertical(bool vertical) {
    FVertical = vertical;
    Handle()->setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}
