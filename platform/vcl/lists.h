// A list box and a multi-line edit.
#pragma once

#include "platform/vcl/controls.h"

#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;

// A list of texts of which the operator chooses one. OnClick runs when the operator clicks an item or
// moves to another with a key, never for a row set by the program or by the list getting the focus.
class TListBox : public TControl {
public:
    explicit TListBox(TWinControl* parent);
    const std::vector<std::string>& Items() const { return FItems; }
    void AddItem(const std::string& item);
    void ClearItems();
    // -1 = none. Setting it runs nothing.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // A double click on an item.
    TNotifyEvent OnDblClick;
    void DblClick();

private:
    QListWidget* List() const;
    std::vector<std::string> FItems;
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
