#include "engine/isamfile.h"

#include "platform/os/osclock.h"
#include "platform/os/osfile.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

bool DbOk = true;
int32_t DbError = 0;
uint16_t DbFailFunction = 0;
int32_t DbFailOsError = 0;
uint16_t LastFileFunction = 0;
int32_t LastFileOsError = 0;

namespace {

enum class TOpKind { Create, Open, Close, DeleteRename, Handle, Write };

int32_t StatusFor(TOpKind kind, uint32_t os) {
    switch (kind) {
    case TOpKind::Create:
        if (os == OsErrPathNotFound)
            return EsPathNotFound;
        if (os == OsErrTooManyOpenFiles)
            return EsTooManyOpenFiles;
        return EsOsFailure;
    case TOpKind::Open:
        if (os == OsErrFileNotFound)
            return EsFileNotFound;
        if (os == OsErrPathNotFound)
            return EsPathNotFound;
        if (os == OsErrTooManyOpenFiles)
            return EsTooManyOpenFiles;
        if (os == OsErrInvalidAccess)
            return EsInvalidAccess;
        return EsOsFailure;
    case TOpKind::DeleteRename:
        if (os == OsErrFileNotFound)
            return EsFileNotFound;
        if (os == OsErrPathNotFound)
            return EsPathNotFound;
        return EsOsFailure;
    case TOpKind::Write:
        if (os == OsErrDiskFull)
            return EsShortWrite;
        [[fallthrough]];
    case TOpKind::Close:
    case TOpKind::Handle:
        return os == OsErrInvalidHandle ? EsInvalidHandle : EsOsFailure;
    }
    return EsOsFailure;
}

void RecordFirstFailure() {
    if (DbFailOsError == 0) {
        DbFailFunction = LastFileFunction;
        DbFailOsError = LastFileOsError;
    }
}

// A primitive failed: keep its code and error, then set the engine status from the error.
bool Failed(uint16_t function, TOpKind kind) {
    LastFileFunction = function;
    LastFileOsError = static_cast<int32_t>(OsLastError());
    DbOk = false;
    DbError = StatusFor(kind, OsLastError());
    RecordFirstFailure();
    return false;
}

bool Status(int32_t code) {
    DbOk = false;
    DbError = code;
    return false;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

void ResetDbStatus() {
    DbOk = true;
    DbError = 0;
    DbFailFunction = 0;
    DbFailOsError = 0;
}

void SaveDbStatus(TDbSavedStatus& saved) {
    saved.Ok = DbOk;
    saved.Error = DbError;
    saved.FailFunction = DbFailFunction;
    saved.FailOsError = DbFailOsError;
}

void RestoreDbStatus(const TDbSavedStatus& saved) {
    DbOk = saved.Ok;
    DbError = saved.Error;
    DbFailFunction = saved.FailFunction;
    DbFailOsError = saved.FailOsError;
}

int EngineStatusClass() {
    int32_t e = DbError;
    if (e == 0)
        return 0;
    if (e == 9903 || (e >= 10200 && e <= 10299) || e == 10410)
        return 1;
    switch (e) {
    case 9900:
    case 10065:
    case 10110:
    case 10306:
    case 10330:
    case 10332:
    case 10335:
    case 10355:
    case 10360:
    case 10390:
    case 10397:
    case 10399:
        return 2;
    default:
        break;
    }
    if (e >= 10001 && e <= 10009)
        return 3;
    return 4;
}

bool FileCreate(TEngineFile& file) {
    file.Position = 0;
    if (!OsCreateFile(file.Path, file.Handle))
        return Failed(FnOpen, TOpKind::Create);
    return true;
}

bool FileOpen(TEngineFile& file, bool /*shared*/, bool readOnly) {
    // Every engine file is opened exclusively; the shared variant is never asked for.
    file.Position = 0;
    if (!OsOpenFile(file.Path, readOnly, file.Handle))
        return Failed(FnOpen, TOpKind::Open);
    return true;
}

bool FileClose(TEngineFile& file) {
    int32_t h = file.Handle;
    if (!OsCloseFile(h))
        return Failed(FnClose, TOpKind::Close);
    file.Handle = -1;
    return true;
}

bool FileDelete(TEngineFile& file) {
    if (!OsDeleteFile(file.Path))
        return Failed(FnDelete, TOpKind::DeleteRename);
    return true;
}

bool FileRename(TEngineFile& file, const std::string& newName) {
    if (!OsRenameFile(file.Path, newName))
        return Failed(FnRename, TOpKind::DeleteRename);
    file.Path = newName;
    return true;
}

bool FileFlush(TEngineFile& file) {
    if (OsFlushFile(file.Handle))
        return true;
    if (OsLastError() == OsErrTooManyOpenFiles) {
        // Closing and opening again commits the file as well.
        if (!OsCloseFile(file.Handle))
            return Failed(FnClose, TOpKind::Close);
        file.Handle = -1;
        if (!OsOpenFile(file.Path, false, file.Handle))
            return Failed(FnOpen, TOpKind::Handle);
        return true;
    }
    return Failed(FnFlush, TOpKind::Handle);
}

int64_t FileSize(TEngineFile& file) {
    int64_t size = 0;
    if (!OsFileSize(file.Handle, size)) {
        Failed(FnSize, TOpKind::Handle);
        return -1;
    }
    return size;
}

int64_t FilePosition(TEngineFile& file) {
    if (file.Handle < 0) {
        OsCloseFile(-1); // leaves the invalid-handle error for the report
        Failed(FnPosition, TOpKind::Handle);
        return -1;
    }
    return file.Position;
}

bool FileSeek(TEngineFile& file, int64_t position) {
    if (file.Handle < 0) {
        OsCloseFile(-1);
        return Failed(FnSeek, TOpKind::Handle);
    }
    if (position < 0) {
        LastFileFunction = FnSeek;
        LastFileOsError = static_cast<int32_t>(OsErrNegativeSeek);
        DbOk = false;
        DbError = EsOsFailure;
        RecordFirstFailure();
        return false;
    }
    file.Position = position;
    return true;
}

bool FileReadNext(TEngineFile& file, void* buffer, uint32_t count) {
    uint32_t done = 0;
    if (!OsReadAt(file.Handle, file.Position, buffer, count, done))
        return Failed(FnRead, TOpKind::Handle);
    file.Position += done;
    if (done < count)
        return Status(EsShortRead);
    return true;
}

bool FileReadAt(TEngineFile& file, int64_t position, uint32_t count, void* buffer) {
    if (!FileSeek(file, position))
        return false;
    return FileReadNext(file, buffer, count);
}

bool FileWriteNext(TEngineFile& file, const void* buffer, uint32_t count) {
    if (count == 0)
        return FileTruncateHere(file);
    uint32_t done = 0;
    if (!OsWriteAt(file.Handle, file.Position, buffer, count, done)) {
        file.Position += done;
        return Failed(FnWrite, TOpKind::Write);
    }
    file.Position += done;
    return true;
}

bool FileWriteAt(TEngineFile& file, int64_t position, uint32_t count, const void* buffer) {
    if (!FileSeek(file, position))
        return false;
    return FileWriteNext(file, buffer, count);
}

bool FileTruncateHere(TEngineFile& file) {
    if (!OsTruncateFile(file.Handle, file.Position))
        return Failed(FnTruncate, TOpKind::Handle);
    return true;
}

bool FileZeroFill(TEngineFile& file, int64_t position, int64_t count) {
    if (!FileSeek(file, position))
        return false;
    if (count <= 0)
        return true;
    if (count > 1024 && count <= 0x7FFFFFFF) {
        if (void* block = std::calloc(static_cast<size_t>(count), 1)) {
            bool ok = FileWriteNext(file, block, static_cast<uint32_t>(count));
            std::free(block);
            return ok;
        }
    }
    static const char zeros[1024] = {};
    while (count > 0) {
        uint32_t n = count > 1024 ? 1024 : static_cast<uint32_t>(count);
        if (!FileWriteNext(file, zeros, n))
            return false;
        count -= n;
    }
    return true;
}

bool FileExists(const std::string& name) {
    if (OsFileExists(name))
        return true;
    LastFileFunction = FnExists;
    LastFileOsError = static_cast<int32_t>(OsLastError());
    RecordFirstFailure();
    return false;
}

bool FileCopyAndDelete(const std::string& source, const std::string& target, bool deleteSource) {
    if (!OsCopyFile(source, target)) {
        LastFileFunction = FnWrite;
        LastFileOsError = static_cast<int32_t>(OsLastError());
        RecordFirstFailure();
        return Status(EsShortWrite);
    }
    if (deleteSource) {
        TEngineFile f;
        f.Path = source;
        return FileDelete(f);
    }
    return true;
}

namespace {

// Test seam: with a budget set, allocations are counted and refused beyond it.
int64_t MemoryBudget = 0;
int64_t MemoryInUse = 0;
std::unordered_map<void*, int64_t> Counted;

} // namespace

void SetEngineMemoryBudget(int64_t bytes) {
    MemoryBudget = bytes;
    MemoryInUse = 0;
    Counted.clear();
}

void* SafeGetMem(int64_t size) {
    if (size <= 0)
        return nullptr;
    if (MemoryBudget > 0 && MemoryInUse + size > MemoryBudget)
        return nullptr;
    void* p = std::malloc(static_cast<size_t>(size));
    if (p != nullptr && MemoryBudget > 0) {
        Counted[p] = size;
        MemoryInUse += size;
    }
    return p;
}

void SafeFreeMem(void* p) {
    if (p != nullptr && MemoryBudget > 0) {
        auto it = Counted.find(p);
        if (it != Counted.end()) {
            MemoryInUse -= it->second;
            Counted.erase(it);
        }
    }
    std::free(p);
}

void DbSleep(uint32_t milliseconds) { OsSleep(milliseconds); }

void SplitFileBlockName(const std::string& name, std::string& dataName, std::string& indexName) {
    size_t first = name.find(';');
    if (first == std::string::npos) {
        dataName = name;
        indexName = name;
        return;
    }
    dataName = name.substr(0, first);
    size_t second = name.find(';', first + 1);
    indexName = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string SaveCopyBaseName(const std::string& name) {
    size_t first = name.find(';');
    if (first != std::string::npos) {
        size_t second = name.find(';', first + 1);
        if (second != std::string::npos)
            return name.substr(second + 1);
        return name.substr(0, first);
    }
    return name;
}

std::string ForceExtension(const std::string& baseName, const std::string& extension) {
    size_t dot = baseName.find_last_of('.');
    if (dot != std::string::npos) {
        bool separatorAfter = false;
        for (size_t i = dot + 1; i < baseName.size(); ++i)
            if (IsSeparator(baseName[i]))
                separatorAfter = true;
        if (!separatorAfter)
            return baseName.substr(0, dot + 1) + extension;
    }
    return baseName + "." + extension;
}
