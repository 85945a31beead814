// The station list "QV3STN": the operator's own station set-ups, picked by number in the QSO entry.
//
// Record, 1286 bytes: 4 number String[2] (upper case); 7 power, 263 antenna, 519 transceiver,
// 775 remark, each String[255]; 1031 reserved. Key 1: number(2) upper-cased, unique.
#pragma once

#include "components/kdedit.h"
#include "platform/vcl/lists.h"
#include "refdata/refeditor.h"

bool StationBrowOpen(TkdBrow& brow);
void StationBrowBuildRow(RowRec& row);
// wide: the data editor's columns of 30 characters instead of 15.
std::string StationHeaderText(bool wide);
void StationBrowSetHeaderFooter(TkdBrow& brow, bool wide);
void StationBrowInitSortList(TkdBrow& brow);
int StationBrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
bool StationNewRecord(TkdBrow& brow);
bool StationEditRecord(TkdBrow& brow);
bool StationDeleteRecord(TkdBrow& brow);
std::string StationNumber();

class TStationEingabeQv3 : public TForm {
public:
    TStationEingabeQv3();
    ~TStationEingabeQv3() override;
    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lNr{this};
    TkdEdit eNr{this};
    TLabel lTRX{this};
    TkdEdit eTRX{this};
    TLabel lAnt{this};
    TkdEdit eAnt{this};
    TLabel lPwr{this};
    TkdEdit ePwr{this};
    TLabel lBem{this};
    TMemo eBem{this};
    TButton BitBtn4{this};
    TButton BitBtn3{this};
    // "OK" only with a number.
    void BitBtn1Click(TObject* Sender);
    static inline TStationEingabeQv3* Active = nullptr;
};

class TStationen : public TRefEditor {
public:
    TStationen();
};
