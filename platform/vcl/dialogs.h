// The font, file-open and save dialogs. Like every dialog they run through the responder (the font
// dialog as the modal window "TFontDialog", the others as file dialogs), so tests answer them in
// their script.
#pragma once

#include "core/responder.h"
#include "platform/vcl/graphics.h"

#include <functional>
#include <string>
#include <vector>

// Qt's own parts of the dialogs (the file dialog's "Suchen in", "Dateiname", the buttons) speak
// German, as the program does. Call once after the application object exists. False when Qt's German
// translations are not installed; the dialogs then stay English.
bool InstallGermanStandardDialogs();

class TFontDialog {
public:
    // The font shown at the start and, after OK, the font chosen.
    TFont Font;
    // True when the operator chose a font.
    bool Execute();
};

class TOpenDialog {
public:
    std::string Title;
    // "Text|*.ext|Text|*.ext;*.ext2", as the VCL gives it.
    std::string Filter;
    // 1-based index of the filter to preselect. The responder's file request has no place for it
    // yet, so the dialog opens on the first filter until it has.
    int FilterIndex = 1;
    // Empty: the dialog opens at FileName's folder, else in the working directory, which it never
    // changes.
    std::string InitialDir;
    // The name shown at the start and, after a choice, the chosen file with its path.
    std::string FileName;
    std::string DefaultExt;
    // True when the operator chose a file; FileName is left alone otherwise.
    bool Execute();
};

// The save dialog: the responder's file dialog for a file to write. When the chosen file exists it
// asks "<name> existiert bereits. Ersetzen?"; "Nein" shows the dialog again on that name. True with
// fileName set when the operator chose a file to write; false when the dialog was cancelled.
bool ExecuteSaveDialog(TFileDialogRequest request, std::string& fileName);
// The same for a writer that writes other files than the chosen one (names made from it): each of
// those that exists is asked about.
bool ExecuteSaveDialog(TFileDialogRequest request, std::string& fileName,
                       const std::function<std::vector<std::string>(const std::string&)>& writtenFiles);
