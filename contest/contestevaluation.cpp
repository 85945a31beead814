/*
 * Shows the evaluation of a contest log in a modal window. The constructor computes the rates
 * once, joins their lines with CR LF and hands them to the memo in one go, so the text is ready
 * before ShowModal starts.
 */
#include "contest/contestevaluation.h"

#include "contest/contestlogops.h"
#include "core/responder.h"
#include "platform/vcl/keys.h"

TContestAuswertung::TContestAuswertung(const TContestDefinition& definition) {
    SetName("ContestAuswertung");
    SetCaption("Auswertung");
    SetClientSize(420, 460);
    SetPosition(poScreenCenter);
    // With key preview the form sees a key before the focused control, so Esc also closes the
    // window from the memo.
    SetKeyPreview(true);
    MemoAuswertung.SetName("MemoAuswertung");
    MemoAuswertung.SetBounds(8, 8, 404, 400);
    MemoAuswertung.Font().SetName("Courier New");
    MemoAuswertung.Font().SetSize(10);
    MemoAuswertung.SetScrollBars(ssVertical);
    std::string text;
    for (const std::string& line : ContestRateLines(ContestRateRows(definition)))
        text += line + "\r\n";
    MemoAuswertung.SetText(text);
    Panel1.SetBounds(0, 416, 420, 44);
    Panel1.SetBevelOuter(bvNone);
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetBounds(172, 8, 76, 28);
    btnOK.SetModalResult(mrOk);
    OnKeyDown = BindEvent(this, &TContestAuswertung::FormKeyDown);
    DoCreate();
}

void TContestAuswertung::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}

void ShowContestEvaluation(const TContestDefinition& definition) {
    TContestAuswertung form(definition);
    form.ShowModal();
}
