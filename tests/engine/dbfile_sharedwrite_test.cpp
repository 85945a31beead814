// A record read before its file was closed (the ring of open files makes room) and written after it
// opened again: another open of the same file may have changed it meanwhile. The write goes to the
// record read, wherever it now is, and never over another record. And a disk without room for a
// change: the change is reported as not done, the program goes on, and once there is room the same
// change goes through.
#include "tests/engine/dbfile_test_util.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

namespace {

class TSharedWriteTest : public TDbFileTest {
protected:
    // A second object on the file of the first, with a buffer of its own: what another process (or
    // another window's object) holds on the same file.
    TDbFile* OpenOther(TTestRec*& buffer) {
        TDbFile* f = TDbFile::ConstructInDataDir("OTHER", "TESTFILE", 0, 0, 0, 1, sizeof(TTestRec), 3,
                                                 nullptr, sizeof(TTestRec), TestRecKeys, 32);
        if (f == nullptr) return nullptr;
        Files.push_back(f);
        f->DefineKey(1, 6, false);
        f->DefineKey(2, 20, true);
        f->DefineKey(3, 10, false);
        buffer = static_cast<TTestRec*>(f->RecordBuffer());
        f->DefineAutoNumber(1, &buffer->Number);
        return f;
    }

    // Every record by key 3 (call): call -> name; and the count of key 1 against it.
    std::map<std::string, std::string> Stored(TDbFile* f) {
        std::map<std::string, std::string> out;
        const auto* r = static_cast<const TTestRec*>(f->RecordBuffer());
        for (f->ReadFirst(3); DbShellStatus == 0; f->ReadNext(3))
            out[std::string(r->Call, strnlen(r->Call, sizeof r->Call))] =
                std::string(r->Name, strnlen(r->Name, sizeof r->Name));
        EXPECT_EQ(f->KeyCount(1), static_cast<int32_t>(out.size()));
        EXPECT_EQ(f->RecordCount(), static_cast<int32_t>(out.size()));
        return out;
    }

