// The stand-alone contest program's settings: the fields of the setup record "QVSETUP" that it reads
// and writes, and the six short texts of "QVSETUP2". Every other byte of both records stays as it is
// stored, so a setup file shared with another installation keeps its settings.
#pragma once

#include "datafiles/setuprec.h"

#include <cstdint>

// The setup record's values into the settings globals. The colour scheme (with form and strip colour)
// is taken only when one of its five colours is set; the old form colour $02CD9E87 becomes $02CF9F7F.
void ApplyMorvikSetupRecord(const TSetupRecord& record);
// The settings globals into the record, leaving the bytes this program does not own alone.
void StoreMorvikSetupRecord(TSetupRecord& record, int32_t todayDayNumber);
void ApplyMorvikSetup2Record(const TSetup2Record& record);
void StoreMorvikSetup2Record(TSetup2Record& record);

// Reads "QVSETUP" (adding an empty record when it has none, which leaves every setting at its
// default) and "QVSETUP2"; a file that cannot be opened is skipped. ProgLanguage above 1 becomes 1.
// firstStart: the start has just added the empty record, so it too leaves the defaults. On a first
// start the UTC offset is the computer's own, so the configuration offers the right computer time.
void MorvikLoadSetup(bool firstStart = false);
// The hours added to the computer's local time to give UTC, by the computer's time zone now.
int32_t MorvikComputerUtcOffsetHours();
// Writes the settings back into both files (each opened and closed here, its record added when
// missing); a file that cannot be opened is skipped.
void MorvikSaveSetup();
