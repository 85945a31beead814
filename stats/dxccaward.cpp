/*
 * Builds and shows a list of logbook QSOs picked for DXCC awards. The set-up bits in the project
 * record decide which passes a rebuild makes over the logbook. Each pass looks for confirmed QSOs
 * whose entity, band or mode has no entry yet, offers them through a callback and stores the
 * chosen one. The remaining functions number, summarise and count the stored entries and format
 * them as text rows and box cells. Nearly everything works through shared state: the one record
 * buffer of the award file, the logbook's current QSO and DbShellStatus, so a read or search in
 * one function moves what its caller sees.
 */
#include "stats/dxccaward.h"

#include "core/messages.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <cstring>
#include <map>
#include <set>

namespace {

constexpr const char* FiveBands = "bcegi"; // 80, 40, 20, 15, 10 m

bool IsFiveBand(char band) {
    return band != 0 && std::string(FiveBands).find(band) != std::string::npos;
}

std::string Text(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

// The band of the current logbook QSO: its frequency's, or, where the frequency lies outside every
// band of the table (70 cm at 445 MHz), the band the logbook keeps for it.
char QsoBandCode(const std::string& frequency) {
    const char band = LogFrequencyToBandCode(StrToReal(frequency));
    if (band != ' ') return band;
    std::string kept;
    GetQsoField(1, 15, 1, kept);
    // Without a frequency band and a kept band the result is a blank, which fails the 'a' to 'k'
    // tests later and so can only count for Mixed.
    return kept.empty() ? band : kept[0];
}

} // namespace

// ---- set-up ----

void TDxccAwardSetupFlags::SetBit(int byteOffset, int bit, bool on) {
    // Offsets are positions in the project record, and Bytes starts at 4829, so offset 4832 is
    // Bytes[3].
    uint8_t& b = Bytes[static_cast<size_t>(byteOffset - 4829)];
    if (on)
        b = static_cast<uint8_t>(b | (1u << bit));
    else
        b = static_cast<uint8_t>(b & ~(1u << bit));
}

// Returns a copy of the set-up bytes, so a rebuild works with one fixed set of flags. Without an
// open project the flags keep their default state.
TDxccAwardSetupFlags ReadDxccAwardSetup() {
    TDxccAwardSetupFlags flags;
    if (CurrentProject == nullptr) return flags;
    const auto* bytes = reinterpret_cast<const uint8_t*>(CurrentProject);
    for (size_t i = 0; i < flags.Bytes.size(); ++i)
        flags.Bytes[i] = bytes[DxccAwardSetupOffset + i];
    return flags;
}

// Puts the bytes back at the same offset of the project record in memory and then has that record
// written. The copy has to come first, or the old flags would be saved.
void WriteDxccAwardSetup(const TDxccAwardSetupFlags& flags) {
    if (CurrentProject == nullptr) return;
    auto* bytes = reinterpret_cast<uint8_t*>(CurrentProject);
    for (size_t i = 0; i < flags.Bytes.size(); ++i)
        bytes[DxccAwardSetupOffset + i] = flags.Bytes[i];
    WriteCurrentProject();
}

// ---- categories ----

std::string DxccAwardStatusText(TDxccAwardCategory category) {
    static const char* const names[13] = {nullptr,    "160 m DXCC", "80 m DXCC",   "40 m DXCC", "10 m DXCC",
                                          "6 m DXCC", "2 m DXCC",   "Phone DXCC",  "CW DXCC",   "RTTY DXCC",
                                          "SAT DXCC", "Mixed DXCC", "5BDXCC Mixed"};
    if (category < 0 || category > 12) return {};
    // The split pass must return before names is read: its slot 0 is null, and a std::string
    // cannot be built from null. The literals are broken after \xDC and \xFC because a hex escape
    // takes every hex digit that follows, and the b, e and f of the words would be swallowed.
    if (category == AwardSplit)
        return LangStr("\xDC"
                       "berpr\xFC"
                       "fe Daten (Aufsplittung)...",
                       "Check data (split data)...");
    const std::string name = names[category];
    return LangStr("\xDC"
                   "berpr\xFC"
                   "fe Daten (" +
                       name + ")...",
                   "Check data (" + name + ")...");
}

// Lists the passes from narrow to wide. An entry added by an early pass also satisfies the later
// ones: a split entry for 80 m CW makes the 80 m, CW and Mixed passes find the entity present and
// ask nothing. Another order would ask for, and store, more entries than needed.
std::vector<TDxccAwardCategory> DxccAwardPasses(const TDxccAwardSetupFlags& f) {
    std::vector<TDxccAwardCategory> passes;
    // Bytes 0 to 2 hold the split bands and modes, so one ticked box there is enough to run the
    // split pass.
    if (f.Bytes[0] != 0 || f.Bytes[1] != 0 || f.Bytes[2] != 0 || AwardSplitForced(f)) passes.push_back(0);
    // Bits 5, 6 and 7 of byte 4832 give categories 1, 2 and 3; the next loop goes on with bits 0
    // to 2 of byte 4833 for categories 4, 5 and 6.
    for (int i = 0; i < 3; ++i)
        if (f.Bit(4832, 5 + i)) passes.push_back(1 + i);
    for (int i = 0; i < 3; ++i)
        if (f.Bit(4833, i)) passes.push_back(4 + i);
    if (f.Bit(4833, 4)) passes.push_back(12);
    for (int i = 0; i < 4; ++i)
        if (f.Bit(4832, 1 + i)) passes.push_back(7 + i);
    if (f.Bit(4832, 0)) passes.push_back(11);
    return passes;
}

// Eleven bands are spread over two bytes: 'a' to 'h' fill byte 4829 and 'i' to 'k' the low bits of
// 4830, so 'j' is bit 1 of 4830. Band 'l' and a blank have no bit and are refused.
bool SplitBandEnabled(const TDxccAwardSetupFlags& f, char band) {
    if (band >= 'a' && band <= 'h') return f.Bit(4829, band - 'a');
    if (band >= 'i' && band <= 'k') return f.Bit(4830, band - 'i');
    return false;
}

// Groups '1' to '4' map to bits 0 to 3, and '9', the group outside those four, to bit 4.
bool SplitModeEnabled(const TDxccAwardSetupFlags& f, char group) {
    switch (group) {
    case '1':
    case '2':
    case '3':
    case '4':
        return f.Bit(4831, group - '1');
    case '9':
        return f.Bit(4831, 4);
    default:
        return false;
    }
}

// True when an award tied to bands and one tied to modes are both wanted, since then band and mode
// have to be tracked together. Bits 5 and 6 of byte 4833 stand in both lists, so either one alone
// forces the split.
bool AwardSplitForced(const TDxccAwardSetupFlags& f) {
    const bool bandType = f.Bit(4832, 5) || f.Bit(4832, 6) || f.Bit(4832, 7) || f.Bit(4833, 0) ||
                          f.Bit(4833, 1) || f.Bit(4833, 2) || f.Bit(4833, 4) || f.Bit(4833, 5) ||
                          f.Bit(4833, 6);
    const bool modeType = f.Bit(4832, 1) || f.Bit(4832, 2) || f.Bit(4832, 3) || f.Bit(4832, 4) ||
                          f.Bit(4833, 5) || f.Bit(4833, 6);
    return bandType && modeType;
}

// Decides from the flags, band and mode group alone whether a QSO can serve a category; whether
// the award file already covers it is tested separately by EntryExists.
bool QsoQualifiesForAwardCategory(const TDxccAwardSetupFlags& f, TDxccAwardCategory category, char band,
                                  char group) {
    switch (category) {
    case 0:
        // Three ways in: band and group both ticked for the split, or one of the two five-band
        // flags with its own mode group. The five-band cases hold even if the split boxes are
        // empty.
        return (SplitBandEnabled(f, band) && SplitModeEnabled(f, group)) ||
               (f.Bit(4833, 5) && IsFiveBand(band) && group == '2') ||
               (f.Bit(4833, 6) && IsFiveBand(band) && group == '1');
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        // The string is indexed by category: category 4 gives 'i', the 10 m band. Bands 'd' to 'h'
        // have no category of their own.
        return band == "abcijk"[category - 1];
    case 7:
    case 8:
    case 9:
    case 10:
        // Category 7 gives group '1' and category 10 gives group '4'.
        return group == static_cast<char>('1' + category - 7);
    case 11:
        return true;
    case 12:
        return f.Bit(4833, 4) && IsFiveBand(band);
    default:
        return false;
    }
}

// Looks for an entry that already covers the category. It moves the award file's position,
// overwrites its buffer and leaves its own result in DbShellStatus, so callers must not rely on
// these across the call.
bool AwardEntryExists(TDxccAwardCategory category, const std::string& dxcc, char band, char group) {
    if (DxccAwardFile == nullptr) return false;
    const std::string p = PadStr(dxcc, 6);
    // A reference into the file's buffer, so after each search below it shows the record just
    // found.
    const TDxccAwardRecord& r = *DxccAwardBuffer;
    if (category == 0) {
        // The split category has the full key of entity, band and group, so the status alone
        // answers. The searches further down use only the front part of a key and can stop on a
        // neighbouring record, which is why they compare the fields again.
        DxccAwardFile->ReadFind(1, p + band + group);
        return DbShellStatus == 0;
    }
    if (category >= 7 && category <= 10) {
        // Key 3 sorts the mode group directly after the entity; with key 1 the band would come in
        // between and the group could not be searched for.
        DxccAwardFile->ReadSearch(3, p + group);
        return DbShellStatus == 0 && Text(r.DxccPrefix, 6) == dxcc && r.ModeGroup == group;
    }
    if (category == 11) {
        DxccAwardFile->ReadSearch(1, p);
        return DbShellStatus == 0 && Text(r.DxccPrefix, 6) == dxcc;
    }
    DxccAwardFile->ReadSearch(1, p + band);
    return DbShellStatus == 0 && Text(r.DxccPrefix, 6) == dxcc && r.Band == band;
}

// The number chosen here is the kind that AwardChoiceScope expects: 8 fixes band and mode, 9 the
// band, 10 neither and 11 the mode. The five-band category 12 falls to 9.
int AwardChoiceListKind(TDxccAwardCategory category) {
    if (category == 0) return 8;
    if (category >= 7 && category <= 10) return 11;
    if (category == 11) return 10;
    return 9;
}

// ---- the choice list's scope ----

std::string AwardModeGroupText(char group) {
    switch (group) {
    case '1':
        return "PHONE";
    case '2':
        return "CW";
    case '3':
        return "RTTY";
    case '4':
        return "SAT";
    default:
        return "MIXED";
    }
}

// Takes its values from the logbook's current QSO, so that must still be the QSO under test when
// this is called.
TAwardChoiceScope AwardChoiceScope(int kind) {
    std::string dxcc, frequency, mode;
    GetQsoField(1, 3, 1, dxcc);
    GetQsoField(1, 18, 1, frequency);
    GetQsoField(1, 16, 1, mode);
    const char band = QsoBandCode(frequency);
    const char group = ModeClassToAwardGroup(mode, true);
    TAwardChoiceScope scope;
    // Cutting to six before padding keeps the characters appended next at a fixed place in the
    // key.
    const std::string p = PadStr(dxcc.substr(0, 6), 6);
    scope.KeyPrefix = p + "J";
    // Kind 11 needs the sort in which the mode group follows the 'J' directly. The other kinds use
    // the one with the band first.
    scope.SortChoice = kind == 11 ? 8192 : 4096;
    // For entity DL on band 'b' with group '2' the prefix becomes "DL    Jb2" for kind 8, "DL
    // Jb" for kind 9, "DL    J" for kind 10 and "DL    J2" for kind 11.
    if (kind == 8) scope.KeyPrefix += std::string(1, band) + group;
    if (kind == 9) scope.KeyPrefix += band;
    if (kind == 11) scope.KeyPrefix += group;
    const std::string modePart = kind == 9 || kind == 10 ? "MIXED" : AwardModeGroupText(group);
    const std::string bandPart = kind == 10 || kind == 11 ? "all bands" : BandCodeToText(band, false);
    scope.Caption = p + " " + modePart + "  " + bandPart;
    return scope;
}

// Collects the reference keys of the QSOs whose sort key begins with the scope's prefix, in key
// order. Without a file or a matching key the list is empty.
std::vector<std::string> AwardChoiceListQsos(const TAwardChoiceScope& scope) {
    std::vector<std::string> keys;
    TDbFile* file = QsoFileHandle(1, 1);
    const uint16_t keyNr = KeyNumberForSort(1, scope.SortChoice, 1);
    if (file == nullptr || keyNr == 0) return keys;
    // The search below moves the current QSO, so its reference is kept here and used at the end to
    // go back.
    std::string saved;
    QsoRefKey(1, 1, saved);
    file->ReadSearch(keyNr, scope.KeyPrefix);
    while (DbShellStatus == 0) {
        std::string key;
        file->BuildKey(keyNr, key);
        // Equal prefixes lie together in key order, so the first key that differs ends the walk.
        if (key.compare(0, scope.KeyPrefix.size(), scope.KeyPrefix) != 0) break;
        std::string ref;
        QsoRefKey(1, 1, ref);
        keys.push_back(ref);
        file->ReadNext(keyNr);
    }
    if (!saved.empty()) FindQsoByRefKey(1, 1, saved);
    return keys;
}

// ---- the rebuild ----

void TDxccAwardRebuild::Run() {
    // A set FAbort makes each remaining pass return at once, so it has to be cleared before the
    // passes start.
    FAbort = false;
    FFlags = ReadDxccAwardSetup();
    if (DxccAwardFile == nullptr) return;
    // Entries without band or mode group are remains of older versions.
    DxccAwardFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const TDxccAwardRecord& r = *DxccAwardBuffer;
        if (r.ModeGroup == '0' || r.Band == '0') {
            std::string key;
            // The key is taken before the record goes. Searching for it afterwards lands on the
            // successor, and continue then tests that one without a ReadNext, which would skip it.
            DxccAwardFile->BuildKey(1, key);
            DxccAwardFile->DeleteRecord(0);
            // If the deletion failed, the search would find the same record again and the loop
            // would never end.
            if (DbShellStatus != 0) break;
            DxccAwardFile->ReadSearch(1, key);
            continue;
        }
        DxccAwardFile->ReadNext(1);
    }
    // The passes look entities up in the prefix file, so it stays open around them. If it cannot
    // be opened, the run ends with just the clean-up above done.
    if (!OpenPrefixFile()) return;
    for (TDxccAwardCategory category : DxccAwardPasses(FFlags))
        ScanLogForAwardCategory(category);
    ClosePrefixFile();
}

