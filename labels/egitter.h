// The designer's options dialog (TEingabeGitter, "Optionen"): grid, rulers, cross-hair, snapping and
// the alignment of the sheet on the paper for test prints.
#pragma once

#include "components/kdedit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

class TKdBlatt;

// The settings the dialog mirrors.
struct TDesignerOptions {
    bool Gitter = false;
    double GridSpacing = 10.0;
    bool Lineal = true;
    bool Fadenkreuz = false;
    bool SnapToGrid = false;
    bool AlignLeft = false;
    bool AlignHCenter = false;
    bool AlignRight = false;
    bool AlignTop = false;
    bool AlignVCenter = false;
    bool AlignBottom = false;
};
// From the sheet (rulers visible: the top ruler shows).
TDesignerOptions ReadDesignerOptions(const TKdBlatt& sheet);
// Onto the sheet: the outline repainted, both rulers shown or hidden together.
void ApplyDesignerOptions(TKdBlatt& sheet, const TDesignerOptions& options);

class TEingabeGitter : public TForm {
public:
    TEingabeGitter();

    TCheckBox eGitter{this};
    TLabel lAbstand{this};
    TkdEdit eAbstand{this};
    TLabel lMm{this};
    TCheckBox eLineal{this};
    TCheckBox eFadenkreuz{this};
    TCheckBox eGitterAus{this};
    TGroupBox gbAusrichtung{this};
    TGroupBox gbHoriz{&gbAusrichtung};
    TRadioButton eAusrLinks{&gbHoriz};
    TRadioButton eAusrHZentriert{&gbHoriz};
    TRadioButton eAusrRechts{&gbHoriz};
    TGroupBox gbVert{&gbAusrichtung};
    TRadioButton eAusrOben{&gbVert};
    TRadioButton eAusrVZentriert{&gbVert};
    TRadioButton eAusrUnten{&gbVert};
    TButton OKButton{this};
    TButton ESCButton{this};

    void SetOptions(const TDesignerOptions& options);
    TDesignerOptions Options();
};

// The designer's command 693 ("Optionen...", "Blattausrichtung"): shows the dialog for the sheet and,
// with OK, takes its values over. True on OK. The caller refreshes its view menu's check marks
// afterwards in every case.
bool ShowDesignerOptions(TForm* owner, TKdBlatt& sheet);
