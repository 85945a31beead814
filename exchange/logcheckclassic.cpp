// LogCheck classic query: the criteria record, the index choice, the tests and the run.
#include "exchange/logcheckclassic.h"

#include "components/fuzzy.h"
#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/fieldpos.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/real48.h"
#include "datafiles/selectedbulk.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Sort choices of the logbook access layer.
constexpr uint32_t SortNumber = 1, SortDate = 2, SortCall = 4, SortDok = 8, SortDxcc = 16, SortState = 64,
                   SortLocator = 128;

// The alternatives of a criterion, separated by ","; empty ones are dropped, so a trailing comma
// never turns a criterion into one that every QSO meets.
std::vector<std::string> Alternatives(const std::string& criterion) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = criterion.find(',', start);
        // For "DL,,F," the cuts are "DL", "", "F" and "". The last cut runs to the end of the text
        // because no comma follows it.
        const std::string part =
            criterion.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Blanks are not trimmed here: "A, B" gives "A" and " B". A test that wants the blank
        // gone, as DxccListMatches does, has to trim it itself.
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Holds when the criterion is empty or one of its alternatives holds.
template <class Test> bool AnyAlternative(const std::string& criterion, Test test) {
    const std::vector<std::string> parts = Alternatives(criterion);
    // A criterion such as "," splits into nothing and so holds like an empty one. MakeClassicText
    // uses the same split, so both agree on what counts as no criterion.
    if (parts.empty()) return true;
    for (const std::string& p : parts)
        if (test(p)) return true;
    return false;
}

std::string Home(const std::string& call) {
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    return home;
}

// The text with its upper-cased home call written over its first characters.
std::string CallComparisonText(const std::string& text) {
    // The result keeps the length of the text, which MatchCallList relies on when it indexes both
    // texts. With home call DL1ABC, "F/DL1ABC" becomes "DL1ABCBC": six characters are overwritten
    // and the last two stay.
    std::string out = text;
    const std::string home = UpperCaseDe(Home(text));
    for (size_t i = 0; i < home.size() && i < out.size(); ++i)
        out[i] = home[i];
    return out;
}

bool Similar(const std::string& search, const std::string& candidate) {
    uint8_t percent = 0;
    std::string score;
    // Percentage and score are dropped; the yes or no of the match is all the tests need.
    return FuzzyMatch(search, candidate, percent, score);
}

bool NotBlank(const std::string& text) {
    return !TrimWhite(text).empty();
}

int32_t MegaToHz(double mhz) {
    // Rounded, not truncated: 14,35 kept as a 6-byte real lies a hair below 14.35.
    const double hz = std::llround(mhz * 1000000.0);
    // Clamped before the cast, because a double outside the int32_t range must not be converted.
    // 10368 MHz would be 10368000000 Hz and becomes 2147483647.
    return hz > 2147483647.0 ? 2147483647 : hz < -2147483647.0 ? -2147483647 : static_cast<int32_t>(hz);
}

std::string CallListExtra(const std::string& call, uint8_t tag) {
    // Without a hook the text is empty, so a ticked membership box or a filled call remark then
    // rejects the QSO.
    if (LogbookCallListFieldHook == nullptr) return {};
    return LogbookCallListFieldHook(PadStr(Home(call), 10), tag);
}

bool CallListNeeded(const TLogCheckClassicQuery& q) {
    if (q.DigBox || q.AgcwBox || q.MfBox || q.LdkBox) return true;
    for (int i = 0; i < 6; ++i)
        if (q.MBoxes[i] || q.LBoxes[i]) return true;
    // Byte 0 of such a record text is its length, so a nonzero first byte means that the text is
    // not empty.
    return q.Note[0] != 0 || q.CallRemark[0] != 0 || q.QslVia[0] != 0;
}

// The raw field texts of the current logbook QSO, each read once per QSO.
class TClassicFields {
public:
    void NextQso() {
        // Raising the generation makes all cached texts stale at once, without touching the 256
        // strings. A stamp of 0 means not read, so when the counter wraps to 0 the stamps are
        // cleared and counting restarts at 1; otherwise a very old stamp could pass for a current
        // one.
        if (++FGeneration == 0) {
            FStamp.fill(0);
            FGeneration = 1;
        }
    }
    // The reference points into the cache and keeps its text until this same field is read again
    // after NextQso. Reading other fields does not disturb it, so callers may hold the call while
    // they test the rest.
    const std::string& operator()(uint8_t field) {
        if (FStamp[field] != FGeneration) {
            // Cleared first so that a read which writes nothing cannot hand on the text of the
            // previous QSO.
            FText[field].clear();
            GetQsoField(1, field, 1, FText[field]);
            FStamp[field] = FGeneration;
        }
        return FText[field];
    }

private:
    // Starts one ahead of the zeroed stamps, so the first access to a field reads it.
    uint32_t FGeneration = 1;
    std::array<uint32_t, 256> FStamp{};
    std::array<std::string, 256> FText;
};

