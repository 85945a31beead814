// The record files and B-tree indexes, on files made by the test writer.
#include "logapi/datastream.h"
#include "tests/logapi/zalix_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <unistd.h>
#include <utility>

namespace {

// Each test gets a directory of its own and one index in it. Index is declared after Dir and is
// therefore destroyed first, while the directory still exists.
class IndexStreamTest : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Name = Dir.File("test.idx");

    // Starts from an empty tree. n is the minimum number of items of a page other than the root; a
    // page takes up to 2n. The file must be complete before Open, which checks its header.
    void Make(int32_t n, bool dups = true, uint8_t keyLength = 14) {
        WriteWholeFile(Name, EmptyIndexImage(keyLength, n, dups));
        Index.Open(Name);
    }

    // Rewind comes first because Next goes on from wherever an earlier Find or Next left the
    // position.
    std::vector<std::pair<std::string, int32_t>> Walk() {
        std::vector<std::pair<std::string, int32_t>> items;
        Index.Rewind();
        std::string key;
        int32_t ref;
        while (Index.Next(key, ref))
            items.emplace_back(key, ref);
        return items;
    }

    // Every page but the root holds N..2N items, all leaves lie at one depth, keys ascend.
    void CheckInvariants() {
        // A root of -1 means an empty tree, which has no page to read.
        if (Index.Root() == -1) return;
        int leafDepth = -1;
        // The lambda calls itself through the captured reference, which needs a named
        // std::function type.
        std::function<void(int32_t, int)> visit = [&](int32_t rec, int depth) {
            TIndexPage p = Index.ReadPage(rec);
            // The root is exempt from the lower limit: after a split it holds a single item.
            if (rec != Index.Root()) {
                EXPECT_GE(p.Items.size(), size_t(Index.MinItems())) << "page " << rec;
            } else {
                EXPECT_GE(p.Items.size(), 1u);
            }
            EXPECT_LE(p.Items.size(), size_t(2 * Index.MinItems()));
            // P0 is the child before the first item, and -1 marks a leaf. The first leaf reached
            // fixes the depth that the others must have.
            if (p.P0 == -1) {
                if (leafDepth == -1) leafDepth = depth;
                EXPECT_EQ(depth, leafDepth) << "leaf " << rec;
                for (auto& item : p.Items)
                    EXPECT_EQ(item.Child, -1);
                return;
            }
            visit(p.P0, depth + 1);
            for (auto& item : p.Items)
                visit(item.Child, depth + 1);
        };
        visit(Index.Root(), 0);
    }

    TIndexStream Index;
    int32_t Ref = 0;
};

} // namespace

// With n = 3 the first six keys fill the root page. The seventh splits it: the middle key K4 moves
// up, K1 to K3 stay left and K5 to K7 go right.
TEST_F(IndexStreamTest, TwoNPlusOneInsertsSplitTheRoot) {
    const int n = 3;
    Make(n);
    for (int i = 1; i <= 2 * n + 1; ++i)
        Index.Insert("K" + std::to_string(i), i);
    TIndexPage root = Index.ReadPage(Index.Root());
    ASSERT_EQ(root.Items.size(), 1u);
    EXPECT_EQ(root.Items[0].Key, "K4");
    TIndexPage left = Index.ReadPage(root.P0);
    TIndexPage right = Index.ReadPage(root.Items[0].Child);
    EXPECT_EQ(left.Items.size(), size_t(n));
    EXPECT_EQ(right.Items.size(), size_t(n));
    EXPECT_EQ(left.Items.back().Key, "K3");
    EXPECT_EQ(right.Items.front().Key, "K5");
    EXPECT_EQ(Index.KeyCount(), 2 * n + 1);

    // What was written is what a fresh open reads.
    Index.Close();
    // A second stream has nothing in memory from the inserts, so its counts can only come from the
    // file.
    TIndexStream again;
    again.Open(Name);
    EXPECT_EQ(again.KeyCount(), 2 * n + 1);
    EXPECT_EQ(again.ReadPage(again.Root()).Items.size(), 1u);
}

