// The three small windows around the DXCC award file: the set-up of the award categories, the
// summary table with its counters per band and mode group, and the summary list over DXAWTMP.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "stats/dxccaward.h"

#include <array>
#include <memory>
#include <vector>

class TDXCCAwardSetup : public TForm {
public:
    TDXCCAwardSetup();
    TLabel lUeberschrift{this};
    TLabel lEinstellungen{this};
    TGroupBox gbDXCC{this};
    TGroupBox gbSplit{this};
    std::array<std::unique_ptr<TCheckBox>, 14> cbDxcc;
    std::array<std::unique_ptr<TCheckBox>, 16> cbSplit;
    TCheckBox cbDeleted{this};
    TButton btnOK{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};

    // Enables the split boxes while no box of the group "DXCC" is on.
    void DxccBoxClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    TDxccAwardSetupFlags Flags() const;

private:
    uint8_t FKeptBit = 0; // bit 0 of byte 4834: no box sets it
};

class TDXCCAwardBox : public TForm {
public:
    TDXCCAwardBox();
    TLabel lTitel{this};
    TPanel panelDruck{this};
    TButton btnDrucken{&panelDruck};
    TButton btnEnde{&panelDruck};
    std::vector<std::unique_ptr<TLabel>> Cells;
    const TDxccAwardCounts& Counts() const { return FCounts; }
    void FormCreate(TObject* Sender);
    void btnDruckenClick(TObject* Sender);

private:
    TDxccAwardCounts FCounts{};
};

class TDXCCAwardBrowTemp : public TForm {
public:
    TDXCCAwardBrowTemp();
    ~TDXCCAwardBrowTemp() override;
    TkdBrow Brow{this};
    TPanel panelUnten{this};
    TLabel lLegende{&panelUnten};
    TButton btnDruck{&panelUnten};
    TButton btnZusammenfassung{&panelUnten};
    TButton btnBeenden{&panelUnten};
    TButton btnHilfe{&panelUnten};
    bool Opened() const { return FOpened; }
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void btnDruckClick(TObject* Sender);

private:
    bool FOpened = false;
};

void ShowDxccAwardSetup();
void ShowDxccAwardBox();
void ShowDxccAwardSummary();
