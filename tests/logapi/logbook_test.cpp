// Stored records, updates, the DOK and DXCC counts and the round trip, through the loaded library.
#include "tests/logapi/api_fixture.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <sys/resource.h>

namespace {

// The record of the QSO at handle h as stored in "logqsos.dat" (first block at 20000).
std::vector<uint8_t> StoredRecord(const std::vector<uint8_t>& file, TQSOHandle h) {
    // A handle is the one-based number of the record's first 50-byte block: handle 1 lies at
    // 20000, handle 3 at 20100. The length at offset 4 covers the whole record with its marks and
    // fill.
    size_t pos = 20000 + size_t(h - 1) * 50;
    uint32_t length = GetLe32(file, pos + 4);
    return std::vector<uint8_t>(file.begin() + long(pos), file.begin() + long(pos + length));
}

// The statistics block pair (worked, confirmed) of a column.
std::pair<uint32_t, uint32_t> Pair(const std::vector<uint8_t>& file, size_t block, int column) {
    // Each column takes two 32-bit counts, so column 3 of a block at 8 is read from 32 and 36; 18
    // columns make the 144 bytes of a block.
    return {GetLe32(file, block + 8 * size_t(column)), GetLe32(file, block + 8 * size_t(column) + 4)};
}

} // namespace

TEST_F(ZalixApiTest, RecordsTakeWholeBlocksWithTheirMarks) {
    Build();
    Open();
    // The default encoding is 13 bytes; a call of n characters adds 2 + n.
    TQSO q31 = DefaultQso(), q32 = DefaultQso();
    // The frame adds 19 bytes, 11 in front and 8 behind. With 16 characters the encoding is 31
    // bytes and 31 + 19 fills one block exactly; with 17 it takes 51 bytes and so two blocks.
    SetShort(q31.Call, std::string(16, 'A'));
    SetShort(q32.Call, std::string(17, 'B'));
    Add(q31);
    Add(q32);
    auto file = DataFile("logqsos.dat");
    ASSERT_EQ(file.size(), 20000u + 50u + 100u);
    auto a = StoredRecord(file, 1);
    ASSERT_EQ(a.size(), 50u);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 4), (std::vector<uint8_t>{'*', 'T', 'C', 0x0A}));
    EXPECT_EQ(GetLe32(a, 4), 50u);
    EXPECT_EQ(a[8], 0);          // in use
    EXPECT_EQ(GetLe16(a, 9), 1); // logbook number
    EXPECT_EQ(a[11], 1);         // tag 1
    EXPECT_EQ(a[12], 16);
    EXPECT_EQ(a[41], 0); // the 31-byte encoding ends at 41, the last tag 34 with 0
    EXPECT_EQ(a[40], 34);
    // The length is repeated in front of the end mark, which differs from the start mark in its
    // last byte.
    EXPECT_EQ(GetLe32(a, 42), 50u);
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + 46, a.end()), (std::vector<uint8_t>{'*', 'T', 'C', 0x0B}));
    auto b = StoredRecord(file, 2);
    ASSERT_EQ(b.size(), 100u);
    EXPECT_EQ(GetLe32(b, 92), 100u);
    // The 32 encoded bytes end at 42. Bytes 43 to 91 are fill, so that the length and the end mark
    // close the last block.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 43, b.begin() + 92), std::vector<uint8_t>(49, 0)); // zero fill
    // The second handle is 2 because the first record took one block. Handles count blocks, not
    // records: a third record would get handle 4.
    EXPECT_EQ(HandleAt(ZalixIndexCall, 2), 2);
}

