// Runs a generator's writes with the data directory set to its output folder and the database
// engine running; a caller that runs the engine already (a test) keeps it running.
#pragma once

#include "core/settings.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"

#include <string>

template <typename TWork> bool InDataFolder(const std::string& folder, std::string& error, TWork work) {
    const std::string saved = DataDirectory;
    DataDirectory = folder;
    if (!DataDirectory.empty() && DataDirectory.back() != '/') DataDirectory += '/';
    const bool started = !DbEngineRunning();
    if (started && !StartFileManager()) {
        DataDirectory = saved;
        error = "the database engine does not start";
        return false;
    }
    const bool ok = work();
    if (started) StopFileManager();
    DataDirectory = saved;
    return ok;
}