// Entries are ordered by key and then by reference, so 7, 3, 9 come out as 3, 7, 9. DL1AB and
// DL1ABD border the run on both sides.
TEST_F(IndexStreamTest, DuplicateKeysComeOutByReference) {
    Make(2);
    Index.Insert("DL1ABC", 7);
    Index.Insert("DL1ABC", 3);
    Index.Insert("DL1ABC", 9);
    Index.Insert("DL1AB", 1);
    Index.Insert("DL1ABD", 2);
    // Find stops at the first duplicate and leaves the position there, so Next delivers the second
    // one.
    ASSERT_TRUE(Index.Find("DL1ABC", Ref));
    EXPECT_EQ(Ref, 3);
    std::vector<int32_t> refs = {Ref};
    std::string key;
    // Next has to run before the comparison, since it fills key; the loop ends at DL1ABD.
    while (Index.Next(key, Ref) && key == "DL1ABC")
        refs.push_back(Ref);
    EXPECT_EQ(refs, (std::vector<int32_t>{3, 7, 9}));
    EXPECT_FALSE(Index.Find("DL1ABE", Ref));

    try {
        Index.Insert("DL1ABC", 7);
        ADD_FAILURE() << "same key and reference inserted twice";
    } catch (const EIndexStreamError& e) {
        EXPECT_EQ(e.Code, 1100);
        EXPECT_EQ(e.Result, -1);
    }
}

// Without duplicates the key alone decides: reference 2 differs from 1 and is refused all the
// same, and the stored reference stays.
TEST_F(IndexStreamTest, WithoutDuplicatesAnEqualKeyIsRefused) {
    Make(2, false);
    Index.Insert("A", 1);
    EXPECT_THROW(Index.Insert("A", 2), EIndexStreamError);
    ASSERT_TRUE(Index.Find("A", Ref));
    EXPECT_EQ(Ref, 1);
}

TEST_F(IndexStreamTest, KeysCompareAsUnsignedBytesPrefixFirst) {
    Make(2);
    // The literal is split because a hex escape takes every following hex digit, and 'A' is one.
    // As a signed char 0xC4 would be negative and sort first; as an unsigned byte it sorts last.
    for (const char* k : {"abc", "ABC",
                          "\xC4"
                          "A",
                          "AB", "B", "A"})
        Index.Insert(k, 1);
    std::vector<std::string> keys;
    for (auto& [k, r] : Walk())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "AB", "ABC", "B", "abc",
                                              "\xC4"
                                              "A"}));
}

// Insert and Find both cut to four characters, so ABCDXY finds the entry stored for ABCDEF.
TEST_F(IndexStreamTest, KeysAreCutToTheKeyLength) {
    Make(2, true, 4);
    Index.Insert("ABCDEF", 1);
    ASSERT_TRUE(Index.Find("ABCDXY", Ref));
    EXPECT_EQ(Walk().front().first, "ABCD");
}

TEST_F(IndexStreamTest, ReleasedRecordsAreReusedLastFirst) {
    Make(2);
    TDataStream& data = Index.Stream();
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(data.Allocate(), i);
    // Released records form a chain whose newest member is handed out first: 8, then 5. Once the
    // chain is empty, the file grows by record 9.
    data.Release(5);
    data.Release(8);
    EXPECT_EQ(data.FreeCount(), 2);
    EXPECT_EQ(data.Allocate(), 8);
    EXPECT_EQ(data.Allocate(), 5);
    EXPECT_EQ(data.Allocate(), 9);
    EXPECT_EQ(data.FreeCount(), 0);

    // Header bytes as stored: first free, free count, record count.
    data.Release(3);
    Index.Close();
    auto bytes = ReadWholeFile(Name);
    EXPECT_EQ(GetLe32(bytes, 55), 3u);
    EXPECT_EQ(GetLe32(bytes, 59), 1u);
    EXPECT_EQ(GetLe32(bytes, 63), 9u);
    // Records follow 75 bytes of file header and 26 of user header, each with a four-byte mark in
    // front. Two records lie before record 3.
    size_t rec3 = 75 + 26 + 2 * (GetLe32(bytes, 67) + 4);
    EXPECT_EQ(GetLe32(bytes, rec3), 0xFFFFFFFFu); // the chain's old head
    size_t rec4 = rec3 + GetLe32(bytes, 67) + 4;
    EXPECT_EQ(GetLe32(bytes, rec4), 0xFFFFFFFEu); // in use
}

