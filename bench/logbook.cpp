// The logbook access layer against SQLite on the same QSOs: a default own-format logbook (30 keys)
// filled with realistic QSOs, lookups by call, a walk by date, updates, and the file sizes. SQLite
// holds the same fields in one table with the equivalent indexes (dates as a real day number, so its
// walk by date is in date order), through one prepared statement per kind of statement. Prints both
// figures and their ratio (SQLite / ours; above 1 means we are faster or smaller), the syncs and bytes
// written per added QSO, and the peak memory. Besides the batched run (SQLite in one transaction,
// our logbook as the list windows write it) both add QSOs durably, as the entry window does: ours
// with the logbook flushed after every QSO, SQLite with one transaction per QSO; then both rewrite a
// field of some of those QSOs and delete them, each change durable before the next. Ours alone: a
// list's rewrite of every QSO with auto-flush off (as a reconciliation makes it) and the close after
// it, and one QSL toggle on the open logbook.
//
//   logbook [directory] [qsos] [durable qsos] [lookups by call]
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"

#include "bench/bench_util.h"
#include "bench/readcount.h"
#include "bench/synccount.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

int32_t Qsos = 100000;
int32_t DurableQsos = 2000;
int Lookups = 1000;
constexpr int Updates = 1000;

// The fields of one QSO, by field number.
struct TBenchQso {
    std::vector<std::pair<uint8_t, std::string>> Fields;
};

const char* const Modes[] = {"CW", "SSB", "FT8", "RTTY", "FM"};
const char* const Frequencies[] = {"3.525", "7.030", "14.205", "21.074", "28.450", "144.300"};
const char* const Prefixes[] = {"DL", "G", "F", "I", "EA", "K", "JA", "VK", "OH", "SP"};
const char* const Names[] = {"Hans", "Peter", "John", "Pierre", "Giuseppe", "J\xFCrgen", "Tom\xE1\x9A"};

std::string CallOf(int32_t i) {
    return std::string(Prefixes[i % 10]) + std::to_string(1 + i % 9) + std::string(1, char('A' + i % 26)) +
           std::string(1, char('A' + (i / 26) % 26)) + std::string(1, char('A' + (i / 676) % 26));
}

TBenchQso MakeQso(int32_t i, std::mt19937& rng) {
    TBenchQso q;
    const int32_t day = EncodeDayNumber(1, 1, 2000) + static_cast<int32_t>(rng() % 9000);
    q.Fields = {{2, CallOf(i)},
                {1, FormatDatePicture("dd.mm.yyyy", day)},
                {44, FormatTimePicture("hh:mm:ss", static_cast<int32_t>(rng() % 86400))},
                {16, Modes[rng() % 5]},
                {18, Frequencies[rng() % 6]},
                {30, "599"},
                {31, "579"},
                {19, Names[rng() % 7]},
                {20, "Musterstadt"},
                {3, Prefixes[i % 10]},
                {6, "JO62QM"},
                {4, "14"},
                {5, "EU"}};
    if (i % 3 == 0) q.Fields.push_back({7, "B01"});
    if (i % 5 == 0) q.Fields.push_back({12, "J"});
    return q;
}

struct TFigures {
    double Insert = 0, Lookup = 0, WalkDate = 0, Update = 0;
    int64_t DataBytes = 0, IndexBytes = 0;
    int64_t Check = 0;
    double SyncsPerAdd = 0, BytesPerAdd = 0;
    double PeakRss = 0;
    double CrashRebuild = 0;
    double ReadsPerLookup = 0, BytesPerLookup = 0;
    double RewriteAll = 0, CloseAfter = 0, Toggle = 0;
    int64_t RewriteSyncs = 0;
};

struct TDurable {
    double Seconds = 0, SyncsPerAdd = 0, BytesPerAdd = 0;
    // Rewrites of a field and deletes, each on the disk before the next, of the first QSOs added.
    double UpdateSeconds = 0, SyncsPerUpdate = 0, DeleteSeconds = 0, SyncsPerDelete = 0;
};

