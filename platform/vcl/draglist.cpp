/*
 * Turns mouse events on a list into drags between the program's lists. Each list has one event
 * filter that plays both parts: as the source it watches press and move and starts the drag, as
 * the target it asks OnDragOver and passes the drop to OnDragDrop. The MIME format is only a
 * marker; the source itself is passed in the shared pointer CurrentListDragSource, which is set
 * just for the duration of a drag.
 */
#include "platform/vcl/draglist.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// The program's own list drags carry no data: the source is the list that started the drag.
const char* const ListDragMimeType = "application/x-quorvante-listentry";
TDragListBox* CurrentListDragSource = nullptr;

} // namespace

class TDragListBox::TDragFilter final : public QObject {
public:
    explicit TDragFilter(TDragListBox& list) : List(list) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            Pressed = mouse->button() == Qt::LeftButton;
            PressedAt = mouse->position().toPoint();
            return false;
        }
        case QEvent::MouseButtonRelease:
            Pressed = false;
            return false;
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!Pressed || !(mouse->buttons() & Qt::LeftButton)) return false;
            // The distance is the sum of both directions: with a drag distance of 10, a move by 6
            // and 5 starts the drag, one by 5 and 4 does not.
            if ((mouse->position().toPoint() - PressedAt).manhattanLength() <
                QApplication::startDragDistance())
                return false;
            // One press gives one attempt, even when it began below the last entry. The release
            // that ends a drag may not arrive here, so the flag cannot wait for it.
            Pressed = false;
            if (List.ItemAtPos(PressedAt.x(), PressedAt.y()) < 0) return false;
            StartDrag();
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (Accepts(drag->mimeData())) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            // Consumed in either case, so that the list widget's own drag handling does not
            // overrule the answer.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!Accepts(drop->mimeData())) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            const QPoint at = drop->position().toPoint();
            if (List.OnDragDrop) List.OnDragDrop(*CurrentListDragSource, at.x(), at.y());
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool Accepts(const QMimeData* data) const {
        return data != nullptr && data->hasFormat(ListDragMimeType) && CurrentListDragSource != nullptr &&
               List.OnDragOver && List.OnDragOver(*CurrentListDragSource);
    }

    void StartDrag() {
        // Qt deletes the drag object once it is over.
        auto* drag = new QDrag(List.Handle());
        auto* data = new QMimeData;
        data->setData(ListDragMimeType, QByteArray());
        drag->setMimeData(data);
        CurrentListDragSource = &List;
        // Blocks in an event loop of its own until the drop or the cancel. The target filters run
        // during this call, so the source must be set before it and cleared after it.
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        CurrentListDragSource = nullptr;
    }

    TDragListBox& List;
    bool Pressed = false;
    QPoint PressedAt;
};

TDragListBox::TDragListBox(TWinControl* parent)
    : TListBox(parent), FFilter(std::make_unique<TDragFilter>(*this)) {
    auto* list = static_cast<QListWidget*>(Handle());
    list->setAcceptDrops(true);
    list->viewport()->setAcceptDrops(true);
    // In a scrolling widget the viewport receives the mouse and drag events, and their positions
    // are then in the coordinates that itemAt expects.
    list->viewport()->installEventFilter(FFilter.get());
}

TDragListBox::~TDragListBox() {
    if (CurrentListDragSource == this) CurrentListDragSource = nullptr;
    // FFilter is destroyed right after this body, before the TListBox part, so the viewport must
    // let go of it here.
    if (auto* list = static_cast<QListWidget*>(Handle())) list->viewport()->removeEventFilter(FFilter.get());
}

int TDragListBox::ItemAtPos(int x, int y) const {
    auto* list = static_cast<QListWidget*>(Handle());
    QListWidgetItem* item = list->itemAt(QPoint(x, y));
    return item != nullptr ? list->row(item) : -1;
}

// The point is in viewport coordinates, as ItemAtPos takes them, and so changes when the list
// scrolls. The index must be that of an existing entry.
void TDragListBox::ItemCentre(int index, int& x, int& y) const {
    auto* list = static_cast<QListWidget*>(Handle());
    const QRect rect = list->visualItemRect(list->item(index));
    x = rect.center().x();
    y = rect.center().y();
}
