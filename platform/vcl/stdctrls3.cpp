/*
 * Wraps Qt widgets as controls: setters push values into the widget, and state such as a check
 * mark or a slider position is read back from it. Qt signals return through lambdas that run the
 * owner's handlers. The radio group keeps its own index beside the state of its buttons and uses
 * FUpdating to tell its own changes from the operator's. The two dialogs hand a request to
 * Responder() and settle their result after Modal returns.
 */
#include "platform/vcl/stdctrls3.h"

#include "core/responder.h"
#include "platform/vcl/qtext.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QListWidget>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSlider>

#include <algorithm>

TRadioButton::TRadioButton(TWinControl* parent) : TControl(parent, new QRadioButton) {
    QObject::connect(Button(), &QRadioButton::toggled, [this](bool checked) {
        // Qt also reports the button that loses its mark; only the one gaining it counts as a
        // click.
        if (checked) TControl::Click();
    });
}

QRadioButton* TRadioButton::Button() const {
    return static_cast<QRadioButton*>(Handle());
}
std::string TRadioButton::Caption() const {
    return FromQt(Button()->text());
}
void TRadioButton::SetCaption(const std::string& caption) {
    Button()->setText(CaptionToQt(caption));
}
bool TRadioButton::Checked() const {
    return Button()->isChecked();
}
void TRadioButton::SetChecked(bool checked) {
    if (checked) {
        Button()->setChecked(true);
        return;
    }
    // Qt keeps one button of an exclusive set checked; unchecking the last one needs the rule lifted.
    Button()->setAutoExclusive(false);
    Button()->setChecked(false);
    // Without this the button would no longer take part in the exclusion when it is checked next.
    Button()->setAutoExclusive(true);
}

// The frame behind TRadioGroup, which passes Qt's resizes on to the button layout. Group stays
// null until the constructor of TRadioGroup sets it, and a resize before that arranges nothing.
class TRadioGroupWidget final : public QGroupBox {
public:
    TRadioGroup* Group = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QGroupBox::resizeEvent(event);
        if (Group) Group->ArrangeButtons();
    }
};

TRadioGroup::TRadioGroup(TWinControl* parent) : TWinControl(parent, new TRadioGroupWidget) {
    Group()->Group = this;
}

TRadioGroupWidget* TRadioGroup::Group() const {
    return static_cast<TRadioGroupWidget*>(Handle());
}

void TRadioGroup::SetCaption(const std::string& caption) {
    FCaption = caption;
    Group()->setTitle(CaptionToQt(caption));
}

// Rebuilds the buttons from scratch. FUpdating covers the whole exchange, so OnClick does not run
// even though the index falls back to -1.
void TRadioGroup::SetItems(const std::vector<std::string>& items) {
    FUpdating = true;
    for (QRadioButton* button : FButtons)
        delete button;
    FButtons.clear();
    FItems = items;
    FItemIndex = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        // The frame is the Qt parent and would delete the button with itself; FButtons only points
        // to it, and the loop above deletes early.
        auto* button = new QRadioButton(CaptionToQt(items[i]), Group());
        const int index = static_cast<int>(i);
        // The captured index stays right because the buttons are replaced as a whole, never
        // singly.
        QObject::connect(button, &QRadioButton::toggled,
                         [this, index](bool checked) { ButtonToggled(index, checked); });
        // Qt keeps a child hidden when it is added to a parent already on screen, until it is
        // shown explicitly.
        button->show();
        FButtons.push_back(button);
    }
    FUpdating = false;
    ArrangeButtons();
}

QRadioButton* TRadioGroup::ButtonHandle(int index) const {
    return index >= 0 && index < static_cast<int>(FButtons.size()) ? FButtons[index] : nullptr;
}

// Handles the operator's choice. One change toggles two buttons, the old one off and the new one
// on; only the second gets past the test, so OnClick runs once.
void TRadioGroup::ButtonToggled(int index, bool checked) {
    if (FUpdating || !checked || index == FItemIndex) return;
    FItemIndex = index;
    if (OnClick) OnClick(this);
}

// Sets the buttons silently under FUpdating, then stores the index and runs OnClick itself. The
// handler therefore sees the new ItemIndex, and going to -1 is reported like any other change.
void TRadioGroup::SetItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(FButtons.size())) index = -1;
    if (index == FItemIndex) return;
    FUpdating = true;
    if (index >= 0) {
        FButtons[index]->setChecked(true);
    } else {
        for (QRadioButton* button : FButtons) {
            // An exclusive set refuses to lose its last mark, so the rule is lifted around each
            // unchecking.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    FUpdating = false;
    FItemIndex = index;
    if (OnClick) OnClick(this);
}

void TRadioGroup::SetColumns(int columns) {
    // ArrangeButtons divides by the number of columns, so it must not fall below 1.
    FColumns = std::max(1, columns);
    ArrangeButtons();
}

void TRadioGroup::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    // Qt holds back the resize event of a hidden widget until it is shown; arranging here places
    // the buttons at once.
    ArrangeButtons();
}

