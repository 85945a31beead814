// The data-file object's reading operations: by key, in index order, by reference, index moves
// without reading, saved positions, counts and approximate positions.
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/isamint.h"

#include <algorithm>
#include <cstring>

namespace {

// The engine steps get at most DbMaxKeyLength bytes; a shorter or empty key passes through
// unchanged.
std::string Cut(const std::string& key) {
    return key.substr(0, DbMaxKeyLength);
}

} // namespace

// Reads through FWork, so the user's buffer, the copy and both references change only once the
// read has succeeded. Records no error itself: a nonzero class goes back to the caller, who knows
// which key and step number to report.
int TDbFile::ReadRecord(int32_t ref) {
    int cls = ReadRecordStep(ref);
    if (cls == 0) {
        FCurrentRef = ref;
        FCopyRef = ref;
        SetDbFileCurrentGone(this, false);
        uint16_t n = FVariable ? FReadLength : FRecordLength;
        std::memcpy(FUserBuffer, FWork.data(), n);
        // FCopy keeps the record as read while the user edits FUserBuffer. BufferUnchanged
        // compares the two, and stepping to a neighbour builds its key from the copy.
        std::memcpy(FCopy.data(), FWork.data(), n);
        FUserLength = n;
        FCopyLength = n;
    }
    // Reset after a failed read too, so a read limit or set length never carries over to the next
    // operation.
    FSetLength = 0;
    FReadLimit = DbDefaultReadLimit;
    return cls;
}

// Common end of the key-ordered reads. The index, key and reference are noted before the record is
// read, so they stand even if that read fails; ReadNextPrev and DeleteRecord later rely on
// FLastKeyNr.
void TDbFile::TakeOver(uint16_t keyNr, const std::string& key, int32_t ref) {
    TDbStep step(SidTakeOverKey);
    FLastKeyNr = keyNr;
    FLastKey = key;
    FLastKeyRef = ref;
    if (ReadRecord(ref) > 0) AddDbErrorAt(this, keyNr, ref, 1);
}

void TDbFile::ReadFind(uint16_t keyNr, const std::string& key) {
    TDbMethodFrame frame(this, MidReadFind, true);
    TRepairScope repair(this);
    if (!frame.Ok()) return;
    TDbStep step(SidReadFind);
    std::string k = Cut(key);
    int32_t ref = 0;
    if (FindKeyStep(keyNr, ref, k) == 0)
        TakeOver(keyNr, k, ref);
    else
        AddDbErrorAt(this, keyNr, 0, 2);
}

void TDbFile::ReadSearch(uint16_t keyNr, const std::string& key) {
    TDbMethodFrame frame(this, MidReadSearch, true);
    TRepairScope repair(this);
    if (!frame.Ok()) return;
    TDbStep step(SidReadSearch);
    std::string k = Cut(key);
    int32_t ref = 0;
    if (SearchKeyStep(keyNr, ref, k) == 0)
        TakeOver(keyNr, k, ref);
    else
        AddDbErrorAt(this, keyNr, 0, 2);
}

void TDbFile::ReadFirst(uint16_t keyNr) {
    TDbMethodFrame frame(this, MidReadFirst, true);
    TRepairScope repair(this);
    if (frame.Ok()) ReadFirstInner(keyNr);
}

// Starts from an empty key and reference 0, so the nearest entry is the first one of the index.
// Kept apart from ReadFirst because DeleteRecord calls it inside its own method frame.
void TDbFile::ReadFirstInner(uint16_t keyNr) {
    TDbStep step(SidReadFirst);
    std::string key;
    int32_t ref = 0;
    if (FindKeyAndRefOrNearStep(keyNr, ref, key) == 0)
        TakeOver(keyNr, key, ref);
    else
        AddDbErrorAt(this, keyNr, 0, 2);
}

void TDbFile::ReadLast(uint16_t keyNr) {
    TDbMethodFrame frame(this, MidReadLast, true);
    TRepairScope repair(this);
    if (frame.Ok()) ReadLastInner(keyNr);
}

void TDbFile::ReadLastInner(uint16_t keyNr) {
    TDbStep step(SidReadLast);
    std::string key;
    int32_t ref = 0;
    // With the position cleared, a step backwards arrives at the last key. If clearing fails, the
    // step is not tried, and either failure is reported alike.
    if (ClearKeyStep(keyNr) == 0 && PrevKeyStep(keyNr, ref, key) == 0)
        TakeOver(keyNr, key, ref);
    else
        AddDbErrorAt(this, keyNr, 0, 2);
}

