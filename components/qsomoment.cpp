/*
 * Decides from three flags how an empty date or time of a QSO is dealt with, and words the
 * request.
 */
#include "components/qsomoment.h"

#include "core/messages.h"

TQsoMomentGap QsoMomentGap(bool dateEmpty, bool timeEmpty, bool changing) {
    // Tested first, or a changed QSO with both fields empty would end as Now.
    if (changing && dateEmpty) return TQsoMomentGap::AskDate;
    if (dateEmpty && timeEmpty) return TQsoMomentGap::Now;
    if (timeEmpty) return TQsoMomentGap::AskTime;
    if (dateEmpty) return TQsoMomentGap::Today;
    return TQsoMomentGap::None;
}

std::string QsoMomentGapText(TQsoMomentGap gap) {
    if (gap == TQsoMomentGap::AskDate) return LangStr("Bitte das Datum eingeben.", "Please enter the date.");
    return LangStr("Bitte die Zeit (UTC) eingeben.", "Please enter the time (UTC).");
}
