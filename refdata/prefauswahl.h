// The pick list of the entities that share a prefix, with their data at the QSO date: one row panel
// per entity under a header row. A click or the arrow keys highlight a row; a double click or
// "Übernehmen" makes the row's entity the current prefix record and ends with mrOk.
#pragma once

#include "platform/vcl/forms.h"
#include "refdata/dxccchoice.h"

#include <memory>
#include <vector>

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
    TPanel ptab{this};
    TButton btnUebernahme{this};
    TButton btnAbbruch{this};
    TLabel Label1{this};
    TLabel Label3{this};
    TEdit Edit1{this};

    // The rows: row 0 is the column header, rows 1.. the entries in the order of the table.
    int RowCount() const { return static_cast<int>(FRows.size()); }
    TPanel& RowPanel(int row) { return *FRows.at(static_cast<size_t>(row)).Panel; }
    // Column 0..5: "Nr", "DXCC", "CQ", "ITU", "Land", "Bemerkung".
    TLabel& RowLabel(int row, int column) {
        return *FRows.at(static_cast<size_t>(row)).Labels.at(static_cast<size_t>(column));
    }
    // The highlighted entry row, 0 when none.
    int SelectedRow() const { return FSelected; }
    const std::vector<TDxccChoice>& Choices() const { return FChoices; }

    // Highlights an entry row, as a click on it does.
    void SelectRow(int row);
    // Takes the entry of a row, as a double click on it does.
    void ChooseRow(int row);

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void btnUebernahmeClick(TObject* Sender);
    void Edit1KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // Click and double click of an entry row's panel or labels; their Tag is the entry number.
    void RowClick(TObject* Sender);
    void RowDblClick(TObject* Sender);

private:
    struct TRow {
        std::unique_ptr<TPanel> Panel;
        std::vector<std::unique_ptr<TLabel>> Labels;
    };
    void BuildRows();
    TRow& AddRow(int tag);
    int RowOfSender(TObject* Sender) const;

    std::string FPrefix;
    TDayNumber FDate;
    std::vector<TDxccChoice> FChoices;
    int FCharWidth = 8;
    std::unique_ptr<TPanel> FRowContainer;
    std::vector<TRow> FRows;
    int FSelected = 0;
};
