/*
 * Checks calendar and clock arithmetic in which a date is a count of days from 1 January 1600 (day
 * 0) to 31 December 3999, a time is a count of seconds since midnight, and -1 means no valid value
 * for either. Tables of inputs and expected results drive the conversions between these numbers,
 * their parts, picture-formatted text and sort keys. Cases that depend on the current moment run
 * in a fixture that replaces the clock, because those functions read the clock and two global hour
 * offsets instead of taking them as arguments. A seeded random run at the end feeds arbitrary text
 * to both parsers.
 */
#include "core/settings.h"
#include "engine/opdate.h"
#include "platform/os/osclock.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Puts the PC clock at a fixed moment and the UTC offsets back afterwards.
class FixedClock : public testing::Test {
protected:
    void SetNow(int year, int month, int day, int hour, int minute, int second) {
        TOsLocalTime t;
        t.Year = static_cast<uint16_t>(year);
        t.Month = static_cast<uint16_t>(month);
        t.Day = static_cast<uint16_t>(day);
        t.Hour = static_cast<uint16_t>(hour);
        t.Minute = static_cast<uint16_t>(minute);
        t.Second = static_cast<uint16_t>(second);
        // The lambda holds its own copy of t, because the override is called long after this
        // function has returned.
        OsSetClockOverride([t] { return t; });
    }
    // GoogleTest runs this even after a failed ASSERT, so a fixed clock or a changed offset cannot
    // leak into later tests.
    void TearDown() override {
        OsSetClockOverride({});
        UtcOffsetHours = SavedUtc;
        SecondOffsetHours = SavedSecond;
    }
    // Member initialisers run when the fixture object is built, once per test and before its body,
    // so these hold the offsets from before the test changed them.
    int32_t SavedUtc = UtcOffsetHours;
    int32_t SavedSecond = SecondOffsetHours;
};

// Appends byte by byte because the keys contain zero bytes, at which a string built from a plain C
// literal would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// 1 January 2000 is 146097, the length of one full 400-year cycle, so 29 February 2000 is 146097 +
// 59 = 146156. Impossible dates, such as 29 February 1900, and years outside 1600 to 3999 give -1.
TEST(DayNumber, KnownDays) {
    struct {
        int Day, Month, Year;
        TDayNumber Expected;
    } const cases[] = {
        {1, 1, 1600, 0},    {31, 1, 1600, 30},    {1, 2, 1600, 31},     {29, 2, 1600, 59},
        {1, 3, 1600, 60},   {1, 1, 1900, 109573}, {1, 1, 2000, 146097}, {31, 12, 3999, 876581},
        {1, 1, 4000, -1},   {31, 12, 1599, -1},   {29, 2, 1900, -1},    {29, 2, 2000, 146156},
        {0, 1, 2000, -1},   {32, 1, 2000, -1},    {1, 13, 2000, -1},    {1, 1, 39, 160342},
        {1, 1, 40, 124182}, {31, 12, 99, 146096},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeDayNumber(c.Day, c.Month, c.Year), c.Expected)
            << c.Day << "." << c.Month << "." << c.Year;
    // Two-digit years turn over between 39 and 40: 39 is read as 2039 and 40 as 1940.
    EXPECT_EQ(EncodeDayNumber(1, 1, 39), EncodeDayNumber(1, 1, 2039));
    EXPECT_EQ(EncodeDayNumber(1, 1, 40), EncodeDayNumber(1, 1, 1940));
}

// Walks every day in order, so each must encode to exactly one more than the day before. ASSERT
// stops at the first mismatch; a single slip would otherwise be reported for each day that follows
// it.
TEST(DayNumber, EncodeAndDecodeAgreeOverTheWholeCalendar) {
    TDayNumber expected = 0;
    int weekday = 6; // 1 January 1600 was a Saturday
    for (int year = 1600; year <= 3999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= MonthDays(month, year); ++day) {
                ASSERT_EQ(EncodeDayNumber(day, month, year), expected);
                int d = 0, m = 0, y = 0;
                DecodeDayNumber(expected, d, m, y);
                // Packs the three parts into one number so that one comparison covers them:
                // 31.12.3999 becomes 311203999, which still fits an int.
                ASSERT_EQ(d * 10000000 + m * 100000 + y, day * 10000000 + month * 100000 + year);
                ASSERT_EQ(WeekdayOfDayNumber(expected), weekday);
                ++expected;
                weekday = (weekday + 1) % 7;
            }
        }
    }
    // The loop leaves expected one past the last day, hence the subtraction.
    EXPECT_EQ(expected - 1, MaxDayNumber);
}

