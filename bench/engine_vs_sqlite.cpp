// Our ISAM engine against SQLite on the same records: 1,000,000 records of 100 bytes with a unique
// 10-character text key and a duplicate number key. Prints each figure for both and their ratio
// (SQLite / ours; above 1 means we are faster or smaller), and the peak memory of the process.
//
//   engine_vs_sqlite [directory] [records]
#include "engine/isam.h"

#include "bench/bench_util.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 1)
// Packed to exactly 100 bytes: 4 + 10 + 4 + 82. The engine stores the struct as raw bytes, so the
// layout is the record format. Mark stays zero and has no column in the SQLite table.
struct TBenchRecord {
    int32_t Mark;
    char Call[10];
    int32_t Number;
    char Text[82];
};
#pragma pack(pop)
static_assert(sizeof(TBenchRecord) == 100);

// Overridden by the second program argument. It has to be positive, because main takes random
// numbers modulo it, and at most 10,000,000, because CallOf repeats its calls beyond that.
int32_t Records = 1000000;
// Numbers run from 0 to 4999, so with 1,000,000 records 200 of them share each number key.
constexpr int32_t Numbers = 5000;

// A permutation of 0..9999999 keeps the calls unique and out of order.
std::string CallOf(int32_t i) {
    // The multiplier shares no factor with 10,000,000, so different i give different values. i = 0
    // gives DX01234567 and i = 1 gives DX08603354. The product needs 64 bits: it passes 32 bits
    // long before the last record.
    uint64_t v = (static_cast<uint64_t>(i) * 7368787u + 1234567u) % 10000000u;
    char buf[16];
    std::snprintf(buf, sizeof buf, "DX%08llu", static_cast<unsigned long long>(v));
    return std::string(buf, 10);
}

// Leading zeros make text order equal number order: 42 becomes "00042". The five characters match
// the length of the second key in RunEngine.
std::string NumberKey(int32_t n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%05d", n);
    return buf;
}

TBenchRecord MakeRecord(int32_t i) {
    TBenchRecord r{};
    std::string call = CallOf(i);
    // The ten characters fill the field without a terminator, so code that reads Call back has to
    // give the length 10.
    std::memcpy(r.Call, call.data(), 10);
    r.Number = i % Numbers;
    std::snprintf(r.Text, sizeof r.Text, "record %d of the benchmark, some text to fill the record", i);
    return r;
}

struct TFigures {
    double Insert = 0, Lookup = 0, WalkCall = 0, WalkNumber = 0, Delete = 0;
    int64_t Bytes = 0;
    int64_t Check = 0; // keeps the work from being optimised away and compares the two
};

void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: %d\n", what, DbError);
    std::exit(1);
}

