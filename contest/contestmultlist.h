// The two check lists of a general contest log: the multiplier check list (printed only), which shows
// per DOK or DXCC group the first call worked on each band, and the band list (printed, or the E-Log
// band list file ".BND"), which lists the QSOs band by band.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestexport.h"

#include <string>

// Prints the multiplier check list on the printer (document started, font set). Needs ContestLogFile
// open. False when completed.
bool WriteStdMultList(TContestPrintTarget& printer, int leftMargin, int lineHeight,
                      TContestDefinition definition, long double resolution);
// Writes the band list into file, or on the printer when printer is set. Every band of the definition
// gets its section, also without QSOs. Needs ContestLogFile open. False when every section was
// written.
bool WriteStdBandList(std::string* file, TContestPrintTarget* printer, int leftMargin, int lineHeight,
                      long double resolution, TContestDefinition definition);

// The padding step of the band list.
std::string ListPadText(const std::string& text, int width);
