#include "engine/isam.h"
#include "engine/isamint.h"
#include "platform/os/osfile.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

#pragma pack(push, 1)
struct TRec21 {
    int32_t Mark = 0;
    char Text[17] = {};
};
#pragma pack(pop)
static_assert(sizeof(TRec21) == 21);

TRec21 Rec(const char* text) {
    TRec21 r;
    std::strncpy(r.Text, text, sizeof r.Text - 1);
    return r;
}

class FileBlocks : public testing::Test {
protected:
    TTempDir Dir;
    TEngineSession Session;
    std::string Base = Dir.File("TEST");
    TFileBlock* Fb = nullptr;

    void CreateOpen(int keys = 0, const TEngineKeyDef* table = nullptr) {
        ASSERT_TRUE(EngineCreateFileBlock(Base, 21, keys, table)) << DbError;
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
    }
    int32_t Add(const char* text) {
        TRec21 r = Rec(text);
        int32_t ref = 0;
        EXPECT_TRUE(EngineAddRecord(Fb, ref, &r)) << DbError;
        return ref;
    }
    void Close() {
        if (Fb) {
            ASSERT_TRUE(EngineCloseFileBlock(Fb)) << DbError;
        }
    }
};

TEST_F(FileBlocks, FreshFileWithoutKeysIsOneHeaderSlot) {
    ASSERT_TRUE(EngineCreateFileBlock(Base, 21, 0, nullptr));
    std::vector<uint8_t> bytes = ReadBytes(Base + ".DAT");
    ASSERT_EQ(bytes.size(), 21u);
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
    ASSERT_EQ(ix.size(), 2058u);
    EXPECT_EQ(LongAt(ix, 0), -1);
    EXPECT_EQ(LongAt(ix, 12), 1184);
    EXPECT_EQ(ix[20], 0);
    EXPECT_EQ(WordAt(ix, 26), 62);
    EXPECT_EQ(LongAt(ix, 1184 + 12), 874);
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
    EXPECT_EQ(LongAt(bytes, 0), 3);
    EXPECT_EQ(LongAt(bytes, 4), 2);
    EXPECT_EQ(LongAt(bytes, 3 * 21), 7);
    EXPECT_EQ(LongAt(bytes, 7 * 21), -1);
    EXPECT_EQ(bytes[3 * 21 + 4], 'x'); // the rest of a deleted record stays
    EXPECT_EQ(EngineUsedRecords(Fb), 6);
    // Reuse takes the head of the chain first.
    EXPECT_EQ(Add("y"), 3);
    EXPECT_EQ(Add("z"), 7);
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
    EXPECT_EQ(EngineFileLength(Fb), 4);
    EXPECT_EQ(EngineRecordLength(Fb), 21);
    TRec21 r;
    ASSERT_TRUE(EngineGetRecord(Fb, 2, &r));
    EXPECT_STREQ(r.Text, "again");
    int32_t mark = -5;
    ASSERT_TRUE(EngineGetRecordMark(Fb, 1, mark));
    EXPECT_EQ(mark, 0);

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
    EXPECT_EQ(ReadBytes(Base + ".DAT").size(), 4u * 21u);
}

// The in-use mark is on the disk from the first change after an open until the close, flushes
// included: a power cut while the file is open always has the next open rebuild it. An open without
// changes leaves it clear.
TEST_F(FileBlocks, InUseByteIsSetFromTheFirstChangeUntilTheClose) {
    CreateOpen();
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
        for (int i = 0; i < 80; ++i) {
            int32_t ref = Add("x");
            ASSERT_TRUE(EngineAddKey(Fb, 1, ref, "K" + std::to_string(1000 + i))) << DbError;
        }
        const int32_t index = Fb->Index.Handle, data = Fb->Data.Handle;
        std::vector<std::pair<int32_t, int>> flushes; // handle, in-use byte on disk at that moment
        bool fail = false;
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
            EXPECT_EQ(flushes, (std::vector<std::pair<int32_t, int>>{{index, 1}}));
            EXPECT_EQ(inUse(), 1);
            ASSERT_TRUE(EngineCloseFileBlock(Fb)) << DbError;
        } else {
            EXPECT_EQ(flushes, (std::vector<std::pair<int32_t, int>>{{index, 1}, {index, 1}, {data, 1}, {data, 0}}));
        }
        EXPECT_EQ(Fb, nullptr);
        EXPECT_EQ(inUse(), 0);
        ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
        Close();
    }
}

