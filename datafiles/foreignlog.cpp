/*
 * Turns single fields of four foreign log formats into display text. ReadForeignLogField finds the
 * format by name, copies the record into a zeroed buffer, decodes the field at its fixed offset
 * and shapes it by the field specification; the umlaut conversion comes last, once for all fields.
 * Date and time texts go through ForeignLogConvertDateTime, which chooses its reading from the
 * type and picture of the column. Dates are also handed back as a day number with a flag. Texts
 * that cannot be read as a date or time are left in two shared strings for the caller.
 */
#include "datafiles/foreignlog.h"

#include "datafiles/fieldpos.h"
#include "datafiles/real48.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

enum class TForeignFormat { None, Qw, Swisslog, Winlog, Dxlog };

// The foreign record, copied from the record buffer; what the buffer does not hold reads as 0.
class TForeignRecord {
public:
    // A null record, or one that ends before the foreign part starts, leaves everything 0. Size is
    // at most 128, the size of Bytes, so the copy fits.
    TForeignRecord(const uint8_t* record, int recordLength, int size) {
        Bytes.fill(0);
        const int available = record == nullptr ? 0 : std::min(recordLength - ForeignRecordOffset, size);
        if (available > 0) std::memcpy(Bytes.data(), record + ForeignRecordOffset, available);
    }
    uint8_t Byte(int offset) const { return Bytes[offset]; }
    // Low byte first, whatever the machine: 0x34 followed by 0x12 is 0x1234. Reading byte by byte
    // also allows odd offsets.
    uint16_t Word(int offset) const { return static_cast<uint16_t>(Bytes[offset] | Bytes[offset + 1] << 8); }
    int16_t Short(int offset) const { return static_cast<int16_t>(Word(offset)); }
    // Joined as unsigned so that a set top bit is not shifted into a sign; the cast at the end
    // makes it negative again.
    int32_t Long(int offset) const {
        return static_cast<int32_t>(static_cast<uint32_t>(Word(offset)) |
                                    static_cast<uint32_t>(Word(offset + 2)) << 16);
    }
    // Length byte and at most n characters.
    std::string Text(int offset, int n) const {
        // The cap keeps a damaged length byte from reading into the next field: 200 with n = 12
        // gives 12 characters. With its length byte the field takes n + 1 bytes.
        const int length = std::min<int>(Bytes[offset], n);
        return std::string(reinterpret_cast<const char*>(&Bytes[offset + 1]), length);
    }
    std::string Chars(int offset, int n) const {
        return CharArrayToStr(reinterpret_cast<const char*>(&Bytes[offset]), n);
    }
    // Takes exactly n bytes, including blanks and zero bytes, for fields stored without a length
    // byte.
    std::string Raw(int offset, int n) const {
        return std::string(reinterpret_cast<const char*>(&Bytes[offset]), n);
    }
    // Six bytes, so a real at offset 31 ends at 36.
    double Real(int offset) const { return Real48ToDouble(&Bytes[offset]); }

private:
    // As long as the largest ForeignRecordSize. The accessors do not check their offsets, so a new
    // field has to end within these 128 bytes.
    std::array<uint8_t, 128> Bytes;
};

// Reads the strings of a logbook definition, which start with a length byte; a length above the
// capacity is cut to it.
std::string ShortText(const uint8_t* stored, int capacity) {
    return std::string(reinterpret_cast<const char*>(stored + 1), std::min<int>(stored[0], capacity));
}

// The format name is stored in ten characters, so "SWISSLOG (DOS)" is kept as "SWISSLOG (".
TForeignFormat ForeignFormatOf(const std::string& name) {
    if (name == "QW") return TForeignFormat::Qw;
    if (name == "SWISSLOG (") return TForeignFormat::Swisslog;
    if (name == "WINLOG 2") return TForeignFormat::Winlog;
    if (name == "DXLOG 6.8") return TForeignFormat::Dxlog;
    return TForeignFormat::None;
}

