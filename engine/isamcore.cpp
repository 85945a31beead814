// Engine lifecycle, fileblocks (create, open with journal replay, flush, close, erase) and the fixed
// records with their free chain.
#include "engine/isamint.h"

#include "engine/dbwrites.h"
#include "platform/os/osentry.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>

TEngineProgressHook EngineProgressHook;

namespace {

bool Started = false;
bool ExitHandlerInstalled = false;
std::vector<TFileBlock*> OpenList;
// The fileblock last found in the open list: most calls name the same one as the call before.
const TFileBlock* LastFound = nullptr;

// Runs the exit check when an operation leaves, whichever way it leaves.
struct TFrame {
    TFileBlock* Fb;
    ~TFrame() { EngineExitCheck(Fb); }
};

void RemoveFromOpenList(TFileBlock* fb) {
    if (LastFound == fb)
        LastFound = nullptr;
    auto it = std::find(OpenList.begin(), OpenList.end(), fb);
    if (it != OpenList.end())
        OpenList.erase(it);
}

void CloseQuietly(TEngineFile& f) {
    if (f.Handle >= 0) {
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        FileClose(f);
        RestoreDbStatus(saved);
        f.Handle = -1;
    }
}

void DeleteQuietly(const std::string& path) {
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    TEngineFile f;
    f.Path = path;
    FileDelete(f);
    RestoreDbStatus(saved);
}

// Undoes a failed open after the fileblock was allocated; the status stays that of the failure.
bool AbandonOpen(TFileBlock*& fb) {
    DiscardFileBlockPages(fb);
    CloseQuietly(fb->Index);
    CloseQuietly(fb->Data);
    CloseQuietly(fb->Journal);
    RemoveFromOpenList(fb);
    delete fb;
    fb = nullptr;
    return false;
}

bool RecountRows(TFileBlock* fb) {
    fb->Rows = 0;
    for (int k = 1; k <= fb->KeyCount; ++k)
        fb->Rows = std::max(fb->Rows, fb->Desc[k].InUse);
    return true;
}

bool WriteDirtyKeyHeaders(TFileBlock* fb) {
    for (int k = 1; k <= fb->KeyCount; ++k) {
        if (fb->Desc[k].Dirty) {
            if (!WriteKeyHeader(fb, k))
                return false;
            fb->Desc[k].Dirty = false;
        }
    }
    return true;
}

bool LoadKeyHeader(THeaderDesc& d, const TKeyHeader& h) {
    int m = h.ItemsPerPage == 0 ? MaxItemsPerPage : h.ItemsPerPage;
    if (m > MaxItemsPerPage)
        return SetStatus(EsTooManyItems);
    int64_t body = static_cast<int64_t>(h.PageSize) - IndexPageOverhead;
    if (body % m != 0)
        return SetStatus(EsBadPageSize);
    int64_t keyLength = body / m - IndexItemOverhead;
    if (keyLength < 1 || keyLength > MaxKeyLength)
        return SetStatus(EsBadIndexKeyLength);
    d.FirstFree = h.FirstFree;
    d.FreeCount = h.FreeCount;
    d.InUse = h.InUse;
    d.SlotSize = h.PageSize;
    d.Root = h.Root;
    d.Duplicates = h.Duplicates;
    d.EntryCount = h.EntryCount;
    d.ItemsPerPage = static_cast<uint16_t>(m);
    d.KeyLength = static_cast<uint8_t>(keyLength);
    d.Depth = 0;
    d.Valid = false;
    d.Dirty = false;
    d.TookFromFree = false;
    return true;
}

void ExitClose() {
    if (Started)
        EngineStop();
}

} // namespace

bool SetStatus(int32_t code) {
    DbOk = false;
    DbError = code;
    return false;
}

bool IsOpenFileBlock(const TFileBlock* fb) {
    if (fb != nullptr && fb == LastFound)
        return true;
    if (std::find(OpenList.begin(), OpenList.end(), fb) == OpenList.end())
        return false;
    LastFound = fb;
    return true;
}

bool EngineEntryCheck(TFileBlock* fb, bool needsFileBlock, bool writes, int keyNr) {
    ResetDbStatus();
    if (!Started)
        return SetStatus(EsNotStarted);
    if (!needsFileBlock)
        return true;
    // Only pointers of the open list are looked at, so a stale pointer is refused without reading it.
    if (fb == nullptr || !IsOpenFileBlock(fb) || fb->Signature != FileBlockSignature)
        return SetStatus(EsNotAFileBlock);
    if (writes && fb->ReadOnly)
        return SetStatus(EsReadOnly);
    if (keyNr >= 0 && (keyNr < 1 || keyNr > fb->KeyCount))
        return SetStatus(EsBadKeyNumber);
    return true;
}

void EngineExitCheck(TFileBlock* fb) {
    if (Started && DbError != EsNotAFileBlock && fb != nullptr && IsOpenFileBlock(fb) && fb->ReadOnly &&
        DbError == EsOsFailure)
        DbError = EsReadOnlyOsFailure;
}

int32_t EngineStart(int32_t /*reserved*/, int32_t pageBuffers) {
    ResetDbStatus();
    if (Started)
        return SetStatus(EsAlreadyStarted), 0;
    if (pageBuffers < MinPageBuffers)
        return SetStatus(EsTooFewBuffers), 0;
    OpenList.clear();
    LastFound = nullptr;
    EngineProgressHook = nullptr;
    int32_t allocated = 0;
    if (!PoolCreate(pageBuffers, allocated) || allocated < MinPageBuffers) {
        PoolFree();
        return SetStatus(EsFewBuffersAllocated), 0;
    }
    Started = true;
    if (!ExitHandlerInstalled) {
        ExitHandlerInstalled = true;
        std::atexit(ExitClose);
    }
    return allocated;
}

bool EngineStop() {
    ResetDbStatus();
    if (!Started)
        return SetStatus(EsNotStarted);
    TDbSavedStatus first;
    bool failed = false;
    std::vector<TFileBlock*> list = OpenList;
    for (TFileBlock* fb : list) {
        TFileBlock* p = fb;
        ResetDbStatus();
        if (!CloseFileBlockInner(p) && !failed) {
            failed = true;
            SaveDbStatus(first);
        }
    }
    if (failed) {
        RestoreDbStatus(first);
        return false;
    }
    ResetDbStatus();
    Started = false;
    PoolFree();
    EngineFreeSectionBuffer();
    return true;
}

