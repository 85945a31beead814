/*
 * Keeps a mark in a logbook's project record while an import or a reconciliation is under way, and
 * deals with marks that another run of the program left behind. MarkUnfinished writes the mark
 * with this run's identity, ClearUnfinishedMark takes it away, and CheckUnfinishedWork collects
 * the leftovers, removes import scratch and offers to finish the logbooks. The functions share the
 * CurrentProject buffer, CurrentLogbookNumber and DbShellStatus, so a visit to another record has
 * to end with the current logbook's record read back.
 */
#include "exchange/unfinishedwork.h"

#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "exchange/importdef.h"
#include "exchange/reconcile.h"
#include "exchange/reconcilequestion.h"
#include "platform/os/osfile.h"
#include "stats/statupkeep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include <unistd.h>

namespace {

// The project record's mark for the import's reconciliation and statistics rebuild.
constexpr size_t ProjectFileUpdateOffset = 4877;

// Drawn once, at the first call, and constant until the process ends. The system hands out process
// ids again, so the id alone could make an old mark look like one of this run.
uint32_t ThisRun() {
    static const uint32_t run = [] {
        std::random_device random;
        return static_cast<uint32_t>(random());
    }();
    return run;
}

// Both the process id and the run number must match. A record with zeros in these fields therefore
// counts as left behind. The values are copied out with memcpy because the byte offsets promise no
// alignment.
bool MadeHere(const uint8_t* bytes) {
    int32_t process = 0;
    uint32_t run = 0;
    std::memcpy(&process, bytes + ProjectUnfinishedProcessOffset, sizeof process);
    std::memcpy(&run, bytes + ProjectUnfinishedRunOffset, sizeof run);
    return process == static_cast<int32_t>(getpid()) && run == ThisRun();
}

// A view into the buffer of the record read last: after another ProjectFile read the same bytes
// belong to another logbook, and a change lasts only once WriteCurrentProject has run.
uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(CurrentProject);
}

// Makes the record with this number the current one, through key 1. A miss leaves DbShellStatus
// nonzero, which the callers reset or overwrite. ProjectFile must not be null.
bool PositionProject(int32_t number) {
    ProjectFile->ReadFind(1, LongToKey5(number));
    return DbShellStatus == 0;
}

// Falls back to the first record when the number no longer exists, for example after its record
// was deleted. The status is cleared so that the miss is not taken for an error later.
void ReadBackCurrent(int32_t number) {
    if (!PositionProject(number)) ProjectFile->ReadFirst(1);
    DbShellStatus = 0;
}

// Pads with zeros: 42 gives "00042". A number with more than five digits is kept whole.
std::string FiveDigits(int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", static_cast<int>(number));
    return text;
}

// Name and file name come from CurrentProject, so the record of this number has to be the current
// one; the argument itself is only printed.
std::string LogbookShown(int32_t number) {
    return "\"" + GetShortStr(CurrentProject->Name, 20) + "\" (" + GetShortStr(CurrentProject->Logbook.FileName, 12) +
           ", Nr. " + std::to_string(number) + ")";
}

std::string Quoted(const std::string& source) {
    return "\"" + source + "\"";
}

// The QSOs an import stored into the logbook: what it holds now beyond what it held before; -1 when
// the logbook does not open.
int32_t StoredByImport(int32_t number, int32_t heldBefore) {
    // CurrentLogbookNumber is switched for the count and put back below on every path. With 1200
    // QSOs before the import and 1350 now the result is 150; fewer than before, or no file handle,
    // leaves -1.
    const int32_t remembered = CurrentLogbookNumber;
    int32_t stored = -1;
    if (PositionProject(number)) {
        CurrentLogbookNumber = number;
        if (OpenQsoFile(1, 1)) {
            TDbFile* log = QsoFileHandle(1, 1);
            const int32_t held = log != nullptr ? log->KeyCount(1) : -1;
            if (held >= heldBefore) stored = held - heldBefore;
            CloseQsoFile(1, 1);
        }
    }
    // A failed lookup or open has already been answered with -1 and must not linger as a status.
    DbShellStatus = 0;
    CurrentLogbookNumber = remembered;
    ReadBackCurrent(remembered);
    return stored;
}

} // namespace

