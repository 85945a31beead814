// The data-file object: construction, set-up, the ring of open fileblocks, opening with recovery,
// closing, creating, rebuilding, erasing, and the engine's start and stop.
#include "engine/dbfile.h"

#include "core/messages.h"
#include "core/settings.h"
#include "engine/dbfileidentity.h"
#include "engine/dbwrites.h"
#include "engine/isamint.h"
#include "engine/numkeys.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// The set-aside journals the operator was told of, each once.
std::unordered_set<std::string> NamedJournals;

// The identity of every object of the chain.
std::unordered_map<const TDbFile*, uint64_t> Identities;
uint64_t LastIdentity = 0;
// Objects whose current record another open of the file freed while their fileblock was closed.
std::unordered_set<const TDbFile*> CurrentGone;
// Every object in the order of construction.
std::vector<TDbFile*> Chain;

// The ring of open fileblocks, least recently used first. A slot without a file is free.
struct TOpenSlot {
    TDbFile* File = nullptr;
    uint16_t Weight = 0;
};
std::vector<TOpenSlot> Ring;
int32_t RingSize = 0;
int32_t TotalWeight = 0;
bool Started = false;
bool ExitRegistered = false;

int FindSlot(const TDbFile* file) {
    for (int i = static_cast<int>(Ring.size()) - 1; i >= 0; --i)
        if (Ring[static_cast<size_t>(i)].File == file) return i;
    return -1;
}

// Moves the slot to the most recently used end; answers its new index.
int Touch(int i) {
    TOpenSlot s = Ring[static_cast<size_t>(i)];
    Ring.erase(Ring.begin() + i);
    Ring.push_back(s);
    return static_cast<int>(Ring.size()) - 1;
}

void RunExitProcedure() {
    DbRunExitProcedure();
}

// Closes every open fileblock from the least recently used; stops at the first recorded error.
void CloseAllInner() {
    TDbStep step(SidCloseAll);
    std::vector<TOpenSlot> ring = Ring;
    for (const TOpenSlot& s : ring) {
        if (s.File == nullptr) continue;
        if (!IsValidDbFile(s.File)) {
            AddFileError(s.File, DsNotAFileObject, 1);
            return;
        }
        s.File->CloseFileBlockInner();
        if (DbShellStatus != 0) return;
    }
}

bool FileIsEmpty(const std::string& path) {
    int32_t h = OsInvalidHandle;
    if (!OsOpenFile(path, true, h)) return false;
    int64_t size = -1;
    bool ok = OsFileSize(h, size);
    OsCloseFile(h);
    return ok && size == 0;
}

} // namespace

std::string DbLogicalName(const std::string& name) {
    std::string s = name.substr(0, 40);
    for (char& c : s) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z')
            c = static_cast<char>(b - 32);
        else if (b == 0x81)
            c = static_cast<char>(0x9A);
        else if (b == 0x84)
            c = static_cast<char>(0x8E);
        else if (b == 0x94)
            c = static_cast<char>(0x99);
    }
    return s;
}

bool DbFileCurrentGone(const TDbFile* file) {
    return CurrentGone.count(file) != 0;
}

void SetDbFileCurrentGone(const TDbFile* file, bool gone) {
    if (gone)
        CurrentGone.insert(file);
    else
        CurrentGone.erase(file);
}

uint64_t DbFileIdentity(const TDbFile* file) {
    const auto it = Identities.find(file);
    return it != Identities.end() ? it->second : 0;
}

bool IsValidDbFile(const TDbFile* file) {
    // Only pointers of the chain are looked at, so a freed object is refused without reading it.
    return file != nullptr && std::find(Chain.begin(), Chain.end(), file) != Chain.end() && file->IsValid();
}

void ForEachOpenDbFile(const std::function<void(TDbFile*)>& visit) {
    std::vector<TOpenSlot> ring = Ring;
    for (const TOpenSlot& s : ring)
        if (s.File != nullptr) visit(s.File);
}

void ForEachDbFile(const std::function<void(TDbFile*)>& visit) {
    std::vector<TDbFile*> chain = Chain;
    for (TDbFile* f : chain)
        visit(f);
}

bool DbEngineRunning() {
    return Started;
}

