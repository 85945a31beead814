// The logbook access layer: the only code that knows how a QSO is stored. Every operation takes the
// logbook slot (bit 0 set: the current logbook, whose definition lies in CurrentProject; clear: the
// label logbook) and the QSO file kind (1 the logbook file, 2 its work logbook; the counting
// operations read it as a bit set). Nothing raises; engine outcomes stay in DbShellStatus.
//
// Own-format files are "LB3" + five-digit logbook number (or the project's "LBQV3" name, see
// LogbookQsoFileName) and "QSO" + the same number, variable records of a 23-byte fixed part and up
// to 8000 bytes of tagged entries [L][field][text], L = text length + 2. Texts
// are Windows-1252 and read back as stored.
#pragma once

#include "datafiles/records.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

class TDbFile;

#pragma pack(push, 1)
struct TQsoRecord {
    int32_t DeleteMark;     // 0
    int32_t QsoNumber;      // 4: auto-number of key 1 (work logbook: the logbook QSO's number)
    int32_t UsedLength;     // 8: bytes of the tagged part
    uint8_t Reserved12[11]; // 12
    uint8_t Tagged[8000];   // 23
};
#pragma pack(pop)
static_assert(sizeof(TQsoRecord) == 8023);

constexpr int QsoFixedLength = 23;
constexpr int QsoTaggedMax = 8000;
constexpr int QsoBufferSize = 8023;

using TQsoFieldNo = uint8_t;

// Formats the access layer tells apart by the definition's format name (exact comparison).
enum class TLogFormat { Zalix98, Zalix99, Zalix2000, OwnFiles };
TLogFormat LogFormatOf(const TLogbookDefinition& definition);

// ---- definitions of the two slots ----
// The label logbook's definition lies in the current label design record from this byte. While no
// label design is loaded slot 2 has an empty definition that is never stored.
constexpr int LabelLogbookDefinitionOffset = 102;
TLogbookDefinition& LogbookDefinition(uint8_t slot);
// Writes the record holding the slot's definition back.
void WriteLogbookDefinition(uint8_t slot);

// ---- file pairs (own-format files) ----
extern TDbFile* LogbookFile;
extern TQsoRecord* LogbookQso;
extern TDbFile* SelectedQsoFile;
extern TQsoRecord* SelectedQso;
extern TDbFile* SecondLogbookFile;
extern TQsoRecord* SecondLogbookQso;
extern TQsoRecord QsoBackupBuffer;

// "LB3" or "QSO" + CurrentLogbookNumber as five digits; the logical and stored name of the current
// logbook's file. For "LB3" a logbook created as "LBQV3" + three digits of its number (its name in
// CurrentProject, when that holds the record of CurrentLogbookNumber) gets that name instead.
std::string LogbookQsoFileName(const char* prefix);
bool OpenLogbookQsoFile();
void CloseLogbookQsoFile();
bool OpenCopyViewQsoFile();
void CloseCopyViewQsoFile();
bool OpenSelectedQsoFile();
void CloseSelectedQsoFile();
void LogbookQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);
void SelectedQsoKeyBuilder(const void* record, uint16_t keyNr, std::string& key);

// The files of the earlier formats, filled in by their own unit. While an entry is missing its
// format's files cannot be opened.
struct TOlderFormatQsoFiles {
    bool (*OpenLog)() = nullptr;
    void (*CloseLog)() = nullptr;
    bool (*OpenSelected)() = nullptr;
    void (*CloseSelected)() = nullptr;
    TDbFile* (*LogFile)() = nullptr;
    TDbFile* (*SelectedFile)() = nullptr;
};
extern TOlderFormatQsoFiles Zalix98QsoFiles;
extern TOlderFormatQsoFiles Zalix99QsoFiles;
extern TOlderFormatQsoFiles Zalix2000QsoFiles;