// Walks the logbook once for a category. The first pass reads the QSOs from the file and keeps
// their key facts in FQsos; once that list is known to be complete, later passes run over it and
// position the logbook only for QSOs that are offered.
void TDxccAwardRebuild::ScanLogForAwardCategory(TDxccAwardCategory category) {
    if (FAbort) return;
    const std::string status = DxccAwardStatusText(category);
    if (FIo.ShowStatus) FIo.ShowStatus(status);
    const TDayNumber today = TodayDayNumber();
    const bool withDeleted = FFlags.Bit(4834, 1);
    constexpr uint32_t DxccSort = 1u << 4;
    // While the list is incomplete, each pass empties it and reads the logbook from the start
    // again.
    const bool fromMemory = FQsosComplete;
    TDbFile* log = QsoFileHandle(1, 1);
    size_t next = 0;
    bool more = false;
    if (fromMemory) {
        more = !FQsos.empty();
    } else {
        FQsos.clear();
        FirstQsoBySort(1, DxccSort, 1);
        more = DbShellStatus == 0;
    }
    FExisting.clear();
    bool ended = false; // the walk stopped before the end of the logbook
    while (more && !FAbort) {
        if (!fromMemory) {
            TAwardQso read;
            std::string qsl, frequency, mode;
            GetQsoField(1, 12, 1, qsl);
            GetQsoField(1, 2, 1, read.Call);
            GetQsoField(1, 3, 1, read.Dxcc);
            GetQsoField(1, 18, 1, frequency);
            GetQsoField(1, 16, 1, mode);
            read.Band = QsoBandCode(frequency);
            read.Group = ModeClassToAwardGroup(mode, true);
            // Confirmed takes both a QSL field beginning with 'J' or 'Y' and the 0x80 flag of the
            // callsign.
            read.Confirmed = !qsl.empty() && (qsl[0] == 'J' || qsl[0] == 'Y') &&
                             (GetCallsignSuffixFlag(read.Call) & 0x80) != 0;
            // Unconfirmed QSOs are dropped before a reference is used, so the key is not built for
            // them.
            if (read.Confirmed) QsoRefKey(1, 1, read.Ref);
            FQsos.push_back(std::move(read));
        }
        // A reference, not a copy, so the entity looked up below stays with the kept QSO for later
        // passes.
        TAwardQso& q = fromMemory ? FQsos[next] : FQsos.back();
        bool take = q.Confirmed;
        // Band 'l' and an unknown band can count for Mixed alone.
        if (take && category != AwardMixed) take = q.Band >= 'a' && q.Band <= 'k';
        // Every pass, Mixed too, needs the entity in the prefix tables: an entry needs its country.
        if (take && !q.Dxcc.empty()) {
            if (q.Entity == nullptr) q.Entity = Entity(q.Dxcc);
            // AddChosenEntry later takes the country name and deletion date from FPrefix, so it
            // must be set before a QSO is offered.
            FPrefix = q.Entity->second;
            take = q.Entity->first;
        } else {
            take = false;
        }
        // An entity valid until today still counts; it is treated as deleted from the next day on.
        // A date of zero or less means no end.
        if (take && !withDeleted) take = !(FPrefix.ValidUntil > 0 && FPrefix.ValidUntil < today);
        if (take) {
            const std::string dxcc = q.Dxcc.substr(0, 6);
            const char band = q.Band;
            const char group = q.Group;
            if (FIo.ShowStatus)
                FIo.ShowStatus(status + ":  " + q.Call.substr(0, 14) + "  " + BandCodeToText(band, false));
            // The flags are tested first, so the award file is searched only for QSOs that could
            // fill a gap.
            if (QsoQualifiesForAwardCategory(FFlags, category, band, group) &&
                !EntryExists(category, dxcc, band, group)) {
                const std::string ref = q.Ref;
                // The choice list starts from the QSO under test.
                if (fromMemory && !FindQsoByRefKey(1, 1, ref)) {
                    ended = true;
                    break;
                }
                // The answer 0 stores an entry, 2 stops the whole rebuild and other values pass
                // on. Without a callback the answer is 1, and nothing is added.
                const int result = FIo.Choose ? FIo.Choose(AwardChoiceListKind(category)) : 1;
                // Must come before the logbook is moved back: the callback may have left another
                // QSO current, and that is the one to store.
                if (result == 0) AddChosenEntry();
                // Returns to the QSO under test, since NextQsoBySort goes on from the current one.
                // This happens before the abort test, so a stopped rebuild also leaves the logbook
                // there.
                FindQsoByRefKey(1, 1, ref);
                if (result == 2) {
                    FAbort = true;
                    break;
                }
                if (DbShellStatus != 0) {
                    ended = true;
                    break;
                }
            }
        }
        if (fromMemory) {
            more = ++next < FQsos.size();
        } else {
            NextQsoBySort(1, DxccSort, 1);
            more = DbShellStatus == 0;
        }
    }
    // Only a walk that met every QSO of the logbook may stand in for the next passes' walks.
    if (!fromMemory)
        FQsosComplete = !ended && !FAbort && log != nullptr &&
                        static_cast<int64_t>(FQsos.size()) == static_cast<int64_t>(log->RecordCount());
    if (FIo.HideStatus) FIo.HideStatus();
}

