// The ADIF reader on a generated file: QSOs with the fields other loggers write (5 % portable
// calls), read into a project's logbook file as the import does. Prints the whole read (both passes
// and the database adds), the adds alone (the same rows stored once more), and the parse rate that
// is left; the first read of the process, which also fills the engine's block cache, on its own.
// Then the whole import as the import window runs it on the same file: the reader, the transfer
// into a new, empty own-format logbook (DXCC resolution, duplicate check) and the file update's
// statistics rebuild. Goals on 100,000 QSOs: parsing at least 500,000 records/s, the whole import
// under 5 s. With QV_BENCH_CPU=1 the times are CPU seconds of this process.
//
//   adifimport [directory] [qsos] [reader]     ("reader": the reader's figures only)
#include "bench/bench_util.h"
#include "bench/import_bench_util.h"
#include "core/fatal.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"
#include "exchange/adifimport.h"
#include "exchange/importdef.h"
#include "exchange/importtransfer.h"
#include "exchange/logbuchfrage.h"
#include "stats/statupkeep.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

double SecondsSince(TBenchClock::time_point start) {
    return std::chrono::duration<double>(TBenchClock::now() - start).count();
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "adifimport: %s failed\n", what);
    std::exit(1);
}

std::string Tag(const char* name, const std::string& value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
}

