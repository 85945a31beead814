// The print options dialog of label and card printing (Tdruckeinrichtung, "Druck Label"): printer
// and orientation, card placement, confirmation after each page, the print range, the notes to the
// current design and the calibration with its test page.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <cstdint>

class Tdruckeinrichtung : public TForm {
public:
    Tdruckeinrichtung();

    TPageControl Seiten{this};
    TTabSheet pageOptionen{&Seiten};
    TLabel lDruckerText{&pageOptionen};
    TLabel lDrucker{&pageOptionen};
    TLabel lOrient{&pageOptionen};
    TLabel lVon{&pageOptionen};
    TEdit eVon{&pageOptionen};
    TLabel lBis{&pageOptionen};
    TEdit eBis{&pageOptionen};
    TCheckBox eAlle{&pageOptionen};
    TLabel lKopien{&pageOptionen};
    TEdit eKopien{&pageOptionen};
    TButton BitBtn1{&pageOptionen};
    TCheckBox eEinzel{&pageOptionen};
    TGroupBox gbAusrichtung{&pageOptionen};
    TPanel pnlHoriz{&gbAusrichtung};
    TRadioButton eAusrLinks{&pnlHoriz};
    TRadioButton eAusrHZentriert{&pnlHoriz};
    TRadioButton eAusrRechts{&pnlHoriz};
    TPanel pnlVert{&gbAusrichtung};
    TRadioButton eAusrOben{&pnlVert};
    TRadioButton eAusrVZentriert{&pnlVert};
    TRadioButton eAusrUnten{&pnlVert};
    TTabSheet pagenotiz{&Seiten};
    TLabel lNotiz{&pagenotiz};
    TMemo Memo{&pagenotiz};
    TTabSheet pageKalibrierung{&Seiten};
    TLabel lVersatzh{&pageKalibrierung};
    TEdit eVersatzh{&pageKalibrierung};
    TLabel lVersatzv{&pageKalibrierung};
    TEdit eVersatzv{&pageKalibrierung};
    TLabel lErklaerung{&pageKalibrierung};
    TButton Button1{&pageKalibrierung};
    TButton btnOK{this};
    TButton btnAbbrechen{this};

    void FormCreate(TObject* Sender);
    // The printer's name, orientation and copy count in their captions.
    void ShowPrinter();
    void btnOKClick(TObject* Sender);
    void eAlleClick(TObject* Sender);
    // "Druckereinstellungen"
    void BitBtn1Click(TObject* Sender);
    // "Testseite drucken"
    void Button1Click(TObject* Sender);
};

// Shows the dialog for the range of a label window; true (and the range taken back) after OK.
bool RunLabelPrintOptions(TForm* owner, int32_t& rangeFrom, int32_t& rangeTo, bool& rangeAll);
