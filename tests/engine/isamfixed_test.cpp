/*
 * Checks fileblocks, the engine's pairs of a data file and an index file, by running engine calls
 * and then reading the raw bytes they left on the disk. The FileBlocks fixture creates and opens
 * one block of 21-byte records; its tests cover the header layout, the chain of deleted slots, the
 * in-use byte, the order of syncs at close and the refusal of damaged files. The Journal fixture
 * starts from a closed file and places journals beside it to see which ones an open applies. An
 * engine session must be running before a block is opened, and engine status and fault hooks are
 * global, so a test clears its hook before it relies on normal file access again.
 */
#include "engine/isam.h"
#include "engine/isamint.h"
#include "platform/os/osfile.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

#pragma pack(push, 1)
// Packing keeps the size at 4 + 17 = 21, which is also the shortest record length the engine
// accepts. The first four bytes are the record's mark: 0 while the record is in use, a chain link
// once it is deleted.
struct TRec21 {
    int32_t Mark = 0;
    char Text[17] = {};
};
#pragma pack(pop)
static_assert(sizeof(TRec21) == 21);

TRec21 Rec(const char* text) {
    TRec21 r;
    // At most 16 characters are copied into the zeroed array, so the text stays terminated however
    // long the argument is.
    std::strncpy(r.Text, text, sizeof r.Text - 1);
    return r;
}

// Dir has to stay declared before Base, because Base's initialiser asks it for the path.
class FileBlocks : public testing::Test {
protected:
    TTempDir Dir;
    TEngineSession Session;
    std::string Base = Dir.File("TEST");
    TFileBlock* Fb = nullptr;

    // Creation only writes the files; the separate open is what sets Fb. A failed ASSERT leaves
    // just this helper, so the calling test runs on and Fb may still be null.
    void CreateOpen(int keys = 0, const TEngineKeyDef* table = nullptr) {
        ASSERT_TRUE(EngineCreateFileBlock(Base, 21, keys, table)) << DbError;
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
    }
    // The slot is chosen by the engine and comes back through ref, which lets tests check the
    // order in which slots are handed out.
    int32_t Add(const char* text) {
        TRec21 r = Rec(text);
        int32_t ref = 0;
        EXPECT_TRUE(EngineAddRecord(Fb, ref, &r)) << DbError;
        return ref;
    }
    void Close() {
        // A successful close sets Fb to null, so calling this again does nothing.
        if (Fb) {
            ASSERT_TRUE(EngineCloseFileBlock(Fb)) << DbError;
        }
    }
};

TEST_F(FileBlocks, FreshFileWithoutKeysIsOneHeaderSlot) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 21, 0, nullptr));
    std::vector<uint8_t> bytes = ReadBytes(Base + ".DAT");
    ASSERT_EQ(bytes.size(), 21u);
    // The header takes up slot 0. Its first long is the head of the chain of deleted slots, with
    // -1 for an empty chain, and the second counts those slots. Offset 12 holds the record length,
    // 16 the number of keys and 20 the in-use byte.
    EXPECT_EQ(LongAt(bytes, 0), -1);
    EXPECT_EQ(LongAt(bytes, 4), 0);
    EXPECT_EQ(LongAt(bytes, 8), 0);
    EXPECT_EQ(LongAt(bytes, 12), 21);
    EXPECT_EQ(LongAt(bytes, 16), 0);
    EXPECT_EQ(bytes[20], 0);
    EXPECT_FALSE(FileThere(Base + ".IX"));
}

TEST_F(FileBlocks, IndexRowsOfTwoKeys) {
    TEngineKeyDef keys[2] = {{10, 0}, {5, 1}};
    CreateOpen(2, keys);
    std::vector<uint8_t> ix = ReadBytes(Base + ".IX");
    // A page takes 6 bytes plus 62 items of key length + 9. Length 10 gives 6 + 62 * 19 = 1184 and
    // length 5 gives 6 + 62 * 14 = 874, so one row with a page for each key is 2058 bytes. Row 0
    // holds the descriptions of the keys, the second one starting at 1184.
    ASSERT_EQ(ix.size(), 2058u);
    EXPECT_EQ(LongAt(ix, 0), -1);
    EXPECT_EQ(LongAt(ix, 12), 1184);
    EXPECT_EQ(ix[20], 0);
    EXPECT_EQ(WordAt(ix, 26), 62);
    EXPECT_EQ(LongAt(ix, 1184 + 12), 874);
    // Byte 20 of a key's description tells whether duplicates are allowed: 0 for the first key, 1
    // for the second.
    EXPECT_EQ(ix[1184 + 20], 1);
    EXPECT_EQ(EngineKeyLength(Fb, 1), 10);
    EXPECT_EQ(EngineKeyLength(Fb, 2), 5);
    EXPECT_TRUE(EngineKeyDuplicates(Fb, 2));

    // The first page of key 2 lies in row 1 behind key 1's part of the row.
    ASSERT_TRUE(EngineAddKey(Fb, 2, 7, "AB"));
    Close();
    ix = ReadBytes(Base + ".IX");
    ASSERT_EQ(ix.size(), 2u * 2058u);
    EXPECT_EQ(LongAt(ix, 1184 + 16), 1); // root of key 2
    // Row 1 starts at 2058 and key 2's part lies 1184 further on, at 3242. The page opens with its
    // item count; the items follow after 6 bytes, each with the record reference first, the key's
    // length at offset 8 and its text from offset 9.
    EXPECT_EQ(WordAt(ix, 3242), 1);
    EXPECT_EQ(LongAt(ix, 3242 + 6), 7);
    EXPECT_EQ(ix[3242 + 6 + 8], 2);
    EXPECT_EQ(ix[3242 + 6 + 9], 'A');
}

