// Field values of the older, imported and foreign logbook layouts: the field spec that every reader
// of such a layout applies to a value (cut, pick, mask, band, distance, number picture) and the
// number formatting of numeric columns. Texts are Windows-1252 bytes.
#pragma once

#include <string>

// A field spec as the readers of the non-own layouts apply it to a value read from a record:
//   ""            the value trimmed of blanks and tabs
//   "BAND"        the band text of the value read as MHz
//   "QRB<loc>"    the distance in km from the 6-character locator <loc> to the value (a locator)
//   "-n"          from character n on;  "a-n" the first n characters;  "-n-" the n-th character
//   with blanks   a mask: a blank inserts a blank, any other character takes the next one
//   "9", ",", "." only: the value as a number through that picture ('9' a digit place)
//   "hhmm"        the first ':' removed, then cut to 4
//   anything else the first (length of the spec) characters
std::string ApplyFieldSpec(const std::string& value, const std::string& spec);

// A number of a numeric column: through the mask while the spec is empty, the band text for "BAND",
// otherwise through the spec as the mask, where every '9' becomes '#' (in the caller's spec too, for
// the rest of its read). formatName is the current project's format name; a frequency (position 4)
// of the own formats asked for with "9999999.9999" gets FrequencyDecimals decimals instead.
std::string FormatFieldNumber(const std::string& mask, long double value, std::string& spec, int position,
                              const std::string& formatName);

// The great-circle distance between two locators for the "QRB" spec; the locator arithmetic lives
// above this layer and installs itself here (the program and the tests do). Without it the
// distance cannot be computed and the spec gives the empty text.
using TQrbDistanceFunction = bool (*)(const std::string& fromLocator, const std::string& toLocator,
                                      double& distanceKm);
extern TQrbDistanceFunction QrbDistanceHook;
