// A list box and a multi-line edit.
#pragma once

#include "platform/vcl/controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QObject;
class QPlainTextEdit;

// The end of a drag: the control it was let go over (nullptr: none that takes it) and the point in
// that control's coordinates.
using TEndDragEvent = std::function<void(TObject* Sender, TControl* Target, int X, int Y)>;

// A list of texts of which the operator chooses one. OnClick runs when the operator clicks an item or
// moves to another with a key, never for a row set by the program or by the list getting the focus.
class TListBox : public TControl {
public:
    explicit TListBox(TWinControl* parent);
    ~TListBox() override;
    TListBox(const TListBox&) = delete;
    TListBox& operator=(const TListBox&) = delete;
    const std::vector<std::string>& Items() const { return FItems; }
    void AddItem(const std::string& item);
    void ClearItems();
    // -1 = none. Setting it runs nothing.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // A double click on an item.
    TNotifyEvent OnDblClick;
    void DblClick();

    // Dragging the chosen entry out onto another control of the window, while OnEndDrag is set: a
    // press on an entry chooses it, a move of the platform's drag distance with the button held starts
    // the drag, the pointer shows crDrag over one of DragTargets and crNoDrop elsewhere, and the
    // release calls OnEndDrag with the target under it and the point in the target's coordinates, or
    // with no target. The list holds the mouse while its button is down, so the drag needs no drag
    // loop of the window system and goes the same way under every platform.
    std::vector<TControl*> DragTargets;
    TEndDragEvent OnEndDrag;

private:
    QListWidget* List() const;
    std::vector<std::string> FItems;
    std::unique_ptr<QObject> FDragFilter;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A text of several lines; lines are separated by CR LF as in the original's memo.
class TMemo : public TControl {
public:
    explicit TMemo(TWinControl* parent);
    std::string Text() const;
    void SetText(const std::string& text);
    // Characters the operator may type at most; 0 = no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int length);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle style);

private:
    QPlainTextEdit* Edit() const;
    void LimitLength();
    int FMaxLength = 0;
    TScrollStyle FScrollBars = ssNone;
};
