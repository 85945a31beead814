// Calendar dates as day numbers and times of day as seconds, their text forms through pictures, the
// PC clock with the UTC and second-clock offsets, and the 4-character sortable keys of both.
//
// TDayNumber: days since 1 January 1600 (day 0), up to 31 December 3999 (day 876581); -1 is invalid.
// TTimeOfDay: seconds since midnight, 0..86399; -1 is invalid.
// A year 0..99 given to any routine here is taken as 1940..1999 (40..99) or 2000..2039 (0..39).
//
// Date pictures (either case; lower case shows leading zeros, upper case blanks and capital names):
//   d day, m month, y year (a short run keeps the rightmost digits), n month name, w weekday name.
// Time pictures: h hour, m minute, s second, t half-day letter "a"/"p" (hours then 1..12), e the "m"
// after it. Pictures and results are at most 40 characters.
#pragma once

#include <cstdint>
#include <string>

using TDayNumber = int32_t;
using TTimeOfDay = int32_t;

constexpr TDayNumber BadDayNumber = -1;
constexpr TTimeOfDay BadTimeOfDay = -1;
constexpr int TwoDigitYearPivot = 1940;
constexpr TDayNumber MaxDayNumber = 876581; // 31 December 3999

constexpr char DatePictureLong[] = "dd.mm.yyyy";
constexpr char DatePictureShort[] = "dd.mm.yy";
constexpr char TimePictureHM[] = "hh:mm";
constexpr char TimePictureHMS[] = "hh:mm:ss";

// Calendar.
bool IsLeapYear4000(int year);
// 28..31; 0 for a month outside 1..12.
int MonthDays(int month, int year);
bool IsValidDMY(int day, int month, int year);
TDayNumber EncodeDayNumber(int day, int month, int year);
// For -1 (or any number outside the calendar) all three are 0.
void DecodeDayNumber(TDayNumber dayNumber, int& day, int& month, int& year);
// 0 = Sunday .. 6 = Saturday; 7 for an invalid date.
int WeekdayOfDayNumber(TDayNumber dayNumber);
int WeekdayOfDMY(int day, int month, int year);
// The date moved by years, months and days; a day past the 28th carries over into the next month
// (31 January + 1 month = 3 March in a common year). -1 when the result is not a valid date.
TDayNumber IncDayNumber(TDayNumber dayNumber, int days, int months, int years);
TDayNumber TodayDayNumber();
void TodayDMYW(int& year, int& month, int& day, int& dayOfWeek);
// Today at UTC: the PC date moved by a day when UtcOffsetHours carries the hour past midnight.
TDayNumber UtcTodayDayNumber();

// Time of day. Minute and second 60 are accepted.
bool IsValidHMS(int hour, int minute, int second);
TTimeOfDay HMSToSeconds(int hour, int minute, int second);
// For -1 all three are 0.
void SecondsToHMS(TTimeOfDay time, int& hour, int& minute, int& second);
TTimeOfDay AddHMSToSeconds(TTimeOfDay time, int hours, int minutes, int seconds);
TTimeOfDay SubHMSFromSeconds(TTimeOfDay time, int hours, int minutes, int seconds);
void TimeDiffHMS(TTimeOfDay time1, TTimeOfDay time2, int& hours, int& minutes, int& seconds);
void CurrentHMS(int& hour, int& minute, int& second, int& millisecond);
TTimeOfDay NowSeconds();
// NowSeconds moved by UtcOffsetHours, or by SecondOffsetHours for the second clock.
TTimeOfDay UtcNowSeconds();
TTimeOfDay Zone2NowSeconds();

// Text.
// Every character of the picture that is the letter in either case becomes c.
void ReplacePictureLetter(std::string& picture, char letter, char c);
// Fills the first run of the letter (the case given, else its capital) with the value; for 'n' and
// 'w' the month or weekday name.
void FillPictureField(std::string& picture, char letter, int value);
std::string FormatDMYPicture(const std::string& picture, int day, int month, int year);
// -1 gives blanks in every place of d, m, y, n and w.
std::string FormatDatePicture(const std::string& picture, TDayNumber dayNumber);
std::string FormatToday(const std::string& picture);
std::string FormatUtcToday(const std::string& picture);
// -1 gives blanks in every place of h, m and s.
std::string FormatTimePicture(const std::string& picture, TTimeOfDay time);
std::string FormatNowTime(const std::string& picture);
std::string FormatUtcNowTime(const std::string& picture);
std::string FormatZone2NowTime(const std::string& picture);
// 1..12 for the month whose name matches the text over width characters, else 0.
int MonthFromName(const std::string& text, int width);
// Reads the field of the letter from a text laid out like the picture (same length, else value
// stays defaultValue); blanks are left out, an empty field gives emptyValue, a bad one -1.
void ExtractPictureField(const std::string& picture, const std::string& text, char letter, int defaultValue,
                         int emptyValue, int& value);
// True for a valid date; the parts as read (a two-digit year is not widened).
bool ParseDatePicture(const std::string& picture, const std::string& text, int& day, int& month, int& year);
TDayNumber ParseDayNumber(const std::string& picture, const std::string& text);
bool ParseTimePicture(const std::string& picture, const std::string& text, int& hour, int& minute,
                      int& second);
TTimeOfDay ParseTimeSeconds(const std::string& picture, const std::string& text);

// Keys: the 32-bit value's four bytes, most significant first, so keys sort like the values and -1
// sorts after every valid one.
std::string DayNumberKey(TDayNumber dayNumber);
std::string SecondsKey(TTimeOfDay time);