// Steps from the record as last read (FCopy and FCopyRef), so edits in the user's buffer do not
// move the starting point. DeleteRecord sets both references back to the deleted record before
// calling this, which lets the step go on from where that record stood.
void TDbFile::ReadNextPrev(uint16_t keyNr, bool forward) {
    TDbStep step(forward ? SidReadNext : SidReadPrev);
    if (FCurrentRef == -1) {
        AddFileError(this, DsNoCurrentRecord, 1);
        return;
    }
    std::string key;
    bool built = false;
    // Builds the key at most once, although both the index change and a repeated attempt in the
    // retry loop may ask for it.
    auto build = [&] {
        if (!built) BuildKey(FCopy.data(), keyNr, key);
        built = true;
    };
    int32_t ref = FCopyRef;
    // Another index than last time has to be placed on the current record first. The search works
    // on copies, so ref and key still describe the starting record afterwards. Class 1 does not
    // stop the step; class 2 and above does.
    if (keyNr != FLastKeyNr) {
        build();
        std::string k = key;
        int32_t r = ref;
        if (FindKeyAndRefStep(keyNr, r, k, 0) >= 2) {
            AddDbErrorAt(this, keyNr, ref, 3);
            return;
        }
    }
    // While the index's position is valid the engine steps from it and ignores the key, so the key is
    // built only when the engine will look for it (also after a repair has reopened the file).
    int cls = RetryLoop(0, [&] {
        if (!EngineKeyPositionValid(FFileBlock, keyNr)) build();
        if (forward)
            EngineNextKey(FFileBlock, keyNr, ref, key);
        else
            EnginePrevKey(FFileBlock, keyNr, ref, key);
    });
    if (cls != 0)
        AddDbErrorAt(this, keyNr, ref, 4);
    else
        TakeOver(keyNr, key, ref);
}

void TDbFile::ReadNext(uint16_t keyNr) {
    TDbMethodFrame frame(this, MidReadNext, true);
    TRepairScope repair(this);
    if (frame.Ok()) ReadNextPrev(keyNr, true);
}

void TDbFile::ReadPrev(uint16_t keyNr) {
    TDbMethodFrame frame(this, MidReadPrev, true);
    TRepairScope repair(this);
    if (frame.Ok()) ReadNextPrev(keyNr, false);
}

void TDbFile::ReadByRef(int32_t ref) {
    TDbMethodFrame frame(this, MidReadByRef, true);
    if (!frame.Ok()) return;
    TDbStep step(SidEndOfRead);
    if (ReadRecord(ref) > 0) AddDbErrorAt(this, 0, ref, 1);
}

// Walks the records by reference, without an index. The argument must be one of DmLast, DmFirst,
// DmNext or DmPrev, since it indexes the table of step ids, whose entry 0 is only a filler.
void TDbFile::ReadByRefOrder(uint8_t which) {
    static const uint16_t steps[] = {0, SidLastByRef, SidFirstByRef, SidNextByRef, SidPrevByRef};
    TDbStep step(steps[which]);
    if ((which == DmNext || which == DmPrev) && FCurrentRef < 1) {
        AddFileError(this, DsNoCurrentByRef, 1);
        return;
    }
    int32_t ref = 0;
    bool found = false;
    int32_t length = 0;
    if (which == DmLast || which == DmPrev) {
        if (FileLengthStep(length) > 0) {
            AddDbError(this, 1);
            return;
        }
    }
    // Cleared so that DbOk being false below can only come from the search itself.
    ResetDbStatus();
    switch (which) {
    case DmFirst:
        ref = 0;
        found = NextUsedRef(ref);
        break;
    case DmLast:
        ref = length - 1;
        found = PrevUsedRef(ref);
        break;
    case DmNext:
        ref = FCurrentRef;
        found = NextUsedRef(ref);
        break;
    default:
        // The file may now be shorter than the current reference: with FCurrentRef 12 and length
        // 10 the search starts at 9, not 11.
        ref = std::min(FCurrentRef - 1, length - 1);
        found = PrevUsedRef(ref);
        break;
    }
    // Nothing found has two causes: the search failed (DbOk is false), or there is no further
    // record in that direction.
    if (!found) {
        if (!DbOk)
            AddDbError(this, 1);
        else
            AddFileError(this, DsNoRecordByRef, which == DmFirst ? 1 : which == DmPrev ? 3 : 2);
        return;
    }
    if (ReadRecord(ref) > 0) AddDbErrorAt(this, 0, ref, 4);
}

// ---- index moves without reading ----

