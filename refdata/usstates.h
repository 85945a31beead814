// The US state list "QVSTATE" and the county list "QVCTY": their table operations, pick windows and
// entry dialogs. Both tables are opened at program start and stay open, so the windows neither open
// nor close them.
//
// QVSTATE, 33 bytes: 4 state code String[2] (upper case); 7 name String[25] (upper case).
//   Keys: 1 code as stored (unique), 2 name(15).
// QVCTY, 40 bytes: 4 state code String[2]; 7 county name String[25] (upper case); 33 county code
//   String[6] ("KZ"). Keys: 1 state + name(9) (unique), 2 name(25), 3 code(6) (unique).
#pragma once

#include "components/kdedit.h"
#include "refdata/refeditor.h"

bool UsStateBrowOpen(TkdBrow& brow);
void UsStateBrowBuildRow(RowRec& row);
void UsStateBrowSetHeaderFooter(TkdBrow& brow);
void UsStateBrowInitSortList(TkdBrow& brow);
int UsStateBrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
bool UsStateNewRecord(TkdBrow& brow);
bool UsStateEditRecord(TkdBrow& brow);
bool UsStateDeleteRecord(TkdBrow& brow);
bool UsStatePrintRange(TListPrintRange& block, TkdBrow& brow);

bool UsCountyBrowOpen(TkdBrow& brow);
void UsCountyBrowBuildRow(RowRec& row);
void UsCountyBrowSetHeaderFooter(TkdBrow& brow);
void UsCountyBrowInitSortList(TkdBrow& brow);
// With a state filter every position gives key 1 limited to that state.
int UsCountyBrowSortList2Key(int index, std::string& lowKey, std::string& highKey,
                             const std::string& stateFilter);
bool UsCountyNewRecord(TkdBrow& brow);
bool UsCountyEditRecord(TkdBrow& brow);
bool UsCountyDeleteRecord(TkdBrow& brow);

// What the entry dialogs' "OK" demands: a trimmed state of exactly 2 characters and a name.
bool UsEntryComplete(const std::string& state, const std::string& name);

class TStatesEingabe : public TForm {
public:
    TStatesEingabe();
    ~TStatesEingabe() override;
    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lState{this};
    TkdEdit eState{this};
    TLabel lName{this};
    TkdEdit eName{this};
    TButton BitBtn4{this};
    TButton BitBtn3{this};
    void BitBtn1Click(TObject* Sender);
    static inline TStatesEingabe* Active = nullptr;
};

class TCountyEingabe : public TForm {
public:
    TCountyEingabe();
    ~TCountyEingabe() override;
    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lState{this};
    TkdEdit eState{this};
    TLabel lCounty{this};
    TkdEdit eCounty{this};
    TLabel lKZ{this};
    TkdEdit eKZ{this};
    TButton BitBtn4{this};
    TButton BitBtn3{this};
    void BitBtn1Click(TObject* Sender);
    static inline TCountyEingabe* Active = nullptr;
};

class TUSStates : public TRefEditor {
public:
    TUSStates();
    ~TUSStates() override;
    static inline TUSStates* Active = nullptr;
};

class TUSCounties : public TRefEditor {
public:
    TUSCounties();
    // Limits the list to the counties of one state (empty: all) and shows the first of them.
    void LimitToState(const std::string& state);
    std::string StateFilter;
};
