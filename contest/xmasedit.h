// "QSO ändern" of the Christmas contest: the dialog in which the operator changes a QSO already in a
// Christmas log (80 m and 40 m only). The caller fills it from the logged QSO (TXmasQsoEdit), shows
// it and takes every field back: the dialog always ends with OK and never touches the log itself.
//
// While the operator types it keeps frequency and band in step (each follows a change of the other)
// and the reports in step with the mode ("C" in the mode field gives CW, "S" gives SSB).
#pragma once

#include "components/kdedit.h"
#include "contest/contesteditbase.h"
#include "contest/xmasloglist.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <array>
#include <vector>

class Teingabexmas2 : public TContestQsoEditBase {
public:
    Teingabexmas2();

    TkdEdit eRSTs1{this};
    TkdEdit eRSTs2{this};
    TkdEdit eRSTr1{this};
    TkdEdit eRSTr2{this};
    TkdEdit eMode{this};

    void eFreqExit(TObject* Sender) override;
    void combobandChange(TObject* Sender);
    void eModeKeyPress(TObject* Sender, char& Key);
};

// Which of the four report fields are open: sent RST, sent DOK, received RST, received DOK (as the
// logging window shows its entry fields); a closed one is drawn in the button face colour.
using TXmasEditOpenFields = std::array<bool, 4>;

void FillXmasQsoEdit(Teingabexmas2& dialog, const TXmasQsoEdit& edit, const TXmasEditOpenFields& open);
TXmasQsoEdit ReadXmasQsoEdit(Teingabexmas2& dialog);

// Shows the dialog for the QSO and takes its fields back into edit (always: it ends with OK).
void EditXmasQso(TXmasQsoEdit& edit, const TXmasEditOpenFields& open);
