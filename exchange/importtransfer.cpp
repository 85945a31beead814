#include "exchange/importtransfer.h"

#include "components/autoqsl.h"
#include "components/locator.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/fieldpos.h"
#include "datafiles/foreignlog.h"
#include "datafiles/keyparts.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/selectedbulk.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/dbfilebase.h"
#include "engine/dbwrites.h"
#include "engine/diskroom.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "exchange/einfuegefrage.h"
#include "exchange/importdef.h"
#include "exchange/logfileimport.h"
#include "exchange/reconcile.h"
#include "exchange/unfinishedwork.h"
#include "platform/os/osfile.h"
#include "stats/statupkeep.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

TTransferResult LastTransferResult;
bool ImportBulkAddsAllowed = true;

namespace {

int AskDuplicate(const std::string& firstLine) {
    TEinfuegefrage question;
    question.Label1.SetCaption(firstLine);
    return question.ShowModal();
}

// Whether the automatic QSL-sent mark is switched on in the logbook's options.
constexpr size_t ProjectAutoQslSentOffset = 4231;
constexpr size_t ProjectFileUpdateOffset = 4877;

uint8_t& ProjectByte(size_t offset) {
    return reinterpret_cast<uint8_t*>(CurrentProject)[offset];
}

bool PositionProject(int32_t number) {
    ProjectFile->ReadFind(1, LongToKey5(number));
    return DbShellStatus == 0;
}

std::string SourceField(uint8_t field) {
    std::string value;
    GetQsoField(1, field, 2, value);
    return value;
}

// A time a column without a time picture gives as the file holds it: 3 to 6 digits (0000 is
// midnight, no missing time), written with the picture.
std::string TimeOfDigits(const std::string& text, const char* picture) {
    const std::string digits = TrimWhite(text);
    if (digits.size() < 3 || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return text;
    const TTimeOfDay seconds = ReadTimeText(digits);
    return seconds == BadTimeOfDay ? text : FormatTimePicture(picture, seconds);
}

// A start or end time with its seconds where the source keeps them (the field reads as hh:mm). A
// column text that is no time gives no time, and unreadable gets that text.
std::string SourceTimeWithSeconds(uint8_t field, uint8_t otherField, std::string& unreadable) {
    UnreadableTimeText.clear();
    std::string time = TimeOfDigits(SourceField(field), "hh:mm:ss");
    const std::string given = TrimWhite(time);
    const TTimeOfDay seconds = ReadTimeText(given);
    if (!UnreadableTimeText.empty() ||
        (given.find_first_not_of(" :.") != std::string::npos && seconds == BadTimeOfDay)) {
        if (unreadable.empty()) unreadable = UnreadableTimeText.empty() ? given : UnreadableTimeText;
        UnreadableTimeText.clear();
        return std::string();
    }
    // A time as a column without a picture writes it (9:05, 18:30) in the logbook's form.
    if (seconds != BadTimeOfDay) time = FormatTimePicture("hh:mm:ss", seconds);
    const TLogbookDefinition& d = CurrentProject->Logbook;
    int32_t position = FieldMapValue(d, field);
    if (position == 0 && otherField != 0) position = FieldMapValue(d, otherField);
    if (position > 0 && time.size() >= 5) {
        uint8_t dateFlag = 0;
        int32_t dayNumber = 0;
        std::string exact;
        ReadQsoFieldText(1, position, "hh:mm:ss", 2, dateFlag, dayNumber, nullptr, exact);
        exact = TrimWhite(exact);
        if (exact.size() == 8 && exact[2] == ':' && exact.compare(0, 5, time, 0, 5) == 0) time = exact;
    }
    UnreadableTimeText.clear();
    return time;
}

// The frequency, or the frequency that stands for the band where the source gives none. The field
// reader finds that for the band table's spellings; ADIF names 2189 m and 1.2 cm otherwise. A
// frequency outside the table's ranges (70 cm at 445 MHz, 4 m at 70.8 MHz) keeps the source's band
// where the table has that band.
void CopyFrequencyOrBand(std::vector<std::pair<uint8_t, std::string>>& writes, uint8_t frequencyField,
                         uint8_t bandField) {
    std::string frequency = FrequencyTextWithLeadingZero(SourceField(frequencyField));
    double mhz = StrToReal(frequency);
    std::string band;
    if (mhz == 0) {
        band = SourceField(bandField);
        if (const TBandCode code = AdifBandToBandCode(band); code != 0)
            frequency = TrimWhite(BandTextToFrequencyText(BandCodeToText(code, false)));
        mhz = StrToReal(frequency);
    } else if (LogFrequencyToBandMetres(mhz) == 0) {
        const TBandCode code = AdifBandToBandCode(SourceField(bandField));
        if (code != 0 && code != '0' && code != ' ') band = BandCodeToText(code, false);
    }
    writes.emplace_back(frequencyField, frequency);
    if (mhz == 0 || !band.empty()) writes.emplace_back(bandField, band);
}

bool IsOneOf(char c, const char* set) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

std::string FiveDigits(int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", static_cast<int>(number));
    return text;
}

std::string ThreeDigits(int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(number));
    return text;
}

// A new own-format logbook for the import; it becomes the record in CurrentProject. -1 when it could
// not be added.
int32_t AddTargetProject(const std::string& sourceName) {
    ProjectFile->ClearRecord();
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    if (DbShellStatus != 0) return -1;
    const int32_t number = CurrentProject->ProjectNumber;
    std::string fileName = "LB3" + FiveDigits(number) + ".DAT";
    if (OsFileExists(DataDirectory + fileName)) fileName = "LBQV3" + ThreeDigits(number) + ".DAT";
    PutShortStr(CurrentProject->Logbook.FileName, 12, fileName);
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    PutShortStr(CurrentProject->Name, 20, ("Log aus " + sourceName).substr(0, 20));
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    WriteCurrentProject();
    return DbShellStatus == 0 ? number : -1;
}

void DeleteProjectRecord(int32_t number) {
    if (PositionProject(number)) ProjectFile->DeleteRecord(DmStay);
}

// A logbook file of the own format (another installation's) is used where it lies: the temporary
// project's logbook file is made a copy of it (data and index), so that the move below reads the copy
// and erases only the copy, never the operator's file.
void CopyOwnFormatSource(const std::string& sourcePath) {
    const std::string target = DataDirectory + LogbookQsoFileName("LB3");
    const std::string source = OsResolveFileName(sourcePath);
    if (!OsFileExists(source)) return;
    const size_t slash = source.find_last_of("/\\");
    const size_t dot = source.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? source.substr(0, dot)
                                 : source;
    OsCopyFile(source, target + ".DAT");
    const std::string index = OsResolveFileName(stem + ".IX");
    if (OsFileExists(index)) OsCopyFile(index, target + ".IX");
}

// Moves the rows the reader stored in the temporary project's logbook file into its selected-QSO
// file, and erases the logbook file. Rows that could not be moved are counted as failed.
void MoveRowsToSelectedFile(TImportTally& tally) {
    if (!OpenQsoFile(1, 2)) return;
    if (OpenQsoFile(1, 1)) {
        SelectedQsoFile->SetAutoFlush(false);
        ProjectFile->SetAutoFlush(false);
        // The selected-QSO file is not read until every row is in it.
        TSelectedQsoBulkAdds bulk(1, true);
        if (bulk.Active()) DeferredQsoCountKinds |= 2;
        TDbFile* log = QsoFileHandle(1, 1);
        log->ReadFirst(1);
        while (DbShellStatus == 0) {
            if (!CopyQsoToWorkLogbook(1, true)) {
                // A full disk takes none of the rest: nothing goes into the target then.
                if (DbNoRoomOnDisk()) {
                    tally.DiskFull = true;
                    break;
                }
                ++tally.QsosRead;
                ++tally.QsosFailed;
            }
            log->ReadNext(1);
        }
        if ((DeferredQsoCountKinds & 2) != 0) {
            DeferredQsoCountKinds &= ~2;
            const int32_t status = DbShellStatus;
            WriteQsoCount(2, CurrentProject->Logbook.WorkQsoCount);
            DbShellStatus = status;
        }
        bulk.End();
        if (DbShellStatus != 0 && DbNoRoomOnDisk()) tally.DiskFull = true;
        DbShellStatus = 0;
        EraseQsoFile(1, 1);
        CloseQsoFile(1, 1);
        SelectedQsoFile->SetAutoFlush(true);
        ProjectFile->SetAutoFlush(true);
    }
    CloseQsoFile(1, 2);
}

// One QSO of the source as the writes into the target, in the order they are made.
struct TSourceQso {
    std::vector<std::pair<uint8_t, std::string>> Writes;
    std::string Call;
    std::string Date;
    std::string Time;
    std::string County; // the text after the first comma of the county field
    std::string State;
    std::vector<std::pair<uint8_t, std::string>> CallListValues; // tag, value
    std::string CallNote;
    std::string UnreadableTime; // the text of a time column that holds no time
    std::string UnreadableDate; // the text of a date column its notation cannot read
};

// Reads the current QSO of the temporary project's selected-QSO file (the project file positioned on
// the temporary project).
TSourceQso ReadSourceQso(bool hamlog, bool swisslog) {
    TSourceQso q;
    q.Writes.reserve(64); // every write of a QSO without growing
    auto copy = [&](uint8_t field) {
        std::string value = SourceField(field);
        q.Writes.emplace_back(field, value);
        return value;
    };
    q.Call = copy(2);
    UnreadableDateText.clear();
    q.Date = copy(1);
    q.UnreadableDate = UnreadableDateText;
    UnreadableDateText.clear();
    const std::string locator = copy(6);
    copy(7);
    const std::string county = SourceField(9);
    const size_t comma = county.find(',');
    q.County = comma == std::string::npos ? county : county.substr(comma + 1);
    // ADIF names a county with its state ("AK,Aleutians East"): a QSO without a state takes that one.
    q.State = SourceField(8);
    if (TrimWhite(q.State).empty() && comma != std::string::npos && !TrimWhite(q.County).empty())
        q.State = UpperCaseDe(TrimWhite(county.substr(0, comma)));
    q.Writes.emplace_back(8, q.State);
    copy(10);
    copy(11);

    char sent = FirstChar(SourceField(13));
    char received = FirstChar(SourceField(12));
    TranslateQslMarks(sent, received, hamlog);
    q.Writes.emplace_back(13, CharToStr(sent));
    q.Writes.emplace_back(12, CharToStr(received));

    copy(16);
    CopyFrequencyOrBand(q.Writes, 18, 17);
    CopyFrequencyOrBand(q.Writes, 41, 40);
    std::string name = SourceField(19);
    std::string qth = SourceField(20);
    if (swisslog) SplitSwisslogNameQth(name, qth);
    q.Writes.emplace_back(19, name);
    q.Writes.emplace_back(20, qth);

    for (uint8_t field : {3, 21, 4, 5})
        copy(field);
    const struct {
        uint8_t Field;
        uint8_t Tag;
    } callList[] = {{24, 1}, {25, 2},  {26, 5},  {23, 3},  {27, 17}, {51, 8},
                    {52, 9}, {53, 10}, {54, 11}, {55, 12}, {56, 13}};
    for (const auto& entry : callList) {
        const std::string value = TrimWhite(SourceField(entry.Field));
        if (!value.empty()) q.CallListValues.emplace_back(entry.Tag, value);
    }
    q.CallNote = SourceField(57);
    q.Time = SourceTimeWithSeconds(44, 28, q.UnreadableTime);
    q.Writes.emplace_back(44, q.Time);
    q.Writes.emplace_back(37, SourceTimeWithSeconds(37, 0, q.UnreadableTime));
    for (uint8_t field : {29, 31, 30, 33, 34, 32, 35, 45, 48, 38, 42})
        copy(field);
    const std::string via = TrimWhite(copy(36));
    if (!via.empty()) q.CallListValues.emplace_back(16, via);
    for (uint8_t field : {60, 61, 62, 63, 64, 65, 69, 66})
        copy(field);
    if (TrimWhite(locator).empty()) {
        const std::string comment = TrimWhite(SourceField(29));
        if (IsValidLocator(comment)) q.Writes.emplace_back(6, comment);
    }
    return q;
}

std::string HomeCallKey(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return PadStr(home, 10);
}

// The county code of state and county name, empty when the county table does not know them.
std::string CountyCode(const std::string& state, const std::string& county) {
    return UsCountyCodeOfName(state, county);
}

// Keeps the call-list data of the call; false when they could not be stored.
bool StoreCallListValues(const TSourceQso& q) {
    if (q.CallListValues.empty()) return true;
    if (!OpenCallListFile()) return false;
    const std::string key = HomeCallKey(q.Call);
    CallListFile->ReadFind(1, key);
    // A new record is added with its values at once, rather than added empty and rewritten.
    const bool found = DbShellStatus == 0;
    if (!found) {
        CallListFile->ClearRecord();
        PutShortStr(CallListBuffer->Callsign, 14, TrimWhite(key));
    }
    for (const auto& [tag, value] : q.CallListValues)
        ListExtraFieldPut(tag, value);
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    if (found)
        CallListFile->UpdateRecord();
    else
        CallListFile->AddRecord();
    const bool ok = DbShellStatus == 0;
    CloseCallListFile();
    return ok;
}

bool StoreCallNote(const TSourceQso& q) {
    if (q.CallNote.empty()) return true;
    if (!OpenCallNoteFile()) return false;
    const std::string key = HomeCallKey(q.Call);
    CallNoteFile->ReadFind(1, key);
    bool ok = true;
    if (DbShellStatus != 0) {
        CallNoteFile->ClearRecord();
        PutShortStr(CallNoteBuffer->Callsign, 10, key);
        CallNoteFile->AddRecord();
        ok = DbShellStatus == 0;
    }
    if (ok) {
        const size_t length = std::min(q.CallNote.size(), sizeof CallNoteBuffer->NoteText - 1);
        std::memcpy(CallNoteBuffer->NoteText, q.CallNote.data(), length);
        CallNoteBuffer->NoteText[length] = 26;
        CallNoteFile->UpdateRecord();
        ok = DbShellStatus == 0;
    }
    CloseCallNoteFile();
    return ok;
}

// Adds into a logbook that was empty when the transfer began: only the QSO records are written, and
// the indexes are built in one pass at the end (a kill before that leaves the index marked
// incomplete, and the next open rebuilds it). Meanwhile a read of the file finds nothing, so the
// duplicate check asks the set of the keys added so far; a duplicate that has to be read (for the
// question or a replace) ends the bulk adds first and is then found in the complete index.
class TBulkTarget {
public:
    TBulkTarget() = default;
    TBulkTarget(const TBulkTarget&) = delete;
    TBulkTarget& operator=(const TBulkTarget&) = delete;
    ~TBulkTarget() { End(); }

