// The program-wide helpers that work on windows: completion of typed dates and times in edit fields
// and opening a file or an address with the desktop. The text and number helpers are in
// engine/globrout.h, the look helpers in components/lookhelpers.h.
#pragma once

#include "engine/globrout.h"

#include <QUrl>

#include <string>

class TkdEdit;

// A typed date completed to "dd.mm.yyyy" with today's month, year or century where they are missing
// ("5" -> "05.12.2026" on 12 December 2026, "120595" -> "12.05.1995"); not validated.
std::string CompleteDateText(const std::string& typed);
// A typed time completed to "hh:mm" ("930" -> "09:30", "9:30" -> "09:30").
std::string CompleteTimeText(const std::string& typed);
// The edit's text trimmed of blanks and tabs, completed, and written back.
void CompleteDateEdit(TkdEdit& edit);
// A program whose date fields complete differently installs its completion here (CompleteDateEdit
// then uses it in place of CompleteDateText); empty in the main program.
extern std::string (*CompleteDateTextHook)(const std::string& typed);
void CompleteTimeEdit(TkdEdit& edit);

// What ShellOpen may open: an http, https or mailto address, or an existing regular file (a relative
// name is taken in the data directory). Anything else gives an empty URL.
QUrl ShellOpenTarget(const std::string& nameOrAddress);
// Opens it with the desktop's program for it, without a shell command line. Nothing is reported.
void ShellOpen(const std::string& nameOrAddress);
