/*
 * Decides which QSOs of the label logbook are printed and in what order, and marks them as sent
 * after the print. QSOs are copied from the logbook file (slot 2, kind 1) to the work logbook
 * (kind 2), picked either by marks kept as record references in the selection file or by a walk
 * that tests criteria. TLabelPrintOrder walks the work logbook, and its reference keys lead
 * AskMarkQslSent back to both copies. The routines share each file's current record and the global
 * DbShellStatus, so the order of calls matters. Both QSO files must already be open, except for
 * AskMarkQslSent, which opens them itself.
 */
#include "labels/labelselect.h"

#include "components/searchdate.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixdate.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "engine/globrout.h"

#include <algorithm>
#include <cstring>

namespace {

// The label logbook's QSO file (kind 1) or its work logbook (kind 2).
TDbFile* LabelQsoFile(uint16_t kind) {
    // Callers test the result for null before they touch the file.
    return QsoFileHandle(2, kind);
}

// The bytes are copied unconverted, so both condition structs must keep the same layout; a field
// changed in one has to change in the other.
std::vector<TQsoFilterCondition> ToQsoConditions(const TConditionList& list) {
    std::vector<TQsoFilterCondition> out;
    out.reserve(list.size());
    for (const TFilterCondition& c : list) {
        TQsoFilterCondition q;
        std::memcpy(&q, &c, sizeof q);
        out.push_back(q);
    }
    return out;
}

std::string LabelField(TQsoFieldNo field, uint16_t kind) {
    std::string text;
    GetQsoField(2, field, kind, text);
    return text;
}

// "dd.mm.yyyy" -> "yyyymmdd"; other texts unchanged.
std::string DateSortText(const std::string& date) {
    // "05.03.1998" becomes "19980305", so comparing the texts also compares the dates.
    if (date.size() == 10 && date[2] == '.' && date[5] == '.')
        return date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2);
    return date;
}

// An unreadable prefix file or an unresolved call gives an empty text, which makes
// QslManagerSortKey fall back to the QSO's own country. The prefix is copied out of PrefixBuffer
// before the file is closed.
std::string DefaultManagerPrefix(const std::string& managerCall) {
    if (!OpenPrefixFile()) return {};
    std::string prefix;
    int answered = 0;
    if (ResolveCallPrefix(managerCall, TodayDayNumber(), 0, answered) == 0 && PrefixBuffer != nullptr)
        prefix = GetShortStr(PrefixBuffer->DxccPrefix, 6);
    ClosePrefixFile();
    return TrimWhite(prefix);
}

bool LessNoCase(const std::string& a, const std::string& b) {
    return UpperCaseDe(a) < UpperCaseDe(b);
}

} // namespace

// ---- label record ----

int32_t LabelRecordInt32(int offset) {
    // Copied bytewise because offsets such as 2227 are not aligned for a 32-bit access. Without a
    // current record the value reads as 0.
    int32_t v = 0;
    if (CurrentLabelRecord != nullptr) std::memcpy(&v, CurrentLabelRecord + offset, 4);
    return v;
}

// Changes the record in memory only; WriteCurrentLabelRecord has to follow to keep the value.
void SetLabelRecordInt32(int offset, int32_t value) {
    if (CurrentLabelRecord != nullptr) std::memcpy(CurrentLabelRecord + offset, &value, 4);
}

uint8_t LabelRecordByte(int offset) {
    return CurrentLabelRecord != nullptr ? CurrentLabelRecord[offset] : 0;
}

void SetLabelRecordByte(int offset, uint8_t value) {
    if (CurrentLabelRecord != nullptr) CurrentLabelRecord[offset] = value;
}

bool WriteCurrentLabelRecord() {
    if (LabelFile == nullptr || CurrentLabelRecord == nullptr) return false;
    // The status is global and may still hold an earlier error, which would otherwise be taken for
    // a failed write.
    DbShellStatus = 0;
    WriteLogbookDefinition(2);
    return DbShellStatus == 0;
}

uint8_t ValidListKeyNumber(uint8_t stored, int32_t keyCount) {
    // With 5 keys a stored 3 stays 3, while 0 or 7 becomes 1. A key count of 0 also gives 1.
    return (stored >= 1 && stored <= keyCount) ? stored : 1;
}

// ---- print order ----

