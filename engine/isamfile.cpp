#include "engine/isamfile.h"

#include "platform/os/osclock.h"
#include "platform/os/osfile.h"
#include "platform/os/osmemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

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

// The block cache of the fileblocks' data files. A walk along a key reads one record here and one
// there; each used to be a system call of its own. Whole blocks are kept as the file holds them
// (only full ones: a block at the end of the file is read but not kept, so a later write past the end
// can never leave a stale short block behind), the least recently used one goes first.
constexpr uint32_t CacheBlockBytes = 4096;
// 160 MB at most, taken only as blocks are first used: the data files of a logbook of a million
// QSOs (117 MB) and of its call list, so that a walk in key order that looks each call up reads
// each block once.
constexpr size_t CacheBlockLimit = 40960;
// Larger reads (a rebuild's read-ahead window, a whole section chain) go to the file directly.
constexpr uint32_t CacheLargestRead = 2 * CacheBlockBytes;
// A miss brings the missing blocks around it in one read, within an aligned group of this many: a
// walk along a key of a freshly opened file visits every block in turn, and reading them one at a
// time cost a system call each.
constexpr int64_t CacheGroupBlocks = 16;

struct TCacheBlock {
    uint64_t Owner = 0;
    int64_t Index = 0;
    TCacheBlock* HashNext = nullptr; // the next block in the same bucket
    TCacheBlock* Newer = nullptr;
    TCacheBlock* Older = nullptr;
    TCacheBlock* OwnerPrev = nullptr; // the other blocks of the same file
    TCacheBlock* OwnerNext = nullptr;
    uint8_t Bytes[CacheBlockBytes];
};

// Every read looks a block up, so the table is a fixed array of chains through the blocks themselves:
// no node is allocated or freed as blocks come and go.
constexpr size_t CacheBuckets = 65536; // a power of two
static_assert(CacheBuckets >= CacheBlockLimit && (CacheBuckets & (CacheBuckets - 1)) == 0);

size_t CacheBucketOf(uint64_t owner, int64_t index) {
    uint64_t h = (owner * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(index);
    h ^= h >> 29;
    return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull >> 32) & (CacheBuckets - 1);
}

class TBlockCache {
  public:
    TCacheBlock* Find(uint64_t owner, int64_t index) {
        if (Buckets.empty())
            return nullptr;
        for (TCacheBlock* b = Buckets[CacheBucketOf(owner, index)]; b != nullptr; b = b->HashNext)
            if (b->Index == index && b->Owner == owner)
                return b;
        return nullptr;
    }

    void Touch(TCacheBlock* b) {
        if (b == Newest)
            return;
        Unlink(b);
        LinkNewest(b);
    }

    // A block for a page of the file not yet kept: a new one while the limit allows, else the least
    // recently used one; nullptr when memory runs out.
    TCacheBlock* Take(uint64_t owner, int64_t index) {
        TCacheBlock* b = nullptr;
        if (!Spare.empty()) {
            b = Spare.back();
            Spare.pop_back();
        } else if (Allocated < CacheBlockLimit) {
            // Blocks come in slabs of large pages mapped at once: page-sized allocations would each
            // cost a search of the heap, and memory mapped as it is touched a stop at every page,
            // which made the first walk over a large file after the start twice as slow as the next.
            if (Slabs.empty() || SlabUsed == SlabBlocks) {
                void* memory = OsTakeLargePages(SlabBytes);
                if (memory == nullptr)
                    return nullptr;
                Slabs.push_back(static_cast<TCacheBlock*>(memory));
                SlabUsed = 0;
            }
            b = new (&Slabs.back()[SlabUsed++]) TCacheBlock;
            ++Allocated;
        } else {
            b = Oldest;
            Unlink(b);
            UnhashBlock(b);
            UnlinkOwner(b);
        }
        b->Owner = owner;
        b->Index = index;
        if (Buckets.empty())
            Buckets.assign(CacheBuckets, nullptr);
        TCacheBlock*& bucket = Buckets[CacheBucketOf(owner, index)];
        b->HashNext = bucket;
        bucket = b;
        TCacheBlock*& first = Kept[owner];
        b->OwnerPrev = nullptr;
        b->OwnerNext = first;
        if (first != nullptr)
            first->OwnerPrev = b;
        first = b;
        LinkNewest(b);
        return b;
    }

