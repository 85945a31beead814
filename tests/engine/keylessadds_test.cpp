// Keyless adds into an emptied file: the indexes built at the end are the ones ordinary adds give,
// a read in between sees the file as empty as it was, and a writer that dies in between leaves an
// index the next open rebuilds.
#include "tests/engine/dbfile_test_util.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>

namespace {

struct TAddCase {
    char Group;
    const char* Name;
    const char* Call;
};

// Duplicate names, two auto-number groups and one call taken twice (refused the second time).
const TAddCase Cases[] = {
    {'A', "Meier", "DL1ABC"}, {'B', "Schulz", "DK2XY"}, {'A', "Meier", "DL3ZZ"},   {'A', "Adler", "OE1AA"},
    {'B', "Zander", "DL1ABC"}, {'B', "Meier", "G4ABC"},  {'A', "", "F5XYZ"},        {'A', "Schulz", "DJ9QQ"},
    {'B', "Adler", "HB9X"},    {'A', "Meier", "ON4AB"},  {'A', "Zander", "PA0AAA"}, {'B', "", "SM5Q"},
};

using TEntry = std::tuple<int32_t, std::string>;

class TKeylessAddsTest : public TDbFileTest {
protected:
    void TearDown() override {
        SetReindexPassBudget(0);
        TDbFileTest::TearDown();
    }

    struct TOutcome {
        std::vector<int32_t> Status;  // DbShellStatus of each add
        std::vector<int32_t> Error;   // DbError of each add
        std::vector<int32_t> Numbers; // the auto-number given
    };

    TOutcome AddAll(TDbFile* f, int closeAfter = -1) {
        TOutcome out;
        int i = 0;
        for (const TAddCase& c : Cases) {
            f->ClearRecord();
            Fill(c.Group, c.Name, c.Call);
            f->AddRecord();
            out.Status.push_back(DbShellStatus);
            out.Error.push_back(DbShellStatus == 0 ? 0 : DbError);
            out.Numbers.push_back(DbShellStatus == 0 ? Rec.Number : -1);
            DbShellStatus = 0;
            if (++i == closeAfter) f->CloseFileBlock();
        }
        return out;
    }

