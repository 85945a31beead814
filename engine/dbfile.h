// The data-file object: the only way the program reaches a data file. One TDbFile per data file (a
// ".DAT" with its ".IX"), with the record layout, the caller's record buffer, the key definitions and
// the key builder. Constructing it opens nothing: the files open when a key, lock or record operation
// first needs them, and a ring of slots limits how many are open at once (the least recently used is
// closed when the slots run short). Opening repairs what it can: an index that is damaged or was not
// closed properly is rebuilt, a missing file is created, an interrupted rebuild is completed.
//
// Every operation is a shell method (engine/dberror.h): it never raises and leaves DbShellStatus for
// the caller, 0 success, 1 not found or at the end, 2 access declined; severe classes end the program.
//
// Use:
//   TDbFile* f = TDbFile::ConstructInDataDir("QSL", "QSL", 0, 0, 0, 1, sizeof(TRec), 2, buf, sizeof(TRec),
//                                            Builder, 32);
//   f->DefineKey(1, 5, false); f->DefineKey(2, 20, true); f->DefineAutoNumber(1, buf + 4);
//   f->ClearRecord(); ...fill buf...; f->AddRecord();          // buf's first LongInt stays 0
//   f->ReadFind(2, key); if (DbShellStatus == 0) ...read buf...; f->UpdateRecord(); f->DeleteRecord(0);
//   f->Destroy(); delete f;
//
// Single-threaded; the chain of objects and the ring are process-wide.
#pragma once

#include "engine/dberror.h"
#include "engine/dbfilebase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class TDbFile;

// A saved place in a file, owned by the caller.
struct TDbFilePosition {
    uint16_t KeyNr = 0; // 0: by reference only
    int32_t Ref = 0;
    std::string Key;
    TDbFile* File = nullptr;
};

// What DeleteRecord and RestorePosition do afterwards / in which direction.
enum : uint8_t {
    DmStay = 0,  // delete: no current record afterwards; restore: exactly the saved record
    DmLast = 1,  // delete: read the last record; restore: forward, else backward
    DmFirst = 2, // delete: read the first record; restore: forward only
    DmNext = 3,  // delete: read the next record; restore: backward, else forward
    DmPrev = 4,  // delete: read the previous record; restore: backward only
};

class TDbFile : public TDbFileBase {
public:
    // Puts DataDirectory in front of the file name after completing an interrupted rebuild of it.
    // The last two bytes are not used. nullptr when construction failed (which is severe).
    static TDbFile* ConstructInDataDir(const std::string& logicalName, const std::string& fileName,
                                       uint8_t saveMode, uint8_t shared, uint8_t variableRecords,
                                       uint8_t createIfMissing, uint16_t recordLength, uint16_t keyCount,
                                       void* buffer, uint16_t bufferSize, TDbKeyBuilder keyBuilder,
                                       uint16_t retryCount, uint8_t unused1 = 1, uint8_t unused2 = 1);
    // The same with the file name used as it is. Without a buffer the object allocates its own.
    static TDbFile* Construct(const std::string& logicalName, const std::string& fileName, uint8_t saveMode,
                              uint8_t shared, uint8_t variableRecords, uint8_t createIfMissing,
                              uint16_t recordLength, uint16_t keyCount, void* buffer, uint16_t bufferSize,
                              TDbKeyBuilder keyBuilder, uint16_t retryCount);
    // Closes the files and invalidates the object; the caller deletes it afterwards.
    virtual void Destroy();
    ~TDbFile() override;
    TDbFile(const TDbFile&) = delete;
    TDbFile& operator=(const TDbFile&) = delete;