// Runs the timed steps in the same order as RunSqlite, with the same records, lookups and deletes.
// The engine's indexes are kept by hand here: each add or delete of a record comes with one call
// for each of its two keys.
TFigures RunEngine(const std::string& dir, const std::vector<int32_t>& lookups, const std::vector<int32_t>& deletes) {
    TFigures f;
    std::string base = dir + "/BENCH";
    // As many page buffers as the program asks for.
    if (EngineStart(0, 1024) == 0)
        Fail("start");
    // Key length, then whether duplicates are allowed. The calls below count keys from 1, so key 1
    // is the call and key 2 the number.
    const TEngineKeyDef keys[2] = {{10, 0}, {5, 1}};
    if (!EngineCreateFileBlock(base, sizeof(TBenchRecord), 2, keys))
        Fail("create");
    TFileBlock* fb = nullptr;
    if (!EngineOpenFileBlock(fb, base, false, false, false, false))
        Fail("open");

    auto t = TBenchClock::now();
    for (int32_t i = 0; i < Records; ++i) {
        TBenchRecord r = MakeRecord(i);
        // EngineAddRecord fills ref, and both keys are stored with it, so the record has to be
        // added first.
        int32_t ref = 0;
        if (!EngineAddRecord(fb, ref, &r) || !EngineAddKey(fb, 1, ref, std::string(r.Call, 10)) ||
            !EngineAddKey(fb, 2, ref, NumberKey(r.Number)))
            Fail("add");
    }
    // Flushed before the clock is read, so that the insert time includes the writing, as it
    // includes COMMIT on the SQLite side.
    if (!EngineFlushFileBlock(fb))
        Fail("flush");
    f.Insert = Seconds(t);

    t = TBenchClock::now();
    for (int32_t i : lookups) {
        int32_t ref = 0;
        TBenchRecord r;
        if (!EngineFindKey(fb, 1, ref, CallOf(i)) || !EngineGetRecord(fb, ref, &r))
            Fail("find");
        f.Check += r.Number;
    }
    f.Lookup = Seconds(t);

    for (int k = 1; k <= 2; ++k) {
        t = TBenchClock::now();
        EngineClearKey(fb, k);
        std::string key;
        int32_t ref = 0;
        int64_t n = 0;
        TBenchRecord r;
        while (EngineNextKey(fb, k, ref, key)) {
            if (!EngineGetRecord(fb, ref, &r))
                Fail("walk read");
            // Counts the odd numbers. With 1,000,000 records that is 500,000 in each walk,
            // whichever key gives the order.
            n += r.Number & 1;
        }
        f.Check += n;
        (k == 1 ? f.WalkCall : f.WalkNumber) = Seconds(t);
    }

    t = TBenchClock::now();
    for (int32_t i : deletes) {
        int32_t ref = 0;
        TBenchRecord r;
        // The record is read before it is deleted because its Number is needed to build the second
        // key. As many records share that number, ref tells EngineDeleteKey which entry to remove.
        if (!EngineFindKey(fb, 1, ref, CallOf(i)) || !EngineGetRecord(fb, ref, &r) ||
            !EngineDeleteKey(fb, 1, ref, std::string(r.Call, 10)) || !EngineDeleteKey(fb, 2, ref, NumberKey(r.Number)) ||
            !EngineDeleteRecord(fb, ref))
            Fail("delete");
    }
    // Closing belongs to the timed deletes, and comes before the file sizes are taken.
    if (!EngineCloseFileBlock(fb))
        Fail("close");
    f.Delete = Seconds(t);
    f.Bytes = SizeOf(base + ".DAT") + SizeOf(base + ".IX");
    EngineStop();
    return f;
}