// A byte above the last known kind is read as no mark, so an unknown value starts neither a
// deletion nor a question.
TUnfinishedKind UnfinishedMark() {
    if (CurrentProject == nullptr) return ukNone;
    const uint8_t kind = ProjectBytes()[ProjectUnfinishedKindOffset];
    return kind <= ukImportReconciliation ? static_cast<TUnfinishedKind>(kind) : ukNone;
}

std::string UnfinishedSource() {
    if (CurrentProject == nullptr) return {};
    return GetShortStr(ProjectBytes() + ProjectUnfinishedSourceOffset, 255);
}

// Changes the buffer only; the counts reach the disk with the next write of this record.
// FindUnfinishedRuns looks at them only for ukImportTarget and only when rows is above 0.
void PutImportCounts(int32_t held, int32_t rows) {
    if (CurrentProject == nullptr) return;
    std::memcpy(ProjectBytes() + ProjectImportHeldOffset, &held, sizeof held);
    std::memcpy(ProjectBytes() + ProjectImportRowsOffset, &rows, sizeof rows);
}

// Fills the buffer without writing it, so that a caller can change other fields and save them in
// the same write, as FinishLogbookUpdate does. The import counts are left as they are.
void PutUnfinishedMark(TUnfinishedKind kind, int32_t partner, const std::string& source) {
    if (CurrentProject == nullptr) return;
    uint8_t* bytes = ProjectBytes();
    bytes[ProjectUnfinishedKindOffset] = kind;
    std::memcpy(bytes + ProjectUnfinishedPartnerOffset, &partner, sizeof partner);
    PutShortStr(bytes + ProjectUnfinishedSourceOffset, 255, source);
    // A removed mark also loses its owner: process and run go back to 0.
    const int32_t process = kind == ukNone ? 0 : static_cast<int32_t>(getpid());
    const uint32_t run = kind == ukNone ? 0 : ThisRun();
    std::memcpy(bytes + ProjectUnfinishedProcessOffset, &process, sizeof process);
    std::memcpy(bytes + ProjectUnfinishedRunOffset, &run, sizeof run);
}

// True only when the mark was written without a database error. It goes into whichever project
// record is current.
bool MarkUnfinished(TUnfinishedKind kind, int32_t partner, const std::string& source) {
    if (ProjectFile == nullptr || CurrentProject == nullptr) return false;
    PutUnfinishedMark(kind, partner, source);
    return WriteCurrentProject() && DbShellStatus == 0;
}

// Without a mark nothing is written. As the record is the current one, callers position the
// project file first.
void ClearUnfinishedMark() {
    if (UnfinishedMark() == ukNone) return;
    PutUnfinishedMark(ukNone);
    WriteCurrentProject();
}

