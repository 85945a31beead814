/*
 * Tests the engine's offline passes over a closed file block: restructuring the data file,
 * rebuilding its indexes, and both together. A typical test creates a block in a temporary
 * directory, fills it through an open handle, closes it and runs the pass on the base name. It
 * then checks the raw bytes of the .DAT, .IX, .SAV or .MSG file, or reopens the block and walks
 * its records and keys. Results come back through the globals DbOk and DbError. The progress hook,
 * the fault hook and the reindex budget are global too, so a test that sets one puts it back.
 */
#include "engine/isam.h"
#include "platform/os/osfile.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/crash_disk.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

#pragma pack(push, 1)
// Packed so that the struct is the 44-byte record on disk: Mark at 0, Call at 4, Number at 16, Pad
// at 20. A Mark of 0 means the slot is in use, any other value that it is deleted.
struct TRec {
    int32_t Mark = 0;
    char Call[12] = {};
    int32_t Number = 0;
    char Pad[24] = {};
};
#pragma pack(pop)
static_assert(sizeof(TRec) == 44);

// Copies at most 11 characters. The zeroed Call keeps its last byte as terminator, so BuildKey can
// read it as a C string even when the call is cut.
TRec Rec(const char* call, int32_t number) {
    TRec r;
    std::strncpy(r.Call, call, sizeof r.Call - 1);
    r.Number = number;
    return r;
}

// Key 1: the call (unique); key 2: the number as text (duplicates allowed).
void BuildKey(const void* record, uint16_t keyNr, std::string& key) {
    // Copied out rather than cast, since the engine hands over a plain byte pointer with no
    // promise of alignment for the int32_t fields.
    TRec r;
    std::memcpy(&r, record, sizeof r);
    key = keyNr == 1 ? std::string(r.Call) : std::to_string(r.Number);
}

// Key 1 takes 11 bytes, the longest call Rec stores; key 2 takes 10, the digits of the largest
// int32_t. The second value is 1 where equal keys are allowed.
const TEngineKeyDef TwoKeys[2] = {{11, 0}, {10, 1}};

// Member order matters: Base is built from Dir, and Session is destroyed before Dir, so the engine
// session ends while the directory's object still exists. Several tests end with Fb still open.
class Restructure : public testing::Test {
protected:
    TTempDir Dir;
    TEngineSession Session;
    std::string Base = Dir.File("LOG");
    TFileBlock* Fb = nullptr;

    void TearDown() override { EngineFreeSectionBuffer(); }

    // A failed ASSERT in this helper or in Close leaves only the helper; the test itself goes on
    // with its next line.
    void Open() { ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError; }
    void Close() { ASSERT_TRUE(EngineCloseFileBlock(Fb)) << DbError; }
    // Records with their keys, as the object layer would write them.
    int32_t Add(const TRec& r, int keys = 2) {
        // The engine chooses the slot and returns it in ref. With keys = 0 only the data record is
        // written, which is what a block created without an index needs. EXPECT is used because
        // ASSERT cannot return from a function with a result.
        int32_t ref = 0;
        EXPECT_TRUE(EngineAddRecord(Fb, ref, &r));
        for (int k = 1; k <= keys; ++k) {
            std::string key;
            BuildKey(&r, static_cast<uint16_t>(k), key);
            EXPECT_TRUE(EngineAddKey(Fb, k, ref, key)) << key;
        }
        return ref;
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        // Slot 0 is the file header, so records start at 1 and the file length is one past the
        // last slot. A deleted slot appears as "-", which makes leftover gaps visible in the
        // comparison.
        for (int32_t ref = 1; ref < EngineFileLength(Fb); ++ref) {
            TRec r;
            EXPECT_TRUE(EngineGetRecord(Fb, ref, &r));
            out.push_back(r.Mark == 0 ? r.Call : "-");
        }
        return out;
    }
    // Lists an index in key order as "key@slot", for example "DL1ABC@1". Clearing the key first
    // makes the next step start at the first entry. An error ends the walk just as the end of the
    // index does, so it shows up as a list that is too short.
    std::vector<std::string> KeyWalk(int keyNr) {
        std::vector<std::string> out;
        EngineClearKey(Fb, keyNr);
        std::string key;
        int32_t ref = 0;
        while (EngineNextKey(Fb, keyNr, ref, key))
            out.push_back(key + "@" + std::to_string(ref));
        return out;
    }
};

