// Opening repairs: an interrupted rebuild, a file left open, a missing index, a changed key layout,
// a missing file; changes that fail part-way leave the indexes in step with the records; and a
// writer killed in the middle of its work loses no record whose add had returned.
#include "tests/engine/dbfile_test_util.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TDbMendTest = TDbFileTest;

class TDbRecoveryFixture : public TDbFileTest {
protected:
    // Destroy closes the file before the object is deleted, so the tests find complete files on
    // disk with no object open on them, and can change bytes or remove files before opening again.
    void MakeFile() {
        TDbFile* f = OpenTestFile();
        ASSERT_NE(f, nullptr);
        Add(f, 'A', "Adler", "DK2XY");
        Add(f, 'A', "Meier", "DL1ABC");
        Add(f, 'A', "Zander", "DF3QQ");
        f->Destroy();
        Forget(f);
        delete f;
    }

    // The three calls are looked up through key 3, then one name through key 2, padded to that
    // key's 20 characters. Checking the call after the search by name shows that the entry leads
    // to the right record.
    void ExpectThreeRecords(TDbFile* f) {
        for (const char* call : {"DK2XY", "DL1ABC", "DF3QQ"}) {
            f->ReadFind(3, call);
            EXPECT_EQ(DbShellStatus, 0) << call;
        }
        f->ReadFind(2, PadStr("Meier", 20));
        EXPECT_EQ(Call(), "DL1ABC");
        EXPECT_EQ(f->RecordCount(), 3);
    }

    // Collects the stages a rebuild reports. If it stays empty after the file was used, no rebuild
    // took place.
    std::vector<uint8_t> Stages;
};

TEST_F(TDbRecoveryFixture, InterruptedRebuildIsCompletedBeforeUse) {
    MakeFile();
    // This is how an interrupted rebuild leaves the folder: the records under .ALT, a new .DAT
    // still empty, and an index that belongs to the old data.
    ASSERT_TRUE(OsRenameFile(Dir.File("TESTFILE.DAT"), Dir.File("TESTFILE.ALT")));
    WriteFileBytes(Dir.File("TESTFILE.DAT"), {});
    ASSERT_TRUE(OsFileExists(Dir.File("TESTFILE.IX")));

    TDbFile* f = OpenTestFile();
    ASSERT_NE(f, nullptr);
    // The data file is already put right when OpenTestFile returns. The index is still absent then
    // and comes back with the first access below.
    EXPECT_FALSE(OsFileExists(Dir.File("TESTFILE.ALT")));
    EXPECT_FALSE(OsFileExists(Dir.File("TESTFILE.IX"))) << "the old index goes with the old data file";
    ExpectThreeRecords(f);
    EXPECT_TRUE(Ends.empty());
}

TEST_F(TDbRecoveryFixture, EmptyDataFileWithoutCopyIsDeleted) {
    // With no .ALT beside it an empty data file holds nothing to bring back, so the repair removes
    // it.
    WriteFileBytes(Dir.File("EMPTY.DAT"), {});
    RepairInterruptedRebuild(Dir.File("EMPTY.DAT"));
    EXPECT_FALSE(OsFileExists(Dir.File("EMPTY.DAT")));
}

TEST_F(TDbRecoveryFixture, FileLeftOpenIsRebuiltWithoutAsking) {
    MakeFile();
    std::vector<uint8_t> data = ReadFileBytes(Dir.File("TESTFILE.DAT"));
    data[20] = 1; // the in-use flag of a file that was not closed
    WriteFileBytes(Dir.File("TESTFILE.DAT"), data);

    TDbFile* f = OpenTestFile();
    // The handler goes in before the first access, since the rebuild runs inside that access and
    // would otherwise go unseen.
    f->SetProgressHandler(
        [this](const std::string& name, uint8_t stage, int32_t, int32_t, int32_t, const void*, uint16_t) {
            EXPECT_EQ(name, "TESTFILE");
            Stages.push_back(stage);
        });
    ExpectThreeRecords(f);
    // The size is asserted first because the next lines read the first, second and last element.
    ASSERT_GE(Stages.size(), 3u);
    EXPECT_EQ(Stages.front(), 0);
    EXPECT_EQ(Stages[1], 1);
    EXPECT_EQ(Stages.back(), 2);
    EXPECT_TRUE(Responder.Texts().empty());
    // The flag is clear on disk although the object is still open, so a file that has only been
    // read is not taken for one left in use.
    EXPECT_EQ(ReadFileBytes(Dir.File("TESTFILE.DAT"))[20], 0);
    EXPECT_TRUE(Ends.empty());
}

