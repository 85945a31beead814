// The program entry's course once Qt and the responder are in place: the start checks, the data
// directory's lock, the main window and its message loop.
#pragma once

#include <string>

// Runs the main program in directory (the working directory, with a trailing '/') and returns its
// exit code. The data directory's lock is taken before anything there is opened or created and held
// until the main window is gone; when another running program holds it, the operator is told and
// nothing in the directory is touched.
int RunMainProgram(const std::string& directory);