void RepairInterruptedRebuild(const std::string& fileName) {
    std::string base = fileName;
    std::string upper = fileName;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t dot = upper.find(".DAT");
    if (dot != std::string::npos) base.resize(dot);
    std::string dat = base + ".DAT";
    std::string alt = base + ".ALT";
    if (OsFileExists(dat) && FileIsEmpty(dat)) OsDeleteFile(dat);
    if (OsFileExists(alt) && OsRenameFile(alt, dat)) OsDeleteFile(base + ".IX");
    RecoverInterruptedRestructure(base);
}

// ---- construction ----

bool TDbFile::IsValid() const {
    return FSignature == DbFileSignature;
}

TDbFile* TDbFile::ConstructInDataDir(const std::string& logicalName, const std::string& fileName,
                                     uint8_t saveMode, uint8_t shared, uint8_t variableRecords,
                                     uint8_t createIfMissing, uint16_t recordLength, uint16_t keyCount,
                                     void* buffer, uint16_t bufferSize, TDbKeyBuilder keyBuilder,
                                     uint16_t retryCount, uint8_t, uint8_t) {
    std::string name = fileName.substr(0, 192);
    // The data directory is put in front first: relative names are the data directory's.
    std::string full = (DataDirectory + name).substr(0, 255);
    RepairInterruptedRebuild(full);
    return Construct(logicalName.substr(0, 40), full, saveMode, shared, variableRecords, createIfMissing,
                     recordLength, keyCount, buffer, bufferSize, std::move(keyBuilder), retryCount);
}

TDbFile* TDbFile::Construct(const std::string& logicalName, const std::string& fileName, uint8_t saveMode,
                            uint8_t shared, uint8_t variableRecords, uint8_t createIfMissing,
                            uint16_t recordLength, uint16_t keyCount, void* buffer, uint16_t bufferSize,
                            TDbKeyBuilder keyBuilder, uint16_t retryCount) {
    TDbFile* f = new TDbFile;
    f->UserCount = 0;
    bool ok = EnterMethod(f, MidConstruct);
    if (ok) {
        TDbStep step(SidConstruct);
        std::string logical = DbLogicalName(logicalName);
        int32_t code = 0;
        if (!DbEngineRunning()) {
            AddFileError(f, DsEngineNotStarted, 1);
        } else {
            bool exists = std::any_of(Chain.begin(), Chain.end(),
                                      [&](TDbFile* o) { return o->FLogicalName == logical; });
            if (logical.empty())
                code = DsNoLogicalName;
            else if (exists)
                code = DsDuplicateLogicalName;
            else if (fileName.empty())
                code = DsNoFileName;
            else if (recordLength < 21)
                code = DsRecordTooShort;
            else if (keyCount > DbMaxKeys)
                code = DsTooManyKeys;
            else if (keyCount > 0 && !keyBuilder)
                code = DsNoKeyBuilder;
            else if (variableRecords != 0 && recordLength >= bufferSize)
                code = DsVarBufferTooSmall;
            else if (variableRecords == 0 && recordLength != bufferSize)
                code = DsFixedBufferSize;
            if (code != 0) AddFileError(f, code, 2);
        }
        if (DbShellStatus == 0) {
            if (buffer == nullptr) {
                f->FUserBuffer = new uint8_t[bufferSize]();
                f->FOwnsUserBuffer = true;
            } else {
                f->FUserBuffer = static_cast<uint8_t*>(buffer);
            }
            f->FCopy.assign(bufferSize, 0);
            f->FWork.assign(bufferSize, 0);
            f->FKeys.assign(keyCount, TDbKeyDef{});
            if (variableRecords != 0 && EngineSectionBufferSize() < recordLength) {
                EngineFreeSectionBuffer();
                EngineSetSectionBuffer(recordLength);
            }
            Chain.push_back(f);
            Identities[f] = ++LastIdentity;
            f->FSignature = DbFileSignature;
            f->FFileBlock = nullptr;
            f->FFileName = fileName;
            f->FLogicalName = logical;
            f->FSaveMode = saveMode != 0;
            // The engine reports no network, so no file is ever shared.
            f->FShared = false;
            (void)shared;
            f->FReadOnly = false;
            f->FFourthFlag = false;
            f->FVariable = variableRecords != 0;
            f->FCreateIfMissing = createIfMissing != 0;
            f->FRecordLength = recordLength;
            f->FKeyCount = keyCount;
            f->FBufferSize = bufferSize;
            f->FCurrentRef = f->FReadRef = f->FCopyRef = -1;
            f->FReadLimit = DbDefaultReadLimit;
            f->FSetLength = 0;
            uint16_t length = f->FVariable ? 0 : bufferSize;
            f->FUserLength = f->FReadLength = f->FCopyLength = length;
            f->FKeyBuilder = std::move(keyBuilder);
            f->FRetryHandler = DbRetryCallback;
            f->FAutoFlush = f->FDurableWrites = false;
            f->FRetryCount = retryCount;
        }
    }
    bool failed = DbShellStatus != 0;
    LeaveMethod(f, false);
    if (failed) {
        f->ReleaseMemory();
        delete f;
        return nullptr;
    }
    return f;
}

