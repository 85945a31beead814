// The responder of the GUI programs: real Qt message boxes, modal windows and file dialogs.
// main() installs one with InstallResponder before the first window opens.
#pragma once

#include "core/responder.h"

#include <QString>
#include <string_view>

class TQtResponder final : public TResponder {
public:
    int Message(const TMessageRequest& request) override;
    int Modal(const TModalRequest& request) override;
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override;
    bool FileDialogFiles(const TFileDialogRequest& request, std::vector<std::string>& fileNames) override;
};

// A file filter of the Windows form "Text|*.a;*.b|All|*.*" in Qt's form "Text (*.a *.b);;All (*)".
QString VclFilterToQt(std::string_view filter);

// The suffix a save dialog adds to a name typed without one, from a default extension given as
// "exp", ".exp" or the pattern "*.exp"; none for a pattern of every file.
QString VclDefaultExtToQt(std::string_view defaultExt);
