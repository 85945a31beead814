// The question which empty QSO fields the data reconciliation is to fill ("Datenabgleich"), and the
// run of the reconciliation in its two passes after an import. The choices are kept in the second
// setup record ("QVSETUP2") between runs; "LDK" is off at every opening and the statistics are always
// rebuilt afterwards by the caller.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <array>
#include <cstdint>

class TProgressBarControl;
class TProgressLabelControl;

// The fields and options of one reconciliation run.
struct TReconcileChoices {
    bool Ldk = false;
    bool DeleteDokOutsideDl = false;
    bool DxccMenu = false;
    bool DxccQuestion = false;
    bool FourCharLocators = false;
    bool Wae = false;
    bool Waz = false;
    bool Itu = false;
    bool Dxcc = false;
    bool Dok = false;
    bool Locator = false;
    bool Qth = false;
    bool Name = false;
};

// The data reconciliation of the current logbook (pass 1 or 2), installed by the reconciliation
// subsystem; stop is the stop flag, 0 at the start. While it is missing no logbook is reconciled and
// RunReconciliationDialog reports failure, so the logbook keeps its mark for a later run.
extern bool (*ReconcileLogbookHook)(uint8_t pass, TProgressBarControl* bar, TProgressLabelControl* label,
                                    uint8_t option, uint8_t& stop, const TReconcileChoices& choices);

// The setup bytes of the twelve stored check boxes, in the order of TAbgleichfrage::StoredBoxes.
extern const std::array<uint16_t, 12> ReconcileSetupOffsets;

class TAbgleichfrage : public TForm {
public:
    explicit TAbgleichfrage(TForm* owner = nullptr);
    TLabel lText1{this};
    TLabel lText2{this};
    TCheckBox eName{this};
    TCheckBox eQTH{this};
    TCheckBox eLocator{this};
    TCheckBox eDOK{this};
    TCheckBox eDXCC{this};
    TCheckBox eWAZ{this};
    TCheckBox eITU{this};
    TCheckBox eWAE{this};
    TCheckBox eLDK{this};
    TCheckBox eVierstellig{this};
    TCheckBox eDXCCAbfrage{this};
    TLabel lDXCCAbfrage2{this};
    TCheckBox eMenue{this};
    TCheckBox eLDOK{this};
    TCheckBox eAktualisierenStatistik{this};
    TButton btnAktualisierenStart{this};

    void FormCreate(TObject* Sender);
    void btnAktualisierenStartClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // The check boxes whose state is stored, in the order of ReconcileSetupOffsets.
    std::array<TCheckBox*, 12> StoredBoxes();
    TReconcileChoices Choices();
};

// How a reconciliation after an import went: done, left by the operator (the question closed without
// "Start"), or failed (a pass failed, or there is no reconciliation).
enum class TReconcileOutcome { Done, Skipped, Failed };

// Shows the question (when ask) over the owner and runs the reconciliation of the current logbook in
// two passes, the second without the four-character locators.
TReconcileOutcome RunReconciliation(TForm* owner, TProgressBarControl* bar, TProgressLabelControl* label,
                                    bool ask, uint8_t option);
// The same, true only when it was done.
bool RunReconciliationDialog(TForm* owner, TProgressBarControl* bar, TProgressLabelControl* label, bool ask,
                             uint8_t option);
