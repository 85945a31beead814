/*
 * Checks the keyed record table against a std::map that gets the same writes and erasures. A long
 * random run ends by comparing size, every lookup and the ordered walk. A second test covers
 * refused keys and records, and a table that has been moved from. Calls are blank-padded to ten
 * characters before they serve as keys, and the walk is collected as pairs that compare directly
 * with the map's.
 */
#include "exchange/keptcallrecords.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

std::string Padded(std::string call) {
    // A plain resize to ten would cut a longer call, so the target is never below the present
    // length.
    call.resize(std::max<size_t>(call.size(), 10), ' ');
    return call;
}

std::vector<std::pair<std::string, std::string>> InOrder(const TKeptCallRecords& kept) {
    std::vector<std::pair<std::string, std::string>> all;
    kept.InKeyOrder([&](const std::string& key, std::string_view bytes) { all.emplace_back(key, bytes); });
    return all;
}

// Many calls, several times the table's first size, with rewrites and erasures: the table answers as
// a map does, and hands its records out in the order of their calls.
TEST(KeptCallRecords, AnswersAsAMapThroughGrowthRewritesAndErasures) {
    TKeptCallRecords kept;
    std::map<std::string, std::string> expected;
    std::mt19937 rng(5);
    // Gives 4 to 7 characters, or 8 to 11 with the suffix, so only four letters plus "ABCD" go
    // past ten. There are just 260 one-letter calls, so keys are often rewritten.
    const auto call = [&] {
        std::string c = "DL" + std::to_string(rng() % 10);
        for (unsigned n = 1 + rng() % 4; n > 0; --n)
            c += static_cast<char>('A' + rng() % 26);
        if (rng() % 50 == 0) c += "ABCD"; // longer than the padding
        return Padded(c);
    };
    for (int i = 0; i < 40000; ++i) {
        const std::string key = call();
        const std::string bytes(1 + rng() % 300, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(kept.Put(key, bytes));
        expected[key] = bytes;
        if (i % 7 == 0) {
            kept.Erase(key);
            expected.erase(key);
        }
    }
    ASSERT_EQ(kept.Size(), expected.size());
    for (const auto& [key, bytes] : expected) {
        std::string_view found;
        ASSERT_TRUE(kept.Find(key, found)) << key;
        ASSERT_EQ(found, bytes) << key;
    }
    std::string_view none;
    EXPECT_FALSE(kept.Find(Padded("ZZ9ZZZ"), none));
    const std::vector<std::pair<std::string, std::string>> ordered(expected.begin(), expected.end());
    EXPECT_EQ(InOrder(kept), ordered);

    // An erased call kept again is found again, once.
    const std::string back = expected.begin()->first;
    kept.Erase(back);
    EXPECT_FALSE(kept.Find(back, none));
    EXPECT_TRUE(kept.Put(back, "again"));
    // The map still holds this call, so equal sizes show it was neither lost nor kept twice.
    EXPECT_EQ(kept.Size(), expected.size());
    ASSERT_TRUE(kept.Find(back, none));
    EXPECT_EQ(none, "again");
}

TEST(KeptCallRecords, RefusesWhatItCannotHoldAndMovesWhole) {
    TKeptCallRecords kept;
    EXPECT_FALSE(kept.Put("", "x"));
    EXPECT_FALSE(kept.Put("DL1ABC/PORTABLE1", "x")); // sixteen characters
    EXPECT_FALSE(kept.Put(Padded("DL1ABC"), std::string(0xFFFF, 'x')));
    EXPECT_TRUE(kept.Put(Padded("DL1ABC"), "record"));

    TKeptCallRecords taken = std::move(kept);
    std::string_view bytes;
    // The moved-from table has to be empty and usable, because records are put into it again
    // below.
    EXPECT_TRUE(kept.Empty());
    EXPECT_FALSE(kept.Find(Padded("DL1ABC"), bytes));
    ASSERT_TRUE(taken.Find(Padded("DL1ABC"), bytes));
    EXPECT_EQ(bytes, "record");
    // The emptied one takes records anew.
    EXPECT_TRUE(kept.Put(Padded("DK2XY"), "other"));
    EXPECT_EQ(kept.Size(), 1u);
    EXPECT_EQ(taken.Size(), 1u);
}

} // namespace