TEST_F(ZalixApiTest, UpdateInTheSameSizeClassKeepsHandleAndIndexes) {
    Build();
    Open();
    TQSO q = MakeQso("DL1ABC", DateTimeOf(2020, 5, 1, 10, 0, 0), "", 0);
    Add(q);
    Add(MakeQso("DL2XYZ", DateTimeOf(2020, 5, 2)));
    TQSOHandle h = HandleAt(ZalixIndexCall, 1);
    // The lambda reads the files anew at each call, so the comparison sees what the library has
    // written, not an earlier copy.
    auto indexes = [&] {
        return std::vector<std::vector<uint8_t>>{DataFile("log001Date.idx"), DataFile("log001Call.idx"),
                                                 DataFile("logAllCalls.idx")};
    };
    auto before = indexes();

    SetShort(q.Name, "Hans");
    TQSOHandle moved = h;
    ASSERT_EQ(Api.UpdateQSOByQSOHandle(H, &moved, &q), 0);
    EXPECT_EQ(moved, h);
    // Neither the date nor the call key changed, so no index may be touched, not even by deleting
    // and inserting the same entry in another layout.
    EXPECT_EQ(indexes(), before);
    TQsoOut out;
    ASSERT_EQ(Api.GetQSOByQSOHandle(H, h, out.Fresh()), 0);
    EXPECT_EQ(GetShort(out.Q.Name), "Hans");

    // A changed call key in the same class moves the QSO in the call order only.
    SetShort(q.Call, "DL9ZZZ");
    SetShort(q.CallKey, "DL9ZZZ");
    ASSERT_EQ(Api.UpdateQSOByQSOHandle(H, &moved, &q), 0);
    EXPECT_EQ(moved, h);
    EXPECT_EQ(Calls(ZalixIndexCall), (std::vector<std::string>{"DL2XYZ", "DL9ZZZ"}));
    // The start time is the same, so the date index keeps its bytes while the call index is
    // rewritten.
    EXPECT_EQ(DataFile("log001Date.idx"), before[0]);
    Reopen();
    EXPECT_EQ(Calls(ZalixIndexCall), (std::vector<std::string>{"DL2XYZ", "DL9ZZZ"}));
    // Date order still begins with the changed QSO, whose handle and date are the old ones.
    EXPECT_EQ(Calls(ZalixIndexDate), (std::vector<std::string>{"DL9ZZZ", "DL2XYZ"}));
}

TEST_F(ZalixApiTest, UpdateIntoALargerClassMovesTheRecord) {
    Build();
    Open();
    TQSO q = MakeQso("DL1ABC", DateTimeOf(2020, 5, 1));
    Add(q);
    Add(MakeQso("DL2XYZ", DateTimeOf(2020, 5, 2)));
    TQSOHandle h = HandleAt(ZalixIndexCall, 1);
    ASSERT_EQ(h, 1);
    // The 200 characters no longer fit the record's two blocks, so the QSO has to be stored
    // elsewhere and gets a new handle.
    SetShort(q.Qth, std::string(200, 'Q'));
    TQSOHandle moved = h;
    ASSERT_EQ(Api.UpdateQSOByQSOHandle(H, &moved, &q), 0);
    EXPECT_EQ(moved, 5); // appended behind the two records of two blocks each

    TQsoOut out;
    EXPECT_EQ(Api.GetQSOByQSOHandle(H, h, out.Fresh()), -1); // "QSO ist gelöscht"
    ASSERT_EQ(Api.GetQSOByQSOHandle(H, moved, out.Fresh()), 0);
    EXPECT_EQ(GetShort(out.Q.Qth), std::string(200, 'Q'));
    // Both indexes must point to the new place; an entry left with handle 1 would lead to the
    // deleted record.
    EXPECT_EQ(HandleAt(ZalixIndexCall, 1), moved);
    EXPECT_EQ(HandleAt(ZalixIndexDate, 1), moved);
    EXPECT_EQ(Count(), 2);

    // The old record heads the free list of its class and is deleted in place.
    auto file = DataFile("logqsos.dat");
    // From 12000 on there is a four-byte list head for each size class; the one at 12008 serves
    // records of two blocks and now names handle 1.
    EXPECT_EQ(GetLe32(file, 12000 + 4 * 2), 1u);
    EXPECT_EQ(file[20000 + 8], 1);
    // In a deleted record the bytes behind the mark hold the next free handle; 0xFFFFFFFF ends the
    // list, as nothing else of this size was freed.
    EXPECT_EQ(GetLe32(file, 20000 + 9), 0xFFFFFFFFu);
    // Updating through the stale handle fails before anything is written.
    EXPECT_EQ(Api.UpdateQSOByQSOHandle(H, &h, &q), -1);
    EXPECT_EQ(DataFile("logqsos.dat"), file);

    // The next QSO of that class takes the freed blocks.
    Add(MakeQso("DL3NEW", DateTimeOf(2020, 5, 3)));
    // DL3NEW needs two blocks as well and gets handle 1. The list of its class is empty again, and
    // the file does not grow.
    EXPECT_EQ(HandleAt(ZalixIndexDate, 3), 1);
    EXPECT_EQ(GetLe32(DataFile("logqsos.dat"), 12008), 0xFFFFFFFFu);
    EXPECT_EQ(DataFile("logqsos.dat").size(), file.size());

    // UpdateQSO by position does the same.
    SetShort(q.Qth, "");
    ASSERT_EQ(Api.UpdateQSO(H, ZalixIndexCall, 1, &q), 0); // back to one block
    Reopen();
    EXPECT_EQ(Calls(ZalixIndexDate), (std::vector<std::string>{"DL1ABC", "DL2XYZ", "DL3NEW"}));
    ASSERT_EQ(Api.GetQSOByNr(H, ZalixIndexDate, 1, out.Fresh()), 0);
    EXPECT_EQ(GetShort(out.Q.Qth), "");
}