TEST_F(IndexStreamTest, DeletingTheOnlyKeyEmptiesTheTree) {
    Make(2);
    Index.Insert("X", 1);
    int32_t root = Index.Root();
    // Key and reference must both match; deleting a pair that is absent changes nothing and raises
    // no error.
    Index.Delete("X", 2); // another reference: not in the tree
    EXPECT_EQ(Index.KeyCount(), 1);
    Index.Delete("X", 1);
    EXPECT_EQ(Index.Root(), -1);
    EXPECT_EQ(Index.KeyCount(), 0);
    EXPECT_EQ(Index.Stream().FreeCount(), 1);
    // The emptied root page went to the free chain, so the next allocation returns the same
    // record.
    EXPECT_EQ(Index.Stream().Allocate(), root);
}

// Five keys with n = 2 give root K3 with leaves K1, K2 and K4, K5. Without K1 the left leaf is too
// small and the right one has none to lend, so K2 to K5 form one page, which becomes the root.
TEST_F(IndexStreamTest, DeletingTheLastRootItemLowersTheTree) {
    const int n = 2;
    Make(n);
    for (int i = 1; i <= 2 * n + 1; ++i)
        Index.Insert("K" + std::to_string(i), i);
    int32_t oldRoot = Index.Root();
    Index.Delete("K1", 1); // left leaf underflows, merges with the root item and the right leaf
    EXPECT_NE(Index.Root(), oldRoot);
    TIndexPage root = Index.ReadPage(Index.Root());
    EXPECT_EQ(root.P0, -1);
    EXPECT_EQ(root.Items.size(), size_t(2 * n));
    CheckInvariants();
}

TEST_F(IndexStreamTest, RandomInsertsAndDeletesKeepTheTreeSound) {
    Make(2);
    std::mt19937 rng(4711);
    // The set orders its pairs as the index does, keys by unsigned bytes and then references as
    // signed numbers, so both can be compared item by item.
    std::set<std::pair<std::string, int32_t>> model;
    for (int step = 0; step < 1500; ++step) {
        std::string key = "K" + std::to_string(rng() % 40);
        // References run from -10 to 39, so negative ones are ordered too. Two of three steps
        // insert, which lets the tree grow between the deletes.
        int32_t ref = int32_t(rng() % 50) - 10;
        if (rng() % 3 != 0) {
            if (model.insert({key, ref}).second)
                Index.Insert(key, ref);
            else
                EXPECT_THROW(Index.Insert(key, ref), EIndexStreamError);
        } else {
            // The pair is often absent; set and index must both take that as nothing to do.
            model.erase({key, ref});
            Index.Delete(key, ref);
        }
        if (step % 100 == 0) CheckInvariants();
    }
    CheckInvariants();
    EXPECT_EQ(Index.KeyCount(), int32_t(model.size()));
    std::vector<std::pair<std::string, int32_t>> expected(model.begin(), model.end());
    EXPECT_EQ(Walk(), expected);
    // Every first duplicate is found.
    for (auto it = model.begin(); it != model.end(); it = model.upper_bound({it->first, INT32_MAX})) {
        // The loop jumps behind the largest possible reference of a key, so it->second is the
        // smallest one stored for each key.
        ASSERT_TRUE(Index.Find(it->first, Ref));
        EXPECT_EQ(Ref, it->second);
    }
}

