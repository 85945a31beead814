/*
 * Checks and completes what the operator types into the entry fields: frequency, band, mode,
 * locator, times, dates, call, county and DXCC. Most functions take texts and return the corrected
 * or derived text, with an empty one meaning there is nothing to show. The frequency exit goes
 * from the typed number to MHz, then to the band and, through the band plan, to a mode. Some
 * checks also play a sign and show a message, and the county and station lookups depend on
 * database files that may not be open.
 */
#include "entry/fieldchecks.h"

#include <cctype>
#include <cstddef>

#include "components/morse.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/prefixlookup.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"

namespace {

// A range above Low up to and including High, in MHz.
struct TPlanRange {
    double Low;
    double High;
};

struct TBandPlan {
    TBandCode Band;
    TPlanRange Digital;
    TPlanRange Ssb[3]; // unused ranges are {0, 0}
};

// The digital ranges are looked at first: on 10 m the digital segment lies inside an SSB range.
const TBandPlan BandPlans[] = {
    {'a', {1.8379, 1.84}, {{1.84, 2.0}}},
    {'b', {3.5799, 3.6}, {{3.6, 3.8}}},
    {'c', {7.0349, 7.045}, {{7.045, 7.1}}},
    {'d', {10.1399, 10.15}, {}},
    {'e', {14.069, 14.112}, {{14.112, 14.35}}},
    {'f', {18.1009, 18.11}, {{18.11, 18.168}}},
    {'g', {21.079, 21.12}, {{21.149, 21.45}}},
    {'h', {24.919, 24.929}, {{24.929, 24.99}}},
    {'i', {29.199, 29.3}, {{28.2249, 29.3}, {29.509, 29.7}, {28.189, 28.225}}},
};

// The lower limit is excluded and the upper one included, so where two ranges meet the limit
// belongs to the lower one: 3.6 is digital, anything just above it SSB. An unused {0, 0} range
// matches nothing.
bool InRange(const TPlanRange& r, double mhz) {
    return r.High > r.Low && mhz > r.Low && mhz <= r.High;
}

void PlayErrorSign(const char* sign) {
    if (CwToneOption) PlayTextSounds(sign);
}

// A length-prefixed text of a record buffer, cut at its field size.
std::string RecordText(const uint8_t* record, int offset, int maxChars) {
    const int length = record[offset] < maxChars ? record[offset] : maxChars;
    return std::string(reinterpret_cast<const char*>(record) + offset + 1, length);
}

} // namespace

// On 20 m, 14.08 gives 'e', 14.2 gives 'b' and 14.05, in neither range, falls to 'a'. A band
// without a plan gives a blank, which ModeFromBandPlan turns into an empty text.
TModeClass ModeClassFromBandPlan(TBandCode band, double mhz) {
    for (const TBandPlan& p : BandPlans) {
        if (p.Band != band) continue;
        if (InRange(p.Digital, mhz)) return 'e';
        for (const TPlanRange& r : p.Ssb)
            if (InRange(r, mhz)) return 'b';
        return 'a';
    }
    return ' ';
}

std::string ModeFromBandPlan(double mhz) {
    const TModeClass c = ModeClassFromBandPlan(LogFrequencyToBandCode(mhz), mhz);
    return c == ' ' ? std::string() : ModeClassToText(c);
}

// A mode already entered wins. Otherwise only the length of the report counts: "599" gives CW, and
// "59" gives SSB if the caller allows that conclusion.
std::string ModeFromReport(const std::string& mode, const std::string& report, bool twoCharsMeanSsb) {
    if (!mode.empty()) return mode;
    if (report.size() == 3) return "CW";
    if (report.size() == 2 && twoCharsMeanSsb) return "SSB";
    return mode;
}

// Swaps the letter O and zero according to the place, since the third and fourth characters of a
// locator are digits: "J03OAB" becomes "JO30AB". Only a capital O is recognised, and anything
// after six characters is dropped.
std::string CorrectLocator(const std::string& locator) {
    std::string result = locator.substr(0, 6);
    for (size_t i = 0; i < result.size(); ++i) {
        const bool digitPlace = i == 2 || i == 3;
        if (!digitPlace && result[i] == '0') result[i] = 'O';
        if (digitPlace && result[i] == 'O') result[i] = '0';
    }
    return result;
}

