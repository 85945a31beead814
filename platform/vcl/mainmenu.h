// The menu bar of a window and menus that open from it or at the mouse: a tree of entries, each with a
// name, a caption ("&x" marks the accelerator), a Tag, a click handler, and Enabled, Visible and
// Checked. An entry with entries of its own opens a submenu. The Qt menus are built from the tree and
// follow every later change of an entry.
#pragma once

#include "platform/vcl/controls.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class TMenuTree;

class TMainMenuItem : public TComponent {
public:
    TMainMenuItem(TMenuTree* tree, TMainMenuItem* parent, const std::string& name,
                  const std::string& caption);
    ~TMainMenuItem() override;
    TMainMenuItem(const TMainMenuItem&) = delete;
    TMainMenuItem& operator=(const TMainMenuItem&) = delete;

    TNotifyEvent OnClick;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    TMainMenuItem* Parent() const { return FParent; }

    // Adds an entry ("-" as caption: a separator); the reference stays valid for the tree's life.
    TMainMenuItem& Add(const std::string& name, const std::string& caption, TNotifyEvent onClick = {},
                       int tag = 0);
    const std::vector<std::unique_ptr<TMainMenuItem>>& Items() const { return FItems; }
    // This entry or one below it of that name, or nullptr.
    TMainMenuItem* Find(const std::string& name);
    // The entry below this one whose caption (without "&") is that text, or nullptr.
    TMainMenuItem* FindCaption(const std::string& caption);
    // Runs the entry as if chosen: nothing while it or a parent is disabled.
    void Click();

private:
    friend class TMenuTree;
    friend class TMainMenu;
    friend class TTreePopupMenu;
    void Refresh();
    TMenuTree* FTree;
    TMainMenuItem* FParent;
    std::string FCaption;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    std::vector<std::unique_ptr<TMainMenuItem>> FItems;
    QAction* FAction = nullptr;
    QMenu* FMenu = nullptr;
};

// The root of a tree of entries.
class TMenuTree {
public:
    TMenuTree();
    virtual ~TMenuTree();
    TMenuTree(const TMenuTree&) = delete;
    TMenuTree& operator=(const TMenuTree&) = delete;

    TMainMenuItem& Root() { return FRoot; }
    TMainMenuItem& Add(const std::string& name, const std::string& caption, TNotifyEvent onClick = {},
                       int tag = 0) {
        return FRoot.Add(name, caption, std::move(onClick), tag);
    }
    TMainMenuItem* Find(const std::string& name) { return FRoot.Find(name); }

protected:
    // Adds the entry's Qt side to the menu: an action, or a submenu with its entries.
    static void BuildInto(QMenu* menu, TMainMenuItem& item);
    // Before the Qt menus go: the entries forget them.
    static void ForgetQt(TMainMenuItem& item);
    TMainMenuItem FRoot;
};

// The menu bar across the top of a window's client area (the window keeps its controls below it).
class TMainMenu : public TControl, public TMenuTree {
public:
    explicit TMainMenu(TWinControl* parent);
    ~TMainMenu() override;
    // Creates the bar's menus from the tree; later changes of entries show at once.
    void Build();
    static constexpr int BarHeight = 22;

private:
    QMenuBar* Bar() const;
};

// A menu shown at the mouse.
class TTreePopupMenu : public TMenuTree {
public:
    TTreePopupMenu();
    ~TTreePopupMenu() override;
    // Shows the menu with its top-left at the screen point, without waiting.
    void Popup(int x, int y);

private:
    std::unique_ptr<QMenu> FMenu;
};
