/*
 * Turns typed names and frequencies into their stored form, looks up QSL routes, and builds list
 * rows and filter tests from a slot's current QSO. A route lookup tries the QSL-via file first and
 * may fall back to the tagged field of the home call's call-list record. Both lookups accept a
 * record already in the file's buffer and search by key 1 only when it does not fit, and each
 * successful open is paired with a close before returning. The tagged fields go through two hooks
 * that stay null until installed. Filter tests reach the QSO only through TQsoFilterSource, so the
 * condition logic does not depend on the logbook access.
 */
#include "datafiles/inputhelpers.h"

#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/callrec.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

// Both hooks work on the record in CallListBuffer, so FindHomeCallRecord must have succeeded
// before either is called.
std::string (*CallListExtraFieldHook)(uint8_t tag) = nullptr;
bool (*CallListExtraFieldPutHook)(uint8_t tag, const std::string& text) = nullptr;

namespace {

// QSL-via record: the call at +4 (14 characters), date at +19, start time at +23, route at +27.
constexpr int QslViaCallOffset = 4;
// The call occupies a length byte and 14 characters, 15 bytes from offset 4, so the date starts at
// 19. Date and time take four bytes each.
constexpr int QslViaDateOffset = 19;
constexpr int QslViaTimeOffset = 23;
constexpr int QslViaRouteOffset = 27;
// The route fills the rest of the record: 63 - 27 - 1 for its length byte leaves 35 characters.
constexpr int QslViaRecordLength = 63;
// Tag of the QSL route in a call-list record.
constexpr uint8_t CallListQslViaTag = 16;

// Goes through UpperCaseDe as a one-character string, so a single letter follows the same mapping
// as a whole text.
char UpperChar(char c) {
    return UpperCaseDe(std::string(1, c))[0];
}

// Plain A to Z is enough here, because it is applied only to the first letter of a particle, and
// these begin with V, D or A.
char LowerAsciiOnly(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The list is in capitals and the comparison is exact, so the caller decides by its own
// upper-casing whether a word can match.
bool IsSmallParticle(const std::string& word) {
    static const char* const particles[] = {"VON", "VAN", "DER", "DIE", "AM", "AN"};
    return std::any_of(std::begin(particles), std::end(particles),
                       [&word](const char* p) { return word == p; });
}

// Needs a non-empty text, since s[0] is written at once; ApplyNameCase returns earlier for an
// empty one. Letters that do not start a word stay as typed, so "BAD HOMBURG" is not lowered.
std::string WordCase(std::string s) {
    s[0] = UpperChar(s[0]);
    const size_t length = s.size();
    // Positions are 1-based as in the rules: b runs from 1 to length - 1.
    for (size_t b = 1; b + 1 <= length; ++b)
        if (s[b - 1] == '-' || s[b - 1] == '.') s[b] = UpperChar(s[b]);
    // Here b - 2 is the blank and b - 1 the first letter after it. "bad homburg von der höhe"
    // becomes "Bad Homburg von der Höhe": "von" and "der" are followed by another word and match
    // the particles, while "höhe" is the last word and gets its capital.
    for (size_t b = 2; b + 1 <= length; ++b) {
        if (s[b - 2] != ' ') continue;
        std::string word = s.substr(b - 1);
        const size_t blank = word.find(' ');
        // Only a word followed by another is compared in capitals.
        if (blank != std::string::npos) word = UpperCaseDe(word.substr(0, blank));
        s[b - 1] = IsSmallParticle(word) ? LowerAsciiOnly(s[b - 1]) : UpperChar(s[b - 1]);
    }
    return s;
}

// A negative day number means that the QSO has no date. Operators 0 to 3 still compare it as a
// plain number, so it lies before every real day.
bool DateConditionHolds(uint8_t op, TDayNumber qsoDay, TDayNumber value) {
    switch (op) {
    case 0:
        return qsoDay == value;
    case 1:
        return qsoDay != value;
    case 2:
        return qsoDay < value;
    case 3:
        return qsoDay > value;
    case 4:
        return qsoDay < 0;
    case 5:
        return qsoDay >= 0;
    default: // 6, 7 and a row without operator
        return true;
    }
}

// Order is by character, not by number: "10" is less than "9". With an empty value, operator 6
// holds for every field and operator 7 for none.
bool TextConditionHolds(uint8_t op, const std::string& field, const std::string& value) {
    switch (op) {
    case 0:
        return field == value;
    case 1:
        return field != value;
    case 2:
        return field.compare(value) < 0;
    case 3:
        return field.compare(value) > 0;
    case 4:
        return field.empty();
    case 5:
        return !field.empty();
    case 6:
        return field.find(value) != std::string::npos;
    case 7:
        return field.find(value) == std::string::npos;
    default: // a row left without operator (-1 in the selection lists)
        return true;
    }
}

// Fields and positions whose zeros are shown slashed.
bool ShowsSlashedZeros(const std::string& formatName, uint8_t slot, int32_t field) {
    // The additional field counts only in odd slots and with a project loaded; the null test has
    // to come before the byte is read.
    const bool listener = (slot & 1) != 0 && CurrentProject != nullptr &&
                          reinterpret_cast<const uint8_t*>(CurrentProject)[3855] != 0;
    // The numbers count differently in the two groups of formats, so a field added to one list
    // does not belong in the other under the same number.
    if (formatName == "ZALIX2000" || formatName == "QUORVANTE")
        return field == 1 || field == 9 || field == 10 || field == 18 || field == 35 ||
               (listener && field == 6);
    if (formatName == "QUORVANTE3")
        return field == 2 || field == 6 || field == 7 || field == 23 || field == 29 || field == 36 ||
               (listener && field == 45);
    return false;
}

// The LogCheck mark of an older-format QSO: the text at byte 19 of the 2000 format's selected QSO.
std::string OlderFormatLogCheckMark() {
    // The accessor itself, the file it returns and that file's buffer can each be null; then there
    // is no mark.
    if (Zalix2000QsoFiles.SelectedFile == nullptr) return {};
    TDbFile* file = Zalix2000QsoFiles.SelectedFile();
    if (file == nullptr || file->RecordBuffer() == nullptr) return {};
    return GetShortStr(static_cast<const uint8_t*>(file->RecordBuffer()) + 19, 6);
}

// Binds one slot and its list kinds to the filter test. It holds no QSO data of its own, so each
// call reads whatever QSO is current at that moment.
class TLogbookFilterSource : public TQsoFilterSource {
public:
    TLogbookFilterSource(uint8_t slot, uint16_t bits) : Slot(slot), Bits(bits) {}
    bool OwnFormat() override { return LogbookDefinition(Slot).LayoutType == 9; }
    std::string FieldHeading(int32_t field) override {
        std::string heading;
        QsoFieldHeading(Slot, field, false, true, false, false, false, heading);
        return heading;
    }
    // dayNumber goes straight to the field read, so the caller's preset value stays in place where
    // the read delivers no date.
    std::string ReadFieldText(int32_t position, bool& dateFlag, TDayNumber& dayNumber) override {
        uint8_t flag = 0;
        std::string text;
        ReadQsoFieldText(Slot, position, "", Bits, flag, dayNumber, nullptr, text);
        dateFlag = flag != 0;
        return text;
    }
    // Column is a byte, so the field asked for can reach 255 + 1 = 256; that is answered with an
    // empty text and no read.
    std::string FieldValue(int32_t field) override {
        // A column beyond the field numbers has no value.
        if (field < 0 || field > 255) return {};
        std::string value;
        GetQsoField(Slot, static_cast<TQsoFieldNo>(field), Bits, value);
        return value;
    }

private:
    uint8_t Slot;
    uint16_t Bits;
};

} // namespace

// The empty test protects options 3 and 4, which write the first character. Option 3 lowers the
// whole text first, so "BAD HOMBURG" gives "Bad homburg"; option 4 keeps the capitals.
std::string ApplyNameCase(const std::string& text) {
    if (text.empty()) return text;
    switch (NameCaseOption) {
    case 1:
        return UpperCaseDe(text);
    case 2:
        return LowerCaseDe(text);
    case 3: {
        std::string s = LowerCaseDe(text);
        s[0] = UpperChar(s[0]);
        return s;
    }
    case 4:
        return WordCase(text);
    default:
        return text;
    }
}

std::string FormatFrequencyInput(const std::string& typed, bool thirtyMetres) {
    double value = 0;
    int code = 0;
    // A code other than 0 means that the text did not parse as a number.
    ValReal(typed, value, code);
    if (code != 0) return typed;
    // The picture pads the number on the left to a fixed width, which TrimWhite takes off again.
    return TrimWhite(FormatRealPicture("##########.#####", FrequencyOfInput(thirtyMetres, value)));
}

namespace {

// Brings the home call's record into the call list's buffer; the file must be open.
bool FindHomeCallRecord(const std::string& callsign) {
    std::string home;
    GetCallsignPart(callsign, CallPartHome, home);
    // The search text must have the form of the call list's key 1: the home call padded to 10
    // characters. The buffered call is padded the same way, so that both sides compare equal.
    const std::string key = PadStr(home, 10);
    if (CallListBuffer != nullptr && PadStr(GetShortStr(CallListBuffer->Callsign, 14), 10) == key) return true;
    CallListFile->ReadFind(1, key);
    return DbShellStatus == 0;
}

} // namespace

std::string CallListFieldOfCall(const std::string& callsign, uint8_t tag) {
    if (!OpenCallListFile()) return {};
    std::string value;
    if (FindHomeCallRecord(callsign) && CallListExtraFieldHook != nullptr)
        value = CallListExtraFieldHook(tag);
    CloseCallListFile();
    return value;
}

bool PutCallListFieldOfCall(const std::string& callsign, uint8_t tag, const std::string& text) {
    // The hook is tested before the file is opened, so this early return leaves nothing to close.
    if (CallListExtraFieldPutHook == nullptr || !OpenCallListFile()) return false;
    bool stored = FindHomeCallRecord(callsign) && CallListExtraFieldPutHook(tag, text);
    if (stored) {
        // Read after the hook has run, as storing the field can change the used length. The record
        // is written as the fixed part plus the used tag area; the clamp keeps a damaged count
        // from giving a length outside the record, and the length must be set before UpdateRecord.
        const int32_t used = CallListBuffer->TagUsedLength;
        CallListFile->SetVarRecLength(
            static_cast<uint16_t>(CallListFixedLength + std::clamp(used, 0, TagAreaSize)));
        CallListFile->UpdateRecord();
        // The status is taken before the file is closed, so the result reflects the update and not
        // the closing.
        stored = DbShellStatus == 0;
    }
    CloseCallListFile();
    return stored;
}

std::string QslViaOfQso(const std::string& callsign, TDayNumber date, TTimeOfDay startTime, bool callList) {
    if (!OpenQslViaFile()) return {};
    // Points into the file's buffer, so after ReadFind the same pointer shows the record just
    // found.
    const uint8_t* record = QslViaBuffer;
    bool found = GetShortStr(record + QslViaCallOffset, 14) == callsign &&
                 GetStoredLong(record + QslViaDateOffset) == date &&
                 GetStoredLong(record + QslViaTimeOffset) == startTime;
    if (!found) {
        // Call, date and start time must follow in this order and width to equal key 1 of the
        // QSL-via file.
        QslViaFile->ReadFind(1, PadStr(callsign, 14) + DayNumberKey(date) + SecondsKey(startTime));
        found = DbShellStatus == 0;
    }
    std::string route;
    // An entry that is found decides the route even if its route is empty; the call list is asked
    // only when there is no entry.
    if (found)
        route = GetShortStr(record + QslViaRouteOffset, QslViaRecordLength - QslViaRouteOffset - 1);
    else if (callList)
        route = CallListFieldOfCall(callsign, CallListQslViaTag);
    CloseQslViaFile();
    return route;
}

TQsoFilterCondition MakeQsoFilterCondition(uint8_t op, const std::string& value, uint8_t column) {
    TQsoFilterCondition condition{};
    condition.Operator = op;
    // The length has to fit the single length byte: a value of 300 characters is cut to 255.
    const size_t length = std::min<size_t>(value.size(), 255);
    condition.Value[0] = static_cast<uint8_t>(length);
    std::memcpy(condition.Value + 1, value.data(), length);
    condition.Column = column;
    return condition;
}

bool QsoConditionsMatch(const std::vector<TQsoFilterCondition>& conditions, bool byHeading,
                        TQsoFilterSource& source) {
    if (conditions.empty()) return false;
    for (const TQsoFilterCondition& condition : conditions) {
        int32_t n = condition.Column + 1;
        // Turns the count among headed fields into a field number. With Column 2, n is 3; if
        // fields 1, 2 and 4 have headings and 3 has none, the third one is field 4. With fewer
        // than n headings in fields 1 to 100, n stays as it is.
        if (byHeading && source.OwnFormat()) {
            int32_t count = 0;
            for (int32_t field = 1; field <= 100; ++field) {
                if (!source.FieldHeading(field).empty()) ++count;
                if (count == n) {
                    n = field;
                    break;
                }
            }
        }
        const std::string value(reinterpret_cast<const char*>(condition.Value + 1), condition.Value[0]);
        bool dateFlag = false;
        // Preset for each condition, so that no day number is carried over from the one before.
        TDayNumber qsoDay = BadDayNumber;
        // Called only for the date flag and day number; the text is dropped, because text
        // conditions use FieldValue.
        source.ReadFieldText(n, dateFlag, qsoDay);
        const bool holds =
            dateFlag ? DateConditionHolds(condition.Operator, qsoDay, ParseDayNumber(DatePictureLong, value))
                     : TextConditionHolds(condition.Operator, UpperCaseDe(TrimWhite(source.FieldValue(n))),
                                          UpperCaseDe(value));
        if (!holds) return false;
    }
    return true;
}

std::string QsoListStartTime(uint8_t slot, uint16_t bits) {
    std::string time;
    if (!LogbookFormatNameIs(LogbookDefinition(slot), OwnFormatName)) {
        GetQsoField(slot, 28, bits, time);
        return time;
    }
    GetQsoField(slot, 44, bits, time);
    // The hour is padded before the cut: "9:05:30" becomes "09:05:30" and then "09:05". Cutting
    // first would leave a trailing colon.
    if (time.size() > 1 && time[1] == ':') time.insert(time.begin(), '0');
    if (time.size() > 5) time.resize(5);
    return time;
}

std::string QsoListRowText(uint8_t slot, uint16_t bits, bool semicolon, const std::string& logCheckText) {
    TLabelLogbookScope scope(slot);
    const char separator = semicolon ? ';' : ' ';
    const TLogbookDefinition& definition = LogbookDefinition(slot);
    // The limit of 10 is just long enough for "QUORVANTE3"; a shorter one would turn it into
    // "QUORVANTE", which is treated as another format.
    const std::string formatName = GetShortStr(definition.FormatName, 10);
    const bool own = formatName == "QUORVANTE3";
    std::string row;
    for (int32_t column = 1; column <= 52; ++column) {
        const int32_t f = QsoListColumnField(slot, column, bits);
        if (f == 0) break;
        // The range test comes first because it keeps the index within 0 to 5. A column skipped
        // here leaves no separator either, whereas an empty value still gets one.
        if (f >= 60 && f <= 65 && !LogFieldUsed[f - 60]) continue;
        if (f >= 51 && f <= 56 && !MemberFieldUsed[f - 51]) continue;
        std::string value;
        if (f == 46) {
            if (logCheckText.empty()) continue;
            if (own)
                GetQsoField(slot, 46, bits, value);
            else
                value = OlderFormatLogCheckMark();
        } else if (own) {
            if (f == 44 || f == 28)
                value = QsoListStartTime(slot, bits);
            else
                GetQsoField(slot, static_cast<TQsoFieldNo>(f), bits, value);
            // The decimals follow the setting: with FrequencyDecimals at 3 the picture is
            // "#####,###".
            if (f == 18 || f == 41)
                value = FormatRealPicture("#####," + RepeatChar('#', FrequencyDecimals), StrToReal(value));
        } else {
            // Other formats are read by position, not by field number, and without any
            // reformatting.
            uint8_t dateFlag = 0;
            int32_t dayNumber = 0;
            ReadQsoFieldText(slot, f, "", bits, dateFlag, dayNumber, nullptr, value);
            if (value.size() > 255) value.resize(255);
        }
        if (ShowsSlashedZeros(formatName, slot, f)) value = SlashZeros(value);
        // Comes after the zeros are slashed, so the width applies to the final text; a value of 5
        // characters gets 3 fill blanks before its separator.
        if (slot == 2 && bits == 0x0002 && separator == ' ' && f == 2) value = PadStr(value, 8);
        row += value;
        row += separator;
    }
    return row;
}

bool QsoMatchesFilter(uint8_t slot, const std::vector<TQsoFilterCondition>& conditions, uint16_t bits,
                      bool byHeading) {
    // The scope lives until the return and so covers every field read the conditions cause.
    TLabelLogbookScope scope(slot);
    TLogbookFilterSource source(slot, bits);
    return QsoConditionsMatch(conditions, byHeading, source);
}