// The logbooks share "logqsos.dat", so a block freed by one may be taken by another. That a record
// is in use therefore does not make a handle valid: its logbook number must match too.
TEST_F(ZalixApiTest, StaleHandleOfAnotherLogbooksRecordIsNotOverwritten) {
    TWriterOptions o;
    o.Logbooks = {{1, 2, "Eins"}, {2, 2, "Zwei"}};
    Build(o);
    Open(1);
    TQSO q = MakeQso("DL1ONE", DateTimeOf(2020, 1, 1));
    Add(q);
    // The longer text moves the QSO out of its first record, which leaves handle 1 stale for
    // logbook 1.
    SetShort(q.Qth, std::string(100, 'x'));
    TQSOHandle h = 1;
    ASSERT_EQ(Api.UpdateQSOByQSOHandle(H, &h, &q), 0); // block 1 is free now
    Close();
    Open(2);
    Add(MakeQso("DL2TWO", DateTimeOf(2020, 1, 2))); // takes block 1
    // The rest proves something only if the record of logbook 2 really lies at handle 1.
    ASSERT_EQ(HandleAt(ZalixIndexCall, 1), 1);
    Close();
    Open(1);
    auto file = DataFile("logqsos.dat");
    TQSOHandle stale = 1;
    EXPECT_EQ(Api.UpdateQSOByQSOHandle(H, &stale, &q), -1);
    EXPECT_EQ(DataFile("logqsos.dat"), file);
}

TEST_F(ZalixApiTest, FailedWriteDuringAnUpdateLosesNothing) {
    Build();
    Open();
    TQSO q = MakeQso("DL1ABC", DateTimeOf(2020, 5, 1));
    Add(q);
    Add(MakeQso("DL2XYZ", DateTimeOf(2020, 5, 2)));
    auto before = DataFile("logqsos.dat");

    // No file may grow: the larger record cannot be appended.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered, to the present size of the record file: writing inside the
    // file still works, growing it does not, and the old limit can be set again.
    limited.rlim_cur = before.size();
    setrlimit(RLIMIT_FSIZE, &limited);
    SetShort(q.Qth, std::string(200, 'Q'));
    TQSOHandle h = 1;
    int32_t r = Api.UpdateQSOByQSOHandle(H, &h, &q);
    // The limit holds for the whole process, so it is lifted before the checks and the reopening
    // that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The failed write comes back with its own code, not with the -1 given for input that is
    // refused.
    EXPECT_EQ(r, 112);
    EXPECT_EQ(h, 1);
    TQsoOut out;
    // The old record must stay in place until the new one is written. Were it released first, this
    // failure would lose the QSO.
    ASSERT_EQ(Api.GetQSOByQSOHandle(H, 1, out.Fresh()), 0);
    EXPECT_EQ(GetShort(out.Q.Call), "DL1ABC");
    EXPECT_EQ(GetShort(out.Q.Qth), "");
    Reopen();
    EXPECT_EQ(Calls(ZalixIndexCall), (std::vector<std::string>{"DL1ABC", "DL2XYZ"}));
}

TEST_F(ZalixApiTest, TooLargeRecordsAndTextsAreRefusedBeforeWriting) {
    Build();
    Open();
    Add(MakeQso("DL1ABC", DateTimeOf(2020, 5, 1)));
    auto before = DataFile("logqsos.dat");
    std::string c65535(65535, 'c'), c65536(65536, 'c');
    TQSO q = MakeQso("DL2BIG", DateTimeOf(2020, 5, 2));
    // 65535 characters fit the length word of the tag, so this refusal comes from the record size.
    // One character more already fails in the encoding.
    q.Comment = c65535.data(); // encodes, but no record passes 64000 bytes
    EXPECT_EQ(Api.AddQSO(H, &q), -1);
    q.Comment = c65536.data();
    EXPECT_EQ(Api.AddQSO(H, &q), -1);
    // Each fault is taken back before the next one is set, so that every refusal has a single
    // cause.
    q.Comment = nullptr;
    q.StatColumn = 18; // no such statistics column
    EXPECT_EQ(Api.AddQSO(H, &q), -1);
    q.StatColumn = 0;
    q.StartTime = 1e12; // no date
    EXPECT_EQ(Api.AddQSO(H, &q), -1);
    q.StartTime = DateTimeOf(2020, 5, 2);
    // The update must refuse the same text, and the stored QSO must survive that.
    q.Comment = c65535.data();
    EXPECT_EQ(Api.UpdateQSO(H, ZalixIndexCall, 1, &q), -1);
    // Equal bytes show that all the checks ran before the first write to the record file.
    EXPECT_EQ(DataFile("logqsos.dat"), before);
    EXPECT_EQ(Count(), 1);
}

