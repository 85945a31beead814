#include "components/heldchanges.h"

#include "core/messages.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <string>

namespace {

bool Settling = false;
// A failure waits in the event loop to be told, or was told: not told again until a settling works,
// so that an idle program on a full disk does not raise a box at every turn of its loop.
bool ReportQueued = false;
bool Reported = false;

void TellNotSettled(bool noRoom, const std::string& file) {
    ReportQueued = false;
    Reported = true;
    const std::string what =
        LangStr("Die letzten \xC4nderungen konnten nicht vollst\xE4ndig gespeichert werden (" + file + ").",
                "The latest changes could not all be stored (" + file + ").");
    if (noRoom && ReportNoRoomOnDisk(what)) return;
    ShowInfo(what);
}

} // namespace

bool SettleHeldChangesNow() {
    if (Settling || !DbEngineRunning() || DbShellBusy()) return true;
    Settling = true;
    bool settled = true, noRoom = false;
    std::string failedFile;
    ForEachOpenDbFile([&](TDbFile* file) {
        bool full = false;
        if (file->SettleChangesQuietly(full)) return;
        if (settled) failedFile = file->FileName();
        settled = false;
        noRoom = noRoom || full;
    });
    Settling = false;
    if (settled) {
        Reported = false;
        return true;
    }
    if (!Reported && !ReportQueued && QCoreApplication::instance() != nullptr) {
        ReportQueued = true;
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [noRoom, failedFile] { TellNotSettled(noRoom, failedFile); });
    }
    return false;
}

void InstallHeldChangesNet() {
    static bool installed = false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (installed || dispatcher == nullptr) return;
    installed = true;
    // Only a loop that is about to sleep emits this: the processEvents() of a batch run never does,
    // so a batch is not flushed record by record.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { SettleHeldChangesNow(); });
}
