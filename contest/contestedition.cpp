#include "contest/contestedition.h"

namespace {
bool gStandAlone = false;
}

bool IsStandAloneContestProgram() { return gStandAlone; }
void SetStandAloneContestProgram(bool standAlone) { gStandAlone = standAlone; }
