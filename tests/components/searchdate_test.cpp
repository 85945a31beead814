// The date completion of the lists' quick search, with the choices the lists make.
#include "components/searchdate.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchDateTest, CompletesByLengthAndDots) {
    constexpr TSearchDateOptions Plain{};
    constexpr TSearchDateOptions MainList{.ShortFormsWithoutDot = true};
    constexpr TSearchDateOptions LogCheck{.TrimAndEmptyOthers = true};
    const struct {
        const char* Typed;
        TSearchDateOptions Options;
        const char* Completed;
    } cases[] = {
        {"15", Plain, "01.05.2026"},
        {"105", Plain, "10.05.2026"},
        {"0105", Plain, "01.05.2026"},
        {"01555", Plain, "01.05.1955"},
        {"01549", Plain, "01.05.2049"},
        {"01550", Plain, "01.05.1950"},
        {"01.05", Plain, "01.05.2026"},
        {"010550", Plain, "01.05.1950"},
        {"010549", Plain, "01.05.2049"},
        {"01.05.", Plain, "01.05.2026"},
        {"01052001", Plain, "01.05.2001"},
        {"01.05.49", Plain, "01.05.2049"},
        {"01.05.87", Plain, "01.05.1987"},
        {"01.05.2001", Plain, "01.05.2001"},
        {"1", Plain, "1"},
        {"0105200", Plain, "0105200"},
        {"", Plain, ""},
        {"DL1ABC", Plain, "DL.1A.19BC"}, // no date: completed all the same, the key then finds nothing
        // A dot in two to four characters: the other lists complete, the main window's list keeps it.
        {"1.", Plain, "01.0..2026"},
        {"1.", MainList, "1."},
        {"1.5", MainList, "1.5"},
        {"15", MainList, "01.05.2026"},
        {"01.05.", MainList, "01.05.2026"},
        // LogCheck trims and gives nothing for what it cannot complete.
        {" 1203 ", LogCheck, "12.03.2026"},
        {"12.03.97", LogCheck, "12.03.1997"},
        {"12.03.2001", LogCheck, "12.03.2001"},
        {"1", LogCheck, ""},
        {"0105200", LogCheck, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompleteSearchDate(c.Typed, 2026, c.Options), c.Completed)
            << '"' << c.Typed << "\" " << c.Options.ShortFormsWithoutDot << c.Options.TrimAndEmptyOthers;
    // The century comes from the current year.
    EXPECT_EQ(CompleteSearchDate("010549", 2107), "01.05.2149");
}

} // namespace
