// Unpacking a zip archive with libzip into a staging folder, refusing anything but plain files the
// caller expects: names with a path, "..", absolute names, links, folders, names the caller does not
// accept, two entries of one name and entries over the size cap. The whole archive is checked before
// the first byte is written; on any failure nothing stays in the staging folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TUnzipResult {
    bool Ok = false;
    std::vector<std::string> Files; // names written into the staging folder, as in the archive
    std::string Error;
};

// accept: whether an entry's plain name belongs to the component (case as in the archive).
TUnzipResult ExtractToStaging(const std::string& archive, const std::string& stagingDir,
                              const std::function<bool(const std::string& name)>& accept,
                              uint64_t maxEntryBytes);

// Whether a name is a plain file name: not empty, no '/', '\\', ':' or control characters, not "."
// or "..".
bool IsPlainFileName(const std::string& name);
