// What stands at a path, looked at without opening it.
#pragma once

#include <string>

// Whether something other than a regular file (a folder, a device) stands at the path. followLinks
// false: a symbolic link counts as something other, rather than what it names.
bool OsIsOtherThanFile(const std::string& path, bool followLinks = false);