// The pair's first says whether the prefix tables know the entity. Unknown ones are kept as well,
// so a failed lookup is not repeated. Callers hold on to the returned pointer, so the map's
// elements must stay in place while it grows.
const std::pair<bool, TPrefixRecord>* TDxccAwardRebuild::Entity(const std::string& dxcc) {
    // The prefix tables do not change during a rebuild, and the walk meets each entity's QSOs in a row.
    auto it = FEntities.find(dxcc);
    if (it == FEntities.end()) {
        TPrefixRecord found{};
        const bool known = FindPrefixEntry(dxcc, &found) == 0;
        it = FEntities.emplace(dxcc, std::make_pair(known, found)).first;
    }
    return &it->second;
}

bool TDxccAwardRebuild::EntryExists(TDxccAwardCategory category, const std::string& dxcc, char band,
                                    char group) {
    // The award file changes only by the entries this rebuild adds, which clear the answers kept.
    char scope = 'S';
    // Whatever the category ignores is set to zero, so that passes asking the same question share
    // one answer. For DL on band 'b', categories 2 and 12 both use scope 'B', band 'b' and group
    // 0. The zeros reach AwardEntryExists too, which does not look at those values for these
    // categories.
    if (category >= 7 && category <= 10) {
        scope = 'M';
        band = 0;
    } else if (category == 11) {
        scope = 'X';
        band = group = 0;
    } else if (category != 0) {
        scope = 'B';
        group = 0;
    }
    std::string key;
    key.reserve(dxcc.size() + 4);
    key += scope;
    key += band;
    key += group;
    key += dxcc;
    const auto found = FExisting.find(key);
    if (found != FExisting.end()) return found->second;
    const bool exists = AwardEntryExists(category, dxcc, band, group);
    FExisting.emplace(std::move(key), exists);
    return exists;
}

