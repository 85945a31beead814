// The block cache behind the data files' reads: whatever a read returns must be what the file holds.
#include "engine/isamfile.h"
#include "platform/os/osfile.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEngineFile CachedFile(const std::string& path, bool create) {
    TEngineFile f;
    f.Path = path;
    ResetDbStatus();
    EXPECT_TRUE(create ? FileCreate(f) : FileOpen(f, false, false));
    FileUseReadCache(f);
    return f;
}

// Seeded writes across block borders, past the end (leaving holes), truncations and reads of every
// size, checked against a copy of the file kept beside it: in a file of a few blocks, and in one of
// many, where a miss reads the blocks around it as well.
TEST(EngineReadCache, ReadsAlwaysShowTheFile) {
    for (const int64_t span : {40000, 400000}) {
        SCOPED_TRACE(span);
        TTempDir dir;
        TEngineFile f = CachedFile(dir.File("C.DAT"), true);
        std::vector<uint8_t> model;
        std::mt19937 rng(11);
        std::vector<uint8_t> buf(12000);
        for (int step = 0; step < 3000; ++step) {
            const int what = static_cast<int>(rng() % 10);
            const int64_t pos = rng() % span;
            const uint32_t count = 1 + rng() % (rng() % 4 == 0 ? 10000 : 300);
            ResetDbStatus();
            if (what < 3) {
                for (uint32_t i = 0; i < count; ++i)
                    buf[i] = static_cast<uint8_t>(rng());
                ASSERT_TRUE(FileWriteAt(f, pos, count, buf.data()));
                if (model.size() < static_cast<size_t>(pos + count)) model.resize(pos + count, 0);
                std::copy(buf.begin(), buf.begin() + count, model.begin() + pos);
            } else if (what == 3 && step % 7 == 0) {
                ASSERT_TRUE(FileWriteAt(f, pos, 0, nullptr));
                model.resize(pos, 0);
            } else {
                std::fill(buf.begin(), buf.end(), 0xEE);
                const bool ok = FileReadAt(f, pos, count, buf.data());
                const int64_t have = std::clamp<int64_t>(static_cast<int64_t>(model.size()) - pos, 0, count);
                ASSERT_EQ(ok, have == count) << "step " << step;
                if (!ok) {
                    ASSERT_EQ(DbError, EsShortRead);
                }
                ASSERT_EQ(FilePosition(f), pos + have);
                ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + have, model.begin() + pos)) << "step " << step;
            }
        }
        EXPECT_EQ(FileBytes(f.Path), model);
        EXPECT_TRUE(FileClose(f));
    }
}

TEST(EngineReadCache, FailedWritesAndFaultHooksReachTheFile) {
    TTempDir dir;
    TEngineFile f = CachedFile(dir.File("C.DAT"), true);
    std::vector<uint8_t> old(9000, 'a'), fresh(9000, 'b'), got(9000);
    ASSERT_TRUE(FileWriteAt(f, 0, 9000, old.data()));
    ASSERT_TRUE(FileReadAt(f, 100, 5000, got.data())); // now kept

    // A write that fails leaves the bytes of the file, not the ones that were to be written.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) {
        return call == TOsCall::Write ? OsErrAccessDenied : 0u;
    });
    EXPECT_FALSE(FileWriteAt(f, 0, 9000, fresh.data()));
    OsSetFaultHook(nullptr);
    ResetDbStatus();
    ASSERT_TRUE(FileReadAt(f, 100, 5000, got.data()));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 5000, old.begin()));

    // A read that a test makes fail fails, however recently the block was read.
    ASSERT_TRUE(FileReadAt(f, 100, 50, got.data()));
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) {
        return call == TOsCall::Read ? OsErrGeneralFailure : 0u;
    });
    EXPECT_FALSE(FileReadAt(f, 100, 50, got.data()));
    EXPECT_EQ(DbError, EsOsFailure);
    OsSetFaultHook(nullptr);
    ResetDbStatus();
    EXPECT_TRUE(FileClose(f));
}

