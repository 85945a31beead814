// Import of the earlier product's 32-bit logbooks through the logbook API library: every logbook
// of the set in the picked program directory becomes a new own-format logbook, QSO by QSO, keeping
// the call-list data of each call. QSOs that the library cannot deliver or that cannot be stored
// are counted; a logbook that stayed empty by failures is removed again.
#pragma once

#include "exchange/oldconvert.h"

#include <cstdint>
#include <string>

// Phase 1 for the source "ZALIX32": all logbooks of the set in programDir.
TImportTally ImportZalix32Logbooks(const std::string& programDir);
// One logbook (number of the set) into the current own logbook (slot 1, kind 1); false when the own
// logbook could not be opened. The tally counts the QSOs read, stored and lost.
bool ImportZalix32Logbook(const std::string& path, int32_t number, TImportTally& tally);

// The comment of an API QSO from its two long texts: "A" and "B" give "A, B", "" and "B" give "B".
std::string JoinApiComments(const std::string& first, const std::string& second);
