// The window "Auswahl QSO" (Tauswahlqso): the label logbook's QSOs on the left (or above), the
// to-print list (its work logbook) on the right (or below). QSOs go over one at a time, as marked
// rows, by criteria (TAuswOptionen) or by a LogCheck query. The work lies in TQsoSelection
// (labelselect.h); the window binds it to the two lists.
//
// Use: RunQsoSelection() (labelselect.h).
#pragma once

#include "components/kdbrow.h"
#include "labels/labelselect.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <string>

class Tauswahlqso : public TForm {
public:
    Tauswahlqso();
    ~Tauswahlqso() override;

    // Set as the last step of opening; a window that is not ready is freed without being shown.
    // The window while it exists.
    static Tauswahlqso* Active;

    bool Ready() const { return FReady; }
    // Why a list could not be built, empty otherwise.
    const std::string& Error() const { return FError; }

    TPanel panelOben{this};
    TLabel lAnzahlRechts{&panelOben};
    TLabel lAnzahlLinks{&panelOben};
    TLabel lProgress{&panelOben};
    TLabel lTitelLinks{this};
    TLabel lTitelRechts{this};
    TkdBrow BrowLinks{this};
    TkdBrow BrowRechts{this};
    TButton btnLinksRechts{this};
    TButton btnObenUnten{this};
    TButton btnDreh{this};
    TButton btnTrashlr{this};
    TButton btnTrashou{this};
    TPanel panelUnten{this};
    TButton btnCheck{&panelUnten};
    TButton btnSuche{&panelUnten};
    TButton btnZuruecksetzen{&panelUnten};
    TButton btnSetup{&panelUnten};
    TButton btnOK{&panelUnten};
    TButton btnHilfe{&panelUnten};

    TQsoSelection Selection;
    TConditionList OnlyIf;
    TConditionList NotIf;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void btnLinksRechtsClick(TObject* Sender);
    void btnTrashouClick(TObject* Sender);
    void btnDrehClick(TObject* Sender);
    void btnZuruecksetzenClick(TObject* Sender);
    void btnCheckClick(TObject* Sender);
    void btnSetupClick(TObject* Sender);
    void btnSucheClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

    // Copying to the to-print list: marked rows first (after the question), else the current row
    // (readRow: read it from the list first; advance: move the logbook list on afterwards).
    void CopyToWork(bool readRow, bool advance);
    // A marking request of the logbook list (0 click, 1 toggle, 2 range, 3 mark, 4 unmark).
    void AddSelectRow(int mode);
    void ShowCounts();
    bool Stacked() const { return FStacked; }
    bool ScanRunning() const { return FScanRunning; }

private:
    void BindLists();
    void ApplyLayout();
    void BuildHeader(TkdBrow& brow, uint16_t listKind);
    void StoreColumnWidths();
    void RepositionWork();
    bool FReady = false;
    std::string FError;
    bool FOpenedLog = false;
    bool FOpenedWork = false;
    bool FStacked = false;
    bool FScanRunning = false;
    bool FScanStop = false;
    uint8_t FKeyLinks = 1;
    uint8_t FKeyRechts = 1;
    TDbFile* FLogFile = nullptr;
    TDbFile* FWorkFile = nullptr;
};
