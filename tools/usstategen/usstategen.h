// The US state list "QVSTATE" and the county list "QVCTY" from the us-atlas topology of the Census
// Bureau's states and counties (counties-10m.json holds both, each geometry with its FIPS code as id
// and its name), with the postal abbreviations of the 50 states and DC from our own table. The
// territories are DXCC entities of their own and are left out.
//
// A county's code ("KZ") is its five-digit FIPS code. The county file's unique key 1 holds the state
// and only the first 9 characters of the name, so of counties that agree in those ("RICHMOND" the
// county and the independent city) only the one with the lower code is kept; the notes name the
// others.
#pragma once

#include "tools/mapgen/json.h"

#include <string>
#include <vector>

struct TUsStateCode {
    const char* Fips;
    const char* Code;
};
// The 50 states and DC by FIPS code.
const std::vector<TUsStateCode>& UsStateCodes();

struct TUsState {
    std::string Code; // "CA"
    std::string Name; // upper case, Windows-1252
};

struct TUsCounty {
    std::string State; // "CA"
    std::string Name;  // upper case, Windows-1252
    std::string Code;  // FIPS, "06037"
};

struct TUsTables {
    std::vector<TUsState> States;    // by code
    std::vector<TUsCounty> Counties; // by state and name
    std::vector<std::string> Notes;  // what was left out, for the build log
};

// The states and counties of the topology's objects "states" and "counties". False and a message when
// either is missing.
bool BuildUsTables(const TJsonValue& topology, TUsTables& tables, std::string& error);

// Replaces QVSTATE and QVCTY in DataDirectory through the catalogue (the database engine must be
// running and the files must not be open). False and a message on failure.
bool WriteUsTables(const TUsTables& tables, std::string& error);

// The whole run: read the topology file, build, write into folder.
bool GenerateUsTables(const std::string& countiesJson, const std::string& folder, std::string& error,
                      std::vector<std::string>* notes = nullptr);
