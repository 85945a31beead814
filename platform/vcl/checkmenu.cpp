/*
 * Keeps a list of entries and builds a new Qt menu from it at each opening. Caption, check mark
 * and visibility are read after OnPopup has run, so its handler can still set them; changes made
 * while the menu is showing appear at the next opening.
 */
#include "platform/vcl/checkmenu.h"

#include "platform/vcl/qtext.h"

#include <QAction>
#include <QMenu>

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
    // Replacing the last menu deletes it with its actions, so a pointer got earlier from ShownMenu
    // is no longer valid.
    FMenu = std::make_unique<QMenu>();
    if (FHasLook) ApplyMenuLook(*FMenu, FLook);
    for (const auto& item : FItems) {
        if (!item->Visible) continue;
        if (item->Caption == "-") {
            FMenu->addSeparator();
            continue;
        }
        QAction* action = FMenu->addAction(CaptionToQt(item->Caption));
        action->setEnabled(item->Enabled);
        // Only a checked entry is checkable, so Qt draws no mark on a plain one; choosing an entry
        // leaves Checked as it is.
        action->setCheckable(item->Checked);
        action->setChecked(item->Checked);
        TCheckMenuItem* target = item.get();
        QObject::connect(action, &QAction::triggered, [target] { target->Click(); });
    }
    FMenu->popup(QPoint(x, y));
}

void TCheckPopupMenu::Attach(TControl& control, TCheckPopupMenu* menu) {
    if (menu == nullptr) {
        ConnectContextMenu(control, nullptr);
        return;
    }
    TControl* target = &control;
    // Menu and control are held as bare pointers: both must exist whenever this runs.
    ConnectContextMenu(control, [menu, target](int x, int y) { menu->PopupFor(*target, x, y); });
}
