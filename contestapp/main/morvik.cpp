// The stand-alone contest program: the contest module of the Westfalen Nord contest on the data files
// of the working directory.
#include "contestapp/morvikapp.h"
#include "contestapp/morvikstart.h"
#include "components/heldchanges.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/qtresponder.h"

#include <QApplication>

#include <unistd.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(MorvikApplicationTitle);
    InstallGermanStandardDialogs();
    TQtResponder responder;
    InstallResponder(&responder);
    // Batch work leaves changes in memory; none stays there while the program waits for the operator.
    InstallHeldChangesNet();
    std::vector<char> buffer(4096);
    std::string directory = getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() : ".";
    if (directory.empty() || directory.back() != '/') directory += '/';
    // The build lays its data files beside the program's folder: build/release/data.
    MorvikSuppliedData = QCoreApplication::applicationDirPath().toStdString() + "/../data/";
    const int rc = RunMorvik(directory);
    InstallResponder(nullptr);
    return rc;
}
