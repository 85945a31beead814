// Conversion of an older installation's logbooks and reference data, and the pieces every import of
// a whole logbook shares: the new project record, the add with its time retry, the tally.
#include "exchange/oldconvert.h"

#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "components/tagfields.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/oldlogfiles.h"
#include "datafiles/real48.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datawin/projects.h"
#include "components/untypedfiles.h"
#include "exchange/noroom.h"
#include "exchange/oldinstallcopy.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// Counts are summed and flags are joined with "or", so a single stopped logbook or full disk marks
// the whole take-over. A new member of the tally has to be added here as well, or the take-overs
// of several logbooks lose it.
void TImportTally::Add(const TImportTally& other) {
    LogbooksMade += other.LogbooksMade;
    LogbooksFailed += other.LogbooksFailed;
    LogbooksRemoved += other.LogbooksRemoved;
    QsosRead += other.QsosRead;
    QsosAdded += other.QsosAdded;
    QsosFailed += other.QsosFailed;
    OtherFailed += other.OtherFailed;
    Stopped = Stopped || other.Stopped;
    DiskFull = DiskFull || other.DiskFull;
    Resumable = Resumable || other.Resumable;
}

// Builds the German and the English text side by side and lets LangStr choose at the end. A tally
// without failures, removed logbooks or a full disk gives an empty string, which
// ReportImportFailures takes as nothing to show; Stopped alone brings out no text.
std::string ImportFailureText(const TImportTally& tally) {
    if (tally.LogbooksFailed == 0 && tally.QsosFailed == 0 && tally.OtherFailed == 0 &&
        tally.LogbooksRemoved == 0 && !tally.DiskFull)
        return {};
    std::string german, english;
    // Appends one line to both texts. The break goes before every line but the first, and testing
    // the German text is enough because both grow together.
    auto line = [&](const std::string& g, const std::string& e) {
        if (!german.empty()) {
            german += "\r\n";
            english += "\r\n";
        }
        german += g;
        english += e;
    };
    const std::string read = std::to_string(tally.QsosRead), failed = std::to_string(tally.QsosFailed);
    // The full disk comes first and takes the place of the line on failed QSOs below; the lines on
    // logbooks and other entries can still follow it.
    if (tally.DiskFull) {
        const std::string stored = std::to_string(tally.QsosAdded);
        // Inside this block the two names hide the outer texts; the lambda still writes to the
        // outer ones. The literals are split after \xFC and \xE4 because a hex escape swallows
        // every hex digit behind it, and the "b" or "c" that follows is one.
        const std::string german = "Datenabgleich und Statistik wurden nicht durchgef\xFChrt; der n\xE4"
                 "chste Start bietet sie an.\r\n"
                 "Wenn wieder Platz ist, bringt ein neuer Import derselben Datei in dieses Logbuch den "
                 "Rest: \"Daten in eine neue Logbuchdatei importieren?\" mit Nein beantworten und bei "
                 "schon vorhandenen QSOs \"alle \xFC"
                 "berspringen\" w\xE4hlen.";
        const std::string english = "Reconciliation and statistics were not run; the next start offers them.\r\n"
                 "Once there is room, importing the same file into this logbook again brings the rest: "
                 "answer \"Daten in eine neue Logbuchdatei importieren?\" with No and choose \"alle "
                 "\xFC"
                 "berspringen\" for the QSOs already there.";
        // The number stored is told on every full disk, the advice on importing again only when
        // the tally says that the import can be resumed.
        line(NoRoomOnDiskText(DataDirectory) + "\r\nDer Import wurde abgebrochen. " + stored +
                 " QSOs wurden gespeichert. Der Rest der Datei wurde nicht \xFC"
                 "bernommen." + (tally.Resumable ? "\r\n" + german : std::string()),
             NoRoomOnDiskText(DataDirectory) + "\r\nThe import was stopped. " + stored +
                 " QSOs were stored. The rest of the file was not taken over." +
                 (tally.Resumable ? "\r\n" + english : std::string()));
    }
    // With 3 failures among 120 QSOs read, the line says "3 of 120 QSOs could not be imported."
    if (tally.QsosFailed > 0 && !tally.DiskFull)
        line(failed + " von " + read +
                 " QSOs konnten nicht \xFC"
                 "bernommen werden.",
             failed + " of " + read + " QSOs could not be imported.");
    if (tally.LogbooksFailed > 0)
        line(std::to_string(tally.LogbooksFailed) + " Logb\xFC"
                                                    "cher konnten nicht gelesen oder angelegt werden.",
             std::to_string(tally.LogbooksFailed) + " logbooks could not be read or created.");
    if (tally.LogbooksRemoved > 0)
        line(std::to_string(tally.LogbooksRemoved) + " leere Logb\xFC"
                                                     "cher wurden wieder entfernt.",
             std::to_string(tally.LogbooksRemoved) + " empty logbooks were removed again.");
    if (tally.OtherFailed > 0)
        line(std::to_string(tally.OtherFailed) + " weitere Eintr\xE4ge konnten nicht \xFC"
                                                 "bernommen werden.",
             std::to_string(tally.OtherFailed) + " further entries could not be imported.");
    return LangStr("Der Import ist nicht vollst\xE4ndig:"
                   "\r\n" +
                       german,
                   "The import is incomplete:"
                   "\r\n" +
                       english);
}

// The result is the tally's own verdict and does not depend on whether a text was shown.
bool ReportImportFailures(const TImportTally& tally) {
    const std::string text = ImportFailureText(tally);
    if (!text.empty()) ShowInfo(text);
    // The text above named the full disk; a refused write the import got over is told on its own.
    if (tally.DiskFull)
        ClearDbNoRoom();
    else
        ReportNoRoomOnDisk();
    return tally.Ok();
}