    // The project file is on the target's record.
    void Begin(TDbFile* log) {
        const int32_t status = DbShellStatus;
        if (log != nullptr && log->BeginKeylessAdds()) {
            File = log;
            Target = CurrentProject->ProjectNumber;
            Count = CurrentProject->Logbook.QsoCount;
            Before = Count;
            DeferredQsoCountKinds |= 1;
        }
        DbShellStatus = status;
    }
    bool Active() const { return File != nullptr; }
    // The target's QSOs when the bulk adds began.
    int32_t CountBefore() const { return Before; }
    // Whether the end found the disk full.
    bool EndedWithoutRoom() const { return NoRoom; }
    // The key as the index compares it.
    static std::string Stored(const std::string& key) { return key.substr(0, DbMaxKeyLength); }
    bool Holds(const std::string& key) const { return Keys.count(Stored(key)) != 0; }
    void Added(const std::string& key) {
        Keys.insert(Stored(key));
        ++Count;
    }
    void End() {
        if (File == nullptr) return;
        TDbFile* file = File;
        File = nullptr;
        Keys.clear();
        const int32_t status = DbShellStatus;
        DbShellStatus = 0;
        // The keys are built by the target's definition, so the project file is on its record for it.
        const int32_t current = CurrentProject->ProjectNumber;
        if (current != Target) PositionProject(Target);
        // The count first: a kill before the index is built has the count taken again from it.
        DeferredQsoCountKinds &= ~1;
        if (CurrentProject->ProjectNumber == Target) WriteQsoCount(1, Count);
        DbShellStatus = 0;
        if (IsValidDbFile(file) && file->KeylessAdds()) {
            file->EndKeylessAdds();
            // The QSOs still collected for the disk may be lost with it: they are counted afterwards.
            if (DbShellStatus != 0 && DbNoRoomOnDisk()) NoRoom = true;
        }
        if (current != Target) PositionProject(current);
        DbShellStatus = status;
    }

private:
    TDbFile* File = nullptr;
    int32_t Target = -1;
    int32_t Count = 0; // the target's QSOs, written once at the end
    int32_t Before = 0;
    bool NoRoom = false;
    std::unordered_set<std::string> Keys;
};

// The QSOs the target holds after bulk adds that a full disk stopped: its index counts them (a file
// whose index could not be built yet is counted at its next open). The tally and the stored count
// follow it.
void RecountAfterFullDisk(int32_t target, int32_t countBefore, TImportTally& tally) {
    const int32_t current = CurrentProject->ProjectNumber;
    const int32_t logbook = CurrentLogbookNumber;
    if (!PositionProject(target)) return;
    CurrentLogbookNumber = target;
    TDbFile* log = QsoFileHandle(1, 1);
    const int32_t held = log != nullptr ? log->KeyCount(1) : -1;
    if (DbShellStatus == 0 && held >= countBefore) {
        const int32_t stored = held - countBefore;
        tally.QsosFailed += tally.QsosAdded - stored;
        tally.QsosAdded = stored;
        WriteQsoCount(1, held);
    }
    DbShellStatus = 0;
    CurrentLogbookNumber = logbook;
    PositionProject(current);
}

std::string QsoExample(const TSourceQso& q) {
    return TrimWhite(q.Call) + "    " + q.Date + "    " + q.Time;
}

void NoteFailed(TTransferResult& result, const TSourceQso& q) {
    if (result.FailedExamples.size() < 3) result.FailedExamples.push_back(QsoExample(q));
}

// The transfer loop: every QSO of the temporary project S into the open logbook of T.
void TransferQsos(int32_t source, int32_t target, TProgressBarControl* bar, TTransferResult& result) {
    TImportTally& tally = result.Tally;
    // The project file is on the target here. The automatic QSL mark reads the logbook after each
    // add, so it keeps the ordinary adds.
    TBulkTarget bulk;
    if (ImportBulkAddsAllowed && LogFormatOf(CurrentProject->Logbook) == TLogFormat::OwnFiles &&
        ProjectByte(ProjectAutoQslSentOffset) == 0)
        bulk.Begin(QsoFileHandle(1, 1));
    if (!PositionProject(source)) return;
    CurrentLogbookNumber = source;
    const std::string format = LogbookFormatName(CurrentProject->Logbook);
    const bool swisslog = LogbookFormatNameIs(CurrentProject->Logbook, "SWISSLOG (DOS)");
    bool hamlog = false;
    if (format.find("HAMLOG") != std::string::npos) hamlog = AskYesNo(HamlogQuestionText());
    if (!OpenQsoFile(1, 2)) return;
    // Held open for the whole transfer: a lookup per QSO then needs no open and close of its own.
    const bool countiesHeld = OpenUsCountyFile();
    const bool callListHeld = OpenCallListFile();
    const bool callNotesHeld = OpenCallNoteFile();
    if (bar != nullptr) {
        bar->SetMin(0);
        bar->SetMax(1000);
        bar->SetPosition(0);
    }
    // The reconciliation that follows the import finds the QSOs as its first pass would leave them.
    std::unique_ptr<TReconcileAhead> ahead;
    if (ReconcileLogbookHook != nullptr) ahead = std::make_unique<TReconcileAhead>();
    bool replaceAll = false, skipAll = false, addAll = false;
    TProgressPace pace;
    auto record = std::make_unique<TQsoRecord>();
    int32_t n = 0;
    // Every row once, in the order the reader stored them. The source and the target are the same
    // slot under two project records: the rows are read in batches, so the project record changes
    // twice per batch rather than twice per QSO.
    constexpr size_t Batch = 256;
    std::vector<TSourceQso> batch;
    batch.reserve(Batch);
    TDbFile* rows = QsoFileHandle(1, 2);
    rows->ReadFirst(1);
    bool more = DbShellStatus == 0;
    while (more) {
        batch.clear();
        const TColumnTableHeld columns;
        while (more && batch.size() < Batch) {
            batch.push_back(ReadSourceQso(hamlog, swisslog));
            DbShellStatus = 0;
            rows->ReadNext(1);
            more = DbShellStatus == 0;
        }
        PositionProject(target);
        for (const TSourceQso& q : batch) {
            // Stop or Esc in the import window: the QSOs stored so far stay, the rest is left out.
            if (ImportCancelFlag) {
                StopTransfer(result, LangStr("Der Import wurde angehalten.", "The import was stopped."));
                break;
            }
            ++n;
            ++tally.QsosRead;
            if (!q.UnreadableTime.empty())
                result.UnreadableTimes.Add(TrimWhite(q.Call) + " " + q.Date + " " + q.UnreadableTime);
            if (!q.UnreadableDate.empty())
                result.UnreadableDates.Add(TrimWhite(q.Call) + " " + q.UnreadableDate + " " +
                                           TrimWhite(q.Time));
            ClearQsoRecord(1, 1);
            for (const auto& [field, value] : q.Writes)
                SetQsoField(1, field, 1, value);
            if (!TrimWhite(q.County).empty()) {
                // Without the county table (not installed) every county keeps its name.
                const std::string code = countiesHeld ? CountyCode(q.State, q.County) : std::string();
                // A county the table does not know keeps its name rather than being dropped.
                if (!code.empty())
                    SetQsoField(1, 50, 1, code);
                else
                    SetQsoField(1, 9, 1, TrimWhite(q.County));
            }
            if (!StoreCallListValues(q) || !StoreCallNote(q)) ++tally.OtherFailed;
            if (ahead) ahead->Prepare();

            ProjectFile->SetAutoFlush(false);
            bool replace = replaceAll, skip = skipAll, add = false;
            bool addThis = addAll;
            // The key of home call, date and start second, built by the logbook's own key rules.
            TDbFile* log = QsoFileHandle(1, 1);
            uint8_t keyNr = KeyNumberOfColumnField(2);
            if (keyNr == 0) keyNr = 5;
            std::string key;
            log->BuildKey(keyNr, key);
            // The QSO is kept aside only before something may read into the buffer: the bulk adds'
            // check of a new QSO reads nothing, and copying the whole record back and forth for each
            // QSO cost more than its add.
            bool kept = false;
            const auto keep = [&] {
                if (!kept) std::memcpy(record.get(), LogbookQso, sizeof(TQsoRecord));
                kept = true;
            };
            bool found = false;
            if (bulk.Active()) {
                found = bulk.Holds(key);
                if (found && !skipAll && !addAll) {
                    keep();
                    bulk.End();
                }
            }
            if (!bulk.Active()) {
                keep();
                log->ReadFind(keyNr, key);
                found = DbShellStatus == 0;
            }
            if (!found) {
                add = true;
            } else {
                if (!replace && !skip && !addThis) {
                    std::string call, date, time;
                    GetQsoField(1, 2, 1, call);
                    GetQsoField(1, 1, 1, date);
                    GetQsoField(1, 44, 1, time);
                    switch (ImportDuplicateQuestionHook(call + "    " + date + "    " + time)) {
                    case daReplaceAll:
                        replaceAll = true;
                        [[fallthrough]];
                    case daReplace:
                        replace = true;
                        break;
                    case daSkipAll:
                        skipAll = true;
                        [[fallthrough]];
                    case daSkip:
                        skip = true;
                        break;
                    case daAddAll:
                        addAll = true;
                        [[fallthrough]];
                    case daAdd:
                        addThis = true;
                        break;
                    default:
                        result.Stopped = true;
                        break;
                    }
                }
                if (result.Stopped) {
                    --tally.QsosRead; // neither stored nor lost: the operator ended the transfer here
                    ProjectFile->SetAutoFlush(true);
                    break;
                }
                if (replace) {
                    const int32_t number = LogbookQso->QsoNumber;
                    std::memcpy(LogbookQso, record.get(), sizeof(TQsoRecord));
                    LogbookQso->QsoNumber = number;
                    UpdateQso(1, 1);
                    if (DbShellStatus == 0) {
                        ++result.Replaced;
                        ++tally.QsosAdded;
                    } else {
                        ++tally.QsosFailed;
                        NoteFailed(result, q);
                        tally.DiskFull = DbNoRoomOnDisk();
                    }
                } else if (skip) {
                    ++result.Skipped;
                } else if (addThis) {
                    add = true;
                }
            }
            if (add) {
                if (kept) {
                    log->ClearRecord();
                    std::memcpy(LogbookQso, record.get(), sizeof(TQsoRecord));
                }
                AddQso(1, 1);
                if (DbShellStatus == 0) {
                    ++tally.QsosAdded;
                    // A column's key holds no QSO number, so the add left it as it was built.
                    if (bulk.Active()) bulk.Added(key);
                    std::string mark;
                    GetQsoField(1, 13, 1, mark);
                    if (ProjectByte(ProjectAutoQslSentOffset) != 0 && TrimWhite(mark).empty()) {
                        const char c = AutoQslSendMark();
                        if (c != '\0') {
                            SetQsoField(1, 13, 1, std::string(1, c));
                            UpdateQso(1, 1);
                        }
                    }
                } else {
                    ++tally.QsosFailed;
                    NoteFailed(result, q);
                    tally.DiskFull = DbNoRoomOnDisk();
                }
            }
            ProjectFile->SetAutoFlush(true);
            // A full disk takes no further QSO: the import stops here.
            if (tally.DiskFull) break;
            if (n % 64 == 0 && pace.Due()) {
                if (bar != nullptr) bar->SetPosition(n % 1000);
                LetImportMessagesThrough();
            }
            DbShellStatus = 0;
        }
        PositionProject(source);
        if (result.Stopped || tally.DiskFull) break;
    }
    const bool bulkAdds = bulk.Active() || bulk.EndedWithoutRoom();
    const int32_t countBefore = bulk.CountBefore();
    bulk.End();
    if (bulk.EndedWithoutRoom()) tally.DiskFull = true;
    DbShellStatus = 0;
    PositionProject(source);
    EraseQsoFile(1, 2);
    // The bulk adds go to the disk in large writes: one the disk had no room for loses the QSOs it
    // held. What the logbook holds is counted once its index is built (with the room the temporary
    // file left), and the import says that many were stored.
    if (tally.DiskFull && bulkAdds) RecountAfterFullDisk(target, countBefore, tally);
    if (callNotesHeld) CloseCallNoteFile();
    if (callListHeld) CloseCallListFile();
    if (countiesHeld) CloseUsCountyFile();
    CloseQsoFile(1, 2);
}

// A file of the earlier product's 98 format goes through its own conversion into the open target;
// the conversion takes the file's name from the project it is positioned on.
// The earlier product's logbooks are converted record by record into the new logbook; the file the
// operator picked is only read.
void ConvertOlderInto(int32_t source, int32_t target, TLogFormat format, TImportTally& tally) {
    PositionProject(source);
    const std::string path = ImportSourceFileName(CurrentProject->Logbook);
    PositionProject(target);
    const int kind = format == TLogFormat::Zalix98 ? 0 : format == TLogFormat::Zalix99 ? 1 : 2;
    tally.Add(ConvertOlderLogbookFile(kind, path));
    PositionProject(target);
}

} // namespace