// Durable updates and deletes touch this many QSOs of the durable run.
int32_t DurableChanges() { return std::min<int32_t>(500, DurableQsos); }

// The columns every QSO of MakeQso may have, in the order of the prepared insert.
const int InsertFields[] = {2, 1, 44, 16, 18, 30, 31, 19, 20, 3, 6, 4, 5, 7, 12};

// yyyymmdd of a "dd.mm.yyyy" date: a key in date order.
int DayKey(const std::string& date) {
    if (date.size() != 10) return 0;
    return std::atoi(date.substr(6, 4).c_str()) * 10000 + std::atoi(date.substr(3, 2).c_str()) * 100 +
           std::atoi(date.substr(0, 2).c_str());
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: status %d\n", what, DbShellStatus);
    std::exit(1);
}

void StartLogbook(const std::string& dir) {
    DataDirectory = dir + "/";
    std::remove((DataDirectory + "QV3PRO.DAT").c_str());
    std::remove((DataDirectory + "QV3PRO.IX").c_str());
    std::remove((DataDirectory + "LB300001.DAT").c_str());
    std::remove((DataDirectory + "LB300001.IX").c_str());
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    if (!OpenLogbookQsoFile()) Fail("open");
}

void AddBenchQso(int32_t i, std::mt19937& rng) {
    ClearQsoRecord(1, 1);
    for (auto& [field, text] : MakeQso(i, rng).Fields)
        SetQsoField(1, field, 1, text);
    AddQso(1, 1);
    if (DbShellStatus != 0) Fail("add");
}

void StopLogbook() {
    CloseLogbookQsoFile();
    CloseProjectFile();
    StopFileManager();
}

