// Which program runs the contest code: the main program, or the stand-alone contest program with its
// one contest, no rig control, its own call and time zone in the configuration and the previous
// version's call database. Set once at start-up, before any contest window opens.
#pragma once

#include <string>

bool IsStandAloneContestProgram();
void SetStandAloneContestProgram(bool standAlone);

// The product line at the foot of the navy strip of the logging windows (and of the stand-alone
// program's module window): each program names itself.
std::string ContestProductLine();
