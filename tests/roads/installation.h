// The data directory as run.sh lays it out for the road tests that start from a fresh installation.
#pragma once

#include <filesystem>
#include <string>

// The defaults, then what this build generated; a file already there is kept, as run.sh keeps it.
inline void LayOutInstallation(const std::string& dir) {
    namespace fs = std::filesystem;
    for (const char* source : {QV_SOURCE_DATA, QV_GENERATED_DATA}) {
        if (!fs::is_directory(source)) continue;
        for (const fs::directory_entry& f : fs::recursive_directory_iterator(source)) {
            if (!f.is_regular_file()) continue;
            const fs::path target = fs::path(dir) / fs::relative(f.path(), source);
            fs::create_directories(target.parent_path());
            if (!fs::exists(target)) fs::copy_file(f.path(), target);
        }
    }
}
