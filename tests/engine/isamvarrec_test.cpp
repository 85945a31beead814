#include "engine/isam.h"
#include "platform/os/osfile.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

class VarRecords : public testing::Test {
protected:
    TTempDir Dir;
    TEngineSession Session;
    std::string Base = Dir.File("VAR");
    TFileBlock* Fb = nullptr;
    static constexpr int S = 100;

    void SetUp() override {
        ASSERT_TRUE(EngineCreateFileBlock(Base, S, 0, nullptr));
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    }
    void TearDown() override { EngineFreeSectionBuffer(); }

    static std::vector<uint8_t> Record(int length) {
        std::vector<uint8_t> r(length);
        for (int i = 0; i < length; ++i)
            r[i] = static_cast<uint8_t>(i < 4 ? 0 : 1 + i % 251);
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
        EXPECT_TRUE(EngineGetVarRecord(Fb, ref, out.data(), length)) << DbError;
        out.resize(length);
        return out;
    }
    std::vector<uint8_t> Raw() {
        EXPECT_TRUE(EngineFlushFileBlock(Fb));
        return ReadBytes(Base + ".DAT");
    }
};

TEST_F(VarRecords, SectionsByLength) {
    const struct {
        int Length;
        int Sections;
    } cases[] = {{5, 1}, {94, 1}, {95, 2}, {187, 2}, {188, 3}, {280, 3}, {281, 4}, {2000, 22}};
    for (const auto& c : cases) {
        int32_t before = EngineUsedRecords(Fb);
        std::vector<uint8_t> r = Record(c.Length);
        int32_t ref = Add(r);
        EXPECT_EQ(EngineUsedRecords(Fb) - before, c.Sections) << c.Length;
        EXPECT_EQ(Get(ref), r) << c.Length;
    }
}

TEST_F(VarRecords, ChainLayoutOnDisk) {
    int32_t one = Add(Record(94));
    int32_t two = Add(Record(95));
    int32_t three = Add(Record(280));
    std::vector<uint8_t> raw = Raw();
    EXPECT_EQ(WordAt(raw, one * S + S - 6), 94);
    EXPECT_EQ(LongAt(raw, one * S + S - 4), 0);

    EXPECT_EQ(WordAt(raw, two * S + S - 6), 94);
    int32_t cont = LongAt(raw, two * S + S - 4);
    ASSERT_NE(cont, 0);
    EXPECT_EQ(raw[cont * S], 1);
    EXPECT_EQ(WordAt(raw, cont * S + S - 6), 1);
    EXPECT_EQ(raw[cont * S + 1], Record(95)[94]);

    // Record bytes 95..187 (counting from 1) in the first continuation, 188..280 in the second.
    std::vector<uint8_t> r = Record(280);
    int32_t c1 = LongAt(raw, three * S + S - 4);
    ASSERT_GT(c1, 0);
    EXPECT_EQ(WordAt(raw, c1 * S + S - 6), 93);
    EXPECT_EQ(raw[c1 * S + 1], r[94]);
    EXPECT_EQ(raw[c1 * S + 93], r[186]);
    int32_t c2 = LongAt(raw, c1 * S + S - 4);
    ASSERT_GT(c2, 0);
    EXPECT_EQ(WordAt(raw, c2 * S + S - 6), 93);
    EXPECT_EQ(raw[c2 * S + 1], r[187]);
    EXPECT_EQ(raw[c2 * S + 93], r[279]);
    EXPECT_EQ(LongAt(raw, c2 * S + S - 4), 0);
}

TEST_F(VarRecords, ReadingIsCutAtTheCapacity) {
    int32_t ref = Add(Record(280));
    std::vector<uint8_t> part = Get(ref, 100);
    ASSERT_EQ(part.size(), 100u);
    std::vector<uint8_t> r = Record(280);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), r.begin()));
    EXPECT_EQ(Get(ref, 94).size(), 94u);
    EXPECT_EQ(Get(ref, 10).size(), 10u);
}

TEST_F(VarRecords, RewriteFreesOrGrowsTheChain) {
    int32_t ref = Add(Record(280));
    int32_t after = Add(Record(20));
    EXPECT_EQ(EngineUsedRecords(Fb), 4);
    std::vector<uint8_t> small = Record(10);
    ASSERT_TRUE(EnginePutVarRecord(Fb, ref, small.data(), 10));
    EXPECT_EQ(EngineUsedRecords(Fb), 2);
    std::vector<uint8_t> raw = Raw();
    EXPECT_EQ(LongAt(raw, 4), 2); // both continuations on the free chain
    EXPECT_EQ(LongAt(raw, ref * S + S - 4), 0);
    EXPECT_EQ(Get(ref), small);
    // Growing again reuses the freed sections; the record keeps its number.
    std::vector<uint8_t> big = Record(500);
    ASSERT_TRUE(EnginePutVarRecord(Fb, ref, big.data(), 500));
    EXPECT_EQ(Get(ref), big);
    EXPECT_EQ(Get(after), Record(20));
    EXPECT_EQ(EngineUsedRecords(Fb), 6 + 1);

    EXPECT_FALSE(EnginePutVarRecord(Fb, 0, big.data(), 500));
    EXPECT_EQ(DbError, EsRecordZero);
    EXPECT_FALSE(EnginePutVarRecord(Fb, 99, big.data(), 500));
    EXPECT_EQ(DbError, EsRecordZero);
    EXPECT_EQ(EngineUsedRecords(Fb), 7); // nothing written for a refused rewrite
}

