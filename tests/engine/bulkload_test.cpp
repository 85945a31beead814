// Indexes built bottom-up from sorted keys: sound trees at every size and page width, the walks that
// keys added one by one give, ordinary adds and deletes afterwards, the same bytes every time, and a
// build killed halfway that the next open refuses.
#include "engine/isamint.h"
#include "platform/os/osfile.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TKeyRef = std::pair<std::string, int32_t>;

#pragma pack(push, 1)
struct TRec {
    int32_t Mark = 0;
    char Call[12] = {};
    int32_t Number = 0;
    char Pad[24] = {};
};
#pragma pack(pop)
static_assert(sizeof(TRec) == 44);

// Key 1: the call (unique, short); key 2: twenty blanks, the number's last three digits and the call
// (long, sharing a prefix beyond sixteen bytes, duplicates allowed); key 3: the number modulo 7 (few
// values, many duplicates); key 4: empty for most records.
const TEngineKeyDef Keys[4] = {{11, 0}, {40, 1}, {3, 1}, {12, 1}};

void BuildKey(const void* record, uint16_t keyNr, std::string& key) {
    TRec r;
    std::memcpy(&r, record, sizeof r);
    switch (keyNr) {
    case 1:
        key = r.Call;
        break;
    case 2:
        key = std::string(20, ' ') + std::to_string(r.Number % 1000) + r.Call;
        break;
    case 3:
        key = std::to_string(r.Number % 7);
        break;
    default:
        key = r.Number % 10 == 0 ? std::string(r.Call) : std::string();
    }
}

// Distinct calls of one to eleven characters in random order; many are the start of others.
std::vector<TRec> MakeRecords(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::set<std::string> taken;
    std::vector<TRec> out;
    while (static_cast<int>(out.size()) < count) {
        std::string call;
        const int n = 1 + static_cast<int>(rng() % 11);
        for (int c = 0; c < n; ++c)
            call += static_cast<char>(c < 2 ? 'A' + rng() % 3 : '0' + rng() % 40);
        if (!taken.insert(call).second) continue;
        TRec r;
        std::memcpy(r.Call, call.data(), call.size());
        r.Number = static_cast<int32_t>(rng() % 100000);
        out.push_back(r);
    }
    return out;
}

class BulkLoad : public testing::Test {
protected:
    TTempDir Dir;
    TEngineSession Session;

    void TearDown() override { SetReindexPassBudget(0); }

    static std::vector<TKeyRef> Walk(TFileBlock* fb, int keyNr) {
        std::vector<TKeyRef> out;
        EngineClearKey(fb, keyNr);
        std::string key;
        int32_t ref = 0;
        while (EngineNextKey(fb, keyNr, ref, key))
            out.emplace_back(key, ref);
        EXPECT_EQ(DbError, EsNoNextKey);
        ResetDbStatus();
        return out;
    }

    static std::vector<TKeyRef> WalkBack(TFileBlock* fb, int keyNr) {
        std::vector<TKeyRef> out;
        EngineClearKey(fb, keyNr);
        std::string key;
        int32_t ref = 0;
        while (EnginePrevKey(fb, keyNr, ref, key))
            out.emplace_back(key, ref);
        EXPECT_EQ(DbError, EsNoPrevKey);
        ResetDbStatus();
        std::reverse(out.begin(), out.end());
        return out;
    }

    // The records in a fresh file, keyed one record at a time (name "classic") or keyless.
    void Store(const std::string& name, const std::vector<TRec>& records, bool keyed) {
        const std::string base = Dir.File(name);
        ASSERT_TRUE(EngineCreateFileBlock(base, sizeof(TRec), 4, Keys)) << DbError;
        TFileBlock* fb = nullptr;
        ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false)) << DbError;
        for (const TRec& r : records) {
            int32_t ref = 0;
            ASSERT_TRUE(EngineAddRecord(fb, ref, &r)) << DbError;
            for (int k = 1; keyed && k <= 4; ++k) {
                std::string key;
                BuildKey(&r, static_cast<uint16_t>(k), key);
                if (!EngineAddKey(fb, k, ref, key)) {
                    EXPECT_EQ(DbError, EsKeyExists) << key;
                    ResetDbStatus();
                }
            }
        }
        ASSERT_TRUE(EngineCloseFileBlock(fb)) << DbError;
    }

    std::vector<std::vector<TKeyRef>> Walks(const std::string& name) {
        std::vector<std::vector<TKeyRef>> out(5);
        TFileBlock* fb = nullptr;
        EXPECT_TRUE(EngineOpenFileBlock(fb, Dir.File(name), false, false, false, false)) << DbError;
        if (fb == nullptr) return out;
        for (int k = 1; k <= 4; ++k) {
            out[k] = Walk(fb, k);
            EXPECT_EQ(EngineUsedKeys(fb, k), static_cast<int32_t>(out[k].size()));
        }
        EngineCloseFileBlock(fb);
        return out;
    }

    void ExpectSound(const std::string& name) {
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(CheckIndex(Dir.File(name + ".DAT"), Dir.File(name + ".IX"), k), "") << k;
    }
};