TEST_F(Restructure, SqueezesOutDeletedSlots) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 0, nullptr));
    Open();
    for (int i = 1; i <= 5; ++i)
        Add(Rec(("C" + std::to_string(i)).c_str(), i), 0);
    // Slots 2 and 4 become holes between live records, so the copy has to move C3 to slot 2 and C5
    // to slot 3.
    ASSERT_TRUE(EngineDeleteRecord(Fb, 2));
    ASSERT_TRUE(EngineDeleteRecord(Fb, 4));
    Close();
    ASSERT_TRUE(RestructureFileBlock(Base, 44, 44, CopyRecordUnlessDeleted, 0, false)) << DbError;
    // The save copy exists only while the pass runs; success removes it.
    EXPECT_FALSE(FileThere(Base + ".SAV"));
    std::vector<uint8_t> raw = ReadBytes(Base + ".DAT");
    // The header slot plus three records: 4 * 44 = 176 bytes. With no free slot left the header
    // holds -1 at offset 0 and a count of 0 at offset 4; offset 8 counts the three record slots.
    EXPECT_EQ(raw.size(), 4u * 44u);
    EXPECT_EQ(LongAt(raw, 0), -1);
    EXPECT_EQ(LongAt(raw, 4), 0);
    EXPECT_EQ(LongAt(raw, 8), 3);
    Open();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C1", "C3", "C5"}));
}

TEST_F(Restructure, RefusesWhenDataAndSaveCopyExist) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 0, nullptr));
    // With both files present the pass cannot tell which one holds the good data, so it must
    // refuse and touch neither. Three bytes are enough, as the mere presence of the file decides.
    WriteBytes(Base + ".SAV", {1, 2, 3});
    std::vector<uint8_t> before = ReadBytes(Base + ".DAT");
    EXPECT_FALSE(RestructureFileBlock(Base, 44, 44, CopyRecordUnlessDeleted, 0, false));
    EXPECT_EQ(DbError, EsSaveAndDataExist);
    EXPECT_EQ(ReadBytes(Base + ".DAT"), before);
    EXPECT_EQ(ReadBytes(Base + ".SAV").size(), 3u);
}

TEST_F(Restructure, ResumesFromTheSaveCopyAlone) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 0, nullptr));
    Open();
    Add(Rec("A", 1), 0);
    Add(Rec("B", 2), 0);
    ASSERT_TRUE(EngineDeleteRecord(Fb, 1));
    Close();
    // Leaves the state of a pass interrupted after the data file was renamed: no .DAT, only .SAV.
    // The next run must take the save copy as its source, and still drop the deleted A.
    ASSERT_EQ(std::rename((Base + ".DAT").c_str(), (Base + ".SAV").c_str()), 0);
    ASSERT_TRUE(RestructureFileBlock(Base, 44, 44, CopyRecordUnlessDeleted, 0, false)) << DbError;
    EXPECT_FALSE(FileThere(Base + ".SAV"));
    Open();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"B"}));
    Close();
    // With the save copy already used up, removing .DAT leaves no source at all, which has its own
    // status.
    std::remove((Base + ".DAT").c_str());
    EXPECT_FALSE(RestructureFileBlock(Base, 44, 44, CopyRecordUnlessDeleted, 0, false));
    EXPECT_EQ(DbError, EsNoDataNoSave);
    EXPECT_EQ(EngineStatusClass(), 1);
}

