// The data-file object's changing operations: add (with automatic numbers), update (only the keys
// that changed) and delete. Each keeps the data file and its indexes in step: what an operation had
// changed is undone when a later step of it fails, whatever the class of that failure.
#include "engine/dbfile.h"

#include "engine/dbwrites.h"
#include "engine/isamint.h"
#include "engine/numkeys.h"
#include "platform/os/osfile.h"

#include <cstring>

namespace {

constexpr int32_t LargestLong = 0x7FFFFFFF;

} // namespace

// A write the disk had no room for. The change is undone as after any failed step and reported as
// not done (class 2) rather than ending the program: the caller says so, the operator frees space,
// and the same change goes through.
void AddWriteError(TDbFile* file, uint16_t keyNr, int32_t ref, int32_t stepNr) {
    const bool noRoom = DbFailedForLackOfRoom(DbError) || DbFailOsError == static_cast<int32_t>(OsErrDiskFull);
    AddError(DbErrorHandler(), file, noRoom ? 2 : -1, DbError, keyNr, ref, stepNr);
}

bool DbNoRoomOnDisk() {
    const TDbErrorHandler* h = DbErrorHandler();
    for (int i = 0; i < h->EntryCount; ++i) {
        const TDbErrorEntry& e = h->Entries[i];
        if (e.Class == 2 && (e.Code == EsShortWrite || e.OsError == OsErrDiskFull)) return true;
    }
    return false;
}

bool TDbFile::BufferUnchanged() const {
    if (FVariable)
        return FUserLength == FCopyLength && std::memcmp(FUserBuffer, FCopy.data(), FUserLength) == 0;
    return std::memcmp(FUserBuffer, FCopy.data(), FRecordLength) == 0;
}

void TDbFile::EndOfChange() {
    if (FAutoFlush && FFileBlock != nullptr && FlushStep() > 0) AddWriteError(this, 0, FCurrentRef, 1);
}

bool TDbFile::AssignAutoNumbers() {
    TDbStep step(SidAssignAutoNumber);
    for (uint16_t k = 1; k <= FKeyCount; ++k) {
        const TDbKeyDef& def = FKeys[k - 1];
        if (def.AutoNumberOffset < 0) continue;
        std::string key;
        BuildKey(FUserBuffer, k, key);
        std::string prefix = key.substr(0, key.size() >= 5 ? key.size() - 5 : 0);
        std::string probe = prefix;
        probe.resize(DbMaxKeyLength, static_cast<char>(0xFF));
        int32_t ref = LargestLong;
        int cls = FindKeyAndRefStep(k, ref, probe, -1);
        if (cls >= 2) {
            AddDbErrorAt(this, k, 0, 1);
            return false;
        }
        int64_t number = def.AutoStart;
        if (cls == 0 && probe.compare(0, prefix.size(), prefix) == 0 && probe.size() >= prefix.size()) {
            if (probe.size() != prefix.size() + 5) {
                AddError(DbErrorHandler(), this, -1, DsAutoNumberFailed, k, ref, 2);
                return false;
            }
            int64_t next = static_cast<int64_t>(Key5ToLong(probe.substr(prefix.size()))) + def.AutoIncrement;
            if (next > LargestLong) {
                AddError(DbErrorHandler(), this, -1, DsAutoNumberFailed, k, ref, 2);
                return false;
            }
            number = next < def.AutoStart ? def.AutoStart : next;
        }
        ResetDbStatus();
        auto value = static_cast<int32_t>(number);
        std::memcpy(FUserBuffer + def.AutoNumberOffset, &value, sizeof value);
    }
    return true;
}