// Walks all project records in key order and copies what is needed, because the later work moves
// the file and deletes records. Marks of this very run are passed over: their work may still be
// going on.
std::vector<TUnfinishedRun> FindUnfinishedRuns() {
    std::vector<TUnfinishedRun> runs;
    if (ProjectFile == nullptr) return runs;
    // The walk ends on a nonzero status, so the caller's status is kept aside.
    const int32_t status = DbShellStatus;
    ProjectFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const TUnfinishedKind kind = UnfinishedMark();
        if (kind != ukNone && !MadeHere(ProjectBytes())) {
            TUnfinishedRun run;
            run.Number = CurrentProject->ProjectNumber;
            run.Kind = kind;
            std::memcpy(&run.Partner, ProjectBytes() + ProjectUnfinishedPartnerOffset, sizeof run.Partner);
            run.Source = GetShortStr(ProjectBytes() + ProjectUnfinishedSourceOffset, 255);
            // The temporary project names the imported file in its own definition.
            if (kind == ukImportScratch && run.Source.empty())
                run.Source = ImportSourceFileName(CurrentProject->Logbook);
            // Composed now, while the record is still the current one.
            run.Name = LogbookShown(run.Number);
            if (kind == ukImportTarget) {
                int32_t held = 0, rows = 0;
                std::memcpy(&held, ProjectBytes() + ProjectImportHeldOffset, sizeof held);
                std::memcpy(&rows, ProjectBytes() + ProjectImportRowsOffset, sizeof rows);
                // Marks of a program that kept no counts hold zeros there.
                if (rows > 0) {
                    run.Rows = rows;
                    run.Stored = held; // the QSOs held before; StoredByImport counts the rest
                }
            }
            runs.push_back(run);
        }
        ProjectFile->ReadNext(1);
    }
    // The order matters: reading back sets DbShellStatus to 0, so the saved status can only be
    // restored afterwards.
    ReadBackCurrent(CurrentLogbookNumber);
    DbShellStatus = status;
    return runs;
}

// Builds one of three messages, each closing with the same offer to reconcile now. The source is
// passed separately because the caller may have found it in the scratch project instead of in the
// run.
std::string UnfinishedLogbookQuestion(const TUnfinishedRun& run, const std::string& source) {
    const std::string later =
        LangStr("\r\n\r\nJetzt den Datenabgleich durchf\xFChren und die Statistik neu aufbauen?\r\n"
                "(Sp\xE4ter: das Logbuch w\xE4hlen, dann Logbuch / Datenabgleich.)",
                "\r\n\r\nReconcile the logbook and rebuild its statistics now?\r\n"
                "(Later: choose the logbook, then Logbuch / Datenabgleich.)");
    if (run.Kind == ukReconciliation)
        return LangStr("Der Datenabgleich des Logbuchs " + run.Name +
                           " wurde nicht beendet.\r\n"
                           "Ein Teil der QSOs ist nicht abgeglichen, und die Statistik des Logbuchs "
                           "ist nicht neu aufgebaut.",
                       "The reconciliation of logbook " + run.Name +
                           " did not finish.\r\n"
                           "Some QSOs are not reconciled, and the logbook's statistics are not rebuilt.") +
               later;
    const std::string what = source.empty() ? LangStr("Ein Import", "An import")
                                            : LangStr("Der Import der Datei ", "The import of the file ") +
                                                  Quoted(source);
    // Here every row is already stored, so the text gives no advice to import the file again.
    if (run.Kind == ukImportReconciliation)
        return LangStr(what + " in das Logbuch " + run.Name +
                           " ist beendet, alle QSOs sind gespeichert; der Datenabgleich danach wurde nicht "
                           "beendet.\r\n"
                           "Ein Teil der QSOs ist nicht abgeglichen, und die Statistik des Logbuchs ist nicht "
                           "neu aufgebaut.",
                       what + " into logbook " + run.Name +
                           " finished and every QSO is stored; the reconciliation after it did not finish.\r\n"
                           "Some QSOs are not reconciled, and the logbook's statistics are not rebuilt.") +
               later;
    // Stored must by now be the number of added QSOs, as CheckUnfinishedWork sets it, not the
    // number held before. With 150 stored and 500 rows the text says "150 of 500"; with -1, or
    // without rows, it names no numbers.
    const std::string stored = std::to_string(run.Stored), rows = std::to_string(run.Rows);
    const bool counted = run.Stored >= 0 && run.Rows > 0;
    // The literals are split after \xFC wherever a "b" follows: a hex escape takes in all hex
    // digits after it, so "\xFCb" would be read as one oversized character.
    return LangStr(what + " in das Logbuch " + run.Name + " wurde nicht beendet.\r\n" +
                       (counted ? stored + " von " + rows + " QSOs der Datei sind gespeichert"
                                : std::string("Die schon \xFC"
                                              "bernommenen QSOs sind gespeichert")) +
                       ", aber nicht abgeglichen, und die Statistik des Logbuchs ist nicht neu aufgebaut.\r\n"
                       "Den Rest der Datei bringt ein neuer Import derselben Datei in dieses Logbuch: das "
                       "Logbuch w\xE4hlen, Logbuch / Logbuchimport, \"Daten in eine neue Logbuchdatei "
                       "importieren?\" mit Nein beantworten und bei schon vorhandenen QSOs \"alle "
                       "\xFC"
                       "berspringen\" w\xE4hlen.",
                   what + " into logbook " + run.Name + " did not finish.\r\n" +
                       (counted ? stored + " of " + rows + " QSOs of the file are stored"
                                : std::string("The QSOs taken over are stored")) +
                       " but not reconciled, and the logbook's statistics are not rebuilt.\r\n"
                       "Importing the same file into this logbook again brings the rest: choose the logbook, "
                       "Logbuch / Logbuchimport, answer \"Daten in eine neue Logbuchdatei importieren?\" "
                       "with No and choose \"alle \xFC"
                       "berspringen\" for the QSOs already there.") +
           later;
}

