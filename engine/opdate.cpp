/*
 * Converts dates to day counts and times to seconds, and both to and from picture text. Formatting
 * decodes the number and then overwrites the letter runs in a copy of the picture; parsing picks
 * characters out by picture position, checks the parts and encodes them. The clock functions read
 * OsLocalTime on each call and shift the result by UtcOffsetHours or SecondOffsetHours, which are
 * only read here. Failure travels as -1: the encoders and parsers return it, and the formatters
 * turn it into blanks.
 */
#include "engine/opdate.h"

#include "core/settings.h"
#include "engine/opstring.h"
#include "platform/os/osclock.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

constexpr int MaxPictureLength = 40;

const char* const MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
const char* const WeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Pivot at work: 40 gives 1940, while 39 would give 1939 and so becomes 2039. Results never fall
// in 0..99, so nested calls that widen the same year again change nothing.
int FullYear(int year) {
    if (year >= 0 && year <= 99) return 1900 + year >= TwoDigitYearPivot ? 1900 + year : 2000 + year;
    return year;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
bool IsUpperAscii(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string Cut(const std::string& text, size_t length) {
    return text.size() > length ? text.substr(0, length) : text;
}

// The text cut or blank-padded to exactly width characters.
std::string PadCut(const std::string& text, int width) {
    // A negative width would turn into a huge size_t in Cut, so it is raised to 0 first.
    width = std::max(width, 0);
    return PadRight(Cut(text, width), width);
}

// Signed decimal integer, else -1.
int ReadInteger(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return -1;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
        // Checked per digit so that value cannot overflow however long the text is. 2147483648
        // passes here because it is valid after a minus sign; the test after the loop rejects it
        // when positive.
        if (value > 2147483648LL) return -1;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return -1;
    return static_cast<int>(value);
}

// Small values have leading zero bytes, so the key must be handled by its length and not as a C
// string.
std::string Key4(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    std::string key(4, '\0');
    key[0] = static_cast<char>(v >> 24);
    key[1] = static_cast<char>(v >> 16);
    key[2] = static_cast<char>(v >> 8);
    key[3] = static_cast<char>(v);
    return key;
}

// The direction is split because HMSToSeconds keeps the sign of negative hours, which the plain
// modulo in AddHMSToSeconds would not wrap. 01:00 moved by -3 is 3600 - 10800 = -7200, plus 86400
// = 79200, or 22:00.
TTimeOfDay MoveByHours(TTimeOfDay time, int offsetHours) {
    if (offsetHours >= 0) return AddHMSToSeconds(time, offsetHours, 0, 0);
    return SubHMSFromSeconds(time, -offsetHours, 0, 0);
}

} // namespace

bool IsLeapYear4000(int year) {
    year = FullYear(year);
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) && year % 4000 != 0;
}

int MonthDays(int month, int year) {
    static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the table index in range; the 0 also makes any day fail the check in IsValidDMY.
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear4000(year)) return 29;
    return Days[month - 1];
}

bool IsValidDMY(int day, int month, int year) {
    year = FullYear(year);
    return day >= 1 && month >= 1 && month <= 12 && year >= 1600 && year <= 3999 &&
           day <= MonthDays(month, year);
}

TDayNumber EncodeDayNumber(int day, int month, int year) {
    year = FullYear(year);
    if (!IsValidDMY(day, month, year)) return BadDayNumber;
    // The formula counts from March, so the first two months of 1600 are done by hand.
    if (year == 1600 && month == 1) return day - 1;
    if (year == 1600 && month == 2) return day + 30;
    if (month > 2) {
        // March becomes month 0 and January and February become months 10 and 11 of the year
        // before, so a leap day is the last day of the shifted year and needs no special case.
        month -= 3;
    } else {
        month += 9;
        --year;
    }
    year -= 1600;
    // 146097 days make 400 years and 1461 make four; (153 * month + 2) / 5 is the days before the
    // shifted month: 0, 31, 61 and so on. Each product must come before its division, or the
    // fractions are lost. 1 January 2000 has month 10 and year 399: 109572 + 36159 + 306 + 1 + 59
    // = 146097.
    return (year / 100) * 146097 / 4 + (year % 100) * 1461 / 4 + (153 * month + 2) / 5 + day + 59;
}

