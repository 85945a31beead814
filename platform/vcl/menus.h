// Pop-up menus: a list of entries shown at the mouse when the operator right-clicks the control the
// menu is attached to. Showing does not wait; the chosen entry's OnClick runs from the event loop.
// GUI thread only.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

#include <memory>
#include <string>
#include <vector>

#include <functional>

class QMenu;

class TMenuItem {
public:
    std::string Caption;
    TNotifyEvent OnClick;
    bool Visible = true;
    bool Enabled = true;
    // Runs the entry as if chosen.
    void Click();
};

// The look of the entries when the owner colours them; without one the platform's look.
struct TMenuLook {
    TColor Background = clWhite;
    TColor Text = clBlack;
    TColor SelectedBackground = clNavy;
    TColor SelectedText = clWhite;
    std::string FontName = "Arial";
    int FontSize = 9;
    int ItemHeight = 19;
    int MinWidth = 120;
};

class TPopupMenu : public TComponent {
public:
    TPopupMenu();
    ~TPopupMenu() override;
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;

    // Adds an entry; the reference stays valid for the menu's life.
    TMenuItem& Add(const std::string& caption, TNotifyEvent onClick);
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem& Items(int index) { return *FItems[static_cast<size_t>(index)]; }
    // The entry of that caption, or nullptr.
    TMenuItem* Find(const std::string& caption);
    void SetLook(const TMenuLook& look);
    void ClearLook();
    bool HasLook() const { return FHasLook; }
    // Shows the menu with its top-left at the screen point, without waiting.
    void Popup(int x, int y);

private:
    std::vector<std::unique_ptr<TMenuItem>> FItems;
    std::unique_ptr<QMenu> FMenu;
    TMenuLook FLook;
    bool FHasLook = false;
};

// Colours the menu's entries with the owner's look (both kinds of pop-up menu use it).
void ApplyMenuLook(QMenu& menu, const TMenuLook& look);
// Routes a right click on the control to show(x, y) with the mouse's screen point; an empty show
// gives the control back its default context menu.
void ConnectContextMenu(TControl& control, std::function<void(int x, int y)> show);

// Attaches the menu to the control (nullptr detaches it): a right click shows it at the mouse.
void SetPopupMenu(TControl& control, TPopupMenu* menu);
TPopupMenu* PopupMenuOf(const TControl& control);