std::string DeadImportText(const std::string& source) {
    // The space belongs to the name, so a missing name leaves no double space in the sentence.
    const std::string file = source.empty() ? std::string() : " " + Quoted(source);
    return LangStr("Der Import der Datei" + file +
                       " wurde nicht beendet, bevor QSOs \xFC"
                       "bernommen wurden.\r\n"
                       "Seine Arbeitsdateien wurden entfernt; die Datei kann erneut importiert werden.",
                   "The import of the file" + file +
                       " did not finish before any QSO was taken over.\r\n"
                       "Its scratch files were removed; the file can be imported again.");
}

// Removes the temporary project of an import that died: its files first, then its record. If this
// is interrupted in between, the marked record is still there to be found again.
void RemoveImportScratch(int32_t number) {
    if (ProjectFile == nullptr || !PositionProject(number)) {
        DbShellStatus = 0;
        return;
    }
    // A source of an older format is read where it lies: its file is never scratch.
    const std::string source = OsResolveFileName(ImportSourceFileName(CurrentProject->Logbook));
    // Four names are tried; for number 42 they are LB300042 and QSO00042, each with .DAT and .IX.
    // Paths are compared in resolved form, so the source is recognised however it was written.
    for (const char* prefix : {"LB3", "QSO"}) {
        for (const char* extension : {".DAT", ".IX"}) {
            const std::string path = OsResolveFileName(DataDirectory + prefix + FiveDigits(number) + extension);
            if (path != source && OsFileExists(path)) OsDeleteFile(path);
        }
    }
    // Looked up again right before the deletion, so that the record removed is surely this one.
    if (PositionProject(number)) ProjectFile->DeleteRecord(DmStay);
    ReadBackCurrent(CurrentLogbookNumber);
}

