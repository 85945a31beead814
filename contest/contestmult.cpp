/*
 * Decides whether a QSO brings a new multiplier by searching the open log for an earlier QSO with
 * the same value, and keeps a sorted table per kind and a running count in step with the answer.
 * Rebuild loads both from the log and sets the band under which later counts are stored, so it
 * comes before Determine. Determine adds the values of one QSO as pending. UndoPending takes them
 * back or Commit keeps them, and one of the two has to run before the next Determine, which
 * overwrites pending values. The log's record buffer is shared, so searches put it back.
 */
#include "contest/contestmult.h"

#include "contest/contestpoints.h"
#include "datafiles/callparts.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"

#include <algorithm>

namespace {

// The record holds a DOK in two fields. Both are needed, since two DOKs may agree in the first and
// differ in the tail.
std::string Dok8(const TContestQsoRec& qso) {
    return FieldStr(qso.Dok) + FieldStr(qso.DokTail);
}

// A locator "JO31AB" gives "JO31". A shorter one is used whole, and an empty one gives an empty
// square, which the callers skip.
std::string Square(const TContestQsoRec& qso) {
    const std::string loc = FieldStr(qso.Locator);
    return loc.substr(0, std::min<size_t>(4, loc.size()));
}

std::string HomeCall(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return home;
}

bool IsQsy(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

// Saves the log's buffer and puts it back, so that a walk leaves the QSO under entry alone.
class TLogBufferKeeper {
public:
    // The constructor copies the buffer and the destructor writes it back, so an early return
    // restores it too. Copying is deleted because a second keeper would write the old record back
    // once more at another time.
    TLogBufferKeeper() : Saved(ContestQsoRec()) {}
    ~TLogBufferKeeper() { ContestQsoRec() = Saved; }
    TLogBufferKeeper(const TLogBufferKeeper&) = delete;
    TLogBufferKeeper& operator=(const TLogBufferKeeper&) = delete;

private:
    const TContestQsoRec Saved;
};

// Shared by Determine and CollectMultipliers, so that the running count and the count from the log
// apply the same rules. "DL" needs its own flag on top of MfDxcc.
bool DxccEligible(const TContestDefinition& d, const TContestQsoRec& r, const std::string& value) {
    if (value.empty()) return false;
    if (value == "DL" && !d.MultFlags.test(MfDxccDl)) return false;
    if (d.MultFlags.test(MfDxccEuOnly) && FieldStr(r.Continent) != "EU") return false;
    return true;
}

} // namespace

// The excluded DOK is refused first; then a match in the list or on the first letter is enough.
// With neither in use every other DOK counts, unless DokMultListNotCarried is set. What is still
// refused gets a last chance through the plausibility rule. An empty DOK can pass here, so the
// callers test for it beforehand.
bool IsDokMultiplier(const TContestDefinition& d, const std::string& dok) {
    if (!d.NonMultDok.empty() && d.NonMultDok == dok) return false;
    bool result = false;
    // The first element alone decides whether the list or the letters are in use, so a definition
    // has to fill them from the front.
    const bool listInUse = !d.DokMultList.empty() && !d.DokMultList[0].empty();
    const bool lettersInUse = !d.DokMultLetters.empty() && d.DokMultLetters[0] != 0;
    if (listInUse)
        for (const std::string& e : d.DokMultList)
            if (!e.empty() && e == dok) result = true;
    if (lettersInUse && !result && !dok.empty())
        for (const char c : d.DokMultLetters)
            if (c != 0 && c == dok[0]) result = true;
    if (!listInUse && !lettersInUse && d.DokMultListNotCarried == 0) result = true;
    if (!result && d.DokPlausibility != 0 && IsValidDok(dok)) {
        // A letter and two digits, such as "A01", is turned down here even when valid, so under a
        // list or letters it counts only by a match there. Other valid forms count unlisted.
        const bool letterTwoDigits = dok.size() == 3 && dok[0] >= 'A' && dok[0] <= 'Z' && dok[1] >= '0' &&
                                     dok[1] <= '9' && dok[2] >= '0' && dok[2] <= '9';
        result = !letterTwoDigits;
    }
    return result;
}

bool IsCallMultiplier(const TContestDefinition& d, const std::string& call) {
    // The call multipliers are the organisers' club stations; without their list no call counts.
    for (const std::string& e : d.CallMultList)
        if (!e.empty() && e == call) return true;
    return false;
}

bool IsSpecialDokU(const std::string& dok, bool withDvu) {
    if (!dok.empty() && dok[0] == 'U') return true;
    for (const char* s : {"Z16", "Z44", "Z64", "Z76", "BBT", "DB0"})
        if (dok == s) return true;
    return withDvu && dok == "DVU";
}

// The bonus comes on top of the 1 that a new DOK counts by itself, so "04LHW" under code 'O' adds
// 3 in all.
int32_t NewDokBonus(ContestCode code, bool specialAnswer, const std::string& dok, bool withDvu) {
    switch (code) {
    case 'G':
        for (const char* s : {"HT03", "HT04", "HT05", "04HT", "F46"})
            if (dok == s) return 1;
        return 0;
    case 'O':
        return dok == "04LHW" ? 2 : 0;
    case '2':
        // Tested before the general rule, because "WN" is also a two-character DOK ending in N and
        // would get 2 instead of 5.
        if (dok == "WN") return 5;
        return (dok.size() == 2 || dok.size() == 3) && dok.back() == 'N' ? 2 : 0;
    case 'U': {
        // The bonus is 1 when exactly one of specialAnswer and a special DOK applies, else 0. With
        // specialAnswer set, "Z16" ends at 1 - 1 = 0 and "A01" stays at 1; without it "Z16" gets
        // 1.
        int32_t bonus = specialAnswer ? 1 : 0;
        if (IsSpecialDokU(dok, withDvu)) bonus += specialAnswer ? -1 : 1;
        return bonus;
    }
    default:
        return 0;
    }
}

// Added to the 1 of the square itself: a new square counts 5 under 'Y' and 3 under '2'.
int32_t NewSquareMultBonus(ContestCode code) {
    return code == 'Y' ? 4 : code == '2' ? 2 : 0;
}

// SetSlots finds the slot of a kind with this. A slot whose name matches no kind is never filled
// by it.
bool MultNameIsKind(const std::string& name, TMultKind kind) {
    switch (kind) {
    case MkDxcc:
        return name == "DXCC" || name == "Prefix";
    case MkDok:
        return name == "DOK" || name == "Area";
    case MkLoc:
        return name == "Loc";
    case MkCall:
        return name == "Callmulti";
    case MkState:
        return name == "US-State";
    case MkPlz:
        return name == "PLZ";
    default:
        return false;
    }
}

// A plain substring test, so the filter text may stand anywhere: "12" is met by an exchange
// holding "0123".
bool PassesExchangeFilter(const TContestDefinition& d, const TContestQsoRec& qso) {
    return d.ExchangeFilter.empty() || GetRcvdExchange(qso).find(d.ExchangeFilter) != std::string::npos;
}

// TMultTable::Find compares whole strings, so values entered by Determine and by Rebuild need one
// common form. Padding makes trailing blanks irrelevant to the comparison.
std::string MultTableValue(TMultKind kind, const std::string& value) {
    switch (kind) {
    case MkDxcc:
    case MkDok:
        return PadStr(value, 8);
    case MkLoc:
        return value.substr(0, std::min<size_t>(4, value.size()));
    case MkCall:
        return PadStr(value, 14).substr(0, 8);
    default:
        return PadStr(value, 2);
    }
}

// ---- TMultTable ----

void TMultTable::Insert(const std::string& value, uint8_t state) {
    // upper_bound puts an equal value behind those already present, which keeps the order and
    // allows the duplicates that DOKs under code 'L' need.
    auto at = std::upper_bound(Entries.begin(), Entries.end(), value,
                               [](const std::string& v, const TMultEntry& e) { return v < e.Value; });
    // A full table refuses a value that would go last. One that sorts earlier goes in, and the
    // last entry then falls out to hold the size at 500.
    if (at == Entries.end() && Entries.size() >= Capacity) return;
    Entries.insert(at, TMultEntry{value, state});
    if (Entries.size() > Capacity) Entries.pop_back();
}

bool TMultTable::Remove(const std::string& value) {
    const int i = Find(value);
    if (i < 0) return false;
    Entries.erase(Entries.begin() + i);
    return true;
}

int TMultTable::Find(const std::string& value) const {
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i].Value == value) return static_cast<int>(i);
    return -1;
}