TEST_F(FileBlocks, FreeChainLinksDeletedSlots) {
    CreateOpen();
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(Add("x"), i);
    ASSERT_TRUE(EngineDeleteRecord(Fb, 7));
    ASSERT_TRUE(EngineDeleteRecord(Fb, 3));
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    std::vector<uint8_t> bytes = ReadBytes(Base + ".DAT");
    // Slots are chained last in, first out. Slot 7 was deleted first and ends the chain with -1;
    // slot 3 was put in front and links to 7. A slot starts at its number times 21, so these links
    // are at offsets 63 and 147.
    EXPECT_EQ(LongAt(bytes, 0), 3);
    EXPECT_EQ(LongAt(bytes, 4), 2);
    EXPECT_EQ(LongAt(bytes, 3 * 21), 7);
    EXPECT_EQ(LongAt(bytes, 7 * 21), -1);
    EXPECT_EQ(bytes[3 * 21 + 4], 'x'); // the rest of a deleted record stays
    EXPECT_EQ(EngineUsedRecords(Fb), 6);
    // Reuse takes the head of the chain first.
    EXPECT_EQ(Add("y"), 3);
    EXPECT_EQ(Add("z"), 7);
    // With the chain used up, the next add extends the file beyond slot 8.
    EXPECT_EQ(Add("w"), 9);
}

TEST_F(FileBlocks, AddDeleteReuseAndCounts) {
    CreateOpen();
    EXPECT_EQ(Add("one"), 1);
    EXPECT_EQ(Add("two"), 2);
    EXPECT_EQ(Add("three"), 3);
    ASSERT_TRUE(EngineDeleteRecord(Fb, 2));
    EXPECT_EQ(Add("again"), 2);
    EXPECT_EQ(EngineUsedRecords(Fb), 3);
    // The length counts the header slot too: 3 records give 4.
    EXPECT_EQ(EngineFileLength(Fb), 4);
    EXPECT_EQ(EngineRecordLength(Fb), 21);
    TRec21 r;
    ASSERT_TRUE(EngineGetRecord(Fb, 2, &r));
    EXPECT_STREQ(r.Text, "again");
    // The odd starting value shows that the call really stores the 0 of a record in use.
    int32_t mark = -5;
    ASSERT_TRUE(EngineGetRecordMark(Fb, 1, mark));
    EXPECT_EQ(mark, 0);

    // Delete and put report a bad reference with different codes. With three records, 4 is the
    // first number beyond the end and 0 is the header slot, which neither call may touch.
    const struct {
        int32_t Ref;
        bool Delete;
        int32_t Expected;
    } refused[] = {{0, true, EsRecordOutOfRange}, {4, true, EsRecordOutOfRange}, {-1, true, EsRecordOutOfRange},
                   {0, false, EsRecordZero},      {4, false, EsRecordZero}};
    for (const auto& c : refused) {
        TRec21 x = Rec("bad");
        EXPECT_FALSE(c.Delete ? EngineDeleteRecord(Fb, c.Ref) : EnginePutRecord(Fb, c.Ref, &x)) << c.Ref;
        EXPECT_EQ(DbError, c.Expected) << c.Ref;
    }
    // Past the last slot a read is short.
    EXPECT_FALSE(EngineGetRecord(Fb, 4, &r));
    EXPECT_EQ(DbError, EsShortRead);
    // The refused put to slot 4 must not have lengthened the file.
    EXPECT_EQ(ReadBytes(Base + ".DAT").size(), 4u * 21u);
}

