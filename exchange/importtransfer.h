// The transfer of an imported logbook file into a logbook of the own format: the foreign file is
// read into a temporary project (exchange/logfileimport.h), its rows are moved into that project's
// selected-QSO file and then written QSO by QSO, field by field, into a new logbook or the current
// one. On the way other loggers' QSL marks are translated, the call-list data and call notes of each
// call are kept, and every QSO that already exists in the target leads to the duplicate question.
//
// The access layer reads field layouts from CurrentProject, so the project file is positioned on the
// target's record before every write into the target and back on the temporary project's record
// before every read from it.
//
// Every QSO arrives or is counted: a QSO that cannot be stored (after the engine's retries) is
// counted as failed and reported at the end; a new target that received no QSO is removed again.
#pragma once

#include "exchange/oldconvert.h"

#include <cstdint>
#include <string>
#include <vector>

class TProgressBarControl;

// Answers of the duplicate question (TEinfuegefrage's modal results).
enum TDuplicateAnswer : int {
    daReplace = 1,
    daReplaceAll = 2,
    daSkip = 3,
    daSkipAll = 4,
    daAdd = 5,
    daAddAll = 6,
    daStop = 7,
};

// Asks what to do with a QSO that exists in the target; firstLine is call, date and start time of
// the QSO found, separated by four blanks. The default shows TEinfuegefrage; tests may replace it.
extern int (*ImportDuplicateQuestionHook)(const std::string& firstLine);

// The QSL marks of other loggers in the own meaning. sent and received are the first characters of
// the foreign fields (0 for an empty field); hamlog selects the replacement the operator accepted
// for HAMLOG files.
void TranslateQslMarks(char& sent, char& received, bool hamlog);

// SWISSLOG (DOS) keeps name and QTH together in the name when the QTH is empty: "Hans, Berlin"
// becomes "Hans" and " Berlin", "Hans Berlin" becomes "Hans" and "Berlin"; then the first comma left
// in the name is removed.
void SplitSwisslogNameQth(std::string& name, std::string& qth);

// The HAMLOG replacement question, lines separated as the program shows them.
std::string HamlogQuestionText();

constexpr size_t MaxUnreadableTimesNamed = 200;

// QSOs a message names: the first MaxUnreadableTimesNamed of them; Count counts them all.
struct TNamedQsos {
    std::vector<std::string> Named;
    int32_t Count = 0;
    void Add(const std::string& qso) {
        if (Named.size() < MaxUnreadableTimesNamed) Named.push_back(qso);
        ++Count;
    }
};

// The outcome of the last transfer.
struct TTransferResult {
    bool SourceRead = false; // the foreign file was opened (the import window then updates the files)
    bool Cancelled = false;  // the operator ended the source choice
    bool Stopped = false;    // ended by the operator: "abbrechen" in the duplicate question, Stop or Esc
    std::string StopReason;  // why the transfer ended before its last QSO (StopTransfer); empty otherwise
    int32_t TargetNumber = -1;
    int32_t Replaced = 0;
    int32_t Skipped = 0;
    TImportTally Tally;
    std::vector<std::string> FailedExamples; // call, date and time of the first three QSOs lost
    // The QSOs taken without a time because their time column's text is no time ("call date text"),
    // and those taken without a date ("call text time").
    TNamedQsos UnreadableTimes;
    TNamedQsos UnreadableDates;
};
extern TTransferResult LastTransferResult;

// Ends the transfer after the current QSO: what was stored stays, the rest of the source is left out.
// why opens the message the import window shows afterwards (TransferStoppedText).
void StopTransfer(TTransferResult& result, const std::string& why);
// The message of a transfer that StopTransfer ended: why, and how many QSOs were stored; empty when
// the transfer was not ended that way.
std::string TransferStoppedText(const TTransferResult& result);
// The message naming the QSOs taken without a time; empty when there are none.
std::string UnreadableTimesText(const TTransferResult& result);
// The message naming the QSOs taken without a date; empty when there are none.
std::string UnreadableDatesText(const TTransferResult& result);

// Whether a transfer into a logbook that is empty at its start may add without index work until its
// end (the default); false keeps the ordinary adds.
extern bool ImportBulkAddsAllowed;

// Phase 1 of the import for an ADIF file and for a file of another logger. True when a source was
// opened (then the import window runs its file update), false when the choice was cancelled or
// nothing could be opened. The project file must be open and positioned on the current logbook.
// Progress goes to bar (maximum 1000), which may be nullptr.
bool ImportLogbookIntoTarget(TProgressBarControl* bar);
