// F9: QSL labels of the current QSO, of a date range or of the whole selected-QSO list. The QSOs to
// print are copied into the selected-QSO file, which the label print window reads.
#include "entry/logeingabe.h"

#include "core/messages.h"
#include "datafiles/logbuch.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "stats/qsolistbrow.h"

namespace {

// Copies every logbook QSO from `from` to `to` (day numbers) whose QSL-sent mark is the filter
// character, or every one when the filter is empty. The logbook is read in date order.
void CopyDateRange(TDayNumber from, TDayNumber to, const std::string& filter) {
    FirstQsoBySort(1, 2, 1);
    while (DbShellStatus == 0) {
        std::string date, sent;
        GetQsoField(1, 1, 1, date);
        const TDayNumber day = ParseDayNumber("dd.mm.yyyy", date);
        if (day > to) break;
        GetQsoField(1, 13, 1, sent);
        if (day >= from && (filter.empty() || sent.substr(0, 1) == filter.substr(0, 1)))
            CopyQsoToWorkLogbook(1, true);
        NextQsoBySort(1, 2, 1);
    }
}

} // namespace

void TLogEingabeZX::btnLELabelClick(TObject* Sender) {
    btnDatumMouseDown(Sender);
    TakeFieldsIntoRecord();
    const bool hasCall = !TrimWhite(GetEntryField(2)).empty();
    if (!State.UpdateMode && hasCall) {
        ShowInfo(
            "Bitte speichern Sie neu eingegebene QSOs erst ab, bevor diese ausgedruckt werden k\xF6nnen.");
        return;
    }
    const bool selectedList = State.ListKind == QsoListSelected;
    bool thisQso = false;
    if (selectedList) {
        if (!AskYesNo("QSL-Label f\xFCr alle QSO der Liste drucken?")) return;
    } else if (hasCall) {
        thisQso = AskYesNo("QSL-Label f\xFCr aktuelles QSO drucken?");
    }

    // The logbook QSO is printed as it is stored; the entry keeps what was typed (it is not written
    // here: a save without its statistics and call-list upkeep would leave them behind).
    // The loaded QSO by its key: the lower list may have read other QSOs into the buffer since.
    const std::string refKey = thisQso ? State.LoadedRefKey : std::string();
    TempSaveQsoRecord(State.FileKind);
    OpenQsoFileChecked(1, 2);
    if (!selectedList) {
        EraseQsoFile(1, 2);
        if (thisQso) {
            if (FindQsoByRefKey(1, 1, refKey)) CopyQsoToWorkLogbook(1, true);
        } else {
            TDayNumber from = UtcTodayDayNumber(), to = from;
            std::string filter = "J";
            if (LabelDateRangeHook != nullptr && LabelDateRangeHook(from, to, filter))
                CopyDateRange(from, to, TrimWhite(filter));
        }
    }
    if (QsoCount(1, 2) > 0) {
        if (LabelPrintWindowHook != nullptr) LabelPrintWindowHook(*this);
    } else {
        ShowInfo("Kein QSO ausgew\xE4hlt!");
    }
    EraseQsoFile(1, 2);
    CloseQsoFileChecked(1, 2);
    if (LowerListOpen) BrowLogbuch.Refresh();

    // Back on the loaded QSO, with the entry as it was.
    if (!selectedList && !State.CurrentRefKey.empty()) FindQsoByRefKey(1, 1, State.CurrentRefKey);
    TempRestoreQsoRecord(State.FileKind);
    ShowRecordInFields();
}