bool EngineStarted() { return Started; }

bool WriteDataHeader(TFileBlock* fb, uint8_t inUseFlag) {
    const THeaderDesc& d = fb->Desc[0];
    TDataHeader h{d.FirstFree, d.FreeCount, d.InUse, d.SlotSize, fb->KeyCount, inUseFlag};
    uint8_t bytes[sizeof h + 2];
    std::memcpy(bytes, &h, sizeof h);
    std::memcpy(bytes + sizeof h, &fb->Generation, 2);
    return FileWriteAt(fb->Data, 0, HasDataStamp(d.SlotSize) ? sizeof bytes : sizeof h, bytes);
}

bool HasDataStamp(int32_t slotLength) { return slotLength >= DataStampOffset + 2; }

bool HasIndexStamp(const TFileBlock* fb) {
    return fb->KeyCount > 0 && fb->Desc[1].SlotSize >= IndexStampOffset + static_cast<int32_t>(sizeof(TIndexStamp));
}

uint32_t IndexStampCheck(const TIndexStamp& st) {
    const auto* p = reinterpret_cast<const uint8_t*>(&st);
    uint32_t sum = 0x5A17;
    for (size_t i = 0; i < offsetof(TIndexStamp, Check); ++i)
        sum = sum * 31 + p[i];
    return sum;
}

TIndexStamp MakeIndexStamp(const TFileBlock* fb, bool complete) {
    const THeaderDesc& d = fb->Desc[0];
    TIndexStamp st{{'Q', 'v', 'I', 'x'}, IndexFormatVersion, static_cast<uint8_t>(complete ? 1 : 0),
                   fb->Generation, d.FirstFree, d.FreeCount, d.InUse, 0};
    st.Check = IndexStampCheck(st);
    return st;
}

bool WriteIndexStamp(TFileBlock* fb) {
    if (!HasIndexStamp(fb))
        return true;
    TIndexStamp st = MakeIndexStamp(fb, !fb->IndexIncomplete);
    return FileWriteAt(fb->Index, IndexStampOffset, sizeof st, &st);
}

bool EngineMarkIndexIncomplete(TFileBlock* fb) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    if (!HasIndexStamp(fb))
        return false;
    if (fb->IndexIncomplete)
        return true;
    fb->IndexIncomplete = true;
    if (!WriteIndexStamp(fb) || !FileFlush(fb->Index)) {
        // The flag stays: a later close still writes the stamp incomplete.
        return false;
    }
    return true;
}

namespace {

constexpr uint32_t DefaultAppendBufferBytes = 256 * 1024;
uint32_t AppendBufferBytes = DefaultAppendBufferBytes;

} // namespace

void SetEngineAppendBufferBytes(uint32_t bytes) {
    AppendBufferBytes = bytes == 0 ? DefaultAppendBufferBytes : bytes;
}

bool EngineBufferAppends(TFileBlock* fb) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    return FileBufferAppends(fb->Data, AppendBufferBytes);
}

bool WriteKeyHeader(TFileBlock* fb, int keyNr) {
    const THeaderDesc& d = fb->Desc[keyNr];
    TKeyHeader h{d.FirstFree, d.FreeCount, d.InUse, d.SlotSize, d.Root, d.Duplicates, 0, d.EntryCount,
                 d.ItemsPerPage};
    return FileWriteAt(fb->Index, d.Offset, sizeof h, &h);
}

int64_t PagePosition(const TFileBlock* fb, int keyNr, int32_t page) {
    return static_cast<int64_t>(page) * fb->RowWidth + fb->Desc[keyNr].Offset;
}

bool MarkInUse(TFileBlock* fb) {
    fb->Unsettled = true;
    if (fb->InUseWritten)
        return true;
    // Durable before the first change in place, and set until the close: whatever part of the later
    // writes a power cut keeps, the next open finds the mark and rebuilds from the data file.
    // A copy of the index taken before this change no longer matches once the change is written. The
    // new generation goes to disk with the mark, so that a journal of this session names the data
    // file as it is on disk, and the files of an earlier session never take it.
    const uint16_t generation = fb->Generation + 1;
    uint8_t mark[3] = {1, static_cast<uint8_t>(generation & 0xFF), static_cast<uint8_t>(generation >> 8)};
    if (!FileWriteAt(fb->Data, 20, HasDataStamp(fb->Desc[0].SlotSize) ? 3 : 1, mark) || !FileFlush(fb->Data))
        return false;
    fb->InUseWritten = true;
    fb->Generation = generation;
    return true;
}

bool AllocateSlot(TFileBlock* fb, int keyNr, int32_t& number, bool zeroFill) {
    THeaderDesc& d = fb->Desc[keyNr];
    d.Dirty = true;
    if (d.FirstFree == -1) {
        if (d.InUse < 0 || d.InUse == INT32_MAX)
            return SetStatus(EsFreeChainDamaged);
        d.InUse++;
        number = d.InUse;
        d.TookFromFree = false;
        if (keyNr > 0 && number > fb->Rows) {
            if (zeroFill &&
                !FileZeroFill(fb->Index, static_cast<int64_t>(fb->Rows + 1) * fb->RowWidth, fb->RowWidth)) {
                d.InUse--;
                return false;
            }
            fb->Rows++;
        }
        return true;
    }
    int32_t f = d.FirstFree;
    if (f < 1 || f > d.InUse)
        return SetStatus(EsFreeChainDamaged);
    int32_t link = 0;
    bool read = keyNr == 0 ? FileReadAt(fb->Data, static_cast<int64_t>(f) * d.SlotSize, 4, &link)
                           : FileReadAt(fb->Index, PagePosition(fb, keyNr, f), 4, &link);
    if (!read)
        return false;
    if (link != -1 && (link < 1 || link > d.InUse || link == f))
        return SetStatus(EsFreeChainDamaged);
    d.FirstFree = link;
    d.FreeCount = Wrapped(int64_t(d.FreeCount) - 1);
    d.TookFromFree = true;
    if (keyNr == 0 && fb->FreshFrees > 0)
        fb->FreshFrees--;
    number = f;
    return true;
}

