// Installs the statistics and award windows of this folder into the hooks through which lower and
// sibling windows (statistics window, statistics list) open them.
#pragma once

#include "stats/statfile.h"

#include <cstdint>

class TForm;

void InstallStatisticsWindowHooks();
// The entity statistics of the current QSO (logbook, or the selected-QSO file for kind 1) in one
// category: positions the statistics record of the QSO's entity and opens the table in full mode.
void ShowQsoEntityStatistics(uint8_t kind, TStatCategory mask);