int (*ImportDuplicateQuestionHook)(const std::string& firstLine) = AskDuplicate;

void StopTransfer(TTransferResult& result, const std::string& why) {
    result.Stopped = true;
    result.StopReason = why;
}

std::string TransferStoppedText(const TTransferResult& result) {
    if (result.StopReason.empty()) return std::string();
    const std::string stored = std::to_string(result.Tally.QsosAdded);
    return result.StopReason + "\r\n" +
           LangStr(stored + " QSOs wurden gespeichert; der Rest der Datei wurde nicht \xFC"
                            "bernommen.",
                   stored + " QSOs were stored; the rest of the file was not taken over.");
}

namespace {

// The message naming such QSOs under its heading; empty when there are none.
std::string NamedQsosText(const TNamedQsos& qsos, const std::string& headingDe,
                          const std::string& headingEn) {
    if (qsos.Count == 0) return std::string();
    std::string list;
    for (const std::string& q : qsos.Named)
        list += "\n" + q;
    const int32_t more = qsos.Count - static_cast<int32_t>(qsos.Named.size());
    if (more > 0)
        list += "\n" +
                LangStr("und " + std::to_string(more) + " weitere", "and " + std::to_string(more) + " more");
    const std::string n = std::to_string(qsos.Count);
    return LangStr(n + headingDe + list, n + headingEn + list);
}

} // namespace

