// Conversion of an older installation's logbooks and reference data, after their files were copied
// into the data directory (exchange/oldinstallcopy.h): every old logbook becomes a new own-format
// logbook with its own project record, the old call list is merged into "QV3CBUCH", and the DOK,
// IOTA and call background tables are rebuilt from the old files on request.
//
// QSOs that cannot be stored are counted, never dropped silently; a logbook that received no QSO
// although its source had some is removed again with its project record, so no empty logbook is
// left behind. Progress goes to the current progress label and bar (core/progress.h) and the
// heading to the import window's second status label (ImportStatusLabelHook, datafiles/catalog.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>

// The outcome of an import or conversion: what arrived and what did not.
struct TImportTally {
    int32_t LogbooksMade = 0;    // project records created and kept
    int32_t LogbooksFailed = 0;  // old logbooks or logbook files that could not be opened or made
    int32_t LogbooksRemoved = 0; // made, but left empty by failures: removed again
    int32_t QsosRead = 0;
    int32_t QsosAdded = 0;
    int32_t QsosFailed = 0;  // read but not stored (after the retries)
    int32_t OtherFailed = 0; // reference tables, call-list records
    bool Stopped = false;    // ended early with its own message (a missing source file)
    bool DiskFull = false;   // stopped because the disk had no room for a QSO
    bool Resumable = false;  // a logbook keeps what the import stored: a new import brings the rest
    bool Ok() const {
        return !Stopped && !DiskFull && LogbooksFailed == 0 && QsosFailed == 0 && OtherFailed == 0;
    }
    void Add(const TImportTally& other);
};

// The bilingual end message of an import that lost something, e.g. "3 von 2000 QSOs konnten nicht
// übernommen werden."; empty when nothing failed (or it stopped with its own message only).
std::string ImportFailureText(const TImportTally& tally);
// Shows ImportFailureText when it is not empty; returns tally.Ok().
bool ReportImportFailures(const TImportTally& tally);

// The switches of the import window that the take-over reads.
struct TTakeOverOptions {
    int SourceIndex = 0; // 0 "Zalix98", 1 "Zalix99", 2 "Zalix2000", 3 "Quorvante Version 2"
    bool Dok = false;    // cZXDOK / cQV2DOK
    bool Iota = false;   // cZXIOTA / cQV2IOTA
    bool Member = false; // cZXMitglied / cQV2Mitglied
};

// The conversion phase for the sources 0 to 2 and for source 3.
TImportTally TakeOverZalixData(const TTakeOverOptions& options);
TImportTally TakeOverVersion2Data(const TTakeOverOptions& options);

// Merges "QVCBUCH" into "QV3CBUCH" (newer: the 2000 format's and previous version's layout) and
// erases the old list. Returns the records that could not be stored.
int32_t ConvertOldCallList(bool newerLayout);
// Erase "QV3DOK" / "QV3IOTA" / "QV3CALL" and open them again, which refills them from "QVDOK.DAT" /
// "QVIOTA.DAT" / "QVCALL.DAT"; only when the old file exists. False when the new table could not be
// opened again.
bool RebuildDokTable();
bool RebuildIotaTable();
bool RebuildCallDataTable();

// One old logbook into a new own-format logbook. format 0 = 98, 1 = 99, 2 = 2000; fileName empty:
// the logbook's name follows the earlier product's numbering (oldNumber of "ZLXLOGBL").
TImportTally ConvertZalixLogbook(const std::string& logbookName, int32_t oldNumber,
                                 const std::string& fileName, int format);
// One logbook of the previous version; fromProjectList: the record in PreviousLogbookListBuffer is
// the old project (its number, name, file name), else fileName names the old logbook file.
TImportTally ConvertVersion2Logbook(bool fromProjectList, const std::string& fileName);
// A 98-format logbook into the open current logbook (slot 1); nameFromProject: the 98 file's name is
// the tail of the current project's logbook file name.
TImportTally ConvertZalix98File(bool nameFromProject);

// Makes a new project record for an imported logbook (own format, layout 9, "LB3" + five digits, or
// "LBQV3" + three digits when an "LB3" file of that number is left from before) and makes it the
// current logbook. False, and nothing left behind, when it could not be added.
bool AddImportProject(const std::string& name);
// Removes the current project record and its logbook files when the logbook holds no QSO; true when
// removed.
bool RemoveEmptyImportProject();

// Closes the current logbook's QSO file for all its users before an import changes the current
// logbook; returns their number for RestoreLogbookUsers, which opens it as often on the logbook
// current then.
int32_t ReleaseCurrentLogbook();
void RestoreLogbookUsers(int32_t users);

// Finds the call-list record of the home call (padded to 10) or adds one holding only the home call
// (14 characters); the call list must be open. False when it could not be added.
bool FindOrAddCallListRecord(const std::string& homeCall);

// Adds the QSO in the current logbook's buffer (slot 1, kind 1); when the add fails, or when moments
// already holds a QSO of the same call, date and start time, it advances the start time (field 44)
// by one second and tries again, at most `retries` times. moments collects what was stored. True
// when stored.
bool AddQsoWithTimeRetry(int retries, std::set<std::string>* moments = nullptr);

// Converts a logbook of the earlier product (format 0: 98, 1: 99, 2: 2000 or the previous version),
// wherever it lies, into the open current logbook. The file itself is only read: a working copy in the
// data directory is converted and removed again.
TImportTally ConvertOlderLogbookFile(int format, const std::string& path);