// Sorted (key, reference) pairs for a page-width test: distinct keys of zero to eight bytes of any
// value, or few keys taken many times.
std::vector<TKeyRef> SortedEntries(int count, bool duplicates, std::mt19937& rng) {
    std::set<TKeyRef> all;
    std::set<std::string> keys;
    int32_t ref = 0;
    while (static_cast<int>(all.size()) < count) {
        std::string key;
        const int n = duplicates ? 1 : static_cast<int>(rng() % 9);
        for (int c = 0; c < n; ++c)
            key += static_cast<char>(duplicates       ? 'a' + rng() % 4
                                     : rng() % 3 == 0 ? 0
                                     : rng() % 2      ? 255
                                                      : 'k');
        if (!duplicates && !keys.insert(key).second) continue;
        all.emplace(key, ++ref);
    }
    return std::vector<TKeyRef>(all.begin(), all.end());
}

TBulkKeyFeed FeedOf(const std::vector<TKeyRef>& entries, size_t& next) {
    next = 0;
    return [&entries, &next](const uint8_t*& key, uint8_t& length, int32_t& ref) {
        const TKeyRef& e = entries[next++];
        key = reinterpret_cast<const uint8_t*>(e.first.data());
        length = static_cast<uint8_t>(e.first.size());
        ref = e.second;
    };
}

// An empty one-key index whose pages hold m items of up to eight bytes (the engine creates 62 a page;
// files of other makers can have fewer).
void MakeNarrowIndex(const std::string& base, int m, bool duplicates) {
    const TEngineKeyDef def{8, static_cast<uint8_t>(duplicates ? 1 : 0)};
    ASSERT_TRUE(EngineCreateFileBlock(base, sizeof(TRec), 1, &def)) << DbError;
    const int32_t pageSize = PageSizeFor(8, m);
    std::vector<uint8_t> ix(static_cast<size_t>(pageSize), 0);
    TKeyHeader h{
        -1, 0, 0, pageSize, 0, static_cast<uint8_t>(duplicates ? 1 : 0), 0, 0, static_cast<uint16_t>(m)};
    std::memcpy(ix.data(), &h, sizeof h);
    WriteBytes(base + ".IX", ix);
}

std::vector<TKeyRef> Entries(const std::vector<TIndexEntry>& entries) {
    std::vector<TKeyRef> out;
    for (const TIndexEntry& e : entries)
        out.emplace_back(e.Key, e.Ref);
    return out;
}

