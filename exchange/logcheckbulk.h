// Changing or deleting the logbook QSOs behind a LogCheck result. Every listed entry is tied to its
// logbook QSO by the entry's identifying key; each change is made to both, and the statistics file
// follows every change of a logbook QSO (the QSO's old state taken out, the new one counted in). An
// entry whose logbook QSO is gone is still changed or deleted in the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The field choice of "alle Einträge ändern": entry texts and their fields, in the order the
// current settings give them (fixed texts, memberships in use, user logs in use, the area 2 name).
struct TLogCheckChangeField {
    std::string Text;
    uint8_t Field = 0;
};
std::vector<TLogCheckChangeField> LogCheckChangeFields();
// The field of a chosen text (fixed texts first, then memberships, user logs, area 2); 0 for none.
uint8_t LogCheckChangeFieldOf(const std::string& text);
// Whether the field takes one character (QSL received and sent).
bool LogCheckChangeFieldIsQsl(uint8_t field);

// The current logbook is a listener logbook.
bool SwlLogbookFlag();

// Sets field `field` of every listed entry and its logbook QSO to value; for field 36 with
// fromCallList each call's own QSL route from the call list, where it has one. The value of a date
// is completed first. Returns the number of entries changed; -1 when the logbook did not open.
int32_t ChangeListedQsos(uint8_t field, const std::string& value, bool fromCallList);
// The value as the change takes it: a date completed, a QSL mark its first non-blank character.
std::string LogCheckChangeValue(uint8_t field, const std::string& typed);

// Asks and deletes every listed QSO from the logbook (and the statistics) and empties the list.
// False when the logbook did not open or the operator said no.
bool DeleteAllListedQsos();
// Asks and moves RST sent into the WKD field of every listed QSO (listener logbooks only).
bool MoveListedRstToWkd();

// Deletes the current entry of the list (moving on) and, with alsoFromLog, its logbook QSO and its
// statistics contribution. False when the entry could not be read.
bool DeleteListedEntry(bool alsoFromLog);