// The parts start at 9 to show that the decoder really overwrites them. Weekdays run from 0 for
// Sunday to 6 for Saturday, and 7 marks an invalid date.
TEST(DayNumber, InvalidDecodesToZeros) {
    int d = 9, m = 9, y = 9;
    DecodeDayNumber(-1, d, m, y);
    EXPECT_EQ(d + m + y, 0);
    EXPECT_EQ(WeekdayOfDayNumber(-1), 7);
    EXPECT_EQ(WeekdayOfDayNumber(0), 6);
    EXPECT_EQ(WeekdayOfDMY(30, 2, 2001), 7);
}

TEST(Calendar, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(IsLeapYear4000(1600));
    EXPECT_FALSE(IsLeapYear4000(1900));
    EXPECT_TRUE(IsLeapYear4000(2000));
    EXPECT_TRUE(IsLeapYear4000(2024));
    // Unlike the plain Gregorian rule, the year 4000 is not a leap year here; it lies just past
    // the last valid day.
    EXPECT_FALSE(IsLeapYear4000(4000));
    EXPECT_EQ(MonthDays(2, 2000), 29);
    EXPECT_EQ(MonthDays(2, 2100), 28);
    EXPECT_EQ(MonthDays(4, 2001), 30);
    EXPECT_EQ(MonthDays(0, 2001), 0);
    EXPECT_EQ(MonthDays(13, 2001), 0);
}

// Days beyond the 28th are added after the month has moved: 31 January plus one month goes to 28
// February and then 3 days on, to 3 March 2001. Results outside the calendar give -1, and -1 stays
// -1 instead of counting up to day 0.
TEST(DayNumber, IncCarriesDaysPastThe28th) {
    const TDayNumber jan31 = EncodeDayNumber(31, 1, 2001);
    EXPECT_EQ(IncDayNumber(jan31, 0, 1, 0), EncodeDayNumber(3, 3, 2001));
    EXPECT_EQ(IncDayNumber(jan31, 1, 0, 0), EncodeDayNumber(1, 2, 2001));
    EXPECT_EQ(IncDayNumber(EncodeDayNumber(15, 3, 2001), 0, -3, 0), EncodeDayNumber(15, 12, 2000));
    EXPECT_EQ(IncDayNumber(EncodeDayNumber(15, 3, 2001), 0, -15, 0), EncodeDayNumber(15, 12, 1999));
    EXPECT_EQ(IncDayNumber(EncodeDayNumber(15, 11, 2001), 0, 14, 1), EncodeDayNumber(15, 1, 2004));
    EXPECT_EQ(IncDayNumber(EncodeDayNumber(29, 2, 2004), 0, 0, 1), EncodeDayNumber(1, 3, 2005));
    EXPECT_EQ(IncDayNumber(MaxDayNumber, 1, 0, 0), -1);
    EXPECT_EQ(IncDayNumber(0, -1, 0, 0), -1);
    EXPECT_EQ(IncDayNumber(-1, 1, 0, 0), -1);
    EXPECT_EQ(IncDayNumber(EncodeDayNumber(1, 6, 1650), 0, 0, -60), -1);
}