// Works in two writes, because the file name is derived from the number the record has after the
// add: first a record with just the name, then an update with file, format and defaults. If the
// update fails or no file name is free, the added record is deleted again. CurrentLogbookNumber
// changes only on success, so after a failure it still names the former logbook.
bool AddImportProject(const std::string& name) {
    if (ProjectFile == nullptr || CurrentProject == nullptr) return false;
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Name, 20, name);
    // At this point only the name is filled in, so the fixed part is enough; the variable part is
    // counted in at the update below.
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    if (DbShellStatus != 0) {
        // Each failing way out clears the status, so the caller learns of the failure by the
        // result alone and its next test of DbShellStatus does not see an old error.
        DbShellStatus = 0;
        ReadCurrentProjectBack();
        return false;
    }
    const int32_t number = CurrentProject->ProjectNumber;
    // A file left from before under the logbook's name is never taken over.
    std::string fileName = NewLogbookFileName(number);
    if (OsFileExists(OsResolveFileName(DataDirectory + fileName))) {
        // Only one other name is tried. If there is none, or that file exists too, the logbook is
        // given up rather than written into a file that may hold other QSOs.
        fileName = AlternativeLogbookFileName(number);
        if (fileName.empty() || OsFileExists(OsResolveFileName(DataDirectory + fileName))) {
            ProjectFile->DeleteRecord(DmStay);
            DbShellStatus = 0;
            ReadCurrentProjectBack();
            return false;
        }
    }
    PutShortStr(CurrentProject->Logbook.FileName, 12, fileName);
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    // The length is taken after the defaults and the field map are set, so it fits the definition
    // as those two calls leave it.
    ProjectFile->SetVarRecLength(
        static_cast<uint16_t>(ProjectFixedLength + CurrentProject->Logbook.VariableLength));
    ProjectFile->UpdateRecord();
    if (DbShellStatus != 0) {
        DbShellStatus = 0;
        ProjectFile->DeleteRecord(DmStay);
        DbShellStatus = 0;
        ReadCurrentProjectBack();
        return false;
    }
    CurrentLogbookNumber = number;
    return true;
}

// Takes back what AddImportProject made, provided the logbook holds no QSO. It opens the file
// itself to count, so callers close theirs first, and any count but 0 leaves everything in place.
// The result tells whether the project record was deleted; errors in erasing the QSO file do not
// change it.
bool RemoveEmptyImportProject() {
    if (ProjectFile == nullptr || CurrentProject == nullptr) return false;
    if (!OpenQsoFile(1, 1)) return false;
    const int32_t count = QsoCount(1, 1);
    if (count != 0) {
        CloseQsoFile(1, 1);
        return false;
    }
    // The erase needs the file open and therefore comes before the close. A status left by either
    // is dropped, so that the project record is removed in any case.
    EraseQsoFile(1, 1);
    DbShellStatus = 0;
    CloseQsoFile(1, 1);
    DbShellStatus = 0;
    // The work logbook of the number, should anything have made it.
    const std::string work = DataDirectory + LogbookQsoFileName("QSO");
    for (const char* extension : {".DAT", ".IX"}) {
        const std::string path = OsResolveFileName(work.substr(0, work.rfind('.')) + extension);
        if (OsFileExists(path)) OsDeleteFile(path);
    }
    // The record is looked up again by its number, so that the one deleted is surely that of
    // CurrentLogbookNumber. If it is not found, nothing is deleted and the result is false.
    ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
    if (DbShellStatus == 0) ProjectFile->DeleteRecord(DmStay);
    const bool removed = DbShellStatus == 0;
    DbShellStatus = 0;
    // The current number may now name a deleted logbook, so the first one in key order takes its
    // place, or -1 when none can be read.
    ProjectFile->ReadFirst(1);
    CurrentLogbookNumber = DbShellStatus == 0 ? CurrentProject->ProjectNumber : -1;
    DbShellStatus = 0;
    return removed;
}

namespace {

// The QSO's home call, date and start time as one text: what the older formats kept unique.
std::string QsoMoment() {
    // Reads the QSO record being built, so call (2), date (1) and start time (44) have to be set
    // before. The separator keeps neighbouring parts from running together into the same text.
    std::string call, date, time;
    GetQsoField(1, 2, 1, call);
    GetQsoField(1, 1, 1, date);
    GetQsoField(1, 44, 1, time);
    std::string home;
    GetCallsignPart(TrimWhite(call), CallPartHome, home);
    return home + "|" + TrimWhite(date) + "|" + TrimWhite(time);
}

// The start time one second later, as "hh:mm:ss"; the day does not change.
void AdvanceStartSecond() {
    std::string time;
    GetQsoField(1, 44, 1, time);
    time = TrimWhite(time);
    // A text of 8 or more characters is read with seconds, a shorter one without: "12:34" becomes
    // "12:34:01", and "23:59:59" wraps round to "00:00:00" on the same date.
    const bool withSeconds = time.size() >= 8;
    TTimeOfDay seconds = ParseTimeSeconds(withSeconds ? "hh:mm:ss" : "hh:mm", time);
    // A negative parse result counts as midnight, so the retries go on from 00:00:01 instead of
    // stopping.
    if (seconds < 0) seconds = 0;
    seconds = (seconds + 1) % 86400;
    SetQsoField(1, 44, 1, FormatTimePicture("hh:mm:ss", seconds));
}

} // namespace

// Makes up to retries + 1 attempts and moves the start time on by one second after each refusal:
// with 10 retries a QSO of 12:00:00 is tried up to 12:00:10. Any error of the add leads to a
// retry, not just a duplicate. On success the record holds the time it was stored under, which may
// differ from the source's.
bool AddQsoWithTimeRetry(int retries, std::set<std::string>* moments) {
    for (int attempt = 0;; ++attempt) {
        // Worked out anew for each attempt, since the start time has moved on. A moment already in
        // the set counts as refused without asking the engine; without a set the engine alone
        // decides.
        const std::string moment = moments != nullptr ? QsoMoment() : std::string();
        const bool taken = moments != nullptr && moments->count(moment) != 0;
        if (!taken) {
            AddQso(1, 1);
            if (DbShellStatus == 0) {
                if (moments != nullptr) moments->insert(moment);
                return true;
            }
        }
        DbShellStatus = 0;
        if (attempt >= retries) return false;
        AdvanceStartSecond();
    }
}

