#include "contest/contestpoints.h"

#include "components/locator.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool InList(const std::vector<std::string>& list, const std::string& text) {
    for (const std::string& entry : list)
        if (!entry.empty() && entry == text) return true;
    return false;
}

bool FirstCharIn(const std::string& letters, const std::string& text) {
    if (text.empty()) return false;
    for (const char c : letters)
        if (c != 0 && c == text[0]) return true;
    return false;
}

std::string ReceivedDok(const TContestQsoRec& qso) {
    return FieldStr(qso.Dok) + FieldStr(qso.DokTail);
}

bool IsHomeArea(const TContestDefinition& d, const TContestQsoRec& qso) {
    return InList(d.HomeDokList, ReceivedDok(qso)) || FirstCharIn(d.HomeDistrictLetters, FieldStr(qso.Dok));
}

bool IsSpecial(ContestCode code, const std::string& call) {
    const std::vector<std::string>& list = ContestSpecialStations(code);
    return std::find(list.begin(), list.end(), call) != list.end();
}

bool InCategories(int category, std::initializer_list<int> categories) {
    return std::find(categories.begin(), categories.end(), category) != categories.end();
}

// The log's buffer is the QSO under work; the rules that search the log keep a copy and put it back.
class TBufferGuard {
public:
    TBufferGuard() : Saved(ContestQsoRec()) {}
    ~TBufferGuard() {
        // Back onto the QSO's own key position (base call, date, time), then its bytes.
        if (ContestLogFile == nullptr) return;
        std::string home;
        GetCallsignPart(FieldStr(Saved.Call), CallPartHome, home);
        ContestLogFile->ReadSearch(2, PadStr(home, 14) + DayNumberKey(Saved.QsoDate) +
                                          SecondsKey(Saved.QsoTime));
        ContestLogFile->ClearRecord();
        ContestQsoRec() = Saved;
    }
    TBufferGuard(const TBufferGuard&) = delete;
    TBufferGuard& operator=(const TBufferGuard&) = delete;
    const TContestQsoRec Saved;
};

// Codes 'K' and 'R': 1 for the first QSO of the log with a station of the own DOK, 0 for later ones.
int32_t FirstOwnDokPoints(const TContestQsoRec& qso) {
    if (ContestLogFile == nullptr) return 1;
    const TBufferGuard guard;
    const std::string dok = ReceivedDok(qso);
    ContestLogFile->ReadSearch(18, PadStr(dok, 8));
    if (DbShellStatus != 0) return 1;
    const TContestQsoRec& found = ContestQsoRec();
    if (ReceivedDok(found) != dok) return 1;
    const bool same = FieldStr(found.Call) == FieldStr(qso.Call) && found.QsoDate == qso.QsoDate &&
                      found.QsoTime == qso.QsoTime;
    return same ? 1 : 0;
}

// Code 'N': 500 for the QSO that opened its four-character square on its band.
int32_t NewSquareBonus(const TContestQsoRec& qso) {
    if (qso.QsoNumber == 0) return 0;
    if (ContestLogFile == nullptr) return 500;
    const TBufferGuard guard;
    const std::string square =
        FieldStr(qso.Locator).substr(0, std::min<size_t>(4, FieldStr(qso.Locator).size()));
    ContestLogFile->ReadSearch(23, std::string(1, qso.Band) + square);
    auto inSquare = [&](const TContestQsoRec& r) {
        return r.Band == qso.Band && FieldStr(r.Locator).substr(0, 4) == square;
    };
    if (DbShellStatus != 0 || !inSquare(ContestQsoRec())) return 500;
    while (DbShellStatus == 0 && inSquare(ContestQsoRec())) {
        const TContestQsoRec& r = ContestQsoRec();
        if (r.QsoNumber == qso.QsoNumber) return FieldStr(r.Mult1).substr(0, 4) == square ? 500 : 0;
        ContestLogFile->ReadNext(23);
    }
    return 0;
}

int64_t NordicPoints(const TContestQsoRec& qso) {
    const int64_t d = qso.Distance;
    int64_t points = 0;
    switch (qso.Band) {
    case 'j':
    case 'k':
    case 'l':
        points = std::min<int64_t>(d, 2000);
        break;
    case 'm':
        points = d;
        break;
    case 'n':
        points = 2 * d;
        break;
    case 'o':
        points = 3 * d;
        break;
    case 'p':
        points = 4 * d;
        break;
    case 'q':
        points = 5 * d;
        break;
    case 's':
        points = 6 * d;
        break;
    default:
        return 0;
    }
    return points + NewSquareBonus(qso);
}

