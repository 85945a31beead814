#include "platform/vcl/controls.h"

#include "platform/vcl/forms.h"
#include "platform/vcl/qtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

std::string TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

namespace {
bool FocusMovedByMouse = false;
} // namespace

bool FocusLastMovedByMouse() {
    return FocusMovedByMouse;
}

// Turns Qt's key, focus and mouse events of one control into its VCL events.
class TControlEvents final : public QObject {
public:
    TControlEvents(TControl* control, QObject* parent) : QObject(parent), Control(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return Key(watched, static_cast<QKeyEvent*>(event));
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            Focus(static_cast<QFocusEvent*>(event));
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return Mouse(static_cast<QMouseEvent*>(event));
        case QEvent::Enter:
        case QEvent::Leave:
            EnterLeave(watched, event->type() == QEvent::Enter);
            return false;
        default:
            return false;
        }
    }

private:
    // The character a key gives to OnKeyPress, or 0. Windows sends Backspace, Enter, Esc and Ctrl+letter
    // as characters, but neither Tab (it moves the focus) nor Delete.
    static char KeyChar(const QKeyEvent* event) {
        if (AltShortcut(event)) return 0;
        const QString text = event->text();
        if (text.size() != 1) return 0;
        const char16_t c = text[0].unicode();
        if (c == 0x7F || c == 0) return 0;
        if (c < 0x20 && (c > 27 || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) return 0;
        std::string byte = FromQt(text);
        return byte.size() == 1 ? byte[0] : 0;
    }

    // Alt with a key is a shortcut and types nothing, as Windows gives it no character. AltGr, which
    // Windows reports as Ctrl+Alt, still types.
    static bool AltShortcut(const QKeyEvent* event) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    }

    // Runs the VCL key events (the form's first when it previews keys), then lets the widget do what
    // the events left. The event goes no further: an unhandled key never reaches the parent's handlers.
    bool Key(QObject* watched, QKeyEvent* event) {
        TControl* control = Control;
        TForm* form = GetParentForm(control);
        TForm* preview =
            form && form != static_cast<TObject*>(control) && form->KeyPreview() ? form : nullptr;
        const unsigned modifiers = event->modifiers().toInt();

        uint16_t key = QtKeyToVirtualKey(event->key(), modifiers);
        const TShiftState shift = QtModifiersToShift(modifiers);
        bool keyGone = false;
        if (key != 0) {
            if (preview && preview->OnKeyDown) preview->OnKeyDown(preview, key, shift);
            if (key != 0) control->KeyDown(key, shift);
            keyGone = key == 0;
        }
        // The widget would type the letter of an Alt shortcut.
        if (AltShortcut(event) && !event->text().isEmpty() && event->text()[0].isPrint()) keyGone = true;
        const char original = KeyChar(event);
        char ch = original;
        if (ch != 0) {
            if (preview && preview->OnKeyPress) preview->OnKeyPress(preview, ch);
            if (ch != 0 && control->OnKeyPress) control->OnKeyPress(control, ch);
            // Like Windows, a character key is decided by OnKeyPress alone.
            keyGone = ch == 0;
        }
        if (!keyGone) {
            if (ch != original) {
                QKeyEvent changed(event->type(), event->key(), event->modifiers(), ToQt(std::string(1, ch)),
                                  event->isAutoRepeat(), event->count());
                watched->event(&changed);
            } else {
                watched->event(event);
            }
        }
        event->accept();
        return true;
    }

    void Focus(QFocusEvent* event) {
        // Switching to another application or opening a menu is no change of the active control.
        if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
        FocusMovedByMouse = event->reason() == Qt::MouseFocusReason;
        if (!Control->Parent()) return;
        const TNotifyEvent& handler = event->type() == QEvent::FocusIn ? Control->OnEnter : Control->OnExit;
        if (handler) handler(Control);
    }

    bool Mouse(QMouseEvent* event) {
        if (!Control->FMouseClicks || event->button() != Qt::LeftButton) return false;
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (Control->OnDblClick) Control->OnDblClick(Control);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            Control->Handle()->rect().contains(event->position().toPoint()))
            Control->Click();
        return true;
    }

    // An inner widget (the edit field of a combo box) lies within the control: entering it is no
    // new entering of the control.
    void EnterLeave(QObject* watched, bool enter) {
        if (watched != Control->Handle()) return;
        const TNotifyEvent& handler = enter ? Control->OnMouseEnter : Control->OnMouseLeave;
        if (handler) handler(Control);
    }

    TControl* Control;
};

