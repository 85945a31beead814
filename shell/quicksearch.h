// The quick search of the main window's logbook list: what the operator types becomes the search
// key; on the date key a short date is completed with the current year and century.
#pragma once

#include "components/searchdate.h"

#include <string>

// The search key of a typed text: on the date key the day-number key of the completed date, else the
// text in upper case.
std::string QuickSearchKey(const std::string& text, bool dateKey);
