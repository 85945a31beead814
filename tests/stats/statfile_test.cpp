/*
 * Checks how a category mask becomes the one-letter code of the statistics records and the German
 * captions shown for it, and that the letter function is handed to the auto-QSL rules through a
 * hook. A mask may carry several bits, and letter and caption each follow a single one of them.
 * The captions are built from global field labels and area captions. There is no fixture, so each
 * test that changes such a global puts it back or clears it itself.
 */
#include "stats/statfile.h"

#include "components/autoqsl.h"
#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

// Combined masks show the ranking: special before DXCC, US county before DXCC, continent before
// the first user log. An empty mask and the overview have no letter and give a zero character.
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
    // A copy of all labels, not a reference, so the assignment at the end really restores them.
    const auto savedLogs = LogFieldLabel;
    LogFieldLabel[0] = "Diplom";
    LogFieldLabel[1] = "Bergdiplome";

    EXPECT_EQ(StatCategoryCaption(StatUserLog1, 0), "Diplom");
    EXPECT_EQ(StatCategoryCaption(StatUserLog1, 1), "aktueller Diplom-Eintrag");
    EXPECT_EQ(StatCategoryCaption(StatUserLog1, 2), "alle Diplom-Eintr\xE4ge");
    EXPECT_EQ(StatCategoryCaption(StatUserLog1, 3), "Diplom-Eintr\xE4ge");
    // Forms 1 and 2 take ten characters of a user log's name, so the eleven of "Bergdiplome" lose
    // their last letter.
    EXPECT_EQ(StatCategoryCaption(0x8000, 1), "aktueller Bergdiplom-Eintrag") << "ten characters of the name";
    EXPECT_EQ(StatCategoryCaption(0x8000, 2), "alle Bergdiplom-Eintr\xE4ge");
    // Form 3 keeps the whole name and cuts the result: 11 characters plus the 9 of the ending make
    // 20, one too many.
    EXPECT_EQ(StatCategoryCaption(0x8000, 3), "Bergdiplome-Eintr\xE4g") << "cut to 19";
    // The literal is split because f, e and d are hex digits and would be read as part of the
    // escape.
    EXPECT_EQ(StatCategoryCaption(StatLocatorField, 0), "Loc-Gro\xDF"
                                                        "feld");
    EXPECT_EQ(StatCategoryCaption(StatUsCounty, 2), "alle US-Counties");
    EXPECT_EQ(StatCategoryCaption(StatDxcc | StatSpecial, 1), "aktueller Special-Eintrag");
    EXPECT_EQ(StatCategoryCaption(StatOverview, 0), "\xDC"
                                                    "bersicht");
    // The overview bit gives way to a real category; it names the caption just when it stands
    // alone.
    EXPECT_EQ(StatCategoryCaption(StatOverview | StatCqZone, 3), "CQ-Zonen");
    EXPECT_EQ(StatCategoryCaption(0, 0), "");

    LogFieldLabel = savedLogs;
}

// The area categories are named by the captions of the area fields, never by the short name.
TEST(StatCategoryTest, AreaCategoriesUseTheAreaCaptions) {
    const std::string savedName = Area1Name, savedCaption1 = Area1Caption, savedCaption2 = Area2Caption;
    // Differs from the caption on purpose, so using the short name by mistake would fail the cases
    // below.
    Area1Name = "DOK";
    Area1Caption = "DOK/Gebiet1";
    Area2Caption = "LDK/Gebiet2";
    // The limits for user logs don't apply here: "DOK/Gebiet1" keeps its eleven characters in
    // forms 1 and 2, and form 3 its full 20.
    const struct {
        TStatCategory Mask;
        uint8_t Form;
        const char* Caption;
    } cases[] = {
        {StatDok, 0, "DOK/Gebiet1"},
        {StatDok, 1, "aktueller DOK/Gebiet1-Eintrag"},
        {StatDok, 2, "alle DOK/Gebiet1-Eintr\xE4ge"},
        {StatDok, 3, "DOK/Gebiet1-Eintr\xE4ge"},
        {StatLdk, 0, "LDK/Gebiet2"},
        {StatLdk, 1, "aktueller LDK/Gebiet2-Eintrag"},
        {StatLdk, 2, "alle LDK/Gebiet2-Eintr\xE4ge"},
        {StatLdk, 3, "LDK/Gebiet2-Eintr\xE4ge"},
        {StatDok | StatUserLog1, 0, "DOK/Gebiet1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatCategoryCaption(c.Mask, c.Form), c.Caption)
            << std::hex << c.Mask << " form " << int(c.Form);

    // An Austrian station: the captions follow the settings.
    Area1Name = "ADL";
    // Changed after captions were already built, so a caption kept from an earlier call would
    // fail.
    Area1Caption = "ADL/Gebiet1";
    Area2Caption = "Gebiet2";
    EXPECT_EQ(StatCategoryCaption(StatDok, 0), "ADL/Gebiet1");
    EXPECT_EQ(StatCategoryCaption(StatLdk, 1), "aktueller Gebiet2-Eintrag");

    Area1Name = savedName;
    Area1Caption = savedCaption1;
    Area2Caption = savedCaption2;
}

TEST(StatCategoryTest, InstallsTheLetterForTheAutoQslRules) {
    // Cleared first, so a hook left by an earlier test can't pass for the one installed here.
    StatCategoryLetterHook = nullptr;
    InstallStatisticsHooks();
    // Has to be fatal, as the next line calls through the pointer.
    ASSERT_NE(StatCategoryLetterHook, nullptr);
    EXPECT_EQ(StatCategoryLetterHook(StatCqZone), 'W');
    StatCategoryLetterHook = nullptr;
}

} // namespace