TEST_F(IndexStreamTest, DamagedHeadersFail) {
    const struct {
        size_t Offset;
        uint32_t Value;
    } cases[] = {
        {51, 99},         // file id
        {67, 12},         // record size against the page size
        {75 + 14, 999},   // page size
        {75 + 10, 5},     // 2N
        {75 + 22, 7},     // root beyond the records
        {71, 100000},     // user header past the end
        {63, 0x7FFFFFFF}, // records past the end
    };
    for (auto c : cases) {
        // A fresh image for each case leaves exactly one damaged field to be noticed.
        auto image = EmptyIndexImage(14, 2, true);
        PutLe32(image, c.Offset, c.Value);
        WriteWholeFile(Name, image);
        TIndexStream index;
        EXPECT_THROW(index.Open(Name), EZalixError) << "offset " << c.Offset;
    }
    // 60 bytes end inside the 75-byte file header.
    WriteWholeFile(Name, std::vector<uint8_t>(60, 0));
    TIndexStream index;
    try {
        index.Open(Name);
        ADD_FAILURE();
    } catch (const EZalixError& e) {
        EXPECT_EQ(e.Result, -1);
    }
}

TEST_F(IndexStreamTest, KeyCountsThePagesCannotHoldAreRefused) {
    // Five keys with N = 2 take a root and two leaves: room for 3 * 4 = 12.
    Make(2);
    for (int i = 1; i <= 5; ++i)
        Index.Insert("K" + std::to_string(i), i);
    Index.Close();
    const auto full = ReadWholeFile(Name);
    ASSERT_EQ(GetLe32(full, 63), 3u);
    const struct {
        std::vector<uint8_t> Image;
        uint32_t Keys;
        bool Opens;
    } cases[] = {
        {full, 12, true},
        {full, 13, false},
        {full, 0x7FFFFFFF, false},
        {full, 0x80000000, false},
        {EmptyIndexImage(14, 2, true), 0, true},
        {EmptyIndexImage(14, 2, true), 1, false}, // no root page, no keys
    };
    for (const auto& c : cases) {
        auto image = c.Image;
        // The key count lies 6 bytes into the user header. Twelve is just possible with three
        // pages of four items, 13 is not, and 0x80000000 is negative as a signed number.
        PutLe32(image, 75 + 6, c.Keys);
        WriteWholeFile(Name, image);
        TIndexStream index;
        if (c.Opens) {
            EXPECT_NO_THROW(index.Open(Name)) << c.Keys;
            continue;
        }
        try {
            index.Open(Name);
            ADD_FAILURE() << "opened with " << c.Keys << " keys";
        } catch (const EZalixError& e) {
            EXPECT_EQ(e.Result, -1) << c.Keys;
        }
    }
}

TEST_F(IndexStreamTest, InsertAtTheLargestKeyCountIsRefused) {
    // A file whose pages could hold INT32_MAX keys: 20481 pages of 104856 one-character items,
    // sparse but for an empty root page. The next insert would wrap the count.
    const uint32_t pages = 20481;
    auto image = EmptyIndexImage(1, 52428, true);
    const uint32_t recordSize = GetLe32(image, 67);
    ASSERT_LE(recordSize, 1u << 20);
    PutLe32(image, 63, pages);
    PutLe32(image, 75 + 6, 0x7FFFFFFF);
    PutLe32(image, 75 + 22, 1);
    for (uint32_t v : {0xFFFFFFFEu, 0u, 0xFFFFFFFFu}) { // in use, no items, no child
        image.resize(image.size() + 4);
        PutLe32(image, image.size() - 4, v);
    }
    WriteWholeFile(Name, image);
    // The casts make this a 64-bit product where off_t has 64 bits; a 32-bit one could wrap, since
    // the size may reach about 20 GiB. truncate extends the file with zeros that need no disk
    // space.
    const off_t size = off_t(75 + 26) + off_t(pages) * (recordSize + 4);
    if (truncate(Name.c_str(), size) != 0) GTEST_SKIP() << "no sparse file of " << size << " bytes here";

    Index.Open(Name);
    ASSERT_EQ(Index.KeyCount(), INT32_MAX);
    try {
        Index.Insert("A", 1);
        ADD_FAILURE() << "inserted past INT32_MAX keys";
    } catch (const EZalixError& e) {
        EXPECT_EQ(e.Result, -1);
    }
    EXPECT_EQ(Index.KeyCount(), INT32_MAX);
    Index.Close();
    // Only the header and the root page are read back, not the zeros behind them.
    std::ifstream in(Name, std::ios::binary);
    std::vector<uint8_t> head(image.size());
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    EXPECT_EQ(head, image) << "header and root page as they were";
}
