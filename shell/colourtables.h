// The colour tables of the program: the three layout presets and the default map palettes.
#pragma once

#include "core/settings.h"

#include <array>

struct TDefaultPalettes {
    std::array<TMapPalette, 4> Political;
    std::array<TMapPalette, 10> Physical;
    std::array<TMapPalette, 4> Dl;
};

// The constant table of default palettes.
const TDefaultPalettes& DefaultPalettes();
// Copies the default table over the three palette arrays (once at start-up, before the settings load).
void LoadDefaultPalettes();
// Sets LayoutPreset (0, 1 or 2; others are taken as 0) and the colours of that preset.
void ApplyLayoutPreset(int preset);
