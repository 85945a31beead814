// The places where the stand-alone contest program's shared components behave differently from the
// main program's: its date completion, its lists on small screens and its slashed zero. Installed
// once at the program's start.
#pragma once

#include <string>

// The rows a list shows at least once it is bound to its file.
constexpr int MorvikMinimumListRows = 6;

// A typed date of 2 characters or more completed as in the main program; a single character and the
// shortcut "00" are left as typed (this program has no today shortcut).
std::string MorvikCompleteDateText(const std::string& typed);

// Installs the variants above into the shared components, and the slashed zero for every call shown.
void InstallMorvikComponentVariants();