void DecodeDayNumber(TDayNumber dayNumber, int& day, int& month, int& year) {
    if (dayNumber < 0 || dayNumber > MaxDayNumber) {
        day = month = year = 0;
        return;
    }
    if (dayNumber <= 30) {
        day = dayNumber + 1;
        month = 1;
        year = 1600;
        return;
    }
    if (dayNumber <= 59) {
        day = dayNumber - 30;
        month = 2;
        year = 1600;
        return;
    }
    // Runs the encoding backwards: centuries, then years, then the day within the shifted year,
    // then month and day. For 146097, j is 584151 and t is 145863, giving year 399, d = 307, b =
    // 1532, month 10 and day 1, which the lines below turn into 1 January 2000.
    const int j = 4 * (dayNumber - 59) - 1;
    const int t = 4 * ((j % 146097) / 4) + 3;
    year = 100 * (j / 146097) + t / 1461;
    const int d = ((t % 1461) + 4) / 4;
    const int b = 5 * d - 3;
    month = b / 153;
    day = ((b % 153) + 5) / 5;
    if (month < 10) {
        month += 3;
    } else {
        month -= 9;
        ++year;
    }
    year += 1600;
}

int WeekdayOfDayNumber(TDayNumber dayNumber) {
    if (dayNumber < 0) return 7;
    // Day 0 was a Saturday, hence the 6.
    return (dayNumber + 6) % 7;
}

int WeekdayOfDMY(int day, int month, int year) {
    return WeekdayOfDayNumber(EncodeDayNumber(day, month, year));
}

TDayNumber IncDayNumber(TDayNumber dayNumber, int days, int months, int years) {
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(dayNumber, day, month, year);
    int excess = 0;
    // Every month has a 28th, so the moved date cannot fail on its day; the excess is added back
    // as plain days. 31 March + 1 month goes to 28 April and then 3 days on, to 1 May.
    if (day > 28) {
        excess = day - 28;
        day = 28;
    }
    // Division and remainder both truncate towards zero, so -14 months is -1 year and -2 months.
    // The month is then off by less than a year, and one correction below is enough. An invalid
    // start decodes to day 0, which cannot pass the checks that follow.
    year += years + months / 12;
    month += months % 12;
    if (month < 1) {
        month += 12;
        --year;
    } else if (month > 12) {
        month -= 12;
        ++year;
    }
    // A year that lands on 0..99 must not be read as a two-digit year.
    if (year < 1600) return BadDayNumber;
    const TDayNumber moved = EncodeDayNumber(day, month, year);
    if (moved == BadDayNumber) return BadDayNumber;
    // Added in 64 bits so that a large count of days is caught by the range check instead of
    // overflowing.
    const long long result = static_cast<long long>(moved) + days + excess;
    if (result < 0 || result > MaxDayNumber) return BadDayNumber;
    return static_cast<TDayNumber>(result);
}

TDayNumber TodayDayNumber() {
    const TOsLocalTime now = OsLocalTime();
    return EncodeDayNumber(now.Day, now.Month, now.Year);
}

void TodayDMYW(int& year, int& month, int& day, int& dayOfWeek) {
    // One reading of the clock serves all four results, so they cannot straddle midnight.
    const TOsLocalTime now = OsLocalTime();
    year = now.Year;
    month = now.Month;
    day = now.Day;
    dayOfWeek = WeekdayOfDMY(day, month, year);
}

TDayNumber UtcTodayDayNumber() {
    const TOsLocalTime now = OsLocalTime();
    const TDayNumber today = EncodeDayNumber(now.Day, now.Month, now.Year);
    // Only the hour is shifted, and the date moves if it wrapped. At hour 1 with offset -2 it
    // becomes 23, later than now, so the day before; at hour 21 with offset 5 it becomes 2, so the
    // day after. The single wrap relies on an offset of less than 24 hours.
    int shifted = now.Hour + UtcOffsetHours;
    if (shifted < 0)
        shifted += 24;
    else if (shifted >= 24)
        shifted -= 24;
    if (shifted > now.Hour && UtcOffsetHours < 0) return IncDayNumber(today, -1, 0, 0);
    if (shifted < now.Hour && UtcOffsetHours > 0) return IncDayNumber(today, 1, 0, 0);
    return today;
}

bool IsValidHMS(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 60 && second >= 0 && second <= 60;
}

TTimeOfDay HMSToSeconds(int hour, int minute, int second) {
    // The last modulo folds an accepted 60 into the next unit: 23:59:60 adds up to 86400 and
    // becomes 0, midnight.
    return ((hour % 24) * 3600 + minute * 60 + second) % 86400;
}