// Stores the logbook's current QSO as an award entry. The country name and deletion date come from
// FPrefix, which belongs to the QSO under test; the two fit together because AwardChoiceScope
// keeps the choice to one entity.
void TDxccAwardRebuild::AddChosenEntry() {
    std::string mode, dxcc, call, date, time, frequency, special, remarks;
    GetQsoField(1, 16, 1, mode);
    GetQsoField(1, 3, 1, dxcc);
    GetQsoField(1, 2, 1, call);
    GetQsoField(1, 1, 1, date);
    GetQsoField(1, 44, 1, time);
    GetQsoField(1, 18, 1, frequency);
    GetQsoField(1, 38, 1, special);
    GetQsoField(1, 29, 1, remarks);
    // Clearing first keeps the running number and the application and endorsement dates of the
    // record last read out of the new one.
    DxccAwardFile->ClearRecord();
    TDxccAwardRecord& r = *DxccAwardBuffer;
    r.ModeGroup = ModeClassToAwardGroup(mode, true);
    PutShortStr(r.DxccPrefix, 6, dxcc.substr(0, 6));
    PutShortStr(r.Callsign, 14, call.substr(0, 14));
    r.QsoDate = ParseDayNumber("dd.mm.yyyy", date);
    r.QsoTime = ParseTimeSeconds("hh:mm:ss", time);
    PutShortStr(r.CountryName, 30, GetShortStr(FPrefix.CountryName, 30));
    r.DeletionDate = FPrefix.ValidUntil;
    r.Band = QsoBandCode(frequency);
    r.ModeClass = LogModeToModeClass(mode);
    PutShortStr(r.Special, 10, special.substr(0, 10));
    PutShortStr(r.Remarks, 25, remarks.substr(0, 25));
    DxccAwardFile->AddRecord();
    // Kept "missing" answers may now be wrong; with them the same gap would be offered again for
    // the entity's next QSO.
    FExisting.clear();
}

