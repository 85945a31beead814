#include "platform/vcl/lists.h"

#include "platform/vcl/cursors.h"
#include "platform/vcl/qtext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

// The list widget of a list box. OnClick follows the operator's choice only: a click on an item or a
// key that moves the current item. Qt also makes a row current when the list merely gets the focus,
// and the program sets rows; neither is a choice.
class TListBoxWidget final : public QListWidget {
public:
    explicit TListBoxWidget(TListBox* box) : Box(box) {
        connect(this, &QListWidget::itemClicked, [this] { Box->Click(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before && currentRow() >= 0) Box->Click();
    }

private:
    TListBox* Box;
};

// The drag of an entry out of the list (TListBox::OnEndDrag), on the list's inside.
class TEntryDragFilter final : public QObject {
public:
    TEntryDragFilter(TListBox* box, QListWidget* list) : Box(box), List(list) {}
    ~TEntryDragFilter() override { EndCursor(); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (!Box->OnEndDrag) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            EndCursor();
            Dragging = false;
            PressedAt = mouse->position().toPoint();
            Pressed = mouse->button() == Qt::LeftButton && List->itemAt(PressedAt) != nullptr;
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!Pressed) return false;
            if (!(mouse->buttons() & Qt::LeftButton)) {
                Pressed = false;
                EndCursor();
                return false;
            }
            const QPoint at = mouse->position().toPoint();
            if (!Dragging && (at - PressedAt).manhattanLength() >= QApplication::startDragDistance()) {
                Dragging = true;
                QGuiApplication::setOverrideCursor(CursorShape(crNoDrop));
                CursorSet = true;
            }
            if (Dragging) {
                int x = 0, y = 0;
                QGuiApplication::changeOverrideCursor(CursorShape(TargetAt(at, x, y) ? crDrag : crNoDrop));
            }
            // The held button would otherwise choose the entries it passes.
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !Pressed) return false;
            Pressed = false;
            if (!Dragging) return false;
            Dragging = false;
            EndCursor();
            int x = 0, y = 0;
            TControl* target = TargetAt(mouse->position().toPoint(), x, y);
            Box->OnEndDrag(Box, target, x, y);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The drag target under a point of the list's inside, and the point in its coordinates.
    TControl* TargetAt(QPoint at, int& x, int& y) const {
        const QPoint global = List->viewport()->mapToGlobal(at);
        for (TControl* target : Box->DragTargets) {
            QWidget* widget = target != nullptr ? target->Handle() : nullptr;
            if (widget == nullptr || !widget->isVisible()) continue;
            const QPoint local = widget->mapFromGlobal(global);
            if (!widget->rect().contains(local)) continue;
            x = local.x();
            y = local.y();
            return target;
        }
        x = at.x();
        y = at.y();
        return nullptr;
    }

    void EndCursor() {
        if (CursorSet) QGuiApplication::restoreOverrideCursor();
        CursorSet = false;
    }

    TListBox* Box;
    QListWidget* List;
    QPoint PressedAt;
    bool Pressed = false;
    bool Dragging = false;
    bool CursorSet = false;
};

} // namespace

TListBox::TListBox(TWinControl* parent) : TControl(parent, new TListBoxWidget(this)) {
    SetOwnColor(clWindow);
    QObject::connect(List(), &QListWidget::itemDoubleClicked, [this] { DblClick(); });
    FDragFilter = std::make_unique<TEntryDragFilter>(this, List());
    List()->viewport()->installEventFilter(FDragFilter.get());
}

TListBox::~TListBox() {
    // The filter reads this list's members; it goes before they do.
    if (Handle() != nullptr) List()->viewport()->removeEventFilter(FDragFilter.get());
}

QListWidget* TListBox::List() const {
    return static_cast<QListWidget*>(Handle());
}

void TListBox::AddItem(const std::string& item) {
    FItems.push_back(item);
    QSignalBlocker block(List());
    List()->addItem(ToQt(item));
}

void TListBox::ClearItems() {
    FItems.clear();
    QSignalBlocker block(List());
    List()->clear();
}

int TListBox::ItemIndex() const {
    return List()->currentRow();
}

void TListBox::SetItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(FItems.size())) index = -1;
    QSignalBlocker block(List());
    List()->setCurrentRow(index);
}

void TListBox::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

TMemo::TMemo(TWinControl* parent) : TControl(parent, new QPlainTextEdit) {
    SetOwnColor(clWindow);
    Edit()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    SetScrollBars(ssNone);
    QObject::connect(Edit(), &QPlainTextEdit::textChanged, [this] { LimitLength(); });
}

QPlainTextEdit* TMemo::Edit() const {
    return static_cast<QPlainTextEdit*>(Handle());
}

std::string TMemo::Text() const {
    std::string out;
    for (char c : FromQt(Edit()->toPlainText())) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void TMemo::SetText(const std::string& text) {
    std::string plain;
    for (char c : text)
        if (c != '\r') plain += c;
    Edit()->setPlainText(ToQt(plain));
}

void TMemo::SetMaxLength(int length) {
    FMaxLength = length < 0 ? 0 : length;
    LimitLength();
}

void TMemo::SetScrollBars(TScrollStyle style) {
    FScrollBars = style;
    const bool h = style == ssHorizontal || style == ssBoth;
    const bool v = style == ssVertical || style == ssBoth;
    Edit()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    Edit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // With a horizontal scroll bar the lines are not wrapped, as in the original.
    Edit()->setLineWrapMode(h ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TMemo::LimitLength() {
    if (FMaxLength == 0) return;
    // Line breaks count as two characters (CR LF), as the stored text has them.
    const std::string text = Text();
    if (static_cast<int>(text.size()) <= FMaxLength) return;
    std::string cut = text.substr(0, static_cast<size_t>(FMaxLength));
    if (!cut.empty() && cut.back() == '\r') cut.pop_back();
    QSignalBlocker block(Edit());
    SetText(cut);
    Edit()->moveCursor(QTextCursor::End);
}