TFigures RunSqlite(const std::string& dir, const std::vector<int32_t>& lookups, const std::vector<int32_t>& deletes) {
    TFigures f;
    std::string path = dir + "/bench.sqlite";
    // CREATE TABLE would fail on a database left by an earlier run.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    Sql(db, "PRAGMA journal_mode=WAL");
    Sql(db, "CREATE TABLE qso (id INTEGER PRIMARY KEY, call TEXT NOT NULL, number INTEGER NOT NULL, text BLOB)");
    // Both indexes exist before the first insert, so SQLite maintains them row by row as the
    // engine does, instead of building them afterwards.
    Sql(db, "CREATE UNIQUE INDEX qso_call ON qso(call)");
    Sql(db, "CREATE INDEX qso_number ON qso(number)");

    auto t = TBenchClock::now();
    // One transaction around all inserts. Without it each INSERT would be committed on its own.
    Sql(db, "BEGIN");
    sqlite3_stmt* ins = Prepare(db, "INSERT INTO qso (call, number, text) VALUES (?, ?, ?)");
    for (int32_t i = 0; i < Records; ++i) {
        TBenchRecord r = MakeRecord(i);
        // SQLite takes its own copy, since r ends with the loop pass while the binding outlives
        // sqlite3_reset.
        sqlite3_bind_text(ins, 1, r.Call, 10, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 2, r.Number);
        sqlite3_bind_blob(ins, 3, r.Text, sizeof r.Text, SQLITE_TRANSIENT);
        if (sqlite3_step(ins) != SQLITE_DONE)
            std::exit(1);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Sql(db, "COMMIT");
    f.Insert = Seconds(t);

    t = TBenchClock::now();
    sqlite3_stmt* sel = Prepare(db, "SELECT number, text FROM qso WHERE call = ?");
    for (int32_t i : lookups) {
        std::string call = CallOf(i);
        // No copy is made here: call lives until the step is done, and the next pass binds a new
        // one before stepping again.
        sqlite3_bind_text(sel, 1, call.data(), 10, SQLITE_STATIC);
        if (sqlite3_step(sel) != SQLITE_ROW)
            std::exit(1);
        // Has to be read before the reset, which ends the validity of the row's columns.
        f.Check += sqlite3_column_int(sel, 0);
        sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    f.Lookup = Seconds(t);

    // Neither index holds text, so SQLite has to visit the table row as well, the counterpart of
    // EngineGetRecord in the engine's walk.
    const char* walks[2] = {"SELECT number, text FROM qso ORDER BY call", "SELECT number, text FROM qso ORDER BY number, id"};
    for (int k = 0; k < 2; ++k) {
        t = TBenchClock::now();
        sqlite3_stmt* w = Prepare(db, walks[k]);
        int64_t n = 0;
        while (sqlite3_step(w) == SQLITE_ROW)
            n += sqlite3_column_int(w, 0) & 1;
        sqlite3_finalize(w);
        f.Check += n;
        (k == 0 ? f.WalkCall : f.WalkNumber) = Seconds(t);
    }

    t = TBenchClock::now();
    Sql(db, "BEGIN");
    sqlite3_stmt* del = Prepare(db, "DELETE FROM qso WHERE call = ?");
    for (int32_t i : deletes) {
        std::string call = CallOf(i);
        sqlite3_bind_text(del, 1, call.data(), 10, SQLITE_STATIC);
        // A DELETE that matches nothing also ends with SQLITE_DONE, so the change count proves
        // that one row went.
        if (sqlite3_step(del) != SQLITE_DONE || sqlite3_changes(db) != 1)
            std::exit(1);
        sqlite3_reset(del);
    }
    sqlite3_finalize(del);
    Sql(db, "COMMIT");
    // Closing the last connection moves the write-ahead log into the database file, and this work
    // is part of the delete time.
    sqlite3_close(db);
    f.Delete = Seconds(t);
    f.Bytes = SizeOf(path) + SizeOf(path + "-wal");
    return f;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    if (argc > 2)
        Records = std::atoi(argv[2]);
    // The fixed seed gives the same lookups and deletes on every run with the same record count.
    std::mt19937 rng(1);
    std::vector<int32_t> lookups(200000), order(Records);
    for (auto& v : lookups)
        v = static_cast<int32_t>(rng() % Records);
    for (int32_t i = 0; i < Records; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    // Taken from a shuffled list without repeats, as deleting a call twice would end the run in
    // Fail. Lookups may repeat, which does no harm.
    std::vector<int32_t> deletes(order.begin(), order.begin() + Records / 10);

    TFigures ours = RunEngine(dir, lookups, deletes);
    // Peak memory never falls, so the engine's figure has to be read before SQLite runs in the
    // same process.
    const double oursRss = PeakRssMiB();
    TFigures theirs = RunSqlite(dir, lookups, deletes);
    std::printf("%d records of %zu bytes, %zu lookups, %zu deletes\n", Records, sizeof(TBenchRecord), lookups.size(),
                deletes.size());
    Heads("engine");
    Line("bulk insert", ours.Insert, theirs.Insert, "s");
    Line("point lookups", ours.Lookup, theirs.Lookup, "s");
    Line("ordered walk, text key", ours.WalkCall, theirs.WalkCall, "s");
    Line("ordered walk, number key", ours.WalkNumber, theirs.WalkNumber, "s");
    Line("delete 10 %", ours.Delete, theirs.Delete, "s");
    Line("file size", ours.Bytes / 1048576.0, theirs.Bytes / 1048576.0, "MiB");
    // Both sums cover the lookups and the two walks, so they agree when both sides found the same
    // records.
    CompareChecks(ours.Check, theirs.Check);
    std::printf("peak RSS %.1f MiB after the engine's run, %.1f MiB after both\n", oursRss, PeakRssMiB());
    return 0;
}