int64_t RulePoints(const TContestDefinition& d, const TContestHeaderRec& h, const TContestQsoRec& qso) {
    const std::string call = FieldStr(qso.Call);
    const bool shortCall = call.size() < 3;
    const std::string dok = FieldStr(qso.Dok);
    const std::string ownDok = FieldStr(h.OwnDok);
    const int cat = h.Category;
    const int64_t dist = qso.Distance;
    switch (h.ContestCode) {
    case '1':
        return 1;
    case '2': {
        if (shortCall) return 1;
        int32_t p = IsGermanClubCall(call) ? 2 : 1;
        if ((dok.size() == 2 || dok.size() == 3) && dok.back() == 'N') p = 3;
        if (IsSpecial('2', call)) p = 6;
        return p;
    }
    case '3': {
        if (shortCall) return 1;
        int32_t p = IsGermanClubCall(call) ? 5 : 1;
        if (IsSpecial('3', call)) p = 10;
        return p;
    }
    case 'A':
        return IsSpecial('A', call) ? 2 : 1;
    case 'B': {
        int64_t p = 1;
        if (cat == 2 || cat == 3) p = dist;
        if (cat == 4) p = 2;
        if (!ownDok.empty() && ReceivedDok(qso) == ownDok) p = cat == 4 ? 1 : 0;
        return p;
    }
    case 'C':
        if (d.TwoCallMode != 0) return 1;
        if (InCategories(cat, {1, 4, 6})) return IsHomeArea(d, qso) ? 3 : 1;
        return 3;
    case 'D':
        return 2;
    case 'F':
        if (shortCall) return 0;
        if (ReceivedDok(qso) == ownDok) return 0;
        return cat == 3 || cat == 4 ? dist : 1;
    case 'G': {
        if (shortCall) return 0;
        int64_t p = cat >= 3 && cat <= 6 ? dist : 1;
        if (dok == ownDok && (cat == 7 || cat == 8)) p = 0;
        return p;
    }
    case 'H': {
        if (FieldStr(qso.DxccPrefix) != "4X") return 0;
        const int32_t p = qso.Band == 'a' || qso.Band == 'b' || qso.Band == 'c' ? 2 : 1;
        return IsValidDokOrArea(dok, 'H') ? p : 0;
    }
    case 'I':
        if (shortCall) return 0;
        return !dok.empty() && dok[0] == 'I' && IsGermanClubCall(call) ? 2 : 1;
    case 'J':
        if (shortCall) return 0;
        return cat == 3 || cat == 4 ? dist : 1;
    case 'K':
        return dok != ownDok ? 1 : FirstOwnDokPoints(qso);
    case 'L': {
        if (shortCall) return 0;
        int32_t p = FieldStr(qso.Mode) == "CW" ? 2 : 1;
        if (IsGermanClubCall(call)) p = 5;
        if (IsSpecial('L', call)) p = 10;
        return p;
    }
    case 'N':
        return shortCall ? 0 : NordicPoints(qso);
    case 'O': {
        if (shortCall) return 1;
        int64_t p = qso.Band == 'k' || qso.Band == 'l' ? dist : 1;
        if (dok == ownDok) p = 0;
        return p;
    }
    case 'P':
        return call.rfind("DN", 0) == 0 ? 5 : 3;
    case 'Q':
        if (shortCall) return 1;
        if (IsHomeArea(d, qso)) return call[2] == '0' ? 10 : 5;
        return 1;
    case 'R':
        if (shortCall) return 0;
        if (dok != ownDok) return InCategories(cat, {1, 3, 5}) ? 5 : 1;
        return FirstOwnDokPoints(qso);
    case 'S':
    case 'T':
    case 'U':
        return shortCall ? 0 : 1;
    case 'V':
        if (cat == 3 || cat == 4) return IsHomeArea(d, qso) ? 1 : 0;
        return IsHomeArea(d, qso) ? 3 : 1;
    case 'Y': {
        int32_t p = IsSpecial('Y', call) ? 10 : 1;
        if (FirstCharIn(d.HomeDistrictLetters, dok)) return 5;
        if (dok == "VFDB" || dok == "555Z") p = 10;
        if (dok == "MD1200" || dok == "KMU05") p = 5;
        return p;
    }
    case 'Z':
        if (shortCall) return 0;
        return !d.MemberMarker.empty() && GetRcvdExchange(qso).find(d.MemberMarker) != std::string::npos ? 5
                                                                                                         : 1;
    default:
        return 2;
    }
}

} // namespace

