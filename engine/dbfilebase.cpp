/*
 * Wraps the ISAM engine's operations on a data file and its index in steps that report through the
 * global DbOk and DbError and return a severity class. A typical key or record step first lets the
 * keyless-add guards answer, then runs its engine call in RetryLoop, where HandleLockError decides
 * after a failure whether to wait, ask or give up. The steps share state in members: a read fills
 * FWork, while writes and key building take FUserBuffer, and FCurrentRef ties a record's data to
 * its keys. OpenStep must have set FFileBlock before the record and key steps run; creating,
 * erasing and rebuilding go by file name instead.
 */
#include "engine/dbfilebase.h"

#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "platform/os/osclock.h"

#include <algorithm>
#include <cstring>

// Not a plain count of attempts: a loop may start it above zero (LockStart), and HandleLockError
// sets it to the limit to cut the automatic retries short.
uint16_t DbRetryCounter = 0;
int32_t DbRetryBaseDelay = 30;
TDbRetryHandler DbRetryCallback = [](const std::string&, uint8_t) { return false; };

namespace {

// Seeds the back-off's random source once when the layer is loaded.
struct TShellStart {
    TShellStart() { OsRandomizeFromClock(); }
} ShellStart;

} // namespace

// An empty handler is replaced by one that answers no, so DbRetryCallback can be called without a
// test.
void SetDbRetryCallback(TDbRetryHandler handler) {
    DbRetryCallback = handler ? std::move(handler) : [](const std::string&, uint8_t) { return false; };
}

// Codes below 0x3000 are classed by the engine. For the others the fourth hex digit is the group,
// and the class is the group less 2: 0x4005 gives group 4 and so class 2.
int DbErrorClass() {
    int32_t code = DbError;
    if (code < 0x3000) return EngineStatusClass();
    switch ((code >> 12) & 0xF) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    case 7:
        return 5;
    default:
        return 99;
    }
}

// Only the sign of percent counts, not its size. With the base at 30, an argument of 75 gives a
// span of 90 ms and one of -25 a span of 30 ms.
void DbRandomBackoff(int percent) {
    // A base of zero or less would leave no span to draw from, so at least 1 ms is used.
    int32_t base = std::max<int32_t>(DbRetryBaseDelay, 1);
    int32_t span = percent < 0 ? base : 3 * base;
    DbSleep(static_cast<uint32_t>(span - static_cast<int32_t>(OsRandom(static_cast<uint32_t>(span)))));
}

// ---- lock errors ----

bool TDbFileBase::HandleLockError() {
    if (DbOk) return false;
    uint16_t r = FRetryCount;
    // The counter stops at 0xFFFF, since wrapping to 0 would start the attempts over. With
    // DbRetryForever it is not moved at all, so it stays below the limit.
    if (r != DbRetryForever && DbRetryCounter < 0xFFFF) ++DbRetryCounter;
    if (DbErrorClass() != 2) return false;
    uint8_t kind = RkLocked;
    switch (DbError) {
    case 10110:
        kind = RkDriveNotReady;
        // Putting the counter at the limit ends the silent retries: the test against r below fails
        // and the question comes after the first failure. This holds for DbRetryForever too.
        DbRetryCounter = r;
        break;
    case EsPathNotFound:
        kind = RkPathNotFound;
        DbRetryCounter = r;
        break;
    case 10335:
        kind = RkRecordLock;
        break;
    case 10330:
    case 10332:
        kind = RkFileLock;
        break;
    default:
        break;
    }
    // The sign turns once more than half of the attempts are used, so early waits are long and
    // later ones short. With r = 8 the first failure gives (8 - 2) * 100 / 8 = 75, the fifth (8 -
    // 10) * 100 / 8 = -25. A count of zero skips the wait, and also the division by zero.
    if (r > 0)
        DbRandomBackoff((static_cast<int32_t>(r) - 2 * static_cast<int32_t>(DbRetryCounter)) * 100 /
                        static_cast<int32_t>(r));
    if (DbRetryCounter < r) return true;
    // While some open file holds a lock, the question is left out and the caller gets the class-2
    // status, so a lock is not kept for as long as a prompt stands unanswered. The drive and path
    // failures are asked about even then.
    if (AnyLockHeld() && kind != RkDriveNotReady && kind != RkPathNotFound) return false;
    // The question keeps the caller's status: a "no" ends the step with the class-2 status.
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    bool again = FRetryHandler && FRetryHandler(FLogicalName, kind);
    RestoreDbStatus(saved);
    if (!again) return false;
    // A yes opens a full new round from zero, even for steps that began at LockStart: with r = 16
    // up to 16 attempts follow before the next question.
    DbRetryCounter = 0;
    return true;
}

