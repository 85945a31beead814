// The rate evaluation window offscreen: no window without a first contest day, the messages of QSOs
// outside the period, the OK button centred, and the bounds kept between openings.
#include "contest/wagrateform.h"
#include "core/responder.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/vcl/keys.h"
#include "tests/contest/contest_fixture.h"

// Both tests run the window code against the fixture's contest files, with the answers to its
// messages queued in Responder before the call that asks for them. The first empties the header
// record, so the missing start day ends the run with a single message. The second stores two QSOs
// two hours apart, builds the form directly to look inside it, then opens it again through
// ShowWagRateEvaluation.
TEST_F(TContestFilesTest, WagRateNeedsTheFirstContestDay) {
    ContestHeaderFile->ClearRecord();
    ContestHeaderRec().DateFrom = 0;
    Responder.AnswerButton("OK");
    ShowWagRateEvaluation();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Der Beginn des Contestes wurde nicht angegeben."});
}

TEST_F(TContestFilesTest, WagRateWindowShowsMessagesAndKeepsItsBounds) {
    const int32_t day = EncodeDayNumber(12, 9, 2026);
    const int32_t number = AddLog('W', "WAG", day);
    ContestHeaderFile->ReadFind(3, LongToKey5(number));
    ASSERT_TRUE(OpenContestQsoFile(number));
    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, "DL1ABC");
    ContestQsoRec().QsoDate = day;
    ContestQsoRec().QsoTime = HMSToSeconds(14, 0, 0);
    ContestLogFile->AddRecord();
    ContestLogFile->ClearRecord();
    SetFieldStr(ContestQsoRec().Call, "DL2ABC");
    ContestQsoRec().QsoDate = day;
    ContestQsoRec().QsoTime = HMSToSeconds(16, 0, 0);
    ContestLogFile->AddRecord();

    Responder.AnswerButton("OK");
    Twagauswertungform form(day);
    EXPECT_EQ(form.Caption(), "Auswertung / Contest-Strategie");
    EXPECT_EQ(Responder.Texts().size(), 1u);
    // Two QSOs were stored, yet this slot must hold exactly one.
    EXPECT_EQ(form.Count().Qsos[2], 1);
    EXPECT_EQ(form.btnOK.Left(), (form.Panel1.Width() - form.btnOK.Width()) / 2);
    uint16_t key = VK_ESCAPE;
    form.FormKeyDown(nullptr, key, 0);
    EXPECT_EQ(form.ModalResult(), mrCancel);

    // Zeroed first, so the width found below was written during ShowWagRateEvaluation. The bounds
    // outlive the window, hence the second reset for later tests.
    WagRateWindowBounds() = {};
    Responder.AnswerButton("OK");
    Responder.AnswerModal(mrOk);
    ShowWagRateEvaluation();
    EXPECT_NE(WagRateWindowBounds().Width, 0);
    WagRateWindowBounds() = {};
    CloseContestQsoFile();
}
