// The cover sheet of a general contest log: the entrant's address and station, the category, the
// stored score per band with its totals, the final score, and the declaration with the signature
// block. Printed ("Papierlog - Deckblatt") or written as the E-Log cover file (".SUM", and the first
// half of the whole file ".TXT"); in a file every line has the five-blank margin of ContestOutLine and
// the signature texts are left out.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestexport.h"

#include <string>

// Writes the cover sheet of the log in the header and configuration buffers into file, or on the
// printer when printer is set (document started, font set). Reads the settings record for the
// address; needs ContestLogFile open (code 'G' reads it). Always false.
bool WriteStdSummary(std::string* file, TContestPrintTarget* printer, int leftMargin, int lineHeight,
                     long double resolution, TContestDefinition definition);