// Looks at every open file object, not only this one, and counts read, write and fileblock locks
// alike. Objects without a fileblock are passed over.
bool TDbFileBase::AnyLockHeld() {
    bool held = false;
    ForEachOpenDbFile([&held](TDbFile* file) {
        TFileBlock* fb = file->FFileBlock;
        if (fb != nullptr && (EngineReadLocked(fb, true) != 0 || EngineWriteLocked(fb, true) != 0 ||
                              EngineFileBlockLocked(fb, true) != 0))
            held = true;
    });
    return held;
}

// Without a builder the key keeps what the caller passed in; the record key steps pass an empty
// string.
void TDbFileBase::BuildKey(const void* record, uint16_t keyNr, std::string& key) {
    if (FKeyBuilder) FKeyBuilder(record, keyNr, key);
    if (key.size() > DbMaxKeyLength) key.resize(DbMaxKeyLength);
}

std::vector<TEngineKeyDef> TDbFileBase::EngineKeyTable() const {
    // At least one entry is made, so that data() points at a real element even for a file without
    // keys.
    std::vector<TEngineKeyDef> table(std::max<size_t>(FKeys.size(), 1));
    for (size_t i = 0; i < FKeys.size(); ++i) {
        table[i].KeyLength = FKeys[i].KeyLength;
        table[i].Duplicates = FKeys[i].Duplicates ? 1 : 0;
    }
    return table;
}

// Copies the bytes rather than casting the pointer, so the buffer needs no alignment.
// ReadRecordStep uses it on the deletion mark at the start of a record, where zero means in use.
int32_t TDbFileBase::FirstLong(const uint8_t* buffer) const {
    int32_t v = 0;
    std::memcpy(&v, buffer, sizeof v);
    return v;
}

uint16_t TDbFileBase::Weight() const {
    uint16_t w = 1;
    if (FKeyCount > 0) ++w;
    // The journal counts only if the file can be written: a read-only file with one key weighs 2
    // even in save mode.
    if (FSaveMode && !FReadOnly) ++w;
    return w;
}

// ---- engine-call steps ----

int32_t TDbFileBase::RecordMark(int32_t ref, int32_t& mark) {
    RetryLoop(0, [&] { EngineGetRecordMark(FFileBlock, ref, mark); });
    int32_t code = DbError;
    if (code == EsShortRead) ResetDbStatus();
    return code;
}

bool TDbFileBase::RecordInUse(int32_t ref) {
    ResetDbStatus();
    // Starts at a value other than 0, so a mark that was never filled in cannot pass for a record
    // in use.
    int32_t mark = -1;
    return RecordMark(ref, mark) == 0 && mark == 0;
}

// Searches upward from the slot after ref, so 0 starts at the first record. On false, ref stands
// on the slot that could not be read; DbOk tells the end of the file (true) from a real failure
// (false).
bool TDbFileBase::NextUsedRef(int32_t& ref) {
    for (;;) {
        ++ref;
        int32_t mark = -1;
        ResetDbStatus();
        if (RecordMark(ref, mark) != 0) return false;
        if (mark == 0) return true;
    }
}

// Unlike NextUsedRef, this tests ref itself first, so a caller that wants the record before the
// current one must step down beforehand. From 5, with slot 5 deleted and slot 4 in use, it gives
// 4. The search stops at 1, as slot 0 holds no record.
bool TDbFileBase::PrevUsedRef(int32_t& ref) {
    if (ref <= 0) return false;
    for (; ref >= 1; --ref) {
        int32_t mark = -1;
        ResetDbStatus();
        if (RecordMark(ref, mark) != 0) return false;
        if (mark == 0) return true;
    }
    return false;
}

// Guard for steps that change existing records or keys: true means the status is already set and
// the step must return without calling the engine.
bool TDbFileBase::KeylessRefused() {
    if (!FKeyless) return false;
    DbOk = false;
    DbError = DsKeylessAddsOnly;
    return true;
}