// An index whose counts or end entries cannot belong to the data file (its headers or pages took
// damage, or it is another file's) is rebuilt at the open, before a walk finds a short file.
TEST_F(TDbRecoveryFixture, IndexThatDoesNotFitItsDataFileIsRebuilt) {
    // Page sizes: key 1 (6 characters) 936 at 0, key 2 (20) 1804 at 936, key 3 (10) 1184 at 2740; rows
    // of 3924. With three records each key's root is page 1, its items from offset 6.
    constexpr int64_t Row = 3924;
    struct TCase {
        const char* What;
        int64_t Offset;
        int32_t Value;
    };
    // In a key's header page the root is at offset 16 and the count at 22, so key 2's count is at
    // 936 + 22 = 958. An item takes the key length plus 9 bytes: key 3's third entry starts 2 * 19
    // bytes after its first, at 3924 + 2740 + 6 + 38 = 6708. The page sizes agree, as 6 + 62 * 19
    // = 1184.
    const TCase cases[] = {
        {"key 2 counts one entry", 936 + 22, 1},
        {"the numbered key counts two", 22, 2},
        {"key 3 counts five", 2740 + 22, 5},
        {"key 3 has no root", 2740 + 16, 0},
        {"key 3's root lies past its pages", 2740 + 16, 9},
        {"key 2's first entry names slot 77", Row + 936 + 6, 77},
        {"key 3's last entry names the header slot", Row + 2740 + 6 + 2 * 19, 0},
        {"the numbered key's last entry names record 1", Row + 6 + 2 * 15, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The files of the round before are still there, and MakeFile would add its three records
        // to them.
        for (const char* ext : {"DAT", "IX"})
            OsDeleteFile(Dir.File(std::string("TESTFILE.") + ext));
        MakeFile();
        std::vector<uint8_t> index = ReadFileBytes(Dir.File("TESTFILE.IX"));
        // Guards the copy of four bytes below against an index shorter than the table expects.
        ASSERT_GT(index.size(), static_cast<size_t>(c.Offset + 4));
        std::memcpy(index.data() + c.Offset, &c.Value, 4);
        WriteFileBytes(Dir.File("TESTFILE.IX"), index);

        TDbFile* f = OpenTestFile();
        ASSERT_NE(f, nullptr);
        // Stages still holds what the previous round reported, which would hide a rebuild that did
        // not happen.
        Stages.clear();
        f->SetProgressHandler([this](const std::string&, uint8_t stage, int32_t, int32_t, int32_t,
                                     const void*, uint16_t) { Stages.push_back(stage); });
        ExpectThreeRecords(f);
        EXPECT_FALSE(Stages.empty()) << "not rebuilt";
        // The counts are read from the new index, so the damaged value must have given way to 3 in
        // each key.
        for (uint16_t k = 1; k <= 3; ++k)
            EXPECT_EQ(f->KeyCount(k), 3) << "key " << k;
        f->Destroy();
        Forget(f);
        delete f;
    }
    // The files as made open as they are.
    for (const char* ext : {"DAT", "IX"})
        OsDeleteFile(Dir.File(std::string("TESTFILE.") + ext));
    MakeFile();
    TDbFile* f = OpenTestFile();
    Stages.clear();
    f->SetProgressHandler([this](const std::string&, uint8_t stage, int32_t, int32_t, int32_t, const void*,
                                 uint16_t) { Stages.push_back(stage); });
    ExpectThreeRecords(f);
    // The counterpart to the cases above: without it, a check that rebuilt at each open would pass
    // them all.
    EXPECT_TRUE(Stages.empty());
    EXPECT_TRUE(Ends.empty());
}

TEST_F(TDbRecoveryFixture, MissingIndexIsRebuilt) {
    MakeFile();
    ASSERT_TRUE(OsDeleteFile(Dir.File("TESTFILE.IX")));
    // The keys can be made again from the data file alone, because the key builder derives them
    // from the records.
    TDbFile* f = OpenTestFile();
    ExpectThreeRecords(f);
}

TEST_F(TDbRecoveryFixture, ChangedKeyLayoutIsRebuilt) {
    MakeFile();
    // The builder has to deliver keys of the length declared with DefineKey, so the name is cut
    // from 20 to 12 characters to match.
    auto shorterNames = [](const void* r, uint16_t k, std::string& key) {
        TestRecKeys(r, k, key);
        if (k == 2) key.resize(12);
    };
    TDbFile* f = TDbFile::ConstructInDataDir("TESTFILE", "TESTFILE", 0, 0, 0, 1, sizeof(TTestRec), 3, &Rec,
                                             sizeof(TTestRec), shorterNames, 32);
    Files.push_back(f);
    f->DefineKey(1, 6, false);
    f->DefineKey(2, 12, true); // was 20
    f->DefineKey(3, 10, false);
    // Nothing asks for a rebuild here; the first access has to notice that the index on disk was
    // made with another key length.
    f->ReadFind(3, "DL1ABC");
    EXPECT_EQ(DbShellStatus, 0);
    f->ReadFind(2, "Meier       ");
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(f->RecordCount(), 3);
}

TEST_F(TDbRecoveryFixture, MissingFileIsCreatedOrReported) {
    TDbFile* f = OpenTestFile();
    EXPECT_EQ(f->RecordCount(), 0);
    EXPECT_TRUE(OsFileExists(Dir.File("TESTFILE.DAT")));

    // The sixth argument is 0 here and 1 in the other constructions of this test program's files,
    // and decides whether a missing file is created.
    TDbFile* g = TDbFile::ConstructInDataDir("NOCREATE", "NOCREATE", 0, 0, 0, 0, sizeof(TTestRec), 0, nullptr,
                                             sizeof(TTestRec), nullptr, 32);
    // The construction succeeds without the file. Its absence shows only at the first access, as
    // status 1, which does not end the program.
    ASSERT_NE(g, nullptr);
    Files.push_back(g);
    g->ReadByRef(1);
    EXPECT_EQ(DbShellStatus, 1);
    EXPECT_EQ(DbError, DsFileMissing);
    EXPECT_FALSE(OsFileExists(Dir.File("NOCREATE.DAT")));
}

TEST_F(TDbRecoveryFixture, ReorganisedFileGetsItsIndexesAtTheNextOpen) {
    MakeFile();
    // The converter fills each new record: the old bytes first, then zeros in the four added at
    // the end. The existing fields keep their offsets, which is why TestRecKeys still fits the
    // longer record.
    EXPECT_EQ(ReorgFixedFile(Dir.File("TESTFILE"), sizeof(TTestRec) + 4, sizeof(TTestRec),
                             [](const void* oldRecord, void* newRecord, uint16_t&) {
                                 std::memcpy(newRecord, oldRecord, sizeof(TTestRec));
                                 std::memset(static_cast<uint8_t*>(newRecord) + sizeof(TTestRec), 0, 4);
                                 return true;
                             }),
              0);
    std::vector<uint8_t> buffer(sizeof(TTestRec) + 4);
    // Record length and buffer length both have to be the new one, four bytes more than TTestRec.
    TDbFile* f = TDbFile::ConstructInDataDir("TESTFILE", "TESTFILE", 0, 0, 0, 1, sizeof(TTestRec) + 4, 3,
                                             buffer.data(), sizeof(TTestRec) + 4, TestRecKeys, 32);
    Files.push_back(f);
    f->DefineKey(1, 6, false);
    f->DefineKey(2, 20, true);
    f->DefineKey(3, 10, false);
    f->ReadFind(3, "DL1ABC");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()) + 9, 5), "Meier");
    EXPECT_EQ(f->KeyCount(2), 3);
}

