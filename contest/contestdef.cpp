/*
 * Holds the rules of the general contests as code, one Define function per contest, and fills a
 * TContestDefinition from them for one log. LoadContestDefinition clears the definition, finds the
 * contest code in DefineTable and calls its function with a TBuild, whose small setters write into
 * the definition. The result depends on the log as well: its category selects modes, bands and
 * exchange, its first day selects the year of the dates, and its own DOK, postcode or locator
 * becomes the text sent. Some functions also write back to the log's header or to a global, so
 * loading is not a pure read.
 */
#include "contest/contestdef.h"

#include "contest/contestedition.h"
#include "contest/contestmodule.h"
#include "core/messages.h"
#include "core/settings.h"
#include "engine/opdate.h"

#include <initializer_list>

// The organisers' home DOK, DOK-multiplier and club-call lists are their published data; the tables
// below keep the district letters, which are fixed by the DOK system, and leave the lists empty. An
// empty club-call list counts no call, an empty DOK list of a contest that has one no DOK through it.

namespace {

constexpr int ContestNameMax = 52;

// The date of the same weekday in the same week of the same month of the year (the second Sunday of
// September stays the second Sunday); the last such weekday when the month has no fifth one.
TDayNumber SameWeekdayInYear(TDayNumber date, int year) {
    int day = 0, month = 0, oldYear = 0;
    DecodeDayNumber(date, day, month, oldYear);
    const int weekday = WeekdayOfDayNumber(date);
    // Counts whole weeks before the date within its month: days 1 to 7 give 0, days 15 to 21 give
    // 2. The 19th therefore belongs to the third such weekday.
    const int week = (day - 1) / 7;
    const TDayNumber first = EncodeDayNumber(1, month, year);
    // The first matching weekday of the new month plus the whole weeks. Adding 7 before the
    // remainder keeps it from going negative. Saturday 19.03.2005 moved to 2006: 1 March is a
    // Wednesday, so the first Saturday is the 4th, and two weeks later gives 18.03.2006.
    int newDay = 1 + (weekday - WeekdayOfDayNumber(first) + 7) % 7 + 7 * week;
    // Only a fifth weekday can run past the end of the month. The largest possible day is 35, and
    // one step back gives 28, which every month has.
    while (newDay > MonthDays(month, year))
        newDay -= 7;
    return EncodeDayNumber(newDay, month, year);
}

// The working set of one Define call: references to the definition being filled and to the log's
// header, the own locator and the category. It is created by listing its members in order, so a
// new data member has to be matched in LoadContestDefinition. Most setters replace what was there,
// while Flags and Win add to it, and the Define functions rely on both.
struct TBuild {
    TContestDefinition& D;
    TContestHeaderRec& H;
    const std::string& OwnLocator;
    int Cat; // 1-based; 0 is read as 1

    // Replaces the whole list, so a category can set its own modes after the common ones.
    void Modes(std::initializer_list<const char*> modes) {
        D.ModeNames.assign(modes.begin(), modes.end());
    }
    void Bands(const char* bands) { D.Bands = bands; }
    // Adds flags and never clears one. A second call in a category branch extends the common set:
    // {4} followed by {5} leaves both 4 and 5 set.
    void Flags(std::initializer_list<int> flags) {
        for (const int f : flags)
            D.MultFlags.set(static_cast<size_t>(f));
    }
    // Sets all three names at once, and a name left out becomes empty. Repeating the call for one
    // category must therefore name the earlier multipliers again. The cover sheet prints a
    // multiplier column only for a name that is not empty.
    void Names(const char* m1, const char* m2 = "", const char* m3 = "") {
        D.Mult1Name = m1;
        D.Mult2Name = m2;
        D.Mult3Name = m3;
    }
    // part 2..4
    void Part(int part, int32_t received, int32_t sent) {
        // Part 2 is stored at index 0 and part 4 at index 2. A number outside 2 to 4 would index
        // past the array. What is received and what is sent are separate, because some contests
        // expect something that the station does not send itself.
        D.RcvdKinds[static_cast<size_t>(part - 2)] = received;
        D.SentKinds[static_cast<size_t>(part - 2)] = sent;
    }
    void Text(int part, const std::string& text) { D.SentTexts[static_cast<size_t>(part - 2)] = text; }
    // Clears the sent texts of all parts. It has to come after the Text calls it is meant to undo.
    void NoTexts() { D.SentTexts = {}; }
    void Swl() { D.TwoCallMode = 1; }

    void Name(const char* name) { D.ContestName = name; }
    // The name followed by the four-digit year of the log's first day.
    void NameWithYear(const char* name) {
        // A log without a first day gets no year, and the name then keeps the blank at its end.
        // The cut to ContestNameMax applies here only; names given through Name are stored in
        // full.
        const std::string year = H.DateFrom > 0 ? FormatDatePicture("yyyy", H.DateFrom) : std::string();
        D.ContestName = (std::string(name) + year).substr(0, ContestNameMax);
    }
    // The table's dates are those of one year; a log gets the dates of its own year (that of its first
    // day, or this year for a new log). The days of one contest weekend move together.
    int Year() const {
        int day = 0, month = 0, year = 0;
        // The year of the log and not of today, so an old log that is opened again keeps the dates
        // of its own contest.
        DecodeDayNumber(H.DateFrom > 0 ? H.DateFrom : TodayDayNumber(), day, month, year);
        return year;
    }
    std::string InLogYear(const std::string& date) const {
        const TDayNumber old = ParseDayNumber("dd.mm.yyyy", date);
        // A text that does not parse to a positive day number is handed back unchanged.
        if (old <= 0) return date;
        const TDayNumber start = ParseDayNumber("dd.mm.yyyy", TablePeriodFrom);
        // A date up to six days after the table's period start moves with that start. From
        // 14.05.2005 to 2006 the second Saturday is 13.05., so the Sunday 15.05.2005 becomes
        // 14.05.2006. Moved alone it would count as the third Sunday and land on 21.05.2006, a
        // week after its contest. Dates before the start, or a week or more after it, are moved on
        // their own.
        const TDayNumber moved = start > 0 && old >= start && old - start < 7
                                     ? SameWeekdayInYear(start, Year()) + (old - start)
                                     : SameWeekdayInYear(old, Year());
        return FormatDatePicture("dd.mm.yyyy", moved);
    }
    // Must run before the Win calls, and must store the start before it converts its own dates,
    // because InLogYear measures the distance from TablePeriodFrom.
    void Period(const char* from, const char* to, const char* timeFrom, const char* timeTo) {
        TablePeriodFrom = from;
        D.PeriodDateFrom = InLogYear(from);
        D.PeriodDateTo = InLogYear(to);
        D.PeriodTimeFrom = timeFrom;
        D.PeriodTimeTo = timeTo;
    }
    // Appends one time window, with its date moved to the log's year. The order of the calls
    // counts, since the group numbers in the category tables go by position.
    void Win(const char* date, const char* start, const char* end, const char* bands) {
        D.Windows.push_back({InLogYear(date), "", start, end, bands});
    }
    std::string TablePeriodFrom;
    // The offsets used for the dated contests agree with Central European time against UTC: -1 in
    // winter and -2 in summer. inConfig marks the log's header as keeping its band scores in the
    // configuration record. False leaves the header's mark as it was and does not clear it.
    void Common(uint8_t dupe, int32_t offset, bool inConfig, bool autoBand) {
        D.DupeRule = dupe;
        D.LocalTimeOffset = offset;
        if (inConfig) H.ScoreInConfig = 255;
        D.AutoBandOffered = autoBand ? 1 : 0;
    }
    // Replaces the outputs 1 to 7 that LoadContestDefinition sets beforehand. A contest that does
    // not call this keeps those seven.
    void Outputs(std::initializer_list<int> outputs) {
        D.Outputs.reset();
        for (const int o : outputs)
            D.Outputs.set(static_cast<size_t>(o));
    }
    // The number beside a title points to a window by its position from 1, and 0 points to none.
    // In the Hamburg table "B 80 m" has 4, and the fourth Win call there is the one for band "b".
    // Moving a Win call means changing these numbers too.
    void Categories(std::initializer_list<TContestCategory> categories) {
        D.Categories.assign(categories.begin(), categories.end());
    }
    // With copyToMults the home DOK list and its letters become the multiplier list as well. The
    // list is copied as it stands at this moment, so later changes to HomeDokList do not reach the
    // multipliers.
    void HomeLetters(const char* letters, bool copyToMults) {
        D.HomeDistrictLetters = letters;
        if (copyToMults) {
            D.DokMultList = D.HomeDokList;
            D.DokMultLetters = letters;
        }
    }