// Runs the reconciliation and the statistics rebuild for a logbook that need not be the current
// one, then restores the current logbook. The unfinished mark stays unless the outcome is Done and
// the files are settled.
TReconcileOutcome FinishLogbookUpdate(int32_t number) {
    if (ProjectFile == nullptr) return TReconcileOutcome::Failed;
    const int32_t remembered = CurrentLogbookNumber;
    // The rebuild erases and refills the logbook's statistics file: no user may hold one open.
    int statisticsUsers = 0;
    // Each close is counted so that the same number of opens follows at the end. The limit of 100
    // keeps the loop from running on if the file never becomes null.
    while (StatisticsFile != nullptr && statisticsUsers < 100) {
        CloseStatisticsFile();
        ++statisticsUsers;
    }
    TReconcileOutcome outcome = TReconcileOutcome::Failed;
    if (PositionProject(number)) {
        CurrentLogbookNumber = number;
        TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
        TProgressLabelControl* label = GetProgressLabel != nullptr ? GetProgressLabel() : nullptr;
        // The question of the import's reconciliation: which fields to fill. Its closing message
        // waits until the statistics and the cleared marks are on the disk too.
        outcome = RunReconciliation(nullptr, bar, label, true, 0);
        DbShellStatus = 0;
        // The statistics are rebuilt after a failed reconciliation too; only a skipped one leaves
        // them alone.
        if (outcome != TReconcileOutcome::Skipped) RebuildStatistics();
        // The marks go only once both are done and on the disk: a run that dies meanwhile is found again.
        const bool settled = outcome == TReconcileOutcome::Done && SettleAllDbFiles();
        DbShellStatus = 0;
        // The record is looked up again, since the work above may have moved the project file and
        // the marks must be cleared in this logbook's record.
        if (settled && PositionProject(number)) {
            ProjectBytes()[ProjectFileUpdateOffset] = 0;
            PutUnfinishedMark(ukNone);
            WriteCurrentProject();
        }
        DbShellStatus = 0;
        if (settled) ShowReconciliationResult(LastImportReconciliationChanges());
    }
    CurrentLogbookNumber = remembered;
    ReadBackCurrent(remembered);
    for (int i = 0; i < statisticsUsers; ++i)
        OpenStatisticsFile();
    return outcome;
}

// Goes through the runs twice: scratch projects are removed first, then each marked logbook gets
// its question. The list is complete before anything changes, so the scratch entries can still
// lend their source name in the second pass.
void CheckUnfinishedWork() {
    if (ProjectFile == nullptr) return;
    const std::vector<TUnfinishedRun> runs = FindUnfinishedRuns();
    if (runs.empty()) return;
    const auto markedLogbook = [&](int32_t number) {
        return std::any_of(runs.begin(), runs.end(), [&](const TUnfinishedRun& r) {
            return r.Number == number && r.Kind != ukImportScratch;
        });
    };
    for (const TUnfinishedRun& run : runs) {
        if (run.Kind != ukImportScratch) continue;
        RemoveImportScratch(run.Number);
        // With a logbook already written into, its question below names the import.
        if (run.Partner < 0 || !markedLogbook(run.Partner)) ShowInfo(DeadImportText(run.Source));
    }
    // Taken by value because Stored changes its meaning below, from the QSOs held before the
    // import to those added by it.
    for (TUnfinishedRun run : runs) {
        if (run.Kind == ukImportScratch) continue;
        if (run.Kind == ukImportTarget && run.Stored >= 0) run.Stored = StoredByImport(run.Number, run.Stored);
        std::string source = run.Source;
        // An import's file name may be known only to the scratch project whose Partner is this
        // logbook; the first one found with a name is used.
        for (const TUnfinishedRun& scratch : runs)
            if (scratch.Kind == ukImportScratch && scratch.Partner == run.Number && source.empty())
                source = scratch.Source;
        if (AskYesNo(UnfinishedLogbookQuestion(run, source))) {
            const TReconcileOutcome outcome = FinishLogbookUpdate(run.Number);
            // FinishLogbookUpdate has cleared the mark itself, or kept it because the files did
            // not settle; clearing it here would lose the second case.
            if (outcome == TReconcileOutcome::Done) continue;
            if (outcome == TReconcileOutcome::Failed)
                ShowInfo(LangStr("Der Datenabgleich des Logbuchs " + run.Name +
                                     " konnte nicht durchgef\xFChrt werden.",
                                 "The reconciliation of logbook " + run.Name + " could not be run."));
        }
        // Declined, left or failed: asked no more; the import's mark for the next file update stays.
        if (PositionProject(run.Number)) ClearUnfinishedMark();
        ReadBackCurrent(CurrentLogbookNumber);
    }
}
