// Radio buttons, the radio group, the track bar, the check list box, and the two small standard
// dialogs that ask for a text and for a directory.
#pragma once

#include "platform/vcl/controls.h"

#include <string>
#include <vector>

class QListWidget;
class QRadioButton;
class QSlider;
class TRadioGroupWidget;

// A radio button. The radio buttons of one parent exclude each other: checking one unchecks the rest.
class TRadioButton : public TControl {
public:
    explicit TRadioButton(TWinControl* parent);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Checked() const;
    // Checking runs OnClick, also when done by the program; unchecking runs nothing.
    void SetChecked(bool checked);

private:
    QRadioButton* Button() const;
};

// A frame with a caption and a column (or several) of radio buttons, one per item; ItemIndex is the
// checked one.
class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TWinControl* parent);
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    // Setting the items unchecks every button (ItemIndex -1).
    const std::vector<std::string>& Items() const { return FItems; }
    void SetItems(const std::vector<std::string>& items);
    // -1 = none. An index outside the items is -1.
    int ItemIndex() const { return FItemIndex; }
    // A change of the checked item runs OnClick, also when made by the program.
    void SetItemIndex(int index);
    // The buttons fill the columns top to bottom, left column first.
    int Columns() const { return FColumns; }
    void SetColumns(int columns);
    void SetBounds(int left, int top, int width, int height) override;
    // The radio button of an item, for tests and for the rare window that disables one item.
    QRadioButton* ButtonHandle(int index) const;

private:
    friend class TRadioGroupWidget;
    void ArrangeButtons();
    void ButtonToggled(int index, bool checked);
    TRadioGroupWidget* Group() const;
    std::string FCaption;
    std::vector<std::string> FItems;
    std::vector<QRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};

enum TTrackBarOrientation { trHorizontal, trVertical };

// A slider over Min..Max with tick marks every Frequency steps.
class TTrackBar : public TControl {
public:
    explicit TTrackBar(TWinControl* parent);
    int Min() const;
    int Max() const;
    int Position() const;
    void SetMin(int value);
    void SetMax(int value);
    // Kept within Min..Max. A change runs OnChange, also when made by the program.
    void SetPosition(int value);
    int Frequency() const;
    void SetFrequency(int frequency);
    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation orientation);
    // What the arrow keys and Page Up/Down move.
    int LineSize() const;
    int PageSize() const;
    void SetLineSize(int size);
    void SetPageSize(int size);
    TNotifyEvent OnChange;

private:
    QSlider* Slider() const;
    TTrackBarOrientation FOrientation = trHorizontal;
};

// A list whose items each carry a check box.
class TCheckListBox : public TControl {
public:
    explicit TCheckListBox(TWinControl* parent);
    const std::vector<std::string>& Items() const { return FItems; }
    // Setting the items unchecks them all.
    void SetItems(const std::vector<std::string>& items);
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);

private:
    QListWidget* List() const;
    std::vector<std::string> FItems;
};

// The input box: a caption, a prompt and one line of text. Like every dialog it runs through the
// responder (as the modal window "TInputQuery", its Caption as the request's caption), so tests answer
// it in their script and set Value through Active.
class TInputQuery {
public:
    std::string Caption;
    std::string Prompt;
    // The text shown at the start and, after OK, the text entered.
    std::string Value;
    // True when the operator confirmed; a cancelled box leaves Value as it was.
    bool Execute();
    // The box being shown, or nullptr.
    static inline TInputQuery* Active = nullptr;
};

// The directory chooser, which can also create a missing directory. It runs through the responder as
// the modal window "TSelectDirectoryDialog"; tests set Directory through Active.
class TSelectDirectoryDialog {
public:
    std::string Caption;
    // The directory shown at the start and, after OK, the one chosen (Windows-1252, no trailing '/').
    std::string Directory;
    bool Execute();
    static inline TSelectDirectoryDialog* Active = nullptr;
};