void TDbFile::AddRecord() {
    TDbMethodFrame frame(this, MidAddRecord);
    if (!frame.Ok()) return;
    if (FKeyless) {
        AddRecordKeyless();
        return;
    }
    int32_t ref = -1;
    const bool commitLater = FDurableWrites && FAutoFlush;
    // Takes out the data of an add that is undone. A record never made live that the disk has no room
    // to free is only room lost for now: its slots are freed later, and a rebuild leaves it out.
    // A key the undo has no room to take out is left to the next rebuild, which takes a durable
    // record only once it was made live; anything else in the way of the undo is severe.
    const auto undoKey = [&](uint16_t k, int32_t stepNr) {
        if (DeleteRecordKeyStep(k) == 0) return;
        if (DbFailedForLackOfRoom(DbError))
            AddWriteError(this, k, ref, stepNr);
        else
            AddError(DbErrorHandler(), this, 4, DbError, k, ref, stepNr);
    };
    const auto undoData = [&] {
        if (DeleteRecordDataStep() > 0) {
            if (commitLater && DbFailedForLackOfRoom(DbError)) {
                AddWriteError(this, 0, ref, 3);
                if (FVariable) EngineFreeUncommittedLater(FFileBlock, ref);
            } else {
                AddError(DbErrorHandler(), this, 4, DbError, 0, ref, 3);
            }
        }
        FCurrentRef = -1;
    };
    {
        TDbStep step(SidAddRecord);
        if (FirstLong(FUserBuffer) != 0) {
            AddFileError(this, DsAddMarkNotZero, 1);
            return;
        }
        if (!AssignAutoNumbers()) return;
        // Room for the keys first: an undo that meets a full disk could not take the record out again.
        if (FKeyCount > 0 && ReserveKeyPagesStep() > 0) {
            AddWriteError(this, 0, 0, 3);
            return;
        }
        // A durable record becomes live only after its keys are durable: an add the disk refuses on
        // the way leaves a slot that no rebuild takes for a record.
        if (commitLater) EngineCommitLater(FFileBlock, true);
        const int stored = AddRecordStep();
        if (commitLater) EngineCommitLater(FFileBlock, false);
        if (stored > 0) {
            AddWriteError(this, 0, 0, 3);
            return;
        }
        ref = FCurrentRef;
        TDbStep keys(SidAddAllKeys);
        for (uint16_t k = 1; k <= FKeyCount; ++k) {
            if (AddRecordKeyStep(k) == 0) continue;
            AddWriteError(this, k, ref, 1);
            TDbStep undo(SidUndoAdd);
            for (uint16_t j = 1; j < k; ++j)
                undoKey(j, 2);
            undoData();
            break;
        }
        if (DbShellStatus == 0) {
            uint16_t n = FVariable ? FUserLength : FRecordLength;
            std::memcpy(FCopy.data(), FUserBuffer, n);
            FCopyLength = n;
            FCopyRef = FCurrentRef;
            SetDbFileCurrentGone(this, false);
        }
    }
    const bool added = DbShellStatus == 0;
    TDbStep end(SidEndOfAdd);
    EndOfChange();
    if (added && commitLater && DbShellStatus == 0 &&
        RetryLoop(0, [&] { EngineCommitRecord(FFileBlock, ref); }) > 0)
        AddWriteError(this, 0, ref, 2);
    if (!added || DbShellStatus != 2) return;
    // Reported as not added, so it is taken out again: a second try must not store it twice.
    TDbStep undo(SidUndoAdd);
    FCurrentRef = ref;
    for (uint16_t k = 1; k <= FKeyCount; ++k)
        undoKey(k, 2);
    undoData();
    FCopyRef = -1;
}


void TDbFile::AddRecordKeyless() {
    {
        TDbStep step(SidAddRecord);
        if (FirstLong(FUserBuffer) != 0) {
            AddFileError(this, DsAddMarkNotZero, 1);
            return;
        }
        // Again after every open: a file closed in between (the ring) was opened with a full index.
        if (!EngineMarkIndexIncomplete(FFileBlock)) {
            if (DbOk) {
                DbOk = false;
                DbError = DsKeylessAddsOnly;
            }
            AddDbError(this, 1);
            return;
        }
        if (!EngineBufferAppends(FFileBlock)) ResetDbStatus();
        struct TTaken {
            uint16_t KeyNr;
            std::string Key;
            int64_t Number;
        };
        std::vector<TTaken> numbers, keys;
        {
            TDbStep autoStep(SidAssignAutoNumber);
            for (uint16_t k = 1; k <= FKeyCount; ++k) {
                const TDbKeyDef& def = FKeys[k - 1];
                if (def.AutoNumberOffset < 0) continue;
                std::string key;
                BuildKey(FUserBuffer, k, key);
                std::string prefix = key.substr(0, key.size() >= 5 ? key.size() - 5 : 0);
                int64_t number = def.AutoStart;
                const auto& given = FKeylessNumbers[k - 1];
                auto it = given.find(prefix);
                if (it != given.end()) {
                    int64_t next = it->second + def.AutoIncrement;
                    if (next > LargestLong) {
                        AddError(DbErrorHandler(), this, -1, DsAutoNumberFailed, k, 0, 2);
                        return;
                    }
                    number = next < def.AutoStart ? def.AutoStart : next;
                }
                auto value = static_cast<int32_t>(number);
                std::memcpy(FUserBuffer + def.AutoNumberOffset, &value, sizeof value);
                numbers.push_back({k, prefix, number});
            }
        }
        for (uint16_t k = 1; k <= FKeyCount; ++k) {
            const TDbKeyDef& def = FKeys[k - 1];
            if (def.Duplicates || def.AutoNumberOffset >= 0) continue;
            std::string key;
            BuildKey(FUserBuffer, k, key);
            if (FKeylessKeys[k - 1].count(key) != 0) {
                // What the index would answer to an ordinary add of this record.
                DbOk = false;
                DbError = EsKeyExists;
                AddDbErrorAt(this, k, 0, 1);
                FCurrentRef = -1;
                return;
            }
            keys.push_back({k, std::move(key), 0});
        }
        if (AddRecordStep() > 0) {
            AddWriteError(this, 0, 0, 3);
            return;
        }
        for (TTaken& t : numbers)
            FKeylessNumbers[t.KeyNr - 1][t.Key] = t.Number;
        for (TTaken& t : keys)
            FKeylessKeys[t.KeyNr - 1].insert(std::move(t.Key));
        uint16_t n = FVariable ? FUserLength : FRecordLength;
        std::memcpy(FCopy.data(), FUserBuffer, n);
        FCopyLength = n;
        FCopyRef = FCurrentRef;
        SetDbFileCurrentGone(this, false);
    }
    TDbStep end(SidEndOfAdd);
    EndOfChange();
}