// Guard for reads during keyless adds to a file that was empty at their start. The caller picks
// the code, so the reader sees an ordinary "nothing there" status. With FKeylessFilled the engine
// is asked as usual.
bool TDbFileBase::KeylessReadsEmpty(int32_t code) {
    if (!FKeyless || FKeylessFilled) return false;
    DbOk = false;
    DbError = code;
    return true;
}

int TDbFileBase::FlushStep() {
    return RetryLoop(0, [&] { EngineFlushFileBlock(FFileBlock); });
}

int TDbFileBase::ReserveKeyPagesStep() {
    return RetryLoop(0, [&] { EngineReserveKeyPages(FFileBlock); });
}

int TDbFileBase::FileLengthStep(int32_t& n) {
    return RetryLoop(0, [&] { n = EngineFileLength(FFileBlock); });
}

int TDbFileBase::FindKeyStep(uint16_t keyNr, int32_t& ref, const std::string& key) {
    if (KeylessReadsEmpty(EsKeyNotFound)) return DbErrorClass();
    return RetryLoop(0, [&] { EngineFindKey(FFileBlock, keyNr, ref, key); });
}

int TDbFileBase::SearchKeyStep(uint16_t keyNr, int32_t& ref, std::string& key) {
    if (KeylessReadsEmpty(EsKeyNotFound)) return DbErrorClass();
    return RetryLoop(0, [&] { EngineSearchKey(FFileBlock, keyNr, ref, key); });
}

int TDbFileBase::FindKeyAndRefStep(uint16_t keyNr, int32_t& ref, std::string& key, int direction) {
    if (KeylessReadsEmpty(EsKeyNotFound)) return DbErrorClass();
    return RetryLoop(0, [&] { EngineFindKeyAndRef(FFileBlock, keyNr, ref, key, direction); });
}

int TDbFileBase::FindKeyAndRefOrNearStep(uint16_t keyNr, int32_t& ref, std::string& key) {
    if (KeylessReadsEmpty(EsKeyNotFound)) return DbErrorClass();
    return RetryLoop(0, [&] { EngineFindKeyAndRefOrNear(FFileBlock, keyNr, ref, key); });
}

int TDbFileBase::NextKeyStep(uint16_t keyNr, int32_t& ref, std::string& key) {
    if (KeylessReadsEmpty(EsNoNextKey)) return DbErrorClass();
    return RetryLoop(0, [&] { EngineNextKey(FFileBlock, keyNr, ref, key); });
}

int TDbFileBase::PrevKeyStep(uint16_t keyNr, int32_t& ref, std::string& key) {
    if (KeylessReadsEmpty(EsNoNextKey)) return DbErrorClass();
    return RetryLoop(0, [&] { EnginePrevKey(FFileBlock, keyNr, ref, key); });
}

int TDbFileBase::ClearKeyStep(uint16_t keyNr) {
    // Only the index's position: the last key is looked for from the end, as in the empty file.
    if (KeylessReadsEmpty(EsNoPrevKey)) return DbErrorClass();
    return RetryLoop(0, [&] { EngineClearKey(FFileBlock, keyNr); });
}

int TDbFileBase::DeleteKeyStep(uint16_t keyNr, int32_t ref, const std::string& key) {
    if (KeylessRefused()) return DbErrorClass();
    return RetryLoop(0, [&] { EngineDeleteKey(FFileBlock, keyNr, ref, key); });
}

int TDbFileBase::AddKeyStep(uint16_t keyNr, int32_t ref, const std::string& key) {
    if (KeylessRefused()) return DbErrorClass();
    return RetryLoop(0, [&] { EngineAddKey(FFileBlock, keyNr, ref, key); });
}

int TDbFileBase::UsedRecordsStep(int32_t& n) {
    return RetryLoop(0, [&] { n = EngineUsedRecords(FFileBlock); });
}

int TDbFileBase::UsedKeysStep(uint16_t keyNr, int32_t& n) {
    // Zero keys is a valid answer rather than a failure, so this case returns success itself
    // instead of using KeylessReadsEmpty, which would set an error.
    if (FKeyless && !FKeylessFilled) {
        n = 0;
        return 0;
    }
    return RetryLoop(0, [&] { n = EngineUsedKeys(FFileBlock, keyNr); });
}