// ---- changes that fail part-way ----

// Fails every write to the data file while armed.
void FailDataWrites(bool& armed) {
    OsSetFaultHook([&armed](TOsCall call, int32_t, const std::string& path) {
        // Only paths ending in .DAT fail, so index writes still succeed. That brings about the
        // state under test, with keys already changed when the record cannot be written.
        bool data = path.size() > 4 && path.compare(path.size() - 4, 4, ".DAT") == 0;
        // The flag is read through the reference at each call, so a test stops the failures by
        // clearing its own variable and leaves the hook in place.
        return armed && call == TOsCall::Write && data ? OsErrAccessDenied : 0u;
    });
}

TEST_F(TDbMendTest, UpdateWhoseRecordCannotBeWrittenKeepsTheOldKeys) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    Add(f, 'A', "Schulz", "DL7XX");
    f->ReadFind(3, "DL1ABC");
    // Name and call both change, so the update has to replace an entry in key 2 and one in key 3,
    // and take both back when the write fails.
    std::memcpy(Rec.Name, "Neumann\0", 8);
    std::memcpy(Rec.Call, "DL9NEW\0", 7);
    bool armed = true;
    FailDataWrites(armed);
    Responder.AnswerButton("OK");
    f->UpdateRecord();
    armed = false;
    EXPECT_EQ(DbError, EsOsFailure);
    EXPECT_EQ(Ends.size(), 1u);

    for (const char* call : {"DL9NEW"}) {
        f->ReadFind(3, call);
        EXPECT_EQ(DbShellStatus, 1) << "the new key is gone again";
    }
    f->ReadFind(2, PadStr("Neumann", 20));
    EXPECT_EQ(DbShellStatus, 1);
    f->ReadFind(3, "DL1ABC");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Name(), "Meier");
    f->ReadFind(2, PadStr("Meier", 20));
    EXPECT_EQ(DbShellStatus, 0);
    // Two entries in each key mean that no new entry stayed behind and no old one was lost.
    EXPECT_EQ(f->KeyCount(2), 2);
    EXPECT_EQ(f->KeyCount(3), 2);
}

