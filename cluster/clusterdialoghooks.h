// Connects the cluster window and the settings dialog to the archive, search, macro, input, spot,
// simulation, statistics-settings and setup dialogs.
#pragma once

#include <string>

void InstallClusterDialogHooks();
// The entity statistics of a DXCC prefix (from the statistics file of the current logbook); nothing
// when the entity has none.
void ShowClusterEntityStatistics(const std::string& dxccPrefix);