std::string UnreadableDatesText(const TTransferResult& result) {
    return NamedQsosText(
        result.UnreadableDates,
        " QSOs wurden ohne Datum \xFC"
        "bernommen: ihr Datum ist in der gew\xE4hlten Schreibweise nicht lesbar (Call, Datum, "
        "Uhrzeit):",
        " QSOs were taken without a date: their date cannot be read in the chosen notation "
        "(call, date, time):");
}

std::string UnreadableTimesText(const TTransferResult& result) {
    return NamedQsosText(result.UnreadableTimes,
                         " QSOs wurden ohne Uhrzeit \xFC"
                         "bernommen: ihre Uhrzeit ist in der gew\xE4hlten Schreibweise nicht lesbar (Call, "
                         "Datum, Uhrzeit):",
                         " QSOs were taken without a time: their time cannot be read in the chosen notation "
                         "(call, date, time):");
}

void TranslateQslMarks(char& sent, char& received, bool hamlog) {
    if (hamlog) {
        if (received == 'J')
            received = '\0';
        else if (received == 'E')
            received = 'J';
        if (sent == 'A') sent = 'S';
        return;
    }
    const char s185 = static_cast<char>(185);
    if (IsOneOf(sent, "TXjtxy")) sent = 'Y';
    if (IsOneOf(sent, "-Ffn")) sent = 'N';
    if (IsOneOf(sent, "+35A") || sent == s185) sent = 'S';
    if (sent == 'Y') sent = 'J';
    if (IsOneOf(received, "+35")) sent = 'S';
    if (IsOneOf(received, "24")) sent = 'Y';
    if (IsOneOf(received, "+45ERTXjrtxy") || received == s185) received = 'Y';
    if (received == '3' || received == '2') received = '\0';
    if (IsOneOf(received, "-Ffn")) received = 'N';
    if (received == 'Y') received = 'J';
}

