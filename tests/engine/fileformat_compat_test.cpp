// Files written by the engine before its page pool and record writes were tuned open here with the
// same records and keys, and the tuned engine writes the same files: the data file byte for byte,
// the index page for page. The page pool's compact tier keeps changed pages until a flush or close
// writes them, also when it overflows or a fileblock at the same address follows a closed one.
#include "engine/isam.h"
#include "engine/isamint.h"
#include "tests/engine/compat_ops.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <random>
#include <set>

namespace {

std::string FixtureBase() { return FixturePath("engine_compat/COMPAT"); }

// Every record through every key: the keys in order, each naming a record that builds that key.
void ExpectContents(TFileBlock* fb, const compat::TState& st) {
    for (int k = 1; k <= compat::KeyCount; ++k) {
        SCOPED_TRACE("key " + std::to_string(k));
        EXPECT_EQ(EngineUsedKeys(fb, k), static_cast<int32_t>(st.Records.size()));
        ASSERT_TRUE(EngineClearKey(fb, k));
        std::string key, previous;
        int32_t ref = 0;
        std::set<int32_t> seen;
        while (EngineNextKey(fb, k, ref, key)) {
            EXPECT_LE(previous, key);
            previous = key;
            auto it = st.Records.find(ref);
            ASSERT_NE(it, st.Records.end()) << "ref " << ref;
            EXPECT_EQ(compat::KeyOf(it->second, k), key);
            std::vector<uint8_t> r(8023);
            uint16_t length = static_cast<uint16_t>(r.size());
            ASSERT_TRUE(EngineGetVarRecord(fb, ref, r.data(), length)) << DbError;
            r.resize(length);
            EXPECT_EQ(r, it->second) << "ref " << ref;
            seen.insert(ref);
        }
        EXPECT_EQ(DbError, EsNoNextKey);
        EXPECT_EQ(seen.size(), st.Records.size());
    }
}

// The stored pages of an index file, decoded: item count, leftmost child and each item's reference,
// child and key (the bytes behind a key are not part of it); free pages only as such.
std::vector<std::string> DecodedPages(const std::string& ixPath) {
    std::vector<uint8_t> ix = ReadBytes(ixPath);
    std::vector<std::string> pages;
    int32_t width = 0;
    std::vector<std::pair<int32_t, int32_t>> layout; // offset, page size
    for (int k = 0; k < compat::KeyCount; ++k) {
        int32_t pageSize = LongAt(ix, width + 12);
        layout.emplace_back(width, pageSize);
        width += pageSize;
    }
    for (int k = 0; k < compat::KeyCount; ++k) {
        auto [offset, pageSize] = layout[k];
        const int keyLength = compat::Keys[k].KeyLength;
        // The key header without the consistency stamp, then each page in use.
        pages.emplace_back(reinterpret_cast<const char*>(ix.data() + offset), 28);
        const int32_t inUse = LongAt(ix, offset + 8);
        // Pages on the free chain hold whatever they last held: only their place in the chain counts.
        std::set<int32_t> free;
        for (int32_t f = LongAt(ix, offset); f >= 1 && f <= inUse && free.insert(f).second;)
            f = LongAt(ix, static_cast<size_t>(f) * width + offset);
        for (int32_t p = 1; p <= inUse; ++p) {
            const size_t at = static_cast<size_t>(p) * width + offset;
            if (free.count(p) != 0) {
                pages.push_back("free");
                continue;
            }
            std::string page = std::to_string(WordAt(ix, at)) + "/" + std::to_string(LongAt(ix, at + 2));
            for (int i = 0; i < WordAt(ix, at) && i < 62; ++i) {
                const size_t item = at + 6 + static_cast<size_t>(i) * (keyLength + 9);
                page += "|" + std::to_string(LongAt(ix, item)) + "," + std::to_string(LongAt(ix, item + 4)) + "," +
                        std::string(reinterpret_cast<const char*>(ix.data() + item + 9), ix[item + 8]);
            }
            pages.push_back(page);
        }
    }
    return pages;
}

TEST(FileFormatCompat, OlderFilesOpenWithTheirRecordsAndKeysAndTakeChanges) {
    TTempDir dir;
    TEngineSession session(1024);
    const std::string base = dir.File("COMPAT");
    ASSERT_TRUE(FileThere(FixtureBase() + ".DAT")) << FixtureBase();
    std::filesystem::copy_file(FixtureBase() + ".DAT", base + ".DAT");
    std::filesystem::copy_file(FixtureBase() + ".IX", base + ".IX");

    compat::TState st;
    {
        // The series again, in a scratch file, only for the records it leaves.
        TFileBlock* scratch = nullptr;
        const std::string other = dir.File("SCRATCH");
        ASSERT_TRUE(EngineCreateFileBlock(other, compat::SectionLength, compat::KeyCount, compat::Keys));
        ASSERT_TRUE(EngineOpenFileBlock(scratch, other, false, false, false, false));
        ASSERT_TRUE(compat::Run(scratch, st)) << DbError;
        ASSERT_TRUE(EngineCloseFileBlock(scratch));
    }
    TFileBlock* fb = nullptr;
    ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false)) << DbError;
    ExpectContents(fb, st);

    // Changes by the tuned engine leave a file that the format's own reader finds sound.
    int32_t number = 1000;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(compat::Add(fb, st, number++)) << DbError;
    std::vector<int32_t> refs;
    for (auto& [ref, r] : st.Records)
        refs.push_back(ref);
    for (size_t i = 0; i < refs.size(); i += 9)
        ASSERT_TRUE(compat::Remove(fb, st, refs[i])) << DbError;
    ASSERT_TRUE(EngineCloseFileBlock(fb));
    for (int k = 1; k <= compat::KeyCount; ++k)
        EXPECT_EQ(CheckIndex(base + ".DAT", base + ".IX", k), "") << "key " << k;
    ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false)) << DbError;
    ExpectContents(fb, st);
    ASSERT_TRUE(EngineCloseFileBlock(fb));
}