// ---- the label logbook when it is another logbook than the current one ----
// A label design names its logbook; when that is not the current logbook, slot 2 works on that
// logbook's own files (opened beside the current logbook's) and keys them by its own project record.
extern TDbFile* LabelLogbookFile;
extern TQsoRecord* LabelLogbookQso;
extern TDbFile* LabelSelectedQsoFile;
extern TQsoRecord* LabelSelectedQso;
// While set, slot 2 stays on the current logbook's files whatever logbook the design names: the
// single-QSO label print prints what its callers put into the current logbook's work logbook.
extern bool LabelSlotOnCurrentLogbook;
// The current label design names an own-format logbook file other than the current logbook's.
bool LabelLogbookIsAnother();
// While one lives for slot 2 of another logbook, the current logbook's names (CurrentProject,
// CurrentLogbookNumber, LogbookFile/LogbookQso, SelectedQsoFile/SelectedQso) stand for the label
// logbook, so that every operation of this layer reaches that logbook's files; nested ones and those
// of slot 1 change nothing. Its project record is missing (CurrentProject null) when no project has
// that file.
class TLabelLogbookScope {
public:
    explicit TLabelLogbookScope(uint8_t slot);
    ~TLabelLogbookScope();
    TLabelLogbookScope(const TLabelLogbookScope&) = delete;
    TLabelLogbookScope& operator=(const TLabelLogbookScope&) = delete;

private:
    bool FSwapped = false;
    bool FNested = false;
    TProjectRecord* FProject = nullptr;
    int32_t FNumber = 0;
    TDbFile* FLogFile = nullptr;
    TQsoRecord* FLogQso = nullptr;
    TDbFile* FWorkFile = nullptr;
    TQsoRecord* FWorkQso = nullptr;
};

// ---- opening, handing out, counting ----
bool OpenQsoFile(uint8_t slot, uint16_t kind);
bool OpenQsoFileChecked(uint8_t slot, uint16_t kind);
void CloseQsoFile(uint8_t slot, uint16_t kind);
void CloseQsoFileChecked(uint8_t slot, uint16_t kind);
TDbFile* QsoFileHandle(uint8_t slot, uint16_t kind);
TDbFile* SecondLogbookFileHandle();
int32_t QsoCount(uint8_t slot, uint16_t kind);

// ---- the tagged part of an own-format record ----
// The text of the entry of that field; false when the record has none.
bool QsoEntryText(const TQsoRecord& record, uint8_t field, std::string& text);
// The same for reading many fields of one record in a row (keys, statistics): its entries are looked up
// once and found by field while its bytes stay the same.
bool QsoEntryTextIndexed(const TQsoRecord& record, uint8_t field, std::string& text);
// The same as a view into the record, valid while its bytes stay.
bool QsoEntryView(const TQsoRecord& record, uint8_t field, std::string_view& text);
// Every field's entry at once (an empty view where there is none), by one walk over the record.
void QsoEntryViews(const TQsoRecord& record, std::array<std::string_view, 256>& views);
// The fields whose entries differ between the two records, in their bytes or in being there at all.
std::bitset<256> QsoChangedEntries(const TQsoRecord& a, const TQsoRecord& b);
// Replaces, adds or (empty text) removes the entry. False, and nothing changed, when the record's
// entries are damaged or the tagged part would pass 8000 bytes.
bool PutQsoEntry(TQsoRecord& record, uint8_t field, const std::string& text);
// The record length for the engine: used length + 23.
uint16_t QsoRecordLength(const TQsoRecord& record);
// Whether a logbook record of that length, as read back from its data file, is one a whole write
// left: every add gives a QSO number, and in the own layout the length is the used length plus the
// fixed part. A power cut that kept a main section's later bytes and lost its first ones (zero) fails.
bool LogbookRecordWhole(const void* record, uint16_t length, bool ownLayout);

// ---- fields by number ----
// Read selector bits: 0x0800 the backup buffer; 0x02, 0x08, 0x80 the work logbook; 0x10 the second
// logbook file; otherwise the logbook file.
void GetQsoField(uint8_t slot, TQsoFieldNo field, uint16_t kind, std::string& out);
void QsoFieldByNumber(uint8_t slot, TQsoFieldNo field, uint16_t selector, std::string& out,
                      const TQsoRecord* record = nullptr);
// Adds the fields whose entries QsoFieldByNumber reads slot 1's field from, when it is given a record;
// besides them only the record's fixed part and other files count. False for a logbook that is not of
// the own layout, whose fields can come from any byte.
bool OwnFieldSources(TQsoFieldNo field, std::bitset<256>& sources);
void SetQsoField(uint8_t slot, TQsoFieldNo field, uint16_t kind, const std::string& text);
void ReadQsoFieldText(uint8_t slot, int32_t position, const std::string& picture, uint16_t selector,
                      uint8_t& dateFlag, int32_t& dayNumber, const TQsoRecord* record, std::string& out);
void WriteQsoFieldText(uint8_t slot, int32_t position, uint16_t kind, const std::string& text);

// GetQsoField for many fields of one QSO after another (exports): each QSO's record is walked once,
// and the fields that read as their stored text are taken from that walk. Call Next whenever the
// file's buffer holds another QSO; the fields are those of the buffer at that moment.
class TQsoFieldReader {
public:
    TQsoFieldReader(uint8_t slot, uint16_t kind);
    void Next();
    void Get(TQsoFieldNo field, std::string& out) const;

