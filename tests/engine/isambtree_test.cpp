#include "engine/dbwrites.h"
#include "engine/isam.h"
#include "engine/isamint.h"
#include "platform/os/osfile.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace {

class BTreeKeys : public testing::Test {
protected:
    TTempDir Dir;
    TEngineSession Session{8}; // the smallest pool, so pages are evicted and read back all the time
    std::string Base = Dir.File("KEYS");
    TFileBlock* Fb = nullptr;

    void Make(uint8_t length, bool dups) {
        TEngineKeyDef keys[1] = {{length, static_cast<uint8_t>(dups ? 1 : 0)}};
        ASSERT_TRUE(EngineCreateFileBlock(Base, 21, 1, keys));
        Open();
    }
    void Open() { ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError; }
    void Close() { ASSERT_TRUE(EngineCloseFileBlock(Fb)) << DbError; }
    std::vector<std::pair<std::string, int32_t>> Walk(bool backward = false) {
        std::vector<std::pair<std::string, int32_t>> out;
        EXPECT_TRUE(EngineClearKey(Fb, 1));
        std::string key;
        int32_t ref = 0;
        while (backward ? EnginePrevKey(Fb, 1, ref, key) : EngineNextKey(Fb, 1, ref, key))
            out.emplace_back(key, ref);
        EXPECT_EQ(DbError, backward ? EsNoPrevKey : EsNoNextKey);
        return out;
    }
    std::string Check() {
        EXPECT_TRUE(EngineFlushFileBlock(Fb));
        return CheckIndex(Base + ".DAT", Base + ".IX", 1);
    }
};

using TEntries = std::vector<std::pair<std::string, int32_t>>;

std::string PaddedKey(int i) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "K%05d", i);
    return buf;
}

TEST_F(BTreeKeys, DuplicatesOrderByReference) {
    Make(10, true);
    ASSERT_TRUE(EngineAddKey(Fb, 1, 5, "SMITH"));
    ASSERT_TRUE(EngineAddKey(Fb, 1, 3, "SMITH"));
    EXPECT_EQ(Walk(), (TEntries{{"SMITH", 3}, {"SMITH", 5}}));
    EXPECT_FALSE(EngineAddKey(Fb, 1, 5, "SMITH"));
    EXPECT_EQ(DbError, EsKeyExists);
    EXPECT_EQ(EngineUsedKeys(Fb, 1), 2);
    int32_t ref = 0;
    ASSERT_TRUE(EngineFindKey(Fb, 1, ref, "SMITH"));
    EXPECT_EQ(ref, 3);
    EXPECT_TRUE(EngineKeyExists(Fb, 1, 5, "SMITH"));
    EXPECT_FALSE(EngineKeyExists(Fb, 1, 4, "SMITH"));
    EXPECT_TRUE(EngineKeyExists(Fb, 1, 0, "SMITH"));
}

TEST_F(BTreeKeys, UniqueIndexRefusesASecondKey) {
    Make(10, false);
    ASSERT_TRUE(EngineAddKey(Fb, 1, 5, "SMITH"));
    EXPECT_FALSE(EngineAddKey(Fb, 1, 7, "SMITH"));
    EXPECT_EQ(DbError, EsKeyExists);
    EXPECT_FALSE(EngineAddKey(Fb, 1, 7, "ELEVENCHARS"));
    EXPECT_EQ(DbError, EsKeyTooLong);
    // Deleting in a unique index goes by the key alone.
    EXPECT_TRUE(EngineDeleteKey(Fb, 1, 99, "SMITH"));
    EXPECT_FALSE(EngineDeleteKey(Fb, 1, 5, "SMITH"));
    EXPECT_EQ(DbError, EsKeyRefNotFound);
}