TEST(TimeOfDay, SecondsAndParts) {
    // Minute and second may be 60, but hour 24 is refused.
    EXPECT_TRUE(IsValidHMS(23, 60, 60));
    EXPECT_FALSE(IsValidHMS(24, 0, 0));
    EXPECT_FALSE(IsValidHMS(0, -1, 0));
    EXPECT_EQ(HMSToSeconds(13, 30, 15), 48615);
    // Totals wrap at 86400 seconds, so 25 hours leave 3600 and 23:59:60 becomes midnight.
    EXPECT_EQ(HMSToSeconds(25, 0, 0), 3600);
    EXPECT_EQ(HMSToSeconds(23, 59, 60), 0);
    int h = 9, m = 9, s = 9;
    SecondsToHMS(48615, h, m, s);
    EXPECT_EQ(h * 10000 + m * 100 + s, 133015);
    SecondsToHMS(-1, h, m, s);
    EXPECT_EQ(h + m + s, 0);
    EXPECT_EQ(AddHMSToSeconds(HMSToSeconds(22, 30, 0), 2, 0, 0), HMSToSeconds(0, 30, 0));
    EXPECT_EQ(SubHMSFromSeconds(HMSToSeconds(1, 30, 0), 2, 0, 0), HMSToSeconds(23, 30, 0));
    // A span longer than a day must wrap more than once: 5400 - 93600 = -88200, and two days added
    // give 84600, which is 23:30.
    EXPECT_EQ(SubHMSFromSeconds(HMSToSeconds(1, 30, 0), 26, 0, 0), HMSToSeconds(23, 30, 0));
    TimeDiffHMS(HMSToSeconds(1, 0, 0), HMSToSeconds(2, 30, 5), h, m, s);
    EXPECT_EQ(h * 10000 + m * 100 + s, 13005);
}

// The offset is added to the PC clock to get UTC, so 22:30 with offset 2 is 00:30 on the next day.
// The rows at 2:00 and 21:59 sit right at the edge where the date must not shift yet.
TEST_F(FixedClock, UtcDateAndTimeFollowTheOffset) {
    struct {
        int Offset, Hour, Minute;
        int DayShift;
        const char* UtcTime;
    } const cases[] = {
        {2, 22, 30, 1, "00:30:00"}, {-2, 1, 30, -1, "23:30:00"},  {2, 12, 0, 0, "14:00:00"},
        {-2, 12, 0, 0, "10:00:00"}, {0, 23, 59, 0, "23:59:00"},   {-2, 2, 0, 0, "00:00:00"},
        {2, 21, 59, 0, "23:59:00"}, {-23, 22, 0, -1, "23:00:00"},
    };
    // The last day of a year, so that a shift forward also has to carry month and year.
    const TDayNumber today = EncodeDayNumber(31, 12, 2025);
    for (const auto& c : cases) {
        SetNow(2025, 12, 31, c.Hour, c.Minute, 0);
        UtcOffsetHours = c.Offset;
        EXPECT_EQ(UtcTodayDayNumber(), today + c.DayShift) << c.Offset << " at " << c.Hour;
        EXPECT_EQ(FormatUtcNowTime(TimePictureHMS), c.UtcTime) << c.Offset << " at " << c.Hour;
    }
    SetNow(2025, 12, 31, 22, 30, 0);
    UtcOffsetHours = 2;
    EXPECT_EQ(FormatUtcToday(DatePictureLong), "01.01.2026");
}

TEST_F(FixedClock, LocalClockAndSecondClock) {
    SetNow(2005, 2, 1, 9, 5, 7);
    SecondOffsetHours = -10;
    EXPECT_EQ(TodayDayNumber(), EncodeDayNumber(1, 2, 2005));
    EXPECT_EQ(FormatToday(DatePictureLong), "01.02.2005");
    EXPECT_EQ(NowSeconds(), HMSToSeconds(9, 5, 7));
    EXPECT_EQ(FormatNowTime(TimePictureHM), "09:05");
    // 9:05:07 less 10 hours wraps back to 23:05:07.
    EXPECT_EQ(FormatZone2NowTime(TimePictureHMS), "23:05:07");
    int y = 0, m = 0, d = 0, w = 0;
    // The results come back in the order year, month, day, weekday.
    TodayDMYW(y, m, d, w);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20050201);
    EXPECT_EQ(w, 2); // a Tuesday
}

