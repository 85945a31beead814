/*
 * Cuts a file path down to its folder, or "./" without a slash.
 */
#include "exchange/noroom.h"

std::string FolderOfPath(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}
