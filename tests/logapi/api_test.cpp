// The exported frame: names, handles, directory, opening, reading by number and handle.
#include "tests/logapi/api_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

// nm lists the defined dynamic symbols as address, type and name. Comparing whole sets makes one
// extra export fail the test just as a missing one does, and type T admits only global symbols in
// the code section.
TEST(ZalixLibrary, ExportsExactlyTheTenNames) {
    std::string cmd = std::string(ZALIX_NM) + " -D --defined-only '" + ZalixLibraryPath() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    // pclose returns the exit status of the command, so a failing nm is reported as such and not
    // as an empty list of names.
    ASSERT_EQ(pclose(p), 0) << out;
    std::set<std::string> names;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string addr, type, name;
        fields >> addr >> type >> name;
        EXPECT_EQ(type, "T") << line;
        names.insert(name);
    }
    std::set<std::string> expected = {"OpenLogbuch", "CloseLogbuch",        "GetLogbuchInfos",   "GetNumQSOs",
                                      "GetQSOByNr",  "GetQSOHandleByNr",    "GetQSOByQSOHandle", "AddQSO",
                                      "UpdateQSO",   "UpdateQSOByQSOHandle"};
    EXPECT_EQ(names, expected) << out;
    // Every one of them resolves through dlsym.
    EXPECT_NE(Zalix().UpdateQSOByQSOHandle, nullptr);
}

TEST_F(ZalixApiTest, GetLogbuchInfosCopiesTheDirectory) {
    TWriterOptions o;
    o.Logbooks = {{1, 2, "Hauptlog"}, {5, 0, ""}, {12, 2, "Portabel"}};
    Build(o);
    TLogbuchInfos infos;
    // The fill pattern makes sure that the values checked below were written by the call and were
    // not there by chance.
    std::memset(&infos, 0xAB, sizeof infos);
    ASSERT_EQ(Api.GetLogbuchInfos(Base.c_str(), &infos), 0);
    EXPECT_EQ(infos.Entries[0].LogNr, 1);
    EXPECT_EQ(infos.Entries[0].LogbuchStatus, ZalixLogbuchInUse);
    EXPECT_EQ(GetShort(infos.Entries[0].Name), "Hauptlog");
    // A logbook sits at its number minus one: 12 is found in Entries[11] and 5 in Entries[4].
    EXPECT_EQ(infos.Entries[11].LogNr, 12);
    EXPECT_EQ(GetShort(infos.Entries[11].Name), "Portabel");
    EXPECT_EQ(infos.Entries[4].LogbuchStatus, ZalixLogbuchNotCreated);
    // Logbook 99 was not given to the writer, and its status must read 0 instead of the fill
    // pattern.
    EXPECT_EQ(infos.Entries[98].LogbuchStatus, 0);

    // A base path without the trailing delimiter is the same directory.
    std::string noSlash = Base.substr(0, Base.size() - 1);
    EXPECT_EQ(Api.GetLogbuchInfos(noSlash.c_str(), &infos), 0);
}

TEST_F(ZalixApiTest, GetLogbuchInfosWithoutDataFileLeavesInfosUntouched) {
    // Only the directory is made here, which separates a missing data file (result 2) from a
    // missing directory (result 3).
    std::filesystem::create_directories(Data);
    TLogbuchInfos infos;
    std::memset(&infos, 0xAB, sizeof infos);
    EXPECT_EQ(Api.GetLogbuchInfos(Base.c_str(), &infos), 2);
    // Every byte is compared, so even a partly filled structure after a failed call would be
    // noticed.
    for (size_t i = 0; i < sizeof infos; ++i)
        ASSERT_EQ(reinterpret_cast<uint8_t*>(&infos)[i], 0xAB) << i;

    std::string nowhere = Base + "nowhere/";
    EXPECT_EQ(Api.GetLogbuchInfos(nowhere.c_str(), &infos), 3); // the data directory is missing
    EXPECT_EQ(Api.GetLogbuchInfos(nullptr, &infos), -1);
    Build();
    EXPECT_EQ(Api.GetLogbuchInfos(Base.c_str(), nullptr), -1);
}

