// Copying QSOs from another own-format logbook (the source, opened as the second logbook file) into
// the current one (the destination, the logbook file). A QSO whose home call, date and start time
// the destination already holds leads to the duplicate question; its answer may stand for every
// later duplicate. Adds, overwrites and deletes keep the destination's QSO count and its statistics
// file right through the statistics upkeep, so no rebuild is needed after copying.
#pragma once

#include "datafiles/inputhelpers.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Answers of the duplicate question (the modal results of TEinfuegefrage).
enum TCopyAnswer : int {
    CopyOverwrite = 1,
    CopyOverwriteAll = 2,
    CopySkip = 3,
    CopySkipAll = 4,
    CopyAdd = 5,
    CopyAddAll = 6,
    CopyCancel = 7,
};

enum class TCopyOutcome { Added, Overwritten, Skipped, Cancelled, NotRead };

struct TLogCopySession {
    bool OverwriteAll = false;
    bool SkipAll = false;
    bool AddAll = false;
    bool CancelFlag = false;
    // The destination record the last add or overwrite wrote, for the destination list to show.
    int32_t LastDestinationRef = 0;
    // The duplicate question: shows the first line (call, date, start time) and answers a
    // TCopyAnswer, or anything else when it was closed without an answer. Unset: TEinfuegefrage.
    std::function<int(const std::string& firstLine)> Ask;
    void ClearStandingAnswers() { OverwriteAll = SkipAll = AddAll = false; }
};

// The duplicate key of the source QSO in the second logbook's buffer: home call padded to 14, the
// date key and the start-time key, as key 5 of the destination holds them.
std::string CopyDuplicateKey();
// The question's first line: call, four blanks, date, four blanks, start time.
std::string CopyQuestionLine();

// Opens the source logbook (number) as the second logbook file; CurrentLogbookNumber is switched
// for the open only.
bool OpenCopySource(int32_t sourceNumber);
void CloseCopySource();

// Copies the QSO in the second logbook's buffer into the destination (the logbook file, open).
TCopyOutcome CopyOneQso(TLogCopySession& session);

// The marked source QSOs (selection file "QVSELECT", one record per source record reference).
bool OpenCopySelection(); // opens and empties it
void CloseCopySelection();
int32_t CopySelectionCount();
bool CopySelectionHas(int32_t sourceRef);
void MarkCopySource(int32_t sourceRef, bool marked);
void ToggleCopySourceMark(int32_t sourceRef);
// Marks every source QSO from the anchor (the row of the previous marking request) to the clicked
// one, both included, walking the source file in the list's key order: forward when the clicked
// row's key is greater, backward otherwise. False when either QSO cannot be read.
bool ExtendCopySourceMarks(uint16_t keyNr, int32_t anchorRef, int32_t clickedRef);
// Asks "Selektierte Datensätze übernehmen?" and copies every marked QSO in marking order. The
// selection is emptied after the last one; a cancel keeps it. Returns the number added or
// overwritten; -1 when the operator said no.
int32_t CopyMarkedSet(TLogCopySession& session);

// A condition of the automatic marking is in use when its row has an operator.
bool CopyConditionInUse(const TQsoFilterCondition& condition);
// The automatic marking ("Datenauswahl"): walks the source file in the list's key order from its
// first QSO. A QSO is rejected when it fails the inclusion list, or meets the exclusion list while
// that list has a condition in use; an accepted QSO is marked when the first inclusion condition is
// in use, a rejected one unmarked when the first exclusion condition is. Conditions name fields by
// their place among the headed fields (as the selection options window lists them). step gets each
// QSO's date after it was judged and ends the walk by answering false. Returns the QSOs judged.
int32_t MarkCopySourceByConditions(uint16_t keyNr, const std::vector<TQsoFilterCondition>& onlyIf,
                                   const std::vector<TQsoFilterCondition>& notIf,
                                   const std::function<bool(const std::string& date)>& step);

// The question before a QSO of the destination is deleted.
std::string DeleteDestinationQuestion();
// Asks and deletes the destination's current QSO with its statistics contribution and count.
bool DeleteDestinationQso();
