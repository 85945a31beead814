// The text files of the contest dialogs: the note file of a contest log with its new first line,
// generated output files shown for review, and the rules files, which are rich text and are shown as
// their plain text. Files are Windows-1252 with CR LF line ends.
#pragma once

#include "engine/opdate.h"

#include <string>
#include <vector>

// The first line of a new note: "dd.mm.yyyy hh:mm " + call padded to 10 + " > ".
std::string ContestNoteLine(TDayNumber utcDay, TTimeOfDay utcTime, const std::string& call);
// Where the caret goes after the note line: the date picture + the time picture + 15.
int ContestNoteCaretPosition();

// Reads the whole file; false (text empty) when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);
// Writes the text as it is, under the name only once it is whole on the disk; false when it cannot be
// written completely (a file of that name from before then stays as it was).
bool WriteTextFile(const std::string& path, const std::string& text);
// Lines of a text, split at CR LF, LF or CR; a final line end makes no empty line.
std::vector<std::string> SplitTextLines(const std::string& text);
std::string JoinTextLines(const std::vector<std::string>& lines);

// Loads the note file when it exists, puts the line in front of its lines and saves it (creating it).
// False when the file cannot be written.
bool InsertContestNoteLine(const std::string& path, const std::string& line);

// The readable text of a rich-text file: paragraphs become lines, "\'hh" the byte, groups of fonts,
// colours, styles, document information and pictures are left out. A text that is not rich text comes
// back unchanged.
std::string RtfToPlainText(const std::string& rtf);