int TDbFileBase::KeyPositionStep(uint16_t keyNr, uint16_t& position, uint16_t scale, const std::string& key,
                                 int32_t ref) {
    if (KeylessReadsEmpty(EsKeyNotFound)) return DbErrorClass();
    // Cut to the same length as BuildKey cuts, so an overlong search key can still match a stored
    // one.
    std::string k = key.substr(0, DbMaxKeyLength);
    return RetryLoop(0, [&] { EngineKeyPosition(FFileBlock, keyNr, position, scale, k, ref); });
}

int TDbFileBase::KeyAtPositionStep(uint16_t keyNr, uint16_t position, uint16_t scale, std::string& key,
                                   int32_t& ref) {
    if (KeylessReadsEmpty(EsKeyNotFound)) return DbErrorClass();
    return RetryLoop(0, [&] { EngineKeyAtPosition(FFileBlock, keyNr, position, scale, key, ref); });
}

// Reads into FWork, not into the user buffer. A record marked deleted is reported as
// DsRecordDeleted although its bytes have been read.
int TDbFileBase::ReadRecordStep(int32_t ref) {
    if (KeylessReadsEmpty(EsKeyNotFound)) return DbErrorClass();
    // Set before the attempt, so after a failure it names the record that was asked for, not one
    // that was read.
    FReadRef = ref;
    // The tolerant read is for files holding a read or write lock, which this program never takes.
    if (FVariable) {
        uint16_t capacity = std::min(FReadLimit, FBufferSize);
        RetryLoop(0, [&] {
            // Set anew on each attempt, because the engine call changes it: it goes in as the room
            // available and comes back as the length read.
            uint16_t length = capacity;
            EngineGetVarRecord(FFileBlock, ref, FWork.data(), length);
            FReadLength = length;
        });
    } else {
        RetryLoop(0, [&] { EngineGetRecord(FFileBlock, ref, FWork.data()); });
    }
    if (!DbOk && DbError == EsRecordMarkUnreadable) {
        ResetDbStatus();
        // With the mark cleared, the test below takes the record as in use, so its data is still
        // delivered with a success status.
        std::memset(FWork.data(), 0, 4);
    }
    if (DbOk && FirstLong(FWork.data()) != 0) {
        DbOk = false;
        DbError = DsRecordDeleted;
    }
    return DbErrorClass();
}

// Has no keyless guard, unlike PutRecordStep, because adding data records is what the keyless
// state allows.
int TDbFileBase::AddRecordStep() {
    return WriteRecordStep(true);
}

int TDbFileBase::PutRecordStep() {
    if (KeylessRefused()) return DbErrorClass();
    return WriteRecordStep(false);
}

// Adds the buffer as a new record or writes it over the current one.
int TDbFileBase::WriteRecordStep(bool add) {
    int cls;
    if (FVariable) {
        // The length must be set before each write of a variable record, since a write clears it
        // again below. This early return leaves the read limit and the current reference as they
        // were.
        if (FSetLength == 0) {
            DbOk = false;
            DbError = DsVarLengthNotSet;
            return DbErrorClass();
        }
        uint16_t length = FSetLength;
        cls = RetryLoop(0, [&] {
            if (add)
                EngineAddVarRecord(FFileBlock, FCurrentRef, FUserBuffer, length);
            else
                EnginePutVarRecord(FFileBlock, FCurrentRef, FUserBuffer, length);
        });
        FReadLength = length;
    } else {
        cls = RetryLoop(0, [&] {
            if (add)
                EngineAddRecord(FFileBlock, FCurrentRef, FUserBuffer);
            else
                EnginePutRecord(FFileBlock, FCurrentRef, FUserBuffer);
        });
    }
    // A failed add has no record to point at, so the reference is made invalid. After a failed
    // overwrite the record is still there and its reference is kept.
    if (add && cls > 0) FCurrentRef = -1;
    // The set length and the read limit serve one operation only. Both are reset whether the write
    // succeeded or not, so they cannot carry over to the next record.
    FSetLength = 0;
    FReadLimit = DbDefaultReadLimit;
    return cls;
}

// The current reference is dropped once the engine has been called, even if the call failed.
// DeleteRecordKeyStep needs that reference, so a record's keys must be deleted before its data.
int TDbFileBase::DeleteRecordDataStep() {
    if (KeylessRefused()) return DbErrorClass();
    int cls = RetryLoop(0, [&] {
        if (FVariable)
            EngineDeleteVarRecord(FFileBlock, FCurrentRef);
        else
            EngineDeleteRecord(FFileBlock, FCurrentRef);
    });
    FCurrentRef = -1;
    FSetLength = 0;
    FReadLimit = DbDefaultReadLimit;
    return cls;
}