    void ReadCall(TDbFile* f, const std::string& call) {
        f->ReadFind(3, call);
        ASSERT_EQ(DbShellStatus, 0) << call;
    }
};

// What the other open did while the first had the file closed.
struct TMeanwhile {
    const char* What;
    std::function<void(TDbFile* other, TTestRec* buffer)> Change;
    int UpdateStatus;                            // of the first object's update of "DL1AAA"
    std::map<std::string, std::string> Expected; // afterwards, by call
};

TEST_F(TSharedWriteTest, UpdateAfterAReopenWritesTheRecordReadAndNoOther) {
    const std::vector<TMeanwhile> cases = {
        {"nothing",
         [](TDbFile*, TTestRec*) {},
         0,
         {{"DL1AAA", "Changed"}, {"F5XYZ", "Pierre"}, {"OE1AA", "Fritz"}}},
        {"deleted the record and added another into its slot",
         [](TDbFile* other, TTestRec* b) {
             other->ReadFind(3, "DL1AAA");
             ASSERT_EQ(DbShellStatus, 0);
             other->DeleteRecord(DmStay);
             ASSERT_EQ(DbShellStatus, 0);
             other->ClearRecord();
             b->Group = 'A';
             std::strcpy(b->Name, "Ivan");
             std::strcpy(b->Call, "UA3AAA");
             other->AddRecord();
             ASSERT_EQ(DbShellStatus, 0);
             ASSERT_EQ(other->CurrentRef(), 2) << "the freed slot is taken again";
         },
         1,
         {{"F5XYZ", "Pierre"}, {"OE1AA", "Fritz"}, {"UA3AAA", "Ivan"}}},
        {"changed the record's name",
         [](TDbFile* other, TTestRec* b) {
             other->ReadFind(3, "DL1AAA");
             ASSERT_EQ(DbShellStatus, 0);
             std::strcpy(b->Name, "Other");
             other->UpdateRecord();
             ASSERT_EQ(DbShellStatus, 0);
         },
         0,
         {{"DL1AAA", "Changed"}, {"F5XYZ", "Pierre"}, {"OE1AA", "Fritz"}}},
        {"deleted an earlier record and rebuilt the file (the records moved)",
         [](TDbFile* other, TTestRec*) {
             other->ReadFind(3, "F5XYZ");
             ASSERT_EQ(DbShellStatus, 0);
             other->DeleteRecord(DmStay);
             ASSERT_EQ(DbShellStatus, 0);
             other->Rebuild();
             ASSERT_EQ(DbShellStatus, 0);
         },
         0,
         {{"DL1AAA", "Changed"}, {"OE1AA", "Fritz"}}},
    };
    for (const TMeanwhile& c : cases) {
        SCOPED_TRACE(c.What);
        TDbFile* f = OpenTestFile();
        ASSERT_NE(f, nullptr);
        // DL1AAA in slot 2, so that a rebuild after F5XYZ is deleted moves it to slot 1.
        Add(f, 'A', "Pierre", "F5XYZ");
        Add(f, 'A', "Hans", "DL1AAA");
        Add(f, 'A', "Fritz", "OE1AA");
        ReadCall(f, "DL1AAA");
        f->CloseFileBlock(); // the ring made room
        TTestRec* buffer = nullptr;
        TDbFile* other = OpenOther(buffer);
        ASSERT_NE(other, nullptr);
        c.Change(other, buffer);
        other->CloseFileBlock();

        std::strcpy(Rec.Name, "Changed");
        f->UpdateRecord();
        EXPECT_EQ(DbShellStatus, c.UpdateStatus);
        EXPECT_TRUE(Ends.empty());
        f->CloseFileBlock();
        EXPECT_EQ(Stored(other), c.Expected);
        other->Destroy();
        Forget(other);
        delete other;
        f->Erase();
        f->Destroy();
        Forget(f);
        delete f;
    }
}

TEST_F(TSharedWriteTest, DeleteAfterAReopenDeletesTheRecordReadAndNoOther) {
    TDbFile* f = OpenTestFile();
    ASSERT_NE(f, nullptr);
    Add(f, 'A', "Hans", "DL1AAA");
    Add(f, 'A', "Pierre", "F5XYZ");
    ReadCall(f, "DL1AAA");
    f->CloseFileBlock();
    TTestRec* buffer = nullptr;
    TDbFile* other = OpenOther(buffer);
    ASSERT_NE(other, nullptr);
    other->ReadFind(3, "DL1AAA");
    other->DeleteRecord(DmStay);
    other->ClearRecord();
    buffer->Group = 'A';
    std::strcpy(buffer->Name, "Ivan");
    std::strcpy(buffer->Call, "UA3AAA");
    other->AddRecord();
    ASSERT_EQ(other->CurrentRef(), 1);
    other->CloseFileBlock();

    f->DeleteRecord(DmStay);
    EXPECT_EQ(DbShellStatus, 1) << "the record read is gone";
    f->CloseFileBlock();
    EXPECT_EQ(Stored(other), (std::map<std::string, std::string>{{"F5XYZ", "Pierre"}, {"UA3AAA", "Ivan"}}));
    EXPECT_TRUE(Ends.empty());
}

// The same with a real second process, as a program beside this one would change the file.
TEST_F(TSharedWriteTest, ASecondProcessTakingTheSlotKeepsItsRecord) {
    TDbFile* f = OpenTestFile();
    ASSERT_NE(f, nullptr);
    Add(f, 'A', "Hans", "DL1AAA");
    Add(f, 'A', "Pierre", "F5XYZ");
    ReadCall(f, "DL1AAA");
    CloseAllDbFileBlocks();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        TTestRec* buffer = nullptr;
        TDbFile* other = OpenOther(buffer);
        bool ok = other != nullptr;
        if (ok) other->ReadFind(3, "DL1AAA");
        if (ok && DbShellStatus == 0) other->DeleteRecord(DmStay);
        ok = ok && DbShellStatus == 0;
        if (ok) {
            other->ClearRecord();
            buffer->Group = 'A';
            std::strcpy(buffer->Name, "Ivan");
            std::strcpy(buffer->Call, "UA3AAA");
            other->AddRecord();
            ok = DbShellStatus == 0 && other->CurrentRef() == 1;
        }
        if (ok) other->CloseFileBlock();
        _exit(ok && DbShellStatus == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::strcpy(Rec.Name, "Changed");
    f->UpdateRecord();
    EXPECT_EQ(DbShellStatus, 1);
    f->CloseFileBlock();
    TTestRec* buffer = nullptr;
    TDbFile* other = OpenOther(buffer);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Stored(other), (std::map<std::string, std::string>{{"F5XYZ", "Pierre"}, {"UA3AAA", "Ivan"}}));
    EXPECT_TRUE(Ends.empty());
}

// ---- a full disk ----

// The disk is full at the write to the test file that comes after the given number of writes: that
// write (or sync) fails with "disk full". The writes after it rewrite bytes the files hold already,
// which a full disk still takes.
class TFullDisk {
public:
    explicit TFullDisk(int allowed) {
        OsSetFaultHook([this, allowed](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            if (path.find("TESTFILE") == std::string::npos) return 0;
            if (call != TOsCall::Write && call != TOsCall::Flush) return 0;
            return Writes++ == allowed ? OsErrDiskFull : 0;
        });
    }
    ~TFullDisk() { OsSetFaultHook(nullptr); }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
    int Writes = 0;
};

TEST_F(TSharedWriteTest, AChangeWithoutRoomOnTheDiskIsNotDoneAndTheProgramGoesOn) {
    TDbFile* f = OpenTestFile();
    ASSERT_NE(f, nullptr);
    f->SetAutoFlush(true);
    for (int i = 0; i < 40; ++i)
        Add(f, 'A', "Name" + std::to_string(i), "CALL" + std::to_string(i));
    const std::map<std::string, std::string> before = Stored(f);
    ASSERT_EQ(before.size(), 40u);

    // The disk fills at every write of a change in turn: the add, the update and the delete each
    // fail at that write, say so with status 2, and leave the records as they were.
    for (int allowed = 0; allowed < 64; ++allowed) {
        SCOPED_TRACE(allowed);
        bool done = false;
        {
            f->ClearRecord();
            Fill('A', "New", "NEWCALL");
            TFullDisk full(allowed);
            f->AddRecord();
            done = full.Writes <= allowed; // the add needed no more writes than these
            EXPECT_EQ(DbShellStatus, done ? 0 : 2);
        }
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        Ends.clear();
        if (done) {
            f->DeleteRecord(DmStay);
            ASSERT_EQ(DbShellStatus, 0);
        }
        // Also when only the flush failed: an add reported as not done is not there.
        EXPECT_EQ(Stored(f), before);
        if (done) break;
    }
    for (int allowed = 0; allowed < 64; ++allowed) {
        SCOPED_TRACE(allowed);
        ReadCall(f, "CALL7");
        std::strcpy(Rec.Name, "Renamed");
        std::strcpy(Rec.Call, "CALL7X");
        bool done = false;
        {
            TFullDisk full(allowed);
            f->UpdateRecord();
            done = full.Writes <= allowed;
            EXPECT_EQ(DbShellStatus, done ? 0 : 2);
        }
        EXPECT_TRUE(Ends.empty());
        Ends.clear();
        std::map<std::string, std::string> now = Stored(f);
        if (now.count("CALL7X") != 0) {
            // The update needed no more writes than these, or only its flush failed: the change is in
            // the file, whole. It is taken back for the next round.
            EXPECT_EQ(now["CALL7X"], "Renamed");
            ReadCall(f, "CALL7X");
            std::strcpy(Rec.Name, "Name7");
            std::strcpy(Rec.Call, "CALL7");
            f->UpdateRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        EXPECT_EQ(Stored(f), before);
        if (done) break;
    }

    // Room again: the same add and update go through.
    f->ClearRecord();
    Fill('A', "New", "NEWCALL");
    f->AddRecord();
    EXPECT_EQ(DbShellStatus, 0);
    ReadCall(f, "CALL7");
    std::strcpy(Rec.Name, "Renamed");
    f->UpdateRecord();
    EXPECT_EQ(DbShellStatus, 0);
    std::map<std::string, std::string> expected = before;
    expected["NEWCALL"] = "New";
    expected["CALL7"] = "Renamed";
    f->CloseFileBlock();
    EXPECT_EQ(Stored(f), expected);
    EXPECT_TRUE(Ends.empty());
}

} // namespace