void RebuildDxccAward(const TDxccAwardRebuildIo& io) {
    TDxccAwardRebuild rebuild(io);
    rebuild.Run();
}

// Numbers the entries from 1 in the order of key 1, that is entity, band, mode. The number is not
// part of that key, so the update does not disturb the walk.
void RenumberDxccAward() {
    if (DxccAwardFile == nullptr) return;
    int32_t n = 0;
    DxccAwardFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        DxccAwardBuffer->RunningNumber = ++n;
        DxccAwardFile->UpdateRecord();
        if (DbShellStatus != 0) break;
        DxccAwardFile->ReadNext(1);
    }
}

// ---- states and the summary ----

char AwardEntryState(const TDxccAwardRecord& r, TDayNumber today) {
    // The endorsement is tested first, so an entry with both dates shows 'c'. A date in the future
    // does not count yet: an application dated tomorrow still gives '+'.
    if (r.EndorsementDate > 0 && r.EndorsementDate <= today) return 'c';
    if (r.ApplicationDate > 0 && r.ApplicationDate <= today) return 'x';
    return '+';
}

bool AwardEntityDeleted(const TDxccAwardRecord& r, TDayNumber today) {
    return r.DeletionDate > 0 && r.DeletionDate < today;
}

namespace {

// Orders the states for RaiseState. A blank column ranks 0, so the first real state replaces it,
// and a 'c' is never lowered again.
int StateRank(char state) {
    switch (state) {
    case 'c':
        return 3;
    case 'x':
        return 2;
    case '+':
        return 1;
    default:
        return 0;
    }
}

void RaiseState(char& slot, char state) {
    if (StateRank(state) > StateRank(slot)) slot = state;
}

} // namespace