int TDbFileBase::DeleteRecordKeyStep(uint16_t keyNr) {
    std::string key;
    BuildKey(FUserBuffer, keyNr, key);
    return DeleteKeyStep(keyNr, FCurrentRef, key);
}

// Takes the reference that AddRecordStep left in FCurrentRef, so the data must have been added
// first.
int TDbFileBase::AddRecordKeyStep(uint16_t keyNr) {
    std::string key;
    BuildKey(FUserBuffer, keyNr, key);
    return AddKeyStep(keyNr, FCurrentRef, key);
}

// Starts at LockStart, so only about an eighth of the retry count passes before the question. With
// 16 the counter starts at 14: the first failure makes it 15 and retries, the second makes it 16
// and asks. Below 8 the first failure asks.
int TDbFileBase::LockFileBlockStep() {
    return RetryLoop(LockStart(), [&] { EngineLockFileBlock(FFileBlock); });
}

// Makes a single attempt without RetryLoop. For an unshared file nothing is called, and the result
// is the class of the status already standing.
int TDbFileBase::UnlockFileBlockStep() {
    if (FShared) EngineUnlockFileBlock(FFileBlock);
    return DbErrorClass();
}

// Reports the first fault found. The order matters for the keys: the table's size is tested before
// its entries are read, and the loop ends at the first bad one.
bool TDbFileBase::CheckObject() {
    int32_t code = 0;
    if (FFileName.empty())
        code = DsNoFileName;
    else if (FUserBuffer == nullptr)
        code = DsNoUserBuffer;
    else if (FWork.empty())
        code = DsNoWorkBuffer;
    else if (FCopy.empty())
        code = DsNoCopyBuffer;
    else if (FRecordLength <= 21)
        code = DsRecordTooShort;
    else if (FKeyCount > DbMaxKeys)
        code = DsTooManyKeys;
    else if (FKeyCount > 0) {
        if (FKeys.size() < FKeyCount)
            code = DsNoKeyTable;
        else
            for (uint16_t k = 0; k < FKeyCount && code == 0; ++k) {
                if (!FKeys[k].Defined)
                    code = DsKeyNotDefined;
                else if (FKeys[k].KeyLength == 0)
                    code = DsKeyLengthZero;
                else if (FKeys[k].KeyLength > DbMaxKeyLength)
                    code = DsKeyTooLong;
            }
    }
    if (code == 0) return true;
    DbOk = false;
    DbError = code;
    return false;
}

// Calls the engine directly, without retries or questions, and overwrites FWork. OpenStep uses it
// before FFileBlock is set, which is why the fileblock is passed in.
bool TDbFileBase::IndexEndsFit(TFileBlock* fb) {
    // The highest valid reference: slot 0 is counted in the file length but is not a record.
    const int32_t slots = EngineFileLength(fb) - 1;
    const int32_t length = EngineRecordLength(fb);
    // The records are read into FWork below, so a buffer shorter than the engine's record length
    // ends the check before any read.
    bool fits = FWork.size() >= static_cast<size_t>(length);
    // An automatically numbered key takes every record, as a key with duplicates does.
    int32_t everyRecord = -1;
    for (uint16_t k = 1; k <= FKeyCount && everyRecord < 0; ++k)
        if (FKeys[k - 1].Duplicates) everyRecord = EngineUsedKeys(fb, k);
    for (uint16_t k = 1; k <= FKeyCount && fits; ++k) {
        const TDbKeyDef& def = FKeys[k - 1];
        if (everyRecord >= 0 && def.AutoNumberOffset >= 0 && EngineUsedKeys(fb, k) != everyRecord) {
            fits = false;
            break;
        }
        // From a cleared position the next key is the first entry and the previous key the last,
        // so the position is cleared before each of the two looks.
        for (const bool first : {true, false}) {
            int32_t ref = 0;
            std::string key;
            EngineClearKey(fb, k);
            if (!(first ? EngineNextKey(fb, k, ref, key) : EnginePrevKey(fb, k, ref, key))) {
                // Only an empty key has no ends.
                fits = (DbError == EsNoNextKey || DbError == EsNoPrevKey) && EngineUsedKeys(fb, k) == 0;
                // Leaves only the loop over the two ends. If the key was truly empty, fits is
                // still true and the next key is checked.
                break;
            }
            // A record whose mark took damage reads as deleted through any index: that is no sign of
            // another file's index.
            if (ref < 1 || ref > slots || !EngineGetRecord(fb, ref, FWork.data())) {
                fits = false;
                break;
            }
            // The number is compared only where its four bytes lie within the limit. With a length
            // of 100, a fixed record allows offsets up to 96 and a variable one up to 90.
            if (def.AutoNumberOffset >= 0 && def.AutoNumberOffset + 4 <= (FVariable ? length - 6 : length)) {
                int32_t number = 0;
                std::memcpy(&number, FWork.data() + def.AutoNumberOffset, 4);
                // The number is taken from the last five characters of the key, so anything may
                // stand before it. A key shorter than that cannot hold one and fails without being
                // cut.
                if (key.size() < 5 || Key5ToLong(key.substr(key.size() - 5)) != number) {
                    fits = false;
                    break;
                }
            }
        }
    }
    // An empty key leaves a "no next key" status behind, which would otherwise remain after a
    // successful open.
    ResetDbStatus();
    for (uint16_t k = 1; k <= FKeyCount; ++k)
        EngineClearKey(fb, k);
    ResetDbStatus();
    return fits;
}

