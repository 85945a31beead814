/*
 * Exercises the engine's file primitives on real files in a temporary directory, along with the
 * status variables, name helpers and memory helper around them. A TEngineFile carries a path and a
 * handle; calls such as open, read and write answer with a bool and leave the reason in globals.
 * DbOk and DbError hold the engine's status, while DbFailFunction and DbFailOsError hold the
 * recorded primitive failure. Because these globals outlive a call, ResetDbStatus has to run
 * before a fresh failure is checked. Failures that are hard to provoke on a real disk are injected
 * through OsSetFaultHook, which stays in force until it is cleared.
 */
#include "engine/isamfile.h"
#include "platform/os/osfile.h"
#include "tests/engine/isam_test_util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEngineFile Named(const std::string& path) {
    TEngineFile f;
    f.Path = path;
    return f;
}

TEST(EngineFileLayer, OpenFailuresGiveEngineCodes) {
    TTempDir dir;
    TEngineFile missing = Named(dir.File("ABSENT.DAT"));
    ResetDbStatus();
    EXPECT_FALSE(FileOpen(missing, false, false));
    EXPECT_EQ(DbError, EsFileNotFound);
    EXPECT_EQ(DbFailFunction, FnOpen);
    // The system's own number is kept beside the engine code, so a caller can still tell which
    // failure lay behind EsFileNotFound.
    EXPECT_EQ(DbFailOsError, 2);

    TEngineFile noDir = Named(dir.File("NODIR/ABSENT.DAT"));
    ResetDbStatus();
    EXPECT_FALSE(FileOpen(noDir, false, false));
    EXPECT_EQ(DbError, EsPathNotFound);
    EXPECT_EQ(EngineStatusClass(), 2);

    // An exclusive second open is an operating-system failure.
    TEngineFile a = Named(dir.File("A.DAT"));
    ResetDbStatus();
    ASSERT_TRUE(FileCreate(a));
    TEngineFile b = Named(dir.File("A.DAT"));
    EXPECT_FALSE(FileOpen(b, false, true));
    EXPECT_EQ(DbError, EsOsFailure);
    EXPECT_EQ(DbFailOsError, 32);
    EXPECT_TRUE(FileClose(a));
    // Closing resets the handle to -1, which is how the second close below is recognised as one on
    // an invalid handle.
    EXPECT_EQ(a.Handle, -1);
    ResetDbStatus();
    EXPECT_FALSE(FileClose(a));
    EXPECT_EQ(DbError, EsInvalidHandle);
}

TEST(EngineFileLayer, ShortReadsAndTruncatingWrites) {
    TTempDir dir;
    TEngineFile f = Named(dir.File("F.DAT"));
    ResetDbStatus();
    ASSERT_TRUE(FileCreate(f));
    ASSERT_TRUE(FileWriteAt(f, 0, 6, "abcdef"));
    char buf[10] = {};
    // The file holds 6 bytes, so a read of 10 from offset 2 finds only 4 of them.
    EXPECT_FALSE(FileReadAt(f, 2, 10, buf));
    EXPECT_EQ(DbError, EsShortRead);
    EXPECT_FALSE(DbOk);
    EXPECT_EQ(std::string(buf, 4), "cdef"); // what was there is delivered
    EXPECT_EQ(DbFailOsError, 0);            // a short read is no primitive failure

    ResetDbStatus();
    // A write of length 0 cuts the file at its offset: the 6 bytes shrink to the 3 before offset
    // 3.
    ASSERT_TRUE(FileWriteAt(f, 3, 0, nullptr));
    EXPECT_EQ(FileSize(f), 3);

    // The fill overwrites "bc" and runs on past the old end: 1 + 2500 = 2501 bytes.
    ASSERT_TRUE(FileZeroFill(f, 1, 2500));
    EXPECT_EQ(FileSize(f), 2501);
    ASSERT_TRUE(FileSeek(f, 100));
    EXPECT_EQ(FilePosition(f), 100);
    // The cut is made at the current position, so the seek to 100 must come first.
    ASSERT_TRUE(FileTruncateHere(f));
    EXPECT_TRUE(FileFlush(f));
    EXPECT_TRUE(FileClose(f));
    std::vector<uint8_t> bytes = ReadBytes(dir.File("F.DAT"));
    ASSERT_EQ(bytes.size(), 100u);
    // The fill began at offset 1, so the first byte still comes from the original write.
    EXPECT_EQ(bytes[0], 'a');
    for (size_t i = 1; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(EngineFileLayer, ZeroFillInSmallChunksWhenMemoryIsShort) {
    // 1024 or fewer bytes always go out in chunks; the large block path is covered above.
    TTempDir dir;
    TEngineFile f = Named(dir.File("Z.DAT"));
    ResetDbStatus();
    ASSERT_TRUE(FileCreate(f));
    ASSERT_TRUE(FileWriteAt(f, 0, 4, "xxxx"));
    // Offset 2 plus 1000 bytes ends at 1002, so the fill both overwrites the last two x's and
    // extends the file.
    ASSERT_TRUE(FileZeroFill(f, 2, 1000));
    EXPECT_EQ(FileSize(f), 1002);
    FileClose(f);
}

TEST(EngineFileLayer, TheFirstFailureStaysRecorded) {
    TTempDir dir;
    TEngineFile f = Named(dir.File("R.DAT"));
    ResetDbStatus();
    ASSERT_TRUE(FileCreate(f));
    TEngineFile gone = Named(dir.File("GONE.DAT"));
    EXPECT_FALSE(FileDelete(gone));
    // A nonzero result from the hook makes the primitive fail with that number; 0 lets the call go
    // through.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
        return call == TOsCall::Read ? OsErrAccessDenied : 0;
    });
    char c;
    EXPECT_FALSE(FileReadAt(f, 0, 1, &c));
    OsSetFaultHook(nullptr);
    // The DbFail pair still describes the delete, because only the first failure since the reset
    // is stored there. The LastFile pair and DbError have moved on to the read.
    EXPECT_EQ(DbFailFunction, FnDelete);
    EXPECT_EQ(DbFailOsError, 2);
    EXPECT_EQ(LastFileFunction, FnRead);
    EXPECT_EQ(LastFileOsError, 5);
    EXPECT_EQ(DbError, EsOsFailure);
    FileClose(f);
}

