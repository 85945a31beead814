#include "stats/qsolistbrow.h"

#include "components/kdbrow.h"

void (*QsoListColumnSetupHook)(TkdBrow& owner, TQsoListKind kind) = nullptr;
void (*QsoListSearchDialogHook)(TkdBrow& owner, TQsoListKind kind) = nullptr;
void (*QslInboxSearchDialogHook)(TkdBrow& owner) = nullptr;
void (*ShowCurrentLogbookHook)() = nullptr;

bool QsoListBrowOpen(TkdBrow&, std::string& caption, std::string& countText, TQsoListKind, bool) {
    caption.clear();
    countText.clear();
    return false;
}

void QsoListBrowBuildRow(RowRec& row, TQsoListKind, const std::string&) {
    row.Strings.assign(1, std::string());
}

void QsoListBrowSetHeaderFooter(TkdBrow&, TQsoListKind, const std::string&) {}

void QsoListBrowInitSortList(TkdBrow&, TQsoListKind) {}

int QsoListBrowSortList2Key(int, std::string&, std::string&, TkdBrow&, TQsoListKind) { return 0; }

int QsoListBrowKey2SortList(TkdBrow&, TQsoListKind) { return 1; }

int16_t QsoListBrowColWidth(int, TQsoListKind, const std::string&) { return 0; }

void QsoListBrowClose(TkdBrow&, TQsoListKind, bool, const std::string&) {}

void QsoListBrowSetup(TkdBrow&, TQsoListKind) {}

void QsoListBrowSearch(TkdBrow&, TQsoListKind) {}
