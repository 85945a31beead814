// Variable records read through the section window: chains that lie within one block of the data
// file, chains that cross into the block below, chains moved elsewhere by a rewrite, and reads right
// after a change, at the slot length of the logbooks.
#include "engine/isam.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int S = 23;

class SectionWindow : public testing::Test {
protected:
    TTempDir Dir;
    TEngineSession Session;
    std::string Base = Dir.File("WIN");
    TFileBlock* Fb = nullptr;

    void SetUp() override {
        ASSERT_TRUE(EngineCreateFileBlock(Base, S, 0, nullptr));
        Open();
    }
    void TearDown() override {
        if (Fb != nullptr) EngineCloseFileBlock(Fb);
        EngineFreeSectionBuffer();
    }
    void Open() { ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)); }
    void Reopen() {
        ASSERT_TRUE(EngineCloseFileBlock(Fb));
        Open();
    }

    static std::vector<uint8_t> Record(int length, int seed) {
        std::vector<uint8_t> r(length);
        for (int i = 4; i < length; ++i)
            r[i] = static_cast<uint8_t>(1 + (i * 7 + seed * 13) % 251);
        return r;
    }
    int32_t Add(const std::vector<uint8_t>& r) {
        int32_t ref = 0;
        EXPECT_TRUE(EngineAddVarRecord(Fb, ref, r.data(), static_cast<uint16_t>(r.size()))) << DbError;
        return ref;
    }
    std::vector<uint8_t> Get(int32_t ref, uint16_t capacity = 65520) {
        std::vector<uint8_t> out(capacity);
        uint16_t length = capacity;
        EXPECT_TRUE(EngineGetVarRecord(Fb, ref, out.data(), length)) << ref << " " << DbError;
        out.resize(length);
        return out;
    }
};

// Enough records of mixed lengths that main sections fall at every place of a 4 KB block, some of
// them at its start with their continuations in the block below.
TEST_F(SectionWindow, EveryRecordReadsBackAfterAColdOpen) {
    std::mt19937 rng(5);
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> added;
    for (int i = 0; i < 1500; ++i) {
        const int length = 5 + static_cast<int>(rng() % (i % 50 == 0 ? 3000 : 400));
        auto r = Record(length, i);
        added.emplace_back(Add(r), r);
    }
    Reopen();
    int crossing = 0;
    for (const auto& [ref, r] : added) {
        const int64_t firstByte =
            (static_cast<int64_t>(ref) - (static_cast<int64_t>(r.size()) + 15) / 16) * S;
        crossing += firstByte / 4096 != static_cast<int64_t>(ref) * S / 4096;
        ASSERT_EQ(Get(ref), r) << ref;
        const uint16_t cut = static_cast<uint16_t>(r.size() / 2 + 1);
        ASSERT_EQ(Get(ref, cut), std::vector<uint8_t>(r.begin(), r.begin() + cut)) << ref;
    }
    EXPECT_GT(crossing, 20); // the case the window must read twice for is really there
    // Backwards, so no read is helped by the one before.
    Reopen();
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        ASSERT_EQ(Get(it->first), it->second) << it->first;
}

// A rewrite puts the new chain in free slots away from the main section, and a read right after a
// change sees the change, not what an earlier read of the same slots held.
TEST_F(SectionWindow, RewrittenAndScatteredChainsReadAsWritten) {
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> added;
    for (int i = 0; i < 400; ++i) {
        auto r = Record(40 + (i * 37) % 500, i);
        added.emplace_back(Add(r), r);
    }
    // Free slots all over the file, then rewrite records into them.
    for (int i = 1; i < 400; i += 3)
        ASSERT_TRUE(EngineDeleteVarRecord(Fb, added[i].first));
    for (int i = 0; i < 400; i += 3) {
        ASSERT_EQ(Get(added[i].first), added[i].second);
        auto r = Record(60 + (i * 53) % 700, 1000 + i);
        ASSERT_TRUE(EnginePutVarRecord(Fb, added[i].first, r.data(), static_cast<uint16_t>(r.size())))
            << DbError;
        added[i].second = r;
        ASSERT_EQ(Get(added[i].first), r) << i;
    }
    Reopen();
    for (int i = 0; i < 400; ++i) {
        if (i % 3 != 1) {
            ASSERT_EQ(Get(added[i].first), added[i].second) << i;
        }
    }
}

} // namespace
