/*
 * Turns Qt press events on a control's widget into calls of a TMouseEvent handler. The event
 * filter that does it is a child of the widget and is found again by its object name, so no list
 * of controls is kept. Setting a handler first retires the filter already there, which leaves at
 * most one under that name.
 */
#include "platform/vcl/mouseevents.h"

#include "platform/vcl/keys.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace {

const char* const FilterName = "qvMouseDown";

class TMouseDownFilter final : public QObject {
public:
    TMouseDownFilter(QObject* parent, TControl& control, TMouseEvent handler)
        : QObject(parent), Control(control), Handler(std::move(handler)) {
        setObjectName(FilterName);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt sends the second press of a double click as MouseButtonDblClick instead of
        // MouseButtonPress; without it the handler would miss that press.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* m = static_cast<QMouseEvent*>(event);
        // Any button other than right and middle, a side button too, counts as mbLeft.
        const TMouseButton button = m->button() == Qt::RightButton    ? mbRight
                                    : m->button() == Qt::MiddleButton ? mbMiddle
                                                                      : mbLeft;
        const TShiftState shift = QtModifiersToShift(static_cast<unsigned>(m->modifiers().toInt()));
        const int x = static_cast<int>(m->position().x()), y = static_cast<int>(m->position().y());
        // The handler may replace this filter or free the control: it runs from a copy, and nothing of
        // this object is touched afterwards.
        TMouseEvent handler = Handler;
        TControl& control = Control;
        handler(&control, button, shift, x, y);
        return false;
    }
    TControl& Control;
    TMouseEvent Handler;
};

TMouseDownFilter* FilterOf(const TControl& control) {
    QWidget* widget = control.Handle();
    if (widget == nullptr) return nullptr;
    for (QObject* child : widget->children())
        if (child->objectName() == FilterName)
            if (auto* filter = dynamic_cast<TMouseDownFilter*>(child)) return filter;
    return nullptr;
}

} // namespace

void SetMouseDownEvent(TControl& control, TMouseEvent handler) {
    QWidget* widget = control.Handle();
    if (widget == nullptr) return;
    if (TMouseDownFilter* old = FilterOf(control)) {
        widget->removeEventFilter(old);
        // This may run inside the old filter's own handler, so deletion waits for the event loop.
        // Until then the object is still a child of the widget, and losing its name keeps FilterOf
        // from returning it.
        old->deleteLater();
        old->setObjectName(QString());
        old->Handler = nullptr;
    }
    if (!handler) return;
    auto* filter = new TMouseDownFilter(widget, control, std::move(handler));
    widget->installEventFilter(filter);
}

bool HasMouseDownEvent(const TControl& control) {
    const TMouseDownFilter* filter = FilterOf(control);
    return filter != nullptr && static_cast<bool>(filter->Handler);
}
