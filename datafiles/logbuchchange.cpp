// Changing a logbook: adding, rewriting and deleting QSOs with the QSO counters of the definition,
// erasing a QSO file, copies between a logbook and its work logbook, and saved record buffers.
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/qsoatonce.h"
#include "datafiles/qsorecordcopy.h"
#include "engine/dbfile.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <memory>

uint16_t DeferredQsoCountKinds = 0;

namespace {

// Filled by TempSaveQsoRecord and given up by the first restore.
std::unique_ptr<TQsoRecord> TempCopy;
// Separate from TempCopy, so both can hold a record at once; it survives its restores.
std::unique_ptr<TQsoRecord> KeptCopy;

bool OwnFiles(uint8_t slot) {
    return LogFormatOf(LogbookDefinition(slot)) == TLogFormat::OwnFiles;
}

// These globals are what TLabelLogbookScope exchanges, so for slot 2 the scope must already exist
// when this is called.
TQsoRecord* OwnBuffer(uint16_t kind) {
    return kind == 1 ? LogbookQso : SelectedQso;
}

// Only the sign of delta counts: above 0 adds one, below 0 takes one off but never goes under 0,
// and 0 resets the counter. The kind is read as bits, so 3 changes both counters.
void CountChange(uint8_t slot, uint16_t kind, int delta) {
    TLogbookDefinition& d = LogbookDefinition(slot);
    auto changed = [&](int32_t count) {
        if (delta > 0) return count + 1;
        if (delta < 0) return count > 0 ? count - 1 : count;
        return 0;
    };
    // The project's counters are written alone, in place: the start-up count sets them again from
    // the logbook itself, so they need no flush of their own.
    auto write = [slot](size_t member) {
        // The current project gets just the counter's 4 bytes, at the position of Logbook in the
        // project record plus the member's position in the definition. The label slot writes back
        // the whole record that holds its definition.
        if ((slot & 1) != 0)
            WriteCurrentProjectBytes(static_cast<uint16_t>(offsetof(TProjectRecord, Logbook) + member), 4);
        else
            WriteLogbookDefinition(slot);
    };
    // Deferring holds back the write only; the count in memory still moves with each QSO.
    const bool deferred = slot == 1 && (DeferredQsoCountKinds & kind) != 0;
    if ((kind & 2) != 0) {
        d.WorkQsoCount = changed(d.WorkQsoCount);
        if (!deferred) write(offsetof(TLogbookDefinition, WorkQsoCount));
    }
    if ((kind & 1) != 0) {
        d.QsoCount = changed(d.QsoCount);
        if (!deferred) write(offsetof(TLogbookDefinition, QsoCount));
    }
}

// The record buffer of the logbook file (bit 0 of the kind) or of the work logbook. The earlier
// formats keep their records in their own files' buffers, of their own length.
struct TBackupSource {
    TDbFile* File = nullptr;
    // Null means there is no buffer to copy; the callers test this field before CopyOut or CopyIn.
    void* Data = nullptr;
    size_t Size = 0;
};

TBackupSource BackupSource(uint16_t kind) {
    TBackupSource source;
    const bool logbook = (kind & 1) != 0;
    const TLogbookDefinition& d = LogbookDefinition(1);
    if (d.LayoutType == 5 && LogFormatOf(d) != TLogFormat::OwnFiles) {
        source.File = QsoFileHandle(1, logbook ? 1 : 2);
        if (source.File == nullptr) return {};
        source.Data = source.File->RecordBuffer();
        // The size must match the record length of the format, since CopyOut and CopyIn move
        // exactly this many bytes.
        source.Size = LogFormatOf(d) == TLogFormat::Zalix98 ? 721 : 293;
        return source;
    }
    source.File = logbook ? LogbookFile : SelectedQsoFile;
    source.Data = logbook ? LogbookQso : SelectedQso;
    source.Size = sizeof(TQsoRecord);
    if (source.File == nullptr || source.Data == nullptr) return {};
    return source;
}

// An earlier format fills only 721 or 293 of the 8023 bytes. Zeroing first keeps the rest of the
// copy free of a record saved there before.
void CopyOut(const TBackupSource& source, TQsoRecord& copy) {
    std::memset(&copy, 0, sizeof copy);
    std::memcpy(&copy, source.Data, source.Size);
}

// Changes the buffer only; storing the record takes a separate update. The size comes from the
// format in use now, so a copy has to go back into the layout it was taken from.
void CopyIn(const TBackupSource& source, const TQsoRecord& copy) {
    source.File->ClearRecord();
    std::memcpy(source.Data, &copy, source.Size);
}

// Copies the record in the source file's buffer to the other file, so the caller must have read
// the wanted QSO first. With add false it rewrites the target's current record. The scope has to
// come before the handles and buffer pointers are fetched, because for another label logbook it
// exchanges them.
bool CopyBetween(uint8_t slot, bool add, bool toWork) {
    TLabelLogbookScope scope(slot);
    DbShellStatus = 0;
    TDbFile* target = QsoFileHandle(slot, toWork ? 2 : 1);
    TQsoRecord* from = toWork ? LogbookQso : SelectedQso;
    TQsoRecord* to = toWork ? SelectedQso : LogbookQso;
    const TLogbookDefinition& d = LogbookDefinition(slot);
    if (d.LayoutType == 5) {
        // The earlier formats copy their whole record between their own buffers.
        TDbFile* source = QsoFileHandle(slot, toWork ? 1 : 2);
        if (target == nullptr || source == nullptr) {
            DbShellStatus = 1;
            return false;
        }
        target->ClearRecord();
        std::memcpy(target->RecordBuffer(), source->RecordBuffer(),
                    LogFormatOf(d) == TLogFormat::Zalix98 ? 721 : 293);
        if (add)
            target->AddRecord();
        else
            target->UpdateRecord();
        if (add && DbShellStatus == 0) CountChange(slot, toWork ? 2 : 1, 1);
        return DbShellStatus == 0;
    }
    if (target == nullptr || from == nullptr || to == nullptr) {
        DbShellStatus = 1;
        return false;
    }
    // The target's buffer is about to be cleared, and its number would be lost with it.
    const int32_t remembered = to->QsoNumber;
    target->ClearRecord();
    std::memcpy(to->Tagged, from->Tagged, QsoTaggedMax);
    // A work logbook of layout 9 carries the number of the logbook QSO: copying QSO 120 gives a
    // work record numbered 120. In the other cases the target keeps the number it had in its
    // buffer.
    to->QsoNumber = (toWork && d.LayoutType == 9) ? from->QsoNumber : remembered;
    // Counts the bytes of the tagged part only; the 23 fixed bytes are added when the record
    // length is set.
    int length = 0;
    switch (d.LayoutType) {
    case 1:
    case 4:
        length = d.FixedRowLength;
        break;
    case 2:
    case 3:
        // The first byte holds the line's length: 80 gives 81 bytes with the length byte itself,
        // and a record of 104.
        length = from->Tagged[0] + 1;
        // A line longer than its length byte tells: the used length counts it.
        if (from->Tagged[0] == 255 && from->UsedLength > length) {
            // With a length byte of 255 and a used length of 300, 300 bytes are stored instead of
            // 256. The used length must be copied too, since only Tagged was taken over.
            to->UsedLength = from->UsedLength;
            length = from->UsedLength;
        }
        break;
    case 6: {
        // The text ends at its first zero byte, which is stored with it: a zero at index 40 gives
        // 41 bytes. Without one the result is 8001, which the limit below brings back to 8000.
        const void* zero = std::memchr(from->Tagged, 0, QsoTaggedMax);
        length = 1 + (zero != nullptr ? static_cast<int>(static_cast<const uint8_t*>(zero) - from->Tagged)
                                      : QsoTaggedMax);
        break;
    }
    case 7:
    case 8:
    case 9:
        to->UsedLength = from->UsedLength;
        // QsoRecordLength includes the fixed part, which is taken off here because it is added
        // again below.
        length = static_cast<int>(QsoRecordLength(*from)) - QsoFixedLength;
        break;
    // Any other layout stores the fixed part alone, as the length stays 0.
    default:
        break;
    }
    // Keeps the record within its 8023-byte buffer, whatever row length the definition gives.
    length = std::min(length, QsoTaggedMax);
    target->SetVarRecLength(static_cast<uint16_t>(length + QsoFixedLength));
    if (add)
        target->AddRecord();
    else
        target->UpdateRecord();
    if (add && DbShellStatus == 0) CountChange(slot, toWork ? 2 : 1, 1);
    return DbShellStatus == 0;
}

} // namespace

