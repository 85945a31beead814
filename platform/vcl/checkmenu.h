// A pop-up menu whose entries may carry a check mark and whose entry "-" is a separator. Before it
// opens it names the control it was opened on (PopupComponent) and runs OnPopup, so that one menu
// can serve many controls and set its entries for the one under the mouse. Showing does not wait;
// the chosen entry's OnClick runs from the event loop. GUI thread only.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"

#include <memory>
#include <string>
#include <vector>

class QMenu;

class TCheckMenuItem {
public:
    std::string Caption;
    TNotifyEvent OnClick;
    bool Checked = false;
    bool Visible = true;
    bool Enabled = true;
    // Runs the entry as if chosen.
    void Click();
};

class TCheckPopupMenu : public TComponent {
public:
    TCheckPopupMenu();
    ~TCheckPopupMenu() override;
    TCheckPopupMenu(const TCheckPopupMenu&) = delete;
    TCheckPopupMenu& operator=(const TCheckPopupMenu&) = delete;

    // Adds an entry ("-" adds a separator); the reference stays valid for the menu's life.
    TCheckMenuItem& Add(const std::string& caption, TNotifyEvent onClick = {});
    int Count() const { return static_cast<int>(FItems.size()); }
    TCheckMenuItem& Items(int index) { return *FItems[static_cast<size_t>(index)]; }
    // The entry of that caption, or nullptr.
    TCheckMenuItem* Find(const std::string& caption);

    // The control the menu was last opened on (nullptr before).
    TControl* PopupComponent = nullptr;
    // Runs before the menu shows, with the menu as sender.
    TNotifyEvent OnPopup;
    // The owner's colours for the entries (the coloured layout); without one the platform's look.
    void SetLook(const TMenuLook& look);
    void ClearLook();
    bool HasLook() const { return FHasLook; }
    // The menu as last shown (nullptr before), for the owner's checks.
    QMenu* ShownMenu() const { return FMenu.get(); }

    // Names the control, runs OnPopup and shows the menu with its top-left at the screen point.
    void PopupFor(TControl& control, int x, int y);
    // Attaches the menu to the control (nullptr detaches it): a right click opens it at the mouse.
    static void Attach(TControl& control, TCheckPopupMenu* menu);

private:
    std::vector<std::unique_ptr<TCheckMenuItem>> FItems;
    std::unique_ptr<QMenu> FMenu;
    TMenuLook FLook;
    bool FHasLook = false;
};
