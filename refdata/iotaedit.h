// The IOTA table "QV3IOTA": island (and lighthouse) references with their names; its table
// operations, the pick window, the entry dialog and the extended search.
//
// Record, 587 bytes (also QV3IOTAU):
//   0    4    engine header
//   4    21   reference, String[20], upper case; its first two characters are the continent
//   25   256  name, String[255]
//   281  256  remark, String[255]
//   537  1    change mark 'Z'
// Keys: 1 reference(6) unique, 2 name(15).
#pragma once

#include "components/kdedit.h"
#include "platform/vcl/lists.h"
#include "refdata/refeditor.h"
#include "refdata/refsuche.h"

constexpr int IotaRecordSize = 587;

bool IotaBrowOpen(TkdBrow& brow);
void IotaBrowBuildRow(RowRec& row);
std::string IotaHeaderText();
void IotaBrowSetHeaderFooter(TkdBrow& brow);
void IotaBrowInitSortList(TkdBrow& brow);
int IotaBrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
bool IotaNewRecord(TkdBrow& brow);
bool IotaEditRecord(TkdBrow& brow);
bool IotaDeleteRecord(TkdBrow& brow);
bool IotaPrintRange(TListPrintRange& block, TkdBrow& brow);
void IotaExtendedSearch(TkdBrow& brow);
// The reference of the record in the buffer.
std::string IotaReference();
// What the entry dialog's "OK" demands: a trimmed reference of 5 to 7 characters and a name.
bool IotaEntryComplete(const std::string& reference, const std::string& name);

class TIOTAEingabe : public TForm {
public:
    TIOTAEingabe();
    ~TIOTAEingabe() override;
    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lNr{this};
    TkdEdit eNr{this};
    TLabel lName{this};
    TkdEdit eName{this};
    TLabel lBem{this};
    TMemo eBem{this};
    TButton BitBtn1{this};
    TButton BitBtn2{this};
    void BitBtn1Click(TObject* Sender);
    static inline TIOTAEingabe* Active = nullptr;
};

class TIOTASucheForm : public TRefSucheForm {
public:
    TIOTASucheForm();
    static inline TIOTASucheForm* Active = nullptr;

protected:
    void ScanTable() override;
    void DeleteRowRecord(const std::vector<std::string>& cells) override;
};

class TIOTAEditor : public TRefEditor {
public:
    TIOTAEditor();
};
