// Collected appends of a file filled in one go: the files end up byte for byte as when every record
// is written by itself, the collected bytes reach the file before anything that could miss them, a
// failed write of them is reported and stops the file, and a writer killed at any write leaves files
// as they were at an earlier moment.
#include "engine/isamint.h"
#include "engine/dbwrites.h"
#include "tests/engine/dbfile_test_util.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int64_t SizeOnDisk(const std::string& path) {
    return static_cast<int64_t>(ReadFileBytes(path).size());
}

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// ---- the file layer ----

class TCollectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDbStatus();
        A.Path = Dir.File("A.DAT");
        B.Path = Dir.File("B.DAT");
        ASSERT_TRUE(FileCreate(A));
        ASSERT_TRUE(FileCreate(B));
        FileUseReadCache(A);
        Head = Pattern(100, 1);
        ASSERT_TRUE(FileWriteAt(A, 0, 100, Head.data()));
        ASSERT_TRUE(FileBufferAppends(A, 1000));
        Tail = Pattern(150, 9);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(FileWriteAt(A, 100 + 50 * i, 50, Tail.data() + 50 * i));
    }

    void TearDown() override {
        OsSetFaultHook(nullptr);
        if (A.Handle >= 0) FileClose(A);
        if (B.Handle >= 0) FileClose(B);
        ResetDbStatus();
    }

public:
    std::vector<uint8_t> Expected() const {
        std::vector<uint8_t> all = Head;
        all.insert(all.end(), Tail.begin(), Tail.end());
        return all;
    }

    TTempDir Dir;
    TEngineFile A, B;
    std::vector<uint8_t> Head, Tail;
};

TEST_F(TCollectTest, CollectedBytesReachTheFileBeforeAnythingThatCouldMissThem) {
    struct TTrigger {
        const char* Name;
        std::function<bool(TCollectTest&)> Run;
    };
    const std::vector<TTrigger> triggers = {
        {"read reaching them",
         [](TCollectTest& t) {
             uint8_t b[20];
             return FileReadAt(t.A, 90, 20, b) && b[10] == t.Tail[0];
         }},
        {"size", [](TCollectTest& t) { return FileSize(t.A) == 250; }},
        {"flush", [](TCollectTest& t) { return FileFlush(t.A); }},
        {"write elsewhere in the file",
         [](TCollectTest& t) {
             t.Head[3] = 0xEE;
             return FileWriteAt(t.A, 3, 1, &t.Head[3]) && ReadFileBytes(t.A.Path)[3] == 0xEE;
         }},
        {"write to another file",
         [](TCollectTest& t) {
             uint8_t x = 1;
             return FileWriteAt(t.B, 0, 1, &x);
         }},
        {"create of another file",
         [](TCollectTest& t) {
             TEngineFile c;
             c.Path = t.Dir.File("C.DAT");
             return FileCreate(c) && FileClose(c);
         }},
        {"delete of another file",
         [](TCollectTest& t) {
             TEngineFile c;
             c.Path = t.Dir.File("B.DAT");
             return FileClose(t.B) && FileDelete(c);
         }},
        {"truncation", [](TCollectTest& t) { return FileSeek(t.A, 250) && FileTruncateHere(t.A); }},
        {"close", [](TCollectTest& t) { return FileClose(t.A); }},
        {"end of collecting", [](TCollectTest& t) { return FileBufferAppends(t.A, 0); }},
        {"a write that does not fit",
         [](TCollectTest& t) {
             std::vector<uint8_t> more = Pattern(900, 3);
             return FileWriteAt(t.A, 250, 900, more.data()) && FileBufferAppends(t.A, 0) &&
                    SizeOnDisk(t.A.Path) == 1150;
         }},
    };
    for (const TTrigger& trigger : triggers) {
        SCOPED_TRACE(trigger.Name);
        TearDown();
        SetUp();
        // Nothing collected is in the file yet, and a read below it does not wait for it.
        EXPECT_EQ(SizeOnDisk(A.Path), 100);
        uint8_t below[100];
        ASSERT_TRUE(FileReadAt(A, 0, 100, below));
        EXPECT_EQ(std::vector<uint8_t>(below, below + 100), Head);
        EXPECT_EQ(SizeOnDisk(A.Path), 100);
        EXPECT_TRUE(trigger.Run(*this));
        EXPECT_TRUE(DbOk) << DbError;
        std::vector<uint8_t> onDisk = ReadFileBytes(A.Path);
        onDisk.resize(std::min<size_t>(onDisk.size(), 250));
        EXPECT_EQ(onDisk, Expected());
    }
}