TControl::TControl(TWinControl* parent, QWidget* widget) : FParent(parent), FWidget(widget) {
    // The widget may go first when its parent's widget is deleted before this object.
    QObject::connect(widget, &QObject::destroyed, [this] { FWidget = nullptr; });
    FEvents = new TControlEvents(this, widget);
    widget->installEventFilter(FEvents);
    if (parent) {
        widget->setParent(parent->ClientHandle());
        // A child created after its parent was shown stays hidden unless shown itself.
        widget->show();
        FFont.Follow(&parent->Font());
        FForm = GetParentForm(parent);
        if (FForm) FForm->FComponents.push_back(this);
    } else {
        FVisible = false;
    }
    FFont.OnChange = [this] {
        if (!FWidget) return;
        FWidget->setFont(FFont.Following() ? QFont() : FFont.ToQFont());
        ApplyColours();
    };
}

TControl::~TControl() {
    if (FForm) std::erase(FForm->FComponents, this);
    if (!FWidget) return;
    // No handler may run for a control half destroyed (a focused widget gets a last focus-out).
    FWidget->removeEventFilter(FEvents);
    FWidget->disconnect();
    delete FWidget;
}

int TControl::Left() const {
    return FWidget->x();
}
int TControl::Top() const {
    return FWidget->y();
}
int TControl::Width() const {
    return FWidget->width();
}
int TControl::Height() const {
    return FWidget->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    FWidget->setGeometry(left, top, width, height);
}

// The control's own Enabled property, whatever its parent's.
bool TControl::Enabled() const {
    return !FWidget->testAttribute(Qt::WA_ForceDisabled);
}
void TControl::SetEnabled(bool enabled) {
    FWidget->setEnabled(enabled);
}

bool TControl::Visible() const {
    return FVisible;
}

void TControl::SetVisible(bool visible) {
    FVisible = visible;
    FWidget->setVisible(visible);
}

bool TControl::Focused() const {
    return FWidget->hasFocus();
}
void TControl::SetFocus() {
    FWidget->setFocus(Qt::OtherFocusReason);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

bool TControl::Showing() const {
    return FWidget && FWidget->isVisible();
}

TColor TControl::Color() const {
    if (FParentColor && FParent) return FParent->Color();
    return FColor;
}

void TControl::SetColor(TColor color) {
    FColor = color;
    FParentColor = false;
    ApplyColours();
}

void TControl::SetParentColor(bool parentColor) {
    if (parentColor == FParentColor) return;
    if (!parentColor) FColor = Color();
    FParentColor = parentColor;
    ApplyColours();
}

void TControl::SetParentFont(bool parentFont) {
    FFont.Follow(parentFont && FParent ? &FParent->Font() : nullptr);
}

// Only the roles a control sets itself go into its palette; the rest follow the parent in Qt too.
void TControl::ApplyColours() {
    if (!FWidget) return;
    QPalette palette;
    if (!FParentColor) {
        const QColor colour = ColorToQColor(FColor);
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Base, colour);
        palette.setColor(QPalette::Button, colour);
    }
    if (!FFont.Following()) {
        // Not for the disabled group: a disabled control keeps the greyed text of the platform, as
        // Windows draws it whatever the font's colour; the window's own colour would make every
        // disabled button on it look enabled.
        const QColor text = ColorToQColor(FFont.Color());
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (const QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, text);
    }
    FWidget->setPalette(palette);
    FWidget->setAutoFillBackground(!FParentColor);
    FWidget->update();
}

void TControl::WatchWidget(QWidget* inner) {
    inner->removeEventFilter(FEvents);
    inner->installEventFilter(FEvents);
}

void TControl::Invalidate() {
    if (FWidget) FWidget->update();
}

void TControl::Repaint() {
    if (FWidget) FWidget->repaint();
}

TForm* GetParentForm(const TControl* control) {
    while (control && control->Parent())
        control = control->Parent();
    return dynamic_cast<TForm*>(const_cast<TControl*>(control));
}

class TPanelWidget final : public QFrame {
public:
    TPanelWidget() { setFrameStyle(QFrame::Panel | QFrame::Raised); }
    // Set once the panel is constructed: the widget may get events while the panel is still being built.
    TPanel* Panel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (!Panel || Panel->Caption().empty()) return;
        QPainter painter(this);
        painter.drawText(contentsRect(), Qt::AlignCenter, CaptionToQt(Panel->Caption()));
    }
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        if (Panel) Panel->Resized();
    }
};

