// The ISAM engine: fileblocks (a data file of fixed or variable-length records plus an index file
// of B-tree keys), their creation, opening, closing, record and key operations, restructure,
// reindex, rebuild and reorganisation.
//
// Contract: single-threaded (GUI thread). No routine raises: each resets the status globals of
// engine/isamfile.h first and leaves DbOk/DbError for the caller; the bool results repeat DbOk.
// Keys are byte strings of at most 50 characters (Windows-1252, compared as unsigned bytes, the
// shorter first on a common prefix); key numbers count from 1. References are data slot numbers.
// File layouts: engine/isamformat.h.
#pragma once

#include "engine/isamfile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TFileBlock; // one open table; opaque to callers

struct TEngineKeyDef {
    uint8_t KeyLength = 0;  // 1..50
    uint8_t Duplicates = 0; // 1: equal keys allowed, ordered by reference
};

// Fails by setting DbOk to false. The key is cut to 50 characters by the caller's own rules.
using TEngineKeyBuilder = std::function<void(const void* record, uint16_t keyNr, std::string& key)>;
// Turns an old record into a new one; false drops it. length: in the old record's length, out the
// new one's (only variable records may change it). Fails by setting DbOk to false.
using TRecordConverter = std::function<bool(const void* oldRecord, void* newRecord, uint16_t& length)>;
// Called after every record of a restructure (keyNr 0) or reindex pass (keyNr 1..K) with the records
// read, the records written or keys added, the record and its length; stops the pass by setting DbOk
// to false (reported as 10460).
using TEngineProgressHook = std::function<void(uint16_t keyNr, int32_t recordsRead, int32_t recordsWritten,
                                               const void* record, uint16_t length)>;
extern TEngineProgressHook EngineProgressHook;

// Frame of every public operation: entry check (started, a real open fileblock, writes allowed,
// key number in range) and the exit mapping of 10140 on a read-only fileblock to 10397.
// keyNr -1: the operation names no key.
bool EngineEntryCheck(TFileBlock* fb, bool needsFileBlock, bool writes, int keyNr);
void EngineExitCheck(TFileBlock* fb);

// Lifecycle. EngineStart gives the number of page buffers allocated (0 on failure).
int32_t EngineStart(int32_t reserved, int32_t pageBuffers);
bool EngineStop();
bool EngineStarted();

// Fileblocks. The name is "data[;index]" without or with an extension; ".DAT", ".IX", ".DIA",
// ".SAV" and ".MSG" are forced onto it. keyTable holds keyCount entries (keys 1..K).
bool EngineCreateFileBlock(const std::string& name, int32_t recordLength, int keyCount,
                           const TEngineKeyDef* keyTable);
bool EngineOpenFileBlock(TFileBlock*& fb, const std::string& name, bool readOnly, bool forceReadOnly,
                         bool journaled, bool shared);
bool EngineCloseFileBlock(TFileBlock*& fb);
// Lets go of a fileblock whose close could not write what it holds (a full disk), as a power cut
// would: its files are closed as they are, and the in-use mark on disk has the next open rebuild it.
void EngineAbandonFileBlock(TFileBlock*& fb);
// Writes what the changes since the last flush left in memory (held main sections, collected appends,
// index pages and headers) and syncs the data file; the index itself is not synced (the in-use mark
// has a start after a cut rebuild it).
bool EngineFlushFileBlock(TFileBlock* fb);
// Whether a change was made since the last flush, so that a flush has something to write: cheap,
// for the callers that settle every open file whenever the program waits for the operator.
bool EngineHoldsChanges(const TFileBlock* fb);
// Durable writes: each change is followed by a flush, and records are added, rewritten and deleted in
// the order that lets a power cut leave every record either whole or as it was. Off for bulk work,
// which rebuilds after a cut instead: then a change may sit in memory until the next flush, the close,
// the switch to durable writes or the held budget of the rewrites (isamvarrec.cpp), and a program that
// dies before that loses it. What reached the data file survives: the in-use mark set before the first
// change has the next open rebuild the index from it.
bool EngineSetDurableWrites(TFileBlock* fb, bool durable);
bool EngineEraseFileBlock(const std::string& name);

