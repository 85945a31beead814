/*
 * Checks how typed search text becomes a key: day-month input is completed with the clock's year,
 * and ordinary text is put in capitals.
 */
#include "shell/quicksearch.h"

#include "engine/opdate.h"
#include "platform/os/osclock.h"

#include <gtest/gtest.h>

namespace {

TEST(TQuickSearch, DateKeyTakesTodaysYear) {
    OsSetClockOverride([] {
        TOsLocalTime t;
        t.Year = 2026;
        t.Month = 12;
        t.Day = 13;
        t.Hour = 12;
        return t;
    });
    EXPECT_EQ(QuickSearchKey("0105", true), DayNumberKey(ParseDayNumber("dd.mm.yyyy", "01.05.2026")));
    // A typed two-digit year overrides the clock's year, and 50 is read as 1950, not 2050.
    EXPECT_EQ(QuickSearchKey("010550", true), DayNumberKey(ParseDayNumber("dd.mm.yyyy", "01.05.1950")));
    EXPECT_EQ(QuickSearchKey("dl1abc", false), "DL1ABC");
    // Every day of the year finds itself, also those whose key bytes read as small letters.
    for (TDayNumber day = ParseDayNumber("dd.mm.yyyy", "01.01.2026");
         day <= ParseDayNumber("dd.mm.yyyy", "31.12.2026"); ++day) {
        const std::string typed = FormatDatePicture("ddmm", day);
        ASSERT_EQ(QuickSearchKey(typed, true), DayNumberKey(day)) << typed;
    }
    // The override outlives the test body unless cleared here.
    OsSetClockOverride(nullptr);
}

} // namespace