void TDbFile::NextKeyOnly(uint16_t keyNr, int32_t& ref, std::string& key) {
    TDbMethodFrame frame(this, MidNextKeyOnly);
    TRepairScope repair(this);
    if (!frame.Ok()) return;
    TDbStep step(SidNextKey);
    if (NextKeyStep(keyNr, ref, key) > 0) AddDbErrorAt(this, keyNr, 0, 1);
}

void TDbFile::PrevKeyOnly(uint16_t keyNr, int32_t& ref, std::string& key) {
    TDbMethodFrame frame(this, MidPrevKeyOnly);
    TRepairScope repair(this);
    if (!frame.Ok()) return;
    TDbStep step(SidPrevKey);
    if (PrevKeyStep(keyNr, ref, key) > 0) AddDbErrorAt(this, keyNr, 0, 1);
}

void TDbFile::SearchKeyOnly(uint16_t keyNr, int32_t& ref, std::string& key) {
    TDbMethodFrame frame(this, MidSearchKeyOnly);
    TRepairScope repair(this);
    if (!frame.Ok()) return;
    TDbStep step(SidSearchKey);
    // The caller's own string is shortened here, because the step takes it by reference.
    key = Cut(key);
    if (SearchKeyStep(keyNr, ref, key) > 0) AddDbErrorAt(this, keyNr, 0, 1);
}

void TDbFile::FindKeyRefOnly(uint16_t keyNr, int32_t& ref, std::string& key, int direction) {
    TDbMethodFrame frame(this, MidFindKeyRefOnly);
    TRepairScope repair(this);
    if (!frame.Ok()) return;
    TDbStep step(SidFindKeyAndRef);
    key = Cut(key);
    if (FindKeyAndRefStep(keyNr, ref, key, direction) > 0) AddDbErrorAt(this, keyNr, 0, 1);
}

// ---- buffer, positions, counts ----

void TDbFile::ClearRecord() {
    TDbMethodFrame frame(this, MidClearRecord);
    // Only the user's buffer is zeroed; FCopy and the current reference stay.
    if (frame.Ok()) std::memset(FUserBuffer, 0, FBufferSize);
}

void TDbFile::BuildKey(uint16_t keyNr, std::string& key) {
    // Emptied before the checks, so a refused call never leaves an old key behind.
    key.clear();
    TDbMethodFrame frame(this, MidBuildKey);
    if (!frame.Ok() || !CheckKeyNr(keyNr, 1)) return;
    BuildKey(FUserBuffer, keyNr, key);
}

// Saves the record as last read, not the edited buffer. Key number 0 saves a position by reference
// alone, and a reference of 0 or less means that there was no record. A bad key number leaves the
// position as it was.
void TDbFile::SavePosition(uint16_t keyNr, TDbFilePosition& position) {
    TDbMethodFrame frame(this, MidSavePosition);
    if (!frame.Ok()) return;
    TDbStep step(SidSavePosition);
    if (keyNr > FKeyCount) {
        AddFileError(this, DsBadKeyNumber, 1);
        return;
    }
    position.KeyNr = keyNr;
    position.Ref = FCopyRef;
    position.Key.clear();
    if (keyNr != 0 && FCopyRef > 0) BuildKey(FCopy.data(), keyNr, position.Key);
    position.File = this;
}