// The in-use mark is on the disk from the first change after an open until the close, flushes
// included: a power cut while the file is open always has the next open rebuild it. An open without
// changes leaves it clear.
TEST_F(FileBlocks, InUseByteIsSetFromTheFirstChangeUntilTheClose) {
    CreateOpen();
    // The byte is read afresh from the disk at each call, so it shows what a power cut would leave
    // behind and not what the engine holds in memory.
    auto inUse = [&] { return ReadBytes(Base + ".DAT")[20]; };
    EXPECT_EQ(inUse(), 0);
    Add("a");
    EXPECT_EQ(inUse(), 1);
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    EXPECT_EQ(inUse(), 1);
    TRec21 r = Rec("b");
    ASSERT_TRUE(EnginePutRecord(Fb, 1, &r));
    ASSERT_TRUE(EngineDeleteRecord(Fb, 1));
    EXPECT_EQ(inUse(), 1);
    Close();
    EXPECT_EQ(inUse(), 0);
    // This open is followed by a flush but no change, so the flush alone must not set the mark.
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    ASSERT_TRUE(EngineFlushFileBlock(Fb));
    EXPECT_EQ(inUse(), 0);
    Close();
}

// A flush syncs the data file alone, the mark staying set. The close puts the index on the disk, then
// its stamp, and only then the data header that says both files agree; a failure on the way is
// reported and leaves the mark, so the next open rebuilds.
TEST_F(FileBlocks, CloseSyncsTheIndexAndItsStampBeforeTheDataHeaderIsMarkedClean) {
    TEngineKeyDef keys[1] = {{10, 0}};
    auto inUse = [&] { return ReadBytes(Base + ".DAT")[20]; };
    for (bool failIndex : {false, true}) {
        SCOPED_TRACE(failIndex);
        CreateOpen(1, keys);
        // A page holds 62 items, so 80 keys make the index grow beyond a single page before it is
        // synced.
        for (int i = 0; i < 80; ++i) {
            int32_t ref = Add("x");
            ASSERT_TRUE(EngineAddKey(Fb, 1, ref, "K" + std::to_string(1000 + i))) << DbError;
        }
        // The handles are noted now because Fb is null after a successful close.
        const int32_t index = Fb->Index.Handle, data = Fb->Data.Handle;
        std::vector<std::pair<int32_t, int>> flushes; // handle, in-use byte on disk at that moment
        bool fail = false;
        // The hook logs the order of syncs together with the in-use byte at that instant, and
        // fails only a flush of the index. The fail flag is switched on after the explicit flush,
        // so the error strikes during the close.
        OsSetFaultHook([&](TOsCall call, int32_t h, const std::string&) -> uint32_t {
            if (call != TOsCall::Flush)
                return 0;
            flushes.emplace_back(h, inUse());
            return fail && h == index ? 5u : 0u;
        });
        ASSERT_TRUE(EngineFlushFileBlock(Fb));
        EXPECT_EQ(flushes, (std::vector<std::pair<int32_t, int>>{{data, 1}}));
        EXPECT_EQ(inUse(), 1);
        flushes.clear();
        fail = failIndex;
        const bool closed = EngineCloseFileBlock(Fb);
        OsSetFaultHook(nullptr);
        EXPECT_EQ(closed, !failIndex);
        if (failIndex) {
            // The first index sync failed and nothing was synced after it, so the mark is still
            // set. Fb also stays valid, which allows the close to be repeated once the fault is
            // gone.
            EXPECT_EQ(flushes, (std::vector<std::pair<int32_t, int>>{{index, 1}}));
            EXPECT_EQ(inUse(), 1);
            ASSERT_TRUE(EngineCloseFileBlock(Fb)) << DbError;
        } else {
            // The index is synced twice, then the data file while its mark is still 1, and once
            // more after the mark has gone to 0. If the cleared mark reached the disk earlier, a
            // power cut could leave a file that looks closed beside an index that is out of date.
            EXPECT_EQ(flushes, (std::vector<std::pair<int32_t, int>>{{index, 1}, {index, 1}, {data, 1}, {data, 0}}));
        }
        EXPECT_EQ(Fb, nullptr);
        EXPECT_EQ(inUse(), 0);
        // The reopen succeeds only if the close left both files in agreement.
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
        Close();
    }
}

TEST_F(FileBlocks, UnclosedFileIsRefused) {
    CreateOpen();
    Add("a");
    Close();
    std::vector<uint8_t> bytes = ReadBytes(Base + ".DAT");
    // Setting byte 20 by hand imitates a file whose program ended without closing it.
    bytes[20] = 1;
    WriteBytes(Base + ".DAT", bytes);
    EXPECT_FALSE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    EXPECT_EQ(DbError, EsFileInUse);
    EXPECT_EQ(Fb, nullptr);
    // Nothing stays open: the file can be opened by someone else.
    int32_t h = -1;
    EXPECT_TRUE(OsOpenFile(Base + ".DAT", false, h));
    OsCloseFile(h);
}