// With negative hours the minutes are subtracted too, so they are passed as a positive number: -5
// and 30 go back five and a half hours.
TTimeOfDay AddHoursMinutes(TTimeOfDay time, int hours, int minutes) {
    if (hours < 0) return SubHMSFromSeconds(time, -hours, minutes, 0);
    return AddHMSToSeconds(time, hours, minutes, 0);
}

std::string EndTimeFromStart(const std::string& startTime, int durationMinutes, bool updateMode,
                             bool netListMode) {
    if (netListMode || updateMode || durationMinutes < 1 || durationMinutes > 98) return std::string();
    const TTimeOfDay start = ParseTimeSeconds(TimePictureHM, startTime);
    if (start < 1) return std::string();
    return FormatTimePicture(TimePictureHM, AddHoursMinutes(start, 0, durationMinutes));
}

// Returns false, leaving the text alone, only when the typed value reads as 0. A frequency outside
// the bands is still rewritten in MHz and returns true; the warning depends on inputChecks. The
// mode is filled only when it is empty, and mode may be null.
bool CheckFrequencyExit(std::string& frequency, std::string* mode, bool setModeFromPlan, bool inputChecks) {
    const double typed = StrToReal(frequency);
    if (typed == 0) return false;
    const double mhz = FrequencyOfInput(false, typed);
    frequency = RealToStr(mhz);
    if (LogFrequencyToBandMetres(mhz) != 0) {
        if (mode && mode->empty() && setModeFromPlan) *mode = ModeFromBandPlan(mhz);
    } else if (inputChecks) {
        PlayErrorSign("?");
        ShowInfo(LangStr("Frequenz au\xDF"
                         "erhalb Radioamateurband",
                         "Please check your frequency-value"));
    }
    return true;
}

std::string BandTextOfEntryFrequency(double mhz) {
    const std::string text = BandMetresToText(false, LogFrequencyToBandMetres(mhz)).substr(0, 10);
    return text == "???" ? std::string() : text;
}

std::string FrequencyForBandText(const std::string& frequency, const std::string& bandText) {
    const TBandCode band = BandTextToBandCode(bandText);
    // A band the program does not know leaves the frequency the operator typed.
    if (band == 0 || FrequencyOfBandText(bandText) <= 0) return frequency;
    // A frequency already in the chosen band is kept, so picking the same band again doesn't
    // replace the exact value by the band's default.
    if (LogFrequencyToBandCode(StrToReal(frequency)) == band) return frequency;
    return RealToStr(FrequencyOfBandText(bandText));
}

// Applies the same two conditions under which FrequencyForBandText accepts a band text; keep them
// in step.
bool BandTextKnown(const std::string& bandText) {
    return BandTextToBandCode(bandText) != 0 && FrequencyOfBandText(bandText) > 0;
}

bool EntryDateValid(const std::string& completedDate) {
    // An empty date field still holds the dots of its picture, so blanks and dots alone count as
    // valid.
    if (completedDate.find_first_not_of(" .") == std::string::npos) return true;
    return ParseDayNumber(DatePictureLong, completedDate) != BadDayNumber;
}

bool DateChangeNeedsLookup(TDayNumber date, TDayNumber rememberedDate, TDayNumber utcToday) {
    if (date == rememberedDate) return false;
    if (rememberedDate < 1 && date == utcToday) return false;
    // An unreadable date is treated like today: it needs a new lookup only if the entity was last
    // resolved for another day.
    return date != BadDayNumber || utcToday != rememberedDate;
}

std::string BirthdayQsoText(const std::string& baseCall, const std::string& birthDate,
                            const std::string& qsoDate) {
    const TDayNumber birth = ParseDayNumber(DatePictureLong, birthDate);
    if (birth == BadDayNumber) return std::string();
    TDayNumber qso = ParseDayNumber(DatePictureLong, qsoDate);
    // A missing or unreadable QSO date counts as today in UTC. Only day and month are compared
    // below, so a birth date of 29 February matches in leap years only.
    if (qso == BadDayNumber) qso = UtcTodayDayNumber();
    int birthDay, birthMonth, birthYear, qsoDay, qsoMonth, qsoYear;
    DecodeDayNumber(birth, birthDay, birthMonth, birthYear);
    DecodeDayNumber(qso, qsoDay, qsoMonth, qsoYear);
    if (birthDay != qsoDay || birthMonth != qsoMonth) return std::string();
    return "Happy-Birthday-QSO: " + baseCall + "(" + FormatDatePicture(DatePictureShort, birth) + ")";
}

