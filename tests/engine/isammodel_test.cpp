// Randomized runs against an in-memory model: mixed adds, rewrites, deletes, key finds and key walks
// on fixed and variable files with three keys, checked after every step and after close and reopen.
#include "engine/isam.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

namespace {

// Record: mark, call (8 bytes, key 1, unique), number (key 2, duplicates), band letter (key 3,
// duplicates), then filler; variable records carry a tail of varying length.
constexpr int CallAt = 4, NumberAt = 12, BandAt = 16, FixedLength = 40;

// Works both as the callback that the rebuild calls and as the base of Key, so the model and a
// rebuilt index take their keys from the same code. A key number other than 1 or 2 gives the band.
void BuildKey(const void* record, uint16_t keyNr, std::string& key) {
    const auto* p = static_cast<const uint8_t*>(record);
    if (keyNr == 1) {
        // The call field is padded with zeros, so the key ends at the first zero byte, or after 8
        // bytes if the field is full.
        key.assign(reinterpret_cast<const char*>(p + CallAt), strnlen(reinterpret_cast<const char*>(p + CallAt), 8));
    } else if (keyNr == 2) {
        int32_t n;
        std::memcpy(&n, p + NumberAt, 4);
        char buf[8];
        // Zero padding makes text order agree with number order: 7 gives "00007" and sorts before
        // 49 as "00049". It also fills the five characters declared for key 2.
        std::snprintf(buf, sizeof buf, "%05d", n);
        key = buf;
    } else {
        key.assign(1, static_cast<char>(p[BandAt]));
    }
}

// Each entry gives the key length and whether duplicates are allowed. The order must follow the
// key numbers in BuildKey, with key 1 first.
const TEngineKeyDef Keys[3] = {{8, 0}, {5, 1}, {1, 1}};

// Drives one fileblock and its model side by side. Each change goes to the engine first and enters
// the two maps only once the engine calls have succeeded, so a later mismatch points at the
// engine.
struct TModelRun {
    bool Variable;
    int32_t SlotLength;
    std::string Base;
    TFileBlock* Fb = nullptr;
    std::mt19937 Rng;
    std::map<int32_t, std::vector<uint8_t>> Records; // by reference
    // Mirrors the unique key: each call leads to the ref of its record in Records. The two maps
    // must change together.
    std::map<std::string, int32_t> ByCall;

    TModelRun(bool variable, const std::string& base, uint32_t seed)
        : Variable(variable), SlotLength(variable ? 64 : FixedLength), Base(base), Rng(seed) {}

    // Draws come from the seeded Rng, so their order is part of the test: one more or one fewer
    // draw changes everything after it.
    std::vector<uint8_t> NewRecord() {
        // Variable lengths run from 20 to 619, on both sides of the 64 byte slot length. The lower
        // bound keeps the band at byte 16 inside the shortest record.
        int length = Variable ? 20 + static_cast<int>(Rng() % 600) : FixedLength;
        std::vector<uint8_t> r(length, 0);
        char call[9];
        // With just 4000 possible calls, repeats are frequent enough to exercise the refusal by
        // the unique key.
        std::snprintf(call, sizeof call, "C%05u", static_cast<unsigned>(Rng() % 4000));
        std::memcpy(&r[CallAt], call, std::strlen(call));
        int32_t n = static_cast<int32_t>(Rng() % 50);
        std::memcpy(&r[NumberAt], &n, 4);
        r[BandAt] = static_cast<uint8_t>('a' + Rng() % 5);
        for (int i = BandAt + 1; i < length; ++i)
            r[i] = static_cast<uint8_t>(Rng());
        return r;
    }

    std::string Key(const std::vector<uint8_t>& r, int k) {
        std::string key;
        BuildKey(r.data(), static_cast<uint16_t>(k), key);
        return key;
    }