void TDbFile::ReleaseMemory() {
    auto it = std::find(Chain.begin(), Chain.end(), this);
    if (it != Chain.end()) Chain.erase(it);
    Identities.erase(this);
    CurrentGone.erase(this);
    int slot = FindSlot(this);
    if (slot >= 0) {
        TotalWeight -= Ring[static_cast<size_t>(slot)].Weight;
        Ring[static_cast<size_t>(slot)] = TOpenSlot{};
    }
    FreeKeyTable();
    if (FOwnsUserBuffer) delete[] FUserBuffer;
    FUserBuffer = nullptr;
    FOwnsUserBuffer = false;
    FCopy.clear();
    FCopy.shrink_to_fit();
    FWork.clear();
    FWork.shrink_to_fit();
    FSignature = 0;
}

void TDbFile::FreeKeyTable() {
    FKeys.clear();
    FKeys.shrink_to_fit();
}

void TDbFile::Destroy() {
    TDbMethodFrame frame(this, MidDestroy);
    if (!frame.Ok()) return;
    TDbStep step(SidDestroy);
    // Keys never built stay marked incomplete in the index: the next open rebuilds them.
    DropKeyless();
    CloseFileBlockInner();
    if (DbShellStatus != 0) return;
    bool variable = FVariable;
    ReleaseMemory();
    if (variable) {
        uint16_t largest = 0;
        for (TDbFile* o : Chain)
            if (o->FVariable) largest = std::max(largest, o->FRecordLength);
        if (largest < EngineSectionBufferSize()) {
            EngineFreeSectionBuffer();
            if (largest > 0) EngineSetSectionBuffer(largest);
        }
    }
}

TDbFile::~TDbFile() {
    // A failed Destroy must not leave a dangling object behind, nor a fileblock that keeps the file
    // in use for the rest of the run: one the disk had no room to close goes as at a power cut.
    if (FFileBlock != nullptr && !EngineCloseFileBlock(FFileBlock) && FFileBlock != nullptr)
        EngineAbandonFileBlock(FFileBlock);
    ReleaseMemory();
}

bool TDbFile::CheckKeyNr(uint16_t keyNr, int32_t stepNr) {
    if (keyNr >= 1 && keyNr <= FKeyCount) return true;
    AddFileError(this, DsBadKeyNumber, stepNr);
    return false;
}

// ---- set-up ----

void TDbFile::DefineKey(uint16_t keyNr, uint8_t keyLength, bool duplicates) {
    TDbMethodFrame frame(this, MidDefineKey);
    if (!frame.Ok() || !CheckKeyNr(keyNr, 1)) return;
    if (keyLength > DbMaxKeyLength) {
        AddFileError(this, DsKeyTooLong, 2);
        return;
    }
    if (keyLength == 0) {
        AddFileError(this, DsKeyLengthZero, 2);
        return;
    }
    FKeys[keyNr - 1] = TDbKeyDef{true, keyLength, duplicates, -1, 1, 1};
}

