#include "engine/isam.h"
#include "platform/os/osfile.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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
    Raw();
    // Both continuations on the free chain once the new record is durable, and in the header the next
    // flush writes.
    EXPECT_EQ(EngineUsedRecords(Fb), 2);
    std::vector<uint8_t> raw = Raw();
    EXPECT_EQ(LongAt(raw, 4), 2);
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
    // The continuations once the delete is durable.
    EXPECT_EQ(EngineUsedRecords(Fb), 3);
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    EXPECT_EQ(EngineUsedRecords(Fb), 1);
    EXPECT_EQ(Get(b), Record(50));
    EXPECT_FALSE(EngineDeleteVarRecord(Fb, 17));
    EXPECT_EQ(DbError, EsRecordOutOfRange);
    // The freed slots are taken again by the next record's sections.
    Add(Record(280));
    EXPECT_EQ(EngineFileLength(Fb), 5);
}

// Without durable writes a rewrite's main section waits for the next flush: until then the file keeps
// the old one and the chain it names (a cut finds the record as it was), while every read sees the new
// record. A second rewrite, a patch and a delete of the waiting record go where it waits; the chains
// let go of are freed once the flush has made the new record durable.
TEST_F(VarRecords, RewriteWaitsForTheFlushWhileReadsSeeIt) {
    const int32_t ref = Add(Record(280));
    const int32_t other = Add(Record(150));
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    auto slotOnDisk = [&](int32_t slot) {
        const std::vector<uint8_t> raw = ReadBytes(Base + ".DAT");
        return std::vector<uint8_t>(raw.begin() + slot * S, raw.begin() + (slot + 1) * S);
    };
    const std::vector<uint8_t> oldMain = slotOnDisk(ref);
    const std::vector<uint8_t> grown = Record(400);
    ASSERT_TRUE(EnginePutVarRecord(Fb, ref, grown.data(), 400));
    EXPECT_EQ(Get(ref), grown);
    EXPECT_EQ(slotOnDisk(ref), oldMain);
    int32_t mark = -1;
    ASSERT_TRUE(EngineGetRecordMark(Fb, ref, mark));
    EXPECT_EQ(mark, 0);

    std::vector<uint8_t> again = Record(200);
    ASSERT_TRUE(EnginePutVarRecord(Fb, ref, again.data(), 200));
    const uint8_t patch[] = {0xAB, 0xCD};
    ASSERT_TRUE(EnginePatchVarRecord(Fb, ref, 10, patch, 2));  // in the main section
    ASSERT_TRUE(EnginePatchVarRecord(Fb, ref, 150, patch, 2)); // in the first continuation
    for (int at : {10, 150}) {
        again[at] = 0xAB;
        again[at + 1] = 0xCD;
    }
    EXPECT_EQ(Get(ref), again);
    EXPECT_EQ(Get(ref, 120), std::vector<uint8_t>(again.begin(), again.begin() + 120));
    EXPECT_EQ(slotOnDisk(ref), oldMain);
    EXPECT_EQ(Get(other), Record(150));

    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    EXPECT_NE(slotOnDisk(ref), oldMain);
    EXPECT_EQ(Get(ref), again);
    EXPECT_EQ(EngineUsedRecords(Fb), 3 + 2); // the old chain and the first rewrite's are free

    // A waiting rewrite deleted: gone at once, both chains freed at the flush.
    ASSERT_TRUE(EnginePutVarRecord(Fb, other, grown.data(), 400));
    ASSERT_TRUE(EngineDeleteVarRecord(Fb, other));
    ASSERT_TRUE(EngineGetRecordMark(Fb, other, mark));
    EXPECT_NE(mark, 0);
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    EXPECT_EQ(EngineUsedRecords(Fb), 3);

    // The close writes what waits.
    ASSERT_TRUE(EnginePutVarRecord(Fb, ref, grown.data(), 400));
    ASSERT_TRUE(EngineCloseFileBlock(Fb));
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    EXPECT_EQ(Get(ref), grown);
    EXPECT_EQ(EngineUsedRecords(Fb), 5);
}