bool FreeSlot(TFileBlock* fb, int keyNr, int32_t number) {
    THeaderDesc& d = fb->Desc[keyNr];
    int32_t link = d.FirstFree;
    bool ok = keyNr == 0 ? FileWriteAt(fb->Data, static_cast<int64_t>(number) * d.SlotSize, 4, &link)
                         : FileWriteAt(fb->Index, PagePosition(fb, keyNr, number), 4, &link);
    if (!ok)
        return false;
    d.FirstFree = number;
    d.FreeCount = Wrapped(int64_t(d.FreeCount) + 1);
    d.Dirty = true;
    if (keyNr == 0)
        fb->FreshFrees++;
    return true;
}

bool CreateFileBlockInner(const std::string& dataName, const std::string& indexName, int32_t recordLength,
                          int keyCount, const TEngineKeyDef* keyTable, const std::string& dataExtension) {
    TEngineFile data, index, journal;
    data.Path = ForceExtension(dataName, dataExtension);
    index.Path = ForceExtension(indexName, "IX");
    journal.Path = ForceExtension(dataName, "DIA");
    // Checked before anything is touched, so a refused create leaves an existing fileblock alone.
    for (int k = 0; k < keyCount; ++k)
        if (keyTable == nullptr || keyTable[k].KeyLength == 0 || keyTable[k].KeyLength > MaxKeyLength)
            return SetStatus(EsBadKeyLength);
    // A scratch copy of the data without keys leaves the file's index and journal alone: they stay
    // the file's own until the copy is whole.
    if (keyCount > 0 || dataExtension == "DAT") {
        DeleteQuietly(index.Path);
        DeleteQuietly(journal.Path);
    }
    DeleteQuietly(data.Path);
    ResetDbStatus();

    bool dataCreated = false, indexCreated = false;
    auto fail = [&]() {
        CloseQuietly(data);
        CloseQuietly(index);
        if (dataCreated)
            DeleteQuietly(data.Path);
        if (indexCreated)
            DeleteQuietly(index.Path);
        return false;
    };
    if (!FileCreate(data))
        return fail();
    dataCreated = true;
    TDataHeader h{-1, 0, 0, recordLength, keyCount, 0};
    if (!FileZeroFill(data, 0, recordLength) || !FileWriteAt(data, 0, sizeof h, &h) || !FileClose(data))
        return fail();
    if (keyCount > 0) {
        if (!FileCreate(index))
            return fail();
        indexCreated = true;
        int32_t width = 0;
        std::vector<TKeyHeader> headers;
        std::vector<int32_t> offsets;
        for (int k = 0; k < keyCount; ++k) {
            int32_t pageSize = PageSizeFor(keyTable[k].KeyLength, MaxItemsPerPage);
            headers.push_back(TKeyHeader{-1, 0, 0, pageSize, 0, keyTable[k].Duplicates ? uint8_t(1) : uint8_t(0), 0,
                                         0, MaxItemsPerPage});
            offsets.push_back(width);
            width += pageSize;
        }
        if (!FileZeroFill(index, 0, width))
            return fail();
        for (int k = 0; k < keyCount; ++k)
            if (!FileWriteAt(index, offsets[k], sizeof(TKeyHeader), &headers[k]))
                return fail();
        // An empty index matches an empty data file; one made for a reindex is complete only when
        // the reindex has closed it.
        if (headers[0].PageSize >= IndexStampOffset + static_cast<int32_t>(sizeof(TIndexStamp))) {
            TFileBlock empty;
            empty.Desc.resize(1);
            empty.Desc[0].FirstFree = -1;
            TIndexStamp st = MakeIndexStamp(&empty, dataExtension == "DAT");
            if (!FileWriteAt(index, IndexStampOffset, sizeof st, &st))
                return fail();
        }
        if (!FileClose(index))
            return fail();
    }
    return true;
}

bool EngineCreateFileBlock(const std::string& name, int32_t recordLength, int keyCount,
                           const TEngineKeyDef* keyTable) {
    TFrame frame{nullptr};
    if (!EngineEntryCheck(nullptr, false, false, -1))
        return false;
    if (recordLength < MinSlotLength)
        SetStatus(EsRecordTooShort);
    if (keyCount > MaxKeys || keyCount < 0)
        SetStatus(EsTooManyKeys);
    if (!DbOk)
        return false;
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    return CreateFileBlockInner(dataName, indexName, recordLength, keyCount, keyTable, "DAT");
}

namespace {

// Reads the generation and, when asked, refuses (10010, which leads to a rebuild) an index that was
// not written together with the data file as it is now: an older copy, a half-built index, or one
// whose keys were built by an earlier version.
bool LoadStamps(TFileBlock* fb, const TDataHeader& h, bool check) {
    bool hasDataGen = HasDataStamp(h.SlotLength);
    uint16_t dataGen = 0;
    if (hasDataGen && !FileReadAt(fb->Data, DataStampOffset, 2, &dataGen))
        return false;
    fb->Generation = dataGen;
    if (!HasIndexStamp(fb))
        return true;
    TIndexStamp st{};
    if (!FileReadAt(fb->Index, IndexStampOffset, sizeof st, &st))
        return false;
    bool valid = std::memcmp(st.Magic, "QvIx", 4) == 0 && st.Check == IndexStampCheck(st);
    if (valid && !hasDataGen)
        fb->Generation = st.Generation;
    if (!check)
        return true;
    bool matches = valid && st.Version == IndexFormatVersion && st.Complete == 1 &&
                   st.DataFirstFree == h.FirstFree && st.DataFreeCount == h.FreeCount && st.DataInUse == h.InUse &&
                   (!hasDataGen || st.Generation == dataGen);
    if (!matches)
        return SetStatus(EsFileInUse);
    return true;
}

} // namespace

namespace {
bool RenameJournalAside(const std::string& from, std::string& to);
bool MarkRebuildAfterSetAside(TFileBlock* fb, const std::string& journalPath, const std::string& to);
} // namespace