TEST_F(Restructure, FailedConverterRestoresTheOldFile) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 0, nullptr));
    Open();
    Add(Rec("A", 1), 0);
    Add(Rec("B", 2), 0);
    Close();
    std::vector<uint8_t> before = ReadBytes(Base + ".DAT");
    int calls = 0;
    // Failure is reported through DbOk, not through the result: returning false would only leave
    // the record out. Failing on the second call means one record has already been converted, so
    // there is a partial new file to throw away and an old one to put back.
    auto failing = [&](const void*, void*, uint16_t&) {
        if (++calls == 2)
            DbOk = false;
        return true;
    };
    EXPECT_FALSE(RestructureFileBlock(Base, 44, 44, failing, 0, false));
    EXPECT_EQ(DbError, EsConverterFailed);
    EXPECT_EQ(ReadBytes(Base + ".DAT"), before);
    EXPECT_FALSE(FileThere(Base + ".SAV"));
    // A length of 70000 does not fit the uint16_t in which a converter reports its record length,
    // so it is refused up front.
    EXPECT_FALSE(RestructureFileBlock(Base, 70000, 44, CopyRecordUnlessDeleted, 0, false));
    EXPECT_EQ(DbError, EsRecordTooLong);
}

TEST_F(Restructure, VariableRecordsGetConsecutiveSections) {
    // A section of 60 bytes ends in a length word at 54 and a link at 56. The first section of a
    // record carries 54 bytes; a continuation gives up its first byte as a marker and carries 53.
    const int S = 60;
    ASSERT_TRUE(EngineCreateFileBlock(Base, S, 0, nullptr));
    Open();
    std::vector<std::vector<uint8_t>> records;
    std::vector<int32_t> refs;
    for (int i = 0; i < 6; ++i) {
        // Lengths run 30, 70, 110, 150, 190, 230, which take 1, 2, 3, 3, 4 and 5 sections. The
        // first four bytes are the mark and must be 0 for a record in use.
        std::vector<uint8_t> r(30 + i * 40, static_cast<uint8_t>('a' + i));
        std::memset(r.data(), 0, 4);
        records.push_back(r);
        int32_t ref = 0;
        ASSERT_TRUE(EngineAddVarRecord(Fb, ref, r.data(), static_cast<uint16_t>(r.size())));
        refs.push_back(ref);
    }
    // Interleave the chains: rewrite and delete some.
    ASSERT_TRUE(EngineDeleteVarRecord(Fb, refs[1]));
    std::vector<uint8_t> grown(300, 'z');
    std::memset(grown.data(), 0, 4);
    // Record 0 grows from one section to six (54 + 5 * 53 = 319 holds 300), more than the two
    // slots record 1 gives up, so its chain has to jump over other records.
    ASSERT_TRUE(EnginePutVarRecord(Fb, refs[0], grown.data(), 300));
    records[0] = grown;
    Close();
    ASSERT_TRUE(RestructureFileBlock(Base, S, S, CopyRecordUnlessDeleted, 0, true)) << DbError;
    std::vector<uint8_t> raw = ReadBytes(Base + ".DAT");
    // Walk the slots in order: every chain runs to the slot that follows.
    std::vector<std::vector<uint8_t>> seen;
    int32_t slots = static_cast<int32_t>(raw.size() / S);
    for (int32_t slot = 1; slot < slots;) {
        // A main section in use starts with four zero bytes. A continuation starts with a nonzero
        // marker byte, so landing on one here would mean that a chain was left out of order.
        ASSERT_EQ(LongAt(raw, slot * S), 0) << slot;
        std::vector<uint8_t> rec;
        int32_t at = slot;
        bool first = true;
        for (;;) {
            uint16_t n = WordAt(raw, at * S + S - 6);
            // Skips the marker byte of continuations, so that rec collects only the record's own
            // bytes.
            rec.insert(rec.end(), raw.begin() + at * S + (first ? 0 : 1), raw.begin() + at * S + (first ? 0 : 1) + n);
            int32_t link = LongAt(raw, at * S + S - 4);
            ++at;
            first = false;
            if (link == 0)
                break;
            // Link 0 ends a chain; any other link has to name the very next slot.
            ASSERT_EQ(link, at);
        }
        seen.push_back(rec);
        slot = at;
    }
    // Record 1 was deleted. The others keep their order, since a rewritten record keeps its main
    // section's slot even when its chain moves.
    std::vector<std::vector<uint8_t>> expected{records[0], records[2], records[3], records[4], records[5]};
    EXPECT_EQ(seen, expected);
}