TEST_F(ZalixApiTest, OpenLogbuchResults) {
    TWriterOptions o;
    o.Logbooks = {{1, 2, "Hauptlog"}, {2, 0, ""}, {3, 1, "Kaputt"}, {4, 7, "Kaputt"}};
    Build(o);
    // Only logbook 2, whose status is 0, gives result 2. Status 1 and status 7 give -1, and so do
    // the numbers 0, 100 and 65535, for which there is no logbook.
    const struct {
        uint16_t Nr;
        int32_t Result;
    } cases[] = {{2, 2}, {3, -1}, {4, -1}, {0, -1}, {100, -1}, {65535, -1}};
    for (auto c : cases) {
        TLogbuchHandle h = nullptr;
        EXPECT_EQ(Api.OpenLogbuch(Base.c_str(), c.Nr, &h), c.Result) << "logbook " << c.Nr;
    }
    EXPECT_EQ(Api.OpenLogbuch(Base.c_str(), 1, nullptr), -1);
    TLogbuchHandle h = nullptr;
    EXPECT_EQ(Api.OpenLogbuch(nullptr, 1, &h), -1);
    // None of the failures left a file locked.
    Open(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(ZalixApiTest, MissingAuxiliaryFilesFailTheOpen) {
    for (const char* f : {"logAllCalls.idx", "log001Call.seq", "DOKdata.dat", "dxccliste.dat"}) {
        // The set is written anew in each round, because the round before removed one of its
        // files. Just one file is missing at a time, so the result belongs to that file.
        Build();
        std::filesystem::remove(Data + f);
        TLogbuchHandle h = nullptr;
        int32_t r = Api.OpenLogbuch(Base.c_str(), 1, &h);
        EXPECT_NE(r, 0) << f;
        if (std::string(f) == "dxccliste.dat")
            EXPECT_EQ(r, 2);
        else
            EXPECT_EQ(r, -1) << f;
    }
}

TEST_F(ZalixApiTest, SecondOpenOfTheSameBaseIsASharingViolation) {
    Build();
    Open();
    TLogbuchHandle second = nullptr;
    EXPECT_EQ(Api.OpenLogbuch(Base.c_str(), 1, &second), 32);
    TLogbuchInfos infos;
    // Reading the directory needs the same files, so it is refused as well while the logbook is
    // open. After Close the same base must open again.
    EXPECT_EQ(Api.GetLogbuchInfos(Base.c_str(), &infos), 32);
    Close();
    Open();

    // Another base directory opens beside it.
    TTempDir other;
    WriteLogbookSet(other.Path());
    TLogbuchHandle h2 = nullptr;
    ASSERT_EQ(Api.OpenLogbuch(other.Path().c_str(), 1, &h2), 0);
    // Add works on H, the first base. Its count of 1 beside the 0 of h2 shows that two open
    // handles share no data.
    Add(MakeQso("DL1ABC", DateTimeOf(2020, 1, 1)));
    int32_t n = -1;
    EXPECT_EQ(Api.GetNumQSOs(h2, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Count(), 1);
    // The fixture closes only H, so the second handle has to be closed here, before its directory
    // is removed at the end of the test.
    EXPECT_EQ(Api.CloseLogbuch(h2), 0);
}

TEST_F(ZalixApiTest, FileNamesInAnotherCaseAreFound) {
    Build();
    std::filesystem::rename(Data + "logqsos.dat", Data + "LOGQSOS.DAT");
    std::filesystem::rename(Data + "log001Date.idx", Data + "LOG001DATE.IDX");
    std::filesystem::rename(Base + "data", Base + "Data");
    // Data has to follow the rename for the fixture's file helpers. Base stays as it is, so the
    // library itself must find "Data" below it.
    Data = Base + "Data/";
    Open();
    Add(MakeQso("DL1ABC", DateTimeOf(2020, 1, 1)));
    // The count after reopening shows that the added QSO reached files which the next open finds
    // too.
    Reopen();
    EXPECT_EQ(Count(), 1);
}

TEST_F(ZalixApiTest, HandlesAreCheckedAgainstTheLiveOnes) {
    Build();
    Open();
    // Close sets H to null, so the old value is kept here to be used after its logbook is gone.
    TLogbuchHandle stale = H;
    Close();
    int32_t n = 0;
    TQSOHandle qh = 1;
    TQSO q = MakeQso("DL1ABC", 0);
    TQsoOut out;
    EXPECT_EQ(Api.GetNumQSOs(stale, &n), -1);
    EXPECT_EQ(Api.CloseLogbuch(stale), -1);
    EXPECT_EQ(Api.AddQSO(stale, &q), -1);
    EXPECT_EQ(Api.GetQSOByNr(stale, 1, 1, out.Fresh()), -1);

    // The address of a local variable is a readable pointer that OpenLogbuch did not return. Each
    // function has to refuse it with -1 and not take the memory behind it for a logbook.
    int forged = 0;
    auto fake = reinterpret_cast<TLogbuchHandle>(&forged);
    EXPECT_EQ(Api.GetNumQSOs(fake, &n), -1);
    EXPECT_EQ(Api.GetQSOHandleByNr(fake, 1, 1, &qh), -1);
    EXPECT_EQ(Api.GetQSOByQSOHandle(fake, 1, out.Fresh()), -1);
    EXPECT_EQ(Api.UpdateQSO(fake, 1, 1, &q), -1);
    EXPECT_EQ(Api.UpdateQSOByQSOHandle(fake, &qh, &q), -1);
    EXPECT_EQ(Api.CloseLogbuch(nullptr), -1);

    // From here on the handle is live, so each -1 comes from the null argument alone. The final
    // count of 1 shows that none of the refused calls added a record.
    Open();
    Add(q);
    EXPECT_EQ(Api.GetNumQSOs(H, nullptr), -1);
    EXPECT_EQ(Api.GetQSOByNr(H, 1, 1, nullptr), -1);
    EXPECT_EQ(Api.GetQSOHandleByNr(H, 1, 1, nullptr), -1);
    EXPECT_EQ(Api.GetQSOByQSOHandle(H, 1, nullptr), -1);
    EXPECT_EQ(Api.AddQSO(H, nullptr), -1);
    EXPECT_EQ(Api.UpdateQSO(H, 1, 1, nullptr), -1);
    EXPECT_EQ(Api.UpdateQSOByQSOHandle(H, nullptr, &q), -1);
    EXPECT_EQ(Api.UpdateQSOByQSOHandle(H, &qh, nullptr), -1);
    EXPECT_EQ(Count(), 1);
}

TEST_F(ZalixApiTest, GetQSOByNrPositionsAndIndexTypes) {
    Build();
    Open();
    // The records are added so that the orders differ: by call DL1A, DL2B, DL3C, and by date DL3C,
    // DL2B, DL1A. A mix-up of the two indexes would show at positions 1 and 3.
    Add(MakeQso("DL2B", DateTimeOf(2021, 3, 1, 10)));
    Add(MakeQso("DL1A", DateTimeOf(2021, 3, 2, 10)));
    Add(MakeQso("DL3C", DateTimeOf(2021, 2, 1, 10)));
    ASSERT_EQ(Count(), 3);

    for (uint8_t type : {uint8_t(0), uint8_t(3), uint8_t(255)}) {
        TQSO q = MakeQso("KEEP", 5);
        // The text lies on the stack, where freeing it would be an error. The call must only set
        // the pointer to NULL, and q is a plain TQSO because TQsoOut would free whatever it holds.
        char sentinel[] = "not the library's";
        q.Comment = sentinel;
        EXPECT_EQ(Api.GetQSOByNr(H, type, 1, &q), -1);
        EXPECT_EQ(+q.Comment, nullptr);      // emptied
        EXPECT_EQ(GetShort(q.Call), "KEEP"); // and nothing else touched
        EXPECT_EQ(+q.StartTime, 5);
        TQSOHandle h = 0;
        EXPECT_EQ(Api.GetQSOHandleByNr(H, type, 1, &h), -1);
        EXPECT_EQ(Api.UpdateQSO(H, type, 1, &q), -1);
    }
    TQsoOut out;
    for (uint8_t type : {uint8_t(1), uint8_t(2)}) {
        // Positions run from 1 to the count, here 3, so 0, -1 and 4 are all refused in both
        // orders.
        EXPECT_EQ(Api.GetQSOByNr(H, type, 0, out.Fresh()), -1);
        EXPECT_EQ(Api.GetQSOByNr(H, type, -1, out.Fresh()), -1);
        EXPECT_EQ(Api.GetQSOByNr(H, type, 4, out.Fresh()), -1);
    }
    ASSERT_EQ(Api.GetQSOByNr(H, ZalixIndexCall, 3, out.Fresh()), 0);
    EXPECT_EQ(GetShort(out.Q.Call), "DL3C");
    ASSERT_EQ(Api.GetQSOByNr(H, ZalixIndexDate, 3, out.Fresh()), 0);
    EXPECT_EQ(GetShort(out.Q.Call), "DL1A");
    EXPECT_EQ(Calls(ZalixIndexCall), (std::vector<std::string>{"DL1A", "DL2B", "DL3C"}));
    EXPECT_EQ(Calls(ZalixIndexDate), (std::vector<std::string>{"DL3C", "DL2B", "DL1A"}));

    // The handle of a position reads the same QSO.
    TQSOHandle h = HandleAt(ZalixIndexDate, 1);
    ASSERT_EQ(Api.GetQSOByQSOHandle(H, h, out.Fresh()), 0);
    EXPECT_EQ(GetShort(out.Q.Call), "DL3C");
    // A handle is the number of a record's first block, counted from 1. Three records of two
    // blocks start at 1, 3 and 5; block 4 is the second half of DL2B, and 7 is the first number
    // behind the data.
    EXPECT_EQ(h, 5); // each of these records takes two 50-byte blocks
    EXPECT_EQ(Api.GetQSOByQSOHandle(H, 0, out.Fresh()), -1);
    EXPECT_EQ(Api.GetQSOByQSOHandle(H, -7, out.Fresh()), -1);
    EXPECT_EQ(Api.GetQSOByQSOHandle(H, 4, out.Fresh()), -1);  // inside a record
    EXPECT_EQ(Api.GetQSOByQSOHandle(H, 8, out.Fresh()), -1);  // beyond the end
    EXPECT_EQ(Api.GetQSOByQSOHandle(H, 7, out.Fresh()), 100); // one past the last block: read past the end
}

TEST_F(ZalixApiTest, DateOrderBreaksTiesByHandleAndPutsMissingStartFirst) {
    Build();
    Open();
    double t = DateTimeOf(2022, 6, 1, 12, 0, 0);
    Add(MakeQso("LATE", DateTimeOf(2023, 1, 1)));
    Add(MakeQso("TIE1", t));
    // A start of -1 is smaller than any real date used here, 1 January 1950 being day 18264, so
    // this record comes first.
    Add(MakeQso("NOSTART", -1));
    Add(MakeQso("TIE2", t));
    Add(MakeQso("EARLY", DateTimeOf(1950, 1, 1)));
    Add(MakeQso("TIE3", t));
    EXPECT_EQ(Calls(ZalixIndexDate),
              (std::vector<std::string>{"NOSTART", "EARLY", "TIE1", "TIE2", "TIE3", "LATE"}));
    // The same order is expected after reopening, so it must not depend on what was held in memory
    // while adding.
    Reopen();
    EXPECT_EQ(Calls(ZalixIndexDate),
              (std::vector<std::string>{"NOSTART", "EARLY", "TIE1", "TIE2", "TIE3", "LATE"}));
    TQsoOut out;
    ASSERT_EQ(Api.GetQSOByNr(H, ZalixIndexDate, 1, out.Fresh()), 0);
    EXPECT_EQ(+out.Q.StartTime, -1);
}

TEST_F(ZalixApiTest, OlderMagicIsRewritten) {
    TWriterOptions o;
    o.Magic = 0x42544301;
    Build(o);
    TLogbuchInfos infos;
    ASSERT_EQ(Api.GetLogbuchInfos(Base.c_str(), &infos), 0);
    // Reading the directory is enough to change 0x42544301 at offset 110 to 0x4254430A; no logbook
    // has to be opened for it.
    EXPECT_EQ(GetLe32(DataFile("logqsos.dat"), 110), 0x4254430Au);

    auto bytes = DataFile("logqsos.dat");
    // 0x42544302 is neither the older nor the current value, so both calls refuse the file.
    PutLe32(bytes, 110, 0x42544302);
    WriteWholeFile(Data + "logqsos.dat", bytes);
    EXPECT_EQ(Api.GetLogbuchInfos(Base.c_str(), &infos), -1);
    TLogbuchHandle h = nullptr;
    EXPECT_EQ(Api.OpenLogbuch(Base.c_str(), 1, &h), -1);
}

TEST_F(ZalixApiTest, ChangeStampRisesOncePerOpenAndWrapsAfterFFFEFFFF) {
    // 7 simply becomes 8. After 0xFFFEFFFF the count starts again at 1, while 0xFFFFFFFF is not
    // caught by that rule and overflows to 0 by the plain addition.
    const struct { uint32_t Before, After; } cases[] = {{7, 8}, {0xFFFEFFFF, 1}, {0xFFFFFFFF, 0}};
    for (auto c : cases) {
        TWriterOptions o;
        o.ChangeStamp = c.Before;
        Build(o);
        Open();
        Add(MakeQso("DL1ABC", DateTimeOf(2020, 1, 1)));
        // The second QSO must not raise the stamp again; with 7 before, offset 100 holds 8 and not
        // 9.
        Add(MakeQso("DL2ABC", DateTimeOf(2020, 1, 2)));
        EXPECT_EQ(GetLe32(DataFile("logqsos.dat"), 100), c.After);
        // The stamp at offset 100 rises with the first write, the one at offset 1000 only on
        // closing. Between the two they differ, a state in which OpenLogbuch refuses the set.
        EXPECT_EQ(GetLe32(DataFile("logqsos.dat"), 1000), c.Before); // until closed
        Close();
        auto b = DataFile("logqsos.dat");
        EXPECT_EQ(GetLe32(b, 100), c.After);
        EXPECT_EQ(GetLe32(b, 1000), c.After);
        EXPECT_EQ(GetLe32(b, 1004), c.Before); // the lists keep stamp 1
        EXPECT_EQ(GetLe32(DataFile("log001Date.seq"), 4), c.Before);
        // Reading leaves the stamps as they are.
        Open();
        Close();
        // The whole file is compared, so opening and closing without a change must not write a
        // different byte anywhere.
        EXPECT_EQ(DataFile("logqsos.dat"), b);
    }
}

TEST_F(ZalixApiTest, StampsThatDisagreeMeanInconsistentAuxiliaryData) {
    // Each round changes one of the four stamps in a fresh set, so every one of them must be
    // checked on its own for all rounds to give -1.
    const struct {
        const char* File;
        size_t Offset;
    } cases[] = {{"logqsos.dat", 100}, {"logqsos.dat", 1000}, {"log001Date.seq", 4}, {"log001Call.seq", 4}};
    for (auto c : cases) {
        Build();
        auto b = DataFile(c.File);
        PutLe32(b, c.Offset, 12345);
        WriteWholeFile(Data + c.File, b);
        TLogbuchHandle h = nullptr;
        EXPECT_EQ(Api.OpenLogbuch(Base.c_str(), 1, &h), -1) << c.File << " " << c.Offset;
    }
}

TEST_F(ZalixApiTest, AHandleOfAnotherLogbooksQsoIsRefused) {
    TWriterOptions o;
    // Both logbooks keep their QSOs in the same data file, so a handle from one points at a real
    // record while the other is open. A check for a valid record alone would let it through.
    o.Logbooks = {{1, 2, "Eins"}, {2, 2, "Zwei"}};
    Build(o);
    Open(2);
    TQSO theirs = MakeQso("DL2TWO", DateTimeOf(2020, 1, 2));
    char comment[] = "Logbuch zwei";
    theirs.Comment = comment;
    Add(theirs);
    TQSOHandle their = HandleAt(ZalixIndexCall, 1);
    Close();
    Open(1);
    Add(MakeQso("DL1ONE", DateTimeOf(2020, 1, 1)));
    TQSOHandle mine = HandleAt(ZalixIndexCall, 1);
    // Without different handles the refusals below would say nothing about the owner of the
    // record.
    ASSERT_NE(mine, their);

    TQSO out = MakeQso("KEEP", 5);
    EXPECT_EQ(Api.GetQSOByQSOHandle(H, their, &out), -1);
    EXPECT_EQ(GetShort(out.Call), "KEEP") << "nothing of the other logbook reached the caller";
    EXPECT_EQ(+out.Comment, nullptr);
    // Updating through it is refused the same way.
    TQSO q = MakeQso("DL1ONE", DateTimeOf(2020, 1, 1));
    // The call takes the handle by pointer, so a copy is passed and the original stays intact for
    // the last check.
    TQSOHandle h = their;
    EXPECT_EQ(Api.UpdateQSOByQSOHandle(H, &h, &q), -1);

    TQsoOut own;
    ASSERT_EQ(Api.GetQSOByQSOHandle(H, mine, own.Fresh()), 0);
    EXPECT_EQ(GetShort(own.Q.Call), "DL1ONE");
    Close();
    // Back in its own logbook the same handle works, and the unchanged comment shows that the
    // refused update left the record alone.
    Open(2);
    ASSERT_EQ(Api.GetQSOByQSOHandle(H, their, own.Fresh()), 0);
    EXPECT_STREQ(own.Q.Comment, "Logbuch zwei");
}

TEST_F(ZalixApiTest, IndexKeyCountsBeyondTheFileFailTheOpen) {
    for (const char* f : {"logAllCalls.idx", "log001Date.idx", "log001Call.idx"}) {
        // One key is already too many for an index without pages, and 0x7FFFFFFF would ask for far
        // more than the file could hold. Both have to be caught before the count is used.
        for (uint32_t keys : {1u, 0x7FFFFFFFu}) {
            Build();
            auto b = DataFile(f);
            PutLe32(b, 75 + 6, keys); // the index holds no page
            WriteWholeFile(Data + f, b);
            // Kept to show that a failed open writes nothing: neither the data file nor the
            // altered index may change.
            auto before = DataFile("logqsos.dat");
            TLogbuchHandle h = nullptr;
            int32_t r = Api.OpenLogbuch(Base.c_str(), 1, &h);
            EXPECT_EQ(r, -1) << f << " with " << keys << " keys";
            // Should the open succeed against expectation, the handle is closed so that the next
            // round does not fail for a file still in use.
            if (r == 0) Api.CloseLogbuch(h);
            EXPECT_EQ(DataFile("logqsos.dat"), before);
            EXPECT_EQ(DataFile(f), b);
        }
    }
    // The set itself opens again once the count is right.
    Build();
    Open();
    EXPECT_EQ(Count(), 0);
}
