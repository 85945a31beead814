// The selection criteria dialog "Auswahl-Optionen" (TAuswOptionen): four rows "nur auswählen,wenn..."
// and four rows "nicht auswählen, wenn..." (field, operator, value), saved and loaded in the second
// setup record, turned into the two condition lists of the QSO selection (or of the QSO copy window).
//
// Use:
//   TAuswOptionen dlg(&owner, onlyIf, notIf, 2);   // slot 2: the label logbook's fields
//   if (dlg.ShowModal() == mrOk) ...scan with onlyIf / notIf...
#pragma once

#include "labels/labelstream.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TSetup2Record;

// The field list of the criteria rows: the non-empty headings of fields 1 to 100 (own format) or 1 to
// 52 of the slot's logbook, in field order. A row's field index is the position in this list.
std::vector<std::string> SelectionFieldList(uint8_t slot);

// The operator texts of the combos (item index = operator of TFilterCondition).
const std::array<std::string, 8>& CriteriaOperatorTexts();

struct TCriteriaRow {
    int8_t Field = -1;    // item index in the field list, -1 none
    int8_t Operator = -1; // 0..7, -1 none
    std::string Value;
};
struct TCriteriaRows {
    std::array<TCriteriaRow, 4> OnlyIf;
    std::array<TCriteriaRow, 4> NotIf;
};

// The stored rows (bytes 4343-4526 of the second setup record); values are cut to 20 characters.
void StoreCriteriaRows(TSetup2Record& record, const TCriteriaRows& rows);
TCriteriaRows LoadCriteriaRows(const TSetup2Record& record);
// The same through QVSETUP2's first record; false (nothing changed) when it cannot be read.
bool SaveCriteriaToSetup2(const TCriteriaRows& rows);
bool LoadCriteriaFromSetup2(TCriteriaRows& rows);

// Four entries each; a row without operator becomes an entry with operator -1.
void BuildConditionLists(const TCriteriaRows& rows, TConditionList& onlyIf, TConditionList& notIf);

// The value edit of a row is usable unless a field is chosen and the operator is "leer" or
// "nicht leer".
bool CriteriaValueEnabled(const TCriteriaRow& row);

// The LogCheck query that "Auswahl wie im LogCheck..." starts (mode 1: the result stays in the work
// logbook). Installed by the program; while missing the button does nothing.
extern void (*CriteriaLogCheckHook)(TForm& caller);

class TAuswOptionen : public TForm {
public:
    // onlyIf / notIf receive the rows on OK; slot is the logbook whose fields are listed.
    TAuswOptionen(TForm* owner, TConditionList& onlyIf, TConditionList& notIf, uint8_t slot);
    ~TAuswOptionen() override;
    // The dialog while one exists, for those who drive it from outside.
    static inline TAuswOptionen* Active = nullptr;

    TPageControl PageControl1{this};
    TTabSheet TabNur{&PageControl1};
    TTabSheet TabNicht{&PageControl1};
    std::array<TComboBox*, 4> FeldNur{}, OpNur{}, FeldNicht{}, OpNicht{};
    std::array<TEdit*, 4> WertNur{}, WertNicht{};
    TPanel panelAuswahl{this};
    TButton btnLogcheckreset{&panelAuswahl};
    TButton btnLadenalle{&panelAuswahl};
    TButton btnspeichernalle{&panelAuswahl};
    TButton btnerweitert{this};
    TButton btnOK{this};
    TButton btnAbbruch{this};
    TButton BitBtn1{this};

    // The rows as the controls show them, and back.
    TCriteriaRows Rows() const;
    void SetRows(const TCriteriaRows& rows);

    void FormCreate(TObject* Sender);
    void OpNur1Change(TObject* Sender);
    void OpNicht1Change(TObject* Sender);
    void WertNur1Exit(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnerweitertClick(TObject* Sender);
    void btnLogcheckresetClick(TObject* Sender);
    void btnLadenalleClick(TObject* Sender);
    void btnspeichernalleClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);

private:
    void BuildPage(TTabSheet& page, std::array<TComboBox*, 4>& fields, std::array<TComboBox*, 4>& ops,
                   std::array<TEdit*, 4>& values, bool shortOps, bool onlyIf);
    void UpdateValueEdits(bool onlyIf);
    std::vector<std::unique_ptr<TControl>> FOwned;
    TConditionList& FOnlyIf;
    TConditionList& FNotIf;
    uint8_t FSlot;
};
