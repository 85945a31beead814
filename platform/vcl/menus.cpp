/*
 * Shows pop-up menus built from a list of entries and attaches them to controls. SetPopupMenu
 * records the menu on the control's widget and routes its context-menu request to Popup, which
 * builds a new Qt menu from the current entries each time. Choosing an action leads to the entry's
 * Click. Controls refer to menus by plain pointer, so a menu must be detached before it is
 * destroyed.
 */
#include "platform/vcl/menus.h"

#include "platform/vcl/qtext.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace {

const char* const PopupProperty = "qvPopupMenu";

QString Rgb(TColor colour) {
    return ColorToQColor(colour).name();
}

} // namespace

void ApplyMenuLook(QMenu& menu, const TMenuLook& look) {
    // Each arg call fills the lowest-numbered places left, so the order of calls must follow the
    // numbering; %5 serves both the border and the selection. The height loses 2 for the padding
    // above and below: 19 gives 17 + 1 + 1.
    menu.setStyleSheet(
        QString("QMenu { background: %1; color: %2; font-family: \"%3\"; font-size: %4pt; border: 1px "
                "solid %5; }"
                " QMenu::item { min-height: %6px; min-width: %7px; padding: 1px 8px 1px 5px; }"
                " QMenu::item:selected { background: %5; color: %8; }")
            .arg(Rgb(look.Background), Rgb(look.Text), ToQt(look.FontName))
            .arg(look.FontSize)
            .arg(Rgb(look.SelectedBackground))
            .arg(look.ItemHeight - 2)
            .arg(look.MinWidth)
            .arg(Rgb(look.SelectedText)));
}

void ConnectContextMenu(TControl& control, std::function<void(int x, int y)> show) {
    QWidget* widget = control.Handle();
    if (widget == nullptr) return;
    // Removes the handler of an earlier call; otherwise one right click would run both.
    QObject::disconnect(widget, &QWidget::customContextMenuRequested, widget, nullptr);
    if (!show) {
        widget->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [show = std::move(show)](const QPoint&) {
                         // The signal's own point is in widget coordinates, whereas show expects a
                         // screen point.
                         const QPoint at = QCursor::pos();
                         show(at.x(), at.y());
                     });
}

// The handler receives nullptr as its sender, so it must not rely on it.
void TMenuItem::Click() {
    if (Enabled && OnClick) OnClick(nullptr);
}

TPopupMenu::TPopupMenu() = default;
TPopupMenu::~TPopupMenu() = default;

TMenuItem& TPopupMenu::Add(const std::string& caption, TNotifyEvent onClick) {
    auto item = std::make_unique<TMenuItem>();
    item->Caption = caption;
    item->OnClick = std::move(onClick);
    FItems.push_back(std::move(item));
    return *FItems.back();
}

// Compares the caption exactly, including any ampersand; the first match wins.
TMenuItem* TPopupMenu::Find(const std::string& caption) {
    for (const auto& item : FItems)
        if (item->Caption == caption) return item.get();
    return nullptr;
}

void TPopupMenu::SetLook(const TMenuLook& look) {
    FLook = look;
    FHasLook = true;
}

// Takes effect at the next Popup, as SetLook does; a menu already open keeps its look.
void TPopupMenu::ClearLook() {
    FHasLook = false;
}

void TPopupMenu::Popup(int x, int y) {
    FMenu = std::make_unique<QMenu>();
    if (FHasLook) ApplyMenuLook(*FMenu, FLook);
    for (const auto& item : FItems) {
        if (!item->Visible) continue;
        QAction* action = FMenu->addAction(CaptionToQt(item->Caption));
        action->setEnabled(item->Enabled);
        // The entry's address is stable because FItems holds pointers. Click checks Enabled again,
        // so an entry disabled while the menu is open does not run.
        TMenuItem* target = item.get();
        QObject::connect(action, &QAction::triggered, [target] { target->Click(); });
    }
    FMenu->popup(QPoint(x, y));
}

void SetPopupMenu(TControl& control, TPopupMenu* menu) {
    QWidget* widget = control.Handle();
    if (widget == nullptr) return;
    widget->setProperty(PopupProperty, QVariant::fromValue(static_cast<void*>(menu)));
    if (menu == nullptr) {
        ConnectContextMenu(control, nullptr);
        return;
    }
    ConnectContextMenu(control, [menu](int x, int y) { menu->Popup(x, y); });
}

TPopupMenu* PopupMenuOf(const TControl& control) {
    const QWidget* widget = control.Handle();
    if (widget == nullptr) return nullptr;
    // A widget without the property gives an empty variant, and so nullptr.
    return static_cast<TPopupMenu*>(widget->property(PopupProperty).value<void*>());
}