// Narrow pages make deep trees of few keys: every count up to a few pages per level, and some more,
// must give pages of m div 2 to m items with all leaves at one depth; adds, deletes, finds and steps
// in both directions work on what was built.
TEST_F(BulkLoad, NarrowPagesGiveSoundTreesOfEverySize) {
    const std::string base = Dir.File("NARROW");
    std::mt19937 rng(11);
    std::vector<int> counts;
    for (int n = 0; n <= 70; ++n)
        counts.push_back(n);
    for (int n : {100, 127, 200, 341})
        counts.push_back(n);
    for (int m : {2, 3, 4, 7})
        for (bool duplicates : {false, true})
            for (int count : counts) {
                SCOPED_TRACE("m " + std::to_string(m) + (duplicates ? " duplicates " : " unique ") +
                             std::to_string(count));
                MakeNarrowIndex(base, m, duplicates);
                const std::vector<TKeyRef> entries = SortedEntries(count, duplicates, rng);
                TFileBlock* fb = nullptr;
                ASSERT_TRUE(OpenFileBlockInner(fb, base, false, false)) << DbError;
                size_t next = 0;
                ASSERT_TRUE(BulkLoadKeys(fb, 1, count, FeedOf(entries, next))) << DbError;
                EXPECT_EQ(next, entries.size());
                ASSERT_TRUE(EngineCloseFileBlock(fb)) << DbError;
                std::vector<TIndexEntry> stored;
                ASSERT_EQ(CheckIndex(base + ".DAT", base + ".IX", 1, &stored), "");
                ASSERT_EQ(Entries(stored), entries);
                if (count < 200) continue;

                std::set<TKeyRef> model(entries.begin(), entries.end());
                ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false)) << DbError;
                for (const TKeyRef& e : entries) {
                    int32_t ref = 0;
                    ASSERT_TRUE(EngineFindKey(fb, 1, ref, e.first)) << e.first;
                    if (!duplicates) {
                        EXPECT_EQ(ref, e.second);
                    }
                    EXPECT_TRUE(EngineKeyExists(fb, 1, e.second, e.first));
                }
                int32_t ref = static_cast<int32_t>(entries.size());
                for (int op = 0; op < 400; ++op) {
                    if (rng() % 2 == 0 && !model.empty()) {
                        auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
                        ASSERT_TRUE(EngineDeleteKey(fb, 1, it->second, it->first)) << DbError;
                        model.erase(it);
                    } else {
                        const std::vector<TKeyRef> one = SortedEntries(1, duplicates, rng);
                        const bool taken =
                            !duplicates && std::any_of(model.begin(), model.end(), [&](const TKeyRef& e) {
                                return e.first == one[0].first;
                            });
                        const bool added = EngineAddKey(fb, 1, ++ref, one[0].first);
                        EXPECT_EQ(added, !taken);
                        if (added) model.emplace(one[0].first, ref);
                        ResetDbStatus();
                    }
                }
                const std::vector<TKeyRef> expected(model.begin(), model.end());
                EXPECT_EQ(Walk(fb, 1), expected);
                EXPECT_EQ(WalkBack(fb, 1), expected);
                ASSERT_TRUE(EngineCloseFileBlock(fb)) << DbError;
                EXPECT_EQ(CheckIndex(base + ".DAT", base + ".IX", 1), "");
            }
}

// Keys that are not in order, or equal where the index allows no duplicates, stop the build.
TEST_F(BulkLoad, RefusesKeysOutOfOrderOrTwice) {
    const std::string base = Dir.File("ORDER");
    struct TCase {
        bool Duplicates;
        std::vector<TKeyRef> Entries;
        int32_t Status;
    };
    const TCase cases[] = {
        {false, {{"A", 1}, {"B", 2}, {"B", 3}}, EsKeyExists},
        {true, {{"A", 1}, {"B", 2}, {"B", 2}}, EsKeyExists},
        {false, {{"B", 1}, {"A", 2}}, EsBadPageSize},
        {false, {{"AB", 1}, {"A", 2}}, EsBadPageSize},
        {true, {{"B", 3}, {"B", 2}}, EsBadPageSize},
        {false, {{"A", 1}, {"LONGERTHANEIGHT", 2}}, EsKeyTooLong},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Entries.back().first);
        MakeNarrowIndex(base, 4, c.Duplicates);
        TFileBlock* fb = nullptr;
        ASSERT_TRUE(OpenFileBlockInner(fb, base, false, false)) << DbError;
        size_t next = 0;
        EXPECT_FALSE(BulkLoadKeys(fb, 1, static_cast<int64_t>(c.Entries.size()), FeedOf(c.Entries, next)));
        EXPECT_EQ(DbError, c.Status);
        ResetDbStatus();
        EngineCloseFileBlock(fb);
        ResetDbStatus();
    }
}