TEST_F(FileBlocks, MissingIndexOrBadIndexHeader) {
    TEngineKeyDef keys[1] = {{10, 0}};
    CreateOpen(1, keys);
    Close();
    std::vector<uint8_t> ix = ReadBytes(Base + ".IX");

    // Offset 26 holds the items per page and offset 12 the page size, from which the key length is
    // derived as (size - 6) / 62 - 9. 1185 does not divide evenly, 6 + 62 * 60 gives length 51,
    // one above the limit, and 6 + 62 * 9 gives 0.
    const struct {
        const char* What;
        size_t Offset;
        int32_t Value;
        bool Word;
        int32_t Expected;
    } cases[] = {
        {"items per page 63", 26, 63, true, EsTooManyItems},
        {"page size not a whole key", 12, 1185, false, EsBadPageSize},
        {"key length 51", 12, 6 + 62 * 60, false, EsBadIndexKeyLength},
        {"key length 0", 12, 6 + 62 * 9, false, EsBadIndexKeyLength},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = ix;
        if (c.Word)
            PutWord(bad, c.Offset, static_cast<uint16_t>(c.Value));
        else
            PutLong(bad, c.Offset, c.Value);
        WriteBytes(Base + ".IX", bad);
        EXPECT_FALSE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << c.What;
        EXPECT_EQ(DbError, c.Expected) << c.What;
    }
    // Items per page 0 reads as 62.
    std::vector<uint8_t> zero = ix;
    PutWord(zero, 26, 0);
    WriteBytes(Base + ".IX", zero);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
    EXPECT_EQ(EngineKeyLength(Fb, 1), 10);
    Close();

    std::remove((Base + ".IX").c_str());
    EXPECT_FALSE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    // An index missing from a file that has keys gets the same status as an unclosed file, so the
    // caller's answer is the same: rebuild.
    EXPECT_EQ(DbError, EsFileInUse);
}

TEST_F(FileBlocks, HeaderWithTooManyKeys) {
    CreateOpen();
    Close();
    std::vector<uint8_t> bytes = ReadBytes(Base + ".DAT");
    // Offset 16 is the number of keys. An excessive count found in a file has its own status,
    // distinct from the EsTooManyKeys that creation reports for a bad argument.
    PutLong(bytes, 16, 111);
    WriteBytes(Base + ".DAT", bytes);
    EXPECT_FALSE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    EXPECT_EQ(DbError, EsHeaderTooManyKeys);
}

TEST_F(FileBlocks, CreateChecksLeaveNoFiles) {
    // The fault sits in the second key, so the whole table must be checked before the first file
    // is created; otherwise a refused call would leave a file behind.
    TEngineKeyDef bad[2] = {{10, 0}, {51, 0}};
    const struct {
        int32_t Length;
        int Keys;
        const TEngineKeyDef* Table;
        int32_t Expected;
    } cases[] = {{20, 0, nullptr, EsRecordTooShort}, {21, 111, nullptr, EsTooManyKeys}, {21, 2, bad, EsBadKeyLength}};
    for (const auto& c : cases) {
        EXPECT_FALSE(EngineCreateFileBlock(Base, c.Length, c.Keys, c.Table));
        EXPECT_EQ(DbError, c.Expected);
        EXPECT_FALSE(FileThere(Base + ".DAT"));
        EXPECT_FALSE(FileThere(Base + ".IX"));
    }
}

TEST_F(FileBlocks, CreateReplacesAnExistingFileBlock) {
    TEngineKeyDef keys[1] = {{10, 0}};
    CreateOpen(1, keys);
    int32_t ref = Add("a");
    EngineAddKey(Fb, 1, ref, "A");
    Close();
    ASSERT_TRUE(EngineCreateFileBlock(Base, 21, 1, keys));
    // Both files shrink to their header row: one 21-byte slot and one 1184-byte page, with the old
    // record and key gone.
    EXPECT_EQ(ReadBytes(Base + ".DAT").size(), 21u);
    EXPECT_EQ(ReadBytes(Base + ".IX").size(), 1184u);
}

TEST_F(FileBlocks, MissingFilesAndDirectories) {
    EXPECT_FALSE(EngineOpenFileBlock(Fb, Dir.File("NONE"), false, false, false, false));
    EXPECT_EQ(DbError, EsFileNotFound);
    EXPECT_FALSE(EngineOpenFileBlock(Fb, Dir.File("NODIR/NONE"), false, false, false, false));
    EXPECT_EQ(DbError, EsPathNotFound);
    EXPECT_FALSE(EngineEraseFileBlock(Dir.File("NONE")));
    EXPECT_EQ(DbError, EsFileNotFound);
    EXPECT_FALSE(EngineCreateFileBlock(Dir.File("NODIR/NONE"), 21, 0, nullptr));
    EXPECT_EQ(DbError, EsPathNotFound);
}

TEST_F(FileBlocks, LongPathsAreKeptWhole) {
    // Two names that agree in their first 64 characters must stay two files.
    std::string deep = Dir.Path() + std::string(70, 'x');
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    std::string a = deep + "/LOGBOOK_A", b = deep + "/LOGBOOK_B";
    ASSERT_TRUE(EngineCreateFileBlock(a, 21, 0, nullptr));
    // The two lengths differ so that a cut-off name, which would make the second create overwrite
    // the first file, shows up in the headers.
    ASSERT_TRUE(EngineCreateFileBlock(b, 30, 0, nullptr));
    EXPECT_EQ(LongAt(ReadBytes(a + ".DAT"), 12), 21);
    EXPECT_EQ(LongAt(ReadBytes(b + ".DAT"), 12), 30);
    // A path beyond the system's limit is refused as a path problem.
    EXPECT_FALSE(EngineCreateFileBlock(Dir.File(std::string(5000, 'p')), 21, 0, nullptr));
    EXPECT_EQ(DbError, EsPathNotFound);
}