// A text criterion with whether it tests anything: an empty one (or one of commas only) holds for
// every QSO, so its field need not be read.
struct TClassicText {
    std::string Text;
    bool Active = false;
};

TClassicText MakeClassicText(const std::string& text) {
    // Decided once per run; "," gives Active false just as an empty text does.
    return {text, !Alternatives(text).empty()};
}

// The criteria of a run, taken from the record once.
struct TClassicCriteria {
    bool Similar = false;
    std::string Call, Suffix, Mode, Dxcc, Note, CallRemark, Remarks, Band;
    // Kept apart from the TClassicText members because the DXCC is compared as a whole by
    // DxccListMatches, not as a beginning by MatchTextList.
    bool DxccActive = false;
    TClassicText Name, Qth, Dok, Iota, CqZone, Continent, Locator, Special, Satellite, Wkd, QslVia, UsState,
        County;
    // In Hz. An upper limit of 0 means none, and a lower limit of 0 lets a frequency of 0 Hz pass.
    int32_t FreqFrom = 0, FreqTo = 0;
};

TClassicCriteria MakeClassicCriteria(const TLogCheckClassicQuery& q) {
    TClassicCriteria c;
    c.Similar = q.Similar != 0;
    // The lengths given here must fit the record: each is the size of the byte array less one for
    // the length byte, so Call with 15 bytes takes 14.
    c.Call = ClassicText(q.Call, 14);
    c.Suffix = ClassicText(q.Suffix, 3);
    c.Name = MakeClassicText(ClassicText(q.Name, 20));
    c.Qth = MakeClassicText(ClassicText(q.Qth, 20));
    c.Dok = MakeClassicText(ClassicText(q.Dok, 8));
    c.Iota = MakeClassicText(ClassicText(q.Iota, 6));
    c.Mode = ClassicText(q.Mode, 6);
    c.Dxcc = ClassicText(q.Dxcc, 6);
    c.DxccActive = !Alternatives(UpperCaseDe(c.Dxcc)).empty();
    c.CqZone = MakeClassicText(ClassicText(q.CqZone, 2));
    c.Continent = MakeClassicText(ClassicText(q.Continent, 2));
    c.Locator = MakeClassicText(ClassicText(q.Locator, 6));
    // Trimmed before it is split, so a text of blanks becomes inactive. Blanks next to an inner
    // comma remain part of their alternative.
    c.Special = MakeClassicText(TrimWhite(ClassicText(q.Special, 10)));
    c.Satellite = MakeClassicText(ClassicText(q.Satellite, 6));
    c.Wkd = MakeClassicText(ClassicText(q.Wkd, 10));
    c.QslVia = MakeClassicText(ClassicText(q.QslVia, 10));
    c.UsState = MakeClassicText(ClassicText(q.UsState, 2));
    c.County = MakeClassicText(ClassicText(q.County, 25));
    c.FreqFrom = MegaToHz(ClassicFrequency(q.FreqFrom));
    c.FreqTo = MegaToHz(ClassicFrequency(q.FreqTo));
    c.Note = ClassicText(q.Note, 10);
    c.CallRemark = ClassicText(q.CallRemark, 10);
    c.Remarks = ClassicText(q.Remarks, 25);
    c.Band = ClassicText(q.Band, 10);
    return c;
}

