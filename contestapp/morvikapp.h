// The stand-alone contest program as a whole: what its windows call back into, and its run from the
// start to the end on one data directory.
#pragma once

#include <string>

// The module window's configuration form and logger, the logger's QSO edit dialog and correction
// list, the help, the menu-form colours and the DXCC choice (always at its design position). No rig
// control, no copy into a main logbook, no VHF/UHF, WAG or Christmas contest.
void InstallMorvikHooks();

// The whole run on directory (with a trailing '/'): returns the program's exit code, 1 when the
// database engine does not start or the directory is in use by another program.
int RunMorvik(const std::string& directory);
