// The card format chooser (TKartenWin, "Karten"): the standard and own QSL card formats in a tree, the
// selected card's name and size with a proportional preview, own cards changed in place or saved as a
// further own card, and the key of the chosen card handed back through ChooseCardFormat.
#pragma once

#include "components/kdedit.h"
#include "labels/labelrec.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/treeview.h"

#include <string>

// Stores the card shown in the own file. shownOwnKey is the key of the own card shown (empty when a
// standard card or none is shown): a new name asks "<name> als neue Karte speichern?" and Yes adds an
// own card; otherwise only the shown own card is rewritten. Errors are reported with the sheet
// editor's texts. True when stored; savedName then holds the stored name.
bool SaveOwnCardFormat(const std::string& name, double hoehe, double breite, const std::string& shownOwnKey,
                       std::string& savedName);

class TKartenWin : public TForm {
public:
    TKartenWin();
    ~TKartenWin() override;

    TLabel lMarken{this};
    TTreeView Marken{this};
    TPanel BlattUntergrund{this};
    TPanel Blatt{&BlattUntergrund};
    TPaintBox BlattBox{&Blatt};
    TLabel lName{this};
    TkdEdit eName{this};
    TLabel lHoehe{this};
    TkdEdit eHoehe{this};
    TLabel lBreite{this};
    TkdEdit eBreite{this};
    TButton btnOK{this};
    TButton btnCancel{this};
    TButton btnHilfe{this};
    TLabel lHinweis1{this};
    TLabel lHinweis2{this};
    TLabel lHinweis3{this};

    std::string SheetBrand;
    std::string SheetName;
    bool PaintEnabled = true;
    bool SaveEnabled = false;
    std::string SavedBrand;
    std::string SavedName;
    std::string ResultKey;
    bool FilesFailed = false;

    void FillTree();
    void MarkenChange(TObject* Sender, TTreeNode* Node);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void eNameKeyPress(TObject* Sender, char& Key);
    void BlattBoxPaint(TObject* Sender);
    // Sizes the preview from the height and width fields.
    void SizePreview();
    // Saves the shown own card ("Änderungen speichern?" answered yes).
    void SaveCard();

    static TKartenWin* Active;

private:
    void SetFieldsEnabled(bool enabled);
    bool FStandardOpen = false;
    bool FOwnOpen = false;
    std::string FShownOwnKey;
};

// Lets the operator choose a card format; true after OK, with the chosen key (at most maxLen
// characters) in key.
bool ChooseCardFormat(std::string& key, int maxLen);