// Adds write records a few bytes at a time: a block they fill up to its end is kept from then on (so
// the reads that follow find it), one they only reach into is not, as it may still grow.
TEST(EngineReadCache, SmallWritesKeepTheBlocksTheyFill) {
    TTempDir dir;
    TEngineFile f = CachedFile(dir.File("C.DAT"), true);
    std::vector<uint8_t> piece(100);
    for (int i = 0; i < 42; ++i) { // 4200 bytes: block 0 full, block 1 begun
        std::fill(piece.begin(), piece.end(), static_cast<uint8_t>('a' + i % 26));
        ASSERT_TRUE(FileWriteAt(f, i * 100, 100, piece.data()));
    }
    const std::vector<uint8_t> written = FileBytes(f.Path);
    {
        // Behind the cache's back: only a block that is not kept shows the change.
        std::fstream out(f.Path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(10);
        out.write("XX", 2);
        out.seekp(4150);
        out.write("YY", 2);
    }
    std::vector<uint8_t> got(2);
    ASSERT_TRUE(FileReadAt(f, 10, 2, got.data()));
    EXPECT_EQ(got, std::vector<uint8_t>(written.begin() + 10, written.begin() + 12));
    ASSERT_TRUE(FileReadAt(f, 4150, 2, got.data()));
    EXPECT_EQ(std::string(got.begin(), got.end()), "YY");
    EXPECT_TRUE(FileClose(f));
}

TEST(EngineReadCache, NothingKeptAcrossAClose) {
    TTempDir dir;
    TEngineFile f = CachedFile(dir.File("C.DAT"), true);
    std::vector<uint8_t> bytes(8192, 'a'), got(100);
    ASSERT_TRUE(FileWriteAt(f, 0, 8192, bytes.data()));
    ASSERT_TRUE(FileReadAt(f, 4000, 100, got.data()));
    ASSERT_TRUE(FileClose(f));
    {
        std::fstream out(dir.File("C.DAT"), std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(4000);
        out.write("changed", 7);
    }
    TEngineFile g = CachedFile(dir.File("C.DAT"), false);
    ASSERT_TRUE(FileReadAt(g, 4000, 100, got.data()));
    EXPECT_EQ(std::string(got.begin(), got.begin() + 8), "changeda");
    EXPECT_TRUE(FileClose(g));
}

// A read brings the blocks around it: the last block of the file, which collected appends are still
// to fill, must not be kept from such a read, nor any block across a truncation or a write.
TEST(EngineReadCache, BlocksReadAroundAMissFollowTheFile) {
    TTempDir dir;
    TEngineFile f = CachedFile(dir.File("C.DAT"), true);
    std::vector<uint8_t> model(10 * 4096 + 100);
    for (size_t i = 0; i < model.size(); ++i)
        model[i] = static_cast<uint8_t>(i * 13);
    ASSERT_TRUE(FileWriteAt(f, 0, static_cast<uint32_t>(model.size()), model.data()));
    ASSERT_TRUE(FileBufferAppends(f, 65536));
    std::vector<uint8_t> tail(5000, 'T'), got(8000);
    ASSERT_TRUE(FileWriteAt(f, static_cast<int64_t>(model.size()), 5000, tail.data()));
    model.insert(model.end(), tail.begin(), tail.end());

    // Reads far below the collected bytes, then across them, then a changed block beside a kept one.
    const auto check = [&](int64_t pos, uint32_t count) {
        ASSERT_TRUE(FileReadAt(f, pos, count, got.data())) << pos;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + count, model.begin() + pos)) << pos;
    };
    check(10, 100);
    check(9 * 4096, 4096);
    check(10 * 4096 + 50, 3000);
    std::vector<uint8_t> change(300, 'C');
    ASSERT_TRUE(FileWriteAt(f, 3 * 4096 - 100, 300, change.data()));
    std::copy(change.begin(), change.end(), model.begin() + 3 * 4096 - 100);
    check(3 * 4096 - 200, 500);
    // Cut inside a block; appends collected behind the cut; a read of the cut block's few bytes below
    // them, then one across them.
    ASSERT_TRUE(FileWriteAt(f, 4 * 4096 + 7, 0, nullptr));
    model.resize(4 * 4096 + 7);
    ASSERT_TRUE(FileWriteAt(f, 4 * 4096 + 7, 5000, tail.data()));
    model.insert(model.end(), tail.begin(), tail.end());
    check(4 * 4096, 7);
    check(3 * 4096, 8000);
    EXPECT_TRUE(FileClose(f));
    EXPECT_EQ(FileBytes(dir.File("C.DAT")), model);
}

} // namespace