// All tests of one QSO, in the documented order.
bool QsoPasses(const TLogCheckClassicQuery& q, const TClassicCriteria& c, bool useCallList,
               TClassicFields& Field) {
    const bool similar = c.Similar;
    const auto text = [&](uint8_t field, const TClassicText& criterion) {
        // The order of the two conditions matters: for an inactive criterion the field is not
        // fetched from the logbook at all.
        return !criterion.Active || MatchTextList(Field(field), criterion.Text, similar);
    };
    const std::string& call = Field(2);
    // All criteria are joined by "and", and the first one that fails ends the test, so a QSO
    // rejected by its call costs a single field read.
    if (!MatchCallList(call, c.Call, similar)) return false;
    if (!CallSuffixMatches(call, c.Suffix)) return false;
    if (!text(19, c.Name) || !text(20, c.Qth) || !text(7, c.Dok) || !text(10, c.Iota)) return false;
    if (!c.Mode.empty() && !ModesMatch(Field(16), c.Mode)) return false;
    if (c.DxccActive && !DxccListMatches(Field(3), c.Dxcc)) return false;
    if (!text(4, c.CqZone) || !text(5, c.Continent) || !text(6, c.Locator) || !text(38, c.Special) ||
        !text(35, c.Satellite) || !text(45, c.Wkd) || !text(36, c.QslVia))
        return false;
    if (q.IotaBox && !NotBlank(Field(10))) return false;
    const std::pair<uint8_t, uint8_t> callListBoxes[] = {{q.DigBox, 1}, {q.AgcwBox, 2}, {q.MfBox, 5}};
    for (const auto& [box, tag] : callListBoxes)
        if (box && !NotBlank(useCallList ? CallListExtra(call, tag) : "")) return false;
    if (q.LdkBox && !NotBlank(Field(69))) return false;
    // The box index 0 to 5 maps to the call list tags 8 to 13, and for the L boxes below to the
    // fields 60 to 65. ColumnValue uses the same mapping, and the two must change together.
    for (int i = 0; i < 6; ++i)
        if (q.MBoxes[i] && !NotBlank(useCallList ? CallListExtra(call, static_cast<uint8_t>(8 + i)) : ""))
            return false;
    for (int i = 0; i < 6; ++i)
        if (q.LBoxes[i] && !NotBlank(Field(static_cast<uint8_t>(60 + i)))) return false;
    if ((q.DokBox || q.SDokBox) && !DokFlagMatches(Field(7), q.DokBox != 0, q.SDokBox != 0)) return false;
    // A QSO day is -1 at worst, which no date-from of -1 or below excludes.
    if (q.DateFrom > -1 || q.DateTo > 0) {
        const int32_t day = ParseDayNumber("dd.mm.yyyy", Field(1));
        // A DateFrom of 0 already counts as a limit here and drops QSOs whose day is -1; with
        // DateFrom -1 and a DateTo set they pass.
        if (day < q.DateFrom) return false;
        if (q.DateTo > 0 && day > q.DateTo) return false;
    }
    const int32_t hz = FreqStrToHz(Field(18));
    if (hz < c.FreqFrom) return false;
    // Both ends belong to the range: with 14 to 14.35 MHz a QSO at 14350000 Hz passes and one at
    // 14350001 Hz does not.
    if (c.FreqTo != 0 && hz > c.FreqTo) return false;
    const auto qslMatches = [&Field](uint8_t criterion, uint8_t field) {
        // Both 0 and a blank stand for no criterion. Otherwise the first character of the field
        // must be exactly this one, upper and lower case being distinct, and an empty field fails.
        if (criterion == 0 || criterion == ' ') return true;
        const std::string& text = Field(field);
        return !text.empty() && static_cast<uint8_t>(text[0]) == criterion;
    };
    if (!qslMatches(q.QslReceived, 12)) return false;
    if (!qslMatches(q.QslSent, 13)) return false;
    if (!text(8, c.UsState) || !text(9, c.County)) return false;
    if (!c.Note.empty()) {
        // Either source is enough: the note kept for the call or field 66 of the QSO. The text may
        // stand anywhere in it, commas do not separate alternatives, and of the call note just the
        // first 255 characters are searched.
        const std::string callNote = useCallList ? CallNoteText(call, 0).substr(0, 255) : std::string();
        if (callNote.find(c.Note) == std::string::npos && Field(66).find(c.Note) == std::string::npos)
            return false;
    }
    // The tag is read without asking useCallList, as a filled CallRemark makes that flag true
    // anyway.
    if (!c.CallRemark.empty() && CallListExtra(call, 17).find(c.CallRemark) == std::string::npos) return false;
    if (!c.Remarks.empty() && Field(29).find(c.Remarks) == std::string::npos) return false;
    if (!c.Band.empty()) {
        const std::string& b = Field(15);
        // The field carries the band as a code in its first character, so the criterion text is
        // turned into a code too. Both sides are cast to char so that codes above 127 compare with
        // the same sign.
        if (b.empty() || static_cast<char>(b[0]) != static_cast<char>(BandTextToBandCode(c.Band))) return false;
    }
    return true;
}