// Each close takes one user off the file, and the handle is null once the last is gone; the number
// is meant for RestoreLogbookUsers. The limit of 64 ends the loop should the handle never become
// null.
int32_t ReleaseCurrentLogbook() {
    int32_t users = 0;
    while (QsoFileHandle(1, 1) != nullptr && users < 64) {
        CloseQsoFile(1, 1);
        ++users;
    }
    return users;
}

// Opens the logbook as often as ReleaseCurrentLogbook closed it, so that each former user finds it
// open again. CurrentLogbookNumber is not set back here; after a take-over it can name a new
// logbook.
void RestoreLogbookUsers(int32_t users) {
    for (int32_t i = 0; i < users; ++i)
        OpenQsoFile(1, 1);
}

// Leaves CallListBuffer holding the record of the home call, found or new, so that the caller can
// put tags into it and update it. The call list has to be open. False means that the record could
// neither be found nor added.
bool FindOrAddCallListRecord(const std::string& homeCall) {
    if (CallListFile == nullptr) return false;
    CallListFile->ClearRecord();
    // The search key is the call padded to 10 places, although the record itself keeps up to 14
    // characters.
    CallListFile->ReadFind(1, PadStr(homeCall, 10));
    if (DbShellStatus == 0) return true;
    // Cleared a second time so that nothing the search may have left in the buffer gets into the
    // new record.
    CallListFile->ClearRecord();
    PutShortStr(CallListBuffer->Callsign, 14, TrimWhite(homeCall));
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->AddRecord();
    const bool ok = DbShellStatus == 0;
    DbShellStatus = 0;
    return ok;
}

// ---- the old logbooks ----