TEST_F(FileBlocks, NamesResolveWhateverTheirCase) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 21, 0, nullptr));
    ASSERT_EQ(std::rename((Base + ".DAT").c_str(), Dir.File("test.dat").c_str()), 0);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
    Add("a");
    Close();
    // 42 bytes are the header and one record, so the add went to the renamed file and no second
    // one was created under the upper-case name.
    EXPECT_EQ(ReadBytes(Dir.File("test.dat")).size(), 42u);
    EXPECT_FALSE(FileThere(Base + ".DAT"));
}

TEST_F(FileBlocks, EntryChecks) {
    TFileBlock* none = nullptr;
    EXPECT_FALSE(EngineCloseFileBlock(none));
    EXPECT_EQ(DbError, EsNotAFileBlock);
    TRec21 r;
    EXPECT_FALSE(EngineGetRecord(nullptr, 1, &r));
    EXPECT_EQ(DbError, EsNotAFileBlock);
    // A pointer to other memory is refused like a null one, so the entry check does more than
    // compare with null.
    TFileBlock* bogus = reinterpret_cast<TFileBlock*>(&r);
    EXPECT_FALSE(EngineGetRecord(bogus, 1, &r));
    EXPECT_EQ(DbError, EsNotAFileBlock);

    TEngineKeyDef keys[1] = {{10, 0}};
    CreateOpen(1, keys);
    std::string key = "A";
    int32_t ref = 0;
    // Keys are numbered from 1; with a single key, both 0 and 2 are out of range.
    EXPECT_FALSE(EngineFindKey(Fb, 0, ref, key));
    EXPECT_EQ(DbError, EsBadKeyNumber);
    EXPECT_FALSE(EngineAddKey(Fb, 2, 1, key));
    EXPECT_EQ(DbError, EsBadKeyNumber);
    Close();
    // A closed fileblock pointer is no fileblock any more.
    TFileBlock* stale = Fb;
    EXPECT_FALSE(EngineCloseFileBlock(stale));
    EXPECT_EQ(DbError, EsNotAFileBlock);
}

TEST_F(FileBlocks, ReadOnlyFileBlocks) {
    CreateOpen();
    Add("a");
    Close();
    // The second of the four flags makes this block read-only. Changes are then refused with
    // EsReadOnly, while reads and a flush still succeed.
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, true, false, false));
    EXPECT_TRUE(EngineIsReadOnly(Fb));
    TRec21 r = Rec("b");
    int32_t ref = 0;
    EXPECT_FALSE(EngineAddRecord(Fb, ref, &r));
    EXPECT_EQ(DbError, EsReadOnly);
    EXPECT_FALSE(EnginePutRecord(Fb, 1, &r));
    EXPECT_EQ(DbError, EsReadOnly);
    EXPECT_FALSE(EngineDeleteRecord(Fb, 1));
    EXPECT_EQ(DbError, EsReadOnly);
    EXPECT_EQ(EngineStatusClass(), 2);
    // An operating-system failure on a read-only fileblock is reported as a no-access status.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
        return call == TOsCall::Read ? OsErrGeneralFailure : 0;
    });
    EXPECT_FALSE(EngineGetRecord(Fb, 1, &r));
    EXPECT_EQ(DbError, EsReadOnlyOsFailure);
    OsSetFaultHook(nullptr);
    ASSERT_TRUE(EngineGetRecord(Fb, 1, &r));
    EXPECT_STREQ(r.Text, "a");
    EXPECT_TRUE(EngineFlushFileBlock(Fb));
    Close();
}

TEST_F(FileBlocks, TolerantReadSkipsAnUnreadableMark) {
    CreateOpen();
    Add("abc");
    int reads = 0;
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string&) -> uint32_t {
        // Only the first read fails. The mark and the rest of the record are read separately, so
        // the text still arrives although the call returns false.
        return call == TOsCall::Read && reads++ == 0 ? OsErrGeneralFailure : 0;
    });
    TRec21 r;
    r.Mark = 99;
    EXPECT_FALSE(EngineGetRecordTolerant(Fb, 1, &r));
    OsSetFaultHook(nullptr);
    EXPECT_EQ(DbError, EsRecordMarkUnreadable);
    EXPECT_EQ(EngineStatusClass(), 1);
    EXPECT_STREQ(r.Text, "abc");
}

