// Copying a contest log into the current logbook of the main program ("in Haupt-Log kopieren"), so
// that contest QSOs count in the station's statistics and awards.
//
// Every QSO of the contest log becomes a new QSO of the current logbook (slot 1, logbook file), but
// one without a date, which is counted and named in the message instead. The contest log itself is
// never changed. The copy never doubles a QSO: one whose call, date and start
// second already stand in the logbook (by the logbook's own call key) is passed over, so a copy that
// stopped half way, or one made twice, can simply be run again. It stops at the first QSO the logbook
// refuses; the QSOs added before it are complete and counted in the statistics.
#pragma once

#include "contest/contestrec.h"

#include <cstdint>
#include <string>

class TContestBrow;
class TForm;

struct TContestCopyResult {
    bool QsoFileOpened = false; // the contest log's QSO file
    bool LogbookOpened = false;
    int32_t Copied = 0;     // QSOs added to the logbook
    int32_t Skipped = 0;    // already in the logbook
    int32_t QsyMarkers = 0; // band-change entries, which are no QSOs
    int32_t Undated = 0;    // QSOs without a date, which the logbook does not take
    // The QSO the logbook refused ("call date time"); the copy stopped there. Empty when none.
    std::string Failed;
    // Fewer records were read than the contest log holds: its file could not be read to the end.
    bool ReadIncomplete = false;
    // The copies could not all be put onto the disk (NoRoom: for lack of room).
    bool NotStored = false;
    bool NoRoom = false;
};

// A report as it goes into the logbook: its first 3 characters when asked for, a trailing '-' dropped.
std::string ReduceContestReport(const std::string& report, bool firstThree);
// The reference frequency in MHz of a band text ("80 m", "70 cm", "2189m", "1.2cm"): its number read in
// the text's unit, as a band of the band table; 0 when the text names no band.
double ContestBandFrequency(const std::string& bandText);
// A frequency as the logbook's frequency field takes it: a decimal point and no trailing zeros.
std::string ContestFrequencyText(double mhz);
// Whether the QSO's second call (and, with withRst, its report) is copied for a listener log of this
// code, kind and category; only asked when the current logbook is a listener logbook.
bool ContestCopiesWorkedCall(ContestCode code, const TContestHeaderRec& header, bool& withRst);

// Fills the logbook's record buffer (cleared first) from a contest QSO and the log's header.
// vhfFrequency: the reference frequency of the VHF/UHF log's band; listenerLogbook: the current
// logbook is a listener logbook.
void FillLogbookQsoFromContest(const TContestQsoRec& qso, const TContestHeaderRec& header, ContestCode code,
                               bool firstThreeRst, bool listenerLogbook, double vhfFrequency);

// Copies every QSO of the log whose header is given into the current logbook, each counted in the
// statistics and marked for a QSL card by the logbook's automatic rule. No questions, no reconciliation.
TContestCopyResult CopyContestLogToLogbook(const TContestHeaderRec& header, ContestCode code,
                                           bool firstThreeRst);

// The message after a copy: "     n QSOs kopiert", with lines on QSOs passed over or refused.
std::string ContestCopyMessage(const TContestCopyResult& result);

// The command of the module window: the selected log's header is in the buffer of ContestHeaderFile.
// Asks, copies, reports, runs the data reconciliation and rebuilds the logbook's statistics.
void CopyContestLogToMainLogbook(TContestBrow& window);
// The same over any owner window for the log in the header buffer.
void CopyContestLogToMainLogbook(TForm* owner, ContestCode code);
