// The question for the text of a text object marked to be asked at print time: the label with the
// current QSO above, the text below. "nicht drucken" leaves the object blank on this label.
#pragma once

#include "labels/kddetik.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <string>

class TLabelObject;

class TDialogText : public TForm {
public:
    // text: the object's text without its final "|".
    explicit TDialogText(const std::string& text);

    TPanel pnlVorschau{this};
    TKdDEtik Vorschau{&pnlVorschau};
    TLabel lText{this};
    TEdit eText{this};
    TButton btnOK{this};
    TButton btnNichtDrucken{this};
    TButton btnHilfe{this};

    // The button Enter presses: "nicht drucken" until the operator types.
    TButton* DefaultButton() const { return FDefault; }
    // The current design loaded onto the preview, its placeholders filled from the current QSO.
    void LoadPreview();

    void eTextChange(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void btnHilfeClick(TObject* Sender);

private:
    TButton* FDefault = &btnNichtDrucken;
};

// What the print run asks through AskLabelTextHook: true with the new text on OK.
bool AskLabelText(TLabelObject* object, std::string& text);
