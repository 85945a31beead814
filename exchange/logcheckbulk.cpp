// Bulk changes and deletes of LogCheck's listed QSOs.
#include "exchange/logcheckbulk.h"

#include "components/globrout.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/opstring.h"
#include "stats/statupkeep.h"

#include <cstring>

namespace {

// Applies one change or delete to the QSOs listed in the selected-QSO file (kind 2) and to their
// originals in the logbook (kind 1). The walks go through the list and find each original by its
// reference key, so the list entry must still be current when the key is read. Statistics are
// taken back before a logbook QSO is changed or deleted and, after a change, added again. The
// logbook is opened for the job, and changes are settled before it is closed.
const TLogCheckChangeField FixedFields[] = {
    {"Datum", 1},         {"Call", 2},           {"CQ-Zone", 4},   {"Locator", 6},    {"US-Staat", 8},
    {"US-County", 9},     {"IOTA-Nummer", 10},   {"QSL rcvd", 12}, {"QSL sent", 13},  {"Mode", 16},
    {"Frequenz", 18},     {"Name", 19},          {"QTH", 20},      {"ITU-Zone", 21},  {"Remarks", 29},
    {"RST sent", 30},     {"RST rcvd", 31},      {"Eig. PWR", 32}, {"Eig. Ant.", 33}, {"Eig. TRX", 34},
    {"Sat.-Name", 35},    {"QSLvia", 36},        {"Endzeit", 37},  {"Special", 38},   {"Freq. 2", 41},
    {"Eig. Locator", 42}, {"RST WKD (SWL)", 48},
};

// The logbook QSO of the current entry, read into the logbook's buffer.
bool FindLogbookQso() {
    // An entry without a key, or whose QSO is no longer in the logbook, counts as not found. The
    // status is cleared so that such a miss does not end the caller's walk through the list.
    std::string key;
    QsoRefKey(1, 2, key);
    const bool found = !key.empty() && FindQsoByRefKey(1, 1, key);
    DbShellStatus = 0;
    return found;
}

// Sets a field of the logbook QSO in the buffer, keeping the statistics in step.
void ChangeLogbookQso(uint8_t field, const std::string& value) {
    // The old values must still be in the buffer when they are taken out of the statistics; after
    // SetQsoField the wrong entries would be reduced. The new-entity counters are required by the
    // call but not used here.
    StatisticsRemoveQso(0);
    SetQsoField(1, field, 1, value);
    UpdateQso(1, 1);
    TNewEntityCounters counters{};
    StatisticsAddQso(0, counters);
}

} // namespace

// The user-named fields appear only when visible and named. Their numbers follow from the slot:
// the third member field (i = 2) is 53, the third log field 62.
std::vector<TLogCheckChangeField> LogCheckChangeFields() {
    std::vector<TLogCheckChangeField> fields(std::begin(FixedFields), std::end(FixedFields));
    fields.push_back({Area1Label, 7});
    for (size_t i = 0; i < 6; ++i)
        if (MemberFieldVisible[i] && !MemberFieldNames[i].empty())
            fields.push_back({MemberFieldNames[i], static_cast<uint8_t>(51 + i)});
    for (size_t i = 0; i < 6; ++i)
        if (LogFieldVisible[i] && !LogFieldNames[i].empty())
            fields.push_back({LogFieldNames[i], static_cast<uint8_t>(60 + i)});
    fields.push_back({Area2Label, 69});
    return fields;
}

// Goes through the same sources in the same order as LogCheckChangeFields, so both must be altered
// together. The result 0 for an unknown text makes ChangeListedQsos do nothing.
uint8_t LogCheckChangeFieldOf(const std::string& text) {
    for (const TLogCheckChangeField& f : FixedFields)
        if (f.Text == text) return f.Field;
    if (text == Area1Label) return 7;
    for (size_t i = 0; i < 6; ++i)
        if (MemberFieldVisible[i] && !MemberFieldNames[i].empty() && MemberFieldNames[i] == text)
            return static_cast<uint8_t>(51 + i);
    for (size_t i = 0; i < 6; ++i)
        if (LogFieldVisible[i] && !LogFieldNames[i].empty() && LogFieldNames[i] == text)
            return static_cast<uint8_t>(60 + i);
    if (text == Area2Label) return 69;
    return 0;
}

bool LogCheckChangeFieldIsQsl(uint8_t field) {
    return field == 12 || field == 13;
}

bool SwlLogbookFlag() {
    // The flag is read by its byte offset in the project record, so a change to the record's
    // layout ahead of it would have to be followed here.
    return reinterpret_cast<const uint8_t*>(&ProjectRecord())[3855] != 0;
}

