#include "platform/vcl/lists.h"

#include "platform/vcl/qtext.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

// The list widget of a list box. OnClick follows the operator's choice only: a click on an item or a
// key that moves the current item. Qt also makes a row current when the list merely gets the focus,
// and the program sets rows; neither is a choice.
class TListBoxWidget final : public QListWidget {
public:
    explicit TListBoxWidget(TListBox* box) : Box(box) {
        connect(this, &QListWidget::itemClicked, [this] { Box->Click(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before && currentRow() >= 0) Box->Click();
    }

private:
    TListBox* Box;
};

} // namespace

TListBox::TListBox(TWinControl* parent) : TControl(parent, new TListBoxWidget(this)) {
    SetOwnColor(clWindow);
    QObject::connect(List(), &QListWidget::itemDoubleClicked, [this] { DblClick(); });
}

QListWidget* TListBox::List() const {
    return static_cast<QListWidget*>(Handle());
}

void TListBox::AddItem(const std::string& item) {
    FItems.push_back(item);
    QSignalBlocker block(List());
    List()->addItem(ToQt(item));
}

void TListBox::ClearItems() {
    FItems.clear();
    QSignalBlocker block(List());
    List()->clear();
}

int TListBox::ItemIndex() const {
    return List()->currentRow();
}

void TListBox::SetItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(FItems.size())) index = -1;
    QSignalBlocker block(List());
    List()->setCurrentRow(index);
}

void TListBox::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

TMemo::TMemo(TWinControl* parent) : TControl(parent, new QPlainTextEdit) {
    SetOwnColor(clWindow);
    Edit()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    SetScrollBars(ssNone);
    QObject::connect(Edit(), &QPlainTextEdit::textChanged, [this] { LimitLength(); });
}

QPlainTextEdit* TMemo::Edit() const {
    return static_cast<QPlainTextEdit*>(Handle());
}

std::string TMemo::Text() const {
    std::string out;
    for (char c : FromQt(Edit()->toPlainText())) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void TMemo::SetText(const std::string& text) {
    std::string plain;
    for (char c : text)
        if (c != '\r') plain += c;
    Edit()->setPlainText(ToQt(plain));
}

void TMemo::SetMaxLength(int length) {
    FMaxLength = length < 0 ? 0 : length;
    LimitLength();
}

void TMemo::SetScrollBars(TScrollStyle style) {
    FScrollBars = style;
    const bool h = style == ssHorizontal || style == ssBoth;
    const bool v = style == ssVertical || style == ssBoth;
    Edit()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    Edit()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // With a horizontal scroll bar the lines are not wrapped, as in the original.
    Edit()->setLineWrapMode(h ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TMemo::LimitLength() {
    if (FMaxLength == 0) return;
    // Line breaks count as two characters (CR LF), as the stored text has them.
    const std::string text = Text();
    if (static_cast<int>(text.size()) <= FMaxLength) return;
    std::string cut = text.substr(0, static_cast<size_t>(FMaxLength));
    if (!cut.empty() && cut.back() == '\r') cut.pop_back();
    QSignalBlocker block(Edit());
    SetText(cut);
    Edit()->moveCursor(QTextCursor::End);
}