// The cache keeps the collected blocks as the writes they stand for: what is read afterwards is what
// the file holds.
TEST_F(TCollectTest, ReadsAfterTheWriteSeeTheFileAsItIs) {
    std::vector<uint8_t> more = Pattern(12000, 5);
    for (size_t at = 0; at < more.size(); at += 300)
        ASSERT_TRUE(FileWriteAt(A, 250 + static_cast<int64_t>(at), 300, more.data() + at));
    ASSERT_TRUE(FileBufferAppends(A, 0));
    std::vector<uint8_t> expected = Expected();
    expected.insert(expected.end(), more.begin(), more.end());
    ASSERT_EQ(ReadFileBytes(A.Path), expected);
    for (int64_t at = 0; at + 64 <= static_cast<int64_t>(expected.size()); at += 997) {
        uint8_t b[64];
        ASSERT_TRUE(FileReadAt(A, at, 64, b)) << at;
        EXPECT_EQ(std::vector<uint8_t>(b, b + 64),
                  std::vector<uint8_t>(expected.begin() + at, expected.begin() + at + 64))
            << at;
    }
}

// The disk fills while the collected bytes are written: the call that wrote them reports it, and the
// file refuses everything until it is closed, so that nothing lands behind the lost bytes. Other
// files go on.
TEST_F(TCollectTest, AFailedWriteOfTheCollectedBytesIsReportedAndStopsTheFile) {
    for (bool byOtherFile : {false, true}) {
        SCOPED_TRACE(byOtherFile);
        TearDown();
        SetUp();
        const int32_t handle = A.Handle;
        OsSetFaultHook([handle](TOsCall call, int32_t h, const std::string&) -> uint32_t {
            return call == TOsCall::Write && h == handle ? OsErrDiskFull : 0;
        });
        uint8_t x = 7;
        ResetDbStatus();
        if (byOtherFile) {
            EXPECT_FALSE(FileWriteAt(B, 0, 1, &x));
            EXPECT_EQ(SizeOnDisk(B.Path), 0) << "not written behind the lost bytes";
        } else {
            EXPECT_EQ(FileSize(A), -1);
        }
        EXPECT_EQ(DbError, EsShortWrite);
        EXPECT_EQ(LastFileOsError, static_cast<int32_t>(OsErrDiskFull));
        OsSetFaultHook(nullptr);
        // Refused until closed, even with room again.
        for (int step = 0; step < 4; ++step) {
            ResetDbStatus();
            uint8_t b[4];
            const bool ok = step == 0   ? FileWriteAt(A, 250, 1, &x)
                            : step == 1 ? FileWriteAt(A, 0, 1, &x)
                            : step == 2 ? FileReadAt(A, 0, 4, b)
                                        : FileFlush(A);
            EXPECT_FALSE(ok) << step;
            EXPECT_EQ(DbError, EsShortWrite) << step;
        }
        ResetDbStatus();
        EXPECT_TRUE(FileWriteAt(B, 0, 1, &x)) << "other files go on";
        ResetDbStatus();
        EXPECT_FALSE(FileClose(A));
        EXPECT_EQ(DbError, EsShortWrite);
        EXPECT_EQ(A.Handle, -1);
        EXPECT_EQ(SizeOnDisk(A.Path), 100);
    }
}

// ---- the data-file object ----

// Variable records in sections of 30 bytes: number (key 1, auto-numbered), call (key 2, unique) and
// a text of some length.
constexpr uint16_t VarSection = 30;
constexpr uint16_t VarBuffer = 400;

void VarKeys(const void* record, uint16_t keyNr, std::string& key) {
    const auto* r = static_cast<const uint8_t*>(record);
    int32_t number;
    std::memcpy(&number, r + 4, 4);
    if (keyNr == 1)
        key = "V" + LongToKey5(number);
    else
        key = std::string(reinterpret_cast<const char*>(r) + 8,
                          strnlen(reinterpret_cast<const char*>(r) + 8, 10));
}

