// The main program: checks its directory, builds the main window (which opens the data files) and
// runs until the main window closes.
#include "core/settings.h"
#include "entry/logeingabe.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/qtresponder.h"
#include "shell/cursors.h"
#include "shell/hauptwin.h"
#include "shell/startup.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvante");
    TQtResponder responder;
    InstallResponder(&responder);

    const std::string directory = WorkingDirectoryWithSlash();
    if (!CheckProgramDirectory(directory)) {
        InstallResponder(nullptr);
        return 0;
    }
    RegisterProgramCursors();
    DataDirectory = directory;
    InstallLowerLayerHooks();
    TqvHauptWin::QsoEntryHook = [](TqvHauptWin& owner, uint8_t listKind, bool updateMode, bool changeWindow) {
        RunQsoEntry(owner, listKind, updateMode, changeWindow);
    };

    int rc = 0;
    {
        auto window = std::make_unique<TqvHauptWin>();
        if (window->StartSucceeded) rc = Application.Run(*window);
    }
    InstallResponder(nullptr);
    return rc;
}