    void Drop(TCacheBlock* b) {
        Unlink(b);
        UnhashBlock(b);
        UnlinkOwner(b);
        b->Owner = 0;
        Spare.push_back(b);
    }

    // Drops the blocks of owner that reach beyond byte from (all of them for from 0).
    void DropFrom(uint64_t owner, int64_t from) {
        auto it = Kept.find(owner);
        for (TCacheBlock* b = it == Kept.end() ? nullptr : it->second; b != nullptr;) {
            TCacheBlock* next = b->OwnerNext;
            if ((b->Index + 1) * static_cast<int64_t>(CacheBlockBytes) > from)
                Drop(b);
            b = next;
        }
    }

  private:
    void UnhashBlock(TCacheBlock* b) {
        TCacheBlock** p = &Buckets[CacheBucketOf(b->Owner, b->Index)];
        while (*p != nullptr && *p != b)
            p = &(*p)->HashNext;
        if (*p == b)
            *p = b->HashNext;
        b->HashNext = nullptr;
    }

    void UnlinkOwner(TCacheBlock* b) {
        if (b->OwnerNext != nullptr)
            b->OwnerNext->OwnerPrev = b->OwnerPrev;
        if (b->OwnerPrev != nullptr) {
            b->OwnerPrev->OwnerNext = b->OwnerNext;
        } else if (b->OwnerNext != nullptr) {
            Kept[b->Owner] = b->OwnerNext;
        } else {
            Kept.erase(b->Owner);
        }
        b->OwnerPrev = b->OwnerNext = nullptr;
    }

    void Unlink(TCacheBlock* b) {
        (b->Newer != nullptr ? b->Newer->Older : Newest) = b->Older;
        (b->Older != nullptr ? b->Older->Newer : Oldest) = b->Newer;
        b->Newer = b->Older = nullptr;
    }

    void LinkNewest(TCacheBlock* b) {
        b->Older = Newest;
        b->Newer = nullptr;
        (Newest != nullptr ? Newest->Newer : Oldest) = b;
        Newest = b;
    }

    std::vector<TCacheBlock*> Buckets; // allocated with the first block
    // The first of each file's blocks; files with none are absent. A close drops only its own.
    std::unordered_map<uint64_t, TCacheBlock*> Kept;
    static constexpr size_t SlabBytes = OsLargePageBytes;
    static constexpr size_t SlabBlocks = SlabBytes / sizeof(TCacheBlock);
    std::vector<TCacheBlock*> Slabs; // never given back, like the cache
    size_t SlabUsed = 0;
    size_t Allocated = 0;
    std::vector<TCacheBlock*> Spare;
    TCacheBlock* Newest = nullptr;
    TCacheBlock* Oldest = nullptr;
};

// Never destroyed: a file may still be closed by an exit handler after static destruction began.
TBlockCache& Cache = *new TBlockCache;
uint64_t LastCacheOwner = 0;

void ForgetCachedBlocks(TEngineFile& file) {
    if (file.CacheOwner != 0)
        Cache.DropFrom(file.CacheOwner, 0);
    file.CacheOwner = 0;
}

// A test that makes reads fail wants every read to reach the file.
bool CacheServes(const TEngineFile& file, uint32_t count) {
    return file.CacheOwner != 0 && file.Handle >= 0 && count > 0 && count <= CacheLargestRead &&
           !OsFaultHookSet();
}