namespace {

// How a value lies in the old record: Text is a length byte followed by the characters, Char a
// single byte, Date and Time are 4-byte numbers, Freq is a 6-byte real. OldFieldText turns each of
// them into the text that SetQsoField takes.
enum class TOldKind { Text, Char, Date, Time, Freq };

// One field to carry over, settled for one format. Field is the number passed to SetQsoField.
// OldFieldsOf drops the entries with offset -1, so OldFieldText never meets a negative offset.
struct TOldField {
    uint8_t Field;
    int Offset; // -1: not in this format
    TOldKind Kind;
    int Capacity;
};

// Byte positions of the 293-byte records (2000 format and previous version; the 99 format differs in
// the DOK) and of the 721-byte 98 records.
struct TOldFieldRow {
    uint8_t Field;
    TOldKind Kind;
    // For Text the offset is that of the length byte, which the capacity leaves out: the call with
    // offset 4 and capacity 14 takes up bytes 4 to 18.
    int Offset2000, Capacity2000;
    int Offset98, Capacity98;
};

// Fields 22, 49 and 48 have no place in the 98 column and field 36 has none in the 2000 column.
// OldFieldsOf corrects fields 7 and 48 for the 99 format and adds 49 and 48 for a 98 conversion in
// place.
const TOldFieldRow OldFieldRows[] = {
    {2, TOldKind::Text, 4, 14, 8, 14},      {6, TOldKind::Text, 26, 6, 23, 6},
    {1, TOldKind::Date, 40, 4, 51, 4},      {44, TOldKind::Time, 44, 4, 55, 4},
    {37, TOldKind::Time, 48, 4, 59, 4},     {18, TOldKind::Freq, 52, 6, 63, 6},
    {41, TOldKind::Freq, 58, 6, 69, 6},     {10, TOldKind::Text, 64, 6, 75, 6},
    {16, TOldKind::Text, 71, 6, 82, 6},     {30, TOldKind::Text, 78, 10, 89, 10},
    {31, TOldKind::Text, 89, 10, 100, 10},  {19, TOldKind::Text, 100, 20, 111, 20},
    {20, TOldKind::Text, 121, 20, 132, 20}, {29, TOldKind::Text, 142, 25, 190, 25},
    {13, TOldKind::Char, 168, 1, 216, 1},   {12, TOldKind::Char, 169, 1, 217, 1},
    {38, TOldKind::Text, 170, 10, 218, 10}, {42, TOldKind::Text, 181, 6, 229, 6},
    {3, TOldKind::Text, 196, 6, 255, 6},    {4, TOldKind::Text, 203, 2, 262, 2},
    {21, TOldKind::Text, 206, 2, 265, 2},   {5, TOldKind::Text, 209, 2, 330, 2},
    {32, TOldKind::Text, 212, 10, 333, 10}, {33, TOldKind::Text, 223, 15, 344, 10},
    {34, TOldKind::Text, 239, 15, 355, 10}, {8, TOldKind::Text, 255, 2, 686, 2},
    {50, TOldKind::Text, 258, 6, 689, 6},   {11, TOldKind::Text, 265, 6, 696, 6},
    {35, TOldKind::Text, 273, 6, 714, 6},   {22, TOldKind::Char, 280, 1, -1, 0},
    {49, TOldKind::Text, 33, 6, -1, 0},     {48, TOldKind::Text, 188, 7, -1, 0},
    {7, TOldKind::Text, 281, 8, 37, 6},     {36, TOldKind::Text, -1, 0, 153, 10},
};

// The length byte is held to the capacity, so a damaged length of 200 in a field of 14 gives 14
// characters and does not run into the next field. With dos set, the umlauts are changed from the
// DOS to the Windows character set.
std::string OldText(const uint8_t* record, int offset, int capacity, bool dos) {
    const std::string text(reinterpret_cast<const char*>(record + offset + 1),
                           std::min<int>(record[offset], capacity));
    return TrimWhite(dos ? OemToAnsiUmlauts(text) : text);
}

// The value of one field of an old record as the own format writes it; empty when none.
std::string OldFieldText(const uint8_t* record, const TOldField& f, bool dos) {
    switch (f.Kind) {
    case TOldKind::Text:
        return OldText(record, f.Offset, f.Capacity, dos);
    case TOldKind::Char: {
        const char c = static_cast<char>(record[f.Offset]);
        return c == ' ' ? std::string() : CharToStr(c);
    }
    case TOldKind::Date: {
        const TDayNumber day = GetStoredLong(record + f.Offset);
        // Day numbers below 2 or above MaxDayNumber count as no date, and the field stays empty.
        return day > 1 && day <= MaxDayNumber ? FormatDatePicture(DatePictureLong, day) : std::string();
    }
    case TOldKind::Time: {
        const TTimeOfDay time = GetStoredLong(record + f.Offset);
        // These formats keep 0 also for an end time never logged: it reads as none there.
        if (f.Field == 37 && time == 0) return {};
        // Only 0 to 86399 seconds make a time of day. A start time of 0 is kept as midnight; only
        // the end time above reads it as none.
        return time >= 0 && time < 86400 ? FormatTimePicture(TimePictureHMS, time) : std::string();
    }
    case TOldKind::Freq: {
        const double value = Real48ToDouble(record + f.Offset);
        return value > 0 ? TrimWhite(FormatRealPicture("########,########", value)) : std::string();
    }
    }
    return {};
}

// format 0 = 98, 1 = 99, 2 = 2000 and previous version.
// inPlace98: the 98 conversion into an existing logbook, which also keeps the locator prefix and the
// worked-report field.
std::vector<TOldField> OldFieldsOf(int format, bool inPlace98) {
    // The 98 format has its own column of the table, while 99 and 2000 share the other one.
    std::vector<TOldField> fields;
    // The table has -1 for both fields in the 98 column, so adding them here gives no duplicates.
    if (format == 0 && inPlace98) {
        fields.push_back({49, 23, TOldKind::Text, 6});
        fields.push_back({48, 236, TOldKind::Text, 7});
    }
    for (const TOldFieldRow& row : OldFieldRows) {
        TOldField f{row.Field, format == 0 ? row.Offset98 : row.Offset2000, row.Kind,
                    format == 0 ? row.Capacity98 : row.Capacity2000};
        // A 99 record keeps this field as 6 characters at byte 19, where the shared column says 8
        // characters at byte 281.
        if (format == 1 && row.Field == 7) f = {7, 19, TOldKind::Text, 6};
        if (format == 1 && row.Field == 48) continue;
        if (f.Offset < 0) continue;
        fields.push_back(f);
    }
    return fields;
}

// An empty text clears the heading, which is how the conversions end. Without the hook nothing is
// shown and the conversion runs all the same.
void ShowHeading(const std::string& text) {
    if (ImportStatusLabelHook != nullptr) ImportStatusLabelHook(2, text);
}

void ShowRecordProgress(const std::string& text, int32_t position, int32_t maximum) {
    if (ImportStatusLabelHook != nullptr) ImportStatusLabelHook(1, text);
    if (GetProgressBar != nullptr)
        if (TProgressBarControl* bar = GetProgressBar()) {
            // The maximum is set before the position, so that the new position is not measured
            // against the range of an earlier run. The position is held to the maximum because the
            // loop can read more rows than were counted before it.
            bar->SetMax(maximum);
            bar->SetPosition(std::min(position, maximum));
        }
}

std::string FourDigits(int32_t number) {
    return FormatLongPicture("@@@@", number);
}

// The log note of a QSO ("QVLNOTE" key 2); empty when none.
std::string LogNoteOf(const std::string& call, TDayNumber day, TTimeOfDay time) {
    // The key is made of call, day and second as the old record holds them. A start time moved on
    // by AddQsoWithTimeRetry would not find the note any more.
    if (LogNoteFile == nullptr) return {};
    LogNoteFile->ReadFind(2, PadStr(call, 14) + DayNumberKey(day) + SecondsKey(time));
    std::string note;
    if (DbShellStatus == 0) {
        // The note starts at byte 31 and ends at a zero byte, at 26 (the DOS end-of-file
        // character) or after 282 characters, whichever comes first.
        for (int i = 31; i < 314 && note.size() < 282; ++i) {
            const uint8_t c = LogNoteBuffer[i];
            if (c == 0 || c == 26) break;
            note += static_cast<char>(c);
        }
    }
    // A QSO without a note is no error, so the status of the failed search is not passed on.
    DbShellStatus = 0;
    return note;
}

// The QSL route of a QSO in "QVQSLVIA"; empty when none.
std::string QslViaOf(const std::string& call, TDayNumber day, TTimeOfDay time) {
    if (QslViaFile == nullptr) return {};
    QslViaFile->ReadFind(1, PadStr(call, 14) + DayNumberKey(day) + SecondsKey(time));
    std::string via;
    if (DbShellStatus == 0) via = TrimWhite(GetShortStr(QslViaBuffer + 27, 35));
    DbShellStatus = 0;
    return via;
}

// Tag 16 of the call list for the home call of a call.
std::string CallListQslVia(const std::string& call) {
    // The fallback for a QSO without a route of its own: the route belongs to the station, so it
    // is looked up under the home call and not under the call as logged.
    if (CallListFile == nullptr) return {};
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    CallListFile->ReadFind(1, PadStr(home, 10));
    std::string via;
    if (DbShellStatus == 0) via = ListExtraFieldGet(16);
    DbShellStatus = 0;
    return via;
}

// Gives the old formats one shape, so that ConvertOldRecords can read any of them. File and buffer
// belong to the access layer; whoever opened the source has to call Close after a successful
// OpenOldSource.
struct TOldSource {
    TDbFile* File = nullptr;
    uint8_t* Buffer = nullptr;
    std::function<void()> Close;
};

// Opens an old logbook file of the format under its bare name through the access layer's open
// routines, which take the name from the current project.
bool OpenOldSource(int format, const std::string& oldName, TOldSource& source) {
    // The 98 routine takes the name as an argument, so the current project needs no change here.
    if (format == 0) {
        if (!OpenZalix98LogbookFile(oldName)) return false;
        source = {Zalix98LogbookFile, Zalix98LogbookBuffer, CloseZalix98QsoFile};
        return source.File != nullptr;
    }
    // The project's file name (a length byte and 12 characters) is exchanged for the old one just
    // for the open and put back below, also when the open fails. Otherwise the current project
    // would go on naming the old file as its own.
    uint8_t saved[13];
    std::memcpy(saved, CurrentProject->Logbook.FileName, sizeof saved);
    PutShortStr(CurrentProject->Logbook.FileName, 12, oldName);
    bool opened = false;
    if (format == 1) {
        opened = OpenZalix99QsoFile();
        if (opened) source = {Zalix99LogbookFile, Zalix99LogbookBuffer, CloseZalix99QsoFile};
    } else {
        opened = OpenZalix2000QsoFile();
        if (opened) source = {Zalix2000LogbookFile, Zalix2000LogbookBuffer, CloseZalix2000QsoFile};
    }
    std::memcpy(CurrentProject->Logbook.FileName, saved, sizeof saved);
    return opened && source.File != nullptr;
}

// The call-list record of a 98 QSO's home call gets the station data the QSO holds; a text already
// there is replaced only by a non-empty one. The locator and QTH belong to the station only when it was
// worked under its home call.
bool Carry98StationData(const uint8_t* record, const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    home = TrimWhite(home);
    // Without a home call there is no record to fill; that counts as done and not as a failure.
    if (home.empty()) return true;
    if (!FindOrAddCallListRecord(home)) return false;
    struct TTagSource {
        uint8_t Tag;
        int Offset;
        int Capacity;
        bool HomeCallOnly;
    };
    // The offsets 23, 37, 111, 132 and 153 also stand in the 98 column of OldFieldRows: the same
    // text goes into the QSO and into the call list, so a change of one has to be made in both
    // places.
    static constexpr TTagSource sources[] = {
        {7, 23, 6, true}, {15, 132, 20, true}, {2, 30, 6, false},  {1, 44, 6, false},  {6, 37, 6, false},
        {4, 111, 20, false}, {3, 366, 10, false}, {5, 705, 8, false}, {16, 153, 10, false},
    };
    const bool ownHomeCall = TrimWhite(call) == home;
    for (const TTagSource& t : sources) {
        if (t.HomeCallOnly && !ownHomeCall) continue;
        const std::string text = OldText(record, t.Offset, t.Capacity, true);
        // Since each QSO writes over the tags, the last one read that has a text for a tag decides
        // what the call list keeps.
        if (!text.empty()) ListExtraFieldPut(t.Tag, text);
    }
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->UpdateRecord();
    const bool ok = DbShellStatus == 0;
    DbShellStatus = 0;
    return ok;
}

// Copies every QSO of the open old source into the open current logbook.
void ConvertOldRecords(int format, bool version2, TOldSource& source, const std::string& name,
                       TImportTally& tally, bool inPlace98 = false) {
    // The 98 and 99 files hold DOS text, the later ones Windows text.
    const bool dos = format <= 1;
    const std::vector<TOldField> fields = OldFieldsOf(format, inPlace98);
    // The side files are optional: if one does not open, its flag is false and the conversion goes
    // on without its data. The same flags decide at the end which files to close.
    const bool notes = format != 0 && OpenLogNoteFile();
    // The 98 conversion in place also carries the station data of each QSO into the call list.
    const bool callList = (format != 0 || inPlace98) && OpenCallListFile();
    const bool qslVia = version2 && OpenQslViaFile();
    // Knows only the moments stored by this run. A clash with QSOs that were in the logbook before
    // is left to AddQso.
    std::set<std::string> moments;
    const int32_t count = source.File->RecordCount();
    ShowHeading("Konvertiere Logbuch " + name + " ...");
    int32_t done = 0;
    // Opening the side files can leave a status behind, and the loop below would take it for the
    // end of the source.
    DbShellStatus = 0;
    source.File->ReadFirst(1);
    while (DbShellStatus == 0) {
        // Points into the file's own buffer, which the next read overwrites, so all use of the
        // record has to come before ReadNext.
        const uint8_t* record = source.Buffer;
        // Blank rows count neither as read nor in the progress, so the bar can lag behind until
        // the last call after the loop fills it.
        if (format == 0 && OldText(record, 8, 14, true).empty()) {
            // The 98 files keep blank rows; they are no QSOs.
            source.File->ReadNext(1);
            continue;
        }
        ++tally.QsosRead;
        ClearQsoRecord(1, 1);
        std::string call;
        for (const TOldField& f : fields) {
            const std::string text = OldFieldText(record, f, dos);
            // Kept for the search of the QSL route, the station data and the progress text.
            if (f.Field == 2) call = text;
            // An empty text is not set, so the field stays as ClearQsoRecord left it.
            if (!text.empty()) SetQsoField(1, f.Field, 1, text);
        }
        if (format != 0) {
            // The date and start time once more, at the offsets of the 2000 column, this time as
            // raw numbers for the keys of the side files.
            const TDayNumber day = GetStoredLong(record + 40);
            const TTimeOfDay time = GetStoredLong(record + 44);
            // The search key takes the call's bytes as stored, without changing umlauts. A route
            // noted for this very QSO goes before the one the call list has for the station.
            std::string via = qslVia ? QslViaOf(OldText(record, 4, 14, false), day, time) : std::string();
            if (via.empty() && callList) via = CallListQslVia(call);
            if (!via.empty()) SetQsoField(1, 36, 1, via);
            if (notes) {
                const std::string note = LogNoteOf(OldText(record, 4, 14, false), day, time);
                if (!note.empty()) SetQsoField(1, 66, 1, dos ? OemToAnsiUmlauts(note) : note);
            }
        } else {
            // A 98 record carries its note within itself, up to 255 characters from byte 377, so
            // no side file is needed.
            const std::string note = OldText(record, 377, 255, true);
            if (!note.empty()) SetQsoField(1, 66, 1, note);
        }
        if (AddQsoWithTimeRetry(10, &moments))
            ++tally.QsosAdded;
        else
            ++tally.QsosFailed;
        // The station data is carried over even if the QSO itself was refused. A failure here
        // counts among the other entries and leaves the QSO counts alone.
        if (inPlace98 && callList && !Carry98StationData(record, call)) ++tally.OtherFailed;
        if (++done % 100 == 0) ShowRecordProgress(call, done, count);
        // Only the status of ReadNext may end the loop, so whatever the steps above left is
        // cleared first.
        DbShellStatus = 0;
        source.File->ReadNext(1);
    }
    DbShellStatus = 0;
    if (notes) CloseLogNoteFile();
    if (callList) CloseCallListFile();
    if (qslVia) CloseQslViaFile();
    ShowRecordProgress("", count, count);
}

// After a logbook was converted: a logbook that received nothing by failures is removed again.
void FinishConvertedLogbook(TImportTally& tally) {
    // Closed first, because RemoveEmptyImportProject opens the file itself.
    CloseQsoFile(1, 1);
    // An old logbook that was merely empty has no failures; it stays and counts as made. With 0
    // QSOs added and 5 failed the new logbook goes, with 1 added and 5 failed it stays.
    if (tally.QsosAdded == 0 && (tally.QsosFailed > 0 || tally.LogbooksFailed > 0)) {
        if (RemoveEmptyImportProject()) ++tally.LogbooksRemoved;
    } else {
        ++tally.LogbooksMade;
    }
    ShowHeading("");
}

// The name made from the number goes first, then a fixed name chosen by the last digit: number 21
// falls back to ZLX23002.DAT, number 32 to ZLXSWLLG.DAT. If no file is found, the first name is
// returned all the same and the caller's open decides.
std::string Old98Name(int32_t newNumber) {
    std::string name = "LB00" + FourDigits(newNumber % 10000) + ".DAT";
    if (OsFileExists(OsResolveFileName(DataDirectory + name))) return name;
    const int32_t last = newNumber % 10;
    if (last == 1 && OsFileExists(OsResolveFileName(DataDirectory + "ZLX23002.DAT"))) return "ZLX23002.DAT";
    if (last == 2 && OsFileExists(OsResolveFileName(DataDirectory + "ZLXSWLLG.DAT"))) return "ZLXSWLLG.DAT";
    return name;
}

bool DataFileExists(const std::string& name) {
    return OsFileExists(OsResolveFileName(DataDirectory + name));
}

// Without a source file nothing happens, and an existing target is kept. With one, the target is
// replaced.
void RenameDataFile(const std::string& from, const std::string& to) {
    const std::string source = OsResolveFileName(DataDirectory + from);
    if (!OsFileExists(source)) return;
    const std::string target = DataDirectory + to;
    if (OsFileExists(OsResolveFileName(target))) OsDeleteFile(OsResolveFileName(target));
    OsRenameFile(source, target);
}

// Erases a reference table and opens it again, which fills it from the old file.
bool RebuildTable(const char* oldFile, bool (*open)(), void (*close)(), TDbFile*& file) {
    // This test has to come before the erase: without an old file to fill it from, the table would
    // be left empty. A missing old file counts as success.
    if (!DataFileExists(oldFile)) return true;
    if (!open()) return false;
    // The parameter is a reference to the global pointer, so it shows the file as open() has just
    // set it; a pointer passed by value would be the one from before the open.
    file->Erase();
    DbShellStatus = 0;
    close();
    if (!open()) return false;
    close();
    return true;
}

} // namespace

