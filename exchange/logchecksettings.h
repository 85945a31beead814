// Saved LogCheck queries: the data file "QV3LC", one 1510-byte record per name (key 1: the name
// padded or cut to 20 characters), holding either a free query (kind 1) or a classic query (kind 0).
// All logbooks share the file. Each routine opens and releases the file through the catalogue.
#pragma once

#include "exchange/logcheck.h"
#include "exchange/logcheckclassic.h"

#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct TLogCheckSettingRecord {
    int32_t DeleteMark;            // 0
    uint8_t Kind;                  // 4: 1 free, 0 classic
    uint8_t Name[51];              // 5 String[50]
    uint8_t Remark[201];           // 56 String[200]
    LogCheckFreeQuery FreeQuery;   // 257
    TLogCheckClassicQuery Classic; // 999
    uint8_t Unused[100];           // 1410
};
#pragma pack(pop)
static_assert(sizeof(TLogCheckSettingRecord) == 1510);

// What a setting holds, as the dialog hands it over.
struct TLogCheckSetting {
    uint8_t Kind = 0;
    std::string Name;
    std::string Remark;
    LogCheckFreeQuery FreeQuery{};
    TLogCheckClassicQuery Classic{};
};

// The key of a name.
std::string LogCheckSettingKey(const std::string& name);
// The names of all settings in key order; empty when the file cannot be opened.
std::vector<std::string> LogCheckSettingNames();
// Reads the setting of that name; false when there is none. The stored name is returned.
bool ReadLogCheckSetting(const std::string& name, TLogCheckSetting& setting);
// Adds the setting, or replaces remark, kind and queries of the record of the same key (its stored
// name stays). A free setting stores a zero classic part and a classic setting a zero free part. A
// name empty after trimming saves nothing (false).
bool SaveLogCheckSetting(const TLogCheckSetting& setting);
// Deletes the setting of that name; false when there is none.
bool DeleteLogCheckSetting(const std::string& name);
// The free rows that a loaded setting cannot run as stored (an operator outside 1..11 or a field
// position beyond the current logbook's field list), 1-based. Such rows match nothing.
std::vector<int> InvalidLogCheckRows(const LogCheckFreeQuery& query);
