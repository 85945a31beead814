// Look-ups in the reference tables by prefix, IOTA reference, DOK and US state, the DOK filter of a
// logbook, and the entity number of a DXCC prefix. The prefix table's record buffer (PrefixBuffer)
// is the current prefix record: an entry found is left there while the table is open.
#pragma once

#include "datafiles/records.h"

#include <string>
#include <vector>

// 0 when an entry of the entity with that DXCC prefix is found (own exceptions first, then the
// special list, then the table), 1 otherwise. found (optional) receives the entry.
int FindPrefixEntry(const std::string& dxccPrefix, TPrefixRecord* found = nullptr);
// These three read tables the caller has opened; a closed table finds nothing.
bool IotaReferenceExists(const std::string& reference);
// An empty prefix means OwnDxccPrefix.
bool DokExists(const std::string& dok, const std::string& dxccPrefix);
bool FindUsState(const std::string& text);
// The DOK text, or empty when the current logbook's DOK check mode says the call cannot have one.
std::string FilterDokByCountry(const std::string& dokText, const std::string& dxccPrefix,
                               const std::string& call);
// The entity number of the earlier 32-bit logbooks for a DXCC prefix as text ("230"); empty when
// none is known.
void DxccPrefixToNumberText(const std::string& prefix, std::string& text);

// An entity of the prefix table under a DXCC prefix, with the days it is valid (0: no limit).
struct TDxccEntity {
    int Number = 0;
    int32_t ValidFrom = 0;
    int32_t ValidUntil = 0;
    bool ValidAt(int32_t day) const { return day >= ValidFrom && (ValidUntil <= 0 || day <= ValidUntil); }
};
// The entities whose entries in the prefix table carry this DXCC prefix, each entity and span once,
// in the table's order; empty when the table has none or cannot be opened. Two entities share a
// DXCC prefix where the country files name a newer entity by an older one's prefix (FJ: St. Martin
// and St. Barthelemy).
std::vector<TDxccEntity> DxccEntitiesOfPrefix(const std::string& dxccPrefix);
// The DXCC prefix the prefix table gives the entity of that ADIF number (St. Barthelemy, 516, is
// "FJ/516" where St. Martin holds "FJ"); empty when the table has no entry of it or cannot be opened.
std::string DxccPrefixOfEntityNumber(int number);