TEST_F(BTreeKeys, BytesCompareUnsignedShorterFirst) {
    Make(10, false);
    const char* keys[] = {"ABD", "a", "Z", "ABC", "AB", "\xC4", "", "A"};
    int32_t ref = 1;
    for (const char* k : keys)
        ASSERT_TRUE(EngineAddKey(Fb, 1, ref++, k)) << k;
    TEntries walk = Walk();
    std::vector<std::string> order;
    for (auto& e : walk)
        order.push_back(e.first);
    EXPECT_EQ(order, (std::vector<std::string>{"", "A", "AB", "ABC", "ABD", "Z", "a", "\xC4"}));
    EXPECT_EQ(Walk(true).front().first, "\xC4");
}

TEST_F(BTreeKeys, StepsWrapAroundAtTheEnds) {
    Make(5, false);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(EngineAddKey(Fb, 1, i, std::string(1, char('A' + i - 1))));
    std::string key;
    int32_t ref = 0;
    ASSERT_TRUE(EngineClearKey(Fb, 1));
    ASSERT_TRUE(EngineNextKey(Fb, 1, ref, key));
    EXPECT_EQ(key, "A");
    ASSERT_TRUE(EngineNextKey(Fb, 1, ref, key));
    ASSERT_TRUE(EngineNextKey(Fb, 1, ref, key));
    EXPECT_EQ(key, "C");
    EXPECT_FALSE(EngineNextKey(Fb, 1, ref, key));
    EXPECT_EQ(DbError, EsNoNextKey);
    EXPECT_EQ(EngineStatusClass(), 1);
    ASSERT_TRUE(EngineNextKey(Fb, 1, ref, key));
    EXPECT_EQ(key, "A");
    EXPECT_FALSE(EnginePrevKey(Fb, 1, ref, key));
    EXPECT_EQ(DbError, EsNoPrevKey);
    ASSERT_TRUE(EnginePrevKey(Fb, 1, ref, key));
    EXPECT_EQ(key, "C");
}

TEST_F(BTreeKeys, NextAfterTheCurrentEntryWasDeleted) {
    Make(5, false);
    for (int i = 1; i <= 200; ++i)
        ASSERT_TRUE(EngineAddKey(Fb, 1, i, std::to_string(1000 + i)));
    std::string key = "1100";
    int32_t ref = 0;
    ASSERT_TRUE(EngineFindKey(Fb, 1, ref, key));
    ASSERT_TRUE(EngineDeleteKey(Fb, 1, ref, key));
    ASSERT_TRUE(EngineNextKey(Fb, 1, ref, key));
    EXPECT_EQ(key, "1101");
    key = "1150";
    ASSERT_TRUE(EngineFindKey(Fb, 1, ref, key));
    ASSERT_TRUE(EngineDeleteKey(Fb, 1, ref, key));
    ASSERT_TRUE(EnginePrevKey(Fb, 1, ref, key));
    EXPECT_EQ(key, "1149");
    EXPECT_EQ(Check(), "");
}

TEST_F(BTreeKeys, SixtyThirdEntrySplitsTheRoot) {
    Make(10, false);
    for (int i = 1; i <= 62; ++i)
        ASSERT_TRUE(EngineAddKey(Fb, 1, i, "K" + std::to_string(100 + i)));
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    std::vector<uint8_t> ix = ReadBytes(Base + ".IX");
    EXPECT_EQ(LongAt(ix, 16), 1);
    EXPECT_EQ(WordAt(ix, 1184), 62);
    ASSERT_TRUE(EngineAddKey(Fb, 1, 63, "K163"));
    Close();
    ix = ReadBytes(Base + ".IX");
    int32_t root = LongAt(ix, 16);
    EXPECT_EQ(root, 3);
    size_t rootAt = root * 1184;
    EXPECT_EQ(WordAt(ix, rootAt), 1);
    int32_t left = LongAt(ix, rootAt + 2);
    int32_t right = LongAt(ix, rootAt + 6 + 4);
    EXPECT_EQ(WordAt(ix, left * 1184), 31);
    EXPECT_EQ(WordAt(ix, right * 1184), 31);
    EXPECT_EQ(ix[rootAt + 6 + 9 + 3], '2'); // "K132" went up
    EXPECT_EQ(CheckIndex(Base + ".DAT", Base + ".IX", 1), "");
}