void TDbFile::DefineAutoNumber(uint16_t keyNr, void* field) {
    TDbMethodFrame frame(this, MidDefineAutoNumber);
    if (!frame.Ok() || !CheckKeyNr(keyNr, 1)) return;
    if (!FKeys[keyNr - 1].Defined) {
        AddFileError(this, DsAutoKeyNotDefined, 1);
        return;
    }
    auto start = reinterpret_cast<uintptr_t>(FUserBuffer);
    auto at = reinterpret_cast<uintptr_t>(field);
    // The whole LongInt must lie inside the buffer, not only its first byte.
    if (at < start || at - start + sizeof(int32_t) > FBufferSize) {
        AddFileError(this, DsAutoFieldOutside, 2);
        return;
    }
    auto offset = static_cast<int32_t>(at - start);
    auto probe = [&](int32_t value) {
        std::memset(FUserBuffer, 0x01, FBufferSize);
        std::memcpy(FUserBuffer + offset, &value, sizeof value);
        std::string key;
        BuildKey(FUserBuffer, keyNr, key);
        return key.size() >= 5 && Key5ToLong(key.substr(key.size() - 5)) == value;
    };
    bool fits = probe(0) && probe(0x7FFFFFFF);
    std::memcpy(FUserBuffer, FCopy.data(), FBufferSize);
    if (!fits) {
        AddFileError(this, DsAutoKeyNotAtEnd, 3);
        return;
    }
    FKeys[keyNr - 1].AutoNumberOffset = offset;
}

void TDbFile::SetAutoFlush(bool flag) {
    TDbMethodFrame frame(this, MidSetAutoFlush);
    if (!frame.Ok()) return;
    FAutoFlush = FDurableWrites = flag;
    if (FFileBlock != nullptr) EngineSetDurableWrites(FFileBlock, flag);
}

bool TDbFile::GetAutoFlush() {
    TDbMethodFrame frame(this, MidGetAutoFlush);
    return frame.Ok() && FAutoFlush;
}

bool TDbFile::HoldsChanges() const {
    return FFileBlock != nullptr && EngineHoldsChanges(FFileBlock);
}

void TDbFile::SettleChanges() {
    TDbMethodFrame frame(this, MidSettleChanges);
    if (!frame.Ok() || !HoldsChanges()) return;
    if (FlushStep() > 0) AddWriteError(this, 0, FCurrentRef, 1);
}

bool TDbFile::SettleChangesQuietly(bool& noRoom) {
    noRoom = false;
    // Keyless adds settle at their end; a running method is not cut into.
    if (!HoldsChanges() || FKeyless || DbShellBusy()) return true;
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    const bool ok = EngineFlushFileBlock(FFileBlock);
    if (!ok) {
        noRoom = DbFailedForLackOfRoom(DbError) || LastFileOsError == static_cast<int32_t>(OsErrDiskFull);
        if (noRoom) NoteDbNoRoomAt(FileName());
    }
    RestoreDbStatus(saved);
    return ok;
}

bool SettleAllDbFiles(bool* noRoom) {
    bool settled = true, full = false;
    TDbErrorEntry first{};
    int32_t firstStatus = 0;
    ForEachOpenDbFile([&](TDbFile* file) {
        if (!file->HoldsChanges()) return;
        file->SettleChanges();
        if (DbShellStatus == 0) return;
        full = full || DbNoRoomOnDisk();
        if (settled) {
            firstStatus = DbShellStatus;
            first = DbErrorHandler()->Entries[0];
        }
        settled = false;
    });
    if (!settled) {
        // The caller reads the first failure, as after the method that failed.
        TDbErrorHandler* h = DbErrorHandler();
        h->ClearEntries();
        h->Entries[0] = first;
        h->EntryCount = 1;
        DbShellStatus = firstStatus;
    }
    if (noRoom != nullptr) *noRoom = full;
    return settled;
}

void TDbFile::SetVarRecLength(uint16_t length) {
    TDbMethodFrame frame(this, MidSetVarRecLength);
    if (!frame.Ok() || !FVariable) return;
    if (length > FBufferSize) {
        AddFileError(this, DsVarLengthTooLong, 1);
        return;
    }
    if (length <= 4) {
        AddFileError(this, DsVarLengthTooShort, 2);
        return;
    }
    FSetLength = length;
    FUserLength = length;
}

void TDbFile::SetVarRecLimit(uint16_t length) {
    TDbMethodFrame frame(this, MidSetVarRecLimit);
    if (!frame.Ok() || !FVariable) return;
    if (length < 4) {
        AddFileError(this, DsVarLimitTooSmall, 1);
        return;
    }
    FReadLimit = length;
}

