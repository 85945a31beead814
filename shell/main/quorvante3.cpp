// The main program: checks its directory, locks it for the run, builds the main window (which opens
// the data files) and runs until the main window closes.
#include "components/heldchanges.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/qtresponder.h"
#include "shell/main/programhooks.h"
#include "shell/programentry.h"
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvante");
    InstallGermanStandardDialogs();
    TQtResponder responder;
    InstallResponder(&responder);

    InstallProgramHooks();
    // Batch work leaves changes in memory; none stays there while the program waits for the operator.
    InstallHeldChangesNet();
    const int rc = RunMainProgram(WorkingDirectoryWithSlash());
    InstallResponder(nullptr);
    return rc;
}