    // Uses EXPECT because the ASSERT macros need a function that returns void. The caller's
    // comparison with the model then judges the bytes.
    std::vector<uint8_t> Read(int32_t ref) {
        std::vector<uint8_t> out(Variable ? 65520 : SlotLength);
        if (Variable) {
            // Goes in as the buffer size and comes back as the record's length, to which the
            // result is then cut.
            uint16_t length = 65520;
            EXPECT_TRUE(EngineGetVarRecord(Fb, ref, out.data(), length)) << DbError;
            out.resize(length);
        } else {
            EXPECT_TRUE(EngineGetRecord(Fb, ref, out.data())) << DbError;
        }
        return out;
    }

    // The set sorts by key and then by ref, which is the order demanded of the engine for
    // duplicates: number 12 in records 7 and 3 gives ("00012", 3), then ("00012", 7).
    std::vector<std::pair<std::string, int32_t>> Expected(int k) {
        std::set<std::pair<std::string, int32_t>> s;
        for (auto& [ref, r] : Records)
            s.emplace(Key(r, k), ref);
        return {s.begin(), s.end()};
    }

    void Add() {
        std::vector<uint8_t> r = NewRecord();
        std::string call = Key(r, 1);
        bool exists = ByCall.count(call) > 0;
        ASSERT_EQ(EngineKeyExists(Fb, 1, 0, call), exists);
        if (exists) {
            // The unique key refuses it before the record is stored.
            ASSERT_FALSE(EngineAddKey(Fb, 1, 999999, call));
            ASSERT_EQ(DbError, EsKeyExists);
            return;
        }
        // The record goes in before its keys because the engine assigns the ref that the key
        // entries must carry.
        int32_t ref = 0;
        bool ok = Variable ? EngineAddVarRecord(Fb, ref, r.data(), static_cast<uint16_t>(r.size()))
                           : EngineAddRecord(Fb, ref, r.data());
        ASSERT_TRUE(ok) << DbError;
        // A new record must not receive the ref of one that is still live; the model would lose
        // the older record without notice.
        ASSERT_EQ(Records.count(ref), 0u);
        for (int k = 1; k <= 3; ++k)
            ASSERT_TRUE(EngineAddKey(Fb, k, ref, Key(r, k))) << DbError;
        Records[ref] = r;
        ByCall[call] = ref;
    }

    // Needs at least one record, since the modulo would otherwise divide by zero. Delete and
    // Update check this first.
    int32_t AnyRef() {
        auto it = Records.begin();
        std::advance(it, Rng() % Records.size());
        return it->first;
    }

    void Delete() {
        if (Records.empty())
            return;
        int32_t ref = AnyRef();
        // A reference into the map, so it dies with the entry. That is why ByCall is cleaned
        // before Records.erase.
        const std::vector<uint8_t>& r = Records[ref];
        for (int k = 1; k <= 3; ++k)
            ASSERT_TRUE(EngineDeleteKey(Fb, k, ref, Key(r, k))) << DbError;
        ASSERT_TRUE(Variable ? EngineDeleteVarRecord(Fb, ref) : EngineDeleteRecord(Fb, ref)) << DbError;
        ByCall.erase(Key(r, 1));
        Records.erase(ref);
    }

    void Update() {
        if (Records.empty())
            return;
        int32_t ref = AnyRef();
        std::vector<uint8_t> old = Records[ref];
        std::vector<uint8_t> r = NewRecord();
        // With the call unchanged, the key 1 entry and ByCall stay valid, and the loop below needs
        // to handle keys 2 and 3 only.
        std::memcpy(&r[CallAt], &old[CallAt], 8); // keeps its call
        for (int k = 2; k <= 3; ++k) {
            if (Key(old, k) != Key(r, k)) {
                ASSERT_TRUE(EngineDeleteKey(Fb, k, ref, Key(old, k))) << DbError;
                ASSERT_TRUE(EngineAddKey(Fb, k, ref, Key(r, k))) << DbError;
            }
        }
        // The ref must survive the rewrite even when a variable record grows or shrinks, because
        // unchanged index entries still point to it.
        bool ok = Variable ? EnginePutVarRecord(Fb, ref, r.data(), static_cast<uint16_t>(r.size()))
                           : EnginePutRecord(Fb, ref, r.data());
        ASSERT_TRUE(ok) << DbError;
        Records[ref] = r;
    }