TEST(FileFormatCompat, TheSameChangesWriteTheSameFiles) {
    for (int32_t buffers : {8, 16, 1024}) {
        SCOPED_TRACE("buffers " + std::to_string(buffers));
        TTempDir dir;
        TEngineSession session(buffers);
        const std::string base = dir.File("COMPAT");
        TFileBlock* fb = nullptr;
        compat::TState st;
        ASSERT_TRUE(EngineCreateFileBlock(base, compat::SectionLength, compat::KeyCount, compat::Keys));
        ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false));
        ASSERT_TRUE(compat::Run(fb, st)) << DbError;
        ASSERT_TRUE(EngineCloseFileBlock(fb));
        // Byte for byte but the generation, which counts the sessions that changed the file (the
        // flushes, in the untuned engine).
        std::vector<uint8_t> dat = ReadBytes(base + ".DAT"), oldDat = ReadBytes(FixtureBase() + ".DAT");
        ASSERT_GE(dat.size(), 23u);
        ASSERT_EQ(dat.size(), oldDat.size());
        uint16_t generation;
        std::memcpy(&generation, dat.data() + DataStampOffset, 2);
        std::copy(oldDat.begin() + DataStampOffset, oldDat.begin() + DataStampOffset + 2, dat.begin() + DataStampOffset);
        // A free slot's bytes past its link are not significant: the engine clears its length word and
        // link, so that no later chain can take it for a section of its own.
        const int32_t s = compat::SectionLength;
        std::vector<bool> seen(oldDat.size() / s);
        for (int32_t slot = LongAt(oldDat, 0); slot > 0 && static_cast<size_t>(slot) < seen.size() && !seen[slot];
             slot = LongAt(oldDat, static_cast<size_t>(slot) * s)) {
            seen[slot] = true;
            const size_t trailer = static_cast<size_t>(slot + 1) * s - 6;
            EXPECT_TRUE(std::all_of(dat.begin() + trailer, dat.begin() + trailer + 6, [](uint8_t b) { return b == 0; }))
                << "free slot " << slot;
            std::copy(oldDat.begin() + trailer, oldDat.begin() + trailer + 6, dat.begin() + trailer);
        }
        EXPECT_EQ(dat, oldDat);
        EXPECT_EQ(DecodedPages(base + ".IX"), DecodedPages(FixtureBase() + ".IX"));
        // The stamp too: the untuned engine takes this index as written with its data file.
        std::vector<uint8_t> ix = ReadBytes(base + ".IX"), old = ReadBytes(FixtureBase() + ".IX");
        ASSERT_GE(ix.size(), 52u);
        TIndexStamp stamp, oldStamp;
        std::memcpy(&stamp, ix.data() + IndexStampOffset, sizeof stamp);
        std::memcpy(&oldStamp, old.data() + IndexStampOffset, sizeof oldStamp);
        EXPECT_EQ(stamp.Generation, generation);
        EXPECT_EQ(stamp.Check, IndexStampCheck(stamp));
        stamp.Generation = oldStamp.Generation;
        stamp.Check = oldStamp.Check;
        EXPECT_EQ(std::memcmp(&stamp, &oldStamp, sizeof stamp), 0);
    }
}

