#include "platform/os/oswholefile.h"

#include "platform/os/osfile.h"

#include <cstdio>

TWholeFile::~TWholeFile() {
    Discard();
}

std::string TWholeFile::ScratchNameFor(const std::string& path) {
    std::string work = path + "~";
    for (int n = 1; OsFileExists(work) && n < 100; ++n)
        work = path + "~" + std::to_string(n);
    return work;
}

bool TWholeFile::Create(const std::string& path) {
    Discard();
    FFinalPath = path;
    FPosition = 0;
    FNoRoom = false;
    const std::string work = ScratchNameFor(path);
    // Never another file's bytes: a name still taken after all tries is no scratch name.
    if (OsFileExists(work)) return false;
    if (!OsCreateFile(work, FHandle)) {
        FHandle = OsInvalidHandle;
        FNoRoom = OsLastError() == OsErrDiskFull;
        return false;
    }
    FWorkPath = work;
    return true;
}

bool TWholeFile::Append(std::string_view bytes) {
    if (FHandle == OsInvalidHandle) return false;
    if (bytes.empty()) return true;
    uint32_t done = 0;
    if (!OsWriteAt(FHandle, FPosition, bytes.data(), static_cast<uint32_t>(bytes.size()), done)) {
        FNoRoom = OsLastError() == OsErrDiskFull;
        return false;
    }
    FPosition += done;
    return true;
}

bool TWholeFile::Commit() {
    if (FHandle == OsInvalidHandle) return false;
    const bool flushed = OsFlushFile(FHandle);
    if (!flushed) FNoRoom = OsLastError() == OsErrDiskFull;
    const bool closed = OsCloseFile(FHandle);
    FHandle = OsInvalidHandle;
    // rename replaces a file of that name in one step: the name holds the earlier file or this one.
    if (!flushed || !closed || std::rename(FWorkPath.c_str(), FFinalPath.c_str()) != 0) {
        Discard();
        return false;
    }
    FWorkPath.clear();
    (void)OsSyncDirectoryOf(FFinalPath);
    return true;
}

void TWholeFile::Discard() {
    if (FHandle != OsInvalidHandle) OsCloseFile(FHandle);
    FHandle = OsInvalidHandle;
    if (!FWorkPath.empty() && OsFileExists(FWorkPath)) OsDeleteFile(FWorkPath);
    FWorkPath.clear();
}