void TDbFile::SetRetryHandler(uint16_t retryCount, TDbRetryHandler handler) {
    TDbMethodFrame frame(this, MidSetRetryHandler);
    if (!frame.Ok()) return;
    FRetryCount = retryCount;
    FRetryHandler = std::move(handler);
}

void TDbFile::GetRetryHandler(uint16_t& retryCount, TDbRetryHandler& handler) {
    TDbMethodFrame frame(this, MidGetRetryHandler);
    if (!frame.Ok()) return;
    retryCount = FRetryCount;
    handler = FRetryHandler;
}

void TDbFile::SetProgressHandler(TDbProgressHandler handler) {
    TDbMethodFrame frame(this, MidSetProgressHandler);
    if (frame.Ok()) FProgressHandler = std::move(handler);
}

int32_t TDbFile::CurrentRef() {
    TDbMethodFrame frame(this, MidCurrentRef);
    return frame.Ok() ? FCurrentRef : -1;
}

void* TDbFile::RecordBuffer() {
    TDbMethodFrame frame(this, MidRecordBuffer);
    return frame.Ok() ? FUserBuffer : nullptr;
}

// ---- the ring of open fileblocks ----

void TDbFile::EnsureOpen() {
    TDbStep step(SidEnsureOpen);
    int found = FindSlot(this);
    if (found >= 0 && FFileBlock != nullptr) {
        Touch(found);
        return;
    }
    if (found >= 0) {
        // A slot without an open fileblock (left by a failed close): give it back first.
        TotalWeight -= Ring[static_cast<size_t>(found)].Weight;
        Ring[static_cast<size_t>(found)] = TOpenSlot{};
    }
    uint16_t w = Weight();
    int32_t excess = TotalWeight + w - (RingSize - 1);
    if (excess > 0) {
        std::vector<TDbFile*> victims;
        int32_t sum = 0;
        for (const TOpenSlot& s : Ring) {
            if (sum >= excess) break;
            if (s.File != nullptr) {
                victims.push_back(s.File);
                sum += s.Weight;
            }
        }
        if (sum < excess) {
            AddFileError(this, DsNoSlotFree, 1);
            return;
        }
        for (TDbFile* v : victims) {
            v->CloseFileBlockInner();
            if (DbShellStatus != 0) return;
        }
    }
    OpenWithRecovery();
    if (FFileBlock == nullptr || DbShellStatus != 0) {
        if (FFileBlock != nullptr) EngineCloseFileBlock(FFileBlock);
        return;
    }
    // The slot is taken once the file is open: a rebuild during the open closes every other file.
    for (size_t i = 0; i < Ring.size(); ++i)
        if (Ring[i].File == nullptr) {
            Ring[i] = TOpenSlot{this, w};
            TotalWeight += w;
            Touch(static_cast<int>(i));
            break;
        }
    // While the fileblock was closed, another open of the file (another program, another object) may
    // have freed the current record's slot and given it to another record, or a rebuild may have
    // moved the record. Its slot stays the current one when it still holds the record as last read;
    // else the record is found again by its first unique key and becomes the current one as stored
    // (the user buffer too, unless the caller has changed it since). Nothing found: it is gone.
    if (FCurrentRef < 1 || FCopyRef != FCurrentRef || FKeyless || DbFileCurrentGone(this)) return;
    const uint16_t copyLength = FVariable ? FCopyLength : FRecordLength;
    const bool bufferAsRead = BufferUnchanged();
    const uint16_t limit = FReadLimit;
    FReadLimit = DbDefaultReadLimit;
    auto storedLength = [&] { return FVariable ? FReadLength : FRecordLength; };
    int cls = ReadRecordStep(FCurrentRef);
    if (cls == 0 && storedLength() == copyLength &&
        std::memcmp(FWork.data(), FCopy.data(), copyLength) == 0) {
        FReadLimit = limit;
        return;
    }
    ResetDbStatus();
    uint16_t unique = 0;
    for (uint16_t k = 1; k <= FKeyCount && unique == 0; ++k)
        if (FKeys[k - 1].Defined && !FKeys[k - 1].Duplicates) unique = k;
    int32_t ref = 0;
    cls = 1;
    if (unique != 0) {
        std::string key;
        BuildKey(FCopy.data(), unique, key);
        cls = FindKeyStep(unique, ref, key);
        if (cls == 0) cls = ReadRecordStep(ref);
    }
    FReadLimit = limit;
    if (cls >= 2) {
        AddDbErrorAt(this, unique, ref, 1);
        return;
    }
    ResetDbStatus();
    if (cls != 0) {
        SetDbFileCurrentGone(this, true);
        return;
    }
    const uint16_t n = storedLength();
    FCurrentRef = FCopyRef = ref;
    std::memcpy(FCopy.data(), FWork.data(), n);
    FCopyLength = n;
    if (bufferAsRead) {
        std::memcpy(FUserBuffer, FWork.data(), n);
        FUserLength = n;
    }
}