// Condenses the award file into one line per entity in the temporary file, which is emptied first.
// It depends on key 1 keeping an entity's entries together: a line is written when the entity
// changes.
void BuildDxccAwardSummary(TDayNumber today) {
    if (DxccAwardTempFile == nullptr || DxccAwardFile == nullptr) return;
    DxccAwardTempFile->Erase();
    DbShellStatus = 0;
    TDxccAwardSummaryRecord line{};
    std::string current;
    bool pending = false;
    auto flush = [&] {
        // Nothing is pending at the first entity or in an empty award file, so no blank line is
        // written.
        if (!pending) return;
        *DxccAwardTempBuffer = line;
        DxccAwardTempFile->AddRecord();
        pending = false;
    };
    DxccAwardFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const TDxccAwardRecord r = *DxccAwardBuffer;
        const std::string dxcc = Text(r.DxccPrefix, 6);
        if (!pending || dxcc != current) {
            flush();
            line = TDxccAwardSummaryRecord{};
            PutShortStr(line.DxccPrefix, 6, dxcc);
            line.Deleted = AwardEntityDeleted(r, today) ? 'J' : 0;
            PutShortStr(line.CountryName, 30, Text(r.CountryName, 30));
            // Blanks the four mode states, the mixed state and the band states in one go, which
            // needs them to lie directly one after another from PhoneState on.
            std::memset(&line.PhoneState, ' ', 5 + sizeof line.BandStates);
            current = dxcc;
            pending = true;
        }
        // An entity's column shows the best state of its entries.
        const char state = AwardEntryState(r, today);
        // Group '2' raises the second of the four mode states. Entries of another group still
        // count for the mixed state and their band.
        if (r.ModeGroup >= '1' && r.ModeGroup <= '4')
            RaiseState((&line.PhoneState)[r.ModeGroup - '1'], state);
        RaiseState(line.MixedState, state);
        if (r.Band >= 'a' && r.Band <= 'k') RaiseState(line.BandStates[r.Band - 'a'], state);
        DxccAwardFile->ReadNext(1);
    }
    // No change of entity follows the last one, so its line is written here.
    flush();
}

namespace {
const char* const SummaryBandTitles[11] = {"160", "80", "40", "30", "20", "17", "15", "12", "10", "06", "02"};
}

// The title widths set the column widths of DxccAwardSummaryRow: the DXCC title takes seven
// characters, as does the blank plus six-character prefix there. Change both together.
std::string DxccAwardSummaryHeader() {
    std::string h = " ;  DXCC ;" + PadStr("Country", 22) + ";P ;C ;R ;S ;M    ";
    for (const char* t : SummaryBandTitles)
        h += std::string(";") + t;
    return h;
}

std::string DxccAwardSummaryRow(const TDxccAwardSummaryRecord& r) {
    std::string row = std::string(r.Deleted == 'J' ? "-" : " ") + ";" + " " +
                      PadStr(Text(r.DxccPrefix, 6), 6) + ";" +
                      PadStr(Text(r.CountryName, 30), 22).substr(0, 22) + ";";
    for (int i = 0; i < 4; ++i)
        row += std::string(1, (&r.PhoneState)[i]) + " ;";
    row += std::string(1, r.MixedState) + "    ";
    // Each state is padded to the length of its band title, three for "160" and two for the
    // others.
    for (int i = 0; i < 11; ++i)
        row += ";" +
               PadStr(std::string(1, r.BandStates[i]), static_cast<int>(std::strlen(SummaryBandTitles[i])));
    return row;
}

// Fills the count table. Rows 0 to 3 are the mode groups, 4 the entities overall, 8 entries
// without a mode group and 9 to 20 the bands 'a' to 'l'. Columns 0 and 1 count current and deleted
// entities, 28 and 29 those submitted, 30 and 31 those endorsed. Returns false with a zeroed table
// if there are no entries.
bool CountDxccAward(TDayNumber today, TDxccAwardCounts& counts) {
    for (auto& row : counts)
        row.fill(0);
    std::vector<TDxccAwardRecord> entries;
    if (DxccAwardFile != nullptr) {
        DxccAwardFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            entries.push_back(*DxccAwardBuffer);
            DxccAwardFile->ReadNext(1);
        }
    }
    if (entries.empty()) return false;
    // Lets an entity count once per band and mode, however many entries it has there. For band 'c'
    // and group '2' the cell is row 11, column 4.
    std::set<std::string> modeOnBand;
    struct TGroup {
        bool Current = false, Deleted = false, Submitted = false, Endorsed = false;
    };
    std::map<std::string, TGroup> byBand, byMode, byEntity;
    // Merges an entry into its group: a mark set by one entry stays, so one submitted entry makes
    // the whole entity count as submitted.
    auto note = [today](TGroup& g, const TDxccAwardRecord& r) {
        const bool deleted = AwardEntityDeleted(r, today);
        (deleted ? g.Deleted : g.Current) = true;
        if (r.ApplicationDate > 0 && r.ApplicationDate <= today) g.Submitted = true;
        if (r.EndorsementDate > 0 && r.EndorsementDate <= today) g.Endorsed = true;
    };
    for (const TDxccAwardRecord& r : entries) {
        const std::string p = PadStr(Text(r.DxccPrefix, 6), 6);
        if (r.Band >= 'a' && r.Band <= 'l') {
            if (r.ModeGroup >= '1' && r.ModeGroup <= '4' &&
                modeOnBand.insert(p + r.Band + r.ModeGroup).second)
                ++counts[static_cast<size_t>(9 + r.Band - 'a')][static_cast<size_t>(2 * (r.ModeGroup - '0'))];
            note(byBand[std::string(1, r.Band) + p], r);
        }
        const char g = r.ModeGroup >= '1' && r.ModeGroup <= '4' ? r.ModeGroup : '9';
        note(byMode[std::string(1, g) + p], r);
        note(byEntity[p], r);
    }
    // A group counts as deleted only if it has no current entry, and its submitted and endorsed
    // counts go to the matching column of the pair.
    auto add = [&counts](size_t row, const TGroup& g) {
        const bool deleted = !g.Current;
        ++counts[row][deleted ? 1 : 0];
        if (g.Submitted) ++counts[row][deleted ? 29 : 28];
        if (g.Endorsed) ++counts[row][deleted ? 31 : 30];
    };
    for (const auto& [key, g] : byBand)
        add(static_cast<size_t>(9 + key[0] - 'a'), g);
    for (const auto& [key, g] : byMode)
        add(key[0] == '9' ? 8 : static_cast<size_t>(key[0] - '1'), g);
    for (const auto& [key, g] : byEntity)
        add(4, g);
    return true;
}

