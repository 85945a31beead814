/*
 * Keeps the QSO being entered, its prefix and DOK multipliers, and the running totals of 80 m and
 * 40 m in step with the log. The entry sits in ContestQsoRec(), the same buffer the log searches
 * fill, so methods that search put it back through TKeepBuffer. ResolvePrefix and ApplyReceivedDok
 * complete the entry, AddMultipliers marks what is new and lists it tentatively,
 * UndoTentativeMultipliers takes that back, and StoreQso makes it permanent. LoadMultipliers
 * rebuilds the lists from the log, with a recount the totals too, and RecomputeSummary counts both
 * bands into the header buffer.
 */
#include "contest/xmasrules.h"

#include "components/tagfields.h"
#include "core/messages.h"
#include "datafiles/callparts.h"
#include "datafiles/catalog.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/keybuild.h"
#include "datafiles/prefixdate.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "contest/contestpoints.h"

#include <algorithm>

// Null until someone installs a display; Progress tests for that, so counting also runs without
// one.
void (*TXmasLogger::ProgressHook)(const std::string& caption, int32_t position, int32_t maximum) = nullptr;

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// A start behind the end gives an empty text, where substr alone would throw std::out_of_range.
// Reports without a DOK depend on this.
std::string Part(const std::string& text, size_t from, size_t count = std::string::npos) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

std::string HomeCall(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return home;
}

