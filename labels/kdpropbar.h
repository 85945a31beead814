// The designer's property bar: position, size, scale, angle, line and fill, font and one
// kind-specific switch of the selected object, of the selection frame or, with nothing selected, of
// the sheet's defaults for new objects. Every edit is copied into the property dialog (eigens.h),
// which computes the dependent values and keeps the changed flags; "Zuweisen" applies them.
//
// The bar is a panel that the designer window puts into its bottom panel; the window's own menus and
// text panel stay the window's.
#pragma once

#include "platform/vcl/extctrls.h"

class TKdBlatt;
class TKdShape;
class TEigenschaften;

class TEigenschaftsleiste : public TPanel {
public:
    TEigenschaftsleiste(TWinControl* parent, TKdBlatt* sheet, TEigenschaften* dialog);
    ~TEigenschaftsleiste() override;

    TEdit eLinks{this};
    TEdit eOben{this};
    TEdit ebreite{this};
    TEdit eHoehe{this};
    TEdit eBreiteProz{this};
    TEdit eHoeheProz{this};
    TEdit ewinkel{this};
    TButton btnWinkel{this};
    TEdit eLinie{this};
    TButton btnFarbeUmriss{this};
    TPanel panelFarbeUmriss{this};
    TButton btnFarbeVoll{this};
    TPanel PanelFarbeVoll{this};
    TComboBox eStyle{this};
    TCheckBox checkTransparent{this};
    TComboBox eSchriftbox{this};
    TComboBox eSchrifttyp{this};
    TLabel lSGroesse{this};
    TEdit eSGroesse{this};
    TBevel TrennerCheck{this};
    TCheckBox checkSpezial{this};
    TButton btnZuweisen{this};
    TButton btnWeitere{this};
    TButton btnOptionen{this};

    TKdBlatt* Sheet() const { return FSheet; }
    TEigenschaften* Dialog() const { return FDialog; }
    // The designer's change-suppression flag.
    bool Updating = false;
    // The designer's default button: "Zuweisen" or "weitere...".
    TButton* DefaultButton = nullptr;
    // The designer's text line ("Text:"), shown while a text is selected; null without a designer.
    TPanel* TextLine = nullptr;
    TEdit* TextLineEdit = nullptr;

    void eLinksChange(TObject* Sender);
    void eObenChange(TObject* Sender);
    void ebreiteChange(TObject* Sender);
    void eHoeheChange(TObject* Sender);
    void eBreiteProzExit(TObject* Sender);
    void eHoeheProzExit(TObject* Sender);
    void ewinkelChange(TObject* Sender);
    void eLinieChange(TObject* Sender);
    void eStyleChange(TObject* Sender);
    void checkTransparentClick(TObject* Sender);
    void btnFarbeUmrissClick(TObject* Sender);
    void btnFarbeVollClick(TObject* Sender);
    void eSGroesseChange(TObject* Sender);
    void eSchriftboxChange(TObject* Sender);
    void eSchrifttypChange(TObject* Sender);
    void checkSpezialClick(TObject* Sender);
    void btnZuweisenClick(TObject* Sender);
    void btnWeitereClick(TObject* Sender);
    void btnOptionenClick(TObject* Sender);
    void btnWinkelClick(TObject* Sender);
    void eLinksEnter(TObject* Sender);
    // The arrangement for the designer window's width (narrow below 700).
    void ArrangeForWidth(int windowWidth);

    void SyncApplyButton();
    // The dialog is going; the bar and the sheet forget it.
    void DetachDialog();
    void SelectFontName(const std::string& name);
    void ShowFontStyle(uint8_t style);

private:
    // A change handler's frame: guarded by Updating, copies into the dialog with its flag set.
    template <class Body> void Copy(Body body);
    TKdBlatt* FSheet;
    TEigenschaften* FDialog;
};

// The sheet as the subject while nothing is selected.
void ShowSheetPropertyState(TKdBlatt& sheet);
void ShowSheetDefaults(TKdBlatt& sheet);
void TakeSheetDefaults(TKdBlatt& sheet);

// The base operations of a drawing object with the bar and the dialog (installed as designer hooks).
void ShapeSyncPropertyBar(TKdShape* shape);
void ShapeEnablePropertyControls(TKdShape* shape);
void ShapeApplyPropertyControls(TKdShape* shape);

// Opens the print-condition dialog for the selected object ("Optionen"); nullptr until it exists.
extern void (*OpenPrintConditionsHook)(TKdShape* shape);
// Opens the property dialog on a page (0 "&Position,Farbe", 1 "&Erweitert").
void ShowPropertyDialog(TEigenschaften& dialog, int page);