TEST_F(VarRecords, DeleteFreesEverySection) {
    int32_t a = Add(Record(280));
    int32_t b = Add(Record(50));
    ASSERT_TRUE(EngineDeleteVarRecord(Fb, a));
    EXPECT_EQ(EngineUsedRecords(Fb), 1);
    EXPECT_EQ(Get(b), Record(50));
    EXPECT_FALSE(EngineDeleteVarRecord(Fb, 17));
    EXPECT_EQ(DbError, EsRecordOutOfRange);
    // The freed slots are taken again by the next record's sections.
    Add(Record(280));
    EXPECT_EQ(EngineFileLength(Fb), 5);
}

// The sections of a rewrite or a delete go out in as few writes as their slots allow; when such a
// write fails, the record stays as it was and the slots it did not get are given back, so the counts
// and the chain of free slots are as before the call.
TEST_F(VarRecords, FailedSectionWritesLeaveRecordAndCountsAsTheyWere) {
    struct TCase {
        const char* What;
        bool FreeSlots; // the rewrite finds free slots instead of growing the file
        bool Delete;
    };
    const TCase cases[] = {
        {"rewrite into free slots", true, false},
        {"rewrite at the end of the file", false, false},
        {"delete", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        int32_t spare = Add(Record(480)); // five continuations
        int32_t ref = Add(Record(280));
        if (c.FreeSlots) {
            ASSERT_TRUE(EngineDeleteVarRecord(Fb, spare));
        }
        const int32_t used = EngineUsedRecords(Fb), length = EngineFileLength(Fb);
        const std::vector<uint8_t> before = Raw();
        // The in-use mark is set and durable since the first change; the writes of sections and links fail.
        OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
            return call == TOsCall::Write ? 112u : 0u;
        });
        std::vector<uint8_t> big = Record(400);
        const auto size = static_cast<uint16_t>(big.size());
        const bool done =
            c.Delete ? EngineDeleteVarRecord(Fb, ref) : EnginePutVarRecord(Fb, ref, big.data(), size);
        OsSetFaultHook(nullptr);
        EXPECT_FALSE(done);
        EXPECT_EQ(EngineUsedRecords(Fb), used);
        EXPECT_EQ(EngineFileLength(Fb), length);
        EXPECT_EQ(Get(ref), Record(280));
        // Slots and counters as before; only the header's generation moved with the change.
        const std::vector<uint8_t> after = Raw();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + 21, before.begin()));
        EXPECT_TRUE(std::equal(after.begin() + S, after.end(), before.begin() + S));
        // The same call goes through once the disk takes writes again.
        if (c.Delete) {
            ASSERT_TRUE(EngineDeleteVarRecord(Fb, ref)) << DbError;
            EXPECT_EQ(EngineUsedRecords(Fb), used - 3);
        } else {
            ASSERT_TRUE(EnginePutVarRecord(Fb, ref, big.data(), size)) << DbError;
            EXPECT_EQ(Get(ref), big);
            EXPECT_EQ(EngineUsedRecords(Fb), used + 2);
        }
    }
}

TEST_F(VarRecords, DamagedChainsEndInAStatus) {
    int32_t ref = Add(Record(280));
    ASSERT_TRUE(EngineCloseFileBlock(Fb));
    std::vector<uint8_t> raw = ReadBytes(Base + ".DAT");
    int32_t c1 = LongAt(raw, ref * S + S - 4);
    int32_t c2 = LongAt(raw, c1 * S + S - 4);

    std::vector<uint8_t> circle = raw;
    PutLong(circle, c2 * S + S - 4, c1); // the last section leads back
    PutWord(circle, c2 * S + S - 6, 0);
    WriteBytes(Base + ".DAT", circle);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    std::vector<uint8_t> out(65520);
    uint16_t length = 65520;
    EXPECT_FALSE(EngineGetVarRecord(Fb, ref, out.data(), length));
    EXPECT_EQ(DbError, EsBrokenChain);
    EXPECT_FALSE(EngineDeleteVarRecord(Fb, ref));
    EXPECT_EQ(DbError, EsBrokenChain);
    ASSERT_TRUE(EngineCloseFileBlock(Fb));

    std::vector<uint8_t> tooLong = raw;
    PutWord(tooLong, ref * S + S - 6, 200);
    WriteBytes(Base + ".DAT", tooLong);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    length = 65520;
    EXPECT_FALSE(EngineGetVarRecord(Fb, ref, out.data(), length));
    EXPECT_EQ(DbError, EsBrokenChain);

    // A link beyond the file is a short read.
    ASSERT_TRUE(EngineCloseFileBlock(Fb));
    std::vector<uint8_t> past = raw;
    PutLong(past, ref * S + S - 4, 1000);
    WriteBytes(Base + ".DAT", past);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    length = 65520;
    EXPECT_FALSE(EngineGetVarRecord(Fb, ref, out.data(), length));
    EXPECT_EQ(DbError, EsShortRead);
}

TEST(SectionBuffer, GrowsOnDemand) {
    EXPECT_TRUE(EngineSetSectionBuffer(10));
    EXPECT_EQ(EngineSectionBufferSize(), 10);
    EXPECT_TRUE(EngineEnsureSectionBuffer(5));
    EXPECT_EQ(EngineSectionBufferSize(), 10);
    EXPECT_TRUE(EngineEnsureSectionBuffer(300));
    EXPECT_EQ(EngineSectionBufferSize(), 300);
    EXPECT_TRUE(EngineSetSectionBuffer(20));
    EXPECT_EQ(EngineSectionBufferSize(), 20);
    EngineFreeSectionBuffer();
    EXPECT_EQ(EngineSectionBufferSize(), 0);
    EngineFreeSectionBuffer();
}

} // namespace