TLabelSortChoice MapSortChoice(int32_t sortIndex, uint8_t layoutType) {
    // The layout matters only for indexes 2 and 3: index 2 gives choice 8 for layout 9 and 16
    // otherwise, index 3 gives 16 for layout 9 and 1 otherwise. Any index outside 0 to 3 falls
    // back to choice 1.
    TLabelSortChoice c;
    const bool own = layoutType == 9;
    switch (sortIndex) {
    case 0:
        c.SortChoice = 2;
        break;
    case 1:
        c.SortChoice = 4;
        break;
    case 2:
        c.SortChoice = own ? 8 : 16;
        break;
    case 3:
        c.SortChoice = own ? 16 : 1;
        break;
    default:
        c.SortChoice = 1;
        break;
    }
    // The upper limit keeps index + 1 within a byte: 254 still gives 255, but 255 would wrap to 0
    // and gives 1 instead.
    c.KeyNumber = static_cast<uint8_t>(sortIndex >= 0 && sortIndex < 255 ? sortIndex + 1 : 1);
    return c;
}

TLabelSortChoice MapSortChoice(int32_t sortIndex) {
    return MapSortChoice(sortIndex, LabelRecordByte(LabelLayoutTypeOffset));
}

bool InPrintRange(int32_t ordinal, bool all, int32_t from, int32_t to) {
    // Both ends are included: 2 to 4 takes ordinals 2, 3 and 4. When from is greater than to,
    // nothing is taken unless all is set.
    return all || (from <= ordinal && ordinal <= to);
}

std::string QslManagerSortKey(const std::string& dxccPrefix, const std::string& managerPrefix,
                              const std::string& manager, const std::string& call, const std::string& date,
                              const std::string& time, const std::string& refKey) {
    const std::string trimmedManager = TrimWhite(manager);
    std::string prefix = dxccPrefix;
    // A QSO with own prefix "G" and a manager whose prefix is "DL" sorts under "DL", next to the
    // manager's other QSOs. Without a manager prefix it stays under "G" but still sorts by the
    // manager's call.
    if (!trimmedManager.empty() && !managerPrefix.empty()) prefix = managerPrefix;
    const std::string who = trimmedManager.empty() ? call : manager;
    // ReadAt cuts the reference key off after the last semicolon, so refKey itself must not
    // contain one; semicolons in the earlier parts do no harm.
    return PadStr(prefix, 6) + PadStr(who, 8) + call + DateSortText(date) + time + ";" + refKey;
}

std::string (*ManagerPrefixHook)(const std::string& managerCall) = DefaultManagerPrefix;

TLabelPrintOrder::TLabelPrintOrder(int32_t sortIndex) {
    FLayoutType = LabelRecordByte(LabelLayoutTypeOffset);
    FChoice = MapSortChoice(sortIndex, FLayoutType);
    // True only for layout 9 with sort index 3, the one combination that MapSortChoice turns into
    // choice 16 there.
    FManagerOrder = FLayoutType == 9 && FChoice.SortChoice == 16;
}

void TLabelPrintOrder::BuildManagerKeys() {
    // Set before the walk so that an empty work logbook also counts as built. The list is a
    // snapshot: QSOs added later do not appear in this object's manager order.
    FManagerKeysBuilt = true;
    FManagerKeys.clear();
    for (FirstQsoBySort(2, 1, 2); DbShellStatus == 0; NextQsoBySort(2, 1, 2)) {
        const std::string manager = LabelField(36, 2);
        std::string managerPrefix;
        if (!TrimWhite(manager).empty() && ManagerPrefixHook != nullptr)
            managerPrefix = ManagerPrefixHook(TrimWhite(manager));
        std::string ref;
        QsoRefKey(2, 2, ref);
        FManagerKeys.push_back(QslManagerSortKey(TrimWhite(LabelField(3, 2)), managerPrefix, manager,
                                                 LabelField(2, 2), LabelField(1, 2), LabelField(44, 2), ref));
    }
    // Ignores case; keys that differ only in case keep the order in which the walk met them.
    std::stable_sort(FManagerKeys.begin(), FManagerKeys.end(), LessNoCase);
}

bool TLabelPrintOrder::ReadAt(std::size_t index) {
    if (index >= FManagerKeys.size()) {
        // Past the end no file call is made, so the status is set by hand to agree with the false
        // result.
        DbShellStatus = 1;
        return false;
    }
    const std::string& key = FManagerKeys[index];
    const std::size_t semi = key.rfind(';');
    return FindQsoByRefKey(2, 2, semi == std::string::npos ? std::string() : key.substr(semi + 1));
}