TEST_F(FileBlocks, UnclosedFileIsRefused) {
    CreateOpen();
    Add("a");
    Close();
    std::vector<uint8_t> bytes = ReadBytes(Base + ".DAT");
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
    EXPECT_EQ(DbError, EsFileInUse);
}

TEST_F(FileBlocks, HeaderWithTooManyKeys) {
    CreateOpen();
    Close();
    std::vector<uint8_t> bytes = ReadBytes(Base + ".DAT");
    PutLong(bytes, 16, 111);
    WriteBytes(Base + ".DAT", bytes);
    EXPECT_FALSE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    EXPECT_EQ(DbError, EsHeaderTooManyKeys);
}

TEST_F(FileBlocks, CreateChecksLeaveNoFiles) {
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
    TFileBlock* bogus = reinterpret_cast<TFileBlock*>(&r);
    EXPECT_FALSE(EngineGetRecord(bogus, 1, &r));
    EXPECT_EQ(DbError, EsNotAFileBlock);

    TEngineKeyDef keys[1] = {{10, 0}};
    CreateOpen(1, keys);
    std::string key = "A";
    int32_t ref = 0;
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
        return call == TOsCall::Write && path.find(".DAT") != std::string::npos ? OsErrDiskFull : 0;
    });
    TRec21 r = Rec("c");
    int32_t ref = 0;
    EXPECT_FALSE(EngineAddRecord(Fb, ref, &r));
    EXPECT_EQ(DbError, EsShortWrite);
    OsSetFaultHook(nullptr);
    EXPECT_EQ(EngineUsedRecords(Fb), 1);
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
    PutLong(bytes, 2 * 21, 0); // a link of 0
    WriteBytes(Base + ".DAT", bytes);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    TRec21 r = Rec("c");
    int32_t ref = 0;
    EXPECT_FALSE(EngineAddRecord(Fb, ref, &r));
    EXPECT_EQ(DbError, EsFreeChainDamaged);
}

TEST(EngineLifecycle, StartAndStop) {
    if (EngineStarted())
        EngineStop();
    EXPECT_EQ(EngineStart(0, 7), 0);
    EXPECT_EQ(DbError, EsTooFewBuffers);
    EXPECT_FALSE(EngineStarted());
    TFileBlock* fb = nullptr;
    EXPECT_FALSE(EngineOpenFileBlock(fb, "/tmp/none", false, false, false, false));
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
    EXPECT_FALSE(EngineStop());
    EXPECT_EQ(DbError, EsOsFailure);
    EXPECT_TRUE(EngineStarted());
    OsSetFaultHook(nullptr);
    int32_t n = EngineUsedRecords(fb);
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
    DbOk = false;
    DbError = 10200;
    EXPECT_EQ(EngineRecordLocked(Fb, 1, true), 0);
    EXPECT_EQ(DbError, 10200); // the caller's status is kept
    EngineLockFileBlock(nullptr);
    EXPECT_EQ(DbError, EsNotAFileBlock);
}

// ---- journal replay ----

class Journal : public FileBlocks {
protected:
    TEngineKeyDef Keys[1] = {{10, 0}};

    void SetUp() override {
        CreateOpen(1, Keys);
        for (int i = 0; i < 3; ++i) {
            int32_t ref = Add("r");
            ASSERT_TRUE(EngineAddKey(Fb, 1, ref, std::string(1, char('A' + i))));
        }
        Close();
    }
    static void Append(std::vector<uint8_t>& j, const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        j.insert(j.end(), b, b + n);
    }
};

