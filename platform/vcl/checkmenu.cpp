#include "platform/vcl/checkmenu.h"

#include "platform/vcl/graphics.h"
#include "platform/vcl/qtext.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace {

QString Rgb(TColor colour) {
    return ColorToQColor(colour).name();
}

} // namespace

void TCheckMenuItem::Click() {
    if (Enabled && OnClick) OnClick(nullptr);
}

TCheckPopupMenu::TCheckPopupMenu() = default;
TCheckPopupMenu::~TCheckPopupMenu() = default;

TCheckMenuItem& TCheckPopupMenu::Add(const std::string& caption, TNotifyEvent onClick) {
    auto item = std::make_unique<TCheckMenuItem>();
    item->Caption = caption;
    item->OnClick = std::move(onClick);
    FItems.push_back(std::move(item));
    return *FItems.back();
}

TCheckMenuItem* TCheckPopupMenu::Find(const std::string& caption) {
    for (const auto& item : FItems)
        if (item->Caption == caption) return item.get();
    return nullptr;
}

void TCheckPopupMenu::SetLook(const TMenuLook& look) {
    FLook = look;
    FHasLook = true;
}

void TCheckPopupMenu::ClearLook() {
    FHasLook = false;
}

void TCheckPopupMenu::PopupFor(TControl& control, int x, int y) {
    PopupComponent = &control;
    if (OnPopup) OnPopup(this);
    FMenu = std::make_unique<QMenu>();
    if (FHasLook) {
        FMenu->setStyleSheet(
            QString("QMenu { background: %1; color: %2; font-family: \"%3\"; font-size: %4pt; border: 1px "
                    "solid %5; }"
                    " QMenu::item { min-height: %6px; min-width: %7px; padding: 1px 8px 1px 5px; }"
                    " QMenu::item:selected { background: %5; color: %8; }")
                .arg(Rgb(FLook.Background), Rgb(FLook.Text), ToQt(FLook.FontName))
                .arg(FLook.FontSize)
                .arg(Rgb(FLook.SelectedBackground))
                .arg(FLook.ItemHeight - 2)
                .arg(FLook.MinWidth)
                .arg(Rgb(FLook.SelectedText)));
    }
    for (const auto& item : FItems) {
        if (!item->Visible) continue;
        if (item->Caption == "-") {
            FMenu->addSeparator();
            continue;
        }
        QAction* action = FMenu->addAction(CaptionToQt(item->Caption));
        action->setEnabled(item->Enabled);
        action->setCheckable(item->Checked);
        action->setChecked(item->Checked);
        TCheckMenuItem* target = item.get();
        QObject::connect(action, &QAction::triggered, [target] { target->Click(); });
    }
    FMenu->popup(QPoint(x, y));
}

void TCheckPopupMenu::Attach(TControl& control, TCheckPopupMenu* menu) {
    QWidget* widget = control.Handle();
    if (widget == nullptr) return;
    QObject::disconnect(widget, &QWidget::customContextMenuRequested, widget, nullptr);
    if (menu == nullptr) {
        widget->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    TControl* target = &control;
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget, [menu, target](const QPoint&) {
        const QPoint at = QCursor::pos();
        menu->PopupFor(*target, at.x(), at.y());
    });
}
