// The search dialog "Suche" (TSuche): finds the first QSO of a QSO list whose chosen field begins
// with, or as a key reaches, a search text, and positions the list on it. Either by the field's key
// ("Sortierung wechseln": the list switches to that key) or, keeping the list's order, by a key
// search when the list already pages through the field's key, else by a scan.
//
// The dialog works with the definitions of the logbook the list shows (slot 2 for the QSO selection's
// logbook list, slot 1 for the lists of the current logbook).
//
// Use:
//   TSuche dlg(BrowLinks, 1, 2);    // list kind 1, slot 2
//   dlg.ShowModal();
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <string>
#include <vector>

// The list's field choices: own format the headings of the indexed field catalogue entries in
// catalogue order (LogCheck headings for list kind 4); other formats the headings of fields 1, 2, ...
// up to the first without one.
std::vector<std::string> SearchFieldList(uint8_t slot, uint16_t listKind);

// The field of a search: the position in the field list and its heading.
struct TSearchRequest {
    int Position = 0;
    std::string Heading;
    std::string Text;
    bool SwitchSort = true; // "Sortierung wechseln"
    bool FromStart = true;  // "ab Beginn suchen"
};

struct TSearchResult {
    bool Found = false;
    uint16_t KeyNr = 0; // the key the list pages through afterwards
    std::string Key;    // the found QSO's key for KeyNr
    int32_t Ref = -1;
};

// The key number of the chosen field, 0 when it has none of its own.
uint16_t SearchFieldKey(uint8_t slot, int position, const std::string& heading);
// Whether "Sortierung wechseln" can be used for the field (the field has a key).
bool SearchFieldKeyed(uint8_t slot, int position, const std::string& heading);

// Searches the slot's QSO file of kind (1 logbook, 2 work logbook), which must be open, while the
// list pages through currentKeyNr. The file's current record is the found QSO when Found is set.
TSearchResult SearchQsoFile(uint8_t slot, uint16_t kind, uint16_t currentKeyNr, TSearchRequest request);

// Shows the search dialog over a QSO list modally (the QSO copy window's and the QSO lists' "Suche").
void ShowQsoListSearch(TkdBrow& list, uint16_t listKind, uint8_t slot = 1);

class TSuche : public TForm {
public:
    TSuche(TkdBrow& list, uint16_t listKind, uint8_t slot = 1);
    ~TSuche() override;

    TLabel lText1{this};
    TLabel lText2{this};
    TLabel lWer{this};
    TComboBox ComboWer{this};
    TLabel lSuchfeld{this};
    TComboBox eSuchfeld{this};
    TLabel lSuche{this};
    TEdit eSuche{this};
    TCheckBox eSort{this};
    TCheckBox eBeginn{this};
    TButton btnAbbruch{this};
    TButton btnStart{this};
    TButton btnHilfe{this};

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void eSuchfeldChange(TObject* Sender);
    void btnStartClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

    // The result of the last "Suche starten".
    const TSearchResult& LastResult() const { return FResult; }

private:
    TkdBrow& FList;
    uint16_t FListKind;
    uint8_t FSlot;
    uint16_t FKind;
    TSearchResult FResult;
};
