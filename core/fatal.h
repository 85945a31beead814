// The one way the program ends on a fatal error: the database layer's severe errors (after their
// log and error box) end the program here. The real program leaves with std::exit, so that the
// exit handlers run as at a normal end; tests install a terminator that records the call and
// returns, and the caller then finds its severe status still set.
#pragma once

#include <functional>

using TProgramTerminator = std::function<void(int exitCode)>;

// Ends the program with the exit code, or hands it to the installed terminator.
void ProgramEnd(int exitCode);
// Installs a terminator (an empty one restores std::exit) and returns the previous one.
TProgramTerminator SetProgramTerminator(TProgramTerminator terminator);
