#include "shell/programentry.h"

#include "core/settings.h"
#include "platform/os/osdirlock.h"
#include "platform/vcl/forms.h"
#include "shell/cursors.h"
#include "shell/hauptwin.h"
#include "shell/startup.h"

#include <memory>

int RunMainProgram(const std::string& directory) {
    if (!CheckProgramDirectory(directory)) return 0;
    // A second copy on the same directory would write the same logbooks: the engine closes idle
    // files, and with them their exclusive locks.
    if (!LockDataDirectoryForRun(directory)) return 1;
    RegisterProgramCursors();
    DataDirectory = directory;
    InstallLowerLayerHooks();

    int rc = 0;
    {
        auto window = std::make_unique<TqvHauptWin>();
        if (window->StartSucceeded) rc = Application.Run(*window);
    }
    OsUnlockDataDirectory();
    return rc;
}
