// The two QSL-manager lists: "QVQSLM" (PLVQX: call, manager, note; refilled from MGR.DBF of an outside
// QSL-manager program) and "QVQSLO" (RMZQW: call and a route text such as "via DL1ABC"; refilled from a
// text list). Their table operations, imports, list windows and entry dialogs.
//
// QVQSLM, 44 bytes: 4 call String[12]; 17 manager String[10]; 28 note String[15].
//   Keys: 1 call(12), 2 manager(10) + call(6), duplicates allowed.
// QVQSLO, 98 bytes: 4 call String[12]; 17 text String[80]. Key 1 call(12), duplicates allowed.
//
// Before an import empties its table, the data file is copied to the same name with ".DA0"; when the
// list cannot be read the table is put back from that copy.
#pragma once

#include "components/kdedit.h"
#include "platform/vcl/stdctrls2.h"
#include "refdata/refeditor.h"

class TDbFile;
class TProgressBarControl;

bool QslManagerBrowOpen(TkdBrow& brow);
void QslManagerBrowBuildRow(RowRec& row);
void QslManagerBrowSetHeaderFooter(TkdBrow& brow);
void QslManagerBrowInitSortList(TkdBrow& brow);
bool QslManagerNewRecord(TkdBrow& brow);
bool QslManagerEditRecord(TkdBrow& brow);
bool QslManagerDeleteRecord(TkdBrow& brow);
// Replaces QVQSLM by the records of a MGR.DBF file the operator chooses.
void QslManagerImportMgrDbf(TkdBrow& brow, TProgressBarControl* progress);
// The import itself, from a named file: false (and the table unchanged) when it cannot be read.
bool ImportMgrDbfFile(const std::string& fileName, TProgressBarControl* progress);

bool QslManager2BrowOpen(TkdBrow& brow);
void QslManager2BrowBuildRow(RowRec& row);
void QslManager2BrowSetHeaderFooter(TkdBrow& brow);
void QslManager2BrowInitSortList(TkdBrow& brow);
bool QslManager2NewRecord(TkdBrow& brow);
bool QslManager2EditRecord(TkdBrow& brow);
bool QslManager2DeleteRecord(TkdBrow& brow);
void QslManager2ImportText(TkdBrow& brow, TProgressBarControl* progress);
bool ImportQslRouteTextFile(const std::string& fileName, TProgressBarControl* progress);

// Puts a table back from its ".DA0" copy (table: "QVQSLM" or "QVQSLO") and rebuilds its index.
void RestoreCopy(TDbFile* file, const std::string& table);

// The manager call after "via" (else "VIA") in a route text; empty without one.
std::string QslManagerFromViaText(const std::string& text);
// The same for the record in the QVQSLO buffer.
std::string QslManagerFromViaText();
// What the entry dialogs' "OK" demands: a trimmed call of at least 3 characters and a manager.
bool QslEntryComplete(const std::string& call, const std::string& manager);

// The entry dialog of both lists (second: the RMZQW list, whose manager field is the route text).
class TQSLMEingabe : public TForm {
public:
    explicit TQSLMEingabe(bool second = false);
    ~TQSLMEingabe() override;
    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lCall{this};
    TkdEdit eCall{this};
    TLabel lName{this};
    TkdEdit eName{this};
    TButton BitBtn1{this};
    TButton BitBtn2{this};
    void BitBtn1Click(TObject* Sender);
    static inline TQSLMEingabe* Active = nullptr;
};
class TQSLMonEingabe : public TQSLMEingabe {
public:
    TQSLMonEingabe() : TQSLMEingabe(true) {}
};

// The list window of one list; in pick mode (btnEnde captioned "Übernahme") it returns a call.
class TQslManagerWindow : public TRefEditor {
public:
    explicit TQslManagerWindow(bool second);
    TButton btnImport{&Panel1};
    TButton BitBtn1{&Panel1};
    TProgressBar ProgressBar{&Panel1};
    void btnEndeClick(TObject* Sender) override;
    void btnImportClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);

protected:
    void PlaceButtons() override;

private:
    bool FSecond;
};

class TQSLManager : public TQslManagerWindow {
public:
    TQSLManager() : TQslManagerWindow(false) {}
};
class TQSLManagerON : public TQslManagerWindow {
public:
    TQSLManagerON() : TQslManagerWindow(true) {}
};
