// Copying QSOs between logbooks: duplicate key and question, add, overwrite, marked sets.
#include "exchange/logcopy.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "exchange/einfuegefrage.h"
#include "platform/os/osfile.h"
#include "stats/statupkeep.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Copies QSOs from the second logbook's buffer into the destination logbook and keeps the set of
// marked source QSOs. CopyOneQso is the core: it looks the QSO up in the destination, settles a
// duplicate through the session's standing answers or a question, then adds or overwrites;
// CopyMarkedSet runs it over the marked references. The marking functions change the selection
// file and only read the source. The functions share the global DbShellStatus, so a status has to
// be tested before the next file call replaces it.
std::string SourceField(uint8_t field) {
    std::string v;
    QsoFieldByNumber(1, field, 0x10, v);
    return v;
}

// The modal result is passed on as the answer; a value outside TCopyAnswer reaches the default
// branch in CopyOneQso and copies nothing.
int AskWithWindow(const std::string& firstLine) {
    TEinfuegefrage question;
    question.Label1.SetCaption(firstLine);
    return question.ShowModal();
}

// The source reference lies 8 bytes into the selection record buffer and belongs to the record
// last read or prepared there, so position the selection file before using it.
int32_t& SelectionRef() {
    return *reinterpret_cast<int32_t*>(QsoSelectionBuffer + 8);
}

// A hit leaves the found record current, which the delete in MarkCopySource depends on. The status
// is cleared either way, so an unmarked reference does not look like a file error to the caller.
bool FindSelection(int32_t sourceRef) {
    QsoSelectionFile->ReadFind(2, LongToKey5(sourceRef));
    const bool found = DbShellStatus == 0;
    DbShellStatus = 0;
    return found;
}

} // namespace

// The padding keeps the later parts at fixed places: a home call of six characters is followed by
// eight blanks. Other widths or another order would make the lookup in CopyOneQso miss QSOs that
// are there.
std::string CopyDuplicateKey() {
    std::string home;
    GetCallsignPart(SourceField(2), CallPartHome, home);
    return PadStr(home, 14) + DayNumberKey(ParseDayNumber("dd.mm.yyyy", SourceField(1))) +
           SecondsKey(ParseTimeSeconds("hh:mm:ss", SourceField(44)));
}

std::string CopyQuestionLine() {
    return SourceField(2) + "    " + SourceField(1) + "    " + SourceField(44);
}

bool OpenCopySource(int32_t sourceNumber) {
    const int32_t current = CurrentLogbookNumber;
    CurrentLogbookNumber = sourceNumber;
    // A logbook that was never created is not made here as an empty file.
    const bool exists = OsFileExists(DataDirectory + LogbookQsoFileName("LB3") + ".DAT");
    const bool ok = exists && OpenCopyViewQsoFile();
    CurrentLogbookNumber = current;
    return ok;
}

void CloseCopySource() {
    CloseCopyViewQsoFile();
}

TCopyOutcome CopyOneQso(TLogCopySession& session) {
    if (LogbookFile == nullptr || SecondLogbookQso == nullptr) return TCopyOutcome::NotRead;
    LogbookFile->ReadFind(5, CopyDuplicateKey());
    const bool found = DbShellStatus == 0;
    DbShellStatus = 0;
    // Without a duplicate this default stands and no question is asked.
    int answer = CopyAdd;
    if (found) {
        // Once one standing answer is set the question no longer appears. Should a caller set
        // several, skipping wins over adding, and adding over overwriting.
        if (session.SkipAll)
            answer = CopySkip;
        else if (session.AddAll)
            answer = CopyAdd;
        else if (session.OverwriteAll)
            answer = CopyOverwrite;
        else {
            const std::string line = CopyQuestionLine();
            answer = session.Ask ? session.Ask(line) : AskWithWindow(line);
            // An answer for all is stored in the session and reduced to its single form, so this
            // QSO goes the same way as the later duplicates.
            switch (answer) {
            case CopyOverwriteAll:
                session.OverwriteAll = true;
                answer = CopyOverwrite;
                break;
            case CopySkipAll:
                session.SkipAll = true;
                answer = CopySkip;
                break;
            case CopyAddAll:
                session.AddAll = true;
                answer = CopyAdd;
                break;
            case CopyCancel:
                // Leaves before anything is written. The flag stays set for the caller to clear.
                session.CancelFlag = true;
                return TCopyOutcome::Cancelled;
            case CopyOverwrite:
            case CopySkip:
            case CopyAdd:
                break;
            default:
                return TCopyOutcome::Skipped; // closed without an answer: nothing copied
            }
        }
    }
    TNewEntityCounters counters{};
    if (answer == CopySkip) return TCopyOutcome::Skipped;
    if (answer == CopyAdd) {
        AddSecondLogbookQsoToLogbook();
        // A failed add returns before the statistics count a QSO that is not in the file.
        if (DbShellStatus != 0) return TCopyOutcome::NotRead;
        session.LastDestinationRef = LogbookFile->CurrentRef();
        StatisticsAddQso(0, counters);
        return TCopyOutcome::Added;
    }
    // Overwrite: the destination's QSO (in its buffer since the lookup) keeps its number.
    StatisticsRemoveQso(0);
    // The memcpy replaces the whole buffer, the number included: destination QSO 120 overwritten
    // by source QSO 7 has to remain 120.
    const int32_t number = LogbookQso->QsoNumber;
    std::memcpy(LogbookQso, SecondLogbookQso, QsoBufferSize);
    LogbookQso->QsoNumber = number;
    // The length must follow the new contents before the update writes them.
    LogbookFile->SetVarRecLength(QsoRecordLength(*LogbookQso));
    LogbookFile->UpdateRecord();
    // Taken before the statistics call, which may change DbShellStatus.
    const bool ok = DbShellStatus == 0;
    if (ok) session.LastDestinationRef = LogbookFile->CurrentRef();
    StatisticsAddQso(0, counters);
    return ok ? TCopyOutcome::Overwritten : TCopyOutcome::NotRead;
}

