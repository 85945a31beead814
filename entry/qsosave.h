// Saving the QSO of the entry window, and the three partial stores of its pages.
#pragma once

#include "entry/entryhost.h"

#include <array>
#include <string>

// The F10 save: checks, call-list record, statistics, the logbook write with the start-time retries,
// SWL carry-over and the next entry. A write that still fails keeps the entry and adds no statistics.
void SaveEntryQso(TEntryHost& host);

// "Mitgliedschaften speichern": the six membership fields into call-list tags 8 to 13.
void SaveMemberships(TEntryHost& host, const std::array<std::string, 6>& members);
// "Notizen speichern": log note into field 66, the call note of the call.
void SaveNotes(TEntryHost& host);
// "Eigene Daten speichern": own antenna, transceiver and power into the QSO, the remark into the
// station record of State.StationCode.
void SaveOwnData(TEntryHost& host, const std::string& antenna, const std::string& transceiver,
                 const std::string& power, const std::string& stationRemark);
