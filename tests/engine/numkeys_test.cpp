/*
 * Checks that 32-bit signed numbers turned into five-byte string keys come back unchanged, and
 * that sorting the keys as bytes sorts the numbers, negative ones included.
 */
#include "engine/numkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Takes ints because a byte such as 0xF1 in a braced list of char would be a narrowing error where
// char is signed.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

TEST(Key5, KnownValues) {
    struct {
        int32_t Value;
        std::string Key;
    } const cases[] = {
        {0x7FFFFFFF, Bytes({0xF1, 0xFF, 0xFF, 0xFF, 0xFF})},
        {-1, Bytes({0x71, 0xFF, 0xFF, 0xFF, 0xFF})},
        {0, Bytes({0x81, 0x80, 0x80, 0x80, 0x80})},
        {1, Bytes({0x81, 0x80, 0x80, 0x80, 0x81})},
        {128, Bytes({0x81, 0x80, 0x80, 0x81, 0x80})},
        {-2147483647 - 1, Bytes({0x01, 0x80, 0x80, 0x80, 0x80})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LongToKey5(c.Value), c.Key) << c.Value;
        EXPECT_EQ(Key5ToLong(c.Key), c.Value) << c.Value;
        EXPECT_EQ(Key5ToLong(c.Key + "rest"), c.Value) << "only the first five characters count";
    }
}

TEST(Key5, KeyOrderIsNumberOrder) {
    std::mt19937 random(20260101u);
    // The smallest value is written as a subtraction because 2147483648 does not fit in an int.
    std::vector<int32_t> values{0, 1, -1, 127, 128, 0x7FFFFFFF, -2147483647 - 1, 99999999};
    for (int i = 0; i < 5000; ++i)
        values.push_back(static_cast<int32_t>(random()));
    for (int32_t v : values)
        ASSERT_EQ(Key5ToLong(LongToKey5(v)), v);
    std::vector<std::string> keys;
    for (int32_t v : values)
        keys.push_back(LongToKey5(v));
    // Both lists are sorted independently, so position i matches only if byte order equals number
    // order; duplicates do no harm, as equal numbers give equal keys.
    std::sort(values.begin(), values.end());
    std::sort(keys.begin(), keys.end()); // std::string compares bytes as unsigned
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(Key5ToLong(keys[i]), values[i]);
}

} // namespace