bool GreetBirthdayQso(const std::string& baseCall, const std::string& birthDate, const std::string& qsoDate) {
    const std::string text = BirthdayQsoText(baseCall, birthDate, qsoDate);
    if (text.empty()) return false;
    PlayErrorSign(".");
    ShowInfo(text);
    return true;
}

std::string BirthDateDisplay(const std::string& listBirthDate, const std::string& listBirthYear,
                             const std::string& dataBirthDate, const std::string& dataBirthYear) {
    int day = 0, month = 0, year = 0;
    // The list's date comes first and the other source is parsed only if that fails. The birth
    // year is chosen separately, so date and year can come from different sources.
    const bool haveDate = ParseDatePicture(DatePictureLong, listBirthDate, day, month, year) ||
                          ParseDatePicture(DatePictureLong, dataBirthDate, day, month, year);
    std::string y = listBirthYear.empty() ? dataBirthYear : listBirthYear;
    // A single digit gets a leading zero, so that "5" passes the two-digit rules below.
    if (y.size() == 1) y = "0" + y;
    const bool twoDigits = y.size() == 2 && std::isdigit(static_cast<unsigned char>(y[0])) &&
                           std::isdigit(static_cast<unsigned char>(y[1]));
    if (haveDate) {
        // Without two digits of a birth year there is nothing to put in place of the stand-in year.
        if (twoDigits && year == 2019)
            year = 1900 + std::stoi(y);
        else if (twoDigits && year == 2020)
            year = 2000 + std::stoi(y);
        if (year > 2020) year -= 100;
        return FormatDMYPicture(DatePictureLong, day, month, year);
    }
    // Compared as text: "58" becomes "1958", while "07" and "19" become "2007" and "2019".
    if (y.size() == 2) return (y > "19" ? "19" : "20") + y;
    if (y.size() == 4) return y;
    return std::string();
}

// Every blank becomes a slash, leading and trailing ones included, because nothing is trimmed
// here.
std::string NormaliseEntryCall(const std::string& call) {
    std::string result = call;
    for (char& c : result) {
        if (c == '-' || c == ' ') c = '/';
        if (c == '\xD8') c = '0'; // a slashed zero is only how a zero looks on screen
    }
    return result;
}

std::string CountyForState(const std::string& state, const std::string& county) {
    if (state.empty()) return std::string();
    // Without the county file nothing can be checked, so the county is kept as typed.
    if (UsCountyFile == nullptr) return county;
    // The key is the state padded to 2 characters followed by the county padded to 9. The result
    // is in the shared DbShellStatus, which has to be read before another database call.
    UsCountyFile->ReadFind(1, PadStr(state, 2) + PadStr(county, 9));
    return DbShellStatus == 0 ? county : std::string();
}

bool ReadStationData(const std::string& stationCode, TStationData& station) {
    if (stationCode.empty() || StationFile == nullptr) return false;
    StationFile->ReadFind(1, PadStr(stationCode, 2));
    if (DbShellStatus != 0) return false;
    // Each text takes 256 bytes, a length byte and up to 255 characters, so the offsets step by
    // 256 from 7 to 775. They have to follow any change of the record.
    station.Power = RecordText(StationBuffer, 7, 255);
    station.Antenna = RecordText(StationBuffer, 263, 255);
    station.Transceiver = RecordText(StationBuffer, 519, 255);
    station.Remark = RecordText(StationBuffer, 775, 255);
    return true;
}

bool TakeDxccByHand(const std::string& dxccPrefix, TDxccFields& fields) {
    TPrefixRecord entry{};
    // The search fills a local record, and fields is written only after a hit, so a failed search
    // leaves the caller's values as they were.
    if (FindPrefixEntry(dxccPrefix, &entry) != 0) {
        PlayErrorSign("?");
        ShowInfo(LangStr("DXCC nicht in Pr\xE4"
                         "fixdatei!",
                         "DXCC not found!"));
        return false;
    }
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&entry);
    fields.CountryName = ApplyNameCase(RecordText(r, offsetof(TPrefixRecord, CountryName), 30));
    fields.CqZone = RecordText(r, offsetof(TPrefixRecord, CqZone), 2);
    fields.ItuZone = RecordText(r, offsetof(TPrefixRecord, ItuZone), 2);
    fields.Locator = RecordText(r, offsetof(TPrefixRecord, Locator), 6);
    fields.Wae = RecordText(r, offsetof(TPrefixRecord, WaePrefix), 6);
    fields.Continent = RecordText(r, offsetof(TPrefixRecord, Continent), 2);
    return true;
}
