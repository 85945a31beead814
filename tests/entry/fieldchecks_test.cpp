/*
 * Checks the rules applied when a field of the QSO entry is left: modes guessed from a frequency
 * or report, locators, end times, dates, birthdays, calls, counties, stations and DXCC data. The
 * plain tests at the top pass values in and compare the returned text, so they need no data files.
 * FrequencyExit adds a scripted responder that answers message boxes and records their texts.
 * TEntryListFiles starts the file manager over a temporary directory and opens real tables there;
 * its helpers fill the global record buffers and add records before a lookup runs. Language,
 * clock, UTC offset and data directory are globals, so whatever changes them has to put them back.
 */
#include "entry/fieldchecks.h"

#include <gtest/gtest.h>

#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/keyparts.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/globrout.h"
#include "platform/os/osclock.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <vector>

namespace {

// The literal is split because a hex escape takes in every hex digit that follows: written in one
// piece, the "e" of "erhalb" would become part of the escape.
const char OutOfBandText[] = "Frequenz au\xDF"
                             "erhalb Radioamateurband";

struct TPlanCase {
    double Mhz;
    const char* Mode;
};

TEST(BandPlan, ModeOfFrequency) {
    const TPlanCase cases[] = {
        {14.07, "RTTY"},
        {14.2, "SSB"},
        {14.05, "CW"},
        {10.145, "RTTY"},
        {21.13, "CW"},
        // upper edges belong to the range, lower edges do not
        {14.112, "RTTY"},
        {14.1121, "SSB"},
        {14.069, "CW"},
        {14.35, "SSB"},
        {3.6, "RTTY"},
        {3.7, "SSB"},
        {3.55, "CW"},
        {1.839, "RTTY"},
        {1.9, "SSB"},
        {7.04, "RTTY"},
        {7.05, "SSB"},
        {10.12, "CW"},
        {18.105, "RTTY"},
        {18.15, "SSB"},
        {21.1, "RTTY"},
        {21.2, "SSB"},
        {24.925, "RTTY"},
        {24.95, "SSB"},
        {24.995, "CW"},
        // 10 m: the digital segment lies inside an SSB range and wins
        {29.25, "RTTY"},
        {28.5, "SSB"},
        {29.6, "SSB"},
        {28.2, "SSB"},
        {28.05, "CW"},
        {29.4, "CW"},
        // bands without a plan give no mode
        {50.1, ""},
        {144.3, ""},
        {5.0, ""},
    };
    // EXPECT lets the loop run on after a mismatch, so the frequency is streamed to tell which row
    // failed.
    for (const TPlanCase& c : cases)
        EXPECT_EQ(ModeFromBandPlan(c.Mhz), c.Mode) << c.Mhz;
}

// The class lookup goes by the band letter. 'i' gives 'a' even with 5.0 MHz, a frequency for which
// the text lookup above gives an empty mode, so an empty mode text and a blank class are not
// interchangeable.
TEST(BandPlan, OtherBandLetterGivesNoClass) {
    EXPECT_EQ(ModeClassFromBandPlan('j', 50.1), ' ');
    EXPECT_EQ(ModeClassFromBandPlan('i', 5.0), 'a');
}

// One row for ModeFromReport. TwoCharsMeanSsb is the switch that lets a two-character report such
// as "59" stand for SSB; three characters give CW with or without it.
struct TReportCase {
    const char* Mode;
    const char* Report;
    bool TwoCharsMeanSsb;
    const char* Result;
};

// A mode that is already set wins over the report: "FM" with "599" stays FM. Reports of one or
// four characters decide nothing, so the mode stays empty.
TEST(ReportExit, ModeFromReportLength) {
    const TReportCase cases[] = {
        {"", "599", false, "CW"},  {"", "599", true, "CW"},      {"", "59", true, "SSB"},
        {"", "59", false, ""},     {"", "5", true, ""},          {"", "5999", true, ""},
        {"FM", "599", true, "FM"}, {"RTTY", "59", true, "RTTY"},
    };
    for (const TReportCase& c : cases)
        EXPECT_EQ(ModeFromReport(c.Mode, c.Report, c.TwoCharsMeanSsb), c.Result)
            << c.Mode << "/" << c.Report << "/" << c.TwoCharsMeanSsb;
}

// Places 1, 2, 5 and 6 hold letters and places 3 and 4 digits, and the swap follows the place, not
// the neighbours. "J0O20M12" becomes J, O, 0, 2, O, M, and whatever follows the sixth place is cut
// off. Short input is corrected as far as it goes, and lower case is kept.
TEST(LocatorExit, ZeroAndLetterOSwapByPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"J062MM", "JO62MM"},   {"JNO8QR", "JN08QR"},   {"JN4OQR", "JN40QR"},
        {"0J62MM", "OJ62MM"},   {"JO620M", "JO62OM"},   {"JO62M0", "JO62MO"},
        {"J0O20M12", "JO02OM"}, {"JO62MMXY", "JO62MM"}, {"", ""},
        {"J0", "JO"},           {"jo62mm", "jo62mm"},
    };
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(CorrectLocator(typed), shown) << typed;
}

