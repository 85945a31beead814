// The per-field switches of the entry fields' popup menus, stored per logbook in the current project
// record: "Eingabefeld deaktivieren" (the field takes no input) and "Eintrag für nächste QSO
// behalten" (a new entry starts with the previous QSO's value). Fields are named by their entry-field
// number (the control's tag).
#pragma once

#include <cstddef>

// The project byte of the field's off switch, or 0 when the field has none.
size_t FieldOffSwitch(int entryFieldNo);
// The project byte of the field's keep switch, or 0 when the field has none.
size_t FieldKeepSwitch(int entryFieldNo);
// Toggles a switch byte of the current project (0 becomes 255, anything else 0); nothing for 0.
void ToggleProjectSwitch(size_t offset);
// Whether a switch byte of the current project is on; false for 0.
bool ProjectSwitchOn(size_t offset);