// The letter case of the picture chooses the filling: dd pads with zeros and DD with blanks, while
// NNN and WWW give names in capitals. An invalid day blanks the fields but keeps the separators,
// so the text keeps its width.
TEST(DatePicture, Formats) {
    const TDayNumber feb1 = EncodeDayNumber(1, 2, 2005);
    struct {
        const char* Picture;
        TDayNumber Day;
        const char* Expected;
    } const cases[] = {
        {"dd.mm.yyyy", feb1, "01.02.2005"},
        {"dd.mm.yy", feb1, "01.02.05"},
        {"ddd nnn yyyy", feb1, "001 Feb 2005"},
        {"DD NNN yy", feb1, " 1 FEB 05"},
        {"w", feb1, "T"},
        {"www, DD. nnnnnnnnnn", feb1, "Tue,  1. February  "},
        {"WWW", feb1, "TUE"},
        {"MM/DD/YYYY", feb1, " 2/ 1/2005"},
        // A number keeps its last digits where its run is shorter, and is filled in front where longer.
        {"d.m.y", EncodeDayNumber(15, 12, 2005), "5.2.5"},
        {"yyyyyy", feb1, "002005"},
        {"YYYYYY", feb1, "  2005"},
        {"dd.mm.yyyy", -1, "  .  .    "},
        {"nnn ww", -1, "      "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDatePicture(c.Picture, c.Day), c.Expected) << c.Picture;
    EXPECT_EQ(FormatDMYPicture(DatePictureLong, 5, 7, 99), "05.07.1999");
    // Formatted text is cut at 40 characters, however long the picture is.
    EXPECT_EQ(FormatDatePicture(std::string(50, 'd'), feb1).size(), 40u);
}

// With te in the picture the hour runs from 12 through 1 to 11, so 0:05 prints as 12:05 am and
// noon as 12:00 pm.
TEST(TimePicture, FormatsWithAndWithoutHalfDay) {
    struct {
        const char* Picture;
        TTimeOfDay Time;
        const char* Expected;
    } const cases[] = {
        {"hh:mm:ss", HMSToSeconds(9, 5, 7), "09:05:07"},
        {"HH:MM", HMSToSeconds(9, 5, 0), " 9: 5"},
        {"hh:mm:ss te", HMSToSeconds(0, 5, 0), "12:05:00 am"},
        {"hh:mm:ss te", HMSToSeconds(13, 30, 0), "01:30:00 pm"},
        {"hh:mm:ss te", HMSToSeconds(12, 0, 0), "12:00:00 pm"},
        {"hh:mm", -1, "  :  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimePicture(c.Picture, c.Time), c.Expected) << c.Picture;
}

// Fields are read at the positions the picture gives them, so the text must have the picture's
// length; a leading blank in a number is accepted.
TEST(DatePicture, ParsesFieldsOfTheSameLayout) {
    struct {
        const char* Picture;
        const char* Text;
        TDayNumber Expected;
    } const cases[] = {
        {"dd.mm.yyyy", "01.02.2005", EncodeDayNumber(1, 2, 2005)},
        {"dd.mm.yyyy", " 1.02.2005", EncodeDayNumber(1, 2, 2005)},
        {"dd.mm.yyyy", "1.2.2005", -1}, // shorter than the picture
        {"dd.mm.yy", "01.01.39", EncodeDayNumber(1, 1, 2039)},
        {"dd.mm.yy", "01.01.40", EncodeDayNumber(1, 1, 1940)},
        {"dd.mm.yyyy", "31.02.2005", -1},
        {"dd.mm.yyyy", "  .  .    ", -1},
        {"dd.mm.yyyy", "0x.02.2005", -1},
        {"dd nnn yyyy", "01 FEB 2005", EncodeDayNumber(1, 2, 2005)},
        {"dd nnn yyyy", "01 Xyz 2005", -1},
        {"mm.yyyy", "02.2005", EncodeDayNumber(1, 2, 2005)}, // day defaults to 1
        {"dd.mm", "01.02", EncodeDayNumber(1, 2, 2000)},     // year defaults to 2000
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDayNumber(c.Picture, c.Text), c.Expected) << c.Picture << " / " << c.Text;
}

// Compares without regard to case over the given width, and the first matching month wins; 0 means
// no match.
TEST(MonthNames, MatchOverTheRunWidth) {
    EXPECT_EQ(MonthFromName("JAN", 3), 1);
    EXPECT_EQ(MonthFromName("May", 3), 5);
    EXPECT_EQ(MonthFromName("May", 9), 5);
    EXPECT_EQ(MonthFromName("ju", 2), 6); // June comes before July
    EXPECT_EQ(MonthFromName("Sept", 4), 9);
    EXPECT_EQ(MonthFromName("Mai", 3), 0);
}

// A wrong length gives 0 here, whereas a date gives -1. 23:59:60 is accepted and wraps to 0, and
// with te the hour must be 1 to 12.
TEST(TimePicture, Parses) {
    struct {
        const char* Picture;
        const char* Text;
        TTimeOfDay Expected;
    } const cases[] = {
        {"hh:mm", "12:05", HMSToSeconds(12, 5, 0)},
        {"hh:mm", "12:5", 0}, // another length reads every field as 0
        {"hh:mm:ss", "23:59:60", 0},
        {"hh:mm:ss", "24:00:00", -1},
        {"hh:mm", "12:  ", -1},
        {"hh:mm", "1a:00", -1},
        {"hh:mm:ss te", "12:05:00 am", 300},
        {"hh:mm:ss te", "12:05:00 AM", 300},
        {"hh:mm:ss te", "01:30:00 pm", HMSToSeconds(13, 30, 0)},
        {"hh:mm:ss te", "12:00:00 pm", HMSToSeconds(12, 0, 0)},
        {"hh:mm:ss te", "00:30:00 am", -1},
        {"hh:mm:ss te", "13:30:00 pm", -1},
        {"hh:mm:ss te", "01:30:00 xm", -1},
        {"hh:mm:ss te", "01:30:00 ax", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTimeSeconds(c.Picture, c.Text), c.Expected) << c.Picture << " / " << c.Text;
}

// Keys hold four bytes, highest first, so comparing strings orders them like the numbers: 146097 =
// 2 * 65536 + 58 * 256 + 177. The key of -1 is all 255 and sorts behind every valid day.
TEST(Keys, DayAndTimeKeysSortLikeTheValues) {
    EXPECT_EQ(DayNumberKey(146097), Bytes({0, 2, 58, 177}));
    EXPECT_EQ(DayNumberKey(-1), Bytes({255, 255, 255, 255}));
    EXPECT_EQ(SecondsKey(86399), Bytes({0, 1, 81, 127}));
    // The neighbours 255 and 256, and 65535 and 65536, carry into a higher byte, where a wrong
    // byte order would show.
    const TDayNumber days[] = {0, 1, 255, 256, 65535, 65536, 146097, MaxDayNumber, -1};
    for (size_t i = 1; i < std::size(days); ++i)
        EXPECT_LT(DayNumberKey(days[i - 1]), DayNumberKey(days[i])) << days[i];
}

} // namespace

namespace {

TEST(DatePicture, AnyTextReadsToADayOrMinusOne) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(1234u);
    const std::string pictures[] = {"dd.mm.yyyy", "DD NNN yy", "nnnnnnnnn yyyy", "hh:mm:ss te", "w dd"};
    const std::string alphabet = "0123456789 .:aApPmMJjFfe-+\t";
    for (int i = 0; i < 3000; ++i) {
        const std::string& picture = pictures[random() % std::size(pictures)];
        // About half the texts get the picture's exact length, since others would mostly stop at
        // the length check and never reach the fields.
        std::string text(random() % 2 ? picture.size() : random() % 45, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        const TDayNumber day = ParseDayNumber(picture, text);
        ASSERT_TRUE(day >= -1 && day <= MaxDayNumber) << text;
        // What reads as a date formats back to a text that reads the same.
        if (day >= 0) {
            // Uses the full date picture, as some of the pictures above lack a day, month or year
            // and could not carry the date back.
            ASSERT_EQ(ParseDayNumber(DatePictureLong, FormatDatePicture(DatePictureLong, day)), day);
        }
        const TTimeOfDay time = ParseTimeSeconds(picture, text);
        ASSERT_TRUE(time >= -1 && time < 86400) << text;
        ASSERT_LE(FormatTimePicture(picture, time).size(), 40u);
    }
}

} // namespace