int64_t ContestQsoPoints(const TContestDefinition& definition, const TContestHeaderRec& header,
                         const TContestQsoRec& qso) {
    // A copy: the rules that search the log move its buffer, which may be where qso lives.
    const TContestQsoRec copy = qso;
    return std::max<int64_t>(0, RulePoints(definition, header, copy));
}

int64_t StdContestQsoPoints(const TContestDefinition& definition) {
    const TContestQsoRec qso = ContestQsoRec();
    const TContestHeaderRec header = ContestHeaderRec();
    return ContestQsoPoints(definition, header, qso);
}

uint16_t ContestPointsField(int64_t points) {
    return static_cast<uint16_t>(std::clamp<int64_t>(points, 0, 65535));
}

bool IsGermanCall(const std::string& call) {
    if (call.size() < 2 || call[0] != 'D') return false;
    const char c = call[1];
    return (c >= 'A' && c <= 'H') || (c >= 'J' && c <= 'O') || c == 'R';
}

bool IsGermanClubCall(const std::string& call) {
    if (call.size() < 3 || call[0] != 'D' || call[2] != '0') return false;
    return std::string("ABCDFKLMOP").find(call[1]) != std::string::npos;
}

bool IsValidDok(const std::string& dok) {
    static const char* const twoCharacterCodes[] = {"BN", "BS", "BY", "CW", "DC", "DN", "DW", "DX", "FA",
                                                    "FM", "IM", "IW", "JK", "JL", "JR", "KA", "MF", "MH",
                                                    "ND", "RP", "SD", "SH", "SQ", "WN", "XX", "YL", "1N",
                                                    "2N", "3N", "4N", "5N", "6N", "7N", "8N", "9N"};
    if (dok.size() < 2) return false;
    if (dok.size() >= 3) return true;
    for (const char* code : twoCharacterCodes)
        if (dok == code) return true;
    return false;
}

bool IsValidHolylandArea(const std::string& area) {
    static const char* const districts[] = {"AK", "HF", "RA", "YZ", "AS", "HS", "RM", "ZF",
                                            "AZ", "HB", "RH", "BS", "JN", "SM", "BL", "JS",
                                            "TA", "HD", "KT", "TK", "HG", "PT", "YN"};
    if (area.size() != 5 || !IsLetter(area[0]) || !IsDigit(area[1]) || !IsDigit(area[2])) return false;
    const std::string district = area.substr(3, 2);
    for (const char* d : districts)
        if (district == d) return true;
    return false;
}

bool IsValidDokOrArea(const std::string& text, ContestCode code) {
    return code == 'H' ? IsValidHolylandArea(text) : IsValidDok(text);
}

bool IsValidDokOrArea(const std::string& text) {
    return IsValidDokOrArea(text, ContestHeaderRec().ContestCode);
}

std::string UsStateOrEmpty(const std::string& text) {
    static const char* const states[] = {
        "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
        "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
        "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "DC"};
    for (const char* s : states)
        if (text == s) return text;
    return std::string();
}

int CallsignFault(const std::string& call) {
    std::string base;
    GetCallsignPart(TrimWhite(call), CallPartHome, base);
    if (base.empty()) return 1;
    if (base[0] == 'D' && base.size() < 5) return 1;
    if (base.size() < 3) return 1;
    const int digits = static_cast<int>(std::count_if(base.begin(), base.end(), IsDigit));
    if (IsDigit(base[0]) && IsDigit(base[1])) return 2;
    if (IsLetter(base[0]) && IsLetter(base[1]) && IsLetter(base[2])) return 2;
    if (base.size() > 8 && base.find('/') == std::string::npos) return 2;
    if (IsGermanCall(base) && digits >= 2 && base.size() != 8) return 2;
    return 0;
}

int32_t ContestDistanceKm(const std::string& locator) {
    double km = 0, bearing = 0, lon = 0;
    if (!LocatorDistance(OwnLocator, locator, km, bearing, lon)) return 0;
    return static_cast<int32_t>(std::lround(km));
}

std::vector<std::string>& ContestSpecialStations(ContestCode code) {
    static std::map<char, std::vector<std::string>> tables;
    return tables[code];
}
