// Field names that stand for the operator's own station ("__EigCALL__", "__EigName__", ...), as
// label layouts, QSL cards and fixed-width exports use them.
#pragma once

#include <string>

// True when the field name is one of the 24 placeholders (compared exactly); text then holds its
// value cut to maxLength, or stays empty when the setup record cannot be read.
bool ResolveOwnStationPlaceholder(const std::string& fieldName, std::string& text, int maxLength);
