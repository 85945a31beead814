/*
 * Applies the WAG rules to a QSO: free functions work out exchange texts, prefix, points and
 * duplicates, and TWagScoreBoard keeps the multiplier table and counters of the band being logged.
 * For a German entrant WagResolvePrefix fills DxccPrefix and WagFlag, which WagQsoPoints then
 * reads; for the other kinds DistrictFromExchange first takes the district letter from the
 * exchange text. RegisterMultiplier searches the log and notes a new table entry in PendingMult,
 * which UndoPendingMultiplier must take back before the same QSO is registered again. The record
 * buffer behind ContestQsoRec() is shared with the log searches, hence TKeepQsoBuffer around them.
 */
#include "contest/wagrules.h"

#include "core/messages.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/prefixdate.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

namespace {

// Capitals only: text still in lower case holds no letter for the tests below.
bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// DistrictFromExchange resets District to 0 but District2 to a blank, so both values have to count
// as no letter.
bool IsBlank(char c) {
    return c == 0 || c == ' ';
}

bool IsGermanSecond(char c) {
    return (c >= 'A' && c <= 'H') || (c >= 'J' && c <= 'N');
}

// substr throws for a start beyond the end; a short exchange text gives an empty string here
// instead.
std::string Part(const std::string& text, size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

std::string HomeCall(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return home;
}

// Keeps the record buffer of the log across a search.
class TKeepQsoBuffer {
public:
    TKeepQsoBuffer() : Saved(ContestQsoRec()) {}
    // Restoring in the destructor covers every early return of the searching method.
    ~TKeepQsoBuffer() { ContestQsoRec() = Saved; }
    // A copy would write the buffer back a second time when it is destroyed.
    TKeepQsoBuffer(const TKeepQsoBuffer&) = delete;
    TKeepQsoBuffer& operator=(const TKeepQsoBuffer&) = delete;

private:
    TContestQsoRec Saved;
};

// The leading blank sorts before the multiplier keys, so InsertDxcc has to test for an empty cell
// explicitly and cannot rely on the order.
const std::string EmptyDxccCell = " .";
constexpr char EmptyDistrictCell = '.';

} // namespace

uint8_t WagBandIndex(char band) {
    for (uint8_t i = 0; i < 5; ++i)
        if (WagBands[i] == band) return static_cast<uint8_t>(i + 1);
    return 0;
}

char FirstUpperLetter(const std::string& text) {
    for (const char c : text)
        if (IsLetter(c)) return c;
    return 0;
}

bool IsWagGermanCall(const std::string& call) {
    return call.size() >= 2 && call[0] == 'D' && IsGermanSecond(call[1]);
}

// A lone "D" passes here but not in IsWagGermanCall, so a call can be tested while it is still
// incomplete.
bool WagPartnerCallValid(const std::string& call) {
    if (call.empty() || call[0] != 'D') return false;
    return call.size() < 2 || IsGermanSecond(call[1]);
}

// The length tests come first, so home[0] to home[2] exist for the tests after them. "DL1A" gives
// 1, since a call with 'D' needs five characters; "DL10AB" gives 2 for its second digit; "DL1ABC"
// gives 0.
uint8_t WagCallsignFault(const std::string& call) {
    const std::string home = HomeCall(TrimWhite(call));
    if (home.empty() || (home[0] == 'D' && home.size() < 5) || home.size() < 3) return 1;
    if (IsDigit(home[0]) && IsDigit(home[1])) return 2;
    if (IsLetter(home[0]) && IsLetter(home[1]) && IsLetter(home[2])) return 2;
    if (home.size() > 7 && home.find('/') == std::string::npos) return 2;
    if (IsWagGermanCall(home)) {
        int digits = 0;
        for (const char c : home)
            if (IsDigit(c)) ++digits;
        if (digits >= 2) return 2;
    }
    return 0;
}

// The table keeps apart prefixes that a plain cut to four would merge: "GM/SH" and "GM/SC" would
// both become "GM/S" but turn into "GMsh" and "GMsc". A prefix without an entry is only padded or
// cut, so "DL" gives "DL" and two blanks.
std::string WagMultKey(const std::string& dxccPrefix) {
    static const struct {
        const char* Prefix;
        const char* Key;
    } Mapped[] = {{"RA-AS", "RAa"},  {"RA-EU", "RAe"},  {"GM", "GMsc"},   {"GM/SH", "GMsh"},
                  {"GM/SC", "GMsc"}, {"FO0/A", "FO/A"}, {"4UVIC", "4UVI"}};
    const std::string prefix = TrimWhite(dxccPrefix);
    for (const auto& m : Mapped)
        if (prefix == m.Prefix) return PadStr(m.Key, 4);
    return PadStr(prefix, 4);
}

uint8_t WagQsoPoints(const TContestQsoRec& qso, char kind) {
    if (kind == WagGermanEntrant) {
        const std::string prefix = TrimWhite(FieldStr(qso.DxccPrefix));
        // The order of the tests matters: "DL" is worth 1 whatever WagFlag says, and the flag (3
        // points) is looked at before the remaining prefixes get 5.
        if (prefix == "DL") return 1;
        if (qso.WagFlag != 0) return 3;
        return prefix.empty() ? 0 : 5;
    }
    // A QSO without a district letter scores nothing. With one, a foreign entrant gets 3 in each
    // mode, while a listener gets 1 in SSB and 3 otherwise.
    if (IsBlank(qso.District) && IsBlank(qso.District2)) return 0;
    if (kind == WagForeignEntrant) return 3;
    return TrimWhite(FieldStr(qso.Mode)) == "SSB" ? 1 : 3;
}

uint8_t WagQsoPoints(char kind) {
    return WagQsoPoints(ContestQsoRec(), kind);
}

std::string WagSerialText(int32_t serial) {
    // The picture "#@@@": three places filled with zeros, a fourth with a blank.
    if (serial < 0 || serial > 999) return std::to_string(serial);
    // Serial 7 becomes " 007" and 42 becomes " 042", four characters like the "1000" returned
    // above.
    const std::string digits = std::to_string(serial);
    return " " + std::string(3 - digits.size(), '0') + digits;
}

std::string WagStoredReceivedPart(const std::string& part) {
    if (part.size() == 1) return "00" + part;
    if (part.size() == 2) return "0" + part;
    return part;
}

// The cut to 9 leaves six characters for the part after the three of the report;
// DistrictFromExchange relies on the part starting at index 3.
std::string WagExchangeText(const std::string& report, const std::string& part) {
    return Part(PadStr(report, 3) + part, 0, 9);
}

std::string WagDefaultReport(const std::string& mode) {
    return TrimWhite(mode) == "CW" ? "599" : "59 ";
}

std::string WagCompleteReport(const std::string& report, const std::string& mode) {
    if (TrimWhite(mode) == "SSB") {
        // Padding first makes sure that the third character exists before it is overwritten: "5"
        // gives "5" and two blanks, "599" gives "59 ".
        std::string r = PadStr(report, 3);
        r[2] = ' ';
        return r;
    }
    const std::string trimmed = TrimWhite(report);
    // "57" becomes "579"; a report of another length is returned as it came.
    return trimmed.size() == 2 ? trimmed + "9" : report;
}

std::string WagSentPart(char kind, const std::string& ownDok, int32_t serial) {
    if (kind == WagGermanEntrant && !TrimWhite(ownDok).empty()) return TrimWhite(ownDok);
    return WagSerialText(serial);
}

void WagStoreExchanges(TContestQsoRec& qso, char kind, const std::string& sentReport,
                       const std::string& sentPart, const std::string& rcvdReport,
                       const std::string& rcvdPart) {
    SetFieldStr(qso.SentRstNr, WagExchangeText(sentReport, sentPart));
    if (kind == WagListener) {
        SetFieldStr(qso.RcvdRstNr, "");
        return;
    }
    const std::string part = kind == WagGermanEntrant ? WagStoredReceivedPart(rcvdPart) : rcvdPart;
    SetFieldStr(qso.RcvdRstNr, WagExchangeText(rcvdReport, part));
}

// Looks the call up in the prefix table and derives DxccPrefix, WagFlag and Points from the record
// found. Without force an existing DxccPrefix is kept, and a failed lookup changes nothing but
// Points.
bool WagResolvePrefix(TContestQsoRec& qso, char entrantKind, bool force) {
    if (entrantKind != WagGermanEntrant) {
        qso.Points = WagQsoPoints(qso, entrantKind);
        return true;
    }
    // Leaves before Points is set, so a QSO marked this way keeps its stored prefix and points.
    if (qso.NoPrefixLookup != 0) return true;
    const std::string call = TrimWhite(FieldStr(qso.Call));
    bool result = true;
    bool found = false;
    if (!call.empty() && OpenPrefixFile()) {
        std::string part;
        GetCallsignPart(call, CallPartPrefix, part);
        int answered = 0;
        // A whole-call exception takes the place of the prefix search. If the search for the
        // prefix part fails, the home call is tried, unless it is the same text and would fail
        // again.
        int status = FindWholeCallException(call) ? 0 : ResolveCallPrefix(part, qso.QsoDate, 0, answered);
        if (status != 0 && HomeCall(call) != part)
            status = ResolveCallPrefix(HomeCall(call), qso.QsoDate, 0, answered);
        found = status == 0 && PrefixBuffer != nullptr;
        if (found) {
            const std::string wae = TrimWhite(FieldStr(PrefixBuffer->WaePrefix));
            SetFieldStr(qso.Prefix, FieldStr(PrefixBuffer->Prefix));
            // The WAE prefix goes before the DXCC one, and its presence alone sets WagFlag, which
            // is worth 3 points instead of 5.
            if (FieldStr(qso.DxccPrefix).empty() || force)
                SetFieldStr(qso.DxccPrefix, wae.empty() ? FieldStr(PrefixBuffer->DxccPrefix) : wae);
            qso.WagFlag = wae.empty() ? 0 : 255;
        }
        ClosePrefixFile();
    }
    // With force, old prefix data must not survive a failed lookup, or the QSO would go on scoring
    // by it. A call of up to two characters still counts as acceptable.
    if (!found && force) {
        SetFieldStr(qso.DxccPrefix, "");
        qso.WagFlag = 0;
        result = call.size() <= 2;
    }
    qso.Points = WagQsoPoints(qso, WagGermanEntrant);
    return result;
}

bool WagResolvePrefix(bool force) {
    return WagResolvePrefix(ContestQsoRec(), ContestHeaderRec().EntrantKind, force);
}

bool WagIsDuplicate(char band, const std::string& call, const std::string& mode) {
    if (ContestLogFile == nullptr) return false;
    const TKeepQsoBuffer keep;
    // The key has fixed widths, 1 for the band, 14 for the home call and 6 for the mode, so each
    // part must be padded for the search to match.
    const std::string key = std::string(1, band) + PadStr(HomeCall(TrimWhite(call)), 14) + PadStr(mode, 6);
    ContestLogFile->ReadFind(9, key);
    return DbShellStatus == 0;
}

// The sums are multiplied, not the slots one by one: points 100 and 50 with multipliers 10 and 5
// give 150 * 15 = 2250. Slot 0 is left out.
int64_t WagClaimedScore(const std::array<int32_t, 6>& slotPoints, const std::array<int32_t, 6>& slotMults) {
    int64_t points = 0, mults = 0;
    for (size_t i = 1; i <= 5; ++i) {
        points += slotPoints[i];
        mults += slotMults[i];
    }
    return points * mults;
}

std::string WagPrefixUnknownText() {
    // The literal is split because a hex escape takes in all hex digits that follow; the 'f' of
    // "fix" would otherwise become part of \xE4.
    return LangStr("Pr\xE4"
                   "fix unbekannt",
                   "prefix not found");
}

std::string WagInvalidCallText() {
    return LangStr("ung\xFCltiges Rufzeichen", "invalid call");
}

std::string WagDuplicateText() {
    return LangStr("Call bereits auf Band/Mode vorhanden", "Call already exists on band/mode");
}

// ---- the score board ----

TWagScoreBoard::TWagScoreBoard() {
    ClearTables();
}

// Returned by reference because RegisterMultiplier also stores the letter through it.
char& TWagScoreBoard::CurrentDistrict2() {
    return District2Letters[WagBandIndex(CurrentBand)];
}

// The counters are not touched, so they must be reset or recounted separately.
void TWagScoreBoard::ClearTables() {
    DxccCells.fill(EmptyDxccCell);
    DxccLook.fill(TWagCellLook::Grey);
    DistrictCells.fill(EmptyDistrictCell);
    DistrictLook.fill(TWagCellLook::Grey);
    PendingMult.clear();
    District2Letters.fill(' ');
}

// BandMults and the slot of the current band must stay equal, as ClaimedScore reads only the
// slots.
void TWagScoreBoard::CountNewMultiplier() {
    ++BandMults;
    SlotMults[WagBandIndex(CurrentBand)] = BandMults;
}

// Keeps the cells sorted with the empty ones at the end. Inserting the key of "F" between "DL" and
// "G" moves "G" and all behind it up by one, looks included; in a full table the last cell drops
// out.
void TWagScoreBoard::InsertDxcc(const std::string& key, bool colour) {
    for (int i = 0; i < WagDxccCells; ++i) {
        if (DxccCells[i] == EmptyDxccCell || DxccCells[i] > key) {
            if (DxccCells[i] != EmptyDxccCell)
                for (int j = WagDxccCells - 1; j > i; --j) {
                    DxccCells[j] = DxccCells[j - 1];
                    DxccLook[j] = DxccLook[j - 1];
                }
            DxccCells[i] = key;
            DxccLook[i] = colour ? TWagCellLook::New : TWagCellLook::Grey;
            return;
        }
    }
    // A full table shows no more; the multiplier still counts.
}

// Sorted insertion as in InsertDxcc; letters are compared as unsigned so that bytes above 127 sort
// last.
void TWagScoreBoard::InsertDistrict(char letter, bool colour) {
    for (int i = 0; i < WagDistrictCells; ++i) {
        const unsigned char cell = static_cast<unsigned char>(DistrictCells[i]);
        if (cell == EmptyDistrictCell || cell > static_cast<unsigned char>(letter)) {
            if (cell != EmptyDistrictCell)
                for (int j = WagDistrictCells - 1; j > i; --j) {
                    DistrictCells[j] = DistrictCells[j - 1];
                    DistrictLook[j] = DistrictLook[j - 1];
                }
            DistrictCells[i] = letter;
            DistrictLook[i] = colour ? TWagCellLook::New : TWagCellLook::Grey;
            return;
        }
    }
}

// The search goes by record.Band, but table and counters belong to CurrentBand, so the result fits
// only when both are the same band.
void TWagScoreBoard::RegisterMultiplier(TContestQsoRec& record, bool colour) {
    SetFieldStr(record.Mult1, "");
    if (ContestLogFile == nullptr) return;
    const TKeepQsoBuffer keep;
    if (German()) {
        const std::string prefix = FieldStr(record.DxccPrefix);
        if (TrimWhite(prefix).empty()) return;
        const std::string key = WagMultKey(prefix);
        // The stored prefix decides, so "GM" and "GM/SC" are two multipliers though both show "GMsc".
        ContestLogFile->ReadFind(10, std::string(1, record.Band) + PadStr(prefix, 6));
        // Status 0 means that the log already holds a QSO with this band and prefix: no new
        // multiplier, and Mult1 stays empty.
        if (DbShellStatus == 0) {
            if (colour)
                for (int i = 0; i < WagDxccCells; ++i)
                    if (TrimWhite(DxccCells[i]) == TrimWhite(key)) DxccLook[i] = TWagCellLook::Worked;
            return;
        }
        SetFieldStr(record.Mult1, key);
        InsertDxcc(key, colour);
        PendingMult = key;
        CountNewMultiplier();
        return;
    }
    const char district = record.District;
    const char district2 = record.District2;
    if (IsBlank(district) && IsBlank(district2)) return;
    // A second-district letter takes precedence over District. It is compared with the one letter
    // kept per band slot, not searched in the log; a letter other than the one kept brings
    // nothing.
    if (!IsBlank(district2)) {
        char& current = CurrentDistrict2();
        if (district2 == current) {
            if (colour) DistrictLook[WagDistrictCells - 1] = TWagCellLook::Worked;
        } else if (IsBlank(current)) {
            current = district2;
            SetFieldStr(record.Mult1, std::string(1, district2));
            DistrictCells[WagDistrictCells - 1] = district2;
            if (colour) DistrictLook[WagDistrictCells - 1] = TWagCellLook::New;
            CountNewMultiplier();
        }
        return;
    }
    ContestLogFile->ReadFind(14, std::string(1, record.Band) + std::string(1, district));
    if (DbShellStatus == 0) {
        if (colour)
            for (int i = 0; i < WagDistrictCells; ++i)
                if (DistrictCells[i] == district) DistrictLook[i] = TWagCellLook::Worked;
        return;
    }
    SetFieldStr(record.Mult1, std::string(1, district));
    InsertDistrict(district, colour);
    PendingMult = std::string(1, district);
    CountNewMultiplier();
}

// The colours go back to grey even when nothing is pending. Otherwise the cell is closed up and
// the counter lowered, which is right only while CurrentBand is still the band of the
// registration.
void TWagScoreBoard::UndoPendingMultiplier() {
    DxccLook.fill(TWagCellLook::Grey);
    DistrictLook.fill(TWagCellLook::Grey);
    if (PendingMult.empty()) return;
    if (German()) {
        for (int i = 0; i < WagDxccCells; ++i) {
            if (DxccCells[i] != PendingMult) continue;
            for (int j = i; j < WagDxccCells - 1; ++j)
                DxccCells[j] = DxccCells[j + 1];
            DxccCells[WagDxccCells - 1] = EmptyDxccCell;
            break;
        }
    } else {
        for (int i = 0; i < WagDistrictCells; ++i) {
            if (DistrictCells[i] != PendingMult[0]) continue;
            for (int j = i; j < WagDistrictCells - 1; ++j)
                DistrictCells[j] = DistrictCells[j + 1];
            DistrictCells[WagDistrictCells - 1] = EmptyDistrictCell;
            break;
        }
    }
    // Clearing the text keeps a second call from lowering the counters again.
    PendingMult.clear();
    --BandMults;
    SlotMults[WagBandIndex(CurrentBand)] = BandMults;
}

// For a German entrant this only copies the DOK out of the stored received text, and only for
// German calls. For the others it reads the typed text, received for a foreign entrant and sent
// for a listener.
void TWagScoreBoard::DistrictFromExchange(const std::string& sentReport, const std::string& sentPart,
                                          const std::string& rcvdReport, const std::string& rcvdPart) {
    TContestQsoRec& q = ContestQsoRec();
    if (German()) {
        const std::string call = FieldStr(q.Call);
        if (call.size() > 2 && IsWagGermanCall(call)) {
            const std::string rcvd = FieldStr(q.RcvdRstNr);
            SetFieldStr(q.Dok, Part(rcvd, 3, 6));
            SetFieldStr(q.DokTail, Part(rcvd, 9, 2));
        }
        return;
    }
    q.District = 0;
    SetFieldStr(q.DokTail, "");
    SetFieldStr(q.Dok, "");
    q.District2 = ' ';
    std::string text;
    if (EntrantKind == WagForeignEntrant) {
        text = WagExchangeText(rcvdReport, rcvdPart);
        SetFieldStr(q.RcvdRstNr, text);
    } else {
        text = WagExchangeText(sentReport, sentPart);
        SetFieldStr(q.SentRstNr, text);
    }
    // More than three characters means that something follows the report: "599F12" gives District
    // 'F' and Dok "F12", while "599" alone leaves both empty.
    if (TrimWhite(text).size() > 3) {
        q.District = FirstUpperLetter(text);
        SetFieldStr(q.Dok, Part(text, 3, 6));
        SetFieldStr(q.DokTail, Part(text, 9, 2));
    }
    // Must come before the new registration, or each correction of the exchange would count one
    // more multiplier.
    UndoPendingMultiplier();
    // RegisterMultiplier puts the record buffer back when it returns, so a Mult1 written straight
    // into the buffer would be lost. It works on a copy that is stored afterwards.
    TContestQsoRec copy = ContestQsoRec();
    RegisterMultiplier(copy, true);
    ContestQsoRec() = copy;
}