// A QSL field keeps just the first character that is not a blank: " X yes" becomes "X", and blanks
// alone become an empty value that clears the field.
std::string LogCheckChangeValue(uint8_t field, const std::string& typed) {
    if (field == 1) return CompleteDateText(TrimWhite(typed));
    if (LogCheckChangeFieldIsQsl(field)) {
        const size_t p = typed.find_first_not_of(' ');
        return p == std::string::npos ? std::string() : typed.substr(p, 1);
    }
    return typed;
}

// Returns -1 when the logbook cannot be opened, otherwise the number of list entries walked,
// including those whose logbook QSO was not found.
int32_t ChangeListedQsos(uint8_t field, const std::string& typed, bool fromCallList) {
    if (field == 0) return 0;
    const std::string value = LogCheckChangeValue(field, typed);
    if (!OpenQsoFileChecked(1, 1)) return -1;
    int32_t count = 0;
    for (FirstQsoBySort(1, 1, 2); DbShellStatus == 0; NextQsoBySort(1, 1, 2)) {
        // A fresh copy for each entry, so that a route found for one call is not carried over to
        // the next. An empty answer from the call list leaves the typed value in place.
        std::string v = value;
        if (field == 36 && fromCallList && LogbookCallListFieldHook != nullptr) {
            std::string call, home;
            GetQsoField(1, 2, 2, call);
            GetCallsignPart(call, CallPartHome, home);
            const std::string route = LogbookCallListFieldHook(PadStr(home, 10), 16);
            if (!route.empty()) v = route;
        }
        if (FindLogbookQso()) ChangeLogbookQso(field, v);
        SetQsoField(1, field, 2, v);
        UpdateQso(1, 2);
        ++count;
        // A failed update must not end the walk, whose condition tests this same status.
        DbShellStatus = 0;
    }
    DbShellStatus = 0;
    // The changes are on the disk before the list shows them (the log list may hold the logbook open).
    SettleChangesOrReport();
    CloseQsoFileChecked(1, 1);
    return count;
}

// The result tells whether the operator agreed, not how many QSOs were deleted.
bool DeleteAllListedQsos() {
    if (!OpenQsoFileChecked(1, 1)) return false;
    const bool yes = AskYesNo("alle QSO der Liste aus dem Logbuch l\xF6schen?");
    if (yes) {
        // Always the first entry again: a delete that fails ends the walk instead of repeating.
        for (FirstQsoBySort(1, 1, 2); DbShellStatus == 0; FirstQsoBySort(1, 1, 2)) {
            // The logbook QSO goes first, because its key comes from the list entry, which is gone
            // after the second delete.
            if (FindLogbookQso()) {
                StatisticsRemoveQso(0);
                DeleteQso(1, 1, false);
            }
            DbShellStatus = 0;
            DeleteQso(1, 2, false);
            if (DbShellStatus != 0) break;
        }
        DbShellStatus = 0;
        SettleChangesOrReport();
    }
    CloseQsoFileChecked(1, 1);
    return yes;
}

bool MoveListedRstToWkd() {
    if (!SwlLogbookFlag()) return false;
    if (!OpenQsoFileChecked(1, 1)) return false;
    const bool yes = AskYesNo("alle RSTs nach WKD verschieben?");
    if (yes) {
        for (FirstQsoBySort(1, 1, 2); DbShellStatus == 0; NextQsoBySort(1, 1, 2)) {
            if (FindLogbookQso()) {
                std::string rst;
                // The report is read before field 30 is emptied in the same buffer.
                GetQsoField(1, 30, 1, rst);
                SetQsoField(1, 45, 1, rst);
                SetQsoField(1, 30, 1, "");
                UpdateQso(1, 1);
            }
            std::string rst;
            // Read again from the list entry itself, so an entry without a logbook QSO is handled
            // too.
            GetQsoField(1, 30, 2, rst);
            SetQsoField(1, 45, 2, rst);
            SetQsoField(1, 30, 2, "");
            UpdateQso(1, 2);
            DbShellStatus = 0;
        }
        DbShellStatus = 0;
        SettleChangesOrReport();
    }
    CloseQsoFileChecked(1, 1);
    return yes;
}

bool DeleteListedEntry(bool alsoFromLog) {
    if (SelectedQsoFile == nullptr && QsoFileHandle(1, 2) == nullptr) return false;
    std::string key;
    // The key is taken before the entry is deleted, as the logbook QSO can be found only through
    // it. An empty key means there is no entry to delete.
    QsoRefKey(1, 2, key);
    if (key.empty()) return false;
    DeleteQso(1, 2, true);
    DbShellStatus = 0;
    if (alsoFromLog && OpenQsoFileChecked(1, 1)) {
        if (FindQsoByRefKey(1, 1, key)) {
            StatisticsRemoveQso(0);
            DeleteQso(1, 1, false);
        }
        DbShellStatus = 0;
        SettleChangesOrReport();
        CloseQsoFileChecked(1, 1);
    }
    // True says that a list entry was there to delete; it is returned even if the logbook could
    // not be opened.
    return true;
}
