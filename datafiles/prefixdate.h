// The prefix-table entry valid for a callsign at a QSO date: the own and the special exception
// lists first, then the prefix table with wildcard and range entries, validity dates, successor and
// alias entities. The entry found is left in the current prefix record (PrefixBuffer), whose file
// the caller keeps open.
#pragma once

#include "datafiles/records.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The question for a prefix that several entities share (the reference-data windows install it):
// the ask kind (0 without QSO data, 1 the logbook's current QSO, 2 the work logbook's) and that QSO's
// call, name, DXCC prefix and QTH, and the QSO date (a day number; 0 or less: today); returns 1 when an
// entity was chosen. Without it nobody is asked.
extern int (*AskDxccForAmbiguousPrefixHook)(int askKind, const std::string& call, const std::string& name,
                                            const std::string& dxccPrefix, const std::string& qth,
                                            int32_t dayNumber);

// A callsign listed whole, "/" and all, in the own or the second exception list (such as "KL1V/M";
// at most 6 characters): that entry becomes the current prefix record. Look the call up here before
// splitting it, as its parts never reach such an entry.
bool FindWholeCallException(const std::string& callsign);
// 0 found and valid, 1 not found, 2 found but not valid at the date (0 or less: today, UTC).
int ResolveCallPrefix(const std::string& text, int32_t dayNumber, int askKind, int& answered);
// The entry of a whole callsign as it is logged: the whole call where a list has it with its "/",
// else its prefix part, else its home call (GetCallsignPart); the result as ResolveCallPrefix gives
// it. prefixEnded, when given, hears of a prefix part whose entity ended before the date while the
// home call is another.
int ResolveLoggedCall(const std::string& call, int32_t dayNumber, int askKind, int& answered,
                      const std::function<void(const std::string& prefixPart)>& prefixEnded = nullptr);
// The same order with the caller's own lookups: wholeCall finds a listed whole call, resolve a prefix
// part or home call (answering as ResolveCallPrefix).
int ResolveLoggedCallBy(const std::string& call, const std::function<bool(const std::string&)>& wholeCall,
                        const std::function<int(const std::string&)>& resolve,
                        const std::function<void(const std::string& prefixPart)>& prefixEnded = nullptr);

// The answers of ResolveCallPrefix (nobody asked) and FindWholeCallException for a run over many QSOs
// while the prefix tables stay as they are: a call met again is not looked up again. An answer is
// kept with the span of dates over which none of the entries it read decides otherwise.
struct TKeptExceptions {
    std::map<std::string, TPrefixRecord> Own, Special; // by key, the first entry of each
    // The prefix table's searches by its first key, with the status and the entry each found: the
    // calls of a run try the same few prefixes over and over.
    mutable std::map<std::string, std::pair<int32_t, TPrefixRecord>> Searches;
};

class TPrefixAnswers {
public:
    // As ResolveCallPrefix(text, dayNumber, -1, answered) and FindWholeCallException(call), with the
    // entry found in the current prefix record.
    int Resolve(const std::string& text, int32_t dayNumber);
    bool WholeCall(const std::string& call);

private:
    // An entry found is kept once, however many calls lead to it: a run over a million distinct
    // calls keeps a few hundred entries and a small answer per call.
    uint32_t KeepEntry(const TPrefixRecord& entry);
    void Answer(uint32_t entry) const;

    static constexpr uint32_t NoEntry = UINT32_MAX;
    struct TAnswer {
        int64_t From, Until;
        int Result;
        uint32_t Entry; // in Entries, NoEntry when none was found
    };
    // A text's first answer lies with it, any further ones in MoreAnswers.
    struct TKnown {
        TAnswer First{};
        uint32_t More = NoEntry; // in MoreAnswers
        bool Have = false;
    };
    // The answers by text in one open-addressed table: a text of up to 15 characters lies in its slot,
    // so that a run over a million distinct calls reads one slot per lookup. Longer texts go to Long.
    struct TSlot {
        char Key[16]; // the text, zero-padded; Key[15] is its length + 1, 0 in an empty slot
        TKnown Known;
    };
    TKnown& Known(const std::string& text);
    void Grow();
    std::vector<TSlot> Slots;
    size_t Used = 0;
    std::unordered_map<std::string, TKnown> Long;
    std::vector<std::vector<TAnswer>> MoreAnswers;
    std::unordered_map<std::string, uint32_t> WholeCalls; // its entry, NoEntry when not listed
    std::vector<TPrefixRecord> Entries;
    std::unordered_map<std::string, uint32_t> EntryIndex; // an entry's bytes -> its place in Entries
    // The own and the second exception list, read whole at the first lookup (they are small and
    // every lookup tries each of them with every shortening of the call).
    bool ExceptionsRead = false;
    std::unique_ptr<TKeptExceptions> Exceptions;
};

// The DXCC prefix, or the whole entry, that the current prefix record stands for at a date.
void DxccPrefixForDate(int32_t dayNumber, std::string& dxccPrefix);
void DxccEntryForDate(TPrefixRecord& entry, int32_t dayNumber);
bool FindWaeEntry(const std::string& prefix);