void TDbFile::OpenWithRecovery() {
    TDbStep step(SidOpenWithRecovery);
    // One rebuild and one create per open: a file that still fails after them is not looped on.
    bool rebuilt = false;
    bool created = false;
    while (DbShellStatus == 0) {
        int cls = OpenStep();
        if (cls == 0) return;
        if (cls == 2) {
            AddDbError(this, 1);
            return;
        }
        int32_t code = DbError;
        if ((code == EsHeaderMismatch || code == DsRecordLengthDiffers || code == EsFileInUse) && !rebuilt &&
            EngineRepairSlotLength(FFileName, FRecordLength)) {
            ShowInfo(LangStr("Der Dateikopf von " + FFileName + ".DAT war besch\xE4" "digt (Satzl\xE4nge).\r"
                             "Die Datei wird aus ihren Daten neu aufgebaut.",
                             "The header of " + FFileName + ".DAT was damaged (record length).\r"
                             "The file is rebuilt from its data."));
            code = EsFileInUse;
        }
        // The journal beside the file was not applied: the operator learns where it went before the
        // rebuild that follows.
        if (code == EsFileInUse && !rebuilt) {
            const std::string aside = EngineSetAsideJournal(FFileName);
            if (!aside.empty() && NamedJournals.insert(aside).second)
                ShowInfo(LangStr("Das \xC4nderungsprotokoll von " + FFileName + ".DAT war unvollst\xE4ndig oder "
                                 "geh\xF6rte nicht zu dieser Datei und wurde nicht angewendet. Es liegt jetzt unter " +
                                 aside + ".\rDie Datei wird aus ihren Daten neu aufgebaut.",
                                 "The change journal of " + FFileName + ".DAT was incomplete or did not belong "
                                 "to the file and was not applied. It is kept as " + aside + ".\r"
                                 "The file is rebuilt from its data."));
        }
        // Whatever the data file's records can cure is rebuilt from them: an unclosed file, an index
        // that is damaged, stale or of another layout, a key count the header cannot have.
        if (code == EsFileInUse && FKeyless && !rebuilt) {
            // Closed by the ring between keyless adds: the index is built at their end anyway, so
            // the file only needs to open again.
            rebuilt = true;
            ResetDbStatus();
            if (ReindexFiles() > 0) {
                AddDbError(this, 2);
                return;
            }
            continue;
        }
        if (code == EsFileInUse || code == EsBadPageSize || code == EsBadIndexKeyLength ||
            code == EsTooManyItems || code == EsHeaderTooManyKeys || code == DsKeyLayoutDiffers) {
            if (!rebuilt && FRetryHandler && FRetryHandler(FLogicalName, RkRebuild)) {
                rebuilt = true;
                FRebuiltOnOpen = true;
                RebuildInner();
                continue;
            }
            AddError(DbErrorHandler(), this, 4, code, 0, 0, 3);
            return;
        }
        if (code == EsFileNotFound) {
            // A data file that only a killed rebuild moved aside is put back, never replaced by an
            // empty one.
            if (!created && !rebuilt && RecoverInterruptedRestructure(FFileName)) {
                ResetDbStatus();
                continue;
            }
            if (!FCreateIfMissing) {
                AddFileError(this, DsFileMissing, 4);
                return;
            }
            if (created) {
                AddDbError(this, 6);
                return;
            }
            if (FRetryHandler && FRetryHandler(FLogicalName, RkCreate)) {
                created = true;
                CreateFiles();
                continue;
            }
            AddFileError(this, DsCreateDeclined, 5);
            return;
        }
        AddDbError(this, 6);
        return;
    }
}

