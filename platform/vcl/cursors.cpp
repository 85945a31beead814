/*
 * Turns cursor numbers into Qt cursors and applies them to one widget or to the whole application.
 * Both ways go through CursorShape, which asks the fixed standard table first and the registered
 * shapes second, so a standard number keeps its shape whatever is registered under it. The shape
 * is looked up when a pointer is set; registering a new shape later does not reach widgets that
 * already have the old one.
 */
#include "platform/vcl/cursors.h"

#include "platform/vcl/controls.h"

#include <QCursor>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#include <map>
#include <vector>

namespace {

const char* const CursorProperty = "qvCursor";

// Order holds each number once, in the order of first registration, which the map, sorted by
// number, cannot give. Both must change together.
struct TCursorList {
    std::map<TCursor, QCursor> Shapes;
    std::vector<TCursor> Order;
};

TCursorList& Registered() {
    static TCursorList list;
    return list;
}

TCursor ScreenCursorValue = crDefault;

bool StandardShape(TCursor index, Qt::CursorShape& shape) {
    switch (index) {
    case crDefault:
    case crArrow:
        shape = Qt::ArrowCursor;
        return true;
    case crCross:
        shape = Qt::CrossCursor;
        return true;
    case crIBeam:
        shape = Qt::IBeamCursor;
        return true;
    case crHourGlass:
        shape = Qt::WaitCursor;
        return true;
    case crDrag:
        shape = Qt::DragMoveCursor;
        return true;
    case crNoDrop:
        shape = Qt::ForbiddenCursor;
        return true;
    case crAppStart:
        shape = Qt::BusyCursor;
        return true;
    case crHandPoint:
        shape = Qt::PointingHandCursor;
        return true;
    default:
        return false;
    }
}

} // namespace

void RegisterCursor(TCursor index, const QCursor& cursor) {
    TCursorList& list = Registered();
    // A replaced shape keeps its old place: registering 5, 7, 5 leaves the order 5, 7.
    if (list.Shapes.count(index) == 0) list.Order.push_back(index);
    list.Shapes[index] = cursor;
}

bool CursorRegistered(TCursor index) {
    return Registered().Shapes.count(index) != 0;
}

int RegisteredCursorCount() {
    return static_cast<int>(Registered().Order.size());
}

TCursor RegisteredCursorAt(int position) {
    const std::vector<TCursor>& order = Registered().Order;
    return position >= 0 && position < static_cast<int>(order.size()) ? order[position] : crDefault;
}

void ClearRegisteredCursors() {
    Registered() = TCursorList{};
}

QCursor CursorShape(TCursor index) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (StandardShape(index, shape)) return QCursor(shape);
    const TCursorList& list = Registered();
    const auto found = list.Shapes.find(index);
    return found != list.Shapes.end() ? found->second : QCursor(Qt::ArrowCursor);
}

void SetControlCursor(TControl& control, TCursor cursor) {
    QWidget* widget = control.Handle();
    if (widget == nullptr) return;
    // The number is stored beside the cursor because it cannot be read back from a QCursor;
    // ControlCursor relies on it.
    widget->setProperty(CursorProperty, static_cast<int>(cursor));
    if (cursor == crDefault)
        widget->unsetCursor();
    else
        widget->setCursor(CursorShape(cursor));
}

TCursor ControlCursor(const TControl& control) {
    const QWidget* widget = control.Handle();
    if (widget == nullptr) return crDefault;
    const QVariant value = widget->property(CursorProperty);
    return value.isValid() ? static_cast<TCursor>(value.toInt()) : crDefault;
}

void SetScreenCursor(TCursor cursor) {
    if (cursor == ScreenCursorValue) return;
    // Qt stacks override cursors, and this keeps at most one on the stack: leaving crDefault
    // pushes, going from shape to shape changes the top, returning to crDefault pops. Calls do not
    // nest, so a single crDefault ends the override.
    if (cursor == crDefault) {
        QGuiApplication::restoreOverrideCursor();
    } else if (ScreenCursorValue == crDefault) {
        QGuiApplication::setOverrideCursor(CursorShape(cursor));
    } else {
        QGuiApplication::changeOverrideCursor(CursorShape(cursor));
    }
    ScreenCursorValue = cursor;
}

TCursor ScreenCursor() {
    return ScreenCursorValue;
}
