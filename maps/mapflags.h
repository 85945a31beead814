// The user-flag layer of the map views. The flags themselves (TFlagge, the flag records of QVFD) come
// with the flag windows; until they exist the layer only keeps its busy mark.
#pragma once

// Installed by the flag windows: shows the user flags of a slot, frees them again.
inline void (*MapDrawUserFlagsHook)(int slot, bool dl) = nullptr;
inline void (*MapFreeUserFlagsHook)(int slot) = nullptr;

void MapDrawUserFlags(int slot, bool dl);
void MapFreeUserFlags(int slot);