// A slot let go of keeps no length word or link, so that a chain that takes it can never be joined to
// what it held before; and an add without durable writes syncs the data file before it takes a slot
// freed since the last sync, since nothing else orders its sections before its main section. A
// durable add, whose main section becomes live only after a sync anyway, takes no sync more.
TEST_F(VarRecords, FreedSlotsKeepNoSectionAndAnAddTakesThemOnlyOnceTheirFreeingIsDurable) {
    struct TCase {
        const char* What;
        bool Durable;
        bool FlushBefore; // the freed slots were synced by a flush before the add
        int Syncs;        // of the data file before the add's first write
    };
    const TCase cases[] = {
        {"without durable writes, freed since the last sync", false, false, 1},
        {"without durable writes, the freeing synced", false, true, 0},
        {"durable", true, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(EngineCloseFileBlock(Fb));
        ASSERT_TRUE(EngineCreateFileBlock(Base, S, 0, nullptr));
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
        const int32_t kept = Add(Record(120));
        const int32_t gone = Add(Record(480)); // six sections
        ASSERT_TRUE(EngineFlushFileBlock(Fb));
        ASSERT_TRUE(EngineDeleteVarRecord(Fb, gone));
        ASSERT_TRUE(EngineFlushFileBlock(Fb)); // the chain freed after the sync
        const std::vector<uint8_t> raw = ReadBytes(Base + ".DAT");
        for (int32_t slot = 1; slot * S < static_cast<int32_t>(raw.size()); ++slot) {
            if (slot == kept || slot == LongAt(raw, kept * S + S - 4))
                continue;
            EXPECT_NE(LongAt(raw, slot * S), 0) << slot;
            EXPECT_EQ(LongAt(raw, slot * S + S - 4), 0) << slot;
            EXPECT_EQ(raw[slot * S + S - 6] | raw[slot * S + S - 5], 0) << slot;
        }
        if (c.FlushBefore) {
            ASSERT_TRUE(EngineFlushFileBlock(Fb));
        }
        ASSERT_TRUE(EngineSetDurableWrites(Fb, c.Durable));
        static int syncs, firstWrite;
        syncs = 0;
        firstWrite = -1;
        OsSetFaultHook([](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            if (path.find(".DAT") == std::string::npos)
                return 0;
            if (call == TOsCall::Flush)
                ++syncs;
            if (call == TOsCall::Write && firstWrite < 0)
                firstWrite = syncs;
            return 0;
        });
        const std::vector<uint8_t> record = Record(300); // four sections, in the freed slots
        const int32_t length = EngineFileLength(Fb);
        const int32_t ref = Add(record);
        OsSetFaultHook(nullptr);
        EXPECT_EQ(firstWrite, c.Syncs);
        EXPECT_EQ(EngineFileLength(Fb), length);
        EXPECT_EQ(Get(ref), record);
        EXPECT_EQ(Get(kept), Record(120));
        ASSERT_TRUE(EngineSetDurableWrites(Fb, false));
    }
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
            ASSERT_TRUE(EngineFlushFileBlock(Fb)); // its continuations free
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
        // The same call goes through once the disk takes writes again; the sections let go of are
        // freed once it is durable.
        if (c.Delete) {
            ASSERT_TRUE(EngineDeleteVarRecord(Fb, ref)) << DbError;
            ASSERT_TRUE(EngineFlushFileBlock(Fb));
            EXPECT_EQ(EngineUsedRecords(Fb), used - 3);
        } else {
            ASSERT_TRUE(EnginePutVarRecord(Fb, ref, big.data(), size)) << DbError;
            EXPECT_EQ(Get(ref), big);
            ASSERT_TRUE(EngineFlushFileBlock(Fb));
            EXPECT_EQ(EngineUsedRecords(Fb), used + 2);
        }
    }
}

