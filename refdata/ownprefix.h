// The operator's own prefix list "QVPREFEE" as a page of the data editor: exceptions to the prefix
// table for single callsigns (PrefixFlag 0) or prefixes (PrefixFlag 'J'), consulted before the
// prefix table. Records are TPrefixRecord (datafiles/records.h).
// Keys: 1 call/prefix(6) unique, 2 DXCC(6)+prefix, 4 CQ(2)+prefix, 5 ITU(2)+prefix,
// 6 continent(2)+prefix, 7 country upper(30)+prefix, 9 WAE(6).
#pragma once

#include "components/kbrowser.h"
#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "datafiles/records.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls3.h"

#include <cstdint>
#include <string>

struct TListPrintRange;

// Sort positions 0..6 -> keys 1, 2, 4, 5, 6, 7, 9.
int OwnPrefixSortKey(int position);
std::string OwnPrefixRowText(const TPrefixRecord& entry, uint16_t keyNr);
std::string OwnPrefixHeaderText(uint16_t keyNr);
std::string OwnPrefixFooterText(uint16_t keyNr);

bool OwnPrefixBrowOpen(TkdBrow& brow);
void OwnPrefixBrowBuildRow(TkdBrow& brow, RowRec& row);
void OwnPrefixBrowSetHeaderFooter(TkdBrow& brow);
void OwnPrefixBrowInitSortList(TkdBrow& brow);
int OwnPrefixBrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
bool OwnPrefixEdit(TkdBrow& brow);
bool OwnPrefixNew(TkdBrow& brow);
bool OwnPrefixDelete(TkdBrow& brow);
bool OwnPrefixPrintSetup(TListPrintRange& block, TkdBrow& brow);

class TPrefEingabeEig : public TForm {
public:
    TPrefEingabeEig();
    ~TPrefEingabeEig() override;

    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lCall{this};
    TkdEdit eCall{this};
    TRadioButton rbRufzeichen{this};
    TRadioButton rbPrefix{this};
    TLabel lDXCC{this};
    TkdEdit eDXCC{this};
    TLabel lCQZ{this};
    TkdEdit eCQZ{this};
    TLabel lITU{this};
    TkdEdit eITU{this};
    TLabel lKontinent{this};
    TkdEdit eKontinent{this};
    TLabel lLand{this};
    TkdEdit eLand{this};
    TLabel lLocator{this};
    TkdEdit eLocator{this};
    TLabel lNotiz{this};
    TkdEdit eNotiz{this};
    TLabel lWAE{this};
    TkdEdit eWAE{this};
    TButton btnOk{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};

    void btnHilfeClick(TObject* Sender);
    // The controls from an entry, and back into it (fields not shown stay as they are).
    void ShowEntry(const TPrefixRecord& entry);
    void StoreEntry(TPrefixRecord& entry) const;

    static inline TPrefEingabeEig* Active = nullptr;
};