// Makes a new logbook and fills it from the old file. Once AddImportProject has succeeded, each
// way out goes through FinishConvertedLogbook, which closes the logbook and removes it if nothing
// came over. Without a file name, the 98 format derives it from the new logbook's number, the
// others from oldNumber.
TImportTally ConvertZalixLogbook(const std::string& logbookName, int32_t oldNumber,
                                 const std::string& fileName, int format) {
    TImportTally tally;
    const std::string name = logbookName.substr(0, 20);
    if (!AddImportProject(name)) {
        ++tally.LogbooksFailed;
        return tally;
    }
    ShowHeading("Logbuch [" + name + "]");
    if (!OpenQsoFile(1, 1)) {
        ++tally.LogbooksFailed;
        FinishConvertedLogbook(tally);
        return tally;
    }
    std::string oldName = fileName;
    if (oldName.empty())
        oldName =
            format == 0 ? Old98Name(CurrentProject->ProjectNumber) : "LB99" + FourDigits(oldNumber) + ".DAT";
    TOldSource source;
    if (OpenOldSource(format, oldName, source)) {
        ConvertOldRecords(format, false, source, name, tally);
        source.Close();
    } else {
        ++tally.LogbooksFailed;
    }
    FinishConvertedLogbook(tally);
    return tally;
}

