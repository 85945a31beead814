// What the "QSO ändern" dialogs of the general, WAG and Christmas loggers share: Enter walks the
// dialog's tab order, Esc and the button close it, every way of closing ends with OK (the caller
// always takes the fields back), and the two QSL fields select their one character.
//
// The controls all three have are members of this base, placed from each dialog's own layout; the
// report and mode fields are the dialogs' own. Each dialog gives its tab order with BindSharedHandlers
// at the end of its constructor. How frequency and band follow each other differs per dialog
// (eFreqExit).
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
    // The controls every dialog has; each dialog adds its own report and mode fields.
    TLabel lnummer{this};
    TLabel lcall{this};
    TkdEdit eCall{this};
    TLabel lrsts{this};
    TLabel lrstr{this};
    TLabel lmode{this};
    TLabel lband{this};
    TComboBox comboband{this};
    TLabel ldatum{this};
    TkdEdit eDatum{this};
    TLabel lzeit{this};
    TkdEdit ezeit{this};
    TLabel lQSLw{this};
    TkdEdit eQSLw{this};
    TLabel lqslr{this};
    TkdEdit eqslr{this};
    TLabel lMulti{this};
    TkdEdit eMulti{this};
    TLabel lname{this};
    TkdEdit eName{this};
    TLabel lqth{this};
    TkdEdit eQTH{this};
    TLabel lfreq{this};
    TkdEdit eFreq{this};
    TButton BitBtn1{this};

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
    // Where a dialog puts the shared controls: its name and size, the left column (captions and fields),
    // the right column, the QSL-received pair, the row of mode and band (date, QSL, name, QTH,
    // frequency and the close button in the rows under it), and its captions of date and multiplier.
    struct TSharedLayout {
        const char* Name;
        int Width, Height;
        int LabelLeft, LabelWidth, FieldLeft;
        int RightLabelLeft, RightLabelWidth, RightFieldLeft;
        int QslRcvdLabelLeft, QslRcvdFieldLeft;
        int ModeRow;
        const char* DateCaption;
        const char* MultiCaption;
        int CloseLeft;
    };
    // Names, captions and places of the shared controls (not the caption of the reports); the band list
    // is placed, its style and rows are the dialog's.
    void SetUpSharedControls(const TSharedLayout& layout);
    // Sets the tab order and binds the shared handlers; the dialog's constructor calls it once its
    // controls exist, before DoCreate. The close button must be part of the order.
    void BindSharedHandlers(std::vector<TControl*> tabOrder);
    // Letters typed into these fields come out in upper case (German umlauts included).
    static void TakeUpperCase(std::initializer_list<TkdEdit*> edits);
    // The dialogs' rows: a caption beside its field, 28 pixels apart from the top row at 36.
    static int RowTop(int row);
    static void SetUpLabel(TLabel& label, const char* name, const std::string& caption, int left, int row,
                           int width);
    static void SetUpEdit(TkdEdit& edit, const char* name, int maxLength, int left, int row, int width);

private:
    std::vector<TControl*> FTabOrder;
};