void SecondsToHMS(TTimeOfDay time, int& hour, int& minute, int& second) {
    // Midnight also gives three zeros, so a caller that must tell it from an invalid time has to
    // test the number itself.
    if (time < 0) {
        hour = minute = second = 0;
        return;
    }
    hour = time / 3600;
    minute = time % 3600 / 60;
    second = time % 60;
}

TTimeOfDay AddHMSToSeconds(TTimeOfDay time, int hours, int minutes, int seconds) {
    // The day carry is dropped: 23:30 plus one hour is 88200, which becomes 1800, or 00:30.
    return (time + HMSToSeconds(hours, minutes, seconds)) % 86400;
}

TTimeOfDay SubHMSFromSeconds(TTimeOfDay time, int hours, int minutes, int seconds) {
    TTimeOfDay result = time - HMSToSeconds(hours % 24, minutes, seconds);
    if (result < 0) result += 86400;
    return result;
}

void TimeDiffHMS(TTimeOfDay time1, TTimeOfDay time2, int& hours, int& minutes, int& seconds) {
    // The distance within one day, not the shorter way round midnight: 23:00 and 01:00 are 22
    // hours apart, in either order.
    SecondsToHMS(std::abs(time1 - time2), hours, minutes, seconds);
}

void CurrentHMS(int& hour, int& minute, int& second, int& millisecond) {
    const TOsLocalTime now = OsLocalTime();
    hour = now.Hour;
    minute = now.Minute;
    second = now.Second;
    millisecond = now.Millisecond;
}

TTimeOfDay NowSeconds() {
    const TOsLocalTime now = OsLocalTime();
    return HMSToSeconds(now.Hour, now.Minute, now.Second);
}

TTimeOfDay UtcNowSeconds() {
    // Only the time wraps; the matching change of date comes from UtcTodayDayNumber.
    return MoveByHours(NowSeconds(), UtcOffsetHours);
}

TTimeOfDay Zone2NowSeconds() {
    return MoveByHours(NowSeconds(), SecondOffsetHours);
}

void ReplacePictureLetter(std::string& picture, char letter, char c) {
    const char upper = UpperAscii(letter);
    for (char& p : picture)
        if (UpperAscii(p) == upper) p = c;
}

void FillPictureField(std::string& picture, char letter, int value) {
    const char upper = UpperAscii(letter);
    size_t start = picture.find(letter);
    if (start == std::string::npos) start = picture.find(upper);
    if (start == std::string::npos) return;
    size_t end = start;
    // A run may mix cases, since each place decides by its own case how it is filled.
    while (end < picture.size() && UpperAscii(picture[end]) == upper)
        ++end;
    const int runLength = static_cast<int>(end - start);

    const char lower = LowerAscii(letter);
    const bool isName = lower == 'n' || lower == 'w';
    std::string name;
    // Views either name or number, so both live at function scope.
    std::string_view text;
    // A number right-aligned in 40 places; dates and times fill many fields, so no printf here.
    char number[40];
    if (lower == 'n') {
        // Names are padded to the run and so start at its left edge, where numbers end at the
        // right: "nnn" for 3 gives "Mar", "NNN" gives "MAR".
        name = PadCut(value >= 1 && value <= 12 ? MonthNames[value - 1] : "", runLength);
        text = name;
    } else if (lower == 'w') {
        name = PadCut(value >= 0 && value <= 6 ? WeekdayNames[value] : "", runLength);
        text = name;
    } else {
        char digits[16];
        const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const auto length = static_cast<size_t>(digitsEnd - digits);
        std::memset(number, ' ', sizeof number - length);
        std::memcpy(number + sizeof number - length, digits, length);
        text = std::string_view(number, sizeof number);
    }

    size_t k = text.size();
    // Filled from the right, so a short run loses the leading digits: "yy" for 2024 gives "24".
    // With value 5, "dd" gives "05" and "DD" gives " 5". The case must be read before the place is
    // overwritten.
    for (size_t i = end; i-- > start && k > 0;) {
        char c = text[--k];
        const bool capitalPlace = IsUpperAscii(picture[i]);
        if (isName) {
            if (capitalPlace) c = UpperCaseDe(std::string(1, c))[0];
        } else if (c == ' ' && !capitalPlace) {
            c = '0';
        }
        picture[i] = c;
    }
}

std::string FormatDMYPicture(const std::string& picture, int day, int month, int year) {
    year = FullYear(year);
    std::string out = Cut(picture, MaxPictureLength);
    // Numbers go in before names, because names contain picture letters: with "www dd" filled by
    // weekday first, the d of "Wed" would be taken for the day field. The weekday comes last since
    // "Monday" contains an n, while no month name contains a w.
    FillPictureField(out, 'm', month);
    FillPictureField(out, 'd', day);
    FillPictureField(out, 'y', year);
    FillPictureField(out, 'n', month);
    FillPictureField(out, 'w', WeekdayOfDMY(day, month, year));
    return out;
}

