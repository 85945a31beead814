// The points of one QSO of a general contest, by the log's contest code, and the small call and
// exchange tests that the entry check and the duplicate check use.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestrec.h"

#include <cstdint>
#include <string>
#include <vector>

// The points of the QSO in the buffer of ContestLogFile under the header in ContestHeaderRec():
// never negative; codes without a rule of their own give 2. 64 bits: a stored distance of any size
// times the band's factor is still the right number. The rules that look at other QSOs of the
// log (first own-DOK QSO of codes 'K' and 'R', new-square bonus of 'N') restore the record buffer and
// the position of the log before they return.
int64_t StdContestQsoPoints(const TContestDefinition& definition);
// The same for a given QSO and header; the log (ContestLogFile, may be closed) is searched for the
// rules that look at other QSOs, and its buffer restored.
int64_t ContestQsoPoints(const TContestDefinition& definition, const TContestHeaderRec& header,
                         const TContestQsoRec& qso);
// The points as the 16-bit Points field keeps them (above 65535: 65535).
uint16_t ContestPointsField(int64_t points);

bool IsGermanCall(const std::string& call);
bool IsGermanClubCall(const std::string& call);
bool IsValidDok(const std::string& dok);
bool IsValidHolylandArea(const std::string& area);
// IsValidHolylandArea for the code 'H' of the header in ContestHeaderRec(), else IsValidDok.
bool IsValidDokOrArea(const std::string& text);
bool IsValidDokOrArea(const std::string& text, ContestCode code);
// The text when it is the postal code of one of the 50 US states or "DC", else empty.
std::string UsStateOrEmpty(const std::string& text);
// 0 a plausible call; 1 too short (or empty); 2 implausible.
int CallsignFault(const std::string& call);
// Great-circle distance from OwnLocator to the locator, km rounded; 0 when either is invalid.
int32_t ContestDistanceKm(const std::string& locator);

// The club stations that score extra points, by contest code: 'A' the telegraphy clubs, 'L' the
// Ruhr clubs, 'Y' the VFDB clubs, '2' and '3' the organiser of Westfalen Nord. The calls are the
// organisers' published data and change with their rules: empty until configured, when no station
// scores extra. A match compares the whole call.
std::vector<std::string>& ContestSpecialStations(ContestCode code);