// Spaces go, inside the text as well, and letters become capitals: " dl 01 " turns into DL01, so
// both QSOs count for one entry.
TEST_F(ZalixApiTest, DokCountsNormaliseTheDok) {
    Build();
    Open();
    TQSO q = MakeQso("DL1ABC", DateTimeOf(2020, 5, 1), " dl 01 ");
    q.StatColumn = 3;
    q.QslRcvd = 'J';
    Add(q);
    TQSO other = MakeQso("DL2ABC", DateTimeOf(2020, 5, 2), "DL01");
    other.StatColumn = 3;
    Add(other);

    auto index = DataFile("DOKindex.dat");
    auto data = DataFile("DOKdata.dat");
    ASSERT_EQ(GetLe32(index, 8), 1u);
    // An entry takes 23 bytes: a four-byte position, a length byte with room for 16 characters,
    // and the two lengths of the texts stored in the data file.
    ASSERT_EQ(index.size(), 12u + 23u);
    EXPECT_EQ(GetLe32(index, 12), 8u); // record right behind the header
    EXPECT_EQ(std::string(index.begin() + 17, index.begin() + 21), "DL01");
    EXPECT_EQ(index[16], 4);
    EXPECT_EQ(index[12 + 21], 4); // DOK length
    EXPECT_EQ(index[12 + 22], 0); // text length
    // The record starts with its 144 bytes of counts behind the 8-byte header, and the DOK text
    // follows at 8 + 144 = 152.
    ASSERT_EQ(data.size(), 8u + 144u + 4u);
    EXPECT_EQ(std::string(data.begin() + 152, data.end()), "DL01");
    // Both QSOs were worked in column 3, but only the one marked 'J' is confirmed.
    EXPECT_EQ(Pair(data, 8, 3), std::make_pair(2u, 1u));

    // Counting out lowers both, never below zero.
    q.QslRcvd = ' ';
    SetShort(q.Dok, "");
    // The update counts out the stored QSO, which is confirmed and has DL01; the new version has
    // no DOK and counts nothing in. So 2 and 1 become 1 and 0.
    ASSERT_EQ(Api.UpdateQSO(H, ZalixIndexCall, 1, &q), 0);
    EXPECT_EQ(Pair(DataFile("DOKdata.dat"), 8, 3), std::make_pair(1u, 0u));
}

TEST_F(ZalixApiTest, CountingOutAnUnknownDokAddsItWithZeroCounts) {
    Build();
    Open();
    Add(MakeQso("DL1ABC", DateTimeOf(2020, 5, 1), "Z9"));
    // The files can be replaced because the logbook is closed. The index then states 0 entries,
    // and the data file has nothing but its header.
    Close();
    // DOK files that never counted the stored QSO.
    WriteWholeFile(Data + "DOKindex.dat", {0x06, 0x43, 0x54, 0x42, 1, 0, 0, 0, 0, 0, 0, 0});
    WriteWholeFile(Data + "DOKdata.dat", {0x07, 0x43, 0x54, 0x42, 1, 0, 0, 0});
    Open();
    TQSO noDok = MakeQso("DL1ABC", DateTimeOf(2020, 5, 1));
    TQSOHandle h = 1;
    // Taking Z9 out of the counts looks for an entry that is not there. It is created and its
    // counts stay at zero, since one below zero would wrap around.
    ASSERT_EQ(Api.UpdateQSOByQSOHandle(H, &h, &noDok), 0);
    auto index = DataFile("DOKindex.dat");
    ASSERT_EQ(GetLe32(index, 8), 1u);
    EXPECT_EQ(std::string(index.begin() + 17, index.begin() + 19), "Z9");
    EXPECT_EQ(Pair(DataFile("DOKdata.dat"), 8, 0), std::make_pair(0u, 0u));
}

