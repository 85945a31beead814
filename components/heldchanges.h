// The net under every road that changes data files with auto-flush off: whenever the program is about
// to wait for the operator, whatever such a change left in memory goes onto the disk, so that nothing
// the operator was told is done (or could see done) is only in memory while the program sits idle.
// The roads settle their own changes before their closing message; this catches the rest.
#pragma once

// Connects the settling to the GUI thread's event loop; once, after the QApplication is built.
void InstallHeldChangesNet();
// One settling of every open data file holding changes, as the net makes it: no box is shown from in
// here (a failure is told by a box queued for the event loop), nothing happens while a database
// method runs or another settling does. False when a file could not be settled.
bool SettleHeldChangesNow();
