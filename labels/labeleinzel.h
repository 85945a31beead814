// The label of one QSO ("Quorvante - Labeldruck"): the label printing window without menu strip,
// selection and designer, for QSOs another window has already put into the work logbook. And the
// date range that the entry window asks before it fills the work logbook.
#pragma once

#include "engine/opdate.h"
#include "labels/kddetik.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"

#include <cstdint>
#include <string>

class Tdrucklabel : public TForm {
public:
    Tdrucklabel();
    ~Tdrucklabel() override;

    TLabel lAnderesLabel{this};
    TLabel lAuszudrucken{this};
    TLabel lAnzahl{this};
    TListBox QSOListe{this};
    TPanel LabelUntergrund{this};
    TGetLabelPanel LabelBlatt{&LabelUntergrund};
    TPanel BlattUntergrund{this};
    TPanel BlattRahmen{&BlattUntergrund};
    TPaintBox BlattBox{&BlattUntergrund};
    TLabel lBlatt{this};
    TLabel lSpalteZeile{this};
    TEdit eSpalte{this};
    TLabel lSchraeg{this};
    TEdit eZeile{this};
    TLabel lAnzahlDrucke{this};
    TEdit eAnzahl{this};
    TLabel lSortierung{this};
    TComboBox cbSortierung{this};
    TCheckBox cbHintereinander{this};
    TButton btnDruckvorschau{this};
    TButton btnDrucken{this};
    TButton btnOptionen{this};
    TButton btnHilfe{this};
    TButton btnSchliessen{this};

    int32_t RangeFrom = 0;
    int32_t RangeTo = 0;
    bool RangeAll = true;
    int32_t QsoCount = 0;

    void ReloadQsoList();
    void RefreshPreviews();
    // The sort index handed to the print run: no choice sorts by date.
    int SortIndex() const;
    void PrintOrPreview(bool print);

    void lAnderesLabelClick(TObject* Sender);
    void btnDruckvorschauClick(TObject* Sender);
    void btnDruckenClick(TObject* Sender);
    void btnOptionenClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnSchliessenClick(TObject* Sender);
    void BlattBoxPaint(TObject* Sender);

private:
    bool FFilesOpen = false;
    bool FSlotWasOnCurrent = false;
    std::string FPrinterAtOpen;
};

// Opens the dialog modally for the work logbook the caller filled.
void RunSingleLabelPrint();

class TGetDatumBereich : public TForm {
public:
    TGetDatumBereich();
    ~TGetDatumBereich() override;
    // The dialog while one exists, for those who drive it from outside.
    static inline TGetDatumBereich* Active = nullptr;

    TLabel lVon{this};
    TEdit eDatumVon{this};
    TLabel lBis{this};
    TEdit eDatumBis{this};
    TCheckBox cbQSLw{this};
    TEdit eQSLw{this};
    TButton btnAbbrechen{this};
    TButton btnOK{this};

    void eDatumExit(TObject* Sender);
    void cbQSLwClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
};

// The entry window's date range: both edits preset with today; false on cancel. qslFilter is empty
// when the check box is cleared.
// The dates as given (dd.mm.yyyy, completed as typed dates are); false also when one is no date.
bool AskLabelDateRange(TDayNumber& from, TDayNumber& to, std::string& qslFilter);