TEST_F(ZalixApiTest, DxccCountsPerEntity) {
    Build();
    Open();
    TQSO q = MakeQso("DL1ABC", DateTimeOf(2020, 5, 1), "", 230);
    q.StatColumn = 3;
    q.QslRcvd = 'y';
    Add(q);
    // Its DXCC number 0 adds neither an entry nor a block, so the file has room for just one
    // entity below.
    Add(MakeQso("EA1XYZ", DateTimeOf(2020, 5, 2), "", 0)); // no entity: nothing counted
    auto stats = DataFile("dxccstats.dat");
    // 18013 is a 13-byte header and 3000 entries of 6 bytes, each an entity number and the
    // position of its 144-byte block.
    ASSERT_EQ(stats.size(), 18013u + 144u);
    EXPECT_EQ(GetLe32(stats, 9), 1u);
    EXPECT_EQ(GetLe16(stats, 13), 230);
    EXPECT_EQ(GetLe32(stats, 15), 18013u);
    EXPECT_EQ(Pair(stats, 18013, 3), std::make_pair(1u, 1u));

    Add(q);
    EXPECT_EQ(Pair(DataFile("dxccstats.dat"), 18013, 3), std::make_pair(2u, 2u));
    q.QslRcvd = 'N';
    q.DxccNumber = 281;
    // One of the two equal QSOs leaves entity 230 as worked and confirmed, which turns 2, 2 into
    // 1, 1. It comes back as 281 with 'N', which counts as worked only.
    ASSERT_EQ(Api.UpdateQSO(H, ZalixIndexCall, 1, &q), 0);
    stats = DataFile("dxccstats.dat");
    EXPECT_EQ(Pair(stats, 18013, 3), std::make_pair(1u, 1u));
    EXPECT_EQ(GetLe16(stats, 19), 281);
    // The second entity has its entry at 13 + 6 = 19 and its block right behind the first.
    EXPECT_EQ(Pair(stats, 18013 + 144, 3), std::make_pair(1u, 0u));
}

TEST_F(ZalixApiTest, FullDxccListRefusesANewEntityBeforeWriting) {
    TWriterOptions o;
    // 3000 entities fill every entry, so a known one can still be counted but no new one added.
    o.DxccStatEntities = 3000;
    Build(o);
    Open();
    Add(MakeQso("DL1ABC", DateTimeOf(2020, 5, 1), "", 5)); // known entity
    auto stats = DataFile("dxccstats.dat");
    // Entity 5 is the fifth entry and so has the fifth block, 4 * 144 bytes behind the first.
    EXPECT_EQ(Pair(stats, 18013 + 4 * 144, 0), std::make_pair(2u, 0u));
    auto data = DataFile("logqsos.dat");
    auto dates = DataFile("log001Date.idx");

    // The QSO also has a DOK, so the check below can tell whether the DOK counts were touched
    // before the refusal.
    TQSO q = MakeQso("DL2NEW", DateTimeOf(2020, 5, 2), "DL01", 3001);
    EXPECT_EQ(Api.AddQSO(H, &q), -1); // "Dxcc-Liste voll"
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(DataFile("logqsos.dat"), data);
    EXPECT_EQ(DataFile("log001Date.idx"), dates);
    EXPECT_EQ(DataFile("dxccstats.dat"), stats);
    EXPECT_EQ(GetLe32(DataFile("DOKindex.dat"), 8), 0u);
    // The update would need the same new entry, so it too must fail before it moves or rewrites
    // the record.
    EXPECT_EQ(Api.UpdateQSO(H, ZalixIndexCall, 1, &q), -1);
    EXPECT_EQ(DataFile("logqsos.dat"), data);
}