void SplitSwisslogNameQth(std::string& name, std::string& qth) {
    if (qth.empty()) {
        size_t at = name.find(',');
        if (at == std::string::npos) at = name.find(' ');
        if (at != std::string::npos) {
            qth = name.substr(at + 1);
            name = name.substr(0, at);
        }
    }
    const size_t comma = name.find(',');
    if (comma != std::string::npos) name.erase(comma, 1);
}

std::string HamlogQuestionText() {
    return "Quorvante ersetzt die Zeichen f\xFCr eingegangene QSL:\r"
           "   J (bisher) bleibt frei\r"
           "   N (bisher) bleibt N\r"
           "   E (bisher) wird zu J.\r"
           "Au\xDF"
           "erdem wird f\xFCr ausgehende QSL ersetzt: A (bisher) zu S .\r\n"
           "Soll Quorvante diese Ersetzung durchf\xFChren?";
}

bool ImportLogbookIntoTarget(TProgressBarControl* bar) {
    LastTransferResult = TTransferResult{};
    TTransferResult& result = LastTransferResult;
    if (ProjectFile == nullptr || CurrentProject == nullptr) return false;
    const int32_t previous = CurrentLogbookNumber;

    // The temporary project that receives the foreign rows.
    ProjectFile->ClearRecord();
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    // Marked from its first write: a run that dies leaves scratch the next start removes.
    PutUnfinishedMark(ukImportScratch);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    if (DbShellStatus != 0) {
        // Not even the temporary project found room: the window must not show the import as done.
        result.Tally.DiskFull = DbNoRoomOnDisk();
        PositionProject(previous);
        return false;
    }
    const int32_t source = CurrentProject->ProjectNumber;
    CurrentLogbookNumber = source;

    int32_t target = -1;
    bool targetOpen = false;
    bool targetIsNew = false;
    bool olderFormat = false; // the temporary project then names the operator's file, not a copy
    bool notCancelled = true;
    const bool read = ImportLogbookFile(0, 0, notCancelled);
    result.Cancelled = !notCancelled;
    if (read) {
        result.SourceRead = true;
        // Rows the reader could not store are lost for the transfer.
        result.Tally.QsosRead += LastImportReport.FailedAdds;
        result.Tally.QsosFailed += LastImportReport.FailedAdds;
    }
    // The disk filled while the file was read: nothing goes into a logbook; the scratch goes below.
    if (LastImportReport.NoRoom) result.Tally.DiskFull = true;
    // Stop while the file was read: no question follows, nothing is stored.
    if (read && ImportCancelFlag)
        StopTransfer(result, LangStr("Der Import wurde angehalten.", "The import was stopped."));
    if (read && !result.Tally.DiskFull && !result.Stopped) {
        PositionProject(source);
        const std::string sourceName = ImportSourceFileName(CurrentProject->Logbook);
        const TLogFormat format = LogFormatOf(CurrentProject->Logbook);
        olderFormat =
            format == TLogFormat::Zalix98 || format == TLogFormat::Zalix99 || format == TLogFormat::Zalix2000;
        WriteCurrentProject();
        if (CurrentProject->Logbook.LayoutType == 9) CopyOwnFormatSource(sourceName);
        if (!olderFormat) MoveRowsToSelectedFile(result.Tally);
    }
    if (read && !result.Tally.DiskFull && !result.Stopped) {
        PositionProject(source);
        const std::string sourceName = ImportSourceFileName(CurrentProject->Logbook);
        const std::string shortName = sourceName.substr(sourceName.find_last_of("/\\") + 1);
        const TLogFormat format = LogFormatOf(CurrentProject->Logbook);
        // What the file holds, for the message of an import that does not come to its end.
        const int32_t rows = CurrentProject->Logbook.WorkQsoCount;
        const bool previousExists = previous >= 0 && previous != source && PositionProject(previous);
        const bool newLogbook =
            olderFormat || !previousExists || AskYesNo("Daten in eine neue Logbuchdatei importieren?");
        if (newLogbook) {
            target = AddTargetProject(shortName);
            targetIsNew = target >= 0;
        } else {
            PositionProject(previous);
            ProjectByte(ProjectFileUpdateOffset) = 255;
            WriteCurrentProject();
            target = previous;
        }
        if (target >= 0) {
            // The target first, then the temporary project's pointer to it: a run that dies between
            // the two had stored nothing yet.
            PositionProject(target);
            MarkUnfinished(ukImportTarget, -1, sourceName);
            if (PositionProject(source)) MarkUnfinished(ukImportScratch, target);
            CurrentLogbookNumber = target;
            PositionProject(target);
            targetOpen = OpenQsoFile(1, 1);
            if (!targetOpen && DbNoRoomOnDisk()) result.Tally.DiskFull = true;
            if (!targetOpen && !targetIsNew) ClearUnfinishedMark();
            // How many QSOs the logbook held and the file brings: the start after a kill says how
            // many of them were stored.
            if (targetOpen) {
                TDbFile* log = QsoFileHandle(1, 1);
                const int32_t held = log != nullptr ? log->KeyCount(1) : 0;
                DbShellStatus = 0;
                PutImportCounts(held, olderFormat ? -1 : rows);
                WriteCurrentProject();
                DbShellStatus = 0;
            }
        }
        if (!targetOpen)
            ++result.Tally.LogbooksFailed;
        else if (olderFormat)
            ConvertOlderInto(source, target, format, result.Tally);
        else
            TransferQsos(source, target, bar, result);
    }

    // Clean-up: close the target, remove it when it stayed empty, remove the temporary project.
    if (targetOpen) {
        PositionProject(target);
        CurrentLogbookNumber = target;
        const bool empty = targetIsNew && QsoCount(1, 1) == 0;
        if (empty) EraseQsoFile(1, 1);
        DbShellStatus = 0;
        // The QSOs are on the disk before the mark below says the transfer came to its end: a list
        // that holds the target open keeps the close from writing them.
        bool noRoom = false;
        if (!SettleAllDbFiles(&noRoom)) {
            if (noRoom)
                result.Tally.DiskFull = true;
            else
                ++result.Tally.OtherFailed;
            if (!result.Stopped) StopTransfer(result, ChangesNotStoredText());
        }
        DbShellStatus = 0;
        CloseQsoFileChecked(1, 1);
        // The transfer came to its end: what is left is the reconciliation, and a start after a kill
        // from here on names that, not the import. One ended early stays an unfinished import.
        result.Tally.Resumable = !empty && result.Tally.DiskFull;
        if (!empty && !result.Stopped && !result.Tally.DiskFull && PositionProject(target) &&
            UnfinishedMark() == ukImportTarget)
            MarkUnfinished(ukImportReconciliation, -1, UnfinishedSource());
        DbShellStatus = 0;
        if (empty) {
            DeleteProjectRecord(target);
            ++result.Tally.LogbooksRemoved;
            target = -1;
        } else if (targetIsNew) {
            ++result.Tally.LogbooksMade;
        }
    } else if (targetIsNew) {
        DeleteProjectRecord(target);
        target = -1;
    }
    if (PositionProject(source)) {
        CurrentLogbookNumber = source;
        for (uint16_t kind : {2, 1}) {
            if (!olderFormat && OpenQsoFile(1, kind)) {
                EraseQsoFile(1, kind);
                CloseQsoFile(1, kind);
            }
        }
        DbShellStatus = 0;
        // Its files go with it, so that no scratch is left, also after a disk that took no more.
        RemoveImportScratch(source);
    }
    result.TargetNumber = read ? target : -1;
    CurrentLogbookNumber = previous;
    PositionProject(previous);
    DbShellStatus = 0;
    return read;
}
