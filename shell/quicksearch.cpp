#include "shell/quicksearch.h"

#include "engine/opdate.h"
#include "engine/opstring.h"

std::string QuickSearchKey(const std::string& text, bool dateKey) {
    if (dateKey) {
        int year = 0, month = 0, day = 0, weekday = 0;
        TodayDMYW(year, month, day, weekday);
        // The day-number key is binary: upper case would turn its letter-valued bytes into others.
        const std::string date = CompleteSearchDate(text, year, TSearchDateOptions{.ShortFormsWithoutDot = true});
        return DayNumberKey(ParseDayNumber("dd.mm.yyyy", date));
    }
    return UpperCaseDe(text);
}
