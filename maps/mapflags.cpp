/*
 * Passes drawing and freeing of a slot's user flags to the installed hooks; without a hook no
 * flags are drawn or freed.
 */
#include "maps/mapflags.h"

#include "maps/mapviews.h"

void MapDrawUserFlags(int slot, bool dl) {
    if (slot < 1 || slot > MapSlotCount) return;
    // The flag animation pauses on this slot meanwhile.
    MapViews[slot].FlagLayerBusy = true;
    if (MapDrawUserFlagsHook != nullptr) MapDrawUserFlagsHook(slot, dl);
    MapViews[slot].FlagLayerBusy = false;
}

void MapFreeUserFlags(int slot) {
    if (MapFreeUserFlagsHook != nullptr) MapFreeUserFlagsHook(slot);
}