TEST_F(FileBlocks, FailedWriteLeavesTheChainAsItWas) {
    CreateOpen();
    Add("a");
    Add("b");
    ASSERT_TRUE(EngineDeleteRecord(Fb, 1));
    OsSetFaultHook([](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        // The fault is limited to the data file by its name, so the failure comes from storing the
        // record there.
        return call == TOsCall::Write && path.find(".DAT") != std::string::npos ? OsErrDiskFull : 0;
    });
    TRec21 r = Rec("c");
    int32_t ref = 0;
    EXPECT_FALSE(EngineAddRecord(Fb, ref, &r));
    EXPECT_EQ(DbError, EsShortWrite);
    OsSetFaultHook(nullptr);
    EXPECT_EQ(EngineUsedRecords(Fb), 1);
    // Slot 1 is still at the head of the chain. Had the head moved on before the write succeeded,
    // this add would get 3 and slot 1 would be lost.
    EXPECT_EQ(Add("d"), 1);
    EXPECT_EQ(Add("e"), 3);
}

TEST_F(FileBlocks, DamagedFreeChainStopsAdds) {
    CreateOpen();
    Add("a");
    Add("b");
    ASSERT_TRUE(EngineDeleteRecord(Fb, 2));
    Close();
    std::vector<uint8_t> bytes = ReadBytes(Base + ".DAT");
    // A valid link is a slot number or -1 for the end. Following 0 would lead to the header slot,
    // so the add has to stop.
    PutLong(bytes, 2 * 21, 0); // a link of 0
    WriteBytes(Base + ".DAT", bytes);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    TRec21 r = Rec("c");
    int32_t ref = 0;
    EXPECT_FALSE(EngineAddRecord(Fb, ref, &r));
    EXPECT_EQ(DbError, EsFreeChainDamaged);
}

TEST(EngineLifecycle, StartAndStop) {
    // The engine is one global instance, so an earlier test may have left it running.
    if (EngineStarted())
        EngineStop();
    // Eight buffers are the minimum: 7 is refused with a result of 0, while 8 succeeds and returns
    // the number obtained.
    EXPECT_EQ(EngineStart(0, 7), 0);
    EXPECT_EQ(DbError, EsTooFewBuffers);
    EXPECT_FALSE(EngineStarted());
    TFileBlock* fb = nullptr;
    EXPECT_FALSE(EngineOpenFileBlock(fb, "/tmp/none", false, false, false, false));
    // The started check comes before any look at the disk, or the missing file would give
    // EsFileNotFound.
    EXPECT_EQ(DbError, EsNotStarted);
    EXPECT_FALSE(EngineStop());
    EXPECT_EQ(DbError, EsNotStarted);
    EXPECT_EQ(EngineStart(0, 8), 8);
    EXPECT_EQ(EngineStart(0, 160), 0);
    EXPECT_EQ(DbError, EsAlreadyStarted);
    EXPECT_TRUE(EngineGlobalLock());
    EXPECT_TRUE(EngineStop());
}

TEST(EngineLifecycle, StopKeepsTheEngineWhenAFileCannotBeClosed) {
    TTempDir dir;
    TEngineSession session;
    TFileBlock* fb = nullptr;
    ASSERT_TRUE(EngineCreateFileBlock(dir.File("S"), 21, 0, nullptr));
    ASSERT_TRUE(EngineOpenFileBlock(fb, dir.File("S"), false, false, false, false));
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
        return call == TOsCall::Write ? OsErrAccessDenied : 0;
    });
    // Stopping closes the blocks that are still open, and that writes even though no record was
    // added. When such a close fails the engine must keep running, since otherwise fb could no
    // longer be used or closed properly.
    EXPECT_FALSE(EngineStop());
    EXPECT_EQ(DbError, EsOsFailure);
    EXPECT_TRUE(EngineStarted());
    OsSetFaultHook(nullptr);
    int32_t n = EngineUsedRecords(fb);
    // A count of 0 alone could also mean a failed call, so the status is checked along with it.
    EXPECT_TRUE(DbOk);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(EngineStop());
}

TEST_F(FileBlocks, LockOperationsDoNothing) {
    CreateOpen();
    EngineLockFileBlock(Fb);
    EXPECT_TRUE(DbOk);
    EngineLockRecord(Fb, 1);
    EngineUnlockRecord(Fb, 1);
    EngineUnlockAllRecords(Fb);
    EngineUnlockFileBlock(Fb);
    EXPECT_EQ(EngineFileBlockLocked(Fb), 0);
    EXPECT_EQ(EngineReadLocked(Fb), 0);
    EXPECT_EQ(EngineWriteLocked(Fb), 0);
    // An old error is planted here to show that this query neither clears nor replaces it.
    DbOk = false;
    DbError = 10200;
    EXPECT_EQ(EngineRecordLocked(Fb, 1, true), 0);
    EXPECT_EQ(DbError, 10200); // the caller's status is kept
    // The lock calls have no effect on a real block, yet they still refuse a pointer that is none.
    EngineLockFileBlock(nullptr);
    EXPECT_EQ(DbError, EsNotAFileBlock);
}