bool OpenCopySelection() {
    if (!OpenQsoSelectionFile()) return false;
    QsoSelectionFile->Erase();
    DbShellStatus = 0;
    return true;
}

void CloseCopySelection() {
    CloseQsoSelectionFile();
}

int32_t CopySelectionCount() {
    if (QsoSelectionFile == nullptr) return 0;
    const int32_t n = QsoSelectionFile->RecordCount();
    return n < 0 ? 0 : n;
}

bool CopySelectionHas(int32_t sourceRef) {
    return QsoSelectionFile != nullptr && FindSelection(sourceRef);
}

// Keeps at most one record per source reference: marking a marked QSO or unmarking an unmarked one
// changes nothing. A failed add or delete is not reported.
void MarkCopySource(int32_t sourceRef, bool marked) {
    if (QsoSelectionFile == nullptr) return;
    const bool has = FindSelection(sourceRef);
    if (marked && !has) {
        // Clears what the previous record left in the buffer before the reference is set.
        QsoSelectionFile->ClearRecord();
        SelectionRef() = sourceRef;
        QsoSelectionFile->AddRecord();
    } else if (!marked && has) {
        QsoSelectionFile->DeleteRecord(DmStay);
    }
    DbShellStatus = 0;
}

void ToggleCopySourceMark(int32_t sourceRef) {
    MarkCopySource(sourceRef, !CopySelectionHas(sourceRef));
}

bool ExtendCopySourceMarks(uint16_t keyNr, int32_t anchorRef, int32_t clickedRef) {
    TDbFile* file = SecondLogbookFile;
    if (file == nullptr || QsoSelectionFile == nullptr || anchorRef <= 0 || clickedRef <= 0) return false;
    std::string anchorKey, clickedKey;
    file->ReadByRef(anchorRef);
    // The key is built only after a successful read, so the one status test below covers both
    // steps.
    if (DbShellStatus == 0) file->BuildKey(keyNr, anchorKey);
    const bool anchorRead = DbShellStatus == 0;
    file->ReadByRef(clickedRef);
    if (DbShellStatus == 0) file->BuildKey(keyNr, clickedKey);
    const bool clickedRead = DbShellStatus == 0;
    DbShellStatus = 0;
    if (!anchorRead || !clickedRead) return false;
    MarkCopySource(anchorRef, true);
    if (anchorRef == clickedRef) return true;
    // Find the anchor's own entry among equal keys.
    int32_t ref = 0;
    std::string key = anchorKey;
    // The search lands on the first entry with this key, and several QSOs can share it, such as
    // one call worked repeatedly. Stepping on until the reference matches puts the walk at the
    // anchor itself.
    file->SearchKeyOnly(keyNr, ref, key);
    while (DbShellStatus == 0 && ref != anchorRef && key == anchorKey)
        file->NextKeyOnly(keyNr, ref, key);
    if (DbShellStatus != 0 || ref != anchorRef) {
        DbShellStatus = 0;
        return false;
    }
    const bool forward = clickedKey > anchorKey;
    // The step limit ends the walk even if the index never reports its end.
    for (int32_t steps = 0; steps < 10000000; ++steps) {
        if (forward)
            file->NextKeyOnly(keyNr, ref, key);
        else
            file->PrevKeyOnly(keyNr, ref, key);
        if (DbShellStatus != 0) break;
        MarkCopySource(ref, true);
        if (ref == clickedRef) break;
    }
    DbShellStatus = 0;
    return true;
}