class TBulkBufferTest : public TDbFileTest {
protected:
    void TearDown() override {
        SetEngineAppendBufferBytes(0);
        TDbFileTest::TearDown();
    }

    TDbFile* OpenVar(const std::string& name) {
        Var.assign(VarBuffer, 0);
        TDbFile* f = TDbFile::ConstructInDataDir(name, name, 0, 0, 1, 1, VarSection, 2, Var.data(), VarBuffer,
                                                 VarKeys, 32);
        if (f == nullptr) return nullptr;
        Files.push_back(f);
        f->DefineKey(1, 6, false);
        f->DefineKey(2, 10, false);
        f->DefineAutoNumber(1, Var.data() + 4);
        f->SetAutoFlush(false);
        return f;
    }

    void AddVar(TDbFile* f, int i) {
        f->ClearRecord();
        std::fill(Var.begin(), Var.end(), 0);
        const std::string call = "V" + std::to_string(i);
        std::memcpy(Var.data() + 8, call.data(), call.size());
        const auto length = static_cast<uint16_t>(18 + (i * 37) % 300);
        for (uint16_t k = 18; k < length; ++k)
            Var[k] = static_cast<uint8_t>('a' + (i + k) % 26);
        f->SetVarRecLength(length);
        f->AddRecord();
    }

    void Close(TDbFile* f) {
        f->Destroy();
        Forget(f);
        delete f;
    }

    std::vector<uint8_t> Var;
};

// The same bulk with buffers of every size: one byte (each write goes to the file by itself, as
// without collecting), smaller than a record, a few records, and the normal one; with a read of the
// file and an add to another file in between, and the file closed by the ring half-way.
TEST_F(TBulkBufferTest, FilesAreByteForByteThoseOfSingleWrites) {
    struct TRun {
        std::vector<uint8_t> Dat, Ix, OtherDat;
        std::vector<int32_t> Status;
    };
    for (bool variable : {false, true}) {
        for (bool closeHalfWay : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (variable ? "variable" : "fixed") << (closeHalfWay ? ", closed" : ""));
            TRun reference;
            for (uint32_t bytes : {1u, 20u, 700u, 0u}) {
                SCOPED_TRACE(bytes);
                SetEngineAppendBufferBytes(bytes);
                TDbFile* f = variable ? OpenVar("BULK") : OpenTestFile("BULK");
                TDbFile* other = OpenTestFile("OTHER");
                f->Erase();
                other->Erase();
                DbShellStatus = 0;
                Add(other, 'A', "Before", "OTHER0");
                ASSERT_TRUE(f->BeginKeylessAdds());
                TRun run;
                for (int i = 1; i <= 300; ++i) {
                    // A refused duplicate now and then.
                    if (variable) {
                        AddVar(f, i % 97 == 0 ? 1 : i);
                    } else {
                        f->ClearRecord();
                        Fill(static_cast<char>('A' + i % 3), "N" + std::to_string(i % 11),
                             i % 97 == 0 ? "K1" : "K" + std::to_string(i));
                        f->AddRecord();
                    }
                    run.Status.push_back(DbShellStatus);
                    DbShellStatus = 0;
                    DbErrorHandler()->ClearEntries();
                    if (i == 100) {
                        f->ReadFirst(1);
                        EXPECT_EQ(DbShellStatus, 1) << "a read in between finds nothing";
                        DbShellStatus = 0;
                        other->ReadFind(3, "OTHER0");
                        EXPECT_EQ(DbShellStatus, 0) << "another file reads as before";
                        Add(other, 'B', "Between", "OTHER1");
                    }
                    if (i == 150 && closeHalfWay) f->CloseFileBlock();
                }
                f->EndKeylessAdds();
                ASSERT_EQ(DbShellStatus, 0);
                f->ReadFind(variable ? 2 : 3, variable ? "V250" : "K250");
                EXPECT_EQ(DbShellStatus, 0);
                Close(f);
                Close(other);
                run.Dat = ReadFileBytes(Dir.File("BULK.DAT"));
                run.Ix = ReadFileBytes(Dir.File("BULK.IX"));
                run.OtherDat = ReadFileBytes(Dir.File("OTHER.DAT"));
                if (bytes == 1) {
                    reference = run;
                    EXPECT_GT(reference.Dat.size(), 297u * (variable ? VarSection : sizeof(TTestRec)));
                    EXPECT_EQ(std::count(run.Status.begin(), run.Status.end(), 0), 297);
                    continue;
                }
                EXPECT_EQ(run.Status, reference.Status);
                EXPECT_TRUE(run.Dat == reference.Dat) << "data file differs";
                EXPECT_TRUE(run.Ix == reference.Ix) << "index differs";
                EXPECT_TRUE(run.OtherDat == reference.OtherDat);
            }
        }
    }
}