void TMultTable::ClearStates() {
    for (TMultEntry& e : Entries)
        e.State = 0;
}

// ---- TContestMults ----

TContestMults::TContestMults(const TContestDefinition& definition, const TContestHeaderRec& header,
                             std::array<int32_t, 256>& multsByBand)
    : Definition(definition), Header(header), MultsByBand(multsByBand) {}

void TContestMults::StoreCount(bool stateKind) {
    // Per contest the count goes to element 1, otherwise to the element of the band's character
    // code; a US state uses the band element in both modes. The cast keeps codes above 127 from
    // turning negative. Element 0, from a band not yet set, is not written.
    const int element = PerContest() && !stateKind ? 1 : static_cast<uint8_t>(CurrentBand);
    if (element > 0) MultsByBand[static_cast<size_t>(element)] = MultCount;
}

void TContestMults::SetSlots(TContestQsoRec& qso, TMultKind kind, const std::string& value) {
    if (MultNameIsKind(Definition.Mult1Name, kind)) SetFieldStr(qso.Mult1, value);
    if (MultNameIsKind(Definition.Mult2Name, kind)) SetFieldStr(qso.Mult2, value);
    // In two-call mode Mult3 carries the second call, which the band list prints under CALL2, so
    // it must not be overwritten.
    if (Definition.TwoCallMode == 0 && MultNameIsKind(Definition.Mult3Name, kind))
        SetFieldStr(qso.Mult3, value);
}