// A record with a QSY band marks a band change and is no contact, so it adds no QSO, point or
// multiplier. Both zero and a blank mean that the record is an ordinary QSO.
bool IsQsy(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

// The DOK is split over two fields, six characters and then two: "ABCDEF" and "GH" give
// "ABCDEFGH". Comparisons need the joined text.
std::string DokOf(const TContestQsoRec& qso) {
    return Cut(FieldStr(qso.Dok) + FieldStr(qso.DokTail), 8);
}

void Progress(const char* caption, int32_t position, int32_t maximum) {
    if (TXmasLogger::ProgressHook != nullptr) TXmasLogger::ProgressHook(caption, position, maximum);
}

// Keeps the buffer of the QSO file across a search.
class TKeepBuffer {
public:
    // Copies the whole record, and the destructor puts it back on every way out of the scope.
    // DbShellStatus and the position in the file are not restored, and whatever a search found
    // must be taken from the buffer before the guard ends.
    TKeepBuffer() : Kept(ContestQsoRec()) {}
    ~TKeepBuffer() { ContestQsoRec() = Kept; }
    TKeepBuffer(const TKeepBuffer&) = delete;
    TKeepBuffer& operator=(const TKeepBuffer&) = delete;

private:
    TContestQsoRec Kept;
};

struct TOfficeRow {
    const char* Code;
    const char* Title;
    // True where the holder's name, if one is configured, follows the title.
    bool Named;
};

// In the order in which they are tested.
const TOfficeRow OfficeRows[] = {
    {"VO", "DARC-Vorsitzender", true},
    {"SV", "Stellvertreter des DARC-Vorsitzenden", false},
    {"GD",
     "DARC-Gesch\xE4"
     "ftsf\xFChrer",
     true},
    {"MQ", "DARC-QSL-Manager", false},
    {"GDV",
     "Gesch\xE4"
     "ftsf\xFChrer DARC Verlag",
     true},
    {"RDL", "Redaktion CQ DL", false},
    {"1VD", "1. Vorsitzender VFDB", true},
    {"2VD", "2. Vorsitzender VFDB", false},
    {"GSV",
     "VFDB Gesch\xE4"
     "ftsf\xFChrerIn",
     false},
    {"AP", "DARC-Referent ARDF-Funksport", true},
    {"JA", "DARC-Referent Ausbildung, Jugendarbeit und Weiterbildung", true},
    {"AL", "DARC-Referent Ausland", true},
    {"DX", "DARC-Referent DX und HF-Funksport", true},
    {"EM", "DARC-Referent EMV", false},
    {"HF", "DARC-Referent HF", true},
    {"PR", "DARC-Referent PR", false},
    {"UF", "DARC-Referent UKW-Funksport", true},
    {"VF", "DARC-Referent VHF/UHF/SHF", true},
    {"ZT", "DARC-Referent Zukunftstechnologien", true},
};

std::string HolderName(const std::string& code) {
    for (const auto& [c, name] : XmasOfficeHolders())
        if (c == code) return name;
    return std::string();
}

// Without a configured name the bare title is returned, so the office is recognised either way.
std::string WithHolder(const std::string& title, const std::string& code) {
    const std::string name = HolderName(code);
    return name.empty() ? title : title + " " + name;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Distinct prefixes and DOKs of a band, read in key order. Office codes are counted apart.
struct TBandCounts {
    int32_t Qsos = 0;
    int32_t Prefixes = 0;
    int32_t Doks = 0;
    int32_t Codes = 0;
};

// Makes two passes over the band, by prefix (index 22) and by DOK (index 21), and counts QSOs in
// the first only. It overwrites the QSO buffer, so the caller must hold a TKeepBuffer. A null read
// switches the progress display off.
TBandCounts CountBand(char band, int32_t* read) {
    TBandCounts counts;
    TDbFile& f = *ContestLogFile;
    const std::string bandKey(1, band);
    std::string previous;
    f.ReadSearch(22, bandKey);
    while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
        const TContestQsoRec& r = ContestQsoRec();
        // Reports on every tenth record, and the position wraps: after 510 records it stands at 10
        // again. Both passes advance the same counter.
        if (read != nullptr && ++*read % 10 == 0) Progress("Neuberechnung", *read % 500, 500);
        if (!IsQsy(r)) {
            ++counts.Qsos;
            const std::string prefix = FieldStr(r.Prefix);
            // Equal prefixes follow one another in this index, so comparing with the previous one
            // is enough: DL0, DL0, F0 counts 2.
            if (!prefix.empty() && prefix != previous) {
                ++counts.Prefixes;
                previous = prefix;
            }
        }
        f.ReadNext(22);
    }
    previous.clear();
    f.ReadSearch(21, bandKey);
    while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
        const TContestQsoRec& r = ContestQsoRec();
        if (read != nullptr && ++*read % 10 == 0) Progress("Neuberechnung", *read % 500, 500);
        const std::string dok = DokOf(r);
        // The whole DOK decides whether it is a new one, while the office test below looks at the
        // first field only.
        if (!IsQsy(r) && !FieldStr(r.Dok).empty() && dok != previous) {
            previous = dok;
            std::string title;
            if (XmasOfficialTitle(FieldStr(r.Dok), title))
                ++counts.Codes;
            else
                ++counts.Doks;
        }
        f.ReadNext(21);
    }
    return counts;
}

} // namespace

// ---- plain rules ----

uint8_t XmasBandIndex(char band) {
    return band == 'b' ? 1 : band == 'c' ? 2 : 0;
}

uint16_t XmasQsoPoints() {
    return 1;
}

// Only the start of the call as written is tested, so a call with a foreign prefix in front, such
// as "F/DL1ABC", is not German here.
bool IsXmasGermanCall(const std::string& call) {
    if (call.size() < 2 || call[0] != 'D') return false;
    const char c = call[1];
    return (c >= 'A' && c <= 'H') || (c >= 'J' && c <= 'O');
}

// Digits and small letters are skipped, so "599A12" gives 'A', which becomes the district.
char FirstCapitalLetter(const std::string& text) {
    for (const char c : text)
        if (c >= 'A' && c <= 'Z') return c;
    return 0;
}

// One list for the whole process, handed out by reference so that the configuration can fill it in
// place.
std::vector<TXmasOfficialStation>& XmasOfficialStations() {
    static std::vector<TXmasOfficialStation> stations;
    return stations;
}

std::vector<std::pair<std::string, std::string>>& XmasOfficeHolders() {
    static std::vector<std::pair<std::string, std::string>> holders;
    return holders;
}

