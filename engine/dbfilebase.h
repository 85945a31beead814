// The engine-call shell under the data-file object: every call into the engine passes through one
// of the steps of TDbFileBase, which repeats it while the file's lock-error handler asks for another
// attempt (random back-off, then the operator's question), maps engine and object-layer statuses onto
// severity classes, and adds the object layer's own checks around the engine operations.
//
// The steps never raise: they leave DbOk/DbError as the last attempt (or their own check) left them
// and return DbErrorClass(). Single-threaded: the counters are process-wide.
#pragma once

#include "engine/isam.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The operator's answer to a lock or access failure: true tries again. kind: see TDbRetryKind.
using TDbRetryHandler = std::function<bool(const std::string& logicalName, uint8_t kind)>;
// Writes key keyNr (1-based) of the record; at most 50 characters are kept.
using TDbKeyBuilder = std::function<void(const void* record, uint16_t keyNr, std::string& key)>;
// For a rewrite from oldRecord to newRecord: clears mayChange[keyNr - 1] (all set on entry) for each
// key whose bytes the builder makes the same from both records, so that neither of them is built.
using TDbKeyChangeFilter =
    std::function<void(const void* oldRecord, const void* newRecord, std::vector<char>& mayChange)>;
// TDbRecordCheck: whether a record read back from the data file is one that a whole write left there;
// a rebuild leaves out the records it refuses (what a power cut left of a write it stopped half-way).
// TDbProgressHandler, a rebuild's progress: stage 0 at the start and 2 at the end (a..d 0, record = the
// user buffer); stage 1 per record with a = key number (0 while copying), b = records read, c = records
// written or keys added, record and d = its length.
using TDbRecordCheck = std::function<bool(const void* record, uint16_t length)>;
using TDbProgressHandler = std::function<void(const std::string& logicalName, uint8_t stage, int32_t a,
                                              int32_t b, int32_t c, const void* record, uint16_t d)>;

enum TDbRetryKind : uint8_t {
    RkLocked = 1,        // a class-2 engine status not listed below
    RkRecordLock = 2,    // 10335
    RkFileLock = 3,      // 10330, 10332
    RkRebuild = 5,       // the open found the index unusable
    RkCreate = 6,        // the open found no data file
    RkDriveNotReady = 7, // 10110
    RkPathNotFound = 8,  // 9900
};

// Retry count meaning "retry without limit and without asking".
constexpr uint16_t DbRetryForever = 0xFFFF;
constexpr uint16_t DbDefaultReadLimit = 65520;
constexpr int DbMaxKeyLength = 50;
constexpr int DbMaxKeys = 110;
constexpr uint32_t DbFileSignature = 0x11915158;

extern uint16_t DbRetryCounter;  // attempts made in the current retry loop
extern int32_t DbRetryBaseDelay; // milliseconds, 30 at start
extern TDbRetryHandler DbRetryCallback;
// Replaces the default retry handler that every TDbFile copies when constructed.
void SetDbRetryCallback(TDbRetryHandler handler);

// Class of the current DbError: 0 success, 1 not found, 2 no access, 3 and above severe (99 for an
// object-layer code of an unknown group).
int DbErrorClass();
// Waits 1..base ms for a negative argument, else 1..3*base ms.
void DbRandomBackoff(int percent);

struct TDbKeyDef {
    bool Defined = false;
    uint8_t KeyLength = 0;
    bool Duplicates = false;
    int32_t AutoNumberOffset = -1; // offset of the auto-number LongInt in the user buffer, -1 none
    int32_t AutoStart = 1;
    int32_t AutoIncrement = 1;
};

class TDbFileBase {
public:
    virtual ~TDbFileBase() = default;

    // Called after every attempt of every engine call; true repeats the call.
    virtual bool HandleLockError();
    // The key of the record, cut to 50 characters.
    virtual void BuildKey(const void* record, uint16_t keyNr, std::string& key);
    // Rebuilds data and index files (the fileblock must be closed), with progress reports.
    virtual int RebuildFiles();
    // Builds every key anew from the data file, which keeps its slots (the fileblock must be closed).
    int ReindexFiles();

    const std::string& FileName() const { return FFileName; }
    const std::string& LogicalName() const { return FLogicalName; }
    bool VariableRecords() const { return FVariable; }
    uint16_t RecordLength() const { return FRecordLength; }
    uint16_t KeyCountDefined() const { return FKeyCount; }
    uint16_t BufferSize() const { return FBufferSize; }
    bool IsOpen() const { return FFileBlock != nullptr; }

protected:
    // ---- engine-call steps ----
    int32_t RecordMark(int32_t ref, int32_t& mark);
    bool RecordInUse(int32_t ref);
    bool NextUsedRef(int32_t& ref);
    bool PrevUsedRef(int32_t& ref);
    int FlushStep();
    int FileLengthStep(int32_t& n);
    int FindKeyStep(uint16_t keyNr, int32_t& ref, const std::string& key);
    int SearchKeyStep(uint16_t keyNr, int32_t& ref, std::string& key);
    int FindKeyAndRefStep(uint16_t keyNr, int32_t& ref, std::string& key, int direction);
    int FindKeyAndRefOrNearStep(uint16_t keyNr, int32_t& ref, std::string& key);
    int NextKeyStep(uint16_t keyNr, int32_t& ref, std::string& key);
    int PrevKeyStep(uint16_t keyNr, int32_t& ref, std::string& key);
    int ClearKeyStep(uint16_t keyNr);
    int DeleteKeyStep(uint16_t keyNr, int32_t ref, const std::string& key);
    int AddKeyStep(uint16_t keyNr, int32_t ref, const std::string& key);
    int UsedRecordsStep(int32_t& n);
    int UsedKeysStep(uint16_t keyNr, int32_t& n);
    int KeyPositionStep(uint16_t keyNr, uint16_t& position, uint16_t scale, const std::string& key,
                        int32_t ref);
    int KeyAtPositionStep(uint16_t keyNr, uint16_t position, uint16_t scale, std::string& key, int32_t& ref);
    int ReadRecordStep(int32_t ref);
    int AddRecordStep();
    int PutRecordStep();
    int WriteRecordStep(bool add);
    int DeleteRecordDataStep();
    // Key of the user buffer with the current reference.
    int DeleteRecordKeyStep(uint16_t keyNr);
    int AddRecordKeyStep(uint16_t keyNr);
    int ReserveKeyPagesStep();
    int LockFileBlockStep();
    int UnlockFileBlockStep();
    bool AnyLockHeld();
    // The object's own checks before an open or create; false with DbOk false and DbError the code.
    bool CheckObject();
    int OpenStep();
    // The first and the last entry of every key name slots in use, and those of an automatically
    // numbered key records of their number: the ends of another file's index, or of one whose pages
    // took damage, would not. Leaves the status reset and every key's position cleared.
    bool IndexEndsFit(TFileBlock* fb);
    int CreateStep();
    int CloseStep();
    int EraseStep();
    // The weight of the file in the open-file ring: data, index and journal files.
    uint16_t Weight() const;

