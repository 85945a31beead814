// The net list "Runde": the stations of a net the operator works in turn, one QV3RU record per QSO
// that is still running. The routines work on the net file and on the QSO record buffer of the
// current logbook (slot 1, kind 1); the entry window puts its own record aside around them.
#pragma once

#include "engine/opdate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// QV3RU record (855 bytes).
constexpr size_t NetRecordSize = 855;
constexpr size_t NetQsoNumberOffset = 4; // 32-bit
constexpr size_t NetCallOffset = 8;      // text of at most 14
constexpr size_t NetStartOffset = 23;    // seconds since midnight, 32-bit
constexpr size_t NetDateOffset = 27;     // day number, 32-bit
constexpr size_t NetNameOffset = 31;     // texts of at most 200
constexpr size_t NetRemarksOffset = 232;
constexpr size_t NetQthOffset = 433;
constexpr size_t NetSpecialOffset = 634;

// The net entry as stored.
struct TNetEntry {
    int32_t QsoNumber = 0;
    std::string Call;
    TTimeOfDay Start = 0;
    TDayNumber Date = 0;
    std::string Name, Remarks, Qth, Special;
};
TNetEntry ReadNetEntry(const uint8_t* record);

// The entry with this QSO number into the net buffer (key 4); false when the net has none.
bool FindNetEntryOfQso(int32_t qsoNumber);
// After a new QSO of the logbook record buffer was written: with an end time it leaves the net,
// without one it joins it or its entry is written again. False when the net file is not open or the
// QSO could not be added (a call already in the net: the call key is unique).
bool UpdateNetEntryOfQso(uint16_t kind);
// Signs off the entry in the net buffer: its QSO gets the current UTC time as end time and is
// rewritten (keepQso), or leaves the statistics and the logbook (not keepQso). The entry is deleted,
// also when its QSO is gone, but not when its QSO could not be written: 0 then, else the QSO number
// of the entry signed off.
int32_t SignOffNetEntry(bool keepQso, uint8_t statisticsKind);
// Signs off every entry, in call order, until the net is empty; the QSO numbers of the entries.
std::vector<int32_t> SignOffAllNetEntries(bool keepQso, uint8_t statisticsKind);
// Deletes the entry of a deleted QSO; false when there was none.
bool RemoveNetEntry(int32_t qsoNumber);
int32_t NetEntryCount();

// The browser's row of the net buffer and the header of its columns.
std::string NetRowText(const uint8_t* record);
std::string NetHeaderText();
