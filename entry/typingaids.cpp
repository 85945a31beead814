/*
 * Turns what the operator types into what a field stores or a search looks for. FilterEntryKey
 * passes each key through fixed steps: the slashed zero first, then the conversions of the field's
 * kind, and last the character set in Allowed. The other functions stand alone and keep no state,
 * except that CountiesOfState moves the position of the shared county file and overwrites its
 * buffer.
 */
#include "entry/typingaids.h"

#include "components/searchdate.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>

namespace {

constexpr char Backspace = '\b';

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether the field's character set holds the key.
bool Allowed(TKeyFilterKind kind, char c) {
    // These pass in every kind; FilterEntryKey may already have turned '0' into the slashed zero,
    // which would otherwise be dropped here.
    if (c == Backspace || c == SlashedZeroByte || IsDigit(c)) return true;
    switch (kind) {
    case KeyFilterCall:
        return c == ' ' || c == '-' || c == '/' || IsLetter(c);
    case KeyFilterDate:
        return c == '.';
    case KeyFilterTime:
        return c == ':';
    case KeyFilterSwlReport:
        return c == '.' || IsLetter(c);
    case KeyFilterReference:
        return IsLetter(c);
    case KeyFilterFrequency:
        return c == ',' || c == '.';
    case KeyFilterNone:
        return true;
    }
    return true;
}

} // namespace

char FilterEntryKey(const TKeyFilterInput& input, char key, bool& beep) {
    beep = false;
    // Comes before the FilterOn test, so a field with slashed zeros gets byte 216 for '0' even
    // with the filter off.
    if (key == '0' && input.FieldSlashedZero) key = SlashedZeroByte;
    if (!input.FilterOn || input.Kind == KeyFilterNone) return key;
    const bool letterO = key == 'O' || key == 'o';
    switch (input.Kind) {
    case KeyFilterDate:
        if (letterO) {
            beep = true;
            return input.FieldSlashedZero ? SlashedZeroByte : '0';
        }
        break;
    case KeyFilterTime:
        // Both time conversions are silent, and must precede Allowed, which takes neither "O" nor
        // '.' in a time.
        if (letterO) return input.FieldSlashedZero ? SlashedZeroByte : '0';
        if (key == '.') return ':';
        break;
    case KeyFilterSwlReport:
        // A report is at most three characters; a longer text is a call, where "O" is a letter.
        if (letterO && input.TextLength < 3) {
            beep = true;
            return input.SlashedZeroOption ? SlashedZeroByte : '0';
        }
        break;
    default:
        break;
    }
    if (Allowed(input.Kind, key)) return key;
    beep = true;
    return 0;
}

// Repeated double clicks run empty, "J", "N", "J": the mark never becomes empty again.
std::string ToggledQslMark(const std::string& mark) {
    if (mark.empty()) return "J";
    if (mark == "J") return "N";
    if (mark == "N") return "J";
    return mark;
}

// Only capitals count; 'j' returns false.
bool QslMarkMovesOn(char key) {
    return key == 'J' || key == 'N' || key == 'S' || key == 'Y';
}

std::vector<std::string> CountiesOfState(const std::string& state) {
    std::vector<std::string> counties;
    if (state.size() < 2 || UsCountyFile == nullptr || UsCountyBuffer == nullptr) return counties;
    UsCountyFile->ReadSearch(1, state);
    // The walk ends at a failed read or at the first record of another state; without the
    // comparison it would collect that state's counties too.
    while (DbShellStatus == 0 && GetShortStr(UsCountyBuffer + 4, 2) == state) {
        counties.push_back(GetShortStr(UsCountyBuffer + 7, 25));
        UsCountyFile->ReadNext(1);
    }
    std::sort(counties.begin(), counties.end());
    return counties;
}

std::string WithoutSlashedZeros(const std::string& text) {
    std::string plain = text;
    std::replace(plain.begin(), plain.end(), SlashedZeroByte, '0');
    return plain;
}

std::string LowerListSearchDate(const std::string& t, int currentYear) {
    return CompleteSearchDate(t, currentYear);
}

std::string LowerListSearchKey(uint16_t keyNr, const std::string& typed, int currentYear) {
    const std::string upper = UpperCaseDe(WithoutSlashedZeros(typed));
    if (keyNr == 5) {
        std::string home;
        GetCallsignPart(upper, CallPartHome, home);
        return home;
    }
    if (keyNr == 6) {
        const TDayNumber day = ParseDayNumber("dd.mm.yyyy", LowerListSearchDate(typed, currentYear));
        // Text that gives no date is searched for as upper-cased text.
        if (day == BadDayNumber) return upper;
        return DayNumberKey(day);
    }
    return upper;
}
