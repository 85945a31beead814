// Bands and mode classes: the one-character band code of a frequency and the one-letter mode class
// of a mode text, with every conversion between frequencies, band texts, codes, mode texts and the
// two mode-group digits. Pure functions; the mode conversion also reads ModeSpellings (the user's
// further spellings per class, core/settings.h).
//
// Band codes: 'a' 160 m .. 'q' 3 cm in order of frequency, then 'r' 2189 m, 's' 1.2 cm, 't' 4 m;
// '0' all bands; ' ' a frequency outside every band; the character 0 an unknown band text.
// Mode classes: 'a' CW, 'b' SSB, 'c' AM, 'd' FM, 'e' RTTY, 'f' AMTOR, 'g' PACTOR, 'h' FAX, 'i' ATV,
// 'j' SSTV, 'k' SAT, 'l' PSK31, 'm' PKT, ' ' anything else.
// Frequencies are MHz. Ranges exclude their lower edge and include the upper one; 40 m reaches
// 7.3 MHz, 80 m 4.0 MHz and 2 m 148 MHz, and 4 m is 70 to 70.5 MHz, as the band plans of today have it.
// The band of a logged QSO (the Log variants) also takes the ranges of the ADIF band list where they
// reach further: 160 m from 1.8 MHz, 4 m to 71 MHz, 70 cm 420-450, 13 cm from 2300, 9 cm 3300-3500 and
// 6 cm to 5925 MHz.
#pragma once

#include <string>

using TBandCode = char;
using TModeClass = char;

// Formats x and y with intDigits zero-filled integer places and decimals zero-filled decimal places
// and compares the texts: '=' equal, '!' different, '<' x sorts before y, '>' after; other
// operators give false.
bool CompareFormattedReals(int intDigits, int decimals, char op, double x, double y);

// The band in metres (0.7 for 70 cm and so on) of a frequency, 0 when it lies in no band.
double FrequencyToBandMetres(double mhz);
double LogFrequencyToBandMetres(double mhz);
TBandCode FrequencyToBandCode(double mhz);
TBandCode LogFrequencyToBandCode(double mhz);

// removeBlanks deletes every blank from the result.
std::string BandMetresToText(bool removeBlanks, double metres);
// Five characters, right-aligned (" 80 m", " 70cm"); five blanks outside every band and for 4 m.
std::string BandTextOfFrequencyPadded(bool removeBlanks, double mhz);
// "all" for '0', "???" for an unknown code.
std::string BandCodeToText(TBandCode code, bool removeBlanks);
TBandCode BandTextToBandCode(const std::string& text);
// ADIF names two bands otherwise than the band table: "2190m" for 2189 m and "1.25cm" for 1.2 cm.
// The ADIF band name of a band text (blanks removed); the band code of an ADIF band name, 0 for a band
// the table lacks ("60m", "630m").
std::string BandTextToAdifBand(const std::string& text);
TBandCode AdifBandToBandCode(const std::string& adifBand);
// The default frequency of a band text, 0 when unknown. A bare "6" is 6 cm here.
double FrequencyOfBandText(const std::string& text);
// The text that fills a missing frequency from a band ("  7,000"), empty when unknown.
std::string BandTextToFrequencyText(const std::string& text);
// The most decimals a stored or exported frequency keeps (a millihertz of a 10 GHz frequency still
// lies within a double's precision).
constexpr int MaxFrequencyDecimals = 9;
// The decimals a frequency text is written with, trailing zeros not counted (".1357" 4, "14.0250" 3).
int FrequencyTextDecimals(const std::string& text);
// A frequency text that starts at its decimal point (".1357", as ADIF allows) with a zero before it;
// any other text unchanged.
std::string FrequencyTextWithLeadingZero(const std::string& text);

// The frequency of a typed band in metres (centimetres for the microwave bands), 0 when none.
double BandMetresToFrequency(double value);
// A typed frequency field: a band number becomes its frequency, a value in kHz within a band MHz;
// anything else stays. thirtyMetres makes 10 the 30 m band.
double FrequencyOfInput(bool thirtyMetres, double value);

TModeClass ModeToModeClass(const std::string& mode);
TModeClass LogModeToModeClass(const std::string& mode);
std::string ModeClassToText(TModeClass modeClass);
// '1' phone, '2' CW, '3' digital, '4' FM or satellite, '9' anything else.
char ModeClassToStatGroup(const std::string& mode, bool flag);
char ModeClassToAwardGroup(const std::string& mode, bool flag);
// Whether two mode texts name the same mode (an empty second one matches everything).
bool ModesMatch(const std::string& first, const std::string& second);

// The key rules of the earlier product's 98 format: 160 m starts above 1.814, no 2189 m and 1.2 cm.
TBandCode Zlx98FrequencyToBandCode(double mhz);
TModeClass Zlx98ModeClass(const std::string& mode);
// The key rules of the earlier product's 99 and 2000 formats: 2 m ends at 146 MHz, no frequency gives 4 m.
TBandCode Zlx2000FrequencyToBandCode(double mhz);
