#include "exchange/noroom.h"

#include "core/messages.h"
#include "platform/os/codepage.h"

std::string FolderOfPath(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string NoRoomOnDiskText(const std::string& folderOrFile) {
    const std::string folder = Utf8ToCp1252(FolderOfPath(folderOrFile));
    return LangStr("Auf dem Datentr\xE4ger ist kein Platz mehr: " + folder,
                   "There is no room left on the disk: " + folder);
}