// The fileblock stays in a local variable until all checks have passed, so after a mismatch this
// step has not made the object count as open.
int TDbFileBase::OpenStep() {
    if (!CheckObject()) return DbErrorClass();
    TFileBlock* fb = nullptr;
    RetryLoop(LockStart(),
              [&] { EngineOpenFileBlock(fb, FFileName, FReadOnly, FShared, FSaveMode, FFourthFlag); });
    if (!DbOk) return DbErrorClass();
    int32_t code = 0;
    // The key count is compared before the single keys, so the loop never asks for a key that one
    // side does not have.
    if (EngineRecordLength(fb) != FRecordLength)
        code = DsRecordLengthDiffers;
    else if (EngineKeyCount(fb) != FKeyCount)
        code = DsKeyLayoutDiffers;
    else
        for (uint16_t k = 1; k <= FKeyCount && code == 0; ++k)
            if (EngineKeyLength(fb, k) != FKeys[k - 1].KeyLength ||
                EngineKeyDuplicates(fb, k) != FKeys[k - 1].Duplicates)
                code = DsKeyLayoutDiffers;
    // An index of another file, or one whose headers took damage, is rebuilt from the data file as an
    // unclosed one is, before anyone walks a short index.
    if (code == 0 && FKeyCount > 0 && (!EngineIndexCountsAgree(fb, FVariable) || !IndexEndsFit(fb)))
        code = EsFileInUse;
    if (code != 0) {
        // The close comes first because it sets the status itself; the reason for the refusal is
        // written afterwards. If the close fails too, that code replaces the mismatch.
        if (!EngineCloseFileBlock(fb)) code = DsCloseAfterMismatch;
        DbOk = false;
        DbError = code;
        return DbErrorClass();
    }
    FFileBlock = fb;
    EngineSetDurableWrites(fb, FDurableWrites);
    return 0;
}

// Makes the files by name and does not set FFileBlock, so OpenStep has to follow before records
// can be used.
int TDbFileBase::CreateStep() {
    if (!CheckObject()) return DbErrorClass();
    std::vector<TEngineKeyDef> table = EngineKeyTable();
    return RetryLoop(0, [&] { EngineCreateFileBlock(FFileName, FRecordLength, FKeyCount, table.data()); });
}

int TDbFileBase::CloseStep() {
    return RetryLoop(0, [&] { EngineCloseFileBlock(FFileBlock); });
}

int TDbFileBase::EraseStep() {
    return RetryLoop(0, [&] { EngineEraseFileBlock(FFileName); });
}

TRebuildOptions TDbFileBase::RebuildOptions() const {
    TRebuildOptions options;
    options.BuilderBufferSize = FBufferSize;
    for (uint16_t k = 1; k <= FKeyCount && k <= FKeys.size(); ++k) {
        const TDbKeyDef& def = FKeys[k - 1];
        // Keys that allow duplicates are left out, even if they have an auto-number offset. Key
        // numbers are passed on 1-based, as the engine counts them.
        if (def.AutoNumberOffset >= 0 && !def.Duplicates)
            options.AutoNumbers.push_back({k, def.AutoNumberOffset, def.AutoIncrement});
    }
    return options;
}