std::string MakeFile(int32_t qsos) {
    static const char* const modes[] = {"CW", "SSB", "FT8", "RTTY", "FM"};
    static const char* const bands[] = {"80m", "40m", "20m", "15m", "10m", "2m"};
    static const char* const freqs[] = {"3.525", "7.030", "14.205", "21.074", "28.450", "144.300"};
    static const char* const prefixes[] = {"DL", "G", "F", "I", "EA", "K", "JA", "VK", "OH", "SP"};
    static const char* const dxcc[] = {"230", "223", "227", "248", "281", "291", "339", "150", "224", "269"};
    static const char* const names[] = {"Hans", "Peter", "John", "Pierre", "Giuseppe", "Juergen"};
    std::mt19937 rng(22);
    std::string text = "Generated for the import benchmark\n" + Tag("ADIF_VER", "3.1.4") +
                       Tag("PROGRAMID", "BENCH") + "<EOH>\n";
    text.reserve(static_cast<size_t>(qsos) * 260);
    for (int32_t i = 0; i < qsos; ++i) {
        const int p = static_cast<int>(rng() % 10);
        std::string call = std::string(prefixes[p]) + std::to_string(1 + rng() % 9) +
                           std::string(1, char('A' + rng() % 26)) + std::string(1, char('A' + rng() % 26)) +
                           std::string(1, char('A' + rng() % 26));
        if (rng() % 20 == 0) call += "/P";
        const int b = static_cast<int>(rng() % 6);
        char date[9];
        std::snprintf(date, sizeof date, "%04d%02d%02d", 2000 + static_cast<int>(rng() % 25),
                      1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
        char time[5];
        std::snprintf(time, sizeof time, "%02d%02d", static_cast<int>(rng() % 24),
                      static_cast<int>(rng() % 60));
        text += Tag("CALL", call) + Tag("QSO_DATE", date) + Tag("TIME_ON", time) + Tag("BAND", bands[b]) +
                Tag("FREQ", freqs[b]) + Tag("MODE", modes[rng() % 5]) + Tag("RST_SENT", "599") +
                Tag("RST_RCVD", "579") + Tag("NAME", names[rng() % 6]) + Tag("QTH", "Musterstadt") +
                Tag("GRIDSQUARE", "JO62QM") + Tag("DXCC", dxcc[p]) + Tag("QSL_RCVD", rng() % 3 ? "N" : "Y") +
                Tag("COMMENT", "tnx fer QSO") + Tag("APP_BENCH_ID", std::to_string(i)) + "<EOR>\n";
    }
    return text;
}

// The whole import of the file into a new logbook of an own-format project, as the import window
// runs it. Returns the seconds of reader + transfer and of the statistics rebuild.
void WholeImport(const std::string& dir, const std::string& path, double& transfer, double& statistics,
                 TTransferResult& result) {
    RemoveDataFiles(dir);
    TBenchResponder responder(path);
    InstallResponder(&responder);
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Name, 20, "Bench");
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    ImportFieldAssignmentHook = nullptr;

    auto start = TBenchClock::now();
    if (!ImportLogbookIntoTarget(nullptr)) Fail("import");
    transfer = SecondsSince(start);
    result = LastTransferResult;
    if (result.TargetNumber < 0) Fail("target");
    ProjectFile->ReadFind(1, LongToKey5(result.TargetNumber));
    CurrentLogbookNumber = result.TargetNumber;
    start = TBenchClock::now();
    RebuildStatistics();
    statistics = SecondsSince(start);
    CloseProjectFile();
    StopFileManager();
    InstallResponder(nullptr);
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/tmp/qv-adifimport-bench";
    const int32_t qsos = argc > 2 ? std::atoi(argv[2]) : 100000;
    const bool readerOnly = argc > 3 && std::string(argv[3]) == "reader";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ::mkdir(dir.c_str(), 0700);
    DataDirectory = dir + "/";
    for (const char* name : {"QV3PRO.DAT", "QV3PRO.IX", "LB300001.DAT", "LB300001.IX"})
        std::remove((DataDirectory + name).c_str());
    SetProgramTerminator([](int code) {
        std::fprintf(stderr, "adifimport: severe end %d\n", code);
        std::exit(1);
    });
    if (!StartFileManager() || !OpenProjectFile()) Fail("start");
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    CurrentProject->Logbook.LayoutType = 7;
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
    ImportFieldAssignmentHook = nullptr;

    const std::string path = DataDirectory + "bench.adi";
    {
        const std::string text = MakeFile(qsos);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        std::printf("file: %d QSOs, %.1f MB\n", qsos, static_cast<double>(text.size()) / 1e6);
    }

    // The engine's block cache takes its memory as blocks are first used, and the first read of a
    // process pays for touching it: no part of parsing, and the adds below no longer meet it. That
    // read is shown on its own; the figures come from a second read, in the state the adds meet.
    const auto read = [&path] {
        BuildImportDefinition(CurrentProject->Logbook, 7, path, "ADIF", TImportOpenResults{}, 0);
        TImportTextFile file;
        file.Assign(path);
        if (!file.Reset()) Fail("open");
        TImportProgress progress;
        const auto start = TBenchClock::now();
        if (!ReadAdifFile(false, CurrentProject->Logbook, file, progress)) Fail("read");
        return SecondsSince(start);
    };
    const double first = read();
    const double whole = read();
    const int32_t stored = LastImportReport.Stored;

    // The adds alone: the stored rows, written once more.
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(stored));
    if (!OpenLogbookQsoFile()) Fail("reopen");
    LogbookFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        rows.emplace_back(reinterpret_cast<const char*>(LogbookQso->Tagged),
                          static_cast<size_t>(LogbookQso->UsedLength));
        LogbookFile->ReadNext(1);
    }
    DbShellStatus = 0;
    CloseLogbookQsoFile();
    // The rows stored once more exactly as the reader stores them: the same file opened and
    // emptied, no sync per row, added without index work and indexed at the end, the sync setting put
    // back and the file closed (which writes the cached pages out).
    auto start = TBenchClock::now();
    if (!OpenLogbookQsoFile()) Fail("second open");
    LogbookFile->Erase();
    DbShellStatus = 0;
    const bool autoFlush = LogbookFile->GetAutoFlush();
    LogbookFile->SetAutoFlush(false);
    BeginImportRows();
    for (const std::string& row : rows)
        StoreImportRow(row.data(), row.size(), "");
    EndImportRows();
    LogbookFile->SetAutoFlush(autoFlush);
    CloseLogbookQsoFile();
    const double adds = SecondsSince(start);

    const double parse = whole - adds;
    std::printf("stored rows:            %d\n", stored);
    std::printf("first read of process:  %8.3f s  %10.0f records/s  (block cache first used; less the adds "
                "%.3f s)\n",
                first, stored / first, first - adds);
    std::printf("read (2 passes + adds): %8.3f s  %10.0f records/s\n", whole, stored / whole);
    std::printf("adds + close alone:     %8.3f s  %10.0f records/s\n", adds, stored / adds);
    std::printf("parsing (difference):   %8.3f s  %10.0f records/s\n", parse,
                parse > 0 ? stored / parse : 0.0);
    std::printf("goal: parsing at least 500000 records/s: %s\n",
                parse > 0 && stored / parse >= 500000 ? "met" : "not met");
    CloseProjectFile();
    StopFileManager();
    if (readerOnly) return 0;

    double transfer = 0, statistics = 0;
    TTransferResult result;
    WholeImport(dir, path, transfer, statistics, result);
    const int32_t added = result.Tally.QsosAdded;
    std::printf("whole import into a new logbook: QSOs read %d, added %d, failed %d, skipped %d\n",
                result.Tally.QsosRead, added, result.Tally.QsosFailed, result.Skipped);
    std::printf("read + transfer:        %8.3f s  %10.0f QSOs/s\n", transfer, added / transfer);
    std::printf("statistics rebuild:     %8.3f s  %10.0f QSOs/s\n", statistics, added / statistics);
    std::printf("whole import:           %8.3f s  %10.0f QSOs/s\n", transfer + statistics,
                added / (transfer + statistics));
    const double scale = 100000.0 / qsos;
    std::printf("goal: whole import of 100000 QSOs under 5 s: %s\n",
                (transfer + statistics) * scale < 5.0 ? "met" : "not met");
    return 0;
}
