// The checks the QSO entry window runs when the operator leaves an entry field other than the
// callsign: the mode from a report or from the band plan, the frequency and its out-of-band warning,
// the locator correction, the end time from the QSO duration, the date change that resolves the
// entity again, and the birthday greeting and birth-date display of the call's data.
//
// Plain functions on the field texts: the window reads its controls and logbook options, calls
// these and writes the results back. Texts are Windows-1252 bytes. Only the frequency warning and
// the birthday greeting show a box (through ShowInfo); both play their Morse sign first when
// CwToneOption is on.
#pragma once

#include <string>

#include "datafiles/bands.h"
#include "engine/opdate.h"

// The mode class a frequency has in the band plan of its band: 'e' digital ("RTTY"), 'b' SSB, and
// 'a' CW for a frequency in no range of the band; ' ' (no mode) for a band letter without a plan
// (only 160 m to 10 m have one).
TModeClass ModeClassFromBandPlan(TBandCode band, double mhz);
// The mode text of the band plan for a frequency ("CW", "SSB", "RTTY"), empty outside 160 m..10 m.
std::string ModeFromBandPlan(double mhz);

// Leaving a report field: the mode to keep. A set mode stays; an empty mode becomes "CW" for a
// three-character report and "SSB" for a two-character one when twoCharsMeanSsb.
std::string ModeFromReport(const std::string& mode, const std::string& report, bool twoCharsMeanSsb);

// Leaving a locator field: cut to 6 characters, a digit '0' where a letter belongs (positions 1, 2,
// 5, 6) becomes 'O' and a letter 'O' where a digit belongs (3, 4) becomes '0'.
std::string CorrectLocator(const std::string& locator);

// A time of day moved by hours and minutes, wrapping at midnight; negative hours subtract hours and
// minutes instead.
TTimeOfDay AddHoursMinutes(TTimeOfDay time, int hours, int minutes);

// Leaving the start time ("hh:mm"): the end time "hh:mm" when a QSO duration of 1 to 98 minutes is
// set, the start is after 00:00:00, the entry is new and the net list is not being logged; else
// empty (the end time is then left alone).
std::string EndTimeFromStart(const std::string& startTime, int durationMinutes, bool updateMode,
                             bool netListMode);

// Leaving a frequency field whose text is the frequency in MHz (either decimal separator).
// Returns false and changes nothing for 0 (or no number). Otherwise a band number typed in metres
// becomes that band's frequency and frequency is set to it (RealToStr). Inside an amateur band, an
// empty mode becomes the band plan's mode when mode is given and setModeFromPlan (the caller folds
// in the logbook option and that the entry is new). Outside every band, with inputChecks, the
// warning "Frequenz außerhalb Radioamateurband" is shown; the frequency is kept.
// The receive frequency passes no mode (nullptr).
bool CheckFrequencyExit(std::string& frequency, std::string* mode, bool setModeFromPlan, bool inputChecks);

// The band text of a frequency for the band field of the layout with a band list ("20 m"), empty
// outside every band.
std::string BandTextOfEntryFrequency(double mhz);
// Leaving the band field of that layout: the frequency text to keep, which becomes the band text's
// own frequency when the frequency lies in another band. A band text the program does not know
// leaves the frequency as it is.
std::string FrequencyForBandText(const std::string& frequency, const std::string& bandText);
// Whether the band field's text names a band with a frequency.
bool BandTextKnown(const std::string& bandText);
// Whether a completed date text ("dd.mm.yyyy") is a date; an empty field (blanks and dots) is.
bool EntryDateValid(const std::string& completedDate);

// Leaving the date field: whether the entity is to be resolved again for the QSO date. Not when the
// date is the one last resolved, nor for today's date before any was resolved (remembered below 1);
// otherwise when the date is valid or today differs from the remembered date.
bool DateChangeNeedsLookup(TDayNumber date, TDayNumber rememberedDate, TDayNumber utcToday);

// The birthday greeting "Happy-Birthday-QSO: <base call>(dd.mm.yy)" when the birth date
// ("dd.mm.yyyy") falls on the day and month of the QSO date ("dd.mm.yyyy", today's UTC date when
// not valid); empty otherwise, also for a birth date that is not valid. 29 February is greeted only
// on a 29 February.
std::string BirthdayQsoText(const std::string& baseCall, const std::string& birthDate,
                            const std::string& qsoDate);
// Shows that greeting (the Morse "." first with CwToneOption); false when there is none.
bool GreetBirthdayQso(const std::string& baseCall, const std::string& birthDate, const std::string& qsoDate);

// The birth date shown for a call ("dd.mm.yyyy", "yyyy" or empty) from the call list's birth date and
// birth year and, where those are missing, the call background data's. A stored date of 2019 or 2020
// carries no year of its own: the birth year's century and digits take its place. A lone two-digit
// birth year above 19 is a 1900s year, 00 to 19 a 2000s year.
std::string BirthDateDisplay(const std::string& listBirthDate, const std::string& listBirthYear,
                             const std::string& dataBirthDate, const std::string& dataBirthYear);

// Leaving the US state field: the county to keep. It stays when the county file ("QVCTY", open) holds
// it for the state, and is emptied for an empty state or a county the file does not know there.
// With the county file closed the county is left as it is.
std::string CountyForState(const std::string& state, const std::string& county);

// A station of the station list ("QV3STN") as the entry takes it over.
struct TStationData {
    std::string Transceiver;
    std::string Antenna;
    std::string Power;
    std::string Remark;
};
// Leaving the station field: the station of that code; false (nothing read) for an empty code, an
// unknown one or a closed station list.
bool ReadStationData(const std::string& stationCode, TStationData& station);

// The entity data a DXCC prefix typed or picked by hand puts into the entry.
struct TDxccFields {
    std::string CountryName; // in the configured name case
    std::string CqZone;
    std::string ItuZone;
    std::string Locator;
    std::string Wae;
    std::string Continent;
};
// Leaving the DXCC field: the entity's entry in the prefix tables (own exceptions, special list, then
// the table; it becomes the current prefix record) fills fields. When no table knows the prefix:
// false, the Morse "?" with CwToneOption and "DXCC nicht in Präfixdatei!" ("DXCC not found!").
bool TakeDxccByHand(const std::string& dxccPrefix, TDxccFields& fields);

// The callsign as stored from the entry: every '-' and blank becomes '/', a slashed zero (216) '0'.
std::string NormaliseEntryCall(const std::string& call);
