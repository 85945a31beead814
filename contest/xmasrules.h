// The rules of the Christmas contest (code 'X', 80 m and 40 m): duplicates by base call and band in any
// mode, the prefix and DOK of a QSO, the new-multiplier marks, the office codes of the club officials,
// one point per QSO, the score and the summary written into the header for the printouts.
//
// TXmasLogger is the engine behind the Christmas logging window: it works on the buffer of the open
// contest QSO file (ContestQsoRec()) and on ContestLogFile, and on the header buffer of
// ContestHeaderFile for the summary. Operations that search the log put the buffer back.
//
// Multipliers are per band: a distinct prefix, and a distinct DOK or office code. A QSO that is the
// first of its band with a prefix carries it in Mult1, the first with a DOK carries the DOK in Mult3.
// The marks depend on the order of saving; the renumbering replays them in date and time order.
#pragma once

#include "contest/contestrec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// 1 for 'b' (80 m), 2 for 'c' (40 m), 0 for every other band.
uint8_t XmasBandIndex(char band);
// Every QSO counts one point.
uint16_t XmasQsoPoints();
// At least two characters, "D" and then A-H or J-O.
bool IsXmasGermanCall(const std::string& call);
// The first character A-Z of the text, 0 when there is none.
char FirstCapitalLetter(const std::string& text);

// A club official's station and the code it sends in place of a DOK. The calls are personal and
// belong to the organiser's published list: empty until configured.
struct TXmasOfficialStation {
    std::string Call;
    std::string Code;
};
std::vector<TXmasOfficialStation>& XmasOfficialStations();
// The names of the office holders by code ("VO", "DVA", ...), appended to their titles where the
// office has a named holder. Configuration data, empty until configured.
std::vector<std::pair<std::string, std::string>>& XmasOfficeHolders();
// True and the office title (cut to maxLength) when the trimmed code is an office code; false and an
// empty title otherwise.
bool XmasOfficialTitle(const std::string& code, std::string& title, size_t maxLength = 255);

// The score of a log from its header summary: (multipliers 80 m + 40 m) x (points 80 m + 40 m).
int32_t XmasScore(const TContestHeaderRec& header);

// A sorted list of multiplier texts (padded to 8) with their state: 0 worked earlier, 1 new through
// the entry, 2 worked earlier and met again by the entry. At most 1000 entries are kept.
class TXmasMultList {
public:
    static constexpr size_t Capacity = 1000;
    struct TEntry {
        std::string Text;
        uint8_t State = 0;
    };
    void Clear() { Entries.clear(); }
    // Inserts at the sorted place; the last entry falls off a full list.
    void Insert(const std::string& text, uint8_t state);
    // Appends (the caller reads in key order); false when full.
    bool Append(const std::string& text);
    bool Remove(const std::string& text);
    TEntry* Find(const std::string& text);
    void ResetStates();
    size_t Size() const { return Entries.size(); }
    const std::vector<TEntry>& Items() const { return Entries; }

private:
    std::vector<TEntry> Entries;
};

class TXmasLogger {
public:
    // ---- the QSO in the buffer ----
    bool QsoComplete() const;
    // Prefix and DXCC prefix of the buffer from the prefix table; false when the call is not usable.
    bool ResolvePrefix();
    // Takes the received report and DOK of the entry into the buffer (German calls only) and
    // evaluates the entry's multipliers again.
    void ApplyReceivedDok(const std::string& rcvdRst, const std::string& rcvdDok);
    // Fills an empty received DOK of a German call from the official stations or the call data.
    void FillOfficialCode();
    // True when the log holds the buffer's base call on the buffer's band (any mode).
    bool IsDuplicate() const;

    // ---- multipliers ----
    // Marks the record's new prefix and DOK on its band against the log and updates the lists.
    void AddMultipliers(TContestQsoRec& record);
    void UndoTentativeMultipliers();
    // Rebuilds the lists of the current band; with recount also the per-band counters.
    void LoadMultipliers(bool recount);
    // Writes the summary of both bands into the header buffer.
    void RecomputeSummary();
    // Saves the QSO in the buffer as the next QSO of the log: numbers, points, marks. False when the
    // record could not be added; the buffer keeps the entry then.
    bool StoreQso();

    // Renumbers the log in date and time order, rebuilds the QSY markers and replays the marks. The
    // new log is built beside the old one and swapped in only when complete; false (after a
    // message) when the log stays as it was.
    bool RenumberLog();

    int32_t Score() const;

    // ---- state ----
    char CurrentBand = 'b';
    TXmasMultList PrefixList;
    TXmasMultList DokList;
    std::string LastPrefix; // the tentative multipliers of the entry (padded to 8), to be taken back
    std::string LastDok;
    int32_t BandMultCount = 0;           // multipliers of the current band
    std::array<int32_t, 3> SlotMults{};  // by XmasBandIndex
    std::array<int32_t, 3> SlotPoints{}; // by XmasBandIndex
    std::array<int32_t, 3> SlotQsos{};   // by XmasBandIndex
    int32_t CurrentPoints = 0;
    int32_t CurrentQsos = 0;
    int32_t NextQsoNumber = 1;
    // The prefix lookup's answer for the current entry; cleared for every new entry.
    bool PrefixResolved = false;
    // The call-name label of the window: the office title of a received office code.
    std::string CallNameLabel;

    // The progress window ("Neunummerierung", "Neuberechnung"): position, maximum; position -1 closes.
    static void (*ProgressHook)(const std::string& caption, int32_t position, int32_t maximum);

private:
    void SetBandMultCount(int32_t count);
};