// A batch of held rewrites and deletes of records side by side (a reconciliation's) goes out at the
// close in a few large writes: every record reads back as last written, and the slots let go of are
// on the chain of free slots, each once, so that records added after take them and no other.
TEST_F(VarRecords, HeldBatchSettlesEveryRecordAndFreesEachSlotOnce) {
    std::mt19937 rng(17);
    std::vector<std::vector<uint8_t>> records;
    std::vector<int32_t> refs;
    for (int i = 0; i < 120; ++i) {
        records.push_back(Record(60 + static_cast<int>(rng() % 400)));
        refs.push_back(Add(records.back()));
    }
    ASSERT_TRUE(EngineCloseFileBlock(Fb));
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    std::vector<bool> gone(refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        std::vector<uint8_t> r = Record(60 + static_cast<int>(rng() % 400));
        for (size_t k = 4; k < r.size(); ++k)
            r[k] = static_cast<uint8_t>(r[k] + i);
        const auto length = static_cast<uint16_t>(r.size());
        ASSERT_TRUE(EnginePutVarRecord(Fb, refs[i], r.data(), length)) << i;
        records[i] = r;
        if (i % 7 == 3) {
            ASSERT_TRUE(EngineDeleteVarRecord(Fb, refs[i]));
            gone[i] = true;
        } else if (i % 5 == 1) {
            r.resize(r.size() / 2 + 2);
            ASSERT_TRUE(EnginePutVarRecord(Fb, refs[i], r.data(), static_cast<uint16_t>(r.size())));
            records[i] = r;
        }
    }
    ASSERT_TRUE(EngineCloseFileBlock(Fb));
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    auto sectionsOf = [](size_t length) {
        return length <= S - 6 ? 1 : 1 + (length - (S - 6) + S - 8) / (S - 7);
    };
    int32_t live = 0;
    for (size_t i = 0; i < refs.size(); ++i) {
        if (gone[i])
            continue;
        EXPECT_EQ(Get(refs[i]), records[i]) << i;
        live += static_cast<int32_t>(sectionsOf(records[i].size()));
    }
    EXPECT_EQ(EngineUsedRecords(Fb), live);
    // The free slots are handed out once each: the file does not grow until they are taken.
    const int32_t length = EngineFileLength(Fb);
    const int32_t free = length - 1 - live; // slot 0 is the header
    ASSERT_GT(free, 0);
    std::vector<int32_t> added;
    for (int32_t taken = 0; taken + 5 <= free; taken += 5)
        added.push_back(Add(Record(400))); // five sections each
    EXPECT_EQ(EngineFileLength(Fb), length);
    for (int32_t ref : added)
        EXPECT_EQ(Get(ref), Record(400));
    for (size_t i = 0; i < refs.size(); ++i) {
        if (gone[i])
            continue;
        EXPECT_EQ(Get(refs[i]), records[i]) << i;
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
    // The delete takes the main section; the chain, freed once that is durable, gives each of its slots
    // back once, never twice.
    EXPECT_TRUE(EngineDeleteVarRecord(Fb, ref));
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    EXPECT_EQ(EngineUsedRecords(Fb), 0);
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

// Two damaged chains that run into the same section, freed together at a flush: each slot goes on the
// chain of free slots once, so no two records are ever handed the same slot.
TEST_F(VarRecords, ChainsThatMeetAreFreedOnce) {
    const int32_t a = Add(Record(280));
    const int32_t b = Add(Record(280));
    ASSERT_TRUE(EngineCloseFileBlock(Fb));
    std::vector<uint8_t> raw = ReadBytes(Base + ".DAT");
    const int32_t a2 = LongAt(raw, LongAt(raw, a * S + S - 4) * S + S - 4);
    const int32_t b2 = LongAt(raw, LongAt(raw, b * S + S - 4) * S + S - 4);
    PutLong(raw, b2 * S + S - 4, a2); // b's last section leads into a's
    WriteBytes(Base + ".DAT", raw);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    ASSERT_TRUE(EngineDeleteVarRecord(Fb, a));
    ASSERT_TRUE(EngineDeleteVarRecord(Fb, b));
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    EXPECT_EQ(EngineUsedRecords(Fb), 0);
    const int32_t length = EngineFileLength(Fb);
    std::vector<int32_t> refs;
    for (int32_t i = 1; i < length; ++i)
        refs.push_back(Add(Record(50)));
    EXPECT_EQ(EngineFileLength(Fb), length);
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(std::adjacent_find(refs.begin(), refs.end()), refs.end());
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