TEST_F(Restructure, ReindexLogsAndRemovesDuplicates) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 0, nullptr));
    Open();
    Add(Rec("DL1ABC", 7), 0);
    Add(Rec("DL2XYZ", 7), 0);
    Add(Rec("DL1ABC", 9), 0);
    Close();
    bool logged = false;
    // The fifth argument decides what happens to a record whose unique key is already taken: false
    // only logs it, true also deletes it. Slot 3 repeats the call of slot 1, so its key 1 is
    // refused both times.
    ASSERT_TRUE(ReindexFileBlock(Base, 2, TwoKeys, logged, false, BuildKey, false)) << DbError;
    EXPECT_TRUE(logged);
    std::vector<uint8_t> log = ReadBytes(Base + ".MSG");
    EXPECT_EQ(std::string(log.begin(), log.end()), "Key:<DL1ABC> KeyNr: 1 Ref: 3 not added\r\n");
    Open();
    EXPECT_EQ(KeyWalk(1), (std::vector<std::string>{"DL1ABC@1", "DL2XYZ@2"}));
    // Only the refused key is left out; the record stays and still gets its other key, 9@3.
    EXPECT_EQ(KeyWalk(2), (std::vector<std::string>{"7@1", "7@2", "9@3"}));
    EXPECT_EQ(EngineUsedRecords(Fb), 3);
    Close();

    ASSERT_TRUE(ReindexFileBlock(Base, 2, TwoKeys, logged, true, BuildKey, false)) << DbError;
    // The log is started afresh by each run, so nothing of the first one precedes this text.
    log = ReadBytes(Base + ".MSG");
    // The dump holds the 44 raw bytes of the record as it was before deletion, with mark 0, so a
    // freshly built copy matches it.
    TRec third = Rec("DL1ABC", 9);
    std::string dump(reinterpret_cast<const char*>(&third), sizeof third);
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "Key:<DL1ABC> KeyNr: 1 Ref: 3 not added\r\nData record deleted - Dump follows\r\n" + dump + "\r\n\r\n");
    Open();
    EXPECT_EQ(KeyWalk(1), (std::vector<std::string>{"DL1ABC@1", "DL2XYZ@2"}));
    // The deleted record must be gone from key 2 as well, or 9@3 would point at a free slot.
    EXPECT_EQ(KeyWalk(2), (std::vector<std::string>{"7@1", "7@2"}));
    EXPECT_EQ(EngineUsedRecords(Fb), 2);
    Close();
    EXPECT_EQ(CheckIndex(Base + ".DAT", Base + ".IX", 1), "");
    EXPECT_EQ(CheckIndex(Base + ".DAT", Base + ".IX", 2), "");
}

TEST_F(Restructure, ReindexRefusesAMismatchedHeader) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 0, nullptr));
    Open();
    Add(Rec("A", 1), 0);
    Close();
    std::vector<uint8_t> raw = ReadBytes(Base + ".DAT");
    // One extra byte makes the size 89, no longer a whole number of 44-byte slots as the header
    // implies. The check must come before any change, so no index appears and the data stays as it
    // is.
    raw.push_back(0);
    WriteBytes(Base + ".DAT", raw);
    bool logged = false;
    EXPECT_FALSE(ReindexFileBlock(Base, 2, TwoKeys, logged, true, BuildKey, false));
    EXPECT_EQ(DbError, EsHeaderMismatch);
    EXPECT_FALSE(FileThere(Base + ".IX"));
    EXPECT_EQ(ReadBytes(Base + ".DAT"), raw);
}

TEST_F(Restructure, ReindexAddsEmptyKeys) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 0, nullptr));
    Open();
    Add(Rec("", 1), 0);
    Add(Rec("B", 2), 0);
    Close();
    bool logged = false;
    ASSERT_TRUE(ReindexFileBlock(Base, 2, TwoKeys, logged, true, BuildKey, false));
    EXPECT_FALSE(logged);
    Open();
    // An empty key is an ordinary key and sorts before all others; the record is neither skipped
    // nor logged.
    EXPECT_EQ(KeyWalk(1), (std::vector<std::string>{"@1", "B@2"}));
}

