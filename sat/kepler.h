// Keplerian element import into the satellite table "QVSAT": the AMSAT verbose format (one "KEY: value"
// line per element) and the NASA two-line format (a name line and the lines "1 " and "2 ").
//
// Each set is validated; a valid set adds a new satellite or replaces the elements of a known one
// whose stored epoch is older (by the full epoch instant). Two-digit epoch years follow the two-line
// standard: 57..99 are 1957..1999, 00..56 2000..2056, here and in the orbit routines alike.
#pragma once

#include "engine/opdate.h"
#include "sat/satrec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TOpenDialog;

// The working set of one element set, texts 1..14 (index 0 unused): name, epoch, inclination, node,
// eccentricity, argument of perigee, mean anomaly, mean motion, decay, epoch revolution, ALON, ALAT,
// AA, DA.
using TKeplerElementTexts = std::array<std::string, 15>;

// The mean motions (revolutions a day) of real orbits: from far beyond the geostationary ring to the
// last revolutions before re-entry. Anything else would turn the period into absurd times.
constexpr long double MinMeanMotion = 0.01L;
constexpr long double MaxMeanMotion = 17.0L;

enum class TKeplerStoreResult { NoName, Added, Updated, Unchanged, Refused };

// What one import run did.
struct TKeplerImportCounts {
    int32_t Added = 0;
    int32_t Updated = 0;
    int32_t Unchanged = 0;
    int32_t Refused = 0;
    // Names of two-line sets whose checksum is wrong (refused, counted in Refused too).
    std::vector<std::string> ChecksumFailures;
};

// The number 1..14 of the first AMSAT key the line contains anywhere; 0 for none.
int KeplerLineKey(const std::string& line);
// The numeric text of an AMSAT line: "MEAN MOTION: 14.2" gives "14.2", "ECCENTRICITY: .0012" "0.0012".
std::string KeplerNumberText(const std::string& line);
// The calendar date of the epoch YYDDD.dddddddd; -1 when it gives no valid date (day 0).
TDayNumber KeplerEpochToDayNumber(long double epoch);
// AA and DA (degrees) from ALON and ALAT and the orbit's inclination, node and argument of perigee.
void AttitudeToCelestial(long double alon, long double alat, long double inclination, long double node,
                         long double argPerigee, long double& aa, long double& da);
// A number text as an extended value; 0 for a text that is no number.
long double KeplerTextValue(const std::string& text);

// True when the two-line element line carries no checksum in column 69 or the right one (the digits of
// columns 1..68 summed, each "-" counting 1, modulo 10).
bool TleChecksumValid(const std::string& line);

// Validates one set and adds or updates its record in the open "QVSAT"; clears the texts afterwards
// when it had a name. allowZeroRevolution: two-line sets of new launches carry revolution 0.
TKeplerStoreResult StoreKeplerSet(TKeplerElementTexts& texts, bool allowZeroRevolution = false);
// The satellite's name in a two-line set's title line, as the import stores it.
std::string TleTitleName(const std::string& titleLine);
// One NASA window of three lines; nothing when line 1 and 2 are not a set. Counts into counts.
void ParseTleSet(const std::string& l0, const std::string& l1, const std::string& l2,
                 TKeplerImportCounts& counts);

// The name to read: the file itself when it holds a CR LF, else the copy "ZLXSAT.TMP" in the data
// directory with every line ending CR LF (lines cut to 255 characters). Empty when the file cannot be
// read.
std::string NormaliseKeplerLineEnds(const std::string& fileName);

// Imports every set of the file (nasa: the two-line format) and reports the outcome to the operator:
// "Datei nicht gefunden!" when the file cannot be read, else the counts.
TKeplerImportCounts ImportKeplerFile(const std::string& fileName, bool nasa);
// The text of the closing box for these counts.
std::string KeplerImportReport(const TKeplerImportCounts& counts);

// Elements age: after this many days past their epoch the displays ask for new ones.
constexpr int KeplerMaxAgeDays = 30;
enum class TKeplerAge { Current, Missing, Old };
// Missing: no mean motion (a supplied record the import has not filled yet); Old: the epoch lies more
// than KeplerMaxAgeDays before today or gives no date. The Moon needs no elements.
TKeplerAge SatKeplerAge(const TSatelliteRec& rec, TDayNumber today);
// The satellite windows' hint over these records, or "" when every satellite has current elements.
std::string KeplerTableHint(const std::vector<TSatelliteRec>& records, TDayNumber today);
// The hint for one satellite, or "".
std::string KeplerSatelliteHint(const TSatelliteRec& rec, TDayNumber today);

// Shows the open dialog; true when a file was chosen and it exists.
bool AskKeplerFileName(TOpenDialog& dialog);
// Asks for the file and imports it. False when no file was chosen.
bool ImportKeplerWithDialog(TOpenDialog& dialog, bool nasa);