    // How Get reads a field.
    enum TRead : uint8_t { ReadByField, ReadStored, ReadEmpty };

private:
    uint8_t FSlot;
    uint16_t FKind;
    std::array<TRead, 256> FOwnBase{}; // an own-format field without a column
    std::array<TRead, 256> FRead{};
    std::array<std::string_view, 256> FEntries{};
};

// Services of higher layers that the field reader and writer use; installed at start. While one is
// missing its values stay empty (reading) or unchanged (writing).
// Distance in km between two locators; false when either is invalid.
extern bool (*LogbookLocatorDistanceHook)(const std::string& from, const std::string& to, double& km);
// Extra field `tag` of the call-list record of a home call (padded to 10).
extern std::string (*LogbookCallListFieldHook)(const std::string& homeCall, uint8_t tag);
// Stores it, creating the call's record when there is none; false when it could not be stored.
extern bool (*LogbookCallListFieldPutHook)(const std::string& homeCall, uint8_t tag, const std::string& text);
// Whether a field has a column of its own in the logbook's catalogue; an own-format logbook reads
// and writes the call-list fields without one in the call's call-list record.
bool HasCatalogueColumn(int32_t field);
// Set by a run that holds the call-note file open and found it without a note: the call-note fields
// of the own format then read as empty without looking the call up.
extern bool CallNoteLookupsSkipped;

// ---- sort orders and navigation ----
uint8_t KeyNumberOfColumnField(TQsoFieldNo field);
uint16_t KeyNumberForSort(uint8_t slot, uint32_t sortChoice, uint16_t kind);
void FirstQsoBySort(uint8_t slot, uint32_t sortChoice, uint16_t kind);
void LastQsoBySort(uint8_t slot, uint32_t sortChoice, uint16_t kind);
void NextQsoBySort(uint8_t slot, uint32_t sortChoice, uint16_t kind);
void SeekQsoBySort(uint8_t slot, uint32_t sortChoice, const std::string& key, uint16_t kind);
bool FirstQsoByKey(uint8_t slot, uint8_t keyNr, uint16_t kind);
bool NextQsoByKey(uint8_t slot, uint8_t keyNr, uint16_t kind);
bool PrevQsoByKey(uint8_t slot, uint8_t keyNr, uint16_t kind);
void QsoRefKey(uint8_t slot, uint16_t kind, std::string& key);
bool FindQsoByRefKey(uint8_t slot, uint16_t kind, const std::string& key);
void SecondLogbookQsoKey(std::string& key);
bool FindSecondLogbookQso(const std::string& key);

// ---- changing a logbook ----
void AddQso(uint8_t slot, uint16_t kind);
void UpdateQso(uint8_t slot, uint16_t kind);
void DeleteQso(uint8_t slot, uint16_t kind, bool moveNext);
void EraseQsoFile(uint8_t slot, uint16_t kind);
void ClearQsoRecord(uint8_t slot, uint16_t kind);
bool CopyQsoToWorkLogbook(uint8_t slot, bool add);
// Bulk adds whose index is built at their end keep the QSO counters of these kinds (bits as the
// kind) in memory only; the caller writes them once with WriteQsoCount. A program killed in between
// leaves the index incomplete, and the open that rebuilds it counts the QSOs anew.
extern uint16_t DeferredQsoCountKinds;
// Sets and writes a QSO counter of the current logbook (slot 1; kind 1 logbook, 2 work logbook).
void WriteQsoCount(uint16_t kind, int32_t count);
bool CopyWorkQsoToLogbook(uint8_t slot, bool add);
void AddSecondLogbookQsoToLogbook();
// The QSL-sent mark of the label logbook's current QSO as one character, "NOVAL" for formats that
// keep none; marking it 'S' rewrites the QSO.
void LabelQsoQslSentState(std::string& state);
bool MarkLabelQsoQslSent();
bool MarkLabelWorkQsoQslSent();
void TempSaveQsoRecord(uint16_t kind);
void TempRestoreQsoRecord(uint16_t kind);
void SaveQsoRecordCopy(uint16_t kind);
void RestoreQsoRecordCopy(uint16_t kind);
void BackupQsoRecord(uint16_t kind);
void RestoreQsoBackup(uint16_t kind);
void ClearQsoBackup();
// Releases the saved copies (program end).
void FreeQsoRecordCopies();
