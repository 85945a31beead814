// Repair of damaged data files: the rebuild of one group of files at a time, the reorganisation that
// copies the live records of a fixed-record file into a fresh one, and the preparation of the data
// directory before everything is repaired. No controls here; the repair window (reparatur.h) shows
// the states these report.
#pragma once

#include "engine/isam.h"

#include <cstdint>
#include <functional>
#include <string>

class TDbFile;

// Reorganises an open data file to records (or first sections) of newLength; limit is the length it
// must match (fixed records) or stay below (variable records). Wrong lengths are recorded as context
// errors and nothing is changed. Severe errors end the program as every database error does.
void RestructureDataFile(TDbFile* file, uint16_t newLength, uint16_t limit,
                         const TRecordConverter& converter);

// The copy that keeps only records in use (first LongInt 0), unchanged.
bool KeepLiveRecord(const void* oldRecord, void* newRecord, uint16_t& length);

constexpr int RepairGroupCount = 9;

struct TRepairGroup {
    const char* Caption;         // classic layout
    const char* ColouredCaption; // coloured layout
    uint16_t ReorgLength;        // 0: rebuild only
};
const TRepairGroup& RepairGroup(int group); // 0-based, in the order of the whole repair

// The texts a group shows while it runs and afterwards.
inline const char* const RepairStartedText = "Reparatur gestartet";
inline const char* const RepairEndedText = "Reparatur beendet";

// Told the group's state text; the window shows it and repaints.
using TRepairStatus = std::function<void(int group, const std::string& text)>;

// Opens the group's file through the catalogue, reorganises and rebuilds it, and closes it again. A
// file that does not open only changes the texts.
void RepairDataGroup(int group, const TRepairStatus& status);

// Before the whole repair: every entry of the data directory becomes writable for the owner (links
// are left alone); every empty file whose name ends in "DAT" is deleted, and for a ".DAT" its ".ALT"
// save copy takes its place and its ".IX" is deleted. Failures are ignored.
void PrepareDataDirectoryForRepair();

// The automatic backup of the data exchange (noQuestion, force); installed by the program's start.
// While it is missing the whole repair ends without a backup. False when a copy failed (the backup has
// said so already).
extern bool (*RunAutobackupHook)(bool noQuestion, int force);

// The whole repair: prepare the directory, the nine groups, the closing information and, when it is
// switched on, the automatic backup with the call list, call notes and logbook closed meanwhile.
void RepairAllData(const TRepairStatus& status);