// Reads the missing blocks of the group around block index with one read and keeps the full ones
// (a block the file does not fill may still grow by collected appends). False when the read failed;
// got is the number of bytes read from the group's first block on, which first is set to.
bool ReadGroup(TEngineFile& file, int64_t index, std::vector<uint8_t>& bytes, int64_t& first, uint32_t& got) {
    const int64_t groupStart = index / CacheGroupBlocks * CacheGroupBlocks;
    int64_t last = index;
    first = index;
    while (first > groupStart && Cache.Find(file.CacheOwner, first - 1) == nullptr)
        --first;
    while (last + 1 < groupStart + CacheGroupBlocks && Cache.Find(file.CacheOwner, last + 1) == nullptr)
        ++last;
    const auto count = static_cast<uint32_t>((last - first + 1) * CacheBlockBytes);
    bytes.resize(count);
    got = 0;
    if (!OsReadAt(file.Handle, first * CacheBlockBytes, bytes.data(), count, got))
        return false;
    for (int64_t i = first; (i - first + 1) * CacheBlockBytes <= got; ++i)
        if (TCacheBlock* b = Cache.Take(file.CacheOwner, i))
            std::memcpy(b->Bytes, bytes.data() + (i - first) * CacheBlockBytes, CacheBlockBytes);
    return true;
}

// Reads like OsReadAt, through the cache; done is what was read (less at the end of the file).
bool ReadThroughCache(TEngineFile& file, void* buffer, uint32_t count, uint32_t& done) {
    // Never destroyed, like the cache.
    static std::vector<uint8_t>& group = *new std::vector<uint8_t>;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t pos = file.Position;
    done = 0;
    while (done < count) {
        const int64_t index = pos / CacheBlockBytes;
        const auto offset = static_cast<uint32_t>(pos % CacheBlockBytes);
        if (TCacheBlock* b = Cache.Find(file.CacheOwner, index)) {
            Cache.Touch(b);
            const uint32_t n = std::min(count - done, CacheBlockBytes - offset);
            std::memcpy(out + done, b->Bytes + offset, n);
            done += n;
            pos += n;
            continue;
        }
        int64_t first = 0;
        uint32_t got = 0;
        if (!ReadGroup(file, index, group, first, got))
            return false;
        // The rest of the read as far as the group holds it; the blocks it kept serve what lies beyond.
        const int64_t from = pos - first * CacheBlockBytes;
        const uint32_t n = got > from ? static_cast<uint32_t>(std::min<int64_t>(count - done, got - from)) : 0;
        std::memcpy(out + done, group.data() + from, n);
        done += n;
        pos += n;
        if (got < group.size() && from + n >= got)
            break; // the end of the file
    }
    return true;
}

// Brings the kept blocks in line with a write of count bytes at position; after a failed write the
// file's bytes there are unknown and those blocks are dropped. collected: the write of collected
// appends, whose blocks are kept as those of the small writes it stands for.
void WriteIntoCache(TEngineFile& file, int64_t position, const void* buffer, uint32_t count, bool written,
                    bool collected = false) {
    if (file.CacheOwner == 0 || count == 0)
        return;
    const auto* in = static_cast<const uint8_t*>(buffer);
    const int64_t end = position + count;
    // A small write that fills a block up to its end (an add reaching into the next block) keeps that
    // block: the records just written are the ones read next, and the memory is taken while writing
    // instead of by the reads that follow. Bulk writes of a rebuild keep nothing.
    const bool keep =
        written && (collected || count <= CacheLargestRead) && file.Handle >= 0 && !OsFaultHookSet();
    for (int64_t index = position / CacheBlockBytes; index * CacheBlockBytes < end; ++index) {
        TCacheBlock* b = Cache.Find(file.CacheOwner, index);
        if (b == nullptr) {
            const int64_t start = index * CacheBlockBytes;
            if (keep && collected && start >= position && start + CacheBlockBytes <= end) {
                // Wholly written here: taken from the buffer, not read back.
                if (TCacheBlock* n = Cache.Take(file.CacheOwner, index))
                    std::memcpy(n->Bytes, in + (start - position), CacheBlockBytes);
                continue;
            }
            if (keep && (index + 1) * static_cast<int64_t>(CacheBlockBytes) <= end) {
                if (TCacheBlock* n = Cache.Take(file.CacheOwner, index)) {
                    uint32_t got = 0;
                    if (!OsReadAt(file.Handle, index * CacheBlockBytes, n->Bytes, CacheBlockBytes, got) ||
                        got < CacheBlockBytes)
                        Cache.Drop(n);
                }
            }
            continue;
        }
        if (!written) {
            Cache.Drop(b);
            continue;
        }
        const int64_t start = index * CacheBlockBytes;
        const int64_t from = std::max(position, start), to = std::min(end, start + CacheBlockBytes);
        std::memcpy(b->Bytes + (from - start), in + (from - position), static_cast<size_t>(to - from));
    }
}

} // namespace