void TDbFile::CloseFileBlockInner() {
    TDbStep step(SidCloseFileBlock);
    FLastKeyNr = 0;
    if (FFileBlock != nullptr && CloseStep() > 0) {
        if (FFileBlock != nullptr) {
            AddDbError(this, 1);
            return;
        }
        // The engine let the fileblock go even though the close failed (collected appends the disk
        // had no room for are lost; the in-use mark has the next open rebuild the file).
        AddWriteError(this, 0, 0, 1);
    }
    int slot = FindSlot(this);
    if (slot >= 0) {
        TotalWeight -= Ring[static_cast<size_t>(slot)].Weight;
        Ring[static_cast<size_t>(slot)] = TOpenSlot{};
    }
}

void TDbFile::CloseFileBlock() {
    TDbMethodFrame frame(this, MidCloseFileBlock);
    if (frame.Ok()) CloseFileBlockInner();
}

void TDbFile::RebuildInner() {
    TDbStep step(SidRebuild);
    CloseAllInner();
    if (DbShellStatus != 0) return;
    if (!CheckObject()) {
        AddDbError(this, 1);
        return;
    }
    CloseAllInner();
    if (DbShellStatus != 0) return;
    RebuildFiles();
    // A full disk leaves the files as they were; the next open tries again.
    if (!DbOk) AddWriteError(this, 0, 0, 2);
}

bool TDbFile::RepairDamagedIndex() {
    TDbStep step(SidRebuild);
    ResetDbStatus();
    CloseFileBlockInner();
    if (DbShellStatus != 0) return false;
    // A reindex keeps every record in its slot, so the caller's position stays valid; a data file
    // it cannot read as it is gets the whole rebuild.
    if (ReindexFiles() != 0) {
        ResetDbStatus();
        RebuildInner();
        if (DbShellStatus != 0) return false;
    }
    ResetDbStatus();
    EnsureOpen();
    return FFileBlock != nullptr && DbShellStatus == 0;
}

void TDbFile::Rebuild() {
    TDbMethodFrame frame(this, MidRebuild);
    if (frame.Ok()) RebuildInner();
}

void TDbFile::CreateFiles() {
    TDbStep step(SidCreateFiles);
    CloseFileBlockInner();
    if (DbShellStatus != 0) return;
    if (CreateStep() > 0) AddDbError(this, 1);
}

void TDbFile::Erase() {
    TDbMethodFrame frame(this, MidErase);
    if (!frame.Ok()) return;
    // Nothing is left whose keys would need building.
    DropKeyless();
    TDbStep step(SidEraseFiles);
    if (!CheckObject()) {
        AddDbError(this, 1);
        return;
    }
    CloseFileBlockInner();
    if (DbShellStatus != 0) return;
    if (EraseStep() > 0) AddDbError(this, 2);
}

// ---- bulk adds ----

void TDbFile::DropKeyless() {
    FKeyless = false;
    FKeylessFilled = false;
    FKeylessNumbers.clear();
    FKeylessKeys.clear();
}

bool TDbFile::BeginKeylessAdds(bool filled) {
    TDbMethodFrame frame(this, MidAddRecord);
    if (!frame.Ok()) return false;
    if (FKeyless) return true;
    TDbStep step(SidAddRecord);
    int32_t used = -1;
    if (UsedRecordsStep(used) > 0 || used < 0) {
        ResetDbStatus();
        return false;
    }
    std::vector<std::unordered_set<std::string>> taken(FKeyCount);
    if (used != 0) {
        // The numbers of a filled file would have to come from its index and the records added since;
        // no caller needs that.
        const bool autoNumbered = std::any_of(FKeys.begin(), FKeys.end(),
                                              [](const TDbKeyDef& k) { return k.AutoNumberOffset >= 0; });
        if (!filled || autoNumbered) return false;
        // The unique keys the file holds, so that an add taking one is refused as the index would
        // refuse it (and stays so when a close in between has the index built with the new records).
        for (uint16_t k = 1; k <= FKeyCount; ++k) {
            if (FKeys[k - 1].Duplicates) continue;
            int32_t count = 0;
            if (UsedKeysStep(k, count) > 0 || ClearKeyStep(k) > 0) {
                ResetDbStatus();
                return false;
            }
            taken[k - 1].reserve(static_cast<size_t>(std::max(count, 0)));
            int32_t ref = 0;
            std::string key;
            while (NextKeyStep(k, ref, key) == 0)
                taken[k - 1].insert(key);
            const bool atEnd = DbError == EsNoNextKey;
            ResetDbStatus();
            if (!atEnd) return false;
        }
        // The walk moved the index's position: the next read by a key looks for its place again.
        FLastKeyNr = 0;
    }
    if (!EngineMarkIndexIncomplete(FFileBlock)) {
        ResetDbStatus();
        return false;
    }
    // The records go to the file in large writes; a kill loses at most the last of them, and the
    // incomplete index makes the next open rebuild from those written.
    if (!EngineBufferAppends(FFileBlock)) ResetDbStatus();
    FKeyless = true;
    FKeylessFilled = used != 0;
    FKeylessNumbers.assign(FKeyCount, {});
    FKeylessKeys = std::move(taken);
    return true;
}