    std::string OwnDok() const { return FieldStr(H.OwnDok); }
    std::string OwnPostcode() const { return FieldStr(H.OwnPostcode); }
    std::string OwnLdk() const { return FieldStr(H.OwnLdk); }
    // Compares with Cat, which is already 1 for a log without a category. The Define functions use
    // it both to turn away unknown categories and to group related ones.
    bool Is(std::initializer_list<int> categories) const {
        for (const int c : categories)
            if (c == Cat) return true;
        return false;
    }
};

void DefineV(TBuild& b) {
    b.NameWithYear("MVP-Contest ");
    b.Period("19.03.2005", "19.03.2005", "14:00:00", "19:30:00");
    b.Win("19.03.2005", "14:00:00", "16:00:00", "b");
    b.Win("19.03.2005", "16:00:00", "17:30:00", "a");
    b.Win("19.03.2005", "17:30:00", "18:30:00", "l");
    b.Win("19.03.2005", "18:30:00", "19:30:00", "k");
    b.Common(1, -1, false, true);
    b.Categories({{"A: MVP - QRO-Stationen (KW)", 0},
                  {"B: MVP - QRP (KW) < 15 W Output", 0},
                  {"C: G\xE4ste (KW)", 0},
                  {"D: SWL (KW)", 0},
                  {"E: VHF/UHF", 0}});
    b.HomeLetters("V", false);
    b.Outputs({1, 2, 4, 5, 6, 7});
    // Name, dates, categories and outputs are set before this test, so they are there even for a
    // category outside the table. Modes, bands and exchange then stay unset. The other Define
    // functions return at a similar point.
    if (!b.Is({1, 2, 3, 4, 5})) return;
    const std::string hm = b.H.SpecialAnswer != 0 ? "HM" : "";
    b.Modes({"SSB", "CW"});
    b.Bands("ab");
    b.Part(2, ExchDok, ExchDok);
    b.Part(3, ExchFreeText, ExchFreeText);
    b.Names("DOK", "DXCC");
    b.Flags({2, 4});
    b.Text(2, b.OwnDok());
    b.Text(3, b.OwnPostcode());
    b.Text(4, hm);
    // The common setup above suits categories 1 and 2, and the branches change it for the rest.
    // Category 3 gets the home list and letters as its DOK list and as its DOK multipliers.
    // Category 4 becomes a listener log that sends nothing. Category 5 goes over to bands k and l
    // with four modes and exchanges a locator in place of the free text.
    if (b.Cat == 3) {
        b.D.DokList = b.D.HomeDokList;
        b.D.DokLetters = b.D.HomeDistrictLetters;
        b.D.DokMultList = b.D.HomeDokList;
        b.D.DokMultLetters = b.D.HomeDistrictLetters;
    } else if (b.Cat == 4) {
        b.Swl();
        b.NoTexts();
    } else if (b.Cat == 5) {
        b.Modes({"SSB", "CW", "FM", "PR"});
        b.Bands("kl");
        b.Part(3, ExchLocator6, ExchLocator6);
        b.Text(3, b.OwnLocator);
    }
}

void DefineB(TBuild& b) {
    b.NameWithYear("BWA-Contest ");
    b.Period("26.03.2005", "26.03.2005", "07:00:00", "12:00:00");
    b.Win("26.03.2005", "07:00:00", "09:00:00", "bc");
    b.Win("26.03.2005", "09:00:00", "11:00:00", "k");
    b.Win("26.03.2005", "11:00:00", "12:00:00", "l");
    b.Common(1, -1, false, false);
    b.Categories({{"1. 3.5 und 7.0 MHz", 1}, {"2. 144 MHz", 2}, {"3. 432 MHz", 3}, {"4. SWL", 0}});
    // The entrant's own DOK is stored as the one that gives no multiplier.
    b.D.NonMultDok = b.OwnDok();
    b.D.DokMultLetters = "AP";
    b.Outputs({1, 2, 4, 5, 6, 7});
    if (!b.Is({1, 2, 3, 4})) return;
    b.Modes({"SSB", "CW"});
    b.Names("DOK", "DXCC");
    b.Flags({2, 3, 4});
    b.Part(2, ExchDok, ExchDok);
    if (b.Cat == 1) {
        b.Bands("bc");
        b.Text(2, b.OwnDok());
    } else if (b.Cat == 2 || b.Cat == 3) {
        b.Bands(b.Cat == 2 ? "k" : "l");
        b.Part(3, ExchLocator6, ExchLocator6);
        b.Text(2, b.OwnDok());
        b.Text(3, b.OwnLocator);
    } else {
        // The listener covers the bands of the three other categories together and gets no sent
        // texts, because these are set only in the branches above.
        b.Swl();
        b.Bands("bckl");
        b.Part(3, ExchLocator6, ExchLocator6);
    }
}

void DefineD(TBuild& b) {
    b.NameWithYear("DTC-Contest ");
    b.Period("28.03.2005", "28.03.2005", "06:00:00", "09:00:00");
    // There is no Outputs call in this contest, so the default outputs 1 to 7 stay.
    b.Common(2, -2, false, false);
    b.Categories({{"1. mehr als 25 W Output", 0},
                  {"2. 5-25 W Output", 0},
                  {"3. max. 5 W Output", 0},
                  {"4. SWL", 0}});
    if (!b.Is({1, 2, 3, 4})) return;
    b.Modes({"CW"});
    b.Bands("bc");
    b.Names("DOK", "DXCC");
    b.Flags({2, 3, 4});
    b.Part(2, ExchSerial, ExchSerial);
    b.Part(3, ExchDok, ExchDok);
    b.Text(3, b.OwnDok());
    // The own DOK was stored as sent text just above, so the listener's texts are cleared last.
    if (b.Cat == 4) {
        b.Swl();
        b.NoTexts();
    }
}

void DefineH(TBuild& b) {
    b.NameWithYear("Holyland-Contest ");
    b.Period("16.04.2005", "16.04.2005", "00:00:01", "23:59:59");
    b.Common(1, -2, false, false);
    b.Categories({{"1. Single Operator - MIX (all bands)", 0},
                  {"1.a Single Operator - SSB only (all bands)", 0},
                  {"1.b Single Operator - CW only (all bands)", 0},
                  {"1.c Single Operator - QRP (10W)", 0},
                  {"2. Multi operators - single transmitter - all bands", 0},
                  {"3. Short Wave Listeners - SWL", 0}});
    b.Outputs({1, 2, 3, 4, 5, 6, 7, 10});
    // Writes a global and not the definition: from here on the program language is 0, which the
    // cover sheet takes as English. This happens before the category test, so it applies to any
    // category, and nothing in this function sets it back.
    ProgLanguage = 0;
    if (!b.Is({1, 2, 3, 4, 5, 6})) return;
    b.Bands("abcegi");
    b.Names("Area");
    b.Flags({8});
    // An area is received and a running number is sent. Category 6, the listener, replaces this
    // below so that both sides carry an area.
    b.Part(2, ExchArea, ExchSerial);
    b.Text(2, b.OwnDok());
    // Categories 1 and 4 take the default branch. The range test above has already turned away
    // numbers outside 1 to 6.
    switch (b.Cat) {
    case 2:
        b.Modes({"SSB"});
        break;
    case 3:
        b.Modes({"CW"});
        break;
    case 5:
        b.Modes({"SSB", "CW"});
        b.NoTexts();
        break;
    case 6:
        b.Modes({"SSB", "CW"});
        b.Swl();
        b.Part(2, ExchArea, ExchArea);
        break;
    default:
        b.Modes({"SSB", "CW"});
        break;
    }
}

void DefineF(TBuild& b) {
    b.Name("Aktivit\xE4tswettbewerb Franken");
    b.Period("14.05.2005", "15.05.2005", "16:00:00", "10:00:00");
    // The windows follow the group numbers and not the calendar: the Sunday window for bands c and
    // b is first because the short-wave categories carry group 1.
    b.Win("15.05.2005", "07:00:00", "10:00:00", "cb");
    b.Win("14.05.2005", "16:00:00", "18:00:00", "k");
    b.Win("14.05.2005", "18:00:00", "19:00:00", "l");
    b.Common(2, -2, true, false);
    b.Categories({{"A KW 80/40m CW", 1},
                  {"B KW 80/40m SSB", 1},
                  {"C 2m (alle Betriebsarten)", 2},
                  {"D 70cm (alle Betriebsarten)", 3},
                  {"E SWL, 80/40m, CW/SSB", 1},
                  {"F SWL, 2m/70cm (alle Betriebsarten)", 0}});
    b.HomeLetters("B", true);
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (!b.Is({1, 2, 3, 4, 5, 6})) return;
    b.Names("DOK");
    b.Flags({4});
    b.Part(2, ExchSerial, ExchSerial);
    b.Part(3, ExchDok, ExchDok);
    b.Text(3, b.OwnDok());
    switch (b.Cat) {
    case 1:
        b.Bands("bc");
        b.Modes({"CW"});
        break;
    case 2:
        b.Bands("bc");
        b.Modes({"SSB"});
        break;
    case 3:
    // The VHF and UHF categories add the locator as a fourth part and as a second multiplier.
    // "DOK" is repeated in Names because the call replaces all names, while Flags({5}) adds to the
    // flag 4 set above.
    case 4:
        b.Bands(b.Cat == 3 ? "k" : "l");
        b.Modes({"SSB", "CW", "FM", "PR"});
        b.Part(4, ExchLocator, ExchLocator);
        b.Text(4, b.OwnLocator);
        b.Names("DOK", "Loc");
        b.Flags({5});
        break;
    case 5:
        b.Bands("bc");
        b.Modes({"SSB", "CW"});
        b.Swl();
        break;
    default:
        b.Bands("kl");
        b.Modes({"SSB", "CW", "FM", "PR"});
        b.Swl();
        break;
    }
}

void DefineJ(TBuild& b) {
    b.Name("Hamburg Contest");
    b.Period("22.05.2005", "22.05.2005", "10:00:00", "18:00:00");
    b.Win("22.05.2005", "10:00:00", "12:00:00", "c");
    b.Win("22.05.2005", "12:00:00", "14:00:00", "k");
    b.Win("22.05.2005", "14:30:00", "16:00:00", "l");
    b.Win("22.05.2005", "16:00:00", "18:00:00", "b");
    b.Common(2, -2, true, false);
    b.Categories({{"A 40 m", 1}, {"B 80 m", 4}, {"C 2 m", 2}, {"D 70 cm", 3}});
    b.HomeLetters("E", true);
    b.D.DokPlausibility = 1;
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (!b.Is({1, 2, 3, 4})) return;
    b.Names("DOK", "DXCC");
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    b.Modes({"SSB", "CW"});
    // Categories 1 and 2 are the short-wave ones, and they run against the band order: 1 is 40 m
    // (c) and 2 is 80 m (b). The other two exchange a locator as well and count it as a third
    // multiplier.
    if (b.Cat <= 2) {
        b.Bands(b.Cat == 1 ? "c" : "b");
        b.Flags({2, 3, 4});
    } else {
        b.Bands(b.Cat == 3 ? "k" : "l");
        b.Part(3, ExchLocator6, ExchLocator6);
        b.Text(3, b.OwnLocator);
        b.Names("DOK", "DXCC", "Loc");
        b.Flags({2, 3, 4, 5});
    }
}

void DefineR(TBuild& b) {
    b.Name("Rheinland-Pfalz - Aktivit\xE4tsabende");
    b.Period("04.05.2005", "04.05.2005", "18:00:00", "20:00:00");
    b.Win("04.05.2005", "18:00:00", "20:00:00", "k");
    b.Win("14.05.2005", "18:00:00", "20:00:00", "l");
    b.Win("14.09.2005", "18:00:00", "20:00:00", "b");
    b.Common(2, -2, true, false);
    b.Categories({{"1: Mittwoch, 04.05.2005  2 m  CW", 1},
                  {"1: Mittwoch, 04.05.2005  2 m  alle Betriebsarten", 1},
                  {"2: Samstag,  14.05.2005 70 cm CW", 2},
                  {"2: Samstag,  14.05.2005 70 cm alle Betriebsarten", 2},
                  {"3: Mittwoch, 14.09.2005 80 m CW", 3},
                  {"3: Mittwoch, 14.09.2005 80 m alle Betriebsarten", 3}});
    b.HomeLetters("K", true);
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (!b.Is({1, 2, 3, 4, 5, 6})) return;
    b.Names("DOK", "Callmulti");
    b.Flags({4, 10});
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    // The table lists each date twice, first for CW and then for all modes, so the odd categories
    // are the CW ones. A new category has to keep this pairing.
    const bool cwOnly = b.Cat % 2 == 1;
    if (cwOnly)
        b.Modes({"CW"});
    else
        b.Modes({"SSB", "CW", "FM"});
    // Dividing the six categories by pairs gives the band: 1 and 2 use k, 3 and 4 use l, and 5 and
    // 6 use b.
    if (b.Cat <= 4) {
        b.Bands(b.Cat <= 2 ? "k" : "l");
        b.Part(3, ExchLocator6, ExchLocator6);
        b.Text(4, b.OwnLocator);
    } else {
        b.Bands("b");
    }
}

void DefineP(TBuild& b) {
    b.Name("Funkertag-QSO-Party 2005");
    b.Period("11.06.2005", "11.06.2005", "06:00:00", "16:00:00");
    b.Common(2, -2, false, false);
    b.Categories({{"A Sendeamateure Allband (3,5 MHz bis 430 MHz)", 0},
                  {"B Sendeamateure UKW (144 und 430 MHz)", 0},
                  {"C SWLs (3,5 MHz bis 430 MHz)", 0}});
    // Multipliers count once for the whole contest, which makes the cover sheet leave out its band
    // table. Together with ScoreIsPoints the final score shows the points and the number of
    // postcode areas side by side.
    b.D.MultsPerContest = 1;
    b.D.ScoreIsPoints = 1;
    b.Outputs({1, 2, 4, 5, 6});
    if (!b.Is({1, 2, 3})) return;
    b.Modes({"SSB", "CW", "FM"});
    b.Names("PLZ");
    b.Flags({15});
    b.Part(2, ExchPostcode, ExchPostcode);
    b.Bands(b.Cat == 2 ? "kl" : "bcegikl");
    if (b.Cat == 3) b.Swl();
}

void DefineG(TBuild& b) {
    b.Name("Hessencontest 2005");
    b.Period("18.06.2005", "19.06.2005", "13:00:00", "10:00:00");
    b.Win("18.06.2005", "13:00:00", "16:00:00", "k");
    b.Win("18.06.2005", "16:00:00", "17:00:00", "l");
    b.Win("18.06.2005", "13:00:00", "17:00:00", "mnopqs");
    b.Win("19.06.2005", "06:00:00", "10:00:00", "bc");
    // The automatic band choice is offered to category 8 alone, the listener on bands k and l. The
    // argument is worked out from the category before the range test, which does no harm because
    // it only compares.
    b.Common(1, -2, true, b.Cat == 8);
    b.Categories({{"1:  3,5/7 MHz CW", 4},
                  {"2:  3,5/7 MHz CW/SSB", 4},
                  {"3:  144 MHz CW", 1},
                  {"4:  144 MHz CW/SSB", 1},
                  {"5:  432 MHz CW/SSB", 2},
                  {"6:  1296 MHz und h\xF6her CW/SSB", 3},
                  {"7:  SWL KW", 0},
                  {"8:  SWL UKW", 0}});
    b.HomeLetters("F", true);
    b.Outputs({1, 2, 4, 5, 6});
    if (!b.Is({1, 2, 3, 4, 5, 6, 7, 8})) return;
    b.Names("DOK");
    b.Flags({4});
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    // One entry per category, in the order of the table. The range test above keeps Cat between 1
    // and 8, so the index stays inside. A category added to the table needs an entry here and a
    // place in that test.
    const char* bands[] = {"bc", "bc", "k", "k", "l", "mnopqs", "bc", "kl"};
    b.Bands(bands[b.Cat - 1]);
    if (b.Cat == 1 || b.Cat == 3)
        b.Modes({"CW"});
    else
        b.Modes({"SSB", "CW"});
    if (b.Is({3, 4, 5, 6, 8})) {
        b.Part(3, ExchLocator6, ExchLocator6);
        b.Text(4, b.OwnLocator);
    }
    if (b.Cat >= 7) b.Swl();
}

void DefineN(TBuild& b) {
    b.Name("Nordic Activity Contest");
    const std::string today = FormatToday(DatePictureLong);
    // The period is set directly to today and does not go through Period, so no date is moved into
    // the log's year. An older log that is loaded again therefore also gets today's date here.
    b.D.PeriodDateFrom = today;
    b.D.PeriodDateTo = today;
    b.D.PeriodTimeFrom = "17:00:00";
    b.D.PeriodTimeTo = "21:00:00";
    b.Common(2, -2, true, false);
    b.Categories({{"1: erster Dienstag 2 m", 0},
                  {"2: zweiter Dienstag 70cm", 0},
                  {"3: dritter Dienstag 23cm", 0},
                  {"4: zweiter Donnerstag 6m", 0},
                  {"5: vierter Dienstag 13cm und h\xF6her", 0}});
    b.D.ScoreIsPoints = 1;
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (!b.Is({1, 2, 3, 4, 5})) return;
    b.Modes({"SSB", "CW", "FM"});
    b.Names("Loc");
    b.Flags({5});
    b.Part(2, ExchLocator6, ExchLocator6);
    b.Text(2, b.OwnLocator);
    // Each category is one evening with its own band. The fifth covers four bands, n, p, q and s.
    const char* bands[] = {"k", "l", "m", "j", "npqs"};
    b.Bands(bands[b.Cat - 1]);
}

void DefineS(TBuild& b) {
    b.Name("Aktivit\xE4tswettbewerbe H, S, W");
    b.Period("27.08.2005", "27.08.2005", "06:00:00", "15:00:00");
    // The first two windows have the same bands and overlap between 07:00 and 09:00. The group
    // number keeps them apart: the SSB categories point to window 1 and the CW categories to
    // window 2.
    b.Win("27.08.2005", "06:00:00", "09:00:00", "bc");
    b.Win("27.08.2005", "07:00:00", "10:00:00", "bc");
    b.Win("27.08.2005", "12:00:00", "14:00:00", "k");
    b.Win("27.08.2005", "14:00:00", "15:00:00", "l");
    b.Common(2, -2, true, false);
    b.Categories({{"A: 3,5/7 MHz CW", 2},
                  {"B: 3,5/7 MHz SSB", 1},
                  {"C: 144 MHz CW, SSB, FM", 3},
                  {"D: 432 MHz CW, SSB, FM", 4},
                  {"A-SWL: 3,5/7 MHz CW", 2},
                  {"B-SWL: 3,5/7 MHz SSB", 1}});
    b.HomeLetters("HSW", true);
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (!b.Is({1, 2, 3, 4, 5, 6})) return;
    b.Names("DOK");
    b.Flags({4});
    b.Part(2, ExchSerial, ExchSerial);
    b.Part(3, ExchDok, ExchDok);
    b.Text(3, b.OwnDok());
    // Categories 5 and 6 repeat the setups of 1 and 2 for listeners, so they share the branches
    // and are marked as listeners after the switch. Categories 3 and 4 fall to the default branch.
    switch (b.Cat) {
    case 1:
    case 5:
        b.Bands("bc");
        b.Modes({"CW"});
        break;
    case 2:
    case 6:
        b.Bands("bc");
        b.Modes({"SSB"});
        break;
    default:
        b.Bands(b.Cat == 3 ? "k" : "l");
        b.Modes({"SSB", "CW", "FM"});
        break;
    }
    if (b.Cat >= 5) b.Swl();
}

void DefineT(TBuild& b) {
    b.Name("Th\xFCringen-Contest");
    b.Period("18.09.2004", "18.09.2004", "06:00:00", "16:00:00");
    b.Win("18.09.2004", "06:00:00", "07:00:00", "b");
    b.Win("18.09.2004", "07:00:00", "08:00:00", "b");
    b.Win("18.09.2004", "12:00:00", "14:00:00", "k");
    b.Win("18.09.2004", "14:00:00", "15:00:00", "l");
    b.Win("18.09.2004", "15:00:00", "16:00:00", "mnopqs");
    b.Common(2, -2, true, false);
    b.Categories({{"A: 3,5 MHz CW", 1},
                  {"B: 3,5 MHz SSB", 2},
                  {"C: 144 MHz CW, SSB", 3},
                  {"D: 144 MHz FM", 3},
                  {"E: 432 MHz CW, SSB", 4},
                  {"F: 432 MHz FM", 4},
                  {"G: ab 1,2 GHz", 5},
                  {"A-SWL: 3,5 MHz CW", 1},
                  {"B-SWL: 3,5 MHz SSB", 2},
                  {"C-SWL: 144 MHz CW, SSB", 3},
                  {"D-SWL: 144 MHz FM", 3},
                  {"E-SWL: 432 MHz CW, SSB", 4},
                  {"F-SWL: 432 MHz FM", 4}});
    b.HomeLetters("X", true);
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (b.Cat < 1 || b.Cat > 13) return;
    b.Names("DOK");
    b.Flags({4});
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    // The listener categories 8 to 13 repeat the setups 1 to 6. Category 10 becomes setup 3, band
    // k with SSB and CW, just like category 3. Setup 7 has no listener counterpart, so the default
    // branch is reached by category 7 alone.
    const int setup = b.Cat >= 8 ? b.Cat - 7 : b.Cat;
    switch (setup) {
    case 1:
        b.Bands("b");
        b.Modes({"CW"});
        break;
    case 2:
        b.Bands("b");
        b.Modes({"SSB"});
        break;
    case 3:
        b.Bands("k");
        b.Modes({"SSB", "CW"});
        break;
    case 4:
        b.Bands("k");
        b.Modes({"FM"});
        break;
    case 5:
        b.Bands("l");
        b.Modes({"SSB", "CW"});
        break;
    case 6:
        b.Bands("l");
        b.Modes({"FM"});
        break;
    default:
        b.Bands("mnopqs");
        b.Modes({"SSB", "CW", "FM"});
        break;
    }
    if (b.Cat >= 8) b.Swl();
}

void DefineL(TBuild& b) {
    b.Name("Kurzcontest Ruhrgebiet");
    b.Period("19.09.2004", "19.09.2004", "07:00:00", "12:00:00");
    b.Win("19.09.2004", "07:00:00", "08:30:00", "b");
    b.Win("19.09.2004", "08:30:00", "09:00:00", "i");
    b.Win("19.09.2004", "09:00:00", "11:30:00", "k");
    b.Win("19.09.2004", "11:30:00", "12:00:00", "l");
    b.Common(2, -2, true, false);
    b.Categories({{"A: Kurzwelle 80 Meter", 1},
                  {"B: Kurzwelle 10 Meter", 2},
                  {"C: UKW 2 Meter", 3},
                  {"D: UKW 70 CM", 4},
                  {"E: SWLs Kurzwelle 80 Meter", 1},
                  {"F: SWLs Kurzwelle 10 Meter", 2},
                  {"G: SWLs UKW 2 Meter", 3},
                  {"H: SWLs UKW 70 CM Meter", 4},
                  {"I: DO Liz.UKW 2 Meter", 3},
                  {"J: DO Liz.UKW 70 CM", 4}});
    b.HomeLetters("L", true);
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (b.Cat < 1 || b.Cat > 10) return;
    b.Modes({"SSB", "CW"});
    b.Names("DOK");
    b.Flags({4, 7});
    b.Part(2, ExchSerial, ExchSerial);
    b.Part(3, ExchDok, ExchDok);
    b.Text(3, b.OwnDok());
    // The four bands repeat for the listeners 5 to 8, and categories 9 and 10 use k and l again.
    // The ten entries match the range test above.
    const char* bands[] = {"b", "i", "k", "l", "b", "i", "k", "l", "k", "l"};
    b.Bands(bands[b.Cat - 1]);
    if (b.Is({5, 6, 7, 8})) b.Swl();
}

void DefineU(TBuild& b) {
    b.Name("Bayern-Ost-Contest");
    b.Period("15.10.2004", "17.10.2004", "16:00:00", "10:00:00");
    // The windows span three days and move with the Friday of the period. In 2005 the third Friday
    // of October is the 21st, so the Saturday windows fall on the 22nd. The third Saturday taken
    // alone would be the 15th, before the contest starts.
    b.Win("15.10.2004", "16:00:00", "17:00:00", "b");
    b.Win("15.10.2004", "17:00:00", "18:00:00", "b");
    b.Win("16.10.2004", "06:00:00", "07:00:00", "c");
    b.Win("16.10.2004", "07:00:00", "08:00:00", "c");
    b.Win("17.10.2004", "07:00:00", "08:30:00", "k");
    b.Win("17.10.2004", "09:00:00", "10:00:00", "l");
    b.Common(1, -2, true, b.Is({1, 2, 5, 6}));
    b.Categories({{"A: KW (CW)", 0},
                  {"B: KW (SSB)", 0},
                  {"C: VHF", 5},
                  {"D: UHF", 6},
                  {"A-SWL: KW (CW)", 0},
                  {"B-SWL: KW (SSB)", 0},
                  {"C-SWL: VHF", 5},
                  {"D-SWL: UHF", 6}});
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (b.Cat < 1 || b.Cat > 8) return;
    b.Names("DOK");
    b.Flags({4});
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    // Categories 5 to 8 are the listener forms of 1 to 4: category 7 becomes setup 3 and uses band
    // k. The listener mark itself is set at the end, from Cat and not from setup.
    const int setup = b.Cat >= 5 ? b.Cat - 4 : b.Cat;
    if (setup <= 2) {
        b.Bands("bc");
        if (setup == 1)
            b.Modes({"CW"});
        else
            b.Modes({"SSB"});
    } else {
        b.Bands(setup == 3 ? "k" : "l");
        b.Modes({"SSB", "CW", "FM"});
        b.Part(3, ExchLocator, ExchLocator);
        b.Names("DOK", "Loc");
        b.Flags({5});
    }
    if (b.Cat >= 5) b.Swl();
}

void DefineI(TBuild& b) {
    b.Name("Kurzwellenaktivit\xE4tstag des Distriktes Nordsee");
    b.Period("03.10.2004", "03.10.2004", "08:00:00", "11:30:00");
    b.Win("03.10.2004", "08:00:00", "09:30:00", "b");
    b.Win("03.10.2004", "09:30:00", "11:30:00", "c");
    b.Common(1, -2, true, true);
    b.Categories({{"A ", 0}, {"B: SWL", 0}});
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (!b.Is({1, 2})) return;
    // Both categories share one setup. No multiplier name or flag is set here, so the cover sheet
    // shows the points alone as the final score.
    b.Modes({"SSB", "CW"});
    b.Bands("bc");
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    if (b.Cat == 2) b.Swl();
}

void DefineZ(TBuild& b) {
    b.Name("IPARC-Contest");
    b.Period("06.11.2004", "07.11.2004", "06:00:00", "18:00:00");
    b.Common(1, -1, true, false);
    b.Categories({{"A: Multi Op / Multi TX ", 0},
                  {"B: Multi Op / Single TX", 0},
                  {"C: Single Op", 0},
                  {"D: SWL (nur ohne Kurzwellenlizenz)", 0}});
    // Each band is scored by itself and the results are added up. The cover sheet then prints a
    // total for each band and leaves out the sum row.
    b.D.ScoreSumOfBands = 1;
    b.D.ExchangeFilter = "IPA";
    b.D.MemberMarker = "IPA";
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (!b.Is({1, 2, 3, 4})) return;
    b.Modes({"SSB", "CW"});
    b.Bands("bcegi");
    b.Names("DXCC", "US-State");
    b.Flags({2, 3, 12});
    b.Part(2, ExchSerialPerMode, ExchSerialPerMode);
    b.Part(3, ExchFreeText, ExchFreeText);
    // The US state is received but not sent, so the own side of part 4 is ExchNone.
    b.Part(4, ExchUsState, ExchNone);
    // SpecialAnswer is the entrant's answer about membership, which the cover sheet prints as
    // "IPARC-Mitglied". Members send "IPA", and others leave the text empty.
    if (b.H.SpecialAnswer != 0) b.Text(3, "IPA");
    if (b.Cat == 4) b.Swl();
}

void DefineC(TBuild& b) {
    b.NameWithYear("Brandenburg-Berlin-Contest ");
    b.Period("05.12.2004", "05.12.2004", "07:00:00", "11:00:00");
    b.Win("05.12.2004", "07:00:00", "08:00:00", "b");
    b.Win("05.12.2004", "08:00:00", "09:00:00", "b");
    b.Win("05.12.2004", "09:00:00", "10:00:00", "c");
    b.Win("05.12.2004", "10:00:00", "11:00:00", "c");
    b.Win("05.12.2004", "08:00:00", "10:00:00", "kl");
    b.Common(1, -1, true, b.Is({1, 4, 6}));
    b.Categories({{"1: KW-Stationen", 0},
                  {"2: UKW-Stationen", 0},
                  {"3: UKW-Stationen, nur Zeugnisklasse 3", 0},
                  {"4: Stationen mit Ausbildungsrufzeichen KW", 0},
                  {"5: Stationen mit Ausbildungsrufzeichen UKW", 0},
                  {"6: SWL KW", 0},
                  {"7: SWL UKW", 0}});
    b.HomeLetters("DY", true);
    b.Outputs({1, 2, 4, 5, 6, 7, 8, 10});
    if (b.Cat < 1 || b.Cat > 7) return;
    b.Names("DOK");
    b.Flags({4});
    // Without an own DOK the station sends a running number in its place.
    if (b.OwnDok().empty()) {
        b.Part(2, ExchDok, ExchSerial);
    } else {
        b.Part(2, ExchDok, ExchDok);
        b.Text(2, b.OwnDok());
    }
    // The number is taken down from the other station but not sent, because the own side already
    // has its DOK or running number in part 2. For the listener categories 6 and 7 the branch at
    // the end sets both sides to a number.
    b.Part(3, ExchSerial, ExchNone);
    if (b.Is({1, 4, 6})) {
        b.Modes({"SSB", "CW"});
        b.Bands("bc");
    } else {
        b.Modes({"SSB", "CW", "FM"});
        b.Bands("kl");
    }
    if (b.Cat >= 6) {
        b.Swl();
        b.Part(3, ExchSerial, ExchSerial);
    }
}

void DefineK(TBuild& b) {
    b.NameWithYear("Herbst-Contest K\xF6ln-Aachen ");
    b.Period("13.11.2004", "14.11.2004", "16:00:00", "12:00:00");
    b.Win("13.11.2004", "16:00:00", "18:00:00", "b");
    b.Win("13.11.2004", "18:00:00", "20:00:00", "i");
    b.Win("14.11.2004", "08:00:00", "10:00:00", "k");
    b.Win("14.11.2004", "10:00:00", "12:00:00", "l");
    b.Common(1, -1, true, false);
    b.Categories({{"A: 80m  SSB", 1},
                  {"B: 10m  SSB", 2},
                  {"C:  2m  SSB", 3},
                  {"D: 70cm SSB", 4},
                  {"E: 80m  CW", 1},
                  {"F: 10m  CW", 2},
                  {"G:  2m  CW", 3},
                  {"H: 70cm CW", 4},
                  {"I:  2m  SSB+FM (nur DO-Lizenz)", 3}});
    // Only the multiplier letters are set and HomeLetters is not called, so the home district
    // letters keep their default.
    b.D.DokMultLetters = "G";
    b.Outputs({1, 2, 4, 5, 6});
    if (b.Cat < 1 || b.Cat > 9) return;
    b.Names("DOK");
    b.Flags({4});
    b.Part(2, ExchSerialPerBand, ExchSerialPerBand);
    b.Part(3, ExchDok, ExchDok);
    b.Text(3, b.OwnDok());
    // Categories 1 to 4 and 5 to 8 go through the same four bands, once in SSB and once in CW.
    // Category 9 is a further entry for band k. The mode tests below rely on this order.
    const char* bands[] = {"b", "i", "k", "l", "b", "i", "k", "l", "k"};
    b.Bands(bands[b.Cat - 1]);
    if (b.Cat <= 4)
        b.Modes({"SSB"});
    else if (b.Cat <= 8)
        b.Modes({"CW"});
    else
        b.Modes({"SSB", "FM"});
}

void DefineA(TBuild& b) {
    b.NameWithYear("Deutscher Telegraphie-Contest ");
    b.Period("03.10.2004", "03.10.2004", "07:00:00", "10:00:00");
    b.Common(2, -2, false, false);
    b.Categories({{"1. max. 5 W Output (QRP)", 0}, {"2. 5-125 W Output", 0}, {"3. SWL", 0}});
    b.Outputs({1, 2, 4, 5, 6, 7});
    if (!b.Is({1, 2, 3})) return;
    b.Modes({"CW"});
    b.Bands("bc");
    // The text sent comes from the own LDK, the same field that the cover sheet prints for code
    // 'A' in place of the DOK.
    b.Text(2, b.OwnLdk());
    if (b.Cat == 3) b.Swl();
}

void DefineY(TBuild& b) {
    b.Name("VFDB-Contest");
    b.Period("11.06.2005", "11.06.2005", "12:00:00", "16:00:00");
    // The period names only the June date. The February and October windows lie outside its week,
    // so each is moved by its own weekday: Sunday 13.02.2005 becomes 12.02.2006, again the second
    // Sunday.
    b.Win("13.02.2005", "12:00:00", "14:00:00", "c");
    b.Win("13.02.2005", "14:00:00", "16:00:00", "b");
    b.Win("11.06.2005", "12:00:00", "14:00:00", "k");
    b.Win("11.06.2005", "14:00:00", "16:00:00", "l");
    b.Win("08.10.2005", "12:00:00", "14:00:00", "c");
    b.Win("08.10.2005", "14:00:00", "16:00:00", "b");
    // Categories 1 and 2 belong to the February date and get the winter offset. The June and
    // October dates both fall in summer time.
    b.Common(1, b.Is({1, 2}) ? -1 : -2, true, false);
    b.Categories({{"1: 13.02. 12.00-14.00 40 m SSB", 1},
                  {"2: 13.02. 14.00-16.00 80 m SSB", 2},
                  {"3: 11.06. 12.00-14.00 2 m SSB/CW", 3},
                  {"4: 11.06. 14.00-16.00 70 cm SSB/CW", 4},
                  {"5: 08.10. 12.00-14.00 40 m CW", 5},
                  {"6: 08.10. 14.00-16.00 80 m CW", 6}});
    b.D.HomeDistrictLetters = "Z";
    b.D.DokMultLetters = "Z";
    // The entrant group of this contest: 2 is a listener.
    if (b.H.OdxKm == 2) b.Swl();
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (b.Cat < 1 || b.Cat > 6) return;
    b.Names("DOK");
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    const char* bands[] = {"c", "b", "k", "l", "c", "b"};
    b.Bands(bands[b.Cat - 1]);
    // The three pairs of categories follow the three dates: SSB in February, SSB and CW on k and l
    // in June, CW in October. The June pair alone exchanges a locator and counts it as a
    // multiplier.
    if (b.Cat <= 2) {
        b.Modes({"SSB"});
        b.Flags({4});
    } else if (b.Cat <= 4) {
        b.Modes({"SSB", "CW"});
        b.Part(3, ExchLocator, ExchLocator);
        b.Names("DOK", "Loc");
        b.Flags({4, 5});
    } else {
        b.Modes({"CW"});
        b.Flags({4});
    }
}

void DefineO(TBuild& b) {
    b.Name("Aktivit\xE4tswochenende SH");
    b.Period("13.11.2004", "14.11.2004", "09:00:00", "19:00:00");
    b.Win("13.11.2004", "09:00:00", "15:00:00", "cb");
    b.Win("13.11.2004", "17:00:00", "19:00:00", "kl");
    b.Win("14.11.2004", "07:00:00", "14:00:00", "bc");
    b.Win("14.11.2004", "15:00:00", "17:00:00", "kl");
    // The last two windows cover a whole day on all four bands. They come after the others because
    // the two SWL categories point to them with groups 5 and 6.
    b.Win("13.11.2004", "09:00:00", "19:00:00", "cbkl");
    b.Win("14.11.2004", "07:00:00", "17:00:00", "bckl");
    b.Common(1, -1, true, false);
    b.Categories({{"A: 13.11. KW (SSB)", 1},
                  {"B: 13.11. KW (CW)", 1},
                  {"C: 13.11. UKW (CW/SSB/FM)", 2},
                  {"D: 13.11. Lizenz-Klasse 3", 2},
                  {"E: 13.11. SWL", 5},
                  {"A: 14.11. KW (SSB)", 3},
                  {"B: 14.11. KW (CW)", 3},
                  {"C: 14.11. UKW (CW/SSB/FM)", 4},
                  {"D: 14.11. Lizenz-Klasse 3", 4},
                  {"E: 14.11. SWL", 6}});
    b.D.MultsPerContest = 1;
    b.D.NonMultDok = b.OwnDok();
    b.D.DokMultLetters = "M";
    b.Outputs({1, 2, 3, 4, 5, 6});
    // Listener entries are turned away with a message, and the choice is taken back in the log's
    // header itself. Since 0 is read as 1, the next load of this header sets up category 1.
    if (b.Is({5, 10})) {
        ShowInfo("SWL wird nicht unterst\xFCtzt");
        b.H.Category = 0;
        return;
    }
    if (b.Cat < 1 || b.Cat > 10) return;
    b.Names("DOK", "DXCC");
    b.Flags({2, 3, 4});
    b.Part(2, ExchSerial, ExchSerial);
    b.Part(3, ExchDok, ExchDok);
    b.Text(3, b.OwnDok());
    // Categories 6 to 10 are the Sunday copies of 1 to 5, so each pair lies five apart. The last
    // branch serves 3, 4, 8 and 9.
    if (b.Is({1, 6})) {
        b.Bands("cb");
        b.Modes({"SSB"});
    } else if (b.Is({2, 7})) {
        b.Bands("cb");
        b.Modes({"CW"});
    } else {
        b.Bands("kl");
        b.Modes({"SSB", "CW", "FM"});
        b.Part(4, ExchLocator6, ExchLocator6);
        b.Text(4, b.OwnLocator);
    }
}

void DefineQ(TBuild& b) {
    b.NameWithYear("Schwaben-Contest ");
    b.Period("08.01.2005", "08.01.2005", "07:00:00", "14:00:00");
    b.Win("08.01.2005", "07:00:00", "08:00:00", "b");
    b.Win("08.01.2005", "08:00:00", "09:00:00", "b");
    b.Win("08.01.2005", "09:00:00", "10:00:00", "c");
    b.Win("08.01.2005", "10:00:00", "11:00:00", "c");
    b.Win("08.01.2005", "12:00:00", "13:00:00", "k");
    b.Win("08.01.2005", "13:00:00", "14:00:00", "l");
    b.Common(1, -1, true, b.Is({9, 10}));
    b.Categories({{"1: Single OP 3,5 MHz CW", 1},
                  {"2: Single OP 3,5 MHz SSB", 3},
                  {"3: Single OP 7 MHz SSB", 3},
                  {"4: Single OP 7 MHz CW", 4},
                  {"5: Single OP 144 MHz CW", 5},
                  {"6: Single OP 144 MHz SSB", 5},
                  {"7: Single OP 432 MHz CW", 6},
                  {"8: Single OP 432 MHz SSB", 6},
                  {"9: Multi Op = (KW+UKW)", 0},
                  {"10: SWL = (KW+UKW)", 0}});
    b.D.MultsPerContest = 1;
    b.D.HomeDistrictLetters = "T";
    b.Outputs({1, 2, 4, 5, 6, 7, 8, 10});
    if (b.Cat < 1 || b.Cat > 10) return;
    // Named, but a contest without multipliers.
    b.Names("DOK");
    if (b.OwnDok().empty()) {
        b.Part(2, ExchDok, ExchSerial);
    } else {
        b.Part(2, ExchDok, ExchDok);
        b.Text(2, b.OwnDok());
    }
    // The two multi-band categories 9 and 10 come last with all four bands. The automatic band
    // choice is offered to these two.
    const char* bands[] = {"b", "b", "c", "c", "k", "k", "l", "l", "bckl", "bckl"};
    b.Bands(bands[b.Cat - 1]);
    if (b.Cat >= 9)
        b.Modes({"SSB", "CW"});
    else if (b.Is({1, 4, 5, 7}))
        b.Modes({"CW"});
    else
        b.Modes({"SSB"});
    if (b.Cat == 10) b.Swl();
}

void Define1(TBuild& b) {
    b.NameWithYear("DARC 10-m-Contest ");
    b.Period("09.01.2005", "09.01.2005", "09:00:00", "11:00:00");
    b.Common(2, -1, true, false);
    b.Categories({{"A - Einmannstationen, Mixed, DL, > 100 W Output", 0},
                  {"B - Einmannstationen, Mixed, DL, <= 100 W Output", 0},
                  {"C - Einmannstationen, 2 X CW, DL, > 100 W Output", 0},
                  {"D - Einmannstationen, 2 X CW, DL, <= 100 W Output", 0},
                  {"E - Einmannstationen, Mixed, nicht-DL", 0},
                  {"F - Einmannstationen, 2 X CW, nicht-DL", 0}});
    b.Outputs({1, 2, 4, 5, 6, 7, 8, 10});
    if (b.Cat < 1 || b.Cat > 6) return;
    b.Modes({"SSB", "CW"});
    b.Bands("i");
    b.Names("DOK", "DXCC");
    b.Flags({2, 3, 4, 14});
    b.Part(2, ExchSerial, ExchSerial);
    // Stations without a DOK send no third part.
    if (b.OwnDok().empty()) {
        b.Part(3, ExchDok, ExchNone);
    } else {
        b.Part(3, ExchDok, ExchDok);
        b.Text(3, b.OwnDok());
    }
}

void Define2(TBuild& b) {
    b.Name("WNQAC");
    b.Period("", "", "19:00:00", "21:00:00");
    b.Common(2, -2, true, false);
    b.Categories({{"alle", 0}});
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (b.Cat != 1) return;
    b.Modes({"SSB", "CW", "FM"});
    b.Bands("k");
    b.Names("DOK", "Loc");
    b.Flags({4, 5});
    // Set for this contest alone among the functions here.
    b.D.DokMultListNotCarried = 1;
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    b.Part(3, ExchLocator, ExchLocator);
}

void Define3(TBuild& b) {
    // Has neither a period nor windows, so the dates and times of the definition keep their
    // defaults.
    b.Name("WNC");
    b.Common(2, -2, true, false);
    b.Categories({{"SSB/CW", 0}, {"SWL", 0}});
    b.D.DokMultLetters = "N";
    b.Outputs({1, 2, 3, 4, 5, 6});
    if (!b.Is({1, 2})) return;
    b.Modes({"SSB", "CW"});
    b.Bands("bci");
    b.Names("DOK");
    b.Flags({4});
    b.Part(2, ExchDok, ExchDok);
    b.Text(2, b.OwnDok());
    if (b.Cat == 2) b.Swl();
}

struct TDefineEntry {
    ContestCode Code;
    void (*Define)(TBuild&);
};

// The order of the entries is also the order of the codes that GeneralContestCodes returns. Each
// code must be unique, because the lookup stops at the first match. A new contest needs its
// function and one entry here.
const TDefineEntry DefineTable[] = {
    {'B', DefineB}, {'U', DefineU}, {'C', DefineC}, {'1', Define1}, {'A', DefineA}, {'D', DefineD},
    {'F', DefineF}, {'J', DefineJ}, {'G', DefineG}, {'H', DefineH}, {'Z', DefineZ}, {'K', DefineK},
    {'V', DefineV}, {'S', DefineS}, {'N', DefineN}, {'I', DefineI}, {'P', DefineP}, {'R', DefineR},
    {'L', DefineL}, {'O', DefineO}, {'Q', DefineQ}, {'T', DefineT}, {'Y', DefineY}, {'3', Define3},
    {'2', Define2},
};

// Takes off blanks at the end only. Other white space stays, and a text of blanks becomes empty.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

// The string is put together from DefineTable on the first call and kept for the rest of the
// program, so the reference that is returned stays valid.
const std::string& GeneralContestCodes() {
    static const std::string codes = [] {
        std::string all;
        for (const TDefineEntry& entry : DefineTable)
            all += entry.Code;
        return all;
    }();
    return codes;
}

void LoadContestDefinition(TContestDefinition& definition, ContestCode code, TContestHeaderRec& header,
                           const std::string& ownLocator) {
    // Everything from an earlier load is dropped first. This matters because Win and Flags only
    // add: without it a second load would double the windows and mix the flags of two contests.
    definition = TContestDefinition{};
    definition.Outputs.reset();
    for (size_t o = 1; o <= 7; ++o)
        definition.Outputs.set(o);
    for (const TDefineEntry& entry : DefineTable) {
        if (entry.Code != code) continue;
        // A log without a category is built as category 1, so modes and bands are there from the
        // start. The header keeps its 0. Numbers above the contest's range are passed on as they
        // are and turned away in the Define function.
        TBuild build{definition, header, ownLocator, header.Category == 0 ? 1 : header.Category, {}};
        // The stand-alone program names its own edition in the export headers and the cover sheet.
        definition.EditionTitle = IsStandAloneContestProgram()
                                      ? std::string("Morvik")
                                      : "Quorvante " + TrimRight(ContestModuleLook(code).ShortName);
        // The definition and the header must both outlive this call only, as the builder is
        // dropped on return. A code that is not in the table never gets here and leaves a cleared
        // definition with outputs 1 to 7 and an untouched header.
        entry.Define(build);
        return;
    }
}