TEST_F(BTreeKeys, FindAbsentKeyWithLargerKeysPresent) {
    Make(10, true);
    ASSERT_TRUE(EngineAddKey(Fb, 1, 1, "BAKER"));
    ASSERT_TRUE(EngineAddKey(Fb, 1, 2, "SMITHERS"));
    int32_t ref = 0;
    EXPECT_FALSE(EngineFindKey(Fb, 1, ref, "SMITH"));
    EXPECT_EQ(DbError, EsKeyNotFound);
    EXPECT_FALSE(EngineFindKey(Fb, 1, ref, "ZZZ"));
    EXPECT_EQ(DbError, EsKeyNotFound);
    std::string key = "SMITH";
    ASSERT_TRUE(EngineSearchKey(Fb, 1, ref, key));
    EXPECT_EQ(key, "SMITHERS");
    EXPECT_EQ(ref, 2);
    key = "ZZZ";
    EXPECT_FALSE(EngineSearchKey(Fb, 1, ref, key));
    EXPECT_EQ(DbError, EsNoKeyFound);
}

TEST_F(BTreeKeys, FindByKeyAndReference) {
    Make(10, true);
    for (int32_t r : {2, 4, 6})
        ASSERT_TRUE(EngineAddKey(Fb, 1, r, "CALL"));
    struct {
        int32_t Ref;
        int Direction;
        bool Ok;
        int32_t Expected; // reference found, or status
    } cases[] = {{4, 0, true, 4}, {3, 0, false, EsKeyRefAbsent}, {3, 1, true, 4},
                 {3, -1, true, 2}, {7, 1, false, EsNoNextKey},   {1, -1, false, EsNoPrevKey}};
    for (const auto& c : cases) {
        int32_t ref = c.Ref;
        std::string key = "CALL";
        bool ok = EngineFindKeyAndRef(Fb, 1, ref, key, c.Direction);
        EXPECT_EQ(ok, c.Ok) << c.Ref << " " << c.Direction;
        EXPECT_EQ(ok ? ref : DbError, c.Expected) << c.Ref << " " << c.Direction;
    }
    int32_t ref = 7;
    std::string key = "CALL";
    ASSERT_TRUE(EngineFindKeyAndRefOrNear(Fb, 1, ref, key));
    EXPECT_EQ(ref, 6);
}

TEST_F(BTreeKeys, ApproximatePositions) {
    Make(10, false);
    const int c = 20;
    for (int i = 1; i <= c; ++i)
        ASSERT_TRUE(EngineAddKey(Fb, 1, i, PaddedKey(i)));
    const uint16_t scale = 1000;
    for (int i : {1, 5, 10, 20}) {
        uint16_t pos = 0;
        ASSERT_TRUE(EngineKeyPosition(Fb, 1, pos, scale, PaddedKey(i), i));
        EXPECT_EQ(pos, i * (scale + 1) / (c + 1)) << i;
    }
    uint16_t pos = 0;
    EXPECT_FALSE(EngineKeyPosition(Fb, 1, pos, 0, PaddedKey(1), 1));
    EXPECT_EQ(DbError, EsScaleZero);
    std::string key;
    int32_t ref = 0;
    EXPECT_FALSE(EngineKeyAtPosition(Fb, 1, 0, 0, key, ref));
    EXPECT_EQ(DbError, EsPositionAboveScale);
    EXPECT_FALSE(EngineKeyAtPosition(Fb, 1, 11, 10, key, ref));
    EXPECT_EQ(DbError, EsPositionAboveScale);
    ASSERT_TRUE(EngineKeyAtPosition(Fb, 1, 500, 1000, key, ref));
    EXPECT_EQ(key, PaddedKey(10));
    ASSERT_TRUE(EngineKeyAtPosition(Fb, 1, 1000, 1000, key, ref));
    EXPECT_EQ(key, PaddedKey(20));
    ASSERT_TRUE(EngineKeyAtPosition(Fb, 1, 0, 1000, key, ref));
    EXPECT_EQ(ref, 0); // before the first entry
    // Positions along a deeper tree still rise with the key.
    for (int i = c + 1; i <= 3000; ++i)
        ASSERT_TRUE(EngineAddKey(Fb, 1, i, PaddedKey(i)));
    uint16_t last = 0;
    for (int i = 1; i <= 3000; i += 97) {
        ASSERT_TRUE(EngineKeyPosition(Fb, 1, pos, scale, PaddedKey(i), i));
        EXPECT_GE(pos, last);
        last = pos;
    }
    EXPECT_GT(last, 900);
    ASSERT_TRUE(EngineKeyAtPosition(Fb, 1, 500, 1000, key, ref));
    EXPECT_GT(ref, 1200);
    EXPECT_LT(ref, 1800);
    // An empty index.
    Close();
    Make(10, false);
    EXPECT_FALSE(EngineKeyPosition(Fb, 1, pos, scale, "A", 0));
    EXPECT_EQ(DbError, EsIndexEmptyPos);
    EXPECT_FALSE(EngineKeyAtPosition(Fb, 1, 1, 10, key, ref));
    EXPECT_EQ(DbError, EsIndexEmptyAt);
}