std::string FormatDatePicture(const std::string& picture, TDayNumber dayNumber) {
    if (dayNumber < 0 || dayNumber > MaxDayNumber) {
        std::string out = Cut(picture, MaxPictureLength);
        for (char letter : {'m', 'n', 'd', 'y', 'w'})
            ReplacePictureLetter(out, letter, ' ');
        return out;
    }
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(dayNumber, day, month, year);
    return FormatDMYPicture(picture, day, month, year);
}

std::string FormatToday(const std::string& picture) {
    return FormatDatePicture(picture, TodayDayNumber());
}

std::string FormatUtcToday(const std::string& picture) {
    return FormatDatePicture(picture, UtcTodayDayNumber());
}

std::string FormatTimePicture(const std::string& picture, TTimeOfDay time) {
    std::string out = Cut(picture, MaxPictureLength);
    int hour = 0, minute = 0, second = 0;
    SecondsToHMS(time, hour, minute, second);
    size_t ePos = std::string::npos;
    // The half-day letter is chosen before the hour is reduced to 1..12. Only lower-case t and e
    // count, and e only when there is a t.
    const size_t tPos = out.find('t');
    if (tPos != std::string::npos) {
        out[tPos] = hour < 12 ? 'a' : 'p';
        ePos = out.find('e');
        if (hour == 0)
            hour = 12;
        else if (hour > 12)
            hour -= 12;
    }
    // Tests the time and not the hour, which is 0 for an invalid time as well as for midnight.
    if (time < 0) {
        for (char letter : {'h', 'm', 's'})
            ReplacePictureLetter(out, letter, ' ');
    } else {
        FillPictureField(out, 'h', hour);
        FillPictureField(out, 'm', minute);
        FillPictureField(out, 's', second);
    }
    // Written last, as an "m" placed earlier could be taken for the minute field. With "hh:mm te",
    // 13:05 becomes "01:05 pm".
    if (ePos != std::string::npos) out[ePos] = 'm';
    return out;
}

std::string FormatNowTime(const std::string& picture) {
    return FormatTimePicture(picture, NowSeconds());
}

std::string FormatUtcNowTime(const std::string& picture) {
    return FormatTimePicture(picture, UtcNowSeconds());
}

std::string FormatZone2NowTime(const std::string& picture) {
    return FormatTimePicture(picture, Zone2NowSeconds());
}

int MonthFromName(const std::string& text, int width) {
    const std::string wanted = UpperCaseDe(PadCut(text, width));
    // The first match wins, so at width 2 "Ma" is March, never May; three characters tell all
    // twelve apart. The text must fill the width or be the whole name: at width 5 "May" matches
    // but "Mar" does not.
    for (int i = 0; i < 12; ++i)
        if (UpperCaseDe(PadCut(MonthNames[i], width)) == wanted) return i + 1;
    return 0;
}

void ExtractPictureField(const std::string& picture, const std::string& text, char letter, int defaultValue,
                         int emptyValue, int& value) {
    value = defaultValue;
    const std::string pic = Cut(picture, MaxPictureLength);
    const std::string txt = Cut(text, MaxPictureLength);
    const char upper = UpperAscii(letter);
    // npos is the largest size_t, so the minimum picks the earlier of the two cases, or the only
    // one present.
    const size_t start = std::min(pic.find(LowerAscii(letter)), pic.find(upper));
    if (start == std::string::npos || txt.size() != pic.size()) return;
    std::string collected;
    size_t i = start;
    // Fields are found by position alone and the characters between them are not compared, so
    // "05-03-2024" reads like "05.03.2024". Blanks are skipped, which turns " 5" into "5".
    for (; i < pic.size() && UpperAscii(pic[i]) == upper; ++i)
        if (txt[i] != ' ') collected += txt[i];
    collected = TrimWhite(collected);
    if (collected.empty()) {
        value = emptyValue;
        return;
    }
    if (upper == 'N') {
        const int month = MonthFromName(collected, static_cast<int>(i - start));
        // An unknown name gives -1 and not 0, because ParseDatePicture takes 0 to mean that no
        // name field was read.
        value = month == 0 ? -1 : month;
        return;
    }
    value = ReadInteger(collected);
}