// The disk fills during the bulk: the add whose records can no longer be written reports it as not
// done, and so does the end of the bulk, while the program goes on; the file opens again afterwards
// with the records that were written, its indexes rebuilt.
TEST_F(TBulkBufferTest, ADiskFullDuringTheBulkIsReportedAndTheFileOpensAgain) {
    SetEngineAppendBufferBytes(44 * 10);
    TDbFile* f = OpenTestFile();
    ASSERT_TRUE(f->BeginKeylessAdds());
    for (int i = 1; i <= 25; ++i)
        Add(f, 'A', "N", "K" + std::to_string(i));
    // From here no write reaches the disk: the 21st..25th records are still collected.
    OsSetFaultHook([](TOsCall call, int32_t, const std::string&) -> uint32_t {
        return call == TOsCall::Write ? OsErrDiskFull : 0;
    });
    int failedAt = 0;
    for (int i = 26; i <= 40 && failedAt == 0; ++i) {
        f->ClearRecord();
        Fill('A', "N", "K" + std::to_string(i));
        f->AddRecord();
        if (DbShellStatus != 0) {
            failedAt = i;
            EXPECT_EQ(DbShellStatus, 2) << "not done: the disk is full";
            EXPECT_TRUE(DbNoRoomOnDisk());
        }
        DbShellStatus = 0;
    }
    OsSetFaultHook(nullptr);
    EXPECT_EQ(failedAt, 31) << "the add that fills the buffer again";
    EXPECT_TRUE(Ends.empty()) << "the program goes on";
    DbErrorHandler()->ClearEntries();
    // The end cannot write the file's header over the lost records: the file is let go as it is, and
    // the failed close is reported as not done.
    f->EndKeylessAdds();
    EXPECT_EQ(DbShellStatus, 2);
    EXPECT_TRUE(Ends.empty());
    DbShellStatus = 0;
    DbErrorHandler()->ClearEntries();
    EXPECT_FALSE(f->IsOpen());
    f->Destroy();
    Forget(f);
    delete f;
    DbShellStatus = 0;

    TDbFile* again = OpenTestFile();
    for (int i = 1; i <= 20; ++i) {
        again->ReadFind(3, "K" + std::to_string(i));
        EXPECT_EQ(DbShellStatus, 0) << i;
    }
    EXPECT_EQ(again->RecordCount(), 20);
    EXPECT_EQ(again->KeyCount(3), 20);
    EXPECT_TRUE(Ends.empty()) << "opens without a further error";
}

