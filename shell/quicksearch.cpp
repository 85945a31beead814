#include "shell/quicksearch.h"

#include "engine/opdate.h"
#include "engine/opstring.h"

namespace {

// The current century, or "19" when the year's first digit is 5 or above.
std::string Century(char firstYearDigit, const std::string& currentCentury) {
    return firstYearDigit < '5' ? currentCentury : std::string("19");
}

} // namespace

std::string CompleteSearchDate(const std::string& text, int currentYear) {
    const std::string year = std::to_string(currentYear);
    const std::string century = year.substr(0, 2);
    const bool dot = text.find('.') != std::string::npos;
    switch (text.size()) {
    case 2:
        if (!dot) return "0" + text.substr(0, 1) + ".0" + text.substr(1, 1) + "." + year;
        break;
    case 3:
        if (!dot) return text.substr(0, 2) + ".0" + text.substr(2, 1) + "." + year;
        break;
    case 4:
        if (!dot) return text.substr(0, 2) + "." + text.substr(2, 2) + "." + year;
        break;
    case 5:
        if (dot) return text + "." + year;
        return text.substr(0, 2) + ".0" + text.substr(2, 1) + "." + Century(text[3], century) +
               text.substr(3, 2);
    case 6:
        if (dot) return text + year;
        return text.substr(0, 2) + "." + text.substr(2, 2) + "." + Century(text[4], century) +
               text.substr(4, 2);
    case 8:
        if (dot) return text.substr(0, 6) + Century(text[6], century) + text.substr(6, 2);
        return text.substr(0, 2) + "." + text.substr(2, 2) + "." + text.substr(4, 4);
    default:
        break;
    }
    return text;
}

std::string QuickSearchKey(const std::string& text, bool dateKey) {
    if (dateKey) {
        int year = 0, month = 0, day = 0, weekday = 0;
        TodayDMYW(year, month, day, weekday);
        // The day-number key is binary: upper case would turn its letter-valued bytes into others.
        return DayNumberKey(ParseDayNumber("dd.mm.yyyy", CompleteSearchDate(text, year)));
    }
    return UpperCaseDe(text);
}