// Seventeen thousand records (three levels of full-width pages): whatever the pass budget, every index
// walks as the keys added one record at a time, the trees are sound, and the index file comes out
// byte for byte the same. Adds and deletes afterwards keep both files alike.
TEST_F(BulkLoad, ReindexWalksAsKeysAddedOneByOne) {
    const std::vector<TRec> records = MakeRecords(17000, 3);
    Store("CLASSIC", records, true);
    Store("BULK", records, false);
    const std::vector<std::vector<TKeyRef>> expected = Walks("CLASSIC");
    ASSERT_EQ(expected[1].size(), records.size());
    std::vector<uint8_t> firstBytes;
    for (int64_t budget : {0, 1, 400000}) {
        SCOPED_TRACE(budget);
        SetReindexPassBudget(budget);
        bool logged = true;
        ASSERT_TRUE(ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false)) << DbError;
        EXPECT_FALSE(logged);
        EXPECT_EQ(Walks("BULK"), expected);
        ExpectSound("BULK");
        std::vector<uint8_t> bytes = ReadBytes(Dir.File("BULK.IX"));
        ASSERT_GT(bytes.size(), IndexStampOffset + sizeof(TIndexStamp));
        std::fill_n(bytes.begin() + IndexStampOffset, sizeof(TIndexStamp), 0); // counts each build
        if (firstBytes.empty()) firstBytes = bytes;
        EXPECT_TRUE(bytes == firstBytes) << "index bytes differ from the first build";
    }

    TFileBlock* classic = nullptr;
    TFileBlock* bulk = nullptr;
    ASSERT_TRUE(EngineOpenFileBlock(classic, Dir.File("CLASSIC"), false, false, false, false)) << DbError;
    ASSERT_TRUE(EngineOpenFileBlock(bulk, Dir.File("BULK"), false, false, false, false)) << DbError;
    std::mt19937 rng(8);
    const std::vector<TRec> more = MakeRecords(15000, 4);
    size_t fresh = 0;
    for (int op = 0; op < 3000; ++op) {
        const bool remove = rng() % 3 == 0;
        TRec r;
        int32_t ref = 0;
        if (remove) {
            ref = 1 + static_cast<int32_t>(rng() % records.size());
            ASSERT_TRUE(EngineGetRecord(bulk, ref, &r));
            if (r.Mark != 0) continue;
        } else {
            r = more[fresh++];
        }
        for (TFileBlock* fb : {classic, bulk}) {
            int32_t at = ref;
            if (remove) {
                ASSERT_TRUE(EngineDeleteRecord(fb, ref)) << DbError;
            } else {
                ASSERT_TRUE(EngineAddRecord(fb, at, &r)) << DbError;
            }
            for (int k = 1; k <= 4; ++k) {
                std::string key;
                BuildKey(&r, static_cast<uint16_t>(k), key);
                const bool done = remove ? EngineDeleteKey(fb, k, at, key) : EngineAddKey(fb, k, at, key);
                if (!done) {
                    ASSERT_EQ(DbError, EsKeyExists) << key; // a call the file already has
                }
                ResetDbStatus();
            }
        }
    }
    for (int k = 1; k <= 4; ++k) {
        const std::vector<TKeyRef> walk = Walk(classic, k);
        EXPECT_EQ(Walk(bulk, k), walk) << k;
        EXPECT_EQ(WalkBack(bulk, k), walk) << k;
    }
    ASSERT_TRUE(EngineCloseFileBlock(classic));
    ASSERT_TRUE(EngineCloseFileBlock(bulk));
    ExpectSound("BULK");
}

// A call twice, the second far behind the first in key order and slot order: the bulk build gives up
// after pages were written and the classic passes refuse the later record, as they always did, also
// when memory is short.
TEST_F(BulkLoad, ACollisionLateInTheBuildEndsAsTheClassicPasses) {
    std::vector<TRec> records = MakeRecords(5000, 6);
    std::vector<TRec> sorted = records;
    std::sort(sorted.begin(), sorted.end(),
              [](const TRec& a, const TRec& b) { return std::string(a.Call) < std::string(b.Call); });
    std::memcpy(records[4900].Call, sorted[4000].Call, sizeof records[4900].Call);
    Store("CLASSIC", records, true);
    Store("BULK", records, false);
    const std::vector<std::vector<TKeyRef>> expected = Walks("CLASSIC");
    for (int64_t memory : {0, 150000}) {
        SCOPED_TRACE(memory);
        SetEngineMemoryBudget(memory);
        bool logged = false;
        const bool done = ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false);
        SetEngineMemoryBudget(0);
        ASSERT_TRUE(done) << DbError;
        EXPECT_TRUE(logged);
        const std::vector<uint8_t> log = ReadBytes(Dir.File("BULK.MSG"));
        EXPECT_EQ(std::string(log.begin(), log.end()),
                  "Key:<" + std::string(sorted[4000].Call) + "> KeyNr: 1 Ref: 4901 not added\r\n");
        EXPECT_EQ(Walks("BULK"), expected);
        ExpectSound("BULK");
    }
}

