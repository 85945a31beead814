/*
 * Runs the contest program on one data directory, from locking the directory to releasing it.
 * RunMorvik installs the hooks before start-up, so the windows find them in place, then shows the
 * main window and shuts down after it is gone. The DXCC choice is one of these hooks: it works on
 * the shared PrefixBuffer and returns 1 for an accepted or chosen entity, 0 otherwise.
 */
#include "contestapp/morvikapp.h"

#include "components/logbookservices.h"
#include "contest/contestconfig.h"
#include "contest/contestcorr.h"
#include "contest/contestedit.h"
#include "contest/contestedition.h"
#include "contest/contestlogwin.h"
#include "contestapp/morvikbrow.h"
#include "contestapp/morvikstart.h"
#include "contestapp/morvikvariants.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/prefixdate.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "datafiles/projectdefaults.h"
#include "platform/os/osdirlock.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/screen.h"
#include "refdata/dxccchoice.h"
#include "refdata/prefauswahl.h"

#include <memory>

namespace {

// The choice among the entities of a prefix, always at the dialog's design position.
int AskDxccAtDesignPosition(int, const std::string& call, const std::string& name,
                            const std::string& dxccPrefix, const std::string& qth, int32_t dayNumber) {
    const std::string prefix = GetShortStr(PrefixBuffer->Prefix, 6);
    if (AcceptQsoDxccPrefix(prefix, dxccPrefix, dayNumber)) return 1;
    // With asking switched off the default record is taken, yet the result is 0 and no exception
    // is stored.
    if (!AskForAmbiguousDxcc) {
        TakeDefaultPrefixRecord(prefix);
        return 0;
    }
    int result = 0;
    {
        TPrefAuswahl form(prefix, call, name, qth, dayNumber);
        result = form.ShowModal();
    }
    if (result != mrOk) {
        // A cancelled dialog must not leave a record behind that looks like an answer.
        PrefixFile->ClearRecord();
        return 0;
    }
    // Only a choice confirmed in the dialog is remembered for the call.
    StoreDxccException(call);
    return 1;
}

} // namespace

void InstallMorvikHooks() {
    SetStandAloneContestProgram(true);
    InstallMorvikComponentVariants();
    InstallLogbookServices();
    AskDxccForAmbiguousPrefixHook = AskDxccAtDesignPosition;
    ApplyMenuFormColoursHook = ApplyMorvikMenuFormColours;
    // The topic number is dropped; every request opens the contents page.
    ShowHelpTopicHook = [](int32_t) { ShowMorvikHelpContents(); };
    TContestLogStd::ShowHelpContentsHook = ShowMorvikHelpContents;
    TContestBrow::EditStdContestConfigHook = EditStdContestConfigForWindow;
    InstallStdContestLogHooks();
    InstallStdContestEditHooks();
}

int RunMorvik(const std::string& directory) {
    // Two programs on one directory would write the same contest logs.
    uint32_t osError = 0;
    if (!OsLockDataDirectory(directory, osError)) {
        ShowInfo("Das Verzeichnis " + directory +
                 " wird bereits von einem anderen laufenden Programm benutzt oder ist nicht beschreibbar.");
        return 1;
    }
    DataDirectory = directory;
    InstallMorvikHooks();
    const TMorvikStart start = MorvikStartUp();
    if (!start.EngineStarted) {
        // Each return after the lock has to release it; MorvikShutDown is not called on this path.
        OsUnlockDataDirectory();
        return 1;
    }
    // Stands only if the window never runs; otherwise the result of Application.Run replaces it.
    int rc = start.ProjectListFailed ? 1 : 0;
    {
        // The block destroys the window before MorvikShutDown runs. ContestBrowWindow does not own
        // it.
        auto window = std::make_unique<TMorvikBrow>();
        ContestBrowWindow = window.get();
        // Maximised also where no window manager does it.
        window->SetBounds(0, 0, ScreenWidth(), ScreenHeight());
        window->SetWindowState(wsMaximized);
        // Without the project list the program ends once it has started.
        if (start.ProjectListOpen) {
            window->StartFirstLogIfEmpty();
            rc = Application.Run(*window);
        }
    }
    MorvikShutDown(start);
    OsUnlockDataDirectory();
    return rc;
}
