/*
 * Hands out one file-open dialog, the registered one or else a shared static one, with its filter
 * list filled in.
 */
#include "components/mainopendialog.h"

#include "platform/vcl/dialogs.h"

const char* const MainOpenDialogFilter =
    "Quorvante, Zalix  (*.dat)|*.dat|dBase (*.dbf)|*.dbf|Textdateien (*.txt)|*.txt|CSV-Dateien (*.csv)|*.csv|"
    "ADIF-Dateien (*.adi; *.adif)|*.adi;*.adif;*.ADI;*.ADIF|alle Dateien (*.*)|*.*";

namespace {

TOpenDialog* Registered = nullptr;

void SetUpFilter(TOpenDialog& dialog) {
    // Only an empty filter is filled, so a dialog keeps its own list and the file kind last chosen
    // in it.
    if (dialog.Filter.empty()) {
        dialog.Filter = MainOpenDialogFilter;
        dialog.FilterIndex = MainOpenDialogFilterIndex;
    }
}

} // namespace

void RegisterMainOpenDialog(TOpenDialog* dialog) {
    Registered = dialog;
    if (Registered != nullptr) SetUpFilter(*Registered);
}

TOpenDialog* GetMainOpenDialog() {
    static TOpenDialog shared;
    TOpenDialog* dialog = Registered != nullptr ? Registered : &shared;
    SetUpFilter(*dialog);
    return dialog;
}