    // Looks up a random call, which may or may not exist, first exactly and then as a lower bound,
    // and compares both outcomes with ByCall.
    void Find() {
        char call[9];
        std::snprintf(call, sizeof call, "C%05u", static_cast<unsigned>(Rng() % 4000));
        int32_t ref = 0;
        bool found = EngineFindKey(Fb, 1, ref, call);
        auto it = ByCall.find(call);
        ASSERT_EQ(found, it != ByCall.end()) << call;
        if (found) {
            ASSERT_EQ(ref, it->second);
            ASSERT_EQ(Read(ref), Records[ref]);
        } else {
            ASSERT_EQ(DbError, EsKeyNotFound);
        }
        // Search: the first entry not below.
        std::string key = call;
        // With calls C00010 and C00020 stored, a search for C00015 must return C00020 and its ref.
        // Above the last call it must end with EsNoKeyFound.
        auto lb = ByCall.lower_bound(call);
        bool any = EngineSearchKey(Fb, 1, ref, key);
        ASSERT_EQ(any, lb != ByCall.end());
        if (any) {
            ASSERT_EQ(key, lb->first);
            ASSERT_EQ(ref, lb->second);
        } else {
            ASSERT_EQ(DbError, EsNoKeyFound);
        }
    }

    // A short walk from a found entry of a duplicate key, forward or backward.
    void Walk() {
        int k = 2 + static_cast<int>(Rng() % 2);
        auto expected = Expected(k);
        if (expected.empty())
            return;
        size_t start = Rng() % expected.size();
        std::string key = expected[start].first;
        int32_t ref = expected[start].second;
        // Many entries share a key here, so the starting point has to be the exact pair of key and
        // ref; otherwise the index into the expected list would not match.
        ASSERT_TRUE(EngineFindKeyAndRef(Fb, k, ref, key, 0)) << DbError;
        bool forward = Rng() % 2;
        for (int step = 1; step <= 12; ++step) {
            bool ok = forward ? EngineNextKey(Fb, k, ref, key) : EnginePrevKey(Fb, k, ref, key);
            // Signed, so that a backward walk can reach -1 and be recognised as past the start.
            long idx = forward ? static_cast<long>(start) + step : static_cast<long>(start) - step;
            // With 100 entries and a forward start at 95, steps 1 to 4 reach 96 to 99 and step 5
            // must fail with EsNoNextKey.
            if (idx < 0 || idx >= static_cast<long>(expected.size())) {
                ASSERT_FALSE(ok);
                ASSERT_EQ(DbError, forward ? EsNoNextKey : EsNoPrevKey);
                return;
            }
            ASSERT_TRUE(ok) << DbError;
            ASSERT_EQ(key, expected[idx].first);
            ASSERT_EQ(ref, expected[idx].second);
        }
    }

    // Every record has one entry in each index, so all three key counts must equal the number of
    // records.
    void CheckCounts() {
        for (int k = 1; k <= 3; ++k)
            ASSERT_EQ(EngineUsedKeys(Fb, k), static_cast<int32_t>(Records.size()));
        if (!Variable) {
            ASSERT_EQ(EngineUsedRecords(Fb), static_cast<int32_t>(Records.size()));
        }
    }

