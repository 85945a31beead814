/*
 * Checks an index file from its raw bytes, without engine calls, so the engine's own reading
 * cannot hide a damaged tree. CheckIndex finds the header of the wanted key, lets TChecker walk
 * the tree from the root, then compares the entries and the free chain with the header's counts.
 * Tree walk and free chain mark pages in one shared set, which is how a page used twice or not at
 * all shows up. The first fault ends the check and becomes its answer. TEngineSession gives a test
 * a freshly started engine and cleans up after it.
 */
#include "tests/engine/isam_test_util.h"

#include "platform/os/osfile.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

struct TChecker {
    const std::vector<uint8_t>& Bytes;
    // Width is the sum of all keys' page sizes, Offset this key's place within such a row, and M
    // the most items a page may hold.
    int32_t Width = 0, Offset = 0, PageSize = 0, KeyLength = 0, M = 0, InUse = 0;
    bool Dups = false;
    std::set<int32_t> Seen;
    int LeafDepth = -1;
    std::vector<TIndexEntry> Entries;
    std::ostringstream Error;

    // Row 0 holds the key headers and row n page n of every key. With page sizes 1184 and 500,
    // page 2 of the second key lies at 2 * 1684 + 1184 = 4552.
    size_t PageAt(int32_t page) const { return static_cast<size_t>(page) * Width + Offset; }

    // Visits the leftmost child, then each item followed by its child, so Entries fills in key
    // order. False means that Error holds the reason.
    bool Walk(int32_t page, int depth, bool isRoot) {
        if (page < 1 || page > InUse) {
            Error << "page " << page << " out of range";
            return false;
        }
        // Also ends the recursion when a child points back to a page above it.
        if (!Seen.insert(page).second) {
            Error << "page " << page << " reached twice";
            return false;
        }
        if (depth >= MaxTreeDepth) {
            Error << "too deep";
            return false;
        }
        size_t at = PageAt(page);
        // WordAt and LongAt answer 0 past the end, so a cut-off page is refused here instead of
        // being read as zeros.
        if (at + PageSize > Bytes.size()) {
            Error << "page " << page << " past the end";
            return false;
        }
        int count = WordAt(Bytes, at);
        int32_t left = LongAt(Bytes, at + 2);
        // With M = 62 a page holds 31 to 62 items, the root 1 to 62.
        if (count > M || count < (isRoot ? 1 : M / 2)) {
            Error << "page " << page << " holds " << count << " items";
            return false;
        }
        // No leftmost child marks a leaf; the first leaf reached sets the depth for all others.
        if (left == 0) {
            if (LeafDepth == -1)
                LeafDepth = depth;
            if (LeafDepth != depth) {
                Error << "leaves at depths " << LeafDepth << " and " << depth;
                return false;
            }
        } else if (!Walk(left, depth + 1, false)) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            size_t item = at + IndexPageOverhead + i * (KeyLength + IndexItemOverhead);
            TIndexEntry e;
            e.Ref = LongAt(Bytes, item);
            int32_t child = LongAt(Bytes, item + 4);
            e.Key.assign(reinterpret_cast<const char*>(&Bytes[item + 9]), Bytes[item + 8]);
            if (!Entries.empty()) {
                const TIndexEntry& prev = Entries.back();
                // Compared with the last entry gathered, which may come from another page. Equal
                // keys need rising references, so the same pair twice is refused too.
                bool ordered = prev.Key < e.Key || (Dups && prev.Key == e.Key && prev.Ref < e.Ref);
                if (!ordered) {
                    Error << "entries out of order at '" << e.Key << "' " << e.Ref;
                    return false;
                }
            }
            Entries.push_back(e);
            if ((child == 0) != (left == 0)) {
                Error << "page " << page << " mixes leaf and inner items";
                return false;
            }
            if (child != 0 && !Walk(child, depth + 1, false))
                return false;
        }
        return true;
    }
};

} // namespace

std::string CheckIndex(const std::string& dataPath, const std::string& ixPath, int keyNr,
                       std::vector<TIndexEntry>* entries) {
    std::vector<uint8_t> dat = ReadBytes(dataPath);
    std::vector<uint8_t> bytes = ReadBytes(ixPath);
    int keyCount = LongAt(dat, 16) & 0xFF;
    if (keyNr < 1 || keyNr > keyCount)
        return "no such key";
    int32_t offset = 0, mine = 0;
    // Each header takes up one page size of its key, stored 12 bytes into it, so the sum over all
    // keys is also the row width.
    for (int k = 1; k <= keyCount; ++k) {
        if (k == keyNr)
            mine = offset;
        offset += LongAt(bytes, offset + 12);
    }
    TChecker c{bytes};
    c.Width = offset;
    c.Offset = mine;
    int32_t firstFree = LongAt(bytes, mine);
    int32_t freeCount = LongAt(bytes, mine + 4);
    c.InUse = LongAt(bytes, mine + 8);
    c.PageSize = LongAt(bytes, mine + 12);
    int32_t root = LongAt(bytes, mine + 16);
    c.Dups = bytes[mine + 20] != 0;
    int32_t entryCount = LongAt(bytes, mine + 22);
    c.M = WordAt(bytes, mine + 26) == 0 ? MaxItemsPerPage : WordAt(bytes, mine + 26);
    // Undoes the page size formula: a 1184-byte page of 62 items gives (1184 - 6) / 62 - 9 = 10.
    c.KeyLength = (c.PageSize - IndexPageOverhead) / c.M - IndexItemOverhead;
    // Root 0 is an empty index: nothing to walk, and the header must then count no entries.
    if (root != 0 && !c.Walk(root, 0, true))
        return c.Error.str();
    if (static_cast<int32_t>(c.Entries.size()) != entryCount)
        return "entry count " + std::to_string(entryCount) + " but " + std::to_string(c.Entries.size()) + " entries";
    int32_t freeSeen = 0;
    // The first four bytes of a free page link to the next, and -1 ends the chain. A page already
    // seen, in the tree or on the chain, is a fault.
    for (int32_t p = firstFree; p != -1; p = LongAt(bytes, c.PageAt(p))) {
        if (p < 1 || p > c.InUse || c.Seen.count(p))
            return "free chain reaches page " + std::to_string(p);
        c.Seen.insert(p);
        if (++freeSeen > c.InUse)
            return "free chain runs in a circle";
    }
    if (freeSeen != freeCount)
        return "free count " + std::to_string(freeCount) + " but " + std::to_string(freeSeen) + " free pages";
    // Every page in Seen lies between 1 and InUse, so a smaller set means unreachable pages. The
    // full-disk delete test accepts this message by its ending.
    if (static_cast<int32_t>(c.Seen.size()) != c.InUse)
        return std::to_string(c.InUse - static_cast<int32_t>(c.Seen.size())) + " pages lost";
    // Filled only for a sound index; after a fault the caller's vector is unchanged.
    if (entries)
        *entries = c.Entries;
    return "";
}

TEngineSession::TEngineSession(int32_t buffers) {
    // An engine still running from before would keep its own pool size, so it is stopped first.
    if (EngineStarted())
        EngineStop();
    EXPECT_EQ(EngineStart(0, buffers), buffers);
}

TEngineSession::~TEngineSession() {
    // Removed before the stop, so that what the engine still writes then does not meet a test's
    // injected faults.
    OsSetFaultHook(nullptr);
    if (EngineStarted()) {
        EXPECT_TRUE(EngineStop()) << DbError;
    }
    EngineProgressHook = nullptr;
}
