// The main program: checks its directory, locks it for the run, builds the main window (which opens
// the data files) and runs until the main window closes.
#include "entry/logeingabe.h"
#include "platform/vcl/qtresponder.h"
#include "shell/einstellung.h"
#include "shell/hauptwin.h"
#include "shell/programentry.h"
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvante");
    TQtResponder responder;
    InstallResponder(&responder);

    TqvHauptWin::QsoEntryHook = [](TqvHauptWin& owner, uint8_t listKind, bool updateMode, bool changeWindow) {
        RunQsoEntry(owner, listKind, updateMode, changeWindow);
    };
    // The entry window's "no locator" question opens the settings.
    TLogEingabeZX::OpenSettingsDialogHook = [](TForm& owner) { ShowSettingsDialog(owner); };
    // At program end the entry window's timers stop with the main window's.
    TqvHauptWin::StopWindowTimersHooks.push_back([] {
        if (LogEingabeZX == nullptr) return;
        for (TTimer* timer : {&LogEingabeZX->UTCTimer, &LogEingabeZX->TimerCAT, &LogEingabeZX->infosattimer,
                              &LogEingabeZX->timergrayline})
            timer->SetEnabled(false);
    });
    const int rc = RunMainProgram(WorkingDirectoryWithSlash());
    InstallResponder(nullptr);
    return rc;
}