// ---- journal replay ----

// A closed file of 60 records of 100 bytes (it spans two pages of the disk), with its generation.
class Journal : public testing::Test {
protected:
    static constexpr int32_t L = 100;
    TTempDir Dir;
    TEngineSession Session;
    std::string Base = Dir.File("TEST");
    std::vector<uint8_t> Before;
    uint16_t Generation = 0;
    std::vector<uint8_t> Changed = std::vector<uint8_t>(L, 'N');

    void SetUp() override {
        ASSERT_TRUE(EngineCreateFileBlock(Base, L, 0, nullptr)) << DbError;
        TFileBlock* fb = nullptr;
        ASSERT_TRUE(EngineOpenFileBlock(fb, Base, false, false, false, false)) << DbError;
        std::vector<uint8_t> record(L, 'r');
        // The first four bytes must be 0, the mark of a record in use; with the 'r' filler there
        // the slot would not look like one.
        PutLong(record, 0, 0);
        for (int i = 0; i < 60; ++i) {
            int32_t ref = 0;
            ASSERT_TRUE(EngineAddRecord(fb, ref, record.data())) << DbError;
        }
        ASSERT_TRUE(EngineCloseFileBlock(fb)) << DbError;
        Before = ReadBytes(Base + ".DAT");
        ASSERT_EQ(Before.size(), 61u * L);
        // The generation is read from the data header. A journal carries the same number, which
        // ties it to this state of the file.
        Generation = WordAt(Before, DataStampOffset);
        PutLong(Changed, 0, 0);
    }
    // The journal the writer makes for these writes to this file as it is.
    std::vector<uint8_t> Belonging(const std::vector<TInPlaceWrite>& writes) const {
        return ComposeJournal(Generation, L, static_cast<int64_t>(Before.size()), writes);
    }
    // Record 40 rewritten: it crosses the page boundary at 4096.
    std::vector<uint8_t> Belonging() const { return Belonging({{40 * L, Changed.data(), L}}); }
    // The block is closed at once if it opened. After a refused open no other engine call is made,
    // so DbError still holds the open's reason.
    bool Open() {
        TFileBlock* fb = nullptr;
        const bool opened = EngineOpenFileBlock(fb, Base, false, false, false, false);
        if (fb != nullptr)
            EngineCloseFileBlock(fb);
        return opened;
    }
};

TEST_F(Journal, AWholeJournalOfTheFileAsItIsIsAppliedAndTheFileRebuilt) {
    WriteBytes(Base + ".DIA", Belonging());
    // Even a journal that was applied makes this open fail: the in-use byte is set because the
    // index may no longer match the data.
    EXPECT_FALSE(Open());
    EXPECT_EQ(DbError, EsFileInUse) << "the rebuild follows";
    std::vector<uint8_t> expected = Before;
    std::memcpy(expected.data() + 40 * L, Changed.data(), L);
    expected[20] = 1;
    EXPECT_EQ(ReadBytes(Base + ".DAT"), expected);
    // One remaining byte marks the journal as finished, so its contents are not applied again.
    EXPECT_EQ(ReadBytes(Base + ".DIA").size(), 1u);
    EXPECT_FALSE(FileThere(Base + ".DIA.bad"));
    EXPECT_EQ(EngineSetAsideJournal(Base), "");
}