TEST_F(BTreeKeys, ManyKeysStaySoundThroughGrowthAndShrinking) {
    Make(8, true);
    std::mt19937 rng(7);
    std::set<std::pair<std::string, int32_t>> model;
    for (int32_t i = 1; i <= 6000; ++i) {
        std::string k = std::to_string(rng() % 3000);
        ASSERT_TRUE(EngineAddKey(Fb, 1, i, k)) << i;
        model.emplace(k, i);
    }
    EXPECT_EQ(Check(), "");
    std::vector<std::pair<std::string, int32_t>> all(model.begin(), model.end());
    std::shuffle(all.begin(), all.end(), rng);
    for (size_t i = 0; i < all.size() * 9 / 10; ++i) {
        ASSERT_TRUE(EngineDeleteKey(Fb, 1, all[i].second, all[i].first)) << i;
        model.erase(all[i]);
        if (i % 1000 == 0) {
            ASSERT_EQ(Check(), "") << i;
        }
    }
    EXPECT_EQ(Check(), "");
    TEntries forward = Walk();
    TEntries expected(model.begin(), model.end());
    EXPECT_EQ(forward, expected);
    TEntries backward = Walk(true);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);
    EXPECT_EQ(EngineUsedKeys(Fb, 1), static_cast<int32_t>(model.size()));
    // Emptying the index frees every page; the next add starts a new root.
    for (auto& e : expected)
        ASSERT_TRUE(EngineDeleteKey(Fb, 1, e.second, e.first));
    EXPECT_EQ(Check(), "");
    EXPECT_TRUE(Walk().empty());
    Close();
    EXPECT_EQ(LongAt(ReadBytes(Base + ".IX"), 16), 0);
}

// The entries of key 1 in order.
TEntries KeysOf(TFileBlock* fb) {
    TEntries walked;
    std::string key;
    int32_t ref = 0;
    EXPECT_TRUE(EngineClearKey(fb, 1));
    while (EngineNextKey(fb, 1, ref, key))
        walked.emplace_back(key, ref);
    return walked;
}

