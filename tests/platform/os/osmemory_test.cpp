// Large pages for long-lived buffers: whole, zeroed, writable, on a large page's border; sizes that
// are not whole large pages are refused rather than rounded.
#include "platform/os/osmemory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(OsMemory, LargePagesComeWholeAndZeroedOrNotAtAll) {
    const struct {
        size_t Bytes;
        bool Given;
    } cases[] = {{0, false},
                 {4096, false},
                 {OsLargePageBytes + 1, false},
                 {OsLargePageBytes, true},
                 {3 * OsLargePageBytes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        auto* p = static_cast<uint8_t*>(OsTakeLargePages(c.Bytes));
        ASSERT_EQ(p != nullptr, c.Given);
        if (p == nullptr) continue;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % OsLargePageBytes, 0u);
        size_t nonZero = 0;
        for (size_t i = 0; i < c.Bytes; i += 512) {
            nonZero += p[i] != 0 || p[i + 511] != 0;
            p[i] = p[i + 511] = 0xA5;
        }
        EXPECT_EQ(nonZero, 0u);
        EXPECT_EQ(p[c.Bytes - 1], 0xA5);
    }
}

} // namespace