// With fromProjectList the caller has to have put the old project's record into
// PreviousLogbookListBuffer; name, number and settings come from there. Otherwise only the file is
// known, and the logbook is named after it.
TImportTally ConvertVersion2Logbook(bool fromProjectList, const std::string& fileName) {
    TImportTally tally;
    std::string name, oldName = fileName;
    int32_t oldNumber = -1;
    TProjectRecord old{};
    if (fromProjectList) {
        if (PreviousLogbookListBuffer == nullptr) {
            ++tally.LogbooksFailed;
            return tally;
        }
        std::memcpy(&old, PreviousLogbookListBuffer, ProjectFixedLength);
        name = GetShortStr(old.Name, 20);
        oldNumber = old.ProjectNumber;
        if (oldName.empty()) oldName = GetShortStr(old.Logbook.FileName, 12);
    } else {
        name = ("Log aus " + fileName).substr(0, 20);
    }
    if (!AddImportProject(name)) {
        ++tally.LogbooksFailed;
        return tally;
    }
    const int32_t newNumber = CurrentProject->ProjectNumber;
    if (fromProjectList) {
        // The old record whole, under the new number, file and format.
        const TLogbookDefinition made = CurrentProject->Logbook;
        // The first 8 bytes stay as AddImportProject left them, and with them the new number. All
        // that follows comes from the old record, including its logbook definition, so the new
        // file name, format and layout are put back afterwards.
        std::memcpy(reinterpret_cast<uint8_t*>(CurrentProject) + 8,
                    reinterpret_cast<const uint8_t*>(&old) + 8, ProjectFixedLength - 8);
        // Only the fixed part was copied, so the old length of the variable part must not come
        // along.
        CurrentProject->Logbook.VariableLength = 0;
        std::memcpy(CurrentProject->Logbook.FileName, made.FileName, sizeof made.FileName);
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        // These stretches of the old settings are not taken over. They are zeroed before
        // ResetProjectDefaults runs, so that a default it sets there is not wiped out.
        uint8_t* record = reinterpret_cast<uint8_t*>(CurrentProject);
        for (int offset : {2162, 2266, 2706})
            std::memset(record + offset, 0, 104);
        for (int offset : {2403, 2455, 2539, 2654})
            std::memset(record + offset, 0, 52);
        std::memset(record + 3004, 0, 20);
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        WriteCurrentProject();
        DbShellStatus = 0;
    }
    ShowHeading("Logbuch [" + name + "]");
    if (!OpenQsoFile(1, 1)) {
        ++tally.LogbooksFailed;
        FinishConvertedLogbook(tally);
        return tally;
    }
    TOldSource source;
    // An old project without a file name counts as a failed logbook, and FinishConvertedLogbook
    // removes the new one again.
    if (!oldName.empty() && OpenOldSource(2, oldName, source)) {
        ConvertOldRecords(2, true, source, name, tally);
        source.Close();
    } else {
        ++tally.LogbooksFailed;
    }
    FinishConvertedLogbook(tally);
    // The award file follows its logbook's new number.
    if (fromProjectList && tally.LogbooksRemoved == 0 && oldNumber >= 0)
        RenameDataFile("DXCC" + FourDigits(oldNumber) + ".DAT", "DXQ3" + FourDigits(newNumber) + ".DAT");
    return tally;
}