TLabel::TLabel(TWinControl* parent) : TControl(parent, new QLabel) {
    Label()->setTextFormat(Qt::PlainText);
    SetMouseClicks(true);
}

void TLabel::SetTransparent(bool transparent) {
    if (transparent == FTransparent) return;
    FTransparent = transparent;
    ApplyColours();
}

void TLabel::ApplyColours() {
    TControl::ApplyColours();
    if (FTransparent && Handle()) Handle()->setAutoFillBackground(false);
}

QLabel* TLabel::Label() const {
    return static_cast<QLabel*>(Handle());
}

void TLabel::SetCaption(const std::string& caption) {
    FCaption = caption;
    Label()->setText(CaptionToQt(caption));
}

namespace {

// Qt selects an edit's text only when Tab brings the focus; an auto-select edit selects it whatever the
// way in. A click places the caret when it is pressed, so the text is selected when it is released.
class TLineEditWidget final : public QLineEdit {
public:
    bool AutoSelect = false;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        FClickedIn = false;
        // Coming back to the window or out of a menu is no entering of the field.
        if (!AutoSelect || event->reason() == Qt::ActiveWindowFocusReason ||
            event->reason() == Qt::PopupFocusReason)
            return;
        if (event->reason() == Qt::MouseFocusReason)
            FClickedIn = true;
        else
            selectAll();
    }
    void focusOutEvent(QFocusEvent* event) override {
        FClickedIn = false;
        QLineEdit::focusOutEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLineEdit::mouseReleaseEvent(event);
        if (!FClickedIn || event->button() != Qt::LeftButton) return;
        FClickedIn = false;
        selectAll();
    }

private:
    bool FClickedIn = false;
};

} // namespace

TEdit::TEdit(TWinControl* parent) : TControl(parent, new TLineEditWidget) {
    SetOwnColor(clWindow);
    Edit()->setMaxLength(32767);
    QObject::connect(Edit(), &QLineEdit::textChanged, [this] { Change(); });
}

void TEdit::Change() {
    if (OnChange) OnChange(this);
}

QLineEdit* TEdit::Edit() const {
    return static_cast<QLineEdit*>(Handle());
}
std::string TEdit::Text() const {
    return FromQt(Edit()->text());
}
void TEdit::SetText(const std::string& text) {
    const QString qtext = ToQt(text);
    if (Edit()->text() != qtext) Edit()->setText(qtext);
}

int TEdit::SelStart() const {
    return Edit()->hasSelectedText() ? Edit()->selectionStart() : Edit()->cursorPosition();
}
int TEdit::SelLength() const {
    return static_cast<int>(Edit()->selectedText().size());
}
void TEdit::SetSelStart(int start) {
    Edit()->setCursorPosition(start);
}
// The selection runs from SelStart; the caret goes to its end.
void TEdit::SetSelLength(int length) {
    Edit()->setSelection(SelStart(), length);
}
void TEdit::SelectAll() {
    Edit()->selectAll();
}
void TEdit::SetAutoSelect(bool on) {
    static_cast<TLineEditWidget*>(Edit())->AutoSelect = on;
}
int TEdit::MaxLength() const {
    return Edit()->maxLength() == 32767 ? 0 : Edit()->maxLength();
}
void TEdit::SetMaxLength(int length) {
    Edit()->setMaxLength(length > 0 ? length : 32767);
}

TButton::TButton(TWinControl* parent) : TControl(parent, new QPushButton) {
    // Windows buttons take no default role from the focus.
    Button()->setAutoDefault(false);
    QObject::connect(Button(), &QPushButton::clicked, [this] { TButton::Click(); });
}

QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Handle());
}
std::string TButton::Caption() const {
    return FromQt(Button()->text());
}
void TButton::SetCaption(const std::string& caption) {
    Button()->setText(ToQt(caption));
}

void TButton::Click() {
    if (TForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    TControl::Click();
}

TCheckBox::TCheckBox(TWinControl* parent) : TControl(parent, new QCheckBox) {
    QObject::connect(Box(), &QCheckBox::toggled, [this] { TControl::Click(); });
}

QCheckBox* TCheckBox::Box() const {
    return static_cast<QCheckBox*>(Handle());
}
std::string TCheckBox::Caption() const {
    return FromQt(Box()->text());
}
void TCheckBox::SetCaption(const std::string& caption) {
    Box()->setText(ToQt(caption));
}
bool TCheckBox::Checked() const {
    return Box()->isChecked();
}
void TCheckBox::SetChecked(bool checked) {
    Box()->setChecked(checked);
}

TPanel::TPanel(TWinControl* parent) : TWinControl(parent, new TPanelWidget) {
    static_cast<TPanelWidget*>(Handle())->Panel = this;
    SetMouseClicks(true);
    FReportedWidth = Width();
    FReportedHeight = Height();
}

// Qt holds back the resize event of a widget not on screen until it is shown; the panel's owner
// lays out its controls at once.
void TPanel::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    Resized();
}