TFigures RunLogbook(const std::string& dir, const std::vector<int32_t>& lookups) {
    TFigures f;
    StartLogbook(dir);
    std::mt19937 rng(7);
    const int64_t syncs = SyncCalls, bytes = BytesWritten();
    auto t = TBenchClock::now();
    for (int32_t i = 0; i < Qsos - 1; ++i)
        AddBenchQso(i, rng);
    f.Insert = Seconds(t);
    // The files as a kill would leave them now: the logbook in use, most index pages not written.
    const std::string crash = dir + "/crash/";
    std::filesystem::create_directories(crash);
    for (const char* name : {"QV3PRO.DAT", "QV3PRO.IX", "LB300001.DAT", "LB300001.IX"})
        std::filesystem::copy_file(DataDirectory + name, crash + name,
                                   std::filesystem::copy_options::overwrite_existing);
    // The last QSO is added with the logbook flushed after it, as SQLite's batch ends with its commit:
    // otherwise the pages the batch left changed would be written by the reads that follow.
    t = TBenchClock::now();
    LogbookFile->SetAutoFlush(true);
    AddBenchQso(Qsos - 1, rng);
    LogbookFile->SetAutoFlush(false);
    f.Insert += Seconds(t);
    f.SyncsPerAdd = double(SyncCalls - syncs) / Qsos;
    f.BytesPerAdd = double(BytesWritten() - bytes) / Qsos;

    const uint16_t callKey = KeyNumberForSort(1, 1u << 2, 1);
    int64_t reads = ReadCalls, readBytes = ReadBytes;
    t = TBenchClock::now();
    for (int32_t i : lookups) {
        std::string home = CallOf(i);
        LogbookFile->ReadSearch(callKey, PadStr(home, 14));
        if (DbShellStatus != 0) Fail("lookup");
        std::string call;
        GetQsoField(1, 2, 1, call);
        f.Check += call == home;
    }
    f.Lookup = Seconds(t);
    f.ReadsPerLookup = double(ReadCalls - reads) / Lookups;
    f.BytesPerLookup = double(ReadBytes - readBytes) / Lookups;

    t = TBenchClock::now();
    int64_t n = 0;
    for (FirstQsoBySort(1, 1u << 1, 1); DbShellStatus == 0; NextQsoBySort(1, 1u << 1, 1)) {
        std::string mode;
        GetQsoField(1, 16, 1, mode);
        n += mode.size() & 1;
    }
    f.Check += n;
    f.WalkDate = Seconds(t);

    t = TBenchClock::now();
    for (int i = 0; i < Updates; ++i) {
        LogbookFile->ReadFind(1, LongToKey5(1 + static_cast<int32_t>(rng() % Qsos)));
        if (DbShellStatus != 0) Fail("update find");
        SetQsoField(1, 19, 1, "Name " + std::to_string(i));
        SetQsoField(1, 12, 1, "J");
        // Flushed after the last one, as SQLite's batch of updates ends with its commit.
        LogbookFile->SetAutoFlush(i == Updates - 1);
        UpdateQso(1, 1);
        if (DbShellStatus != 0) Fail("update");
    }
    LogbookFile->SetAutoFlush(false);
    f.Update = Seconds(t);

    const int64_t rewriteSyncs = SyncCalls;
    t = TBenchClock::now();
    int32_t rewritten = 0;
    for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
        SetQsoField(1, 13, 1, rewritten % 2 != 0 ? "J" : "N");
        UpdateQso(1, 1);
        if (DbShellStatus != 0) Fail("rewrite");
        ++rewritten;
    }
    if (rewritten != Qsos) Fail("rewrite walk");
    f.RewriteAll = Seconds(t);
    t = TBenchClock::now();
    CloseLogbookQsoFile();
    f.CloseAfter = Seconds(t);
    f.RewriteSyncs = SyncCalls - rewriteSyncs;
    if (!OpenLogbookQsoFile()) Fail("open after the rewrite");
    LogbookFile->ReadFind(1, LongToKey5(Qsos / 2));
    if (DbShellStatus != 0) Fail("toggle find");
    t = TBenchClock::now();
    SetQsoField(1, 12, 1, "N");
    UpdateQso(1, 1);
    f.Toggle = Seconds(t);
    if (DbShellStatus != 0) Fail("toggle");
    const int32_t logbook = CurrentLogbookNumber;
    StopLogbook();
    f.PeakRss = PeakRssMiB();

    // The next start after that kill: opening the logbook finds it in use and rebuilds its keys.
    DataDirectory = crash;
    if (!StartFileManager() || !OpenProjectFile()) Fail("restart");
    ProjectFile->ReadFind(1, LongToKey5(logbook));
    CurrentLogbookNumber = logbook;
    t = TBenchClock::now();
    if (!OpenLogbookQsoFile()) Fail("reopen");
    f.CrashRebuild = Seconds(t);
    if (LogbookFile->KeyCount(1) != Qsos - 1) Fail("rebuild");
    StopLogbook();
    f.DataBytes = SizeOf(DataDirectory + "LB300001.DAT");
    f.IndexBytes = SizeOf(DataDirectory + "LB300001.IX");
    return f;
}

sqlite3* OpenSqlite(const std::string& path) {
    std::remove(path.c_str());
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::exit(1);
    Sql(db, "PRAGMA journal_mode=WAL");
    Sql(db, "PRAGMA synchronous=FULL");
    // One column per field of the catalogue; the QSO number is the row id; d1 the date as a day key.
    std::string create = "CREATE TABLE qso (nr INTEGER PRIMARY KEY, d1 INTEGER";
    for (int fno = 1; fno <= 69; ++fno)
        create += ", f" + std::to_string(fno) + " TEXT";
    Sql(db, create + ")");
    // The equivalents of keys 2 to 4 and of the 26 keyed catalogue columns (column, date, time).
    Sql(db, "CREATE INDEX k2 ON qso(f3, f12, f15, f16, d1)");
    Sql(db, "CREATE INDEX k3 ON qso(f3, f12, f16, f15, d1)");
    Sql(db, "CREATE INDEX k4 ON qso(f7, f12, f15, f16, d1)");
    const int keyed[] = {2,  1,  6,  3,  7,  10, 4,  21, 5,  8,  9,  11, 35,
                         36, 59, 45, 38, 60, 61, 62, 63, 64, 65, 69, 68, 46};
    for (int fno : keyed) {
        const std::string column = fno == 1 ? "d1" : "f" + std::to_string(fno);
        Sql(db, "CREATE INDEX c" + std::to_string(fno) + " ON qso(" + column + (fno == 1 ? "" : ", d1") + ", f44)");
    }
    return db;
}