int TDbFileBase::RebuildFiles() {
    return RunRebuild(false);
}

int TDbFileBase::ReindexFiles() {
    return RunRebuild(true);
}

// Picks the engine routine by three choices: reindex or full rebuild, with or without a record
// check, fixed or variable records. If HandleLockError asks for another attempt, the whole routine
// runs again, not just the part that failed.
int TDbFileBase::RunRebuild(bool reindexOnly) {
    // A rebuild that was stopped half-way is finished or undone first, from the whole copy.
    RecoverInterruptedRestructure(FFileName);
    std::vector<TEngineKeyDef> table = EngineKeyTable();
    TRebuildOptions options = RebuildOptions();
    // The engine hands the builder a zero-filled buffer of the object's size (the options), as every
    // other call does, so a short or damaged record is never read past.
    TEngineKeyBuilder builder = [this](const void* record, uint16_t keyNr, std::string& key) {
        // Goes through the virtual BuildKey, so an override and the length limit apply to rebuilt
        // keys as they do to added ones.
        BuildKey(record, keyNr, key);
    };
    if (FProgressHandler) {
        // The hook is global, so it holds its own copies of the handler and the name and does not
        // depend on this object's members.
        TDbProgressHandler handler = FProgressHandler;
        std::string name = FLogicalName;
        EngineProgressHook = [handler, name](uint16_t keyNr, int32_t read, int32_t written,
                                             const void* record, uint16_t length) {
            handler(name, 1, keyNr, read, written, record, length);
        };
        handler(name, 0, 0, 0, 0, FUserBuffer, 0);
    }
    int cls = RetryLoop(0, [&] {
        if (reindexOnly) {
            bool logWritten = false;
            ReindexFileBlock(FFileName, FKeyCount, table.data(), logWritten, false, builder, FVariable, options);
        } else if (!FRecordCheck) {
            if (FVariable)
                RebuildVarFileBlock(FFileName, FRecordLength, FKeyCount, table.data(), builder, options);
            else
                RebuildFixedFileBlock(FFileName, FRecordLength, FKeyCount, table.data(), builder, options);
        } else {
            // The same files as the plain rebuild, leaving out the records the check refuses.
            const TDbRecordCheck check = FRecordCheck;
            auto keep = [check](const void* oldRecord, void* newRecord, uint16_t& length) {
                // The copy is tried first, so the check is never asked about a deleted record.
                // False from either one leaves the record out of the new file.
                return CopyRecordUnlessDeleted(oldRecord, newRecord, length) && check(oldRecord, length);
            };
            if (FVariable)
                ReorgVarFileBlock(FFileName, FRecordLength, FKeyCount, table.data(), FRecordLength, 0,
                                  builder, keep, options);
            else
                ReorgFixedFileBlock(FFileName, FRecordLength, FKeyCount, table.data(), FRecordLength, builder,
                                    keep, options);
        }
    });
    if (FProgressHandler) {
        TDbSavedStatus saved;
        // The handler may use the database itself, so the rebuild's status is kept aside and put
        // back for the caller.
        SaveDbStatus(saved);
        FProgressHandler(FLogicalName, 2, 0, 0, 0, FUserBuffer, 0);
        RestoreDbStatus(saved);
        // Taken away at the end, or a later engine run would report its progress under this file's
        // name.
        EngineProgressHook = nullptr;
    }
    return cls;
}

// Calls the engine once, outside any retry loop, so a lock failure comes straight back as its
// class. The name is cut to 192 characters, and the zero key count with null table and builder
// means that only data is converted.
int ReorgFixedFile(const std::string& fileName, uint16_t newRecordLength, uint16_t presentRecordLength,
                   const TRecordConverter& converter) {
    ReorgFixedFileBlock(fileName.substr(0, 192), newRecordLength, 0, nullptr, presentRecordLength, nullptr,
                        converter);
    return DbErrorClass();
}

// Works like ReorgFixedFile, with section lengths in place of record lengths and the growth
// allowance passed on to the engine.
int ReorgVarFile(const std::string& fileName, uint16_t newSectionLength, uint16_t presentSectionLength,
                 uint16_t growthAllowance, const TRecordConverter& converter) {
    ReorgVarFileBlock(fileName.substr(0, 192), newSectionLength, 0, nullptr, presentSectionLength,
                      growthAllowance, nullptr, converter);
    return DbErrorClass();
}