// Changes only the state that PanelItems hands on, not the count. A value that is not in the
// table, for instance one that found no room, is passed over.
void TContestMults::MarkWorked(TMultKind kind, const std::string& tableValue) {
    const int i = Tables[kind].Find(tableValue);
    if (i >= 0) Tables[kind].Entries[static_cast<size_t>(i)].State = 2;
}

// Notes the value and its amount so that UndoPending can reverse them. One pending place per kind
// is enough, as a Determine call adds at most one value of a kind. The count rises even when a
// full table does not take the value, and the undo likewise ignores a failed removal.
void TContestMults::AddNew(TMultKind kind, const std::string& tableValue, int32_t amount) {
    Tables[kind].Insert(tableValue, 1);
    Pending[kind] = tableValue;
    PendingAdded[kind] = amount;
    MultCount += amount;
    if (MultCount < 0) MultCount = 0;
    StoreCount(kind == MkState);
}

// The kinds follow one pattern: look for a log record with the value, then either mark the table
// entry as worked again or fill the slot and add the value. The searches leave out no record on
// purpose, so a QSO already stored can find itself.
void TContestMults::Determine(TContestQsoRec& qso, bool forEntry) {
    const TContestDefinition& d = Definition;
    const ContestCode code = Header.ContestCode;
    // The slots are emptied before the early returns, so a QSO that fails the exchange filter
    // keeps no old multiplier in them.
    SetFieldStr(qso.Mult1, "");
    SetFieldStr(qso.Mult2, "");
    if (d.TwoCallMode == 0) SetFieldStr(qso.Mult3, "");
    if (!PassesExchangeFilter(d, qso)) return;
    if (ContestLogFile == nullptr) return;
    const char band = qso.Band;
    TDbFile& f = *ContestLogFile;
    TContestQsoRec found{};
    auto readSearch = [&](uint16_t keyNr, const std::string& key) {
        const TContestQsoRec keep = ContestQsoRec();
        f.ReadSearch(keyNr, key);
        // A good status tells only that a record was read, not that it has the wanted value. Each
        // caller therefore compares found with its own value, and with the band where that
        // matters.
        const bool ok = DbShellStatus == 0;
        if (ok) found = ContestQsoRec();
        ContestQsoRec() = keep;
        return ok;
    };
    // Steps along a key from a found record while same() holds, until one passes the exchange filter.
    auto firstWithMarker = [&](uint16_t keyNr, const std::string& key, auto same) {
        const TContestQsoRec keep = ContestQsoRec();
        f.ReadSearch(keyNr, key);
        bool result = false;
        while (DbShellStatus == 0 && same(ContestQsoRec())) {
            // QSY markers and filtered records do not make a value worked, so the walk steps over
            // them. If only the third record of a prefix passes, the answer comes from the third.
            if (!IsQsy(ContestQsoRec()) && PassesExchangeFilter(d, ContestQsoRec())) {
                result = true;
                break;
            }
            f.ReadNext(keyNr);
        }
        ContestQsoRec() = keep;
        return result;
    };

    // DXCC or prefix.
    std::string dxcc = FieldStr(qso.DxccPrefix);
    // Under code 'Z' a QSO under entry that has a zone loses its prefix, in the record too, and so
    // brings no DXCC multiplier.
    if (forEntry && code == 'Z' && !TrimWhite(FieldStr(qso.CqZone)).empty()) {
        dxcc.clear();
        SetFieldStr(qso.DxccPrefix, "");
    }
    if (d.MultFlags.test(MfDxccEuOnly) && FieldStr(qso.Continent) != "EU") dxcc.clear();
    if (d.MultFlags.test(MfDxcc) && DxccEligible(d, qso, dxcc)) {
        const std::string v = TrimWhite(dxcc);
        bool worked;
        // Per contest the prefix alone is the key; per band the band character goes in front, and
        // the condition then tests the band as well, to stop the walk at the next band.
        if (PerContest())
            worked = firstWithMarker(5, PadStr(dxcc, 6), [&](const TContestQsoRec& r) {
                return TrimWhite(FieldStr(r.DxccPrefix)) == v;
            });
        else
            worked =
                firstWithMarker(10, std::string(1, band) + PadStr(dxcc, 6), [&](const TContestQsoRec& r) {
                    return r.Band == band && TrimWhite(FieldStr(r.DxccPrefix)) == v;
                });
        const std::string t = MultTableValue(MkDxcc, dxcc);
        if (worked) {
            MarkWorked(MkDxcc, t);
        } else {
            SetSlots(qso, MkDxcc, PadStr(dxcc, 8));
            AddNew(MkDxcc, t, 1);
        }
    }

    // US state and postcode both come from the zone field, which is why they share key 25 and the
    // comparison on the band.
    const std::string zone = FieldStr(qso.CqZone);
    const std::string zoneTrim = TrimWhite(zone);
    auto sameZoneOnBand = [&](const TContestQsoRec& r) {
        return r.Band == band && TrimWhite(FieldStr(r.CqZone)) == zoneTrim;
    };
    // US state, always per band.
    if (d.MultFlags.test(MfUsState) && !zoneTrim.empty() && !PerContest()) {
        const bool worked = firstWithMarker(25, std::string(1, band) + PadStr(zone, 2), sameZoneOnBand);
        const std::string t = MultTableValue(MkState, zone);
        if (worked) {
            MarkWorked(MkState, t);
        } else {
            SetSlots(qso, MkState, zone);
            AddNew(MkState, t, 1);
        }
    }
    // Postcode area.
    if (d.MultFlags.test(MfPostcode) && !zoneTrim.empty()) {
        bool worked;
        if (PerContest())
            worked = firstWithMarker(26, PadStr(zone, 2), [&](const TContestQsoRec& r) {
                return TrimWhite(FieldStr(r.CqZone)) == zoneTrim;
            });
        else
            worked = firstWithMarker(25, std::string(1, band) + PadStr(zone, 2), sameZoneOnBand);
        const std::string t = MultTableValue(MkPlz, zone);
        if (worked) {
            MarkWorked(MkPlz, t);
        } else {
            SetSlots(qso, MkPlz, zone);
            AddNew(MkPlz, t, 1);
        }
    }
    // DOK or area.
    const std::string dok = Dok8(qso);
    if ((d.MultFlags.test(MfDok) || d.MultFlags.test(MfArea)) && !dok.empty() && IsDokMultiplier(d, dok)) {
        bool worked = false;
        // Code 'L' leaves worked false, so a repeated DOK counts again. Rebuild matches this by
        // counting records.
        if (code != 'L') {
            if (PerContest())
                worked = readSearch(18, PadStr(dok, 8)) && Dok8(found) == dok;
            else
                worked = readSearch(21, std::string(1, band) + PadStr(dok, 8)) && Dok8(found) == dok &&
                         found.Band == band;
        }
        const std::string t = MultTableValue(MkDok, dok);
        if (worked) {
            MarkWorked(MkDok, t);
        } else {
            SetSlots(qso, MkDok, dok);
            // A new "WN" under code '2' adds 1 + 5 = 6.
            AddNew(MkDok, t, 1 + NewDokBonus(code, Header.SpecialAnswer != 0, dok, forEntry));
        }
    }
    // Locator square.
    const std::string square = Square(qso);
    // Only squares are compared, so an earlier "JO31AA" makes "JO31LK" worked.
    if (d.MultFlags.test(MfLocator) && !square.empty()) {
        bool worked;
        if (PerContest())
            worked = readSearch(3, square) && Square(found) == square;
        else
            worked = readSearch(23, std::string(1, band) + square) && Square(found) == square &&
                     found.Band == band;
        if (worked) {
            MarkWorked(MkLoc, square);
        } else {
            SetSlots(qso, MkLoc, square);
            AddNew(MkLoc, square, 1 + NewSquareMultBonus(code));
        }
    }
    // Call, per band also in per-contest mode.
    const std::string call = FieldStr(qso.Call);
    if (d.MultFlags.test(MfCall) && !call.empty() && IsCallMultiplier(d, call)) {
        // The search goes by the home call, but the full call has to agree too: a record with the
        // same home call and another suffix is no match.
        const bool worked = readSearch(9, std::string(1, band) + PadStr(HomeCall(call), 14)) &&
                            FieldStr(found.Call) == call && found.Band == band;
        const std::string t = MultTableValue(MkCall, call);
        if (worked) {
            MarkWorked(MkCall, t);
        } else {
            SetSlots(qso, MkCall, call);
            AddNew(MkCall, t, 1);
        }
    }
}