TEST_F(Restructure, ProgressHookReportsAndStops) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 2, TwoKeys));
    Open();
    for (int i = 1; i <= 4; ++i)
        Add(Rec(("C" + std::to_string(i)).c_str(), i));
    Close();
    std::vector<std::string> calls;
    // Key number 0 stands for the copying of the data, 1 and 2 for the index passes. Four records
    // reported in each of three passes make 12 calls.
    EngineProgressHook = [&](uint16_t keyNr, int32_t read, int32_t written, const void*, uint16_t length) {
        calls.push_back(std::to_string(keyNr) + ":" + std::to_string(read) + "/" + std::to_string(written) + "/" +
                        std::to_string(length));
    };
    ASSERT_TRUE(RebuildFixedFileBlock(Base, 44, 2, TwoKeys, BuildKey)) << DbError;
    EXPECT_EQ(calls.size(), 12u);
    EXPECT_EQ(calls.front(), "0:1/1/44");
    EXPECT_EQ(calls[3], "0:4/4/44");
    EXPECT_EQ(calls.back(), "2:4/4/44");

    // Calls 1 to 4 belong to the copy, so 2 stops there and 6 stops in the index work. The hook
    // has no result; it asks for the stop by clearing DbOk.
    for (int stopAt : {2, 6}) {
        int n = 0;
        EngineProgressHook = [&](uint16_t, int32_t, int32_t, const void*, uint16_t) {
            if (++n == stopAt)
                DbOk = false;
        };
        EXPECT_FALSE(RebuildFixedFileBlock(Base, 44, 2, TwoKeys, BuildKey));
        EXPECT_EQ(DbError, EsStoppedByHook) << stopAt;
    }
    // The hook still refers to the loop's n, which no longer exists, so it has to go before the
    // next rebuild calls it.
    EngineProgressHook = nullptr;
    // Stopped in the copy the old file stays; stopped in the index pass a new rebuild repairs it.
    ASSERT_TRUE(RebuildFixedFileBlock(Base, 44, 2, TwoKeys, BuildKey)) << DbError;
    Open();
    EXPECT_EQ(KeyWalk(1).size(), 4u);
}