// A reindex killed at any of its writes (pages of the first keys written, the last not yet built):
// the data stays whole and the next open refuses the index until a rebuild has made it again.
// Short of memory, the classic passes make it.
TEST_F(BulkLoad, ABuildKilledHalfwayIsRefusedByTheNextOpen) {
    const std::vector<TRec> records = MakeRecords(3000, 9);
    Store("CLASSIC", records, true);
    const std::vector<std::vector<TKeyRef>> expected = Walks("CLASSIC");
    Store("BULK", records, false);
    const std::vector<uint8_t> data = ReadBytes(Dir.File("BULK.DAT"));
    // The writes of a whole build, so that the kills fall among them up to the last one.
    int writes = 0;
    {
        SetReindexPassBudget(60000); // the keys in several passes
        OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) -> uint32_t {
            if (call == TOsCall::Write) ++writes;
            return 0;
        });
        bool logged = false;
        const bool built = ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false);
        OsSetFaultHook(nullptr);
        SetReindexPassBudget(0);
        ASSERT_TRUE(built) << DbError;
        ASSERT_GT(writes, 20);
    }
    for (int killAt :
         {1, 2, writes / 8, writes / 4, writes / 2, writes * 3 / 4, writes - 1, writes, 1000000}) {
        SCOPED_TRACE(killAt);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetReindexPassBudget(60000);
            int seen = 0;
            OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) -> uint32_t {
                if (call == TOsCall::Write && ++seen == killAt) raise(SIGKILL);
                return 0;
            });
            bool logged = false;
            _exit(ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status);
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        EXPECT_EQ(killed, killAt != 1000000);
        std::vector<uint8_t> now = ReadBytes(Dir.File("BULK.DAT"));
        ASSERT_EQ(now.size(), data.size());
        EXPECT_TRUE(std::equal(now.begin() + 44, now.end(), data.begin() + 44)) << "records changed";
        TFileBlock* fb = nullptr;
        if (killed) {
            EXPECT_FALSE(EngineOpenFileBlock(fb, Dir.File("BULK"), false, false, false, false));
            EXPECT_EQ(DbError, EsFileInUse);
            ResetDbStatus();
            bool logged = false;
            ASSERT_TRUE(ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false))
                << DbError;
        }
        EXPECT_EQ(Walks("BULK"), expected);
    }
    // Short of memory for the gathered keys, the classic passes build the same.
    SetEngineMemoryBudget(100000);
    bool logged = true;
    const bool done = ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false);
    SetEngineMemoryBudget(0);
    ASSERT_TRUE(done) << DbError;
    EXPECT_FALSE(logged);
    EXPECT_EQ(Walks("BULK"), expected);
    ExpectSound("BULK");
}

// A build on a disk that fills at one of its writes and stays full (its last writes, the close's,
// among them): the build fails and leaves the file to the next open, never in use by a fileblock left
// open; with room again a reindex builds the same index, short of memory or not.
TEST_F(BulkLoad, ABuildOnAFullDiskLeavesTheFileForTheNextBuild) {
    const std::vector<TRec> records = MakeRecords(3000, 11);
    Store("CLASSIC", records, true);
    const std::vector<std::vector<TKeyRef>> expected = Walks("CLASSIC");
    Store("BULK", records, false);
    for (int64_t memory : {0, 100000}) {
        SCOPED_TRACE(memory);
        int writes = 0;
        OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) -> uint32_t {
            if (call == TOsCall::Write) ++writes;
            return 0;
        });
        bool logged = false;
        SetEngineMemoryBudget(memory);
        ASSERT_TRUE(ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false)) << DbError;
        OsSetFaultHook(nullptr);
        ASSERT_GT(writes, 10);
        std::vector<int> fullFrom = {0, 1, writes / 4, writes / 2};
        for (int k = std::max(2, writes - 8); k < writes; ++k)
            fullFrom.push_back(k);
        for (const int k : fullFrom) {
            SCOPED_TRACE(k);
            int seen = 0;
            OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) -> uint32_t {
                return call == TOsCall::Write && seen++ >= k ? OsErrDiskFull : 0;
            });
            EXPECT_FALSE(ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false));
            OsSetFaultHook(nullptr);
            ResetDbStatus();
            ASSERT_TRUE(ReindexFileBlock(Dir.File("BULK"), 4, Keys, logged, false, BuildKey, false)) << DbError;
            EXPECT_EQ(Walks("BULK"), expected);
        }
        SetEngineMemoryBudget(0);
    }
    ExpectSound("BULK");
}

} // namespace