TEST(StartTimeExit, EndTimeFromDuration) {
    // The sum wraps at midnight: 23:58 plus 5 minutes is 00:03, with no sign of the day change in
    // the result.
    EXPECT_EQ(EndTimeFromStart("23:58", 5, false, false), "00:03");
    EXPECT_EQ(EndTimeFromStart("12:00", 1, false, false), "12:01");
    EXPECT_EQ(EndTimeFromStart("12:00", 98, false, false), "13:38");
    // no end time for midnight, a duration out of 1..98, a changed QSO or the net list
    EXPECT_EQ(EndTimeFromStart("00:00", 5, false, false), "");
    // 98 is the longest duration counted in minutes. For 99 the end time is left empty here; the
    // save tests show it being set from the clock when the QSO is stored.
    EXPECT_EQ(EndTimeFromStart("12:00", 99, false, false), "");
    EXPECT_EQ(EndTimeFromStart("12:00", 0, false, false), "");
    EXPECT_EQ(EndTimeFromStart("12:00", 5, true, false), "");
    EXPECT_EQ(EndTimeFromStart("12:00", 5, false, true), "");
    EXPECT_EQ(EndTimeFromStart("", 5, false, false), "");
}

// The sign of the hours applies to the minutes as well: -1 and 15 take away 1:15, so 0:30 becomes
// 23:15 of the day before. Adding the minutes after subtracting the hour would give 23:45.
TEST(StartTimeExit, AddHoursMinutesWrapsAndSubtracts) {
    EXPECT_EQ(AddHoursMinutes(HMSToSeconds(23, 30, 0), 1, 15), HMSToSeconds(0, 45, 0));
    EXPECT_EQ(AddHoursMinutes(HMSToSeconds(0, 30, 0), -1, 15), HMSToSeconds(23, 15, 0));
    EXPECT_EQ(AddHoursMinutes(HMSToSeconds(10, 0, 0), -2, 0), HMSToSeconds(8, 0, 0));
}

// Gives the frequency tests a responder for the warning box and a known program language, since
// the expected texts depend on it.
class FrequencyExit : public ::testing::Test {
protected:
    void SetUp() override {
        SavedLanguage = ProgLanguage;
        // Language 1 selects the German wording held in OutOfBandText.
        ProgLanguage = 1;
    }
    void TearDown() override { ProgLanguage = SavedLanguage; }
    TScriptedResponder Responder;
    uint8_t SavedLanguage = 0;
};

// Text that is not a number is treated like zero: the result is false, the text stays as typed
// without being reformatted, and no message appears.
TEST_F(FrequencyExit, ZeroChangesNothing) {
    std::string freq = "0", mode;
    EXPECT_FALSE(CheckFrequencyExit(freq, &mode, true, true));
    EXPECT_EQ(freq, "0");
    freq = "abc";
    EXPECT_FALSE(CheckFrequencyExit(freq, &mode, true, true));
    EXPECT_EQ(freq, "abc");
    EXPECT_TRUE(Responder.Texts().empty());
}

// A decimal comma is accepted and the value is written back with a point and seven decimals, so
// "14,07" becomes "14.0700000". The mode is filled from the band plan when it is empty and the
// third argument allows it.
TEST_F(FrequencyExit, EmptyModeTakenFromBandPlan) {
    std::string freq = "14,07", mode;
    EXPECT_TRUE(CheckFrequencyExit(freq, &mode, true, true));
    EXPECT_EQ(freq, "14.0700000");
    EXPECT_EQ(mode, "RTTY");

    freq = "14.2";
    mode = "FM";
    CheckFrequencyExit(freq, &mode, true, true);
    EXPECT_EQ(mode, "FM"); // a set mode stays

    freq = "14.2";
    // Cleared because it still holds "FM", which would be kept whatever the option says.
    mode.clear();
    CheckFrequencyExit(freq, &mode, false, true);
    EXPECT_EQ(mode, ""); // option off or an existing QSO
    EXPECT_TRUE(Responder.Texts().empty());
}

