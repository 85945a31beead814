// The rules of a general contest (every code but 0, 'W', 'X' and 'M'), rebuilt from the table
// compiled into the program whenever a log of the code is changed, started or configured: modes,
// bands and time windows, exchange parts, multipliers, duplicate rule, categories, special DOK and
// call lists, scoring switches and the outputs offered. Nothing of it is stored.
//
// The lists of the original's 1-based arrays are vectors here: element 0 is entry 1, and "entry 1
// empty" is an empty vector.
#pragma once

#include "contest/contestrec.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

// Kinds of the exchange parts 2-4.
enum : int32_t {
    ExchNone = 0,
    ExchDok = 4,
    ExchLocator = 5,
    ExchLocator6 = 6,
    ExchSerial = 7,
    ExchArea = 8,
    ExchSerialPerMode = 11,
    ExchUsState = 12,
    ExchSerialPerBand = 13,
    ExchPostcode = 15,
    ExchFreeText = 99,
};

struct TContestWindow {
    std::string Date;  // "dd.mm.yyyy"
    std::string Date2; // set by no contest
    std::string Start; // "hh:mm:ss" UTC
    std::string End;
    std::string WindowBands; // TBandCode letters
};

struct TContestCategory {
    std::string CategoryText;
    uint8_t CategoryClass = 0;
};

struct TContestDefinition {
    uint8_t TwoCallMode = 0; // listener mode: a second partner call in Mult3
    std::vector<std::string> ModeNames; // first: the mode a new QSO starts with
    std::string Bands;                  // TBandCode letters; first: the start band
    std::bitset<256> MultFlags;
    std::vector<TContestWindow> Windows;
    std::string Mult1Name, Mult2Name, Mult3Name;
    std::array<int32_t, 3> RcvdKinds{}; // parts 2, 3, 4
    std::array<int32_t, 3> SentKinds{};
    std::array<std::string, 3> SentTexts; // fixed texts of sent parts 2, 3, 4
    uint8_t DupeRule = 0; // 1 band and mode, 2 band, 3 mode (CW or not); else none
    std::vector<std::string> DokList;
    std::string DokLetters;
    std::vector<std::string> CallMultList;
    std::vector<std::string> DokMultList;
    std::string DokMultLetters;
    // The contest counts DOKs of its organisers' list, which the program does not carry: no DOK counts
    // through the empty list (its letters still do), instead of every DOK.
    uint8_t DokMultListNotCarried = 0;
    std::vector<std::string> HomeDokList;
    std::string HomeDistrictLetters;
    std::string ContestName;
    std::string EditionTitle;
    std::vector<TContestCategory> Categories;
    std::string PeriodDateFrom, PeriodDateTo, PeriodTimeFrom, PeriodTimeTo;
    int32_t LocalTimeOffset = 0; // hours from local time to UTC
    std::string NonMultDok;
    uint8_t MultsPerContest = 0;
    std::bitset<256> Outputs;
    uint8_t ScoreIsPoints = 0;
    uint8_t DokPlausibility = 0;
    uint8_t ScoreSumOfBands = 0;
    std::string ExchangeFilter;
    std::string MemberMarker;
    uint8_t AutoBandOffered = 0;
};

// The codes of the general logger, in the chooser's order of their contests.
const std::string& GeneralContestCodes();

// Fills the definition for the code from the header (Category, OwnDok, OwnPostcode, OwnLdk,
// SpecialAnswer, DateFrom, and for 'Y' the entrant group at OdxKm) and the own locator setting. Writes
// back into the header: ScoreInConfig 255 for the codes whose score lives in the configuration record,
// and Category 0 for a listener category of 'O' (after "SWL wird nicht unterstützt"). Code 'H' turns
// ProgLanguage to English.
void LoadContestDefinition(TContestDefinition& definition, ContestCode code, TContestHeaderRec& header,
                           const std::string& ownLocator);
