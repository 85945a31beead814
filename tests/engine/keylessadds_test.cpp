// Keyless adds into an emptied file or one that holds records: the indexes built at the end are the
// ones ordinary adds give, a read in between sees the file as it was, and a writer that dies in
// between leaves an index the next open rebuilds, losing none of the records held before.
#include "tests/engine/dbfile_test_util.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {

struct TAddCase {
    char Group;
    const char* Name;
    const char* Call;
};

// Duplicate names, two auto-number groups and one call taken twice (refused the second time).
const TAddCase Cases[] = {
    {'A', "Meier", "DL1ABC"},  {'B', "Schulz", "DK2XY"}, {'A', "Meier", "DL3ZZ"},   {'A', "Adler", "OE1AA"},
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

    // A writer in a child process that ends without ending its keyless adds: it begins them on
    // TESTFILE (filled: the mode for a file that holds records, opened without automatic numbers),
    // adds `adds` records that fill(i) makes in the buffer, with eight records to one write, and
    // closes the file first when asked. The child must get that far.
    void WriterDiesDuringKeylessAdds(bool filled, int adds, bool closed,
                                     const std::function<void(int)>& fill) {
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetEngineAppendBufferBytes(8 * sizeof(TTestRec));
            TDbFile* f = OpenTestFile("TESTFILE", !filled);
            if (f == nullptr || !f->BeginKeylessAdds(filled)) _exit(2);
            for (int i = 1; i <= adds; ++i) {
                f->ClearRecord();
                fill(i);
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

    // A file without automatic numbers: key 1 is the group and the number given here.
    struct TNumbered {
        char Group;
        int32_t Number;
        const char* Name;
        const char* Call;
    };

    void FillNumbered(const TNumbered& c) {
        Fill(c.Group, c.Name, c.Call);
        Rec.Number = c.Number;
    }

    TOutcome AddNumbered(TDbFile* f, const std::vector<TNumbered>& cases, int closeAfter = -1) {
        TOutcome out;
        int i = 0;
        for (const TNumbered& c : cases) {
            f->ClearRecord();
            FillNumbered(c);
            f->AddRecord();
            out.Status.push_back(DbShellStatus);
            out.Error.push_back(DbShellStatus == 0 ? 0 : DbError);
            out.Numbers.push_back(DbShellStatus == 0 ? f->CurrentRef() : -1);
            DbShellStatus = 0;
            if (++i == closeAfter) f->CloseFileBlock();
        }
        return out;
    }

    // The records a file holds before the keyless adds start; the one deleted leaves a free slot
    // that the next add takes.
    void Prefill(TDbFile* f) {
        AddNumbered(f, {{'A', 1, "Meier", "DL1ABC"},
                        {'B', 2, "Schulz", "DK2XY"},
                        {'C', 9, "Weg", "DL0DEL"},
                        {'A', 3, "Adler", "OE1AA"}});
        f->ReadFind(3, "DL0DEL");
        ASSERT_EQ(DbShellStatus, 0);
        f->DeleteRecord(DmStay);
        ASSERT_EQ(DbShellStatus, 0);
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
        EXPECT_NE(std::count(expected.Status.begin(), expected.Status.end(), 0), 12)
            << "the clash is refused";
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
    f->ReadLast(2);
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
        WriterDiesDuringKeylessAdds(false, 40, closed, [this](int i) {
            Fill('A', "N" + std::to_string(i % 7), "K" + std::to_string(i));
        });
        if (HasFatalFailure()) return;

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

// Into a file that holds records: a call or a number of a record held (or of one added in between)
// is refused as an ordinary add refuses it, the free slot is taken as it would be, and the indexes
// built at the end are those of ordinary adds, also when the file was closed in between.
TEST_F(TKeylessAddsTest, FilledFileIndexesEqualThoseOfOrdinaryAdds) {
    const std::vector<TNumbered> adds = {
        {'A', 4, "Zander", "PA0AAA"}, // into the free slot
        {'B', 5, "Meier", "DL1ABC"},  // the call of a record held
        {'A', 3, "Neu", "F5XYZ"},     // the number of a record held
        {'B', 6, "Meier", "G4ABC"},   {'A', 7, "", "SM5Q"},
        {'B', 8, "Adler", "G4ABC"}, // the call of a record added in between
        {'C', 9, "Weg", "DL0DEL"},  // the call and number of the record deleted before
        {'A', 10, "Schulz", "HB9X"},  {'B', 6, "Other", "ON4AB"}, // the number of one added in between
    };
    for (auto [budget, closeAfter] : {std::pair<int64_t, int>{0, -1}, {64, -1}, {0, 4}}) {
        SCOPED_TRACE(std::to_string(budget) + "/" + std::to_string(closeAfter));
        SetReindexPassBudget(budget);
        TDbFile* plain = OpenTestFile("PLAIN", false);
        TDbFile* bulk = OpenTestFile("BULK", false);
        plain->Erase(); // left by the case before
        bulk->Erase();
        DbShellStatus = 0;
        Prefill(plain);
        Prefill(bulk);
        TOutcome expected = AddNumbered(plain, adds);
        ASSERT_TRUE(bulk->BeginKeylessAdds(true));
        TOutcome got = AddNumbered(bulk, adds, closeAfter);
        bulk->EndKeylessAdds();
        ASSERT_EQ(DbShellStatus, 0);
        EXPECT_TRUE(Ends.empty());
        EXPECT_EQ(got.Status, expected.Status);
        EXPECT_EQ(got.Error, expected.Error);
        EXPECT_EQ(got.Numbers, expected.Numbers) << "the references given";
        EXPECT_EQ(expected.Status, (std::vector<int32_t>{0, 1, 1, 0, 0, 1, 0, 0, 1})) << "the clashes";
        EXPECT_EQ(Walk(bulk), Walk(plain));
        for (TDbFile* f : {plain, bulk}) {
            f->Destroy();
            Forget(f);
            delete f;
        }
    }
}

// What the filled mode is refused for leaves the file as it was, its adds ordinary ones: a file with
// automatic numbers, and a filled file whose caller did not ask for it. An empty file with
// automatic numbers still takes them.
TEST_F(TKeylessAddsTest, FilledModeOnlyWhenAskedAndWithoutAutomaticNumbers) {
    struct TCase {
        bool AutoNumber, Filled, AskFilled, Taken;
    };
    const TCase cases[] = {
        {true, true, true, false},
        {false, true, false, false},
        {true, false, true, true},
        {false, false, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.AutoNumber) + std::to_string(c.Filled) + std::to_string(c.AskFilled));
        TDbFile* f = OpenTestFile("REFUSE", c.AutoNumber);
        f->Erase();
        DbShellStatus = 0;
        if (c.Filled) AddNumbered(f, {{'A', 1, "Meier", "DL1ABC"}});
        EXPECT_EQ(f->BeginKeylessAdds(c.AskFilled), c.Taken);
        EXPECT_EQ(DbShellStatus, 0);
        EXPECT_EQ(f->KeylessAdds(), c.Taken);
        AddNumbered(f, {{'A', 2, "Adler", "DK2XY"}});
        EXPECT_EQ(f->KeyCount(3), c.Taken ? 0 : (c.Filled ? 2 : 1)) << "ordinary adds index at once";
        if (c.Taken) f->EndKeylessAdds();
        EXPECT_EQ(f->KeyCount(3), c.Filled ? 2 : 1);
        f->Destroy();
        Forget(f);
        delete f;
    }
    EXPECT_TRUE(Ends.empty());
}

// In a filled file the reads in between find the records held at the begin through the index left
// as it was, in every direction; the records added show once the adds have ended.
TEST_F(TKeylessAddsTest, ReadsInAFilledFileFindTheRecordsHeldAtTheBegin) {
    TDbFile* f = OpenTestFile("TESTFILE", false);
    Prefill(f);
    ASSERT_TRUE(f->BeginKeylessAdds(true));
    AddNumbered(f, {{'B', 7, "Zander", "PA0AAA"}, {'A', 8, "Adler", "AA1A"}});
    f->ReadFind(3, "DK2XY");
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Name(), "Schulz");
    f->ReadFind(3, "PA0AAA");
    EXPECT_EQ(DbShellStatus, 1);
    DbShellStatus = 0;
    const auto walk = [&](uint16_t k, bool forward) {
        std::vector<std::string> calls;
        forward ? f->ReadFirst(k) : f->ReadLast(k);
        while (DbShellStatus == 0) {
            calls.push_back(Call());
            forward ? f->ReadNext(k) : f->ReadPrev(k);
        }
        DbShellStatus = 0;
        return calls;
    };
    EXPECT_EQ(walk(3, true), (std::vector<std::string>{"DK2XY", "DL1ABC", "OE1AA"}));
    EXPECT_EQ(walk(2, false), (std::vector<std::string>{"DK2XY", "DL1ABC", "OE1AA"}));
    EXPECT_EQ(f->KeyCount(2), 3);
    EXPECT_TRUE(Ends.empty());
    f->EndKeylessAdds();
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(walk(3, true), (std::vector<std::string>{"AA1A", "DK2XY", "DL1ABC", "OE1AA", "PA0AAA"}));
    EXPECT_EQ(f->KeyCount(1), 5);
}

// A writer that dies after the begin in a filled file, before any add or after forty of them, with
// or without a clean close: the next open rebuilds the index, and every record held before is found
// with the new ones written. Without the close, the first add (into the slot freed before) is written
// at once, and of the 39 appended after it the last seven still collected for one write are lost.
TEST_F(TKeylessAddsTest, WriterDyingInAFilledFileLosesNoneOfItsRecords) {
    struct TCase {
        int Adds;
        bool Closed;
        int Found;
    };
    for (const TCase& c : {TCase{0, false, 0}, TCase{40, false, 33}, TCase{40, true, 40}}) {
        SCOPED_TRACE(std::to_string(c.Adds) + "/" + std::to_string(c.Closed));
        OsDeleteFile(Dir.File("TESTFILE.DAT"));
        OsDeleteFile(Dir.File("TESTFILE.IX"));
        {
            TDbFile* f = OpenTestFile("TESTFILE", false);
            ASSERT_NE(f, nullptr);
            Prefill(f);
            f->Destroy();
            Forget(f);
            delete f;
        }
        WriterDiesDuringKeylessAdds(true, c.Adds, c.Closed, [this](int i) {
            FillNumbered({'K', i, "N", ("K" + std::to_string(i)).c_str()});
        });
        if (HasFatalFailure()) return;

        TDbFile* f = OpenTestFile("TESTFILE", false);
        ASSERT_NE(f, nullptr);
        for (const char* call : {"DL1ABC", "DK2XY", "OE1AA"}) {
            f->ReadFind(3, call);
            EXPECT_EQ(DbShellStatus, 0) << call;
            DbShellStatus = 0;
        }
        int found = 0;
        for (int i = 1; i <= c.Adds; ++i) {
            f->ReadFind(3, "K" + std::to_string(i));
            if (DbShellStatus != 0) break;
            EXPECT_EQ(Rec.Number, i);
            found = i;
        }
        DbShellStatus = 0;
        EXPECT_EQ(found, c.Found);
        for (uint16_t k = 1; k <= 3; ++k)
            EXPECT_EQ(f->KeyCount(k), 3 + found) << k;
        EXPECT_EQ(f->RecordCount(), 3 + found);
        f->Destroy();
        Forget(f);
        delete f;
    }
}

} // namespace