// A writer killed before one of its writes: before each write of the bulk and of the index built at
// its end, and before writes chosen from a fixed seed while a count is kept in another file after
// each add. The bulk file opens with a first part of the records added, whole; the count never
// claims a record that is not there (and lags at most one behind); the records stored in another
// file before the bulk are all there.
TEST_F(TBulkBufferTest, AWriterKilledAtAnyWriteLeavesFilesAsAtAnEarlierMoment) {
    constexpr int Adds = 60;
    constexpr int NotKilled = 100000;
    std::mt19937 seeds(20261215);
    bool sawPart = false;
    for (bool counted : {false, true}) {
        std::vector<int> killAt;
        for (int i = 0; i < 8; ++i)
            killAt.push_back(1 + static_cast<int>(seeds() % (2 * Adds + 40)));
        std::sort(killAt.begin(), killAt.end());
        killAt.push_back(NotKilled);
        int previous = -1;
        bool ended = false;
        for (size_t next = 0, plain = 1; !ended; ++next, ++plain) {
            const int at = counted ? killAt[next] : static_cast<int>(plain);
            SCOPED_TRACE(testing::Message() << (counted ? "counted" : "plain") << ", killed at write " << at);
            for (const char* name :
                 {"BULK.DAT", "BULK.IX", "COUNT.DAT", "COUNT.IX", "BEFORE.DAT", "BEFORE.IX"})
                OsDeleteFile(Dir.File(name));
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Stored before the bulk, the files left open.
                TDbFile* before = OpenTestFile("BEFORE");
                for (int i = 1; i <= 5; ++i)
                    Add(before, 'B', "Old", "OLD" + std::to_string(i));
                TDbFile* count = OpenTestFile("COUNT", false);
                Add(count, 'C', "Count", "COUNT");
                if (DbShellStatus != 0) _exit(6);
                SetEngineAppendBufferBytes(44 * 6);
                TDbFile* f = OpenTestFile("BULK");
                if (f == nullptr || !f->BeginKeylessAdds()) _exit(2);
                int writes = 0;
                OsSetFaultHook([&writes, at](TOsCall call, int32_t, const std::string&) -> uint32_t {
                    if (call == TOsCall::Write && ++writes == at) raise(SIGKILL);
                    return 0;
                });
                for (int i = 1; i <= Adds; ++i) {
                    f->ClearRecord();
                    Fill('A', "N" + std::to_string(i % 7), "K" + std::to_string(i));
                    f->AddRecord();
                    if (DbShellStatus != 0) _exit(3);
                    if (counted) {
                        count->ReadFind(3, "COUNT");
                        Rec.Rest[0] = static_cast<uint8_t>(i);
                        count->UpdateRecord();
                        if (DbShellStatus != 0) _exit(4);
                    }
                }
                f->EndKeylessAdds();
                _exit(DbShellStatus == 0 ? 0 : 5);
            }
            int status = 0;
            waitpid(child, &status, 0);
            // Not killed: the writes of the whole bulk were fewer.
            ended = WIFEXITED(status);
            if (ended) {
                ASSERT_EQ(WEXITSTATUS(status), 0);
            } else {
                ASSERT_TRUE(WIFSIGNALED(status));
                ASSERT_LT(at, NotKilled);
            }
            TDbFile* before = OpenTestFile("BEFORE");
            for (int i = 1; i <= 5; ++i) {
                before->ReadFind(3, "OLD" + std::to_string(i));
                EXPECT_EQ(DbShellStatus, 0) << "OLD" << i;
            }
            TDbFile* f = OpenTestFile("BULK");
            ASSERT_NE(f, nullptr);
            int found = 0;
            while (found < Adds) {
                f->ReadFind(3, "K" + std::to_string(found + 1));
                if (DbShellStatus != 0) break;
                EXPECT_EQ(Rec.Number, found + 1);
                EXPECT_EQ(Name(), "N" + std::to_string((found + 1) % 7));
                ++found;
            }
            DbShellStatus = 0;
            EXPECT_EQ(f->RecordCount(), found) << "a first part of the adds, nothing else";
            for (uint16_t k = 1; k <= 3; ++k)
                EXPECT_EQ(f->KeyCount(k), found) << k;
            EXPECT_GE(found, previous) << "a later kill keeps at least as much";
            previous = found;
            if (found > 0 && found < Adds) sawPart = true;
            if (ended) {
                EXPECT_EQ(found, Adds);
            }
            if (counted) {
                TDbFile* count = OpenTestFile("COUNT", false);
                count->ReadFind(3, "COUNT");
                ASSERT_EQ(DbShellStatus, 0);
                const int claimed = Rec.Rest[0];
                EXPECT_LE(claimed, found) << "the count never runs ahead of the records";
                EXPECT_GE(claimed + 1, found);
            }
            for (TDbFile* o : Files)
                o->Destroy();
            for (TDbFile* o : Files)
                delete o;
            Files.clear();
            DbShellStatus = 0;
        }
    }
    EXPECT_TRUE(sawPart) << "no kill came while records were written";
}

} // namespace
