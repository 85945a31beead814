// Actions of the main window's logbook list on the logbook's current QSO (slot 1), which the list
// has read into the record buffer before, and the list's layout kept in the current project.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// QSL received: "J", "Y", "j" or "y" becomes "N" after asking, anything else "J"; the statistics
// follow the change. False when the operator said no or the QSO could not be written.
bool ToggleQslReceived();
// QSL sent := mark ("J" or "S"); the statistics are not touched.
bool SetQslSent(char mark);
// Asks "QSO <call> löschen?" and on yes takes the QSO out of the statistics and deletes it; the file
// then stands on the QSO that followed. False when the operator said no or nothing was deleted.
bool DeleteLogbookQso();
// The current logbook's QSO count as the list's bottom bar shows it.
std::string LogbookCountText();

// The layout of the list kind (1 logbook, 2 QSL receipt) after its sort order changed: the key number
// (logbook view) and the width of every grid column; with the flag column (flags option on) the
// widths start one word earlier.
void KeepLogbookListLayout(uint8_t kind, uint16_t keyNr, const std::vector<int>& widths, bool flagColumn);
// The same when the list gives way to the start page: the logbook view keeps every width but the
// last, and only without the flag column; the QSL receipt view keeps all.
void StoreLogbookListLayout(uint8_t kind, uint16_t keyNr, const std::vector<int>& widths, bool flagColumn);