struct TAppendBuffer {
    std::unique_ptr<uint8_t[]> Bytes;
    uint32_t Capacity = 0;
    uint32_t Used = 0;
    int64_t Start = 0;   // file position of Bytes[0]
    int64_t FileEnd = 0; // the file's size as written so far: only writes from there on are collected
    // Writing the buffer failed: the file is refused with this status until it is closed.
    bool Broken = false;
    int32_t BrokenStatus = 0;
    int32_t BrokenOsError = 0;
};

namespace {

// The one file whose buffer holds bytes: a write to any other file writes them first, so there is
// never a second one.
TEngineFile* Pending = nullptr;

bool RefuseBroken(const TAppendBuffer& a) {
    LastFileFunction = FnWrite;
    LastFileOsError = a.BrokenOsError;
    DbOk = false;
    DbError = a.BrokenStatus;
    RecordFirstFailure();
    return false;
}

bool WriteCollected(TEngineFile& file) {
    TAppendBuffer* a = file.Appends;
    if (a == nullptr)
        return true;
    if (a->Broken)
        return RefuseBroken(*a);
    if (a->Used == 0)
        return true;
    uint32_t done = 0;
    const bool ok = OsWriteAt(file.Handle, a->Start, a->Bytes.get(), a->Used, done);
    WriteIntoCache(file, a->Start, a->Bytes.get(), a->Used, ok, true);
    a->FileEnd = std::max(a->FileEnd, a->Start + done);
    a->Used = 0;
    if (Pending == &file)
        Pending = nullptr;
    if (ok)
        return true;
    Failed(FnWrite, TOpKind::Write);
    a->Broken = true;
    a->BrokenStatus = DbError;
    a->BrokenOsError = LastFileOsError;
    return false;
}

// Before a write to file (nullptr: before creating, opening, renaming or deleting a file).
bool WritePendingOfOthers(const TEngineFile* file) {
    return Pending == nullptr || Pending == file || WriteCollected(*Pending);
}

void FreeAppends(TEngineFile& file) {
    if (Pending == &file)
        Pending = nullptr;
    delete file.Appends;
    file.Appends = nullptr;
}

// Before a use of the file that has to find the collected bytes in it.
bool WriteOwnCollected(TEngineFile& file) { return file.Appends == nullptr || WriteCollected(file); }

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
    if (!WritePendingOfOthers(nullptr) || !WriteOwnCollected(file))
        return false;
    FreeAppends(file);
    ForgetCachedBlocks(file);
    file.Position = 0;
    if (!OsCreateFile(file.Path, file.Handle))
        return Failed(FnOpen, TOpKind::Create);
    return true;
}

bool FileOpen(TEngineFile& file, bool /*shared*/, bool readOnly) {
    // Every engine file is opened exclusively; the shared variant is never asked for.
    if (!WritePendingOfOthers(nullptr) || !WriteOwnCollected(file))
        return false;
    FreeAppends(file);
    ForgetCachedBlocks(file);
    file.Position = 0;
    if (!OsOpenFile(file.Path, readOnly, file.Handle))
        return Failed(FnOpen, TOpKind::Open);
    return true;
}

bool FileClose(TEngineFile& file) {
    // Collected bytes that cannot be written are reported; the file is closed all the same.
    const bool written = WriteOwnCollected(file);
    TDbSavedStatus failure;
    SaveDbStatus(failure);
    FreeAppends(file);
    ForgetCachedBlocks(file);
    int32_t h = file.Handle;
    if (!OsCloseFile(h))
        return Failed(FnClose, TOpKind::Close);
    file.Handle = -1;
    if (!written) {
        RestoreDbStatus(failure);
        return false;
    }
    return true;
}

bool FileDelete(TEngineFile& file) {
    if (!WritePendingOfOthers(nullptr))
        return false;
    if (!OsDeleteFile(file.Path))
        return Failed(FnDelete, TOpKind::DeleteRename);
    return true;
}

