// Test data: one entry of the prefix table, added through its open file.
#pragma once

#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Builds the entry in the one shared record buffer, so the prefix file has to be open before the
// call; neither pointer is checked here. Without from and until both validity fields are 0.
inline void AddPrefixRecord(const std::string& prefix, const std::string& dxcc, const std::string& country,
                            const std::string& cq, const std::string& itu, const std::string& continent,
                            const std::string& locator, int32_t from = 0, int32_t until = 0) {
    // The buffer serves every call, so it is cleared first; a field not set below could otherwise
    // keep the value of the entry before.
    PrefixFile->ClearRecord();
    PutShortStr(PrefixBuffer->Prefix, 6, prefix);
    PutShortStr(PrefixBuffer->DxccPrefix, 6, dxcc);
    PutShortStr(PrefixBuffer->CountryName, 30, country);
    PutShortStr(PrefixBuffer->CqZone, 2, cq);
    PutShortStr(PrefixBuffer->ItuZone, 2, itu);
    PutShortStr(PrefixBuffer->Continent, 2, continent);
    PutShortStr(PrefixBuffer->Locator, 6, locator);
    PrefixBuffer->ValidFrom = from;
    PrefixBuffer->ValidUntil = until;
    PrefixFile->AddRecord();
    // A failed assertion leaves only this function: the caller goes on with its next entry, and
    // the prefix in the message tells which one was refused.
    ASSERT_EQ(DbShellStatus, 0) << prefix;
}

// Eight entities of three continents: what the import tests' generated logbooks are made of.
inline void AddEightEntityPrefixTable() {
    // Leaves before the first entry is added when the open fails.
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO40");
    AddPrefixRecord("G", "G", "England", "14", "27", "EU", "IO91");
    AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN18");
    // Zones are stored as text of two characters, so zone 5 is given as "05".
    AddPrefixRecord("K", "K", "United States", "05", "08", "NA", "FN31");
    AddPrefixRecord("JA", "JA", "Japan", "25", "45", "AS", "PM95");
    AddPrefixRecord("OE", "OE", "Austria", "15", "28", "EU", "JN78");
    AddPrefixRecord("SP", "SP", "Poland", "15", "28", "EU", "JO91");
    AddPrefixRecord("VK", "VK", "Australia", "30", "59", "OC", "QF56");
    ClosePrefixFile();
}