TEST(EngineFileLayer, DiskFullIsAShortWrite) {
    TTempDir dir;
    TEngineFile f = Named(dir.File("W.DAT"));
    ResetDbStatus();
    ASSERT_TRUE(FileCreate(f));
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
        return call == TOsCall::Write ? OsErrDiskFull : 0;
    });
    EXPECT_FALSE(FileWriteAt(f, 0, 3, "abc"));
    OsSetFaultHook(nullptr);
    // A full disk gets the short-write status, not the general EsOsFailure that other system
    // errors such as access denied receive.
    EXPECT_EQ(DbError, EsShortWrite);
    FileClose(f);
}

TEST(EngineFileLayer, ExistsLeavesTheStatusButKeepsTheFailure) {
    TTempDir dir;
    ResetDbStatus();
    EXPECT_FALSE(FileExists(dir.File("NONE.DAT")));
    // A missing file is a normal answer here, so the engine status stays good although the
    // primitive failure is recorded.
    EXPECT_TRUE(DbOk);
    EXPECT_EQ(DbError, 0);
    EXPECT_EQ(DbFailFunction, FnExists);
    EXPECT_EQ(DbFailOsError, 2);
    EXPECT_TRUE(FileExists(dir.Path()));
}

TEST(EngineFileLayer, RenameAndCopyNeverOverwrite) {
    TTempDir dir;
    WriteBytes(dir.File("A.DAT"), {1});
    WriteBytes(dir.File("B.DAT"), {2});
    TEngineFile a = Named(dir.File("A.DAT"));
    ResetDbStatus();
    EXPECT_FALSE(FileRename(a, dir.File("B.DAT")));
    EXPECT_EQ(DbError, EsOsFailure);
    EXPECT_EQ(DbFailOsError, 183);
    ResetDbStatus();
    EXPECT_FALSE(FileCopyAndDelete(dir.File("A.DAT"), dir.File("B.DAT"), true));
    EXPECT_EQ(DbError, EsShortWrite);
    // The source must survive a refused copy; it is removed only after the copy has succeeded, as
    // the C.DAT case shows.
    EXPECT_EQ(ReadBytes(dir.File("A.DAT")), std::vector<uint8_t>{1});
    EXPECT_EQ(ReadBytes(dir.File("B.DAT")), std::vector<uint8_t>{2});
    ResetDbStatus();
    EXPECT_TRUE(FileCopyAndDelete(dir.File("A.DAT"), dir.File("C.DAT"), true));
    EXPECT_FALSE(FileThere(dir.File("A.DAT")));
    EXPECT_EQ(ReadBytes(dir.File("C.DAT")), std::vector<uint8_t>{1});
    TEngineFile c = Named(dir.File("C.DAT"));
    EXPECT_TRUE(FileRename(c, dir.File("D.DAT")));
    // A successful rename also updates the path in the descriptor, so later calls on it reach the
    // new name.
    EXPECT_EQ(c.Path, dir.File("D.DAT"));
    ResetDbStatus();
    TEngineFile none = Named(dir.File("NONE.DAT"));
    EXPECT_FALSE(FileRename(none, dir.File("E.DAT")));
    EXPECT_EQ(DbError, EsFileNotFound);
}

