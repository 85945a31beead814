// Loading and saving the settings through the two setup files "QVSETUP" and "QVSETUP2" (one record
// each, created empty when missing); the byte mapping is datafiles/setuprec.h.
#pragma once

#include <string>

// Calls into the layers above that the settings load makes; the program's start installs them.
// The DXCC prefix of a callsign for today, without asking the operator (true when found).
extern bool (*SetupResolveOwnPrefixHook)(const std::string& callsign, std::string& dxccPrefix);
// Paints the main window's menu form in the loaded colours.
extern void (*SetupMenuColoursHook)();

// Reads both records into the settings globals, then names the area fields by the own country.
void LoadSetup();
// Writes the globals back; onlySecond writes only "QVSETUP2" and leaves its membership names alone.
// False when a record was not written (a full disk): what the files hold is then partly the old.
bool SaveSetup(bool onlySecond);