TEST_F(Journal, HeaderAndPageImagesAreApplied) {
    std::vector<uint8_t> ix = ReadBytes(Base + ".IX");
    // Images of key 1: the header says 5 entries, the root page holds two items 'X' and 'Y'.
    std::vector<uint8_t> j{0xAA};
    TJournalHeaderImage h{};
    h.Kind = 1000;
    h.KeyNr = 1;
    TKeyHeader kh;
    std::memcpy(&kh, ix.data(), sizeof kh);
    kh.EntryCount = 2;
    std::memcpy(h.Image, &kh, sizeof kh);
    h.SavedLink = -2;
    Append(j, &h, sizeof h);
    uint16_t kind = 2, keyNr = 1;
    Append(j, &kind, 2);
    Append(j, &keyNr, 2);
    std::vector<uint8_t> body(2 + 2 * 19, 0);
    for (int i = 0; i < 2; ++i) {
        uint8_t* item = body.data() + 2 + i * 19;
        int32_t ref = 10 + i;
        std::memcpy(item, &ref, 4);
        item[8] = 1;
        item[9] = static_cast<uint8_t>('X' + i);
    }
    Append(j, body.data(), body.size());
    int32_t page = 1, left = 0;
    Append(j, &page, 4);
    Append(j, &left, 4);
    uint16_t end = 2000;
    Append(j, &end, 2);
    WriteBytes(Base + ".DIA", j);

    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
    EXPECT_FALSE(FileThere(Base + ".DIA"));
    EXPECT_EQ(EngineUsedKeys(Fb, 1), 2);
    std::string key;
    int32_t ref = 0;
    ASSERT_TRUE(EngineNextKey(Fb, 1, ref, key));
    EXPECT_EQ(key, "X");
    EXPECT_EQ(ref, 10);
    Close();
    std::vector<uint8_t> after = ReadBytes(Base + ".IX");
    EXPECT_EQ(LongAt(after, 22), 2);
    EXPECT_EQ(WordAt(after, 1184), 2);
    EXPECT_EQ(after[1184 + 6 + 9], 'X');
    EXPECT_EQ(after[1184 + 6 + 19 + 9], 'Y');
}

TEST_F(Journal, ReadOnlyOpenWithAJournalIsCutToOneByte) {
    std::vector<uint8_t> j{0, 0xD0, 0x07};
    WriteBytes(Base + ".DIA", j);
    // Read-only, an unfinished journal cannot be replayed.
    EXPECT_FALSE(EngineOpenFileBlock(Fb, Base, true, false, false, false));
    EXPECT_EQ(DbError, EsJournalReadOnly);
    EXPECT_EQ(ReadBytes(Base + ".DIA").size(), 3u);
    // Read/write it is replayed and removed.
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
    EXPECT_FALSE(FileThere(Base + ".DIA"));
    EXPECT_EQ(EngineUsedKeys(Fb, 1), 3);
    Close();
    // A finished journal (one byte) is simply deleted.
    WriteBytes(Base + ".DIA", {0});
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, true, false, false, false)) << DbError;
    Close();
    EXPECT_TRUE(FileThere(Base + ".DIA")); // read-only leaves it
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    Close();
    EXPECT_FALSE(FileThere(Base + ".DIA"));
}

TEST_F(Journal, UnknownKindFails) {
    WriteBytes(Base + ".DIA", {0, 0x39, 0x05});
    EXPECT_FALSE(EngineOpenFileBlock(Fb, Base, false, false, false, false));
    EXPECT_EQ(DbError, EsJournalFailed);
    EXPECT_EQ(Fb, nullptr);
}

TEST_F(Journal, WithoutEndMarkStopsAtTheShortRead) {
    std::vector<uint8_t> ix = ReadBytes(Base + ".IX");
    std::vector<uint8_t> j{0};
    TJournalHeaderImage h{};
    h.Kind = 1000;
    h.KeyNr = 1;
    TKeyHeader kh;
    std::memcpy(&kh, ix.data(), sizeof kh);
    kh.EntryCount = 1;
    std::memcpy(h.Image, &kh, sizeof kh);
    h.SavedLink = -2;
    Append(j, &h, sizeof h);
    j.push_back(5); // half of a further kind word
    WriteBytes(Base + ".DIA", j);
    ASSERT_TRUE(EngineOpenFileBlock(Fb, Base, false, false, false, false)) << DbError;
    EXPECT_EQ(EngineUsedKeys(Fb, 1), 1);
    EXPECT_FALSE(FileThere(Base + ".DIA"));
}

} // namespace