bool OpenFileBlockInner(TFileBlock*& fb, const std::string& name, bool readOnly, bool checkStamp,
                        const std::string& dataExtension) {
    fb = nullptr;
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);

    TEngineFile journal;
    journal.Path = ForceExtension(dataName, "DIA");
    bool hasJournal = true;
    // A folder or a link in the journal's place holds no journal of ours (a link could even name the
    // data file itself): it is set aside like any journal that does not belong to the file.
    const bool strayJournal = OsIsOtherThanFile(journal.Path);
    if (strayJournal) {
        hasJournal = false;
    } else if (!FileOpen(journal, false, readOnly)) {
        if (DbError != EsFileNotFound)
            return false;
        ResetDbStatus();
        hasJournal = false;
    }

    fb = new (std::nothrow) TFileBlock;
    if (fb == nullptr) {
        CloseQuietly(journal);
        return SetStatus(EsNoOpenMemory);
    }
    fb->Journal = journal;
    fb->ReadOnly = readOnly;
    fb->Data.Path = ForceExtension(dataName, dataExtension);
    if (!FileOpen(fb->Data, false, readOnly))
        return AbandonOpen(fb);
    // A rewrite cut short is completed before anything reads the data file, the rebuild included; a
    // journal that does not belong to the file is set aside instead.
    if (hasJournal && !SettleDataJournal(fb, readOnly, hasJournal))
        return AbandonOpen(fb);
    if (strayJournal && !readOnly) {
        const std::string stray = OsResolveFileName(journal.Path);
        std::string to;
        if (!RenameJournalAside(stray, to) || !MarkRebuildAfterSetAside(fb, stray, to))
            return AbandonOpen(fb);
    }
    FileUseReadCache(fb->Data);
    TDataHeader h;
    if (!FileReadAt(fb->Data, 0, sizeof h, &h))
        return AbandonOpen(fb);
    int keyCount = h.KeyCount & 0xFF;
    if (keyCount > MaxKeys) {
        SetStatus(EsHeaderTooManyKeys);
        return AbandonOpen(fb);
    }
    // A slot length no record can have means the header is not a data header at all.
    if (h.SlotLength < MinSlotLength || h.SlotLength > MaxFixedRecordLength) {
        SetStatus(EsHeaderMismatch);
        return AbandonOpen(fb);
    }
    // A file shorter than its header claims has lost slots; the rebuild that 10010 leads to repairs it,
    // whereas using the header would write far behind the end of the file.
    int64_t dataSize = FileSize(fb->Data);
    if (dataSize < 0)
        return AbandonOpen(fb);
    if (h.InUse < 0 || dataSize < (static_cast<int64_t>(h.InUse) + 1) * h.SlotLength) {
        SetStatus(EsFileInUse);
        return AbandonOpen(fb);
    }
    fb->KeyCount = keyCount;
    fb->Desc.resize(keyCount + 1);
    THeaderDesc& d0 = fb->Desc[0];
    d0.FirstFree = h.FirstFree;
    d0.FreeCount = h.FreeCount;
    d0.InUse = h.InUse;
    d0.SlotSize = h.SlotLength;

    if (keyCount > 0) {
        fb->Index.Path = ForceExtension(indexName, "IX");
        if (!FileOpen(fb->Index, false, readOnly)) {
            DbError = DbError == EsTooManyOpenFiles ? EsTooManyOpenFiles : EsFileInUse;
            return AbandonOpen(fb);
        }
        int32_t width = 0;
        for (int k = 1; k <= keyCount; ++k) {
            TKeyHeader kh;
            if (!FileReadAt(fb->Index, width, sizeof kh, &kh)) {
                // An index cut short before its headers (a writer killed while making it anew) is
                // rebuilt from the data file like any other that does not fit it.
                if (DbError == EsShortRead)
                    SetStatus(EsFileInUse);
                return AbandonOpen(fb);
            }
            THeaderDesc& d = fb->Desc[k];
            if (!LoadKeyHeader(d, kh))
                return AbandonOpen(fb);
            d.Offset = width;
            width += d.SlotSize;
        }
        fb->RowWidth = width;
        RecountRows(fb);
        int64_t indexSize = FileSize(fb->Index);
        if (indexSize < 0)
            return AbandonOpen(fb);
        for (int k = 1; k <= keyCount; ++k)
            if (fb->Desc[k].InUse < 0)
                fb->Rows = -1;
        if (fb->Rows < 0 || indexSize < (static_cast<int64_t>(fb->Rows) + 1) * width) {
            SetStatus(EsFileInUse);
            return AbandonOpen(fb);
        }
    }
    if (h.InUseFlag != 0) {
        SetStatus(EsFileInUse);
        return AbandonOpen(fb);
    }
    if (!LoadStamps(fb, h, checkStamp))
        return AbandonOpen(fb);
    fb->InUseWritten = false;
    OpenList.push_back(fb);

    if (hasJournal) {
        if (!FileClose(fb->Journal))
            return AbandonOpen(fb);
        if (!readOnly && !FileDelete(fb->Journal))
            return AbandonOpen(fb);
    }
    fb->Signature = FileBlockSignature;
    return true;
}

bool EngineOpenFileBlock(TFileBlock*& fb, const std::string& name, bool readOnly, bool forceReadOnly,
                         bool /*journaled*/, bool /*shared*/) {
    // Files are always opened exclusively, and no fileblock is ever journaled.
    TFrame frame{nullptr};
    fb = nullptr;
    if (!EngineEntryCheck(nullptr, false, false, -1))
        return false;
    return OpenFileBlockInner(fb, name, readOnly || forceReadOnly);
}

