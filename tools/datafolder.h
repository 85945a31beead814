// Runs a generator's writes with the data directory set to its output folder and the database
// engine running; a caller that runs the engine already (a test) keeps it running.
#pragma once

#include "core/settings.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"

#include <cstdio>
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

// Removes a catalogue file's pieces from DataDirectory, so that the generator's writes replace it.
inline void RemoveDataFile(const std::string& name) {
    for (const char* ext : {".DAT", ".IX", ".DIA"})
        std::remove((DataDirectory + name + ext).c_str());
}
