/*
 * Supplies what the dialogs for editing a logged QSO share: placing the common controls in rows,
 * moving between fields and closing. A derived dialog calls SetUpSharedControls, adds its own
 * controls and then hands the whole list to BindSharedHandlers, which keeps it as the order for
 * both Tab and Enter. Esc reaches FormKeyDown through the key preview, Enter goes to the handler
 * of the focused control. Esc and the button both end in Close, whose event sets the modal result.
 */
#include "contest/contesteditbase.h"

#include "core/responder.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <QWidget>

#include <algorithm>
#include <string>

// Searches behind from first and then wraps to the start. With A, B disabled and C, A leads to C
// and C leads back to A. A control that is null or not in the list leads to the first usable one,
// a sole usable control leads to itself, and nullptr means that none can take the focus.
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
    // Starts at 0 so that the result is defined even if GetValue stores nothing.
    float value = 0;
    edit.GetValue(value);
    return value;
}

int TContestQsoEditBase::RowTop(int row) {
    // A pitch of 28 leaves 7 pixels between fields 21 high: row 0 is at 36, below the number
    // label, and row 3 at 36 + 84 = 120.
    return 36 + row * 28;
}

void TContestQsoEditBase::SetUpLabel(TLabel& label, const char* name, const std::string& caption, int left,
                                     int row, int width) {
    label.SetName(name);
    label.SetCaption(caption);
    // Three pixels lower than the field, so that a caption 16 high sits about midway beside a
    // field of 21.
    label.SetBounds(left, RowTop(row) + 3, width, 16);
}

void TContestQsoEditBase::SetUpEdit(TkdEdit& edit, const char* name, int maxLength, int left, int row,
                                    int width) {
    edit.SetName(name);
    edit.SetMaxLength(maxLength);
    edit.SetBounds(left, RowTop(row), width, 21);
}

void TContestQsoEditBase::SetUpSharedControls(const TSharedLayout& layout) {
    SetName(layout.Name);
    SetCaption("QSO \xE4ndern");
    SetClientSize(layout.Width, layout.Height);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);

    lnummer.SetName("lnummer");
    lnummer.SetBounds(layout.LabelLeft, 10, 200, 16);
    lnummer.Font().SetStyle(fsBold);
    // Rows below the call count from here, which lets a dialog choose how many report rows it puts
    // in between. With 3, the date is in row 4, the QSL fields in 5, name in 6, QTH in 7,
    // frequency in 8 and the button in 9.
    const int row = layout.ModeRow;
    // Each caption beside its field, in the left or the right column.
    const struct {
        TLabel* Label;
        const char* LabelName;
        const char* Caption;
        TkdEdit* Edit; // nullptr: the caption only
        const char* EditName;
        int MaxLength, Row, Width;
        bool Right;
    } rows[] = {
        {&lcall, "lcall", "Call", &eCall, "eCall", 14, 0, 120, false},
        {&lmode, "lmode", "Mode", nullptr, "", 0, row, 0, false},
        {&lband, "lband", "Band", nullptr, "", 0, row, 0, true},
        {&ldatum, "ldatum", layout.DateCaption, &eDatum, "eDatum", 10, row + 1, 100, false},
        {&lzeit, "lzeit", "Zeit", &ezeit, "ezeit", 14, row + 1, 80, true},
        {&lQSLw, "lQSLw", "&QSL s", &eQSLw, "eQSLw", 1, row + 2, 30, false},
        {&lMulti, "lMulti", layout.MultiCaption, &eMulti, "eMulti", 6, row + 2, 80, true},
        {&lname, "lname", "Name", &eName, "eName", 25, row + 3, 220, false},
        {&lqth, "lqth", "QTH", &eQTH, "eQTH", 25, row + 4, 220, false},
    };
    for (const auto& r : rows) {
        SetUpLabel(*r.Label, r.LabelName, r.Caption, r.Right ? layout.RightLabelLeft : layout.LabelLeft,
                   r.Row, r.Right ? layout.RightLabelWidth : layout.LabelWidth);
        // Mode and band have no edit: comboband is placed below, the mode field is left to the
        // derived dialog.
        if (r.Edit != nullptr)
            SetUpEdit(*r.Edit, r.EditName, r.MaxLength, r.Right ? layout.RightFieldLeft : layout.FieldLeft,
                      r.Row, r.Width);
    }
    comboband.SetName("comboband");
    comboband.SetBounds(layout.RightFieldLeft, RowTop(row), 100, 21);
    eQSLw.SetDataType(dtChar);
    SetUpLabel(lqslr, "lqslr", "QSL r", layout.QslRcvdLabelLeft, row + 2, 50);
    SetUpEdit(eqslr, "eqslr", 1, layout.QslRcvdFieldLeft, row + 2, 30);
    eqslr.SetDataType(dtChar);

    SetUpLabel(lfreq, "lfreq", "Frequenz", layout.LabelLeft, row + 5, layout.LabelWidth);
    eFreq.SetName("eFreq");
    eFreq.SetDataType(dtSingle);
    eFreq.SetPictureMask("#####,####");
    eFreq.SetBounds(layout.FieldLeft, RowTop(row + 5), 100, 21);

    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("Beenden [ESC]");
    BitBtn1.SetBounds(layout.CloseLeft, RowTop(row + 6) + 8, 140, 27);
}