// Converts into the current logbook, which has to be open already. No project is made here, so
// none is removed after a failure either.
TImportTally ConvertZalix98File(bool nameFromProject) {
    TImportTally tally;
    if (CurrentProject == nullptr || QsoFileHandle(1, 1) == nullptr) {
        ++tally.LogbooksFailed;
        return tally;
    }
    std::string name;
    if (nameFromProject) {
        const std::string stored = GetShortStr(CurrentProject->Logbook.FileName, 12);
        // Drive and folder are cut off, since the file is looked for in the data directory:
        // "D:\A\B.DAT" becomes "B.DAT".
        const size_t cut = stored.find_last_of(":\\/");
        name = cut == std::string::npos ? stored : stored.substr(cut + 1);
        name = name.substr(name.size() > 12 ? name.size() - 12 : 0);
    } else {
        name = Old98Name(CurrentProject->ProjectNumber);
    }
    TOldSource source;
    if (!OpenOldSource(0, name, source)) {
        ++tally.LogbooksFailed;
        return tally;
    }
    ShowHeading(LangStr("Konvertiere Logbuch ", "Convert Logbook:") +
                FormatLongPicture("########", CurrentProject->ProjectNumber));
    ConvertOldRecords(0, false, source, name, tally, true);
    source.Close();
    ShowHeading("");
    // A single refused QSO leaves the 98 file under its own name, with its index. Station data
    // that could not be carried over does not hold the renaming back.
    if (tally.QsosFailed == 0) {
        // The converted 98 file is kept as ".D98"; its index is not needed any more.
        const std::string base = name.substr(0, name.rfind('.'));
        for (const char* extension : {".D98", ".IX"})
            if (DataFileExists(base + extension))
                OsDeleteFile(OsResolveFileName(DataDirectory + base + extension));
        RenameDataFile(name, base + ".D98");
    }
    return tally;
}

// Works on a copy under a fixed name, so the chosen file itself stays as it is. The QSOs go into
// the current logbook, which has to be open; other formats than 0 to 2 are refused.
TImportTally ConvertOlderLogbookFile(int format, const std::string& path) {
    TImportTally tally;
    if (CurrentProject == nullptr || QsoFileHandle(1, 1) == nullptr || format < 0 || format > 2) {
        ++tally.LogbooksFailed;
        return tally;
    }
    // The engine finds the older files only under a bare name in the data directory.
    static const std::string copyName = "QVIMPALT.DAT";
    // Runs before the copying, so that an index left from an earlier run is not used with the new
    // data, and again after the conversion.
    const auto removeCopy = [] {
        for (const char* extension : {".DAT", ".IX"})
            if (DataFileExists(std::string("QVIMPALT") + extension))
                OsDeleteFile(OsResolveFileName(DataDirectory + "QVIMPALT" + extension));
    };
    removeCopy();
    if (!CopyDataFileBlocks(DataFilePath(path), DataDirectory + copyName)) {
        ++tally.LogbooksFailed;
        return tally;
    }
    TOldSource source;
    if (OpenOldSource(format, copyName, source)) {
        // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole path serves
        // as the name.
        const std::string name = path.substr(path.find_last_of("/\\") + 1);
        ConvertOldRecords(format, false, source, name, tally, format == 0);
        source.Close();
    } else {
        ++tally.LogbooksFailed;
    }
    ShowHeading("");
    removeCopy();
    return tally;
}

// True also when there is no old file, so the take-overs count a failure only when the table could
// not be opened. The same holds for the two functions below.
bool RebuildDokTable() {
    return RebuildTable("QVDOK.DAT", OpenDokFile, CloseDokFile, DokFile);
}

bool RebuildIotaTable() {
    return RebuildTable("QVIOTA.DAT", OpenIotaFile, CloseIotaFile, IotaFile);
}

bool RebuildCallDataTable() {
    return RebuildTable("QVCALL.DAT", OpenCallDataFile, CloseCallDataFile, CallDataFile);
}