// A reindex gathers the keys of many records, sorts them and adds them in key order, in as many passes
// as its budget needs: the indexes must come out exactly as keys added one record at a time would
// order them (shorter first among equal beginnings, equal keys by slot), whatever the key bytes.
TEST_F(Restructure, ReindexOrdersKeysAsTheIndexDoesInAnyNumberOfPasses) {
    // Key 1: the call (unique); key 2: the number modulo 7; key 3: 24 blanks that every key shares,
    // then up to 8 bytes of any value, zero and 255 among them.
    auto build = [](const void* record, uint16_t keyNr, std::string& key) {
        TRec r;
        std::memcpy(&r, record, sizeof r);
        if (keyNr == 1)
            key = r.Call;
        else if (keyNr == 2)
            key = std::to_string(r.Number % 7);
        else
            key = std::string(24, ' ') + std::string(r.Pad + 1, static_cast<uint8_t>(r.Pad[0]) % 9);
    };
    const TEngineKeyDef keys[3] = {{11, 0}, {10, 1}, {40, 1}};
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 3, keys));
    Open();
    // A fixed seed, so that each run builds the same records and a failure can be repeated.
    std::mt19937 rng(5);
    std::vector<int32_t> refs;
    for (int i = 0; i < 700; ++i) {
        TRec r = Rec("", i);
        // At most 10 letters, which leaves the terminator in the 12-byte Call.
        const int n = 1 + static_cast<int>(rng() % 10);
        for (int c = 0; c < n; ++c)
            r.Call[c] = static_cast<char>('A' + rng() % 3); // short calls: many are prefixes of others
        r.Pad[0] = static_cast<char>(rng());
        for (int b = 1; b < 9; ++b)
            r.Pad[b] = static_cast<char>(rng() % 4 == 0 ? 0 : rng() % 3 == 0 ? 255 : 'a' + rng() % 2);
        std::string call;
        build(&r, 1, call);
        // Key 1 is unique, so repeated calls are dropped here. Otherwise the reindex would log
        // them and leave them out, and the expected lists would not match.
        bool taken = false;
        for (int32_t ref : refs) {
            TRec other;
            ASSERT_TRUE(EngineGetRecord(Fb, ref, &other));
            taken = taken || call == other.Call;
        }
        if (taken) continue;
        int32_t ref = 0;
        ASSERT_TRUE(EngineAddRecord(Fb, ref, &r));
        refs.push_back(ref);
        if (refs.size() == 120) break;
    }
    // Takes every ninth record, 14 of a full 120, which leaves 106. The expected lists below skip
    // the same positions.
    for (size_t k = 0; k < refs.size(); k += 9)
        ASSERT_TRUE(EngineDeleteRecord(Fb, refs[k])); // freed slots are passed over
    // Four entries so that the key number is the subscript; entry 0 stays empty.
    std::vector<std::vector<std::string>> expected(4);
    for (int keyNr = 1; keyNr <= 3; ++keyNr) {
        std::vector<std::pair<std::string, int32_t>> all;
        for (size_t k = 0; k < refs.size(); ++k) {
            if (k % 9 == 0) continue;
            TRec r;
            ASSERT_TRUE(EngineGetRecord(Fb, refs[k], &r));
            std::string key;
            build(&r, static_cast<uint16_t>(keyNr), key);
            all.emplace_back(key, refs[k]);
        }
        // Pairs compare by key, then by slot. std::string compares bytes as unsigned and puts a
        // prefix first, which is the order the index must have.
        std::sort(all.begin(), all.end());
        for (auto& [key, ref] : all)
            expected[keyNr].push_back(key + "@" + std::to_string(ref));
    }
    Close();
    ASSERT_GT(expected[1].size(), 100u);
    for (int64_t budget : {0, 1, 3000}) {
        SCOPED_TRACE(budget);
        SetReindexPassBudget(budget);
        // Starts as true so that the check below proves the call cleared it.
        bool logged = true;
        const bool done = ReindexFileBlock(Base, 3, keys, logged, false, build, false);
        // Put back before the assertion, which would otherwise leave the test with the small
        // budget still set.
        SetReindexPassBudget(0);
        ASSERT_TRUE(done) << DbError;
        EXPECT_FALSE(logged);
        Open();
        for (int keyNr = 1; keyNr <= 3; ++keyNr)
            EXPECT_EQ(KeyWalk(keyNr), expected[keyNr]) << keyNr;
        Close();
    }
}

TEST_F(Restructure, RebuildWithoutKeysWritesNoIndex) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 0, nullptr));
    Open();
    Add(Rec("A", 1), 0);
    Close();
    ASSERT_TRUE(RebuildFixedFileBlock(Base, 44, 0, nullptr, BuildKey));
    EXPECT_FALSE(FileThere(Base + ".IX"));
    // The header slot and one record, 2 * 44 bytes.
    EXPECT_EQ(ReadBytes(Base + ".DAT").size(), 88u);
}

TEST_F(Restructure, RebuildRepairsADamagedFreeChainAndIsRepeatable) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 2, TwoKeys));
    Open();
    for (int i = 1; i <= 6; ++i)
        Add(Rec(("C" + std::to_string(i)).c_str(), i % 3));
    ASSERT_TRUE(EngineDeleteRecord(Fb, 3));
    // Deleting a record leaves its keys alone, so they are taken out by hand. C3 was stored with
    // number 3 % 3, hence the "0".
    ASSERT_TRUE(EngineDeleteKey(Fb, 1, 3, "C3"));
    ASSERT_TRUE(EngineDeleteKey(Fb, 2, 3, "0"));
    Close();
    std::vector<uint8_t> raw = ReadBytes(Base + ".DAT");
    PutLong(raw, 3 * 44, 0); // the deleted slot's link becomes 0: the chain is damaged
    WriteBytes(Base + ".DAT", raw);
    Open();
    TRec r = Rec("NEW", 1);
    int32_t ref = 0;
    // The header still offers slot 3 as free, but its mark now says in use. The engine must refuse
    // rather than overwrite what may be a record.
    EXPECT_FALSE(EngineAddRecord(Fb, ref, &r));
    EXPECT_EQ(DbError, EsFreeChainDamaged);
    Close();
    // The slot with mark 0 reads as a record in use again; the rebuild keeps it.
    ASSERT_TRUE(RebuildFixedFileBlock(Base, 44, 2, TwoKeys, BuildKey)) << DbError;
    std::vector<uint8_t> dat1 = ReadBytes(Base + ".DAT"), ix1 = ReadBytes(Base + ".IX");
    // A second rebuild of a sound file must give the same bytes, so running one again does no
    // harm.
    ASSERT_TRUE(RebuildFixedFileBlock(Base, 44, 2, TwoKeys, BuildKey)) << DbError;
    EXPECT_EQ(ReadBytes(Base + ".DAT"), dat1);
    EXPECT_EQ(ReadBytes(Base + ".IX"), ix1);
    Open();
    EXPECT_TRUE(EngineAddRecord(Fb, ref, &r));
    // The rebuilt file has six records and no free slot, so the new one goes to the end.
    EXPECT_EQ(ref, 7);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C1", "C2", "C3", "C4", "C5", "C6", "NEW"}));
}