sqlite3_stmt* PrepareInsert(sqlite3* db) {
    std::string cols = "INSERT INTO qso (d1", values = ") VALUES (?";
    for (int fno : InsertFields) {
        cols += ", f" + std::to_string(fno);
        values += ", ?";
    }
    return Prepare(db, (cols + values + ")").c_str());
}

void InsertQso(sqlite3_stmt* ins, const TBenchQso& q) {
    for (size_t k = 0; k < std::size(InsertFields); ++k)
        sqlite3_bind_null(ins, static_cast<int>(k + 2));
    for (auto& [field, text] : q.Fields) {
        if (field == 1) sqlite3_bind_int(ins, 1, DayKey(text));
        for (size_t k = 0; k < std::size(InsertFields); ++k)
            if (InsertFields[k] == field)
                sqlite3_bind_text(ins, static_cast<int>(k + 2), text.c_str(), -1, SQLITE_TRANSIENT);
    }
    if (sqlite3_step(ins) != SQLITE_DONE) std::exit(1);
    sqlite3_reset(ins);
}

TFigures RunSqlite(const std::string& dir, const std::vector<int32_t>& lookups) {
    TFigures f;
    std::string path = dir + "/logbook.sqlite";
    sqlite3* db = OpenSqlite(path);

    std::mt19937 rng(7);
    const int64_t syncs = SyncCalls, bytes = BytesWritten();
    auto t = TBenchClock::now();
    Sql(db, "BEGIN");
    sqlite3_stmt* ins = PrepareInsert(db);
    for (int32_t i = 0; i < Qsos; ++i)
        InsertQso(ins, MakeQso(i, rng));
    sqlite3_finalize(ins);
    Sql(db, "COMMIT");
    f.Insert = Seconds(t);
    f.SyncsPerAdd = double(SyncCalls - syncs) / Qsos;
    f.BytesPerAdd = double(BytesWritten() - bytes) / Qsos;

    // The whole QSO, as our lookup reads the whole record: selecting the call alone would be answered
    // from the index and never read the row.
    std::string select = "SELECT f2";
    for (int fno : InsertFields)
        if (fno != 2) select += ", f" + std::to_string(fno);
    select += " FROM qso WHERE f2 >= ? ORDER BY f2, d1, f44 LIMIT 1";
    const int64_t reads = ReadCalls, readBytes = ReadBytes;
    t = TBenchClock::now();
    sqlite3_stmt* sel = Prepare(db, select.c_str());
    for (int32_t i : lookups) {
        std::string call = CallOf(i);
        sqlite3_bind_text(sel, 1, call.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(sel) != SQLITE_ROW) std::exit(1);
        f.Check += call == reinterpret_cast<const char*>(sqlite3_column_text(sel, 0));
        sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    f.Lookup = Seconds(t);
    f.ReadsPerLookup = double(ReadCalls - reads) / Lookups;
    f.BytesPerLookup = double(ReadBytes - readBytes) / Lookups;

    t = TBenchClock::now();
    sqlite3_stmt* w = Prepare(db, "SELECT f16 FROM qso ORDER BY d1, f44");
    int64_t n = 0;
    while (sqlite3_step(w) == SQLITE_ROW)
        n += std::string(reinterpret_cast<const char*>(sqlite3_column_text(w, 0))).size() & 1;
    sqlite3_finalize(w);
    f.Check += n;
    f.WalkDate = Seconds(t);

    // In one transaction, as ours are written without a flush but the last.
    t = TBenchClock::now();
    Sql(db, "BEGIN");
    sqlite3_stmt* up = Prepare(db, "UPDATE qso SET f19 = ?, f12 = 'J' WHERE nr = ?");
    for (int i = 0; i < Updates; ++i) {
        std::string name = "Name " + std::to_string(i);
        sqlite3_bind_text(up, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(up, 2, 1 + static_cast<int32_t>(rng() % Qsos));
        if (sqlite3_step(up) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(up);
    }
    sqlite3_finalize(up);
    Sql(db, "COMMIT");
    f.Update = Seconds(t);
    sqlite3_close(db);
    f.DataBytes = SizeOf(path) + SizeOf(path + "-wal");
    return f;
}

// QSOs added one at a time, each on the disk before the next: our logbook flushed after every add,
// as the entry window writes, SQLite with a transaction per QSO.
TDurable DurableLogbook(const std::string& dir) {
    TDurable d;
    StartLogbook(dir);
    LogbookFile->SetAutoFlush(true);
    std::mt19937 rng(11);
    const int64_t syncs = SyncCalls, bytes = BytesWritten();
    auto t = TBenchClock::now();
    for (int32_t i = 0; i < DurableQsos; ++i)
        AddBenchQso(i, rng);
    d.Seconds = Seconds(t);
    d.SyncsPerAdd = double(SyncCalls - syncs) / DurableQsos;
    d.BytesPerAdd = double(BytesWritten() - bytes) / DurableQsos;
    const int32_t changes = DurableChanges();
    int64_t before = SyncCalls;
    t = TBenchClock::now();
    for (int32_t i = 0; i < changes; ++i) {
        LogbookFile->ReadFind(1, LongToKey5(1 + i));
        if (DbShellStatus != 0) Fail("durable update find");
        SetQsoField(1, 19, 1, "Name " + std::to_string(i));
        UpdateQso(1, 1);
        if (DbShellStatus != 0) Fail("durable update");
    }
    d.UpdateSeconds = Seconds(t);
    d.SyncsPerUpdate = double(SyncCalls - before) / changes;
    before = SyncCalls;
    t = TBenchClock::now();
    for (int32_t i = 0; i < changes; ++i) {
        LogbookFile->ReadFind(1, LongToKey5(1 + i));
        if (DbShellStatus != 0) Fail("durable delete find");
        DeleteQso(1, 1, false);
        if (DbShellStatus != 0) Fail("durable delete");
    }
    d.DeleteSeconds = Seconds(t);
    d.SyncsPerDelete = double(SyncCalls - before) / changes;
    StopLogbook();
    return d;
}

TDurable DurableSqlite(const std::string& dir) {
    TDurable d;
    std::string path = dir + "/durable.sqlite";
    sqlite3* db = OpenSqlite(path);
    std::mt19937 rng(11);
    const int64_t syncs = SyncCalls, bytes = BytesWritten();
    auto t = TBenchClock::now();
    sqlite3_stmt* ins = PrepareInsert(db);
    for (int32_t i = 0; i < DurableQsos; ++i)
        InsertQso(ins, MakeQso(i, rng));
    sqlite3_finalize(ins);
    d.Seconds = Seconds(t);
    d.SyncsPerAdd = double(SyncCalls - syncs) / DurableQsos;
    d.BytesPerAdd = double(BytesWritten() - bytes) / DurableQsos;
    const int32_t changes = DurableChanges();
    sqlite3_stmt* up = nullptr;
    sqlite3_stmt* del = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE qso SET f19 = ? WHERE nr = ?", -1, &up, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM qso WHERE nr = ?", -1, &del, nullptr) != SQLITE_OK)
        std::exit(1);
    int64_t before = SyncCalls;
    t = TBenchClock::now();
    for (int32_t i = 0; i < changes; ++i) {
        const std::string name = "Name " + std::to_string(i);
        sqlite3_bind_text(up, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(up, 2, 1 + i);
        if (sqlite3_step(up) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(up);
    }
    d.UpdateSeconds = Seconds(t);
    d.SyncsPerUpdate = double(SyncCalls - before) / changes;
    before = SyncCalls;
    t = TBenchClock::now();
    for (int32_t i = 0; i < changes; ++i) {
        sqlite3_bind_int(del, 1, 1 + i);
        if (sqlite3_step(del) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(del);
    }
    d.DeleteSeconds = Seconds(t);
    d.SyncsPerDelete = double(SyncCalls - before) / changes;
    sqlite3_finalize(up);
    sqlite3_finalize(del);
    sqlite3_close(db);
    return d;
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    if (argc > 2) Qsos = std::atoi(argv[2]);
    if (argc > 3) DurableQsos = std::atoi(argv[3]);
    if (argc > 4) Lookups = std::atoi(argv[4]);
    SetProgramTerminator([](int code) { std::exit(code); });
    std::mt19937 rng(1);
    std::vector<int32_t> lookups(Lookups);
    for (auto& v : lookups)
        v = static_cast<int32_t>(rng() % Qsos);
    TFigures ours = RunLogbook(dir, lookups);
    TFigures theirs = RunSqlite(dir, lookups);
    TDurable oursDurable = DurableLogbook(dir);
    TDurable theirsDurable = DurableSqlite(dir);
    std::printf("%d QSOs, %d lookups by call, %d updates; %d QSOs added durably\n", Qsos, Lookups, Updates,
                DurableQsos);
    Heads("logbook");
    Line("add QSOs", ours.Insert, theirs.Insert, "s");
    Line("lookups by call", ours.Lookup, theirs.Lookup, "s");
    Line("walk by date", ours.WalkDate, theirs.WalkDate, "s");
    Line("updates", ours.Update, theirs.Update, "s");
    Line("files (.DAT + .IX)", (ours.DataBytes + ours.IndexBytes) / 1048576.0, theirs.DataBytes / 1048576.0,
         "MiB");
    std::printf("%-28s %12.3f %12.3f\n", ".DAT / .IX", ours.DataBytes / 1048576.0,
                ours.IndexBytes / 1048576.0);
    Line("durable add, per QSO", oursDurable.Seconds * 1000 / DurableQsos, theirsDurable.Seconds * 1000 / DurableQsos,
         "ms");
    std::printf("%-28s %12.2f %12.2f\n", "syncs per add, batched", ours.SyncsPerAdd, theirs.SyncsPerAdd);
    std::printf("%-28s %12.0f %12.0f\n", "bytes written per add, batch", ours.BytesPerAdd, theirs.BytesPerAdd);
    std::printf("%-28s %12.2f %12.2f\n", "syncs per add, durable", oursDurable.SyncsPerAdd,
                theirsDurable.SyncsPerAdd);
    std::printf("%-28s %12.0f %12.0f\n", "bytes written per add, dur.", oursDurable.BytesPerAdd,
                theirsDurable.BytesPerAdd);
    const int32_t changes = DurableChanges();
    Line("durable update, per QSO", oursDurable.UpdateSeconds * 1000 / changes,
         theirsDurable.UpdateSeconds * 1000 / changes, "ms");
    std::printf("%-28s %12.2f %12.2f\n", "syncs per update, durable", oursDurable.SyncsPerUpdate,
                theirsDurable.SyncsPerUpdate);
    Line("durable delete, per QSO", oursDurable.DeleteSeconds * 1000 / changes,
         theirsDurable.DeleteSeconds * 1000 / changes, "ms");
    std::printf("%-28s %12.2f %12.2f\n", "syncs per delete, durable", oursDurable.SyncsPerDelete,
                theirsDurable.SyncsPerDelete);
    std::printf("%-28s %12.2f %12.2f\n", "reads per lookup by call", ours.ReadsPerLookup,
                theirs.ReadsPerLookup);
    std::printf("%-28s %12.0f %12.0f\n", "bytes read per lookup", ours.BytesPerLookup, theirs.BytesPerLookup);
    std::printf("%-28s %12.3f s\n", "open after a kill (rebuild)", ours.CrashRebuild);
    std::printf("%-28s %12.3f s\n", "rewrite all, flush off", ours.RewriteAll);
    std::printf("%-28s %12.3f s, %lld syncs in all\n", "close after it", ours.CloseAfter,
                static_cast<long long>(ours.RewriteSyncs));
    std::printf("%-28s %12.3f ms\n", "one QSL toggle, flush off", ours.Toggle * 1000);
    CompareChecks(ours.Check, theirs.Check);
    std::printf("peak RSS %.1f MiB after the logbook's run, %.1f MiB after all\n", ours.PeakRss, PeakRssMiB());
    return 0;
}
