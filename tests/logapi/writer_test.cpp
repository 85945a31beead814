// The test writer against the stored layouts, byte by byte: everything the other tests build on.
#include "tests/logapi/zalix_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

// The four bytes of the stamp all differ, so a swapped byte order shows at once. The three
// logbooks cover a used entry at the start, an unused one without a name, and number 99, the last
// slot of the directory.
TEST(ZalixWriter, LogqsosHeaderDirectoryAndFreeTable) {
    TWriterOptions o;
    o.ChangeStamp = 0x01020304;
    o.Logbooks = {{1, 2, "Hauptlog"}, {7, 0, ""}, {99, 2, "Contest"}};
    auto b = LogqsosImage(o);
    ASSERT_EQ(b.size(), 20000u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 100, b.begin() + 104), (std::vector<uint8_t>{4, 3, 2, 1}));
    // Magic 0x4254430A, little-endian.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 110, b.begin() + 114),
              (std::vector<uint8_t>{0x0A, 'C', 'T', 'B'}));
    EXPECT_EQ(GetLe32(b, 122), 20000u);
    EXPECT_EQ(GetLe32(b, 126), 50u);
    EXPECT_EQ(GetLe32(b, 1000), 0x01020304u);
    // The stamp table has a slot for each number from 0 to 99, so its two ends lie at 1000 and
    // 1396.
    EXPECT_EQ(GetLe32(b, 1000 + 4 * 99), 0x01020304u);
    // Entry of logbook 99 at 2000 + 96 * 98.
    size_t e = 2000 + 96 * 98;
    EXPECT_EQ(GetLe16(b, e), 99);
    EXPECT_EQ(b[e + 14], 2);
    EXPECT_EQ(b[e + 15], 7);
    EXPECT_EQ(std::string(b.begin() + long(e) + 16, b.begin() + long(e) + 23), "Contest");
    EXPECT_EQ(b[2000 + 96 * 6 + 14], 0);
    EXPECT_EQ(e + 96, 11504u); // the directory ends where the documented gap begins
    EXPECT_EQ(GetLe32(b, 12004), 0xFFFFFFFFu);
    EXPECT_EQ(GetLe32(b, 12000 + 4 * 1280), 0xFFFFFFFFu);
    EXPECT_EQ(GetLe32(b, 12000), 0u); // there is no class 0
}

// With keys of 14 bytes and N = 3 a page holds 6 items of 14 + 9 bytes after an 8-byte head, so
// 146 bytes.
TEST(ZalixWriter, IndexAndOrderListLayouts) {
    auto idx = EmptyIndexImage(14, 3, true);
    ASSERT_EQ(idx.size(), 75u + 26u);
    EXPECT_EQ(GetLe32(idx, 51), 100u);
    EXPECT_EQ(GetLe32(idx, 71), 26u);
    EXPECT_EQ(idx[75 + 4], 1);
    EXPECT_EQ(idx[75 + 5], 14);
    EXPECT_EQ(GetLe32(idx, 75 + 10), 6u);
    EXPECT_EQ(GetLe32(idx, 75 + 14), 8u + 6u * (14u + 9u));
    // A page is stored as one record, so the record size in the file header and the page size in
    // the user header have to agree.
    EXPECT_EQ(GetLe32(idx, 67), GetLe32(idx, 75 + 14));
    EXPECT_EQ(GetLe32(idx, 75 + 18), 3u);
    EXPECT_EQ(GetLe32(idx, 75 + 22), 0xFFFFFFFFu);

    // The handles 5, 1 must come back in the order given, because the position in the list carries
    // the information and nothing may sort it.
    auto seq = OrderListImage(9, {5, 1});
    EXPECT_EQ(seq,
              (std::vector<uint8_t>{0x42, 0x01, 0x01, 0x42, 9, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(ZalixWriter, StatisticsFiles) {
    auto stats = DxccStatsImage(2);
    ASSERT_EQ(stats.size(), 18013u + 2 * 144u);
    EXPECT_EQ(GetLe32(stats, 0), 0x42544309u);
    EXPECT_EQ(GetLe32(stats, 4), 2u);
    EXPECT_EQ(GetLe32(stats, 9), 2u);
    // Table entries take 6 bytes from offset 13, a 2-byte number and then a 4-byte file offset.
    // The second one starts at 19 and points to 18013 + 144 = 18157.
    EXPECT_EQ(GetLe16(stats, 13 + 6), 2);
    EXPECT_EQ(GetLe32(stats, 13 + 6 + 2), 18013u + 144u);
    EXPECT_EQ(GetLe32(stats, 18013 + 144), 1u);

    auto list = DxccListeImage();
    EXPECT_EQ(GetLe32(list, 0), 0x42544308u);
    EXPECT_EQ(GetLe32(list, 4), 3u);
    // n counts the bytes after its own field, so the first section fills 14 to 14 + n. The length
    // of the second section follows there, and its content starts at 18 + n.
    uint32_t n = GetLe32(list, 10);
    EXPECT_EQ(GetLe32(list, 14), 2u); // entities
    uint32_t m = GetLe32(list, 14 + n);
    EXPECT_EQ(list.size(), 14u + n + 4u + m);
    EXPECT_EQ(GetLe32(list, 18 + n), 2u); // prefixes of 19 bytes
    EXPECT_EQ(GetLe32(list, 18 + n + 4 + 2 * 19), 1u);

    TTempDir dir;
    WriteLogbookSet(dir.Path());
    auto dokIndex = ReadWholeFile(dir.File("data/DOKindex.dat"));
    EXPECT_EQ(dokIndex, (std::vector<uint8_t>{0x06, 0x43, 0x54, 0x42, 1, 0, 0, 0, 0, 0, 0, 0}));
    auto dokData = ReadWholeFile(dir.File("data/DOKdata.dat"));
    EXPECT_EQ(dokData, (std::vector<uint8_t>{0x07, 0x43, 0x54, 0x42, 1, 0, 0, 0}));
    for (const char* f : {"logqsos.dat", "logAllCalls.idx", "log001Date.idx", "log001Date.seq",
                          "log001Call.idx", "log001Call.seq", "dxccliste.dat", "dxccstats.dat"})
        EXPECT_TRUE(std::filesystem::exists(dir.File(std::string("data/") + f))) << f;
}