// The disk fills at each write of a rebuild in turn: a rebuild that fails leaves the data file and its
// index as they were, with no file of it still open, and the rebuild with room keeps every record.
TEST_F(Restructure, RebuildTheDiskRefusesLeavesTheFilesAsTheyWere) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 44, 2, TwoKeys));
    Open();
    for (int i = 1; i <= 5; ++i)
        Add(Rec(("C" + std::to_string(i)).c_str(), i));
    // A deleted slot, so that the rebuilt data file numbers its records anew.
    ASSERT_TRUE(EngineDeleteRecord(Fb, 2));
    ASSERT_TRUE(EngineDeleteKey(Fb, 1, 2, "C2"));
    ASSERT_TRUE(EngineDeleteKey(Fb, 2, 2, "2"));
    Close();
    const TDirImage before = ReadDirImage(Dir.Path());
    bool rebuilt = false;
    // The limit of 200 ends the loop if no rebuild ever succeeds; the assertion after it then
    // fails.
    for (int k = 0; !rebuilt && k < 200; ++k) {
        SCOPED_TRACE("the disk full from write " + std::to_string(k));
        int writes = 0;
        // The first k writes pass and every later one fails, so a full disk stays full during the
        // cleanup too. Other calls are neither counted nor refused.
        OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) -> uint32_t {
            return call == TOsCall::Write && writes++ >= k ? OsErrDiskFull : 0u;
        });
        rebuilt = RebuildFixedFileBlock(Base, 44, 2, TwoKeys, BuildKey);
        OsSetFaultHook(nullptr);
        if (rebuilt)
            break;
        // More than k writes means at least one was refused, so the failure came from the full
        // disk and not from something else.
        EXPECT_GT(writes, k) << DbError;
        EXPECT_EQ(ReadDirImage(Dir.Path()), before);
        // Nothing of the failed pass is left open for the engine's stop to write.
        ASSERT_TRUE(EngineStop()) << DbError;
        // The engine has to run again for the next round.
        ASSERT_EQ(EngineStart(0, 16), 16);
    }
    ASSERT_TRUE(rebuilt);
    Open();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C1", "C3", "C4", "C5"}));
    // Slot 2 was squeezed out, so the index must name the new numbers: C3 moved from 3 to 2.
    EXPECT_EQ(KeyWalk(1), (std::vector<std::string>{"C1@1", "C3@2", "C4@3", "C5@4"}));
}

