// The DXCC award file of the current logbook ("DXCC" + four-digit logbook number, TDxccAwardRecord,
// opened through the catalogue): its set-up flags in the project record, the award rebuild that
// walks the logbook once per enabled category and lets the operator pick the QSO that credits each
// entity, the running numbers, the entry states and the summary file DXAWTMP.
#pragma once

#include "datafiles/records.h"
#include "engine/opdate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// ---- set-up (project record bytes 4829..4834, print kind at 4835) ----
constexpr int DxccAwardSetupOffset = 4829;
constexpr int DxccAwardPrintKindOffset = 4835;
struct TDxccAwardSetupFlags {
    std::array<uint8_t, 6> Bytes{};
    bool Bit(int byteOffset, int bit) const {
        return (Bytes[static_cast<size_t>(byteOffset - 4829)] >> bit) & 1;
    }
    void SetBit(int byteOffset, int bit, bool on);
};
TDxccAwardSetupFlags ReadDxccAwardSetup();
// Stores the flags in the current project record and rewrites it.
void WriteDxccAwardSetup(const TDxccAwardSetupFlags& flags);

// ---- categories ----
using TDxccAwardCategory = int;
constexpr TDxccAwardCategory AwardSplit = 0;
constexpr TDxccAwardCategory AwardMixed = 11;
constexpr TDxccAwardCategory Award5BMixed = 12;
// "Überprüfe Daten (160 m DXCC)..." / "Check data (160 m DXCC)...", chosen by the language.
std::string DxccAwardStatusText(TDxccAwardCategory category);
// The categories whose pass runs, in the order they run.
std::vector<TDxccAwardCategory> DxccAwardPasses(const TDxccAwardSetupFlags& flags);

bool SplitBandEnabled(const TDxccAwardSetupFlags& flags, char band);
bool SplitModeEnabled(const TDxccAwardSetupFlags& flags, char group);
// A band-type and a mode-type category are both enabled: their combinations go through the split pass.
bool AwardSplitForced(const TDxccAwardSetupFlags& flags);
bool QsoQualifiesForAwardCategory(const TDxccAwardSetupFlags& flags, TDxccAwardCategory category, char band,
                                  char group);
// Searches the open award file for an entry covering the QSO's scope in the category.
bool AwardEntryExists(TDxccAwardCategory category, const std::string& dxcc, char band, char group);
// The choice list kind of the category: 8 (entity, band, mode group), 9 (band), 10 (entity), 11 (mode).
int AwardChoiceListKind(TDxccAwardCategory category);

// ---- the choice list's scope ----
// "PHONE", "CW", "RTTY", "SAT", else "MIXED".
std::string AwardModeGroupText(char group);
struct TAwardChoiceScope {
    std::string KeyPrefix; // DXCC padded to 6 + "J" (+ band) (+ group)
    uint32_t SortChoice = 0;
    std::string Caption;
};
// The scope of the list kind for the current QSO of the current logbook.
TAwardChoiceScope AwardChoiceScope(int kind);
// The reference keys of the QSOs the list of that scope holds, in its order (what the window lists).
std::vector<std::string> AwardChoiceListQsos(const TAwardChoiceScope& scope);

// ---- the rebuild ----
// What the rebuild asks of its window: the status label and the choice list (result 0 a QSO was
// taken and is the current QSO, 1 no choice, 2 abort).
struct TDxccAwardRebuildIo {
    std::function<void(const std::string& text)> ShowStatus;
    std::function<void()> HideStatus;
    std::function<int(int kind)> Choose;
};
class TDxccAwardRebuild {
public:
    explicit TDxccAwardRebuild(TDxccAwardRebuildIo io) : FIo(std::move(io)) {}
    // The award file and the current logbook's QSO file are open.
    void Run();
    void ScanLogForAwardCategory(TDxccAwardCategory category);
    bool Aborted() const { return FAbort; }

private:
    // What a pass needs of one QSO; the first pass reads the logbook and keeps this for the passes
    // after it, which then walk memory instead of the logbook (the rebuild does not change it).
    struct TAwardQso {
        bool Confirmed = false; // QSL received "J"/"Y" and a suffix that counts
        char Band = 0;
        char Group = 0;
        std::string Dxcc; // field 3 as read
        std::string Call;
        std::string Ref;
        const std::pair<bool, TPrefixRecord>* Entity = nullptr; // looked up on first need
    };
    void AddChosenEntry();
    const std::pair<bool, TPrefixRecord>* Entity(const std::string& dxcc);
    bool EntryExists(TDxccAwardCategory category, const std::string& dxcc, char band, char group);
    TDxccAwardRebuildIo FIo;
    std::map<std::string, std::pair<bool, TPrefixRecord>> FEntities;
    std::map<std::string, bool> FExisting; // AwardEntryExists answers since the last entry was added
    std::vector<TAwardQso> FQsos;
    bool FQsosComplete = false;
    TDxccAwardSetupFlags FFlags;
    bool FAbort = false;
    TPrefixRecord FPrefix{};
    char FBand = 0;
};
// The rebuild with the browser's label and the award choice list window.
void RebuildDxccAward(const TDxccAwardRebuildIo& io);
// Running numbers 1..n in key-1 order.
void RenumberDxccAward();

// ---- states and the summary ----
// 'c' endorsed, 'x' submitted (dates above 0 and not after today), else '+'.
char AwardEntryState(const TDxccAwardRecord& r, TDayNumber today);
bool AwardEntityDeleted(const TDxccAwardRecord& r, TDayNumber today);
// Erases DXAWTMP (open) and fills it with one line per entity from the award file (open).
void BuildDxccAwardSummary(TDayNumber today);
// The summary list's row of a DXAWTMP record.
std::string DxccAwardSummaryRow(const TDxccAwardSummaryRecord& r);
std::string DxccAwardSummaryHeader();

// The summary table: 21 rows of 32 counters (rows 0..3 Phone..SAT, 4 Mixed, 8 other modes, 9..20
// the bands 160 m .. 70 cm; counters 0/1 current/deleted entities, 28/29 submitted, 30/31 endorsed,
// in band rows 2/4/6/8 the entities with a Phone/CW/RTTY/SAT entry).
using TDxccAwardCounts = std::array<std::array<int32_t, 32>, 21>;
// False when the award file (open) has no entry.
bool CountDxccAward(TDayNumber today, TDxccAwardCounts& counts);
// One label of the summary table: column, row and text on the character grid.
struct TDxccAwardBoxCell {
    int Column, Row;
    std::string Text;
    bool Total = false;
};
std::vector<TDxccAwardBoxCell> DxccAwardBoxCells(const TDxccAwardCounts& counts);

// ---- the browser's rows ----
// "Phone", "CW", "RTTY", "SAT", else "Mixed".
std::string AwardBrowserModeText(char group);
// The award browser's six sort items and the key of each.
extern const std::array<const char*, 6> DxccAwardSortItems;
extern const std::array<uint16_t, 6> DxccAwardSortKeys;
std::string DxccAwardBrowserRow(const TDxccAwardRecord& r, uint16_t keyNr, TDayNumber today);
std::string DxccAwardBrowserHeader(uint16_t keyNr);
// Stores the dates of the date dialog's texts (an empty or invalid text gives -1).
void SetDxccAwardDates(TDxccAwardRecord& r, const std::string& application, const std::string& endorsed);
std::string DxccAwardDeleteQuestion(const TDxccAwardRecord& r);