// How many bytes are copied for a format. Fields beyond this size would read as 0, so it has to
// reach the last byte decoded: field 7 of Winlog is byte 27, hence 28.
int ForeignRecordSize(TForeignFormat format) {
    switch (format) {
    case TForeignFormat::Qw:
        return 58;
    case TForeignFormat::Swisslog:
        return 128;
    case TForeignFormat::Winlog:
        return 28;
    case TForeignFormat::Dxlog:
        return 49;
    case TForeignFormat::None:
        break;
    }
    return 0;
}

// The picture used here is the one by which ReadForeignLogField parses the text back into a day
// number, so both have to stay the same.
std::string DateText(int day, int month, int year) {
    return FormatDatePicture(DatePictureLong, EncodeDayNumber(day, month, year));
}

// Checked before the conversion, so that 12:75 becomes a bad time and not 13:15.
std::string TimeText(int hours, int minutes) {
    return FormatTimePicture(TimePictureHM,
                             IsValidHMS(hours, minutes, 0) ? HMSToSeconds(hours, minutes, 0) : BadTimeOfDay);
}

// The code is the upper half of a byte, 0 to 15. Codes without a letter give an empty text.
std::string StatusLetter(uint8_t code) {
    switch (code) {
    case 1:
        return "R";
    case 2:
        return "S";
    case 3:
        return "B";
    case 4:
        return "N";
    case 6:
        return "-";
    case 15:
        return "X";
    default:
        return {};
    }
}

// The date notations of the import assistant by the example each shows (its first 8 characters):
// the separator between the parts (0 for digits alone), whether the year comes first and whether
// the month comes before the day. The two digit notations ending in the year have always been read
// month first; import definitions stored for such files rely on it.
struct TDateNotation {
    const char* Example;
    char Separator;
    bool YearFirst;
    bool MonthFirst;
};
// Compared with the whole picture, so an example has to stand here exactly as stored, cut to eight
// characters: "1999/02/" belongs to a full date.
const TDateNotation DateNotations[] = {
    {"1.2.99", '.', false, false},   {"1.2.1999", '.', false, false}, {"01.02.99", '.', false, false},
    {"01.02.19", '.', false, false}, {"1/2/99", '/', false, false},   {"1/2/1999", '/', false, false},
    {"01/02/99", '/', false, false}, {"01/02/19", '/', false, false}, {"99/2/1", '/', true, true},
    {"1999/2/1", '/', true, true},   {"99/02/01", '/', true, true},   {"1999/02/", '/', true, true},
    {"010299", 0, false, true},      {"01021999", 0, false, true},    {"990201", 0, true, true},
    {"19990201", 0, true, true},
};