TEST_F(TDbMendTest, DeleteWhoseRecordCannotBeFreedKeepsItsKeys) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    int32_t number = Add(f, 'A', "Schulz", "DL7XX");
    // DeleteRecord works on the current record, so the search first makes the one to be deleted
    // current and loads it into the buffer.
    f->ReadFind(3, "DL7XX");
    bool armed = true;
    FailDataWrites(armed);
    Responder.AnswerButton("OK");
    f->DeleteRecord(DmStay);
    armed = false;
    EXPECT_EQ(DbError, EsOsFailure);
    EXPECT_EQ(Ends.size(), 1u);

    EXPECT_EQ(f->RecordCount(), 2);
    // Key 1 is the group letter followed by the record number in five characters, which makes up
    // its length of 6.
    f->ReadFind(1, "A" + LongToKey5(number));
    EXPECT_EQ(DbShellStatus, 0);
    f->ReadFind(2, PadStr("Schulz", 20));
    EXPECT_EQ(DbShellStatus, 0);
    f->ReadFind(3, "DL7XX");
    EXPECT_EQ(DbShellStatus, 0);
    for (uint16_t k = 1; k <= 3; ++k)
        EXPECT_EQ(f->KeyCount(k), 2) << k;
    // No new search is needed: the ReadFind by call above made this record current again.
    f->DeleteRecord(DmStay);
    EXPECT_EQ(DbShellStatus, 0) << "and can be deleted once the disk works";
    EXPECT_EQ(f->RecordCount(), 1);
}

