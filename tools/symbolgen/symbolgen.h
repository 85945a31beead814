// The symbol library (QVL1004) supplied with the system, so that the designer's symbol picker has
// something to offer: antennas, a globe, a morse key, a microphone, frames and a few country flags
// taken from the flag pictures. Each symbol is a group of the designer's own drawing objects, stored
// as the designer writes them, under a category and a name.
#pragma once

#include "labels/kdshape.h"

#include <string>
#include <vector>

struct TSuppliedSymbol {
    const char* Category; // at most 10 characters
    const char* Name;     // at most 20 characters, Windows-1252
    const char* Flag;     // the flag picture's file name without ".png"; empty for a drawing
};

const std::vector<TSuppliedSymbol>& SuppliedSymbols();

// Creates the symbol's members on the container (which converts millimetres for them). A flag is read
// from flagDir; false when its picture cannot be read.
bool BuildSymbolObjects(const TSuppliedSymbol& symbol, const std::string& flagDir,
                        TLabelContainer& container);

// Replaces QVL1004 in DataDirectory with the symbols (the database engine must be running). Flags whose
// picture is missing are left out and named in notes; a name that does not fit the record, or members
// that do not fit one record, are refused.
bool WriteSymbolLibrary(const std::vector<TSuppliedSymbol>& symbols, const std::string& flagDir,
                        std::vector<std::string>& notes, std::string& error);

// The whole run in a data folder; starts the database engine around it unless it runs already.
bool GenerateSymbolLibrary(const std::string& flagDir, const std::string& folder,
                           std::vector<std::string>& notes, std::string& error);