// An empty text does not count as digits; that is how a date with a missing part, such as "1..99",
// is refused.
bool AllDigits(std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

// Expects digits and has no overflow check. ReadNotationDate tests its parts with AllDigits and
// limits them to four digits first.
int NumberOf(std::string_view t) {
    int n = 0;
    for (char c : t)
        n = n * 10 + (c - '0');
    return n;
}

// A date written in a notation: day and month of one or two digits where the notation has
// separators, the year of two or four digits (so "1.2.1999" and "01.02.99" both read under
// "01.02.1999"); the digits alone six or eight long. Anything else is no date.
TDayNumber ReadNotationDate(const TDateNotation& notation, std::string_view text) {
    std::string_view year, month, day;
    if (notation.Separator == 0) {
        if (!AllDigits(text) || (text.size() != 6 && text.size() != 8)) return BadDayNumber;
        // Month and day take four digits, the year the rest. "19990201" with the year first gives
        // y = 4, year 1999 and rest "0201", which month first splits into month 02 and day 01.
        const size_t y = text.size() - 4;
        year = notation.YearFirst ? text.substr(0, y) : text.substr(4);
        const std::string_view rest = notation.YearFirst ? text.substr(y) : text.substr(0, 4);
        (notation.MonthFirst ? month : day) = rest.substr(0, 2);
        (notation.MonthFirst ? day : month) = rest.substr(2);
    } else {
        // Exactly two separators make sure that both searches below succeed and that there are
        // three parts.
        if (std::count(text.begin(), text.end(), notation.Separator) != 2) return BadDayNumber;
        const size_t first = text.find(notation.Separator);
        const size_t second = text.find(notation.Separator, first + 1);
        const std::string_view parts[3] = {text.substr(0, first), text.substr(first + 1, second - first - 1),
                                           text.substr(second + 1)};
        year = notation.YearFirst ? parts[0] : parts[2];
        // With separators the month is the middle part in either order, so MonthFirst plays no
        // role here.
        month = parts[1];
        day = notation.YearFirst ? parts[2] : parts[0];
        // An empty part passes this test and is caught by the digit test that follows.
        if (day.size() > 2 || month.size() > 2) return BadDayNumber;
    }
    if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day)) return BadDayNumber;
    if (year.size() != 2 && year.size() != 4) return BadDayNumber;
    return EncodeDayNumber(NumberOf(day), NumberOf(month), NumberOf(year));
}

// The date a 'd' column holds: by its notation where its picture is one of the assistant's, else
// through the picture itself.
TDayNumber ReadColumnDate(const std::string& picture, const std::string& text) {
    // The example also tells the order of the parts, which the text alone does not: "010299" could
    // start with the day or with the month.
    for (const TDateNotation& notation : DateNotations)
        if (picture == notation.Example) return ReadNotationDate(notation, text);
    return ParseDayNumber(picture, text);
}

// Translates the examples of the import assistant into pictures. An empty result tells the caller
// that the picture is no time.
std::string TimeReadingPicture(const std::string& example) {
    if (example == "01:23") return "hh:mm";
    if (example == "1:23") return "HH:mm";
    if (example == "0123") return "hhmm";
    return {};
}

// Fills in an empty fieldSpec for the caller too, not just for this call. The flag is set whatever
// the parser returns, so the caller has to look at dayNumber for an unreadable date.
std::string ReadDate(const std::string& picture, const std::string& text, std::string& fieldSpec,
                     bool& dateFlag, TDayNumber& dayNumber) {
    const TDayNumber day = ParseDayNumber(picture, text);
    if (fieldSpec.empty()) fieldSpec = DatePictureLong;
    dateFlag = true;
    dayNumber = day;
    return FormatDatePicture(fieldSpec, day);
}

} // namespace

// Set by ForeignLogConvertDateTime when a text cannot be read, and not cleared by it. A caller
// that wants to know about one conversion has to empty both strings beforehand.
std::string UnreadableTimeText;
std::string UnreadableDateText;