// Three ways lead to the first QSO: the sorted manager keys, the sort choice for layouts 5 and 9,
// or the key number for other layouts. Next must take the same branch, or it would continue a
// different walk.
bool TLabelPrintOrder::First() {
    FOrdinal = 0;
    FIndex = 0;
    bool ok;
    if (FManagerOrder) {
        if (!FManagerKeysBuilt) BuildManagerKeys();
        ok = ReadAt(0);
    } else if (FLayoutType == 5 || FLayoutType == 9) {
        FirstQsoBySort(2, FChoice.SortChoice, 2);
        ok = DbShellStatus == 0;
    } else {
        ok = FirstQsoByKey(2, FChoice.KeyNumber, 2);
    }
    if (ok) FOrdinal = 1;
    return ok;
}

bool TLabelPrintOrder::Next() {
    bool ok;
    if (FManagerOrder) {
        // A QSO whose copy vanished is skipped rather than ending the walk.
        ok = false;
        // FIndex still points at the QSO delivered last, so it is raised before each read. With 3
        // keys where the read of index 1 fails, the walk goes from index 0 to index 2.
        while (!ok && ++FIndex < FManagerKeys.size())
            ok = ReadAt(FIndex);
    } else if (FLayoutType == 5 || FLayoutType == 9) {
        NextQsoBySort(2, FChoice.SortChoice, 2);
        ok = DbShellStatus == 0;
    } else {
        ok = NextQsoByKey(2, FChoice.KeyNumber, 2);
    }
    // Counts delivered QSOs, not keys, so a skipped key leaves no gap in the ordinals that
    // InPrintRange tests.
    if (ok) ++FOrdinal;
    return ok;
}

std::string TLabelPrintOrder::RefKey() const {
    std::string key;
    QsoRefKey(2, 2, key);
    return key;
}

// ---- QSL sent ----

char QslSentMarkChar() {
    return (PrintSentChar == '\0' || PrintSentChar == ' ') ? 'S' : PrintSentChar;
}

std::string QslSentQuestionText() {
    return std::string("QSL sent auf \"") + QslSentMarkChar() + "\" setzen ?";
}

bool LabelLogbookHasQslSent() {
    if (LabelQsoFile(1) == nullptr) return false;
    std::string state;
    LabelQsoQslSentState(state);
    return state != "NOVAL";
}

// Works on the current record of the chosen file, so the caller must have found the QSO first. The
// record format decides how the flag is stored.
bool MarkLabelQslSentWith(uint16_t kind, char mark) {
    DbShellStatus = 0;
    const TLogbookDefinition& d = LogbookDefinition(2);
    TDbFile* file = LabelQsoFile(kind);
    if (file == nullptr) return false;
    if (LogFormatOf(d) == TLogFormat::Zalix2000) {
        // The flag byte of the earlier record layout.
        static_cast<char*>(file->RecordBuffer())[168] = mark;
        file->UpdateRecord();
    } else if (LogbookFormatName(d) == OwnFormatName) {
        SetQsoField(2, 13, kind, std::string(1, mark));
        // Setting the field can change the size of the tagged record, so its length is worked out
        // again before the rewrite.
        file->SetVarRecLength(QsoRecordLength(*static_cast<TQsoRecord*>(file->RecordBuffer())));
        file->UpdateRecord();
    } else if (mark == 'S') {
        // For the remaining formats the marking routines take no character, so only 'S' can be
        // set; any other mark is refused below.
        return kind == 1 ? MarkLabelQsoQslSent() : MarkLabelWorkQsoQslSent();
    } else {
        return false;
    }
    return DbShellStatus == 0;
}

int32_t MarkQsosQslSent(const std::vector<std::string>& refKeys) {
    const char mark = QslSentMarkChar();
    int32_t marked = 0;
    for (const std::string& key : refKeys) {
        // The two copies are handled separately: a QSO missing from one file is still marked in
        // the other. Only the logbook copy counts towards the result.
        if (FindQsoByRefKey(2, 1, key) && MarkLabelQslSentWith(1, mark)) ++marked;
        if (FindQsoByRefKey(2, 2, key)) MarkLabelQslSentWith(2, mark);
    }
    return marked;
}

int32_t AskMarkQslSent(const std::vector<std::string>& printedRefKeys) {
    if (!OpenQsoFile(2, 1)) return 0;
    int32_t marked = 0;
    // The order of the tests keeps the user from being asked when the format has no flag or
    // nothing was printed. The flag test reads the logbook file, which is why that file is opened
    // first.
    if (LabelLogbookHasQslSent() && !printedRefKeys.empty() && AskYesNo(QslSentQuestionText())) {
        if (OpenQsoFile(2, 2)) {
            marked = MarkQsosQslSent(printedRefKeys);
            // The marks are on the disk before the run says it is done.
            SettleChangesOrReport();
            CloseQsoFile(2, 2);
        }
    }
    CloseQsoFile(2, 1);
    return marked;
}