// Sets an absolute count, where CountChange moves it by one. The caller supplies the number; the
// count kept in memory during a deferred run is not consulted but overwritten. A kind other than 2
// means the logbook's counter.
void WriteQsoCount(uint16_t kind, int32_t count) {
    if (CurrentProject == nullptr) return;
    TLogbookDefinition& d = CurrentProject->Logbook;
    const size_t member =
        kind == 2 ? offsetof(TLogbookDefinition, WorkQsoCount) : offsetof(TLogbookDefinition, QsoCount);
    if (kind == 2)
        d.WorkQsoCount = count;
    else
        d.QsoCount = count;
    WriteCurrentProjectBytes(static_cast<uint16_t>(offsetof(TProjectRecord, Logbook) + member), 4);
}

void AddQso(uint8_t slot, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    DbShellStatus = 0;
    TDbFile* file = QsoFileHandle(slot, kind == 1 ? 1 : 2);
    if (file == nullptr) {
        DbShellStatus = 1;
        return;
    }
    // For the earlier formats the counters of the definition are left alone here, and no variable
    // length is set.
    if (!OwnFiles(slot)) {
        file->AddRecord();
        return;
    }
    TQsoRecord* buffer = OwnBuffer(kind == 1 ? 1 : 2);
    // The length must be set from the filled buffer before the add, as the tagged part differs
    // from QSO to QSO.
    file->SetVarRecLength(QsoRecordLength(*buffer));
    file->AddRecord();
    if (DbShellStatus != 0) return;
    CountChange(slot, kind, 1);
    // The QSO is stored: a counter the disk had no room for is counted again from the logbook at the
    // next start (the refusal stays noted for the operator).
    if (DbShellStatus == 2) DbShellStatus = 0;
}

