// What the map windows use of the flags: the user map flags of "QVFD" (dialog, deletion, the map
// layer), the small entity flags of "QVFK" in list cells, and the per-view switches of the waving
// flags (TFlagge, maps/fnflaggen.h). GUI thread only.
#pragma once

#include "platform/vcl/graphics.h"
#include "platform/vcl/menus.h"

#include <cstdint>

// ---- per-view switches (slots 1..13) ----

// A country flag shows only on a slot whose window switched this on.
void SetFlagsEnabled(int slot, bool on);
bool FlagsEnabled(int slot);
// Pauses the waving of the slot's flags (while the map is redrawn or a flag dialog is open).
void SetFlagAnimationSuspended(int slot, bool on);
bool FlagAnimationSuspended(int slot);
// The number of the user flag last right-clicked on the slot's map, -1 when none.
int32_t SelectedUserFlag(int slot);
void SetSelectedUserFlag(int slot, int32_t number);

// A right click on a user flag of the slot: the host window shows its flag popup at that screen point
// (the atlas's "flaggemenue" on slot 1, the entry window's on slot 2). SelectedUserFlag is set first.
inline void (*UserFlagPopupHook)(int slot, int screenX, int screenY) = nullptr;

// ---- the flag dialog "Flaggen" ----

// A new flag placed at view pixel (x, y) of the slot's map, on the DL map when dl: runs the dialog
// and adds the record. True when the flag was stored.
bool RunNewUserFlagDialog(int slot, int x, int y, bool dl);
// The stored flag of that number: runs the dialog and rewrites the record. False when there is no
// such flag or the dialog was cancelled.
bool RunUserFlagDialog(int32_t flagNumber);
// Deletes the flag of that number at once, without a question. False when there is none.
bool DeleteUserFlag(int32_t flagNumber);

// The commands of a flag popup for the flag last right-clicked on the slot ("Eigenschaften": the
// dialog for an existing flag; "löschen": at once, no question). True when the flag changed.
bool UserFlagPropertiesCommand(int slot);
bool UserFlagDeleteCommand(int slot);
// The flag popup of a map without one of its own (the entry window's large map, slot 2): "-",
// "zurück" (nothing), "Eigenschaften", "löschen"; redraw runs after a change.
void ShowUserFlagMenu(int slot, int screenX, int screenY, void (*redraw)());
TPopupMenu& UserFlagMenu();

// Wires the atlas's flag commands ("kleine Flagge setzen", its flag popup) and the flag popups of
// slots 1 and 2; redrawEntryMap redraws the entry window's large map after a change there.
void InstallUserFlagCommands(void (*redrawEntryMap)());

// ---- small flags in list cells ----

// Draws the small flag of the entity with its top-left corner at (cell left + 2, cell top + 1) and a
// grey frame one pixel outside it. False, drawing nothing, when "QVFK" holds no picture for it.
bool PaintSmallFlag(TCanvas& canvas, const TRect& cell, int32_t entityNumber);

// ---- country flags on a window's flag panel ----

class TWinControl;
// Shows the country flag of the "QVF" record buffer (the caller reads it first, or clears it for the
// placard) waving, centred on the panel: the flag of the slot is made on first use and kept.
void ShowCountryFlag(TWinControl& panel, int slot);
// As ShowCountryFlag on a panel that follows the flag: extraWidth pixels wider than the flag and as
// high as it, its right edge kept.
void ShowCountryFlagFitted(TWinControl& panel, int slot, int extraWidth);

// ---- the user-flag layer of the map views ----

// Installs MapDrawUserFlagsHook and MapFreeUserFlagsHook (maps/mapflags.h).
void InstallUserFlagLayer();
