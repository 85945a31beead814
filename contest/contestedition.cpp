/*
 * Keeps one flag for the whole process, false until set, that picks the product line returned.
 */
#include "contest/contestedition.h"

namespace {
bool gStandAlone = false;
}

bool IsStandAloneContestProgram() { return gStandAlone; }
void SetStandAloneContestProgram(bool standAlone) { gStandAlone = standAlone; }

std::string ContestProductLine() {
    return gStandAlone ? "\xA9 2005 Belvon - Morvik" : "\xA9 Quorvante";
}
