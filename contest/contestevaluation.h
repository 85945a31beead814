// The evaluation of a general contest log ("Auswertung" of the logging window): the QSOs and new
// multipliers of every hour, the total and the best hour, listed in a small window.
#pragma once

#include "contest/contestdef.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

class TContestAuswertung : public TForm {
public:
    // Lists the log of the open contest QSO file (its buffer is left as it was).
    explicit TContestAuswertung(const TContestDefinition& definition);

    TMemo MemoAuswertung{this};
    TPanel Panel1{this};
    TButton btnOK{&Panel1};

    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
};

// Shows the evaluation modally.
void ShowContestEvaluation(const TContestDefinition& definition);
