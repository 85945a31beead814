// Import of the WinHAM logger's export files "LOG.TMP" (or "LOG.TXT") and "CALL.TMP" (or
// "CALL.TXT") from a directory: every QSO line becomes a QSO of a new or of the current logbook,
// completed from the call file. The files are only read; nothing in the directory is run.
#pragma once

#include "exchange/oldconvert.h"

#include <cstdint>
#include <string>

// Takes the next quoted field off the front of rest: the text between the first and second double
// quote, trimmed and upper-cased; rest becomes the text after the second quote (without one, the
// field is empty and rest the text after the first quote).
std::string TakeWinHamField(std::string& rest);
// An RST with the first two "." and the first "+" removed: "5.9.9+" -> "599".
std::string WinHamRst(const std::string& field);
// The day number of a WinHAM date: "dd.mm.yy" for 8 characters, else "dd.mm.yyyy"; 0 when invalid.
int32_t WinHamDate(const std::string& field);
// Whether the call line's first field is exactly the call (not a call that merely begins with it).
bool WinHamCallLineMatches(const std::string& line, const std::string& call);

// Phase 1 for the source "WinHAM": reads the files of dir (case-insensitive names). Shows the open
// messages when a file is missing. The tally counts the QSO lines read, stored and lost.
TImportTally ImportWinHamFiles(const std::string& dir);
