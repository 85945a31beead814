#include "shell/loglist.h"

#include "core/messages.h"
#include "datafiles/logbuch.h"
#include "engine/dberror.h"

#include <string>

void (*LogListStatisticsRemoveHook)() = nullptr;
void (*LogListStatisticsAddHook)() = nullptr;

bool ToggleQslReceived() {
    std::string received;
    GetQsoField(1, 12, 1, received);
    const char first = received.empty() ? '\0' : received[0];
    const bool confirmed = first == 'J' || first == 'Y' || first == 'j' || first == 'y';
    if (confirmed && !AskYesNo("QSLr auf \"N\" setzen?")) return false;
    if (LogListStatisticsRemoveHook) LogListStatisticsRemoveHook();
    SetQsoField(1, 12, 1, confirmed ? "N" : "J");
    if (LogListStatisticsAddHook) LogListStatisticsAddHook();
    UpdateQso(1, 1);
    return DbShellStatus == 0;
}

bool SetQslSent(char mark) {
    SetQsoField(1, 13, 1, std::string(1, mark));
    UpdateQso(1, 1);
    return DbShellStatus == 0;
}
