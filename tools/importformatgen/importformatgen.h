// The import format catalogue supplied with the system: one "QVIH" record per format the detection
// knows by its file names or dBase signature, each with only its name set, and an empty "QVIN" (the
// known formats need no field list; the operator's own formats add theirs).
#pragma once

#include <string>

// Replaces QVIH and QVIN in DataDirectory (the database engine must be running and the files must
// not be open).
bool WriteImportFormatCatalogue(std::string& error);

// The whole run in a data folder; starts the database engine around it unless it runs already.
bool GenerateImportFormats(const std::string& folder, std::string& error);