    // ---- set-up ----
    void DefineKey(uint16_t keyNr, uint8_t keyLength, bool duplicates);
    // field: the LongInt inside the record buffer that key keyNr ends with (as LongToKey5).
    void DefineAutoNumber(uint16_t keyNr, void* field);
    // Auto-flush on: every change is on the disk, whole, when the call that made it returns. Off (for
    // batch work): changes may stay in memory until SettleChanges, the close or auto-flush on, and a
    // program that dies before that loses them (the next open rebuilds the index from what reached
    // the data file). A road that changes records with auto-flush off settles them before it tells
    // the operator they are done; the programs also settle whatever is held when they wait for input.
    void SetAutoFlush(bool flag);
    bool GetAutoFlush();
    // Whether changes since the last flush may still be only in memory; cheap, opens nothing.
    bool HoldsChanges() const;
    // Puts what the changes left in memory onto the disk (one flush for a whole batch); nothing to do
    // when the file is closed or holds none. A write that fails leaves DbShellStatus (2 when the disk
    // had no room), and the changes stay for the next flush or close.
    void SettleChanges();
    // The same without the shell's frame, its retries or its error entries, and leaving the engine's
    // status as it was: for a settling between two operator actions, while a road may still read
    // the status of its last method. False when a write failed (noRoom: the disk had no room).
    bool SettleChangesQuietly(bool& noRoom);
    // Variable records: the length of the record in the buffer, needed before an add or update.
    void SetVarRecLength(uint16_t length);
    // Variable records: how much the next read delivers at most.
    void SetVarRecLimit(uint16_t length);
    void SetRetryHandler(uint16_t retryCount, TDbRetryHandler handler);
    void GetRetryHandler(uint16_t& retryCount, TDbRetryHandler& handler);
    void SetProgressHandler(TDbProgressHandler handler);
    // Lets a rewrite skip the keys the filter finds unchanged; it must agree with the key builder.
    void SetKeyChangeFilter(TDbKeyChangeFilter filter) { FKeyChangeFilter = std::move(filter); }
    // Records the check refuses are left out when the files are rebuilt.
    void SetRecordCheck(TDbRecordCheck check) { FRecordCheck = std::move(check); }
    int32_t CurrentRef();
    void* RecordBuffer();
    bool IsShared() const { return FShared; }
    // Users beyond the first, counted by the data-file catalogue.
    uint16_t UserCount = 0;

    // ---- files ----
    // Makes sure the fileblock is open (run by the frame of every lock, key and record method).
    void EnsureOpen();
    void CloseFileBlock();
    void Rebuild();
    // Closes and deletes the data and index files.
    void Erase();

    // ---- reading ----
    void ReadFind(uint16_t keyNr, const std::string& key);
    void ReadSearch(uint16_t keyNr, const std::string& key);
    void ReadFirst(uint16_t keyNr);
    void ReadLast(uint16_t keyNr);
    void ReadNext(uint16_t keyNr);
    void ReadPrev(uint16_t keyNr);
    void ReadByRef(int32_t ref);
    // Index moves that read no record.
    void NextKeyOnly(uint16_t keyNr, int32_t& ref, std::string& key);
    void PrevKeyOnly(uint16_t keyNr, int32_t& ref, std::string& key);
    void SearchKeyOnly(uint16_t keyNr, int32_t& ref, std::string& key);
    void FindKeyRefOnly(uint16_t keyNr, int32_t& ref, std::string& key, int direction);
    void ClearRecord();
    using TDbFileBase::BuildKey;
    // The key of the record buffer (empty on error).
    void BuildKey(uint16_t keyNr, std::string& key);
    void SavePosition(uint16_t keyNr, TDbFilePosition& position);
    void RestorePosition(TDbFilePosition& position, uint8_t mode);
    void KeyPosition(uint16_t keyNr, uint16_t& position, uint16_t scale, const std::string& key, int32_t ref);
    void KeyAtPosition(uint16_t keyNr, uint16_t position, uint16_t scale, std::string& key, int32_t& ref);
    // Records in use, -1 on error.
    int32_t RecordCount();
    // Keys in the index, -1 on error.
    int32_t KeyCount(uint16_t keyNr);
    void LockFile();
    void UnlockFile();
    // Only the frame of a lock method: opens the fileblock.
    void EmptyLockMethod();

    // ---- changing ----
    void AddRecord();
    void UpdateRecord();
    // Writes bytes offset..offset+length-1 of the buffer into the current variable record where they
    // are stored, when they are all that differs from it (the length set equal to the stored one):
    // the record reads exactly as after UpdateRecord, without its sections being rewritten and without
    // a flush. False, with nothing written, when more changed or no record is current: the caller then
    // updates the record as a whole.
    bool UpdateRecordBytes(uint16_t offset, uint16_t length);
    // mode: DmStay, or read DmLast/DmFirst/DmNext/DmPrev afterwards (by the index last read).
    void DeleteRecord(uint8_t mode);