void (*QsoSelectionClosedHook)() = nullptr;

// ---- quick search ----

std::string QuickSearchKey(uint16_t keyNr, const std::string& typed) {
    // Keys other than 5 and 6 search for the typed text as it stands, upper-cased.
    std::string key = typed;
    if (keyNr == 6) {
        int d = 0, m = 0, y = 0;
        DecodeDayNumber(TodayDayNumber(), d, m, y);
        // A day-number key is binary: upper-casing it would change bytes that happen to be letters.
        return DayNumberKey(ParseDayNumber("dd.mm.yyyy", CompleteSearchDate(typed, y)));
    } else if (keyNr == 5) {
        GetCallsignPart(typed, 1, key);
    }
    return UpperCaseDe(key);
}

// ---- criteria ----

bool QsoPassesCriteria(const TConditionList& onlyIf, const TConditionList& notIf) {
    if (!onlyIf.empty() && !QsoMatchesFilter(2, ToQsoConditions(onlyIf), 1, true)) return false;
    // Entries with a negative operator are unset. A list made up only of those is not evaluated,
    // so it cannot reject a QSO.
    const bool notIfUsed =
        std::any_of(notIf.begin(), notIf.end(), [](const TFilterCondition& c) { return c.Operator >= 0; });
    if (notIfUsed && QsoMatchesFilter(2, ToQsoConditions(notIf), 1, true)) return false;
    return true;
}

// ---- marking and copying ----

namespace {

// QVSELECT stays open for the selection window's lifetime; each routine opens it once more so that
// it works alone too.
struct TSelectionFileUse {
    // Remembers whether the open succeeded, so that the destructor closes only what this object
    // opened. Users must test Open before they touch the file.
    bool Open = OpenQsoSelectionFile();
    ~TSelectionFileUse() {
        if (Open) CloseQsoSelectionFile();
    }
};

bool SelectionHasRef(int32_t ref) {
    // Key 2 of the selection file is the record reference. A hit also becomes the current record,
    // which the DeleteRecord calls after it rely on.
    QsoSelectionFile->ReadFind(2, LongToKey5(ref));
    return DbShellStatus == 0;
}

void AddSelectionRef(int32_t ref) {
    // The buffer is cleared first so that nothing of a previously read mark gets into the new
    // record; the reference stands at byte 8.
    QsoSelectionFile->ClearRecord();
    std::memcpy(QsoSelectionBuffer + 8, &ref, 4);
    QsoSelectionFile->AddRecord(); // a second mark of the same QSO fails on key 2
}

void DeleteSelectionRef(int32_t ref) {
    if (SelectionHasRef(ref)) QsoSelectionFile->DeleteRecord(0);
}

} // namespace

void TQsoSelection::MarkRow(int mode, uint16_t keyNr, const std::string& rowKey, int32_t rowRef) {
    // The old anchor is saved because the next line replaces it, and a range starts from the old
    // one. Every mode, the range included, leaves the clicked QSO as the new anchor.
    const std::string previous = FAnchor;
    QsoRefKey(2, 1, FAnchor);
    if (mode == 0) return;
    TSelectionFileUse use;
    if (!use.Open) return;
    switch (mode) {
    case 1:
        if (SelectionHasRef(rowRef))
            QsoSelectionFile->DeleteRecord(0);
        else
            AddSelectionRef(rowRef);
        break;
    case 3:
        AddSelectionRef(rowRef);
        break;
    case 4:
        DeleteSelectionRef(rowRef);
        break;
    case 2: {
        TDbFile* file = LabelQsoFile(1);
        // Without an earlier anchor, or when its QSO can no longer be found, a range marks
        // nothing. The successful find makes the anchor current, and the walk below starts from
        // there.
        if (file == nullptr || previous.empty() || !FindQsoByRefKey(2, 1, previous)) break;
        AddSelectionRef(file->CurrentRef());
        std::string anchorKey;
        file->BuildKey(keyNr, anchorKey);
        if (file->CurrentRef() == rowRef || anchorKey == rowKey) break;
        // With rows A, C and F, an anchor on F and a click on A, the walk runs backward and marks
        // C, then A; F was already marked above.
        const bool forward = anchorKey < rowKey;
        // Key order decides the direction; equal keys of different QSOs walk forward.
        for (;;) {
            const bool ok = forward ? NextQsoByKey(2, static_cast<uint8_t>(keyNr), 1)
                                    : PrevQsoByKey(2, static_cast<uint8_t>(keyNr), 1);
            if (!ok) break;
            const int32_t ref = file->CurrentRef();
            AddSelectionRef(ref);
            // Compares references rather than keys, so among QSOs with equal keys the walk ends
            // exactly at the clicked row.
            if (ref == rowRef) break;
        }
        break;
    }
    default:
        break;
    }
    // Marking a QSO twice or walking off the end of the file leaves an error status that is
    // expected here and must not reach the caller.
    DbShellStatus = 0;
}

