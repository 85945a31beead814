// Bytes of a stored variable record overwritten in place: across section borders, in a chain that
// was moved by a rewrite, and refused beyond the record's end without writing anything.
#include "engine/isam.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

std::vector<uint8_t> Bytes(int length, uint8_t start) {
    std::vector<uint8_t> r(length);
    std::iota(r.begin(), r.end(), start);
    std::fill(r.begin(), r.begin() + 4, 0);
    return r;
}

std::vector<uint8_t> Read(TFileBlock* fb, int32_t ref) {
    std::vector<uint8_t> r(1000);
    uint16_t length = static_cast<uint16_t>(r.size());
    EXPECT_TRUE(EngineGetVarRecord(fb, ref, r.data(), length)) << DbError;
    r.resize(length);
    return r;
}

TEST(VarRecordPatch, OverwritesInPlaceAcrossSectionsAndRefusesBeyondTheEnd) {
    TTempDir dir;
    TEngineSession session;
    const std::string base = dir.File("PATCH");
    ASSERT_TRUE(EngineCreateFileBlock(base, 100, 0, nullptr));
    TFileBlock* fb = nullptr;
    ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false));
    // 280 bytes with sections of 100: 94 in the main section, 93 and 93 in two continuations.
    std::vector<uint8_t> a = Bytes(280, 1), b = Bytes(150, 7);
    int32_t refA = 0, refB = 0;
    ASSERT_TRUE(EngineAddVarRecord(fb, refA, a.data(), static_cast<uint16_t>(a.size())));
    ASSERT_TRUE(EngineAddVarRecord(fb, refB, b.data(), static_cast<uint16_t>(b.size())));
    ASSERT_TRUE(EngineFlushFileBlock(fb));
    const int32_t used = EngineUsedRecords(fb);

    struct TCase {
        uint16_t Offset, Length;
    };
    for (TCase c : {TCase{4, 1}, TCase{90, 110}, TCase{93, 1}, TCase{94, 1}, TCase{186, 2}, TCase{270, 10}}) {
        SCOPED_TRACE(std::to_string(c.Offset) + "+" + std::to_string(c.Length));
        std::vector<uint8_t> patch(c.Length, static_cast<uint8_t>(0xA0 + c.Offset % 50));
        ASSERT_TRUE(EnginePatchVarRecord(fb, refA, c.Offset, patch.data(), c.Length)) << DbError;
        std::copy(patch.begin(), patch.end(), a.begin() + c.Offset);
        EXPECT_EQ(Read(fb, refA), a);
        EXPECT_EQ(Read(fb, refB), b);
    }
    EXPECT_EQ(EngineUsedRecords(fb), used) << "no section taken or freed";

    // After a rewrite the tail lies in other sections; the patch follows the chain there.
    b = Bytes(260, 40);
    ASSERT_TRUE(EnginePutVarRecord(fb, refB, b.data(), static_cast<uint16_t>(b.size())));
    ASSERT_EQ(Read(fb, refB), b);
    const std::vector<uint8_t> patch(30, 0xEE);
    ASSERT_TRUE(EnginePatchVarRecord(fb, refB, 200, patch.data(), 30));
    std::copy(patch.begin(), patch.end(), b.begin() + 200);
    EXPECT_EQ(Read(fb, refB), b);

    // Beyond the end: refused, and the record is as it was.
    EXPECT_FALSE(EnginePatchVarRecord(fb, refB, 250, patch.data(), 30));
    EXPECT_EQ(DbError, EsBrokenChain);
    EXPECT_EQ(Read(fb, refB), b);
    EXPECT_FALSE(EnginePatchVarRecord(fb, 99, 0, patch.data(), 1));
    EXPECT_EQ(DbError, EsRecordZero);
    ASSERT_TRUE(EngineCloseFileBlock(fb));

    ASSERT_TRUE(EngineOpenFileBlock(fb, base, true, false, false, false));
    EXPECT_FALSE(EnginePatchVarRecord(fb, refA, 10, patch.data(), 1));
    EXPECT_EQ(DbError, EsReadOnly);
    ASSERT_TRUE(EngineCloseFileBlock(fb));
}

} // namespace