// Returns seconds since midnight or BadTimeOfDay. Blanks are not skipped, so the text has to be
// trimmed before the call.
TTimeOfDay ReadTimeText(const std::string& text) {
    const auto digits = [](std::string_view t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const auto number = [](std::string_view t) {
        int n = 0;
        for (char c : t)
            n = n * 10 + (c - '0');
        return n;
    };
    std::string_view t(text);
    int hour = 0, minute = 0, second = 0;
    if (t.find(':') != std::string_view::npos) {
        const size_t first = t.find(':');
        const size_t colon2 = t.find(':', first + 1);
        const std::string_view h = t.substr(0, first);
        const std::string_view m = t.substr(
            first + 1, colon2 == std::string_view::npos ? std::string_view::npos : colon2 - first - 1);
        const std::string_view s =
            colon2 == std::string_view::npos ? std::string_view() : t.substr(colon2 + 1);
        // The hour may have one digit, the minutes need two: "9:45" is a time, "9:5" is not.
        if (!digits(h) || h.size() > 2 || !digits(m) || m.size() != 2) return BadTimeOfDay;
        // A second colon demands seconds, so "9:45:" fails. A third colon would end up in s and
        // fail the digit test.
        if (colon2 != std::string_view::npos && (!digits(s) || s.size() != 2)) return BadTimeOfDay;
        hour = number(h);
        minute = number(m);
        second = s.empty() ? 0 : number(s);
    } else {
        // Two digits could be hours or minutes, so at least three are needed.
        if (!digits(t) || t.size() < 3 || t.size() > 6) return BadTimeOfDay;
        // The hour takes what the minutes (and seconds) leave: 945 is 9:45, 94500 is 9:45:00.
        const size_t tail = t.size() >= 5 ? 4 : 2;
        hour = number(t.substr(0, t.size() - tail));
        minute = number(t.substr(t.size() - tail, 2));
        second = tail == 4 ? number(t.substr(t.size() - 2)) : 0;
    }
    // 24:00 is refused as well. Digits such as 975 get as far as this line and fail on their
    // minutes.
    if (hour > 23 || minute > 59 || second > 59) return BadTimeOfDay;
    return hour * 3600 + minute * 60 + second;
}

// Takes the number apart from the right: 19991231 % 100 is 31, 19991231 % 10000 is 1231 and
// divided by 100 gives 12, and 19991231 / 10000 is 1999.
std::string DecodeYmdDate(int32_t yyyymmdd) {
    return DateText(yyyymmdd % 100, yyyymmdd % 10000 / 100, yyyymmdd / 10000);
}

// 945 gives 9 hours and 45 minutes; a leading zero is not needed.
std::string DecodeHhmmTime(uint16_t hhmm) {
    return TimeText(hhmm / 100, hhmm % 100);
}

// Five bits for the day, four for the month and the top seven for the years since 1900: 51103 is
// 99 * 512 + 12 * 32 + 31, the 31st of December 1999.
std::string DecodePackedDate1(uint16_t packed) {
    int year = (packed >> 9) + 1900;
    // Moves early years into the next century; seven bits alone reach no further than 2027.
    if (year < TwoDigitYearPivot) year += 100;
    return DateText(packed & 0x1F, (packed >> 5) & 0x0F, year);
}

// The same bits with the two bytes exchanged, so swapping them back lets the other decoder do the
// work.
std::string DecodePackedDate2(uint16_t packed) {
    return DecodePackedDate1(static_cast<uint16_t>((packed & 0xFF) << 8 | packed >> 8));
}

// Hours in the high byte, minutes in the low one: 0x0C1E is 12:30. DecodePackedTime2 reads the
// bytes the other way round.
std::string DecodePackedTime1(uint16_t packed) {
    return TimeText(packed >> 8, packed & 0xFF);
}

std::string DecodePackedTime2(uint16_t packed) {
    return TimeText(packed & 0xFF, packed >> 8);
}

// The position in the list is the stored code, so the empty entries have to stay. A code beyond
// the end gives an empty text.
std::string DecodeModeCode1(uint8_t code) {
    static const char* const modes[] = {"",       "SSB",   "CW",     "FM",  "RTTY", "SSTV", "PR",
                                        "PACTOR", "AMTOR", "CLOVER", "ATV", "",     "AM",   "FAX"};
    return code < std::size(modes) ? modes[code] : "";
}

// The numbering belongs to another format and must not be mixed with the list above: code 2 is SSB
// here and CW there.
std::string DecodeModeCode2(uint8_t code) {
    static const char* const modes[] = {"",     "FM",    "SSB",  "CW",  "AM", "",
                                        "RTTY", "AMTOR", "SSTV", "ATV", "",   "SAT"};
    return code < std::size(modes) ? modes[code] : "";
}

std::string DecodeModeCode3(uint8_t code) {
    static const char* const modes[] = {"FM", "AM", "SSB",  "RTTY", "ATV", "", "", "",
                                        "",   "",   "SSTV", "CW",   "",    "", "", "FAX"};
    // The mask leaves 0 to 15, and the list has 16 entries, so no range check is needed. The upper
    // half of the byte carries the status letter.
    return modes[code & 0x0F];
}

// The low byte holds the report without tone, the high byte the tone: 59 and 9 give 599. Without a
// tone, or with one above 9, the result is 59.
std::string DecodeRst(uint16_t value) {
    const int readability = value & 0xFF;
    int tone = value >> 8;
    if (tone > 9) tone = 0;
    // Trimmed because a two-digit report does not fill the three places of the mask.
    return TrimWhite(FormatLongPicture("###", tone != 0 ? readability * 10 + tone : readability));
}

// Each byte carries two decimal digits, the highest first: 1, 42 and 50 give 10000 + 4200 + 50 =
// 14250.
std::string DecodeFrequencyBytes(uint8_t b0, uint8_t b1, uint8_t b2) {
    return FormatRealPicture("######.###", b0 * 10000 + b1 * 100 + b2);
}

// Chooses by the type of the column first (D, then d), then by its picture. An empty fieldSpec is
// filled in where a date or time is read, and the caller keeps that value. Other texts come back
// with just the field specification applied.
std::string ForeignLogConvertDateTime(const TLogFieldTableEntry& entry, std::string& fieldSpec,
                                      const std::string& text, bool& dateFlag, TDayNumber& dayNumber) {
    std::string result = ApplyFieldSpec(text, fieldSpec);
    std::string picture = ShortText(entry.Picture, 13);

    if (entry.FieldType == 'D') {
        if (entry.FieldLength == 6 || text.size() == 6 || text.size() == 8)
            result = ReadDate(entry.FieldLength == 6 ? "YYMMDD" : "YYYYMMDD", text, fieldSpec, dateFlag,
                              dayNumber);
        // Set for a D column even if the text had another length and stayed as it was; dayNumber
        // then keeps the value it came in with.
        dateFlag = true;
        return result;
    }
    if (entry.FieldType == 'd') {
        // A date the notation cannot read is no date, never another one; the import names it.
        const std::string value = TrimWhite(text);
        const TDayNumber day = ReadColumnDate(picture, value);
        // An empty column is a missing date and no error, so it is not reported.
        if (day == BadDayNumber && !value.empty()) UnreadableDateText = value;
        if (fieldSpec.empty()) fieldSpec = DatePictureLong;
        dateFlag = true;
        dayNumber = day;
        return FormatDatePicture(fieldSpec, day);
    }

    if ((entry.FieldType == 'T' || entry.FieldType == 't') && fieldSpec.empty()) fieldSpec = TimePictureHM;
    if (fieldSpec.empty() && picture.empty()) return result;
    // A text such as "09:45" shows its own form, so it is read that way whatever picture the
    // column has, even none.
    if (text.size() == 5 && text[2] == ':') picture = "hh:mm";
    if (picture.empty()) return result;

    std::string reading;
    // An h in either case marks a real time picture. Otherwise it may be an example such as
    // "01:23", which is translated; a date picture leaves reading empty and is handled at the end.
    if (picture.find_first_of("hH") != std::string::npos)
        reading = picture;
    else
        reading = TimeReadingPicture(picture);
    // Hours, minutes and seconds alone: any notation of them reads every unambiguous form, with the
    // seconds it gives, and a text that is none is stored as no time rather than as another one.
    if (!reading.empty() && reading.find_first_not_of("hHmMsS:") == std::string::npos) {
        const std::string trimmed = TrimWhite(text);
        // A blank text is no failed time; it passes on to the parser below without being reported.
        if (!trimmed.empty()) {
            const TTimeOfDay seconds = ReadTimeText(trimmed);
            if (seconds == BadTimeOfDay) {
                UnreadableTimeText = trimmed;
                return {};
            }
            // Time columns had this filled in above; other types reach this line with an empty
            // specification when their picture is a time.
            if (fieldSpec.empty()) fieldSpec = TimePictureHM;
            return FormatTimePicture(fieldSpec, seconds);
        }
    }
    // ADIF gives a time as 4 or 6 digits in one file; the column took its picture from the first.
    const size_t digits = TrimWhite(text).size();
    if (reading == "hhmmss" && digits == 4) reading = "hhmm";
    if (reading == "hhmm" && digits == 6) reading = "hhmmss";
    // Reached with a blank text, or with a picture that has further characters besides hours,
    // minutes, seconds and colons.
    if (!reading.empty()) {
        // A one-digit hour lost its leading blank to the trim.
        const TTimeOfDay seconds =
            ParseTimeSeconds(reading, PadLeft(TrimWhite(text), static_cast<int>(reading.size())));
        if (fieldSpec.empty()) fieldSpec = TimePictureHM;
        return FormatTimePicture(fieldSpec, seconds);
    }
    // A column with a date picture that is no time.
    return ReadDate(picture, TrimWhite(text), fieldSpec, dateFlag, dayNumber);
}

// The switch is keyed by format and field number. An unknown format returns at once and leaves
// fieldSpec, dateFlag and dayNumber untouched; an unknown field number gives an empty text.
std::string ReadForeignLogField(const TLogbookDefinition& definition, const uint8_t* record, int recordLength,
                                int fieldNo, std::string& fieldSpec, bool& dateFlag, TDayNumber& dayNumber) {
    const std::string formatName = ShortText(definition.FormatName, 10);
    const TForeignFormat format = ForeignFormatOf(formatName);
    if (format == TForeignFormat::None) return {};
    const TForeignRecord r(record, recordLength, ForeignRecordSize(format));
    // Stands in for fields outside the 52 entries: without type and picture, converted does no
    // more than apply the specification. Static, so the reference below stays valid.
    static const TLogFieldTableEntry noEntry{};
    const TLogFieldTableEntry& entry =
        fieldNo >= 1 && fieldNo <= 52 ? definition.FieldTable[fieldNo - 1] : noEntry;

    const auto text = [&fieldSpec](const std::string& value) { return ApplyFieldSpec(value, fieldSpec); };
    // Works on the stored number and passes the mask together with the field and the format name,
    // unlike the text fields, which go through ApplyFieldSpec.
    const auto number = [&](const char* mask, long double value) {
        return FormatFieldNumber(mask, value, fieldSpec, fieldNo, formatName);
    };
    const auto converted = [&](const std::string& value) {
        return ForeignLogConvertDateTime(entry, fieldSpec, value, dateFlag, dayNumber);
    };
    // For bytes stored without a length: with no specification they are passed on exactly as
    // stored.
    const auto single = [&](const std::string& value) { return fieldSpec.empty() ? value : text(value); };
    // The date columns store the day number of the decoded date.
    const auto date = [&](const std::string& decoded) {
        dateFlag = true;
        dayNumber = ParseDayNumber(DatePictureLong, decoded);
    };

    std::string result;
    switch (format) {
    case TForeignFormat::Qw:
        // The fields lie close together: the text at 13 takes a length byte and 12 characters, so
        // the next number starts at 26, and the six-byte real at 31 is followed by 37.
        switch (fieldNo) {
        case 1:
            result = number("######", r.Long(0));
            break;
        case 2:
            result = number("###", r.Byte(4));
            break;
        case 3:
            result = DecodeYmdDate(r.Long(5));
            date(result);
            break;
        case 4:
            result = converted(DecodeHhmmTime(r.Word(9)));
            break;
        case 5:
            result = converted(DecodeHhmmTime(r.Word(11)));
            break;
        case 6:
            result = text(r.Text(13, 12));
            break;
        case 7:
            result = number("##########", r.Word(26));
            break;
        case 8:
            result = number("##########", r.Word(28));
            break;
        case 9:
            result = text(DecodeModeCode1(r.Byte(30)));
            break;
        case 10:
            result = number("########.###", r.Real(31));
            break;
        case 11:
            result = number("###", r.Byte(37));
            break;
        case 12:
            result = number("######", r.Long(38));
            break;
        case 13:
            result = number("######", r.Long(42));
            break;
        default:
            break;
        }
        break;
    case TForeignFormat::Swisslog:
        switch (fieldNo) {
        case 1:
            result = text(r.Text(0, 13));
            break;
        case 2:
            result = DecodePackedDate1(r.Word(14));
            date(result);
            break;
        case 3:
            result = converted(DecodePackedTime1(r.Word(16)));
            break;
        case 4:
            result = converted(DecodePackedTime1(r.Word(18)));
            break;
        // The one number in these formats that is read as signed: 0xFFFF is -1.
        case 5:
            result = number("#####", r.Short(20));
            break;
        case 6:
            result = text(r.Text(22, 25));
            break;
        case 7:
            result = text(r.Text(48, 7));
            break;
        case 8:
            result = text(r.Text(56, 7));
            break;
        case 9:
            result = text(r.Text(64, 5));
            break;
        case 10:
            result = text(r.Text(70, 5));
            break;
        case 11:
            // One character without a length byte; Text would take the character itself for a
            // length.
            result = single(r.Raw(76, 1));
            break;
        case 12:
            result = single(r.Raw(77, 1));
            break;
        case 13:
            result = text(r.Text(78, 6));
            break;
        case 14:
            result = single(r.Raw(85, 4));
            break;
        case 15:
            result = text(r.Text(89, 38));
            break;
        default:
            break;
        }
        break;
    case TForeignFormat::Winlog:
        switch (fieldNo) {
        case 1:
            break; // the stored number is never shown
        case 2:
            result = text(r.Text(4, 12));
            break;
        case 3:
            result = text(DecodeModeCode2(r.Byte(17)));
            break;
        case 4:
            result = number("###", r.Byte(18));
            break;
        case 5:
            result = text(r.Text(19, 3));
            break;
        case 6:
            result = text(r.Text(23, 3));
            break;
        case 7:
            result = number("###", r.Byte(27));
            break;
        default:
            break;
        }
        break;
    case TForeignFormat::Dxlog:
        switch (fieldNo) {
        // The day number is set after the conversion, because converted may set it from its own
        // reading of the text. In this order the decoded date is what counts.
        case 1: {
            const std::string decoded = DecodePackedDate2(r.Word(1));
            result = converted(decoded);
            date(decoded);
            break;
        }
        case 2:
            result = converted(DecodePackedTime2(r.Word(3)));
            break;
        case 3:
            result = converted(DecodePackedTime2(r.Word(5)));
            break;
        case 4:
            // Fixed-width characters without a length byte, so the next field starts right after
            // the 13 bytes, at 20.
            result = text(r.Chars(7, 13));
            break;
        case 5:
            result = text(DecodeFrequencyBytes(r.Byte(20), r.Byte(21), r.Byte(22)));
            break;
        case 6:
            result = text(DecodeModeCode3(r.Byte(23)));
            break;
        // Shares byte 23 with the mode of field 6: 0x2B gives "CW" from the lower half (11) and
        // "S" from the upper half (2).
        case 7:
            result = text(StatusLetter(r.Byte(23) >> 4));
            break;
        case 8:
            result = text(DecodeRst(r.Word(24)));
            break;
        case 9:
            result = text(DecodeRst(r.Word(26)));
            break;
        case 10:
            result = text(r.Chars(28, 6));
            break;
        case 11:
            result = text(r.Chars(34, 15));
            break;
        default:
            break;
        }
        break;
    case TForeignFormat::None:
        break;
    }
    // Applied once, to the finished text of whichever format; a decoder that converted by itself
    // would have it done twice.
    return OemToAnsiUmlauts(result);
}
