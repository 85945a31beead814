// The rules of the WAG contest ("Worked All Germany", code 'W'): exchange texts, the district a QSO
// counts for, call plausibility, the partner's DXCC/WAE prefix, QSO points, multipliers, duplicates
// and the claimed score; and the score board that the WAG logging window keeps while the operator
// logs (multiplier table of the current band, pending multiplier, counters per band slot).
//
// Entrant kinds (header EntrantKind): 'D' German entrant, works anyone, multipliers are DXCC/WAE
// prefixes; 'A' foreign entrant, works German stations, multipliers are DOK district letters;
// 'E' listener, logs heard German stations (Call) and their partners (Mult3), district letters.
//
// Band slots: 80, 40, 20, 15, 10 m are the band codes 'b', 'c', 'e', 'g', 'i', slots 1-5. A band
// outside them has slot 0, which the board keeps as a sink that no total reads.
#pragma once

#include "contest/contestrec.h"

#include <array>
#include <cstdint>
#include <string>

constexpr char WagGermanEntrant = 'D';
constexpr char WagForeignEntrant = 'A';
constexpr char WagListener = 'E';
constexpr int WagDxccCells = 99;
constexpr int WagDistrictCells = 26;
// The five WAG bands in slot order.
constexpr char WagBands[5] = {'b', 'c', 'e', 'g', 'i'};

// 1-5 for the WAG bands, 0 for any other band code.
uint8_t WagBandIndex(char band);
// First character 'A'..'Z' of the text, 0 when none.
char FirstUpperLetter(const std::string& text);
// 'D' followed by A-H or J-N (DI and DO-DZ are not German calls in this sense).
bool IsWagGermanCall(const std::string& call);
// The test a foreign entrant's or listener's partner call must pass: it begins with 'D' and, from
// two characters on, its second is A-H or J-N.
bool WagPartnerCallValid(const std::string& call);
// 0 plausible, 1 too short, 2 malformed.
uint8_t WagCallsignFault(const std::string& call);
// A German entrant's multiplier key of a DXCC prefix, padded or cut to 4 ("GM" and "GM/SC" give
// "GMsc").
std::string WagMultKey(const std::string& dxccPrefix);
// Points of the QSO for the entrant kind.
uint8_t WagQsoPoints(const TContestQsoRec& qso, char kind);
// The same for the current contest QSO (buffer of ContestLogFile).
uint8_t WagQsoPoints(char kind);
// A serial number through "#@@@": at least three digits, a leading blank below 1000.
std::string WagSerialText(int32_t serial);
// A German entrant's received part as stored: one character gets "00" in front, two "0".
std::string WagStoredReceivedPart(const std::string& part);
// An exchange text: the report padded to 3, then the part, cut to 9.
std::string WagExchangeText(const std::string& report, const std::string& part);
// "599" in CW, "59 " otherwise.
std::string WagDefaultReport(const std::string& mode);
// The report as it stands after its field was left: SSB makes the third character a blank, a CW
// report of two characters gets "9".
std::string WagCompleteReport(const std::string& report, const std::string& mode);
// The sent exchange part of a new QSO: the own DOK of a German entrant, else the serial text.
std::string WagSentPart(char kind, const std::string& ownDok, int32_t serial);
// SentRstNr and RcvdRstNr of a QSO as saved: report padded to 3 + part, cut to 9; a German entrant's
// received part completed by WagStoredReceivedPart; a listener has no received text.
void WagStoreExchanges(TContestQsoRec& qso, char kind, const std::string& sentReport,
                       const std::string& sentPart, const std::string& rcvdReport,
                       const std::string& rcvdPart);

// Resolves the partner of a German entrant (header EntrantKind 'D') and sets the QSO's Prefix,
// DxccPrefix, WagFlag and Points. Other kinds: only Points. False when the QSO may not stand (no
// prefix record with force set, for a call of more than 2 characters). Opens the prefix table itself.
bool WagResolvePrefix(TContestQsoRec& qso, char entrantKind, bool force);
// The same on the current contest QSO under the header in ContestHeaderRec().
bool WagResolvePrefix(bool force);

// True when the log (ContestLogFile, open) holds a QSO with the band, home call and mode; the record
// buffer is kept.
bool WagIsDuplicate(char band, const std::string& call, const std::string& mode);