// Whatever a journal holds, it is applied only when it is whole and written for the file as it is;
// any other is set aside by name, the file untouched but for its in-use mark, so it is rebuilt.
TEST_F(Journal, AnyOtherJournalIsSetAsideAndNeverApplied) {
    const int64_t size = static_cast<int64_t>(Before.size());
    // The tie and the checks are correct here, so nothing but the position or length can be the
    // reason for refusal.
    auto record = [&](int64_t position, uint16_t length) {
        std::vector<uint8_t> bytes(length, 'N');
        return Belonging({{position, bytes.data(), length}});
    };
    // The write itself is valid and only the tie differs from the file.
    auto tie = [&](uint16_t generation, int32_t slot, int64_t dataSize) {
        return ComposeJournal(generation, slot, dataSize, {{40 * L, Changed.data(), L}});
    };
    // Flipping a single bit must be enough for the check over that part to fail.
    auto changedAt = [&](size_t offset) {
        std::vector<uint8_t> j = Belonging();
        j[offset] ^= 0x20;
        return j;
    };
    std::vector<uint8_t> olderKind{'D'}; // the journal of in-place changes before it named its file
    const uint16_t older[] = {JournalDataKind, L};
    const int64_t olderPosition = 40 * L;
    olderKind.insert(olderKind.end(), reinterpret_cast<const uint8_t*>(older), reinterpret_cast<const uint8_t*>(older) + 4);
    olderKind.insert(olderKind.end(), reinterpret_cast<const uint8_t*>(&olderPosition),
                     reinterpret_cast<const uint8_t*>(&olderPosition) + 8);
    olderKind.insert(olderKind.end(), Changed.begin(), Changed.end());
    olderKind.push_back(0xD0);
    olderKind.push_back(0x07);
    std::vector<uint8_t> trailing = Belonging();
    trailing.push_back(0);
    std::vector<uint8_t> cut = Belonging();
    cut.resize(cut.size() - 30);
    // Slots are 100 bytes and the file has 6100. Position 1 lies in the header slot, 3050 with
    // length 100 runs from record 30 into record 31, and 6100 is the first byte past the end. The
    // position of 2 to the 62nd power tests that the range check copes with numbers near the limit
    // of 64 bits.
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"38 zero bytes", std::vector<uint8_t>(38, 0)},
        {"three bytes of garbage", {0x5A, 0xC3, 0x11}},
        {"the earlier engine's kind: an end mark alone", {0, 0xD0, 0x07}},
        {"the earlier engine's kind: an unknown record kind", {0, 0x39, 0x05}},
        {"in-place changes of the earlier kind, without a tie", olderKind},
        {"a later generation", tie(static_cast<uint16_t>(Generation + 1), L, size)},
        {"another size", tie(Generation, L, size + L)},
        {"another slot length", tie(Generation, L - 1, size)},
        {"length 0", record(30 * L, 0)},
        {"longer than a record", record(30 * L, L + 1)},
        {"in the header slot", record(1, 4)},
        {"across two records", record(30 * L + 50, L)},
        {"past the end", record(size, 4)},
        {"past what a file system holds", record(int64_t(1) << 62, 4)},
        {"a record's check", changedAt(1 + sizeof(TJournalTie) + sizeof(TJournalRecordHead) + 7)},
        {"the tie's check", changedAt(3)},
        {"a byte after the end mark", trailing},
        {"cut in its last record", cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The previous case left the in-use byte set, so the data file is put back before each
        // one.
        WriteBytes(Base + ".DAT", Before);
        WriteBytes(Base + ".DIA", c.Bytes);
        EXPECT_FALSE(Open());
        EXPECT_EQ(DbError, EsFileInUse);
        std::vector<uint8_t> expected = Before;
        expected[20] = 1;
        EXPECT_EQ(ReadBytes(Base + ".DAT"), expected);
        EXPECT_FALSE(FileThere(Base + ".DIA"));
        EXPECT_EQ(ReadBytes(Base + ".DIA.bad"), c.Bytes);
        EXPECT_EQ(EngineSetAsideJournal(Base), Base + ".DIA.bad");
        // Without this removal the next case's journal would be set aside under ".bad2" instead.
        std::remove((Base + ".DIA.bad").c_str());
    }
}

TEST_F(Journal, ASetAsideJournalTakesAFreeNameAndOverwritesNone) {
    WriteBytes(Base + ".DIA.bad", {1, 2, 3});
    WriteBytes(Base + ".DIA.bad2", {4});
    WriteBytes(Base + ".DIA", {0, 0, 0});
    EXPECT_FALSE(Open());
    EXPECT_EQ(ReadBytes(Base + ".DIA.bad"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadBytes(Base + ".DIA.bad2"), (std::vector<uint8_t>{4}));
    EXPECT_EQ(ReadBytes(Base + ".DIA.bad3"), (std::vector<uint8_t>{0, 0, 0}));
    // A base name with an extension is accepted as well, and of several set-aside journals the one
    // numbered highest is returned.
    EXPECT_EQ(EngineSetAsideJournal(Base + ".DAT"), Base + ".DIA.bad3");
}

TEST_F(Journal, AReadOnlyOpenLeavesAnUnfinishedJournalAlone) {
    const std::vector<uint8_t> j{0, 0x39, 0x05};
    WriteBytes(Base + ".DIA", j);
    TFileBlock* fb = nullptr;
    EXPECT_FALSE(EngineOpenFileBlock(fb, Base, true, false, false, false));
    // Setting the journal aside or marking the data would mean writing, so a read-only open
    // refuses and leaves both files byte for byte as they were.
    EXPECT_EQ(DbError, EsJournalReadOnly);
    EXPECT_EQ(ReadBytes(Base + ".DIA"), j);
    EXPECT_EQ(ReadBytes(Base + ".DAT"), Before);
    // A finished journal (one byte) is deleted by a read/write open only.
    WriteBytes(Base + ".DIA", {0});
    // A finished journal has nothing left to apply, so it does not stop a read-only open.
    ASSERT_TRUE(EngineOpenFileBlock(fb, Base, true, false, false, false)) << DbError;
    ASSERT_TRUE(EngineCloseFileBlock(fb));
    EXPECT_TRUE(FileThere(Base + ".DIA"));
    EXPECT_TRUE(Open());
    EXPECT_FALSE(FileThere(Base + ".DIA"));
}

} // namespace