TEST_F(TDbRecoveryFixture, FilesOpenAtASevereEndAreRebuiltAtTheNextStart) {
    // Output still buffered at the fork would be copied into the child and could be written twice.
    std::fflush(nullptr);
    // The real end of the program calls std::exit, so it has to happen in a child or it would take
    // the test run with it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetProgramTerminator(nullptr); // the real end: std::exit and the exit handlers
        TDbFile* f = OpenTestFile();
        Add(f, 'A', "Meier", "DL1ABC");
        f->ReadFind(3, "DL1ABC");
        Rec.Name[0] = 'X';
        Responder.AnswerButton("OK");
        f->DeleteRecord(DmStay); // severe: the buffer changed
        _exit(9);                // not reached
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Status 9 can come only from the line after DeleteRecord, so any other end means the severe
    // error stopped the child.
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the severe error did not end the program";
    std::vector<uint8_t> data = ReadFileBytes(Dir.File("TESTFILE.DAT"));
    ASSERT_GT(data.size(), 20u);
    // The severe end leaves the in-use flag set on purpose of the next start: it is what makes the
    // open below rebuild the index.
    EXPECT_EQ(data[20], 1);
    EXPECT_NE(ReadFileText(Dir.File("IFD.ERR")).find("     - Err: 80\r\n"), std::string::npos);

    TDbFile* f = OpenTestFile();
    f->SetProgressHandler([this](const std::string&, uint8_t stage, int32_t, int32_t, int32_t, const void*,
                                 uint16_t) { Stages.push_back(stage); });
    f->ReadFind(3, "DL1ABC");
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_FALSE(Stages.empty()) << "rebuilt on the way in";
}

// ---- a writer killed in the middle ----

// The child adds records and reports the number of each add that returned through the pipe.
[[noreturn]] void RunWriter(int fd, bool autoFlush) {
    TTestRec rec{};
    TDbFile* f = TDbFile::ConstructInDataDir("CRASH", "CRASH", 0, 0, 0, 1, sizeof rec, 3, &rec, sizeof rec,
                                             TestRecKeys, 32);
    if (f == nullptr) _exit(2);
    f->DefineKey(1, 6, false);
    f->DefineKey(2, 20, true);
    f->DefineKey(3, 10, false);
    // The file fills in the number when a record is added. On a new file it runs from 1, so it
    // equals the loop counter, and the parent relies on that.
    f->DefineAutoNumber(1, &rec.Number);
    f->SetAutoFlush(autoFlush);
    for (int32_t i = 1; i <= 200000; ++i) {
        // The copies below write no terminator, so old characters must go first: after "N96" the
        // name "N0" of record 97 would otherwise read "N06".
        f->ClearRecord();
        rec.Group = 'C';
        // 97 names shared by all records give key 2 many duplicates, while the call is different
        // for each record.
        std::string name = "N" + std::to_string(i % 97);
        std::string call = "K" + std::to_string(i);
        std::memcpy(rec.Name, name.data(), name.size());
        std::memcpy(rec.Call, call.data(), call.size());
        f->AddRecord();
        // The exit codes 2, 3 and 4 tell the parent whether the construction, an add or the pipe
        // failed.
        if (DbShellStatus != 0) _exit(3);
        // The number is sent only after AddRecord has returned, so each number the parent reads
        // stands for an add that must survive.
        if (write(fd, &i, sizeof i) != sizeof i) _exit(4);
    }
    _exit(0);
}