// The value of the LogCheck column for the current logbook QSO.
std::string ColumnValue(const LogCheckColumnSource& source, TClassicFields& Field) {
    const std::string& call = Field(2);
    // The flags are asked in priority order. ChooseClassicQueryIndex sets one flag at most, and
    // with none set the value is empty.
    if (source[LcColDig]) return CallListExtra(call, 1);
    if (source[LcColAgcw]) return CallListExtra(call, 2);
    if (source[LcColMf]) return CallListExtra(call, 5);
    if (source[LcColIota]) return Field(10);
    for (int i = 0; i < 6; ++i)
        if (source[static_cast<size_t>(LcColM1 + i)]) return CallListExtra(call, static_cast<uint8_t>(8 + i));
    for (int i = 0; i < 6; ++i)
        if (source[static_cast<size_t>(LcColL1 + i)]) return Field(static_cast<uint8_t>(60 + i));
    if (source[LcColLdk]) return Field(69);
    if (source[LcColDok]) return Field(7);
    return {};
}

} // namespace

std::string ClassicText(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

void SetClassicText(uint8_t* field, int max, const std::string& text) {
    // Clears the length byte and all max characters, so no rest of a longer earlier text stays in
    // the record. The field must have room for max + 1 bytes.
    std::memset(field, 0, static_cast<size_t>(max) + 1);
    PutShortStr(field, max, text.substr(0, static_cast<size_t>(max)));
}

double ClassicFrequency(const uint8_t* field) {
    return Real48ToDouble(field);
}

void SetClassicFrequency(uint8_t* field, double mhz) {
    DoubleToReal48(mhz, field);
}

void ResetClassicQuery(TLogCheckClassicQuery& query) {
    std::memset(&query, 0, sizeof query);
    // The zero left by the memset would count as a date limit in QsoPasses and drop QSOs without a
    // valid day; -1 switches the test off.
    query.DateFrom = -1;
    query.DateTo = -1;
    query.Duplicates = 1;
}

void ChooseClassicQueryIndex(TLogCheckClassicQuery& q, LogCheckColumnSource& source) {
    // A seek can start at just one place in the index, so a list with commas cannot use it. Such a
    // criterion is left to QsoPasses on whatever walk is chosen.
    const auto usable = [](const std::string& text) {
        return !TrimWhite(text).empty() && text.find(',') == std::string::npos;
    };
    // The first criterion that fits decides the index, the call before all others. A "?" rules the
    // call out because the seek needs the characters themselves.
    const std::string call = ClassicText(q.Call, 14);
    if (!TrimWhite(call).empty() && call.find('?') == std::string::npos &&
        call.find(',') == std::string::npos)
        q.ClassicQueryIndex = 3;
    else if (q.DokBox || q.SDokBox)
        q.ClassicQueryIndex = 12;
    else if (usable(ClassicText(q.Dok, 8)))
        q.ClassicQueryIndex = 4;
    else if (q.DateFrom > 0)
        q.ClassicQueryIndex = 1;
    else if (q.DateTo > 0)
        q.ClassicQueryIndex = 2;
    else if (usable(ClassicText(q.Dxcc, 6)))
        q.ClassicQueryIndex = 5;
    else if (usable(ClassicText(q.Locator, 6)))
        q.ClassicQueryIndex = 6;
    else if (usable(ClassicText(q.UsState, 2)))
        q.ClassicQueryIndex = 11;
    else
        q.ClassicQueryIndex = 0;

    // The caller's state may still hold the flag of an earlier run.
    source.fill(0);
    std::vector<std::pair<uint8_t, int>> order = {
        {q.DigBox, LcColDig}, {q.AgcwBox, LcColAgcw}, {q.MfBox, LcColMf}, {q.IotaBox, LcColIota}};
    for (int i = 0; i < 6; ++i)
        order.emplace_back(q.MBoxes[i], LcColM1 + i);
    for (int i = 0; i < 6; ++i)
        order.emplace_back(q.LBoxes[i], LcColL1 + i);
    order.emplace_back(q.LdkBox, LcColLdk);
    order.emplace_back(static_cast<uint8_t>(q.DokBox || q.SDokBox), LcColDok);
    // The first ticked box wins and the rest are ignored: with IotaBox and the second M box
    // ticked, LcColIota is set and nothing else.
    for (const auto& [box, index] : order)
        if (box) {
            source[static_cast<size_t>(index)] = 1;
            break;
        }
}

bool MatchTextList(const std::string& fieldText, const std::string& criterion, bool similar) {
    const std::string f = UpperCaseDe(fieldText);
    return AnyAlternative(criterion, [&](const std::string& alternative) {
        const std::string a = UpperCaseDe(alternative);
        if (similar) return Similar(a, f);
        // An alternative has to match the beginning of the field: "JO6" meets "jo62qm", while the
        // field "JO" is too short for it.
        return f.size() >= a.size() && f.compare(0, a.size(), a) == 0;
    });
}

bool MatchCallList(const std::string& call, const std::string& criterion, bool similar) {
    return AnyAlternative(criterion, [&](const std::string& a) {
        // Here both sides are reduced to their home calls, so prefixes and suffixes do not lower
        // the similarity.
        if (similar) return Similar(UpperCaseDe(Home(a)), UpperCaseDe(Home(call)));
        // This also guards the loop below: the comparison texts are as long as their originals, so
        // cc[i] stays within bounds for each i of ca.
        if (call.size() < a.size()) return false;
        // A pattern with "?" is compared as typed: its home call would be cut at the "?".
        const std::string ca = a.find('?') != std::string::npos ? UpperCaseDe(a) : CallComparisonText(a);
        const std::string cc = CallComparisonText(call);
        // Compares as far as the pattern reaches; what follows in the call is free. "DL?ABC" meets
        // "DL1ABC/P" when its home call is DL1ABC: position 2 is skipped, the other five are equal
        // and "/P" is not looked at.
        for (size_t i = 0; i < ca.size(); ++i)
            if (ca[i] != '?' && ca[i] != cc[i]) return false;
        return true;
    });
}

bool CallSuffixMatches(const std::string& call, const std::string& suffix) {
    if (suffix.empty()) return true;
    // Demands at least one character before the slash, so "/P" alone does not meet the suffix "P".
    if (call.size() <= suffix.size() + 1) return false;
    const size_t p = call.find("/" + suffix);
    // The suffix must end the call. For "DL1ABC/P" and "P" the slash is at 6 and 6 + 1 + 1 is the
    // length 8; for "DL1ABC/PA" the sum is still 8 but the length is 9.
    return p != std::string::npos && p + 1 + suffix.size() == call.size();
}

bool DxccListMatches(const std::string& dxcc, const std::string& criterion) {
    const std::string d = TrimWhite(UpperCaseDe(dxcc));
    // Whole texts are compared, so "F" does not meet "FG". Trimming lets "DL, F" work with its
    // blank.
    return AnyAlternative(UpperCaseDe(criterion), [&](const std::string& a) { return TrimWhite(a) == d; });
}

bool DokFlagMatches(const std::string& dok, bool dokBox, bool sDokBox) {
    if (!dokBox && !sDokBox) return true;
    const std::string d = TrimWhite(dok);
    if (d.empty()) return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // A plain DOK is one letter A to Z other than J, followed by two digits. "F41" is plain; "J41"
    // and "F411" fall to the special ones. With both boxes ticked any DOK that is not blank
    // passes.
    const bool plain =
        d.size() == 3 && d[0] >= 'A' && d[0] <= 'Z' && d[0] != 'J' && digit(d[1]) && digit(d[2]);
    return plain ? dokBox : sDokBox;
}

void RunClassicLogCheck(std::string& countText, int maxLength, TLogCheckClassicQuery& q,
                        TLogCheckClassicState& state, const TLogCheckProgress& progress) {
    // Lives until the function is left, so the hold covers both the early return and the last one.
    const TLogCheckSyncHold hold;
    // Stays the answer when no hit is copied.
    countText = "0";
    EraseQsoFile(1, 2);
    // Also stores the choice in q.ClassicQueryIndex, which the seek and the end test below both
    // read, so it has to come first.
    ChooseClassicQueryIndex(q, state.ColumnSource);
    if (progress.Label != nullptr) {
        // The literal is split after each hex escape because an escape takes in all hex digits
        // that follow: the "b" and the "f" would otherwise become part of the character code.
        progress.Label->SetCaption(LangStr("\xDC"
                                           "berpr\xFC"
                                           "fe Daten...",
                                           "Check data..."));
        progress.Label->SetVisible(true);
    }
    if (progress.Bar != nullptr) {
        progress.Bar->SetMin(0);
        // The maximum is the whole logbook, so the bar stops short when the walk uses a slice of
        // it.
        progress.Bar->SetMax(QsoCount(1, 1));
        progress.Bar->SetVisible(true);
    }
    const bool useCallList = CallListNeeded(q);
    bool columnWanted = false;
    for (uint8_t flag : state.ColumnSource)
        columnWanted = columnWanted || flag != 0;

    const std::string dok = ClassicText(q.Dok, 8);
    const std::string dxcc = TrimWhite(UpperCaseDe(ClassicText(q.Dxcc, 6)));
    const std::string locator = ClassicText(q.Locator, 6);
    const std::string usState = ClassicText(q.UsState, 2);
    uint32_t sort = SortNumber;
    // Each case sets the sort and places the logbook on the first candidate in that order. The
    // loop steps on with the same sort, so the two must not differ.
    switch (q.ClassicQueryIndex) {
    case 3:
        sort = SortCall;
        SeekQsoBySort(1, sort, PadStr(Home(TrimWhite(ClassicText(q.Call, 14))), 14), 1);
        break;
    case 12:
        sort = SortDok;
        SeekQsoBySort(1, sort, "     0", 1);
        break;
    case 4:
        sort = SortDok;
        SeekQsoBySort(1, sort, PadStr(dok, 8), 1);
        break;
    case 1:
        sort = SortDate;
        SeekQsoBySort(1, sort, DayNumberKey(q.DateFrom), 1);
        break;
    case 2:
        sort = SortDate;
        // With an upper date alone there is nothing to seek: the walk starts at the oldest end of
        // the date order and stops once DateTo is passed.
        FirstQsoBySort(1, sort, 1);
        break;
    case 5:
        sort = SortDxcc;
        SeekQsoBySort(1, sort, PadStr(dxcc, 6), 1);
        break;
    case 6:
        sort = SortLocator;
        SeekQsoBySort(1, sort, PadStr(locator, 6), 1);
        break;
    case 11:
        sort = SortState;
        SeekQsoBySort(1, sort, PadStr(usState, 2), 1);
        break;
    default:
        FirstQsoBySort(1, sort, 1);
        break;
    }
    const TClassicCriteria criteria = MakeClassicCriteria(q);
    TClassicFields Field;
    // In the own format the column value goes into the hit before it is added, so each hit costs
    // one add to the selected-QSO file instead of an add and a rewrite.
    const TLogbookDefinition& definition = LogbookDefinition(1);
    // The buffer must exist, since its bytes are saved and restored directly around the copy.
    const bool columnBeforeAdd =
        LogFormatOf(definition) == TLogFormat::OwnFiles && definition.LayoutType == 9 && LogbookQso != nullptr;
    std::unique_ptr<TQsoRecord> kept = columnBeforeAdd ? std::make_unique<TQsoRecord>() : nullptr;
    // Hits go in as records only, their keys built in one pass at the end, when nothing reads or
    // rewrites the file between the adds (the duplicate check and the rewrite of a hit do).
    TSelectedQsoBulkAdds bulk(1, q.Duplicates != 0 && columnBeforeAdd);
    int32_t examined = 0;
    bool anyCopied = false;
    // A failed seek skips the loop, and a step that finds no further QSO ends it. The stop flag is
    // looked at once per QSO, and hits copied before a stop remain.
    while (DbShellStatus == 0 && !LogCheckStopFlag) {
        // Has to come before the first field read of this QSO, or the tests would see the texts of
        // the one before.
        Field.NextQso();
        // The end of the index's matching range.
        bool beyond = false;
        switch (q.ClassicQueryIndex) {
        case 4:
            // Matching entries lie together in the sorted index, so the first one outside ends the
            // walk instead of merely being skipped.
            beyond = !MatchTextList(Field(7), dok, false);
            break;
        case 1:
        case 2:
            beyond = q.DateTo > 0 && ParseDayNumber("dd.mm.yyyy", Field(1)) > q.DateTo;
            break;
        case 5:
            // Compared whole, in line with DxccListMatches; dxcc was trimmed and upper-cased above
            // for this.
            beyond = TrimWhite(UpperCaseDe(Field(3))) != dxcc;
            break;
        case 6:
            beyond = !MatchTextList(Field(6), locator, false);
            break;
        case 11:
            beyond = !MatchTextList(Field(8), usState, false);
            break;
        default:
            // The indexes 3, 12 and 0 have no end test: the walk goes on to the end of the order
            // and QsoPasses alone sorts out the hits.
            break;
        }
        if (beyond) break;
        ++examined;
        if (progress.Bar != nullptr) progress.Bar->SetPosition(examined);
        if (progress.ProcessMessages) progress.ProcessMessages();
        if (QsoPasses(q, criteria, useCallList, Field)) {
            bool take = true;
            // Without duplicates a QSO is left out when its home call is already among the hits.
            if (q.Duplicates == 0) take = !LogCheckHomeCallListed(Field(2));
            if (take) {
                const std::string value = columnWanted ? ColumnValue(state.ColumnSource, Field) : std::string();
                bool copied = false;
                if (columnBeforeAdd) {
                    // The logbook QSO's buffer lends itself to the copy and is put back unchanged.
                    std::memcpy(kept.get(), LogbookQso, sizeof(TQsoRecord));
                    // Emptied first, so a hit without a column value does not carry over what the
                    // logbook QSO had in field 46.
                    SetQsoField(1, 46, 1, "");
                    if (!value.empty()) SetQsoField(1, 46, 1, value);
                    copied = CopyQsoToWorkLogbook(1, true);
                    // Put back whether or not the copy worked, so the changed field 46 does not
                    // remain in the logbook's buffer.
                    std::memcpy(LogbookQso, kept.get(), sizeof(TQsoRecord));
                } else {
                    copied = CopyQsoToWorkLogbook(1, true);
                    // Field 46 is written in the copy, and without a copy the rewrite would touch
                    // some other record.
                    if (copied) {
                        SetQsoField(1, 46, 2, "");
                        if (!value.empty()) SetQsoField(1, 46, 2, value);
                        UpdateQso(1, 2);
                    }
                }
                anyCopied = anyCopied || copied;
            }
        }
        // The duplicate check and the copy may leave a status of their own, which would end the
        // loop. After the reset the loop condition sees the outcome of the step alone.
        DbShellStatus = 0;
        NextQsoBySort(1, sort, 1);
    }
    // Reached on each way out of the loop, a stop included, and needed before the hits are
    // counted.
    bulk.End();
    // The selected-QSO file was emptied at the start: its count is the number of hits.
    if (anyCopied) {
        // Counting may change the status, so the one the walk ended with is kept for the caller.
        const int32_t status = DbShellStatus;
        countText =
            TrimWhite(FormatLongPicture("########", QsoCount(1, 2))).substr(0, static_cast<size_t>(maxLength));
        DbShellStatus = status;
    }
    if (progress.Label != nullptr) progress.Label->SetVisible(false);
    if (progress.Bar != nullptr) progress.Bar->SetVisible(false);

    // Reset before the early return, so a run with a range criterion does not show the title of an
    // earlier one.
    state.ExtraColumnTitle.clear();
    state.SortHint = 0;
    const bool noRangeCriterion =
        TrimWhite(ClassicText(q.Call, 14)).empty() && TrimWhite(dok).empty() && dxcc.empty() &&
        TrimWhite(locator).empty() && TrimWhite(ClassicText(q.CqZone, 2)).empty() &&
        TrimWhite(ClassicText(q.Continent, 2)).empty() && q.DateFrom <= 0 && q.DateTo <= 0;
    // The extra title is meant for runs chosen by boxes; a call, DOK, DXCC, locator, zone,
    // continent or date criterion leaves it empty.
    if (!noRangeCriterion) return;
    std::vector<std::pair<uint8_t, std::string>> titles = {{q.DigBox, "DIG"}, {q.AgcwBox, "AGCW"},
                                                           {q.MfBox, "MF"},   {q.DokBox, Area1Name},
                                                           {q.LdkBox, "LDK"}, {q.IotaBox, "IOTA"}};
    for (int i = 0; i < 6; ++i)
        titles.emplace_back(q.MBoxes[i], MemberFieldNames[static_cast<size_t>(i)]);
    for (int i = 0; i < 6; ++i)
        titles.emplace_back(q.LBoxes[i], LogFieldNames[static_cast<size_t>(i)]);
    // The first ticked box in this list gives the title; with none ticked the title stays empty
    // and the hint 0.
    for (const auto& [box, title] : titles)
        if (box) {
            state.ExtraColumnTitle = title;
            state.SortHint = 3;
            return;
        }
}
