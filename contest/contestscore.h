// Score of a general contest log: the running totals per band (QSOs, QSO points, multipliers), the
// claimed score made from them, the texts of the score labels, and the stored score that the
// recalculation writes into the contest header or configuration record.
//
// One score function (ContestClaimedScore) serves the logging window's footer, the STF ClaimedScore
// and the cover sheet, so that they can never disagree.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestrec.h"

#include <array>
#include <cstdint>
#include <string>

// Per band code 1..255. PointsByBand[0] holds the number of QSOs on the current band (the window's
// use); the score functions never read element 0. Points in 64 bits: a band's points may pass what
// the log's 32-bit fields can keep, and must then be reported, not wrapped.
struct TContestTotals {
    std::array<int64_t, 256> PointsByBand{};
    std::array<int32_t, 256> QsoCountByBand{};
    // Per-contest mode keeps the contest's multipliers in element 1.
    std::array<int32_t, 256> MultsByBand{};
};

struct TContestScore {
    int32_t Qsos = 0;    // Q: sum of QsoCountByBand 1..255
    int32_t Mults = 0;   // M: sum of MultsByBand 1..255
    int64_t Points = 0;  // P: sum of PointsByBand 1..255
    int64_t Claimed = 0; // S
    // False when a count, a band's points or a sum passes the 32-bit range of the log's fields, or a
    // count is negative (damaged or foreign counters); Q and M are then held at the range's ends.
    bool Possible = true;
};

// True when the definition has any multiplier (a non-empty multiplier set).
bool ContestHasMultipliers(const TContestDefinition& definition);

// Q, M, P and the claimed score S: S = P without multipliers or with ScoreIsPoints; with
// ScoreSumOfBands the sum over the bands of (M < 1 ? P : M x P); else P x M.
TContestScore ContestClaimedScore(const TContestDefinition& definition, const TContestTotals& totals);

// The totals of the log in ContestLogFile (open), recounted from the records: points by the point
// rules (ContestQsoPoints, recomputed, not the stored Points), QSOs per band, multipliers per band
// (per contest: element 1) by CountBandMultiplierSlots. header is the log's header. QSY markers
// never count. The record buffer of the log is restored.
TContestTotals ComputeContestTotals(const TContestDefinition& definition, const TContestHeaderRec& header);

// The claimed score of the open log: ContestClaimedScore of ComputeContestTotals.
TContestScore ComputeContestScore(const TContestDefinition& definition, const TContestHeaderRec& header);

// The distinct multipliers of one band (per-contest mode: of the contest) of the open log, bonuses
// included, without any table limit. The "04LHW" bonus of code 'O' is returned in
// contestBonus, which the caller adds to element 1.
int32_t CountBandMultiplierSlots(const TContestDefinition& definition, const TContestHeaderRec& header,
                                 char band, int32_t& contestBonus);

// What CountBandMultipliers counts for one band (or the contest): QSOs, distinct multipliers (with
// bonuses) and the counts per multiplier name 1..3. 32-bit counters: 255 multipliers and more fit.
struct TBandMultCount {
    int32_t Qsos = 0;
    int32_t Mults = 0;
    std::array<int32_t, 3> NameCounts{};
};
// band 0 with perContest: the whole contest. Advances ContestRecalcProgressHook every 10 records.
TBandMultCount CountBandMultipliers(const TContestDefinition& definition, const TContestHeaderRec& header,
                                    char band, bool perContest);

// Writes the stored score of the open log into the header or, with the header's ScoreInConfig, into
// the configuration record, from the points of totals and a fresh count of QSOs and multipliers. The
// caller rewrites the records. Counts above 65535 are stored as 65535 in the Word fields; a band's
// points beyond the 32-bit field are stored as its lowest value, which the stored sums then report as
// impossible instead of passing on a wrong score.
void RecalculateScore(const TContestDefinition& definition, const TContestTotals& totals,
                      TContestHeaderRec& header, TContestConfigRec& config);
// The progress window of the recalculation ("Neuberechnung"): called with (position, maximum 500);
// nullptr until the windows install it.
extern void (*ContestRecalcProgressHook)(int32_t position, int32_t maximum); // position -1: close

// ---- label texts of the score table ----

struct TScoreTableTexts {
    std::string QsoText;    // Q + " QSO"
    std::string MultText;   // M + " Multi x" / " PLZ" / " Multi" / " Prefixe"; empty without multipliers
    std::string PointsText; // P + " Punkte =" / " Punkte"; empty without multipliers
    bool PointsVisible = true;
    std::string ScoreText; // S (#########) + " Pkt."
    bool ScoreVisible = true;
    bool FirstBandMultZero = false; // code 'P' with name 1 "PLZ": the first band's multiplier shows "    0"
};
TScoreTableTexts ScoreTableTexts(const TContestDefinition& definition, ContestCode code,
                                 const TContestScore& score);

// The captions of the single score labels of the current band.
std::string ScorePointsCaption(char band); // "Punkte " + band text
std::string ScoreMultCaption(const TContestDefinition& definition, ContestCode code,
                             char band); // "Multi "...
std::string ScoreQsoCaption(char band);  // "QSO " + band text
