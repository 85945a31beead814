#include "stats/statfile.h"

#include "components/autoqsl.h"
#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(StatCategoryTest, LetterOfTheHighestPriorityBit) {
    const struct {
        TStatCategory Mask;
        char Letter;
    } cases[] = {
        {StatDxcc, 'X'},
        {StatDok, 'O'},
        {StatLocatorField, 'G'},
        {StatUserLog1, 'A'},
        {0x80000, 'J'},
        {StatDxcc | StatSpecial, 'Z'},
        {StatUserLog1 | StatContinent, 'C'},
        {StatUsCounty | StatDxcc, 'Y'},
        {0, '\0'},
        {StatOverview, '\0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatCategoryLetter(c.Mask), c.Letter) << std::hex << c.Mask;
}

TEST(StatCategoryTest, CaptionsInTheirFourForms) {
    const auto savedLogs = LogFieldLabel;
    const std::string savedArea = Area1Label;
    LogFieldLabel[0] = "Diplom";
    LogFieldLabel[1] = "Bergdiplome";
    Area1Label = "DOK";

    EXPECT_EQ(StatCategoryCaption(StatUserLog1, 0), "Diplom");
    EXPECT_EQ(StatCategoryCaption(StatUserLog1, 1), "aktueller Diplom-Eintrag");
    EXPECT_EQ(StatCategoryCaption(StatUserLog1, 2), "alle Diplom-Eintr\xE4ge");
    EXPECT_EQ(StatCategoryCaption(StatUserLog1, 3), "Diplom-Eintr\xE4ge");
    EXPECT_EQ(StatCategoryCaption(0x8000, 1), "aktueller Bergdiplom-Eintrag") << "ten characters of the name";
    EXPECT_EQ(StatCategoryCaption(0x8000, 2), "alle Bergdiplom-Eintr\xE4ge");
    EXPECT_EQ(StatCategoryCaption(0x8000, 3), "Bergdiplome-Eintr\xE4g") << "cut to 19";
    EXPECT_EQ(StatCategoryCaption(StatDok, 1), "aktueller DOK-Eintrag");
    EXPECT_EQ(StatCategoryCaption(StatLocatorField, 0), "Loc-Gro\xDF"
                                                        "feld");
    EXPECT_EQ(StatCategoryCaption(StatUsCounty, 2), "alle US-Counties");
    EXPECT_EQ(StatCategoryCaption(StatDxcc | StatSpecial, 1), "aktueller Special-Eintrag");
    EXPECT_EQ(StatCategoryCaption(StatOverview, 0), "\xDC"
                                                    "bersicht");
    EXPECT_EQ(StatCategoryCaption(StatOverview | StatCqZone, 3), "CQ-Zonen");
    EXPECT_EQ(StatCategoryCaption(0, 0), "");

    LogFieldLabel = savedLogs;
    Area1Label = savedArea;
}

TEST(StatCategoryTest, InstallsTheLetterForTheAutoQslRules) {
    StatCategoryLetterHook = nullptr;
    InstallStatisticsHooks();
    ASSERT_NE(StatCategoryLetterHook, nullptr);
    EXPECT_EQ(StatCategoryLetterHook(StatCqZone), 'W');
    StatCategoryLetterHook = nullptr;
}

} // namespace
