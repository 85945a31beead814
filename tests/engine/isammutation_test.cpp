// Damaged files never crash the engine: seeded mutations of valid data and index files, each opened,
// walked, read, changed and closed (and now and then rebuilt); every failure must carry a status.
#include "engine/isam.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sys/stat.h>

namespace {

// Used for building the files, for later adds and by the rebuild. Both branches stay within bytes
// 4 to 16 whatever the record contains, so damaged contents cannot lead the read outside the key
// fields.
void BuildKey(const void* record, uint16_t keyNr, std::string& key) {
    const auto* p = static_cast<const char*>(record);
    if (keyNr == 1)
        key.assign(p + 4, strnlen(p + 4, 10));
    else
        key.assign(p + 14, 3);
}

const TEngineKeyDef Keys[2] = {{10, 0}, {3, 1}};

// Builds one intact pair of files, keeps their bytes, and damages a fresh copy for each round, so
// damage never adds up from one round to the next.
struct TMutationRun {
    bool Variable;
    int32_t L;
    std::mt19937 Rng;
    TTempDir Dir;
    std::vector<uint8_t> Dat, Ix;
    // Failures counts refused calls, not test failures. Opened counts the exercises that got past
    // the layout check; a round with a rebuild can add two.
    int Failures = 0, Opened = 0;

    TMutationRun(bool variable, uint32_t seed) : Variable(variable), L(variable ? 48 : 44), Rng(seed) {}

    // Depends on i alone and draws nothing from Rng, so the same number gives the same record each
    // time.
    std::vector<uint8_t> Record(int i) {
        // Lengths run from 20 to 319 for variable files: i = 1 gives 73 and i = 6 gives 38.
        int length = Variable ? 20 + (i * 53) % 300 : L;
        std::vector<uint8_t> r(length, static_cast<uint8_t>(i));
        std::memset(r.data(), 0, 4);
        char call[11];
        // 7919 shares no factor with 100000, so different i below 100000 give different calls in
        // scattered order: 1 gives K007919 and 13 gives K002947. The unique key relies on this.
        std::snprintf(call, sizeof call, "K%06d", (i * 7919) % 100000);
        std::memset(r.data() + 4, 0, 10);
        std::memcpy(r.data() + 4, call, std::strlen(call));
        // Just two values for key 2, so its index holds very long runs of duplicates.
        std::memcpy(r.data() + 14, i % 2 ? "ODD" : "EVN", 3);
        return r;
    }

    void Prepare() {
        std::string base = Dir.File("ORIG");
        ASSERT_TRUE(EngineCreateFileBlock(base, L, 2, Keys));
        TFileBlock* fb = nullptr;
        ASSERT_TRUE(EngineOpenFileBlock(fb, base, false, false, false, false));
        for (int i = 1; i <= 400; ++i) {
            std::vector<uint8_t> r = Record(i);
            int32_t ref = 0;
            ASSERT_TRUE(Variable ? EngineAddVarRecord(fb, ref, r.data(), static_cast<uint16_t>(r.size()))
                                 : EngineAddRecord(fb, ref, r.data()));
            for (int k = 1; k <= 2; ++k) {
                std::string key;
                BuildKey(r.data(), static_cast<uint16_t>(k), key);
                ASSERT_TRUE(EngineAddKey(fb, k, ref, key));
            }
            // Every ninth record is removed right after it was added, 44 of the 400, so 356 remain
            // and the files have been through deletes as well as adds.
            if (i % 9 == 0) {
                for (int k = 1; k <= 2; ++k) {
                    std::string key;
                    BuildKey(r.data(), static_cast<uint16_t>(k), key);
                    ASSERT_TRUE(EngineDeleteKey(fb, k, ref, key));
                }
                ASSERT_TRUE(Variable ? EngineDeleteVarRecord(fb, ref) : EngineDeleteRecord(fb, ref));
            }
        }
        // The bytes are read after the close, so that the images hold the finished files.
        ASSERT_TRUE(EngineCloseFileBlock(fb));
        Dat = ReadBytes(base + ".DAT");
        Ix = ReadBytes(base + ".IX");
    }