    void CheckAll() {
        for (int k = 1; k <= 3; ++k) {
            auto expected = Expected(k);
            std::vector<std::pair<std::string, int32_t>> got;
            // Drops the position left by earlier finds and walks, so that the loop starts at the
            // first entry.
            ASSERT_TRUE(EngineClearKey(Fb, k));
            std::string key;
            int32_t ref = 0;
            while (EngineNextKey(Fb, k, ref, key))
                got.emplace_back(key, ref);
            // The loop stops on any failure; this tells the normal end of the index from an error.
            ASSERT_EQ(DbError, EsNoNextKey);
            ASSERT_EQ(got, expected) << "key " << k;
        }
        for (auto& [ref, r] : Records)
            ASSERT_EQ(Read(ref), r) << ref;
        // CheckIndex is given file names, not the open block, so pending changes must reach the
        // files first.
        ASSERT_TRUE(EngineFlushFileBlock(Fb));
        for (int k = 1; k <= 3; ++k)
            ASSERT_EQ(CheckIndex(Base + ".DAT", Base + ".IX", k), "") << "key " << k;
    }

    void Run(int steps) {
        ASSERT_TRUE(EngineCreateFileBlock(Base, SlotLength, 3, Keys));
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
        for (int step = 0; step < steps; ++step) {
            uint32_t op = Rng() % 100;
            // Grow first, then hold the size steady so pages split and merge.
            uint32_t addShare = step < steps / 3 ? 60 : 35;
            // In the first third, 60 is add, 25 delete, 10 update and the last 5 find, with no
            // walks. Later it is 35, 25, 10, 15 and 15. Adds of existing calls are refused, so
            // growth levels off near 1140 records, where 35 percent times the share of free calls
            // equals 25 percent.
            if (op < addShare)
                Add();
            else if (op < addShare + 25)
                Delete();
            else if (op < addShare + 35)
                Update();
            else if (op < addShare + 50)
                Find();
            else
                Walk();
            // A failed ASSERT leaves just the helper it stands in, so the run has to ask for
            // itself whether to stop.
            if (testing::Test::HasFatalFailure())
                return;
            CheckCounts();
            if (testing::Test::HasFatalFailure())
                return;
            if (step % 500 == 499) {
                CheckAll();
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
        ASSERT_TRUE(EngineCloseFileBlock(Fb));
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
        CheckCounts();
        CheckAll();
        ASSERT_TRUE(EngineCloseFileBlock(Fb));
        // A rebuild keeps every record and key (records move, so compare by call).
        std::map<std::string, std::vector<uint8_t>> byCall;
        for (auto& [ref, r] : Records)
            byCall[Key(r, 1)] = r;
        ASSERT_TRUE(Variable ? RebuildVarFileBlock(Base, SlotLength, 3, Keys, BuildKey)
                             : RebuildFixedFileBlock(Base, SlotLength, 3, Keys, BuildKey))
            << DbError;
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
        // The old refs mean nothing after the rebuild. Both maps are filled again through key 1,
        // and CheckAll then proves contents and order under the new refs.
        Records.clear();
        ByCall.clear();
        for (auto& [call, r] : byCall) {
            int32_t ref = 0;
            ASSERT_TRUE(EngineFindKey(Fb, 1, ref, call));
            Records[ref] = r;
            ByCall[call] = ref;
        }
        CheckCounts();
        CheckAll();
        ASSERT_TRUE(EngineCloseFileBlock(Fb));
    }
};

TEST(ModelRun, FixedRecordsWithThreeKeys) {
    TTempDir dir;
    TEngineSession session(8);
    TModelRun run(false, dir.File("FIXED"), 20240601u);
    run.Run(6000);
    // Guards against a run that passes while holding hardly any data.
    EXPECT_GT(run.Records.size(), 500u);
}

TEST(ModelRun, VariableRecordsWithThreeKeys) {
    TTempDir dir;
    TEngineSession session(8);
    TModelRun run(true, dir.File("VAR"), 19450508u);
    run.Run(4000);
    EngineFreeSectionBuffer();
    EXPECT_GT(run.Records.size(), 300u);
}

} // namespace
