// The page pool's compact tier holds changed pages long after their expanded buffer was taken for
// another page: a flush must still find and write every one of them, so that the file on disk is
// whole once the in-use flag is cleared, and a close must not drop one unwritten.
#include "engine/isam.h"
#include "engine/isamint.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using TModel = std::set<std::pair<std::string, int32_t>>;

// The index on disk against the model: sound, and the same entries in the same order.
void ExpectOnDisk(const std::string& base, const TModel& model) {
    std::vector<TIndexEntry> entries;
    ASSERT_EQ(CheckIndex(base + ".DAT", base + ".IX", 1, &entries), "");
    ASSERT_EQ(entries.size(), model.size());
    auto m = model.begin();
    for (size_t i = 0; i < entries.size(); ++i, ++m) {
        ASSERT_EQ(entries[i].Key, m->first) << "entry " << i;
        ASSERT_EQ(entries[i].Ref, m->second) << "entry " << i;
    }
}

// Few expanded buffers and a compact tier that never overflows: every page taken from a buffer
// waits, changed, in the compact tier, until only the flush or the close writes it. The pages of
// one part of the index are changed until the pool's list of changed compact pages is about to be
// tidied; reads in another part then push them out of their buffers, and the flush that follows
// must write each of them, as must the close.
TEST(PagePool, FlushAndCloseWriteEveryChangedPageOfTheCompactTier) {
    TTempDir dir;
    TEngineSession session(8);
    ASSERT_TRUE(PoolSetCompactBytes(64 * 1024 * 1024));
    const std::string base = dir.File("POOL");
    const TEngineKeyDef keys[1] = {{20, 1}};
    ASSERT_TRUE(EngineCreateFileBlock(base, 21, 1, keys));
    TFileBlock* fb = nullptr;
    ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false));
    std::mt19937 rng(11);
    TModel model;
    int32_t ref = 0;
    auto add = [&](char part) {
        const std::string key = part + std::to_string(100000 + rng() % 900000);
        ASSERT_TRUE(EngineAddKey(fb, 1, ++ref, key)) << DbError;
        model.insert({key, ref});
    };
    for (int i = 0; i < 3000; ++i) {
        add(i % 2 == 0 ? 'a' : 'z');
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(EngineFlushFileBlock(fb));
    // Changes in the first part, stopped just below the size at which the list is tidied.
    for (int i = 0; i < 100000; ++i) {
        add('a');
        if (HasFatalFailure())
            return;
        if (fb->CompactDirty.size() >= 1021 && fb->CompactDirty.size() < 1024)
            break;
    }
    ASSERT_GE(fb->CompactDirty.size(), 1021u);
    ASSERT_LT(fb->CompactDirty.size(), 1024u);
    // Reads in the other part take every buffer of the first part.
    for (const auto& [key, r] : model) {
        if (key[0] != 'z' || rng() % 4 != 0)
            continue;
        int32_t found = 0;
        ASSERT_TRUE(EngineFindKey(fb, 1, found, key)) << key;
    }
    ASSERT_TRUE(EngineFlushFileBlock(fb));
    ExpectOnDisk(base, model);
    ASSERT_TRUE(EngineCloseFileBlock(fb));
    ExpectOnDisk(base, model);
}

} // namespace
