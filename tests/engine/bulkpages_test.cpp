// Pages of a bulk build held and written in position order: whatever the budget, and with the memory
// running short, the index file comes out as with each page written on its own into zero-filled rows,
// also where the rows existed before and where keys of other widths share them.
#include "engine/isamint.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

namespace {

// Three keys of different page sizes, so that a row holds slots of three widths.
const TEngineKeyDef Keys[3] = {{5, 1}, {20, 1}, {9, 1}};

struct TPageImage {
    int KeyNr;
    int32_t PageNr;
    std::vector<uint8_t> Bytes; // count, leftmost child, items
};

// A page of random items (the key length byte within the key's length) for a page number.
std::vector<uint8_t> RandomPage(const TFileBlock* fb, int keyNr, std::mt19937& rng) {
    const THeaderDesc& d = fb->Desc[keyNr];
    const int itemSize = d.KeyLength + IndexItemOverhead;
    const auto count = static_cast<uint16_t>(1 + rng() % d.ItemsPerPage);
    std::vector<uint8_t> bytes(IndexPageOverhead + count * itemSize);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(1 + rng() % 255);
    std::memcpy(bytes.data(), &count, 2);
    for (int i = 0; i < count; ++i)
        bytes[IndexPageOverhead + i * itemSize + 8] = static_cast<uint8_t>(rng() % (d.KeyLength + 1));
    return bytes;
}

class BulkPages : public testing::Test {
protected:
    TTempDir Dir;
    TEngineSession Session;

    // Key 2 gets three pages the ordinary way, so that three rows are in the file; then key 1 seven
    // pages, key 3 five and key 2 two more are allocated and written, in a shuffled order, either
    // each on its own (budget < 0) or through the held pages, with memory for them if given.
    std::vector<uint8_t> Build(const std::string& name, int64_t budget, int64_t memory = 0) {
        const std::string base = Dir.File(name);
        EXPECT_TRUE(EngineCreateFileBlock(base, 44, 3, Keys)) << DbError;
        TFileBlock* fb = nullptr;
        EXPECT_TRUE(OpenFileBlockInner(fb, base, false, false)) << DbError;
        if (fb == nullptr) return {};
        std::mt19937 rng(5);
        std::vector<TPageImage> first, later;
        for (int i = 0; i < 3; ++i) {
            int32_t page = 0;
            EXPECT_TRUE(AllocateSlot(fb, 2, page));
            first.push_back({2, page, RandomPage(fb, 2, rng)});
        }
        for (const TPageImage& p : first) {
            int32_t leftChild = 0;
            std::memcpy(&leftChild, p.Bytes.data() + 2, 4);
            EXPECT_TRUE(WritePageImage(fb, 2, p.PageNr, static_cast<uint16_t>(p.Bytes[0] | p.Bytes[1] << 8),
                                       leftChild, p.Bytes.data() + IndexPageOverhead))
                << DbError;
        }
        // Held from before the rows are added, which they write whole.
        std::optional<TBulkPages> held;
        if (budget >= 0) {
            SetEngineMemoryBudget(memory);
            held.emplace(fb, budget);
        }
        for (const auto& [keyNr, pages] : {std::pair{1, 7}, std::pair{3, 5}, std::pair{2, 2}})
            for (int i = 0; i < pages; ++i) {
                int32_t page = 0;
                EXPECT_TRUE(AllocateSlot(fb, keyNr, page, budget < 0)) << DbError;
                later.push_back({keyNr, page, RandomPage(fb, keyNr, rng)});
            }
        std::shuffle(later.begin(), later.end(), rng);
        if (budget < 0) {
            for (const TPageImage& p : later) {
                int32_t leftChild = 0;
                std::memcpy(&leftChild, p.Bytes.data() + 2, 4);
                EXPECT_TRUE(WritePageImage(fb, p.KeyNr, p.PageNr,
                                           static_cast<uint16_t>(p.Bytes[0] | p.Bytes[1] << 8), leftChild,
                                           p.Bytes.data() + IndexPageOverhead))
                    << DbError;
            }
        } else {
            for (const TPageImage& p : later)
                EXPECT_TRUE(
                    held->Put(p.KeyNr, p.PageNr, p.Bytes.data(), static_cast<uint32_t>(p.Bytes.size())))
                    << DbError;
            EXPECT_TRUE(held->Flush()) << DbError;
            held.reset();
            SetEngineMemoryBudget(0);
        }
        EXPECT_EQ(fb->Rows, 7);
        EXPECT_TRUE(CloseFileBlockInner(fb)) << DbError;
        return ReadBytes(base + ".IX");
    }
};

TEST_F(BulkPages, TheFileIsThatOfPagesWrittenOneByOne) {
    const std::vector<uint8_t> expected = Build("SINGLE", -1);
    ASSERT_GT(expected.size(), 7u * 3 * 100);
    struct TCase {
        const char* Name;
        int64_t Budget, Memory;
    };
    const TCase cases[] = {
        {"ALL", int64_t{1} << 30, 0},   // all held, one flush
        {"EVERY", 0, 0},                // written at every page
        {"FEW", 1500, 0},               // written every few pages
        {"NOMEM", int64_t{1} << 30, 1}, // no memory to hold any
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> bytes = Build(c.Name, c.Budget, c.Memory);
        ASSERT_EQ(bytes.size(), expected.size());
        const auto differ = std::mismatch(bytes.begin(), bytes.end(), expected.begin()).first;
        EXPECT_TRUE(differ == bytes.end()) << "index bytes differ from " << differ - bytes.begin();
    }
}

} // namespace