bool TQsoSelection::IsMarked(int32_t rowRef) {
    TSelectionFileUse use;
    return use.Open && SelectionHasRef(rowRef);
}

int32_t TQsoSelection::MarkedCount() {
    TSelectionFileUse use;
    if (!use.Open) return 0;
    const int32_t n = QsoSelectionFile->RecordCount();
    // A negative count is reported as 0.
    return n > 0 ? n : 0;
}

std::vector<int32_t> TQsoSelection::MarkedRefs() {
    std::vector<int32_t> refs;
    TSelectionFileUse use;
    if (!use.Open) return refs;
    for (QsoSelectionFile->ReadFirst(1); DbShellStatus == 0; QsoSelectionFile->ReadNext(1)) {
        int32_t ref = 0;
        std::memcpy(&ref, QsoSelectionBuffer + 8, 4);
        refs.push_back(ref);
    }
    // The loop ends through a non-zero status; clearing it keeps the normal end of the file from
    // looking like a failure.
    DbShellStatus = 0;
    return refs;
}

void TQsoSelection::ClearMarks() {
    TSelectionFileUse use;
    if (use.Open) QsoSelectionFile->Erase();
    DbShellStatus = 0;
}

bool TQsoSelection::CopyCurrent() {
    // The access layer raises the count and rewrites the label record after an add.
    return CopyQsoToWorkLogbook(2, true);
}

int32_t TQsoSelection::CopyMarked() {
    TDbFile* file = LabelQsoFile(1);
    if (file == nullptr) return 0;
    int32_t added = 0;
    // MarkedRefs returns a finished list, so the selection file is not being walked while QSOs are
    // copied. A reference that can no longer be read is passed over.
    for (int32_t ref : MarkedRefs()) {
        file->ReadByRef(ref);
        if (DbShellStatus == 0 && CopyCurrent()) ++added;
    }
    // Clears all marks, including those of QSOs that were not added.
    ClearMarks();
    return added;
}

bool TQsoSelection::RemoveCurrentWork() {
    TDbFile* work = LabelQsoFile(2);
    if (work == nullptr) return false;
    work->DeleteRecord(0);
    if (DbShellStatus != 0) return false;
    // An add has its count raised by the access layer, but a delete must lower it here. The test
    // keeps the count from going below 0.
    const int32_t count = LabelRecordInt32(LabelWorkCountOffset);
    if (count > 0) SetLabelRecordInt32(LabelWorkCountOffset, count - 1);
    WriteCurrentLabelRecord();
    return true;
}

void TQsoSelection::EmptyWork() {
    if (TDbFile* work = LabelQsoFile(2)) work->Erase();
    SetLabelRecordInt32(LabelWorkCountOffset, 0);
    WriteCurrentLabelRecord();
    DbShellStatus = 0;
}

int32_t TQsoSelection::CopyByCriteria(uint16_t keyNr, const TConditionList& onlyIf,
                                      const TConditionList& notIf,
                                      const std::function<bool(const std::string& date)>& step) {
    TDbFile* file = LabelQsoFile(1);
    if (file == nullptr) return 0;
    int32_t added = 0;
    const auto key = static_cast<uint8_t>(keyNr);
    // Walks the whole logbook in key order until it ends, step stops it or a reread fails; QSOs
    // copied up to then stay in the work logbook.
    for (bool ok = FirstQsoByKey(2, key, 1); ok; ok = NextQsoByKey(2, key, 1)) {
        if (step) {
            uint8_t dateFlag = 0;
            int32_t day = 0;
            std::string date;
            ReadQsoFieldText(2, 1, "", 1, dateFlag, day, nullptr, date);
            // step runs before the criteria, so it also sees QSOs that are not copied. When it
            // returns false, the QSO at hand is not copied either.
            if (!step(date)) break;
        }
        if (!QsoPassesCriteria(onlyIf, notIf)) continue;
        // The copy leaves the work logbook's buffer; the logbook walk goes on from its own record.
        const int32_t ref = file->CurrentRef();
        if (CopyCurrent()) ++added;
        file->ReadByRef(ref);
        // Without its own record back as the current one, the walk has no position to go on from,
        // so it ends here.
        if (DbShellStatus != 0) break;
    }
    DbShellStatus = 0;
    return added;
}