// A bare band number in metres is replaced by a frequency of that band before the mode is looked
// up: 20 becomes 14.0 MHz, which the plan calls CW. 2 becomes 144 MHz, and the mode stays empty.
TEST_F(FrequencyExit, BandNumberBecomesFrequency) {
    std::string freq = "20", mode;
    CheckFrequencyExit(freq, &mode, true, true);
    EXPECT_EQ(freq, "14.0000000");
    EXPECT_EQ(mode, "CW");
    freq = "2";
    mode.clear();
    CheckFrequencyExit(freq, &mode, true, true);
    EXPECT_EQ(freq, "144.0000000");
    EXPECT_EQ(mode, ""); // 2 m has no plan
}

// The fourth argument switches the warning. The warning does not reject the value: the frequency
// stays in the field and the mode stays empty, as the plan has no entry for 14.5 MHz.
TEST_F(FrequencyExit, OutOfBandWarnsOnlyWithInputChecks) {
    std::string freq = "14.5", mode;
    CheckFrequencyExit(freq, &mode, true, false);
    EXPECT_TRUE(Responder.Texts().empty());

    // The answer has to be queued before the call, because the box is answered while the check is
    // still running.
    Responder.AnswerButton("OK");
    CheckFrequencyExit(freq, &mode, true, true);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{OutOfBandText});
    EXPECT_EQ(freq, "14.5000000"); // kept
    EXPECT_EQ(mode, "");

    ProgLanguage = 2;
    Responder.AnswerButton("OK");
    std::string rx = "7.5";
    // A null mode pointer is allowed for a frequency field that has no mode beside it; the range
    // check still runs.
    CheckFrequencyExit(rx, nullptr, true, true);
    // Texts() keeps the German warning from above, so the newest entry is compared.
    EXPECT_EQ(Responder.Texts().back(), "Please check your frequency-value");
}

// Band and frequency fields follow each other in both directions. 14.5 MHz lies in no band and
// gives an empty text.
TEST(BandField, BandTextAndFrequency) {
    EXPECT_EQ(BandTextOfEntryFrequency(14.2), BandMetresToText(false, 20));
    EXPECT_EQ(BandTextOfEntryFrequency(14.5), "");
    // same band: the frequency stays; another band: the band's own frequency
    EXPECT_EQ(FrequencyForBandText("14.2000000", BandTextOfEntryFrequency(14.0)), "14.2000000");
    // The expected value is computed from the band text rather than written out, so the test does
    // not fix which frequency a band stands for.
    EXPECT_EQ(FrequencyForBandText("14.2000000", BandTextOfEntryFrequency(7.0)),
              RealToStr(FrequencyOfBandText(BandTextOfEntryFrequency(7.0))));
    // Starting from "0" the band's own frequency is filled in, which need not be 3.6; comparing
    // band codes checks that it lies in the right band.
    EXPECT_EQ(LogFrequencyToBandCode(StrToReal(FrequencyForBandText("0", BandTextOfEntryFrequency(3.6)))),
              LogFrequencyToBandCode(3.6));
}

// The arguments are the new date, the old date and today. Zero and BadDayNumber count as today,
// and a lookup is needed when the two dates still differ after that. So clearing a date of
// 1.1.2000 needs one, while clearing today's date does not.
TEST(DateExit, ResolvesOnlyOnRealChange) {
    const TDayNumber today = EncodeDayNumber(13, 12, 2026);
    const TDayNumber other = EncodeDayNumber(1, 1, 2000);
    EXPECT_FALSE(DateChangeNeedsLookup(other, other, today));
    EXPECT_FALSE(DateChangeNeedsLookup(today, 0, today)); // a new entry on today
    EXPECT_FALSE(DateChangeNeedsLookup(today, BadDayNumber, today));
    EXPECT_TRUE(DateChangeNeedsLookup(other, 0, today));
    EXPECT_TRUE(DateChangeNeedsLookup(today, other, today)); // back to today
    EXPECT_TRUE(DateChangeNeedsLookup(other, today, today));
    EXPECT_TRUE(DateChangeNeedsLookup(BadDayNumber, other, today)); // cleared: resolve for today
    EXPECT_FALSE(DateChangeNeedsLookup(BadDayNumber, today, today));
}