bool CloseFileBlockInner(TFileBlock*& fb) {
    // Collected appends go first. When they cannot be written, nothing may be written after them: the
    // file is closed as it is, its in-use mark on disk makes the next open rebuild it, and the close
    // reports the loss.
    if (!fb->ReadOnly && FileWriteAppends(fb->Data)) {
        // The clean header vouches for both files: the records (the held main sections among them, and
        // the chains freed after them) are durable first, the index pages before the stamp that says
        // they are current.
        if (!SettleHeldChanges(fb))
            return false;
        if (fb->InUseWritten) {
            if (fb->KeyCount > 0 && (!FlushFileBlockPages(fb, true) || !WriteDirtyKeyHeaders(fb) ||
                                     !FileFlush(fb->Index) || !WriteIndexStamp(fb) || !FileFlush(fb->Index)))
                return false;
            if (!FileFlush(fb->Data) || !WriteDataHeader(fb, 0) || !FileFlush(fb->Data))
                return false;
        } else {
            if (fb->KeyCount > 0 &&
                (!FlushFileBlockPages(fb, true) || !WriteDirtyKeyHeaders(fb) || !WriteIndexStamp(fb)))
                return false;
            if (!WriteDataHeader(fb, 0))
                return false;
        }
    }
    DiscardFileBlockPages(fb);
    bool ok = true;
    if (fb->Journal.Handle >= 0) {
        // The journal of in-place changes goes once it is empty; one a failure left full is replayed at
        // the next open.
        const bool empty = FileSize(fb->Journal) <= 1;
        if (!FileClose(fb->Journal) || (empty && !FileDelete(fb->Journal)))
            ok = false;
    }
    if (fb->Index.Handle >= 0 && !FileClose(fb->Index))
        ok = false;
    if (fb->Data.Handle >= 0 && !FileClose(fb->Data))
        ok = false;
    fb->Signature = 0;
    RemoveFromOpenList(fb);
    delete fb;
    fb = nullptr;
    if (!ok)
        return SetStatus(EsCloseFailed);
    return true;
}

bool EngineCloseFileBlock(TFileBlock*& fb) {
    if (!EngineEntryCheck(fb, true, false, -1)) {
        EngineExitCheck(fb);
        return false;
    }
    bool readOnly = fb->ReadOnly;
    bool ok = CloseFileBlockInner(fb);
    if (fb != nullptr)
        EngineExitCheck(fb);
    else if (readOnly && DbError == EsOsFailure)
        DbError = EsReadOnlyOsFailure;
    return ok;
}

void EngineAbandonFileBlock(TFileBlock*& fb) {
    if (fb == nullptr || !IsOpenFileBlock(fb) || fb->Signature != FileBlockSignature)
        return;
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    AbandonOpen(fb);
    RestoreDbStatus(saved);
}

bool CloseOrAbandonFileBlock(TFileBlock*& fb) {
    if (CloseFileBlockInner(fb))
        return true;
    EngineAbandonFileBlock(fb);
    return false;
}

bool EngineFlushFileBlock(TFileBlock* fb) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return false;
    if (fb->ReadOnly)
        return true;
    if (!CommitHeldMains(fb))
        return false;
    // The index is not synced here: while the mark stays set a start after a cut rebuilds it, so a
    // flush needs the data file's sync alone.
    if (fb->InUseWritten && (!FlushFileBlockPages(fb, false) || !WriteDirtyKeyHeaders(fb)))
        return false;
    if (!WriteDataHeader(fb, fb->InUseWritten ? 1 : 0) || !FileFlush(fb->Data))
        return false;
    fb->FreshFrees = 0;
    // The chains freed now only give back room: a cut before the next flush loses that room to the
    // rebuild, no record.
    ApplyDeferredFrees(fb);
    fb->Unsettled = false;
    return true;
}

bool EngineHoldsChanges(const TFileBlock* fb) {
    return fb != nullptr && IsOpenFileBlock(fb) && fb->Signature == FileBlockSignature && !fb->ReadOnly &&
           fb->Unsettled;
}

bool EngineSetDurableWrites(TFileBlock* fb, bool durable) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return false;
    // A durable rewrite reads the main section from the file: none may be held from before.
    if (durable && !fb->ReadOnly && !CommitHeldMains(fb))
        return false;
    fb->Durable = durable;
    return true;
}

bool ApplyDeferredFrees(TFileBlock* fb) {
    std::vector<int32_t> chains;
    chains.swap(fb->DeferredChains);
    // From the highest chain down: their sections come out in reverse order of the file, read through
    // windows that hold many of them, and the free list hands them out again from the lowest on.
    std::sort(chains.begin(), chains.end(), std::greater<>());
    // A chain that cannot be freed is only lost room: the next rebuild leaves it out.
    if (!chains.empty() && !FreeVarChainsInner(fb, chains))
        ForgoLostRoom(fb->Data.Path);
    return true;
}

void ForgoLostRoom(const std::string& path) {
    // A disk that had no room is still told.
    if (DbFailedForLackOfRoom(DbError) || LastFileOsError == static_cast<int32_t>(OsErrDiskFull))
        NoteDbNoRoomAt(path);
    ResetDbStatus();
}

bool EngineEraseFileBlock(const std::string& name) {
    TFrame frame{nullptr};
    if (!EngineEntryCheck(nullptr, false, false, -1))
        return false;
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    TEngineFile f;
    f.Path = ForceExtension(indexName, "IX");
    FileDelete(f);
    ResetDbStatus();
    f.Path = ForceExtension(dataName, "DIA");
    FileDelete(f);
    ResetDbStatus();
    f.Path = ForceExtension(dataName, "DAT");
    return FileDelete(f);
}

int EngineKeyCount(TFileBlock* fb) {
    TFrame frame{fb};
    return EngineEntryCheck(fb, true, false, -1) ? fb->KeyCount : 0;
}

int EngineKeyLength(TFileBlock* fb, int keyNr) {
    TFrame frame{fb};
    return EngineEntryCheck(fb, true, false, keyNr) ? fb->Desc[keyNr].KeyLength : 0;
}

bool EngineKeyDuplicates(TFileBlock* fb, int keyNr) {
    TFrame frame{fb};
    return EngineEntryCheck(fb, true, false, keyNr) && fb->Desc[keyNr].Duplicates != 0;
}

bool EngineIsReadOnly(TFileBlock* fb) {
    TFrame frame{fb};
    return EngineEntryCheck(fb, true, false, -1) && fb->ReadOnly;
}

// ---- fixed records ----

bool AddRecordInner(TFileBlock* fb, int32_t& ref, const void* record) {
    if (!MarkInUse(fb))
        return false;
    THeaderDesc& d = fb->Desc[0];
    int32_t n = 0;
    if (!AllocateSlot(fb, 0, n))
        return false;
    if (!FileWriteAt(fb->Data, static_cast<int64_t>(n) * d.SlotSize, d.SlotSize, record)) {
        // Give the number back so the chain and the counters stay as they were.
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        if (d.TookFromFree) {
            int32_t link = d.FirstFree;
            d.FirstFree = n;
            d.FreeCount = Wrapped(int64_t(d.FreeCount) + 1);
            fb->FreshFrees++;
            FileWriteAt(fb->Data, static_cast<int64_t>(n) * d.SlotSize, 4, &link);
        } else {
            d.InUse--;
        }
        RestoreDbStatus(saved);
        return false;
    }
    ref = n;
    return true;
}

