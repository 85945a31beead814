// What the "QSO ändern" dialogs of the general, WAG and Christmas loggers share: Enter walks the
// dialog's tab order, Esc and the button close it, every way of closing ends with OK (the caller
// always takes the fields back), and the two QSL fields select their one character.
//
// The controls are the dialogs' own members, created after this base; each dialog hands them over
// with BindSharedHandlers at the end of its constructor. How frequency and band follow each other
// differs per dialog (eFreqExit).
#pragma once

#include "components/kdedit.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// The control Enter moves to from `from` in a dialog's tab order: the next one that can take the
// focus, else the first one that can; nullptr when none can.
TControl* NextFocusableInOrder(const std::vector<TControl*>& order, const TControl* from);

// A field's text and its value as a frequency.
std::string QsoEditText(TkdEdit& edit);
float QsoEditFrequency(TkdEdit& edit);

class TContestQsoEditBase : public TForm {
public:
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormCloseQuery(TObject* Sender, TCloseAction& Action);
    void BitBtn1Click(TObject* Sender);
    void eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void eQSLwClick(TObject* Sender);
    void eqslrChange(TObject* Sender);
    // Leaving the frequency field brings frequency and band into step (Esc runs it too, as the
    // field's exit event would not run when the dialog closes).
    virtual void eFreqExit(TObject* Sender) = 0;

    // The controls that take the focus, in tab order.
    const std::vector<TControl*>& TabOrder() const { return FTabOrder; }
    // The control Enter moves to from this one: the next one that can take the focus, else the first
    // one that can (wrapping to the call field); nullptr when none can.
    TControl* NextTabStop(const TControl* from) const;

    // True while the dialog itself changes the band selection or the frequency.
    bool SyncingBand = false;

protected:
    struct TSharedControls {
        TkdEdit& QslSent;   // eQSLw
        TkdEdit& QslRcvd;   // eqslr
        TkdEdit& Frequency; // eFreq
        TButton& Close;     // BitBtn1
    };
    // Sets the tab order and binds the shared handlers; the dialog's constructor calls it once its
    // controls exist, before DoCreate. The close button must be part of the order.
    void BindSharedHandlers(std::vector<TControl*> tabOrder, const TSharedControls& controls);
    // Letters typed into these fields come out in upper case (German umlauts included).
    static void TakeUpperCase(std::initializer_list<TkdEdit*> edits);
    // The dialogs' rows: a caption beside its field, 28 pixels apart from the top row at 36.
    static int RowTop(int row);
    static void SetUpLabel(TLabel& label, const char* name, const std::string& caption, int left, int row,
                           int width);
    static void SetUpEdit(TkdEdit& edit, const char* name, int maxLength, int left, int row, int width);

private:
    std::vector<TControl*> FTabOrder;
    TkdEdit* FQslSent = nullptr;
    TkdEdit* FQslRcvd = nullptr;
    TkdEdit* FFrequency = nullptr;
    TButton* FClose = nullptr;
};