// The claimed score: the multipliers of the five slots summed, times their points summed.
int64_t WagClaimedScore(const std::array<int32_t, 6>& slotPoints, const std::array<int32_t, 6>& slotMults);

// Messages in the program language.
std::string WagPrefixUnknownText();
std::string WagInvalidCallText();
std::string WagDuplicateText();

// How a multiplier cell is shown.
enum class TWagCellLook : uint8_t {
    Grey,   // at rest
    New,    // the multiplier the entry brings (red)
    Worked, // already worked on this band (bold, underlined, green)
};

// The score board of an open WAG log: what the logging window keeps and the rules work on.
class TWagScoreBoard {
public:
    char EntrantKind = WagGermanEntrant;
    char CurrentBand = 'b';
    std::string CurrentMode = "CW";

    // German entrant: DXCC table, 4-character cells, " ." empty. Others: district table, '.' empty.
    std::array<std::string, WagDxccCells> DxccCells;
    std::array<TWagCellLook, WagDxccCells> DxccLook{};
    std::array<char, WagDistrictCells> DistrictCells{};
    std::array<TWagCellLook, WagDistrictCells> DistrictLook{};

    // The multiplier the QSO under entry added (4 characters or one letter; empty when none).
    std::string PendingMult;
    // The second-district letter of each band slot (blank when none).
    std::array<char, 6> District2Letters{};

    // Counters of the current band.
    int32_t BandPoints = 0;
    int32_t BandMults = 0;
    int32_t BandQsos = 0;
    // QSOs of the log plus 1.
    int32_t NextQsoNumber = 1;
    // The band of the last entry of the log after a recount (a QSY entry's new band); 0 when empty.
    char LastLogBand = 0;
    // Per band slot 1-5; slot 0 takes what belongs to no WAG band.
    std::array<int32_t, 6> SlotPoints{};
    std::array<int32_t, 6> SlotQsos{};
    std::array<int32_t, 6> SlotMults{};

    TWagScoreBoard();

    bool German() const { return EntrantKind == WagGermanEntrant; }
    // The second-district letter of the current band.
    char& CurrentDistrict2();
    // Both tables empty and grey, no pending multiplier, no second-district letters.
    void ClearTables();

    // Decides whether the record brings a new multiplier on its band, sets its Mult1 and updates
    // the table and the counters; with colour set the cells are coloured. The log is searched, the
    // record buffer of ContestLogFile is kept.
    void RegisterMultiplier(TContestQsoRec& record, bool colour);
    // Takes the pending multiplier back out of the table and the counters.
    void UndoPendingMultiplier();
    // Rebuilds District, Dok, DokTail (and the foreign entrant's RcvdRstNr, the listener's SentRstNr)
    // of the current QSO from the typed reports and parts, and re-registers its multiplier.
    void DistrictFromExchange(const std::string& sentReport, const std::string& sentPart,
                              const std::string& rcvdReport, const std::string& rcvdPart);
    // The claimed score of the slots.
    int64_t ClaimedScore() const { return WagClaimedScore(SlotPoints, SlotMults); }

    // ---- log-wide (wagrecount.cpp) ----
    // The multiplier table of the current band from the log; with recount all counters as well.
    void RebuildTotals(bool recount);
    // Rewrites the log in date and time order: Serial 1..n, QSY entries where the band changes,
    // fresh band serials and multiplier marks. The old log stays in place until the new one is
    // complete. The board's tables and counters are kept. False (after a message) when it failed.
    bool RenumberLog();
    // BandQsos, BandMults and BandPoints of the header from the log and the slots' points.
    void StoreTotalsInHeader(TContestHeaderRec& header);

    // Progress of the renumbering and recount: position and maximum; maximum -1 closes the display;
    // the caption is given with position 0 of a new run.
    static inline void (*ProgressHook)(const std::string& caption, int32_t position,
                                       int32_t maximum) = nullptr;

private:
    void InsertDxcc(const std::string& key, bool colour);
    void InsertDistrict(char letter, bool colour);
    void CountNewMultiplier();
    int32_t CountBandTotals(char band, int32_t& qsos);
    int32_t CountBandMultipliers(char band);
    char FindDistrict2(char band);
};