// Merges the old call list into the present one and returns the number of entries that could not
// be written. A missing old list gives 0; a list that does not open gives 1, whatever it holds.
int32_t ConvertOldCallList(bool newerLayout) {
    if (!DataFileExists("QVCBUCH.DAT")) return 0;
    if (!OpenCallListFile()) return 1;
    if (!OpenOldCallListFile()) {
        CloseCallListFile();
        return 1;
    }
    struct TOldTag {
        uint8_t Tag;
        int Offset;
        int Capacity;
    };
    // The two layouts differ only in tag 6: 33 characters at byte 299 in the newer one, 6 at byte
    // 36 in the older.
    const TOldTag tags[] = {
        {1, 29, 6},     {2, 22, 6},    {3, 96, 10},
        {4, 43, 20},    {5, 107, 4},   {6, newerLayout ? 299 : 36, newerLayout ? 33 : 6},
        {7, 15, 6},     {8, 233, 10},  {9, 244, 10},
        {10, 255, 10},  {11, 266, 10}, {12, 277, 10},
        {13, 288, 10},  {15, 64, 20},  {16, 85, 10},
        {17, 112, 120},
    };
    int32_t failed = 0;
    const int32_t count = OldCallListFile->RecordCount();
    ShowHeading("Konvertiere Call-Liste ...");
    int32_t done = 0;
    OldCallListFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const uint8_t* old = OldCallListBuffer;
        const std::string call = OldText(old, 4, 14, false);
        if (!call.empty()) {
            CallListFile->ClearRecord();
            CallListFile->ReadFind(1, PadStr(call, 10));
            const bool found = DbShellStatus == 0;
            if (!found) CallListFile->ClearRecord();
            PutShortStr(CallListBuffer->Callsign, 14, call);
            for (const TOldTag& t : tags) {
                // What the present list already has stays, and the old list only fills gaps.
                // Carry98StationData does it the other way round and writes over.
                if (!TaggedFieldGet(*CallListBuffer, t.Tag).empty()) continue;
                const std::string text = OldText(old, t.Offset, t.Capacity, false);
                if (!text.empty())
                    ListExtraFieldPut(t.Tag, text.substr(0, t.Tag >= 8 && t.Tag <= 13 ? 10 : text.size()));
            }
            CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
            if (found)
                CallListFile->UpdateRecord();
            else
                CallListFile->AddRecord();
            if (DbShellStatus != 0) ++failed;
        }
        if (++done % 100 == 0) ShowRecordProgress(call, done, count);
        // A failed write has been counted above and must not end the loop.
        DbShellStatus = 0;
        OldCallListFile->ReadNext(1);
    }
    DbShellStatus = 0;
    // Only a list that came over whole is erased.
    if (failed == 0) OldCallListFile->Erase();
    DbShellStatus = 0;
    CloseOldCallListFile();
    CloseCallListFile();
    ShowHeading("");
    return failed;
}

// SourceIndex doubles as the format number of the conversions, held to 0 to 2; the value 2 also
// selects the newer layout of the call list. The open logbook is released first, because each
// conversion makes another one current.
TImportTally TakeOverZalixData(const TTakeOverOptions& options) {
    TImportTally tally;
    const int32_t users = ReleaseCurrentLogbook();
    if (options.Dok && !RebuildDokTable()) ++tally.OtherFailed;
    if (options.Iota && !RebuildIotaTable()) ++tally.OtherFailed;
    if (options.Member && !RebuildCallDataTable()) ++tally.OtherFailed;
    // The call list comes before the logbooks, because the conversion of 99 and 2000 logbooks
    // looks up missing QSL routes in it.
    tally.OtherFailed += ConvertOldCallList(options.SourceIndex == 2);
    if (DataFileExists("ZLXLOGBL.DAT") && OpenZlxLogbookListFile()) {
        // The list is read in full first: the conversions move the project file, not this one.
        std::vector<std::pair<std::string, int32_t>> logbooks;
        ZlxLogbookListFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            logbooks.emplace_back(GetShortStr(ZlxLogbookListBuffer + 8, 20),
                                  GetStoredLong(ZlxLogbookListBuffer + 4));
            ZlxLogbookListFile->ReadNext(1);
        }
        DbShellStatus = 0;
        CloseZlxLogbookListFile();
        for (const auto& [name, number] : logbooks)
            tally.Add(ConvertZalixLogbook(name, number, "", std::clamp(options.SourceIndex, 0, 2)));
    }
    RestoreLogbookUsers(users);
    return tally;
}

// The same order as in TakeOverZalixData, but each logbook brings its whole project record along
// and its award file as well.
TImportTally TakeOverVersion2Data(const TTakeOverOptions& options) {
    TImportTally tally;
    const int32_t users = ReleaseCurrentLogbook();
    if (options.Dok && !RebuildDokTable()) ++tally.OtherFailed;
    if (options.Iota && !RebuildIotaTable()) ++tally.OtherFailed;
    if (options.Member && !RebuildCallDataTable()) ++tally.OtherFailed;
    tally.OtherFailed += ConvertOldCallList(true);
    if (DataFileExists("QVPRO.DAT") && OpenPreviousLogbookListFile()) {
        // Copies of the fixed parts, made before the first conversion, so that the loop below does
        // not depend on the position in the list file.
        std::vector<std::vector<uint8_t>> projects;
        PreviousLogbookListFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            const auto* record = reinterpret_cast<const uint8_t*>(PreviousLogbookListBuffer);
            projects.emplace_back(record, record + ProjectFixedLength);
            PreviousLogbookListFile->ReadNext(1);
        }
        DbShellStatus = 0;
        for (const std::vector<uint8_t>& project : projects) {
            // ConvertVersion2Logbook reads its project from this buffer, so the list file stays
            // open until the last one is done.
            std::memcpy(PreviousLogbookListBuffer, project.data(), ProjectFixedLength);
            tally.Add(ConvertVersion2Logbook(true, ""));
        }
        ClosePreviousLogbookListFile();
        // The award files follow their logbooks' new numbers.
        for (int32_t i = 0; i <= 100; ++i) {
            // Each conversion parked its award file under DXQ3 and the new number, so that it
            // could not replace the DXCC file of an old number still waiting. Now the remaining
            // DXCC files go and the parked ones take their names: from old number 5 to new number
            // 2, the file passes through DXQ3 with 2 to DXCC with 2.
            for (const char* extension : {".IX", ".DAT"}) {
                const std::string name = "DXCC" + FourDigits(i) + extension;
                if (DataFileExists(name)) OsDeleteFile(OsResolveFileName(DataDirectory + name));
            }
            RenameDataFile("DXQ3" + FourDigits(i) + ".DAT", "DXCC" + FourDigits(i) + ".DAT");
        }
    }
    RestoreLogbookUsers(users);
    return tally;
}
