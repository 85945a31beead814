// "QSO ändern": the dialog in which the operator changes a QSO already in a general contest log. The
// caller fills it from the logged QSO (TContestQsoEdit), shows it and takes every field back: the
// dialog always ends with OK and never touches the log file itself.
//
// While the operator types it keeps frequency and band in step (each follows a change of the other)
// and the reports in step with the mode (CW and phone differ in the third character of the RST).
#pragma once

#include "components/kdedit.h"
#include "contest/contestdef.h"
#include "contest/contesteditbase.h"
#include "contest/contestlayout.h"
#include "contest/contestlogger.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <string>
#include <vector>

class Teingabecontstd2 : public TContestQsoEditBase {
public:
    Teingabecontstd2();

    TLabel lcall2{this};
    TkdEdit eCall2{this};
    TkdEdit eRSTs1{this};
    TkdEdit eRSTs2{this};
    TkdEdit eRSTs3{this};
    TkdEdit eRSTs4{this};
    TkdEdit eRSTr1{this};
    TkdEdit eRSTr2{this};
    TkdEdit eRSTr3{this};
    TkdEdit eRSTr4{this};
    TComboBox combomode{this};

    void eFreqExit(TObject* Sender) override;
    void combobandChange(TObject* Sender);
    void combomodeChange(TObject* Sender);
};

// A report after a change of mode: "CW" gives a blank third character a "9" and makes "59" "599";
// "SSB" and "FM" turn a third character "9" into a blank; any other mode leaves it.
std::string ReportForEditedMode(const std::string& report, const std::string& mode);

// Fills the dialog from a logged QSO: serial for the number label; layout decides which report and
// exchange fields are open (as the logging window shows them); the mode and band lists are the
// definition's, positioned on the QSO's.
void FillContestQsoEdit(Teingabecontstd2& dialog, const TContestDefinition& definition,
                        const TContestLayout& layout, int32_t serial, const TContestQsoEdit& edit);
// Reads the dialog's fields back (date and time completed as typed).
TContestQsoEdit ReadContestQsoEdit(Teingabecontstd2& dialog);

// Shows the dialog over the owner for the QSO given and takes its fields back into edit (always: the
// dialog ends with OK however it is closed).
void EditContestQso(TForm* owner, const TContestDefinition& definition, const TContestLayout& layout,
                    int32_t serial, TContestQsoEdit& edit);