    // Every key of the file in index order with its reference, and every record by reference.
    std::vector<TEntry> Walk(TDbFile* f) {
        std::vector<TEntry> all;
        for (uint16_t k = 1; k <= 3; ++k) {
            f->ReadFirst(k);
            while (DbShellStatus == 0) {
                std::string key;
                f->BuildKey(k, key);
                all.emplace_back(f->CurrentRef(), std::to_string(k) + ":" + key);
                f->ReadNext(k);
            }
            DbShellStatus = 0;
            all.emplace_back(f->KeyCount(k), "count");
        }
        for (int32_t ref = 1, n = f->RecordCount(); ref <= n; ++ref) {
            f->ReadByRef(ref);
            if (DbShellStatus == 0)
                all.emplace_back(ref, std::string(reinterpret_cast<const char*>(&Rec), sizeof Rec));
            DbShellStatus = 0;
        }
        return all;
    }
};

TEST_F(TKeylessAddsTest, IndexesEqualThoseOfOrdinaryAdds) {
    // Default budget, a budget that splits the keys over passes, and a file closed in between.
    for (auto [budget, closeAfter] : {std::pair<int64_t, int>{0, -1}, {64, -1}, {0, 5}}) {
        SCOPED_TRACE(std::to_string(budget) + "/" + std::to_string(closeAfter));
        SetReindexPassBudget(budget);
        TDbFile* plain = OpenTestFile("PLAIN");
        TDbFile* bulk = OpenTestFile("BULK");
        plain->Erase(); // left by the case before
        bulk->Erase();
        DbShellStatus = 0;
        TOutcome expected = AddAll(plain);
        ASSERT_TRUE(bulk->BeginKeylessAdds());
        EXPECT_TRUE(bulk->KeylessAdds());
        TOutcome got = AddAll(bulk, closeAfter);
        bulk->EndKeylessAdds();
        ASSERT_EQ(DbShellStatus, 0);
        EXPECT_FALSE(bulk->KeylessAdds());
        EXPECT_EQ(got.Status, expected.Status);
        EXPECT_EQ(got.Error, expected.Error);
        EXPECT_EQ(got.Numbers, expected.Numbers);
        EXPECT_NE(std::count(expected.Status.begin(), expected.Status.end(), 0), 12) << "the clash is refused";
        EXPECT_EQ(Walk(bulk), Walk(plain));
        // Ordinary work goes on after the end.
        Add(bulk, 'A', "Neu", "DL9NEW");
        bulk->ReadFind(3, "DL9NEW");
        EXPECT_EQ(DbShellStatus, 0);
        for (TDbFile* f : {plain, bulk}) {
            f->Destroy();
            Forget(f);
            delete f;
        }
    }
}

TEST_F(TKeylessAddsTest, RefusedOnAFileThatIsNotEmpty) {
    TDbFile* f = OpenTestFile();
    Add(f, 'A', "Meier", "DL1ABC");
    EXPECT_FALSE(f->BeginKeylessAdds());
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_FALSE(f->KeylessAdds());
    Add(f, 'A', "Adler", "DK2XY");
    EXPECT_EQ(f->KeyCount(3), 2) << "the adds stay ordinary ones";
}

// Whatever reads during the adds (a timer, the cluster) finds nothing, as in the file at the begin,
// and ends nothing; the QSOs show once the adds have ended.
TEST_F(TKeylessAddsTest, ReadsInBetweenSeeTheFileAsItWasAtTheBegin) {
    TDbFile* f = OpenTestFile();
    ASSERT_TRUE(f->BeginKeylessAdds());
    Add(f, 'A', "Meier", "DL1ABC");
    f->ReadFind(3, "DL1ABC");
    EXPECT_EQ(DbShellStatus, 1);
    DbShellStatus = 0;
    f->ReadFirst(3);
    EXPECT_EQ(DbShellStatus, 1);
    DbShellStatus = 0;
    EXPECT_EQ(f->KeyCount(3), 0);
    Add(f, 'B', "Schulz", "DK2XY");
    EXPECT_TRUE(Ends.empty());
    f->EndKeylessAdds();
    ASSERT_EQ(DbShellStatus, 0);
    f->ReadFind(3, "DL1ABC");
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(f->KeyCount(3), 2);
}

// A writer that dies between the begin and the end, after a clean close of the file in between or
// without one: the next open rebuilds the index from the records added. Without the close, the last
// records still collected for one write (eight here) were not written.
TEST_F(TKeylessAddsTest, WriterDyingBeforeTheEndLeavesAnIndexTheOpenRebuilds) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        OsDeleteFile(Dir.File("TESTFILE.DAT"));
        OsDeleteFile(Dir.File("TESTFILE.IX"));
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetEngineAppendBufferBytes(8 * sizeof(TTestRec));
            TDbFile* f = OpenTestFile();
            if (f == nullptr || !f->BeginKeylessAdds()) _exit(2);
            for (int i = 1; i <= 40; ++i) {
                f->ClearRecord();
                Fill('A', "N" + std::to_string(i % 7), "K" + std::to_string(i));
                f->AddRecord();
                if (DbShellStatus != 0) _exit(3);
            }
            if (closed) {
                f->CloseFileBlock();
                if (DbShellStatus != 0) _exit(4);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        TDbFile* f = OpenTestFile();
        ASSERT_NE(f, nullptr);
        int found = 0;
        for (int i = 1; i <= 40; ++i) {
            f->ReadFind(3, "K" + std::to_string(i));
            if (DbShellStatus != 0) break;
            EXPECT_EQ(Rec.Number, i);
            found = i;
        }
        DbShellStatus = 0;
        EXPECT_EQ(found, closed ? 40 : 32);
        for (uint16_t k = 1; k <= 3; ++k)
            EXPECT_EQ(f->KeyCount(k), found) << k;
        EXPECT_EQ(Add(f, 'A', "x", "NEXT"), found + 1) << "the numbering goes on";
        f->Destroy();
        Forget(f);
        delete f;
    }
}

} // namespace