    // Makes one to four changes without altering the file's length. headerBytes must be above zero
    // and no larger than the file.
    void Mutate(std::vector<uint8_t>& bytes, size_t headerBytes) {
        int changes = 1 + static_cast<int>(Rng() % 4);
        for (int c = 0; c < changes; ++c) {
            // About 40 percent of the changes aim at the header, which uniform choice over the
            // whole file would seldom hit.
            bool header = Rng() % 100 < 40;
            size_t at = header ? Rng() % headerBytes : Rng() % bytes.size();
            switch (Rng() % 4) {
            case 0:
                bytes[at] ^= static_cast<uint8_t>(1u << (Rng() % 8));
                break;
            case 1:
                bytes[at] = static_cast<uint8_t>(Rng());
                break;
            default: {
                // Values at the edges of ranges, written at any byte offset, so one may straddle
                // two fields. Half of the draws come here; one too close to the end of the file
                // changes nothing.
                static const int32_t values[] = {0, -1, 1, 2, -2, 62, 63, 0x7FFFFFFF, INT32_MIN, 65535, 1000000};
                int32_t v = values[Rng() % (sizeof values / sizeof values[0])];
                if (at + 4 <= bytes.size())
                    std::memcpy(&bytes[at], &v, 4);
            }
            }
        }
    }

    // A failing call must leave a status.
    void Expect(bool ok) {
        if (!ok) {
            // A refusal is a valid outcome on a damaged file. The test fails only if the refusal
            // comes without a status.
            ++Failures;
            EXPECT_FALSE(DbOk);
            EXPECT_NE(DbError, 0);
        }
    }

    void ReadRecord(TFileBlock* fb, int32_t ref) {
        // L bytes are enough for a fixed record because Exercise has already turned away files
        // with another record length. The contents are not compared, as the damage may have
        // changed them.
        std::vector<uint8_t> buf(Variable ? 65520 : L);
        if (Variable) {
            uint16_t length = 65520;
            Expect(EngineGetVarRecord(fb, ref, buf.data(), length));
        } else {
            Expect(EngineGetRecord(fb, ref, buf.data()));
        }
    }

    void Exercise(const std::string& base) {
        TFileBlock* fb = nullptr;
        bool open = EngineOpenFileBlock(fb, base, false, false, false, false);
        Expect(open);
        if (!open)
            return;
        // The object layer refuses a fileblock whose layout is not its own; so does this caller, since
        // its buffers are only as long as its records.
        if (EngineRecordLength(fb) != L || EngineKeyCount(fb) != 2 || EngineKeyLength(fb, 1) != 10 ||
            EngineKeyLength(fb, 2) != 3) {
            Expect(EngineCloseFileBlock(fb));
            return;
        }
        ++Opened;
        for (int k = 1; k <= 2; ++k) {
            int32_t used = EngineUsedKeys(fb, k);
            // The count comes from a damaged file and may be huge or negative, and damaged links
            // could make a walk endless. 356 gives 376 steps, enough to run past the end; the most
            // is 1020.
            int limit = std::min(used, 1000) + 20;
            std::string key;
            int32_t ref = 0;
            Expect(EngineClearKey(fb, k));
            for (int step = 0; step < limit; ++step) {
                bool ok = EngineNextKey(fb, k, ref, key);
                Expect(ok);
                if (!ok)
                    break;
                if (step % 16 == 0)
                    ReadRecord(fb, ref);
            }
            Expect(EngineClearKey(fb, k));
            for (int step = 0; step < 30; ++step) {
                bool ok = EnginePrevKey(fb, k, ref, key);
                Expect(ok);
                if (!ok)
                    break;
            }
            key = "K0";
            Expect(EngineSearchKey(fb, k, ref, key));
            Expect(EngineFindKey(fb, k, ref, "K001234"));
            uint16_t pos = 0;
            Expect(EngineKeyPosition(fb, k, pos, 1000, "K05", 0));
            // The modulo 1001 includes both ends of the scale, 0 and 1000.
            Expect(EngineKeyAtPosition(fb, k, static_cast<uint16_t>(Rng() % 1001), 1000, key, ref));
        }
        // Changes on the damaged file.
        for (int i = 0; i < 3; ++i) {
            // Numbers 1000 to 1499 never meet the 1 to 400 of Prepare, so these calls are new to
            // the file.
            std::vector<uint8_t> r = Record(1000 + static_cast<int>(Rng() % 500));
            int32_t ref = 0;
            bool ok = Variable ? EngineAddVarRecord(fb, ref, r.data(), static_cast<uint16_t>(r.size()))
                               : EngineAddRecord(fb, ref, r.data());
            Expect(ok);
            // Without a stored record there is no ref for the keys to carry.
            if (!ok)
                break;
            for (int k = 1; k <= 2; ++k) {
                std::string key;
                BuildKey(r.data(), static_cast<uint16_t>(k), key);
                Expect(EngineAddKey(fb, k, ref, key));
            }
        }
        for (int i = 0; i < 3; ++i) {
            std::string key;
            int32_t ref = 0;
            // The search replaces the key with the one it found, so the delete below names an
            // existing pair: "K03" leads to the first call from K030000 on. After a failed search,
            // Expect(false) counts it and checks its status.
            if (!EngineSearchKey(fb, 1, ref, key = "K0" + std::to_string(Rng() % 10))) {
                Expect(false);
                continue;
            }
            Expect(EngineDeleteKey(fb, 1, ref, key));
            Expect(Variable ? EngineDeleteVarRecord(fb, ref) : EngineDeleteRecord(fb, ref));
        }
        if (!EngineCloseFileBlock(fb)) {
            Expect(false);
            // The files stay held; this run's directory is not used again.
        }
    }

