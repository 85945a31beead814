// What F10 makes of a QSO whose date or start time was left empty, the same in every window that logs
// QSOs: a new QSO with both empty is logged at the moment of its save, an empty date beside a typed
// time is today's. A start time missing beside a date (a QSO logged afterwards) and a changed QSO's
// missing date are asked for: nothing is made up for them.
#pragma once

#include <string>

enum class TQsoMomentGap { None, Now, Today, AskDate, AskTime };
TQsoMomentGap QsoMomentGap(bool dateEmpty, bool timeEmpty, bool changing);
// The request shown for AskDate and AskTime.
std::string QsoMomentGapText(TQsoMomentGap gap);
