/*
 * Clicks through the info dialog and checks which notices it opens, then checks the fixed
 * properties of the two notice windows. A scripted responder answers the modal windows.
 */
#include "shell/info.h"

#include "core/responder.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

namespace {

TEST(TInfoDialogs, ButtonsOpenTheNoticesAndTheServicePage) {
    TScriptedResponder responder;
    TInfo info;
    EXPECT_EQ(info.ClientWidth(), 500);
    EXPECT_EQ(info.ClientHeight(), 400);
    // The answer must be queued before the click, because the click opens the modal window and
    // needs its result at once.
    responder.AnswerModal(mrOk);
    info.VXRBtn1.Click();
    responder.AnswerModal(mrOk);
    info.VXRBtn2.Click();
    ASSERT_EQ(responder.Shown().size(), 2u);
    EXPECT_EQ(responder.Shown()[0].Kind, "modal");
    EXPECT_EQ(responder.Shown()[0].Text, "Copyright");
    EXPECT_EQ(responder.Shown()[1].Text, "Info");
    // Needs no queued answer: this button only sets the dialog's own result.
    info.VXRBtn4.Click();
    EXPECT_EQ(info.ModalResult(), mrOk);

    TCopyright copyright;
    EXPECT_EQ(copyright.Width(), 420);
    EXPECT_EQ(copyright.BitBtn1.ModalResult(), mrOk);
    EXPECT_FALSE(copyright.ListBox1.Items().empty());
    Tsoftware software;
    EXPECT_EQ(software.Height(), 322);
    EXPECT_EQ(software.BitBtn2.Caption(), "weitere Informationen / Bestellungen");
}

} // namespace
