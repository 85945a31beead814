// The DOK table "QV3DOK" (area 1) and its twin, the LDK table "QV3LDK" (area 2): their table
// operations, bound by the pick windows below and by the data editor's area pages, the entry dialog
// and the extended search.
//
// Record, 624 bytes (also QV3DOK2, QV3DOKUP, QV3LDKUP):
//   0    4    engine header
//   4    11   number, String[10], upper case
//   15   256  name, String[255] (old lists: DOS umlauts)
//   271  256  remark, String[255]
//   551  7    DXCC prefix, String[6]
//   574  1    change mark 'Z': entered or changed by the operator or a list import
// Keys: 1 number(8), 2 name(10), 3 DXCC(6)+number(8) unique, 4 DXCC(6)+name(10).
#pragma once

#include "components/combobox.h"
#include "components/kbrowser.h"
#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "refdata/refsuche.h"

#include <cstdint>
#include <string>
#include <vector>

class TDbFile;
struct TListPrintRange;

constexpr int AreaRecordSize = 624;
constexpr int AreaNumberOffset = 4;
constexpr int AreaNameOffset = 15;
constexpr int AreaRemarkOffset = 271;
constexpr int AreaDxccOffset = 551;
constexpr int AreaMarkOffset = 574;

// 1 the DOK table, 2 the LDK table.
TDbFile* AreaFile(int area);
uint8_t* AreaBuffer(int area);

// The operations of both tables.
bool AreaBrowOpen(TkdBrow& brow, int area, const std::string& dxccPrefix);
std::string AreaRowText(const uint8_t* record);
std::string AreaHeaderText(int area);
void AreaBrowSetHeaderFooter(TkdBrow& brow, int area);
void AreaBrowInitSortList(TkdBrow& brow);
int AreaBrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
// The quick-search key: the text in capitals; keys 3 and 4 put the DXCC limit in front.
std::string AreaSearchKey(const std::string& text, uint16_t keyNr, const std::string& dxccLimit);
bool AreaNewRecord(TkdBrow& brow, int area, const std::vector<std::string>& dxccList,
                   std::string& currentDxcc);
bool AreaEditRecord(TkdBrow& brow, int area, const std::vector<std::string>& dxccList,
                    std::string& currentDxcc);
bool AreaDeleteRecord(TkdBrow& brow, int area);
bool AreaPrintRange(TListPrintRange& block, TkdBrow& brow, int area);
void AreaExtendedSearch(TkdBrow& brow, int area, const std::vector<std::string>& dxccList,
                        std::string& currentDxcc);

// The DOK names of the table operations.
bool DokBrowOpen(TkdBrow& brow, const std::string& dxccPrefix);
void DokBrowBuildRow(RowRec& row);
void DokBrowSetHeaderFooter(TkdBrow& brow);
void DokBrowInitSortList(TkdBrow& brow);
int DokBrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
bool DokNewRecord(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc);
bool DokEditRecord(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc);
bool DokDeleteRecord(TkdBrow& brow);
bool DokPrintRange(TListPrintRange& block, TkdBrow& brow);
void DokExtendedSearch(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc);
// And the LDK names.
bool LdkBrowOpen(TkdBrow& brow, const std::string& dxccPrefix);
void LdkBrowBuildRow(RowRec& row);
void LdkBrowSetHeaderFooter(TkdBrow& brow);
void LdkBrowInitSortList(TkdBrow& brow);
int LdkBrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
bool LdkNewRecord(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc);
bool LdkEditRecord(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc);
bool LdkDeleteRecord(TkdBrow& brow);
bool LdkPrintRange(TListPrintRange& block, TkdBrow& brow);
void LdkExtendedSearch(TkdBrow& brow, const std::vector<std::string>& dxccList, std::string& currentDxcc);

// The entry dialog of both tables.
class TLDKEingabeQv3 : public TForm {
public:
    explicit TLDKEingabeQv3(int area);
    ~TLDKEingabeQv3() override;

    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lNr{this};
    TkdEdit eNr{this};
    TLabel lName{this};
    TkdEdit eName{this};
    TLabel lDXCC{this};
    TComboBox98 eDXCC{this};
    TLabel lBem{this};
    TMemo eBem{this};
    TButton BitBtn3{this};
    TButton BitBtn4{this};

    // "OK": only with a number and a name.
    void BitBtn1Click(TObject* Sender);

    static inline TLDKEingabeQv3* Active = nullptr;
};

// The extended search over one of the two tables.
class TLDKSucheForm : public TRefSucheForm {
public:
    explicit TLDKSucheForm(int area);
    int Area() const { return FArea; }

    static inline TLDKSucheForm* Active = nullptr;

protected:
    void ScanTable() override;
    void DeleteRowRecord(const std::vector<std::string>& cells) override;

private:
    int FArea;
};

// The pick list of one table, limited to one DXCC prefix (blank: the entries without one).
class TAreaEditor : public TForm {
public:
    TAreaEditor(int area, const std::string& dxccPrefix);
    ~TAreaEditor() override;

    TkdBrow Brow{this};
    TPanel Panel1{this};
    TButton btnSuche{&Panel1};
    TButton btnEnde{&Panel1};
    TButton btnAbbruch{&Panel1};
    TComboBox eDXCCtemp{&Panel1};

    // The DXCC limit (6 characters), the default DXCC of new entries and the number taken over.
    std::string DxccLimit;
    std::string CurrentDxcc;
    std::string PickedNumber;
    // False when the table could not be opened (the window then closes at once).
    bool TableOpen() const { return FOpen; }
    int Area() const { return FArea; }
    // Narrows the list to another DXCC prefix and shows its first entry.
    void LimitToDxcc(const std::string& dxccPrefix);

    void FormCreate(TObject* Sender);
    void FormDestroy();
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void btnEndeClick(TObject* Sender);
    void btnSucheClick(TObject* Sender);
    void btnNeuClick(TObject* Sender);
    void btnAendernClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void BrowBrowDoppelKlick();
    void BrowBrowEnter();
    // Prints the list through the list print.
    bool PrintList();

private:
    int FArea;
    bool FOpen = false;
};

class TDOKEditor : public TAreaEditor {
public:
    // CreateForDxcc: the caller shows it modally; after OK the number is in PickedNumber.
    explicit TDOKEditor(const std::string& dxccPrefix) : TAreaEditor(1, dxccPrefix) {}
};

class TLDKEditor : public TAreaEditor {
public:
    explicit TLDKEditor(const std::string& dxccPrefix) : TAreaEditor(2, dxccPrefix) {}
};
