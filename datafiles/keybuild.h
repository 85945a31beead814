// The key builders of the catalogue files: one routine per record layout, called by the data-file
// object with a record, a key number (1-based) and the key text to write. A key number the builder
// does not know leaves the key untouched. Keys are built by byte offset from the stored record (see
// datafiles/keyparts.h); several files share a builder.
#pragma once

#include "datafiles/callrec.h"

#include <cstdint>
#include <string>

// The tagged extra field of a call-list record (TaggedFieldGet of the tagged-field helpers), which
// the call-list and call-data keys read. Installed by the program's start; while it is missing those
// key parts are empty.
extern std::string (*TaggedFieldGetHook)(const TCallListRecord& record, uint8_t tag);

// ---- settings and feature files ----
void SetupKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// The record arrives as an untyped pointer without a length, so neither the compiler nor the
// builder can tell a wrong layout from the right one. The caller must pass a complete record of
// the file this builder belongs to.
void Setup2KeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// Nothing is returned: after an unknown key number, the string still holds what it held before the
// call. A caller that reuses one string must clear it first if it has to notice that.
void ClusterSpotKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ClusterDxInfoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ClusterWwvKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ClusterSetupKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// All builders share one signature, so a single function-pointer type can hold any of them. A new
// builder has to keep it exactly.
void SatelliteKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void StationKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void OldStationKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ContestCatalogueKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ContestConfigKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// Current, temporary and old contest QSOs have separate builders. Swapping two of them still
// compiles, but the key is then cut by the rules of another layout.
void ContestQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ContestTempQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void OldContestQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ContestCallKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void OldLogbookListKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// The record is taken as const and the key is the only output, so a key can be built directly from
// a file's live buffer without preparing a copy.
void LexiconKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void StatTempKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LogPresetKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LogCheckSettingsKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void RoundKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void QslImageKeyBuilder(const void* record, uint16_t keyNr, std::string& key);

// ---- reference and map files ----
void CallListKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// The call list of the previous version: 333-byte records read with the same keys.
void OldCallListKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// Part of these keys comes through TaggedFieldGetHook. For a record with that field, a key built
// before the hook is installed differs from one built afterwards, so stored keys and search texts
// only agree when both are made with the hook in place.
void CallDataKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void CallDataUpdateKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void OldCallDataKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// Key numbers count within one builder only: key 1 here and key 1 of another call-data builder
// need not hold the same parts.
void OldCallData2KeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void PrefixKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void OwnPrefixKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void UsCountyKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void CallNoteKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LogNoteKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void DokKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void OldDokKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void IotaKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void OldIotaKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void StatListKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void OldStatListKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void StatListTempKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void StatisticsKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void UsStateKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void DxccAwardKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void DxccAwardTempKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// The five MapP builders differ by at most one letter in their names and not at all in their
// signatures, so compare the name with the file when assigning one.
void MapPKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void MapPcKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void MapPiKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void MapPpKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void MapPdKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void FlagKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void FlagDKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void WorldPlaceKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void GermanPlaceKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void FnGermanPlaceKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void PrefixPositionKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ZoneKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void MapAKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LighthouseKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void FnIotaMapKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void CountryInfoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);

// ---- label, list, project and selection files ----
void ImportFormatKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void ImportFieldMapKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// QslViaOfQso puts its search text together by hand: the callsign padded to 14 characters, then
// DayNumberKey of the date, then SecondsKey of the start time. Key 1 has to keep these parts,
// widths and order. If one side changes alone, existing entries are no longer found, and the route
// comes from the call list or stays empty.
void QslViaKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void QslManagerKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void QslManager2KeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void MainPhotoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LogbookListKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// Takes records of the previous list, not those of LogbookListKeyBuilder; code that reads both
// lists side by side must keep each record with its own builder.
void PreviousLogbookListKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LabelSheetKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void CardFormatKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LabelTemplateKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LabelPrintSetupKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LabelTemplateSetupKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void LabelSymbolKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void QsoSelectionKeyBuilder(const void* record, uint16_t keyNr, std::string& key);

// ---- logbooks of the earlier product ----
void Zalix98QsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// The three numbered formats each have their own builder, so the format of the opened logbook must
// be known before one is chosen; the record carries no type that the compiler could check.
void Zalix99QsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void Zalix2000QsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
// Selected QSOs are in a file of their own, which inputhelpers.cpp reaches through
// Zalix2000QsoFiles.SelectedFile. The record has to come from that file, not from the logbook the
// QSO was selected in.
void Zalix2000SelectedQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
