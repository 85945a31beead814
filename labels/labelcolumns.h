// The column setup "Listensetup" (TListensetup) of the two lists of the QSO selection: which fields
// the logbook list (list kind 64) and the to-print list (list kind 128) show, in which order. The
// order lives in the second setup record (bytes 1942-1993 and 1994-2045, a 0 ends a list, a 0 in the
// first byte means the format's default order) and is read back by QsoListColumnField; the column
// widths of both lists lie at 1734 and 1838 (52 16-bit values each, entry 0 the marker column).
//
// Use:
//   TListensetup dlg(*Setup2Buffer);
//   if (dlg.ShowModal() == mrOk) ...rebuild the headers...
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/draglist.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <string>
#include <vector>

struct TSetup2Record;

constexpr int ColumnWidthsLogbookAt = 1734;
constexpr int ColumnWidthsWorkAt = 1838;
constexpr int ColumnCountMax = 52;

// "(" + field as two digits + ")  " + heading, and the field read back from characters 2 and 3.
std::string ColumnLine(int32_t field, const std::string& heading);
int32_t ColumnLineField(const std::string& line);

// Every field 1 to 100 of the label logbook with a heading, as lines.
std::vector<std::string> AllColumnLines();
// The columns shown now for list kind 64 or 128, up to the first field without heading.
std::vector<std::string> ShownColumnLines(uint16_t listKind);

// Writes both orders (at most 52 fields each) and clears the widths of a list left empty.
void StoreColumnOrders(TSetup2Record& record, const std::vector<std::string>& logbookLines,
                       const std::vector<std::string>& workLines);
// 16-bit width of column c (0..51) of the logbook list (work false) or the to-print list.
int32_t StoredColumnWidth(const TSetup2Record& record, bool work, int column);
void SetStoredColumnWidth(TSetup2Record& record, bool work, int column, int32_t width);
void ClearColumnWidths(TSetup2Record& record, bool logbook, bool work);

class TListensetup : public TForm {
public:
    // Edits the record in place; it reaches the disk with the next rewrite of QVSETUP2.
    explicit TListensetup(TSetup2Record& record);
    ~TListensetup() override;

    // The dialog while it exists.
    static TListensetup* Active;

    TPageControl PageControl1{this};
    TTabSheet TabSetup{&PageControl1};
    TLabel lText1{&TabSetup};
    TLabel lText2{&TabSetup};
    TLabel lWer{&TabSetup};
    TComboBox ComboWer{&TabSetup};
    TLabel lLinks{&TabSetup};
    TDragListBox ListeLinks{&TabSetup};
    TLabel lRechts{&TabSetup};
    TDragListBox ListeRechtsLB{&TabSetup};
    TDragListBox ListeRechtsQSO{&TabSetup};
    TButton btnLinksRechts{&TabSetup};
    TButton BitBtn1{&TabSetup};
    TButton BitBtn2{&TabSetup};
    TButton btnEnde{this};
    TButton btnAbbrechen{this};

    // The right list shown for the chosen list, nullptr before a choice.
    TDragListBox* ShownRight();

    void FormCreate(TObject* Sender);
    void ComboWerChange(TObject* Sender);
    bool ListeRechtsLBDragOver(TDragListBox& Source, TDragListBox& Target);
    void ListeRechtsLBDragDrop(TDragListBox& Source, TDragListBox& Target, int X, int Y);
    void btnLinksRechtsClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void btnEndeClick(TObject* Sender);

private:
    TSetup2Record& FRecord;
};

// Replaces the items of a list box.
void SetListItems(TListBox& list, const std::vector<std::string>& items);