// Tries the fixed table first, then the two code patterns: "DV" with a district letter A to Y
// except J, and J with two digits, so that "J05" gives "DARC-Clubmeister 05". CountBand relies on
// the result to tell office codes from DOKs.
bool XmasOfficialTitle(const std::string& code, std::string& title, size_t maxLength) {
    title.clear();
    const std::string c = TrimWhite(code);
    if (c.empty()) return false;
    std::string found;
    for (const TOfficeRow& row : OfficeRows) {
        if (c == row.Code) {
            found = row.Named ? WithHolder(row.Title, c) : std::string(row.Title);
            break;
        }
    }
    if (found.empty() && c.size() == 3 && c[0] == 'D' && c[1] == 'V' && c[2] >= 'A' && c[2] <= 'Y' &&
        c[2] != 'J')
        found = WithHolder("DARC-Distriktvorsitzender", c);
    if (found.empty() && c.size() == 3 && c[0] == 'J' && IsDigit(c[1]) && IsDigit(c[2]))
        found = "DARC-Clubmeister " + c.substr(1);
    if (found.empty()) return false;
    title = Cut(found, maxLength);
    return true;
}

// Sums and multiplies in 64 bits before narrowing to the result type. With 40 and 30 multipliers
// and 100 and 80 points the score is 70 x 180 = 12600.
int32_t XmasScore(const TContestHeaderRec& header) {
    const int64_t mults = int64_t{header.BandMults[0]} + header.BandMults[1];
    const int64_t points = int64_t{header.BandPoints[0]} + header.BandPoints[1];
    return static_cast<int32_t>(mults * points);
}

// ---- the multiplier lists ----

void TXmasMultList::Insert(const std::string& text, uint8_t state) {
    // The new text goes behind equal ones, which keeps the list sorted. When the list is full, a
    // text that would sort last is not taken at all.
    auto at = std::upper_bound(Entries.begin(), Entries.end(), text,
                               [](const std::string& t, const TEntry& e) { return t < e.Text; });
    if (Entries.size() >= Capacity) {
        if (at == Entries.end()) return;
        Entries.pop_back();
    }
    Entries.insert(at, TEntry{text, state});
}

// Does not sort: reading the log in key order is what keeps the list in order.
bool TXmasMultList::Append(const std::string& text) {
    if (Entries.size() >= Capacity) return false;
    Entries.push_back(TEntry{text, 0});
    return true;
}

bool TXmasMultList::Remove(const std::string& text) {
    for (auto it = Entries.begin(); it != Entries.end(); ++it) {
        if (it->Text == text) {
            Entries.erase(it);
            return true;
        }
    }
    return false;
}

// The pointer leads into the vector and is valid only until the next insertion or removal.
TXmasMultList::TEntry* TXmasMultList::Find(const std::string& text) {
    for (TEntry& e : Entries)
        if (e.Text == text) return &e;
    return nullptr;
}

void TXmasMultList::ResetStates() {
    for (TEntry& e : Entries)
        e.State = 0;
}

// ---- TXmasLogger ----

bool TXmasLogger::QsoComplete() const {
    const TContestQsoRec& q = ContestQsoRec();
    return q.QsoDate > 0 && q.QsoTime > 0 && CallsignFault(FieldStr(q.Call)) == 0;
}

