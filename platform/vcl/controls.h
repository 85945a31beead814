// The controls of the windows: a thin layer over Qt Widgets under the names the windows use.
//
// A window is a class derived from TForm whose controls are members, declared in the order of the
// window (a panel before the controls on it) and constructed with their parent:
//
//     class TFrage : public TForm {
//     public:
//         TFrage();
//         TPanel pnlOben{this};
//         TEdit edtCall{&pnlOben};
//         TButton btnOk{this};
//         void btnOkClick(TObject* Sender);
//     };
//     TFrage::TFrage() {
//         SetCaption("Frage");
//         SetClientSize(300, 120);
//         edtCall.SetBounds(8, 8, 121, 21);
//         btnOk.SetBounds(8, 40, 75, 25);
//         btnOk.SetCaption("OK");
//         btnOk.OnClick = BindEvent(this, &TFrage::btnOkClick);
//     }
//
// Properties are getter/setter pairs (Caption()/SetCaption()), events std::function members whose
// first argument is the sender. Geometry is absolute, in pixels, relative to the parent's client
// area. Texts are Windows-1252 bytes. Every control lives in the GUI thread.
#pragma once

#include "platform/vcl/graphics.h"
#include "platform/vcl/keys.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QComboBox;
class QImage;
class QPaintEvent;

class TObject {
public:
    virtual ~TObject() = default;
    // The class name without namespaces, e.g. "TLogbuchwahl".
    std::string ClassName() const;
};

class TComponent : public TObject {
public:
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    // The designer's name ("panelAllgemein"); windows set it where code finds controls by name.
    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }

private:
    int FTag = 0;
    std::string FName;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
// Key is the virtual key; a handler sets it to 0 to swallow the key.
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// Key is the Windows-1252 character; a handler may replace it, or set it to 0 to swallow it.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Binds a member function as an event handler: btnOk.OnClick = BindEvent(this, &TFrage::btnOkClick).
template <class C, class... A> auto BindEvent(C* self, void (C::*handler)(A...)) {
    return [self, handler](A... args) { (self->*handler)(std::forward<A>(args)...); };
}

class TWinControl;
class TForm;
class TControlEvents;

class TControl : public TComponent {
public:
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TWinControl* Parent() const { return FParent; }
    // The Qt widget, for the rare caller that must reach Qt itself (and for tests).
    QWidget* Handle() const { return FWidget; }

    virtual int Left() const;
    virtual int Top() const;
    virtual int Width() const;
    virtual int Height() const;
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

    bool Enabled() const;
    void SetEnabled(bool enabled);
    // The control's own Visible property (a control on a hidden form is still Visible).
    bool Visible() const;
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    bool Focused() const;
    void SetFocus();
    // Showing on screen: Visible, and every parent up to the window shown.
    bool Showing() const;

    // The background; with ParentColor (the default of most controls) the parent's.
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool parentColor);
    // The font; with ParentFont (the default of every control) it follows the parent's until one of
    // its properties is set.
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    bool ParentFont() const { return FFont.Following(); }
    void SetParentFont(bool parentFont);

    // Repaints later, or at once.
    void Invalidate();
    void Repaint();

    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    // The mouse comes over the control, or leaves it (not when it only moves on to a child).
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // Labels and panels: a double click with the left button (its first click ran OnClick).
    TNotifyEvent OnDblClick;

    // Runs the click: what a mouse click on the control does.
    virtual void Click();
    // What a key-down does: runs OnKeyDown; derived controls add to it.
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);

protected:
    // Takes ownership of widget and places it on the parent (nullptr for a form).
    TControl(TWinControl* parent, QWidget* widget);
    // Labels and panels turn a mouse click into OnClick themselves; buttons have Qt's signal.
    void SetMouseClicks(bool on) { FMouseClicks = on; }
    // A control with a background of its own from the start (edits: the window colour).
    void SetOwnColor(TColor color) {
        FColor = color;
        FParentColor = false;
    }
    // Controls whose text sits on a base of its own (edits, combo boxes) colour that base.
    virtual void ApplyColours();
    // Keys, focus and mouse of an inner widget (the edit field of a combo box) count as the control's.
    void WatchWidget(QWidget* inner);

