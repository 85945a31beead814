// The award choice list "Übernahme LogEintrag": the confirmed QSOs of one award cell (an entity on one
// band or all, in one mode group or mixed) for the award rebuild to credit. The operator takes one,
// takes none, or aborts the rebuild.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "stats/dxccaward.h"

#include <string>

class TUebLogbuch : public TForm {
public:
    // Lists kind 8..11 around the current QSO of the current logbook (which must be open).
    explicit TUebLogbuch(int kind);
    ~TUebLogbuch() override;

    TPanel panelOben{this};
    TLabel lTitel{&panelOben};
    TLabel lHinweis1{&panelOben};
    TLabel lHinweis2{&panelOben};
    TkdBrow BrowLog{this};
    TPanel panelUnten{this};
    TButton btnOK{&panelUnten};
    TButton btnKeine{&panelUnten};
    TButton btnAbbruch{&panelUnten};
    TButton BitBtn1{&panelUnten};
    TButton btnHilfe{&panelUnten};

    const TAwardChoiceScope& Scope() const { return FScope; }
    bool Opened() const { return FOpened; }

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BrowLogBuildRow(RowRec& RR);
    void BrowLogSetHeaderFooter();
    void BrowLogInitSortList();
    int BrowLogSortList2Key(int i, std::string& LKey, std::string& HKey);

    // "QSO ändern": the QSO entry window as a change window for the logbook's current QSO; installed
    // by the program (the entry window lies above this layer). Without it the button does nothing.
    static inline void (*ChangeQsoHook)(TForm& owner) = nullptr;

private:
    int FKind;
    TAwardChoiceScope FScope;
    uint16_t FKeyNr = 0;
    bool FOpened = false;
};

// Shows the list for the current QSO: 0 a QSO was taken and is now the current QSO of the logbook,
// 1 no choice (or the QSO not found again), 2 abort.
int ChooseAwardQso(int kind);