void TDbFile::RestorePosition(TDbFilePosition& position, uint8_t mode) {
    TDbMethodFrame frame(this, MidRestorePosition, true);
    if (!frame.Ok()) return;
    TDbStep step(SidRestorePosition);
    if (!IsValidDbFile(position.File)) {
        AddFileError(this, DsPositionFileInvalid, 1);
        return;
    }
    // Restoring a position saved without a record leaves the object without a current record and
    // is no error.
    if (position.Ref <= 0) {
        FCurrentRef = FReadRef = FCopyRef = -1;
        return;
    }
    // A mode without a direction is taken as the exact position.
    if (mode > DmPrev) mode = DmStay;
    // The mode says which neighbour will do when the record is gone: DmFirst searches forward
    // only, DmPrev backward only, DmLast forward and then backward, DmNext backward and then
    // forward. DmStay accepts only the record itself.
    int direction = mode == DmStay ? 0 : (mode == DmLast || mode == DmFirst) ? 1 : -1;
    bool fallback = mode == DmLast || mode == DmNext;
    uint16_t keyNr = position.KeyNr;
    if (keyNr != 0) {
        int32_t ref = position.Ref;
        std::string key = position.Key;
        int cls = FindKeyAndRefStep(keyNr, ref, key, direction);
        // Only class 1 is worth a try the other way; a worse failure is reported at once. The
        // saved values are loaded again because the first search may have changed ref and key.
        if (cls == 1 && fallback) {
            ref = position.Ref;
            key = position.Key;
            cls = FindKeyAndRefStep(keyNr, ref, key, -direction);
        }
        if (cls == 0) {
            // The position follows to the entry really found, which may be a neighbour.
            position.Ref = ref;
            position.Key = key;
            TakeOver(keyNr, key, ref);
        } else if (cls == 1) {
            AddError(DbErrorHandler(), this, -1, DsPositionNotFound, keyNr, position.Ref, 3);
        } else {
            AddDbErrorAt(this, keyNr, position.Ref, 3);
        }
        return;
    }
    TDbStep byRef(SidPositionByRef);
    int32_t ref = position.Ref;
    bool found = false;
    // NextUsedRef starts behind the reference it is given, so the saved record itself is tested
    // first.
    auto forward = [&](int32_t from) {
        ref = from;
        return RecordInUse(ref) || NextUsedRef(ref);
    };
    auto backward = [&](int32_t from) {
        int32_t length = 0;
        if (FileLengthStep(length) > 0) return false;
        // Starts within the file: a saved reference 80 in a file of length 50 becomes 49.
        ref = std::min(from, length - 1);
        return PrevUsedRef(ref);
    };
    if (mode == DmStay) {
        found = RecordInUse(ref);
    } else {
        found = direction > 0 ? forward(position.Ref) : backward(position.Ref);
        // The other direction is tried only when the first search ended without an error.
        if (!found && fallback && DbOk)
            found = direction > 0 ? backward(position.Ref) : forward(position.Ref);
    }
    if (!found) {
        if (!DbOk)
            AddDbErrorAt(this, 0, position.Ref, 4);
        else
            AddError(DbErrorHandler(), this, -1, DsNoRecordByRef, 0, position.Ref, 1);
        return;
    }
    position.Ref = ref;
    if (ReadRecord(ref) > 0) AddDbErrorAt(this, 0, ref, 4);
}

void TDbFile::KeyPosition(uint16_t keyNr, uint16_t& position, uint16_t scale, const std::string& key,
                          int32_t ref) {
    TDbMethodFrame frame(this, MidKeyPosition);
    TRepairScope repair(this);
    // The step runs only if the frame was accepted; otherwise position keeps the caller's value.
    if (frame.Ok() && KeyPositionStep(keyNr, position, scale, key, ref) > 0)
        AddDbErrorAt(this, keyNr, ref, 1);
}

void TDbFile::KeyAtPosition(uint16_t keyNr, uint16_t position, uint16_t scale, std::string& key,
                            int32_t& ref) {
    TDbMethodFrame frame(this, MidKeyAtPosition);
    TRepairScope repair(this);
    if (frame.Ok() && KeyAtPositionStep(keyNr, position, scale, key, ref) > 0)
        AddDbErrorAt(this, keyNr, 0, 1);
}

int32_t TDbFile::RecordCount() {
    TDbMethodFrame frame(this, MidRecordCount);
    // -1 stands for failure, so that 0 can mean an empty file.
    if (!frame.Ok()) return -1;
    TDbStep step(SidRecordCount);
    int32_t n = 0;
    if (UsedRecordsStep(n) > 0) {
        AddDbError(this, 1);
        return -1;
    }
    return n;
}

int32_t TDbFile::KeyCount(uint16_t keyNr) {
    TDbMethodFrame frame(this, MidKeyCount);
    if (!frame.Ok()) return -1;
    TDbStep step(SidKeyCount);
    int32_t n = 0;
    if (UsedKeysStep(keyNr, n) > 0) {
        AddDbErrorAt(this, keyNr, 0, 1);
        return -1;
    }
    return n;
}

void TDbFile::LockFile() {
    TDbMethodFrame frame(this, MidLockFile);
    // Nothing is returned: a refused lock shows only in the recorded error.
    if (frame.Ok() && LockFileBlockStep() > 0) AddDbError(this, 1);
}

void TDbFile::UnlockFile() {
    TDbMethodFrame frame(this, MidUnlockFile);
    if (frame.Ok() && UnlockFileBlockStep() > 0) AddDbError(this, 1);
}

void TDbFile::EmptyLockMethod() {
    // Locks nothing; just the frame's own entry and exit work runs, under the method id of
    // LockFile.
    TDbMethodFrame frame(this, MidLockFile);
}