namespace {

// The unit a power cut writes whole or not at all.
constexpr int64_t DiskPageBytes = 4096;

bool CrossesPage(int64_t position, int32_t length) {
    return position / DiskPageBytes != (position + length - 1) / DiskPageBytes;
}

// Emptied to its marker byte, a journal reads as finished.
bool EmptyJournal(TEngineFile& journal) { return FileWriteAt(journal, 1, 0, nullptr) && FileFlush(journal); }

// CRC-32 (the polynomial of zip and PNG) of a journal's tie and records.
constexpr uint32_t JournalCheckSeed = 0xFFFFFFFF;
uint32_t JournalCheck(uint32_t crc, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc;
}

} // namespace

std::vector<uint8_t> ComposeJournal(uint16_t generation, int32_t slotLength, int64_t dataSize,
                                    const std::vector<TInPlaceWrite>& writes) {
    std::vector<uint8_t> journal(1, DataJournalMarker);
    auto append = [&journal](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        journal.insert(journal.end(), b, b + n);
    };
    TJournalTie tie{JournalTieKind, generation, slotLength, dataSize, 0};
    tie.Check = JournalCheck(JournalCheckSeed, &tie, offsetof(TJournalTie, Check));
    append(&tie, sizeof tie);
    for (const TInPlaceWrite& w : writes) {
        TJournalRecordHead head{JournalDataKind, w.Length, w.Position, 0};
        head.Check = JournalCheck(JournalCheck(JournalCheckSeed, &head, offsetof(TJournalRecordHead, Check)),
                                  w.Bytes, w.Length);
        append(&head, sizeof head);
        append(w.Bytes, w.Length);
    }
    append(&JournalEndKind, 2);
    return journal;
}

bool WriteInPlace(TFileBlock* fb, const std::vector<TInPlaceWrite>& writes, bool* dataTouched) {
    bool touched = false;
    if (dataTouched == nullptr)
        dataTouched = &touched;
    *dataTouched = true;
    if (writes.size() == 1 && !CrossesPage(writes[0].Position, writes[0].Length))
        return FileWriteAt(fb->Data, writes[0].Position, writes[0].Length, writes[0].Bytes);
    *dataTouched = false;
    // The journal names the data file as it is on disk: marked in use, with this session's generation.
    if (!MarkInUse(fb))
        return false;
    const int64_t dataSize = FileSize(fb->Data);
    if (dataSize < 0)
        return false;
    const int32_t slot = fb->Desc[0].SlotSize;
    const std::vector<uint8_t> journal =
        ComposeJournal(HasDataStamp(slot) ? fb->Generation : uint16_t(0), slot, dataSize, writes);
    TEngineFile& j = fb->Journal;
    // A journal lost with its directory entry would leave the torn write unmended.
    if (j.Handle < 0 && (!FileCreate(j) || !FileSyncName(j)))
        return false;
    if (!FileWriteAt(j, 0, static_cast<uint32_t>(journal.size()), journal.data()) || !FileFlush(j)) {
        // A journal that may still be replayed counts as the change: the data file may get it.
        TDbSavedStatus failure;
        SaveDbStatus(failure);
        *dataTouched = !EmptyJournal(j);
        RestoreDbStatus(failure);
        return false;
    }
    *dataTouched = true;
    for (const TInPlaceWrite& w : writes)
        if (!FileWriteAt(fb->Data, w.Position, w.Length, w.Bytes))
            return false;
    return FileFlush(fb->Data) && EmptyJournal(j);
}

namespace {

struct TJournalImage {
    int64_t Position;
    std::vector<uint8_t> Bytes;
};

// No change of one call comes near this; a larger file is not read at all.
constexpr int64_t MaxJournalBytes = 16 << 20;

// The images of a journal that is whole and was written for the data file as it is now: its tie
// names the file's slot length, size and generation, every record's check holds, and every record
// lies inside one record slot of the file (never the header's). False for any other journal; nothing
// is written either way.
bool ReadBelongingJournal(TEngineFile& journal, int64_t size, TEngineFile& data, std::vector<TJournalImage>& images) {
    if (size < static_cast<int64_t>(1 + sizeof(TJournalTie) + 2) || size > MaxJournalBytes)
        return false;
    std::vector<uint8_t> j(static_cast<size_t>(size));
    if (!FileReadAt(journal, 0, static_cast<uint32_t>(size), j.data()) || j[0] != DataJournalMarker)
        return false;
    TJournalTie tie{};
    std::memcpy(&tie, j.data() + 1, sizeof tie);
    if (tie.Kind != JournalTieKind || tie.Check != JournalCheck(JournalCheckSeed, &tie, offsetof(TJournalTie, Check)))
        return false;
    const int64_t dataSize = FileSize(data);
    TDataHeader h{};
    if (dataSize != tie.DataSize || dataSize < static_cast<int64_t>(sizeof h) || !FileReadAt(data, 0, sizeof h, &h) ||
        h.SlotLength != tie.SlotLength || h.SlotLength < MinSlotLength)
        return false;
    if (HasDataStamp(h.SlotLength)) {
        uint16_t generation = 0;
        if (!FileReadAt(data, DataStampOffset, 2, &generation) || generation != tie.Generation)
            return false;
    }
    const int64_t slot = h.SlotLength;
    for (int64_t pos = 1 + sizeof tie;;) {
        uint16_t kind = 0;
        if (size - pos < 2)
            return false;
        std::memcpy(&kind, j.data() + pos, 2);
        if (kind == JournalEndKind)
            return pos + 2 == size;
        TJournalRecordHead head{};
        if (kind != JournalDataKind || size - pos < static_cast<int64_t>(sizeof head))
            return false;
        std::memcpy(&head, j.data() + pos, sizeof head);
        pos += sizeof head;
        const int64_t n = head.Length;
        if (n < 1 || n > slot || size - pos < n || head.Position < slot || head.Position > dataSize - n ||
            head.Position / slot != (head.Position + n - 1) / slot)
            return false;
        const uint8_t* bytes = j.data() + pos;
        if (head.Check !=
            JournalCheck(JournalCheck(JournalCheckSeed, &head, offsetof(TJournalRecordHead, Check)), bytes, head.Length))
            return false;
        images.push_back({head.Position, std::vector<uint8_t>(bytes, bytes + n)});
        pos += n;
    }
}

std::map<std::string, std::string> SetAsideJournals;

// Renames what stands at the journal's place to a free name beside it (".bad", ".bad2", ...), so that
// nobody loses what it held; to is the name it got.
bool RenameJournalAside(const std::string& from, std::string& to) {
    for (int n = 1;; ++n) {
        to = from + ".bad" + (n == 1 ? std::string() : std::to_string(n));
        TEngineFile j;
        j.Path = from;
        if (FileRename(j, to))
            return true;
        // Only a name already taken (by a file, a folder or a link) sends the search on.
        TDbSavedStatus failure;
        SaveDbStatus(failure);
        const bool taken = FileExists(to) || OsIsOtherThanFile(to);
        RestoreDbStatus(failure);
        if (!taken)
            return false;
        ResetDbStatus();
    }
}

// Marks the data file in use after its journal was set aside: the open fails with 10010 and the file
// is rebuilt from its records.
bool MarkRebuildAfterSetAside(TFileBlock* fb, const std::string& journalPath, const std::string& to) {
    TEngineFile name;
    name.Path = journalPath;
    if (!FileSyncName(name))
        return false;
    SetAsideJournals[fb->Data.Path] = to;
    const uint8_t inUse = 1;
    const int64_t dataSize = FileSize(fb->Data);
    if (dataSize < 0)
        return false;
    // A file too short for its header is left as it is: the open refuses it by itself.
    return dataSize < static_cast<int64_t>(sizeof(TDataHeader)) ||
           (FileWriteAt(fb->Data, 20, 1, &inUse) && FileFlush(fb->Data));
}

// Renames the journal to a free name beside it, so that nobody loses what it held, and marks the data
// file in use: the open fails with 10010 and the file is rebuilt from its records.
bool SetJournalAside(TFileBlock* fb) {
    ResetDbStatus();
    const std::string from = fb->Journal.Path;
    if (!FileClose(fb->Journal))
        return false;
    std::string to;
    return RenameJournalAside(from, to) && MarkRebuildAfterSetAside(fb, from, to);
}

} // namespace