private:
    friend class TControlEvents;
    friend class TForm;
    TForm* FForm = nullptr;
    TWinControl* FParent;
    TControlEvents* FEvents;
    QWidget* FWidget;
    bool FVisible = true;
    bool FMouseClicks = false;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    TFont FFont;
};

// A control that holds controls: the form and the panel.
class TWinControl : public TControl {
public:
    // Where children's widgets go.
    QWidget* ClientHandle() const { return Handle(); }

protected:
    using TControl::TControl;
};

// The form a control sits on, or nullptr.
TForm* GetParentForm(const TControl* control);
// Whether the last change of the focus between controls came from a mouse click: the operator chose
// the control. Read by an exit handler, it tells where the focus is going.
bool FocusLastMovedByMouse();

class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    // A transparent label lets its parent show through behind the text. An opaque one (the default)
    // fills with its Color once it has a colour of its own; with its parent's it looks the same.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);

protected:
    void ApplyColours() override;

private:
    QLabel* Label() const;
    std::string FCaption;
    bool FTransparent = false;
};

class TEdit : public TControl {
public:
    explicit TEdit(TWinControl* parent);
    std::string Text() const;
    // Writes only a text that differs, so an equal one keeps the caret and the selection.
    void SetText(const std::string& text);
    // Caret and selection, in characters from 0; the selection runs from SelStart.
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int start);
    void SetSelLength(int length);
    void SelectAll();
    // Entering the field selects its whole text, whatever the way in: Tab, the program or a click.
    void SetAutoSelect(bool on);
    // 0 = no limit.
    int MaxLength() const;
    void SetMaxLength(int length);
    // Runs on every change of the text, by the operator or the program.
    TNotifyEvent OnChange;

protected:
    // What a change of the text runs; derived edits add to it.
    virtual void Change();

private:
    QLineEdit* Edit() const;
};

class TButton : public TControl {
public:
    explicit TButton(TWinControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // Clicking sets the form's ModalResult to this (before OnClick runs), which ends a modal form.
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result) { FModalResult = result; }
    void Click() override;

private:
    QPushButton* Button() const;
    int FModalResult = 0;
};

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TWinControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Checked() const;
    // A change of state runs OnClick, also when made by the program.
    void SetChecked(bool checked);

private:
    QCheckBox* Box() const;
};

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* parent);
    std::string Caption() const { return FCaption; }
    // Drawn centred in the panel, behind its controls.
    void SetCaption(const std::string& caption);
    // The outer border; bvNone leaves the panel flat.
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut bevel);
    void SetBounds(int left, int top, int width, int height) override;
    // Runs when the panel's size changes, at once, also while the panel is not on screen.
    TNotifyEvent OnResize;

private:
    friend class TPanelWidget;
    // Runs OnResize when the size differs from the one last reported.
    void Resized();
    std::string FCaption;
    TBevelCut FBevelOuter = bvRaised;
    int FReportedWidth = -1;
    int FReportedHeight = -1;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// A combo box. csDropDown and csSimple let the operator type; csDropDownList only chooses.
class TComboBox : public TControl {
public:
    explicit TComboBox(TWinControl* parent);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle style);
    // The list; a change of the items keeps the text of an editable box.
    const std::vector<std::string>& Items() const { return FItems; }
    void SetItems(const std::vector<std::string>& items);
    void AddItem(const std::string& item);
    void ClearItems();
    // -1 = none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    std::string Text() const;
    // Writes only a text that differs. In csDropDownList it chooses the item of that text, if any.
    void SetText(const std::string& text);
    // Caret and selection of the edit field (0 when there is none).
    int SelStart() const;
    int SelLength() const;
    void SetSelStart(int start);
    void SetSelLength(int length);
    // Runs when the operator or the program changes the text, or the operator chooses an item.
    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void ApplyColours() override;

private:
    QComboBox* Box() const;
    TComboBoxStyle FStyle = csDropDown;
    std::vector<std::string> FItems;
};