bool ParseDatePicture(const std::string& picture, const std::string& text, int& day, int& month, int& year) {
    // The month name has precedence and the number is tried only when the result is 0. A blank or
    // unknown name stays -1 and makes the date invalid even if the picture also has an m field.
    ExtractPictureField(picture, text, 'n', 0, -1, month);
    if (month == 0) ExtractPictureField(picture, text, 'm', 0, -1, month);
    // A picture without a day means the first of the month; a d field left blank is invalid
    // instead.
    ExtractPictureField(picture, text, 'd', 1, -1, day);
    ExtractPictureField(picture, text, 'y', 0, -1, year);
    return IsValidDMY(day, month, year);
}

namespace {

// True when the characters at these places are all digits.
bool DigitsAt(const std::string& text, std::initializer_list<size_t> places) {
    // The places are not checked against the length, so the caller must test the size first.
    for (size_t at : places)
        if (text[at] < '0' || text[at] > '9') return false;
    return true;
}

int TwoDigits(const std::string& text, size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

} // namespace

TDayNumber ParseDayNumber(const std::string& picture, const std::string& text) {
    // The stored form of a date, read for every key and statistic of a QSO, taken straight; anything
    // else goes through the picture.
    if (text.size() == 10 && picture == "dd.mm.yyyy" && DigitsAt(text, {0, 1, 3, 4, 6, 7, 8, 9})) {
        const int day = TwoDigits(text, 0), month = TwoDigits(text, 3);
        const int year = TwoDigits(text, 6) * 100 + TwoDigits(text, 8);
        return IsValidDMY(day, month, year) ? EncodeDayNumber(day, month, year) : BadDayNumber;
    }
    int day = 0, month = 0, year = 0;
    if (!ParseDatePicture(picture, text, day, month, year)) return BadDayNumber;
    return EncodeDayNumber(day, month, year);
}

bool ParseTimePicture(const std::string& picture, const std::string& text, int& hour, int& minute,
                      int& second) {
    ExtractPictureField(picture, text, 'h', 0, -1, hour);
    ExtractPictureField(picture, text, 'm', 0, -1, minute);
    ExtractPictureField(picture, text, 's', 0, -1, second);
    // Must come before the half-day step, where an hour of -1 with "P" would become 11 and look
    // valid.
    if (hour == -1 || minute == -1 || second == -1) return false;
    const std::string pic = Cut(picture, MaxPictureLength);
    const std::string txt = Cut(text, MaxPictureLength);
    const auto charAt = [&txt](size_t pos) { return pos < txt.size() ? UpperAscii(txt[pos]) : ' '; };
    const size_t tPos = pic.find('t');
    if (tPos != std::string::npos) {
        const char half = charAt(tPos);
        // A blank counts as morning, and so does a text too short to reach the place. 12 in the
        // morning becomes 0; in the afternoon 12 stays and 1 becomes 13.
        if (half == ' ' || half == 'A') {
            if (hour == 0 || hour > 12) return false;
            if (hour == 12) hour = 0;
        } else if (half == 'P') {
            if (hour > 12) return false;
            if (hour < 12) hour += 12;
        } else {
            return false;
        }
    }
    const size_t ePos = pic.find('e');
    if (ePos != std::string::npos) {
        const char m = charAt(ePos);
        if (m != ' ' && m != 'M') return false;
    }
    return IsValidHMS(hour, minute, second);
}

TTimeOfDay ParseTimeSeconds(const std::string& picture, const std::string& text) {
    // The stored form of a start time, the same way.
    if (text.size() == 8 && picture == "hh:mm:ss" && DigitsAt(text, {0, 1, 3, 4, 6, 7})) {
        const int hour = TwoDigits(text, 0), minute = TwoDigits(text, 3), second = TwoDigits(text, 6);
        // A 60 passes the check and is folded by HMSToSeconds, so "12:59:60" gives 46800, or
        // 13:00:00.
        return IsValidHMS(hour, minute, second) ? HMSToSeconds(hour, minute, second) : BadTimeOfDay;
    }
    int hour = 0, minute = 0, second = 0;
    if (!ParseTimePicture(picture, text, hour, minute, second)) return BadTimeOfDay;
    return HMSToSeconds(hour, minute, second);
}

std::string DayNumberKey(TDayNumber dayNumber) {
    // The last valid day, 876581, gives the bytes 00 0D 60 25, and BadDayNumber gives FF FF FF FF.
    return Key4(dayNumber);
}

std::string SecondsKey(TTimeOfDay time) {
    return Key4(time);
}