bool SettleDataJournal(TFileBlock* fb, bool readOnly, bool& hasJournal) {
    const int64_t size = FileSize(fb->Journal);
    if (size < 0)
        return false;
    // Empty or emptied to its marker: a finished journal, deleted by the open.
    if (size <= 1)
        return true;
    if (readOnly)
        return SetStatus(EsJournalReadOnly);
    std::vector<TJournalImage> images;
    const bool belongs = ReadBelongingJournal(fb->Journal, size, fb->Data, images);
    ResetDbStatus();
    if (!belongs) {
        hasJournal = false;
        return SetJournalAside(fb);
    }
    // The index knows nothing of the replayed bytes: the mark makes the open rebuild it, also when a
    // cut comes before the journal is emptied.
    const uint8_t inUse = 1;
    for (const TJournalImage& image : images)
        if (!FileWriteAt(fb->Data, image.Position, static_cast<uint32_t>(image.Bytes.size()), image.Bytes.data()))
            return false;
    if (!FileWriteAt(fb->Data, 20, 1, &inUse) || !FileFlush(fb->Data))
        return false;
    return EmptyJournal(fb->Journal);
}

std::string SetAsideJournalOf(const std::string& dataName) {
    const auto it = SetAsideJournals.find(ForceExtension(dataName, "DAT"));
    return it == SetAsideJournals.end() ? std::string() : it->second;
}

std::string EngineSetAsideJournal(const std::string& name) {
    std::string dataName, indexName;
    SplitFileBlockName(name, dataName, indexName);
    return SetAsideJournalOf(dataName);
}

bool CommitRecordMark(TFileBlock* fb, int32_t ref) {
    const int32_t live = 0;
    return FileFlush(fb->Data) &&
           FileWriteAt(fb->Data, static_cast<int64_t>(ref) * fb->Desc[0].SlotSize, 4, &live);
}

bool CommitOrGiveBack(TFileBlock* fb, int32_t ref) {
    if (CommitRecordMark(fb, ref))
        return true;
    // The slot reads as free already; it goes back on the chain, so that the counts stay.
    TDbSavedStatus failure;
    SaveDbStatus(failure);
    FreeSlot(fb, 0, ref);
    RestoreDbStatus(failure);
    return false;
}

bool AddRecordCommitted(TFileBlock* fb, int32_t& ref, const void* record) {
    if (!fb->Durable)
        return AddRecordInner(fb, ref, record);
    static std::vector<uint8_t> pending;
    const auto* bytes = static_cast<const uint8_t*>(record);
    pending.assign(bytes, bytes + fb->Desc[0].SlotSize);
    std::memcpy(pending.data(), &UncommittedMark, 4);
    return AddRecordInner(fb, ref, pending.data()) && (fb->CommitLater || CommitOrGiveBack(fb, ref));
}

void EngineCommitLater(TFileBlock* fb, bool later) {
    // Leaves the status alone: it may hold the failure of the add it frames.
    if (IsOpenFileBlock(fb))
        fb->CommitLater = later;
}

bool EngineCommitRecord(TFileBlock* fb, int32_t ref) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    if (ref < 1 || ref > fb->Desc[0].InUse)
        return SetStatus(EsRecordOutOfRange);
    return CommitRecordMark(fb, ref) && FileFlush(fb->Data);
}

void EngineFreeUncommittedLater(TFileBlock* fb, int32_t ref) {
    if (IsOpenFileBlock(fb) && ref >= 1 && ref <= fb->Desc[0].InUse)
        fb->DeferredChains.push_back(ref);
}