void TContestQsoEditBase::BindSharedHandlers(std::vector<TControl*> tabOrder) {
    FTabOrder = std::move(tabOrder);
    // Starting at 1 pairs each control with the one before it, and a list of none or one needs no
    // pair. Tab and Enter thus follow the same list.
    for (size_t i = 1; i < FTabOrder.size(); ++i)
        QWidget::setTabOrder(FTabOrder[i - 1]->Handle(), FTabOrder[i]->Handle());
    for (TControl* control : FTabOrder)
        if (control != &BitBtn1) control->OnKeyDown = BindEvent(this, &TContestQsoEditBase::eCallKeyDown);
    // Enter on the button presses it rather than moving on.
    BitBtn1.OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
        if (Key != VK_RETURN) return;
        Key = 0;
        BitBtn1.Click();
    };
    BitBtn1.OnClick = BindEvent(this, &TContestQsoEditBase::BitBtn1Click);
    // Click and focus both select the content, so the next character typed replaces the old one in
    // a field that holds just one.
    eQSLw.OnClick = BindEvent(this, &TContestQsoEditBase::eQSLwClick);
    eQSLw.OnEnter = BindEvent(this, &TContestQsoEditBase::eQSLwClick);
    eqslr.OnChange = BindEvent(this, &TContestQsoEditBase::eqslrChange);
    // eFreqExit is virtual, so the pointer to the base method still reaches the override of the
    // derived dialog.
    eFreq.OnExit = BindEvent(this, &TContestQsoEditBase::eFreqExit);
    OnKeyDown = BindEvent(this, &TContestQsoEditBase::FormKeyDown);
    OnClose = BindEvent(this, &TContestQsoEditBase::FormCloseQuery);
}

void TContestQsoEditBase::TakeUpperCase(std::initializer_list<TkdEdit*> edits) {
    // Converts each character as it is typed; a text put in with SetValue does not pass through
    // here.
    for (TkdEdit* edit : edits)
        edit->OnKeyPress = [](TObject*, char& Key) { Key = UpperCaseDe(std::string(1, Key))[0]; };
}

TControl* TContestQsoEditBase::NextTabStop(const TControl* from) const {
    return NextFocusableInOrder(FTabOrder, from);
}

void TContestQsoEditBase::eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    // A Sender that is no TControl becomes nullptr, and the search then begins at the start of the
    // list. Enter is used up even when there is nowhere to go.
    if (TControl* next = NextTabStop(dynamic_cast<TControl*>(Sender))) next->SetFocus();
}

void TContestQsoEditBase::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    // Its exit event would not run when the dialog closes.
    if (eFreq.Focused()) eFreqExit(&eFreq);
    Key = 0;
    Close();
}

// Bound to OnClose, so it runs for Esc and for the button alike.
void TContestQsoEditBase::FormCloseQuery(TObject*, TCloseAction&) {
    // The caller takes the fields back however the dialog was closed.
    SetModalResult(mrOk);
}

void TContestQsoEditBase::BitBtn1Click(TObject*) {
    Close();
}

void TContestQsoEditBase::eQSLwClick(TObject*) {
    eQSLw.SetSelStart(0);
    eQSLw.SetSelLength(10);
}

// Selects again after each change, so that a second character replaces the first instead of being
// stopped by the maximum length of 1.
void TContestQsoEditBase::eqslrChange(TObject*) {
    eqslr.SetSelStart(0);
    eqslr.SetSelLength(10);
}
