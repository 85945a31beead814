#include "contest/contesteditbase.h"

#include "core/responder.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <QWidget>

#include <algorithm>
#include <string>

TControl* NextFocusableInOrder(const std::vector<TControl*>& order, const TControl* from) {
    const auto canFocus = [](const TControl* c) { return c->Enabled() && c->Visible(); };
    const auto at = std::find(order.begin(), order.end(), from);
    if (at != order.end())
        for (auto it = at + 1; it != order.end(); ++it)
            if (canFocus(*it)) return *it;
    for (TControl* c : order)
        if (canFocus(c)) return c;
    return nullptr;
}

std::string QsoEditText(TkdEdit& edit) {
    std::string text;
    edit.GetValue(text);
    return text;
}

float QsoEditFrequency(TkdEdit& edit) {
    float value = 0;
    edit.GetValue(value);
    return value;
}

int TContestQsoEditBase::RowTop(int row) {
    return 36 + row * 28;
}

void TContestQsoEditBase::SetUpLabel(TLabel& label, const char* name, const std::string& caption, int left,
                                     int row, int width) {
    label.SetName(name);
    label.SetCaption(caption);
    label.SetBounds(left, RowTop(row) + 3, width, 16);
}

void TContestQsoEditBase::SetUpEdit(TkdEdit& edit, const char* name, int maxLength, int left, int row,
                                    int width) {
    edit.SetName(name);
    edit.SetMaxLength(maxLength);
    edit.SetBounds(left, RowTop(row), width, 21);
}

void TContestQsoEditBase::BindSharedHandlers(std::vector<TControl*> tabOrder,
                                             const TSharedControls& controls) {
    FTabOrder = std::move(tabOrder);
    FQslSent = &controls.QslSent;
    FQslRcvd = &controls.QslRcvd;
    FFrequency = &controls.Frequency;
    FClose = &controls.Close;
    for (size_t i = 1; i < FTabOrder.size(); ++i)
        QWidget::setTabOrder(FTabOrder[i - 1]->Handle(), FTabOrder[i]->Handle());
    for (TControl* control : FTabOrder)
        if (control != FClose) control->OnKeyDown = BindEvent(this, &TContestQsoEditBase::eCallKeyDown);
    // Enter on the button presses it rather than moving on.
    FClose->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
        if (Key != VK_RETURN) return;
        Key = 0;
        FClose->Click();
    };
    FClose->OnClick = BindEvent(this, &TContestQsoEditBase::BitBtn1Click);
    FQslSent->OnClick = BindEvent(this, &TContestQsoEditBase::eQSLwClick);
    FQslSent->OnEnter = BindEvent(this, &TContestQsoEditBase::eQSLwClick);
    FQslRcvd->OnChange = BindEvent(this, &TContestQsoEditBase::eqslrChange);
    FFrequency->OnExit = BindEvent(this, &TContestQsoEditBase::eFreqExit);
    OnKeyDown = BindEvent(this, &TContestQsoEditBase::FormKeyDown);
    OnClose = BindEvent(this, &TContestQsoEditBase::FormCloseQuery);
}

void TContestQsoEditBase::TakeUpperCase(std::initializer_list<TkdEdit*> edits) {
    for (TkdEdit* edit : edits)
        edit->OnKeyPress = [](TObject*, char& Key) { Key = UpperCaseDe(std::string(1, Key))[0]; };
}

TControl* TContestQsoEditBase::NextTabStop(const TControl* from) const {
    return NextFocusableInOrder(FTabOrder, from);
}

void TContestQsoEditBase::eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    if (TControl* next = NextTabStop(dynamic_cast<TControl*>(Sender))) next->SetFocus();
}

void TContestQsoEditBase::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    // Its exit event would not run when the dialog closes.
    if (FFrequency != nullptr && FFrequency->Focused()) eFreqExit(FFrequency);
    Key = 0;
    Close();
}

void TContestQsoEditBase::FormCloseQuery(TObject*, TCloseAction&) {
    // The caller takes the fields back however the dialog was closed.
    SetModalResult(mrOk);
}

void TContestQsoEditBase::BitBtn1Click(TObject*) {
    Close();
}

void TContestQsoEditBase::eQSLwClick(TObject*) {
    FQslSent->SetSelStart(0);
    FQslSent->SetSelLength(10);
}

void TContestQsoEditBase::eqslrChange(TObject*) {
    FQslRcvd->SetSelStart(0);
    FQslRcvd->SetSelLength(10);
}
