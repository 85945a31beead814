// The main window's shared file-open dialog. The windows that pick a logbook or a data file to
// read (the import, the reconciliation, the list windows) all open this one dialog, so it offers
// the same file kinds everywhere and starts where the operator last chose a file.
#pragma once

class TOpenDialog;

// The file kinds the program reads: own and older logbooks, dBase, text, CSV, ADIF, all files.
extern const char* const MainOpenDialogFilter;
// "alle Dateien": a logbook of another program may carry any extension.
constexpr int MainOpenDialogFilterIndex = 6;
// "ADIF-Dateien": preselected when the operator chose an ADIF import.
constexpr int MainOpenDialogAdifFilterIndex = 5;

// The main window hands over its own dialog when it exists; nullptr takes the shared one back.
void RegisterMainOpenDialog(TOpenDialog* dialog);
// The dialog, with the filter list set; never nullptr.
TOpenDialog* GetMainOpenDialog();
