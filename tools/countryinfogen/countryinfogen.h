// The country information "QVLI" (1007-byte records, one per DXCC entity, key 1 LongToKey5 of the
// entity number) from the DXCC entities of the country files (tools/prefixgen/ctyfile.h) joined
// with the countries of the world-countries package. An entity belongs to the country whose sample
// calls of the flag table (tools/flaggen) resolve to it.
//
// Filled: the entity number and its local time offset (whole hours, from the country files) for
// every entity; the capital, the languages and a note with the currencies (and the area, where the
// country is one entity alone) where the entity has a country. The sources have no population,
// radio figures, clubs or web addresses: those fields stay empty.
#pragma once

#include "tools/mapgen/json.h"
#include "tools/prefixgen/ctyfile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t CountryInfoSize = 1007;

struct TWorldCountry {
    std::string Code;       // ISO 3166 alpha-2, upper case
    std::string Capital;    // Windows-1252, as all texts here
    std::string Languages;  // "German", "English, French"
    std::string Currencies; // "Euro (EUR)"
    double Area = 0;        // km2
};

// The countries of world-countries' countries.json. False and a message when it is no list.
bool ReadWorldCountries(const TJsonValue& list, std::vector<TWorldCountry>& countries, std::string& error);

struct TCountryInfo {
    int32_t Entity = 0;
    int32_t UtcOffset = 0;
    std::string Country; // ISO code, empty when none
    std::string Capital, Languages, Note;
};

// One per DXCC entity of the country files, by entity number.
std::vector<TCountryInfo> BuildCountryInfo(const TCtyTable& cty, const std::vector<TWorldCountry>& countries,
                                           std::vector<std::string>& notes);

// The record image as QVLI stores it.
std::array<uint8_t, CountryInfoSize> CountryInfoRecord(const TCountryInfo& info);

// Replaces QVLI in DataDirectory through the catalogue (the database engine must be running and the
// file must not be open). False and a message on failure.
bool WriteCountryInfo(const std::vector<TCountryInfo>& infos, std::string& error);

// The whole run: read the sources, build, write into folder.
bool GenerateCountryInfo(const std::string& datPath, const std::string& csvPath,
                         const std::string& countriesJson, const std::string& folder, std::string& error,
                         std::vector<std::string>* notes = nullptr);
