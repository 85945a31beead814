/*
 * Finds the country entry that applies to a callsign on a given day and leaves it in the shared
 * PrefixBuffer. The exception lists are tried first; then the prefix table is searched with ever
 * shorter text, and dated replacements and aliases are followed from entry to entry. Along the way
 * the span of dates sharing the answer is narrowed, so that TPrefixAnswers can reuse an answer for
 * other days. The functions pass entries and success through PrefixBuffer and DbShellStatus, so
 * the order of reads matters. A resolution returns 0 when found, 1 when not found and 2 when the
 * entry is not valid on that date.
 */
#include "datafiles/prefixdate.h"

#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

// Called when a matched entry has a menu variant and the ask kind is 0, 1 or 2. While it is null
// nobody is asked and the answer stays 0.
int (*AskDxccForAmbiguousPrefixHook)(int askKind, const std::string& call, const std::string& name,
                                     const std::string& dxccPrefix, const std::string& qth,
                                     int32_t dayNumber) = nullptr;

namespace {

// Depth counts the calls of both ResolveRecursive and ResolveByDate and is never lowered, so
// aliases that point at each other end with "not found". A plain match uses 2 levels and an alias
// that restarts the search uses 2 more; a second such alias would need a sixth level and fails.
constexpr int MaxDepth = 5;

// The state of one resolution, handed by reference through all its steps. Callsign keeps the text
// as first given, while the steps may search with a rewritten one.
struct TResolve {
    std::string Callsign;
    int32_t Date = 0;
    int AskKind = 0;
    int Depth = 0;
    int Answered = 0;
    // The dates at which every date test made so far comes out the same; tests against today (an
    // alias for the current entity) do not count while TodayDepth is above 0.
    int64_t From = INT32_MIN;
    // The bounds are 64 bits wide so that limit + 1 cannot overflow at the end of the 32-bit
    // range.
    int64_t Until = INT32_MAX;
    int TodayDepth = 0;
};

// date <= limit, narrowing the span of dates that share the answer.
bool AtOrBefore(TResolve& r, int32_t date, int64_t limit) {
    const bool before = date <= limit;
    // For date 120, a test against 150 comes out true and sets Until to 150; one against 80 comes
    // out false and sets From to 81. Any date from 81 to 150 would have passed the same way.
    if (r.TodayDepth == 0) {
        if (before)
            r.Until = std::min(r.Until, limit);
        else
            r.From = std::max(r.From, limit + 1);
    }
    return before;
}

bool IsWildcard(char c) {
    return c == '#' || c == '?' || c == '~';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string CurrentPrefix() {
    return GetShortStr(PrefixBuffer->Prefix, 6);
}
void SetCurrentPrefix(const std::string& prefix) {
    PutShortStr(PrefixBuffer->Prefix, 6, prefix.substr(0, 6));
}

// Looks the text up in an exception list, dropping characters from its end. A whole-call entry counts
// only when it is the whole text: the key holds 6 characters, so a longer call would otherwise match
// every stored call it begins with.
bool FindInExceptionList(TDbFile* file, const TPrefixRecord* buffer, const std::string& text) {
    for (std::string t = text; !t.empty(); t.pop_back()) {
        file->ReadFind(1, PadStr(t, 6));
        if (DbShellStatus != 0) continue;
        // For the text DL1ABC an entry DL1 is reached on the fourth try. It counts only with the
        // flag 'J', because by then the text is no longer whole.
        if (buffer->PrefixFlag == 'J') return true;
        if (t == text && GetShortStr(buffer->Prefix, 6) == t) return true;
    }
    return false;
}

// File and buffer are references to the globals because open() sets them; passed by value they
// would still hold what they held before the open. PrefixBuffer must already exist, so the prefix
// file has to be open.
bool FindException(bool (*open)(), void (*close)(), TDbFile*& file, TPrefixRecord*& buffer,
                   const std::string& text) {
    if (!open()) return false;
    const bool found = FindInExceptionList(file, buffer, text);
    // Copied before close(), while the list's own buffer is still in use.
    if (found) *PrefixBuffer = *buffer;
    close();
    return found;
}

// FindException on a list read whole beforehand.
bool FindKeptException(const std::map<std::string, TPrefixRecord>& list, const std::string& text) {
    for (std::string t = text; !t.empty(); t.pop_back()) {
        const auto it = list.find(PadStr(t, 6));
        if (it == list.end()) continue;
        const TPrefixRecord& e = it->second;
        if (e.PrefixFlag == 'J' || (t == text && GetShortStr(e.Prefix, 6) == t)) {
            *PrefixBuffer = e;
            // No read took place here, so the status is set to what a successful find would leave.
            DbShellStatus = 0;
            return true;
        }
    }
    return false;
}

// An exception list read whole, each key with its first entry as a find gives it; false when the
// list cannot be read so (it is then searched in its file).
bool ReadExceptionList(bool (*open)(), void (*close)(), TDbFile*& file, TPrefixRecord*& buffer,
                       std::map<std::string, TPrefixRecord>& list) {
    list.clear();
    if (!open()) return false;
    bool whole = true;
    file->ReadFirst(1);
    while (DbShellStatus == 0) {
        std::string key;
        file->BuildKey(1, key);
        // FindKeptException looks entries up by keys padded to 6 characters. A key of another
        // length could never be met, so the whole list is given up.
        if (key.size() != 6) {
            whole = false;
            break;
        }
        // try_emplace leaves a key that is already there alone, so of several entries with one key
        // the first read stays.
        list.try_emplace(key, *buffer);
        file->ReadNext(1);
    }
    // The loop ends on a status other than 0; it is cleared so that the end of the list does not
    // look like a failure to later code.
    DbShellStatus = 0;
    close();
    return whole;
}

// Only an entry that holds the whole call: no shorter prefix entry may answer for a call with "/",
// whose front part need not be the one that decides the country (DL1ABC/EA8).
bool FindWholeCall(bool (*open)(), void (*close)(), TDbFile*& file, TPrefixRecord*& buffer,
                   const std::string& call) {
    if (!open()) return false;
    file->ReadFind(1, PadStr(call, 6));
    const bool found = DbShellStatus == 0 && GetShortStr(buffer->Prefix, 6) == call;
    if (found) *PrefixBuffer = *buffer;
    close();
    return found;
}

// The searches kept for the resolution under way, if any.
const TKeptExceptions* KeptSearches = nullptr;
constexpr size_t MaxKeptSearches = size_t{1} << 16;

// ReadSearch of the prefix table by its first key.
void SearchPrefixTable(const std::string& key) {
    // Without kept searches each call goes to the file. With them only the entry and status are
    // given back and the file's position does not move, so a ReadNext must not be built on this
    // function.
    if (KeptSearches == nullptr) {
        PrefixFile->ReadSearch(1, key);
        return;
    }
    auto found = KeptSearches->Searches.find(key);
    if (found == KeptSearches->Searches.end()) {
        // Bounds the memory (under 300 bytes a search) when a run meets a great many distinct calls.
        if (KeptSearches->Searches.size() >= MaxKeptSearches) KeptSearches->Searches.clear();
        PrefixFile->ReadSearch(1, key);
        // Failed searches are kept with their status too, so a key that finds nothing is looked
        // for in the file only once. The entry is copied now, before the matching code changes its
        // prefix.
        KeptSearches->Searches.emplace(key, std::make_pair(DbShellStatus, *PrefixBuffer));
        return;
    }
    DbShellStatus = found->second.first;
    if (DbShellStatus == 0) *PrefixBuffer = found->second.second;
}

// Looks for the entry of one text in one of three ways: as a successor by key 2, as a prefix with
// a numbered variant by key 3, or by a search on key 1, whose result may be a neighbour and is
// therefore compared with the text. A true result with wildcard set is not the final entry; it
// tells the caller which character to put in the text's last place before searching again.
bool MatchPrefixEntry(std::string t, char& wildcard, bool successor) {
    wildcard = 0;
    if (successor) {
        // The key's first half is the text without a trailing '-', the second the text itself. For
        // FT5 the second half gets a '?' in third place: FT5W is looked up as FT5W followed by
        // FT?W.
        std::string u = t.substr(0, 6);
        if (!u.empty() && u.back() == '-') u.pop_back();
        if (t.rfind("FT5", 0) == 0) t[2] = '?';
        PrefixFile->ReadFind(2, PadStr(u, 6) + PadStr(t, 6));
        return DbShellStatus == 0;
    }
    const size_t dash = t.find('-');
    // A '-' followed by a digit names a variant: AB-2 is looked up as prefix AB with variant 2.
    if (dash != std::string::npos && dash + 1 < t.size() && IsDigit(t[dash + 1])) {
        PrefixFile->ReadFind(3, PadStr(t.substr(0, dash), 6) + PadStr(t.substr(dash + 1, 3), 3));
        if (DbShellStatus != 0) return false;
        // The variant was named in the text, so it is cleared here; otherwise ResolveByDate would
        // ask which one is meant.
        PrefixBuffer->MenuVariant[0] = 0;
        return true;
    }
    SearchPrefixTable(PadStr(t, 6));
    if (DbShellStatus != 0) return false;
    const std::string e = CurrentPrefix();
    if (e == t) return true;
    const size_t n = t.size();
    // Same length and equal up to the last character: the entry may be the upper end of a range.
    // With the text AB3, an entry AB9 and RangeStart '1', 3 lies within 1 to 9 and the prefix
    // becomes AB3; with RangeStart '5' there is no match.
    if (n == e.size() && n > 0 && e.compare(0, n - 1, t, 0, n - 1) == 0 &&
        static_cast<uint8_t>(t[n - 1]) <= static_cast<uint8_t>(e[n - 1])) {
        const char start = static_cast<char>(PrefixBuffer->RangeStart);
        if (IsDigit(start) || (start >= 'A' && start <= 'Z')) {
            if (static_cast<uint8_t>(t[n - 1]) < static_cast<uint8_t>(start)) return false;
            std::string ranged = e;
            ranged[n - 1] = t[n - 1];
            SetCurrentPrefix(ranged);
            return true;
        }
        // Without a range start the last character must be a wildcard: AB3 meets the entry AB? and
        // reports '?'.
        if (!IsWildcard(e[n - 1])) return false;
        wildcard = e[n - 1];
        return true;
    }
    // The entry is longer than the text but has a wildcard at the text's last place: AB3 meets
    // AB?C. The caller puts in the '?' and then looks for the longer form.
    if (n > 0 && n < e.size() && IsWildcard(e[n - 1]) && e.compare(0, n - 1, t, 0, n - 1) == 0) {
        wildcard = e[n - 1];
        return true;
    }
    return false;
}

int ResolveByDate(TResolve& r, const std::string& text, int32_t date, bool follow);

int ResolveRecursive(TResolve& r, const std::string& text, int32_t date) {
    if (++r.Depth > MaxDepth) return 1;
    // A wildcard found again where the text already holds it would send the search round in a
    // circle: such a match counts as none.
    std::string work = text.substr(0, 20);
    // Searches from the longest text to the shortest. If AB3CD meets the entry AB?C at AB3, work
    // becomes AB?CD and the search starts again at full length, finding AB?C exactly. The original
    // text, not work, goes on to ResolveByDate, because the alias steps need the call's real
    // characters.
    std::string t = work;
    while (!t.empty()) {
        char wildcard = 0;
        const bool match = MatchPrefixEntry(t, wildcard, false);
        if (match && wildcard == 0) return ResolveByDate(r, text, date, false);
        const size_t n = t.size();
        if (match && work[n - 1] != wildcard) {
            work[n - 1] = wildcard;
            t = work;
        } else {
            t.pop_back();
        }
    }
    return 1;
}

// The entry that replaced the current one at an earlier date; the original prefix stays.
int FollowReplacement(TResolve& r, const std::string& t, int32_t date) {
    const std::string kept = CurrentPrefix();
    char wildcard = 0;
    // A replacement is looked up as a successor unless its text contains "RA"; that one is
    // searched like an ordinary prefix.
    if (!MatchPrefixEntry(t, wildcard, t.find("RA") == std::string::npos)) return 1;
    // With follow set, the replacement's own date limits are not tested. Any failure, an expired
    // entry included, is reported as 1.
    if (ResolveByDate(r, t, date, true) != 0) return 1;
    SetCurrentPrefix(kept);
    return 0;
}

// The alias behaves like the entry of its prefix; the found prefix keeps the own prefix's start.
int ResolveAlias(TResolve& r, const std::string& text, int32_t date, const std::string& alias, bool follow) {
    const std::string own = CurrentPrefix();
    const size_t hash = alias.find('#');
    if (alias.size() == own.size() && hash == std::string::npos) {
        // Swaps the prefix and keeps the rest: with the entry AB and the alias CD, AB1XY is
        // resolved as CD1XY. If that finds CD1, the prefix is set back to AB1.
        const std::string newText = alias + (text.size() > own.size() ? text.substr(own.size()) : "");
        if (ResolveRecursive(r, newText, date) != 0) return 1;
        const std::string found = CurrentPrefix();
        if (found.rfind(alias, 0) == 0) SetCurrentPrefix(own + found.substr(alias.size()));
        return 0;
    }
    if (!alias.empty() && alias.back() == '#') {
        const std::string begin = alias.substr(0, hash);
        // An alias ending in '#' replaces only what stands before the entry's wildcard. With the
        // entry AB? and the alias CDE#, split is 2, AB3X is resolved as CDE3X, and a found CDE3
        // becomes AB3.
        size_t split = own.find('?');
        if (split == std::string::npos) split = own.find('#');
        if (split == std::string::npos) split = own.find('~');
        if (split == std::string::npos) split = own.size();
        const std::string newText = begin + (text.size() > split ? text.substr(split) : "");
        if (ResolveRecursive(r, newText, date) != 0) return 1;
        const std::string found = CurrentPrefix();
        if (found.rfind(begin, 0) == 0) SetCurrentPrefix(own.substr(0, split) + found.substr(begin.size()));
        return 0;
    }
    std::string t = alias;
    const size_t nt = t.find("-NT");
    // The mark "-NT" is no part of the prefix; it is cut off and makes the target count as of
    // today instead of the date asked for.
    if (nt != std::string::npos) t.resize(nt);
    char wildcard = 0;
    if (!MatchPrefixEntry(t, wildcard, false)) return 1;
    const bool today = nt != std::string::npos || follow;
    // A counter rather than a flag, since a further alias inside this call can raise it again, and
    // leaving the inner one must not end the outer one.
    r.TodayDepth += today ? 1 : 0;
    const int result = ResolveByDate(r, t, today ? UtcTodayDayNumber() : date, false);
    r.TodayDepth -= today ? 1 : 0;
    // The target supplies the country data while the entry keeps its own prefix.
    SetCurrentPrefix(own);
    return result;
}

int ResolveByDate(TResolve& r, const std::string& text, int32_t date, bool follow) {
    if (++r.Depth > MaxDepth) return 1;
    // Ask kinds outside 0 to 2, such as the -1 of TPrefixAnswers and the 3 of EntryForDate,
    // resolve without a question. For kind 0 the hook gets empty texts, as no QSO fields are read.
    if (PrefixBuffer->MenuVariant[0] != 0 && AskDxccForAmbiguousPrefixHook != nullptr && r.AskKind >= 0 &&
        r.AskKind <= 2) {
        std::string call, name, dxcc, qth;
        if (r.AskKind != 0) {
            const uint16_t kind = r.AskKind == 1 ? 1 : 2;
            GetQsoField(1, 2, kind, call);
            GetQsoField(1, 19, kind, name);
            GetQsoField(1, 3, kind, dxcc);
            GetQsoField(1, 20, kind, qth);
        }
        r.Answered = AskDxccForAmbiguousPrefixHook(r.AskKind, call, name, dxcc, qth, date);
    }
    // A reference to the live buffer: the next search replaces what it shows, so the fields needed
    // are taken out before anything is followed.
    const TPrefixRecord& e = *PrefixBuffer;
    if (!follow) {
        const std::string second = GetShortStr(e.SecondPreviousDxcc, 6);
        const std::string previous = GetShortStr(e.PreviousDxcc, 6);
        // The older limit must be tested first, since a date before it is also before the newer
        // one. With limits 100 and 200, day 50 follows the second previous entry, day 150 the
        // previous one with a span of 101 to 200, and day 250 stays here with a span from 201.
        if (!second.empty() && AtOrBefore(r, date, e.SecondPreviousUntil))
            return FollowReplacement(r, second, date);
        if (!previous.empty() && AtOrBefore(r, date, e.PreviousDxccUntil)) {
            std::string t = previous;
            // The replacement "RA" is completed by the third character of the call if that is a
            // digit: a call beginning UA9 gives RA9.
            if (t == "RA" && r.Callsign.size() > 2 && IsDigit(r.Callsign[2])) t += r.Callsign[2];
            return FollowReplacement(r, t, date);
        }
        // A date of 0 or less never counts as too early, and a ValidUntil of 0 means no end. Even
        // the test against 0 goes through AtOrBefore, so the span stays exact: with ValidFrom 100,
        // day 50 returns 2 for days 1 to 99.
        if ((!AtOrBefore(r, date, 0) && AtOrBefore(r, date, int64_t{e.ValidFrom} - 1)) ||
            (e.ValidUntil > 0 && !AtOrBefore(r, date, e.ValidUntil)))
            return 2;
    }
    const std::string alias = GetShortStr(e.Alias, 6);
    if (alias.empty()) return 0;
    return ResolveAlias(r, text, date, alias, follow);
}

// The area digit of the call joins a prefix of one or two letters.
void AppendAreaDigit(std::string& prefix, const std::string& text) {
    const bool letters = (prefix.size() == 2 && IsLetter(prefix[0]) && IsLetter(prefix[1])) ||
                         (prefix.size() == 1 && IsLetter(prefix[0]));
    if (!letters || text.size() <= 2) return;
    // The forms are letter-letter-digit, letter-digit and digit-letter-digit: DL with DL1ABC gives
    // DL1, and F with F5ABC gives F5. A text of any other form leaves the prefix as it is.
    if (IsLetter(text[0]) && IsLetter(text[1]) && IsDigit(text[2]))
        prefix += text[2];
    else if (IsLetter(text[0]) && IsDigit(text[1]))
        prefix += text[1];
    else if (IsDigit(text[0]) && IsLetter(text[1]) && IsDigit(text[2]))
        prefix += text[2];
    prefix = prefix.substr(0, 6);
}

// ResolveCallPrefix, and the span of dates that get the same answer. With kept, the exception lists
// read whole beforehand.
int ResolveWithSpan(const std::string& callText, int32_t dayNumber, int askKind, int& answered, int64_t& from,
                    int64_t& until, const TKeptExceptions* kept = nullptr) {
    answered = 0;
    from = INT32_MIN;
    until = INT32_MAX;
    // Must come before the exception lists, because their entry is copied into PrefixBuffer.
    if (!OpenPrefixFile()) return 1;
    int result = 1;
    const bool exception =
        kept != nullptr ? FindKeptException(kept->Own, callText) || FindKeptException(kept->Special, callText)
                        : FindException(OpenOwnPrefixFile, CloseOwnPrefixFile, OwnPrefixFile, OwnPrefixBuffer,
                                        callText) ||
                              FindException(OpenSpecialPrefixFile, CloseSpecialPrefixFile, SpecialPrefixFile,
                                            SpecialPrefixBuffer, callText);
    // The exception lists are searched without a date, so the span keeps its full range and the
    // answer counts for every day.
    if (exception) {
        ClosePrefixFile();
        return 0;
    }
    // Only this resolution searches with the kept searches.
    struct TSearchScope {
        // The initialiser saves the old pointer before the constructor body sets the new one; the
        // destructor restores it on whichever return is taken.
        const TKeptExceptions* Before = KeptSearches;
        explicit TSearchScope(const TKeptExceptions* kept) { KeptSearches = kept; }
        ~TSearchScope() { KeptSearches = Before; }
    } scope(kept);
    TResolve r;
    r.Callsign = callText;
    r.AskKind = askKind;
    r.Date = dayNumber > 0 ? dayNumber : UtcTodayDayNumber();
    std::string text = callText;
    if (size_t slash = text.find('/'); slash != std::string::npos) {
        const std::string part = text.substr(slash + 1);
        int length = 0;
        // A recognised suffix keeps only the first characters of the call: a length of 2 turns
        // AB1CD/X into AB/X.
        if (SpecialEntitySuffix(text, part, length))
            text = text.substr(0, static_cast<size_t>(length)) + "/" + part;
    }
    const int found = ResolveRecursive(r, text, r.Date);
    // Handed out before the result is looked at, since a "not found" or "not valid" also holds
    // only for its span.
    from = r.From;
    until = r.Until;
    if (found != 0) {
        result = found == 2 ? 2 : 1;
    } else {
        std::string prefix = CurrentPrefix();
        // The entry's pattern becomes the call's real prefix: a trailing '-' goes, and the
        // wildcard takes the character at its place, so AB? with AB3CD gives AB3.
        if (!prefix.empty() && prefix.back() == '-') prefix.pop_back();
        size_t p = prefix.find('?');
        if (p == std::string::npos) p = prefix.find('#');
        if (p == std::string::npos) p = prefix.find('~');
        if (p != std::string::npos && text.size() > p) prefix[p] = text[p];
        AppendAreaDigit(prefix, text);
        SetCurrentPrefix(prefix);
        answered = r.Answered;
        result = 0;
    }
    ClosePrefixFile();
    return result;
}

// Bounds the memory of a long run (under 100 bytes a call): the answers of a file of a million
// distinct calls are kept from its transfer to its reconciliation; beyond, they are found again.
constexpr size_t MaxKeptAnswers = size_t{1} << 20;

} // namespace

int ResolveCallPrefix(const std::string& callText, int32_t dayNumber, int askKind, int& answered) {
    int64_t from = 0, until = 0;
    return ResolveWithSpan(callText, dayNumber, askKind, answered, from, until);
}

uint32_t TPrefixAnswers::KeepEntry(const TPrefixRecord& entry) {
    // Entries are compared by their raw bytes, so calls with the same result share one copy. The
    // list only grows, even when Known drops its answers, because the indices in WholeCalls point
    // into it as well.
    const auto [it, made] = EntryIndex.try_emplace(
        std::string(reinterpret_cast<const char*>(&entry), sizeof entry), static_cast<uint32_t>(Entries.size()));
    if (made) Entries.push_back(entry);
    return it->second;
}

void TPrefixAnswers::Answer(uint32_t entry) const {
    if (entry != NoEntry && PrefixBuffer != nullptr) *PrefixBuffer = Entries[entry];
}

void TPrefixAnswers::Grow() {
    // The size starts at 4096 and doubles, so it stays a power of two, as the mask needs. A slot
    // whose last key byte is 0 is free.
    std::vector<TSlot> old(std::max<size_t>(4096, 2 * Slots.size()), TSlot{});
    old.swap(Slots);
    const size_t mask = Slots.size() - 1;
    for (const TSlot& s : old) {
        if (s.Key[15] == 0) continue;
        size_t i = SixteenByteHash(s.Key) & mask;
        // Slots move to new places because the mask has changed; one that is taken passes the key
        // on to the next, wrapping round at the end.
        while (Slots[i].Key[15] != 0)
            i = (i + 1) & mask;
        Slots[i] = s;
    }
}

TPrefixAnswers::TKnown& TPrefixAnswers::Known(const std::string& text) {
    // The slots, the long texts and MoreAnswers go together, since More is an index into
    // MoreAnswers. This happens before the lookup, so the reference returned stays good until the
    // next call of Known.
    if (Used + Long.size() >= MaxKeptAnswers) {
        Slots = std::vector<TSlot>();
        Used = 0;
        Long.clear();
        MoreAnswers.clear();
    }
    char key[16];
    if (!SixteenByteKey(text, key)) return Long[text];
    // Keeps at least a quarter of the slots free, without which the probing loop below might not
    // end. With 4096 slots the table grows once 3072 are used; with none it is made here.
    if ((Used + 1) * 4 > Slots.size() * 3) Grow();
    const size_t mask = Slots.size() - 1;
    for (size_t i = SixteenByteHash(key) & mask;; i = (i + 1) & mask) {
        TSlot& s = Slots[i];
        if (s.Key[15] == 0) {
            std::memcpy(s.Key, key, sizeof key);
            ++Used;
            return s.Known;
        }
        if (std::memcmp(s.Key, key, sizeof key) == 0) return s.Known;
    }
}

int TPrefixAnswers::Resolve(const std::string& text, int32_t dayNumber) {
    const int64_t date = dayNumber > 0 ? dayNumber : UtcTodayDayNumber();
    // Held across the whole resolution below, during which Known must not be called again.
    TKnown& known = Known(text);
    const auto answer = [this](const TAnswer& a) {
        if (a.Result == 0) Answer(a.Entry);
        return a.Result;
    };
    const auto holds = [date](const TAnswer& a) { return date >= a.From && date <= a.Until; };
    if (known.Have && holds(known.First)) return answer(known.First);
    if (known.More != NoEntry)
        for (const TAnswer& a : MoreAnswers[known.More])
            if (holds(a)) return answer(a);
    if (!ExceptionsRead) {
        // Set before the attempt, so lists that cannot be read whole are not tried again;
        // Exceptions then stays null and each resolution searches the files.
        ExceptionsRead = true;
        auto kept = std::make_unique<TKeptExceptions>();
        if (ReadExceptionList(OpenOwnPrefixFile, CloseOwnPrefixFile, OwnPrefixFile, OwnPrefixBuffer,
                              kept->Own) &&
            ReadExceptionList(OpenSpecialPrefixFile, CloseSpecialPrefixFile, SpecialPrefixFile,
                              SpecialPrefixBuffer, kept->Special))
            Exceptions = std::move(kept);
    }
    int answered = 0;
    TAnswer a{};
    a.Entry = NoEntry;
    // The ask kind -1 rules out a question to the operator, so no answer given for one QSO is kept
    // for others.
    a.Result = ResolveWithSpan(text, dayNumber, -1, answered, a.From, a.Until, Exceptions.get());
    // Failures are kept as they are; a success is kept only if there is a buffer to copy its entry
    // from.
    if (a.Result != 0 || PrefixBuffer != nullptr) {
        if (a.Result == 0) a.Entry = KeepEntry(*PrefixBuffer);
        // The first span is stored in the slot itself, and the extra list is made only when a date
        // outside it turns up. After an answer for days 101 to 200, day 250 is resolved anew and
        // added there.
        if (!known.Have) {
            known.First = a;
            known.Have = true;
        } else {
            if (known.More == NoEntry) {
                known.More = static_cast<uint32_t>(MoreAnswers.size());
                MoreAnswers.emplace_back();
            }
            MoreAnswers[known.More].push_back(a);
        }
    }
    return a.Result;
}

bool TPrefixAnswers::WholeCall(const std::string& call) {
    if (WholeCalls.size() >= MaxKeptAnswers) WholeCalls.clear();
    // Entered as NoEntry at first, so a call that is in no list is also remembered and not
    // searched for again.
    const auto [it, made] = WholeCalls.try_emplace(call, NoEntry);
    if (made && FindWholeCallException(call) && PrefixBuffer != nullptr) it->second = KeepEntry(*PrefixBuffer);
    if (it->second == NoEntry || PrefixBuffer == nullptr) return false;
    Answer(it->second);
    return true;
}

bool FindWholeCallException(const std::string& callsign) {
    const std::string call = UpperCaseDe(TrimWhite(callsign));
    // An entry holds at most 6 characters, so a longer call cannot be listed whole.
    if (call.empty() || call.size() > 6) return false;
    if (!OpenPrefixFile()) return false;
    const bool found =
        FindWholeCall(OpenOwnPrefixFile, CloseOwnPrefixFile, OwnPrefixFile, OwnPrefixBuffer, call) ||
        FindWholeCall(OpenSpecialPrefixFile, CloseSpecialPrefixFile, SpecialPrefixFile, SpecialPrefixBuffer,
                      call);
    ClosePrefixFile();
    return found;
}

// Tries the whole call, then its prefix part, then its home part, and stops at the first success.
// The lookups are passed in, so the same order serves both direct and kept answers.
int ResolveLoggedCallBy(const std::string& call, const std::function<bool(const std::string&)>& wholeCall,
                        const std::function<int(const std::string&)>& resolve,
                        const std::function<void(const std::string& prefixPart)>& prefixEnded) {
    // Listed with its "/" as it stands: splitting it first would never reach that entry.
    if (wholeCall(call)) return 0;
    std::string prefixPart;
    GetCallsignPart(call, CallPartPrefix, prefixPart);
    const int result = resolve(prefixPart);
    if (result == 0) return result;
    std::string home;
    GetCallsignPart(call, CallPartHome, home);
    // Reports that the prefix part's entry is not valid on the date before the home call is tried
    // instead; if both parts are the same there is nothing to fall back on and no report.
    if (result == 2 && prefixEnded && home != prefixPart) prefixEnded(prefixPart);
    return resolve(home);
}

int ResolveLoggedCall(const std::string& call, int32_t dayNumber, int askKind, int& answered,
                      const std::function<void(const std::string& prefixPart)>& prefixEnded) {
    return ResolveLoggedCallBy(
        call, FindWholeCallException,
        [&](const std::string& text) { return ResolveCallPrefix(text, dayNumber, askKind, answered); },
        prefixEnded);
}

namespace {

// The replacement text of the current entry at a date; empty when it stands for itself.
bool EntryForDate(int32_t date, TPrefixRecord& found) {
    // Copied because the lookups below overwrite PrefixBuffer. The prefix file must be open with
    // an entry read.
    const TPrefixRecord kept = *PrefixBuffer;
    if (date < kept.ValidFrom) return false;
    std::string t;
    bool viaCallResolution = false;
    const std::string second = GetShortStr(kept.SecondPreviousDxcc, 6);
    const std::string previous = GetShortStr(kept.PreviousDxcc, 6);
    // The older replacement comes first, as in ResolveByDate, because a date within its limit is
    // also within the newer one.
    if (!second.empty() && date <= kept.SecondPreviousUntil) {
        t = second;
    } else if (!previous.empty() && date <= kept.PreviousDxccUntil) {
        t = previous;
    } else {
        t = GetShortStr(kept.Alias, 6);
        if (t.empty()) return false;
        viaCallResolution = true;
    }
    bool ok;
    if (viaCallResolution || t.find("RA") != std::string::npos) {
        int answered = 0;
        // The ask kind 3 keeps the hook from being called.
        ok = ResolveCallPrefix(t, date, 3, answered) == 0;
        if (ok) found = *PrefixBuffer;
    } else {
        ok = FindPrefixEntry(t, &found) == 0;
    }
    // Puts the starting entry back into PrefixBuffer by prefix and variant, so the caller's entry
    // is not changed by the lookup. The result was copied to found beforehand.
    PrefixFile->ReadFind(3, PadStr(GetShortStr(kept.Prefix, 6), 6) +
                                PadStr(GetShortStr(kept.MenuVariant, 3), 3));
    return ok;
}

} // namespace

void DxccPrefixForDate(int32_t dayNumber, std::string& dxccPrefix) {
    dxccPrefix.clear();
    if (PrefixBuffer == nullptr) return;
    dxccPrefix = GetShortStr(PrefixBuffer->DxccPrefix, 6);
    TPrefixRecord found{};
    // The entry's own country prefix, set above, stays when no replacement applies or its lookup
    // fails.
    if (EntryForDate(dayNumber, found)) dxccPrefix = GetShortStr(found.DxccPrefix, 6);
}

void DxccEntryForDate(TPrefixRecord& entry, int32_t dayNumber) {
    if (PrefixBuffer == nullptr) return;
    entry = *PrefixBuffer;
    if (dayNumber < entry.ValidFrom) {
        // Written to the caller's copy only; PrefixBuffer keeps the real country name.
        PutShortStr(entry.CountryName, 30, "not current");
        return;
    }
    TPrefixRecord found{};
    if (EntryForDate(dayNumber, found)) entry = found;
}

bool FindWaeEntry(const std::string& prefix) {
    if (!OpenPrefixFile()) return false;
    bool result = false;
    PrefixFile->ReadFind(1, PadStr(prefix, 6));
    // Key 9 is tried only when key 1 finds nothing. Of the entry found, a country name is enough;
    // failing that, its alias is followed for a single step.
    if (DbShellStatus != 0) PrefixFile->ReadFind(9, PadStr(prefix, 6));
    if (DbShellStatus == 0 && !GetShortStr(PrefixBuffer->CountryName, 30).empty()) {
        result = true;
    } else if (DbShellStatus == 0 && !GetShortStr(PrefixBuffer->Alias, 6).empty()) {
        PrefixFile->ReadFind(1, PadStr(GetShortStr(PrefixBuffer->Alias, 6), 6));
        result = DbShellStatus == 0 && !GetShortStr(PrefixBuffer->CountryName, 30).empty();
    } else {
        // Reached when no entry was found, or one with neither name nor alias. The text is then
        // resolved like a call as of today, and the WAE prefix decides instead of the country
        // name.
        int answered = 0;
        if (ResolveCallPrefix(prefix, 0, 0, answered) == 0)
            result = !GetShortStr(PrefixBuffer->WaePrefix, 6).empty();
    }
    ClosePrefixFile();
    return result;
}
