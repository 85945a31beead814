// Multipliers of the general contest logger: which QSO brings a multiplier of which kind (DXCC or
// prefix, US state, postcode area, DOK or area, locator square, call), the sorted tables of the
// current band (or the contest) with the pending values of the QSO under entry, the contest-specific
// bonuses, and the distinct counts from the log that the totals and the recalculation use.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestrec.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Elements of TContestDefinition::MultFlags.
enum : size_t {
    MfPrefix = 1,
    MfDxcc = 2,
    MfDxccDl = 3,
    MfDok = 4,
    MfLocator = 5,
    MfLocatorOther = 6,
    MfArea = 8,
    MfDxccEuOnly = 9,
    MfCall = 10,
    MfUsState = 12,
    MfWae = 14,
    MfPostcode = 15,
};

// Table order; also the order the pending values are taken back in is DXCC, DOK, locator, call,
// US state, postcode.
enum TMultKind : int { MkDxcc, MkDok, MkLoc, MkCall, MkState, MkPlz, MkKindCount };

bool IsDokMultiplier(const TContestDefinition& definition, const std::string& dok);
// Only a call of the definition's list; an empty list has none.
bool IsCallMultiplier(const TContestDefinition& definition, const std::string& call);
// Code 'U': a special DOK (first character "U", or "Z16", "Z44", "Z64", "Z76", "BBT", "DB0"; "DVU" only
// with withDvu).
bool IsSpecialDokU(const std::string& dok, bool withDvu);
// The extra count of a new DOK under the code's rules (0 for most codes); may be negative for 'U'.
int32_t NewDokBonus(ContestCode code, bool specialAnswer, const std::string& dok, bool withDvu);
// The extra count of a new locator square: 'Y' 4, '2' 2, else 0.
int32_t NewSquareMultBonus(ContestCode code);
// Whether a multiplier name (Mult1Name..Mult3Name) names the kind.
bool MultNameIsKind(const std::string& name, TMultKind kind);
// The exchange filter: true when the definition has none or the received exchange contains it.
bool PassesExchangeFilter(const TContestDefinition& definition, const TContestQsoRec& qso);

struct TMultEntry {
    std::string Value;
    uint8_t State = 0; // 0 worked before, 1 new with the QSO under entry, 2 worked again by it
};

// Sorted by byte order; at most 500 entries (a value above all of a full table is not stored).
class TMultTable {
public:
    static constexpr size_t Capacity = 500;
    std::vector<TMultEntry> Entries;

    void Insert(const std::string& value, uint8_t state);
    // Removes the first entry equal to the value; false when none.
    bool Remove(const std::string& value);
    int Find(const std::string& value) const;
    void ClearStates();
};

struct TMultPanelItem {
    std::string Value;
    uint8_t State = 0;
};

// The tables, pending values and the count of the window. Searches go to ContestLogFile, whose buffer
// the callers restore (they pass copies).
class TContestMults {
public:
    TContestMults(const TContestDefinition& definition, const TContestHeaderRec& header,
                  std::array<int32_t, 256>& multsByBand);

    // Fills the multiplier slots of the QSO and updates the tables, pending values and counts.
    // forEntry: the QSO under entry (code 'Z' rule and the "DVU" special apply).
    void Determine(TContestQsoRec& qso, bool forEntry = true);
    void UndoPending();
    // After a save: the pending values stay in the tables as worked.
    void Commit();
    // The tables from the log: of band, or of the whole contest in per-contest mode (US state and call
    // always of band); MultCount from all distinct values plus bonuses. Drops the pending values.
    void Rebuild(char band);
    void ClearTables();
    // The merged sorted sequence of the six tables (ties in the order DXCC, locator, call, US state,
    // postcode, DOK), at most maxItems.
    std::vector<TMultPanelItem> PanelItems(size_t maxItems = 112) const;

    std::array<TMultTable, MkKindCount> Tables;
    std::array<std::string, MkKindCount> Pending;
    // What each pending value added to MultCount (bonus included), so that the undo takes back exactly
    // that much.
    std::array<int32_t, MkKindCount> PendingAdded{};
    int32_t MultCount = 0;
    char CurrentBand = 0;

private:
    void StoreCount(bool stateKind);
    void SetSlots(TContestQsoRec& qso, TMultKind kind, const std::string& value);
    void MarkWorked(TMultKind kind, const std::string& tableValue);
    void AddNew(TMultKind kind, const std::string& tableValue, int32_t amount);
    bool PerContest() const { return Definition.MultsPerContest != 0; }

    const TContestDefinition& Definition;
    const TContestHeaderRec& Header;
    std::array<int32_t, 256>& MultsByBand;
};

// Distinct multiplier values in the open log: of one band, or of the whole contest with perContest
// (the call and US-state kinds always of the band). Per value the number of eligible records, for the
// kinds the definition has. QSY markers never count. withMult1Plz: a postcode counts only on a QSO
// whose Mult1 holds it (the recalculation's rule). The log's record buffer is restored.
struct TMultCollection {
    std::array<std::map<std::string, int32_t>, MkKindCount> Values;
    int32_t Qsos = 0; // QSOs walked (of the band, or of the contest)
};
TMultCollection CollectMultipliers(const TContestDefinition& definition, char band, bool perContest,
                                   bool withMult1Plz = false);
// The table form of a value of the kind (DXCC and DOK padded to 8, locator 4 characters, call the
// first 8 of the call padded to 14, state and postcode padded to 2).
std::string MultTableValue(TMultKind kind, const std::string& value);