// Like Windows: the rows share the height below the caption evenly, the columns the width.
void TRadioGroup::ArrangeButtons() {
    if (FButtons.empty() || !Handle()) return;
    const int count = static_cast<int>(FButtons.size());
    // Rounds up: 7 buttons in 3 columns need (7 + 2) / 3 = 3 rows. Button 5 then lands in column 5
    // / 3 = 1, row 5 % 3 = 2.
    const int rows = (count + FColumns - 1) / FColumns;
    const int captionHeight = Group()->fontMetrics().height();
    const int left = 8;
    const int top = captionHeight + 2;
    const int innerWidth = std::max(1, Width() - left - 4);
    const int innerHeight = std::max(1, Height() - top - 4);
    const int columnWidth = innerWidth / FColumns;
    const int rowHeight = std::max(1, innerHeight / rows);
    const int buttonHeight = std::min(rowHeight, std::max(captionHeight + 4, 17));
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        // With a caption height of 15, a frame 100 high and 3 rows, top is 17 and rowHeight is 79
        // / 3 = 26. A button is 19 high and sits 3 below the top of its row, so row 2 starts at 17
        // + 52 + 3 = 72.
        FButtons[i]->setGeometry(left + column * columnWidth,
                                 top + row * rowHeight + (rowHeight - buttonHeight) / 2, columnWidth - 2,
                                 buttonHeight);
    }
}

TTrackBar::TTrackBar(TWinControl* parent) : TControl(parent, new QSlider(Qt::Horizontal)) {
    Slider()->setRange(0, 10);
    Slider()->setTickPosition(QSlider::TicksBelow);
    Slider()->setTickInterval(1);
    Slider()->setPageStep(2);
    // This also fires when a new limit pushes the position: at position 2, SetMin(5) moves the
    // slider to 5 and runs OnChange.
    QObject::connect(Slider(), &QSlider::valueChanged, [this] {
        if (OnChange) OnChange(this);
    });
}

QSlider* TTrackBar::Slider() const {
    return static_cast<QSlider*>(Handle());
}
int TTrackBar::Min() const {
    return Slider()->minimum();
}
int TTrackBar::Max() const {
    return Slider()->maximum();
}
int TTrackBar::Position() const {
    return Slider()->value();
}
void TTrackBar::SetMin(int value) {
    Slider()->setMinimum(value);
}
void TTrackBar::SetMax(int value) {
    Slider()->setMaximum(value);
}
void TTrackBar::SetPosition(int value) {
    Slider()->setValue(value);
}
int TTrackBar::Frequency() const {
    return Slider()->tickInterval();
}
void TTrackBar::SetFrequency(int frequency) {
    Slider()->setTickInterval(frequency);
}
void TTrackBar::SetOrientation(TTrackBarOrientation orientation) {
    FOrientation = orientation;
    Slider()->setOrientation(orientation == trHorizontal ? Qt::Horizontal : Qt::Vertical);
}
int TTrackBar::LineSize() const {
    return Slider()->singleStep();
}
int TTrackBar::PageSize() const {
    return Slider()->pageStep();
}
void TTrackBar::SetLineSize(int size) {
    Slider()->setSingleStep(size);
}
void TTrackBar::SetPageSize(int size) {
    Slider()->setPageStep(size);
}

TCheckListBox::TCheckListBox(TWinControl* parent) : TControl(parent, new QListWidget) {
    SetOwnColor(clWindow);
}

QListWidget* TCheckListBox::List() const {
    return static_cast<QListWidget*>(Handle());
}

void TCheckListBox::SetItems(const std::vector<std::string>& items) {
    FItems = items;
    List()->clear();
    for (const std::string& text : items) {
        // Passing the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(ToQt(text), List());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state, so one is set even for the
        // unchecked start.
        item->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBox::Checked(int index) const {
    // item() gives null for an index outside the list, which reads as unchecked here and is
    // ignored in SetChecked.
    const QListWidgetItem* item = List()->item(index);
    return item && item->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int index, bool checked) {
    if (QListWidgetItem* item = List()->item(index))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Shows the box through the responder. Active points to this object only while Modal runs and is
// then put back, so a box opened from within another leaves the outer one active again.
bool TInputQuery::Execute() {
    TInputQuery* previous = Active;
    Active = this;
    std::string entered = Value;
    TModalRequest request;
    request.FormName = "TInputQuery";
    request.Caption = Caption;
    request.Execute = [this, &entered] {
        bool ok = false;
        const QString text =
            QInputDialog::getText(nullptr, ToQt(Caption), ToQt(Prompt), QLineEdit::Normal, ToQt(Value), &ok);
        // Both returns are cast to int because a lambda without a stated return type needs them to
        // agree.
        if (!ok) return static_cast<int>(mrCancel);
        entered = FromQt(text);
        return static_cast<int>(mrOk);
    };
    // A scripted answer writes Value itself.
    const std::string before = Value;
    const bool ok = Responder().Modal(request) == mrOk;
    Active = previous;
    if (!ok) {
        // Undoes whatever a script wrote into Value before it cancelled.
        Value = before;
        return false;
    }
    // From "A", typing "B" leaves Value equal to before, so entered is taken over. A script that
    // wrote "C" has changed Value already, and "C" stays.
    if (Value == before) Value = entered;
    return true;
}

// Follows the same scheme as TInputQuery::Execute, with Directory in place of Value.
bool TSelectDirectoryDialog::Execute() {
    TSelectDirectoryDialog* previous = Active;
    Active = this;
    const std::string before = Directory;
    std::string chosen = Directory;
    TModalRequest request;
    request.FormName = "TSelectDirectoryDialog";
    request.Caption = Caption;
    request.Execute = [this, &chosen] {
        const QString dir = QFileDialog::getExistingDirectory(nullptr, ToQt(Caption), ToQt(Directory));
        // Qt reports a cancelled chooser as an empty string.
        if (dir.isEmpty()) return static_cast<int>(mrCancel);
        chosen = FromQt(QDir::cleanPath(dir));
        return static_cast<int>(mrOk);
    };
    const bool ok = Responder().Modal(request) == mrOk;
    Active = previous;
    if (!ok) {
        Directory = before;
        return false;
    }
    if (Directory == before) Directory = chosen;
    return true;
}
