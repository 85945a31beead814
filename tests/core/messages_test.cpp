/*
 * Pins which of two texts the program language picks and what the message boxes show and return,
 * with a scripted responder in the user's place.
 */
#include "core/messages.h"
#include "core/settings.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

namespace {

TEST(Messages, LangStrFollowsTheProgramLanguage) {
    const uint8_t saved = ProgLanguage;
    ProgLanguage = 1;
    EXPECT_EQ(LangStr("Ja", "Yes"), "Ja");
    ProgLanguage = 0;
    EXPECT_EQ(LangStr("Ja", "Yes"), "Yes");
    // Only 1 picks the first text here; 2 falls back to the second, just as 0 does.
    ProgLanguage = 2;
    EXPECT_EQ(LangStr("Ja", "Yes"), "Yes");
    ProgLanguage = saved;
}

TEST(Messages, ShowInfoIsAnInformationBoxWithOk) {
    TScriptedResponder r;
    r.AnswerButton("OK");
    ShowInfo("Datei fehlt");
    ASSERT_EQ(r.Shown().size(), 1u);
    EXPECT_EQ(r.Shown()[0].Caption, "Information");
    EXPECT_EQ(r.Shown()[0].Text, "Datei fehlt");
    EXPECT_EQ(r.Shown()[0].Icon, TMsgIcon::Information);
    EXPECT_EQ(r.Shown()[0].Buttons, std::vector<std::string>{"OK"});
}

TEST(Messages, AskYesNoIsTrueOnlyForJa) {
    TScriptedResponder r;
    // Queued answers are used in turn, so the same question gives true first and false second.
    r.AnswerButton("&Ja");
    r.AnswerButton("&Nein");
    EXPECT_TRUE(AskYesNo("L\xF6schen?"));
    EXPECT_FALSE(AskYesNo("L\xF6schen?"));
    ASSERT_EQ(r.Shown().size(), 2u);
    EXPECT_EQ(r.Shown()[0].Caption, "Best\xE4tigung");
    EXPECT_EQ(r.Shown()[0].Text, "L\xF6schen?");
    EXPECT_EQ(r.Shown()[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(r.Shown()[0].Buttons, (std::vector<std::string>{"&Ja", "&Nein"}));
}

} // namespace
