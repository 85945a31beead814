// The quick search of the QSO lists on their date key: a short typed date is completed to
// "dd.mm.yyyy" with the current year and century, as far as its length and dots say.
#pragma once

#include <string>

// Where the lists differ.
struct TSearchDateOptions {
    // Two to four characters are completed only when they hold no dot (the main window's list).
    bool ShortFormsWithoutDot = false;
    // Blanks around the text are dropped, and a length the completion does not know gives ""
    // instead of the text (LogCheck).
    bool TrimAndEmptyOthers = false;
};

// currentYear gives the year and the century (2026: "2026" and "20"); a two-digit year from 50 on
// is taken as 19xx. Lengths: 2 "15" -> 01.05., 3 "105", 4 "0105", 5 "01549" or "01.05", 6 "010549"
// or "01.05.", 8 "01052001" or "01.05.49".
std::string CompleteSearchDate(const std::string& typed, int currentYear, TSearchDateOptions options = {});
