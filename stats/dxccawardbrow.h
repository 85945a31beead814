// The DXCC award browser "DXCC Award": the entries of the current logbook's award file in six sort
// orders, with the rebuild, the submission and endorsement dates, deleting, and the award print,
// set-up, summary table and summary list.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <string>

// The date dialog of one entry.
class Tdxccawarddatum : public TForm {
public:
    Tdxccawarddatum();
    TLabel lAppl{this};
    TkdEdit eAppl{this};
    TLabel lEndorsed{this};
    TkdEdit eEndorsed{this};
    TButton btnOK{this};
    TButton btnAbbruch{this};
    void CompleteEdits(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // The dialog while the browser shows it (tests fill it from their scripted answer).
    static inline Tdxccawarddatum* Current = nullptr;
};

class TDXCCAwardBrow : public TForm {
public:
    explicit TDXCCAwardBrow(TForm* caller);
    ~TDXCCAwardBrow() override;

    TPanel panelOben{this};
    TLabel lBanner{&panelOben};
    TLabel lCall{&panelOben};
    TLabel lStatus{&panelOben};
    TLabel lZurueck{&panelOben};
    TkdBrow Brow{this};
    TPanel panelUnten{this};
    TButton btnHilfe{&panelUnten};
    TButton btnEnde{&panelUnten};
    TButton btnAktualisieren{&panelUnten};
    TButton btnListe{&panelUnten};
    TButton btnZusammenfassung{&panelUnten};
    TButton btnSetup{&panelUnten};
    TButton btnLoeschen{&panelUnten};
    TButton btnDrucken{&panelUnten};
    TButton btnAendern{&panelUnten};

    bool Opened() const { return FOpened; }
    // The browser while ShowDxccAwardBrowser shows it.
    static inline TDXCCAwardBrow* Active = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormResize(TObject* Sender);
    void BrowBuildRow(RowRec& RR);
    void BrowSetHeaderFooter();
    void BrowInitSortList();
    int BrowSortList2Key(int i, std::string& LKey, std::string& HKey);
    std::string BrowSuchFeld2KeyStr();
    void btnAktualisierenClick(TObject* Sender);
    void btnAendernClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void btnDruckenClick(TObject* Sender);
    void btnListeClick(TObject* Sender);
    void btnZusammenfassungClick(TObject* Sender);
    void btnSetupClick(TObject* Sender);

private:
    TForm* FCaller;
    bool FOpened = false;
    bool FQsoOpen = false;
    bool FDestroyed = false;
};

// Opens the browser in the place of the calling form (which it hides while shown).
void ShowDxccAwardBrowser(TForm* caller);
