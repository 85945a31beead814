// The work behind the general contest logging window's own commands (band and mode change, the pick
// lists, the QSL-sent flag, notes, deleting a QSO) and behind its rig link, without a window: the
// window calls these on its TContestLogger and shows the logger's entry line afterwards.
#pragma once

#include "contest/contestlogger.h"
#include "contest/contestmodule.h"
#include "datafiles/setuprec.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- band and mode ----

// Logging goes on on another band: CurrentBand, the next numbers within the band (BandSerial,
// BandSerial2), the band's totals and multipliers; the QSO under entry moves to the band.
void ContestSwitchBand(TContestLogger& logger, char band);
// Logging goes on in another mode: CurrentMode, the next number within the mode, the multipliers;
// the QSO under entry takes the mode and, for numbers within the mode, a new sent exchange.
void ContestSwitchMode(TContestLogger& logger, const std::string& mode);
// After a mode change: the reports that the operator does not type follow the QSO's mode ("599" for
// CW, else "59 "); the rest of each exchange stays.
void ContestResetReports(TContestLogger& logger);
// The band list's choice: the entry line is read; a band other than the current one is switched to.
// True when the band changed.
bool ContestChooseBand(TContestLogger& logger, char band);
// The mode list's choice; true when the mode changed (the reports are reset then).
bool ContestChooseMode(TContestLogger& logger, const std::string& mode);

// ---- small commands ----

// The QSL-sent flag after a click on its label: "J", "S", "Y" (either case) become 'N', anything else 'Y'.
char ToggledQslSent(char flag);
// The note file of a log: ContestNoteFileName (contest/contestmodule.h).

// Deletes the QSO in the log's buffer (read from the list) after the warning about renumbering and
// the question; renumbers the log and recounts the totals. False when nothing was deleted (a QSY
// marker, No, or the record is gone).
bool DeleteBufferedContestQso(TContestLogger& logger);

// ---- rig link ----

// The rig settings of the second settings record as the rig link uses them.
struct TContestRigSettings {
    int Maker = 0; // 0 none, 1 Icom, 2 Kenwood, 3 Yaesu
    int Model = 0;
    int Port = 1; // COM number
    int Baud = 0;
    bool SupplyFromPort = false;
    bool Polling = false; // query mode "Intervall"
    int IntervalMs = 100; // at least 100
    std::string CivAddress; // Icom: two upper-case hexadecimal digits; empty for other makers
};
TContestRigSettings ReadContestRigSettings(const TSetup2Record& record);

struct TRigAnswerResult {
    bool BandSwitched = false;
    bool ModeSwitched = false;
};
// Takes a rig answer into the QSO under entry (the entry line already read into logger.Entry): the
// frequency, a band change when the frequency lies in another band, then a mode change when the
// rig's mode class differs from the current mode (reports reset as after a mode choice).
TRigAnswerResult ApplyContestRigAnswer(TContestLogger& logger, const std::string& frequencyText,
                                       const std::string& modeText);

// The evaluation of the log: QSOs and new multipliers (a QSO with a multiplier slot filled) per hour
// of the day, in date and time order; QSY markers count nowhere.
struct TContestRateRow {
    int32_t Day = 0; // TDayNumber
    int Hour = 0;
    int32_t Qsos = 0;
    int32_t NewMults = 0;
};
std::vector<TContestRateRow> ContestRateRows(const TContestDefinition& definition);
// The rows as the evaluation window lists them: a title line, one line an hour, the total, and the
// best hour; "Noch keine QSO im Log." for an empty log.
std::vector<std::string> ContestRateLines(const std::vector<TContestRateRow>& rows);
