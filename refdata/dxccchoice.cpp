/*
 * Settles which entity a shared prefix stands for. The work goes through one shared record,
 * PrefixBuffer, with DbShellStatus telling how the last read went. The hook takes the prefix from
 * that record and passes it on to be settled by the QSO's own DXCC prefix, by the default record
 * or by the operator. Listing the entries and taking one use the same walk along key 3, so a
 * number names the same record in both. A confirmed pick must still stand in PrefixBuffer when the
 * exception for the call is made from it.
 */
#include "refdata/dxccchoice.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/prefixdate.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "refdata/prefauswahl.h"

#include <cstring>

namespace {

// Strips blanks but not tabs. For "  DL1 " begin is 2 and the last character is at 4, so 4 - 2 + 1
// = 3 characters stay.
std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The date lookups read other records and find their way back by key 3 alone, which lands on the
// first of two records with the same prefix and variant: the walks return to the exact record.
template <typename TLookup> void KeepKey3Position(TLookup lookup) {
    TDbFilePosition position;
    PrefixFile->SavePosition(3, position);
    lookup();
    PrefixFile->RestorePosition(position, DmStay);
}

// Steps key 3 from variant "1" on over the prefix's records; visit returns false to stop.
template <typename TVisit> void WalkChoices(const std::string& prefix, TVisit visit) {
    // Key 3 is the prefix padded to six plus a variant of three. For "UA" the search starts at "UA
    // 1  ", past variant "-", because '-' sorts below '1'.
    PrefixFile->ReadSearch(3, PadStr(prefix, 6) + "1  ");
    for (int number = 1; DbShellStatus == 0 && number <= MaxDxccChoices; ++number) {
        // A search lands on the next key present, which may belong to another prefix; that ends
        // the walk.
        if (GetShortStr(PrefixBuffer->Prefix, 6) != prefix) return;
        if (!visit(number)) return;
        PrefixFile->ReadNext(3);
    }
}

} // namespace

bool AcceptQsoDxccPrefix(const std::string& prefix, const std::string& dxccPrefix, TDayNumber qsoDate) {
    if (dxccPrefix.empty()) return false;
    PrefixFile->ReadFind(2, PadStr(dxccPrefix, 6) + PadStr(prefix, 6));
    if (DbShellStatus == 0) return true;
    const std::string padded = PadStr(prefix, 6);
    // No direct hit by key 2: go through the prefix's records, variant "-" included, and compare
    // the entity that each stands for at the QSO date.
    PrefixFile->ReadSearch(3, padded);
    while (DbShellStatus == 0 && PadStr(GetShortStr(PrefixBuffer->Prefix, 6), 6) == padded) {
        std::string valid;
        KeepKey3Position([&] { DxccPrefixForDate(qsoDate, valid); });
        if (DbShellStatus != 0) return false;
        if (valid == dxccPrefix) return true;
        PrefixFile->ReadNext(3);
    }
    return false;
}

void TakeDefaultPrefixRecord(const std::string& prefix) {
    const std::string padded = PadStr(prefix, 6);
    PrefixFile->ReadFind(3, padded + "-  ");
    if (DbShellStatus == 0) return;
    PrefixFile->ReadFind(3, padded + "1  ");
    if (DbShellStatus == 0) return;
    PrefixFile->ReadSearch(3, padded);
}

std::vector<TDxccChoice> ReadDxccChoices(const std::string& prefix, TDayNumber qsoDate) {
    std::vector<TDxccChoice> choices;
    WalkChoices(prefix, [&](int number) {
        // A copy, because the date lookup reads other records through PrefixBuffer.
        TPrefixRecord entry = *PrefixBuffer;
        KeepKey3Position([&] { DxccEntryForDate(entry, qsoDate); });
        if (DbShellStatus != 0) return false;
        TDxccChoice c;
        c.Number = number;
        c.DxccPrefix = GetShortStr(entry.DxccPrefix, 6);
        c.Country = GetShortStr(entry.CountryName, 30);
        c.CqZone = GetShortStr(entry.CqZone, 2);
        c.ItuZone = GetShortStr(entry.ItuZone, 2);
        c.Remark = GetShortStr(entry.Note, 24);
        // An entry outside its validity is still offered, but marked. Both end days count as
        // valid, ValidUntil 0 means no end, and qsoDate 0 marks nothing. With ValidUntil 100, day
        // 100 stays plain and day 101 is marked.
        if ((entry.ValidUntil > 0 && entry.ValidUntil < qsoDate) ||
            (qsoDate > 0 && qsoDate < entry.ValidFrom))
            c.Remark = (c.Remark + "  (deleted)").substr(0, 50);
        choices.push_back(c);
        return true;
    });
    return choices;
}