// A full disk at any page of an add: the add fails and the tree stays as it was, also when the leaf
// has split and the disk fills at the page of the level above it (a split of two levels, or the new
// root). Ascending keys fill the leaves, so that the adds reach a third level.
TEST(BTreeFullDisk, AnAddWithoutRoomForItsPagesLeavesTheTreeWhole) {
    TTempDir dir;
    TEngineSession session{512}; // every page stays in the pool: each index write is a new row
    const std::string base = dir.File("KEYS");
    TEngineKeyDef keys[1] = {{6, 0}};
    ASSERT_TRUE(EngineCreateFileBlock(base, 21, 1, keys));
    TFileBlock* fb = nullptr;
    ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false));
    int failAt = -1, writes = 0;
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        if (call != TOsCall::Write || path.find(".IX") == std::string::npos) return 0;
        return writes++ == failAt ? OsErrDiskFull : 0;
    });
    TEntries expected;
    int multiLevelAdds = 0;
    for (int32_t i = 1; i <= 4200; ++i) {
        const int32_t pagesBefore = fb->Desc[1].InUse;
        for (failAt = 0;; ++failAt) {
            writes = 0;
            if (EngineAddKey(fb, 1, i, PaddedKey(i))) break;
            ASSERT_EQ(DbError, EsShortWrite) << i;
            // Checked only where a page was refused, which is where a half-done split would show.
            ASSERT_EQ(KeysOf(fb), expected) << "add " << i << ", disk full at index write " << failAt;
            ASSERT_EQ(EngineUsedKeys(fb, 1), static_cast<int32_t>(expected.size()));
        }
        expected.emplace_back(PaddedKey(i), i);
        if (fb->Desc[1].InUse - pagesBefore >= 2) ++multiLevelAdds;
    }
    failAt = -1;
    OsSetFaultHook(nullptr);
    EXPECT_GE(multiLevelAdds, 1) << "no add split more than one level";
    ASSERT_TRUE(EngineCloseFileBlock(fb));
    std::vector<TIndexEntry> entries;
    EXPECT_EQ(CheckIndex(base + ".DAT", base + ".IX", 1, &entries), "");
    EXPECT_EQ(entries.size(), expected.size());
}

// A full disk at the write that gives an emptied page to the free chain (a merge of two pages, or the
// root of a level that went): the delete stands and the tree stays whole; the page is only lost room.
// Ascending keys built three levels; every delete finds the disk full from its first index write.
TEST(BTreeFullDisk, ADeleteWithoutRoomToFreeItsPageStandsWithTheTreeWhole) {
    TTempDir dir;
    TEngineSession session{512}; // every page stays in the pool: a delete writes only a freed page's link
    const std::string base = dir.File("KEYS");
    TEngineKeyDef keys[1] = {{6, 0}};
    ASSERT_TRUE(EngineCreateFileBlock(base, 21, 1, keys));
    TFileBlock* fb = nullptr;
    ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false));
    TEntries expected;
    for (int32_t i = 1; i <= 4200; ++i) {
        ASSERT_TRUE(EngineAddKey(fb, 1, i, PaddedKey(i)));
        expected.emplace_back(PaddedKey(i), i);
    }
    int refused = 0;
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        if (call != TOsCall::Write || path.find(".IX") == std::string::npos) return 0;
        ++refused;
        return OsErrDiskFull;
    });
    // Every other key from the middle outwards, then the rest: merges on both sides, and levels going.
    std::vector<int32_t> order;
    for (int32_t i = 2100; i >= 1; i -= 2)
        order.push_back(i);
    for (int32_t i = 2101; i <= 4200; i += 2)
        order.push_back(i);
    for (int32_t i = 1; i <= 4200; ++i)
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    int freesRefused = 0;
    for (int32_t i : order) {
        const int before = refused;
        ASSERT_TRUE(EngineDeleteKey(fb, 1, i, PaddedKey(i))) << i << " " << DbError;
        expected.erase(std::find(expected.begin(), expected.end(), std::make_pair(PaddedKey(i), i)));
        if (refused == before) continue;
        ++freesRefused;
        EXPECT_TRUE(DbNoRoomNoted()) << i;
        ClearDbNoRoom();
        // Checked where a free was refused, which is where a key gone with its delete refused would show.
        ASSERT_EQ(KeysOf(fb), expected) << "delete " << i;
        ASSERT_EQ(EngineUsedKeys(fb, 1), static_cast<int32_t>(expected.size()));
    }
    OsSetFaultHook(nullptr);
    EXPECT_GE(freesRefused, 1) << "no delete freed a page";
    // Room again: the emptied index takes keys anew.
    ASSERT_TRUE(EngineAddKey(fb, 1, 7, PaddedKey(7)));
    ASSERT_TRUE(EngineCloseFileBlock(fb));
    const std::string check = CheckIndex(base + ".DAT", base + ".IX", 1);
    // The pages the free chain could not take are lost room, nothing else.
    EXPECT_TRUE(check.empty() || check.ends_with(" pages lost")) << check;
}

} // namespace
