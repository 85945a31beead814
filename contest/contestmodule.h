// What the contest chooser and the contest module window know of each contest code: the chooser's
// list texts, the caption, title picture and short name of the module window, the rules file, the
// help topic, the column titles and rows of the list of contest logs, and the name of a log's note
// file. Plain data and text work, so tests reach it without a window.
#pragma once

#include "contest/contestrec.h"

#include <cstdint>
#include <string>
#include <vector>

struct TContestChoice {
    const char* Text; // Windows-1252
    ContestCode Code;
};

// The chooser's entries in list order (sorted as the list box shows them).
const std::vector<TContestChoice>& ContestChoices();
// The code of a chooser text; -1 when the text is not in the list.
int ContestCodeOfChoice(const std::string& text);

struct TContestModuleLook {
    std::string CaptionLabel; // empty: no caption label
    std::string Picture;      // title picture file in the data directory; empty: none
    std::string ShortName;
};

TContestModuleLook ContestModuleLook(ContestCode code);
// The short name + "-Liste" (English "-List").
std::string ContestModuleCaption(ContestCode code);
// The rich-text rules file of a code; 0, 'V' and unknown codes share "MVPR.RTF".
std::string ContestRulesFileName(ContestCode code);
// 310110031 'W', 310110032 'X', 310110029 any other code.
int32_t ContestModuleHelpTopic(ContestCode code);
constexpr int32_t ContestChooserHelpTopic = 310110018;

// The list of a code's logs: sort entry 0 by name (header key 1), 1 by date (header key 2).
std::vector<std::string> ContestListSortNames();
// The column titles, ';'-separated, of the sort entry.
std::string ContestListHeader(int sortEntry);
// The row of the header record, columns as the titles.
std::string ContestListRow(const TContestHeaderRec& header, int sortEntry);
// Date columns: "dd.mm.yyyy" plus three blanks; blanks for 0 or less.
std::string ContestListDate(int32_t day);
// The key range of a code's logs: the one-character text of the code (the zero byte for VHF/UHF).
std::string ContestListRange(ContestCode code);

// The delete question: "Eintrag " + LogName (cut to 33) + " löschen?", cut to 42.
std::string ContestDeleteQuestion(const std::string& logName);

// A note file name made from a log name: only blanks, '+', '-', '_', digits and letters A-Z/a-z stay,
// then ".TXT"; "Contest.TXT" when nothing stays. Never a path.
std::string ContestNoteFileName(const std::string& logName);
// A file of the data directory: only the last path element of the name counts, so a stored or typed
// name cannot reach outside it; empty for a name without a file part ("", ".", "..").
std::string ContestDataFilePath(const std::string& fileName);
