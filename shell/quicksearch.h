// The quick search of the main window's logbook list: what the operator types becomes the search
// key; on the date key a short date is completed with the current year and century.
#pragma once

#include <string>

// The text completed to "dd.mm.yyyy" as far as its length and dots say; other texts unchanged.
// currentYear gives the year and the century (e.g. 2026: "2026" and "20").
std::string CompleteSearchDate(const std::string& text, int currentYear);
// The search key of a typed text: on the date key the day-number key of the completed date, else the
// text in upper case.
std::string QuickSearchKey(const std::string& text, bool dateKey);
