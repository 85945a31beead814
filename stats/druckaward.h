// The award print "Druck folgender Daten:": the award file's entries as a list in the browser's sort
// order, as a ruled table, onto the pre-printed application form, or an empty form.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "stats/dxccaward.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

struct TAwardPrintChoices {
    int Kind = 0;               // 0 list, 1 table, 2 onto the form, 3 empty form
    std::array<bool, 12> Bands; // 'a' 160 m .. 'l' 70 cm
    std::array<bool, 4> Modes;  // groups '1' .. '4'; '9' always prints
    bool WithDate = false;
    bool NotSubmitted = true;
    bool Submitted = false;
    bool Endorsed = false;
    bool Deleted = false;
    TAwardPrintChoices() {
        Bands.fill(true);
        Modes.fill(true);
    }
};

bool DxccAwardPrintSelected(const TAwardPrintChoices& c, const TDxccAwardRecord& r, TDayNumber today);
// The header lines of a page (kinds 0 and 1 also carry the title lines; kind 2 and 3 the title only).
std::vector<std::string> DxccAwardPrintHeader(const TAwardPrintChoices& c, uint16_t keyNr, int page,
                                              const std::string& ownCall);
// The lines of one printed entry with its running number n.
std::vector<std::string> DxccAwardPrintEntry(const TAwardPrintChoices& c, uint16_t keyNr,
                                             const TDxccAwardRecord& r, int n);
// Prints on the program's printer (the print dialog has been answered); the browser (optional)
// follows the entries read. Returns the number of entries printed.
int PrintDxccAward(const TAwardPrintChoices& c, uint16_t keyNr, TkdBrow* brow);

class TDruckAward : public TForm {
public:
    explicit TDruckAward(TkdBrow* brow);
    TLabel lUeberschrift{this};
    TLabel lEinstellungen{this};
    TComboBox eDruckart{this};
    TGroupBox gbBaender{this};
    std::array<std::unique_ptr<TCheckBox>, 12> eBand; // e160 .. e70c
    TGroupBox gbModi{this};
    TCheckBox ePhone{&gbModi};
    TCheckBox eCW{&gbModi};
    TCheckBox eRTTY{&gbModi};
    TCheckBox eSAT{&gbModi};
    TCheckBox eDatum{this};
    TCheckBox eNicht{this};
    TCheckBox eEing{this};
    TCheckBox eBest{this};
    TCheckBox eDeleted{this};
    TButton btnOK{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};

    TAwardPrintChoices Choices() const;
    void btnOKClick(TObject* Sender);
    // The dialog while the award browser shows it.
    static inline TDruckAward* Current = nullptr;

private:
    TkdBrow* FBrow;
};