TEST_F(Restructure, ReorganiseToALongerRecord) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 100, 1, TwoKeys));
    Open();
    const char* calls[] = {"OE3AAA", "DL9ZZ", "HB9A", "F5XX"};
    for (const char* c : calls) {
        // The filler 0x55 shows later where the old record ends; the mark and the 12-byte call
        // field are cleared so that the call reads as a terminated string.
        std::vector<uint8_t> r(100, 0x55);
        std::memset(r.data(), 0, 4);
        std::memset(r.data() + 4, 0, 12);
        std::memcpy(r.data() + 4, c, std::strlen(c));
        int32_t ref = 0;
        ASSERT_TRUE(EngineAddRecord(Fb, ref, r.data()));
        ASSERT_TRUE(EngineAddKey(Fb, 1, ref, c));
    }
    ASSERT_TRUE(EngineDeleteRecord(Fb, 2));
    ASSERT_TRUE(EngineDeleteKey(Fb, 1, 2, "DL9ZZ"));
    Close();
    // Returning false leaves a deleted record out of the new file. For the others the converter
    // fills the longer record itself, including the 20 added bytes, and reports the new length.
    auto widen = [](const void* oldRec, void* newRec, uint16_t& length) {
        int32_t mark;
        std::memcpy(&mark, oldRec, 4);
        if (mark != 0)
            return false;
        std::memcpy(newRec, oldRec, 100);
        std::memset(static_cast<uint8_t*>(newRec) + 100, 0, 20);
        length = 120;
        return true;
    };
    auto key = [](const void* record, uint16_t, std::string& k) {
        k = std::string(static_cast<const char*>(record) + 4);
    };
    ASSERT_TRUE(ReorgFixedFileBlock(Base, 120, 1, TwoKeys, 100, key, widen)) << DbError;
    Open();
    EXPECT_EQ(EngineRecordLength(Fb), 120);
    // Without DL9ZZ the slots close up: HB9A moves from 3 to 2 and F5XX from 4 to 3.
    EXPECT_EQ(KeyWalk(1), (std::vector<std::string>{"F5XX@3", "HB9A@2", "OE3AAA@1"}));
    std::vector<uint8_t> r(120);
    ASSERT_TRUE(EngineGetRecord(Fb, 3, r.data()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.data()) + 4), "F5XX");
    // Byte 99 is the last of the old record, 100 to 119 are the added ones.
    EXPECT_EQ(r[99], 0x55);
    EXPECT_EQ(r[100], 0);
    EXPECT_EQ(r[119], 0);
}

TEST_F(Restructure, VariableRebuildKeepsRecordsAndKeys) {
    const int S = 40;
    TEngineKeyDef keys[1] = {{20, 0}};
    ASSERT_TRUE(EngineCreateFileBlock(Base, S, 1, keys));
    Open();
    auto key = [](const void* record, uint16_t, std::string& k) {
        // Takes exactly eight bytes, since the key field is followed by further record data.
        k = std::string(static_cast<const char*>(record) + 4, 8);
    };
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < 30; ++i) {
        // Lengths range from 20 to 219 bytes, one to seven sections of 40 bytes, so both single
        // sections and long chains are rebuilt.
        std::vector<uint8_t> r(20 + (i * 37) % 200, static_cast<uint8_t>('A' + i % 26));
        std::memset(r.data(), 0, 4);
        // Keys fall as i rises, from K0001000 to K0000971. The leading zeros make text order equal
        // number order, so the index has to run against the order of the slots.
        std::snprintf(reinterpret_cast<char*>(r.data()) + 4, 9, "K%07d", 1000 - i);
        int32_t ref = 0;
        ASSERT_TRUE(EngineAddVarRecord(Fb, ref, r.data(), static_cast<uint16_t>(r.size())));
        std::string k;
        key(r.data(), 1, k);
        ASSERT_TRUE(EngineAddKey(Fb, 1, ref, k));
        records.push_back(r);
    }
    Close();
    ASSERT_TRUE(RebuildVarFileBlock(Base, S, 1, keys, key)) << DbError;
    Open();
    EXPECT_EQ(EngineUsedKeys(Fb, 1), 30);
    std::string k;
    int32_t ref = 0;
    EngineClearKey(Fb, 1);
    // The smallest key belongs to the record added last, hence the countdown.
    for (int i = 29; i >= 0; --i) {
        ASSERT_TRUE(EngineNextKey(Fb, 1, ref, k));
        std::vector<uint8_t> out(65520);
        // Goes in as the buffer's capacity and comes back as the record's length, so it is set
        // again for each record.
        uint16_t length = 65520;
        ASSERT_TRUE(EngineGetVarRecord(Fb, ref, out.data(), length));
        out.resize(length);
        EXPECT_EQ(out, records[i]) << i;
    }
}

} // namespace
