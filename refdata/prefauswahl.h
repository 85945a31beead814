// The pick list of the entities that share a prefix, with their data at the QSO date. A double click
// or "Übernehmen" makes the chosen entity the current prefix record and ends with mrOk.
#pragma once

#include "core/responder.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "refdata/dxccchoice.h"

class TPrefAuswahl : public TForm {
public:
    // A date of 0 is today (UTC).
    TPrefAuswahl(const std::string& prefix, const std::string& call, const std::string& name,
                 const std::string& qth, TDayNumber qsoDate);

    TPanel Panel1{this};
    TLabel ltext1{&Panel1};
    TLabel ltext2{&Panel1};
    TLabel ltext3{&Panel1};
    TLabel ltext4{&Panel1};
    TLabel Label2{&Panel1};
    TLabel lQSO1{&Panel1};
    TLabel lQSO2{&Panel1};
    TLabel lHeader{this};
    TListBox ptab{this};
    TButton btnUebernahme{this};
    TButton btnAbbruch{this};
    TLabel Label1{this};
    TLabel Label3{this};

    const std::vector<TDxccChoice>& Choices() const { return FChoices; }
    // Highlights the row of the entry (0-based), as a click does.
    void SelectRow(int row);
    // Takes the entry of the row, as a double click does.
    void ChooseRow(int row);

    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void btnUebernahmeClick(TObject* Sender);

private:
    std::string FPrefix;
    TDayNumber FDate;
    std::vector<TDxccChoice> FChoices;
};