// Day and month have to match and the year is ignored; the greeting shows the birth year with two
// digits.
TEST(BirthdayQso, GreetingOnDayAndMonth) {
    EXPECT_EQ(BirthdayQsoText("DL1ABC", "14.03.1945", "14.03.2026"), "Happy-Birthday-QSO: DL1ABC(14.03.45)");
    EXPECT_EQ(BirthdayQsoText("DL1ABC", "14.03.1945", "15.03.2026"), "");
    EXPECT_EQ(BirthdayQsoText("DL1ABC", "14.03.1945", "14.04.2026"), "");
    EXPECT_EQ(BirthdayQsoText("DL1ABC", "", "14.03.2026"), "");
    // Both dates agree in day and month, but 31 February is no real date, so matching text alone
    // is not enough.
    EXPECT_EQ(BirthdayQsoText("DL1ABC", "31.02.1945", "31.02.2026"), "");
    // 29 February only on a 29 February
    EXPECT_EQ(BirthdayQsoText("K1AB", "29.02.1960", "28.02.2025"), "");
    EXPECT_EQ(BirthdayQsoText("K1AB", "29.02.1960", "01.03.2025"), "");
    EXPECT_EQ(BirthdayQsoText("K1AB", "29.02.1960", "29.02.2024"), "Happy-Birthday-QSO: K1AB(29.02.60)");
}

TEST(BirthdayQso, InvalidQsoDateMeansTodayAndGreetingShown) {
    // Fixes the clock at noon on 1 June 2026, so that an empty QSO date resolves to a known day.
    OsSetClockOverride([] {
        TOsLocalTime t;
        t.Year = 2026;
        t.Month = 6;
        t.Day = 1;
        t.Hour = 12;
        return t;
    });
    const int32_t savedOffset = UtcOffsetHours;
    UtcOffsetHours = 0;
    EXPECT_EQ(BirthdayQsoText("DL1ABC", "01.06.1970", ""), "Happy-Birthday-QSO: DL1ABC(01.06.70)");

    TScriptedResponder responder;
    // One answer is queued for two calls: the first greets and shows the box, the second has a
    // different birthday and must stay silent. The exact list of texts below proves it.
    responder.AnswerButton("OK");
    EXPECT_TRUE(GreetBirthdayQso("DL1ABC", "01.06.1970", "01.06.2026"));
    EXPECT_FALSE(GreetBirthdayQso("DL1ABC", "02.06.1970", "01.06.2026"));
    EXPECT_EQ(responder.Texts(), std::vector<std::string>{"Happy-Birthday-QSO: DL1ABC(01.06.70)"});
    // There is no fixture to restore these globals. The checks above are EXPECTs, which do not
    // leave the function, so a failed one still reaches this point.
    UtcOffsetHours = savedOffset;
    OsSetClockOverride({});
}

// One row for BirthDateDisplay: date and year from the call list, then date and year from the
// background data, then the text shown.
struct TBirthCase {
    const char* ListDate;
    const char* ListYear;
    const char* DataDate;
    const char* DataYear;
    const char* Shown;
};

// Short years turn at 20: "19" is shown as 2019 and "20" as 1920, while a three-digit year gives
// nothing. A stored date of 2019 or 2020 gives way to the separate birth year, but 1961 is kept
// even though the year says 45. With no birth year, 2023 is shown as 1923 and 2020 stays.
TEST(BirthDateDisplay, DateAndYearSources) {
    const TBirthCase cases[] = {
        // a birth year alone
        {"", "45", "", "", "1945"},
        {"", "07", "", "", "2007"},
        {"", "7", "", "", "2007"},
        {"", "19", "", "", "2019"},
        {"", "20", "", "", "1920"},
        {"", "1962", "", "", "1962"},
        {"", "196", "", "", ""},
        {"", "", "", "", ""},
        {"", "", "", "58", "1958"}, // background year when the list has none
        // a stored date without its own year takes the birth year
        {"14.03.2020", "07", "", "", "14.03.2007"},
        {"14.03.2020", "45", "", "", "14.03.1945"},
        {"14.03.2019", "45", "", "", "14.03.1945"},
        {"14.03.1961", "45", "", "", "14.03.1961"},
        {"14.03.2020", "", "", "", "14.03.2020"},
        {"14.03.2023", "", "", "", "14.03.1923"},
        // the background date when the list's is not valid
        {"", "", "02.05.1950", "", "02.05.1950"},
        {"31.02.1950", "", "02.05.1951", "", "02.05.1951"},
        {"01.01.1980", "", "02.05.1951", "", "01.01.1980"},
    };
    for (const TBirthCase& c : cases)
        EXPECT_EQ(BirthDateDisplay(c.ListDate, c.ListYear, c.DataDate, c.DataYear), c.Shown)
            << c.ListDate << "|" << c.ListYear << "|" << c.DataDate << "|" << c.DataYear;
}