// Returns true with the fields untouched when the QSO is flagged NoPrefixLookup. Otherwise it
// fills Prefix and, if still empty, DxccPrefix from PrefixBuffer, and sets the points when the
// call is usable.
bool TXmasLogger::ResolvePrefix() {
    TContestQsoRec& q = ContestQsoRec();
    if (q.NoPrefixLookup != 0) return true;
    const std::string call = FieldStr(q.Call);
    // Once a lookup has been answered for this entry, later calls skip it and use the record still
    // in PrefixBuffer.
    bool found = PrefixResolved;
    if (!found && PrefixFile != nullptr && PrefixBuffer != nullptr && !call.empty()) {
        std::string part;
        GetCallsignPart(call, CallPartPrefix, part);
        int answered = 0;
        // An exception for the whole call wins over the table. Next comes the prefix part of the
        // call, and the home call is tried only when that fails and the two differ.
        int result = FindWholeCallException(call) ? 0 : ResolveCallPrefix(part, q.QsoDate, 0, answered);
        if (result != 0 && HomeCall(call) != part)
            result = ResolveCallPrefix(HomeCall(call), q.QsoDate, 0, answered);
        PrefixResolved = answered != 0;
        found = result == 0;
    }
    bool ok;
    if (found) {
        std::string prefix = Cut(FieldStr(PrefixBuffer->Prefix), 6);
        // A prefix without a call-area digit still gets one.
        if (prefix.size() == 2 && prefix[0] >= 'A' && prefix[0] <= 'Z' && prefix[1] >= 'A' &&
            prefix[1] <= 'Z')
            prefix += "0";
        SetFieldStr(q.Prefix, prefix);
        if (FieldStr(q.DxccPrefix).empty()) SetFieldStr(q.DxccPrefix, FieldStr(PrefixBuffer->DxccPrefix));
        q.WagFlag = 0;
        ok = true;
    } else {
        SetFieldStr(q.DxccPrefix, "");
        q.WagFlag = 0;
        // A call of up to two characters is still being typed and is not reported as unusable.
        ok = call.size() <= 2;
    }
    if (ok) q.Points = XmasQsoPoints();
    return ok;
}

// Clears the DOK fields first, so that a shortened or deleted entry leaves nothing of the earlier
// one behind.
void TXmasLogger::ApplyReceivedDok(const std::string& rcvdRst, const std::string& rcvdDok) {
    TContestQsoRec& q = ContestQsoRec();
    if (!IsXmasGermanCall(FieldStr(q.Call))) return;
    q.District = 0;
    q.District2 = ' ';
    SetFieldStr(q.Dok, "");
    SetFieldStr(q.DokTail, "");
    // Padding the report to three puts the DOK at position 3 even after a short report: "59" and
    // "A12" give "59 A12". Nine characters go into the first field and up to two more into the
    // second.
    const std::string joined = PadStr(rcvdRst, 3) + rcvdDok;
    SetFieldStr(q.RcvdRstNr, Cut(joined, 9));
    SetFieldStr(q.RcvdExch2, Part(joined, 9, 2));
    const std::string rst = FieldStr(q.RcvdRstNr);
    if (TrimWhite(rst).size() > 3) {
        q.District = FirstCapitalLetter(rst);
        SetFieldStr(q.Dok, Part(rst, 3, 6));
        SetFieldStr(q.DokTail, FieldStr(q.RcvdExch2));
    }
    std::string title;
    if (XmasOfficialTitle(rcvdDok, title)) CallNameLabel = title;
    // The marks of the previous keystroke's DOK must go first, or the same entry would be counted
    // twice.
    UndoTentativeMultipliers();
    // AddMultipliers restores the buffer when it ends, which would wipe marks written straight
    // into it. It therefore works on a copy that is assigned back afterwards.
    TContestQsoRec copy = q;
    AddMultipliers(copy);
    ContestQsoRec() = copy;
}