TEST(EngineStatus, Classes) {
    // Neighbouring codes can fall into different classes: 10000 gives 4 but 10001 gives 3, and
    // 10399 gives 2 but 10410 gives 1. A new code therefore needs its class checked, not inferred
    // from the nearest one.
    const struct {
        int32_t Code;
        int Class;
    } cases[] = {{0, 0},         {9903, 1},     {10200, 1},    {10250, 1},    {10299, 1},  {10410, 1},
                 {9900, 2},      {10065, 2},    {10110, 2},    {10397, 2},    {10399, 2},  {10335, 2},
                 {10001, 3},     {10009, 3},    {10070, 4},    {10000, 4},    {10140, 4},  {10170, 4},
                 {9500 + 101, 4}};
    for (const auto& c : cases) {
        DbError = c.Code;
        EXPECT_EQ(EngineStatusClass(), c.Class) << c.Code;
    }
    // The loop leaves the last row's code in DbError, which would otherwise leak into later tests.
    ResetDbStatus();
}

TEST(EngineStatus, SaveAndRestore) {
    DbOk = false;
    DbError = 10070;
    DbFailFunction = FnRead;
    DbFailOsError = 5;
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    ResetDbStatus();
    EXPECT_TRUE(DbOk);
    RestoreDbStatus(saved);
    EXPECT_FALSE(DbOk);
    EXPECT_EQ(DbError, 10070);
    EXPECT_EQ(DbFailFunction, FnRead);
    EXPECT_EQ(DbFailOsError, 5);
    ResetDbStatus();
}

TEST(EngineNames, ExtensionsAndSplitting) {
    // Only a dot in the last path component starts an extension, so the one in "op.name" is left
    // alone and the new extension is appended. Of "A.B.C" just the last part is replaced, and a
    // backslash ends a directory as well as a slash does.
    const struct {
        const char* Base;
        const char* Ext;
        const char* Expected;
    } cases[] = {
        {"LB300001", "DAT", "LB300001.DAT"},
        {"LB300001.DAT", "IX", "LB300001.IX"},
        {"/home/op.name/data/QVSETUP", "DIA", "/home/op.name/data/QVSETUP.DIA"},
        {"/home/op/data/A.B.C", "SAV", "/home/op/data/A.B.SAV"},
        {"C:\\LOG.V3\\QV3PRO", "MSG", "C:\\LOG.V3\\QV3PRO.MSG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ForceExtension(c.Base, c.Ext), c.Expected) << c.Base;
    // Whole paths are kept, however long.
    std::string longBase = "/" + std::string(150, 'd') + "/" + std::string(100, 'f');
    EXPECT_EQ(ForceExtension(longBase, "DAT"), longBase + ".DAT");

    std::string data, index;
    // The parts are data name, index name and save-copy name. A single name serves as both data
    // and index, and a missing third part makes the save copy fall back to the data name, not the
    // index name.
    SplitFileBlockName("QVDATA;QVINDEX", data, index);
    EXPECT_EQ(data, "QVDATA");
    EXPECT_EQ(index, "QVINDEX");
    SplitFileBlockName("QVBOTH", data, index);
    EXPECT_EQ(data, "QVBOTH");
    EXPECT_EQ(index, "QVBOTH");
    SplitFileBlockName("D;I;S", data, index);
    EXPECT_EQ(index, "I");
    EXPECT_EQ(SaveCopyBaseName("D;I;S"), "S");
    EXPECT_EQ(SaveCopyBaseName("D;I"), "D");
    EXPECT_EQ(SaveCopyBaseName("D"), "D");
}

TEST(EngineMemory, SafeGetMem) {
    // Zero and negative sizes both give null, so null does not by itself mean that memory ran out.
    EXPECT_EQ(SafeGetMem(0), nullptr);
    EXPECT_EQ(SafeGetMem(-5), nullptr);
    void* p = SafeGetMem(100);
    EXPECT_NE(p, nullptr);
    SafeFreeMem(p);
}

} // namespace
