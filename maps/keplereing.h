// The element editor "Kepler-Daten" of the satellite module: the Keplerian elements of one satellite
// record edited by hand and checked before the module rewrites the record.
#pragma once

#include "components/kdedit.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "sat/satrec.h"

#include <array>
#include <string>
#include <vector>

// Checks the elements in their order and gives the message of each failing check; a decay rate
// above 1 is set to 0 without a message.
std::vector<std::string> CheckKeplerElements(TSatelliteRec& rec);

class Tsatkepler : public TForm {
public:
    // rec: the record buffer the edits are bound to; OK writes into it.
    explicit Tsatkepler(TSatelliteRec& rec);

    TPanel panelCaption1{this};
    TLabel lCaption1{&panelCaption1};
    TPanel panelCaption2{this};
    TLabel lCaption2{&panelCaption2};
    TPanel panelAllgemein{this};
    TkdEdit ename{&panelAllgemein};
    TkdEdit esatet{&panelAllgemein};
    TkdEdit esatincl{&panelAllgemein};
    TkdEdit esatraan{&panelAllgemein};
    TkdEdit esatecc{&panelAllgemein};
    TkdEdit esatargp{&panelAllgemein};
    TkdEdit esatma{&panelAllgemein};
    TkdEdit esatmm{&panelAllgemein};
    TkdEdit esatemm{&panelAllgemein};
    TkdEdit esatuml{&panelAllgemein};
    TkdEdit esataa{&panelAllgemein};
    TkdEdit esatda{&panelAllgemein};
    std::array<TLabel*, 12> Labels{};
    TPanel panelButtons{this};
    TButton BitBtn1{&panelButtons};
    TButton BitBtn2{&panelButtons};

    void FormCreate(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // Reads the twelve edits into the record.
    void ReadBack();

private:
    TSatelliteRec& FRec;
    std::vector<std::unique_ptr<TLabel>> FLabels;
};