void UpdateQso(uint8_t slot, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    DbShellStatus = 0;
    TDbFile* file = QsoFileHandle(slot, kind == 1 ? 1 : 2);
    if (file == nullptr) {
        DbShellStatus = 1;
        return;
    }
    // Edited fields may have made the tagged part longer or shorter since the record was read, so
    // its length is worked out again. The number of QSOs stays the same, hence no counter change.
    if (OwnFiles(slot)) file->SetVarRecLength(QsoRecordLength(*OwnBuffer(kind == 1 ? 1 : 2)));
    file->UpdateRecord();
}

// Turns on automatic flushing for the file while the object lives. Before is worked out from File,
// so File has to be declared ahead of it in the class.
TQsoChangesAtOnce::TQsoChangesAtOnce(uint8_t slot, uint16_t kind)
    : File(QsoFileHandle(slot, kind)), Before(File != nullptr && File->GetAutoFlush()) {
    if (File != nullptr) File->SetAutoFlush(true);
}

TQsoChangesAtOnce::~TQsoChangesAtOnce() {
    // The status tells how the change went.
    const int32_t status = DbShellStatus;
    // Puts back the setting found at the start. When two objects for the same file are nested, the
    // inner one restores true, and flushing stays on until the outer one ends.
    if (File != nullptr) File->SetAutoFlush(Before);
    DbShellStatus = status;
}

void DeleteQso(uint8_t slot, uint16_t kind, bool moveNext) {
    TLabelLogbookScope scope(slot);
    TDbFile* file = QsoFileHandle(slot, kind == 1 ? 1 : 2);
    if (file == nullptr) {
        DbShellStatus = 1;
        return;
    }
    // Moving on past the last QSO fails after the QSO is gone, so the counter follows the file's
    // record count, not the status.
    const int32_t before = file->RecordCount();
    file->DeleteRecord(moveNext ? DmNext : DmStay);
    const int32_t status = DbShellStatus;
    const bool deleted = file->RecordCount() < before;
    // Reading the record count must not hide the outcome of the delete. For the last of 12 QSOs
    // with moveNext, the count falls to 11 and the counter follows, although the move itself
    // failed.
    DbShellStatus = status;
    if (OwnFiles(slot) && deleted) {
        CountChange(slot, kind, -1);
        // The QSO is gone whatever became of its counter (see AddQso).
        if (DbShellStatus == 2) DbShellStatus = status;
    }
}

void EraseQsoFile(uint8_t slot, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    TDbFile* file = QsoFileHandle(slot, kind == 1 ? 1 : 2);
    if (file == nullptr) {
        DbShellStatus = 1;
        return;
    }
    // A successful erase of an own-format file then calls CountChange with 0, which resets the
    // counter instead of leaving it as it is.
    file->Erase();
    // The counters follow only an erase that happened.
    if (OwnFiles(slot) && DbShellStatus == 0) CountChange(slot, kind, 0);
}

// Empties the buffer for a new QSO; the stored record and the counters are untouched. Without an
// open file nothing happens, and the status is not set.
void ClearQsoRecord(uint8_t slot, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    if (TDbFile* file = QsoFileHandle(slot, kind == 1 ? 1 : 2)) file->ClearRecord();
}

bool CopyQsoToWorkLogbook(uint8_t slot, bool add) {
    return CopyBetween(slot, add, true);
}
bool CopyWorkQsoToLogbook(uint8_t slot, bool add) {
    return CopyBetween(slot, add, false);
}

