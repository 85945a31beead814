/*
 * Keeps a tree of menu entries and mirrors it into Qt menus, either on a window's bar or in a
 * pop-up. The tree owns the entries and holds their state; each entry has only a plain pointer to
 * its Qt action, null until a build. Setters store the value first and then push it to that
 * action. Every rebuild clears these pointers before replacing the Qt side, and a chosen action
 * comes back through Click.
 */
#include "platform/vcl/mainmenu.h"

#include "platform/vcl/qtext.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// An ampersand is skipped and the character after it kept, so "&File" becomes "File" and "A && B"
// becomes "A & B"; a trailing ampersand stays.
std::string WithoutAmpersand(const std::string& caption) {
    std::string plain;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}

} // namespace

TMainMenuItem::TMainMenuItem(TMenuTree* tree, TMainMenuItem* parent, const std::string& name,
                             const std::string& caption)
    : FTree(tree), FParent(parent), FCaption(caption) {
    SetName(name);
}

TMainMenuItem::~TMainMenuItem() = default;

void TMainMenuItem::SetCaption(const std::string& caption) {
    FCaption = caption;
    Refresh();
}

void TMainMenuItem::SetEnabled(bool enabled) {
    FEnabled = enabled;
    Refresh();
}

void TMainMenuItem::SetVisible(bool visible) {
    FVisible = visible;
    Refresh();
}

void TMainMenuItem::SetChecked(bool checked) {
    FChecked = checked;
    Refresh();
}

// Before the first build there is no action to update; the stored fields are applied when
// BuildInto or Build calls this.
void TMainMenuItem::Refresh() {
    if (FAction == nullptr) return;
    FAction->setText(CaptionToQt(FCaption));
    FAction->setEnabled(FEnabled);
    FAction->setVisible(FVisible);
    if (FItems.empty()) {
        // Qt ignores setChecked on an action that is not checkable, so this comes first. Once
        // checkable, an entry stays so when unchecked.
        FAction->setCheckable(FChecked || FAction->isCheckable());
        FAction->setChecked(FChecked);
    }
}

TMainMenuItem& TMainMenuItem::Add(const std::string& name, const std::string& caption, TNotifyEvent onClick,
                                  int tag) {
    // Entries are held by pointer so that their addresses survive growth of the vector; children
    // and Qt handlers keep those addresses. The new entry gets its action at the next build.
    FItems.push_back(std::make_unique<TMainMenuItem>(FTree, this, name, caption));
    TMainMenuItem& item = *FItems.back();
    item.OnClick = std::move(onClick);
    item.SetTag(tag);
    return item;
}

TMainMenuItem* TMainMenuItem::Find(const std::string& name) {
    if (Name() == name) return this;
    for (const auto& item : FItems)
        if (TMainMenuItem* found = item->Find(name)) return found;
    return nullptr;
}

// Searches depth first, and the first match wins; pass the caption without its accelerator mark.
TMainMenuItem* TMainMenuItem::FindCaption(const std::string& caption) {
    for (const auto& item : FItems) {
        if (WithoutAmpersand(item->Caption()) == caption) return item.get();
        if (TMainMenuItem* found = item->FindCaption(caption)) return found;
    }
    return nullptr;
}

void TMainMenuItem::Click() {
    for (const TMainMenuItem* p = this; p != nullptr; p = p->FParent)
        if (!p->FEnabled) return;
    if (OnClick) OnClick(this);
}

// ---- trees ----

TMenuTree::TMenuTree() : FRoot(this, nullptr, "", "") {}

TMenuTree::~TMenuTree() = default;

void TMenuTree::BuildInto(QMenu* menu, TMainMenuItem& item) {
    if (item.FCaption == "-") {
        item.FAction = menu->addSeparator();
        item.Refresh();
        return;
    }
    if (!item.FItems.empty()) {
        item.FMenu = menu->addMenu(CaptionToQt(item.FCaption));
        item.FAction = item.FMenu->menuAction();
        for (const auto& child : item.FItems)
            BuildInto(item.FMenu, *child);
    } else {
        item.FAction = menu->addAction(CaptionToQt(item.FCaption));
        TMainMenuItem* self = &item;
        // The action is also the connection's context, so the handler goes with it.
        QObject::connect(item.FAction, &QAction::triggered, item.FAction, [self] { self->Click(); });
    }
    item.Refresh();
}

// Only clears the pointers and deletes nothing.
void TMenuTree::ForgetQt(TMainMenuItem& item) {
    item.FAction = nullptr;
    item.FMenu = nullptr;
    for (const auto& child : item.FItems)
        ForgetQt(*child);
}

// ---- the bar ----

TMainMenu::TMainMenu(TWinControl* parent) : TControl(parent, new QMenuBar) {
    // Qt's native menu bar would leave the window on some desktops.
    Bar()->setNativeMenuBar(false);
    SetBounds(0, 0, parent ? parent->Width() : 100, BarHeight);
}

TMainMenu::~TMainMenu() = default;

QMenuBar* TMainMenu::Bar() const {
    return static_cast<QMenuBar*>(Handle());
}

void TMainMenu::Build() {
    ForgetQt(FRoot);
    Bar()->clear();
    for (const auto& top : FRoot.FItems) {
        // Top entries become menus even without children, and their own OnClick is not connected
        // here.
        QMenu* menu = Bar()->addMenu(CaptionToQt(top->FCaption));
        top->FMenu = menu;
        top->FAction = menu->menuAction();
        for (const auto& child : top->FItems)
            BuildInto(menu, *child);
        top->Refresh();
    }
}

// ---- popup ----

TTreePopupMenu::TTreePopupMenu() = default;

// FMenu is destroyed before the base class's FRoot, so the Qt handlers go before the entries they
// point to.
TTreePopupMenu::~TTreePopupMenu() = default;

void TTreePopupMenu::Popup(int x, int y) {
    // Must precede the assignment below, which deletes the previous menu and its actions.
    ForgetQt(FRoot);
    FMenu = std::make_unique<QMenu>();
    for (const auto& child : FRoot.FItems)
        BuildInto(FMenu.get(), *child);
    FMenu->popup(QPoint(x, y));
}