// Fills the received fields only; District, Dok and the multiplier marks come from
// ApplyReceivedDok.
void TXmasLogger::FillOfficialCode() {
    TContestQsoRec& q = ContestQsoRec();
    const std::string call = FieldStr(q.Call);
    if (!IsXmasGermanCall(call)) return;
    const std::string rcvd = FieldStr(q.RcvdRstNr) + FieldStr(q.RcvdExch2);
    // Anything behind the three characters of the report was entered already and is not replaced.
    if (!TrimWhite(Part(rcvd, 3)).empty()) return;
    std::string code;
    for (const TXmasOfficialStation& s : XmasOfficialStations())
        if (s.Call == call) {
            code = s.Code;
            break;
        }
    // The configured stations come first, then the call list, then the call data. The guard ends
    // with this block, so the code is written into the restored buffer below.
    if (code.empty()) {
        const TKeepBuffer keep;
        const std::string key = PadStr(HomeCall(call), 10);
        if (CallListFile != nullptr) {
            CallListFile->ReadFind(1, key);
            if (DbShellStatus == 0) code = TrimWhite(ListExtraField(6));
        }
        if (code.empty() && CallDataFile != nullptr) {
            CallDataFile->ReadFind(1, key);
            if (DbShellStatus == 0) {
                const std::string field = ExtraField(7);
                const size_t blank = field.find(' ');
                // Takes what follows the first blank, or the whole field when there is none.
                code = TrimWhite(blank == std::string::npos ? field : field.substr(blank));
            }
        }
    }
    code = Cut(code, 8);
    if (code.empty()) return;
    TContestQsoRec& buffer = ContestQsoRec();
    // Report and code share the nine characters of the first field, which leaves room for six of
    // the code. Characters seven and eight go into RcvdExch2.
    const std::string joined = Cut(FieldStr(buffer.RcvdRstNr), 3) + code;
    SetFieldStr(buffer.RcvdRstNr, Cut(joined, 9));
    SetFieldStr(buffer.RcvdExch2, Part(code, 6, 2));
}

bool TXmasLogger::IsDuplicate() const {
    if (ContestLogFile == nullptr) return false;
    // A copy by value, because the search below overwrites the buffer it comes from.
    const TContestQsoRec qso = ContestQsoRec();
    const std::string home = HomeCall(FieldStr(qso.Call));
    if (home.empty()) return false;
    const TKeepBuffer keep;
    // The search stops at the first key not below the one asked for, which may belong to another
    // call or band. Both are therefore compared again.
    ContestLogFile->ReadSearch(9, std::string(1, qso.Band) + PadStr(home, 14));
    return DbShellStatus == 0 && ContestQsoRec().Band == qso.Band &&
           HomeCall(FieldStr(ContestQsoRec().Call)) == home;
}

// Mirrors the count into the slot that Score reads, so the score follows each tentative multiplier
// at once. Other bands have no slot.
void TXmasLogger::SetBandMultCount(int32_t count) {
    BandMultCount = count;
    const uint8_t slot = XmasBandIndex(CurrentBand);
    if (slot != 0) SlotMults[slot] = count;
}

// The record must not be in the log yet, or it would find itself and count as worked. It must also
// not be the QSO buffer itself, which is restored on return.
void TXmasLogger::AddMultipliers(TContestQsoRec& record) {
    SetFieldStr(record.Mult1, "");
    SetFieldStr(record.Mult3, "");
    const std::string prefix = Cut(FieldStr(record.Prefix), 8);
    const std::string dok = DokOf(record);
    if (prefix.empty() && dok.empty()) return;
    if (ContestLogFile == nullptr) return;
    const TKeepBuffer keep;
    const std::string band(1, record.Band);
    if (!prefix.empty()) {
        ContestLogFile->ReadSearch(22, band + PadStr(prefix, 6));
        const bool worked = DbShellStatus == 0 && FieldStr(ContestQsoRec().Prefix) == prefix &&
                            ContestQsoRec().Band == record.Band;
        const std::string text = PadStr(prefix, 8);
        if (worked) {
            // State 2 only highlights a known multiplier; the count stays.
            if (TXmasMultList::TEntry* e = PrefixList.Find(text)) e->State = 2;
        } else {
            SetFieldStr(record.Mult1, Cut(prefix, 6));
            PrefixList.Insert(text, 1);
            // Remembered so that UndoTentativeMultipliers can remove exactly this entry and lower
            // the count by one.
            LastPrefix = text;
            SetBandMultCount(BandMultCount + 1);
        }
    }
    if (!dok.empty()) {
        // The whole DOK of 8 characters is the key, so DOKs that share their first six stay apart.
        ContestLogFile->ReadSearch(21, band + PadStr(dok, 8));
        const bool worked =
            DbShellStatus == 0 && DokOf(ContestQsoRec()) == dok && ContestQsoRec().Band == record.Band;
        const std::string text = PadStr(dok, 8);
        if (worked) {
            if (TXmasMultList::TEntry* e = DokList.Find(text)) e->State = 2;
        } else {
            SetFieldStr(record.Mult3, dok);
            DokList.Insert(text, 1);
            LastDok = text;
            SetBandMultCount(BandMultCount + 1);
        }
    }
}

