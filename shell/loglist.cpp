#include "shell/loglist.h"

#include "core/messages.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/qsoatonce.h"
#include "datafiles/records.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/opstring.h"
#include "stats/statupkeep.h"

#include <algorithm>
#include <string>

namespace {

void ReportQsoNotSaved() {
    ReportNotWritten(LangStr("Das QSO konnte nicht gespeichert werden.", "The QSO could not be saved."));
}

// Rewrites the current logbook QSO at once with `text` in the field; false, with the buffer as the
// logbook holds the QSO, when it is not stored. The disk may refuse only the flush after the record
// itself was written: the mark is then stored, and reporting it as not saved would leave the list
// and the next click wrong.
bool StoreQsoMark(TQsoFieldNo field, const std::string& text) {
    std::string before;
    GetQsoField(1, field, 1, before);
    SetQsoField(1, field, 1, text);
    {
        TQsoChangesAtOnce atOnce(1, 1);
        UpdateQso(1, 1);
    }
    const int32_t status = DbShellStatus;
    if (status == 0) return true;
    if (TDbFile* file = QsoFileHandle(1, 1)) {
        file->ReadByRef(file->CurrentRef());
        std::string stored;
        if (DbShellStatus == 0) {
            GetQsoField(1, field, 1, stored);
            if (stored == text) return true;
        }
    }
    SetQsoField(1, field, 1, before);
    DbShellStatus = status;
    return false;
}

} // namespace

bool ToggleQslReceived() {
    std::string received;
    GetQsoField(1, 12, 1, received);
    const char first = received.empty() ? '\0' : received[0];
    const bool confirmed = first == 'J' || first == 'Y' || first == 'j' || first == 'y';
    if (confirmed && !AskYesNo("QSLr auf \"N\" setzen?")) return false;
    const std::string changed = confirmed ? "N" : "J";
    // The QSO is written first: statistics that count a change the logbook does not hold would stay
    // wrong until the next rebuild.
    if (!StoreQsoMark(12, changed)) {
        ReportQsoNotSaved();
        return false;
    }
    // The stored QSO's old contribution goes out with the old value in the buffer.
    SetQsoField(1, 12, 1, received);
    StatisticsRemoveQso(0);
    SetQsoField(1, 12, 1, changed);
    TNewEntityCounters counters{};
    StatisticsAddQso(0, counters);
    // The QSO is written; what the disk refused beside it is still told.
    ReportNoRoomOnDisk();
    return true;
}

bool SetQslSent(char mark) {
    if (StoreQsoMark(13, std::string(1, mark))) {
        ReportNoRoomOnDisk();
        return true;
    }
    ReportQsoNotSaved();
    return false;
}

bool DeleteLogbookQso() {
    if (QsoFileHandle(1, 1) == nullptr) return false;
    std::string call;
    GetQsoField(1, 2, 1, call);
    if (!AskYesNo("QSO " + call + " l\xF6schen?")) return false;
    StatisticsRemoveQso(0);
    DeleteQso(1, 1, true);
    if (DbShellStatus == 0) {
        ReportNoRoomOnDisk();
        return true;
    }
    // The QSO stays, and so does what it counts for.
    TNewEntityCounters counters{};
    StatisticsAddQso(0, counters);
    ReportNotWritten(LangStr("Das QSO konnte nicht gel\xF6scht werden.", "The QSO could not be deleted."));
    return false;
}

std::string LogbookCountText() {
    return std::to_string(QsoCount(1, 1));
}

namespace {

uint16_t Width(int width) {
    return static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF));
}

// Kind 1: the sort key, and the widths of the grid columns into the logbook's table from entry `first`
// on, leaving out the last `dropLast` columns; kind 2: every width into the QSL receipt table.
void PutListLayout(uint8_t kind, uint16_t keyNr, const std::vector<int>& widths, size_t first,
                   size_t dropLast) {
    if (CurrentProject == nullptr) return;
    TLogbookDefinition& logbook = CurrentProject->Logbook;
    if (kind == 1) {
        logbook.LogSort = static_cast<uint8_t>(keyNr);
        for (size_t c = 0; c + dropLast < widths.size() && c + first < std::size(logbook.LogColumnWidths);
             ++c)
            logbook.LogColumnWidths[c + first] = Width(widths[c]);
    } else if (kind == 2) {
        for (size_t c = 0; c < widths.size() && c < std::size(logbook.QslInboxColumnWidths); ++c)
            logbook.QslInboxColumnWidths[c] = Width(widths[c]);
    } else {
        return;
    }
    WriteCurrentProject();
}

} // namespace

void KeepLogbookListLayout(uint8_t kind, uint16_t keyNr, const std::vector<int>& widths, bool flagColumn) {
    // Without the flag column the first stored width belongs to it and stays.
    PutListLayout(kind, keyNr, widths, flagColumn ? 0 : 1, 0);
}

void StoreLogbookListLayout(uint8_t kind, uint16_t keyNr, const std::vector<int>& widths, bool flagColumn) {
    PutListLayout(kind, keyNr, widths, 1, flagColumn ? widths.size() : 1);
}