    void Run(int mutations) {
        Prepare();
        if (testing::Test::HasFatalFailure())
            return;
        for (int m = 0; m < mutations; ++m) {
            std::string sub = Dir.File("M" + std::to_string(m));
            mkdir(sub.c_str(), 0755);
            std::string base = sub + "/F";
            std::vector<uint8_t> dat = Dat, ix = Ix;
            // 0 damages the data file, 1 the index file and 2 both.
            uint32_t which = Rng() % 3;
            if (which != 1)
                Mutate(dat, 21);
            // The header size is worked out from the intact Ix, never from the copy. It adds the
            // number at 12 to the number found 12 bytes past that offset: 100 at 12 and 50 at 112
            // would give 150.
            if (which != 0)
                Mutate(ix, static_cast<size_t>(LongAt(Ix, 12) + LongAt(Ix, LongAt(Ix, 12) + 12)));
            WriteBytes(base + ".DAT", dat);
            WriteBytes(base + ".IX", ix);
            Exercise(base);
            if (m % 10 == 0) {
                // A rebuild reads whatever the damage left and yields a sound fileblock or a status.
                bool ok = Variable ? RebuildVarFileBlock(base, L, 2, Keys, BuildKey)
                                   : RebuildFixedFileBlock(base, L, 2, Keys, BuildKey);
                Expect(ok);
                // A rebuild may refuse, but once it reports success both indexes must pass the
                // full check and the result must stand another exercise.
                if (ok) {
                    EXPECT_EQ(CheckIndex(base + ".DAT", base + ".IX", 1), "") << m;
                    EXPECT_EQ(CheckIndex(base + ".DAT", base + ".IX", 2), "") << m;
                    Exercise(base);
                }
            }
            // Most checks here are EXPECTs, which are not fatal, so HasFailure is needed to stop
            // at the first bad round.
            if (testing::Test::HasFailure())
                return;
        }
    }
};

TEST(Mutations, FixedFilesEndInAStatus) {
    TEngineSession session(8);
    TMutationRun run(false, 4242u);
    run.Run(1500);
    // Makes sure the damage does not simply get the files refused at open, which would leave the
    // walks and changes untested.
    EXPECT_GT(run.Opened, 100);
    EXPECT_GT(run.Failures, 100);
}

TEST(Mutations, VariableFilesEndInAStatus) {
    TEngineSession session(8);
    TMutationRun run(true, 7331u);
    run.Run(1000);
    EngineFreeSectionBuffer();
    EXPECT_GT(run.Opened, 100);
}

} // namespace