// Clears each remembered text after removing it, so a second call changes no count.
void TXmasLogger::UndoTentativeMultipliers() {
    PrefixList.ResetStates();
    DokList.ResetStates();
    if (!TrimWhite(LastPrefix).empty()) {
        PrefixList.Remove(PadStr(LastPrefix, 8));
        LastPrefix.clear();
        SetBandMultCount(BandMultCount - 1);
    }
    if (!TrimWhite(LastDok).empty()) {
        DokList.Remove(PadStr(LastDok, 8));
        LastDok.clear();
        SetBandMultCount(BandMultCount - 1);
    }
}

// Drops the tentative texts without lowering the count, since the count is set anew from the
// lists. Without recount, the points and QSO slots keep their values.
void TXmasLogger::LoadMultipliers(bool recount) {
    PrefixList.Clear();
    DokList.Clear();
    LastPrefix.clear();
    LastDok.clear();
    if (ContestLogFile == nullptr) return;
    const TKeepBuffer keep;
    TDbFile& f = *ContestLogFile;
    const std::string band(1, CurrentBand);
    f.ReadSearch(22, band);
    while (DbShellStatus == 0 && ContestQsoRec().Band == CurrentBand) {
        const std::string prefix = FieldStr(ContestQsoRec().Prefix);
        if (IsQsy(ContestQsoRec()) || prefix.empty()) {
            f.ReadNext(22);
            continue;
        }
        if (!PrefixList.Append(PadStr(prefix, 8))) break;
        // Jumps behind all QSOs with this prefix instead of reading each one. The key is 7
        // characters long, one for the band and six for the prefix; for the DOK below it is 9.
        f.ReadSearch(22, KeyPrefixSuccessor(band + PadStr(prefix, 6), 7));
    }
    f.ReadSearch(21, band);
    while (DbShellStatus == 0 && ContestQsoRec().Band == CurrentBand) {
        const std::string dok = DokOf(ContestQsoRec());
        if (IsQsy(ContestQsoRec()) || dok.empty()) {
            f.ReadNext(21);
            continue;
        }
        if (!DokList.Append(PadStr(dok, 8))) break;
        f.ReadSearch(21, KeyPrefixSuccessor(band + PadStr(dok, 8), 9));
    }
    SetBandMultCount(static_cast<int32_t>(PrefixList.Size() + DokList.Size()));
    if (recount) {
        SlotPoints = {};
        SlotQsos = {};
        NextQsoNumber = 1;
        CurrentQsos = 0;
        char lastBand = 0;
        // Walks the whole log once. Markers add nothing but set the band, so three QSOs and one
        // marker leave NextQsoNumber at 4.
        f.ReadFirst(4);
        while (DbShellStatus == 0) {
            const TContestQsoRec& r = ContestQsoRec();
            if (IsQsy(r)) {
                lastBand = r.QsyBand;
            } else {
                const uint8_t slot = XmasBandIndex(r.Band);
                if (slot != 0) {
                    SlotPoints[slot] += XmasQsoPoints();
                    ++SlotQsos[slot];
                }
                ++NextQsoNumber;
                lastBand = r.Band;
            }
            f.ReadNext(4);
        }
        // The last record read, QSO or marker, decides the band; an empty log leaves it as it was.
        if (lastBand != 0) CurrentBand = lastBand;
        for (const char b : {'b', 'c'}) {
            const TBandCounts counts = CountBand(b, nullptr);
            SlotMults[XmasBandIndex(b)] = counts.Prefixes + counts.Doks + counts.Codes;
        }
        const uint8_t slot = XmasBandIndex(CurrentBand);
        if (slot != 0) BandMultCount = SlotMults[slot];
    }
    const uint8_t slot = XmasBandIndex(CurrentBand);
    // A band other than 80 m and 40 m has no totals and shows zero.
    CurrentPoints = slot != 0 ? SlotPoints[slot] : 0;
    CurrentQsos = slot != 0 ? SlotQsos[slot] : 0;
}