// Turns the count table into text cells with column and row. Bands, groups and mode columns
// without entries are left out and the rest moves up.
std::vector<TDxccAwardBoxCell> DxccAwardBoxCells(const TDxccAwardCounts& counts) {
    std::vector<TDxccAwardBoxCell> cells;
    auto cell = [&cells](int column, int row, const std::string& text) {
        cells.push_back({column, row, text});
    };
    cell(8, 2, "Total");
    cell(18, 2, "Appl.");
    cell(25, 2, "ARRL");
    cell(12, 3, "del");
    cell(21, 3, "del");
    cell(25, 3, LangStr("best\xE4tigt", "endorsed"));
    static const char* const modeNames[4] = {"Phone", "CW", "RTTY", "SAT"};
    // -1 marks a mode that occurs on no band. Used ones take columns from 36 in steps of 6, so
    // with just CW and SAT they stand at 36 and 42.
    std::array<int, 4> modeColumn{-1, -1, -1, -1};
    int next = 36;
    for (int m = 0; m < 4; ++m) {
        bool any = false;
        for (size_t row = 9; row <= 20; ++row)
            any = any || counts[row][static_cast<size_t>(2 * (m + 1))] > 0;
        if (!any) continue;
        modeColumn[static_cast<size_t>(m)] = next;
        cell(next, 3, modeNames[m]);
        next += 6;
    }
    // Writes the counters shared by band and group rows. Deleted counts appear only above zero,
    // while the current ones are shown even as 0.
    auto counters = [&](int r, const std::array<int32_t, 32>& c, bool withEndorsedDeleted) {
        cell(8, r, FormatLongPicture("###", c[0]));
        if (c[1] > 0) cell(13, r, FormatLongPicture("##", c[1]));
        cell(18, r, FormatLongPicture("###", c[28]));
        if (c[29] > 0) cell(22, r, FormatLongPicture("##", c[29]));
        cell(25, r, FormatLongPicture("###", c[30]));
        if (withEndorsedDeleted && c[31] > 0) cell(29, r, FormatLongPicture("##", c[31]));
    };
    static const char* const bandNames[12] = {" 160 m", " 80 m", " 40 m", " 30 m", " 20 m", " 17 m",
                                              " 15 m",  " 12 m", " 10 m", "  6 m", "  2 m", " 70cm"};
    int r = 4;
    int32_t total = 0;
    for (size_t b = 0; b < 12; ++b) {
        const auto& c = counts[9 + b];
        if (c[0] == 0 && c[1] == 0) continue;
        cell(2, r, bandNames[b]);
        counters(r, c, true);
        for (int m = 0; m < 4; ++m) {
            const int32_t v = c[static_cast<size_t>(2 * (m + 1))];
            if (modeColumn[static_cast<size_t>(m)] >= 0 && v > 0)
                cell(modeColumn[static_cast<size_t>(m)], r, FormatLongPicture("###", v));
        }
        // Adds up the current entities of each band, so an entity held on three bands counts three
        // times.
        total += c[0];
        ++r;
    }
    cells.push_back({7, r, FormatLongPicture("####", total), true});
    r += 2;
    static const char* const groupNames[5] = {"Phone", "CW", "RTTY", "SAT", "Mixed"};
    for (size_t g = 0; g < 5; ++g) {
        const auto& c = counts[g];
        if (c[0] == 0 && c[1] == 0) continue;
        cell(2, r, groupNames[g]);
        // The Mixed row leaves out the endorsed count of deleted entities.
        counters(r, c, g != 4);
        ++r;
    }
    return cells;
}

// ---- the browser's rows ----

const std::array<const char*, 6> DxccAwardSortItems = {"DXCC - Band - Mode", "DXCC - Mode - Band",
                                                       "Band - DXCC - Mode", "Mode - DXCC - Band",
                                                       "Band - Mode - DXCC", "Mode - Band - DXCC"};
// Runs parallel to DxccAwardSortItems: the item at an index is sorted by the key at the same
// index, so "Mode - DXCC - Band" uses key 5. Reorder both or neither.
const std::array<uint16_t, 6> DxccAwardSortKeys = {1, 3, 4, 5, 6, 7};