// Layout of an open fileblock, for the object layer's comparison with its own definition.
int EngineKeyCount(TFileBlock* fb);
int EngineKeyLength(TFileBlock* fb, int keyNr);
bool EngineKeyDuplicates(TFileBlock* fb, int keyNr);
bool EngineIsReadOnly(TFileBlock* fb);

// Fixed records. The record must begin with a LongInt 0 (the delete mark).
bool EngineAddRecord(TFileBlock* fb, int32_t& ref, const void* record);
bool EngineGetRecord(TFileBlock* fb, int32_t ref, void* record, bool lock = false);
bool EngineGetRecordTolerant(TFileBlock* fb, int32_t ref, void* record);
bool EngineGetRecordMark(TFileBlock* fb, int32_t ref, int32_t& mark);
bool EnginePutRecord(TFileBlock* fb, int32_t ref, const void* record, bool lock = false);
bool EngineDeleteRecord(TFileBlock* fb, int32_t ref);
int32_t EngineUsedRecords(TFileBlock* fb);
int32_t EngineFileLength(TFileBlock* fb);
int32_t EngineRecordLength(TFileBlock* fb);

// Locks: every file is opened exclusively, so these take no lock; they only run the entry and exit
// checks. The tests answer 0 (no lock held), the global one true. The ...KeepStatus variants leave
// the caller's status as it was when they succeed.
bool EngineGlobalLock();
bool EngineGlobalLockKeepStatus();
void EngineLockFileBlock(TFileBlock* fb);
void EngineUnlockFileBlock(TFileBlock* fb);
void EngineLockRecord(TFileBlock* fb, int32_t ref);
void EngineUnlockRecord(TFileBlock* fb, int32_t ref);
void EngineUnlockAllRecords(TFileBlock* fb);
int EngineFileBlockLocked(TFileBlock* fb, bool keepStatus = false);
int EngineReadLocked(TFileBlock* fb, bool keepStatus = false);
int EngineWriteLocked(TFileBlock* fb, bool keepStatus = false);
int EngineRecordLocked(TFileBlock* fb, int32_t ref, bool keepStatus = false);

// Keys. "var" arguments return the entry met; Next/Prev continue from the index's position, or,
// after a change of the index, from the key and reference the caller passes back.
bool EngineFindKey(TFileBlock* fb, int keyNr, int32_t& ref, const std::string& key);
bool EngineSearchKey(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key);
bool EngineNextKey(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key);
bool EnginePrevKey(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key);
bool EngineClearKey(TFileBlock* fb, int keyNr);
bool EngineFindKeyAndRef(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key, int direction);
bool EngineFindKeyAndRefOrNear(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key);
bool EngineKeyExists(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key);
bool EngineAddKey(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key);
// Makes sure that every index has the pages a split of each of its levels would take, growing the
// index file when it must: a change whose undo adds keys again then needs no room on the disk.
bool EngineReserveKeyPages(TFileBlock* fb);
bool EngineDeleteKey(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key);
int32_t EngineUsedKeys(TFileBlock* fb, int keyNr);
bool EngineKeyPosition(TFileBlock* fb, int keyNr, uint16_t& position, uint16_t scale, const std::string& key,
                       int32_t ref);
bool EngineKeyAtPosition(TFileBlock* fb, int keyNr, uint16_t position, uint16_t scale, std::string& key,
                         int32_t& ref);

// Whether the key headers' counts can belong to the data file as its header describes it: every
// record has one entry in each key (a unique key may lack those a rebuild found to be duplicates),
// no key holds more entries than the file has records (fixed records: every slot in use is one) or
// its pages can hold, a key's root is set exactly while it holds entries, and a tree as deep as the
// one below the root can hold them (a root that is a leaf holds them all).
bool EngineIndexCountsAgree(TFileBlock* fb, bool variable);

// Variable-length records (at most 65520 bytes) in chains of sections of the slot length.
bool EngineSetSectionBuffer(uint16_t size);
void EngineFreeSectionBuffer();
bool EngineEnsureSectionBuffer(uint16_t size);
uint16_t EngineSectionBufferSize();
bool EngineAddVarRecord(TFileBlock* fb, int32_t& ref, const void* record, uint16_t length);
// length: in the buffer's capacity, out the bytes delivered (a longer record is cut, no failure).
bool EngineGetVarRecord(TFileBlock* fb, int32_t ref, void* record, uint16_t& length);
bool EngineGetVarRecordTolerant(TFileBlock* fb, int32_t ref, void* record, uint16_t& length);
bool EnginePutVarRecord(TFileBlock* fb, int32_t ref, const void* record, uint16_t length);
bool EngineDeleteVarRecord(TFileBlock* fb, int32_t ref);
// Overwrites bytes offset..offset+length-1 of a stored variable record where they lie, leaving its
// length, its sections and every other byte alone (no key sees a change, the in-use flag stays).
bool EnginePatchVarRecord(TFileBlock* fb, int32_t ref, uint16_t offset, const void* bytes, uint16_t length);