    // Runs op, repeating it while HandleLockError answers true. Inside a reading method an index found
    // damaged is built anew from the data file and op runs once more.
    template <class Op> int RetryLoop(uint16_t start, Op&& op) {
        DbRetryCounter = start;
        op();
        while (HandleLockError())
            op();
        if (!DbOk && FRepairOnDamage && IsIndexDamage(DbError)) {
            FRepairOnDamage = false;
            if (RepairDamagedIndex()) {
                DbRetryCounter = start;
                op();
                while (HandleLockError())
                    op();
            }
        }
        return DbErrorClass();
    }
    static bool IsIndexDamage(int32_t code) {
        return code == EsBadPageSize || code == EsBadIndexKeyLength || code == EsTooManyItems;
    }
    // Rebuilds the index of the open file after a read found it damaged and opens it again.
    virtual bool RepairDamagedIndex() { return false; }
    // Marks the reading methods, in which the repair may run: their position is a key and a
    // reference, which a reindex keeps valid. Writing methods stop at the damage instead.
    struct TRepairScope {
        explicit TRepairScope(TDbFileBase* f) : File(f) { File->FRepairOnDamage = true; }
        ~TRepairScope() { File->FRepairOnDamage = false; }
        TRepairScope(const TRepairScope&) = delete;
        TRepairScope& operator=(const TRepairScope&) = delete;
        TDbFileBase* File;
    };
    bool FRepairOnDamage = false;
    // Between BeginKeylessAdds and EndKeylessAdds: only data records are written. A read sees the
    // file as it was at the begin (anything may read during the adds: a timer, a spot of the cluster
    // while the import window passes messages): empty, or with FKeylessFilled through the index as it
    // stood then, which the adds leave alone. A change of a record or key is refused.
    bool FKeyless = false;
    bool FKeylessFilled = false;
    bool KeylessRefused();
    bool KeylessReadsEmpty(int32_t code);
    TRebuildOptions RebuildOptions() const;
    int RunRebuild(bool reindexOnly);
    uint16_t LockStart() const { return static_cast<uint16_t>(FRetryCount - FRetryCount / 8); }
    std::vector<TEngineKeyDef> EngineKeyTable() const;
    int32_t FirstLong(const uint8_t* buffer) const;

    TFileBlock* FFileBlock = nullptr;
    // Each change is flushed at once (auto-flush): the engine writes it so that a power cut cannot tear it.
    bool FDurableWrites = false;
    std::string FFileName;    // full path without extension
    std::string FLogicalName; // upper case
    bool FSaveMode = false;
    bool FShared = false;
    bool FReadOnly = false;
    bool FFourthFlag = false;
    bool FVariable = false;
    uint16_t FRecordLength = 0;
    uint16_t FKeyCount = 0;
    std::vector<TDbKeyDef> FKeys; // 1-based: FKeys[k - 1]
    uint8_t* FUserBuffer = nullptr;
    bool FOwnsUserBuffer = false;
    std::vector<uint8_t> FWork;
    std::vector<uint8_t> FCopy;
    uint16_t FBufferSize = 0;
    int32_t FCurrentRef = -1;
    int32_t FReadRef = -1;
    int32_t FCopyRef = -1;
    uint16_t FReadLimit = DbDefaultReadLimit;
    uint16_t FSetLength = 0;
    uint16_t FUserLength = 0;
    uint16_t FReadLength = 0;
    uint16_t FCopyLength = 0;
    TDbRetryHandler FRetryHandler;
    TDbKeyBuilder FKeyBuilder;
    TDbKeyChangeFilter FKeyChangeFilter;
    TDbProgressHandler FProgressHandler;
    TDbRecordCheck FRecordCheck;
    uint16_t FRetryCount = 0;
};

// Reorganise a file to a new record (or section) length with a converter; no index is rebuilt.
// Both return DbErrorClass().
int ReorgFixedFile(const std::string& fileName, uint16_t newRecordLength, uint16_t presentRecordLength,
                   const TRecordConverter& converter);
int ReorgVarFile(const std::string& fileName, uint16_t newSectionLength, uint16_t presentSectionLength,
                 uint16_t growthAllowance, const TRecordConverter& converter);
