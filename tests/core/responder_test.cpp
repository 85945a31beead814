/*
 * Checks that scripted answers stand in for message boxes and modal forms, in the order queued,
 * and are recorded.
 */
#include "core/responder.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

TEST(Responder, ScriptedAnswersInOrderAndRecords) {
    TScriptedResponder r;
    r.AnswerButton("&Nein");
    r.AnswerModal(mrOk);
    const int button = Responder().Message({"Bestätigung", "Löschen?", TMsgIcon::Question, {"&Ja", "&Nein"}});
    EXPECT_EQ(button, 1);
    // The scripted mrOk counts, not the mrCancel of the form's own function.
    EXPECT_EQ(Responder().Modal({"TLogbuchwahl", "Logbuch", [] { return mrCancel; }}), mrOk);
    ASSERT_EQ(r.Shown().size(), 2u);
    EXPECT_EQ(r.Shown()[0].Text, "Löschen?");
    EXPECT_EQ(r.Shown()[1].Caption, "TLogbuchwahl");
    EXPECT_TRUE(r.AllAnswered());
}