void TDbFile::EndKeylessAdds() {
    TDbMethodFrame frame(this, MidCloseFileBlock);
    if (!frame.Ok() || !FKeyless) return;
    DropKeyless();
    TDbStep step(SidRebuild);
    const int32_t current = FCurrentRef;
    // The close writes the index stamp incomplete: it stays so until the reindex has built it.
    CloseFileBlockInner();
    if (DbShellStatus != 0) return;
    std::vector<TEngineKeyDef> table = EngineKeyTable();
    TRebuildOptions options = RebuildOptions();
    TEngineKeyBuilder builder = [this](const void* record, uint16_t keyNr, std::string& key) {
        BuildKey(record, keyNr, key);
    };
    bool logWritten = false;
    if (RetryLoop(0, [&] {
            ReindexFileBlock(FFileName, FKeyCount, table.data(), logWritten, false, builder, FVariable, options);
        }) > 0) {
        // The index stays marked incomplete: the next open builds it.
        AddWriteError(this, 0, 0, 2);
        return;
    }
    EnsureOpen();
    if (DbShellStatus == 0) FCurrentRef = current;
}

// ---- global functions ----

void StartDbEngine(int32_t reserved, int32_t pageBuffers, int32_t openSlots) {
    TDbGlobalFrame frame(MidStartDbEngine);
    if (!frame.Ok()) return;
    TDbStep step(SidStartEngine);
    if (Started) {
        AddFileError(nullptr, DsEngineStartedAlready, 1);
        return;
    }
    if (openSlots <= 6) {
        AddFileError(nullptr, DsTooFewSlots, 3);
        return;
    }
    // Before the engine's start registers its exit handler, so that the marker runs after it.
    DbRegisterStopMarker();
    if (EngineStart(reserved, pageBuffers) == 0) {
        if (DbError == 10310)
            AddFileError(nullptr, DsEngineNoMemory, 5);
        else
            AddFileError(nullptr, DsEngineStartFailed, 6);
        return;
    }
    Ring.assign(static_cast<size_t>(openSlots), TOpenSlot{});
    RingSize = openSlots;
    TotalWeight = 0;
    DbErrorHandler()->SetLogFileName("IFDErr.Dmp");
    Started = true;
    if (!ExitRegistered) {
        // Registered after the engine's own exit handler, so it runs before the engine closes.
        ExitRegistered = true;
        std::atexit(RunExitProcedure);
    }
}

void StopDbEngine() {
    TDbGlobalFrame frame(MidStopDbEngine);
    if (!frame.Ok()) return;
    if (!Chain.empty()) {
        AddFileError(nullptr, DsObjectsRemain, 1);
        return;
    }
    Started = false;
    Ring.clear();
    RingSize = 0;
    TotalWeight = 0;
    EngineFreeSectionBuffer();
    EngineStop();
}

void CloseAllDbFileBlocks() {
    TDbGlobalFrame frame(MidCloseAllDbFileBlocks);
    if (frame.Ok()) CloseAllInner();
}

TDbFile* FindOpenDbFile(const std::string& logicalName) {
    TDbGlobalFrame frame(MidFindOpenDbFile);
    if (!frame.Ok()) return nullptr;
    std::string name = DbLogicalName(logicalName);
    for (TDbFile* f : Chain)
        if (f->LogicalName() == name) return f;
    AddFileError(nullptr, DsNoFileOfName, 1);
    return nullptr;
}