bool FileRename(TEngineFile& file, const std::string& newName) {
    if (!WritePendingOfOthers(nullptr))
        return false;
    if (!OsRenameFile(file.Path, newName))
        return Failed(FnRename, TOpKind::DeleteRename);
    file.Path = newName;
    return true;
}

bool FileFlush(TEngineFile& file) {
    if (!WriteOwnCollected(file))
        return false;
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

bool FileSyncName(TEngineFile& file) {
    if (!OsSyncDirectoryOf(file.Path))
        return Failed(FnFlush, TOpKind::Handle);
    return true;
}

int64_t FileSize(TEngineFile& file) {
    if (!WriteOwnCollected(file))
        return -1;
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
    if (const TAppendBuffer* a = file.Appends) {
        // Reads below the collected bytes (the records added before) need not wait for them.
        if (a->Broken || (a->Used > 0 && file.Position + count > a->Start && file.Position < a->Start + a->Used))
            if (!WriteCollected(file))
                return false;
    }
    uint32_t done = 0;
    if (CacheServes(file, count) ? !ReadThroughCache(file, buffer, count, done)
                                 : !OsReadAt(file.Handle, file.Position, buffer, count, done))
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
    if (!WritePendingOfOthers(&file))
        return false;
    if (TAppendBuffer* a = file.Appends) {
        if (a->Used > 0 && (file.Position != a->Start + a->Used || count > a->Capacity - a->Used))
            if (!WriteCollected(file))
                return false;
        if (a->Broken)
            return RefuseBroken(*a);
        // Only appends wait; a change of bytes already in the file (a header, a mark) goes at once.
        if ((a->Used > 0 || file.Position >= a->FileEnd) && count <= a->Capacity) {
            if (a->Used == 0) {
                a->Start = file.Position;
                Pending = &file;
            }
            std::memcpy(a->Bytes.get() + a->Used, buffer, count);
            a->Used += count;
            file.Position += count;
            return true;
        }
    }
    uint32_t done = 0;
    const bool ok = OsWriteAt(file.Handle, file.Position, buffer, count, done);
    WriteIntoCache(file, file.Position, buffer, count, ok);
    file.Position += done;
    if (file.Appends != nullptr)
        file.Appends->FileEnd = std::max(file.Appends->FileEnd, file.Position);
    if (!ok)
        return Failed(FnWrite, TOpKind::Write);
    return true;
}

bool FileWriteAt(TEngineFile& file, int64_t position, uint32_t count, const void* buffer) {
    if (!FileSeek(file, position))
        return false;
    return FileWriteNext(file, buffer, count);
}

bool FileTruncateHere(TEngineFile& file) {
    if (!WritePendingOfOthers(&file) || !WriteOwnCollected(file))
        return false;
    if (file.CacheOwner != 0)
        Cache.DropFrom(file.CacheOwner, file.Position);
    if (file.Appends != nullptr)
        file.Appends->FileEnd = file.Position;
    if (!OsTruncateFile(file.Handle, file.Position))
        return Failed(FnTruncate, TOpKind::Handle);
    return true;
}

bool FileBufferAppends(TEngineFile& file, uint32_t bytes) {
    if (bytes == 0) {
        const bool written = WriteOwnCollected(file);
        FreeAppends(file);
        return written;
    }
    int64_t size = 0;
    if (file.Appends != nullptr || file.Handle < 0 || !OsFileSize(file.Handle, size))
        return true;
    // Collecting only saves system calls: without the memory the writes go to the file one by one.
    auto* a = new (std::nothrow) TAppendBuffer;
    if (a == nullptr)
        return true;
    a->FileEnd = size;
    a->Bytes.reset(new (std::nothrow) uint8_t[bytes]);
    if (a->Bytes == nullptr) {
        delete a;
        return true;
    }
    a->Capacity = bytes;
    file.Appends = a;
    return true;
}

bool FileWriteAppends(TEngineFile& file) { return WriteOwnCollected(file); }

void FileUseReadCache(TEngineFile& file) {
    ForgetCachedBlocks(file);
    file.CacheOwner = ++LastCacheOwner;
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
    if (!WritePendingOfOthers(nullptr))
        return false;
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