void AddSecondLogbookQsoToLogbook() {
    if (LogbookFile == nullptr || LogbookQso == nullptr || SecondLogbookQso == nullptr) {
        DbShellStatus = 1;
        return;
    }
    LogbookFile->ClearRecord();
    // Takes the whole record over, fixed part included, so the used length that QsoRecordLength
    // reads next is the copied one. The target is the logbook file of the current globals, as no
    // scope is opened here.
    std::memcpy(LogbookQso, SecondLogbookQso, QsoBufferSize);
    LogbookFile->SetVarRecLength(QsoRecordLength(*LogbookQso));
    LogbookFile->AddRecord();
    if (DbShellStatus == 0) CountChange(1, 1, 1);
}

// Holds one record only: a second save before the restore replaces the first.
void TempSaveQsoRecord(uint16_t kind) {
    const TBackupSource source = BackupSource(kind);
    if (source.Data == nullptr) return;
    if (!TempCopy) TempCopy = std::make_unique<TQsoRecord>();
    CopyOut(source, *TempCopy);
}

void TempRestoreQsoRecord(uint16_t kind) {
    const TBackupSource source = BackupSource(kind);
    if (!TempCopy || source.Data == nullptr) return;
    CopyIn(source, *TempCopy);
    // A further restore does nothing until the next save.
    TempCopy.reset();
}

void SaveQsoRecordCopy(uint16_t kind) {
    const TBackupSource source = BackupSource(kind);
    if (source.Data == nullptr) return;
    if (!KeptCopy) KeptCopy = std::make_unique<TQsoRecord>();
    CopyOut(source, *KeptCopy);
}

void RestoreQsoRecordCopy(uint16_t kind) {
    const TBackupSource source = BackupSource(kind);
    if (!KeptCopy || source.Data == nullptr) return;
    // The copy stays, so the same record can be restored repeatedly until it is replaced or
    // released.
    CopyIn(source, *KeptCopy);
}

// False means no buffer was available, and copy is then left as it was.
bool CopyQsoRecordOut(uint16_t kind, TQsoRecord& copy) {
    const TBackupSource source = BackupSource(kind);
    if (source.Data == nullptr) return false;
    CopyOut(source, copy);
    return true;
}

bool CopyQsoRecordIn(uint16_t kind, const TQsoRecord& copy) {
    const TBackupSource source = BackupSource(kind);
    if (source.Data == nullptr) return false;
    CopyIn(source, copy);
    return true;
}

void BackupQsoRecord(uint16_t kind) {
    // The result is dropped: with no file open the backup buffer keeps its earlier contents.
    CopyQsoRecordOut(kind, QsoBackupBuffer);
}

void RestoreQsoBackup(uint16_t kind) {
    CopyQsoRecordIn(kind, QsoBackupBuffer);
}

void LabelQsoQslSentState(std::string& state) {
    TLabelLogbookScope scope(2);
    state = "NOVAL";
    const TLogbookDefinition& d = LogbookDefinition(2);
    const std::string name = LogbookFormatName(d);
    if (LogFormatOf(d) == TLogFormat::Zalix2000) {
        TDbFile* file = QsoFileHandle(2, 1);
        if (file != nullptr) state = std::string(1, static_cast<const char*>(file->RecordBuffer())[168]);
    } else if (name == OwnFormatName) {
        std::string sent;
        GetQsoField(2, 13, 1, sent);
        // An empty field gives one zero character, not an empty text, so an unmarked QSO differs
        // from "NOVAL".
        state = std::string(1, sent.empty() ? '\0' : sent[0]);
    }
}

namespace {

// Marks the QSO in the file's buffer and rewrites it, so the right record must be current. A
// format without a mark writes nothing and still returns true, because the status stays 0.
bool MarkLabelSent(uint16_t kind) {
    TLabelLogbookScope scope(2);
    DbShellStatus = 0;
    const TLogbookDefinition& d = LogbookDefinition(2);
    TDbFile* file = QsoFileHandle(2, kind);
    if (file == nullptr) return false;
    if (LogFormatOf(d) == TLogFormat::Zalix2000) {
        static_cast<char*>(file->RecordBuffer())[168] = 'S';
        file->UpdateRecord();
    } else if (LogbookFormatName(d) == OwnFormatName) {
        SetQsoField(2, 13, kind, "S");
        // Must follow SetQsoField, since a newly added mark lengthens the tagged part.
        file->SetVarRecLength(QsoRecordLength(*OwnBuffer(kind)));
        file->UpdateRecord();
    }
    return DbShellStatus == 0;
}

} // namespace

bool MarkLabelQsoQslSent() {
    return MarkLabelSent(1);
}
bool MarkLabelWorkQsoQslSent() {
    return MarkLabelSent(2);
}

void ClearQsoBackup() {
    std::memset(&QsoBackupBuffer, 0, sizeof QsoBackupBuffer);
}

// Restores from either copy do nothing afterwards until a new save; the backup buffer is not
// affected.
void FreeQsoRecordCopies() {
    TempCopy.reset();
    KeptCopy.reset();
}