bool TakeDxccChoice(const std::string& prefix, int number, TDayNumber qsoDate) {
    bool taken = false;
    WalkChoices(prefix, [&](int n) {
        if (n != number) return true;
        TPrefixRecord entry = *PrefixBuffer;
        // The dated entry goes into the buffer last, so that neither the lookup nor the return to
        // the position can overwrite it. The buffer may then differ from the record stored in the
        // file.
        KeepKey3Position([&] { DxccEntryForDate(entry, qsoDate); });
        *PrefixBuffer = entry;
        taken = true;
        return false;
    });
    return taken;
}

void StoreDxccException(const std::string& rawCall) {
    const std::string call = Trim(rawCall);
    // Shorter calls are prefixes; a longer one would be cut to a key that names another call.
    if (call.size() <= 3 || call.size() > 6) return;
    if (!OpenOwnPrefixFile()) return;
    OwnPrefixFile->ReadFind(1, PadStr(call, 6));
    // An exception already kept for the call stays as it is.
    if (DbShellStatus != 0) {
        const TPrefixRecord chosen = *PrefixBuffer;
        OwnPrefixFile->ClearRecord();
        *OwnPrefixBuffer = chosen;
        // The entity data of the chosen record are kept, but filed under the whole call.
        PutShortStr(OwnPrefixBuffer->Prefix, 6, call);
        OwnPrefixBuffer->PrefixFlag = 0;
        OwnPrefixFile->AddRecord();
    }
    CloseOwnPrefixFile();
}

void PlaceDxccChoiceForm(TPrefAuswahl& form) {
    const TProjectRecord& project = ProjectRecord();
    const int32_t left = project.AmbiguousPrefixPosition[0];
    const int32_t top = project.AmbiguousPrefixPosition[1];
    if (left <= 0) return;
    // With another position setting the form would place itself when shown and lose these bounds.
    form.SetPosition(poDesigned);
    form.SetBounds(left, top, form.Width(), form.Height());
}

void StoreDxccChoiceFormPosition(const TPrefAuswahl& form) {
    TProjectRecord& project = ProjectRecord();
    project.AmbiguousPrefixPosition[0] = form.Left();
    project.AmbiguousPrefixPosition[1] = form.Top();
    // Only the current logbook's own record, never one another list has just read.
    if (CurrentProject != nullptr && CurrentProject->ProjectNumber == CurrentLogbookNumber)
        WriteCurrentProject();
}

bool AskDxccForAmbiguousPrefix(const std::string& prefix, const std::string& call, const std::string& name,
                               const std::string& qth, const std::string& dxccPrefix, TDayNumber qsoDate) {
    // Comes before the test of the option, so a QSO whose DXCC prefix fits is accepted without a
    // window.
    if (AcceptQsoDxccPrefix(prefix, dxccPrefix, qsoDate)) return true;
    if (!AskForAmbiguousDxcc) {
        TakeDefaultPrefixRecord(prefix);
        return false;
    }
    int result = 0;
    {
        TPrefAuswahl form(prefix, call, name, qth, qsoDate);
        PlaceDxccChoiceForm(form);
        result = form.ShowModal();
        StoreDxccChoiceFormPosition(form);
    }
    if (result != mrOk) {
        // The searches above have left some record in the buffer; the caller must not take it for
        // a choice.
        PrefixFile->ClearRecord();
        return false;
    }
    StoreDxccException(call);
    return true;
}

namespace {

int AskHook(int, const std::string& call, const std::string& name, const std::string& dxccPrefix,
            const std::string& qth, int32_t dayNumber) {
    // Read first, because the question moves PrefixBuffer. The hook gets dxccPrefix before qth,
    // the call below wants them the other way round; both are strings, so the compiler would not
    // notice a swap.
    const std::string prefix = GetShortStr(PrefixBuffer->Prefix, 6);
    return AskDxccForAmbiguousPrefix(prefix, call, name, qth, dxccPrefix, dayNumber) ? 1 : 0;
}

} // namespace

void InstallDxccChoice() {
    AskDxccForAmbiguousPrefixHook = AskHook;
}