// Reverses the last Determine. Clearing the states first makes duplicates alike, so Remove may
// take the first equal entry. A count of 10 with a pending amount of 3 goes back to 7.
void TContestMults::UndoPending() {
    for (TMultTable& t : Tables)
        t.ClearStates();
    for (const TMultKind kind : {MkDxcc, MkDok, MkLoc, MkCall, MkState, MkPlz}) {
        if (Pending[kind].empty()) continue;
        Tables[kind].Remove(Pending[kind]);
        Pending[kind].clear();
        MultCount = std::max<int32_t>(0, MultCount - PendingAdded[kind]);
        PendingAdded[kind] = 0;
        StoreCount(kind == MkState);
    }
}

// Entries and MultCount stay as they are. An UndoPending after this finds nothing pending and
// takes nothing away.
void TContestMults::Commit() {
    for (TMultTable& t : Tables)
        t.ClearStates();
    for (std::string& p : Pending)
        p.clear();
    PendingAdded = {};
}

void TContestMults::ClearTables() {
    for (TMultTable& t : Tables)
        t.Entries.clear();
}

// Does not write MultsByBand; AddNew and UndoPending do that through StoreCount.
void TContestMults::Rebuild(char band) {
    CurrentBand = band;
    ClearTables();
    // The tables hold only the log now: a value pending before would otherwise be taken out of them
    // (and off the count) by the next undo although the log has it.
    for (std::string& p : Pending)
        p.clear();
    PendingAdded = {};
    const TMultCollection c = CollectMultipliers(Definition, band, PerContest());
    const ContestCode code = Header.ContestCode;
    int32_t total = 0;
    for (int k = 0; k < MkKindCount; ++k) {
        const TMultKind kind = static_cast<TMultKind>(k);
        for (const auto& [value, records] : c.Values[kind]) {
            // Under code 'L' a DOK found in three QSOs gives three entries and counts 3. Elsewhere
            // the number of records has no effect.
            const int32_t times = kind == MkDok && code == 'L' ? records : 1;
            for (int32_t i = 0; i < times; ++i) {
                Tables[kind].Insert(MultTableValue(kind, value), 0);
                // Counted even when a full table leaves the value out: 600 squares without bonus
                // give 500 entries and a total of 600.
                total += 1;
                if (kind == MkDok) total += NewDokBonus(code, Header.SpecialAnswer != 0, value, false);
                if (kind == MkLoc) total += NewSquareMultBonus(code);
            }
        }
    }
    MultCount = std::max<int32_t>(0, total);
}