// Blanks and dashes are both taken as separators, so a prefix typed with a gap, "EA8 DL1ABC",
// reaches the later steps as "EA8/DL1ABC".
TEST(EntryCall, DashesAndBlanksBecomeSlashes) {
    EXPECT_EQ(NormaliseEntryCall("DL1ABC-P"), "DL1ABC/P");
    EXPECT_EQ(NormaliseEntryCall("EA8 DL1ABC"), "EA8/DL1ABC");
    EXPECT_EQ(NormaliseEntryCall("DL1ABC"), "DL1ABC");
}

} // namespace

// The state and station checks over real data files.
class TEntryListFiles : public ::testing::Test {
protected:
    // The data directory has to be set before the files are opened, since they are created in the
    // temporary directory.
    void SetUp() override {
        DataDirectory = Dir.Path();
        SavedLanguage = ProgLanguage;
        // Collects exit codes instead of letting a fatal engine error end the test process;
        // TearDown then fails the test if there were any.
        SetProgramTerminator([this](int code) { Ends.push_back(code); });
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenUsCountyFile());
        ASSERT_TRUE(OpenStationFile());
    }
    void TearDown() override {
        // Loops because a file opened more than once may need as many closes before its pointer is
        // null. A file the test has already closed is skipped.
        while (UsCountyFile != nullptr)
            CloseUsCountyFile();
        while (StationFile != nullptr)
            CloseStationFile();
        // Comes after the closes, as the tables belong to the running file manager.
        StopFileManager();
        SetProgramTerminator(nullptr);
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        // A queued answer left over means that an expected message never appeared.
        EXPECT_TRUE(Responder.AllAnswered());
        DataDirectory.clear();
        ProgLanguage = SavedLanguage;
    }
    // Offsets and lengths describe short strings with a length byte in a 40-byte record: 4+1+2 is
    // 7, 7+1+25 is 33, and 33+1+6 is 40. The last field joins the state and the first three
    // letters of the name, for example "TXDAL".
    static void AddCounty(const std::string& state, const std::string& name) {
        UsCountyFile->ClearRecord();
        PutRecordText(UsCountyBuffer, 40, 4, 2, state);
        PutRecordText(UsCountyBuffer, 40, 7, 25, name);
        PutRecordText(UsCountyBuffer, 40, 33, 6, state + name.substr(0, 3));
        UsCountyFile->AddRecord();
        // In a helper ASSERT leaves just the helper; the calling test runs on with the record
        // missing.
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Same layout in a 1286-byte record: each text of up to 255 characters takes 256 bytes, hence
    // the steps from 7 to 263, 519 and 775.
    static void AddStation(const std::string& code, const std::string& power, const std::string& antenna,
                           const std::string& trx, const std::string& remark) {
        StationFile->ClearRecord();
        PutRecordText(StationBuffer, 1286, 4, 2, code);
        PutRecordText(StationBuffer, 1286, 7, 255, power);
        PutRecordText(StationBuffer, 1286, 263, 255, antenna);
        PutRecordText(StationBuffer, 1286, 519, 255, trx);
        PutRecordText(StationBuffer, 1286, 775, 255, remark);
        StationFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    TTempDir Dir;
    TScriptedResponder Responder;
    std::vector<int> Ends;
    uint8_t SavedLanguage = 0;
};

// A county survives a change of state when the list has it under the new state. With the list
// closed there is nothing to compare with, and the county is returned as it was.
TEST_F(TEntryListFiles, CountyKeptOnlyWhenKnownInTheState) {
    AddCounty("TX", "DALLAS");
    AddCounty("GA", "FULTON");
    EXPECT_EQ(CountyForState("TX", "DALLAS"), "DALLAS");
    EXPECT_EQ(CountyForState("GA", "DALLAS"), ""); // another state's county
    EXPECT_EQ(CountyForState("TX", "NOWHERE"), "");
    EXPECT_EQ(CountyForState("", "DALLAS"), "");
    CloseUsCountyFile();
    EXPECT_EQ(CountyForState("GA", "DALLAS"), "DALLAS"); // nothing to decide by
}

TEST_F(TEntryListFiles, StationTakenFromTheList) {
    AddStation("1", "100 W", "Dipol", "IC-7300", "Keller");
    AddStation("2", "5 W", "Vertikal", "FT-817", "");
    TStationData s;
    ASSERT_TRUE(ReadStationData("1", s));
    EXPECT_EQ(s.Power, "100 W");
    EXPECT_EQ(s.Antenna, "Dipol");
    EXPECT_EQ(s.Transceiver, "IC-7300");
    EXPECT_EQ(s.Remark, "Keller");
    // The structure is reused on purpose: the empty remark of station 2 has to replace "Keller".
    ASSERT_TRUE(ReadStationData("2", s));
    EXPECT_EQ(s.Transceiver, "FT-817");
    EXPECT_EQ(s.Remark, "");

    // A code that is unknown or empty returns false and must not touch the caller's values.
    TStationData untouched{"x", "y", "z", "r"};
    EXPECT_FALSE(ReadStationData("3", untouched));
    EXPECT_FALSE(ReadStationData("", untouched));
    EXPECT_EQ(untouched.Transceiver, "x");
}

// A prefix entry with its entity data.
void AddPrefix(TDbFile* file, TPrefixRecord* buffer, const std::string& prefix, const std::string& dxcc,
               const std::string& country, const std::string& cq) {
    // Clears what the previous record left in the shared buffer before the fields are set.
    file->ClearRecord();
    PutRecordText(buffer, 181, 4, 6, prefix);
    PutRecordText(buffer, 181, 11, 6, dxcc);
    PutRecordText(buffer, 181, 22, 2, cq);
    PutRecordText(buffer, 181, 25, 2, "28");
    PutRecordText(buffer, 181, 28, 2, "EU");
    PutRecordText(buffer, 181, 31, 30, country);
    PutRecordText(buffer, 181, 71, 6, "JO51");
    // The entity prefix is stored twice, at 11 and at 172; the second one comes back as Wae.
    PutRecordText(buffer, 181, 172, 6, dxcc);
    file->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
}

// The lookup goes by the entity prefix: "QQ" is found although its record is filed under the call
// "QQ1ABC". The normal table has no "QQ", so the answer has to come from the own exceptions.
TEST_F(TEntryListFiles, DxccByHandFromThePrefixTables) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefix(PrefixFile, PrefixBuffer, "DL", "DL", "Germany", "14");
    AddPrefix(PrefixFile, PrefixBuffer, "F", "F", "France", "14");
    ASSERT_TRUE(OpenOwnPrefixFile());
    AddPrefix(OwnPrefixFile, OwnPrefixBuffer, "QQ1ABC", "QQ", "Own land", "40");
    // The test gives up its own open here, yet the lookup of "QQ" below still has to reach this
    // table.
    CloseOwnPrefixFile();

    TDxccFields f;
    ASSERT_TRUE(TakeDxccByHand("DL", f));
    EXPECT_EQ(f.CqZone, "14");
    EXPECT_EQ(f.ItuZone, "28");
    EXPECT_EQ(f.Continent, "EU");
    EXPECT_EQ(f.Locator, "JO51");
    EXPECT_EQ(f.Wae, "DL");
    // Compared through ApplyNameCase because the lookup returns names in that spelling, not as
    // stored.
    EXPECT_EQ(f.CountryName, ApplyNameCase("Germany"));

    // known only in the own exceptions
    ASSERT_TRUE(TakeDxccByHand("QQ", f));
    EXPECT_EQ(f.CqZone, "40");
    EXPECT_EQ(f.CountryName, ApplyNameCase("Own land"));

    ProgLanguage = 1;
    Responder.AnswerButton("OK");
    TDxccFields untouched{"x", "1", "2", "l", "w", "c"};
    EXPECT_FALSE(TakeDxccByHand("ZZ9", untouched));
    // Split after the escape for the same reason as OutOfBandText: "f" is a hex digit.
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"DXCC nicht in Pr\xE4"
                                                          "fixdatei!"});
    EXPECT_EQ(untouched.CqZone, "1");
    // The fixture's TearDown closes the county and station files but not this one.
    ClosePrefixFile();
}