void TPanel::Resized() {
    if (!Handle() || (Width() == FReportedWidth && Height() == FReportedHeight)) return;
    FReportedWidth = Width();
    FReportedHeight = Height();
    if (OnResize) OnResize(this);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
    FBevelOuter = bevel;
    auto* frame = static_cast<QFrame*>(Handle());
    switch (bevel) {
    case bvNone:
        frame->setFrameStyle(QFrame::NoFrame);
        break;
    case bvLowered:
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case bvRaised:
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
}

TComboBox::TComboBox(TWinControl* parent) : TControl(parent, new QComboBox) {
    SetOwnColor(clWindow);
    SetStyle(csDropDown);
    QObject::connect(Box(), &QComboBox::editTextChanged, [this] {
        if (FStyle != csDropDownList) Change();
    });
    QObject::connect(Box(), &QComboBox::activated, [this] {
        if (FStyle == csDropDownList) Change();
    });
}

QComboBox* TComboBox::Box() const {
    return static_cast<QComboBox*>(Handle());
}

void TComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    FStyle = style;
    const bool editable = style != csDropDownList;
    const QString text = Box()->currentText();
    Box()->setEditable(editable);
    if (editable) {
        // The program completes by its own rules; Qt's completion and item insertion stay off.
        Box()->setCompleter(nullptr);
        Box()->setInsertPolicy(QComboBox::NoInsert);
        Box()->setEditText(text);
        WatchWidget(Box()->lineEdit());
    }
    ApplyColours();
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    const QString text = Box()->currentText();
    FItems = items;
    QSignalBlocker block(Box());
    Box()->clear();
    for (const std::string& item : items)
        Box()->addItem(ToQt(item));
    if (FStyle != csDropDownList) {
        Box()->setCurrentIndex(-1);
        Box()->setEditText(text);
    } else {
        Box()->setCurrentIndex(-1);
    }
}

void TComboBox::AddItem(const std::string& item) {
    FItems.push_back(item);
    const QString text = Box()->currentText();
    QSignalBlocker block(Box());
    Box()->addItem(ToQt(item));
    if (FStyle != csDropDownList) Box()->setEditText(text);
}

void TComboBox::ClearItems() {
    SetItems({});
}

int TComboBox::ItemIndex() const {
    if (FStyle != csDropDownList) {
        // An editable box has the item whose text stands in the field.
        const std::string text = Text();
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i] == text) return static_cast<int>(i);
        return -1;
    }
    return Box()->currentIndex();
}

void TComboBox::SetItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(FItems.size())) index = -1;
    QSignalBlocker block(Box());
    Box()->setCurrentIndex(index);
    if (FStyle != csDropDownList) Box()->setEditText(index < 0 ? QString() : ToQt(FItems[index]));
}

std::string TComboBox::Text() const {
    return FromQt(Box()->currentText());
}

void TComboBox::SetText(const std::string& text) {
    if (FStyle == csDropDownList) {
        int index = -1;
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i] == text) index = static_cast<int>(i);
        SetItemIndex(index);
        return;
    }
    const QString qtext = ToQt(text);
    if (Box()->currentText() != qtext) Box()->setEditText(qtext);
}

int TComboBox::SelStart() const {
    const QLineEdit* edit = Box()->lineEdit();
    if (!edit) return 0;
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}
int TComboBox::SelLength() const {
    const QLineEdit* edit = Box()->lineEdit();
    return edit ? static_cast<int>(edit->selectedText().size()) : 0;
}
void TComboBox::SetSelStart(int start) {
    if (QLineEdit* edit = Box()->lineEdit()) edit->setCursorPosition(start);
}
void TComboBox::SetSelLength(int length) {
    if (QLineEdit* edit = Box()->lineEdit()) edit->setSelection(SelStart(), length);
}

void TComboBox::ApplyColours() {
    TControl::ApplyColours();
    // The palette of an editable box does not reach its edit field by itself.
    if (QLineEdit* edit = Box()->lineEdit()) edit->setPalette(Box()->palette());
}

void TPanel::SetCaption(const std::string& caption) {
    FCaption = caption;
    Handle()->update();
}
