// The data reconciliation of the current logbook: two passes over every QSO that bring DXCC, zones,
// WAE, continent and locator in line with the prefix tables and name, QTH, locator, DOK and LDK with
// the call list, keep the call list up to date from the QSOs, and write every change of a selected
// field into the protocol "Abgleichprotokoll.txt" in the data directory. The undo reads that protocol
// back; the renumbering gives the QSOs consecutive numbers.
//
// Crash safety: a protocol line reaches the file (one write each) before the QSO it describes is
// rewritten, so a run that dies leaves every changed QSO recorded. The renumbering builds the new
// logbook under a scratch name, checks its count and only then swaps the files, so a run that dies
// leaves the old or the new logbook whole.
#pragma once

#include "exchange/reconcilequestion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TProgressBarControl;
class TProgressLabelControl;

// The protocol's name as it is written; the undo finds it in any case.
extern const char* const ReconciliationLogName;

// The graphic display of a run: one block per QSO, left to right, row by row.
class TReconcileDisplay {
public:
    virtual ~TReconcileDisplay() = default;
    virtual int32_t DisplayWidth() const = 0;
    virtual int32_t DisplayHeight() const = 0;
    virtual void FillBlock(int32_t left, int32_t top, int32_t size, int32_t colour) = 0;
    virtual void DisplayRepaint() = 0;
};

// The header of pass 1, every line without its line end.
std::vector<std::string> ReconciliationHeader(const TReconcileChoices& options);
// One change line in its fixed columns. dateText and timeText are the QSO's fields as stored; the
// date goes in as its first 10 characters, the time as "hh:mm".
std::string ReconciliationLine(const std::string& dateText, const std::string& timeText,
                               const std::string& call, const std::string& label, const std::string& oldValue,
                               const std::string& newValue);
// The line that follows a change line whose old value does not fit its 30 columns: the whole value.
std::string ReconciliationLongValueLine(const std::string& oldValue);

// Counts of CountReconciledFields: the fields looked at for the QSO and how many of them are empty.
struct TReconcileFieldCount {
    int32_t LookedAt = 0;
    int32_t Empty = 0;
};
TReconcileFieldCount CountReconciledFields(const TReconcileChoices& options);

bool OpenReconciliationFiles();
void CloseReconciliationFiles();

// One pass (1 or 2) over the current logbook. bar, label and display may be nullptr. changes counts
// the changes stored (in and out): a change counts once its QSO was rewritten. report shows the
// closing message after pass 2. 1 when the run took place, 0 when a file could not be opened or a
// write failed (said to the operator; the QSOs from there on are as they were).
int ReconcileLogbook(uint8_t pass, TProgressBarControl* bar, TProgressLabelControl* label, int32_t blockSize,
                     TReconcileDisplay* display, bool report, int32_t& changes, const TReconcileChoices& options);

// The closing message of a run: "Programm-Datenbestand aktualisiert." and what the changes were.
void ShowReconciliationResult(int32_t changes);
// The changes of the last run through ReconcileLogbookForImport.
int32_t LastImportReconciliationChanges();

// The import's entry (ReconcileLogbookHook): option set shows the closing message; stop set ends the
// run as the Stop button does.
bool ReconcileLogbookForImport(uint8_t pass, TProgressBarControl* bar, TProgressLabelControl* label,
                               uint8_t option, uint8_t& stop, const TReconcileChoices& choices);

// The part of a first pass that no box decides, done on a QSO before the import adds it, so that
// the reconciliation which follows the import finds nothing left to rewrite: the form of the
// frequencies and of the IOTA reference, the continent of the call's entry where the QSO has none,
// and the distance. Works on the current logbook QSO's buffer; holds the prefix tables open meanwhile.
// Its prefix answers are kept for the first pass of the import's reconciliation on that logbook
// (ReconcileLogbookForImport), until ForgetImportPrefixAnswers or a run outside the import.
class TReconcileAhead {
public:
    TReconcileAhead();
    ~TReconcileAhead();
    TReconcileAhead(const TReconcileAhead&) = delete;
    TReconcileAhead& operator=(const TReconcileAhead&) = delete;
    void Prepare();

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// Drops the prefix answers a TReconcileAhead kept: the import ends, the prefix tables may change.
void ForgetImportPrefixAnswers();

// What the undo did.
struct TUndoResult {
    bool Found = false;     // the protocol was there
    int32_t Lines = 0;      // change lines read
    int32_t Restored = 0;   // fields written back
    int32_t NotFound = 0;   // lines whose QSO is no longer there
    int32_t Failed = 0;     // fields whose QSO could not be rewritten
    bool NoRoom = false;    // the disk took no more: the undo stopped there
};
// Takes the last reconciliation back from its protocol and deletes the protocol.
TUndoResult UndoReconciliation(TProgressBarControl* bar, TProgressLabelControl* label);

// Gives the current logbook's QSOs consecutive numbers in their number order. False, and the logbook
// unchanged, when the new logbook could not be built whole.
bool RenumberQsos(TProgressBarControl* bar, TProgressLabelControl* label);
// The scratch base name the renumbering builds the new logbook under.
std::string RenumberScratchName();
