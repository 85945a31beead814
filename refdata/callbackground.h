// The call background data "QV3CALL" as a page of the data editor: its list operations and the
// record dialog THGEingabe. One record per callsign; the tags (components/tagfields.h):
//   1 DIG, 2 AGCW, 3 ExCall, 4 change mark, 5 name, 6 MF, 7 DOK (area 1), 8 ExCall2, 9 ExCall3,
//   10 locator, 11 birth date "dd.mm.yyyy", 12 e-mail/homepage, 13 further data, 14 birth year,
//   15..20 memberships M1..M6, 21 LDK (area 2).
// Keys: 1 call(10) unique, 2 DIG(5), 3 AGCW(5), 4 ExCall(10), 5 mark, 6 MF right-aligned(5),
// 7 DOK(3), 8..13 M1..M6(10), 14 LDK(10).
#pragma once

#include "components/kbrowser.h"
#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The sort list: "Call", "DIG", "AGCW", "ExCall", "MF", area-1 and area-2 labels, then the names of
// the memberships that are on.
std::vector<std::string> CallDataSortEntries();
// The key of a sort entry (its text and position) and the low key that keeps empty fields out.
int CallDataSortKey(int position, const std::string& entry, std::string& lowKey);
// Row, titles and footer of the record in the buffer for the sort key.
std::string CallDataRowText(uint16_t keyNr);
std::string CallDataHeaderText(uint16_t keyNr);
std::string CallDataFooterText(uint16_t keyNr);
// The key a click on each column's title sorts by.
std::array<uint8_t, 50> CallDataColumnKeys(uint16_t keyNr);
// The quick-search text as a key: upper case, right-aligned in 5 when sorted by MF.
std::string CallDataSearchKey(const std::string& text, uint16_t keyNr);

// The birth shown in the dialog from tags 11 and 14.
std::string BirthDisplayText(const std::string& dateTag, const std::string& yearTag);
// Stores a typed birth into the buffer: a year (up to 4 characters) into tag 14, a date into 11.
void StoreBirthText(const std::string& typed);

bool CallDataBrowOpen(TkdBrow& brow);
void CallDataBrowBuildRow(TkdBrow& brow, RowRec& row);
void CallDataBrowSetHeaderFooter(TkdBrow& brow);
void CallDataBrowInitSortList(TkdBrow& brow);
int CallDataBrowSortList2Key(TkdBrow& brow, int index, std::string& lowKey, std::string& highKey);
bool CallDataEdit(TkdBrow& brow);
bool CallDataNew(TkdBrow& brow);
bool CallDataDelete(TkdBrow& brow);
void CallDataSearch(TkdBrow& brow);

// The extended call search (TCalleditSucheForm): shown modally, true with the callsign of the chosen
// row. nullptr until that window exists; the search then does nothing but refresh.
extern bool (*CallDataSearchHook)(std::string& call);

class THGEingabe : public TForm {
public:
    THGEingabe();
    ~THGEingabe() override;

    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lCall{this};
    TkdEdit eCall{this};
    TLabel lName{this};
    TkdEdit eName{this};
    TLabel lDIG{this};
    TkdEdit eDIG{this};
    TLabel lAGCW{this};
    TkdEdit eAGCW{this};
    TLabel lMF{this};
    TkdEdit eMF{this};
    TLabel lDOK{this};
    TkdEdit eDOK{this};
    TLabel lLDK{this};
    TkdEdit eLDK{this};
    TLabel lExCall{this};
    TkdEdit eExCall{this};
    TLabel lExCall2{this};
    TkdEdit eExCall2{this};
    TLabel lExCall3{this};
    TkdEdit eExCall3{this};
    TLabel lLocator{this};
    TkdEdit eLocator{this};
    TLabel lBirth{this};
    TkdEdit eBirth{this};
    TLabel lEmail{this};
    TMemo eEmail{this};
    TLabel lWeitere{this};
    TMemo eWeitere{this};
    std::array<TLabel, 6> lM{TLabel{this}, TLabel{this}, TLabel{this},
                             TLabel{this}, TLabel{this}, TLabel{this}};
    std::array<TkdEdit, 6> eM{TkdEdit{this}, TkdEdit{this}, TkdEdit{this},
                              TkdEdit{this}, TkdEdit{this}, TkdEdit{this}};
    TkdEdit eKennung{this};
    TButton btnOk{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};

    void btnOkClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void eBirthExit(TObject* Sender);

    // Controls from the record in the buffer, and back (without its length and store).
    void ShowRecord();
    void StoreRecord();

    static inline THGEingabe* Active = nullptr;
};
