// Actions of the main window's logbook list on the logbook's current QSO (slot 1), which the list
// has read into the record buffer before.
#pragma once

// The statistics of the current QSO, taken out before a change and put in again after it; the
// statistics install them. While they are missing the statistics are left as they are.
extern void (*LogListStatisticsRemoveHook)();
extern void (*LogListStatisticsAddHook)();

// QSL received: "J", "Y", "j" or "y" becomes "N" after asking, anything else "J". False when the
// operator said no or the QSO could not be written.
bool ToggleQslReceived();
// QSL sent := mark ("J" or "S"); the statistics are not touched.
bool SetQslSent(char mark);
