// Work on a logbook that must not stay half done: an import (its temporary project and the logbook it
// writes into) and a data reconciliation. Each marks the project record while it runs and clears the
// mark when it is done, so a mark found at the next start is work that a crash or a kill ended. The
// start then says which import or reconciliation did not finish, removes a dead import's scratch
// files and offers to finish the logbook: reconcile it and rebuild its statistics.
#pragma once

#include "exchange/reconcilequestion.h"

#include <cstdint>
#include <string>
#include <vector>

enum TUnfinishedKind : uint8_t {
    ukNone = 0,
    ukImportScratch = 1,  // the temporary project of an import: its files are scratch
    ukImportTarget = 2,   // a logbook an import writes into, until it is reconciled and counted
    ukReconciliation = 3, // a logbook under the data reconciliation
    ukImportReconciliation = 4, // a logbook whose import came to its end; its reconciliation is to come
};

// Where the mark lies in the project record (bytes the record keeps free).
constexpr size_t ProjectUnfinishedKindOffset = 11441;    // byte
constexpr size_t ProjectUnfinishedPartnerOffset = 11442; // signed 32-bit
constexpr size_t ProjectUnfinishedSourceOffset = 11446;  // String[255]
// Which program made the mark: its process and a number of its own run, so that a mark of a running
// import or reconciliation of this program is never taken for a dead one.
constexpr size_t ProjectUnfinishedProcessOffset = 11702; // signed 32-bit
constexpr size_t ProjectUnfinishedRunOffset = 11706;     // unsigned 32-bit
// The QSOs a logbook an import writes into held before and the rows the file brings (-1: not known).
constexpr size_t ProjectImportHeldOffset = 11710; // signed 32-bit
constexpr size_t ProjectImportRowsOffset = 11714; // signed 32-bit

// The mark of the project record in CurrentProject.
TUnfinishedKind UnfinishedMark();
// Puts the mark into CurrentProject without writing it (for a record about to be added). partner:
// for the temporary project the logbook the import writes into (-1 while none); source: the file
// imported, where known.
void PutUnfinishedMark(TUnfinishedKind kind, int32_t partner = -1, const std::string& source = {});
// Puts the mark into CurrentProject and rewrites the record; false when it could not be written.
bool MarkUnfinished(TUnfinishedKind kind, int32_t partner = -1, const std::string& source = {});
// Clears the mark of CurrentProject and rewrites the record when one was set.
void ClearUnfinishedMark();
// The file named in the mark of CurrentProject.
std::string UnfinishedSource();
// Puts into CurrentProject (without writing it) the QSOs the logbook holds before an import and the
// rows of the file it imports.
void PutImportCounts(int32_t held, int32_t rows);

struct TUnfinishedRun {
    int32_t Number = -1;
    TUnfinishedKind Kind = ukNone;
    int32_t Partner = -1;
    std::string Source; // the file imported, where known
    std::string Name;   // the logbook's name and file, as the operator knows it
    int32_t Stored = -1; // an import's target: the QSOs the import stored (-1: not known)
    int32_t Rows = -1;   // an import's target: the rows of the file (-1: not known)
};
// Every project of the open project file marked by another program run (a dead one); CurrentProject
// is read back afterwards.
std::vector<TUnfinishedRun> FindUnfinishedRuns();

// The question the start asks for a logbook whose import or reconciliation did not finish.
std::string UnfinishedLogbookQuestion(const TUnfinishedRun& run, const std::string& source);
// What the start says of a dead import that had stored no QSO yet.
std::string DeadImportText(const std::string& source);

// Removes a dead import's temporary project: its scratch files and its record.
void RemoveImportScratch(int32_t number);
// Asks which fields to fill (the import's reconciliation question), reconciles the logbook and
// rebuilds its statistics; when that is done, its marks for the import's file update and for
// unfinished work are cleared. Nothing is done when the question is left. The current logbook stays.
TReconcileOutcome FinishLogbookUpdate(int32_t number);

// The start's check: says which import or reconciliation did not finish, removes the scratch files of
// a dead import and offers to finish each logbook concerned. Nothing when no work was left; marks
// this program made itself (its own run still going) are not counted.
void CheckUnfinishedWork();