int32_t CopyMarkedSet(TLogCopySession& session) {
    if (QsoSelectionFile == nullptr || SecondLogbookFile == nullptr) return 0;
    if (!AskYesNo("Selektierte Datens\xE4tze \xFC"
                  "bernehmen?"))
        return -1;
    // The references are collected first because copying changes DbShellStatus, which drives this
    // loop, and a CopySelectionHas call from a redrawn list moves the selection's current record.
    std::vector<int32_t> refs;
    for (QsoSelectionFile->ReadFirst(1); DbShellStatus == 0; QsoSelectionFile->ReadNext(1))
        refs.push_back(SelectionRef());
    DbShellStatus = 0;
    int32_t copied = 0;
    for (const int32_t ref : refs) {
        // Loads the source buffer that CopyOneQso copies from. A record that cannot be read is
        // passed over and not counted.
        SecondLogbookFile->ReadByRef(ref);
        if (DbShellStatus == 0) {
            const TCopyOutcome outcome = CopyOneQso(session);
            if (outcome == TCopyOutcome::Added || outcome == TCopyOutcome::Overwritten) ++copied;
        }
        DbShellStatus = 0;
        // With five QSOs marked and a cancel at the third after two adds, this returns 2 and all
        // five stay marked. Flag and standing answers are cleared so that the next run asks
        // afresh.
        if (session.CancelFlag) {
            session.CancelFlag = false;
            session.ClearStandingAnswers();
            return copied;
        }
    }
    DbShellStatus = 0;
    QsoSelectionFile->Erase();
    DbShellStatus = 0;
    session.ClearStandingAnswers();
    return copied;
}

// Operator values above 7 stand for a row without an operator.
bool CopyConditionInUse(const TQsoFilterCondition& condition) {
    return condition.Operator <= 7;
}

int32_t MarkCopySourceByConditions(uint16_t keyNr, const std::vector<TQsoFilterCondition>& onlyIf,
                                   const std::vector<TQsoFilterCondition>& notIf,
                                   const std::function<bool(const std::string& date)>& step) {
    TDbFile* file = SecondLogbookFile;
    if (file == nullptr || QsoSelectionFile == nullptr) return 0;
    // The order is taken from the index first: while the progress lets messages through, the list
    // pages through the same file and moves its current record.
    std::vector<int32_t> refs;
    int32_t ref = 0;
    std::string key;
    for (file->SearchKeyOnly(keyNr, ref, key); DbShellStatus == 0; file->NextKeyOnly(keyNr, ref, key))
        refs.push_back(ref);
    DbShellStatus = 0;
    // An exclusion list made up of unused rows must reject nothing, so it is not evaluated at all.
    const bool exclusionInUse = std::any_of(notIf.begin(), notIf.end(), CopyConditionInUse);
    // The first row of each list alone decides whether marks are set or removed. With an unused
    // first inclusion row, accepted QSOs keep whatever mark they had.
    const bool markAccepted = !onlyIf.empty() && CopyConditionInUse(onlyIf.front());
    const bool unmarkRejected = !notIf.empty() && CopyConditionInUse(notIf.front());
    int32_t judged = 0;
    for (const int32_t r : refs) {
        file->ReadByRef(r);
        if (DbShellStatus != 0) {
            DbShellStatus = 0;
            continue;
        }
        bool accepted = onlyIf.empty() || QsoMatchesFilter(1, onlyIf, ColumnOrderLogbook2, true);
        if (accepted && exclusionInUse && QsoMatchesFilter(1, notIf, ColumnOrderLogbook2, true))
            accepted = false;
        if (accepted && markAccepted)
            MarkCopySource(r, true);
        else if (!accepted && unmarkRejected)
            MarkCopySource(r, false);
        ++judged;
        const std::string date = SourceField(1);
        DbShellStatus = 0;
        // Stopping keeps the marks made so far, and the QSO just judged is in the count. Without a
        // step function the walk runs to the end.
        if (step && !step(date)) break;
    }
    DbShellStatus = 0;
    return judged;
}

std::string DeleteDestinationQuestion() {
    std::string call;
    GetQsoField(1, 2, 1, call);
    return "QSO " + call + " l\xF6schen?";
}

bool DeleteDestinationQso() {
    if (LogbookFile == nullptr) return false;
    if (!AskYesNo(DeleteDestinationQuestion())) return false;
    // The statistics give up the QSO while its contents are still in the buffer, so this has to
    // come before the delete.
    StatisticsRemoveQso(0);
    DeleteQso(1, 1, false);
    const bool ok = DbShellStatus == 0;
    DbShellStatus = 0;
    return ok;
}
