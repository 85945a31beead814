// The callbacks every QSO list on a TkdBrow shares: the logbook list of the main window, the entry
// window's list, the LogCheck result, the copy window and the stand-alone QSO list window. A window
// binds its browser's events to thin handlers that call these with its browser and its list kind;
// file, columns, widths, sort orders and caption come from CurrentProject.
//
// Use:
//   std::string caption, count;
//   QsoListBrowOpen(Brow, caption, count, QsoListLogbook, true);
//   Brow.OnBuildRow = [](RowRec& RR) { QsoListBrowBuildRow(RR, QsoListLogbook, ""); };
//   Brow.OnSetHeaderFooter = [this] { QsoListBrowSetHeaderFooter(Brow, QsoListLogbook, ""); };
//   Brow.OnInitSortList = [this] { QsoListBrowInitSortList(Brow, QsoListLogbook); };
//   Brow.OnSortList2Key = [this](int i, std::string& lo, std::string& hi) {
//       return QsoListBrowSortList2Key(i, lo, hi, Brow, QsoListLogbook); };
//   Brow.OnBrowColWidths = [](int n) { return QsoListBrowColWidth(n, QsoListLogbook, ""); };
//   ...
//   QsoListBrowClose(Brow, QsoListLogbook, true, "");
#pragma once

#include <cstdint>
#include <string>

class TkdBrow;
struct RowRec;

// Which QSO list: the file read and the stored column order, widths and sort key it uses.
using TQsoListKind = uint8_t;
constexpr TQsoListKind QsoListLogbook = 1;  // the current logbook
constexpr TQsoListKind QsoListQslInbox = 2; // the QSL inbox (logbook file, own column set)
constexpr TQsoListKind QsoListSelected = 4; // the selected-QSO file (LogCheck result, print choice)

// Binds the browser to the kind's file and positions it (logbook lists at their end). Kinds 1 and 2
// open the logbook first when openFile is set; kind 4 expects its owner to hold the selected-QSO
// file open. caption and countText receive the list's caption and the trimmed QSO count. Raises
// EConstructorInvalid when the browser cannot be bound; true otherwise. Del in the list's grid then
// deletes through QsoListBrowDeleteQso.
bool QsoListBrowOpen(TkdBrow& brow, std::string& caption, std::string& countText, TQsoListKind kind,
                     bool openFile);
// The delete of a QSO list, for the QSO in the file's buffer: the logbook's delete, so that the stored
// count and the statistics follow (kind 4: the selected-QSO file's delete and its count). True when
// the QSO is gone; the file then stands on the QSO after it.
bool QsoListBrowDeleteQso(TQsoListKind kind);
// The row text of the QSO in the file's buffer; with the flag column a flag number leads the row.
void QsoListBrowBuildRow(RowRec& row, TQsoListKind kind, const std::string& extraColumnTitle);
// Column titles and the key number each title sorts by.
void QsoListBrowSetHeaderFooter(TkdBrow& brow, TQsoListKind kind, const std::string& extraColumnTitle);
// Fills the browser's sort combo with the orders the logbook offers.
void QsoListBrowInitSortList(TkdBrow& brow, TQsoListKind kind);
// The key number of sort-list position `position` (0-based); 0 for none. The keys stay unchanged.
int QsoListBrowSortList2Key(int position, std::string& lowKey, std::string& highKey, TkdBrow& brow,
                            TQsoListKind kind);
// The sort-list position of the browser's current key number.
int QsoListBrowKey2SortList(TkdBrow& brow, TQsoListKind kind);
// The stored width of grid column `column` (1-based, the flag column counted); 0 when none.
int16_t QsoListBrowColWidth(int column, TQsoListKind kind, const std::string& extraColumnTitle);
// Stores sort key and column widths in CurrentProject, writes it back, closes the logbook for kinds
// 1 and 2 when closeFile is set and refreshes the main window's current-logbook label.
void QsoListBrowClose(TkdBrow& brow, TQsoListKind kind, bool closeFile, const std::string& extraColumnTitle);
// The column set-up window for the kind, then the header and page anew.
void QsoListBrowSetup(TkdBrow& brow, TQsoListKind kind);
// The search dialog of the kind.
void QsoListBrowSearch(TkdBrow& brow, TQsoListKind kind);

// Windows above this layer, installed by them at start. While one is missing its step does nothing.
// Shows the column set-up window (owner browser, kind) modally and frees it.
extern void (*QsoListColumnSetupHook)(TkdBrow& owner, TQsoListKind kind);
// Shows the QSO search dialog (owner browser, kind) modally and frees it.
extern void (*QsoListSearchDialogHook)(TkdBrow& owner, TQsoListKind kind);
// Shows the QSL inbox search dialog (owner browser) modally and frees it.
extern void (*QslInboxSearchDialogHook)(TkdBrow& owner);
// Closing a list refreshes the main window's current-logbook label through ShowCurrentLogbookHook
// (datawin/projects.h).