std::vector<TMultPanelItem> TContestMults::PanelItems(size_t maxItems) const {
    static const TMultKind order[] = {MkDxcc, MkLoc, MkCall, MkState, MkPlz, MkDok};
    // Holds the next unread position of each table. The smallest value on offer goes out next,
    // which yields a sorted sequence only because Insert keeps each table sorted.
    std::array<size_t, MkKindCount> at{};
    std::vector<TMultPanelItem> items;
    while (items.size() < maxItems) {
        int best = -1;
        for (const TMultKind kind : order) {
            if (at[kind] >= Tables[kind].Entries.size()) continue;
            // Strictly less, so on equal values the kind named earlier in order wins. The blanks
            // of a padded "F" sort below the digits of "F46", so "F" comes first.
            if (best < 0 || Tables[kind].Entries[at[kind]].Value < Tables[best].Entries[at[best]].Value)
                best = kind;
        }
        if (best < 0) break;
        const TMultEntry& e = Tables[best].Entries[at[best]++];
        items.push_back({e.Value, e.State});
    }
    return items;
}

// ---- counts from the log ----

TMultCollection CollectMultipliers(const TContestDefinition& d, char band, bool perContest,
                                   bool withMult1Plz) {
    TMultCollection c;
    if (ContestLogFile == nullptr) return c;
    const TLogBufferKeeper keeper;
    TDbFile& f = *ContestLogFile;
    // Key 4 is walked over the whole contest. Key 8 starts at the band, and the walk ends at the
    // first record of another one.
    if (perContest)
        f.ReadFirst(4);
    else
        f.ReadSearch(8, std::string(1, band));
    while (DbShellStatus == 0) {
        // The copy is needed because ReadNext overwrites the buffer before the record is
        // evaluated. Reading ahead also means that the continue for a QSY marker cannot stall on
        // the same record.
        const TContestQsoRec r = ContestQsoRec();
        if (!perContest && r.Band != band) break;
        f.ReadNext(perContest ? 4 : 8);
        if (IsQsy(r)) continue;
        ++c.Qsos;
        // Matters only per contest, as the band walk has already stopped at other bands.
        const bool onBand = r.Band == band;
        // The filter applies to prefix, state and postcode but not to DOK, square and call, just
        // as in the log searches of Determine.
        const bool filter = PassesExchangeFilter(d, r);
        const std::string dxcc = TrimWhite(FieldStr(r.DxccPrefix));
        if (d.MultFlags.test(MfDxcc) && filter && DxccEligible(d, r, dxcc)) ++c.Values[MkDxcc][dxcc];
        const std::string dok = Dok8(r);
        if ((d.MultFlags.test(MfDok) || d.MultFlags.test(MfArea)) && !dok.empty() && IsDokMultiplier(d, dok))
            ++c.Values[MkDok][dok];
        const std::string square = Square(r);
        if (d.MultFlags.test(MfLocator) && !square.empty()) ++c.Values[MkLoc][square];
        const std::string call = FieldStr(r.Call);
        if (d.MultFlags.test(MfCall) && onBand && !call.empty() && IsCallMultiplier(d, call))
            ++c.Values[MkCall][call];
        const std::string zone = TrimWhite(FieldStr(r.CqZone));
        if (d.MultFlags.test(MfUsState) && onBand && !zone.empty() && filter) ++c.Values[MkState][zone];
        const bool plzSlot = !withMult1Plz || TrimWhite(FieldStr(r.Mult1)) == zone;
        if (d.MultFlags.test(MfPostcode) && !zone.empty() && filter && plzSlot) ++c.Values[MkPlz][zone];
    }
    return c;
}