// A large index in a pool whose compact tier is far too small for it: pages leave the compact tier
// for the disk while changed, come back, are freed and reused; a flush in the middle and the close
// write all of them, and a fileblock opened afterwards sees none of the closed one's pages.
TEST(FileFormatCompat, CompactPoolOverflowsAndForgetsClosedFiles) {
    TTempDir dir;
    TEngineSession session(64);
    ASSERT_TRUE(PoolSetCompactBytes(64 * 1024));
    const std::string base = dir.File("BIG");
    const TEngineKeyDef keys[1] = {{50, 1}};
    ASSERT_TRUE(EngineCreateFileBlock(base, 21, 1, keys));
    TFileBlock* fb = nullptr;
    ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false));
    std::mt19937 rng(3);
    std::multiset<std::pair<std::string, int32_t>> model;
    for (int32_t i = 1; i <= 12000; ++i) {
        std::string key = std::to_string(rng() % 100000);
        key.resize(30 + rng() % 21, 'k');
        ASSERT_TRUE(EngineAddKey(fb, 1, i, key)) << DbError;
        model.insert({key, i});
        if (i % 3 == 0) {
            auto it = std::next(model.begin(), static_cast<long>(rng() % model.size()));
            ASSERT_TRUE(EngineDeleteKey(fb, 1, it->second, it->first)) << DbError;
            model.erase(it);
        }
        if (i == 6000) {
            ASSERT_TRUE(EngineFlushFileBlock(fb));
        }
    }
    EXPECT_LE(PoolCompactBytes(), 64 * 1024);
    ASSERT_TRUE(EngineCloseFileBlock(fb));
    std::vector<TIndexEntry> entries;
    ASSERT_EQ(CheckIndex(base + ".DAT", base + ".IX", 1, &entries), "");
    ASSERT_EQ(entries.size(), model.size());
    auto m = model.begin();
    for (size_t i = 0; i < entries.size(); ++i, ++m) {
        ASSERT_EQ(entries[i].Key, m->first);
        ASSERT_EQ(entries[i].Ref, m->second);
    }

    // Another index of the same shape but other keys, opened where the closed one may have lived.
    const std::string other = dir.File("OTHER");
    ASSERT_TRUE(EngineCreateFileBlock(other, 21, 1, keys));
    ASSERT_TRUE(EngineOpenFileBlock(fb, other, false, false, false, false));
    for (int32_t i = 1; i <= 3000; ++i)
        ASSERT_TRUE(EngineAddKey(fb, 1, i, "other" + std::to_string(100000 + i)));
    ASSERT_TRUE(EngineCloseFileBlock(fb));
    ASSERT_TRUE(EngineOpenFileBlock(fb, other, false, false, false, false));
    EXPECT_EQ(EngineUsedKeys(fb, 1), 3000);
    std::string key;
    int32_t ref = 0;
    ASSERT_TRUE(EngineClearKey(fb, 1));
    int32_t n = 0;
    while (EngineNextKey(fb, 1, ref, key))
        ASSERT_EQ(key, "other" + std::to_string(100000 + ++n));
    EXPECT_EQ(n, 3000);
    ASSERT_TRUE(EngineCloseFileBlock(fb));
}

} // namespace