    // ---- bulk adds ----
    // Between the two, AddRecord writes only the data record: automatic numbers are given as usual,
    // and a record whose unique key is taken already (by a record of the file or one added in
    // between) is refused as an ordinary add refuses it. A key longer than its definition is not
    // looked at here (building every key would cost each add): the end's index build then falls
    // back to the classic build, which settles it as a rebuild does. An update or delete in
    // between is severe (DsKeylessAddsOnly). The index on disk says it is incomplete meanwhile, so a
    // program killed before the end has it rebuilt at the next open.
    // An empty file: a read or find in between finds nothing, as in the file at the begin (status 1).
    // filled: the file may hold records, unless it has automatic numbers. Reads and finds by a key in
    // between then use the index as it was at the begin: they find the records held then, and those
    // added since only once the file was closed and opened again in between.
    // The end rebuilds the whole index, so this pays only when the new records are about as many as
    // those held already.
    // False, with nothing changed, when the file is not empty (without filled), has automatic numbers
    // and records (with filled), or its index cannot say it is incomplete: the caller then adds the
    // ordinary way.
    bool BeginKeylessAdds(bool filled = false);
    // Builds every index in one sorted pass over the data file and opens the file again, the record
    // last added still the current one. A failure leaves the index marked incomplete.
    void EndKeylessAdds();
    bool KeylessAdds() const { return FKeyless; }
    // Whether an open since the last call found the index unusable and rebuilt it from the data file
    // (a program killed during keyless adds, for one); cleared by the call.
    bool TakeRebuiltOnOpen() {
        const bool rebuilt = FRebuiltOnOpen;
        FRebuiltOnOpen = false;
        return rebuilt;
    }

    // ---- used by the frame and the global functions ----
    bool IsValid() const;
    void OpenWithRecovery();
    // Closes the fileblock and frees its ring slot; records failures.
    void CloseFileBlockInner();

private:
    TDbFile() = default;
    void FreeKeyTable();
    void ReleaseMemory();
    bool CheckKeyNr(uint16_t keyNr, int32_t stepNr);
    void CreateFiles();
    void RebuildInner();
    bool RepairDamagedIndex() override;
    // Reads the record at ref into the user buffer and the last-read copy.
    int ReadRecord(int32_t ref);
    void TakeOver(uint16_t keyNr, const std::string& key, int32_t ref);
    void ReadNextPrev(uint16_t keyNr, bool forward);
    void ReadFirstInner(uint16_t keyNr);
    void ReadLastInner(uint16_t keyNr);
    // Reference order: first, last, next, previous record in use.
    void ReadByRefOrder(uint8_t which);
    bool BufferUnchanged() const;
    void EndOfChange();
    bool AssignAutoNumbers();
    void AddRecordKeyless();
    void DropKeyless();
    void UndoKeyChanges(const std::vector<uint16_t>& changed, const std::vector<std::string>& oldKeys,
                        const std::vector<std::string>& newKeys);

    uint32_t FSignature = 0;
    bool FCreateIfMissing = false;
    uint16_t FLastKeyNr = 0;
    std::string FLastKey;
    int32_t FLastKeyRef = 0;
    bool FAutoFlush = false;
    bool FRebuiltOnOpen = false;
    // Keyless adds: per key, the highest automatic number given to each key prefix, and the unique
    // keys (without an automatic number) taken so far.
    std::vector<std::map<std::string, int64_t>> FKeylessNumbers;
    std::vector<std::unordered_set<std::string>> FKeylessKeys;

    friend class TDbFileBase;
};

// Engine start with the ring of open slots (the program passes 0, 160, 32); severe on failure.
void StartDbEngine(int32_t reserved, int32_t pageBuffers, int32_t openSlots);
// Severe while any TDbFile object exists.
void StopDbEngine();
// Closes every open fileblock; the objects stay and reopen on demand.
void CloseAllDbFileBlocks();
// SettleChanges for every open object holding changes. False when one could not settle (noRoom: the
// disk had no room), with DbShellStatus of the first failure.
bool SettleAllDbFiles(bool* noRoom = nullptr);
// The object of that logical name (compared in upper case), nullptr and 0x304C when none.
TDbFile* FindOpenDbFile(const std::string& logicalName);
bool DbEngineRunning();
// An empty ".DAT" beside a ".ALT" left by an interrupted rebuild: the ".ALT" takes its place and the
// index is deleted. An empty ".DAT" alone is deleted. File errors are ignored.
void RepairInterruptedRebuild(const std::string& fileName);

// The logical name as objects keep it: a..z and the OEM umlauts in upper case, at most 40 characters.
std::string DbLogicalName(const std::string& name);
// Every object whose fileblock is open, from the least recently used.
void ForEachOpenDbFile(const std::function<void(TDbFile*)>& visit);
// A live object of the chain with its signature set.
bool IsValidDbFile(const TDbFile* file);
// Every object, in the order of construction.
void ForEachDbFile(const std::function<void(TDbFile*)>& visit);