bool GetRecordInner(TFileBlock* fb, int32_t ref, void* record, bool tolerant) {
    // A reference below 1 comes from a damaged index or chain, not from the operating system.
    if (ref < 1)
        return SetStatus(EsShortRead);
    int32_t length = fb->Desc[0].SlotSize;
    int64_t pos = static_cast<int64_t>(ref) * length;
    if (FileReadAt(fb->Data, pos, length, record)) {
        OverlayHeldMains(fb, pos, length, record);
        return true;
    }
    if (!tolerant || DbError != EsOsFailure)
        return false;
    ResetDbStatus();
    if (!FileReadAt(fb->Data, pos + 4, length - 4, static_cast<uint8_t*>(record) + 4))
        return false;
    OverlayHeldMains(fb, pos + 4, length - 4, static_cast<uint8_t*>(record) + 4);
    return SetStatus(EsRecordMarkUnreadable);
}

bool PutRecordInner(TFileBlock* fb, int32_t ref, const void* record) {
    // A slot past the header's count would lie outside the file the header describes.
    if (ref <= 0 || ref > fb->Desc[0].InUse)
        return SetStatus(EsRecordZero);
    int32_t length = fb->Desc[0].SlotSize;
    const int64_t position = static_cast<int64_t>(ref) * length;
    if (fb->Durable)
        return WriteInPlace(fb, {{position, static_cast<const uint8_t*>(record), static_cast<uint16_t>(length)}});
    return FileWriteAt(fb->Data, position, length, record);
}

bool DeleteRecordInner(TFileBlock* fb, int32_t ref) {
    if (ref < 1 || ref > fb->Desc[0].InUse)
        return SetStatus(EsRecordOutOfRange);
    if (!MarkInUse(fb))
        return false;
    return FreeSlot(fb, 0, ref);
}

bool EngineAddRecord(TFileBlock* fb, int32_t& ref, const void* record) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    return AddRecordCommitted(fb, ref, record);
}

bool EngineGetRecord(TFileBlock* fb, int32_t ref, void* record, bool /*lock*/) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return false;
    return GetRecordInner(fb, ref, record, false);
}

bool EngineGetRecordTolerant(TFileBlock* fb, int32_t ref, void* record) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return false;
    return GetRecordInner(fb, ref, record, true);
}

bool EngineGetRecordMark(TFileBlock* fb, int32_t ref, int32_t& mark) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return false;
    const int64_t position = static_cast<int64_t>(ref) * fb->Desc[0].SlotSize;
    if (!FileReadAt(fb->Data, position, 4, &mark))
        return false;
    OverlayHeldMains(fb, position, 4, &mark);
    return true;
}

bool EnginePutRecord(TFileBlock* fb, int32_t ref, const void* record, bool /*lock*/) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    return PutRecordInner(fb, ref, record);
}

bool EngineDeleteRecord(TFileBlock* fb, int32_t ref) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    return DeleteRecordInner(fb, ref);
}

bool EngineIndexCountsAgree(TFileBlock* fb, bool variable) {
    const THeaderDesc& data = fb->Desc[0];
    if (data.FreeCount < 0 || data.FreeCount > data.InUse) return false;
    const int64_t slots = int64_t(data.InUse) - data.FreeCount;
    int64_t everyRecord = -1; // the entries of the keys that take every record
    for (int k = 1; k <= fb->KeyCount; ++k) {
        const THeaderDesc& d = fb->Desc[k];
        if (d.InUse < 0 || d.FreeCount < 0 || d.FreeCount > d.InUse || d.Root < 0 || d.Root > d.InUse ||
            d.EntryCount < 0 || (d.Root == 0) != (d.EntryCount == 0) || d.EntryCount > slots ||
            d.EntryCount > (int64_t(d.InUse) - d.FreeCount) * d.ItemsPerPage)
            return false;
        if (d.Duplicates == 0) continue;
        if (everyRecord >= 0 && everyRecord != d.EntryCount) return false;
        everyRecord = d.EntryCount;
    }
    if (everyRecord >= 0) {
        for (int k = 1; k <= fb->KeyCount; ++k)
            if (fb->Desc[k].Duplicates == 0 && fb->Desc[k].EntryCount > everyRecord) return false;
        // Fixed records: every slot in use is a record.
        if (!variable && everyRecord != slots) return false;
    }
    for (int k = 1; k <= fb->KeyCount; ++k) {
        if (!KeyShapeFits(fb, k)) {
            ResetDbStatus();
            return false;
        }
    }
    return true;
}

int32_t EngineUsedRecords(TFileBlock* fb) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return 0;
    return Wrapped(int64_t(fb->Desc[0].InUse) - fb->Desc[0].FreeCount);
}

int32_t EngineFileLength(TFileBlock* fb) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return 0;
    return fb->Desc[0].InUse + 1;
}

int32_t EngineRecordLength(TFileBlock* fb) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return 0;
    return fb->Desc[0].SlotSize;
}

// ---- locks: no effect, every file is exclusive ----

bool EngineGlobalLock() {
    TFrame frame{nullptr};
    return EngineEntryCheck(nullptr, false, false, -1);
}

bool EngineGlobalLockKeepStatus() {
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    bool ok = EngineGlobalLock();
    if (ok)
        RestoreDbStatus(saved);
    return ok;
}

namespace {

void LockStub(TFileBlock* fb) {
    TFrame frame{fb};
    EngineEntryCheck(fb, true, false, -1);
}

int LockTest(TFileBlock* fb, bool keepStatus) {
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    LockStub(fb);
    if (keepStatus && DbOk)
        RestoreDbStatus(saved);
    return 0;
}

} // namespace

void EngineLockFileBlock(TFileBlock* fb) { LockStub(fb); }
void EngineUnlockFileBlock(TFileBlock* fb) { LockStub(fb); }
void EngineLockRecord(TFileBlock* fb, int32_t) { LockStub(fb); }
void EngineUnlockRecord(TFileBlock* fb, int32_t) { LockStub(fb); }
void EngineUnlockAllRecords(TFileBlock* fb) { LockStub(fb); }
int EngineFileBlockLocked(TFileBlock* fb, bool keepStatus) { return LockTest(fb, keepStatus); }
int EngineReadLocked(TFileBlock* fb, bool keepStatus) { return LockTest(fb, keepStatus); }
int EngineWriteLocked(TFileBlock* fb, bool keepStatus) { return LockTest(fb, keepStatus); }
int EngineRecordLocked(TFileBlock* fb, int32_t, bool keepStatus) { return LockTest(fb, keepStatus); }