TEST_F(TDbRecoveryFixture, KilledWriterLosesNoReturnedAdd) {
    for (uint32_t seed : {3u, 17u, 101u, 4242u, 65537u}) {
        SCOPED_TRACE(seed);
        OsDeleteFile(Dir.File("CRASH.DAT"));
        OsDeleteFile(Dir.File("CRASH.IX"));
        // The kill comes after 23, 37, 121, 422 and 277 reported adds for the five seeds, far
        // below the writer's 200000.
        int killAfter = 20 + static_cast<int>(seed % 480);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            // Odd seeds flush automatically. Only 4242 is even and runs without it.
            RunWriter(fds[1], seed % 2 == 1);
        }
        // While the parent kept its own write end open, the pipe would not report its end after
        // the child's death and the loop would wait for the timeout.
        close(fds[1]);
        int32_t returned = 0;
        bool killed = false;
        for (;;) {
            // The loop reads on after the kill, because numbers already in the pipe also stand for
            // adds that returned. It stops when the pipe is empty and closed.
            if (!killed && returned >= killAfter) {
                kill(child, SIGKILL);
                killed = true;
            }
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) {
                ADD_FAILURE() << "the writer stopped reporting";
                kill(child, SIGKILL);
                break;
            }
            int32_t n = 0;
            ssize_t got = read(fds[0], &n, sizeof n);
            if (got != sizeof n) break; // the writer is gone
            returned = n;
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // Any other end means the writer gave up by itself, and its exit status then says at which
        // step.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        ASSERT_GE(returned, killAfter);
        if (seed % 2 == 0) {
            EXPECT_EQ(ReadFileBytes(Dir.File("CRASH.DAT"))[20], 1) << "left in use, so the open rebuilds it";
        }

        TTestRec rec{};
        TDbFile* f = TDbFile::ConstructInDataDir("CRASH", "CRASH", 0, 0, 0, 1, sizeof rec, 3, &rec,
                                                 sizeof rec, TestRecKeys, 32);
        ASSERT_NE(f, nullptr);
        Files.push_back(f);
        f->DefineKey(1, 6, false);
        f->DefineKey(2, 20, true);
        f->DefineKey(3, 10, false);
        // The first access after the kill, so whatever repair the files need happens inside this
        // call.
        int32_t count = f->RecordCount();
        ASSERT_EQ(DbShellStatus, 0);
        EXPECT_GE(count, returned);
        // The writer can die after an add is complete but before its number is sent, which leaves
        // one record more than reported.
        EXPECT_LE(count, returned + 1) << "at most the add under way when the writer died";
        for (int32_t i = 1; i <= returned; ++i) {
            f->ReadFind(3, "K" + std::to_string(i));
            ASSERT_EQ(DbShellStatus, 0) << "record " << i;
            EXPECT_EQ(rec.Number, i);
        }
        // Every key of every record finds that record.
        ASSERT_TRUE(Ends.empty());
        int walked = 0;
        for (f->ReadFirst(1); DbShellStatus == 0; f->ReadNext(1)) {
            int32_t ref = f->CurrentRef();
            // The keys are built from a copy, so they stay those of the record being walked
            // whatever the lookups do to the buffer.
            TTestRec copy = rec;
            for (uint16_t k = 2; k <= 3; ++k) {
                std::string key;
                TestRecKeys(&copy, k, key);
                // Many records share a name, so the record number goes in together with the key to
                // pick out the one entry meant.
                int32_t found = ref;
                f->FindKeyRefOnly(k, found, key, 0);
                EXPECT_EQ(DbShellStatus, 0) << "key " << k << " of record " << copy.Number;
            }
            ++walked;
        }
        // Walking key 1 must meet as many records as the file counts, so that index has neither
        // gaps nor extra entries.
        EXPECT_EQ(walked, count);
        EXPECT_TRUE(Ends.empty());
        // The object is closed and removed in each round because the next one deletes the files
        // and starts afresh.
        f->Destroy();
        Forget(f);
        delete f;
    }
}

} // namespace