// The counts are derived data: any damaged file is started again from zero, so that the logbook
// stays readable; only a real failure of the file is passed on.
TEST_F(ZalixApiTest, DamagedDxccStatsAreRecreated) {
    // Damage is null where the file is to be missing. With two entities stored, 18013 + 144 + 10
    // bytes cut the second block short. 3001 is one entry too many, and a block position of 100
    // points into the entries, which end at 18013.
    const struct {
        const char* Case;
        std::function<void(std::vector<uint8_t>&)> Damage;
    } cases[] = {
        {"missing", nullptr},
        {"wrong magic", [](std::vector<uint8_t>& b) { PutLe32(b, 0, 0x42544399); }},
        {"wrong version", [](std::vector<uint8_t>& b) { PutLe32(b, 4, 3); }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header cut short", [](std::vector<uint8_t>& b) { b.resize(6); }},
        {"entries cut short", [](std::vector<uint8_t>& b) { b.resize(5000); }},
        {"blocks cut short", [](std::vector<uint8_t>& b) { b.resize(18013 + 144 + 10); }},
        {"too many entities", [](std::vector<uint8_t>& b) { PutLe32(b, 9, 3001); }},
        {"negative count", [](std::vector<uint8_t>& b) { PutLe32(b, 9, 0xFFFFFFFF); }},
        {"block inside the entries", [](std::vector<uint8_t>& b) { PutLe32(b, 15, 100); }},
    };
    for (const auto& c : cases) {
        TWriterOptions o;
        o.DxccStatEntities = 2;
        o.WithDxccStats = c.Damage != nullptr;
        Build(o);
        if (c.Damage) {
            std::vector<uint8_t> stats = DataFile("dxccstats.dat");
            c.Damage(stats);
            WriteWholeFile(Data + "dxccstats.dat", stats);
        } else {
            std::filesystem::remove(Data + "dxccstats.dat");
        }
        TLogbuchHandle h = nullptr;
        ASSERT_EQ(Api.OpenLogbuch(Base.c_str(), 1, &h), 0) << c.Case;
        auto fresh = DataFile("dxccstats.dat");
        // Only the header and the empty entries remain; the blocks of the two entities are gone.
        EXPECT_EQ(fresh.size(), 18013u) << c.Case;
        EXPECT_EQ(GetLe32(fresh, 0), 0x42544309u);
        EXPECT_EQ(GetLe32(fresh, 4), 2u);
        EXPECT_EQ(fresh[8], 1) << c.Case; // the counts start again from zero
        EXPECT_EQ(GetLe32(fresh, 9), 0u);
        // Counting goes on in the new file.
        TQSO q = MakeQso("DL1ABC", DateTimeOf(2020, 5, 1), "", 230);
        EXPECT_EQ(Api.AddQSO(h, &q), 0) << c.Case;
        fresh = DataFile("dxccstats.dat");
        EXPECT_EQ(GetLe32(fresh, 9), 1u) << c.Case;
        EXPECT_EQ(Pair(fresh, 18013, 0), std::make_pair(1u, 0u)) << c.Case;
        EXPECT_EQ(Api.CloseLogbuch(h), 0);
    }
}

// Opening and closing alone must not write to a sound file, or every start would put its counts at
// risk.
TEST_F(ZalixApiTest, AnIntactDxccStatsFileKeepsItsCounts) {
    TWriterOptions o;
    o.DxccStatEntities = 2;
    Build(o);
    const std::vector<uint8_t> stats = DataFile("dxccstats.dat");
    TLogbuchHandle h = nullptr;
    ASSERT_EQ(Api.OpenLogbuch(Base.c_str(), 1, &h), 0);
    EXPECT_EQ(Api.CloseLogbuch(h), 0);
    EXPECT_EQ(DataFile("dxccstats.dat"), stats);
}

TEST_F(ZalixApiTest, AStatsFileThatCannotBeOpenedIsNoReasonToWipeIt) {
    Build();
    std::filesystem::remove(Data + "dxccstats.dat");
    // A directory under the file's name exists but cannot be opened for writing. That must end the
    // open with an error and not be taken for a missing or damaged file, which would be created
    // anew.
    std::filesystem::create_directory(Data + "dxccstats.dat"); // opening it read-write fails
    TLogbuchHandle h = nullptr;
    EXPECT_NE(Api.OpenLogbuch(Base.c_str(), 1, &h), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Data + "dxccstats.dat"));
}