// Fills the header buffer only; saving the header is left to the caller.
void TXmasLogger::RecomputeSummary() {
    TContestHeaderRec& h = ContestHeaderRec();
    // Clears bytes 196 to 225 by fixed offsets, so a change to the layout of TContestHeaderRec has
    // to be followed here.
    std::fill(reinterpret_cast<uint8_t*>(&h) + 196, reinterpret_cast<uint8_t*>(&h) + 226, uint8_t{0});
    // The points come from the running slots and not from the log, so these must be current, for
    // instance after LoadMultipliers with recount. All other figures are counted anew below.
    h.BandPoints[0] = SlotPoints[1];
    h.BandPoints[1] = SlotPoints[2];
    if (ContestLogFile == nullptr) return;
    const TKeepBuffer keep;
    Progress("Neuberechnung", 0, 500);
    int32_t read = 0;
    for (const char band : {'b', 'c'}) {
        const TBandCounts counts = CountBand(band, &read);
        // The header arrays start at 0 for 80 m, the slots at 1.
        const int i = XmasBandIndex(band) - 1;
        h.BandQsos[i] = static_cast<uint16_t>(counts.Qsos);
        h.BandMultName2[i] = static_cast<uint16_t>(counts.Prefixes);
        h.BandOfficialCodes[i] = static_cast<uint16_t>(counts.Codes);
        h.BandMultName1[i] = static_cast<uint16_t>(counts.Doks);
        h.BandMults[i] = static_cast<uint16_t>(counts.Prefixes + counts.Doks + counts.Codes);
    }
    Progress("Neuberechnung", -1, 500);
}

// Asks neither QsoComplete nor IsDuplicate; that is up to the caller. The counters advance only
// after the record has been added.
bool TXmasLogger::StoreQso() {
    if (ContestLogFile == nullptr) return false;
    TContestQsoRec& q = ContestQsoRec();
    const TContestQsoRec entry = q;
    const uint8_t slot = XmasBandIndex(q.Band);
    q.QsoNumber = 0;
    q.Points = XmasQsoPoints();
    q.Serial = NextQsoNumber;
    // With 12 QSOs stored on the band this one becomes number 13; a band without a slot gets 0.
    q.BandSerial = slot != 0 ? SlotQsos[slot] + 1 : 0;
    ContestLogFile->AddRecord();
    if (DbShellStatus != 0) {
        // Takes back the numbers and points set above, so the operator can correct the entry and
        // save again.
        ContestQsoRec() = entry;
        return false;
    }
    ++NextQsoNumber;
    if (slot != 0) {
        SlotPoints[slot] += XmasQsoPoints();
        ++SlotQsos[slot];
    }
    // The entry's multipliers are now the log's.
    LastPrefix.clear();
    LastDok.clear();
    // The texts stay in the lists, now as worked earlier, and their count stays as AddMultipliers
    // left it.
    PrefixList.ResetStates();
    DokList.ResetStates();
    const uint8_t current = XmasBandIndex(CurrentBand);
    CurrentPoints = current != 0 ? SlotPoints[current] : 0;
    CurrentQsos = current != 0 ? SlotQsos[current] : 0;
    PrefixResolved = false;
    return true;
}

// The same formula as XmasScore, but on the running slots, so tentative multipliers of the entry
// are included.
int32_t TXmasLogger::Score() const {
    const int64_t mults = int64_t{SlotMults[1]} + SlotMults[2];
    const int64_t points = int64_t{SlotPoints[1]} + SlotPoints[2];
    return static_cast<int32_t>(mults * points);
}