bool TDbFile::UpdateRecordBytes(uint16_t offset, uint16_t length) {
    TDbMethodFrame frame(this, MidUpdateRecord);
    if (!frame.Ok()) return false;
    const size_t end = static_cast<size_t>(offset) + length;
    // A record lost while the file was closed is reported by the whole update.
    if (!FVariable || FCurrentRef < 1 || FCopyRef != FCurrentRef || DbFileCurrentGone(this) ||
        FSetLength != FCopyLength || FUserLength != FCopyLength || end > FCopyLength ||
        FirstLong(FUserBuffer) != 0)
        return false;
    if (std::memcmp(FUserBuffer, FCopy.data(), offset) != 0 ||
        std::memcmp(FUserBuffer + end, FCopy.data() + end, FCopyLength - end) != 0)
        return false;
    TDbStep step(SidUpdateRecord);
    if (RetryLoop(0, [&] { EnginePatchVarRecord(FFileBlock, FCurrentRef, offset, FUserBuffer + offset, length); }) >
        0) {
        AddWriteError(this, 0, FCurrentRef, 6);
        return true; // reported; a whole rewrite would meet the same failure
    }
    std::memcpy(FCopy.data() + offset, FUserBuffer + offset, length);
    FSetLength = 0;
    FReadLimit = DbDefaultReadLimit;
    return true;
}

void TDbFile::UndoKeyChanges(const std::vector<uint16_t>& changed, const std::vector<std::string>& oldKeys,
                             const std::vector<std::string>& newKeys) {
    TDbStep step(SidUndoKeyChanges);
    // changed holds the keys whose new key was added; the old key of the last one may still be there.
    for (uint16_t k : changed) {
        const std::string& oldKey = oldKeys[k - 1];
        const std::string& newKey = newKeys[k - 1];
        bool ok = true;
        if (!EngineKeyExists(FFileBlock, k, FCurrentRef, oldKey)) {
            ResetDbStatus();
            ok = AddKeyStep(k, FCurrentRef, oldKey) == 0;
        }
        if (ok && DeleteKeyStep(k, FCurrentRef, newKey) > 0 && DbError != EsKeyRefNotFound) ok = false;
        if (!ok) {
            AddError(DbErrorHandler(), this, -1, DsUndoFailed, k, FCurrentRef, 1);
            return;
        }
    }
    ResetDbStatus();
}