// Bulk adds into an emptied fileblock: stamps the index on disk as incomplete at once, so that
// whatever closes or flushes the fileblock before its keys are built (a reindex) leaves an index
// the next open rebuilds. False, with nothing changed, when the index carries no stamp.
bool EngineMarkIndexIncomplete(TFileBlock* fb);

// Restructure and reindex (the fileblock must be closed). The name may carry a third ";" part that
// names the save copy's base.
bool CopyRecordUnlessDeleted(const void* oldRecord, void* newRecord, uint16_t& length);
bool RestructureFileBlock(const std::string& name, int32_t newLength, int32_t oldLength,
                          const TRecordConverter& converter, int32_t growthAllowance, bool variable);
// A unique key whose number the object layer gives automatically (a LongInt at Offset of the record).
struct TAutoNumberKey {
    int KeyNr = 0;
    int32_t Offset = 0;
    int32_t Increment = 1;
};

struct TRebuildOptions {
    // The key builder is handed a zero-filled buffer of at least this many bytes with the record at
    // its start, so that it never reads past a short or damaged record.
    int32_t BuilderBufferSize = 0;
    // A record whose automatic number collides with another's is given the next free number instead
    // of being left out of that key.
    std::vector<TAutoNumberKey> AutoNumbers;
    // The restructure before this reindex left records out and named them in the log: the reindex
    // keeps those lines at the log's start.
    bool CarryLog = false;
};

// Without deleteDuplicates a record whose key would be a duplicate in a unique index stays in the
// data file and in its other keys; the log names it.
bool ReindexFileBlock(const std::string& name, int keyCount, const TEngineKeyDef* keyTable, bool& logWritten,
                      bool deleteDuplicates, const TEngineKeyBuilder& keyBuilder, bool variable,
                      const TRebuildOptions& options = {});
// Test seam: how many bytes of gathered keys one pass over the data file may hold before it leaves
// key numbers to a further pass (0: the default of 32 MB).
void SetReindexPassBudget(int64_t bytes);
// The rebuilds and reorganisations never delete a record for a duplicate key.
bool RebuildFixedFileBlock(const std::string& name, int32_t recordLength, int keyCount,
                           const TEngineKeyDef* keyTable, const TEngineKeyBuilder& keyBuilder,
                           const TRebuildOptions& options = {});
bool RebuildVarFileBlock(const std::string& name, int32_t sectionLength, int keyCount,
                         const TEngineKeyDef* keyTable, const TEngineKeyBuilder& keyBuilder,
                         const TRebuildOptions& options = {});
bool ReorgFixedFileBlock(const std::string& name, int32_t newRecordLength, int keyCount,
                         const TEngineKeyDef* keyTable, int32_t oldRecordLength, const TEngineKeyBuilder& keyBuilder,
                         const TRecordConverter& converter, const TRebuildOptions& options = {});
bool ReorgVarFileBlock(const std::string& name, int32_t newSectionLength, int keyCount,
                       const TEngineKeyDef* keyTable, int32_t oldSectionLength, int32_t growthAllowance,
                       const TEngineKeyBuilder& keyBuilder, const TRecordConverter& converter,
                       const TRebuildOptions& options = {});
// Finishes or undoes a restructure that was stopped half-way (the program was killed), from
// whichever copy of the data is whole, and deletes the index so that the next open rebuilds it.
// True when it found such a state. File errors are left for the next open to report.
bool RecoverInterruptedRestructure(const std::string& name);
// Mends a data header whose slot length alone is damaged (the file's size and slot count fit
// slotLength, not the stored length) and marks the file unclosed, so that the next open rebuilds it.
// True when it mended the header.
bool EngineRepairSlotLength(const std::string& name, int32_t slotLength);