TEST_F(ZalixApiTest, RoundTripOfManyQsosAndTheWorstCases) {
    Build();
    Open();
    // The fixed seed makes every run use the same QSOs and updates.
    std::mt19937 rng(20240501);
    std::vector<TQSO> added;
    std::vector<std::string> texts; // backing store of the long texts
    // The records point into these strings. Growing the vector would move the strings, and with
    // them the characters of short ones. At most 2 * 300 + 3 are added, so 2000 places are enough.
    texts.reserve(2000);
    auto longText = [&](size_t n, char c) {
        texts.push_back(std::string(n, c));
        return texts.back().data();
    };
    // Small letters and the leading space make the call key differ from the call as it was
    // entered, which the order check below relies on.
    const char* calls[] = {"DL1ABC", "dl2xyz", "EA1A", "K1ABC", "JA1XYZ", " G4ABC", "OE1AAA"};
    for (int i = 0; i < 300; ++i) {
        TQSO q = MakeQso(
            calls[rng() % 7],
            rng() % 10 == 0 ? -1
                            : DateTimeOf(2000 + int(rng() % 20), 1 + int(rng() % 12), 1 + int(rng() % 28),
                                         int(rng() % 24), int(rng() % 60), int(rng() % 60)),
            rng() % 3 ? "" : "B" + std::to_string(rng() % 40), uint16_t(rng() % 5 ? rng() % 300 : 0));
        SetShort(q.Name, "Name " + std::to_string(i));
        SetShort(q.Mode, rng() % 2 ? "CW" : "SSB");
        // Steps of an eighth are exact in binary, so the frequency can be compared for equality.
        q.Frequency = ZalixLongDoubleToExtended(7000.0L + (long double)(rng() % 1000) / 8);
        q.QslRcvd = "JN Y"[rng() % 4];
        q.StatColumn = uint8_t(rng() % 18);
        q.ItuZone = uint8_t(rng() % 90);
        if (rng() % 4 == 0) q.Comment = longText(rng() % 2000, 'k');
        if (rng() % 8 == 0) q.CallComment = longText(1 + rng() % 50, 'm');
        added.push_back(q);
    }
    // Worst case: every short text full and long texts up to the 64000-byte record.
    TQSO worst = DefaultQso();
    unsigned char* shorts[] = {
        worst.Call,    worst.RstSent,    worst.RstRcvd,    worst.Name,    worst.Qth,     worst.Locator,
        worst.Mode,    worst.QslVia,     worst.Satellite,  worst.Dok,     worst.Dig,     worst.Agcw,
        worst.Mf,      worst.Iota,       worst.ExCall,     worst.State,   worst.County,  worst.ExtraText1,
        worst.OwnGrid, worst.ExtraText2, worst.OwnAntenna, worst.TxPower, worst.CallKey, worst.Continent};
    size_t rooms[] = {20,  10,  10, 255, 255, 6,  30, 20,  255, 16,  255, 255,
                      255, 255, 20, 255, 255, 20, 6,  255, 255, 255, 6,   2};
    size_t shortBytes = 0;
    for (size_t i = 0; i < std::size(shorts); ++i) {
        SetShort(shorts[i], std::string(rooms[i], char('\xC0' + i)));
        // Each short text costs its tag and its length byte besides its characters.
        shortBytes += 2 + rooms[i];
    }
    // The latest date puts this QSO last in date order, where its record is looked up below.
    worst.StartTime = DateTimeOf(9999, 12, 31, 23, 59, 59);
    worst.EndTime = 0;
    worst.Frequency = ZalixLongDoubleToExtended(1.0e12L);
    worst.FrequencyRx = ZalixLongDoubleToExtended(0.0L);
    worst.DxccNumber = 65535;
    worst.StatColumn = 17;
    worst.ExtraByte = 255;
    worst.ExtraFlag = 1;
    worst.QslSent = 'J';
    worst.QslRcvd = 'J';
    // Fixed part: tags 2, 3 (9 each), 9, 10 (11 each), 20, 21 (2 each), 32 (3), 36, 37, 34, 40 (2 each),
    // 39 (3), the short texts, three long texts (3 + n each), 19 bytes of record frame.
    size_t fixed = 9 + 9 + 11 + 11 + 2 + 2 + 3 + 2 + 2 + 2 + 2 + 3 + shortBytes + 9 + 19;
    // The short texts take 3274 bytes and the rest 86, so fixed is 3360 and 60640 bytes remain.
    // Two texts get 20213 each, and the third gets 20214, which includes the remainder of the
    // division.
    size_t room = 64000 - fixed;
    worst.Comment = longText(room / 3, '1');
    worst.Comment2 = longText(room / 3, '2');
    worst.CallComment = longText(room - 2 * (room / 3), '3');
    added.push_back(worst);

    for (const TQSO& q : added)
        ASSERT_EQ(Api.AddQSO(H, &q), 0);
    ASSERT_EQ(Count(), int32_t(added.size()));
    // The worst case fills the largest size class exactly.
    EXPECT_EQ(
        GetLe32(DataFile("logqsos.dat"), 20000 + size_t(HandleAt(ZalixIndexDate, Count()) - 1) * 50 + 4),
        64000u);

    auto readAll = [&](uint8_t type) {
        std::vector<std::vector<uint8_t>> all;
        for (int32_t i = 1; i <= Count(); ++i) {
            TQsoOut out;
            EXPECT_EQ(Api.GetQSOByNr(H, type, i, out.Fresh()), 0);
            std::vector<uint8_t> image(reinterpret_cast<uint8_t*>(&out.Q),
                                       reinterpret_cast<uint8_t*>(&out.Q) + sizeof(TQSO));
            // The three text pointers lie next to each other and differ from one read to the next.
            // They are blanked, and the texts themselves are appended behind the image, so that
            // equal QSOs give equal bytes.
            std::memset(&image[offsetof(TQSO, Comment)], 0, 3 * sizeof(char*));
            for (const char* t : {out.Q.Comment, out.Q.Comment2, out.Q.CallComment}) {
                std::string s = t ? t : "";
                image.push_back('|');
                image.insert(image.end(), s.begin(), s.end());
            }
            all.push_back(image);
        }
        return all;
    };
    // Every added QSO comes back identically (found through its handle in date order).
    std::vector<std::string> seen;
    for (int32_t i = 1; i <= Count(); ++i) {
        TQsoOut out;
        ASSERT_EQ(Api.GetQSOByNr(H, ZalixIndexDate, i, out.Fresh()), 0);
        // Equal start times leave the order open here, so each QSO read is compared with all the
        // added ones.
        bool match = false;
        for (const TQSO& q : added)
            match = match || SameQso(out.Q, q);
        EXPECT_TRUE(match) << "QSO " << i << " " << GetShort(out.Q.Name);
        if (i > 1) {
            TQsoOut prev;
            ASSERT_EQ(Api.GetQSOByNr(H, ZalixIndexDate, i - 1, prev.Fresh()), 0);
            EXPECT_LE(+prev.Q.StartTime, +out.Q.StartTime);
        }
    }
    // Call order ascends by call key.
    std::vector<std::string> keys;
    for (int32_t i = 1; i <= Count(); ++i) {
        TQsoOut out;
        ASSERT_EQ(Api.GetQSOByNr(H, ZalixIndexCall, i, out.Fresh()), 0);
        std::string k = GetShort(out.Q.CallKey);
        // The index sorts by the key without outer spaces and in capitals, so the texts are
        // brought to that form before their order is checked.
        k.erase(0, k.find_first_not_of(' '));
        for (char& c : k)
            c = char(std::toupper(uint8_t(c)));
        keys.push_back(k);
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

    // Update a few, in place and into other classes.
    for (int i = 1; i <= 40; ++i) {
        // The indexes run from 7 to 280, so the worst case at 300 is never the source of an
        // update.
        TQSO q = added[size_t(i * 7)];
        SetShort(q.Qth, std::string(size_t(rng() % 256), 'q'));
        if (i % 3 == 0) SetShort(q.CallKey, "ZZ" + std::to_string(i));
        // The target is a random position in call order. A Qth of 0 to 255 characters lets some
        // records stay and others move, and every third update also changes the call key.
        ASSERT_EQ(Api.UpdateQSO(H, ZalixIndexCall, 1 + int32_t(rng() % uint32_t(Count())), &q), 0);
    }
    // Both orders are read before the logbook is closed, so the comparison after reopening shows
    // whether the files hold all that the open logbook reported.
    auto byCall = readAll(ZalixIndexCall);
    auto byDate = readAll(ZalixIndexDate);
    Reopen();
    EXPECT_EQ(Count(), int32_t(added.size()));
    EXPECT_TRUE(readAll(ZalixIndexCall) == byCall);
    EXPECT_TRUE(readAll(ZalixIndexDate) == byDate);
}

TEST_F(ZalixApiTest, EndTimeIsCheckedAsStartTimeIs) {
    Build();
    Open();
    Add(MakeQso("DL1ABC", DateTimeOf(2020, 5, 1)));
    TQSOHandle h = HandleAt(ZalixIndexCall, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The day numbers -693593 and 2958465.999 are the outermost valid times, and one whole day
    // before or just after them fails. NaN compares false with every limit, so a check that only
    // looks for values outside would let it pass.
    const struct {
        double Value;
        bool Valid;
    } cases[] = {
        {-1, true},       {0, true},        {-693593, true}, {2958465.999, true}, // 1.1.0001 to 31.12.9999
        {-693594, false}, {2958466, false}, {1e12, false},   {-1e12, false},
        {nan, false},     {inf, false},     {-inf, false},   {-0.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        const int32_t expected = c.Valid ? 0 : -1;
        const int32_t count = Count();
        auto before = DataFile("logqsos.dat");
        TQSO start = MakeQso("DL2AAA", c.Value);
        EXPECT_EQ(Api.AddQSO(H, &start), expected) << "StartTime";
        TQSO end = MakeQso("DL3BBB", DateTimeOf(2020, 5, 2));
        end.EndTime = c.Value;
        EXPECT_EQ(Api.AddQSO(H, &end), expected) << "EndTime";
        // The update gets a copy of the handle because it may write a new one; h must stay the
        // same for the next round.
        TQSOHandle moved = h;
        EXPECT_EQ(Api.UpdateQSOByQSOHandle(H, &moved, &end), expected) << "EndTime";
        // The handle is unchanged in both outcomes: a refused update touches nothing, and an
        // accepted end time still fits the record's size class.
        EXPECT_EQ(moved, h);
        if (c.Valid) {
            // One QSO came from each of the two adds; the update changes no count.
            EXPECT_EQ(Count(), count + 2);
            TQsoOut out;
            ASSERT_EQ(Api.GetQSOByQSOHandle(H, h, out.Fresh()), 0);
            EXPECT_EQ(+out.Q.EndTime, c.Value);
        } else {
            EXPECT_EQ(Count(), count);
            EXPECT_EQ(DataFile("logqsos.dat"), before) << "refused before anything was written";
        }
    }
}