void TDbFile::UpdateRecord() {
    TDbMethodFrame frame(this, MidUpdateRecord);
    if (!frame.Ok()) return;
    {
        TDbStep step(SidUpdateRecord);
        if (FCurrentRef < 1) {
            AddFileError(this, DsUpdateNoCurrent, 1);
            return;
        }
        if (FirstLong(FUserBuffer) != 0) {
            AddFileError(this, DsUpdateMarkNotZero, 2);
            return;
        }
        if (BufferUnchanged()) return;
        // Checked before any key changes, so that a missing length never leaves keys to undo.
        if (FVariable && FSetLength == 0) {
            DbOk = false;
            DbError = DsVarLengthNotSet;
            AddDbErrorAt(this, 0, FCurrentRef, 6);
            return;
        }
        if (DbFileCurrentGone(this)) {
            AddError(DbErrorHandler(), this, 1, DsRecordDeleted, 0, FCurrentRef, 1);
            return;
        }
        std::vector<std::string> oldKeys(FKeyCount), newKeys(FKeyCount);
        std::vector<char> mayChange(FKeyCount, 1);
        if (FKeyChangeFilter) FKeyChangeFilter(FCopy.data(), FUserBuffer, mayChange);
        for (uint16_t k = 1; k <= FKeyCount; ++k) {
            // Both left empty: the key stays as it is.
            if (!mayChange[k - 1]) continue;
            BuildKey(FUserBuffer, k, newKeys[k - 1]);
            BuildKey(FCopy.data(), k, oldKeys[k - 1]);
        }
        std::vector<uint16_t> changed;
        bool failed = false;
        {
            TDbStep keys(SidChangeKeys);
            for (uint16_t k = 1; k <= FKeyCount && !failed; ++k) {
                if (newKeys[k - 1] == oldKeys[k - 1]) continue;
                TDbStep one(SidChangeOneKey);
                if (AddKeyStep(k, FCurrentRef, newKeys[k - 1]) > 0) {
                    AddWriteError(this, k, FCurrentRef, 1);
                    failed = true;
                    break;
                }
                changed.push_back(k);
                if (DeleteKeyStep(k, FCurrentRef, oldKeys[k - 1]) > 0) {
                    if (DbError == EsKeyRefNotFound) {
                        DbErrorHandler()->KeyInconsistency = true;
                        ResetDbStatus();
                    } else {
                        AddWriteError(this, k, FCurrentRef, 2);
                        failed = true;
                    }
                }
            }
        }
        if (!failed && PutRecordStep() > 0) {
            AddWriteError(this, 0, FCurrentRef, 6);
            failed = true;
        }
        if (failed) {
            UndoKeyChanges(changed, oldKeys, newKeys);
        } else {
            uint16_t n = FVariable ? FUserLength : FRecordLength;
            std::memcpy(FCopy.data(), FUserBuffer, n);
            FCopyLength = n;
            FCopyRef = FCurrentRef;
            SetDbFileCurrentGone(this, false);
        }
    }
    TDbStep end(SidEndOfUpdate);
    EndOfChange();
}

void TDbFile::DeleteRecord(uint8_t mode) {
    TDbMethodFrame frame(this, MidDeleteRecord, true);
    if (!frame.Ok()) return;
    {
        TDbStep step(SidDeleteRecord);
        if (!BufferUnchanged() || FCurrentRef != FCopyRef) {
            AddError(DbErrorHandler(), this, -1, DsBufferChanged, 0, FCurrentRef, 1);
            return;
        }
        if (FCurrentRef < 1) {
            AddFileError(this, DsDeleteNoCurrent, 2);
            return;
        }
        if (DbFileCurrentGone(this)) {
            AddError(DbErrorHandler(), this, 1, DsRecordDeleted, 0, FCurrentRef, 1);
            return;
        }
        int32_t ref = FCurrentRef;
        std::vector<uint16_t> deleted;
        // The keys must be able to go back when the record cannot be taken out.
        bool failed = FKeyCount > 0 && ReserveKeyPagesStep() > 0;
        if (failed) AddWriteError(this, 0, ref, 1);
        if (!failed) {
            TDbStep keys(SidDeleteKeys);
            for (uint16_t k = 1; k <= FKeyCount; ++k) {
                int cls = DeleteRecordKeyStep(k);
                if (cls == 0) {
                    deleted.push_back(k);
                } else if (cls == 1) {
                    DbErrorHandler()->KeyInconsistency = true;
                    ResetDbStatus();
                } else {
                    AddWriteError(this, k, ref, 1);
                    failed = true;
                    break;
                }
            }
        }
        if (!failed) {
            TDbStep data(SidDeleteRecordData);
            if (DeleteRecordDataStep() > 0) {
                AddWriteError(this, 0, ref, 1);
                failed = true;
            }
            FReadRef = -1;
            FCopyRef = -1;
        }
        if (failed) {
            // The record stays: its keys go back into the indexes.
            FCurrentRef = ref;
            TDbStep undo(SidUndoKeyChanges);
            for (uint16_t k : deleted)
                if (AddRecordKeyStep(k) > 0) {
                    AddError(DbErrorHandler(), this, -1, DsUndoFailed, k, ref, 1);
                    break;
                }
        }
        if (DbShellStatus == 0) {
            FCurrentRef = ref;
            FCopyRef = ref;
            if (mode >= DmLast && mode <= DmPrev) {
                if (FLastKeyNr == 0) {
                    ReadByRefOrder(mode);
                } else if (FLastKeyNr > FKeyCount) {
                    static const int32_t stepNrs[] = {0, 8, 9, 6, 7};
                    AddFileError(this, DsLastKeyNumberBad, stepNrs[mode]);
                } else if (mode == DmLast) {
                    ReadLastInner(FLastKeyNr);
                } else if (mode == DmFirst) {
                    ReadFirstInner(FLastKeyNr);
                } else {
                    ReadNextPrev(FLastKeyNr, mode == DmNext);
                }
            }
        }
        if (DbShellStatus != 0 || mode == DmStay) {
            FCurrentRef = -1;
            FCopyRef = -1;
        }
    }
    TDbStep end(SidEndOfDelete);
    EndOfChange();
}