std::string AwardBrowserModeText(char group) {
    switch (group) {
    case '1':
        return "Phone";
    case '2':
        return "CW";
    case '3':
        return "RTTY";
    case '4':
        return "SAT";
    default:
        return "Mixed";
    }
}

namespace {

enum TAwardColumn { ColNr, ColCall, ColDate, ColBand, ColMode, ColDxcc, ColCountry, ColAppl, ColEndorsed };

// Gives row and header the same column order, so the two cannot drift apart. Sorted columns come
// first for keys 4 to 7. The running number is shown by the default order alone, as
// RenumberDxccAward counts along key 1.
std::vector<TAwardColumn> AwardColumns(uint16_t keyNr) {
    switch (keyNr) {
    case 3:
        return {ColCall, ColDate, ColBand, ColMode, ColDxcc, ColCountry, ColAppl, ColEndorsed};
    case 4:
        return {ColBand, ColDxcc, ColCountry, ColMode, ColCall, ColDate, ColAppl, ColEndorsed};
    case 5:
        return {ColMode, ColDxcc, ColCountry, ColBand, ColCall, ColDate, ColAppl, ColEndorsed};
    case 6:
        return {ColBand, ColMode, ColDxcc, ColCountry, ColCall, ColDate, ColAppl, ColEndorsed};
    case 7:
        return {ColMode, ColBand, ColDxcc, ColCountry, ColCall, ColDate, ColAppl, ColEndorsed};
    default:
        return {ColNr, ColCall, ColDate, ColBand, ColMode, ColDxcc, ColCountry, ColAppl, ColEndorsed};
    }
}

// Eight blanks stand in for a missing date, so the columns after it keep their place.
std::string ShortDate(int32_t day) {
    return day > 0 ? FormatDatePicture("dd.mm.yy", day) : std::string(8, ' ');
}

} // namespace

// Builds one browser line with semicolons between the columns, led by "-" for a deleted entity.
// The widths must match those in DxccAwardBrowserHeader, for instance five characters for the
// number.
std::string DxccAwardBrowserRow(const TDxccAwardRecord& r, uint16_t keyNr, TDayNumber today) {
    std::string row = AwardEntityDeleted(r, today) ? "-" : " ";
    for (TAwardColumn c : AwardColumns(keyNr)) {
        switch (c) {
        case ColNr:
            row += FormatLongPicture("#####", r.RunningNumber);
            break;
        case ColCall:
            row += PadStr(Text(r.Callsign, 14), 12);
            break;
        case ColDate:
            row += FormatDatePicture("dd/mm/yy", r.QsoDate);
            break;
        case ColBand:
            row += PadStr(BandCodeToText(r.Band, false), 6);
            break;
        case ColMode:
            row += PadStr(AwardBrowserModeText(r.ModeGroup), 6);
            break;
        case ColDxcc:
            row += PadStr(Text(r.DxccPrefix, 6), 6);
            break;
        case ColCountry:
            row += PadStr(Text(r.CountryName, 30), 20);
            break;
        case ColAppl:
            row += ShortDate(r.ApplicationDate);
            break;
        case ColEndorsed:
            row += ShortDate(r.EndorsementDate);
            break;
        }
        row += ";";
    }
    return row + Text(r.Special, 10) + ";" + Text(r.Remarks, 25);
}

std::string DxccAwardBrowserHeader(uint16_t keyNr) {
    std::string header = " ";
    for (TAwardColumn c : AwardColumns(keyNr)) {
        switch (c) {
        case ColNr:
            header += "Nr   ";
            break;
        case ColCall:
            header += PadStr("Call", 12);
            break;
        case ColDate:
            header += "QSO_Date";
            break;
        case ColBand:
            header += PadStr("Band", 6);
            break;
        case ColMode:
            header += PadStr("Mode", 6);
            break;
        case ColDxcc:
            header += PadStr("DXCC", 6);
            break;
        case ColCountry:
            header += PadStr("Country", 20);
            break;
        case ColAppl:
            header += "Appl.   ";
            break;
        case ColEndorsed:
            header += "Endorsed";
            break;
        }
        header += ";";
    }
    return header + PadStr("Special", 10) + ";" + PadStr("Remarks", 100);
}

// Takes both dates from text into the given record; writing it to the file is left to the caller.
void SetDxccAwardDates(TDxccAwardRecord& r, const std::string& application, const std::string& endorsed) {
    auto day = [](const std::string& text) {
        // Blank text and a date that does not parse to a positive day both become -1, which the
        // tests for "greater than 0" elsewhere treat as not set.
        const TDayNumber d = TrimWhite(text).empty() ? -1 : ParseDayNumber("dd.mm.yyyy", text);
        return d > 0 ? d : -1;
    };
    r.ApplicationDate = day(application);
    r.EndorsementDate = day(endorsed);
}

std::string DxccAwardDeleteQuestion(const TDxccAwardRecord& r) {
    // The literal needs no break after \xF6, because the s that follows is not a hex digit.
    return "Call " + Text(r.Callsign, 14) +
           " aus dieser Liste l\xF6schen? \r\n(Datensatz bleibt im Logbuch erhalten.)";
}
