// What the start calls before it opens the data files, installed by the program's wiring.
#pragma once

// The look for a restore of saved data that did not finish: its files are a mix of two states, so it
// is settled before any of them opens.
extern void (*UnfinishedRestoreHook)();
