// The choice of a stored label design (TGetLabel, "Auswahl Label"): a tree of groups and designs with
// previews of the label and of its sheet or card. SelectLabel runs it for the windows that need a
// current design.
#pragma once

#include "labels/kddetik.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/treeview.h"

#include <string>

class TGetLabel : public TForm {
public:
    TGetLabel();
    ~TGetLabel() override;

    TSpeedButton btnOK{this};
    TSpeedButton btnCancel{this};
    TSpeedButton BitBtn1{this};
    TTreeView Labels{this};
    TLabel lGruppeText{this};
    TLabel lGruppe{this};
    TLabel lNameText{this};
    TLabel lName{this};
    TLabel lLogbuchText{this};
    TLabel lLogbuch{this};
    TLabel lDatei{this};
    TLabel lEtikette{this};
    TLabel lKarte{this};
    TPanel LabelUntergrund{this};
    TGetLabelPanel LabelBlatt{&LabelUntergrund};
    TPanel BlattUntergrund{this};
    TPanel Blatt{&BlattUntergrund};
    TPaintBox BlattBox{&BlattUntergrund};
    TPanel Karteuntergrund{this};
    TPanel Karte{&Karteuntergrund};

    void LabelsChange(TObject* Sender, TTreeNode* Node);
    void btnOKClick(TObject* Sender);
    void BlattBoxPaint(TObject* Sender);

    std::string Group;
    std::string Name;
    std::string SheetKey;
    std::string CardKey;

private:
    void HidePreviews();
    bool FReady = false;
    bool FFilesOpen = false;
};

// Shows the choice modally; true when a design was chosen (its main record in CurrentLabelRecord).
// Otherwise the design current before is read again (the buffer is cleared when it is gone).
bool SelectLabel(TForm* owner);
